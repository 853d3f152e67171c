/*
 * Checks the behaviour a host form inherits: the settings key derived from its class name, the
 * parsing of its opening parameters, the saving of user settings on close, the passing of host
 * events to its frames and the print set-up command. Small derived forms and a frame record what
 * reaches them. The settings test writes to the shared user settings, so it erases its section
 * before and after itself.
 */
#include "platform/host/Stdcustomform.h"

#include "HostSample.h"
#include "platform/host/Stdframe.h"
#include "platform/sys/UserSettings.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace HostSample;
using ::testing::ElementsAre;

// A form that keeps one setting of its own beside the bounds.
class TSettingsForm : public TStdCustomForm {
public:
    explicit TSettingsForm(TComponent* AOwner) : TStdCustomForm(AOwner) {}
    std::string ClassName() const override { return "TfrmSettings"; }

    // The base call stores the bounds and the form adds its own value beside them. SetFormParams
    // must read the same key, Filter.Year, or the value would not come back.
    void GetFormParams(TStrings& Params) override {
        TStdCustomForm::GetFormParams(Params);
        Params.SetValues("Filter.Year", Year);
    }
    void SetFormParams(const TStrings& Params) override {
        TStdCustomForm::SetFormParams(Params);
        Year = Params.Values("Filter.Year");
    }
    std::string Year;
};

// A frame that takes the events of one child.
class TListeningFrame : public TStdFrame {
public:
    explicit TListeningFrame(TComponent* AOwner) : TStdFrame(AOwner) {}
    // Logs the event before deciding, so a frame that declines still shows it was asked. Only
    // events from the child named "mine" are taken, which ends the round of frames.
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant&, bool& Handled) override {
        Heard.push_back(Sender->Name() + " " + std::to_string(EventCode));
        Handled = Sender->Name() == "mine";
    }
    std::vector<std::string> Heard;
};

TEST(StdCustomForm, RegistryKeyIsTheClassNameWithoutItsFirstLetter) {
    struct Case {
        const char* ClassName;
        const char* Key;
    };
    // The first letter goes whatever follows it, but a name of one letter is kept whole and an
    // empty one stays empty, so "T" does not give an empty key.
    const std::vector<Case> Cases = {
        {"TfrmZCFundList", "frmZCFundList"}, {"T", "T"}, {"", ""}, {"TZCTargetProgramListForm", "ZCTargetProgramListForm"}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.ClassName);
        EXPECT_EQ(Stdcustomform::FormRegistryKey(C.ClassName), C.Key);
    }
    auto Form = MakeForm<TSettingsForm>();
    EXPECT_EQ(Form->GetFormRegistryKey(), "frmSettings");
}

TEST(StdCustomForm, ParametersOfTheOpeningAreANameValueList) {
    auto Form = MakeForm<TStdCustomForm>();
    // Entries are separated by commas. One that contains quotes is itself enclosed in quotes with
    // the inner ones doubled, so ID=""1"" is read back as ID="1".
    Form->SetParamText("MULTISELECT=1,\"ROWS=<REFS><REF ID=\"\"1\"\"/></REFS>\",CAPTION=Года");
    EXPECT_EQ(Form->GetFormParamValue("MULTISELECT"), "1");
    // Parameter names are matched without regard to case.
    EXPECT_EQ(Form->GetFormParamValue("rows"), "<REFS><REF ID=\"1\"/></REFS>");
    EXPECT_EQ(Form->GetFormParamValue("CAPTION"), "Года");
    // An absent parameter reads as empty text, so HasFormParam is needed to tell absent from
    // empty.
    EXPECT_EQ(Form->GetFormParamValue("ABSENT"), "");
    EXPECT_TRUE(Form->HasFormParam("CAPTION"));
    EXPECT_FALSE(Form->HasFormParam("ABSENT"));
}

TEST(StdCustomForm, UserParametersSurviveClosingAndReopening) {
    ScriptedUser User;
    UserSettings().EraseSection("frmSettings");
    {
        // The inner scope destroys the first form, so the second can get its values only from the
        // saved settings. Close is the step that saves them.
        auto Form = MakeForm<TSettingsForm>();
        Form->RestoreParams();
        // With the section erased there is nothing to restore, and Year stays empty.
        EXPECT_EQ(Form->Year, "");
        Form->SetBounds(10, 20, 640, 480);
        Form->Year = "2025";
        Form->Show();
        Form->Close();
    }
    TStringList Saved;
    ASSERT_TRUE(UserSettings().ReadSection("frmSettings", Saved));
    EXPECT_EQ(Saved.Values("Width"), "640");
    auto Again = MakeForm<TSettingsForm>();
    Again->RestoreParams();
    EXPECT_EQ(Again->Year, "2025");
    EXPECT_EQ(Again->Width(), 640);
    EXPECT_EQ(Again->Height(), 480);
    EXPECT_EQ(Again->Left(), 10);
    UserSettings().EraseSection("frmSettings");
}

TEST(StdCustomForm, HostEventsReachTheFramesUntilOneTakesThem) {
    TKernel Kernel;
    TJournal Journal;
    Kernel.RegisterClass("OPENER", [&] { return ComPtr<IClientObject>(MakeComObject<TOpenerModule>(&Journal)); });
    ComPtr<IClientObject> A = Kernel.CreateTopLevelObject("OPENER", "");
    Kernel.RegisterClass("REF", [] { return ComPtr<IClientObject>(MakeComObject<TStdReference>()); });
    ComPtr<IReference> Mine = Kernel.CreateChildObject("REF", A.Get(), "mine", "");
    auto Form = MakeForm<TStdCustomForm>();
    auto* First = NewControl<TListeningFrame>(Form.get());
    auto* Second = NewControl<TListeningFrame>(Form.get());
    bool Handled = false;
    // The sender is a top-level object created without a name, so both frames log " 0", and
    // neither takes the event.
    Form->NotifyEvent(A.Get(), 0, Variant(), Handled);
    EXPECT_FALSE(Handled);
    EXPECT_EQ(First->Heard.size(), 1u);
    EXPECT_EQ(Second->Heard.size(), 1u);
    Handled = false;
    // The frames are asked in the order they were created. The first takes this event, so the
    // second keeps its single entry.
    Form->NotifyEvent(Mine.Get(), 1, Variant(), Handled);
    EXPECT_TRUE(Handled);
    EXPECT_THAT(First->Heard, ElementsAre(" 0", "mine 1"));
    EXPECT_THAT(Second->Heard, ElementsAre(" 0")) << "the first frame took it";
    Handled = false;
    Form->NotifyEvent(nullptr, 0, Variant(), Handled);
    EXPECT_EQ(First->Heard.size(), 2u) << "an empty sender is ignored";
}

// A form with a print set-up of its own, as a list with a printed register has.
class TPrintingForm : public TStdCustomForm {
public:
    explicit TPrintingForm(TComponent* AOwner) : TStdCustomForm(AOwner) {}
    void CallPrintSetup() override { ++SetUps; }
    int SetUps = 0;
};

TEST(StdCustomForm, ThePrintSetUpItemOfTheSystemMenuRunsThePrintSetUp) {
    ScriptedUser User;
    auto Form = MakeForm<TPrintingForm>();
    Form->AppendSystemMenuItem(cmPrintSetup, "Настроить печать ...");
    Form->Show();
    // The command arrives as a plain number, as it would from the system menu, and must lead to
    // exactly one CallPrintSetup.
    Form->SysCommand(57350);
    EXPECT_EQ(Form->SetUps, 1);
    Form->SysCommand(0xF120); // another command: nothing of the form's
    EXPECT_EQ(Form->SetUps, 1);
    EXPECT_TRUE(Form->Visible());
}

} // namespace
