#pragma once
// What the tests of the source-data record document and its value-line
// document share: the documents made by the host's names ("ZC_SRCPARAMVAL",
// "ZC_SRCPARAMVAL_Line") as the child of an opener, the host's monitoring
// stores and the records of one fixture, pickers the test chooses in, and a
// scripted server that answers the reads, saves, budget-group expansions and
// monitoring questions of a user's session.

#include "IndicatorsTestKit.h"

#include "Indicators/ZCSrcParamValDocumentLine_Form.h"
#include "Indicators/ZCSrcParamValDocument_Form.h"
#include "References/RefBookTestKit.h"

#include <map>
#include <string>
#include <vector>

namespace SrcRecordTestKit {

using RefBookTestKit::PickerOf;
using RefBookTestKit::TScriptedPicker;

// The part Name of the record fixture ("PER_BUDGET", "MONITORING_PARAMS", ...).
inline XmlElement RecordFixture(const std::string& Name) {
    static const XmlElement Root =
        Xmlutils::LoadFromXML(ReadFixture("Indicators/source_data_record.xml"));
    return Root.FirstChildElement(Name);
}

// The record of a fixture part as one line of text.
inline std::string RecordText(const std::string& Part) {
    return RecordFixture(Part).FirstChildElement().Xml();
}

// The element text of XML parsed and written back (attribute order kept).
inline std::string Canonical(const std::string& Text) {
    return Xmlutils::LoadFromXML(Text).Xml();
}

class SrcRecordTest : public IndicatorsTestKit::IndicatorsTest {
protected:
    void SetUp() override {
        IndicatorsTest::SetUp();
        PlanningDM().ndsPlanInRefKind->PutXMLData(RecordFixture("PLANINREFKINDS"));
        PlanningDM().ndsMonitoringParam->PutXMLData(RecordFixture("MONITORING_PARAMS"));
        PlanningDM().ndsMnGroupLevel->PutXMLData(RecordFixture("MN_GROUPLEVELS"));
        PlanningDM().ndsMnValueType->PutXMLData(RecordFixture("MN_VALUETYPES"));

        Kernel.UnregisterClass("ZC_SRCPARAMVAL", kkDocument);
        Kernel.RegisterClassAlias("ZC_SRCPARAMVAL", "ZCSrcParamValDocument", kkDocument);
        Kernel.RegisterClassAlias("ZC_SRCPARAMVAL_Line", "ZCSrcParamValDocumentLine", kkDocument);
        for (const char* Reference : {"ZC_BUDGET", "ZC_BUDGGROUP", "PLANINREFKIND", "MONITORING_PARAM",
                                      "MN_VALUETYPE", "MN_GROUPLEVEL", "ORG", "TERRITORY", "UNIT"})
            RefBookTestKit::Serve<TScriptedPicker>(Kernel, Reference, kkReference);

        Reads = {{"181", RecordText("PER_BUDGET")},
                 {"184", RecordText("ALL_BUDGETS")},
                 {"185", RecordText("MONITORING")},
                 {"186", RecordText("BY_ORG")}};
        Server.On().Name("REFERENCE").RefName("ZC_SRCPARAMVAL").Action("perform").ReplyWith(
            [](const XmlElement& Request) {
                const XmlElement Record = Request.FirstChildElement("ZC_SRCPARAMVAL");
                const std::string ID = Record.GetAttribute("ID").empty() ? "303" : Record.GetAttribute("ID");
                return R"(<ZC_SRCPARAMVAL ID=")" + ID + R"(" VERSION="9"/>)";
            });
        Server.On().Name("REFERENCE").RefName("ZC_BUDGGROUP").Action("get_budgetlist_from_budgetgrouplist")
            .ReplyWith([this](const XmlElement& Request) {
                const std::string List = Request.GetAttribute("BUDGGROUP_ID_LIST");
                if (List == FailingGroups)
                    throw ENError(404, "0404 Группа бюджетов не найдена");
                // Each group's budgets in turn, a budget of two groups twice.
                TStringList Groups, Budgets;
                Groups.SetCommaText(List);
                for (int I = 0; I < Groups.Count(); ++I)
                    for (const std::string& Budget : GroupBudgets[Groups[I]])
                        Budgets.Add(Budget);
                return R"(<ZC_BUDGGROUP BUDG_ID_LIST=")" + Budgets.CommaText() + R"("/>)";
            });
        Server.On().Name("MONITORING_DATA_PROCESSOR").Action("get_monitoring_param_default").ReplyWith(
            [this](const XmlElement& Request) {
                const std::string Default = DefaultParams[Request.GetAttribute("planinrefkind_id")];
                return Default.empty() ? std::string("<MONITORING_DATA_PROCESSOR/>")
                                       : R"(<MONITORING_DATA_PROCESSOR MONITORING_PARAM_ID=")" + Default + R"("/>)";
            });
        Server.On().Name("MONITORING_DATA_PROCESSOR").Action("get_monitoring_param_text_value_list").ReplyWith(
            [this](const XmlElement& Request) {
                const XmlElement Reply = Xmlutils::CreateDocumentWithRoot("MONITORING_DATA_PROCESSOR");
                Reply.SetAttribute("TEXT_VALUE_LIST", TextLists[Request.GetAttribute("monitoring_param_id")]);
                return Reply.Xml();
            });
    }

    // The record document, child "ZC_SRCPARAMVAL_doc" of the opener, opened
    // with Params and not loaded yet.
    TfrmZCSrcParamValDocument& MakeDocument(const std::string& Params = "") {
        if (!Opener)
            Opener = Kernel.CreateTopLevelObject("OPENER", "");
        Doc = Kernel.CreateObject("ZC_SRCPARAMVAL", Opener.Get(), "ZC_SRCPARAMVAL_doc", Params);
        EXPECT_TRUE(Doc);
        Form = IndicatorsTestKit::FormOf<TfrmZCSrcParamValDocument>(Doc.As<IClientObject>().Get());
        EXPECT_NE(Form, nullptr);
        return *Form;
    }
    // ... and the record ID read from the server and shown.
    TfrmZCSrcParamValDocument& Open(int64_t ID, const std::string& Params = "") {
        MakeDocument(Params);
        Doc->Load(ID);
        Doc.As<IClientObject>()->Show();
        return *Form;
    }
    // A new record.
    TfrmZCSrcParamValDocument& OpenNew() {
        MakeDocument("DocAction=Insert");
        Doc->SetXMLData("");
        Doc.As<IClientObject>()->Show();
        return *Form;
    }

    // The user presses OK; the record the save sent, or the message that stopped it.
    std::string PressOK() {
        Server.Clear();
        try {
            Form->OKAction->Execute();
        } catch (const Exception& E) {
            return E.Message();
        }
        return SavedRecord();
    }
    // The record element of the last perform request; empty when none was sent.
    std::string SavedRecord() const {
        for (auto It = Server.Requests().rbegin(); It != Server.Requests().rend(); ++It)
            if (const XmlElement R = Xmlutils::LoadFromXML(*It); R.GetAttribute("action") == "perform")
                return R.FirstChildElement().Xml();
        return std::string();
    }
    // The record as FormToXML writes it.
    std::string Written() { return Canonical(Doc->XMLData()); }

    // The value lines of the store, one "budget/org/territory=value" each, in store order.
    std::vector<std::string> Lines() const {
        std::vector<std::string> Result;
        TNDataStore* Store = Form->ndsLines;
        for (int Row = 0; Row < Store->GetRecordCount(); ++Row) {
            auto Get = [&](const char* Field) { return Store->GetAsString(Row, Store->GetFieldIndex(Field)); };
            std::string Text = Get("ZC_BUDGET_ID") + "/" + Get("ORG_ID") + "/" + Get("TERRITORY_ID") + "=" +
                               Get("PARAM_VALUE");
            if (!Get("TEXT_VALUE").empty())
                Text += " \"" + Get("TEXT_VALUE") + "\"";
            Result.push_back(Text);
        }
        return Result;
    }

    // The user picks in the picker the action of the record form opened.
    void ChooseInPicker(const std::string& Child, const std::string& IDs) {
        TScriptedPicker* Picker = PickerOf(Doc.As<IClientObject>().Get(), Child);
        ASSERT_NE(Picker, nullptr) << Child;
        Picker->Choose(IDs);
    }
    // The user chooses IDs through the reference edit's picker.
    void ChooseInEdit(TCustomReferenceEdit* Edit, const std::string& IDs) {
        Edit->EditButtonClickByUser();
        ChooseInPicker(Edit->ChildName(), IDs);
    }

    // The line document the lines frame opened under Child ("ZC_SRCPARAMVAL_Line_line_new", ...).
    TfrmZCSrcParamValDocumentLine* LineEditor(const std::string& Child = "ZC_SRCPARAMVAL_Line_line_new") {
        return IndicatorsTestKit::FormOf<TfrmZCSrcParamValDocumentLine>(
            Doc.As<IClientObject>()->Get_Children(Child).Get());
    }

    bool ColumnVisible(const std::string& Field) const {
        return Form->fr_Line->Grid->Columns().FindColumnByFieldName(Field)->Visible();
    }

    std::map<std::string, std::vector<std::string>> GroupBudgets = {
        {"121", {"5", "7"}}, {"122", {"7", "9"}}};
    // The group list whose expansion the server refuses.
    std::string FailingGroups;
    // The server's default collection parameter, by reference-data type.
    std::map<std::string, std::string> DefaultParams = {{"1", "289"}, {"3", "286"}};
    // The server's text lists, by collection parameter.
    std::map<std::string, std::string> TextLists = {
        {"281", R"(Исполнено,"Исполнено частично","Не исполнено")"}, {"282", ""}};
    ComPtr<IDocument> Doc;
    TfrmZCSrcParamValDocument* Form = nullptr;
};

} // namespace SrcRecordTestKit
