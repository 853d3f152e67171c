/*
 * Renders a value through a spreadsheet format code such as "#,##0.00;(0)" or "dd.mm.yyyy". Apply
 * splits the code at its semicolons, parses up to four sections into lists of items, and picks one
 * by the value's sign or by its being text. The chosen section then goes to the date, number or
 * text formatter, which walks the items in order and appends what each one shows. The Has flags
 * set while parsing decide which formatter runs. Numbers reach the formatters as magnitudes, with
 * the minus sign passed separately. No state outlives a call.
 */
#include "platform/formula/NumberFormat.h"

#include "platform/formula/Arithmetic.h"
#include "platform/formula/NumberText.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace calc::NumberFormat {

namespace {

enum class ItemKind : uint8_t {
    Literal,
    Digit, // Text: "0", "#" or "?"
    Point, // the decimal point
    Group, // a thousands separator
    Percent,
    Exponent,  // Text: "+" or "-"
    TextValue, // @
    General,
    Date, // Text: the code, lower case Latin ("yyyy", "mm", "d", "h", "s", "ampm")
};

// One element of a parsed section. Text holds what the kind needs later: the placeholder
// character, the literal's text, the exponent's sign or the date code.
struct Item {
    ItemKind Kind;
    std::string Text;
};

// The items stay in source order, because the formatters print in that order and tell integer,
// fraction and exponent digits apart by position. ParseSection sets the flags as it adds items of
// the matching kind.
struct Section {
    std::vector<Item> Items;
    bool HasDate = false;
    bool HasDigits = false;
    bool HasText = false;
    bool HasGeneral = false;
};

bool StartsNoCase(std::string_view s, size_t i, std::string_view w) {
    return i + w.size() <= s.size() && SameText(s.substr(i, w.size()), w);
}

// One code point of s at i as text, i moved past it.
std::string TakeChar(std::string_view s, size_t& i) {
    size_t start = i;
    Utf8Next(s, i);
    return std::string(s.substr(start, i - start));
}

// The Latin date letter a character stands for, 0 when none.
char DateLetter(const std::string& ch, bool Russian) {
    if (ch.size() == 1) {
        // Setting bit 0x20 folds ASCII upper case to lower, so 'Y' and 'y' both match. Latin
        // letters count under either language; the Cyrillic ones below only with Russian names.
        const char c = char(ch[0] | 0x20);
        if (c == 'y' || c == 'm' || c == 'd' || c == 'h' || c == 's')
            return c;
        return 0;
    }
    if (!Russian)
        return 0;
    const std::string up = AnsiUpperCase(ch);
    if (up == "Г")
        return 'y';
    if (up == "М")
        return 'm';
    if (up == "Д")
        return 'd';
    if (up == "Ч")
        return 'h';
    if (up == "С")
        return 's';
    return 0;
}

// Cuts at semicolons that are not quoted, escaped or inside brackets, and leaves the pieces
// unparsed. The last piece is added even when empty, so the result has at least one element and
// Apply may use sections[0] unchecked.
std::vector<std::string_view> SplitSections(std::string_view f) {
    std::vector<std::string_view> out;
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (quoted) {
            quoted = c != '"';
            continue;
        }
        if (c == '"')
            quoted = true;
        else if (c == '\\' || c == '_' || c == '*')
            ++i;
        else if (c == '[') {
            while (i < f.size() && f[i] != ']')
                ++i;
        } else if (c == ';') {
            out.push_back(f.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(f.substr(start));
    return out;
}

// Tries the multi-character codes and marks first, then the date letters, and takes whatever is
// left as literal text. The order matters: "AM/PM" has to be recognised before its M could be read
// as a month.
Section ParseSection(std::string_view f, const Locale& L) {
    Section s;
    const bool russian = L.RussianNames;
    bool afterPoint = false;
    size_t i = 0;
    // Neighbouring literals are merged into one item.
    auto literal = [&](std::string t) {
        if (!s.Items.empty() && s.Items.back().Kind == ItemKind::Literal)
            s.Items.back().Text += t;
        else
            s.Items.push_back({ItemKind::Literal, std::move(t)});
    };
    while (i < f.size()) {
        const char c = f[i];
        if (c == '"') {
            size_t end = f.find('"', i + 1);
            // A quote left open runs to the end of the section; i then lands one past the end,
            // which also stops the loop.
            if (end == std::string_view::npos)
                end = f.size();
            literal(std::string(f.substr(i + 1, end - i - 1)));
            i = end + 1;
            continue;
        }
        if (c == '\\' && i + 1 < f.size()) {
            ++i;
            literal(TakeChar(f, i));
            continue;
        }
        // An underscore asks for a gap as wide as the next character; in plain text that becomes
        // one blank.
        if (c == '_' && i + 1 < f.size()) {
            ++i;
            TakeChar(f, i);
            literal(" ");
            continue;
        }
        // The fill character after '*' is consumed and prints nothing, since a text result has no
        // cell width to fill.
        if (c == '*' && i + 1 < f.size()) {
            ++i;
            TakeChar(f, i);
            continue;
        }
        if (c == '[') {
            size_t end = f.find(']', i);
            i = end == std::string_view::npos ? f.size() : end + 1;
            continue;
        }
        if (StartsNoCase(f, i, "General") || (russian && StartsNoCase(f, i, "Основной"))) {
            s.Items.push_back({ItemKind::General, {}});
            s.HasGeneral = true;
            i += StartsNoCase(f, i, "General") ? 7 : std::string_view("Основной").size();
            continue;
        }
        if (StartsNoCase(f, i, "AM/PM")) {
            s.Items.push_back({ItemKind::Date, "ampm"});
            s.HasDate = true;
            i += 5;
            continue;
        }
        if (c == '0' || c == '#' || c == '?') {
            s.Items.push_back({ItemKind::Digit, std::string(1, c)});
            s.HasDigits = true;
            ++i;
            continue;
        }
        // Only the first separator becomes a Point; later ones are literals. In "dd.mm.yyyy" under
        // the English locale the first dot is a Point and the second a literal, which is why
        // FormatDate prints Point items too.
        if (c == L.DecimalSeparator && !afterPoint) {
            s.Items.push_back({ItemKind::Point, std::string(1, c)});
            afterPoint = true;
            ++i;
            continue;
        }
        const bool groupChar = russian ? (c == ' ' || f.compare(i, 2, "\xC2\xA0") == 0) : c == ',';
        if (groupChar && !afterPoint && s.HasDigits) {
            // The no-break space takes two bytes in UTF-8; the blank and the comma take one.
            const size_t size = (c == ' ' || c == ',') ? 1 : 2;
            s.Items.push_back({ItemKind::Group, std::string(f.substr(i, size))});
            i += size;
            continue;
        }
        if (c == '%') {
            // Two items on purpose: Percent makes FormatNumber multiply by 100 and prints nothing
            // itself, while the literal shows the sign at its place.
            s.Items.push_back({ItemKind::Percent, {}});
            literal("%");
            ++i;
            continue;
        }
        if ((c == 'E' || c == 'e') && i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-') &&
            s.HasDigits) {
            s.Items.push_back({ItemKind::Exponent, std::string(1, f[i + 1])});
            i += 2;
            continue;
        }
        if (c == '@') {
            s.Items.push_back({ItemKind::TextValue, {}});
            s.HasText = true;
            ++i;
            continue;
        }
        size_t at = i;
        std::string ch = TakeChar(f, at);
        if (char d = DateLetter(ch, russian)) {
            std::string code;
            size_t j = i;
            // Gathers a run of the same date letter into one code. Since DateLetter returns the
            // Latin letter, "ГГГГ" and "yyyy" both give the code "yyyy".
            while (j < f.size()) {
                size_t k = j;
                std::string next = TakeChar(f, k);
                if (DateLetter(next, russian) != d)
                    break;
                code += d;
                j = k;
            }
            s.Items.push_back({ItemKind::Date, code});
            s.HasDate = true;
            i = j;
            continue;
        }
        literal(std::move(ch));
        i = at;
    }
    // "m" after hours or before seconds is minutes.
    auto dateBefore = [&](size_t k) -> char {
        for (size_t j = k; j-- > 0;)
            if (s.Items[j].Kind == ItemKind::Date)
                return s.Items[j].Text[0];
        return 0;
    };
    auto dateAfter = [&](size_t k) -> char {
        for (size_t j = k + 1; j < s.Items.size(); ++j)
            if (s.Items[j].Kind == ItemKind::Date)
                return s.Items[j].Text[0];
        return 0;
    };
    for (size_t k = 0; k < s.Items.size(); ++k) {
        Item& it = s.Items[k];
        // Codes of three or more letters stay months. In "yyyy-mm-dd hh:mm" the first "mm" lies
        // between 'y' and 'd' and stays a month; the second follows 'h' and becomes "nn". This
        // needs the finished list, as a code can depend on the one after it.
        if (it.Kind != ItemKind::Date || it.Text[0] != 'm' || it.Text.size() > 2)
            continue;
        if (dateBefore(k) == 'h' || dateAfter(k) == 's')
            it.Text = it.Text.size() == 1 ? "n" : "nn";
    }
    return s;
}

std::string Pad2(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

constexpr std::array<std::string_view, 12> MonthsEn{
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 12> MonthsRu{"Январь",   "Февраль", "Март",   "Апрель",
                                                    "Май",      "Июнь",    "Июль",   "Август",
                                                    "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
constexpr std::array<std::string_view, 7> DaysEn{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 7> DaysRu{"воскресенье", "понедельник", "вторник", "среда",
                                                 "четверг",     "пятница",     "суббота"};

std::optional<std::string> FormatDate(const Section& s, double x, const Locale& L) {
    // 2958465 is 31 December 9999. The limit .99999 is 86399.136 seconds into that day, so the
    // half second added below still cannot push the date into the year 10000.
    if (x < 0 || x > 2958465.99999)
        return std::nullopt;
    // Day 60 of the spreadsheet is the 29 February 1900 that never was.
    double serial = x < 61 ? x + 1 : x;
    // Half a second turns the cut to whole seconds into rounding, so a time stored slightly under
    // 12:00:00 does not show as 11:59:59. It is added before decoding so that a carry reaches
    // minutes, hours and the date.
    serial += 0.5 / SecsPerDay;
    int year, month, day, hour, minute, second, msec;
    DecodeDateTime(TDateTime(serial), year, month, day, hour, minute, second, msec);
    // Looked up over the whole section beforehand, because the hour code usually stands before the
    // AM/PM that switches it to twelve hours.
    const bool twelve = std::any_of(s.Items.begin(), s.Items.end(), [](const Item& i) {
        return i.Kind == ItemKind::Date && i.Text == "ampm";
    });
    // Index 0 is Sunday, as in the day tables. Serial 2 gives (2 + 6) % 7 = 1, Monday, for 1
    // January 1900.
    const int weekday = int(std::fmod(std::floor(serial) + 6, 7)); // 1899-12-30 was a Saturday
    std::string out;
    for (const Item& it : s.Items) {
        if (it.Kind != ItemKind::Date) {
            // Separators between date parts are plain characters.
            if (it.Kind == ItemKind::Literal || it.Kind == ItemKind::Point ||
                it.Kind == ItemKind::Group)
                out += it.Text;
            continue;
        }
        const std::string& c = it.Text;
        const auto& months = L.RussianNames ? MonthsRu : MonthsEn;
        const auto& days = L.RussianNames ? DaysRu : DaysEn;
        if (c == "ampm") {
            out += hour < 12 ? "AM" : "PM";
        } else if (c[0] == 'y') {
            // One or two letters show the last two digits of the year, three or more show the full
            // year.
            out += c.size() <= 2 ? Pad2(year % 100) : std::to_string(year);
        } else if (c[0] == 'm') {
            if (c.size() == 1)
                out += std::to_string(month);
            else if (c.size() == 2)
                out += Pad2(month);
            else if (c.size() == 3)
                out += Utf8Copy(months[size_t(month - 1)], 0, 3);
            else
                out += months[size_t(month - 1)];
        } else if (c[0] == 'd') {
            if (c.size() == 1)
                out += std::to_string(day);
            else if (c.size() == 2)
                out += Pad2(day);
            else if (c.size() == 3)
                out += Utf8Copy(days[size_t(weekday)], 0, L.RussianNames ? 2 : 3);
            else
                out += days[size_t(weekday)];
        } else if (c[0] == 'h') {
            // Hours 0 and 12 both show as 12, and 13 as 1.
            int h = twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
            out += c.size() == 1 ? std::to_string(h) : Pad2(h);
        } else if (c[0] == 'n') {
            out += c.size() == 1 ? std::to_string(minute) : Pad2(minute);
        } else if (c[0] == 's') {
            out += c.size() == 1 ? std::to_string(second) : Pad2(second);
        }
    }
    return out;
}

// Digits of V rounded to Decimals places: the integer digits (none when
// below 1) and exactly Decimals fraction digits.
void Digits(double V, int Decimals, std::string& Int, std::string& Frac) {
    // Rounded before printing so that ties go away from zero: 2.5 with no decimals becomes 3,
    // where snprintf under the usual rounding mode would give 2.
    const double r = Arithmetic::Round(V, Decimals, Arithmetic::RoundMode::HalfAwayFromZero);
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", Decimals, r);
    std::string_view s(buf);
    const size_t point = s.find('.');
    Int = std::string(s.substr(0, point));
    Frac = point == std::string_view::npos ? "" : std::string(s.substr(point + 1));
    // A lone zero is removed so that the placeholders decide whether it shows: 0.5 is ".5" under
    // "#.0" and "0.5" under "0.0".
    if (Int == "0")
        Int.clear();
}

// Works in three passes: sort the placeholders and collect the scaling, turn the scaled value into
// digit strings and assign them to placeholders, then print the items in order. x is a magnitude
// and Minus tells whether a sign is wanted.
std::string FormatNumber(const Section& s, double x, bool Minus, const Locale& L) {
    if (s.HasGeneral && !s.HasDigits) {
        std::string out;
        for (const Item& it : s.Items) {
            if (it.Kind == ItemKind::General)
                out += NumberText::General(Minus ? -x : x, L);
            else if (it.Kind == ItemKind::Literal)
                out += it.Text;
        }
        return out;
    }
    // The layout: integer placeholders, fraction placeholders, exponent.
    std::vector<size_t> intDigits, fracDigits, expDigits;
    bool grouping = false, point = false;
    int scale = 0, percent = 0;
    size_t exponent = SIZE_MAX;
    for (size_t k = 0; k < s.Items.size(); ++k) {
        const Item& it = s.Items[k];
        switch (it.Kind) {
        case ItemKind::Digit:
            (exponent != SIZE_MAX ? expDigits : point ? fracDigits : intDigits).push_back(k);
            break;
        case ItemKind::Point:
            point = true;
            break;
        case ItemKind::Group: {
            // Between digit placeholders it groups; after the last one it scales.
            bool digitAfter = false;
            // The search ends at the decimal point, so fraction digits do not count. "#,##0"
            // groups, while "0,," scales twice and shows 12300000 as 12.
            for (size_t j = k + 1; j < s.Items.size() && s.Items[j].Kind != ItemKind::Point; ++j)
                digitAfter = digitAfter || s.Items[j].Kind == ItemKind::Digit;
            if (digitAfter)
                grouping = true;
            else
                ++scale;
            break;
        }
        case ItemKind::Percent:
            ++percent;
            break;
        case ItemKind::Exponent:
            exponent = k;
            break;
        default:
            break;
        }
    }
    double v = x * std::pow(100.0, percent) / std::pow(1000.0, scale);
    int exp10 = 0;
    // Zero is left out because its logarithm is minus infinity; it keeps exponent 0.
    if (exponent != SIZE_MAX && v != 0) {
        const int n = std::max<int>(1, int(intDigits.size()));
        exp10 = int(std::floor(std::log10(v)));
        const bool engineering = std::any_of(intDigits.begin(), intDigits.end(),
                                             [&](size_t k) { return s.Items[k].Text == "#"; });
        // The number of integer placeholders, n, sets how many digits stand before the point.
        // "00.0E+00" turns 12345 into 12.345 with exponent 4 - 1 = 3. With a "#" among them the
        // exponent becomes a multiple of n: under "##0.0E+0", 0.012 has exponent -2, floor(-2 / 3)
        // * 3 = -3, and shows as 12.0E-3.
        exp10 = engineering ? int(std::floor(double(exp10) / n)) * n : exp10 - (n - 1);
        v /= std::pow(10.0, exp10);
        // Rounding may carry into another digit: 9.99 shown as 10.0E+00.
        if (Arithmetic::Round(v, int(fracDigits.size()), Arithmetic::RoundMode::HalfAwayFromZero) >=
            std::pow(10.0, n)) {
            v /= 10;
            exp10 += 1;
        }
    }
    std::string intText, fracText;
    Digits(v, int(fracDigits.size()), intText, fracText);

    // Per placeholder, what it shows.
    std::vector<std::string> shown(s.Items.size());
    if (grouping) {
        // One block at the first integer placeholder, grouped by thousands.
        size_t minDigits = 0;
        // The leftmost "0" sets the least number of digits: 1 for "#,##0", 4 for "0,000", which
        // shows 12 as "0,012".
        for (size_t j = 0; j < intDigits.size(); ++j)
            if (s.Items[intDigits[j]].Text == "0") {
                minDigits = intDigits.size() - j;
                break;
            }
        std::string digits = intText;
        if (digits.size() < minDigits)
            digits.insert(0, minDigits - digits.size(), '0');
        std::string grouped;
        for (size_t j = 0; j < digits.size(); ++j) {
            // The separator goes in where a multiple of three digits remains, so groups are
            // counted from the right.
            if (j > 0 && (digits.size() - j) % 3 == 0)
                grouped += L.ThousandsSeparator;
            grouped += digits[j];
        }
        if (!intDigits.empty())
            shown[intDigits.front()] = grouped;
    } else {
        size_t left = intText.size();
        // Filled from the right, one digit per placeholder, and the leftmost takes all that
        // remain. 5551234 under "000-0000" gives "555-1234", and 1234 under "00" splits into "123"
        // and "4". Placeholders without a digit show a zero, a blank or nothing.
        for (size_t j = intDigits.size(); j-- > 0;) {
            const std::string& ph = s.Items[intDigits[j]].Text;
            if (j == 0 && left > 0) {
                shown[intDigits[j]] = intText.substr(0, left);
                left = 0;
            } else if (left > 0) {
                shown[intDigits[j]] = intText.substr(--left, 1);
            } else {
                shown[intDigits[j]] = ph == "0" ? "0" : ph == "?" ? " " : "";
            }
        }
    }
    // Fraction: trailing zeros dropped under "#", blanked under "?".
    size_t keep = fracText.size();
    // Stops at the first "0" placeholder or nonzero digit from the right. Under "0.0##", 1.5 has
    // the digits "500" and keeps one, giving "1.5". The Point item prints regardless, so 3 under
    // "0.##" shows as "3.".
    while (keep > 0 && fracText[keep - 1] == '0' && s.Items[fracDigits[keep - 1]].Text != "0")
        --keep;
    for (size_t j = 0; j < fracDigits.size(); ++j) {
        if (j < keep)
            shown[fracDigits[j]] = fracText.substr(j, 1);
        else
            shown[fracDigits[j]] = s.Items[fracDigits[j]].Text == "?" ? " " : "";
    }
    if (exponent != SIZE_MAX) {
        std::string e = std::to_string(std::abs(exp10));
        if (e.size() < expDigits.size())
            e.insert(0, expDigits.size() - e.size(), '0');
        // "E-" shows a sign for negative exponents only, "E+" for both. The padded exponent goes
        // whole into its first placeholder and the others stay empty.
        shown[exponent] = std::string("E") + (exp10 < 0                       ? "-"
                                              : s.Items[exponent].Text == "+" ? "+"
                                                                              : "");
        if (!expDigits.empty())
            shown[expDigits.front()] = e;
    }

    std::string out;
    // Judged on the digits after rounding, so -0.001 under "0.00" shows "0.00" and not "-0.00".
    const bool zero = intText.find_first_not_of('0') == std::string::npos &&
                      fracText.find_first_not_of('0') == std::string::npos;
    if (Minus && !zero)
        out += '-';
    for (size_t k = 0; k < s.Items.size(); ++k) {
        const Item& it = s.Items[k];
        switch (it.Kind) {
        case ItemKind::Literal:
            out += it.Text;
            break;
        case ItemKind::Point:
            // Taken from the locale; the thousands separator in a grouped block is as well. Group
            // and Percent items fall to the default below and print nothing, their effect being
            // already in the digits.
            out += L.DecimalSeparator;
            break;
        case ItemKind::Digit:
        case ItemKind::Exponent:
            out += shown[k];
            break;
        case ItemKind::General:
            out += NumberText::General(x, L);
            break;
        default:
            break;
        }
    }
    return out;
}

// Puts the text at each "@" and keeps the literals; other items print nothing.
std::string FormatText(const Section& s, const std::string& Text) {
    std::string out;
    for (const Item& it : s.Items) {
        if (it.Kind == ItemKind::TextValue)
            out += Text;
        else if (it.Kind == ItemKind::Literal)
            out += it.Text;
    }
    return out;
}

} // namespace

std::optional<std::string> Apply(const Value& V, std::string_view Format, const Locale& L) {
    if (V.IsError())
        return std::nullopt;
    const std::vector<std::string_view> parts = SplitSections(Format);
    std::vector<Section> sections;
    // Sections past the fourth are ignored.
    for (size_t k = 0; k < parts.size() && k < 4; ++k)
        sections.push_back(ParseSection(parts[k], L));

    std::optional<double> number;
    // An empty value counts as 0, and text that parses as a number under the locale is formatted
    // as that number. Anything else leaves number unset and is treated as text.
    if (V.IsNumber())
        number = V.Number();
    else if (V.IsEmpty())
        number = 0.0;
    else if (V.IsText())
        number = NumberText::Parse(V.Text(), L);
    if (!number) {
        const std::string text = NumberText::FromValue(V, L);
        // Text uses the fourth section when there is one, or a single section containing "@";
        // otherwise it is returned unchanged.
        if (sections.size() == 4)
            return FormatText(sections[3], text);
        if (sections.size() == 1 && sections[0].HasText)
            return FormatText(sections[0], text);
        return text;
    }
    const double x = *number;
    const Section* s = &sections[0];
    bool minus = x < 0;
    // A section for negatives brings its own marking, so the automatic minus is switched off: -5
    // under "0;(0)" gives "(5)". With a single section the minus stays on.
    if (sections.size() >= 2 && x < 0) {
        s = &sections[1];
        minus = false;
    } else if (sections.size() >= 3 && x == 0) {
        s = &sections[2];
    }
    // Date codes win over digit placeholders when a section has both.
    if (s->HasDate)
        return FormatDate(*s, std::fabs(x), L);
    if (!s->HasDigits && !s->HasGeneral) {
        std::string out = minus ? "-" : "";
        return out + FormatText(*s, "");
    }
    return FormatNumber(*s, std::fabs(x), minus, L);
}

} // namespace calc::NumberFormat
