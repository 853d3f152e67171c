#pragma once
// The formula dependency index of a calculation sheet: for every cell
// identifier, the cells that depend on it and the cells it depends on,
// directly or through other cells.

#include "Analysis/CCCell_Object.h"
#include "platform/rtl/System.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Owns its entries: one per identifier that a formula names or whose cell's
// formula names another, each with the references of that cell's formula,
// the cells referring to it, and both closures. Owned by its sheet (or
// whoever created it). Holds identifiers, never cells, so freeing cells
// leaves it readable; it reflects the formulas as of the last sync, and a
// formula changed since then leaves it stale until the next sync.
//
// References of a formula are its tokens of identifier length
// (CCFormula_Notation), so a formula in user notation has none. A closure is
// everything reachable in one step or more: a cell is in its own closure
// only when it lies on a cycle.
class TCCCellRelations : public TPersistent {
public:
    TCCCellRelations();
    explicit TCCCellRelations(const TCCCells* Cells);
    TCCCellRelations(const TCCCellRelations&) = delete;
    TCCCellRelations& operator=(const TCCCellRelations&) = delete;
    ~TCCCellRelations() override;
    std::string ClassName() const override { return "TCCCellRelations"; }

    // Full rebuild from the formulas of Cells; null or empty Cells leaves the index as it is.
    void sync(const TCCCells* Cells);
    // After Cell's formula changed: re-reads the formulas of Cell and of every
    // cell related to it (from Cells, by identifier; none when Cells has no
    // such cell) and recomputes the closures of exactly the identifiers whose
    // closures can change. Ends where a full rebuild over Cells would. Null
    // Cell (or Cells) does nothing.
    void sync(const TCCCells* Cells, const TCCCell* Cell);

    // The cells depending on guid, and the cells guid depends on: one
    // identifier per line in ascending byte order, each line ended by a line
    // break; empty for an identifier without relations (known or not).
    // Reading adds no entry.
    std::string getDirectRelations(std::string_view guid) const;
    std::string getReverseRelations(std::string_view guid) const;

    // A copy of every entry of another index; the two share nothing.
    void Assign(const TPersistent* Source) override;

private:
    // Node numbers, ascending, without repeats.
    using TNodes = std::vector<int32_t>;

    struct TKeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view S) const { return std::hash<std::string_view>{}(S); }
    };

    void Clear();
    int32_t Node(std::string_view guid);
    int32_t FindNode(std::string_view guid) const;
    // The sorted, distinct nodes that Cell's formula refers to (none without a cell).
    TNodes ReferencesOf(const TCCCell* Cell);
    // Replaces Node's references, keeping the referrer lists in step.
    void SetReferences(int32_t Node, TNodes References);
    // Everything reachable from the Start nodes along Edges, in one step or
    // more; ascending. With Including, the Start nodes themselves as well.
    TNodes Reach(const TNodes& Start, const std::vector<TNodes>& Edges, bool Including) const;
    std::string LinesOf(const TNodes& Nodes) const;

    std::vector<std::string> FIdentifiers;
    std::unordered_map<std::string, int32_t, TKeyHash, std::equal_to<>> FIndex;
    // The edges: the identifiers a formula names, and who names an identifier.
    std::vector<TNodes> FReferences;
    std::vector<TNodes> FReferrers;
    // The closures: all dependents, all precedents.
    std::vector<TNodes> FRelationsDirect;
    std::vector<TNodes> FRelationsReverse;
    // Visit marks of Reach, one per node, current when equal to FVisitStamp.
    mutable std::vector<uint32_t> FVisited;
    mutable uint32_t FVisitStamp = 0;
};
