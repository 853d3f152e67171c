/*
 * Builds messages that locate a problem in a part's text and throws them as EXlsxError; the
 * position is worked out from a byte offset by scanning the text before it.
 */
#include "platform/excel/XlsxError.h"

#include <algorithm>

namespace XlsxError {

std::string AtOffset(std::string_view Part, std::string_view Text, std::ptrdiff_t Offset,
                     std::string_view What)
{
    std::string Message(Part);
    if (Offset >= 0) {
        // An offset past the end is clamped, so the position reported is then the end of the text.
        const std::size_t End = std::min(static_cast<std::size_t>(Offset), Text.size());
        const std::string_view Before = Text.substr(0, End);
        const std::size_t LineNumber = 1 + static_cast<std::size_t>(std::count(Before.begin(), Before.end(), '\n'));
        const std::size_t LineStart = Before.rfind('\n');
        const std::string_view Line = Before.substr(LineStart == std::string_view::npos ? 0 : LineStart + 1);
        // Columns count characters, not the bytes of their UTF-8.
        const std::size_t Column =
            1 + static_cast<std::size_t>(std::count_if(Line.begin(), Line.end(), [](char C) {
                return (static_cast<unsigned char>(C) & 0xC0) != 0x80;
            }));
        Message += ", line " + std::to_string(LineNumber) + ", column " + std::to_string(Column);
    }
    Message += ": ";
    Message += What;
    return Message;
}

void Raise(std::string_view Part, std::string_view Text, std::ptrdiff_t Offset, std::string_view What)
{
    throw EXlsxError(AtOffset(Part, Text, Offset, What));
}

void Raise(std::string_view Part, std::string_view What)
{
    throw EXlsxError(std::string(Part) + ": " + std::string(What));
}

} // namespace XlsxError
