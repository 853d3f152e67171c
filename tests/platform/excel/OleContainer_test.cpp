// The OLE container: embedding, its bytes as an .xlsx package, loading all
// or nothing, handing the book to the user, the design properties.

#include "ExcelTestSupport.h"
#include "XlsxFixtures.h"

#include "platform/excel/XlsxError.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Excel;

// Copies by length, so zero bytes inside a package survive.
std::vector<uint8_t> Bytes(const std::string& S) {
    return std::vector<uint8_t>(S.begin(), S.end());
}

// An empty container refuses everything that needs an object, and a failed CreateObject leaves it
// empty, which the state check after the failures confirms.
TEST(OleContainerTest, EmbedsANewWorkbookAndLetsItGo) {
    TNOleContainer C(nullptr);
    EXPECT_EQ(C.State(), osEmpty);
    EXPECT_THROW(C.OleObject(), EOleError);
    EXPECT_THROW(C.SaveToVariant(), EOleError);
    EXPECT_THROW(C.DoVerb(ovOpen), EOleError);
    EXPECT_THROW(C.CreateObject("Word.Document"), EOleError);
    EXPECT_THROW(C.CreateObject("Excel.Sheet", true), EOleError);
    EXPECT_EQ(C.State(), osEmpty);

    C.CreateObject("Excel.Sheet", false);
    EXPECT_EQ(C.State(), osRunning);
    const Workbook W = C.OleObject();
    EXPECT_EQ(W.Sheets().Count(), 1);
    EXPECT_EQ(W.Worksheets().Item(1).Name(), "Лист1");
    EXPECT_EQ(W.Worksheets().Item(1).CodeName(), "Лист1");
    const std::string Name = W.Name();
    // Only the beginning of the name is checked, because each new book gets a different one, as
    // the comparison after the replacement shows.
    EXPECT_EQ(Name.rfind("Книга", 0), 0u);

    // Another object replaces it; the old one is closed.
    C.CreateObject("Excel.Sheet.8");
    // The handle to the replaced book can still be asked whether it is open; using it for anything
    // else raises.
    EXPECT_FALSE(W.IsOpen());
    EXPECT_THROW(W.Sheets(), EOleError);
    EXPECT_NE(C.OleObject().Name(), Name);
    C.DestroyObject();
    EXPECT_EQ(C.State(), osEmpty);
}

TEST_F(ExcelTest, TheBytesAreAnXlsxPackageWithTheEnginesValues) {
    At("A1").SetValue(2);
    At("B1").SetValue("=A1*3");
    At("C1").SetFormulaLocal("=СУММ(A1:B1)");
    At("D1").SetValue("'007");
    const XlsxPackage P = Saved();
    // Cells are keyed by row and column from zero, so {0, 1} is B1. The package keeps formulas
    // without the equals sign and with English function names, even for C1, which was entered in
    // the local notation.
    const XlsxCell& B1 = P.Sheets[0].Cells.at({0, 1});
    EXPECT_EQ(B1.Formula, "A1*3");
    EXPECT_EQ(B1.Type, XlsxValueType::Number);
    EXPECT_DOUBLE_EQ(B1.Number, 6);
    EXPECT_EQ(P.Sheets[0].Cells.at({0, 2}).Formula, "SUM(A1:B1)");
    // B1 is 2 * 3 = 6, so the sum over A1:B1 is 2 + 6 = 8. The computed value is stored beside the
    // formula.
    EXPECT_DOUBLE_EQ(P.Sheets[0].Cells.at({0, 2}).Number, 8);
    EXPECT_EQ(P.Sheets[0].Cells.at({0, 3}).Type, XlsxValueType::String);
    EXPECT_EQ(P.Sheets[0].Cells.at({0, 3}).Text, "007");

    // The same book loads back.
    const std::vector<uint8_t> Saved = Container.SaveToVariant();
    // A second container has nothing but the bytes to go by, so what it shows must have come from
    // the package.
    TNOleContainer Other(nullptr);
    Other.LoadFromVariant(Saved);
    const Worksheet S = Other.OleObject().Worksheets().Item(1);
    EXPECT_DOUBLE_EQ(S.Range("C1").Value().AsDouble(), 8);
    EXPECT_EQ(VarToStr(S.Range("C1").FormulaLocal()), "=СУММ(A1:B1)");
    EXPECT_EQ(VarToStr(S.Range("D1").Value()), "007");
}

TEST_F(ExcelTest, CachedValuesOfTheFileAreRecalculated) {
    // B1 is given a stored result that contradicts its formula. With A1 at 5 the formula gives 6,
    // and that must replace 999 both on screen and in the next save.
    Load([] {
        XlsxPackage P = XlsxPackage::NewWorkbook();
        XlsxCell A;
        A.SetNumber(5);
        P.Sheets[0].Cells[{0, 0}] = A;
        XlsxCell B;
        B.SetNumber(999); // wrong
        B.SetFormula("A1+1");
        P.Sheets[0].Cells[{0, 1}] = B;
        return P;
    }());
    EXPECT_DOUBLE_EQ(At("B1").Value().AsDouble(), 6);
    EXPECT_DOUBLE_EQ(Saved().Sheets[0].Cells.at({0, 1}).Number, 6);
}

// A load has to read the whole package before it touches the current book. Otherwise a failure
// halfway would lose the user's data.
TEST_F(ExcelTest, BadBytesRaiseAndLeaveTheContainerAsItWas) {
    At("A1").SetValue("сохранено");
    // Held across the failed loads to show that the container keeps the very same book, not an
    // equal copy.
    const Workbook Before = Book();
    const std::string Good = PackParts(MinimalParts(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
    TParts NoWorkbook = MinimalParts();
    NoWorkbook.erase("xl/workbook.xml");
    TParts BrokenSheet = MinimalParts();
    BrokenSheet["xl/worksheets/sheet1.xml"] = WorksheetPart("<sheetData><row r=\"1\">");
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cases fail at different depths: no package at all, a zip cut short before its closing
    // directory, a missing part, unfinished XML, and readable XML with an impossible cell. IW is
    // column 257, one past the grid's last column IV.
    const Case cases[] = {
        {"nothing", ""},
        {"not a zip", "это не книга"},
        {"truncated", Good.substr(0, Good.size() / 2)},
        {"no workbook part", PackParts(NoWorkbook)},
        {"a sheet that does not parse", PackParts(BrokenSheet)},
        {"a cell outside the grid", PackParts(MinimalParts(R"(<row r="1"><c r="IW1"><v>1</v></c></row>)"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(Container.LoadFromVariant(Bytes(c.bytes)), EXlsxError);
        EXPECT_EQ(Container.State(), osRunning);
        EXPECT_TRUE(Before.IsOpen());
        EXPECT_EQ(Book(), Before);
        EXPECT_EQ(VarToStr(At("A1").Value()), "сохранено");
    }
    Container.LoadFromVariant(Bytes(Good));
    // A successful load does replace the book, so the old handle closes here and not before.
    EXPECT_FALSE(Before.IsOpen());
    EXPECT_DOUBLE_EQ(At("A1").Value().AsDouble(), 1);
}

// One unreadable formula does not fail the load. The cell shows the name error in place of the
// stored 1, and its text is written back unchanged, so saving loses nothing.
TEST_F(ExcelTest, AFormulaThatDoesNotParseIsKeptAndReadsNameError) {
    Load([] {
        XlsxPackage P = XlsxPackage::NewWorkbook();
        XlsxCell F;
        F.SetNumber(1);
        F.SetFormula("SUM(A1:");
        P.Sheets[0].Cells[{0, 1}] = F;
        return P;
    }());
    const Variant V = At("B1").Value();
    ASSERT_TRUE(VarIsError(V));
    EXPECT_EQ(V.ErrorCode(), xlErrName);
    EXPECT_EQ(Saved().Sheets[0].Cells.at({0, 1}).Formula, "SUM(A1:");
}

// A user at the spreadsheet's window, as a script.
struct TScriptedEditor : IWorkbookEditor {
    // Must be set before the object is opened, since calling an empty function throws. It receives
    // the container itself and may change or replace its book.
    std::function<void(TNOleContainer&)> Script;
    int Calls = 0;
    void EditWorkbook(TNOleContainer& C) override {
        // Counted so a test can tell which verbs reached the editor.
        ++Calls;
        Script(C);
    }
};

TEST_F(ExcelTest, OpeningTheObjectHandsItToTheInstalledEditor) {
    // With no editor installed there is nobody to hand the book to, so opening raises.
    EXPECT_THROW(Container.DoVerb(ovOpen), EOleError);
    // The test keeps its own pointer, which lets it change the script while the editor stays
    // installed.
    auto Editor = std::make_shared<TScriptedEditor>();
    ScopedWorkbookEditor Installed(Editor);
    Editor->Script = [](TNOleContainer& C) {
        C.OleObject().Worksheets().Item(1).Range("B2").SetValue("правка");
    };
    Container.DoVerb(ovOpen);
    EXPECT_EQ(VarToStr(At("B2").Value()), "правка");
    Book().Windows(1).SetWindowState(xlMaximized);

    // The editor may take the book through a file and back.
    Editor->Script = [](TNOleContainer& C) {
        const std::vector<uint8_t> File = C.SaveToVariant();
        TNOleContainer Window(nullptr);
        Window.LoadFromVariant(File);
        Window.OleObject().Worksheets().Item(1).Range("B3").SetValue(3);
        C.LoadFromVariant(Window.SaveToVariant());
    };
    Container.DoVerb(ovOpen);
    EXPECT_DOUBLE_EQ(At("B3").Value().AsDouble(), 3);
    EXPECT_EQ(VarToStr(At("B2").Value()), "правка");

    // Other verbs show the object in place: nothing to do headless.
    Container.DoVerb(ovPrimary);
    Container.DoVerb(ovShow);
    // Only the two successful openings count; the first attempt came before the editor was
    // installed, and the in-place verbs do not call it.
    EXPECT_EQ(Editor->Calls, 2);
}

TEST_F(ExcelTest, DesignProperties) {
    Container.SetBorderStyle(bsNone);
    Container.SetAutoActivate(aaManual);
    Container.SetAllowInPlace(true);
    Container.SetKeepUIActive(false);
    Container.SetAutoVerbMenu(false);
    Container.SetText("Расчет");
    Container.SetBounds(0, 0, 32767, 32767);
    EXPECT_EQ(Container.BorderStyle(), bsNone);
    EXPECT_EQ(Container.AutoActivate(), aaManual);
    EXPECT_TRUE(Container.AllowInPlace());
    EXPECT_FALSE(Container.KeepUIActive());
    EXPECT_FALSE(Container.AutoVerbMenu());
    EXPECT_EQ(Container.Text(), "Расчет");
    EXPECT_EQ(Container.Width(), 32767);
    // The largest 32-bit signed values must come back exactly, so the extent cannot be scaled or
    // added to on the way.
    Container.SetContentExtent(2147483647, 2147483647);
    EXPECT_EQ(Container.ContentExtent(), std::make_pair(2147483647, 2147483647));
    Container.DestroyObject();
    // The extent needs an embedded object, so setting it raises once the object is gone.
    EXPECT_THROW(Container.SetContentExtent(1, 1), EOleError);
}

TEST_F(ExcelTest, LinksToOtherFilesBreakIntoValues) {
    Container.LoadFromVariant(Bytes(PackParts(FixtureParts("linked_book"))));
    const Workbook W = Book();
    // Links are listed by kind, in an array counted from one. A kind with no links gives Empty.
    const Variant Excel = W.LinkSources(xlExcelLinks);
    ASSERT_TRUE(VarIsArray(Excel));
    EXPECT_EQ(VarArrayLowBound(Excel, 1), 1);
    EXPECT_EQ(VarArrayHighBound(Excel, 1), 1);
    EXPECT_EQ(VarToStr(Excel.GetElement(1)), "file:///C:\\Данные\\Источник.xlsx");
    const Variant Ole = W.LinkSources(xlOLELinks);
    ASSERT_TRUE(VarIsArray(Ole));
    EXPECT_EQ(VarToStr(Ole.GetElement(1)), "file:///C:\\Документы\\Справка.docx");
    EXPECT_TRUE(VarIsEmpty(W.LinkSources(xlPublishers)));
    EXPECT_TRUE(VarIsEmpty(W.LinkSources(xlSubscribers)));

    // A linked formula shows what the file last gave; formulas reading it compute.
    EXPECT_DOUBLE_EQ(At("A1").Value().AsDouble(), 84);
    EXPECT_TRUE(At("A1").HasFormula().AsBoolean());
    EXPECT_EQ(VarToStr(At("A1").Formula()), "=[1]Лист1!A1*2");
    EXPECT_DOUBLE_EQ(At("A4").Value().AsDouble(), 85);
    EXPECT_DOUBLE_EQ(At("B3").Value().AsDouble(), 6);

    // Breaking a link freezes the formulas that use it at their last values: A1 keeps 84 and stops
    // being a formula. A source that is not in the list raises.
    W.BreakLink(VarToStr(Excel.GetElement(1)), xlExcelLinks);
    EXPECT_THROW(W.BreakLink("C:\\нет.xlsx", xlExcelLinks), EOleError);
    EXPECT_TRUE(VarIsEmpty(W.LinkSources(xlExcelLinks)));
    EXPECT_FALSE(At("A1").HasFormula().AsBoolean());
    EXPECT_DOUBLE_EQ(At("A1").Value().AsDouble(), 84);
    // A name has no value to freeze, so it is left as a reference error.
    EXPECT_EQ(W.Names().Item("Внешнее").RefersTo(), "=#REF!");
    // The number in brackets counts the links still present. [1] was the workbook link in A1's
    // formula, and with that gone it is the OLE link.
    EXPECT_EQ(VarToStr(At("A2").Formula()), "=[1]!OLE_LINK1");

    const TParts Parts = UnpackParts([&] {
        const std::vector<uint8_t> B = Container.SaveToVariant();
        return std::string(B.begin(), B.end());
    }());
    // The broken link's part and its relationship both leave the package. The remaining part keeps
    // its file name, although formulas now call it [1].
    EXPECT_FALSE(Parts.contains("xl/externalLinks/externalLink1.xml"));
    EXPECT_TRUE(Parts.contains("xl/externalLinks/externalLink2.xml"));
    EXPECT_EQ(Parts.at("xl/_rels/workbook.xml.rels").find("externalLink1"), std::string::npos);
    // Loading the saved bytes shows the break is permanent and the other link is still usable.
    Reload();
    EXPECT_TRUE(VarIsEmpty(Book().LinkSources(xlExcelLinks)));
    EXPECT_EQ(VarToStr(Book().LinkSources(xlOLELinks).GetElement(1)), "file:///C:\\Документы\\Справка.docx");
    Book().BreakLink("file:///C:\\Документы\\Справка.docx", xlOLELinks);
    EXPECT_TRUE(VarIsEmpty(Book().LinkSources(xlOLELinks)));
    // A2 is frozen at 7 in turn, once the link it reads is broken.
    EXPECT_DOUBLE_EQ(At("A2").Value().AsDouble(), 7);
    EXPECT_FALSE(At("A2").HasFormula().AsBoolean());
}

} // namespace
