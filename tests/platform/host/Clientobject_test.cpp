/*
 * Runs client objects through the kernel: an opener creates named children, shows them and learns
 * what came of it. A small dialog serves as the handler of a picker, and the scripted user answers
 * it, so a script has to be set before the child is shown. The result travels from the dialog
 * through the picker to the opener, which notes it in the journal. An opener drops a child that is
 * no longer active, and the tests check when a child is kept and when it is forgotten.
 */
#include "platform/host/Clientobject.h"

#include "HostSample.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace HostSample;
using ::testing::ElementsAre;

// A modal dialog that asks for a code: the reference handler of a dialog picker.
class TCodeDialog : public TStdCustomForm, public IReferenceHandler {
public:
    // The dialog owns its controls, so the plain pointers need no cleanup. The names matter,
    // because the scripts find the edit and the button by them. The modal results let a press on a
    // button end the dialog without a click handler.
    explicit TCodeDialog(TComponent* AOwner) : TStdCustomForm(AOwner) {
        SetName("frmCodeDialog");
        SetCaption("Код");
        edtCode = NewControl<TEdit>(this);
        edtCode->SetName("edtCode");
        edtCode->SetParent(this);
        btnOk = NewControl<TButton>(this);
        btnOk->SetName("btnOk");
        btnOk->SetParent(this);
        btnOk->SetModalResult(mrOk);
        btnCancel = NewControl<TButton>(this);
        btnCancel->SetName("btnCancel");
        btnCancel->SetParent(this);
        btnCancel->SetModalResult(mrCancel);
    }
    std::string ClassName() const override { return "TCodeDialog"; }

    void SetRefReadOnly(bool Value) override { edtCode->SetReadOnly(Value); }
    void SetRefMultiSelect(bool Value) override { MultiSelect = Value; }
    // An empty code does not count as a choice.
    bool Select() override { return !edtCode->Text().empty(); }
    std::string GetFieldNames() override { return "CODE"; }
    // CODE is the one field offered, and any other name gets a null value rather than an error.
    Variant GetFieldValues(const std::string& FieldName) override {
        return FieldName == "CODE" ? Variant(edtCode->Text()) : Variant::MakeNull();
    }

    TEdit* edtCode;
    TButton* btnOk;
    TButton* btnCancel;
    bool MultiSelect = false;
};

class TCodeReference : public TStdReference {
protected:
    // The base part runs first, then the form is created and handed the parameters. The flags in
    // that text, such as MULTISELECT=1, end up in the setters of the dialog.
    void InternalInit() override {
        TStdReference::InternalInit();
        auto* Dialog = CreateForm<TCodeDialog>();
        Dialog->SetParamText(Params());
    }
};

class ClientObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The classes must be registered before the opener is created by name below. The opener's
        // module gets a pointer to the journal, a member of the fixture.
        Kernel.RegisterClass("OPENER", [this] { return ComPtr<IClientObject>(MakeComObject<TOpenerModule>(&Journal)); });
        Kernel.RegisterClass("CODE_REF", [] { return ComPtr<IClientObject>(MakeComObject<TCodeReference>()); });
        Kernel.RegisterClass("ZC_FUND", [] { return ComPtr<IClientObject>(MakeComObject<TSampleFundDocument>()); });
        Opener = Kernel.CreateTopLevelObject("OPENER", "");
    }
    void TearDown() override {
        // The fixture's own reference is dropped before the kernel is cleared. Both happen while
        // the journal and the other members still exist, which their destructors alone would not
        // ensure.
        Opener = nullptr;
        Kernel.Clear();
    }

    // Shows the child as the openers do: create when absent, show, release when out of play.
    ComPtr<IReference> ShowChild(const std::string& Params) {
        // An existing child is used again, and the parameters then have no effect. A child found
        // inactive after Show is taken off the opener, but the returned pointer still holds it, so
        // the caller can examine it.
        ComPtr<IReference> Child = Opener->Get_Children("CodeRef").As<IReference>();
        if (!Child)
            Child = Opener->Kernel().CreateChildObject("CODE_REF", Opener.Get(), "CodeRef", Params);
        Child->Show();
        if (!Child->Get_Active())
            Opener->Set_Children("CodeRef", nullptr);
        return Child;
    }

    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    TJournal Journal;
    ComPtr<IClientObject> Opener;
};

TEST_F(ClientObjectTest, DialogPickerIsAnsweredByTheUserAndReportsItsResult) {
    // The script is set first because Show runs the dialog to its end. It returns mrNone since
    // pressing OK has already set the result, whereas the cancelling scripts below return theirs
    // directly.
    User.AnswerModal("TCodeDialog", [](TCustomForm& Form) {
        ScriptedUser::Find<TEdit>(Form, "edtCode").TypeByUser("18210102010");
        ScriptedUser::Press(ScriptedUser::Find<TButton>(Form, "btnOk"));
        return mrNone;
    });
    ComPtr<IReference> Child = ShowChild("MULTISELECT=1");

    EXPECT_TRUE(Child->Get_Active());
    EXPECT_EQ(VarToStr(Child->Get_FieldValues("CODE")), "18210102010");
    EXPECT_EQ(Child->Get_FieldNames(), "CODE");
    EXPECT_THAT(Journal.Events, ElementsAre("0 CodeRef ID="));
    EXPECT_TRUE(FormOf<TCodeDialog>(Child.Get())->MultiSelect);
    ASSERT_EQ(User.Shown().size(), 1u);
    EXPECT_EQ(User.Shown()[0].Kind, ScriptedUser::ShownKind::ModalForm);
    EXPECT_EQ(User.Shown()[0].Text, "Код");
}

TEST_F(ClientObjectTest, CancelledDialogIsReleasedByItsOpener) {
    User.AnswerModal("TCodeDialog", [](TCustomForm&) { return mrCancel; });
    ComPtr<IReference> Child = ShowChild("");
    EXPECT_FALSE(Child->Get_Active());
    // A cancelled choice must not be reported to the opener, so the journal stays empty.
    EXPECT_TRUE(Journal.Events.empty());
    EXPECT_FALSE(Opener->Get_Children("CodeRef"));
}

TEST_F(ClientObjectTest, ReadOnlyFlagReachesTheHandler) {
    ComPtr<IReference> Child = Kernel.CreateChildObject("CODE_REF", Opener.Get(), "CodeRef", "READONLY=1");
    EXPECT_TRUE(Child->Get_ReadOnly());
    User.AnswerModal("TCodeDialog", [](TCustomForm& Form) {
        EXPECT_TRUE(ScriptedUser::Find<TEdit>(Form, "edtCode").ReadOnly());
        return mrCancel;
    });
    Child->Show();
    // The flag must reach the form in both ways: from the parameters before the dialog is shown,
    // and from the setter once the form exists.
    Child->Set_ReadOnly(false);
    EXPECT_FALSE(FormOf<TCodeDialog>(Child.Get())->edtCode->ReadOnly());
}

TEST_F(ClientObjectTest, CloseWithReleaseForgetsTheChild) {
    ComPtr<IDocument> Doc = Kernel.CreateObject("ZC_FUND", Opener.Get(), "doc", "DocAction=Insert");
    Doc->SetXMLData("");
    Doc->Show();
    // Closing without release hides the form and leaves the document registered. With release the
    // opener loses it as well. The local pointer keeps the object usable between the two calls.
    Doc->Close(false);
    EXPECT_FALSE(FormOf<TSampleFundDocumentForm>(Doc.Get())->Visible());
    Doc->Close(true);
    EXPECT_FALSE(Opener->Get_Children("doc"));
}

TEST_F(ClientObjectTest, ChildrenKeepTheOrderTheyWereRegisteredIn) {
    auto* Owner = dynamic_cast<TClientObject*>(Opener.Get());
    Kernel.CreateObject("ZC_FUND", Opener.Get(), "b", "");
    Kernel.CreateObject("ZC_FUND", Opener.Get(), "a", "");
    // Child names ignore case, so "B" takes the place of "b". The replaced entry does not keep its
    // position: the new one goes to the end, which gives "a", "B".
    Kernel.CreateObject("ZC_FUND", Opener.Get(), "B", "");
    EXPECT_THAT(Owner->ChildNames(), ElementsAre("a", "B"));
}

} // namespace
