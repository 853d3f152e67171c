#include "server/GrantResultHandlers.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace GrantResultHandlers {

namespace {

using RecordStore::TAttributeList;

[[noreturn]] void Malformed(const XmlElement& Request, const std::string& Name,
                            const std::string& Value) {
    TAppServer::Fail(400, "Неверное значение " + Name + "=\"" + Value +
                              "\": " + TAppServer::Describe(Request));
}

std::string RequiredID(const XmlElement& Request, const XmlElement& Element,
                       const std::string& Name) {
    const std::string text = Element.GetAttribute(Name);
    int64_t id = 0;
    if (!TAppServer::ParseID(text, id))
        Malformed(Request, Name, text);
    return text;
}

std::string PeriodOf(const XmlElement& Request) {
    const std::string text = Request.GetAttribute("PERIOD");
    if (text != "0" && text != "1" && text != "2")
        Malformed(Request, "PERIOD", text);
    return text;
}

// An amount as the workstation writes it (the user's decimal comma, or a
// point), greater than 0; kept in the stored form.
std::string StoredAmount(const XmlElement& Request, const std::string& Text) {
    std::string plain = Trim(Text);
    for (char& c : plain)
        if (c == ',')
            c = '.';
    Currency value;
    if (!TryStrToCurr(plain, value, FormatSettingsWithPoint()) || value <= Currency())
        Malformed(Request, "AMOUNT", Text);
    return CurrToStr(value, FormatSettingsWithPoint());
}

// A record of the key to save: over the first earlier one (its ID and
// VERSION) when there is one, else new.
XmlElement RecordOver(const std::string& RefName, const std::vector<XmlElement>& Earlier,
                      const TAttributeList& Key) {
    const XmlElement record = Xmlutils::CreateDocumentWithRoot(RefName);
    record.SetAttribute("ID", Earlier.empty() ? std::string() : Earlier.front().GetAttribute("ID"));
    if (!Earlier.empty())
        record.SetAttribute("VERSION", Earlier.front().GetAttribute("VERSION"));
    record.SetAttributes(Key);
    return record;
}

struct TDocumentKind {
    const char* RefName;
    const char* Caption;
};

// "PLANASSDOC" / "PLANINDOC" action="ffpgrant_create" ZC_FUND_ID ZC_VER_ID
// PERIOD [NORMS_MODE="1"] with LINE ZC_BUDGET_ID AMOUNT [KD_CODE KESD_CODE
// KADMD_CODE]: one document per line. The documents of a grant are made
// again by the next creation: a budget's document of the same fund,
// version, year (and tax code) takes the new amount.
TRequestHandler CreateDocuments(TDocumentKind Kind) {
    return [Kind](const XmlElement& Request, TAppServer& Server) {
        const std::string fund = RequiredID(Request, Request, "ZC_FUND_ID");
        const std::string ver = RequiredID(Request, Request, "ZC_VER_ID");
        const std::string period = PeriodOf(Request);
        const std::string normsMode = Request.GetAttribute("NORMS_MODE");
        if (!normsMode.empty() && normsMode != "1")
            Malformed(Request, "NORMS_MODE", normsMode);

        const XmlElement reply = Xmlutils::CreateDocumentWithRoot(Kind.RefName);
        for (XmlElement line = Request.FirstChildElement(); line;
             line = line.NextSiblingElement()) {
            if (line.TagName() != "LINE")
                TAppServer::Fail(400,
                                 "Строка документа " + line.TagName() +
                                     " не является строкой LINE: " + TAppServer::Describe(Request));
            const std::string budgetID = RequiredID(Request, line, "ZC_BUDGET_ID");
            int64_t id = 0;
            TAppServer::ParseID(budgetID, id);
            const XmlElement budget = Server.ReadRecord("ZC_BUDGET", id);
            if (!budget)
                TAppServer::Fail(404, "Взаимодействующий бюджет ZC_BUDGET_ID=\"" + budgetID +
                                          "\" не найден: " + TAppServer::Describe(Request));
            const std::string amount = StoredAmount(Request, line.GetAttribute("AMOUNT"));
            const std::string code = line.GetAttribute("KD_CODE");

            TAttributeList key{{"ZC_FUND_ID", fund},      {"ZC_VER_ID", ver},
                               {"PERIOD", period},        {"ZC_BUDGET_ID", budgetID},
                               {"NORMS_MODE", normsMode}, {"KD_CODE", code}};
            const XmlElement record =
                RecordOver(Kind.RefName, Server.ListRecords(Kind.RefName, key), key);
            record.SetAttributes({{"BUDGET_ID", budget.GetAttribute("BUDGET_ID")},
                                  {"KESD_CODE", line.GetAttribute("KESD_CODE")},
                                  {"KADMD_CODE", line.GetAttribute("KADMD_CODE")},
                                  {"AMOUNT", amount},
                                  {"CAPTION", std::string(Kind.Caption) + ": " +
                                                  budget.GetAttribute("BUDGET_NAME")}});
            const XmlElement saved = Server.SaveRecord(Kind.RefName, record);
            reply.AppendElement("DOCUMENT")
                .SetAttributes({{"ID", saved.GetAttribute("ID")},
                                {"DOCUMENTCLASS_ID", Kind.RefName},
                                {"DOC_NUMBER", saved.GetAttribute("ID")},
                                {"CAPTION", saved.GetAttribute("CAPTION")},
                                {"AMOUNT", amount}});
        }
        return reply.Xml();
    };
}

// ZC_FFPGRANT action="create_normassign" ZC_FFPGRANT_ID FL_EXCHANGE_RECORD
// PERIOD: for each normative of the grant's fund (LINE_NUMBER n) and each
// line whose rate NORMn is above 0, a NORMASSIGN record of the tax code for
// the line's budget and year; a budget's record already there is replaced
// only with FL_EXCHANGE_RECORD "True".
std::string CreateNormAssign(const XmlElement& Request, TAppServer& Server) {
    const std::string grantText = RequiredID(Request, Request, "ZC_FFPGRANT_ID");
    const std::string exchange = Request.GetAttribute("FL_EXCHANGE_RECORD");
    if (exchange != "True" && exchange != "False")
        Malformed(Request, "FL_EXCHANGE_RECORD", exchange);
    const std::string period = PeriodOf(Request);
    int64_t grantID = 0;
    TAppServer::ParseID(grantText, grantID);
    const XmlElement grant = Server.ReadRecord("ZC_FFPGRANT", grantID);
    if (!grant)
        TAppServer::Fail(404, "Расчет дотаций не найден: " + TAppServer::Describe(Request));
    int64_t fundID = 0;
    TAppServer::ParseID(grant.GetAttribute("ZC_FUND_ID"), fundID);
    const XmlElement fund = Server.ReadRecord("ZC_FUND", fundID);
    const XmlElement norms = fund ? fund.FirstChildElement("ZC_FUND_LINE1") : XmlElement();
    const XmlElement lines = grant.FirstChildElement("ZC_FFPGRANT_LINE");

    int64_t put = 0;
    for (const XmlElement& norm : Xmlutils::GetChildElements(norms, "ZC_FUND_LINE1")) {
        const std::string rateField =
            "NORM" + IntToStr(StrToIntDef(norm.GetAttribute("LINE_NUMBER"), 1));
        const std::string code = norm.GetAttribute("KD_CODE");
        for (const XmlElement& line : Xmlutils::GetChildElements(lines, "ZC_FFPGRANT_LINE")) {
            Currency rate;
            if (!TryStrToCurr(line.GetAttribute(rateField), rate, FormatSettingsWithPoint()) ||
                rate <= Currency())
                continue;
            const TAttributeList key{{"KD_CODE", code},
                                     {"ZC_BUDGET_ID", line.GetAttribute("ZC_BUDGET_ID")},
                                     {"PERIOD", period}};
            const std::vector<XmlElement> earlier = Server.ListRecords("NORMASSIGN", key);
            if (!earlier.empty() && exchange != "True")
                continue;
            const XmlElement record = RecordOver("NORMASSIGN", earlier, key);
            record.SetAttributes({{"BUDGET_ID", line.GetAttribute("BUDGET_ID")},
                                  {"KESD_CODE", norm.GetAttribute("KESD_CODE")},
                                  {"KADMD_CODE", norm.GetAttribute("KADMD_CODE")},
                                  {"NORM", CurrToStr(rate, FormatSettingsWithPoint())},
                                  {"ZC_FFPGRANT_ID", grantText}});
            Server.SaveRecord("NORMASSIGN", record);
            ++put;
        }
    }
    const XmlElement reply = Xmlutils::CreateDocumentWithRoot("ZC_FFPGRANT");
    reply.SetAttribute("COUNT_NORMS_PUT", IntToStr(put));
    return reply.Xml();
}

// REP_CUSTOMCALC action="print" with one TASK per planning year: the
// report data the register template takes, the years' tables in order.
// The tables are written as the request holds them, not copied into a
// reply document first: they are megabytes of a large register.
std::string PrintRegister(const XmlElement& Request, TAppServer&) {
    std::string tables;
    for (XmlElement task = Request.FirstChildElement(); task; task = task.NextSiblingElement()) {
        if (task.TagName() != "TASK" || !task.FirstChildElement("HEADER") ||
            !task.FirstChildElement("ROWS"))
            TAppServer::Fail(400, "Таблица печати " + task.TagName() +
                                      " не является таблицей TASK с заголовком и строками: " +
                                      TAppServer::Describe(Request));
        task.AppendXml(tables);
    }
    const std::string_view content[] = {tables};
    return Xmlutils::CreateDocumentWithRoot("REPORT").XmlAround(content);
}

} // namespace

void Register(TAppServer& Server) {
    Server.RegisterReference("PLANASSDOC");
    Server.RegisterReference("PLANINDOC");
    Server.RegisterHandler("PLANASSDOC", "ffpgrant_create",
                           CreateDocuments({"PLANASSDOC", "Справка об ассигнованиях"}));
    Server.RegisterHandler("PLANINDOC", "ffpgrant_create",
                           CreateDocuments({"PLANINDOC", "Прогноз по доходам"}));
    Server.RegisterHandler("ZC_FFPGRANT", "create_normassign", CreateNormAssign);
    Server.RegisterHandler("REP_CUSTOMCALC", "print", PrintRegister);
}

} // namespace GrantResultHandlers
