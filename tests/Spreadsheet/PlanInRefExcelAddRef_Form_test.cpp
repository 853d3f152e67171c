// The planned-income reference dialog: the caption it composes, the filter
// text that opens the PLANINREF list (periods within and across a year,
// codes, budget levels and consolidations), its checks, the exclusion of
// budget level and consolidation, the given KD codes and the saved dates.

#include "Spreadsheet/PlanInRefExcelAddRef_Form.h"

#include "AddRefTestKit.h"
#include "platform/sys/Planning_dm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace AddRefTestKit;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class PlanInRefDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Records are given as key, bar, caption. Choosing "8" later puts "Численность" into the
        // composed caption; a record without a bar has only its key.
        S.Records.Set("PLANINREFKIND", {"8|Численность"});
        S.Records.Set("PLANINREFSRC", {"6|Росстат"});
        S.Records.Set("FINSOURCE", {"1"});
        S.Records.Set("KESD", {"130"});
        S.Records.Set("KD", {"100", "200"});
        S.Records.Set("UNIT", {"2|чел."});
        S.Records.Set("BUDGLEVEL", {"3|Районы", "7|Поселения", "8|Прочие"});
        S.Records.Set("PLANINVAULTBUDGLEVEL", {"11|Консолидированный"});
        // Consolidation 11 has the flags 2, 3 and 5 set, which is where the filter text
        // BUDGLEVEL_ID=2;3;5 comes from. Its dates cover the year 2015, and the period question
        // compares the dialog's dates with them.
        PlanningDM().ndsPlVaultBudgLevel->PutXMLData(Xmlutils::LoadFromXML(
            R"(<LIST><L ID="11" CAPTION="Консолидированный" DATE_FROM="2015-01-01" DATE_TO="2015-12-31" )"
            R"(BUDGLEVEL_1="0" BUDGLEVEL_2="1" BUDGLEVEL_3="1" BUDGLEVEL_4="0" BUDGLEVEL_5="1" )"
            R"(BUDGLEVEL_6="0" BUDGLEVEL_7="0"/></LIST>)"));
    }
    // The data set belongs to the planning module and not to the fixture, so it is emptied here to
    // keep consolidation 11 out of later tests.
    void TearDown() override { PlanningDM().ndsPlVaultBudgLevel->Clear(); }

    TfrmPlanInRefExcelAddRef& OpenDialog(const std::string& Params = "") {
        return S.Open<TfrmPlanInRefExcelAddRef>("PLANINREF_XL_REF", Params);
    }
    static void SetDate(TfrmPlanInRefExcelAddRef& Form, TField* Field, TDateTime Value) {
        // A field can be written only while its data set is being edited, and several dates may be
        // set in a row, so Edit is called only for the first of them.
        if (!Form.cds_Doc->Editing())
            Form.cds_Doc->Edit();
        // A zero date stands for "no date" in the case tables. Writing it as a value would store
        // 30.12.1899 and leave the field filled, so the field is cleared to null instead.
        if (Value.Value == 0)
            Field->Clear();
        else
            Field->SetAsDateTime(Value);
    }
    // Kind, source, KVFO, KOSGU and a period of 2015.
    void FillRequired(TfrmPlanInRefExcelAddRef& Form) {
        S.Choose(Form.edtRefKind, "8");
        S.Choose(Form.edtRefSrc, "6");
        S.Choose(Form.ref_FSD, "1");
        S.Choose(Form.ref_KES, "130");
        // February to April 2015 lies inside the dates of consolidation 11, so a test that wants
        // the period question has to move a date itself.
        SetDate(Form, Form.cds_Doc_FROMDATE, EncodeDate(2015, 2, 1));
        SetDate(Form, Form.cds_Doc_TODATE, EncodeDate(2015, 4, 30));
    }
    TAddRefSession S;
};

TEST_F(PlanInRefDialogTest, CaptionIsComposedFromTheChoices) {
    TfrmPlanInRefExcelAddRef& Form = OpenDialog();
    EXPECT_EQ(Form.Caption(),
              "Добавление колонки из справочника \"Отчетные данные и иные сведения для прогноза\"");
    EXPECT_TRUE(Form.edtCaption->ReadOnly());
    S.Choose(Form.edtRefKind, "8");
    S.Choose(Form.edtRefSrc, "6");
    SetDate(Form, Form.cds_Doc_TODATE, EncodeDate(2015, 3, 31));
    // With only the end of the period set, the missing start shows as an empty date mask, so the
    // caption keeps its shape while the dialog is being filled.
    EXPECT_EQ(Form.cds_Doc_CAPTION->AsString(), "Численность, Росстат, с   .  .     по 31.03.2015");
    SetDate(Form, Form.cds_Doc_FROMDATE, EncodeDate(2015, 1, 1));
    SetDate(Form, Form.cds_Doc_ONDATE, EncodeDate(2015, 4, 15));
    EXPECT_EQ(Form.cds_Doc_CAPTION->AsString(),
              "Численность, Росстат, с 01.01.2015 по 31.03.2015 на дату 15.04.2015");
    // The automatic caption is a second wording: it names the source and the period in words and
    // leaves out the date 15.04.2015, although that date is set at this point.
    EXPECT_EQ(Form.GetAutoCaption(), "Численность, источник: Росстат, период с 01.01.2015 по 31.03.2015");
    // Kind, source and period are filled by now and KVFO is not, so the check stops at that field.
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "Поле \"КВФО\" должно быть заполнено");
}

TEST_F(PlanInRefDialogTest, FilterTextNamesThePeriod) {
    struct Case {
        const char* Name;
        TDateTime From;
        TDateTime Till;
        const char* Period;
    };
    // The months come from the two dates, the year from the start if there is one: December 2014
    // to January 2015 gives 12, 1 and YEAR=2014. With only the end set, 30.06.2015 supplies the
    // year as well. Without dates the period adds nothing to the text.
    const Case Cases[] = {
        {"within a year", EncodeDate(2015, 2, 1), EncodeDate(2015, 4, 30),
         ",PERIODFROM=2,PERIODTILL=4,YEAR=2015,DATE_FROM=2015-02-01,DATE_TILL=2015-04-30"},
        {"across a year end", EncodeDate(2014, 12, 1), EncodeDate(2015, 1, 31),
         ",PERIODFROM=12,PERIODTILL=1,YEAR=2014,DATE_FROM=2014-12-01,DATE_TILL=2015-01-31"},
        {"only the start", EncodeDate(2015, 5, 1), TDateTime(0),
         ",PERIODFROM=5,YEAR=2015,DATE_FROM=2015-05-01"},
        {"only the end", TDateTime(0), EncodeDate(2015, 6, 30),
         ",PERIODTILL=6,YEAR=2015,DATE_TILL=2015-06-30"},
        {"none", TDateTime(0), TDateTime(0), ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TfrmPlanInRefExcelAddRef& Form = OpenDialog();
        SetDate(Form, Form.cds_Doc_FROMDATE, C.From);
        SetDate(Form, Form.cds_Doc_TODATE, C.Till);
        EXPECT_EQ(Form.SourceListParams(), std::string("FROMEXCEL=1,CLEAR_FILTER=1") + C.Period);
    }
}

TEST_F(PlanInRefDialogTest, FilterTextNamesEveryChoiceInOrder) {
    TfrmPlanInRefExcelAddRef& Form = OpenDialog();
    FillRequired(Form);
    S.Choose(Form.edtUnit, "2");
    // The codes are entered with a comma, but the comma also separates the parameters of the
    // filter text, so the list goes out as REFKD=100;200.
    Form.ref_KD->SetValue(Variant("100,200"));
    SetDate(Form, Form.cds_Doc_ONDATE, EncodeDate(2015, 4, 15));
    S.Choose(Form.edtBudgLevel, "3");
    Form.chkIsConsBudget->SetChecked(true);
    // The order of the text is fixed and does not follow the order of the choices: the unit was
    // chosen after the source but stands before it. ONDATE is written as day.month.year, while
    // DATE_FROM and DATE_TILL are written year first.
    EXPECT_EQ(Form.SourceListParams(),
              "FROMEXCEL=1,CLEAR_FILTER=1,REFKIND=8,UNIT_ID=2,REFSRC=6,REFFSD=1,REFKES=130,"
              "REFKD=100;200,ONDATE=15.04.2015,PERIODFROM=2,PERIODTILL=4,YEAR=2015,"
              "DATE_FROM=2015-02-01,DATE_TILL=2015-04-30,BUDGLEVEL_ID=3,IS_CONSBUDGET=1");
}

TEST_F(PlanInRefDialogTest, FilterValuesAreQuotedWhereTheyNeedIt) {
    TfrmPlanInRefExcelAddRef& Form = OpenDialog();
    // The comma in "1,30" stays a comma here, unlike in the KD list, so the whole pair is quoted,
    // name included. A space has the same effect. KESD is set first, yet REFFSD comes first in the
    // text.
    Form.ref_KES->SetValue(Variant("1,30"));
    Form.ref_FSD->SetValue(Variant("2 3"));
    EXPECT_EQ(Form.SourceListParams(), "FROMEXCEL=1,CLEAR_FILTER=1,\"REFFSD=2 3\",\"REFKES=1,30\"");
}

TEST_F(PlanInRefDialogTest, ConsolidationNamesItsBudgetLevels) {
    TfrmPlanInRefExcelAddRef& Form = OpenDialog();
    // The box is checked before the consolidation is chosen. The choice must then take the mark
    // away and lock the box, which shows as IS_CONSBUDGET=0 below.
    Form.chkIsConsBudget->SetChecked(true);
    S.Choose(Form.edtVaultBudgLevel, "11");
    EXPECT_EQ(Form.SourceListParams(), "FROMEXCEL=1,CLEAR_FILTER=1,BUDGLEVEL_ID=2;3;5,IS_CONSBUDGET=0");
    EXPECT_FALSE(Form.chkIsConsBudget->Enabled());
    // The view action has to open the list with the same filter text that SourceListParams
    // returned above.
    Form.act_ViewSource->Execute();
    EXPECT_THAT(S.ListsShown,
                ElementsAre("PLANINREF FROMEXCEL=1,CLEAR_FILTER=1,BUDGLEVEL_ID=2;3;5,IS_CONSBUDGET=0"));
}

TEST_F(PlanInRefDialogTest, BudgetLevelAndConsolidationExcludeEachOther) {
    TfrmPlanInRefExcelAddRef& Form = OpenDialog();
    const std::string Message = "Указать можно значение только одного из полей \"Свод бюджетов разных "
                                "уровней\" или \"Уровень бюджета\".";
    S.Choose(Form.edtVaultBudgLevel, "11");
    try {
        S.Choose(Form.edtBudgLevel, "3");
        // Reached only when the choice raised nothing; without this line a missing exception would
        // not be reported as such.
        ADD_FAILURE() << "no exclusion";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), Message);
    }
    // The refused choice is undone: the field just chosen is empty again, and the one chosen
    // earlier keeps its value.
    EXPECT_TRUE(Form.edtBudgLevel->IsEmpty());
    EXPECT_EQ(Form.edtVaultBudgLevel->ValueText(), "11");
    // Once the consolidation is cleared the level can be chosen, and the exclusion is then tried
    // from the other side.
    Form.edtVaultBudgLevel->Clear();
    S.Choose(Form.edtBudgLevel, "3");
    EXPECT_TRUE(Form.chkIsConsBudget->Enabled());
    try {
        S.Choose(Form.edtVaultBudgLevel, "11");
        ADD_FAILURE() << "no exclusion";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), Message);
    }
    EXPECT_TRUE(Form.edtVaultBudgLevel->IsEmpty());
    EXPECT_EQ(Form.edtBudgLevel->ValueText(), "3");
}

TEST_F(PlanInRefDialogTest, ChecksOfPeriodAndBudgetLevel) {
    struct Case {
        const char* Name;
        TDateTime From;
        TDateTime Till;
        const char* Level;
        const char* Message;
    };
    // A period whose start equals its end is accepted; only a later start is refused. Levels 7 and
    // 8 can both be picked from the list, but the check lets 7 pass and stops at 8.
    const Case Cases[] = {
        {"period reversed", EncodeDate(2015, 5, 1), EncodeDate(2015, 4, 30), "",
         "Дата начала периода не может быть более поздней, чем дата окончания периода."},
        {"level 8", EncodeDate(2015, 2, 1), EncodeDate(2015, 4, 30), "8",
         "Указан недопустимый уровень бюджета."},
        {"level 7", EncodeDate(2015, 2, 1), EncodeDate(2015, 4, 30), "7", ""},
        {"one day", EncodeDate(2015, 2, 1), EncodeDate(2015, 2, 1), "", ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TfrmPlanInRefExcelAddRef& Form = OpenDialog();
        // The required fields are filled first, otherwise the message about an empty field would
        // come instead of the one under test. The dates of the case then replace the default ones.
        FillRequired(Form);
        SetDate(Form, Form.cds_Doc_FROMDATE, C.From);
        SetDate(Form, Form.cds_Doc_TODATE, C.Till);
        // An empty text leaves the level unchosen.
        if (*C.Level)
            S.Choose(Form.edtBudgLevel, C.Level);
        EXPECT_EQ(TAddRefSession::CheckMessage(Form), C.Message);
    }
}

TEST_F(PlanInRefDialogTest, PeriodOutsideTheConsolidationIsAsked) {
    struct Case {
        const char* Name;
        TDateTime From;
        int Answer;
        const char* Message;
    };
    // The consolidation starts on 01.01.2015, and that day still counts as inside. One day earlier
    // the user is asked: OK lets the check pass with an empty message, Cancel ends it as
    // "<abort>".
    const Case Cases[] = {
        {"inside", EncodeDate(2015, 1, 1), 0, ""},
        {"a day before, continued", EncodeDate(2014, 12, 31), IDOK, ""},
        {"a day before, cancelled", EncodeDate(2014, 12, 31), IDCANCEL, "<abort>"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TfrmPlanInRefExcelAddRef& Form = OpenDialog();
        FillRequired(Form);
        S.Choose(Form.edtVaultBudgLevel, "11");
        SetDate(Form, Form.cds_Doc_FROMDATE, C.From);
        // An answer is prepared only where a question is expected; 0 means that none is.
        if (C.Answer != 0)
            S.User.AnswerMessage(C.Answer,
                                 "Период действия консолидации данных не соответстствует значению поля "
                                 "\"Период с\" \"по\" окна запроса. Продолжить?",
                                 ScriptedUser::TextMatch::Exact);
        EXPECT_EQ(TAddRefSession::CheckMessage(Form), C.Message);
        // No answer left over proves that the question was really shown in the cases that prepared
        // one.
        EXPECT_EQ(S.User.PendingAnswers(), 0);
    }
}

TEST_F(PlanInRefDialogTest, ColumnTextCarriesTheOwnAttributes) {
    TfrmPlanInRefExcelAddRef& Form = OpenDialog("KD_CODE=101");
    FillRequired(Form);
    S.Choose(Form.edtBudgLevel, "3");
    // The state of this box is stored as GROUP_KVD, as the column text below and the reopened
    // column in the next test both show.
    Form.chkGroupKESD->SetChecked(true);
    EXPECT_FALSE(Form.ref_KD->Enabled());
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "");
    // The caption holds commas and is therefore quoted. The unit and the ONDATE date were not
    // filled and have no entry, while an unchecked box is written as 0.
    EXPECT_EQ(S.ColumnParams(),
              "\"CAPTION=Численность, Росстат, с 01.02.2015 по 30.04.2015\",KD_CODE=101,REFKIND_ID=8,"
              "REFSRC_ID=6,FSD_ID=1,KESD_CODE=130,FROMDATE=2015-02-01,TODATE=2015-04-30,GROUP_KVD=1,"
              "INCLUDECHILDTERRITORIES=0,BUDGLEVEL=3,IS_CONSBUDGET=0,REFNAME=PLANINREF_XL_REF");
    Form.ref_KD->SetValue(Variant("200"));
    Form.cds_Doc->Edit();
    Form.cds_Doc_KD_CODE->SetAsString("200");
    // The commas on both sides make the match cover the whole parameter, so a longer code that
    // merely begins with 200 would not pass.
    EXPECT_THAT(S.ColumnParams(), HasSubstr(",KD_CODE=200,"));
}

TEST_F(PlanInRefDialogTest, ReopenedColumnShowsTheAutomaticCaption) {
    TStringList Params;
    Params.Add("REFPARAMS=<REFS><REF CAPTION=\"Старый\" REFKIND_ID=\"8\" REFSRC_ID=\"6\" FSD_ID=\"1\" "
               "KESD_CODE=\"130\" FROMDATE=\"2015-02-01\" TODATE=\"2015-04-30\" GROUP_KVD=\"1\" "
               "INCLUDECHILDTERRITORIES=\"1\" BUDGLEVEL=\"7\" IS_CONSBUDGET=\"1\" "
               "REFNAME=\"PLANINREF_XL_REF\"/></REFS>");
    // CommaText quotes the XML and doubles its quotation marks, so the whole REFS text arrives as
    // a single parameter.
    TfrmPlanInRefExcelAddRef& Form = OpenDialog(Params.CommaText());
    // The stored caption "Старый" is not shown; the dialog composes the automatic wording from the
    // stored fields. Changing a date further down switches it to the short wording.
    EXPECT_EQ(Form.cds_Doc_CAPTION->AsString(),
              "Численность, источник: Росстат, период с 01.02.2015 по 30.04.2015");
    EXPECT_TRUE(Form.chkGroupKESD->Checked());
    EXPECT_TRUE(Form.chkIncludeChildTerritories->Checked());
    EXPECT_TRUE(Form.chkIsConsBudget->Checked());
    EXPECT_TRUE(Form.chkIsConsBudget->Enabled());
    EXPECT_EQ(Form.edtBudgLevel->ValueText(), "7");
    SetDate(Form, Form.cds_Doc_ONDATE, EncodeDate(2015, 5, 5));
    EXPECT_EQ(Form.cds_Doc_CAPTION->AsString(),
              "Численность, Росстат, с 01.02.2015 по 30.04.2015 на дату 05.05.2015");
}

TEST_F(PlanInRefDialogTest, SavedDatesComeBackWithTheCaption) {
    {
        TfrmPlanInRefExcelAddRef& Form = OpenDialog();
        FillRequired(Form);
        // Closing with true saves the values. The second dialog runs in the same session and must
        // show the period, kind and source again, while ONDATE, never filled, stays null.
        TAddRefSession::Close(Form, true);
    }
    TfrmPlanInRefExcelAddRef& Form = OpenDialog();
    EXPECT_EQ(Form.cds_Doc_FROMDATE->AsDateTime().Value, EncodeDate(2015, 2, 1).Value);
    EXPECT_EQ(Form.cds_Doc_TODATE->AsDateTime().Value, EncodeDate(2015, 4, 30).Value);
    EXPECT_TRUE(Form.cds_Doc_ONDATE->IsNull());
    EXPECT_EQ(Form.edtRefKind->ValueText(), "8");
    EXPECT_EQ(Form.cds_Doc_CAPTION->AsString(), "Численность, Росстат, с 01.02.2015 по 30.04.2015");
}

} // namespace
