// The add-column dialogs of reference books and of the grant workstation:
// indicator values (the indicator list of a fund and type), source data (the
// period of each date kind, the caption, the source list opened on the
// column), the grant workstation (the fund's parts after the fixed columns)
// and investment projects.

#include "AddRefTestKit.h"
#include "Spreadsheet/ARMFFPExcelAddRef_Form.h"
#include "Spreadsheet/ParamValExcelAddRef_Form.h"
#include "Spreadsheet/SrcParamValExcelAddRef_Form.h"
#include "Spreadsheet/ZCInvProjExcelAddRef_Form.h"
#include "platform/db/Nstringutils.h"
#include "platform/sys/Planning_dm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace AddRefTestKit;
using ::testing::ElementsAre;

// Copies the texts in list order, so a test can compare the whole list, its order and its length
// in one expectation.
std::vector<std::string> Items(const TComboBox* Box) {
    std::vector<std::string> Result;
    for (int I = 0; I < Box->Items()->Count(); ++I)
        Result.push_back(Box->Items()->Strings(I));
    return Result;
}

// ---- Indicator values ----

class ParamValDialogTest : public ::testing::Test {
protected:
    // ndsZCFund supplies the indicator captions of fund 5, while the picker records supply the
    // names shown in the caption. The empty places in INP_CAPTION matter: the list skips them, but
    // the numbering counts them, so "Налог" is the third text and still indicator 5.
    void SetUp() override {
        PlanningDM().ndsZCFund->PutXMLData(Xmlutils::LoadFromXML(
            R"(<LIST><F ID="5" CAPTION="ФФП" IBR_CAPTION="ИБР-2015" INP_CAPTION="Доходы;Расходы;;;Налог"/></LIST>)"));
        S.Records.Set("ZC_PARAMVALTYPE", {"1|ИБР", "2|ИНП", "3|Коэффициенты"});
        S.Records.Set("ZC_FUND", {"5|ФФП"});
        S.Records.Set("ZC_VER", {"3|Версия 2015"});
    }
    // The data set hangs on PlanningDM() and not on the fixture, so it would outlive the test and
    // offer its fund to the next one.
    void TearDown() override { PlanningDM().ndsZCFund->Clear(); }

    // Opens a new dialog of the session and fills in all that the indicator list depends on,
    // leaving the indicator itself unchosen. The tests start from that state, where the
    // "Показатель" check is the one still failing.
    TfrmParamValExcelAddRef& OpenChosen(const std::string& Type) {
        TfrmParamValExcelAddRef& Form = S.Open<TfrmParamValExcelAddRef>("PARAMVAL_XL_REF");
        S.Choose(Form.cmbParamValType, Type);
        S.Choose(Form.edtZCFund, "5");
        S.Choose(Form.edtZCVer, "3");
        return Form;
    }
    TAddRefSession S;
};

// Type 1 gives the fund's IBR_CAPTION followed by the fixed "ИБР"; type 2 gives the non-empty
// parts of INP_CAPTION followed by the fixed "ИНП" and "НП"; type 3 has no indicators, so its list
// must be empty.
TEST_F(ParamValDialogTest, IndicatorListFollowsTypeFundAndVersion) {
    struct Case {
        const char* Type;
        // Inside the struct this member hides the function Items; the loop below stands outside
        // that scope, so there Items(...) is the function and C.Items the expected list.
        std::vector<std::string> Items;
    };
    const Case Cases[] = {
        {"1", {"ИБР-2015", "ИБР"}},
        {"2", {"Доходы", "Расходы", "Налог", "ИНП", "НП"}},
        {"3", {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Type);
        EXPECT_EQ(Items(OpenChosen(C.Type).cmbParam), C.Items);
    }
}

// The stored PARAM_ID is not the position in the list. Entry 4 is the fixed "НП", stored as -3.
// Entry 2 is "Налог", the fifth place of "Доходы;Расходы;;;Налог", stored as 5.
TEST_F(ParamValDialogTest, ChosenIndicatorGivesItsNumber) {
    TfrmParamValExcelAddRef& Form = OpenChosen("2");
    TAddRefSession::ChooseItem(Form.cmbParam, 4);
    EXPECT_EQ(Form.cds_Doc_CAPTION->AsString(), "ИНП Фонд: ФФП Версия: Версия 2015 Показатель: НП");
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "");
    // The column text is comma text: the CAPTION item holds spaces and so stands in quotes as a
    // whole, while the items without spaces stand bare.
    EXPECT_EQ(S.ColumnParams(),
              "\"CAPTION=ИНП Фонд: ФФП Версия: Версия 2015 Показатель: НП\",ZC_PARAMVALTYPE_ID=2,"
              "ZC_FUND_ID=5,ZC_VER_ID=3,PARAM_ID=-3,REFNAME=PARAMVAL_XL_REF");
    TAddRefSession::ChooseItem(Form.cmbParam, 2);
    EXPECT_THAT(S.ColumnParams(), ::testing::HasSubstr(",PARAM_ID=5,"));
}

// Works backwards through the checks. First the indicator alone is lacking; then the fund is
// emptied as well and its message must win over the indicator's; last the type is emptied and its
// message must win over both.
TEST_F(ParamValDialogTest, ChecksComeInOrder) {
    TfrmParamValExcelAddRef& Form = OpenChosen("2");
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "Заполните поле \"Показатель\".");
    Form.edtZCFund->Clear();
    // The indicators belong to the fund, so emptying the fund must empty the list too, or an
    // indicator of the former fund could still be chosen.
    EXPECT_TRUE(Items(Form.cmbParam).empty());
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "Поле \"Фонд\" должно быть заполнено");
    Form.cmbParamValType->Clear();
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "Поле \"Cправочник\" должно быть заполнено");
}

// Runs the numbering the other way, from the stored PARAM_ID to the list entry: 2 finds "Расходы"
// and -3 finds "НП". Number 4 is an empty place of INP_CAPTION, so nothing gets chosen and the
// check asks for the indicator again.
TEST_F(ParamValDialogTest, ReopenedColumnChoosesItsIndicator) {
    struct Case {
        const char* ParamID;
        const char* Chosen;
        const char* Check;
    };
    const Case Cases[] = {
        {"2", "Расходы", ""},
        {"-3", "НП", ""},
        {"4", "", "Заполните поле \"Показатель\"."},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.ParamID);
        TStringList Params;
        // The stored column reaches the dialog as one REFPARAMS item. CommaText quotes it, because
        // the XML has spaces and quotes of its own and would otherwise fall apart into several
        // items.
        Params.Add(std::string("REFPARAMS=<REFS><REF CAPTION=\"x\" ZC_PARAMVALTYPE_ID=\"2\" "
                               "ZC_FUND_ID=\"5\" ZC_VER_ID=\"3\" PARAM_ID=\"") +
                   C.ParamID + "\" REFNAME=\"PARAMVAL_XL_REF\"/></REFS>");
        TfrmParamValExcelAddRef& Form = S.Open<TfrmParamValExcelAddRef>("PARAMVAL_XL_REF", Params.CommaText());
        EXPECT_EQ(Form.cmbParam->Text(), C.Chosen);
        // The stored caption "x" gives way to one formed from the choices. With no indicator that
        // caption ends at "Показатель:", and Trim takes the trailing space off the expected text
        // to match.
        EXPECT_EQ(Form.cds_Doc_CAPTION->AsString(),
                  Trim(std::string("ИНП Фонд: ФФП Версия: Версия 2015 Показатель: ") + C.Chosen));
        EXPECT_EQ(TAddRefSession::CheckMessage(Form), C.Check);
    }
}

// ---- Source data ----

class SrcParamValDialogTest : public ::testing::Test {
protected:
    // Each record is "ID|name". The unit's name ends in a point of its own, and the caption adds
    // another, hence the "чел.." in the expected captions.
    void SetUp() override {
        S.Records.Set("ZC_SRCREFKIND", {"4|Группа"});
        S.Records.Set("PLANINREFSRC", {"6|Росстат"});
        S.Records.Set("PLANINREFKIND", {"8|Численность"});
        S.Records.Set("UNIT", {"2|чел."});
    }
    TfrmSrcParamValExcelAddRef& OpenDialog() {
        return S.Open<TfrmSrcParamValExcelAddRef>("SRCPARAMVAL_XL_REF");
    }
    // Puts the date both into the frame and into the SRC_DATE field, so the control and the record
    // agree. Edit comes before the field is written, since a data set takes field values only
    // while it is being edited.
    static void SetKindAndDate(TfrmSrcParamValExcelAddRef& Form, int Kind, TDateTime Date) {
        Form.frDateKind1->grpDateKind->SetItemIndex(Kind);
        Form.frDateKind1->SetDate(Date);
        Form.cds_Doc->Edit();
        Form.cds_Doc_SRC_DATE->SetAsDateTime(Date);
    }
    TAddRefSession S;
};

// With nothing stored or saved the dialog starts on the day kind, the date 16.03.2015 and the
// first territory button. The automatic caption keeps its frame around the missing parts: an empty
// kind leaves the leading space, a missing source reads "не указан", and a missing unit leaves ",
// .".
TEST_F(SrcParamValDialogTest, NewDialogTakesTheDayKindAndTheWorkingDate) {
    TfrmSrcParamValExcelAddRef& Form = OpenDialog();
    EXPECT_EQ(Form.frDateKind1->grpDateKind->ItemIndex(), TfrDateKind::dkDay);
    EXPECT_EQ(Form.cds_Doc_SRC_DATE->AsDateTime().Value, EncodeDate(2015, 3, 16).Value);
    EXPECT_EQ(Form.rgTerritory->ItemIndex(), 0);
    EXPECT_EQ(Form.GetAutoCaption(), " за 16.03.2015 по данным не указан, .");
}

// The date kind widens one date into a period with both ends included: 1 April 2015 as a quarter
// becomes 2015-04-01 to 2015-06-30, while 17 March as a day starts and ends on itself. Choices not
// made, here the source kind, the source and the unit, leave no item in the text.
TEST_F(SrcParamValDialogTest, SourceListOpensOnThePeriodOfTheDateKind) {
    struct Case {
        const char* Name;
        int Kind;
        TDateTime Date;
        const char* Period;
    };
    const Case Cases[] = {
        {"month", TfrDateKind::dkMonth, EncodeDate(2015, 3, 1), "DATE_FROM=2015-03-01,DATE_TILL=2015-03-31"},
        {"day", TfrDateKind::dkDay, EncodeDate(2015, 3, 17), "DATE_FROM=2015-03-17,DATE_TILL=2015-03-17"},
        {"year", TfrDateKind::dkYear, EncodeDate(2015, 1, 1), "DATE_FROM=2015-01-01,DATE_TILL=2015-12-31"},
        {"quarter", TfrDateKind::dkQuarter, EncodeDate(2015, 4, 1), "DATE_FROM=2015-04-01,DATE_TILL=2015-06-30"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A new dialog for each case, so the kind and date of one period cannot carry over into
        // the next.
        TfrmSrcParamValExcelAddRef& Form = OpenDialog();
        SetKindAndDate(Form, C.Kind, C.Date);
        S.Choose(Form.edtPlanInRefKind, "8");
        EXPECT_EQ(Form.SourceListParams(),
                  std::string("FROMEXCEL=1,YEAR=2015,") + C.Period + ",PLANINREFKIND_ID=8");
    }
}

// With all four references chosen, their IDs must stand in this fixed order around the year and
// the period. The territory adds a tail for button 1 and none for the other two.
TEST_F(SrcParamValDialogTest, SourceListParametersNameEveryChoice) {
    TfrmSrcParamValExcelAddRef& Form = OpenDialog();
    SetKindAndDate(Form, TfrDateKind::dkDay, EncodeDate(2015, 3, 17));
    S.Choose(Form.edtZCSrcRefKind, "4");
    S.Choose(Form.edtPlanInRefSrc, "6");
    S.Choose(Form.edtPlanInRefKind, "8");
    S.Choose(Form.edtUnit, "2");
    struct Case {
        int Territory;
        const char* Tail;
    };
    // Button 1 goes first so that the step to 0 also shows FORALLBUDGETS disappearing again, and
    // not merely never having been added.
    for (const Case& C : {Case{1, ",FORALLBUDGETS=1"}, Case{0, ""}, Case{2, ""}}) {
        SCOPED_TRACE(C.Territory);
        Form.rgTerritory->SetItemIndex(C.Territory);
        EXPECT_EQ(Form.SourceListParams(),
                  std::string("FROMEXCEL=1,ZC_SRCREFKIND_ID=4,PLANINREFSRC_ID=6,YEAR=2015,"
                              "DATE_FROM=2015-03-17,DATE_TILL=2015-03-17,PLANINREFKIND_ID=8,UNIT_ID=2") +
                      C.Tail);
        // The column itself stores the raw button number for all three territories, and the date
        // kind as a number, 2 for the day. ReopenedColumnShowsItsKindAndDate reads the same two
        // attributes back.
        EXPECT_THAT(S.ColumnParams(),
                    ::testing::HasSubstr(",DATE_KIND=2,FORM_TERRITORY=" + IntToStr(C.Territory) +
                                         ",REFNAME=SRCPARAMVAL_XL_REF"));
    }
}

// Adds the choices one by one and watches the matching part of the caption fill in. The texts are
// compared exactly, so the separators around the parts still missing are part of the expectation.
TEST_F(SrcParamValDialogTest, CaptionNamesKindPeriodSourceAndUnit) {
    TfrmSrcParamValExcelAddRef& Form = OpenDialog();
    SetKindAndDate(Form, TfrDateKind::dkMonth, EncodeDate(2015, 3, 1));
    S.Choose(Form.edtPlanInRefKind, "8");
    EXPECT_EQ(Form.GetAutoCaption(), "Численность за Март 2015 г. по данным не указан, .");
    S.Choose(Form.edtPlanInRefSrc, "6");
    EXPECT_EQ(Form.GetAutoCaption(), "Численность за Март 2015 г. по данным Росстат, .");
    S.Choose(Form.edtUnit, "2");
    EXPECT_EQ(Form.cds_Doc_CAPTION->AsString(), "Численность за Март 2015 г. по данным Росстат, чел..");
    // Nothing but the date kind changes here, and the caption field must follow at once: "Март
    // 2015 г." shrinks to "2015 г." while the source and unit stay.
    Form.frDateKind1->grpDateKind->SetItemIndex(TfrDateKind::dkYear);
    EXPECT_EQ(Form.cds_Doc_CAPTION->AsString(), "Численность за 2015 г. по данным Росстат, чел..");
}

// Builds a chain of owners, Holder, Opener, Book and then the dialog, because the list is kept
// among the children of the object that owns the book's opener. An object already registered there
// for the same parameters must be dropped before the list is shown.
TEST_F(SrcParamValDialogTest, ViewSourceOpensTheListAndDropsAStaleOne) {
    // The book's opener (a grant workstation) is a child of the holder.
    TfrmSrcParamValExcelAddRef* Form = nullptr;
    ComPtr<IClientObject> Holder = S.Kernel.CreateTopLevelObject("OPENER", "");
    ComPtr<IReference> Grant = S.Kernel.CreateChildObject("ZC_FUND", Holder.Get(), "grant", "");
    S.Kernel.RegisterClass("ZC_FFPGRANT", [this] {
        return ComPtr<IClientObject>(MakeComObject<TOpenerModule>(&S.Events));
    });
    ComPtr<IClientObject> Opener = S.Kernel.CreateTopLevelObject("ZC_FFPGRANT", "");
    // CreateTopLevelObject takes no owner, so the link from the opener up to the holder has to be
    // set by hand; the action needs it to reach the holder.
    Opener->SetOwner(Holder.Get());
    Serve<TRecordsPicker>(S.Kernel, "BOOK");
    ComPtr<IReference> Book = S.Kernel.CreateChildObject("BOOK", Opener.Get(), "ZC_EXCELDOC", "");
    // CreateChildObject hands back an IReference, but the next call needs an IClientObject as the
    // owner. The book is therefore fetched again under its child name.
    ComPtr<IClientObject> BookObj = Opener->Get_Children("ZC_EXCELDOC");
    ASSERT_TRUE(BookObj);
    ComPtr<IReference> Dialog =
        S.Kernel.CreateChildObject("SRCPARAMVAL_XL_REF", BookObj.Get(), "NewRef", "");
    Form = FormOf<TfrmSrcParamValExcelAddRef>(Dialog.Get());
    ASSERT_NE(Form, nullptr);
    SetKindAndDate(*Form, TfrDateKind::dkDay, EncodeDate(2015, 3, 17));
    // Taken after the kind and date are set, since these parameters become part of the child's
    // name; a later change would make the planted name and the one the action looks for differ.
    const std::string P = Form->SourceListParams();
    // Which object is planted does not matter, only its name: the class, a colon and the full
    // parameter text.
    Holder->Set_Children("ZC_SRCPARAMVAL:" + P, Grant.Get());
    Form->act_ViewSource->Execute();
    EXPECT_FALSE(Holder->Get_Children("ZC_SRCPARAMVAL:" + P));
    // The list must be shown once, with the very parameters that named the dropped child.
    EXPECT_THAT(S.ListsShown, ElementsAre("ZC_SRCPARAMVAL " + P));
}

// DATE_KIND 1 is the month, so 1 July 2014 reads "Июль 2014 г.". The stored column names no
// source, and the empty check message shows that a column may be accepted without one.
TEST_F(SrcParamValDialogTest, ReopenedColumnShowsItsKindAndDate) {
    TStringList Params;
    // The date text is made by the library's own conversion, so the test does not fix the stored
    // date format by hand.
    Params.Add("REFPARAMS=<REFS><REF CAPTION=\"x\" SRC_DATE=\"" +
               Nstringutils::DateTimeToNString(EncodeDate(2014, 7, 1)) +
               "\" PLANINREFKIND_ID=\"8\" UNIT_ID=\"2\" DATE_KIND=\"1\" FORM_TERRITORY=\"2\" "
               "REFNAME=\"SRCPARAMVAL_XL_REF\"/></REFS>");
    TfrmSrcParamValExcelAddRef& Form =
        S.Open<TfrmSrcParamValExcelAddRef>("SRCPARAMVAL_XL_REF", Params.CommaText());
    EXPECT_EQ(Form.frDateKind1->grpDateKind->ItemIndex(), TfrDateKind::dkMonth);
    EXPECT_EQ(Form.rgTerritory->ItemIndex(), 2);
    EXPECT_EQ(Form.cds_Doc_CAPTION->AsString(), "Численность за Июль 2014 г. по данным не указан, чел..");
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "");
}

// A DATE_KIND that is not a number must not fall back to some default kind: the conversion error
// has to travel out through Open to the caller.
TEST_F(SrcParamValDialogTest, StoredDateKindThatIsNoNumberFailsTheOpening) {
    TStringList Params;
    Params.Add("REFPARAMS=<REFS><REF CAPTION=\"x\" DATE_KIND=\"месяц\"/></REFS>");
    EXPECT_THROW(S.Open<TfrmSrcParamValExcelAddRef>("SRCPARAMVAL_XL_REF", Params.CommaText()),
                 EConvertError);
}

// Choices made in a dialog closed with true become the starting values of the next new one, in
// place of the defaults that NewDialogTakesTheDayKindAndTheWorkingDate expects.
TEST_F(SrcParamValDialogTest, SavedChoicesComeBack) {
    {
        // The inner block ends the life of this reference along with the dialog, so the checks
        // below can only reach the second one.
        TfrmSrcParamValExcelAddRef& Form = OpenDialog();
        SetKindAndDate(Form, TfrDateKind::dkMonth, EncodeDate(2014, 11, 1));
        S.Choose(Form.edtPlanInRefKind, "8");
        S.Choose(Form.edtUnit, "2");
        Form.rgTerritory->SetItemIndex(1);
        TAddRefSession::Close(Form, true);
    }
    TfrmSrcParamValExcelAddRef& Form = OpenDialog();
    EXPECT_EQ(Form.frDateKind1->grpDateKind->ItemIndex(), TfrDateKind::dkMonth);
    EXPECT_EQ(Form.cds_Doc_SRC_DATE->AsDateTime().Value, EncodeDate(2014, 11, 1).Value);
    EXPECT_EQ(Form.cds_Doc_PLANINREFKIND_ID->AsString(), "8");
    EXPECT_EQ(Form.rgTerritory->ItemIndex(), 1);
    EXPECT_EQ(Form.edtCaption->Text(), "Численность за Ноябрь 2014 г. по данным не указан, чел..");
}

// ---- Grant workstation ----

class ARMFFPDialogTest : public ::testing::Test {
protected:
    // The server answers by fund: five parts for fund 5, one for fund 6. Part 2 has a blank
    // caption and must not reach the list. Always lets a fund be asked for again without using up
    // the reply.
    void SetUp() override {
        S.Records.Set("ZC_FUND", {"5|ФФП", "6|Второй"});
        S.Records.Set("ZC_VER", {"3|Версия 2015"});
        const auto Part = [](int Row, const std::string& Caption) {
            return "<R TAB=\"0\" CONTROL_ROW=\"" + IntToStr(Row) +
                   "\" CONTROL_COL=\"1\" CONTROL_CLASSNAME=\"TTzMaskEdit\" CONTROL_VALUE=\"" + Caption + "\"/>";
        };
        S.Server.On().Name("ZC_FFPGRANT").Action("get_fund_parts_xml").Attr("ZC_FUND", "5").Always()
            .Reply("<ZC_FFPGRANT><ZC_FUND_LINE2>" + Part(1, "Первая") + Part(2, " ") + Part(3, "Третья") +
                   Part(4, "Четвертая") + Part(5, "Пятая") + "</ZC_FUND_LINE2></ZC_FFPGRANT>");
        S.Server.On().Name("ZC_FFPGRANT").Action("get_fund_parts_xml").Attr("ZC_FUND", "6").Always()
            .Reply("<ZC_FFPGRANT><ZC_FUND_LINE2>" + Part(1, "Единственная") + "</ZC_FUND_LINE2></ZC_FFPGRANT>");
    }
    TAddRefSession S;
};

// The list is six fixed columns and then the fund's named parts. Choosing another fund must
// replace the parts and leave the fixed head as it was.
TEST_F(ARMFFPDialogTest, FundPartsFollowTheFixedColumns) {
    TfrmARMFFPExcelAddRef& Form = S.Open<TfrmARMFFPExcelAddRef>("ARM_FFP_XL_REF");
    S.Choose(Form.edtZCFund, "5");
    const std::vector<std::string> Fixed = {
        "Бюджетная обеспеченность",
        "Уровень расчетной бюджетной обеспеченности после распределения дотаций из ФФП",
        "Объем дотаций", "Средства по дополнительному нормативу - итого", "Отрицательный трансферт",
        "Объем фонда"};
    std::vector<std::string> Expected = Fixed;
    for (const char* Part : {"Первая", "Третья", "Четвертая", "Пятая"})
        Expected.push_back(Part);
    EXPECT_EQ(Items(Form.cmbParam), Expected);
    S.Choose(Form.edtZCVer, "3");
    // Entries 0 to 5 are fixed, "Первая" is 6 and "Третья" is 7. PARAM_ID stores that list
    // position: the blank part 2 takes no number, so "Третья" is 7 although its CONTROL_ROW is 3.
    TAddRefSession::ChooseItem(Form.cmbParam, 7);
    EXPECT_EQ(Form.cds_Doc_CAPTION->AsString(),
              "АРМ \"Расчет дотаций из ФФП\" Фонд: ФФП Версия: Версия 2015 Итоговая сумма дотации: Третья");
    // The caption has quotes of its own, which comma text doubles inside the quoted item.
    EXPECT_EQ(S.ColumnParams(),
              "\"CAPTION=АРМ \"\"Расчет дотаций из ФФП\"\" Фонд: ФФП Версия: Версия 2015 Итоговая сумма "
              "дотации: Третья\",ZC_FUND_ID=5,ZC_VER_ID=3,PARAM_ID=7,GROUP=0,REFNAME=ARM_FFP_XL_REF");
    S.Choose(Form.edtZCFund, "6");
    Expected = Fixed;
    Expected.push_back("Единственная");
    EXPECT_EQ(Items(Form.cmbParam), Expected);
}

// Meets the checks in their order by satisfying one at a time: caption, column, fund, version. A
// typed caption is enough to get past the first, before anything is chosen.
TEST_F(ARMFFPDialogTest, FixedColumnCaptionAndChecks) {
    TfrmARMFFPExcelAddRef& Form = S.Open<TfrmARMFFPExcelAddRef>("ARM_FFP_XL_REF");
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "Поле \"Заголовок\" должно быть заполнено");
    TAddRefSession::TypeCaption(Form, "Свой");
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "Не указана колонка.");
    TAddRefSession::ChooseItem(Form.cmbParam, 2);
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "Не указан фонд.");
    S.Choose(Form.edtZCFund, "5");
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "Не указана версия зелькора.");
    S.Choose(Form.edtZCVer, "3");
    // The typed caption is emptied before the column is chosen again, and the caption is then the
    // automatic one. A fixed column is worded "Колонка из АРМ ... Колонка:", unlike a part, which
    // reads "Итоговая сумма дотации:".
    TAddRefSession::TypeCaption(Form, "");
    TAddRefSession::ChooseItem(Form.cmbParam, 2);
    EXPECT_EQ(Form.cds_Doc_CAPTION->AsString(),
              "Колонка из АРМ \"Расчет дотаций из ФФП\" Фонд: ФФП Версия: Версия 2015 Колонка: Объем дотаций");
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "");
}

// The stored 9 is a list position: six fixed columns, then "Первая" 6, "Третья" 7, "Четвертая" 8
// and "Пятая" 9. The parts must therefore be loaded for the stored fund before the entry can be
// found.
TEST_F(ARMFFPDialogTest, ReopenedColumnChoosesItsPart) {
    TStringList Params;
    Params.Add("REFPARAMS=<REFS><REF CAPTION=\"x\" ZC_FUND_ID=\"5\" ZC_VER_ID=\"3\" PARAM_ID=\"9\" "
               "GROUP=\"1\" REFNAME=\"ARM_FFP_XL_REF\"/></REFS>");
    TfrmARMFFPExcelAddRef& Form = S.Open<TfrmARMFFPExcelAddRef>("ARM_FFP_XL_REF", Params.CommaText());
    EXPECT_EQ(Form.cmbParam->Text(), "Пятая");
    EXPECT_TRUE(Form.chkGroup->Checked());
}

// ---- Investment projects ----

TEST(InvProjDialog, ColumnTextHoldsCaptionPropertyAndRefName) {
    // Choosing the property is enough for a complete column: its name becomes the caption as it
    // stands, quoted for its space, with no words added around it.
    TAddRefSession S;
    S.Records.Set("PL_OBJPROP", {"7|Площадь здания"});
    TZCInvProjExcelAddRefForm& Form = S.Open<TZCInvProjExcelAddRefForm>("ZC_INVPROJ_XL_REF");
    S.Choose(Form.edtPLObjProp, "7");
    EXPECT_EQ(S.ColumnParams(), "\"CAPTION=Площадь здания\",PL_OBJPROP_ID=7,REFNAME=ZC_INVPROJ_XL_REF");
}

} // namespace
