/*
 * Exercises the conversion action of the calculation-book form, with a scripted owner standing in
 * for the module that opened the book. A test stores a workbook in the document's XML, runs the
 * action, and then looks for the converted sheet among the document's children. The owner hands
 * out the template list and the empty target sheet and logs what it was asked, so the order of
 * calls can be checked as well as the amounts. The system parameters are shared between tests, so
 * the fixture clears them before and after, and it releases the document before its owner.
 */
#include "ConversionRig.h"
#include "LegacyBookFixture.h"

#include "Analysis/CCConversionResult.h"
#include "Spreadsheet/ZCExcelDocument_Form.h"
#include "Spreadsheet/ZCExcelDocument_Object.h"
#include "platform/com/ComObject.h"
#include "platform/rtl/Base64.h"
#include "platform/spreadsheet/SpreadsheetHost.h"
#include "platform/spreadsheet/Spreadsheetdoc.h"
#include "platform/sys/Lumoutils.h"
#include "platform/sys/Sys_dm.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/xml/Xmlutils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The module that opened the calculation book and wants it converted.
class TConversionOwner : public TClientObject, public virtual ICustomCalcConversionResult {
public:
    std::string getCalcBook(const std::string& Template, const std::string& Params) override {
        // The template goes into the log unquoted, so an empty one leaves two spaces in a row:
        // "getCalcBook  PARAM_ID=7".
        Calls.push_back("getCalcBook " + Template + " " + Params);
        return Sheet;
    }
    void setCalcBook(const std::string&, const std::string& Params) override {
        Calls.push_back("setCalcBook " + Params);
    }
    std::string getTemplate(const std::string& Params) override {
        Calls.push_back("getTemplate " + Params);
        return Templates;
    }
    std::string getDocumentHead() override {
        Calls.push_back("getDocumentHead");
        return "ZC_SOMEDOC";
    }

    std::string Templates;
    std::string Sheet;
    std::vector<std::string> Calls;

protected:
    void* GetInterface(const TGUID& Iid) override {
        // The conversion interface is offered first and anything else goes to the base class.
        // Without this the form could not reach the owner's conversion methods through an
        // interface query.
        if (void* P = OfferInterfaces<ICustomCalcConversionResult>(this, Iid))
            return P;
        return TClientObject::GetInterface(Iid);
    }
};

// Must match the name in the tests' template lists: the constructor registers it as the income
// template, and that is how the chosen template is recognised as an income book.
constexpr const char* NoDiff = "Доходы без разделения";

// Holds the kernel, the owner and the opened document. The tests use the raw Owner pointer to
// script answers, while OwnerObject keeps that object alive.
class ConversionActionTest : public ::testing::Test {
protected:
    ConversionActionTest() {
        SysDM().ClearSysParams();
        SysDM().SetSysParam("customcalc.templates.income.nodiff", NoDiff);
        SysDM().SetSysParam("customcalc.enabled", "1");
        SpreadsheetHost::RegisterHostClasses(Rig.Kernel);
        Rig.Kernel.RegisterClass("ZC_EXCELDOC",
                                 [] { return ComPtr<IClientObject>(MakeComObject<TZCExcelDocument>()); });
        // The factory notes the object it makes, because the kernel returns just the general
        // interface and the tests need the concrete class.
        Rig.Kernel.RegisterClass("OWNER", [this] {
            ComPtr<TConversionOwner> Made = MakeComObject<TConversionOwner>();
            Owner = Made.Get();
            return ComPtr<IClientObject>(Made);
        });
        // This runs the factory above, so Owner is set from here on; the next statement already
        // dereferences it.
        OwnerObject = Rig.Kernel.CreateTopLevelObject("OWNER", "");
        // A target sheet with one cell whose AMOUNT is empty. Its CC_GUID is built from column I,
        // row 5, so the conversion has to bring over the amount of I5.
        Owner->Sheet = "<SHEET VERSION=\"1\" NAME=\"Доходы\"><CELL><CELL AMOUNT=\"\" CC_GUID=\"" + Guid +
                       "\" FORMULA=\"\"><DIM><DIM NAME=\"Получатель\" VAL=\"1\"/><DIM NAME=\"Плательщик\" "
                       "VAL=\"2\"/><DIM NAME=\"Территория\" VAL=\"10\"/><DIM NAME=\"Доп. КД\" VAL=\"100\"/>"
                       "<DIM NAME=\"Сумма 1\" TEXT=\"1-й год|Сумма\"/></DIM></CELL></CELL><DIMENSION>"
                       "<DIMENSION DIMENSION_ID=\"0\" NAME=\"Сумма 1\" DIM_ORDER=\"5\" READONLY=\"0\"/>"
                       "</DIMENSION></SHEET>";
    }
    // The document is a child of the owner, so it goes first. The parameters are cleared last to
    // keep them from leaking into other tests.
    ~ConversionActionTest() override {
        Doc = nullptr;
        OwnerObject = nullptr;
        SysDM().ClearSysParams();
    }

    // Saves the workbook to bytes and opens a document on that copy, so later changes must be made
    // through the form's container and not through Book. A workbook without a calculation sheet
    // gets empty PARAMS. The PARAM_ID of 7 comes back in the owner's log as "PARAM_ID=7".
    TfrmZCExcelDocument& Open(const TLegacyBook& Book) {
        const std::vector<uint8_t> Bytes = Book.Container.SaveToVariant();
        const Excel::Worksheet Calc = ExcelUtils::GetCalcSheet(Book.Container);
        const std::string Params = Calc.IsNull() ? "" : ExcelUtils::GetBookRangeIDs(Calc, true, "");
        Doc = Rig.Kernel.CreateObject("ZC_EXCELDOC", OwnerObject.Get(), "ZC_EXCELDOC", "");
        Doc->SetXMLData("<CALC_BOOK PARAM_ID=\"7\"><CALC_BOOK><![CDATA[" + EncodeBase64(Bytes) +
                        "]]></CALC_BOOK><PARAMS><![CDATA[" + Params + "]]></PARAMS></CALC_BOOK>");
        return Form();
    }
    TfrmZCExcelDocument& Form() const { return *dynamic_cast<TZCExcelDocument&>(*Doc.Get()).ExcelForm(); }
    // The result is found by its child name and is null until a conversion has produced one, which
    // the tests use as the sign that nothing was converted.
    ComPtr<IDocument> Result() const {
        return ComPtr<IClientObject>(Doc.Get())->Get_Children("CCCONVERTER_FORM").As<IDocument>();
    }
    // The converted amount of the one cell of the owner's sheet.
    std::string ResultAmount() const {
        // Needs an existing result. The wrapping element is also called CELL but has no CC_GUID,
        // so the comparison passes over it.
        const XmlElement Sheet = Xmlutils::LoadFromXML(Result()->XMLData());
        for (const XmlElement& Cell : Sheet.GetElementsByTagName("CELL"))
            if (Cell.GetAttribute("CC_GUID") == Guid)
                return Cell.GetAttribute("AMOUNT");
        // Keeps a cell that is missing altogether apart from a cell that is there with an empty
        // amount.
        return "<none>";
    }
    TToolButton* Button() const {
        return dynamic_cast<TToolButton*>(Form().FindComponent("btnCustomCalcConversion"));
    }

    // Declared ahead of the other members so that it is ready when the constructor builds the
    // owner's sheet from it.
    const std::string Guid = CellGUID("I", 5);
    TConversionRig Rig;
    TConversionOwner* Owner = nullptr;
    ComPtr<IClientObject> OwnerObject;
    ComPtr<IDocument> Doc;
};

std::unique_ptr<TLegacyBook> NoDiffBook() { return LoadLegacyBook("income_nodiff"); }

// With a single template there is nothing to choose, so the action asks for the list, the document
// head and the target sheet in one go. The final wait level of 0 shows that the wait state was
// left again.
TEST_F(ConversionActionTest, OneTemplateConvertsAtOnceAndShowsTheSheet) {
    Owner->Templates = "\"1=Доходы без разделения\"";
    const auto Book = NoDiffBook();
    TfrmZCExcelDocument& F = Open(*Book);
    F.actCustomCalcConversion->Execute();

    ASSERT_TRUE(Result());
    EXPECT_EQ(ResultAmount(), "1000");
    EXPECT_TRUE(Spreadsheetdoc::EditorOf(Result().Get())->EditorShown());
    EXPECT_THAT(Owner->Calls, ElementsAre("getTemplate PARAM_ID=7", "getDocumentHead",
                                          "getCalcBook Доходы без разделения PARAM_ID=7"));
    EXPECT_EQ(Lumoutils::WaitLevel(), 0);
}

TEST_F(ConversionActionTest, SeveralTemplatesOnlyDropTheMenuDown) {
    Owner->Templates = "\"2=Текущий расчет\",\"1=Доходы без разделения\",0=Другой";
    const auto Book = NoDiffBook();
    TfrmZCExcelDocument& F = Open(*Book);
    F.actCustomCalcConversion->Execute();
    EXPECT_FALSE(Result());
    EXPECT_EQ(F.mnuCustomCalcConversion->PopupComponent(), Button());

    // The item of the owner's current sheet passes an empty template.
    TMenuItem* Items = F.mnuCustomCalcConversion->Items();
    ASSERT_GE(Items->Count(), 3);
    EXPECT_EQ(Items->Items(0)->Caption(), "Текущий расчет");
    // Emptied so that the next check covers the click alone: it goes straight to the head and the
    // sheet without asking for the templates again.
    Owner->Calls.clear();
    Items->Items(0)->Click();
    ASSERT_TRUE(Result());
    EXPECT_THAT(Owner->Calls, ElementsAre("getDocumentHead", "getCalcBook  PARAM_ID=7"));
    // An empty template is no income book: its columns are not the template's.
    EXPECT_EQ(ResultAmount(), "");
}

// Templates stays empty here. The menu is still attached to the button, but it has no items and
// nothing is converted.
TEST_F(ConversionActionTest, NoTemplatesDropAnEmptyMenu) {
    const auto Book = NoDiffBook();
    TfrmZCExcelDocument& F = Open(*Book);
    F.actCustomCalcConversion->Execute();
    EXPECT_EQ(F.mnuCustomCalcConversion->Items()->Count(), 0);
    EXPECT_EQ(F.mnuCustomCalcConversion->PopupComponent(), Button());
    EXPECT_FALSE(Result());
}

TEST_F(ConversionActionTest, AnOpenResultIsReplacedOnlyWhenTheUserSaysSo) {
    Owner->Templates = "\"1=Доходы без разделения\"";
    const auto Book = NoDiffBook();
    TfrmZCExcelDocument& F = Open(*Book);
    F.actCustomCalcConversion->Execute();
    ASSERT_EQ(ResultAmount(), "1000");
    // Holding a reference keeps the first result alive, so a new object cannot take its address
    // and pass for the same one below.
    const ComPtr<IDocument> First = Result();

    // Changes the form's own copy of the book. Refusing must leave the shown 1000, and agreeing
    // must bring 1500 into the same result document.
    F.XLContainer->OleObject().Worksheets().Item(1).Range("I5").SetValue(Variant(1500.0));
    Rig.User.AnswerMessage(IDNO, "Результат предыдущей конвертации еще открыт");
    F.actCustomCalcConversion->Execute();
    EXPECT_EQ(Result(), First);
    EXPECT_EQ(ResultAmount(), "1000");

    Rig.User.AnswerMessage(IDYES, "Заменить его результатом новой конвертации?");
    F.actCustomCalcConversion->Execute();
    EXPECT_EQ(Result(), First);
    EXPECT_EQ(ResultAmount(), "1500");
    EXPECT_TRUE(Spreadsheetdoc::EditorOf(Result().Get())->EditorShown());
}

// Both the action and the menu's popup handler must refuse such a book, and the wait level must be
// back at 0 although the action ended in an exception.
TEST_F(ConversionActionTest, ABookWithoutCalcSheetIsRefused) {
    TLegacyBook Plain;
    Plain.Container.CreateObject("Excel.Sheet");
    TfrmZCExcelDocument& F = Open(Plain);
    try {
        F.actCustomCalcConversion->Execute();
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Книга не содержит ни одного расчетного листа.");
    }
    EXPECT_THROW(F.mnuCustomCalcConversionPopup(nullptr), Exception);
    EXPECT_FALSE(Result());
    EXPECT_EQ(Lumoutils::WaitLevel(), 0);
}

// The update handler needs both conditions. The parameter is switched back on before the container
// is emptied, so the last check depends on the missing book alone.
TEST_F(ConversionActionTest, EnabledWithABookWhenCalculationSheetsAre) {
    const auto Book = NoDiffBook();
    TfrmZCExcelDocument& F = Open(*Book);
    F.actCustomCalcConversionUpdate(nullptr);
    EXPECT_TRUE(F.actCustomCalcConversion->Enabled());
    SysDM().SetSysParam("customcalc.enabled", "0");
    F.actCustomCalcConversionUpdate(nullptr);
    EXPECT_FALSE(F.actCustomCalcConversion->Enabled());
    SysDM().SetSysParam("customcalc.enabled", "1");
    F.XLContainer->DestroyObject();
    F.actCustomCalcConversionUpdate(nullptr);
    EXPECT_FALSE(F.actCustomCalcConversion->Enabled());
}

TEST_F(ConversionActionTest, WithoutAnOwnerThatConvertsThereIsNoTemplateToConvertTo) {
    const auto Book = NoDiffBook();
    // Opened by hand because Open() would make the converting owner the parent. Under the plain
    // host the form finds no conversion interface, and the owner that exists beside it must not be
    // called.
    Doc = Rig.Kernel.CreateObject("ZC_EXCELDOC", Rig.Host.Get(), "ZC_EXCELDOC", "");
    const std::vector<uint8_t> Bytes = Book->Container.SaveToVariant();
    Doc->SetXMLData("<CALC_BOOK PARAM_ID=\"\"><CALC_BOOK><![CDATA[" + EncodeBase64(Bytes) +
                    "]]></CALC_BOOK><PARAMS></PARAMS></CALC_BOOK>");
    TfrmZCExcelDocument& F = Form();
    F.actCustomCalcConversion->Execute();
    EXPECT_EQ(F.mnuCustomCalcConversion->Items()->Count(), 0);
    EXPECT_FALSE(Result());
    EXPECT_THAT(Owner->Calls, IsEmpty());
}

} // namespace
