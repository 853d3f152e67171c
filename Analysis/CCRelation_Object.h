#pragma once
// Relations: where each cell of a calculation sheet sits in the sheet's grid
// (a data row and a grid field), with lookups both ways.

#include "Analysis/CCCell_Object.h"
#include "Analysis/CCItemIndex.h"
#include "Analysis/CCUtils.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TCCRelations;

// One cell's grid position and kind. Refers to its cell, never owns it. Owned
// by the TCCRelations it was added to, which hears of every change of its
// values and keeps its indexes in step.
class TCCRelation : public TCCListItem {
public:
    TCCRelation() = default;
    std::string ClassName() const override { return "TCCRelation"; }

    // Cell, data identifier, field name and cell type.
    void Assign(const TPersistent* Source) override;
    std::string Info() const override;

    TCCCell* Cell() const { return FCell; }
    void SetCell(TCCCell* Value);
    const std::string& Data_ID() const { return FData_ID; }
    void SetData_ID(const std::string& Value);
    const std::string& FieldName() const { return FFieldName; }
    void SetFieldName(const std::string& Value);
    TCellType CellType() const { return FCellType; }
    void SetCellType(TCellType Value);

private:
    friend class TCCRelations;
    template <class F> void Rekey(F&& Change);

    std::string FFieldName;
    std::string FData_ID;
    TCCCell* FCell = nullptr;
    TCellType FCellType = ctStandart;
    TCCRelations* FOwner = nullptr;
    uint64_t FSequence = 0;
};

// The relations of a sheet, keyed "0", "1", ... Owns its relations and two
// hashed indexes over them, kept in step with every append, delete, clear,
// assignment and change of a relation: by the cell object, and by the grid
// position (cell type, data identifier, field name). Keys are the cell's
// address, so the relations must be cleared or rebuilt before the cells
// they name are freed; pointers to relations are invalidated by Delete,
// Clear, Assign and destruction.
class TCCRelations : public TCCList {
public:
    TCCRelations();
    ~TCCRelations() override;
    std::string ClassName() const override { return "TCCRelations"; }

    using TCCList::Add;
    // A new relation with these values; its index.
    int32_t Add(TCCCell* Cell, TCellType CellType, const std::string& DATA_ID,
                const std::string& FieldName);
    void Clear() override;
    void Delete(int32_t Index) override;

    TCCRelation* Get(int32_t Index) const { return static_cast<TCCRelation*>(TCCList::Get(Index)); }
    // The position of the cell's first relation in list order, or -1.
    int32_t findIndexByCell(const TCCCell* Cell) const;
    // The cell's first relation in list order, or null.
    TCCRelation* findByCell(const TCCCell* Cell) const;
    // The first relation in list order at exactly this position and of this type, or null.
    TCCRelation* findByGrid(TCellType CellType, std::string_view Data_ID,
                            std::string_view FieldName) const;
    TCCCell* findCellByGrid(TCellType CellType, std::string_view Data_ID,
                            std::string_view FieldName) const;

    using TCCList::Assign;
    // Carries the relations of one sheet over to a copy of it: for each
    // position of OldCells, in order, every relation of the old cell there
    // (in Relations, in list order) becomes one of the new cell at the same
    // position. Relations may be this list. Different cell counts raise
    // TCCException 1021 and leave this list as it was.
    void Assign(const TCCRelations& Relations, const TCCCells& OldCells, const TCCCells& NewCells);

protected:
    void Appended(int32_t Index) override;
    void CheckItem(const TCCListItem* Item) const override;

private:
    friend class TCCRelation;

    // Positions compare part by part, so a ";" inside a data identifier or a
    // field name cannot make two positions one.
    struct TGridKey {
        int32_t CellType;
        std::string Data_ID;
        std::string FieldName;
    };
    struct TGridKeyView {
        int32_t CellType;
        std::string_view Data_ID;
        std::string_view FieldName;
    };
    struct TGridHash {
        using is_transparent = void;
        std::size_t operator()(const TGridKey& K) const {
            return Hash(K.CellType, K.Data_ID, K.FieldName);
        }
        std::size_t operator()(const TGridKeyView& K) const {
            return Hash(K.CellType, K.Data_ID, K.FieldName);
        }
        static std::size_t Hash(int32_t CellType, std::string_view Data_ID,
                                std::string_view FieldName);
    };
    struct TGridEqual {
        using is_transparent = void;
        template <class A, class B> bool operator()(const A& L, const B& R) const {
            return L.CellType == R.CellType && L.Data_ID == R.Data_ID && L.FieldName == R.FieldName;
        }
    };

    static TGridKey GridKey(const TCCRelation& Relation);
    void IndexRelation(TCCRelation* Relation);
    void UnindexRelation(const TCCRelation* Relation);
    int32_t PositionOf(const TCCRelation* Relation) const;

    TCCItemIndex<const TCCCell*, TCCRelation> FCells;
    TCCItemIndex<TGridKey, TCCRelation, TGridHash, TGridEqual> FGrids;
    uint64_t FNextSequence = 0;
};
