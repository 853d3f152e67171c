#pragma once
// A hashed index from a key to the items of one engine list that carry it.

#include <cstddef>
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
        TBucket& Bucket = FBuckets[Key];
        const TEntry Entry{Sequence, Item};
        if (!Bucket.First.Item) {
            Bucket.First = Entry;
            return;
        }
        if (Bucket.First.Sequence > Sequence) {
            Bucket.More.insert(Bucket.More.begin(), Bucket.First);
            Bucket.First = Entry;
            return;
        }
        auto Place = Bucket.More.end();
        // Appends come last; only an item re-keyed in place goes further in.
        while (Place != Bucket.More.begin() && (Place - 1)->Sequence > Sequence)
            --Place;
        Bucket.More.insert(Place, Entry);
    }

    // Removes Item from the key it was added under.
    void Remove(const TKey& Key, const TItem* Item) {
        const auto Found = FBuckets.find(Key);
        if (Found == FBuckets.end())
            return;
        TBucket& Bucket = Found->second;
        if (Bucket.First.Item == Item) {
            if (Bucket.More.empty()) {
                FBuckets.erase(Found);
                return;
            }
            Bucket.First = Bucket.More.front();
            Bucket.More.erase(Bucket.More.begin());
            return;
        }
        for (auto It = Bucket.More.begin(); It != Bucket.More.end(); ++It)
            if (It->Item == Item) {
                Bucket.More.erase(It);
                break;
            }
    }

    // The first item in list order under Key, or null.
    template <class K> TItem* First(const K& Key) const {
        const auto Found = FBuckets.find(Key);
        return Found == FBuckets.end() ? nullptr : Found->second.First.Item;
    }

    // Every item under Key, in list order.
    template <class K> std::vector<TItem*> All(const K& Key) const {
        std::vector<TItem*> Result;
        const auto Found = FBuckets.find(Key);
        if (Found == FBuckets.end())
            return Result;
        const TBucket& Bucket = Found->second;
        Result.reserve(1 + Bucket.More.size());
        Result.push_back(Bucket.First.Item);
        for (const TEntry& Entry : Bucket.More)
            Result.push_back(Entry.Item);
        return Result;
    }

    // Room for Count keys, so that indexing a list of known size does not rehash.
    void Reserve(std::size_t Count) { FBuckets.reserve(Count); }
    void Clear() { FBuckets.clear(); }

private:
    struct TEntry {
        uint64_t Sequence = 0;
        TItem* Item = nullptr;
    };
    // Most keys have one item, kept in the bucket itself; the rest follow in
    // More, in list order. A bucket in the map is never empty.
    struct TBucket {
        TEntry First;
        std::vector<TEntry> More;
    };
    std::unordered_map<TKey, TBucket, THash, TEqual> FBuckets;
};
