/*
 * Translates what a legacy Excel calculation book says about its template, rows and columns into
 * the names and dimension lines of the newer calculation sheet. The constructor splits the book's
 * parameter text into row entries and column references, and derives the new template from the old
 * one. The query methods look up those entries and translate them through the constant tables in
 * the unnamed namespace. Old columns are matched against the old template, while dimension lines
 * are chosen by the new one, so both template fields must stay in step. Unknown keys give empty
 * text, a function id of -1 or false.
 */
#include "Spreadsheet/CCObsoleteDataEqualizer_Object.h"

#include "Analysis/CCCellData_Object.h"
#include "Analysis/CCUtils.h"
#include "Spreadsheet/ExcelUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Sys_dm.h"

#include <span>
#include <string_view>
#include <vector>

namespace {

using Lines = std::vector<std::string_view>;

// ---- Template keys and names ----------------------------------------------

constexpr std::string_view IncomeNoDiff = ExcelUtils::NoDiffKey;
constexpr std::string_view IncomeDiffDiff = ExcelUtils::DiffDiffKey;
// Of the two spellings of this key, this is the one the tables use; CanonicalOldKey turns the
// other into it.
constexpr std::string_view IncomeDiffDiffOut = ExcelUtils::DiffDiffOutbudgAltKey;
constexpr std::string_view IncomeDiffNoDiff = ExcelUtils::DiffNoDiffKey;
constexpr std::string_view IncomeDiffNoDiffOut = ExcelUtils::DiffNoDiffOutbudgKey;
constexpr std::string_view SubFinDoc = "zelcor.xl.default_subfindoc_template";
constexpr std::string_view ParamVal = "zelcor.xl.default_paramval_template";
// The spelling with the file ending is the one the tables hold. Lookups that skip CanonicalOldKey
// would miss the short spelling.
constexpr std::string_view ParamValType5 = "zelcor.xl.paramval_type5_template.xls";
constexpr std::string_view GrantParts = "zelcor.xl.default_zcffpgrant_parts";
constexpr std::string_view GrantAddNorm = "zelcor.xl.default_zcffp_addnorm_template";
constexpr std::string_view GrantCommon = "zelcor.xl.default_zcffp_common_template";
constexpr std::string_view GrantBudgProv = "zelcor.xl.default_zcffp_budgprov_template";

// These are names of system parameters, not template names. The value set for the parameter is the
// template name, so they are compared through IsSysParamTemplate and never directly with a
// template.
constexpr std::string_view NewNoDiff = "customcalc.templates.income.nodiff";
constexpr std::string_view NewDiffDiff = "customcalc.templates.income.diffdiff";
constexpr std::string_view NewDiffDiffOut = "customcalc.templates.income.diffdiffoutbdg";
constexpr std::string_view NewDiffNoDiff = "customcalc.templates.income.diffnodiff";
constexpr std::string_view NewDiffNoDiffOut = "customcalc.templates.income.diffnodiffoutbdg";
constexpr std::string_view NewSubFinDoc = "customcalc.templates.zelcor.subfindoc.main";
constexpr std::string_view NewSubsidyFSSR = "customcalc.templates.zelcor.subsidyfssr.main";
constexpr std::string_view NewSubventionFK = "customcalc.templates.zelcor.subventionfk.main";
constexpr std::string_view NewGrantParts = "customcalc.templates.zc.zcffpgrant.parts";
constexpr std::string_view NewGrantAddNorm = "customcalc.templates.zc.zcffpgrant.addnorm";
constexpr std::string_view NewGrantCommon = "customcalc.templates.zc.zcffpgrant.negtransfert";
constexpr std::string_view NewGrantBudgProv = "customcalc.templates.zc.zcffpgrant.budgprov";

// The order counts: getNewTemplateByOld takes the entry by the number in the head text, so
// "ZCPARAMVAL_1" means the first entry. Unlike the names above, these texts are themselves the
// template names and need no system parameter.
constexpr std::string_view ParamValLiterals[] = {
    "Шаблон зелькор индексов бюджетных расходов", "Шаблон зелькор индекс налогового потенциала",
    "Шаблон зелькор расчетный коэффициент", "Шаблон зелькор расчетный показатель"};
constexpr std::string_view ParamValType5Literal = "Шаблон зелькор расчетный показатель ФР";

// Other parts of the system spell two keys otherwise; both spellings stand
// for one template.
std::string_view CanonicalOldKey(std::string_view Key) {
    if (Key == ExcelUtils::DiffDiffOutbudgKey)
        return IncomeDiffDiffOut;
    if (Key == "zelcor.xl.paramval_type5_template")
        return ParamValType5;
    // The result may be a view into the caller's string, so it must not be kept longer than that
    // string.
    return Key;
}

std::string SysParam(std::string_view Name) {
    // The parameter is read anew at each call and nothing is remembered here, so one chain of
    // template tests may ask for several parameters.
    return SysDM().GetSysParamValue(std::string(Name));
}

// A parameter that is not set names no template: an empty name matches none.
bool IsSysParamTemplate(const std::string& Template, std::string_view Name) {
    if (Template.empty())
        return false;
    return Template == SysParam(Name);
}

// ---- Table 1: row key fields --------------------------------------------------

struct TPair {
    std::string_view Name;
    std::string_view Caption;
};

// Maps the row key fields of a book to row dimension names. getRow drops a field that is missing
// here, so a new key field needs an entry before its value can reach the sheet.
constexpr TPair RowFields[] = {
    {"KDD_CODE", "Доп. КД"},
    {"TERRITORY_ID", "Территория"},
    {"RECEIVER_ID", "Получатель"},
    {"PAYER_ID", "Плательщик"},
    {"ZC_BUDGET_ID", "Взаимодействующий бюджет"},
    {"ZC_INVESTMENT_PROJECT_ID", "Инвестиционный проект"},
};

std::string_view getRowFieldCaption(std::string_view Name) {
    for (const TPair& P : RowFields)
        if (P.Name == Name)
            return P.Caption;
    // The empty answer marks an unknown field, which is why no caption in the table may be empty.
    return {};
}

// ---- Table 2: function parameters by function id ---------------------------

struct TFuncParams {
    // The function ids that share one parameter list, such as 13 and 14. Each id stands in a
    // single row of the table.
    std::vector<int32_t> IDs;
    std::vector<TPair> Params;
};

// Built at the first call and kept until the program ends, so the views handed out from it stay
// valid. Two old names may share one caption: for function 2 both PERIOD_FROM and FROMDATE become
// "Период с Параметр", and getFuncParams then files both under that one name.
const std::vector<TFuncParams>& FuncParamTable() {
    static const std::vector<TFuncParams> Table = {
        {{2},
         {{"REFKIND_ID", "Тип справочных данных Параметр"},
          {"REFSRC_ID", "Источник данных Параметр"},
          {"PERIOD_FROM", "Период с Параметр"},
          {"FROMDATE", "Период с Параметр"},
          {"PERIOD_TILL", "Период по Параметр"},
          {"TODATE", "Период по Параметр"},
          {"KD_CODE", "Нижестоящие КВД Параметр"},
          {"UNIT_ID", "Единица измерения Параметр"},
          {"GROUPKDT", "Группировать по типу дохода Параметр"},
          {"GROUPKIF", "Группировать по КВФО Параметр"},
          {"INCLUDECHILDREN", "Суммировать по подведомственным КВД Параметр"},
          {"INCLUDECHILDTERRITORIES", "Суммировать с учетом нижестоящих территорий Параметр"},
          {"KESD_CODE", "КЭС Параметр"},
          {"VAULTBUDGLEVEL", "Свод бюджетов разных уровней Параметр"},
          {"IS_CONSBUDGET", "Консолидированные данные Параметр"},
          {"OLDKBK", "КБК прошлых лет Параметр"},
          {"BUDGLEVEL", "Уровень бюджета Параметр"},
          {"ONDATE", "На дату Параметр"}}},
        {{3}, {{"FINYEAR", "Год Параметр"}}},
        {{4},
         {{"VERTREE_ID", "Версия Параметр"},
          {"DOCTYPE_ID", "Тип документа Параметр"},
          {"PARAM_ID", "Поле Параметр"}}},
        {{5, 8},
         {{"FINYEAR", "Год Параметр"},
          {"BUDGLEVEL_ID", "Уровень бюджета для нормативов отчислений Параметр"}}},
        {{6},
         {{"PLPFP_SCEN_ID", "Сценарное условие Параметр"},
          {"PLPFP_SED_ID", "Показатель социально-экономического развития Параметр"},
          {"PLPFP_CONFIG_ID", "Колонки показатели социально-экономического развития Параметр"}}},
        {{7},
         {{"SRC_DATE", "Дата Параметр"},
          {"PLANINREFSRC_ID", "Источник данных Параметр"},
          {"DATE_KIND", "Вид даты Параметр"},
          {"ZC_SRCREFKIND_ID", "Группы показателей Параметр"},
          {"FORM_TERRITORY", "Тип территории Параметр"},
          {"UNIT_ID", "Единица измерения Параметр"},
          {"PLANINREFKIND_ID", "Тип справочных данных Параметр"}}},
        {{9},
         {{"ZC_PARAMVALTYPE_ID", "Справочник Параметр"},
          {"ZC_FUND_ID", "Фонд Параметр"},
          {"ZC_VER_ID", "Версия зелькора Параметр"},
          {"PARAM_ID", "Показатель Параметр"}}},
        {{10},
         {{"VERTREE_ID", "Версия Параметр"},
          {"PARAM_ID", "Колонка Параметр"},
          {"ZC_BUDGET_ID", "Взаимодействующий бюджет"},
          {"KD_CODE", "КВД Параметр"},
          {"KESD_CODE", "КЭС Параметр"}}},
        {{11, 12},
         {{"KFSR_CODE", "КФСР Параметр"},
          {"KCSR_CODE", "КЦСР Параметр"},
          {"KVR_CODE", "КВР Параметр"},
          {"KESR_CODE", "КЭС расходы Параметр"},
          {"KADMR_CODE", "КВСР Параметр"},
          {"KDF_CODE", "Доп. ФК Параметр"},
          {"KDE_CODE", "Доп. ЭК Параметр"},
          {"KDR_CODE", "Доп. КР Параметр"},
          {"FSR_ID", "КВФО расходы Параметр"},
          {"ZC_FUND_ID", "Фонд Параметр"},
          {"ZC_VER_ID", "Версия зелькора Параметр"},
          {"PARAM_ID", "Класс Параметр"}}},
        {{13, 14},
         {{"ESTKIND_LIST", "Тип сметы Параметр"},
          {"VERTREE_ID", "Версия Параметр"},
          {"PARAM_ID", "Колонка Параметр"},
          {"DOCUMENTCLASS_ID", "Класс Параметр"},
          {"KFSR_CODE_LIST", "КФСР Параметр"},
          {"KCSR_CODE_LIST", "КЦСР Параметр"},
          {"KVR_CODE_LIST", "КВР Параметр"},
          {"KESR_CODE_LIST", "КЭС расходы Параметр"},
          {"KADMR_CODE_LIST", "КВСР Параметр"},
          {"KDF_CODE_LIST", "Доп. ФК Параметр"},
          {"KDE_CODE_LIST", "Доп. ЭК Параметр"},
          {"KDR_CODE_LIST", "Доп. КР Параметр"},
          {"FSR_ID_LIST", "КВФО расходы Параметр"}}},
        {{15},
         {{"GROUP", "Группировать Параметр"},
          {"ZC_FUND_ID", "Фонд Параметр"},
          {"ZC_VER_ID", "Версия зелькора Параметр"},
          {"PARAM_ID", "Колонка Параметр"}}},
        {{16}, {{"PL_OBJPROP_ID", "Показатель Параметр"}}},
    };
    return Table;
}

// The name alone is not enough, because the same old name has different captions by function:
// PARAM_ID is "Поле Параметр" for function 4 but "Показатель Параметр" for function 9.
std::string_view getNewParamCaption(int32_t ID, std::string_view Name) {
    for (const TFuncParams& Row : FuncParamTable())
        for (int32_t Each : Row.IDs)
            if (Each == ID)
                for (const TPair& P : Row.Params)
                    if (P.Name == Name)
                        return P.Caption;
    // An unknown id or name ends here; getFuncParams takes the empty caption as the sign to leave
    // the parameter out.
    return {};
}

// ---- Table 3: value adjustment -------------------------------------------------

std::string adjustParamValue(int32_t ID, std::string_view Caption, const std::string& Value) {
    // The old column numbers count from 1, the new ones from 0.
    if ((ID == 13 || ID == 14) && Caption == "Колонка Параметр")
        return IntToStr(StrToIntDef(Value, 0) - 1);
    // Functions 10 and 15 also have a parameter captioned "Колонка Параметр", but the id test
    // above keeps them out, so their value goes over unchanged. For 13 and 14 an old "3" becomes
    // "2".
    return Value;
}

// ---- Table 7: function id by reference name -----------------------------------

int32_t getFuncIDByRefName(const TStrings& RefsID) {
    // The reference name decides the function, and for two groups of names a class field of the
    // same reference decides further. Any combination without an entry gives -1, which
    // getFuncParams treats as a column without a function.
    const std::string RefName = RefsID.Values("REFNAME");
    if (RefName.empty())
        return -1;
    if (RefName == "PLANINREF_XL_REF" || RefName == "PLANINREF")
        return 2;
    struct TRef {
        std::string_view Name;
        int32_t ID;
    };
    // Names that settle the id by themselves. The comparison is exact, including case.
    static constexpr TRef Plain[] = {
        {"TAXRATESPEC_XL_REF", 3},   {"PLANINPROGDOC_XL_REF", 4}, {"PLANINNORMASSIGN_XL_REF", 5},
        {"PLPFP_SED_XL_REF", 6},     {"SRCPARAMVAL_XL_REF", 7},   {"PARAMVAL_XL_REF", 9},
        {"PLANINDOCUMENT_XL_REF", 10}, {"ARM_FFP_XL_REF", 15},    {"ZC_INVPROJ_XL_REF", 16},
    };
    for (const TRef& R : Plain)
        if (R.Name == RefName)
            return R.ID;
    // Both spellings of the name lead to the same pair of functions.
    if (RefName == "ZCSUBFINDOC_XL_REF" || RefName == "ZC_SUBFINDOC_XL_REF") {
        // The class stands in PARAM_ID here but in DOCUMENTCLASS_ID for the next name. Class "121"
        // gives 11, "122" gives 12, and a missing or other class gives -1 instead of a default
        // function.
        const std::string Class = RefsID.Values("PARAM_ID");
        return Class == "121" ? 11 : Class == "122" ? 12 : -1;
    }
    if (RefName == "ZC_ASS_XL_REF") {
        const std::string Class = RefsID.Values("DOCUMENTCLASS_ID");
        return Class == "8" ? 13 : Class == "9" ? 14 : -1;
    }
    return -1;
}

// ---- Table 8: built-in columns of the old templates ----------------------------

constexpr std::string_view IncomeCaptions[] = {"Бюджет субъекта РФ", "Бюджет городского округа",
                                               "Бюджет муниципального района", "Бюджет поселения",
                                               "Сумма"};
// The order is the column order in the old templates, since PutRun gives the captions consecutive
// letters.
constexpr std::string_view NormCaptions[] = {
    "% отчислений в бюджет субъекта РФ", "% отчислений в бюджет городского округа",
    "% отчислений в бюджет муниципального района", "% отчислений в бюджет поселения"};
// Keep the text exact, double space included: lists with letters compare captions character by
// character, and a tidied caption would no longer match the book's header.
constexpr std::string_view NormOutCaption = "% отчислений в бюджет РФ / внебюджетный  фонд";
constexpr std::string_view OutBudgetCaption = "Бюджет РФ/ Внебюджетный фонд";

// One old template's own columns: letter = caption pairs, or (Plain) only captions.
struct TTemplateColumns {
    // The old template keys, in canonical spelling, that share this set of columns.
    std::vector<std::string_view> Keys;
    // The first part is the column's letters and stays empty in a Plain list, where position does
    // not matter.
    std::vector<std::pair<std::string, std::string_view>> Columns;
    // When set, columns are recognised by caption alone and without regard to case.
    bool Plain = false;
};

// Appends Captions to Columns from the column letters First on.
void PutRun(std::vector<std::pair<std::string, std::string_view>>& Columns, std::string_view First,
            std::span<const std::string_view> Captions) {
    // The letters become a number so that the run can step past Z. Five captions from "E" on fill
    // E to I.
    int32_t Column = CCUtils::ColumnLettersToIndex(First);
    for (std::string_view Caption : Captions)
        Columns.emplace_back(CCUtils::ColumnIndexToLetters(Column++), Caption);
}

std::vector<std::pair<std::string, std::string_view>> IncomeColumns() {
    std::vector<std::pair<std::string, std::string_view>> Columns;
    // The array is local, but the pairs copy views of string literals, which live as long as the
    // program.
    constexpr std::string_view Keys[] = {"Получатель", "Плательщик", "Территория", "Доп. КД"};
    PutRun(Columns, "A", Keys);
    return Columns;
}

// The two out-of-budget income templates share their columns up to P..T.
TTemplateColumns OutBudgetColumns(std::string_view Key) {
    TTemplateColumns C{{Key}, IncomeColumns()};
    PutRun(C.Columns, "E", {&NormOutCaption, 1});
    PutRun(C.Columns, "F", NormCaptions);
    PutRun(C.Columns, "J", IncomeCaptions);
    PutRun(C.Columns, "O", {&OutBudgetCaption, 1});
    PutRun(C.Columns, "P", IncomeCaptions);
    return C;
}

// One entry per set of old columns, built once at the first call. FindTemplateColumns returns
// pointers into this vector, so it must not change after it is built.
const std::vector<TTemplateColumns>& TemplateColumnTable() {
    static const std::vector<TTemplateColumns> Table = [] {
        std::vector<TTemplateColumns> T;
        {
            TTemplateColumns C{{IncomeNoDiff}, IncomeColumns()};
            PutRun(C.Columns, "E", IncomeCaptions);
            T.push_back(std::move(C));
        }
        {
            // Four percentages fill E to H; the same five captions then repeat from I, N and S,
            // which makes W the last column.
            TTemplateColumns C{{IncomeDiffDiff}, IncomeColumns()};
            PutRun(C.Columns, "E", NormCaptions);
            for (std::string_view First : {"I", "N", "S"})
                PutRun(C.Columns, First, IncomeCaptions);
            T.push_back(std::move(C));
        }
        {
            // Adds a third block, U to Y, to the shared columns.
            TTemplateColumns C = OutBudgetColumns(IncomeDiffDiffOut);
            PutRun(C.Columns, "U", IncomeCaptions);
            T.push_back(std::move(C));
        }
        {
            TTemplateColumns C{{IncomeDiffNoDiff}, IncomeColumns()};
            PutRun(C.Columns, "E", NormCaptions);
            PutRun(C.Columns, "I", IncomeCaptions);
            T.push_back(std::move(C));
        }
        T.push_back(OutBudgetColumns(IncomeDiffNoDiffOut));
        // Three old keys share these columns, though getNewTemplateByOld knows only the first of
        // them as an old key.
        T.push_back({{SubFinDoc, "zelcor.xl.default_subsidyfssr_template",
                      "zelcor.xl.default_subventionfk_template"},
                     {{"A", "Бюджет"}, {"D", "Бюджетополучатель"}, {"F", "Значение"}}});
        T.push_back({{ParamVal}, {{"A", "Бюджет"}, {"F", "Значение"}}});
        T.push_back({{ParamValType5},
                     {{"A", "Бюджет"}, {"D", "Инвестиционный проект"}, {"F", "Значение"}}});
        {
            // From H to S the columns alternate between grant amount and resulting level, and T
            // holds the total. The repeated captions do no harm, because a column is first looked
            // up by its letters.
            TTemplateColumns C{{GrantParts},
                               {{"A", "Бюджет"},
                                {"F", "Уровень расчетной  бюджетной обеспеченности до получения дотации"},
                                {"G", "Объем недостающих средств до выравнивания"}}};
            for (std::string_view L : {"H", "J", "L", "N", "P", "R"})
                C.Columns.emplace_back(std::string(L), "Дотации");
            for (std::string_view L : {"I", "K", "M", "O", "Q", "S"})
                C.Columns.emplace_back(
                    std::string(L), "Уровень расчетной бюджетной обеспеченности после получения дотации");
            C.Columns.emplace_back("T", "Итоговая сумма дотации");
            T.push_back(std::move(C));
        }
        {
            // The letters stay empty because in this template a column counts wherever it stands,
            // as long as its caption is in the list.
            TTemplateColumns C{{GrantAddNorm}, {}, true};
            for (std::string_view Caption :
                 {"Бюджет", "Объем дотаций",
                  "Прогнозируемая сумма поступлений в бюджетную систему РФ на территории муниципального "
                  "образования ",
                  "Прогнозируемая сумма поступлений в местный бюджет",
                  "Норматив отчисления в бюджет субъекта РФ",
                  "Норматив отчисления в бюджет муниципального образования",
                  "Расчетный дополнительно передаваемый норматив отчислений от налога в местный бюджет в "
                  "счет дотации",
                  "Предельный дополнительный норматив", "Итоговый дополнительный норматив",
                  "Расчетная сумма дотации, заменяемая дополнительными нормативами отчислений от налога",
                  "Объем дотаций после замены дополнительным нормативом",
                  "Общий объем дотаций, заменяемый дополнительными нормативами"})
                C.Columns.emplace_back(std::string(), Caption);
            T.push_back(std::move(C));
        }
        T.push_back({{GrantCommon, GrantBudgProv}, {{"A", "Бюджет"}, {"F", "Значение"}}});
        return T;
    }();
    return Table;
}

// Returns null when the old template is empty or has no list, and isTemplateColumn then answers
// false for every column.
const TTemplateColumns* FindTemplateColumns(const std::string& OldTemplate) {
    const std::string_view Key = CanonicalOldKey(OldTemplate);
    for (const TTemplateColumns& C : TemplateColumnTable())
        for (std::string_view Each : C.Keys)
            if (Each == Key)
                return &C;
    return nullptr;
}

// Decides whether a book column belongs to the old template itself. getCustomDimensionByColumn
// relies on the answer to number the remaining columns, so a wrong match here shifts the numbers
// of the columns to its right as well.
bool isColumnInTemplateList(const TTemplateColumns& List, const std::string& ColumnName,
                            const std::string& Caption) {
    if (List.Plain) {
        for (const auto& Column : List.Columns)
            if (SameText(Column.second, Caption))
                return true;
        return false;
    }
    // Stays empty when the list has no column with these letters, which the test for an empty
    // caption depends on.
    std::string_view V;
    for (const auto& Column : List.Columns)
        if (Column.first == ColumnName) {
            V = Column.second;
            break;
        }
    // A column without a caption still counts when its letters belong to the template. With A
    // "Бюджет" and F "Значение", an empty F is a template column and an empty C is not.
    if ((!Caption.empty() && Caption == V) || (Caption.empty() && !V.empty()))
        return true;
    // A caption of the template also counts under other letters, so "Значение" in column C is
    // accepted after the book's columns were moved. A foreign caption in F fails both tests.
    for (const auto& Column : List.Columns)
        if (Column.second == Caption)
            return true;
    return false;
}

// ---- Table 6: column dimension lines by new template ---------------------------

// A run of consecutive old columns from First (First + Delta when Shifted),
// each with its lines.
struct TColumnRun {
    // The letters of the run's first column before any shift.
    std::string_view First;
    // Marks runs that lie to the right of the place where the caller's Delta moves columns.
    bool Shifted;
    // The index is the distance from the first column; each element holds the dimension lines of
    // that one column.
    std::vector<Lines> Columns;
};

// Runs of single lines: one column per line.
TColumnRun SingleLines(std::string_view First, bool Shifted, const Lines& Each) {
    // Four lines from "E" give a run of four columns, E to H, with one line each.
    TColumnRun Run{First, Shifted, {}};
    for (std::string_view Line : Each)
        Run.Columns.push_back({Line});
    return Run;
}

// Runs of a header line and one line per column.
TColumnRun HeaderLines(std::string_view First, bool Shifted, std::string_view Header, const Lines& Each) {
    // Every column of the run repeats the header line, so each one carries a complete set of
    // dimensions on its own.
    TColumnRun Run{First, Shifted, {}};
    for (std::string_view Line : Each)
        Run.Columns.push_back({Header, Line});
    return Run;
}

// Each line reads dimension=value. Its place in the list is the column's distance from the start
// of the run, so reordering the lines would assign values to the wrong columns.
const Lines NormLines = {"Норматив=% отчислений в бюджет субъекта РФ",
                         "Норматив=% отчислений в бюджет городского округа",
                         "Норматив=% отчислений в бюджет муниципального округа",
                         "Норматив=% отчислений в бюджет поселения"};
const Lines NormOutLines = {"Норматив=% отчислений в бюджет РФ",
                            "Норматив=% отчислений в бюджет субъекта РФ",
                            "Норматив=% отчислений в бюджет городского округа",
                            "Норматив=% отчислений в бюджет муниципального округа",
                            "Норматив=% отчислений в бюджет поселения"};
const Lines TotalLines = {"Бюджет 1 всего=Бюджет субъекта РФ", "Бюджет 2 всего=Бюджет городского округа",
                          "Бюджет 3 всего=Бюджет муниципального района",
                          "Бюджет 4 всего=Бюджет поселения", "Сумма всего=Сумма"};
const Lines DistributedLines = {"Бюджет 1 распределяемый=Бюджет субъекта РФ",
                                "Бюджет 2 распределяемый=Бюджет городского округа",
                                "Бюджет 3 распределяемый=Бюджет муниципального района",
                                "Бюджет 4 распределяемый=Бюджет поселения", "Сумма распределяемая=Сумма"};
const Lines KeptLines = {"Бюджет 1 нераспределяемый=Бюджет субъекта РФ",
                         "Бюджет 2 нераспределяемый=Бюджет городского округа",
                         "Бюджет 3 нераспределяемый=Бюджет муниципального района",
                         "Бюджет 4 нераспределяемый=Бюджет поселения", "Сумма нераспределяемая=Сумма"};
// The first four lines are also used without the last one, so the sum has to stay at the end.
const Lines YearLines = {"Бюджет 1=1-й год|Бюджет субъекта РФ", "Бюджет 2=1-й год|Бюджет городского округа",
                         "Бюджет 3=1-й год|Бюджет муниципального района",
                         "Бюджет 4=1-й год|Бюджет поселения", "Сумма=1-й год|Сумма"};
constexpr std::string_view TotalHeader = "Шапка=1-й год|Всего";
constexpr std::string_view DistributedHeader = "Шапка=1-й год|Распределяемая сумма";
constexpr std::string_view KeptHeader = "Шапка=1-й год|Нераспределяемая сумма";

// Pairs the system parameter that names a new income template with the runs of its columns.
struct TTemplateRuns {
    std::string_view SysParam;
    std::vector<TColumnRun> Runs;
};

const std::vector<TTemplateRuns>& IncomeRunTable() {
    static const std::vector<TTemplateRuns> Table = [] {
        // The extra budget goes in front of the five usual lines, as its column does in the book:
        // with no shift it is O, and the others follow in P to T.
        Lines DistributedOut = {"Бюджет 5 распределяемый=Бюджет РФ/Внебюджетный фонд"};
        DistributedOut.insert(DistributedOut.end(), DistributedLines.begin(), DistributedLines.end());
        // Leaves the sum out, because in the template that uses this list column T has a sum line
        // of its own.
        const Lines Year4(YearLines.begin(), YearLines.begin() + 4);
        return std::vector<TTemplateRuns>{
            {NewDiffDiff,
             {SingleLines("E", false, NormLines), HeaderLines("I", false, TotalHeader, TotalLines),
              HeaderLines("N", true, DistributedHeader, DistributedLines),
              HeaderLines("S", true, KeptHeader, KeptLines)}},
            {NewDiffDiffOut,
             {SingleLines("E", false, NormOutLines), HeaderLines("J", false, TotalHeader, TotalLines),
              HeaderLines("O", true, DistributedHeader, DistributedOut),
              HeaderLines("U", true, KeptHeader, KeptLines)}},
            {NewDiffNoDiff, {SingleLines("E", false, NormLines), SingleLines("I", false, YearLines)}},
            {NewDiffNoDiffOut,
             {SingleLines("E", false, NormOutLines),
              SingleLines("N", false,
                          {"Сумма (консолидированный бюджет субъекта РФ)=1-й год|Сумма "
                           "(консолидированный бюджет субъекта РФ)"}),
              SingleLines("O", true, {"Бюджет 5=1-й год|Бюджет РФ/Внебюджетный фонд"}),
              SingleLines("P", true, Year4),
              SingleLines("T", true,
                          {"Сумма (консолидированный бюджет РФ)=1-й год|Сумма (консолидированный бюджет РФ)"})}},
        };
    }();
    return Table;
}

// Finds the lines of a column by its distance from the start of each run. The first run that
// covers the column wins, and null means that none does.
const Lines* RunLines(const std::vector<TColumnRun>& Runs, int32_t Column, int32_t Delta) {
    for (const TColumnRun& Run : Runs) {
        // With a Delta of 2 the run that starts at N begins at P. Column R then lies 2 columns
        // into it and gets the third line, while N and O fall between the runs and get null.
        const int32_t First = CCUtils::ColumnLettersToIndex(Run.First) + (Run.Shifted ? Delta : 0);
        const int32_t Offset = Column - First;
        if (Offset >= 0 && Offset < static_cast<int32_t>(Run.Columns.size()))
            return &Run.Columns[static_cast<std::size_t>(Offset)];
    }
    return nullptr;
}

// The list class does the joining because comma text has to quote lines that contain spaces, as
// many of these do; plain concatenation would not split back into the same lines.
std::string JoinLines(const Lines& Each) {
    TStringList List;
    for (std::string_view Line : Each)
        List.Add(std::string(Line));
    return List.CommaText();
}

// The stage names of a grant book stand in quotes or brackets.
std::string StripStageName(std::string Text) {
    // Strips any number of opening marks in front and closing marks at the end, so ("Этап 1")
    // becomes Этап 1. Marks inside the name stay.
    std::size_t Start = 0;
    while (Start < Text.size() && (Text[Start] == '"' || Text[Start] == '('))
        ++Start;
    std::size_t End = Text.size();
    // The lower bound Start keeps a text made only of such marks from running below its beginning;
    // the result is then empty.
    while (End > Start && (Text[End - 1] == '"' || Text[End - 1] == ')'))
        --End;
    return Text.substr(Start, End - Start);
}

// Builds the lines of a grant column from the stage names in Params, a comma text with
// ИмяСправочника and one ИмяЭтапа...Таб entry per stage.
std::string GrantPartsLines(int32_t Column, const std::string& Params) {
    TStringList Names;
    Names.SetCommaText(Params);
    const std::string Reference = StripStageName(Names.Values("ИмяСправочника"));
    const int32_t First = CCUtils::ColumnLettersToIndex("J");
    // Ten columns, J to S, form five stages of two columns each. A column outside them gets no
    // lines here, and getColumn goes on to its reference caption.
    const int32_t Offset = Column - First;
    if (Offset < 0 || Offset >= 10)
        return {};
    // Column M lies 3 columns after J, so 3 / 2 + 1 gives stage 2, and the odd distance makes it
    // the level column rather than the amount.
    const int32_t Stage = Offset / 2 + 1;
    const std::string Part = StripStageName(Names.Values("ИмяЭтапа" + IntToStr(Stage) + "Таб"));
    TStringList List;
    List.Add("Этап=" + Reference);
    List.Add("Часть=" + Part);
    List.Add(Offset % 2 == 0 ? "Значение=Дотации"
                             : "Значение=Уровень расчетной бюджетной обеспеченности после получения дотаций");
    return List.CommaText();
}

// Chooses the lines by the new template. Once a template matches, its answer is final even when it
// is empty, so a column it does not cover is not tried against later templates. An empty answer
// tells getColumn to fall back on the column's own reference.
std::string getTemplateColumnLines(const std::string& NewTemplate, const std::string& Head,
                                   const std::string& ColumnName, int32_t Delta,
                                   const std::string& Params) {
    const int32_t Column = CCUtils::ColumnLettersToIndex(ColumnName);
    if (IsSysParamTemplate(NewTemplate, NewNoDiff)) {
        TStringList HeadList;
        HeadList.SetCommaText(Head);
        // Head is read as name=value pairs here. Column F normally gives "Бюджет 12=1-й год|Бюджет
        // городского округа"; with ONE_YEAR_ONLY=1 the value loses its year part.
        const std::string Year = HeadList.Values("ONE_YEAR_ONLY") == "1" ? "" : "1-й год|";
        constexpr TPair NoDiff[] = {{"Бюджет 11", "Бюджет субъекта РФ"},
                                    {"Бюджет 12", "Бюджет городского округа"},
                                    {"Бюджет 13", "Бюджет муниципального района"},
                                    {"Бюджет 14", "Бюджет поселения"},
                                    {"Сумма 1", "Сумма"}};
        // Delta is not applied for this template: its five columns are expected at E to I.
        const int32_t Offset = Column - CCUtils::ColumnLettersToIndex("E");
        if (Offset < 0 || Offset >= 5)
            return {};
        const TPair& P = NoDiff[Offset];
        TStringList List;
        List.Add(std::string(P.Name) + "=" + Year + std::string(P.Caption));
        return List.CommaText();
    }
    for (const TTemplateRuns& T : IncomeRunTable())
        if (IsSysParamTemplate(NewTemplate, T.SysParam)) {
            // A null result means that the column lies between or beyond the runs, and it becomes
            // an empty text.
            const Lines* Found = RunLines(T.Runs, Column, Delta);
            return Found ? JoinLines(*Found) : std::string();
        }
    // In the templates tested next, a single column has lines.
    const bool F = ColumnName == "F";
    for (std::string_view Name : {NewSubFinDoc, NewSubventionFK, NewSubsidyFSSR})
        if (IsSysParamTemplate(NewTemplate, Name))
            return F ? JoinLines({"Значение=Значение", "1-й год планирования=1-й год планирования"})
                     : std::string();
    // These template names are fixed texts, so they are compared directly and not through a system
    // parameter.
    for (std::string_view Literal : ParamValLiterals)
        if (NewTemplate == Literal)
            return F ? JoinLines({"Значение=Значение"}) : std::string();
    if (NewTemplate == ParamValType5Literal)
        return F ? JoinLines({"Значение=Значение"}) : std::string();
    if (IsSysParamTemplate(NewTemplate, NewGrantParts))
        return GrantPartsLines(Column, Params);
    // Also reached by the grant templates other than the parts template; their columns get no
    // template lines.
    return {};
}

// ---- Table 9 ---------------------------------------------------------------

constexpr std::string_view OldAfterGrant = "Уровень расчетной бюджетной обеспеченности после получения дотации";
// Differs from the old caption in the ending of the last word alone, which is easily overlooked
// when editing either text.
constexpr std::string_view NewAfterGrant = "Уровень расчетной бюджетной обеспеченности после получения дотаций";

// The row number of "$A$7", the letters of "$F$3"; other addresses unchanged.
std::string RowOfAddress(const std::string& Address) {
    if (Address.empty() || Address[0] != '$')
        return Address;
    // The search starts after the leading "$". In "$AB$12" it finds position 3, which leaves "12";
    // an address without a second "$" names no row and gives an empty text.
    const std::size_t Next = Address.find('$', 1);
    return Next == std::string::npos ? std::string() : Address.substr(Next + 1);
}

std::string LettersOfAddress(const std::string& Address) {
    if (Address.empty() || Address[0] != '$')
        return Address;
    // "$AB$12" gives "AB". Without a second "$" the whole rest counts as the letters, so "$F"
    // gives "F".
    const std::size_t Next = Address.find('$', 1);
    return Address.substr(1, Next == std::string::npos ? std::string::npos : Next - 1);
}

} // namespace

namespace CCObsoleteDataEqualizer_Object {

std::string getRowDimensionName(const std::string& KeyField) {
    return std::string(getRowFieldCaption(KeyField));
}

// Finds the new template for an old key. Two old templates stand for several kinds of document,
// and for them Head selects the new one. The result is empty for an unknown key and also when the
// matching system parameter has no value.
std::string getNewTemplateByOld(const std::string& OldTemplate, const std::string& Head) {
    const std::string_view Key = CanonicalOldKey(OldTemplate);
    struct TOldToParam {
        std::string_view Old;
        std::string_view Param;
    };
    // Several old keys lead to the same grant template, so the way back through
    // getOldTemplateByNew cannot restore the original key and yields GrantParts for all of them.
    static constexpr TOldToParam ByParam[] = {
        {IncomeNoDiff, NewNoDiff},
        {IncomeDiffDiff, NewDiffDiff},
        {IncomeDiffDiffOut, NewDiffDiffOut},
        {IncomeDiffNoDiff, NewDiffNoDiff},
        {IncomeDiffNoDiffOut, NewDiffNoDiffOut},
        {"zelcor.xl.default_zcffp_budgcorr_template", NewGrantParts},
        {"zelcor.xl.default_zcffp_budgcorr_4_template", NewGrantParts},
        {"zelcor.xl.default_zcffp_budgcorr_5_template", NewGrantParts},
        {"zelcor.xl.default_zcffp_budgcorr_6_template", NewGrantParts},
        {"zelcor.xl.default_zcffp_budgcorr_7_template", NewGrantParts},
        {GrantParts, NewGrantParts},
        {GrantAddNorm, NewGrantAddNorm},
        {GrantCommon, NewGrantCommon},
        {GrantBudgProv, NewGrantBudgProv},
    };
    for (const TOldToParam& Row : ByParam)
        if (Row.Old == Key)
            return SysParam(Row.Param);
    // Any head other than the two named here, an empty one included, means the main template.
    if (Key == SubFinDoc) {
        if (Head == "ZC_SUBSIDYFSSR")
            return SysParam(NewSubsidyFSSR);
        if (Head == "ZC_SUBVENTIONFK")
            return SysParam(NewSubventionFK);
        return SysParam(NewSubFinDoc);
    }
    // The digit after the prefix counts from 1 and the list from 0: "ZCPARAMVAL_3" gives the third
    // text, index 2. Only the start of Head is compared, and a head without a match gives no
    // template.
    if (Key == ParamVal) {
        for (int I = 0; I < 4; ++I)
            if (StartsStr("ZCPARAMVAL_" + IntToStr(I + 1), Head))
                return std::string(ParamValLiterals[I]);
        return {};
    }
    if (Key == ParamValType5)
        return std::string(ParamValType5Literal);
    return {};
}

// The reverse of getNewTemplateByOld, as far as it can be reversed: the result is a canonical key
// with the right columns, not necessarily the key the book was made with.
std::string getOldTemplateByNew(const std::string& NewTemplate) {
    struct TParamToOld {
        std::string_view Param;
        std::string_view Old;
    };
    // Three new templates share one old key here, so the difference that Head made is lost on the
    // way back.
    static constexpr TParamToOld Income[] = {
        {NewNoDiff, IncomeNoDiff},           {NewDiffDiff, IncomeDiffDiff},
        {NewDiffDiffOut, IncomeDiffDiffOut}, {NewDiffNoDiff, IncomeDiffNoDiff},
        {NewDiffNoDiffOut, IncomeDiffNoDiffOut},
        {NewSubFinDoc, SubFinDoc},           {NewSubsidyFSSR, SubFinDoc},
        {NewSubventionFK, SubFinDoc},
    };
    // The entries are tried in order, so if two system parameters hold the same template name the
    // earlier one decides.
    for (const TParamToOld& Row : Income)
        if (IsSysParamTemplate(NewTemplate, Row.Param))
            return std::string(Row.Old);
    for (std::string_view Literal : ParamValLiterals)
        if (NewTemplate == Literal)
            return std::string(ParamVal);
    if (NewTemplate == ParamValType5Literal)
        return std::string(ParamValType5);
    static constexpr TParamToOld Grant[] = {
        {NewGrantParts, GrantParts},
        {NewGrantAddNorm, GrantAddNorm},
        {NewGrantCommon, GrantCommon},
        {NewGrantBudgProv, GrantBudgProv},
    };
    for (const TParamToOld& Row : Grant)
        if (IsSysParamTemplate(NewTemplate, Row.Param))
            return std::string(Row.Old);
    return {};
}

} // namespace CCObsoleteDataEqualizer_Object

// ---- The equalizer ------------------------------------------------------------

TCCObsoleteDataEqualizer::TCCObsoleteDataEqualizer(const std::string& Params, const std::string& Head)
    : FParams(Params), FHead(Head) {
    // Has to run after both texts are stored, because finding the new template already reads
    // FHead.
    parseParams();
}

// Reads three nested levels of comma text: address=entry pairs, in each entry a ROWSID or REFSID
// pair, and in that pair's value the fields. This method splits the first two and stores the third
// as text, which the query methods split when asked.
void TCCObsoleteDataEqualizer::parseParams() {
    // Emptied first so that entries of an earlier text cannot remain beside the new ones.
    FOldRows.Clear();
    FOldFuncParams.Clear();
    TStringList Pairs;
    Pairs.SetCommaText(FParams);
    // The template is fetched by name before the loop, so its place among the addresses does not
    // matter.
    SetOldTemplate(Pairs.Values("Template"));
    for (int I = 0; I < Pairs.Count(); ++I) {
        const std::string Address = Pairs.Names(I);
        // Skips entries without a name and the template, which has no cell address.
        if (Address.empty() || Address == "Template")
            continue;
        TStringList ID;
        ID.SetCommaText(Pairs.ValueFromIndex(I));
        // An address with an empty value has no first entry to read.
        if (ID.Count() == 0)
            continue;
        // The first entry alone decides the kind. ROWSID under "$A$7" is stored for row "7" and
        // REFSID under "$F$3" for column "F"; the other half of the address is dropped, and
        // entries of any other kind are ignored.
        const std::string Key = ID.Names(0);
        if (Key == "ROWSID")
            FOldRows.SetValues(RowOfAddress(Address), ID.ValueFromIndex(0));
        else if (Key == "REFSID")
            FOldFuncParams.SetValues(LettersOfAddress(Address), ID.ValueFromIndex(0));
    }
}

// The two setters each derive the other field, so the templates should be changed through them and
// not one by one. Row and column entries stay as they were parsed.
void TCCObsoleteDataEqualizer::SetOldTemplate(const std::string& Value) {
    FOldTemplate = Value;
    FNewTemplate = CCObsoleteDataEqualizer_Object::getNewTemplateByOld(Value, FHead);
}

// A name without a counterpart leaves the old template empty, after which no column counts as a
// template column.
void TCCObsoleteDataEqualizer::SetNewTemplate(const std::string& Value) {
    FNewTemplate = Value;
    FOldTemplate = CCObsoleteDataEqualizer_Object::getOldTemplateByNew(Value);
}

std::string TCCObsoleteDataEqualizer::getRow(int32_t RowIndex) const { return getRow(IntToStr(RowIndex)); }

// Gives the row's key fields under their new dimension names as comma text: TERRITORY_ID=5 becomes
// Территория=5. Fields without a new name are left out, and a row without an entry gives an empty
// text.
std::string TCCObsoleteDataEqualizer::getRow(const std::string& RowIndex) const {
    const int Index = FOldRows.IndexOfName(RowIndex);
    if (Index < 0)
        return {};
    TStringList RowsID;
    RowsID.SetCommaText(FOldRows.ValueFromIndex(Index));
    TStringList Result;
    for (int I = 0; I < RowsID.Count(); ++I)
        if (const std::string_view Caption = getRowFieldCaption(RowsID.Names(I)); !Caption.empty())
            Result.SetValues(std::string(Caption), RowsID.ValueFromIndex(I));
    return Result.CommaText();
}

// The stored reference text of a column, still unsplit. The letters must be written as in the
// book's address, since they are the key.
std::string TCCObsoleteDataEqualizer::RefsID(const std::string& ColumnName) const {
    const int Index = FOldFuncParams.IndexOfName(ColumnName);
    return Index < 0 ? std::string() : FOldFuncParams.ValueFromIndex(Index);
}

int32_t TCCObsoleteDataEqualizer::getFuncID(int32_t ColumnIndex) const {
    return getFuncID(CCUtils::ColumnIndexToLetters(ColumnIndex));
}

// A column without a reference needs no test of its own: its text is empty, so it has no REFNAME
// and the lookup gives -1.
int32_t TCCObsoleteDataEqualizer::getFuncID(const std::string& ColumnName) const {
    TStringList Refs;
    Refs.SetCommaText(RefsID(ColumnName));
    return getFuncIDByRefName(Refs);
}

std::string TCCObsoleteDataEqualizer::getFuncParams(int32_t ColumnIndex) const {
    return getFuncParams(CCUtils::ColumnIndexToLetters(ColumnIndex));
}

// Finds the function first, because the id decides how the parameters are named and whether a
// value is adjusted. Without a function there is nothing to translate and the result is empty.
std::string TCCObsoleteDataEqualizer::getFuncParams(const std::string& ColumnName) const {
    const int32_t ID = getFuncID(ColumnName);
    if (ID < 0)
        return {};
    TStringList Refs;
    Refs.SetCommaText(RefsID(ColumnName));
    TStringList Result;
    for (int I = 0; I < Refs.Count(); ++I) {
        // Fields without a caption for this function drop out here, among them REFNAME and
        // CAPTION, which describe the reference itself and are no parameters.
        const std::string_view Caption = getNewParamCaption(ID, Refs.Names(I));
        if (!Caption.empty())
            Result.SetValues(std::string(Caption), adjustParamValue(ID, Caption, Refs.ValueFromIndex(I)));
    }
    return Result.CommaText();
}

bool TCCObsoleteDataEqualizer::isTemplateColumn(int32_t ColumnIndex, const std::string& ColumnCaption) const {
    return isTemplateColumn(CCUtils::ColumnIndexToLetters(ColumnIndex), ColumnCaption);
}

// Tests against the old template, because letters and captions come from the book and not from the
// new sheet.
bool TCCObsoleteDataEqualizer::isTemplateColumn(const std::string& ColumnName,
                                                const std::string& ColumnCaption) const {
    const TTemplateColumns* List = FindTemplateColumns(FOldTemplate);
    return List && isColumnInTemplateList(*List, ColumnName, ColumnCaption);
}

std::string TCCObsoleteDataEqualizer::getColumn(int32_t ColumnIndex, const std::string& DocCaptions,
                                                int32_t Delta, const std::string& Params) const {
    return getColumn(CCUtils::ColumnIndexToLetters(ColumnIndex), DocCaptions, Delta, Params);
}

// Gives the dimension lines of a book column as comma text. The new template's own lines come
// first; otherwise a single line is built from the reference's CAPTION. A column with neither
// gives an empty text.
std::string TCCObsoleteDataEqualizer::getColumn(const std::string& ColumnName, const std::string& DocCaptions,
                                                int32_t Delta, const std::string& Params) const {
    std::string Lines = getTemplateColumnLines(FNewTemplate, FHead, ColumnName, Delta, Params);
    if (!Lines.empty())
        return Lines;
    TStringList Refs;
    Refs.SetCommaText(RefsID(ColumnName));
    const std::string Caption = Refs.Values("CAPTION");
    if (Caption.empty())
        return {};
    // DocCaptions matters on this path alone, where the column's number among the user columns has
    // to be counted.
    std::string Dimension = getCustomDimensionByColumn(ColumnName, DocCaptions);
    // Without a user dimension the caption serves as dimension and value at once, so the line
    // reads caption=caption.
    if (Dimension.empty())
        Dimension = Caption;
    TStringList Result;
    Result.Add(Dimension + "=" + Caption);
    return Result.CommaText();
}

// Numbers a user column by counting the captioned columns from it back to A that are not the
// template's, and turns the number into a dimension name. With a template column in A, user
// columns in B and D and an empty C, column D gets number 2. The captions must therefore be in
// book order and complete up to the column asked for.
std::string TCCObsoleteDataEqualizer::getCustomDimensionByColumn(const std::string& ColumnName,
                                                                 const std::string& DocCaptions) const {
    const int32_t N = CCUtils::ColumnLettersToIndex(ColumnName);
    TStringList Captions;
    Captions.SetCommaText(DocCaptions);
    int32_t Count = 0;
    for (int32_t I = N; I >= 1; --I) {
        // Column numbers count from 1 and the list from 0. Columns beyond the end of the list are
        // treated like columns without a caption.
        const std::string Caption = I <= Captions.Count() ? Captions[I - 1] : std::string();
        // Columns without a caption take no number, so a gap in the book leaves no gap in the
        // numbering.
        if (Caption.empty())
            continue;
        if (isTemplateColumn(I, Caption)) {
            // If the column asked for is itself the template's, it has no user dimension. Template
            // columns further left are merely passed over.
            if (I == N)
                return {};
            continue;
        }
        ++Count;
    }
    return Count > 0 ? TCCCellData::getUserDimensionNameByID(IntToStr(Count)) : std::string();
}

// The one caption whose wording changed is replaced on an exact match; every other caption is
// returned as it is.
std::string TCCObsoleteDataEqualizer::getNewCaptionByOldCaption(const std::string& Caption) const {
    return Caption == OldAfterGrant ? std::string(NewAfterGrant) : Caption;
}
