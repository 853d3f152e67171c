#pragma once
// The calculation sheet: the whole object model of one sheet and the
// operations that keep it in shape. The class is implemented across several
// files named CCCellData_*.cpp, one per group of operations.

#include "Analysis/CCCalcSheetCoord_Object.h"
#include "Analysis/CCCellDataCallback.h"
#include "Analysis/CCCellProperty_Object.h"
#include "Analysis/CCCellRelations_Object.h"
#include "Analysis/CCCell_Object.h"
#include "Analysis/CCDimension_Object.h"
#include "Analysis/CCFact_Object.h"
#include "Analysis/CCFooterRelations_Object.h"
#include "Analysis/CCFunction_Object.h"
#include "Analysis/CCProperty_Object.h"
#include "Analysis/CCRelation_Object.h"
#include "Analysis/CCUtils.h"
#include "platform/com/ComPtr.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/System.h"
#include "platform/xml/XmlDom.h"

#include <memory>
#include <cstdint>
#include <string>
#include <vector>

class TNDBGrid;
struct IClientObject;

// Owns every list of the sheet: cells, cell patterns, sheet dimensions,
// functions, relations, fact tables, format rules and bindings, the three
// coordinate lists, the as-loaded values and the dependency, footer and
// extra-section indexes. Refers to, never owns, its two grids and its
// document's client object, which their owners attach and outlive it by.
// Owned by its creator.
//
// Relations, format bindings and the extra-section index point at cells:
// replacing the cell (or pattern) list through its setter drops the entries
// that name cells of the list it frees, and other editing keeps them valid.
// The dependency and footer indexes hold identifiers and go stale, not
// dangling, when formulas or totals change without a sync. Reading the sheet
// XML replaces the content whole (or not at all, when it fails): relations
// and the parameter index start afresh with the new cells.
class TCCCellData : public TPersistent {
public:
    // Every list empty; AObj is kept, not counted.
    explicit TCCCellData(IClientObject* AObj = nullptr);
    // Read from a sheet element (SetXMLData).
    explicit TCCCellData(const XmlElement& XML, IClientObject* AObj = nullptr);
    TCCCellData(const TCCCellData&) = delete;
    TCCCellData& operator=(const TCCCellData&) = delete;
    ~TCCCellData() override;
    std::string ClassName() const override { return "TCCCellData"; }

    // ---- Properties. A list setter takes the list over and frees the one it
    // replaces; null gives an empty list.
    TCCCells& Cells() { return *FCells; }
    const TCCCells& Cells() const { return *FCells; }
    void SetCells(std::unique_ptr<TCCCells> Value);
    TCCCells& CellPatterns() { return *FCellPatterns; }
    const TCCCells& CellPatterns() const { return *FCellPatterns; }
    void SetCellPatterns(std::unique_ptr<TCCCells> Value);
    TCCDimensions& SheetDimensions() { return *FSheetDimensions; }
    const TCCDimensions& SheetDimensions() const { return *FSheetDimensions; }
    void SetSheetDimensions(std::unique_ptr<TCCDimensions> Value);
    TCCFunctions& Functions() { return *FFunctions; }
    const TCCFunctions& Functions() const { return *FFunctions; }
    void SetFunctions(std::unique_ptr<TCCFunctions> Value);
    TCCRelations& Relations() { return *FRelations; }
    const TCCRelations& Relations() const { return *FRelations; }
    void SetRelations(std::unique_ptr<TCCRelations> Value);
    TCCProperties& Properties() { return *FProperties; }
    const TCCProperties& Properties() const { return *FProperties; }
    void SetProperties(std::unique_ptr<TCCProperties> Value);
    TCCCellProperties& CellProperties() { return *FCellProperties; }
    const TCCCellProperties& CellProperties() const { return *FCellProperties; }
    void SetCellProperties(std::unique_ptr<TCCCellProperties> Value);
    TCCFacts& Facts() { return *FFacts; }
    const TCCFacts& Facts() const { return *FFacts; }
    void SetFacts(std::unique_ptr<TCCFacts> Value);
    TCCHeaderCoords& HeaderCoords() { return *FHeaderCoords; }
    const TCCHeaderCoords& HeaderCoords() const { return *FHeaderCoords; }
    TCCAmountCoords& AmountCoords() { return *FAmountCoords; }
    const TCCAmountCoords& AmountCoords() const { return *FAmountCoords; }
    TCCParamsCoords& ParamsCoords() { return *FParamsCoords; }
    const TCCParamsCoords& ParamsCoords() const { return *FParamsCoords; }
    const TCCCellRelations& CellRelations() const { return *FCellRelations; }
    const TCCFooterRelations& FooterCellsRelations() const { return *FFooterCellsRelations; }

    const std::string& Version() const { return FVersion; }
    void SetVersion(const std::string& Value) { FVersion = Value; }
    const std::string& IsTemplate() const { return FIsTemplate; }
    void SetIsTemplate(const std::string& Value) { FIsTemplate = Value; }
    const std::string& ParentTemplate() const { return FParentTemplate; }
    void SetParentTemplate(const std::string& Value) { FParentTemplate = Value; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& CaptionRule() const { return FCaptionRule; }
    void SetCaptionRule(const std::string& Value) { FCaptionRule = Value; }
    bool Deleted() const { return FDeleted; }
    void SetDeleted(bool Value) { FDeleted = Value; }
    const std::string& Caption() const { return FCaption; }
    // Also sets AutoCaption.
    void SetCaption(const std::string& Value);
    bool AutoCaption() const { return FAutoCaption; }
    void SetAutoCaption(bool Value) { FAutoCaption = Value; }
    const std::string& BudgetID() const { return FBudgetID; }
    void SetBudgetID(const std::string& Value) { FBudgetID = Value; }
    const std::string& FrameworkRows() const { return FFrameworkRows; }
    void SetFrameworkRows(const std::string& Value) { FFrameworkRows = Value; }
    bool IsExtraSectionOnly() const { return FIsExtraSectionOnly; }

    TNDBGrid* Grid() const { return FGrid; }
    void SetGrid(TNDBGrid* Value) { FGrid = Value; }
    TNDBGrid* GridExtraSection() const { return FGridExtraSection; }
    void SetGridExtraSection(TNDBGrid* Value) { FGridExtraSection = Value; }
    IClientObject* DocumentClientObject() const { return FDocumentClientObject; }
    void SetDocumentClientObject(IClientObject* Value) { FDocumentClientObject = Value; }

    // ---- The sheet's dimensions in its cells.

    // Gives every cell of Cells (null: the sheet's) each row dimension of the
    // sheet and refreshes the column dimensions it has: identifier, type,
    // caption, order and flags from the sheet dimension, the value the cell's
    // own. A row dimension the cell lacks gets an empty value for
    // PatternCells, else the sheet dimension's. Nothing without sheet dimensions.
    void syncDimensions(TCCCells* Cells, bool PatternCells);
    // Caller-owned: a copy of the dimensions of the cell of type ctype that the
    // relations place in the grid field name on the data row value ("DATA_ID");
    // empty when there is none.
    std::unique_ptr<TCCDimensions> getDimensionsByFieldName(TCellType ctype, const std::string& name,
                                                            const std::string& value) const;

    // ---- Formula notation (CCFormula_Notation).

    // The token list of Formula: comma text of position=token, positions in
    // code points from 1.
    static std::string getFormulaParams(const std::string& Formula);
    static TCellType getMnemonicType(const std::string& Mnemonic);
    static void getMnemonicParams(const std::string& Mnemonica, std::string& m_footer, std::string& m_row);

    // ---- Format bindings.

    // Rebuilds the bindings for Cells (null: the sheet's); bindings of other
    // cells are dropped. Rules are applied order by order (ascending number),
    // in list order within one: a rule of order "0" binds every cell, any
    // other the cells that carry all of its dimension values that occur at
    // all (a rule none of whose values occurs binds nothing). A later rule
    // replaces font, format and alignments; custom parameters accumulate,
    // the later value winning.
    void syncCellProperties(TCCCells* Cells = nullptr);

    // ---- Sheet editing. A null Cells means the sheet's cells.

    // Adds a cell for every missing pair of a row set and a column set of
    // the main-group cells (column dimensions first); sets IsExtraSectionOnly.
    void syncCells(TCCCells* Cells = nullptr);
    // Copies the patterns' formulas into the cells marked "-" as calculated
    // value, each pattern reference resolved to the cell of that pattern in
    // the same row (else the pattern's extra cell, else the first row's);
    // "ABSOLUTE_LINK" = "1" in a later row's binding links to the first row's cell.
    void syncCellPatterns(TCCCells* Cells = nullptr);
    // The dependency index: a full rebuild over Cells, or the update after one cell's formula changed.
    void syncCellRelations(const TCCCells* Cells = nullptr);
    void syncCellRelations(const TCCCell& Cell);

    // A user column: a column dimension Name (TCCException 1001 when the
    // sheet has a dimension so named), given with an empty value to every
    // cell, and one new cell per row with the value Value and the calculated
    // value CalculatedValue. The result is the sheet's new dimension.
    TCCDimension* createUserDimension(const std::string& Name, const std::string& Value,
                                      const std::string& CalculatedValue);
    // One column per name=value entry, with new cells made from the rows of
    // the cells (of the cell patterns when there is no main-group cell). A
    // name the sheet has raises Exception with the text of code 1001.
    void createUserDimensions(const TStrings& NameValues);
    // Removes the sheet dimension Name and, from every cell and pattern, the
    // dimensions Name with the value Value or an empty one; the cells stay.
    void deleteUserDimension(const std::string& Name, const std::string& Value);
    // Gives the first dimension Name of each list the value NewValue when its
    // value is OldValue (any value with IgnoreOldValue): in the cells, the
    // sheet dimensions, the format rules, the amount coordinates and the
    // output constants of every function.
    void changeDimensionValue(const std::string& Name, const std::string& NewValue,
                              const std::string& OldValue, bool IgnoreOldValue);
    // Captions: name=mapping entries, the mapping comma text of old=new
    // pairs. A cell is renamed when it has every named dimension and the one
    // of the last entry holds one of that entry's old values; format rules
    // always.
    void changeDimensionValue(const TStrings& Captions);

    // ---- As-loaded values, change test, caption (CCCellData_Virgin).

    // Comma text of CC_GUID=amount;formula entries; writing replaces the list.
    std::string VirginCells() const;
    void SetVirginCells(const std::string& Value);
    // The entries the cells' current values give, in cell order; the list is not changed.
    std::string createVirginCells() const;
    // Each entry's amount (before the first ";") and formula (after it) into
    // its cell; entries naming no cell are skipped.
    void SetVirginValues();
    // A cell whose formula differs from its as-loaded one (exactly) or whose
    // amount differs as a number.
    bool IsChanged() const;
    // Asks the document for the parameter coordinates' fields and gives each
    // parameter dimension its answer throughout the sheet. Nothing without a
    // client object; EInvalidCast when it does not offer ICellDataCallback.
    void getCallBackDimensions();
    // The caption rule with its %NAME% placeholders answered by the document
    // (first occurrence each) and "|" made a line break; the stored caption
    // without a client object.
    std::string getAutoCaption() const;
    std::string getDataCaption() const { return getAutoCaption(); }

    // ---- Framework rows (CCCellData_Framework).

    // The rows text of a "FRAMEWORK" element's first "ROWS" child.
    std::string getFrameworkRowsToString(const XmlElement& XML) const;
    // The rows text of the attached grid's cells; empty without a grid.
    std::string getFrameworkRowsToString() const;
    // Appends a "ROWS" element for StrRows (empty: from the grid) to XML;
    // nothing when both are empty.
    void getFrameworkRowsToXML(const XmlElement& XML, const std::string& StrRows) const;
    std::string GridToFrameworkRows() const { return getFrameworkRowsToString(); }

    // One cell's entry, in the sheet's text or in a hash filled from it.
    void getRowColFromFramework(const std::string& GUID, std::string& Row, std::string& Col,
                                std::string& Width) const;
    void getRowColFromFramework(const std::string& GUID, std::string& Row, std::string& Col,
                                std::string& Width, const TIndexStringList& Hash) const;
    std::string getRowFromFramework(const std::string& GUID) const;
    std::string getRowFromFramework(const std::string& GUID, const TIndexStringList& Hash) const;
    std::string getColFromFramework(const std::string& GUID) const;
    std::string getColFromFramework(const std::string& GUID, const TIndexStringList& Hash) const;
    std::string getWidthFromFramework(const std::string& GUID) const;
    std::string getWidthFromFramework(const std::string& GUID, const TIndexStringList& Hash) const;
    // Sets COLUMN_ID, ROW_ID, WIDTH by name (empty removes the line); a new
    // entry is appended.
    void setRowColFromFramework(const std::string& GUID, const std::string& Row,
                                const std::string& Col, const std::string& Width);
    void setRowColFromFramework(const std::string& GUID, const std::string& Row,
                                const std::string& Col, const std::string& Width,
                                TIndexStringList& Hash) const;
    // Adds Delta to every row number from posFrom on.
    void ShiftFrameworkRows(int32_t posFrom, int32_t Delta);
    // Moves row Index1 to Index2, the rows between closing up.
    void ExchangeFrameworkRows(int32_t Index1, int32_t Index2);

    // ---- Extra section and footer totals (CCCellData_ExtraSection).

    // A parameter cell Name with relation number ID; its extra-section
    // dimension (the cell's). TCCException 1201 for an empty name, 1091 for a
    // name taken.
    TCCDimension* AddExtraSectionCell(const std::string& Name, const std::string& ID);
    // TCCException 1101 when no parameter has the name.
    void DeleteExtraSectionCell(const std::string& Name);
    void SetNewExtraSectionValue(const std::string& Name, const std::string& Value);
    // Rebuilds the parameter index over Cells (null: the sheet's).
    void syncExtraSectionCells(const TCCCells* Cells = nullptr);
    // The parameters' relations, numbered 1, 2, ... in index order.
    void syncExtraRelations();
    bool isExtraSectionCellTable() const;
    bool isTotalCellTable() const;
    void syncFooterCellsRelations(const TCCCells* Cells = nullptr);
    // The total cell of FieldName for the footer row FooterRow (from 0).
    bool GetFooterCell(const std::string& FieldName, TCCCell*& Cell, int32_t FooterRow) const;
    // Creates the missing total cells of the first footer row of every column.
    void syncFooterCells(const TCCCells* Cells = nullptr);
    void syncFooterCell(const TCCCell& columnCell, const std::string& FieldName, int32_t FooterRowCount,
                        const TCCFooterRelations& FooterRelations, const std::string& FooterDimName,
                        const std::string& FooterDimID);

    // ---- The sheet XML and copying (CCCellData_XML).

    // A new "SHEET" element (not its document's root) with the sheet written
    // without grid positions or framework.
    XmlElement XMLData() const;
    // Reads the sheet from E. All or nothing: on any failure (a child that is
    // not an element, a failing request or callback) the sheet is as it was.
    void SetXMLData(const XmlElement& E);
    // As SetXMLData from XML text; text that is not well formed raises EConvertError.
    void SetXMLText(const std::string& Text);
    void CellDataToXML(const XmlElement& Element, bool GridReturnAbsoluteRowCol,
                       bool GridReturnFramework) const;
    void fillHeader(const XmlElement& Element) const;
    // From another TCCCellData: a deep copy with relations and bindings
    // re-pointed to the new cells.
    void Assign(const TPersistent* Source) override;

    // ---- Task XML and user column names (CCCellData_Tasks).

    // ---- User functions and drill-down (CCCellData_UserFunctions).

    // ---- Showing the sheet in its grids (CCCellData_Grid).

    // ---- Mnemonics: formulas in the user's notation (CCCellData_Formula).

    // ---- Exchanging values with the document's data set (CCCellData_DocDataSet).

private:
    TCCCell* findExtraSectionCell(const std::string& Name) const;
    static void getExtraSectionNameValue(const TCCCell& Cell, std::string& Name, std::string& Value);
    void addExtraSectionAmountCoord(const std::string& Name);
    void deleteExtraSectionAmountCoord(const std::string& Name);
    // The callback of the client object; EInvalidCast when it offers none.
    ComPtr<ICellDataCallback> Callback() const;
    // The sheet's position text of a related cell from the grid: ROW_ID, COLUMN_ID, WIDTH.
    std::string GridEntry(const TCCCell& Cell, std::string* Row, std::string* Col) const;
    void ReadXML(const XmlElement& E);
    void SwapContent(TCCCellData& Other) noexcept;

    TCCCells& CellsOrOwn(TCCCells* Cells) { return Cells ? *Cells : *FCells; }
    // Drops the relations, bindings and extra-section entries that name a cell of List.
    void ForgetCellsOf(const TCCCells& List);
    // Appends to each cell of Cells a copy of each of Dimensions with an empty value.
    void addDimensionsToCells(TCCCells& Cells, const std::vector<const TCCDimension*>& Dimensions);
    // The record number after the highest of the sheet dimensions (at least 1).
    int32_t NextRecordNumber() const;

    // -- CCCellData_Tasks, CCCellData_UserFunctions (private).

    // -- CCCellData_Grid (private).

    // -- CCCellData_Formula (private).

    // -- CCCellData_DocDataSet (private).

    XmlElement FXMLData;
    std::string FVersion;
    std::unique_ptr<TCCCells> FCells;
    std::unique_ptr<TCCDimensions> FSheetDimensions;
    TNDBGrid* FGrid = nullptr;
    std::string FIsTemplate;
    std::string FBudgetID;
    std::string FName;
    bool FDeleted = false;
    std::unique_ptr<TCCFunctions> FFunctions;
    std::unique_ptr<TCCRelations> FRelations;
    std::unique_ptr<TIndexStringList> FVirginCells;
    std::unique_ptr<TCCFacts> FFacts;
    std::unique_ptr<TCCCellProperties> FCellProperties;
    std::unique_ptr<TCCProperties> FProperties;
    IClientObject* FDocumentClientObject = nullptr;
    std::string FCaptionRule;
    std::string FCaption;
    std::string FParentTemplate;
    std::unique_ptr<TCCCells> FCellPatterns;
    TNDBGrid* FGridExtraSection = nullptr;
    std::unique_ptr<TCCHeaderCoords> FHeaderCoords;
    std::unique_ptr<TCCAmountCoords> FAmountCoords;
    std::unique_ptr<TCCParamsCoords> FParamsCoords;
    bool FAutoCaption = false;
    std::string FFrameworkRows;
    std::unique_ptr<TCCCellRelations> FCellRelations;
    std::unique_ptr<TCCFooterRelations> FFooterCellsRelations;
    // Parameter name to its extra-section cell (the entry's object, not owned).
    std::unique_ptr<TIndexStringList> FExtraSectionHash;
    bool FIsExtraSectionOnly = false;
};
