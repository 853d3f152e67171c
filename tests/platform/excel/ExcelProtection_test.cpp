// Sheet protection in the object model: the named arguments, passwords, and
// what a protected sheet refuses.

#include "ExcelTestSupport.h"
#include "XlsxFixtures.h"

#include "platform/excel/XlsxProtection.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using namespace Excel;

// Protects sheets through the object model, then tries actions and reads the flags back, both live
// and after a reload. The tests go from the arguments of Protect to the password rules, then to a
// table of edits that a protected sheet allows or refuses, and last to a chart, which takes fewer
// arguments than a worksheet. Within a test the steps share one book, so each starts from the
// protection left by the step before.
const char* const Password = "qzpk%&*%mnbvT%&*&%7";

TEST_F(ExcelTest, ProtectTakesTheNamedArgumentsAndTheFileKeepsThem) {
    struct Case {
        const char* name;
        bool readOnly;
        bool allowColumns;
    };
    // The three states differ in two switches: readOnly turns the permissions off and the drawing
    // and scenario protection on, and allowColumns permits inserting and deleting columns when the
    // sheet is not read only.
    const Case cases[] = {{"editing", false, true}, {"protected", false, false}, {"read only", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Worksheet S = Sheet();
        // From the second case on the sheet is still protected by the case before. In the first it
        // is unprotected, and Unprotect then does nothing.
        S.Unprotect(Password);
        const bool RO = c.readOnly;
        S.Protect({.Password = Password,
                   .DrawingObjects = RO,
                   .Contents = true,
                   .Scenarios = RO,
                   .AllowSorting = !RO,
                   .AllowFiltering = !RO,
                   .AllowFormattingCells = !RO,
                   .AllowFormattingColumns = !RO,
                   .AllowInsertingColumns = c.allowColumns && !RO,
                   .AllowDeletingColumns = c.allowColumns && !RO});
        // Round 0 reads the live sheet and round 1 the one loaded from the saved bytes, so both
        // must give the same flags. The sheet is fetched again each time because Reload comes
        // between them.
        for (int Round = 0; Round < 2; ++Round) {
            const Protection P = Sheet().Protection();
            EXPECT_TRUE(Sheet().ProtectContents());
            EXPECT_EQ(P.DrawingObjects, RO);
            EXPECT_EQ(P.Scenarios, RO);
            EXPECT_EQ(P.AllowSorting, !RO);
            EXPECT_EQ(P.AllowFiltering, !RO);
            EXPECT_EQ(P.AllowFormattingCells, !RO);
            EXPECT_EQ(P.AllowFormattingColumns, !RO);
            // The row permissions are not passed to Protect, so these checks hold their default,
            // which is false.
            EXPECT_FALSE(P.AllowFormattingRows);
            EXPECT_EQ(P.AllowInsertingColumns, c.allowColumns && !RO);
            EXPECT_EQ(P.AllowDeletingColumns, c.allowColumns && !RO);
            EXPECT_FALSE(P.AllowInsertingRows);
            EXPECT_TRUE(P.HasPassword);
            Reload();
        }
    }
    // The file holds the legacy hash of the password.
    const XlsxPackage Package = Saved();
    // Stops the test here if the protection is absent, since the next line dereferences the
    // optional.
    ASSERT_TRUE(Package.Sheets[0].Protection.has_value());
    EXPECT_EQ(Package.Sheets[0].Protection->Password,
              XlsxProtection::LegacyHashText(XlsxProtection::LegacyHash(Password)));
}

TEST_F(ExcelTest, AWrongPasswordFails) {
    Worksheet S = Sheet();
    S.Unprotect("не защищен"); // an unprotected sheet stays so
    EXPECT_FALSE(S.ProtectContents());
    S.Protect({.Password = Password});
    EXPECT_THROW(S.Unprotect("другой"), EOleError);
    // Leaving the password out counts as a wrong one when the sheet has a password.
    EXPECT_THROW(S.Unprotect(), EOleError);
    EXPECT_TRUE(S.ProtectContents());
    // Protecting again with another password is refused too.
    EXPECT_THROW(S.Protect({.Password = "другой"}), EOleError);
    // With the right password a protected sheet can be protected again, which changes its
    // permissions without unprotecting it first.
    S.Protect({.Password = Password, .AllowFormattingColumns = true});
    EXPECT_TRUE(S.Protection().AllowFormattingColumns);
    S.Unprotect(Password);
    EXPECT_FALSE(S.ProtectContents());
    try {
        // The sheet is open at this point, so Protect passes and the error caught below comes from
        // the wrong password.
        S.Protect({.Password = Password});
        S.Unprotect("x");
        FAIL() << "no error";
    } catch (const EOleError& E) {
        EXPECT_EQ(E.Message(),
                  "Неверный пароль. Убедитесь, что клавиша CAPS LOCK не нажата и используется правильный регистр.");
    }
}

// The editing state of a calculation book: every cell unlocked but the
// calculated columns and the header ranges, the total row unlocked, the sheet
// protected with column insertion allowed.
TEST_F(ExcelTest, AProtectedSheetRefusesWhatItsProtectionForbids) {
    Worksheet S = Sheet();
    S.Range("A2").SetName("Фонд");
    // Column 6 from row 5 to the sheet's last row, which is F5:F65536. The cells F1:F4 above it
    // stay unlocked.
    S.Range(S.Cells(5, 6), S.Cells(65536, 6)).SetName("CALCULATED1");
    S.Range("10:10").SetName("Итого");
    // The order decides the result, as the last call on a cell wins. F10 lies in both CALCULATED1
    // and Итого: it is locked with the column and then unlocked with the total row. With those two
    // calls swapped it would end up locked, and the case that writes to F10 would fail.
    S.Cells().SetLocked(false);
    S.Range("CALCULATED1").SetLocked(true);
    S.Range("Фонд").SetLocked(true);
    S.Range("Итого").SetLocked(false);
    // Row formatting and row insertion are not named here and so stay forbidden, which is why the
    // height and row insertion cases are refused.
    S.Protect({.Password = Password,
               .DrawingObjects = false,
               .Contents = true,
               .Scenarios = false,
               .AllowSorting = true,
               .AllowFiltering = true,
               .AllowFormattingCells = true,
               .AllowFormattingColumns = true,
               .AllowInsertingColumns = true,
               .AllowDeletingColumns = true});
    struct Case {
        const char* name;
        std::function<void()> act;
        bool refused;
    };
    // The cases run in this order on one sheet, and the allowed ones do change it. The inserted
    // and deleted columns, H and J, lie to the right of F, so F7 and F10 keep their meaning. One
    // locked cell is enough to refuse a whole action: F6 blocks clearing E6:F6, and F5 downwards
    // blocks deleting column F although column deletion is allowed. IDs and names are not cell
    // contents, so they pass even on the locked F7.
    const Case cases[] = {
        {"an input cell", [&] { S.Range("B7").SetValue(5); }, false},
        {"a calculated cell", [&] { S.Range("F7").SetValue(5); }, true},
        {"a header range", [&] { S.Range("A2").SetValue("x"); }, true},
        {"the total row where it crosses the calculated column", [&] { S.Range("F10").SetValue(1); }, false},
        {"clearing a block with a locked cell", [&] { S.Range("E6:F6").ClearContents(); }, true},
        {"a column's width", [&] { S.Range("B1").EntireColumn().SetColumnWidth(20); }, false},
        {"a row's height", [&] { S.Range("7:7").SetRowHeight(20); }, true},
        {"inserting a column", [&] { S.Range("H1").EntireColumn().Insert(); }, false},
        {"inserting a row", [&] { S.Range("7:7").Insert(); }, true},
        {"deleting a column of unlocked cells", [&] { S.Range("J1").EntireColumn().Delete(); }, false},
        {"deleting the calculated column", [&] { S.Range("F1").EntireColumn().Delete(); }, true},
        {"changing a lock", [&] { S.Range("B7").SetLocked(true); }, true},
        {"an ID", [&] { S.Range("F7").SetID("REFSID=1"); }, false},
        {"a name", [&] { S.Range("F7").SetName("Новое"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refused)
            EXPECT_THROW(c.act(), EOleError);
        else
            EXPECT_NO_THROW(c.act());
    }
    // Two actions refused above now pass, so it was the protection that stopped them and not the
    // cells themselves.
    S.Unprotect(Password);
    EXPECT_NO_THROW(S.Range("F7").SetValue(5));
    EXPECT_NO_THROW(S.Range("7:7").Insert());
}

TEST_F(ExcelTest, AChartTakesTheSimpleProtectionOnly) {
    Container.LoadFromVariant([] {
        const std::string Bytes = PackParts(FixtureParts("excel_book"));
        return std::vector<uint8_t>(Bytes.begin(), Bytes.end());
    }());
    ASSERT_EQ(Book().Charts().Count(), 1);
    Chart C = Book().Charts().Item(1);
    EXPECT_EQ(C.Name(), "Диаграмма1");
    EXPECT_EQ(C.CodeName(), "Диаграмма1");
    EXPECT_TRUE(C.ProtectContents());
    // The chart comes from the file already protected with another password, so this one fails and
    // the chart stays protected until the right one is given.
    EXPECT_THROW(C.Unprotect(Password), EOleError);
    C.Unprotect("test");
    EXPECT_FALSE(C.ProtectContents());
    // Sorting belongs to worksheets. Passing that permission to a chart is an error and is not
    // silently ignored.
    EXPECT_THROW(C.Protect({.Password = Password, .AllowSorting = true}), EOleError);
    C.Protect({.Password = Password, .DrawingObjects = true, .Contents = true, .Scenarios = true});
    EXPECT_TRUE(C.ProtectContents());
    EXPECT_TRUE(C.ProtectDrawingObjects());
    // Scenarios was passed as true and accepted, but it reads back as false on a chart.
    EXPECT_FALSE(C.ProtectScenarios());
    Reload();
    EXPECT_TRUE(Book().Charts().Item(1).ProtectContents());
    // The chart is fetched again from the reloaded book, and the new password must open it, so the
    // file carries the password set above and not the one it came with.
    Book().Charts().Item(1).Unprotect(Password);
    EXPECT_FALSE(Book().Charts().Item(1).ProtectContents());
    // Sheets lists charts among the worksheets; the chart is the active sheet.
    EXPECT_EQ(Book().Sheets().Count(), 3);
    EXPECT_TRUE(Book().Sheets().Item(3).IsChart());
    EXPECT_TRUE(Book().ActiveSheet().IsChart());
    // Asking a chart for its worksheet gives a null object and no exception, so callers can test
    // for it.
    EXPECT_TRUE(Book().Sheets().Item(3).AsWorksheet().IsNull());
}

} // namespace
