/*
 * Converts flags, column letters, comma texts and numbers between text and value, and sends the
 * package's requests to the server. Both requests take the same path: a SPREADSHEET element goes
 * through ExecXML, and ParseResult gives the reply to pick from. The number readers share
 * ParseDecimal, and both number writers start from NumberText, so a change to either helper
 * affects the invariant and the user's form alike.
 */
#include "platform/spreadsheet/Ssutils.h"

#include "platform/rtl/StrUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace Ssutils {

std::string GetListTemplates(const std::string& Action, const std::string& Name,
                             const std::string& XMLData) {
    const XmlElement Request = RequestXML::Processor("SPREADSHEET", Action, {{"NAME", Name}});
    // The context is cloned into the request's document before it is appended, as a node belongs
    // to the document that made it. Without a context element the request goes out with NAME
    // alone.
    if (const XmlElement Context = Xmlutils::LoadFromXML(XMLData))
        Request.AppendChild(Xmlutils::CloneXMLNodeToXMLDoc(Context, Request.OwnerDocument()));
    const XmlDocument Reply = Servintf::ParseResult(Servintf::ExecXML(Request));
    TStringList Templates;
    for (const XmlElement& T : Xmlutils::GetChildElements(Reply.DocumentElement(), "TEMPLATE"))
        Templates.Add(T.GetAttribute("KIND") + "=" + T.GetAttribute("NAME"));
    return Templates.CommaText();
}

bool SSStrToBool(std::string_view Text) {
    const std::string T = AnsiUpperCase(Trim(Text));
    return T == "1" || T == "TRUE" || T == "-1" || T == "ДА";
}

std::string SSBoolToStr(bool Value) {
    return Value ? "1" : "0";
}

bool IsCustomCalcEnabled() {
    return SSStrToBool(SysDM().GetSysParamValue("customcalc.enabled"));
}

int32_t RecalcFactTable(const std::string& FactTable) {
    if (FactTable.empty())
        return 0;
    const XmlElement Request =
        RequestXML::Processor("SPREADSHEET", "recalc_fact_table", {{"FACT_TABLE", FactTable}});
    const XmlDocument Reply = Servintf::ParseResult(Servintf::ExecXML(Request));
    const XmlElement Root = Reply.DocumentElement();
    // A missing or unreadable RECALCULATED reads as no number and ends as 0.
    const std::optional<double> Count = Root ? ReadNumber(Root.GetAttribute("RECALCULATED")) : std::nullopt;
    return Count ? static_cast<int32_t>(*Count) : 0;
}

std::string getNameByIndex(int32_t Index) {
    if (Index < 1 || Index > 256)
        return std::string();
    std::string Letters;
    // The letters have no zero digit, hence N - 1 at each step. For 28, 27 % 26 = 1 gives B, then
    // 27 / 26 = 1 gives A in front: "AB".
    for (int32_t N = Index; N > 0; N = (N - 1) / 26)
        Letters.insert(Letters.begin(), static_cast<char>('A' + (N - 1) % 26));
    return Letters;
}

int32_t getIndexByName(std::string_view Name) {
    if (Name.empty() || Name.size() > 2)
        return 0;
    int32_t Index = 0;
    for (char C : Name) {
        if (C >= 'a' && C <= 'z')
            C = static_cast<char>(C - 'a' + 'A');
        if (C < 'A' || C > 'Z')
            return 0;
        // "IV" gives 9, then 9 * 26 + 22 = 256, the last column accepted; "IW" gives 257 and so 0.
        Index = Index * 26 + (C - 'A' + 1);
    }
    return Index <= 256 ? Index : 0;
}

std::vector<std::string> CommaItems(const std::string& Text) {
    TStringList List;
    List.SetCommaText(Text);
    std::vector<std::string> Items;
    Items.reserve(static_cast<size_t>(List.Count()));
    for (int I = 0; I < List.Count(); ++I)
        Items.push_back(List[I]);
    return Items;
}

TFormatSettings FormatSettingsWithPoint() {
    // The leading :: picks the global function; without it this one would call itself.
    return ::FormatSettingsWithPoint();
}

std::string NumberText(double Value) {
    if (Value == 0)
        return "0"; // also for -0
    char Buffer[64];
    // The form without a precision gives the shortest text that reads back equal and ignores the
    // locale. It needs far fewer than 64 characters for a double.
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    return std::string(Buffer, Result.ptr);
}

namespace {

std::optional<double> ParseDecimal(std::string Text) {
    if (Text.empty())
        return std::nullopt;
    for (char& C : Text)
        if (C == ',')
            C = '.';
    const char* Begin = Text.data();
    const char* End = Begin + Text.size();
    // from_chars does not accept a leading plus, so it is stepped over.
    if (*Begin == '+')
        ++Begin;
    double Value = 0;
    const auto Result = std::from_chars(Begin, End, Value);
    // The whole text must be used up: "1,234.5" becomes "1.234.5", parsing stops at the second
    // point, and the answer is none. from_chars also accepts "inf" and "nan", which isfinite turns
    // away.
    if (Result.ec != std::errc() || Result.ptr != End || !std::isfinite(Value))
        return std::nullopt;
    return Value;
}

} // namespace

std::optional<double> ReadNumber(std::string_view Text) {
    return ParseDecimal(std::string(Text));
}

// "1 234,5" becomes "1234,5" and reads as 1234.5, while ReadNumber refuses it for the blank.
std::optional<double> ReadAmount(std::string_view Text) {
    return ParseDecimal(RemoveDigitGroupSpaces(Text));
}

std::string CustomNumberText(double Value) {
    std::string Text = NumberText(Value);
    const char Separator = FormatSettings().DecimalSeparator;
    if (Separator != '.')
        for (char& C : Text)
            if (C == '.')
                C = Separator;
    return Text;
}

} // namespace Ssutils
