#pragma once
// A hashed index from a key to the items of one engine list that carry it.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

// Each key's items in list order: the list numbers its items in the order it
// appends them, never reorders them, and hands that number in with every item.
// Owned by its list, which adds every item it appends, removes every item it
// deletes and moves an item whose key changes; holds pointers, owns nothing.
// Lookups take any type that Hash and Equal accept beside TKey.
template <class TKey, class TItem, class THash = std::hash<TKey>, class TEqual = std::equal_to<>>
class TCCItemIndex {
public:
    void Add(const TKey& Key, uint64_t Sequence, TItem* Item) {
        std::vector<TEntry>& Bucket = FBuckets[Key];
        auto Place = Bucket.end();
        // Appends come last; only an item re-keyed in place goes further in.
        while (Place != Bucket.begin() && (Place - 1)->Sequence > Sequence)
            --Place;
        Bucket.insert(Place, TEntry{Sequence, Item});
    }

    // Removes Item from the key it was added under.
    void Remove(const TKey& Key, const TItem* Item) {
        const auto Found = FBuckets.find(Key);
        if (Found == FBuckets.end())
            return;
        std::vector<TEntry>& Bucket = Found->second;
        for (auto It = Bucket.begin(); It != Bucket.end(); ++It)
            if (It->Item == Item) {
                Bucket.erase(It);
                break;
            }
        if (Bucket.empty())
            FBuckets.erase(Found);
    }

    // The first item in list order under Key, or null.
    template <class K> TItem* First(const K& Key) const {
        const auto Found = FBuckets.find(Key);
        return Found == FBuckets.end() ? nullptr : Found->second.front().Item;
    }

    // Every item under Key, in list order.
    template <class K> std::vector<TItem*> All(const K& Key) const {
        std::vector<TItem*> Result;
        const auto Found = FBuckets.find(Key);
        if (Found == FBuckets.end())
            return Result;
        Result.reserve(Found->second.size());
        for (const TEntry& Entry : Found->second)
            Result.push_back(Entry.Item);
        return Result;
    }

    void Clear() { FBuckets.clear(); }

private:
    struct TEntry {
        uint64_t Sequence;
        TItem* Item;
    };
    std::unordered_map<TKey, std::vector<TEntry>, THash, TEqual> FBuckets;
};
