// The module's Excel helper against the real calculation-book document: a
// stored .xlsx book read from the server, opened as the module's child
// "ZC_EXCELDOC", edited by the user in the workbook, computed by the
// workbook engine, accepted, and its amounts taken back into the rows.

#include "CalcBookFixture.h"
#include "ExcelDocFixture.h"

#include "Spreadsheet/ExcelHelper.h"
#include "Spreadsheet/ZCExcelDocument_Form.h"
#include "Spreadsheet/ZCExcelDocument_Object.h"
#include "platform/com/ComObject.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/excel/ExcelMacros.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/rtl/Base64.h"
#include "platform/xml/Xmlutils.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// The module: gives the book its head and takes the closed book back
// through its helper, as the modules do in their host-event handler.
class TBookModule : public TClientObject, public IExcelCalculable {
public:
    // Not owned, and null until the fixture has built the helper; until then events are recorded
    // and nothing else is done with them.
    TExcelHelper* Helper = nullptr;
    std::vector<std::string> Events;

    void GetHeadXML(const XmlElement& XML) override { XML.SetAttribute("CAPTION", "Дотации"); }
    void GetDataXML(const XmlElement&) override {}
    void SetDataXML(const XmlElement&) override {}
    // Notes the sender and code first, so a test sees the event even when the helper fails on it.
    // The closed book is handed over on hecResult, and only from the object that carries the
    // helper's name. The base class gets the event in either case.
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data, bool& Handled) override {
        Events.push_back(Sender->Name() + " " + std::to_string(EventCode));
        if (Helper != nullptr && EventCode == hecResult && Sender->Name() == Helper->ObjName())
            Helper->XLEditClosed(Sender, true);
        TClientObject::NotifyEvent(Sender, EventCode, Data, Handled);
    }

protected:
    // Offers IExcelCalculable on top of the base interfaces; without it the kernel's object could
    // not be asked for the head and data of the rows.
    void* GetInterface(const TGUID& Iid) override {
        if (void* P = OfferInterfaces<IExcelCalculable>(this, Iid))
            return P;
        return TClientObject::GetInterface(Iid);
    }
};

// The user's work in the spreadsheet's window, as a script over the workbook.
class TScriptedEditor : public IWorkbookEditor {
public:
    explicit TScriptedEditor(std::function<void(const Excel::Workbook&)> Edit) : FEdit(std::move(Edit)) {}
    // Runs the script at once on the container's live workbook, so the changes are in place when
    // the edit action returns.
    void EditWorkbook(TNOleContainer& Container) override { FEdit(Container.OleObject()); }

private:
    std::function<void(const Excel::Workbook&)> FEdit;
};

class ExcelHelperDocumentTest : public ::testing::Test {
protected:
    // Order counts here: the fixture book has to be complete before its bytes are taken, and the
    // server's reply is built from those bytes. The helper comes last, when the owner, the rows
    // and the settings all exist.
    void SetUp() override {
        Kernel.RegisterClass("MODULE", [] { return ComPtr<IClientObject>(MakeComObject<TBookModule>()); });
        Kernel.RegisterClass(ExcelHelper::DocumentClass,
                             [] { return ComPtr<IClientObject>(MakeComObject<TZCExcelDocument>()); },
                             kkDocument);
        Owner = Kernel.CreateTopLevelObject("MODULE", "");
        Store->AddFieldDef("ZC_BUDGET_ID", ftLargeint);
        Store->AddFieldDef("AMOUNT", ftCurrency);
        Store->SetActive(true);
        // The amounts start empty, so a number found there later can only have come from the book.
        for (const char* Budget : {"1", "2", "3"})
            Store->AddRow({Budget, ""});
        Lines->SetDataStore(Store.get());
        Lines->Open();

        // The book levels each budget's rate (column D) up by ten (column C, "Сумма").
        AddRowsIDs(Fixture);
        // Budgets 1, 2 and 3 stand on rows 5 to 7 with the rates 1, 2 and 3, so column C computes
        // 10, 20 and 30 until a test edits a rate.
        for (int I = 0; I < 3; ++I) {
            const std::string Row = std::to_string(5 + I);
            Fixture.At("D" + Row).SetValue(I + 1);
            Fixture.At("C" + Row).SetFormula("=D" + Row + "*10");
        }
        // Names the macro that the Init member registers; the sheet's initialising then finds
        // something to call, and it does nothing.
        Fixture.Sheet().SetMacro("Init", "LevellingBookInit");
        const std::string Stored = StoredBookXml(Fixture, "7");
        // The stored text is taken apart again because the server answers in a different wrapping:
        // the ZC_PARAMVALCALC element, with the book and its parameters in CDATA.
        const XmlElement Book = Xmlutils::LoadFromXML(Stored);
        Server.On().Name("REFERENCE").RefName("ZC_PARAMVALCALC").Action("list").Reply(
            R"(<ZC_PARAMVALCALC ID="5" FIELD1="163" CALCPARAM_ID="7"><CALC_BOOK><![CDATA[)" +
            Book.FirstChildElement("CALC_BOOK").Text() + "]]></CALC_BOOK><PARAMS><![CDATA[" +
            Book.FirstChildElement("PARAMS").Text() + "]]></PARAMS></ZC_PARAMVALCALC>");

        Settings.Fields = {Variant("163"), Variant::MakeNull(), Variant::MakeNull(), Variant::MakeNull()};
        Settings.CalcParamID = "7";
        // Pairs the book's column "Сумма" with the AMOUNT field. The row itself is found by
        // ZC_BUDGET_ID, the key that AddRowsIDs wrote into the book's rows.
        Settings.AmtColumns = {{"Сумма", "AMOUNT"}};
        Settings.KeyFields = "ZC_BUDGET_ID";
        Settings.Subsystem = 2;
        Settings.ObjName = "CalcBook7";
        Helper = std::make_unique<TExcelHelper>(Owner.Get(), nullptr, Lines.get(), Settings);
        Module().Helper = Helper.get();
    }
    // The helper goes first, as it was built on the owner and the rows. The owner is let go before
    // the kernel is cleared, and the released objects are disposed of last.
    void TearDown() override {
        Helper.reset();
        Owner = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }

    TBookModule& Module() { return *dynamic_cast<TBookModule*>(Owner.Get()); }
    TfrmZCExcelDocument& Form(const ComPtr<IDocument>& Doc) {
        return *dynamic_cast<TZCExcelDocument&>(*Doc.Get()).ExcelForm();
    }
    // Walks the rows from the first and leaves the cursor past the last one, so a test that goes
    // on to edit has to position the data set again.
    std::vector<std::string> Amounts() {
        std::vector<std::string> Values;
        for (Lines->First(); !Lines->Eof(); Lines->Next())
            Values.push_back(Lines->FieldByName("AMOUNT")->AsString());
        return Values;
    }

    // Declared first and so destroyed last: the macro stays registered as long as any book of the
    // fixture can call it.
    ExcelMacros::ScopedMacro Init{"LevellingBookInit", [](const ExcelMacros::TMacroCall&) { return Variant(); }};
    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    ComPtr<IClientObject> Owner;
    TCalcBook Fixture;
    // Declared before Lines, which reads from it, so that Lines is destroyed first.
    std::unique_ptr<TNDataStore> Store = std::make_unique<TNDataStore>(nullptr);
    std::unique_ptr<TNDataSet> Lines = std::make_unique<TNDataSet>(nullptr);
    TExcelHelperSettings Settings;
    std::unique_ptr<TExcelHelper> Helper;
};

// Follows one book the whole way: loaded, opened, edited, accepted and opened again. The second
// rate goes from 2 to 5, so C6 computes 5*10 = 50 and the rows receive 10, 50 and 30.
TEST_F(ExcelHelperDocumentTest, TheStoredBookOpensComputesAndBringsItsAmountsBack) {
    Helper->LoadCalcBook();
    ASSERT_TRUE(Helper->HasCalcBook());
    const ComPtr<IDocument> Doc = Helper->XLEdit(true, false);
    ASSERT_TRUE(Doc);
    TfrmZCExcelDocument& F = Form(Doc);
    EXPECT_TRUE(F.CanCalc()) << "the stored book's calc sheet initialised";
    EXPECT_EQ(F.RowsLastXml().GetAttribute("CAPTION"), "Дотации") << "the head came from the module";
    EXPECT_EQ(F.RowsLastXml().GetAttribute("PARAM_ID"), "7");
    EXPECT_EQ(F.ParamID(), "7");

    // The user raises the second budget's rate in the workbook; the engine
    // computes its amount.
    ScopedWorkbookEditor Editing(std::make_shared<TScriptedEditor>([](const Excel::Workbook& Book) {
        Book.Worksheets().Item(1).Range("D6").SetValue(5);
    }));
    F.RunEditAction();
    // The answer is queued before OK is executed, because the question about saving comes up
    // inside that call.
    User.AnswerMessage(IDYES, "Сохранить сделанные изменения в расчетах?");
    F.OKAction->Execute();

    EXPECT_THAT(Module().Events, ElementsAre("CalcBook7 0"));
    EXPECT_THAT(Amounts(), ElementsAre("10", "50", "30"));
    // The helper keeps the accepted book: the next opening shows the user's rate.
    ASSERT_TRUE(Helper->HasCalcBook());
    EXPECT_EQ(Helper->CalcBook().GetAttribute("PARAM_ID"), "7");
    // Disposes of the closed document, which frees the name "CalcBook7"; the next XLEdit must then
    // make a new document and not find the old one.
    Clientobject::ProcessReleased();
    Lines->First();
    Lines->Edit();
    Lines->FieldByName("AMOUNT")->SetAsString("0");
    Lines->Post();
    const ComPtr<IDocument> Again = Helper->XLEdit(false, true);
    ASSERT_TRUE(Again);
    ASSERT_NE(Again.Get(), Doc.Get()) << "the closed document let its name go";
    TfrmZCExcelDocument& G = Form(Again);
    // 50 proves that the accepted book was kept: the book from the server would show 2*10 = 20
    // here.
    EXPECT_EQ(VarToStr(G.GetCalcSheet().Range("C6").Value()), "50");
    EXPECT_EQ(G.GetCurMode(), cmView) << "read-only opening";
}

// The book does compute 10, 20 and 30, yet without a change by the user none of it may be written.
// The closing event still arrives, so it is the helper that leaves the rows alone. No answer is
// scripted, as no question is expected.
TEST_F(ExcelHelperDocumentTest, ABookClosedUnchangedLeavesTheRows) {
    Helper->LoadCalcBook();
    const ComPtr<IDocument> Doc = Helper->XLEdit(true, false);
    ASSERT_TRUE(Doc);
    Form(Doc).OKAction->Execute();
    EXPECT_THAT(Module().Events, ElementsAre("CalcBook7 0"));
    EXPECT_THAT(Amounts(), ElementsAre("", "", ""));
}

TEST_F(ExcelHelperDocumentTest, ABookWithoutItsCalcSheetKeepsTheRowsAndWarns) {
    Helper->LoadCalcBook();
    const ComPtr<IDocument> Doc = Helper->XLEdit(true, false);
    ASSERT_TRUE(Doc);
    TfrmZCExcelDocument& F = Form(Doc);
    // The user takes the marker of the calc sheet away: the book cannot calculate.
    ScopedWorkbookEditor Editing(std::make_shared<TScriptedEditor>([](const Excel::Workbook& Book) {
        // The name "РасчетныйЛист" is what marks the calc sheet; with it deleted the sheet and its
        // numbers are still there, but CanCalc turns false.
        Book.Worksheets().Item(1).Names().Item("РасчетныйЛист").Delete();
    }));
    F.RunEditAction();
    EXPECT_FALSE(F.CanCalc());
    User.AnswerMessage(IDOK, ExcelHelper::NotUpdatedMessage);
    // Calls the helper directly in place of the module's event handler, which keeps the test to
    // what the helper does with such a book: warn and write nothing.
    Helper->XLEditClosed(Doc.As<IClientObject>().Get(), true);
    EXPECT_THAT(Amounts(), ElementsAre("", "", ""));
}

} // namespace
