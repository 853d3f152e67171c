#pragma once
// TfrZCFFPGrantEditor: the lines frame of the equalisation-grant workstation,
// one line per recipient budget of the grant record: the budget with its
// level, territory and municipal district, the indexes and tax potential,
// the grant columns and the ranks. The workstation adds its pool of part,
// stage and normative columns to it and computes the grant sums.

#include "platform/budget/DeltaBudgetLineEdit.h"
#include "platform/db/DB.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

// Owned by the workstation form (made with NewControl); owns its stores,
// data set, grid and fields like its base. Reads the reference stores of
// the host's data modules, which outlive it.
//
// Lines come from the server reference "ZC_FFPGRANT_LINE" with the
// parameters ESTIMATE_ID, PARENT_ESTIMATE_ID, ZC_VER_ID, ZC_FUND_ID and
// PERIOD; a line is keyed by ZC_FFPGRANT_ID;ZC_BUDGET_ID.
class TfrZCFFPGrantEditor : public TfrDeltaBudgetLineEdit {
public:
    explicit TfrZCFFPGrantEditor(TComponent* AOwner);
    std::string ClassName() const override { return "TfrZCFFPGrantEditor"; }

    // The host frame's set-up, then the change columns are edited as
    // changes (SetDeltaEditMode(true)).
    void Init(TStdCustomForm* AForm, IClientObject* AObj, const std::string& AParams) override;
    std::string GetIndexFields() override;

    // The fields the frame computes for the current line: BUDGET_LEVEL, the
    // level caption, the territory code and, while its column shows, the
    // municipal district of a settlement's budget. The workstation's own
    // handler of cdsLines->OnCalcFields calls it first.
    void cdsLinesCalcFields(TDataSet* DataSet);
    // The level (BUDGLEVEL_ID) of an interacting budget; empty when unknown.
    std::string BudgetLevel(const std::string& InteractingBudget);
    // The number display of amount fields: the exact decimal value with the
    // field's display format (edit format while editing), null as 0; the
    // plain text while the lines are closed or empty. Other fields keep Text.
    void cdsLinesLineFundAmountGetText(TField* Sender, std::string& Text, bool DisplayText);
    // That display as the text handler of Field, which finds Field's number
    // side once rather than on every cell.
    TFieldGetTextEvent AmountTextHandler(TField* Field);
    // Gives a decimal (FMT BCD) field without a text handler the number
    // display the first time one of its cells is painted.
    void GridGetCellParams(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background,
                           TGridDrawState State);

    // ---- Fields of cdsLines ----
    TField* cdsLinesZC_FFPGRANT_ID;
    TField* cdsLinesZC_BUDGET_ID;
    TField* cdsLinesZCBudget_LU;
    TField* cdsLinesLineFundAmount;
    TField* cdsLinesGrantSumExclAddNorm;
    TField* cdsLinesRelBudgProvision_ARM_LU;
    TField* cdsLinesBudgLevelCaption_Calc;
    TField* cdsLinesBudgProvision_Calc;
    TField* cdsLinesTerritoryCode_Calc;
    TField* cdsLinesMunicipalTerritory_Calc;
    TField* cdsLinesRankBeforeLevelling_Calc;
    TField* cdsLinesRankAfterLevelling_Calc;
    TField* cdsLinesIBR;
    TField* cdsLinesINP;
    TField* cdsLinesNPAMOUNT;
    TField* cdsLinesBUDGET_ID;
    TField* cdsLinesBUDGET_LEVEL;
    TField* cdsLinesRANKBEFORELEVELLING;
    TField* cdsLinesRANKAFTERLEVELLING;

private:
    // What the reference stores tell of one interacting budget, kept while
    // the stores stay as they were.
    struct TBudgetFacts {
        std::string Level;
        std::string LevelCaption;
        std::string TerritoryCode;
        bool Settlement = false; // the host budget is of level 6
        std::string Territory;
        bool DistrictKnown = false;
        std::string District;
    };
    TBudgetFacts& BudgetFacts(const std::string& InteractingBudget);
    // cdsLinesLineFundAmountGetText with Sender's number side (null: not a number).
    void AmountText(TField* Sender, const TNumericField* Numeric, std::string& Text,
                    bool DisplayText);

    // A field of cdsLines only, computed per record (calculated) or looked up.
    TField* AddOwnField(const std::string& Name, TFieldType DataType, int Size,
                        const std::string& DisplayLabel, TFieldKind Kind);

    std::unordered_map<std::string, TBudgetFacts> FBudgetFacts;
    std::array<uint64_t, 4> FFactsGenerations{};
};
