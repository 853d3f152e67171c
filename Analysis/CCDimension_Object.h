#pragma once
// Dimensions: the named axis values that address a cell of a calculation
// sheet, and the list of them that every cell, pattern, parameter, format
// record and the sheet itself owns.

#include "Analysis/CCSharedText.h"
#include "Analysis/CCUtils.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TCCDimensions;
class TColumnEh;
class TDBGridEh;
class TNDataSet;

// One dimension. Owned by the TCCDimensions it was added to (its Parent) or
// by whoever created it until then. Every property setter tells the parent,
// which marks its row/column split stale and tells its observer. Caption is
// a cache over Value: recomputed on the first read after Value changed.
// Name, identifier and value are shared texts (TCCSharedText): a sheet holds
// a few hundred distinct ones over hundreds of thousands of dimensions, and a
// copy of a dimension copies three handles.
class TCCDimension : public TCCListItem {
public:
    TCCDimension();
    explicit TCCDimension(const std::string& DimensionName);
    explicit TCCDimension(TCCSharedText DimensionName);
    std::string ClassName() const override { return "TCCDimension"; }

    // From another dimension: identifier, value, the cached caption, type,
    // name, order and flags; not the parent and not ID.
    void Assign(const TPersistent* Source) override;
    std::string Info() const override;

    // A column dimension shows its value; a row dimension what the installed
    // row-caption lookup gives (its value while none is installed).
    const std::string& Caption() const;
    void SetCaption(const std::string& Value);
    const std::string& DimensionID() const { return FDimensionID.Text(); }
    // "0" makes the dimension a column dimension, anything else a row dimension.
    void SetDimensionID(const std::string& Value);
    TDimensionType DimensionType() const { return static_cast<TDimensionType>(FDimensionType); }
    void SetDimensionType(TDimensionType Value);
    const std::string& Name() const { return FName.Text(); }
    const TCCSharedText& SharedName() const { return FName; }
    // The parent's entry key is the name, so it follows.
    void SetName(const std::string& Value);
    bool ReadOnlyDimension() const { return FReadOnlyDimension; }
    void SetReadOnlyDimension(bool Value);
    int32_t RecordNumber() const { return FRecordNumber; }
    void SetRecordNumber(int32_t Value);
    const std::string& Value() const { return FValue.Text(); }
    const TCCSharedText& SharedValue() const { return FValue; }
    void SetValue(const std::string& Value);
    void SetValue(TCCSharedText Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    const std::string& ID() const;
    const std::string& OldValue() const;
    TCCDimensions* Parent() const { return FParent; }

    bool IsExtraSectionDimension() const;
    bool IsTotalDimension() const;

    // Through the installed dimension reference book: the name of AID (empty
    // when unknown), then DimensionID := AID; and the reverse.
    void loadByID(const std::string& AID);
    void loadByName(const std::string& AName);

    // The attributes of one DIMENSION element. A DIM_ORDER that is not an
    // integer raises EConvertError and leaves the dimension unchanged.
    void loadFromXML(const XmlElement& XML);
    void saveToXML(const XmlElement& XML) const;

private:
    friend class TCCDimensions;
    void Changed();

    // Seven words with the virtual table's pointer: one small heap block.
    TCCDimensions* FParent = nullptr;
    TCCSharedText FName;
    TCCSharedText FValue;
    TCCSharedText FDimensionID;
    int32_t FRecordNumber = 0;
    uint8_t FDimensionType = dtColumn;
    bool FVisible = true;
    bool FReadOnlyDimension = false;
    // The caption cache and the identifier text, made on first use: most
    // dimensions never need them, and a sheet holds hundreds of thousands.
    struct TRare {
        std::string Caption;
        std::string OldValue;
        std::string ID;
    };
    TRare& Rare() const;
    mutable std::unique_ptr<TRare> FRare;
};

// Told whenever the content of a dimension list changes: an entry added,
// deleted or cleared, or a property of one of its dimensions set.
class TCCDimensionsObserver {
public:
    virtual void DimensionsChanged() = 0;

protected:
    ~TCCDimensionsObserver() = default;
};

// A list of dimensions keyed by name (every entry's key is its dimension's
// Name, however it was added, so it follows renames). Lookups walk the list:
// a cell has a handful of dimensions. Owns its dimensions and its two split sub-lists RowDims
// and ColDims, which hold copies and are rebuilt lazily after any change;
// references to them are invalidated by the next change of this list.
class TCCDimensions : public TCCList {
public:
    TCCDimensions();
    ~TCCDimensions() override;
    std::string ClassName() const override { return "TCCDimensions"; }

    using TCCList::Add;
    int32_t Add(std::unique_ptr<TCCListItem> Obj) override;
    // Appends a copy of every dimension of Dimensions; the index of the last
    // one, or -1 when there was none.
    int32_t Add(const TCCDimensions& Dimensions);
    void Clear() override;
    void Delete(int32_t Index) override;
    // The same count, and for every dimension here one in List with the same
    // Name and Value (order free, so not symmetric when names repeat).
    bool Equals(const TCCList* List) const override;

    // A bracket around bulk changes. The split is rebuilt lazily whatever the
    // bracket, so it only tells Updating().
    void BeginUpdate() { FUpdating = true; }
    void EndUpdate() { FUpdating = false; }
    bool Updating() const { return FUpdating; }

    // Copies of the row (column) dimensions, in list order.
    TCCDimensions& RowDims() const;
    TCCDimensions& ColDims() const;
    void SetRowDims(std::unique_ptr<TCCDimensions> Value);
    void SetColDims(std::unique_ptr<TCCDimensions> Value);

    TCCDimension* Get(int32_t Index) const { return static_cast<TCCDimension*>(TCCList::Get(Index)); }
    // Each the first in list order, or null.
    TCCDimension* findByName(std::string_view Name) const;
    TCCDimension* findByName(const TCCSharedText& Name) const;
    TCCDimension* findByRecordNumber(int32_t RecordNumber) const;
    // A text that is not a number looks for 0.
    TCCDimension* findByRecordNumber(const std::string& RecordNumber) const;
    TCCDimension* GetExtraSectionDimension() const;
    TCCDimension* GetTotalDimension() const;
    // The dimension whose own field name is FieldName; else the first column
    // dimension when the column dimensions as a set have it; else null.
    TCCDimension* findByFieldName(const std::string& FieldName) const;

    std::string getRecordNumbers() const;
    std::string getSortedRecordNumbers() const;
    // The dimensions in key order: for each entry of getSortedRecordNumbers
    // the first dimension with that record number, when there is one. So
    // negative record numbers and repeats of one take no part in keys.
    std::vector<const TCCDimension*> SortedDimensions() const;

    // Descriptions of the set, in key order: ":" value per valued dimension;
    // ":" name "_" value per dimension. Neither keeps apart every pair of
    // sets (":1:23" is also ":12:3"), so they are texts to show and to
    // group by, not identities.
    std::string getValuesKey() const;
    std::string getFullKey() const;
    // In list order: "000001:name:value" entries as comma text.
    std::string getUniqueKey() const;

    // The grid field name of a set: "FR_" or, when a column dimension with a
    // value takes part, "FC_", then an encoding of the row names and column
    // name/value pairs in key order; empty when none takes part. Different
    // sequences always give different names; only [A-Z0-9_] is used.
    std::string getFieldName() const;
    std::string getFieldName(const TCCDimensions& Dimensions) const;
    std::string getFieldName(int32_t Index) const;
    std::string getFieldName(const TCCDimension& Dimension) const;
    // The grid title of a set, list order: column values and row names joined
    // by "|" (title levels), trailing "|" removed.
    std::string getFieldCaption() const;
    std::string getFieldCaption(const TCCDimensions& Dimensions) const;
    std::string getFieldCaption(int32_t Index) const;
    std::string getFieldCaption(const TCCDimension& Dimension) const;

    // Every child element, whatever its name, as one dimension. All or
    // nothing: a child that is not an element (EInvalidCast) or a bad
    // DIM_ORDER (EConvertError) leaves the list as it was.
    void loadFromXML(const XmlElement& XML);
    // One "DIMENSION" child element per dimension, appended to XML.
    void saveToXML(const XmlElement& XML) const;

    // This list's entries and settings become Source's, which is left empty
    // with this list's former ones (then cleared); the dimensions keep their
    // addresses. For an owner that keeps its list in place.
    void TakeOver(TCCDimensions& Source);

    // The one observer of this list (the cell that owns it); null for none.
    void SetObserver(TCCDimensionsObserver* Observer) { FObserver = Observer; }

protected:
    void Appended(int32_t Index) override;
    void CheckItem(const TCCListItem* Item) const override;
    std::string ItemKey(const TCCListItem& Item) const override;

private:
    friend class TCCDimension;
    void DimensionChanged();
    void Changed();
    void RebuildSplit() const;

    bool FUpdating = false;
    mutable bool FRowColActual = true;
    mutable std::unique_ptr<TCCDimensions> FRowDims;
    mutable std::unique_ptr<TCCDimensions> FColDims;
    TCCDimensionsObserver* FObserver = nullptr;

public:
    // ---- Grid binding: a string field of 2048 characters in the data set
    // (and its store) and a grid column for it; the new column is returned.
    // A column of an "FC_" field sums in its first footer; the second shows
    // static text. The data set must be closed. Without a data set: the one
    // of the grid's data source (EDatabaseError when it is no store's).

    // This list, one of its dimensions, or another list, as a set.
    TColumnEh* addToGrid(TDBGridEh* Grid) const;
    // Null, adding nothing, for an index outside the list.
    TColumnEh* addToGrid(TDBGridEh* Grid, int32_t Index) const;
    TColumnEh* addToGrid(TDBGridEh* Grid, const TCCDimension& Dimension) const;
    TColumnEh* addToGrid(TDBGridEh* Grid, const TCCDimensions& Dimensions) const;
    TColumnEh* addToGrid(TDBGridEh* Grid, const std::string& FieldName, const std::string& Caption,
                         bool ReadOnly, bool Visible) const;
    TColumnEh* addToGrid(TDBGridEh* Grid, TNDataSet* DataSet, const std::string& FieldName,
                         const std::string& Caption, bool ReadOnly, bool Visible) const;
    // The grid column flags of this set: those of the first dimension with
    // the highest record number (0 or more) among all but the column
    // dimensions without a value; editable and visible when there is none.
    void getGridFlags(bool& ReadOnly, bool& Visible) const;
};

namespace CCDimension_Object {

// What the host's reference books answer; installed by the host's data
// modules, process-wide. An unset lookup answers as if it found nothing,
// except RowCaption, whose absence shows a row dimension's value itself.
struct TDimensionLookups {
    // The display caption of a row dimension's value, by dimension identifier.
    std::function<std::string(const std::string& DimensionID, const std::string& Value)> RowCaption;
    // The dimension reference book: "NAME" of the record with this "ID", and
    // "ID" of the record with this "NAME"; empty when there is none.
    std::function<std::string(const std::string& ID)> NameByID;
    std::function<std::string(const std::string& Name)> IDByName;
};

void SetDimensionLookups(TDimensionLookups Lookups);
const TDimensionLookups& DimensionLookups();

// The dimensions of a set given as pointers in key order (as
// TCCDimensions::SortedDimensions), into Result; Picks is working room. For
// callers that take a part of many lists without copying it.
void InKeyOrder(std::span<const TCCDimension* const> Dimensions,
                std::vector<const TCCDimension*>& Result, std::vector<int32_t>& Picks);

} // namespace CCDimension_Object
