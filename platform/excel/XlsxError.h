#pragma once
// The failure of reading or writing an .xlsx package. The message names the
// part and, where there is one, the line and column in it, so the user can tell
// which file is damaged and where.

#include "platform/rtl/Exceptions.h"

#include <cstddef>
#include <string>
#include <string_view>

class EXlsxError : public Exception {
    using Exception::Exception;
};

namespace XlsxError {

// "<Part>, line L, column C: <What>"; Offset is a byte offset into Text (the
// part's XML), negative when unknown (then the position is left out).
std::string AtOffset(std::string_view Part, std::string_view Text, std::ptrdiff_t Offset,
                     std::string_view What);

// Raises EXlsxError with AtOffset's message.
[[noreturn]] void Raise(std::string_view Part, std::string_view Text, std::ptrdiff_t Offset,
                        std::string_view What);

// Raises EXlsxError with "<Part>: <What>".
[[noreturn]] void Raise(std::string_view Part, std::string_view What);

} // namespace XlsxError
