#pragma once
// Text in files: the system's ANSI code page, byte-order marks, and the
// conversion between a code page's bytes and the UTF-8 the library holds
// (ICU's converters underneath).

#include "platform/rtl/Exceptions.h"

#include <string>
#include <string_view>

class EEncodingError : public Exception {
    using Exception::Exception;
};

// A file that cannot be read or written; the message names the file.
class EFOpenError : public Exception {
    using Exception::Exception;
};
class EFCreateError : public Exception {
    using Exception::Exception;
};

namespace Encoding {

inline constexpr int CP_UTF8 = 65001;
inline constexpr int CP_UTF16LE = 1200;
inline constexpr int CP_UTF16BE = 1201;

// The system's default ANSI code page: what text files without a byte-order
// mark are read in and written in. Windows-1251 until the host sets another
// (one process-wide setting; an unknown page raises EEncodingError "Кодовая
// страница N не поддерживается" and keeps the old one).
int DefaultAnsiCodePage();
void SetDefaultAnsiCodePage(int CodePage);

// The code page a byte-order mark at the start of Bytes names (UTF-8,
// UTF-16 LE or BE), with the mark's length; 0 and 0 without one.
int DetectBOM(std::string_view Bytes, int& BOMLength);

// The text of Bytes: a byte-order mark decides the encoding (and is
// dropped), else CodePage. Bytes the code page does not define become U+FFFD.
std::string DecodeText(std::string_view Bytes, int CodePage = DefaultAnsiCodePage());
// Bytes of a code page (UTF-8 passes as it is), without a byte-order mark.
// Characters the code page cannot hold become "?", as Windows writes them.
std::string ToCodePage(std::string_view Text, int CodePage);
std::string FromCodePage(std::string_view Bytes, int CodePage);

// A whole file's bytes; EFOpenError "Не удалось открыть файл "<name>"" when
// it cannot be read.
std::string ReadFileBytes(const std::string& FileName);
// Replaces the file with Bytes; EFCreateError "Не удалось создать файл
// "<name>"" when it cannot be written (nothing half-written stays under the name).
void WriteFileBytes(const std::string& FileName, std::string_view Bytes);

// A text file read whole (DecodeText of its bytes) ...
std::string ReadTextFile(const std::string& FileName, int CodePage = DefaultAnsiCodePage());
// ... and written in a code page, no byte-order mark; line breaks as given.
void WriteTextFile(const std::string& FileName, std::string_view Text,
                   int CodePage = DefaultAnsiCodePage());

} // namespace Encoding
