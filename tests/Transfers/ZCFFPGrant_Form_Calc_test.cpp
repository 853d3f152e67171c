// The calculation menu's commands: the road each run takes (sheet, stored
// Excel book, Excel book), which piece's book opens, and the rule that parts
// are calculated in order.

#include "GrantBookKit.h"

#include "platform/rtl/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace GrantBookKit;
using ::testing::ElementsAre;
using ZCFFPGrant_Form::PieceRoute;
using ZCFFPGrant_Form::TPieceRoute;

// PieceRoute depends on its five arguments alone, so the table checks it without opening a form.
// The switch comes first: without calculation sheets the answer is the book, whatever the other
// four say.
TEST(PieceRoute, FollowsTheSwitchTheSheetTheStoredBookTheYearAndTheTemplate) {
    struct Case {
        const char* name;
        bool CustomCalc, SheetExists, BookStored, FirstYear, TemplateChosen;
        TPieceRoute Route;
    };
    const TPieceRoute Book{.Book = true};
    const TPieceRoute Sheet{.Sheet = true, .ShowSheet = true};
    // Both roads are taken here, but the sheet stays unseen. It takes four conditions besides the
    // switch: no sheet of its own, a stored book, the first year and no template chosen. The cases
    // after it change one of them and fall back to the sheet.
    const TPieceRoute StoredBook{.Sheet = true, .ShowSheet = false, .Book = true};
    const Case cases[] = {
        {"no calculation sheets: the book", false, false, false, true, false, Book},
        {"no calculation sheets, whatever else", false, true, true, false, true, Book},
        {"a sheet of its own", true, true, true, true, false, Sheet},
        {"no sheet, no stored book", true, false, false, true, false, Sheet},
        {"no sheet, a stored book, first year: the book, the sheet prepared unseen", true, false,
         true, true, false, StoredBook},
        {"the second year never opens the stored book", true, false, true, false, false, Sheet},
        {"a template chosen opens the sheet", true, false, true, true, true, Sheet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PieceRoute(c.CustomCalc, c.SheetExists, c.BookStored, c.FirstYear, c.TemplateChosen),
                  c.Route);
    }
}

class GrantCalcTest : public GrantBookTest {
protected:
    // A sub-item of Item as the calculation menu builds it, naming Template.
    TMenuItem* SubItem(TMenuItem* Item, const std::string& Template) {
        // The form is the owner and frees the item, so the test must not delete it. The template's
        // name travels in the hint, and an empty hint means that no template was chosen.
        auto* Sub = new TMenuItem(&Form());
        Sub->SetHint(Template);
        Item->Add(Sub);
        return Sub;
    }
    // Every stage column of part P set to Value in every line.
    void SetPartSums(int P, const std::string& Value) {
        // Part P owns ten stage columns, from (P - 1) * 10 + 1 to P * 10: part 2 has PART11_TOTAL
        // to PART20_TOTAL. The walk leaves the cursor at the end, so a caller that needs a certain
        // line has to move there afterwards.
        for (Lines().First(); !Lines().Eof(); Lines().Next()) {
            Lines().Edit();
            for (int M = (P - 1) * 10 + 1; M <= P * 10; ++M)
                Lines().FieldByName("PART" + std::to_string(M) + "_TOTAL")->SetAsString(Value);
            Lines().Post();
        }
    }
};

TEST_F(GrantCalcTest, WithoutCalculationSheetsEachItemOpensItsPiecesBook) {
    TfrmZCFFPGrantList& F = Open();
    struct Case {
        TMenuItem* Item;
        void (TfrmZCFFPGrantList::*Click)(TObject*);
        const char* Opened;
    };
    // Parts 1 and 2 share one handler, which learns the part from the menu item above the sender.
    // The other pieces have handlers of their own.
    const Case cases[] = {
        {F.mnuPart1, &TfrmZCFFPGrantList::mnuPart1Click, "XLEdit ARM_PART1_SUM shown"},
        {F.mnuPart2, &TfrmZCFFPGrantList::mnuPart1Click, "XLEdit ARM_PART2_SUM shown"},
        {F.mnuAddNorm, &TfrmZCFFPGrantList::mnuAddNormClick, "XLEdit ARM_ADITIONALNORM shown"},
        {F.mnuNegTrans, &TfrmZCFFPGrantList::mnuNegTransClick, "XLEdit ARM_NEGTRANSFERT shown"},
        {F.mnuBudgProvision, &TfrmZCFFPGrantList::mnuBudgProvisionClick,
         "XLEdit BUDGPROVISION shown"},
        {F.N7, &TfrmZCFFPGrantList::N7Click, "XLEdit ARM_BUDGCORRECT2 shown"},
        {F.N8, &TfrmZCFFPGrantList::N8Click, "XLEdit ARM_BUDGCORRECT3 shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Item->Name());
        Log.Events.clear();
        (F.*c.Click)(SubItem(c.Item, "Шаблон"));
        EXPECT_THAT(Log.Events, ElementsAre(c.Opened));
    }
    // Part 2 was the last part run, and the pieces after it left the number alone.
    EXPECT_EQ(F.FGlobalPartNo, 2);
    // The fund amount has no book.
    Log.Events.clear();
    F.mnuFundAmountClick(SubItem(F.mnuFundAmount, ""));
    EXPECT_TRUE(Log.Events.empty());
}

TEST_F(GrantCalcTest, AnItemWithoutSubItemsRunsItsPieceItself) {
    TfrmZCFFPGrantList& F = Open();
    // An item without sub-items acts as its own sender, so the click must name the part just as a
    // sub-item's click does.
    F.mnuPart1->Click();
    EXPECT_THAT(Log.Events, ElementsAre("XLEdit ARM_PART1_SUM shown"));
    // With sub-items the item only opens them; other senders name no part.
    Log.Events.clear();
    SubItem(F.mnuPart1, "");
    F.mnuPart1->Click();
    // Neither an edit nor the item of another piece leads to a part, and the handler then does
    // nothing.
    F.mnuPart1Click(F.edtFund[0]);
    F.mnuPart1Click(F.mnuAddNorm);
    EXPECT_TRUE(Log.Events.empty());
}

TEST_F(GrantCalcTest, WithCalculationSheetsTheRunGoesToTheSheetBridge) {
    CustomCalc = true;
    Log.Stored["ARM_PART1_SUM"] = true;
    // The third argument is the period, and 1 stands for the second year here. The stored book of
    // part 1 is registered so that the test can show it being passed over.
    TfrmZCFFPGrantList& F = Open("7", "3", 1);
    struct Case {
        TMenuItem* Item;
        const char* Template;
        const char* Opened;
    };
    // The double blank in the expected text is the place of an empty template name, so the log
    // also tells whether the template reached the sheet.
    const Case cases[] = {
        {F.mnuPart1, "", "ZC_FFPGRANT:ARM_PART1_SUM opened  shown"},
        {F.mnuPart1, "Выравнивание", "ZC_FFPGRANT:ARM_PART1_SUM opened Выравнивание shown"},
        {F.mnuAddNorm, "", "ZC_FFPGRANT:ARM_ADITIONALNORM opened  shown"},
        {F.mnuFundAmount, "Объем", "ZC_FFPGRANT:ARM_FUNDAMOUNT opened Объем shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Item->Name() + " " + c.Template);
        Log.Events.clear();
        c.Item->OnClick(SubItem(c.Item, c.Template));
        // The second year never opens the stored book: the sheet is shown.
        EXPECT_THAT(Log.Events, ElementsAre(c.Opened));
    }
    EXPECT_EQ(F.Part1SSHelper->Link(), "ZC_FFPGRANT=7;3;1;ARM_PART1_SUM") << "links set first";
    // The budget corrections have no road through the sheets: nothing happens.
    Log.Events.clear();
    F.N7Click(SubItem(F.N7, ""));
    F.N8Click(SubItem(F.N8, "Шаблон"));
    EXPECT_TRUE(Log.Events.empty());
    EXPECT_FALSE(F.N7->Visible());
    EXPECT_FALSE(F.N8->Visible());
}

TEST_F(GrantCalcTest, TheFirstYearsCurrentItemOpensTheStoredBookAfterPreparingTheSheet) {
    CustomCalc = true;
    Log.Stored["ARM_PART1_SUM"] = true;
    // Period 0 is the first year, the only one in which a stored book can win over a missing
    // sheet.
    TfrmZCFFPGrantList& F = Open("7", "3", 0);
    F.mnuPart1Click(SubItem(F.mnuPart1, ""));
    // The sheet is prepared unseen and taken back at once, then the book opens.
    EXPECT_THAT(Log.Events, ElementsAre("ZC_FFPGRANT:ARM_PART1_SUM opened ",
                                        "ZC_FFPGRANT:ARM_PART1_SUM closed",
                                        "XLEdit ARM_PART1_SUM shown"));
    // A part with a sheet of its own opens the sheet.
    Log.SheetExists["ZC_FFPGRANT:ARM_PART1_SUM"] = true;
    Log.Events.clear();
    F.mnuPart1Click(SubItem(F.mnuPart1, ""));
    EXPECT_THAT(Log.Events, ElementsAre("ZC_FFPGRANT:ARM_PART1_SUM opened  shown"));
}

TEST_F(GrantCalcTest, APartWaitsForTheNearestEarlierNamedPart) {
    // Fund 7: part 1 "Выравнивание", part 2 "Сбалансированность", part 3
    // unnamed, part 4 "Резерв". The lines load with sums in parts 1 and 2.
    TfrmZCFFPGrantList& F = Open();
    const std::string PartMessage =
        "Прежде, чем рассчитать суммы этой части, необходимо рассчитать суммы предыдущей видимой части";
    struct Case {
        const char* name;
        int Part;
        int ZeroedPart;       // 0: none
        const char* Negative; // one line's sum of the zeroed part, or null
        bool Runs;
    };
    // Only the nearest earlier part that has a name is looked at. Part 4 skips the unnamed part 3
    // and waits for part 2, but it runs with part 1 at zero. What counts is a sum other than zero,
    // so a single -1 in one line is enough.
    const Case cases[] = {
        {"part 1 never waits", 1, 1, nullptr, true},
        {"part 2 after part 1 with sums", 2, 0, nullptr, true},
        {"part 2 after part 1 without sums", 2, 1, nullptr, false},
        {"one negative sum is enough", 2, 1, "-1", true},
        {"part 4 checks part 2 across the unnamed part 3", 4, 2, nullptr, false},
        {"part 4 with part 2's sums runs", 4, 1, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the edits of the previous case: the changed mark is cleared first, then the lines
        // are loaded again with sums in both parts.
        F.frEditor->SetModified(false);
        F.RefreshData();
        if (c.ZeroedPart != 0)
            SetPartSums(c.ZeroedPart, "0");
        if (c.Negative != nullptr) {
            // The negative sum goes into the last line, so the search for a sum has to reach the
            // end of the list to find it.
            Lines().Last();
            Lines().Edit();
            Lines().FieldByName("PART1_TOTAL")->SetAsString(c.Negative);
            Lines().Post();
        }
        // The cursor is put on the second line on purpose. A check that walked the lines and
        // simply returned to the first one would be caught by the budget comparison below.
        Lines().First();
        Lines().Next();
        const std::string Budget = Lines().FieldByName("ZC_BUDGET_ID")->AsString();
        Log.Events.clear();
        // No case uses part 9, so a run that is accepted must replace the number and a refused one
        // must leave it.
        F.FGlobalPartNo = 9;
        TMenuItem* Sub = SubItem(F.mnuPart[c.Part - 1], "");
        if (c.Runs) {
            F.mnuPart1Click(Sub);
            EXPECT_THAT(Log.Events, ElementsAre("XLEdit ARM_PART" + std::to_string(c.Part) + "_SUM shown"));
            EXPECT_EQ(F.FGlobalPartNo, c.Part);
        } else {
            try {
                F.mnuPart1Click(Sub);
                // Reaching this line means that no exception came; without it a part that ran
                // would pass unnoticed.
                ADD_FAILURE() << "the part ran";
            } catch (const Exception& E) {
                EXPECT_EQ(E.Message(), PartMessage);
            }
            EXPECT_TRUE(Log.Events.empty());
            EXPECT_EQ(F.FGlobalPartNo, 9) << "a refused run changes nothing";
        }
        EXPECT_EQ(Lines().FieldByName("ZC_BUDGET_ID")->AsString(), Budget)
            << "the cursor is back on its line";
    }
}

TEST_F(GrantCalcTest, StagesAreNamedInTheMessageAndEmptyLinesBlock) {
    SysDM().SetSysParam("zelcor.distribution_on_stage", "1");
    // With no lines there is no sum other than zero, so an empty list blocks part 2 just as a list
    // of zeros does.
    LinesReply = "<LIST/>";
    TfrmZCFFPGrantList& F = Open();
    F.FDistributionOnStage = true;
    try {
        // The handler carries the name of part 1, but the sub-item belongs to part 2, and that is
        // the part being run.
        F.mnuPart1Click(SubItem(F.mnuPart2, ""));
        ADD_FAILURE() << "the part ran";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Прежде, чем рассчитать суммы этого этапа, необходимо рассчитать "
                               "суммы предыдущего видимого этапа");
    }
}

} // namespace
