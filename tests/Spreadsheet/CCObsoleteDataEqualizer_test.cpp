/*
 * Pins down how TCCObsoleteDataEqualizer turns the texts of an old calculation workbook into the
 * names in use now: row keys, reference functions and their parameters, template names and column
 * dimensions. The fixture stores new template names as system parameters; each test then builds an
 * equalizer from a PARAMS text and a second text, the head. The template comes from the Template
 * entry of PARAMS or from one of the two setters, and the other name of the old and new pair is
 * derived from it, so a setter has to run before the questions that depend on it. Expected lists
 * are comma texts made by Lines().
 */
#include "LegacyBookFixture.h"

#include "Spreadsheet/CCObsoleteDataEqualizer_Object.h"
#include "platform/rtl/Classes.h"
#include "platform/sys/Sys_dm.h"

#include <gtest/gtest.h>

namespace {

// The new template names the installation keeps in its system parameters.
class CCObsoleteDataEqualizerTest : public ::testing::Test {
protected:
    // The parameters live in the object behind SysDM() and outlast a test, so the clear comes
    // first: a value left by another test would otherwise still answer here. With the clear in
    // TearDown this lets a test blank a name, as two tests below do, without affecting the next
    // one.
    void SetUp() override {
        SysDM().ClearSysParams();
        for (const auto& [Name, Value] : Templates)
            SysDM().SetSysParam(Name, Value);
    }
    void TearDown() override { SysDM().ClearSysParams(); }

    static std::string Param(const std::string& Name) { return SysDM().GetSysParamValue(Name); }

    // The member initializer fills this table while the fixture object is constructed, which gtest
    // does before SetUp, so SetUp can already loop over it. The case tables below repeat these
    // names literally; a name changed here has to be changed there too.
    const std::vector<std::pair<std::string, std::string>> Templates = {
        {"customcalc.templates.income.nodiff", "Доходы без разделения"},
        {"customcalc.templates.income.diffdiff", "Доходы с нераспределяемой суммой"},
        {"customcalc.templates.income.diffdiffoutbdg", "Доходы с нераспределяемой суммой и ФБ"},
        {"customcalc.templates.income.diffnodiff", "Доходы по нормативам"},
        {"customcalc.templates.income.diffnodiffoutbdg", "Доходы по нормативам и ФБ"},
        {"customcalc.templates.zelcor.subfindoc.main", "Субсидии"},
        {"customcalc.templates.zelcor.subsidyfssr.main", "Субсидии ФССР"},
        {"customcalc.templates.zelcor.subventionfk.main", "Субвенции ФК"},
        {"customcalc.templates.zc.zcffpgrant.parts", "Дотации по этапам"},
        {"customcalc.templates.zc.zcffpgrant.addnorm", "Дополнительный норматив"},
        {"customcalc.templates.zc.zcffpgrant.negtransfert", "Отрицательный трансферт"},
        {"customcalc.templates.zc.zcffpgrant.budgprov", "Бюджетная обеспеченность"},
    };
};

// Joins items the way TStringList does: an item holding a blank, a comma or a quote is put in
// quotes and its own quotes are doubled. Calls can therefore be nested, one level of quoting per
// level of the PARAMS text. For example, "ROWSID=" followed by the inner list A=1,B=2 holds a
// comma, so the outer call gives "ROWSID=A=1,B=2" in quotes and the inner comma does not split the
// outer list.
std::string Lines(std::initializer_list<std::string> Items) {
    TStringList List;
    for (const std::string& Item : Items)
        List.Add(Item);
    return List.CommaText();
}

// Checks the class against the PARAMS text of a whole fixture book, where the other tests use
// short texts written by hand. The template is read from the text itself; no setter is called.
TEST_F(CCObsoleteDataEqualizerTest, ParsesThePARAMSTextOfAFixtureBook) {
    const auto Book = LoadLegacyBook("income_nodiff");
    const TCCObsoleteDataEqualizer E(Book->Params, "");
    EXPECT_EQ(E.OldTemplate(), "planning.xl.default_calc_template");
    EXPECT_EQ(E.NewTemplate(), "Доходы без разделения");
    // A row can be asked for by number or by a text holding that number, as 5 and "6" show. The
    // keys come back as caption=value pairs, with Доп. КД quoted because of its blank.
    EXPECT_EQ(E.getRow(5), Lines({"Получатель=1", "Плательщик=2", "Территория=10", "Доп. КД=100"}));
    EXPECT_EQ(E.getRow("6"), Lines({"Получатель=1", "Плательщик=3", "Территория=11", "Доп. КД=100"}));
    // A row without keys gives an empty text, not an exception. In this book row 7 is the totals
    // row, just below the two data rows 5 and 6.
    EXPECT_EQ(E.getRow(7), "");
    // Column letters and column numbers are interchangeable: J is the tenth column, so both calls
    // must reach the same reference.
    EXPECT_EQ(E.getFuncID("J"), 2);
    EXPECT_EQ(E.getFuncID(10), 2);
    EXPECT_EQ(E.getFuncParams("J"),
              Lines({"Тип справочных данных Параметр=3", "Период с Параметр=01.01.2025",
                     "Период по Параметр=31.12.2025"}));
    // -1 means that the column has no known reference function. It is distinct from the IDs
    // expected in these tests, which start at 2.
    EXPECT_EQ(E.getFuncID("K"), -1);
}

TEST_F(CCObsoleteDataEqualizerTest, RowsAndColumnsOfThePARAMSText) {
    // Three levels are nested here: a cell address, then ROWSID or REFSID, then the fields. Column
    // A holds the row keys, and row 3 holds the references of the columns. The entries differ in
    // one detail each, such as the missing "$" in A8 or the class number in columns F, H and I.
    const std::string Params = Lines({"$A$7=" + Lines({"ROWSID=" + Lines({"ZC_BUDGET_ID=5", "OTHER=1", "KDD_CODE=7"})}),
                                      "A8=" + Lines({"ROWSID=ZC_BUDGET_ID=6"}),
                                      "$F$3=" + Lines({"REFSID=" + Lines({"REFNAME=ZC_ASS_XL_REF", "DOCUMENTCLASS_ID=10"})}),
                                      "$G$3=" + Lines({"CAPTION=Колонка", "REFSID=REFNAME=PLANINREF"}),
                                      "$H$3=" + Lines({"REFSID=" + Lines({"REFNAME=ZC_ASS_XL_REF", "DOCUMENTCLASS_ID=9",
                                                                           "PARAM_ID=5", "VERTREE_ID=3", "CAPTION=Смета"})}),
                                      "$I$3=" + Lines({"REFSID=" + Lines({"REFNAME=ZC_ASS_XL_REF", "DOCUMENTCLASS_ID=8",
                                                                           "PARAM_ID=колонка"})}),
                                      "Template=zelcor.xl.default_paramval_template"});
    // For this old template the head decides the new name: the suffix _2 picks the tax potential
    // index, while _1, _3 and _4 pick the other names listed in TemplatesOldAndNew.
    const TCCObsoleteDataEqualizer E(Params, "ZCPARAMVAL_2");
    EXPECT_EQ(E.NewTemplate(), "Шаблон зелькор индекс налогового потенциала");
    // Only the row key fields pass, under their captions; an address without "$" is found by nothing.
    EXPECT_EQ(E.getRow(7), Lines({"Взаимодействующий бюджет=5", "Доп. КД=7"}));
    // The row number 8 does not reach the entry written as A8, because a number is matched with
    // the "$" form of the address.
    EXPECT_EQ(E.getRow(8), "");
    // Given the address exactly as it is written in the text, the same entry does answer, with its
    // key under the new caption.
    EXPECT_EQ(E.getRow("A8"), Lines({"Взаимодействующий бюджет=6"}));

    // An unknown function has ID -1 and an empty parameter text, so both answers are checked
    // together for each column.
    struct Case {
        const char* Column;
        int32_t ID;
        std::string Params;
    };
    const Case Cases[] = {
        {"F", -1, ""},
        // REFSID after another pair marks no reference column.
        {"G", -1, ""},
        {"H", 14, Lines({"Класс Параметр=9", "Колонка Параметр=4", "Версия Параметр=3"})},
        {"I", 13, Lines({"Класс Параметр=8", "Колонка Параметр=-1"})},
        {"Z", -1, ""},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Column);
        EXPECT_EQ(E.getFuncID(c.Column), c.ID);
        EXPECT_EQ(E.getFuncParams(c.Column), c.Params);
    }
}

// Maps the REFNAME of a column to its function ID. Most names decide alone, but the subsidy and
// ZC_ASS references need a second field as well.
TEST_F(CCObsoleteDataEqualizerTest, FunctionIDsByReferenceName) {
    struct Case {
        std::string RefsID;
        int32_t ID;
    };
    // PARAM_ID 121 gives 11 and 122 gives 12, while 123 gives -1, so an unlisted value does not
    // fall back to a neighbour. Both ZCSUBFINDOC and ZC_SUBFINDOC are accepted, as is PLANINREF
    // without its suffix. Names are compared with case, which is why planinref_xl_ref is unknown.
    const Case Cases[] = {
        {"REFNAME=PLANINREF_XL_REF", 2},     {"REFNAME=PLANINREF", 2},
        {"REFNAME=TAXRATESPEC_XL_REF", 3},   {"REFNAME=PLANINPROGDOC_XL_REF", 4},
        {"REFNAME=PLANINNORMASSIGN_XL_REF", 5}, {"REFNAME=PLPFP_SED_XL_REF", 6},
        {"REFNAME=SRCPARAMVAL_XL_REF", 7},   {"REFNAME=PARAMVAL_XL_REF", 9},
        {"REFNAME=PLANINDOCUMENT_XL_REF", 10}, {"REFNAME=ZCSUBFINDOC_XL_REF,PARAM_ID=121", 11},
        {"REFNAME=ZC_SUBFINDOC_XL_REF,PARAM_ID=122", 12}, {"REFNAME=ZC_SUBFINDOC_XL_REF,PARAM_ID=123", -1},
        {"REFNAME=ZC_ASS_XL_REF,DOCUMENTCLASS_ID=8", 13}, {"REFNAME=ZC_ASS_XL_REF,DOCUMENTCLASS_ID=9", 14},
        {"REFNAME=ARM_FFP_XL_REF", 15},      {"REFNAME=ZC_INVPROJ_XL_REF", 16},
        {"REFNAME=planinref_xl_ref", -1},    {"CAPTION=Без ссылки", -1},
        {"REFNAME=OTHER", -1},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.RefsID);
        // RefsID is already a comma text, so it is appended as it is; the inner Lines() call
        // quotes the whole REFSID entry when it holds commas.
        const TCCObsoleteDataEqualizer E(Lines({"$B$3=" + Lines({"REFSID=" + c.RefsID})}), "");
        EXPECT_EQ(E.getFuncID("B"), c.ID);
    }
}

// Checks which REFSID fields each function takes over and under which caption. The expected text
// also fixes the order of the pairs.
TEST_F(CCObsoleteDataEqualizerTest, FunctionParametersByFunction) {
    struct Case {
        const char* Name;
        std::string RefsID;
        std::string Params;
    };
    // A field's caption depends on the function: PARAM_ID becomes Колонка Параметр for planning
    // documents, Показатель Параметр for indicator values and Класс Параметр for subsidy
    // documents. Here it keeps its value, unlike in the ZC_ASS functions above. Values stay text,
    // so 0502 keeps its leading zero. Fields a function does not know, such as X=1 and CAPTION in
    // the first case, are dropped.
    const Case Cases[] = {
        {"income reference, both spellings of the period",
         "REFNAME=PLANINREF_XL_REF,CAPTION=Факт,FROMDATE=01.01.2024,TODATE=31.12.2024,KESD_CODE=1,ONDATE=01.02.2025,X=1",
         Lines({"Период с Параметр=01.01.2024", "Период по Параметр=31.12.2024", "КЭС Параметр=1",
                "На дату Параметр=01.02.2025"})},
        {"normatives", "REFNAME=PLANINNORMASSIGN_XL_REF,FINYEAR=2025,BUDGLEVEL_ID=2",
         Lines({"Год Параметр=2025", "Уровень бюджета для нормативов отчислений Параметр=2"})},
        {"planning documents", "REFNAME=PLANINDOCUMENT_XL_REF,ZC_BUDGET_ID=4,PARAM_ID=3",
         Lines({"Взаимодействующий бюджет=4", "Колонка Параметр=3"})},
        {"indicator values", "REFNAME=PARAMVAL_XL_REF,ZC_PARAMVALTYPE_ID=1,PARAM_ID=17",
         Lines({"Справочник Параметр=1", "Показатель Параметр=17"})},
        {"subsidy documents", "REFNAME=ZCSUBFINDOC_XL_REF,PARAM_ID=121,KFSR_CODE=0502",
         Lines({"Класс Параметр=121", "КФСР Параметр=0502"})},
        {"grant workstation", "REFNAME=ARM_FFP_XL_REF,GROUP=1,PARAM_ID=2",
         Lines({"Группировать Параметр=1", "Колонка Параметр=2"})},
        {"investment projects", "REFNAME=ZC_INVPROJ_XL_REF,PL_OBJPROP_ID=8", Lines({"Показатель Параметр=8"})},
        {"source data", "REFNAME=SRCPARAMVAL_XL_REF,SRC_DATE=01.01.2025,FORM_TERRITORY=2",
         Lines({"Дата Параметр=01.01.2025", "Тип территории Параметр=2"})},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        const TCCObsoleteDataEqualizer E(Lines({"$B$3=" + Lines({"REFSID=" + c.RefsID})}), "");
        EXPECT_EQ(E.getFuncParams("B"), c.Params);
    }
}

// Runs the translation in both directions. They are separate tables because several old keys share
// one new name and several new names share one old key, so a round trip need not return the
// starting text.
TEST_F(CCObsoleteDataEqualizerTest, TemplatesOldAndNew) {
    struct Case {
        const char* Old;
        std::string Head;
        std::string New;
    };
    // The head matters for two old keys. For subfindoc it has to match as a whole: ZC_SUBVENTIONFK
    // gives the FK name, but with X=1 appended the result falls back to the general Субсидии. For
    // paramval the type is still found when options follow, as in ZCPARAMVAL_3,ONE_YEAR_ONLY=1.
    // Type 5 has an old key of its own, so ZCPARAMVAL_5 under the default key gives an empty name.
    // The paramval names are not among the parameters stored by SetUp.
    const Case OldToNew[] = {
        {"planning.xl.default_calc_template", "", "Доходы без разделения"},
        {"planning.xl.default_calc_template_diffdiff", "", "Доходы с нераспределяемой суммой"},
        {"planning.xl.default_calc_template_diffdiffoutbdg", "", "Доходы с нераспределяемой суммой и ФБ"},
        // The calculation-book document's spelling of that key.
        {"planning.xl.default_calc_template_diffdiffoutbudg", "", "Доходы с нераспределяемой суммой и ФБ"},
        {"planning.xl.default_calc_template_diffnodiff", "", "Доходы по нормативам"},
        {"planning.xl.default_calc_template_diffnodiffoutbdg", "", "Доходы по нормативам и ФБ"},
        {"zelcor.xl.default_subfindoc_template", "ZC_SUBSIDYFSSR", "Субсидии ФССР"},
        {"zelcor.xl.default_subfindoc_template", "ZC_SUBVENTIONFK", "Субвенции ФК"},
        {"zelcor.xl.default_subfindoc_template", "ZC_SUBVENTIONFK,X=1", "Субсидии"},
        {"zelcor.xl.default_paramval_template", "ZCPARAMVAL_1", "Шаблон зелькор индексов бюджетных расходов"},
        {"zelcor.xl.default_paramval_template", "ZCPARAMVAL_3,ONE_YEAR_ONLY=1", "Шаблон зелькор расчетный коэффициент"},
        {"zelcor.xl.default_paramval_template", "ZCPARAMVAL_4", "Шаблон зелькор расчетный показатель"},
        {"zelcor.xl.default_paramval_template", "ZCPARAMVAL_5", ""},
        {"zelcor.xl.paramval_type5_template.xls", "", "Шаблон зелькор расчетный показатель ФР"},
        // The indicator-values list's spelling of that key.
        {"zelcor.xl.paramval_type5_template", "", "Шаблон зелькор расчетный показатель ФР"},
        {"zelcor.xl.default_zcffp_budgcorr_template", "", "Дотации по этапам"},
        {"zelcor.xl.default_zcffp_budgcorr_5_template", "", "Дотации по этапам"},
        {"zelcor.xl.default_zcffp_budgcorr_7_template", "", "Дотации по этапам"},
        {"zelcor.xl.default_zcffpgrant_parts", "", "Дотации по этапам"},
        {"zelcor.xl.default_zcffp_addnorm_template", "", "Дополнительный норматив"},
        {"zelcor.xl.default_zcffp_common_template", "", "Отрицательный трансферт"},
        {"zelcor.xl.default_zcffp_budgprov_template", "", "Бюджетная обеспеченность"},
        {"zelcor.xl.unknown", "", ""},
        {"", "", ""},
    };
    for (const Case& c : OldToNew) {
        SCOPED_TRACE(std::string(c.Old) + " " + c.Head);
        // The head goes to the constructor and the key to the setter, so each row tests one pair
        // without a Template entry in PARAMS.
        TCCObsoleteDataEqualizer E("", c.Head);
        E.SetOldTemplate(c.Old);
        // The key is kept as it was set, even when it is unknown and NewTemplate() is empty.
        EXPECT_EQ(E.OldTemplate(), c.Old);
        EXPECT_EQ(E.NewTemplate(), c.New);
    }

    // In this direction the head is left empty and Head is unused. The three subsidy names all
    // lead back to the one subfindoc key, and where an old key has two spellings a single one is
    // returned, for example diffdiffoutbdg and not diffdiffoutbudg. A name that is not known gives
    // an empty key.
    const Case NewToOld[] = {
        {"planning.xl.default_calc_template", "", "Доходы без разделения"},
        {"planning.xl.default_calc_template_diffdiffoutbdg", "", "Доходы с нераспределяемой суммой и ФБ"},
        {"zelcor.xl.default_subfindoc_template", "", "Субсидии"},
        {"zelcor.xl.default_subfindoc_template", "", "Субсидии ФССР"},
        {"zelcor.xl.default_subfindoc_template", "", "Субвенции ФК"},
        {"zelcor.xl.default_paramval_template", "", "Шаблон зелькор индекс налогового потенциала"},
        {"zelcor.xl.paramval_type5_template.xls", "", "Шаблон зелькор расчетный показатель ФР"},
        {"zelcor.xl.default_zcffpgrant_parts", "", "Дотации по этапам"},
        {"zelcor.xl.default_zcffp_addnorm_template", "", "Дополнительный норматив"},
        {"zelcor.xl.default_zcffp_common_template", "", "Отрицательный трансферт"},
        {"zelcor.xl.default_zcffp_budgprov_template", "", "Бюджетная обеспеченность"},
        {"", "", "Неизвестный шаблон"},
        {"", "", ""},
    };
    for (const Case& c : NewToOld) {
        SCOPED_TRACE(c.New);
        TCCObsoleteDataEqualizer E("", "");
        // Setting the new name is enough to derive the old key; NewTemplate() must still return
        // the text that was set, known or not.
        E.SetNewTemplate(c.New);
        EXPECT_EQ(E.NewTemplate(), c.New);
        EXPECT_EQ(E.OldTemplate(), c.Old);
    }
}

// Guards the case where both sides are empty. With no parameters stored, an empty template name
// equals the unset income names, and a plain comparison would take the sheet for an income book.
TEST_F(CCObsoleteDataEqualizerTest, AnUnsetParameterNamesNoTemplate) {
    // Undoes what SetUp stored, so that every template parameter reads as unset from here on.
    SysDM().ClearSysParams();
    TCCObsoleteDataEqualizer E("", "");
    // The current sheet's item passes an empty template: it is no income book.
    E.SetNewTemplate("");
    EXPECT_EQ(E.OldTemplate(), "");
    // E is a budget column in the income tables, so an empty answer shows that none of them was
    // chosen.
    EXPECT_EQ(E.getColumn("E", "", 0, ""), "");
    // The opposite direction: the key is known, but the name it leads to is unset, and the result
    // is empty.
    E.SetOldTemplate("planning.xl.default_calc_template");
    EXPECT_EQ(E.NewTemplate(), "");
}

// Asks whether a column belongs to the template itself or was added by the user. The answer rests
// on the old key, the caption and, for an empty caption, the column's position.
TEST_F(CCObsoleteDataEqualizerTest, TemplateColumns) {
    struct Case {
        const char* Name;
        std::string Template;
        std::string Column;
        std::string Caption;
        bool Expected;
    };
    // The cases below pick keys by index: 0 is nodiff, 1 diffdiff, 2 diffdiffoutbdg, 3 diffnodiff
    // and 4 diffnodiffoutbdg. Reordering the list would make those rows test another template.
    const std::vector<std::string> Income = {
        "planning.xl.default_calc_template", "planning.xl.default_calc_template_diffdiff",
        "planning.xl.default_calc_template_diffdiffoutbdg", "planning.xl.default_calc_template_diffnodiff",
        "planning.xl.default_calc_template_diffnodiffoutbdg"};
    // A caption counts when the template has it in any column, so Сумма passes for E although it
    // belongs to I. An empty caption is judged by position: A passes for income, Z does not.
    // Blanks are significant, as the doubled and trailing ones show. Case is significant for
    // income but not for addnorm, where "объем ДОТАЦИЙ" passes; addnorm also refuses an empty
    // caption in A. A budgcorr key has a new name in TemplatesOldAndNew, yet no columns here.
    std::vector<Case> Cases = {
        {"its own caption", Income[0], "E", "Бюджет субъекта РФ", true},
        {"a caption of another of its columns", Income[0], "E", "Сумма", true},
        {"a caption it does not have", Income[0], "E", "Прочее", false},
        {"an empty caption beyond its columns", Income[0], "Z", "", false},
        {"a caption in another case", Income[0], "I", "сумма", false},
        {"diffdiff normative", Income[1], "H", "% отчислений в бюджет поселения", true},
        {"diffdiff third block", Income[1], "W", "Сумма", true},
        {"out of budget, two blanks", Income[2], "E", "% отчислений в бюджет РФ / внебюджетный  фонд", true},
        {"out of budget, one blank", Income[2], "E", "% отчислений в бюджет РФ / внебюджетный фонд", false},
        {"out of budget budget", Income[4], "O", "Бюджет РФ/ Внебюджетный фонд", true},
        {"subsidy", "zelcor.xl.default_subfindoc_template", "D", "Бюджетополучатель", true},
        {"subsidy, other key", "zelcor.xl.default_subsidyfssr_template", "F", "Значение", true},
        {"subvention, other key", "zelcor.xl.default_subventionfk_template", "A", "Бюджет", true},
        {"subsidy has no A..D of income", "zelcor.xl.default_subfindoc_template", "B", "Плательщик", false},
        {"paramval", "zelcor.xl.default_paramval_template", "F", "Значение", true},
        {"paramval has no project", "zelcor.xl.default_paramval_template", "D", "Инвестиционный проект", false},
        {"type 5", "zelcor.xl.paramval_type5_template.xls", "D", "Инвестиционный проект", true},
        {"type 5, other spelling", "zelcor.xl.paramval_type5_template", "D", "", true},
        {"grant before, two blanks", "zelcor.xl.default_zcffpgrant_parts", "F",
         "Уровень расчетной  бюджетной обеспеченности до получения дотации", true},
        {"grant after", "zelcor.xl.default_zcffpgrant_parts", "S",
         "Уровень расчетной бюджетной обеспеченности после получения дотации", true},
        {"grant total", "zelcor.xl.default_zcffpgrant_parts", "T", "Итоговая сумма дотации", true},
        {"grant, a budgcorr key is not in the table", "zelcor.xl.default_zcffp_budgcorr_template", "A", "Бюджет", false},
        {"addnorm, any case", "zelcor.xl.default_zcffp_addnorm_template", "Q", "объем ДОТАЦИЙ", true},
        {"addnorm, trailing blank",
         "zelcor.xl.default_zcffp_addnorm_template", "C",
         "Прогнозируемая сумма поступлений в бюджетную систему РФ на территории муниципального образования ", true},
        {"addnorm, without it", "zelcor.xl.default_zcffp_addnorm_template", "C",
         "Прогнозируемая сумма поступлений в бюджетную систему РФ на территории муниципального образования", false},
        {"addnorm, empty caption", "zelcor.xl.default_zcffp_addnorm_template", "A", "", false},
        {"common", "zelcor.xl.default_zcffp_common_template", "F", "Значение", true},
        {"budgprov", "zelcor.xl.default_zcffp_budgprov_template", "A", "", true},
        {"unknown template", "zelcor.xl.unknown", "A", "Бюджет", false},
    };
    // Adds the same check for all five income keys, which is why Cases is not const.
    for (const std::string& Template : Income)
        Cases.push_back({"income A without caption", Template, "A", "", true});
    for (const Case& c : Cases) {
        SCOPED_TRACE(std::string(c.Name) + ": " + c.Template);
        TCCObsoleteDataEqualizer E("", "");
        E.SetOldTemplate(c.Template);
        EXPECT_EQ(E.isTemplateColumn(c.Column, c.Caption), c.Expected);
    }
}

// Each new template has a table that turns a column letter into dimension=value pairs. A bar in a
// value separates the levels of a heading, as in 1-й год|Сумма. An empty text means that the table
// does not place the column.
TEST_F(CCObsoleteDataEqualizerTest, ColumnDimensionsOfTheNewTemplates) {
    // The grant names arrive with wrapping that must not reach the result: (Дотация на
    // выравнивание) loses its quotes and brackets, and Вторая часть loses three layers of quotes
    // as well. Stages 3 and 4 are left out on purpose, and the stage 4 case expects an empty
    // Часть.
    const std::string GrantNames = Lines({"ИмяСправочника=\"(Дотация на выравнивание)\"", "ИмяЭтапа1Таб=Первая",
                                          "ИмяЭтапа2Таб=\"\"\"(Вторая часть)\"\"\"", "ИмяЭтапа5Таб=Пятая"});
    struct Case {
        const char* Name;
        std::string Template;
        std::string Head;
        std::string Column;
        int32_t Delta;
        std::string Expected;
    };
    // Delta moves the later blocks of some tables and leaves the earlier ones in place. In
    // diffdiff with 2, G and M stay, the distributed block starts at N+2=P, the last sum moves
    // from W to Y, and N itself becomes empty. ONE_YEAR_ONLY=1 in the head removes the year level
    // from the heading. The grant stages take two columns each from J, first the grant and then
    // the level: J is the grant of stage 1, M the level of stage 2, P the grant of stage 4 and S
    // the level of stage 5.
    const Case Cases[] = {
        {"nodiff", "Доходы без разделения", "", "E", 0, Lines({"Бюджет 11=1-й год|Бюджет субъекта РФ"})},
        {"nodiff total", "Доходы без разделения", "", "I", 3, Lines({"Сумма 1=1-й год|Сумма"})},
        {"nodiff one year", "Доходы без разделения", "ZC_X,ONE_YEAR_ONLY=1", "H", 0,
         Lines({"Бюджет 14=Бюджет поселения"})},
        {"nodiff beyond", "Доходы без разделения", "", "J", 0, ""},
        {"diffdiff normative", "Доходы с нераспределяемой суммой", "", "G", 2,
         Lines({"Норматив=% отчислений в бюджет муниципального округа"})},
        {"diffdiff total", "Доходы с нераспределяемой суммой", "", "M", 2,
         Lines({"Шапка=1-й год|Всего", "Сумма всего=Сумма"})},
        {"diffdiff N with Δ 2", "Доходы с нераспределяемой суммой", "", "N", 2, ""},
        {"diffdiff P with Δ 2", "Доходы с нераспределяемой суммой", "", "P", 2,
         Lines({"Шапка=1-й год|Распределяемая сумма", "Бюджет 1 распределяемый=Бюджет субъекта РФ"})},
        {"diffdiff Y with Δ 2", "Доходы с нераспределяемой суммой", "", "Y", 2,
         Lines({"Шапка=1-й год|Нераспределяемая сумма", "Сумма нераспределяемая=Сумма"})},
        {"outbdg normative", "Доходы с нераспределяемой суммой и ФБ", "", "E", 1,
         Lines({"Норматив=% отчислений в бюджет РФ"})},
        {"outbdg total block", "Доходы с нераспределяемой суммой и ФБ", "", "J", 1,
         Lines({"Шапка=1-й год|Всего", "Бюджет 1 всего=Бюджет субъекта РФ"})},
        {"outbdg budget 5", "Доходы с нераспределяемой суммой и ФБ", "", "P", 1,
         Lines({"Шапка=1-й год|Распределяемая сумма", "Бюджет 5 распределяемый=Бюджет РФ/Внебюджетный фонд"})},
        {"outbdg distributed sum", "Доходы с нераспределяемой суммой и ФБ", "", "U", 1,
         Lines({"Шапка=1-й год|Распределяемая сумма", "Сумма распределяемая=Сумма"})},
        {"outbdg kept", "Доходы с нераспределяемой суммой и ФБ", "", "Y", 1,
         Lines({"Шапка=1-й год|Нераспределяемая сумма", "Бюджет 4 нераспределяемый=Бюджет поселения"})},
        {"diffnodiff", "Доходы по нормативам", "", "M", 4, Lines({"Сумма=1-й год|Сумма"})},
        {"diffnodiffoutbdg N unshifted", "Доходы по нормативам и ФБ", "", "N", 2,
         Lines({"Сумма (консолидированный бюджет субъекта РФ)=1-й год|Сумма (консолидированный бюджет субъекта РФ)"})},
        {"diffnodiffoutbdg O+Δ", "Доходы по нормативам и ФБ", "", "Q", 2,
         Lines({"Бюджет 5=1-й год|Бюджет РФ/Внебюджетный фонд"})},
        {"diffnodiffoutbdg S+Δ", "Доходы по нормативам и ФБ", "", "U", 2,
         Lines({"Бюджет 4=1-й год|Бюджет поселения"})},
        {"diffnodiffoutbdg T+Δ", "Доходы по нормативам и ФБ", "", "V", 2,
         Lines({"Сумма (консолидированный бюджет РФ)=1-й год|Сумма (консолидированный бюджет РФ)"})},
        {"diffnodiffoutbdg J", "Доходы по нормативам и ФБ", "", "J", 0, ""},
        {"subsidy F", "Субсидии", "", "F", 0,
         Lines({"Значение=Значение", "1-й год планирования=1-й год планирования"})},
        {"subvention F", "Субвенции ФК", "", "F", 0,
         Lines({"Значение=Значение", "1-й год планирования=1-й год планирования"})},
        {"subsidy A", "Субсидии ФССР", "", "A", 0, ""},
        {"paramval F", "Шаблон зелькор расчетный показатель", "", "F", 0, Lines({"Значение=Значение"})},
        {"type 5 F", "Шаблон зелькор расчетный показатель ФР", "", "F", 0, Lines({"Значение=Значение"})},
        {"grant stage 1 grant", "Дотации по этапам", "", "J", 3,
         Lines({"Этап=Дотация на выравнивание", "Часть=Первая", "Значение=Дотации"})},
        {"grant stage 2 level", "Дотации по этапам", "", "M", 3,
         Lines({"Этап=Дотация на выравнивание", "Часть=Вторая часть",
                "Значение=Уровень расчетной бюджетной обеспеченности после получения дотаций"})},
        {"grant stage 4 unnamed", "Дотации по этапам", "", "P", 3,
         Lines({"Этап=Дотация на выравнивание", "Часть=", "Значение=Дотации"})},
        {"grant stage 5", "Дотации по этапам", "", "S", 3,
         Lines({"Этап=Дотация на выравнивание", "Часть=Пятая",
                "Значение=Уровень расчетной бюджетной обеспеченности после получения дотаций"})},
        {"grant H", "Дотации по этапам", "", "H", 0, ""},
        {"grant T", "Дотации по этапам", "", "T", 0, ""},
        {"addnorm", "Дополнительный норматив", "", "B", 0, ""},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TCCObsoleteDataEqualizer E("", c.Head);
        E.SetNewTemplate(c.Template);
        // The captions are empty here, so the result depends on the table, the delta and the grant
        // names alone.
        EXPECT_EQ(E.getColumn(c.Column, "", c.Delta, GrantNames), c.Expected);
    }
}

// Covers the columns a user added to a template, which are named by a running number instead of a
// table entry.
TEST_F(CCObsoleteDataEqualizerTest, UserColumnsAreNumberedInColumnOrder) {
    const std::string Captions =
        Lines({"Получатель", "Плательщик", "Территория", "Доп. КД", "Первая", "", "Вторая", "Третья", "Сумма"});
    const std::string Params =
        Lines({"$H$3=" + Lines({"REFSID=" + Lines({"REFNAME=OTHER_XL_REF", "CAPTION=Третья"})}),
               "$I$3=" + Lines({"REFSID=" + Lines({"REFNAME=OTHER_XL_REF", "CAPTION=Сумма"})}),
               "Template=planning.xl.default_calc_template"});
    TCCObsoleteDataEqualizer Income(Params, "");
    struct Case {
        std::string Column;
        std::string Expected;
    };
    const Case Cases[] = {
        {"A", ""}, {"E", "Произвольная колонка 1"}, {"F", "Произвольная колонка 1"},
        {"G", "Произвольная колонка 2"}, {"H", "Произвольная колонка 3"}, {"I", ""}, {"Z", "Произвольная колонка 3"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Column);
        EXPECT_EQ(Income.getCustomDimensionByColumn(c.Column, Captions), c.Expected);
    }
    // A reference column the tables do not place: its caption under the user
    // dimension, or under itself when the column counts as a template column.
    TCCObsoleteDataEqualizer Unknown(Lines({"$H$3=" + Lines({"REFSID=" + Lines({"REFNAME=OTHER_XL_REF", "CAPTION=Третья"})}),
                                            "$I$3=" + Lines({"REFSID=" + Lines({"REFNAME=OTHER_XL_REF", "CAPTION=Сумма"})}),
                                            "Template=planning.xl.default_calc_template"}),
                                     "");
    // While the template has a new name its table decides: H is the fourth budget column, whatever
    // its caption and its reference say.
    EXPECT_EQ(Unknown.getColumn("H", Captions, 0, ""), Lines({"Бюджет 14=1-й год|Бюджет поселения"}));
    // Blanking this parameter leaves the old key without a new name, so no income table claims the
    // columns of the object built next.
    SysDM().SetSysParam("customcalc.templates.income.nodiff", "");
    TCCObsoleteDataEqualizer Plain(Lines({"$H$3=" + Lines({"REFSID=" + Lines({"REFNAME=OTHER_XL_REF", "CAPTION=Третья"})}),
                                          "$I$3=" + Lines({"REFSID=" + Lines({"REFNAME=OTHER_XL_REF", "CAPTION=Сумма"})}),
                                          "Template=planning.xl.default_calc_template"}),
                                   "");
    // With no table to place it, H falls back to its number from the count above, with the caption
    // as the value.
    EXPECT_EQ(Plain.getColumn("H", Captions, 0, ""), Lines({"Произвольная колонка 3=Третья"}));
    // Column 9 is I. Сумма is a template caption and has no user number, so the caption serves as
    // the dimension as well.
    EXPECT_EQ(Plain.getColumn(9, Captions, 0, ""), Lines({"Сумма=Сумма"}));
    // G has a user caption but no reference in PARAMS, and the fallback needs one, so nothing is
    // returned.
    EXPECT_EQ(Plain.getColumn("G", Captions, 0, ""), "");
}

// One caption changed its wording, from дотации to дотаций at the end. Other texts, the empty one
// included, come back unchanged, and no template has to be set for this.
TEST_F(CCObsoleteDataEqualizerTest, CaptionsAsTheyReadNow) {
    const TCCObsoleteDataEqualizer E("", "");
    EXPECT_EQ(E.getNewCaptionByOldCaption("Уровень расчетной бюджетной обеспеченности после получения дотации"),
              "Уровень расчетной бюджетной обеспеченности после получения дотаций");
    EXPECT_EQ(E.getNewCaptionByOldCaption("Дотации"), "Дотации");
    EXPECT_EQ(E.getNewCaptionByOldCaption(""), "");
}

} // namespace
