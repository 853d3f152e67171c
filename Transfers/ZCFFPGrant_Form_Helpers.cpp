// The helpers of the grant's pieces: the calculation sheets with their
// object names and links, the helper fields by piece, and the switches that
// tell which road a piece takes.

#include "Transfers/ZCFFPGrant_Form.h"

#include "platform/spreadsheet/Ssutils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/Utils.h"

namespace ZCFFPGrantHelpers {

// The maker is built on the first call, and each later call returns the same object. The reference
// is mutable, so a change made through it is seen by later callers.
TFFPGrantHelperMaker& HelperMaker() {
    static TFFPGrantHelperMaker Maker;
    return Maker;
}

} // namespace ZCFFPGrantHelpers

namespace {

// The sheets of the workstation in the order of the helpers' table: sheet
// name (also the link suffix and the helper's object name after
// "ZC_FFPGRANT:"), the template key, and whether GetSheetHelper finds it.
struct TSheetRow {
    TFFPGrantPiece Piece;
    const char* SheetName;
    // Empty for the two correction sheets; it is not read there because their ByName is false.
    const char* TemplateKey;
    // Also decides whether GetSheetTemplateName answers for the sheet.
    bool ByName;
};

// A piece needs a row here to get a sheet helper, and each piece in LinkOrder must have one, since
// SetHelpersLink uses the row it looks up without a null test. The five parts share one template
// key.
const TSheetRow SheetRows[] = {
    {TFFPGrantPiece::Part1, "ARM_PART1_SUM", "customcalc.templates.zc.zcffpgrant.parts", true},
    {TFFPGrantPiece::Part2, "ARM_PART2_SUM", "customcalc.templates.zc.zcffpgrant.parts", true},
    {TFFPGrantPiece::Part3, "ARM_PART3_SUM", "customcalc.templates.zc.zcffpgrant.parts", true},
    {TFFPGrantPiece::Part4, "ARM_PART4_SUM", "customcalc.templates.zc.zcffpgrant.parts", true},
    {TFFPGrantPiece::Part5, "ARM_PART5_SUM", "customcalc.templates.zc.zcffpgrant.parts", true},
    {TFFPGrantPiece::AddNorm, "ARM_ADITIONALNORM", "customcalc.templates.zc.zcffpgrant.addnorm",
     true},
    {TFFPGrantPiece::FundAmount, "ARM_FUNDAMOUNT", "customcalc.templates.zc.zcffpgrant.fundamount",
     true},
    {TFFPGrantPiece::NegTrans, "ARM_NEGTRANSFERT",
     "customcalc.templates.zc.zcffpgrant.negtransfert", true},
    {TFFPGrantPiece::BudgProvision, "BUDGPROVISION", "customcalc.templates.zc.zcffpgrant.budgprov",
     true},
    {TFFPGrantPiece::BudgCorrect2, "ARM_BUDGCORRECT2", "", false},
    {TFFPGrantPiece::BudgCorrect3, "ARM_BUDGCORRECT3", "", false},
};

// The order in which the links are set.
const TFFPGrantPiece LinkOrder[] = {
    TFFPGrantPiece::Part1,        TFFPGrantPiece::Part2,        TFFPGrantPiece::Part3,
    TFFPGrantPiece::Part4,        TFFPGrantPiece::Part5,        TFFPGrantPiece::AddNorm,
    TFFPGrantPiece::NegTrans,     TFFPGrantPiece::FundAmount,   TFFPGrantPiece::BudgProvision,
    TFFPGrantPiece::BudgCorrect2, TFFPGrantPiece::BudgCorrect3,
};

const TSheetRow* SheetRowOf(TFFPGrantPiece Piece) {
    for (const TSheetRow& Row : SheetRows)
        if (Row.Piece == Piece)
            return &Row;
    return nullptr;
}

} // namespace

// Returns the owning pointer by reference, so a caller can replace or reset the helper of a piece.
// The fund amount has no Excel helper and ends in the exception below.
std::unique_ptr<TExcelHelper>& TfrmZCFFPGrantList::XLHelperField(TFFPGrantPiece Piece) {
    switch (Piece) {
    case TFFPGrantPiece::Part1:
        return Part1XLHelper;
    case TFFPGrantPiece::Part2:
        return Part2XLHelper;
    case TFFPGrantPiece::Part3:
        return Part3XLHelper;
    case TFFPGrantPiece::Part4:
        return Part4XLHelper;
    case TFFPGrantPiece::Part5:
        return Part5XLHelper;
    case TFFPGrantPiece::AddNorm:
        return AddNormXLHelper;
    case TFFPGrantPiece::NegTrans:
        return NegTransXLHelper;
    case TFFPGrantPiece::BudgProvision:
        return BudgProvisionXLHelper;
    case TFFPGrantPiece::BudgCorrect2:
        return BudgCorrect2XLHelper;
    case TFFPGrantPiece::BudgCorrect3:
        return BudgCorrect3XLHelper;
    case TFFPGrantPiece::FundAmount:
        break;
    }
    throw EInvalidOperation("Объем фонда не рассчитывается в книге Excel");
}

// Unlike XLHelperField this has a field for each piece, the fund amount included, so loops over
// SheetRows need no special case.
std::unique_ptr<IFFPGrantCalcSheet>& TfrmZCFFPGrantList::SSHelperField(TFFPGrantPiece Piece) {
    switch (Piece) {
    case TFFPGrantPiece::Part1:
        return Part1SSHelper;
    case TFFPGrantPiece::Part2:
        return Part2SSHelper;
    case TFFPGrantPiece::Part3:
        return Part3SSHelper;
    case TFFPGrantPiece::Part4:
        return Part4SSHelper;
    case TFFPGrantPiece::Part5:
        return Part5SSHelper;
    case TFFPGrantPiece::AddNorm:
        return AddNormSSHelper;
    case TFFPGrantPiece::FundAmount:
        return FundAmountSSHelper;
    case TFFPGrantPiece::NegTrans:
        return NegTransSSHelper;
    case TFFPGrantPiece::BudgProvision:
        return BudgProvisionSSHelper;
    case TFFPGrantPiece::BudgCorrect2:
        return BudgCorrect2SSHelper;
    case TFFPGrantPiece::BudgCorrect3:
        return BudgCorrect3SSHelper;
    }
    // Reached only by a value outside the enumerators listed above.
    return BudgCorrect3SSHelper;
}

// The fund amount is answered with null before the lookup, which would throw for it. The caller
// gets a borrowed pointer; the form keeps ownership.
TExcelHelper* TfrmZCFFPGrantList::XLHelper(TFFPGrantPiece Piece) const {
    if (Piece == TFFPGrantPiece::FundAmount)
        return nullptr;
    return const_cast<TfrmZCFFPGrantList*>(this)->XLHelperField(Piece).get();
}

// Borrowed pointer, null while the piece has no helper. It must not be kept across
// CreateSheetHelpers or FreeSheetHelpers, which destroy the object. The const_cast only lets the
// lookup be shared; nothing is changed here.
IFFPGrantCalcSheet* TfrmZCFFPGrantList::SSHelper(TFFPGrantPiece Piece) const {
    return const_cast<TfrmZCFFPGrantList*>(this)->SSHelperField(Piece).get();
}

// ---- Calculation sheets ----

void TfrmZCFFPGrantList::FreeSheetHelpers() {
    for (const TSheetRow& Row : SheetRows)
        SSHelperField(Row.Piece).reset();
}

// The old helpers go first, so without a CalcSheet maker the form is left with none rather than
// with those of the previous load. Part1 gets the object name "ZC_FFPGRANT:ARM_PART1_SUM". Links
// are not set here: SetHelpersLink must follow, as it does in RefreshData.
void TfrmZCFFPGrantList::CreateSheetHelpers() {
    FreeSheetHelpers();
    if (!FHelperMaker.CalcSheet)
        return;
    for (const TSheetRow& Row : SheetRows)
        SSHelperField(Row.Piece) = FHelperMaker.CalcSheet(
            GetObj(), frEditor->cdsLines, std::string("ZC_FFPGRANT:") + Row.SheetName);
}

// The links follow the accepted filter: "ZC_FFPGRANT=" fund ";" version ";" year ";" sheet.
void TfrmZCFFPGrantList::SetHelpersLink() {
    // The third part is the item index of the period box, not a calendar year, and 0 when it is
    // not a number. Fund 7, version 3 and index 2 give "ZC_FFPGRANT=7;3;2;ARM_PART1_SUM" for the
    // first part.
    const std::string Prefix = "ZC_FFPGRANT=" + VarToStr(FOldFundValue) + ";" +
                               VarToStr(FOldVerValue) + ";" +
                               IntToStr(StrToInt64Def(VarToStr(FOldPeriodValue), 0));
    // Pieces without a helper are skipped, so the call does nothing when no sheets were created.
    for (TFFPGrantPiece Piece : LinkOrder)
        if (IFFPGrantCalcSheet* Sheet = SSHelper(Piece))
            Sheet->SetLink(Prefix + ";" + SheetRowOf(Piece)->SheetName);
}

// Null has three causes: an unknown name, a sheet kept out by ByName such as "ARM_BUDGCORRECT2",
// or a known sheet whose helper was not created. Callers must test the result.
IFFPGrantCalcSheet* TfrmZCFFPGrantList::GetSheetHelper(const std::string& SheetName) const {
    for (const TSheetRow& Row : SheetRows)
        if (Row.ByName && SheetName == Row.SheetName)
            return SSHelper(Row.Piece);
    return nullptr;
}

// Gives an empty string for an unknown name and for the correction sheets; otherwise the template
// comes from the system parameter, with an empty default.
std::string TfrmZCFFPGrantList::GetSheetTemplateName(const std::string& SheetName) const {
    for (const TSheetRow& Row : SheetRows)
        if (Row.ByName && SheetName == Row.SheetName)
            return SysDM().GetSysParamValue(Row.TemplateKey, false, "");
    return {};
}

// A function set in the maker overrides the general spreadsheet switch. RefreshData asks this
// before it creates the sheets.
bool TfrmZCFFPGrantList::IsCustomCalcEnabled() const {
    return FHelperMaker.CustomCalcEnabled ? FHelperMaker.CustomCalcEnabled()
                                          : Ssutils::IsCustomCalcEnabled();
}

// True only when three things hold: custom calculation is on, the sheet has a helper that can be
// found by name, and that helper has a calculation book.
bool TfrmZCFFPGrantList::IsCustomCalcCurrentSheetEnabled(const std::string& SheetName) const {
    const bool Enabled = IsCustomCalcEnabled();
    IFFPGrantCalcSheet* Sheet = GetSheetHelper(SheetName);
    return Sheet != nullptr && Sheet->HasCalcBook() && Enabled;
}

// Only the exact value "1" switches the checks on; an absent parameter reads as empty and leaves
// them off.
bool TfrmZCFFPGrantList::IsWrelArmChecksEnabled() const {
    return SysDM().GetSysParamValue("zelcor.armchecks", false, "") == "1";
}

// A filter handed in by the host becomes the accepted one and is loaded.
void TfrmZCFFPGrantList::loadFilterParams(const std::string& Params, bool) {
    // Params is a comma-separated list of name=value pairs. A name that is absent leaves its edit
    // as it stands, so the host may hand over only part of the filter.
    TStringList Filter;
    Filter.SetCommaText(Params);
    if (Filter.IndexOfName("CCFilter.Фонд Параметр") >= 0)
        edtZCFund->SetValue(Variant(Filter.Values("CCFilter.Фонд Параметр")));
    if (Filter.IndexOfName("CCFilter.Версия зелькора Параметр") >= 0)
        edtZCVer->SetValue(Variant(Filter.Values("CCFilter.Версия зелькора Параметр")));
    if (Filter.IndexOfName("CCFilter.Выпадающий список Период Параметр") >= 0)
        edtPeriod->SetItemIndex(
            StrToInt(Filter.Values("CCFilter.Выпадающий список Период Параметр")));
    // The accepted values are read back from the edits, not from Params, so a part the host left
    // out is accepted with its current value.
    FOldFundValue = edtZCFund->Value();
    FOldVerValue = edtZCVer->Value();
    FOldPeriodValue = Variant(static_cast<int64_t>(edtPeriod->ItemIndex()));
    // Must come after the three assignments, because the load reads the accepted values and not
    // the edits alone. If the user declines to lose unsaved lines, RefreshData puts the previous
    // filter back into both.
    RefreshData();
    // A rollback returns to the lines now shown, not to a filter before the hand-over.
    SaveRollbackValues();
}
