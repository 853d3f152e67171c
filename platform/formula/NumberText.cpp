/*
 * Turns numbers and cell values into text and reads text back as numbers, both under a given
 * locale. General prints through snprintf and then lays out the significant digits itself. Parse
 * peels off blanks, parentheses, sign and percent, copies the rest into a plain string and hands
 * that to strtod. FromValue chooses by the kind of value and leaves numbers to General.
 */
#include "platform/formula/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace calc::NumberText {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A no-break space is two bytes in UTF-8, so it is compared and removed as a pair, after the
// ordinary blanks.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    while (s.size() >= 2 && s.compare(0, 2, "\xC2\xA0") == 0)
        s.remove_prefix(2);
    while (s.size() >= 2 && s.compare(s.size() - 2, 2, "\xC2\xA0") == 0)
        s.remove_suffix(2);
    return s;
}

} // namespace

std::string General(double X, const Locale& L) {
    // Negative zero equals 0 too, so it never shows as -0. Infinities and NaN must stop here
    // because their printed form has no exponent to split at.
    if (X == 0 || !std::isfinite(X))
        return "0";
    char buf[40];
    // d.dddddddddddddde±x: the 15 significant digits and the exponent.
    std::snprintf(buf, sizeof buf, "%.14e", X);
    std::string_view s(buf);
    const bool negative = s.front() == '-';
    if (negative)
        s.remove_prefix(1);
    const size_t ePos = s.find('e');
    std::string digits;
    for (char c : s.substr(0, ePos))
        if (IsDigit(c))
            digits += c;
    // Taken from the printed text, so rounding is already counted: 999999999999999.9 prints as
    // 1.00000000000000e+15 and goes to the scientific branch.
    const int exponent = std::atoi(std::string(s.substr(ePos + 1)).c_str());
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    if (exponent >= 15 || exponent < -9) {
        out += digits[0];
        if (digits.size() > 1) {
            out += L.DecimalSeparator;
            out.append(digits, 1);
        }
        out += exponent < 0 ? "E-" : "E+";
        const int e = std::abs(exponent);
        if (e < 10)
            out += '0';
        out += std::to_string(e);
        return out;
    }
    if (exponent < 0) {
        out += '0';
        out += L.DecimalSeparator;
        // 0.0012 has exponent -3 and digits 12, so two zeros come before the digits.
        out.append(size_t(-exponent - 1), '0');
        out += digits;
        return out;
    }
    const size_t intDigits = size_t(exponent) + 1;
    // 1200 has exponent 3 and digits 12: four integer places, the last two filled with zeros
    // again.
    if (digits.size() <= intDigits) {
        out += digits;
        out.append(intDigits - digits.size(), '0');
        return out;
    }
    out.append(digits, 0, intDigits);
    out += L.DecimalSeparator;
    out.append(digits, intDigits);
    return out;
}

std::optional<double> Parse(std::string_view Text, const Locale& L) {
    std::string_view s = TrimBlanks(Text);
    bool negative = false;
    bool parenthesised = false;
    // A lone ( does not end in ), so there are at least two characters and the length below cannot
    // wrap.
    if (!s.empty() && s.front() == '(' && s.back() == ')') {
        parenthesised = true;
        s = TrimBlanks(s.substr(1, s.size() - 2));
    }
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        if (parenthesised)
            return std::nullopt;
        negative = s.front() == '-';
        s = TrimBlanks(s.substr(1));
    }
    negative = negative || parenthesised;
    bool percent = false;
    if (!s.empty() && s.back() == '%') {
        percent = true;
        s = TrimBlanks(s.substr(0, s.size() - 1));
    }

    // Rebuilt in the C locale's form for strtod.
    std::string plain;
    size_t i = 0;
    int groupDigits = -1; // digits since the last thousands separator; -1 before any
    size_t intDigits = 0;
    const std::string& sep = L.ThousandsSeparator;
    while (i < s.size()) {
        if (IsDigit(s[i])) {
            plain += s[i++];
            ++intDigits;
            if (groupDigits >= 0)
                ++groupDigits;
            continue;
        }
        // A separator that starts with the decimal separator is left to the fraction part. The
        // first group may have any length, later ones need exactly three digits: 1,23,456 fails at
        // the second separator.
        if (!sep.empty() && s.compare(i, sep.size(), sep) == 0 && sep[0] != L.DecimalSeparator) {
            if (intDigits == 0 || (groupDigits >= 0 && groupDigits != 3))
                return std::nullopt;
            groupDigits = 0;
            i += sep.size();
            continue;
        }
        break;
    }
    // No separator follows the last group, so it is checked here: 1,23 is refused.
    if (groupDigits >= 0 && groupDigits != 3)
        return std::nullopt;
    size_t fracDigits = 0;
    if (i < s.size() && s[i] == L.DecimalSeparator) {
        plain += '.';
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            plain += s[i++];
            ++fracDigits;
        }
    }
    // .5 and 5. are accepted, a lone decimal separator is not.
    if (intDigits + fracDigits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            plain += s[i++];
        size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) {
            plain += s[i++];
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    double v = std::strtod(plain.c_str(), nullptr);
    // An overflow such as 1e999 comes back from strtod as infinity.
    if (!std::isfinite(v))
        return std::nullopt;
    if (percent)
        v /= 100;
    return negative ? -v : v;
}

std::string FromValue(const Value& V, const Locale& L) {
    switch (V.GetKind()) {
    case Value::Kind::Empty:
        return {};
    case Value::Kind::Number:
        return General(V.Number(), L);
    case Value::Kind::Text:
        return V.Text();
    case Value::Kind::Boolean:
        if (L.RussianNames)
            return V.Boolean() ? "ИСТИНА" : "ЛОЖЬ";
        return V.Boolean() ? "TRUE" : "FALSE";
    case Value::Kind::Error:
        return std::string(ErrorText(V.Error(), L.RussianNames));
    }
    return {};
}

} // namespace calc::NumberText
