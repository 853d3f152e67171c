// The source-data records and the indicator groups of the example seed: the
// list of source-data records with the parameters of its filter panel, and
// the rules that keep captions and the group tree in order.

#include "ServerTestUtils.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using server_test::Refusal;
using ::testing::ElementsAre;

namespace {

// The request the list's filter panel sends with nothing chosen: every
// parameter, in its order, and the whole year as the period of kind "Дата".
std::string ListRequest(const std::vector<std::pair<std::string, std::string>>& Changes) {
    // A vector of pairs and not a map, because the parameters must keep this order. The year 2004
    // in the dates is not a year to search for: YEAR carries that, and it is empty here.
    std::vector<std::pair<std::string, std::string>> Params = {
        {"PLANINREFSRC_ID", ""},  {"ZCBUDGET_ID", ""},        {"ZC_SRCREFKIND_ID", ""},
        {"YEAR", ""},             {"FORALLBUDGETS", "0"},     {"UNIT_ID", ""},
        {"PLANINREFKIND_ID", ""}, {"PURPOSEFULGRANT_ID", ""}, {"DATE_FROM", "2004-01-01"},
        {"DATE_TILL", "2004-12-31"}, {"DATE_KIND", "2"},      {"INPUT_DATE_FROM", ""},
        {"INPUT_DATE_TO", ""},    {"MN_VALUETYPE_ID", ""},    {"IS_MONITORING", ""},
        {"REP_YEAR", ""},         {"IS_FORMULA", ""},         {"IS_BALL", ""}};
    // A change to a listed parameter overwrites its default in place. A name not in the list, such
    // as OWNER in the table below, is added at the end and acts as an ordinary attribute filter.
    for (const auto& [Name, Value] : Changes) {
        bool Found = false;
        for (auto& P : Params)
            if (P.first == Name) {
                P.second = Value;
                Found = true;
            }
        if (!Found)
            Params.emplace_back(Name, Value);
    }
    // Values go in through the DOM, which escapes them, so the tests may pass any text.
    XmlElement Request = Xmlutils::CreateDocumentWithRoot("REFERENCE");
    Request.SetAttribute("ref_name", "ZC_SRCPARAMVAL");
    Request.SetAttribute("action", "list");
    for (const auto& [Name, Value] : Params)
        Request.SetAttribute(Name, Value);
    return Request.Xml();
}

// Loads the example seed before each test. Its ZC_SRCPARAMVAL records 291 to 295, with the groups
// and captions they refer to, are the data behind the expected values.
class SourceData : public ::testing::Test {
protected:
    void SetUp() override { server.LoadSeed(server_test::ExampleSeedDir()); }

    XmlElement Reply(const std::string& request) {
        return Xmlutils::LoadFromXML(server.Execute(request));
    }
    // Returns the IDs in the order of the reply, so comparing them checks the order as well. On
    // the way it checks that no record carries lines and that RECORD_COUNT agrees with the records
    // present.
    std::vector<std::string> ListedIDs(const std::vector<std::pair<std::string, std::string>>& Changes) {
        const XmlElement List = Reply(ListRequest(Changes));
        std::vector<std::string> IDs;
        for (const XmlElement& Record : Xmlutils::GetChildElements(List)) {
            EXPECT_FALSE(Record.HasChildNodes()) << "a list has no lines";
            IDs.push_back(Record.GetAttribute("ID"));
        }
        EXPECT_EQ(List.GetAttribute("RECORD_COUNT"), std::to_string(IDs.size()));
        return IDs;
    }

    TAppServer server{":memory:"};
};

TEST_F(SourceData, ListFiltersAsTheFilterPanelAsks) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> changes;
        std::vector<std::string> ids;
    };
    // Unlike the generic list, an empty value here is no filter. A comma means any of the values,
    // and a leading exclamation mark excludes the whole list: "!1,2" drops units 1 and 2.
    // FORALLBUDGETS "0" excludes nothing, as 294 is listed with it. The period compares day and
    // month only: March to June of 2004 finds 293 and 295, although the records belong to 2023 and
    // 2024. An empty DATE_KIND switches off the period together with YEAR, so YEAR 2023, which
    // alone gives 294, then gives all five.
    const std::vector<Case> cases = {
        {"nothing chosen", {}, {"291", "292", "293", "294", "295"}},
        {"one group", {{"ZC_SRCREFKIND_ID", "284"}}, {"291", "295"}},
        {"two groups", {{"ZC_SRCREFKIND_ID", "284,285"}}, {"291", "292", "295"}},
        {"every group but one", {{"ZC_SRCREFKIND_ID", "!284"}}, {"292", "293", "294"}},
        {"a lone negation is no filter", {{"ZC_SRCREFKIND_ID", "!"}}, {"291", "292", "293", "294", "295"}},
        {"all (-1)", {{"PLANINREFKIND_ID", "-1"}}, {"291", "292", "293", "294", "295"}},
        {"indicator", {{"PLANINREFKIND_ID", "4"}}, {"293"}},
        {"source", {{"PLANINREFSRC_ID", "1"}}, {"291", "292"}},
        {"unit except", {{"UNIT_ID", "!1,2"}}, {"294", "295"}},
        {"a budget among the lines", {{"ZCBUDGET_ID", "109"}}, {"291", "292"}},
        {"no line of the budget", {{"ZCBUDGET_ID", "!109"}}, {"293", "294", "295"}},
        {"year", {{"YEAR", "2023"}}, {"294"}},
        {"years", {{"YEAR", "2023,2024"}}, {"291", "292", "293", "294", "295"}},
        {"day and month from March to June",
         {{"DATE_FROM", "2004-03-01"}, {"DATE_TILL", "2004-06-30"}},
         {"293", "295"}},
        {"the user's date text", {{"DATE_FROM", "01.07.2004"}}, {"292"}},
        {"the third quarter", {{"DATE_KIND", "3"}, {"DATE_FROM", "2004-07-01"}, {"DATE_TILL", "2004-09-30"}}, {"292"}},
        {"every period: no period filter",
         {{"DATE_KIND", ""}, {"DATE_FROM", "2004-03-01"}, {"DATE_TILL", "2004-06-30"}, {"YEAR", "2023"}},
         {"291", "292", "293", "294", "295"}},
        {"for all budgets", {{"FORALLBUDGETS", "1"}}, {"294"}},
        {"monitoring", {{"IS_MONITORING", "1"}}, {"295"}},
        {"entered from", {{"INPUT_DATE_FROM", "2024-05-01"}}, {"295"}},
        {"entered before", {{"INPUT_DATE_TO", "2024-05-19"}}, {}},
        {"report year", {{"REP_YEAR", "2024"}}, {"295"}},
        {"another attribute by equality", {{"OWNER", "3"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ListedIDs(c.changes), c.ids);
    }
}

TEST_F(SourceData, ListedRecordsCarryTheirCaptions) {
    const XmlElement Record = Reply(ListRequest({{"PLANINREFKIND_ID", "5"}})).FirstChildElement();
    EXPECT_EQ(Record.GetAttribute("REFKIND_CAPTION"), "Протяженность автомобильных дорог местного значения");
    EXPECT_EQ(Record.GetAttribute("SRC_CAPTION"), "Министерство транспорта области");
    EXPECT_EQ(Record.GetAttribute("UNIT_CAPTION"), "км");
    // The lines come with a read.
    const XmlElement Read = Reply(R"(<REFERENCE ref_name="ZC_SRCPARAMVAL" action="read" ID="294" />)");
    // The outer ZC_SRCPARAMVAL_LINE is the wrapper and its first child is the line, hence the two
    // steps down.
    EXPECT_EQ(Read.FirstChildElement("ZC_SRCPARAMVAL_LINE").FirstChildElement().Xml(),
              R"(<ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="0" PARAM_VALUE="4125.8"/>)");
}

TEST_F(SourceData, MalformedFilterValuesAreRefused) {
    // Each value fails in its own way: a word where an identifier belongs, a bad second item after
    // a good year, a word in place of a date, and a date with month 13.
    for (const auto& [Name, Value] : std::vector<std::pair<std::string, std::string>>{
             {"ZC_SRCREFKIND_ID", "группа"}, {"YEAR", "2024,позже"}, {"DATE_FROM", "потом"},
             {"INPUT_DATE_TO", "2024-13-01"}}) {
        SCOPED_TRACE(Name);
        const ENError e = Refusal(server, ListRequest({{Name, Value}}));
        EXPECT_EQ(e.Code(), 400);
        // The message has to repeat the parameter with its value, since one request carries many
        // filters and the code 400 does not tell them apart.
        EXPECT_THAT(e.Msg(), ::testing::HasSubstr(Name + "=\"" + Value + "\""));
    }
}

TEST_F(SourceData, BudgetGroupsGiveTheirBudgetsEachOnce) {
    struct Case {
        const char* name;
        const char* list;
        const char* budgets;
    };
    // The budgets follow the order of the groups asked for: 122 before 121 puts 109 to 112 ahead
    // of 101 to 108. A repeated group adds nothing, and the space after the comma is accepted. An
    // empty list gives an empty attribute and not a refusal.
    const std::vector<Case> cases = {
        {"one group", "122", "109,110,111,112"},
        {"two groups in the list's order", "122,121", "109,110,111,112,101,102,103,104,105,106,107,108"},
        {"a group named twice", "122, 122", "109,110,111,112"},
        {"no group", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlElement Request = Xmlutils::CreateDocumentWithRoot("REFERENCE");
        Request.SetAttribute("ref_name", "ZC_BUDGGROUP");
        Request.SetAttribute("action", "get_budgetlist_from_budgetgrouplist");
        Request.SetAttribute("BUDGGROUP_ID_LIST", c.list);
        EXPECT_EQ(server.Execute(Request.Xml()), std::string(R"(<ZC_BUDGGROUP BUDG_ID_LIST=")") + c.budgets + R"("/>)");
    }
    // A group that is not there, and a list that is not one, are refused by name.
    const std::string Unknown =
        R"(<REFERENCE ref_name="ZC_BUDGGROUP" action="get_budgetlist_from_budgetgrouplist" BUDGGROUP_ID_LIST="121,999"/>)";
    // Group 121 exists and 999 does not. The whole request is refused, so a caller never takes a
    // partial list for the full one.
    const ENError NotFound = Refusal(server, Unknown);
    EXPECT_EQ(NotFound.Code(), 404);
    EXPECT_THAT(NotFound.Msg(), ::testing::HasSubstr("ZC_BUDGGROUP ID=\"999\""));
    // A semicolon does not separate groups, so the text is refused as malformed, with 400 where an
    // absent group gives 404.
    const ENError Malformed = Refusal(
        server, R"(<REFERENCE ref_name="ZC_BUDGGROUP" action="get_budgetlist_from_budgetgrouplist" BUDGGROUP_ID_LIST="121;122"/>)");
    EXPECT_EQ(Malformed.Code(), 400);
}

TEST_F(SourceData, SavedRecordShowsTheCaptionsOfWhatItNames) {
    // REFKIND_CAPTION is sent with outdated text on purpose. The captions are derived from the
    // identifiers, so the one for PLANINREFKIND_ID 5 must replace it. FORALLBUDGETS is not sent at
    // all and is saved as 0.
    const XmlElement Saved = Reply(
        R"(<REFERENCE ref_name="ZC_SRCPARAMVAL" action="perform"><ZC_SRCPARAMVAL ID="" ZC_SRCREFKIND_ID="288")"
        R"( PLANINREFKIND_ID="5" PLANINREFSRC_ID="3" UNIT_ID="3" REFKIND_CAPTION="старое"/></REFERENCE>)");
    EXPECT_EQ(Saved.GetAttribute("REFKIND_CAPTION"), "Протяженность автомобильных дорог местного значения");
    EXPECT_EQ(Saved.GetAttribute("SRC_CAPTION"), "Министерство транспорта области");
    EXPECT_EQ(Saved.GetAttribute("UNIT_CAPTION"), "км");
    EXPECT_EQ(Saved.GetAttribute("FORALLBUDGETS"), "0");
}

TEST_F(SourceData, GroupsStayATree) {
    // The version sent must match the stored one. Refused saves do not raise it, which is why 284
    // can still be saved with version 1 after the loop below.
    const auto Save = [this](const std::string& ID, const std::string& Version, const std::string& Parent) {
        return R"(<REFERENCE ref_name="ZC_SRCREFKIND" action="perform"><ZC_SRCREFKIND ID=")" + ID +
               R"(" VERSION=")" + Version + R"(" PARENT_ID=")" + Parent + R"(" CAPTION="Группа"/></REFERENCE>)";
    };
    struct Refused {
        const char* name;
        std::string request;
        int code;
        const char* text;
    };
    // Group 284 lies under 283, so moving 283 below 284 would close the loop 283, 284, 283. Both
    // kinds of loop give 3023, while a parent that does not exist gives 404 and one that is not a
    // number gives 400.
    for (const Refused& r : {Refused{"under itself", Save("284", "1", "284"), 3023, "в саму себя"},
                             Refused{"under its own child", Save("283", "1", "284"), 3023, "в саму себя"},
                             Refused{"under no group", Save("284", "1", "999"), 404, "не найдена"},
                             Refused{"under a non-number", Save("284", "1", "корень"), 400, "PARENT_ID"}}) {
        SCOPED_TRACE(r.name);
        const ENError e = Refusal(server, r.request);
        EXPECT_EQ(e.Code(), r.code);
        EXPECT_THAT(e.Msg(), ::testing::HasSubstr(r.text));
    }
    // The root of the tree is no parent.
    EXPECT_EQ(Reply(Save("284", "1", "-1")).GetAttribute("PARENT_ID"), "");
    // The parent -1 is stored as an empty PARENT_ID; the read shows that this holds for the stored
    // record and not just for the reply.
    EXPECT_EQ(Reply(R"(<REFERENCE ref_name="ZC_SRCREFKIND" action="read" ID="284"/>)").GetAttribute("PARENT_ID"), "");
    // An ordinary move to another existing group must still pass. This test has not saved 287
    // before, so its version is still the seeded 1.
    EXPECT_EQ(Reply(Save("287", "1", "288")).GetAttribute("PARENT_ID"), "288");
}

} // namespace
