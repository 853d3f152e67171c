// The grant workstation's Excel books: the ten helpers and the named ranges
// each is made with for the fund just loaded, the key of the stored books,
// the head handed to a book and the server sums of the additional normatives.

#include "GrantBookKit.h"

#include "platform/xml/Xmlutils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace GrantBookKit;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Fund 7: part 1 in stages 1, 2 and 4 (stage 2 the last before a gap), part 2
// without stages, part 3 unused, part 4 in stages none of which is named,
// two normatives on lines 1 and 3; budget provision shown.
TEST_F(GrantBookTest, EachPartsBookGetsItsStagesRangesAndColumns) {
    // Year 0 is used here; the keys for later years have a test of their own further down.
    Open("7", "3", 0);
    ASSERT_EQ(Log.Made.size(), 20u) << "ten made by the first load and ten by this one";
    // One expected book per part. Params is compared as one string, so the order of the hidden
    // ranges counts and not just which ones they are.
    struct Case {
        const char* ParamID;
        const char* ObjName;
        const char* Template;
        std::vector<std::string> HeadersFrom4; // after the five the parts share
        std::vector<std::string> ColumnHeaders;
        std::vector<std::string> Amounts;
        std::string Params;
        std::vector<std::string> Ranges;
    };
    // Four entries for each stage in use. Stages 3 and 5 of part 1 are not used, so they have no
    // entries here and their ranges are hidden through Params instead.
    const std::vector<std::string> StageHeaders = {
        "ЗаголовокИмяЭтапа1=HEADSTAGE1_1_NAME", "ИмяЭтапа1=STAGE1_1_NAME",
        "ИмяЭтапа1Таб=STAGE1_1_NAME",           "ИмяЭтапаКрит1=STAGE1_1_NAME",
        "ЗаголовокИмяЭтапа2=HEADSTAGE1_2_NAME", "ИмяЭтапа2=STAGE1_2_NAME",
        "ИмяЭтапа2Таб=STAGE1_2_NAME",           "ИмяЭтапаКрит2=STAGE1_2_NAME",
        "ЗаголовокИмяЭтапа4=HEADSTAGE1_4_NAME", "ИмяЭтапа4=STAGE1_4_NAME",
        "ИмяЭтапа4Таб=STAGE1_4_NAME",           "ИмяЭтапаКрит4=STAGE1_4_NAME"};
    // Three ranges for each of the five stages. The closing semicolon lets a case append its own
    // further names directly.
    const std::string AllStagesHidden =
        "ЗаголовокЭтапа1;КолЭтап1;ЗаголовокЭтапаКрит1;ЗаголовокЭтапа2;КолЭтап2;ЗаголовокЭтапаКрит2;"
        "ЗаголовокЭтапа3;КолЭтап3;ЗаголовокЭтапаКрит3;ЗаголовокЭтапа4;КолЭтап4;ЗаголовокЭтапаКрит4;"
        "ЗаголовокЭтапа5;КолЭтап5;ЗаголовокЭтапаКрит5;";
    // Stage n of part 1 puts its grant in PART(2n-1) and the provision after it in PART(2n): stage
    // 2 gives PART3 and PART4, stage 4 gives PART7 and PART8. Part 2 starts ten numbers higher,
    // with PART11 and PART12. The provision before a part is the one left by the part before it.
    // Part 2 takes PART4, from stage 2, because stage 4 stands after a gap. Part 4 takes PART12
    // from part 2, as part 3 is unused.
    const Case cases[] = {
        {"ARM_PART1_SUM", "CalcBookBC1", "zelcor.xl.default_zcffp_budgcorr_template", StageHeaders,
         {"КолонкаБюджета=ZCBudget_LU", "СуммаБОДо=BUDGPROVISION"},
         {"КолДоВыравнивания=LEVELLING1_TOTAL", "КолДотацияЭтап1=PART1_TOTAL",
          "КолБОПослеЭтап1=PART2_TOTAL", "КолДотацияЭтап2=PART3_TOTAL",
          "КолБОПослеЭтап2=PART4_TOTAL", "КолДотацияЭтап4=PART7_TOTAL",
          "КолБОПослеЭтап4=PART8_TOTAL"},
         "HideBudgProvision=0\nRangesToHide=ЗаголовокЭтапа3;КолЭтап3;ЗаголовокЭтапаКрит3;"
         "ЗаголовокЭтапа5;КолЭтап5;ЗаголовокЭтапаКрит5;КолБОПосле;КолДотации;ЗаголовокКритерий",
         {"СуммаКритерийВыравнивания2=edtLevelling1"}},
        // Stage entries written for part 1 stay in the list the parts share.
        {"ARM_PART2_SUM", "CalcBookBC4", "zelcor.xl.default_zcffp_budgcorr_4_template",
         StageHeaders,
         {"КолонкаБюджета=ZCBudget_LU", "СуммаБОДо=PART4_TOTAL"},
         {"КолДоВыравнивания=LEVELLING2_TOTAL", "КолДотации=PART11_TOTAL",
          "КолБОПосле=PART12_TOTAL"},
         "HideBudgProvision=0\nRangesToHide=" + AllStagesHidden + "КолонкаСуммы",
         {"СуммаКритерийВыравнивания=edtLevelling2"}},
        // Part 4 follows part 2, whose one stage gives its provision after.
        {"ARM_PART4_SUM", "CalcBookBC6", "zelcor.xl.default_zcffp_budgcorr_6_template",
         StageHeaders,
         {"КолонкаБюджета=ZCBudget_LU", "СуммаБОДо=PART12_TOTAL"},
         {"КолДоВыравнивания=LEVELLING4_TOTAL"},
         "HideBudgProvision=0\nRangesToHide=" + AllStagesHidden +
             "КолБОПосле;КолДотации;ЗаголовокКритерий",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ParamID);
        const TExcelHelperSettings& S = MadeFor(c.ParamID);
        EXPECT_EQ(S.ObjName, c.ObjName);
        EXPECT_EQ(S.TemplateName, c.Template);
        const std::vector<std::string> Headers = RangeLines(S.Headers);
        // The iterators below go five entries in, so a shorter list has to stop the test here.
        ASSERT_GE(Headers.size(), 5u);
        // Cuts five characters after "ARM_", so "ARM_PART2_SUM" gives "PART2", the prefix of the
        // amount and name attributes checked next.
        const std::string Part = std::string(c.ParamID).substr(4, 5); // "PART1"
        EXPECT_THAT(std::vector<std::string>(Headers.begin(), Headers.begin() + 5),
                    ElementsAre("Фонд=ZC_FUND_NAME", "Версия=ZC_VER_NAME",
                                "ИмяОбъемЧасти=NAME_SIZE_STAGE",
                                "СуммаОбъемЧастиФонда=" + Part + "_AMT",
                                "ИмяСправочника=" + Part + "_NAME"));
        // What follows the five shared entries are the stage entries; they are the same for all
        // three parts, although only part 1 has named stages.
        EXPECT_THAT(std::vector<std::string>(Headers.begin() + 5, Headers.end()),
                    ElementsAreArray(c.HeadersFrom4));
        EXPECT_THAT(RangeLines(S.ColumnHeaders), ElementsAreArray(c.ColumnHeaders));
        EXPECT_THAT(RangeLines(S.AmtColumns), ElementsAreArray(c.Amounts));
        EXPECT_EQ(S.Params, c.Params);
        std::vector<std::string> Ranges;
        // A range is paired with a form control, not with a text, so the control is turned into
        // its component name to be compared with the expected list.
        for (const auto& [Range, Control] : S.Ranges)
            Ranges.push_back(Range + "=" + dynamic_cast<TComponent*>(Control)->Name());
        EXPECT_THAT(Ranges, ElementsAreArray(c.Ranges));
        EXPECT_EQ(S.KeyFields, "ZC_BUDGET_ID");
        EXPECT_EQ(S.Subsystem, 2);
        // A part's book does not need the extra server sums; those are asked for the additional
        // normatives.
        EXPECT_FALSE(S.ForceCallback);
    }
}

// These four books depend on neither stages nor normatives. They share three headers, with the
// fund's full amount in place of a part's amount, and differ in their columns and templates.
TEST_F(GrantBookTest, TheOtherBooksGetTheirColumnsAndNoParams) {
    Open();
    struct Case {
        const char* ParamID;
        const char* ObjName;
        const char* Template;
        std::vector<std::string> ColumnHeaders;
        std::vector<std::string> Amounts;
    };
    const Case cases[] = {
        {"ARM_BUDGCORRECT2", "CalcBookBC2", "zelcor.xl.default_zcffp_budgcorr_template",
         {"КолонкаБюджета=ZCBudget_LU", "СуммаБОДо=BUDGPROVISION", "СуммаНП=NPAMOUNT"},
         {"БОПосле=RelBudgProvision_ARM_LU", "КолонкаСуммы=BUDGCORRECT2_TOTAL"}},
        {"ARM_BUDGCORRECT3", "CalcBookBC3", "zelcor.xl.default_zcffp_budgcorr_template",
         {"КолонкаБюджета=ZCBudget_LU", "СуммаБОДо=BUDGPROVISION", "СуммаНП=NPAMOUNT"},
         {"БОПосле=RelBudgProvision_ARM_LU", "КолонкаСуммы=BUDGCORRECT3_TOTAL"}},
        {"ARM_NEGTRANSFERT", "CalcBookNeg", "zelcor.xl.default_zcffp_common_template",
         {"КолонкаБюджета=ZCBudget_LU"}, {"КолонкаСуммы=NEGTRANSFERTAMOUNT_TOTAL"}},
        {"BUDGPROVISION", "CalcBookBudgProvision", "zelcor.xl.default_zcffp_budgprov_template",
         {"КолонкаБюджета=ZCBudget_LU"}, {"КолонкаСуммы=BUDGPROVISION_TOTAL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ParamID);
        const TExcelHelperSettings& S = MadeFor(c.ParamID);
        EXPECT_EQ(S.ObjName, c.ObjName);
        EXPECT_EQ(S.TemplateName, c.Template);
        EXPECT_THAT(RangeLines(S.Headers),
                    ElementsAre("Фонд=ZC_FUND_NAME", "Версия=ZC_VER_NAME",
                                "СуммаОбъемФонда=FUND_AMOUNT"));
        EXPECT_THAT(RangeLines(S.ColumnHeaders), ElementsAreArray(c.ColumnHeaders));
        EXPECT_THAT(RangeLines(S.AmtColumns), ElementsAreArray(c.Amounts));
        // Empty Params means that no range of the template is hidden, in contrast to the books of
        // the parts.
        EXPECT_EQ(S.Params, "");
        EXPECT_TRUE(S.Ranges.empty());
    }
    // The order the helpers are made in.
    std::vector<std::string> Order;
    // The log also holds the helpers of the first load, so the order is read from the last ten
    // entries.
    for (size_t I = Log.Made.size() - 10; I < Log.Made.size(); ++I)
        Order.push_back(Log.Made[I].ObjName);
    // The numbers in the names do not follow the parts: part 1 has CalcBookBC1, part 2 CalcBookBC4
    // and part 4 CalcBookBC6, while CalcBookBC2 and CalcBookBC3 belong to the two budget
    // corrections and come after the additional normatives.
    EXPECT_THAT(Order, ElementsAre("CalcBookBC1", "CalcBookBC4", "CalcBookBC5", "CalcBookBC6",
                                   "CalcBookBC7", "CalcBookAdd", "CalcBookBC2", "CalcBookBC3",
                                   "CalcBookNeg", "CalcBookBudgProvision"));
}

TEST_F(GrantBookTest, TheAdditionalNormativesBookFollowsTheNormatives) {
    // Turns the regional checks on, which is what brings the two ranges checked at the end of the
    // test.
    SysDM().SetSysParam("zelcor.armchecks", "1");
    Open();
    const TExcelHelperSettings& S = MadeFor("ARM_ADITIONALNORM");
    EXPECT_EQ(S.ObjName, "CalcBookAdd");
    EXPECT_EQ(S.TemplateName, "zelcor.xl.default_zcffp_addnorm_template");
    EXPECT_TRUE(S.ForceCallback) << "the fund has normative lines: the server sums are asked";
    EXPECT_THAT(RangeLines(S.Headers), ElementsAre("Фонд=ZC_FUND_NAME", "Версия=ZC_VER_NAME",
                                                   "Налог1=TAXNAME1", "Налог2=TAXNAME2"));
    // Four columns for normative 1, the same four for normative 2, then one column for the amount
    // of the whole line, which is not repeated.
    EXPECT_THAT(RangeLines(S.ColumnHeaders),
                ElementsAre("КолонкаБюджета=ZCBudget_LU", "СуммаЭД1=PLANINLINE_SUM1",
                            "СуммаЭДБюджет1=PLANINLINE_SUMBUDG1", "СуммаОтчСубъект1=NORMSUBJECT1",
                            "СуммаОтчУровень1=NORMBUDGLEVEL1", "СуммаЭД2=PLANINLINE_SUM2",
                            "СуммаЭДБюджет2=PLANINLINE_SUMBUDG2", "СуммаОтчСубъект2=NORMSUBJECT2",
                            "СуммаОтчУровень2=NORMBUDGLEVEL2",
                            "СуммаОбъемДотации=LineFundAmount"));
    // The normatives sit on lines 1 and 3: the rate and the amount after each.
    EXPECT_THAT(RangeLines(S.AmtColumns),
                ElementsAre("ИтоговыйНорматив1=NORM1_TOTAL", "КолонкаСуммы1=NORM2_TOTAL",
                            "ИтоговыйНорматив2=NORM3_TOTAL", "КолонкаСуммы2=NORM4_TOTAL"));
    // Normative columns run up to 20 and two are in use, so the expected list hides 3 to 20, with
    // a semicolon before each name but the first.
    std::string Hidden;
    for (int K = 3; K <= 20; ++K)
        Hidden += (K > 3 ? ";" : "") + ("КолНорматив" + std::to_string(K));
    EXPECT_EQ(S.Params, "RangesToHide=" + Hidden);
    // Both elements are read by index below, so a wrong count ends the test here.
    ASSERT_EQ(S.Ranges.size(), 2u) << "the regional checks are on";
    EXPECT_EQ(S.Ranges[0].first, "Остаток");
    // Compares the pointer itself: the range has to be tied to this form's own control, not just
    // to one with the same name.
    EXPECT_EQ(S.Ranges[0].second, Form().edtRest);
    EXPECT_EQ(S.Ranges[1].first, "ДесятьПроцентов");
    EXPECT_EQ(S.Ranges[1].second, Form().edt10Percent);
}

// Fund 8 shows no budget provision. The stage columns and the provision columns then have no place
// in a part's book, and one amount column remains for each part.
TEST_F(GrantBookTest, WithoutBudgetProvisionAPartsBookHidesItsStagesAndGivesOneColumn) {
    Open("8", "3", 0);
    // Each part has a block of ten fields and uses the first: (P - 1) * 10 + 1 gives PART1,
    // PART11, PART21, PART31 and PART41.
    for (int P = 1; P <= 5; ++P) {
        SCOPED_TRACE(P);
        const TExcelHelperSettings& S = MadeFor("ARM_PART" + std::to_string(P) + "_SUM");
        EXPECT_THAT(RangeLines(S.AmtColumns),
                    ElementsAre("КолонкаСуммы=PART" + std::to_string((P - 1) * 10 + 1) + "_TOTAL"));
        // The same string for all five parts, with HideBudgProvision=1 and every stage hidden.
        EXPECT_EQ(S.Params,
                  "HideBudgProvision=1\nRangesToHide=ЗаголовокЭтапа1;КолЭтап1;ЗаголовокЭтапаКрит1;"
                  "ЗаголовокЭтапа2;КолЭтап2;ЗаголовокЭтапаКрит2;ЗаголовокЭтапа3;КолЭтап3;"
                  "ЗаголовокЭтапаКрит3;ЗаголовокЭтапа4;КолЭтап4;ЗаголовокЭтапаКрит4;ЗаголовокЭтапа5;"
                  "КолЭтап5;ЗаголовокЭтапаКрит5;КолДотации;КолБОПосле;ЗаголовокКритерий;"
                  "КолДоВыравнивания");
        EXPECT_TRUE(S.Ranges.empty());
    }
    // Without a list of normatives this book falls back to the common template and a single total
    // column, and no server sums are asked for.
    const TExcelHelperSettings& Add = MadeFor("ARM_ADITIONALNORM");
    EXPECT_EQ(Add.TemplateName, "zelcor.xl.default_zcffp_common_template");
    EXPECT_THAT(RangeLines(Add.AmtColumns), ElementsAre("КолонкаСуммы=ADITIONALNORM_TOTAL"));
    EXPECT_EQ(Add.Params, "") << "no normatives list: nothing hidden";
    EXPECT_FALSE(Add.ForceCallback);
}

// The year is part of a later year's key, so no year opens another year's book.
TEST_F(GrantBookTest, BooksAreStoredByFundVersionAndLaterYear) {
    // Field3 is the third part of the stored key. For year 0 it is empty and the request has no
    // FIELD3 attribute; for years 1 and 2 it is the year number, sent as FIELD3.
    struct Case {
        int Period;
        const char* Field3;
        const char* Request;
    };
    const Case cases[] = {
        {0, "",
         R"(<REFERENCE ref_name="ZC_PARAMVALCALC" action="list" FIELD1="7" FIELD2="3" CALCPARAM_ID="ARM_PART1_SUM"/>)"},
        {1, "1",
         R"(<REFERENCE ref_name="ZC_PARAMVALCALC" action="list" FIELD1="7" FIELD2="3" FIELD3="1" CALCPARAM_ID="ARM_PART1_SUM"/>)"},
        {2, "2",
         R"(<REFERENCE ref_name="ZC_PARAMVALCALC" action="list" FIELD1="7" FIELD2="3" FIELD3="2" CALCPARAM_ID="ARM_PART1_SUM"/>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Period);
        // The log is emptied and the module dropped on each pass, so the count of 20 below holds
        // for one opening and not for the sum of several.
        Log.Made.clear();
        Module = nullptr;
        Open("7", "3", c.Period);
        // Guards the loop that follows, which reads entries 10 to 19, those made by the load for
        // the requested year.
        ASSERT_EQ(Log.Made.size(), 20u);
        for (size_t I = 10; I < Log.Made.size(); ++I) {
            const TExcelHelperSettings& S = Log.Made[I];
            EXPECT_EQ(VarToStr(S.Fields[0]), "7");
            EXPECT_EQ(VarToStr(S.Fields[1]), "3");
            EXPECT_EQ(VarToStr(S.Fields[2]), c.Field3);
            // The fourth key field is not used for any of the years and has to be Null, not an
            // empty text.
            EXPECT_TRUE(VarIsNull(S.Fields[3]));
        }
        // The book of part 1 stands for the rest here: its request must be among those sent, with
        // the key of this year.
        EXPECT_THAT(Server.Requests(), testing::Contains(c.Request)) << "each book is loaded";
    }
}

// The head is written as attributes on the element passed in, and the headers of the books refer
// to those attributes by name, as in Фонд=ZC_FUND_NAME.
TEST_F(GrantBookTest, TheHeadCarriesFundPartsStagesAndTaxNames) {
    TfrmZCFFPGrantList& F = Open();
    // The fund and version names in the head are the texts shown in the two edits, so the test
    // sets them itself.
    F.edtZCFund->SetText("Фонд выравнивания");
    F.edtZCVer->SetText("Версия 3");
    const XmlElement Rows = Xmlutils::CreateDocumentWithRoot("ROWS");
    F.GetHeadXML(Rows);
    const std::string Xml = Rows.Xml();
    // Each fragment is searched for as it stands, so neighbouring attributes must also keep their
    // order. The x delimiters are needed where a value ends in a bracket followed by a quote,
    // which would close a plain raw string. A tax name is made from its caption and three codes,
    // the short ones padded to three digits: KADMD_CODE 1, KD_CODE 202 and KESD_CODE 12 give
    // "001.202.012". A stage without a name still has its attribute, with empty brackets.
    for (const char* Expected :
         {R"(ZC_FUND_NAME="Фонд выравнивания" ZC_VER_NAME="Версия 3")", R"(NAME_SIZE_STAGE="Объем части фонда")",
          R"(ZC_FUND_ID="7" ZC_VER_ID="3")", R"(FUND_AMOUNT="1500.5" PART1_AMT="1000" PART2_AMT="500.5")",
          R"(LEVELLING1_AMT="0.1235")", R"x(PART1_NAME="Выравнивание" STAGE1_1_NAME="(Этап 1)")x",
          R"(HEADSTAGE1_1_NAME="Объем средств этапа распределения части фонда")",
          R"x(STAGE1_3_NAME="()")x", R"(PART2_NAME="Сбалансированность" PART3_NAME="")",
          R"x(TAXNAME1="НДФЛ (001.202.012)" TAXNAME2="ЕСХН (182.10503010010000110.110)")x"}) {
        SCOPED_TRACE(Expected);
        EXPECT_NE(Xml.find(Expected), std::string::npos) << Xml;
    }
    EXPECT_EQ(Xml.find("STAGE2_1_NAME"), std::string::npos) << "part 2 shows no stages";
    // Changes the captions from the size of a part to the size of a distribution stage; a second
    // ROWS element keeps the two heads from mixing.
    F.FDistributionOnStage = true;
    const XmlElement Staged = Xmlutils::CreateDocumentWithRoot("ROWS");
    F.GetHeadXML(Staged);
    EXPECT_EQ(Staged.GetAttribute("NAME_SIZE_STAGE"), "Объем средств этапа распределения");
    EXPECT_EQ(Staged.GetAttribute("HEADSTAGE1_2_NAME"), "Объем средств части фонда этапа распределения");
    // The rows come back through the lines, not through the module.
    F.SetDataXML(Staged);
    EXPECT_EQ(Staged.Xml().find("ROW"), 1u);
}

// For each line and normative the server is asked for two planned sums and two rates, and the
// answers are written into that line's row under the number of the normative.
TEST_F(GrantBookTest, TheNormativesBookGetsFourServerSumsPerNormativeAndLine) {
    // Version 3 has INCVER_ID 33, which the planned sums have to send as VERTREE_ID.
    PlanningDM().ndsZCVer->PutXMLData(
        Xmlutils::LoadFromXML(R"(<ZC_VERS><ZC_VER ID="3" INCVER_ID="33"/></ZC_VERS>)"));
    // The answer repeats the budget and PARAM_ID of its request, so a value in a row shows which
    // request it came from: "101.4" is budget 101 asked with level 4.
    Server.On().Name("ZC_FFPGRANT").Action("get_planinline_sums").ReplyWith([](const XmlElement& R) {
        return "<ZC_FFPGRANT AMOUNT=\"" + R.GetAttribute("ZC_BUDGET_ID") + "." +
               R.GetAttribute("PARAM_ID") + "\"/>";
    });
    // The two requests for rates differ only in FIELDNAME. With it the answer is the subject's
    // rate, 0,5; without it the rate of the budget's level, 0,25.
    Server.On().Name("ZC_FFPGRANT").Action("get_norm_sums").ReplyWith([](const XmlElement& R) {
        return std::string("<ZC_FFPGRANT AMOUNT=\"") +
               (R.HasAttribute("FIELDNAME") ? "0,5" : "0,25") + "\"/>";
    });
    TfrmZCFFPGrantList& F = Open();
    // The second normative has neither sub-code.
    XmlElement Second = F.FNormsXML.FirstChildElement().NextSiblingElement();
    // With both sub-codes empty, KESD_CODE and KADMD_CODE must be absent from the requests of this
    // normative, not sent as empty attributes.
    Second.SetAttribute("KESD_CODE", "");
    Second.SetAttribute("KADMD_CODE", "");
    // Puts the cursor on the last line, budget 104, to show later that the pass over all lines
    // brings it back.
    Lines().Last();
    const XmlElement Rows = Xmlutils::CreateDocumentWithRoot("ROWS");
    // The rows have to exist before GetDataXML, which adds its sums to them; they stand in the
    // same order as the lines.
    ExcelHelper::RowsToXML(Lines(), Rows);
    Server.Clear();
    F.GetDataXML(Rows);

    // 4 * 2 * 4 = 32. It also guarantees the eight requests copied next.
    ASSERT_EQ(Server.RequestCount(), 32u) << "four lines, two normatives, four sums";
    const std::vector<std::string> First(Server.Requests().begin(), Server.Requests().begin() + 8);
    // The eight requests of the first line, four for each normative. The first planned sum is
    // asked with PARAM_ID 0, the second with the level of the budget, 4 for budget 101, and the
    // same level goes into both requests for rates.
    EXPECT_THAT(
        First,
        ElementsAre(
            R"(<ZC_FFPGRANT action="get_planinline_sums" ZC_FUND_ID="7" ZC_VER_ID="3" PERIOD="0" ZC_BUDGET_ID="101" PARAM_ID="0" VERTREE_ID="33" KD_CODE="202" KESD_CODE="12" KADMD_CODE="1"/>)",
            R"(<ZC_FFPGRANT action="get_planinline_sums" ZC_FUND_ID="7" ZC_VER_ID="3" PERIOD="0" ZC_BUDGET_ID="101" PARAM_ID="4" VERTREE_ID="33" KD_CODE="202" KESD_CODE="12" KADMD_CODE="1"/>)",
            R"(<ZC_FFPGRANT action="get_norm_sums" KD_CODE="202" PERIOD="0" PARAM_ID="4"/>)",
            R"(<ZC_FFPGRANT action="get_norm_sums" KD_CODE="202" PERIOD="0" PARAM_ID="4" FIELDNAME="NORM_SUBJECT"/>)",
            R"(<ZC_FFPGRANT action="get_planinline_sums" ZC_FUND_ID="7" ZC_VER_ID="3" PERIOD="0" ZC_BUDGET_ID="101" PARAM_ID="0" VERTREE_ID="33" KD_CODE="10503010010000110"/>)",
            R"(<ZC_FFPGRANT action="get_planinline_sums" ZC_FUND_ID="7" ZC_VER_ID="3" PERIOD="0" ZC_BUDGET_ID="101" PARAM_ID="4" VERTREE_ID="33" KD_CODE="10503010010000110"/>)",
            R"(<ZC_FFPGRANT action="get_norm_sums" KD_CODE="10503010010000110" PERIOD="0" PARAM_ID="4"/>)",
            R"(<ZC_FFPGRANT action="get_norm_sums" KD_CODE="10503010010000110" PERIOD="0" PARAM_ID="4" FIELDNAME="NORM_SUBJECT"/>)"));
    const XmlElement Row = Rows.FirstChildElement();
    // Budget 101 with PARAM_ID 0; the next check has the same budget with its level 4.
    EXPECT_EQ(Row.GetAttribute("PLANINLINE_SUM1"), "101.0");
    EXPECT_EQ(Row.GetAttribute("PLANINLINE_SUMBUDG1"), "101.4");
    EXPECT_EQ(Row.GetAttribute("NORMBUDGLEVEL1"), "0,25");
    EXPECT_EQ(Row.GetAttribute("NORMSUBJECT2"), "0,5");
    // The third line's budget is a settlement (level 6); the rows follow the lines.
    const XmlElement Third = Row.NextSiblingElement().NextSiblingElement();
    EXPECT_EQ(Third.GetAttribute("ZC_BUDGET_ID"), "103");
    // Budget 103 with level 6, in the columns of the second normative: the level is taken from
    // each line's own budget, not from the first one.
    EXPECT_EQ(Third.GetAttribute("PLANINLINE_SUMBUDG2"), "103.6");
    EXPECT_EQ(Lines().FieldByName("ZC_BUDGET_ID")->AsString(), "104") << "the cursor stays";
}

// The pass over the lines moves the cursor, so it has to be put back even when the first sum fails
// and the exception leaves GetDataXML.
TEST_F(GrantBookTest, AFailingSumLeavesTheCursorWhereItWas) {
    Server.On().Name("ZC_FFPGRANT").Action("get_planinline_sums").Fail("0500 Ошибка сервера приложений");
    TfrmZCFFPGrantList& F = Open();
    Lines().Last();
    const XmlElement Rows = Xmlutils::CreateDocumentWithRoot("ROWS");
    ExcelHelper::RowsToXML(Lines(), Rows);
    // The error is not swallowed: the caller learns that the book has no complete sums.
    EXPECT_THROW(F.GetDataXML(Rows), ENError);
    EXPECT_EQ(Lines().FieldByName("ZC_BUDGET_ID")->AsString(), "104");
}

} // namespace
