// The sheet object: the framework rows text (where each cell sat in the grid),
// its "FRAMEWORK" element and the accessors of single entries.

#include "Analysis/CCCellData_Object.h"

#include "platform/db/DB.h"
#include "platform/db/NDBGrid.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// The inner text of an entry: the lines that have a value, in this order.
std::string InnerText(const std::string& Row, const std::string& Col, const std::string& Width) {
    // Only values that are present get a line: row 3 and column 2 without a width give
    // ROW_ID=3,COLUMN_ID=2. Readers fetch the lines by name, so a line left out reads back as
    // empty text.
    TStringList Lines;
    if (!Row.empty())
        Lines.Add("ROW_ID=" + Row);
    if (!Col.empty())
        Lines.Add("COLUMN_ID=" + Col);
    if (!Width.empty())
        Lines.Add("WIDTH=" + Width);
    return Lines.CommaText();
}

void FillHash(TIndexStringList& Hash, const std::string& Text) {
    Hash.SetCommaText(Text);
}

// -1 for a missing or non-integer "ROW_ID".
int32_t RowNumber(const TStrings& Lines) {
    return StrToIntDef(Lines.Values("ROW_ID"), -1);
}

// Rewrites the entry at its own index under its old name, so a loop over the list can go on with
// the next index.
void SetEntryValue(TStrings& List, int Index, const TStrings& Lines) {
    List.SetStrings(Index, List.Names(Index) + "=" + Lines.CommaText());
}

} // namespace

// The inverse of getFrameworkRowsToXML. Attributes which that method wrote empty, for values an
// entry lacked, drop out again in InnerText. Only the first ROWS child is read, and its children
// are taken whatever their node names.
std::string TCCCellData::getFrameworkRowsToString(const XmlElement& XML) const {
    XmlElement Rows;
    for (XmlNode Node = XML.FirstChild(); Node; Node = Node.NextSibling()) {
        const XmlElement Child = CCUtils::ChildAsElement(Node, XML);
        if (Child.NodeName() == "ROWS") {
            Rows = Child;
            break;
        }
    }
    TStringList Entries;
    for (XmlNode Node = Rows.FirstChild(); Node; Node = Node.NextSibling()) {
        const XmlElement Cell = CCUtils::ChildAsElement(Node, Rows);
        // The first "=" parts the GUID from the inner text, which has "=" and commas of its own.
        // CommaText then quotes the whole item, so those commas do not split it when the text is
        // read back.
        Entries.Add(Cell.GetAttribute("GUID") + "=" +
                    InnerText(Cell.GetAttribute("ROW_ID"), Cell.GetAttribute("COLUMN_ID"),
                              Cell.GetAttribute("WIDTH")));
    }
    return Entries.CommaText();
}

// Where a cell sits now: its relation names a field, which gives the column index and width, and a
// DATA_ID, which the data set turns into a ROW_ID. Both FGrid and the cell's relation are used
// untested, so a caller has to make sure of them first, as getFrameworkRowsToString does.
std::string TCCCellData::GridEntry(const TCCCell& Cell, std::string* Row, std::string* Col) const {
    const TCCRelation* Relation = FRelations->findByCell(&Cell);
    std::string RowText;
    std::string ColText;
    std::string WidthText;
    // When the grid has no column for the field, index and width both stay empty and neither line
    // appears in the entry.
    if (const TColumnEh* Column = FGrid->Columns().FindColumnByFieldName(Relation->FieldName())) {
        ColText = IntToStr(Column->Index());
        WidthText = IntToStr(Column->Width());
    }
    // A closed data set, or one without the two fields, gives no row rather than failing.
    TDataSet* DataSet = FGrid->DataSet();
    if (DataSet && DataSet->Active() && DataSet->FindField("DATA_ID") &&
        DataSet->FindField("ROW_ID")) {
        const Variant Found = DataSet->Lookup("DATA_ID", Variant(Relation->Data_ID()), "ROW_ID");
        if (!VarIsNull(Found))
            RowText = VarToStr(Found);
    }
    // Either pointer may be null. One that is given is assigned even when nothing was found, so no
    // earlier text survives in it.
    if (Row)
        *Row = RowText;
    if (Col)
        *Col = ColText;
    return InnerText(RowText, ColText, WidthText);
}

std::string TCCCellData::getFrameworkRowsToString() const {
    if (!FGrid)
        return {};
    std::string Result;
    for (int32_t I = 0; I < FCells->Count(); ++I) {
        const TCCCell* Cell = FCells->Get(I);
        // The relation test is also what allows GridEntry to use the relation without a test of
        // its own.
        if (!Cell->IsMainGroupCell() || !FRelations->findByCell(Cell))
            continue;
        // Quoted by hand to match the comma text of the other overload, for example
        // "G=ROW_ID=3,COLUMN_ID=2,WIDTH=64". A cell whose row and column are both unknown still
        // gets its entry, with nothing after the "=".
        Result += "\"" + Cell->CC_GUID() + "=" + GridEntry(*Cell, nullptr, nullptr) + "\",";
    }
    // Takes off the comma after the last entry; pop_back on an empty string would be undefined.
    if (!Result.empty())
        Result.pop_back();
    return Result;
}

// Text passed in wins over the grid's present state. With neither a grid nor text no ROWS element
// is made, while a grid without matching cells gives an empty one.
void TCCCellData::getFrameworkRowsToXML(const XmlElement& XML, const std::string& StrRows) const {
    if (!FGrid && StrRows.empty())
        return;
    TStringList Entries;
    Entries.SetCommaText(StrRows.empty() ? getFrameworkRowsToString() : StrRows);
    const XmlElement Rows = XML.AppendElement("ROWS");
    TStringList Lines;
    for (int I = 0; I < Entries.Count(); ++I) {
        Lines.SetCommaText(Entries.ValueFromIndex(I));
        const XmlElement Cell = Rows.AppendElement("CELL");
        Cell.SetAttribute("GUID", Entries.Names(I));
        // A line the entry lacks is written as an empty attribute.
        Cell.SetAttribute("COLUMN_ID", Lines.Values("COLUMN_ID"));
        Cell.SetAttribute("ROW_ID", Lines.Values("ROW_ID"));
        Cell.SetAttribute("WIDTH", Lines.Values("WIDTH"));
    }
}

// ---- The grid's multi-level header -------------------------------------------

void TCCCellData::getFrameworkHeaderToXML(const XmlElement& Framework) const {
    // Works in two stages: first it collects title levels by climbing from each column's leaf
    // node, then it writes one CELL per level and column. The first visible column takes part in
    // the climb but is not written, so COLUMN and COLUMN_COUNT are one less than the grid's own
    // numbers. FGrid must be set.
    const XmlElement Header = Framework.AppendElement("HEADER");
    const std::vector<TColumnEh*> Columns = FGrid->VisibleColumns();
    const std::size_t N = Columns.size();
    if (N == 0) {
        // Nothing to describe: an empty header rather than a column count of -1.
        Header.SetAttribute("COLUMN_COUNT", "0");
        Header.SetAttribute("ROW_COUNT", "0");
        return;
    }

    // The title levels, leaves first: in each pass the columns whose
    // accumulated height is the smallest climb to their node's host, so
    // the level lists line up title rows of columns of unequal depth.
    std::vector<const TTitleNodeEh*> Current(N);
    std::vector<int64_t> Height(N);
    for (std::size_t C = 0; C < N; ++C) {
        // A column without a title node counts as height 0 and never climbs.
        Current[C] = FGrid->LeafTitleNode(Columns[C]);
        Height[C] = Current[C] ? Current[C]->Height() : 0;
    }
    std::vector<std::vector<const TTitleNodeEh*>> Levels;
    for (;;) {
        // Take columns P and A of height 40, B and C of height 20 under a host H of height 20, and
        // a hostless root above P, A and H. Pass one lists P, A, B, C and lifts B and C to H at
        // 40. Pass two lists P, A, H, H and lifts all four to the root. Pass three moves nothing
        // and ends the loop. The early return for no columns keeps min_element from an empty
        // range.
        const int64_t Smallest = *std::min_element(Height.begin(), Height.end());
        // Copied before the climb, so the level holds the nodes the columns stood on. A column
        // that waits appears again in the next level, and this repetition becomes its row span.
        std::vector<const TTitleNodeEh*> Level = Current;
        bool Moved = false;
        for (std::size_t C = 0; C < N; ++C) {
            if (Height[C] != Smallest || !Current[C] || !Current[C]->Host())
                continue;
            Current[C] = Current[C]->Host();
            Height[C] += Current[C]->Height();
            Moved = true;
        }
        // The pass in which nothing climbs adds no level, unless it would be the only one. In the
        // example the root therefore gets no title row.
        if (Moved || Levels.empty())
            Levels.push_back(std::move(Level));
        if (!Moved)
            break;
    }

    // Top level first. A node that spans writes its spans at its top left
    // position; the positions it covers are cleared and written with 1 and 1.
    const int32_t Count = static_cast<int32_t>(Levels.size());
    for (int32_t L = Count - 1; L >= 0; --L) {
        for (std::size_t C = 1; C < N; ++C) {
            int32_t RowSpan = 1;
            std::size_t ColSpan = 1;
            if (const TTitleNodeEh* Node = Levels[L][C]) {
                // Lower indexes are lower title rows, so the row span counts downwards in L. In
                // the example A fills both levels and gets ROW 0 with ROW_SPAN 2, while H gets
                // COLUMN_SPAN 2.
                for (int32_t K = L - 1; K >= 0 && Levels[K][C] == Node; --K) {
                    ++RowSpan;
                    Levels[K][C] = nullptr;
                }
                for (std::size_t K = C + 1; K < N && Levels[L][K] == Node; ++K) {
                    ++ColSpan;
                    Levels[L][K] = nullptr;
                }
                // Clears the rest of the rectangle; its left column and top row are cleared above.
                // A position left standing would start a span of its own when the loop reached it.
                for (int32_t R = L - 1; R > L - RowSpan; --R)
                    for (std::size_t K = C + 1; K < C + ColSpan; ++K)
                        Levels[R][K] = nullptr;
            }
            const XmlElement Cell = Header.AppendElement("CELL");
            Cell.SetAttribute("ROW", IntToStr(Count - L - 1));
            Cell.SetAttribute("COLUMN", IntToStr(static_cast<int64_t>(C) - 1));
            Cell.SetAttribute("ROW_SPAN", IntToStr(RowSpan));
            Cell.SetAttribute("COLUMN_SPAN", IntToStr(static_cast<int64_t>(ColSpan)));
            // Caption and width come from the column, not from the node, so they repeat on every
            // level of that column.
            Cell.SetAttribute("CAPTION", Columns[C]->Title()->Caption());
            Cell.SetAttribute("COLUMN_WIDTH", IntToStr(Columns[C]->Width()));
        }
    }
    Header.SetAttribute("COLUMN_COUNT", IntToStr(static_cast<int64_t>(N) - 1));
    Header.SetAttribute("ROW_COUNT", IntToStr(Count));
}

// ---- Single entries ------------------------------------------------------------

void TCCCellData::getRowColFromFramework(const std::string& GUID, std::string& Row, std::string& Col,
                                         std::string& Width, const TIndexStringList& Hash) const {
    // Cleared first, so a GUID without an entry gives three empty texts instead of what the
    // caller's strings held before.
    Row.clear();
    Col.clear();
    Width.clear();
    const int Found = Hash.IndexOfName(GUID);
    if (Found < 0)
        return;
    TStringList Lines;
    Lines.SetCommaText(Hash.ValueFromIndex(Found));
    Col = Lines.Values("COLUMN_ID");
    Row = Lines.Values("ROW_ID");
    Width = Lines.Values("WIDTH");
}

// Parses all of FFrameworkRows on each call. For many lookups, fill one hash and use the overload
// that takes it, as TLayoutRun does.
void TCCCellData::getRowColFromFramework(const std::string& GUID, std::string& Row, std::string& Col,
                                         std::string& Width) const {
    TIndexStringList Hash;
    FillHash(Hash, FFrameworkRows);
    getRowColFromFramework(GUID, Row, Col, Width, Hash);
}

std::string TCCCellData::getRowFromFramework(const std::string& GUID) const {
    std::string Row, Col, Width;
    getRowColFromFramework(GUID, Row, Col, Width);
    return Row;
}

std::string TCCCellData::getRowFromFramework(const std::string& GUID, const TIndexStringList& Hash) const {
    std::string Row, Col, Width;
    getRowColFromFramework(GUID, Row, Col, Width, Hash);
    return Row;
}

std::string TCCCellData::getColFromFramework(const std::string& GUID) const {
    std::string Row, Col, Width;
    getRowColFromFramework(GUID, Row, Col, Width);
    return Col;
}

std::string TCCCellData::getColFromFramework(const std::string& GUID, const TIndexStringList& Hash) const {
    std::string Row, Col, Width;
    getRowColFromFramework(GUID, Row, Col, Width, Hash);
    return Col;
}

std::string TCCCellData::getWidthFromFramework(const std::string& GUID) const {
    std::string Row, Col, Width;
    getRowColFromFramework(GUID, Row, Col, Width);
    return Width;
}

std::string TCCCellData::getWidthFromFramework(const std::string& GUID,
                                               const TIndexStringList& Hash) const {
    std::string Row, Col, Width;
    getRowColFromFramework(GUID, Row, Col, Width, Hash);
    return Width;
}

void TCCCellData::setRowColFromFramework(const std::string& GUID, const std::string& Row,
                                         const std::string& Col, const std::string& Width,
                                         TIndexStringList& Hash) const {
    const int Found = Hash.IndexOfName(GUID);
    TStringList Lines;
    if (Found >= 0)
        Lines.SetCommaText(Hash.ValueFromIndex(Found));
    // Existing lines are replaced in place and an empty value removes its line. A new entry gets
    // its lines in another order than InnerText writes, which does not matter to lookups by name.
    Lines.SetValues("COLUMN_ID", Col);
    Lines.SetValues("ROW_ID", Row);
    Lines.SetValues("WIDTH", Width);
    // Set whole: SetValueFromIndex would drop an entry left without lines.
    if (Found >= 0)
        Hash.SetStrings(Found, GUID + "=" + Lines.CommaText());
    else
        Hash.Add(GUID + "=" + Lines.CommaText());
}

void TCCCellData::setRowColFromFramework(const std::string& GUID, const std::string& Row,
                                         const std::string& Col, const std::string& Width) {
    TIndexStringList Hash;
    FillHash(Hash, FFrameworkRows);
    setRowColFromFramework(GUID, Row, Col, Width, Hash);
    // The hash is only a local copy; without this the change would be lost.
    FFrameworkRows = Hash.CommaText();
}

// ---- Renumbering -------------------------------------------------------------

void TCCCellData::ShiftFrameworkRows(int32_t posFrom, int32_t Delta) {
    // Adds Delta to every row number from posFrom on: with posFrom 3 and Delta 2, row 3 becomes 5
    // and row 2 stays. Entries without a row number read as -1 and are left alone as long as
    // posFrom is not negative.
    TStringList Entries;
    Entries.SetCommaText(FFrameworkRows);
    TStringList Lines;
    for (int I = 0; I < Entries.Count(); ++I) {
        Lines.SetCommaText(Entries.ValueFromIndex(I));
        const int32_t R = RowNumber(Lines);
        if (R < posFrom)
            continue;
        // Added in 64 bits, so the sum cannot overflow.
        Lines.SetValues("ROW_ID", IntToStr(int64_t{R} + Delta));
        SetEntryValue(Entries, I, Lines);
    }
    FFrameworkRows = Entries.CommaText();
}

// Moves one row rather than swapping two: Index1 goes to Index2 and the rows between close up by
// one. From 2 to 5, row 2 becomes 5 and rows 3, 4, 5 become 2, 3, 4. From 5 to 2, row 5 becomes 2
// and rows 2, 3, 4 become 3, 4, 5.
void TCCCellData::ExchangeFrameworkRows(int32_t Index1, int32_t Index2) {
    if (Index1 == Index2)
        return;
    TStringList Entries;
    Entries.SetCommaText(FFrameworkRows);
    TStringList Lines;
    for (int I = 0; I < Entries.Count(); ++I) {
        Lines.SetCommaText(Entries.ValueFromIndex(I));
        const int32_t R = RowNumber(Lines);
        int64_t NewRow;
        // Each new number is worked out from the entry's old one, so the order of entries does not
        // matter and cells sharing a row stay together. With indexes of 0 or more, an entry
        // without a row number (-1) falls through to continue.
        if (R == Index1)
            NewRow = Index2;
        else if (Index2 <= R && R < Index1)
            NewRow = int64_t{R} + 1;
        else if (Index1 < R && R <= Index2)
            NewRow = int64_t{R} - 1;
        else
            continue;
        Lines.SetValues("ROW_ID", IntToStr(NewRow));
        SetEntryValue(Entries, I, Lines);
    }
    FFrameworkRows = Entries.CommaText();
}
