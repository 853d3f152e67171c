// Reference-data columns of a calc sheet: the list, adding, rewriting and
// deleting them, and the PARAMS text that carries the sheet's ID texts.

#include "CalcBookFixture.h"

#include "Spreadsheet/ExcelUtils.h"
#include "platform/rtl/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>

namespace {

using namespace ExcelUtils;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;

// Column parameter texts as the add-column dialogs write them.
const std::string Tax = R"("CAPTION=Налог на доходы",REF=PLANINLINE,KD=10102010010000110)";
// The caption needs no quotes here because it has no space or comma, whereas the one in Tax has
// spaces and its whole item is quoted.
const std::string Norm = R"(CAPTION=Норматив,REF=NORMASSIGN,KD=10102010010000110)";
const std::string Pop = R"(CAPTION=Население,REF=ZC_PARAMVAL,TYPE=3)";

// All the texts go to AddRefColumns in a single call. Repeats inside one call and repeats across
// calls are separate situations, so a test picks between them by how often it calls Add.
void Add(const TCalcBook& Book, std::initializer_list<std::string> Params) {
    TStringList List;
    for (const std::string& P : Params)
        List.Add(P);
    AddRefColumns(Book.Sheet(), List);
}

// The IDs are complete REFSID texts, the same strings that were given to Add, and they are handed
// over in the caller's order. DeletingRemovesExactlyTheListedColumnsInAnyOrder relies on that
// order reaching the code under test unchanged.
void Delete(const TCalcBook& Book, std::initializer_list<std::string> IDs) {
    TStringList List;
    for (const std::string& ID : IDs)
        List.Add(ID);
    DeleteRefColumns(Book.Sheet(), List);
}

// REFSID -> column number of the reference-column list, in list order.
std::vector<std::pair<std::string, int32_t>> RefColumns(const TCalcBook& Book) {
    // GetRefColumns fills the list with REFSID texts and keeps each column number beside its
    // entry. RefColumnNumber reads that number back by index, so list and index have to stay
    // together until the pairs are built.
    TStringList List;
    GetRefColumns(Book.Sheet(), List);
    std::vector<std::pair<std::string, int32_t>> Out;
    for (int I = 0; I < List.Count(); ++I)
        Out.emplace_back(List[I], RefColumnNumber(List, I));
    return Out;
}

// The address of every CALCULATED<n> that resolves, by n.
std::map<int32_t, std::string> Calculated(const TCalcBook& Book) {
    // A CALCULATED name outlives the deletion of its column but then no longer resolves to a
    // range. Asking for that range raises EOleError, which is recorded as "#REF!" so that a test
    // can tell a broken name from a missing one.
    std::map<int32_t, std::string> Out;
    for (int32_t N : NumberedNames(Book.Sheet(), "CALCULATED")) {
        try {
            Out[N] = Book.Sheet().Range("CALCULATED" + std::to_string(N)).Address();
        } catch (const EOleError&) {
            Out[N] = "#REF!";
        }
    }
    return Out;
}

// Each case builds its own book, adds the "before" texts one call at a time and the "added" texts
// in one call, then compares captions, REFSIDs and CALCULATED ranges. The plain columns fill A to
// C, so the first reference column lands in D and the second in E.
TEST(ExcelUtilsRefColumns, AddingAColumnInsertsItRightOfTheLastReferenceColumn) {
    const std::string TaxLower = R"("CAPTION=налог на доходы",REF=PLANINLINE,KD=10102010010000110)";
    struct Case {
        const char* name;
        std::vector<std::string> before; // added first, one call each
        std::vector<std::string> added;  // one call
        std::vector<std::string> captions;
        std::vector<std::string> refsIDs;
        std::map<int32_t, std::string> calculated;
    };
    const std::vector<std::string> Plain = {"Бюджет", "Код", "Сумма"};
    const std::vector<std::string> NoIDs = {"", "", ""};
    // Head is taken by value, so Plain and NoIDs stay unchanged and can serve as the common
    // beginning of every expected row.
    auto With = [](std::vector<std::string> Head, std::initializer_list<std::string> More) {
        Head.insert(Head.end(), More);
        return Head;
    };
    // A text counts as present when its parsed items match, not its spelling: quoting
    // "REF=PLANINLINE" adds no second column. Letter case does count, so "Налог" and "налог" give
    // two columns. The expected ranges begin at row 3, the caption row, and run to the sheet's
    // last row, 65536.
    const Case cases[] = {
        {"empty sheet: right of the amount column", {}, {Tax}, With(Plain, {"Налог на доходы"}),
         With(NoIDs, {Tax}), {{1, "$D$3:$D$65536"}}},
        {"the same text twice in one call", {}, {Tax, Tax}, With(Plain, {"Налог на доходы"}),
         With(NoIDs, {Tax}), {{1, "$D$3:$D$65536"}}},
        {"a text that is a REFSID already", {Tax}, {Tax}, With(Plain, {"Налог на доходы"}),
         With(NoIDs, {Tax}), {{1, "$D$3:$D$65536"}}},
        {"the same text written otherwise", {Tax},
         {R"("CAPTION=Налог на доходы","REF=PLANINLINE",KD=10102010010000110)"},
         With(Plain, {"Налог на доходы"}), With(NoIDs, {Tax}), {{1, "$D$3:$D$65536"}}},
        {"a second right of the first", {Tax}, {Norm}, With(Plain, {"Налог на доходы", "Норматив"}),
         With(NoIDs, {Tax, Norm}), {{1, "$D$3:$D$65536"}, {2, "$E$3:$E$65536"}}},
        {"an empty text adds nothing", {}, {"", Norm}, With(Plain, {"Норматив"}), With(NoIDs, {Norm}),
         {{1, "$D$3:$D$65536"}}},
        {"two in one call", {}, {Norm, Pop}, With(Plain, {"Норматив", "Население"}),
         With(NoIDs, {Norm, Pop}), {{1, "$D$3:$D$65536"}, {2, "$E$3:$E$65536"}}},
        {"texts differing in case are two columns", {Tax}, {TaxLower},
         With(Plain, {"Налог на доходы", "налог на доходы"}), With(NoIDs, {Tax, TaxLower}),
         {{1, "$D$3:$D$65536"}, {2, "$E$3:$E$65536"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCalcBook Book;
        for (const std::string& P : c.before)
            Add(Book, {P});
        TStringList Params;
        for (const std::string& P : c.added)
            Params.Add(P);
        AddRefColumns(Book.Sheet(), Params);
        EXPECT_THAT(Book.Captions(), ElementsAreArray(c.captions));
        EXPECT_THAT(Book.RefsIDs(), ElementsAreArray(c.refsIDs));
        EXPECT_EQ(Calculated(Book), c.calculated);
        // Each new column sums its own data rows in the total row.
        for (size_t I = Plain.size(); I < c.captions.size(); ++I) {
            const Excel::Range Total = Book.Sheet().Cells(8, int32_t(I) + 1);
            const std::string Letter = ColumnLetters(int32_t(I) + 1);
            EXPECT_EQ(VarToStr(Total.Formula()), "=SUM($" + Letter + ":$" + Letter + " Строки)");
        }
        // The addition switches application settings while it works, so both must be on again
        // after a successful call.
        const Excel::Application App = Book.Book().Application();
        EXPECT_TRUE(App.ScreenUpdating());
        EXPECT_TRUE(App.Interactive());
    }
}

TEST(ExcelUtilsRefColumns, ANewColumnTakesTheFormatsOfItsLeftNeighbourAndNoContent) {
    TCalcBook Book;
    const Excel::Worksheet S = Book.Sheet();
    // The format is put on the data rows of the amount column before the addition, because the new
    // column copies what its left neighbour has at that moment.
    S.Range("C5:C7").SetNumberFormat("0.00");
    Add(Book, {Tax});
    EXPECT_EQ(S.Range("D5").NumberFormat(), "0.00");
    // Copying the formats must not bring the amounts along: a copied value would be counted in the
    // new column's total at once.
    EXPECT_TRUE(VarIsEmpty(S.Range("D5").Value()));
    EXPECT_DOUBLE_EQ(S.Range("C:C").ColumnWidth().AsDouble(), 16.86);
    EXPECT_DOUBLE_EQ(S.Range("D:D").ColumnWidth().AsDouble(), 16.86);
    // The caption stays text and the total follows the rows.
    EXPECT_EQ(VarType(S.Range("D3").Value()), varString);
    // D6 stays empty, so the total in D8 is 10 + 2.5 = 12.5. This shows that the formula really
    // follows the rows of its own column.
    S.Range("D5").SetValue(10);
    S.Range("D7").SetValue(2.5);
    EXPECT_DOUBLE_EQ(S.Range("D8").Value().AsDouble(), 12.5);
    // The amounts' own total moved with nothing.
    EXPECT_DOUBLE_EQ(S.Range("C8").Value().AsDouble(), 600);
}

// A failure is injected at the nth use of a member while two columns are being added. The error
// must carry the operation's own wording around the OLE text, and the application settings must
// return to what they were.
TEST(ExcelUtilsRefColumns, AFailedAdditionNamesItAndPutsTheApplicationBack) {
    struct Case {
        const char* member;
        int nth;
        size_t columns; // reference columns left
    };
    // Columns are added one after another and a finished one is not rolled back. A failure at the
    // second AutoFill therefore leaves one reference column, while a failure at the first
    // AutoFill, at the first Insert or on setting Interactive leaves none.
    const Case cases[] = {
        {"Range.AutoFill", 1, 0},
        {"Range.AutoFill", 2, 1},
        {"Range.Insert", 1, 0},
        {"Application.Interactive=", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        TCalcBook Book;
        const Excel::Application App = Book.Book().Application();
        // The two settings are given different values on purpose. Code that simply switched both
        // on at the end would pass with the usual settings but fail here, where Interactive was
        // off beforehand.
        App.SetScreenUpdating(true);
        App.SetInteractive(false);
        ExcelFaults::Inject(c.member, "Ошибка OLE 800A03EC", c.nth);
        EXPECT_EQ(Raised([&] { Add(Book, {Tax, Norm}); }),
                  "Ошибка при добавление справочных данных: \"Ошибка OLE 800A03EC\".\rВозможна "
                  "некорректная работа.");
        EXPECT_TRUE(App.ScreenUpdating());
        EXPECT_FALSE(App.Interactive());
        EXPECT_EQ(RefColumns(Book).size(), c.columns);
    }
}

// Numbers are not reused after a deletion. A broken name still occupies its number, so the next
// column takes the highest number plus one and cannot collide with it.
TEST(ExcelUtilsRefColumns, TheNextNumberIsAboveTheHighestInUse) {
    TCalcBook Book;
    Add(Book, {Tax, Norm, Pop});
    // The middle column goes with its name's range.
    Delete(Book, {Norm});
    // Deleting column E breaks CALCULATED2 and moves the third column from F to E. Its name
    // follows the move and keeps the number 3.
    EXPECT_EQ(Calculated(Book), (std::map<int32_t, std::string>{
                                    {1, "$D$3:$D$65536"}, {2, "#REF!"}, {3, "$E$3:$E$65536"}}));
    // The count is 1 although both 1 and 3 resolve. A next number worked out as count plus one
    // would be 2, which the broken name still holds.
    EXPECT_EQ(CountNumberedNames(Book.Sheet(), "CALCULATED"), 1);
    Add(Book, {Norm});
    // The re-added column gets number 4 and stands in F, right of the last remaining reference
    // column in E. Number and position are independent: the gap at 2 is not filled.
    EXPECT_EQ(Calculated(Book),
              (std::map<int32_t, std::string>{
                  {1, "$D$3:$D$65536"}, {2, "#REF!"}, {3, "$E$3:$E$65536"}, {4, "$F$3:$F$65536"}}));
    EXPECT_THAT(Book.Captions(), ElementsAre("Бюджет", "Код", "Сумма", "Налог на доходы",
                                             "Население", "Норматив"));
}

// Deleting a column shifts those to its right, so a column number read before the deletion may be
// stale after it. With the three in D, E and F, removing D first moves the last one to E. Both
// orders of the same pair must therefore give the same result.
TEST(ExcelUtilsRefColumns, DeletingRemovesExactlyTheListedColumnsInAnyOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> ids;
        std::vector<std::string> captions;
    };
    // Listing an ID twice must remove one column and not its neighbour, which slides into the
    // freed place. A text that matches no REFSID is passed over without an error.
    const Case cases[] = {
        {"last, then first", {Pop, Tax}, {"Бюджет", "Код", "Сумма", "Норматив"}},
        {"first, then last", {Tax, Pop}, {"Бюджет", "Код", "Сумма", "Норматив"}},
        {"the middle one", {Norm}, {"Бюджет", "Код", "Сумма", "Налог на доходы", "Население"}},
        {"one listed twice", {Tax, Tax}, {"Бюджет", "Код", "Сумма", "Норматив", "Население"}},
        {"all three", {Norm, Pop, Tax}, {"Бюджет", "Код", "Сумма"}},
        {"a text that is no REFSID", {"CAPTION=Прочее"},
         {"Бюджет", "Код", "Сумма", "Налог на доходы", "Норматив", "Население"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCalcBook Book;
        Add(Book, {Tax, Norm, Pop});
        TStringList IDs;
        for (const std::string& ID : c.ids)
            IDs.Add(ID);
        DeleteRefColumns(Book.Sheet(), IDs);
        EXPECT_THAT(Book.Captions(), ElementsAreArray(c.captions));
        // The amounts and their total are never touched.
        EXPECT_DOUBLE_EQ(Book.At("C8").Value().AsDouble(), 600);
    }
}

TEST(ExcelUtilsRefColumns, RewritingChangesCaptionAndREFSIDInPlace) {
    TCalcBook Book;
    Add(Book, {Tax, Norm});
    // The new caption contains a comma, so its item must be quoted. Without the quotes, "%" would
    // be split off as an item of its own.
    const std::string NewNorm = R"("CAPTION=Норматив, %",REF=NORMASSIGN,KD=10102010020000110)";
    TStringList Old, New;
    Old.Add(Norm);
    New.Add(NewNorm);
    Old.Add("CAPTION=Прочее");
    New.Add("CAPTION=Никогда");
    Old.Add(Tax);
    New.Add("");
    UpdateRefColumns(Book.Sheet(), Old, New);
    EXPECT_THAT(Book.Captions(), ElementsAre("Бюджет", "Код", "Сумма", "Налог на доходы", "Норматив, %"));
    EXPECT_THAT(Book.RefsIDs(), ElementsAre("", "", "", Tax, NewNorm));
    EXPECT_EQ(Calculated(Book).size(), 2u);
}

// With the sheet shifted by two columns, a position within the used range differs from a worksheet
// column number. The amounts stand in E, so the additions are columns 6 and 7; counted from the
// start of the used range they would be 4 and 5, and later rewrites and deletions would hit the
// wrong cells.
TEST(ExcelUtilsRefColumns, ColumnNumbersAreWorksheetColumnsWhenTheSheetBeginsFurtherRight) {
    // Budgets in C, codes in D, amounts in E: the used range begins in column C.
    TCalcBook Book(2);
    ASSERT_EQ(Book.Sheet().UsedRange().Column(), 3);
    Add(Book, {Tax, Norm});
    EXPECT_THAT(RefColumns(Book), ElementsAre(std::pair<std::string, int32_t>{Tax, 6},
                                              std::pair<std::string, int32_t>{Norm, 7}));
    EXPECT_THAT(Book.Captions(),
                ElementsAre("", "", "Бюджет", "Код", "Сумма", "Налог на доходы", "Норматив"));

    TStringList Old, New;
    Old.Add(Norm);
    New.Add(Pop);
    UpdateRefColumns(Book.Sheet(), Old, New);
    EXPECT_THAT(Book.Captions(),
                ElementsAre("", "", "Бюджет", "Код", "Сумма", "Налог на доходы", "Население"));

    // Removing column 6 moves the rewritten column from 7 to 6, so its caption cell is now $F$3,
    // the address that must appear in the PARAMS text below.
    Delete(Book, {Tax});
    EXPECT_THAT(Book.Captions(), ElementsAre("", "", "Бюджет", "Код", "Сумма", "Население"));
    EXPECT_THAT(RefColumns(Book), ElementsAre(std::pair<std::string, int32_t>{Pop, 6}));
    EXPECT_EQ(GetBookRangeIDs(Book.Sheet(), false, ""),
              R"("$F$3=""REFSID=CAPTION=Население,REF=ZC_PARAMVAL,TYPE=3""",Template=)");
}

// Б is met first in column 6 and again in column 8, while А stands in column 7. The sorted list
// puts А first and keeps 6 for Б, so the repeat in column H does not show up.
TEST(ExcelUtilsRefColumns, TheListIsSortedAndKeepsTheFirstColumnOfARepeatedText) {
    TCalcBook Book;
    const Excel::Worksheet S = Book.Sheet();
    // The leading apostrophe is Excel's mark for text; it is not part of the cell's value.
    S.Range("F3").SetValue("'Б");
    S.Range("G3").SetValue("'А");
    S.Range("H3").SetValue("'Б снова");
    SetRangeIDValue(S.Range("F3"), "REFSID", "CAPTION=Б");
    SetRangeIDValue(S.Range("G3"), "REFSID", "CAPTION=А");
    SetRangeIDValue(S.Range("H3"), "REFSID", "CAPTION=Б");
    EXPECT_THAT(RefColumns(Book), ElementsAre(std::pair<std::string, int32_t>{"CAPTION=А", 7},
                                              std::pair<std::string, int32_t>{"CAPTION=Б", 6}));
}

TEST(ExcelUtilsRefColumns, ThePARAMSTextCarriesTheIDTextsByAddressAndRestoresThem) {
    TCalcBook Book;
    const Excel::Worksheet S = Book.Sheet();
    // A sheet without any IDs still yields the Template item, empty when no identifier is given.
    EXPECT_EQ(GetBookRangeIDs(S, true, ""), "Template=");

    SetRangeIDValue(S.Range("A5"), "ROWSID", "101");
    SetRangeIDValue(S.Range("A6"), "ROWSID", "Бюджет \"Север\", 2");
    Add(Book, {R"("CAPTION=Налог, ""НДФЛ""",REF=PLANINLINE)"});
    // An ID outside the first cell of a row must not reach the text, so none of the expected
    // strings mentions $B$5.
    S.Range("B5").SetID("ROWSID=не первая ячейка");

    // Each level of nesting doubles the quotes inside it. A quote around Север is one character in
    // the value, two in the cell's ID and four in the PARAMS text. The caption in D3 passes
    // through one level more, so a quote around НДФЛ ends up as eight.
    const std::string Rows = R"($A$5=ROWSID=101,"$A$6=""ROWSID=Бюджет """"Север"""", 2""")";
    const std::string Header =
        R"("$D$3=""REFSID=""""CAPTION=Налог, """"""""НДФЛ"""""""""""",REF=PLANINLINE""")";
    struct Case {
        const char* name;
        bool withRows;
        std::string templateID;
        std::string expected;
    };
    const Case cases[] = {
        {"with rows", true, "", Rows + "," + Header + ",Template="},
        {"header cells only", false, "", Header + ",Template="},
        {"a template identifier", false, "7", Header + ",Template=7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetBookRangeIDs(S, c.withRows, c.templateID), c.expected);
    }

    // The stored workbook keeps no IDs: the PARAMS text brings them back.
    const std::string Params = GetBookRangeIDs(S, true, "");
    TCalcBook Stored;
    Stored.Container.LoadFromVariant(Book.Container.SaveToVariant());
    EXPECT_EQ(Stored.At("A6").ID(), "");
    SetBookRangeIDs(Stored.Sheet(), Params);
    // A7 was given no ID and is included to show that restoring does not invent one.
    for (const char* Address : {"A5", "A6", "A7", "D3"}) {
        SCOPED_TRACE(Address);
        EXPECT_EQ(Stored.At(Address).ID(), S.Range(Address).ID());
    }
    EXPECT_EQ(GetRangeIDValue(Stored.At("D3"), "REFSID"), R"("CAPTION=Налог, ""НДФЛ""",REF=PLANINLINE)");
    // Writing the restored IDs out again must give the identical text, otherwise repeated saving
    // and loading would slowly change it.
    EXPECT_EQ(GetBookRangeIDs(Stored.Sheet(), true, ""), Params);
}

// Pairs are applied in order, so the second ID for $A$5 overwrites the first. The Template pair is
// not looked up as a cell address, and text without an equals sign is ignored.
TEST(ExcelUtilsRefColumns, ApplyingThePARAMSTextTakesTheLastPairOfAnAddress) {
    TCalcBook Book;
    SetBookRangeIDs(Book.Sheet(), "$A$5=ROWSID=1,Template=3,$A$5=ROWSID=2,без пары");
    EXPECT_EQ(Book.At("A5").ID(), "ROWSID=2");
}

TEST(ExcelUtilsRefColumns, FailuresOfThePARAMSTextNameTheBookOperation) {
    TCalcBook Book;
    EXPECT_THAT(Raised([&] { SetBookRangeIDs(Book.Sheet(), "Фонд=ROWSID=1"); }),
                StartsWith("Ошибка при чтении книги: \"Не найден диапазон \"Фонд\""));
    // Only the variant with rows needs the name "Строки". Once it is gone that call fails, while
    // the header-only call at the end still works.
    Book.Book().Names().Item("Строки").Delete();
    EXPECT_THAT(Raised([&] { GetBookRangeIDs(Book.Sheet(), true, ""); }),
                StartsWith("Ошибка при сохранении книги: \"Не найден диапазон \"Строки\""));
    EXPECT_EQ(GetBookRangeIDs(Book.Sheet(), false, ""), "Template=");
}

TEST(ExcelUtilsRefColumns, RewritingAndDeletingFailuresNameTheirOperation) {
    TCalcBook Book;
    Add(Book, {Tax});
    TStringList IDs, New;
    IDs.Add(Tax);
    New.Add(Norm);
    ExcelFaults::Inject("Range.Value=", "Ячейка защищена");
    EXPECT_EQ(Raised([&] { UpdateRefColumns(Book.Sheet(), IDs, New); }),
              "Ошибка при изменении справочных данных: \"Ячейка защищена\".\rВозможна некорректная "
              "работа.");
    // The second fault is reached only if the column is still found under Tax, so this also shows
    // that the failed rewrite left the old REFSID in place.
    ExcelFaults::Inject("Range.Delete", "Ячейка защищена");
    EXPECT_EQ(Raised([&] { DeleteRefColumns(Book.Sheet(), IDs); }),
              "Ошибка при удалении справочных данных: \"Ячейка защищена\".\rВозможна некорректная "
              "работа.");
}

} // namespace
