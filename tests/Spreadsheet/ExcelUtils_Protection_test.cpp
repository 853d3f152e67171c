// Protecting a calculation book: the protection each sheet gets by Excel
// version, operation, read-only state and sheet kind, the cells left locked,
// and failures of single sheets.

#include "CalcBookFixture.h"

#include "support/ScriptedUser.h"

#include "Spreadsheet/ExcelUtils.h"
#include "platform/excel/XlsxPackage.h"
#include "platform/excel/XlsxReader.h"
#include "platform/excel/XlsxWriter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/Sys_dm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace ExcelUtils;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string Password = "тестовый пароль";
// Lines of range name and key, separated by CR LF. Версия and its key stand on two lines, so they
// do not form a name=key pair: the tests expect Фонд (A1) to be locked for editing and Версия (B1)
// to stay open.
const std::string Ranges = "Фонд=ZC_FUND_ID\r\nВерсия\r\n=ZC_VER_ID\r\n";

// The calc sheet with a reference-data column (D, CALCULATED1), the header
// ranges "Фонд" (A1) and "Версия" (B1), every cell unlocked; a chart sheet
// behind the worksheets.
struct TProtectedBook : TCalcBook {
    // Excel cells are locked by default, so all are unlocked at the end; otherwise a locked cell
    // would not show that the code under test had locked it. AddChart comes before that loop
    // because it reloads the whole workbook.
    TProtectedBook() {
        TStringList Params;
        Params.Add("CAPTION=Налог");
        AddRefColumns(Sheet(), Params);
        Sheet().Range("$A$1").SetName("Фонд");
        Sheet().Range("$B$1").SetName("Версия");
        AddChart();
        for (int I = 1; I <= Book().Worksheets().Count(); ++I)
            Book().Worksheets().Item(I).Cells().SetLocked(false);
    }

    // The chart sheet is added at file level: the workbook is saved to bytes, read as a package,
    // extended by one sheet, written and loaded back into the same container.
    void AddChart() {
        // The string_view passed to the reader only points into this buffer, so the buffer has to
        // live until Load returns.
        const std::vector<uint8_t> Bytes = Container.SaveToVariant();
        XlsxPackage Package =
            XlsxReader::Load(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
        XlsxSheet Chart;
        Chart.Kind = XlsxSheetKind::Chartsheet;
        Chart.Name = "Диаграмма1";
        // Inserting at the current size appends the sheet, so the worksheets keep their positions
        // 1 and 2.
        Package.InsertSheet(Package.Sheets.size(), std::move(Chart));
        const std::string Out = XlsxWriter::Save(Package);
        Container.LoadFromVariant(std::vector<uint8_t>(Out.begin(), Out.end()));
    }

    // Charts are numbered separately from worksheets, so the chart is item 1 although it stands
    // last in the book.
    Excel::Chart ChartSheet() const { return Book().Charts().Item(1); }
    // Locked state of the cells: calculated, "Фонд", "Версия", total, other.
    std::vector<bool> Locks() const {
        // The address order is a contract with AllLocked, NoneLocked and EditLocks, which are
        // compared position by position.
        std::vector<bool> Out;
        for (const char* A : {"D5", "A1", "B1", "A8", "C5"})
            Out.push_back(At(A).Locked().AsBoolean());
        return Out;
    }
};

// opProtect goes through ProtectBook; the other two go through UnprotectBook, where opFull sets
// the flag that removes protection altogether and opEdit leaves the sheet protected for editing.
enum TOperation { opProtect, opEdit, opFull };

// The constants below fill these fields by position, so a new or moved field changes their
// meaning.
struct TExpected {
    bool Protected;
    bool Sorting, Filtering, FormatCells, FormatColumns, InsertColumns, DeleteColumns;
};

// Each case builds a fresh book, sets the Excel version, runs one operation and compares flags,
// locks and the chart. From version 10 on the extended permissions are given, unless the book is
// read-only. Version 9 has only the simple protection, so editing there leaves the sheet
// unprotected.
TEST(ExcelUtilsProtection, EachSheetGetsTheProtectionOfVersionOperationAndState) {
    constexpr TExpected None{false, false, false, false, false, false, false};
    constexpr TExpected NothingAllowed{true, false, false, false, false, false, false};
    constexpr TExpected ExtendedFixed{true, true, true, true, true, false, false};
    // Differs from ExtendedFixed only in the last two flags: columns may be inserted and deleted
    // while editing.
    constexpr TExpected ExtendedColumns{true, true, true, true, true, true, true};
    const std::vector<bool> AllLocked{true, true, true, true, true};
    const std::vector<bool> NoneLocked{false, false, false, false, false};
    // The calculated cell D5 and the header Фонд in A1 are locked; Версия, the total and the
    // ordinary cell stay open.
    const std::vector<bool> EditLocks{true, true, false, false, false};
    struct Case {
        const char* name;
        const char* version;
        TOperation op;
        bool readOnly;
        TExpected sheet;
        std::vector<bool> locks;
        bool chartProtected;
    };
    // In the Excel 9 cases no cells are locked, so Locks still shows the unlocked state from the
    // fixture even where the sheet is protected.
    const Case cases[] = {
        {"protect, Excel 14", "14.0", opProtect, false, ExtendedFixed, AllLocked, true},
        {"protect, Excel 14, read-only", "14.0", opProtect, true, NothingAllowed, AllLocked, true},
        {"protect, Excel 10", "10.0", opProtect, false, ExtendedFixed, AllLocked, true},
        {"protect, Excel 9", "9.0", opProtect, false, NothingAllowed, NoneLocked, true},
        {"protect, Excel 9, read-only", "9.0", opProtect, true, NothingAllowed, NoneLocked, true},
        {"edit, Excel 14", "14.0", opEdit, false, ExtendedColumns, EditLocks, false},
        {"edit, Excel 14, read-only", "14.0", opEdit, true, NothingAllowed, EditLocks, false},
        {"edit, Excel 9", "9.0", opEdit, false, None, NoneLocked, false},
        {"full, Excel 14", "14.0", opFull, false, None, NoneLocked, false},
        {"full, Excel 9, read-only", "9.0", opFull, true, None, NoneLocked, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUser User;
        TProtectedBook Book;
        Book.Book().Application().SetVersion(c.version);
        // Unprotecting starts from a book protected with the password.
        if (c.op != opProtect) {
            Book.Sheet().Protect({.Password = Password});
            Book.ChartSheet().Protect({.Password = Password});
        }
        // State 2 makes the book read-only; 1 is the ordinary editable state.
        const uint8_t State = c.readOnly ? 2 : 1;
        if (c.op == opProtect)
            ProtectBook(Book.Container, true, State, nullptr, Password);
        else
            UnprotectBook(Book.Container, State, Password, Ranges, c.op == opFull, nullptr);

        // Failures of single sheets are shown to the user and not thrown, so the empty list is
        // what proves that every sheet went through.
        EXPECT_THAT(User.Shown(), ElementsAre());
        const Excel::Protection P = Book.Sheet().Protection();
        EXPECT_EQ(Book.Sheet().ProtectContents(), c.sheet.Protected);
        EXPECT_EQ(P.AllowSorting, c.sheet.Sorting);
        EXPECT_EQ(P.AllowFiltering, c.sheet.Filtering);
        EXPECT_EQ(P.AllowFormattingCells, c.sheet.FormatCells);
        EXPECT_EQ(P.AllowFormattingColumns, c.sheet.FormatColumns);
        EXPECT_EQ(P.AllowInsertingColumns, c.sheet.InsertColumns);
        EXPECT_EQ(P.AllowDeletingColumns, c.sheet.DeleteColumns);
        EXPECT_FALSE(P.AllowInsertingRows);
        // Drawing objects and scenarios are protected only in a read-only book. On an unprotected
        // sheet these values say nothing, so they are skipped.
        if (c.sheet.Protected) {
            EXPECT_EQ(P.DrawingObjects, c.readOnly);
            EXPECT_EQ(P.Scenarios, c.readOnly);
            EXPECT_TRUE(P.HasPassword);
        }
        EXPECT_EQ(Book.Locks(), c.locks);
        // The other worksheet is handled the same way.
        EXPECT_EQ(Book.Book().Worksheets().Item(2).ProtectContents(), c.sheet.Protected);
        // Charts: the simple form or nothing, never locks.
        EXPECT_EQ(Book.ChartSheet().ProtectContents(), c.chartProtected);
        // For the chart only drawing objects depend on the read-only state; the extended
        // permissions are not given to it even in Excel 14.
        if (c.chartProtected) {
            EXPECT_EQ(Book.ChartSheet().ProtectDrawingObjects(), c.readOnly);
            EXPECT_FALSE(Book.ChartSheet().Protection().AllowSorting);
        }
        // The password is the one that opens them again.
        if (c.sheet.Protected) {
            EXPECT_THROW(Book.Sheet().Unprotect("другой"), EOleError);
        }
        // This runs for unprotected sheets too, where Unprotect does nothing.
        EXPECT_NO_THROW(Book.Sheet().Unprotect(Password));
        EXPECT_NO_THROW(Book.ChartSheet().Unprotect(Password));
    }
}

// Checks the effect and not the flags: values go into the open C5 and A8 and are refused in the
// locked D5 and A1. Inserting a column works despite the protection because editing allows it.
TEST(ExcelUtilsProtection, UnderProtectionForEditingTheUserTypesOnlyIntoOpenCells) {
    ScriptedUser User;
    TProtectedBook Book;
    UnprotectBook(Book.Container, 1, Password, Ranges, false, nullptr);
    EXPECT_NO_THROW(Book.At("C5").SetValue(150));
    EXPECT_NO_THROW(Book.At("A8").SetValue("Всего"));
    EXPECT_THROW(Book.At("D5").SetValue(1), EOleError);
    EXPECT_THROW(Book.At("A1").SetValue(1), EOleError);
    EXPECT_NO_THROW(Book.At("E:E").Insert());
}

// Locking must follow the whole list of numbers and not stop at the first gap. UNDELETABLE2 has no
// number 1 before it, and CALCULATED3 comes after a number without a range; stopping early would
// leave F5 and G5 open.
TEST(ExcelUtilsProtection, EveryNumberedRangeThatExistsIsLocked) {
    TProtectedBook Book;
    const Excel::Worksheet S = Book.Sheet();
    // UNDELETABLE1 is missing, 2 exists; CALCULATED2 lost its range.
    S.Range("$F$5").SetName("UNDELETABLE2");
    S.Range("$G$5").SetName("CALCULATED3");
    S.Range("$H$5").SetName("CALCULATED2");
    // H lies to the right of F and G, so deleting it breaks CALCULATED2 without moving the other
    // cells.
    S.Range("H:H").Delete();
    SetSheetLocking(S, true, false, "");
    EXPECT_TRUE(S.Range("F5").Locked().AsBoolean());
    EXPECT_TRUE(S.Range("G5").Locked().AsBoolean());
    EXPECT_TRUE(S.Range("D5").Locked().AsBoolean());
    // A8 and C5 belong to no numbered range and stay open, so the sheet was not simply locked as a
    // whole.
    EXPECT_FALSE(S.Range("A8").Locked().AsBoolean());
    EXPECT_FALSE(S.Range("C5").Locked().AsBoolean());
    // The same walk with false unlocks the range again, once more without a number 1.
    SetNumberedNamesLocked(S, "UNDELETABLE", false);
    EXPECT_FALSE(S.Range("F5").Locked().AsBoolean());
}

// Three kinds of trouble must stay inside SetSheetLocking: failing assignments of Locked, a listed
// name that has no range, and a null worksheet.
TEST(ExcelUtilsProtection, LockingNeverFailsOutward) {
    TProtectedBook Book;
    ExcelFaults::ScopedFaults Faults;
    Faults.Inject("Range.Locked=", "Сбой", 1).Inject("Range.Locked=", "Сбой", 3);
    EXPECT_NO_THROW(SetSheetLocking(Book.Sheet(), true, false, Ranges + "Нет такого=X\r\n"));
    EXPECT_NO_THROW(SetSheetLocking(Book.Sheet(), true, true, ""));
    EXPECT_NO_THROW(SetSheetLocking(Excel::Worksheet(), true, true, ""));
}

// The second worksheet is closed with a foreign password. Both operations must show exactly one
// message for it and still handle the calc sheet and the chart. Protecting shows Excel's text as
// it is, while unprotecting wraps it in a message with the sheet's name and advice.
TEST(ExcelUtilsProtection, ASheetWithAnotherPasswordIsShownAndTheOthersGoOn) {
    TProtectedBook Book;
    Book.Book().Worksheets().Item(2).Protect({.Password = "чужой"});
    ScriptedUser User;
    ProtectBook(Book.Container, true, 1, nullptr, Password);
    ASSERT_EQ(User.Shown().size(), 1u);
    EXPECT_EQ(User.Shown()[0].Kind, ScriptedUser::ShownKind::Exception);
    EXPECT_EQ(User.Shown()[0].Text,
              "Неверный пароль. Убедитесь, что клавиша CAPS LOCK не нажата и используется "
              "правильный регистр.");
    EXPECT_TRUE(Book.Sheet().ProtectContents());
    EXPECT_TRUE(Book.ChartSheet().ProtectContents());

    // Without clearing, the message from ProtectBook would be counted again below.
    User.ClearShown();
    UnprotectBook(Book.Container, 1, Password, Ranges, true, nullptr);
    ASSERT_EQ(User.Shown().size(), 1u);
    EXPECT_EQ(User.Shown()[0].Text,
              "Ошибка при снятии защиты с листа \"Пояснения\": \"Неверный пароль. Убедитесь, что "
              "клавиша CAPS LOCK не нажата и используется правильный регистр.\".\rВозможна "
              "некорректная работа. Снимите защиту с листа вручную или удалите этот лист.");
    EXPECT_FALSE(Book.Sheet().ProtectContents());
    EXPECT_FALSE(Book.ChartSheet().ProtectContents());
    // The messages may speak of a wrong password but must not contain the password itself.
    for (const std::string& Text : User.ShownTexts())
        EXPECT_THAT(Text, Not(HasSubstr(Password)));
}

// Called directly, the sheet routines throw their message to the caller, and so do the book
// routines when listing the sheets fails. A fault in Worksheets or Charts concerns no single
// sheet, so the message names the book. LockAndProtectSheet passes the error text on unchanged.
TEST(ExcelUtilsProtection, FailuresNameTheSheetOrTheBook) {
    ScriptedUser User;
    TProtectedBook Book;
    // The percent sign checks that the sheet's name reaches the message as plain text, since the
    // messages are filled in through %s.
    Book.Sheet().SetName("Расчет 100%");
    struct Case {
        const char* name;
        const char* member;
        // The lambdas refer to Book and run only in the loop below, after the fault for their case
        // has been set.
        std::function<void()> act;
        std::string message;
    };
    const Case cases[] = {
        {"protecting a sheet", "Worksheet.Protect",
         [&] { ProtectSheet(Book.Sheet(), false, false, Book.Container, Password, false); },
         "Ошибка при защите листа \"Расчет 100%\": \"Сбой OLE\".\rВозможна некорректная работа. Если "
         "лист уже защищен, снимите защиту с листа вручную или удалите этот лист."},
        {"unprotecting a sheet", "Worksheet.Unprotect",
         [&] { UnprotectSheetForEdit(Book.Sheet(), false, false, Ranges, false, Book.Container, Password); },
         "Ошибка при снятии защиты с листа \"Расчет 100%\": \"Сбой OLE\".\rВозможна некорректная "
         "работа. Снимите защиту с листа вручную или удалите этот лист."},
        {"a sheet's step has no message of its own", "Chart.Unprotect",
         [&] { LockAndProtectSheet(Book.ChartSheet(), true, false, Book.Container, Password); },
         "Сбой OLE"},
        {"protecting the book", "Workbook.Worksheets",
         [&] { ProtectBook(Book.Container, true, 1, nullptr, Password); },
         "Ошибка при защите книги: \"Сбой OLE\".\rВозможна некорректная работа."},
        {"unprotecting the book", "Workbook.Charts",
         [&] { UnprotectBook(Book.Container, 1, Password, Ranges, false, nullptr); },
         "Ошибка при снятии защиты с книги: \"Сбой OLE\".\rВозможна некорректная работа."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExcelFaults::ScopedFaults Faults;
        Faults.Inject(c.member, "Сбой OLE");
        try {
            c.act();
            // Unlike FAIL, ADD_FAILURE does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "nothing raised";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), c.message);
        }
    }
    // The errors were thrown, so none of them may also have been shown to the user.
    EXPECT_THAT(User.Shown(), ElementsAre());
}

// With the second argument false ProtectBook leaves both the protection and the cell locks alone.
// An empty container is passed over silently by both operations.
TEST(ExcelUtilsProtection, NothingIsTouchedWithoutProtectionOrWorkbook) {
    TProtectedBook Book;
    ProtectBook(Book.Container, false, 1, nullptr, Password);
    EXPECT_FALSE(Book.Sheet().ProtectContents());
    EXPECT_EQ(Book.Locks(), std::vector<bool>(5, false));
    TNOleContainer Empty(nullptr);
    EXPECT_NO_THROW(ProtectBook(Empty, true, 1, nullptr, Password));
    EXPECT_NO_THROW(UnprotectBook(Empty, 1, Password, Ranges, false, nullptr));
}

TEST(ExcelUtilsProtection, ThePasswordIsASystemSettingWithTheEarlierBooksDefault) {
    // Settings left by other tests would hide the default, so they are removed first.
    SysDM().ClearSysParams();
    const std::string Default = GetProtectPassword();
    // Only the length is compared, which pins the default without writing it out here.
    EXPECT_EQ(Default.size(), 19u);
    {
        TProtectedBook Book;
        ProtectBook(Book.Container, true, 1, nullptr, GetProtectPassword());
        // The fixture's password must fail, which shows that the book was closed with the default
        // and not with a fixed test value.
        EXPECT_THROW(Book.Sheet().Unprotect(Password), EOleError);
        EXPECT_NO_THROW(Book.Sheet().Unprotect(Default));
    }
    SysDM().SetSysParam(std::string(ProtectPasswordParam), Password);
    // EXPECT_TRUE on a comparison prints no operands when it fails, whereas EXPECT_EQ would write
    // both passwords to the test log.
    EXPECT_TRUE(GetProtectPassword() == Password);
    SysDM().ClearSysParams();
    // The default returns as soon as the setting is gone, so the value is read anew on each call
    // and not kept from the first.
    EXPECT_TRUE(GetProtectPassword() == Default);
}

} // namespace
