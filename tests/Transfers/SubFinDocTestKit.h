#pragma once
// What the financing documents' tests share: the host's stores filled from
// one fixture, the library's financing classes served by a kernel of the
// test's own ("ZC_SUBFINDOCLINE" opens the line editor), a subvention and a
// subsidy document object over the common editor, the blanks the server
// describes, and the user's moves in the budget selection dialog.

#include "Planning/PlanningUtils.h"
#include "Planning/ZCBudgSelect_Form.h"
#include "Planning/ZelcorClasses.h"
#include "Transfers/ZCSubFinDocClasses.h"
#include "Transfers/ZCSubFinDocDocument_Form.h"
#include "Transfers/ZCSubFinDocLineDocument_Form.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComServer.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Std_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/UserSettings.h"
#include "platform/xml/Xmlutils.h"
#include "support/Fixtures.h"
#include "support/OpenerModule.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace SubFinDocTestKit {

using TestOpener::FormOf;

inline constexpr int64_t BudgetID = 1;

inline XmlElement StoreXML(const std::string& Name) {
    static const XmlElement Stores =
        Xmlutils::LoadFromXML(ReadFixture("Transfers/subfin_stores.xml"));
    return Stores.FirstChildElement(Name);
}

// The subvention of the fixture file, as the editor writes it.
inline const std::string SubventionFixture = "Transfers/subvention_document.xml";

inline std::string SubventionXML() {
    return Xmlutils::LoadFromXML(ReadFixture(SubventionFixture)).Xml();
}

// The subvention with some of its attributes replaced (an empty value removes one).
inline std::string SubventionWith(
    std::initializer_list<std::pair<const char*, const char*>> Changes) {
    const XmlElement Record = Xmlutils::LoadFromXML(ReadFixture(SubventionFixture));
    for (const auto& [Name, Value] : Changes) {
        if (std::string(Value).empty())
            Record.RemoveAttribute(Name);
        else
            Record.SetAttribute(Name, Value);
    }
    return Record.Xml();
}

// The common editor as the subsidy and subvention editors complete it: a
// calculation sheet kept with the lines, linked to the document.
class TTestFinancingEditor : public TfrmZCSubFinDocDocument {
public:
    using TfrmZCSubFinDocDocument::TfrmZCSubFinDocDocument;

    using TfrmZCSubFinDocDocument::Init;
    void Init(const std::string& AProsessorName, IClientObject* AObj, int ClassNum) override {
        TfrmZCSubFinDocDocument::Init(AProsessorName, AObj, ClassNum);
        SSHelper =
            std::make_unique<TSpreadSheetHelper>(GetObj(), frLines->cdsLines, AProsessorName);
    }
    void SetCalcSheetLink(TSpreadSheetHelper* Sheet) override {
        Sheet->SetLink(SpreadSheetHelper::DocumentLink(ProcessorName(), ID()));
    }
};

// A financing document of the class over the common editor, as the
// subsidy and subvention objects will make it.
template <int ClassNum> class TTestFinancingDocument : public TStdDocument {
protected:
    void InternalInit() override {
        TStdDocument::InternalInit();
        CreateForm<TTestFinancingEditor>()->Init(
            ClassNum == 121 ? "ZC_SUBVENTIONFK" : "ZC_SUBSIDYFSSR", ClientObject(), ClassNum);
    }
};

// The blanks the server describes: 191 asks nothing, 192 requires a
// recipient in every line, 193 fixes recipient 7.
inline void ServeBlanks(ScriptedServer& Server) {
    Server.On()
        .Name("REFERENCE")
        .RefName("ESTIMATE")
        .Action("read")
        .Attr("ID", "191")
        .Reply(
            R"(<ESTIMATE ID="191" ESTKIND_CAPTION="Бланк главного распорядителя" RECIPIENT_REQUIRED="0"/>)");
    Server.On()
        .Name("REFERENCE")
        .RefName("ESTIMATE")
        .Action("read")
        .Attr("ID", "192")
        .Reply(R"(<ESTIMATE ID="192" ESTKIND_CAPTION="Бланк получателя" RECIPIENT_REQUIRED="1"/>)");
    Server.On()
        .Name("REFERENCE")
        .RefName("ESTIMATE")
        .Action("read")
        .Attr("ID", "193")
        .Reply(R"(<ESTIMATE ID="193" RECIPIENT_REQUIRED="1" RECIPIENT_ID="7"/>)");
}

inline std::string BlankRead(const std::string& ID) {
    return R"(<REFERENCE ref_name="ESTIMATE" action="read" ID=")" + ID + R"("/>)";
}

// The user chooses these identifiers in the budget selection dialog and
// presses OK (an empty text: OK with nothing chosen).
inline void ChooseInBudgSelect(ScriptedUser& User, const std::string& IDs) {
    User.AnswerModal("TfrmZCBudgSelect", [IDs](TCustomForm& F) {
        auto& Dialog = dynamic_cast<TfrmZCBudgSelect&>(F);
        if (!IDs.empty())
            Dialog.edtRef->SetValue(Variant(IDs));
        EXPECT_TRUE(ScriptedUser::Press(*Dialog.btnOk));
        return mrNone;
    });
}

inline void CancelBudgSelect(ScriptedUser& User) {
    User.AnswerModal("TfrmZCBudgSelect", [](TCustomForm& F) {
        EXPECT_TRUE(ScriptedUser::Press(*dynamic_cast<TfrmZCBudgSelect&>(F).btnCancel));
        return mrNone;
    });
}

// The values of a field over the records a data set shows, in order.
inline std::vector<std::string> Column(TDataSet* DataSet, const std::string& Field) {
    std::vector<std::string> Values;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
        Values.push_back(DataSet->FieldByName(Field)->AsString());
    return Values;
}

// The host's state of every test: the region's budget 1, the stores of the
// fixture, the financing classes through their factories, the line editor
// as "ZC_SUBFINDOCLINE", the two document kinds and an opener.
class FinancingTest : public ::testing::Test {
protected:
    void SetUp() override {
        SysDM().Reset();
        SysDM().SetBudgetID(BudgetID);
        SysDM().SetWorkYear(2025);
        const std::pair<TNDataStore*, const char*> Stores[] = {
            {PlanningDM().ndsZCBudget, "ZC_BUDGETS"},
            {PlanningDM().ndsZCFund, "ZC_FUNDS"},
            {PlanningDM().ndsZCVer, "ZC_VERS"},
            {PlanningDM().ndsZCInvestmentProject, "INVESTMENT_PROJECTS"},
            {PlanningDM().ndsPlCalcMethod, "CALC_METHODS"},
            {PlanningDM().ndsPlVertree, "VERTREES"},
            {PlanningDM().ndsPlVariant, "VARIANTS"},
            {PlanningDM().ndsDispStatus, "DISPSTATUSES"},
            {ExpenseDM().ndsBudget_, "BUDGETS"},
            {ExpenseDM().ndsBudgLevel_, "BUDGLEVELS"},
            {ExpenseDM().ndsEstBlank_, "EST_BLANKS"},
            {ClientDM().ndsTerritory_, "TERRITORIES"},
            {ClientDM().ndsExtStatus_, "EXTSTATUSES"},
            {ClientDM().ndsPurposefulGrant_, "PURPOSEFUL_GRANTS"},
            {StdDM().ndsOrg_, "ORGS"},
        };
        for (const auto& [Store, Name] : Stores)
            Store->PutXMLData(StoreXML(Name));
        PrimeCalcMethods();

        ZCSubFinDocClasses::RegisterSubFinDocClasses(Registry);
        Registry.CreateFactories(Com);
        Kernel.RegisterClassAlias("ZC_SUBFINDOCLINE", "ZCSubFinDocLineDocument", kkDocument);
        Kernel.RegisterClass("SUBVENTION", [] {
            return ComPtr<IClientObject>(MakeComObject<TTestFinancingDocument<121>>());
        });
        Kernel.RegisterClass("SUBSIDY", [] {
            return ComPtr<IClientObject>(MakeComObject<TTestFinancingDocument<122>>());
        });
        Kernel.RegisterClass("OPENER", [this] {
            return ComPtr<IClientObject>(MakeComObject<TestOpener::TOpenerModule>(&Events));
        });
        Opener = Kernel.CreateTopLevelObject("OPENER", "");
        ServeBlanks(Server);
    }

    void TearDown() override {
        Doc = nullptr;
        Opener = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
        for (TRefDataModule* DM : std::initializer_list<TRefDataModule*>{
                 &PlanningDM(), &ExpenseDM(), &ClientDM(), &StdDM()})
            DM->ClearStores();
        SysDM().Reset();
        ResetFormatSettings();
        UserSettings().Clear();
    }

    // The methods' descriptions are asked once per process: the tests ask
    // them here, so that no test sees the request of another.
    void PrimeCalcMethods() {
        Server.On()
            .Name("PLCALCMETHODACTORPROCESSOR")
            .Action("getinfo")
            .Attr("JAVACLASS_NAME", "zelcor.test.PopulationShare")
            .Reply(
                R"(<R><CALCMETHOD_INFO CAPTION="Доля населения" CALCMETHODTYPE="ZC_METHOD1" ALLOW_MANUAL_ROW_OPERATIONS="0"/></R>)");
        Server.On()
            .Name("PLCALCMETHODACTORPROCESSOR")
            .Action("getinfo")
            .Attr("JAVACLASS_NAME", "zelcor.test.Sheet")
            .Reply(
                R"(<R><CALCMETHOD_INFO CAPTION="Таблица" CALCMETHODTYPE="UNKNOWN" ALLOW_MANUAL_ROW_OPERATIONS="1"/></R>)");
        PlanningUtils::GetCalcMethodInfoXML("zelcor.test.PopulationShare");
        PlanningUtils::GetCalcMethodInfoXML("zelcor.test.Sheet");
        Server.Clear();
    }

    // A financing document ("SUBVENTION" or "SUBSIDY") under the opener,
    // filled from Xml (a new one when empty) and shown.
    TfrmZCSubFinDocDocument& OpenDocument(const std::string& Kind, const std::string& Xml,
                                          const std::string& Params = "") {
        Doc = Kernel.CreateObject(Kind, Opener.Get(), "financing_doc", Params);
        EXPECT_TRUE(Doc);
        Doc->SetXMLData(Xml);
        Doc->Show();
        return *FormOf<TfrmZCSubFinDocDocument>(Doc.Get());
    }

    // The line editor the lines frame opened under the document, or null.
    TfrmZCSubFinDocLineDocument* LineEditor(const std::string& ChildName) {
        ComPtr<IClientObject> Line = Doc->Get_Children(ChildName);
        return Line ? FormOf<TfrmZCSubFinDocLineDocument>(Line.Get()) : nullptr;
    }

    ScriptedServer Server;
    ScriptedUser User;
    TComServer Com;
    ZelcorClasses::TClassRegistry Registry;
    TKernel Kernel{&Com};
    std::vector<std::string> Events;
    ComPtr<IClientObject> Opener;
    ComPtr<IDocument> Doc;
};

} // namespace SubFinDocTestKit
