#pragma once
// Inside the workbook object model (Excel.h): the data of one workbook that
// its handles share, and the application's. Not for callers.
//
// A workbook is two things kept in step. The formula engine's workbook holds
// what computes: every worksheet's cells (content, formulas, the cell format
// index as the cell's Style, the ID text), and the defined names. The package
// shell is the .xlsx model (XlsxPackage) of everything else, with no cells in
// it: the sheets in workbook order (chart sheets among them), their rows and
// columns (heights, widths, hidden, row and column formats), merges,
// protection and code names, the styles the cells' Style indexes point into,
// and every part the model carries through. Rows, columns and merges of the
// shell move with the engine's insertions and deletions (a structure
// listener). The shell's defined names are those the engine does not take.
// Saving puts the cells and names into the shell for the moment of writing it.
//
// What a cell carries of the file beyond the engine rides in a cell extra,
// found by the cell's Tag: formatted text runs, value metadata, and the
// formulas the engine does not compute (array formulas, data tables,
// formulas that reach into other workbooks), which keep the value the file
// gave them as the cell's constant.
//
// Owned jointly by the handles and by the container that opened it; closed
// (Open false) when the container lets it go, after which every handle's
// member raises.

#include "platform/excel/Excel.h"
#include "platform/excel/XlsxPackage.h"
#include "platform/formula/Workbook.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Excel::Detail {

struct TCellExtra {
    std::shared_ptr<const XlsxRichText> Rich;
    uint32_t CellMetadata = 0;
    uint32_t ValueMetadata = 0;
    // A formula the engine does not compute: its kind, text (as the file has
    // it, no "="), extent and attributes; None for a computed cell.
    XlsxFormulaKind FrozenKind = XlsxFormulaKind::None;
    std::string FrozenFormula;
    int32_t FrozenRows = 1;    // of an array formula or data table
    int32_t FrozenColumns = 1;
    XlsxAttributes FormulaAttributes; // of a computed formula too (ca="1")

    bool Frozen() const { return FrozenKind != XlsxFormulaKind::None; }
};

struct TNameExtra {
    bool Hidden = false;
    XlsxAttributes Extra;
};

struct TSheetEntry {
    uint32_t Key = 0;                  // what handles hold; never reused in the book
    calc::SheetId Calc = calc::NoSheet; // worksheets only
};

class TBookData : public IDispatchObject {
public:
    // The workbook of Package, named Name. Raises when the package holds what
    // the model cannot take (nothing is kept of a failed load).
    TBookData(std::string Name, XlsxPackage Package);
    ~TBookData() override;
    TBookData(const TBookData&) = delete;
    TBookData& operator=(const TBookData&) = delete;

    // The bytes of the .xlsx package, values calculated.
    std::string Save();

    // Raises EOleError once the book is closed.
    void CheckOpen() const;
    bool Open() const { return FOpen; }
    void Close();
    // The engine reads typed numbers with the process's decimal separator.
    void SyncLocale();

    // ---- Sheets ----

    std::size_t SheetCount() const { return FEntries.size(); }
    const TSheetEntry& Entry(std::size_t Index) const { return FEntries[Index]; }
    // The position of the sheet a handle holds; raises when it is gone.
    std::size_t IndexOfKey(uint32_t Key) const;
    std::size_t IndexOfCalc(calc::SheetId Id) const;
    XlsxSheet& ShellSheet(std::size_t Index) { return FShell.Sheets[Index]; }
    const XlsxSheet& ShellSheet(std::size_t Index) const { return FShell.Sheets[Index]; }
    bool IsWorksheet(std::size_t Index) const { return FEntries[Index].Calc != calc::NoSheet; }
    bool IsChart(std::size_t Index) const {
        return FShell.Sheets[Index].Kind == XlsxSheetKind::Chartsheet;
    }
    calc::Sheet& CalcSheet(std::size_t Index) const;
    // The engine's position for a worksheet at shell position Index.
    std::size_t CalcPosition(std::size_t Index) const;
    // A new entry for a sheet the shell got at Position.
    void InsertEntry(std::size_t Position, calc::SheetId Calc);
    // A sheet name no sheet has ("Лист1"...), and a free code name.
    std::string NewSheetName() const;
    std::string NewCodeName() const;
    // Raises when Name cannot name a sheet or another sheet than Except has it.
    void CheckSheetName(std::string_view Name, std::size_t Except) const;
    std::size_t AddWorksheet(std::size_t Position);
    void RenameSheet(std::size_t Index, std::string_view Name);
    std::size_t ActiveSheet() const;
    void SetActiveSheet(std::size_t Index);
    // Copies sheet Index of From into this book at Position (see Sheets::Copy).
    std::size_t CopySheetFrom(TBookData& From, std::size_t Index, std::size_t Position);

    // ---- Cells ----

    // The cell format of a cell: its own, else its row's, else its column's.
    uint32_t EffectiveStyle(std::size_t Index, calc::CellAddress Cell) const;
    // The format an empty cell shows: its row's, else its column's.
    uint32_t LineStyle(std::size_t Index, calc::CellAddress Cell) const;
    // Sets a cell's format, keeping a cell of format 0 where its line has
    // another (a pinned cell: the file's <c r="F1"/>).
    void SetCellStyle(std::size_t Index, calc::CellAddress Cell, uint32_t Style);
    // Rows or columns just inserted take the formats of the line before them.
    void InheritFormats(std::size_t Index, const calc::StructureChange& Change);
    // Every cell format the cells of R show.
    std::set<uint32_t> StylesIn(std::size_t Index, const calc::RangeAddress& R) const;
    bool LockedStyle(uint32_t Style) const;
    bool DateStyle(uint32_t Style);
    std::string NumberFormatOf(uint32_t Style) const;
    // Changes the cell formats of every cell of R: cells, and the row and
    // column formats when R spans them, so empty cells show the change too.
    void ChangeFormat(std::size_t Index, const calc::RangeAddress& R, const XlsxFormatChange& Change);

    // Before content is written into a cell: a new cell takes the format it
    // showed (its row's or column's), and what the file carried of its old
    // content goes.
    void PrepareWrite(std::size_t Index, calc::CellAddress Cell);
    // The same for the cells of R whose content is removed.
    void PrepareClear(std::size_t Index, const calc::RangeAddress& R);
    const TCellExtra* Extra(uint32_t Tag) const;
    uint32_t AddExtra(std::shared_ptr<const TCellExtra> Extra);
    // The tag of a cell that exists only to show format 0 (no content of the file).
    static constexpr uint32_t PinTag = 1;
    // The tag a cell keeps once its content goes: the pin when it needs one.
    uint32_t ContentlessTag(std::size_t Index, calc::CellAddress Cell, uint32_t Style) const;

    // ---- Protection ----

    bool Protected(std::size_t Index) const;
    const XlsxSheetProtection* SheetProtection(std::size_t Index) const;
    // Raises the protected-sheet error when R holds a locked cell of a protected sheet.
    void CheckWritable(std::size_t Index, const calc::RangeAddress& R) const;
    // Raises when the sheet is protected and its protection's flag Forbidden
    // (the file's "not allowed" flag of the operation) is set.
    void CheckAllowed(std::size_t Index, bool XlsxSheetProtection::*Forbidden) const;

    // ---- Names ----

    TNameExtra* NameExtra(std::string_view Name, calc::SheetId Scope);
    const TNameExtra* NameExtra(std::string_view Name, calc::SheetId Scope) const;
    void SetNameExtra(std::string_view Name, calc::SheetId Scope, TNameExtra Extra);
    void DropNameExtra(std::string_view Name, calc::SheetId Scope);
    // The scope a name text gives: "Лист1!Имя" or "'Мой лист'!Имя" that
    // sheet's (Bare becomes "Имя"), a bare name Default. Raises for a sheet
    // that is not there.
    calc::SheetId QualifiedScope(std::string_view Text, std::string_view& Bare, calc::SheetId Default) const;
    // The behaviour the macro binding of Procedure in Scope names; empty when none.
    std::string BoundMacro(std::string_view Procedure, calc::SheetId Scope) const;
    // "'Расчет'!Имя" for a sheet-level name, "Имя" for a workbook-level one.
    std::string ListingName(std::string_view Name, calc::SheetId Scope) const;

    // ---- Links ----

    struct TLink {
        int32_t Number = 0;     // n of "[n]" in formulas, from 1
        int32_t Type = 0;       // xlExcelLinks, xlOLELinks
        std::string Source;     // the file it refers to
        std::string RelId;      // of the workbook's relationship to its part
    };
    std::vector<TLink> Links() const;
    void BreakLink(const TLink& Link);

    // ---- What handles reach ----

    std::string Name;
    calc::Workbook Calc;
    XlsxPackage& Shell() { return FShell; }
    const XlsxPackage& Shell() const { return FShell; }
    bool WindowVisible = true;
    int32_t WindowState = xlNormal;

private:
    void Load(XlsxPackage Package);
    void LoadCells(std::size_t Index, XlsxSheet& Sheet);
    void LoadNames(std::vector<XlsxDefinedName> Names);
    void PutCells(std::size_t Index, XlsxSheet& Sheet);
    void PutNames();
    void Follow(const calc::StructureChange& Change);
    // The cell's content changes: its formula text as loaded no longer holds.
    void Rewritten(calc::SheetId Sheet, calc::CellAddress Cell);

    bool FOpen = true;
    XlsxPackage FShell;
    std::vector<TSheetEntry> FEntries; // parallel to FShell.Sheets
    uint32_t FNextKey = 1;
    std::shared_ptr<const TCellExtra> FPin;                 // PinTag's
    std::vector<std::shared_ptr<const TCellExtra>> FExtras; // Tag - 1
    std::map<std::pair<std::string, calc::SheetId>, TNameExtra> FNameExtras; // by folded name
    std::vector<int8_t> FDateStyles; // -1 unknown, 0 no, 1 yes
    // The formula texts as the file gave them, by sheet, in cell order: saved
    // again as they were (the file's spelling, and a calculation chain that
    // still fits) for every formula cell not written since. Dropped whole by
    // a change that can move or rename what formulas refer to.
    std::map<calc::SheetId, std::vector<std::pair<calc::CellAddress, std::string>>> FLoadedTexts;
    std::unordered_set<uint64_t> FRewritten;
    int FListener = 0;
};

// A range handle's state: the tracked range and how it is seen.
enum class TView : uint8_t { Cells, Rows, Columns };

struct TRangeState : IDispatchObject {
    std::shared_ptr<TBookData> Book;
    calc::LiveRange Live;
    TView View = TView::Cells;
};

// The range's sheet position and cells; raises when the range or its book is gone.
struct TRangeAt {
    TBookData& Book;
    std::size_t Index;
    calc::SheetId Calc;
    calc::RangeAddress Cells;
};
TRangeAt Locate(const Range& R);
Range MakeRange(const std::shared_ptr<TBookData>& Book, calc::SheetId Sheet,
                const calc::RangeAddress& Cells, TView View = TView::Cells);

// The application's state (Excel.h's Application reads it).
struct TApplicationData {
    std::string Version = "14.0";
    bool ScreenUpdating = true;
    bool Interactive = true;
    std::vector<std::weak_ptr<TBookData>> Books;
    int NextBook = 1;
};
TApplicationData& ApplicationData();
// A new open workbook of the application: an empty one, or that of Bytes.
std::shared_ptr<TBookData> OpenBook(XlsxPackage Package);

// Raises EOleError with Message.
[[noreturn]] void Fail(std::string Message);
// The protected-sheet error.
[[noreturn]] void FailProtected();

// Cell values between the engine and automation.
Variant ToVariant(const calc::Value& V);
calc::ErrorValue ErrorOfCode(int32_t Code);

} // namespace Excel::Detail
