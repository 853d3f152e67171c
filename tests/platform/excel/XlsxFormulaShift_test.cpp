// The relative shift that expands a file's shared formulas into each cell.

#include "platform/excel/XlsxFormulaShift.h"

#include <gtest/gtest.h>

namespace {

// Runs one table of formulas through XlsxFormulaShift::Shift and compares the text that comes
// back. Each case gives a formula, how many rows down and columns right to move it (negative for
// up and left) and the expected result. Parts marked with $ stay put, the rest move, and text that
// only resembles a reference must come back as it was. A reference pushed off the sheet turns into
// #REF!.
TEST(XlsxFormulaShift, MovesRelativePartsOnly)
{
    struct Case {
        const char* name;
        const char* formula;
        int rows;
        int cols;
        const char* shifted;
    };
    // For "$A1+A$1" moved 2 rows and 1 column, $A keeps its column and row 1 becomes 3, while A
    // becomes B and $1 stays, giving "$A3+B$1". A range with one end off the sheet is replaced
    // whole: SUM(A1:B1) moved left gives SUM(#REF!). The right edge here is XFD, so IV1 still
    // moves on to IW1.
    const Case cases[] = {
        {"relative cell", "A1*2", 2, 1, "B3*2"},
        {"absolute cell", "$A$1*2", 2, 1, "$A$1*2"},
        {"mixed cells", "$A1+A$1", 2, 1, "$A3+B$1"},
        {"range", "SUM(A1:B2)", 1, 1, "SUM(B2:C3)"},
        {"whole columns", "SUM($F:$F)+SUM(A:B)", 5, 1, "SUM($F:$F)+SUM(B:C)"},
        {"whole rows", "SUM(1:3)+SUM($1:$2)", 2, 3, "SUM(3:5)+SUM($1:$2)"},
        {"another sheet", "Лист2!A1+'Мой лист'!B2", 1, 0, "Лист2!A2+'Мой лист'!B3"},
        {"quoted sheet with a quote", "'It''s'!A1", 1, 0, "'It''s'!A2"},
        {"three-dimensional", "SUM(Sheet1:Sheet3!A1)", 1, 0, "SUM(Sheet1:Sheet3!A2)"},
        {"text literal kept", "\"A1\"&A1", 1, 0, "\"A1\"&A2"},
        {"text with a quote", "\"say \"\"A1\"\"\"&B1", 0, 1, "\"say \"\"A1\"\"\"&C1"},
        {"defined names kept", "Итого+Rate1X+A1", 1, 0, "Итого+Rate1X+A2"},
        {"function names kept", "LOG10(A1)+ATAN2(A1,B1)", 1, 0, "LOG10(A2)+ATAN2(A2,B2)"},
        {"future functions kept", "_xlfn.IFS(A1>0,1)", 1, 0, "_xlfn.IFS(A2>0,1)"},
        {"numbers kept", "1E5+0.5+A1*1.5E-3", 1, 0, "1E5+0.5+A2*1.5E-3"},
        {"booleans kept", "IF(TRUE,A1,FALSE)", 1, 0, "IF(TRUE,A2,FALSE)"},
        {"error values kept", "IFERROR(A1,#N/A)+#REF!", 1, 0, "IFERROR(A2,#N/A)+#REF!"},
        {"structured references kept", "SUM(Table1[Col A])+A1", 1, 0, "SUM(Table1[Col A])+A2"},
        {"external book kept", "[1]Sheet1!A1", 1, 0, "[1]Sheet1!A2"},
        {"lower case made upper", "a1+b$2", 1, 1, "B2+C$2"},
        {"intersection", "SUM($F:$F Строки)", 1, 0, "SUM($F:$F Строки)"},
        {"moving up and left", "C3-B2", -1, -1, "B2-A1"},
        {"off the top", "A1+1", -1, 0, "#REF!+1"},
        {"range off the left", "SUM(A1:B1)", 0, -1, "SUM(#REF!)"},
        {"column range off the left", "SUM(A:A)", 0, -1, "SUM(#REF!)"},
        {"beyond the file format", "XFD1", 0, 1, "#REF!"},
        {"wide column names", "IV1+AAA1", 0, 1, "IW1+AAB1"},
        {"percent and unary", "-A1%", 1, 0, "-A2%"},
        {"nothing to move", "PI()", 3, 3, "PI()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XlsxFormulaShift::Shift(c.formula, c.rows, c.cols), c.shifted);
    }
}

} // namespace
