// The add-column dialogs of documents: the income forecast (its column list
// by the configured quarters, the consolidated budget, the code checks),
// expected receipts (its checks and the default version under an income
// document), subventions and subsidies (caption, class, separate choices)
// and budget requests (the quarter or sum, the codes frame's attributes).

#include "AddRefTestKit.h"
#include "Spreadsheet/AssExcelAddRef_Form.h"
#include "Spreadsheet/PlanInDocExcelAddRef_Form.h"
#include "Spreadsheet/PlanInProgDocExcelAddRef_Form.h"
#include "Spreadsheet/ZCSubFinDocExcelAddRef_Form.h"
#include "platform/sys/Planning_dm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace AddRefTestKit;
using ::testing::HasSubstr;

// Keeps the order of the list, so a position in the result is the index that ChooseItem takes.
std::vector<std::string> Items(const TComboBox* Box) {
    std::vector<std::string> Result;
    for (int I = 0; I < Box->Items()->Count(); ++I)
        Result.push_back(Box->Items()->Strings(I));
    return Result;
}

// Writes all four settings each time and blanks the ones without a caption: with two captions q3
// and q4 become empty. A longer list set earlier therefore leaves nothing behind.
void SetQuarters(const std::vector<std::string>& Captions) {
    for (int Q = 1; Q <= 4; ++Q)
        SysDM().SetSysParam("planning.income.q" + IntToStr(Q) + "_amt",
                            Q <= static_cast<int>(Captions.size()) ? Captions[Q - 1] : "");
}

// ---- Income forecast ----

class PlanInDocDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        S.Records.Set("SP_VERTREE", {"41|Доходы 2015"});
        // Entries without a bar are bare codes, and the code itself then stands in the caption.
        S.Records.Set("KD", {"100", "200"});
        S.Records.Set("KES", {"130"});
    }
    TfrmPlanInDocExcelAddRef& OpenDialog() {
        return S.Open<TfrmPlanInDocExcelAddRef>("PLANINDOCUMENT_XL_REF");
    }
    TAddRefSession S;
};

// The list holds the configured quarters, then the total, then the consolidated budget, so the
// index of both totals moves with the number of quarters. A quarter gives its index plus one as
// PARAM_ID (index 1 gives 2). Both totals give 0 and differ only in GROUP_TERRITORY.
TEST_F(PlanInDocDialogTest, ColumnListAndTerritoryGrouping) {
    struct Case {
        const char* Name;
        std::vector<std::string> Quarters;
        int Chosen;
        const char* ParamID;
        const char* GroupTerritory;
    };
    const std::vector<std::string> All = {"I кв", "II кв", "III кв", "IV кв"};
    const Case Cases[] = {
        {"consolidated of four quarters", All, 5, "0", "1"},
        {"total of four quarters", All, 4, "0", "0"},
        {"second quarter", All, 1, "2", "0"},
        {"consolidated of two quarters", {"I кв", "II кв"}, 3, "0", "1"},
        {"total of two quarters", {"I кв", "II кв"}, 2, "0", "0"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Set before the dialog opens, because its column list is checked straight after opening.
        SetQuarters(C.Quarters);
        TfrmPlanInDocExcelAddRef& Form = OpenDialog();
        std::vector<std::string> Expected = C.Quarters;
        Expected.push_back("Общая сумма");
        Expected.push_back("Консолидированный бюджет субъекта РФ");
        EXPECT_EQ(Items(Form.cmbParam), Expected);
        S.Choose(Form.edtVer, "41");
        Form.ref_KD->SetValue(Variant("100"));
        // A dataset field can be written only in an edit state, so Edit comes before the
        // assignment.
        Form.cds_Doc->Edit();
        Form.cds_Doc_KVD->SetAsString("100");
        TAddRefSession::ChooseItem(Form.cmbParam, C.Chosen);
        EXPECT_EQ(TAddRefSession::CheckMessage(Form), "");
        // The comparison starts at KD_CODE, as the caption before it changes with the chosen
        // column. The KES code was not chosen and is written as -1.
        EXPECT_THAT(S.ColumnParams(),
                    HasSubstr(std::string(",KD_CODE=100,KESD_CODE=-1,PARAM_ID=") + C.ParamID +
                              ",GROUP_KVD=0,GROUP_TERRITORY=" + C.GroupTerritory +
                              ",REFNAME=PLANINDOCUMENT_XL_REF"));
    }
}

// The automatic caption joins the column, the version's name and the code. It holds quotes of its
// own, which the column text has to double when it is written.
TEST_F(PlanInDocDialogTest, CaptionQuotesTheColumn) {
    SetQuarters({"I кв"});
    TfrmPlanInDocExcelAddRef& Form = OpenDialog();
    S.Choose(Form.edtVer, "41");
    S.Choose(Form.ref_KD, "100");
    TAddRefSession::ChooseItem(Form.cmbParam, 0);
    EXPECT_EQ(Form.cds_Doc_CAPTION->AsString(),
              "Колонка из документа \"Прогноз по доходам\" \"I кв\" Версия: Доходы 2015 Код: 100");
}

// The checks stop at the first failure, in the order version, column, codes. Each step below
// satisfies one of them and so brings up the next message.
TEST_F(PlanInDocDialogTest, CodesAreNeededUnlessGroupedByKVD) {
    SetQuarters({});
    TfrmPlanInDocExcelAddRef& Form = OpenDialog();
    TAddRefSession::TypeCaption(Form, "Колонка");
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "Поле \"Версия\" должно быть заполнено");
    S.Choose(Form.edtVer, "41");
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "Не указана колонка.");
    // With no quarters configured, index 0 is the total, which is why PARAM_ID is 0 below.
    TAddRefSession::ChooseItem(Form.cmbParam, 0);
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "Не заполнены поля КВД и КОСГУ.");
    // Grouping by KVD turns the code picker off and lifts the need for a code; both codes then go
    // out as -1.
    Form.chkGroupKD->SetChecked(true);
    EXPECT_FALSE(Form.ref_KD->Enabled());
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "");
    EXPECT_EQ(S.ColumnParams(),
              "CAPTION=Колонка,VERTREE_ID=41,KD_CODE=-1,KESD_CODE=-1,PARAM_ID=0,GROUP_KVD=1,"
              "GROUP_TERRITORY=0,REFNAME=PLANINDOCUMENT_XL_REF");
}

// Both totals are stored with PARAM_ID 0, and reopening shows the first list item with that value,
// even though the REF says GROUP_TERRITORY=1.
TEST_F(PlanInDocDialogTest, BothTotalsReopenAsTheFirst) {
    SetQuarters({"I кв"});
    TStringList Params;
    Params.Add("REFPARAMS=<REFS><REF CAPTION=\"x\" VERTREE_ID=\"41\" PARAM_ID=\"0\" GROUP_KVD=\"1\" "
               "GROUP_TERRITORY=\"1\" REFNAME=\"PLANINDOCUMENT_XL_REF\"/></REFS>");
    TfrmPlanInDocExcelAddRef& Form = S.Open<TfrmPlanInDocExcelAddRef>("PLANINDOCUMENT_XL_REF", Params.CommaText());
    EXPECT_EQ(Form.cmbParam->Text(), "Общая сумма");
    EXPECT_TRUE(Form.chkGroupKD->Checked());
}

// ---- Expected receipts ----

class PlanInProgDocDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two quarters make a list of three items here: this dialog has the total at index 2 but
        // no consolidated budget.
        SetQuarters({"I кв", "II кв"});
        S.Records.Set("SP_VERTREE", {"41|Доходы 2015", "42|Доходы 2016"});
        S.Records.Set("PLANINDOCTYPE", {"1|Расчет", "2|Параметры"});
    }
    TAddRefSession S;
};

// The version is checked first, then the document type, then the date, which only type "1"
// requires. The dialog is opened anew for each type and never confirmed, so the second round
// starts again with the version missing.
TEST_F(PlanInProgDocDialogTest, ActualDateIsNeededForTheFirstType) {
    struct Case {
        const char* Type;
        const char* Message;
    };
    for (const Case& C : {Case{"1", "Поле \"По состоянию на\" должно быть заполнено"}, Case{"2", ""}}) {
        SCOPED_TRACE(C.Type);
        auto& Form = S.Open<TfrmPlanInProgDocExcelAddRef>("PLANINPROGDOC_XL_REF");
        EXPECT_EQ(Items(Form.cmbParam), (std::vector<std::string>{"I кв", "II кв", "Общая сумма"}));
        EXPECT_EQ(TAddRefSession::CheckMessage(Form), "Поле \"Версия\" должно быть заполнено");
        S.Choose(Form.edtVer, "41");
        EXPECT_EQ(TAddRefSession::CheckMessage(Form), "Поле \"Тип документа\" должно быть заполнено");
        S.Choose(Form.cmbDocType, C.Type);
        TAddRefSession::ChooseItem(Form.cmbParam, 2);
        EXPECT_EQ(TAddRefSession::CheckMessage(Form), C.Message);
    }
}

// Type "2" needs no date, so the column is the last thing missing. Index 1 gives PARAM_ID=2,
// counted as in the income forecast.
TEST_F(PlanInProgDocDialogTest, ColumnTextAndCaption) {
    auto& Form = S.Open<TfrmPlanInProgDocExcelAddRef>("PLANINPROGDOC_XL_REF");
    S.Choose(Form.edtVer, "41");
    S.Choose(Form.cmbDocType, "2");
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "Не указано поле.");
    TAddRefSession::ChooseItem(Form.cmbParam, 1);
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "");
    // The caption holds blanks and quotes, so its pair is quoted and each inner quote doubled; the
    // other pairs stay bare.
    EXPECT_EQ(S.ColumnParams(),
              "\"CAPTION=Колонка из документа \"\"Расчет ожидаемых поступлений/расчетных параметров "
              "для формирования прогноза\"\" \"\"II кв\"\" Версия: Доходы 2015\",VERTREE_ID=41,"
              "DOCTYPE_ID=2,PARAM_ID=2,REFNAME=PLANINPROGDOC_XL_REF");
}

TEST_F(PlanInProgDocDialogTest, UnderAnIncomeDocumentTheCurrentVersionIsTaken) {
    // The version table is filled before the dialog is created, since the default is taken on
    // opening. The row holds two versions: 42 in INCVER_ID and 51 in EXPVER_ID.
    PlanningDM().ndsZCVer->PutXMLData(Xmlutils::LoadFromXML(
        R"(<LIST><V ID="3" ACTIVE_FLAG="1" INCVER_ID="42" EXPVER_ID="51"/></LIST>)"));
    // The chain: the dialog's book, the book's opener, the income document.
    Serve<TRecordsPicker>(S.Kernel, "LINK");
    // The chain is built by hand because S.Open does not place the dialog under a document. Each
    // object is the parent of the next, and the dialog under test comes last.
    ComPtr<IClientObject> Document = S.Kernel.CreateTopLevelObject("OPENER", "");
    ComPtr<IReference> Named = S.Kernel.CreateChildObject("LINK", Document.Get(), "PLANINDOC", "");
    ComPtr<IReference> Book = S.Kernel.CreateChildObject("LINK", Named.Get(), "ZC_EXCELDOC", "");
    ComPtr<IReference> Dialog = S.Kernel.CreateChildObject("LINK", Book.Get(), "holder", "");
    ComPtr<IReference> Own =
        S.Kernel.CreateChildObject("PLANINPROGDOC_XL_REF", Dialog.Get(), "NewRef", "");
    auto* Form = FormOf<TfrmPlanInProgDocExcelAddRef>(Own.Get());
    ASSERT_NE(Form, nullptr);
    // No choice was made, so 42 can come only from the INCVER_ID of the table's row.
    EXPECT_EQ(Form->edtVer->ValueText(), "42");
    // The table belongs to the shared planning module and not to the session, so it is emptied
    // here for the tests that follow.
    PlanningDM().ndsZCVer->Clear();
}

// ---- Subventions and subsidies ----

TEST(ZCSubFinDocDialog, CaptionAndClassFollowTheReference) {
    // Both references open the same dialog class; the reference decides the document named in the
    // caption and the PARAM_ID, 121 or 122. The double blank after "из" is part of the expected
    // caption.
    struct Case {
        const char* Class;
        const char* Caption;
        const char* ParamID;
    };
    const Case Cases[] = {
        {"ZC_SUBVENTION_XL_REF", "Колонка из  ЭД \"Субвенции ФК\" Фонд: ФФП Версия: Версия 2015", "121"},
        {"ZC_SUBSIDY_XL_REF", "Колонка из  ЭД \"Субсидии\" Фонд: ФФП Версия: Версия 2015", "122"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Class);
        // A session of its own for each case keeps the dialogs of the two references apart.
        TAddRefSession S;
        S.Records.Set("ZC_FUND", {"5|ФФП"});
        S.Records.Set("ZC_VER", {"3|Версия 2015"});
        auto& Form = S.Open<TfrmZCSubFinDocExcelAddRef>(C.Class);
        // A typed caption satisfies the caption check, so the messages about the fund and the
        // version can be seen one after the other.
        TAddRefSession::TypeCaption(Form, "Колонка");
        EXPECT_EQ(TAddRefSession::CheckMessage(Form), "Не указан фонд.");
        S.Choose(Form.edtZCFund, "5");
        EXPECT_EQ(TAddRefSession::CheckMessage(Form), "Не указана версия зелькора.");
        // Cleared before the last choice, so that choosing the version writes the automatic
        // caption again.
        TAddRefSession::TypeCaption(Form, "");
        S.Choose(Form.edtZCVer, "3");
        EXPECT_EQ(Form.cds_Doc_CAPTION->AsString(), C.Caption);
        EXPECT_THAT(S.ColumnParams(), HasSubstr(std::string(",ZC_FUND_ID=5,ZC_VER_ID=3,PARAM_ID=") +
                                                C.ParamID + ",REFNAME=ZC_SUBFINDOC_XL_REF"));
    }
}

// One dialog class serves both references, so their saved choices stay apart only if the registry
// keys differ, as they do by the endings 121 and 122.
TEST(ZCSubFinDocDialog, EachClassKeepsItsOwnChoices) {
    TAddRefSession S;
    S.Records.Set("ZC_FUND", {"5|ФФП", "6|Второй"});
    S.Records.Set("ZC_VER", {"3|Версия 2015"});
    for (const auto& [Class, Fund] : {std::pair{"ZC_SUBVENTION_XL_REF", "5"}, std::pair{"ZC_SUBSIDY_XL_REF", "6"}}) {
        auto& Form = S.Open<TfrmZCSubFinDocExcelAddRef>(Class);
        S.Choose(Form.edtZCFund, Fund);
        S.Choose(Form.edtZCVer, "3");
        TAddRefSession::Close(Form, true);
    }
    // The subsidy was saved last with fund 6. Finding 5 here shows that it did not overwrite the
    // subvention's choice.
    auto& Subvention = S.Open<TfrmZCSubFinDocExcelAddRef>("ZC_SUBVENTION_XL_REF");
    EXPECT_EQ(Subvention.edtZCFund->ValueText(), "5");
    // The caption was never typed; it is made again from the restored fund and version.
    EXPECT_EQ(Subvention.cds_Doc_CAPTION->AsString(),
              "Колонка из  ЭД \"Субвенции ФК\" Фонд: ФФП Версия: Версия 2015");
    auto& Subsidy = S.Open<TfrmZCSubFinDocExcelAddRef>("ZC_SUBSIDY_XL_REF");
    EXPECT_EQ(Subsidy.edtZCFund->ValueText(), "6");
}

// ---- Budget requests and allocation certificates ----

class AssDialogTest : public ::testing::Test {
protected:
    // The version table goes to the shared planning module, the other records to the session.
    // Version 51 is the one these dialogs take, from EXPVER_ID.
    void SetUp() override {
        PlanningDM().ndsZCVer->PutXMLData(Xmlutils::LoadFromXML(
            R"(<LIST><V ID="3" ACTIVE_FLAG="1" INCVER_ID="42" EXPVER_ID="51"/></LIST>)"));
        S.Records.Set("SP_VERTREE", {"51|Расходы 2015"});
        S.Records.Set("ESTKIND", {"1|Смета", "2|Заявка"});
        S.Records.Set("KFSR", {"0104"});
        S.Records.Set("FSR", {"1|Бюджет"});
    }
    // Runs after each test, also when one of its checks fails, so the shared table does not reach
    // other tests.
    void TearDown() override { PlanningDM().ndsZCVer->Clear(); }
    TAddRefSession S;
};

// The name after "cmb_" is kept in its own case and gets a suffix: _ID_LIST for FSR, _CODE_LIST
// for the other two pickers. The last case shows that FSR is recognised whatever its case, since
// "cmb_fsr" gives "fsr_ID_LIST".
TEST(AssPickerAttribute, NamesFollowThePicker) {
    struct Case {
        const char* Picker;
        const char* Attribute;
    };
    for (const Case& C : {Case{"cmb_KFSR", "KFSR_CODE_LIST"}, Case{"cmb_FSR", "FSR_ID_LIST"},
                          Case{"cmb_KADMR", "KADMR_CODE_LIST"}, Case{"cmb_fsr", "fsr_ID_LIST"}}) {
        SCOPED_TRACE(C.Picker);
        EXPECT_EQ(AssExcelAddRef_Form::PickerAttribute(C.Picker), C.Attribute);
    }
}

TEST_F(AssDialogTest, ShownDialogTakesDefaultsAndGivesTheSum) {
    auto& Form = S.Open<TfrmAssExcelAddRef>("ZC_ASSREQ_XL_REF");
    // The handler is called directly, so the defaults it sets can be checked without running a
    // modal form.
    Form.FormShow(&Form);
    EXPECT_EQ(Form.edtVer->ValueText(), "51");
    EXPECT_EQ(Form.edtEstKind->ValueText(), "1");
    EXPECT_EQ(Form.cmbParam->Text(), "сумма");
    // Codes chosen in the frame become attributes after the dialog's own fields and before
    // REFNAME. Pickers left empty add nothing to the text.
    Form.fr_BudgetCodesFilter->cmb_KFSR->SetValue(Variant("0104"));
    Form.fr_BudgetCodesFilter->cmb_FSR->SetValue(Variant("1"));
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "");
    // ZC_ASSREQ_XL_REF writes document class 8, where ZC_ASSREF_XL_REF in the next test works with
    // 9. Both end in the same REFNAME.
    EXPECT_EQ(S.ColumnParams(),
              "\"CAPTION=Колонка из ЭД \"\"Бюджетная заявка\"\" Тип бланка расходов: Смета Версия: "
              "Расходы 2015 Колонка: сумма\",ESTKIND_LIST=1,VERTREE_ID=51,PARAM_ID=5,DOCUMENTCLASS_ID=8,"
              "KFSR_CODE_LIST=0104,FSR_ID_LIST=1,REFNAME=ZC_ASS_XL_REF");
}

// The estimate kinds are a list: "1,2" comes back whole in the picker, and the caption names both
// as "Смета,Заявка". The stored caption "x" gives way to the automatic one.
TEST_F(AssDialogTest, ReopenedColumnTakesItsValues) {
    TStringList Params;
    // The comma inside ESTKIND_LIST is no separator here, because the quoting by CommaText()
    // covers the whole REFPARAMS entry.
    Params.Add("REFPARAMS=<REFS><REF CAPTION=\"x\" ESTKIND_LIST=\"1,2\" VERTREE_ID=\"51\" PARAM_ID=\"5\" "
               "DOCUMENTCLASS_ID=\"9\" KFSR_CODE_LIST=\"0104\" REFNAME=\"ZC_ASS_XL_REF\"/></REFS>");
    auto& Form = S.Open<TfrmAssExcelAddRef>("ZC_ASSREF_XL_REF", Params.CommaText());
    EXPECT_EQ(Form.cmbParam->Text(), "сумма");
    EXPECT_EQ(Form.edtEstKind->ValueText(), "1,2");
    EXPECT_EQ(Form.fr_BudgetCodesFilter->cmb_KFSR->ValueText(), "0104");
    EXPECT_EQ(Form.cds_Doc_CAPTION->AsString(),
              "Колонка из ЭД \"Справка об ассигнованиях\" Тип бланка расходов: Смета,Заявка Версия: "
              "Расходы 2015 Колонка: сумма");
    // The caption is still filled at this point, so the check reaches the emptied list and names
    // it.
    Form.edtEstKind->Clear();
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "Поле \"Тип бланка расходов\" должно быть заполнено");
}

} // namespace
