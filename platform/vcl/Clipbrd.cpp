/*
 * Keeps the clipboard as an in-memory list of format numbers and byte blocks, owned by one object
 * for the process. Writes go through SetData, where Adding first decides whether the old content
 * goes: at each write while closed, once per outermost Open otherwise. Names of registered formats
 * live in a separate list, and a name's place there gives its number.
 */
#include "platform/vcl/Clipbrd.h"

#include "platform/rtl/StrUtils.h"

#include <algorithm>

namespace {

// GetData returns a reference, so a missing format needs an object that outlives the call.
const std::vector<uint8_t>& NoData() {
    static const std::vector<uint8_t> empty;
    return empty;
}

std::vector<std::string>& RegisteredFormats() {
    static std::vector<std::string> names;
    return names;
}

constexpr uint32_t FirstRegisteredFormat = 0xC000;

} // namespace

void TClipboard::Open() {
    // Only the outermost Open resets the flag, so a nested one keeps what was already written.
    if (FOpenCount++ == 0)
        FEmptied = false;
}

void TClipboard::Close() {
    if (FOpenCount > 0)
        --FOpenCount;
}

void TClipboard::Clear() {
    FEntries.clear();
}

bool TClipboard::HasFormat(uint32_t Format) const {
    return std::any_of(FEntries.begin(), FEntries.end(),
                       [&](const auto& e) { return e.first == Format; });
}

uint32_t TClipboard::Formats(int Index) const {
    if (Index < 0 || Index >= FormatCount())
        return 0;
    return FEntries[static_cast<size_t>(Index)].first;
}

const std::vector<uint8_t>& TClipboard::GetData(uint32_t Format) const {
    for (const auto& e : FEntries)
        if (e.first == Format)
            return e.second;
    return NoData();
}

size_t TClipboard::DataSize(uint32_t Format) const {
    return GetData(Format).size();
}

void TClipboard::Adding() {
    if (FOpenCount == 0) {
        Clear();
        return;
    }
    if (!FEmptied) {
        Clear();
        FEmptied = true;
    }
}

void TClipboard::SetData(uint32_t Format, std::vector<uint8_t> Data) {
    Adding();
    // A format written twice within one Open gets the new block but keeps its place in the order.
    for (auto& e : FEntries)
        if (e.first == Format) {
            e.second = std::move(Data);
            return;
        }
    FEntries.emplace_back(Format, std::move(Data));
}

std::string TClipboard::AsText() const {
    const std::vector<uint8_t>& data = GetData(CF_TEXT);
    return std::string(data.begin(), data.end());
}

void TClipboard::SetAsText(const std::string& Value) {
    SetData(CF_TEXT, std::vector<uint8_t>(Value.begin(), Value.end()));
}

TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}

uint32_t RegisterClipboardFormat(const std::string& Name) {
    auto& names = RegisteredFormats();
    // Names are told apart ignoring case, as the system does.
    auto it = std::find_if(names.begin(), names.end(),
                           [&](const std::string& n) { return SameText(n, Name); });
    if (it == names.end())
        it = names.insert(names.end(), Name);
    // Names are only appended, so a number stays good: the third name gives 0xC002.
    return FirstRegisteredFormat + static_cast<uint32_t>(it - names.begin());
}

std::string GetClipboardFormatName(uint32_t Format) {
    const auto& names = RegisteredFormats();
    // The lower bound is tested first, since the unsigned subtraction wraps for smaller numbers.
    if (Format < FirstRegisteredFormat || Format - FirstRegisteredFormat >= names.size())
        return {};
    return names[Format - FirstRegisteredFormat];
}
