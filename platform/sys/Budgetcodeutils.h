#pragma once
// Budget-classification codes: the code mask of each classification, the
// display of a code with its group separators, and the zero code.
//
// A mask is a pattern of digit positions ("0") and separators (anything
// else, usually "."): the income code mask "0.00.00000.00.0000.000" shows
// the code 10102010011000110 as 1.01.02010.01.1000.110 (its chief
// administrator is a classification of its own, KADMD). The table of masks
// is process-wide; the host (or a test) may replace it.

#include "platform/rtl/Variant.h"

#include <string>

namespace Budgetcodeutils {

// The mask of a classification ("KD", "KFSR", ...; names ignore case);
// empty for one the table does not hold.
std::string GetCodeMask(const std::string& Classification);
// Sets (an empty Mask removes) one classification's mask.
void SetCodeMask(const std::string& Classification, const std::string& Mask);
// Puts the built-in table back.
void ResetCodeMasks();

// The code laid into the mask: its characters, with any separators it
// already has dropped, fill the digit positions in order and the mask's
// separators stand between them. A short code is completed with FillChar
// when Complete is set, otherwise the text ends after its last character
// (a separator right after it is left out). A code with more characters
// than the mask has positions does not fit it and is shown as it is, not
// shifted through the groups. An empty code gives empty text, an empty mask the
// code unchanged. Only the first character of FillChar counts ("0" when empty).
std::string FormatCodeWithDots(const std::string& Mask, const std::string& Code,
                               const std::string& FillChar = "0", bool Complete = true);
inline std::string FormatCodeWithDots(const std::string& Mask, const char* Code,
                                      const std::string& FillChar = "0", bool Complete = true) {
    return FormatCodeWithDots(Mask, std::string(Code != nullptr ? Code : ""), FillChar, Complete);
}
// The same for a variant: Null and Empty stay as they are, anything else is
// taken as text and gives text.
Variant FormatCodeWithDots(const std::string& Mask, const Variant& Code,
                           const std::string& FillChar, bool Complete);

// FillChar once per digit position of the mask (the stored form of a zero code).
std::string GetZeroCode(const std::string& Mask, const std::string& FillChar = "0");

// The display of a code of a classification kind: trimmed and laid into the
// kind's mask, completed with "0"; a kind without a mask shows the code as it is.
std::string GetFormattedCode(const std::string& Kind, const std::string& Code);

} // namespace Budgetcodeutils
