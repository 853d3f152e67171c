#include "Transfers/ZCFFPGrantReporter.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/xml/Xmlutils.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// A caption as the register compares it: trimmed of blanks and control
// characters, upper-cased (Cyrillic too).
std::string CaptionKey(std::string_view Caption) {
    return AnsiUpperCase(Trim(Caption));
}

// Captions compared as the register compares them, in the order given.
class TCaptions {
public:
    TCaptions(std::initializer_list<const char*> Literals) {
        for (const char* Literal : Literals)
            FKeys.push_back(AnsiUpperCase(Literal));
    }
    bool Matches(const XmlElement& Cell) const {
        const std::string Key = CaptionKey(Cell.GetAttribute("CAPTION"));
        return std::find(FKeys.begin(), FKeys.end(), Key) != FKeys.end();
    }
    const std::vector<std::string>& Keys() const { return FKeys; }

private:
    std::vector<std::string> FKeys;
};

// The workstation's columns in register order; the part columns go between
// the tenth and the eleventh.
const TCaptions& RegisterCaptions() {
    static const TCaptions Captions{
        "Взаимодействующий бюджет",
        "Код территории",
        "Муниципальный район",
        "Уровень бюджета",
        "Налоговый потенциал",
        "Индекс налогового потенциала",
        "Индекс бюджетных расходов",
        "Бюджетная обеспеченность",
        "Бюджетная обеспеченность (расч.)",
        "Ранг (место) до выравнивания",
        "Ранг (место) после выравнивания",
        "Объем дотаций",
    };
    return Captions;
}
constexpr size_t CaptionsBeforeParts = 10;

// The part columns that repeat the workstation's.
const TCaptions& PartDroppedCaptions() {
    static const TCaptions Captions{
        "Взаимодействующий бюджет",
        "Уровень расчетной бюджетной обеспеченности до получения дотации из ФФП",
        "Критерий выравнивания",
        "Ранг (место) до выравнивания",
        "Ранг (место) после выравнивания",
        "Объем средств",
    };
    return Captions;
}

const TCaptions& ProvisionCaptions() {
    static const TCaptions Captions{"Бюджетная обеспеченность", "Бюджетная обеспеченность (расч.)"};
    return Captions;
}
constexpr const char* ProvisionRegisterCaption =
    "Уровень бюджетной обеспеченности до получения дотаций из ФФП";

// A decimal whole number in the 32-bit range, widened so that sums of them
// cannot overflow.
std::optional<int64_t> DecimalValue(std::string_view Text) {
    if (!Text.empty() && Text.front() == '+')
        Text.remove_prefix(1);
    int32_t Value = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size())
        return std::nullopt;
    return Value;
}

// An attribute read as a whole number; text that is none counts as 0.
int64_t IntAttr(const XmlElement& Element, std::string_view Name) {
    return DecimalValue(Element.GetAttribute(Name)).value_or(0);
}

// The same, where anything but a whole number is the caller's failure.
int64_t StrictIntAttr(const XmlElement& Element, std::string_view Name) {
    const std::string Text = Element.GetAttribute(Name);
    const std::optional<int64_t> Value = DecimalValue(Text);
    if (!Value)
        throw EConvertError("'" + Text + "' is not a valid integer value");
    return *Value;
}

std::vector<XmlElement> Cells(const XmlElement& Header) {
    return Xmlutils::GetChildElements(Header, "CELL");
}

// Every COLUMN element of every ROW, in document order; Action may remove
// the column it is given.
template <class F> void ForEachRowColumn(const XmlElement& Rows, F&& Action) {
    for (XmlElement Row = Rows.FirstChildElement("ROW"); Row; Row = Row.NextSiblingElement("ROW"))
        for (XmlElement Column = Row.FirstChildElement("COLUMN"); Column;) {
            XmlElement Next = Column.NextSiblingElement("COLUMN");
            Action(Row, Column);
            Column = std::move(Next);
        }
}

// A report's free parameters are not the register's.
void RemoveParams(const XmlElement& Root) {
    for (const XmlElement& Params : Root.GetElementsByTagName("PARAMS"))
        Root.RemoveChild(Params);
}

// A stored report as preparation takes it: its free parameters removed,
// its table found; null handles for what it lacks.
struct TTable {
    XmlElement Root, Header, Rows;
    explicit operator bool() const { return Header && Rows; }
};

TTable TableToPrepare(const XmlElement& Root) {
    if (!Root)
        return {};
    RemoveParams(Root);
    return {Root, Root.FirstElementByTagName("HEADER"), Root.FirstElementByTagName("ROWS")};
}

// The columns a header's cells stand in, left to right.
std::set<int64_t> HeaderColumns(const XmlElement& Header) {
    std::set<int64_t> Columns;
    for (const XmlElement& Cell : Cells(Header))
        Columns.insert(IntAttr(Cell, "COLUMN"));
    return Columns;
}

constexpr int64_t MaxHeaderPositions = int64_t(1) << 20;

// Makes a header RowsAdded rows taller: the cells that reach its bottom row
// grow by that many rows, and one-by-one empty cells stand at the positions
// they now cover. A position inside another cell's span holds a placeholder
// whatever spans it carries, so a cell is found as the one standing at a
// position no cell above or to the left covers; a cell spanning several
// columns grows once and has placeholders under its whole width.
void GrowBottomCells(const XmlElement& Header, int64_t RowsAdded) {
    const int64_t RowCount = IntAttr(Header, "ROW_COUNT");
    const int64_t ColumnCount = IntAttr(Header, "COLUMN_COUNT");
    if (RowCount <= 0 || ColumnCount <= 0)
        return;
    // Counts no printed header comes near are a broken report, not a table
    // to lay out position by position.
    if (RowCount * ColumnCount > MaxHeaderPositions || RowsAdded * ColumnCount > MaxHeaderPositions)
        throw Exception("Заголовок таблицы в данных для печати слишком велик: строк " +
                        IntToStr(RowCount + RowsAdded) + ", колонок " + IntToStr(ColumnCount) +
                        ".");
    struct TPlaced {
        XmlElement Cell;
        int64_t Row, Column, RowSpan, ColumnSpan;
    };
    std::vector<TPlaced> Placed;
    for (const XmlElement& Cell : Cells(Header)) {
        const TPlaced P{Cell, IntAttr(Cell, "ROW"), IntAttr(Cell, "COLUMN"),
                        std::max<int64_t>(IntAttr(Cell, "ROW_SPAN"), 1),
                        std::max<int64_t>(IntAttr(Cell, "COLUMN_SPAN"), 1)};
        if (P.Row >= 0 && P.Row < RowCount && P.Column >= 0 && P.Column < ColumnCount)
            Placed.push_back(P);
    }
    std::stable_sort(Placed.begin(), Placed.end(), [](const TPlaced& A, const TPlaced& B) {
        return std::pair(A.Row, A.Column) < std::pair(B.Row, B.Column);
    });

    const int64_t Bottom = RowCount - 1;
    auto Position = [ColumnCount](int64_t Row, int64_t Column) {
        return static_cast<size_t>(Row) * static_cast<size_t>(ColumnCount) +
               static_cast<size_t>(Column);
    };
    std::vector<int64_t> Owner(static_cast<size_t>(RowCount) * static_cast<size_t>(ColumnCount),
                               -1);
    std::vector<int64_t> AtBottom(static_cast<size_t>(ColumnCount), -1);
    for (int64_t I = 0; I < static_cast<int64_t>(Placed.size()); ++I) {
        const TPlaced& P = Placed[static_cast<size_t>(I)];
        if (P.Row == Bottom && AtBottom[static_cast<size_t>(P.Column)] < 0)
            AtBottom[static_cast<size_t>(P.Column)] = I;
        if (Owner[Position(P.Row, P.Column)] >= 0)
            continue;
        for (int64_t R = P.Row; R < std::min(P.Row + P.RowSpan, RowCount); ++R)
            for (int64_t C = P.Column; C < std::min(P.Column + P.ColumnSpan, ColumnCount); ++C)
                if (Owner[Position(R, C)] < 0)
                    Owner[Position(R, C)] = I;
    }

    std::vector<bool> Grown(Placed.size(), false);
    std::vector<std::pair<int64_t, std::string>> Fillers; // column, width
    for (int64_t C = 0; C < ColumnCount; ++C) {
        const int64_t O = Owner[Position(Bottom, C)];
        if (O < 0)
            continue;
        const TPlaced& Cell = Placed[static_cast<size_t>(O)];
        if (!Grown[static_cast<size_t>(O)]) {
            Grown[static_cast<size_t>(O)] = true;
            Cell.Cell.SetAttribute("ROW_SPAN", IntToStr(Cell.RowSpan + RowsAdded));
        }
        // Every cell of a column carries that column's width.
        const int64_t Standing = AtBottom[static_cast<size_t>(C)];
        const XmlElement& WidthFrom = Cell.Column == C || Standing < 0
                                          ? Cell.Cell
                                          : Placed[static_cast<size_t>(Standing)].Cell;
        Fillers.emplace_back(C, WidthFrom.GetAttribute("WIDTH"));
    }
    for (int64_t K = 1; K <= RowsAdded; ++K)
        for (const auto& [Column, Width] : Fillers)
            Header.AppendElement("CELL").SetAttributes({{"ROW", IntToStr(Bottom + K)},
                                                        {"COLUMN", IntToStr(Column)},
                                                        {"WIDTH", Width},
                                                        {"ROW_SPAN", "1"},
                                                        {"COLUMN_SPAN", "1"},
                                                        {"CAPTION", ""}});
}

// Joins the rows of the second report to those of the first by INDEX. A row
// the first has no match for joins it whole, before the first row of a
// greater index, so no printed value is lost.
void JoinRows(const XmlElement& FirstRows, const XmlElement& SecondRows) {
    std::unordered_map<std::string, XmlElement> ByIndex;
    std::map<int64_t, XmlElement> ByNumber;
    for (const XmlElement& Row : Xmlutils::GetChildElements(FirstRows, "ROW")) {
        ByIndex.try_emplace(Row.GetAttribute("INDEX"), Row);
        ByNumber.try_emplace(IntAttr(Row, "INDEX"), Row);
    }
    for (const XmlElement& Row : Xmlutils::GetChildElements(SecondRows, "ROW")) {
        const int64_t Number = IntAttr(Row, "INDEX");
        const std::string Index = IntToStr(Number);
        const auto Found = ByIndex.find(Index);
        if (Found != ByIndex.end()) {
            for (const XmlElement& Column : Xmlutils::GetChildElements(Row, "COLUMN"))
                Found->second.AppendChild(Column);
            continue;
        }
        const auto Next = ByNumber.upper_bound(Number);
        const XmlElement Added =
            FirstRows.InsertBefore(Row, Next == ByNumber.end() ? XmlNode() : XmlNode(Next->second))
                .AsElement();
        Added.SetAttribute("INDEX", Index);
        ByIndex.emplace(Index, Added);
        ByNumber.try_emplace(Number, Added);
    }
}

} // namespace

class TZCFFPGrantReporter::TColumnNumbers {
public:
    // The column's number, the next one when it is new.
    const std::string& Add(const std::string& Column) {
        auto Found = FNumbers.find(Column);
        if (Found == FNumbers.end())
            Found = FNumbers.emplace(Column, IntToStr(Count())).first;
        return Found->second;
    }
    // The column's number as text; null for a column not added.
    const std::string* Find(std::string_view Column) const {
        const auto Found = FNumbers.find(Column);
        return Found == FNumbers.end() ? nullptr : &Found->second;
    }
    int64_t Count() const { return static_cast<int64_t>(FNumbers.size()); }

private:
    struct THash : std::hash<std::string_view> {
        using is_transparent = void;
    };
    std::unordered_map<std::string, std::string, THash, std::equal_to<>> FNumbers;
};

TZCFFPGrantReporter::TZCFFPGrantReporter() : FPartsReportColumns(std::make_unique<TStringList>()) {
    clear();
}

TZCFFPGrantReporter::~TZCFFPGrantReporter() = default;

void TZCFFPGrantReporter::addARMFFPReport(const XmlElement& report) {
    FARMFFPReport.clear();
    FARMFFPTree = report;
}

void TZCFFPGrantReporter::addARMFFPReport(const std::string& report) {
    FARMFFPTree = XmlElement();
    FARMFFPReport = report;
}

void TZCFFPGrantReporter::addPartReport(const std::string& partReport) {
    FPartsReport.push_back(partReport);
}

void TZCFFPGrantReporter::addHeaderParams(const std::string& headerParams) {
    FHeaderParams = headerParams;
}

void TZCFFPGrantReporter::clear() {
    FPartsReport.clear();
    FARMFFPReport.clear();
    FARMFFPTree = XmlElement();
    FHeaderParams.clear();
}

XmlElement TZCFFPGrantReporter::loadReport(const std::string& text) {
    if (text.empty())
        return XmlElement();
    return Xmlutils::LoadFromXML(text);
}

void TZCFFPGrantReporter::preparePartsReports() {
    for (std::string& Report : FPartsReport) {
        // A text that does not parse stays as it is; the merge leaves it out.
        const TTable Table = TableToPrepare(loadReport(Report));
        if (!Table)
            continue;
        const XmlElement& Header = Table.Header;

        std::unordered_set<std::string> Removed{"0"};
        const std::vector<XmlElement> All = Cells(Header);
        for (const XmlElement& Cell : All)
            if (PartDroppedCaptions().Matches(Cell))
                Removed.insert(Cell.GetAttribute("COLUMN"));
        std::vector<XmlElement> Kept;
        TColumnNumbers Numbers;
        for (const XmlElement& Cell : All) {
            const std::string Column = Cell.GetAttribute("COLUMN");
            if (Removed.contains(Column)) {
                Header.RemoveChild(Cell);
                continue;
            }
            Numbers.Add(Column);
            Kept.push_back(Cell);
        }
        for (const XmlElement& Cell : Kept)
            Cell.SetAttribute("COLUMN", *Numbers.Find(Cell.GetAttribute("COLUMN")));
        Header.SetAttribute("COLUMN_COUNT", IntToStr(Numbers.Count()));

        ForEachRowColumn(Table.Rows, [&](const XmlElement& Row, const XmlElement& Column) {
            const std::string Index = Column.GetAttribute("INDEX");
            if (Removed.contains(Index))
                Row.RemoveChild(Column);
            else if (const std::string* Number = Numbers.Find(Index))
                Column.SetAttribute("INDEX", *Number);
        });
        Report = Table.Root.Xml();
    }
}

XmlElement TZCFFPGrantReporter::prepareARMFFPReport(TColumnNumbers* rowNumbers) {
    const XmlElement Report = FARMFFPTree ? FARMFFPTree : loadReport(FARMFFPReport);
    const TTable Table = TableToPrepare(Report);
    if (!Table)
        return Report;
    const XmlElement& Header = Table.Header;

    const std::vector<XmlElement> All = Cells(Header);
    TColumnNumbers Kept;
    for (const XmlElement& Cell : All)
        if (RegisterCaptions().Matches(Cell))
            Kept.Add(Cell.GetAttribute("COLUMN"));
    // One title row: the top one.
    for (const XmlElement& Cell : All) {
        const std::string* Number = Kept.Find(Cell.GetAttribute("COLUMN"));
        if (Number == nullptr || Cell.GetAttribute("ROW") != "0") {
            Header.RemoveChild(Cell);
            continue;
        }
        Cell.SetAttribute("COLUMN", *Number);
        Cell.SetAttribute("ROW_SPAN", "1");
    }
    Header.SetAttribute("COLUMN_COUNT", IntToStr(Kept.Count()));
    Header.SetAttribute("ROW_COUNT", "1");

    if (rowNumbers != nullptr) {
        *rowNumbers = std::move(Kept);
        return Table.Root;
    }
    ForEachRowColumn(Table.Rows, [&](const XmlElement& Row, const XmlElement& Column) {
        const std::string* Number = Kept.Find(Column.GetAttribute("INDEX"));
        if (Number == nullptr)
            Row.RemoveChild(Column);
        else
            Column.SetAttribute("INDEX", *Number);
    });
    return Table.Root;
}

void TZCFFPGrantReporter::recordOwners(const XmlElement& partHeader, int64_t partOffset,
                                       const XmlElement& movedHeader, int64_t movedOffset,
                                       int ordinal) {
    // Appended after the walk: a moved column's new number must not be
    // taken for another one's old number.
    std::vector<std::string> Pairs;
    if (movedHeader)
        for (const int64_t Column : HeaderColumns(movedHeader)) {
            const int Entry = FPartsReportColumns->IndexOfName(IntToStr(Column));
            if (Entry < 0)
                continue;
            Pairs.push_back(IntToStr(Column + movedOffset) + "=" +
                            FPartsReportColumns->ValueFromIndex(Entry));
            FPartsReportColumns->Delete(Entry);
        }
    for (const int64_t Column : HeaderColumns(partHeader))
        Pairs.push_back(IntToStr(Column + partOffset) + "=" + IntToStr(ordinal));
    for (const std::string& Pair : Pairs)
        FPartsReportColumns->Add(Pair);
}

std::string TZCFFPGrantReporter::mergeReports(const std::string& accumulated,
                                              const std::string& part, int ordinal) {
    const XmlElement Merged = mergeReports(loadReport(accumulated), part, ordinal);
    return Merged ? Merged.Xml() : std::string();
}

XmlElement TZCFFPGrantReporter::mergeReports(const XmlElement& Accumulated,
                                             const std::string& part, int ordinal) {
    const XmlElement Part = loadReport(part);
    const XmlElement PartHeader = Part.FirstElementByTagName("HEADER");
    const XmlElement PartRows = Part.FirstElementByTagName("ROWS");
    // A part without a table joins nothing; the table built so far stays.
    if (!PartHeader || !PartRows) {
        FSkippedParts.push_back(ordinal);
        return Accumulated;
    }
    const XmlElement AccumulatedHeader = Accumulated.FirstElementByTagName("HEADER");
    const XmlElement AccumulatedRows = Accumulated.FirstElementByTagName("ROWS");
    // Nothing to join to: the part starts the table.
    if (!AccumulatedHeader || !AccumulatedRows) {
        recordOwners(PartHeader, 0, XmlElement(), 0, ordinal);
        return Part;
    }

    // The taller header goes first (the accumulated one at equal heights).
    const bool Exchanged =
        IntAttr(AccumulatedHeader, "ROW_COUNT") < IntAttr(PartHeader, "ROW_COUNT");
    const XmlElement& First = Exchanged ? Part : Accumulated;
    const XmlElement& FirstHeader = Exchanged ? PartHeader : AccumulatedHeader;
    const XmlElement& FirstRows = Exchanged ? PartRows : AccumulatedRows;
    const XmlElement& SecondHeader = Exchanged ? AccumulatedHeader : PartHeader;
    const XmlElement& SecondRows = Exchanged ? AccumulatedRows : PartRows;

    const int64_t SecondCount = StrictIntAttr(SecondHeader, "COLUMN_COUNT");
    const int64_t Offset = IntAttr(FirstHeader, "COLUMN_COUNT");
    const int64_t RowsAdded =
        IntAttr(FirstHeader, "ROW_COUNT") - IntAttr(SecondHeader, "ROW_COUNT");
    if (RowsAdded > 0)
        GrowBottomCells(SecondHeader, RowsAdded);
    if (Exchanged)
        recordOwners(FirstHeader, 0, SecondHeader, Offset, ordinal);
    else
        recordOwners(SecondHeader, Offset, XmlElement(), 0, ordinal);

    // The second table stands right of the first.
    ForEachRowColumn(SecondRows, [Offset](const XmlElement&, const XmlElement& Column) {
        Column.SetAttribute("INDEX", IntToStr(IntAttr(Column, "INDEX") + Offset));
    });
    FirstHeader.SetAttribute("COLUMN_COUNT", IntToStr(Offset + SecondCount));
    for (const XmlElement& Cell : Cells(SecondHeader)) {
        Cell.SetAttribute("COLUMN", IntToStr(IntAttr(Cell, "COLUMN") + Offset));
        FirstHeader.AppendChild(Cell);
    }
    JoinRows(FirstRows, SecondRows);
    return First;
}

std::vector<std::string> TZCFFPGrantReporter::getColumnsOrder(const XmlElement& root) const {
    struct TSlot {
        std::string Caption; // empty for a part column's slot
        std::string Column;
        bool Taken = false;
    };
    const std::vector<std::string>& Captions = RegisterCaptions().Keys();
    std::vector<TSlot> Slots;
    for (size_t I = 0; I < CaptionsBeforeParts; ++I)
        Slots.push_back({Captions[I], {}, false});
    // By ordinal; parts after the fifth follow it in turn.
    for (int Ordinal = 1; Ordinal <= static_cast<int>(FPartsReport.size()); ++Ordinal) {
        const std::string Owner = IntToStr(Ordinal);
        for (int I = 0; I < FPartsReportColumns->Count(); ++I)
            if (FPartsReportColumns->ValueFromIndex(I) == Owner)
                Slots.push_back({{}, FPartsReportColumns->Names(I), true});
    }
    for (size_t I = CaptionsBeforeParts; I < Captions.size(); ++I)
        Slots.push_back({Captions[I], {}, false});

    const XmlElement Header = root.FirstElementByTagName("HEADER");
    const std::vector<XmlElement> All = Cells(Header);
    for (const XmlElement& Cell : All) {
        const std::string Column = Trim(Cell.GetAttribute("COLUMN"));
        if (FPartsReportColumns->IndexOfName(Column) >= 0)
            continue;
        const std::string Key = CaptionKey(Cell.GetAttribute("CAPTION"));
        for (TSlot& Slot : Slots)
            if (!Slot.Taken && !Slot.Caption.empty() && Slot.Caption == Key) {
                Slot.Column = Column;
                Slot.Taken = true;
                break;
            }
    }

    std::vector<std::string> Order;
    std::unordered_set<std::string> Placed;
    auto Place = [&](const std::string& Column) {
        if (!Column.empty() && Placed.insert(Column).second)
            Order.push_back(Column);
    };
    for (const TSlot& Slot : Slots)
        if (Slot.Taken)
            Place(Slot.Column);
    // A header column that no slot took still gets a place of its own, after
    // the others, so that no two columns share one (reorderColumns does the
    // same for columns that only rows have).
    for (const XmlElement& Cell : All)
        Place(Trim(Cell.GetAttribute("COLUMN")));
    return Order;
}

void TZCFFPGrantReporter::reorderColumns(const XmlElement& root,
                                         const std::vector<std::string>& order,
                                         const TColumnNumbers* rowNumbers) {
    const XmlElement Header = root.FirstElementByTagName("HEADER");
    const XmlElement Rows = root.FirstElementByTagName("ROWS");
    if (!Header || !Rows)
        return;
    TColumnNumbers Position;
    for (const std::string& Column : order)
        Position.Add(Column);
    for (const XmlElement& Cell : Cells(Header)) {
        const std::string* Found = Position.Find(Trim(Cell.GetAttribute("COLUMN")));
        Cell.SetAttribute("COLUMN", Found != nullptr ? *Found : std::string());
    }
    // One pass over the rows: a column the order has not got takes the next
    // place when first met; one without a number keeps its text.
    ForEachRowColumn(Rows, [&](const XmlElement& Row, const XmlElement& Column) {
        std::string Index = Column.GetAttribute("INDEX");
        if (rowNumbers == nullptr) {
            Index = Trim(Index);
        } else if (const std::string* Number = rowNumbers->Find(Index)) {
            Index = *Number;
        } else {
            Row.RemoveChild(Column);
            return;
        }
        if (!Index.empty())
            Column.SetAttribute("INDEX", Position.Add(Index));
    });
}

void TZCFFPGrantReporter::renameCaptions(const XmlElement& header) {
    for (const XmlElement& Cell : Cells(header))
        if (ProvisionCaptions().Matches(Cell))
            Cell.SetAttribute("CAPTION", ProvisionRegisterCaption);
}

void TZCFFPGrantReporter::GetPrintData(const XmlElement& XML) {
    FSkippedParts.clear();
    preparePartsReports();
    // Without parts nothing joins the workstation's table: its rows are
    // renumbered once, straight to their register places.
    TColumnNumbers RowNumbers;
    const bool Alone = FPartsReport.empty();
    XmlElement Root = prepareARMFFPReport(Alone ? &RowNumbers : nullptr);
    for (size_t I = 0; I < FPartsReport.size(); ++I)
        Root = mergeReports(Root, FPartsReport[I], static_cast<int>(I) + 1);

    const XmlElement Header = Root.FirstElementByTagName("HEADER");
    const XmlElement Rows = Root.FirstElementByTagName("ROWS");
    if (Header && Rows) {
        reorderColumns(Root, getColumnsOrder(Root), Alone ? &RowNumbers : nullptr);
        renameCaptions(Header);
        XML.AppendChild(Header);
        XML.AppendChild(Rows);
    } else {
        // No table at all: an empty one, so the header lines still print.
        XML.AppendElement("HEADER").SetAttributes({{"COLUMN_COUNT", "0"}, {"ROW_COUNT", "0"}});
        XML.AppendElement("ROWS");
    }
    XML.AppendElement("EXTRA_SECTION_ROWS");
    const XmlElement Params = XML.AppendElement("PARAMS");
    TStringList Lines;
    Lines.SetCommaText(FHeaderParams);
    for (int I = 0; I < Lines.Count(); ++I)
        Params.AppendElement("PARAM").SetAttributes({{"INDEX", IntToStr(I)}, {"VALUE", Lines[I]}});

    if (!FSkippedParts.empty())
        Utils::ShowMessage(ZCFFPGrantReporter::SkippedPartsMessage(FSkippedParts),
                           MB_OK | MB_ICONWARNING);
}

XmlElement TZCFFPGrantReporter::GetPrintData(const std::string& RootName) {
    const XmlElement Root = XmlDocument::Create().CreateElement(RootName);
    GetPrintData(Root);
    return Root;
}

namespace ZCFFPGrantReporter {

std::vector<bool> RegisterColumns(const XmlElement& Header) {
    const std::vector<XmlElement> All = Cells(Header);
    // Every column of a grid's header has a cell; a count past them is no
    // grid's, and the columns past the answer are left to the register.
    const int64_t Count = std::clamp<int64_t>(IntAttr(Header, "COLUMN_COUNT"), 0,
                                              static_cast<int64_t>(All.size()));
    std::vector<bool> Kept(static_cast<size_t>(Count));
    for (const XmlElement& Cell : All) {
        const std::optional<int64_t> Column = DecimalValue(Cell.GetAttribute("COLUMN"));
        if (Column && *Column >= 0 && static_cast<size_t>(*Column) < Kept.size() &&
            RegisterCaptions().Matches(Cell))
            Kept[static_cast<size_t>(*Column)] = true;
    }
    return Kept;
}

std::string SkippedPartsMessage(const std::vector<int>& Ordinals) {
    std::string List;
    for (const int Ordinal : Ordinals)
        List += (List.empty() ? "" : ", ") + IntToStr(Ordinal);
    return std::string(Ordinals.size() == 1 ? "Данные расчетного листа № "
                                            : "Данные расчетных листов № ") +
           List +
           " (по порядку частей) не вошли в реестр: в них нет таблицы с заголовком и строками.";
}

} // namespace ZCFFPGrantReporter
