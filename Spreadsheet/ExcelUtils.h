#pragma once
// ExcelUtils: the stateless routines that drive a calculation book, the Excel
// workbook a document keeps in its OLE container (TNOleContainer) and stores
// on the server as base64 text, through the workbook object model
// (platform/excel/Excel.h). Also the two interfaces between calculation books
// and the modules they calculate for (IPlanInCalcBook, IExcelCalculable).
//
// What makes a workbook a calculation book:
// - the calc sheet: the first worksheet carrying the sheet-level name
//   "РасчетныйЛист" ('<sheet>'!РасчетныйЛист among its own names);
// - its named ranges: "Заголовок" (the header row), "Строки" (the data rows),
//   "Итого" (the total row), "Сумма" (the amount column), "CALCULATED1", ...
//   (one per reference-data column, header row down to row 65536) and
//   "UNDELETABLE1", ... (a template's locked ranges);
// - the cell ID text: a comma text of Name=Value pairs kept in a single
//   cell's ID; key REFSID in the header cell of a reference-data column (the
//   column's parameter text, CAPTION among its pairs), key ROWSID in the first
//   cell of each data row;
// - the PARAMS text (GetBookRangeIDs / SetBookRangeIDs), which carries those
//   ID texts by cell address while the workbook is stored, the workbook
//   itself not keeping them.
//
// Reference-data columns: the reference-column list maps each REFSID text of
// the header row (within the used range) to its worksheet column number; it
// is sorted, compares REFSID texts exactly (two texts differing in case are
// two columns) and keeps the first column of a text that repeats.
//
// Failures: a routine that names a message below catches what its Excel work
// raises and passes it to RaiseBookError with that message, so the user sees
// the routine's Russian text with Excel's in it; the silent abort passes
// through unchanged. The others let Excel's errors (EOleError) pass.
//
// User-interface thread only; the routines hold nothing between calls.
// Sheets, ranges and containers are the caller's and must stay open for the
// call.

#include "platform/com/ComInterfaces.h"
#include "platform/excel/Excel.h"
#include "platform/excel/Nolectnr.h"
#include "platform/host/Clientobj.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Variant.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// ---- Interfaces between calculation books and modules ----

// Offered by the calculation-book document object; queried on an opened
// calculation-book document by the Excel helper and the module lists.
struct IPlanInCalcBook : virtual IUnknown {
    static constexpr TGUID IID = StaticGUID("{A529995E-0D29-4F3B-BFC4-C348955C029A}");

    // The calc sheet's rows: one child element per row with an attribute per
    // key field and per amount field, named as the module's data-set fields.
    virtual XmlElement GetRows() = 0;
    // Takes the module's rows for the calc sheet (the "ROWS" element).
    virtual void SetRows(const XmlElement& aRows) = 0;
    // The values of the listed named ranges: one child element per name with
    // INDEX (its position in Ranges, from 0), NAME and VALUE.
    virtual XmlElement GetRanges(const TStrings& Ranges) = 0;
    // True when the book holds a valid calc sheet whose values can be taken.
    virtual bool CanCalc() = 0;
    // True when the book changed since it was opened.
    virtual bool IsModified() = 0;
    // The template record the book was made from.
    virtual int64_t SpDocTemplateId() = 0;
    // One named range's value on the calc sheet; Null when there is none.
    virtual Variant GetValue(const std::string& RangeName) = 0;

protected:
    ~IPlanInCalcBook() = default;
};

// Offered by the modules whose data an Excel calculation book computes;
// called by the Excel helper on the module it works for.
struct IExcelCalculable : virtual IUnknown {
    static constexpr TGUID IID = StaticGUID("{6FC0505E-E6FA-4891-B662-57A435F98F1B}");

    // Puts the module's head data as attributes on XML (the "ROWS" element)
    // when the helper was given no head data set.
    virtual void GetHeadXML(const XmlElement& XML) = 0;
    // Adds the module's further data to XML after the rows (asked only of a
    // helper made with force-callback).
    virtual void GetDataXML(const XmlElement& XML) = 0;
    // Takes data back from XML.
    virtual void SetDataXML(const XmlElement& XML) = 0;

protected:
    ~IExcelCalculable() = default;
};

namespace ExcelUtils {

// ---- Names and keys of a calculation book ----

inline constexpr std::string_view CalcSheetName = "РасчетныйЛист";
inline constexpr std::string_view HeaderRangeName = "Заголовок";
inline constexpr std::string_view RowsRangeName = "Строки";
inline constexpr std::string_view TotalRangeName = "Итого";
inline constexpr std::string_view AmountRangeName = "Сумма";
inline constexpr std::string_view CalculatedPrefix = "CALCULATED";
inline constexpr std::string_view UndeletablePrefix = "UNDELETABLE";
inline constexpr std::string_view RefsIDKey = "REFSID";
inline constexpr std::string_view RowsIDKey = "ROWSID";
// The system parameters naming the income books' templates: the plain one
// and the four variants in the insert-sheet menu's order. The fourth is also
// met spelt as the third's ending ("...outbdg"): both name one parameter.
inline constexpr std::string_view NoDiffKey = "planning.xl.default_calc_template";
inline constexpr std::string_view DiffNoDiffKey = "planning.xl.default_calc_template_diffnodiff";
inline constexpr std::string_view DiffDiffKey = "planning.xl.default_calc_template_diffdiff";
inline constexpr std::string_view DiffNoDiffOutbudgKey = "planning.xl.default_calc_template_diffnodiffoutbdg";
inline constexpr std::string_view DiffDiffOutbudgKey = "planning.xl.default_calc_template_diffdiffoutbudg";
inline constexpr std::string_view DiffDiffOutbudgAltKey = "planning.xl.default_calc_template_diffdiffoutbdg";
// The one reserved name of the PARAMS text.
inline constexpr std::string_view TemplateParam = "Template";
// The sheet grid the calculation books are laid out on.
inline constexpr int32_t GridColumns = 256;
inline constexpr int32_t GridRows = 65536;

// ---- Cell ID texts ----

// The value of key Name in the range's ID text; empty when absent.
std::string GetRangeIDValue(const Excel::Range& Range, const std::string& Name);
// Sets Name=Value in the range's ID text, keeping the other keys; an empty
// Value removes the key.
void SetRangeIDValue(const Excel::Range& Range, const std::string& Name, const std::string& Value);

// ---- Reference-data columns ----

// Fills List with the reference-column list: each REFSID text with its
// worksheet column number attached (RefColumnNumber reads it). List becomes
// sorted, case-sensitive and free of repeats; its objects are numbers, not
// objects to free.
void GetRefColumns(const Excel::Worksheet& Sheet, TStringList& List);
// The column number attached to entry Index of a reference-column list.
int32_t RefColumnNumber(const TStrings& List, int Index);
void SetRefColumnNumber(TStrings& List, int Index, int32_t Column);
// The header cell of the reference-data column in worksheet column Column:
// where "Заголовок" crosses the column.
Excel::Range RefColumnHeader(const Excel::Worksheet& Sheet, int32_t Column);

// Excel's screen updating and user interaction off for the guard's scope:
// the user cannot change the sheet while a routine rebuilds it. Both come
// back as they were on every road, interaction first. The application is
// the caller's and outlives the guard.
class TScreenFreeze {
public:
    explicit TScreenFreeze(const Excel::Application& App);
    ~TScreenFreeze();
    TScreenFreeze(const TScreenFreeze&) = delete;
    TScreenFreeze& operator=(const TScreenFreeze&) = delete;

private:
    void Restore() const;

    Excel::Application FApp;
    bool FScreenUpdating;
    bool FInteractive;
};

// Adds one reference-data column per column parameter text of Params that is
// not a REFSID of the sheet yet (a text repeated in Params adds one column;
// an empty text none):
// a new worksheet column right of the last reference-data column (right of
// "Сумма" for the first), named CALCULATED<k> from the header row down, the
// formats of the column to its left, the text's CAPTION in the header cell,
// the text as the cell's REFSID and "=SUM(<column> Строки)" in "Итого".
// Screen updating and interaction are off meanwhile and restored on every
// road. Failure: "Ошибка при добавление справочных данных: ...".
void AddRefColumns(const Excel::Worksheet& Sheet, const TStrings& Params);
// For each OldIDs[i] that is a REFSID of the sheet, that column's header
// caption and REFSID become those of NewParams[i] (an empty one changes
// nothing); nothing moves. The lists have equal length. Failure: "Ошибка при изменении справочных данных: ...".
void UpdateRefColumns(const Excel::Worksheet& Sheet, const TStrings& OldIDs,
                      const TStrings& NewParams);
// Deletes the worksheet columns of the listed REFSID texts, in any order,
// each once. Failure: "Ошибка при удалении справочных данных: ...".
void DeleteRefColumns(const Excel::Worksheet& Sheet, const TStrings& IDs);

// ---- The PARAMS text ----

// The sheet's ID texts as one comma text of address=ID text pairs: the first
// cell of every row of "Строки" (WithRows), the header cell of every
// reference-data column in list order, then "Template=<TemplateID>".
// Failure: "Ошибка при сохранении книги: ...".
std::string GetBookRangeIDs(const Excel::Worksheet& Sheet, bool WithRows,
                            const std::string& TemplateID);
// Writes every address=ID text pair of Params (but "Template") into the
// range's ID. Failure: "Ошибка при чтении книги: ...".
void SetBookRangeIDs(const Excel::Worksheet& Sheet, const std::string& Params);

// ---- The calc sheet and its book ----

// True when the worksheet carries the marker name among its own names.
bool IsCalcSheet(const Excel::Worksheet& Sheet);
// The first calc sheet of the container's workbook; null when the container
// is empty or none is. Failure: "Ошибка при работе с книгой: ...".
Excel::Worksheet GetCalcSheet(const TNOleContainer& Container);
bool IsContainerEmpty(const TNOleContainer& Container);
// The major version of the Excel serving the container's workbook ("14.0"
// gives 14); -1 when the version text has no "." or no number before it.
int32_t GetExcelVersion(const TNOleContainer& Container);
// Name, or Name with " (2)", " (3)", ... when a sheet of the workbook has it
// (compared without regard to case, as Excel does); shortened so that the
// result has at most 31 characters.
std::string GetUniqueSheetName(const Excel::Workbook& Book, const std::string& Name);
// How many of Prefix1, Prefix2, ... resolve on the sheet, up to the first
// that does not.
int32_t CountNumberedNames(const Excel::Worksheet& Sheet, const std::string& Prefix);
// The numbers n of the names Prefix<n> (decimal, no leading zero) that a
// lookup on the sheet may find (the workbook's own names and the sheet's),
// ascending; a name that lost its range is still listed.
std::vector<int32_t> NumberedNames(const Excel::Worksheet& Sheet, std::string_view Prefix);

// The shapes CheckCalcSheetRange tests on a named range.
enum TCalcRangeKind : uint8_t {
    rkCell = 0,    // a single cell
    rkRow = 1,     // one whole row
    rkColumn = 2,  // one whole column
    rkRows = 3,    // whole rows
    rkColumns = 4, // whole columns
};
// Raises "Некорректный расчетный лист.\r..." when the sheet has no range
// Name or the range has not the shape of Kind; a Kind above 4 checks only
// that the range exists.
void CheckCalcSheetRange(const Excel::Worksheet& Sheet, const std::string& Name, uint8_t Kind);

// Hands a child of Owner just created under ChildName its content (Work).
// An abort releases the child and passes on; any other failure asks
// "Ошибка при открытии расчетной книги:..." whether to go on: Yes keeps the
// child as it is, No releases it and aborts silently.
void HandOverToChild(IClientObject& Owner, const std::string& ChildName, const std::function<void()>& Work);

// Never returns: an abort passes on as an abort; anything else becomes an
// Exception whose text is Fmt with E's message in place of its "%s".
[[noreturn]] void RaiseBookError(const std::exception& E, std::string_view Fmt);
// Runs Work, passing what it raises to RaiseBookError with Fmt: the handler
// every routine with a failure message puts around its Excel work.
template <class F> auto WithBookError(std::string_view Fmt, F&& Work) -> std::invoke_result_t<F&> {
    try {
        return Work();
    } catch (const std::exception& E) {
        RaiseBookError(E, Fmt);
    }
}

// ---- Protection ----
//
// A protected book lets the user type where input is meant: under Excel 10
// or higher, protecting locks every cell of every worksheet, and unprotecting
// for editing leaves the worksheets protected with only the CALCULATED and
// UNDELETABLE ranges and the ranges named in Ranges locked ("Итого" never),
// column insertion and deletion allowed. Older Excels and chart sheets get the
// simple protection and no locking. State 2 (the document's view mode) is the
// read-only variant: sorting, filtering, formatting and column changes are
// refused.

// The worksheet-protection password of the calculation books: the system
// parameter "zelcor.xl.protect_password", by default the value the books of
// earlier installations were protected with. Never shown or logged.
std::string GetProtectPassword();
inline constexpr std::string_view ProtectPasswordParam = "zelcor.xl.protect_password";

// When DoProtect: every worksheet, then every chart, locked and protected; a
// failing sheet is shown to the user (the application's error display) and
// the others go on. Failure outside the sheets: "Ошибка при защите книги: ...".
void ProtectBook(TNOleContainer& Container, bool DoProtect, uint8_t State, TObject* Sender,
                 const std::string& Password);
// Every worksheet and chart unprotected: fully (FullyUnprotect), else for
// editing as above, with Ranges (lines of Name=Value; the names are locked)
// as the caller's locked ranges. Failing sheets as in ProtectBook; failure
// outside the sheets: "Ошибка при снятии защиты с книги: ...".
void UnprotectBook(TNOleContainer& Container, uint8_t State, const std::string& Password,
                   const std::string& Ranges, bool FullyUnprotect, TObject* Sender);
// Protects one sheet: the simple form (Password, DrawingObjects, Contents,
// Scenarios) for charts and under Excel before 10, else the extended form
// with sorting, filtering and formatting allowed unless read-only and column
// insertion and deletion as AllowColumns allows (never when read-only).
// Failure: "Ошибка при защите листа "<name>": ...".
void ProtectSheet(const Excel::Sheet& Sheet, bool Chart, bool ReadOnly,
                  const TNOleContainer& Container, const std::string& Password, bool AllowColumns);
// One sheet's step of ProtectBook: unprotect, lock every cell (worksheets
// under Excel 10 or higher), protect without column changes. Excel's own
// errors pass (a wrong password among them).
void LockAndProtectSheet(const Excel::Sheet& Sheet, bool Chart, bool ReadOnly,
                         const TNOleContainer& Container, const std::string& Password);
// One sheet's step of UnprotectBook. Failure: "Ошибка при снятии защиты с
// листа "<name>": ...".
void UnprotectSheetForEdit(const Excel::Sheet& Sheet, bool Chart, bool ReadOnly,
                           const std::string& Ranges, bool FullyUnprotect,
                           const TNOleContainer& Container, const std::string& Password);
// AllCells: every cell's lock set to Locked. Otherwise the UNDELETABLE and
// CALCULATED ranges and the names of Ranges get Locked, and "Итого" is
// unlocked. Never fails: a range that cannot be found or changed is passed by.
void SetSheetLocking(const Excel::Worksheet& Sheet, bool Locked, bool AllCells,
                     const std::string& Ranges);
// Sets the lock of every Prefix<n> range of the sheet (NumberedNames).
void SetNumberedNamesLocked(const Excel::Worksheet& Sheet, std::string_view Prefix, bool Locked);

// ---- Server requests and child objects ----

// Stores the container's workbook (base64 of its bytes; empty for an empty
// container) as system parameter Name: <REFERENCE ref_name="SYSPARAM"
// action="perform" NAME="..."><SYSPARAM><PARAM_VALUE><![CDATA[...]]>...
// The server's refusal passes to the caller.
void SaveBookToSysParam(const TNOleContainer& Container, const std::string& Name);
// Loads the workbook kept in system parameter Name (read afresh) into the
// container, in place of what it holds; false, and the container untouched,
// when the parameter is empty. Text that is not base64 raises EConvertError
// before the container is touched.
bool LoadBookFromSysParam(TNOleContainer& Container, const std::string& Name);

// The income normatives of a territory by budget kind, as the server answers
// <PLANINDOC action="get_values_by_territory" KD_CODE TERRITORY_ID FINYEAR/>
// (empty where the reply has no value).
struct TIncomeNormatives {
    std::string NormOutbudg;
    std::string NormSubject;
    std::string NormCity;
    std::string NormMunicipal;
    std::string NormColony;
};
TIncomeNormatives GetIncomeNormatives(const std::string& KDCode, int64_t TerritoryID,
                                      int32_t FinYear);

// Shows AObj's child ChildName, creating it of ClassName with Params when
// there is none; a child that is not active right after showing releases
// the name. An existing child is shown as it is.
void ShowChildObject(IClientObject* AObj, const std::string& ClassName, const std::string& Params,
                     const std::string& ChildName);
// The picker parameter text of the sheet's reference-data columns: CAPTION,
// MULTISELECT=1, HEAD and ROWS (<REFS><REF ID="<REFSID>" CAPTION="<header>
// (F:F)"/>...</REFS>, in list order). Raises "На расчетном листе нет колонок
// со справочными данными" without any; failure reading the sheet: "Ошибка при
// поиске справочных данных: ...".
std::string RefColumnsPickerParams(const Excel::Worksheet& Sheet);
// Opens a new picker of ClassName ("ZCEXCELREFREFERENCE") over the sheet's
// reference-data columns as AObj's child ChildName ("DelRef") and shows it;
// the choice comes back as a host event.
void GetRefColumnsXML(IClientObject* AObj, const Excel::Worksheet& Sheet,
                      const std::string& ClassName, const std::string& ChildName);

} // namespace ExcelUtils
