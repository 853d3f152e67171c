/*
 * Turns a stored sheet into a cell-by-cell view for editing and merges the edited view back into
 * that sheet. Hand builds the view and remembers the stored sheet under its parameters; Take finds
 * it by the same parameters, applies the changes and forgets it. What ties the two forms together
 * is the identifier made from column and row, so cells are matched by position and not by their
 * dimensions. Typed amounts are entered in the loaded sheet, while formulas are collected by
 * column and added to the saved XML in a second pass, which recalculates.
 */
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
    // Column 3, row 12 gives "S", "00000003" and then 12 padded to 24 digits. CellOfID cuts at the
    // same places, so the widths must change together.
    std::string Column8 = std::to_string(Column), Row24 = std::to_string(Row);
    return "S" + std::string(8 - Column8.size(), '0') + Column8 + std::string(24 - Row24.size(), '0') +
           Row24;
}

// Undoes CellID and so tells whether an identifier has its form at all. Both numbers count from 1,
// so zero is refused, as is a part too large for int32_t, which StrToIntDef turns into -1.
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
    // The pointers refer to coordinates the sheet owns, so the list must not outlive it.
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

// Splits a caption at "|" into pairs of dimension name and value. With the level names A, B, C,
// the caption "x|y" gives A = x and C = y. A caption of one level, or of more levels than there
// are names, uses each level's text as both name and value. Empty levels yield no pair but still
// count towards the depth.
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

bool IsIDChar(char C) {
    return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
}

// An A1 reference, absolute parts ($F$5) included.
bool IsCellReference(std::string Word) {
    std::erase(Word, '$');
    // Capital letters must fill everything before the first digit and digits everything after it:
    // "AB12" passes, while "12", "SUM" and "A1B" don't.
    const size_t Digits = Word.find_first_of("0123456789");
    return Digits > 0 && Digits != std::string::npos &&
           Word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == Digits &&
           Word.find_first_not_of("0123456789", Digits) == std::string::npos;
}

// A converted formula in the stored sheet's notation, or none when one of its
// references is no cell of the view (a book cell the conversion did not find).
// References become absolute, since a row formula is moved down to its row
// as a column formula is; the total of a column is its cell on the totals page.
std::optional<std::string> SheetFormula(const std::string& Formula) {
    static const std::string TotalOpen = "SUM(COLUMN(", TotalClose = "))";
    std::string Text;
    for (size_t At = 0; At < Formula.size();) {
        if (Formula[At] == '"') { // a text constant, as it is
            // An unclosed quote takes the rest of the formula. A doubled quote inside a text
            // simply reads as two constants in a row and is copied unchanged.
            const size_t End = Formula.find('"', At + 1);
            const size_t Next = End == std::string::npos ? Formula.size() : End + 1;
            Text.append(Formula, At, Next - At);
            At = Next;
            continue;
        }
        // A leading "$" is copied here, so "$F$5" reaches the word test as "F$5". That is still
        // recognised, because IsCellReference drops the remaining signs.
        if (!IsIDChar(Formula[At])) {
            Text += Formula[At++];
            continue;
        }
        size_t End = At;
        while (End < Formula.size() && (IsIDChar(Formula[End]) || Formula[End] == '$'))
            ++End;
        const std::string Word = Formula.substr(At, End - At);
        At = End;
        const auto Place = CellOfID(Word);
        if (!Place) {
            // A name such as LOG10 looks like a cell, so a following parenthesis marks it as a
            // function and keeps it.
            if (IsCellReference(Word) && Formula.compare(At, 1, "(") != 0)
                return std::nullopt;
            Text += Word;
            continue;
        }
        const std::string Letters = CCUtils::ColumnIndexToLetters(Place->first);
        // The opening part is already in Text and is cut off again. For an identifier in column 3
        // the whole sum becomes "%PRIMARY_SHEET%_Итоги!$C$1", whatever its row; outside such a
        // sum, row 12 gives "$C$12".
        if (Text.ends_with(TotalOpen) && Formula.compare(At, TotalClose.size(), TotalClose) == 0) {
            Text.resize(Text.size() - TotalOpen.size());
            Text += "%PRIMARY_SHEET%_Итоги!$" + Letters + "$1";
            At += TotalClose.size();
        } else
            Text += "$" + Letters + "$" + IntToStr(Place->second);
    }
    return "=" + Text;
}

// The row formulas of a stored sheet's columns put before those they had:
// Formulas by column, each a list of row key = formula entries.
std::string WithRowFormulas(const std::string& Stored,
                            const std::map<int32_t, std::vector<std::string>>& Formulas) {
    const XmlElement Root = Xmlutils::LoadFromXML(Stored);
    for (const XmlElement& Coord :
         Xmlutils::GetChildElements(Root.FirstChildElement("CELL_TEMPLATES"), "COORD")) {
        const auto It = Formulas.find(StrToIntDef(Coord.GetAttribute("COLUMN"), -1));
        if (It == Formulas.end())
            continue;
        TStringList Entries;
        for (const std::string& Entry : It->second)
            Entries.Add(Entry);
        TStringList Held;
        // Entries are parsed and written as comma text, which quotes a formula that contains
        // commas, so the pieces must not be joined by hand.
        Held.SetCommaText(Coord.GetAttribute("ROWFORMULAS"));
        for (int32_t I = 0; I < Held.Count(); ++I)
            Entries.Add(Held[I]);
        Coord.SetAttribute("ROWFORMULAS", Entries.CommaText());
    }
    // Calculated again, so that the stored values are the formulas' own.
    TSpreadSheet Sheet(nullptr, true);
    Sheet.LoadFromXML(Root);
    const XmlElement Saved = Xmlutils::CreateDocumentWithRoot(StoredTag);
    std::string Text;
    Sheet.SaveToXML(Saved, Text);
    return Text;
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
        // Row dimensions are numbered from 101 and column dimensions all get 0, but DIM_ORDER runs
        // on through both: after two key fields the first column dimension has order 3.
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
                // A key with fewer parts than there are key fields leaves the remaining values
                // empty.
                D.SetAttribute("VAL", static_cast<int32_t>(I) < Key.Count() ? Key[static_cast<int32_t>(I)]
                                                                            : std::string());
            }
            for (const auto& [Name, Value] : ColumnLines(C->Caption(), LevelNames)) {
                const XmlElement D = Dims.AppendElement("DIM");
                D.SetAttribute("NAME", Name);
                D.SetAttribute("TEXT", Value);
                // A column dimension is declared when its name first appears, in the first row's
                // cells, so a sheet without rows declares none.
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
    std::map<int32_t, std::vector<std::string>> RowFormulas;
    for (int32_t I = 0; I < Converted.Cells().Count(); ++I) {
        const TCCCell* Cell = Converted.Cells().Get(I);
        const auto Place = CellOfID(Cell->CC_GUID());
        // Cells that aren't from the view, lie below the last row or refuse entry are passed over,
        // and the stored sheet keeps what it has there.
        if (!Place || Place->second > Sheet->RowCount())
            continue;
        const std::string Address = A1(Place->first, Place->second);
        if (!Sheet->CellRefusal(Page, Address).empty())
            continue;
        if (!Cell->Formula().empty()) {
            // A row formula of the cell's column keyed by its row; a column
            // the sheet computes by its own formula keeps it, and a key a row
            // formula cannot name (a comma or quote in it) keeps the value.
            const TSSCoord* Column = Sheet->Columns().getByColumn(Place->first - 1);
            const std::string Key = Sheet->RowKey(Place->second);
            const auto Formula = SheetFormula(Cell->Formula());
            // The entry is split at its equals sign, so a key containing one would be cut short.
            // The column index here counts from 0, as in COORD, while Place counts from 1.
            if (Formula && Column != nullptr && Column->Formula().empty() && !Key.empty() &&
                Key.find_first_of("\"=") == std::string::npos) {
                RowFormulas[Place->first - 1].push_back(Key + "=" + *Formula);
                Sheet->EnterCell(Page, Address, ""); // a value typed before would hide it
            }
            // Reached even when the formula could not be used: the cell's amount is then not
            // entered either.
            continue;
        }
        // Typing what the cell shows already would freeze a computed value.
        if (Sheet->CellText(Page, Address) != Cell->Amount())
            Sheet->EnterCell(Page, Address, Cell->Amount());
    }
    const XmlElement Root = Xmlutils::CreateDocumentWithRoot(StoredTag);
    std::string Text;
    Sheet->SaveToXML(Root, Text);
    // Without new formulas the saved text is final. Otherwise it is loaded again with calculation
    // on, because the sheet above was loaded without it.
    return RowFormulas.empty() ? Text : WithRowFormulas(Text, RowFormulas);
}

} // namespace SpreadSheetCellData

std::string TSpreadSheetCellData::Hand(const std::string& Params, const std::string& StoredSheet,
                                       const std::vector<std::string>& LevelNames) {
    // Dropping the old entry first means that an empty sheet or a failed conversion leaves nothing
    // stale for Take to find.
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
    // A book that was never handed out, has no root or is already in stored form goes back
    // unchanged, and an existing entry stays.
    if (Handed == FHanded.end() || !Root || Root.TagName() == StoredTag)
        return CalcBook;
    std::string Stored = SpreadSheetCellData::FromCellData(Handed->second, CalcBook);
    // Erased only after the merge, so an exception there leaves the entry for another Take. After
    // a success, a second Take with the same parameters returns its input.
    FHanded.erase(Handed);
    return Stored;
}
