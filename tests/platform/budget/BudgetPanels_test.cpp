// The budget packages' panels the documents and lists embed: the
// classification panel, the budget-codes filter, the expense-blank rules and
// the presentation of created documents.

#include "platform/budget/Budgetcodesfilterframe.h"
#include "platform/budget/Estblankprocessor.h"
#include "platform/budget/Expbudget_utils.h"
#include "platform/budget/Profileview.h"

#include "platform/db/Dbutils.h"
#include "platform/db/NDataSet.h"
#include "platform/sys/Budget_dm.h"
#include "platform/xml/Xmlutils.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using Strings = std::vector<std::string>;

// A one-record document with the expense codes.
class TRecord {
public:
    // The columns are defined before the store is activated and the row is added before the
    // dataset opens, so every test starts on one existing record. The row supplies just ID 1 and
    // an empty ESTIMATE_ID; tests fill in the expense codes themselves through Set.
    TRecord() {
        Store->AddFieldDef("ID", ftLargeint);
        Store->AddFieldDef("ESTIMATE_ID", ftLargeint);
        Budget_dm::ApplyProfileToDataStoreFields(Store, "EXPENSE_KBK");
        Store->SetActive(true);
        Store->AddRow({"1", ""});
        DS->SetDataStore(Store);
        Dbutils::AddLargeintField(DS, "ID");
        Dbutils::AddLargeintField(DS, "ESTIMATE_ID");
        Budget_dm::ApplyProfileToDataSet(DS, "EXPENSE_KBK");
        Source->SetDataSet(DS);
        DS->Open();
    }
    // Runs a full edit and post cycle per value, so the value is in the record when the call
    // returns. Passing an empty string is how the tests empty a code or detach the document from
    // its blank.
    void Set(const std::string& Field, const std::string& Value) {
        DS->Edit();
        DS->FieldByName(Field)->SetAsString(Value);
        DS->Post();
    }
    // Reads through the dataset field, so during an open edit it gives the value not yet posted.
    std::string Get(const std::string& Field) const { return DS->FieldByName(Field)->AsString(); }

    // Root has to be declared first: members are initialised in declaration order, and the three
    // below receive it as their owner while they are being created.
    TComponent Root{nullptr};
    TNDataStore* Store = NewComponent<TNDataStore>(&Root);
    TNDataSet* DS = NewComponent<TNDataSet>(&Root);
    TDataSource* Source = NewComponent<TDataSource>(&Root);
};

TEST(CoordinateForm, OnePickerPerProfileFieldBoundToTheRecord) {
    TRecord Record;
    auto Form = MakeForm<TForm>();
    auto* Panel = NewControl<TCoordinateForm>(Form.get());
    Panel->SetParent(Form.get());
    Panel->SetProfile("EXPENSE_KBK", Record.Source);
    // Written after SetProfile on purpose: the picker can show 0104 further down just because it
    // is bound to the record, not because it copied a value while it was being built.
    Record.Set("KFSR_CODE", "0104");

    std::vector<TDBReferenceEdit*> Pickers;
    Panel->GetRefEditComponents(Pickers);
    Strings Seen;
    // Flattens each picker to name:reference:key:result. The code fields use CODE both as key and
    // as shown result, while FSR and PURPOSEFULGRANT are keyed by ID and show CAPTION.
    for (TDBReferenceEdit* P : Pickers)
        Seen.push_back(P->Name() + ":" + P->RefName() + ":" + P->KeyFieldName() + ":" +
                       P->ResultFieldName());
    EXPECT_THAT(Seen, ElementsAre("edtKfsr:KFSR:CODE:CODE", "edtKcsr:KCSR:CODE:CODE",
                                  "edtKvr:KVR:CODE:CODE", "edtKesr:KESR:CODE:CODE",
                                  "edtKadmr:KADMR:CODE:CODE", "edtKdf:KDF:CODE:CODE",
                                  "edtKde:KDE:CODE:CODE", "edtKdr:KDR:CODE:CODE",
                                  "edtFsr:FSR:ID:CAPTION",
                                  "edtPurposefulgrant:PURPOSEFULGRANT:ID:CAPTION"));
    // The field name is matched without regard to case. The second argument decides what an
    // unknown field gives: false returns null, true throws an exception naming the field and the
    // profile.
    EXPECT_EQ(Panel->FinRefEditComponent("kfsr_code", false)->Text(), "0104");
    EXPECT_EQ(VarToStr(Panel->FinRefEditComponent("KFSR_CODE", true)->Value()), "0104");
    EXPECT_EQ(Panel->FinRefEditComponent("KD_CODE", false), nullptr);
    try {
        Panel->FinRefEditComponent("KD_CODE", true);
        FAIL();
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Поле KD_CODE не входит в профиль EXPENSE_KBK");
    }
    auto* Label = dynamic_cast<TTzFieldLabel*>(Panel->FindComponent("lblKcsr"));
    ASSERT_NE(Label, nullptr);
    EXPECT_EQ(Label->Caption(), "КЦСР");

    // Switching the profile rebuilds the rows. The same vector is passed again without being
    // cleared, so a size of 5 also proves that GetRefEditComponents replaces its contents;
    // appending to the ten earlier pickers would give 15.
    Panel->SetProfile("INCOME_LINE");
    Panel->GetRefEditComponents(Pickers);
    EXPECT_EQ(Pickers.size(), 5u);
    EXPECT_EQ(Panel->FindComponent("edtKfsr"), nullptr) << "the old rows are gone";
}

TEST(CoordinateForm, ATypedCodeIsTheChosenOne) {
    TRecord Record;
    auto Form = MakeForm<TForm>();
    auto* Panel = NewControl<TCoordinateForm>(Form.get());
    Panel->SetParent(Form.get());
    Panel->SetProfile("EXPENSE_KBK", Record.Source);
    Form->Show();
    TDBReferenceEdit* Kfsr = Panel->FinRefEditComponent("KFSR_CODE", true);
    // The surrounding spaces are trimmed, and typing opens an edit on the record without posting
    // it, so the state is dsEdit while the field already reads 0106.
    EXPECT_TRUE(Kfsr->TypeByUser(" 0106 "));
    EXPECT_EQ(Record.DS->State(), dsEdit);
    EXPECT_EQ(Record.Get("KFSR_CODE"), "0106");
    EXPECT_EQ(Kfsr->Text(), "0106");
    // Erasing the text makes the field null. The edit is still open at this point, which is why it
    // is cancelled afterwards.
    Kfsr->TypeByUser("");
    EXPECT_TRUE(Record.DS->FieldByName("KFSR_CODE")->IsNull());
    Record.DS->Cancel();
    // Asked for with true, so a missing picker would throw and could not pass for the null that
    // the cast gives here.
    EXPECT_EQ(dynamic_cast<TCodeReferenceEdit*>(Panel->FinRefEditComponent("FSR_ID", true)),
              nullptr)
        << "an identifier is picked, not typed";
}

// The _ID or _CODE ending is dropped and the rest keeps just its first letter in upper case:
// KFSR_CODE gives Kfsr, from which the panel's edtKfsr is named. A bare ID has no ending to drop
// and becomes Id.
TEST(CoordinateForm, ControlNamesFollowTheFieldNames) {
    struct Case {
        const char* Field;
        const char* Part;
    };
    const Case Cases[] = {
        {"RECIPIENT_ID", "Recipient"}, {"TERRITORY_ID", "Territory"}, {"KFSR_CODE", "Kfsr"},
        {"KADMD_CODE", "Kadmd"},       {"ESTIMATE_ID", "Estimate"},   {"ID", "Id"},
        {"PURPOSEFULGRANT_ID", "Purposefulgrant"}, {"FSR_ID", "Fsr"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Field);
        EXPECT_EQ(Profileview::ControlNamePart(C.Field), C.Part);
    }
}

// Puts the filter frame on a form and records its notifications. Choice changes and check changes
// go into the same list, so a test can verify their order relative to each other as well as their
// number.
class CodesFilterTest : public ::testing::Test {
protected:
    CodesFilterTest() {
        Form = MakeForm<TForm>();
        Frame = NewControl<Tfr_ExpBudgetCodesFilter>(Form.get());
        Frame->SetParent(Form.get());
        Frame->Init(nullptr, true, [this](TObject* S) { Events.push_back("change " + Name(S)); },
                    [this](TObject* S) { Events.push_back("check " + Name(S)); });
    }
    // The sender must be a TComponent, because the result of the cast is used directly.
    static std::string Name(TObject* S) { return dynamic_cast<TComponent*>(S)->Name(); }

    std::unique_ptr<TForm> Form;
    Tfr_ExpBudgetCodesFilter* Frame = nullptr;
    Strings Events;
};

TEST_F(CodesFilterTest, ThePickersFilterTheListRequestByTheirCodes) {
    Strings Fields;
    for (TReferenceEdit* P : Frame->Pickers()) {
        Fields.push_back(Tfr_ExpBudgetCodesFilter::PickerField(P));
        EXPECT_EQ(P->ReferenceParams(), "MULTISELECT=1");
    }
    EXPECT_THAT(Fields, ElementsAre("KFSR_CODE", "KCSR_CODE", "KVR_CODE", "KESR_CODE",
                                    "KADMR_CODE", "KDF_CODE", "KDE_CODE", "KDR_CODE", "FSR_ID"));
    // Several codes travel in one value, separated by commas, and reach the request in that same
    // form.
    Frame->cmb_KFSR->SetValue(Variant(std::string("0104,0106")));
    Frame->cmb_KVR->SetValue(Variant(std::string("244")));
    // Ticking the box beside a picker turns its list into an exclusion: 244 is sent as !244.
    Frame->CheckOf(Frame->cmb_KVR)->SetChecked(true);
    EXPECT_THAT(Events, ElementsAre("change cmb_KFSR", "change cmb_KVR", "check chk_KVR"));

    TNDataStore Store(nullptr);
    // Two parameters are there beforehand: one that the frame owns and one that it doesn't. The
    // first is overwritten in its place, the second is left alone, and the others are appended in
    // picker order. Empty pickers still write an empty list, so an earlier filter value can't
    // linger in the store.
    Store.Params().Add("KVR_CODE_LIST=старое");
    Store.Params().Add("ZC_FUND_ID=7");
    Frame->SetStoreParams(&Store, "");
    Strings Params;
    for (int I = 0; I < Store.Params().Count(); ++I)
        Params.push_back(Store.Params()[I]);
    EXPECT_THAT(Params, ElementsAre("KVR_CODE_LIST=!244", "ZC_FUND_ID=7",
                                    "KFSR_CODE_LIST=0104,0106", "KCSR_CODE_LIST=",
                                    "KESR_CODE_LIST=", "KADMR_CODE_LIST=", "KDF_CODE_LIST=",
                                    "KDE_CODE_LIST=", "KDR_CODE_LIST=", "FSR_ID_LIST="));
}

TEST_F(CodesFilterTest, TheChoicesTravelAsFormParametersAndResetQuietly) {
    Frame->cmb_KCSR->SetValue(Variant(std::string("0100000")));
    Frame->CheckOf(Frame->cmb_KCSR)->SetChecked(true);
    TStringList Params;
    // Each key is the prefix, the control's name and the property, as in Filter.cmb_KCSR.Value.
    // Cleared boxes are written as 0 instead of being left out.
    Frame->GetParams(Params, "Filter.");
    EXPECT_EQ(Params.Values("Filter.cmb_KCSR.Value"), "0100000");
    EXPECT_EQ(Params.Values("Filter.chk_KCSR.Checked"), "1");
    EXPECT_EQ(Params.Values("Filter.chk_KFSR.Checked"), "0");

    // Emptied here so that the final check covers InitFilterValues and SetParams alone: neither
    // clearing nor restoring the choices may raise a change or check notification.
    Events.clear();
    Frame->InitFilterValues();
    EXPECT_TRUE(Frame->cmb_KCSR->IsEmpty());
    EXPECT_FALSE(Frame->CheckOf(Frame->cmb_KCSR)->Checked());
    Frame->SetParams(Params, "Filter.");
    EXPECT_EQ(Frame->cmb_KCSR->ValueText(), "0100000");
    EXPECT_TRUE(Frame->CheckOf(Frame->cmb_KCSR)->Checked());
    EXPECT_TRUE(Events.empty());
}

// Holds two kinds of rule: one with FIELD_NAME and VALUE, which fixes a code, and one with just a
// caption, which appears in the rules tree. The recipient demand comes from the attributes of
// ESTIMATE, not from the second rule.
const char* const Blank5 =
    R"(<ESTIMATE ID="5" VERSION="1" CAPTION="Бланк учреждения" ESTKIND_CAPTION="Бланк расходов )"
    R"(учреждения" RECIPIENT_REQUIRED="1" RECIPIENT_ID="12"><ESTIMATE_RULE>)"
    R"(<ESTIMATE_RULE CAPTION="КФСР 0104" FIELD_NAME="KFSR_CODE" VALUE="0104"/>)"
    R"(<ESTIMATE_RULE CAPTION="Получатель обязателен"/></ESTIMATE_RULE></ESTIMATE>)";
// Lacks a kind caption, a recipient and rules, so a refresh with it must give the same result as
// having no blank at all.
const char* const Blank6 = R"(<ESTIMATE ID="6" VERSION="1" CAPTION="Свободный"/>)";

// Joins the processor to a real panel, label, tree and record, with the server scripted to answer
// for blanks 5 and 6. The panel has its profile before Init receives it.
class BlankProcessorTest : public ::testing::Test {
protected:
    BlankProcessorTest() {
        Server.On().RefName("ESTIMATE").Action("read").Attr("ID", "5").Reply(Blank5);
        Server.On().RefName("ESTIMATE").Action("read").Attr("ID", "6").Reply(Blank6);
        Form = MakeForm<TForm>();
        Panel = NewControl<TCoordinateForm>(Form.get());
        Panel->SetProfile("EXPENSE_KBK", Record.Source);
        Kind = NewControl<TLabel>(Form.get());
        Rules = NewControl<TTzTreeView>(Form.get());
        Processor.Init(nullptr, Panel, Kind, Rules, Record.DS, "");
        // The hooks read fixture members at the moment they are called, so a test changes the mode
        // or the lines' recipient by assigning a member before Refresh, without setting the hooks
        // again.
        Processor.OnIsViewMode = [this] { return ViewMode; };
        Processor.OnGetLinesRecipient = [this] { return LinesRecipient; };
        Processor.OnApplyBlankRecipient = [this] { ++Applied; };
    }
    Strings RuleTexts() const {
        Strings R;
        for (int I = 0; I < Rules->Items()->Count(); ++I)
            R.push_back(Rules->Items()->Item(I)->Text());
        return R;
    }

    // Processor is declared after Record and Form, so it is destroyed before the dataset and the
    // controls it was given in Init.
    ScriptedServer Server;
    TRecord Record;
    std::unique_ptr<TForm> Form;
    TCoordinateForm* Panel = nullptr;
    TLabel* Kind = nullptr;
    TTzTreeView* Rules = nullptr;
    TEstimateBlankProcessor Processor;
    bool ViewMode = false;
    std::string LinesRecipient;
    int Applied = 0;
};

// One processor and one record go through all the rows in turn, so each row also shows that
// nothing is left over from the blank before it.
TEST_F(BlankProcessorTest, TheBlanksRulesFixCodesAndTheRecipient) {
    // Lines is the recipient the document's lines report, and Applied counts requests to put the
    // blank's recipient on them. Blank 5 demands recipient 12: lines reporting -1 or nothing get
    // one request, lines already at 12 get none, and view mode makes none. An expected Recipient
    // of -1 means that the blank names nobody.
    struct Case {
        const char* Name;
        const char* Estimate;
        const char* Code;
        bool New;
        bool View;
        const char* Lines;
        const char* Kind;
        bool Required, ReadOnly;
        int64_t Recipient;
        const char* CodeAfter;
        bool CodeReadOnly;
        int Applied;
    };
    const Case Cases[] = {
        {"no blank: nothing demanded", "", "0102", true, false, "", "Тип:", false, false, -1,
         "0102", false, 0},
        {"a new document takes the blank's code and recipient", "5", "0102", true, false, "",
         "Тип: Бланк расходов учреждения", true, true, 12, "0104", true, 1},
        {"an existing document keeps its own code", "5", "0102", false, false, "12",
         "Тип: Бланк расходов учреждения", true, true, 12, "0102", true, 0},
        {"an existing document without a code takes it", "5", "", false, false, "-1",
         "Тип: Бланк расходов учреждения", true, true, 12, "0104", true, 1},
        {"view mode changes nothing", "5", "", true, true, "", "Тип: Бланк расходов учреждения",
         true, true, 12, "", true, 0},
        {"a blank without rules", "6", "0102", true, false, "", "Тип:", false, false, -1, "0102",
         false, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Everything Refresh consults, both the record's fields and the hook values, has to be in
        // place before the call.
        Record.Set("ESTIMATE_ID", C.Estimate);
        Record.Set("KFSR_CODE", C.Code);
        ViewMode = C.View;
        LinesRecipient = C.Lines;
        Applied = 0;
        Processor.Refresh(C.New);
        // Refresh can leave the record in edit after writing a code; posting closes the row before
        // the next one begins.
        if (Record.DS->Editing())
            Record.DS->Post();
        EXPECT_EQ(Kind->Caption(), C.Kind);
        EXPECT_EQ(Processor.RecipientRequired(), C.Required);
        EXPECT_EQ(Processor.RecipientReadOnly(), C.ReadOnly);
        EXPECT_EQ(Processor.RecipientID(), C.Recipient);
        EXPECT_EQ(Record.Get("KFSR_CODE"), C.CodeAfter);
        // The picker is locked by the rule itself, not by a matching value: the existing document
        // that keeps 0102 still has a read-only code.
        EXPECT_EQ(Panel->FinRefEditComponent("KFSR_CODE", true)->ReadOnly(), C.CodeReadOnly);
        EXPECT_EQ(Applied, C.Applied);
    }
    EXPECT_EQ(Server.RequestCount(), 2u) << "each blank is read once";
    // Returns to blank 5 after blank 6. The request list below still has one read for each, so the
    // answer for 5 outlived the switch.
    Record.Set("ESTIMATE_ID", "5");
    Processor.Refresh(false);
    EXPECT_THAT(RuleTexts(), ElementsAre("КФСР 0104", "Получатель обязателен"));
    Server.ExpectRequests({R"(<REFERENCE ref_name="ESTIMATE" action="read" ID="5"/>)",
                           R"(<REFERENCE ref_name="ESTIMATE" action="read" ID="6"/>)"});
}

TEST(ExpbudgetUtils, TheRequestAsksForADescriptionAndTheAnswerIsShown) {
    XmlElement Request = Xmlutils::CreateDocumentWithRoot("ZC_SUBFINDOC");
    Request.SetAttribute("action", "create_ass_documents");
    // Adds the flag that asks for a work description and leaves the attributes already on the
    // request as they were.
    Expbudget_utils::SetParamsForResult(Request);
    EXPECT_EQ(Request.Xml(),
              R"(<ZC_SUBFINDOC action="create_ass_documents" work_description_in_res="1"/>)");

    // Modes selects which parts of the answer are shown. The first answer carries a work
    // description that the documents mode leaves out; prmAll shows the messages, then the
    // description, then the documents. A document's number and date are added when present,
    // otherwise its caption stands alone.
    struct Case {
        const char* Name;
        const char* Answer;
        int Modes;
        Strings Shown;
    };
    const Case Cases[] = {
        {"documents only",
         R"(<TASK><PLANASSDOC><DOCUMENT ID="401" DOCUMENTCLASS_ID="9" DOC_NUMBER="15" )"
         R"(DOC_DATE="01.02.2024" CAPTION="Справка об ассигнованиях"/></PLANASSDOC>)"
         R"(<WORK_DESCRIPTION>Создано: 1</WORK_DESCRIPTION></TASK>)",
         Expbudget_utils::prmDocuments,
         {"Созданы документы:\r\nСправка об ассигнованиях № 15 от 01.02.2024"}},
        {"everything",
         R"(<TASK><MESSAGES><MESSAGE TEXT="Бюджет 5 пропущен" TYPE="2"/></MESSAGES>)"
         R"(<WORK_DESCRIPTION>Создано: 1</WORK_DESCRIPTION><DOCUMENT CAPTION="Прогноз"/></TASK>)",
         Expbudget_utils::prmAll,
         {"Бюджет 5 пропущен", "Создано: 1", "Созданы документы:\r\nПрогноз"}},
        {"nothing created", "<TASK/>", Expbudget_utils::prmDocuments, {"Документы не созданы"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A new user for each row, so the texts compared come from this answer alone.
        ScriptedUser User;
        Expbudget_utils::ProcessResult(Xmlutils::LoadFromXML(C.Answer), nullptr, C.Modes);
        EXPECT_EQ(User.ShownTexts(), C.Shown);
    }
    ScriptedUser Quiet;
    // An empty element shows nothing even with true, and false silences the same empty TASK that
    // produces a "nothing created" text in documents mode.
    Expbudget_utils::ProcessResult(XmlElement(), nullptr, true);
    Expbudget_utils::ProcessResult(Xmlutils::LoadFromXML("<TASK/>"), nullptr, false);
    EXPECT_TRUE(Quiet.Shown().empty());
}

} // namespace
