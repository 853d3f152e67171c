/*
 * Builds and runs a small modal dialog in which one reference edit serves three kinds of choice.
 * ExecuteZCBudgSelect makes a form for one call; ShowModalEx hands the edit the host object and
 * parameters, takes its texts and reference from the Modes table, shows the form and turns the way
 * it closed into the result text. The button handlers only set the modal result, so the choice is
 * read in one place, after ShowModal returns.
 */
#include "Planning/ZCBudgSelect_Form.h"

#include "platform/host/FormBuilder.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Forms.h"

#include <memory>

namespace {

struct TBudgSelectMode {
    int Mode;
    const char* Caption;
    const char* Label;
    const char* RefName;
    const char* ResultFieldName;
};

// Matched by the Mode value, not by position, so rows may be reordered. The result field differs
// by row: budgets use BUDGET_NAME, the other two references CAPTION.
constexpr TBudgSelectMode Modes[] = {
    {1, "Выбор взаимодействующего бюджета", "Укажите один или несколько взаимодействующих бюджетов",
     "ZC_BUDGET", "BUDGET_NAME"},
    {2, "Выбор группы бюджетов", "Укажите одну или несколько групп взаимодействующих бюджетов",
     "ZC_BUDGGROUP", "CAPTION"},
    {3, "Выбор объектов финансирования", "Укажите один или несколько объектов финансирования",
     "ZC_INVESTMENT_PROJECT", "CAPTION"},
};

constexpr const char* MultiSelectParam = "MULTISELECT=1";

} // namespace

TfrmZCBudgSelect::TfrmZCBudgSelect(TComponent* AOwner) : TStdCustomForm(AOwner) {
    SetName("frmZCBudgSelect");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(345);
    SetClientHeight(121);

    TFormBuilder(this, this).Rows({
        {.Control = Bevel1, .Name = "Bevel1", .At = {8, 8, 329, 73}},
        {.Control = lblRef, .Name = "lblRef", .At = {16, 16, 313, 26}, .WordWrap = true},
        {.Control = edtRef, .Name = "edtRef", .At = {16, 48, 313}},
        {.Control = btnOk, .Name = "btnOk", .Caption = "ОК", .At = {181, 88, 75, 25},
         .OnClick = [this](TObject* Sender) { btnOkClick(Sender); }},
        {.Control = btnCancel, .Name = "btnCancel", .Caption = "Отмена", .At = {262, 88, 75, 25},
         .OnClick = [this](TObject* Sender) { btnCancelClick(Sender); }},
    });
    Bevel1->SetShape(bsFrame);
    // The user works the picker within the dialog's own turn.
    edtRef->SetModalPicker(true);
    edtRef->SetKeyFieldName("ID");
    edtRef->SetResultFieldName("CAPTION");
    btnOk->SetDefault(true);
    btnCancel->SetCancel(true);
}

void TfrmZCBudgSelect::ShowModalEx(int Mode, IClientObject* Obj, const std::string& ARefParams,
                                   std::string& Result) {
    edtRef->SetObj(Obj);
    // The dialog's own parameter goes last: "A=1" becomes "A=1,MULTISELECT=1", and empty input
    // gets no leading comma.
    edtRef->SetReferenceParams(ARefParams.empty() ? std::string(MultiSelectParam)
                                                  : ARefParams + "," + MultiSelectParam);
    // Precondition: Mode is one of the table's values, since the edit gets its reference name only
    // from a matching row.
    for (const TBudgSelectMode& M : Modes) {
        if (M.Mode != Mode)
            continue;
        SetCaption(M.Caption);
        lblRef->SetCaption(M.Label);
        edtRef->SetRefName(M.RefName);
        edtRef->SetResultFieldName(M.ResultFieldName);
    }
    // The picker is the caller's child but belongs to this showing: the next
    // one may bring other parameters.
    TScopeExit Release([this] {
        // The child is looked up before it is cleared, as the user may close the dialog without
        // opening the picker.
        if (edtRef->Obj() != nullptr && edtRef->Obj()->Get_Children(edtRef->ChildName()))
            edtRef->Obj()->Set_Children(edtRef->ChildName(), nullptr);
    });
    // Whatever closed the dialog other than OK (Cancel, Esc, the window's
    // close button) gives no choice, even with records chosen.
    Result = ShowModal() == mrOk ? edtRef->ValueText() : "-1";
}

void TfrmZCBudgSelect::btnOkClick(TObject*) {
    // Ends ShowModal with mrOk, the one result for which ShowModalEx reads the edit's text.
    SetModalResult(mrOk);
}

void TfrmZCBudgSelect::btnCancelClick(TObject*) {
    SetModalResult(mrCancel);
}

namespace ZCBudgSelect_Form {

void ExecuteZCBudgSelect(int Mode, IClientObject* Obj, const std::string& ARefParams,
                         std::string& Result) {
    std::unique_ptr<TfrmZCBudgSelect> Dialog = MakeForm<TfrmZCBudgSelect>();
    Dialog->ShowModalEx(Mode, Obj, ARefParams, Result);
}

} // namespace ZCBudgSelect_Form
