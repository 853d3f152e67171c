/*
 * Turns cell values into display text and keeps track of which formatting belongs to which cell. A
 * TCCCellPropertyFormat rounds, groups and decorates a number by working on its digits, and a
 * TCCPropertyRec joins such a format with a font, alignments and free name=value parameters. A
 * TCCCellProperty binds one cell to a record, which several bindings may share until one of them
 * asks for it through PropertyRec. TCCCellProperties holds the bindings and an index from cell to
 * binding, so the cell of a binding already in a list must change through SetCell.
 */
#include "Analysis/CCCellProperty_Object.h"

#include "Analysis/CCErrors.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

std::string Identity(const void* Object) {
    return "$" + CCUtils::ObjectIdentity(Object);
}

// Empty text fails, which is how ReadWhole rejects a lone sign. Only the ASCII digits pass,
// whatever the locale.
bool AllDigits(std::string_view S) {
    return !S.empty() &&
           std::all_of(S.begin(), S.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// "007" becomes "7" and "000" becomes "0"; an empty run also becomes "0", so the result always has
// at least one digit.
void StripLeadingZeros(std::string& Digits) {
    const std::size_t First = Digits.find_first_not_of('0');
    if (First == std::string::npos)
        Digits = "0";
    else
        Digits.erase(0, First);
}

// Digits without leading zeros: does the signed value fit in 64 bits?
bool FitsInt64(const std::string& Digits, bool Negative) {
    // Runs of equal length compare as text in the same order as the numbers they spell, so no
    // conversion that could overflow is needed. The negative limit is one higher:
    // 9223372036854775808 fits only with a minus sign. Leading zeros would spoil the length test.
    const std::string_view Limit = Negative ? "9223372036854775808" : "9223372036854775807";
    if (Digits.size() != Limit.size())
        return Digits.size() < Limit.size();
    return std::string_view(Digits) <= Limit;
}

// A signed 64-bit whole number written in decimal digits with an optional
// sign; its magnitude without leading zeros.
bool ReadWhole(std::string_view S, bool& Negative, std::string& Digits) {
    // The sign is kept apart from the digits: "-007" gives Negative and "7", and "-0" gives
    // Negative and "0". Both outputs may have been written even when the result is false, so they
    // count only after a true result.
    Negative = false;
    if (!S.empty() && (S.front() == '-' || S.front() == '+')) {
        Negative = S.front() == '-';
        S.remove_prefix(1);
    }
    if (!AllDigits(S))
        return false;
    Digits.assign(S);
    StripLeadingZeros(Digits);
    return FitsInt64(Digits, Negative);
}

// One added to a run of decimal digits; a carry out of the run makes it one longer.
void Increment(std::string& Digits) {
    // "199" becomes "200" and "99" becomes "100". FormatString recognises a carry out of the
    // fraction by that extra digit. An empty run becomes "1".
    for (auto It = Digits.rbegin(); It != Digits.rend(); ++It) {
        if (*It != '9') {
            ++*It;
            return;
        }
        *It = '0';
    }
    Digits.insert(Digits.begin(), '1');
}

// A space goes in wherever the number of digits still to come is a multiple of three. "1234567"
// has six left after the first digit and three left after the fourth, giving "1 234 567". The sign
// must not be in the input, as it would be counted as a digit.
std::string GroupThrees(const std::string& Digits) {
    std::string Result;
    Result.reserve(Digits.size() + Digits.size() / 3);
    for (std::size_t I = 0; I < Digits.size(); ++I) {
        if (I > 0 && (Digits.size() - I) % 3 == 0)
            Result += ' ';
        Result += Digits[I];
    }
    return Result;
}

// The first character of a UTF-8 text.
std::string FirstCharacter(const std::string& S) {
    if (S.empty())
        return S;
    // The lead byte tells how many bytes the character takes: 0xE2, for example, means three. The
    // length is cut to the text's own size, so a character broken off at the end gives the bytes
    // that are there.
    const auto Lead = static_cast<unsigned char>(S.front());
    std::size_t Length = 1;
    if (Lead >= 0xF0)
        Length = 4;
    else if (Lead >= 0xE0)
        Length = 3;
    else if (Lead >= 0xC0)
        Length = 2;
    return S.substr(0, std::min(Length, S.size()));
}

// A name an XML attribute may bear (non-ASCII letters taken as letters).
bool IsXmlName(std::string_view S) {
    // Digits, '-' and '.' are allowed only after the first character, so "A-1" passes and "1A"
    // does not. Bytes from 0x80 up pass in any position, which lets UTF-8 names through without
    // decoding them.
    auto Start = [](unsigned char C) {
        return C >= 0x80 || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' ||
               C == ':';
    };
    if (S.empty() || !Start(static_cast<unsigned char>(S.front())))
        return false;
    return std::all_of(S.begin() + 1, S.end(), [&](char Ch) {
        const auto C = static_cast<unsigned char>(Ch);
        return Start(C) || (C >= '0' && C <= '9') || C == '-' || C == '.';
    });
}

} // namespace

// ---- TCCCellPropertyFormat ---------------------------------------------------

TCCCellPropertyFormat::TCCCellPropertyFormat() {
    // A new format starts from the application's currency settings. A loaded one differs:
    // loadFromXML takes a missing DIGITCOUNT as -1, not as CurrencyDecimals.
    const TFormatSettings& Settings = FormatSettings();
    FDigitCount = Settings.CurrencyDecimals;
    FDot = std::string(1, Settings.DecimalSeparator);
    FSufix = Settings.CurrencyString;
    FSufixFormat = Settings.CurrencyFormat;
}

void TCCCellPropertyFormat::Assign(const TPersistent* Source) {
    const auto* Other = ExactOrCast<TCCCellPropertyFormat>(Source);
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    FSplitter = Other->FSplitter;
    FPropertyType = Other->FPropertyType;
    FDigitCount = Other->FDigitCount;
    FExType = Other->FExType;
    FSufix = Other->FSufix;
    FDot = Other->FDot;
    FSufixFormat = Other->FSufixFormat;
}

// The fields are compared as stored, so formats that would show a value alike can still be
// unequal. A null Source equals nothing.
bool TCCCellPropertyFormat::Equals(const TCCCellPropertyFormat* Source) const {
    return Source && FPropertyType == Source->FPropertyType && FDigitCount == Source->FDigitCount &&
           FDot == Source->FDot && FSplitter == Source->FSplitter && FSufix == Source->FSufix &&
           FSufixFormat == Source->FSufixFormat && FExType == Source->FExType;
}

std::string TCCCellPropertyFormat::Info() const {
    return CCUtils::InfoText({}, {"Splitter: " + CCUtils::BoolTo01(FSplitter),
                                  "PropertyType: " + IntToStr(FPropertyType),
                                  "DigitCount: " + IntToStr(FDigitCount), "ExType: " + FExType,
                                  "Dot: " + FDot, "Sufix: " + FSufix,
                                  "SufixFormat: " + IntToStr(FSufixFormat)});
}

// Formats by working on the digits as text and never through floating point, so no digit is lost
// to binary rounding. Only types 1, 2 and 4 are treated as numbers; other types and empty text
// come back unchanged. A value that is not a number, or whose whole part leaves the 64-bit range,
// shows as '#' marks.
std::string TCCCellPropertyFormat::FormatString(const std::string& Value) const {
    if (Value.empty())
        return Value;
    if (FPropertyType != 1 && FPropertyType != 2 && FPropertyType != 4)
        return Value;
    // One mark stands for each character of the original value, spaces included, and not for each
    // byte: "12 x" gives "####".
    const std::string Failed(static_cast<std::size_t>(Utf8Length(Value)), '#');

    std::string Text;
    Text.reserve(Value.size());
    // Spaces are dropped so that an already grouped "1 234,5" reads as 1234,5.
    for (const char C : Value)
        if (C != ' ')
            Text += C;
    // A mark found in the value wins over the configured one, and a point wins over a comma. In
    // "1,234.5" the point is therefore the mark, the whole part is "1,234", and the comma in it
    // makes the value fail.
    char Separator = FormatSettings().DecimalSeparator;
    if (Text.find('.') != std::string::npos)
        Separator = '.';
    else if (Text.find(',') != std::string::npos)
        Separator = ',';
    // The split is at the first mark, so in "1.2.3" the fraction is "2.3" and fails the digit test
    // below. Whole is a view into Text, which must stay unchanged until Whole has been read.
    const std::size_t At = Text.find(Separator);
    const std::string_view Whole = std::string_view(Text).substr(0, At);
    // A value without a decimal mark reads with the fraction "0", which
    // unlimited places keep ("1234" shows as "1234,0").
    std::string Fraction = At == std::string::npos ? std::string("0") : Text.substr(At + 1);

    bool Negative = false;
    std::string Integer;
    // At least one digit is needed on each side of a mark: ".5" fails here and "5." fails at the
    // next test.
    if (!ReadWhole(Whole, Negative, Integer))
        return Failed;
    if (At != std::string::npos && !AllDigits(Fraction))
        return Failed;

    // Percent means times 100, done by moving two fraction digits into the whole part. For "0.125"
    // the digits "12" move and "5" stays, giving 12 and 5; for "0.5" the moved part is padded to
    // "50" and the fraction ends up empty.
    if (FPropertyType == 4) {
        std::string Moved = Fraction.substr(0, 2);
        Moved.resize(2, '0');
        Fraction.erase(0, std::min<std::size_t>(2, Fraction.size()));
        Integer += Moved;
        // "0" followed by "12" makes "012". The zero must go before FitsInt64, which judges by
        // length, and before the result is built.
        StripLeadingZeros(Integer);
        if (!FitsInt64(Integer, Negative))
            return Failed;
    }

    // A negative FDigitCount means unlimited places: the fraction is shown as it is, with no
    // padding and no rounding.
    if (FDigitCount >= 0) {
        const auto Places = static_cast<std::size_t>(FDigitCount);
        if (Fraction.size() <= Places) {
            Fraction.resize(Places, '0');
        } else {
            // Only the first dropped digit decides, and the sign plays no part, so halves move
            // away from zero: with two places 2.345 gives 2.35 and -2.345 gives -2.35.
            const bool Up = Fraction[Places] >= '5';
            Fraction.resize(Places);
            if (Up) {
                Increment(Fraction);
                // The carry left the fraction. With two places 9.996 has "99", which becomes
                // "100"; the fraction is reset to "00" and the whole part becomes 10. With no
                // places the empty fraction turns into "1", so 2.5 also comes here and becomes 3.
                if (Fraction.size() > Places) {
                    Fraction.assign(Places, '0');
                    Increment(Integer);
                    // Rounding can push a whole part that stood at the limit beyond it, so the
                    // range is tested again.
                    if (!FitsInt64(Integer, Negative))
                        return Failed;
                }
            }
        }
    }
    // Decided after rounding, so that -0.004 with two places shows as zero without a minus sign.
    if (Negative && Integer == "0" && Fraction.find_first_not_of('0') == std::string::npos)
        Negative = false;

    // Type 2 is grouped whatever FSplitter says; types 1 and 4 are grouped only when it is set.
    std::string Result = FSplitter || FPropertyType == 2 ? GroupThrees(Integer) : Integer;
    if (!Fraction.empty())
        Result += FDot + Fraction;
    if (FPropertyType == 2) {
        // For 5 and the sign text "EUR", 0 gives "EUR5", 2 gives "EUR 5" and 3 gives "5 EUR". The
        // value 1 and any unknown value take the default branch and give "5EUR".
        switch (FSufixFormat) {
        case 0:
            Result = FSufix + Result;
            break;
        case 2:
            Result = FSufix + " " + Result;
            break;
        case 3:
            Result += " " + FSufix;
            break;
        default:
            Result += FSufix;
            break;
        }
    } else if (FPropertyType == 4) {
        Result += '%';
    }
    // The minus goes in front of everything, a leading currency text included, as in "-EUR 5".
    return Negative ? "-" + Result : Result;
}

// These texts are also what GetTypeByName matches against, so changing one changes which names are
// recognised. An unknown type gives an empty name.
std::string TCCCellPropertyFormat::GetNameByType(int32_t PropertyType) {
    switch (PropertyType) {
    case 0:
        return "Общий";
    case 1:
        return "Числовой";
    case 2:
        return "Денежный";
    case 3:
        return "Текстовый";
    case 4:
        return "Процентный";
    default:
        return {};
    }
}

// Type 0 is left out of the loop because it is also the answer for an unknown name: both give 0.
int32_t TCCCellPropertyFormat::GetTypeByName(const std::string& Name) {
    for (int32_t Type = 1; Type <= 4; ++Type)
        if (GetNameByType(Type) == Name)
            return Type;
    return 0;
}

// XML is the CELLFORMAT element itself. Every field is set, and a missing or unreadable number
// takes its default, so nothing of the earlier format remains.
void TCCCellPropertyFormat::loadFromXML(const XmlElement& XML) {
    const TFormatSettings& Settings = FormatSettings();
    FPropertyType = StrToIntDef(XML.GetAttribute("TYPE"), 0);
    FDigitCount = StrToIntDef(XML.GetAttribute("DIGITCOUNT"), -1);
    const std::string Dot = XML.GetAttribute("DOT");
    // The mark is cut to one character, which may be several bytes long, and falls back to the
    // configured separator when the attribute is empty.
    FDot = Dot.empty() ? std::string(1, Settings.DecimalSeparator) : FirstCharacter(Dot);
    FSplitter = StrToIntDef(XML.GetAttribute("SPLITTER"), 0) != 0;
    FSufix = XML.GetAttribute("SUFIX");
    FSufixFormat = StrToIntDef(XML.GetAttribute("SUFIXFORMAT"), Settings.CurrencyFormat);
    FExType = XML.GetAttribute("EXTYPE");
}

// Appends a CELLFORMAT child of its own to XML, whereas loadFromXML is given that child directly.
void TCCCellPropertyFormat::saveToXML(const XmlElement& XML) const {
    const XmlElement Format = XML.AppendElement("CELLFORMAT");
    Format.SetAttribute("TYPE", IntToStr(FPropertyType));
    Format.SetAttribute("DIGITCOUNT", IntToStr(FDigitCount));
    Format.SetAttribute("DOT", FDot);
    Format.SetAttribute("SPLITTER", CCUtils::BoolTo01(FSplitter));
    Format.SetAttribute("SUFIX", FSufix);
    Format.SetAttribute("SUFIXFORMAT", IntToStr(FSufixFormat));
    Format.SetAttribute("EXTYPE", FExType);
}

// ---- TCCPropertyRec ----------------------------------------------------------

TCCPropertyRec::TCCPropertyRec() = default;

TCCPropertyRec::~TCCPropertyRec() = default;

void TCCPropertyRec::Assign(const TPersistent* Source) {
    const auto* Other = ExactOrCast<TCCPropertyRec>(Source);
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    if (Other == this)
        return;
    FFont.Assign(&Other->FFont);
    FCellFormat.Assign(&Other->FCellFormat);
    FCustomParams = Other->FCustomParams;
    FHorizontalAlignment = Other->FHorizontalAlignment;
    FVerticalAlignment = Other->FVerticalAlignment;
}

bool TCCPropertyRec::Equals(const TCCPropertyRec* Source) const {
    if (!Source || !FCellFormat.Equals(&Source->FCellFormat))
        return false;
    const TFont& A = FFont;
    const TFont& B = Source->FFont;
    if (A.Name() != B.Name() || A.Color() != B.Color() || A.Pitch() != B.Pitch() ||
        !(A.Style() == B.Style()) || A.Size() != B.Size() || A.Charset() != B.Charset() ||
        A.Height() != B.Height())
        return false;
    // The parameters are compared as name and value pairs, not as text, so "A=1,B=2" equals
    // "B=2,A=1".
    TStringList Mine;
    TStringList Theirs;
    Mine.SetCommaText(FCustomParams);
    Theirs.SetCommaText(Source->FCustomParams);
    if (Mine.Count() != Theirs.Count())
        return false;
    for (int I = 0; I < Mine.Count(); ++I) {
        const std::string Name = Mine.Names(I);
        if (Mine.Values(Name) != Theirs.Values(Name))
            return false;
    }
    return FHorizontalAlignment == Source->FHorizontalAlignment &&
           FVerticalAlignment == Source->FVerticalAlignment;
}

std::string TCCPropertyRec::Info() const {
    return CCUtils::InfoText(
        {},
        {"CellFormat: " + Identity(&FCellFormat), "Font.Name: " + FFont.Name(),
         "Font.Color: " + IntToStr(static_cast<int32_t>(FFont.Color())),
         "Font.Pitch: " + IntToStr(FFont.Pitch()), "Font.Style: " + IntToStr(FFont.Style().Bits()),
         "Font.Size: " + IntToStr(FFont.Size()), "Font.Charset: " + IntToStr(FFont.Charset()),
         "Font.Height: " + IntToStr(FFont.Height()), "CustomParams: " + FCustomParams,
         "HorizontalAlignment: " + FHorizontalAlignment,
         "VerticalAlignment: " + FVerticalAlignment});
}

// The parameter text is parsed on each call. A missing name and a name with an empty value both
// read as empty.
std::string TCCPropertyRec::getCustomParameter(const std::string& Name) const {
    if (Name.empty())
        return {};
    TStringList Params;
    Params.SetCommaText(FCustomParams);
    return Params.Values(Name);
}

void TCCPropertyRec::setCustomParameter(const std::string& Name, const std::string& Value) {
    if (Name.empty())
        return;
    TStringList Params;
    Params.SetCommaText(FCustomParams);
    Params.SetValues(Name, Value);
    FCustomParams = Params.CommaText();
}

// Added values win and new names are put in: "A=1,B=2" merged with "B=3,C=4" gives "A=1,B=3,C=4".
// Added entries without a name are skipped.
std::string TCCPropertyRec::MergeCustomParams(const std::string& ParamsBase,
                                              const std::string& ParamsAdd) {
    TStringList Params;
    TStringList Added;
    Params.SetCommaText(ParamsBase);
    Added.SetCommaText(ParamsAdd);
    for (int I = 0; I < Added.Count(); ++I) {
        const std::string Name = Added.Names(I);
        if (!Name.empty())
            Params.SetValues(Name, Added.ValueFromIndex(I));
    }
    return Params.CommaText();
}

// XML is the PROPERTY element that saveToXML writes. A child element that is absent leaves its
// part of the record as it was, while one that is present sets its whole part, with defaults for
// missing numbers. Children of other names are ignored.
void TCCPropertyRec::loadFromXML(const XmlElement& XML) {
    for (XmlElement Child = XML.FirstChildElement(); Child; Child = Child.NextSiblingElement()) {
        const std::string Kind = Child.NodeName();
        if (Kind == "FONT") {
            FFont.SetName(Child.GetAttribute("NAME"));
            FFont.SetColor(static_cast<TColor>(StrToIntDef(Child.GetAttribute("COLOR"), 0)));
            // The number is checked against the enumeration's range before the cast, so a value
            // outside it becomes fpDefault.
            const int32_t Pitch = StrToIntDef(Child.GetAttribute("PITCH"), 0);
            FFont.SetPitch(Pitch >= fpDefault && Pitch <= fpFixed ? static_cast<TFontPitch>(Pitch)
                                                                  : fpDefault);
            // STYLE is a bit set in which bit n stands for the style with ordinal n; 3 switches on
            // the styles with ordinals 0 and 1. Bits beyond the four styles are dropped.
            const int32_t Bits = StrToIntDef(Child.GetAttribute("STYLE"), 0);
            TFontStyles Style;
            for (const TFontStyle S : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
                if (Bits & (1 << S))
                    Style.Include(S);
            FFont.SetStyle(Style);
            FFont.SetSize(StrToIntDef(Child.GetAttribute("SIZE"), 8));
            const int32_t Charset = StrToIntDef(Child.GetAttribute("CHARSET"), DEFAULT_CHARSET);
            FFont.SetCharset(Charset >= 0 && Charset <= 255 ? static_cast<TFontCharset>(Charset)
                                                            : DEFAULT_CHARSET);
            FFont.SetHeight(StrToIntDef(Child.GetAttribute("HEIGHT"), -13));
        } else if (Kind == "CELLFORMAT") {
            FCellFormat.loadFromXML(Child);
        } else if (Kind == "CUSTOM_PARAMS") {
            TStringList Params;
            // Each attribute becomes one Name=Value entry. CommaText quotes entries that hold
            // spaces or commas, so they parse back whole in getCustomParameter.
            Child.ForEachAttribute([&](std::string_view Name, std::string_view Value) {
                std::string Entry(Name);
                Entry += '=';
                Entry += Value;
                Params.Add(Entry);
            });
            FCustomParams = Params.CommaText();
        } else if (Kind == "HALIGN") {
            FHorizontalAlignment = Child.GetAttribute("ALIGN");
        } else if (Kind == "VALIGN") {
            FVerticalAlignment = Child.GetAttribute("ALIGN");
        }
    }
}

void TCCPropertyRec::saveToXML(const XmlElement& XML) const {
    const XmlElement Record = XML.AppendElement("PROPERTY");
    const XmlElement Font = Record.AppendElement("FONT");
    Font.SetAttribute("NAME", FFont.Name());
    Font.SetAttribute("COLOR", IntToStr(static_cast<int32_t>(FFont.Color())));
    Font.SetAttribute("PITCH", IntToStr(FFont.Pitch()));
    Font.SetAttribute("STYLE", IntToStr(FFont.Style().Bits()));
    Font.SetAttribute("SIZE", IntToStr(FFont.Size()));
    Font.SetAttribute("CHARSET", IntToStr(FFont.Charset()));
    Font.SetAttribute("HEIGHT", IntToStr(FFont.Height()));
    FCellFormat.saveToXML(Record);
    const XmlElement Custom = Record.AppendElement("CUSTOM_PARAMS");
    // Parameters with an empty value are not written either. getCustomParameter returns empty for
    // them before the save and after the reload alike.
    TStringList Params;
    Params.SetCommaText(FCustomParams);
    for (int I = 0; I < Params.Count(); ++I) {
        const std::string Name = Params.Names(I);
        const std::string Value = Params.ValueFromIndex(I);
        // A name that cannot be an attribute would make the whole block unreadable.
        if (!Name.empty() && !Value.empty() && IsXmlName(Name))
            Custom.SetAttribute(Name, Value);
    }
    Record.AppendElement("HALIGN").SetAttribute("ALIGN", FHorizontalAlignment);
    Record.AppendElement("VALIGN").SetAttribute("ALIGN", FVerticalAlignment);
}

// ---- TCCCellProperty ---------------------------------------------------------

TCCCellProperty::TCCCellProperty() : FPropertyRec(std::make_shared<TCCPropertyRec>()) {}

// Gives the record for changing, so a shared one is copied first. If three bindings share a
// record, this call gives one its own copy and leaves two sharing. The reference should not be
// kept: once the record is shared again, writing through it would change the other bindings too.
TCCPropertyRec& TCCCellProperty::PropertyRec() {
    if (FPropertyRec.use_count() > 1) {
        auto Own = std::make_shared<TCCPropertyRec>();
        Own->Assign(FPropertyRec.get());
        FPropertyRec = std::move(Own);
    }
    return *FPropertyRec;
}

// A null pointer is replaced by a default record. The constructor also creates one, so
// FPropertyRec is never null and the other methods use it without a test.
void TCCCellProperty::SharePropertyRec(std::shared_ptr<TCCPropertyRec> Shared) {
    FPropertyRec = Shared ? std::move(Shared) : std::make_shared<TCCPropertyRec>();
}

void TCCCellProperty::Assign(const TPersistent* Source) {
    const auto* Other = ExactOrCast<TCCCellProperty>(Source);
    if (!Other) {
        TCCListItem::Assign(Source);
        return;
    }
    if (Other == this)
        return;
    // Going through SetCell keeps the owner's index in step when this binding is already in a
    // list.
    SetCell(Other->FCell);
    // The content is copied into a record of this binding's own, so the two bindings do not share
    // one afterwards.
    PropertyRec().Assign(Other->FPropertyRec.get());
}

std::string TCCCellProperty::Info() const {
    return CCUtils::InfoText(TCCListItem::Info(), {"Cell: " + Identity(FCell),
                                                   "PropertyRec: " + Identity(FPropertyRec.get())});
}

// While the binding is in a list, its index entry is filed under the cell. The entry must be
// removed while FCell still holds the old cell, and is then added under the new one with the same
// sequence number.
void TCCCellProperty::SetCell(TCCCell* Value) {
    if (Value == FCell)
        return;
    if (FOwner)
        FOwner->FCells.Remove(FCell, this);
    FCell = Value;
    if (FOwner)
        FOwner->FCells.Add(FCell, FSequence, this);
}

// Takes over Value but copies only its content; the object passed in is freed on return. Null
// resets the binding to a default record.
void TCCCellProperty::SetPropertyRec(std::unique_ptr<TCCPropertyRec> Value) {
    if (!Value)
        Value = std::make_unique<TCCPropertyRec>();
    PropertyRec().Assign(Value.get());
}

// ---- TCCCellProperties -------------------------------------------------------

TCCCellProperties::TCCCellProperties() : TCCList(&CCListItemClass<TCCCellProperty>) {}

TCCCellProperties::~TCCCellProperties() = default;

void TCCCellProperties::CheckItem(const TCCListItem* Item) const {
    CheckItemOf<TCCCellProperty>(Item, "A format binding list holds format bindings only");
}

// Completes a binding once it is in the list. Setting FOwner is what makes later SetCell calls
// update the index. The sequence number only grows and is not reset by Clear, so a number is not
// given out again after deletions.
void TCCCellProperties::Appended(int32_t Index) {
    TCCCellProperty* Binding = Get(Index);
    Binding->FOwner = this;
    Binding->FSequence = FNextSequence++;
    FCells.Add(Binding->FCell, Binding->FSequence, Binding);
}

// The index holds plain pointers to the bindings, so it is emptied before the list releases them.
void TCCCellProperties::Clear() {
    FCells.Clear();
    TCCList::Clear();
}

void TCCCellProperties::Delete(int32_t Index) {
    CheckIndex(Index);
    const TCCCellProperty* Binding = Get(Index);
    // The index entry is found by the binding's cell and address, so it must go while the binding
    // still exists.
    FCells.Remove(Binding->FCell, Binding);
    TCCList::Delete(Index);
}

// Answers from the index and does not walk the list, so it is right only while each change of a
// listed binding's cell goes through SetCell.
TCCCellProperty* TCCCellProperties::findByCell(const TCCCell* Cell) const {
    return FCells.First(Cell);
}

void TCCCellProperties::Reserve(int32_t Count) {
    TCCList::Reserve(Count);
    FCells.Reserve(static_cast<std::size_t>(Count));
}

// Copies the bindings of one sheet for another whose cells are copies in the same order. Cells are
// matched by position, so a binding to cell 2 of OldCells becomes one to cell 2 of NewCells.
// Unequal counts throw before anything is changed.
void TCCCellProperties::Assign(const TCCCellProperties& CellProperties, const TCCCells& OldCells,
                               const TCCCells& NewCells) {
    if (OldCells.Count() != NewCells.Count())
        throw CCErrors::CellPropertiesAssignMismatch();
    // Old cell to new cell, so each binding finds its new cell by a hashed lookup.
    std::unordered_map<const TCCCell*, TCCCell*> NewOf;
    NewOf.reserve(static_cast<std::size_t>(OldCells.Count()));
    for (int32_t I = 0; I < OldCells.Count(); ++I)
        NewOf.try_emplace(OldCells.Get(I), NewCells.Get(I));
    // The copies are complete before Clear runs. An exception while copying leaves this list as it
    // was, and the source may even be this list itself.
    std::vector<std::unique_ptr<TCCCellProperty>> Copies;
    Copies.reserve(static_cast<std::size_t>(CellProperties.Count()));
    for (int32_t I = 0; I < CellProperties.Count(); ++I) {
        const TCCCellProperty* Binding = CellProperties.Get(I);
        auto Copy = std::make_unique<TCCCellProperty>();
        // This copies the record's content too, so bindings that shared a record in the source
        // each get their own here.
        Copy->Assign(Binding);
        // FCell is set directly because the copy has no owner yet, and so no index entry to move.
        if (const auto Found = NewOf.find(Binding->FCell); Found != NewOf.end())
            Copy->FCell = Found->second;
        Copies.push_back(std::move(Copy));
    }
    const char Separator = CellProperties.NameValueSeparator();
    const char Quote = CellProperties.QuoteChar();
    const char Delim = CellProperties.Delimiter();
    Clear();
    SetNameValueSeparator(Separator);
    SetQuoteChar(Quote);
    SetDelimiter(Delim);
    // Adding the copies one by one in source order lets Appended give each its owner, sequence
    // number and index entry.
    for (std::unique_ptr<TCCCellProperty>& Copy : Copies)
        Add(std::move(Copy));
}
