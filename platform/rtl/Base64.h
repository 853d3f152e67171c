#pragma once
// Base64 text of bytes, as the XML data type "bin.base64" writes it: the
// standard alphabet, '=' padding, no line breaks.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

std::string EncodeBase64(std::span<const uint8_t> bytes);
std::string EncodeBase64(std::string_view bytes);

// Whitespace (blanks, tabs, CR/LF line breaks) is ignored and missing padding
// is accepted; any other character outside the alphabet, misplaced padding or
// a truncated final group raises EConvertError.
std::vector<uint8_t> DecodeBase64(std::string_view text);
