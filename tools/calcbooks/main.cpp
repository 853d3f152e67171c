// Writes the seed of the embedded server's calculation books: the levelling
// books of the grant's parts for fund 163, version 151 (ZC_PARAMVALCALC
// records, the .xlsx in base64 and its PARAMS text), made through our own
// workbook object model.
//
//   seed_calcbooks examples/seed/zc_paramvalcalc.xml
//
// Each book's rows carry the budgets' keys with their provision before the
// part; the workstation fills the head (the part's amount, names) and
// the rows' text columns when it opens the book. A book levels each budget's
// budget provision up to the part's criterion:
// the means missing to reach it, then each stage's amount shared out in
// proportion to what is still missing, and the provision after each stage.

#include "platform/excel/Excel.h"
#include "platform/excel/Nolectnr.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct TBudget {
    const char* ID;
    const char* Name;
};

const TBudget Budgets[] = {
    {"101", "Бюджет Березовского муниципального района"},
    {"102", "Бюджет Верхнеозерского муниципального района"},
    {"103", "Бюджет Горнозаводского муниципального района"},
    {"104", "Бюджет Заречного муниципального района"},
    {"105", "Бюджет Каменского муниципального района"},
    {"106", "Бюджет Лесновского муниципального района"},
    {"107", "Бюджет Никольского муниципального района"},
    {"108", "Бюджет Сосновского муниципального района"},
    {"109", "Бюджет городского округа город Новоречинск"},
    {"110", "Бюджет городского округа город Старогорск"},
    {"111", "Бюджет городского округа город Светлоярск"},
    {"112", "Бюджет городского округа город Краснополье"},
};

struct TStage {
    double Share;
    // Range names of the stage's grant and provision-after columns.
    const char* Grant;
    const char* After;
};

struct TBookSpec {
    const char* CalcParamID;
    const char* Caption;
    double PartAmount;
    double Criterion;
    // The named cell the workstation reads the criterion back from.
    const char* CriterionRange;
    std::vector<TStage> Stages;
    // Each budget's provision before the part, in the order of Budgets.
    std::vector<double> Before;
};

std::string Col(int Column) { return std::string(1, char('A' + Column - 1)); }

std::string Cell(int Column, int Row) { return Col(Column) + std::to_string(Row); }

// The column Column of the rows, absolute: "$C$12:$C$23".
std::string RowsOf(int Column, int First, int Last) {
    return "$" + Col(Column) + "$" + std::to_string(First) + ":$" + Col(Column) + "$" +
           std::to_string(Last);
}

void NameColumn(const Excel::Worksheet& Sheet, int Column, const std::string& Name) {
    Sheet.Range("$" + Col(Column) + ":$" + Col(Column)).SetName(Name);
}

void NameCell(const Excel::Worksheet& Sheet, const std::string& Address, const std::string& Name) {
    Sheet.Range(Address).SetName(Name);
}

// The workbook's bytes and its PARAMS text (the rows' ROWSID by address).
std::pair<std::vector<uint8_t>, std::string> MakeBook(const TBookSpec& Spec) {
    TNOleContainer Container(nullptr);
    Container.CreateObject("Excel.Sheet");
    const Excel::Workbook Book = Container.OleObject();
    const Excel::Worksheet S = Book.Worksheets().Item(1);
    S.SetName("Расчет");
    S.Names().Add("РасчетныйЛист", "='Расчет'!$A$1");
    S.SetMacro("Init", "ГрантИнит");

    // The head: what the workstation shows there, and the levelling's inputs.
    S.Range("A1").SetValue("Фонд:");
    NameCell(S, "B1", "Фонд");
    S.Range("A2").SetValue("Версия:");
    NameCell(S, "B2", "Версия");
    S.Range("A3").SetValue("Часть фонда:");
    NameCell(S, "B3", "ИмяСправочника");
    S.Range("B3").SetValue(Spec.Caption);
    NameCell(S, "A4", "ИмяОбъемЧасти");
    S.Range("A4").SetValue("Объем части фонда");
    // The part's amount comes with the head the workstation hands over.
    NameCell(S, "B4", "СуммаОбъемЧастиФонда");
    S.Range("B4").SetValue(Spec.PartAmount);
    S.Range("A5").SetValue("Критерий выравнивания");
    NameCell(S, "B5", Spec.CriterionRange);
    S.Range("B5").SetValue(Spec.Criterion);
    S.Range("A6").SetValue("Расходы на единицу бюджетной обеспеченности");
    NameCell(S, "B6", "БазаВыравнивания");
    S.Range("B6").SetValue(1000000000.0);
    // The fund's two stages are named in every book of its parts (a part's
    // book is handed the names of the stages before it too).
    for (int I = 0; I < 2; ++I) {
        const int Row = 7 + I;
        const std::string N = std::to_string(I + 1);
        S.Range(Cell(1, Row)).SetValue("Этап " + N);
        NameCell(S, Cell(1, Row), "ИмяЭтапа" + N);
        NameCell(S, Cell(3, Row), "ЗаголовокИмяЭтапа" + N);
        NameCell(S, Cell(4, Row), "ИмяЭтапа" + N + "Таб");
        NameCell(S, Cell(5, Row), "ИмяЭтапаКрит" + N);
    }
    for (size_t I = 0; I < Spec.Stages.size(); ++I) {
        NameCell(S, Cell(2, 7 + int(I)), "ДоляЭтапа" + std::to_string(I + 1));
        S.Range(Cell(2, 7 + int(I))).SetValue(Spec.Stages[I].Share);
    }

    // The columns: budget, provision before, missing means, then per stage
    // its grant, the provision after it and (but the last) what is still missing.
    const int Header = 10;
    const int First = Header + 1;
    const int Last = First + int(std::size(Budgets)) - 1;
    const int Total = Last + 1;
    S.Range("$" + std::to_string(Header) + ":$" + std::to_string(Header)).SetName("Заголовок");
    S.Range("$" + std::to_string(First) + ":$" + std::to_string(Last)).SetName("Строки");
    S.Range("$" + std::to_string(Total) + ":$" + std::to_string(Total)).SetName("Итого");
    S.Range(Cell(1, Header)).SetValue("Бюджет");
    NameColumn(S, 1, "КолонкаБюджета");
    S.Range(Cell(2, Header)).SetValue("Бюджетная обеспеченность до выравнивания");
    NameColumn(S, 2, "СуммаБОДо");
    S.Range(Cell(3, Header)).SetValue("Объем недостающих средств до выравнивания");
    NameColumn(S, 3, "КолДоВыравнивания");
    S.Range(Cell(1, Total)).SetValue("Итого");

    TStringList RowIDs;
    for (int R = First; R <= Last; ++R) {
        const TBudget& B = Budgets[R - First];
        S.Range(Cell(1, R)).SetValue(B.Name);
        S.Range(Cell(2, R)).SetValue(Spec.Before[size_t(R - First)]);
        const std::string Row = std::to_string(R);
        S.Range(Cell(3, R)).SetFormula("=MAX(0,$B$5-B" + Row + ")*$B$6");
        TStringList ID;
        ID.Add(std::string("ROWSID=ZC_BUDGET_ID=") + B.ID);
        S.Range(Cell(1, R)).SetID(ID.CommaText());
        RowIDs.Add(S.Range(Cell(1, R)).Address() + "=" + ID.CommaText());
    }
    S.Range(Cell(3, Total)).SetFormula("=SUM(" + RowsOf(3, First, Last) + ")");

    int Missing = 3; // the column of what is still missing before the stage
    int Before = 2;  // the column of the provision before the stage
    int Column = 4;
    for (size_t I = 0; I < Spec.Stages.size(); ++I) {
        const std::string N = std::to_string(I + 1);
        const int Grant = Column++;
        const int After = Column++;
        S.Range(Cell(Grant, Header)).SetValue("Дотация этапа " + N);
        S.Range(Cell(After, Header)).SetValue("Бюджетная обеспеченность после этапа " + N);
        NameColumn(S, Grant, Spec.Stages[I].Grant);
        NameColumn(S, After, Spec.Stages[I].After);
        const std::string Share = "$B$" + std::to_string(7 + I);
        for (int R = First; R <= Last; ++R) {
            const std::string Row = std::to_string(R);
            const std::string Sum = "SUM(" + RowsOf(Missing, First, Last) + ")";
            S.Range(Cell(Grant, R)).SetFormula("=IF(" + Sum + "=0,0,ROUND($B$4*" + Share + "*" +
                                               Cell(Missing, R) + "/" + Sum + ",2))");
            S.Range(Cell(After, R)).SetFormula("=ROUND(" + Cell(Before, R) + "+" + Cell(Grant, R) +
                                               "/$B$6,6)");
        }
        S.Range(Cell(Grant, Total)).SetFormula("=SUM(" + RowsOf(Grant, First, Last) + ")");
        Before = After;
        if (I + 1 < Spec.Stages.size()) {
            const int Still = Column++;
            S.Range(Cell(Still, Header)).SetValue("Недостающие средства после этапа " + N);
            for (int R = First; R <= Last; ++R)
                S.Range(Cell(Still, R)).SetFormula("=MAX(0,$B$5-" + Cell(After, R) + ")*$B$6");
            Missing = Still;
        }
    }
    NameColumn(S, Column - 1, "Сумма");
    RowIDs.Add("Template=");
    return {Container.SaveToVariant(), RowIDs.CommaText()};
}

std::string Record(const TBookSpec& Spec, int ID) {
    const auto [Bytes, Params] = MakeBook(Spec);
    return "  <ZC_PARAMVALCALC ID=\"" + std::to_string(ID) +
           "\" VERSION=\"1\" FIELD1=\"163\" FIELD2=\"151\" CALCPARAM_ID=\"" + Spec.CalcParamID +
           "\" CAPTION=\"Расчетная книга\" ACTUAL_FLAG=\"1\">\n    <CALC_BOOK><![CDATA[" +
           EncodeBase64(Bytes) + "]]></CALC_BOOK>\n    <PARAMS><![CDATA[" + Params +
           "]]></PARAMS>\n  </ZC_PARAMVALCALC>\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: seed_calcbooks FILE\n";
        return 2;
    }
    try {
        ResetFormatSettings();
        const TBookSpec Part1{
            "ARM_PART1_SUM", "Дотация на выравнивание бюджетной обеспеченности", 0.0, 0.85,
            "СуммаКритерийВыравнивания2",
            {{0.6, "КолДотацияЭтап1", "КолБОПослеЭтап1"}, {0.4, "КолДотацияЭтап2", "КолБОПослеЭтап2"}},
            {0.546517, 0.699382, 1.127648, 0.461772, 0.799697, 0.599235, 0.925463, 0.689810, 1.576540,
             1.274192, 0.977774, 1.076931}};
        const TBookSpec Part2{
            "ARM_PART2_SUM", "Дотация на поддержку мер по обеспечению сбалансированности бюджетов",
            0.0, 1.0, "СуммаКритерийВыравнивания",
            {{1.0, "КолДотации", "КолБОПосле"}},
            {0.800422, 0.848490, 1.127648, 0.773775, 0.880033, 0.816999, 0.948855, 0.845480, 1.576540,
             1.274192, 0.985597, 1.076931}};
        std::ofstream Out(argv[1], std::ios::binary | std::ios::trunc);
        Out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!-- Расчетные книги выравнивания частей фонда 163 (версия 151): книги .xlsx,\n"
               "     сделанные tools/calcbooks (seed_calcbooks), и их параметры PARAMS. -->\n"
               "<SEED ref_name=\"ZC_PARAMVALCALC\">\n"
            << Record(Part1, 198) << Record(Part2, 199) << "</SEED>\n";
        if (!Out)
            throw Exception(std::string("Файл не записан: ") + argv[1]);
    } catch (const std::exception& E) {
        std::cerr << E.what() << "\n";
        return 1;
    }
    return 0;
}
