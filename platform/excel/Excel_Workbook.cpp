// The workbook, its sheet collections, its window, names and links.

#include "platform/excel/Excel.h"

#include "platform/excel/ExcelBook.h"
#include "platform/excel/ExcelFaults.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>

namespace Excel {

using namespace Detail;

namespace {

// Shared gate of the methods below: it turns a handle's pointer into a usable reference, failing
// for an unset handle and letting CheckOpen object to a closed book. Code behind it relies on Fail
// not returning.
TBookData& Open(const std::shared_ptr<TBookData>& Book) {
    if (!Book)
        Fail("Книга не задана");
    Book->CheckOpen();
    return *Book;
}

// Converts a one-based collection index to a zero-based position. With Count 3, the indexes 1 to 3
// give 0 to 2, while 0 and 4 fail. Testing for values below 1 first means the cast sees only
// positive numbers.
std::size_t CheckedIndex(int32_t Index, std::size_t Count) {
    if (Index < 1 || std::size_t(Index) > Count)
        Fail("Элемент " + std::to_string(Index) + " не найден в коллекции");
    return std::size_t(Index - 1);
}

// Shell positions of the sheets of one kind.
std::vector<std::size_t> Positions(const TBookData& Book, bool Worksheets) {
    // Sheets that are neither worksheets nor charts end up in neither list, so an index here
    // differs from one in Sheets. For a worksheet, a chart and a worksheet, the worksheet list is
    // 0, 2.
    std::vector<std::size_t> Out;
    for (std::size_t I = 0; I < Book.SheetCount(); ++I)
        if (Worksheets ? Book.IsWorksheet(I) : Book.IsChart(I))
            Out.push_back(I);
    return Out;
}

// Where copies go: before Before or behind After, in the target's book.
std::pair<std::shared_ptr<TBookData>, std::size_t> Target(const Sheet* Before, const Sheet* After) {
    // Before wins when both are given.
    const Sheet* At = Before ? Before : After;
    if (!At || At->IsNull())
        Fail("Метод Copy: не указано, куда копировать листы");
    TBookData& Book = Open(At->Book());
    // A sheet handle holds a key, not a position, so the position is looked up at the moment of
    // use.
    const std::size_t Index = Book.IndexOfKey(At->Key());
    // The result is an insertion point: for a sheet at position 1, Before gives 1 and After gives
    // 2, which may equal the sheet count.
    return {At->Book(), Before ? Index : Index + 1};
}

} // namespace

// ---- Workbook ----

bool Workbook::IsOpen() const {
    return FBook && FBook->Open();
}

// An unset handle becomes an empty Variant, which FromVariant turns back into an unset handle.
Variant Workbook::ToVariant() const {
    return FBook ? Variant(FBook) : Variant();
}

Workbook Workbook::FromVariant(const Variant& V) {
    if (VarType(V) != varDispatch)
        return Workbook();
    // A dispatch object of another class casts to null. The caller then gets an unset handle
    // instead of an error, and the failure comes at the first method that goes through Open.
    return Workbook(std::dynamic_pointer_cast<TBookData>(V.AsDispatch()));
}

class Application Workbook::Application() const {
    Open(FBook);
    return {};
}

std::string Workbook::Name() const {
    ExcelFaults::Check("Workbook.Name");
    return Open(FBook).Name;
}

class Worksheets Workbook::Worksheets() const {
    ExcelFaults::Check("Workbook.Worksheets");
    Open(FBook);
    // The qualification is needed: inside the class the plain name means this method, not the
    // collection type. The same holds for the other collections below.
    return Excel::Worksheets(FBook);
}

class Sheets Workbook::Sheets() const {
    ExcelFaults::Check("Workbook.Sheets");
    Open(FBook);
    return Excel::Sheets(FBook);
}

class Charts Workbook::Charts() const {
    ExcelFaults::Check("Workbook.Charts");
    Open(FBook);
    return Excel::Charts(FBook);
}

Sheet Workbook::ActiveSheet() const {
    ExcelFaults::Check("Workbook.ActiveSheet");
    TBookData& Book = Open(FBook);
    // The book tracks the active sheet by position, but the handle gets its key, so it still finds
    // the same sheet after others are inserted in front.
    return Sheet(FBook, Book.Entry(Book.ActiveSheet()).Key);
}

Window Workbook::Windows(int32_t Index) const {
    ExcelFaults::Check("Workbook.Windows");
    Open(FBook);
    // A book has a single window here, so 1 is the only index accepted; the call is made for its
    // check and the result is dropped.
    CheckedIndex(Index, 1);
    return Window(FBook);
}

class Names Workbook::Names() const {
    ExcelFaults::Check("Workbook.Names");
    Open(FBook);
    // The true flag makes the collection list names of every scope, and NoSheet makes unqualified
    // new names belong to the workbook.
    return Excel::Names(FBook, calc::NoSheet, true);
}

Variant Workbook::LinkSources(int32_t Type) const {
    ExcelFaults::Check("Workbook.LinkSources");
    TBookData& Book = Open(FBook);
    if (Type != xlExcelLinks && Type != xlOLELinks && Type != xlPublishers && Type != xlSubscribers)
        Fail("Метод LinkSources: неизвестный вид связей " + std::to_string(Type));
    std::vector<std::string> Sources;
    for (const TBookData::TLink& L : Book.Links())
        if (L.Type == Type)
            Sources.push_back(L.Source);
    // No link of this type gives an empty Variant, not an array of length zero, so callers must
    // test for it before reading elements.
    if (Sources.empty())
        return Variant();
    // The array's bounds start at 1, hence the shift by one: Sources[0] goes to element 1.
    Variant Out = VarArrayCreate({1, int(Sources.size())});
    for (std::size_t I = 0; I < Sources.size(); ++I)
        Out.SetElement(int(I) + 1, Sources[I]);
    return Out;
}

void Workbook::BreakLink(std::string_view Source, int32_t Type) const {
    ExcelFaults::Check("Workbook.BreakLink");
    TBookData& Book = Open(FBook);
    for (const TBookData::TLink& L : Book.Links())
        if (L.Type == Type && AnsiSameText(L.Source, Source)) {
            // Only the first match is broken, and the loop is left at once because the call may
            // change the list being walked.
            Book.BreakLink(L);
            return;
        }
    Fail("Связь с \"" + std::string(Source) + "\" не найдена");
}

// ---- Window ----

bool Window::Visible() const {
    ExcelFaults::Check("Window.Visible");
    return Open(FBook).WindowVisible;
}

void Window::SetVisible(bool Value) const {
    ExcelFaults::Check("Window.Visible=");
    Open(FBook).WindowVisible = Value;
}

int32_t Window::WindowState() const {
    ExcelFaults::Check("Window.WindowState");
    return Open(FBook).WindowState;
}

void Window::SetWindowState(int32_t Value) const {
    ExcelFaults::Check("Window.WindowState=");
    // The value is checked before the book is touched, so a bad state raises and leaves the window
    // as it was.
    if (Value != xlMaximized && Value != xlMinimized && Value != xlNormal)
        Fail("Недопустимое состояние окна " + std::to_string(Value));
    Open(FBook).WindowState = Value;
}

// ---- Sheets ----

int32_t Sheets::Count() const {
    ExcelFaults::Check("Sheets.Count");
    return int32_t(Open(FBook).SheetCount());
}

Sheet Sheets::Item(int32_t Index) const {
    ExcelFaults::Check("Sheets.Item");
    TBookData& Book = Open(FBook);
    return Sheet(FBook, Book.Entry(CheckedIndex(Index, Book.SheetCount())).Key);
}

Sheet Sheets::Item(std::string_view Name) const {
    ExcelFaults::Check("Sheets.Item");
    TBookData& Book = Open(FBook);
    // A negative index means no such sheet, so it must be ruled out before the cast to an unsigned
    // position.
    const int32_t I = Book.Shell().SheetIndex(Name);
    if (I < 0)
        Fail("Лист \"" + std::string(Name) + "\" не найден");
    return Sheet(FBook, Book.Entry(std::size_t(I)).Key);
}

void Sheets::Copy(const Sheet* Before, const Sheet* After) const {
    ExcelFaults::Check("Sheets.Copy");
    TBookData& From = Open(FBook);
    auto [To, Position] = Target(Before, After);
    // The sheets to copy, taken before any copy moves them.
    std::vector<uint32_t> Keys;
    // Keys are collected up front because copying within one book both shifts positions and adds
    // sheets that this loop would otherwise pick up again. Sheets of kind Other are not copied.
    for (std::size_t I = 0; I < From.SheetCount(); ++I)
        if (From.ShellSheet(I).Kind != XlsxSheetKind::Other)
            Keys.push_back(From.Entry(I).Key);
    const std::size_t First = Position;
    // Each copy goes right behind the one before, which keeps the order: two sheets copied behind
    // position 1 land at 2 and 3. The source position is looked up anew each time, since copies
    // placed in front move it.
    for (uint32_t Key : Keys)
        Position = To->CopySheetFrom(From, From.IndexOfKey(Key), Position) + 1;
    // Later copies go behind the first, so First still names it. With nothing copied, the active
    // sheet stays.
    if (!Keys.empty())
        To->SetActiveSheet(First);
}

// ---- Worksheets ----

int32_t Worksheets::Count() const {
    ExcelFaults::Check("Worksheets.Count");
    return int32_t(Positions(Open(FBook), true).size());
}

Worksheet Worksheets::Item(int32_t Index) const {
    ExcelFaults::Check("Worksheets.Item");
    TBookData& Book = Open(FBook);
    const std::vector<std::size_t> P = Positions(Book, true);
    // Two steps: the index picks an entry of P, and that entry is the position among all sheets.
    return Worksheet(FBook, Book.Entry(P[CheckedIndex(Index, P.size())]).Key);
}

Worksheet Worksheets::Item(std::string_view Name) const {
    ExcelFaults::Check("Worksheets.Item");
    TBookData& Book = Open(FBook);
    const int32_t I = Book.Shell().SheetIndex(Name);
    // A name that belongs to a sheet of another kind is reported as not found, just like an absent
    // one.
    if (I < 0 || !Book.IsWorksheet(std::size_t(I)))
        Fail("Лист \"" + std::string(Name) + "\" не найден");
    return Worksheet(FBook, Book.Entry(std::size_t(I)).Key);
}

Worksheet Worksheets::Add(const Sheet* Before, const Sheet* After) const {
    ExcelFaults::Check("Worksheets.Add");
    TBookData& Book = Open(FBook);
    // Without Before or After, the new sheet takes the active sheet's position.
    std::size_t Position = Book.ActiveSheet();
    if (Before || After) {
        auto [To, At] = Target(Before, After);
        // Target accepts sheets of any open book, which suits Copy; adding is limited to this
        // collection's own book, so the pointers must be equal.
        if (To != FBook)
            Fail("Метод Add: лист другой книги");
        Position = At;
    }
    const std::size_t I = Book.AddWorksheet(Position);
    Book.SetActiveSheet(I);
    return Worksheet(FBook, Book.Entry(I).Key);
}

// ---- Charts ----

int32_t Charts::Count() const {
    ExcelFaults::Check("Charts.Count");
    return int32_t(Positions(Open(FBook), false).size());
}

Chart Charts::Item(int32_t Index) const {
    ExcelFaults::Check("Charts.Item");
    TBookData& Book = Open(FBook);
    const std::vector<std::size_t> P = Positions(Book, false);
    return Chart(FBook, Book.Entry(P[CheckedIndex(Index, P.size())]).Key);
}

// ---- Names ----

std::vector<DefinedName> Names::List() const {
    // The list is built afresh on each call, so an index into it may mean another name once names
    // are added or deleted.
    TBookData& Book = Open(FBook);
    std::vector<std::pair<std::string, DefinedName>> Listed;
    for (const calc::DefinedNameInfo& Info : Book.Calc.Names())
        if (FAll || Info.Scope == FScope)
            Listed.emplace_back(Book.ListingName(Info.Name, Info.Scope), DefinedName(FBook, Info.Name, Info.Scope));
    // Sorting goes by the listing text, which can differ from the bare name. The stable sort keeps
    // the calculator's order for texts that compare equal.
    std::stable_sort(Listed.begin(), Listed.end(),
                     [](const auto& A, const auto& B) { return AnsiCompareText(A.first, B.first) < 0; });
    std::vector<DefinedName> Out;
    for (auto& [Text, N] : Listed)
        Out.push_back(std::move(N));
    return Out;
}

int32_t Names::Count() const {
    ExcelFaults::Check("Names.Count");
    return int32_t(List().size());
}

DefinedName Names::Item(int32_t Index) const {
    ExcelFaults::Check("Names.Item");
    std::vector<DefinedName> L = List();
    return L[CheckedIndex(Index, L.size())];
}

DefinedName Names::Item(std::string_view Text) const {
    ExcelFaults::Check("Names.Item");
    TBookData& Book = Open(FBook);
    const std::vector<DefinedName> L = List();
    // Listing texts are tried over the whole list first, so a full match wins over a bare name.
    for (const DefinedName& N : L)
        if (AnsiSameText(Book.ListingName(N.FName, N.FScope), Text))
            return N;
    // A bare name: the sheet's own first, then the workbook's.
    for (uint32_t Scope : {FScope, uint32_t(calc::NoSheet)})
        for (const DefinedName& N : L)
            if (N.FScope == Scope && AnsiSameText(N.FName, Text))
                return N;
    Fail("Имя \"" + std::string(Text) + "\" не найдено");
}

DefinedName Names::Add(std::string_view Text, std::string_view RefersTo) const {
    ExcelFaults::Check("Names.Add");
    TBookData& Book = Open(FBook);
    // Bare starts as the whole text for QualifiedScope to cut down to the name proper. The last
    // argument is the scope used when the text names none.
    std::string_view Bare = Text;
    const calc::SheetId Scope = Book.QualifiedScope(Text, Bare, FAll ? calc::NoSheet : FScope);
    Book.Calc.DefineName(Bare, RefersTo, calc::Notation::English(), Scope);
    // Bare is only a view of the caller's text, so the handle gets a string of its own.
    return DefinedName(FBook, std::string(Bare), Scope);
}

// ---- DefinedName ----

std::string DefinedName::Name() const {
    ExcelFaults::Check("Name.Name");
    return Open(FBook).ListingName(FName, FScope);
}

std::string DefinedName::RefersTo() const {
    ExcelFaults::Check("Name.RefersTo");
    // The handle keeps just name and scope and asks for the definition on each call, so it shows
    // the current one and raises once the name is gone.
    const auto D = Open(FBook).Calc.NameDefinition(FName, FScope);
    if (!D)
        Fail("Имя \"" + FName + "\" удалено");
    return *D;
}

Range DefinedName::RefersToRange() const {
    ExcelFaults::Check("Name.RefersToRange");
    TBookData& Book = Open(FBook);
    // Asked separately so that a deleted name and a name that does not stand for cells raise
    // different messages.
    if (!Book.Calc.HasName(FName, FScope))
        Fail("Имя \"" + FName + "\" удалено");
    const auto Areas = Book.Calc.ResolveName(FName, FScope);
    // Exactly one area is required; a name covering several areas fails here too.
    if (!Areas || Areas->size() != 1)
        Fail("Имя \"" + FName + "\" не ссылается на диапазон ячеек");
    return MakeRange(FBook, Areas->front().Sheet, Areas->front().Range);
}

bool DefinedName::Visible() const {
    ExcelFaults::Check("Name.Visible");
    // The const overload may answer null; a name without an extra record counts as visible.
    const TNameExtra* E = std::as_const(Open(FBook)).NameExtra(FName, FScope);
    return !E || !E->Hidden;
}

void DefinedName::Delete() const {
    ExcelFaults::Check("Name.Delete");
    TBookData& Book = Open(FBook);
    if (!Book.Calc.RemoveName(FName, FScope))
        Fail("Имя \"" + FName + "\" удалено");
    // The extra record is keyed by name and scope, so one left behind would pass its Hidden flag
    // to a later name with the same pair.
    Book.DropNameExtra(FName, FScope);
}

} // namespace Excel
