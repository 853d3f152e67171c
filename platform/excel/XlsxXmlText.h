#pragma once
// The text of the parts this layer writes: escaping, the file's escapes for
// characters XML cannot carry, numbers.
//
// Everything appended is well-formed XML 1.0 whatever the input: malformed
// UTF-8 becomes U+FFFD, control characters XML forbids are dropped from names,
// formulas and attributes (string values keep them through the file's
// "_xHHHH_" escapes instead).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace XlsxXmlText {

// Element text: "&", "<", ">" escaped, CR as "&#13;" so it survives reading.
void AppendText(std::string& Out, std::string_view Text);
// ` Name="Value"` with the value escaped (quotes, tabs and line breaks as references).
void AppendAttribute(std::string& Out, std::string_view Name, std::string_view Value);
void AppendAttribute(std::string& Out, std::string_view Name, int64_t Value);

// A string value of a cell: characters XML cannot carry (and CR) as "_xHHHH_",
// a literal "_xHHHH_" of the text guarded as "_x005F_xHHHH_", then as AppendText.
void AppendStringValue(std::string& Out, std::string_view Text);
// The text of a string value from the file, "_xHHHH_" escapes resolved.
std::string DecodeStringValue(std::string_view Text);
// Whether the value needs xml:space="preserve" to keep its blanks.
bool NeedsSpacePreserved(std::string_view Text);

// The offset of the first character in Text that XML 1.0 does not allow (a
// control character other than tab, line feed and carriage return, U+FFFE,
// U+FFFF) or that is not well-formed UTF-8; npos when there is none.
std::size_t FirstNonXmlCharacter(std::string_view Text);

// The shortest text that reads back as Value ("0.1", "1E+20"). Value must be finite.
void AppendNumber(std::string& Out, double Value);

} // namespace XlsxXmlText
