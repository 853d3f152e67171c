#include "Planning/PlanningUtils_Precision.h"

#include "Planning/ZC_Utils.h"
#include "platform/db/DB.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/vcl/TzControls.h"

#include <algorithm>

namespace PlanningUtils {

namespace {

// The owner argument of the system's own parameters.
constexpr int64_t SystemParamOwner = -99999;

std::string_view ZeroPattern() {
    return "00000000000000000000000000000";
}

bool FlagIsSet(const Variant& Value) {
    if (VarIsNull(Value) || VarIsEmpty(Value))
        return false;
    if (VarIsNumeric(Value))
        return Value.AsDouble() == 1.0;
    return Trim(VarToStr(Value)) == "1";
}

} // namespace

std::string GetPrecisionParamName(int Kind) {
    switch (Kind) {
    case 1: return "planning.expense.plan_expense_norm_precision";
    case 2: return "planning.expense.plan_corr_factor_precision";
    case 3: return "planning.zc.src_param_val_precision";
    case 5: return "planning.expense.plprogdoc.line_char_precision";
    default: return {};
    }
}

int GetPrecisionParam(int Kind, int Default) {
    return GetIntSysParam(GetPrecisionParamName(Kind), Default);
}

int GetIntSysParam(const std::string& Key, int Default) {
    if (Key.empty())
        return -1;
    return StrToIntDef(SysDM().GetSysParamValue(Key, false, IntToStr(Default)), Default);
}

void SaveIntSysParam(const std::string& Key, int Value) {
    if (Key.empty())
        return;
    SysDM().SaveSysParam(Key, IntToStr(Value), SystemParamOwner);
}

void SetFieldPrecision(TObject* FieldOrEdit, int N) {
    const uint8_t Decimals = static_cast<uint8_t>(std::clamp(N, 0, 255));
    if (auto* Field = dynamic_cast<TNumericField*>(FieldOrEdit)) {
        if (Field->DataType() != ftBCD && Field->DataType() != ftFMTBcd)
            return;
        // The formats alone give the decimals. The field's Precision counts
        // all digits here and would refuse amounts, and closing the data set
        // to change it would free default fields, this one among them.
        Field->SetDisplayFormat(ZC_Utils::MakeDisplayFormat(Decimals, true));
        Field->SetEditFormat(ZC_Utils::MakeEditFormat(Decimals));
        return;
    }
    if (auto* Edit = dynamic_cast<TTzNumEdit*>(FieldOrEdit)) {
        Edit->SetDecimals(N);
        Edit->SetAccuracy(N);
    }
}

void SetNumEditDigits(TObject* Control, int N) {
    if (auto* Edit = dynamic_cast<TTzNumEdit*>(Control))
        Edit->SetDigits(15 - N);
}

std::string TrimTrailingZeros(const std::string& S) {
    if (S.find('.') == std::string::npos)
        return S;
    std::string Result = S;
    while (!Result.empty() && Result.back() == '0')
        Result.pop_back();
    if (!Result.empty() && Result.back() == '.')
        Result.pop_back();
    return Result;
}

std::string ExpToFixedText(const std::string& S) {
    if (UpperCase(S).find('E') == std::string::npos)
        return S;
    // Exact digits: the text is never passed through binary floating point.
    TFloatRec Value;
    if (!TextToDecimal(S, FormatSettings().DecimalSeparator, Value))
        StrToFloat(S);
    const int P = std::clamp(GetPrecisionParam(3, 4), 0, int(ZeroPattern().size()));
    return FormatDecimal("0." + std::string(ZeroPattern().substr(0, static_cast<size_t>(P))), Value);
}

std::string NormalizeTimeText(const std::string& S, bool CheckColons) {
    if (CheckColons && S.find_first_not_of(':') == std::string::npos)
        return {};
    std::string Result = S;
    std::replace(Result.begin(), Result.end(), ' ', '0');
    return Result;
}

std::string PadLeft(const std::string& S, char Fill, int Length) {
    const int Missing = Length - Utf8Length(S);
    if (Missing <= 0)
        return S;
    return std::string(static_cast<size_t>(Missing), Fill) + S;
}

std::string BoolTo01(bool Value) {
    return Value ? "1" : "0";
}

std::string ReplaceAll(const std::string& S, const std::string& Old, const std::string& New) {
    if (Old.empty() || Old == New)
        return S;
    std::string Result = S;
    // An occurrence can newly start at most Old.size() - 1 characters before
    // the inserted text, so searching again from there finds the leftmost one,
    // as a search from the start would. When New holds Old that search would
    // never end: then, and once the text has grown far beyond anything the
    // rule yields in practice, the search goes on after the inserted text.
    const bool Feeds = New.find(Old) != std::string::npos;
    const size_t Limit = 64 * (S.size() + New.size());
    size_t From = 0;
    for (;;) {
        const size_t At = Result.find(Old, From);
        if (At == std::string::npos)
            return Result;
        Result.replace(At, Old.size(), New);
        if (Feeds || Result.size() > Limit)
            From = At + New.size();
        else
            From = At + 1 >= Old.size() ? At + 1 - Old.size() : 0;
    }
}

int GetCurrentYear() {
    return YearOf(Now());
}

std::string GetBudgetLevelFlags(const Variant& ID) {
    TNDataStore* Store = PlanningDM().ndsPlVaultBudgLevel;
    if (Store == nullptr)
        return {};
    std::string Fields;
    for (int K = 1; K <= 7; ++K)
        Fields += (K > 1 ? ";BUDGLEVEL_" : "BUDGLEVEL_") + IntToStr(K);
    // A lookup, not a Locate: the shared data set keeps its record, and an
    // unknown identifier reads no other record's flags.
    const Variant Flags = Store->LookupValues(Fields, ID);
    if (!VarIsArray(Flags))
        return {};
    const int Low = VarArrayLowBound(Flags, 1);
    std::string Result;
    for (int K = 1; K <= 7; ++K)
        if (FlagIsSet(Flags.GetElement(Low + K - 1)))
            Result += "," + IntToStr(K);
    return Result.empty() ? Result : Result.substr(1);
}

bool IsUpdateDisallowed(int DispStatusID, int DocumentClassID) {
    const TNDataStore* Store = SysDM().ndsDocOperation;
    if (Store == nullptr)
        return true;
    const int ClassColumn = Store->GetFieldIndex("DOCUMENTCLASS_ID");
    const int StatusColumn = Store->GetFieldIndex("DISPSTATUS_ID");
    const int NameColumn = Store->GetFieldIndex("NAME");
    if (ClassColumn < 0 || StatusColumn < 0 || NameColumn < 0)
        return true;
    const std::string ClassText = IntToStr(DocumentClassID);
    const std::string StatusText = IntToStr(DispStatusID);
    for (int R = 0; R < Store->GetRecordCount(); ++R)
        if (Store->GetAsString(R, ClassColumn) == ClassText &&
            Store->GetAsString(R, StatusColumn) == StatusText &&
            Store->GetAsString(R, NameColumn) == "update")
            return false;
    return true;
}

} // namespace PlanningUtils
