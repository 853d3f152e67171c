/*
 * Turns the XML of a calculation sheet into a plain text report. Show parses the text, builds the
 * sheet object and prints a heading with its counts. PrintGrid then has the sheet fill a grid made
 * just for that call, and reads the titles, rows and formulas back from it. The sheet's own XML
 * comes last. The whole report gathers in one string stream, so an exception on the way leaves no
 * partial result.
 */
#include "Library/SheetView.h"

#include "Analysis/CCCellData_Object.h"
#include "Analysis/CCCell_Object.h"
#include "Analysis/CCUtils.h"
#include "platform/db/NDBGrid.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/rtl/Exceptions.h"
#include "platform/xml/Xmlutils.h"

#include <sstream>
#include <vector>

namespace SheetView {

namespace {

// The grid as the host's grid shows it: a line of column titles, then one
// line per data row; after it each formula cell with its formula.
void PrintGrid(TCCCellData& Sheet, std::ostream& Out) {
    // Root owns the four components below, so they are freed when the function returns or throws.
    TComponent Root(nullptr);
    auto* Store = NewComponent<TNDataStore>(&Root);
    auto* DataSet = NewComponent<TNDataSet>(&Root);
    auto* Source = NewComponent<TDataSource>(&Root);
    auto* Grid = NewComponent<TNDBGrid>(&Root);
    DataSet->SetDataStore(Store);
    Source->SetDataSet(DataSet);
    Grid->SetDataSource(Source);
    Sheet.CellDataToGrid(Grid);

    // The host letters the amount columns in the footer, as the user's
    // notation of formulas names them.
    std::vector<TColumnEh*> Columns;
    int32_t Lettered = 0;
    Grid->SetFooterRowCount(1);
    for (TColumnEh* Column : Grid->VisibleColumns()) {
        if (Column->FieldName() == "ROW_ID")
            continue;
        // The counter advances on FC_ columns alone and before use: the first gets the letters for
        // 1, and other columns between them leave no gap.
        if (Column->FieldName().starts_with("FC_"))
            Column->Footers(0)->SetValue(CCUtils::ColumnIndexToLetters(++Lettered));
        Columns.push_back(Column);
    }
    Out << "  таблица:";
    for (TColumnEh* Column : Columns) {
        const std::string Letters = Column->Footers(0)->Value();
        Out << " | " << Column->Title()->Caption() << (Letters.empty() ? "" : " (" + Letters + ")");
    }
    Out << "\n";
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        Out << "         ";
        // Going through Columns again keeps the values under their titles and leaves out ROW_ID.
        for (const TColumnEh* Column : Columns)
            Out << " | " << DataSet->FieldByName(Column->FieldName())->AsString();
        Out << "\n";
    }
    bool Formulas = false;
    for (int I = 0; I < Sheet.Cells().Count(); ++I)
        if (const TCCCell* Cell = Sheet.Cells().Get(I); !Cell->Formula().empty()) {
            Out << "  формула " << Sheet.getMnemonicByGUID(Cell->CC_GUID(), Grid) << " = "
                << Sheet.getMnemonicByFormula(Cell->Formula(), Grid) << "\n";
            // Remembered so that the note below is printed once, and not for a sheet without
            // formulas.
            Formulas = true;
        }
    if (Formulas)
        Out << "  (движок хранит формулы, а считает их электронная таблица, которой здесь ещё нет:\n"
               "   в ячейках с формулами показаны их сохранённые значения)\n";
}

} // namespace

std::string Show(const std::string& SheetXML) {
    const XmlElement Root = Xmlutils::LoadFromXML(SheetXML);
    if (!Root)
        throw Exception("Текст не является XML расчетной таблицы");
    TCCCellData Sheet(Root);
    std::ostringstream Out;
    Out << "  расчетная таблица \"" << Sheet.Caption() << "\": ячеек " << Sheet.Cells().Count()
        << ", функций " << Sheet.Functions().Count() << "\n";
    PrintGrid(Sheet, Out);
    // Written after PrintGrid, which takes the sheet by non-const reference, so a change made
    // while laying it out would show here.
    Out << Sheet.XMLData().Xml() << "\n";
    return Out.str();
}

} // namespace SheetView
