// Sheets copied into another workbook through the object model, as template
// sheets go into a calculation book.

#include "ExcelTestSupport.h"
#include "XlsxFixtures.h"

#include "platform/excel/ExcelMacros.h"
#include "platform/excel/XlsxZip.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using namespace Excel;

// Builds a two-sheet template in a book of its own, copies both sheets behind the last sheet of
// the fixture's book, and reads the copy back through the object model. It does this twice, since
// the renaming to " (2)" shows up when the names are already taken, and then once more after a
// save and reload. A second test copies one sheet of a packed fixture in front of another and
// looks at the parts inside the saved package.
const char* const Password = "qzpk%&*%mnbvT%&*&%7";

// A template book: the calc sheet "Расчет" with its names, formulas, IDs,
// formats, protection and Init macro, and the sheet "Данные" it reads.
struct TTemplate : TTestBook {
    // Protect comes last because a protected sheet refuses writes to locked cells and changes of
    // locks. The second sheet and the row names are made before B8, whose formula refers to them.
    TTemplate() {
        Worksheet S = Sheet();
        S.SetName("Расчет");
        Worksheet D = Book().Worksheets().Add(nullptr, &S);
        D.SetName("Данные");
        D.Range("A1").SetValue(40);
        S.Names().Add("РасчетныйЛист", "=Расчет!$A$1");
        S.Range("5:6").SetName("Строки");
        S.Range("8:8").SetName("Итого");
        S.Range("B5").SetValue(1);
        S.Range("B6").SetValue(2);
        // The space is the intersection operator: column B crossed with rows 5:6 is B5:B6, so the
        // sum is 1 + 2 = 3, and with the 40 in Данные!A1 the cell gives 43.
        S.Range("B8").SetFormula("=SUM($B:$B Строки)+Данные!A1");
        S.Range("A5").SetID("ROWSID=\"ID=1\"");
        S.Range("B5:B6").SetLocked(false);
        S.Range("C5").SetNumberFormat("#,##0.00");
        S.Range("C5").SetValue(1234.5);
        S.Range("B1").EntireColumn().SetColumnWidth(16.86);
        S.SetMacro("Init", "ШаблонИнит");
        S.Protect({.Password = Password});
    }
};

class CopyTest : public ExcelTest {
protected:
    TTemplate Template;
    // Items count from 1, so Count is the index of the last sheet. It is read at each call, so
    // after the first copy it gives the third sheet.
    Excel::Sheet Last() const { return Book().Sheets().Item(Book().Sheets().Count()); }
};

TEST_F(CopyTest, SheetsComeWithTheirCellsNamesIDsFormatsLocksAndMacros) {
    std::vector<std::string> Ran;
    // Ran is declared before Init, so the vector the handler writes to outlives the registration.
    ExcelMacros::ScopedMacro Init("ШаблонИнит", [&](const ExcelMacros::TMacroCall& C) {
        Ran.push_back(C.Workbook.Name() + " " + C.Sheet.Name());
        return Variant();
    });
    const Excel::Sheet After = Last();
    // Both sheets go in one call, so B8 can go on reading Данные inside the new book, with no
    // reference back to the template.
    Template.Book().Sheets().Copy(nullptr, &After);

    const Workbook W = Book();
    ASSERT_EQ(W.Sheets().Count(), 3);
    EXPECT_EQ(W.Sheets().Item(2).Name(), "Расчет");
    EXPECT_EQ(W.Sheets().Item(3).Name(), "Данные");
    EXPECT_EQ(W.ActiveSheet().Name(), "Расчет");
    const Worksheet S = W.Worksheets().Item("Расчет");
    EXPECT_DOUBLE_EQ(S.Range("B8").Value().AsDouble(), 43);
    EXPECT_EQ(VarToStr(S.Range("B8").Formula()), "=SUM($B:$B Строки)+Данные!A1");
    EXPECT_EQ(S.Range("A5").ID(), "ROWSID=\"ID=1\"");
    // B5 was unlocked in the template and B7 left at its default, so the pair shows that locks
    // travel cell by cell.
    EXPECT_FALSE(S.Range("B5").Locked().AsBoolean());
    EXPECT_TRUE(S.Range("B7").Locked().AsBoolean());
    EXPECT_EQ(S.Range("C5").NumberFormat(), "#,##0.00");
    EXPECT_DOUBLE_EQ(S.Range("B1").ColumnWidth().AsDouble(), 16.86);
    EXPECT_TRUE(S.ProtectContents());
    EXPECT_THROW(S.Unprotect("другой"), EOleError);
    // The sheet's own names are the macro binding and РасчетныйЛист; Строки and Итого belong to
    // the book and are looked up there.
    ASSERT_EQ(S.Names().Count(), 2);
    EXPECT_EQ(S.Names().Item(2).Name(), "'Расчет'!РасчетныйЛист"); // after the hidden macro binding
    EXPECT_EQ(W.Names().Item("Строки").RefersTo(), "=Расчет!$5:$6");
    EXPECT_EQ(W.Names().Item("Итого").RefersToRange().Address(), "$8:$8");
    EXPECT_EQ(S.Macro("Init"), "ШаблонИнит");
    // Addressed by the copy's book and code name, the handler must receive the destination book,
    // not the template.
    Excel::Application().Run("'" + W.Name() + "'!" + S.CodeName() + ".Init");
    EXPECT_EQ(Ran, std::vector<std::string>{W.Name() + " Расчет"});

    // The template stays as it was.
    EXPECT_EQ(Template.Book().Sheets().Count(), 2);
    EXPECT_EQ(Template.Sheet().Range("A5").ID(), "ROWSID=\"ID=1\"");

    // Copied again, the names are taken: the sheet gets " (2)" and the book
    // names that refer to it become its own.
    const Excel::Sheet Again = Last();
    Template.Book().Sheets().Copy(nullptr, &Again);
    EXPECT_EQ(W.Sheets().Item(4).Name(), "Расчет (2)");
    EXPECT_EQ(W.Sheets().Item(5).Name(), "Данные (2)");
    const Worksheet Second = W.Worksheets().Item("Расчет (2)");
    // Resolved on the second copy, the name must give that sheet's rows, although the book's
    // Строки still refers to the first.
    EXPECT_EQ(Second.Range("Строки").Address(), "$5:$6");
    EXPECT_EQ(W.Names().Item("'Расчет (2)'!Строки").RefersTo(), "='Расчет (2)'!$5:$6");
    // Run finds a sheet by its code name, so two sheets sharing one would make the macro's address
    // ambiguous.
    EXPECT_NE(Second.CodeName(), S.CodeName());
    EXPECT_EQ(Second.Macro("Init"), "ШаблонИнит");

    // Everything survives the file.
    Reload();
    const Worksheet Loaded = Book().Worksheets().Item("Расчет");
    EXPECT_DOUBLE_EQ(Loaded.Range("B8").Value().AsDouble(), 43);
    EXPECT_FALSE(Loaded.Range("B5").Locked().AsBoolean());
    EXPECT_EQ(Loaded.Macro("Init"), "ШаблонИнит");
}

TEST_F(CopyTest, ASheetCopiesBeforeAnotherAndTheDrawingsItUsesComeAlong) {
    TTestBook Fixture;
    const std::string Bytes = PackParts(FixtureParts("excel_book"));
    Fixture.Container.LoadFromVariant(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
    const Excel::Sheet First = Book().Sheets().Item(1);
    Fixture.Book().Sheets().Item(1).Copy(&First, nullptr);
    ASSERT_EQ(Book().Sheets().Count(), 2);
    // The copy takes position 1 and gets the suffix because the target book already has a Лист1.
    EXPECT_EQ(Book().Sheets().Item(1).Name(), "Лист1 (2)");
    const XlsxPackage Package = Saved();
    ASSERT_FALSE(Package.Sheets[0].File.Relationships.empty());
    std::set<std::string> Parts;
    // From here on Saved means these bytes and hides the fixture's Saved(), which is why the
    // package is taken first.
    const std::vector<uint8_t> Saved = Container.SaveToVariant();
    for (const XlsxZipEntry& E : XlsxZip::Read(std::string(Saved.begin(), Saved.end())))
        Parts.insert(E.Name);
    EXPECT_TRUE(std::any_of(Parts.begin(), Parts.end(), [](const std::string& P) { return P.starts_with("xl/drawings/"); }));
    // Checked apart from the drawings, since a drawing could arrive without the chart part it
    // points to.
    EXPECT_TRUE(std::any_of(Parts.begin(), Parts.end(), [](const std::string& P) { return P.starts_with("xl/charts/"); }));
}

} // namespace
