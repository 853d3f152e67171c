/*
 * Fills an Excel template with report data given as XML and saves the result as a new workbook.
 * RunReport parses the data, finds and loads the template, and hands both to FillTemplate, which
 * copies the pattern sheet once for each table. FillTable then replaces the marker cells with the
 * caption, parameter lines, header and rows, moving whatever stands below to make room. Data cells
 * go through TRowWriter, which asks TCellKinds for their style and number; the styles are added to
 * the one style table of the workbook. Folders come from process-wide settings, then the
 * environment, then defaults.
 */
#include "platform/reports/Tzexcelrep.h"

#include "platform/com/ComServer.h"
#include "platform/excel/XlsxError.h"
#include "platform/excel/XlsxReader.h"
#include "platform/excel/XlsxWriter.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/spreadsheet/Ssutils.h"
#include "platform/vcl/UserInterface.h"
#include "platform/xml/Xmlutils.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

// An empty folder means not set, and the lookup goes on to the environment variable and then the
// default.
struct TSettings {
    std::string Reports;
    std::string Output;
};

TSettings& Settings() {
    static TSettings S;
    return S;
}

// ---- Reading the data ----

int32_t IntAttribute(const XmlElement& E, const char* Name) {
    // Text that cannot be read as a number gives 0, so callers that need at least one row or
    // column raise the result with std::max. A fraction is cut toward zero.
    const auto V = Ssutils::ReadAmount(E.GetAttribute(Name));
    return V ? static_cast<int32_t>(*V) : 0;
}

// Data with a HEADER child is itself the one table; otherwise its direct children that have a
// HEADER are the tables, in document order. The result may be empty, which FillTemplate refuses.
std::vector<XmlElement> Tables(const XmlElement& Data) {
    if (Data.FirstChildElement("HEADER"))
        return {Data};
    std::vector<XmlElement> Result;
    for (const XmlElement& E : Xmlutils::GetChildElements(Data))
        if (E.FirstChildElement("HEADER"))
            Result.push_back(E);
    return Result;
}

// ---- The template sheet ----

struct TMarker {
    XlsxCellRef At;
    uint32_t Style = 0;
};

// An empty marker was not found on the sheet. FillTable can do without any of them except Header.
struct TMarkers {
    std::optional<TMarker> Caption, Params, Header, Data, Total;
};

// The whole text of a cell must equal the marker, so "Total: #TOTAL#" is not one. When a marker
// occurs twice, the first in the order of the cell map counts.
TMarkers FindMarkers(const XlsxSheet& Sheet) {
    TMarkers M;
    const std::map<std::string, std::optional<TMarker>*> Names = {
        {"#CAPTION#", &M.Caption}, {"#PARAMS#", &M.Params}, {"#HEADER#", &M.Header},
        {"#DATA#", &M.Data},       {"#TOTAL#", &M.Total}};
    for (const auto& [At, Cell] : Sheet.Cells) {
        if (Cell.Type != XlsxValueType::String)
            continue;
        const auto It = Names.find(Cell.Text);
        if (It != Names.end() && !*It->second)
            *It->second = TMarker{At, Cell.Style};
    }
    return M;
}

// Moves every row from From on by Delta rows (the rows it moves onto are
// empty: the caller cleared them).
void ShiftRows(XlsxSheet& Sheet, int32_t From, int32_t Delta) {
    if (Delta == 0)
        return;
    // The keys of a map cannot be changed in place, so the cells move into a new map. emplace
    // keeps the cell already at a key and drops the later one, which is why the target rows must
    // be empty when Delta is negative.
    std::map<XlsxCellRef, XlsxCell> Cells;
    for (auto& [At, Cell] : Sheet.Cells)
        Cells.emplace(At.Row >= From ? XlsxCellRef{At.Row + Delta, At.Col} : At, std::move(Cell));
    Sheet.Cells = std::move(Cells);
    std::map<int32_t, XlsxRow> Rows;
    for (auto& [Row, R] : Sheet.Rows)
        Rows.emplace(Row >= From ? Row + Delta : Row, std::move(R));
    Sheet.Rows = std::move(Rows);
    for (XlsxRangeRef& Merge : Sheet.MergedCells)
        if (Merge.First.Row >= From) {
            Merge.First.Row += Delta;
            Merge.Last.Row += Delta;
        }
}

// Both ends are included. A merged range goes when it starts in these rows, and the row settings
// in Sheet.Rows stay.
void ClearRows(XlsxSheet& Sheet, int32_t First, int32_t Last) {
    std::erase_if(Sheet.Cells, [&](const auto& E) { return E.first.Row >= First && E.first.Row <= Last; });
    std::erase_if(Sheet.MergedCells, [&](const XlsxRangeRef& R) { return R.First.Row >= First && R.First.Row <= Last; });
}

// Marker positions were read before the rows moved, so each one below Row has to follow the shift
// by hand.
void MoveBelow(std::optional<TMarker>& M, int32_t Row, int32_t Delta) {
    if (M && M->At.Row > Row)
        M->At.Row += Delta;
}

// ---- Cells ----

std::string NumberFormat(const std::string& Format) {
    // The parts are an amount flag, the number of decimals and a grouping flag. "1;2;1" gives
    // "#,##0.00", while "0;3;1" gives "0.000" because grouping counts only with the amount flag.
    // Missing parts leave a plain "0", and decimals are held between 0 and 15.
    TStringList Parts;
    Parts.SetDelimiter(';');
    Parts.SetStrictDelimiter(true);
    Parts.SetDelimitedText(Format);
    const bool Amount = Parts.Count() > 0 && Trim(Parts[0]) == "1";
    const auto Decimals = Parts.Count() > 1 ? Ssutils::ReadAmount(Parts[1]) : std::nullopt;
    const bool Grouped = Amount && Parts.Count() > 2 && Trim(Parts[2]) == "1";
    std::string Code = Grouped ? "#,##0" : "0";
    const int32_t D = Decimals ? std::clamp(static_cast<int32_t>(*Decimals), 0, 15) : 0;
    if (D > 0)
        Code += "." + std::string(static_cast<size_t>(D), '0');
    return Code;
}

struct TCellStyles {
    uint32_t Header = 0;
    uint32_t Data = 0;
    uint32_t Total = 0;
};

// The cell formats of a table's cells: a base format with the number format
// of a register FORMAT ("@" for text). Deriving gives the same index for the
// same change, so each pair is derived once however many cells share it.
class TDerivedStyles {
public:
    explicit TDerivedStyles(XlsxStyles& Styles) : FStyles(Styles) {}

    // The key is the format text as given. An empty text stands for "1;2;1", grouped with two
    // decimals, and "@" is passed on unchanged because it is itself Excel's text format.
    uint32_t WithFormat(uint32_t Style, const std::string& Format) {
        const auto Key = std::make_pair(Style, Format);
        if (const auto Found = FDerived.find(Key); Found != FDerived.end())
            return Found->second;
        XlsxFormatChange Change;
        Change.NumberFormat = Format == "@" ? Format : NumberFormat(Format.empty() ? "1;2;1" : Format);
        const uint32_t Derived = FStyles.Derive(Style, Change);
        FDerived.emplace(Key, Derived);
        return Derived;
    }

private:
    XlsxStyles& FStyles;
    std::map<std::pair<uint32_t, std::string>, uint32_t> FDerived;
};

// What the register reads of a cell's parameters (comma text of
// NAME=VALUE items; the first item of a name counts, names in any case).
struct TCellParams {
    std::optional<std::string> Amount;
    std::string Format;
    bool Total = false;
};

// For example, "AMOUNT=12,FORMAT=1;0;0,FONT_STYLE=1" gives the amount "12", the format "1;0;0" and
// Total set. Items without "=" are skipped.
TCellParams ReadCellParams(const std::string& Text) {
    TCellParams Params;
    // These flags let the first item win even when it leaves its field at the default, as an empty
    // FORMAT or FONT_STYLE=0 does. Amount needs none, since an optional tells an empty text from a
    // missing one.
    bool FormatSeen = false, StyleSeen = false;
    for (const std::string& Item : TStrings::SplitDelimited(Text, ',', '"', false)) {
        const size_t Sep = Item.find('=');
        if (Sep == std::string::npos)
            continue;
        const std::string_view Name(Item.data(), Sep);
        std::string Value = Item.substr(Sep + 1);
        if (!Params.Amount && SameText(Name, "AMOUNT"))
            Params.Amount = std::move(Value);
        else if (!FormatSeen && SameText(Name, "FORMAT")) {
            Params.Format = std::move(Value);
            FormatSeen = true;
        } else if (!StyleSeen && SameText(Name, "FONT_STYLE")) {
            Params.Total = Value == "1";
            StyleSeen = true;
        }
    }
    return Params;
}

// What a table's cell becomes by its parameters: its format, and its number
// when it is one (else it is the text of VALUE).
struct TCellKind {
    uint32_t Style = 0;
    std::optional<double> Amount;
};

// The kinds of a table's cells by their parameter texts. A register repeats
// a handful of texts over thousands of cells, so each text is read once;
// the kinds are held for a bounded number of texts (amounts make them many).
class TCellKinds {
public:
    TCellKinds(XlsxStyles& Styles, const TCellStyles& Base) : FDerived(Styles), FBase(Base) {}

    // The kind is returned by value, so a result already handed out outlives the clearing of the
    // map.
    TCellKind Of(std::string_view Params) {
        if (const auto Found = FKinds.find(Params); Found != FKinds.end())
            return Found->second;
        // Dropping all texts at the limit costs only reading them again: the derived styles are
        // kept separately in FDerived.
        if (FKinds.size() >= MaxTexts)
            FKinds.clear();
        std::string Text(Params);
        const TCellKind Kind = Read(Text);
        FKinds.emplace(std::move(Text), Kind);
        return Kind;
    }

private:
    static constexpr size_t MaxTexts = 4096;

    // The is_transparent mark, together with std::equal_to<>, lets find take a string_view, so a
    // std::string is built only for a text not yet held.
    struct THash {
        using is_transparent = void;
        size_t operator()(std::string_view Text) const { return std::hash<std::string_view>()(Text); }
    };

    TCellKind Read(const std::string& Text) {
        const TCellParams Params = ReadCellParams(Text);
        const uint32_t Style = Params.Total ? FBase.Total : FBase.Data;
        const std::string& Format = Params.Format;
        TCellKind Kind;
        // The format "@" forces text: the cell then shows VALUE even if an AMOUNT is given. An
        // amount that cannot be read also falls back to VALUE.
        Kind.Amount = Params.Amount && Format != "@" ? Ssutils::ReadAmount(*Params.Amount) : std::nullopt;
        // Plain text cells keep the style of the template untouched; only numbers and "@" cells
        // need a derived one.
        Kind.Style = Kind.Amount || Format == "@" ? FDerived.WithFormat(Style, Format) : Style;
        return Kind;
    }

    TDerivedStyles FDerived;
    TCellStyles FBase;
    std::unordered_map<std::string, TCellKind, THash, std::equal_to<>> FKinds;
};

// An empty VALUE writes no string but the style is still set, so the cell keeps its borders.
void WriteCell(XlsxCell& Cell, const TCellKind& Kind, std::string_view Value) {
    Cell.Style = Kind.Style;
    if (Kind.Amount)
        Cell.SetNumber(*Kind.Amount);
    else if (!Value.empty())
        Cell.SetString(std::string(Value));
}

// A column's INDEX: plain digits most often, read as any number otherwise.
// One far beyond the grid's columns is held at its edge (still off the
// grid from any table's left column), so the sum with that column cannot overflow.
int32_t ColumnIndex(std::string_view Text) {
    // Nine digits reach at most 999,999,999, which fits int32_t, so the loop below cannot
    // overflow.
    if (!Text.empty() && Text.size() <= 9 &&
        std::all_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; })) {
        int32_t Index = 0;
        for (const char C : Text)
            Index = Index * 10 + (C - '0');
        return std::min(Index, XlsxAddress::MaxColumns);
    }
    const auto V = Ssutils::ReadAmount(Text);
    if (!V)
        return 0;
    const double Edge = XlsxAddress::MaxColumns;
    // The clamp comes before the cast, which keeps the converted value within the range of
    // int32_t.
    return static_cast<int32_t>(std::clamp(*V, -Edge, Edge));
}

// A row of a table's cells before they are put on the sheet.
struct TRowCell {
    int32_t Col;
    TCellKind Kind;
    // A view and not a copy, used up before Write returns, while the row's XML element is still
    // there.
    std::string_view Value;
};

// Puts table rows on the sheet, each cell beside the one before (a tree
// insert at a known place, not a search from the root). A row's cells go in
// by column, in their order within a column, so a cell given twice ends as
// its last one says.
class TRowWriter {
public:
    TRowWriter(XlsxSheet& Sheet, TCellKinds& Kinds, int32_t Left)
        : FCells(Sheet.Cells), FKinds(Kinds), FLeft(Left), FNext(Sheet.Cells.begin()) {}

    void Write(int32_t Row, const XmlElement& R) {
        static constexpr std::string_view Names[] = {"INDEX", "VALUE", "PARAMS"};
        // Clearing keeps the memory of the vector, so one buffer serves row after row.
        FRow.clear();
        for (XmlElement C = R.FirstChildElement("COLUMN"); C; C = C.NextSiblingElement("COLUMN")) {
            std::string_view Values[3];
            C.GetAttributeViews(Names, Values);
            const int32_t Col = FLeft + ColumnIndex(Values[0]);
            // Columns off the grid are dropped here, before their parameters are read.
            if (XlsxAddress::InGrid(XlsxCellRef{Row, Col}))
                FRow.push_back({Col, FKinds.Of(Values[2]), Values[1]});
        }
        std::stable_sort(FRow.begin(), FRow.end(), [](const TRowCell& A, const TRowCell& B) { return A.Col < B.Col; });
        for (const TRowCell& Cell : FRow) {
            // The hint affects speed, not the result: a poor one costs a search. For a key already
            // present, the existing cell is returned and written over.
            const auto It = FCells.try_emplace(FNext, XlsxCellRef{Row, Cell.Col});
            FNext = std::next(It);
            WriteCell(It->second, Cell.Kind, Cell.Value);
        }
    }

private:
    std::map<XlsxCellRef, XlsxCell>& FCells;
    TCellKinds& FKinds;
    const int32_t FLeft;
    std::map<XlsxCellRef, XlsxCell>::iterator FNext;
    std::vector<TRowCell> FRow;
};

// The name of a worksheet from a caption: no characters a name may not hold,
// at most 31 characters, not one of Taken.
std::string SheetName(const std::string& Caption, const std::vector<std::string>& Taken) {
    std::string Name;
    size_t Characters = 0;
    // The limit counts UTF-8 characters, not bytes, and a character that is left out counts too.
    for (size_t I = 0; I < Caption.size() && Characters < 28;) {
        const unsigned char C = static_cast<unsigned char>(Caption[I]);
        // The length follows from the lead byte: 0xD0, which begins many Cyrillic letters, shifts
        // to 0x6 and so takes 2 bytes. Whole characters are copied, so the cut does not split one.
        const size_t Length = C < 0x80 ? 1 : (C >> 5) == 0x6 ? 2 : (C >> 4) == 0xE ? 3 : 4;
        if (std::string_view(":\\/?*[]").find(static_cast<char>(C)) == std::string_view::npos)
            Name.append(Caption, I, Length);
        I += Length;
        ++Characters;
    }
    Name = Trim(Name);
    // Excel refuses a sheet name that begins or ends with an apostrophe.
    while (!Name.empty() && Name.front() == '\'')
        Name.erase(0, 1);
    while (!Name.empty() && Name.back() == '\'')
        Name.pop_back();
    if (Name.empty())
        Name = "Отчет";
    // Case is ignored because Excel treats names that differ only in case as the same. With
    // "Отчет" taken, the next one becomes "Отчет (2)".
    auto IsTaken = [&](const std::string& N) {
        return std::any_of(Taken.begin(), Taken.end(), [&](const std::string& T) { return AnsiSameText(T, N); });
    };
    std::string Unique = Name;
    for (int N = 2; IsTaken(Unique); ++N)
        Unique = Name + " (" + std::to_string(N) + ")";
    return Unique;
}

// The order of steps matters: marker styles are read first, the caption and parameters written
// next, then the marker rows are cleared and the space is sized, and only then are the header and
// rows put in.
void FillTable(XlsxSheet& Sheet, XlsxStyles& Styles, const XmlElement& Table) {
    TMarkers M = FindMarkers(Sheet);
    if (!M.Header)
        throw Exception("В шаблоне отчета нет ячейки #HEADER#: неизвестно, где начинается таблица");
    // Without #DATA# the data cells take the header's style; without #TOTAL# the totals take the
    // data style, or the header's when that is missing too. The styles are copied now because
    // ClearRows removes these cells.
    const TCellStyles Base{M.Header->Style, M.Data ? M.Data->Style : M.Header->Style,
                           M.Total ? M.Total->Style : (M.Data ? M.Data->Style : M.Header->Style)};
    // This must come before the rows shift, since the caption's marker is not moved along with the
    // others.
    if (M.Caption)
        Sheet.CellAt(M.Caption->At).SetString(Table.GetAttribute("CAPTION"));

    std::vector<std::string> Lines;
    for (const XmlElement& P : Xmlutils::GetChildElements(Table.FirstChildElement("PARAMS"), "PARAM"))
        Lines.push_back(P.GetAttribute("VALUE"));
    if (M.Params) {
        const XlsxCellRef At = M.Params->At;
        // Erased even when there are no lines, so that the marker text does not show in the
        // report.
        Sheet.Cells.erase(At);
        // The marker's own row holds the first line, so only the others need new rows. Three lines
        // give 2: with #PARAMS# on row 2, a header marker on row 4 moves to row 6.
        const int32_t Extra = std::max<int32_t>(static_cast<int32_t>(Lines.size()) - 1, 0);
        ShiftRows(Sheet, At.Row + 1, Extra);
        MoveBelow(M.Header, At.Row, Extra);
        MoveBelow(M.Data, At.Row, Extra);
        MoveBelow(M.Total, At.Row, Extra);
        for (size_t I = 0; I < Lines.size(); ++I) {
            XlsxCell& Cell = Sheet.CellAt({At.Row + static_cast<int32_t>(I), At.Col});
            Cell.SetString(Lines[I]);
            Cell.Style = M.Params->Style;
        }
    }

    const XmlElement Header = Table.FirstChildElement("HEADER");
    const std::vector<XmlElement> Rows = Xmlutils::GetChildElements(Table.FirstChildElement("ROWS"), "ROW");
    const std::vector<XmlElement> ExtraRows =
        Xmlutils::GetChildElements(Table.FirstChildElement("EXTRA_SECTION_ROWS"), "ROW");
    const XlsxCellRef Top = M.Header->At;
    // The header is as tall as ROW_COUNT says or as its lowest cell reaches, whichever is more.
    // With ROW_COUNT 1, a cell on ROW 1 with ROW_SPAN 2 makes it 3 rows.
    int32_t HeaderRows = std::max(IntAttribute(Header, "ROW_COUNT"), 1);
    for (const XmlElement& C : Xmlutils::GetChildElements(Header, "CELL"))
        HeaderRows = std::max(HeaderRows, IntAttribute(C, "ROW") + std::max(IntAttribute(C, "ROW_SPAN"), 1));
    // The added 1 is the blank row before the extra rows: 2 header rows, 10 rows and 3 extra rows
    // need 16.
    const int32_t Needed = HeaderRows + static_cast<int32_t>(Rows.size()) +
                           (ExtraRows.empty() ? 0 : 1 + static_cast<int32_t>(ExtraRows.size()));
    int32_t LastMarker = Top.Row;
    for (const auto* Marker : {&M.Data, &M.Total})
        if (*Marker)
            LastMarker = std::max(LastMarker, (*Marker)->At.Row);
    ClearRows(Sheet, Top.Row, LastMarker);
    // The rows from the header marker to the last marker are reused and only the difference is
    // shifted. With markers on rows 4 and 5 and 16 rows needed, a footer on row 7 moves by 14 to
    // row 21; when fewer rows are needed than the markers took, it moves up onto the cleared ones.
    ShiftRows(Sheet, LastMarker + 1, Needed - (LastMarker - Top.Row + 1));

    std::map<int32_t, int32_t> Widths;
    for (const XmlElement& C : Xmlutils::GetChildElements(Header, "CELL")) {
        const int32_t Row = IntAttribute(C, "ROW"), Col = IntAttribute(C, "COLUMN");
        const XlsxCellRef At{Top.Row + Row, Top.Col + Col};
        if (!XlsxAddress::InGrid(At))
            continue;
        XlsxCell& Cell = Sheet.CellAt(At);
        Cell.Style = Base.Header;
        if (!C.GetAttribute("CAPTION").empty())
            Cell.SetString(C.GetAttribute("CAPTION"));
        const int32_t RowSpan = std::max(IntAttribute(C, "ROW_SPAN"), 1);
        const int32_t ColumnSpan = std::max(IntAttribute(C, "COLUMN_SPAN"), 1);
        // The last cell of a merged range is included, hence the - 1: a span of 2 rows and 3
        // columns from row 4, column 0 ends at row 5, column 2.
        if (RowSpan > 1 || ColumnSpan > 1)
            Sheet.MergedCells.push_back({At, {At.Row + RowSpan - 1, At.Col + ColumnSpan - 1}});
        // The first header cell with a positive WIDTH decides for its column.
        if (!Widths.contains(Col) && IntAttribute(C, "WIDTH") > 0)
            Widths[Col] = IntAttribute(C, "WIDTH");
    }
    // Rounded to two decimals: 100 pixels give 14.29.
    for (const auto& [Col, Pixels] : Widths)
        Sheet.SetColumnWidth(Top.Col + Col, std::round(Pixels / 7.0 * 100) / 100);

    int32_t Row = Top.Row + HeaderRows;
    TCellKinds Kinds(Styles, Base);
    // The writer holds an iterator into Sheet.Cells, so it is made after ShiftRows, which replaces
    // that map. Nothing may erase cells while it is in use.
    TRowWriter Writer(Sheet, Kinds, Top.Col);
    for (const XmlElement& R : Rows)
        Writer.Write(Row++, R);
    if (!ExtraRows.empty()) {
        // Leaves the blank row that Needed counted.
        ++Row;
        for (const XmlElement& R : ExtraRows)
            Writer.Write(Row++, R);
    }
}

std::string DefaultReportsFolder() {
    return (fs::path(ComServer().ServerFileName()).parent_path() / "Reports").string();
}

// The error_code form does not throw when the system names no usable temporary folder; "/tmp" is
// taken instead.
std::string DefaultOutputFolder() {
    std::error_code Error;
    const fs::path Temp = fs::temp_directory_path(Error);
    return ((Error ? fs::path("/tmp") : Temp) / "zelcor-reports").string();
}

std::string Stem(const std::string& Name) {
    return fs::path(Name).stem().string();
}

} // namespace

namespace Tzexcelrep {

namespace {

std::string FromEnvironment(const char* Name) {
    const char* Value = std::getenv(Name);
    return Value != nullptr ? std::string(Value) : std::string();
}

} // namespace

// A folder set in code wins over the environment variable, and that over the default. An empty
// variable counts as missing, and setting an empty folder returns to this lookup.
std::string ReportsFolder() {
    if (!Settings().Reports.empty())
        return Settings().Reports;
    const std::string Given = FromEnvironment(ReportsFolderVariable);
    return Given.empty() ? DefaultReportsFolder() : Given;
}

void SetReportsFolder(const std::string& Folder) {
    Settings().Reports = Folder;
}

std::string OutputFolder() {
    if (!Settings().Output.empty())
        return Settings().Output;
    const std::string Given = FromEnvironment(OutputFolderVariable);
    return Given.empty() ? DefaultOutputFolder() : Given;
}

void SetOutputFolder(const std::string& Folder) {
    Settings().Output = Folder;
}

// The template is left unchanged, since the work is done on a copy.
XlsxPackage FillTemplate(const XlsxPackage& Template, const std::string& Section, const XmlElement& Data) {
    const std::vector<XmlElement> Found = Tables(Data);
    if (Found.empty())
        throw Exception("Данные отчета не содержат ни одной таблицы (элемента с HEADER)");
    int32_t Index = Section.empty() ? -1 : Template.SheetIndex(Section);
    if (Index < 0 || Template.Sheets[static_cast<size_t>(Index)].Kind != XlsxSheetKind::Worksheet)
        for (size_t I = 0; I < Template.Sheets.size() && Index < 0; ++I)
            if (Template.Sheets[I].Kind == XlsxSheetKind::Worksheet)
                Index = static_cast<int32_t>(I);
    if (Index < 0)
        throw Exception("В шаблоне отчета нет листа шаблона");

    XlsxPackage Book = Template;
    // This has to be a copy, because the next line erases the sheet from the book. Erasing it
    // before the names are collected also frees its name for a report sheet.
    const XlsxSheet Pattern = Book.Sheets[static_cast<size_t>(Index)];
    Book.Sheets.erase(Book.Sheets.begin() + Index);
    std::vector<std::string> Taken;
    for (const XlsxSheet& S : Book.Sheets)
        Taken.push_back(S.Name);
    std::vector<XlsxSheet> Filled;
    for (size_t T = 0; T < Found.size(); ++T) {
        XlsxSheet Sheet = Pattern;
        // The copies of one pattern would otherwise share a part name, relationship id, sheet id
        // and code name, which have to be unique within a workbook.
        Sheet.File.PartName.clear();
        Sheet.File.RelId.clear();
        Sheet.SheetId = 0;
        Sheet.CodeName.clear();
        const std::string Caption = Found[T].GetAttribute("CAPTION");
        Sheet.Name = SheetName(Caption.empty() ? "Отчет " + std::to_string(T + 1) : Caption, Taken);
        // Recorded at once, so that a later table with the same caption gets a different name.
        Taken.push_back(Sheet.Name);
        // All sheets index the one style table of the book, so the derived formats must be added
        // to Book.Styles and not to the template's.
        FillTable(Sheet, Book.Styles, Found[T]);
        Filled.push_back(std::move(Sheet));
    }
    // The filled sheets take the place of the pattern: A, pattern, B with two tables becomes A,
    // first, second, B. Index then points at the first of them, which is made active.
    Book.Sheets.insert(Book.Sheets.begin() + Index, std::make_move_iterator(Filled.begin()),
                       std::make_move_iterator(Filled.end()));
    Book.ActiveSheet = Index;
    return Book;
}

} // namespace Tzexcelrep

TTzExcelRep::TTzExcelRep(TComponent* AOwner) : TComponent(AOwner) {}

// The component's own folder is searched before the common one, and within a folder the name as
// given before its ".xlsx" form. "ARMFFPReport.xlt" is thus looked for first as such and then as
// "ARMFFPReport.xlsx".
std::string TTzExcelRep::TemplatePath() const {
    if (FTemplateName.empty())
        throw Exception("Не задан шаблон отчета");
    std::vector<std::string> Folders;
    if (!FTemplateFolder.empty())
        Folders.push_back(FTemplateFolder);
    Folders.push_back(Tzexcelrep::ReportsFolder());
    std::vector<std::string> Names{FTemplateName};
    if (fs::path(FTemplateName).extension() != ".xlsx")
        Names.push_back(Stem(FTemplateName) + ".xlsx");
    std::string Looked;
    for (const std::string& Folder : Folders) {
        for (const std::string& Name : Names) {
            const fs::path Path = fs::path(Folder) / Name;
            // With an error_code, a folder that cannot be read counts as not holding the file, and
            // the search goes on.
            std::error_code Error;
            if (fs::is_regular_file(Path, Error))
                return Path.string();
        }
        Looked += (Looked.empty() ? "" : "; ") + Folder;
    }
    throw Exception("Шаблон отчета \"" + FTemplateName + "\" не найден (папки: " + Looked + ")");
}

// Returns the path of the written workbook. It is also shown when Kind is 0 and a user interface
// is installed; otherwise the caller just gets the path.
std::string TTzExcelRep::RunReport(int Kind, const std::string& Xml) {
    const XmlElement Data = Xmlutils::LoadFromXML(Xml);
    if (!Data)
        throw Exception("Данные отчета не читаются: они не являются XML");
    const std::string Path = TemplatePath();
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Bytes;
    Bytes << In.rdbuf();
    // A file that could not be opened has left In failed since its construction, so one test after
    // the copy is enough for that.
    if (!In)
        throw Exception("Шаблон отчета \"" + Path + "\" не читается");
    XlsxPackage Template;
    try {
        Template = XlsxReader::Load(Bytes.str());
    } catch (const EXlsxError& E) {
        throw Exception("Шаблон отчета \"" + Path + "\" не читается: " + E.Message());
    }
    // The whole workbook is made in memory before the output folder is touched, so a failure while
    // filling leaves no file behind.
    const std::string Written = XlsxWriter::Save(Tzexcelrep::FillTemplate(Template, FSection, Data));

    // Shared by all instances in the process, it keeps apart the names of reports written within
    // the same second, and being atomic it gives each concurrent run its own number.
    static std::atomic<int> Counter{0};
    const std::time_t Now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    char Stamp[32];
    std::strftime(Stamp, sizeof Stamp, "%Y%m%d-%H%M%S", std::localtime(&Now));
    const fs::path Folder = Tzexcelrep::OutputFolder();
    std::error_code Error;
    // The error is not examined here: if the folder is missing, opening the file fails and the
    // exception below names the full path.
    fs::create_directories(Folder, Error);
    const fs::path Out = Folder / (Stem(FTemplateName) + "-" + Stamp + "-" + std::to_string(++Counter) + ".xlsx");
    std::ofstream File(Out, std::ios::binary | std::ios::trunc);
    File.write(Written.data(), static_cast<std::streamsize>(Written.size()));
    // Closing writes out what is still buffered, so the test after it also sees errors from that
    // last write, and the file is complete before it is shown.
    File.close();
    if (!File)
        throw Exception("Отчет не записан в файл \"" + Out.string() + "\"");
    // Set only once the file is written, so a failed run leaves the path of the previous report.
    FLastReport = Out.string();
    if (Kind == 0 && UserInterfaceInstalled())
        UserInterface().ShowReport(FLastReport);
    return FLastReport;
}
