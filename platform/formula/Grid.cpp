/*
 * Does the arithmetic on zero-based cell rectangles and converts them to and from A1 text. Both
 * corners of a rectangle are inclusive, and the conversions add or subtract 1 at the text
 * boundary. Reading splits the text at the colon, turns each side into a column, a row or both,
 * and accepts the pair only when both sides have the same shape. Nothing here keeps state, so
 * calls may come in any order.
 */
#include "platform/formula/Grid.h"

#include <algorithm>

namespace calc {

RangeAddress RangeAddress::Cells(CellAddress a, CellAddress b) {
    return {std::min(a.Row, b.Row), std::min(a.Column, b.Column), std::max(a.Row, b.Row),
            std::max(a.Column, b.Column)};
}

bool RangeAddress::IsValid() const {
    return FirstRow >= 0 && FirstRow <= LastRow && LastRow < MaxRows && FirstColumn >= 0 &&
           FirstColumn <= LastColumn && LastColumn < MaxColumns;
}

// Takes the larger first and the smaller last edge on each axis. Ranges that do not meet leave
// first greater than last on some axis, and such an inverted rectangle must not get out.
std::optional<RangeAddress> Intersect(const RangeAddress& a, const RangeAddress& b) {
    RangeAddress r{std::max(a.FirstRow, b.FirstRow), std::max(a.FirstColumn, b.FirstColumn),
                   std::min(a.LastRow, b.LastRow), std::min(a.LastColumn, b.LastColumn)};
    if (r.FirstRow > r.LastRow || r.FirstColumn > r.LastColumn)
        return std::nullopt;
    return r;
}

RangeAddress BoundingBox(const RangeAddress& a, const RangeAddress& b) {
    return {std::min(a.FirstRow, b.FirstRow), std::min(a.FirstColumn, b.FirstColumn),
            std::max(a.LastRow, b.LastRow), std::max(a.LastColumn, b.LastColumn)};
}

std::string ColumnLetters(int32_t Column) {
    std::string s;
    // Letters count from 1 with no zero digit, hence the n - 1 in both places. Column 26 starts as
    // n = 27: 26 % 26 gives 'A', then n = 26 / 26 = 1 gives another 'A', so "AA".
    for (int32_t n = Column + 1; n > 0; n = (n - 1) / 26)
        s.insert(s.begin(), char('A' + (n - 1) % 26));
    return s;
}

int32_t ColumnFromLetters(std::string_view Letters) {
    // Three letters at most keep n far from overflow; the grid's limit is applied at the end. "IV"
    // is 9 * 26 + 22 = 256, so column 255, while "IW" reaches 257 and is refused.
    if (Letters.empty() || Letters.size() > 3)
        return -1;
    int32_t n = 0;
    for (char ch : Letters) {
        char up = (ch >= 'a' && ch <= 'z') ? char(ch - 'a' + 'A') : ch;
        if (up < 'A' || up > 'Z')
            return -1;
        n = n * 26 + (up - 'A' + 1);
    }
    return n <= MaxColumns ? n - 1 : -1;
}

namespace {

std::string Dollar(bool Absolute) {
    return Absolute ? "$" : "";
}

// Reads "$?letters$?digits" (either part may be missing) at the start of Text.
struct PartRef {
    int32_t Column = -1;
    int32_t Row = -1;
    bool Ok = false;
};

PartRef ReadPart(std::string_view Text) {
    PartRef p;
    size_t i = 0;
    if (i < Text.size() && Text[i] == '$')
        ++i;
    size_t letters = i;
    while (i < Text.size() &&
           ((Text[i] >= 'A' && Text[i] <= 'Z') || (Text[i] >= 'a' && Text[i] <= 'z')))
        ++i;
    if (i > letters) {
        p.Column = ColumnFromLetters(Text.substr(letters, i - letters));
        if (p.Column < 0)
            return p;
    }
    if (i < Text.size() && Text[i] == '$')
        ++i;
    size_t digits = i;
    int64_t row = 0;
    // The row <= MaxRows test stops a long digit string before it can overflow; the range check
    // below then rejects the number.
    while (i < Text.size() && Text[i] >= '0' && Text[i] <= '9' && row <= MaxRows) {
        row = row * 10 + (Text[i] - '0');
        ++i;
    }
    if (i > digits) {
        if (row < 1 || row > MaxRows)
            return p;
        p.Row = int32_t(row - 1);
    }
    // Ok needs the whole text to be used up, so trailing characters, a second colon among them,
    // make the part fail.
    p.Ok = i == Text.size() && (p.Column >= 0 || p.Row >= 0);
    return p;
}

} // namespace

std::string AddressText(CellAddress Cell, bool Absolute) {
    return Dollar(Absolute) + ColumnLetters(Cell.Column) + Dollar(Absolute) +
           std::to_string(Cell.Row + 1);
}

std::string AddressText(const RangeAddress& Range, bool Absolute) {
    const std::string d = Dollar(Absolute);
    // Columns are tested before rows, so the whole sheet, which is both, prints as "$A:$IV".
    if (Range.IsWholeColumns())
        return d + ColumnLetters(Range.FirstColumn) + ":" + d + ColumnLetters(Range.LastColumn);
    if (Range.IsWholeRows())
        return d + std::to_string(Range.FirstRow + 1) + ":" + d + std::to_string(Range.LastRow + 1);
    std::string s = AddressText(Range.TopLeft(), Absolute);
    if (!Range.IsSingleCell())
        s += ":" + AddressText(CellAddress{Range.LastRow, Range.LastColumn}, Absolute);
    return s;
}

std::optional<RangeAddress> ParseAddress(std::string_view Text) {
    size_t colon = Text.find(':');
    PartRef a = ReadPart(Text.substr(0, colon));
    if (!a.Ok)
        return std::nullopt;
    if (colon == std::string_view::npos) {
        if (a.Column < 0 || a.Row < 0)
            return std::nullopt;
        return RangeAddress::Cell({a.Row, a.Column});
    }
    PartRef b = ReadPart(Text.substr(colon + 1));
    if (!b.Ok)
        return std::nullopt;
    // Both sides must be cells, both columns or both rows; a mix such as "A1:B" gives none.
    // Columns and Rows do not sort their arguments, hence the min and max below: "C:A" reads as
    // "A:C".
    const bool cellA = a.Column >= 0 && a.Row >= 0, cellB = b.Column >= 0 && b.Row >= 0;
    if (cellA && cellB)
        return RangeAddress::Cells({a.Row, a.Column}, {b.Row, b.Column});
    if (a.Row < 0 && b.Row < 0 && a.Column >= 0 && b.Column >= 0)
        return RangeAddress::Columns(std::min(a.Column, b.Column), std::max(a.Column, b.Column));
    if (a.Column < 0 && b.Column < 0 && a.Row >= 0 && b.Row >= 0)
        return RangeAddress::Rows(std::min(a.Row, b.Row), std::max(a.Row, b.Row));
    return std::nullopt;
}

} // namespace calc
