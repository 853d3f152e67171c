/*
 * Indexes total cells in both directions, from field to cells and from cell to field. Both maps
 * store places in one vector of fields, so the three containers must be cleared, filled and copied
 * together. Later changes to the cells show up only after another sync.
 */
#include "Analysis/CCFooterRelations_Object.h"

#include "Analysis/CCDimension_Object.h"
#include "platform/rtl/Classes.h"

TCCFooterRelations::TCCFooterRelations() = default;

TCCFooterRelations::TCCFooterRelations(const TCCCells* Cells) {
    sync(Cells);
}

TCCFooterRelations::~TCCFooterRelations() = default;

void TCCFooterRelations::Clear() {
    FFieldNameToCells.clear();
    FFieldIndex.clear();
    FCellToFieldName.clear();
}

void TCCFooterRelations::sync(const TCCCells* Cells) {
    Clear();
    if (!Cells)
        return;
    for (int32_t I = 0; I < Cells->Count(); ++I) {
        const TCCCell* Cell = Cells->Get(I);
        if (!Cell->IsTotalCell())
            continue;
        std::string FieldName = Cell->Dimensions().ColDims().getFieldName();
        // The size before the push is the new field's place. Total cells with fields A, B, A get
        // places 0, 1, 0, so A lists the first and third cell.
        auto [Field, New] = FFieldIndex.try_emplace(FieldName, FFieldNameToCells.size());
        if (New)
            FFieldNameToCells.push_back(TFieldCells{std::move(FieldName), {}});
        FFieldNameToCells[Field->second].Cells.push_back(Cell->CC_GUID());
        // An identifier already present keeps its earlier place, though the line above still lists
        // it again.
        FCellToFieldName.try_emplace(Cell->CC_GUID(), Field->second);
    }
}

std::string TCCFooterRelations::getCellsByFieldName(std::string_view FieldName) const {
    const auto Found = FFieldIndex.find(FieldName);
    if (Found == FFieldIndex.end())
        return {};
    TStringList Cells;
    for (const std::string& GUID : FFieldNameToCells[Found->second].Cells)
        Cells.Add(GUID);
    return Cells.CommaText();
}

std::string TCCFooterRelations::getFieldNameByCell(std::string_view GUID) const {
    const auto Found = FCellToFieldName.find(GUID);
    return Found == FCellToFieldName.end() ? std::string() : FFieldNameToCells[Found->second].FieldName;
}

void TCCFooterRelations::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TCCFooterRelations*>(Source);
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    if (Other == this)
        return;
    // Places are indexes, not pointers, so they stay valid in the copied vector.
    FFieldNameToCells = Other->FFieldNameToCells;
    FFieldIndex = Other->FFieldIndex;
    FCellToFieldName = Other->FCellToFieldName;
}
