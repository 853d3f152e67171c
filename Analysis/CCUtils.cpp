/*
 * Implements an owning keyed list, hashed lookup lists that also find entries by value, and free
 * routines for amounts, column letters, identifiers and menus. Appends to the list run from Add
 * through the two AddObject forms, which check the item, store it with its key and finish in
 * Appended; whole-list copies are built aside first and then take the same path. A key is packed
 * into one word, either a number or the address of a text it owns. The lookup lists rebuild their
 * value hash on demand and hand their per-entry objects to the list through two helpers that
 * settle ownership.
 */
#include "Analysis/CCUtils.h"

#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Menus.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>
#include <system_error>

// ---- TCCList -----------------------------------------------------------------

// ---- Keys ----------------------------------------------------------------------

namespace {

// The number Text writes in the usual way: optional "-", digits without a
// leading zero (but "0" itself), within int32; so that the number gives back
// the very text.
bool PlainNumber(std::string_view Text, int32_t& Value) {
    const bool Negative = !Text.empty() && Text.front() == '-';
    const std::string_view Digits = Negative ? Text.substr(1) : Text;
    // "-0", "007" and a lone "-" are refused because std::to_string would not give them back. With
    // ten digits at most, the 64-bit sum below cannot overflow, so the range needs only one check
    // at the end.
    if (Digits.empty() || Digits.size() > 10 || (Digits.size() > 1 && Digits.front() == '0') ||
        (Negative && Digits == "0"))
        return false;
    int64_t Result = 0;
    for (const char C : Digits) {
        if (C < '0' || C > '9')
            return false;
        Result = Result * 10 + (C - '0');
    }
    // The sign goes in before the range check, so "-2147483648" is accepted while "2147483648" is
    // not.
    if (Negative)
        Result = -Result;
    if (Result < std::numeric_limits<int32_t>::min() || Result > std::numeric_limits<int32_t>::max())
        return false;
    Value = static_cast<int32_t>(Result);
    return true;
}

} // namespace

// The low bit tells a number (shifted up by one) from a heap text, whose
// address is even.
TCCList::TKey::TKey(std::string_view Text) {
    // An empty text leaves the word at 0. That is even, so it is not taken for a number, and
    // HeapText gives null for it.
    if (Text.empty())
        return;
    int32_t Value = 0;
    if (PlainNumber(Text, Value)) {
        // The cast through uint32_t keeps a negative number from filling the upper bits: -3
        // becomes 0xFFFFFFFD and is stored as 0x1FFFFFFFB. A key takes 33 bits with its tag.
        FBits = (static_cast<uintptr_t>(static_cast<uint32_t>(Value)) << 1) | 1u;
        return;
    }
    FBits = reinterpret_cast<uintptr_t>(new std::string(Text));
}

// Frees the text held so far, then takes over the other key's word and zeroes it, so exactly one
// key deletes the text. Erasing an entry from the middle of the vector moves the later keys down
// through here.
TCCList::TKey& TCCList::TKey::operator=(TKey&& Other) noexcept {
    if (this != &Other) {
        delete HeapText();
        FBits = Other.FBits;
        Other.FBits = 0;
    }
    return *this;
}

TCCList::TKey::~TKey() {
    delete HeapText();
}

// Null for a number as well as for the empty key, so the destructor and the assignment can delete
// the result without asking which kind it is.
const std::string* TCCList::TKey::HeapText() const {
    return (FBits & 1u) ? nullptr : reinterpret_cast<const std::string*>(FBits);
}

bool TCCList::TKey::Number(int32_t& Value) const {
    if (!(FBits & 1u))
        return false;
    // Undoes the packing: 0x1FFFFFFFB shifted right is 0xFFFFFFFD, which reads as -3 again once it
    // is cut to 32 bits.
    Value = static_cast<int32_t>(static_cast<uint32_t>(FBits >> 1));
    return true;
}

std::string TCCList::TKey::Text() const {
    int32_t Value = 0;
    if (Number(Value))
        return std::to_string(Value);
    const std::string* Heap = HeapText();
    return Heap ? *Heap : std::string();
}

// ---- TCCList -----------------------------------------------------------------

TCCList::TCCList(TCCListItemClass AListClass, bool KeyedByItems)
    : FListClass(AListClass), FKeyedByItems(KeyedByItems) {}

TCCList::~TCCList() = default;

void TCCList::CheckIndex(int32_t Index) const {
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

std::string TCCList::Strings(int32_t Index) const {
    CheckIndex(Index);
    const TEntry& Entry = FEntries[static_cast<std::size_t>(Index)];
    // In a list keyed by its items, an entry without an item falls through to its stored key,
    // which is empty there.
    if (FKeyedByItems && Entry.Item)
        return ItemKey(*Entry.Item);
    return Entry.Key.Text();
}

std::string TCCList::ItemKey(const TCCListItem&) const {
    return {};
}

// Compares what Strings answers, not the stored key, so it also works for lists keyed by their
// items. Each step builds a string.
int32_t TCCList::IndexOf(std::string_view Key) const {
    for (int32_t I = 0; I < Count(); ++I)
        if (SameText(Strings(I), Key))
            return I;
    return -1;
}

// Only the last entry counts: after "17" comes "18", after "abc" comes "0", and after "2147483647"
// comes "-2147483648". The packed number is tried first to avoid building a text; the slower route
// serves text keys and keys taken from items. Nothing checks whether the new key is already in
// use.
std::string TCCList::NextKey() const {
    if (FEntries.empty())
        return "0";
    int32_t Last = 0;
    if (!FEntries.back().Key.Number(Last) && !TryStrToInt(Strings(Count() - 1), Last))
        return "0";
    // The runtime's integer arithmetic wraps; keep that rather than overflow.
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(Last) + 1u));
}

int32_t TCCList::Add(std::unique_ptr<TCCListItem> Obj) {
    return AddObject(std::move(Obj));
}

int32_t TCCList::AddObject(std::unique_ptr<TCCListItem> Obj) {
    return AddObject(NextKey(), std::move(Obj));
}

int32_t TCCList::AddObject(const std::string& S, std::unique_ptr<TCCListItem> AObject) {
    // The check comes before the list is touched, so a refused item leaves the entries as they
    // were and is freed with AObject. Appended runs last because descendants may look up the new
    // entry by its index.
    CheckItem(AObject.get());
    FEntries.push_back(TEntry{std::move(AObject), FKeyedByItems ? TKey() : TKey(S)});
    const int32_t Index = Count() - 1;
    Appended(Index);
    return Index;
}

// Entries without an item stay as nulls, so positions match the source. The copies are of this
// list's item class, whatever the source holds, and are freed with the vector if an Assign throws.
std::vector<std::unique_ptr<TCCListItem>> TCCList::CopyItems(const TCCList& Source) const {
    std::vector<std::unique_ptr<TCCListItem>> Copies;
    Copies.reserve(static_cast<std::size_t>(Source.Count()));
    for (const TEntry& Entry : Source.FEntries) {
        if (!Entry.Item) {
            Copies.push_back(nullptr);
            continue;
        }
        std::unique_ptr<TCCListItem> Copy = CreateItem();
        Copy->Assign(Entry.Item.get());
        Copies.push_back(std::move(Copy));
    }
    return Copies;
}

// All copies exist before the first Add. Walking List while adding would go wrong when it is this
// list, since the vector may regrow under the loop. The source's keys are not passed on; Add
// chooses new ones.
void TCCList::AddStrings(const TCCList& List) {
    for (std::unique_ptr<TCCListItem>& Copy : CopyItems(List))
        Add(std::move(Copy));
}

void TCCList::EraseEntry(int32_t Index) {
    CheckIndex(Index);
    // The entry leaves the list before its item dies, so nothing sees a half-freed entry.
    std::unique_ptr<TCCListItem> Item = std::move(FEntries[static_cast<std::size_t>(Index)].Item);
    FEntries.erase(FEntries.begin() + Index);
}

// The list is already empty when Old goes out of scope and the items die, so an item's destructor
// cannot meet its own entry. Room set aside by Reserve is given up too.
void TCCList::EraseEntries() {
    std::vector<TEntry> Old;
    Old.swap(FEntries);
}

// The item class and the keyed-by-items flag stay where they are, so both lists should agree on
// them; otherwise keys would be read by the wrong rule.
void TCCList::SwapEntries(TCCList& Other) noexcept {
    using std::swap;
    swap(FEntries, Other.FEntries);
    swap(FNameValueSeparator, Other.FNameValueSeparator);
    swap(FQuoteChar, Other.FQuoteChar);
    swap(FDelimiter, Other.FDelimiter);
}

void TCCList::Delete(int32_t Index) {
    EraseEntry(Index);
}

void TCCList::FreeObjects() {
    for (TEntry& Entry : FEntries)
        Entry.Item.reset();
}

// FreeObjects is virtual and runs while the entries are still in place, so an override can still
// walk them; EraseEntries then drops the emptied slots.
void TCCList::Clear() {
    FreeObjects();
    EraseEntries();
}

// Keys are not copied: a base list assigned from one keyed "5" and "9" ends up keyed "0" and "1".
// The three characters are read before Clear, along with the copies, so nothing is needed from the
// source once this list is emptied.
void TCCList::Assign(const TPersistent* Source) {
    const auto* List = dynamic_cast<const TCCList*>(Source);
    if (!List) {
        TPersistent::Assign(Source);
        return;
    }
    std::vector<std::unique_ptr<TCCListItem>> Copies = CopyItems(*List);
    const char Separator = List->FNameValueSeparator;
    const char Quote = List->FQuoteChar;
    const char Delim = List->FDelimiter;
    Clear();
    FNameValueSeparator = Separator;
    FQuoteChar = Quote;
    FDelimiter = Delim;
    for (std::unique_ptr<TCCListItem>& Copy : Copies)
        Add(std::move(Copy));
}

// Keys are not compared. As each list owns its items, two different lists can be equal here only
// when they have the same count and no entry holds an item.
bool TCCList::Equals(const TCCList* List) const {
    if (!List || List->Count() != Count())
        return false;
    for (int32_t I = 0; I < Count(); ++I)
        if (List->Get(I) != Get(I))
            return false;
    return true;
}

std::string TCCList::Info() const {
    TStringList Lines;
    for (const TEntry& Entry : FEntries) {
        if (!Entry.Item)
            continue;
        std::string Text = Entry.Item->Info();
        // Comma text doubles the double quotes inside an entry, so nested descriptions would gain
        // more of them at each level; single quotes stay as they are.
        std::replace(Text.begin(), Text.end(), '"', '\'');
        Lines.Add(Text);
    }
    return Lines.CommaText();
}

void TCCList::Appended(int32_t) {}

void TCCList::CheckItem(const TCCListItem*) const {}

// ---- TIndexStringList --------------------------------------------------------

TIndexStringList::TIndexStringList() : TIndexStringList(false) {}

TIndexStringList::TIndexStringList(bool OwnsObjects) : THashedStringList(OwnsObjects) {
    SetCaseSensitive(true);
}

// Only the flag is dropped; the stale map stays until UpdateValueHash clears it, so a run of
// changes costs one rebuild at the next lookup.
void TIndexStringList::InvalidateHashes() {
    THashedStringList::InvalidateHashes();
    FStringHashValid = false;
}

void TIndexStringList::HashAppended(int Index) {
    THashedStringList::HashAppended(Index);
    // While the value hash is out of date the append is skipped, because the rebuild will read
    // this entry anyway.
    if (FStringHashValid)
        HashValue(Index);
}

void TIndexStringList::HashValue(int Index) const {
    const std::string_view S = Strings(Index);
    // The first separator splits the text, so "a=b=c" is found by the value "b=c", and "a=" by the
    // empty value.
    const std::size_t Sep = S.find(NameValueSeparator());
    if (Sep == std::string_view::npos)
        return;
    // A later entry hides an earlier one with the same value.
    FStringHash.insert_or_assign(HashKey(S.substr(Sep + 1)), Index);
}

// Goes through the entries in ascending order, so the highest index wins among equal values. It
// writes mutable fields from a const lookup, so a first lookup after a change must not run beside
// another on the same list.
void TIndexStringList::UpdateValueHash() const {
    FStringHash.clear();
    FStringHash.reserve(static_cast<std::size_t>(Count()));
    for (int I = 0; I < Count(); ++I)
        HashValue(I);
    FStringHashValid = true;
}

int TIndexStringList::IndexOfValue(const std::string& Value) const {
    if (!FStringHashValid)
        UpdateValueHash();
    // The case-sensitive branch searches with the text as given and makes no key string. This
    // relies on HashKey leaving a text unchanged in that mode.
    const auto Found = CaseSensitive() ? FStringHash.find(std::string_view(Value))
                                       : FStringHash.find(HashKey(Value));
    return Found == FStringHash.end() ? -1 : Found->second;
}

// ---- TIndexListWithValue, TIndexListWithValueEx ----------------------------

namespace {

// Adds S with Object; the list owns Object only when it kept it (a sorted list
// may answer with an existing entry instead).
template <class T>
int AddOwned(TStringList& List, const std::string& S, std::unique_ptr<T> Object) {
    // The list gets a bare pointer while Object still owns it. Ownership is released only once the
    // entry at Index shows this very address; in every other case, an exception included, Object
    // is freed here.
    const int Index = List.AddObject(S, Object.get());
    if (Index >= 0 && Index < List.Count() && List.Objects(Index) == Object.get())
        Object.release();
    return Index;
}

// Puts Object at Index and frees what the entry held before.
void ReplaceOwned(TStringList& List, int Index, std::unique_ptr<TObject> Object) {
    // The old object is fetched first, so a bad index raises while the new one still has its
    // owner. Old is freed on return, after the entry points to the new object; this relies on
    // SetObjects not freeing the old one itself.
    std::unique_ptr<TObject> Old(List.Objects(Index));
    List.SetObjects(Index, Object.release());
}

} // namespace

int TIndexListWithValue::Add(const std::string& S) {
    return Add(S, std::string());
}

int TIndexListWithValue::Add(const std::string& S, const std::string& Value) {
    return AddOwned(*this, S, std::make_unique<TCCHashValue>(Value));
}

std::string TIndexListWithValue::getStringValue(int index) const {
    const auto* Holder = dynamic_cast<const TCCHashValue*>(Objects(index));
    return Holder ? Holder->Value : std::string();
}

void TIndexListWithValue::setStringValue(int index, const std::string& Value) {
    // An existing holder is changed in place, so pointers to it stay good. Only an entry with no
    // holder, or with an object of another class, gets a new one.
    if (auto* Holder = dynamic_cast<TCCHashValue*>(Objects(index))) {
        Holder->Value = Value;
        return;
    }
    ReplaceOwned(*this, index, std::make_unique<TCCHashValue>(Value));
}

int TIndexListWithValueEx::Add(const std::string& S) {
    return AddOwned(*this, S, std::make_unique<TStringList>());
}

int TIndexListWithValueEx::Add(const std::string& S, const std::string& Value) {
    auto Lines = std::make_unique<TStringList>();
    Lines->SetText(Value);
    return AddOwned(*this, S, std::move(Lines));
}

// Null when the entry has no object or one that is not a TStringList. The pointer survives
// setStringValue, which refills the same list of lines.
TStringList* TIndexListWithValueEx::getStringList(int index) const {
    return dynamic_cast<TStringList*>(Objects(index));
}

std::string TIndexListWithValueEx::getStringValue(int index) const {
    const TStringList* Lines = getStringList(index);
    return Lines ? Lines->Text() : std::string();
}

void TIndexListWithValueEx::setStringValue(int index, const std::string& Value) {
    if (TStringList* Lines = getStringList(index)) {
        Lines->SetText(Value);
        return;
    }
    auto Lines = std::make_unique<TStringList>();
    Lines->SetText(Value);
    ReplaceOwned(*this, index, std::move(Lines));
}

// ---- Routines ----------------------------------------------------------------

namespace CCUtils {

namespace {

// The second constant is the first times 10000, so a text that cannot be read and an amount too
// large to scale end up as the same number and compare equal.
constexpr long double kNotANumber = -9223372.5808L;
constexpr int64_t kScaledNotANumber = -92233725808;

long double ReadAmount(const std::string& S, char DecimalSeparator) {
    TFloatRec Rec;
    if (!TextToDecimal(S, DecimalSeparator, Rec))
        return kNotANumber;
    if (Rec.Digits.empty())
        return 0.0L;
    // Rebuilds the number as a fraction and a power of ten: "12.5" has the digits 125 and exponent
    // 2, giving "0.125e2". std::from_chars ignores the locale, so the point is right whatever
    // separator the input used.
    std::string Text = Rec.Negative ? "-0." : "0.";
    Text += Rec.Digits;
    Text += 'e';
    Text += std::to_string(Rec.Exponent);
    long double Value = 0;
    const auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    // A number too small to represent counts as zero, one too large as not a number; the sign of
    // the exponent tells them apart.
    if (Result.ec == std::errc::result_out_of_range)
        return Rec.Exponent < 0 ? 0.0L : kNotANumber;
    return Result.ec == std::errc() ? Value : kNotANumber;
}

// Four decimals as an integer, rounded half to even as the FPU rounds by default.
int64_t ScaledAmount(long double Value) {
    // Ties go to the even neighbour: 0.03125 gives 312.5 and becomes 312, while 0.09375 gives
    // 937.5 and becomes 938. std::nearbyint follows the thread's current rounding mode, so this
    // holds as long as the default is in force.
    const long double Product = std::nearbyint(Value * 10000.0L);
    // Written as a negated range test so that a NaN, which fails both comparisons, is caught too.
    // Converting such a value to int64_t would be undefined.
    if (!(Product >= -9223372036854775808.0L && Product <= 9223372036854775807.0L))
        return kScaledNotANumber;
    return static_cast<int64_t>(Product);
}

} // namespace

int32_t CompareNumberStrings(const std::string& A, const std::string& B) {
    // Texts without either separator read the same under both, so no state is kept.
    char Separator = ',';
    // One dot in either text decides for both: when "1,5" meets "2.5", both are read with a dot as
    // the separator.
    if (A.find('.') != std::string::npos || B.find('.') != std::string::npos)
        Separator = '.';
    const int64_t ScaledA = ScaledAmount(ReadAmount(A, Separator));
    const int64_t ScaledB = ScaledAmount(ReadAmount(B, Separator));
    if (ScaledA < ScaledB)
        return 1;
    if (ScaledA > ScaledB)
        return -1;
    return 0;
}

// Base 26 with digits 1 to 26, as "A" is 65 - 64 = 1: "AZ" gives 1 * 26 + 26 = 52. Characters are
// not checked, so callers must pass capital letters only. Unsigned arithmetic makes an overlong
// text wrap instead of overflowing.
int32_t ColumnLettersToIndex(std::string_view S) {
    uint32_t Result = 0;
    for (const char C : S)
        Result = Result * 26u + (static_cast<uint32_t>(static_cast<unsigned char>(C)) - 64u);
    return static_cast<int32_t>(Result);
}

std::string ColumnIndexToLetters(int32_t Index) {
    std::string Result;
    while (Index > 0) {
        int32_t R = Index % 26;
        Index /= 26;
        // There is no digit zero, so a remainder of 0 means "Z" and borrows one from the next
        // place: 52 leaves 0 and 2, which become "Z" and 1, giving "AZ".
        if (R == 0) {
            R = 26;
            --Index;
        }
        Result.insert(Result.begin(), static_cast<char>('A' + R - 1));
    }
    return Result;
}

std::string SortIDCommaText(const std::string& IDs) {
    TStringList Entries;
    Entries.SetCommaText(IDs);
    std::vector<int32_t> Values;
    Values.reserve(static_cast<std::size_t>(Entries.Count()));
    for (int I = 0; I < Entries.Count(); ++I) {
        const uint64_t Value = static_cast<uint64_t>(StrToInt64Def(Entries.Strings(I), 0));
        // Only the low 32 bits are kept, so 4294967297 counts as 1.
        Values.push_back(static_cast<int32_t>(static_cast<uint32_t>(Value)));
    }
    const std::size_t Total = Values.size();
    // Each round picks the smallest value above the previous pick, starting above -1.
    std::sort(Values.begin(), Values.end());
    // For "5,3,3,-1" the sorted values -1,3,3,5 become -1,3,5, then 3,5 without the negative, and
    // are filled back to four entries: "3,5,2147483647,2147483647". Removing duplicates needs the
    // sort first, as std::unique only sees neighbours.
    Values.erase(std::unique(Values.begin(), Values.end()), Values.end());
    Values.erase(Values.begin(), std::lower_bound(Values.begin(), Values.end(), 0));
    Values.resize(Total, std::numeric_limits<int32_t>::max());
    std::string Result;
    for (const int32_t Value : Values) {
        if (!Result.empty())
            Result += ',';
        Result += IntToStr(Value);
    }
    return Result;
}

std::string BoolTo01(bool Value) {
    return Value ? "1" : "0";
}

// Compares the text and not its number, so "00" is true.
bool StrTo01Bool(std::string_view S) {
    return !(S.empty() || S == "0");
}

std::string EncodeBase64(const std::string& S) {
    // The leading :: reaches the platform's routine; the bare name would find this function
    // instead.
    return ::EncodeBase64(std::string_view(S));
}

std::string InfoText(const std::string& Base, std::initializer_list<std::string> Lines) {
    TStringList Text;
    // Only an empty Base is left out; empty Lines keep their place in the result.
    if (!Base.empty())
        Text.Add(Base);
    for (const std::string& Line : Lines)
        Text.Add(Line);
    return Text.CommaText();
}

std::string ObjectIdentity(const void* Object) {
    // The identity holds only while the object lives, since a later object may get the same
    // address.
    return IntToHex(reinterpret_cast<uintptr_t>(Object), 8);
}

XmlElement ChildAsElement(const XmlNode& Node, const XmlElement& Parent) {
    // A null node raises nothing here and takes the same way as an element, so callers that need a
    // node must test for it themselves.
    if (Node.IsNull() || Node.IsElement())
        return Node.AsElement();
    throw EInvalidCast("Interface not supported: " + Node.NodeName() + " inside " + Parent.TagName() +
                       " is not an element");
}

namespace {

// Owned by the parent item it is added to.
TMenuItem* AddMenuItem(TMenuItem* Parent, const std::string& Caption, const std::string& Hint,
                       const TNotifyEvent& OnClick) {
    auto* Item = NewComponent<TMenuItem>(nullptr);
    Parent->Add(Item);
    Item->SetCaption(Caption);
    Item->SetHint(Hint);
    Item->OnClick = OnClick;
    return Item;
}

void AddMenuLine(TMenuItem* Parent) {
    Parent->Add(NewLine());
}

void AddTemplateItems(TMenuItem* Parent, const TStringList& Templates, const std::string& Kind,
                      const TNotifyEvent& OnClick) {
    for (int I = 0; I < Templates.Count(); ++I)
        if (Templates.Names(I) == Kind) {
            const std::string Name = Templates.ValueFromIndex(I);
            AddMenuItem(Parent, Name, Name, OnClick);
        }
}

} // namespace

// "2=A,1=B,1=C,0=D" gives A, a line, B, C, a line, D. With AllTemplatesItem the last entry is the
// fixed item in place of D, and the kind "0" entries are not shown.
void FillCalcTemplatesMenu(TPopupMenu* Menu, const std::string& Templates, bool AllTemplatesItem,
                           const TNotifyEvent& OnClick) {
    TMenuItem* Items = Menu->Items();
    Items->Clear();
    TStringList Entries;
    Entries.SetCommaText(Templates);

    // Looks up a single entry, so further kind "2" entries are not shown. Without one, both the
    // default item and its separator are left out.
    const std::string Current = Entries.Values("2");
    if (!Current.empty()) {
        AddMenuItem(Items, Current, "", OnClick)->SetDefault(true);
        AddMenuLine(Items);
    }
    AddTemplateItems(Items, Entries, "1", OnClick);
    if (AllTemplatesItem) {
        AddMenuLine(Items);
        const std::string AllTemplates = "Шаблоны расчетных таблиц";
        // OnClick is shared by all items, so the tag of -1 is what lets a handler tell this one
        // from a template.
        AddMenuItem(Items, AllTemplates, AllTemplates, OnClick)->SetTag(-1);
    } else if (Entries.IndexOfName("0") >= 0) {
        AddMenuLine(Items);
        AddTemplateItems(Items, Entries, "0", OnClick);
    }
}

} // namespace CCUtils
