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

// What the server names as the explanation of a cell's value: a client
// object class and a function. Plain data; nothing is opened from it here.
struct TCCDrillDownRecord {
    std::string ClientObjectName;
    std::string FunctionName;
};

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

    // Each loader takes XML text and does nothing for empty text.
    // Cell patterns: a pattern of the same dimensions and type takes the new
    // one's content and identifier, the old identifier replaced by the new one
    // throughout every pattern formula; others are appended. A child that is
    // not an element raises EInvalidCast before anything is merged; text that
    // is not XML merges nothing.
    void LoadCellPatternToCellData(const std::string& CellPatternXML);
    // Format rules: appended (always on a template sheet), or, for a rule of
    // the same dimensions, only its non-empty "READONLY" taken over.
    void LoadCellPropertyToCellData(const std::string& CellPropertyXML);
    // One function per "TASK" of FUNCTIONS, by ascending numeric "INDEX",
    // each with its parameters from the server ("getFuncDims"). A failing
    // task propagates; functions of the tasks before it stay.
    void LoadFunctionToCellData(const std::string& FunctionXML);
    // "Произвольная колонка N" (or namePrefix, a blank and N) for the first
    // N from 1 that no sheet dimension is named (ignoring case).
    std::string getNewUserDimensionName(const std::string& namePrefix) const;
    static std::string getUserDimensionNameByID(const std::string& id);
    // The cells depending on guid, one identifier per line (the dependency index).
    std::string getCellDirectRelations(const std::string& guid) const;

    // ---- User functions and drill-down (CCCellData_UserFunctions).

    // Runs the tasks of AData (a "ROOT" of "TASK" elements) by ascending
    // numeric "INDEX" and returns XMLData(); null and nothing changed for empty
    // AData. AFuncID of 1000 or more makes the first task replace (its
    // function takes the identifier less 1000, which later tasks use too).
    // Each task updates the function its "FunctionName" names (renaming its
    // output everywhere; naming none it keeps nothing) or adds one with a new
    // user column (ExtraSection: a new constant) carrying its "Caption". All or
    // nothing: on any failure the sheet is exactly as before and the failure
    // propagates (TCCException 1001 for a caption taken by a column or constant).
    XmlElement createUserFunction(const std::string& AData, const std::string& AFuncID,
                                  bool ExtraSection);
    XmlElement createExtraSectionFunction(const std::string& AData, const std::string& AFuncID);
    // Asks the server ("getDrillDownInfo") what explains the selected cell of
    // the main grid (of the extra-section grid, always Single, for
    // ExtraSection). Single false sends one cell per data row of the selected
    // column, each with its own dimensions, without an amount for a row that
    // has no cell there. Two empty names, nothing sent,
    // without a grid or an open data set. Server failures propagate.
    TCCDrillDownRecord getDrillDownClientObjectName(bool Single, bool ExtraSection) const;

    // ---- Showing the sheet in its grids (CCCellData_Grid).

    // One cell shown in a grid field: its text and its data row ("DATA_ID", from 1).
    struct TGridEntry {
        TCCCell* Cell = nullptr;
        std::string Text;
        int32_t Row = 0;
    };
    // One field of the main grid: its column layout and the cells it shows.
    struct TGridField {
        std::string FieldName;
        bool ReadOnly = false;
        bool Visible = true;
        std::string Width;
        std::string Caption;
        std::vector<TGridEntry> Entries;
    };
    // The main table as the grid shows it: the fields in grid order and the
    // rows in "DATA_ID" order, each "DATA_ID", "ROW_ID", then one text per
    // field. Points at the sheet's cells; stale once the cell list changes.
    struct TGridLayout {
        std::vector<TGridField> Fields;
        std::vector<std::vector<std::string>> Rows;
        // The column layout text createGridColumns reads, one line per field.
        std::string LayoutText() const;
    };
    // The table of the main-group cells, ordered by the framework rows text.
    // Changes nothing in the sheet (captions are computed into their caches).
    TGridLayout getGridLayout() const;
    // Shows the sheet in Grid (null: the sheet's grid), whose data source's
    // data set must be a TNDataSet over a store: columns, fields and rows
    // anew, the data set open; the relations rebuilt for the rows shown.
    void CellDataToGrid(TNDBGrid* Grid);
    // Grid columns and data-set fields anew from a layout text: "DATA_ID",
    // "ROW_ID", then per line Name=read-only,visible,width,caption a column
    // (a line of fewer parts is skipped; a width that is no number, or -1,
    // keeps the default). Closes the data set; the index fields end empty.
    void createGridColumns(const std::string& Fields, TNDBGrid* Grid);
    // The parameters, in cell order, as rows number, name, value of the
    // store behind Grid (null: the sheet's extra-section grid).
    void ExtraSectionToGrid(TNDBGrid* Grid);

    // ---- Mnemonics: formulas in the user's notation (CCCellData_Formula).
    // A null Grid means the sheet's grid. A column's letters are its footer
    // in the grid's last footer row; a row number is the "ROW_ID" of the
    // data-set record whose "DATA_ID" an ordinary cell's relation holds.

    // B12, @B (first footer row), @B2, #3; empty when the cell or its
    // relation is missing, or (but for a constant) its column's letters.
    std::string getMnemonicByGUID(const std::string& GUID, TNDBGrid* Grid = nullptr) const;
    // Each identifier replaced by its mnemonic, "<?>" when it has none; a
    // formula in user notation comes back as it is.
    std::string getMnemonicByFormula(const std::string& Formula, TNDBGrid* Grid = nullptr) const;
    // Each mnemonic that names a related cell replaced by its identifier; the
    // others stay as typed, and a text holding an identifier comes back as it is.
    std::string getFormulaByMnemonic(const std::string& Mnemonic, TNDBGrid* Grid = nullptr) const;
    // The references of a user-notation formula that begins with "=" that
    // name a relation (through the sheet's grid), last position first: each
    // entry "position=token" with, as its object, a list (owned by the
    // result) of that same text with the relation (the sheet's).
    std::unique_ptr<TStringList> getFormulaRelations(const std::string& Formula) const;

    // ---- Exchanging values with the document's data set (CCCellData_DocDataSet).

    // Writes the cells' amounts into the document: the constants through the
    // callback, then for every record the amount of each amount coordinate's
    // cell into its field (through the callback when the data set has no
    // such field); the last edit is posted and the record kept returns. A
    // field that refuses its text raises ENError with an "ERROR" XML message,
    // leaving the data set on that record in edit mode. Nothing without sheet
    // dimensions.
    void CellDataToDocDataSet(class TDataSet* DataSet);
    // Replaces the cells by those the document's records give (matching cells
    // keep their identifiers), the cells of the rows still present that the
    // document does not hold, fillers completing the rows and the extra-section
    // and total cells; each record's cells get its row number as their only
    // framework entry. Names of missing dimensions are shown in one warning.
    // Relations naming the replaced cells are dropped (showing the sheet
    // rebuilds them); format bindings and the extra-section index are rebuilt.
    // Nothing without sheet dimensions.
    void DocDataSetToCellData(class TDataSet* DataSet);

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

    // The distinct "INDEX" texts of the "TASK" elements anywhere in Document,
    // each once, in ascending numeric order, without leading zeros (so a task
    // whose index is written with them is never selected).
    static std::vector<std::string> getTaskIndexes(const XmlNode& Document);
    // The elements at Path from Document whose "INDEX" is exactly Index.
    static std::vector<XmlElement> getTasksByIndex(const XmlNode& Document, std::string_view Path,
                                                   const std::string& Index);
    // The task's first "FUNCPARAMS" into Function's mappings: the parameters
    // whose function dimension has no value (and, with ReadOnlyIsConstant,
    // is not read-only) as input and output correlations, the others as
    // input constants.
    static void addTaskParamsToFunction(TCCFunction& Function, const XmlElement& Task,
                                        bool ReadOnlyIsConstant);

    // One task of createUserFunction; FuncID is the running identifier.
    void runUserFunctionTask(const XmlElement& Task, std::string& FuncID, bool ExtraSection);
    // Dimension Name's value OldName becomes NewName in the cells (which take
    // Mark as calculated value, their dependents "-" and their amount), the
    // format rules, Function's output constants and the amount coordinates.
    void renameUserFunctionOutput(TCCFunction& Function, const std::string& OldName,
                                  const std::string& NewName, const std::string& Mark,
                                  bool ExtraSection);
    // An exact copy for undoing: Assign and what it leaves out.
    std::unique_ptr<TCCCellData> createBackup() const;

    // -- CCCellData_Grid (private).

    // Relations anew: each entry of an "FC_" field, the totals, the parameters.
    void rebuildGridRelations(const TGridLayout& Layout);

    // -- CCCellData_Formula, CCCellData_Framework (private).

    // Appends to Framework the "HEADER" element of the attached grid's
    // multi-level titles, the first visible column left out.
    void getFrameworkHeaderToXML(const XmlElement& Framework) const;

    // -- CCCellData_DocDataSet (private).

    // The cells the records give (caller-owned), extra-section ones first;
    // Missing := comma text of the dimension names the coordinates use and the
    // sheet lacks. Sets the framework rows text. Returns to the kept record.
    std::unique_ptr<TCCCells> getCellsFromDocDataSet(class TDataSet& DataSet, std::string& Missing);
    // One new cell for Template and the current record (RowNumber 0: the
    // constants). FieldList: document field names, each with the template's
    // dimension (its object) that takes the field's text. FrameworkHash:
    // identifier to framework entry text. CellsTable is a table of Cells.
    std::unique_ptr<TCCCell> getCellFromRecord(class TDataSet& DataSet, TCCCell& Template,
                                               const TStrings& FieldList,
                                               TIndexListWithValue& FrameworkHash, int32_t RowNumber,
                                               const TIndexStringList& CellsTable,
                                               const TCCCells& Cells) const;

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
