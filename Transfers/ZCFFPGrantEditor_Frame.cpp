/*
 * Sets up the editor of grant lines: the stores' key, the fields and grid columns, and the events
 * that fill and format them. For each line the calculated-fields event asks BudgetFacts for the
 * level, territory and district of the line's budget, which are looked up once in the reference
 * stores and then cached. A change in any of those stores empties the cache at the next request.
 * Amounts go through AmountText, which formats the stored decimal digits directly.
 */
#include "Transfers/ZCFFPGrantEditor_Frame.h"

#include "platform/db/Dbutils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"

#include <array>
#include <string>

namespace {

// A line is identified by grant and budget together. The stores, the grid and GetIndexFields all
// take the key from here, so they can't drift apart.
const char* const LineKey = "ZC_FFPGRANT_ID;ZC_BUDGET_ID";

// The Field value of the store's record whose ID is Key; empty when either is missing.
std::string StoreValue(TNDataStore* Store, const std::string& Field, const std::string& Key) {
    if (Store == nullptr || Key.empty())
        return {};
    return VarToStr(Store->LookupValues(Field, Variant(Key)));
}

// The two fields' values of the store's record whose ID is Key, read at one search.
std::array<std::string, 2> StoreValues(TNDataStore* Store, const std::string& First,
                                       const std::string& Second, const std::string& Key) {
    if (Store == nullptr || Key.empty())
        return {};
    // Asked for two fields, a successful search gives an array. Anything else means there is no
    // such record, and both values come back empty.
    const Variant Values = Store->LookupValues(First + ";" + Second, Variant(Key));
    if (!VarIsArray(Values))
        return {};
    return {VarToStr(Values.GetElement(0)), VarToStr(Values.GetElement(1))};
}

} // namespace

TfrZCFFPGrantEditor::TfrZCFFPGrantEditor(TComponent* AOwner) : TfrDeltaBudgetLineEdit(AOwner) {
    // Both stores get the same key and index, so a line is found by the same pair of values in
    // either.
    for (TNDataStore* Store : {LinesDataStore, ServerDataDataStore}) {
        Store->SetIndexFields(LineKey);
        Store->SetKeyFields(LineKey);
        Store->IndexDefs().Add("IDX_LINE", LineKey, true, true);
    }
    Dbutils::AddFieldDef(LinesDataStore, "ESTKIND_ID", ftLargeint);
    ServerDataDataStore->SetProviderName("ZC_FFPGRANT_LINE");
    // The parameters are created empty so that they exist by name before values are given to them.
    for (const char* Param :
         {"ESTIMATE_ID", "PARENT_ESTIMATE_ID", "ZC_VER_ID", "ZC_FUND_ID", "PERIOD"})
        ServerDataDataStore->Params().Add(std::string(Param) + "=");

    cdsLinesZC_FFPGRANT_ID = AddLineField("ZC_FFPGRANT_ID", ftLargeint);
    cdsLinesZC_BUDGET_ID = AddLineField("ZC_BUDGET_ID", ftLargeint);
    cdsLinesZCBudget_LU =
        AddOwnField("ZCBudget_LU", ftWideString, 512, "Взаимодействующий бюджет", fkLookup);
    // The budget's name is not stored with the line: it is found in the budget list by
    // ZC_BUDGET_ID, which is why that field is added first.
    cdsLinesZCBudget_LU->SetLookupDataSet(PlanningDM().cdsZCBudget);
    cdsLinesZCBudget_LU->SetKeyFields("ZC_BUDGET_ID");
    cdsLinesZCBudget_LU->SetLookupKeyFields("ID");
    cdsLinesZCBudget_LU->SetLookupResultField("BUDGET_NAME");
    cdsLinesLineFundAmount = AddOwnField("LineFundAmount", ftBCD, 4, "Фонд", fkCalculated);
    cdsLinesGrantSumExclAddNorm = AddOwnField(
        "GrantSumExclAddNorm", ftBCD, 4,
        "Сумма дотаций за исключением средств по дополнительному нормативу", fkCalculated);
    cdsLinesRelBudgProvision_ARM_LU =
        AddOwnField("RelBudgProvision_ARM_LU", ftBCD, 4,
                    "Уровень расчетной бюджетной обеспеченности после распределения дотации из ФФП",
                    fkCalculated);
    cdsLinesBudgLevelCaption_Calc =
        AddOwnField("BudgLevelCaption_Calc", ftWideString, 100, "Уровень бюджета", fkCalculated);
    cdsLinesBudgProvision_Calc = AddOwnField("BudgProvision_Calc", ftBCD, 4,
                                             "Бюджетная обеспеченность (расч.)", fkCalculated);
    cdsLinesTerritoryCode_Calc =
        AddOwnField("TerritoryCode_Calc", ftWideString, 255, "Код территории", fkCalculated);
    cdsLinesMunicipalTerritory_Calc = AddOwnField("MunicipalTerritory_Calc", ftWideString, 255,
                                                  "Муниципальный район", fkCalculated);
    cdsLinesRankBeforeLevelling_Calc = AddOwnField("RankBeforeLevelling_Calc", ftInteger, 0,
                                                   "Ранг (место) до выравнивания", fkCalculated);
    cdsLinesRankAfterLevelling_Calc = AddOwnField("RankAfterLevelling_Calc", ftInteger, 0,
                                                  "Ранг (место) после выравнивания", fkCalculated);
    cdsLinesIBR = AddLineField("IBR", ftBCD, 6, "Индекс бюджетных расходов");
    cdsLinesINP = AddLineField("INP", ftBCD, 6, "Индекс налогового потенциала ");
    cdsLinesNPAMOUNT = AddLineField("NPAMOUNT", ftBCD, 4, "Налоговый потенциал");
    cdsLinesBUDGET_ID = AddLineField("BUDGET_ID", ftLargeint);
    cdsLinesBUDGET_LEVEL = AddOwnField("BUDGET_LEVEL", ftInteger, 0, "", fkCalculated);
    cdsLinesRANKBEFORELEVELLING =
        AddLineField("RANKBEFORELEVELLING", ftLargeint, 0, "Ранг (место) до выравнивания");
    cdsLinesRANKAFTERLEVELLING =
        AddLineField("RANKAFTERLEVELLING", ftLargeint, 0, "Ранг (место) после выравнивания");
    // Keys and raw ranks are needed by code, not by the user, so they are hidden.
    for (TField* Key :
         {cdsLinesZC_FFPGRANT_ID, cdsLinesZC_BUDGET_ID, cdsLinesBUDGET_ID, cdsLinesBUDGET_LEVEL,
          cdsLinesRANKBEFORELEVELLING, cdsLinesRANKAFTERLEVELLING})
        Key->SetVisible(false);
    // Each amount gets a handler made for it alone, which saves finding out its numeric type again
    // at every drawn cell.
    for (TField* Amount :
         {cdsLinesLineFundAmount, cdsLinesGrantSumExclAddNorm, cdsLinesRelBudgProvision_ARM_LU,
          cdsLinesBudgProvision_Calc, cdsLinesIBR, cdsLinesINP, cdsLinesNPAMOUNT})
        Amount->OnGetText = AmountTextHandler(Amount);
    cdsLines->OnCalcFields = [this](TDataSet* DataSet) { cdsLinesCalcFields(DataSet); };

    // Set here, before the owning form's cache of calculated fields takes it as its key.
    Grid->SetMainIndex(LineKey);
    Grid->SetUseMultiTitle(true);
    Grid->SetAlternateSelection(true);
    Grid->SetFooterRowCount(1);
    // Width 0 means that the column keeps its default width.
    struct TColumnRow {
        const char* Field;
        int Width;
        TFooterValueType Footer;
    };
    const TColumnRow Columns[] = {
        {"ZCBudget_LU", 216, fvtCount},
        {"TerritoryCode_Calc", 200, fvtNon},
        {"MunicipalTerritory_Calc", 0, fvtNon},
        {"BudgLevelCaption_Calc", 200, fvtNon},
        {"INP", 136, fvtNon},
        {"IBR", 134, fvtNon},
        {"LineFundAmount", 0, fvtSum},
        {"NPAMOUNT", 128, fvtSum},
        {"GrantSumExclAddNorm", 0, fvtSum},
        {"RelBudgProvision_ARM_LU", 101, fvtNon},
        {"RankBeforeLevelling_Calc", 0, fvtNon},
        {"RankAfterLevelling_Calc", 0, fvtNon},
    };
    for (const TColumnRow& Row : Columns) {
        TColumnEh* Column = Dbutils::AddColumn(Grid, Row.Field, Row.Footer);
        if (Row.Width > 0)
            Column->SetWidth(Row.Width);
    }
    // The first column's footer counts the lines, and this text goes with the count. The column is
    // certain to exist, as the loop above has just added it.
    Grid->FindFieldColumn("ZCBudget_LU")->Footer()->SetValue("Строк: ");
    Grid->OnGetCellParams = [this](TObject* Sender, TColumnEh* Column, TFont* AFont,
                                   TColor& Background, TGridDrawState State) {
        GridGetCellParams(Sender, Column, AFont, Background, State);
    };

    ShowAssEditor->SetVisible(false);
    ShowLimEditor->SetVisible(false);
    N1->SetVisible(false);
}

// For fields that are looked up or calculated and not stored with the line. The kind is set
// afterwards because Dbutils::AddField has no argument for it.
TField* TfrZCFFPGrantEditor::AddOwnField(const std::string& Name, TFieldType DataType, int Size,
                                         const std::string& DisplayLabel, TFieldKind Kind) {
    TField* Field = Dbutils::AddField(cdsLines, Name, DataType, Size, DisplayLabel);
    Field->SetFieldKind(Kind);
    return Field;
}

void TfrZCFFPGrantEditor::Init(TStdCustomForm* AForm, IClientObject* AObj,
                               const std::string& AParams) {
    TfrDeltaBudgetLineEdit::Init(AForm, AObj, AParams);
    // Set after the base class's Init, so that this choice stands whatever that call sets.
    SetDeltaEditMode(true);
}

std::string TfrZCFFPGrantEditor::GetIndexFields() {
    return LineKey;
}

// Returns a reference into the cache, not a copy, so that cdsLinesCalcFields can add the district
// later. It must not be kept: the next call may clear the cache if a store has changed.
TfrZCFFPGrantEditor::TBudgetFacts&
TfrZCFFPGrantEditor::BudgetFacts(const std::string& InteractingBudget) {
    TNDataStore* Budgets = PlanningDM().ndsZCBudget;
    TNDataStore* HostBudgets = ExpenseDM().ndsBudget_;
    TNDataStore* Levels = ExpenseDM().ndsBudgLevel_;
    TNDataStore* Territories = ClientDM().ndsTerritory_;
    // A store that is not there counts as generation 0, so its later appearance with another
    // number also empties the cache.
    const std::array<uint64_t, 4> Generations = {
        Budgets ? Budgets->Generation() : 0, HostBudgets ? HostBudgets->Generation() : 0,
        Levels ? Levels->Generation() : 0, Territories ? Territories->Generation() : 0};
    // The facts of one budget combine several stores, so a change in any of them discards
    // everything, the districts included.
    if (Generations != FFactsGenerations) {
        FBudgetFacts.clear();
        FFactsGenerations = Generations;
    }
    // The entry is made before the searches, so a budget that is not found is remembered with
    // empty facts and not searched for again on every recalculation.
    const auto [At, Added] = FBudgetFacts.try_emplace(InteractingBudget);
    TBudgetFacts& Facts = At->second;
    if (!Added)
        return Facts;
    // Every search is by ID; what is not found is an empty key for the next one.
    const auto [Level, HostBudget] =
        StoreValues(Budgets, "BUDGLEVEL_ID", "BUDGET_ID", InteractingBudget);
    // The level shown comes from the interacting budget's own record, while the settlement test
    // below uses the level of the host budget it points to. The two can differ.
    Facts.Level = Level;
    Facts.LevelCaption = StoreValue(Levels, "CAPTION", Facts.Level);
    const auto [Territory, HostLevel] =
        StoreValues(HostBudgets, "TERRITORY_ID", "BUDGLEVEL_ID", HostBudget);
    Facts.Territory = Territory;
    Facts.TerritoryCode = StoreValue(Territories, "CODE", Facts.Territory);
    // A missing or non-numeric level reads as 0 and so does not count as a settlement.
    Facts.Settlement = StrToIntDef(HostLevel, 0) == 6;
    return Facts;
}

std::string TfrZCFFPGrantEditor::BudgetLevel(const std::string& InteractingBudget) {
    return BudgetFacts(InteractingBudget).Level;
}

// Runs for every recalculated line, so it should stay cheap: after the first line of a budget the
// facts come from the cache.
void TfrZCFFPGrantEditor::cdsLinesCalcFields(TDataSet*) {
    TBudgetFacts& Facts = BudgetFacts(cdsLinesZC_BUDGET_ID->AsString());
    cdsLinesBUDGET_LEVEL->SetAsString(Facts.Level);
    cdsLinesBudgLevelCaption_Calc->SetAsString(Facts.LevelCaption);
    cdsLinesTerritoryCode_Calc->SetAsString(Facts.TerritoryCode);
    // Cleared first, so the early return below leaves an empty district.
    cdsLinesMunicipalTerritory_Calc->SetAsString(std::string());
    // The district of a settlement is the parent of its territory; looked up only while shown.
    const TColumnEh* District = Grid->FindFieldColumn("MunicipalTerritory_Calc");
    if (District == nullptr || !District->Visible() || !Facts.Settlement)
        return;
    // A separate flag is needed because an empty district is a valid answer; testing the text
    // would repeat the search for such budgets each time.
    if (!Facts.DistrictKnown) {
        TNDataStore* Territories = ClientDM().ndsTerritory_;
        // Two steps: the territory's parent ID, then that parent's caption. A territory without a
        // parent gives an empty key and so an empty district.
        Facts.District = StoreValue(Territories, "CAPTION",
                                    StoreValue(Territories, "PARENT_ID", Facts.Territory));
        Facts.DistrictKnown = true;
    }
    cdsLinesMunicipalTerritory_Calc->SetAsString(Facts.District);
}

void TfrZCFFPGrantEditor::cdsLinesLineFundAmountGetText(TField* Sender, std::string& Text,
                                                        bool DisplayText) {
    AmountText(Sender, dynamic_cast<const TNumericField*>(Sender), Text, DisplayText);
}

// The cast to the numeric type is done once, when the handler is made. The handler keeps plain
// pointers to the field, so it must not be called after the field is gone.
TFieldGetTextEvent TfrZCFFPGrantEditor::AmountTextHandler(TField* Field) {
    const auto* Numeric = dynamic_cast<const TNumericField*>(Field);
    return [this, Field, Numeric](TField* Sender, std::string& Text, bool DisplayText) {
        // If the handler has been copied to another field, the remembered type does not apply, and
        // the general method casts the actual sender.
        if (Sender == Field)
            AmountText(Sender, Numeric, Text, DisplayText);
        else
            cdsLinesLineFundAmountGetText(Sender, Text, DisplayText);
    };
}

// Produces the text of an amount for display or editing. For a field that is not numeric it leaves
// Text as it came in.
void TfrZCFFPGrantEditor::AmountText(TField* Sender, const TNumericField* Numeric,
                                     std::string& Text, bool DisplayText) {
    if (Numeric == nullptr)
        return;
    TDataSet* DataSet = Sender->DataSet();
    // Without an open data set and a current record there is nothing to format, so the field's own
    // text is used.
    if (DataSet == nullptr || !DataSet->Active() || DataSet->IsEmpty()) {
        Text = Sender->AsString();
        return;
    }
    // Stored decimals carry '.' whatever the user's settings; formatting the
    // digits keeps the amount exact.
    TFloatRec Value;
    // A null amount, or text that can't be read as a decimal, goes through the format as zero.
    if (Sender->IsNull() || !TextToDecimal(Sender->Data().Text, '.', Value))
        Value = TFloatRec{};
    // The edit format applies while the user types, the display format at other times.
    Text = FormatDecimal(DisplayText ? Numeric->DisplayFormat() : Numeric->EditFormat(), Value);
}

// Changes neither font nor colour: it uses the drawing of a cell to give a handler to ftFMTBcd
// fields that have none, which covers columns added after the constructor. Once the handler is
// set, later calls for that field return at once, and a handler assigned elsewhere is not
// replaced.
void TfrZCFFPGrantEditor::GridGetCellParams(TObject*, TColumnEh* Column, TFont*, TColor&,
                                            TGridDrawState) {
    TField* Field = Column != nullptr ? Column->Field() : nullptr;
    if (Field == nullptr || Field->DataType() != ftFMTBcd || Field->OnGetText)
        return;
    Field->OnGetText = AmountTextHandler(Field);
}
