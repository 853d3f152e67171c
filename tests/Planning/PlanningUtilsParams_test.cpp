/*
 * Tests the smaller planning helpers: year lists and the year picker, parameter strings, planning
 * kinds, the import settings path and the filter loading interface. The year functions take the
 * working year and a system parameter from SysDM, which the fixture sets up and resets around each
 * test. The settings path is worked out from the host executable's name and then kept, so the test
 * that changes this name runs in a child process. The last test calls a module through an
 * interface found by its identifier.
 */
#include "Planning/PlanningUtils.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/host/Referenceedit.h"
#include "platform/rtl/Classes.h"
#include "platform/sys/Sys_dm.h"
#include "platform/vcl/Forms.h"
#include "platform/xml/Xmlutils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAreArray;

std::vector<std::string> Entries(const TStrings& List) {
    std::vector<std::string> Result;
    for (int I = 0; I < List.Count(); ++I)
        Result.push_back(List[I]);
    return Result;
}

// Both ends are included, and a start after the end gives an empty list.
std::vector<std::string> Years(int From, int To) {
    std::vector<std::string> Result;
    for (int Y = From; Y <= To; ++Y)
        Result.push_back(std::to_string(Y));
    return Result;
}

// The working year of 2016 is the base of the computed years below. SysDM() is shared state, so it
// is reset after each test.
class YearsTest : public ::testing::Test {
protected:
    void SetUp() override { SysDM().SetWorkYear(2016); }
    void TearDown() override { SysDM().Reset(); }
};

TEST_F(YearsTest, FillYearsList) {
    struct Case {
        const char* name;
        int first;
        int last;
        std::vector<std::string> years;
    };
    // A bound of 0 means not given. The first year then becomes 2002 and the last 2016 + 5 = 2021,
    // each independently of the other.
    const Case cases[] = {
        {"0 and 0: 2002 to the working year plus 5", 0, 0, Years(2002, 2021)},
        {"given bounds", 2010, 2012, Years(2010, 2012)},
        {"only the last given", 0, 2004, Years(2002, 2004)},
        {"only the first given", 2020, 0, Years(2020, 2021)},
        {"first after last", 2015, 2013, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList List;
        List.Add("stale");
        PlanningUtils::FillYearsList(&List, c.first, c.last);
        EXPECT_THAT(Entries(List), ElementsAreArray(c.years));
    }
    EXPECT_NO_THROW(PlanningUtils::FillYearsList(nullptr, 0, 0));
}

TEST_F(YearsTest, FillYearsListByDelta) {
    struct Case {
        const char* param;
        std::vector<std::string> years;
    };
    // Without a usable value the range reaches 4 years back and 2 ahead: 2016 - 4 = 2012 to 2016 +
    // 2 = 2018. Each side falls back on its own, and text that is no number counts as not given,
    // while 0 is a real value that ends the range at the working year.
    const Case cases[] = {
        {"", Years(2012, 2018)},
        {"DELTA_PREV=1;DELTA_NEXT=3", Years(2015, 2019)},
        {"DELTA_NEXT=0", Years(2012, 2016)},
        {"DELTA_PREV=x;DELTA_NEXT=", Years(2012, 2018)},
        {"DELTA_NEXT=1;DELTA_PREV=0", Years(2016, 2017)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param);
        SysDM().SetSysParam("planning.years_delta", c.param);
        TStringList List;
        PlanningUtils::FillYearsListByDelta(&List);
        EXPECT_THAT(Entries(List), ElementsAreArray(c.years));
    }
}

TEST_F(YearsTest, InitYearsReferenceEditMakesAYearPicker) {
    auto Form = MakeForm<TForm>();
    auto* Edit = NewControl<TReferenceEdit>(Form.get());
    // Sets up a different reference first, so the checks show that the call replaces all of these
    // settings.
    Edit->SetRefParams(nullptr, "BUDGET", "CODE", "NAME", "X=1");
    PlanningUtils::InitYearsReferenceEdit(Edit, true, 2010, 2011, false);
    EXPECT_EQ(Edit->RefName(), "COMMONREFERENCE");
    EXPECT_EQ(Edit->KeyFieldName(), "ID");
    EXPECT_EQ(Edit->ResultFieldName(), "CAPTION");
    // The parameters are one comma text. The ROWS entry contains blanks and quotes, so it is
    // wrapped in quotes and its own quotes are doubled.
    EXPECT_EQ(
        Edit->ReferenceParams(),
        R"(CAPTION=Года,MULTISELECT=1,HEAD=Год,"ROWS=<REFS><REF ID=""2010"" CAPTION=""2010""/><REF ID=""2011"" CAPTION=""2011""/></REFS>")");

    // With the last argument true, the years come from this parameter and not from the bounds: one
    // back and none ahead of 2016 gives 2015 and 2016.
    SysDM().SetSysParam("planning.years_delta", "DELTA_PREV=1;DELTA_NEXT=0");
    PlanningUtils::InitYearsReferenceEdit(Edit, false, 0, 0, true);
    TStringList Params;
    // Reading the text back as comma text undoes the quoting, which leaves ROWS as XML that can be
    // parsed.
    Params.SetCommaText(Edit->ReferenceParams());
    EXPECT_EQ(Params.Values("MULTISELECT"), "0");
    const XmlElement Rows = Xmlutils::LoadFromXML(Params.Values("ROWS"));
    ASSERT_TRUE(Rows);
    std::vector<std::string> Ids;
    for (const XmlElement& Ref : Xmlutils::GetChildElements(Rows, "REF"))
        Ids.push_back(Ref.GetAttribute("ID") + "/" + Ref.GetAttribute("CAPTION"));
    EXPECT_THAT(Ids, ElementsAreArray({"2015/2015", "2016/2016"}));
    EXPECT_NO_THROW(PlanningUtils::InitYearsReferenceEdit(nullptr, false));
}

TEST(GetDelimitedParamValue, PlainSubstringSearch) {
    struct Case {
        const char* params;
        const char* name;
        const char* value;
    };
    // The search looks for the name directly followed by an equals sign, anywhere in the text.
    // "XA=5;A=6" therefore gives 5 for A, as the match starts inside XA, and "A = 1" gives nothing
    // because of the blank. The value runs to the next semicolon, so "A=1=2;B" gives "1=2".
    const Case cases[] = {
        {"DELTA_PREV=4;DELTA_NEXT=2", "DELTA_PREV", "4"},
        {"DELTA_PREV=4;DELTA_NEXT=2", "DELTA_NEXT", "2"},
        {"A=1;B=", "B", ""},
        {"A=1", "B", ""},
        {"A = 1", "A", ""},
        {"XA=5;A=6", "A", "5"},
        {"A=Год;B=x", "A", "Год"},
        {"A=1=2;B", "A", "1=2"},
        {"", "A", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.params) + " / " + c.name);
        EXPECT_EQ(PlanningUtils::GetDelimitedParamValue(c.params, c.name), c.value);
    }
}

TEST(PlanningKinds, GetPlanningKind) {
    struct Case {
        const char* name;
        int kind;
    };
    // Names must match exactly, including letter case and blanks. An unrecognised name gives -1,
    // which differs from the 0 of the name UNKNOWN.
    const Case cases[] = {{"UNKNOWN", 0}, {"INCOME", 1},  {"ZELCOR", 2},   {"EXPENSE", 3},
                          {"SOURCE", 4},  {"income", -1}, {" INCOME", -1}, {"", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlanningUtils::GetPlanningKind(c.name), c.kind);
    }
}

TEST(PlanningKinds, GetKBKFieldNameParam) {
    // These numbers aren't the ones returned by GetPlanningKind: 2 selects the expense name here,
    // while EXPENSE is 3 there.
    EXPECT_EQ(PlanningUtils::GetKBKFieldNameParam(1), "INCOME_FIELDNAME_KBK");
    EXPECT_EQ(PlanningUtils::GetKBKFieldNameParam(2), "EXPENSE_FIELDNAME_KBK");
    EXPECT_EQ(PlanningUtils::GetKBKFieldNameParam(3), "SOURCE_FIELDNAME_KBK");
    EXPECT_EQ(PlanningUtils::GetKBKFieldNameParam(0), "");
    EXPECT_EQ(PlanningUtils::GetKBKFieldNameParam(4), "");
}

TEST(ImportSettings, FileBesideTheHostExecutable) {
    const std::filesystem::path Path = PlanningUtils::ImportSettingsFileName();
    EXPECT_EQ(Path.filename(), "Lumo2Imp.ini");
    EXPECT_TRUE(Path.is_absolute());
    // The program running these tests is the host here, unless it named itself.
    EXPECT_EQ(Path.parent_path(), std::filesystem::path(Application()->ExeName()).parent_path());
    // Equal addresses show that one stored path is returned by reference, not a new one built for
    // each call.
    EXPECT_EQ(&PlanningUtils::ImportSettingsFileName(), &PlanningUtils::ImportSettingsFileName());
}

// The name is fixed when first asked, so this runs in a process of its own.
TEST(ImportSettingsDeathTest, FollowsThePathTheHostGave) {
    // In this style GoogleTest starts the test program anew for the child, so a path already
    // stored by the test above isn't inherited, as it would be with a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Application()->SetExeName("/opt/Клиент/bin/client.exe");
            const bool Beside =
                PlanningUtils::ImportSettingsFileName() == "/opt/Клиент/bin/Lumo2Imp.ini";
            std::exit(Beside ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A module object as subsystems 4 and 5 make them: the host reaches the
// filter loading by the interface's identifier.
class TFilteredModule : public TComObject, public ILoadFilterParams {
public:
    void loadFilterParams(const std::string& Params, bool EditMode) override {
        Received = Params + (EditMode ? " edit" : " view");
    }
    std::string Received;

protected:
    // Offers the extra interface first and leaves all other identifiers to the base class, so the
    // object still answers for what TComObject supports.
    void* GetInterface(const TGUID& Iid) override {
        if (void* P = OfferInterfaces<ILoadFilterParams>(this, Iid))
            return P;
        return TComObject::GetInterface(Iid);
    }
};

TEST(LoadFilterParams, TheHostFindsItByItsIdentifier) {
    // The identifier is the contract between host and modules: changing it would make the lookup
    // fail at run time with no error from the compiler.
    EXPECT_EQ(GUIDToString(ILoadFilterParams::IID), "{44EDFF54-A481-4DCA-ACE3-E528E74D6EA3}");
    const ComPtr<TFilteredModule> Module = MakeComObject<TFilteredModule>();
    void* Raw = nullptr;
    ASSERT_EQ(Module->QueryInterface(ILoadFilterParams::IID, &Raw), S_OK);
    // The untyped pointer refers to the ILoadFilterParams part of the object, so it must be cast
    // back to exactly that type. With two base classes, a cast to TFilteredModule could give a
    // wrong address.
    auto* Filter = static_cast<ILoadFilterParams*>(Raw);
    Filter->loadFilterParams("ZC_FUND_ID=5", true);
    // Gives back the reference taken by QueryInterface. Module holds its own, so the object is
    // still alive for the check below.
    Filter->Release();
    EXPECT_EQ(Module->Received, "ZC_FUND_ID=5 edit");
}

} // namespace
