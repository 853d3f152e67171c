// The cell templates of the grant's sheets: the formula and function texts
// each builder writes, compared whole, on small inputs.

#include "Transfers/ZCFFPGrantCellTemplates.h"

#include "platform/rtl/Classes.h"
#include "platform/spreadsheet/SsFormula.h"
#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ZCFFPGrantCellTemplates;

// Reads one named entry back from the text list, so the tests see templates that have passed
// through saving and loading, not the builder's objects.
TSSCoords Entry(const TStringList& List, const std::string& Name) {
    TSSCoords Coords;
    Coords.LoadFromString(List, Name);
    return Coords;
}

// Keeps the stored order and does not sort, so the expected lists also fix where the negative,
// hidden columns stand among the visible ones.
std::vector<int> Columns(const TSSCoords& Coords) {
    std::vector<int> Result;
    for (const auto& C : Coords)
        Result.push_back(C->Column());
    return Result;
}

// Throws for an absent column, which fails the test with the column's number instead of
// dereferencing null.
const TSSCoord& At(const TSSCoords& Coords, int Column) {
    const TSSCoord* C = Coords.getByColumn(Column);
    if (C == nullptr)
        throw std::runtime_error("no column " + std::to_string(Column));
    return *C;
}

// In order, these values end up in NAME_ZC_VER, NAME_ZC_FUND, NAME_COMBOBOX and NAME_SP_VERTREE of
// the function parameters.
const TFilterValues Filter{"3", "7", "1", "15"};

// Line number 3 gives this normative the fields NORM3_TOTAL and NORM4_TOTAL. Its one-digit KESD
// code also exercises the padding in captions.
TNormative Ndfl() {
    return ReadNormative(Xmlutils::LoadFromXML(
        R"(<NORM CAPTION="НДФЛ" KD_CODE="1010200001" KADMD_CODE="182" KESD_CODE="1" LINE_NUMBER="3"/>)"));
}

// Line number 5 keeps its fields, NORM5_TOTAL and NORM6_TOTAL, clear of the pair used by the
// normative above.
TNormative Excise() {
    return ReadNormative(Xmlutils::LoadFromXML(
        R"(<NORM CAPTION="Акцизы" KD_CODE="1030200001" KADMD_CODE="100" KESD_CODE="110" LINE_NUMBER="5"/>)"));
}

// Expected only where the function of column -1 is numbered 1. The additional normative sheet
// numbers it 0 and therefore spells out its own text.
const char* const ChildFunc = "NAME=FUNC_NAME_1,\"CAPTION=Подчинённые бюджеты\","
                              "ID=FUNC_PL_BUDGLEVEL_CHILDREN,\"PARAMS=NAME_BUDGLEVEL=5\"";

TEST(GrantCellTemplates, ColumnLettersAndNormativeNames) {
    // Letters counts from zero, as the template columns do: column 2 is C, 25 is Z and 26 starts
    // the two-letter names. Every formula expected below can be read with this rule.
    EXPECT_EQ(Letters(0), "A");
    EXPECT_EQ(Letters(2), "C");
    EXPECT_EQ(Letters(26), "AA");
    // A hidden column is referred to by its negative number between percent signs, not by a
    // letter.
    EXPECT_EQ(HiddenRef(3), "%-3%");
    // The number in the field name is the line number plus the offset, here 3 + 0 and 3 + 1.
    EXPECT_EQ(NormTotalFieldName(3, 0), "NORM3_TOTAL");
    EXPECT_EQ(NormTotalFieldName(3, 1), "NORM4_TOTAL");

    struct Case {
        const char* name;
        const char* xml;
        const char* caption;
        int line;
    };
    // The caption joins KADMD, KD and KESD with dots. The outer two are padded with zeros to three
    // digits and never cut, so 18 becomes 018 and 1820 stays; KD is taken as it is, even when
    // empty. A line number that is absent or is no number reads as 1.
    const Case cases[] = {
        {"padded", R"(<N CAPTION="НДФЛ" KD_CODE="101" KADMD_CODE="18" KESD_CODE="1" LINE_NUMBER="2"/>)",
         "НДФЛ (018.101.001)", 2},
        {"empty codes", R"(<N CAPTION="Налог" KD_CODE="" LINE_NUMBER="x"/>)", "Налог (000..000)", 1},
        {"long code kept", R"(<N CAPTION="Н" KD_CODE="1" KADMD_CODE="1820" KESD_CODE="0110"/>)",
         "Н (1820.1.0110)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TNormative N = ReadNormative(Xmlutils::LoadFromXML(c.xml));
        EXPECT_EQ(NormCaption(N), c.caption);
        EXPECT_EQ(N.LineNumber, c.line);
    }
}

TEST(GrantCellTemplates, FunctionTextsQuoteTheirEntriesAndDropEmptyValues) {
    // An entry is quoted as a whole when its text has a space or a quote, and quotes inside it are
    // doubled. That is why CAPTION is quoted here, while the one-word caption further down is not.
    EXPECT_EQ(FuncText(4, "Объем средств", "FUNC_CUSTOM"),
              "NAME=FUNC_NAME_4,\"CAPTION=Объем средств\",ID=FUNC_CUSTOM");
    EXPECT_EQ(FuncText(2, "Налог \"А\"", "FUNC_CUSTOM"),
              "NAME=FUNC_NAME_2,\"CAPTION=Налог \"\"А\"\"\",ID=FUNC_CUSTOM");

    TSSCoord Coord(3);
    Coord.SetCaption("Прогноз");
    // The 2 is the function number and the 1 goes to NAME_STRING. PARAMS is itself a
    // comma-separated list, so it has to be quoted to remain one entry of the outer text.
    SetPlanInLineSumsFunc(Coord, 2, 1, Ndfl(), Filter);
    EXPECT_EQ(Coord.Func(), "NAME=FUNC_NAME_2,CAPTION=Прогноз,ID=FUNC_ZCFFP_PLANINLINESUMS,"
                            "\"PARAMS=NAME_ZC_VER=3,NAME_ZC_FUND=7,NAME_COMBOBOX=1,"
                            "NAME_SP_VERTREE=15,NAME_STRING=1,NAME_KD=1010200001,NAME_KESD=1,"
                            "NAME_KADMD=182\"");
    // A version without INCVER_ID and a normative without KESD and KADMD codes.
    TNormative Bare = Ndfl();
    // An empty value drops its whole NAME_ pair, as happens to NAME_SP_VERTREE, NAME_KESD and
    // NAME_KADMD. The text "0" is not empty, so NAME_COMBOBOX=0 and NAME_STRING=0 stay.
    Bare.KESD.clear();
    Bare.KADMD.clear();
    SetPlanInLineSumsFunc(Coord, 2, 0, Bare, {"3", "7", "0", ""});
    EXPECT_EQ(Coord.Func(), "NAME=FUNC_NAME_2,CAPTION=Прогноз,ID=FUNC_ZCFFP_PLANINLINESUMS,"
                            "\"PARAMS=NAME_ZC_VER=3,NAME_ZC_FUND=7,NAME_COMBOBOX=0,"
                            "NAME_STRING=0,NAME_KD=1010200001\"");
    // This function takes only the third filter value and the KD code. The version, the fund and
    // the other two codes do not enter its parameters.
    SetPlanInNormAssignFunc(Coord, 5, "NORM_SUBJECT", Ndfl(), Filter);
    EXPECT_EQ(Coord.Func(), "NAME=FUNC_NAME_5,CAPTION=Прогноз,ID=FUNC_ZCFFP_PLANINNORMASSIGN,"
                            "\"PARAMS=NAME_COMBOBOX=1,NAME_STRING=NORM_SUBJECT,NAME_KD=1010200001\"");
}

TEST(GrantCellTemplates, ChildBudgetAndSubordinateBlocks) {
    TStringList List;
    BuildSubordinateCellTemplates(true, List);
    const TSSCoords Main = Entry(List, CellTemplatesEntry);
    // Column 1 holds the budget level and -1 the child budgets. Column 2 is the value shown, and
    // -2 is its hidden copy for the subordinate budgets.
    EXPECT_EQ(Columns(Main), (std::vector<int>{1, -1, 2, -2}));
    EXPECT_EQ(List.IndexOfName(ExtraSectionEntry), -1);

    const TSSCoord& Level = At(Main, 1);
    EXPECT_EQ(Level.Caption(), "Уровень бюджета");
    EXPECT_EQ(Level.KeyName(), "NAME_BUDGLEVEL");
    EXPECT_EQ(Level.KeyField(), "BUDGET_LEVEL");
    EXPECT_EQ(Level.KeyDBField(), "BUDGET_LEVEL");
    EXPECT_FALSE(Level.Visible());
    const TSSCoord& Children = At(Main, -1);
    EXPECT_EQ(Children.Caption(), "Подчинённые бюджеты");
    EXPECT_FALSE(Children.Visible());
    EXPECT_EQ(Children.Func(), ChildFunc);

    const TSSCoord& Value = At(Main, 2);
    EXPECT_EQ(Value.Caption(), "");
    // Entry 5 replaces the cell with a sum of column -2 over the rows whose column -1 equals this
    // row's own. The outer quotes and the doubled inner ones belong to the list format, and the
    // empty item before the comma is part of the expected text.
    EXPECT_EQ(Value.RowFormulas(),
              "\",5==SUMIF(%-1%$1:%-1%$65536';CONCATENATE(\"\"=\"\";%-1%%ROW_INDEX%);"
              "%-2%$1:%-2%$65536)\"");
    EXPECT_EQ(Value.RowStyle(), "\",5=STYLE_FONT_STYLE=STYLE_FONT_STYLE_BOLD\"");
    // Column C is summed only where the hidden column -2 is not zero. If two subordinate rows hold
    // 10 and 20 and their summary row holds 30 with a hidden 0, the total is 30 and not 60.
    EXPECT_EQ(Value.TotalsFormula(),
              "=SUMIF(%PRIMARY_SHEET%!$%-2%$1:$%-2%$65536;\"<>0\";%PRIMARY_SHEET%!$C$1:$C$65536)");
    const TSSCoord& Sub = At(Main, -2);
    EXPECT_EQ(Sub.Caption(), ". Значения подведомственных.");
    EXPECT_FALSE(Sub.Visible());
    EXPECT_EQ(Sub.Func(), "NAME=FUNC_NAME_2,\"CAPTION=. Значения подведомственных.\",ID=FUNC_CUSTOM");
    // The hidden column copies column 2, whose letter is C.
    EXPECT_EQ(Sub.Formula(), "=C1");
    // In the rows where column 2 is itself a sum over column -2, the copy is replaced by 0.
    // Otherwise the two columns would refer to each other in a circle, and the totals would count
    // the summary row again.
    EXPECT_EQ(Sub.RowFormulas(), "\",5==0\"");

    TStringList Untouched;
    // With the flag off the list must stay without entries, not gain an empty one.
    BuildSubordinateCellTemplates(false, Untouched);
    EXPECT_EQ(Untouched.Count(), 0);
}

TEST(GrantCellTemplates, AQuoteInACaptionDoesNotEndTheHandWrittenEntry) {
    TSSCoords Main;
    TSSCoord& Value = Main.Add(4, "Налог \"А\"");
    // The 3 becomes hidden column -3 and the 7 becomes the function number. The hidden caption is
    // the visible one with a fixed ending added.
    AddSubordinateValues(Main, Value, 3, 7);
    EXPECT_EQ(At(Main, -3).Func(),
              "NAME=FUNC_NAME_7,\"CAPTION=Налог \"\"А\"\". Значения подведомственных.\","
              "ID=FUNC_CUSTOM");
    // Reading the text back must undo the doubling. An undoubled quote would end the entry early
    // and cut the caption short.
    EXPECT_EQ(SsFormula::ReadFunction(At(Main, -3).Func()).Caption, "Налог \"А\". Значения подведомственных.");
}

TPartSheet PartWithoutStages() {
    TPartSheet S;
    S.PartNo = 2;
    S.PartName = "Часть 2";
    S.Ranks = true;
    S.ProvisionBefore = "PART2_TOTAL";
    // Even a part without stages has one stage record, because that record carries the field names
    // of the grant and of the provision after it. Its empty name adds no level to the captions.
    S.Stages = {{"", false, "PART11_TOTAL", "PART12_TOTAL"}};
    return S;
}

TEST(GrantCellTemplates, PartSheetWithoutStages) {
    TStringList List;
    BuildPartCellTemplates(PartWithoutStages(), List);
    const TSSCoords Main = Entry(List, CellTemplatesEntry);
    // The sheet is not by fund, so there are neither key columns 1 and -1 nor hidden copies. Ranks
    // adds columns 3 and 4, which moves the levelling amount to column 5.
    EXPECT_EQ(Columns(Main), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
    struct Case {
        int column;
        const char* caption;
        const char* field;
        bool readOnly;
    };
    const Case cases[] = {
        {2, "Уровень расчетной бюджетной обеспеченности до получения дотации из ФФП", "PART2_TOTAL", true},
        {3, "Ранг (место) до выравнивания", "RankBeforeLevelling_Calc", true},
        {4, "Ранг (место) после выравнивания", "RankAfterLevelling_Calc", true},
        {5, "Часть 2|Объем недостающих средств до выравнивания", "LEVELLING2_TOTAL", false},
        {6, "Часть 2|Дотации", "PART11_TOTAL", false},
        {7, "Часть 2|Уровень расчетной бюджетной обеспеченности после получения дотаций", "PART12_TOTAL", false},
        {8, "Часть 2|Итоговая сумма дотаций", "PART2_SUM", true},
    };
    // The part number 2 is built into LEVELLING2_TOTAL and PART2_SUM, whereas the provision and
    // grant fields are taken as given in the part description.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const TSSCoord& C = At(Main, c.column);
        EXPECT_EQ(C.Caption(), c.caption);
        EXPECT_EQ(C.AmountField(), c.field);
        EXPECT_EQ(C.ReadOnly(), c.readOnly);
        EXPECT_EQ(C.PropertyType(), 0);
        EXPECT_EQ(C.RowFormulas(), "");
    }
    // G is column 6, the single grant column. The texts are compared whole, so the space after the
    // semicolon counts, and the formula for several stages has none.
    EXPECT_EQ(At(Main, 8).Formula(), "=ROUND(G1; 2)");

    const TSSCoords Extra = Entry(List, ExtraSectionEntry);
    ASSERT_EQ(Columns(Extra), (std::vector<int>{0, 1}));
    EXPECT_EQ(At(Extra, 0).AmountField(), "PARTLEVELLING2");
    EXPECT_FALSE(At(Extra, 0).ReadOnly());
    // The function number is not the item number: item 0 starts at 4 here and at 7 on the staged
    // sheet below.
    EXPECT_EQ(At(Extra, 0).Func(), "NAME=FUNC_NAME_4,\"CAPTION=Критерий выравнивания\",ID=FUNC_CUSTOM");
    EXPECT_EQ(At(Extra, 1).AmountField(), "PARTAMOUNT2");
    EXPECT_EQ(At(Extra, 1).Func(), "NAME=FUNC_NAME_5,\"CAPTION=Объем средств\",ID=FUNC_CUSTOM");
}

TEST(GrantCellTemplates, PartSheetWithStagesByFund) {
    TPartSheet S;
    S.PartNo = 1;
    S.PartName = "Часть 1";
    S.ByFund = true;
    S.ProvisionBefore = "BUDGPROVISION_TOTAL";
    S.ShowsStages = true;
    // The stages take their columns in the order 1, 3, 2. Stage 1 gets columns 4 and 5, stage 3
    // gets 6 and 7, and stage 2 gets 8 and 9, each as a grant followed by the provision after it.
    S.Stages = {{"Этап 1", false, "PART1_TOTAL", "PART2_TOTAL"},
                {"Этап 2", true, "PART3_TOTAL", "PART4_TOTAL"},
                {"Этап 3", false, "PART5_TOTAL", "PART6_TOTAL"}};
    // Each tab field becomes one more sheet-level item after the two fixed ones, so the second is
    // item 3 with function number 7 + 3 = 10.
    S.TabFields = {{"PART1_AMT_1", "Этап 1"}, {"PART1_AMT_2", "Этап 2"}};
    TStringList List;
    BuildPartCellTemplates(S, List);
    const TSSCoords Main = Entry(List, CellTemplatesEntry);
    EXPECT_EQ(Columns(Main), (std::vector<int>{2, 1, -1, 3, -2, 4, -3, 5, 6, -4, 7, 8, -5, 9, 10, -6}));
    EXPECT_EQ(At(Main, -1).Func(), ChildFunc);
    // The active stage 2 comes last; its grant still enters the total.
    EXPECT_EQ(At(Main, 4).Caption(), "Часть 1|Этап 1|Дотации");
    EXPECT_EQ(At(Main, 6).AmountField(), "PART5_TOTAL");
    EXPECT_EQ(At(Main, 8).Caption(), "Часть 1|Этап 2|Дотации");
    EXPECT_EQ(At(Main, 9).Caption(),
              "Часть 1|Этап 2|Уровень расчетной бюджетной обеспеченности после получения дотаций");
    EXPECT_EQ(At(Main, 10).Formula(), "=ROUND(E1;2)+ROUND(G1;2)+ROUND(I1;2)");
    EXPECT_EQ(At(Main, 10).RowFormulas(),
              "\",5==SUMIF(%-1%$1:%-1%$65536';CONCATENATE(\"\"=\"\";%-1%%ROW_INDEX%);"
              "%-6%$1:%-6%$65536)\"");
    EXPECT_EQ(At(Main, 10).TotalsFormula(),
              "=SUMIF(%PRIMARY_SHEET%!$%-6%$1:$%-6%$65536;\"<>0\";%PRIMARY_SHEET%!$K$1:$K$65536)");
    EXPECT_EQ(At(Main, -6).Func(),
              "NAME=FUNC_NAME_6,\"CAPTION=Часть 1|Итоговая сумма дотаций. Значения подведомственных.\","
              "ID=FUNC_CUSTOM");
    // K is column 10, the total, and D in the next check is column 3. Each hidden copy must name
    // the letter of its own visible column.
    EXPECT_EQ(At(Main, -6).Formula(), "=K1");
    EXPECT_EQ(At(Main, -2).Formula(), "=D1");

    const TSSCoords Extra = Entry(List, ExtraSectionEntry);
    EXPECT_EQ(Columns(Extra), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(At(Extra, 0).Func(), "NAME=FUNC_NAME_7,\"CAPTION=Критерий выравнивания\",ID=FUNC_CUSTOM");
    EXPECT_EQ(At(Extra, 3).AmountField(), "PART1_AMT_2");
    EXPECT_TRUE(At(Extra, 3).ReadOnly());
    EXPECT_EQ(At(Extra, 3).Func(), "NAME=FUNC_NAME_10,\"CAPTION=Этап 2\",ID=FUNC_CUSTOM");
}

// The bars separate the levels of a nested column heading. KESD 1 appears padded as 001.
const char* const Head = "Средства по дополнительному нормативу|НДФЛ (182.1010200001.001)|";

TEST(GrantCellTemplates, AdditionalNormativeSheetOfOneNormative) {
    const std::vector<TNormative> Norms{Ndfl()};
    TStringList List;
    BuildAddNormCellTemplates(&Norms, false, Filter, List);
    const TSSCoords Main = Entry(List, CellTemplatesEntry);
    EXPECT_EQ(Columns(Main), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(At(Main, 2).Caption(), "Объем дотаций");
    EXPECT_EQ(At(Main, 2).AmountField(), "LineFundAmount");
    struct Case {
        int column;
        const char* caption;
        const char* field;
        bool readOnly;
        int type;
        const char* formula;
        const char* func;
    };
    // The quote opened in P is closed in Codes, so that each function text can put its own
    // NAME_STRING between the two.
    const std::string P = "\"PARAMS=NAME_ZC_VER=3,NAME_ZC_FUND=7,NAME_COMBOBOX=1,NAME_SP_VERTREE=15,";
    const std::string Codes = ",NAME_KD=1010200001,NAME_KESD=1,NAME_KADMD=182\"";
    // The functions here are numbered 2, 4, 5 and 6. The by-fund sheet below gives 1 and 3 to
    // hidden columns, and the visible ones keep the same numbers although this sheet has no hidden
    // columns.
    const std::string Revenue = "NAME=FUNC_NAME_2,\"CAPTION=" + std::string(Head) +
                                "Прогнозируемая сумма поступлений в бюджетную систему РФ на территории "
                                "муниципального образования\",ID=FUNC_ZCFFP_PLANINLINESUMS," +
                                P + "NAME_STRING=0" + Codes;
    const std::string Local = "NAME=FUNC_NAME_4,\"CAPTION=" + std::string(Head) +
                              "Прогнозируемая сумма поступлений в местный бюджет\","
                              "ID=FUNC_ZCFFP_PLANINLINESUMS," + P + "NAME_STRING=1" + Codes;
    // Both norm functions differ only in NAME_STRING: NORM_SUBJECT for the subject's budget, -1
    // for the municipal one.
    const std::string Subject = "NAME=FUNC_NAME_5,\"CAPTION=" + std::string(Head) +
                                "Норматив отчисления в бюджет субъекта РФ\",ID=FUNC_ZCFFP_PLANINNORMASSIGN,"
                                "\"PARAMS=NAME_COMBOBOX=1,NAME_STRING=NORM_SUBJECT,NAME_KD=1010200001\"";
    const std::string Municipal = "NAME=FUNC_NAME_6,\"CAPTION=" + std::string(Head) +
                                  "Норматив отчисления в бюджет муниципального образования\","
                                  "ID=FUNC_ZCFFP_PLANINNORMASSIGN,"
                                  "\"PARAMS=NAME_COMBOBOX=1,NAME_STRING=-1,NAME_KD=1010200001\"";
    // The strings built above must outlive this table, which holds only pointers into them. As a
    // worked row, take a grant C1 of 50, revenue D1 of 1000 and a norm F1 of 0.15. H1 is 50/1000 =
    // 0.05 and I1 is the smaller of 0.05 and 0.15. If J1 is entered as 0.05, K1 is 50 and L1 is 0.
    // Revenue of zero or less gives H1 = 0 without dividing.
    const Case cases[] = {
        {3, "Прогнозируемая сумма поступлений в бюджетную систему РФ на территории муниципального образования",
         "", true, 0, "", Revenue.c_str()},
        {4, "Прогнозируемая сумма поступлений в местный бюджет", "", true, 0, "", Local.c_str()},
        {5, "Норматив отчисления в бюджет субъекта РФ", "", true, 4, "", Subject.c_str()},
        {6, "Норматив отчисления в бюджет муниципального образования", "", true, 4, "", Municipal.c_str()},
        {7, "Расчетный дополнительно передаваемый норматив отчислений от налога в местный бюджет в счет дотации",
         "", true, 4, "=IF(SIGN(D1)>0;C1/D1;0)", ""},
        {8, "Предельный дополнительный норматив", "", true, 4, "=MIN(H1;F1)", ""},
        {9, "Итоговый дополнительный норматив", "NORM3_TOTAL", false, 4, "", ""},
        {10, "Расчетная сумма дотации, заменяемая дополнительными нормативами", "NORM4_TOTAL", true, 0,
         "=D1*J1", ""},
        {11, "Объем дотаций после замены дополнительным нормативом", "", true, 0, "=C1-K1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const TSSCoord& C = At(Main, c.column);
        EXPECT_EQ(C.Caption(), std::string(Head) + c.caption);
        EXPECT_EQ(C.AmountField(), c.field);
        EXPECT_EQ(C.ReadOnly(), c.readOnly);
        EXPECT_EQ(C.PropertyType(), c.type);
        EXPECT_EQ(C.Formula(), c.formula);
        EXPECT_EQ(C.Func(), c.func);
    }
}

TEST(GrantCellTemplates, AdditionalNormativeSheetOfTwoNormativesByFund) {
    const std::vector<TNormative> Norms{Ndfl(), Excise()};
    TStringList List;
    BuildAddNormCellTemplates(&Norms, true, Filter, List);
    const TSSCoords Main = Entry(List, CellTemplatesEntry);
    // Each normative takes nine visible and four hidden columns: 3 to 11 with -3 to -6, then 12 to
    // 20 with -7 to -10. Column 21, the common total, follows once at the end.
    EXPECT_EQ(Columns(Main), (std::vector<int>{1, -1, 2, -2, 3, -3, 4, 5, 6, -4, 7, -5, 8, 9, 10, -6, 11,
                                               12, -7, 13, 14, 15, -8, 16, -9, 17, 18, 19, -10, 20, 21}));
    EXPECT_EQ(At(Main, -1).Func(),
              "NAME=FUNC_NAME_0,\"CAPTION=Подчинённые бюджеты\",ID=FUNC_PL_BUDGLEVEL_CHILDREN,"
              "\"PARAMS=NAME_BUDGLEVEL=5\"");
    EXPECT_EQ(At(Main, -2).Func(),
              "NAME=FUNC_NAME_1,\"CAPTION=Объем дотаций. Значения подведомственных.\",ID=FUNC_CUSTOM");
    EXPECT_EQ(At(Main, -3).Func(),
              "NAME=FUNC_NAME_3,\"CAPTION=" + std::string(Head) +
                  "Прогнозируемая сумма поступлений в бюджетную систему РФ на территории "
                  "муниципального образования. Значения подведомственных.\",ID=FUNC_CUSTOM");
    // The second normative divides the full grant and takes what the first left.
    EXPECT_EQ(At(Main, 16).Formula(), "=IF(SIGN(M1)>0;C1/M1;0)");
    EXPECT_EQ(At(Main, 17).Formula(), "=MIN(Q1;O1)");
    EXPECT_EQ(At(Main, 18).AmountField(), "NORM5_TOTAL");
    EXPECT_EQ(At(Main, 19).Formula(), "=M1*S1");
    // L is the first normative's remainder. With a grant of 100, of which the first replaces 30
    // and the second 20, L1 is 70 and this column gives 50.
    EXPECT_EQ(At(Main, 20).Formula(), "=L1-T1");
    EXPECT_EQ(At(Main, 21).Caption(),
              "Средства по дополнительному нормативу|Общий объем дотаций, заменяемый дополнительными нормативами");
    // K and T are the amounts replaced by each normative, so in the same example the total is 30 +
    // 20 = 50.
    EXPECT_EQ(At(Main, 21).Formula(), "=K1+T1");
    EXPECT_TRUE(At(Main, 21).ReadOnly());
    EXPECT_EQ(At(Main, 19).TotalsFormula(),
              "=SUMIF(%PRIMARY_SHEET%!$%-10%$1:$%-10%$65536;\"<>0\";%PRIMARY_SHEET%!$T$1:$T$65536)");
}

TEST(GrantCellTemplates, AdditionalNormativeSheetWithoutOrWithNoNormatives) {
    struct Case {
        const char* name;
        bool assigned;
        bool byFund;
        std::vector<int> columns;
    };
    // A null list and an empty list are different cases. Null gives one plain value column bound
    // to ADITIONALNORM_TOTAL and ignores the by-fund flag. An empty list keeps the grant column,
    // and the flag still adds the key and hidden columns.
    const Case cases[] = {
        {"not assigned", false, true, {2}},
        {"empty, not by fund", true, false, {2}},
        {"empty, by fund", true, true, {1, -1, 2, -2}},
    };
    const std::vector<TNormative> None;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList List;
        BuildAddNormCellTemplates(c.assigned ? &None : nullptr, c.byFund, Filter, List);
        const TSSCoords Main = Entry(List, CellTemplatesEntry);
        EXPECT_EQ(Columns(Main), c.columns);
        EXPECT_EQ(At(Main, 2).Caption(), c.assigned ? "Объем дотаций" : "Значение");
        EXPECT_EQ(At(Main, 2).AmountField(), c.assigned ? "LineFundAmount" : "ADITIONALNORM_TOTAL");
    }
}

TEST(GrantCellTemplates, RegionalSheetOfOneNormative) {
    const std::vector<TNormative> Norms{Ndfl()};
    TStringList List;
    BuildRegionalAddNormCellTemplates(&Norms, Filter, List);
    const TSSCoords Main = Entry(List, CellTemplatesEntry);
    const TSSCoords Extra = Entry(List, ExtraSectionEntry);
    EXPECT_EQ(Columns(Main), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(Columns(Extra), (std::vector<int>{0, 1, 2, 3}));
    // Captions on this sheet start at the normative itself, without the common heading that Head
    // puts in front.
    const std::string NC = "НДФЛ (182.1010200001.001)|";
    const std::string Sum = "=SUM(%PRIMARY_SHEET%!$";
    struct Case {
        int column;
        const char* caption;
        const char* field;
        bool readOnly;
        int type;
        const char* formula;
        std::string totals;
        bool hideFooter;
    };
    // In column 7, G1/F1 scales the local revenue back to its full base before the picked norm in
    // $БК!$B$2 is applied, and the grant C1 caps the result. With G1 = 200, F1 = 0.1 and C1 = 120,
    // a norm of 0.05 gives 100, while 0.07 would give 140 and is cut to 120. F1 = 0 gives 0.
    const Case main[] = {
        {3, "Прогноз поступлений налога в консолидированный бюджет субъекта РФ на территории муниципального образования",
         "", true, 2, "", Sum + "D$1:$D$65536)", false},
        {4, "Норматив отчисления в бюджет субъекта РФ", "", true, 4, "", "", true},
        {5, "Норматив отчисления в местный бюджет", "", true, 4, "", "", true},
        {6, "Прогноз поступлений налога в местный бюджет согласно единым нормативам отчислений", "", true, 2, "",
         "", false},
        {7, "Сумма дотации, заменяемая дополн. нормативами отчислений от налога", "", true, 2,
         "=IF(F1<>0;IF(G1*$БК!$B$2/F1>C1;C1;G1*$БК!$B$2/F1);0)", Sum + "H$1:$H$65536)", false},
        {8, "Автоматически подобранное значение дополнительного норматива", "", true, 4,
         "=IF(D1<>0;H1/D1;999999999999)", "", true},
        {9, "Распределение остатка суммы превышения НДФЛ по дополнительному нормативу отчислений", "", false, 2, "",
         Sum + "J$1:$J$65536)", false},
        {10, "Итоговая сумма дотации, подлежащая замене дополнительным нормативом", "NORM4_TOTAL", true, 2,
         "=H1+J1", "", false},
        {11, "Расчетный дополнительно передаваемый норматив отчислений от налога в местный бюджет в счет дотации",
         "NORM3_TOTAL", true, 4, "=IF(D1<>0;K1/D1;999999999999)", "", true},
        {12, "Итоговый дифференцированный норматив", "", true, 4, "=F1+L1", "", true},
        {13, "Объем дотаций после замены дополнительным нормативом", "", true, 2, "=C1-K1", "", false},
        {14, "Прогноз поступлений налога в местный бюджет с учетом дополнительного норматива отчислений", "", true,
         2, "=G1+K1", "", false},
    };
    // Continuing with H1 = 100, D1 = 1000 and a J1 entered as 10, K1 is 110, L1 is 0.11, M1 is 0.1
    // + 0.11 = 0.21, N1 is 120 - 110 = 10 and O1 is 200 + 110 = 310. Where D1 is 0, columns 8 and
    // 11 show 999999999999 instead of dividing. Columns holding norms have no total and hide their
    // footer.
    for (const Case& c : main) {
        SCOPED_TRACE(c.column);
        const TSSCoord& C = At(Main, c.column);
        EXPECT_EQ(C.Caption(), NC + c.caption);
        EXPECT_EQ(C.AmountField(), c.field);
        EXPECT_EQ(C.ReadOnly(), c.readOnly);
        EXPECT_EQ(C.PropertyType(), c.type);
        EXPECT_EQ(C.Formula(), c.formula);
        EXPECT_EQ(C.TotalsFormula(), c.totals);
        EXPECT_EQ(C.HideFooter(), c.hideFooter);
    }
    EXPECT_EQ(At(Main, 3).Func(),
              "NAME=FUNC_NAME_1,\"CAPTION=" + NC +
                  "Прогноз поступлений налога в консолидированный бюджет субъекта РФ на территории "
                  "муниципального образования\",ID=FUNC_ZCFFP_PLANINLINESUMS,\"PARAMS=NAME_ZC_VER=3,"
                  "NAME_ZC_FUND=7,NAME_COMBOBOX=1,NAME_SP_VERTREE=15,NAME_STRING=0,NAME_KD=1010200001,"
                  "NAME_KESD=1,NAME_KADMD=182\"");
    // Only the first 17 characters are compared, up to the comma after the function number. The
    // comma keeps 4 from matching 40.
    EXPECT_EQ(At(Main, 6).Func().substr(0, 17), "NAME=FUNC_NAME_4,");

    // Item n sits in row n + 1 of column B on the sheet БК, which is how the formulas reach each
    // other. If column H totals 1000 and the limit in B1 is 1050, B3 is -50. With 30 already
    // spread through column J, the rest in B4 is -20.
    const Case extra[] = {
        {0, "Предельное значение передаваемого в МО налога", "TENPERCENT", false, 2, "", "", false},
        {1, "Автоматически подобранный для большей части МО норматив", "", true, 4,
         "=AUTOFIT($БК!$B$2;0;0.001;0.7;$%PRIMARY_SHEET%_Итоги!H1>$БК!$B$1)", "", false},
        {2, "Разница между суммой дотации, заменяемой доп. нормативом, и  предельным значением передаваемого в МО налога",
         "", true, 2, "=$%PRIMARY_SHEET%_Итоги!H1-$БК!$B$1", "", false},
        {3, "Нераспределяемый остаток", "REST", true, 2, "=ROUND($БК!$B$3+$%PRIMARY_SHEET%_Итоги!J1;2)", "",
         false},
    };
    for (const Case& c : extra) {
        SCOPED_TRACE(c.column);
        const TSSCoord& C = At(Extra, c.column);
        EXPECT_EQ(C.Caption(), "");
        EXPECT_EQ(C.AmountField(), c.field);
        EXPECT_EQ(C.ReadOnly(), c.readOnly);
        EXPECT_EQ(C.PropertyType(), c.type);
        EXPECT_EQ(C.Formula(), c.formula);
        // Sheet-level items have no caption of their own, and the title lives only in the function
        // text. Their numbers start again from 0, so a number may also occur among the main
        // columns.
        EXPECT_EQ(C.Func(), "NAME=FUNC_NAME_" + std::to_string(c.column) + ",\"CAPTION=" + c.caption +
                                "\",ID=FUNC_CUSTOM");
    }
}

TEST(GrantCellTemplates, RegionalSheetOfTwoNormatives) {
    const std::vector<TNormative> Norms{Ndfl(), Excise()};
    TStringList List;
    BuildRegionalAddNormCellTemplates(&Norms, Filter, List);
    const TSSCoords Main = Entry(List, CellTemplatesEntry);
    const TSSCoords Extra = Entry(List, ExtraSectionEntry);
    // One grant column and twelve for each normative make 25, numbered 2 to 26. The last one is
    // therefore at index 24.
    EXPECT_EQ(Main.Count(), 25);
    EXPECT_EQ(Main.Items(24).Column(), 26);
    EXPECT_EQ(Columns(Extra), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // The second normative's own columns and items; row 11 still subtracts from column 2.
    EXPECT_EQ(At(Extra, 5).Formula(), "=AUTOFIT($БК!$B$6;0;0.001;0.7;$%PRIMARY_SHEET%_Итоги!T1>$БК!$B$5)");
    EXPECT_EQ(At(Main, 25).Formula(), "=C1-W1");
    // Field numbers follow the line number, 5 + 1 = 6, but the sheet-level names TENPERCENT and
    // REST repeat for each normative.
    EXPECT_EQ(At(Main, 22).AmountField(), "NORM6_TOTAL");
    EXPECT_EQ(At(Extra, 4).AmountField(), "TENPERCENT");
    EXPECT_EQ(At(Extra, 7).AmountField(), "REST");

    TStringList None;
    // Without a list of normatives only column 2 is left, and there are no sheet-level items.
    BuildRegionalAddNormCellTemplates(nullptr, Filter, None);
    EXPECT_EQ(Columns(Entry(None, CellTemplatesEntry)), (std::vector<int>{2}));
    EXPECT_EQ(Entry(None, ExtraSectionEntry).Count(), 0);
}

TEST(GrantCellTemplates, FundAmountSheetHasOnlySheetLevelValues) {
    TStringList List;
    BuildFundAmountCellTemplates({1, 3}, List);
    // The entry for the main columns must be absent altogether, not present and empty.
    EXPECT_EQ(List.IndexOfName(CellTemplatesEntry), -1);
    const TSSCoords Extra = Entry(List, ExtraSectionEntry);
    EXPECT_EQ(Columns(Extra), (std::vector<int>{0, 1, 2, 3}));
    struct Case {
        int item;
        const char* field;
        bool readOnly;
        const char* func;
    };
    // The part number goes into the field name and caption, while the items are numbered without
    // gaps, so part 3 is item 3 only because two fixed items and part 1 come before it.
    // FUND_AMOUNT is the one value that can be edited.
    const Case cases[] = {
        {0, "FUND_AMOUNT", false, "NAME=FUNC_NAME_0,\"CAPTION=Объем фонда\",ID=FUNC_CUSTOM"},
        {1, "NEGTRANSFERTAMOUNT_SUM", true, "NAME=FUNC_NAME_1,\"CAPTION=Отрицательный трансферт\",ID=FUNC_CUSTOM"},
        {2, "PARTAMOUNT1", true,
         "NAME=FUNC_NAME_2,\"CAPTION=Объем части фонда/этапа распределения 1\",ID=FUNC_CUSTOM"},
        {3, "PARTAMOUNT3", true,
         "NAME=FUNC_NAME_3,\"CAPTION=Объем части фонда/этапа распределения 3\",ID=FUNC_CUSTOM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(At(Extra, c.item).AmountField(), c.field);
        EXPECT_EQ(At(Extra, c.item).ReadOnly(), c.readOnly);
        EXPECT_EQ(At(Extra, c.item).Func(), c.func);
    }
    TStringList Unnamed;
    // With no parts named, the fund amount and the negative transfer remain.
    BuildFundAmountCellTemplates({}, Unnamed);
    EXPECT_EQ(Entry(Unnamed, ExtraSectionEntry).Count(), 2);
}

} // namespace
