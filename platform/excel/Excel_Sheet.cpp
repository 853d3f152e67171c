// Sheets: worksheets and charts, their names, protection, ranges and macro
// bindings.

#include "platform/excel/Excel.h"

#include "platform/excel/ExcelBook.h"
#include "platform/excel/ExcelFaults.h"
#include "platform/excel/ExcelMacros.h"
#include "platform/excel/XlsxProtection.h"

#include <string>

namespace Excel {

using namespace Detail;

namespace {

// The member's name as faults know it: "Worksheet.Protect", "Chart.Protect".
std::string MemberOf(const TBookData& Book, std::size_t Index, const char* Member) {
    // The prefix depends on the kind of sheet, so callers must resolve the sheet before they can
    // run the fault check.
    return std::string(Book.IsChart(Index) ? "Chart." : "Worksheet.") + Member;
}

// The place of a sheet for the length of one call. It refers to the book without owning it; the
// shared pointer in the calling handle keeps the book alive.
struct TSheetAt {
    TBookData& Book;
    std::size_t Index;
};

TSheetAt At(const std::shared_ptr<TBookData>& Book, uint32_t Key) {
    if (!Book)
        Fail("Лист не задан");
    // Handles hold a key and not a position, so the index is looked up anew on each call. Don't
    // keep it across operations that add or move sheets.
    return {*Book, Book->IndexOfKey(Key)};
}

[[noreturn]] void WrongPassword() {
    Fail("Неверный пароль. Убедитесь, что клавиша CAPS LOCK не нажата и используется правильный "
         "регистр.");
}

} // namespace

// ---- Sheet ----

bool Sheet::IsWorksheet() const {
    const TSheetAt S = At(FBook, FKey);
    return S.Book.IsWorksheet(S.Index);
}

bool Sheet::IsChart() const {
    const TSheetAt S = At(FBook, FKey);
    return S.Book.IsChart(S.Index);
}

// A sheet of the other kind gives an empty handle and not an error, so callers can test the
// result. A handle without a book still fails, inside IsWorksheet.
Worksheet Sheet::AsWorksheet() const {
    return IsWorksheet() ? Worksheet(FBook, FKey) : Worksheet();
}

Chart Sheet::AsChart() const {
    return IsChart() ? Chart(FBook, FKey) : Chart();
}

std::string Sheet::Name() const {
    const TSheetAt S = At(FBook, FKey);
    ExcelFaults::Check(MemberOf(S.Book, S.Index, "Name"));
    return S.Book.ShellSheet(S.Index).Name;
}

void Sheet::SetName(std::string_view Value) const {
    const TSheetAt S = At(FBook, FKey);
    ExcelFaults::Check(MemberOf(S.Book, S.Index, "Name="));
    S.Book.RenameSheet(S.Index, Value);
}

std::string Sheet::CodeName() const {
    const TSheetAt S = At(FBook, FKey);
    ExcelFaults::Check(MemberOf(S.Book, S.Index, "CodeName"));
    return S.Book.ShellSheet(S.Index).CodeName;
}

int32_t Sheet::Index() const {
    // Positions are counted from 0 inside the book and from 1 for callers, so the first sheet
    // gives 1.
    return int32_t(At(FBook, FKey).Index) + 1;
}

class Workbook Sheet::Parent() const {
    // Called only for its check: a handle without a book fails here instead of returning a
    // Workbook built on nothing.
    At(FBook, FKey);
    return Workbook(FBook);
}

class Application Sheet::Application() const {
    At(FBook, FKey);
    return {};
}

void Sheet::Activate() const {
    const TSheetAt S = At(FBook, FKey);
    ExcelFaults::Check(MemberOf(S.Book, S.Index, "Activate"));
    S.Book.SetActiveSheet(S.Index);
}

void Sheet::Protect(const ProtectArguments& A) const {
    const TSheetAt S = At(FBook, FKey);
    ExcelFaults::Check(MemberOf(S.Book, S.Index, "Protect"));
    const bool Chart = S.Book.IsChart(S.Index);
    // The options are optionals, so this tests whether they were given and not their value:
    // AllowSorting set to false is refused for a chart just as true is.
    if (Chart && (A.AllowSorting || A.AllowFiltering || A.AllowFormattingCells || A.AllowFormattingColumns ||
                  A.AllowInsertingColumns || A.AllowDeletingColumns || A.UserInterfaceOnly ||
                  A.AllowFormattingRows || A.AllowInsertingRows || A.AllowInsertingHyperlinks ||
                  A.AllowDeletingRows || A.AllowUsingPivotTables))
        Fail("Метод Protect диаграммы принимает только Password, DrawingObjects, Contents и Scenarios");
    XlsxSheet& Sh = S.Book.ShellSheet(S.Index);
    const std::string Password = A.Password.value_or("");
    // Protecting again needs the current password, but only while contents, objects or scenarios
    // are actually protected. A record with those three flags off is replaced without asking.
    if (Sh.Protection && (Sh.Protection->Sheet || Sh.Protection->Objects || Sh.Protection->Scenarios) &&
        !XlsxProtection::CheckPassword(*Sh.Protection, Password))
        WrongPassword();
    // Built from scratch and not from the present record, so permissions granted by an earlier
    // Protect are lost unless they are passed again.
    XlsxSheetProtection P;
    P.Sheet = A.Contents.value_or(true);
    P.Objects = A.DrawingObjects.value_or(true);
    // Charts never get this flag, even when Scenarios is passed as true; for worksheets it
    // defaults to true like the two above.
    P.Scenarios = !Chart && A.Scenarios.value_or(true);
    // The file's flags are "not allowed" where the arguments say "allowed".
    P.FormatCells = !A.AllowFormattingCells.value_or(false);
    P.FormatColumns = !A.AllowFormattingColumns.value_or(false);
    P.FormatRows = !A.AllowFormattingRows.value_or(false);
    P.InsertColumns = !A.AllowInsertingColumns.value_or(false);
    P.InsertRows = !A.AllowInsertingRows.value_or(false);
    P.InsertHyperlinks = !A.AllowInsertingHyperlinks.value_or(false);
    P.DeleteColumns = !A.AllowDeletingColumns.value_or(false);
    P.DeleteRows = !A.AllowDeletingRows.value_or(false);
    P.Sort = !A.AllowSorting.value_or(false);
    P.AutoFilter = !A.AllowFiltering.value_or(false);
    P.PivotTables = !A.AllowUsingPivotTables.value_or(false);
    XlsxProtection::SetPassword(P, Password);
    // Stored only when flags and password are complete, so the sheet never holds a half-filled
    // record.
    Sh.Protection = P;
}

void Sheet::Unprotect(std::string_view Password) const {
    const TSheetAt S = At(FBook, FKey);
    ExcelFaults::Check(MemberOf(S.Book, S.Index, "Unprotect"));
    XlsxSheet& Sh = S.Book.ShellSheet(S.Index);
    // With no protection record there is nothing to check, so any password is accepted and the
    // call does nothing.
    if (!Sh.Protection)
        return;
    // Unlike Protect, this asks for the password whenever a record exists, even if none of its
    // three main flags is set.
    if (!XlsxProtection::CheckPassword(*Sh.Protection, Password))
        WrongPassword();
    Sh.Protection.reset();
}

bool Sheet::ProtectContents() const {
    const TSheetAt S = At(FBook, FKey);
    ExcelFaults::Check(MemberOf(S.Book, S.Index, "ProtectContents"));
    return S.Book.Protected(S.Index);
}

bool Sheet::ProtectDrawingObjects() const {
    const TSheetAt S = At(FBook, FKey);
    const XlsxSheetProtection* P = S.Book.SheetProtection(S.Index);
    // A sheet without a protection record has a null pointer here and reads as unprotected.
    return P && P->Objects;
}

bool Sheet::ProtectScenarios() const {
    const TSheetAt S = At(FBook, FKey);
    const XlsxSheetProtection* P = S.Book.SheetProtection(S.Index);
    return P && P->Scenarios;
}

struct Protection Sheet::Protection() const {
    const TSheetAt S = At(FBook, FKey);
    // The word struct is needed because the method of the same name hides the type inside the
    // class.
    struct Protection Out;
    const XlsxSheetProtection* P = S.Book.SheetProtection(S.Index);
    // An unprotected sheet gives the default values of the structure, not the inverted flags used
    // below.
    if (!P)
        return Out;
    Out.Contents = P->Sheet;
    Out.DrawingObjects = P->Objects;
    Out.Scenarios = P->Scenarios;
    // Turns the stored "not allowed" flags back into permissions, the reverse of what Protect
    // does. A flag added to one of the two methods must be added to the other with the same
    // inversion.
    Out.AllowSorting = !P->Sort;
    Out.AllowFiltering = !P->AutoFilter;
    Out.AllowFormattingCells = !P->FormatCells;
    Out.AllowFormattingColumns = !P->FormatColumns;
    Out.AllowFormattingRows = !P->FormatRows;
    Out.AllowInsertingColumns = !P->InsertColumns;
    Out.AllowInsertingRows = !P->InsertRows;
    Out.AllowInsertingHyperlinks = !P->InsertHyperlinks;
    Out.AllowDeletingColumns = !P->DeleteColumns;
    Out.AllowDeletingRows = !P->DeleteRows;
    Out.AllowUsingPivotTables = !P->PivotTables;
    Out.HasPassword = XlsxProtection::HasPassword(*P);
    return Out;
}

void Sheet::Copy(const Sheet* Before, const Sheet* After) const {
    const TSheetAt S = At(FBook, FKey);
    ExcelFaults::Check(MemberOf(S.Book, S.Index, "Copy"));
    // Before wins when both are given. The target sheet also decides the target book, which may
    // differ from the source book.
    const Sheet* Where = Before ? Before : After;
    if (!Where || Where->IsNull())
        Fail("Метод Copy: не указано, куда копировать лист");
    TBookData& To = *Where->Book();
    To.CheckOpen();
    // The copy takes the target's own index when placed before it and the next one when placed
    // after it: after the sheet at index 2 it goes to position 3.
    const std::size_t Position = To.IndexOfKey(Where->Key()) + (Before ? 0 : 1);
    // CopySheetFrom gives the index of the new sheet in the target book, where it becomes the
    // active one. The source book's active sheet is not set here.
    To.SetActiveSheet(To.CopySheetFrom(S.Book, S.Index, Position));
}

// ---- Worksheet ----

namespace {

// Adds the calc engine's sheet identifier to the place of the sheet; ranges and names are bound to
// that identifier and not to the index.
struct TWorksheetAt {
    TBookData& Book;
    std::size_t Index;
    calc::SheetId Calc;
};

// The common entry of the Worksheet methods. The fault check can come first because the prefix is
// fixed here, and Calc is read only once the sheet is known to be a worksheet.
TWorksheetAt WorksheetAt(const std::shared_ptr<TBookData>& Book, uint32_t Key, const char* Member) {
    ExcelFaults::Check(std::string("Worksheet.") + Member);
    const TSheetAt S = At(Book, Key);
    if (!S.Book.IsWorksheet(S.Index))
        Fail("Лист \"" + S.Book.ShellSheet(S.Index).Name + "\" не является рабочим листом");
    return {S.Book, S.Index, S.Book.Entry(S.Index).Calc};
}

} // namespace

class Names Worksheet::Names() const {
    const TWorksheetAt S = WorksheetAt(FBook, FKey, "Names");
    return Excel::Names(FBook, S.Calc, false);
}

class Range Worksheet::Cells() const {
    const TWorksheetAt S = WorksheetAt(FBook, FKey, "Cells");
    // The full sheet is expressed as whole rows, so Range methods that test IsWholeRows first
    // handle it by rows.
    return MakeRange(FBook, S.Calc, calc::RangeAddress::Rows(0, calc::MaxRows - 1));
}

class Range Worksheet::Cells(int32_t Row, int32_t Column) const {
    const TWorksheetAt S = WorksheetAt(FBook, FKey, "Cells");
    // Callers count from 1 and the engine from 0, so (1, 1) becomes {0, 0}. A row or column of 0
    // becomes -1 and is rejected by the validity check.
    const calc::CellAddress A{Row - 1, Column - 1};
    if (!A.IsValid())
        Fail("Ячейка (" + std::to_string(Row) + ", " + std::to_string(Column) + ") лежит за пределами листа");
    return MakeRange(FBook, S.Calc, calc::RangeAddress::Cell(A));
}

class Range Worksheet::Range(std::string_view Text) const {
    const TWorksheetAt S = WorksheetAt(FBook, FKey, "Range");
    const auto Areas = S.Book.Calc.ResolveReference(Text, S.Calc);
    // Built before the checks because the three messages below share it.
    const std::string Where = "\"" + std::string(Text) + "\" на листе \"" + S.Book.ShellSheet(S.Index).Name + "\"";
    if (!Areas || Areas->empty())
        Fail("Не найден диапазон " + Where);
    if (Areas->size() > 1)
        Fail("Диапазон " + Where + " состоит из нескольких областей");
    // The text may resolve to another sheet, for instance through a sheet prefix. That is refused,
    // since the resulting range is bound to this one.
    if (Areas->front().Sheet != S.Calc)
        Fail("Диапазон " + Where + " лежит на другом листе");
    return MakeRange(FBook, S.Calc, Areas->front().Range);
}

class Range Worksheet::Range(const class Range& Cell1, const class Range& Cell2) const {
    const TWorksheetAt S = WorksheetAt(FBook, FKey, "Range");
    const TRangeAt A = Locate(Cell1);
    const TRangeAt B = Locate(Cell2);
    if (&A.Book != &S.Book || &B.Book != &S.Book || A.Calc != S.Calc || B.Calc != S.Calc)
        Fail("Метод Range: ячейки лежат на другом листе");
    // The two ranges can be any opposite corners in either order: B7 and D2 give B2:D7. If they
    // are larger than one cell, the box covers both completely.
    return MakeRange(FBook, S.Calc, calc::BoundingBox(A.Cells, B.Cells));
}

class Range Worksheet::UsedRange() const {
    const TWorksheetAt S = WorksheetAt(FBook, FKey, "UsedRange");
    const auto Used = S.Book.CalcSheet(S.Index).UsedRange();
    // A sheet with no used cells still gives a valid range, its first cell A1, so callers need no
    // empty case.
    return MakeRange(FBook, S.Calc, Used ? *Used : calc::RangeAddress::Cell({0, 0}));
}

// Keeps the binding as a defined name local to the sheet, whose formula is a string constant with
// the behaviour text. An empty behaviour removes the name together with its extra data.
void Worksheet::SetMacro(std::string_view Procedure, std::string_view Behaviour) const {
    const TWorksheetAt S = WorksheetAt(FBook, FKey, "SetMacro");
    const std::string Name = ExcelMacros::BindingName(Procedure);
    if (Behaviour.empty()) {
        S.Book.Calc.RemoveName(Name, S.Calc);
        S.Book.DropNameExtra(Name, S.Calc);
        return;
    }
    std::string Text = "=\"";
    for (char C : Behaviour) {
        Text += C;
        // A quote inside a formula string is written twice, otherwise it would end the constant
        // early. The text say "Hi" becomes ="say ""Hi""".
        if (C == '"')
            Text += '"';
    }
    Text += '"';
    // The formula is built by hand in English notation, so that notation is passed explicitly and
    // the user's locale plays no part. The extra data is attached after the name has been defined.
    S.Book.Calc.DefineName(Name, Text, calc::Notation::English(), S.Calc);
    S.Book.SetNameExtra(Name, S.Calc, {true, {}});
}

std::string Worksheet::Macro(std::string_view Procedure) const {
    const TWorksheetAt S = WorksheetAt(FBook, FKey, "Macro");
    return S.Book.BoundMacro(Procedure, S.Calc);
}

} // namespace Excel
