// The helpers of the grant's pieces through the helper maker: which are made
// after a load, their object names and links, the switches, and the
// calculation menu filled with each sheet's templates.

#include "GrantTestKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using namespace GrantTestKit;
using ::testing::ElementsAre;

// What the test's helpers were asked, and what they answer.
struct THelperLog {
    std::vector<std::string> Made;
    // Looked up with operator[], as are the two maps below, so a key the test did not set answers
    // an empty text or false.
    std::map<std::string, std::string> Templates; // object name -> answer
    std::map<std::string, bool> SheetExists;      // object name -> HasCalcBook
    std::map<TFFPGrantPiece, bool> BookStored;
    std::vector<std::string> Asked; // object name + " " + XML
    TDataSet* Rows = nullptr;
};

// Answers from the log under its own object name and notes there what it was asked, so a test can
// steer and observe one sheet among several.
class TTestSheet : public GrantTestKit::TSheetStub {
public:
    // The log is held by reference: an answer put into it after the helper is made still counts at
    // the next question, and the log must outlive the helper.
    TTestSheet(THelperLog& Log, std::string Name) : FLog(Log), FName(std::move(Name)) {}
    const std::string& Link() const override { return FLink; }
    void SetLink(const std::string& Value) override { FLink = Value; }
    bool HasCalcBook() override { return FLog.SheetExists[FName]; }
    std::string GetMenuTemplates(const std::string& XMLData) override {
        FLog.Asked.push_back(FName + " " + XMLData);
        return FLog.Templates[FName];
    }
    bool HasLocalCalcBook() const override { return false; }
    XmlElement CalcBook() override { return {}; }

private:
    THelperLog& FLog;
    std::string FName;
    std::string FLink;
};

class GrantHelpersTest : public GrantTest {
protected:
    void SetUp() override {
        GrantTest::SetUp();
        // The makers are replaced here, before a test opens the workstation, because the helpers
        // are made during the load.
        TFFPGrantHelperMaker& Maker = ZCFFPGrantHelpers::HelperMaker();
        Maker.CalcSheet = [this](IClientObject*, TDataSet* Rows, const std::string& Name) {
            Log.Rows = Rows;
            Log.Made.push_back(Name);
            return std::make_unique<TTestSheet>(Log, Name);
        };
        // The settings carry a calculation parameter; PieceOfCalcParam turns it into the piece
        // under which the test marked its book as stored.
        Maker.ExcelBook = [this](IClientObject* Owner, TDataSet* Rows,
                                 const TExcelHelperSettings& Settings) {
            return std::make_unique<TStoredXLBook>(
                Owner, Rows, Settings, Log.BookStored[PieceOfCalcParam(Settings.CalcParamID)]);
        };
        // Reads the member at each call, so a test can turn the switch off while the workstation
        // is open.
        Maker.CustomCalcEnabled = [this] { return CustomCalc; };
    }

    // Flattens a menu item's children to caption|hint, with |default added for the default one; a
    // separator, whose caption is a dash, reads as "-|".
    std::vector<std::string> SubItems(TMenuItem* Item) {
        std::vector<std::string> Texts;
        for (int I = 0; I < Item->Count(); ++I) {
            const TMenuItem* Sub = Item->Items(I);
            Texts.push_back(Sub->Caption() + "|" + Sub->Hint() +
                            (Sub->Default() ? "|default" : ""));
        }
        return Texts;
    }

    THelperLog Log;
    bool CustomCalc = true;
};

TEST_F(GrantHelpersTest, SheetHelpersAreMadeWithTheirNamesAndLinksFollowTheFilter) {
    TfrmZCFFPGrantList& F = Open("7", "3", 1);
    // A load makes 11 helpers, so two loads give 22, and the names of the second load start at
    // index 11.
    ASSERT_EQ(Log.Made.size(), 22u) << "made anew by the first load and by this one";
    EXPECT_THAT(std::vector<std::string>(Log.Made.begin() + 11, Log.Made.end()),
                ElementsAre("ZC_FFPGRANT:ARM_PART1_SUM", "ZC_FFPGRANT:ARM_PART2_SUM",
                            "ZC_FFPGRANT:ARM_PART3_SUM", "ZC_FFPGRANT:ARM_PART4_SUM",
                            "ZC_FFPGRANT:ARM_PART5_SUM", "ZC_FFPGRANT:ARM_ADITIONALNORM",
                            "ZC_FFPGRANT:ARM_FUNDAMOUNT", "ZC_FFPGRANT:ARM_NEGTRANSFERT",
                            "ZC_FFPGRANT:BUDGPROVISION", "ZC_FFPGRANT:ARM_BUDGCORRECT2",
                            "ZC_FFPGRANT:ARM_BUDGCORRECT3"));
    EXPECT_EQ(Log.Rows, &Lines()) << "the sheets calculate the lines";
    EXPECT_EQ(F.Part2SSHelper->Link(), "ZC_FFPGRANT=7;3;1;ARM_PART2_SUM");
    EXPECT_EQ(F.BudgProvisionSSHelper->Link(), "ZC_FFPGRANT=7;3;1;BUDGPROVISION");
    EXPECT_EQ(F.BudgCorrect3SSHelper->Link(), "ZC_FFPGRANT=7;3;1;ARM_BUDGCORRECT3");
    EXPECT_TRUE(F.Part1XLHelper);
    EXPECT_TRUE(F.BudgCorrect2XLHelper);

    struct Case {
        const char* sheet;
        bool found;
    };
    // The name must match exactly, case included. Budget provision goes by BUDGPROVISION without
    // the ARM_ prefix, and ARM_BUDGCORRECT2 finds nothing although a helper with that name is made
    // above.
    const Case cases[] = {{"ARM_PART1_SUM", true},     {"ARM_ADITIONALNORM", true},
                          {"BUDGPROVISION", true},     {"ARM_BUDGPROVISION", false},
                          {"ARM_BUDGCORRECT2", false}, {"arm_part1_sum", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        EXPECT_EQ(F.GetSheetHelper(c.sheet) != nullptr, c.found);
    }
}

TEST_F(GrantHelpersTest, WithoutCalculationSheetsTheSheetHelpersAreNotMade) {
    CustomCalc = false;
    TfrmZCFFPGrantList& F = Open();
    EXPECT_TRUE(Log.Made.empty());
    EXPECT_FALSE(F.Part1SSHelper);
    EXPECT_FALSE(F.FHasBudgProvisionCalcBook);
    EXPECT_TRUE(F.Part1XLHelper) << "the Excel books are made after every load";
}

TEST_F(GrantHelpersTest, SheetTemplateNamesAndRegionalChecksAreSystemParameters) {
    SysDM().SetSysParam("customcalc.templates.zc.zcffpgrant.parts", "Шаблон частей");
    SysDM().SetSysParam("customcalc.templates.zc.zcffpgrant.budgprov", "Обеспеченность");
    TfrmZCFFPGrantList& F = Open();
    EXPECT_EQ(F.GetSheetTemplateName("ARM_PART3_SUM"), "Шаблон частей");
    EXPECT_EQ(F.GetSheetTemplateName("BUDGPROVISION"), "Обеспеченность");
    EXPECT_EQ(F.GetSheetTemplateName("ARM_FUNDAMOUNT"), "");
    EXPECT_EQ(F.GetSheetTemplateName("ARM_BUDGCORRECT2"), "");
    EXPECT_FALSE(F.IsWrelArmChecksEnabled());
    // Set after the form is open: the check follows the parameter's present value, not one taken
    // at the load.
    SysDM().SetSysParam("zelcor.armchecks", "1");
    EXPECT_TRUE(F.IsWrelArmChecksEnabled());
}

TEST_F(GrantHelpersTest, CurrentSheetNeedsTheSwitchAndTheSheet) {
    Log.SheetExists["ZC_FFPGRANT:ARM_PART1_SUM"] = true;
    TfrmZCFFPGrantList& F = Open();
    EXPECT_TRUE(F.IsCustomCalcCurrentSheetEnabled("ARM_PART1_SUM"));
    // Part 2 has a helper, but its sheet does not exist; ARM_BUDGCORRECT2 is not among the names
    // GetSheetHelper finds.
    EXPECT_FALSE(F.IsCustomCalcCurrentSheetEnabled("ARM_PART2_SUM"));
    EXPECT_FALSE(F.IsCustomCalcCurrentSheetEnabled("ARM_BUDGCORRECT2"));
    // The helper made at the load and its sheet are still there, so the switch alone turns the
    // answer.
    CustomCalc = false;
    EXPECT_FALSE(F.IsCustomCalcCurrentSheetEnabled("ARM_PART1_SUM"));
}

TEST_F(GrantHelpersTest, CalculationMenuListsEachSheetsTemplates) {
    // Three entries give five sub-items: the one numbered 2 comes first as the default with an
    // empty hint, and a separator stands before each of the other two, which repeat their caption
    // as the hint.
    Log.Templates["ZC_FFPGRANT:ARM_PART1_SUM"] =
        R"("2=Текущая расчетная таблица","1=Выравнивание по критерию","0=Своя таблица")";
    Log.SheetExists["ZC_FFPGRANT:ARM_PART1_SUM"] = true;
    Log.Templates["ZC_FFPGRANT:ARM_PART2_SUM"] = "1=Сбалансированность";
    // The answer for part 2 has no entry numbered 2, so the stored book alone supplies its current
    // item.
    Log.BookStored[TFFPGrantPiece::Part2] = true;
    Log.Templates["ZC_FFPGRANT:ARM_NEGTRANSFERT"] = "1=Трансферт";
    TfrmZCFFPGrantList& F = Open("7", "3", 2);
    F.mnuPart1->SetTag(1);
    F.XLMenu->Popup(0, 0);

    EXPECT_THAT(SubItems(F.mnuPart1),
                ElementsAre("Текущая расчетная таблица||default", "-|",
                            "Выравнивание по критерию|Выравнивание по критерию", "-|",
                            "Своя таблица|Своя таблица"));
    EXPECT_EQ(F.mnuPart1->Items(2)->Tag(), 1) << "sub-items carry the part's tag";
    // A part calculated in an Excel book before offers that book as its current sheet.
    EXPECT_THAT(SubItems(F.mnuPart2),
                ElementsAre("Текущий лист ранее произведенных расчетов||default", "-|",
                            "Сбалансированность|Сбалансированность"));
    // With neither a sheet nor a stored book there is no current item, and so no separator before
    // the single template.
    EXPECT_THAT(SubItems(F.mnuNegTrans), ElementsAre("Трансферт|Трансферт"));
    EXPECT_THAT(Log.Asked,
                testing::Contains(
                    R"(ZC_FFPGRANT:ARM_PART1_SUM <ZC_FFPGRANTLIST SHEETNAME="ARM_PART1_SUM"/>)"));
    EXPECT_THAT(Log.Asked, testing::Contains(
                               R"(ZC_FFPGRANT:ARM_BUDGCORRECT2 <ZC_FFPGRANTLIST SHEETNAME=""/>)"));
    EXPECT_EQ(F.Part1SSHelper->Link(), "ZC_FFPGRANT=7;3;2;ARM_PART1_SUM");

    // The menu is filled anew at every drop-down, without doubling.
    F.XLMenu->Popup(0, 0);
    // Three entries and two separators again; adding to the old sub-items would give 10.
    EXPECT_EQ(F.mnuPart1->Count(), 5);
    // A sub-item runs its piece's calculation with its template.
    EXPECT_NO_THROW(F.mnuPart1->Items(2)->Click());
}

TEST_F(GrantHelpersTest, WithoutSheetHelpersTheMenuItemsHaveNoTemplates) {
    CustomCalc = false;
    TfrmZCFFPGrantList& F = Open();
    F.XLMenu->Popup(0, 0);
    // With no helper to ask, the drop-down must get past these items without failing and leave
    // them empty.
    for (TMenuItem* Item : {F.mnuPart1, F.mnuAddNorm, F.mnuFundAmount, F.N7})
        EXPECT_EQ(Item->Count(), 0) << Item->Name();
    EXPECT_FALSE(F.N7->Visible());
    EXPECT_FALSE(F.N8->Visible());
}

} // namespace
