#include "server/CalcBookHandlers.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CalcBookHandlers {

namespace {

constexpr const char* SysParamRef = "SYSPARAM";

// A system parameter is one record per NAME: a save by name replaces the
// value of the record that has it. The value comes as the record's VALUE or
// as the text of its PARAM_VALUE child (a workbook in base64).
std::string SaveSysParam(const XmlElement& Request, TAppServer& Server) {
    const XmlElement Sent = Request.FirstChildElement(SysParamRef);
    if (!Sent)
        TAppServer::Fail(400, "Запрос без записи SYSPARAM: " + TAppServer::Describe(Request));
    const XmlElement Record = Xmlutils::CloneXMLNodeToXMLDoc(Sent);
    const std::string Name =
        Record.HasAttribute("NAME") ? Record.GetAttribute("NAME") : Request.GetAttribute("NAME");
    if (Name.empty())
        TAppServer::Fail(400, "Не указано имя системного параметра (NAME): " +
                                  TAppServer::Describe(Request));
    Record.SetAttribute("NAME", Name);
    if (const XmlElement Value = Record.FirstChildElement("PARAM_VALUE")) {
        Record.SetAttribute("VALUE", Value.Text());
        Record.RemoveChild(Value);
    }
    if (Record.GetAttribute("ID").empty()) {
        const std::vector<XmlElement> Stored = Server.ListRecords(SysParamRef, {{"NAME", Name}});
        if (!Stored.empty()) {
            Record.SetAttribute("ID", Stored.front().GetAttribute("ID"));
            Record.RemoveAttribute("VERSION");
        }
    }
    return Server.SaveRecord(SysParamRef, Record).Xml();
}

// The reply attribute of each budget level's normative.
constexpr std::array<std::pair<const char*, const char*>, 5> NormLevels = {{
    {"NORM_OUTBUDG", "7"},   // off-budget funds
    {"NORM_SUBJECT", "2"},   // the region
    {"NORM_CITY", "3"},      // city districts
    {"NORM_MUNICIPAL", "4"}, // municipal districts
    {"NORM_COLONY", "6"},    // settlements
}};

int64_t DecimalAttribute(const XmlElement& Request, const char* Name) {
    int64_t Value = 0;
    if (!TAppServer::ParseID(Request.GetAttribute(Name), Value))
        TAppServer::Fail(400, std::string("Неверное значение ") + Name + ": " +
                                  TAppServer::Describe(Request));
    return Value;
}

// NORMASSIGN records of the income code, by level: a record for the
// territory goes before one for every territory, one for the year before one
// for every year (a record without TERRITORY_ID or FINYEAR holds for all).
std::string TerritoryNormatives(const XmlElement& Request, TAppServer& Server) {
    const std::string Code = Request.GetAttribute("KD_CODE");
    const int64_t Territory = DecimalAttribute(Request, "TERRITORY_ID");
    const int64_t Year = DecimalAttribute(Request, "FINYEAR");
    if (!Server.ReadRecord("TERRITORY", Territory))
        TAppServer::Fail(404, "Неизвестная территория: " + TAppServer::Describe(Request));
    const std::string TerritoryText = std::to_string(Territory);
    const std::string YearText = std::to_string(Year);

    const std::vector<XmlElement> Norms = Server.ListRecords("NORMASSIGN", {{"KD_CODE", Code}});
    const XmlElement Reply = Xmlutils::CreateDocumentWithRoot("PLANINDOC");
    for (const auto& [Attribute, Level] : NormLevels) {
        int Best = -1;
        std::string Value;
        for (const XmlElement& N : Norms) {
            const std::string T = N.GetAttribute("TERRITORY_ID");
            const std::string Y = N.GetAttribute("FINYEAR");
            if (N.GetAttribute("BUDGLEVEL_ID") != Level || (!T.empty() && T != TerritoryText) ||
                (!Y.empty() && Y != YearText))
                continue;
            const int Rank = (T.empty() ? 0 : 2) + (Y.empty() ? 0 : 1);
            if (Rank > Best) {
                Best = Rank;
                Value = N.GetAttribute("NORM");
            }
        }
        if (Best >= 0)
            Reply.SetAttribute(Attribute, Value);
    }
    return Reply.Xml();
}

} // namespace

void Register(TAppServer& Server) {
    Server.RegisterReference("NORMASSIGN");
    Server.RegisterHandler(SysParamRef, "perform", SaveSysParam);
    Server.RegisterHandler("PLANINDOC", "get_values_by_territory", TerritoryNormatives);
}

} // namespace CalcBookHandlers
