// The workstation as a picker of its lines: the values of the chosen lines
// in the order they were chosen, what the picker object answers from its
// filter edits, the select button's state, and the choice handed to the
// opener before a picker that is not modal closes.

#include "GrantTestKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace GrantTestKit;
using ::testing::ElementsAre;

class GrantSelectTest : public GrantTest {
protected:
    void SetUp() override {
        GrantTest::SetUp();
        Kernel.RegisterClass("OPENER", [this] {
            return ComPtr<IClientObject>(MakeComObject<TestOpener::TOpenerModule>(&Events));
        });
    }
    // The picker opened by the opener, on fund 7, version 3, the first year.
    TfrmZCFFPGrantList& OpenPicker() {
        Opener = Kernel.CreateTopLevelObject("OPENER", "");
        Picker = Kernel.CreateChildObject("ZCFFPGrantReference", Opener.Get(), "grant_ref", "");
        Module = ComPtr<IClientObject>(Picker.As<IClientObject>());
        Module.As<ILoadFilterParams>()->loadFilterParams(FilterParams("7", "3", 0), false);
        return Form();
    }
    void TearDown() override {
        Picker = nullptr;
        Opener = nullptr;
        GrantTest::TearDown();
    }

    std::vector<std::string> Events;
    ComPtr<IClientObject> Opener;
    ComPtr<IReference> Picker;
};

TEST_F(GrantSelectTest, ChosenLinesAnswerInTheOrderTheyWereChosen) {
    TfrmZCFFPGrantList& F = OpenPicker();
    IReferenceHandler& Handler = F;
    EXPECT_TRUE(Handler.Select("ZC_BUDGET_ID", Variant("104,101,102")));
    EXPECT_EQ(VarToStr(Handler.GetFieldValues("ZC_BUDGET_ID")), "104,101,102");
    EXPECT_TRUE(Handler.Select("ZC_BUDGET_ID", Variant("103,999"))) << "one of the two is enough";
    EXPECT_EQ(VarToStr(Handler.GetFieldValues("ZC_BUDGET_ID")), "103");
    EXPECT_THROW(Handler.GetFieldValues("NO_SUCH_FIELD"), Exception);
}

TEST_F(GrantSelectTest, PickerObjectAnswersTheFilterEditsAsTheyStand) {
    TfrmZCFFPGrantList& F = OpenPicker();
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* field;
        std::string value;
    };
    const Case cases[] = {
        {"the version edit", [] {}, "ZC_VER_ID", "3"},
        {"a fund edit changed but not loaded", [&F] { F.edtZCFund->SetValue(Variant("8")); },
         "ZC_FUND_ID", "8"},
        {"no fund", [&F] { F.edtZCFund->SetValue(Variant::MakeNull()); }, "ZC_FUND_ID", "null"},
        {"no year chosen", [&F] { F.edtPeriod->SetItemIndex(-1); }, "PERIOD", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const Variant Value = Picker->Get_FieldValues(c.field);
        EXPECT_EQ(VarIsNull(Value) ? std::string("null") : VarToStr(Value), c.value);
    }
    EXPECT_EQ(VarToStr(F.FOldFundValue), "7") << "the accepted filter stays";
    // Two names in one text are the lines' fields, not the filter's.
    EXPECT_THROW(Picker->Get_FieldValues("ZC_VER_ID;ZC_FUND_ID"), Exception);
}

TEST_F(GrantSelectTest, SelectStaysDisabledOnAnEmptyList) {
    LinesReply = R"(<LIST ref_name="ZC_FFPGRANT_LINE"/>)";
    TfrmZCFFPGrantList& F = OpenPicker();
    F.SetRefReadOnly(false);
    F.SelectAction->Update();
    EXPECT_FALSE(F.SelectAction->Enabled());
}

TEST_F(GrantSelectTest, PickerNotShownModallyHandsItsChoiceOverBeforeClosing) {
    TfrmZCFFPGrantList& F = OpenPicker();
    F.Show();
    ASSERT_TRUE(Lines().Locate("ZC_BUDGET_ID", Variant("102")));
    F.SelectAction->Update();
    ASSERT_TRUE(F.SelectAction->Enabled());
    F.SelectAction->Execute();
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_EQ(Events[0].rfind("0 grant_ref", 0), 0u) << Events[0];
    EXPECT_FALSE(F.Visible());
}

} // namespace
