// The source-data import of a CSV file on a scripted server: any file runs
// to the import's end or to the error the user sees; every request it sends
// is XML, every insert holds lines of a known budget and a number each;
// the dialog is idle again afterwards.
//
// The first byte chooses how the server answers the inserts (with the
// record, as a duplicate, with a failure, with nothing) and what the user
// answers to the questions; the rest is the file. The settings and the
// host's territories and budgets are those of the import tests' fixtures.

#include "Indicators/ZCSrcParamValImport1_Form.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComServer.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Nerror.h"
#include "platform/server/ServerChannel.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/UserInterface.h"
#include "platform/xml/Xmlutils.h"
#include "tests/fuzz/FuzzSupport.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum class TReply { Record, Duplicate, Failure, Nothing };

class TImportServer : public IServerChannel {
public:
    TReply Reply = TReply::Record;
    std::vector<std::string> Requests;

    std::string Execute(const std::string& RequestXml) override {
        Requests.push_back(RequestXml);
        switch (Reply) {
        case TReply::Record:
            return "<ZC_SRCPARAMVAL ID=\"" + std::to_string(400 + Requests.size()) + "\" VERSION=\"1\"/>";
        case TReply::Duplicate:
            throw ENError(R"(3054<ERROR KEY_FIELDS_VALUES="SRC_DATE=2015-01-01"/>)");
        case TReply::Failure:
            throw ENError("0500 Сбой сервера приложений");
        case TReply::Nothing:
            break;
        }
        return {};
    }
};

// Agrees to start the import, then answers every question with Later,
// every modal form with a cancel.
class TAnsweringUser : public IUserInterface {
public:
    bool Started = false;
    int Later = IDYES;
    int MessageBox(const std::string&, const std::string&, int Flags) override {
        if ((Flags & 0x0F) == MB_OK)
            return IDOK;
        return std::exchange(Started, true) ? Later : IDYES;
    }
    void ShowMessage(const std::string&) override {}
    int RunModal(TCustomForm&) override { return mrCancel; }
    void ShowException(const Exception&) override {}
    void SetWaitCursor(bool) override {}
};

// The host's folder (the settings file is looked for there) with the file to import.
struct TSetting {
    fs::path Folder;
    std::shared_ptr<TImportServer> Server = std::make_shared<TImportServer>();
    std::shared_ptr<TAnsweringUser> User = std::make_shared<TAnsweringUser>();
    std::set<std::string> Budgets;

    TSetting() {
        std::string Template = (fs::temp_directory_path() / "zelcor-fuzz-csvimport-XXXXXX").string();
        if (mkdtemp(Template.data()) == nullptr)
            fuzz::Fail("no temporary folder");
        Folder = Template;
        Application()->SetExeName((Folder / "host").string());
        const std::string Fixtures = ZELCOR_FIXTURES "/Indicators/import/";
        fs::copy_file(Fixtures + "Lumo2Imp.ini", Folder / "Lumo2Imp.ini");
        ResetFormatSettings();
        SysDM().Reset();
        const XmlElement Stores =
            Xmlutils::LoadFromXML(Encoding::ReadFileBytes(Fixtures + "stores.xml"));
        ClientDM().ndsTerritory_->PutXMLData(Stores.FirstChildElement("TERRITORIES"));
        PlanningDM().ndsZCBudget->PutXMLData(Stores.FirstChildElement("ZC_BUDGETS"));
        for (XmlElement B = Stores.FirstChildElement("ZC_BUDGETS").FirstChildElement(); B;
             B = B.NextSiblingElement())
            Budgets.insert(B.GetAttribute("ID"));
        Budgets.insert("0"); // the all-budgets record's
        SetServerChannel(Server);
        SetUserInterface(User);
    }
    ~TSetting() {
        std::error_code Ignored;
        fs::remove_all(Folder, Ignored);
    }
};

bool IsNumber(const std::string& Text) {
    double Ignored = 0;
    return !Text.empty() && Text.find(',') == std::string::npos &&
           TryStrToFloat(Text, Ignored, FormatSettingsWithPoint());
}

void CheckInsert(const TSetting& S, const std::string& Text) {
    const XmlElement Request = Xmlutils::LoadFromXML(Text);
    fuzz::Check(static_cast<bool>(Request), "a request that is not XML");
    if (Request.GetAttribute("action") != "insert")
        return;
    const XmlElement Lines = Request.FirstChildElement("ZC_SRCPARAMVAL_LINE");
    fuzz::Check(static_cast<bool>(Lines), "an insert without its lines");
    for (XmlElement Line = Lines.FirstChildElement(); Line; Line = Line.NextSiblingElement()) {
        fuzz::Check(S.Budgets.contains(Line.GetAttribute("ZC_BUDGET_ID")),
                    "a line of a budget the host has not");
        if (!IsNumber(Line.GetAttribute("PARAM_VALUE")))
            fuzz::Fail("a line whose value is not a number", "a number", Line.GetAttribute("PARAM_VALUE"));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static TSetting S;
    std::string_view Input = fuzz::AsText(Data, Size);
    const unsigned Choice = fuzz::TakeChoice(Input, 8);
    S.Server->Reply = static_cast<TReply>(Choice % 4);
    S.Server->Requests.clear();
    const std::string File = (S.Folder / "data.csv").string();
    Encoding::WriteFileBytes(File, std::string(Input));

    TComServer Com;
    TKernel Kernel{&Com};
    {
        ComPtr<IClientObject> Module = MakeComObject<TZCSrcParamValImport1Module>();
        Module->Initialize(&Kernel, nullptr, "ZCSrcParamValImport1Module", "IMPORT_SRC", "");
        Module->Show();
        auto* Form = dynamic_cast<TfrmZCSrcParamValImport1*>(
            dynamic_cast<TClientObject*>(Module.Get())->Form());
        fuzz::Check(Form != nullptr, "no import dialog");
        Form->edtFileName->TypeByUser(File);
        S.User->Started = false;
        S.User->Later = Choice / 4 == 0 ? IDYES : IDNO;
        try {
            Form->btnAccept->ClickByUser();
        } catch (const Exception&) {
            // the error the user sees
        }
        fuzz::Check(Form->btnAccept->Enabled() && Form->edtFileName->Enabled(),
                    "the dialog is not idle after the import");
        for (const std::string& Request : S.Server->Requests)
            CheckInsert(S, Request);
    }
    Kernel.Clear();
    Clientobject::ProcessReleased();
    return 0;
}
