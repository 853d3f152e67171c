#pragma once
// ZC_Utils: what the transfer-calculation and indicator forms share about
// funds and budgets: indicator-column captions of a fund, budget groups
// expanded into budgets, grid rows selected by identifiers, groups of fund
// columns shown and formatted, number formats, the numeric text of fields,
// the controls of a fund's parts and the order of budget rows by the budget
// hierarchy. No state between calls.

#include "platform/db/DB.h"
#include "platform/db/NDBGrid.h"
#include "platform/db/NDataSet.h"
#include "platform/rtl/System.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Controls.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <string>

// Holds the numeric text handler that AssignNumericGetText installs; no state.
class TFieldHelper : public TObject {
public:
    std::string ClassName() const override { return "TFieldHelper"; }

    // Null gives empty text. BCD and FMT-BCD values are formatted exactly
    // from their stored text (0 when that is no number), floating-point
    // values as money of four decimals, both with the field's DisplayFormat;
    // other fields give AsString. DisplayText is not consulted.
    static void NumericFieldOnGetText(TField* Sender, std::string& Text, bool DisplayText);
};

namespace ZC_Utils {

// The caption of indicator column ColIndex (from 1) of indicator type
// IndicatorType (1..5) in the fund's caption list; empty when there is none.
std::string GetFundLineCaption(int ColIndex, int64_t IndicatorType, int64_t FundID);

// The comma text of the budgets of the listed budget groups, read group by
// group from the server ("-1" is returned as it is, without a request).
std::string ExpandBudgetGroups(const std::string& BudgGroupIDs);

// Marks the grid rows whose KeyField text is one of IDs (comma text) and
// returns how many; the data set ends on the record it stood on. Nothing
// happens for "-1" or when grid, data set or key field is missing.
int SelectGridRowsByIDs(const std::string& IDs, TNDBGrid* Grid, TField* KeyField,
                        bool ClearSelection);

// A lines picker's Select by keys: moves to the row of KeyValues; with the
// grid's alternate selection KeyValues is a comma text and every row found is
// marked instead. When nothing is found the lines' store is read again once.
bool LocateLines(TNDataSet* Lines, TNDBGrid* Grid, const std::string& KeyFields,
                 const Variant& KeyValues);

// A lines picker's field values: the current row's value of FieldName, or,
// with the grid's alternate selection and rows marked, the comma text of the
// marked rows' values (Null when it is empty or the lines are closed).
Variant MarkedLinesValues(TNDataSet* Lines, TNDBGrid* Grid, const std::string& FieldName);

// Hides the fields (and their columns) of both hide lists, then shows those
// of the show list, numeric ones formatted with the two formats (and given
// the numeric text handler when NumericText). With KeepTogether the shown
// columns are moved side by side after the first of them. Lists are
// ";"-separated field names; unknown names are skipped.
void SetupFundLineColumns(const std::string& HideFields1, const std::string& HideFields2,
                          const std::string& ShowFields, TDataSet* DataSet, TNDBGrid* Grid,
                          const std::string& DisplayFormat, const std::string& EditFormat,
                          bool KeepTogether, bool NumericText);

// ",0.00" when Simple, else ",0.00;-0.00; " (zero shown as a blank), with
// as many zeros after the point as Decimals.
std::string MakeDisplayFormat(uint8_t Decimals, bool Simple);
// "#." followed by one "#" per decimal.
std::string MakeEditFormat(uint8_t Decimals);

// Installs TFieldHelper::NumericFieldOnGetText unless the field has a
// handler of its own and Force is off.
void AssignNumericGetText(TField* Field, bool Force);

// CONTROL_VALUE of the first child of Parent with that tab, row and column
// whose CONTROL_CLASSNAME is ClassName (ignoring case); empty otherwise.
std::string GetPartControlValue(int Tab, int Row, int Col, const std::string& ClassName,
                                const XmlNode& Parent);

// The fund's parts ("ZC_FUND_LINE2" with its children) as the root of a
// document of its own; null when the answer holds none.
XmlElement GetFundPartsXML(const std::string& FundID);

// Numbers the rows of a budget data set (ID, BUDGET_ID, ROW_NUM) in the
// order of the budget tree, a budget of level 5 after its direct
// subordinates, then shows them by IndexFields and returns to the record it
// stood on. Owner is owner and parent of the hidden tree built on the way;
// NodeClassEvent must make Nobtreeutils::TDSTreeNode nodes, whose keys tie
// nodes to rows (nodes without a key are skipped).
void BuildBudgetTree(TNDataSet* DataSet, TWinControl* Owner, const std::string& IndexFields,
                     const TTVCreateNodeClassEvent& NodeClassEvent);

} // namespace ZC_Utils
