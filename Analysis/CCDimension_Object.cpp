/*
 * Implements the dimensions that address a cell, the lists that own them, and the texts derived
 * from a set: keys, grid field names and titles. A setter on a dimension tells its parent list,
 * which marks its row/column split stale and then tells its observer; the next RowDims or ColDims
 * call rebuilds the split. Keys and field names share one key order by record number, while titles
 * follow list order. Const readers such as Caption and RowDims fill caches as they go, so reading
 * a const object can still write to it.
 */
#include "Analysis/CCDimension_Object.h"

#include "platform/db/Dbutils.h"
#include "platform/db/NDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <limits>
#include <span>

namespace CCDimension_Object {

namespace {

// Built on the first call, so an installer that runs during static initialisation finds it ready.
TDimensionLookups& Lookups() {
    static TDimensionLookups Installed;
    return Installed;
}

} // namespace

// Replaces all three lookups at once; a member left unset in Value ends up unset here too.
void SetDimensionLookups(TDimensionLookups Value) {
    Lookups() = std::move(Value);
}

// The reference stays valid after a later installation and then shows the new lookups.
const TDimensionLookups& DimensionLookups() {
    return Lookups();
}

} // namespace CCDimension_Object

namespace {

using CCDimension_Object::DimensionLookups;

// Key order of a set (see TCCDimensions::SortedDimensions): the picks of
// SortIDCommaText over the record numbers, each resolved to its first
// dimension. Into Result, with Picks as working room.
void KeyOrder(std::span<const TCCDimension* const> Dimensions,
              std::vector<const TCCDimension*>& Result, std::vector<int32_t>& Picks) {
    // Record numbers that already rise from 0 or more are their own key order.
    bool Rising = true;
    // Starting at 0 or more rules out negatives and the strict rise rules out repeats, so 1, 3, 7
    // is taken as it stands while 1, 1 or -1, 2 goes the long way. An empty set passes and gives
    // an empty result.
    for (std::size_t I = 0; I < Dimensions.size() && Rising; ++I)
        Rising = I == 0 ? Dimensions[I]->RecordNumber() >= 0
                        : Dimensions[I]->RecordNumber() > Dimensions[I - 1]->RecordNumber();
    if (Rising) {
        Result.assign(Dimensions.begin(), Dimensions.end());
        return;
    }
    Picks.clear();
    for (const TCCDimension* D : Dimensions)
        Picks.push_back(D->RecordNumber());
    // Sorting has to come first: unique merges only neighbours, and lower_bound needs rising
    // numbers. Record numbers 5, -1, 5, 2 become -1, 2, 5, 5, then -1, 2, 5, then 2, 5.
    std::sort(Picks.begin(), Picks.end());
    Picks.erase(std::unique(Picks.begin(), Picks.end()), Picks.end());
    Picks.erase(Picks.begin(), std::lower_bound(Picks.begin(), Picks.end(), 0));
    // The steps above can only shrink the list, so this never cuts a pick. Freed places hold the
    // largest int32, which finds nothing unless a dimension carries that very number.
    Picks.resize(Dimensions.size(), std::numeric_limits<int32_t>::max());

    Result.clear();
    for (const int32_t Pick : Picks) {
        // Searching from the front makes the first dimension in list order stand for a repeated
        // record number.
        const auto Found =
            std::find_if(Dimensions.begin(), Dimensions.end(),
                         [Pick](const TCCDimension* D) { return D->RecordNumber() == Pick; });
        if (Found != Dimensions.end())
            Result.push_back(*Found);
    }
}

std::vector<const TCCDimension*> InKeyOrder(const std::vector<const TCCDimension*>& Dimensions) {
    std::vector<const TCCDimension*> Result;
    std::vector<int32_t> Picks;
    KeyOrder(Dimensions, Result, Picks);
    return Result;
}

// The pointers are borrowed from the list and are good only until one of its dimensions is
// deleted.
std::vector<const TCCDimension*> Members(const TCCDimensions& Dimensions) {
    std::vector<const TCCDimension*> Result;
    Result.reserve(static_cast<std::size_t>(Dimensions.Count()));
    for (int32_t I = 0; I < Dimensions.Count(); ++I)
        Result.push_back(Dimensions.Get(I));
    return Result;
}

// A length-prefixed component, so that no name or value can run into the next.
void AppendComponent(std::string& Text, std::string_view Component) {
    // The size is in bytes. "A" and "BC" give "1:A2:BC", whereas "AB" and "C" give "2:AB1:C", so
    // the two pairs stay apart.
    Text += std::to_string(Component.size());
    Text += ':';
    Text += Component;
}

// Base64 of Text, made safe for a field name and for a case-blind field
// lookup without losing anything: a lower-case letter becomes "_" and its
// capital, "+" "_0", "/" "_1"; the padding (implied by the length) is dropped.
std::string EncodeFieldText(const std::string& Text) {
    // In standard Base64 the text "R1:A" is "UjE6QQ==", which comes out as "U_JE6QQ".
    const std::string Base64 = CCUtils::EncodeBase64(Text);
    std::string Result;
    // At most two characters are written for each one read, so the string never has to grow.
    Result.reserve(Base64.size() * 2);
    for (const char C : Base64) {
        if (C >= 'a' && C <= 'z') {
            // The mark tells "a" ("_A") from "A" ("A"). After a mark a letter means lower case and
            // 0 or 1 means "+" or "/", so the mapping can be undone.
            Result += '_';
            Result += static_cast<char>(C - 'a' + 'A');
        } else if (C == '+') {
            Result += "_0";
        } else if (C == '/') {
            Result += "_1";
        } else if (C != '=') {
            Result += C;
        }
    }
    return Result;
}

// A row dimension named "A" gives the text "R1:A"; a column dimension "Y" with value "24" gives
// "C1:Y2:24". The letters R and C keep the two kinds apart within one text.
std::string FieldNameOf(const std::vector<const TCCDimension*>& Dimensions) {
    std::string Text;
    bool HasColumnPart = false;
    for (const TCCDimension* D : InKeyOrder(Dimensions)) {
        // A row dimension enters by name alone: its value varies from row to row, while the field
        // is the same for all of them.
        if (D->DimensionType() != dtColumn) {
            Text += 'R';
            AppendComponent(Text, D->Name());
        } else if (!D->Value().empty()) {
            Text += 'C';
            AppendComponent(Text, D->Name());
            AppendComponent(Text, D->Value());
            HasColumnPart = true;
        }
    }
    // Without this a set in which nothing takes part would be named by a bare prefix.
    if (Text.empty())
        return {};
    // addToGrid reads this prefix again to decide whether a column is summed, so the two places
    // must change together.
    return (HasColumnPart ? "FC_" : "FR_") + EncodeFieldText(Text);
}

// The separator is added only once there is text, so empty texts at the front leave none, while
// one in the middle keeps its title level: "", "A", "", "B" gives "A||B".
std::string FieldCaptionOf(const std::vector<const TCCDimension*>& Dimensions) {
    std::string Result;
    for (const TCCDimension* D : Dimensions) {
        if (!Result.empty())
            Result += '|';
        Result += D->DimensionType() == dtColumn ? D->Value() : D->Name();
    }
    // Removes what empty texts at the end leave behind, "A|" becoming "A"; a "|" that ends the
    // last text itself goes too.
    while (!Result.empty() && Result.back() == '|')
        Result.pop_back();
    return Result;
}

} // namespace

// Both vectors are overwritten but keep their capacity, so a caller going through many sets can
// pass the same pair each time. Result must not be the storage that Dimensions looks into.
void CCDimension_Object::InKeyOrder(std::span<const TCCDimension* const> Dimensions,
                                    std::vector<const TCCDimension*>& Result,
                                    std::vector<int32_t>& Picks) {
    KeyOrder(Dimensions, Result, Picks);
}

// ---- TCCDimension ------------------------------------------------------------

namespace {

// The identifiers the engine tells dimensions by, made once.
const TCCSharedText& ColumnID() {
    static const TCCSharedText ID("0");
    return ID;
}

const TCCSharedText& ExtraSectionID() {
    static const TCCSharedText ID("5");
    return ID;
}

const TCCSharedText& TotalID() {
    static const TCCSharedText ID("6");
    return ID;
}

} // namespace

// The identifier "0" matches the initial type dtColumn, so a new dimension is a consistent column
// dimension.
TCCDimension::TCCDimension() : FDimensionID(ColumnID()) {}

TCCDimension::TCCDimension(const std::string& DimensionName)
    : FName(DimensionName), FDimensionID(ColumnID()) {}

TCCDimension::TCCDimension(TCCSharedText DimensionName)
    : FName(std::move(DimensionName)), FDimensionID(ColumnID()) {}

// A dimension not yet added to a list has no parent, and its setters then tell nobody.
void TCCDimension::Changed() {
    if (FParent)
        FParent->DimensionChanged();
}

bool TCCDimension::IsExtraSectionDimension() const {
    return FDimensionID == ExtraSectionID();
}

bool TCCDimension::IsTotalDimension() const {
    return FDimensionID == TotalID();
}

// A source that is not a dimension is left to the base class.
void TCCDimension::Assign(const TPersistent* Source) {
    const auto* D = ExactOrCast<TCCDimension>(Source);
    if (!D) {
        TCCListItem::Assign(Source);
        return;
    }
    // The fields first and the parent told once: copies are made by the hundred thousand.
    FDimensionID = D->FDimensionID;
    FValue = D->FValue;
    // A source without the rare block counts as having an empty caption and old value. The
    // target's own block is then cleared instead of freed, because its ID is not part of the copy.
    if (D->FRare) {
        Rare().OldValue = D->FRare->OldValue;
        FRare->Caption = D->FRare->Caption;
    } else if (FRare) {
        FRare->OldValue.clear();
        FRare->Caption.clear();
    }
    // Copied rather than derived from the identifier, since SetDimensionType can set the two
    // apart.
    FDimensionType = D->FDimensionType;
    FName = D->FName;
    FRecordNumber = D->FRecordNumber;
    FReadOnlyDimension = D->FReadOnlyDimension;
    FVisible = D->FVisible;
    Changed();
}

std::string TCCDimension::Info() const {
    // The caption is read from the cache and not through Caption(), so describing a dimension runs
    // no lookup and changes nothing.
    return CCUtils::InfoText(TCCListItem::Info(),
                             {"DimensionID: " + DimensionID(),
                              "DimensionType: " + IntToStr(DimensionType()), "Name: " + Name(),
                              "Caption: " + (FRare ? FRare->Caption : std::string()),
                              "Value: " + Value(), "OldValue: " + OldValue(), "ID: " + ID(),
                              "RecordNumber: " + IntToStr(FRecordNumber),
                              "Visible: " + CCUtils::BoolTo01(FVisible),
                              "ReadOnlyDimension: " + CCUtils::BoolTo01(FReadOnlyDimension)});
}

TCCDimension::TRare& TCCDimension::Rare() const {
    if (!FRare)
        FRare = std::make_unique<TRare>();
    return *FRare;
}

namespace {

// The getters return references, so the empty answer needs a string that outlives the call.
const std::string& NoText() {
    static const std::string Empty;
    return Empty;
}

} // namespace

const std::string& TCCDimension::ID() const {
    return FRare ? FRare->ID : NoText();
}

const std::string& TCCDimension::OldValue() const {
    return FRare ? FRare->OldValue : NoText();
}

// OldValue is the value the cached caption was made for. With value "10" and an empty OldValue the
// first read runs the lookup, and later reads return the cache. A dimension with an empty value
// and no rare block matches at once and allocates nothing.
const std::string& TCCDimension::Caption() const {
    if (OldValue() == Value())
        return FRare ? FRare->Caption : NoText();
    // Remembered first: a failing lookup leaves the caption as it stood.
    TRare& Cache = Rare();
    // After a lookup that raised, the next read finds the values equal and returns the kept
    // caption without asking again, until the value changes.
    Cache.OldValue = Value();
    const auto& RowCaption = DimensionLookups().RowCaption;
    if (FDimensionType == dtColumn || !RowCaption)
        Cache.Caption = Value();
    else
        Cache.Caption = RowCaption(DimensionID(), Value());
    return Cache.Caption;
}

// OldValue is left alone, so the text lasts only while it equals Value; otherwise the next
// Caption() call replaces it.
void TCCDimension::SetCaption(const std::string& Value) {
    Rare().Caption = Value;
    Changed();
}

// Also sets the type, so a type that is to differ from the identifier must be set after this call.
void TCCDimension::SetDimensionID(const std::string& Value) {
    FDimensionID = TCCSharedText(Value);
    FDimensionType = FDimensionID == ColumnID() ? dtColumn : dtRow;
    Changed();
}

void TCCDimension::SetDimensionType(TDimensionType Value) {
    FDimensionType = Value;
    Changed();
}

void TCCDimension::SetName(const std::string& Value) {
    FName = TCCSharedText(Value);
    Changed();
}

void TCCDimension::SetReadOnlyDimension(bool Value) {
    FReadOnlyDimension = Value;
    Changed();
}

void TCCDimension::SetRecordNumber(int32_t Value) {
    FRecordNumber = Value;
    Changed();
}

void TCCDimension::SetValue(const std::string& Value) {
    FValue = TCCSharedText(Value);
    Changed();
}

void TCCDimension::SetValue(TCCSharedText Value) {
    FValue = std::move(Value);
    Changed();
}

void TCCDimension::SetVisible(bool Value) {
    FVisible = Value;
    Changed();
}

// The lookup runs before any setter, so one that raises leaves the dimension unchanged.
void TCCDimension::loadByID(const std::string& AID) {
    const auto& NameByID = DimensionLookups().NameByID;
    SetName(NameByID ? NameByID(AID) : std::string());
    SetDimensionID(AID);
}

// A name the reference book does not know gives an empty identifier; as that is not "0", the
// dimension becomes a row dimension.
void TCCDimension::loadByName(const std::string& AName) {
    const auto& IDByName = DimensionLookups().IDByName;
    SetDimensionID(IDByName ? IDByName(AName) : std::string());
    SetName(AName);
}

void TCCDimension::loadFromXML(const XmlElement& XML) {
    // Converted before the first setter runs, so a bad number changes nothing. A missing attribute
    // gives -1, which keeps the dimension out of keys and field names.
    const std::string Order = XML.GetAttribute("DIM_ORDER");
    const int32_t RecordNumber = Order.empty() ? -1 : StrToInt(Order);
    SetDimensionID(XML.GetAttribute("DIMENSION_ID"));
    SetName(XML.GetAttribute("NAME"));
    SetValue(XML.GetAttribute("VAL"));
    // Only "1" counts as visible, so a missing attribute hides the dimension although a new one
    // starts visible.
    SetVisible(XML.GetAttribute("IS_VISIBLE") == "1");
    SetRecordNumber(RecordNumber);
    SetReadOnlyDimension(XML.GetAttribute("READONLY") == "1");
}

// The type is not written: loading derives it from DIMENSION_ID.
void TCCDimension::saveToXML(const XmlElement& XML) const {
    XML.SetAttribute("DIMENSION_ID", DimensionID());
    XML.SetAttribute("NAME", Name());
    // Removing the attribute also clears one left on the element by an earlier save; a missing VAL
    // loads as an empty value.
    if (FValue.Empty())
        XML.RemoveAttribute("VAL");
    else
        XML.SetAttribute("VAL", Value());
    XML.SetAttribute("IS_VISIBLE", CCUtils::BoolTo01(FVisible));
    XML.SetAttribute("DIM_ORDER", IntToStr(FRecordNumber));
    XML.SetAttribute("READONLY", CCUtils::BoolTo01(FReadOnlyDimension));
}

// ---- TCCDimensions -----------------------------------------------------------

TCCDimensions::TCCDimensions() : TCCList(&CCListItemClass<TCCDimension>, true) {}

TCCDimensions::~TCCDimensions() {
    // Quietly: the observer may be half destroyed already.
    FObserver = nullptr;
    EraseEntries();
}

// Get and ItemKey cast entries without testing them, so nothing else may enter the list.
void TCCDimensions::CheckItem(const TCCListItem* Item) const {
    CheckItemOf<TCCDimension>(Item, "A dimension list holds dimensions only");
}

// The split is marked stale before the observer is told, so an observer that asks for RowDims or
// ColDims at once gets the new content.
void TCCDimensions::Changed() {
    FRowColActual = false;
    if (FObserver)
        FObserver->DimensionsChanged();
}

void TCCDimensions::DimensionChanged() {
    Changed();
}

std::string TCCDimensions::ItemKey(const TCCListItem& Item) const {
    return static_cast<const TCCDimension&>(Item).Name();
}

int32_t TCCDimensions::Add(std::unique_ptr<TCCListItem> Obj) {
    // The empty key has no effect, because ItemKey derives each entry's key from the dimension's
    // name.
    return AddObject(std::string(), std::move(Obj));
}

int32_t TCCDimensions::Add(const TCCDimensions& Dimensions) {
    int32_t Last = -1;
    // The copies are made before the loop adds the first one, so a list can be added to itself.
    for (std::unique_ptr<TCCListItem>& Copy : CopyItems(Dimensions))
        Last = Add(std::move(Copy));
    return Last;
}

// Setting the parent here is what lets later setter calls on the dimension reach this list.
void TCCDimensions::Appended(int32_t Index) {
    Get(Index)->FParent = this;
    Changed();
}

void TCCDimensions::Clear() {
    TCCList::Clear();
    if (FRowDims)
        FRowDims->Clear();
    if (FColDims)
        FColDims->Clear();
    Changed();
    // The split of an empty list is empty, and both halves were cleared above, so no rebuild is
    // due. This must follow Changed, which marks the split stale.
    FRowColActual = true;
}

void TCCDimensions::TakeOver(TCCDimensions& Source) {
    // Without this test the final Source.Clear() would empty the list itself.
    if (&Source == this)
        return;
    // The entries change lists but the dimensions stay where they are, so the parent links on both
    // sides have to be set again below. The observers are not exchanged: each stays with its own
    // list.
    SwapEntries(Source);
    std::swap(FUpdating, Source.FUpdating);
    for (int32_t I = 0; I < Count(); ++I)
        Get(I)->FParent = this;
    for (int32_t I = 0; I < Source.Count(); ++I)
        Source.Get(I)->FParent = &Source;
    // Destroys this list's former dimensions and tells Source's observer; the line below tells
    // this list's own.
    Source.Clear();
    Changed();
}

void TCCDimensions::Delete(int32_t Index) {
    TCCList::Delete(Index);
    Changed();
}

// Compares names and values only, not identifiers, record numbers or flags. With a repeat the
// direction matters: A=1, A=1 equals A=1, B=2, but not the other way round, where B=2 finds no
// match. A null List or one of another class is unequal.
bool TCCDimensions::Equals(const TCCList* List) const {
    const auto* Other = dynamic_cast<const TCCDimensions*>(List);
    if (!Other || Other->Count() != Count())
        return false;
    for (int32_t I = 0; I < Count(); ++I) {
        const TCCDimension* D = Get(I);
        bool Found = false;
        for (int32_t J = 0; J < Other->Count() && !Found; ++J)
            Found = Other->Get(J)->Name() == D->Name() && Other->Get(J)->Value() == D->Value();
        if (!Found)
            return false;
    }
    return true;
}

// The halves are made on demand because they are TCCDimensions themselves: making them in the
// constructor would never end. They hold copies whose parent is the half, so editing one does not
// reach this list.
void TCCDimensions::RebuildSplit() const {
    if (!FRowDims)
        FRowDims = std::make_unique<TCCDimensions>();
    if (!FColDims)
        FColDims = std::make_unique<TCCDimensions>();
    FRowDims->Clear();
    FColDims->Clear();
    for (int32_t I = 0; I < Count(); ++I) {
        const TCCDimension* D = Get(I);
        auto Copy = std::make_unique<TCCDimension>();
        Copy->Assign(D);
        (D->DimensionType() == dtColumn ? *FColDims : *FRowDims).Add(std::move(Copy));
    }
    // Set last, so that a rebuild that fails midway stays stale and is repeated on the next read.
    FRowColActual = true;
}

TCCDimensions& TCCDimensions::RowDims() const {
    if (!FRowColActual)
        RebuildSplit();
    // A new list counts as up to date without having any halves yet, and SetRowDims may have put
    // null here.
    if (!FRowDims)
        FRowDims = std::make_unique<TCCDimensions>();
    return *FRowDims;
}

TCCDimensions& TCCDimensions::ColDims() const {
    if (!FRowColActual)
        RebuildSplit();
    if (!FColDims)
        FColDims = std::make_unique<TCCDimensions>();
    return *FColDims;
}

// The stale flag is not touched: a list given while the split is up to date is served until the
// next change, after which the rebuild clears and refills that same object.
void TCCDimensions::SetRowDims(std::unique_ptr<TCCDimensions> Value) {
    FRowDims = std::move(Value);
}

void TCCDimensions::SetColDims(std::unique_ptr<TCCDimensions> Value) {
    FColDims = std::move(Value);
}

TCCDimension* TCCDimensions::findByName(std::string_view Name) const {
    for (int32_t I = 0; I < Count(); ++I)
        if (Get(I)->Name() == Name)
            return Get(I);
    return nullptr;
}

TCCDimension* TCCDimensions::findByName(const TCCSharedText& Name) const {
    for (int32_t I = 0; I < Count(); ++I)
        if (Get(I)->SharedName() == Name)
            return Get(I);
    return nullptr;
}

TCCDimension* TCCDimensions::findByRecordNumber(int32_t RecordNumber) const {
    for (int32_t I = 0; I < Count(); ++I)
        if (Get(I)->RecordNumber() == RecordNumber)
            return Get(I);
    return nullptr;
}

// 0 is also the record number of a dimension that was never given one.
TCCDimension* TCCDimensions::findByRecordNumber(const std::string& RecordNumber) const {
    return findByRecordNumber(StrToIntDef(RecordNumber, 0));
}

TCCDimension* TCCDimensions::GetExtraSectionDimension() const {
    for (int32_t I = 0; I < Count(); ++I)
        if (Get(I)->IsExtraSectionDimension())
            return Get(I);
    return nullptr;
}

TCCDimension* TCCDimensions::GetTotalDimension() const {
    for (int32_t I = 0; I < Count(); ++I)
        if (Get(I)->IsTotalDimension())
            return Get(I);
    return nullptr;
}

// Tries each dimension alone before the column dimensions together. With Y=24 and Q=1 as columns
// the joint name belongs to neither alone, so the second step answers with the first of them. An
// empty FieldName matches the first dimension that has no field name of its own, such as a column
// dimension without a value.
TCCDimension* TCCDimensions::findByFieldName(const std::string& FieldName) const {
    for (int32_t I = 0; I < Count(); ++I)
        if (getFieldName(I) == FieldName)
            return Get(I);
    if (ColDims().Count() == 0 || getFieldName(ColDims()) != FieldName)
        return nullptr;
    // Searches this list and not ColDims, whose dimensions are copies, so the caller gets a member
    // of this list.
    for (int32_t I = 0; I < Count(); ++I)
        if (Get(I)->DimensionType() == dtColumn)
            return Get(I);
    return nullptr;
}

std::string TCCDimensions::getRecordNumbers() const {
    std::string Result;
    for (int32_t I = 0; I < Count(); ++I) {
        if (I > 0)
            Result += ',';
        Result += IntToStr(Get(I)->RecordNumber());
    }
    return Result;
}

std::string TCCDimensions::getSortedRecordNumbers() const {
    return CCUtils::SortIDCommaText(getRecordNumbers());
}

std::vector<const TCCDimension*> TCCDimensions::SortedDimensions() const {
    return InKeyOrder(Members(*this));
}

// Values "1", "" and "23" in key order give ":1:23"; the empty one leaves no trace.
std::string TCCDimensions::getValuesKey() const {
    std::string Result;
    for (const TCCDimension* D : SortedDimensions())
        if (!D->Value().empty())
            Result += ":" + D->Value();
    return Result;
}

// Unlike getValuesKey it keeps dimensions without a value: "A" with none gives ":A_".
std::string TCCDimensions::getFullKey() const {
    std::string Result;
    for (const TCCDimension* D : SortedDimensions())
        Result += ":" + D->Name() + "_" + D->Value();
    return Result;
}

std::string TCCDimensions::getUniqueKey() const {
    TStringList Entries;
    for (int32_t I = 0; I < Count(); ++I) {
        const TCCDimension* D = Get(I);
        std::string Number = IntToStr(D->RecordNumber());
        // Pads to six characters, so 42 becomes "000042" and -1 becomes "0000-1"; longer numbers
        // stay whole.
        if (Number.size() < 6)
            Number.insert(0, 6 - Number.size(), '0');
        Entries.Add(Number + ":" + D->Name() + ":" + D->Value());
    }
    // CommaText quotes entries that contain blanks, commas or quotes, so such a name or value
    // cannot split an entry. Repeated and negative record numbers are included, unlike in the
    // key-order texts.
    return Entries.CommaText();
}

std::string TCCDimensions::getFieldName() const {
    return FieldNameOf(Members(*this));
}

std::string TCCDimensions::getFieldName(const TCCDimensions& Dimensions) const {
    return FieldNameOf(Members(Dimensions));
}

std::string TCCDimensions::getFieldName(int32_t Index) const {
    const TCCDimension* D = Get(Index);
    return D ? getFieldName(*D) : std::string();
}

// Even a single dimension passes through key order, so a negative record number gives an empty
// name.
std::string TCCDimensions::getFieldName(const TCCDimension& Dimension) const {
    return FieldNameOf({&Dimension});
}

std::string TCCDimensions::getFieldCaption() const {
    return FieldCaptionOf(Members(*this));
}

std::string TCCDimensions::getFieldCaption(const TCCDimensions& Dimensions) const {
    return FieldCaptionOf(Members(Dimensions));
}

std::string TCCDimensions::getFieldCaption(int32_t Index) const {
    const TCCDimension* D = Get(Index);
    return D ? getFieldCaption(*D) : std::string();
}

std::string TCCDimensions::getFieldCaption(const TCCDimension& Dimension) const {
    return FieldCaptionOf({&Dimension});
}

void TCCDimensions::loadFromXML(const XmlElement& XML) {
    // Collected outside the list, so a child that raises does so while the old content is still in
    // place.
    std::vector<std::unique_ptr<TCCDimension>> Read;
    for (XmlNode Node = XML.FirstChild(); Node; Node = Node.NextSibling()) {
        auto D = std::make_unique<TCCDimension>();
        D->loadFromXML(CCUtils::ChildAsElement(Node, XML));
        Read.push_back(std::move(D));
    }
    // The observer is told here and again for each dimension added below, so it sees the list
    // partly filled.
    Clear();
    for (std::unique_ptr<TCCDimension>& D : Read)
        Add(std::move(D));
}

void TCCDimensions::saveToXML(const XmlElement& XML) const {
    for (int32_t I = 0; I < Count(); ++I)
        Get(I)->saveToXML(XML.AppendElement("DIMENSION"));
}

// ---- Grid binding --------------------------------------------------------------

void TCCDimensions::getGridFlags(bool& ReadOnly, bool& Visible) const {
    ReadOnly = false;
    Visible = true;
    const TCCDimension* Chosen = nullptr;
    for (int32_t I = 0; I < Count(); ++I) {
        const TCCDimension* D = Get(I);
        if (D->DimensionType() == dtColumn && D->Value().empty())
            continue;
        // The strict comparison keeps the first of equals: of record numbers 2, 5, 5 the first 5
        // supplies the flags.
        if (D->RecordNumber() >= 0 && (!Chosen || D->RecordNumber() > Chosen->RecordNumber()))
            Chosen = D;
    }
    if (Chosen) {
        ReadOnly = Chosen->ReadOnlyDimension();
        Visible = Chosen->Visible();
    }
}

TColumnEh* TCCDimensions::addToGrid(TDBGridEh* Grid) const {
    return addToGrid(Grid, *this);
}

TColumnEh* TCCDimensions::addToGrid(TDBGridEh* Grid, int32_t Index) const {
    const TCCDimension* D = Get(Index);
    return D ? addToGrid(Grid, *D) : nullptr;
}

// Wraps a copy in a temporary list so that a single dimension takes the same path as a set. The
// list is gone on return; the grid has received only texts and flags from it.
TColumnEh* TCCDimensions::addToGrid(TDBGridEh* Grid, const TCCDimension& Dimension) const {
    TCCDimensions Single;
    auto Copy = std::make_unique<TCCDimension>();
    Copy->Assign(&Dimension);
    Single.Add(std::move(Copy));
    return addToGrid(Grid, Single);
}

TColumnEh* TCCDimensions::addToGrid(TDBGridEh* Grid, const TCCDimensions& Dimensions) const {
    bool ReadOnly = false;
    bool Visible = true;
    Dimensions.getGridFlags(ReadOnly, Visible);
    return addToGrid(Grid, getFieldName(Dimensions), getFieldCaption(Dimensions), ReadOnly,
                     Visible);
}

TColumnEh* TCCDimensions::addToGrid(TDBGridEh* Grid, const std::string& FieldName,
                                    const std::string& Caption, bool ReadOnly, bool Visible) const {
    // A grid without a data set gives null here as well and ends in the same error.
    auto* DataSet = dynamic_cast<TNDataSet*>(Grid->DataSet());
    if (!DataSet)
        throw EDatabaseError("The grid's data set is not over a data store");
    return addToGrid(Grid, DataSet, FieldName, Caption, ReadOnly, Visible);
}

TColumnEh* TCCDimensions::addToGrid(TDBGridEh* Grid, TNDataSet* DataSet,
                                    const std::string& FieldName, const std::string& Caption,
                                    bool ReadOnly, bool Visible) const {
    if (!DataSet->DataStore())
        throw EDatabaseError("Missing data store");
    // The store's definition, the data set's field and the grid column are tied together by the
    // same FieldName, and the size of 2048 appears in both calls, so change it in both.
    Dbutils::AddFieldDef(DataSet->DataStore(), FieldName, Dbutils::ndtString, 2048);
    Dbutils::AddStringField(DataSet, FieldName, 2048, Caption);

    TColumnEh* Column = Dbutils::AddColumn(Grid, FieldName);
    // The prefix alone decides, also for a name passed in by the caller. Summing is for fields
    // with a column value; fields made of row names hold text to show.
    Column->Footers(0)->SetValueType(FieldName.starts_with("FC_") ? fvtSum : fvtNon);
    TColumnFooterEh* Second = Column->Footers(1);
    Second->SetValueType(fvtStaticText);
    Second->Font()->SetColor(clBlack);
    Second->SetAlignment(taCenter);
    // Only the read-only case is set; otherwise the column keeps the colour and editing state it
    // was created with.
    if (ReadOnly) {
        Column->SetReadOnly(true);
        Column->SetColor(clBtnFace);
    }
    Column->SetVisible(Visible);
    return Column;
}
