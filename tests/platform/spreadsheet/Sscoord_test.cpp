// Column coordinates written into a parameter list and read back, and the
// host's forms of adding them.

#include "platform/spreadsheet/Sscoord_object.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Between them the three columns set a key, a function, formulas, styles, totals and flags. The
// quotes, apostrophes, commas and semicolons in the texts have to survive both the XML attributes
// and the comma text around them.
TSSCoords EveryProperty() {
    TSSCoords Coords;
    TSSCoord& Key = Coords.Add(1, "Уровень бюджета");
    Key.SetKeyName("NAME_BUDGLEVEL");
    Key.SetKeyField("BUDGET_LEVEL");
    // Differs from the key field on purpose of the comparison: were the two swapped or merged on
    // the way, the lists would no longer be equal.
    Key.SetKeyDBField("BUDGET_LEVEL_DB");
    Key.SetVisible(false);
    TSSCoord& Hidden = Coords.Add(-2, "Норматив \"НДФЛ\", 'местный' (182.000)");
    Hidden.SetFunc("NAME=FUNC_NAME_2,\"CAPTION=Норматив, \"\"НДФЛ\"\"\",ID=FUNC_CUSTOM");
    Hidden.SetFormula("=C1");
    Hidden.SetRowFormulas("\",5==0\"");
    TSSCoord& Value = Coords.Add(3, "Часть 1|Этап 1|Дотации", "=ROUND(C1; 2)", "PART11_TOTAL", "PART11");
    Value.SetReadOnly(true);
    Value.SetPropertyType(4);
    Value.SetRowFormulas("\",5==SUMIF(%-1%$1:%-1%$65536';CONCATENATE(\"\"=\"\";%-1%%ROW_INDEX%);%-2%$1:%-2%$65536)\"");
    Value.SetRowStyle("\",5=STYLE_FONT_STYLE=STYLE_FONT_STYLE_BOLD\"");
    Value.SetTotalsFormula("=SUMIF(%PRIMARY_SHEET%!$%-2%$1:$%-2%$65536;\"<>0\";%PRIMARY_SHEET%!$D$1:$D$65536)");
    Value.SetTotalsFieldName("PARAMVAL7_TOTAL");
    Value.SetHideFooter(true);
    return Coords;
}

void ExpectSame(const TSSCoords& A, const TSSCoords& B) {
    // A failed ASSERT leaves only this helper, not the calling test; it keeps the loop from
    // indexing past the shorter list.
    ASSERT_EQ(A.Count(), B.Count());
    for (int32_t I = 0; I < A.Count(); ++I) {
        SCOPED_TRACE(I);
        EXPECT_TRUE(A.Items(I) == B.Items(I));
    }
}

TEST(SscoordTest, ACoordinateListGoesThroughAParameterListUnchanged) {
    const TSSCoords Original = EveryProperty();
    TStringList Params;
    Params.Add("PARAMFIELDS=x");
    Original.SaveToString(Params, "CELL_TEMPLATES");
    // The list travels as comma text, as the editor's parameters do.
    TSSCoords Read;
    EXPECT_TRUE(Read.LoadFromString(Params.CommaText(), "CELL_TEMPLATES"));
    ExpectSame(Original, Read);
    // The coordinates are stored as one more entry, and those already in the list stay.
    EXPECT_EQ(Params.Values("PARAMFIELDS"), "x");
}

TEST(SscoordTest, TheTextIsTheCoordinatesInSingleQuotesWithOnlyWhatIsSet) {
    TSSCoords Coords;
    // READONLY appears because it was set; the empty last argument leaves no attribute, and
    // neither do properties that were not touched.
    Coords.Add(2, "Объем дотаций", "LineFundAmount", "").SetReadOnly(true);
    Coords.Add(0, "FUND_AMOUNT", "");
    EXPECT_EQ(Coords.Text(), "<COORDS><COORD COLUMN='2' CAPTION='Объем дотаций' AMOUNTFIELD='LineFundAmount' "
                             "READONLY='1'/><COORD COLUMN='0' AMOUNTFIELD='FUND_AMOUNT'/></COORDS>");
    EXPECT_EQ(TSSCoords().Text(), "<COORDS/>");
}

TEST(SscoordTest, TheAddFormsFillWhatTheyName) {
    TSSCoords Coords;
    // The references are read after later calls of Add, so adding a coordinate must not move those
    // already in the list.
    const TSSCoord& Rank = Coords.Add(3, "Ранг (место) до выравнивания", true, "RankBeforeLevelling_Calc", "");
    const TSSCoord& Total = Coords.Add(8, "Часть|Итоговая сумма дотаций", "=ROUND(G1; 2)", "PART2_SUM", "");
    // A text in the flag's place is the extra-section form, not a flag.
    const TSSCoord& Item = Coords.Add(1, "PARTAMOUNT2", "");
    const TSSCoord& Levelling = Coords.Add(0, false, "PARTLEVELLING2");
    EXPECT_TRUE(Rank.ReadOnly());
    EXPECT_EQ(Rank.AmountField(), "RankBeforeLevelling_Calc");
    EXPECT_EQ(Total.Formula(), "=ROUND(G1; 2)");
    EXPECT_EQ(Total.AmountField(), "PART2_SUM");
    EXPECT_FALSE(Total.ReadOnly());
    // C++ converts a literal to bool more readily than to std::string. If the flag form were
    // chosen here, the field name would be lost and the item would turn read-only.
    EXPECT_EQ(Item.AmountField(), "PARTAMOUNT2");
    EXPECT_EQ(Item.Caption(), "");
    EXPECT_FALSE(Item.ReadOnly());
    EXPECT_EQ(Levelling.AmountField(), "PARTLEVELLING2");
    EXPECT_FALSE(Levelling.ReadOnly());
}

TEST(SscoordTest, KeyColumnsAndColumnsAreFoundByNumber) {
    const TSSCoords Coords = EveryProperty();
    ASSERT_NE(Coords.getByColumn(1), nullptr);
    EXPECT_TRUE(Coords.getByColumn(1)->GetIsKeyColumn());
    // With both key fields set the key field wins over BUDGET_LEVEL_DB; OnlyDB below shows the
    // fallback to the database field.
    EXPECT_EQ(Coords.getByColumn(1)->GetKeyFieldName(), "BUDGET_LEVEL");
    EXPECT_FALSE(Coords.getByColumn(3)->GetIsKeyColumn());
    // The search goes by column number, not by position: the list has three entries, but none is
    // numbered 2.
    EXPECT_EQ(Coords.getByColumn(2), nullptr);
    TSSCoord OnlyDB(5);
    OnlyDB.SetKeyDBField("BUDGET_ID");
    EXPECT_TRUE(OnlyDB.GetIsKeyColumn());
    EXPECT_EQ(OnlyDB.GetKeyFieldName(), "BUDGET_ID");
}

// An owner's columns over a template's: a column it names is its own, a bare
// one only adds to the template's, and the columns it does not describe stay.
TEST(SscoordTest, AnOwnersCoordinatesLieOverTheTemplatesByColumn) {
    TSSCoords Template;
    Template.Add(0, "Бюджет", "ZCBudget_LU", "").SetReadOnly(true);
    TSSCoord& Provision = Template.Add(2, "Обеспеченность", "BUDGPROVISION_TOTAL", "");
    Provision.SetReadOnly(true);
    Provision.SetPropertyType(4);
    Template.Add(3, "Трансферт", "NEGTRANSFERTAMOUNT_TOTAL", "");

    TSSCoords Owner;
    // Column 2 the user types in, whatever the template said of it.
    Owner.Add(2, "Часть 2|Обеспеченность до дотации", "PART2_TOTAL", "").SetHideFooter(true);
    // Only a block of row formulas on column 3: its caption and field stay.
    Owner.Add(3).SetRowFormulas("\",5==0\"");
    TSSCoord& Key = Owner.Add(1, "Уровень бюджета");
    Key.SetKeyField("BUDGET_LEVEL");
    Key.SetVisible(false);

    // Column 2 is replaced whole, so the template's READONLY and property type 4 disappear. Column
    // 3 only gains its row formulas. Column 1 is new and goes to the end, so the order is 0, 2, 3,
    // 1 and not sorted by number.
    Template.Overlay(Owner);
    EXPECT_EQ(Template.Text(),
              "<COORDS><COORD COLUMN='0' CAPTION='Бюджет' AMOUNTFIELD='ZCBudget_LU' READONLY='1'/>"
              "<COORD COLUMN='2' CAPTION='Часть 2|Обеспеченность до дотации' AMOUNTFIELD='PART2_TOTAL' "
              "HIDEFOOTER='1'/>"
              "<COORD COLUMN='3' CAPTION='Трансферт' AMOUNTFIELD='NEGTRANSFERTAMOUNT_TOTAL' ROWFORMULAS='\",5==0\"'/>"
              "<COORD COLUMN='1' CAPTION='Уровень бюджета' VISIBLE='0' KEYFIELD='BUDGET_LEVEL'/></COORDS>");
    // Laying an empty list over the template changes nothing.
    Template.Overlay(TSSCoords());
    EXPECT_EQ(Template.Count(), 4);
}

TEST(SscoordTest, AMissingEntryGivesNoCoordinatesAndABrokenOneIsNamed) {
    // Starts with a filled list, so the zero count below shows that a missing entry also clears
    // what was there before.
    TSSCoords Coords = EveryProperty();
    EXPECT_FALSE(Coords.LoadFromString("PARAMFIELDS=x", "CELL_TEMPLATES"));
    EXPECT_EQ(Coords.Count(), 0);
    try {
        // The entry exists but its root is ROWS, which is an error naming the entry, unlike the
        // plain false for a missing one.
        Coords.LoadFromString("\"EXTRASECTION_TEMPLATES=<ROWS/>\"", "EXTRASECTION_TEMPLATES");
        FAIL() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Описание колонок \"EXTRASECTION_TEMPLATES\" не читается: нет элемента COORDS");
    }
    // The list is empty after the failed reading as well, so even index 0 is out of range.
    EXPECT_THROW(Coords.Items(0), EListError);
}

} // namespace
