#pragma once
// TSpreadSheetCellData: where a stored sheet of the host's spreadsheet
// package (a "SPREADSHEET" element, what owners keep and save) meets the
// analysis engine's calculation sheet (a "SHEET" element), the form the
// conversion of legacy calculation books reads and writes. An owner hands
// the conversion the engine's view of its sheet (Hand) and takes the
// converted view back into the very sheet it handed (Take).
//
// The view holds one standard cell per row and main column (key columns and
// hidden function columns aside):
// - row dimensions: the sheet's key fields (KEY_FIELDS), named as the legacy
//   books name them ("Взаимодействующий бюджет" for ZC_BUDGET_ID; another
//   field by its own name), valued by the row's key;
// - column dimensions: the levels of the column's caption ("|"), each named
//   after itself, unless the owner names the levels (the grant's part
//   sheets: "Этап", "Часть", "Значение") and the caption has two of them or
//   more, but no more than names: its leading levels take the leading names,
//   its last level the last name ("Часть|Дотации": "Этап", "Значение");
// - the cell's amount is the sheet's value as the user reads it; its
//   CC_GUID names the column letters and the row.
// The way back types every converted amount into its cell as the user
// would, so cells the sheet refuses (read-only and key columns) keep their
// values. A converted formula becomes a row formula of its column, keyed by
// the cell's row (its references absolute, a column total the column's cell
// on the totals page), ahead of the column's own row formulas; it is dropped
// when its column has a formula of its own (the sheet computes that column),
// when it refers to a cell the view does not hold, or when the row's key
// cannot be written as a row key.
//
// Owned by its owner; one per owner, keyed by the conversion's parameter
// text. User-interface thread only.

#include <map>
#include <string>
#include <vector>

class TSpreadSheetCellData {
public:
    // The engine's view of StoredSheet, kept for Take under Params; empty
    // (and nothing kept) when StoredSheet is empty.
    std::string Hand(const std::string& Params, const std::string& StoredSheet,
                     const std::vector<std::string>& LevelNames = {});
    // The stored sheet to keep for a converted CalcBook: the sheet handed
    // under Params with the converted amounts typed in. CalcBook comes back
    // unchanged when it is no engine sheet (a stored sheet, or no XML) or
    // nothing was handed under Params.
    std::string Take(const std::string& Params, const std::string& CalcBook);

private:
    std::map<std::string, std::string> FHanded;
};

namespace SpreadSheetCellData {

// The engine's view of a stored sheet (see above); raises Exception when
// StoredSheet is no stored sheet.
std::string ToCellData(const std::string& StoredSheet, const std::vector<std::string>& LevelNames);
// StoredSheet with the amounts of CellData's cells (a view ToCellData made,
// converted) typed in; cells of other identifiers are ignored.
std::string FromCellData(const std::string& StoredSheet, const std::string& CellData);

} // namespace SpreadSheetCellData
