#pragma once
// What the grant workstation's tests share: the host's reference stores
// filled from one fixture, the workstation's classes served by coclass, a
// scripted server answering the workstation's requests from the texts the
// test sets, and the workstation opened on a fund, version and year through
// the host's filter hand-over.

#include "Planning/PlanningUtils.h"
#include "Planning/ZelcorClasses.h"
#include "Transfers/ZCFFPGrantHelpers.h"
#include "Transfers/ZCFFPGrant_Form.h"
#include "Transfers/ZCFFPGrant_Object.h"
#include "platform/com/ComServer.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/rtl/Classes.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/UserSettings.h"
#include "platform/xml/Xmlutils.h"
#include "support/Fixtures.h"
#include "support/OpenerModule.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace GrantTestKit {

// The container of one store in the fixture ("ZC_FUNDS", "BUDGETS", ...).
inline XmlElement StoreXML(const std::string& Name) {
    static const XmlElement Stores =
        Xmlutils::LoadFromXML(ReadFixture("Transfers/grant_stores.xml"));
    return Stores.FirstChildElement(Name);
}

// The filter as the host hands it over (ILoadFilterParams).
inline std::string FilterParams(const std::string& Fund, const std::string& Ver, int Period) {
    TStringList Params;
    Params.Add("CCFilter.Фонд Параметр=" + Fund);
    Params.Add("CCFilter.Версия зелькора Параметр=" + Ver);
    Params.Add("CCFilter.Выпадающий список Период Параметр=" + std::to_string(Period));
    return Params.CommaText();
}

// The values of a field over the lines shown, in order.
inline std::vector<std::string> Column(TDataSet* DataSet, const std::string& Field) {
    std::vector<std::string> Values;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
        Values.push_back(DataSet->FieldByName(Field)->AsString());
    return Values;
}

// A sheet double's base: the sheet roads it is not asked about do nothing.
class TSheetStub : public IFFPGrantCalcSheet {
public:
    void SetFactTable(const std::string&) override {}
    bool IsStdTemplate(const std::string&, const std::string&) override { return false; }
    ComPtr<IDocument> XLEdit(const std::string&, const std::string&, bool,
                             const std::string&) override {
        return nullptr;
    }
    void ClearChanges() override {}
    void XLEditClosed(const XmlElement&) override {}
    void CloseCancel() override {}
};

// The piece whose Excel book a calculation parameter names (FundAmount: none).
inline TFFPGrantPiece PieceOfCalcParam(const std::string& CalcParamID) {
    const std::pair<const char*, TFFPGrantPiece> Pieces[] = {
        {"ARM_PART1_SUM", TFFPGrantPiece::Part1},          {"ARM_PART2_SUM", TFFPGrantPiece::Part2},
        {"ARM_PART3_SUM", TFFPGrantPiece::Part3},          {"ARM_PART4_SUM", TFFPGrantPiece::Part4},
        {"ARM_PART5_SUM", TFFPGrantPiece::Part5},          {"ARM_ADITIONALNORM", TFFPGrantPiece::AddNorm},
        {"ARM_NEGTRANSFERT", TFFPGrantPiece::NegTrans},    {"BUDGPROVISION", TFFPGrantPiece::BudgProvision},
        {"ARM_BUDGCORRECT2", TFFPGrantPiece::BudgCorrect2}, {"ARM_BUDGCORRECT3", TFFPGrantPiece::BudgCorrect3}};
    for (const auto& [ID, Piece] : Pieces)
        if (CalcParamID == ID)
            return Piece;
    return TFFPGrantPiece::FundAmount;
}

// An Excel helper that holds a stored book or not, as the test says.
class TStoredXLBook : public TExcelHelper {
public:
    TStoredXLBook(IClientObject* Owner, TDataSet* Rows, const TExcelHelperSettings& Settings,
                  bool Stored)
        : TExcelHelper(Owner, nullptr, Rows, Settings), FStored(Stored) {}
    bool HasCalcBook() override { return FStored; }

private:
    bool FStored;
};

class GrantTest : public ::testing::Test {
protected:
    void SetUp() override {
        SysDM().Reset();
        SysDM().SetBudgetID(70);
        SysDM().SetWorkYear(2024);
        PlanningDM().ndsZCFund->PutXMLData(StoreXML("ZC_FUNDS"));
        PlanningDM().ndsZCBudget->PutXMLData(StoreXML("ZC_BUDGETS"));
        ExpenseDM().ndsBudget_->PutXMLData(StoreXML("BUDGETS"));
        ExpenseDM().ndsBudgLevel_->PutXMLData(StoreXML("BUDGLEVELS"));
        ClientDM().ndsTerritory_->PutXMLData(StoreXML("TERRITORIES"));
        ZCFFPGrantHelpers::HelperMaker() = {};
        // The workstation restores the user's filter when it opens: none stored.
        UserSettings().EraseSection(FormSettings);

        ZCFFPGrant_Object::RegisterFFPGrantClasses(Registry);
        Registry.CreateFactories(Com);

        Server.On().Name("ZC_FFPGRANT").Action("get_id").ReplyWith([this](const XmlElement& R) {
            return R.GetAttribute("ZC_FUND_ID").empty() ? std::string(R"(<ZC_FFPGRANT ID=""/>)")
                                                        : GrantReply;
        });
        Server.On()
            .Name("ZC_FFPGRANT")
            .Action("get_fund_parts_xml")
            .ReplyWith([this](const XmlElement&) { return PartsReply; });
        Server.On()
            .Name("ZC_FFPGRANT")
            .Action("get_fund_norms_xml")
            .ReplyWith([this](const XmlElement&) { return NormsReply; });
        // The Excel books the pieces' helpers load: none is stored.
        Server.On().Name("REFERENCE").RefName("ZC_PARAMVALCALC").Action("list").Reply(
            "<ZC_PARAMVALCALC/>");
        Server.On()
            .Name("REFERENCE")
            .RefName("ZC_FFPGRANT_LINE")
            .Action("list")
            .ReplyWith([this](const XmlElement& R) {
                return R.GetAttribute("ZC_FUND_ID") == "0" ? std::string("<LIST/>") : LinesReply;
            });
    }

    void TearDown() override {
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
        for (TRefDataModule* DM :
             std::initializer_list<TRefDataModule*>{&PlanningDM(), &ExpenseDM(), &ClientDM()})
            DM->ClearStores();
        ZCFFPGrantHelpers::HelperMaker() = {};
        UserSettings().EraseSection(FormSettings);
        SysDM().Reset();
    }

    static constexpr const char* FormSettings = "frmZCFFPGrantList";

    // The module made as the host makes it (its form loads the empty filter),
    // then handed the fund, version and year; the requests recorded start
    // with that hand-over.
    TfrmZCFFPGrantList& Open(const std::string& Fund = "7", const std::string& Ver = "3",
                             int Period = 0) {
        Module = Kernel.CreateTopLevelObject("ZCFFPGrantModule", "");
        Server.Clear();
        Module.As<ILoadFilterParams>()->loadFilterParams(FilterParams(Fund, Ver, Period), false);
        return Form();
    }

    TfrmZCFFPGrantList& Form() { return *TestOpener::FormOf<TfrmZCFFPGrantList>(Module.Get()); }
    TNDataSet& Lines() { return *Form().frEditor->cdsLines; }
    TField* Field(const std::string& Name) { return Lines().FindField(Name); }
    TColumnEh* GridColumn(const std::string& Name) {
        return Form().frEditor->Grid->ColumnByNameWithoutException(Name);
    }
    bool ColumnShown(const std::string& Name) {
        const TColumnEh* C = GridColumn(Name);
        return C != nullptr && C->Visible();
    }
    // The fund store's flag of fund 7 set to Value (null for an empty text).
    static void SetFundFlag(const std::string& Flag, const std::string& Value) {
        TNDataStore* Funds = PlanningDM().ndsZCFund;
        const int Column = Funds->GetFieldIndex(Flag);
        if (Value.empty())
            Funds->SetNull(0, Column);
        else
            Funds->SetAsString(0, Column, Value);
    }

    // A fund of two parts, 60 and 40, whose grant of 100 balances with
    // Lines (a LIST whose lines give PART1 and PART11 their shares).
    void UseTwoBalancedParts(const std::string& Lines) {
        PartsReply = ReadFixture("Transfers/fund_parts_two.xml");
        GrantReply = R"(<ZC_FFPGRANT ID="55" FUNDAMOUNT="100" PART1_AMT="60" PART2_AMT="40"/>)";
        LinesReply = Lines;
    }
    // The stores and lines of a fund that totals by fund: line 105 of level
    // 5 repeats the sums of its settlements 106 and 107.
    void UseTotalsByFund() {
        const XmlElement Stores =
            Xmlutils::LoadFromXML(ReadFixture("Transfers/grant_stores_totals.xml"));
        ExpenseDM().ndsBudget_->PutXMLData(Stores.FirstChildElement("BUDGETS"));
        PlanningDM().ndsZCBudget->PutXMLData(Stores.FirstChildElement("ZC_BUDGETS"));
        LinesReply = ReadFixture("Transfers/grant_lines_totals.xml");
        GrantReply = R"(<ZC_FFPGRANT ID="55" FUNDAMOUNT="65" PART1_AMT="60" PART2_AMT="5"/>)";
    }

    // The grant record and the answers the server gives (the test may change them).
    std::string GrantReply =
        R"(<ZC_FFPGRANT ID="55" FUNDAMOUNT="1500,5" PART1_AMT="1000" PART2_AMT="500,5" PART4_AMT="0")"
        R"( PART1_AMT_1="77" PART1_AMT_2="300" PART1_AMT_4="20" LEVELLING1_AMT="0,123456")"
        R"( REST="1,25" TENPERCENT="150" NEGTRANSFERTAMOUNTSUM="12" FUNDAMOUNT_CALCFORM_ID="0"/>)";
    std::string PartsReply = ReadFixture("Transfers/fund_parts.xml");
    std::string NormsReply = ReadFixture("Transfers/fund_norms.xml");
    std::string LinesReply = ReadFixture("Transfers/grant_lines.xml");

    ScriptedServer Server;
    ScriptedUser User;
    ZelcorClasses::TClassRegistry Registry;
    TComServer Com;
    TKernel Kernel{&Com};
    ComPtr<IClientObject> Module;
};

} // namespace GrantTestKit
