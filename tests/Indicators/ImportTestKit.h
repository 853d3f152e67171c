#pragma once
// What the tests of the import dialogs share: the import module made as the
// host makes it (host name "IMPORT_SRC", so its settings sections are
// IMPORT_SRC_...), shown; the host's territories and interacting budgets from
// tests/fixtures/Indicators/import/stores.xml; the import settings file in a
// folder of its own, which the library takes for the host's; the scripted
// server answering inserts with the record; the files of a road copied there.

#include "Indicators/ZCSrcParamValImport1_Form.h"
#include "Planning/PlanningUtils.h"
#include "platform/com/ComObject.h"
#include "platform/host/Kernel.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/vcl/Forms.h"
#include "platform/xml/Xmlutils.h"
#include "support/Fixtures.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace ImportTestKit {

// The folder the library takes for the host program's: the settings file is
// looked for there. Fixed for the process on first use, as the library's path is.
inline const std::filesystem::path& HostFolder() {
    static const std::filesystem::path Folder = [] {
        const std::filesystem::path F =
            std::filesystem::temp_directory_path() / ("zelcor-import-" + std::to_string(getpid()));
        std::filesystem::create_directories(F);
        Application()->SetExeName((F / "host").string());
        return F;
    }();
    return Folder;
}

inline std::string FixtureFile(const std::string& Name) {
    return FixturePath("Indicators/import/" + Name);
}

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFormatSettings();
        SysDM().Reset();
        ASSERT_EQ(PlanningUtils::ImportSettingsFileName(), (HostFolder() / "Lumo2Imp.ini").string());
        WriteSettings(ReadFixture("Indicators/import/Lumo2Imp.ini"));
        const XmlElement Stores = Xmlutils::LoadFromXML(ReadFixture("Indicators/import/stores.xml"));
        ClientDM().ndsTerritory_->PutXMLData(Stores.FirstChildElement("TERRITORIES"));
        PlanningDM().ndsZCBudget->PutXMLData(Stores.FirstChildElement("ZC_BUDGETS"));
        Server.On().Name("REFERENCE").RefName("ZC_SRCPARAMVAL").Action("insert").ReplyWith(
            [this](const XmlElement&) {
                return "<ZC_SRCPARAMVAL ID=\"" + std::to_string(++Inserted + 400) + "\" VERSION=\"1\"/>";
            });
    }

    void TearDown() override {
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
        ClientDM().ClearStores();
        PlanningDM().ClearStores();
        std::filesystem::remove(HostFolder() / "Lumo2Imp.ini");
        SysDM().Reset();
        ResetFormatSettings();
    }

    static void WriteSettings(const std::string& Bytes) {
        Encoding::WriteFileBytes((HostFolder() / "Lumo2Imp.ini").string(), Bytes);
    }

    // The import module as the host makes it, shown.
    TfrmZCSrcParamValImport1& Show(const std::string& HostName = "IMPORT_SRC") {
        Module = MakeComObject<TZCSrcParamValImport1Module>();
        Module->Initialize(&Kernel, nullptr, "ZCSrcParamValImport1Module", HostName, "");
        Module->Show();
        return *Form();
    }
    TfrmZCSrcParamValImport1* Form() const {
        return dynamic_cast<TfrmZCSrcParamValImport1*>(
            dynamic_cast<TClientObject*>(Module.Get())->Form());
    }

    // The user names File, presses "Применить" and agrees to start, then
    // answers as Later queues; what the dialog raised is shown (false then).
    bool RunImport(const std::string& File, const std::function<void()>& Later = {}) {
        TfrmZCSrcParamValImport1& F = *Form();
        F.edtFileName->TypeByUser(File);
        User.AnswerMessage(IDYES, "Начать импорт данных ?", ScriptedUser::TextMatch::Exact);
        if (Later)
            Later();
        return ScriptedUser::Press(*F.btnAccept);
    }

    std::vector<std::string> Log() const {
        std::vector<std::string> Lines;
        for (int I = 0; I < Form()->GetLogCount(); ++I)
            Lines.push_back(Form()->GetLogLine(I));
        return Lines;
    }
    // The insert requests sent, as texts.
    std::vector<std::string> Inserts() const {
        std::vector<std::string> Texts;
        for (const std::string& Text : Server.Requests())
            if (Xmlutils::LoadFromXML(Text).GetAttribute("action") == "insert")
                Texts.push_back(Text);
        return Texts;
    }

    ScriptedServer Server;
    ScriptedUser User;
    TComServer Com;
    TKernel Kernel{&Com};
    ComPtr<IClientObject> Module;
    int Inserted = 0;
};

} // namespace ImportTestKit
