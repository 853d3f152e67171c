#pragma once
// The footer index of a calculation sheet: which total cells each grid field
// (column) shows in its footer rows, and the field of each total cell.

#include "Analysis/CCCell_Object.h"
#include "platform/rtl/System.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Owns its entries, identifiers and field names only (no cells). Owned by
// its sheet. Reflects the cells as of the last sync.
class TCCFooterRelations : public TPersistent {
public:
    TCCFooterRelations();
    explicit TCCFooterRelations(const TCCCells* Cells);
    TCCFooterRelations(const TCCFooterRelations&) = delete;
    TCCFooterRelations& operator=(const TCCFooterRelations&) = delete;
    ~TCCFooterRelations() override;
    std::string ClassName() const override { return "TCCFooterRelations"; }

    // Empties the index, then indexes every total cell of Cells (none for
    // null) in order under the field name of its column dimensions.
    void sync(const TCCCells* Cells);

    // The comma text of the field's total cells in cell order; empty for an unknown field.
    std::string getCellsByFieldName(std::string_view FieldName) const;
    // The field of a total cell; empty for any other identifier. An
    // identifier indexed twice gives its first field.
    std::string getFieldNameByCell(std::string_view GUID) const;
    std::string getFieldNameByCell(const TCCCell& Cell) const { return getFieldNameByCell(Cell.CC_GUID()); }

    // A copy of another footer index; the two share nothing.
    void Assign(const TPersistent* Source) override;

private:
    struct TKeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view S) const { return std::hash<std::string_view>{}(S); }
    };
    using TTextIndex = std::unordered_map<std::string, std::size_t, TKeyHash, std::equal_to<>>;

    struct TFieldCells {
        std::string FieldName;
        std::vector<std::string> Cells;
    };

    void Clear();

    // Fields in order of first appearance, and their places there.
    std::vector<TFieldCells> FFieldNameToCells;
    TTextIndex FFieldIndex;
    // Identifier to its place in FFieldNameToCells.
    TTextIndex FCellToFieldName;
};
