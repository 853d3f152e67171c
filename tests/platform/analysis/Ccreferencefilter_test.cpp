// The reference filter bound as the source-data list binds it: parameters
// into the filter controls (some through the form's callbacks), read back,
// and a row's parameters handed back.

#include "platform/analysis/Ccreferencefilter.h"

#include "platform/db/Dbutils.h"
#include "platform/db/NDataSet.h"
#include "platform/host/Referenceedit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/Xmlutils.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// Each binding ties a parameter name to the controls that show it and the row field that supplies
// it, with an optional conversion of the value. SetFilter carries a text into the controls,
// GetFilter reads them back, and GetRowParams takes the values from a dataset row instead.
class ReferenceFilterTest : public ::testing::Test {
protected:
    ReferenceFilterTest() {
        Form = MakeForm<TForm>();
        FilterPanel = NewControl<TPanel>(Form.get());
        FilterPanel->SetName("pnl_StdListFilter");
        FilterPanel->SetParent(Form.get());
        FilterPanel->SetHeight(120);
        edtZCSrcRefKind = NewControl<TReferenceEdit>(Form.get());
        edtZCSrcRefKind->SetParent(FilterPanel);
        edtZCSrcRefKind->SetKeyFieldName("ID");
        edtZCSrcRefKind->SetResultFieldName("ID");
        cmbDateKind = NewControl<TComboBox>(Form.get());
        cmbDateKind->SetParent(FilterPanel);
        for (const char* Item : {"<все>", "Год", "Квартал", "Месяц", "День"})
            cmbDateKind->Items()->Add(Item);
        // Starts on "Год", so that a test selecting item 0 sees a real change.
        cmbDateKind->SetItemIndex(1);
        chkForAllBudgets = NewControl<TCheckBox>(Form.get());
        chkForAllBudgets->SetParent(FilterPanel);
        edtDateFrom = NewControl<TEdit>(Form.get());
        edtDateFrom->SetParent(FilterPanel);
        edtDateTo = NewControl<TEdit>(Form.get());
        edtDateTo->SetParent(FilterPanel);

        Filter = NewComponent<TCCReferenceFilter>(Form.get());
        Filter->SetFilterPanel(FilterPanel);
        Filter->AddBinding("NAME_ZC_SRCREFKIND", {edtZCSrcRefKind}, "ZC_SRCREFKIND_ID");
        Filter->AddBinding("NAME_STRING_DATETYPE", {cmbDateKind}, "DATE_KIND");
        // Whatever is not "1" becomes "0", so an empty row field still gives a definite answer.
        Filter->AddBinding("NAME_STRING_TERRITORY_TYPE", {chkForAllBudgets}, "FORALLBUDGETS",
                           [](std::string& V) {
                               if (V != "1")
                                   V = "0";
                           });
        // Two controls share one parameter: its value is split at the semicolon, the first date
        // going to edtDateFrom and the second to edtDateTo, and joined again on reading.
        Filter->AddBinding("NAME_DATE_INPUT", {edtDateFrom, edtDateTo}, "INPUT_DATE");
        // With no control bound, this parameter is filled only from a row, where "ДА" gives 1 and
        // other text gives 0.
        Filter->AddBinding("NAME_CHECKBOX_INCREASE", {}, "progressiveTotal",
                           [](std::string& V) { V = V == "ДА" ? "1" : "0"; });
        // The form's callbacks for the kind of date: the box's item is the kind plus one.
        Filter->OnSetControlValues = [this](TObject*, const std::string& Name, std::string& Value,
                                            bool& Handled) {
            // Recorded before the name is tested, so Seen also lists the parameters this callback
            // leaves to the filter.
            Seen.push_back("set " + Name + "=" + Value);
            if (Name != "NAME_STRING_DATETYPE")
                return;
            // Kind -1 selects item 0 and kind 3 selects item 4, the last. Text that is no number
            // counts as 0 and selects item 1; a kind outside -1 to 3 keeps the selection but is
            // still marked handled.
            const int K = StrToIntDef(Value, 0);
            if (K >= -1 && K <= 3)
                cmbDateKind->SetItemIndex(K + 1);
            Handled = true;
        };
        // The inverse of the callback above: item 0 reads as "-1", item 3 as "2". The two offsets
        // must change together, or a filter would not read back as it was set.
        Filter->OnGetControlValues = [this](TObject*, const std::string& Name, std::string& Value,
                                            bool&) {
            if (Name == "NAME_STRING_DATETYPE")
                Value = IntToStr(cmbDateKind->ItemIndex() - 1);
        };
        Filter->OnAfterSetFilter = [this](TObject*) { Seen.push_back("after"); };
    }

    // Owner of the controls and the filter; the pointers below are borrowed and must not outlive
    // it.
    std::unique_ptr<TForm> Form;
    TPanel* FilterPanel = nullptr;
    TReferenceEdit* edtZCSrcRefKind = nullptr;
    TComboBox* cmbDateKind = nullptr;
    TCheckBox* chkForAllBudgets = nullptr;
    TEdit* edtDateFrom = nullptr;
    TEdit* edtDateTo = nullptr;
    TCCReferenceFilter* Filter = nullptr;
    std::vector<std::string> Seen;
};

TEST_F(ReferenceFilterTest, AParameterTextSetsTheBoundControls) {
    Filter->SetFilter(
        "NAME_ZC_SRCREFKIND=14,NAME_STRING_DATETYPE=-1,NAME_STRING_TERRITORY_TYPE=1,"
        "NAME_DATE_INPUT=01.01.2024;31.03.2024,NAME_OTHER=5",
        false);
    EXPECT_EQ(edtZCSrcRefKind->ValueText(), "14");
    EXPECT_EQ(cmbDateKind->ItemIndex(), 0) << "\"-1\" selects <все>";
    EXPECT_TRUE(chkForAllBudgets->Checked());
    EXPECT_EQ(edtDateFrom->Text(), "01.01.2024");
    EXPECT_EQ(edtDateTo->Text(), "31.03.2024");
    // The callback gets the date pair unsplit and never sees NAME_OTHER, which has no binding.
    // OnAfterSetFilter runs once, after the last parameter.
    EXPECT_THAT(Seen, ElementsAre("set NAME_ZC_SRCREFKIND=14", "set NAME_STRING_DATETYPE=-1",
                                  "set NAME_STRING_TERRITORY_TYPE=1",
                                  "set NAME_DATE_INPUT=01.01.2024;31.03.2024", "after"));
    EXPECT_EQ(Filter->GetFilter(),
              "NAME_ZC_SRCREFKIND=14,NAME_STRING_DATETYPE=-1,NAME_STRING_TERRITORY_TYPE=1,"
              "NAME_DATE_INPUT=01.01.2024;31.03.2024");
    EXPECT_EQ(Filter->AppliedParams(),
              "NAME_ZC_SRCREFKIND=14,NAME_STRING_DATETYPE=-1,NAME_STRING_TERRITORY_TYPE=1,"
              "NAME_DATE_INPUT=01.01.2024;31.03.2024");

    // Parameters the text does not name keep their controls.
    Filter->SetFilter("NAME_STRING_DATETYPE=2", false);
    // Kind 2 plus one is item 3, "Месяц".
    EXPECT_EQ(cmbDateKind->ItemIndex(), 3);
    EXPECT_EQ(edtZCSrcRefKind->ValueText(), "14");
}

TEST_F(ReferenceFilterTest, ItsOwnPanelAndButtonShowInEditModeOnly) {
    // This getter does not return the panel given to SetFilterPanel: that one becomes the parent
    // of a panel the filter makes itself, which is null until edit mode is first asked for.
    // Leaving edit mode hides it but keeps it.
    EXPECT_EQ(Filter->FilterPanel(), nullptr);
    Filter->SetFilter("NAME_ZC_SRCREFKIND=14", true);
    ASSERT_NE(Filter->FilterPanel(), nullptr);
    EXPECT_TRUE(Filter->FilterPanel()->Visible());
    EXPECT_EQ(Filter->FilterPanel()->Parent(), FilterPanel);
    EXPECT_EQ(Filter->FilterPanel()->FindChildControl("FilterParamsButton"),
              Filter->FilterParamsButton());
    EXPECT_EQ(Filter->FilterParamsButton()->Height(), 25);
    Filter->SetFilter("NAME_ZC_SRCREFKIND=14", false);
    EXPECT_FALSE(Filter->FilterPanel()->Visible());
}

TEST_F(ReferenceFilterTest, ARowHandsBackTheParametersOfItsFields) {
    // Declared before Rows, which points to it, so that it is destroyed after Rows.
    TNDataStore Store(nullptr);
    Store.AddFieldDef("ZC_SRCREFKIND_ID", ftLargeint);
    Store.AddFieldDef("FORALLBUDGETS", ftString, 1);
    Store.AddFieldDef("progressiveTotal", ftString, 3);
    Store.AddFieldDef("INPUT_DATE", ftString, 10);
    Store.SetActive(true);
    Store.AddRow({"14", "", "ДА", ""});
    TNDataSet Rows(nullptr);
    Rows.SetDataStore(&Store);
    Rows.Open();
    // The order is that of the bindings, not of the fields: progressiveTotal is the third field
    // but comes last. The empty FORALLBUDGETS becomes 0 by its conversion, while the empty
    // INPUT_DATE stays as a name with no value.
    EXPECT_EQ(Filter->GetRowParams(&Rows),
              "NAME_ZC_SRCREFKIND=14,NAME_STRING_TERRITORY_TYPE=0,NAME_DATE_INPUT=,"
              "NAME_CHECKBOX_INCREASE=1")
        << "DATE_KIND is no field of these rows";
    // Name is the parameter's name, not the field's, and Value arrives holding the field's text.
    Filter->OnGetFieldValue = [](TObject*, const std::string& Name, TField*, std::string& Value) {
        if (Name == "NAME_ZC_SRCREFKIND")
            Value = "K" + Value;
    };
    // The first 22 characters are exactly the first name and its value, so only that pair is
    // compared.
    EXPECT_EQ(Filter->GetRowParams(&Rows).substr(0, 22), "NAME_ZC_SRCREFKIND=K14");
}

} // namespace
