#pragma once
// The kernel's in-memory table: rows of text values that are read from and
// written to record XML, with field and head-field definitions, index
// definitions, and the data sets that lie over it.

#include "platform/db/DB.h"
#include "platform/db/NPackedRow.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Component.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TNDataStore;

// One column of a store: name, type, size (characters, or decimals for BCD),
// precision and whether a value is required. Owned by its TNFieldDefs.
class TNFieldDef {
public:
    TNFieldDef(std::string Name, TFieldType DataType, int Size, bool Required)
        : FName(std::move(Name)), FDataType(DataType), FSize(Size), FRequired(Required) {}

    const std::string& Name() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    int Size() const { return FSize; }
    void SetSize(int Value) { FSize = Value; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int Value) { FPrecision = Value; }
    bool Required() const { return FRequired; }
    void SetRequired(bool Value) { FRequired = Value; }

private:
    std::string FName;
    TFieldType FDataType;
    int FSize;
    int FPrecision = 0;
    bool FRequired;
};

// The field (or head-field) definitions of one store, in order. Owned by the
// store; adding or removing a definition changes every row's columns at once.
// Names are unique ignoring case.
class TNFieldDefs {
public:
    TNFieldDefs(const TNFieldDefs&) = delete;
    TNFieldDefs& operator=(const TNFieldDefs&) = delete;

    // EDatabaseError "Duplicate field name 'X'" for a name already defined.
    TNFieldDef* Add(const std::string& Name, TFieldType DataType, int Size = 0,
                    bool Required = false);
    int Count() const { return static_cast<int>(FItems.size()); }
    // EListError for a bad index.
    TNFieldDef* Items(int Index) const;
    TNFieldDef* operator[](int Index) const { return Items(Index); }
    // -1 / nullptr when absent; ignores case.
    int IndexOf(std::string_view Name) const;
    TNFieldDef* Find(std::string_view Name) const;
    void Delete(int Index);
    void Clear();

private:
    friend class TNDataStore;
    TNFieldDefs(TNDataStore* Store, bool Head) : FStore(Store), FHead(Head) {}

    TNDataStore* FStore;
    bool FHead;
    std::vector<std::unique_ptr<TNFieldDef>> FItems;
    mutable std::unordered_map<std::string, int> FIndex;
    mutable bool FIndexValid = false;
};

// An index of a store over ";"-separated fields: the store's rows ordered by
// those fields (numbers by value, texts ignoring case; rows of equal keys in
// store order). Owned by the store's TNIndexDefs. Positions are valid until
// the store's rows change; the order is rebuilt on the next lookup.
class TNIndexDef {
public:
    const std::string& Name() const { return FName; }
    // The ";"-separated field names, as given.
    const std::string& Fields() const { return FFields; }
    std::string GetFieldNames() const { return FFields; }
    bool Unique() const { return FUnique; }
    void SetUnique(bool Value) { FUnique = Value; }
    bool Primary() const { return FPrimary; }
    void SetPrimary(bool Value) { FPrimary = Value; }
    TNDataStore* Store() const { return FStore; }

    // Rows in the index (all of the store's rows).
    int Count() const;
    // The store row at position Pos of the index; EListError when out of range.
    int Get(int Pos) const;
    // True when a row has the key; Pos is the position of the first such
    // row, or where the key would go. KeyValues is one value per index
    // field (a variant array for several, or a single value for one field).
    bool FindByKeyWithCheck(const Variant& KeyValues, int& Pos) const;
    bool FindByKeyWithCheck(const std::vector<std::string>& KeyValues, int& Pos) const;
    // The first store row with the key, or -1.
    int FindRow(const std::vector<std::string>& KeyValues) const;

private:
    friend class TNDataStore;
    friend class TNIndexDefs;
    TNIndexDef(TNDataStore* Store, std::string Name, std::string Fields, bool Unique, bool Primary);

    // Resolves the field names (EDatabaseError for a missing field).
    const std::vector<int>& Columns() const;
    void EnsureBuilt() const;
    void Invalidate() { FValid = false; }
    void InvalidateColumns() {
        FColumnsValid = false;
        FValid = false;
    }
    // After the store appended row Row: keeps the order when it was valid.
    void RowAppended(int Row);
    bool UsesColumn(int Column) const;
    std::string KeyOfRow(int Row) const;
    std::string KeyOfValues(const std::vector<TFieldData>& Values) const;
    std::string KeyOfTexts(const std::vector<std::string>& KeyValues) const;
    // The positions [First, Last) whose key equals Key.
    void EqualRange(const std::string& Key, int& First, int& Last) const;

    TNDataStore* FStore;
    std::string FName;
    std::string FFields;
    bool FUnique;
    bool FPrimary;
    mutable std::vector<int> FColumnList;
    mutable bool FColumnsValid = false;
    mutable bool FValid = false;
    mutable std::vector<int32_t> FOrder;
    mutable std::vector<std::string> FKeys;
};

// The index definitions of one store. Owned by the store.
class TNIndexDefs {
public:
    TNIndexDefs(const TNIndexDefs&) = delete;
    TNIndexDefs& operator=(const TNIndexDefs&) = delete;

    TNIndexDef* Add(const std::string& Name, const std::string& Fields, bool Unique = false,
                    bool Primary = false);
    int Count() const { return static_cast<int>(FItems.size()); }
    TNIndexDef* Items(int Index) const;
    TNIndexDef* operator[](int Index) const { return Items(Index); }
    // By index name, ignoring case; nullptr when absent.
    TNIndexDef* Find(std::string_view Name) const;
    // The index on exactly these fields (same order, ignoring case and
    // blanks), or nullptr.
    TNIndexDef* FindKey(std::string_view Fields) const;
    void Delete(int Index);
    void Clear();

private:
    friend class TNDataStore;
    explicit TNIndexDefs(TNDataStore* Store) : FStore(Store) {}

    TNDataStore* FStore;
    std::vector<std::unique_ptr<TNIndexDef>> FItems;
};

// A row of a store as the kernel's binary-row routines take it
// (Nbinaryutils): the store and the row's index. A value; valid while the
// store keeps its rows in place (no row deleted before it, no reload).
struct TNBinaryRow {
    TNDataStore* Store = nullptr;
    int Row = -1;
    explicit operator bool() const { return Store != nullptr && Row >= 0; }
};

// What changed in a store's rows.
enum class TNChange {
    ncRows,        // anything: rows added, removed or replaced
    ncRowValues,   // the values of one row; no row moved
    ncRowAppended, // one row added after all others
    ncRowDeleted,  // one row removed; the rows after it moved up by one
};

// What a data set over a store hears from it.
class INDataStoreListener {
public:
    virtual ~INDataStoreListener() = default;
    // Every change, as it happens (also inside update brackets and while
    // inactive): what was read from the store before may be stale. Row is
    // the row concerned, -1 for ncRows; Column the only field whose value
    // changed (ncRowValues of SetAsString and SetNull), else -1.
    virtual void DataStoreChanged(TNDataStore* Store, TNChange Change, int Row, int Column) = 0;
    // The changes so far are over: once per update bracket, and when the
    // store becomes active. The time to tell the controls.
    virtual void DataStoreUpdated(TNDataStore* Store) = 0;
    // Field definitions changed: columns moved.
    virtual void DataStoreStructureChanged(TNDataStore* Store) = 0;
    // The store is being freed.
    virtual void DataStoreDestroying(TNDataStore* Store) = 0;
};

using TNIndexViolationEvent = std::function<void(TNDataStore* Sender, TNIndexDef* IndexDef)>;
using TNGetPrimaryIndexEvent = std::function<TNIndexDef*(TNDataStore* Sender)>;

// The kernel's in-memory table. Owns its field definitions, head-field
// definitions and values, index definitions and rows. Each row has a stable
// row identifier (GetRowID / GetByRowID); row indexes shift when rows are
// deleted. Values are texts with a null flag, as in record XML; a row keeps
// them packed (TNPackedRow), numbers of numeric fields as numbers, and gives
// back the very texts it was given.
//
// XML: a row is an element whose attributes, named after the fields, hold
// the values. A null value writes no attribute and a missing attribute reads
// as null; an empty text is written as an empty attribute (NAME="") and read
// back as an empty text, so a round trip gives the same attributes. Head
// fields travel as attributes of the container element.
//
// Data sets over the store (TNDataSet) see its rows while it is Active. They
// hear of every change as it happens (and mend their views for a change of
// one row), and tell their controls once per BeginUpdate/EndUpdate bracket.
// Several data sets may lie over one store and see each other's posts.
//
// Unique indexes are checked by the single-row operations (AddRow, AddXMLRow,
// SetXMLRow, SetAsString, SetRowData and posts through data sets), not by the
// bulk loads (PutXMLData, AddXMLRows): a violation calls OnIndexViolation,
// which raises the system's own message (when it returns, the change is
// dropped silently), or raises EDatabaseError "Key violation" without one.
class TNDataStore : public TComponent {
public:
    explicit TNDataStore(TComponent* AOwner);
    ~TNDataStore() override;
    std::string ClassName() const override { return "TNDataStore"; }

    // ---- Definitions ----
    TNFieldDefs& FieldDefs() { return FFieldDefs; }
    const TNFieldDefs& FieldDefs() const { return FFieldDefs; }
    TNFieldDef* AddFieldDef(const std::string& Name, TFieldType DataType, int Size = 0,
                            bool Required = false);
    // -1 when absent; ignores case.
    int GetFieldIndex(std::string_view FieldName) const { return FFieldDefs.IndexOf(FieldName); }

    TNFieldDefs& HeadFieldDefs() { return FHeadFieldDefs; }
    const TNFieldDefs& HeadFieldDefs() const { return FHeadFieldDefs; }
    TNFieldDef* AddHeadFieldDef(const std::string& Name, TFieldType DataType = ftString,
                                int Size = 0);
    // Empty text for an unknown or null head field.
    std::string GetHeadValue(std::string_view Name) const;
    bool HeadValueIsNull(std::string_view Name) const;
    // Defines the head field (as text) when it is not defined yet.
    void SetHeadValue(const std::string& Name, const std::string& Value);

    TNIndexDefs& IndexDefs() { return FIndexDefs; }
    const TNIndexDefs& IndexDefs() const { return FIndexDefs; }
    // OnGetPrimaryIndex's answer when set, else the first index marked primary, else nullptr.
    TNIndexDef* PrimaryIndex();

    // The order the data sets over the store show when they set none of their own.
    const std::string& IndexFields() const { return FIndexFields; }
    void SetIndexFields(const std::string& Value);
    // The fields that identify a row (LookupValues); empty: the primary index's fields.
    const std::string& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const std::string& Value);

    // ---- The host's request ----
    const std::string& ProviderName() const { return FProviderName; }
    void SetProviderName(const std::string& Value) { FProviderName = Value; }
    // Name=value parameters of the list request.
    TStringList& Params() { return FParams; }
    const TStringList& Params() const { return FParams; }
    // Rows per request; 0 asks for all.
    int PacketSize() const { return FPacketSize; }
    void SetPacketSize(int Value) { FPacketSize = Value; }

    // ---- State ----
    // An inactive store keeps its rows but its data sets show none, and hear
    // of changes only when it becomes active again. A new store is inactive.
    bool Active() const { return FActive; }
    void SetActive(bool Value);
    // Removes every row and head value; definitions stay.
    void Clear();
    // Nested; the data sets' controls hear of the changes inside once, at the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    // Changes on every change of rows or values.
    uint64_t Generation() const { return FGeneration; }

    // ---- Rows ----
    int GetRecordCount() const { return static_cast<int>(FRows.size()); }
    int64_t GetRowID(int Row) const;
    // The row index of a row identifier, or -1.
    int GetByRowID(int64_t RowID) const;
    // Empty text for null; EListError for a bad row or field index.
    std::string GetAsString(int Row, int FieldIndex) const;
    bool IsNull(int Row, int FieldIndex) const;
    TFieldData GetData(int Row, int FieldIndex) const;
    // The value as Currency without reading its text: true when it is kept
    // as a number of at most four decimals within Currency's range (then it
    // is the value its text reads as); false otherwise, null included.
    bool GetCurrency(int Row, int FieldIndex, Currency& Value) const;
    void SetAsString(int Row, int FieldIndex, const std::string& Value);
    void SetNull(int Row, int FieldIndex);
    // Row Row for the binary-row routines; EListError for a bad row.
    TNBinaryRow GetBinaryRow(int Row);
    // One text per field in field order (missing ones null, extra ones
    // ignored); returns the new row's index.
    int AddRow(const std::vector<std::string>& Items);
    // Whole rows in column order (data sets post through these).
    int AddRowData(std::vector<TFieldData> Values);
    void SetRowData(int Row, const std::vector<TFieldData>& Values);
    // The values of a row in field order; EListError for a bad row.
    std::vector<TFieldData> GetRowData(int Row) const;
    // Replaces every row by Rows (values in field order, short rows completed
    // with nulls) as a bulk load does: unique indexes are not checked, head
    // values stay, the data sets hear of one change.
    void AssignRows(std::vector<std::vector<TFieldData>> Rows);
    // The values of a row on their way into the store, in field order.
    using TRowValues = std::vector<NPackedRow::TValueIn>;
    // AssignRows with a row per row of Source: field I takes Source's field
    // FromSource[I] (null for -1), then Prepare (when set) may change the
    // values; they are views, into Source's rows or into texts that outlive
    // the call. Values go over packed, without their texts, unless the two
    // fields pack differently; each reads back as it does in Source.
    void AssignRowsFrom(const TNDataStore& Source, const std::vector<int>& FromSource,
                        const std::function<void(TRowValues& Values)>& Prepare = {});
    void DeleteRow(int Row);

    // ---- XML ----
    // Replaces the rows with one row per child element of Container and reads
    // the head values from its attributes. Attributes that name no field are
    // ignored, except that a store without field definitions first defines
    // text fields from the attributes of the first child. A null Container
    // only clears the store.
    void PutXMLData(const XmlElement& Container);
    // Appends a row per child element named RowName (any name when empty).
    void AddXMLRows(const XmlElement& Container, const std::string& RowName);
    int AddXMLRow(const XmlElement& Element);
    // Replaces the values whose attributes Element has; the others stay.
    void SetXMLRow(int Row, const XmlElement& Element);
    // Writes the head values as Container's attributes and appends one child
    // named RowName per row, its attributes in field order.
    void GetXMLData(const XmlElement& Container, const std::string& RowName) const;
    // Sets Element's attributes from the row's non-null values, in field order.
    void GetXMLRow(int Row, const XmlElement& Element) const;

    // ---- Lookups ----
    // The ResultFields (";"-list) values, typed by their definitions (a
    // variant array for several), of the first row whose KeyFields equal
    // KeyValues; Null when no row does.
    Variant LookupValues(const std::string& ResultFields, const Variant& KeyValues) const;

    // ---- Hooks the host fills ----
    // Re-reads the store with its request; false when nothing was read (or no hook).
    bool Refresh();
    // Reads the store anew (nothing without a hook).
    void Refetch();
    // Re-reads changed rows (OnSoftRefresh), then has every data set show its rows again.
    void SoftRefresh();
    std::function<bool(TNDataStore* Store)> OnRefresh;
    std::function<void(TNDataStore* Store)> OnRefetch;
    std::function<void(TNDataStore* Store)> OnSoftRefresh;

    TNIndexViolationEvent OnIndexViolation;
    TNGetPrimaryIndexEvent OnGetPrimaryIndex;

    // ---- Data sets ----
    void AddListener(INDataStoreListener* Listener);
    void RemoveListener(INDataStoreListener* Listener);

private:
    friend class TNFieldDefs;
    friend class TNIndexDef;
    friend class TNIndexDefs;

    struct TNRow {
        int64_t RowID;
        TNPackedRow Values;
    };

    void CheckRow(int Row) const;
    void CheckField(int FieldIndex) const;
    void Changed(TNChange Change, int Row = -1, int Column = -1);
    void Announce();
    void StructureChanged(bool Head, int Added, int Deleted);
    void InvalidateIndexes();
    void InvalidateIndexesOn(int Column);
    void RowsAppended(int FirstRow);
    void CheckUnique(const std::vector<TFieldData>& Values, int ExceptRow);
    // Whether a unique index (or one whose columns are not resolved yet) uses the column.
    bool InUniqueIndex(int Column) const;
    // One value of a row: SetAsString and SetNull.
    void SetValue(int Row, int FieldIndex, TFieldData Value);
    int AppendRow(const std::vector<TFieldData>& Values);
    TNPackedRow Pack(const std::vector<TFieldData>& Values) const;
    std::vector<TFieldData> RowFromElement(const XmlElement& Element) const;
    void ReadRows(const XmlElement& Container, std::string_view RowName);
    TNIndexDef* KeyIndex() const;

    TNFieldDefs FFieldDefs;
    // How each field's values are packed, in field order.
    std::vector<NPackedRow::TPackKind> FPackKinds;
    TNFieldDefs FHeadFieldDefs;
    std::vector<TFieldData> FHeadValues;
    TNIndexDefs FIndexDefs;
    std::vector<TNRow> FRows;
    int64_t FNextRowID = 1;
    bool FActive = false;
    int FUpdateCount = 0;
    bool FPendingChange = false;
    uint64_t FGeneration = 0;
    std::string FIndexFields;
    std::string FKeyFields;
    std::string FProviderName;
    TStringList FParams;
    int FPacketSize = 0;
    mutable std::unique_ptr<TNIndexDef> FKeyIndex;
    std::vector<INDataStoreListener*> FListeners;
};
