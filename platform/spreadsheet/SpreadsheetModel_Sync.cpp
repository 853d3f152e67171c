/*
 * Carries a calculated sheet's results back to its owner in two independent halves: changed column
 * values go into the records of a data set, then extra-section values and column totals go to a
 * callback. For the data set, the target fields are picked and their columns read into memory
 * first; one pass over the records then finds each record's row by key or by position. Compare
 * decides what a field should hold and Apply writes it, so a record is edited only when something
 * differs.
 */
#include "platform/spreadsheet/SpreadsheetModel.h"

#include "platform/db/DB.h"
#include "platform/spreadsheet/SsDetail.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

bool IsNumericField(const TField& F) {
    return TSSSynchronizer::FieldType(F) == 'N';
}

// Whether the field, holding Stored, holds Value already: at its own
// precision (fixed decimals of money and BCD fields, whole numbers, the
// fifteen digits a float field keeps), so that a value the field rounded
// is not written again.
bool SameStored(const TField& F, double Stored, double Value) {
    int Decimals = -1;
    switch (F.DataType()) {
    case ftCurrency:
        Decimals = 4;
        break;
    case ftBCD:
    case ftFMTBcd:
        Decimals = F.Size();
        break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        Decimals = 0;
        break;
    default:
        break;
    }
    if (Decimals >= 0) {
        // Both sides are rounded to the field's decimals before comparing: in a currency field a
        // stored 12.3457 against a computed 12.34567 gives 123457 on both sides, so nothing is
        // written.
        const double Scale = std::pow(10.0, Decimals);
        return std::llround(Stored * Scale) == std::llround(Value * Scale);
    }
    // The tolerance is relative for magnitudes above 1 and a flat 1e-13 below, so values near zero
    // are not held to an impossibly small difference; at 1000 it is 1e-10.
    return std::fabs(Stored - Value) <= 1e-13 * std::max({1.0, std::fabs(Stored), std::fabs(Value)});
}

// What the field should hold for V: nothing (keep), or its new state.
struct TFieldWrite {
    bool Change = false;
    bool Clear = false;
    double Number = 0;
    std::string Text;
};

TFieldWrite Compare(const TField& F, const calc::Value& V) {
    TFieldWrite W;
    if (IsNumericField(F)) {
        std::optional<double> N;
        if (V.IsNumber())
            N = V.Number();
        else if (V.IsBoolean())
            N = V.Boolean() ? 1 : 0;
        else if (V.IsText())
            N = Ssutils::ReadAmount(V.Text());
        // An empty value, an error or a text that yields no amount leaves N unset, and the field
        // becomes null instead of zero.
        if (!N) {
            W.Clear = true;
            W.Change = !F.IsNull();
            return W;
        }
        W.Number = *N;
        W.Change = F.IsNull() || !SameStored(F, F.AsFloat(), *N);
        return W;
    }
    if (F.DataType() == ftBoolean) {
        // A boolean field is never cleared here: text, errors and empty values count as false, and
        // a null field is written even when the result is false.
        const bool B = V.IsBoolean() ? V.Boolean() : (V.IsNumber() ? V.Number() != 0 : false);
        W.Number = B ? 1 : 0;
        W.Change = F.IsNull() || F.AsBoolean() != B;
        return W;
    }
    W.Text = V.IsNumber() ? Ssutils::NumberText(V.Number()) : SsValue::ToText(V).first;
    W.Clear = V.IsEmpty();
    W.Change = W.Clear ? !F.IsNull() : F.AsString() != W.Text;
    return W;
}

void Apply(TField& F, const TFieldWrite& W) {
    if (W.Clear)
        F.Clear();
    else if (IsNumericField(F))
        F.SetAsFloat(W.Number);
    else if (F.DataType() == ftBoolean)
        F.SetAsBoolean(W.Number != 0);
    else
        F.SetAsString(W.Text);
}

std::string OwnerText(const calc::Value& V) {
    if (V.IsNumber())
        return Ssutils::CustomNumberText(V.Number());
    if (V.IsError())
        return std::string();
    return SsValue::ToText(V).first;
}

} // namespace

void TSpreadSheetModel::Sync(TDataSet* DataSet, ISpreadSheetCallback* Callback) const {
    if (DataSet != nullptr && DataSet->Active() && !Rows.empty()) {
        struct TTarget {
            const TSlot* Slot;
            TField* Field;
        };
        std::vector<TTarget> Targets;
        for (const TSlot& S : Slots) {
            if (S.IsKey() || S.Coord->AmountField().empty())
                continue;
            TField* F = DataSet->FindField(S.Coord->AmountField());
            if (F == nullptr || F->FieldKind() != fkData || F->ReadOnly())
                continue;
            Targets.push_back({&S, F});
        }
        std::vector<TField*> Keys;
        for (const std::string& K : KeyFields)
            Keys.push_back(DataSet->FindField(K));
        // A single key field missing from the data set turns key matching off altogether, and
        // records then pair with rows by position.
        const bool ByKey = !Keys.empty() && std::find(Keys.begin(), Keys.end(), nullptr) == Keys.end();
        std::unordered_map<std::string, int32_t> RowOfKey;
        // Going from the last row to the first lets the first of several rows with one key win:
        // with "101" in rows 0 and 2, the entry is set to 2 and then to 0.
        for (size_t R = Rows.size(); R-- > 0;)
            RowOfKey[Rows[R].KeyText] = static_cast<int32_t>(R);

        if (!Targets.empty()) {
            // The results of each target column, read down the column at once.
            const int32_t LastRow = static_cast<int32_t>(std::min<size_t>(Rows.size(), calc::MaxRows)) - 1;
            std::vector<std::vector<calc::Value>> Results(Targets.size(), std::vector<calc::Value>(Rows.size()));
            for (size_t T = 0; T < Targets.size(); ++T) {
                const int32_t Column = Targets[T].Slot->Position;
                Main->ForEachCell({0, Column, LastRow, Column}, [&](calc::CellAddress At, const calc::CellView& Cell) {
                    Results[T][static_cast<size_t>(At.Row)] = Cell.Content;
                });
            }
            std::vector<std::string> KeyValues;
            const TDataSetWalk Walk(*DataSet);
            int32_t Position = 0;
            for (DataSet->First(); !DataSet->Eof(); DataSet->Next(), ++Position) {
                int32_t Row = Position;
                if (ByKey) {
                    KeyValues.clear();
                    for (TField* K : Keys)
                        KeyValues.push_back(TSSSynchronizer::FieldText(*K));
                    const std::string Key = TSSSynchronizer::KeyText(KeyValues);
                    // Records usually come in the order of the rows.
                    if (Position >= static_cast<int32_t>(Rows.size()) || Rows[static_cast<size_t>(Position)].KeyText != Key) {
                        // Only a record out of step with the rows needs the map. With rows keyed
                        // A, B, A, a third record keyed A has already matched row 2 by position;
                        // the map would have given row 0.
                        const auto It = RowOfKey.find(Key);
                        if (It == RowOfKey.end())
                            continue;
                        Row = It->second;
                    }
                } else if (Row >= static_cast<int32_t>(Rows.size())) {
                    // Past the last row no later record can have one either; by key a later record
                    // still may, hence the continue above.
                    break;
                }
                bool Editing = false;
                for (size_t T = 0; T < Targets.size(); ++T) {
                    const TFieldWrite W = Compare(*Targets[T].Field, Results[T][static_cast<size_t>(Row)]);
                    if (!W.Change)
                        continue;
                    // Edit opens on the first changed field and one Post follows all of them, so
                    // an unchanged record is never put into edit state.
                    if (!Editing) {
                        DataSet->Edit();
                        Editing = true;
                    }
                    Apply(*Targets[T].Field, W);
                }
                if (Editing)
                    DataSet->Post();
            }
        }
    }
    // This half runs whatever happened above, also without a data set or without rows.
    if (Callback == nullptr)
        return;
    for (const TItem& I : Items) {
        const TSSCoord& C = *I.Coord;
        if (C.AmountField().empty() || (C.ReadOnly() && I.FormulaText.empty()))
            continue;
        Callback->setCustomValues(C.AmountField(), OwnerText(ExtraSheet->GetValue({I.Position, 1})));
    }
    for (const TSlot& S : Slots)
        if (!S.Coord->TotalsFieldName().empty() && HasTotal(S))
            Callback->setCustomValues(S.Coord->TotalsFieldName(), OwnerText(TotalOf(S)));
}
