#pragma once
// TSpreadSheet: a calculation sheet of the host's spreadsheet package, worked
// headless on the formula engine (platform/formula).
//
// A sheet is described by its coordinates (Sscoord_object.h): the main list
// gives its columns, the extra-section list its sheet-level values. Its rows
// are the records of the owner's data set, one row per record in data-set
// order, row r of the main page holding record r (the first record is row
// 1; no header rows: captions live in the coordinates). Every row carries
// its key: the values of the sheet's key fields (KEY_FIELDS) joined by ",".
//
// The workbook behind it has three pages:
// - the main page (PRIMARY_SHEET, "Лист1" unless the sheet names it): column
//   c of a coordinate with Column c >= 0 is sheet column c (0 is A); the
//   hidden function column -n lies right of the last main column, at the
//   highest main column + n;
// - its totals page, main page name + "_Итоги": row 1 holds each main
//   column's total in the column's own letters;
// - the extra section, page "БК": value at position p in row p + 1, its
//   caption in column A and its value in column B ("$БК!$B$" + (p + 1)).
//
// What a column's cell holds, in this order of precedence:
// 1. a value the user typed (kept with the sheet);
// 2. a key column (KeyField or KeyDBField): the row's value of that field;
// 3. the row formula whose row key selects the row (RowFormulas), else the
//    column's Formula: written for row 1 and moved down to each row (as
//    copying a cell moves its relative references);
// 4. a function other than FUNC_CUSTOM (Func's ID): the value the server's
//    "FUNCTION" processor computes for the row (one request for all function
//    columns, see FunctionRequest below);
// 5. AmountField (else BaseField) of the row's record; for FUNC_CUSTOM
//    without such a field, the owner's getCustomValues(row, AmountField).
// An extra-section value: typed, formula, a server function's value for the
// sheet, else the owner's getCustomValues(0, AmountField).
// A column's total: none with HideFooter; TotalsFormula when given; else
// the sum of the column's rows (not for key and hidden columns).
//
// Formula texts are those of the owners: ";" between arguments, "." in
// numbers; "%PRIMARY_SHEET%" is the main page ("%PRIMARY_SHEET%_Итоги" its
// totals page), "%ROW_INDEX%" the number of the row being calculated, "%-n%"
// the letters of hidden column -n; a "$" before a page name and an
// apostrophe straight after a row number ("$65536'") are read and dropped.
// Row keys (the part of a RowFormulas or RowStyle entry before its first
// "="): key values joined by ","; an empty part selects any value (",5"
// selects the rows whose second key is 5).
//
// AUTOFIT(Cell; Min; Step; Max; Condition) is a goal seek: the cell holding
// it takes the smallest value v = Min + k * Step (k = 0, 1, ..., v <= Max)
// for which Condition, computed with Cell holding v, is true; when no such
// value makes it true, Max. Cell is the cell to vary (usually the AUTOFIT
// cell itself). The search halves the steps, so it expects a condition that,
// once true, stays true for larger values (as a sum that grows with the
// rate); goal seeks run after everything else is calculated, in the order of
// the columns and then of the extra section, and again after every typed
// value.
//
// The stored sheet (SaveToXML / LoadFromXML), the package's own:
//   <SPREADSHEET NAME=... KEY_FIELDS=... PRIMARY_SHEET=... (other attributes kept)>
//     <CELL_TEMPLATES><COORD .../></CELL_TEMPLATES>
//     <EXTRASECTION_TEMPLATES><COORD .../></EXTRASECTION_TEMPLATES>
//     <PARAMS><![CDATA[comma text: PARAMFIELDS, CAPTION_RULE, FACT_TABLE, ...]]></PARAMS>
//     <ROWS><ROW KEY="101,5"><C COL="2" V="12.5"/><C COL="3" V="текст" T="S" U="1"/></ROW></ROWS>
//     <EXTRA><ITEM POS="0" V="100" U="1"/></EXTRA>
//     <TOTALS><C COL="2" V="1250"/></TOTALS>
//   </SPREADSHEET>
// C: a cell of the row by sheet column (hidden columns too); V its value
// (numbers in the invariant form), T="S" text, "B" flag, "E" error; U="1" a
// value the user typed. A sheet without CELL_TEMPLATES (a template from the
// server not yet filled) opens with no columns until its owner gives them.
//
// The payload of the sheet editor ("SPREADSHEETDOC"):
//   <SPREADSHEET><PARAMS>CDATA</PARAMS><DATASET>CDATA</DATASET><SHEET><SPREADSHEET .../></SHEET></SPREADSHEET>
// PARAMS is comma text: "CELL_TEMPLATES" and "EXTRASECTION_TEMPLATES" replace
// the sheet's coordinates when given; "PARAMFIELDS" (comma text of entries,
// each comma text of CAPTION, NAME, FIELD, VALUE) and the call context
// (Name=Value) are the sheet's parameters; "CAPTION_RULE" its caption, whose
// %NAME% placeholders are the parameters' values, else the owner's custom
// parameters; "SIMPLEOPEN_MODE" opens it without rows; every entry but the
// two coordinate lists is kept with the sheet. DATASET is the data-set text
// (Sssynchronizer_object.h).
//
// Owns its workbook. Not copyable; one thread at a time. A reference to its
// coordinates is valid until the next Load.

#include "platform/formula/Value.h"
#include "platform/spreadsheet/Sscoord_object.h"
#include "platform/spreadsheet/Ssutils.h"
#include "platform/spreadsheet/Sssynchronizer_object.h"
#include "platform/vcl/Component.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TSpreadSheetModel;

class TSpreadSheet : public TComponent {
public:
    // ACalculate: a loaded sheet is calculated again at once (formulas and
    // goal seeks from its stored values); false keeps the values it was
    // stored with until ReCalculate. Neither asks the server or the owner.
    explicit TSpreadSheet(TComponent* AOwner = nullptr, bool ACalculate = true);
    ~TSpreadSheet() override;
    std::string ClassName() const override { return "TSpreadSheet"; }

    // ---- Opening ----

    // A stored sheet (a "SPREADSHEET" element). Raises Exception for an
    // element that is not one.
    void LoadFromXML(const XmlElement& Sheet);
    // The editor's payload; the sheet is computed at once: functions through
    // the server, custom values and parameters from Owner (may be null).
    // CallContext: the editor's creation parameters (Name=Value comma text).
    void LoadPayload(const XmlElement& Payload, ISpreadSheetCallback* Owner,
                     const std::string& CallContext = std::string());
    // A sheet of these coordinates over DataSet's records, computed at once.
    // Params: comma text as the payload's PARAMS (without the coordinates).
    void Open(const TSSCoords& Columns, const TSSCoords& ExtraSection, TDataSet& DataSet,
              const std::string& KeyFields, const std::string& Params,
              ISpreadSheetCallback* Owner);

    // ---- Calculation and results ----

    // Everything again: functions from the server, custom values from Owner,
    // formulas, goal seeks; typed values stay. Only the values that changed
    // are set and only what they reach is calculated.
    void ReCalculate(ISpreadSheetCallback* Owner);
    // The data set's values again (a sheet opened over data): when its
    // records are the rows the sheet has, in order, only what changed is
    // calculated again (functions are not asked again; custom values are,
    // when Owner is given); otherwise the sheet is opened anew over them.
    void Refresh(TDataSet& DataSet, ISpreadSheetCallback* Owner);
    // Writes the results into DataSet and to Callback:
    // - each record whose key matches a row gets the row's values of the
    //   columns bound to data fields it has (AmountField), unless the field
    //   is calculated, a lookup or read-only; only changed values are posted;
    // - extra-section values that the user may edit or that a formula
    //   computes go to setCustomValues(AmountField, value);
    // - a column with TotalsFieldName sends its total there.
    // Values go to the owner in the user's number form. Either may be null.
    void syncToDataSet(TDataSet* DataSet, ISpreadSheetCallback* Callback);
    // Writes the stored sheet into Element (its attributes and children;
    // Element keeps its name) and its XML text into Text.
    void SaveToXML(const XmlElement& Element, std::string& Text) const;

    // ---- What the editor and its user see ----

    // The pages: main, totals, "БК".
    std::vector<std::string> PageNames() const;
    const std::string& PrimarySheet() const;
    // A cell of a page by its A1 address ("C5"); empty when outside.
    calc::Value CellValue(const std::string& Page, const std::string& Address) const;
    // Its text: numbers with the user's decimal sign (up to 15 digits),
    // texts as they are, errors as the spreadsheet writes them.
    std::string CellText(const std::string& Page, const std::string& Address) const;
    // Why the user may not type into the cell; empty when they may.
    std::string CellRefusal(const std::string& Page, const std::string& Address) const;
    // The user types Input into a cell ("1234,5" a number, other text a
    // text, empty clears the typed value); everything is calculated again.
    // Raises Exception with CellRefusal's text for a cell not to be typed into.
    void EnterCell(const std::string& Page, const std::string& Address, const std::string& Input);
    // Whether the user typed anything since the sheet was opened.
    bool Modified() const;

    // The print data of the main page in the CALCTABLE form (the visible
    // columns numbered from 0 in column order, their captions' levels as the
    // header with spans, the rows, with WithTotals the totals row, the extra
    // section in EXTRA_SECTION_ROWS, the caption and parameters in PARAMS),
    // as XML text under a root "CALCTABLE".
    std::string GetPrintData(bool WithTotals) const;

    // ---- The description ----

    const TSSCoords& Columns() const;
    const TSSCoords& ExtraSection() const;
    // The sheet's attribute (NAME, KEY_FIELDS, LINK, DELETED, ...); empty when absent.
    std::string Attribute(const std::string& Name) const;
    void SetAttribute(const std::string& Name, const std::string& Value);
    // The caption made from CAPTION_RULE; the sheet's NAME without one.
    std::string Caption() const;
    // The sheet's parameters: comma text of Name=Value.
    std::string Parameters() const;
    int32_t RowCount() const;
    // The key text of a row (from 1).
    std::string RowKey(int32_t Row) const;

private:
    std::unique_ptr<TSpreadSheetModel> FModel;
    bool FCalculate;
};
