// The automatic calculation of the main amounts from a row's own indicator
// columns: IBR as the geometric mean (type 1), INP as the mean of columns
// 1..10 and NP as the sum of columns 11..70 (type 2), with the error flags
// each row keeps and the text the two amount cells show.

#include "Indicators/ZCParamValList_Form.h"

#include "platform/rtl/Bcd.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr const char* FlagNone = "0";
constexpr const char* FlagTooLarge = "1";
constexpr const char* FlagUndefined = "2";
constexpr const char* TooLargeText = "Слишком большое значение";

// The shown indicator fields First..Last of the lines, in ascending order.
std::vector<TField*> ShownColumns(const TDataSet* Lines, int First, int Last) {
    std::vector<TField*> Fields;
    for (int N = First; N <= Last; ++N)
        if (TField* Field = Lines->FindField("PARAMVAL" + IntToStr(N) + "_TOTAL"); Field && Field->Visible())
            Fields.push_back(Field);
    return Fields;
}

// A column's value as the decimal conversion reads it: empty is zero.
TBcd ValueOf(const TField* Field) {
    return Field->IsNull() ? TBcd() : Field->AsBCD();
}

// The sum of the fields; nothing when the decimal arithmetic overflows.
std::optional<TBcd> SumOf(const std::vector<TField*>& Fields) {
    TBcd Sum;
    try {
        for (const TField* Field : Fields)
            Sum = BcdAdd(Sum, ValueOf(Field));
    } catch (const EOverflow&) {
        return std::nullopt;
    }
    return Sum;
}

void SetAmount(TField* Field, const TBcd& Value) {
    if (Value.IsZero())
        Field->Clear();
    else
        Field->SetAsBCD(Value);
}

} // namespace

namespace ZCParamValList_Form {

std::optional<TBcd> GeometricMean(const TBcd& Product, int Count) {
    if (Count <= 0)
        return TBcd();
    // Extended precision, then a double: the cube root of 64 comes out as 4,
    // not as 3.9999999999999996.
    const long double Root = std::pow(static_cast<long double>(BcdToDouble(Product)),
                                      1.0L / static_cast<long double>(Count));
    const double Value = static_cast<double>(Root);
    if (!std::isfinite(Value))
        return std::nullopt;
    try {
        return DoubleToBcd(Value);
    } catch (const EOverflow&) {
        return std::nullopt;
    }
}

} // namespace ZCParamValList_Form

// ---- The action ----

void TfrmZCParamValList::actRecalcIndexUpdate(TObject*) {
    const bool Visible = FParamValTypeID == 1 || FParamValTypeID == 2;
    actRecalcIndex->SetVisible(Visible);
    if (!Visible)
        return;
    actRecalcIndex->SetCaption(FParamValTypeID == 1 ? "Автоматический расчет показателя ИБР"
                                                    : "Автоматический расчет показателей ИНП и Объем НП");
    bool FromSheets = false;
    if (FParamValTypeID == 1)
        FromSheets = SSHelperIBR && FHasIBRCalcBook;
    else
        FromSheets = SSHelperINP && FHasINPCalcBook && SSHelper[ParamValNPColumn] && FHasNPCalcBook;
    actRecalcIndex->SetEnabled(!FromSheets);
}

void TfrmZCParamValList::actRecalcIndexExecute(TObject*) {
    TNDataSet* Lines = frEditor->cdsLines;
    if (!Lines->Active())
        return;
    // 1, 4. The row the user was on, the controls and a fresh view come back
    // also when a formula fails with an error of another kind.
    const TBookmark Current = Lines->GetBookmark();
    Lines->DisableControls();
    TScopeExit Restore([&] {
        if (Lines->BookmarkValid(Current))
            Lines->GotoBookmark(Current);
        Lines->EnableControls();
        Lines->Refresh();
    });
    // 2.
    for (Lines->First(); !Lines->Eof(); Lines->Next()) {
        Lines->Edit();
        CalcRowAutomatic();
    }
    if (Lines->Editing())
        Lines->Post();
    // The changes went in with the controls disabled.
    frEditor->SetModified(true);
    // 3.
    UpdateTotalsField("VALAMOUNT");
    UpdateTotalsField("NPAMOUNT");
}

void TfrmZCParamValList::UpdateTotalsField(const std::string& FieldName) {
    TField* Total = cdsTotals->FindField(FieldName);
    // Without a totals row there is nothing to update.
    if (Total == nullptr || !cdsTotals->Active() || cdsTotals->IsEmpty())
        return;
    cdsTotals->Edit();
    Total->SetAsBCD(frEditor->cdsLines->GetSumAmountBCD(FieldName));
    if (cdsTotals->Editing())
        cdsTotals->Post();
}

// ---- One row ----

// A row added in the grid carries the window's type as well.
int64_t TfrmZCParamValList::RowType() const {
    const TField* Type = frEditor->cdsLines->FieldByName("ZC_PARAMVALTYPE_ID");
    return Type->IsNull() ? FParamValTypeID : Type->AsLargeInt();
}

void TfrmZCParamValList::CalcRowAutomatic() {
    TNDataSet* Lines = frEditor->cdsLines;
    const int64_t Type = RowType();
    // 1.
    const bool Regional = FCalcTotalByFund && Lines->FieldByName("BUDGET_LEVEL")->AsString() == "5";
    // 2.
    FCalcErrorList->SetValues("VALAMOUNT", FlagNone);
    FCalcErrorList->SetValues("NPAMOUNT", FlagNone);
    // 3. The main amount, unless its calculation sheet computes it.
    if (Type == 1 || (Type == 2 && !FHasINPCalcBook)) {
        TField* Amount = Lines->FieldByName("VALAMOUNT");
        TBcd Value;
        if (Regional) {
            Amount->Clear();
        } else {
            if (Type == 1)
                CalcIBRGeometricMean(Value);
            else
                CalcINPAverage(Value);
            SetAmount(Amount, Value);
        }
    }
    // 4. The tax potential, likewise.
    if (Type == 2 && !FHasNPCalcBook) {
        TField* Amount = Lines->FieldByName("NPAMOUNT");
        TBcd Value;
        if (Regional) {
            Amount->Clear();
        } else {
            CalcNPSum(Value);
            SetAmount(Amount, Value);
        }
    }
    // 5.
    Lines->FieldByName(TfrZCParamValEditor::CalcErrorsField)->SetAsString(FCalcErrorList->CommaText());
}

void TfrmZCParamValList::CalcIBRGeometricMean(TBcd& Value) {
    Value = TBcd();
    const std::vector<TField*> Columns = ShownColumns(frEditor->cdsLines, 1, ParamValColumnCount);
    // 2. Every shown column must hold a value for the mean to be defined.
    for (const TField* Field : Columns)
        if (Field->IsNull() || Field->AsBCD().IsZero()) {
            FCalcErrorList->SetValues("VALAMOUNT", FlagUndefined);
            return;
        }
    // 3.
    TBcd Product(1);
    int Count = 0;
    try {
        for (const TField* Field : Columns) {
            Product = BcdMultiply(Product, Field->AsBCD());
            ++Count;
        }
    } catch (const EOverflow&) {
        FCalcErrorList->SetValues("VALAMOUNT", FlagTooLarge);
        return;
    }
    // 4. A negative product has no real root above the first power.
    const std::optional<TBcd> Mean = ZCParamValList_Form::GeometricMean(Product, Count);
    if (!Mean) {
        FCalcErrorList->SetValues("VALAMOUNT", FlagTooLarge);
        return;
    }
    Value = *Mean;
}

void TfrmZCParamValList::CalcINPAverage(TBcd& Value) {
    Value = TBcd();
    const std::vector<TField*> Columns = ShownColumns(frEditor->cdsLines, 1, 10);
    const std::optional<TBcd> Sum = SumOf(Columns);
    if (!Sum) {
        FCalcErrorList->SetValues("VALAMOUNT", FlagTooLarge);
        return;
    }
    if (!Columns.empty())
        Value = BcdDivide(*Sum, TBcd(static_cast<int64_t>(Columns.size())));
}

void TfrmZCParamValList::CalcNPSum(TBcd& Value) {
    Value = TBcd();
    if (RowType() != 2)
        return;
    const std::optional<TBcd> Sum = SumOf(ShownColumns(frEditor->cdsLines, 11, ParamValColumnCount));
    if (!Sum) {
        FCalcErrorList->SetValues("NPAMOUNT", FlagTooLarge);
        return;
    }
    Value = *Sum;
}

// ---- What the amount cells show ----

// The display format serves the edit text as well: the cell shows one text.
void TfrmZCParamValList::frEditorcdsLinesValAmountGetText(TField* Sender, std::string& Text, bool) {
    FCalcErrorList->SetCommaText(frEditor->cdsLines->FieldByName("CalcErrorField")->AsString());
    if (FCalcErrorList->Values(Sender->FieldName()) == FlagTooLarge) {
        Text = TooLargeText;
        return;
    }
    const auto* Numeric = dynamic_cast<const TNumericField*>(Sender);
    const std::string Format = Numeric != nullptr ? Numeric->DisplayFormat() : std::string();
    Text = FormatBcd(Format, Sender->IsNull() ? TBcd() : Sender->AsBCD());
}
