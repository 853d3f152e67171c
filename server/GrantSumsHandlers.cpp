/*
 * Answers two queries about an income code, each with a ZC_FFPGRANT element that carries a single
 * AMOUNT. Both refuse a request without KD_CODE, let ListRecords narrow the records by that code
 * and test the other attributes in their own loops, since Matches also accepts records that leave
 * an attribute empty. One query adds up every matching line, the other takes the first matching
 * normative. Neither writes records.
 */
#include "server/GrantSumsHandlers.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <string>
#include <vector>

namespace GrantSumsHandlers {

namespace {

const char* const GrantRef = "ZC_FFPGRANT";

// A record without the attribute holds for every value of it.
bool Matches(const XmlElement& Record, const char* Name, const std::string& Value) {
    // An empty Value passes too, so a condition the request leaves out restricts nothing. For
    // PERIOD "1", records with "1" or no PERIOD pass and one with "2" does not.
    return Value.empty() || Record.GetAttribute(Name).empty() || Record.GetAttribute(Name) == Value;
}

// Text that does not parse as a number with a decimal point counts as 0 and does not refuse the
// request.
double Number(const std::string& Text) {
    double Value = 0;
    return TryStrToFloat(Text, Value, FormatSettingsWithPoint()) ? Value : 0;
}

std::string Answer(double Amount) {
    const XmlElement Reply = Xmlutils::CreateDocumentWithRoot(GrantRef);
    Reply.SetAttribute("AMOUNT", FloatToStr(Amount, FormatSettingsWithPoint()));
    return Reply.Xml();
}

void RequireCode(const XmlElement& Request) {
    if (Request.GetAttribute("KD_CODE").empty())
        TAppServer::Fail(400, "Не указан код дохода (KD_CODE): " + TAppServer::Describe(Request));
}

// The planned receipts of the income code on the interacting budget's
// territory: to every level (PARAM_ID 0) or to the level PARAM_ID.
std::string PlanInLineSums(const XmlElement& Request, TAppServer& Server) {
    RequireCode(Request);
    int64_t BudgetID = 0;
    if (!TAppServer::ParseID(Request.GetAttribute("ZC_BUDGET_ID"), BudgetID))
        TAppServer::Fail(400, "Неверное значение ZC_BUDGET_ID=\"" + Request.GetAttribute("ZC_BUDGET_ID") +
                                  "\": " + TAppServer::Describe(Request));
    const XmlElement Budget = Server.ReadRecord("ZC_BUDGET", BudgetID);
    if (!Budget)
        TAppServer::Fail(404, "Нет взаимодействующего бюджета: " + TAppServer::Describe(Request));
    const std::string Level = Request.GetAttribute("PARAM_ID");
    double Sum = 0;
    for (const XmlElement& Line :
         Server.ListRecords("PLANINLINE", {{"KD_CODE", Request.GetAttribute("KD_CODE")}})) {
        // Lines are tied to the budget through its territory, so two budgets of one territory get
        // the same sum.
        if (Line.GetAttribute("TERRITORY_ID") != Budget.GetAttribute("TERRITORY_ID"))
            continue;
        // Stricter than Matches: once a level is named, a line without BUDGLEVEL_ID is left out.
        if (!Level.empty() && Level != "0" && Line.GetAttribute("BUDGLEVEL_ID") != Level)
            continue;
        bool Holds = true;
        for (const char* Name : {"PERIOD", "VERTREE_ID", "KESD_CODE", "KADMD_CODE"})
            Holds = Holds && Matches(Line, Name, Request.GetAttribute(Name));
        if (Holds)
            Sum += Number(Line.GetAttribute("AMOUNT"));
    }
    return Answer(Sum);
}

// The normative of deductions of the income code to the level PARAM_ID, or
// to the subject's budget (level 2) with FIELDNAME "NORM_SUBJECT"; 0 for none.
std::string NormSums(const XmlElement& Request, TAppServer& Server) {
    RequireCode(Request);
    const std::string Level =
        Request.GetAttribute("FIELDNAME") == "NORM_SUBJECT" ? "2" : Request.GetAttribute("PARAM_ID");
    // The first match decides and later ones are not added, so the order of ListRecords matters.
    for (const XmlElement& Norm :
         Server.ListRecords("NORMASSIGN", {{"KD_CODE", Request.GetAttribute("KD_CODE")}}))
        if (Norm.GetAttribute("BUDGLEVEL_ID") == Level &&
            Matches(Norm, "PERIOD", Request.GetAttribute("PERIOD")))
            return Answer(Number(Norm.GetAttribute("NORM")));
    return Answer(0);
}

} // namespace

void Register(TAppServer& Server) {
    Server.RegisterHandler(GrantRef, "get_planinline_sums", PlanInLineSums);
    Server.RegisterHandler(GrantRef, "get_norm_sums", NormSums);
}

} // namespace GrantSumsHandlers
