// The saved filter controls of a form: which controls are written under the
// prefix and how each kind reads its value back.

#include "platform/host/Stdlistform.h"

#include "platform/db/DBCtrls.h"
#include "platform/host/FormBuilder.h"
#include "platform/host/Stdobjectform.h"
#include "platform/vcl/ExtCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Holds one control of each kind that the tests save and restore. Two are bound to document fields
// through ds_Doc, and the others keep their values themselves.
class FilterForm : public TStdSimpleDocDBForm {
public:
    explicit FilterForm(TComponent* AOwner) : TStdSimpleDocDBForm(AOwner) {
        AddDocField(ftString, "CAPTION", 100);
        Kind = AddDocField(ftInteger, "KIND_ID");
        // Rows creates the controls and fills in the member pointers, which have no value before
        // this call. edtFund has a picker but no field, so unlike edtKind it holds its value
        // without the record.
        TFormBuilder(this, this, ds_Doc).Rows({
            {.Control = edtCaption, .Name = "edtCaption", .Field = "CAPTION"},
            {.Control = edtKind, .Name = "edtKind", .Field = "KIND_ID", .Picker = {"KIND", "ID", "ID"}},
            {.Control = edtFund, .Name = "edtFund", .Picker = {"ZC_FUND", "ID", "ID"}},
            {.Control = cmbColumn, .Name = "cmbColumn", .Items = {"a", "b", "c"}},
            {.Control = chkGroup, .Name = "chkGroup", .Caption = "Группа"},
            {.Control = rgKind, .Name = "rgKind", .Items = {"x", "y"}},
            {.Control = edtNote, .Name = "edtNote"},
        });
        SetDefaultValues();
    }
    TField* Kind;
    TTzDBEdit* edtCaption;
    TDBReferenceEdit* edtKind;
    TReferenceEdit* edtFund;
    TComboBox* cmbColumn;
    TCheckBox* chkGroup;
    TRadioGroup* rgKind;
    TEdit* edtNote;
};

TEST(FilterParams, ControlsAreSavedUnderThePrefix) {
    auto Form = MakeForm<FilterForm>();
    Form->cds_Doc->Edit();
    Form->cds_Doc->FieldByName("CAPTION")->SetAsString("Заголовок");
    Form->Kind->SetAsInteger(4);
    Form->edtFund->SetValue(Variant("5,6"));
    Form->cmbColumn->SetItemIndex(2);
    Form->chkGroup->SetChecked(true);
    Form->rgKind->SetItemIndex(1);
    Form->edtNote->SetText("заметка");
    TStringList Params;
    Params.SetValues("Width", "300");
    // The predicate leaves out edtNote. The plain bound edit edtCaption is left out although the
    // predicate accepts it, and the Width entry already in Params stays in front.
    TStdListForm::GetFilterFromParams(Form.get(), Params, "Filter.",
                                      [](TControl* C) { return C->Name() != "edtNote"; });
    // A reference edit is saved as its ID text, a combo box or radio group as its item index, a
    // check box as 1. An entry with a comma inside is quoted whole in CommaText, as 5,6 shows.
    EXPECT_EQ(Params.CommaText(), "Width=300,Filter.edtKind=4,\"Filter.edtFund=5,6\",Filter.cmbColumn=2,"
                                  "Filter.chkGroup=1,Filter.rgKind=1");
}

TEST(FilterParams, SavedValuesComeBack) {
    auto Form = MakeForm<FilterForm>();
    TStringList Params;
    Params.SetCommaText("Filter.edtKind=7,\"Filter.edtFund=5,6\",Filter.cmbColumn=1,Filter.chkGroup=1,"
                        "Filter.rgKind=0,Filter.edtNote=текст,Filter.edtCaption=не берется");
    // With no predicate edtNote is read too. The value for edtKind reaches both the field and the
    // edit's text, while the entry for edtCaption is passed over and CAPTION stays null.
    TStdListForm::SetFilterFromParams(Form.get(), Params, "Filter.", nullptr);
    EXPECT_EQ(Form->Kind->AsInteger(), 7);
    EXPECT_EQ(Form->edtKind->ValueText(), "7");
    EXPECT_EQ(Form->edtFund->ValueText(), "5,6");
    EXPECT_EQ(Form->cmbColumn->ItemIndex(), 1);
    EXPECT_TRUE(Form->chkGroup->Checked());
    EXPECT_EQ(Form->rgKind->ItemIndex(), 0);
    EXPECT_EQ(Form->edtNote->Text(), "текст");
    EXPECT_TRUE(Form->cds_Doc->FieldByName("CAPTION")->IsNull());
    // Entries of other controls, and controls without an entry, change nothing.
    TStringList Fewer;
    Fewer.SetCommaText("Filter.cmbColumn=9,Other.chkGroup=0");
    TStdListForm::SetFilterFromParams(Form.get(), Fewer, "Filter.", nullptr);
    // The three items have indexes 0 to 2, so the saved 9 leaves the combo box with no selection
    // rather than with its earlier index 1.
    EXPECT_EQ(Form->cmbColumn->ItemIndex(), -1);
    EXPECT_TRUE(Form->chkGroup->Checked());
    EXPECT_EQ(Form->Kind->AsInteger(), 7);
}

} // namespace
