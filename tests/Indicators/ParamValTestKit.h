#pragma once
// What the indicator-values tests share: the host's reference stores of a
// small region (funds, versions, budgets, projects), the workstation opened
// by class through a kernel of the test's own, pickers the user chooses in,
// the scripted server answering the lines, totals and saves, and the
// budget selection dialog answered by the user.

#include "Indicators/ZCParamValHelpers.h"
#include "Indicators/ZCParamValList_Form.h"
#include "Planning/ZCBudgSelect_Form.h"
#include "platform/com/ComObject.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/vcl/Dialogs.h"
#include "platform/xml/Xmlutils.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ParamValTestKit {

// Fund 7: IBR captions K1..K3, INP captions of columns 1 and 3 only, two
// values. Fund 15 calculates totals by fund and captions INP columns 1, 2 and
// 11. Fund 20 finances investments, fund 21 too and calculates totals.
inline const char* const Funds =
    R"(<LIST>)"
    R"(<ZC_FUND ID="7" CAPTION="Фонд выравнивания" INVESTMENT_FINANCING="0" IS_CALC_TOTAL="0")"
    R"( IBR_CAPTION="К1;К2;К3" INP_CAPTION="Доходы;;Налоги" RATE_CAPTION="" VAL_CAPTION="Численность;Объем"/>)"
    R"(<ZC_FUND ID="15" CAPTION="Фонд поддержки" INVESTMENT_FINANCING="0" IS_CALC_TOTAL="1")"
    R"( IBR_CAPTION="А" INP_CAPTION="Н1;Н2;;;;;;;;;Н11" VAL_CAPTION="В1"/>)"
    R"(<ZC_FUND ID="20" CAPTION="Фонд развития" INVESTMENT_FINANCING="1" IS_CALC_TOTAL="0")"
    R"( VAL_CAPTION="Мощность;Стоимость"/>)"
    R"(<ZC_FUND ID="21" CAPTION="Фонд капитальных вложений" INVESTMENT_FINANCING="1" IS_CALC_TOTAL="1")"
    R"( VAL_CAPTION="Мощность"/>)"
    R"(</LIST>)";

inline void FillStores() {
    const auto Put = [](TNDataStore* Store, const char* Xml) {
        Store->PutXMLData(Xmlutils::LoadFromXML(Xml));
    };
    TPlanningDM& P = PlanningDM();
    Put(P.ndsZCFund, Funds);
    Put(P.ndsZCVer, R"(<LIST><ZC_VER ID="3" CAPTION="Версия 3" ACTIVE_FLAG="1"/>)"
                    R"(<ZC_VER ID="4" CAPTION="Версия 4" ACTIVE_FLAG="0"/></LIST>)");
    Put(P.ndsZCBudget,
        R"(<LIST><ZC_BUDGET ID="101" BUDGET_ID="2" BUDGET_NAME="Бюджет района" TERRITORY_ID="22" BUDGLEVEL_ID="4"/>)"
        R"(<ZC_BUDGET ID="102" BUDGET_ID="3" BUDGET_NAME="Бюджет поселения" TERRITORY_ID="23" BUDGLEVEL_ID="4"/>)"
        R"(<ZC_BUDGET ID="103" BUDGET_ID="4" BUDGET_NAME="Бюджет города" TERRITORY_ID="24" BUDGLEVEL_ID="5"/></LIST>)");
    // Project 103 shares its number with an interacting budget of another host budget.
    Put(P.ndsZCInvestmentProject,
        R"(<LIST><ZC_INVESTMENT_PROJECT ID="103" CAPTION="Школа" ZC_BUDGET_ID="101" OBJTYPE_ID="1" PL_DEPTAFFILIATION_ID="8"/>)"
        R"(<ZC_INVESTMENT_PROJECT ID="502" CAPTION="Больница" ZC_BUDGET_ID="102" OBJTYPE_ID="1" PL_DEPTAFFILIATION_ID="8"/></LIST>)");
    Put(P.ndsPlObjType, R"(<LIST><PL_OBJTYPE ID="1" CAPTION="Капитальное строительство"/></LIST>)");
    Put(P.ndsPlDeptAffiliation, R"(<LIST><PL_DEPTAFFILIATION ID="8" CAPTION="Образование"/></LIST>)");
    Put(ExpenseDM().ndsBudget_,
        R"(<LIST><BUDGET ID="1" CAPTION="Область"/>)"
        R"(<BUDGET ID="2" PARENT_ID="1" TERRITORY_ID="22"/><BUDGET ID="3" PARENT_ID="1" TERRITORY_ID="23"/>)"
        R"(<BUDGET ID="4" PARENT_ID="2" TERRITORY_ID="24"/></LIST>)");
    Put(ExpenseDM().ndsBudgLevel_,
        R"(<LIST><BUDGLEVEL ID="4" CAPTION="Муниципальный район"/><BUDGLEVEL ID="5" CAPTION="Поселение"/></LIST>)");
    Put(ClientDM().ndsTerritory_,
        R"(<LIST><TERRITORY ID="22" CODE="0101"/><TERRITORY ID="23" CODE="0102"/><TERRITORY ID="24" CODE="0103"/></LIST>)");
}

inline void ClearStores() {
    PlanningDM().ClearStores();
    ExpenseDM().ClearStores();
    ClientDM().ClearStores();
    SysDM().Reset();
}

// A picker of the host: showing it counts; Choose is the user's choice.
class TScriptedPicker : public TStdReferenceObject {
public:
    void Show() override { StartShowing(); }
    Variant GetFieldValues(const std::string& FieldName) override {
        return FChosen && SameText(FieldName, "ID") ? Variant(FIDs) : Variant::MakeNull();
    }
    void Choose(const std::string& IDs) {
        FIDs = IDs;
        FChosen = true;
        DispatchEvent(hecResult);
    }

private:
    std::string FIDs;
    bool FChosen = false;
};

// A row of the lines as the server lists it.
inline std::string Row(const std::string& ID, const std::string& Budget,
                       const std::vector<std::pair<std::string, std::string>>& Values = {}) {
    std::string Text = R"(<ZC_PARAMVAL ID=")" + ID + R"(" VERSION="1" ZC_BUDGET_ID=")" + Budget + R"(")";
    for (const auto& [Name, Value] : Values)
        Text += " " + Name + "=\"" + Value + "\"";
    return Text + "/>";
}

inline std::string List(const std::vector<std::string>& Rows) {
    std::string Text = R"(<LIST ref_name="ZC_PARAMVAL" RECORD_COUNT=")" + std::to_string(Rows.size()) + R"(">)";
    for (const std::string& R : Rows)
        Text += R;
    return Text + "</LIST>";
}

// The list request of the lines frame for a filter.
inline std::string ListRequest(const std::string& Fund, const std::string& Ver,
                               const std::string& Type, const std::string& Period,
                               const std::string& Branch = "-1", const std::string& Expense = "-1") {
    return R"(<REFERENCE ref_name="ZC_PARAMVAL" action="list" ESTIMATE_ID="" PARENT_ESTIMATE_ID="" ZC_VER_ID=")" +
           Ver + R"(" ZC_FUND_ID=")" + Fund + R"(" ZC_PARAMVALTYPE_ID=")" + Type +
           R"(" PL_DEPTAFFILIATION_ID=")" + Branch + R"(" PERIOD=")" + Period +
           R"(" EXPENSETYPE_ID=")" + Expense + R"("/>)";
}

// The sheet helper of a column, as a test holds it: a sheet held locally
// when Held is set.
class TFakeSheetHelper : public IParamValSheetHelper {
public:
    explicit TFakeSheetHelper(std::string AName) : Name(std::move(AName)) {}
    std::string Link() const override { return FLink; }
    void SetLink(const std::string& Value) override { FLink = Value; }
    bool HasCalcBook() override { return Held; }
    bool HasLocalCalcBook() override { return Held; }
    XmlElement GetCalcBook() override {
        const XmlElement Sheet = Xmlutils::CreateDocumentWithRoot("SPREADSHEET");
        Sheet.SetAttribute("LINK", FLink);
        return Sheet;
    }
    void ClearChanges() override {
        Held = false;
        Calls.push_back("ClearChanges");
    }
    void CloseCancel() override { Calls.push_back("CloseCancel"); }
    void SetFactTable(const std::string& Value) override { FactTable = Value; }
    void XLEdit(const std::string& ATemplateName, const std::string& AXLEditParams, bool AShow,
                const std::string&) override {
        Calls.push_back(std::string("XLEdit ") + (AShow ? "shown " : "hidden ") + ATemplateName);
        EditParams = AXLEditParams;
    }
    void XLEditClosed(const XmlElement& CalcBook) override {
        Calls.push_back(CalcBook ? "XLEditClosed sheet" : "XLEditClosed");
        Held = true;
    }
    std::string GetMenuTemplates(const std::string& XMLData) override {
        MenuXML = XMLData;
        return Templates;
    }
    bool IsStdTemplate(const std::string& ATemplateName, const std::string&) override {
        return !ATemplateName.empty() && ATemplateName == StdTemplate;
    }

    std::string Name;
    bool Held = false;
    std::vector<std::string> Calls;
    std::string FactTable;
    std::string EditParams;
    std::string MenuXML;
    // What the server offers as templates, and the one that is standard.
    std::string Templates;
    std::string StdTemplate;

private:
    std::string FLink;
};

class TFakeBookHelper : public IParamValBookHelper {
public:
    explicit TFakeBookHelper(TParamValBookSpec ASpec) : Spec(std::move(ASpec)) {}
    void LoadCalcBook() override { ++Loads; }
    bool HasCalcBook() override { return Book; }
    void XLEditClosed(IClientObject*, bool CheckIsModified) override {
        Closed.push_back(CheckIsModified);
        Book = true;
    }
    std::string GetCalcBookParams() const override { return BookParams; }
    void CalcBookToXML(const XmlElement& Owner) const override {
        Owner.SetAttribute("CALCPARAM_ID", Spec.CalcParamID);
        if (Book)
            Owner.AppendElement("ZC_PARAMVALCALC").AppendElement("CALC_BOOK").SetText("Qk9PSw==");
    }
    TParamValBookSpec Spec;
    int Loads = 0;
    bool Book = false;
    std::string BookParams;
    std::vector<bool> Closed;
};

// Installs helper doubles in the process's factory while it lives, with the
// host's switch for calculation sheets on or off; the helpers it made are
// listed by name.
class TFakeHelpers {
public:
    explicit TFakeHelpers(bool SheetsOn) {
        TParamValHelperFactory& F = ZCParamValHelpers::ParamValHelperFactory();
        SysDM().SetSysParam("customcalc.enabled", SheetsOn ? "1" : "0");
        F.NewSheetHelper = [this](IClientObject*, TDataSet*, const std::string& Name) {
            auto Helper = std::make_unique<TFakeSheetHelper>(Name);
            Helper->Held = HeldSheets.contains(Name);
            Helper->Templates = Templates;
            Helper->StdTemplate = StdTemplate;
            Sheets[Name] = Helper.get();
            return std::unique_ptr<IParamValSheetHelper>(std::move(Helper));
        };
        F.NewBookHelper = [this](IClientObject*, TDataSet*, const TParamValBookSpec& Spec) {
            auto Helper = std::make_unique<TFakeBookHelper>(Spec);
            Helper->Book = HeldBooks.contains(Spec.ObjectName);
            Books[Spec.ObjectName] = Helper.get();
            return std::unique_ptr<IParamValBookHelper>(std::move(Helper));
        };
    }
    ~TFakeHelpers() { ZCParamValHelpers::ParamValHelperFactory() = TParamValHelperFactory(); }
    TFakeHelpers(const TFakeHelpers&) = delete;
    TFakeHelpers& operator=(const TFakeHelpers&) = delete;

    // The sheets and books that exist from the helpers' making on, by name,
    // and the template menu each sheet helper offers.
    std::set<std::string> HeldSheets;
    std::set<std::string> HeldBooks;
    std::string Templates;
    std::string StdTemplate;
    // Valid while the form keeps the helpers it made last.
    std::map<std::string, TFakeSheetHelper*> Sheets;
    std::map<std::string, TFakeBookHelper*> Books;
};

// The workstation opened by class as the host does, against the scripted
// server and user. The lines of a fund come from Rows (none when absent).
class Workstation : public ::testing::Test {
public:
    Workstation() {
        ResetFormatSettings();
        SysDM().Reset();
        FillStores();
        Kernel.RegisterClass("ZCParamValModule",
                             [] { return ComPtr<IClientObject>(MakeComObject<TZCParamValModule>()); });
        Kernel.RegisterClass("ZCParamValReference",
                             [] { return ComPtr<IClientObject>(MakeComObject<TZCParamValReference>()); });
        for (const char* Picker : {"ZC_FUND", "ZC_VER", "PL_DEPTAFFILIATION", "PL_EXPENSETYPE"})
            Kernel.RegisterClass(
                Picker, [] { return ComPtr<IClientObject>(MakeComObject<TScriptedPicker>()); },
                kkReference);
        // The rows of a fund and year, with the filter's values they do not give themselves.
        Server.On().RefName("ZC_PARAMVAL").Action("list").ReplyWith([this](const XmlElement& R) {
            const auto Found = Rows.find(R.GetAttribute("ZC_FUND_ID") + "/" + R.GetAttribute("PERIOD"));
            const XmlElement Reply = Xmlutils::LoadFromXML(
                List(Found == Rows.end() ? std::vector<std::string>() : Found->second));
            for (XmlElement Line = Reply.FirstChildElement(); Line; Line = Line.NextSiblingElement())
                for (const char* Field : {"ZC_VER_ID", "ZC_FUND_ID", "ZC_PARAMVALTYPE_ID", "PERIOD",
                                          "PL_DEPTAFFILIATION_ID"})
                    if (!Line.HasAttribute(Field) && R.GetAttribute(Field) != "-1")
                        Line.SetAttribute(Field, R.GetAttribute(Field));
            return Reply.Xml();
        });
        Server.On().Name("ZC_PARAMVAL_TOTALS").Action("get_totals").Reply(
            R"(<ZC_PARAMVAL_TOTALS><ZC_PARAMVAL_TOTALS ID="1" PARAMVAL1="10"/></ZC_PARAMVAL_TOTALS>)");
        Server.On().Name("TASK").ReplyWith([this](const XmlElement&) -> std::string {
            if (!SaveFailure.empty())
                throw ENError(SaveFailure);
            return R"(<TASK><LIST ref_name="ZC_PARAMVAL" RECORD_COUNT="0"/></TASK>)";
        });
    }
    ~Workstation() override {
        Objects.clear();
        Kernel.Clear();
        Clientobject::ProcessReleased();
        ClearStores();
    }

    // A workstation object of the class, initialised with Params, not shown.
    IClientObject* Make(const std::string& Params, const std::string& ClassName = "ZCParamValModule") {
        Objects.push_back(Kernel.CreateTopLevelObject(ClassName, Params));
        return Objects.back().Get();
    }
    TfrmZCParamValList& FormOf(IClientObject* Obj) {
        auto* Form = dynamic_cast<TfrmZCParamValList*>(dynamic_cast<TClientObject*>(Obj)->Form());
        EXPECT_NE(Form, nullptr);
        return *Form;
    }
    // Made and shown: the lines are loaded.
    TfrmZCParamValList& Open(const std::string& Params, const std::string& ClassName = "ZCParamValModule") {
        IClientObject* Obj = Make(Params, ClassName);
        Obj->Show();
        return FormOf(Obj);
    }

    // The user chooses IDs in the picker of a reference edit.
    void Choose(TReferenceEdit* Edit, const std::string& IDs) {
        Edit->EditButtonClickByUser();
        ComPtr<IClientObject> Child = Edit->Obj()->Get_Children(Edit->ChildName());
        auto* Picker = dynamic_cast<TScriptedPicker*>(Child.Get());
        ASSERT_NE(Picker, nullptr) << Edit->Name();
        Picker->Choose(IDs);
    }
    // The user types a value into the current line's cell of a field.
    static void Type(TfrmZCParamValList& F, const std::string& Budget, const std::string& Field,
                     const std::string& Text) {
        ASSERT_TRUE(F.frEditor->cdsLines->Locate("ZC_BUDGET_ID", Variant(Budget))) << Budget;
        F.frEditor->Grid->EditCellByUser(F.frEditor->Grid->ColumnByName(Field), Text);
        F.frEditor->cdsLines->Post();
    }
    // The budget selection dialog: the user picks IDs and presses OK (or
    // cancels when IDs is "-1"); Params receives the picker's parameters.
    void PickInDialog(const std::string& IDs, std::string* Params = nullptr) {
        User.AnswerModal("TfrmZCBudgSelect", [IDs, Params](TCustomForm& Form) {
            auto& Dialog = dynamic_cast<TfrmZCBudgSelect&>(Form);
            if (Params != nullptr)
                *Params = Dialog.edtRef->ReferenceParams();
            if (IDs == "-1")
                return static_cast<int>(mrCancel);
            Dialog.edtRef->SetValue(IDs.empty() ? Variant::MakeNull() : Variant(IDs));
            return static_cast<int>(mrOk);
        });
    }
    // The budgets of the lines in the grid's order, with the column's total.
    static std::vector<std::string> Lines(TfrmZCParamValList& F, const std::string& Field = "PARAMVAL1_TOTAL") {
        std::vector<std::string> Result;
        TNDataSet* L = F.frEditor->cdsLines;
        for (L->First(); !L->Eof(); L->Next())
            Result.push_back(L->FieldByName("ZC_BUDGET_ID")->AsString() + ":" +
                             L->FieldByName(Field)->Data().Text);
        return Result;
    }
    // The requests sent of one action ("list", "perform", ...).
    std::vector<std::string> Sent(const std::string& Part) const {
        std::vector<std::string> Result;
        for (const std::string& R : Server.Requests())
            if (R.find(Part) != std::string::npos)
                Result.push_back(R);
        return Result;
    }

    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    std::vector<ComPtr<IClientObject>> Objects;
    // The server refuses the saves with this message while it is set.
    std::string SaveFailure;
    // Lines per "fund/period".
    std::map<std::string, std::vector<std::string>> Rows;
};

} // namespace ParamValTestKit
