/*
 * Checks how the fund editor turns a record into controls and back. The tests load XML through
 * SetXMLData, reach the generated edits and boxes by name, and then look at the controls or at
 * what GetXMLElement and GetXMLData write. Control names carry tab, row and column, and the same
 * names identify the part rows in the record, so the naming rule ties both directions together.
 * System parameters are set before a form is created, because a new form already shows the
 * captions that follow from them.
 */
#include "References/ZCFundDocument_Form.h"

#include "FundDocumentTestKit.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"
#include "platform/rtl/Classes.h"
#include "platform/xml/Xmlutils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace FundDocumentTestKit;
using namespace ZCFundDocument_Form;

// Holds no form: the tests create their own, some of them two, to read back with the second what
// the first has written. These local forms are gone before TearDown resets the system data.
class FundFormTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSystem(); }
    void TearDown() override { SysDM().Reset(); }

    ScriptedUser User;
};

// ---- The pure rules ----

TEST(FundCaptionList, WritesTheDelimitedTextOfTheServer) {
    struct Case {
        const char* name;
        std::vector<std::string> items;
        std::string text;
    };
    // Each case is checked in both directions. A blank or a separator puts an item in quotes, and
    // a quote inside is doubled as well: Индекс "ИБР" becomes "Индекс ""ИБР""". Four items of
    // which only the second has text give ";a;;", so empty items keep their place.
    const std::vector<Case> cases = {
        {"plain items", {"ФОТ", "К10"}, "ФОТ;К10"},
        {"a blank quotes", {"Численность населения", "x"}, "\"Численность населения\";x"},
        {"a separator quotes", {"Площадь;км2"}, "\"Площадь;км2\""},
        {"a quote is doubled", {"Индекс \"ИБР\""}, "\"Индекс \"\"ИБР\"\"\""},
        {"empty items are nothing", {"", "a", "", ""}, ";a;;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CaptionListText(c.items), c.text);
        EXPECT_EQ(ParseCaptionList(c.text), c.items);
    }
}

// Positions are held by separators alone, so 70 columns need 69 of them even when nothing is
// filled in. Reading must give back 70 items, not 69 or none.
TEST(FundCaptionList, SeventyEmptyCaptionsAreSixtyNineSeparators) {
    const std::string Text = CaptionListText(std::vector<std::string>(CaptionCount));
    EXPECT_EQ(Text, std::string(69, ';'));
    EXPECT_EQ(ParseCaptionList(Text).size(), 70u);
}

// The reason why the writer quotes items with blanks: outside quotes a blank separates just as the
// semicolon does, and "два слова" falls into two items. Inside quotes both blanks are kept.
TEST(FundCaptionList, ReadingSplitsAtBlanksOutsideQuotes) {
    EXPECT_THAT(ParseCaptionList("два слова;\"три  слова\""),
                ::testing::ElementsAre("два", "слова", "три  слова"));
}

TEST(FundControlNames, FollowTheNamingRule) {
    // Part controls count rows and columns from 1 and end with the class name in capitals and an
    // underscore. Caption edits count both from 0.
    EXPECT_EQ(PartControlName("tabParts", 2, 1, "TTzMaskEdit"), "tabParts_ROW2_COL1_TTZMASKEDIT_");
    EXPECT_EQ(PartControlName("tabParts_2", 3, 1, "TTzNumEdit"), "tabParts_2_ROW3_COL1_TTZNUMEDIT_");
    EXPECT_EQ(CaptionEditName("tabIBR", 3, 0), "tabIBR_3_0");
    EXPECT_EQ(CaptionElementName("tabIBR"), "IBR_CAPTION");
    EXPECT_EQ(CaptionElementName("tabRate"), "RATE_CAPTION");
    EXPECT_EQ(CaptionElementName("tabVal"), "VAL_CAPTION");

    struct Case {
        const char* name;
        std::string control;
        std::string row;
        std::string col;
    };
    // The number is taken from the digits right after "_ROW" or "_COL", and may have more than one
    // digit. The tab's own number, as in tabParts_5, is not mistaken for it. Without the
    // underscore or without digits the result is empty.
    const std::vector<Case> cases = {
        {"table edit", "tabParts_ROW2_COL1_TTZMASKEDIT_", "2", "1"},
        {"page label", "tabParts_5_ROW3_COL1_TLABEL_", "3", "1"},
        {"two digits", "tabParts_ROW12_COL10_TCHECKBOX_", "12", "10"},
        {"a heading has none", "tabParts_lblCheck1", "", ""},
        {"no digits after the letters", "tabParts_ROW_COL_X", "", ""},
        {"letters without the underscore", "tabPartsROW1COL1", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ControlNumber(c.control, "ROW"), c.row);
        EXPECT_EQ(ControlNumber(c.control, "COL"), c.col);
    }
}

// ---- The record ----

TEST_F(FundFormTest, AFundWithAllItsLinesRoundTripsByteForByte) {
    const std::string Record = ReadFixture("References/fund_full.xml");
    auto Form = NewFundForm();
    Form->SetXMLData(Record);

    // Compares the raw text, so attribute order, empty values and the quoting of caption lists all
    // have to match, not only the content. A change to the written form shows up here first.
    EXPECT_EQ(Form->GetXMLData(), Record);
    EXPECT_EQ(Form->Caption(), "Редактирование фонда \"Фонд финансовой поддержки поселений\"");
    EXPECT_EQ(Form->ID(), 7);
    // This caption contains the list separator and comes back as one column only if the quotes
    // were respected.
    EXPECT_EQ(CaptionEdit(*Form, "tabIBR", 2).Text(), "Площадь;км2");
    EXPECT_EQ(CaptionEdit(*Form, "tabRate", 23).Text(), "Коэффициент 23");
    EXPECT_TRUE(PartPage(*Form, 1).TabVisible());
    EXPECT_FALSE(PartPage(*Form, 2).TabVisible());
    // Page 1 holds the total-provision option: its caption is marked.
    EXPECT_EQ(PartPage(*Form, 1).Caption(), "ЭТАПЫ РАСПРЕДЕЛЕНИЯ - ДОТАЦИЯ");
    EXPECT_EQ(Form->ndsNorms->GetRecordCount(), 2);
}

// Empty data means a new fund with two switches already on. That differs from a stored record
// without flags, where nothing is switched on.
TEST_F(FundFormTest, ANewFundStartsWithCoefficientsAndIndicators) {
    auto Form = NewFundForm();
    Form->SetXMLData("");

    EXPECT_EQ(Form->Caption(), "Новый фонд");
    EXPECT_TRUE(Form->GetIsNew());
    EXPECT_TRUE(Form->chkRate->Checked());
    EXPECT_TRUE(Form->chkVal->Checked());
    for (TCheckBox* Box : {Form->chkIBR, Form->chkINP, Form->chkParts, Form->chkNorms,
                           Form->chkNoBudgProvision, Form->chkInvestmentFinancing,
                           Form->chkAccessoryMunicipal, Form->chkCalcTotal})
        EXPECT_FALSE(Box->Checked()) << Box->Name();
    EXPECT_TRUE(Form->tabRate->TabVisible());
    EXPECT_TRUE(Form->tabVal->TabVisible());
    EXPECT_FALSE(Form->tabIBR->TabVisible());
    EXPECT_EQ(Form->pg->ActivePage(), Form->tabRate);

    Form->cds_Doc->Edit();
    Form->cds_Doc_CAPTION->SetAsString("Новый фонд поддержки");
    const XmlElement Written = Form->GetXMLElement();
    EXPECT_EQ(Written.GetAttribute("ID"), "");
    // GetAttribute gives an empty string for a missing attribute as well, so this line is what
    // shows that an empty ID is really written.
    EXPECT_TRUE(Written.HasAttribute("ID"));
    EXPECT_EQ(Written.GetAttribute("BUDGET_ID"), "70");
    EXPECT_EQ(Written.GetAttribute("IS_RATE"), "1");
    EXPECT_EQ(Written.GetAttribute("IS_VAL"), "1");
    EXPECT_EQ(Written.GetAttribute("IS_PARTS"), "0");
    EXPECT_EQ(Written.GetAttribute("IS_CALC_TOTAL"), "0");
    EXPECT_EQ(Written.FirstElementByTagName("INP_CAPTION").FirstChild().NodeValue(), std::string(69, ';'));
    // The table gives 5 rows of 3 controls, 15 in all. Each of the 5 pages adds 3 labels and 5
    // rows of 3 controls, 18 per page. 15 + 90 = 105, written even if nothing was entered.
    EXPECT_EQ(Xmlutils::GetChildElements(Written.FirstElementByTagName("ZC_FUND_LINE2")).size(), 105u);
    EXPECT_EQ(Xmlutils::GetChildElements(Written.FirstElementByTagName("ZC_FUND_LINE1")).size(), 0u);
}

// Flags the record lacks are written as 0 and the missing description as empty, so the output has
// the full set of attributes whatever was read. BUDGET_ID is not in the record either and is added
// on writing.
TEST_F(FundFormTest, TheRecordAttributesComeInTheirOrder) {
    auto Form = NewFundForm();
    Form->SetXMLData(R"(<ZC_FUND ID="9" VERSION="2" CAPTION="Фонд" NO_BUDGPROVISION="1" IS_CALC_TOTAL="1"/>)");
    std::vector<std::string> Names;
    for (const auto& [Name, Value] : Form->GetXMLElement().Attributes())
        Names.push_back(Name + "=" + Value);
    EXPECT_THAT(Names, ::testing::ElementsAre("CAPTION=Фонд", "DESCRIPTION=", "ID=9", "VERSION=2", "IS_IBR=0",
                                              "IS_INP=0", "IS_RATE=0", "IS_VAL=0", "IS_NORMS=0", "BUDGET_ID=70",
                                              "IS_PARTS=0", "NO_BUDGPROVISION=1", "INVESTMENT_FINANCING=0",
                                              "ACCESSORY_MUNICIPAL=0", "IS_CALC_TOTAL=1"));
}

// The defaults of a new fund must not leak into a stored one: without flags even coefficients and
// indicators stay off. With no tab visible there is no active page.
TEST_F(FundFormTest, ARecordWithoutFlagsHidesEverySwitchedTab) {
    auto Form = NewFundForm();
    Form->SetXMLData(R"(<ZC_FUND ID="3" CAPTION="Фонд без флагов"/>)");
    for (TTabSheet* Tab : {Form->tabIBR, Form->tabINP, Form->tabRate, Form->tabVal, Form->tabParts, Form->tabNorms})
        EXPECT_FALSE(Tab->TabVisible()) << Tab->Name();
    EXPECT_EQ(Form->pg->ActivePage(), nullptr);
    EXPECT_FALSE(Form->chkVal->Checked());
}

TEST_F(FundFormTest, FlagsAreCheckedOnlyByOne) {
    struct Case {
        const char* name;
        const char* value;
        bool checked;
    };
    // The value is compared with "1" as text. Neither "True" nor a 1 with a blank before it is
    // accepted, and the tab follows the box in each case.
    const std::vector<Case> cases = {{"one", "1", true}, {"zero", "0", false}, {"true", "True", false},
                                     {"blank one", " 1", false}, {"empty", "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto Form = NewFundForm();
        Form->SetXMLData(std::string(R"(<ZC_FUND ID="3" CAPTION="Ф" IS_IBR=")") + c.value + "\"/>");
        EXPECT_EQ(Form->chkIBR->Checked(), c.checked);
        EXPECT_EQ(Form->tabIBR->TabVisible(), c.checked);
    }
}

TEST_F(FundFormTest, ALoadedRecordWithoutIdentifierIsClosedToInput) {
    struct Case {
        const char* name;
        const char* params;
        const char* reply;
        bool disabled;
        const char* writtenID;
    };
    // A copy and a record without an ID both write an empty ID, but only the latter is closed to
    // input. So the copy has to be told apart by its DocAction parameter and not by the ID it
    // would write.
    const std::vector<Case> cases = {
        {"a stored fund", "", R"(<ZC_FUND ID="7" VERSION="2" CAPTION="Фонд"/>)", false, "7"},
        {"a copy keeps its input", "DocAction=InsertCopy", R"(<ZC_FUND ID="7" VERSION="2" CAPTION="Фонд"/>)",
         false, ""},
        {"a record without identifier", "", R"(<ZC_FUND CAPTION="Фонд"/>)", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer Server;
        Server.On().Name("REFERENCE").Action("read").Reply(c.reply);
        // Created by hand because Init has to receive the parameters of the case before Load runs.
        auto Form = MakeForm<TfrmZCFundDocument>();
        Form->Init("ZC_FUND", nullptr, c.params);
        int64_t Loaded = 0;
        Form->Load(7, 0, Loaded);
        EXPECT_EQ(Form->InputDisabled(), c.disabled);
        EXPECT_EQ(Form->GetXMLElement().GetAttribute("ID"), c.writtenID);
    }
}

// ---- Caption lists from the server ----

TEST_F(FundFormTest, CaptionListsOfAnyLengthFillTheSeventyEdits) {
    // The captions contain a blank, so CaptionListText puts them in quotes. Without that the list
    // would be read back as twice as many items.
    auto Items = [](int Count) {
        std::vector<std::string> List;
        for (int N = 1; N <= Count; ++N)
            List.push_back("Колонка " + IntToStr(N));
        return CaptionListText(List);
    };
    struct Case {
        const char* name;
        std::string captions; // the IBR_CAPTION element, or nothing
        int filled;           // columns 1..filled read "Колонка n"
    };
    // The record decides about all 70 columns, whatever its list looks like. Items past 70 are
    // dropped, columns past the end of a short list are cleared, and the list is read only from a
    // CDATA section: the same text without one counts as no list.
    const std::vector<Case> cases = {
        {"seventy-five items ignore the rest", "<IBR_CAPTION><![CDATA[" + Items(75) + "]]></IBR_CAPTION>", 70},
        {"three items clear the others", "<IBR_CAPTION><![CDATA[" + Items(3) + "]]></IBR_CAPTION>", 3},
        {"a missing element clears all", "", 0},
        {"text instead of CDATA clears all", "<IBR_CAPTION>" + Items(5) + "</IBR_CAPTION>", 0},
        {"an empty element clears all", "<IBR_CAPTION/>", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto Form = NewFundForm();
        // Old text in every edit shows that loading clears the columns it has no item for and does
        // not merely skip them.
        for (int N = 1; N <= 70; ++N)
            CaptionEdit(*Form, "tabIBR", N).SetText("старое");
        Form->SetXMLData(R"(<ZC_FUND ID="4" CAPTION="Ф" IS_IBR="1">)" + c.captions + "</ZC_FUND>");
        // An assertion and not an expectation, so a shifted list is reported once, at its first
        // wrong column, and not up to 70 times.
        for (int N = 1; N <= 70; ++N)
            ASSERT_EQ(CaptionEdit(*Form, "tabIBR", N).Text(), N <= c.filled ? "Колонка " + IntToStr(N) : "")
                << "column " << N;
    }
}

TEST_F(FundFormTest, CaptionsAreWrittenTrimmedAndSurviveAReadBack) {
    auto Form = NewFundForm();
    Form->SetXMLData(R"(<ZC_FUND ID="4" CAPTION="Ф"/>)");
    // Outer blanks are cut when the caption is written, while the blank and the semicolon inside
    // must survive.
    CaptionEdit(*Form, "tabVal", 1).SetText("  Доходы; расходы  ");
    CaptionEdit(*Form, "tabVal", 70).SetText("Индекс \"А\"");
    const std::string Written = Form->GetXMLData();

    auto Again = NewFundForm();
    Again->SetXMLData(Written);
    EXPECT_EQ(CaptionEdit(*Again, "tabVal", 1).Text(), "Доходы; расходы");
    EXPECT_EQ(CaptionEdit(*Again, "tabVal", 70).Text(), "Индекс \"А\"");
    EXPECT_EQ(CaptionEdit(*Again, "tabVal", 2).Text(), "");
}

TEST_F(FundFormTest, CaptionsWithCDATAEndsAndQuotesSurviveAReadBack) {
    // Texts around "]]>", which cannot occur inside a CDATA section, mixed with quotes and
    // separators, so that both layers of escaping have to work together.
    const std::vector<std::string> Captions = {"Итог ]]> конец", "]]", "Индекс \"А\"", "доходы;расходы",
                                               "]]>]]>", "]", "\"]]>\""};
    auto Form = NewFundForm();
    Form->SetXMLData(R"(<ZC_FUND ID="4" CAPTION="Ф"/>)");
    for (size_t I = 0; I < Captions.size(); ++I)
        CaptionEdit(*Form, "tabIBR", int(I) + 1).SetText(Captions[I]);
    // A marker in the last column. If one of the odd captions were read as two items or as none,
    // this text would move away from column 70.
    CaptionEdit(*Form, "tabIBR", 70).SetText("последняя");
    const std::string Written = Form->GetXMLData();
    // The shape of a split section: the first ends with "]]" and the next begins with ">", so the
    // forbidden sequence is in neither. Reading has to join all the sections again, not take the
    // first one.
    ASSERT_NE(Written.find("]]]]><![CDATA[>"), std::string::npos) << "the text needs several sections";

    auto Again = NewFundForm();
    Again->SetXMLData(Written);
    for (size_t I = 0; I < Captions.size(); ++I) {
        SCOPED_TRACE(Captions[I]);
        EXPECT_EQ(CaptionEdit(*Again, "tabIBR", int(I) + 1).Text(), Captions[I]);
    }
    EXPECT_EQ(CaptionEdit(*Again, "tabIBR", 69).Text(), "");
    EXPECT_EQ(CaptionEdit(*Again, "tabIBR", 70).Text(), "последняя");
    // Writing the reloaded form gives the same text, so repeated saving does not add further
    // escaping.
    EXPECT_EQ(Again->GetXMLData(), Written);
}

// ---- The caption tabs ----

TEST_F(FundFormTest, CaptionEditsCarryTheirIndicatorColumn) {
    auto Form = NewFundForm();
    struct Case {
        const char* name;
        const char* tab;
        int row;
        int column;
        int indicator;
    };
    // Indicators run down the grid, ten to a column: the number is column * 10 + row + 1, counted
    // from zero. Row 3 of column 0 is 4, row 2 of column 2 is 23, and row 9 of column 6 is 70.
    const std::vector<Case> cases = {
        {"column 4 of IBR", "tabIBR", 3, 0, 4},
        {"column 23 of coefficients", "tabRate", 2, 2, 23},
        {"the first", "tabINP", 0, 0, 1},
        {"the last", "tabVal", 9, 6, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& Edit = Control<TTzMaskEdit>(*Form, CaptionEditName(c.tab, c.row, c.column));
        EXPECT_EQ(Edit.Tag(), c.indicator);
        EXPECT_EQ(Edit.MaxLength(), 512);
        EXPECT_EQ(Edit.Parent()->Name(), std::string("sb_") + c.tab);
    }
    // Two columns fill the visible width.
    auto& Box = Control<TScrollBox>(*Form, "sb_tabRate");
    // Width for two columns of edits; the second starts 8 past W. A box 412 wide would give edits
    // of 200 with the second at 208.
    const int W = (Box.Width() - 12) / 2;
    EXPECT_EQ(Control<TTzMaskEdit>(*Form, "tabRate_0_1").Left(), W + 8);
    EXPECT_EQ(Control<TTzMaskEdit>(*Form, "tabRate_0_1").Width(), W);
}

// Seven headings, one per column of edits, of which only the first has a text of its own. On the
// other tabs the labels are not created at all, so looking them up gives null.
TEST_F(FundFormTest, OnlyTheTaxPotentialTabHasColumnHeadings) {
    auto Form = NewFundForm();
    EXPECT_EQ(Control<TLabel>(*Form, "lbl_tabINP_0").Caption(), "Индекс налогового потенциала");
    for (int C = 1; C < 7; ++C)
        EXPECT_EQ(Control<TLabel>(*Form, "lbl_tabINP_" + IntToStr(C)).Caption(), "Налоговый потенциал");
    EXPECT_EQ(Form->FindComponent("lbl_tabIBR_0"), nullptr);
    EXPECT_EQ(Form->FindComponent("lbl_tabVal_0"), nullptr);
}

TEST_F(FundFormTest, LeavingACaptionEditDropsItsSelection) {
    auto Form = NewFundForm();
    TTzMaskEdit& Edit = CaptionEdit(*Form, "tabIBR", 1);
    Edit.SetText("Численность");
    Edit.SelectAll();
    ASSERT_GT(Edit.SelLength(), 0);
    // The handler is called directly, since no real change of focus takes place here.
    Edit.OnExit(&Edit);
    EXPECT_EQ(Edit.SelLength(), 0);
}

// ---- The parts table and its pages ----

TEST_F(FundFormTest, PartRowsAreWrittenContainerByContainerWithLabelsFirst) {
    auto Form = NewFundForm();
    Form->SetXMLData(R"(<ZC_FUND ID="4" CAPTION="Ф"/>)");
    const std::vector<XmlElement> Rows =
        Xmlutils::GetChildElements(Form->GetXMLElement().FirstElementByTagName("ZC_FUND_LINE2"));
    ASSERT_EQ(Rows.size(), 105u);
    // Packs a row into one line. The equals sign is added only if CONTROL_VALUE is present, which
    // keeps an empty value ("=") apart from a label, which has no value at all.
    auto Describe = [&](size_t I) {
        const XmlElement& R = Rows[I];
        return R.GetAttribute("TAB") + " " + R.GetAttribute("CONTROL_ROW") + " " + R.GetAttribute("CONTROL_COL") +
               " " + R.GetAttribute("CONTROL_CLASSNAME") + " " + R.GetAttribute("CONTROL_NAME") +
               (R.HasAttribute("CONTROL_VALUE") ? "=" + R.GetAttribute("CONTROL_VALUE") : "");
    };
    // Rows 0 to 14 are the table, three per part: the name and then the two boxes.
    EXPECT_EQ(Describe(0), "0 1 1 TTzMaskEdit tabParts_ROW1_COL1_TTZMASKEDIT_=");
    EXPECT_EQ(Describe(1), "0 1 1 TCheckBox tabParts_ROW1_COL1_TCHECKBOX_=0");
    EXPECT_EQ(Describe(2), "0 1 2 TCheckBox tabParts_ROW1_COL2_TCHECKBOX_=0");
    EXPECT_EQ(Describe(14), "0 5 2 TCheckBox tabParts_ROW5_COL2_TCHECKBOX_=0");
    // Page 1 starts at row 15. Its three labels come first, then name, share and box for each of
    // its five rows.
    EXPECT_EQ(Describe(15), "1 1 1 TLabel tabParts_1_ROW1_COL1_TLABEL_");
    EXPECT_EQ(Describe(17), "1 3 1 TLabel tabParts_1_ROW3_COL1_TLABEL_");
    EXPECT_EQ(Describe(18), "1 1 1 TTzMaskEdit tabParts_1_ROW1_COL1_TTZMASKEDIT_=");
    EXPECT_EQ(Describe(19), "1 1 1 TTzNumEdit tabParts_1_ROW1_COL1_TTZNUMEDIT_=0");
    EXPECT_EQ(Describe(20), "1 1 1 TCheckBox tabParts_1_ROW1_COL1_TCHECKBOX_=0");
    // The last row follows from the sizes: 15 for the table and 18 per page put the end of page 5
    // at 15 + 90 - 1 = 104.
    EXPECT_EQ(Describe(104), "5 5 1 TCheckBox tabParts_5_ROW5_COL1_TCHECKBOX_=0");
    // The attributes come in the order the readers of subsystem 4 expect.
    std::vector<std::string> Names;
    // Goes through the attributes as stored, since looking them up by name would hide a change of
    // order.
    for (const auto& [Name, Value] : Rows[18].Attributes())
        Names.push_back(Name);
    EXPECT_THAT(Names, ::testing::ElementsAre("CONTROL_VALUE", "CONTROL_NAME", "CONTROL_CLASSNAME", "TAB",
                                              "CONTROL_ROW", "CONTROL_COL"));
}

// The pages exist from the start and are only hidden, so their controls can be reached and are
// written even while no part is divided.
TEST_F(FundFormTest, AfterCreationEveryPartPageIsHidden) {
    auto Form = NewFundForm();
    ASSERT_EQ(Form->pgParts->PageCount(), 5);
    for (int P = 1; P <= 5; ++P) {
        EXPECT_FALSE(PartPage(*Form, P).TabVisible());
        EXPECT_EQ(PartPage(*Form, P).Caption(), "Этапы распределения - <не указано>");
    }
    EXPECT_FALSE(Form->pgParts->Visible());
    EXPECT_FALSE(Form->splPartsHorizontal->Visible());
    // The last argument picks the box within a table row: 1 divides the part, 2 replaces it by
    // additional normatives. The pages have a single box per row, for the total.
    EXPECT_EQ(PartCheck(*Form, 0, 2, 1).Hint(), "Этапы распределения");
    EXPECT_EQ(PartCheck(*Form, 0, 2, 2).Hint(), "Замена дополнительными нормативами");
    EXPECT_EQ(PartCheck(*Form, 1, 1).Hint(), "Итоговая бюджетная обеспеченность");
    EXPECT_EQ(PartName(*Form, 0, 1).MaxLength(), 50);
    EXPECT_EQ(PartName(*Form, 1, 1).MaxLength(), 100);
    EXPECT_EQ(PartShare(*Form, 1, 1).MaxValue(), Currency(100));
    EXPECT_EQ(Control<TLabel>(*Form, "tabParts_3_ROW2_COL1_TLABEL_").Caption(), "% от суммы части фонда");
}

TEST_F(FundFormTest, DividingAPartShowsItsPageAndTheTotalMarksIt) {
    auto Form = NewFundForm();
    TTabSheet& Page = PartPage(*Form, 3);

    PartCheck(*Form, 0, 3).SetChecked(true);
    EXPECT_TRUE(Page.TabVisible());
    EXPECT_TRUE(Form->pgParts->Visible());
    EXPECT_TRUE(Form->splPartsHorizontal->Visible());
    // One pixel above the pages, which keeps the splitter on their upper side when both become
    // visible.
    EXPECT_EQ(Form->splPartsHorizontal->Top(), Form->pgParts->Top() - 1);
    EXPECT_EQ(Page.Caption(), "Этапы распределения - <не указано>");

    // The page caption follows the name as it is typed, with the outer blanks cut; the placeholder
    // returns when there is no name.
    PartName(*Form, 0, 3).SetText("  Третья часть ");
    EXPECT_EQ(Page.Caption(), "Этапы распределения - Третья часть");

    // Capitals mark the page that holds the total, whichever of its rows is chosen. The mark must
    // survive a new name and go away with the choice.
    PartCheck(*Form, 3, 4).SetChecked(true);
    EXPECT_EQ(Page.Caption(), "ЭТАПЫ РАСПРЕДЕЛЕНИЯ - ТРЕТЬЯ ЧАСТЬ");
    PartName(*Form, 0, 3).SetText("Иная");
    EXPECT_EQ(Page.Caption(), "ЭТАПЫ РАСПРЕДЕЛЕНИЯ - ИНАЯ");
    PartCheck(*Form, 3, 4).SetChecked(false);
    EXPECT_EQ(Page.Caption(), "Этапы распределения - Иная");
}

TEST_F(FundFormTest, HidingAPageClearsItsNamesAndChoiceButKeepsTheShares) {
    auto Form = NewFundForm();
    PartCheck(*Form, 0, 2).SetChecked(true);
    PartName(*Form, 2, 1).SetText("Первый");
    PartShare(*Form, 2, 1).SetAsString("35");
    PartCheck(*Form, 2, 1).SetChecked(true);
    ASSERT_EQ(PartPage(*Form, 2).Caption(), "ЭТАПЫ РАСПРЕДЕЛЕНИЯ - <НЕ УКАЗАНО>");

    // Removing the division takes the names and the total with it, so a hidden page cannot hold
    // the total unseen. The share of 35 stays and is there again if the part is divided once more.
    PartCheck(*Form, 0, 2).SetChecked(false);
    EXPECT_FALSE(PartPage(*Form, 2).TabVisible());
    EXPECT_FALSE(PartCheck(*Form, 2, 1).Checked());
    EXPECT_EQ(PartName(*Form, 2, 1).Text(), "");
    EXPECT_EQ(PartShare(*Form, 2, 1).GetAsString(), "35");
    EXPECT_EQ(PartPage(*Form, 2).Caption(), "Этапы распределения - <не указано>");
    // Page 2 was the only one shown, so the whole page control disappears with it.
    EXPECT_FALSE(Form->pgParts->Visible());
}

TEST_F(FundFormTest, NoBudgetProvisionDisablesTheDivisionAndTotalBoxes) {
    auto Form = NewFundForm();
    Form->chkNoBudgProvision->SetChecked(true);
    for (int R = 1; R <= 5; ++R) {
        // The option blocks the boxes that divide a part and those that choose the total. The
        // boxes for additional normatives in the second column stay open.
        EXPECT_FALSE(PartCheck(*Form, 0, R, 1).Enabled());
        EXPECT_TRUE(PartCheck(*Form, 0, R, 2).Enabled());
        EXPECT_FALSE(PartCheck(*Form, R, 3).Enabled());
    }
    // The other two boxes only run the handler: their own state does not count.
    Form->chkInvestmentFinancing->SetChecked(true);
    // Checking this box runs the same handler, which must still go by the budget provision option.
    // If it used its sender's state, the result here could be wrong.
    EXPECT_FALSE(PartCheck(*Form, 0, 1, 1).Enabled());
    Form->chkNoBudgProvision->SetChecked(false);
    EXPECT_TRUE(PartCheck(*Form, 0, 1, 1).Enabled());
    EXPECT_TRUE(PartCheck(*Form, 4, 5).Enabled());
}

TEST_F(FundFormTest, StageModeSwapsTheCaptions) {
    struct Case {
        const char* name;
        const char* value; // nullptr: the parameter is not set
        bool stages;
    };
    // As with the other switches, only "1" turns the mode on; other text counts the same as a
    // parameter that is not set.
    const std::vector<Case> cases = {
        {"one", "1", true}, {"zero", "0", false}, {"other text", "да", false}, {"not set", nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSystem();
        if (c.value != nullptr)
            SysDM().SetSysParam("zelcor.distribution_on_stage", c.value);
        auto Form = NewFundForm();
        EXPECT_EQ(Form->DistributionOnStage(), c.stages);
        // The two modes exchange parts and stages everywhere: on the switch, the tab, the first
        // heading, the hints and the page captions. The second heading is the same in both.
        const char* Rows = c.stages ? "Этапы распределения" : "Части фонда";
        const char* SubRows = c.stages ? "Части фонда" : "Этапы распределения";
        EXPECT_EQ(Form->chkParts->Caption(), Rows);
        EXPECT_EQ(Form->tabParts->Caption(), Rows);
        EXPECT_EQ(Form->tabParts_lblCheck1->Caption(), SubRows);
        EXPECT_EQ(Form->tabParts_lblCheck2->Caption(), "Замена доп. нормативами");
        EXPECT_EQ(PartCheck(*Form, 0, 1).Hint(), SubRows);
        EXPECT_EQ(PartPage(*Form, 1).Caption(), std::string(SubRows) + " - <не указано>");
        EXPECT_EQ(Control<TLabel>(*Form, "tabParts_1_ROW2_COL1_TLABEL_").Caption(),
                  std::string("% от суммы ") + (c.stages ? "этапа распределения" : "части фонда"));
    }
}

// ---- Part rows from the server ----

TEST_F(FundFormTest, BadPartRowsChangeNothing) {
    struct Case {
        const char* name;
        std::string row;
        std::string partOne; // the first fund part's name afterwards
    };
    // A valid name and value. The cases mostly vary what stands around it, so a row that is
    // skipped can be blamed on TAB or on its position.
    const std::string Name = "CONTROL_NAME=\"tabParts_ROW1_COL1_TTZMASKEDIT_\" CONTROL_VALUE=\"Часть\"";
    // A row takes effect only if TAB is a number from 0 to 5 and the named control belongs to that
    // container: the table's edit is not found under TAB 1. Upper and lower case in the name do
    // not matter. A comment ends the walk, so the valid row after it is not read.
    const std::vector<Case> cases = {
        {"the table", "<ZC_FUND_LINE2 TAB=\"0\" " + Name + "/>", "Часть"},
        {"a name in another case", "<ZC_FUND_LINE2 TAB=\"0\" CONTROL_NAME=\"TABPARTS_row1_col1_ttzmaskedit_\" "
                                   "CONTROL_VALUE=\"Часть\"/>",
         "Часть"},
        {"TAB 7", "<ZC_FUND_LINE2 TAB=\"7\" " + Name + "/>", ""},
        {"TAB 6, past the pages", "<ZC_FUND_LINE2 TAB=\"6\" " + Name + "/>", ""},
        {"a negative TAB", "<ZC_FUND_LINE2 TAB=\"-1\" " + Name + "/>", ""},
        {"TAB not a number", "<ZC_FUND_LINE2 TAB=\"первая\" " + Name + "/>", ""},
        {"no TAB", "<ZC_FUND_LINE2 " + Name + "/>", ""},
        {"the name on a page", "<ZC_FUND_LINE2 TAB=\"1\" " + Name + "/>", ""},
        {"an unknown control", "<ZC_FUND_LINE2 TAB=\"0\" CONTROL_NAME=\"tabParts_ROW9_COL1_TTZMASKEDIT_\" "
                               "CONTROL_VALUE=\"Часть\"/>",
         ""},
        {"after a comment the walk ends", "<!-- конец --><ZC_FUND_LINE2 TAB=\"0\" " + Name + "/>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto Form = NewFundForm();
        // Bad rows are passed over without an exception, and the rest of the fund still loads.
        EXPECT_NO_THROW(Form->SetXMLData("<ZC_FUND ID=\"4\" CAPTION=\"Ф\"><ZC_FUND_LINE2>" + c.row +
                                         "</ZC_FUND_LINE2></ZC_FUND>"));
        EXPECT_EQ(PartName(*Form, 0, 1).Text(), c.partOne);
    }
}

TEST_F(FundFormTest, ReadPartRowsRunTheHandlers) {
    auto Form = NewFundForm();
    // The name and the division of part 4 come before the rows of its page, the same order in
    // which the form writes them. The page is therefore already shown when its total is set.
    Form->SetXMLData(R"(<ZC_FUND ID="4" CAPTION="Ф" IS_PARTS="1"><ZC_FUND_LINE2>)"
                     R"(<ZC_FUND_LINE2 CONTROL_VALUE="Основная" CONTROL_NAME="tabParts_ROW4_COL1_TTZMASKEDIT_" TAB="0"/>)"
                     R"(<ZC_FUND_LINE2 CONTROL_VALUE="1" CONTROL_NAME="tabParts_ROW4_COL1_TCHECKBOX_" TAB="0"/>)"
                     R"(<ZC_FUND_LINE2 CONTROL_VALUE="1" CONTROL_NAME="tabParts_4_ROW2_COL1_TCHECKBOX_" TAB="4"/>)"
                     R"(<ZC_FUND_LINE2 CONTROL_VALUE="33,5" CONTROL_NAME="tabParts_4_ROW2_COL1_TTZNUMEDIT_" TAB="4"/>)"
                     R"(</ZC_FUND_LINE2></ZC_FUND>)");
    // Values read from the record have the same effect as input by hand: the page appears and its
    // caption takes both the name and the capitals of the total.
    EXPECT_TRUE(PartPage(*Form, 4).TabVisible());
    EXPECT_TRUE(Form->pgParts->Visible());
    EXPECT_EQ(PartPage(*Form, 4).Caption(), "ЭТАПЫ РАСПРЕДЕЛЕНИЯ - ОСНОВНАЯ");
    // The share is read with a comma as its decimal separator and comes back the same way.
    EXPECT_EQ(PartShare(*Form, 4, 2).GetAsString(), "33,5");
}

// ---- Form parameters ----

TEST_F(FundFormTest, ThePartPagesKeepTheirHeightPerUser) {
    // The height goes into the parameters under the control's own name and comes back from there.
    auto Form = NewFundForm();
    Form->pgParts->SetHeight(230);
    TStringList Params;
    Form->GetFormParams(Params);
    EXPECT_EQ(Params.Values("pgParts.Height"), "230");

    struct Case {
        const char* name;
        const char* stored;
        int height;
    };
    // Text that is not a number and a missing entry both leave the present height alone, so a
    // damaged setting cannot collapse the pages.
    const std::vector<Case> cases = {
        {"a number", "180", 180}, {"not a number", "высота", 230}, {"missing", nullptr, 230}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case; otherwise the 180 of the first case would still be there when
        // the others expect 230.
        Form->pgParts->SetHeight(230);
        TStringList Stored;
        if (c.stored != nullptr)
            Stored.SetValues("pgParts.Height", c.stored);
        Form->SetFormParams(Stored);
        EXPECT_EQ(Form->pgParts->Height(), c.height);
    }
}

} // namespace
