// Sheet names in formula text: how a reference writes them, which formulas
// refer to a sheet, and renaming those references.

#include "platform/excel/XlsxFormulaText.h"

#include <gtest/gtest.h>

namespace {

// Checks how XlsxFormulaText writes a sheet name in a reference, and how it finds and renames the
// references to a given sheet. RefersToSheet and RenameSheet run over the same formulas, so a
// formula said not to refer to the sheet must also come back unchanged.
TEST(XlsxFormulaText, QuotesSheetNamesThatNeedIt)
{
    struct Case {
        const char* name;
        const char* reference;
    };
    // A name is quoted when it could be read as something else, such as the cell A1 or the number
    // 2024, or holds a space, hyphen, bracket or apostrophe. An apostrophe inside the quotes is
    // doubled.
    const Case cases[] = {
        {"Лист1", "Лист1"},          {"Sheet_2.a", "Sheet_2.a"}, {"Мой лист", "'Мой лист'"},
        {"It's", "'It''s'"},         {"2024", "'2024'"},         {"A1", "'A1'"},
        {"R1C1", "'R1C1'"},          {"TRUE", "'TRUE'"},         {"Итого-1", "'Итого-1'"},
        {"Лист 1 (2)", "'Лист 1 (2)'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XlsxFormulaText::SheetReference(c.name), c.reference);
    }
}

TEST(XlsxFormulaText, RenamesReferencesToASheet)
{
    struct Case {
        const char* name;
        const char* formula;
        bool refers;
        const char* renamed;
    };
    const Case cases[] = {
        {"bare", "Лист1!A1+1", true, "'Лист1 (2)'!A1+1"},
        {"other case", "лист1!A1", true, "'Лист1 (2)'!A1"},
        {"quoted", "SUM('Лист1'!$A:$A)", true, "SUM('Лист1 (2)'!$A:$A)"},
        {"both sides of a 3-D reference", "SUM(Лист1:Лист1!B2)", true, "SUM('Лист1 (2)':'Лист1 (2)'!B2)"},
        {"another sheet", "Лист10!A1+'Лист 1'!A1", false, "Лист10!A1+'Лист 1'!A1"},
        {"another book", "[1]Лист1!A1", false, "[1]Лист1!A1"},
        {"text literal", "\"Лист1!A1\"&Лист1!A1", true, "\"Лист1!A1\"&'Лист1 (2)'!A1"},
        {"a name of the same letters", "Лист1+1", false, "Лист1+1"},
        {"no sheet", "A1*2", false, "A1*2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XlsxFormulaText::RefersToSheet(c.formula, "Лист1"), c.refers);
        EXPECT_EQ(XlsxFormulaText::RenameSheet(c.formula, "Лист1", "Лист1 (2)"), c.renamed);
    }
    // The old name is passed plain, though the formula holds it with its apostrophe doubled. Лист2
    // needs no quotes, so they disappear.
    EXPECT_EQ(XlsxFormulaText::RenameSheet("'It''s'!A1", "It's", "Лист2"), "Лист2!A1");
}

} // namespace
