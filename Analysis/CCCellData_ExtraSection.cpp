// The sheet object: the extra section (parameters) and the footer totals.

#include "Analysis/CCCellData_Object.h"

#include "Analysis/CCErrors.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

// Name and identifier given to a parameter's dimension while the sheet has no extra-section
// dimension to take them from.
const char* const kExtraSectionName = "Блок констант";
const char* const kExtraSectionID = "5";
const char* const kTotalName = "Итог";
const char* const kTotalID = "6";

// The result points into the cell and is valid only as long as the cell keeps that dimension. It
// is null when the cell has none of this kind.
const TCCDimension* FirstExtraSectionDimension(const TCCCell& Cell) {
    const TCCDimensions& Dimensions = Cell.Dimensions();
    for (int32_t I = 0; I < Dimensions.Count(); ++I)
        if (Dimensions.Get(I)->IsExtraSectionDimension())
            return Dimensions.Get(I);
    return nullptr;
}

} // namespace

bool TCCCellData::isExtraSectionCellTable() const {
    return FSheetDimensions->GetExtraSectionDimension() != nullptr;
}

bool TCCCellData::isTotalCellTable() const {
    return FSheetDimensions->GetTotalDimension() != nullptr;
}

// Searches the name index, not the cells, so a parameter added or renamed is found under its new
// name only after syncExtraSectionCells. The index holds plain pointers, which is why a deleted
// cell must be taken out of it.
TCCCell* TCCCellData::findExtraSectionCell(const std::string& Name) const {
    const int Found = FExtraSectionHash->IndexOf(Name);
    return Found < 0 ? nullptr : static_cast<TCCCell*>(FExtraSectionHash->Objects(Found));
}

// A parameter's name is the value of its extra-section dimension and its value is the cell's
// amount. The name comes back empty if the cell has no such dimension.
void TCCCellData::getExtraSectionNameValue(const TCCCell& Cell, std::string& Name, std::string& Value) {
    Value = Cell.Amount();
    const TCCDimension* D = FirstExtraSectionDimension(Cell);
    Name = D ? D->Value() : std::string();
}

void TCCCellData::addExtraSectionAmountCoord(const std::string& Name) {
    const TCCDimension* Section = FSheetDimensions->GetExtraSectionDimension();
    if (!Section)
        return;
    TStringList Lines;
    // The coordinate is a single line, section name = parameter name, which is the form
    // deleteExtraSectionAmountCoord looks for.
    Lines.Add(Section->Name() + "=" + Name);
    FAmountCoords->Add("", true, Lines.CommaText());
}

void TCCCellData::deleteExtraSectionAmountCoord(const std::string& Name) {
    const TCCDimension* Section = FSheetDimensions->GetExtraSectionDimension();
    if (!Section)
        return;
    // Backwards, because a deletion shifts the later coordinates. One matching line is enough to
    // remove a coordinate, even if it has others.
    for (int32_t I = FAmountCoords->Count() - 1; I >= 0; --I) {
        const TStringList& Lines = FAmountCoords->Get(I)->LineList();
        for (int J = 0; J < Lines.Count(); ++J)
            if (Lines.Names(J) == Section->Name() && Lines.ValueFromIndex(J) == Name) {
                FAmountCoords->Delete(I);
                // Lines belonged to the coordinate just deleted, so the inner loop must not read
                // it again.
                break;
            }
    }
}

TCCDimension* TCCCellData::AddExtraSectionCell(const std::string& Name, const std::string& ID) {
    // Both checks come before any change, so a refused name leaves the sheet as it was. The second
    // relies on the name index being current.
    if (Name.empty())
        throw CCErrors::ExtraSectionCellWithoutName();
    if (findExtraSectionCell(Name))
        throw CCErrors::ExtraSectionCellExists(Name);

    const TCCDimension* Section = FSheetDimensions->GetExtraSectionDimension();
    auto Dimension = std::make_unique<TCCDimension>(Section ? Section->Name() : kExtraSectionName);
    Dimension->SetDimensionID(Section ? Section->DimensionID() : kExtraSectionID);
    Dimension->SetValue(Name);
    // Plain pointers to the dimension and, below, to the cell are kept before ownership moves on.
    // The objects stay where they are, so both pointers remain valid.
    TCCDimension* Result = Dimension.get();
    auto Cell = std::make_unique<TCCCell>();
    Cell->Dimensions().Add(std::move(Dimension));
    TCCCell* Added = Cell.get();
    FCells->Add(std::move(Cell));

    FRelations->Add(Added, ctExtraSection, ID, "");
    addExtraSectionAmountCoord(Name);

    syncDimensions(FCells.get(), false);
    syncCellProperties();
    syncCellRelations();
    // Rebuilding the index is what makes the new parameter known to findExtraSectionCell, and so
    // to the duplicate check of the next call.
    syncExtraSectionCells();
    return Result;
}

void TCCCellData::DeleteExtraSectionCell(const std::string& Name) {
    TCCCell* Cell = findExtraSectionCell(Name);
    if (!Cell)
        throw CCErrors::ExtraSectionCellMissing(Name);
    // Nothing may keep pointing at the cell once it is freed.
    for (int32_t I = FRelations->Count() - 1; I >= 0; --I)
        if (FRelations->Get(I)->Cell() == Cell)
            FRelations->Delete(I);
    // Entries are compared by pointer, not by name, so another cell indexed under the same name
    // keeps its entry.
    for (int I = FExtraSectionHash->Count() - 1; I >= 0; --I)
        if (FExtraSectionHash->Objects(I) == static_cast<TObject*>(Cell))
            FExtraSectionHash->Delete(I);
    for (int32_t I = FCellProperties->Count() - 1; I >= 0; --I)
        if (FCellProperties->Get(I)->Cell() == Cell)
            FCellProperties->Delete(I);
    FCells->Delete(Cell);
    deleteExtraSectionAmountCoord(Name);

    syncCellProperties();
    syncCellRelations();
    // The index is rebuilt before the relations, because syncExtraRelations takes its cells from
    // it.
    syncExtraSectionCells();
    syncExtraRelations();
}

// An unknown name is ignored without an error, whereas DeleteExtraSectionCell throws for one.
void TCCCellData::SetNewExtraSectionValue(const std::string& Name, const std::string& Value) {
    if (TCCCell* Cell = findExtraSectionCell(Name))
        Cell->SetAmount(Value);
}

// Indexed whether or not the sheet has an extra-section dimension: a
// parameter added to a sheet without one must be found again.
void TCCCellData::syncExtraSectionCells(const TCCCells* Cells) {
    const TCCCells& Source = Cells ? *Cells : *FCells;
    // Cleared and filled anew each time, so the index reflects just the list passed in, or the
    // sheet's own cells when that is null.
    FExtraSectionHash->Clear();
    for (int32_t I = 0; I < Source.Count(); ++I) {
        TCCCell* Cell = Source.Get(I);
        if (!Cell->IsExtraSectionCell())
            continue;
        const TCCDimension* D = FirstExtraSectionDimension(*Cell);
        FExtraSectionHash->AddObject(D ? D->Value() : std::string(),
                                     static_cast<TObject*>(Cell));
    }
}

// Replaces the extra-section relations with new ones numbered from 1 in index order, and leaves
// other relations alone. With three parameters, deleting the second makes the third number 2.
void TCCCellData::syncExtraRelations() {
    for (int32_t I = FRelations->Count() - 1; I >= 0; --I)
        if (FRelations->Get(I)->CellType() == ctExtraSection)
            FRelations->Delete(I);
    for (int I = 0; I < FExtraSectionHash->Count(); ++I)
        FRelations->Add(static_cast<TCCCell*>(FExtraSectionHash->Objects(I)),
                        ctExtraSection, IntToStr(I + 1), "");
}

// ---- Footer totals -------------------------------------------------------------

void TCCCellData::syncFooterCellsRelations(const TCCCells* Cells) {
    FFooterCellsRelations->sync(Cells ? Cells : FCells.get());
}

bool TCCCellData::GetFooterCell(const std::string& FieldName, TCCCell*& Cell, int32_t FooterRow) const {
    // Reset first, so the caller gets null rather than an old pointer when nothing is found.
    Cell = nullptr;
    TStringList GUIDs;
    GUIDs.SetCommaText(FFooterCellsRelations->getCellsByFieldName(FieldName));
    // FooterRow counts from 0 but a total cell stores its row as text from 1, so row 0 looks for
    // "1". The sum is done in 64 bits so that the largest row number cannot overflow.
    const std::string Wanted = IntToStr(int64_t{FooterRow} + 1);
    for (int I = 0; I < GUIDs.Count(); ++I) {
        TCCCell* Found = FCells->findByGUID(GUIDs[I]);
        if (Found && Found->getTotalRow() == Wanted) {
            Cell = Found;
            return true;
        }
    }
    return false;
}

void TCCCellData::syncFooterCells(const TCCCells* Cells) {
    if (!isTotalCellTable())
        return;
    const TCCCells* Source = Cells ? Cells : FCells.get();
    const TCCFooterRelations Footer(Source);
    const TCCDimension* Total = FSheetDimensions->GetTotalDimension();
    const std::string DimName = Total ? Total->Name() : kTotalName;
    const std::string DimID = Total ? Total->DimensionID() : kTotalID;
    const std::unique_ptr<TCCCells> Columns = Source->getUniqueCells(dtColumn);
    for (int32_t I = 0; I < Columns->Count(); ++I) {
        const TCCCell* Column = Columns->Get(I);
        // The count of 1 asks for a single total row under each distinct column.
        syncFooterCell(*Column, Column->Dimensions().ColDims().getFieldName(), 1, Footer, DimName, DimID);
    }
}

void TCCCellData::syncFooterCell(const TCCCell& columnCell, const std::string& FieldName,
                                 int32_t FooterRowCount, const TCCFooterRelations& FooterRelations,
                                 const std::string& FooterDimName, const std::string& FooterDimID) {
    // Starts with every row number asked for and strikes out those that already have a total; what
    // is left is created. With a count of 2 and a total in row 1, only "2" remains. A repeated
    // call therefore adds no second total once the relations list the first.
    std::vector<std::string> Wanted;
    for (int32_t Row = 1; Row <= FooterRowCount; ++Row)
        Wanted.push_back(IntToStr(Row));
    TStringList GUIDs;
    GUIDs.SetCommaText(FooterRelations.getCellsByFieldName(FieldName));
    for (int I = 0; I < GUIDs.Count(); ++I)
        if (const TCCCell* Total = FCells->findByGUID(GUIDs[I]))
            std::erase(Wanted, Total->getTotalRow());
    for (const std::string& Row : Wanted) {
        auto Cell = std::make_unique<TCCCell>();
        // The total takes over the column's dimensions but no row dimensions; its place in the
        // footer comes from the total dimension added next, whose value is the row number.
        Cell->Dimensions().Add(columnCell.Dimensions().ColDims());
        auto Dimension = std::make_unique<TCCDimension>(FooterDimName);
        Dimension->SetDimensionID(FooterDimID);
        Dimension->SetValue(Row);
        Cell->Dimensions().Add(std::move(Dimension));
        // The column is named through the identifier of one of its cells, so the formula depends
        // on that cell keeping its identifier.
        Cell->SetFormula("SUM(COLUMN(" + columnCell.CC_GUID() + "))");
        Cell->SetAmount("0");
        FCells->Add(std::move(Cell));
    }
}
