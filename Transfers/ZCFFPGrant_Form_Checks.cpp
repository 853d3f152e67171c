// The save and cancel actions of the lines, the checks before saving (the
// balance of fund, parts and column totals, the regional rules), the column
// sums they use, and the amount and levelling edits that keep the fund
// balance and the calculation forms current while the user types.

#include "Transfers/ZCFFPGrant_Form.h"

#include "Planning/PlanningUtils_Precision.h"
#include "Transfers/ZCFFGrant_InputPrecision_Form.h"
#include "platform/host/Client_utils.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

namespace {

// Yes/No with the exclamation icon.
constexpr int FundQuestionFlags = MB_YESNO | MB_ICONEXCLAMATION;

// Any answer other than Yes counts as a refusal, which makes CheckFunds stop the save.
bool AcceptedFundQuestion(const std::string& Text) {
    return Utils::ShowMessage(Text, FundQuestionFlags) == IDYES;
}

bool AcceptedRegionalQuestion(const std::string& Text) {
    return MessageDlg(Text, mtConfirmation, mbYesNo) == mrYes;
}

// Two decimals, ties to the even cent, as the regional rules compare them.
Currency RoundToCents(Currency X) {
    // Raw counts ten-thousandths, so dividing by 100 gives whole cents and a rest from -99 to 99.
    // For example, 0.125 is raw 1250: 12 cents, rest 50, an exact tie on an even cent, so it stays
    // 0.12. 0.135 has the odd cent 13 and goes to 0.14.
    const int64_t Cents = X.Raw() / 100;
    const int64_t Rest = X.Raw() % 100;
    const int64_t Twice = Rest < 0 ? -2 * Rest : 2 * Rest;
    int64_t Result = Cents;
    // The step follows the sign of X and not of Cents, which is 0 for small negatives: -0.008 is
    // raw -80, and must become -0.01.
    if (Twice > 100 || (Twice == 100 && Cents % 2 != 0))
        Result += X.Raw() < 0 ? -1 : 1;
    return Currency::FromRaw(Result * 100);
}

std::string RegionalAmount(Currency X) {
    return Format("%1.2n", {X.ToDouble()});
}

// A null amount counts as zero in the sums and comparisons.
Currency FieldAmount(const TField* Field) {
    return Field->IsNull() ? Currency() : Field->AsCurrency();
}

} // namespace

// Routes the editor frame's events and the edits' enter and exit events to this form. The lambdas
// hold a bare this, so the form must live as long as the controls can fire them.
void TfrmZCFFPGrantList::BindTotalsAndSave() {
    TfrZCFFPGrantEditor* F = frEditor;
    F->cdsLinesLineFundAmount->SetDisplayLabel("Объем дотаций");
    F->cdsLines->OnCalcFields = [this](TDataSet* D) { frEditorcdsLinesCalcFields(D); };
    F->cdsLines->AfterOpen = [this](TDataSet* D) { frEditorcdsLinesAfterOpen(D); };
    F->cdsLines->AfterRefresh = [this](TDataSet* D) { frEditorcdsLinesAfterRefresh(D); };
    F->cdsLinesZCBudget_LU->OnGetText = [this](TField* S, std::string& Text, bool Display) {
        frEditorcdsLinesZCBudget_LUGetText(S, Text, Display);
    };
    F->Grid->OnGetCellParams = [this](TObject* S, TColumnEh* C, TFont* Font, TColor& Background,
                                      TGridDrawState State) {
        frEditorGridGetCellParams(S, C, Font, Background, State);
    };
    F->Grid->OnGetFooterParams = [this](TObject* S, int DataCol, int Row, TColumnEh* C, TFont* Font,
                                        TColor& Background, TAlignment& Alignment,
                                        TGridDrawState State, std::string& Text) {
        frEditorGridGetFooterParams(S, DataCol, Row, C, Font, Background, Alignment, State, Text);
    };
    F->Grid->OnTitleClick = [this](TColumnEh* C) { frEditorGridTitleClick(C); };
    F->SetupGridAction->OnExecute = [this](TObject* S) { frEditorSetupGridActionExecute(S); };
    F->SetupGridAction->SetVisible(false);
    // Save and cancel now enter through the form, which calls the frame's own SaveActionExecute
    // and CancelActionExecute itself. Calling the action from there instead would come back to the
    // form's handler.
    F->SaveAction->OnExecute = [this](TObject* S) { frEditorSaveActionExecute(S); };
    F->CancelAction->OnExecute = [this](TObject* S) { frEditorCancelActionExecute(S); };
    // Enter stores the value that exit compares with, so the two handlers have to be bound as a
    // pair.
    for (TTzNumEdit* Edit : FFundEditArray) {
        Edit->OnEnter = [this](TObject* S) { edtFundAmountEnter(S); };
        Edit->OnExit = [this](TObject* S) { edtFundAmountExit(S); };
    }
    for (TTzNumEdit* Edit : edtLevelling) {
        Edit->OnEnter = [this](TObject* S) { edtLevelling1Enter(S); };
        Edit->OnExit = [this](TObject* S) { edtLevelling1Exit(S); };
    }
    actRecalcForms->OnExecute = [this](TObject* S) { actRecalcFormsExecute(S); };
    actSetPrecisionLeveling->OnExecute = [this](TObject* S) { actSetPrecisionLevelingExecute(S); };
}

// ---- Save and cancel ----

void TfrmZCFFPGrantList::frEditorSaveActionExecute(TObject* Sender) {
    // A refusal leaves the edited lines as they are: nothing is saved and nothing is reloaded.
    if (!ValidateBeforeSave())
        return;
    frEditor->SaveActionExecute(Sender);
    RefreshData();
}

void TfrmZCFFPGrantList::frEditorCancelActionExecute(TObject* Sender) {
    frEditor->CancelActionExecute(Sender);
    RefreshData();
}

bool TfrmZCFFPGrantList::ValidateBeforeSave() {
    // These two calls return nothing that is used here, so they can stop the save only by
    // throwing. They run before any question is put to the user.
    CheckAmountsPositive();
    CheckCalcFormCycles();
    // The regional rules apply only when the setting is on, and a refusal there skips the fund
    // questions.
    if (IsWrelArmChecksEnabled() && !ArmChecks())
        return false;
    return CheckFunds();
}

// ---- Fund balance ----

bool TfrmZCFFPGrantList::CheckFunds() {
    const Currency Fund = edtFundAmount->Value();
    Currency Parts;
    // Parts the fund does not use are left out, so a value remaining in a hidden edit cannot upset
    // the balance.
    for (int P = 1; P <= PartCount; ++P)
        if (PartVisible(P))
            Parts += edtFund[static_cast<size_t>(P - 1)]->Value();
    if (Parts != Fund &&
        !AcceptedFundQuestion("Значение поля \"Объем фонда\" не равно сумме значений полей его "
                              "составляющих. Продолжить?"))
        return false;

    TField* Grant = frEditor->cdsLinesLineFundAmount;
    // The grant column leaves out level 5 lines when FCalcTotalByFund is set, while the part
    // columns below count them in either case.
    if (GetFieldSum(Grant, FCalcTotalByFund) != Fund &&
        !AcceptedFundQuestion(std::string("Значение поля \"Объем фонда\" не равно итоговому "
                                          "значению колонки \"") +
                              Grant->DisplayLabel() + "\". Продолжить?"))
        return false;

    for (int P = 1; P <= PartCount; ++P) {
        if (!PartVisible(P))
            continue;
        const std::string SumField = GetPartSumFieldName(P);
        if (GetFieldSum(SumField, false) == edtFund[static_cast<size_t>(P - 1)]->Value())
            continue;
        // The grid may have no column for this field; the question then names the field itself.
        const TColumnEh* Column = frEditor->Grid->ColumnByNameWithoutException(SumField);
        const std::string Title = Column != nullptr ? Column->Title()->Caption() : SumField;
        if (!AcceptedFundQuestion("Значение поля \"" + Title + "\" не равно итоговому" +
                                  " значению соответствующей колонки. Продолжить?"))
            return false;
    }
    return true;
}

// ---- Column sums ----

Currency TfrmZCFFPGrantList::GetFieldSum(const std::string& FieldName, bool ExcludeMunicipal) {
    return GetFieldSum(frEditor->cdsLines->FieldByName(FieldName), ExcludeMunicipal);
}

Currency TfrmZCFFPGrantList::GetFieldSum(TField* Field, bool ExcludeMunicipal) {
    // A one-element list lets a single field use the same walk, line filter and rounding as a
    // group of fields.
    TFieldArr Fields{{Field, Currency()}};
    GetFieldsSum(Fields, ExcludeMunicipal);
    return Fields.front().Sum;
}

// The total lines of a fund that totals by fund repeat their group's lines:
// counted, they would count every amount twice.
void TfrmZCFFPGrantList::GetFieldsSum(TFieldArr& AFields, bool ExcludeMunicipal) {
    // Adds to the sums already in AFields, so callers pass them in as zero. Several fields share
    // one walk over the lines. A closed dataset is not an error: the sums just keep their starting
    // value and are rounded.
    TNDataSet* Lines = frEditor->cdsLines;
    if (Lines->Active()) {
        // The guards are undone in reverse order, also when the walk throws: calculated fields
        // come back first, then the cursor position, then the bound controls. The user therefore
        // does not see the cursor move.
        TControlsDisabled<TNDataSet> Disabled(*Lines);
        TCursorKeeper<TNDataSet> Cursor(*Lines);
        FDataSetLazyCache->DisableCalcFields();
        TScopeExit CacheBack([this] { FDataSetLazyCache->EnableCalcFields(); });
        TField* Level = frEditor->cdsLinesBUDGET_LEVEL;
        for (Lines->First(); !Lines->Eof(); Lines->Next()) {
            // Level is read afresh on each line because the field object always shows the current
            // record.
            const std::string LineLevel = Level->AsString();
            if (IsTotalLine(LineLevel) || (ExcludeMunicipal && LineLevel == "5"))
                continue;
            for (TFieldRec& Rec : AFields)
                Rec.Sum += FieldAmount(Rec.Field);
        }
    }
    for (TFieldRec& Rec : AFields)
        Rec.Sum = RoundSum(Rec.Sum);
}

// Rounds to cents with ties away from zero, unlike RoundToCents: 0.125 becomes 0.13 here and
// -0.125 becomes -0.13. The column totals use this rule and the regional checks the other, so the
// two are not interchangeable.
Currency TfrmZCFFPGrantList::RoundSum(Currency X) {
    const int64_t Cents = X.Raw() / 100;
    const int64_t Rest = X.Raw() % 100;
    int64_t Result = Cents;
    if (Rest >= 50)
        ++Result;
    else if (Rest <= -50)
        --Result;
    return Currency::FromRaw(Result * 100);
}

// ---- Regional checks ----

bool TfrmZCFFPGrantList::ArmChecks() {
    TNDataSet* Lines = frEditor->cdsLines;
    TfrZCFFPGrantEditor* F = frEditor;
    Currency Total;
    if (Lines->Active()) {
        // The cursor, the controls and the calculation come back however the walk ends.
        TControlsDisabled<TNDataSet> Disabled(*Lines);
        TCursorKeeper<TNDataSet> Cursor(*Lines);
        FDataSetLazyCache->DisableCalcFields();
        TScopeExit CacheBack([this] { FDataSetLazyCache->EnableCalcFields(); });
        TField* Norm = Lines->FieldByName("NORM2_TOTAL");
        for (Lines->First(); !Lines->Eof(); Lines->Next()) {
            // Total lines would count their group's amounts a second time in Total.
            if (IsTotalLine(F->cdsLinesBUDGET_LEVEL->AsString()))
                continue;
            const Currency Amount = FieldAmount(Norm);
            // The question comes up once for each offending line, so several lines mean several
            // dialogs. A null grant counts as zero, and any positive normative amount exceeds it.
            if (Amount > FieldAmount(F->cdsLinesLineFundAmount) &&
                !AcceptedRegionalQuestion("Сумма доп. норматива для взаимодействующего бюджета " +
                                          F->cdsLinesZCBudget_LU->AsString() +
                                          " превышает объем дотаций. Продолжить?"))
                return false;
            // An accepted line still counts towards the total compared with the limit below.
            Total += Amount;
        }
    }

    // Both sides are rounded by the same rule before comparing, so differences below a cent that
    // vanish in rounding raise no question. Equal amounts pass.
    Total = RoundToCents(Total);
    const Currency Limit = RoundToCents(edt10Percent->Value());
    if (Limit < Total &&
        !AcceptedRegionalQuestion("Итоговое значение колонки \"Сумма\" <" + RegionalAmount(Total) +
                                  "> превышает предельный объем " +
                                  "(предельное значение передаваемого в МО налога) <" +
                                  RegionalAmount(Limit) + ">. Продолжить?"))
        return false;
    // Zero and negative rests pass without a question.
    if (edtRest->Value() > Currency() &&
        !AcceptedRegionalQuestion("Нераспределенный остаток <" +
                                  RegionalAmount(RoundToCents(edtRest->Value())) +
                                  "> должен быть отрицательным или равным нулю. Продолжить?"))
        return false;
    return true;
}

// ---- Amount edits ----

void TfrmZCFFPGrantList::edtFundAmountEnter(TObject* Sender) {
    if (auto* Edit = dynamic_cast<TTzNumEdit*>(Sender))
        FOldFundAmount = Edit->Value();
}

void TfrmZCFFPGrantList::edtFundAmountExit(TObject* Sender) {
    // Leaving the edit without a change does nothing, so tabbing through the amounts neither marks
    // the data modified nor starts a recalculation.
    auto* Edit = dynamic_cast<TTzNumEdit*>(Sender);
    if (Edit == nullptr || Edit->Value() == FOldFundAmount)
        return;
    // The new value becomes the reference at once, so a second exit without another enter does not
    // repeat the work.
    FOldFundAmount = Edit->Value();
    frEditor->SetModified(true);
    const TCalcFormHelperItem* Item = CalcFormHelperList.GetByObj(Edit);
    PlanningUtils::SetCalcFormButtonState(Client_utils::GetButtonEdit(Edit, 0),
                                          Item->IsCalculated());
    // The edit just typed in is excluded, because recalculating its own form could replace the
    // amount the user has entered.
    RecalcForms(Edit);
}

// Reopens the calculation form of each fund edit whose button has tag 1, except Excluded; null
// excludes none. The cycle check comes first, before the cursor changes or any form opens.
void TfrmZCFFPGrantList::RecalcForms(TObject* Excluded) {
    CheckCalcFormCycles();
    TScreen* Display = Screen();
    // The previous cursor is captured here, before the hourglass is set, and comes back even if a
    // calculation throws.
    TScopeExit CursorBack([Display, Was = Display->Cursor()] { Display->SetCursor(Was); });
    Display->SetCursor(crHourGlass);
    // Forms that use each other's results settle in the second pass.
    for (int Pass = 0; Pass < 2; ++Pass)
        for (TTzNumEdit* Edit : FFundEditArray)
            if (Edit != Excluded &&
                PlanningUtils::GetComponentTag(Client_utils::GetButtonEdit(Edit, 0)) == 1)
                OpenCalcForm(Edit, true);
}

void TfrmZCFFPGrantList::actRecalcFormsExecute(TObject*) {
    RecalcForms(nullptr);
}

// ---- Levelling criteria ----

void TfrmZCFFPGrantList::edtLevelling1Enter(TObject* Sender) {
    if (auto* Edit = dynamic_cast<TTzNumEdit*>(Sender))
        FOldLevellingAmount = Edit->Value();
}

// Unlike a fund amount, a changed criterion only marks the data modified; the calculation forms
// are not run again from here.
void TfrmZCFFPGrantList::edtLevelling1Exit(TObject* Sender) {
    auto* Edit = dynamic_cast<TTzNumEdit*>(Sender);
    if (Edit == nullptr || Edit->Value() == FOldLevellingAmount)
        return;
    FOldLevellingAmount = Edit->Value();
    frEditor->SetModified(true);
}

void TfrmZCFFPGrantList::actSetPrecisionLevelingExecute(TObject*) {
    // The edit is the one the popup menu was opened on, so the action does nothing when the menu
    // has no number edit behind it.
    auto* Edit = dynamic_cast<TTzNumEdit*>(ppmPrecisionLevel->PopupComponent());
    if (Edit == nullptr)
        return;
    int32_t Decimals = Edit->Decimals();
    const bool Chosen = ZCFFGrant_InputPrecision_Form::InputPrecision(
        Decimals, "Точнось критерия выравнивания", 8, [](TfrmZCFFGrant_InputPrecision& Dialog) {
            // The limits are set on the dialog through this callback, which keeps the choice
            // between 0 and 4 decimals.
            Dialog.SpinEdit->SetMinValue(0);
            Dialog.SpinEdit->SetMaxValue(4);
        });
    if (Chosen)
        PlanningUtils::SetFieldPrecision(Edit, Decimals);
}
