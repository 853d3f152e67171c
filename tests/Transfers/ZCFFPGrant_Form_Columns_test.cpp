// The part, stage and normative columns of the grant workstation on the
// fixture fund: the naming of the pool, the questions about parts and
// stages, the titles, tags and visibility of the columns, the part tabs with
// their stage amounts and the normative columns.

#include "GrantTestKit.h"

#include "Planning/ZC_Utils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace GrantTestKit;
using ::testing::ElementsAre;

// The helpers read the form that the base fixture holds, so a test calls Open first; the tests of
// static naming functions do without it. Expectations are kept as tables of cases, and
// SCOPED_TRACE names the failing row.
class GrantColumnsTest : public GrantTest {
protected:
    // A missing column yields a marker text instead of a null dereference, so the comparison fails
    // with a readable message and the remaining cases still run.
    std::string Title(const std::string& Name) {
        const TColumnEh* C = GridColumn(Name);
        return C == nullptr ? "<no column>" : C->Title()->Caption();
    }
    // Part counts from 1 while cdsFund counts from 0. Each field of the part's stage dataset
    // becomes name:label:ro or rw:value, taken from the current record, so one list comparison
    // covers the set of fields, their order, captions, editability and amounts.
    std::vector<std::string> StageFields(int Part) {
        std::vector<std::string> Names;
        for (TField* F : Form().cdsFund[static_cast<size_t>(Part - 1)]->Fields())
            Names.push_back(F->FieldName() + ":" + F->DisplayLabel() + ":" +
                            (F->ReadOnly() ? "ro" : "rw") + ":" + F->AsString());
        return Names;
    }
};

// Each part owns ten consecutive columns, two for each of five stages: number = (part - 1) * 10 +
// (stage - 1) * 2 + pair. Part 3, stage 2, pair 2 gives 20 + 2 + 2 = 24. The cases include both
// ends of the range, 1 and 50.
TEST_F(GrantColumnsTest, StageColumnsAreNumberedByPartStageAndPair) {
    struct Case {
        int part, stage, pair;
        const char* name;
    };
    const Case cases[] = {
        {1, 1, 1, "PART1_TOTAL"},  {1, 1, 2, "PART2_TOTAL"},  {1, 3, 1, "PART5_TOTAL"},
        {1, 5, 2, "PART10_TOTAL"}, {2, 1, 1, "PART11_TOTAL"}, {3, 2, 2, "PART24_TOTAL"},
        {5, 5, 1, "PART49_TOTAL"}, {5, 5, 2, "PART50_TOTAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TfrmZCFFPGrantList::GetStageSubColumnFieldName(c.part, c.stage, c.pair), c.name);
        // The form's own function counts the pair from 0, the list's from 1; both have to arrive
        // at the same column name.
        EXPECT_EQ(ZCFFPGrant_Form::GetStageFieldName(c.part, c.stage, c.pair - 1), c.name);
    }
    // Here the number is the part itself, not a position in the pool: PART3_SUM belongs to part 3,
    // whereas PART3_TOTAL is stage 2 of part 1.
    EXPECT_EQ(TfrmZCFFPGrantList::GetPartSumFieldName(3), "PART3_SUM");
    EXPECT_EQ(TfrmZCFFPGrantList::GetLevellingFieldName(2), "LEVELLING2_TOTAL");
    EXPECT_EQ(TfrmZCFFPGrantList::GetNormSumFieldName(), "NORM1_SUM");
}

// The list is built in a fixed order: the _TOTAL names from 1 to count that are not shown, then
// the plain and _DELTA names of each number up to count, then the extra columns of the prefix.
// Showing PART1_TOTAL therefore still leaves PART1 and PART1_DELTA hidden.
TEST_F(GrantColumnsTest, HiddenNamesAreThePoolColumnsNotShown) {
    struct Case {
        const char* name;
        std::string shown;
        std::string prefix;
        int count;
        std::string hidden;
    };
    // The lower-case part2_sum still keeps PART2_SUM out of the result, so shown names match
    // regardless of case. The extras don't depend on count: PART brings five sums, NORM one,
    // LEVELLING five totals. That is why LEVELLING2_TOTAL occurs twice with a count of 2, and
    // callers have to accept duplicates.
    const Case cases[] = {
        {"parts", "PART1_TOTAL;part2_sum", "PART", 3,
         "PART2_TOTAL;PART3_TOTAL;PART1;PART1_DELTA;PART2;PART2_DELTA;PART3;PART3_DELTA;"
         "PART1_SUM;PART3_SUM;PART4_SUM;PART5_SUM"},
        {"normatives", "NORM1_TOTAL", "NORM", 2,
         "NORM2_TOTAL;NORM1;NORM1_DELTA;NORM2;NORM2_DELTA;NORM1_SUM"},
        {"normative sum shown", "NORM1_SUM", "NORM", 1, "NORM1_TOTAL;NORM1;NORM1_DELTA"},
        {"levelling", "LEVELLING1_TOTAL", "LEVELLING", 2,
         "LEVELLING2_TOTAL;LEVELLING1;LEVELLING1_DELTA;LEVELLING2;LEVELLING2_DELTA;"
         "LEVELLING2_TOTAL;LEVELLING3_TOTAL;LEVELLING4_TOTAL;LEVELLING5_TOTAL"},
        {"nothing", "", "OTHER", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TfrmZCFFPGrantList::GetHiddenFieldNames(c.shown, c.prefix, c.count), c.hidden);
    }
}

// The fund has a gap at part 3, which answers with an empty name and is not visible. Questions
// about an absent part or stage return empty values rather than raising.
TEST_F(GrantColumnsTest, FundStructureAnswersThePartAndStageQuestions) {
    TfrmZCFFPGrantList& F = Open();
    EXPECT_EQ(F.GetPartName(1), "Выравнивание");
    EXPECT_EQ(F.GetPartName(2), "Сбалансированность") << "trimmed";
    EXPECT_EQ(F.GetPartName(3), "");
    EXPECT_TRUE(F.PartVisible(2));
    EXPECT_FALSE(F.PartVisible(3));
    EXPECT_TRUE(F.ShowStages(1));
    EXPECT_FALSE(F.ShowStages(2));
    EXPECT_TRUE(F.ShowStages(4)) << "class names compare without regard to case";
    EXPECT_EQ(F.GetStageName(1, 2), "Этап 2");
    EXPECT_EQ(F.GetStageName(1, 3), "");
    struct Case {
        int part;
        int lastStage;
        int previous;
    };
    // A value of -1 means there is none. The previous part skips the gap, so part 4 follows part
    // 2. Part 1 answers stage 2 although stage 4 has columns as well, so the result is not simply
    // the highest stage number.
    const Case cases[] = {{1, 2, -1}, {2, -1, 1}, {3, -1, 2}, {4, -1, 2}, {5, -1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        EXPECT_EQ(F.GetLastVisibleStage(c.part), c.lastStage);
        EXPECT_EQ(F.GetPreviousPartNo(c.part), c.previous);
    }
}

// A title is a path whose levels are separated by "|". The tag on the field tells the kinds apart:
// 1 for a grant amount, 2 for a provision level, 0 for the rest. Pool columns that the fund does
// not use keep their field name as title and tag 0.
TEST_F(GrantColumnsTest, PartsStagesAndLevelsGetTheirTitlesTagsAndVisibility) {
    TfrmZCFFPGrantList& F = Open();
    // The trailing space is part of the expected title; the comparison is exact, so trimming it
    // here would fail the level columns.
    const std::string Level = "Уровень расчетной бюджетной обеспеченности после получения дотаций ";
    struct Case {
        const char* field;
        bool shown;
        std::string title;
        int tag;
    };
    // Stage 3 of part 1 is absent, so its PART5_TOTAL stays unused while stage 4 still takes PART7
    // and PART8: numbers are never closed up. Parts without stages use just their first pair and
    // drop the stage level from the title. PART2_SUM gets a title but stays hidden, unlike the sum
    // of part 1 with its stages.
    const Case cases[] = {
        {"PART1_TOTAL", true, "Выравнивание|Этап 1|Дотации", 1},
        {"PART2_TOTAL", true, "Выравнивание|Этап 1|" + Level, 2},
        {"PART3_TOTAL", true, "Выравнивание|Этап 2|Дотации", 1},
        {"PART4_TOTAL", true, "Выравнивание|Этап 2|" + Level, 2},
        {"PART5_TOTAL", false, "PART5_TOTAL", 0},
        {"PART7_TOTAL", true, "Выравнивание|Этап 4|Дотации", 1},
        {"PART8_TOTAL", true, "Выравнивание|Этап 4|" + Level, 2},
        {"PART1_SUM", true, "Выравнивание|Итоговая сумма дотаций", 0},
        {"PART11_TOTAL", true, "Сбалансированность|Дотации", 1},
        {"PART12_TOTAL", true, "Сбалансированность|" + Level, 2},
        {"PART13_TOTAL", false, "PART13_TOTAL", 0},
        {"PART2_SUM", false, "Сбалансированность|Сумма дотаций", 0},
        {"PART21_TOTAL", false, "PART21_TOTAL", 0},
        {"PART31_TOTAL", true, "Резерв|Дотации", 1},
        {"PART32_TOTAL", true, "Резерв|" + Level, 2},
        {"LEVELLING1_TOTAL", true, "Выравнивание|Объем недостающих средств до выравнивания", 0},
        {"LEVELLING3_TOTAL", false, "LEVELLING3_TOTAL", 0},
        {"RelBudgProvision_ARM_LU", true,
         "Уровень расчетной бюджетной обеспеченности после распределения дотации из ФФП", 0},
        {"PART1", false, "PART1", 0},
        {"PART1_DELTA", false, "PART1_DELTA", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(ColumnShown(c.field), c.shown);
        // A field need not have a grid column, in which case there is no title to compare. The
        // visibility and tag checks still apply.
        if (GridColumn(c.field) != nullptr) {
            EXPECT_EQ(Title(c.field), c.title);
        }
        EXPECT_EQ(Field(c.field)->Tag(), c.tag);
    }
    // By the numbering rule, PART4_TOTAL is part 1, stage 2, pair 2, and PART32_TOTAL is part 4,
    // stage 1, pair 2 (30 + 0 + 2).
    EXPECT_EQ(F.FActiveStageField, Field("PART4_TOTAL")) << "stage 2 is the active one";
    EXPECT_EQ(F.FActiveStageFieldForRank, Field("PART32_TOTAL")) << "the last part without stages";
    // The shown columns follow one another in the order of the parts.
    EXPECT_EQ(GridColumn("PART2_TOTAL")->Index(), GridColumn("PART1_TOTAL")->Index() + 1);
    // The levelling column of a part stands directly before that part's grant columns, hence
    // between the sum of part 1 and the first column of part 2.
    EXPECT_EQ(GridColumn("LEVELLING2_TOTAL")->Index(), GridColumn("PART1_SUM")->Index() + 1);
    EXPECT_EQ(GridColumn("PART11_TOTAL")->Index(), GridColumn("LEVELLING2_TOTAL")->Index() + 1);
    EXPECT_EQ(GridColumn("PART2_TOTAL")->Footer()->ValueType(), fvtNon) << "levels are not summed";
    // The numbers in the set are the same as the tags checked above: 1 picks grant amounts, 2 adds
    // the levels. Names come back in column order, and the absent stage 3 leaves no entry.
    EXPECT_EQ(F.GetPartFieldNames(1, {1}), "PART1_TOTAL;PART3_TOTAL;PART7_TOTAL");
    EXPECT_EQ(F.GetPartFieldNames(1, {1, 2}),
              "PART1_TOTAL;PART2_TOTAL;PART3_TOTAL;PART4_TOTAL;PART7_TOTAL;PART8_TOTAL");
}

// The arrays of tabs, boxes and menu items have a slot for each of the five parts, present or not,
// so the slot is part - 1 even after the gap. Captions are compared just for parts that have a
// tab. Part 4 answers true to ShowStages, yet its stage box is hidden.
TEST_F(GrantColumnsTest, PartTabsAndCalculationMenuFollowTheParts) {
    TfrmZCFFPGrantList& F = Open();
    struct Case {
        int part;
        bool tab;
        std::string caption;
        bool stages;
        std::string menu;
    };
    const Case cases[] = {
        {1, true, "Выравнивание (1000,00)", true, "Рассчитать Выравнивание"},
        {2, true, "Сбалансированность (500,50)", false, "Рассчитать Сбалансированность"},
        {3, false, "", false, ""},
        {4, true, "Резерв (0,00)", false, "Рассчитать Резерв"},
        {5, false, "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const size_t I = static_cast<size_t>(c.part - 1);
        EXPECT_EQ(F.tsFund[I]->TabVisible(), c.tab);
        if (c.tab) {
            EXPECT_EQ(F.tsFund[I]->Caption(), c.caption);
        }
        EXPECT_EQ(F.gbxFund[I]->Visible(), c.stages);
        EXPECT_EQ(F.mnuPart[I]->Visible(), c.tab);
        if (c.tab) {
            EXPECT_EQ(F.mnuPart[I]->Caption(), c.menu);
        }
    }
    EXPECT_EQ(F.gbxFund[0]->Caption(), "Этапы распределения");
    EXPECT_TRUE(F.pnlFunds->Visible());

    // A share of 12.5 % of 1000 is 125 and read-only; the other stages keep the record's amounts.
    EXPECT_THAT(StageFields(1),
                ElementsAre("ID:ID:rw:1", "PART1_AMT_1:Этап 1 (12.5%):ro:125",
                            "PART1_AMT_2:Этап 2:rw:300", "PART1_AMT_4:Этап 4:rw:20"));
    EXPECT_EQ(F.cdsFund[0]->RecordCount(), 1);
    auto* Amount = dynamic_cast<TNumericField*>(F.cdsFund[0]->FieldByName("PART1_AMT_2"));
    ASSERT_NE(Amount, nullptr);
    // The three sections format positive, negative and zero values, so a zero amount reads 0.00
    // instead of being blank.
    EXPECT_EQ(Amount->DisplayFormat(), ",0.00;-,0.00;0.00");

    // Setting the flag alone is not what the test relies on: the caption is checked after
    // VisualizeFundParts has run again, here with an empty element.
    F.FDistributionOnStage = true;
    F.VisualizeFundParts(XmlElement());
    EXPECT_EQ(F.gbxFund[0]->Caption(), "Части фонда");
}

// The flag goes into the fund's record before Open, because the columns are laid out while the
// form opens. Each part is then reduced to its grant column, whose title shrinks to the bare part
// name while tag 1 stays, so lookups by tag still find it.
TEST_F(GrantColumnsTest, WithoutTheProvisionViewNoStagesAndNoLevelsShow) {
    SetFundFlag("NO_BUDGPROVISION", "1");
    TfrmZCFFPGrantList& F = Open();
    EXPECT_FALSE(F.gbxFund[0]->Visible());
    EXPECT_EQ(Title("PART1_TOTAL"), "Выравнивание");
    EXPECT_EQ(Field("PART1_TOTAL")->Tag(), 1);
    for (const char* Hidden : {"PART2_TOTAL", "PART3_TOTAL", "PART12_TOTAL", "LEVELLING1_TOTAL",
                               "RelBudgProvision_ARM_LU", "PART1_SUM"})
        EXPECT_FALSE(ColumnShown(Hidden)) << Hidden;
    EXPECT_TRUE(ColumnShown("PART11_TOTAL"));
    // Without level columns both pointers are null, so code that uses the active stage field has
    // to allow for that.
    EXPECT_EQ(F.FActiveStageField, nullptr);
    EXPECT_EQ(F.FActiveStageFieldForRank, nullptr);
}

// Normative n takes two pool columns: the rate in NORM(2n-1) with tag 5 and the sum in NORM(2n)
// with tag 4. The second normative thus gets NORM3 and NORM4, and NORM5 stays unused with its
// field name as title.
TEST_F(GrantColumnsTest, NormativesGetARateAndASumColumnEach) {
    TfrmZCFFPGrantList& F = Open();
    const std::string Base = "Средства по дополнительному нормативу|";
    struct Case {
        const char* field;
        bool shown;
        std::string title;
        int tag;
    };
    const Case cases[] = {
        {"NORM1_TOTAL", true, Base + "НДФЛ (001.202.012)|Норматив", 5},
        {"NORM2_TOTAL", true, Base + "НДФЛ (001.202.012)|Сумма", 4},
        {"NORM3_TOTAL", true, Base + "ЕСХН (182.10503010010000110.110)|Норматив", 5},
        {"NORM4_TOTAL", true, Base + "ЕСХН (182.10503010010000110.110)|Сумма", 4},
        {"NORM5_TOTAL", false, "NORM5_TOTAL", 0},
        {"NORM1_SUM", true, Base + "Итого", 0},
        {"ADITIONALNORM_TOTAL", false, "Средства по дополнительному нормативу", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(ColumnShown(c.field), c.shown);
        EXPECT_EQ(Title(c.field), c.title);
        EXPECT_EQ(Field(c.field)->Tag(), c.tag);
    }
    EXPECT_TRUE(F.FShowAddNormExtended);
    EXPECT_TRUE(F.mnuAddNorm->Visible());
    EXPECT_EQ(F.FNormsXML.FirstChildElement().GetAttribute("AddNormTaxName"), "НДФЛ (001.202.012)");
    // Rates of different normatives cannot be added up meaningfully, so the rate column has no
    // footer total.
    EXPECT_EQ(GridColumn("NORM1_TOTAL")->Footer()->ValueType(), fvtNon);
    // The argument holds tags, not positions: 4 selects the sum columns, which are the even ones.
    EXPECT_EQ(F.GetNormFieldNames({4}), "NORM2_TOTAL;NORM4_TOTAL");
}

// The single column is the fallback when normatives are switched on but no line describes them.
// With the flag off, neither it nor the detailed columns appear.
TEST_F(GrantColumnsTest, SingleNormativeColumnShowsForAFundWithoutNormativeLines) {
    struct Case {
        const char* name;
        std::string isNorms;
        std::string reply;
        bool single;
    };
    // The comment is a child node but not an element, so it must not count as a normative line.
    const Case cases[] = {
        {"normatives element without lines", "1", "<ZC_FFPGRANT><ZC_FUND_LINE1/></ZC_FFPGRANT>",
         true},
        {"a comment only", "1",
         "<ZC_FFPGRANT><ZC_FUND_LINE1><!-- нет --></ZC_FUND_LINE1></ZC_FFPGRANT>", true},
        {"no normatives", "0", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is reloaded for each case so that the flag written by the previous one does
        // not carry over. Flag and reply both have to be in place before Open.
        PlanningDM().ndsZCFund->PutXMLData(StoreXML("ZC_FUNDS"));
        SetFundFlag("IS_NORMS", c.isNorms);
        NormsReply = c.reply;
        TfrmZCFFPGrantList& F = Open();
        EXPECT_EQ(ColumnShown("ADITIONALNORM_TOTAL"), c.single);
        EXPECT_FALSE(ColumnShown("NORM1_TOTAL"));
        EXPECT_FALSE(ColumnShown("NORM1_SUM"));
        EXPECT_FALSE(F.mnuAddNorm->Visible());
        EXPECT_FALSE(F.FShowAddNormExtended);
        // The module is let go and the pending releases are processed, so the next pass opens a
        // new form. F refers to the form of this pass and must not be used beyond this point.
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }
}

// The field stores a fraction but shows and accepts a percentage: 0.15 reads as 15,0000, and
// typing 7,5 stores 0,075. Text that is no number becomes zero instead of raising an error.
TEST_F(GrantColumnsTest, NormativeRateIsShownAndTypedAsAPercentage) {
    Open();
    TField* Rate = Field("NORM1_TOTAL");
    Lines().First();
    EXPECT_EQ(Rate->DisplayText(), "15,0000") << "0.15 in a field of four decimals";
    Lines().Edit();
    Rate->SetText("7,5");
    EXPECT_EQ(Rate->AsString(), "0,075");
    Rate->SetText("не число");
    EXPECT_EQ(Rate->AsBCD(), TBcd());
    // Cancel drops the typed rates, so the line keeps its stored value.
    Lines().Cancel();
}

// A share-based stage amount follows a change of its part amount at once.
TEST_F(GrantColumnsTest, ShareBasedStageAmountsFollowThePartAmount) {
    // Both ways of changing the amount are covered, by code and by typing. The share is recomputed
    // from the new part amount: 12.5 % of 2000 is 250, and of 1000,5 it is 125,0625, with all four
    // decimals kept. Stages without a share keep their amounts.
    TfrmZCFFPGrantList& F = Open();
    Module->Show();
    F.edtFund[0]->SetValue(Currency(2000));
    EXPECT_THAT(StageFields(1),
                ElementsAre("ID:ID:rw:1", "PART1_AMT_1:Этап 1 (12.5%):ro:250",
                            "PART1_AMT_2:Этап 2:rw:300", "PART1_AMT_4:Этап 4:rw:20"));
    EXPECT_EQ(F.tsFund[0]->Caption(), "Выравнивание (2000,00)");
    F.pcFund->SetActivePage(F.tsFund[0]);
    ASSERT_TRUE(F.edtFund[0]->TypeByUser("1000,5"));
    EXPECT_EQ(F.cdsFund[0]->FieldByName("PART1_AMT_1")->AsString(), "125,0625");
}

// Text that is no number empties the amount rather than blocking the post.
TEST_F(GrantColumnsTest, TypedStageAmountsAreKeptOrEmptiedAndMarkTheLines) {
    TfrmZCFFPGrantList& F = Open();
    TNDataSet* Stages = F.cdsFund[0];
    TField* Amount = Stages->FieldByName("PART1_AMT_2");
    struct Case {
        const char* typed;
        std::string stored;
    };
    const Case cases[] = {{"150,5", "150,5"}, {"сто", ""}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The mark is cleared for each case, so every post has to set it again. The last case
        // posts an empty text over an already empty amount and still marks the lines.
        F.frEditor->SetModified(false);
        Stages->Edit();
        Amount->SetText(c.typed);
        Stages->Post();
        EXPECT_EQ(Amount->AsString(), c.stored);
        EXPECT_TRUE(F.frEditor->Modified());
    }
    // One row per part tab: a further one is refused silently.
    EXPECT_THROW(Stages->Append(), EAbort);
    EXPECT_EQ(Stages->RecordCount(), 1);
}

// Dropping the decimals is meant for money columns. A level or a rate would lose its meaning as a
// whole number, so the columns with tags 2 and 5 keep their own formats.
TEST_F(GrantColumnsTest, NoFractionFormatKeepsLevelsAndRates) {
    TfrmZCFFPGrantList& F = Open();
    F.SetNoFracFormat();
    const std::string NoFraction = ZC_Utils::MakeDisplayFormat(0, false);
    for (const char* Name : {"PART1_TOTAL", "PART11_TOTAL", "PART1_SUM", "NORM2_TOTAL", "NORM1_SUM",
                             "NEGTRANSFERTAMOUNT_TOTAL"})
        EXPECT_EQ(dynamic_cast<TNumericField*>(Field(Name))->DisplayFormat(), NoFraction) << Name;
    for (const char* Name : {"PART2_TOTAL", "NORM1_TOTAL"})
        EXPECT_NE(dynamic_cast<TNumericField*>(Field(Name))->DisplayFormat(), NoFraction) << Name;
}

} // namespace
