#pragma once
// The process clipboard: data blocks by format number, as the system's
// clipboard keeps them. Text is kept as UTF-8 bytes under CF_TEXT.

#include "platform/rtl/System.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline constexpr uint32_t CF_TEXT = 1;
inline constexpr uint32_t CF_BITMAP = 2;
inline constexpr uint32_t CF_OEMTEXT = 7;
inline constexpr uint32_t CF_UNICODETEXT = 13;
inline constexpr uint32_t CF_LOCALE = 16;

// The clipboard's content: one block of bytes per format, formats in the
// order they were first set. One per process (Clipboard()); references to
// its blocks are invalidated by any change.
//
// Open and Close nest. While it is open, the first SetData empties the
// clipboard and later ones add formats beside it, so formats written between
// Open and Close form the new content together; a SetData or SetAsText
// outside Open replaces the whole content.
class TClipboard : public TPersistent {
public:
    std::string ClassName() const override { return "TClipboard"; }

    void Open();
    // Unbalanced Close calls are ignored.
    void Close();
    bool IsOpen() const { return FOpenCount > 0; }
    // Removes every format.
    void Clear();

    bool HasFormat(uint32_t Format) const;
    int FormatCount() const { return static_cast<int>(FEntries.size()); }
    // The format at Index in the clipboard's order; 0 on a bad index.
    uint32_t Formats(int Index) const;

    // The block of Format; empty when the clipboard has none.
    const std::vector<uint8_t>& GetData(uint32_t Format) const;
    void SetData(uint32_t Format, std::vector<uint8_t> Data);
    // Byte size of Format's block (0 when absent).
    size_t DataSize(uint32_t Format) const;

    // The CF_TEXT block as text; empty without one.
    std::string AsText() const;
    void SetAsText(const std::string& Value);

private:
    void Adding();

    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> FEntries;
    int FOpenCount = 0;
    bool FEmptied = false;
};

TClipboard& Clipboard();

// A number for a named format: the same name (in any case) gives the same number, from
// 0xC000 upwards.
uint32_t RegisterClipboardFormat(const std::string& Name);
// The name a registered format was given; empty for others.
std::string GetClipboardFormatName(uint32_t Format);
