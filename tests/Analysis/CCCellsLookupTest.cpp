// The hashed lookups of the cell list against plain scans of the same list,
// on random small sheets that are edited between the lookups.

#include "Analysis/CCCell_Object.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Parallel to kIDs: AddDimension draws one index for both lists, so they must keep the same length
// and order.
const std::vector<std::string> kNames = {"a", "b", "c", "d", "Бюджет"};
// Fixed kinds per name: two row dimensions, a column, the extra section, the total.
const std::vector<std::string> kIDs = {"1020", "1001", "0", "5", "6"};
const std::vector<std::string> kValues = {"", "1", "2", "Сумма"};

// The reference answer is the first match in list order. Random cells often repeat a set of
// dimensions, so the hashed lookup has to return the earliest of several equal cells, not just
// some equal one.
TCCCell* ScanByDimensions(const TCCCells& Cells, const TCCDimensions& Query, TCellType Type) {
    for (int I = 0; I < Cells.Count(); ++I)
        if (Cells.Get(I)->getCellType() == Type && Cells.Get(I)->IsSimilarDimensions(Query))
            return Cells.Get(I);
    return nullptr;
}

TCCCell* ScanSimilar(const TCCCells& Cells, const TCCDimensions& Query) {
    for (int I = 0; I < Cells.Count(); ++I)
        if (Cells.Get(I)->IsSimilarDimensions(Query))
            return Cells.Get(I);
    return nullptr;
}

TCCCell* ScanByGUID(const TCCCells& Cells, const std::string& GUID) {
    for (int I = 0; I < Cells.Count(); ++I)
        if (Cells.Get(I)->CC_GUID() == GUID)
            return Cells.Get(I);
    return nullptr;
}

// Draws sheets, queries and edits from a single seeded generator. The run is repeatable, but one
// more or one fewer Pick shifts everything drawn after it.
class RandomSheet {
public:
    explicit RandomSheet(uint32_t Seed) : FRandom(Seed) {}

    size_t Pick(size_t N) { return FRandom() % N; }

    // Without AllowExtraAndTotal, a drawn kind 3 or 4 is replaced by a fresh draw among the first
    // three. The record number equals the kind, so dimensions of the same name share it.
    void AddDimension(TCCDimensions& Dims, bool AllowExtraAndTotal) {
        size_t Kind = Pick(kNames.size());
        if (!AllowExtraAndTotal && Kind >= 3)
            Kind = Pick(3);
        auto D = std::make_unique<TCCDimension>(kNames[Kind]);
        D->SetDimensionID(kIDs[Kind]);
        D->SetValue(kValues[Pick(kValues.size())]);
        D->SetRecordNumber(int32_t(Kind));
        Dims.Add(std::move(D));
    }

    std::unique_ptr<TCCCell> Cell() {
        auto Cell = std::make_unique<TCCCell>();
        const size_t N = Pick(4);
        // At most one of the extra-section and total kinds, so every cell has a kind.
        const bool Extra = Pick(2) == 0;
        for (size_t I = 0; I < N; ++I) {
            AddDimension(Cell->Dimensions(), true);
            TCCDimension* D = Cell->Dimensions().Get(Cell->Dimensions().Count() - 1);
            // When Extra is true the "6" dimensions lose their value and only "5" may keep one;
            // otherwise it is the other way round.
            if (D->DimensionID() == (Extra ? "6" : "5"))
                D->SetValue("");
        }
        return Cell;
    }

    void Query(TCCDimensions& Query) {
        Query.Clear();
        const size_t N = Pick(4);
        for (size_t I = 0; I < N; ++I)
            AddDimension(Query, true);
    }

    // One random edit of the list or of a cell in it.
    void Edit(TCCCells& Cells) {
        const size_t What = Pick(8);
        // An empty list gets a cell whatever was drawn. The cases below pick an index modulo the
        // count, which must not be zero.
        if (Cells.Count() == 0 || What == 0) {
            Cells.Add(Cell());
            return;
        }
        TCCCell* Target = Cells.Get(int32_t(Pick(size_t(Cells.Count()))));
        switch (What) {
        case 1:
            Cells.Delete(int32_t(Pick(size_t(Cells.Count()))));
            break;
        case 2:
            Target->regenGUID();
            break;
        case 3:
            // Gives the target the GUID of a random cell, possibly its own. This is how duplicate
            // GUIDs arise, for which findByGUID must return the first holder.
            Target->SetCC_GUID(Cells.Get(int32_t(Pick(size_t(Cells.Count()))))->CC_GUID());
            break;
        case 4:
            if (Target->Dimensions().Count() > 0) {
                TCCDimension* D = Target->Dimensions().Get(int32_t(Pick(size_t(Target->Dimensions().Count()))));
                // Extra-section and total values stay as Cell() left them, so an edit cannot give
                // a cell both kinds with values. Case 5 passes false to AddDimension for the same
                // reason.
                if (!D->IsExtraSectionDimension() && !D->IsTotalDimension())
                    D->SetValue(kValues[Pick(kValues.size())]);
            }
            break;
        case 5:
            AddDimension(Target->Dimensions(), false);
            break;
        case 6:
            Cells.Delete(Target);
            break;
        default:
            Cells.Add(Cell());
            break;
        }
    }

private:
    std::mt19937 FRandom;
};

TEST(CCCellsLookup, HashedLookupsAgreeWithScans) {
    RandomSheet Sheet(424242);
    for (int Round = 0; Round < 300; ++Round) {
        SCOPED_TRACE(Round);
        TCCCells Cells;
        const size_t Size = Sheet.Pick(25);
        for (size_t I = 0; I < Size; ++I)
            Cells.Add(Sheet.Cell());
        TCCDimensions Query;
        // Lookups run before the edit of the same step, so an index kept from the step before and
        // not refreshed shows up as a mismatch with the scan.
        for (int Step = 0; Step < 40; ++Step) {
            Sheet.Query(Query);
            for (TCellType Type : {ctStandart, ctTotal, ctExtraSection})
                ASSERT_EQ(Cells.getSimilarCellByDimensions(Query, Type), ScanByDimensions(Cells, Query, Type))
                    << Query.getUniqueKey() << " type " << Type;
            const auto Table = Cells.getCellsTable();
            ASSERT_EQ(Cells.getSimilarCellByDimensions(Query, *Table), ScanSimilar(Cells, Query));
            for (int I = 0; I < Cells.Count(); ++I) {
                const std::string& GUID = Cells.Get(I)->CC_GUID();
                ASSERT_EQ(Cells.findByGUID(GUID), ScanByGUID(Cells, GUID));
            }
            ASSERT_EQ(Cells.findByGUID("Znothing"), nullptr);
            Sheet.Edit(Cells);
            // At steps 12, 25 and 38 the list is replaced by copies of its own cells, so lookups
            // still pointing at the former cells would fail.
            if (Step % 13 == 12) {
                TCCCells Copy;
                Copy.Assign(&Cells);
                Cells.Assign(&Copy);
            }
            if (Step % 17 == 16)
                Cells.regenerateGUIDs();
        }
    }
}

} // namespace
