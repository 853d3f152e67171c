// The workstation's save against the embedded server with each request of
// the save failing in turn: the server's records, the lines the user sees
// and the modified flag are as before the save, and saving again stores
// what an undisturbed save stores.

#include "ParamValTestKit.h"

#include "platform/host/Stdlistform.h"
#include "platform/server/RequestKeys.h"
#include "platform/server/ServerFaults.h"
#include "server/AppServer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

using namespace ParamValTestKit;

namespace {

// A user's session on a fresh server: the seeded values of fund 161 opened,
// one changed, one row deleted, not saved yet.
class TSession {
public:
    TSession() : Installed(Faults) {
        Server->LoadSeed(std::string(ZELCOR_EXAMPLES) + "/seed");
        SysDM().Reset();
        for (TRefDataModule* Module :
             std::initializer_list<TRefDataModule*>{&PlanningDM(), &ExpenseDM(), &ClientDM()})
            Module->SetRefetchHandler(
                [](TNDataStore* Store) { Stdlistform::LoadDataStore(Store); });
        Kernel.RegisterClass("ZCParamValModule", [] {
            return ComPtr<IClientObject>(MakeComObject<TZCParamValModule>());
        });
        Object = Kernel.CreateTopLevelObject("ZCParamValModule",
                                             "PARAMVALTYPE=1,FUNDID=161,VERID=151,PERIOD=0");
        Object->Show();
        Form =
            dynamic_cast<TfrmZCParamValList*>(dynamic_cast<TClientObject*>(Object.Get())->Form());
        TNDataSet* L = Form->frEditor->cdsLines;
        L->Locate("ZC_BUDGET_ID", Variant("101"));
        Form->frEditor->Grid->EditCellByUser(Form->frEditor->Grid->ColumnByName("PARAMVAL1_TOTAL"),
                                             "1,3");
        L->Post();
        L->Locate("ZC_BUDGET_ID", Variant("112"));
        Form->frEditor->DeleteSelectedRows(true);
    }
    ~TSession() {
        Object = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
        for (TRefDataModule* Module :
             std::initializer_list<TRefDataModule*>{&PlanningDM(), &ExpenseDM(), &ClientDM()})
            Module->SetRefetchHandler({});
        ClearStores();
    }

    // Every value record of the server.
    std::string Records() {
        std::string Text;
        for (const XmlElement& R : Server->ListRecords("ZC_PARAMVAL", {}, true))
            Text += R.Xml() + "\n";
        return Text;
    }
    // The lines as the user sees them, with the deleted marks and the modified flag.
    std::string Lines() {
        std::string Text = Form->IsLinesModified() ? "modified\n" : "saved\n";
        const TNDataStore* Store = Form->frEditor->LinesDataStore;
        for (int Row = 0; Row < Store->GetRecordCount(); ++Row) {
            Text += Form->frEditor->IsRowDeleted(Row) ? "deleted" : "line";
            for (const TFieldData& Value : Store->GetRowData(Row))
                Text += "," + (Value.Null ? std::string("null") : Value.Text);
            Text += "\n";
        }
        return Text;
    }
    // False when the save raised (the application shows the error).
    bool Save() {
        try {
            Form->frEditor->SaveActionExecute(nullptr);
            return true;
        } catch (const Exception&) {
            return false;
        }
    }

    std::shared_ptr<TAppServer> Server = std::make_shared<TAppServer>(":memory:");
    TFaultingChannel Faults{Server};
    ScopedServerChannel Installed;
    ScriptedUser User;
    TKernel Kernel;
    ComPtr<IClientObject> Object;
    TfrmZCParamValList* Form = nullptr;
};

TEST(ParamValSaveFaults, EachFailingRequestLeavesTheValuesAndTheLinesAsTheyWere) {
    std::string Stored;
    {
        TSession Undisturbed;
        ASSERT_TRUE(Undisturbed.Save());
        EXPECT_FALSE(Undisturbed.Form->IsLinesModified());
        Stored = Undisturbed.Records();
    }
    int Requests = 0;
    for (int K = 1; K <= 20; ++K) {
        SCOPED_TRACE("request " + std::to_string(K) + " fails");
        TSession S;
        const std::string Records = S.Records();
        const std::string Lines = S.Lines();
        S.Faults.FailRequest(K, "0500 Сбой сервера приложений");
        const bool Saved = S.Save();
        if (S.Faults.Pending()) {
            EXPECT_TRUE(Saved);
            Requests = K - 1;
            break;
        }
        EXPECT_FALSE(Saved);
        EXPECT_EQ(S.Records(), Records);
        EXPECT_EQ(S.Lines(), Lines);

        EXPECT_TRUE(S.Save());
        EXPECT_EQ(S.Records(), Stored);
    }
    EXPECT_EQ(Requests, 1);
}

// The save's reply lost once: asked for again with its key, the save ends as
// an undisturbed one. Lost on every delivery: the save fails with the lines
// as they were, and saving them again stores what one undisturbed save does.
TEST(ParamValSaveFaults, ALostReplyNeitherLosesNorDoublesTheSave) {
    std::string Stored, StoredLines;
    {
        TSession Undisturbed;
        ASSERT_TRUE(Undisturbed.Save());
        Stored = Undisturbed.Records();
        StoredLines = Undisturbed.Lines();
    }
    {
        TSession S;
        S.Faults.LoseReply(1, "0500 Сбой сервера приложений");
        EXPECT_TRUE(S.Save());
        EXPECT_EQ(S.Records(), Stored);
        EXPECT_EQ(S.Lines(), StoredLines);
    }
    TSession S;
    const std::string Records = S.Records();
    const std::string Lines = S.Lines();
    S.Faults.LoseReply(1, "0500 Сбой сервера приложений", RequestKeys::MaxDeliveries);
    EXPECT_FALSE(S.Save());
    EXPECT_NE(S.Records(), Records) << "the server did store";
    EXPECT_EQ(S.Lines(), Lines);
    EXPECT_TRUE(S.Save());
    EXPECT_EQ(S.Records(), Stored);
    EXPECT_EQ(S.Lines(), StoredLines);
}

} // namespace
