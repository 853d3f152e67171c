// The financing document registers: their request, filters and saved
// filters, the rows' display, the creation of expense documents from the
// popup, and a filter handed over by a calculation sheet.

#include "SubFinDocTestKit.h"

#include "Transfers/ZCSubFinDoc_Object.h"
#include "Transfers/ZCSubsidyFSSRList_Form.h"
#include "Transfers/ZCSubventionFKList_Form.h"
#include "platform/sys/UserSettings.h"
#include "platform/vcl/Dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace SubFinDocTestKit;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The rows of two subventions: 251 processed with two lines, 252 deferred with one.
const char* Rows =
    R"(<LIST RECORD_COUNT="3" SUM_AMOUNT2YEAR="3600000" SUM_AMOUNT3YEAR="3700000">)"
    R"(<ZC_SUBVENTIONFK ID="251" DOCUMENT_ID="251" DOCUMENTCLASS_ID="121" DISPSTATUS_ID="10" DOC_NUMBER="1")"
    R"( DOC_DATE="2025-01-20" ZC_FUND_ID="162" ESTIMATE_ID="191" ESTKIND_ID="2" VERTREE_ID="141" VARIANT_ID="171")"
    R"( LINE_NUMBER="1" LINE_COUNT="2" ZC_BUDGET_ID="101" AMOUNT="1500000"/>)"
    R"(<ZC_SUBVENTIONFK ID="251" DOCUMENT_ID="251" DOCUMENTCLASS_ID="121" DISPSTATUS_ID="10" DOC_NUMBER="1")"
    R"( DOC_DATE="2025-01-20" ZC_FUND_ID="162" ESTIMATE_ID="191" ESTKIND_ID="2" VERTREE_ID="141" VARIANT_ID="171")"
    R"( LINE_NUMBER="2" LINE_COUNT="2" ZC_BUDGET_ID="109" AMOUNT="2000000"/>)"
    R"(<ZC_SUBVENTIONFK ID="252" DOCUMENT_ID="252" DOCUMENTCLASS_ID="121" DISPSTATUS_ID="0" DOC_NUMBER="2")"
    R"( LINE_NUMBER="1" LINE_COUNT="1" ZC_BUDGET_ID="102" ESTKIND_ID="1"/>)"
    R"(</LIST>)";

// The parameters the register sends with no filter chosen: the code filters
// (as lists, then single), then the documents' own.
std::string ListRequest(const std::string& RefName, const std::string& Class,
                        const std::string& Tail = "") {
    std::string Request = R"(<REFERENCE ref_name=")" + RefName + R"(" action="list")";
    // Ten codes are written twice, first with the list suffix and then without it, which makes
    // twenty empty attributes ahead of the document class. The tail goes in just before the
    // closing bracket, so it must begin with a space.
    for (const char* Suffix : {"_LIST", ""})
        for (const char* Code :
             {"KFSR_CODE", "KCSR_CODE", "KVR_CODE", "KESR_CODE", "KADMR_CODE", "KDF_CODE",
              "KDE_CODE", "KDR_CODE", "FSR_ID", "PURPOSEFULGRANT_ID"})
            Request += std::string(" ") + Code + Suffix + R"(="")";
    return Request + R"( DOCUMENTCLASS_ID_LIST=")" + Class + R"(" BUDGET_ID="1")" + Tail + "/>";
}

// A document of the expense kinds that only counts its showings.
class TCountedDocument : public TStdDocument {
public:
    // The counter is borrowed, so it must outlive the documents that count into it.
    explicit TCountedDocument(int* AShows) : FShows(AShows) {}
    // The inherited Show is not called, so a showing leaves no trace but the count.
    void Show() override { ++*FShows; }

private:
    int* FShows;
};

class ListTest : public FinancingTest {
protected:
    void SetUp() override {
        FinancingTest::SetUp();
        // The reply reads ListRows when a request arrives, not when the rule is made. A test may
        // therefore change the rows as long as it does so before opening the register.
        Server.On().Name("REFERENCE").Action("list").ReplyWith([this](const XmlElement&) {
            return ListRows;
        });
    }

    // The popup's items are counted straight after the register is shown and before a popup is
    // built. Appended relies on that order: items from this index on are taken to be the
    // register's additions. A second call replaces the module held by the fixture.
    TfrmZCSubventionFKList& OpenSubventions(const std::string& Params = "") {
        Module = Kernel.CreateTopLevelObject("ZCSubventionFKModule", Params);
        Module->Show();
        auto& F = *FormOf<TfrmZCSubventionFKList>(Module.Get());
        BaseItems = F.mnu_popup->Items()->Count();
        return F;
    }

    // The popup's items the register appended after the list's own, "name"
    // or "-", sub-items after their item.
    std::vector<std::string> Appended(TfrmZCSubFinDocList& F) const {
        std::vector<std::string> Names;
        // The walk is a std::function captured by reference so that it can call itself. It goes
        // depth first, which puts OTHER_8_ESTIMATE right after OTHER_8 and before OTHER_9.
        std::function<void(TMenuItem*)> Walk = [&](TMenuItem* Item) {
            Names.push_back(Item->IsLine() ? "-" : Item->Name());
            for (int I = 0; I < Item->Count(); ++I)
                Walk(Item->Items(I));
        };
        TMenuItem* Root = F.mnu_popup->Items();
        for (int I = BaseItems; I < Root->Count(); ++I)
            Walk(Root->Items(I));
        return Names;
    }

    // Looks exactly two levels deep and returns null when the parent or its sub-item is absent.
    // The register's own items exist only after Popup has been called, so callers open the popup
    // first.
    static TMenuItem* Item(TfrmZCSubFinDocList& F, const std::string& Parent,
                           const std::string& Name) {
        for (int I = 0; I < F.mnu_popup->Items()->Count(); ++I)
            if (TMenuItem* P = F.mnu_popup->Items()->Items(I); P->Name() == Parent)
                for (int J = 0; J < P->Count(); ++J)
                    if (P->Items(J)->Name() == Name)
                        return P->Items(J);
        return nullptr;
    }

    // The register opened last. It is also the parent under which expense documents are looked up.
    ComPtr<IClientObject> Module;
    // The list's own popup items.
    int BaseItems = 0;
    // What the server lists.
    std::string ListRows = Rows;
};

TEST_F(ListTest, RegistersAskForTheirDocumentsAndShowTheirColumns) {
    TfrmZCSubventionFKList& F = OpenSubventions();
    Server.ExpectRequests({ListRequest("ZC_SUBVENTIONFK", "121")});
    EXPECT_EQ(F.Caption(), "Субвенции ФК");
    EXPECT_EQ(F.EditorName(), "ZC_SUBVENTIONFK");
    std::vector<std::string> Columns;
    // Only the first 21 columns and their order are compared; later ones may change without
    // failing here.
    for (int I = 0; I < 21; ++I)
        Columns.push_back(F.Grid->Columns()[I]->FieldName());
    EXPECT_EQ(Columns, (std::vector<std::string>{"DocStatus_Name",
                                                 "DOC_NUMBER",
                                                 "DOC_DATE",
                                                 "AMOUNT",
                                                 "REMARK",
                                                 "ZC_BUDGET_LU",
                                                 "ZC_VER_LU",
                                                 "ZC_FUND_LU",
                                                 "PL_CalcMethod_LU",
                                                 "DESCRIPTION",
                                                 "EstimateCaption_LU",
                                                 "VertreeCaption_Calc",
                                                 "VariantCaption_Calc",
                                                 "WARRANT_CODE",
                                                 "PL_PERMISSION_CAPTION",
                                                 "AMOUNT2YEAR",
                                                 "AMOUNT3YEAR",
                                                 "ExtStatusId_LU",
                                                 "APPROVE_BUDGET_DATE",
                                                 "KFSR_CODE",
                                                 "KCSR_CODE"}));
    EXPECT_TRUE(F.act_HeadersMode->Visible());
    EXPECT_TRUE(F.act_HeadersMode->Enabled());
    EXPECT_EQ(F.actCCRecalc->Hint(), "Запустить пересчет зависимых данных");

    // The subventions' request is dropped so that the subsidies' opening is judged by its own
    // request.
    Server.Clear();
    ComPtr<IClientObject> Subsidies = Kernel.CreateTopLevelObject("ZCSubsidyFSSRModule", "");
    Subsidies->Show();
    auto& S = *FormOf<TfrmZCSubsidyFSSRList>(Subsidies.Get());
    Server.ExpectRequests({ListRequest("ZC_SUBSIDYFSSR", "122")});
    EXPECT_EQ(S.Caption(), "Субсидии");
    // Subsidies have no calculation method column, so the variant moves from position 12 to 11 and
    // the investment object takes the place it left.
    EXPECT_EQ(S.Grid->Columns()[11]->FieldName(), "VariantCaption_Calc");
    EXPECT_EQ(S.Grid->Columns()[12]->FieldName(), "ZCInvestmentProject_LU");
    EXPECT_EQ(S.Grid->FindFieldColumn("PL_CalcMethod_LU"), nullptr);
}

// With a row per line, the state depends on LINE_COUNT: the two lines of document 251 give 1, and
// the single line of 252 gives -1. Document 252 has no fund or versions, so its captions are empty
// and not an error.
TEST_F(ListTest, RowsShowTheirBudgetVersionsAndLineState) {
    TfrmZCSubventionFKList& F = OpenSubventions();
    EXPECT_EQ(Column(F.cds, "ZC_BUDGET_LU"),
              (std::vector<std::string>{"Бюджет Березовского района", "Бюджет города Новоречинск",
                                        "Бюджет Верхнеозерского района"}));
    EXPECT_EQ(Column(F.cds, "VertreeCaption_Calc"),
              (std::vector<std::string>{"Расходы 2025", "Расходы 2025", ""}));
    EXPECT_EQ(Column(F.cds, "VariantCaption_Calc"),
              (std::vector<std::string>{"Основной вариант", "Основной вариант", ""}));
    EXPECT_EQ(Column(F.cds, "LINE_STATE"), (std::vector<std::string>{"1", "1", "-1"}));
    EXPECT_EQ(Column(F.cds, "ZC_FUND_LU"),
              (std::vector<std::string>{"Фонд компенсаций", "Фонд компенсаций", ""}));
    // The headers mode leaves one row for a document. Document 251, which has several lines, now
    // has state 0, and 252 keeps -1.
    F.act_HeadersMode->Execute();
    EXPECT_EQ(Column(F.cds, "LINE_STATE"), (std::vector<std::string>{"0", "-1"}));
}

// The parameters decide what a picker offers, and allowing several values is common to the ten
// edits listed. The version, variant, template and method edits narrow the choice further. The
// edits must also hold the register's module as their object.
TEST_F(ListTest, EveryFilterEditHasItsPickerParameters) {
    TfrmZCSubventionFKList& F = OpenSubventions();
    const std::pair<TReferenceEdit*, std::string> Expected[] = {
        {F.edtZCVer, "MULTISELECT=1"},
        {F.edtZCBudget, "MULTISELECT=1"},
        {F.edtFund, "MULTISELECT=1"},
        {F.edtVerTree, "MULTISELECT=1,OWNER=EXPENSE"},
        {F.edtVariant, "MULTISELECT=1,OWNER=ZELCOR"},
        {F.edtExtStatus, "MULTISELECT=1"},
        {F.edtSpDocTemplate, "MULTISELECT=1,SUBSYSTYPE=4"},
        {F.edtPlPermission, "MULTISELECT=1"},
        {F.edtWarrantCode, "MULTISELECT=1"},
        {F.edtCalcMethod, "MULTISELECT=1,SUBSYSTYPE=2"},
    };
    for (const auto& [Edit, Params] : Expected) {
        SCOPED_TRACE(Edit->Name());
        EXPECT_EQ(Edit->ReferenceParams(), Params);
        EXPECT_EQ(Edit->Obj(), Module.Get());
    }
    // Here the field whose text is shown after a choice is fixed as well, since it differs from
    // one reference to another.
    EXPECT_EQ(F.edtWarrantCode->ResultFieldName(), "CODE_CAPTION");
    EXPECT_EQ(F.edtSpDocTemplate->ResultFieldName(), "NAME");
    EXPECT_EQ(F.edtZCBudget->ResultFieldName(), "BUDGET_NAME");
}

// The order of the request belongs to the register and not to the user. The method is set before
// the template here, yet PL_CALCMETHOD_ID must come after SP_DOC_TEMPLATE_ID_LIST.
TEST_F(ListTest, FiltersGoIntoTheRequestInTheirOrder) {
    TfrmZCSubventionFKList& F = OpenSubventions();
    F.edtVerTree->SetValue(Variant(std::string("141")));
    F.edtZCBudget->SetValue(Variant(std::string("101,109")));
    F.edtFund->SetValue(Variant(std::string("162")));
    F.edtCalcMethod->SetValue(Variant(std::string("241")));
    F.edtSpDocTemplate->SetValue(Variant(std::string("31")));
    F.fr_BudgetCodesFilter->cmb_KFSR->SetValue(Variant(std::string("1403")));
    // The check box beside the code puts an exclamation mark before the value, so 1403 is sent as
    // !1403. Without it the code goes out bare, as in CalculationSheetHandsOverItsFilter.
    F.fr_BudgetCodesFilter->CheckOf(F.fr_BudgetCodesFilter->cmb_KFSR)->SetChecked(true);
    std::string Expected =
        ListRequest("ZC_SUBVENTIONFK", "121",
                    R"( VERTREE_ID="141" ZC_BUDGET_ID="101,109" ZC_FUND_ID="162")"
                    R"( SP_DOC_TEMPLATE_ID_LIST="31" PL_CALCMETHOD_ID="241")");
    // The empty attribute is 17 characters long: 14 for its name and 3 for the equals sign and the
    // two quotes. The list form is replaced, and the single KFSR_CODE further on stays empty.
    Expected.replace(Expected.find(R"(KFSR_CODE_LIST="")"), 17, R"(KFSR_CODE_LIST="!1403")");
    EXPECT_EQ(Server.LastRequest(), Expected);
}

// Two edits feed one attribute. Code 3 and permission 5 are joined as 3,5, the code's value first,
// and an empty edit adds no stray comma.
TEST_F(ListTest, PowersFilterByCodeThenByName) {
    struct Case {
        const char* name;
        std::string code;
        std::string permission;
        std::string list;
    };
    const Case cases[] = {
        {"permissions only", "", "5,6", "5,6"},
        {"codes only", "3", "", "3"},
        {"both: the code filter's first", "3", "5", "3,5"},
    };
    TfrmZCSubventionFKList& F = OpenSubventions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The form is shared by the cases, so an empty value is set as null to clear what the
        // previous case left in the edit.
        F.edtWarrantCode->SetValue(c.code.empty() ? Variant::MakeNull() : Variant(c.code));
        F.edtPlPermission->SetValue(c.permission.empty() ? Variant::MakeNull()
                                                         : Variant(c.permission));
        EXPECT_THAT(Server.LastRequest(),
                    ::testing::HasSubstr(R"( PL_DIRECTION_LIST=")" + c.list + R"(")"));
    }
}

// The end typed last wins, and the other one moves to it when the order would be broken. A start
// of 10.02 pushes the end from 31.01 to 10.02; an end of 01.02 then pulls the start back to 01.02.
// The request carries both dates with the year first.
TEST_F(ListTest, ApprovalDatesStayOrdered) {
    TfrmZCSubventionFKList& F = OpenSubventions();
    F.edtApproveBudgetDateFrom->TypeByUser("15.01.2025");
    EXPECT_EQ(F.edtApproveBudgetDateTo->Text(), "15.01.2025") << "an empty end takes the start";
    F.edtApproveBudgetDateTo->TypeByUser("31.01.2025");
    F.edtApproveBudgetDateFrom->TypeByUser("10.02.2025");
    EXPECT_EQ(F.edtApproveBudgetDateTo->Text(), "10.02.2025");
    F.edtApproveBudgetDateTo->TypeByUser("01.02.2025");
    EXPECT_EQ(F.edtApproveBudgetDateFrom->Text(), "01.02.2025");
    EXPECT_THAT(Server.LastRequest(),
                ::testing::HasSubstr(R"( APPROVE_BUDGET_DATE_FROM="2025-02-01")"
                                     R"( APPROVE_BUDGET_DATE_TO="2025-02-01")"));
}

TEST_F(ListTest, RecalculationOfDependentData) {
    Server.On()
        .Name("SPREADSHEET")
        .Action("recalc_fact_table")
        .Reply(R"(<SPREADSHEET RECALCULATED="0"/>)");
    TfrmZCSubventionFKList& F = OpenSubventions();
    // The request made on opening is dropped, so the button's own request is compared alone.
    Server.Clear();
    EXPECT_TRUE(ScriptedUser::Press(*F.btnCCRecalc));
    Server.ExpectRequests(
        {R"(<SPREADSHEET action="recalc_fact_table" FACT_TABLE="ZC_SUBFINDOC"/>)"});
}

// ---- The popup's creation commands ----

TEST_F(ListTest, PopupOffersCreationForOneProcessedDocument) {
    struct Case {
        const char* name;
        int64_t id; // the current row's document
        int line;   // and line
        std::vector<std::pair<int64_t, int>> marked;
        const char* parameter; // nullptr: not set
        std::vector<std::string> items;
    };
    // A separator comes first, then classes 8 and 9, both with one command from the estimate and
    // one from the recipients.
    const std::vector<std::string> All = {
        "-",       "OTHER_8",          "OTHER_8_ESTIMATE", "OTHER_8_RECIPIENT",
        "OTHER_9", "OTHER_9_ESTIMATE", "OTHER_9_RECIPIENT"};
    // The schedule parameter takes away a single item, the creation of class 8 from the estimate.
    // Class 9 keeps both of its commands.
    const std::vector<std::string> RecipientsOnly = {
        "-", "OTHER_8", "OTHER_8_RECIPIENT", "OTHER_9", "OTHER_9_ESTIMATE", "OTHER_9_RECIPIENT"};
    const Case cases[] = {
        {"kind 2 without the schedule parameter", 251, 1, {}, nullptr, RecipientsOnly},
        {"kind 2, parameter false", 251, 1, {}, "0", RecipientsOnly},
        {"kind 2 with the schedule", 251, 1, {}, "1", All},
        {"the current row marked alone", 251, 2, {{251, 2}}, "1", All},
        {"another row marked", 251, 1, {{251, 2}}, "1", {}},
        {"two rows marked", 251, 1, {{251, 1}, {251, 2}}, "1", {}},
        {"a deferred document", 252, 1, {}, "1", {}},
        {"kind 3 without the schedule parameter", 253, 1, {}, nullptr, RecipientsOnly},
        {"kind 3 with the schedule", 253, 1, {}, "1", All},
        {"kind 1 without the schedule parameter", 254, 1, {}, nullptr, All},
    };
    // Two more processed documents, of the blank kinds 3 and 1.
    ListRows.insert(ListRows.rfind("</LIST>"),
                    R"(<ZC_SUBVENTIONFK ID="253" DISPSTATUS_ID="10" ESTKIND_ID="3" LINE_NUMBER="1" LINE_COUNT="1"/>)"
                    R"(<ZC_SUBVENTIONFK ID="254" DISPSTATUS_ID="10" ESTKIND_ID="1" LINE_NUMBER="1" LINE_COUNT="1"/>)");
    // Opened only after the two rows have been added, because the list is requested on opening.
    TfrmZCSubventionFKList& F = OpenSubventions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parameters outlive a case, so they are cleared first. A null parameter then really means
        // that none is set, which is a different case from 0.
        SysDM().ClearSysParams();
        if (c.parameter != nullptr)
            SysDM().SetSysParam("planning.CreateReqWithRospis.1", c.parameter);
        F.Grid->SelectedRows().Clear();
        // Marking works on the current row, so the cursor has to visit the rows one by one. The
        // case's own current row is therefore located after this loop; done earlier, it would be
        // lost.
        for (const auto& [ID, Line] : c.marked) {
            ASSERT_TRUE(F.cds->Locate("ID;LINE_NUMBER",
                                      std::vector<::Variant>{::Variant(ID), ::Variant(Line)}));
            F.Grid->SelectedRows().SetCurrentRowSelected(true);
        }
        ASSERT_TRUE(F.cds->Locate("ID;LINE_NUMBER",
                                  std::vector<::Variant>{::Variant(c.id), ::Variant(c.line)}));
        F.mnu_popup->Popup(0, 0);
        EXPECT_EQ(Appended(F), c.items);
        F.mnu_popup->Popup(0, 0);
        EXPECT_EQ(Appended(F), c.items) << "a rebuilt popup holds its items once";
    }
}

// A separator and a signing item are placed after the list's own items, at BaseItems and BaseItems
// + 1. The register hides both when the popup opens and appends its own separator at BaseItems +
// 2, which must stay visible.
TEST_F(ListTest, PopupHidesSigningAndItsSeparator) {
    TfrmZCSubventionFKList& F = OpenSubventions();
    TMenuItem* Root = F.mnu_popup->Items();
    Root->Add(NewLine());
    Root->Add(NewItem("Подписать", 0, false, true, nullptr, 0, "mnuSign"));
    F.mnu_popup->Popup(0, 0);
    EXPECT_FALSE(Root->Items(BaseItems)->Visible());
    EXPECT_FALSE(Root->Items(BaseItems + 1)->Visible());
    EXPECT_TRUE(Root->Items(BaseItems + 2)->Visible()) << "the register's own separator";
}

TEST_F(ListTest, CreateAssDocumentsAsksTheStatusAndSendsTheExactRequest) {
    struct Case {
        const char* name;
        const char* item;
        const char* button; // nullptr: the dialog is closed
        std::vector<std::string> requests;
    };
    // The answer chooses the status of the new documents: Yes sends 0 for deferred and No sends 10
    // for processed. Closing the dialog must send nothing at all, which the empty request list
    // checks.
    const Case cases[] = {
        {"budget requests, deferred",
         "OTHER_8_RECIPIENT",
         "Yes",
         {R"(<ZC_SUBFINDOC action="create_ass_documents" parent_document_id="251" documentclass_id="8" dispstatus_id="0" work_description_in_res="1"/>)"}},
        {"assignment notes, processed",
         "OTHER_9_RECIPIENT",
         "No",
         {R"(<ZC_SUBFINDOC action="create_ass_documents" parent_document_id="251" documentclass_id="9" dispstatus_id="10" work_description_in_res="1"/>)"}},
        {"closed without an answer", "OTHER_8_RECIPIENT", nullptr, {}},
    };
    Server.On()
        .Name("ZC_SUBFINDOC")
        .Action("create_ass_documents")
        .Reply(
            R"(<ZC_SUBFINDOC><DOCUMENT ID="303" DOCUMENTCLASS_ID="8" DOC_NUMBER="1-1" DOC_DATE="2025-01-20" CAPTION="Бюджетная заявка" AMOUNT="1500000"/>)"
            R"(<WORK_DESCRIPTION>Создано документов: 1</WORK_DESCRIPTION></ZC_SUBFINDOC>)");
    // Document 251 has blank kind 2, but the recipient commands used here are offered with or
    // without this parameter.
    SysDM().SetSysParam("planning.CreateReqWithRospis.1", "1");
    TfrmZCSubventionFKList& F = OpenSubventions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Server.Clear();
        User.ClearShown();
        std::string Seen;
        const char* Button = c.button;
        // The answer is prepared before the click, because the click does not return until the
        // modal dialog is closed. The dialog's texts and sizes are copied into Seen while it still
        // exists.
        User.AnswerModal("TMessageForm", [&Seen, Button](TCustomForm& Form) {
            auto& Dialog = dynamic_cast<TMessageForm&>(Form);
            TButton* No = Dialog.Button("No");
            // The last two numbers describe the No button: it is 160 wide and starts 180 from the
            // right edge, which leaves a margin of 20.
            Seen = Dialog.Caption() + "|" + Dialog.Message()->Caption() + "|" +
                   Dialog.Button("Yes")->Caption() + "|" + No->Caption() + "|" +
                   std::to_string(No->Width()) + "|" +
                   std::to_string(Dialog.ClientWidth() - No->Left());
            // Returning mrCancel ends the dialog without an answer. In the other cases the pressed
            // button gives the result, and mrNone adds none of its own.
            if (Button == nullptr)
                return int(mrCancel);
            ScriptedUser::Press(*Dialog.Button(Button));
            return int(mrNone);
        });
        ASSERT_TRUE(F.cds->Locate("ID", ::Variant(int64_t(251))));
        F.mnu_popup->Popup(0, 0);
        // The first seven characters of a command name its parent item: OTHER_8_RECIPIENT is found
        // under OTHER_8. This holds while the class is a single digit.
        Item(F, std::string(c.item).substr(0, 7), c.item)->Click();
        EXPECT_EQ(Seen, "Создание расходных документов|На каком статусе создать "
                        "документы?|Отложен|Обработка завершена|160|180");
        Server.ExpectRequests(c.requests);
        if (!c.requests.empty()) {
            // The texts come in order: the title of the question, the server's work description,
            // then the created documents. The last is put together from the caption, number and
            // date of the reply, with the date left as the server wrote it.
            EXPECT_THAT(User.ShownTexts(),
                        ElementsAre("Создание расходных документов", "Создано документов: 1",
                                    "Созданы документы:\r\nБюджетная заявка № 1-1 от 2025-01-20"));
        }
    }
}

TEST_F(ListTest, NewExpenseDocumentFromTheRowIsOpenedOnceAndShownAgain) {
    int Shows = 0;
    std::vector<std::string> Made;
    // Both expense classes are registered with the counting document, so the commands can create
    // and show them without real editors.
    for (const char* Class : {"ASSREQUEST", "ASSREFERENCE"})
        Kernel.RegisterClass(
            Class,
            [&Shows] { return ComPtr<IClientObject>(MakeComObject<TCountedDocument>(&Shows)); },
            kkDocument);
    // Needed for the last step: document 251 has blank kind 2, and without the parameter
    // OTHER_8_ESTIMATE would not be in the popup.
    SysDM().SetSysParam("planning.CreateReqWithRospis.1", "1");
    TfrmZCSubventionFKList& F = OpenSubventions();
    ASSERT_TRUE(F.cds->Locate("ID", ::Variant(int64_t(251))));
    F.mnu_popup->Popup(0, 0);
    Item(F, "OTHER_9", "OTHER_9_ESTIMATE")->Click();
    // The new document is found under the register by a name made of its class and the parent's
    // ID. That name is what lets a second command find the document again.
    ComPtr<IClientObject> Child = Module->Get_Children("ASSREFERENCE_InsertToZCDoc_251");
    ASSERT_TRUE(Child);
    // The parent's ID, class, expense version and blank are taken from the current row: 251, 121,
    // 141 and 191. The row has no calculation method, and the parameter then reads cmtOther.
    EXPECT_EQ(Child->Params(),
              "PL_PARENT_ID=251,PL_PARENT_DOCUMENT_ID=251,PL_PARENT_DOCUMENTCLASS_ID=121,"
              "PL_PARENT_CALCMETHOD=cmtOther,PL_PARENT_VERTREE_ID=141,PL_PARENT_ESTIMATE_ID=191");
    // Being the register's child does not make the register its owner; the owner is that of the
    // document's class.
    EXPECT_EQ(Child->Owner(), Kernel.GetClassOwner("ASSREFERENCE").Get());
    F.mnu_popup->Popup(0, 0);
    Item(F, "OTHER_9", "OTHER_9_ESTIMATE")->Click();
    // The repeated command returns the same object and shows it once more, so two clicks give two
    // showings of one document. The other class has its own name, and its first click brings the
    // count to three.
    EXPECT_EQ(Module->Get_Children("ASSREFERENCE_InsertToZCDoc_251").Get(), Child.Get());
    EXPECT_EQ(Shows, 2);
    F.mnu_popup->Popup(0, 0);
    Item(F, "OTHER_8", "OTHER_8_ESTIMATE")->Click();
    EXPECT_TRUE(Module->Get_Children("ASSREQUEST_InsertToZCDoc_251"));
    EXPECT_EQ(Shows, 3);
}

// The class and the source are read independently. Only 8 and 9 are accepted as classes, so
// OTHER_7_ESTIMATE gives an empty class but is still recognised as coming from the estimate.
TEST_F(ListTest, CreationCommandOfTheItemsName) {
    struct Case {
        const char* name;
        std::string docClass;
        bool fromEstimate;
    };
    const Case cases[] = {
        {"OTHER_8_ESTIMATE", "8", true}, {"OTHER_8_RECIPIENT", "8", false},
        {"OTHER_9_ESTIMATE", "9", true}, {"OTHER_9_RECIPIENT", "9", false},
        {"OTHER_7_ESTIMATE", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto Command = ZCSubFinDocList_Form::ParseAssCommand(c.name);
        EXPECT_EQ(Command.DocClass, c.docClass);
        EXPECT_EQ(Command.FromEstimate, c.fromEstimate);
    }
}

// ---- Saved filters and a calculation sheet's ----

TEST_F(ListTest, FiltersPersistFromOneOpeningToTheNext) {
    TfrmZCSubventionFKList& F = OpenSubventions();
    F.edtFund->SetValue(Variant(std::string("162")));
    F.edtCalcMethod->SetValue(Variant(std::string("241")));
    F.edtExtStatus->SetValue(Variant(std::string("5")));
    F.fr_BudgetCodesFilter->cmb_KVR->SetValue(Variant(std::string("521")));
    TStringList Params;
    // Filters are stored under the edit's name followed by .Value, and those of the codes frame
    // also carry the prefix Filter. Renaming an edit would therefore lose the values users have
    // saved.
    F.GetFormParams(Params);
    EXPECT_EQ(Params.Values("edtFund.Value"), "162");
    EXPECT_EQ(Params.Values("edtCalcMethod.Value"), "241");
    EXPECT_EQ(Params.Values("Filter.cmb_KVR.Value"), "521");
    EXPECT_EQ(Params.IndexOfName("edtExtStatus.Value"), -1) << "the external status is not kept";
    // The first register is closed before the second is opened, so the values read below come from
    // what was stored and not from a live form.
    F.Close();

    Server.Clear();
    TfrmZCSubventionFKList& G = OpenSubventions();
    EXPECT_EQ(G.edtFund->ValueText(), "162");
    EXPECT_EQ(G.edtCalcMethod->ValueText(), "241");
    EXPECT_EQ(G.fr_BudgetCodesFilter->cmb_KVR->ValueText(), "521");
    EXPECT_TRUE(G.edtExtStatus->IsEmpty());
    // The restored filters must already be in the opening request. Applying them one after another
    // would cost a request each.
    ASSERT_EQ(Server.RequestCount(), 1u);
    EXPECT_THAT(Server.LastRequest(),
                ::testing::HasSubstr(R"( ZC_FUND_ID="162" PL_CALCMETHOD_ID="241")"));
}

TEST_F(ListTest, CalculationSheetHandsOverItsFilter) {
    TfrmZCSubventionFKList& F = OpenSubventions();
    // This filter is not in the sheet's list, so it shows whether old choices are dropped before
    // the new ones are applied.
    F.edtVerTree->SetValue(Variant(std::string("141")));
    Server.Clear();
    ComPtr<ILoadFilterParams> Filter = Module.As<ILoadFilterParams>();
    ASSERT_TRUE(Filter);
    // Entries are quoted because a value may itself hold commas, as 161,162 does. The name after
    // CCFilter. selects the edit, for codes inside the frame too, and the unknown last name is
    // passed over without stopping the others.
    Filter->loadFilterParams(
        "\"CCFilter.Фонд Параметр=161,162\",\"CCFilter.Взаимодействующий бюджет=109\","
        "\"CCFilter.КФСР Параметр=1403\",\"CCFilter.Доп. КР Параметр=7\","
        "\"CCFilter.Неизвестный Параметр=5\"",
        false);
    EXPECT_EQ(F.edtFund->ValueText(), "161,162");
    EXPECT_EQ(F.edtZCBudget->ValueText(), "109");
    EXPECT_TRUE(F.edtVerTree->IsEmpty()) << "restored to no filter";
    EXPECT_EQ(F.fr_BudgetCodesFilter->cmb_KFSR->ValueText(), "1403");
    EXPECT_EQ(F.fr_BudgetCodesFilter->cmb_KDR->ValueText(), "7");
    ASSERT_EQ(Server.RequestCount(), 2u) << "the restore, then the sheet's filter";
    // The first request carries no filter at all, not even the expense version 141 chosen before.
    // The second carries the sheet's whole filter at once, not one request per value.
    EXPECT_EQ(Server.Requests()[0], ListRequest("ZC_SUBVENTIONFK", "121"));
    // The handed-over code is sent without an exclamation mark, because its check box was not set.
    EXPECT_THAT(Server.LastRequest(), ::testing::HasSubstr(R"(KFSR_CODE_LIST="1403")"));
    EXPECT_THAT(Server.LastRequest(), ::testing::HasSubstr(R"(KDR_CODE_LIST="7")"));
    EXPECT_THAT(Server.LastRequest(),
                ::testing::HasSubstr(R"( ZC_BUDGET_ID="109" ZC_FUND_ID="161,162")"));
}

} // namespace
