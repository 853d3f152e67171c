/*
 * Answers the server's standard requests and adjusts certain records as they are saved. A typical
 * handler checks its identifier with IDAttribute, fetches the record with RequiredRecord and
 * returns a small reply document as text; either helper refuses the request through
 * TAppServer::Fail, so the code after it can rely on the result. Save rules work on the record in
 * place. Register connects all of this to the server and then calls the other handler modules,
 * where the source-data import has to come before the source-data handlers. Nothing is kept here
 * between requests except the fixed list of record names.
 */
#include "server/StandardHandlers.h"

#include "platform/rtl/SysUtils.h"
#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"
#include "server/CalcMethodHandlers.h"
#include "server/FinancingHandlers.h"
#include "server/SourceDataHandlers.h"
#include "server/SourceDataImport.h"

#include <algorithm>
#include <map>
#include <set>

namespace StandardHandlers {

namespace {

// ---- Small helpers of the handlers ----

// The request's attribute as a record identifier; anything else is a malformed request.
int64_t IDAttribute(const XmlElement& Request, const std::string& Name) {
    // Callers use the result without a further test, so a text that is no identifier has to end
    // the request here. The message repeats the attribute and its text.
    int64_t id = 0;
    const std::string text = Request.GetAttribute(Name);
    if (!TAppServer::ParseID(text, id))
        TAppServer::Fail(400, "Неверный идентификатор " + Name + "=\"" + text +
                                  "\": " + TAppServer::Describe(Request));
    return id;
}

XmlElement RequiredRecord(TAppServer& Server, const XmlElement& Request, const std::string& RefName,
                          int64_t ID) {
    // The refusal names both the request and the record looked for. Past this point the record is
    // not null, which the handlers count on.
    XmlElement record = Server.ReadRecord(RefName, ID);
    if (!record)
        TAppServer::Fail(404, "Запись не найдена: " + TAppServer::Describe(Request) + " (" +
                                  RefName + " ID=\"" + IntToStr(ID) + "\")");
    return record;
}

// "4" and "9" give "4,9"; an empty list gives an empty text.
std::string JoinComma(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty())
            text += ',';
        text += item;
    }
    return text;
}

// The line rows of a record: the children of the first element of that name below it.
std::vector<XmlElement> LineRows(const XmlElement& Record, const std::string& LineName) {
    // The container and its rows have the same name: a ZC_BUDGET element holds ZC_BUDGET rows. The
    // returned rows are the record's own elements, so a save rule that sets their attributes
    // changes the record.
    const XmlElement container = Record.FirstElementByTagName(LineName);
    return container ? Xmlutils::GetChildElements(container, LineName) : std::vector<XmlElement>();
}

// An amount is non-zero when any of its digits is.
bool IsNonZeroAmount(const std::string& text) {
    // Looks at the characters without parsing, so the sign and the decimal separator do not
    // matter: "0.00" and an empty text are zero, "-0,50" is not.
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '9'; });
}

// ---- Calculation methods ----

std::string CalcMethodInfo(const XmlElement& Request, TAppServer& Server) {
    const std::string className = Request.GetAttribute("JAVACLASS_NAME");
    if (className.empty())
        TAppServer::Fail(400, "Не указан класс метода расчета (JAVACLASS_NAME): " +
                                  TAppServer::Describe(Request));
    // The class name is the search key; if several methods share it, the first one listed answers.
    const std::vector<XmlElement> methods =
        Server.ListRecords("PL_CALCMETHOD", {{"JAVACLASS_NAME", className}});
    if (methods.empty())
        TAppServer::Fail(404, "Неизвестный метод расчета \"" + className +
                                  "\": " + TAppServer::Describe(Request));
    const XmlElement reply = Xmlutils::CreateDocumentWithRoot("PLCALCMETHODACTORPROCESSOR");
    // Copies the attributes only, so child elements of the method's record do not reach the reply.
    Xmlutils::CopyAttributes(methods.front(), reply.AppendElement("CALCMETHOD_INFO"));
    return reply.Xml();
}

// ---- Monitoring parameters ----

std::string MonitoringParamDefault(const XmlElement& Request, TAppServer& Server) {
    const int64_t kind = IDAttribute(Request, "planinrefkind_id");
    // The filter asks for parameters of this kind marked as default, and the first one found is
    // used.
    const std::vector<XmlElement> params = Server.ListRecords(
        "MONITORING_PARAM", {{"PLANINREFKIND_ID", IntToStr(kind)}, {"IS_DEFAULT", "1"}});
    const XmlElement reply = Xmlutils::CreateDocumentWithRoot("MONITORING_DATA_PROCESSOR");
    // Having no default is a normal answer: the reply then comes without MONITORING_PARAM_ID.
    if (!params.empty())
        reply.SetAttribute("MONITORING_PARAM_ID", params.front().GetAttribute("ID"));
    return reply.Xml();
}

std::string MonitoringParamTextValueList(const XmlElement& Request, TAppServer& Server) {
    // The identifier is checked before the record is read, so a malformed one gives 400 and an
    // unknown one 404.
    const XmlElement param = RequiredRecord(Server, Request, "MONITORING_PARAM",
                                            IDAttribute(Request, "monitoring_param_id"));
    const XmlElement reply = Xmlutils::CreateDocumentWithRoot("MONITORING_DATA_PROCESSOR");
    reply.SetAttribute("TEXT_VALUE_LIST", param.GetAttribute("TEXT_VALUE_LIST"));
    return reply.Xml();
}

// ---- Departmental affiliations: organisations are the line rows PL_DEPTAFFILIATION_ORG ----

std::string AffiliationOrgIDs(const XmlElement& Request, TAppServer& Server) {
    const XmlElement affiliation = RequiredRecord(Server, Request, "PL_DEPTAFFILIATION",
                                                  IDAttribute(Request, "PL_DEPTAFFILIATION_ID"));
    std::vector<std::string> orgs;
    // Keeps the order of the rows and does not drop repeated organisations.
    for (const XmlElement& row : LineRows(affiliation, "PL_DEPTAFFILIATION_ORG"))
        orgs.push_back(row.GetAttribute("ORG_ID"));
    const XmlElement reply = Xmlutils::CreateDocumentWithRoot("PL_DEPTAFFILIATION");
    reply.SetAttribute("LIST_VIEW_ORG_ID", JoinComma(orgs));
    return reply.Xml();
}

std::string OrgAffiliationIDs(const XmlElement& Request, TAppServer& Server) {
    // Parsed and written back as text, so it is in the server's own form when compared with the
    // rows below.
    const std::string org = IntToStr(IDAttribute(Request, "ORG_ID"));
    std::vector<std::string> ids;
    // The rows are part of each record's content, so the list is requested with its content.
    for (const XmlElement& affiliation : Server.ListRecords("PL_DEPTAFFILIATION", {}, true)) {
        const std::vector<XmlElement> rows = LineRows(affiliation, "PL_DEPTAFFILIATION_ORG");
        // Stops at the first row that fits, so an affiliation is listed once even if it names the
        // organisation twice.
        if (std::any_of(rows.begin(), rows.end(),
                        [&](const XmlElement& row) { return row.GetAttribute("ORG_ID") == org; }))
            ids.push_back(affiliation.GetAttribute("ID"));
    }
    const XmlElement reply = Xmlutils::CreateDocumentWithRoot("PL_DEPTAFFILIATION");
    reply.SetAttribute("LIST_VIEW_ID", JoinComma(ids));
    return reply.Xml();
}

// ---- Fund checks before saving ----

// No indicator column has a calculation book of its own in this server.
std::string FundColumnsWithCalcBooks(const XmlElement& Request, TAppServer&) {
    // The value is not used, but the call still refuses a malformed identifier.
    IDAttribute(Request, "ZC_FUND_ID");
    const XmlElement reply = Xmlutils::CreateDocumentWithRoot("ZC_FUND");
    reply.SetAttribute("USED", "");
    return reply.Xml();
}

std::string FundRemoveCalcBooks(const XmlElement& Request, TAppServer&) {
    IDAttribute(Request, "ZC_FUND_ID");
    const XmlElement reply = Xmlutils::CreateDocumentWithRoot("ZC_FUND");
    // With no calculation books for the columns there is none to remove, hence the constant zero.
    reply.SetAttribute("CALCBOOK_AFFECTED", "0");
    return reply.Xml();
}

std::string FundRemoveParamValues(const XmlElement& Request, TAppServer&) {
    // Only the identifier is checked; the bare element confirms the request, and no values are
    // changed.
    IDAttribute(Request, "ZC_FUND_ID");
    return "<ZC_FUND/>";
}

// Grant records of the fund that hold a non-zero sum in the part.
std::string FundPartsAmounts(const XmlElement& Request, TAppServer& Server) {
    const int64_t fund = IDAttribute(Request, "ZC_FUND_ID");
    const int64_t part = IDAttribute(Request, "FUND_PART_NUMBER");
    // The number becomes part of an attribute name, so it is limited to 1 through 5 before use.
    if (part < 1 || part > 5)
        TAppServer::Fail(400, "Неверный номер части фонда FUND_PART_NUMBER=\"" +
                                  Request.GetAttribute("FUND_PART_NUMBER") +
                                  "\": " + TAppServer::Describe(Request));
    // Part 3 reads PART3_AMT.
    const std::string field = "PART" + IntToStr(part) + "_AMT";
    int64_t count = 0;
    // Counts grants, not money: for a part with sums of 0.00, 15 and 7, the reply says 2.
    for (const XmlElement& grant :
         Server.ListRecords("ZC_FFPGRANT", {{"ZC_FUND_ID", IntToStr(fund)}}))
        if (IsNonZeroAmount(grant.GetAttribute(field)))
            ++count;
    const XmlElement reply = Xmlutils::CreateDocumentWithRoot("ZC_FUND");
    reply.SetAttribute("FFP_COUNT", IntToStr(count));
    return reply.Xml();
}

std::string FundParts(const XmlElement& Request, TAppServer& Server) {
    // These two grant requests carry the fund's identifier in ZC_FUND, not in ZC_FUND_ID as the
    // checks above do.
    const XmlElement fund =
        RequiredRecord(Server, Request, "ZC_FUND", IDAttribute(Request, "ZC_FUND"));
    const XmlElement reply = Xmlutils::CreateDocumentWithRoot("ZC_FFPGRANT");
    // The reply has a ZC_FUND_LINE2 element either way; a fund without parts gives an empty one.
    if (const XmlElement parts = fund.FirstElementByTagName("ZC_FUND_LINE2"))
        reply.AppendChild(parts);
    else
        reply.AppendElement("ZC_FUND_LINE2");
    return reply.Xml();
}

// No grant of this server uses a normative yet.
std::string FundNormUsingState(const XmlElement& Request, TAppServer& Server) {
    // The fund is read only to refuse an unknown one; the answer itself is constant.
    RequiredRecord(Server, Request, "ZC_FUND", IDAttribute(Request, "ZC_FUND"));
    const XmlElement reply = Xmlutils::CreateDocumentWithRoot("ZC_FFPGRANT");
    reply.SetAttribute("CHECK_RESULT", "0");
    return reply.Xml();
}

// ---- Versions ----

// The chosen version becomes the actual one of its budget; the others of that budget stop being it.
std::string SetActualVersion(const XmlElement& Request, TAppServer& Server) {
    const int64_t id = IDAttribute(Request, "ID");
    const XmlElement chosen = RequiredRecord(Server, Request, "ZC_VER", id);
    // The comparison is made only when the client sends a VERSION, and before anything is saved,
    // so a refused request changes no flag.
    if (Request.HasAttribute("VERSION") &&
        Request.GetAttribute("VERSION") != chosen.GetAttribute("VERSION"))
        TAppServer::Fail(
            409, "Запись изменена другим пользователем: " + TAppServer::Describe(Request) +
                     " ID=\"" + IntToStr(id) + "\" VERSION=\"" + Request.GetAttribute("VERSION") +
                     "\" (текущая версия " + chosen.GetAttribute("VERSION") + ")");
    // The list includes the chosen version, so one loop both sets its flag and clears the others.
    for (const XmlElement& version :
         Server.ListRecords("ZC_VER", {{"BUDGET_ID", chosen.GetAttribute("BUDGET_ID")}}, true)) {
        const std::string flag = version.GetAttribute("ID") == IntToStr(id) ? "1" : "0";
        // Versions that already have the right flag are not saved again. With 4 active and 5
        // chosen, 4 is saved with "0" and 5 with "1", while 6 already at "0" is left alone. An
        // empty flag differs from "0" and is filled in.
        if (version.GetAttribute("ACTIVE_FLAG") == flag)
            continue;
        version.SetAttribute("ACTIVE_FLAG", flag);
        Server.SaveRecord("ZC_VER", version);
    }
    // Read anew because the element fetched at the start still holds the flag from before the
    // saves.
    return Server.ReadRecord("ZC_VER", id).Xml();
}

// ---- Calculation forms ----

// The record inside a bare wrapper, as the client keeps a stored form.
std::string CalcForm(const XmlElement& Request, TAppServer& Server) {
    const XmlElement form =
        RequiredRecord(Server, Request, "PL_CALCFORM", IDAttribute(Request, "ID"));
    return "<PL_CALCFORM>" + form.Xml() + "</PL_CALCFORM>";
}

// ---- Calculation-sheet functions: CC_FUNCTION records with FUNCDIMENSION rows ----

std::string FunctionDimensions(const XmlElement& Request, TAppServer& Server) {
    const XmlElement function =
        RequiredRecord(Server, Request, "CC_FUNCTION", IDAttribute(Request, "FUNC_ID"));
    const XmlElement reply = Xmlutils::CreateDocumentWithRoot("FUNCTION");
    // The stored record's ID is given to the client as FUNC_ID, the name the request uses too.
    reply.SetAttribute("FUNC_ID", function.GetAttribute("ID"));
    reply.SetAttribute("NAME", function.GetAttribute("NAME"));
    for (const XmlElement& dimension : Xmlutils::GetChildElements(function, "FUNCDIMENSION"))
        reply.AppendChild(dimension);
    return reply.Xml();
}

// The sheet's function whose name or output constant is one of the first cell's values explains the
// cell.
std::string DrillDownInfo(const XmlElement& Request, TAppServer& Server) {
    const XmlElement sheet = Request.FirstChildElement("SHEET");
    if (!sheet)
        TAppServer::Fail(400, "В запросе нет листа SHEET: " + TAppServer::Describe(Request));

    // The texts and values of the cell's dimensions, against which each function of the sheet is
    // tested.
    std::set<std::string> values;
    // The outer CELL is the container and the inner one its first cell. Without a cell the set
    // stays empty, no function matches, and the reply carries empty attributes.
    if (const XmlElement cell = sheet.FirstChildElement("CELL").FirstChildElement("CELL"))
        for (const XmlElement& dim : cell.GetElementsByTagName("DIM")) {
            // Empty texts are left out; otherwise a function with no name or a constant with no
            // value would match.
            for (const char* name : {"TEXT", "VAL"})
                if (!dim.GetAttribute(name).empty())
                    values.insert(dim.GetAttribute(name));
        }

    const XmlElement reply = Xmlutils::CreateDocumentWithRoot("FUNCTION");
    std::string clientObject;
    std::string functionName;
    for (const XmlElement& function :
         Xmlutils::GetChildElements(sheet.FirstChildElement("FUNCTION"), "FUNCTION")) {
        bool matches = values.count(function.GetAttribute("NAME")) > 0;
        // MAPPINGOUT holds XML as text inside an attribute. Its constants are searched only when
        // the name did not match: a cell value "17" finds the function whose OUTCONST has
        // CTDIM_VALUE "17".
        if (const XmlElement map = Xmlutils::LoadFromXML(function.GetAttribute("MAPPINGOUT"));
            map && !matches)
            for (const XmlElement& constant : Xmlutils::GetChildElements(map, "OUTCONST"))
                matches = matches || values.count(constant.GetAttribute("CTDIM_VALUE")) > 0;
        if (!matches)
            continue;
        // The first function that matches is used and the search ends. Its name comes from the
        // sheet, while CLIENTOBJECT comes from the stored CC_FUNCTION record and stays empty if
        // FUNC_ID is no identifier.
        functionName = function.GetAttribute("NAME");
        int64_t funcId = 0;
        if (TAppServer::ParseID(function.GetAttribute("FUNC_ID"), funcId))
            clientObject = Server.ReadRecord("CC_FUNCTION", funcId).GetAttribute("CLIENTOBJECT");
        break;
    }
    reply.SetAttribute("CLIENTOBJECT", clientObject);
    reply.SetAttribute("FUNCTIONNAME", functionName);
    return reply.Xml();
}

// ---- Save rules ----

// Normatives get the next free LINE_NUMBER of their fund, two apart: the
// grant workstation keeps normative L in the line fields NORM L (its rate)
// and NORM L+1 (its sum).
void NumberFundNorms(const XmlElement& Record, TAppServer&) {
    const std::vector<XmlElement> rows = LineRows(Record, "ZC_FUND_LINE1");
    // Starting at -1 makes the first number 1, then 3, 5 and so on.
    int64_t last = -1;
    // The highest number is found before any is given out, so a new row cannot take the number of
    // a row further down. Rows with an empty number, 5 and an empty number become 7, 5 and 9.
    for (const XmlElement& row : rows) {
        int64_t number = 0;
        if (TAppServer::ParseID(row.GetAttribute("LINE_NUMBER"), number))
            last = std::max(last, number);
    }
    for (const XmlElement& row : rows)
        if (row.GetAttribute("LINE_NUMBER").empty())
            row.SetAttribute("LINE_NUMBER", IntToStr(last += 2));
}

// An interacting budget shows the name, territory, level and year of its host budget.
void FillInteractingBudget(const XmlElement& Record, TAppServer& Server) {
    int64_t budgetId = 0;
    // Without a host budget, or with one that is not found, the record keeps the values it was
    // sent with.
    if (!TAppServer::ParseID(Record.GetAttribute("BUDGET_ID"), budgetId))
        return;
    const XmlElement budget = Server.ReadRecord("BUDGET", budgetId);
    if (!budget)
        return;
    // The host's values replace whatever the client sent. They are copies made when the
    // interacting budget is saved, so this rule does not carry over a later change of the host.
    Record.SetAttribute("BUDGET_NAME", budget.GetAttribute("CAPTION"));
    Record.SetAttribute("TERRITORY_ID", budget.GetAttribute("TERRITORY_ID"));
    Record.SetAttribute("BUDGLEVEL_ID", budget.GetAttribute("BUDGLEVEL_ID"));
    Record.SetAttribute("BUDG_FINYEAR", budget.GetAttribute("FINYEAR"));
}

// A budget belongs to one group of an owner. One already in another group of
// the same owner is refused (3022, naming every such budget) unless the user
// agreed; then it moves: the other group loses it in the same transaction.
void CheckBudgetGroupMembers(const XmlElement& Record, TAppServer& Server) {
    // The flag is the user's answer for this one save. It is taken off the record so that it is
    // not stored and does not answer the question for later saves.
    const bool force = Record.GetAttribute("UPDATE_GROUP_FORCE") == "1";
    Record.RemoveAttribute("UPDATE_GROUP_FORCE");
    std::vector<std::string> members;
    for (const XmlElement& member : LineRows(Record, "ZC_BUDGET"))
        if (const std::string id = member.GetAttribute("ID");
            !id.empty() && std::find(members.begin(), members.end(), id) == members.end())
            members.push_back(id);
    if (members.empty())
        return;
    std::map<std::string, std::string> heldBy; // member ID -> caption of the other group
    for (const XmlElement& group : Server.ListRecords(
             "ZC_BUDGGROUP", {{"BUDGET_ID", Record.GetAttribute("BUDGET_ID")}}, true)) {
        // The stored copy of the group being saved is no conflict with itself.
        if (group.GetAttribute("ID") == Record.GetAttribute("ID"))
            continue;
        // The container is needed to remove rows from it. The rows are walked in a separate list,
        // so removal does not upset the loop.
        const XmlElement rows = group.FirstElementByTagName("ZC_BUDGET");
        bool moved = false;
        for (const XmlElement& other : LineRows(group, "ZC_BUDGET")) {
            const std::string id = other.GetAttribute("ID");
            if (std::find(members.begin(), members.end(), id) == members.end())
                continue;
            // A budget found in several groups keeps the caption of the first, because emplace
            // does not overwrite.
            heldBy.emplace(id, group.GetAttribute("CAPTION"));
            if (force) {
                rows.RemoveChild(other);
                moved = true;
            }
        }
        // Each changed group is saved once, after all its moving budgets are out.
        if (moved) {
            // Its remaining members were its own already: no question for them.
            group.SetAttribute("UPDATE_GROUP_FORCE", "1");
            Server.SaveRecord("ZC_BUDGGROUP", group);
        }
    }
    // Having found conflicts is a refusal only when the user has not agreed; with agreement the
    // moves are already done.
    if (force || heldBy.empty())
        return;
    std::string text;
    // Goes by the members, not the map, so budgets are named in the order of the group's rows.
    for (const std::string& id : members) {
        const auto held = heldBy.find(id);
        if (held == heldBy.end())
            continue;
        int64_t budgetId = 0;
        // The identifier stands in for the name when the budget's record cannot be read.
        std::string name = id;
        if (TAppServer::ParseID(id, budgetId))
            if (const XmlElement budget = Server.ReadRecord("ZC_BUDGET", budgetId))
                name = budget.GetAttribute("BUDGET_NAME");
        // The first budget opens a full sentence and the following ones continue it after a comma,
        // so the user sees all conflicts in one message.
        text += text.empty() ? "Бюджет \"" + name + "\" уже входит в группу \"" + held->second + "\""
                             : ", бюджет \"" + name + "\" — в группу \"" + held->second + "\"";
    }
    TAppServer::Fail(3022, text);
}

// A version shows the captions of its expense and income versions; a new one is not the actual one.
void FillVersionCaptions(const XmlElement& Record, TAppServer& Server) {
    // Each pair joins the field with a version's identifier to the field that shows its caption;
    // both captions come from SP_VERTREE.
    for (const auto& [idField, captionField] :
         {std::pair{"EXPVER_ID", "EXP_CAPTION"}, std::pair{"INCVER_ID", "INC_CAPTION"}}) {
        int64_t id = 0;
        // With no identifier, or no record for it, the caption field is left as it came.
        if (!TAppServer::ParseID(Record.GetAttribute(idField), id))
            continue;
        if (const XmlElement node = Server.ReadRecord("SP_VERTREE", id))
            Record.SetAttribute(captionField, node.GetAttribute("CAPTION"));
    }
    // Only an empty flag is filled. A flag already set is kept, so saving an actual version again
    // does not demote it and the flags written by SetActualVersion survive this rule.
    if (Record.GetAttribute("ACTIVE_FLAG").empty())
        Record.SetAttribute("ACTIVE_FLAG", "0");
}

} // namespace

const std::vector<std::string>& References() {
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<std::string> names = {
        "ARMDIRECTOR",
        "ASSREFERENCE",
        "ASSREQUEST",
        "BUDGET",
        "BUDGLEVEL",
        "CC_FUNCTION",
        "ESTIMATE",
        "MONITORING_PARAM",
        "PL_CALCFORM",
        "PL_CALCMETHOD",
        "PL_DEPTAFFILIATION",
        "PL_DIRECTION",
        "PL_LAWACT",
        "PL_LAWACTTYPE",
        "PL_OBJPROP",
        "SP_DOC_TEMPLATE",
        "SP_VERTREE",
        "SYSPARAM",
        "SYSRIGHT",
        "SYSUSER",
        "TERRITORY",
        "ZC_BUDGET",
        "ZC_BUDGGROUP",
        "ZC_DOCAUTOFILL",
        "ZC_EXCELDOC",
        "ZC_EXCELTEMPLATEDOC",
        "ZC_FFPGRANT",
        "ZC_FUND",
        "ZC_INVESTMENT_PROJECT",
        "ZC_MEASUREDOC_DATE",
        "ZC_MEASUREDOC_SHELUDE",
        "ZC_PARAMVAL",
        "ZC_PARAMVALCALC",
        "ZC_PARAMVALTYPE",
        "ZC_SRCPARAMVAL",
        "ZC_SRCREFKIND",
        "ZC_SUBFINDOC",
        "ZC_SUBSIDYFSSR",
        "ZC_SUBVENTIONFK",
        "ZC_TARGET_PROGRAM",
        "ZC_VER",
    };
    return names;
}

void Register(TAppServer& Server) {
    // A record type handled in this module needs its name in the list above; SpreadsheetHandlers
    // registers its own four itself.
    for (const std::string& name : References())
        Server.RegisterReference(name);

    // A handler is chosen by object and action together, so several modules can answer for one
    // object: "FUNCTION" has two actions here and calc_values in SpreadsheetHandlers.
    Server.RegisterHandler("PLCALCMETHODACTORPROCESSOR", "getinfo", CalcMethodInfo);
    Server.RegisterHandler("MONITORING_DATA_PROCESSOR", "get_monitoring_param_default",
                           MonitoringParamDefault);
    Server.RegisterHandler("MONITORING_DATA_PROCESSOR", "get_monitoring_param_text_value_list",
                           MonitoringParamTextValueList);
    Server.RegisterHandler("PL_DEPTAFFILIATION", "get_listorgid", AffiliationOrgIDs);
    Server.RegisterHandler("PL_DEPTAFFILIATION", "get_listidbyorg", OrgAffiliationIDs);
    Server.RegisterHandler("ZC_FUND", "check_can_clear_control", FundColumnsWithCalcBooks);
    Server.RegisterHandler("ZC_FUND", "remove_controls_calc_book", FundRemoveCalcBooks);
    Server.RegisterHandler("ZC_FUND", "remove_controls_param_values", FundRemoveParamValues);
    Server.RegisterHandler("ZC_FUND", "check_fund_parts_amounts", FundPartsAmounts);
    Server.RegisterHandler("ZC_FFPGRANT", "get_fund_parts_xml", FundParts);
    Server.RegisterHandler("ZC_FFPGRANT", "get_fund_norm_using_state", FundNormUsingState);
    Server.RegisterHandler("ZC_VER", "set_actual", SetActualVersion);
    Server.RegisterHandler("PL_CALCFORM", "get_calc_form", CalcForm);
    Server.RegisterHandler("FUNCTION", "getFuncDims", FunctionDimensions);
    Server.RegisterHandler("FUNCTION", "getDrillDownInfo", DrillDownInfo);

    // These rules apply to saves made by handlers here as well as to requests, which is why
    // SetActualVersion and the group rule set their flags before calling SaveRecord.
    Server.RegisterSaveRule("ZC_FUND", NumberFundNorms);
    Server.RegisterSaveRule("ZC_BUDGET", FillInteractingBudget);
    Server.RegisterSaveRule("ZC_BUDGGROUP", CheckBudgetGroupMembers);
    Server.RegisterSaveRule("ZC_VER", FillVersionCaptions);

    FinancingHandlers::Register(Server);
    CalcMethodHandlers::Register(Server);
    // The import's names become identifiers before the captions are filled.
    SourceDataImport::Register(Server);
    SourceDataHandlers::Register(Server);
}

} // namespace StandardHandlers
