/*
 * Supplies calculation workbooks for tests, either laid out from a table of specs or read back
 * from fixture files and document XML. A spec lists captions, row identifiers, cell texts and
 * totals by position; the builder writes them at fixed rows, then names the ranges that mark the
 * parts of the sheet. The identifiers attached to headers and rows also travel outside the
 * workbook, as the text in Params: it is collected once a book is complete and applied again after
 * a saved one is loaded. Both halves must therefore be kept together.
 */
#include "LegacyBookFixture.h"

#include "Spreadsheet/ExcelUtils.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/xml/Xmlutils.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// The formulas in the specs rely on these rows: with two records they stand in rows 5 and 6 and
// the totals in row 7. Moving FirstRow means rewriting every cell reference below.
constexpr int32_t HeaderRow = 3;
constexpr int32_t FirstRow = 5;

// Makes plain visible columns without a reference identifier. An empty caption still takes up a
// column, which keeps the later ones at their letters.
std::vector<TLegacyColumn> Captions(std::initializer_list<std::string> List) {
    std::vector<TLegacyColumn> Columns;
    for (const std::string& Caption : List)
        Columns.push_back({Caption, {}, false});
    return Columns;
}

// Adds to the right end, so the order of the calls decides the column letters that the formulas
// use.
void Append(std::vector<TLegacyColumn>& Columns, std::initializer_list<std::string> List) {
    for (const std::string& Caption : List)
        Columns.push_back({Caption, {}, false});
}

// These four keys fill columns A to D in each income book, so the figures begin at E.
const std::vector<std::string> IncomeKeys = {"Получатель", "Плательщик", "Территория", "Доп. КД"};
const std::initializer_list<std::string> Incomes = {"Бюджет субъекта РФ", "Бюджет городского округа",
                                                     "Бюджет муниципального района", "Бюджет поселения",
                                                     "Сумма"};
const std::initializer_list<std::string> Norms = {
    "% отчислений в бюджет субъекта РФ", "% отчислений в бюджет городского округа",
    "% отчислений в бюджет муниципального района", "% отчислений в бюджет поселения"};

std::vector<TLegacyColumn> IncomeColumns() {
    std::vector<TLegacyColumn> Columns;
    for (const std::string& Key : IncomeKeys)
        Columns.push_back({Key, {}, false});
    return Columns;
}

// One identifier text per record, made of key=value pairs; the two records differ in payer and
// territory.
const std::vector<std::string> IncomeRows = {
    "RECEIVER_ID=1,PAYER_ID=2,TERRITORY_ID=10,KDD_CODE=100",
    "RECEIVER_ID=1,PAYER_ID=3,TERRITORY_ID=11,KDD_CODE=100",
};

const std::vector<std::string> BudgetRows = {"ZC_BUDGET_ID=101", "ZC_BUDGET_ID=102"};

// In each spec, Cells runs parallel to RowsIDs, and a text's place within its row is its column,
// counted from A. Rows may be shorter than the column list, which leaves the columns to the right
// blank. Formulas are in local form, with Russian function names, semicolons between arguments and
// decimal commas.
std::vector<TLegacyBookSpec> MakeSpecs() {
    std::vector<TLegacyBookSpec> Specs;
    {
        // Template columns with values and formulas, a reference-data
        // column, a user column and a hidden column.
        TLegacyBookSpec S{"income_nodiff", "planning.xl.default_calc_template", IncomeColumns()};
        Append(S.Columns, Incomes);
        S.Columns.push_back({"Факт прошлого года",
                             "REFNAME=PLANINREF_XL_REF,CAPTION=Факт прошлого года,REFKIND_ID=3,"
                             "PERIOD_FROM=01.01.2025,PERIOD_TILL=31.12.2025",
                             false});
        S.Columns.push_back({"Поправка", {}, false});
        S.Columns.push_back({"Служебная", {}, true});
        S.RowsIDs = IncomeRows;
        // The sum is in I: with I5 = 1000, E5 gives 400 and F5 the remaining 600. In the second
        // row E6 rounds 2000 * 0,4 to 800, G6 adds E6 and F6 to 800, and K6 is 5 + 1 = 6. The
        // formulas thus cover absolute and relative references, functions and a reference to the
        // row above.
        S.Cells = {{"Казна", "ФНС", "Город", "100", "=$I$5*0,4", "=I5-E5", "0", "0", "1000", "", "5",
                    "=E5"},
                   {"Казна", "ФНС", "Район", "100", "=ОКРУГЛ(I6*0,4;2)", "0", "=СУММ(E6:F6)", "0", "2000",
                    "", "=K5+1", "7"}};
        // Goes into row 7 and sums rows 5 and 6: 400 + 800 = 1200 in E and 3000 in I. The blanks
        // keep the two sums under their columns.
        S.Totals = {"Итого", "", "", "", "=СУММ(E5:E6)", "", "", "", "=СУММ(I5:I6)", "", "", ""};
        S.Titles = {{"ИмяДокумента", "Расчет поступлений"}};
        Specs.push_back(std::move(S));
    }
    {
        TLegacyBookSpec S{"income_diffdiff", "planning.xl.default_calc_template_diffdiff", IncomeColumns()};
        Append(S.Columns, Norms);
        Append(S.Columns, Incomes);
        // The reference-data column stands right of the first "Сумма".
        S.Columns.push_back({"Норматив прошлого года",
                             "REFNAME=PLANINNORMASSIGN_XL_REF,CAPTION=Норматив прошлого года,FINYEAR=2025,"
                             "BUDGLEVEL_ID=2",
                             false});
        Append(S.Columns, Incomes);
        Append(S.Columns, Incomes);
        S.RowsIDs = IncomeRows;
        S.Cells = {{"Казна", "ФНС", "Город", "100", "50", "50", "0", "0", "=M5*E5/100", "", "", "", "1000",
                    "", "=I5"},
                   {"Казна", "ФНС", "Район", "100", "60", "0", "40", "0", "", "", "", "", "2000", "",
                    "=I6"}};
        Specs.push_back(std::move(S));
    }
    {
        TLegacyBookSpec S{"income_diffdiffoutbdg", "planning.xl.default_calc_template_diffdiffoutbdg",
                          IncomeColumns()};
        Append(S.Columns, {"% отчислений в бюджет РФ / внебюджетный  фонд"});
        Append(S.Columns, Norms);
        Append(S.Columns, Incomes);
        Append(S.Columns, {"Бюджет РФ/ Внебюджетный фонд"});
        Append(S.Columns, Incomes);
        Append(S.Columns, Incomes);
        S.RowsIDs = IncomeRows;
        S.Cells = {{"Казна", "ФНС", "Город", "100", "10", "40", "50", "0", "0", "", "", "", "", "1000", "=N5*E5/100"},
                   {"Казна", "ФНС", "Район", "100", "0", "60", "0", "40", "0", "", "", "", "", "2000", "0"}};
        Specs.push_back(std::move(S));
    }
    {
        // Has a single income group, with its sum in M. The same formula in both records gives
        // 1000 * 50 / 100 = 500 and 2000 * 60 / 100 = 1200.
        TLegacyBookSpec S{"income_diffnodiff", "planning.xl.default_calc_template_diffnodiff",
                          IncomeColumns()};
        Append(S.Columns, Norms);
        Append(S.Columns, Incomes);
        S.RowsIDs = IncomeRows;
        S.Cells = {{"Казна", "ФНС", "Город", "100", "50", "50", "0", "0", "=M5*E5/100", "", "", "", "1000"},
                   {"Казна", "ФНС", "Район", "100", "60", "0", "40", "0", "=M6*E6/100", "", "", "", "2000"}};
        Specs.push_back(std::move(S));
    }
    {
        TLegacyBookSpec S{"income_diffnodiffoutbdg", "planning.xl.default_calc_template_diffnodiffoutbdg",
                          IncomeColumns()};
        Append(S.Columns, {"% отчислений в бюджет РФ / внебюджетный  фонд"});
        Append(S.Columns, Norms);
        Append(S.Columns, Incomes);
        Append(S.Columns, {"Бюджет РФ/ Внебюджетный фонд"});
        Append(S.Columns, Incomes);
        S.RowsIDs = IncomeRows;
        // The two sums differ in this record: 900 in N for the first group and 1000 in T for the
        // second. O5 uses the first, 900 * 10 / 100 = 90, so mixing up the groups would change the
        // result.
        S.Cells = {{"Казна", "ФНС", "Город", "100", "10", "40", "50", "0", "0", "", "", "", "", "900",
                    "=N5*E5/100", "", "", "", "", "1000"},
                   {"Казна", "ФНС", "Район", "100", "0", "60", "0", "40", "0", "", "", "", "", "2000", "0",
                    "", "", "", "", "2000"}};
        Specs.push_back(std::move(S));
    }
    {
        // A subsidy book: its own columns A, D and F, a document column.
        TLegacyBookSpec S{"subfindoc", "zelcor.xl.default_subfindoc_template",
                          Captions({"Бюджет", "", "", "Бюджетополучатель", "", "Значение"})};
        S.Columns.push_back({"Субсидия прошлого года",
                             "REFNAME=ZCSUBFINDOC_XL_REF,CAPTION=Субсидия прошлого года,PARAM_ID=121,"
                             "ZC_FUND_ID=5,KFSR_CODE=0502",
                             false});
        S.RowsIDs = BudgetRows;
        // F6 doubles F5 to 3000, so the total in F7 is 4500.
        S.Cells = {{"Березовский", "", "", "Школа 1", "", "1500"}, {"Верхнеозерский", "", "", "Школа 2", "", "=F5*2"}};
        S.Totals = {"Итого", "", "", "", "", "=СУММ(F5:F6)"};
        Specs.push_back(std::move(S));
    }
    {
        TLegacyBookSpec S{"paramval", "zelcor.xl.default_paramval_template",
                          Captions({"Бюджет", "", "", "", "", "Значение"})};
        S.Columns.push_back({"Индекс прошлого года",
                             "REFNAME=PARAMVAL_XL_REF,CAPTION=Индекс прошлого года,ZC_PARAMVALTYPE_ID=1,"
                             "ZC_FUND_ID=5,ZC_VER_ID=2,PARAM_ID=17",
                             false});
        S.RowsIDs = BudgetRows;
        // With G5 = 1,05 the first condition holds and F5 takes 1,05; if G5 were blank or zero, F5
        // would be 1. The second record has plain numbers in both columns.
        S.Cells = {{"Березовский", "", "", "", "", "=ЕСЛИ(ИЛИ(G5>0;И(G5<1;G5<>0));G5;1)", "1,05"},
                   {"Верхнеозерский", "", "", "", "", "0,98", "0,97"}};
        Specs.push_back(std::move(S));
    }
    {
        TLegacyBookSpec S{"paramval_type5", "zelcor.xl.paramval_type5_template.xls",
                          Captions({"Бюджет", "", "", "Инвестиционный проект", "", "Значение"})};
        // Each record is identified by two keys, budget and project, unlike the books that use
        // BudgetRows.
        S.RowsIDs = {"ZC_BUDGET_ID=101,ZC_INVESTMENT_PROJECT_ID=7", "ZC_BUDGET_ID=102,ZC_INVESTMENT_PROJECT_ID=8"};
        S.Cells = {{"Березовский", "", "", "Мост", "", "300"}, {"Верхнеозерский", "", "", "Школа", "", "=F5/3"}};
        Specs.push_back(std::move(S));
    }
    {
        // An equalisation-grant book of five stages, named in its title cells.
        TLegacyBookSpec S{"grant_parts", "zelcor.xl.default_zcffp_budgcorr_5_template",
                          Captions({"Бюджет", "", "", "", "",
                                    "Уровень расчетной  бюджетной обеспеченности до получения дотации",
                                    "Объем недостающих средств до выравнивания"})};
        // Six pairs make twelve columns, from H to S. Removing the last one leaves the sixth grant
        // without a level after it, so the final sum's caption follows that grant directly.
        for (int I = 0; I < 6; ++I)
            Append(S.Columns,
                   {"Дотации", "Уровень расчетной бюджетной обеспеченности после получения дотации"});
        S.Columns.pop_back();
        Append(S.Columns, {"Итоговая сумма дотации"});
        S.RowsIDs = BudgetRows;
        S.Cells = {{"Березовский", "", "", "", "", "0,8", "100", "0", "0,8", "50", "0,9", "10", "0,92", "", "",
                    "", "", "", "", "=J5+L5"},
                   {"Верхнеозерский", "", "", "", "", "0,6", "300", "0", "0,6", "150", "0,8", "20", "0,83", "",
                    "", "", "", "", "", "=J6+L6"}};
        // The first stage's title contains quote characters as part of its value and the second
        // has none, so both forms occur.
        S.Titles = {{"ИмяСправочника", "Дотация на выравнивание"},
                    {"ИмяЭтапа1Таб", "\"(Первая часть)\""},
                    {"ИмяЭтапа2Таб", "Вторая часть"}};
        Specs.push_back(std::move(S));
    }
    {
        TLegacyBookSpec S{"grant_addnorm", "zelcor.xl.default_zcffp_addnorm_template",
                          Captions({"Бюджет", "Объем дотаций", "Предельный дополнительный норматив",
                                    "Итоговый дополнительный норматив"})};
        S.RowsIDs = BudgetRows;
        // The two limits take both branches of the minimum: 5 against 3 gives 3, and 5 against 7
        // gives 5.
        S.Cells = {{"Березовский", "1000", "5", "=МИН(C5;3)"}, {"Верхнеозерский", "2000", "5", "=МИН(C6;7)"}};
        Specs.push_back(std::move(S));
    }
    {
        TLegacyBookSpec S{"grant_common", "zelcor.xl.default_zcffp_common_template",
                          Captions({"Бюджет", "", "", "", "", "Значение"})};
        S.RowsIDs = BudgetRows;
        // Covers negative values: F6 = -50 * 3 = -150.
        S.Cells = {{"Березовский", "", "", "", "", "-50"}, {"Верхнеозерский", "", "", "", "", "=F5*3"}};
        Specs.push_back(std::move(S));
    }
    {
        TLegacyBookSpec S{"grant_budgprov", "zelcor.xl.default_zcffp_budgprov_template",
                          Captions({"Бюджет", "", "", "", "", "Значение"})};
        S.RowsIDs = BudgetRows;
        // F5 is below the floor of 0,9, so the maximum in F6 gives 0,9.
        S.Cells = {{"Березовский", "", "", "", "", "0,85"}, {"Верхнеозерский", "", "", "", "", "=МАКС(F5;0,9)"}};
        Specs.push_back(std::move(S));
    }
    return Specs;
}

// Opened in binary mode so that the workbook's bytes arrive unchanged. A missing file throws with
// its path, so it cannot pass for an empty book.
std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    if (!In)
        throw std::runtime_error("no fixture " + Path);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

} // namespace

// Built on the first call and kept until the program ends, so references to its entries stay
// valid.
const std::vector<TLegacyBookSpec>& LegacyBookSpecs() {
    static const std::vector<TLegacyBookSpec> Specs = MakeSpecs();
    return Specs;
}

// Extends a copy of the "grant_parts" spec, leaving the shared one as it was. The result is not in
// the list, so a lookup by the name "example" throws.
const TLegacyBookSpec& ExampleBookSpec() {
    static const TLegacyBookSpec Spec = [] {
        TLegacyBookSpec S = LegacyBookSpec("grant_parts");
        S.Name = "example";
        S.Columns.push_back({"Численность населения",
                             "REFNAME=ARM_FFP_XL_REF,CAPTION=Численность населения,GROUP=1,PARAM_ID=2", false});
        S.Columns.push_back({"Поправка", {}, false});
        S.Cells[0].resize(20);
        S.Cells[1].resize(20);
        S.Cells[0].insert(S.Cells[0].end(), {"", "=J5*0,1"});
        S.Cells[1].insert(S.Cells[1].end(), {"", "=СУММ(J6:K6)"});
        return S;
    }();
    return Spec;
}

// Returns a reference into the shared list; an unknown name throws instead of giving an empty
// spec.
const TLegacyBookSpec& LegacyBookSpec(const std::string& Name) {
    for (const TLegacyBookSpec& Spec : LegacyBookSpecs())
        if (Spec.Name == Name)
            return Spec;
    throw std::runtime_error("no legacy book " + Name);
}

// Each way of getting a book creates this object first, so the format settings are reset before
// any cell is written or workbook loaded.
TLegacyBook::TLegacyBook() : Container(nullptr) { ResetFormatSettings(); }

// The extension must include its dot, as in ".xlsx".
std::string LegacyFixturePath(const std::string& Name, const std::string& Extension) {
    return std::string(ZELCOR_FIXTURES) + "/legacy/" + Name + Extension;
}

std::unique_ptr<TLegacyBook> BuildLegacyBook(const TLegacyBookSpec& Spec) {
    auto Result = std::make_unique<TLegacyBook>();
    Result->Container.CreateObject("Excel.Sheet");
    const Excel::Worksheet S = Result->Sheet();
    S.SetName("Расчет");

    const int32_t Columns = static_cast<int32_t>(Spec.Columns.size());
    for (int32_t C = 1; C <= Columns; ++C) {
        const TLegacyColumn& Column = Spec.Columns[static_cast<std::size_t>(C - 1)];
        const Excel::Range Header = S.Cells(HeaderRow, C);
        Header.SetValue(Column.Caption);
        // Only columns with a reference text get an identifier; the others have a caption alone.
        if (!Column.RefsID.empty())
            ExcelUtils::SetRangeIDValue(Header, "REFSID", Column.RefsID);
    }
    const int32_t Rows = static_cast<int32_t>(Spec.RowsIDs.size());
    // The number of identifiers sets the number of records, and Cells is indexed without a check,
    // so it needs at least as many rows. The identifier is attached to the record's cell in column
    // A.
    for (int32_t R = 0; R < Rows; ++R) {
        ExcelUtils::SetRangeIDValue(S.Cells(FirstRow + R, 1), "ROWSID", Spec.RowsIDs[static_cast<std::size_t>(R)]);
        const std::vector<std::string>& Cells = Spec.Cells[static_cast<std::size_t>(R)];
        // Empty texts are skipped, so those cells stay untouched instead of holding an empty
        // value. The index starts at 0 and sheet columns at 1, hence the + 1.
        for (std::size_t C = 0; C < Cells.size(); ++C)
            if (!Cells[C].empty())
                S.Cells(FirstRow + R, static_cast<int32_t>(C) + 1).SetFormulaLocal(Cells[C]);
    }
    // The row below the last record, 5 + 2 = 7 for two records. It is counted even when the spec
    // has no totals, since the range names below need it.
    const int32_t TotalRow = FirstRow + Rows;
    for (std::size_t C = 0; C < Spec.Totals.size(); ++C)
        if (!Spec.Totals[C].empty())
            S.Cells(TotalRow, static_cast<int32_t>(C) + 1).SetFormulaLocal(Spec.Totals[C]);
    for (int32_t C = 1; C <= Columns; ++C)
        if (Spec.Columns[static_cast<std::size_t>(C - 1)].Hidden)
            S.Cells(1, C).EntireColumn().SetHidden(true);
    // Titles go side by side into row 1 from A1, each cell named after its title, so they can be
    // found by name wherever they stand.
    for (std::size_t I = 0; I < Spec.Titles.size(); ++I) {
        const Excel::Range Cell = S.Cells(1, static_cast<int32_t>(I) + 1);
        Cell.SetValue(Spec.Titles[I].second);
        Cell.SetName(Spec.Titles[I].first);
    }

    S.Names().Add("РасчетныйЛист", "='Расчет'!$A$1");
    // Written out as text, so it has to be changed together with HeaderRow.
    S.Range("$3:$3").SetName("Заголовок");
    // Covers exactly the records, "$5:$6" for two of them; with no records the range would run
    // backwards.
    S.Range("$" + std::to_string(FirstRow) + ":$" + std::to_string(TotalRow - 1)).SetName("Строки");
    S.Range("$" + std::to_string(TotalRow) + ":$" + std::to_string(TotalRow)).SetName("Итого");
    // Comes last because it gathers the identifiers attached above; any added later would be
    // absent from Params.
    Result->Params = ExcelUtils::GetBookRangeIDs(S, true, Spec.Template);
    return Result;
}

std::unique_ptr<TLegacyBook> LoadLegacyBook(const std::string& Name) {
    auto Result = std::make_unique<TLegacyBook>();
    const std::string Bytes = ReadFile(LegacyFixturePath(Name, ".xlsx"));
    // The span only views Bytes, which must live until the call returns.
    Result->Container.LoadFromVariant(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()));
    Result->Params = ReadFile(LegacyFixturePath(Name, ".params"));
    // The identifiers can be applied only once the workbook is loaded, because they belong to its
    // cells.
    ExcelUtils::SetBookRangeIDs(Result->Sheet(), Result->Params);
    return Result;
}

// Wraps the workbook as Base64 beside its identifiers. Outer and inner elements share one tag
// name. Base64 text cannot end a CDATA section, but Params goes in as it is and so must not
// contain the closing sequence; ParamID is not escaped either.
std::string BookDocumentXml(const TLegacyBook& Book, const std::string& ParamID) {
    const std::vector<uint8_t> Bytes = Book.Container.SaveToVariant();
    return "<CALC_BOOK PARAM_ID=\"" + ParamID + "\"><CALC_BOOK><![CDATA[" + EncodeBase64(Bytes) +
           "]]></CALC_BOOK><PARAMS><![CDATA[" + Book.Params + "]]></PARAMS></CALC_BOOK>\n";
}

std::unique_ptr<TLegacyBook> BookOfDocumentXml(const std::string& Xml) {
    auto Result = std::make_unique<TLegacyBook>();
    const XmlElement Root = Xmlutils::LoadFromXML(Xml);
    // The element wanted is the inner one, although the root has the same tag. Both this and the
    // PARAMS element must be present, since front() needs a list that is not empty.
    const std::vector<uint8_t> Bytes = DecodeBase64(Root.GetElementsByTagName("CALC_BOOK").front().Text());
    Result->Container.LoadFromVariant(Bytes);
    Result->Params = Root.GetElementsByTagName("PARAMS").front().Text();
    ExcelUtils::SetBookRangeIDs(Result->Sheet(), Result->Params);
    return Result;
}
