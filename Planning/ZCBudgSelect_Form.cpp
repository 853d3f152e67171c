#include "Planning/ZCBudgSelect_Form.h"

#include "platform/host/Clientobject.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Forms.h"

#include <memory>

namespace {

// The edit asks its picker modally and takes the choice itself: the user
// works the picker within the dialog's own turn, so the choice is in the edit
// when the edit button's click returns.
class TModalReferenceEdit : public TReferenceEdit {
public:
    explicit TModalReferenceEdit(TComponent* AOwner) : TReferenceEdit(AOwner) {}

    void EditButtonClick() override {
        if (ReadOnly() || !Enabled())
            return;
        if (OnEditButtonClick)
            OnEditButtonClick(this);
        ComPtr<IReference> Child = Picker(true);
        if (!Child)
            return;
        Variant Current = Value();
        if (OnRefToEdit)
            OnRefToEdit(this, Current, true);
        if (auto* Object = dynamic_cast<TClientObject*>(Child.Get()))
            if (auto* Handler = dynamic_cast<IAdvancedReferenceHandler*>(Object->Form()))
                Handler->SelectRows(VarToStr(Current));
        if (Child->Select())
            ReferenceNotify(Child.Get(), hecResult);
        else if (Obj() != nullptr)
            Obj()->Set_Children(ChildName(), nullptr);
    }
};

struct TBudgSelectMode {
    int Mode;
    const char* Caption;
    const char* Label;
    const char* RefName;
    const char* ResultFieldName;
};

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

    Bevel1 = NewControl<TBevel>(this);
    Bevel1->SetName("Bevel1");
    Bevel1->SetParent(this);
    Bevel1->SetShape(bsFrame);
    Bevel1->SetBounds(8, 8, 329, 73);

    lblRef = NewControl<TLabel>(this);
    lblRef->SetName("lblRef");
    lblRef->SetParent(this);
    lblRef->SetAutoSize(false);
    lblRef->SetWordWrap(true);
    lblRef->SetBounds(16, 16, 313, 26);
    lblRef->SetCaption("");

    edtRef = NewControl<TModalReferenceEdit>(this);
    edtRef->SetName("edtRef");
    edtRef->SetParent(this);
    edtRef->SetBounds(16, 48, 313, 21);
    edtRef->SetTabStop(true);
    edtRef->SetKeyFieldName("ID");
    edtRef->SetResultFieldName("CAPTION");
    edtRef->SetText("");

    btnOk = NewControl<TButton>(this);
    btnOk->SetName("btnOk");
    btnOk->SetParent(this);
    btnOk->SetBounds(181, 88, 75, 25);
    btnOk->SetCaption("ОК");
    btnOk->SetDefault(true);
    btnOk->SetTabStop(true);
    btnOk->OnClick = [this](TObject* Sender) { btnOkClick(Sender); };

    btnCancel = NewControl<TButton>(this);
    btnCancel->SetName("btnCancel");
    btnCancel->SetParent(this);
    btnCancel->SetBounds(262, 88, 75, 25);
    btnCancel->SetCaption("Отмена");
    btnCancel->SetCancel(true);
    btnCancel->SetTabStop(true);
    btnCancel->OnClick = [this](TObject* Sender) { btnCancelClick(Sender); };
}

void TfrmZCBudgSelect::ShowModalEx(int Mode, IClientObject* Obj, const std::string& ARefParams,
                                   std::string& Result) {
    edtRef->SetObj(Obj);
    edtRef->SetReferenceParams(ARefParams.empty() ? std::string(MultiSelectParam)
                                                  : ARefParams + "," + MultiSelectParam);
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
    struct TPickerRelease {
        TReferenceEdit* Edit;
        ~TPickerRelease() {
            if (Edit->Obj() != nullptr && Edit->Obj()->Get_Children(Edit->ChildName()))
                Edit->Obj()->Set_Children(Edit->ChildName(), nullptr);
        }
    } Release{edtRef};
    // Whatever closed the dialog other than OK (Cancel, Esc, the window's
    // close button) gives no choice, even with records chosen.
    Result = ShowModal() == mrOk ? edtRef->ValueText() : "-1";
}

void TfrmZCBudgSelect::btnOkClick(TObject*) {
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
