#include "server/GrantHandlers.h"

#include "platform/rtl/SysUtils.h"
#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace GrantHandlers {

namespace {

using RecordStore::TAttributeList;

const char* const GrantRef = "ZC_FFPGRANT";
const char* const LineRef = "ZC_FFPGRANT_LINE";

[[noreturn]] void Malformed(const XmlElement& Request, const std::string& Name) {
    TAppServer::Fail(400, "Неверное значение " + Name + "=\"" + Request.GetAttribute(Name) +
                              "\": " + TAppServer::Describe(Request));
}

// A record identifier, or empty text where nothing is chosen.
std::string OptionalID(const XmlElement& Request, const std::string& Name) {
    const std::string text = Request.GetAttribute(Name);
    int64_t id = 0;
    if (!text.empty() && !TAppServer::ParseID(text, id))
        Malformed(Request, Name);
    return text;
}

// The planning year: 0, 1 or 2, -1 for none chosen (when NoneAllowed).
std::string PeriodOf(const XmlElement& Request, const std::string& Name = "PERIOD",
                     bool NoneAllowed = true) {
    const std::string text = Request.GetAttribute(Name);
    int32_t period = 0;
    if (!TryStrToInt(text, period) || period < (NoneAllowed ? -1 : 0) || period > 2 ||
        IntToStr(period) != text)
        Malformed(Request, Name);
    return text;
}

// A record identifier that must be given.
std::string RequiredID(const XmlElement& Request, const std::string& Name) {
    const std::string text = Request.GetAttribute(Name);
    int64_t id = 0;
    if (!TAppServer::ParseID(text, id))
        Malformed(Request, Name);
    return text;
}

// The grant record of a fund, version and planning year; null when none was saved yet.
XmlElement FindGrant(TAppServer& Server, const std::string& Fund, const std::string& Ver,
                     const std::string& Period, bool WithLines) {
    if (Fund.empty() || Ver.empty())
        return {};
    const std::vector<XmlElement> grants = Server.ListRecords(
        GrantRef, {{"ZC_FUND_ID", Fund}, {"ZC_VER_ID", Ver}, {"PERIOD", Period}}, WithLines);
    return grants.empty() ? XmlElement() : grants.front();
}

// The grant record without its lines; a grant not saved yet is a new record of the filter.
std::string GrantRecord(const XmlElement& Request, TAppServer& Server) {
    const std::string fund = OptionalID(Request, "ZC_FUND_ID");
    const std::string ver = OptionalID(Request, "ZC_VER_ID");
    const std::string period = PeriodOf(Request);
    if (const XmlElement grant = FindGrant(Server, fund, ver, period, false))
        return grant.Xml();
    const XmlElement reply = Xmlutils::CreateDocumentWithRoot(GrantRef);
    reply.SetAttributes({{"ID", ""}, {"ZC_FUND_ID", fund}, {"ZC_VER_ID", ver}, {"PERIOD", period}});
    return reply.Xml();
}

XmlElement RequiredFund(const XmlElement& Request, TAppServer& Server) {
    int64_t id = 0;
    if (!TAppServer::ParseID(Request.GetAttribute("ZC_FUND"), id))
        Malformed(Request, "ZC_FUND");
    const XmlElement fund = Server.ReadRecord("ZC_FUND", id);
    if (!fund)
        TAppServer::Fail(404, "Запись не найдена: " + TAppServer::Describe(Request) +
                                  " (ZC_FUND ID=\"" + IntToStr(id) + "\")");
    return fund;
}

// The fund's normatives as the fund keeps them.
std::string FundNorms(const XmlElement& Request, TAppServer& Server) {
    const XmlElement fund = RequiredFund(Request, Server);
    const XmlElement reply = Xmlutils::CreateDocumentWithRoot(GrantRef);
    if (const XmlElement norms = fund.FirstChildElement("ZC_FUND_LINE1"))
        reply.AppendChild(norms);
    else
        reply.AppendElement("ZC_FUND_LINE1");
    return reply.Xml();
}

// The budgets a fund distributes to.
std::vector<TRecipient> Recipients(TAppServer& Server, const std::string& FundID) {
    int64_t id = 0;
    if (!TAppServer::ParseID(FundID, id))
        return {};
    const XmlElement fund = Server.ReadRecord("ZC_FUND", id);
    if (!fund)
        return {};
    return RecipientsUnder(Server, fund.GetAttribute("BUDGET_ID"));
}

// The lines of the grant of a fund, version and planning year; the lines
// frame sends every parameter of its store (ESTIMATE_ID, PARENT_ESTIMATE_ID
// among them, empty here). A grant not saved yet has one new line per
// budget the fund distributes to.
std::string GrantLines(const XmlElement& Request, TAppServer& Server) {
    const std::string fund = OptionalID(Request, "ZC_FUND_ID");
    const std::string ver = OptionalID(Request, "ZC_VER_ID");
    const std::string period = PeriodOf(Request);
    int64_t count = 0;
    if (const XmlElement grant = FindGrant(Server, fund, ver, period, true)) {
        // The list is made in the grant's own document, so the lines move
        // into it rather than being copied: a grant may have thousands.
        const XmlElement list = grant.AppendElement("LIST");
        list.SetAttribute("ref_name", LineRef);
        const std::string grantID = grant.GetAttribute("ID");
        if (const XmlElement lines = grant.FirstChildElement(LineRef))
            for (const XmlElement& line : Xmlutils::GetChildElements(lines, LineRef)) {
                list.AppendChild(line);
                line.SetAttribute("ZC_FFPGRANT_ID", grantID);
                ++count;
            }
        list.SetAttribute("RECORD_COUNT", IntToStr(count));
        return list.Xml();
    }
    const XmlElement list = Xmlutils::CreateDocumentWithRoot("LIST");
    list.SetAttribute("ref_name", LineRef);
    for (const TRecipient& budget : Recipients(Server, fund)) {
        const XmlElement row = list.AppendElement(LineRef);
        row.SetAttributes(
            {{"ZC_FFPGRANT_ID", ""}, {"ZC_BUDGET_ID", budget.ID}, {"BUDGET_ID", budget.BudgetID}});
        ++count;
    }
    list.SetAttribute("RECORD_COUNT", IntToStr(count));
    return list.Xml();
}

// "12,5" -> "12.5": the workstation writes line amounts in the user's
// number form; they are kept in the stored form, as the lines list gives them.
bool IsCommaNumber(std::string_view Text) {
    size_t i = Text.starts_with('-') ? 1 : 0;
    const size_t comma = Text.find(',', i);
    if (comma == std::string_view::npos || comma == i || comma + 1 == Text.size())
        return false;
    for (; i < Text.size(); ++i)
        if (i != comma && (Text[i] < '0' || Text[i] > '9'))
            return false;
    return true;
}

void StoredNumbers(const XmlElement& Line) {
    TAttributeList changed;
    Line.ForEachAttribute([&](std::string_view name, std::string_view value) {
        if (!IsCommaNumber(value))
            return;
        std::string text(value);
        text[text.find(',')] = '.';
        changed.emplace_back(name, std::move(text));
    });
    Line.SetAttributes(changed);
}

// The lines of a grant: one per interacting budget.
void CheckLines(const XmlElement& Request, const XmlElement& Grant) {
    const XmlElement lines = Grant.FirstChildElement(LineRef);
    if (!lines)
        return;
    std::unordered_set<std::string> budgets;
    for (XmlElement line = lines.FirstChildElement(); line; line = line.NextSiblingElement()) {
        if (line.TagName() != LineRef)
            TAppServer::Fail(400, "Строка расчета дотаций " + line.TagName() +
                                      " не является строкой " + LineRef + ": " +
                                      TAppServer::Describe(Request));
        const std::string budget = line.GetAttribute("ZC_BUDGET_ID");
        int64_t id = 0;
        if (!TAppServer::ParseID(budget, id))
            TAppServer::Fail(400, "Строка расчета дотаций без взаимодействующего бюджета "
                                  "(ZC_BUDGET_ID=\"" +
                                      budget + "\"): " + TAppServer::Describe(Request));
        if (!budgets.insert(budget).second)
            TAppServer::Fail(400, "Взаимодействующий бюджет ZC_BUDGET_ID=\"" + budget +
                                      "\" указан в расчете дотаций дважды: " +
                                      TAppServer::Describe(Request));
        StoredNumbers(line);
    }
}

// The grant of a fund, version and planning year is one record: a save
// updates the one stored (its columns the save does not send stay, as the
// calculation forms' identifiers), or adds it. Lines are replaced whole;
// anything refused leaves the stored grant as it was.
std::string SaveGrant(const XmlElement& Request, TAppServer& Server) {
    const XmlElement grant = Request.FirstChildElement(GrantRef);
    if (!grant)
        TAppServer::Fail(400, std::string("В запросе нет записи ") + GrantRef + ": " +
                                  TAppServer::Describe(Request));
    // The filter comes with the request, as the workstation sends it, or in the record itself.
    const auto FilterOf = [&](const char* name) -> const XmlElement& {
        return Request.HasAttribute(name) || !grant.HasAttribute(name) ? Request : grant;
    };
    const std::string fund = RequiredID(FilterOf("ZC_FUND_ID"), "ZC_FUND_ID");
    const std::string ver = RequiredID(FilterOf("ZC_VER_ID"), "ZC_VER_ID");
    const std::string period = PeriodOf(FilterOf("PERIOD"), "PERIOD", false);
    CheckLines(Request, grant);
    grant.RemoveAttribute("VERSION");
    grant.SetAttribute("ID", "");
    if (const XmlElement stored = FindGrant(Server, fund, ver, period, false)) {
        TAttributeList kept;
        stored.ForEachAttribute([&](std::string_view name, std::string_view value) {
            if (name != "VERSION" && !grant.HasAttribute(name))
                kept.emplace_back(name, value);
        });
        grant.SetAttributes(kept);
        grant.SetAttribute("ID", stored.GetAttribute("ID"));
    }
    return Server.Perform(Request);
}

const char* const CalcFormFields[] = {
    "FUNDAMOUNT_CALCFORM_ID",  "PART1_AMT_CALCFORM_ID", "PART2_AMT_CALCFORM_ID",
    "PART3_AMT_CALCFORM_ID",   "PART4_AMT_CALCFORM_ID", "PART5_AMT_CALCFORM_ID",
};

// Stores the calculation form of an amount of the grant (a new one for
// calcform_id 0 or an identifier no longer stored) and keeps its identifier
// in the grant's field update_field.
std::string UpdateCalcForm(const XmlElement& Request, TAppServer& Server) {
    const std::string fund = RequiredID(Request, "zc_fund_id");
    const std::string ver = RequiredID(Request, "zc_ver_id");
    const std::string period = PeriodOf(Request, "period", false);
    const std::string field = Request.GetAttribute("update_field");
    if (std::find(std::begin(CalcFormFields), std::end(CalcFormFields), field) ==
        std::end(CalcFormFields))
        Malformed(Request, "update_field");
    int64_t formID = 0;
    if (!TAppServer::ParseID(Request.GetAttribute("calcform_id"), formID))
        Malformed(Request, "calcform_id");
    const XmlElement form = Request.FirstChildElement("PL_CALCFORM");
    if (!form)
        TAppServer::Fail(400, "В запросе нет расчетной формы PL_CALCFORM: " +
                                  TAppServer::Describe(Request));
    XmlElement grant = FindGrant(Server, fund, ver, period, true);
    if (!grant)
        TAppServer::Fail(404, "Расчет дотаций не найден: " + TAppServer::Describe(Request));

    form.RemoveAttribute("VERSION");
    form.SetAttribute("ID", formID > 0 && Server.ReadRecord("PL_CALCFORM", formID)
                                ? IntToStr(formID)
                                : std::string());
    const std::string savedID = Server.SaveRecord("PL_CALCFORM", form).GetAttribute("ID");
    grant.SetAttribute(field, savedID);
    Server.SaveRecord(GrantRef, grant);

    const XmlElement reply = Xmlutils::CreateDocumentWithRoot(GrantRef);
    reply.SetAttribute("calcform_id", savedID);
    return reply.Xml();
}

// Deletes the calculation form of one amount of a grant and clears the
// grant's field that names it. The grant keeps its VERSION: the workstation
// that asked goes on saving with the version it loaded.
std::string DeleteCalcForm(const XmlElement& Request, TAppServer& Server) {
    const std::string field = Request.GetAttribute("update_field");
    if (std::find(std::begin(CalcFormFields), std::end(CalcFormFields), field) ==
        std::end(CalcFormFields))
        Malformed(Request, "update_field");
    int64_t formID = 0;
    if (!TAppServer::ParseID(Request.GetAttribute("calcform_id"), formID))
        Malformed(Request, "calcform_id");
    const std::string fund = OptionalID(Request, "zc_fund_id");
    const std::string ver = OptionalID(Request, "zc_ver_id");
    int32_t period = 0;
    const std::string periodText = Request.GetAttribute("period");
    if (!TryStrToInt(periodText, period) || period < 0 || period > 2 ||
        IntToStr(period) != periodText)
        Malformed(Request, "period");
    const XmlElement grant = FindGrant(Server, fund, ver, periodText, true);
    if (!grant || grant.GetAttribute(field) != IntToStr(formID))
        TAppServer::Fail(404, "Расчетная форма не найдена: " + TAppServer::Describe(Request) +
                                  " (" + field + "=\"" + IntToStr(formID) + "\")");
    grant.SetAttribute(field, "");
    int64_t grantID = 0;
    TAppServer::ParseID(grant.GetAttribute("ID"), grantID);
    Server.DeleteRecord(GrantRef, grantID);
    Server.PutRecord(GrantRef, grant);
    Server.DeleteRecord("PL_CALCFORM", formID);
    const XmlElement reply = Xmlutils::CreateDocumentWithRoot(GrantRef);
    reply.SetAttributes({{"ID", grant.GetAttribute("ID")}, {field, ""}});
    return reply.Xml();
}

} // namespace

std::vector<TRecipient> RecipientsUnder(TAppServer& Server, const std::string& Owner) {
    // From the records' attributes, without reading a record: a fund may
    // distribute to thousands of budgets. A stored record always has its ID;
    // other attributes are kept only when not empty.
    std::unordered_map<int64_t, std::string> parents;
    for (auto& [id, parent] : Server.ListValues("BUDGET", "PARENT_ID"))
        parents.emplace(id, std::move(parent));
    // A host budget with lines is subordinate by its own attribute, not by a column among them.
    for (const int64_t id : Server.WithLines("BUDGET")) {
        parents.erase(id);
        if (std::string parent = Server.ReadRecord("BUDGET", id).GetAttribute("PARENT_ID");
            !parent.empty())
            parents.emplace(id, std::move(parent));
    }
    if (Owner.empty())
        for (auto& [id, text] : Server.ListValues("BUDGET", "ID"))
            parents.emplace(id, std::string());
    std::vector<TRecipient> budgets;
    for (auto& [id, host] : Server.ListValues("ZC_BUDGET", "BUDGET_ID")) {
        int64_t hostID = 0;
        if (!TAppServer::ParseID(host, hostID))
            continue;
        const auto parent = parents.find(hostID);
        if (parent != parents.end() && parent->second == Owner)
            budgets.push_back({IntToStr(id), std::move(host)});
    }
    return budgets;
}

void Register(TAppServer& Server) {
    Server.RegisterReference(GrantRef);
    Server.RegisterReference(LineRef);
    Server.RegisterHandler(GrantRef, "get_id", GrantRecord);
    Server.RegisterHandler(GrantRef, "get_fund_norms_xml", FundNorms);
    Server.RegisterHandler(LineRef, "list", GrantLines);
    Server.RegisterHandler(GrantRef, "perform", SaveGrant);
    Server.RegisterHandler(GrantRef, "update_calcform", UpdateCalcForm);
    Server.RegisterHandler(GrantRef, "delete_calcform", DeleteCalcForm);
}

} // namespace GrantHandlers
