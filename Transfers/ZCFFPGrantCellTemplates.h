#pragma once
// The cell templates of the grant workstation's calculation sheets: the
// column descriptions (TSSCoords) handed to the spreadsheet package when a
// sheet is opened on a standard template, and the conventions they share.
//
// Conventions. Column c (0-based) has the letters getNameByIndex(c + 1); a
// formula refers to the cell of the row being calculated as letters + "1".
// Formulas use ";" between arguments, "." for decimals, whole columns as
// $1:$65536. "%PRIMARY_SHEET%" is the main page, "%ROW_INDEX%" the row
// being calculated, "%-n%" the letters of hidden column -n. The one row key
// ",5" selects the rows of level 5 (the totals of a budget's subordinates).
//
// The builders take what they need of the workstation as plain values (the
// form gathers them) and write their lists under "CELL_TEMPLATES" and
// "EXTRASECTION_TEMPLATES" into a parameter list.

#include "platform/rtl/Classes.h"
#include "platform/spreadsheet/Sscoord_object.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZCFFPGrantCellTemplates {

inline constexpr const char* CellTemplatesEntry = "CELL_TEMPLATES";
inline constexpr const char* ExtraSectionEntry = "EXTRASECTION_TEMPLATES";

// ---- Coordinates ----

// The letters of a sheet column ("B" for 1).
std::string Letters(int32_t Column);
// The coordinate's cell in the row being calculated ("B1").
std::string CellOf(const TSSCoord& Coord);
// The reference to hidden column -N ("%-2%").
std::string HiddenRef(int N);

// ---- Function texts ----

// NAME=FUNC_NAME_<No>, CAPTION, ID and PARAMS as comma text; entries with an
// empty value are left out.
std::string FuncText(int FuncNo, const std::string& Caption, const std::string& ID,
                     const std::string& Params = {});
// A FUNC_CUSTOM function: the values come from the sheet's owner or the formula.
void SetCustomFunc(TSSCoord& Coord, int FuncNo, const std::string& Caption);

// A normative line of the fund.
struct TNormative {
    std::string Caption;
    std::string KD;
    std::string KADMD;
    std::string KESD;
    int LineNumber = 1; // 1 when LINE_NUMBER is not a number
};
TNormative ReadNormative(const XmlElement& Norm);
// The normative elements below Norms, in order.
std::vector<TNormative> ReadNormatives(const XmlElement& Norms);
// CAPTION (KADMD.KD.KESD), the two codes padded with "0" to three characters.
std::string NormCaption(const TNormative& Norm);
// "NORM" + (LineNumber + Offset) + "_TOTAL": offset 0 the rate, 1 the amount.
std::string NormTotalFieldName(int LineNumber, int Offset);

// The accepted filter as the server functions take it.
struct TFilterValues {
    std::string Version;
    std::string Fund;
    std::string Period;
    std::string IncVersion; // INCVER_ID of the version
};
// The sums of the plan-in lines of a normative's codes (LineKind 0: revenue
// to the budget system, 1: to the local budget).
void SetPlanInLineSumsFunc(TSSCoord& Coord, int FuncNo, int LineKind, const TNormative& Norm,
                           const TFilterValues& Filter);
// The assigned normative of a kind ("NORM_SUBJECT", "-1").
void SetPlanInNormAssignFunc(TSSCoord& Coord, int FuncNo, const std::string& NormKind,
                             const TNormative& Norm, const TFilterValues& Filter);

// ---- Shared blocks (totals by fund) ----

// The budget-level key column 1 and the hidden column -1 that lists each
// budget's subordinates; its function is FuncNo.
void AddChildBudgetBlock(TSSCoords& Main, int FuncNo);
// The hidden column -HiddenNo repeating Value's column, which Value sums
// (in bold) in the rows of level 5; Value's total counts only the rows whose
// hidden value is not zero.
void AddSubordinateValues(TSSCoords& Main, TSSCoord& Value, int HiddenNo, int FuncNo);

// ---- The sheets ----

// What a part's sheet is made of.
struct TPartSheet {
    int PartNo = 1;
    std::string PartName;
    bool ByFund = false;
    bool Ranks = false;          // the rank columns are shown
    std::string ProvisionBefore; // field of the provision before the grant
    bool ShowsStages = false;
    struct TStage {
        std::string Name; // trimmed
        bool Active = false;
        std::string GrantField;
        std::string LevelField;
    };
    // The named stages in order; without stages, the part's one pair (no name).
    std::vector<TStage> Stages;
    struct TTabField {
        std::string Name;
        std::string Caption;
    };
    std::vector<TTabField> TabFields; // the part tab's stage amounts
};
void BuildPartCellTemplates(const TPartSheet& Sheet, TStrings& List);

// Norms null: the fund has no normatives.
void BuildAddNormCellTemplates(const std::vector<TNormative>* Norms, bool ByFund,
                               const TFilterValues& Filter, TStrings& List);
void BuildRegionalAddNormCellTemplates(const std::vector<TNormative>* Norms,
                                       const TFilterValues& Filter, TStrings& List);
// NamedParts: the numbers of the parts that have a name, in order.
void BuildFundAmountCellTemplates(const std::vector<int>& NamedParts, TStrings& List);
// The negative-transfer and budget-provision sheets: their second column's
// subordinate values; nothing unless totals are by fund.
void BuildSubordinateCellTemplates(bool ByFund, TStrings& List);

} // namespace ZCFFPGrantCellTemplates
