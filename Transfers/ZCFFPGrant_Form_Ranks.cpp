// Budget provision, its index and the ranks of the budgets before and after
// levelling, for funds that use the budget-provision view.

#include "Transfers/ZCFFPGrant_Form.h"

#include "platform/rtl/Bcd.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Dense descending ranks: the highest value 1, equal values one rank, the
// next lower value the next rank.
class TDenseRanks {
public:
    explicit TDenseRanks(std::vector<Currency> Values) : FValues(std::move(Values)) {
        std::sort(FValues.begin(), FValues.end(), std::greater<>());
        FValues.erase(std::unique(FValues.begin(), FValues.end()), FValues.end());
    }
    int64_t RankOf(Currency Value) const {
        const auto At = std::lower_bound(FValues.begin(), FValues.end(), Value, std::greater<>());
        return static_cast<int64_t>(At - FValues.begin()) + 1;
    }

private:
    std::vector<Currency> FValues;
};

std::vector<Currency> ListValues(const THashedStringList& List) {
    std::vector<Currency> Values;
    Values.reserve(static_cast<size_t>(List.Count()));
    for (int I = 0; I < List.Count(); ++I)
        Values.push_back(StrToCurrDef(List.ValueFromIndex(I), Currency()));
    return Values;
}

} // namespace

void TfrmZCFFPGrantList::SetColumnVisible(const std::string& FieldName, bool Visible) {
    if (TColumnEh* Column = frEditor->Grid->ColumnByNameWithoutException(FieldName)) {
        Column->SetKernelVisible(Visible);
        Column->SetVisible(Visible);
    }
}

void TfrmZCFFPGrantList::SetBudgProvisionVisible(bool Visible) {
    SetColumnVisible("BUDGPROVISION_TOTAL", false);
    if (Visible)
        SetColumnVisible("BUDGPROVISION_TOTAL", true);
    for (const char* Name : {"INP", "NPAMOUNT", "IBR"})
        SetColumnVisible(Name, Visible);
}

void TfrmZCFFPGrantList::actRecalcIndexUpdate(TObject*) {
    actRecalcIndex->SetVisible(FBudgProvisionVisible);
    if (!FBudgProvisionVisible)
        return;
    actRecalcIndex->SetHint("Автоматический расчет показателя Бюджетная обеспеченность");
    // A provision the calculation sheet computes is not typed over by the index.
    actRecalcIndex->SetEnabled(!(BudgProvisionSSHelper && FHasBudgProvisionCalcBook));
}

void TfrmZCFFPGrantList::actRecalcRankUpdate(TObject*) {
    actRecalcRank->SetVisible(FBudgProvisionVisible);
}

// BUDGPROVISION_TOTAL := INP / IBR for every line (0 for IBR 0 and for the
// total lines of a fund that totals by fund).
void TfrmZCFFPGrantList::actRecalcIndexExecute(TObject*) {
    TNDataSet* Lines = frEditor->cdsLines;
    if (!Lines->Active())
        return;
    TField* Provision = Lines->FieldByName("BUDGPROVISION_TOTAL");
    {
        FDataSetLazyCache->DisableCalcFields();
        TScopeExit CacheBack([this] { FDataSetLazyCache->EnableCalcFields(); });
        TCursorKeeper<TNDataSet> Cursor(*Lines);
        TControlsDisabled<TNDataSet> Disabled(*Lines);
        for (Lines->First(); !Lines->Eof(); Lines->Next()) {
            Lines->Edit();
            double Value = 0;
            const bool TotalLine =
                FCalcTotalByFund && frEditor->cdsLinesBUDGET_LEVEL->AsInteger() == 5;
            const double IBR =
                frEditor->cdsLinesIBR->IsNull() ? 0 : frEditor->cdsLinesIBR->AsFloat();
            if (!TotalLine && IBR != 0)
                Value =
                    (frEditor->cdsLinesINP->IsNull() ? 0 : frEditor->cdsLinesINP->AsFloat()) / IBR;
            Provision->SetAsFloat(Value);
        }
        Lines->CheckBrowseMode();
    }
    // Changed in code with the controls off: the lines are changed all the same.
    if (!Lines->IsEmpty())
        frEditor->SetModified(true);
    Lines->SoftRefresh();
}

// The stored ranks RANKBEFORELEVELLING (by BUDGPROVISION_TOTAL) and
// RANKAFTERLEVELLING (by the active stage's level, else the level of the
// last part without stages) of every line the grid shows. The values of
// each run are kept per line (its row identifier) until the next load.
// Total lines of a fund that totals by fund get no rank and take no part in
// the ordering.
//
// The ranks follow from the data the load brought: writing them is not an
// edit of the user's, so the workstation's modified state stays as it was.
// They are read and written in the line store itself, so that no line has
// to become current (and be calculated) for it.
void TfrmZCFFPGrantList::actRecalcRankExecute(TObject*) {
    TNDataSet* Lines = frEditor->cdsLines;
    if (!Lines->Active())
        return;
    Lines->CheckBrowseMode();
    TNDataStore* Store = frEditor->LinesDataStore;
    const TField* Level =
        FActiveStageField != nullptr ? FActiveStageField : FActiveStageFieldForRank;
    const int LevelColumn = Level != nullptr ? Store->GetFieldIndex(Level->FieldName()) : -1;
    const int ProvisionColumn = Store->GetFieldIndex("BUDGPROVISION_TOTAL");
    const int BudgetColumn = Store->GetFieldIndex("ZC_BUDGET_ID");
    const int BeforeColumn = Store->GetFieldIndex("RANKBEFORELEVELLING");
    const int AfterColumn = Store->GetFieldIndex("RANKAFTERLEVELLING");
    const TFormatSettings Point = FormatSettingsWithPoint();
    const auto Amount = [Store, &Point](int Row, int Column) {
        if (Column < 0 || Store->IsNull(Row, Column))
            return Currency();
        // A number the store keeps as one is read without its text.
        Currency Number;
        if (Store->GetCurrency(Row, Column, Number))
            return Number;
        TBcd Value;
        if (!TryStrToBcd(Store->GetAsString(Row, Column), Value, Point))
            return Currency();
        return BcdToCurr(Value);
    };

    const bool WasModified = frEditor->Modified();
    TScopeExit KeepModified([this, WasModified] { frEditor->SetModified(WasModified); });
    TControlsDisabled<TNDataSet> Disabled(*Lines);

    struct TLine {
        int Row;
        std::string Key;
        bool Total;
        Currency Level;
        Currency Provision;
    };
    std::vector<TLine> Shown;
    for (int Row : frEditor->LiveRows()) {
        const std::string Budget = Store->GetAsString(Row, BudgetColumn);
        if (!BudgetPassesFilter(Budget))
            continue;
        const bool Total = FCalcTotalByFund && StrToIntDef(frEditor->BudgetLevel(Budget), 0) == 5;
        TLine Line{Row, IntToStr(Store->GetRowID(Row)), Total, {}, {}};
        if (Total) {
            for (THashedStringList* List : {&FRelBudgProvisionList, &FBudgProvisionList})
                if (const int At = List->IndexOfName(Line.Key); At >= 0)
                    List->Delete(At);
        } else {
            Line.Level = Amount(Row, LevelColumn);
            Line.Provision = Amount(Row, ProvisionColumn);
            FRelBudgProvisionList.SetValues(Line.Key, CurrToStr(Line.Level));
            FBudgProvisionList.SetValues(Line.Key, CurrToStr(Line.Provision));
        }
        Shown.push_back(std::move(Line));
    }

    const TDenseRanks After(ListValues(FRelBudgProvisionList));
    const TDenseRanks Before(ListValues(FBudgProvisionList));
    TUpdateBracket<TNDataStore> Bracket(*Store);
    const auto Put = [Store](int Row, int Column, const std::string& Rank) {
        const TFieldData& Stored = Store->GetData(Row, Column);
        if (Rank.empty() ? Stored.Null : (!Stored.Null && Stored.Text == Rank))
            return;
        if (Rank.empty())
            Store->SetNull(Row, Column);
        else
            Store->SetAsString(Row, Column, Rank);
    };
    for (const TLine& Line : Shown) {
        std::string RankAfter;
        std::string RankBefore;
        if (!Line.Total) {
            RankAfter = IntToStr(After.RankOf(Line.Level));
            RankBefore = IntToStr(Before.RankOf(Line.Provision));
        }
        Put(Line.Row, AfterColumn, RankAfter);
        Put(Line.Row, BeforeColumn, RankBefore);
    }
}
