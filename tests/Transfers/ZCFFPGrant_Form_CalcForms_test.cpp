// Calculation forms on the grant's amount edits: the task handed to the
// calculation-form document, its result coming back (at once and after the
// user closed it), deleting a form, the buttons and their layout, and the
// checks of amounts and formulas before a save.

#include "ErrorText.h"
#include "GrantTestKit.h"

#include "platform/com/ComObject.h"
#include "platform/host/Client_utils.h"
#include "platform/server/Nerror.h"
#include "platform/spreadsheet/Calcformdoc.h"
#include "platform/spreadsheet/SpreadsheetHost.h"
#include "platform/spreadsheet/Spreadsheetdoc.h"
#include "platform/vcl/Dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using namespace GrantTestKit;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The calculation-form document as a test double: keeps what it was given,
// answers what the test says, and records being shown.
class TRecordingCalcForm : public TClientObject, public virtual IDocument {
public:
    // The kernel makes the double through a factory, so a test has no instance to ask when a
    // button click created it. What the double records is therefore static. Static state outlives
    // a test, which is why SetUp empties all three fields.
    static inline std::vector<std::string> Given;
    static inline std::vector<std::string> Shown;
    static inline std::string Answer;

    void Load(int64_t) override {}
    int64_t Get_ID() override { return 0; }
    std::string XMLData() override { return Answer; }
    // Each hand-over adds an entry, so the size of Given also counts how often the form passed a
    // task, even when the same child is used again.
    void SetXMLData(const std::string& Value) override { Given.push_back(Value); }
    void Show() override { Shown.push_back(Name()); }

protected:
    // A null from OfferInterfaces means that another interface was asked for; the base class then
    // answers for its own.
    void* GetInterface(const TGUID& Iid) override {
        if (void* P = OfferInterfaces<IDocument>(this, Iid))
            return P;
        return TClientObject::GetInterface(Iid);
    }
};

// A stored form with the formula, as the server keeps it.
std::string StoredForm(const std::string& ID, const std::string& Formula,
                       const std::string& Result) {
    // Two nested elements share one name: the outer one only wraps, the inner one carries the
    // attributes and a single empty line. Result is passed as text, so a test can write the
    // decimals with a comma, as in 1012,34.
    return R"(<PL_CALCFORM><PL_CALCFORM ID=")" + ID + R"(" CALCFORMULA=")" + Formula +
           R"(" RES_AMOUNT=")" + Result + R"("><PL_CALCFORM_LINE/></PL_CALCFORM></PL_CALCFORM>)";
}

// No calculation-form class is registered by the fixture itself. A test that opens a form first
// picks the recording double, to see the task, or the host's class, to have the formula computed.
// Tests that only read or delete stored forms need neither.
class GrantCalcFormsTest : public GrantTest {
protected:
    void SetUp() override {
        GrantTest::SetUp();
        // These rows give each amount column its calculation reference, and the ID comes back as
        // PL_CALCREF_ID in the task: 31 for B0, 32 for B1. PART4_AMT has no row on purpose, so B4
        // can't be offered to a formula.
        PlanningDM().ndsPlCalcRef->PutXMLData(
            Xmlutils::LoadFromXML("<L>"
                                  R"(<R ID="31" TABLENAME="ZC_FFPGRANT" FIELDNAME="FUNDAMOUNT"/>)"
                                  R"(<R ID="32" TABLENAME="ZC_FFPGRANT" FIELDNAME="PART1_AMT"/>)"
                                  R"(<R ID="33" TABLENAME="ZC_FFPGRANT" FIELDNAME="PART2_AMT"/>)"
                                  R"(<R ID="34" TABLENAME="ZC_FFPGRANT" FIELDNAME="PART3_AMT"/>)"
                                  R"(<R ID="36" TABLENAME="ZC_FFPGRANT" FIELDNAME="PART5_AMT"/>)"
                                  "</L>"));
        // Any stored form asked for gets the same formula and result, with its own ID echoed. The
        // result 1012 agrees with the formula when part 1 is 1000 and the negative transfer is 12,
        // the amounts the tests use.
        Server.On().Name("PL_CALCFORM").Action("get_calc_form").ReplyWith([](const XmlElement& R) {
            return StoredForm(R.GetAttribute("ID"), "B1+T0", "1012");
        });
        TRecordingCalcForm::Given.clear();
        TRecordingCalcForm::Shown.clear();
        TRecordingCalcForm::Answer.clear();
    }

    // Registers the double under the class name the grant form asks the kernel for. This has to
    // happen before a calculation form is opened, because the factory runs when the child is
    // created.
    void UseRecordingCalcForm() {
        Kernel.RegisterClass(
            "PL_CALCFORM",
            [] { return ComPtr<IClientObject>(MakeComObject<TRecordingCalcForm>()); }, kkDocument);
    }
    // With the host's classes the formula is really calculated, so the tests can check amounts
    // instead of the XML handed over.
    void UseHostCalcForm() { SpreadsheetHost::RegisterHostClasses(Kernel); }

    TCalcFormHelperItem* Item(TTzNumEdit* Edit) { return Form().CalcFormHelperList.GetByObj(Edit); }
    // Parts are numbered from 1 and the array from 0: PartEdit(2) is edtFund[1], whose component
    // name is edtFund2.
    TTzNumEdit* PartEdit(int PartNo) { return Form().edtFund[static_cast<size_t>(PartNo - 1)]; }
};

// Follows one click from the amounts in the grant's reply to the exact task the document receives.
// The stored form 44 of part 2 is passed along inside the task, together with the other amounts
// its formula may refer to.
TEST_F(GrantCalcFormsTest, TheTaskOfPartTwoOffersTheOtherAmounts) {
    GrantReply = R"(<ZC_FFPGRANT ID="55" FUNDAMOUNT="1500,5" PART1_AMT="1000" PART2_AMT="500,5")"
                 R"( PART4_AMT="7" NEGTRANSFERTAMOUNTSUM="12" PART2_AMT_CALCFORM_ID="44"/>)";
    UseRecordingCalcForm();
    TfrmZCFFPGrantList& F = Open();
    // Forgets the requests made while opening, so the later check for an empty list concerns the
    // click alone.
    Server.Clear();

    PlanningUtils::GetCalcFormButton(PartEdit(2))->Click();

    ASSERT_EQ(TRecordingCalcForm::Given.size(), 1u);
    // The amounts are written with a dot although the reply had 1500,5. Parts 3 and 5 are offered
    // with 0 because the reply gives them no amount. LINE_NUM runs from 1 to 5 without gaps even
    // where a mnemonic is left out, and T0, which is no amount edit, has the reference 0. The
    // record identifiers 7 and 3 are the fund and its version.
    EXPECT_EQ(
        TRecordingCalcForm::Given[0],
        R"x(<PL_CALCFORM ID="44" RES_AMOUNT="500.5" FORM_CAPTION="Сбалансированность (B2)")x"
        R"( FORM_LINES_ENABLED="0" ACCURACY="2">)"
        R"(<PL_CALCFORM><PL_CALCFORM ID="44" CALCFORMULA="B1+T0" RES_AMOUNT="1012"><PL_CALCFORM_LINE/></PL_CALCFORM></PL_CALCFORM>)"
        "<PL_CALCFORM_ADDLINES>"
        R"(<PL_CALCFORM_LINE LINE_NUM="1" PL_CALCREF_ID="31" RECORD1_ID="7" RECORD2_ID="3" RECORD_VALUE="1500.5" MNEMONIC="B0" CAPTION="Объем фонда"/>)"
        R"(<PL_CALCFORM_LINE LINE_NUM="2" PL_CALCREF_ID="32" RECORD1_ID="7" RECORD2_ID="3" RECORD_VALUE="1000" MNEMONIC="B1" CAPTION="Выравнивание"/>)"
        R"(<PL_CALCFORM_LINE LINE_NUM="3" PL_CALCREF_ID="34" RECORD1_ID="7" RECORD2_ID="3" RECORD_VALUE="0" MNEMONIC="B3" CAPTION=""/>)"
        R"(<PL_CALCFORM_LINE LINE_NUM="4" PL_CALCREF_ID="36" RECORD1_ID="7" RECORD2_ID="3" RECORD_VALUE="0" MNEMONIC="B5" CAPTION=""/>)"
        R"(<PL_CALCFORM_LINE LINE_NUM="5" PL_CALCREF_ID="0" RECORD1_ID="7" RECORD2_ID="3" RECORD_VALUE="12" MNEMONIC="T0" CAPTION="Отрицательный трансферт"/>)"
        "</PL_CALCFORM_ADDLINES></PL_CALCFORM>")
        << "no B2 (its own), no B4 (no calculation reference)";
    EXPECT_THAT(TRecordingCalcForm::Shown, ElementsAre("pl_calcform_doc_edtFund2"));
    // The stored form was already fetched when the grant opened, so showing it costs no further
    // request.
    EXPECT_TRUE(Server.Requests().empty());

    // The child stays and is used again; a double click opens it too.
    PartEdit(2)->OnDblClick(PartEdit(2));
    // The child receives a fresh task on the second opening too; otherwise it would go on showing
    // the amounts of the first one.
    EXPECT_EQ(TRecordingCalcForm::Given.size(), 2u);
    EXPECT_THAT(TRecordingCalcForm::Shown,
                ElementsAre("pl_calcform_doc_edtFund2", "pl_calcform_doc_edtFund2"));
    EXPECT_TRUE(F.GetObj()->Get_Children("pl_calcform_doc_edtFund2"));
}

TEST_F(GrantCalcFormsTest, ANewFormOfAZeroAmountHasNoIdentifierAndNoResult) {
    UseRecordingCalcForm();
    Open();
    PlanningUtils::GetCalcFormButton(PartEdit(3))->Click();
    ASSERT_EQ(TRecordingCalcForm::Given.size(), 1u);
    // A zero amount is sent as an empty RES_AMOUNT and a missing form as an empty ID, not as 0.
    // Part 3 has no name in this fund, so its caption is only a space and the mnemonic.
    EXPECT_THAT(TRecordingCalcForm::Given[0],
                HasSubstr(R"x(<PL_CALCFORM ID="" RES_AMOUNT="" FORM_CAPTION=" (B3)")x"
                          R"( FORM_LINES_ENABLED="0" ACCURACY="2"><PL_CALCFORM/>)"));
}

// The amount starts at 1 and the stored formula B1+T0 gives 1000 + 12 = 1012. The starting value
// differs from the stored result on purpose, so that the change of the amount and of the button's
// tag can be seen.
TEST_F(GrantCalcFormsTest, TheAutomaticModeComputesTheAmountUnseen) {
    GrantReply = R"(<ZC_FFPGRANT ID="55" FUNDAMOUNT="1" PART1_AMT="1000")"
                 R"( NEGTRANSFERTAMOUNTSUM="12" FUNDAMOUNT_CALCFORM_ID="44"/>)";
    UseHostCalcForm();
    TfrmZCFFPGrantList& F = Open();
    EXPECT_EQ(PlanningUtils::GetCalcFormButton(F.edtFundAmount)->Tag(), 0);

    // The second argument asks for the automatic mode: the result is in the edit when the call
    // returns, with no editor to close first.
    F.OpenCalcForm(F.edtFundAmount, true);

    EXPECT_EQ(F.edtFundAmount->Value(), Currency(1012));
    EXPECT_EQ(PlanningUtils::GetCalcFormButton(F.edtFundAmount)->Tag(), 1);
    EXPECT_EQ(PlanningUtils::GetCalcFormButton(F.edtFundAmount)->Hint(),
              "Расчетная форма (расчитано)");
    // A recomputed form counts as modified even though its formula stayed the same.
    EXPECT_TRUE(Item(F.edtFundAmount)->Modifed());
    EXPECT_EQ(Item(F.edtFundAmount)->GetFormula(), "B1+T0");
}

// Plays the user's road: the button opens the child, a new formula is typed into the sheet, and
// closing the editor carries the result back. With part 1 at 1000 and the negative transfer at 12,
// B1*2+T0 gives 2012.
TEST_F(GrantCalcFormsTest, AFormTheUserClosesBringsItsResultIntoTheEdit) {
    UseHostCalcForm();
    TfrmZCFFPGrantList& F = Open();
    // The starting state is asserted because the last check, that closing the form leaves unsaved
    // changes, would prove nothing on a grant that was already changed.
    ASSERT_FALSE(F.HasUnsavedChanges());
    PlanningUtils::GetCalcFormButton(F.edtFundAmount)->Click();
    // The child is found by its name, which is the prefix pl_calcform_doc_ followed by the name of
    // the edit it belongs to.
    const ComPtr<IClientObject> Child = F.GetObj()->Get_Children("pl_calcform_doc_edtFundAmount");
    const ComPtr<ISpreadSheetEditor> Editor = Spreadsheetdoc::EditorOf(Child.Get());
    ASSERT_TRUE(Editor);
    Editor->EditorEnterCell(TCalcFormDocument::Page, "CALCFORMULA", "B1*2+T0");
    Editor->EditorClose(true);

    EXPECT_EQ(F.edtFundAmount->Value(), Currency(2012));
    EXPECT_EQ(Item(F.edtFundAmount)->GetFormula(), "B1*2+T0");
    EXPECT_EQ(PlanningUtils::GetCalcFormButton(F.edtFundAmount)->Tag(), 1);
    EXPECT_TRUE(PlanningUtils::GetDeleteCalcFormButton(F.edtFundAmount)->Enabled())
        << "a form not saved yet can be deleted";
    EXPECT_TRUE(F.HasUnsavedChanges());
}

// The name of the child decides which edit gets the result. Three cases yield null: a name that
// matches no component, a component that has no calculation form, and a proper amount whose child
// reports a cancelled end instead of a result.
TEST_F(GrantCalcFormsTest, AResultForAComponentTheFormDoesNotOwnIsIgnored) {
    UseRecordingCalcForm();
    TfrmZCFFPGrantList& F = Open();
    const ComPtr<IDocument> Stray =
        Kernel.CreateObject("PL_CALCFORM", F.GetObj(), "pl_calcform_doc_edtNothing", "");
    EXPECT_EQ(F.TakeCalcFormResult(Stray.Get(), hecResult), nullptr);
    const ComPtr<IDocument> Rest =
        Kernel.CreateObject("PL_CALCFORM", F.GetObj(), "pl_calcform_doc_edtRest", "");
    EXPECT_EQ(F.TakeCalcFormResult(Rest.Get(), hecResult), nullptr) << "not an amount with a form";
    const ComPtr<IDocument> Part =
        Kernel.CreateObject("PL_CALCFORM", F.GetObj(), "pl_calcform_doc_edtFund1", "");
    EXPECT_EQ(F.TakeCalcFormResult(Part.Get(), hecCancelled), nullptr);
}

TEST_F(GrantCalcFormsTest, FormsThatReachThemselvesAreRefused) {
    struct Case {
        const char* name;
        // The map is ordered, so the forms are filled in from the fund amount to part 5 whatever
        // order a case lists them in.
        std::map<int, std::string> formulas; // 0: the fund amount, 1..5: the parts
        std::string message;                 // empty: passes
    };
    const std::string Head = "Обнаружена цикличность в расчетных формулах: ";
    // A formula leads from its own mnemonic to those it names, and a ring is reported as the path
    // through it. In the ring of three, B1 leads to B2, B2 to B4 and B4 back to B1, while T0 leads
    // nowhere. B10 and XB1 contain the text B1, so a plain substring search would wrongly find a
    // ring there. The chain B0, B1, B2, T0 ends and passes.
    const Case cases[] = {
        {"two forms, the part first",
         {{0, "B1*2"}, {1, "B0/2"}},
         Head + "\r\nB1=B0/2 (Выравнивание)\r\nB0=B1*2 (Объем фонда)"},
        {"a form of itself", {{2, "B2+1"}}, Head + "\r\nB2=B2+1 (Сбалансированность)"},
        {"a ring of three",
         {{1, "B2"}, {2, "B4+T0"}, {4, "B1*0,5"}},
         Head + "\r\nB1=B2 (Выравнивание)\r\nB2=B4+T0 (Сбалансированность)\r\nB4=B1*0,5 (Резерв)"},
        {"a chain without a ring", {{0, "B1+B2"}, {1, "B2"}, {2, "T0"}}, ""},
        {"longer names are not mnemonics", {{0, "B10+XB1"}, {1, "B0"}}, ""},
        {"quoted text is no reference", {{0, "ЕСЛИ(B2>0;1;\"B1\")"}, {1, "B0"}}, ""},
        {"case as written", {{0, "b1"}, {1, "B0"}}, ""},
        {"no forms", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCFFPGrantList& F = Open();
        // The formula is put straight into the helper item, so no form has to be opened. The ID 0
        // and the result 1 are the same for all cases; only the formulas differ.
        for (const auto& [Index, Formula] : c.formulas)
            Item(Index == 0 ? F.edtFundAmount : PartEdit(Index))->XMLData =
                StoredForm("0", Formula, "1");
        EXPECT_EQ(ErrorText([&] { F.CheckCalcFormCycles(); }), c.message);
        // Every case needs a grant form of its own. The test lets go of the module first, then the
        // kernel is cleared and the released objects are processed; the next Open then starts
        // without formulas left from this case.
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }
}

TEST_F(GrantCalcFormsTest, DeletingAStoredFormAsksAndTellsTheServer) {
    GrantReply = R"(<ZC_FFPGRANT ID="55" FUNDAMOUNT="1500" PART1_AMT="1000")"
                 R"( PART1_AMT_CALCFORM_ID="44"/>)";
    Server.On().Name("ZC_FFPGRANT").Action("delete_calcform").Reply("<ZC_FFPGRANT/>");
    Open();
    TEditButton* Delete = PlanningUtils::GetDeleteCalcFormButton(PartEdit(1));
    ASSERT_TRUE(Delete->Enabled());

    // The first round declines. Nothing may be sent and the identifier must stay, which also shows
    // that the question comes before the request.
    User.AnswerMessage(IDCANCEL, "Удалить расчетную форму \"Выравнивание\"?",
                       ScriptedUser::TextMatch::Exact);
    Server.Clear();
    Delete->Click();
    EXPECT_TRUE(Server.Requests().empty());
    EXPECT_EQ(Item(PartEdit(1))->calcform_id, 44);

    User.AnswerMessage(IDOK, "Удалить расчетную форму \"Выравнивание\"?",
                       ScriptedUser::TextMatch::Exact);
    Delete->Click();
    // The update_field attribute names the grant's column that holds the form's identifier, and
    // calcform_id says which form it was. The amount is part of the deletion as well: afterwards
    // the edit holds zero.
    Server.ExpectRequests(
        {R"(<ZC_FFPGRANT action="delete_calcform" zc_fund_id="7" zc_ver_id="3")"
         R"( period="0" update_field="PART1_AMT_CALCFORM_ID" calcform_id="44"/>)"});
    EXPECT_EQ(Item(PartEdit(1))->calcform_id, 0);
    EXPECT_TRUE(Item(PartEdit(1))->CalcFormEmpty());
    EXPECT_EQ(PartEdit(1)->Value(), Currency());
    EXPECT_FALSE(Delete->Enabled());
}

TEST_F(GrantCalcFormsTest, ARefusedDeletionKeepsTheFormAndTheAmount) {
    GrantReply = R"(<ZC_FFPGRANT ID="55" FUNDAMOUNT="1500" FUNDAMOUNT_CALCFORM_ID="44"/>)";
    Server.On()
        .Name("ZC_FFPGRANT")
        .Action("delete_calcform")
        .Fail(404, "0404 Расчетная форма не найдена");
    TfrmZCFFPGrantList& F = Open();
    User.AnswerMessage(IDOK, "Удалить расчетную форму \"Объем фонда\"?");
    // The handler is called directly and the server's error passes through it to the caller. The
    // checks after it fix the order: identifier, formula, amount and button may change only once
    // the server has agreed.
    EXPECT_THROW(
        F.DeleteCalcFormButtonClick(PlanningUtils::GetDeleteCalcFormButton(F.edtFundAmount)),
        ENError);
    EXPECT_EQ(Item(F.edtFundAmount)->calcform_id, 44);
    EXPECT_EQ(Item(F.edtFundAmount)->GetFormula(), "B1+T0");
    EXPECT_EQ(F.edtFundAmount->Value(), Currency(1500));
    EXPECT_TRUE(PlanningUtils::GetDeleteCalcFormButton(F.edtFundAmount)->Enabled());
}

TEST_F(GrantCalcFormsTest, AFormNeverSavedIsDiscardedLocally) {
    UseHostCalcForm();
    TfrmZCFFPGrantList& F = Open();
    TEditButton* Delete = PlanningUtils::GetDeleteCalcFormButton(PartEdit(2));
    EXPECT_FALSE(Delete->Enabled()) << "nothing to delete yet";
    User.AnswerMessage(IDOK, "Удалить расчетную форму");
    Server.Clear();
    // The button is disabled while there is no form, so the method is called in its place. With
    // nothing to delete it must leave the amount of 500.5 alone instead of clearing it.
    F.DeleteCalcForm(PartEdit(2), "PART2_AMT_CALCFORM_ID");
    EXPECT_TRUE(Server.Requests().empty());
    EXPECT_EQ(PartEdit(2)->Value(), Currency(500.5)) << "no form, nothing changes";

    // The empty ID makes this a form the server does not know, so its deletion must send no
    // request. B1/2 gives 500, which differs from the 500.5 loaded before and proves that the form
    // was computed.
    Item(PartEdit(2))->XMLData = StoredForm("", "B1/2", "500");
    F.OpenCalcForm(PartEdit(2), true);
    ASSERT_EQ(PartEdit(2)->Value(), Currency(500));
    F.UpdateCalcFormDeleteButtons();
    ASSERT_TRUE(Delete->Enabled());
    User.AnswerMessage(IDOK, "Удалить расчетную форму \"Сбалансированность\"?");
    Delete->Click();
    EXPECT_TRUE(Server.Requests().empty());
    EXPECT_TRUE(Item(PartEdit(2))->CalcFormEmpty());
    EXPECT_EQ(PartEdit(2)->Value(), Currency());
    EXPECT_FALSE(Delete->Enabled());
}

TEST_F(GrantCalcFormsTest, AmountsMustNotBeNegativeOnAnyPartTheFundHas) {
    struct Case {
        const char* name;
        int edit; // 0: the fund amount, 1..5: the parts
        const char* amount;
        bool stages;
        const char* message; // empty: passes
    };
    // The check covers the parts this fund has, wherever they are shown: part 4 is refused
    // although its tab is not the active one, while part 3 may hold -5 because the fund does not
    // have it. Zero is allowed despite the wording of the message.
    const Case cases[] = {
        {"zero passes", 1, "0", false, ""},
        {"a part on display", 1, "-1", false,
         "Поля с суммами частей должны иметь положительное значение"},
        {"a part on another tab", 4, "-1", false,
         "Поля с суммами частей должны иметь положительное значение"},
        {"stages", 2, "-0,01", true, "Поля с суммами этапов должны иметь положительное значение"},
        {"a part the fund has not", 3, "-5", false, ""},
        {"the fund amount", 0, "-1", false,
         "Поле \"Объем фонда\" должно иметь положительное значение"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCFFPGrantList& F = Open();
        // The flag changes only the wording for the parts, from parts to stages.
        F.FDistributionOnStage = c.stages;
        F.pcFund->SetActivePage(F.tsFund[0]);
        TTzNumEdit* Edit = c.edit == 0 ? F.edtFundAmount : PartEdit(c.edit);
        // The lower bound is moved first so that the edit can hold the negative amount under test.
        Edit->SetMinValue(Currency(-1000));
        Edit->SetAsString(c.amount);
        EXPECT_EQ(ErrorText([&] { F.CheckAmountsPositive(); }), c.message);
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }
}

// The test's calculation sheets: the one of part 3 exists.
class TPartSheet : public GrantTestKit::TSheetStub {
public:
    // Whether the sheet exists is fixed when it is made, because the factory below decides it from
    // the sheet's name.
    explicit TPartSheet(bool Exists) : FExists(Exists) {}
    const std::string& Link() const override { return FLink; }
    void SetLink(const std::string& Value) override { FLink = Value; }
    bool HasCalcBook() override { return FExists; }
    std::string GetMenuTemplates(const std::string&) override { return {}; }
    bool HasLocalCalcBook() const override { return false; }
    XmlElement CalcBook() override { return {}; }

private:
    bool FExists;
    std::string FLink;
};

TEST_F(GrantCalcFormsTest, AnAmountFromACalculationSheetIsReadOnlyWithoutButtons) {
    // The factories are replaced before Open, since the form's sheets and switches are taken from
    // them.
    TFFPGrantHelperMaker& Maker = ZCFFPGrantHelpers::HelperMaker();
    Maker.CalcSheet = [](IClientObject*, TDataSet*, const std::string& Name) {
        return std::make_unique<TPartSheet>(Name == "ZC_FFPGRANT:ARM_PART3_SUM");
    };
    Maker.CustomCalcEnabled = [] { return true; };
    TfrmZCFFPGrantList& F = Open();

    // A sheet that exists owns the amount of part 3, so every other way to change it is closed:
    // the amount and its levelling edit are read-only and grey, both buttons are hidden, and the
    // double click has no handler. Part 2, whose sheet does not exist, is the counterexample with
    // all of them open.
    EXPECT_TRUE(F.IsAmountFromCalcSheet(PartEdit(3)));
    EXPECT_TRUE(PartEdit(3)->ReadOnly());
    EXPECT_EQ(PartEdit(3)->Color(), clBtnFace);
    EXPECT_TRUE(F.edtLevelling[2]->ReadOnly());
    EXPECT_EQ(F.edtLevelling[2]->Color(), clBtnFace);
    EXPECT_FALSE(PlanningUtils::GetCalcFormButton(PartEdit(3))->Visible());
    EXPECT_FALSE(PlanningUtils::GetDeleteCalcFormButton(PartEdit(3))->Visible());
    EXPECT_FALSE(PartEdit(3)->OnDblClick);

    EXPECT_FALSE(F.IsAmountFromCalcSheet(PartEdit(2)));
    EXPECT_FALSE(PartEdit(2)->ReadOnly());
    EXPECT_EQ(PartEdit(2)->Color(), clWindow);
    EXPECT_FALSE(F.edtLevelling[1]->ReadOnly());
    EXPECT_TRUE(PlanningUtils::GetCalcFormButton(PartEdit(2))->Visible());
    EXPECT_TRUE(PartEdit(2)->OnDblClick);
    EXPECT_FALSE(F.IsAmountFromCalcSheet(F.edtFundAmount));
}

TEST_F(GrantCalcFormsTest, TheCalculationButtonShowsWhetherTheAmountIsTheFormsResult) {
    struct Case {
        const char* name;
        const char* amount;
        const char* result;
        int tag;
    };
    // An amount of 1012,349 has to be cut to 1012,34 to match; rounding would give 1012,35 and the
    // tag 0. Zero gets the tag 0 even when the form's result is zero too.
    const Case cases[] = {
        {"equal", "1012", "1012", 1},
        {"equal when cut to the edit's decimals", "1012,349", "1012,34", 1},
        {"another amount", "1000", "1012", 0},
        {"zero is never calculated", "0", "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCFFPGrantList& F = Open();
        Item(F.edtFundAmount)->XMLData = StoredForm("44", "B1", c.result);
        F.edtFundAmount->SetAsString(c.amount);
        // The tag is not worked out from the text on its own here: form and amount are set by
        // hand, and this call compares them.
        F.UpdateCalcFormButtons();
        EXPECT_EQ(PlanningUtils::GetCalcFormButton(F.edtFundAmount)->Tag(), c.tag);
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }
}

} // namespace
