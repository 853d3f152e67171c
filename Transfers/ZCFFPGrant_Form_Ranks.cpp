// Budget provision, its index and the ranks of the budgets before and after
// levelling, for funds that use the budget-provision view.

#include "Transfers/ZCFFPGrant_Form.h"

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

Currency FieldAmount(const TField* Field) {
    return Field == nullptr || Field->IsNull() ? Currency() : Field->AsCurrency();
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
            const bool TotalLine = FCalcTotalByFund && frEditor->cdsLinesBUDGET_LEVEL->AsInteger() == 5;
            const double IBR = frEditor->cdsLinesIBR->IsNull() ? 0 : frEditor->cdsLinesIBR->AsFloat();
            if (!TotalLine && IBR != 0)
                Value = (frEditor->cdsLinesINP->IsNull() ? 0 : frEditor->cdsLinesINP->AsFloat()) / IBR;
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
// last part without stages) of every line. The values of each run are kept
// per record number until the next load. Total lines of a fund that totals
// by fund get no rank and take no part in the ordering.
//
// The ranks follow from the data the load brought: writing them is not an
// edit of the user's, so the workstation's modified state stays as it was.
void TfrmZCFFPGrantList::actRecalcRankExecute(TObject*) {
    TNDataSet* Lines = frEditor->cdsLines;
    if (!Lines->Active())
        return;
    TField* Provision = Lines->FieldByName("BUDGPROVISION_TOTAL");
    TField* Level = FActiveStageField != nullptr ? FActiveStageField : FActiveStageFieldForRank;
    TNDataStore* Store = frEditor->LinesDataStore;
    const int BeforeColumn = Store->GetFieldIndex("RANKBEFORELEVELLING");
    const int AfterColumn = Store->GetFieldIndex("RANKAFTERLEVELLING");

    const bool WasModified = frEditor->Modified();
    TScopeExit KeepModified([this, WasModified] { frEditor->SetModified(WasModified); });
    TCursorKeeper<TNDataSet> Cursor(*Lines);
    FDataSetLazyCache->DisableCalcFields();
    TScopeExit CacheBack([this] { FDataSetLazyCache->EnableCalcFields(); });
    TControlsDisabled<TNDataSet> Disabled(*Lines);
    Lines->CheckBrowseMode();

    struct TLine {
        int Row;
        bool Total;
    };
    std::vector<TLine> Walked;
    int Number = 0;
    for (Lines->First(); !Lines->Eof(); Lines->Next()) {
        const std::string Key = IntToStr(++Number);
        const bool Total = FCalcTotalByFund && frEditor->cdsLinesBUDGET_LEVEL->AsInteger() == 5;
        Walked.push_back({Lines->GetCurrentRecordIndex(), Total});
        for (THashedStringList* List : {&FRelBudgProvisionList, &FBudgProvisionList}) {
            const int At = List->IndexOfName(Key);
            if (Total && At >= 0)
                List->Delete(At);
        }
        if (Total)
            continue;
        FRelBudgProvisionList.SetValues(Key, CurrToStr(FieldAmount(Level)));
        FBudgProvisionList.SetValues(Key, CurrToStr(FieldAmount(Provision)));
    }

    const TDenseRanks After(ListValues(FRelBudgProvisionList));
    const TDenseRanks Before(ListValues(FBudgProvisionList));
    TUpdateBracket<TNDataStore> Bracket(*Store);
    Number = 0;
    for (const TLine& Line : Walked) {
        const std::string Key = IntToStr(++Number);
        if (Line.Total) {
            Store->SetNull(Line.Row, AfterColumn);
            Store->SetNull(Line.Row, BeforeColumn);
            continue;
        }
        Store->SetAsString(Line.Row, AfterColumn,
                           IntToStr(After.RankOf(StrToCurrDef(FRelBudgProvisionList.Values(Key), Currency()))));
        Store->SetAsString(Line.Row, BeforeColumn,
                           IntToStr(Before.RankOf(StrToCurrDef(FBudgProvisionList.Values(Key), Currency()))));
    }
}
