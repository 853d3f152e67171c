/*
 * Implements the editing side of the workbook model: cell values and formulas, column and row
 * properties, and the sheet list with the names and active tab that index into it. Column edits go
 * through ColumnEntry, which splits shared spans, while the read functions look up without
 * creating anything and fall back to the sheet's format defaults. NewWorkbook builds the
 * package-level pieces and then uses AddWorksheet for the first sheet. ReachedParts and
 * FormulaDigest derive facts from the whole package: which parts are still referred to, and
 * whether formulas have changed.
 */
#include "platform/excel/XlsxPackage.h"

#include "platform/excel/XlsxColumnWidth.h"
#include "platform/excel/XlsxSchemaOrder.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <unordered_map>
#include <string_view>

// ---- Cells ----

void XlsxCell::SetNumber(double Value)
{
    // Each value setter fills all the value fields, so nothing of the former kind lingers: a
    // number leaves no text or formatted runs behind. Formula and Style are not touched, which
    // lets this store a formula's cached result.
    Type = XlsxValueType::Number;
    Number = Value;
    Text.clear();
    Rich.reset();
}

// Rich is deliberately left in place: the runs count only while their plain text equals Text, so
// setting the same string again keeps its formatting.
void XlsxCell::SetString(std::string Value)
{
    Type = XlsxValueType::String;
    Number = 0;
    Text = std::move(Value);
}

void XlsxCell::SetBoolean(bool Value)
{
    Type = XlsxValueType::Boolean;
    Number = Value ? 1 : 0;
    Text.clear();
    Rich.reset();
}

void XlsxCell::SetError(std::string Literal)
{
    Type = XlsxValueType::Error;
    Number = 0;
    Text = std::move(Literal);
    Rich.reset();
}

void XlsxCell::ClearValue()
{
    Type = XlsxValueType::Empty;
    Number = 0;
    Text.clear();
    Rich.reset();
}

// Resets the range and attributes too, so a cell that held an array formula or data table does not
// keep its old extent as a Normal one. The cached value stays until a value setter replaces it.
void XlsxCell::SetFormula(std::string FormulaText)
{
    FormulaKind = XlsxFormulaKind::Normal;
    Formula = std::move(FormulaText);
    FormulaRange = {};
    FormulaAttributes = {};
}

void XlsxCell::ClearFormula()
{
    FormulaKind = XlsxFormulaKind::None;
    Formula.clear();
    FormulaRange = {};
    FormulaAttributes = {};
}

// ---- Columns and rows ----

bool XlsxColumn::SameProperties(const XlsxColumn& Other) const
{
    // First and Last are left out, so two entries with different spans can compare as alike.
    return Width == Other.Width && CustomWidth == Other.CustomWidth && Hidden == Other.Hidden &&
           Style == Other.Style && BestFit == Other.BestFit && OutlineLevel == Other.OutlineLevel &&
           Collapsed == Other.Collapsed && Extra == Other.Extra;
}

namespace {

// Parses without regard to the locale, so the decimal sign is a point. A number followed by other
// text yields the number; empty, unparsable or out-of-range text yields Default.
double NumberOr(std::string_view Text, double Default)
{
    double V = Default;
    if (Text.empty() || std::from_chars(Text.data(), Text.data() + Text.size(), V).ec != std::errc())
        return Default;
    return V;
}

} // namespace

const XlsxCell* XlsxSheet::FindCell(XlsxCellRef At) const
{
    const auto It = Cells.find(At);
    return It == Cells.end() ? nullptr : &It->second;
}

// Inserts an empty cell when there is none, so use FindCell for plain reading, or the map grows.
// The reference outlives later insertions, since map nodes do not move.
XlsxCell& XlsxSheet::CellAt(XlsxCellRef At)
{
    return Cells[At];
}

const XlsxColumn* XlsxSheet::FindColumn(int32_t Col) const
{
    // Finds the first span that ends at or after Col; it holds Col only if it also starts by then.
    // With spans 0..2 and 5..7, column 4 lands on 5..7 and gives null. This relies on Columns
    // being sorted and free of overlaps.
    const auto It = std::lower_bound(Columns.begin(), Columns.end(), Col,
                                     [](const XlsxColumn& C, int32_t V) { return C.Last < V; });
    return It != Columns.end() && It->First <= Col ? &*It : nullptr;
}

XlsxColumn& XlsxSheet::ColumnEntry(int32_t Col)
{
    auto It = std::lower_bound(Columns.begin(), Columns.end(), Col,
                               [](const XlsxColumn& C, int32_t V) { return C.Last < V; });
    // No span covers Col: the new entry goes before the first later one, which keeps the order.
    if (It == Columns.end() || It->First > Col) {
        XlsxColumn Fresh;
        Fresh.First = Fresh.Last = Col;
        return *Columns.insert(It, Fresh);
    }
    if (It->First < Col) {
        XlsxColumn Before = *It;
        Before.Last = Col - 1;
        It->First = Col;
        // Insertion invalidates the old iterator, so It is taken from the result and stepped past
        // Before, back to the entry that starts at Col.
        It = Columns.insert(It, Before) + 1;
    }
    if (It->Last > Col) {
        XlsxColumn After = *It;
        After.First = Col + 1;
        It->Last = Col;
        It = Columns.insert(It + 1, After) - 1;
    }
    return *It;
}

double XlsxSheet::DefaultColumnWidth() const
{
    // An explicit default width wins; zero, negative or missing falls through to the width based
    // on a character count.
    const double Default = NumberOr(SheetFormat.Get("defaultColWidth"), 0);
    if (Default > 0)
        return XlsxColumnWidth::CharactersFromFileWidth(Default);
    const double Base = NumberOr(SheetFormat.Get("baseColWidth"), 8);
    // The range is checked before the cast, so a huge value cannot overflow int; a fraction is cut
    // off, 8.9 giving 8.
    return XlsxColumnWidth::DefaultCharacters(Base > 0 && Base < 256 ? static_cast<int>(Base) : 8);
}

double XlsxSheet::ColumnWidth(int32_t Col) const
{
    const XlsxColumn* Column = FindColumn(Col);
    // Width alone decides, whatever CustomWidth says, and a hidden column still reports its width
    // rather than 0.
    if (Column && Column->Width > 0)
        return XlsxColumnWidth::CharactersFromFileWidth(Column->Width);
    return DefaultColumnWidth();
}

bool XlsxSheet::ColumnHidden(int32_t Col) const
{
    const XlsxColumn* Column = FindColumn(Col);
    return Column && Column->Hidden;
}

void XlsxSheet::SetColumnWidth(int32_t Col, double Characters)
{
    XlsxColumn& Column = ColumnEntry(Col);
    Column.Width = XlsxColumnWidth::FileWidthFromCharacters(Characters);
    Column.CustomWidth = true;
    Column.BestFit = false;
}

void XlsxSheet::SetColumnHidden(int32_t Col, bool Hidden)
{
    // A column without an entry is already visible, so showing it must not create one.
    if (!Hidden && !FindColumn(Col))
        return;
    XlsxColumn& Column = ColumnEntry(Col);
    Column.Hidden = Hidden;
    // A hidden column keeps a width to come back to.
    if (Hidden && Column.Width <= 0)
        Column.Width = XlsxColumnWidth::FileWidthFromCharacters(DefaultColumnWidth());
}

double XlsxSheet::DefaultRowHeight() const
{
    return NumberOr(SheetFormat.Get("defaultRowHeight"), 15);
}

double XlsxSheet::RowHeight(int32_t Row) const
{
    const auto It = Rows.find(Row);
    // A stored height without CustomHeight is ignored in favour of the sheet's default.
    if (It != Rows.end() && It->second.CustomHeight)
        return It->second.Height;
    return DefaultRowHeight();
}

bool XlsxSheet::RowHidden(int32_t Row) const
{
    const auto It = Rows.find(Row);
    return It != Rows.end() && It->second.Hidden;
}

void XlsxSheet::SetRowHeight(int32_t Row, double Points)
{
    XlsxRow& R = Rows[Row];
    R.Height = Points;
    R.CustomHeight = true;
}

void XlsxSheet::SetRowHidden(int32_t Row, bool Hidden)
{
    // Avoids adding an empty row entry just to say that the row is visible.
    if (!Hidden && !Rows.contains(Row))
        return;
    Rows[Row].Hidden = Hidden;
}

// ---- The package ----

namespace {

XlsxRawElement Kept(int32_t Rank, std::string Name, std::string Xml)
{
    return {Rank, std::move(Name), std::move(Xml)};
}

// The kept XML of a sheet or workbook can use the r: prefix only if the root declares it, so both
// namespaces are set from the start.
XlsxAttributes Namespaces()
{
    XlsxAttributes A;
    A.Set("xmlns", std::string(XlsxOpc::MainNs));
    A.Set("xmlns:r", std::string(XlsxOpc::RelationshipsNs));
    return A;
}

} // namespace

XlsxPackage XlsxPackage::NewWorkbook(std::string_view FirstSheetName)
{
    XlsxPackage Book;
    Book.File.WorkbookRootAttributes = Namespaces();
    // The one view here has index 0, which the sheetView made by AddWorksheet names in its
    // workbookViewId.
    Book.File.WorkbookElements.push_back(
        Kept(XlsxSchemaOrder::WorkbookRank("bookViews"), "bookViews",
             R"(<bookViews><workbookView xWindow="0" yWindow="0" windowWidth="16384" windowHeight="8192"/></bookViews>)"));
    Book.File.PackageRelationships.push_back(
        {"rId1", std::string(XlsxOpc::OfficeDocumentRel), Book.File.WorkbookPart, false});
    Book.File.DefaultContentTypes = {{"rels", std::string(XlsxOpc::RelationshipsType)}, {"xml", "application/xml"}};
    Book.AddWorksheet(std::string(FirstSheetName));
    return Book;
}

// The returned reference is valid until the sheet list next changes, since growing the vector may
// move the sheets.
XlsxSheet& XlsxPackage::AddWorksheet(std::string Name)
{
    XlsxSheet Sheet;
    Sheet.Name = std::move(Name);
    Sheet.SheetFormat.Set("defaultRowHeight", "15");
    Sheet.File.RootAttributes = Namespaces();
    Sheet.File.Elements.push_back(Kept(XlsxSchemaOrder::WorksheetRank("sheetViews"), "sheetViews",
                                       R"(<sheetViews><sheetView workbookViewId="0"/></sheetViews>)"));
    Sheet.File.Elements.push_back(
        Kept(XlsxSchemaOrder::WorksheetRank("pageMargins"), "pageMargins",
             R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"));
    Sheets.push_back(std::move(Sheet));
    return Sheets.back();
}

XlsxSheet& XlsxPackage::InsertSheet(std::size_t Position, XlsxSheet Sheet)
{
    // A position past the end means append.
    Position = std::min(Position, Sheets.size());
    const auto At = static_cast<int32_t>(Position);
    // Workbook-level names hold -1 and At is never negative, so they stay as they are. Inserting
    // at 1 turns a local index of 1 into 2 and leaves 0 alone.
    for (XlsxDefinedName& Name : DefinedNames)
        if (Name.LocalSheet >= At)
            ++Name.LocalSheet;
    // The same sheet stays active after the shift. In an empty book the index stays, so that the
    // first sheet inserted becomes the active one.
    if (ActiveSheet >= At && !Sheets.empty())
        ++ActiveSheet;
    return *Sheets.insert(Sheets.begin() + static_cast<std::ptrdiff_t>(Position), std::move(Sheet));
}

void XlsxPackage::RemoveSheet(std::size_t Index)
{
    if (Index >= Sheets.size())
        return;
    const auto At = static_cast<int32_t>(Index);
    Sheets.erase(Sheets.begin() + static_cast<std::ptrdiff_t>(Index));
    // The removed sheet's own names must go before the others shift; otherwise names of sheet At +
    // 1 would be renumbered to At and erased with them.
    std::erase_if(DefinedNames, [&](const XlsxDefinedName& Name) { return Name.LocalSheet == At; });
    for (XlsxDefinedName& Name : DefinedNames)
        if (Name.LocalSheet > At)
            --Name.LocalSheet;
    // Removing a sheet before the active one shifts it down. If the active sheet was the last, the
    // one before takes over: with three sheets and 2 active, removing 2 gives 1. An emptied book
    // ends at 0.
    if (ActiveSheet > At || ActiveSheet >= static_cast<int32_t>(Sheets.size()))
        ActiveSheet = std::max(0, ActiveSheet - 1);
}

std::string XlsxPackage::SheetNameFault(std::string_view Name)
{
    if (Name.empty())
        return "a sheet name cannot be empty";
    // Length is counted in UTF-16 units, not bytes or code points: a Cyrillic letter counts one, a
    // character from U+10000 up counts two, so 16 of those are already too long.
    std::size_t Units = 0;
    std::size_t Pos = 0;
    while (Pos < Name.size())
        Units += Utf8Next(Name, Pos) >= 0x10000 ? 2 : 1;
    if (Units > 31)
        return "sheet name \"" + std::string(Name) + "\" is longer than 31 characters";
    if (Name.find_first_of(":\\/?*[]") != std::string_view::npos)
        return "sheet name \"" + std::string(Name) + "\" holds one of : \\ / ? * [ ]";
    if (Name.front() == '\'' || Name.back() == '\'')
        return "sheet name \"" + std::string(Name) + "\" starts or ends with a quote";
    return {};
}

int32_t XlsxPackage::SheetIndex(std::string_view Name) const
{
    for (std::size_t I = 0; I < Sheets.size(); ++I)
        if (AnsiSameText(Sheets[I].Name, Name))
            return static_cast<int32_t>(I);
    return -1;
}

int32_t XlsxPackage::NameIndex(std::string_view Name, int32_t LocalSheet) const
{
    for (std::size_t I = 0; I < DefinedNames.size(); ++I)
        if (DefinedNames[I].LocalSheet == LocalSheet && AnsiSameText(DefinedNames[I].Name, Name))
            return static_cast<int32_t>(I);
    return -1;
}

bool XlsxPackage::Date1904() const
{
    // Accepts several spellings of true; any other value means false.
    const std::string_view V = File.WorkbookPrAttributes.Get("date1904");
    return V == "1" || V == "true" || V == "on";
}

bool XlsxPackage::HasMacros() const
{
    // Judged by the workbook's relationship type, not by a part's name.
    return std::any_of(File.WorkbookRelationships.begin(), File.WorkbookRelationships.end(),
                       [](const XlsxRelationship& R) { return R.Type == XlsxOpc::VbaProjectRel; });
}

std::set<std::string> XlsxPackageFile::ReachedParts(const std::vector<TSource>& Roots,
                                                    const std::vector<std::string>& Seeds) const
{
    // Part names match without regard to case. If two differ only in case, the first in map order
    // is the one found; the result carries the names as Parts spells them.
    std::unordered_map<std::string, std::map<std::string, XlsxPart>::const_iterator> ByLower;
    for (auto It = Parts.begin(); It != Parts.end(); ++It)
        ByLower.emplace(XlsxOpc::LowerName(It->first), It);
    std::set<std::string> Reached;
    std::vector<TSource> Todo = Roots;
    const auto Reach = [&](const std::string& Name) {
        const auto It = ByLower.find(XlsxOpc::LowerName(Name));
        // A part is queued only on its first visit, so parts that refer to each other in a circle
        // do not loop forever. Targets that are not among Parts are skipped.
        if (It != ByLower.end() && Reached.insert(It->second->first).second)
            Todo.emplace_back(It->second->first, &It->second->second.Relationships);
    };
    for (const std::string& Seed : Seeds)
        Reach(Seed);
    while (!Todo.empty()) {
        const auto [Source, Rels] = Todo.back();
        Todo.pop_back();
        for (const XlsxRelationship& Rel : *Rels)
            if (!Rel.External)
                Reach(XlsxOpc::ResolveTarget(Source, Rel.Target));
    }
    return Reached;
}

// The result depends on order, so moving sheets changes it as well as editing a formula. std::hash
// need only be stable within one run of the program, so compare digests in the same run and do not
// store them.
uint64_t XlsxPackage::FormulaDigest() const
{
    uint64_t H = 0xcbf29ce484222325ULL;
    const auto Mix = [&](uint64_t V) { H = (H ^ V) * 0x100000001b3ULL + (H >> 29); };
    for (const XlsxSheet& Sheet : Sheets) {
        Mix(Sheet.SheetId);
        for (const auto& [At, Cell] : Sheet.Cells) {
            if (!Cell.HasFormula())
                continue;
            // Packs row and column into one value: row 1, column 2 gives 0x100000002. The cast to
            // unsigned keeps a negative column from spreading its sign over the row half.
            Mix((static_cast<uint64_t>(At.Row) << 32) | static_cast<uint32_t>(At.Col));
            Mix(static_cast<uint64_t>(Cell.FormulaKind));
            Mix(std::hash<std::string_view>()(Cell.Formula));
            const XlsxRangeRef& R = Cell.FormulaRange;
            Mix((static_cast<uint64_t>(R.First.Row) << 32) | static_cast<uint32_t>(R.First.Col));
            Mix((static_cast<uint64_t>(R.Last.Row) << 32) | static_cast<uint32_t>(R.Last.Col));
        }
    }
    return H;
}
