/*
 * Checks the helpers that forms share: buttons attached to an edit, a choice between two texts,
 * tree nodes that carry a record, and the test for required fields. The controls are created in
 * code on a form, and the outcome is read back from them. A required field is reported by an
 * exception whose message names the field, so that test turns exceptions into texts and compares
 * those.
 */
#include "platform/host/Client_utils.h"

#include "platform/db/Dbutils.h"
#include "platform/db/NDataSet.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdtreenodes.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

TEST(ClientUtils, ButtonsAddedToAnEditAreFoundInOrder) {
    ScriptedUser User;
    auto Form = MakeForm<TForm>();
    auto* Edit = NewControl<TEdit>(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(0, 0, 120, 21);
    int Calc = 0;
    int Deleted = 0;
    // The buttons find their edit and the edit finds its buttons, numbered from 0 in the order
    // they were added. The handlers capture the counters by reference, which is why the counters
    // are declared first.
    TEditButton* First = Client_utils::AddButtonToEditExt(Edit, 0, [&](TObject*) { ++Calc; });
    TEditButton* Second = Client_utils::AddButtonToEditExt(Edit, 0, [&](TObject*) { ++Deleted; });
    Second->SetHint("Удалить расчетную форму");

    EXPECT_EQ(Client_utils::GetButtonEdit(Edit, 0), First);
    EXPECT_EQ(Client_utils::GetButtonEdit(Edit, 1), Second);
    // A number past the last button, a negative one and a null edit are answered with null and not
    // with an exception. The reverse lookup does the same for a control that is not such a button.
    EXPECT_EQ(Client_utils::GetButtonEdit(Edit, 2), nullptr);
    EXPECT_EQ(Client_utils::GetButtonEdit(Edit, -1), nullptr);
    EXPECT_EQ(Client_utils::GetButtonEdit(nullptr, 0), nullptr);
    EXPECT_EQ(Client_utils::GetButtonEditEditor(Second), Edit);
    EXPECT_EQ(Client_utils::GetButtonEditEditor(Edit), nullptr);
    EXPECT_LT(Second->Left(), First->Left()) << "later buttons stand left of earlier ones";
    EXPECT_EQ(First->ImageIndex(), -1);
    EXPECT_EQ(First->DisabledImageIndex(), -1) << "no image until the caller sets one";
    First->SetDisabledImageIndex(19);
    EXPECT_EQ(First->DisabledImageIndex(), 19);

    Form->Show();
    ScriptedUser::Press(*First);
    ScriptedUser::Press(*Second);
    EXPECT_EQ(Calc, 1);
    EXPECT_EQ(Deleted, 1);
}

TEST(ClientUtils, IfThenChoosesTheText) {
    EXPECT_EQ(Client_utils::IfThen(true, "Да", "Нет"), "Да");
    EXPECT_EQ(Client_utils::IfThen(false, "Да", "Нет"), "Нет");
    // Without a third argument the false branch gives an empty text.
    EXPECT_EQ(Client_utils::IfThen(false, "Да"), "");
}

TEST(HostTreeNodes, NodesOfTheHostsClassesKeepTheirRecord) {
    auto Form = MakeForm<TForm>();
    auto* Tree = NewControl<TTreeView>(Form.get());
    // The tree asks this handler for the class when it makes a node. Replacing the handler later
    // affects new nodes and leaves existing ones as they are, so one tree can hold both classes.
    Tree->OnCreateNodeClass = [](TCustomTreeView*, TTreeNodeClass& NodeClass) {
        NodeClass = NodeClassOf<TStdTreeNode>;
    };
    auto* Node = dynamic_cast<TStdTreeNode*>(Tree->Items()->AddChild(nullptr, "Фонд"));
    ASSERT_NE(Node, nullptr);
    // Until they are set, the id and version are -1, which keeps a fresh node distinct from one
    // with id 0.
    EXPECT_EQ(Node->ID(), -1);
    EXPECT_EQ(Node->Version(), -1);
    Node->SetID(5);
    Node->SetTypeName("ZC_FUND");
    Node->SetVersion(3);
    EXPECT_EQ(Node->ID(), 5);
    EXPECT_EQ(Node->TypeName(), "ZC_FUND");
    EXPECT_EQ(Node->Version(), 3);

    Tree->OnCreateNodeClass = [](TCustomTreeView*, TTreeNodeClass& NodeClass) {
        NodeClass = NodeClassOf<TStdRefTreeNode>;
    };
    auto* Ref = dynamic_cast<TStdRefTreeNode*>(Tree->Items()->AddChild(Node, "Часть"));
    ASSERT_NE(Ref, nullptr);
    Ref->SetID(7);
    EXPECT_EQ(Ref->ID(), 7);
    EXPECT_EQ(Ref->Parent(), Node);
}

TEST(ClientUtils, ARequiredFieldNamesItsCaptionWhenEmpty) {
    ScriptedUser User;
    auto Form = MakeForm<TForm>();
    auto* Version = NewControl<TReferenceEdit>(Form.get());
    Version->SetName("edtVer");
    Version->SetParent(Form.get());
    auto* Label = NewControl<TLabel>(Form.get());
    Label->SetParent(Form.get());
    Label->SetCaption("Версия:");
    // This link is how the field finds its caption. The message then shows the label's text
    // without the colon: "Версия:" becomes "Версия".
    Label->SetFocusControl(Version);
    auto* Number = NewControl<TEdit>(Form.get());
    Number->SetName("edtNumber");
    Number->SetParent(Form.get());
    Form->Show();
    // Runs a check and returns the message of its exception, or a fixed text when none is thrown.
    // That text is wrapped in std::string because both returns of the lambda must have the same
    // type.
    auto Message = [](auto&& Check) {
        try {
            Check();
        } catch (const EDatabaseError& E) {
            return E.Message();
        }
        return std::string("(принято)");
    };
    struct Case {
        const char* Name;
        std::function<void()> Check;
        const char* Message;
    };
    // The caption is taken from the argument if given, then from the label linked to the control,
    // and finally from the control's own name. The edit for the number has no label and so falls
    // to the last case.
    const Case Cases[] = {
        {"the caption given", [&] { Client_utils::RequireField(Version, "Версия зелькора"); },
         "Поле \"Версия зелькора\" должно быть заполнено"},
        {"the label's caption", [&] { Client_utils::RequireField(Version); },
         "Поле \"Версия\" должно быть заполнено"},
        {"no label: the name", [&] { Client_utils::RequireField(Number); },
         "Поле \"edtNumber\" должно быть заполнено"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(Message(C.Check), C.Message);
    }
    // The last row of the table checked this edit, so the focus must have been moved before the
    // exception left the call.
    EXPECT_TRUE(Number->Focused()) << "the empty control checked last took the focus";
    Version->SetValue(Variant(std::string("151")));
    Number->SetText("15");
    EXPECT_EQ(Message([&] { Client_utils::RequireField(Version); }), "(принято)");
    EXPECT_EQ(Message([&] { Client_utils::RequireField(Number); }), "(принято)");

    // The store is declared before the dataset that points to it, so it is destroyed after it. The
    // one row has an empty date, and the message takes its caption from the field itself, "Дата",
    // as no label is involved.
    TNDataStore Store(nullptr);
    Store.AddFieldDef("SRC_DATE", ftDate);
    Store.SetActive(true);
    Store.AddRow({""});
    TNDataSet Record(nullptr);
    Record.SetDataStore(&Store);
    Dbutils::AddField(&Record, "SRC_DATE", ftDate, 0, "Дата");
    Record.Open();
    EXPECT_EQ(Message([&] { Client_utils::RequireField(Record.FieldByName("SRC_DATE")); }),
              "Поле \"Дата\" должно быть заполнено");
}

} // namespace
