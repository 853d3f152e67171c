#include "platform/excel/XlsxError.h"

#include <algorithm>

namespace XlsxError {

std::string AtOffset(std::string_view Part, std::string_view Text, std::ptrdiff_t Offset,
                     std::string_view What)
{
    std::string Message(Part);
    if (Offset >= 0) {
        const std::size_t End = std::min(static_cast<std::size_t>(Offset), Text.size());
        const std::string_view Before = Text.substr(0, End);
        const std::size_t Line = 1 + static_cast<std::size_t>(std::count(Before.begin(), Before.end(), '\n'));
        const std::size_t LineStart = Before.rfind('\n');
        const std::size_t Column = LineStart == std::string_view::npos ? End + 1 : End - LineStart;
        Message += ", line " + std::to_string(Line) + ", column " + std::to_string(Column);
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
