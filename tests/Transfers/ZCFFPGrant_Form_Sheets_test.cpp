// A piece's calculation sheet prepared by the workstation: which template
// gets the built cell templates and the call context, what the helper is
// asked in what order, and what each sheet's description is made from.

#include "GrantTestKit.h"

#include "Transfers/ZCFFPGrantCellTemplates.h"
#include "platform/spreadsheet/Sscoord_object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using namespace GrantTestKit;
using ::testing::ElementsAre;

// The one name the recording sheet accepts as a standard template. Any other text, the empty one
// included, counts as the user's own.
const char* const Standard = "Шаблон частей";

// One log is shared by all the helpers of a form, so the list shows the order of calls across
// sheets. The parameters are kept by sheet name, and a later edit of the same sheet replaces the
// earlier ones.
struct TSheetLog {
    std::vector<std::string> Calls;
    std::map<std::string, std::string> Params; // object name -> XLEdit's edit parameters
};

class TRecordingSheet : public TSheetStub {
public:
    // Keeps a reference to the fixture's log, which must therefore outlive the helper. Tests empty
    // the log by assigning to it, which leaves the reference valid.
    TRecordingSheet(TSheetLog& Log, std::string Name) : FLog(Log), FName(std::move(Name)) {}
    const std::string& Link() const override { return FLink; }
    void SetLink(const std::string& Value) override { FLink = Value; }
    bool HasCalcBook() override { return FLocal; }
    std::string GetMenuTemplates(const std::string&) override { return {}; }
    bool HasLocalCalcBook() const override { return FLocal; }
    XmlElement CalcBook() override {
        // The link is pasted in unescaped, which works as long as it has no quotes, ampersands or
        // angle brackets, as with links like ZC_FFPGRANT=7;3;1;ARM_PART2_SUM.
        return Xmlutils::LoadFromXML("<SPREADSHEET LINK=\"" + FLink + "\"/>");
    }
    void SetFactTable(const std::string& Value) override { Log("fact " + Value); }
    bool IsStdTemplate(const std::string& Template, const std::string& XMLData) override {
        Log("std " + Template + " " + XMLData);
        return Template == Standard;
    }
    ComPtr<IDocument> XLEdit(const std::string& Template, const std::string& Params, bool Show,
                             const std::string& Context) override {
        // The edit parameters are left out of the call text and stored apart, because they are
        // long and the tests decode them instead of comparing them.
        Log("edit " + Template + (Show ? " shown " : " unseen ") + Context);
        FLog.Params[FName] = Params;
        // No document is opened. The form must get the sheet through CalcBook afterwards and not
        // rely on this result.
        return nullptr;
    }
    // May receive an empty element, logged as a bare "closed". Afterwards the helper reports a
    // local sheet until its changes are cleared.
    void XLEditClosed(const XmlElement& Sheet) override {
        Log(Sheet ? "closed " + Sheet.Xml() : std::string("closed"));
        FLocal = true;
    }
    void ClearChanges() override {
        Log("clear");
        FLocal = false;
    }

private:
    void Log(const std::string& Text) { FLog.Calls.push_back(FName + ": " + Text); }
    TSheetLog& FLog;
    std::string FName;
    std::string FLink;
    bool FLocal = false;
};

class GrantSheetsTest : public GrantTest {
protected:
    void SetUp() override {
        GrantTest::SetUp();
        TFFPGrantHelperMaker& Maker = ZCFFPGrantHelpers::HelperMaker();
        // Names arrive with a prefix, and "ZC_FFPGRANT:ARM_PART2_SUM" is logged as ARM_PART2_SUM.
        // A name without a colon would be kept whole, since npos + 1 wraps to 0.
        Maker.CalcSheet = [this](IClientObject*, TDataSet*, const std::string& Name) {
            return std::make_unique<TRecordingSheet>(Log, Name.substr(Name.find(':') + 1));
        };
        Maker.CustomCalcEnabled = [] { return true; };
    }

    // Decodes one entry of the parameters last given to a sheet. A sheet that was never edited has
    // an empty text here, so clearing the log also clears what this can read.
    TSSCoords Coords(const std::string& Sheet, const std::string& Entry) {
        TSSCoords Result;
        Result.LoadFromString(Log.Params[Sheet], Entry);
        return Result;
    }

    TSheetLog Log;
};

TEST_F(GrantSheetsTest, APartSheetOnItsStandardTemplateIsPreparedUnseenAndTakenBack) {
    // The last argument is the index of the year, so 1 chooses the second year and shows up as the
    // third part of every link and as FUND.PERIOD.
    TfrmZCFFPGrantList& F = Open("7", "3", 1);
    const std::string Sheet =
        F.GetCalcBook(Standard, "PARAM_ID=ARM_PART2_SUM", false);
    EXPECT_EQ(Sheet, R"(<SPREADSHEET LINK="ZC_FFPGRANT=7;3;1;ARM_PART2_SUM"/>)");
    // The order is part of the contract: the template is judged first, the fact table is set
    // before the edit, and the sheet is closed before its changes are cleared. The part number 2
    // in the context comes from the sheet name. The last two calls belong to the unseen run; a
    // shown sheet stops after the edit.
    EXPECT_THAT(Log.Calls,
                ElementsAre("ARM_PART2_SUM: std Шаблон частей <ZC_FFPGRANTLIST SHEETNAME=\"ARM_PART2_SUM\"/>",
                            "ARM_PART2_SUM: fact ZC_FFPGRANT",
                            "ARM_PART2_SUM: edit Шаблон частей unseen "
                            "FUND.PARTNO=2,FUND.ID=7,FUND.ZCVER=3,FUND.PERIOD=1",
                            "ARM_PART2_SUM: closed", "ARM_PART2_SUM: clear"));
    const TSSCoords Main = Coords("ARM_PART2_SUM", ZCFFPGrantCellTemplates::CellTemplatesEntry);
    // Stops the test on an empty list, because its first item is read next.
    ASSERT_GT(Main.Count(), 0);
    // Part 1 before it ends with its second stage (its third has no name).
    EXPECT_EQ(Main.Items(0).AmountField(), "PART4_TOTAL");
    // The link of part 5 is in place although only part 2's sheet was asked for: links follow the
    // filter and not the sheet being prepared.
    EXPECT_EQ(F.Part5SSHelper->Link(), "ZC_FFPGRANT=7;3;1;ARM_PART5_SUM");
}

TEST_F(GrantSheetsTest, WhatEachSheetGetsDependsOnItsTemplate) {
    TfrmZCFFPGrantList& F = Open("7", "3", 1);
    struct Case {
        const char* name;
        const char* sheet;
        const char* templ;
        bool cells;
        bool context;
    };
    // Cell templates go to a standard template, and to the normative sheet whatever its template.
    // The call context goes only to a part on its standard template; the fund amount has no part
    // number to pass, so it gets cells but no context.
    const Case cases[] = {
        {"user template on a part", "ARM_PART1_SUM", "Своя таблица", false, false},
        {"current sheet on a part", "ARM_PART1_SUM", "", false, false},
        {"standard part", "ARM_PART1_SUM", Standard, true, true},
        {"the normative sheet always", "ARM_ADITIONALNORM", "Своя таблица", true, false},
        {"standard fund amount", "ARM_FUNDAMOUNT", Standard, true, false},
        {"user fund amount", "ARM_FUNDAMOUNT", "Своя", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log = {};
        // Asked to be shown, the sheet stays with the user, so there is no text to return yet.
        EXPECT_EQ(F.GetCalcBook(c.templ, std::string("PARAM_ID=") + c.sheet, true), "");
        // Template check, fact table and edit, with no closing and no clearing. The count is
        // asserted because the third call is read by index.
        ASSERT_EQ(Log.Calls.size(), 3u);
        EXPECT_EQ(Log.Calls[2].find("FUND.PARTNO") != std::string::npos, c.context) << Log.Calls[2];
        EXPECT_EQ(!Log.Params[c.sheet].empty(), c.cells);
    }
    // A name without a calculation sheet, a part beyond the fifth and parameters without PARAM_ID
    // each return an empty text before a helper is asked anything.
    for (const char* Params : {"PARAM_ID=ARM_BUDGCORRECT2", "PARAM_ID=ARM_PART6_SUM", "X=1"}) {
        SCOPED_TRACE(Params);
        Log = {};
        EXPECT_EQ(F.GetCalcBook(Standard, Params, false), "");
        EXPECT_TRUE(Log.Calls.empty());
    }
    EXPECT_EQ(F.PrepareCalcSheet(Standard, "PARAM_ID=ARM_PART1_SUM", true, nullptr), nullptr);
}

TEST_F(GrantSheetsTest, TheNormativeSheetFollowsTheRegionalSwitch) {
    TfrmZCFFPGrantList& F = Open("7", "3", 1);
    F.GetCalcBook("", "PARAM_ID=ARM_ADITIONALNORM", true);
    // One grant column, nine for each of the two normatives and one total make 1 + 2 * 9 + 1 = 20.
    // The template name is empty, which this sheet accepts and still gets its cells.
    EXPECT_EQ(Coords("ARM_ADITIONALNORM", ZCFFPGrantCellTemplates::CellTemplatesEntry).Count(), 20)
        << "the grant and nine columns per normative, one total";
    EXPECT_EQ(Coords("ARM_ADITIONALNORM", ZCFFPGrantCellTemplates::ExtraSectionEntry).Count(), 0);
    const TSSCoords Plain = Coords("ARM_ADITIONALNORM", ZCFFPGrantCellTemplates::CellTemplatesEntry);
    EXPECT_EQ(Plain.Items(1).Caption(),
              "Средства по дополнительному нормативу|НДФЛ (001.202.012)|Прогнозируемая сумма "
              "поступлений в бюджетную систему РФ на территории муниципального образования");
    // The column's function carries the filter the form was opened with: version 3, fund 7 and
    // year index 1.
    EXPECT_NE(Plain.Items(1).Func().find("NAME_ZC_VER=3,NAME_ZC_FUND=7,NAME_COMBOBOX=1,"), std::string::npos);

    // Changed while the form is open: the next preparation already has 25 columns and 8
    // sheet-level values, so the parameter is read for each sheet and not just once at opening.
    SysDM().SetSysParam("zelcor.armchecks", "1");
    F.GetCalcBook("", "PARAM_ID=ARM_ADITIONALNORM", true);
    EXPECT_EQ(Coords("ARM_ADITIONALNORM", ZCFFPGrantCellTemplates::CellTemplatesEntry).Count(), 25);
    EXPECT_EQ(Coords("ARM_ADITIONALNORM", ZCFFPGrantCellTemplates::ExtraSectionEntry).Count(), 8);
}

TEST_F(GrantSheetsTest, PartSheetsAreDescribedFromTheFundsStructure) {
    TfrmZCFFPGrantList& F = Open("7", "3", 1);
    struct Case {
        int part;
        const char* before;
        std::vector<std::string> fields;
    };
    // Every list has the same shape: the provision left by the part before, the part's levelling
    // value, a pair of amount and provision for each named stage, and the part's sum. Part 1 has
    // three pairs, PART1 with PART2, PART7 with PART8 and PART3 with PART4; parts 2 and 4 have one
    // each.
    const Case cases[] = {
        {1, "BUDGPROVISION_TOTAL",
         {"BUDGPROVISION_TOTAL", "LEVELLING1_TOTAL", "PART1_TOTAL", "PART2_TOTAL", "PART7_TOTAL",
          "PART8_TOTAL", "PART3_TOTAL", "PART4_TOTAL", "PART1_SUM"}},
        {2, "PART4_TOTAL", {"PART4_TOTAL", "LEVELLING2_TOTAL", "PART11_TOTAL", "PART12_TOTAL", "PART2_SUM"}},
        // Part 3 has no name: part 4 follows part 2, as its Excel book does.
        {4, "PART12_TOTAL", {"PART12_TOTAL", "LEVELLING4_TOTAL", "PART31_TOTAL", "PART32_TOTAL", "PART4_SUM"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        TStringList List;
        F.BuildPartCellTemplates(c.part, List);
        TSSCoords Main;
        Main.LoadFromString(List, ZCFFPGrantCellTemplates::CellTemplatesEntry);
        std::vector<std::string> Fields;
        for (const auto& C : Main)
            Fields.push_back(C->AmountField());
        EXPECT_EQ(Fields, c.fields);
        EXPECT_EQ(Main.Items(0).AmountField(), c.before);
    }
    // The stage amounts of a shown part tab are sheet-level values.
    TStringList List;
    F.BuildPartCellTemplates(1, List);
    TSSCoords Extra;
    Extra.LoadFromString(List, ZCFFPGrantCellTemplates::ExtraSectionEntry);
    std::vector<std::string> Items;
    for (const auto& C : Extra)
        Items.push_back(C->AmountField());
    // Stage amounts keep their own numbers, so the unnamed third stage leaves a gap: 1, 2 and 4
    // for the three pairs of part 1.
    EXPECT_THAT(Items, ElementsAre("PARTLEVELLING1", "PARTAMOUNT1", "PART1_AMT_1", "PART1_AMT_2",
                                   "PART1_AMT_4"));
}

TEST_F(GrantSheetsTest, TheFundAmountSheetSumsTheNegativeTransferAnew) {
    TfrmZCFFPGrantList& F = Open("7", "3", 1);
    EXPECT_EQ(F.FNegTransfertAmountSum, Currency(12)) << "as loaded";
    TStringList List;
    // Building the description also changes the form: it overwrites the loaded sum of 12 with one
    // taken from the current lines.
    F.BuildFundAmountCellTemplates(List);
    EXPECT_EQ(F.FNegTransfertAmountSum, F.GetFieldSum("NEGTRANSFERTAMOUNT_TOTAL", false));
    TSSCoords Extra;
    Extra.LoadFromString(List, ZCFFPGrantCellTemplates::ExtraSectionEntry);
    std::vector<std::string> Items;
    for (const auto& C : Extra)
        Items.push_back(C->AmountField());
    // PARTAMOUNT3 is missing because the third part of this fund has no name.
    EXPECT_THAT(Items, ElementsAre("FUND_AMOUNT", "NEGTRANSFERTAMOUNT_SUM", "PARTAMOUNT1",
                                   "PARTAMOUNT2", "PARTAMOUNT4"));
}

TEST_F(GrantSheetsTest, AHandedInFilterIsWhatARollbackReturnsTo) {
    TfrmZCFFPGrantList& F = Open("7", "3", 1);
    // Hands a new year to a form that is already open. A rollback must then return to index 2, not
    // to the 1 it was opened with.
    Module.As<ILoadFilterParams>()->loadFilterParams(FilterParams("7", "3", 2), false);
    EXPECT_EQ(F.Part1SSHelper->Link(), "ZC_FFPGRANT=7;3;2;ARM_PART1_SUM");
    F.RollbackFilter();
    EXPECT_EQ(VarToStr(F.FOldPeriodValue), "2") << "the lines shown are the second year's";
    EXPECT_EQ(F.edtPeriod->ItemIndex(), 2);
    // A year that is no number changes neither the accepted filter nor the lines.
    EXPECT_ANY_THROW(Module.As<ILoadFilterParams>()->loadFilterParams(
        "\"CCFilter.Выпадающий список Период Параметр=второй\"", false));
    EXPECT_EQ(VarToStr(F.FOldPeriodValue), "2");
}

} // namespace
