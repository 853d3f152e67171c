// Saving the grant workstation: the perform request with the grant record,
// every line but the deleted ones (the filtered ones complete) and the
// calculation sheets, the checks of the filter, and the calculation forms
// stored afterwards.

#include "GrantTestKit.h"

#include "platform/vcl/Dialogs.h"

#include <functional>
#include <map>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace GrantTestKit;

// A sheet helper that holds a local sheet or none.
class TSavedSheet : public GrantTestKit::TSheetStub {
public:
    explicit TSavedSheet(std::string Name) : FName(std::move(Name)) {}
    const std::string& Link() const override { return FLink; }
    void SetLink(const std::string& Value) override { FLink = Value; }
    bool HasCalcBook() override { return Local; }
    std::string GetMenuTemplates(const std::string&) override { return {}; }
    bool HasLocalCalcBook() const override { return Local; }
    // Builds a new document on each call, carrying the link the form has set and the helper's own
    // name, so the saved text shows both which helper a sheet came from and which grant it was
    // linked to.
    XmlElement CalcBook() override {
        const XmlElement Sheet = Xmlutils::CreateDocumentWithRoot("SPREADSHEET");
        Sheet.SetAttributes({{"LINK", FLink}, {"NAME", FName}});
        return Sheet;
    }
    // Flipped by the test through its own pointer. While it is false the helper reports no sheet,
    // as one whose sheet nobody changed.
    bool Local = false;

private:
    std::string FName;
    std::string FLink;
};

// The fixture scripts a fund with its parts, three grant lines (budgets 101, 102 and 104) and a
// positive answer to the perform request. Both replies are set before a test opens the form,
// because opening is what loads them.
class GrantSaveTest : public GrantTest {
protected:
    void SetUp() override {
        GrantTest::SetUp();
        PartsReply = ReadFixture("Transfers/fund_parts_two.xml");
        LinesReply = ReadFixture("Transfers/grant_lines_save.xml");
        Server.On().Name("TASK").ReplyWith(
            [](const XmlElement&) { return std::string("<TASK><ZC_FFPGRANT ID=\"55\"/></TASK>"); });
    }

    // Line 102 deleted in the grid, line 104 hidden by the budget filter.
    TfrmZCFFPGrantList& OpenEdited() {
        // Of the three lines, deleting 102 and filtering by "101,102" leaves 101 alone on screen:
        // 102 is in the filter but gone, 104 is there but outside the filter. That is why the
        // count below is 1.
        TfrmZCFFPGrantList& F = Open();
        TNDataSet& L = Lines();
        EXPECT_TRUE(L.Locate("ZC_BUDGET_ID", Variant(int64_t(102))));
        F.frEditor->DeleteSelectedRows(true);
        F.edtZCBudget->SetValue(Variant(std::string("101,102")));
        F.ApplyBudgetFilter();
        EXPECT_EQ(L.RecordCount(), 1);
        // Drops the requests made while loading, so that what a test finds afterwards comes from
        // the save. The scripted replies stay in force.
        Server.Clear();
        return F;
    }

    // Returns the first request that starts with the TASK element, or an empty text if none was
    // sent. A test that saves twice must clear the server in between, or it reads the first save
    // again.
    std::string SavedRequest() {
        for (const std::string& R : Server.Requests())
            if (R.rfind("<TASK>", 0) == 0)
                return R;
        return {};
    }
};

// The record as the edits and part tabs hold it; each line as the store
// writes it with its base amounts rounded and its calculated values added;
// the deleted line absent, the filtered line as complete as the shown one.
TEST_F(GrantSaveTest, RequestCarriesTheRecordAndEveryLineButTheDeleted) {
    // Set before the form opens. Six is the number of decimals expected of PART4, where 0.12345678
    // goes out as 0,123457, while PART1 keeps two and turns 10.0041 into 10.
    SysDM().SetSysParam("ZCFFGRANT_7PART4_TOTAL", "6");
    TfrmZCFFPGrantList& F = OpenEdited();
    F.SaveData();
    // Halves round away from zero: 1.005 gives 1,01 and -3.125 gives -3,13, while the _TOTAL
    // attributes keep the unrounded value with a point. The calculated values use the rounded
    // amounts. For budget 101, LINEFUNDAMOUNT is 10 + 20,01 + 5 = 35,01, ADITIONALNORM is 150 + 20
    // = 170, and GRANTSUMEXCLADDNORM is 35,01 - 170 = -134,99. For budget 104 the normative is 105
    // + 1,5 = 106,5, although its stored total says 4.
    EXPECT_EQ(
        SavedRequest(),
        R"(<TASK><REFERENCE ref_name="ZC_FFPGRANT" action="perform" ZC_FUND_ID="7" ZC_VER_ID="3" PERIOD="0">)"
        R"(<ZC_FFPGRANT FUNDAMOUNT="1500,5" PART1_AMT="1000" PART2_AMT="500,5" PART3_AMT="0")"
        R"( PART4_AMT="0" PART5_AMT="0" LEVELLING1_AMT="0,1235" LEVELLING2_AMT="0" LEVELLING3_AMT="0")"
        R"( LEVELLING4_AMT="0" LEVELLING5_AMT="0" PART1_AMT_1="77" PART1_AMT_2="300" REST="1,25")"
        R"( TENPERCENT="150" ACTIVEFIELD="">)"
        R"(<ZC_FFPGRANT_LINE>)"
        R"(<ZC_FFPGRANT_LINE DELETED="0" ZC_FFPGRANT_ID="55" ZC_BUDGET_ID="101" BUDGET_ID="71")"
        R"( RANKBEFORELEVELLING="1" RANKAFTERLEVELLING="2")"
        R"( BUDGCORRECT2="1,01" BUDGCORRECT2_DELTA="0" BUDGCORRECT2_TOTAL="1.005")"
        R"( NEGTRANSFERTAMOUNT="-3,13" NEGTRANSFERTAMOUNT_DELTA="0" NEGTRANSFERTAMOUNT_TOTAL="-3.125")"
        R"( BUDGPROVISION="0,9" BUDGPROVISION_DELTA="0" BUDGPROVISION_TOTAL="0.9")"
        R"( PART1="10" PART1_DELTA="0" PART1_TOTAL="10.0041")"
        R"( PART2="0,95" PART2_DELTA="0" PART2_TOTAL="0.95")"
        R"( PART3="20,01" PART3_DELTA="0" PART3_TOTAL="20.005")"
        R"( PART4="0,123457" PART4_DELTA="0" PART4_TOTAL="0.12345678")"
        R"( PART11="5" PART11_DELTA="0" PART11_TOTAL="5")"
        R"( PART12="0,99" PART12_DELTA="0" PART12_TOTAL="0.99")"
        R"( PART21_DELTA="0" PART21_TOTAL="99")"
        R"( NORM1="0,15" NORM1_DELTA="0" NORM1_TOTAL="0.15" NORM2="150" NORM2_DELTA="0" NORM2_TOTAL="150")"
        R"( NORM3="0,02" NORM3_DELTA="0" NORM3_TOTAL="0.02" NORM4="20" NORM4_DELTA="0" NORM4_TOTAL="20")"
        R"( RELBUDGPROVISION="0,1235" LINEFUNDAMOUNT="35,01" GRANTSUMEXCLADDNORM="-134,99")"
        R"( BUDGPROVISION_CALC="0,9" ADITIONALNORM="170"/>)"
        R"(<ZC_FFPGRANT_LINE DELETED="0" ZC_FFPGRANT_ID="55" ZC_BUDGET_ID="104" BUDGET_ID="74")"
        R"( RANKBEFORELEVELLING="2" RANKAFTERLEVELLING="1")"
        R"( ADITIONALNORM="106,5" ADITIONALNORM_DELTA="0" ADITIONALNORM_TOTAL="4")"
        R"( BUDGPROVISION="0,7" BUDGPROVISION_DELTA="0" BUDGPROVISION_TOTAL="0.7")"
        R"( PART1="200,13" PART1_DELTA="0" PART1_TOTAL="200.125")"
        R"( PART3="-0,01" PART3_DELTA="0" PART3_TOTAL="-0.005")"
        R"( PART4="0,95" PART4_DELTA="0" PART4_TOTAL="0.95")"
        R"( PART11="4" PART11_DELTA="0" PART11_TOTAL="4")"
        R"( NORM2="105" NORM2_DELTA="0" NORM2_TOTAL="105" NORM4="1,5" NORM4_DELTA="0" NORM4_TOTAL="1.5")"
        R"( RELBUDGPROVISION="0,95" LINEFUNDAMOUNT="204,12" GRANTSUMEXCLADDNORM="97,62")"
        R"( BUDGPROVISION_CALC="0,7"/>)"
        R"(</ZC_FFPGRANT_LINE></ZC_FFPGRANT></REFERENCE></TASK>)");
}

// What a line element's calculated values are does not depend on whether
// the budget filter shows the line.
TEST_F(GrantSaveTest, FilteredLineIsSavedAsIfShown) {
    TfrmZCFFPGrantList& F = Open();
    // The first save, with no budget filter applied, gives the reference text for the second one.
    F.SaveData();
    const XmlElement Shown = Xmlutils::LoadFromXML(SavedRequest());
    F.edtZCBudget->SetValue(Variant(std::string("101")));
    F.ApplyBudgetFilter();
    // Without this the helper would find the first save again and the comparison would hold
    // trivially.
    Server.Clear();
    F.SaveData();
    const XmlElement Filtered = Xmlutils::LoadFromXML(SavedRequest());
    const auto LinesOf = [](const XmlElement& Task) {
        std::vector<std::string> Texts;
        for (const XmlElement& L : Task.GetElementsByTagName("ZC_FFPGRANT_LINE"))
            if (L.HasAttribute("ZC_BUDGET_ID"))
                Texts.push_back(L.Xml());
        return Texts;
    };
    EXPECT_EQ(LinesOf(Filtered), LinesOf(Shown));
    // Guards the comparison above, which two empty lists would also satisfy. Two of the three
    // lines are hidden by the filter at this point.
    EXPECT_EQ(LinesOf(Filtered).size(), 3u);
}

TEST_F(GrantSaveTest, HiddenPartTabSendsEmptyStageAmounts) {
    TfrmZCFFPGrantList& F = Open();
    // The array counts from zero, so this hides the tab of part 1, whose stage amounts are
    // otherwise sent as 77 and 300.
    F.gbxFund[0]->SetVisible(false);
    F.SaveData();
    const XmlElement Grant =
        Xmlutils::LoadFromXML(SavedRequest()).FirstElementByTagName("ZC_FFPGRANT");
    EXPECT_EQ(Grant.GetAttribute("PART1_AMT_1"), "");
    // Presence is checked separately from the value, so that an attribute left out is not mistaken
    // for one sent empty.
    EXPECT_TRUE(Grant.HasAttribute("PART1_AMT_2"));
    EXPECT_EQ(Grant.GetAttribute("PART1_AMT_2"), "");
}

TEST_F(GrantSaveTest, CalculationSheetsGoUnderCalcTablesInHelperOrder) {
    // Plain pointers by full sheet name. The form's helpers are owned through the unique_ptr
    // handed out below, so these are usable only while the form lives.
    std::map<std::string, TSavedSheet*> Sheets;
    TFFPGrantHelperMaker& Maker = ZCFFPGrantHelpers::HelperMaker();
    bool Enabled = true;
    // Captured by reference, so the switch can be turned off later in the test while the same form
    // stays open.
    Maker.CustomCalcEnabled = [&Enabled] { return Enabled; };
    Maker.CalcSheet = [&Sheets](IClientObject*, TDataSet*, const std::string& Name) {
        auto Sheet = std::make_unique<TSavedSheet>(Name);
        // The pointer must be taken before the move, which leaves the local unique_ptr empty.
        Sheets[Name] = Sheet.get();
        return std::unique_ptr<IFFPGrantCalcSheet>(std::move(Sheet));
    };
    TfrmZCFFPGrantList& F = Open();
    // Tells a missing CALCTABLES element, answered as "none", from one that is present but has no
    // sheets in it.
    const auto CalcTables = [this] {
        const XmlElement Tables =
            Xmlutils::LoadFromXML(SavedRequest()).FirstElementByTagName("CALCTABLES");
        return Tables ? Tables.Xml() : std::string("none");
    };

    F.SaveData();
    EXPECT_EQ(CalcTables(), "<CALCTABLES/>") << "no sheet changed";

    // The sheets are switched on in a different order from the one expected below. The map would
    // also put ARM_BUDGCORRECT3 first, so finding ARM_PART2_SUM ahead of it proves that the form's
    // helper order decides.
    Sheets["ZC_FFPGRANT:ARM_BUDGCORRECT3"]->Local = true;
    Sheets["ZC_FFPGRANT:ARM_PART2_SUM"]->Local = true;
    Sheets["ZC_FFPGRANT:BUDGPROVISION"]->Local = true;
    Server.Clear();
    F.SaveData();
    // Each link is made of the fund, the version, the year's index and the sheet name: 7, 3 and 0
    // here.
    EXPECT_EQ(
        CalcTables(),
        R"(<CALCTABLES>)"
        R"(<SPREADSHEET LINK="ZC_FFPGRANT=7;3;0;ARM_PART2_SUM" NAME="ZC_FFPGRANT:ARM_PART2_SUM"/>)"
        R"(<SPREADSHEET LINK="ZC_FFPGRANT=7;3;0;ARM_BUDGCORRECT3" NAME="ZC_FFPGRANT:ARM_BUDGCORRECT3"/>)"
        R"(<SPREADSHEET LINK="ZC_FFPGRANT=7;3;0;BUDGPROVISION" NAME="ZC_FFPGRANT:BUDGPROVISION"/>)"
        R"(</CALCTABLES>)");

    // The three sheets still report local changes, yet with custom calculation off the whole
    // element is left out, not sent empty.
    Enabled = false;
    Server.Clear();
    F.SaveData();
    EXPECT_EQ(CalcTables(), "none");
}

TEST_F(GrantSaveTest, EmptyFilterControlsStopTheSaveBeforeAnyRequest) {
    struct Case {
        const char* name;
        std::function<void(TfrmZCFFPGrantList&)> clear;
        const char* message;
    };
    // Each case empties one control and leaves the other two filled, so the message must name
    // exactly the missing one.
    const Case cases[] = {
        {"no fund", [](TfrmZCFFPGrantList& F) { F.edtZCFund->Clear(); }, "Не указан фонд!"},
        {"no version", [](TfrmZCFFPGrantList& F) { F.edtZCVer->Clear(); },
         "Не указана версия зелькора!"},
        {"no year", [](TfrmZCFFPGrantList& F) { F.edtPeriod->SetItemIndex(-1); },
         "Не указан период планирования!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCFFPGrantList& F = Open();
        TfrmZCFFPGrantList::SetRefEditSilently(F.edtZCFund, F.edtZCFund->Value());
        c.clear(F);
        // Comes after the control is emptied, so that a request caused by the emptying itself
        // would not count against the save.
        Server.Clear();
        // Caught by hand because the message text is compared too. A missing exception is reported
        // by the failure line inside the block.
        try {
            F.SaveData();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(Server.RequestCount(), 0u);
        // Each case opens its own form. The module reference goes first, then the kernel's
        // objects, then the released ones are processed, so nothing of this case remains when the
        // next one opens.
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }
}

TEST_F(GrantSaveTest, ChangedCalculationFormsAreStoredAfterThePerform) {
    TfrmZCFFPGrantList& F = Open();
    TCalcFormHelperItem* Part2 = F.CalcFormHelperList.GetByObj(F.edtFund[1]);
    // Zero stands for a form not stored yet. It is sent as calcform_id="0", and the id in the
    // server's answer, 321, is then written back to the item.
    Part2->calcform_id = 0;
    // Going through SetXML is what counts as a change. Of the three nested levels only the
    // innermost row is sent, under the request's own element, and RES_AMOUNT on the outer level
    // stays behind.
    Part2->SetXML(R"(<PL_CALCFORM RES_AMOUNT="500,5"><PL_CALCFORM>)"
                  R"(<PL_CALCFORM ID="" CALCFORMULA="B1/2"/></PL_CALCFORM></PL_CALCFORM>)");
    // A form loaded but never changed is not sent again.
    TCalcFormHelperItem* Fund = F.CalcFormHelperList.GetByObj(F.edtFundAmount);
    // Assigned directly and not through SetXML, so the item holds a form without being marked as
    // changed.
    Fund->XMLData = R"(<PL_CALCFORM><PL_CALCFORM ID="9" CALCFORMULA="B1+B2"/></PL_CALCFORM>)";
    Fund->calcform_id = 9;
    Server.On()
        .Name("ZC_FFPGRANT")
        .Action("update_calcform")
        .Reply(R"(<ZC_FFPGRANT calcform_id="321"/>)");

    Server.Clear();
    F.SaveData();
    // Must stop the test on failure, because the two requests are read by index below. Their order
    // matters: the grant is performed first, the form is stored second.
    ASSERT_EQ(Server.RequestCount(), 2u);
    EXPECT_EQ(Server.Requests()[0].rfind("<TASK>", 0), 0u);
    EXPECT_EQ(Server.Requests()[1],
              R"(<ZC_FFPGRANT action="update_calcform" zc_fund_id="7" zc_ver_id="3" period="0")"
              R"( update_field="PART2_AMT_CALCFORM_ID" calcform_id="0">)"
              R"(<PL_CALCFORM ID="" CALCFORMULA="B1/2"/></ZC_FFPGRANT>)");
    EXPECT_EQ(Part2->calcform_id, 321);
    EXPECT_EQ(Fund->calcform_id, 9);
}

TEST_F(GrantSaveTest, RefusedPerformStoresNoCalculationFormAndKeepsTheEdits) {
    TfrmZCFFPGrantList& F = Open();
    // A changed form that would cause a second request if the perform succeeded, which gives the
    // request count below its meaning.
    F.CalcFormHelperList.GetByObj(F.edtFund[0])
        ->SetXML(
            R"(<PL_CALCFORM><PL_CALCFORM><PL_CALCFORM CALCFORMULA="1"/></PL_CALCFORM></PL_CALCFORM>)");
    Lines().Edit();
    Field("PART1_TOTAL")->SetAsString("11");
    Lines().Post();
    // Takes over from the fixture's server for the rest of the test, so the form opens normally
    // and only the save meets the refusal.
    ScriptedServer Refusing;
    Refusing.On().Name("TASK").Fail(400,
                                    "0400 Строка расчета дотаций без взаимодействующего бюджета");
    // Saved through the editor, since it is the editor's Modified flag that must survive the
    // exception.
    EXPECT_THROW(F.frEditor->Save(), ENError);
    EXPECT_EQ(Refusing.RequestCount(), 1u) << "no update_calcform after the refusal";
    EXPECT_TRUE(F.frEditor->Modified());
    EXPECT_EQ(Field("PART1_TOTAL")->AsString(), "11");
}

} // namespace

namespace {

// A reload that stops half way leaves the old grant mixed with the new on
// screen: that is never saved; a reload that completes allows saving again.
TEST_F(GrantSaveTest, AReloadThatFailedHalfWayIsNotSaved) {
    TfrmZCFFPGrantList& F = Open();
    // A copy of the good reply, put back further down to let the second reload complete.
    const std::string Lines = LinesReply;
    LinesReply = "<LIST><ROW"; // the lines' reply breaks off
    EXPECT_ANY_THROW(F.RefreshData());
    Server.Clear();
    try {
        F.SaveData();
        ADD_FAILURE() << "saved";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(),
                  "Данные рабочего места загружены не полностью. Обновите их перед сохранением.");
    }
    EXPECT_EQ(SavedRequest(), "") << "nothing is sent";

    LinesReply = Lines;
    // Reloading the same form is enough to lift the block; it need not be opened again.
    F.RefreshData();
    F.SaveData();
    EXPECT_NE(SavedRequest(), "");
}

} // namespace
