// The calculation sheets and Excel books of the value columns: the helpers
// made for the accepted filter, their links and the columns' sub-menus.

#include "Indicators/ZCParamValList_Form.h"

#include "platform/rtl/SysUtils.h"
#include "platform/spreadsheet/Ssutils.h"

namespace {

using ZCParamValHelpers::ParamValHelperFactory;

// The index of a column as the helpers' names and links write it.
std::string ColumnIndex(int N) {
    return IntToStr(N);
}

} // namespace

bool TfrmZCParamValList::IsCustomCalcEnabled() const {
    return Ssutils::IsCustomCalcEnabled();
}

IParamValSheetHelper* TfrmZCParamValList::SheetHelper(int Index) const {
    return Index >= 1 && Index <= ParamValNPColumn ? SSHelper[static_cast<size_t>(Index)].get()
                                                    : nullptr;
}

IParamValBookHelper* TfrmZCParamValList::BookHelper(int Index) const {
    return Index >= 1 && Index <= ParamValNPColumn ? XLHelper[static_cast<size_t>(Index)].get()
                                                    : nullptr;
}

// ---- Excel books ----

void TfrmZCParamValList::CreateExcelHelpers() {
    FreeExcelHelpers();
    const TParamValHelperFactory& Factory = ParamValHelperFactory();
    if (!Factory.NewBookHelper)
        return;
    const std::string Type = IntToStr(FParamValTypeID);
    const bool Investment = FParamValTypeID == 5;
    TDataSet* Rows = frEditor->cdsLines;
    for (int N = 1; N <= ParamValNPColumn; ++N) {
        TParamValBookSpec Spec;
        Spec.Keys = {FOldFundValue, FOldVerValue, Variant(Type), FOldDeptAffiliationValue};
        Spec.CalcParamID = ColumnIndex(N);
        Spec.TemplateKey = Investment ? "zelcor.xl.paramval_type5_template"
                                      : "zelcor.xl.default_paramval_template";
        Spec.Headers = {{"ИмяСправочника", "CAPTION"},
                        {"ИмяСтолбца", "PARAMNAME"},
                        {"Фонд", "ZC_FUND_NAME"},
                        {"Версия", "ZC_VER_NAME"}};
        Spec.ColumnHeaders = {{"КолонкаБюджета", "ZCBudget_LU"}};
        Spec.KeyFields = "ZC_BUDGET_ID";
        if (Investment) {
            Spec.Headers.emplace_back("Отрасль", "PL_DEPTAFFILIATION_NAME");
            Spec.ColumnHeaders.emplace_back("КолонкаИнвестиционныйПроект", "ZCInvestmentProject_LU");
            Spec.KeyFields += ",ZC_INVESTMENT_PROJECT_ID";
            Spec.Params = "ADD_INVESTMENT_PROJECT_COLUMN=1";
        }
        const std::string Amount =
            N <= ParamValColumnCount ? "PARAMVAL" + IntToStr(N) + "_TOTAL"
                                     : (FParamValTypeID == 2 ? "NPAMOUNT" : std::string());
        Spec.AmtColumns = {{"Сумма", Amount}};
        Spec.ObjectName = "CalcBook" + ColumnIndex(N);
        XLHelper[static_cast<size_t>(N)] = Factory.NewBookHelper(GetObj(), Rows, Spec);
    }
    const auto AmountBook = [&](const char* Index) {
        TParamValBookSpec Spec;
        Spec.Keys = {FOldFundValue, FOldVerValue, Variant(Type), Variant::MakeNull()};
        Spec.CalcParamID = Index;
        Spec.TemplateKey = "zelcor.xl.default_paramval_template";
        Spec.Headers = {{"ИмяСправочника", "CAPTION"}, {"Фонд", "ZC_FUND_NAME"}, {"Версия", "ZC_VER_NAME"}};
        Spec.ColumnHeaders = {{"КолонкаБюджета", "ZCBudget_LU"}};
        Spec.AmtColumns = {{"Сумма", "VALAMOUNT"}};
        Spec.KeyFields = "ZC_BUDGET_ID";
        Spec.ObjectName = std::string("CalcBook_") + Index;
        return Factory.NewBookHelper(GetObj(), Rows, Spec);
    };
    if (FParamValTypeID == 1)
        XLHelperIBR = AmountBook("IBR");
    else if (FParamValTypeID == 2)
        XLHelperINP = AmountBook("INP");
}

void TfrmZCParamValList::FreeExcelHelpers() {
    for (auto& Helper : XLHelper)
        Helper.reset();
    XLHelperIBR.reset();
    XLHelperINP.reset();
}

// ---- Calculation sheets ----

void TfrmZCParamValList::CreateSpreadSheetHelpers() {
    FreeSpreadSheetHelpers();
    const TParamValHelperFactory& Factory = ParamValHelperFactory();
    if (!Factory.NewSheetHelper)
        return;
    const std::string Prefix = "ZC_PARAMVAL:PARAMVALTYPE=" + IntToStr(FParamValTypeID) + "_";
    TDataSet* Rows = frEditor->cdsLines;
    for (int N = 1; N <= ParamValNPColumn; ++N)
        SSHelper[static_cast<size_t>(N)] = Factory.NewSheetHelper(GetObj(), Rows, Prefix + ColumnIndex(N));
    SSHelperIBR = Factory.NewSheetHelper(GetObj(), Rows, Prefix + "IBR");
    SSHelperINP = Factory.NewSheetHelper(GetObj(), Rows, Prefix + "INP");
    FSSHelpersInited = true;
}

void TfrmZCParamValList::FreeSpreadSheetHelpers() {
    for (auto& Helper : SSHelper)
        Helper.reset();
    SSHelperIBR.reset();
    SSHelperINP.reset();
}

std::string TfrmZCParamValList::CalcSheetLinkBase() const {
    std::string Base = "ZCPARAMVAL=" + IntToStr(FParamValTypeID) + ";" + VarToStr(FOldFundValue) +
                       ";" + VarToStr(FOldVerValue) + ";" +
                       IntToStr(StrToInt64Def(VarToStr(FOldPeriodValue), -1)) + ";";
    if (edtDeptAffiliation->Visible())
        Base += VarToStr(FOldDeptAffiliationValue) + ";";
    if (edtExpenseType->Visible() && !VarIsNull(FOldExpenseTypeValue))
        Base += VarToStr(FOldExpenseTypeValue) + ";";
    return Base;
}

void TfrmZCParamValList::SetCalcSheetLinks() {
    const std::string Base = CalcSheetLinkBase();
    for (int N = 1; N <= ParamValNPColumn; ++N)
        if (IParamValSheetHelper* Helper = SSHelper[static_cast<size_t>(N)].get())
            Helper->SetLink(Base + ColumnIndex(N));
    if (SSHelperIBR)
        SSHelperIBR->SetLink(Base + ";IBR");
    if (SSHelperINP)
        SSHelperINP->SetLink(Base + ";INP");
}

void TfrmZCParamValList::BuildTemplateSubMenu(TMenuItem* /*Item*/, const std::string& /*Index*/) {
    // Without calculation sheets the column items have no templates; the
    // templates come with the sheets' own menu.
    if (!FSSHelpersInited)
        return;
}
