// AUTOFIT: the goal seek of a calculation sheet. The rate of the extra
// section varies until the total of the replaced grant passes the limit.

#include "platform/spreadsheet/Spreadsheet_object.h"

#include "SheetFixture.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// D = the amount times the rate (B2 of the extra section); the rate is the
// smallest on the grid Min, Min + Step, ... for which the total of D exceeds
// the limit in B1. The amounts add up to 400.
void Describe(TSSCoords& Columns, TSSCoords& Extra, const std::string& AutoFit) {
    // Columns and rows are counted from 0 in these calls, so 2 is column C and 3 is column D.
    Columns.Add(2, "Сумма", "AMOUNT", "");
    Columns.Add(3, "Заменяемая сумма", "=C1*$БК!$B$2", "RESULT", "").SetReadOnly(true);
    // Row 0 of the extra section is B1, the limit, filled from the owner's TENPERCENT value; row 1
    // is B2, which holds the AUTOFIT formula and receives the rate it finds.
    Extra.Add(0, false, "TENPERCENT");
    Extra.Add(1, true, "").SetFormula(AutoFit);
}

TEST(AutoFitTest, FindsTheSmallestValueOnTheGridThatMakesTheConditionHold) {
    // The total is 400 times the rate. For a limit of 100, rate 0.25 gives exactly 100, which is
    // not greater, so the answer is 0.251 and the total 100.4. With >= on the grid 0.1, 0.15, 0.2,
    // 0.25 the same 100 is enough. If no step satisfies the condition, the end of the range stays:
    // 0.7 gives 280.
    struct Case {
        const char* Name;
        const char* Limit;
        const char* AutoFit;
        const char* Rate;
        const char* Total;
    } Cases[] = {
        {"passes the limit between steps", "100",
         "=AUTOFIT($БК!$B$2;0;0.001;0.7;$%PRIMARY_SHEET%_Итоги!D1>$БК!$B$1)", "0,251", "100,4"},
        {"exactly on a step the condition is not yet true", "120",
         "=AUTOFIT($БК!$B$2;0;0.001;0.7;$%PRIMARY_SHEET%_Итоги!D1>$БК!$B$1)", "0,301", "120,4"},
        {"true already at the start", "-1",
         "=AUTOFIT($БК!$B$2;0;0.001;0.7;$%PRIMARY_SHEET%_Итоги!D1>$БК!$B$1)", "0", "0"},
        {"never true: the end of the range", "1000",
         "=AUTOFIT($БК!$B$2;0;0.001;0.7;$%PRIMARY_SHEET%_Итоги!D1>$БК!$B$1)", "0,7", "280"},
        {"a coarser grid from a start above zero", "100",
         "=AUTOFIT($БК!$B$2;0.1;0.05;0.5;$%PRIMARY_SHEET%_Итоги!D1>=$БК!$B$1)", "0,25", "100"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TLinesFixture Lines;
        auto Owner = MakeComObject<TTestSheetOwner>();
        Owner->Values = {{"TENPERCENT", C.Limit}};
        TSSCoords Columns, Extra;
        Describe(Columns, Extra, C.AutoFit);
        TSpreadSheet Sheet(nullptr, true);
        // The seek runs as part of opening, so the cells can be read straight afterwards.
        Sheet.Open(Columns, Extra, *Lines.Lines, "ZC_BUDGET_ID", "", Owner.Get());
        EXPECT_EQ(Sheet.CellText("БК", "B2"), C.Rate);
        // The formulas write this sheet as %PRIMARY_SHEET%_Итоги; the placeholder stands for the
        // main sheet's name, here Лист1.
        EXPECT_EQ(Sheet.CellText("Лист1_Итоги", "D1"), C.Total);
    }
}

TEST(AutoFitTest, SeeksAgainWhenTheUserChangesWhatItDependsOn) {
    TLinesFixture Lines;
    auto Owner = MakeComObject<TTestSheetOwner>();
    Owner->Values = {{"TENPERCENT", "100"}};
    TSSCoords Columns, Extra;
    Describe(Columns, Extra, "=AUTOFIT($БК!$B$2;0;0.001;0.7;$%PRIMARY_SHEET%_Итоги!D1>$БК!$B$1)");
    TSpreadSheet Sheet(nullptr, true);
    Sheet.Open(Columns, Extra, *Lines.Lines, "ZC_BUDGET_ID", "", Owner.Get());
    // 400 times 0.5 is exactly 200 and does not pass the limit, so the next step, 0.501, is taken.
    Sheet.EnterCell("БК", "B1", "200");
    EXPECT_EQ(Sheet.CellText("БК", "B2"), "0,501");
    // The limit is still 200, and 800 times 0.25 only reaches it, which gives 0.251. The new rate
    // is below the old one, so the seek has to begin again from the start of the range.
    Sheet.EnterCell("Лист1", "C2", "600"); // the amounts now add up to 800
    EXPECT_EQ(Sheet.CellText("БК", "B2"), "0,251");
}

TEST(AutoFitTest, WrongArgumentsAreRefusedWithTheFormula) {
    // The cases break one rule each: four arguments instead of five, a step that is a word, and a
    // step of 0, with which the seek would not advance.
    struct Case {
        const char* AutoFit;
        const char* Message;
    } Cases[] = {
        {"=AUTOFIT($БК!$B$2;0;0.7;$БК!$B$1>0)",
         "AUTOFIT ждет пять аргументов (ячейка; начало; шаг; конец; условие): =AUTOFIT($БК!$B$2;0;0.7;$БК!$B$1>0)"},
        {"=AUTOFIT($БК!$B$2;0;шаг;0.7;$БК!$B$1>0)",
         "Начало, шаг и конец AUTOFIT должны быть числами: =AUTOFIT($БК!$B$2;0;шаг;0.7;$БК!$B$1>0)"},
        {"=AUTOFIT($БК!$B$2;0;0;0.7;$БК!$B$1>0)",
         "AUTOFIT ждет положительный шаг и конец не меньше начала: =AUTOFIT($БК!$B$2;0;0;0.7;$БК!$B$1>0)"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.AutoFit);
        TLinesFixture Lines;
        TSSCoords Columns, Extra;
        Describe(Columns, Extra, C.AutoFit);
        TSpreadSheet Sheet(nullptr, true);
        try {
            // The refusal comes from Open itself, not as an error text in the cell, and quotes the
            // formula as it was written.
            Sheet.Open(Columns, Extra, *Lines.Lines, "ZC_BUDGET_ID", "", nullptr);
            ADD_FAILURE() << "no error";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), C.Message);
        }
    }
}

} // namespace
