/*
 * Translates between zero-based cell positions and A1 names. Writing builds letters and digits
 * from a position without checking it against the grid. Parsing accepts names up to the file
 * format's limits, which are wider than the grid, so callers must ask InGrid before using a parsed
 * position in a workbook. ParseRange rests on ParseCell, and that on ParseColumn, each passing a
 * failure up as nullopt.
 */
#include "platform/excel/XlsxAddress.h"

#include <algorithm>
#include <charconv>

namespace XlsxAddress {

bool InGrid(XlsxCellRef Cell)
{
    return Cell.Row >= 0 && Cell.Row < MaxRows && Cell.Col >= 0 && Cell.Col < MaxColumns;
}

bool InGrid(const XlsxRangeRef& Range)
{
    return InGrid(Range.First) && InGrid(Range.Last);
}

std::string ColumnName(int32_t Col)
{
    std::string Name;
    // Letters count from 1 with no zero digit, hence the N - 1. Column 27 starts with N = 28,
    // gives B, then N = 1 gives A: "AB". A negative column gives an empty name.
    for (int32_t N = Col + 1; N > 0; N = (N - 1) / 26)
        Name.insert(Name.begin(), static_cast<char>('A' + (N - 1) % 26));
    return Name;
}

std::string CellName(XlsxCellRef Cell)
{
    std::string Name;
    AppendCellName(Name, Cell);
    return Name;
}

void AppendCellName(std::string& Out, XlsxCellRef Cell)
{
    char Letters[4];
    int N = 0;
    // Letters come out last first, so the next loop reads them backwards.
    for (int32_t V = Cell.Col + 1; V > 0 && N < 4; V = (V - 1) / 26)
        Letters[N++] = static_cast<char>('A' + (V - 1) % 26);
    while (N > 0)
        Out += Letters[--N];
    char Digits[12];
    const auto End = std::to_chars(Digits, Digits + sizeof Digits, Cell.Row + 1).ptr;
    Out.append(Digits, End);
}

std::string RangeName(const XlsxRangeRef& Range)
{
    if (Range.First == Range.Last)
        return CellName(Range.First);
    return CellName(Range.First) + ":" + CellName(Range.Last);
}

std::optional<int32_t> ParseColumn(std::string_view Letters)
{
    if (Letters.empty() || Letters.size() > 3)
        return std::nullopt;
    int32_t Col = 0;
    for (const char C : Letters) {
        const char U = (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C;
        if (U < 'A' || U > 'Z')
            return std::nullopt;
        Col = Col * 26 + (U - 'A' + 1);
    }
    // Three letters can go past the format's last column: "ZZZ" counts 18278.
    if (Col > FormatMaxColumns)
        return std::nullopt;
    return Col - 1;
}

std::optional<XlsxCellRef> ParseCell(std::string_view Name)
{
    std::size_t Split = 0;
    while (Split < Name.size() && ((Name[Split] >= 'A' && Name[Split] <= 'Z') ||
                                   (Name[Split] >= 'a' && Name[Split] <= 'z')))
        ++Split;
    const std::optional<int32_t> Col = ParseColumn(Name.substr(0, Split));
    const std::string_view Digits = Name.substr(Split);
    // Seven digits cannot overflow the row number, and refusing a leading zero also rules out row
    // 0.
    if (!Col || Digits.empty() || Digits.size() > 7 || Digits[0] == '0')
        return std::nullopt;
    int32_t Row = 0;
    for (const char C : Digits) {
        if (C < '0' || C > '9')
            return std::nullopt;
        Row = Row * 10 + (C - '0');
    }
    if (Row > FormatMaxRows)
        return std::nullopt;
    return XlsxCellRef{Row - 1, *Col};
}

std::optional<XlsxRangeRef> ParseRange(std::string_view Name)
{
    const std::size_t Colon = Name.find(':');
    // Without a colon, find gives npos and substr takes the whole text.
    const std::optional<XlsxCellRef> First = ParseCell(Name.substr(0, Colon));
    if (!First)
        return std::nullopt;
    if (Colon == std::string_view::npos)
        return XlsxRangeRef{*First, *First};
    const std::optional<XlsxCellRef> Last = ParseCell(Name.substr(Colon + 1));
    if (!Last)
        return std::nullopt;
    // Rows and columns are ordered separately, so "B1:A2" becomes A1:B2.
    return XlsxRangeRef{{std::min(First->Row, Last->Row), std::min(First->Col, Last->Col)},
                        {std::max(First->Row, Last->Row), std::max(First->Col, Last->Col)}};
}

std::string OutsideGridText(std::string_view What)
{
    // The limits are written out here and must be kept in step with MaxColumns and MaxRows.
    return std::string(What) + " is outside the grid (columns A to IV, rows 1 to 65536)";
}

} // namespace XlsxAddress
