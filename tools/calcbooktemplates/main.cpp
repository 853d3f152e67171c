// Writes the seed files of the calculation-book templates into a folder:
// sysparam_xl_templates.xml, one SYSPARAM record per default template key,
// its VALUE the base64 text of a workbook made here, and sp_doc_template.xml,
// one template record (a sheet of notes) the template picker offers. The calculation templates have one calc sheet laid out as the
// calculation book expects it (the marker name, "Заголовок", one empty row
// "Строки", "Итого", the budget and amount columns, the income normatives of
// the variants) whose Init is bound to the library's standard behaviour; the
// data template is one plain sheet.

#include "platform/excel/Excel.h"
#include "platform/excel/Nolectnr.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"
#include "platform/xml/Xmlutils.h"

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The library registers this behaviour for the Init of standard calc sheets.
constexpr const char* StandardInit = "ZelcorCalcSheetInit";

struct TTemplate {
    int ID;
    const char* Key;
    const char* Title;
    bool Calc;
    bool OffBudget; // the off-budget normative column too
    bool Normatives;
};

const TTemplate Templates[] = {
    {213, "planning.xl.default_calc_template", "Расчет", true, false, false},
    {214, "planning.xl.default_data_template", "Исходные данные", false, false, false},
    {215, "planning.xl.default_calc_template_diffnodiff", "Расчет без учета нераспределяемой суммы", true,
     false, true},
    {216, "planning.xl.default_calc_template_diffdiff", "Расчет с учетом нераспределяемой суммы", true, false,
     true},
    {217, "planning.xl.default_calc_template_diffnodiffoutbdg",
     "Расчет без учета нераспределяемой суммы, с учетом отчислений во внебюджетные фонды", true, true, true},
    {218, "planning.xl.default_calc_template_diffdiffoutbudg",
     "Расчет с учетом нераспределяемой суммы и отчислений во внебюджетные фонды", true, true, true},
};

std::string Letter(int Column) { return std::string(1, char('A' + Column - 1)); }

std::vector<uint8_t> MakeBook(const TTemplate& T) {
    TNOleContainer Container(nullptr);
    Container.CreateObject("Excel.Sheet");
    const Excel::Worksheet S = Container.OleObject().Worksheets().Item(1);
    S.Range("A1").SetValue(T.Title);
    if (!T.Calc) {
        S.SetName("Данные");
        S.Range("A3").SetValue("Показатель");
        S.Range("B3").SetValue("Значение");
        return Container.SaveToVariant();
    }
    S.SetName("Расчет");
    S.Names().Add("РасчетныйЛист", "='Расчет'!$A$1");
    S.SetMacro("Init", StandardInit);
    struct TColumn {
        const char* Caption;
        const char* Range;
    };
    std::vector<TColumn> Columns = {{"Бюджет", "КолонкаБюджета"}, {"Сумма", "Сумма"}};
    if (T.OffBudget)
        Columns.push_back({"Норматив отчислений во внебюджетные фонды, %", "ОтчисленияВнебюджет"});
    if (T.Normatives) {
        Columns.push_back({"Норматив отчислений в бюджет субъекта, %", "ОтчисленияСубъект"});
        Columns.push_back({"Норматив отчислений в бюджет городского округа, %", "ОтчисленияГород"});
        Columns.push_back({"Норматив отчислений в бюджет района, %", "ОтчисленияРайон"});
        Columns.push_back({"Норматив отчислений в бюджет поселения, %", "ОтчисленияПоселение"});
    }
    for (int C = 1; C <= int(Columns.size()); ++C) {
        const std::string L = Letter(C);
        S.Range(L + "3").SetValue(Columns[C - 1].Caption);
        S.Range("$" + L + ":$" + L).SetName(Columns[C - 1].Range);
        S.Range(L + ":" + L).SetColumnWidth(C == 1 ? 30 : 18);
    }
    S.Range("A5").SetValue("Итого");
    S.Range("B5").SetValue("=SUM(Сумма Строки)");
    S.Range("$3:$3").SetName("Заголовок");
    S.Range("$4:$4").SetName("Строки");
    S.Range("$5:$5").SetName("Итого");
    return Container.SaveToVariant();
}

} // namespace

std::vector<uint8_t> NotesBook() {
    TNOleContainer Container(nullptr);
    Container.CreateObject("Excel.Sheet");
    const Excel::Worksheet S = Container.OleObject().Worksheets().Item(1);
    S.SetName("Пояснения");
    S.Range("A1").SetValue("Пояснения к расчету");
    S.Range("A3").SetValue("Источник данных");
    S.Range("A4").SetValue("Ответственный исполнитель");
    return Container.SaveToVariant();
}

void Write(const std::string& Path, const std::string& RefName, const std::string& Comment,
           const std::vector<XmlElement>& Records) {
    std::string Text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- " + Comment +
                       ": записаны tools/calcbooktemplates -->\n<SEED ref_name=\"" + RefName + "\">\n";
    for (const XmlElement& R : Records)
        Text += "  " + R.Xml() + "\n";
    Text += "</SEED>\n";
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << Text;
    if (!Out)
        throw Exception("Файл не записан: " + Path);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: calcbook_templates SEED_FOLDER\n";
        return 2;
    }
    try {
        const std::string Folder = argv[1];
        std::vector<XmlElement> Params;
        for (const TTemplate& T : Templates) {
            const XmlElement R = Xmlutils::CreateDocumentWithRoot("SYSPARAM");
            R.SetAttributes({{"ID", std::to_string(T.ID)}, {"VERSION", "1"}, {"NAME", T.Key},
                             {"VALUE", EncodeBase64(MakeBook(T))}});
            Params.push_back(R);
        }
        Write(Folder + "/sysparam_xl_templates.xml", "SYSPARAM", "Шаблоны расчетных книг по умолчанию", Params);

        const XmlElement Notes = Xmlutils::CreateDocumentWithRoot("SP_DOC_TEMPLATE");
        Notes.SetAttributes({{"ID", "219"}, {"VERSION", "1"}, {"NAME", "Пояснения к расчету"},
                             {"DESCRIPTION", "Пояснения к расчету"}, {"CATEGORY_ID", "401"},
                             {"BUDGET_ID", "1"}, {"ZC_FUND_ID", "0"}});
        Notes.AppendElement("PARAMS").SetText("Template=");
        Notes.AppendElement("XL_TEMPLATE").SetText(EncodeBase64(NotesBook()));
        Write(Folder + "/sp_doc_template.xml", "SP_DOC_TEMPLATE", "Шаблоны листов расчетных книг", {Notes});
    } catch (const std::exception& E) {
        std::cerr << E.what() << "\n";
        return 1;
    }
    return 0;
}
