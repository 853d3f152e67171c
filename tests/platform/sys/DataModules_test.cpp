// The host's data modules as the forms read them: system parameters and
// rights, the working context, and reference stores filled from a fixture
// and looked up by identifier.

#include "platform/sys/Sys_dm.h"

#include "platform/sys/Analysis_dm.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Std_dm.h"
#include "platform/xml/Xmlutils.h"
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the shared data modules, which live on between tests, so the fixtures reset SysDM() or
// empty the reference stores. The parameter tests follow one read through its sources: the value
// held, then a load or refresh hook, then the caller's default. The store tests put rows in
// through XML or AddRow and read them back through data sets, indexes and helper methods, which
// shows that these look at the same rows.
class SysDMTest : public ::testing::Test {
protected:
    // Resetting before the test as well drops whatever a test outside this fixture left in the
    // shared module.
    void SetUp() override { SysDM().Reset(); }
    void TearDown() override { SysDM().Reset(); }
};

TEST_F(SysDMTest, ParametersReadTheirDefaultUntilSet) {
    struct Case {
        const char* name;
        const char* set; // nullptr: not set
        const char* dflt;
        const char* expected;
    };
    // A parameter set to an empty text falls back to the default, so a caller cannot tell it from
    // one that was never set.
    const Case cases[] = {
        {"unset gives the default", nullptr, "0", "0"},
        {"unset without default", nullptr, "", ""},
        {"set", "1", "0", "1"},
        {"empty reads as unset", "", "0", "0"},
        {"Cyrillic value", "Шаблон.xlt", "", "Шаблон.xlt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one parameter name, so a value from the case before would hide the
        // "unset" ones.
        SysDM().ClearSysParams();
        if (c.set != nullptr)
            SysDM().SetSysParam("planning.CreateReqWithRospis.70", c.set);
        EXPECT_EQ(SysDM().GetSysParamValue("planning.CreateReqWithRospis.70", false, c.dflt),
                  c.expected);
    }
    SysDM().SetSysParam("zelcor.ArmChecks", "1");
    // Names are compared without regard to case.
    EXPECT_EQ(SysDM().GetSysParamValue("ZELCOR.armchecks"), "1");
    EXPECT_TRUE(SysDM().HasSysParam("zelcor.armchecks"));
}

TEST_F(SysDMTest, TheLoaderIsAskedOnceUnlessRefreshed) {
    std::vector<std::string> Asked;
    std::string ServerValue = "3";
    // The hook returns false for a parameter the server does not have, and true once it has filled
    // Value.
    SysDM().OnLoadSysParam = [&](const std::string& Name, std::string& Value) {
        Asked.push_back(Name);
        if (Name == "missing")
            return false;
        Value = ServerValue;
        return true;
    };
    EXPECT_EQ(SysDM().GetSysParamValue("ZCFFGRANT_15AMOUNT", false, "4"), "3");
    ServerValue = "5";
    // The server's value is now 5, but the held 3 answers and the hook is not called.
    EXPECT_EQ(SysDM().GetSysParamValue("ZCFFGRANT_15AMOUNT", false, "4"), "3");
    // With no refresh hook set, a refresh read goes to the load hook again.
    EXPECT_EQ(SysDM().GetSysParamValue("ZCFFGRANT_15AMOUNT", true, "4"), "5");
    EXPECT_EQ(SysDM().GetSysParamValue("missing", false, "d"), "d");
    // Four reads made three requests; the second was answered from what was held.
    EXPECT_EQ(Asked,
              (std::vector<std::string>{"ZCFFGRANT_15AMOUNT", "ZCFFGRANT_15AMOUNT", "missing"}));
}

TEST_F(SysDMTest, ARefreshReadGoesToTheRefreshHookAlone) {
    std::vector<std::string> Loaded, Refreshed;
    std::string ServerValue = "2";
    // This hook never supplies a value, so a fresh value below can come from the refresh hook
    // alone.
    SysDM().OnLoadSysParam = [&](const std::string& Name, std::string&) {
        Loaded.push_back(Name);
        return false;
    };
    SysDM().OnRefreshSysParam = [&](const std::string& Name, std::string& Value) {
        Refreshed.push_back(Name);
        if (Name == "missing")
            return false;
        Value = ServerValue;
        return true;
    };
    SysDM().SetSysParam("planning.xl.default_calc_template", "1");
    // A plain read of a held value calls neither hook.
    EXPECT_EQ(SysDM().GetSysParamValue("planning.xl.default_calc_template", false, "d"), "1");
    EXPECT_EQ(SysDM().GetSysParamValue("planning.xl.default_calc_template", true, "d"), "2");
    // An empty text from the server counts as an answer: it gives the default and not the 2 held
    // before.
    ServerValue = "";
    EXPECT_EQ(SysDM().GetSysParamValue("planning.xl.default_calc_template", true, "d"), "d");
    // A parameter the server does not have keeps what is held.
    SysDM().SetSysParam("missing", "3");
    EXPECT_EQ(SysDM().GetSysParamValue("missing", true, "d"), "3");
    // Nothing is held and no refresh is asked for, so this read is the one that reaches the load
    // hook.
    EXPECT_EQ(SysDM().GetSysParamValue("unheld", false, "d"), "d");
    EXPECT_EQ(Refreshed, (std::vector<std::string>{"planning.xl.default_calc_template",
                                                   "planning.xl.default_calc_template", "missing"}));
    EXPECT_EQ(Loaded, (std::vector<std::string>{"unheld"}));
}

TEST_F(SysDMTest, TheServerLookupReadsOneParameterByName) {
    ScriptedServer Server;
    // The server answers with a list of SYSPARAM records, and the parameter's text is in VALUE. A
    // list without records, as in the next reply, means the parameter does not exist.
    Server.On().Attr("NAME", "planning.xl.default_calc_template").Reply(
        R"(<LIST ref_name="SYSPARAM" RECORD_COUNT="1"><SYSPARAM ID="303" NAME="planning.xl.default_calc_template" VALUE="UEsDBA=="/></LIST>)");
    Server.On().Attr("NAME", "missing").Reply(R"(<LIST ref_name="SYSPARAM" RECORD_COUNT="0"/>)");
    Server.On().Attr("NAME", "refused").Fail("0500 Ошибка сервера приложений");
    // The server lookup has the signature of the hook, so it can be plugged in directly.
    SysDM().OnRefreshSysParam = TSysDM::ReadSysParamFromServer;
    EXPECT_EQ(SysDM().GetSysParamValue("planning.xl.default_calc_template", true), "UEsDBA==");
    EXPECT_EQ(SysDM().GetSysParamValue("missing", true, "d"), "d");
    // A refused request is not taken for a missing parameter: the error passes through
    // GetSysParamValue to the caller and no default is returned.
    EXPECT_THROW(SysDM().GetSysParamValue("refused", true), ENError);
    Server.ExpectRequests({
        R"(<REFERENCE ref_name="SYSPARAM" action="list" NAME="planning.xl.default_calc_template"/>)",
        R"(<REFERENCE ref_name="SYSPARAM" action="list" NAME="missing"/>)",
        R"(<REFERENCE ref_name="SYSPARAM" action="list" NAME="refused"/>)",
    });
}

TEST_F(SysDMTest, SavedParametersAreHeldAndHandedOn) {
    std::vector<std::string> Saved;
    SysDM().OnSaveSysParam = [&](const std::string& Name, const std::string& Value, int64_t Owner) {
        Saved.push_back(Name + "=" + Value + "@" + std::to_string(Owner));
    };
    // Saving does two things: the value is held for later reads, so the 3 wins over the default 6
    // below, and the save hook gets name, value and owner.
    SysDM().SaveSysParam("ZC_PARAMAVAL_4_15_PARAMVAL7_TOTAL", "3", -99999);
    EXPECT_EQ(SysDM().GetSysParamValue("ZC_PARAMAVAL_4_15_PARAMVAL7_TOTAL", false, "6"), "3");
    EXPECT_EQ(Saved, (std::vector<std::string>{"ZC_PARAMAVAL_4_15_PARAMVAL7_TOTAL=3@-99999"}));
}

TEST_F(SysDMTest, RightsAreGrantedByName) {
    EXPECT_FALSE(SysDM().HasSysRight("Zelcor.PurposefulGrant.CodesControl"));
    SysDM().GrantRight("Zelcor.PurposefulGrant.CodesControl");
    EXPECT_TRUE(SysDM().HasSysRight("zelcor.purposefulgrant.codescontrol"));
    EXPECT_FALSE(SysDM().HasSysRight("Zelcor.Other"));
    // Full rights are a flag of their own.
    SysDM().SetFullRights(true);
    EXPECT_TRUE(SysDM().FullRights());
    EXPECT_FALSE(SysDM().HasSysRight("Zelcor.Other"));
    SysDM().RevokeRight("Zelcor.PurposefulGrant.CodesControl");
    EXPECT_FALSE(SysDM().HasSysRight("Zelcor.PurposefulGrant.CodesControl"));
    // Reset takes back the full rights flag as well.
    SysDM().Reset();
    EXPECT_FALSE(SysDM().FullRights());
}

TEST_F(SysDMTest, WorkingContext) {
    // Until a year is set, the current one is used.
    EXPECT_EQ(SysDM().WorkYear(), YearOf(Date()));
    SysDM().SetWorkYear(2016);
    SysDM().SetWorkDate(EncodeDate(2016, 3, 1));
    SysDM().SetBudgetID(70);
    EXPECT_EQ(SysDM().WorkYear(), 2016);
    EXPECT_EQ(SysDM().WorkDate(), EncodeDate(2016, 3, 1));
    EXPECT_EQ(SysDM().BudgetID(), 70);
}

TEST_F(SysDMTest, TheUserStoreAndTheOperationsIndex) {
    // XML attributes are matched to fields by name, so the second user can go without PANEL_ID.
    SysDM().SysUser->PutXMLData(Xmlutils::LoadFromXML(
        "<SYSUSER><ROW ID=\"5\" USERNAME=\"ivanov\" REALNAME=\"Иванов И.И.\" PANEL_ID=\"2\"/>"
        "<ROW ID=\"12\" USERNAME=\"petrov\" REALNAME=\"Петров П.П.\"/></SYSUSER>"));
    // AddRow takes its values by position, in the order of the store's fields.
    SysDM().ndsPanel_->AddRow({"2", "Планирование"});
    // The row went into the store and is read through the data set over it. The numeric key 12
    // finds the identifier that was given as text.
    EXPECT_EQ(VarToStr(SysDM().cds_SysUser_->Lookup("ID", Variant(12), "REALNAME")), "Петров П.П.");
    EXPECT_EQ(VarToStr(SysDM().cdsPanel_->Lookup("ID", Variant(2), "CAPTION")), "Планирование");

    SysDM().ndsDocOperation->AddRow({"159", "3", "update"});
    // An index is found by its key fields joined with semicolons, in this order.
    TNIndexDef* Index =
        SysDM().ndsDocOperation->IndexDefs().FindKey("DOCUMENTCLASS_ID;DISPSTATUS_ID;NAME");
    ASSERT_NE(Index, nullptr);
    int Pos = 0;
    // The values of a compound key are given in the order of its fields. All must match: status 4
    // in the next check finds nothing, although the other two parts are there.
    EXPECT_TRUE(Index->FindByKeyWithCheck(std::vector<std::string>{"159", "3", "update"}, Pos));
    EXPECT_FALSE(Index->FindByKeyWithCheck(std::vector<std::string>{"159", "4", "update"}, Pos));
}

class ReferenceStoresTest : public ::testing::Test {
protected:
    // Rows left in these shared stores would change later tests, such as those that expect 0 from
    // an empty store.
    void TearDown() override {
        PlanningDM().ClearStores();
        ClientDM().ClearStores();
        ExpenseDM().ClearStores();
        StdDM().ClearStores();
        AnalysisDM().ClearStores();
    }
};

TEST_F(ReferenceStoresTest, StoresFilledFromXmlAnswerLookups) {
    PlanningDM().ndsZCFund->PutXMLData(Xmlutils::LoadFromXML(
        "<ZC_FUND><ROW ID=\"15\" CAPTION=\"Фонд поддержки\" IBR_CAPTION=\"ИБР;ИНП\" "
        "INVESTMENT_FINANCING=\"1\"/><ROW ID=\"16\" CAPTION=\"Фонд развития\"/></ZC_FUND>"));
    // The key may be a text, as here, or a number, as in the next lookup.
    EXPECT_EQ(VarToStr(PlanningDM().cdsZCFund->Lookup("ID", Variant("15"), "CAPTION")),
              "Фонд поддержки");
    // LookupValues is given no key field, only the result field and the identifier. The semicolon
    // in the answer is part of the stored text.
    EXPECT_EQ(VarToStr(PlanningDM().ndsZCFund->LookupValues("IBR_CAPTION", Variant(15))),
              "ИБР;ИНП");
    // A missing row gives Null, which differs from an empty caption.
    EXPECT_TRUE(VarIsNull(PlanningDM().cdsZCFund->Lookup("ID", Variant(99), "CAPTION")));

    // The blanks hold the places of fields this test does not need: the 2 has to be the seventh
    // value to land in BUDGLEVEL_ID. A field added before it would shift the row.
    ExpenseDM().ndsBudget_->AddRow({"70", "", "Областной бюджет", "", "", "", "2"});
    EXPECT_EQ(VarToStr(ExpenseDM().cds_Budget_->Lookup("ID", Variant(70), "BUDGLEVEL_ID")), "2");
    StdDM().ndsOrg_->AddRow({"3", "Минфин"});
    EXPECT_EQ(VarToStr(StdDM().cds_Org_->Lookup("ID", Variant(3), "CAPTION")), "Минфин");
    AnalysisDM().ndsCCFunction->AddRow({"4", "Сумма", "ZC_SUMFUNC"});
    EXPECT_EQ(VarToStr(AnalysisDM().cdsCCFunction->Lookup("ID", Variant(4), "CC_CLIENTOBJECTNAME")),
              "ZC_SUMFUNC");
    // Searching by name returns the very object the member points to.
    EXPECT_EQ(PlanningDM().FindStore("ndsZCFund"), PlanningDM().ndsZCFund);
    EXPECT_EQ(PlanningDM().FindDataSet("cdsZCBudget"), PlanningDM().cdsZCBudget);
}

TEST_F(ReferenceStoresTest, IncomeCodesAreFoundByCodeAndBudget) {
    TNDataStore* KD = ClientDM().ndsKD_;
    // Both rows have the same code and differ in budget, so the code alone would not tell which
    // row is meant.
    KD->AddRow({"1", "18210102010011000110", "70", "Налог на доходы физических лиц"});
    KD->AddRow({"2", "18210102010011000110", "71", "НДФЛ района"});
    TNIndexDef* Index = KD->IndexDefs().FindKey("CODE;BUDGET_ID");
    ASSERT_NE(Index, nullptr);
    int Pos = 0;
    ASSERT_TRUE(
        Index->FindByKeyWithCheck(std::vector<std::string>{"18210102010011000110", "71"}, Pos));
    // Pos is a place in the index and not in the store; Get turns it into the record that
    // GetAsString reads.
    EXPECT_EQ(KD->GetAsString(Index->Get(Pos), KD->GetFieldIndex("DESCRIPTION")), "НДФЛ района");
    EXPECT_FALSE(
        Index->FindByKeyWithCheck(std::vector<std::string>{"18210102010011000110", "72"}, Pos));
}

TEST_F(ReferenceStoresTest, DefaultsAndTheActualVersion) {
    // With no rows there is no default, and the answer is 0.
    EXPECT_EQ(PlanningDM().GetMnRefDefaultValue(PlanningDM().cdsMnGroupLevel), 0);
    PlanningDM().ndsMnGroupLevel->AddRow({"1", "Организация", "ORG", "0"});
    // The last value marks the default, so the answer is this row's identifier, 2, and not that of
    // the first row.
    PlanningDM().ndsMnGroupLevel->AddRow({"2", "Территория", "TERRITORY", "1"});
    EXPECT_EQ(PlanningDM().GetMnRefDefaultValue(PlanningDM().cdsMnGroupLevel), 2);
    EXPECT_EQ(PlanningDM().GetMnRefDefaultValue(PlanningDM().cdsMnValueType), 0);
    EXPECT_EQ(PlanningDM().GetMnRefDefaultValue(PlanningDM().cdsZCFund), 0);
    // A null data set gives 0 as well.
    EXPECT_EQ(PlanningDM().GetMnRefDefaultValue(nullptr), 0);

    EXPECT_EQ(PlanningDM().GetActualZCVerID(), 0);
    PlanningDM().ndsZCVer->AddRow({"7", "1", "2015", "", "101", "201", "0"});
    // The 1 at the end marks the actual version. The two values before it are its expense and
    // income trees, 102 and 202, which GetActualVerTreeID picks by kind.
    PlanningDM().ndsZCVer->AddRow({"8", "1", "2016", "", "102", "202", "1"});
    EXPECT_EQ(PlanningDM().GetActualZCVerID(), 8);
    EXPECT_EQ(PlanningDM().GetActualVerTreeID("EXPENSE"), 102);
    EXPECT_EQ(PlanningDM().GetActualVerTreeID("INCOME"), 202);
    // A kind without a tree gives 0.
    EXPECT_EQ(PlanningDM().GetActualVerTreeID("SOURCE"), 0);
}

TEST_F(ReferenceStoresTest, DimensionIdentifiersFindTheirDataSets) {
    EXPECT_EQ(PlanningDM().DimensionDataSet("1019"), PlanningDM().cdsZCFund);
    // Different dimension identifiers may lead to one data set.
    EXPECT_EQ(StdDM().DimensionDataSet("1008"), StdDM().DimensionDataSet("1051"));
    EXPECT_EQ(SysDM().DimensionDataSet("1012"), SysDM().DimensionDataSet("1010"));
    EXPECT_EQ(ClientDM().DimensionDataSet("1024"), ClientDM().cds_Unit_);
    // An identifier without a store of its own gets one on first use.
    TNDataSet* Prop = PlanningDM().DimensionDataSet("1060", "WARRANT_CODE");
    EXPECT_EQ(Prop, PlanningDM().DimensionDataSet("1060"));
    EXPECT_EQ(Prop->Name(), "cdsDim1060");
    // The new store has the identifier first and the named field after it.
    Prop->DataStore()->AddRow({"3", "ОРД-7"});
    EXPECT_EQ(VarToStr(Prop->Lookup("ID", Variant(3), "WARRANT_CODE")), "ОРД-7");
}

TEST_F(ReferenceStoresTest, TheRefetchHandlerReachesEveryStore) {
    std::vector<std::string> Refetched;
    // One handler set on the module serves the two stores refetched below and learns from its
    // argument which one is meant.
    ExpenseDM().SetRefetchHandler([&](TNDataStore* Store) {
        Refetched.push_back(Store->ProviderName());
        // Adding the row inside the handler stands for the server's answer; the lookup below then
        // finds it through the data set.
        if (Store == ExpenseDM().ndsBudgLevel_)
            Store->AddRow({"5", "Поселение"});
    });
    ExpenseDM().ndsBudgLevel_->Refetch();
    ExpenseDM().ndsBudget_->Refetch();
    EXPECT_EQ(Refetched, (std::vector<std::string>{"BUDGLEVEL", "BUDGET"}));
    EXPECT_EQ(VarToStr(ExpenseDM().cds_BudgLevel_->Lookup("ID", Variant(5), "CAPTION")),
              "Поселение");
    // The module outlives this test, but the handler refers to the local Refetched, so it is taken
    // off before that vector goes away.
    ExpenseDM().SetRefetchHandler(nullptr);
}

} // namespace
