#pragma once
// One shared copy of each text that many engine items repeat: the names,
// identifiers and values of dimensions. A sheet of fifty thousand cells
// holds three dimensions per cell but only a few hundred distinct texts.

#include <cstddef>
#include <string>
#include <string_view>

// A handle to an immutable text in the process-wide pool. Two handles hold
// the same text exactly when they hold the same pool entry, so comparing
// them is comparing two pointers. The empty text is the null handle and
// takes no entry. Copying a handle counts a reference and never copies the
// text; a text no handle holds any more is dropped by a later sweep of the
// pool. Making a handle from text takes the pool's lock, so handles may be
// made and dropped on several threads.
class TCCSharedText {
public:
    TCCSharedText() noexcept = default;
    explicit TCCSharedText(std::string_view Text);
    TCCSharedText(const TCCSharedText& Other) noexcept;
    TCCSharedText(TCCSharedText&& Other) noexcept : FEntry(Other.FEntry) { Other.FEntry = nullptr; }
    TCCSharedText& operator=(const TCCSharedText& Other) noexcept;
    TCCSharedText& operator=(TCCSharedText&& Other) noexcept;
    ~TCCSharedText();

    const std::string& Text() const;
    bool Empty() const { return FEntry == nullptr; }
    // A hash of the text, the same for every handle to it; 0 for empty.
    std::size_t Hash() const;
    // The same for handles to the same text, different for different texts
    // while both are held: a key that never needs the text compared.
    const void* Identity() const { return FEntry; }

    friend bool operator==(const TCCSharedText& A, const TCCSharedText& B) { return A.FEntry == B.FEntry; }
    friend bool operator==(const TCCSharedText& A, std::string_view B) { return A.Text() == B; }

    struct TEntry;

private:
    TEntry* FEntry = nullptr;
};

namespace CCSharedText {

// The number of distinct texts the pool holds for live handles (a sweep is
// made first), counting the few each thread keeps at hand (the last 64 at
// most); for tests and diagnostics.
std::size_t LiveTexts();

} // namespace CCSharedText
