/*
 * Text lists are built in two layers: the base composes editing, name=value lookup, line text and
 * delimited text from a few virtual primitives, and a vector-backed descendant supplies those
 * primitives and adds sorting, duplicate handling and optional ownership of objects. Parsers clear
 * the list and pass each piece through Add, so a sorted list files it in order. In the descendant,
 * position checks come first, then Changing, the edit of the vector, and Announce. Compound edits
 * in the base run inside an update bracket, which reduces their events to one pair. A separate
 * list of bare pointers has neither events nor ownership.
 */
#include "platform/rtl/Classes.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <utility>

namespace {

// Keeps an update bracket balanced when the work inside it throws.
class TUpdateGuard {
public:
    explicit TUpdateGuard(TStrings& List) : FList(List) { FList.BeginUpdate(); }
    ~TUpdateGuard() { FList.EndUpdate(); }
    TUpdateGuard(const TUpdateGuard&) = delete;
    TUpdateGuard& operator=(const TUpdateGuard&) = delete;

private:
    TStrings& FList;
};

// NUL is left out on purpose: SkipSpaceOrControl relies on that to stop at the terminator.
bool IsSpaceOrControl(unsigned char C) {
    return C >= 0x01 && C <= 0x20;
}

const char* SkipSpaceOrControl(const char* P) {
    while (IsSpaceOrControl(static_cast<unsigned char>(*P)))
        ++P;
    return P;
}

// Whether an entry needs quotes in delimited text. The scan ends at a NUL,
// where the reader would stop too.
bool NeedsQuotes(const std::string& S, char Delim, char Quote, bool Strict) {
    for (char C : S) {
        if (C == '\0')
            return false;
        if (C == Quote || C == Delim ||
            (!Strict && IsSpaceOrControl(static_cast<unsigned char>(C))))
            return true;
    }
    return false;
}

void FreeObject(TObject* Object) {
    std::unique_ptr<TObject> Owned(Object);
}

[[noreturn]] void RaiseListIndexError(int Index) {
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

[[noreturn]] void SortedListError() {
    throw EListError("Operation not allowed on sorted list");
}

} // namespace

// ---- TStrings ----

void TStrings::ListIndexError(int Index) {
    RaiseListIndexError(Index);
}

void TStrings::SetStrings(int Index, const std::string& S) {
    // The object has to be fetched before Delete, after which Index refers to the following entry
    // or to none.
    TObject* Object = Objects(Index);
    TUpdateGuard Guard(*this);
    Delete(Index);
    InsertObject(Index, S, Object);
}

int TStrings::Add(const std::string& S) {
    return AddObject(S, nullptr);
}

int TStrings::AddObject(const std::string& S, TObject* AObject) {
    const int Index = Count();
    InsertObject(Index, S, AObject);
    return Index;
}

// The first text is copied, not referenced, because SetStrings overwrites that entry before its
// text is written to the second position.
void TStrings::Exchange(int Index1, int Index2) {
    TUpdateGuard Guard(*this);
    const std::string S1 = Strings(Index1);
    TObject* O1 = Objects(Index1);
    SetStrings(Index1, Strings(Index2));
    SetObjects(Index1, Objects(Index2));
    SetStrings(Index2, S1);
    SetObjects(Index2, O1);
}

void TStrings::Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex)
        return;
    TUpdateGuard Guard(*this);
    const std::string S = Strings(CurIndex);
    TObject* Object = Objects(CurIndex);
    Delete(CurIndex);
    // NewIndex counts positions after the removal, which makes it the final position: moving 0 to
    // 2 in A B C D leaves B C D, then gives B C A D.
    InsertObject(NewIndex, S, Object);
}

int TStrings::IndexOf(const std::string& S) const {
    const int N = Count();
    for (int I = 0; I < N; ++I) {
        if (SameStrings(Strings(I), S))
            return I;
    }
    return -1;
}

int TStrings::IndexOfName(const std::string& Name) const {
    const int N = Count();
    for (int I = 0; I < N; ++I) {
        const std::string_view S = Strings(I);
        const std::size_t Sep = S.find(FNameValueSeparator);
        // Only the part before the first separator is compared, so "a=b=c" has the name "a". An
        // entry that starts with the separator has an empty name, which differs from having none.
        if (Sep != std::string_view::npos && SameStrings(S.substr(0, Sep), Name))
            return I;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const {
    const int N = Count();
    for (int I = 0; I < N; ++I) {
        if (Objects(I) == AObject)
            return I;
    }
    return -1;
}

void TStrings::AddStrings(const TStrings& Source) {
    TUpdateGuard Guard(*this);
    // The count is read once, before anything is added, so the loop also ends when a list is added
    // to itself.
    const int N = Source.Count();
    for (int I = 0; I < N; ++I)
        AddObject(Source.Strings(I), Source.Objects(I));
}

bool TStrings::Equals(const TStrings& Other) const {
    const int N = Count();
    if (N != Other.Count())
        return false;
    for (int I = 0; I < N; ++I) {
        // This is a plain byte comparison, not SameStrings, so "A" and "a" differ here even in a
        // list whose IndexOf treats them as equal. Objects are not compared.
        if (Strings(I) != Other.Strings(I))
            return false;
    }
    return true;
}

void TStrings::Assign(const TPersistent* Source) {
    const auto* Strings = dynamic_cast<const TStrings*>(Source);
    // The cast also yields null for a null Source, so that case goes to the inherited Assign as
    // well.
    if (Strings == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // Without this test Clear would empty the source before it is copied.
    if (Strings == this)
        return;
    TUpdateGuard Guard(*this);
    Clear();
    // The separator goes through its virtual setter so that a descendant overriding it learns of
    // the change; the other settings have no virtual setter and are copied directly.
    SetNameValueSeparator(Strings->FNameValueSeparator);
    FQuoteChar = Strings->FQuoteChar;
    FDelimiter = Strings->FDelimiter;
    FStrictDelimiter = Strings->FStrictDelimiter;
    AddStrings(*Strings);
}

std::string TStrings::Names(int Index) const {
    const std::string& S = Strings(Index);
    const std::size_t Sep = S.find(FNameValueSeparator);
    return Sep == std::string::npos ? std::string() : S.substr(0, Sep);
}

std::string TStrings::Values(const std::string& Name) const {
    const int Index = IndexOfName(Name);
    return Index < 0 ? std::string() : ValueFromIndex(Index);
}

// The name is matched by SameStrings, but the entry is rebuilt with Name as passed, so its
// spelling may change: setting "KEY" to 2 over "key=1" leaves "KEY=2" in a list that ignores case.
void TStrings::SetValues(const std::string& Name, const std::string& Value) {
    const int Index = IndexOfName(Name);
    if (Value.empty()) {
        if (Index >= 0)
            Delete(Index);
        return;
    }
    const std::string Entry = Name + FNameValueSeparator + Value;
    if (Index < 0)
        Add(Entry);
    else
        SetStrings(Index, Entry);
}

std::string TStrings::ValueFromIndex(int Index) const {
    const std::string& S = Strings(Index);
    const std::size_t Sep = S.find(FNameValueSeparator);
    return Sep == std::string::npos ? std::string() : S.substr(Sep + 1);
}

void TStrings::SetValueFromIndex(int Index, const std::string& Value) {
    if (Value.empty())
        Delete(Index);
    else
        SetStrings(Index, Names(Index) + FNameValueSeparator + Value);
}

std::string TStrings::Text() const {
    const int N = Count();
    std::size_t Size = 0;
    for (int I = 0; I < N; ++I)
        Size += Strings(I).size() + sLineBreak.size();
    std::string Result;
    Result.reserve(Size);
    for (int I = 0; I < N; ++I)
        Result.append(Strings(I)).append(sLineBreak);
    return Result;
}

void TStrings::SetText(const std::string& Value) {
    TUpdateGuard Guard(*this);
    Clear();
    std::size_t P = 0;
    while (P < Value.size()) {
        // find_first_of returns npos when no break is left; min turns that into the end of the
        // text, so a last line without a break is still added.
        const std::size_t End = std::min(Value.find_first_of("\r\n", P), Value.size());
        Add(Value.substr(P, End - P));
        P = End;
        // The two tests in this order consume CR LF as one break, while LF CR counts as two.
        // "a\r\n\nb" gives "a", an empty line and "b".
        if (P < Value.size() && Value[P] == '\r')
            ++P;
        if (P < Value.size() && Value[P] == '\n')
            ++P;
    }
}

void TStrings::LoadFromFile(const std::string& FileName, int CodePage) {
    SetText(Encoding::ReadTextFile(FileName,
                                   CodePage != 0 ? CodePage : Encoding::DefaultAnsiCodePage()));
}

void TStrings::SaveToFile(const std::string& FileName, int CodePage) const {
    Encoding::WriteTextFile(FileName, Text(),
                            CodePage != 0 ? CodePage : Encoding::DefaultAnsiCodePage());
}

std::string TStrings::CommaText() const {
    return ComposeDelimited(',', '"', false);
}

std::string TStrings::CommaTextOf(const std::string& Entry) {
    // NeedsQuotes finds nothing to quote in an empty entry, so the two quotes that stand for it
    // are written here.
    if (Entry.empty())
        return "\"\"";
    return NeedsQuotes(Entry, ',', '"', false) ? AnsiQuotedStr(Entry, '"') : Entry;
}

void TStrings::SetCommaText(const std::string& Value) {
    ParseDelimited(Value, ',', '"', false);
}

std::string TStrings::DelimitedText() const {
    return ComposeDelimited(FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::SetDelimitedText(const std::string& Value) {
    ParseDelimited(Value, FDelimiter, FQuoteChar, FStrictDelimiter);
}

std::string TStrings::ComposeDelimited(char Delim, char Quote, bool Strict) const {
    const int N = Count();
    // A single empty entry would otherwise be written as empty text, which reads back as no
    // entries. Two empty entries need no such case: they are written as one delimiter, which reads
    // back as two.
    if (N == 1 && Strings(0).empty())
        return std::string{Quote, Quote};
    std::size_t Size = 0;
    // The 3 allows for a delimiter and two quotes per entry. Doubled inner quotes are not counted;
    // the string simply grows if they exceed the reserve.
    for (int I = 0; I < N; ++I)
        Size += Strings(I).size() + 3;
    std::string Result;
    Result.reserve(Size);
    for (int I = 0; I < N; ++I) {
        const std::string& S = Strings(I);
        if (I > 0)
            Result += Delim;
        if (NeedsQuotes(S, Delim, Quote, Strict))
            Result += AnsiQuotedStr(S, Quote);
        else
            Result += S;
    }
    return Result;
}

// The text is read as the runtime reads it, up to its first NUL.
std::vector<std::string> TStrings::SplitDelimited(const std::string& Value, char Delim, char Quote,
                                                  bool Strict) {
    // Works on the NUL-terminated buffer, so looking one byte ahead of P stays within it. When not
    // strict, a blank ends an unquoted item just as a delimiter does: a "b c",d gives the three
    // items a, b c and d.
    std::vector<std::string> Items;
    const char* P = Value.c_str();
    if (!Strict)
        P = SkipSpaceOrControl(P);
    while (*P != '\0') {
        if (*P == Quote) {
            // The loop depends on this call moving P past the quoted part. Text directly after the
            // closing quote starts a new item.
            Items.push_back(AnsiExtractQuotedStr(P, Quote));
        } else {
            const char* Start = P;
            while (*P != '\0' && *P != Delim && (Strict || static_cast<unsigned char>(*P) > ' '))
                ++P;
            Items.emplace_back(Start, P);
        }
        if (!Strict)
            P = SkipSpaceOrControl(P);
        if (*P == Delim) {
            // A delimiter at the very end is followed by no further pass of the loop, so the empty
            // item after it is added here: "a," gives "a" and an empty item.
            if (P[1] == '\0')
                Items.emplace_back();
            ++P;
            if (!Strict)
                P = SkipSpaceOrControl(P);
        }
    }
    return Items;
}

void TStrings::ParseDelimited(const std::string& Value, char Delim, char Quote, bool Strict) {
    TUpdateGuard Guard(*this);
    Clear();
    for (const std::string& Item : SplitDelimited(Value, Delim, Quote, Strict))
        Add(Item);
}

void TStrings::BeginUpdate() {
    // The hook runs while the count is still 0, because TStringList::Changing fires OnChanging
    // only then. EndUpdate mirrors this by lowering the count before its call. Swapping either
    // order would silence the event.
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate() {
    // A surplus EndUpdate is ignored, so the count never drops below zero.
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

bool TStrings::SameStrings(std::string_view S1, std::string_view S2) const {
    return SameText(S1, S2);
}

// ---- TStringList ----

TStringList::~TStringList() {
    // Handlers are dropped first, so that nothing the objects' destructors do to the list can fire
    // an event of a list being destroyed.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (!FOwnsObjects)
        return;
    for (TStringItem& Item : FList)
        FreeObject(std::exchange(Item.FObject, nullptr));
}

void TStringList::CheckIndex(int Index) const {
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
}

void TStringList::CheckUnsorted() const {
    if (FSorted)
        SortedListError();
}

const std::string& TStringList::Strings(int Index) const {
    CheckIndex(Index);
    return FList[static_cast<std::size_t>(Index)].FString;
}

void TStringList::SetStrings(int Index, const std::string& S) {
    // Both checks precede Changing, so a refused edit announces nothing.
    CheckUnsorted();
    CheckIndex(Index);
    Changing();
    FList[static_cast<std::size_t>(Index)].FString = S;
    Announce(lcTexts, Index);
}

TObject* TStringList::Objects(int Index) const {
    CheckIndex(Index);
    return FList[static_cast<std::size_t>(Index)].FObject;
}

// Allowed on sorted lists, since the order depends on the texts alone.
void TStringList::SetObjects(int Index, TObject* AObject) {
    CheckIndex(Index);
    Changing();
    FList[static_cast<std::size_t>(Index)].FObject = AObject;
    Announce(lcObjects, Index);
}

int TStringList::Add(const std::string& S) {
    return AddObject(S, nullptr);
}

int TStringList::AddObject(const std::string& S, TObject* AObject) {
    int Index = Count();
    // Find sets Index even when it returns false, so a new text lands at its insertion point. An
    // unsorted list skips the call and keeps Index at Count(), which appends without looking for
    // duplicates.
    if (FSorted && Find(S, Index)) {
        // The existing entry stays as it is, and AObject is not stored. With dupAccept the code
        // falls through and the new entry goes before the first equal one.
        if (FDuplicates == dupIgnore)
            return Index;
        if (FDuplicates == dupError)
            throw EListError("String list does not allow duplicates");
    }
    InsertItem(Index, S, AObject);
    return Index;
}

void TStringList::InsertObject(int Index, const std::string& S, TObject* AObject) {
    CheckUnsorted();
    if (Index < 0 || Index > Count())
        ListIndexError(Index);
    InsertItem(Index, S, AObject);
}

void TStringList::InsertItem(int Index, const std::string& S, TObject* AObject) {
    Changing();
    // Has to be evaluated before the insertion, which raises Count().
    const bool Appended = Index == Count();
    // The temporary item copies S before the vector shifts or reallocates, so S may refer to an
    // entry of this same list.
    FList.insert(FList.begin() + Index, TStringItem{S, AObject});
    Announce(Appended ? lcAppended : lcTexts, Index);
}

void TStringList::Delete(int Index) {
    CheckIndex(Index);
    Changing();
    const auto At = FList.begin() + Index;
    // The object is held aside until its entry is erased, so its destructor no longer finds it in
    // the list. The reset comes before Announce, so OnChange runs after the object is gone.
    std::unique_ptr<TObject> Owned(FOwnsObjects ? At->FObject : nullptr);
    FList.erase(At);
    Owned.reset();
    Announce(lcTexts);
}

void TStringList::Clear() {
    if (FList.empty())
        return;
    Changing();
    std::vector<TStringItem> Old;
    // Swapping the entries out first means that the objects' destructors see a list that is
    // already empty.
    Old.swap(FList);
    if (FOwnsObjects) {
        for (TStringItem& Item : Old)
            FreeObject(std::exchange(Item.FObject, nullptr));
    }
    Announce(lcTexts);
}

void TStringList::Exchange(int Index1, int Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    // Whole entries are swapped, so each object travels with its text, and the exchange is
    // announced as one change.
    std::swap(FList[static_cast<std::size_t>(Index1)], FList[static_cast<std::size_t>(Index2)]);
    Announce(lcTexts);
}

void TStringList::Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex)
        return;
    CheckUnsorted();
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    Changing();
    const auto Cur = FList.begin() + CurIndex;
    const auto New = FList.begin() + NewIndex;
    // Rotation shifts the entries between the two positions without deleting any, so an owned
    // object survives the move. In A B C D, moving 0 to 2 gives B C A D, and moving 3 to 1 gives A
    // D B C.
    if (CurIndex < NewIndex)
        std::rotate(Cur, Cur + 1, New + 1);
    else
        std::rotate(New, Cur, Cur + 1);
    Announce(lcTexts);
}

int TStringList::IndexOf(const std::string& S) const {
    if (!FSorted)
        return TStrings::IndexOf(S);
    int Index = 0;
    return Find(S, Index) ? Index : -1;
}

bool TStringList::Find(const std::string& S, int& Index) const {
    // Needs entries already ordered by CompareStrings. In a, b, b, d a search for b gives index 1
    // and true; c gives 3 and false; e gives 4, the end, which must be tested before At is
    // dereferenced.
    const auto At = std::partition_point(FList.begin(), FList.end(), [&](const TStringItem& Item) {
        return CompareStrings(Item.FString, S) < 0;
    });
    Index = static_cast<int>(At - FList.begin());
    return At != FList.end() && CompareStrings(At->FString, S) == 0;
}

void TStringList::Sort() {
    if (FSorted || FList.size() < 2)
        return;
    SortItems();
}

// Kept apart from Sort because SetCaseSensitive has to reorder a list whose FSorted is already
// true, where Sort returns at once. The sort is stable, so equal texts keep their relative order.
void TStringList::SortItems() {
    Changing();
    std::stable_sort(FList.begin(), FList.end(),
                     [this](const TStringItem& A, const TStringItem& B) {
                         return CompareStrings(A.FString, B.FString) < 0;
                     });
    Announce(lcTexts);
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
    if (FSorted || FList.size() < 2)
        return;
    Changing();
    // Compare looks entries up by index, so order a permutation and apply it after.
    std::vector<int> Order(FList.size());
    std::iota(Order.begin(), Order.end(), 0);
    // The entries stay in place while Compare runs, so its indexes remain valid and an exception
    // from it leaves the order unchanged. For c, a, b in alphabetical order, Order becomes 1, 2,
    // 0, the old index for each new place.
    std::stable_sort(Order.begin(), Order.end(),
                     [&](int A, int B) { return Compare(this, A, B) < 0; });
    std::vector<TStringItem> Sorted;
    Sorted.reserve(FList.size());
    for (int I : Order)
        Sorted.push_back(std::move(FList[static_cast<std::size_t>(I)]));
    FList.swap(Sorted);
    Announce(lcTexts);
}

void TStringList::SetSorted(bool Value) {
    if (Value == FSorted)
        return;
    if (Value && FList.size() > 1)
        SortItems();
    // Set only after sorting, so the flag stays false if sorting throws; handlers called during
    // the sort still see Sorted() as false. Turning it off leaves the entries in their present
    // order.
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
    if (Value == FCaseSensitive)
        return;
    // Must change before SortItems, whose comparisons read it through CompareStrings.
    FCaseSensitive = Value;
    if (FSorted && FList.size() > 1)
        SortItems();
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::Announce(TListChange Change, int Index) {
    // The details are stored before Changed() because an override reads them through LastChange()
    // and LastChangeIndex(); they hold only for the duration of that call.
    FLastChange = Change;
    FLastChangeIndex = Index;
    Changed();
    // A descendant calling Changed() itself is taken as having changed texts.
    FLastChange = lcTexts;
    FLastChangeIndex = -1;
}

// Runs for the outermost bracket only, and announces its end even when nothing was changed inside
// it.
void TStringList::SetUpdateState(bool Updating) {
    if (Updating)
        Changing();
    else
        Announce(lcUpdateEnded);
}

int TStringList::CompareStrings(std::string_view S1, std::string_view S2) const {
    return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

bool TStringList::SameStrings(std::string_view S1, std::string_view S2) const {
    return FCaseSensitive ? S1 == S2 : SameText(S1, S2);
}

// ---- TList ----

TList::~TList() {
    TList::Clear();
}

void TList::CheckIndex(int Index) const {
    if (Index < 0 || Index >= Count())
        RaiseListIndexError(Index);
}

TObject* TList::Items(int Index) const {
    CheckIndex(Index);
    return FItems[static_cast<std::size_t>(Index)];
}

void TList::SetItems(int Index, TObject* Item) {
    CheckIndex(Index);
    FItems[static_cast<std::size_t>(Index)] = Item;
}

int TList::Add(TObject* Item) {
    FItems.push_back(Item);
    return Count() - 1;
}

void TList::Insert(int Index, TObject* Item) {
    // Index may equal Count(), which appends.
    if (Index < 0 || Index > Count())
        RaiseListIndexError(Index);
    FItems.insert(FItems.begin() + Index, Item);
}

void TList::Delete(int Index) {
    CheckIndex(Index);
    FItems.erase(FItems.begin() + Index);
}

int TList::Remove(const TObject* Item) {
    const int Index = IndexOf(Item);
    if (Index >= 0)
        Delete(Index);
    return Index;
}

TObject* TList::Extract(const TObject* Item) {
    const int Index = IndexOf(Item);
    if (Index < 0)
        return nullptr;
    TObject* Found = FItems[static_cast<std::size_t>(Index)];
    Delete(Index);
    return Found;
}

int TList::IndexOf(const TObject* Item) const {
    // Compares pointers, not contents, and finds the first match; a null Item finds the first null
    // entry.
    const auto At = std::find(FItems.begin(), FItems.end(), Item);
    return At == FItems.end() ? -1 : static_cast<int>(At - FItems.begin());
}

void TList::Exchange(int Index1, int Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    std::swap(FItems[static_cast<std::size_t>(Index1)], FItems[static_cast<std::size_t>(Index2)]);
}

void TList::Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex)
        return;
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    TObject* Item = FItems[static_cast<std::size_t>(CurIndex)];
    FItems.erase(FItems.begin() + CurIndex);
    // NewIndex was checked against the full count, so after the erase it is at most the new size
    // and still a valid place to insert. The item ends up exactly at NewIndex.
    FItems.insert(FItems.begin() + NewIndex, Item);
}

void TList::Sort(const TListSortCompare& Compare) {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [&](TObject* A, TObject* B) { return Compare(A, B) < 0; });
}

void TList::Clear() {
    // Only the pointers are dropped; the objects live on.
    FItems.clear();
}
