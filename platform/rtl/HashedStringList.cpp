/*
 * Answers IndexOf and IndexOfName from two hashes that are built lazily and kept in step with the
 * list through Changed. An append extends the hashes that are valid, other text changes mark both
 * stale, and the next lookup rebuilds the one it needs.
 */
#include "platform/rtl/HashedStringList.h"

#include "platform/rtl/StrUtils.h"

int THashedStringList::IndexOf(const std::string& S) const {
    if (!FEntryHashValid)
        UpdateEntryHash();
    return Lookup(FEntryHash, S);
}

int THashedStringList::IndexOfName(const std::string& Name) const {
    if (!FNameHashValid)
        UpdateNameHash();
    return Lookup(FNameHash, Name);
}

int THashedStringList::Lookup(const THash& Hash, const std::string& S) const {
    // Stored keys already follow the case rule, so only the sought text needs folding, and only
    // when case is ignored.
    if (CaseSensitive()) {
        const auto Found = Hash.find(std::string_view(S));
        return Found == Hash.end() ? -1 : Found->second;
    }
    // One buffer per thread, reused between lookups to spare an allocation each time.
    thread_local std::string Key;
    FoldCaseTo(S, Key);
    const auto Found = Hash.find(std::string_view(Key));
    return Found == Hash.end() ? -1 : Found->second;
}

std::string THashedStringList::HashKey(std::string_view S) const {
    return CaseSensitive() ? std::string(S) : FoldCase(S);
}

void THashedStringList::SetCaseSensitive(bool Value) {
    if (Value == CaseSensitive())
        return;
    TStringList::SetCaseSensitive(Value);
    // The stored keys were made under the old case rule and would no longer match.
    InvalidateHashes();
}

void THashedStringList::SetNameValueSeparator(char Value) {
    if (Value == NameValueSeparator())
        return;
    TStringList::SetNameValueSeparator(Value);
    // The old names were cut at the old separator. The whole-text hash is dropped along with them.
    InvalidateHashes();
}

void THashedStringList::Changed() {
    switch (LastChange()) {
    case lcAppended:
        HashAppended(LastChangeIndex());
        break;
    case lcTexts:
        InvalidateHashes();
        break;
    // Neither of these touches the hashes, which hold texts and indexes, not objects.
    case lcObjects:
    case lcUpdateEnded:
        break;
    }
    TStringList::Changed();
}

void THashedStringList::InvalidateHashes() {
    FEntryHashValid = false;
    FNameHashValid = false;
}

void THashedStringList::HashAppended(int Index) {
    // An appended entry has the highest index, so an existing key keeps its entry.
    const std::string& S = Strings(Index);
    // A stale hash is skipped, since its rebuild will take in this entry anyway.
    if (FEntryHashValid)
        FEntryHash.try_emplace(HashKey(S), Index);
    if (FNameHashValid) {
        const std::size_t Sep = S.find(NameValueSeparator());
        if (Sep != std::string::npos)
            FNameHash.try_emplace(HashKey(std::string_view(S).substr(0, Sep)), Index);
    }
}

void THashedStringList::UpdateEntryHash() const {
    FEntryHash.clear();
    const int N = Count();
    FEntryHash.reserve(static_cast<std::size_t>(N));
    // Going upwards with try_emplace keeps the lowest index: for "a", "b", "a" the key "a" stays
    // at 0.
    for (int I = 0; I < N; ++I)
        FEntryHash.try_emplace(HashKey(Strings(I)), I);
    FEntryHashValid = true;
}

void THashedStringList::UpdateNameHash() const {
    FNameHash.clear();
    const int N = Count();
    FNameHash.reserve(static_cast<std::size_t>(N));
    const char Separator = NameValueSeparator();
    for (int I = 0; I < N; ++I) {
        const std::string_view S = Strings(I);
        const std::size_t Sep = S.find(Separator);
        // Entries without a separator have no name and are left out, so IndexOfName gives -1 for
        // them.
        if (Sep != std::string_view::npos)
            FNameHash.try_emplace(HashKey(S.substr(0, Sep)), I);
    }
    FNameHashValid = true;
}
