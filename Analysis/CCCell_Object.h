#pragma once
// Cells of a calculation sheet and the cell list with its hashed lookups by
// identifier (CC_GUID) and by dimensions.

#include "Analysis/CCDimension_Object.h"
#include "Analysis/CCUtils.h"
#include "platform/xml/XmlDom.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TCCCells;

// A cell identifier. The form the engine makes and converted sheets give, a
// capital letter and 32 upper-case hexadecimal digits, is held in its 17
// bytes; any other text on the heap. A value.
class TCCCellID {
public:
    // The length of the packed form's text.
    static constexpr std::size_t kPackedLength = 33;

    TCCCellID() noexcept = default;
    explicit TCCCellID(std::string_view Text);
    TCCCellID(const TCCCellID& Other);
    TCCCellID(TCCCellID&& Other) noexcept;
    TCCCellID& operator=(const TCCCellID& Other);
    TCCCellID& operator=(TCCCellID&& Other) noexcept;
    ~TCCCellID();

    std::string Text() const;
    // The text, written into Buffer when it is packed.
    std::string_view View(char (&Buffer)[kPackedLength]) const;
    friend bool operator==(const TCCCellID& A, const TCCCellID& B);

private:
    const std::string* HeapText() const;
    void Free() noexcept;

    // The letter of a packed identifier, then its digits two to a byte; 0,
    // then the address of the heap text (null for the empty one).
    char FLead = 0;
    unsigned char FBytes[16] = {};
};

// One cell: its amount, formula, calculated value, the as-loaded amount and
// formula, its identifier and its dimensions. Owns its dimension list for its
// whole life (SetDimensions replaces the content, not the list). Owned by the TCCCells
// it was added to (its Owner); that list hears of every change of the
// identifier and of the dimensions, so its indexes never go stale.
class TCCCell : public TCCListItem, private TCCDimensionsObserver {
public:
    // A new identifier, no dimensions, empty texts.
    TCCCell();
    // A new cell read from a CELL element (loadFromXML), made without first
    // drawing an identifier that the element's own would replace.
    static std::unique_ptr<TCCCell> CreateFromXML(const XmlElement& XML);
    ~TCCCell() override;
    std::string ClassName() const override { return "TCCCell"; }

    // From another cell: amount, formula, as-loaded amount and formula,
    // identifier, dimensions and calculated value.
    void Assign(const TPersistent* Source) override;
    std::string Info() const override;

    const std::string& Amount() const { return FAmount; }
    void SetAmount(const std::string& Value) { FAmount = Value; }
    // Made as text on each call: most cells' identifiers are held packed.
    std::string CC_GUID() const { return FCC_GUID.Text(); }
    const TCCCellID& CellID() const { return FCC_GUID; }
    void SetCC_GUID(std::string_view Value);
    const std::string& Formula() const { return Text(&TRare::Formula); }
    void SetFormula(std::string_view Value) { SetText(&TRare::Formula, Value); }
    const std::string& VirginFormula() const { return Text(&TRare::VirginFormula); }
    void SetVirginFormula(std::string_view Value) { SetText(&TRare::VirginFormula, Value); }
    const std::string& VirginAmount() const { return Text(&TRare::VirginAmount); }
    void SetVirginAmount(std::string_view Value) { SetText(&TRare::VirginAmount, Value); }
    const std::string& CalculatedValue() const { return Text(&TRare::CalculatedValue); }
    void SetCalculatedValue(std::string_view Value) { SetText(&TRare::CalculatedValue, Value); }
    TCCDimensions& Dimensions() { return FDimensions; }
    const TCCDimensions& Dimensions() const { return FDimensions; }
    // The dimensions become Value's (the objects themselves) and the former
    // ones are freed; null gives an empty list.
    void SetDimensions(std::unique_ptr<TCCDimensions> Value);
    TCCCells* Owner() const { return FOwner; }

    void regenGUID();

    // The kind, from the dimensions: a valued "5" dimension makes an
    // extra-section cell, a valued "6" one a total cell. A cell with both
    // raises EAssertionFailed from each of these.
    bool IsExtraSectionCell() const;
    bool IsTotalCell() const;
    bool IsMainGroupCell() const;
    TCellType getCellType() const;
    // The value of the first valued total dimension, or "-1".
    std::string getTotalRow() const;

    // A dimension with the same name and the same value.
    bool IsSimilarDimension(const TCCDimension& ADimension) const;
    // A similar dimension for each of ADimensions (the cell may have more);
    // false for an empty ADimensions.
    bool IsSimilarDimensions(const TCCDimensions& ADimensions) const;
    // name=value of the column dimensions in key order, as comma text.
    std::string getColumnCaptions() const;

    // The CELL element without its grid position. Reading accepts the older
    // CELLDIMENSION, DIMENSIONVALUE, DIMENSION_TEXT and SHEETDIMENSION_NAME
    // names and is all or nothing: a child node that is not an element raises
    // EInvalidCast and leaves the cell as it was.
    void loadFromXML(const XmlElement& XML);
    void saveToXML(const XmlElement& XML) const;

private:
    friend class TCCCells;
    struct TNoIdentifier {};
    explicit TCCCell(TNoIdentifier);
    void DimensionsChanged() override;
    void SetCellID(TCCCellID Value);

    std::string FAmount;
    // In the cell itself: a sheet has tens of thousands of cells.
    TCCDimensions FDimensions;
    // The formula, the as-loaded texts and the calculated value, made on the
    // first that is not empty: most cells of a sheet hold only an amount.
    struct TRare {
        std::string Formula;
        std::string VirginFormula;
        std::string VirginAmount;
        std::string CalculatedValue;
    };
    const std::string& Text(std::string TRare::*Field) const;
    void SetText(std::string TRare::*Field, std::string_view Value);
    std::unique_ptr<TRare> FRare;
    TCCCells* FOwner = nullptr;
    // The kind as last computed from the dimensions, kUnknownKind after any
    // change of them: the sheet asks for the kind of every cell many times.
    static constexpr int8_t kUnknownKind = -1;
    mutable int8_t FKind = kUnknownKind;
    // Beside the kind, so that both fill one word.
    TCCCellID FCC_GUID;
};

// The cells (or the cell patterns) of a sheet, keyed "0", "1", ... Owns its
// cells. Keeps two hashed indexes: identifier to cell (findByGUID), and
// dimension name/value to cells (getSimilarCellByDimensions). Each is built
// by its first lookup, kept in step with appends, deletes and identifier
// changes from then on, and rebuilt by the next lookup after other changes
// (a cell's dimensions edited, all identifiers regenerated); a list that is
// only filled and written never builds them. Pointers to cells are
// invalidated by Delete, Clear, Assign and destruction only.
class TCCCells : public TCCList {
public:
    TCCCells();
    ~TCCCells() override;
    std::string ClassName() const override { return "TCCCells"; }

    void Clear() override;
    void Delete(int32_t Index) override;
    // Deletes this very cell; a cell of another list is left alone.
    void Delete(const TCCCell* Cell);
    // The same count, and for every cell here one in List with the same
    // identifier, an amount equal by CompareNumberStrings and the same
    // formula. Two empty lists are equal.
    bool Equals(const TCCList* List) const override;

    TCCCell* Get(int32_t Index) const { return static_cast<TCCCell*>(TCCList::Get(Index)); }
    // The first cell in list order with this identifier, or null.
    TCCCell* findByGUID(std::string_view GUID) const;
    // A new identifier for every cell.
    void regenerateGUIDs();
    // Template: "-" wherever the calculated value differs from the amount;
    // otherwise the calculated value becomes the amount.
    void setCalculatedValues(bool Template);

    // Caller-owned results. A copy of the first standard cell of each distinct
    // set of row (dtRow) or column (dtColumn) dimensions, in list order.
    std::unique_ptr<TCCCells> getUniqueCells(TDimensionType DimensionType) const;
    // The sizes of getUniqueCells(dtRow) and getUniqueCells(dtColumn) and the
    // number of standard cells, in one pass and without copying a cell.
    struct TUniqueCounts {
        int32_t Rows = 0;
        int32_t Columns = 0;
        int32_t Standard = 0;
    };
    TUniqueCounts getUniqueCounts() const;
    // A copy of each dimension of the standard cells whose value and type no
    // earlier one had, in order of first appearance.
    std::unique_ptr<TCCDimensions> getUniqueDimensions() const;
    // One entry per dimension "name_value", its object (owned by the table) a
    // list of CC_GUID entries with the cells as objects, in list order.
    std::unique_ptr<TIndexStringList> getCellsTable() const;

    // The first cell in list order of CellType that IsSimilarDimensions(Dimensions);
    // null when none or Dimensions is empty.
    TCCCell* getSimilarCellByDimensions(const TCCDimensions& Dimensions, TCellType CellType) const;
    // The first similar cell, of any type, through a table of getCellsTable.
    TCCCell* getSimilarCellByDimensions(const TCCDimensions& Dimensions,
                                        const TIndexStringList& CellsTable) const;

protected:
    void Appended(int32_t Index) override;
    void CheckItem(const TCCListItem* Item) const override;

private:
    friend class TCCCell;

    // Cells by their identifiers' texts; looked up by text too.
    struct TGUIDHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view S) const { return std::hash<std::string_view>{}(S); }
        std::size_t operator()(const TCCCell* Cell) const;
    };
    struct TGUIDEqual {
        using is_transparent = void;
        bool operator()(const TCCCell* A, const TCCCell* B) const { return A->CellID() == B->CellID(); }
        bool operator()(std::string_view A, const TCCCell* B) const;
        bool operator()(const TCCCell* A, std::string_view B) const { return (*this)(B, A); }
    };

    // The cells under one key, in list order; most keys of the set index have one.
    struct TCellBucket {
        TCCCell* First = nullptr;
        std::vector<TCCCell*> More;

        std::size_t Size() const { return First ? 1 + More.size() : 0; }
        void Add(TCCCell* Cell);
        // True when the bucket is empty afterwards.
        bool Remove(const TCCCell* Cell);
    };

    // Around a change of a cell's identifier: its entry off, then on again.
    void CellGUIDChanging(const TCCCell* Cell);
    void CellGUIDChanged(TCCCell* Cell);
    void DropGUIDIndex() const;
    void CellDimensionsChanged() { FDimensionIndexValid = false; }
    void EnsureGUIDIndex() const;
    void EnsureDimensionIndex() const;
    void IndexGUID(int32_t Index) const;
    void IndexDimensions(int32_t Index) const;

    // The first cell in list order of each identifier. An entry is found
    // through its cell's identifier, so it leaves before that identifier
    // changes or its cell dies, and a dropped index is emptied at once.
    mutable std::unordered_set<TCCCell*, TGUIDHash, TGUIDEqual> FGUIDIndex;
    mutable bool FGUIDIndexValid = false;
    mutable bool FGUIDRepeats = false;
    // Hash of a dimension name/value pair to the cells that have it, and hash
    // of the set of a cell's distinct pair hashes to the cells with that set,
    // in list order. Candidates are checked, so hash collisions cost time only.
    // FMaxPairs bounds the number of distinct pair hashes of any cell from above.
    mutable std::unordered_map<uint64_t, TCellBucket> FPairIndex;
    mutable std::unordered_map<uint64_t, TCellBucket> FSetIndex;
    mutable std::vector<uint64_t> FPairsScratch;
    mutable std::size_t FMaxPairs = 0;
    mutable bool FDimensionIndexValid = false;
};

namespace CCCell_Object {

// A new cell identifier: "Z" and 32 upper-case hexadecimal digits.
std::string NewCC_GUID();

} // namespace CCCell_Object
