/*
 * Exercises an edit that holds the identifiers of referenced records, shows their captions and
 * opens a picker list as a child of its host object. The fixture fills the shared fund store and
 * opens a module whose form has a plain edit and one tied to a data set field. A choice goes from
 * the picker to the module as an event and from there to the edit that opened that child; the
 * tests check the value, the text and the order of the edit's own events. The modal cases check
 * who gets the choice when a dialog or the picker itself runs modally.
 */
#include "platform/host/Referenceedit.h"

#include "HostSample.h"
#include "platform/xml/Xmlutils.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace HostSample;
using ::testing::ElementsAre;

// A form with a fund picker edit and a record field picked the same way.
class TEditorForm : public TStdCustomForm {
public:
    explicit TEditorForm(TComponent* AOwner) : TStdCustomForm(AOwner) {
        SetName("frmEditor");
        edtFund = NewControl<TReferenceEdit>(this);
        edtFund->SetName("edtFund");
        edtFund->SetParent(this);
        nds = NewComponent<TNDataStore>(this);
        nds->AddFieldDef("ZC_FUND_ID", ftLargeint);
        nds->SetActive(true);
        // The single record refers to fund 3, so the data-aware edit has a value and a caption to
        // show as soon as it is bound.
        nds->AddRow({"3"});
        cds = NewComponent<TNDataSet>(this);
        cds->SetDataStore(nds);
        cds->Open();
        ds = NewComponent<TDataSource>(this);
        ds->SetDataSet(cds);
        edtRecordFund = NewControl<TDBReferenceEdit>(this);
        edtRecordFund->SetName("edtRecordFund");
        edtRecordFund->SetParent(this);
    }
    std::string ClassName() const override { return "TEditorForm"; }

    TReferenceEdit* edtFund;
    TNDataStore* nds;
    TNDataSet* cds;
    TDataSource* ds;
    TDBReferenceEdit* edtRecordFund;
};

class TEditorModule : public TClientObject {
protected:
    void InternalInit() override {
        TClientObject::InternalInit();
        auto* F = CreateForm<TEditorForm>();
        // The last argument travels to the picker as its form parameters, here allowing several
        // records to be chosen. The data-aware edit goes without it, since its field holds one
        // integer.
        F->edtFund->SetRefParams(this, "ZC_FUND", "ID", "CAPTION", "MULTISELECT=1");
        F->edtRecordFund->SetRefParams(this, "ZC_FUND", "ID", "CAPTION");
        F->edtRecordFund->SetDataSource(F->ds);
        F->edtRecordFund->SetDataField("ZC_FUND_ID");
    }
};

class ReferenceEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared store is filled before an edit receives a value, because captions are looked
        // up by identifier among these funds.
        PlanningDM().ndsZCFund->PutXMLData(Xmlutils::LoadFromXML(FundsXML));
        Kernel.RegisterClass("ZC_FUND", [] { return ComPtr<IClientObject>(MakeComObject<TSampleFundReference>()); },
                             kkReference);
        Kernel.RegisterClass("EDITOR", [] { return ComPtr<IClientObject>(MakeComObject<TEditorModule>()); });
        Editor = Kernel.CreateTopLevelObject("EDITOR", "");
        Editor->Show();
        F = FormOf<TEditorForm>(Editor.Get());
        // The value is logged at the moment OnChange runs, so an entry such as "change 2,3" shows
        // that the new value is already in place when the handler is called.
        F->edtFund->OnChange = [this](TObject*) { Events.push_back("change " + F->edtFund->ValueText()); };
        F->edtFund->OnClick = [this](TObject*) { Events.push_back("click"); };
        F->edtFund->OnCloseOK = [this](TObject*) { Events.push_back("closeOK"); };
    }
    void TearDown() override {
        Editor = nullptr;
        Kernel.Clear();
        // The fund store is shared beyond the fixture and outlives the test, so it is emptied here
        // to keep its rows from the next one.
        PlanningDM().ndsZCFund->Clear();
    }

    // The list form of the edit's picker, shown by the edit button.
    TSampleFundListForm* Picker(TCustomReferenceEdit& Edit) {
        // Goes by the edit's ChildName, the name its picker is registered under in the module. The
        // pointer is borrowed and lasts only while the module keeps that child.
        return FormOf<TSampleFundListForm>(Editor->Get_Children(Edit.ChildName()).Get());
    }
    // The user opens Edit's picker and chooses record ID in it.
    void ChooseInPicker(TCustomReferenceEdit& Edit, int64_t ID) {
        Edit.EditButtonClickByUser();
        TSampleFundListForm* List = Picker(Edit);
        ASSERT_NE(List, nullptr);
        ASSERT_TRUE(List->cds->Locate("ID", Variant(ID)));
        // With no rows marked, the select button returns the record the cursor was just placed on.
        ASSERT_TRUE(ScriptedUser::Press(*List->btnSelect));
    }

    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    ComPtr<IClientObject> Editor;
    TEditorForm* F = nullptr;
    std::vector<std::string> Events;
};

TEST_F(ReferenceEditTest, EditButtonOpensThePickerAndTheChoiceComesBack) {
    F->edtFund->EditButtonClickByUser();
    TSampleFundListForm* List = Picker(*F->edtFund);
    ASSERT_NE(List, nullptr);
    ASSERT_TRUE(List->Visible());
    EXPECT_EQ(List->GetFormParamValue("MULTISELECT"), "1");
    ASSERT_TRUE(List->cds->Locate("ID", Variant(2)));
    // Marks the row under the cursor. Moving on to record 3 and marking it as well keeps the first
    // mark, so both identifiers come back.
    List->Grid->SelectedRows().SetCurrentRowSelected(true);
    ASSERT_TRUE(List->cds->Locate("ID", Variant(3)));
    List->Grid->SelectedRows().SetCurrentRowSelected(true);
    ASSERT_TRUE(ScriptedUser::Press(*List->btnSelect));

    EXPECT_EQ(F->edtFund->ValueText(), "2,3");
    // Several captions are each put in quotes and joined by commas; a single one is shown bare, as
    // the other tests expect.
    EXPECT_EQ(F->edtFund->Text(), "\"Дорожный фонд\",\"Фонд объектов\"");
    // The order is part of the contract: the value changes first, then the click is reported, then
    // the accepted close.
    EXPECT_THAT(Events, ElementsAre("change 2,3", "click", "closeOK"));
}

// Covers both forms of value, text and integer. An identifier with no record, 77, is kept as the
// value although there is no caption to show for it.
TEST_F(ReferenceEditTest, ValueSetInCodeShowsTheRecordsText) {
    struct Case {
        const char* Name;
        Variant Value;
        std::string Text;
        std::string ValueText;
    };
    const std::vector<Case> Cases = {
        {"one identifier", Variant("2"), "Дорожный фонд", "2"},
        {"an integer", Variant(int64_t(1)), "Фонд поддержки", "1"},
        {"several", Variant("1,3"), "\"Фонд поддержки\",\"Фонд объектов\"", "1,3"},
        {"unknown", Variant("77"), "", "77"},
        {"null", Variant::MakeNull(), "", ""},
        {"empty text is no value", Variant(""), "", ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        F->edtFund->SetValue(C.Value);
        EXPECT_EQ(F->edtFund->Text(), C.Text);
        EXPECT_EQ(F->edtFund->ValueText(), C.ValueText);
        // Emptiness follows the value and not the text: 77 shows nothing, yet the edit is not
        // empty.
        EXPECT_EQ(F->edtFund->IsEmpty(), C.ValueText.empty());
    }
    // The last case set an empty text, which has to read back as null rather than as an empty
    // string.
    EXPECT_TRUE(VarIsNull(F->edtFund->Value()));
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(ReferenceEditTest, CancelledPickerKeepsTheValueAndReleasesTheChild) {
    F->edtFund->SetIntValue(1);
    // Drops what setting the initial value may have logged, so that the check below concerns the
    // picker alone.
    Events.clear();
    F->edtFund->EditButtonClickByUser();
    TSampleFundListForm* List = Picker(*F->edtFund);
    ASSERT_NE(List, nullptr);
    ASSERT_TRUE(ScriptedUser::Press(*List->btnCancel));
    EXPECT_EQ(F->edtFund->ValueText(), "1");
    EXPECT_TRUE(Events.empty());
    // After a cancel the module no longer holds a child under the edit's name.
    EXPECT_FALSE(Editor->Get_Children(F->edtFund->ChildName()));
}

TEST_F(ReferenceEditTest, ReadOnlyEditOpensNothing) {
    F->edtFund->SetReadOnly(true);
    F->edtFund->EditButtonClick();
    EXPECT_FALSE(Editor->Get_Children(F->edtFund->ChildName()));
}

TEST_F(ReferenceEditTest, RefToEditMayChangeTheValueOnItsWayIn) {
    std::vector<std::string> Seen;
    // The handler is called in both directions: with ToReference true when the picker is opened,
    // where the edit is still empty and " to" is logged, and with false when the choice 1 returns.
    F->edtFund->OnRefToEdit = [&](TObject*, Variant& LookupResult, bool ToReference) {
        Seen.push_back(VarToStr(LookupResult) + (ToReference ? " to" : " from"));
        // A null result is left alone, so that an empty choice would not turn into the text "<>".
        // For record 1 the edit ends up holding "<1>".
        if (!ToReference && !VarIsNull(LookupResult))
            LookupResult = Variant("<" + VarToStr(LookupResult) + ">");
    };
    ChooseInPicker(*F->edtFund, 1);
    EXPECT_THAT(Seen, ElementsAre(" to", "1 from"));
    EXPECT_EQ(F->edtFund->ValueText(), "<1>");
}

TEST_F(ReferenceEditTest, DataAwareEditFollowsItsFieldAndWritesTheChoice) {
    TDBReferenceEdit& Edit = *F->edtRecordFund;
    EXPECT_EQ(Edit.ValueText(), "3");
    EXPECT_EQ(Edit.Text(), "Фонд объектов");

    F->cds->Edit();
    F->cds->FieldByName("ZC_FUND_ID")->SetAsString("2");
    // The caption follows the field while the record is still being edited, before Post.
    EXPECT_EQ(Edit.Text(), "Дорожный фонд");
    // Post ends the editing, so the dsEdit state found after the choice must have been brought
    // about by the edit itself. The choice is written to the field but not posted.
    F->cds->Post();

    ChooseInPicker(Edit, 1);
    EXPECT_EQ(F->cds->State(), dsEdit);
    EXPECT_EQ(F->cds->FieldByName("ZC_FUND_ID")->AsString(), "1");
    EXPECT_EQ(Edit.Text(), "Фонд поддержки");
}

// A dialog a caller of the module makes for one question (not the module's
// form): its edit opens the picker under the module.
class TAskFundDialog : public TStdCustomForm {
public:
    explicit TAskFundDialog(TComponent* AOwner) : TStdCustomForm(AOwner) {
        SetName("dlgAskFund");
        edtFund = NewControl<TReferenceEdit>(this);
        // The same name as the edit on the module's form, so with the same reference the two edits
        // arrive at the same child name.
        edtFund->SetName("edtFund");
        edtFund->SetParent(this);
    }
    std::string ClassName() const override { return "TAskFundDialog"; }

    TReferenceEdit* edtFund;
};

TEST_F(ReferenceEditTest, APickerOpenedFromAModalDialogAnswersTheDialog) {
    struct Case {
        const char* name;
        bool dialogUnderTheModule;
        std::string dialogValue;
        std::string formValue;
    } cases[] = {
        // The form's edit of the same name opens the same child, yet the form
        // cannot be reached while the dialog runs.
        {"dialog under the module", true, "2", ""},
        {"dialog under no object: the module's form takes it", false, "", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the form's edit empty, so a value found in it later came from this
        // case's picker.
        F->edtFund->Clear();
        auto Dialog = MakeForm<TAskFundDialog>();
        // Attaching the dialog to the module is the only difference between the cases, and it
        // decides whether the dialog or the module's form takes the choice.
        if (c.dialogUnderTheModule)
            Dialog->SetObj(Editor.Get());
        Dialog->edtFund->SetRefParams(Editor.Get(), "ZC_FUND", "ID", "CAPTION");
        // The test means something only if both edits compete for one child, so this is checked
        // before the dialog runs.
        ASSERT_EQ(Dialog->edtFund->ChildName(), F->edtFund->ChildName());
        // The answer is registered before ShowModal and runs while the dialog is open, so the
        // locals captured by reference are still alive.
        User.AnswerModal("dlgAskFund", [&](TCustomForm&) {
            ChooseInPicker(*Dialog->edtFund, 2);
            return mrOk;
        });
        EXPECT_EQ(Dialog->ShowModal(), mrOk);
        EXPECT_EQ(Dialog->edtFund->ValueText(), c.dialogValue);
        EXPECT_EQ(F->edtFund->ValueText(), c.formValue);
        // Removes a child left under the shared name, so the next case opens a picker of its own.
        Editor->Set_Children(Dialog->edtFund->ChildName(), nullptr);
    }
}

// The record edit has another child name, so the dialog's edit does not take the event and it goes
// on to the module's form. The dialog ends with mrCancel, yet the choice stays, because it was
// made in the form's edit.
TEST_F(ReferenceEditTest, AModalDialogUnderTheModuleLeavesOtherEventsToTheForm) {
    auto Dialog = MakeForm<TAskFundDialog>();
    Dialog->SetObj(Editor.Get());
    Dialog->edtFund->SetRefParams(Editor.Get(), "ZC_FUND", "ID", "CAPTION");
    User.AnswerModal("dlgAskFund", [&](TCustomForm&) {
        // A picker of the module's form, chosen in while the dialog runs.
        ChooseInPicker(*F->edtRecordFund, 1);
        return mrCancel;
    });
    EXPECT_EQ(Dialog->ShowModal(), mrCancel);
    EXPECT_EQ(F->edtRecordFund->ValueText(), "1");
    EXPECT_TRUE(Dialog->edtFund->IsEmpty());
}

// The child is named "other", which no edit on the form uses, so a result event from it is left
// unhandled and changes no value.
TEST_F(ReferenceEditTest, OtherChildrensEventsAreNotTheEdits) {
    ComPtr<IReference> Other = Kernel.CreateChildObject("ZC_FUND", Editor.Get(), "other", "");
    bool Handled = false;
    Editor->NotifyEvent(Other.Get(), hecResult, Variant(), Handled);
    EXPECT_FALSE(Handled);
    EXPECT_TRUE(F->edtFund->IsEmpty());
}

} // namespace

namespace {

// A picker asked modally hands its choice over before the edit button's
// click returns; one closed without a choice is let go.
TEST_F(ReferenceEditTest, AModalPickerHandsItsChoiceOverAtOnce) {
    struct Case {
        const char* name;
        bool choose;
        std::string value;
        std::vector<std::string> events;
    } cases[] = {
        {"chosen", true, "2", {"change 2", "click", "closeOK"}},
        {"cancelled", false, "1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        F->edtFund->SetModalPicker(true);
        // Starting from 1 gives the cancelled case a value to keep and makes the chosen case a
        // real change to 2. The events this raises are cleared right after.
        F->edtFund->SetIntValue(1);
        Events.clear();
        // Stands in for the user inside the modal loop. The choosing branch places the cursor and
        // presses select before returning mrOk; the other returns mrCancel untouched.
        User.AnswerModal("frmSampleFundList", [&c](TCustomForm& Form) {
            auto& List = dynamic_cast<TSampleFundListForm&>(Form);
            if (!c.choose)
                return mrCancel;
            EXPECT_TRUE(List.cds->Locate("ID", Variant(2)));
            EXPECT_TRUE(ScriptedUser::Press(*List.btnSelect));
            return mrOk;
        });
        F->edtFund->EditButtonClickByUser();
        EXPECT_EQ(F->edtFund->ValueText(), c.value);
        EXPECT_EQ(Events, c.events);
        if (!c.choose) {
            EXPECT_FALSE(Editor->Get_Children(F->edtFund->ChildName()));
        }
    }
}

// The child name joins "refedit", the name of the owning frame if it has one, the edit's name and
// the reference name with underscores. Without the frame part, edtUnit on fr1 and on fr2 would
// share one picker.
TEST(ReferenceEditChildName, EditsOfFramesOfOneKindNameTheirFrame) {
    TComponent Owner(nullptr);
    const auto Edit = [](TComponent* On, const std::string& Name) {
        // The edit gets an owner but no parent here, so the frame in its child name is found
        // through ownership.
        auto* E = NewControl<TReferenceEdit>(On);
        E->SetName(Name);
        E->SetRefName("UNIT");
        return E;
    };
    auto* Block1 = NewControl<TFrame>(&Owner);
    Block1->SetName("fr1");
    auto* Block2 = NewControl<TFrame>(&Owner);
    Block2->SetName("fr2");
    EXPECT_EQ(Edit(Block1, "edtUnit")->ChildName(), "refedit_fr1_edtUnit_UNIT");
    EXPECT_EQ(Edit(Block2, "edtUnit")->ChildName(), "refedit_fr2_edtUnit_UNIT");
    EXPECT_EQ(Edit(&Owner, "edtUnit")->ChildName(), "refedit_edtUnit_UNIT");
    EXPECT_EQ(Edit(NewControl<TFrame>(&Owner), "edtUnit")->ChildName(), "refedit_edtUnit_UNIT")
        << "an unnamed frame adds nothing";
}

} // namespace
