/*
 * Exercises the editor of a single normative on its own, with no kernel and no fund document
 * around it. The fixture fills a small income code table, sets the current budget and creates the
 * form; a test then usually loads XML through OpenNew or OpenStored, changes fields through the
 * form's dataset and reads back captions, check boxes, messages or the written element. The mode
 * comes from the DocAction of the loaded XML, not from the name given to Init. The table and the
 * current budget are global state, so they are reset around each test.
 */
#include "References/ZCFundLine1Document_Form.h"

#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class FundLineFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        SysDM().Reset();
        // The current budget decides which table row names a code and which BUDGET_ID is written
        // out.
        SysDM().SetBudgetID(70);
        ClientDM().ndsKD_->Clear();
        ClientDM().ndsKD_->AddRow({"1", "10102010010000110", "70", "Налог на доходы физических лиц"});
        // Shares its code with the next row but belongs to budget 71, and stands first on purpose:
        // a lookup that ignored the budget would stop here and return the wrong name.
        ClientDM().ndsKD_->AddRow({"2", "10503010010000110", "71", "ЕСХН другого бюджета"});
        ClientDM().ndsKD_->AddRow({"3", "10503010010000110", "70", "Единый сельскохозяйственный налог"});
        Form = MakeForm<TfrmZCFundLine1Document>();
        Form->Init("ZC_FUND_LINE1_line_new", nullptr);
    }
    void TearDown() override {
        Form.reset();
        ClientDM().ndsKD_->Clear();
        SysDM().Reset();
    }

    void OpenNew() { Form->SetXMLData(R"(<ZC_FUND_LINE1 DocAction="Insert"/>)"); }
    // With no argument the DocAction attribute is left out altogether, which opens the line for
    // editing. The values matter to later tests: budget 70 and line number 3 are what the writing
    // test expects to see replaced and dropped.
    void OpenStored(const std::string& DocAction = std::string()) {
        std::string Text = R"(<ZC_FUND_LINE1 BUDGET_ID="70" CAPTION="Налог на доходы" KADMD_CODE="182" )"
                           R"(KESD_CODE="110" KD_CODE="10102010010000110" CHECK_OUTBUDG="0" CHECK_SUBJECT="0" )"
                           R"(CHECK_CITY="1" CHECK_MUNICIPAL="0" CHECK_COLONY="1" LINE_NUMBER="3")";
        if (!DocAction.empty())
            Text += " DocAction=\"" + DocAction + "\"";
        Form->SetXMLData(Text + "/>");
    }
    void SetCode(const std::string& Code) {
        // The dataset may already be in editing, for instance after an earlier SetCode, so Edit is
        // called only when it is not.
        if (!Form->cds_Doc->Editing())
            Form->cds_Doc->Edit();
        Form->cds_Doc_KD_CODE->SetAsString(Code);
    }
    // An empty result means the line passed, which lets the case table hold the expected message
    // as plain text. Only the platform's Exception is caught; anything else still fails the test.
    std::string ValidateMessage() {
        try {
            Form->Validate();
        } catch (const Exception& E) {
            return E.Message();
        }
        return std::string();
    }

    ScriptedServer Server;
    ScriptedUser User;
    std::unique_ptr<TfrmZCFundLine1Document> Form;
};

TEST_F(FundLineFormTest, ANewLineOpensWithZeroCodesAndTheSubjectLevel) {
    OpenNew();
    EXPECT_EQ(Form->Caption(), "Новый дополнительный норматив");
    EXPECT_EQ(Form->cds_Doc_KADMD_CODE->AsString(), "000");
    EXPECT_EQ(Form->cds_Doc_KESD_CODE->AsString(), "000");
    EXPECT_EQ(Form->cds_Doc_CAPTION->AsString(), "");
    EXPECT_TRUE(Form->chkSubject->Checked());
    for (TCheckBox* Box : {Form->chkOutBudget, Form->chkCity, Form->chkMunicipal, Form->chkColony})
        EXPECT_FALSE(Box->Checked()) << Box->Name();
    // The boxes stay hidden even though the subject level is ticked, so their values are kept
    // without being shown.
    for (TCheckBox* Box : {Form->chkOutBudget, Form->chkSubject, Form->chkCity, Form->chkMunicipal, Form->chkColony})
        EXPECT_FALSE(Box->Visible()) << Box->Name();
    // Filling in the defaults must not count as typing, or choosing a code would no longer name
    // the line.
    EXPECT_FALSE(Form->CaptionModified());
}

TEST_F(FundLineFormTest, ChoosingAnIncomeCodeNamesTheLineUntilTheUserTypes) {
    OpenNew();
    struct Case {
        const char* name;
        const char* code;
        const char* caption;
    };
    const std::vector<Case> cases = {
        {"a code of the budget", "10102010010000110", "Налог на доходы физических лиц"},
        {"the row of the current budget", "10503010010000110", "Единый сельскохозяйственный налог"},
        {"an unknown code empties the name", "19999999999999999", ""},
    };
    // The cases run on one form in this order, and the last depends on it: the unknown code has to
    // clear the name left by the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetCode(c.code);
        EXPECT_EQ(Form->cds_Doc_CAPTION->AsString(), c.caption);
    }

    char32_t Key = U'Н';
    // The key press marks the name as the user's own. The names filled in by the loop above did
    // not, since each later code could still replace them.
    Form->edtCaption->DoKeyPress(Key);
    EXPECT_TRUE(Form->CaptionModified());
    Form->cds_Doc_CAPTION->SetAsString("Мой норматив");
    SetCode("10102010010000110");
    EXPECT_EQ(Form->cds_Doc_CAPTION->AsString(), "Мой норматив");
}

TEST_F(FundLineFormTest, AStoredLineKeepsItsName) {
    OpenStored();
    // A name that came with the stored line counts as the user's. The code set below has a row for
    // budget 70, so without this flag the name would change to that row's.
    EXPECT_TRUE(Form->CaptionModified());
    EXPECT_EQ(Form->Caption(), "Редактирование норматива \"Налог на доходы\"");
    EXPECT_FALSE(Form->chkSubject->Checked());
    EXPECT_TRUE(Form->chkCity->Checked());
    EXPECT_TRUE(Form->chkColony->Checked());
    SetCode("10503010010000110");
    EXPECT_EQ(Form->cds_Doc_CAPTION->AsString(), "Налог на доходы");
}

TEST_F(FundLineFormTest, CaptionsOfTheModes) {
    struct Case {
        const char* name;
        const char* docAction;
        const char* caption;
    };
    const std::vector<Case> cases = {
        {"edit", "", "Редактирование норматива \"Налог на доходы\""},
        {"view", "View", "Просмотр норматива \"Налог на доходы\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenStored(c.docAction);
        EXPECT_EQ(Form->Caption(), c.caption);
    }
    // The form returns a pattern; the line's name takes the place of %s when the document is
    // loaded.
    EXPECT_EQ(Form->GetFormCaption(XmlElement(), cmEdit), "Редактирование норматива \"%s\"");
}

TEST_F(FundLineFormTest, TheLineIsWrittenWithTheCurrentBudgetAndWithoutItsNumber) {
    OpenStored();
    // Changed after loading, so the 71 expected below can only come from the current budget and
    // not from the loaded 70.
    SysDM().SetBudgetID(71);
    const XmlElement Written = Form->GetXMLElement();
    std::vector<std::string> Attributes;
    for (const auto& [Name, Value] : Written.Attributes())
        Attributes.push_back(Name + "=" + Value);
    // ElementsAre fixes the order as well as the values. BUDGET_ID was loaded first but is written
    // after KD_CODE, and LINE_NUMBER 3 is gone.
    EXPECT_THAT(Attributes,
                ::testing::ElementsAre("CAPTION=Налог на доходы", "KADMD_CODE=182", "KESD_CODE=110",
                                       "KD_CODE=10102010010000110", "BUDGET_ID=71", "CHECK_OUTBUDG=0",
                                       "CHECK_SUBJECT=0", "CHECK_CITY=1", "CHECK_MUNICIPAL=0", "CHECK_COLONY=1"));
}

TEST_F(FundLineFormTest, Validation) {
    struct Case {
        const char* name;
        const char* caption;
        const char* code;
        std::string message;
    };
    // The zero check compares text, not a number: "0" is refused while "00" passes. An empty code
    // gets a message of its own.
    const std::vector<Case> cases = {
        {"a zero income code", "Норматив", "0", "Значение поля \"КВД\" не может быть равным нулю"},
        {"zeros are a code", "Норматив", "00", ""},
        {"no name", "", "10102010010000110", "Поле \"Наименование КВД\" должно быть заполнено"},
        {"no income code", "Норматив", "", "Поле \"КВД\" должно быть заполнено"},
        {"a full line", "Норматив", "10102010010000110", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reloading gives each case a full line again, so values from the case before cannot cause
        // its message.
        OpenStored();
        SetCode(c.code);
        Form->cds_Doc_CAPTION->SetAsString(c.caption);
        EXPECT_EQ(ValidateMessage(), c.message);
    }
}

TEST_F(FundLineFormTest, SavingSendsNothing) {
    OpenStored();
    EXPECT_NO_THROW(Form->Save());
    EXPECT_EQ(Server.RequestCount(), 0u);
    // Save validates first, so a zero code throws here just as it does from Validate.
    SetCode("0");
    EXPECT_THROW(Form->Save(), Exception);
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(FundLineFormTest, ChosenCodesComeWithTheirDots) {
    struct Case {
        const char* name;
        TDBReferenceEdit* edit;
        Variant value;
        bool toReference;
        Variant result;
    };
    // Income codes are cut into groups of 1, 2, 5, 2, 4 and 3 digits: 10102010011000110 becomes
    // 1.01.02010.01.1000.110. A shorter code is first filled with zeros on the right, so 101
    // becomes 1.01.00000.00.0000.000. On the way to the picker the value stays as it is, which is
    // why 182 gets no dots even in the income code field.
    const std::vector<Case> cases = {
        {"income code", Form->edtKD_CODE, Variant(std::string("10102010011000110")), false,
         Variant(std::string("1.01.02010.01.1000.110"))},
        {"a short code is completed", Form->edtKD_CODE, Variant(std::string("101")), false,
         Variant(std::string("1.01.00000.00.0000.000"))},
        {"administrator", Form->edtKADMD_CODE, Variant(std::string("182")), false, Variant(std::string("182"))},
        {"on its way to the picker", Form->edtKD_CODE, Variant(std::string("182")), true,
         Variant(std::string("182"))},
        {"nothing chosen", Form->edtKESD_CODE, Variant::MakeNull(), false, Variant::MakeNull()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler rewrites its argument in place, so it works on a copy of the const case.
        Variant Value = c.value;
        c.edit->OnRefToEdit(c.edit, Value, c.toReference);
        EXPECT_EQ(VarToStr(Value), VarToStr(c.result));
        // Compared separately because null and an empty string can look the same as text.
        EXPECT_EQ(VarIsNull(Value), VarIsNull(c.result));
    }
    EXPECT_EQ(Form->edtKD_CODE->RefName(), "KD");
    EXPECT_EQ(Form->edtKADMD_CODE->RefName(), "KADMD");
    EXPECT_EQ(Form->edtKESD_CODE->RefName(), "KESD");
    EXPECT_EQ(Form->edtKD_CODE->KeyFieldName(), "CODE");
    EXPECT_EQ(Form->edtKD_CODE->ResultFieldName(), "CODE");
}

} // namespace
