#pragma once
// THashedStringList: a string list whose IndexOf and IndexOfName are hash lookups.

#include "platform/rtl/Classes.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

// Owned by its creator. Besides what TStringList owns, it owns two hashes over
// the entries: whole texts (IndexOf) and the names of name=value entries
// (IndexOfName), each to the lowest index that has the key.
// Keys are FoldCase'd unless CaseSensitive. A hash is built on the first lookup
// that needs it; appending an entry updates it in place, any other change of
// texts (and a change of CaseSensitive or NameValueSeparator) invalidates it.
// Lookups therefore mutate the hashes: one thread at a time, lookups included.
//
// Descendants that keep their own indexes override InvalidateHashes and
// HashAppended (calling the inherited ones) to keep them in step.
class THashedStringList : public TStringList {
public:
    THashedStringList() = default;
    explicit THashedStringList(bool OwnsObjects) : TStringList(OwnsObjects) {}
    std::string ClassName() const override { return "THashedStringList"; }

    int IndexOf(const std::string& S) const override;
    int IndexOfName(const std::string& Name) const override;
    void SetCaseSensitive(bool Value) override;
    void SetNameValueSeparator(char Value) override;

protected:
    void Changed() override;
    // Drops every hash; the next lookup rebuilds it.
    virtual void InvalidateHashes();
    // The entry at Index was appended as the last one.
    virtual void HashAppended(int Index);
    // Rebuild a hash from all entries in one pass.
    virtual void UpdateEntryHash() const;
    virtual void UpdateNameHash() const;
    // The hash key of a text under the list's case rule.
    std::string HashKey(std::string_view S) const;

private:
    struct TKeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view S) const {
            return std::hash<std::string_view>{}(S);
        }
    };
    using THash = std::unordered_map<std::string, int, TKeyHash, std::equal_to<>>;

    int Lookup(const THash& Hash, const std::string& S) const;

    mutable THash FEntryHash;
    mutable THash FNameHash;
    mutable bool FEntryHashValid = false;
    mutable bool FNameHashValid = false;
};
