// What makes a workbook a calculation book: cell ID texts, the calc sheet,
// the Excel version, sheet names, numbered names, range shapes, book errors.

#include "CalcBookFixture.h"

#include "Spreadsheet/ExcelUtils.h"
#include "platform/rtl/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace ExcelUtils;
using ::testing::ElementsAre;

// Runs each case through the same cell: SetID puts the starting text in place, SetRangeIDValue
// changes one key, GetRangeIDValue reads it back. The ID is a comma-separated list of key=value
// items, and an item is split at its first equals sign, so REFSID=CAPTION=Налог yields the value
// CAPTION=Налог. A new key goes to the end, an existing one keeps its position.
TEST(ExcelUtilsBook, SettingAKeyKeepsTheOtherKeysOfTheCellIDText) {
    struct Case {
        const char* name;
        std::string before;
        std::string key;
        std::string value;
        std::string after;
    };
    const Case cases[] = {
        {"empty ID", "", "REFSID", "CAPTION=Налог", "REFSID=CAPTION=Налог"},
        {"other keys kept", "ROWSID=7,X=1", "REFSID", "A", "ROWSID=7,X=1,REFSID=A"},
        {"replaced in place", "REFSID=A,ROWSID=7", "REFSID", "B", "REFSID=B,ROWSID=7"},
        {"quoted when it holds commas", "ROWSID=7", "REFSID", "CAPTION=Налог,KIND=1",
         R"(ROWSID=7,"REFSID=CAPTION=Налог,KIND=1")"},
        {"empty value removes only that key", "ROWSID=7,REFSID=A,X=1", "REFSID", "", "ROWSID=7,X=1"},
        {"removing the last key", "REFSID=A", "REFSID", "", ""},
    };
    TCalcBook Book;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Excel::Range Cell = Book.At("A5");
        // One workbook serves the whole loop, so the ID left by the previous case has to be
        // overwritten here.
        Cell.SetID(c.before);
        SetRangeIDValue(Cell, c.key, c.value);
        EXPECT_EQ(Cell.ID(), c.after);
        // After an empty value the key is gone, and a missing key reads as an empty string, so the
        // same comparison also holds for the removal cases.
        EXPECT_EQ(GetRangeIDValue(Cell, c.key), c.value);
    }
    // The quoted text is set directly, without SetRangeIDValue, which shows that the reader takes
    // off the quotes and keeps the inner comma by itself.
    Book.At("A5").SetID(R"(ROWSID=7,"REFSID=CAPTION=Налог,KIND=1")");
    EXPECT_EQ(GetRangeIDValue(Book.At("A5"), "REFSID"), "CAPTION=Налог,KIND=1");
    EXPECT_EQ(GetRangeIDValue(Book.At("A5"), "ABSENT"), "");
}

// The search goes by worksheet order, not by the order in which the names were added: in the case
// {2, 1} sheet 2 is marked first, yet sheet 1 is found. Only a name that belongs to the sheet
// itself marks it.
TEST(ExcelUtilsBook, TheCalcSheetIsTheFirstWorksheetCarryingTheMarkerName) {
    struct Case {
        const char* name;
        // Numbers count from 1, as in Excel's Worksheets collection.
        std::vector<int> marked;       // sheets given the marker name
        std::string workbookName;      // a workbook-level "РасчетныйЛист" on this sheet
        const char* expected;          // the calc sheet's name, "" for none
    };
    const Case cases[] = {
        {"first sheet", {1}, "", "Расчет"},
        {"second sheet only", {2}, "", "Пояснения"},
        {"two calc sheets: the first", {2, 1}, "", "Расчет"},
        {"no sheet marked", {}, "", ""},
        {"a workbook-level name does not mark", {}, "Расчет", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCalcBook Book;
        // The fixture's sheet comes already marked; without this deletion the cases expecting the
        // second sheet or none would find the first.
        Book.Sheet().Names().Item("РасчетныйЛист").Delete();
        for (int I : c.marked) {
            const Excel::Worksheet S = Book.Book().Worksheets().Item(I);
            S.Names().Add("РасчетныйЛист", "='" + S.Name() + "'!$B$2");
        }
        // Added through the workbook's collection, the name has workbook scope although it points
        // at a cell of a sheet. Scope decides, not the target.
        if (!c.workbookName.empty())
            Book.Book().Names().Add("РасчетныйЛист", "='" + c.workbookName + "'!$B$2");
        const Excel::Worksheet Calc = GetCalcSheet(Book.Container);
        // A null worksheet has no name to ask for, so it is turned into the empty text that stands
        // for none.
        EXPECT_EQ(Calc.IsNull() ? std::string() : Calc.Name(), c.expected);
        EXPECT_EQ(IsCalcSheet(Book.Sheet()), std::string(c.expected) == "Расчет");
    }
    // A container without a workbook gives a null sheet and no exception.
    TNOleContainer Empty(nullptr);
    EXPECT_TRUE(IsContainerEmpty(Empty));
    EXPECT_TRUE(GetCalcSheet(Empty).IsNull());
}

TEST(ExcelUtilsBook, AFailureFindingTheCalcSheetNamesTheBook) {
    TCalcBook Book;
    // The fault is set after the fixture is built, so it hits the search in GetCalcSheet and not
    // the preparation of the book.
    ExcelFaults::Inject("Worksheets.Count", "Сбой автоматизации");
    EXPECT_EQ(Raised([&] { GetCalcSheet(Book.Container); }),
              "Ошибка при работе с книгой: \"Сбой автоматизации\".\rВозможна некорректная работа.");
}

// The text before the first full stop must be a whole number, otherwise the result is -1. So
// 16.0.1 gives 16, while 14 has no full stop, .5 has nothing before it and XP.0 has no digits
// there.
TEST(ExcelUtilsBook, TheExcelVersionIsTheNumberBeforeTheFirstFullStop) {
    struct Case {
        const char* version;
        int32_t expected;
    };
    const Case cases[] = {{"14.0", 14}, {"9.0", 9}, {"16.0.1", 16}, {"14", -1}, {"", -1},
                          {"XP.0", -1}, {".5", -1}};
    TCalcBook Book;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Book.Book().Application().SetVersion(c.version);
        EXPECT_EQ(GetExcelVersion(Book.Container), c.expected);
    }
}

// Suffixes start at (2), and the wish is cut so that name and suffix fit together: " (2)" takes 4
// characters, which leaves 31 - 4 = 27 of the long wish. A wish that is too long but free is only
// cut to 31. Names differing only in case count as taken, as they do in Excel.
TEST(ExcelUtilsBook, AUniqueSheetNameTakesTheFirstFreeSuffixWithinThirtyOneCharacters) {
    const std::string Long31 = "Расчет дотаций бюджетам районов"; // 31 characters
    struct Case {
        const char* name;
        std::vector<std::string> taken;
        std::string wish;
        std::string expected;
    };
    const Case cases[] = {
        {"free", {}, "Новый лист", "Новый лист"},
        {"taken", {"Новый лист"}, "Новый лист", "Новый лист (2)"},
        {"taken with the suffix of 2", {"Новый лист", "Новый лист (2)"}, "Новый лист", "Новый лист (3)"},
        {"taken in another case", {"НОВЫЙ ЛИСТ"}, "Новый лист", "Новый лист (2)"},
        {"a long wish shortened for its suffix", {Long31}, Long31, "Расчет дотаций бюджетам рай (2)"},
        {"a wish past 31 characters", {}, Long31 + " и округов", Long31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new workbook for each case keeps the sheets added for one case from taking names in
        // the next.
        TCalcBook Book;
        for (const std::string& T : c.taken)
            Book.Book().Worksheets().Add().SetName(T);
        EXPECT_EQ(GetUniqueSheetName(Book.Book(), c.wish), c.expected);
    }
}

// CountNumberedNames starts at 1 and stops at the first number without a usable range;
// NumberedNames gives every number that has a name, in ascending order. With 1, 2, 3 and 5 defined
// the count is 3, and the list still contains 5.
TEST(ExcelUtilsBook, NumberedNamesAreCountedToTheFirstGapAndListedWhole) {
    TCalcBook Book;
    const Excel::Worksheet S = Book.Sheet();
    EXPECT_EQ(CountNumberedNames(S, "CALCULATED"), 0);
    S.Range("$D$3:$D$65536").SetName("CALCULATED1");
    S.Range("$E$3:$E$65536").SetName("CALCULATED2");
    S.Range("$F$3:$F$65536").SetName("CALCULATED3");
    S.Range("$H$1").SetName("'Расчет'!CALCULATED5"); // the sheet's own name
    // Read as a number, 07 would be 7; the leading zero keeps it out of the list.
    S.Range("$G$1").SetName("CALCULATED07");          // not a number of the series
    EXPECT_EQ(CountNumberedNames(S, "CALCULATED"), 3);
    EXPECT_THAT(NumberedNames(S, "CALCULATED"), ElementsAre(1, 2, 3, 5));
    // The second loses its range: counting stops there, the list keeps it.
    S.Range("$E:$E").Delete();
    // Number 3 still has its range, but it lies behind the broken 2 and is no longer counted.
    EXPECT_EQ(CountNumberedNames(S, "CALCULATED"), 1);
    EXPECT_THAT(NumberedNames(S, "CALCULATED"), ElementsAre(1, 2, 3, 5));
    EXPECT_THAT(NumberedNames(S, "UNDELETABLE"), ElementsAre());
}

// Each kind is tried with a range that fits and one that does not. Existence comes before shape:
// Фонд is missing and gets the same message under rkCell and under 9. Kind 9 matches no shape
// check, so any existing range passes, even the two cells of ДвеЯчейки.
TEST(ExcelUtilsBook, ARangeOfTheWrongShapeIsRefusedWithItsMessage) {
    TCalcBook Book;
    const Excel::Worksheet S = Book.Sheet();
    S.Range("$B$2").SetName("Ячейка");
    S.Range("$B$2:$C$2").SetName("ДвеЯчейки");
    S.Range("$F:$G").SetName("Колонки");
    const std::string Head = "Некорректный расчетный лист.\r";
    struct Case {
        const char* range;
        uint8_t kind;
        std::string message; // empty: accepted
    };
    const Case cases[] = {
        {"Ячейка", rkCell, ""},
        {"ДвеЯчейки", rkCell, Head + "Именованный диапазон \"ДвеЯчейки\" должен быть отдельной ячейкой."},
        {"Заголовок", rkRow, ""},
        {"Строки", rkRow, Head + "Именованный диапазон \"Строки\" должен быть строкой."},
        {"Сумма", rkColumn, ""},
        {"Колонки", rkColumn, Head + "Именованный диапазон \"Колонки\" должен быть колонкой."},
        {"Строки", rkRows, ""},
        {"Сумма", rkRows, Head + "Именованный диапазон \"Сумма\" должен быть набором строк."},
        {"Колонки", rkColumns, ""},
        {"Итого", rkColumns, Head + "Именованный диапазон \"Итого\" должен быть набором колонок."},
        {"ДвеЯчейки", 9, ""},
        {"Фонд", 9, Head + "Расчетный лист не содержит необходимого именованного диапазона \"Фонд\""},
        {"Фонд", rkCell, Head + "Расчетный лист не содержит необходимого именованного диапазона \"Фонд\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.range) + " kind " + std::to_string(c.kind));
        // Raised gives an empty text when nothing is thrown, which is how accepted ranges are
        // compared.
        EXPECT_EQ(Raised([&] { CheckCalcSheetRange(S, c.range, c.kind); }), c.message);
    }
}

// The text of the caught exception replaces %s in the routine's message, for OLE errors and
// standard exceptions alike. EAbort is the exception: it must keep its type, because callers treat
// it as a silent cancel and not as an error to report.
TEST(ExcelUtilsBook, ABookErrorCarriesTheRoutinesMessageAndAnAbortPassesAsItIs) {
    const EOleError Ole("Нет доступа к ячейке");
    EXPECT_EQ(Raised([&] { RaiseBookError(Ole, "Ошибка при чтении книги: \"%s\"."); }),
              "Ошибка при чтении книги: \"Нет доступа к ячейке\".");
    const std::runtime_error Foreign("bad alloc");
    EXPECT_EQ(Raised([&] { RaiseBookError(Foreign, "Сбой: %s"); }), "Сбой: bad alloc");
    // Raised compares only texts, so the type of the exception is checked with explicit handlers.
    // RaiseBookError must not return either.
    try {
        RaiseBookError(EAbort(), "Ошибка при чтении книги: \"%s\".");
        FAIL() << "returned";
    } catch (const EAbort&) {
    } catch (...) {
        FAIL() << "the abort became another exception";
    }
    // WithBookError applies the same wrapping to a callable; when nothing is thrown, the
    // callable's result comes back unchanged.
    EXPECT_EQ(Raised([] { WithBookError("Ошибка: \"%s\".", [] { throw EOleError("текст"); }); }),
              "Ошибка: \"текст\".");
    EXPECT_EQ(WithBookError("Ошибка: \"%s\".", [] { return 5; }), 5);
}

} // namespace
