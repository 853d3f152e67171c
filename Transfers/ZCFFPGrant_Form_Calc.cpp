// The calculation menu's commands: which piece is calculated, on which road
// (a calculation sheet, or the piece's Excel book), with which parameters;
// and the rule that parts are calculated in order.

#include "Transfers/ZCFFPGrant_Form.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

// A sub-item of a piece's item (the item under the menu's root has a parent
// whose own parent is none).
bool IsSubItem(const TMenuItem* Item) {
    return Item->Parent() != nullptr && Item->Parent()->Parent() != nullptr;
}

// The piece's menu item Sender stands for: the parent of a sub-item, or the
// item itself when it offers no sub-items. Null for anything else.
TMenuItem* PieceItem(TObject* Sender) {
    auto* Item = dynamic_cast<TMenuItem*>(Sender);
    if (Item == nullptr || Item->Count() > 0)
        return nullptr;
    return IsSubItem(Item) ? Item->Parent() : Item;
}

// The template a sub-item names; the piece's own item names none.
std::string TemplateOf(TObject* Sender) {
    const auto* Item = dynamic_cast<const TMenuItem*>(Sender);
    return Item != nullptr && IsSubItem(Item) ? Item->Hint() : std::string();
}

const TFFPGrantPiece PartPieces[TfrmZCFFPGrantList::PartCount] = {
    TFFPGrantPiece::Part1, TFFPGrantPiece::Part2, TFFPGrantPiece::Part3, TFFPGrantPiece::Part4,
    TFFPGrantPiece::Part5};

} // namespace

namespace ZCFFPGrant_Form {

// Books were calculated for the first planning year only: a later year, or a
// template chosen, goes to the sheet.
TPieceRoute PieceRoute(bool CustomCalc, bool SheetExists, bool BookStored, bool FirstYear,
                       bool TemplateChosen) {
    if (!CustomCalc)
        return {.Book = true};
    const bool OpenBook = !SheetExists && BookStored && FirstYear && !TemplateChosen;
    return {.Sheet = true, .ShowSheet = !OpenBook, .Book = OpenBook};
}

} // namespace ZCFFPGrant_Form

void TfrmZCFFPGrantList::mnuPart1Click(TObject* Sender) {
    const TMenuItem* Item = PieceItem(Sender);
    const auto Found = std::find(mnuPart.begin(), mnuPart.end(), Item);
    if (Item == nullptr || Found == mnuPart.end())
        return;
    const int PartNo = static_cast<int>(Found - mnuPart.begin()) + 1;
    CheckPreviousPartCalculated(PartNo);
    FGlobalPartNo = PartNo;
    const std::string Sum = GetPartSumFieldName(PartNo);
    RunPieceCalculation(Sender, PartPieces[PartNo - 1], "ARM_" + Sum,
                        "PARAM_ID=ARM_" + Sum + ",PARTNO=" + IntToStr(PartNo));
}

void TfrmZCFFPGrantList::mnuAddNormClick(TObject* Sender) {
    RunPieceCalculation(Sender, TFFPGrantPiece::AddNorm, "ARM_ADITIONALNORM",
                        "PARAM_ID=ARM_ADITIONALNORM");
}

void TfrmZCFFPGrantList::mnuNegTransClick(TObject* Sender) {
    RunPieceCalculation(Sender, TFFPGrantPiece::NegTrans, "ARM_NEGTRANSFERT",
                        "PARAM_ID=ARM_NEGTRANSFERT");
}

void TfrmZCFFPGrantList::mnuBudgProvisionClick(TObject* Sender) {
    RunPieceCalculation(Sender, TFFPGrantPiece::BudgProvision, "BUDGPROVISION",
                        "PARAM_ID=BUDGPROVISION");
}

// The fund amount has no Excel book: without calculation sheets there is nothing to run.
void TfrmZCFFPGrantList::mnuFundAmountClick(TObject* Sender) {
    if (!IsCustomCalcEnabled())
        return;
    SetHelpersLink();
    GetCalcBook(TemplateOf(Sender), "PARAM_ID=ARM_FUNDAMOUNT", true);
}

// The budget corrections are calculated in their Excel books only: with
// calculation sheets on, no sheet of theirs takes their results back, so the
// commands do nothing rather than open a sheet whose results would be lost.
void TfrmZCFFPGrantList::N7Click(TObject*) {
    if (!IsCustomCalcEnabled() && BudgCorrect2XLHelper)
        BudgCorrect2XLHelper->XLEdit(true, false);
}

void TfrmZCFFPGrantList::N8Click(TObject*) {
    if (!IsCustomCalcEnabled() && BudgCorrect3XLHelper)
        BudgCorrect3XLHelper->XLEdit(true, false);
}

void TfrmZCFFPGrantList::RunPieceCalculation(TObject* Sender, TFFPGrantPiece Piece,
                                             const std::string& SheetName,
                                             const std::string& Params) {
    TExcelHelper* Book = XLHelper(Piece);
    const bool CustomCalc = IsCustomCalcEnabled();
    if (CustomCalc)
        SetHelpersLink();
    const std::string Template = TemplateOf(Sender);
    const ZCFFPGrant_Form::TPieceRoute Route = ZCFFPGrant_Form::PieceRoute(
        CustomCalc, CustomCalc && IsCustomCalcCurrentSheetEnabled(SheetName),
        Book != nullptr && Book->HasCalcBook(), StrToInt64Def(VarToStr(FOldPeriodValue), 0) == 0,
        !Template.empty());
    if (Route.Sheet)
        GetCalcBook(Template, Params, Route.ShowSheet);
    if (Route.Book && Book != nullptr)
        Book->XLEdit(true, false);
}

void TfrmZCFFPGrantList::CheckPreviousPartCalculated(int PartNo) {
    int Previous = PartNo - 1;
    while (Previous >= 1 && Trim(GetPartName(Previous)).empty())
        --Previous;
    if (Previous < 1)
        return;
    TNDataSet& Lines = *frEditor->cdsLines;
    TField* Sum = Lines.FindField(GetPartSumFieldName(Previous));
    if (Sum == nullptr)
        return;
    {
        TCursorKeeper<TDataSet> Position(Lines);
        TControlsDisabled<TDataSet> Controls(Lines);
        for (Lines.First(); !Lines.Eof(); Lines.Next())
            if (!Sum->IsNull() && Sum->AsCurrency() != Currency())
                return;
    }
    throw Exception(std::string("Прежде, чем рассчитать суммы") +
                    (FDistributionOnStage
                         ? " этого этапа, необходимо рассчитать суммы предыдущего видимого этапа"
                         : " этой части, необходимо рассчитать суммы предыдущей видимой части"));
}
