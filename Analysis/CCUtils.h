#pragma once
// Ground floor of the calculation-sheet engine: the enumerations its classes
// share, the owning keyed list that holds every collection of a sheet, the
// hashed lookup lists and a few shared routines.

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/HashedStringList.h"
#include "platform/rtl/System.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

class TPopupMenu;

enum TDimensionType : int32_t { dtRow, dtColumn };
enum TCellType : int32_t { ctStandart, ctTotal, ctExtraSection };
enum TMappingType : int32_t { mtInput, mtOutput };

// Base of every engine item. Owned by the list that holds it; copies are made
// with Assign, never by the copy constructor. The base accepts no source.
class TCCListItem : public TPersistent {
public:
    TCCListItem() = default;
    TCCListItem(const TCCListItem&) = delete;
    TCCListItem& operator=(const TCCListItem&) = delete;
    std::string ClassName() const override { return "TCCListItem"; }

    // One-line description for debugging; empty in the base.
    virtual std::string Info() const { return {}; }
};

// Source as a T (or a descendant of T), or null. The exact class is told by a
// type comparison first, cheaper than the cast: lists check every item they
// take, and copies are made by the hundred thousand.
template <class T, class TBase> const T* ExactOrCast(const TBase* Source) {
    if (Source && typeid(*Source) == typeid(T))
        return static_cast<const T*>(Source);
    return dynamic_cast<const T*>(Source);
}

template <class T> bool IsItemOf(const TCCListItem* Item) {
    return ExactOrCast<T>(Item) != nullptr;
}

// The check a typed list makes of every item it takes: EInvalidCast saying
// what the list holds (Holds) and what it was given.
template <class T> void CheckItemOf(const TCCListItem* Item, const char* Holds) {
    if (!IsItemOf<T>(Item))
        throw EInvalidCast(std::string(Holds) + ", not " + (Item ? Item->ClassName() : std::string("nil")));
}

// The item class of a list: makes a new empty item of that class.
using TCCListItemClass = std::unique_ptr<TCCListItem> (*)();

template <class T>
std::unique_ptr<TCCListItem> CCListItemClass() {
    return std::make_unique<T>();
}

// Base of every engine list: an ordered, unsorted sequence of entries, each a
// key text and an item. Owns its items: deleting an entry frees its item,
// clearing frees all and empties, destruction frees all. Pointers returned by
// Get stay valid until their entry is deleted or the list is cleared,
// assigned or destroyed.
//
// Add keys entries "0", "1", ... continuing after the last key when it is a
// number (and from "0" when it is not); deleting does not renumber.
// Descendants key differently: a list constructed keyed by its items
// (dimensions, by name) stores no key and answers ItemKey for each entry,
// whatever key it was added under. Every append, whichever Add or AddObject
// made it, ends in Appended, where descendants keep their indexes; they
// refuse foreign items in CheckItem.
class TCCList : public TPersistent {
public:
    explicit TCCList(TCCListItemClass AListClass = &CCListItemClass<TCCListItem>,
                     bool KeyedByItems = false);
    TCCList(const TCCList&) = delete;
    TCCList& operator=(const TCCList&) = delete;
    ~TCCList() override;
    std::string ClassName() const override { return "TCCList"; }

    int32_t Count() const { return static_cast<int32_t>(FEntries.size()); }
    // The key of an entry; EListError "List index out of bounds (N)" outside the list.
    std::string Strings(int32_t Index) const;
    // The first entry whose key equals Key ignoring letter case (as the
    // runtime's string list compares), or -1. A linear search: for small lists.
    int32_t IndexOf(std::string_view Key) const;
    // The item at Index; null outside the list and for an entry without an item.
    TCCListItem* Get(int32_t Index) const {
        return Index >= 0 && Index < Count() ? FEntries[static_cast<std::size_t>(Index)].Item.get()
                                             : nullptr;
    }
    // Room for Count entries in all, so that filling a list of known size does not regrow it.
    void Reserve(int32_t Count) { FEntries.reserve(static_cast<std::size_t>(Count)); }

    // Appends Obj (null is an entry without an item; typed lists refuse it) and
    // returns its index.
    virtual int32_t Add(std::unique_ptr<TCCListItem> Obj);
    // Under the next integer key.
    virtual int32_t AddObject(std::unique_ptr<TCCListItem> Obj);
    // Under the key S, unchanged.
    virtual int32_t AddObject(const std::string& S, std::unique_ptr<TCCListItem> AObject);
    // Appends a copy (this list's item class, Assign) of every item of List,
    // through this list's Add; List may be this list.
    virtual void AddStrings(const TCCList& List);
    // Frees the item and removes the entry; EListError outside the list.
    virtual void Delete(int32_t Index);
    virtual void Clear();
    // From another TCCList: Clear, then a copy of every source item through
    // Add, with the source's separator, quote and delimiter. The copies are
    // made first, so a failing copy leaves this list unchanged and a list may
    // be assigned from itself.
    void Assign(const TPersistent* Source) override;
    // The very same item objects at every position; descendants compare contents.
    virtual bool Equals(const TCCList* List) const;
    // The items' Info texts as comma text, double quotes made single.
    virtual std::string Info() const;

    // A new empty item of the list's item class.
    std::unique_ptr<TCCListItem> CreateItem() const { return FListClass(); }
    TCCListItemClass ListClass() const { return FListClass; }

    char NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(char Value) { FNameValueSeparator = Value; }
    char QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(char Value) { FQuoteChar = Value; }
    char Delimiter() const { return FDelimiter; }
    void SetDelimiter(char Value) { FDelimiter = Value; }

protected:
    // Frees every item; the entries stay, without items, until the caller empties the list.
    virtual void FreeObjects();
    // Called after an entry was appended at Index (the last position).
    virtual void Appended(int32_t Index);
    // Raises EInvalidCast for an item this list may not hold; the base takes anything.
    virtual void CheckItem(const TCCListItem* Item) const;
    // The key of an entry of a list keyed by its items (Item is never null
    // there); the base, for lists keyed by text, is never asked.
    virtual std::string ItemKey(const TCCListItem& Item) const;

    // Without any upkeep of descendants.
    void EraseEntry(int32_t Index);
    void EraseEntries();
    // Exchanges the entries (keys and items) and the separator, quote and
    // delimiter with Other, without any upkeep of descendants.
    void SwapEntries(TCCList& Other) noexcept;
    void CheckIndex(int32_t Index) const;
    // Copies of every item of Source, in order, made with this list's item class.
    std::vector<std::unique_ptr<TCCListItem>> CopyItems(const TCCList& Source) const;

private:
    // An entry's key in one word: a number written the usual way ("0",
    // "17", "-3") as the number itself, any other text on the heap, and the
    // empty text (and every key of a list keyed by its items) as nothing.
    // Lists of tens of thousands of cells are keyed by their numbers.
    class TKey {
    public:
        TKey() noexcept = default;
        explicit TKey(std::string_view Text);
        TKey(TKey&& Other) noexcept : FBits(Other.FBits) { Other.FBits = 0; }
        TKey& operator=(TKey&& Other) noexcept;
        ~TKey();
        std::string Text() const;
        // The number of a key that is one.
        bool Number(int32_t& Value) const;

    private:
        const std::string* HeapText() const;
        uintptr_t FBits = 0;
    };
    struct TEntry {
        std::unique_ptr<TCCListItem> Item;
        TKey Key;
    };

    std::string NextKey() const;

    std::vector<TEntry> FEntries;
    TCCListItemClass FListClass;
    bool FKeyedByItems = false;
    char FNameValueSeparator = '=';
    char FQuoteChar = '"';
    char FDelimiter = ',';
};

// A hashed name=value list that also finds entries by their value part. Case
// sensitive from construction on. The value hash is rebuilt by the first
// IndexOfValue after a change other than an append, never eagerly. Owns its
// objects only when constructed with OwnsObjects.
class TIndexStringList : public THashedStringList {
public:
    TIndexStringList();
    explicit TIndexStringList(bool OwnsObjects);
    std::string ClassName() const override { return "TIndexStringList"; }

    // An entry whose value (the text after the first separator) equals Value,
    // the highest such index when several do; -1 when none. Entries without a
    // separator have no value.
    int IndexOfValue(const std::string& Value) const;

protected:
    void InvalidateHashes() override;
    void HashAppended(int Index) override;

private:
    void UpdateValueHash() const;
    void HashValue(int Index) const;

    struct TKeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view S) const { return std::hash<std::string_view>{}(S); }
    };
    mutable std::unordered_map<std::string, int, TKeyHash, std::equal_to<>> FStringHash;
    mutable bool FStringHashValid = false;
};

// One text held as an entry's object.
class TCCHashValue : public TObject {
public:
    TCCHashValue() = default;
    explicit TCCHashValue(std::string AValue) : Value(std::move(AValue)) {}
    std::string ClassName() const override { return "TCCHashValue"; }

    std::string Value;
};

// A TIndexStringList whose every entry owns a TCCHashValue; deleting,
// clearing and destroying free the holders.
class TIndexListWithValue : public TIndexStringList {
public:
    TIndexListWithValue() : TIndexStringList(true) {}
    std::string ClassName() const override { return "TIndexListWithValue"; }

    int Add(const std::string& S) override;
    int Add(const std::string& S, const std::string& Value);
    // Empty for an entry without a holder; EListError outside the list.
    std::string getStringValue(int index) const;
    void setStringValue(int index, const std::string& Value);
};

// A TIndexStringList whose every entry owns a list of lines; deleting,
// clearing and destroying free them.
class TIndexListWithValueEx : public TIndexStringList {
public:
    TIndexListWithValueEx() : TIndexStringList(true) {}
    std::string ClassName() const override { return "TIndexListWithValueEx"; }

    int Add(const std::string& S) override;
    // Value is split into lines at its line breaks.
    int Add(const std::string& S, const std::string& Value);
    // The entry's line list (owned by this list); EListError outside the list.
    TStringList* getStringList(int index) const;
    // Every line followed by a line break.
    std::string getStringValue(int index) const;
    void setStringValue(int index, const std::string& Value);
};

namespace CCUtils {

// Compares two amount texts at four decimals, read in extended precision:
// 1 when A is smaller than B, -1 when it is larger, 0 when they are equal
// after rounding both to four decimals (ties to even). The decimal separator
// is "." when either text holds one, else ",". A text that is not a number
// reads as -9223372.5808, so two texts that are not numbers compare equal
// ("abc" equals "") and such a text is smaller than any ordinary amount;
// callers rely on this.
int32_t CompareNumberStrings(const std::string& A, const std::string& B);

// Spreadsheet column letters to the column number: "A" = 1, "AA" = 27; "" = 0.
int32_t ColumnLettersToIndex(std::string_view S);
// The inverse; 0 and negative numbers give "".
std::string ColumnIndexToLetters(int32_t Index);

// The comma text of integer identifiers in ascending order: the distinct
// non-negative values, then 2147483647 once for every entry left over
// (duplicates, negative values). A text that is not a number counts as 0.
std::string SortIDCommaText(const std::string& IDs);

std::string BoolTo01(bool Value);
// False for "" and "0" only.
bool StrTo01Bool(std::string_view S);

// Standard Base64 of the text's bytes, "=" padded, no line breaks.
std::string EncodeBase64(const std::string& S);

// An item's Info: comma text of the base description (when not empty) and the lines.
std::string InfoText(const std::string& Base, std::initializer_list<std::string> Lines);

// An object's identity in upper-case hexadecimal, at least eight digits (all
// of the address, so two live objects never share one).
std::string ObjectIdentity(const void* Object);

// Node taken as the element the engine's readers expect: EInvalidCast
// "Interface not supported: ..." naming the node and Parent's tag when it is
// another kind of node (a comment, a text).
XmlElement ChildAsElement(const XmlNode& Node, const XmlElement& Parent);

// Rebuilds Menu's items from Templates, comma text of kind=name entries
// (kind "2" the current document's table, "1" the standard templates, "0"
// the others): the kind "2" entry as the default item and a separator, then
// the kind "1" entries in order; then either a separator and the item
// "Шаблоны расчетных таблиц" (Tag -1) when AllTemplatesItem, or a separator
// and the kind "0" entries when there are any. A template item carries its
// name as caption and hint (the current table's hint is empty) and Tag 0;
// every item but the separators gets OnClick. The items are Menu's.
void FillCalcTemplatesMenu(TPopupMenu* Menu, const std::string& Templates, bool AllTemplatesItem,
                           const TNotifyEvent& OnClick);

} // namespace CCUtils
