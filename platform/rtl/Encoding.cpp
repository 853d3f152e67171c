/*
 * Converts text between code-page bytes and UTF-8 and moves whole files in and out of memory. Both
 * directions go through UTF-16, with an ICU converter opened for one call and closed when its
 * owner goes out of scope. Reading runs from file bytes through byte-order mark detection to
 * decoding; writing encodes first and only then touches the disk. The default ANSI code page is
 * the one piece of shared state, and nothing here locks it.
 */
#include "platform/rtl/Encoding.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace Encoding {

namespace {

// Returns a reference to the function's static, so the getter reads and the setter assigns the
// same variable.
int& AnsiCodePage() {
    static int CodePage = 1251;
    return CodePage;
}

struct TConverterClose {
    void operator()(UConverter* C) const { ucnv_close(C); }
};
using TConverter = std::unique_ptr<UConverter, TConverterClose>;

// Builds the name ICU is asked for: 1251 gives "windows-1251", while 866, outside the 1250 to 1258
// range, gives "cp866". Whether such a page exists is left to ucnv_open.
std::string ConverterName(int CodePage) {
    switch (CodePage) {
    case CP_UTF8:
        return "UTF-8";
    case CP_UTF16LE:
        return "UTF-16LE";
    case CP_UTF16BE:
        return "UTF-16BE";
    default:
        break;
    }
    if (CodePage >= 1250 && CodePage <= 1258)
        return "windows-" + std::to_string(CodePage);
    return "cp" + std::to_string(CodePage);
}

[[noreturn]] void Unsupported(int CodePage) {
    throw EEncodingError("Кодовая страница " + std::to_string(CodePage) + " не поддерживается");
}

// Gives back an open converter or throws, so callers need no null check. Zero and negative numbers
// are refused before a name is built from them.
TConverter OpenConverter(int CodePage) {
    if (CodePage <= 0)
        Unsupported(CodePage);
    UErrorCode Error = U_ZERO_ERROR;
    TConverter Converter(ucnv_open(ConverterName(CodePage).c_str(), &Error));
    if (U_FAILURE(Error) || !Converter)
        Unsupported(CodePage);
    // Windows writes "?" for what a code page cannot hold.
    Error = U_ZERO_ERROR;
    // The outcome of this call is not checked: a converter that refuses a one-byte "?" is still
    // returned, with the substitute it had.
    ucnv_setSubstChars(Converter.get(), "?", 1, &Error);
    return Converter;
}

// Works in two passes: the first, with no buffer, only measures, and the second fills a string of
// exactly that length. Malformed UTF-8 does not throw; it becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view Text) {
    UErrorCode Error = U_ZERO_ERROR;
    int32_t Length = 0;
    u_strFromUTF8WithSub(nullptr, 0, &Length, Text.data(), static_cast<int32_t>(Text.size()),
                         0xFFFD, nullptr, &Error);
    std::u16string Result(static_cast<size_t>(Length), u'\0');
    // The measuring pass ends with a buffer-overflow error for non-empty text, and ICU functions
    // return at once when handed a failure code, so it must be cleared before the second pass.
    Error = U_ZERO_ERROR;
    u_strFromUTF8WithSub(Result.data(), Length, &Length, Text.data(),
                         static_cast<int32_t>(Text.size()), 0xFFFD, nullptr, &Error);
    // An exactly filled buffer leaves no room for a terminator; ICU reports that as a warning,
    // which U_FAILURE does not count.
    if (U_FAILURE(Error))
        throw EEncodingError("Текст не переводится в UTF-16");
    return Result;
}

// The same measure-then-fill scheme in the other direction; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view Text) {
    UErrorCode Error = U_ZERO_ERROR;
    int32_t Length = 0;
    u_strToUTF8WithSub(nullptr, 0, &Length, Text.data(), static_cast<int32_t>(Text.size()), 0xFFFD,
                       nullptr, &Error);
    std::string Result(static_cast<size_t>(Length), '\0');
    Error = U_ZERO_ERROR;
    u_strToUTF8WithSub(Result.data(), Length, &Length, Text.data(),
                       static_cast<int32_t>(Text.size()), 0xFFFD, nullptr, &Error);
    if (U_FAILURE(Error))
        throw EEncodingError("Текст не переводится в UTF-8");
    return Result;
}

} // namespace

int DefaultAnsiCodePage() {
    return AnsiCodePage();
}

void SetDefaultAnsiCodePage(int CodePage) {
    // Opened only as a test and closed at once. It has to come before the assignment, so that a
    // throw leaves the old setting in place.
    OpenConverter(CodePage);
    AnsiCodePage() = CodePage;
}

int DetectBOM(std::string_view Bytes, int& BOMLength) {
    if (Bytes.starts_with("\xEF\xBB\xBF")) {
        BOMLength = 3;
        return CP_UTF8;
    }
    if (Bytes.starts_with("\xFF\xFE")) {
        BOMLength = 2;
        return CP_UTF16LE;
    }
    if (Bytes.starts_with("\xFE\xFF")) {
        BOMLength = 2;
        return CP_UTF16BE;
    }
    // Zero is free to mean "no mark", as it is not a page OpenConverter accepts; DecodeText relies
    // on that.
    BOMLength = 0;
    return 0;
}

// UTF-8 input also makes the trip through UTF-16, which replaces malformed sequences with U+FFFD,
// so the result is well-formed UTF-8.
std::string FromCodePage(std::string_view Bytes, int CodePage) {
    if (CodePage == CP_UTF8)
        return Utf16ToUtf8(Utf8ToUtf16(Bytes));
    TConverter Converter = OpenConverter(CodePage);
    UErrorCode Error = U_ZERO_ERROR;
    const int32_t Length = ucnv_toUChars(Converter.get(), nullptr, 0, Bytes.data(),
                                         static_cast<int32_t>(Bytes.size()), &Error);
    std::u16string Wide(static_cast<size_t>(Length), u'\0');
    Error = U_ZERO_ERROR;
    ucnv_toUChars(Converter.get(), Wide.data(), Length, Bytes.data(),
                  static_cast<int32_t>(Bytes.size()), &Error);
    if (U_FAILURE(Error))
        throw EEncodingError("Текст не читается в кодовой странице " + std::to_string(CodePage));
    return Utf16ToUtf8(Wide);
}

// Text is widened first whatever the target page, so malformed UTF-8 is already U+FFFD when the
// converter sees it.
std::string ToCodePage(std::string_view Text, int CodePage) {
    const std::u16string Wide = Utf8ToUtf16(Text);
    if (CodePage == CP_UTF8)
        return Utf16ToUtf8(Wide);
    TConverter Converter = OpenConverter(CodePage);
    UErrorCode Error = U_ZERO_ERROR;
    const int32_t Length = ucnv_fromUChars(Converter.get(), nullptr, 0, Wide.data(),
                                           static_cast<int32_t>(Wide.size()), &Error);
    std::string Result(static_cast<size_t>(Length), '\0');
    Error = U_ZERO_ERROR;
    ucnv_fromUChars(Converter.get(), Result.data(), Length, Wide.data(),
                    static_cast<int32_t>(Wide.size()), &Error);
    if (U_FAILURE(Error))
        throw EEncodingError("Текст не записывается в кодовой странице " +
                             std::to_string(CodePage));
    return Result;
}

std::string DecodeText(std::string_view Bytes, int CodePage) {
    int BOMLength = 0;
    const int Marked = DetectBOM(Bytes, BOMLength);
    // With a mark, CodePage is ignored: EF BB BF followed by "a" drops three bytes and decodes "a"
    // as UTF-8 even if 1251 was asked for.
    return FromCodePage(Bytes.substr(static_cast<size_t>(BOMLength)),
                        Marked != 0 ? Marked : CodePage);
}

std::string ReadFileBytes(const std::string& FileName) {
    std::ifstream In(FileName, std::ios::binary);
    if (!In)
        throw EFOpenError("Не удалось открыть файл \"" + FileName + "\"");
    std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    if (In.bad())
        throw EFOpenError("Не удалось открыть файл \"" + FileName + "\"");
    return Bytes;
}

void WriteFileBytes(const std::string& FileName, std::string_view Bytes) {
    // Written beside the file and renamed over it, so a failed write leaves
    // the old file (or none) rather than a torn one.
    const std::string Temp = FileName + ".tmp";
    bool Written = false;
    {
        std::ofstream Out(Temp, std::ios::binary | std::ios::trunc);
        if (Out) {
            Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
            // Closed explicitly before the check, because buffered bytes may reach the disk only
            // here and a full disk would otherwise go unnoticed.
            Out.close();
            Written = !Out.fail();
        }
    }
    std::error_code Error;
    if (Written)
        std::filesystem::rename(Temp, FileName, Error);
    if (!Written || Error) {
        // Reuses Error, since the decision to throw is already made; a failed removal is ignored.
        std::filesystem::remove(Temp, Error);
        throw EFCreateError("Не удалось создать файл \"" + FileName + "\"");
    }
}

std::string ReadTextFile(const std::string& FileName, int CodePage) {
    return DecodeText(ReadFileBytes(FileName), CodePage);
}

void WriteTextFile(const std::string& FileName, std::string_view Text, int CodePage) {
    // The conversion finishes before WriteFileBytes starts, so an unsupported page throws with the
    // file untouched.
    WriteFileBytes(FileName, ToCodePage(Text, CodePage));
}

} // namespace Encoding
