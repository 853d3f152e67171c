/*
 * These tests run a legacy workbook through TCCCalcTableConverter and check the sheet XML that
 * comes out. A TCCWorksheetExpounder reads the book, a TCCObsoleteDataEqualizer holds the book's
 * parameters and the new template's name, and the converter joins both with the owner's sheet.
 * Columns that the sheet lacks are requested from function dialogs, which the rig answers by
 * script; the rig also records the dialog calls and the messages shown to the user. The later
 * tests take formula translation alone, first on a small book of user columns and then on bare
 * function names. The template names live in the global system parameters, so they must be set
 * before a conversion and cleared after it.
 */
#include "ConversionRig.h"
#include "LegacyBookFixture.h"

#include "Analysis/CCErrors.h"
#include "Spreadsheet/CCCalcTableConverter_Object.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// SetUp registers this text as the system parameter of the income template, and the tests pass the
// same text as the new template, so the two have to stay equal.
constexpr const char* NoDiff = "Доходы без разделения";

// The order matters: the values of a row in NoDiffSheet are given in this order, so {"1", "2",
// "10", "100"} means receiver 1, payer 2, territory 10 and code 100.
const std::vector<std::string> IncomeRowDimensions = {"Получатель", "Плательщик", "Территория", "Доп. КД"};

// The owner's empty sheet of the income template for the two rows of the fixture book.
TSheetSpec NoDiffSheet() {
    TSheetSpec Spec;
    Spec.RowDimensions = IncomeRowDimensions;
    // The two rows share receiver and code and differ in payer (2 or 3) and territory (10 or 11).
    // That is why UserCell needs the payer to tell row 5 from row 6.
    Spec.Rows = {{5, {"1", "2", "10", "100"}}, {6, {"1", "3", "11", "100"}}};
    // The letters feed the identifiers that CellGUID("E", 5) and its like reproduce in the
    // expectations. The captions matter too: the taken-name test relies on "1-й год|Сумма" of
    // column I.
    Spec.Columns = {{"E", {{"Бюджет 11", "1-й год|Бюджет субъекта РФ"}}},
                    {"F", {{"Бюджет 12", "1-й год|Бюджет городского округа"}}},
                    {"G", {{"Бюджет 13", "1-й год|Бюджет муниципального района"}}},
                    {"H", {{"Бюджет 14", "1-й год|Бюджет поселения"}}},
                    {"I", {{"Сумма 1", "1-й год|Сумма"}}}};
    // This is the dimension of column H. The end-to-end test expects H5 to come out with neither
    // amount nor formula because of it.
    Spec.ReadOnly = {"Бюджет 14"};
    return Spec;
}

// Base of the conversion tests. Each test gets a rig of its own, so recorded dialog calls and
// shown messages start empty, whereas the system parameters are global and are reset around each
// test.
class ConverterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing first keeps parameters left by another test from influencing which template is
        // recognised.
        SysDM().ClearSysParams();
        SysDM().SetSysParam("customcalc.templates.income.nodiff", NoDiff);
        SysDM().SetSysParam("customcalc.templates.zc.zcffpgrant.negtransfert", "Отрицательный трансферт");
    }
    void TearDown() override { SysDM().ClearSysParams(); }

    // Converts the book into Sheet under the new template Template.
    std::string Convert(const TLegacyBook& Book, const std::string& Sheet, const std::string& Template,
                        const std::string& Params = std::string()) {
        // An empty Params stands for the book's own parameters, so a test cannot use it to ask for
        // a conversion with no parameters. Reader and Equalizer are locals that outlive the
        // temporary converter, and the result leaves as XML text.
        TCCWorksheetExpounder Reader(Book.Book());
        TCCObsoleteDataEqualizer Equalizer(Params.empty() ? Book.Params : Params, "");
        Equalizer.SetNewTemplate(Template);
        return TCCCalcTableConverter(Rig.Host.Get(), Sheet, Equalizer, Reader).getConvertedCellData();
    }

    TConversionRig Rig;
};

// A missing cell is recorded as a failure but does not stop the test, and the result is then null.
// Callers have to assert on the pointer before they use it.
const TCCCell* CellOf(const TCCCellData& Sheet, const std::string& GUID) {
    const TCCCell* Cell = Sheet.Cells().findByGUID(GUID);
    EXPECT_NE(Cell, nullptr) << GUID;
    return Cell;
}

// The cell of row Row of the user column whose dimension Name has Value.
const TCCCell* UserCell(const TCCCellData& Sheet, const std::string& Name, const std::string& Value,
                        const std::string& Receiver, const std::string& Payer) {
    // The user column is created during the conversion, so its cells are looked up by their
    // dimension values and not by a GUID built from letter and row. A cell matches when the column
    // value, receiver and payer agree; the first match is returned.
    for (int32_t I = 0; I < Sheet.Cells().Count(); ++I) {
        const TCCCell* Cell = Sheet.Cells().Get(I);
        const TCCDimension* D = Cell->Dimensions().findByName(Name);
        const TCCDimension* R = Cell->Dimensions().findByName("Получатель");
        const TCCDimension* P = Cell->Dimensions().findByName("Плательщик");
        if (D && D->Value() == Value && R && R->Value() == Receiver && P && P->Value() == Payer)
            return Cell;
    }
    // As in CellOf, the failure does not end the test: null goes back to the caller, which must
    // check it.
    ADD_FAILURE() << Name << "=" << Value;
    return nullptr;
}

// Covers the whole path at once: constants, formulas, a read-only column, a function column, a
// user column and a hidden one. The sheet is parsed back from the XML, so the checks see what was
// really written out.
TEST_F(ConverterTest, ConvertsALegacyIncomeBookEndToEnd) {
    const auto Book = LoadLegacyBook("income_nodiff");
    const std::string Xml = Convert(*Book, SheetXml(NoDiffSheet()), NoDiff);
    const TCCCellData Sheet(Xmlutils::LoadFromXML(Xml));

    // An expected empty string is checked as well: a cell with a formula must carry no amount, and
    // a cell with an amount no formula.
    struct Case {
        std::string Cell;
        std::string Amount;
        std::string Formula;
    };
    // The references inside the formulas have become GUIDs of the sheet's cells, while the decimal
    // comma and the semicolon between arguments remain. G5 and F6 show that a zero is kept as "0"
    // and not treated as empty.
    const Case Cases[] = {
        {"E5", "", CellGUID("I", 5) + "*0,4"},
        {"F5", "", CellGUID("I", 5) + "-" + CellGUID("E", 5)},
        {"G5", "0", ""},
        // The sheet fills the read-only column itself.
        {"H5", "", ""},
        {"I5", "1000", ""},
        {"E6", "", "ROUND(" + CellGUID("I", 6) + "*0,4;2)"},
        {"F6", "0", ""},
        {"G6", "", "SUM(" + CellGUID("E", 6) + ";" + CellGUID("F", 6) + ")"},
        {"I6", "2000", ""},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Cell);
        // "E5" is split into the column "E" and the row 5. Taking one character for the column
        // limits these cases to columns with a single letter.
        const TCCCell* Cell = CellOf(Sheet, CellGUID(c.Cell.substr(0, 1), std::stoi(c.Cell.substr(1))));
        ASSERT_NE(Cell, nullptr);
        EXPECT_EQ(Cell->Amount(), c.Amount);
        EXPECT_EQ(Cell->Formula(), c.Formula);
    }

    // The reference column became a function, the user column a user column, numbered in column order.
    ASSERT_EQ(Sheet.Functions().Count(), 2);
    EXPECT_EQ(Sheet.Functions().Get(0)->FuncID(), "2");
    EXPECT_EQ(Sheet.Functions().Get(0)->Name(), "Факт прошлого года");
    // The number is 2 because the function column before it already took the first user dimension.
    // Payers 2 and 3 select the cells of rows 5 and 6.
    const TCCCell* K5 = UserCell(Sheet, "Произвольная колонка 2", "Поправка", "1", "2");
    const TCCCell* K6 = UserCell(Sheet, "Произвольная колонка 2", "Поправка", "1", "3");
    ASSERT_TRUE(K5 && K6);
    EXPECT_EQ(K5->Amount(), "5");
    // The reference must point to the cell newly made for row 5, so the expected text is built
    // from the GUID found in the result.
    EXPECT_EQ(K6->Formula(), K5->CC_GUID() + "+1");
    // A hidden column reads without caption: it is not converted.
    EXPECT_EQ(Sheet.SheetDimensions().findByName("Произвольная колонка 3"), nullptr);

    // The order is part of the check: the function's dialog is closed before the user column's
    // dialog opens. The function passes its reference kind, period and caption as parameters, the
    // user column passes a caption alone.
    EXPECT_THAT(Rig.Dialogs.Calls,
                ElementsAre("FunctionID_2: \"Тип справочных данных Параметр=3\",\"Период с Параметр=01.01.2025\","
                            "\"Период по Параметр=31.12.2025\",\"Заголовок формы=Факт прошлого года\"",
                            "FunctionID_2 closed", "FunctionID_0: \"Заголовок формы=Поправка\"",
                            "FunctionID_0 closed"));
    EXPECT_THAT(Rig.User.ShownTexts(), IsEmpty());
}

TEST_F(ConverterTest, TheSheetOfAGrantBookAsItIsWritten) {
    // The column the tables do not place is found by its caption among the sheet's columns.
    const auto Book = LoadLegacyBook("grant_common");
    TSheetSpec Spec;
    Spec.RowDimensions = {"Взаимодействующий бюджет"};
    Spec.Rows = {{5, {"101"}}, {6, {"102"}}};
    // The book's column has to meet this one through the caption "Значение"; the dimension itself
    // is named "Колонка".
    Spec.Columns = {{"F", {{"Колонка", "Значение"}}}};
    // The text is compared as a whole, so the order of attributes and elements counts too. Row
    // values are written as VAL and the column's value as TEXT, and the formula of row 6 refers to
    // row 5 by its GUID.
    EXPECT_EQ(Convert(*Book, SheetXml(Spec), "Отрицательный трансферт"),
              "<SHEET VERSION=\"1\" NAME=\"Шаблон\" CAPTION_RULE=\"\" CAPTION=\"\" AUTOCAPTION=\"0\" "
              "PARENTTEMPLATE=\"Шаблон\" BUDGET_ID=\"\"><CELL>"
              "<CELL AMOUNT=\"-50\" CALC=\"\" CC_GUID=\"Z00000000000000000000000000000FR5\" FORMULA=\"\"><DIM>"
              "<DIM NAME=\"Взаимодействующий бюджет\" VAL=\"101\"/><DIM NAME=\"Колонка\" TEXT=\"Значение\"/>"
              "</DIM></CELL>"
              "<CELL AMOUNT=\"\" CALC=\"\" CC_GUID=\"Z00000000000000000000000000000FR6\" "
              "FORMULA=\"Z00000000000000000000000000000FR5*3\"><DIM>"
              "<DIM NAME=\"Взаимодействующий бюджет\" VAL=\"102\"/><DIM NAME=\"Колонка\" TEXT=\"Значение\"/>"
              "</DIM></CELL></CELL><CELLPATTERN/><DIMENSION>"
              "<DIMENSION DIMENSION_ID=\"101\" NAME=\"Взаимодействующий бюджет\" IS_VISIBLE=\"1\" DIM_ORDER=\"1\" "
              "READONLY=\"1\"/><DIMENSION DIMENSION_ID=\"0\" NAME=\"Колонка\" IS_VISIBLE=\"1\" DIM_ORDER=\"2\" "
              "READONLY=\"0\"/></DIMENSION><FUNCTION/><FACT/><SETTINGS><![CDATA[<SETTINGS><HEADER/><PARAMS/>"
              "<AMOUNT/></SETTINGS>]]></SETTINGS><PROPERTY><![CDATA[<PROPERTY/>]]></PROPERTY></SHEET>");
    // The column was found in the sheet, so there was nothing to add and no dialog was needed.
    EXPECT_THAT(Rig.Dialogs.Calls, IsEmpty());
    EXPECT_THAT(Rig.User.ShownTexts(), IsEmpty());
}

TEST_F(ConverterTest, WithoutTheOwnersSheetNothingOfTheBookIsKept) {
    const auto Book = LoadLegacyBook("income_nodiff");
    // An empty answer means the dialog delivers no column. With an empty sheet as well, there is
    // no place left for the book's values.
    Rig.Dialogs.Answer = [](const std::string&, const std::string&) { return std::string(); };
    const TCCCellData Sheet(Xmlutils::LoadFromXML(Convert(*Book, "", NoDiff)));
    EXPECT_EQ(Sheet.Cells().Count(), 0);
    // The message below counts function columns alone: the book also has a user column whose
    // dialog gave nothing, yet the total is 1.
    EXPECT_EQ(Sheet.Functions().Count(), 0);
    // The function column was counted out: its dialog gave nothing.
    EXPECT_THAT(Rig.User.ShownTexts(),
                ElementsAre("Внимание! При добавлении функций произошли ошибки, в результате которых в расчетную "
                            "таблицу было сконвертировано 0 из 1 функций. В связи с этим некоторые ссылки в "
                            "формулах могут быть потеряны."));
}

// A book of two function columns (B and C, income references) and a user column D.
std::unique_ptr<TLegacyBook> TwoFunctionBook(const std::string& SecondRefName = "PLANINREF_XL_REF") {
    // SecondRefName goes into the reference text of column C, so a test can swap the kind of the
    // second function and leave the rest of the book as it is. The captions "Факт" and "План" come
    // back as the dialog parameter by which the scripted answers tell the columns apart.
    TLegacyBookSpec Spec{"two_functions", "planning.xl.default_calc_template",
                         {{"Получатель", {}, false},
                          {"Факт", "REFNAME=PLANINREF_XL_REF,CAPTION=Факт,REFKIND_ID=1", false},
                          {"План", "REFNAME=" + SecondRefName + ",CAPTION=План,REFKIND_ID=2", false},
                          {"Прочее", {}, false}}};
    // These identifiers equal the values of row 5 in NoDiffSheet, which lets the book's row find
    // its place in the sheet.
    Spec.RowsIDs = {"RECEIVER_ID=1,PAYER_ID=2,TERRITORY_ID=10,KDD_CODE=100"};
    Spec.Cells = {{"Казна", "", "", "7"}};
    return BuildLegacyBook(Spec);
}

// The codes 1071 and 1081 are reported to the user and cost just the failing column; the
// conversion goes on with the next one.
TEST_F(ConverterTest, TheErrorsOfTheFunctionDialogs) {
    // "Факт" succeeds and "План" fails in each case, so the closing message is the same throughout
    // and comes after the message about the column.
    const std::string Counted1of2 =
        "Внимание! При добавлении функций произошли ошибки, в результате которых в расчетную таблицу было "
        "сконвертировано 1 из 2 функций. В связи с этим некоторые ссылки в формулах могут быть потеряны.";
    // Data is the exception's list of numbered parameter names and Text its message. Shown holds
    // the expected messages in the order the user sees them.
    struct Case {
        const char* Name;
        int32_t Code;
        std::string Data;
        std::string Text;
        std::vector<std::string> Shown;
    };
    // The list "1=Период с","2=Период по" loses its numbers and becomes "Период с","Период по" in
    // the message. For 1071 one entry gives the singular wording, two give the plural, and an
    // empty list gives a general sentence. For 1081 the wording stays plural even for one name,
    // and the exception's own text follows on a new line.
    const Case Cases[] = {
        {"one mandatory parameter", 1071, "\"1=Тип справочных данных Параметр\"", "",
         {"Ошибка при создании колонки \"План\".Параметр \"Тип справочных данных Параметр\" является "
          "обязательным для заполнения.",
          Counted1of2}},
        {"two mandatory parameters", 1071, "\"1=Период с\",\"2=Период по\"", "",
         {"Ошибка при создании колонки \"План\".Параметры \"Период с\",\"Период по\" являются "
          "обязательными для заполнения.",
          Counted1of2}},
        {"mandatory, unnamed", 1071, "", "",
         {"Ошибка при создании колонки \"План\".Ошибка задания обязательного параметра.", Counted1of2}},
        {"wrongly filled", 1081, "\"1=Период с\"", "Период с позже периода по",
         {"Ошибка при создании колонки \"План\".\r\nНеверное заполнение параметров \"Период с\".\r\n"
          "Период с позже периода по",
          Counted1of2}},
        {"wrongly filled, unnamed", 1081, "", "Неверный период",
         {"Ошибка при создании колонки \"План\".\r\nНеверное заполнение параметров.\r\nНеверный период",
          Counted1of2}},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        // This rig hides the one of the test class, so each case starts with no messages and its
        // own dialog script. With a shared rig, the messages of earlier cases would add up.
        TConversionRig Rig;
        // The caption is the one sign of which column is being asked for. It has to be parsed out
        // of the quoted, comma-separated parameters.
        Rig.Dialogs.Answer = [&](const std::string&, const std::string& Params) -> std::string {
            TStringList List;
            List.SetCommaText(Params);
            const std::string Caption = List.Values("Заголовок формы");
            if (Caption == "План")
                throw TCCException(etError, c.Code, c.Text, c.Data);
            return ColumnTask(Caption);
        };
        const auto Book = TwoFunctionBook();
        TCCWorksheetExpounder Reader(Book->Book());
        TCCObsoleteDataEqualizer Equalizer(Book->Params, "");
        Equalizer.SetNewTemplate(NoDiff);
        const TCCCellData Sheet(Xmlutils::LoadFromXML(
            TCCCalcTableConverter(Rig.Host.Get(), SheetXml(NoDiffSheet()), Equalizer, Reader).getConvertedCellData()));
        EXPECT_EQ(Rig.User.ShownTexts(), c.Shown);
        // The user column still follows, numbered after the function that was added.
        EXPECT_NE(Sheet.SheetDimensions().findByName("Произвольная колонка 2"), nullptr);
        // The failed function used up no number: "Факт" has 1 and the user column 2, so a third
        // dimension must not exist.
        EXPECT_EQ(Sheet.SheetDimensions().findByName("Произвольная колонка 3"), nullptr);
    }
}

// Unlike 1071 and 1081, the code 1011 is not turned into a message. The exception reaches the
// caller and the user is shown nothing.
TEST_F(ConverterTest, AnyOtherErrorOfADialogEndsTheConversion) {
    Rig.Dialogs.Answer = [](const std::string&, const std::string&) -> std::string {
        throw TCCException(etError, 1011, "Параметр не найден", "");
    };
    const auto Book = TwoFunctionBook();
    // The first function already fails, so the recorded calls hold one opening and one closing and
    // no trace of the second function.
    EXPECT_THROW(Convert(*Book, SheetXml(NoDiffSheet()), NoDiff), TCCException);
    EXPECT_THAT(Rig.User.ShownTexts(), IsEmpty());
    // The dialog is closed all the same.
    EXPECT_THAT(Rig.Dialogs.Calls, ElementsAre(::testing::StartsWith("FunctionID_2: "), "FunctionID_2 closed"));
}

TEST_F(ConverterTest, AUserColumnOfATakenNameIsReportedAndLeftOut) {
    Rig.Dialogs.Answer = [](const std::string& FuncID, const std::string& Params) {
        TStringList List;
        List.SetCommaText(Params);
        return ColumnTask(FuncID == "0" ? "1-й год|Сумма" : List.Values("Заголовок формы"));
    };
    const auto Book = TwoFunctionBook();
    const TCCCellData Sheet(Xmlutils::LoadFromXML(Convert(*Book, SheetXml(NoDiffSheet()), NoDiff)));
    EXPECT_THAT(Rig.User.ShownTexts(),
                ElementsAre("Ошибка при создании колонки с именем: \"1-й год|Сумма\". Колонка с таким именем "
                            "уже существует."));
    // The clash costs the user column alone. Both functions stay with dimensions 1 and 2, and the
    // third dimension, which the user column would have taken, is absent.
    EXPECT_EQ(Sheet.Functions().Count(), 2);
    EXPECT_EQ(Sheet.SheetDimensions().findByName("Произвольная колонка 3"), nullptr);
}

TEST_F(ConverterTest, ADialogThatGivesNothingOrOffersNoInterfaceAddsNoColumn) {
    // The second column's reference is an investment project: its dialog class
    // comes from the function list and offers no ICustomCalcAddFunc.
    Rig.Dialogs.Answer = [](const std::string& FuncID, const std::string& Params) {
        TStringList List;
        List.SetCommaText(Params);
        return FuncID == "0" ? std::string() : ColumnTask(List.Values("Заголовок формы"));
    };
    const auto Book = TwoFunctionBook("ZC_INVPROJ_XL_REF");
    const TCCCellData Sheet(Xmlutils::LoadFromXML(Convert(*Book, SheetXml(NoDiffSheet()), NoDiff)));
    EXPECT_EQ(Sheet.Functions().Count(), 1);
    EXPECT_NE(Sheet.SheetDimensions().findByName("Произвольная колонка 1"), nullptr);
    // Neither column left out may take a number, so numbering ends with the 1 of "Факт".
    EXPECT_EQ(Sheet.SheetDimensions().findByName("Произвольная колонка 2"), nullptr);
    // One message is expected, and it counts functions: the user column that gave nothing is
    // passed over silently.
    EXPECT_THAT(Rig.User.ShownTexts(), ElementsAre(::testing::HasSubstr("сконвертировано 1 из 2 функций")));
}

// Guards against adding the functions first and the user columns after them, which would give the
// same result in the other books here, where the user column stands last.
TEST_F(ConverterTest, ColumnsAreAddedInTheirOrderInTheBook) {
    // A user column left of a function column comes first and takes the first user dimension.
    TLegacyBookSpec Spec{"user_first", "planning.xl.default_calc_template",
                         {{"Получатель", {}, false},
                          {"Прочее", {}, false},
                          {"Факт", "REFNAME=PLANINREF_XL_REF,CAPTION=Факт,REFKIND_ID=1", false}}};
    Spec.RowsIDs = {"RECEIVER_ID=1,PAYER_ID=2,TERRITORY_ID=10,KDD_CODE=100"};
    // The 7 stands in column B, the user column; the function column C is empty. The row
    // identifiers place it in the row of receiver 1 and payer 2.
    Spec.Cells = {{"Казна", "7", ""}};
    const auto Book = BuildLegacyBook(Spec);
    const TCCCellData Sheet(Xmlutils::LoadFromXML(Convert(*Book, SheetXml(NoDiffSheet()), NoDiff)));
    EXPECT_THAT(Rig.Dialogs.Calls, ElementsAre("FunctionID_0: \"Заголовок формы=Прочее\"", "FunctionID_0 closed",
                                               ::testing::StartsWith("FunctionID_2: "), "FunctionID_2 closed"));
    const TCCCell* B5 = UserCell(Sheet, "Произвольная колонка 1", "Прочее", "1", "2");
    ASSERT_TRUE(B5);
    EXPECT_EQ(B5->Amount(), "7");
    // The function to the right gets the second dimension, the reverse of the numbering in the
    // end-to-end test.
    EXPECT_NE(Sheet.SheetDimensions().findByName("Произвольная колонка 2"), nullptr);
}

// The bare name is used while it is free, then suffixes are tried from 2 upwards: FunctionID_2,
// FunctionID_2_2, FunctionID_2_3. The last 2 of "FunctionID_2" is the function's identifier, not a
// suffix.
TEST_F(ConverterTest, FunctionObjectsAreChildrenOfUniqueNames) {
    EXPECT_EQ(CCCalcTableConverter_Object::FunctionChildName(Rig.Host.Get(), "2"), "FunctionID_2");
    const ComPtr<IReference> First = Rig.Kernel.CreateChildObject("CCFUNCTION", Rig.Host.Get(), "FunctionID_2", "");
    EXPECT_EQ(CCCalcTableConverter_Object::FunctionChildName(Rig.Host.Get(), "2"), "FunctionID_2_2");
    const ComPtr<IReference> Second =
        Rig.Kernel.CreateChildObject("CCFUNCTION", Rig.Host.Get(), "FunctionID_2_2", "");
    EXPECT_EQ(CCCalcTableConverter_Object::FunctionChildName(Rig.Host.Get(), "2"), "FunctionID_2_3");
    // With no host there are no children to collide with, so the bare name comes back.
    EXPECT_EQ(CCCalcTableConverter_Object::FunctionChildName(nullptr, "0"), "FunctionID_0");
}

TEST_F(ConverterTest, AFailingFunctionDescriptionEndsTheConversion) {
    ScriptedServer Server;
    // The request for a function's dimensions is made to fail at the server. No dialog call is
    // recorded, which shows that the description is fetched before the first dialog opens.
    Server.On().Name("FUNCTION").Action("getFuncDims").Fail("0500 Сбой сервера приложений");
    const auto Book = TwoFunctionBook();
    EXPECT_THROW(Convert(*Book, SheetXml(NoDiffSheet()), NoDiff), Exception);
    EXPECT_THAT(Rig.Dialogs.Calls, IsEmpty());
}

// ---- Formula translation ----

// A book of three user columns B, C, D and its total row 7, and the sheet
// that has those columns as the user columns the conversion makes.
class TranslationTest : public ConverterTest {
protected:
    // The test framework runs this constructor before SetUp, so it prepares just the book and the
    // sheet text. The converter is made later, when the system parameters are in place.
    TranslationTest() {
        TLegacyBookSpec Spec{"translation", "zelcor.xl.default_zcffp_common_template",
                             {{"Бюджет", {}, false}, {"Первая", {}, false}, {"Вторая", {}, false},
                              {"Третья", {}, false}}};
        Spec.RowsIDs = {"ZC_BUDGET_ID=101", "ZC_BUDGET_ID=102"};
        Spec.Cells = {{"Березовский", "1", "2", "3"}, {"Верхнеозерский", "4", "5", "6"}};
        Book = BuildLegacyBook(Spec);
        TSheetSpec Sheet;
        Sheet.RowDimensions = {"Взаимодействующий бюджет"};
        Sheet.Rows = {{5, {"101"}}, {6, {"102"}}};
        // Letters and captions match the book's columns B, C and D, so an expected reference can
        // be written as CellGUID with the letter and row used in the book's formula.
        Sheet.Columns = {{"B", {{"Произвольная колонка 1", "Первая"}}},
                         {"C", {{"Произвольная колонка 2", "Вторая"}}},
                         {"D", {{"Произвольная колонка 3", "Третья"}}}};
        SheetText = SheetXml(Sheet);
    }

    // Row is the row in which the formula stands. It matters for references to the total row,
    // which are translated to the cell of the same column in that row.
    std::string Translate(const std::string& Formula, int32_t Row, bool WithTotals = true) {
        // Without the name "Итого" the book has no known total row. It is removed before the
        // reader is made, and the book stays changed for the rest of the test.
        if (!WithTotals)
            Book->Book().Names().Item("Итого").Delete();
        TCCWorksheetExpounder Reader(Book->Book());
        TCCObsoleteDataEqualizer Equalizer(Book->Params, "");
        Equalizer.SetNewTemplate("Отрицательный трансферт");
        TCCCalcTableConverter Converter(Rig.Host.Get(), SheetText, Equalizer, Reader);
        return Converter.translateFormula(Formula, Row, 0);
    }

    std::unique_ptr<TLegacyBook> Book;
    std::string SheetText;
};

TEST_F(TranslationTest, FormulasOfTheBookInTheSheetsNotation) {
    const std::string B5 = CellGUID("B", 5), C5 = CellGUID("C", 5), D5 = CellGUID("D", 5);
    const std::string B6 = CellGUID("B", 6), C6 = CellGUID("C", 6), D6 = CellGUID("D", 6);
    struct Case {
        const char* Name;
        std::string Formula;
        int32_t Row;
        std::string Expected;
    };
    // A range becomes a list of its cells row by row: B5:C6 gives B5, C5, B6, C6. Written
    // backwards it is not expanded, and just its two ends are translated. A cell the sheet lacks
    // keeps its plain reference, as E5 does. The total row 7 becomes a sum over the column, named
    // by the cell in the formula's own row: D7 in row 6 gives SUM(COLUMN(D6)), while B7 in row 5
    // gives SUM(COLUMN(B5)).
    const Case Cases[] = {
        {"absolute and relative", "=$B$5+C5", 5, B5 + "+" + C5},
        {"a range", "=СУММ(B5:C6)", 5, "SUM(" + B5 + ";" + C5 + ";" + B6 + ";" + C6 + ")"},
        {"a range with a cell the sheet lacks", "=СУММ(D5:E5)", 5, "SUM(" + D5 + ";E5)"},
        {"a range written backwards", "=СУММ(C6:B5)", 5, "SUM(" + C6 + ":" + B5 + ")"},
        {"two ranges", "=СУММ(B5:B6)-СУММ(C5:D5)", 5,
         "SUM(" + B5 + ";" + B6 + ")-SUM(" + C5 + ";" + D5 + ")"},
        {"the total row", "=D7*2", 6, "SUM(COLUMN(" + D6 + "))*2"},
        {"the total row in a range", "=СУММ(B7:C7)", 5,
         "SUM(SUM(COLUMN(" + B5 + "));SUM(COLUMN(" + C5 + ")))"},
        {"nested conditions", "=ЕСЛИ(ИЛИ(B5>0;И(C5>0;D5>0));1;0)", 5,
         "IF(OR(" + B5 + ">0;AND(" + C5 + ">0;" + D5 + ">0));1;0)"},
        {"equals alone", "=", 5, ""},
        {"lower case is no reference", "=b5+1", 5, "b5+1"},
        {"a row the book does not have", "=B9+1", 5, "B9+1"},
        {"a name beyond the table", "=ОКРУГЛВВЕРХ(B5;0)", 5, "ОКРУГЛВВЕРХ(" + B5 + ";0)"},
        {"a text literal", "=ЕСЛИ(B5>0;\"ЕСЛИ И(СУММ)\";\"\"\"МИН\"\"\")", 5,
         "IF(" + B5 + ">0;\"ЕСЛИ И(СУММ)\";\"\"\"МИН\"\"\")"},
        {"every name", "=ЗНАК(B5)*ПРОИЗВЕД(C5;2)+СРЗНАЧ(1;2)+СТОЛБЕЦ()+СТРОКА()+МИН(1)+МАКС(2)+КОРЕНЬ(4)", 5,
         "SIGN(" + B5 + ")*PRODUCT(" + C5 + ";2)+AVERAGE(1;2)+COLUMN()+ROW()+MIN(1)+MAX(2)+SQRT(4)"},
        {"constants and negation", "=НЕ(ИСТИНА)+ЛОЖЬ", 5, "NOT(TRUE)+FALSE"},
        {"И and НЕ only as functions", "=И+НЕ", 5, "И+НЕ"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Translate(c.Formula, c.Row), c.Expected);
    }
}

TEST_F(TranslationTest, WithoutATotalRowReferencesStayPlain) {
    // Row 7 is then no row of the data either, so D7 remains as written; only the leading equals
    // sign goes.
    EXPECT_EQ(Translate("=D7*2", 6, false), "D7*2");
}

TEST_F(TranslationTest, ConvertedCellsOfUserColumnsTakeTheirTranslatedFormulas) {
    // A formula cell whose translation is empty keeps its text as the amount.
    Book->Sheet().Range("D6").SetFormulaLocal("=");
    // Both formulas replace constants of the book and must be in place before the reader is made.
    // This one shows a relative reference within row 6.
    Book->Sheet().Range("C6").SetFormulaLocal("=B6*2");
    TCCWorksheetExpounder Reader(Book->Book());
    TCCObsoleteDataEqualizer Equalizer(Book->Params, "");
    Equalizer.SetNewTemplate("Отрицательный трансферт");
    // The dialogs give nothing: the sheet's own user columns take the values.
    Rig.Dialogs.Answer = [](const std::string&, const std::string&) { return std::string(); };
    // The converter is built here and not through Convert, because the owner's sheet is the text
    // made by the constructor.
    const TCCCellData Sheet(Xmlutils::LoadFromXML(
        TCCCalcTableConverter(Rig.Host.Get(), SheetText, Equalizer, Reader).getConvertedCellData()));
    EXPECT_EQ(Sheet.Cells().findByGUID(CellGUID("B", 5))->Amount(), "1");
    EXPECT_EQ(Sheet.Cells().findByGUID(CellGUID("C", 6))->Formula(), CellGUID("B", 6) + "*2");
    // The cell held the constant 5 before. Once a formula is there, the amount must stay empty so
    // that the sheet does not get both.
    EXPECT_EQ(Sheet.Cells().findByGUID(CellGUID("C", 6))->Amount(), "");
    EXPECT_EQ(Sheet.Cells().findByGUID(CellGUID("D", 6))->Amount(), "=");
    EXPECT_EQ(Sheet.Cells().findByGUID(CellGUID("D", 6))->Formula(), "");
}

// The function under test is static and needs neither book nor system parameters, hence a plain
// test without the rig.
TEST(CCCalcTableConverterNames, FunctionNamesAreWholeNamesOutsideTexts) {
    struct Case {
        std::string Formula;
        std::string Expected;
    };
    // A name is replaced only as a whole: СУММЕСЛИ begins with СУММ and ОКРУГЛВВЕРХ with ОКРУГЛ,
    // yet both stay. A space before the bracket still counts as a call and is kept. Quoted text is
    // left alone, and an unclosed quote runs to the end of the formula.
    const Case Cases[] = {
        {"=СУММ(1;2)", "SUM(1;2)"},
        {"СУММЕСЛИ(1;2)", "СУММЕСЛИ(1;2)"},
        {"ОКРУГЛВВЕРХ(1;0)+ОКРУГЛ(1;0)", "ОКРУГЛВВЕРХ(1;0)+ROUND(1;0)"},
        {"\"СУММ\"&СУММ(1)", "\"СУММ\"&SUM(1)"},
        {"ИЛИ(1;И(2;НЕ(3)))", "OR(1;AND(2;NOT(3)))"},
        {"ЕСЛИ (1;2;3)", "IF (1;2;3)"},
        {"\"незакрытый", "\"незакрытый"},
        {"", ""},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Formula);
        EXPECT_EQ(TCCCalcTableConverter::translateFunctionNames(c.Formula), c.Expected);
    }
}

} // namespace
