#pragma once
// The inside of TSpreadSheet (Spreadsheet_object.h): the sheet's description,
// its rows and the workbook that computes them. The operations are split by
// group: SpreadsheetModel.cpp (building and cells), _Functions.cpp (the
// server's column functions), _Xml.cpp (the stored sheet and the payload),
// _Sync.cpp (results into a data set), _Print.cpp (print data).
//
// Owns its workbook; pointers into it (the pages) live as long as the model
// is not rebuilt.

#include "platform/formula/Workbook.h"
#include "platform/rtl/Classes.h"
#include "platform/spreadsheet/SsFormula.h"
#include "platform/spreadsheet/Sscoord_object.h"
#include "platform/spreadsheet/Ssutils.h"
#include "platform/spreadsheet/Sssynchronizer_object.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class TDataSet;

class TSpreadSheetModel {
public:
    static constexpr const char* DefaultPrimarySheet = "Лист1";
    static constexpr const char* ExtraPage = "БК";

    // A column of the main page: a main-list coordinate or a hidden function column.
    struct TSlot {
        const TSSCoord* Coord = nullptr;
        size_t Index = 0;     // of the coordinate in Columns
        int32_t Position = 0; // sheet column
        SsFormula::TFunction Func;
        int32_t DataField = -1; // AmountField (else BaseField) in Data; -1 none
        int32_t KeyField = -1;  // the key column's field in Data
        std::string FormulaText; // expanded, row placeholder kept
        std::optional<calc::Formula> Formula; // parsed for row 1 when no row placeholder
        struct TRowEntry {
            std::vector<std::string> Key;
            std::string Text; // expanded, row placeholder kept
            std::optional<calc::Formula> Formula;
        };
        std::vector<TRowEntry> RowFormulas;
        std::vector<std::pair<std::vector<std::string>, std::string>> RowStyles;
        bool IsKey() const { return Coord->GetIsKeyColumn(); }
        bool IsHidden() const { return Coord->Column() < 0; }
        // Owner-given values (FUNC_CUSTOM without a data field).
        bool IsCustom() const { return Func.IsCustom() && DataField < 0 && !Coord->AmountField().empty(); }
    };
    // A value of the extra section.
    struct TItem {
        const TSSCoord* Coord = nullptr;
        size_t Index = 0;     // of the coordinate in Extra
        int32_t Position = 0; // row on the extra page
        SsFormula::TFunction Func;
        std::string FormulaText; // expanded
        bool IsCustom() const { return !Func.IsServer() && !Coord->AmountField().empty(); }
    };
    struct TRow {
        std::vector<std::string> Keys;
        std::string KeyText;
    };
    // Where the values of a build come from; without Owner or Server the
    // values fetched last (else the stored ones) serve.
    struct TSources {
        ISpreadSheetCallback* Owner = nullptr; // custom values and parameters asked again
        bool Server = false;   // column functions asked of the server again
        bool Formulas = true;  // formulas calculated (else their stored values)
    };

    // ---- The description (kept with the sheet) ----
    std::vector<std::pair<std::string, std::string>> Attributes;
    TSSCoords Columns;
    TSSCoords Extra;
    TStringList Params;     // the payload's entries but the coordinates
    std::string CallContext;
    std::vector<std::string> KeyFields;
    std::string Caption;    // from CAPTION_RULE
    // ---- The rows ----
    TSSDataTable Data;      // the records, when opened over data
    std::vector<TRow> Rows;
    // Values read from a stored sheet, by row and sheet column, and of the extra section.
    std::vector<std::vector<calc::Value>> StoredMain;
    std::vector<calc::Value> StoredExtra;
    // Typed by the user: (page, row, column) -> value; page 0 main, 2 extra.
    std::map<std::tuple<int, int32_t, int32_t>, calc::Value> Typed;
    bool Modified = false;
    // Values fetched last: the server's function values by coordinate (and
    // row), the owner's custom values by coordinate (and row).
    std::map<size_t, std::vector<calc::Value>> ServerMain;
    std::map<size_t, calc::Value> ServerExtra;
    std::map<std::pair<size_t, int32_t>, calc::Value> CustomMain;
    std::map<size_t, calc::Value> CustomExtra;

    // ---- The workbook (rebuilt by Build) ----
    std::unique_ptr<calc::Workbook> Book;
    calc::Sheet* Main = nullptr;
    calc::Sheet* Totals = nullptr;
    calc::Sheet* ExtraSheet = nullptr;
    std::vector<TSlot> Slots;
    std::vector<TItem> Items;
    std::string Primary;
    SsFormula::TContext Context; // the page names and hidden columns of formula texts

    // Builds the workbook from the description, the rows and the sources, and
    // calculates it (goal seeks included).
    void Build(const TSources& Sources);
    // The built workbook brought up to date with the sources (the data
    // refreshed before, the server's and the owner's values fetched again as
    // Sources says): only values that changed are set, and only what they
    // reach is calculated again. The rows and coordinates must be those the
    // workbook was built with.
    // NewData, when given, replaces the records first (the same rows, in order).
    void Update(const TSources& Sources, std::optional<TSSDataTable> NewData = std::nullopt);
    // Rows from Data: keys from KeyFields.
    void RowsFromData();
    std::vector<TRow> RowsOf(const TSSDataTable& Table) const;
    // The data fields whose values the built workbook takes (a formula
    // column's own field is written, not read).
    std::vector<std::string> FieldsWithValues() const;
    std::string AttributeValue(const std::string& Name) const;
    void SetAttributeValue(const std::string& Name, const std::string& Value);
    // The entries of PARAMFIELDS: NAME, CAPTION and VALUE of each.
    struct TParamField {
        std::string Name, Caption, Value;
    };
    std::vector<TParamField> ParamFields() const;
    // The sheet parameters (PARAMFIELDS and the call context) as Name=Value.
    std::vector<std::pair<std::string, std::string>> SheetParameters() const;
    std::string ParametersText() const;

    // ---- Cells ----
    calc::Sheet* PageByName(const std::string& Page) const;
    const TSlot* SlotAt(int32_t Column) const;
    const TItem* ItemAt(int32_t Row) const;
    std::string Refusal(const std::string& Page, const std::string& Address) const;
    void Enter(const std::string& Page, const std::string& Address, const std::string& Input);
    calc::Value TotalOf(const TSlot& Slot) const;
    bool HasTotal(const TSlot& Slot) const;

    // ---- Groups in their own files ----
    void FetchServerValues();                                 // _Functions.cpp
    void FetchCustomValues(ISpreadSheetCallback& Owner);      // _Functions.cpp
    void ReadStored(const XmlElement& Sheet);                 // _Xml.cpp
    void ReadPayload(const XmlElement& Payload);              // _Xml.cpp
    void ApplyParams(const std::string& ParamsText);          // _Xml.cpp
    void WriteStored(const XmlElement& Element) const;        // _Xml.cpp
    void Sync(TDataSet* DataSet, ISpreadSheetCallback* Callback) const; // _Sync.cpp
    std::string PrintData(bool WithTotals) const;             // _Print.cpp

private:
    void Layout();
    void MakeCaption(ISpreadSheetCallback* Owner);
    // Every value the sources give the workbook (not typed, not computed), in a fixed order.
    std::vector<calc::Value> SourceValues() const;
    bool IsComputed(const TSlot& Slot) const;
    void FillMain(bool Formulas);
    void FillCell(const TSlot& Slot, int32_t Row, bool Formulas);
    void FillExtra(bool Formulas);
    void FillItem(const TItem& Item, bool Formulas);
    void FillTotals();
    void SolveGoalSeeks();
    calc::Value CellSource(const TSlot& Slot, int32_t Row) const;
    calc::Value ItemSource(const TItem& Item) const;
    calc::Value DataValue(size_t Row, int32_t Field) const;
    calc::Value StoredValue(int32_t Row, int32_t Column) const;
    calc::Value StoredItem(int32_t Position) const;
    std::optional<calc::Formula> ParseForRow1(const std::string& Text) const;
    void PutFormula(calc::Sheet& Page, calc::CellAddress Cell, const std::string& Text,
                    const std::optional<calc::Formula>& Parsed, int32_t Row);

    struct TGoalSeek {
        calc::Sheet* Page = nullptr;
        calc::CellAddress Cell;
        SsFormula::TAutoFit Args;
    };
    std::vector<TGoalSeek> FGoalSeeks;
};

namespace SsValue {

// A text as a cell value: a number when it reads as one in the invariant
// form, else a text; empty for an empty text.
calc::Value FromText(const std::string& Text, char Type = 'N');
// The invariant text of a value and its kind letter ("", "S", "B", "E").
std::pair<std::string, std::string> ToText(const calc::Value& V);
// The user's text of a value (Spreadsheet_object.h, CellText).
std::string Shown(const calc::Value& V);

} // namespace SsValue
