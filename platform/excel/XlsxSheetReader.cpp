/*
 * Reads the XML of a worksheet or chart sheet into an XlsxSheet. One pass over the root's children
 * sends the elements the model knows to their own readers and keeps others as XML with their place
 * in the schema order. A cell is read attributes first, then formula, then value as its type
 * directs; shared strings, the number of cell formats and the date system come from the context.
 * Input that breaks a rule raises an error, so a sheet may be left partly filled when reading
 * fails.
 */
#include "platform/excel/XlsxSheetReader.h"

#include "platform/excel/XlsxError.h"
#include "platform/excel/XlsxFormulaShift.h"
#include "platform/excel/XlsxOpc.h"
#include "platform/excel/XlsxSchemaOrder.h"
#include "platform/excel/XlsxXmlParse.h"
#include "platform/excel/XlsxXmlText.h"
#include "platform/rtl/DateUtils.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace XlsxSheetReader {

namespace {

using XlsxXmlParse::IsNamed;
using XlsxXmlParse::IsTrue;
using XlsxXmlParse::LocalName;

// Cuts the four white space characters of XML from both ends; a blank text becomes empty. The
// result is a view into the same text and must not outlive it.
std::string_view Trimmed(std::string_view S)
{
    while (!S.empty() && (S.front() == ' ' || S.front() == '\t' || S.front() == '\n' || S.front() == '\r'))
        S.remove_prefix(1);
    while (!S.empty() && (S.back() == ' ' || S.back() == '\t' || S.back() == '\n' || S.back() == '\r'))
        S.remove_suffix(1);
    return S;
}

// The trimmed text must be digits up to its end: from_chars stops at the first other character, so
// "12a", "-1" and an empty text give false.
bool ParseUint(std::string_view S, uint32_t& V)
{
    S = Trimmed(S);
    return !S.empty() && std::from_chars(S.data(), S.data() + S.size(), V).ptr == S.data() + S.size();
}

bool ParseDouble(std::string_view S, double& V)
{
    S = Trimmed(S);
    // from_chars takes no leading plus sign, so it is removed first.
    if (!S.empty() && S.front() == '+')
        S.remove_prefix(1);
    // The comparison of ends refuses trailing characters, as in "1.5x"; isfinite refuses "inf" and
    // "nan", which from_chars reads as numbers.
    return !S.empty() && std::from_chars(S.data(), S.data() + S.size(), V).ptr == S.data() + S.size() &&
           std::isfinite(V);
}

// "2024-03-01", "2024-03-01T10:30:00(.5)(Z|+03:00)", "10:30:00": days since
// 1899-12-30 (or 1904-01-01).
bool ParseIsoDate(std::string_view S, bool Date1904, double& Value)
{
    S = Trimmed(S);
    // Reads exactly Digits digits at P and moves P past them. When there are too few characters or
    // one is not a digit, P stays where it was.
    const auto Number = [&](std::size_t& P, std::size_t Digits, int& Out) {
        if (P + Digits > S.size())
            return false;
        Out = 0;
        for (std::size_t I = 0; I < Digits; ++I) {
            const char C = S[P + I];
            if (C < '0' || C > '9')
                return false;
            Out = Out * 10 + (C - '0');
        }
        P += Digits;
        return true;
    };
    std::size_t P = 0;
    double Days = 0;
    bool HasDate = false;
    // A dash in fifth place marks a date. The minimum length of ten is what lets the separators be
    // read here without checking the end each time.
    if (S.size() >= 10 && S[4] == '-') {
        int Y, M, D;
        if (!Number(P, 4, Y) || S[P++] != '-' || !Number(P, 2, M) || S[P++] != '-' || !Number(P, 2, D))
            return false;
        TDateTime Date;
        // Refuses days the calendar does not have, such as 30 February.
        if (!TryEncodeDate(Y, M, D, Date))
            return false;
        Days = Date;
        HasDate = true;
        if (P < S.size() && S[P] == 'T')
            ++P;
    }
    // A time may follow the date or stand alone. Other characters after a date are not consumed
    // and fail at the final check that the whole text was used.
    if (P < S.size() && S[P] >= '0' && S[P] <= '9') {
        int H, Mi, Se = 0;
        if (!Number(P, 2, H) || P >= S.size() || S[P++] != ':' || !Number(P, 2, Mi))
            return false;
        // Seconds are optional, so "10:30" leaves them at 0. The comma expression steps over the
        // colon before the two digits are read.
        if (P < S.size() && S[P] == ':' && !(++P, Number(P, 2, Se)))
            return false;
        double Fraction = 0;
        if (P < S.size() && S[P] == '.') {
            const std::size_t Start = ++P;
            while (P < S.size() && S[P] >= '0' && S[P] <= '9')
                ++P;
            double F = 0;
            // The digits are parsed behind "0.", so ".25" gives a quarter of a second whatever the
            // number of digits; a dot with no digit after it fails.
            if (P == Start || !ParseDouble("0." + std::string(S.substr(Start, P - Start)), F))
                return false;
            Fraction = F;
        }
        if (H > 24 || Mi > 59 || Se > 59)
            return false;
        // A time is a fraction of a day: 10:30:00 is 37800 seconds, which gives 0.4375.
        Days += (H * 3600 + Mi * 60 + Se + Fraction) / SecsPerDay;
        // A zone suffix names the moment's offset; the book's time is local, so it is left out.
        if (P < S.size() && (S[P] == 'Z' || S[P] == '+' || S[P] == '-'))
            P = S.size();
    } else if (!HasDate) {
        return false;
    }
    if (P != S.size())
        return false;
    // Day 0 of the 1904 system is 1462 days later: 2024-03-01 is 45352 counted from 1899-12-30 and
    // 43890 counted from 1904-01-01. A time alone has no starting day and is not shifted.
    Value = Date1904 && HasDate ? Days - 1462 : Days;
    return true;
}

// Reads one sheet. It holds references and views, not copies, so the sheet, the text and the
// context must outlive it. The shared formulas gathered on the way belong to this sheet alone, as
// their indexes mean nothing in another.
class TWorksheetReader {
public:
    TWorksheetReader(XlsxSheet& Sheet, std::string_view Part, std::string_view Text, const TContext& Context)
        : FSheet(Sheet), FPart(Part), FText(Text), FContext(Context) {}

    void Run()
    {
        pugi::xml_document Doc;
        const pugi::xml_node Root = XlsxXmlParse::LoadRoot(Doc, FPart, FText, "worksheet", "a worksheet");
        // Checked before anything is read, because elements are matched below by local name only
        // and would be taken from a foreign vocabulary too.
        CheckNamespace(Root, FPart, FText);
        XlsxXmlParse::CopyAttributes(Root, FSheet.File.RootAttributes);

        int32_t Rank = 0;
        bool SeenData = false;
        for (pugi::xml_node Node = Root.first_child(); Node; Node = Node.next_sibling()) {
            if (Node.type() != pugi::node_element)
                continue;
            const std::string_view Local = LocalName(Node.name());
            // Elements that go into the model move the rank as well. An element the schema does
            // not name, standing after sheetData, so takes the rank of sheetData and stays behind
            // it when written.
            if (const int32_t Known = XlsxSchemaOrder::WorksheetRank(Local))
                Rank = Known;
            // The dimension goes neither into the model nor among the kept elements; what matches
            // no branch here is kept whole as XML.
            if (Local == "sheetPr")
                ReadSheetPr(FSheet, Node);
            else if (Local == "dimension")
                continue;
            else if (Local == "sheetFormatPr")
                XlsxXmlParse::CopyAttributes(Node, FSheet.SheetFormat);
            else if (Local == "cols")
                ReadColumns(Node);
            else if (Local == "sheetData") {
                if (SeenData)
                    Fail(Node, "the worksheet has a second sheetData");
                SeenData = true;
                ReadSheetData(Node);
            } else if (Local == "sheetProtection")
                FSheet.Protection = ReadProtection(Node, false);
            else if (Local == "mergeCells")
                ReadMerges(Node);
            else
                FSheet.File.Elements.push_back({Rank, Node.name(), XlsxXmlParse::ElementXml(Node)});
        }
    }

private:
    XlsxSheet& FSheet;
    std::string_view FPart;
    std::string_view FText;
    const TContext& FContext;

    struct TSharedFormula {
        XlsxCellRef At;
        std::string Text;
    };
    // For each si index, the first cell that used it and its text, from which the formulas of
    // later cells are worked out.
    std::unordered_map<uint32_t, TSharedFormula> FShared;

    // Never returns, and the callers rely on it: the code after a failed check uses the value as
    // if it were good. The node's offset is a position in the text the document was loaded from,
    // which lets the error point there.
    [[noreturn]] void Fail(pugi::xml_node Node, const std::string& What) const
    {
        XlsxError::Raise(FPart, FText, Node.offset_debug(), What);
    }

    uint32_t Uint(pugi::xml_node Node, pugi::xml_attribute A) const
    {
        uint32_t V = 0;
        if (!ParseUint(A.value(), V))
            Fail(Node, std::string("attribute ") + A.name() + " is not a whole number: \"" + A.value() + "\"");
        return V;
    }

    double Double(pugi::xml_node Node, pugi::xml_attribute A) const
    {
        double V = 0;
        if (!ParseDouble(A.value(), V))
            Fail(Node, std::string("attribute ") + A.name() + " is not a number: \"" + A.value() + "\"");
        return V;
    }

    // With five cell formats, 0 to 4 are accepted. Style 0 passes even when there are none, so a
    // book without cell formats can still be read. Owner only names the column, row or cell in the
    // message.
    uint32_t Style(pugi::xml_node Node, pugi::xml_attribute A, std::string_view Owner) const
    {
        const uint32_t S = Uint(Node, A);
        if (S >= FContext.StyleCount && S != 0)
            Fail(Node, std::string(Owner) + ": style " + std::to_string(S) + " is not among the " +
                           std::to_string(FContext.StyleCount) + " cell formats");
        return S;
    }

    void ReadColumns(pugi::xml_node Cols)
    {
        // Spans are compared only with those this element has added, from Start on, not with
        // columns that were there before.
        const std::size_t Start = FSheet.Columns.size();
        for (pugi::xml_node Node = Cols.first_child(); Node; Node = Node.next_sibling()) {
            if (!IsNamed(Node, "col"))
                continue;
            XlsxColumn Column;
            uint32_t Min = 0, Max = 0;
            bool HasMin = false, HasMax = false;
            // Attributes without a field of their own go to Extra under the name they had. An
            // outline level is held to 7 before it is narrowed to eight bits, so 9 is stored as 7
            // and 256 does not turn into 0.
            for (pugi::xml_attribute A = Node.first_attribute(); A; A = A.next_attribute()) {
                const std::string_view Name = A.name();
                if (Name == "min") {
                    Min = Uint(Node, A);
                    HasMin = true;
                } else if (Name == "max") {
                    Max = Uint(Node, A);
                    HasMax = true;
                } else if (Name == "width")
                    Column.Width = Double(Node, A);
                else if (Name == "customWidth")
                    Column.CustomWidth = IsTrue(A.value());
                else if (Name == "hidden")
                    Column.Hidden = IsTrue(A.value());
                else if (Name == "style")
                    Column.Style = Style(Node, A, "a column");
                else if (Name == "bestFit")
                    Column.BestFit = IsTrue(A.value());
                else if (Name == "outlineLevel")
                    Column.OutlineLevel = static_cast<uint8_t>(std::min<uint32_t>(Uint(Node, A), 7));
                else if (Name == "collapsed")
                    Column.Collapsed = IsTrue(A.value());
                else
                    Column.Extra.Items.emplace_back(A.name(), A.value());
            }
            // After this check both numbers are at most 16384, so the casts to a signed type below
            // cannot overflow.
            if (!HasMin || !HasMax || Min < 1 || Max < Min || Max > XlsxAddress::FormatMaxColumns)
                Fail(Node, "a column span must give min and max from 1 to 16384, min not above max");
            // Spans reaching beyond column IV are cut at the grid's edge: the
            // columns there cannot hold anything here.
            if (Min > static_cast<uint32_t>(XlsxAddress::MaxColumns))
                continue;
            // The file counts from 1 and the model from 0, both with the last column included. A
            // span from 250 to 16384 becomes 249 to 255 in a grid that ends at IV.
            Column.First = static_cast<int32_t>(Min) - 1;
            Column.Last = std::min(static_cast<int32_t>(Max), XlsxAddress::MaxColumns) - 1;
            // Spans must rise without touching: after one that ends at 3, the next may start at 4
            // or later. As cut spans still start inside the grid, comparing with the last one
            // added is enough.
            if (FSheet.Columns.size() > Start && FSheet.Columns.back().Last >= Column.First)
                Fail(Node, "column span " + XlsxAddress::ColumnName(Column.First) + ":" +
                               XlsxAddress::ColumnName(Column.Last) + " overlaps the one before or is out of order");
            FSheet.Columns.push_back(std::move(Column));
        }
    }

    // Adds an entry only when the row has an attribute other than r and spans, so plain rows take
    // no room in Rows. The caller has already worked out the row from r; spans is not kept.
    void ReadRowProperties(pugi::xml_node Node, int32_t Row)
    {
        XlsxRow Props;
        bool Any = false;
        for (pugi::xml_attribute A = Node.first_attribute(); A; A = A.next_attribute()) {
            const std::string_view Name = A.name();
            if (Name == "r" || Name == "spans")
                continue;
            Any = true;
            if (Name == "ht")
                Props.Height = Double(Node, A);
            else if (Name == "customHeight")
                Props.CustomHeight = IsTrue(A.value());
            else if (Name == "hidden")
                Props.Hidden = IsTrue(A.value());
            else if (Name == "s")
                Props.Style = Style(Node, A, "row " + std::to_string(Row + 1));
            else if (Name == "customFormat")
                Props.CustomFormat = IsTrue(A.value());
            else if (Name == "outlineLevel")
                Props.OutlineLevel = static_cast<uint8_t>(std::min<uint32_t>(Uint(Node, A), 7));
            else if (Name == "collapsed")
                Props.Collapsed = IsTrue(A.value());
            else
                Props.Extra.Items.emplace_back(A.name(), A.value());
        }
        if (Any)
            FSheet.Rows[Row] = std::move(Props);
    }

    void ReadSheetData(pugi::xml_node Data)
    {
        // A row without r comes right after the one before it: after row 5 it is row 6. Starting
        // at -1 makes the first such row row 1.
        int32_t Row = -1;
        for (pugi::xml_node RowNode = Data.first_child(); RowNode; RowNode = RowNode.next_sibling()) {
            if (!IsNamed(RowNode, "row"))
                continue;
            if (const pugi::xml_attribute R = RowNode.attribute("r")) {
                uint32_t N = 0;
                // The limit here is that of the file format, and the number counts from 1. A row
                // the format allows but this grid does not have gets its own message below.
                if (!ParseUint(R.value(), N) || N < 1 || N > static_cast<uint32_t>(XlsxAddress::FormatMaxRows))
                    Fail(RowNode, std::string("row number \"") + R.value() + "\" is not valid");
                Row = static_cast<int32_t>(N) - 1;
            } else {
                ++Row;
            }
            // Unlike a column span, a row beyond the grid is not cut but stops the reading, even
            // when it has no cells.
            if (Row >= XlsxAddress::MaxRows)
                Fail(RowNode, XlsxAddress::OutsideGridText("row " + std::to_string(Row + 1)));
            ReadRowProperties(RowNode, Row);
            int32_t Col = -1;
            // Where the next cell is expected to go in. It only saves searching: cells in rising
            // order are inserted just before it, and a cell out of order still finds its right
            // place.
            auto Hint = FSheet.Cells.end();
            for (pugi::xml_node CellNode = RowNode.first_child(); CellNode; CellNode = CellNode.next_sibling()) {
                if (!IsNamed(CellNode, "c"))
                    continue;
                // A cell without r takes the column after the previous cell: after C comes D, and
                // the first in a row is A. A given reference replaces this and must name the same
                // row.
                XlsxCellRef At{Row, Col + 1};
                if (const pugi::xml_attribute R = CellNode.attribute("r")) {
                    const std::optional<XlsxCellRef> Ref = XlsxAddress::ParseCell(R.value());
                    if (!Ref)
                        Fail(CellNode, std::string("cell reference \"") + R.value() + "\" is not valid");
                    if (Ref->Row != Row)
                        Fail(CellNode, "cell " + std::string(R.value()) + " is not in its row " +
                                           std::to_string(Row + 1));
                    At = *Ref;
                }
                if (!XlsxAddress::InGrid(At))
                    Fail(CellNode, XlsxAddress::OutsideGridText("cell " + XlsxAddress::CellName(At)));
                Col = At.Col;
                // emplace_hint does not say whether it added anything. An unchanged size means the
                // cell was there already, and going on would overwrite its content.
                const std::size_t Before = FSheet.Cells.size();
                Hint = FSheet.Cells.emplace_hint(Hint, At, XlsxCell());
                if (FSheet.Cells.size() == Before)
                    Fail(CellNode, "cell " + XlsxAddress::CellName(At) + " is given twice");
                ReadCell(CellNode, At, Hint->second);
                // The place after the cell just added is where the next higher one belongs.
                ++Hint;
            }
        }
    }

    void ReadCell(pugi::xml_node Node, XlsxCellRef At, XlsxCell& Cell)
    {
        // The schema's default: a cell without t holds a number.
        std::string_view Type = "n";
        for (pugi::xml_attribute A = Node.first_attribute(); A; A = A.next_attribute()) {
            const std::string_view Name = A.name();
            if (Name == "t")
                Type = A.value();
            else if (Name == "s")
                Cell.Style = Style(Node, A, "cell " + XlsxAddress::CellName(At));
            else if (Name == "cm")
                Cell.CellMetadata = Uint(Node, A);
            else if (Name == "vm")
                Cell.ValueMetadata = Uint(Node, A);
        }
        // The children are found first and used afterwards, so the formula is read before the
        // value in whatever order the file gives them.
        pugi::xml_node Value, Formula, Inline;
        for (pugi::xml_node C = Node.first_child(); C; C = C.next_sibling()) {
            if (C.type() != pugi::node_element)
                continue;
            const std::string_view Local = LocalName(C.name());
            if (Local == "v")
                Value = C;
            else if (Local == "f")
                Formula = C;
            else if (Local == "is")
                Inline = C;
        }
        if (Formula)
            ReadFormula(Formula, At, Cell);
        ReadValue(Node, At, Cell, Type, Value, Inline);
    }

    void ReadValue(pugi::xml_node Node, XlsxCellRef At, XlsxCell& Cell, std::string_view Type, pugi::xml_node Value,
                   pugi::xml_node Inline)
    {
        const std::string_view Text = Value ? std::string_view(Value.child_value()) : std::string_view();
        // Ends in Fail and so never returns to its caller; the statements after a call to Bad run
        // only for a good value.
        const auto Bad = [&](const char* What) {
            Fail(Node, "cell " + XlsxAddress::CellName(At) + ": " + What + " \"" + std::string(Text) + "\"");
        };
        // Handled before the check for a missing value, because an inline string has its text in
        // the is element and needs no v. If only v is there, its text is taken instead.
        if (Type == "inlineStr") {
            if (Inline) {
                XlsxSharedString S = XlsxSharedStrings::ReadItem(Inline);
                Cell.SetString(std::move(S.Text));
                Cell.Rich = std::move(S.Rich);
            } else if (Value) {
                Cell.SetString(XlsxXmlText::DecodeStringValue(Text));
            }
            return;
        }
        // Comes before the type is looked at: a cell with just a style or a formula is left
        // without a value, whatever its t says.
        if (!Value)
            return;
        if (Type == "n") {
            double V = 0;
            if (!ParseDouble(Text, V))
                Bad("the value is not a number:");
            Cell.SetNumber(V);
        } else if (Type == "s") {
            uint32_t Index = 0;
            if (!ParseUint(Text, Index))
                Bad("the shared string index is not a whole number:");
            if (Index >= FContext.Strings.size())
                Fail(Node, "cell " + XlsxAddress::CellName(At) + ": shared string " + std::to_string(Index) +
                               " is not among the " + std::to_string(FContext.Strings.size()) + " shared strings");
            // The text was decoded when the table was read and must not be decoded again. Rich is
            // a shared pointer, so cells with the same string refer to one set of runs.
            const XlsxSharedString& S = FContext.Strings[Index];
            Cell.SetString(S.Text);
            Cell.Rich = S.Rich;
        } else if (Type == "str") {
            // This text stands in the cell itself and has not been through ReadItem, so its
            // escapes are decoded here.
            Cell.SetString(XlsxXmlText::DecodeStringValue(Text));
        } else if (Type == "b") {
            const std::string_view T = Trimmed(Text);
            if (T == "1" || T == "true")
                Cell.SetBoolean(true);
            else if (T == "0" || T == "false")
                Cell.SetBoolean(false);
            else
                Bad("the value is not a boolean:");
        } else if (Type == "e") {
            // An error value is "#" and its name, as the writer takes it back.
            const std::string_view T = Trimmed(Text);
            if (T.size() < 2 || T.front() != '#')
                Bad("the value is not an error value:");
            Cell.SetError(std::string(T));
        } else if (Type == "d") {
            double V = 0;
            // A date is stored as a number in the book's own date system, so afterwards it is like
            // any other numeric cell.
            if (!ParseIsoDate(Text, FContext.Date1904, V))
                Bad("the value is not a date:");
            Cell.SetNumber(V);
        } else {
            Fail(Node, "cell " + XlsxAddress::CellName(At) + " has an unknown type \"" + std::string(Type) + "\"");
        }
    }

    // For array formulas and data tables, which name the cells they cover. A range that reaches
    // outside the grid is refused, not cut as a column span is.
    XlsxRangeRef FormulaRange(pugi::xml_node Node, XlsxCellRef At) const
    {
        const pugi::xml_attribute Ref = Node.attribute("ref");
        const std::optional<XlsxRangeRef> Range = XlsxAddress::ParseRange(Ref.value());
        if (!Range)
            Fail(Node, "cell " + XlsxAddress::CellName(At) + ": formula range \"" + Ref.value() + "\" is not valid");
        if (!XlsxAddress::InGrid(*Range))
            Fail(Node, XlsxAddress::OutsideGridText("formula range " + std::string(Ref.value())));
        return *Range;
    }

    // Sets the kind, range, text and remaining attributes of the formula. Shared formulas do not
    // survive as such: each of their cells gets a full text of its own and becomes a normal
    // formula.
    void ReadFormula(pugi::xml_node Node, XlsxCellRef At, XlsxCell& Cell)
    {
        std::string_view Kind = "normal";
        // ref and si are left out of the kept attributes: the range has its own field where it
        // matters, and on an expanded shared formula they would describe a sharing that is gone.
        for (pugi::xml_attribute A = Node.first_attribute(); A; A = A.next_attribute()) {
            const std::string_view Name = A.name();
            if (Name == "t")
                Kind = A.value();
            else if (Name != "ref" && Name != "si")
                Cell.FormulaAttributes.Items.emplace_back(A.name(), A.value());
        }
        std::string Text = Node.child_value();
        if (Kind == "normal") {
            Cell.FormulaKind = XlsxFormulaKind::Normal;
        } else if (Kind == "array") {
            Cell.FormulaKind = XlsxFormulaKind::Array;
            Cell.FormulaRange = FormulaRange(Node, At);
        } else if (Kind == "dataTable") {
            Cell.FormulaKind = XlsxFormulaKind::DataTable;
            Cell.FormulaRange = FormulaRange(Node, At);
        } else if (Kind == "shared") {
            Cell.FormulaKind = XlsxFormulaKind::Normal;
            const pugi::xml_attribute Si = Node.attribute("si");
            // A missing si reads as an empty text, which Uint refuses, so a shared formula always
            // has an index from here on.
            const uint32_t Index = Uint(Node, Si);
            const auto Master = FShared.find(Index);
            // The first cell met with an index becomes the master and must have the text. This
            // makes the order of cells in the file matter.
            if (Master == FShared.end()) {
                if (Text.empty())
                    Fail(Node, "cell " + XlsxAddress::CellName(At) + " uses shared formula " + std::to_string(Index) +
                                   " before the cell that gives its text");
                // The text is copied, not moved, since the master cell takes it too at the end of
                // the method.
                FShared.emplace(Index, TSharedFormula{At, Text});
            } else {
                // The master's text is moved by the distance between the two cells: from a master
                // in B2 to a cell in D5 it is 3 rows and 2 columns. The distance is negative for a
                // cell above or to the left. Any text the cell had itself is replaced.
                Text = XlsxFormulaShift::Shift(Master->second.Text, At.Row - Master->second.At.Row,
                                               At.Col - Master->second.At.Col);
            }
        } else {
            Fail(Node, "cell " + XlsxAddress::CellName(At) + " has a formula of unknown type \"" + std::string(Kind) +
                           "\"");
        }
        Cell.Formula = std::move(Text);
    }

    // Ranges are added in the order of the file. One that does not parse or leaves the grid stops
    // the reading.
    void ReadMerges(pugi::xml_node Merges)
    {
        for (pugi::xml_node Node = Merges.first_child(); Node; Node = Node.next_sibling()) {
            if (!IsNamed(Node, "mergeCell"))
                continue;
            const char* Ref = Node.attribute("ref").value();
            const std::optional<XlsxRangeRef> Range = XlsxAddress::ParseRange(Ref);
            if (!Range)
                Fail(Node, std::string("merged range \"") + Ref + "\" is not valid");
            if (!XlsxAddress::InGrid(*Range))
                Fail(Node, XlsxAddress::OutsideGridText("merged range " + std::string(Ref)));
            FSheet.MergedCells.push_back(*Range);
        }
    }

public:
    // Shared by chart sheets, whose protection names the sheet flag "content".
    XlsxSheetProtection ReadProtection(pugi::xml_node Node, bool Chart) const
    {
        XlsxSheetProtection P;
        // Ties each attribute name to the member it sets, so one loop reads them all. A new flag
        // needs only a line here, but a name put beside the wrong member would compile without
        // complaint.
        const std::pair<const char*, bool XlsxSheetProtection::*> Flags[] = {
            {Chart ? "content" : "sheet", &XlsxSheetProtection::Sheet},
            {"objects", &XlsxSheetProtection::Objects},
            {"scenarios", &XlsxSheetProtection::Scenarios},
            {"formatCells", &XlsxSheetProtection::FormatCells},
            {"formatColumns", &XlsxSheetProtection::FormatColumns},
            {"formatRows", &XlsxSheetProtection::FormatRows},
            {"insertColumns", &XlsxSheetProtection::InsertColumns},
            {"insertRows", &XlsxSheetProtection::InsertRows},
            {"insertHyperlinks", &XlsxSheetProtection::InsertHyperlinks},
            {"deleteColumns", &XlsxSheetProtection::DeleteColumns},
            {"deleteRows", &XlsxSheetProtection::DeleteRows},
            {"selectLockedCells", &XlsxSheetProtection::SelectLockedCells},
            {"sort", &XlsxSheetProtection::Sort},
            {"autoFilter", &XlsxSheetProtection::AutoFilter},
            {"pivotTables", &XlsxSheetProtection::PivotTables},
            {"selectUnlockedCells", &XlsxSheetProtection::SelectUnlockedCells},
        };
        // An attribute that is not there leaves the member as XlsxSheetProtection sets it up, so
        // the defaults of that type decide what a missing flag means.
        for (const auto& [Name, Member] : Flags)
            if (const pugi::xml_attribute A = Node.attribute(Name))
                P.*Member = IsTrue(A.value());
        // The password hash and what goes with it are taken over as text, neither decoded nor
        // checked; a missing one becomes empty. The spin count alone must be a number if it is
        // given.
        P.Password = Node.attribute("password").value();
        P.AlgorithmName = Node.attribute("algorithmName").value();
        P.HashValue = Node.attribute("hashValue").value();
        P.SaltValue = Node.attribute("saltValue").value();
        if (const pugi::xml_attribute Spin = Node.attribute("spinCount"))
            P.SpinCount = Uint(Node, Spin);
        return P;
    }

    // Static because it needs nothing from a reader; both kinds of sheet use it. Only the code
    // name is modelled. Other attributes are kept by name, and the child elements are joined as
    // XML in their order.
    static void ReadSheetPr(XlsxSheet& Sheet, pugi::xml_node Node)
    {
        for (pugi::xml_attribute A = Node.first_attribute(); A; A = A.next_attribute()) {
            if (std::string_view(A.name()) == "codeName")
                Sheet.CodeName = A.value();
            else
                Sheet.File.SheetPrAttributes.Items.emplace_back(A.name(), A.value());
        }
        for (pugi::xml_node C = Node.first_child(); C; C = C.next_sibling())
            if (C.type() == pugi::node_element)
                XlsxXmlParse::AppendElementXml(Sheet.File.SheetPrContent, C);
    }
};

} // namespace

void CheckNamespace(pugi::xml_node Root, std::string_view Part, std::string_view Text)
{
    // Prefix gives the prefix with its colon, which is why one character is taken off: a root
    // named x:worksheet is looked up under xmlns:x, one without a prefix under xmlns.
    const std::string_view Prefix = XlsxXmlParse::Prefix(Root.name());
    const std::string Declaration =
        Prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(Prefix.substr(0, Prefix.size() - 1));
    const std::string_view Ns = Root.attribute(Declaration.c_str()).value();
    if (Ns == XlsxOpc::MainNs)
        return;
    // Strict books use another namespace for the same element names. They get a message of their
    // own that tells the user what to do, where the general one would only quote the namespace.
    if (Ns == XlsxOpc::StrictMainNs)
        XlsxError::Raise(Part, "the book is saved as Strict Open XML, which is not read; save it as an Excel workbook");
    XlsxError::Raise(Part, Text, Root.offset_debug(),
                     "the root element is not in the SpreadsheetML namespace (\"" + std::string(Ns) + "\")");
}

void ReadWorksheet(XlsxSheet& Sheet, std::string_view Part, std::string_view Text, const TContext& Context)
{
    // The reader is gone at the end of this statement, so the context need not outlive the call.
    TWorksheetReader(Sheet, Part, Text, Context).Run();
}

void ReadChartsheet(XlsxSheet& Sheet, std::string_view Part, std::string_view Text)
{
    pugi::xml_document Doc;
    const pugi::xml_node Root = XlsxXmlParse::LoadRoot(Doc, Part, Text, "chartsheet", "a chart sheet");
    CheckNamespace(Root, Part, Text);
    XlsxXmlParse::CopyAttributes(Root, Sheet.File.RootAttributes);
    // ReadProtection is a reader's method, and a reader needs a context. None of the methods used
    // here looks at strings, styles or dates, so an empty context will do. It is a named local
    // because Reader keeps a reference to it.
    const std::vector<XlsxSharedString> NoStrings;
    const TContext Context{NoStrings, 0, false};
    TWorksheetReader Reader(Sheet, Part, Text, Context);
    int32_t Rank = 0;
    for (pugi::xml_node Node = Root.first_child(); Node; Node = Node.next_sibling()) {
        if (Node.type() != pugi::node_element)
            continue;
        const std::string_view Local = LocalName(Node.name());
        // The rank is carried forward as for worksheets, but taken from the chart sheet's own
        // order.
        if (const int32_t Known = XlsxSchemaOrder::ChartsheetRank(Local))
            Rank = Known;
        // There is no branch for cells, columns or merges: whatever is not modelled here, the
        // reference to the drawing included, is kept as XML.
        if (Local == "sheetPr")
            TWorksheetReader::ReadSheetPr(Sheet, Node);
        else if (Local == "sheetProtection")
            Sheet.Protection = Reader.ReadProtection(Node, true);
        else
            Sheet.File.Elements.push_back({Rank, Node.name(), XlsxXmlParse::ElementXml(Node)});
    }
}

} // namespace XlsxSheetReader
