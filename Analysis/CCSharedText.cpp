#include "Analysis/CCSharedText.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <unordered_set>

struct TCCSharedText::TEntry {
    TEntry(std::string_view AText, std::size_t AHash) : Text(AText), Hash(AHash) {}
    const std::string Text;
    const std::size_t Hash;
    // Handles only; the pool's own pointer is not counted. An entry at 0 is
    // revived by the next handle made from its text, or freed by a sweep:
    // both happen under the pool's lock, and a handle is only ever copied
    // from one that still counts, so nothing can see an entry being freed.
    std::atomic<std::size_t> Refs{0};
};

namespace {

using TEntry = TCCSharedText::TEntry;

struct TEntryHash {
    using is_transparent = void;
    std::size_t operator()(const TEntry* E) const { return E->Hash; }
    std::size_t operator()(std::string_view S) const { return std::hash<std::string_view>{}(S); }
};

struct TEntryEqual {
    using is_transparent = void;
    static std::string_view View(const TEntry* E) { return E->Text; }
    static std::string_view View(std::string_view S) { return S; }
    template <class A, class B> bool operator()(const A& X, const B& Y) const { return View(X) == View(Y); }
};

class TPool {
public:
    TEntry* Acquire(std::string_view Text, std::size_t Hash) {
        const std::lock_guard<std::mutex> Guard(FLock);
        auto Found = FEntries.find(Text);
        if (Found == FEntries.end()) {
            if (FEntries.size() >= FSweepAt)
                SweepLocked();
            Found = FEntries.insert(new TEntry(Text, Hash)).first;
        }
        (*Found)->Refs.fetch_add(1, std::memory_order_relaxed);
        return *Found;
    }

    std::size_t Live() {
        const std::lock_guard<std::mutex> Guard(FLock);
        SweepLocked();
        return FEntries.size();
    }

private:
    // Dropped texts wait here until the pool has doubled since the last
    // sweep, so a sweep costs a constant time per text made.
    void SweepLocked() {
        for (auto It = FEntries.begin(); It != FEntries.end();) {
            if ((*It)->Refs.load(std::memory_order_acquire) != 0) {
                ++It;
                continue;
            }
            delete *It;
            It = FEntries.erase(It);
        }
        FSweepAt = std::max<std::size_t>(kFirstSweep, FEntries.size() * 2);
    }

    static constexpr std::size_t kFirstSweep = 4096;
    std::mutex FLock;
    std::unordered_set<TEntry*, TEntryHash, TEntryEqual> FEntries;
    std::size_t FSweepAt = kFirstSweep;
};

// Never destroyed: handles in static objects may outlive any order of
// destruction at exit.
TPool& Pool() {
    static TPool* const Instance = new TPool;
    return *Instance;
}

void Release(TEntry* Entry) {
    if (Entry)
        Entry->Refs.fetch_sub(1, std::memory_order_acq_rel);
}

void Retain(TEntry* Entry) {
    if (Entry)
        Entry->Refs.fetch_add(1, std::memory_order_relaxed);
}

// The texts this thread made last, by hash: a sheet's cells repeat a few
// texts over and over, and a hit takes no lock. Each slot holds a handle, so
// its entry cannot be swept while it is cached.
struct TRecent {
    static constexpr std::size_t kSlots = 64;
    TCCSharedText Slots[kSlots];
};

} // namespace

TCCSharedText::TCCSharedText(std::string_view Text) {
    if (Text.empty())
        return;
    thread_local TRecent Recent;
    const std::size_t Hash = TEntryHash{}(Text);
    TCCSharedText& Slot = Recent.Slots[Hash % TRecent::kSlots];
    if (Slot.FEntry && Slot.FEntry->Hash == Hash && Slot.FEntry->Text == Text) {
        FEntry = Slot.FEntry;
        Retain(FEntry);
        return;
    }
    FEntry = Pool().Acquire(Text, Hash);
    Slot = *this;
}

TCCSharedText::TCCSharedText(const TCCSharedText& Other) noexcept : FEntry(Other.FEntry) {
    Retain(FEntry);
}

TCCSharedText& TCCSharedText::operator=(const TCCSharedText& Other) noexcept {
    if (FEntry != Other.FEntry) {
        Retain(Other.FEntry);
        Release(FEntry);
        FEntry = Other.FEntry;
    }
    return *this;
}

TCCSharedText& TCCSharedText::operator=(TCCSharedText&& Other) noexcept {
    if (this != &Other) {
        Release(FEntry);
        FEntry = Other.FEntry;
        Other.FEntry = nullptr;
    }
    return *this;
}

TCCSharedText::~TCCSharedText() {
    Release(FEntry);
}

const std::string& TCCSharedText::Text() const {
    static const std::string Empty;
    return FEntry ? FEntry->Text : Empty;
}

std::size_t TCCSharedText::Hash() const {
    return FEntry ? FEntry->Hash : 0;
}

std::size_t CCSharedText::LiveTexts() {
    return Pool().Live();
}
