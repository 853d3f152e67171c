#pragma once
// The in-memory model of an .xlsx package: a workbook as its file holds it.
//
// A faithful model of the file, not of a running workbook: formulas are their
// text as stored (English notation, "," separators, no leading "="), values
// are the cached results the file carries, styles are indexes into the styles
// part. Computing is the formula engine's; the object model glues the two.
// The object model's per-cell IDs are not part of the file and have no place
// here.
//
// XlsxPackage owns everything by value and is copied and moved as a value
// (formatted string runs are shared between copies and never changed). No
// member points at another: a defined name's sheet and the active sheet are
// positions in Sheets, which InsertSheet and RemoveSheet keep right;
// XlsxSheetCopy copies sheets. XlsxReader::Load builds a package from bytes,
// XlsxWriter::Save writes one back, NewWorkbook is a fresh book. What the
// layer does not model (drawings, charts, themes, macros, printer settings,
// comments, the calculation chain, page setup, views, conditional formats...)
// rides in the File members and comes out of a save as it went in; kept
// elements that name cells (conditional formats, validations, hyperlinks) are
// not moved when rows or columns are.
//
// Positions are zero-based: row 0 is the file's row 1, column 0 is column A.

#include "platform/excel/XlsxAddress.h"
#include "platform/excel/XlsxOpc.h"
#include "platform/excel/XlsxProtection.h"
#include "platform/excel/XlsxRawXml.h"
#include "platform/excel/XlsxStyles.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

enum class XlsxValueType : uint8_t { Empty, Number, String, Boolean, Error };

enum class XlsxFormulaKind : uint8_t {
    None,
    Normal,    // a cell's own formula (shared formulas of the file are expanded into these)
    Array,     // an array formula over FormulaRange, held by its top-left cell
    DataTable, // a what-if data table over FormulaRange, its inputs in FormulaAttributes
};

// A string item with formatted runs, as the file has it.
struct XlsxRichText {
    std::string Plain; // the text of the runs joined
    std::string Xml;   // the item's content (<r> runs, phonetic parts) as XML
};

struct XlsxCell {
    // The value; for a formula cell its cached result (Empty when the file has none).
    XlsxValueType Type = XlsxValueType::Empty;
    double Number = 0; // Number; Boolean as 1 or 0. Dates are numbers (days since 1899-12-30)
    std::string Text;  // String; Error as its literal ("#DIV/0!", "#N/A")
    // The runs of a formatted string; written instead of Text only while Rich->Plain
    // equals Text, so a changed text drops its old formatting by itself.
    std::shared_ptr<const XlsxRichText> Rich;

    XlsxFormulaKind FormulaKind = XlsxFormulaKind::None;
    std::string Formula;      // as stored, without "="
    XlsxRangeRef FormulaRange; // Array and DataTable
    XlsxAttributes FormulaAttributes; // the <f> element's further attributes (ca, dt2D, r1...)

    uint32_t Style = 0;         // index of the cell format in the styles (cellXfs)
    uint32_t CellMetadata = 0;  // the file's cm and vm indexes, 0 when none
    uint32_t ValueMetadata = 0;

    bool HasFormula() const { return FormulaKind != XlsxFormulaKind::None; }

    // Values; the formula and style stay, formatted runs go with a value of another kind.
    void SetNumber(double Value);
    void SetString(std::string Value);
    void SetBoolean(bool Value);
    void SetError(std::string Literal);
    void ClearValue();
    // A formula of the cell's own (Normal), its cached value kept until set.
    void SetFormula(std::string Text);
    void ClearFormula();
};

struct XlsxRow {
    double Height = 0;         // points; meaningful with CustomHeight
    bool CustomHeight = false;
    bool Hidden = false;
    uint32_t Style = 0;        // with CustomFormat: the row's cell format
    bool CustomFormat = false;
    uint8_t OutlineLevel = 0;
    bool Collapsed = false;
    XlsxAttributes Extra;      // further attributes of the file's row (thickTop, dyDescent...)

    bool operator==(const XlsxRow&) const = default;
};

// Columns First..Last that share their properties.
struct XlsxColumn {
    int32_t First = 0;
    int32_t Last = 0;
    double Width = 0;          // the file's unit (see XlsxColumnWidth); meaningful when above 0
    bool CustomWidth = false;
    bool Hidden = false;
    uint32_t Style = 0;
    bool BestFit = false;
    uint8_t OutlineLevel = 0;
    bool Collapsed = false;
    XlsxAttributes Extra;

    // Everything but the span.
    bool SameProperties(const XlsxColumn& Other) const;
    bool operator==(const XlsxColumn&) const = default;
};

enum class XlsxSheetKind : uint8_t {
    Worksheet,
    Chartsheet,
    Other, // a dialog or macro sheet: listed among the sheets, its part kept whole
};

enum class XlsxSheetState : uint8_t { Visible, Hidden, VeryHidden };

// Where a sheet comes from in the file and what of it is kept unmodelled.
struct XlsxSheetFile {
    std::string PartName; // "xl/worksheets/sheet1.xml"; empty: the writer names a new part
    std::string RelId;    // of the workbook's relationship to the part; empty: the writer gives one
    std::string RelType;  // Other sheets: their relationship type
    XlsxAttributes RootAttributes;    // namespace declarations of the part's root and the like
    XlsxAttributes SheetPrAttributes; // sheetPr's attributes but codeName
    std::string SheetPrContent;       // sheetPr's children (tab colour, outline, page setup) as XML
    std::vector<XlsxRawElement> Elements; // the part's unmodelled elements in their order
    std::vector<XlsxRelationship> Relationships; // the part's own (drawings, comments, printer settings)
};

struct XlsxSheet {
    XlsxSheetKind Kind = XlsxSheetKind::Worksheet;
    std::string Name;
    uint32_t SheetId = 0; // the workbook's sheetId; 0: the writer gives one
    XlsxSheetState State = XlsxSheetState::Visible;
    std::string CodeName; // sheetPr codeName, the sheet's name for macros
    std::optional<XlsxSheetProtection> Protection;

    // Worksheets only.
    std::map<XlsxCellRef, XlsxCell> Cells;
    std::map<int32_t, XlsxRow> Rows;   // rows with properties of their own
    std::vector<XlsxColumn> Columns;   // ascending and apart
    std::vector<XlsxRangeRef> MergedCells;
    XlsxAttributes SheetFormat;        // sheetFormatPr: defaultRowHeight, baseColWidth, defaultColWidth...

    XlsxSheetFile File;

    const XlsxCell* FindCell(XlsxCellRef At) const;
    // The cell at At, made empty when it is not there.
    XlsxCell& CellAt(XlsxCellRef At);

    // Column widths in characters (the object model's ColumnWidth): the
    // column's own width, else the sheet's default (XlsxColumnWidth).
    double ColumnWidth(int32_t Col) const;
    double DefaultColumnWidth() const;
    bool ColumnHidden(int32_t Col) const;
    void SetColumnWidth(int32_t Col, double Characters);
    void SetColumnHidden(int32_t Col, bool Hidden);
    // The entry of Col alone, split out of a span (or made), to change its properties.
    XlsxColumn& ColumnEntry(int32_t Col);
    const XlsxColumn* FindColumn(int32_t Col) const;

    // Row heights in points: the row's own, else the sheet's default (15 when not given).
    double RowHeight(int32_t Row) const;
    double DefaultRowHeight() const;
    bool RowHidden(int32_t Row) const;
    void SetRowHeight(int32_t Row, double Points);
    void SetRowHidden(int32_t Row, bool Hidden);
};

struct XlsxDefinedName {
    std::string Name;
    std::string Formula;    // as stored: "Лист1!$A$1:$B$5", "'Мой лист'!$F:$F", "#REF!"
    int32_t LocalSheet = -1; // the sheet (index in Sheets) of a sheet-level name; -1 workbook level
    bool Hidden = false;
    XlsxAttributes Extra;   // comment, function, vbProcedure, shortcutKey...

    bool operator==(const XlsxDefinedName&) const = default;
};

// A part the layer carries through without modelling it.
struct XlsxPart {
    std::string ContentType; // empty when the file gives it none
    std::string Data;
    std::vector<XlsxRelationship> Relationships; // the part's own
    // Whether some part referred to it when loaded: parts that nothing refers
    // to any more are left out of a save, those that nothing referred to even
    // in the file are kept.
    bool Referenced = true;
};

// The package around the modelled parts.
struct XlsxPackageFile {
    std::string WorkbookPart = "xl/workbook.xml";
    std::string WorkbookContentType = std::string(XlsxOpc::WorkbookType); // macro-enabled books keep theirs
    std::string StylesPart = "xl/styles.xml";
    std::string SharedStringsPart = "xl/sharedStrings.xml";
    XlsxAttributes WorkbookRootAttributes;
    XlsxAttributes WorkbookPrAttributes; // workbookPr's attributes but codeName
    std::vector<XlsxRawElement> WorkbookElements; // bookViews, calcPr, workbookProtection, external references...
    // The workbook's relationships but those of its sheets, styles and shared
    // strings, which the writer makes: theme, macros, external links, the
    // calculation chain...
    std::vector<XlsxRelationship> WorkbookRelationships;
    std::vector<XlsxRelationship> PackageRelationships; // _rels/.rels: the workbook, document properties
    std::vector<std::pair<std::string, std::string>> DefaultContentTypes; // extension -> type
    std::map<std::string, XlsxPart> Parts; // by part name
    // A digest of the formulas as loaded (of a book with a calculation chain);
    // a save that finds them changed drops the chain, which would no longer
    // match them.
    uint64_t LoadedFormulas = 0;

    // A part and its relationships.
    using TSource = std::pair<std::string, const std::vector<XlsxRelationship>*>;
    // The names of the kept parts that Roots refer to, and Seeds are, with all
    // that those refer to in turn.
    std::set<std::string> ReachedParts(const std::vector<TSource>& Roots, const std::vector<std::string>& Seeds) const;
};

struct XlsxPackage {
    std::vector<XlsxSheet> Sheets; // in the workbook's order, chart sheets among them
    std::vector<XlsxDefinedName> DefinedNames;
    XlsxStyles Styles;
    std::string CodeName;      // workbookPr codeName
    int32_t ActiveSheet = 0;   // index in Sheets of the workbook view's active tab
    XlsxPackageFile File;

    // A new book of one empty worksheet; "Лист1" is the first sheet's name in
    // the Russian spreadsheet program.
    static XlsxPackage NewWorkbook(std::string_view FirstSheetName = "Лист1");

    // Appends an empty worksheet (the writer gives it its part, id and relationship).
    XlsxSheet& AddWorksheet(std::string Name);
    // Puts Sheet at Position, moving the sheet indexes of names and of the
    // active sheet along.
    XlsxSheet& InsertSheet(std::size_t Position, XlsxSheet Sheet);
    // Takes the sheet out with its sheet-level names; the other indexes move
    // along, the next sheet becomes active when it was. What only it referred
    // to is left out of the next save.
    void RemoveSheet(std::size_t Index);

    // Why Name cannot name a sheet (empty, longer than 31 characters, one of
    // : \ / ? * [ ], a quote at either end); empty when it can.
    static std::string SheetNameFault(std::string_view Name);

    // The index of the sheet of that name (case-insensitive, Cyrillic too), -1 when none.
    int32_t SheetIndex(std::string_view Name) const;
    // The defined name of that name in that scope (-1 workbook), -1 when none.
    int32_t NameIndex(std::string_view Name, int32_t LocalSheet = -1) const;

    // Dates count from 1904-01-01 (workbookPr date1904).
    bool Date1904() const;
    // Whether the package carries a macro project.
    bool HasMacros() const;

    // The digest of every formula (sheet, cell, kind, text, range): what
    // File.LoadedFormulas holds of the book as loaded.
    uint64_t FormulaDigest() const;
};
