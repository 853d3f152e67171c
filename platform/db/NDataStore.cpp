/*
 * Keeps a table of packed rows in memory beside a set of head values, edits it, moves it from and
 * to XML and finds rows by key. Field definitions decide the columns, and a change to them passes
 * through StructureChanged, which packs the rows anew. Indexes turn rows into byte-string keys,
 * are built when first read, grow with appended rows and are dropped by other edits that touch
 * them. Single-row writes check unique keys, store the row with its indexes brought in line, then
 * call Changed, which tells listeners at once; the closing DataStoreUpdated waits for the
 * outermost EndUpdate and an active store.
 */
#include "platform/db/NDataStore.h"

#include "platform/db/DbDetail.h"
#include "platform/db/Nstringutils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

namespace {

using DbDetail::PointSettings;
using DbDetail::SplitNames;

// ---- Index keys ----
// A row's key is one byte string per index field, joined, that compares as
// the values do: 0x00 for null or empty; 0x01 and an order-preserving encoding
// for numbers and flags, the case-folded text and a 0x00 terminator for texts;
// 0x02 and the folded text for a value that does not read as its type.

enum class TKeyKind { Integer, Number, Boolean, Text };

// Decides how a column's values are encoded in index keys. Types not named here, dates among them,
// fall to Text, so an index orders them by their folded text and not by their value.
TKeyKind KeyKindOf(TFieldType DataType) {
    switch (DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return TKeyKind::Integer;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return TKeyKind::Number;
    case ftBoolean:
        return TKeyKind::Boolean;
    default:
        return TKeyKind::Text;
    }
}

// Puts the highest byte first, because keys are compared byte by byte from the left: 256 becomes
// ...01 00 and so sorts after 255, ...00 FF.
void AppendBigEndian(std::string& Out, uint64_t Bits) {
    for (int Shift = 56; Shift >= 0; Shift -= 8)
        Out.push_back(static_cast<char>((Bits >> Shift) & 0xFF));
}

// Tries the point format first and the current locale's format second, so "1.5" reads the same
// everywhere, while "1,5" can still be read where the comma is the decimal separator.
bool ParseNumber(std::string_view Text, double& Value) {
    return TryStrToFloat(Text, Value, PointSettings()) || TryStrToFloat(Text, Value);
}

// Text that does not fit its column's type still gets a key: the 02 prefix puts it after the
// readable values, and equal texts stay equal, so such rows can be found and checked for
// uniqueness.
void AppendUnreadable(std::string& Out, std::string_view Text) {
    Out.push_back('\x02');
    Out += FoldCase(Text);
    Out.push_back('\0');
}

// Appends one field's part of a key. Row keys and searched keys are both made here; a change to
// the encoding therefore applies to both sides, and stays correct only while byte order matches
// value order.
void AppendKey(std::string& Out, TKeyKind Kind, const TFieldData& Data) {
    // Null and empty text share one key and sort before every value. A unique index therefore
    // treats two rows whose key fields are all null or empty as duplicates.
    if (Data.IsNullOrEmpty()) {
        Out.push_back('\0');
        return;
    }
    const std::string_view Text = Data.Text;
    switch (Kind) {
    case TKeyKind::Integer: {
        int64_t V = 0;
        double D = 0;
        // Whole numbers written with a fraction are accepted too: "12.0" gets the key of 12, while
        // "12.5" counts as unreadable. The 9.2e18 bound lies just under the int64 limit and keeps
        // the cast from double within range; infinity fails it as well, and NaN fails the trunc
        // comparison.
        if (!TryStrToInt64(Text, V)) {
            if (!ParseNumber(Text, D) || std::trunc(D) != D || std::fabs(D) >= 9.2e18) {
                AppendUnreadable(Out, Text);
                return;
            }
            V = static_cast<int64_t>(D);
        }
        Out.push_back('\x01');
        // Flipping the sign bit makes signed order match unsigned byte order: -1 becomes 7F
        // FF..FF, 0 becomes 80 00..00 and 1 becomes 80 00..01.
        AppendBigEndian(Out, static_cast<uint64_t>(V) ^ (uint64_t(1) << 63));
        return;
    }
    case TKeyKind::Number: {
        double D = 0;
        // NaN has no place in an order of numbers, so it is keyed by its text like a value that
        // cannot be parsed.
        if (!ParseNumber(Text, D) || std::isnan(D)) {
            AppendUnreadable(Out, Text);
            return;
        }
        if (D == 0)
            D = 0; // -0 and 0 are one key
        uint64_t Bits = std::bit_cast<uint64_t>(D);
        // Negative doubles have all bits inverted, since a larger magnitude must sort earlier; the
        // others only get the sign bit set. So -2 gives 3FFF.., -1 gives 400F.. and 1 gives
        // BFF0.., which compare in that order as bytes.
        Bits = (Bits & (uint64_t(1) << 63)) ? ~Bits : Bits | (uint64_t(1) << 63);
        Out.push_back('\x01');
        AppendBigEndian(Out, Bits);
        return;
    }
    case TKeyKind::Boolean: {
        bool B = false;
        // Both "1" and "-1" mean true; "0" is taken as false without a parse, and other spellings
        // go to TryStrToBool. All spellings of one value end in the same key byte.
        if (Text == "1" || Text == "-1")
            B = true;
        else if (Text != "0" && !TryStrToBool(Text, B)) {
            AppendUnreadable(Out, Text);
            return;
        }
        Out.push_back('\x01');
        Out.push_back(B ? '1' : '0');
        return;
    }
    case TKeyKind::Text:
        Out.push_back('\x01');
        Out += FoldCase(Text);
        // The terminator keeps neighbouring fields apart: without it the end of one text would be
        // compared with the start of the next field. It also puts "ab" before "abc" whatever field
        // follows.
        Out.push_back('\0');
        return;
    }
}

// A key value given by a caller, as the text a row would hold.
TFieldData DataOfVariant(const Variant& V) {
    // Null and unassigned variants become a null value, which AppendKey encodes like empty text.
    if (VarIsNull(V) || VarIsEmpty(V))
        return {};
    switch (VarType(V)) {
    case varDouble:
        // Written with a decimal point whatever the locale, which is the format ParseNumber tries
        // first, so 1.5 is keyed as the number 1.5 again.
        return {FloatToStr(V.AsDouble(), PointSettings()), false};
    case varCurrency:
        return {CurrToStr(V.AsCurrency(), PointSettings()), false};
    case varBoolean:
        return {V.AsBoolean() ? "1" : "0", false};
    case varDate:
        return {Nstringutils::DateTimeToNString(V.AsDateTime()), false};
    default:
        return {V.AsString(), false};
    }
}

// Gives one value per key field: a plain variant stands for a single-field key, an array for a key
// of several fields in index order. The count is not checked here but in KeyOfTexts.
std::vector<TFieldData> KeyValuesOf(const Variant& KeyValues) {
    std::vector<TFieldData> Result;
    if (!VarIsArray(KeyValues)) {
        Result.push_back(DataOfVariant(KeyValues));
        return Result;
    }
    for (int I = VarArrayLowBound(KeyValues, 1); I <= VarArrayHighBound(KeyValues, 1); ++I)
        Result.push_back(DataOfVariant(KeyValues.GetElement(I)));
    return Result;
}

// A row value as the variant kind of its definition; its text when it does not read as one.
Variant TypedValue(const TNFieldDef& Def, const TFieldData& Data) {
    if (Data.IsNullOrEmpty())
        return Null();
    const std::string& Text = Data.Text;
    // A text that does not parse is returned as it stands instead of raising an error, so callers
    // must be ready for a string variant from a numeric or date column.
    switch (Def.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: {
        int32_t V = 0;
        return TryStrToInt(Text, V) ? Variant(V) : Variant(Text);
    }
    case ftLargeint: {
        int64_t V = 0;
        return TryStrToInt64(Text, V) ? Variant(V) : Variant(Text);
    }
    case ftFloat:
    case ftFMTBcd: {
        double V = 0;
        return ParseNumber(Text, V) ? Variant(V) : Variant(Text);
    }
    case ftCurrency:
    case ftBCD: {
        Currency V;
        return TryStrToCurr(Text, V, PointSettings()) ? Variant(V) : Variant(Text);
    }
    case ftBoolean:
        if (Text == "1" || Text == "0")
            return Variant(Text == "1");
        return Variant(Text);
    case ftDate:
    case ftTime:
    case ftDateTime: {
        TDateTime V;
        return Nstringutils::TryNStringToDateTime(Text, V) ? Variant(V) : Variant(Text);
    }
    default:
        return Variant(Text);
    }
}

} // namespace

// ---- TNFieldDefs ----

TNFieldDef* TNFieldDefs::Add(const std::string& Name, TFieldType DataType, int Size,
                             bool Required) {
    // IndexOf compares folded names, so names differing only in case count as duplicates. The
    // check comes before any change, and a rejected name leaves the definitions as they were.
    if (IndexOf(Name) >= 0)
        throw EDatabaseError("Duplicate field name '" + Name + "'");
    FItems.push_back(std::make_unique<TNFieldDef>(Name, DataType, Size, Required));
    // The name map must be marked stale before StructureChanged, which calls listeners: a name
    // lookup made from there would otherwise miss the new field.
    FIndexValid = false;
    // StructureChanged expects the definition to be in the list already; it takes the new field
    // count from there and gives existing rows a null in this column.
    FStore->StructureChanged(FHead, Count() - 1, -1);
    return FItems.back().get();
}

TNFieldDef* TNFieldDefs::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        DbDetail::ListIndexError(Index);
    return FItems[static_cast<size_t>(Index)].get();
}

// Looks names up without regard to case through a map that is built on the first search after a
// change of the list. Returns -1 for an unknown name.
int TNFieldDefs::IndexOf(std::string_view Name) const {
    if (!FIndexValid) {
        FIndex.clear();
        for (size_t I = 0; I < FItems.size(); ++I)
            FIndex.emplace(FoldCase(FItems[I]->Name()), static_cast<int>(I));
        FIndexValid = true;
    }
    const auto It = FIndex.find(FoldCase(Name));
    return It == FIndex.end() ? -1 : It->second;
}

TNFieldDef* TNFieldDefs::Find(std::string_view Name) const {
    const int I = IndexOf(Name);
    return I < 0 ? nullptr : FItems[static_cast<size_t>(I)].get();
}

void TNFieldDefs::Delete(int Index) {
    if (Index < 0 || Index >= Count())
        DbDetail::ListIndexError(Index);
    FItems.erase(FItems.begin() + Index);
    FIndexValid = false;
    // Passes the position the field had before the erase, as the rows still hold their value at
    // that place.
    FStore->StructureChanged(FHead, -1, Index);
}

void TNFieldDefs::Clear() {
    if (FItems.empty())
        return;
    FItems.clear();
    FIndexValid = false;
    // With neither an added nor a deleted position, StructureChanged empties the store: all rows
    // go for data fields, all head values for head fields.
    FStore->StructureChanged(FHead, -1, -1);
}

// ---- TNIndexDef ----

TNIndexDef::TNIndexDef(TNDataStore* Store, std::string Name, std::string Fields, bool Unique,
                       bool Primary)
    : FStore(Store), FName(std::move(Name)), FFields(std::move(Fields)), FUnique(Unique),
      FPrimary(Primary) {}

// Turns the field names into column numbers on first use, so an index can be defined before its
// fields exist. An unknown name raises an error and leaves the list marked unresolved, so the next
// call starts over. Adding or deleting a field can shift the numbers, which is why
// StructureChanged calls InvalidateColumns.
const std::vector<int>& TNIndexDef::Columns() const {
    if (!FColumnsValid) {
        FColumnList.clear();
        for (const std::string& Name : SplitNames(FFields)) {
            const int Column = FStore->GetFieldIndex(Name);
            if (Column < 0)
                throw EDatabaseError("Field '" + Name + "' not found");
            FColumnList.push_back(Column);
        }
        FColumnsValid = true;
    }
    return FColumnList;
}

// Answers true while the columns are not resolved. Callers then invalidate or check more than
// needed, which costs time but never leaves a stale key in place.
bool TNIndexDef::UsesColumn(int Column) const {
    if (!FColumnsValid)
        return true;
    return std::find(FColumnList.begin(), FColumnList.end(), Column) != FColumnList.end();
}

// Builds the key of a row that is not stored yet, for CheckUnique. Columns beyond the end of
// Values count as null.
std::string TNIndexDef::KeyOfValues(const std::vector<TFieldData>& Values) const {
    static const TFieldData NullValue;
    std::string Key;
    for (int Column : Columns()) {
        const TKeyKind Kind = KeyKindOf(FStore->FFieldDefs.Items(Column)->DataType());
        AppendKey(Key, Kind,
                  Column < static_cast<int>(Values.size()) ? Values[static_cast<size_t>(Column)]
                                                           : NullValue);
    }
    return Key;
}

std::string TNIndexDef::KeyOfRow(int Row) const {
    const TNPackedRow& Values = FStore->FRows[static_cast<size_t>(Row)].Values;
    std::string Key;
    for (int Column : Columns())
        AppendKey(Key, KeyKindOf(FStore->FFieldDefs.Items(Column)->DataType()), Values.Get(Column));
    return Key;
}

// Needs exactly one text per index field, in the index's order, and raises an error otherwise. An
// empty text searches for null or empty values, as both have the same key.
std::string TNIndexDef::KeyOfTexts(const std::vector<std::string>& KeyValues) const {
    const std::vector<int>& Cols = Columns();
    if (KeyValues.size() != Cols.size())
        throw EDatabaseError("Key values do not match the fields of index '" + FName + "'");
    std::string Key;
    for (size_t I = 0; I < Cols.size(); ++I)
        AppendKey(Key, KeyKindOf(FStore->FFieldDefs.Items(Cols[I])->DataType()),
                  TFieldData{KeyValues[I], false});
    return Key;
}

// Computes FKeys, indexed by row number, and FOrder, the row numbers sorted by key. The stable
// sort keeps rows of equal keys in store order: keys b, a, b give the order 1, 0, 2.
void TNIndexDef::EnsureBuilt() const {
    if (FValid)
        return;
    const int Count = FStore->GetRecordCount();
    FKeys.resize(static_cast<size_t>(Count));
    for (int Row = 0; Row < Count; ++Row)
        FKeys[static_cast<size_t>(Row)] = KeyOfRow(Row);
    FOrder.resize(static_cast<size_t>(Count));
    std::iota(FOrder.begin(), FOrder.end(), 0);
    std::stable_sort(FOrder.begin(), FOrder.end(), [this](int32_t A, int32_t B) {
        return FKeys[static_cast<size_t>(A)] < FKeys[static_cast<size_t>(B)];
    });
    FValid = true;
}

// Extends a built index by one row without sorting again. An index that is not built is left
// alone, since EnsureBuilt will read the row later.
void TNIndexDef::RowAppended(int Row) {
    if (!FValid)
        return;
    // Keys are stored by row number, so the new row must be the next one. If the counts do not
    // match, the index is given up and rebuilt at its next use.
    if (static_cast<int>(FKeys.size()) != Row) {
        FValid = false;
        return;
    }
    FKeys.push_back(KeyOfRow(Row));
    const std::string& Key = FKeys.back();
    // Inserting after all equal keys gives the same result as the stable sort in EnsureBuilt: with
    // keys b, a, b in order 1, 0, 2, a fourth row with key a yields 1, 3, 0, 2.
    const auto At = std::upper_bound(
        FOrder.begin(), FOrder.end(), Key,
        [this](const std::string& K, int32_t R) { return K < FKeys[static_cast<size_t>(R)]; });
    FOrder.insert(At, Row);
}

// Finds the positions First up to but not including Last that hold the key. They are positions in
// the sorted order, not row numbers. Without a match both equal the place where the key would be
// inserted.
void TNIndexDef::EqualRange(const std::string& Key, int& First, int& Last) const {
    EnsureBuilt();
    const auto Lower = std::lower_bound(
        FOrder.begin(), FOrder.end(), Key,
        [this](int32_t R, const std::string& K) { return FKeys[static_cast<size_t>(R)] < K; });
    const auto Upper =
        std::upper_bound(Lower, FOrder.end(), Key, [this](const std::string& K, int32_t R) {
            return K < FKeys[static_cast<size_t>(R)];
        });
    First = static_cast<int>(Lower - FOrder.begin());
    Last = static_cast<int>(Upper - FOrder.begin());
}

int TNIndexDef::Count() const {
    EnsureBuilt();
    return static_cast<int>(FOrder.size());
}

// Translates a position in the sorted order into a store row number; raises the list index error
// outside the range.
int TNIndexDef::Get(int Pos) const {
    EnsureBuilt();
    if (Pos < 0 || Pos >= static_cast<int>(FOrder.size()))
        DbDetail::ListIndexError(Pos);
    return FOrder[static_cast<size_t>(Pos)];
}

// Pos is set in both cases: to the first row with the key when found, otherwise to the position
// where the key would belong.
bool TNIndexDef::FindByKeyWithCheck(const std::vector<std::string>& KeyValues, int& Pos) const {
    int Last = 0;
    EqualRange(KeyOfTexts(KeyValues), Pos, Last);
    return Pos < Last;
}

bool TNIndexDef::FindByKeyWithCheck(const Variant& KeyValues, int& Pos) const {
    const std::vector<TFieldData> Values = KeyValuesOf(KeyValues);
    std::vector<std::string> Texts;
    // Null is handed on as empty text, which loses nothing because both have the same key.
    for (const TFieldData& V : Values)
        Texts.push_back(V.Null ? std::string() : V.Text);
    return FindByKeyWithCheck(Texts, Pos);
}

// Returns a store row number, or -1 without a match. Among rows with equal keys it is the lowest
// row, as equal keys stay in store order.
int TNIndexDef::FindRow(const std::vector<std::string>& KeyValues) const {
    int Pos = 0;
    return FindByKeyWithCheck(KeyValues, Pos) ? Get(Pos) : -1;
}

// ---- TNIndexDefs ----

TNIndexDef* TNIndexDefs::Add(const std::string& Name, const std::string& Fields, bool Unique,
                             bool Primary) {
    // Neither the columns nor the order are worked out here; both come with the first use of the
    // index.
    FItems.push_back(
        std::unique_ptr<TNIndexDef>(new TNIndexDef(FStore, Name, Fields, Unique, Primary)));
    return FItems.back().get();
}

TNIndexDef* TNIndexDefs::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        DbDetail::ListIndexError(Index);
    return FItems[static_cast<size_t>(Index)].get();
}

TNIndexDef* TNIndexDefs::Find(std::string_view Name) const {
    for (const auto& Item : FItems)
        if (SameText(Item->Name(), Name))
            return Item.get();
    return nullptr;
}

// The field lists must agree in number and order, ignoring case: "A;B" matches "a;b" but not
// "B;A", whose keys are joined differently.
TNIndexDef* TNIndexDefs::FindKey(std::string_view Fields) const {
    const std::vector<std::string> Wanted = SplitNames(Fields);
    for (const auto& Item : FItems) {
        const std::vector<std::string> Have = SplitNames(Item->Fields());
        if (Have.size() == Wanted.size() &&
            std::equal(Have.begin(), Have.end(), Wanted.begin(),
                       [](const std::string& A, const std::string& B) { return SameText(A, B); }))
            return Item.get();
    }
    return nullptr;
}

void TNIndexDefs::Delete(int Index) {
    if (Index < 0 || Index >= Count())
        DbDetail::ListIndexError(Index);
    FItems.erase(FItems.begin() + Index);
}

void TNIndexDefs::Clear() {
    FItems.clear();
}

// ---- TNDataStore ----

TNDataStore::TNDataStore(TComponent* AOwner)
    : TComponent(AOwner), FFieldDefs(this, false), FHeadFieldDefs(this, true), FIndexDefs(this) {}

TNDataStore::~TNDataStore() {
    // Walks a copy of the list, because a listener may call RemoveListener from inside the
    // callback, which would break a loop over FListeners itself.
    for (INDataStoreListener* Listener : std::vector<INDataStoreListener*>(FListeners))
        Listener->DataStoreDestroying(this);
    FListeners.clear();
}

TNFieldDef* TNDataStore::AddFieldDef(const std::string& Name, TFieldType DataType, int Size,
                                     bool Required) {
    return FFieldDefs.Add(Name, DataType, Size, Required);
}

TNFieldDef* TNDataStore::AddHeadFieldDef(const std::string& Name, TFieldType DataType, int Size) {
    return FHeadFieldDefs.Add(Name, DataType, Size, false);
}

// FHeadValues runs parallel to FHeadFieldDefs, with StructureChanged keeping the two in step. An
// unknown name and a null value both read as empty text; HeadValueIsNull is true for both as well.
std::string TNDataStore::GetHeadValue(std::string_view Name) const {
    const int I = FHeadFieldDefs.IndexOf(Name);
    return I < 0 || FHeadValues[static_cast<size_t>(I)].Null
               ? std::string()
               : FHeadValues[static_cast<size_t>(I)].Text;
}

bool TNDataStore::HeadValueIsNull(std::string_view Name) const {
    const int I = FHeadFieldDefs.IndexOf(Name);
    return I < 0 || FHeadValues[static_cast<size_t>(I)].Null;
}

void TNDataStore::SetHeadValue(const std::string& Name, const std::string& Value) {
    int I = FHeadFieldDefs.IndexOf(Name);
    if (I < 0) {
        // Adding the definition also inserts a null into FHeadValues through StructureChanged,
        // which makes the assignment below valid for the new position.
        AddHeadFieldDef(Name);
        I = FHeadFieldDefs.Count() - 1;
    }
    FHeadValues[static_cast<size_t>(I)] = TFieldData{Value, false};
}

TNIndexDef* TNDataStore::PrimaryIndex() {
    // An assigned handler decides alone: if it returns null, the index definitions are not
    // searched for a primary one.
    if (OnGetPrimaryIndex)
        return OnGetPrimaryIndex(this);
    for (int I = 0; I < FIndexDefs.Count(); ++I)
        if (FIndexDefs.Items(I)->Primary())
            return FIndexDefs.Items(I);
    return nullptr;
}

void TNDataStore::SetIndexFields(const std::string& Value) {
    if (Value == FIndexFields)
        return;
    FIndexFields = Value;
    // The rows stay where they are; raising the generation and announcing ncRows lets the
    // listeners put them in the new order.
    Changed(TNChange::ncRows);
}

void TNDataStore::SetKeyFields(const std::string& Value) {
    FKeyFields = Value;
    // The private key index was made for the former fields; KeyIndex creates another when a lookup
    // needs one.
    FKeyIndex.reset();
}

// ---- State and notification ----

void TNDataStore::SetActive(bool Value) {
    if (Value == FActive)
        return;
    FActive = Value;
    // Notifies directly and not through Changed, so FGeneration stays the same: the rows
    // themselves have not changed.
    for (INDataStoreListener* Listener : std::vector<INDataStoreListener*>(FListeners))
        Listener->DataStoreChanged(this, TNChange::ncRows, -1, -1);
    FPendingChange = true;
    // Unlike in Changed, FActive is not asked for here, so listeners also get DataStoreUpdated
    // when the store is switched off.
    if (FUpdateCount == 0)
        Announce();
}

// Must be called after the rows and indexes are in their final state, as listeners may read the
// store from the callback. DataStoreChanged goes out for each change, even within BeginUpdate;
// only DataStoreUpdated is held back. While the store is inactive the pending flag simply stays
// set.
void TNDataStore::Changed(TNChange Change, int Row, int Column) {
    ++FGeneration;
    // Those listening when the change comes hear of it, whoever comes or goes
    // meanwhile; a lone listener (the usual case) needs no copy of the list.
    if (FListeners.size() == 1)
        FListeners.front()->DataStoreChanged(this, Change, Row, Column);
    else
        for (INDataStoreListener* Listener : std::vector<INDataStoreListener*>(FListeners))
            Listener->DataStoreChanged(this, Change, Row, Column);
    FPendingChange = true;
    if (FUpdateCount == 0 && FActive)
        Announce();
}

void TNDataStore::Announce() {
    // Cleared before the loop, so that a change a listener makes during it sets the flag again and
    // is not lost.
    FPendingChange = false;
    for (INDataStoreListener* Listener : std::vector<INDataStoreListener*>(FListeners))
        Listener->DataStoreUpdated(this);
}

void TNDataStore::BeginUpdate() {
    ++FUpdateCount;
}

void TNDataStore::EndUpdate() {
    // A call without a matching BeginUpdate is ignored. With two nested BeginUpdate calls the
    // first EndUpdate lowers the count to 1 and does nothing; the second reaches 0 and announces
    // all changes once.
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    if (FPendingChange && FActive)
        Announce();
}

void TNDataStore::StructureChanged(bool Head, int Added, int Deleted) {
    // Head fields only need their value list kept in step. Rows and indexes are unaffected, and
    // listeners are not told.
    if (Head) {
        if (Added >= 0)
            FHeadValues.insert(FHeadValues.begin() + Added, TFieldData{});
        else if (Deleted >= 0)
            FHeadValues.erase(FHeadValues.begin() + Deleted);
        else
            FHeadValues.clear();
        return;
    }
    // The definitions already hold the new field list, so the pack kinds are taken from it afresh
    // and must be complete before a row is packed.
    FPackKinds.clear();
    for (int I = 0; I < FFieldDefs.Count(); ++I)
        FPackKinds.push_back(NPackedRow::PackKindOf(FFieldDefs.Items(I)->DataType()));
    if (Added >= 0 || Deleted >= 0) {
        // The column count the rows had before the change: with 4 fields after an addition it is
        // 3, after a deletion 5.
        const size_t Before = Added >= 0 ? FPackKinds.size() - 1 : FPackKinds.size() + 1;
        std::vector<NPackedRow::TValueIn> Values;
        for (TNRow& Row : FRows) {
            Values.clear();
            Row.Values.AppendValues(Values);
            // Brings the row to its full former width, so the insert or erase position below is
            // valid even when the unpacked values are fewer.
            Values.resize(Before);
            if (Added >= 0)
                Values.insert(Values.begin() + Added, NPackedRow::TValueIn{});
            else
                Values.erase(Values.begin() + Deleted);
            // The replacement is packed completely from Values before it takes the old row's
            // place.
            Row.Values = TNPackedRow::Pack(Values, FPackKinds);
        }
    } else {
        FRows.clear();
    }
    for (int I = 0; I < FIndexDefs.Count(); ++I)
        FIndexDefs.Items(I)->InvalidateColumns();
    FKeyIndex.reset();
    // Listeners hear of the new structure before the ncRows change below, so column numbers they
    // hold can be renewed before they read rows again.
    for (INDataStoreListener* Listener : std::vector<INDataStoreListener*>(FListeners))
        Listener->DataStoreStructureChanged(this);
    Changed(TNChange::ncRows);
}

void TNDataStore::InvalidateIndexes() {
    for (int I = 0; I < FIndexDefs.Count(); ++I)
        FIndexDefs.Items(I)->Invalidate();
    if (FKeyIndex)
        FKeyIndex->Invalidate();
}

// Spares the indexes whose keys cannot be affected by a new value in this column; unresolved ones
// are invalidated too, since UsesColumn answers true for them.
void TNDataStore::InvalidateIndexesOn(int Column) {
    for (int I = 0; I < FIndexDefs.Count(); ++I)
        if (FIndexDefs.Items(I)->UsesColumn(Column))
            FIndexDefs.Items(I)->Invalidate();
    if (FKeyIndex && FKeyIndex->UsesColumn(Column))
        FKeyIndex->Invalidate();
}

// Takes one row per call, already stored, and must be called in ascending row order without gaps;
// otherwise the indexes fall back to a full rebuild.
void TNDataStore::RowsAppended(int Row) {
    for (int I = 0; I < FIndexDefs.Count(); ++I)
        FIndexDefs.Items(I)->RowAppended(Row);
    if (FKeyIndex)
        FKeyIndex->RowAppended(Row);
}

void TNDataStore::AddListener(INDataStoreListener* Listener) {
    // A listener registered twice is kept once, so it is not notified twice for one change.
    if (std::find(FListeners.begin(), FListeners.end(), Listener) == FListeners.end())
        FListeners.push_back(Listener);
}

void TNDataStore::RemoveListener(INDataStoreListener* Listener) {
    FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), Listener), FListeners.end());
}

// Drops the rows and sets the head values to null, but keeps the definitions of fields and
// indexes. Row identifiers are not restarted, so an old one cannot come to mean a new row.
void TNDataStore::Clear() {
    FRows.clear();
    for (TFieldData& Value : FHeadValues)
        Value = TFieldData{};
    InvalidateIndexes();
    Changed(TNChange::ncRows);
}

// ---- Rows ----

void TNDataStore::CheckRow(int Row) const {
    if (Row < 0 || Row >= GetRecordCount())
        DbDetail::ListIndexError(Row);
}

void TNDataStore::CheckField(int FieldIndex) const {
    if (FieldIndex < 0 || FieldIndex >= FFieldDefs.Count())
        DbDetail::ListIndexError(FieldIndex);
}

int64_t TNDataStore::GetRowID(int Row) const {
    CheckRow(Row);
    return FRows[static_cast<size_t>(Row)].RowID;
}

int TNDataStore::GetByRowID(int64_t RowID) const {
    // Rows keep the order of their identifiers: appended with growing ones, never reordered.
    const auto It = std::lower_bound(FRows.begin(), FRows.end(), RowID,
                                     [](const TNRow& Row, int64_t Id) { return Row.RowID < Id; });
    // The search stops at the first identifier not below the wanted one, so it must still be
    // compared: with identifiers 3, 5 and 8, looking for 6 stops at 8 and gives -1.
    return It != FRows.end() && It->RowID == RowID ? static_cast<int>(It - FRows.begin()) : -1;
}

TFieldData TNDataStore::GetData(int Row, int FieldIndex) const {
    CheckRow(Row);
    CheckField(FieldIndex);
    return FRows[static_cast<size_t>(Row)].Values.Get(FieldIndex);
}

std::string TNDataStore::GetAsString(int Row, int FieldIndex) const {
    return std::move(GetData(Row, FieldIndex).Text);
}

// Empty text counts as null here, in line with the index keys.
bool TNDataStore::IsNull(int Row, int FieldIndex) const {
    CheckRow(Row);
    CheckField(FieldIndex);
    return FRows[static_cast<size_t>(Row)].Values.IsNullOrEmpty(FieldIndex);
}

// Reads a packed decimal without going through text. It returns false, leaving Value untouched,
// when the value is not held as a decimal, has more than four decimals or does not fit the range.
bool TNDataStore::GetCurrency(int Row, int FieldIndex, Currency& Value) const {
    CheckRow(Row);
    CheckField(FieldIndex);
    NPackedRow::TDecimal Number;
    if (!FRows[static_cast<size_t>(Row)].Values.GetDecimal(FieldIndex, Number) || Number.Scale > 4)
        return false;
    static constexpr int64_t Factors[] = {10000, 1000, 100, 10, 1};
    // Scales the mantissa to the four decimals of Currency: 12.5 held as 125 with scale 1 is
    // multiplied by 1000, giving the raw value 125000.
    const int64_t Factor = Factors[Number.Scale];
    // Dividing the limits by the factor tests for overflow without performing the multiplication
    // that would overflow.
    if (Number.Mantissa > INT64_MAX / Factor || Number.Mantissa < INT64_MIN / Factor)
        return false;
    Value = Currency::FromRaw(Number.Mantissa * Factor);
    return true;
}

void TNDataStore::SetAsString(int Row, int FieldIndex, const std::string& Value) {
    SetValue(Row, FieldIndex, TFieldData{Value, false});
}

bool TNDataStore::InUniqueIndex(int Column) const {
    for (int I = 0; I < FIndexDefs.Count(); ++I)
        if (FIndexDefs.Items(I)->Unique() && FIndexDefs.Items(I)->UsesColumn(Column))
            return true;
    return false;
}

void TNDataStore::SetValue(int Row, int FieldIndex, TFieldData Value) {
    CheckRow(Row);
    CheckField(FieldIndex);
    TNPackedRow& Current = FRows[static_cast<size_t>(Row)].Values;
    // A column that may belong to a unique index takes the long way through SetRowData, because
    // the key has to be checked with the other values of the row before anything is stored.
    if (InUniqueIndex(FieldIndex)) {
        std::vector<TFieldData> Values = Current.Unpack();
        Values[static_cast<size_t>(FieldIndex)] = std::move(Value);
        SetRowData(Row, Values);
        return;
    }
    // No unique key can break: the other values stay as they are.
    if (!Current.Equals(FieldIndex, Value)) {
        InvalidateIndexesOn(FieldIndex);
        // A packed row may hold fewer columns than there are fields. Set works only on a column
        // the row has; otherwise the row is unpacked to full width and packed again.
        if (FieldIndex < Current.ColumnCount()) {
            Current.Set(FieldIndex, Value, FPackKinds[static_cast<size_t>(FieldIndex)]);
        } else {
            std::vector<TFieldData> Values = GetRowData(Row);
            Values[static_cast<size_t>(FieldIndex)] = std::move(Value);
            Current = Pack(Values);
        }
    }
    // Sent even when the new value equals the old one, so listeners hear of every assignment.
    Changed(TNChange::ncRowValues, Row, FieldIndex);
}

TNBinaryRow TNDataStore::GetBinaryRow(int Row) {
    CheckRow(Row);
    return TNBinaryRow{this, Row};
}

void TNDataStore::SetNull(int Row, int FieldIndex) {
    SetValue(Row, FieldIndex, TFieldData{});
}

// Returns normally only if no row other than ExceptRow has the same key in a unique index. Pass -1
// for a new row, or the row being overwritten, which may keep its own key. It must run before the
// store is altered, as the search goes over the rows as they are.
void TNDataStore::CheckUnique(const std::vector<TFieldData>& Values, int ExceptRow) {
    for (int I = 0; I < FIndexDefs.Count(); ++I) {
        TNIndexDef* Index = FIndexDefs.Items(I);
        if (!Index->Unique())
            continue;
        int First = 0;
        int Last = 0;
        Index->EqualRange(Index->KeyOfValues(Values), First, Last);
        for (int P = First; P < Last; ++P) {
            if (Index->FOrder[static_cast<size_t>(P)] == ExceptRow)
                continue;
            if (!OnIndexViolation)
                throw EDatabaseError("Key violation");
            // The handler can report the violation but not permit it: Abort raises the silent
            // exception, so the write does not go on.
            OnIndexViolation(this, Index);
            Abort();
        }
    }
}

// Fits the values to the current field count before packing: missing ones become null, surplus
// ones are cut off.
TNPackedRow TNDataStore::Pack(const std::vector<TFieldData>& Values) const {
    if (Values.size() == FPackKinds.size())
        return TNPackedRow::Pack(Values, FPackKinds);
    std::vector<TFieldData> Whole(
        Values.begin(), Values.begin() + std::ptrdiff_t(std::min(Values.size(), FPackKinds.size())));
    Whole.resize(FPackKinds.size());
    return TNPackedRow::Pack(Whole, FPackKinds);
}

// Stores without a unique check and without notifying; AddRowData does both around it. Growing
// identifiers keep FRows sorted for the binary search in GetByRowID. The row must be stored before
// RowsAppended, which reads its key from there.
int TNDataStore::AppendRow(const std::vector<TFieldData>& Values) {
    FRows.push_back(TNRow{FNextRowID++, Pack(Values)});
    const int Row = GetRecordCount() - 1;
    RowsAppended(Row);
    return Row;
}

int TNDataStore::AddRow(const std::vector<std::string>& Items) {
    std::vector<TFieldData> Values(static_cast<size_t>(FFieldDefs.Count()));
    // Fields without an item stay null, and items beyond the last field are ignored.
    for (size_t I = 0; I < Values.size() && I < Items.size(); ++I)
        Values[I] = TFieldData{Items[I], false};
    return AddRowData(std::move(Values));
}

int TNDataStore::AddRowData(std::vector<TFieldData> Values) {
    Values.resize(static_cast<size_t>(FFieldDefs.Count()));
    // Checked before the row exists, so a violation leaves the rows, the identifiers and the
    // indexes untouched.
    CheckUnique(Values, -1);
    const int Row = AppendRow(Values);
    Changed(TNChange::ncRowAppended, Row);
    return Row;
}

void TNDataStore::SetRowData(int Row, const std::vector<TFieldData>& Values) {
    CheckRow(Row);
    const size_t Count = static_cast<size_t>(FFieldDefs.Count());
    if (Values.size() != Count) {
        std::vector<TFieldData> Whole(Values.begin(), Values.begin() + std::ptrdiff_t(std::min(Values.size(), Count)));
        Whole.resize(Count);
        // Calls itself once with exactly one value per field; values not supplied become null and
        // do not keep their former content.
        SetRowData(Row, Whole);
        return;
    }
    CheckUnique(Values, Row);
    TNPackedRow& Current = FRows[static_cast<size_t>(Row)].Values;
    // Only the indexes over changed values are rebuilt; an unchanged row is not packed again.
    bool Any = false;
    for (size_t C = 0; C < Count; ++C)
        if (!Current.Equals(static_cast<int>(C), Values[C])) {
            // Compared before the row is replaced, so an edit of one column leaves indexes built
            // on other columns usable.
            InvalidateIndexesOn(static_cast<int>(C));
            Any = true;
        }
    if (Any)
        Current = Pack(Values);
    Changed(TNChange::ncRowValues, Row);
}

std::vector<TFieldData> TNDataStore::GetRowData(int Row) const {
    CheckRow(Row);
    std::vector<TFieldData> Values = FRows[static_cast<size_t>(Row)].Values.Unpack();
    Values.resize(FPackKinds.size());
    return Values;
}

// Replaces all rows in one go with a single notification. Unique indexes are not consulted, and
// the identifiers continue from the last one given out.
void TNDataStore::AssignRows(std::vector<std::vector<TFieldData>> Rows) {
    FRows.clear();
    FRows.reserve(Rows.size());
    for (const std::vector<TFieldData>& Values : Rows)
        FRows.push_back(TNRow{FNextRowID++, Pack(Values)});
    InvalidateIndexes();
    Changed(TNChange::ncRows);
}

// FromSource holds, for each field of this store, the column of Source that feeds it, or a
// negative number for none. One source column may feed several fields.
void TNDataStore::AssignRowsFrom(const TNDataStore& Source, const std::vector<int>& FromSource,
                                 const std::function<void(TRowValues& Values)>& Prepare) {
    const size_t Count = FPackKinds.size();
    // Where each of Source's columns goes: the first field, and the next
    // field of the same column after each.
    std::vector<int> FirstTarget;
    std::vector<int> NextTarget(Count, -1);
    // Walks backwards so that each chain lists its fields in ascending order. With FromSource 2,
    // 0, 2 the chain of column 2 starts at field 0, whose NextTarget is field 2, and column 0
    // leads to field 1 alone.
    for (size_t I = std::min(Count, FromSource.size()); I-- > 0;) {
        const int Field = FromSource[I];
        if (Field < 0)
            continue;
        if (static_cast<size_t>(Field) >= FirstTarget.size())
            FirstTarget.resize(static_cast<size_t>(Field) + 1, -1);
        NextTarget[I] = FirstTarget[static_cast<size_t>(Field)];
        FirstTarget[static_cast<size_t>(Field)] = static_cast<int>(I);
    }
    // Collected apart from FRows, so the current rows stay in place until all new ones are packed,
    // even if Prepare throws or Source is this same store.
    std::vector<TNRow> Rows;
    Rows.reserve(Source.FRows.size());
    TRowValues Values;
    for (const TNRow& Row : Source.FRows) {
        Values.assign(Count, NPackedRow::TValueIn{});
        // Only the values a row has are visited: most of a wide row is null.
        Row.Values.ForEachPacked([&](int Column, const NPackedRow::TValueIn& Value) {
            if (static_cast<size_t>(Column) >= FirstTarget.size())
                return;
            for (int T = FirstTarget[static_cast<size_t>(Column)]; T >= 0;
                 T = NextTarget[static_cast<size_t>(T)])
                Values[static_cast<size_t>(T)] = Value;
        });
        // Runs after the copying and before packing, so it can replace or fill in values of this
        // store's fields. Whatever the values refer to must live until Pack has returned.
        if (Prepare)
            Prepare(Values);
        Rows.push_back(TNRow{FNextRowID++, TNPackedRow::Pack(Values, FPackKinds)});
    }
    FRows = std::move(Rows);
    InvalidateIndexes();
    Changed(TNChange::ncRows);
}

void TNDataStore::DeleteRow(int Row) {
    CheckRow(Row);
    FRows.erase(FRows.begin() + Row);
    // Rows behind the deleted one move down by one, which makes the row numbers in every index
    // wrong, not just one entry. Identifiers stay as they were.
    InvalidateIndexes();
    // Row is the number the deleted row had; by now it belongs to the row that followed, if there
    // was one.
    Changed(TNChange::ncRowDeleted, Row);
}

// ---- XML ----

void TNDataStore::ReadRows(const XmlElement& Container, std::string_view RowName) {
    // Only appends to FRows: keeping the indexes in line and notifying is left to PutXMLData and
    // AddXMLRows.
    const size_t FieldCount = static_cast<size_t>(FFieldDefs.Count());
    // Rows of one reply carry their attributes in one order: the field of the
    // attribute at each place in the previous row is tried first.
    struct TSlot {
        std::string Name;
        int Field;
    };
    std::vector<TSlot> Slots;
    // Views into the document, which outlives the reading.
    std::vector<NPackedRow::TValueIn> Values;
    for (XmlElement Element = Container.FirstChildElement(RowName); Element;
         Element = Element.NextSiblingElement(RowName)) {
        Values.assign(FieldCount, NPackedRow::TValueIn{});
        size_t Place = 0;
        Element.ForEachAttribute([&](std::string_view Name, std::string_view Value) {
            int Field = -1;
            // A slot counts only if the name matches exactly; otherwise the field is looked up and
            // the slot rewritten. Attributes without a field are remembered as -1, so they are not
            // looked up again for each row.
            if (Place < Slots.size() && Slots[Place].Name == Name) {
                Field = Slots[Place].Field;
            } else {
                Field = FFieldDefs.IndexOf(Name);
                if (Place < Slots.size())
                    Slots[Place] = TSlot{std::string(Name), Field};
                else
                    Slots.push_back(TSlot{std::string(Name), Field});
            }
            if (Field >= 0)
                Values[static_cast<size_t>(Field)] = NPackedRow::TValueIn::OfText(Value);
            ++Place;
        });
        FRows.push_back(TNRow{FNextRowID++, TNPackedRow::Pack(Values, FPackKinds)});
    }
}

void TNDataStore::PutXMLData(const XmlElement& Container) {
    // Everything is emptied first, so an element that tests false leaves a store without rows and
    // with null head values, its definitions intact.
    FRows.clear();
    for (TFieldData& Value : FHeadValues)
        Value = TFieldData{};
    if (Container) {
        // Head values come from the container's own attributes, and only for head fields already
        // defined; those without an attribute stay null.
        for (int I = 0; I < FHeadFieldDefs.Count(); ++I) {
            const std::string& Name = FHeadFieldDefs.Items(I)->Name();
            if (Container.HasAttribute(Name))
                FHeadValues[static_cast<size_t>(I)] =
                    TFieldData{Container.GetAttribute(Name), false};
        }
        // A store without fields takes them from the attributes of the first child element, all as
        // strings. Attributes that appear only in later elements get no field and are skipped by
        // ReadRows. Each added field notifies the listeners before a row is there.
        if (FFieldDefs.Count() == 0)
            if (const XmlElement First = Container.FirstChildElement())
                First.ForEachAttribute([&](std::string_view Name, std::string_view) {
                    if (FFieldDefs.IndexOf(Name) < 0)
                        FFieldDefs.Add(std::string(Name), ftString);
                });
        ReadRows(Container, {});
    }
    InvalidateIndexes();
    Changed(TNChange::ncRows);
}

void TNDataStore::AddXMLRows(const XmlElement& Container, const std::string& RowName) {
    if (!Container)
        return;
    const int First = GetRecordCount();
    ReadRows(Container, RowName);
    // The indexes are extended row by row in ascending order, as RowsAppended requires, while
    // listeners get a single change for the whole batch. Unique keys are not checked on this path.
    for (int Row = First; Row < GetRecordCount(); ++Row)
        RowsAppended(Row);
    Changed(TNChange::ncRows);
}

// Attributes without a field are ignored, and fields without an attribute stay null.
std::vector<TFieldData> TNDataStore::RowFromElement(const XmlElement& Element) const {
    std::vector<TFieldData> Values(static_cast<size_t>(FFieldDefs.Count()));
    Element.ForEachAttribute([&](std::string_view Name, std::string_view Value) {
        const int Field = FFieldDefs.IndexOf(Name);
        if (Field >= 0)
            Values[static_cast<size_t>(Field)] = TFieldData{std::string(Value), false};
    });
    return Values;
}

int TNDataStore::AddXMLRow(const XmlElement& Element) {
    return AddRowData(RowFromElement(Element));
}

void TNDataStore::SetXMLRow(int Row, const XmlElement& Element) {
    CheckRow(Row);
    // Starts from the stored values, so fields the element does not mention keep their content.
    // SetRowData then checks the unique keys and notifies once for the row.
    std::vector<TFieldData> Values = GetRowData(Row);
    Element.ForEachAttribute([&](std::string_view Name, std::string_view Value) {
        const int Field = FFieldDefs.IndexOf(Name);
        if (Field >= 0)
            Values[static_cast<size_t>(Field)] = TFieldData{std::string(Value), false};
    });
    SetRowData(Row, std::move(Values));
}

void TNDataStore::GetXMLData(const XmlElement& Container, const std::string& RowName) const {
    for (int I = 0; I < FHeadFieldDefs.Count(); ++I) {
        const TFieldData& Value = FHeadValues[static_cast<size_t>(I)];
        // Null head values get no attribute, and PutXMLData turns a missing attribute back into
        // null.
        if (!Value.Null)
            Container.SetAttribute(FHeadFieldDefs.Items(I)->Name(), Value.Text);
    }
    for (const TNRow& Row : FRows) {
        const XmlElement Element = Container.AppendElement(RowName);
        Row.Values.ForEachValue([&](int F, std::string_view Text) {
            Element.SetAttribute(FFieldDefs.FItems[static_cast<size_t>(F)]->Name(), Text);
        });
    }
}

void TNDataStore::GetXMLRow(int Row, const XmlElement& Element) const {
    CheckRow(Row);
    FRows[static_cast<size_t>(Row)].Values.ForEachValue([&](int F, std::string_view Text) {
        Element.SetAttribute(FFieldDefs.Items(F)->Name(), Text);
    });
}

// ---- Lookups ----

TNIndexDef* TNDataStore::KeyIndex() const {
    // The key fields set on the store take precedence over those of the primary index; a lookup
    // with neither raises an error.
    std::string Fields = FKeyFields;
    if (Fields.empty()) {
        TNIndexDef* Primary = const_cast<TNDataStore*>(this)->PrimaryIndex();
        if (Primary == nullptr)
            throw EDatabaseError("Data store '" + Name() + "' has no key fields");
        Fields = Primary->Fields();
    }
    // A defined index over the same fields is used before a private one is made, which saves
    // keeping two equal orders.
    if (TNIndexDef* Index = FIndexDefs.FindKey(Fields))
        return Index;
    // The private index is not listed in FIndexDefs, so the invalidating and appending methods
    // handle it separately. It is kept between lookups until the key fields differ.
    if (!FKeyIndex || FKeyIndex->Fields() != Fields)
        FKeyIndex.reset(new TNIndexDef(const_cast<TNDataStore*>(this), "", Fields, false, false));
    return FKeyIndex.get();
}

// Finds the first row with the given key and returns its values typed by field: for "A;B" an array
// with elements 0 and 1, for a single field the bare value. Null means that no row was found, or
// that the single field is itself null.
Variant TNDataStore::LookupValues(const std::string& ResultFields, const Variant& KeyValues) const {
    const TNIndexDef* Index = KeyIndex();
    const std::vector<TFieldData> Keys = KeyValuesOf(KeyValues);
    std::vector<std::string> Texts;
    for (const TFieldData& Key : Keys)
        Texts.push_back(Key.Null ? std::string() : Key.Text);
    const int Row = Index->FindRow(Texts);
    if (Row < 0)
        return Null();
    const std::vector<std::string> Names = SplitNames(ResultFields);
    std::vector<Variant> Values;
    for (const std::string& Name : Names) {
        // Result fields are looked up only after a row is found, so an unknown name raises an
        // error only when the key exists.
        const int Field = GetFieldIndex(Name);
        if (Field < 0)
            throw EDatabaseError("Field '" + Name + "' not found");
        Values.push_back(TypedValue(*FFieldDefs.Items(Field),
                                    FRows[static_cast<size_t>(Row)].Values.Get(Field)));
    }
    if (Values.size() == 1)
        return Values[0];
    Variant Result = VarArrayCreate({0, static_cast<int>(Values.size()) - 1}, varVariant);
    for (size_t I = 0; I < Values.size(); ++I)
        Result.SetElement(static_cast<int>(I), Values[I]);
    return Result;
}

// ---- Hooks ----

bool TNDataStore::Refresh() {
    // Without a handler the answer is false and nothing is read again.
    return OnRefresh ? OnRefresh(this) : false;
}

void TNDataStore::Refetch() {
    if (OnRefetch)
        OnRefetch(this);
}

void TNDataStore::SoftRefresh() {
    // The handler runs first, so what it does to the store is already visible when the listeners
    // read the rows again.
    if (OnSoftRefresh)
        OnSoftRefresh(this);
    // Nothing changed in the rows; the data sets read them again (and filter anew).
    for (INDataStoreListener* Listener : std::vector<INDataStoreListener*>(FListeners))
        Listener->DataStoreChanged(this, TNChange::ncRows, -1, -1);
    // As in SetActive, FGeneration is left alone; the closing DataStoreUpdated still waits for the
    // end of an update and for an active store.
    FPendingChange = true;
    if (FUpdateCount == 0 && FActive)
        Announce();
}
