// The budget reference books as the host meets them: the nine classes served
// by their factories, each of its kind, each opening its own form.

#include "References/ZCBudgetClasses.h"

#include "BudgetTestKit.h"
#include "References/ZCBudgGroupDocument_Form.h"
#include "References/ZCBudgGroupList_Form.h"
#include "References/ZCBudgetDocument_Form.h"
#include "References/ZCBudgetList_Form.h"
#include "References/ZCVerDocument_Form.h"
#include "References/ZCVerList_Form.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace BudgetTestKit;

// Adds nothing to the shared budget fixture; the name groups the class tests.
class BudgetClassesTest : public BudgetsTest {};

TEST_F(BudgetClassesTest, NineClassesAreRegisteredByName) {
    EXPECT_EQ(Registry.Count(), 9u);
    for (const char* Name : {"TZCBudgGroupModule", "TZCBudgGroupReference", "TZCBudgGroupDocument",
                             "TZCBudgetModule", "TZCBudgetReference", "TZCBudgetDocument",
                             "TZCVerModule", "TZCVerReference", "TZCVerDocument"})
        EXPECT_TRUE(Registry.IsRegistered(Name)) << Name;
    // Three areas with a module, a reference and a document each make nine, and the COM server has
    // one factory for each registered class.
    EXPECT_EQ(Com.Factories().size(), 9u);
}

// What each area's three objects open.
struct TArea {
    const char* RefName;
    const char* CoClass;
    TNDataStore* Store;
    std::function<bool(TCustomForm*)> IsList;
    std::function<bool(TCustomForm*)> IsDocument;
};

template <class F> bool Is(TCustomForm* Form) {
    // A dynamic_cast of a null pointer gives null, so a missing form counts as the wrong type. The
    // ASSERT_TRUE checks built on this therefore also protect the dereferences that follow them.
    return dynamic_cast<F*>(Form) != nullptr;
}

TEST_F(BudgetClassesTest, EachAreaOpensItsListItsPickerAndItsDocument) {
    const TArea Areas[] = {
        {"ZC_BUDGGROUP", "ZCBudgGroup", PlanningDM().ndsZCBudgGroup, Is<TfrmZCBudgGroupList>,
         Is<TfrmZCBudgGroupDocument>},
        {"ZC_BUDGET", "ZCBudget", PlanningDM().ndsZCBudget, Is<TfrmZCBudgetList>,
         Is<TfrmZCBudgetDocument>},
        {"ZC_VER", "ZCVer", PlanningDM().ndsZCVer, Is<TfrmZCVerList>, Is<TfrmZCVerDocument>},
    };
    for (const TArea& A : Areas) {
        SCOPED_TRACE(A.RefName);
        // The module is made by its coclass name, such as "ZCBudgetModule", while the picker and
        // the document below share the reference name "ZC_BUDGET" and are told apart by how they
        // are created.
        ComPtr<IClientObject> Module = Kernel.CreateTopLevelObject(std::string(A.CoClass) + "Module", "X=1");
        EXPECT_FALSE(Module.As<IReference>());
        auto* List = FormOf<TStdListForm>(Module.Get());
        ASSERT_TRUE(A.IsList(List));
        EXPECT_EQ(List->EditorName(), A.RefName);
        EXPECT_FALSE(List->IsReference());
        EXPECT_EQ(List->ParamText(), "X=1");
        EXPECT_EQ(List->DataStore(), A.Store);

        ComPtr<IReference> Picker = Kernel.CreateChildObject(A.RefName, Module.Get(), "picker", "MULTISELECT=1");
        ASSERT_TRUE(Picker);
        EXPECT_EQ(FormOf<TStdListForm>(Picker.Get()), nullptr) << "made when first shown";
        // The data store is known before the form exists, so it is read from the object itself
        // here and not from the form.
        EXPECT_EQ(dynamic_cast<TStdReferenceObject*>(Picker.Get())->DataStore(), A.Store);
        // Showing the picker creates its form. Until then there is no list on which the reference
        // mode or the multiple selection from MULTISELECT=1 could be checked.
        Picker->Show();
        auto* PickerList = FormOf<TStdListForm>(Picker.Get());
        ASSERT_TRUE(A.IsList(PickerList));
        EXPECT_TRUE(PickerList->IsReference());
        EXPECT_TRUE(PickerList->RefMultiSelect());
        EXPECT_EQ(PickerList->EditorName(), A.RefName);

        ComPtr<IDocument> Document = Kernel.CreateObject(A.RefName, nullptr, "", "");
        ASSERT_TRUE(Document);
        // Unlike the picker, the document has its form without being shown.
        auto* Editor = FormOf<TStdObjectForm>(Document.Get());
        ASSERT_TRUE(A.IsDocument(Editor));
        EXPECT_EQ(Editor->ProcessorName(), A.RefName);
    }
}

TEST_F(BudgetClassesTest, GroupListShowsCodeAndName) {
    ShowModule("ZCBudgGroupModule");
    auto* F = FormOf<TfrmZCBudgGroupList>(Module.Get());
    EXPECT_EQ(F->Caption(), "Группы бюджетов");
    std::vector<std::string> Columns;
    for (TColumnEh* C : F->Grid->VisibleColumns())
        Columns.push_back(C->FieldName() + ":" + C->Title()->Caption() + ":" + std::to_string(C->Width()));
    EXPECT_EQ(Columns, (std::vector<std::string>{"CODE:Код:133", "CAPTION:Наименование:383"}));
    EXPECT_TRUE(F->NewCopyAction->Visible());
}

} // namespace
