#include "Spreadsheet/SpreadSheetCellData.h"

#include "Analysis/CCCellData_Object.h"
#include "Analysis/CCCell_Object.h"
#include "Analysis/CCUtils.h"
#include "Spreadsheet/CCObsoleteDataEqualizer_Object.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/spreadsheet/Spreadsheet_object.h"
#include "platform/xml/Xmlutils.h"

#include <optional>
#include <set>
#include <utility>

namespace {

constexpr const char* StoredTag = "SPREADSHEET";

// "S", the column number and the row number, zero-padded to the 33
// characters of an engine identifier.
std::string CellID(int32_t Column, int32_t Row) {
    std::string Column8 = std::to_string(Column), Row24 = std::to_string(Row);
    return "S" + std::string(8 - Column8.size(), '0') + Column8 + std::string(24 - Row24.size(), '0') +
           Row24;
}

std::optional<std::pair<int32_t, int32_t>> CellOfID(const std::string& ID) {
    if (ID.size() != 33 || ID[0] != 'S' || ID.find_first_not_of("0123456789", 1) != std::string::npos)
        return std::nullopt;
    const int32_t Column = StrToIntDef(ID.substr(1, 8), -1), Row = StrToIntDef(ID.substr(9), -1);
    if (Column < 1 || Row < 1)
        return std::nullopt;
    return std::make_pair(Column, Row);
}

std::unique_ptr<TSpreadSheet> LoadStored(const std::string& StoredSheet) {
    const XmlElement Root = Xmlutils::LoadFromXML(StoredSheet);
    if (!Root || Root.TagName() != StoredTag)
        throw Exception("Расчетный лист не читается: ожидался элемент SPREADSHEET");
    // As stored: nothing is computed again until a value is typed.
    auto Sheet = std::make_unique<TSpreadSheet>(nullptr, false);
    Sheet->LoadFromXML(Root);
    return Sheet;
}

// The main columns the view shows: not keys, not hidden function columns.
std::vector<const TSSCoord*> ViewColumns(const TSpreadSheet& Sheet) {
    std::vector<const TSSCoord*> Result;
    for (int32_t I = 0; I < Sheet.Columns().Count(); ++I) {
        const TSSCoord& C = Sheet.Columns().Items(I);
        if (C.Column() >= 0 && !C.GetIsKeyColumn())
            Result.push_back(&C);
    }
    return Result;
}

std::string A1(int32_t Column, int32_t Row) {
    return CCUtils::ColumnIndexToLetters(Column) + IntToStr(Row);
}

std::vector<std::pair<std::string, std::string>> ColumnLines(const std::string& Caption,
                                                             const std::vector<std::string>& LevelNames) {
    TStringList Levels;
    Levels.SetDelimiter('|');
    Levels.SetStrictDelimiter(true);
    Levels.SetDelimitedText(Caption);
    const size_t Depth = static_cast<size_t>(Levels.Count());
    const bool Named = Depth >= 2 && Depth <= LevelNames.size();
    std::vector<std::pair<std::string, std::string>> Lines;
    for (size_t I = 0; I < Depth; ++I) {
        const std::string& Level = Levels[static_cast<int32_t>(I)];
        if (Level.empty())
            continue;
        // The last level is always the value, whatever lies between.
        const size_t Name = I + 1 == Depth ? LevelNames.size() - 1 : I;
        Lines.emplace_back(Named ? LevelNames[Name] : Level, Level);
    }
    return Lines;
}

} // namespace

namespace SpreadSheetCellData {

std::string ToCellData(const std::string& StoredSheet, const std::vector<std::string>& LevelNames) {
    const std::unique_ptr<TSpreadSheet> Sheet = LoadStored(StoredSheet);
    TStringList KeyFields;
    KeyFields.SetCommaText(Sheet->Attribute("KEY_FIELDS"));
    std::vector<std::string> RowNames;
    for (int32_t I = 0; I < KeyFields.Count(); ++I) {
        const std::string Name = CCObsoleteDataEqualizer_Object::getRowDimensionName(KeyFields[I]);
        RowNames.push_back(Name.empty() ? KeyFields[I] : Name);
    }

    const XmlElement Root = Xmlutils::CreateDocumentWithRoot("SHEET");
    Root.SetAttribute("VERSION", "1");
    Root.SetAttribute("NAME", Sheet->Attribute("NAME"));
    const XmlElement Cells = Root.AppendElement("CELL");
    const XmlElement Dimensions = Root.AppendElement("DIMENSION");
    int32_t Order = 0;
    for (const std::string& Name : RowNames) {
        const XmlElement D = Dimensions.AppendElement("DIMENSION");
        D.SetAttribute("DIMENSION_ID", IntToStr(100 + ++Order));
        D.SetAttribute("NAME", Name);
        D.SetAttribute("IS_VISIBLE", "1");
        D.SetAttribute("DIM_ORDER", IntToStr(Order));
        D.SetAttribute("READONLY", "1");
    }
    std::set<std::string> ColumnNames;
    const std::string& Page = Sheet->PrimarySheet();
    const std::vector<const TSSCoord*> Columns = ViewColumns(*Sheet);
    for (int32_t Row = 1; Row <= Sheet->RowCount(); ++Row) {
        TStringList Key;
        Key.SetCommaText(Sheet->RowKey(Row));
        for (const TSSCoord* C : Columns) {
            const XmlElement Cell = Cells.AppendElement("CELL");
            Cell.SetAttribute("AMOUNT", Sheet->CellText(Page, A1(C->Column() + 1, Row)));
            Cell.SetAttribute("CALC", "");
            Cell.SetAttribute("CC_GUID", CellID(C->Column() + 1, Row));
            Cell.SetAttribute("FORMULA", "");
            const XmlElement Dims = Cell.AppendElement("DIM");
            for (size_t I = 0; I < RowNames.size(); ++I) {
                const XmlElement D = Dims.AppendElement("DIM");
                D.SetAttribute("NAME", RowNames[I]);
                D.SetAttribute("VAL", static_cast<int32_t>(I) < Key.Count() ? Key[static_cast<int32_t>(I)]
                                                                            : std::string());
            }
            for (const auto& [Name, Value] : ColumnLines(C->Caption(), LevelNames)) {
                const XmlElement D = Dims.AppendElement("DIM");
                D.SetAttribute("NAME", Name);
                D.SetAttribute("TEXT", Value);
                if (!ColumnNames.insert(Name).second)
                    continue;
                const XmlElement S = Dimensions.AppendElement("DIMENSION");
                S.SetAttribute("DIMENSION_ID", "0");
                S.SetAttribute("NAME", Name);
                S.SetAttribute("IS_VISIBLE", "1");
                S.SetAttribute("DIM_ORDER", IntToStr(++Order));
                S.SetAttribute("READONLY", "0");
            }
        }
    }
    return Root.Xml();
}

std::string FromCellData(const std::string& StoredSheet, const std::string& CellData) {
    const std::unique_ptr<TSpreadSheet> Sheet = LoadStored(StoredSheet);
    const TCCCellData Converted(Xmlutils::LoadFromXML(CellData));
    const std::string& Page = Sheet->PrimarySheet();
    for (int32_t I = 0; I < Converted.Cells().Count(); ++I) {
        const TCCCell* Cell = Converted.Cells().Get(I);
        const auto Place = CellOfID(Cell->CC_GUID());
        // A formula cell's amount is dropped by the conversion: the sheet's
        // own coordinates compute it.
        if (!Place || !Cell->Formula().empty() || Place->second > Sheet->RowCount())
            continue;
        const std::string Address = A1(Place->first, Place->second);
        // Typing what the cell shows already would freeze a computed value.
        if (Sheet->CellText(Page, Address) == Cell->Amount() || !Sheet->CellRefusal(Page, Address).empty())
            continue;
        Sheet->EnterCell(Page, Address, Cell->Amount());
    }
    const XmlElement Root = Xmlutils::CreateDocumentWithRoot(StoredTag);
    std::string Text;
    Sheet->SaveToXML(Root, Text);
    return Text;
}

} // namespace SpreadSheetCellData

std::string TSpreadSheetCellData::Hand(const std::string& Params, const std::string& StoredSheet,
                                       const std::vector<std::string>& LevelNames) {
    FHanded.erase(Params);
    if (StoredSheet.empty())
        return {};
    std::string View = SpreadSheetCellData::ToCellData(StoredSheet, LevelNames);
    FHanded[Params] = StoredSheet;
    return View;
}

std::string TSpreadSheetCellData::Take(const std::string& Params, const std::string& CalcBook) {
    const auto Handed = FHanded.find(Params);
    const XmlElement Root = Xmlutils::LoadFromXML(CalcBook);
    if (Handed == FHanded.end() || !Root || Root.TagName() == StoredTag)
        return CalcBook;
    std::string Stored = SpreadSheetCellData::FromCellData(Handed->second, CalcBook);
    FHanded.erase(Handed);
    return Stored;
}
