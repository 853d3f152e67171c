#pragma once
// The workbook object model: Excel's automation objects as the system drives
// them, computed by the formula engine (platform/formula) and stored as .xlsx
// packages (the Xlsx* units).
//
// Every class here is a handle, cheap to copy and null when absent (IsNull),
// as automation values are: copies refer to the same object, and each handle
// keeps its workbook's data alive, so a handle never dangles. A handle whose
// object is gone (its workbook closed, its sheet deleted, every cell of its
// range deleted) raises EOleError from every member. Members carry the
// automation names: a property X is X() and, when writable, SetX(v); method
// arguments that automation passes by name are structs with those names
// (ProtectArguments), so a call reads as the late-bound one:
//     Sheet.Protect({.Password = P, .DrawingObjects = RO, .Contents = true, ...});
//
// A Range follows the sheet's changes: it moves, grows and shrinks as rows
// and columns are inserted and deleted, as do defined names and formulas.
// The grid is 256 columns by 65536 rows, held sparsely. Positions in the
// automation members count from 1 (Cells(1, 1) is A1).
//
// Values are rtl Variants: numbers Double (Value gives a Date for a cell with
// a date format, Value2 never does), texts String, TRUE/FALSE Boolean, error
// values varError with Excel's codes (XlCVError), empty cells Empty; a range
// of several cells gives a two-dimensional array with bounds 1..rows, 1..
// columns. Writing a text is typing it: "=..." a formula (English notation for
// Value and Formula, Russian for FormulaLocal), "'..." a text, a number in the
// process's decimal separator, TRUE/FALSE, an error literal; anything else
// stays text.
//
// While a worksheet is protected (ProtectContents), writing into a locked cell,
// changing locks, widths or heights the protection does not allow, inserting
// or deleting rows and columns it does not allow, all raise EOleError, as
// Excel does. Range IDs live only in memory: they are not written to the file.
//
// Failures raise EOleError (an automation error) with a Russian message; the
// engine's own refusals (a name it does not take, cells pushed off the grid by
// an insertion) raise its Exception. ExcelFaults injects failures per member
// for tests. One thread at a time.

#include "platform/rtl/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Excel {

namespace Detail {
class TBookData;
struct TRangeState;
} // namespace Detail

// The codes of error values (Excel's CVErr); a cell's #DIV/0! reads as
// Variant::MakeError(xlErrDiv0).
enum XlCVError : int32_t {
    xlErrNull = 2000,
    xlErrDiv0 = 2007,
    xlErrValue = 2015,
    xlErrRef = 2023,
    xlErrName = 2029,
    xlErrNum = 2036,
    xlErrNA = 2042,
};

// Window states.
inline constexpr int32_t xlMaximized = -4137;
inline constexpr int32_t xlMinimized = -4140;
inline constexpr int32_t xlNormal = -4143;

// Link types of LinkSources and BreakLink.
inline constexpr int32_t xlExcelLinks = 1;
inline constexpr int32_t xlOLELinks = 2;
inline constexpr int32_t xlPublishers = 5;
inline constexpr int32_t xlSubscribers = 6;

class Workbook;
class Worksheet;
class Chart;
class Sheet;
class Range;
class DefinedName;

// The arguments of Protect, each left out when not given (Excel's default
// then: DrawingObjects, Contents and Scenarios true, every Allow... false).
// Listed first in the order the calculation book passes them.
struct ProtectArguments {
    std::optional<std::string> Password = std::nullopt;
    std::optional<bool> DrawingObjects = std::nullopt;
    std::optional<bool> Contents = std::nullopt;
    std::optional<bool> Scenarios = std::nullopt;
    std::optional<bool> AllowSorting = std::nullopt;
    std::optional<bool> AllowFiltering = std::nullopt;
    std::optional<bool> AllowFormattingCells = std::nullopt;
    std::optional<bool> AllowFormattingColumns = std::nullopt;
    std::optional<bool> AllowInsertingColumns = std::nullopt;
    std::optional<bool> AllowDeletingColumns = std::nullopt;
    std::optional<bool> UserInterfaceOnly = std::nullopt;
    std::optional<bool> AllowFormattingRows = std::nullopt;
    std::optional<bool> AllowInsertingRows = std::nullopt;
    std::optional<bool> AllowInsertingHyperlinks = std::nullopt;
    std::optional<bool> AllowDeletingRows = std::nullopt;
    std::optional<bool> AllowUsingPivotTables = std::nullopt;
};

// What a sheet's protection allows (Worksheet.Protection and the Protect...
// properties together).
struct Protection {
    bool Contents = false;
    bool DrawingObjects = false;
    bool Scenarios = false;
    bool AllowSorting = false;
    bool AllowFiltering = false;
    bool AllowFormattingCells = false;
    bool AllowFormattingColumns = false;
    bool AllowFormattingRows = false;
    bool AllowInsertingColumns = false;
    bool AllowInsertingRows = false;
    bool AllowInsertingHyperlinks = false;
    bool AllowDeletingColumns = false;
    bool AllowDeletingRows = false;
    bool AllowUsingPivotTables = false;
    bool HasPassword = false;
};

// The application every workbook of the process belongs to: one, as one
// Excel serves every embedded workbook of a client.
class Application {
public:
    // A text such as "14.0"; SetVersion makes the process act as another
    // Excel (tests of the code paths of older versions).
    std::string Version() const;
    void SetVersion(std::string Value) const;
    bool ScreenUpdating() const;
    void SetScreenUpdating(bool Value) const;
    bool Interactive() const;
    void SetInteractive(bool Value) const;

    // The cells both ranges cover; a null Range when they do not meet.
    // Ranges of different sheets raise.
    Range Intersect(const Range& R1, const Range& R2) const;

    // Runs a workbook macro, "'<book>'!<module>.<procedure>" (the book part
    // and its quotes optional, the module a sheet's code name or the
    // workbook's). A macro is a behaviour registered with ExcelMacros under
    // the name the workbook binds the procedure to (Worksheet::SetMacro);
    // nothing read from a file is ever executed. A macro that is not bound or
    // not registered raises.
    Variant Run(std::string_view Macro, std::span<const Variant> Arguments = {}) const;

    // The open workbooks, in the order they were opened.
    std::vector<Workbook> Workbooks() const;
};

// A window of a workbook (Windows(1)).
class Window {
public:
    Window() = default;
    bool IsNull() const { return !FBook; }
    bool Visible() const;
    void SetVisible(bool Value) const;
    int32_t WindowState() const;
    void SetWindowState(int32_t Value) const;

private:
    friend class Workbook;
    explicit Window(std::shared_ptr<Detail::TBookData> Book) : FBook(std::move(Book)) {}
    std::shared_ptr<Detail::TBookData> FBook;
};

// A defined name as the Names collections list it (Excel's Name object).
class DefinedName {
public:
    DefinedName() = default;
    bool IsNull() const { return !FBook; }
    // Workbook-level names bare ("Итого"), sheet-level ones with their sheet
    // in quotes in front ("'Расчет'!РасчетныйЛист").
    std::string Name() const;
    // "=Расчет!$A$5:$IV$10", English notation.
    std::string RefersTo() const;
    // The range it refers to; raises when it does not refer to cells.
    class Range RefersToRange() const;
    bool Visible() const;
    void Delete() const;

private:
    friend class Names;
    friend class Range;
    DefinedName(std::shared_ptr<Detail::TBookData> Book, std::string Text, uint32_t Scope)
        : FBook(std::move(Book)), FName(std::move(Text)), FScope(Scope) {}
    std::shared_ptr<Detail::TBookData> FBook;
    std::string FName;
    uint32_t FScope = UINT32_MAX; // the engine's sheet id, UINT32_MAX the workbook
};

// The names of a workbook (every name) or of a worksheet (its own), in the
// order of their listing names, without regard to case.
class Names {
public:
    int32_t Count() const;
    // From 1; raises outside 1..Count.
    DefinedName Item(int32_t Index) const;
    // By its listing name or bare name; raises when there is none.
    DefinedName Item(std::string_view Text) const;
    // Defines Text (in this collection's scope) as RefersTo ("=Лист1!$A$1",
    // English notation) and returns it.
    DefinedName Add(std::string_view Text, std::string_view RefersTo) const;

private:
    friend class Workbook;
    friend class Worksheet;
    Names(std::shared_ptr<Detail::TBookData> Book, uint32_t Scope, bool All)
        : FBook(std::move(Book)), FScope(Scope), FAll(All) {}
    std::vector<DefinedName> List() const;
    std::shared_ptr<Detail::TBookData> FBook;
    uint32_t FScope;
    bool FAll;
};

// A range of cells of a worksheet, seen as its cells, its rows (Rows) or its
// columns (Columns): Count, Item and the For Each order follow the view.
class Range {
public:
    Range() = default;
    bool IsNull() const { return !FState; }

    // Kept in an automation variant (a varDispatch) and taken back.
    Variant ToVariant() const;
    // A null Range for Empty, Null or an object that is no range.
    static Range FromVariant(const Variant& V);

    class Worksheet Worksheet() const;
    class Application Application() const;

    // ---- Content ----

    // The cell's ID text (multi-cell ranges read their first cell's).
    std::string ID() const;
    void SetID(std::string_view Value) const;
    Variant Value() const;
    void SetValue(const Variant& Value) const;
    Variant Value2() const;
    void SetValue2(const Variant& Value) const;
    // "=SUM(A1:A3)" in English, a constant as its text; an array for several cells.
    Variant Formula() const;
    void SetFormula(const Variant& Value) const;
    // The same in the Russian notation (СУММ, ";", decimal comma).
    Variant FormulaLocal() const;
    void SetFormulaLocal(const Variant& Value) const;
    // True or false when every cell agrees, Null otherwise.
    Variant HasFormula() const;
    // Content removed; formats, locks and IDs stay.
    void ClearContents() const;

    // ---- Position ----

    // "$F$3", "$A$1:$B$2", "$F:$F", "$3:$5".
    std::string Address() const;
    // The first row and column, from 1.
    int32_t Row() const;
    int32_t Column() const;
    // Cells, rows or columns, as the range is seen.
    int32_t Count() const;
    Range Rows() const;
    Range Columns() const;
    Range Cells() const;
    // The cell at row I, column J from the range's top left (1, 1); it may lie
    // outside the range, not outside the grid.
    Range Cells(int32_t I, int32_t J) const;
    // The Index-th cell (across, then down), row or column, as the range is seen.
    Range Item(int32_t Index) const;
    Range EntireRow() const;
    Range EntireColumn() const;

    // ---- Names ----

    // Defines a workbook-level name for the range ("Лист1!Имя": sheet-level
    // on that sheet); a name that exists in that scope is redefined.
    void SetName(std::string_view Text) const;
    // The first name that refers to exactly this range; null when none.
    DefinedName Name() const;

    // ---- Structure ----

    // Whole rows or columns only (EntireRow, EntireColumn, or a range that
    // spans the grid): rows inserted above / columns left of the range, as
    // many as it has, taking the formats of the row above / column left;
    // Delete removes them. Names, formulas and ranges follow.
    void Insert() const;
    void Delete() const;
    // Fills Destination (which holds the range at one of its ends and
    // extends it down, up, right or left) with the range's cells repeated:
    // formulas with their relative references moved, constants copied, formats
    // and locks carried; for whole rows or columns their heights and widths
    // too. Destination cells keep their IDs.
    void AutoFill(const Range& Destination) const;

    // ---- Formats ----

    // Characters of the normal font's digits. The value when every column
    // agrees, Null otherwise; 0 for hidden columns. Writing 0 hides the
    // columns, other widths (up to 255) set and show them.
    Variant ColumnWidth() const;
    void SetColumnWidth(double Value) const;
    // Points; 0 for hidden rows. Writing 0 hides, up to 409 sets and shows.
    Variant RowHeight() const;
    void SetRowHeight(double Value) const;
    // Of whole rows or columns: whether they are hidden (Null when they differ).
    Variant Hidden() const;
    void SetHidden(bool Value) const;
    // Whole rows take the default height; whole columns the width of their
    // longest text (counted in characters), at least the default.
    void AutoFit() const;
    // True or false when every cell agrees, Null otherwise.
    Variant Locked() const;
    void SetLocked(bool Value) const;
    // The number format code of the first cell; writing sets every cell's.
    std::string NumberFormat() const;
    void SetNumberFormat(std::string_view Value) const;

    // Same cells of the same sheet (and the same view).
    friend bool operator==(const Range& A, const Range& B);

    // Internal: ranges are made by sheets and ranges.
    explicit Range(std::shared_ptr<Detail::TRangeState> State) : FState(std::move(State)) {}
    const std::shared_ptr<Detail::TRangeState>& State() const { return FState; }

private:
    std::shared_ptr<Detail::TRangeState> FState;
};

// A worksheet or a chart sheet, as Sheets and ActiveSheet give them.
class Sheet {
public:
    Sheet() = default;
    bool IsNull() const { return !FBook; }
    bool IsWorksheet() const;
    bool IsChart() const;
    // The same sheet as its own kind; a null handle when it is of the other.
    class Worksheet AsWorksheet() const;
    class Chart AsChart() const;

    std::string Name() const;
    // Raises for a name that is not valid or that another sheet has (without
    // regard to case).
    void SetName(std::string_view Value) const;
    // The sheet's name for macros ("Лист1").
    std::string CodeName() const;
    // Position in Sheets, from 1.
    int32_t Index() const;
    class Workbook Parent() const;
    class Application Application() const;
    void Activate() const;

    // Protect with the named arguments; a chart takes only Password,
    // DrawingObjects, Contents and Scenarios. Protecting a sheet that is
    // protected with another password raises.
    void Protect(const ProtectArguments& Arguments = {}) const;
    // Raises when the sheet is protected with a password and Password is
    // not it; an unprotected sheet stays so.
    void Unprotect(std::string_view Password = {}) const;
    bool ProtectContents() const;
    bool ProtectDrawingObjects() const;
    bool ProtectScenarios() const;
    struct Protection Protection() const;

    // Copies the sheet behind After / before Before, in this workbook or
    // another one of the application: see Sheets::Copy.
    void Copy(const Sheet* Before, const Sheet* After) const;

    friend bool operator==(const Sheet& A, const Sheet& B) {
        return A.FBook == B.FBook && A.FKey == B.FKey;
    }

    // Internal.
    Sheet(std::shared_ptr<Detail::TBookData> Book, uint32_t Key) : FBook(std::move(Book)), FKey(Key) {}
    const std::shared_ptr<Detail::TBookData>& Book() const { return FBook; }
    uint32_t Key() const { return FKey; }

protected:
    std::shared_ptr<Detail::TBookData> FBook;
    uint32_t FKey = 0;
};

class Worksheet : public Sheet {
public:
    Worksheet() = default;

    class Names Names() const;
    // Every cell.
    class Range Cells() const;
    // Row, Column from 1; raises outside the grid.
    class Range Cells(int32_t Row, int32_t Column) const;
    // An address ("$F$3", "A1:B2", "$F:$F"), a name of the sheet or of the
    // workbook that refers to this sheet, or an expression of them ("$F:$F
    // Итого", the cells where the two meet). Raises when the text designates
    // nothing on this sheet.
    class Range Range(std::string_view Text) const;
    // The smallest range holding both.
    class Range Range(const class Range& Cell1, const class Range& Cell2) const;
    // The smallest range holding every cell with content or formats; A1 for an
    // empty sheet.
    class Range UsedRange() const;

    // Binds the sheet's Procedure ("Init") to a behaviour registered with
    // ExcelMacros under Behaviour, as a hidden sheet-level name that is saved
    // and copied with the sheet; an empty Behaviour unbinds it.
    void SetMacro(std::string_view Procedure, std::string_view Behaviour) const;
    // The behaviour Procedure is bound to; empty when none.
    std::string Macro(std::string_view Procedure) const;

    // Internal.
    Worksheet(std::shared_ptr<Detail::TBookData> Book, uint32_t Key) : Sheet(std::move(Book), Key) {}
};

class Chart : public Sheet {
public:
    Chart() = default;
    Chart(std::shared_ptr<Detail::TBookData> Book, uint32_t Key) : Sheet(std::move(Book), Key) {}
};

// Workbook.Sheets: worksheets and charts in the workbook's order.
class Sheets {
public:
    int32_t Count() const;
    // From 1, or by name; raises when there is none.
    Sheet Item(int32_t Index) const;
    Sheet Item(std::string_view Name) const;
    // Copies every sheet of this collection, in order, behind After (or
    // before Before), which may be a sheet of another workbook of the
    // application: each comes with its cells, formulas, formats, locks, IDs,
    // row and column formats, protection, its sheet-level names and macro
    // bindings, the workbook-level names that refer to it, and the parts it
    // refers to (drawings, comments); a name another sheet has gets " (2)".
    // The first copy becomes the target workbook's active sheet.
    void Copy(const Sheet* Before, const Sheet* After) const;

private:
    friend class Workbook;
    explicit Sheets(std::shared_ptr<Detail::TBookData> Book) : FBook(std::move(Book)) {}
    std::shared_ptr<Detail::TBookData> FBook;
};

class Worksheets {
public:
    int32_t Count() const;
    Worksheet Item(int32_t Index) const;
    Worksheet Item(std::string_view Name) const;
    // A new empty worksheet "Лист<n>", before Before, behind After, or before
    // the active sheet when neither is given; it becomes the active sheet.
    Worksheet Add(const Sheet* Before = nullptr, const Sheet* After = nullptr) const;

private:
    friend class Workbook;
    explicit Worksheets(std::shared_ptr<Detail::TBookData> Book) : FBook(std::move(Book)) {}
    std::shared_ptr<Detail::TBookData> FBook;
};

class Charts {
public:
    int32_t Count() const;
    Chart Item(int32_t Index) const;

private:
    friend class Workbook;
    explicit Charts(std::shared_ptr<Detail::TBookData> Book) : FBook(std::move(Book)) {}
    std::shared_ptr<Detail::TBookData> FBook;
};

class Workbook {
public:
    Workbook() = default;
    bool IsNull() const { return !FBook; }
    // False once its container dropped it.
    bool IsOpen() const;

    Variant ToVariant() const;
    static Workbook FromVariant(const Variant& V);

    class Application Application() const;
    // "Книга1": unique among the open workbooks.
    std::string Name() const;
    class Worksheets Worksheets() const;
    class Sheets Sheets() const;
    class Charts Charts() const;
    Sheet ActiveSheet() const;
    // Windows(1); raises for another index.
    Window Windows(int32_t Index) const;
    class Names Names() const;

    // The sources of the workbook's links of Type (xlExcelLinks, xlOLELinks,
    // ...): a one-dimensional array from 1 of their file names, Empty when
    // there are none.
    Variant LinkSources(int32_t Type = xlExcelLinks) const;
    // Replaces the formulas that use the link to Source by their values and
    // drops the link (names that use it read #REF!).
    void BreakLink(std::string_view Source, int32_t Type) const;

    friend bool operator==(const Workbook& A, const Workbook& B) { return A.FBook == B.FBook; }

    // Internal.
    explicit Workbook(std::shared_ptr<Detail::TBookData> Book) : FBook(std::move(Book)) {}
    const std::shared_ptr<Detail::TBookData>& Book() const { return FBook; }

private:
    std::shared_ptr<Detail::TBookData> FBook;
};

} // namespace Excel
