/*
 * Answers spreadsheet requests from stored records and moves the calculation sheets carried by
 * saved records into a store keyed by LINK. Register binds each handler to an object and action
 * name; a handler takes the request element, reads or writes records through TAppServer and
 * returns the reply as XML text. For column values, CalcValues turns each FUNC into a function,
 * runs it over the request's rows and shares one budget cache among them for that request. The
 * link handlers and StoreCalcTables find sheets through SheetByLink, so they agree on which sheet
 * a link means.
 */
#include "server/SpreadsheetHandlers.h"

#include "platform/rtl/Classes.h"
#include "platform/spreadsheet/Spreadsheet_object.h"
#include "platform/spreadsheet/Ssutils.h"
#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <functional>
#include <map>
#include <optional>

namespace SpreadsheetHandlers {

namespace {

using TParams = std::map<std::string, std::string>;

// When a NAME is repeated, the later PARAM overwrites the earlier one.
TParams ParamsOf(const XmlElement& Parent) {
    TParams Params;
    for (const XmlElement& P : Xmlutils::GetChildElements(Parent, "PARAM"))
        Params[P.GetAttribute("NAME")] = P.GetAttribute("VALUE");
    return Params;
}

// An absent parameter and an empty one read the same. Matches takes an empty value as no
// condition, so leaving a filter parameter out widens the result instead of failing.
std::string Param(const TParams& Params, const std::string& Name) {
    const auto It = Params.find(Name);
    return It == Params.end() ? std::string() : It->second;
}

// The budgets of the sheet's rows, read once per request.
class TBudgets {
public:
    // Keeps a reference, so the server must outlive this object.
    explicit TBudgets(TAppServer& Server) : FServer(Server) {}

    // The host budget of a row: its BUDGET_ID, else its interacting budget's.
    XmlElement OfRow(const XmlElement& Row) {
        // BUDGET_ID decides alone once it parses. With BUDGET_ID 7 and ZC_BUDGET_ID 3, budget 7 is
        // read and 3 is not looked at, even when no budget 7 is stored.
        int64_t ID = 0;
        if (TAppServer::ParseID(Row.GetAttribute("BUDGET_ID"), ID))
            return Budget(ID);
        // The same variable first holds the interacting budget's identifier and then, after the
        // second parse, that of its host budget.
        if (TAppServer::ParseID(Row.GetAttribute("ZC_BUDGET_ID"), ID))
            if (const XmlElement Interacting = FServer.ReadRecord("ZC_BUDGET", ID))
                if (TAppServer::ParseID(Interacting.GetAttribute("BUDGET_ID"), ID))
                    return Budget(ID);
        // A null element means the row leads to no budget; the column functions test for it.
        return XmlElement();
    }
    // A budget that was not found is cached as well, so rows that share a missing budget do not
    // read it again. Rows often climb to the same parents, which are then read once.
    XmlElement Budget(int64_t ID) {
        const auto It = FCache.find(ID);
        if (It != FCache.end())
            return It->second;
        return FCache[ID] = FServer.ReadRecord("BUDGET", ID);
    }

private:
    TAppServer& FServer;
    std::map<int64_t, XmlElement> FCache;
};

using TRowFunction = std::function<std::optional<double>(const XmlElement& Row)>;

// The budget itself or its nearest parent of the level: the consolidated
// budget whose subordinate budgets a sheet sums; 0 outside one.
TRowFunction BudgetLevelChildren(const TParams& Params, TBudgets& Budgets) {
    // The level is copied into the returned function, but the cache is held by reference. The
    // function must not be called after Budgets is gone.
    const std::string Level = Param(Params, "NAME_BUDGLEVEL");
    return [Level, &Budgets](const XmlElement& Row) -> std::optional<double> {
        XmlElement Budget = Budgets.OfRow(Row);
        // Climbs from the row's budget through PARENT_ID. With level "1" wanted, budget 12 of
        // level 3 and parent 5 of level 1, the first step compares 3, the second compares 1 and
        // the result is 5. At most 32 budgets are compared, which also ends a chain of parents
        // that leads back to itself.
        for (int Depth = 0; Budget && Depth < 32; ++Depth) {
            // The result is the budget's identifier, given as a number because column functions
            // return doubles.
            if (Budget.GetAttribute("BUDGLEVEL_ID") == Level)
                return Ssutils::ReadNumber(Budget.GetAttribute("ID"));
            int64_t Parent = 0;
            if (!TAppServer::ParseID(Budget.GetAttribute("PARENT_ID"), Parent))
                break;
            Budget = Budgets.Budget(Parent);
        }
        return 0.0;
    };
}

// An empty side matches anything: either the request sets no condition or the record is not bound
// to a value. Otherwise the texts must be equal character by character, so "01" does not match
// "1".
bool Matches(const XmlElement& Record, const char* Name, const std::string& Value) {
    return Value.empty() || Record.GetAttribute(Name).empty() || Record.GetAttribute(Name) == Value;
}

// Planned receipts of the tax code on the budget's territory: to every
// budget of the territory (line kind 0) or to the budget's own level (1).
TRowFunction PlanInLineSums(const TParams& Params, TAppServer& Server, TBudgets& Budgets) {
    // The lines are listed once, when the function is built, and then scanned for each row. The
    // tax code is already applied by this filter, so the loop below does not test it.
    const std::vector<XmlElement> Lines = Server.ListRecords("PLANINLINE", {{"KD_CODE", Param(Params, "NAME_KD")}});
    const std::string Period = Param(Params, "NAME_COMBOBOX"), VerTree = Param(Params, "NAME_SP_VERTREE"),
                      Kesd = Param(Params, "NAME_KESD"), Kadmd = Param(Params, "NAME_KADMD"),
                      Version = Param(Params, "NAME_ZC_VER");
    const bool OwnLevel = Param(Params, "NAME_STRING") == "1";
    // The lines and filter texts are copied into the function, which outlives this call; only the
    // budget cache stays a reference.
    return [=, &Budgets](const XmlElement& Row) -> std::optional<double> {
        const XmlElement Budget = Budgets.OfRow(Row);
        // A row without a budget gets a zero, not a missing value.
        if (!Budget)
            return 0.0;
        double Sum = 0;
        for (const XmlElement& L : Lines) {
            // Territory and level are compared directly, not through Matches, so an empty value on
            // the line is no wildcard here.
            if (L.GetAttribute("TERRITORY_ID") != Budget.GetAttribute("TERRITORY_ID"))
                continue;
            if (OwnLevel && L.GetAttribute("BUDGLEVEL_ID") != Budget.GetAttribute("BUDGLEVEL_ID"))
                continue;
            // With Period "2", lines of 100 for period "2", 50 with no period and 70 for period
            // "3" add up to 150: the line without a period counts for whichever period is asked.
            if (!Matches(L, "PERIOD", Period) || !Matches(L, "VERTREE_ID", VerTree) ||
                !Matches(L, "ZC_VER_ID", Version) || !Matches(L, "KESD_CODE", Kesd) ||
                !Matches(L, "KADMD_CODE", Kadmd))
                continue;
            // An amount that cannot be read as a number adds nothing.
            Sum += Ssutils::ReadNumber(L.GetAttribute("AMOUNT")).value_or(0);
        }
        return Sum;
    };
}

// The normative of deductions of the tax code to a budget level: the
// subject's ("NORM_SUBJECT", level 2), the row budget's own ("-1") or a level.
TRowFunction PlanInNormAssign(const TParams& Params, TAppServer& Server, TBudgets& Budgets) {
    const std::vector<XmlElement> Norms = Server.ListRecords("NORMASSIGN", {{"KD_CODE", Param(Params, "NAME_KD")}});
    const std::string Kind = Param(Params, "NAME_STRING"), Period = Param(Params, "NAME_COMBOBOX");
    return [=, &Budgets](const XmlElement& Row) -> std::optional<double> {
        // "NORM_SUBJECT" gives level "2", and another text such as "4" is taken as the level
        // itself. "-1" is replaced below by the level of the row's budget, so it can differ from
        // row to row.
        std::string Level = Kind == "NORM_SUBJECT" ? std::string("2") : Kind;
        if (Kind == "-1") {
            const XmlElement Budget = Budgets.OfRow(Row);
            // Without a budget the level is empty and can equal only that of a normative with no
            // level.
            Level = Budget ? Budget.GetAttribute("BUDGLEVEL_ID") : std::string();
        }
        // Normatives are not summed. The first one in list order that fits the level and period
        // gives the value, so the order of the list matters when several fit.
        for (const XmlElement& N : Norms)
            if (N.GetAttribute("BUDGLEVEL_ID") == Level && Matches(N, "PERIOD", Period))
                return Ssutils::ReadNumber(N.GetAttribute("NORM")).value_or(0);
        return 0.0;
    };
}

std::string CalcValues(const XmlElement& Request, TAppServer& Server) {
    // Declared before the functions are built because they refer to it; sharing it lets all
    // columns of the request reuse the budgets already read.
    TBudgets Budgets(Server);
    const std::vector<XmlElement> Rows = Xmlutils::GetChildElements(Request, "ROW");
    const XmlElement Reply = Xmlutils::CreateDocumentWithRoot("FUNCTION");
    for (const XmlElement& Func : Xmlutils::GetChildElements(Request, "FUNC")) {
        const std::string ID = Func.GetAttribute("ID");
        const TParams Params = ParamsOf(Func);
        // Stays empty for FUNC_CUSTOM and is tested before use. An unknown ID refuses the whole
        // request, so no partial reply is sent.
        TRowFunction Compute;
        if (ID == "FUNC_PL_BUDGLEVEL_CHILDREN")
            Compute = BudgetLevelChildren(Params, Budgets);
        else if (ID == "FUNC_ZCFFP_PLANINLINESUMS")
            Compute = PlanInLineSums(Params, Server, Budgets);
        else if (ID == "FUNC_ZCFFP_PLANINNORMASSIGN")
            Compute = PlanInNormAssign(Params, Server, Budgets);
        else if (ID != "FUNC_CUSTOM")
            TAppServer::Fail(404, "Неизвестная функция расчетного листа \"" + ID + "\": " +
                                      TAppServer::Describe(Request));
        // Appended before the test for values, so a FUNC_CUSTOM column is answered too, by its
        // NAME alone.
        const XmlElement Answer = Reply.AppendElement("FUNC");
        Answer.SetAttribute("NAME", Func.GetAttribute("NAME"));
        // FUNC_CUSTOM has no values here: the sheet's owner or its formula gives them.
        if (!Compute)
            continue;
        double Sum = 0;
        for (const XmlElement& Row : Rows) {
            const XmlElement Value = Answer.AppendElement("ROW");
            Value.SetAttribute("INDEX", Row.GetAttribute("INDEX"));
            // A function that returns nothing would leave the ROW with its INDEX but no VALUE and
            // add nothing to the sum.
            if (const auto V = Compute(Row)) {
                Value.SetAttribute("VALUE", Ssutils::NumberText(*V));
                Sum += *V;
            }
        }
        // Columns of the EXTRA section also carry their total: row values 10, 0 and 5 give 15 on
        // the FUNC element.
        if (Func.GetAttribute("SECTION") == "EXTRA")
            Answer.SetAttribute("VALUE", Ssutils::NumberText(Sum));
    }
    return Reply.Xml();
}

// A MATCH value lists the values it takes, separated by ";".
bool MatchesOneOf(const std::string& Value, const std::string& Alternatives) {
    // Compares whole pieces. For "1;2;5" and the value "2", the piece "1" fails and "2" matches,
    // while "12" matches none. An empty value matches an empty piece, such as an empty list or the
    // end of "1;".
    size_t Begin = 0;
    for (;;) {
        const size_t End = Alternatives.find(';', Begin);
        if (Alternatives.compare(Begin, End == std::string::npos ? std::string::npos : End - Begin, Value) == 0)
            return true;
        if (End == std::string::npos)
            return false;
        // After a trailing ";" this equals the text's length, which compare still accepts as an
        // empty piece.
        Begin = End + 1;
    }
}

// Templates listed for a context: the element the owner describes itself
// with. A template of that OWNER (or of none) is listed when each of its
// MATCH conditions (comma text Name=Value) holds on the context's attributes.
std::string TemplateNames(const XmlElement& Request, TAppServer& Server) {
    // Null when the request has no child element. Then only templates with neither OWNER nor MATCH
    // conditions are listed.
    const XmlElement Context = Request.FirstChildElement();
    const XmlElement Reply = Xmlutils::CreateDocumentWithRoot("SPREADSHEET");
    for (const XmlElement& T : Server.ListRecords("SPREADSHEET_TEMPLATE")) {
        const std::string Owner = T.GetAttribute("OWNER");
        if (!Owner.empty() && (!Context || Context.TagName() != Owner))
            continue;
        TStringList Match;
        Match.SetCommaText(T.GetAttribute("MATCH"));
        // An empty MATCH leaves this true. Conditions are joined by "and", the values inside one
        // by "or": "KIND=1;2,LEVEL=3" needs KIND 1 or 2 together with LEVEL 3.
        bool Holds = true;
        for (int I = 0; I < Match.Count() && Holds; ++I)
            Holds = Context && MatchesOneOf(Context.GetAttribute(Match.Names(I)), Match.ValueFromIndex(I));
        if (!Holds)
            continue;
        const XmlElement Item = Reply.AppendElement("TEMPLATE");
        // A template without a KIND is listed as kind "1".
        Item.SetAttribute("KIND", T.GetAttribute("KIND").empty() ? "1" : T.GetAttribute("KIND"));
        Item.SetAttribute("NAME", T.GetAttribute("NAME"));
    }
    return Reply.Xml();
}

// The stored sheets that write to the fact table are calculated again from
// their stored values (their formulas, totals and goal seeks) and stored.
std::string RecalcFactTable(const XmlElement& Request, TAppServer& Server) {
    const std::string FactTable = Request.GetAttribute("FACT_TABLE");
    if (FactTable.empty())
        TAppServer::Fail(400, "Не указана таблица фактов (FACT_TABLE): " + TAppServer::Describe(Request));
    int32_t Count = 0;
    for (const XmlElement& Listed : Server.ListRecords("SPREADSHEET")) {
        int64_t ID = 0;
        if (!TAppServer::ParseID(Listed.GetAttribute("ID"), ID))
            continue;
        // The listing supplies the identifiers; the full record is read here because PARAMS and
        // the sheet's content are needed.
        const XmlElement Record = Server.ReadRecord("SPREADSHEET", ID);
        TStringList Params;
        Params.SetCommaText(Record.FirstChildElement("PARAMS").Text());
        // Sheets of other fact tables and deleted ones are left out before the sheet is loaded and
        // calculated.
        if (Params.Values("FACT_TABLE") != FactTable || Ssutils::SSStrToBool(Record.GetAttribute("DELETED")))
            continue;
        TSpreadSheet Sheet(nullptr, true);
        Sheet.LoadFromXML(Record);
        // The sheet is written into a new document, so what gets stored is what the loaded sheet
        // gives and not the old record with changes.
        const XmlElement Recalculated = Xmlutils::CreateDocumentWithRoot("SPREADSHEET");
        std::string Text;
        Sheet.SaveToXML(Recalculated, Text);
        Server.SaveRecord("SPREADSHEET", Recalculated);
        // Counts sheets actually saved, which the reply reports as RECALCULATED.
        ++Count;
    }
    const XmlElement Reply = Xmlutils::CreateDocumentWithRoot("SPREADSHEET");
    Reply.SetAttribute("FACT_TABLE", FactTable);
    Reply.SetAttribute("RECALCULATED", std::to_string(Count));
    return Reply.Xml();
}

// ---- Calculation sheets by link ----

constexpr const char* SheetRef = "SPREADSHEET";
constexpr const char* TemplateRef = "SPREADSHEET_TEMPLATE";

// Refuses an empty link here, so the callers need no test of their own before searching by it.
std::string RequestLink(const XmlElement& Request) {
    const std::string Link = Request.GetAttribute("LINK");
    if (Link.empty())
        TAppServer::Fail(400, "Не указана ссылка расчетного листа (LINK): " + TAppServer::Describe(Request));
    return Link;
}

// The stored sheet of a link with its content; null when there is none.
XmlElement SheetByLink(TAppServer& Server, const std::string& Link) {
    // If several sheets had the same link, the first in list order would be taken.
    const std::vector<XmlElement> Found = Server.ListRecords(SheetRef, {{"LINK", Link}}, true);
    return Found.empty() ? XmlElement() : Found.front();
}

XmlElement TemplateByName(TAppServer& Server, const std::string& Name) {
    // ReadByLink passes NAME on without a check, so an empty name has to mean no template rather
    // than a search for a record with an empty NAME.
    if (Name.empty())
        return XmlElement();
    const std::vector<XmlElement> Found = Server.ListRecords(TemplateRef, {{"NAME", Name}}, true);
    return Found.empty() ? XmlElement() : Found.front();
}

// A template record's sheet as a sheet of its own: the template's ID and
// NAME, then the attributes and content of the sheet the record holds.
XmlElement TemplateSheet(const XmlElement& Template, bool WithID) {
    const XmlElement Sheet = Xmlutils::CreateDocumentWithRoot(SheetRef);
    // Reading a template keeps its identifier. A new sheet made from one goes without, since that
    // identifier belongs to a template record and not to a stored sheet.
    if (WithID)
        Sheet.SetAttribute("ID", Template.GetAttribute("ID"));
    Sheet.SetAttribute("NAME", Template.GetAttribute("NAME"));
    const XmlElement Stored = Template.FirstChildElement(SheetRef);
    Stored.ForEachAttribute([&](std::string_view Name, std::string_view Value) {
        // The stored sheet's own ID and NAME must not replace those of the template set above, and
        // its VERSION is not handed on.
        if (Name != "ID" && Name != "VERSION" && Name != "NAME")
            Sheet.SetAttribute(Name, Value);
    });
    // The children belong to the template's document, so they are copied into the new one before
    // being appended.
    for (const XmlElement& Child : Xmlutils::GetChildElements(Stored))
        Sheet.AppendChild(Xmlutils::CloneXMLNodeToXMLDoc(Child, Sheet.OwnerDocument()));
    return Sheet;
}

std::string EmptySheet() {
    return Xmlutils::CreateDocumentWithRoot(SheetRef).Xml();
}

std::string HasCalcBook(const XmlElement& Request, TAppServer& Server) {
    const std::string Link = RequestLink(Request);
    const XmlElement Reply = Xmlutils::CreateDocumentWithRoot(SheetRef);
    // Tells whether a sheet is stored for the link, whatever it contains.
    Reply.SetAttributes({{"LINK", Link}, {"HAS_CALCBOOK", SheetByLink(Server, Link) ? "1" : "0"}});
    return Reply.Xml();
}

// Unlike ReadByLink, this does not turn to a template when nothing is stored.
std::string ReadByLinkSimple(const XmlElement& Request, TAppServer& Server) {
    const XmlElement Sheet = SheetByLink(Server, RequestLink(Request));
    return Sheet ? Sheet.Xml() : EmptySheet();
}

std::string ReadTemplate(const XmlElement& Request, TAppServer& Server) {
    const std::string Name = Request.GetAttribute("NAME");
    // TemplateByName returns null both for an empty name and for an unknown one; testing the name
    // first keeps the two refusals, 400 and 404, apart.
    if (Name.empty())
        TAppServer::Fail(400, "Не указано имя шаблона расчетной таблицы (NAME): " + TAppServer::Describe(Request));
    const XmlElement Template = TemplateByName(Server, Name);
    if (!Template)
        TAppServer::Fail(404, "Шаблон расчетной таблицы \"" + Name + "\" не найден: " + TAppServer::Describe(Request));
    return TemplateSheet(Template, true).Xml();
}

// The stored sheet; without one, a new sheet of the template NAME names, else
// an empty sheet for the owner to fill.
std::string ReadByLink(const XmlElement& Request, TAppServer& Server) {
    // A stored sheet takes precedence, so NAME has no effect once the link has one. Nothing is
    // stored by this request, even when it answers with a new sheet.
    if (const XmlElement Sheet = SheetByLink(Server, RequestLink(Request)))
        return Sheet.Xml();
    if (const XmlElement Template = TemplateByName(Server, Request.GetAttribute("NAME")))
        return TemplateSheet(Template, false).Xml();
    return EmptySheet();
}

std::string GetParentTemplate(const XmlElement& Request, TAppServer& Server) {
    const XmlElement Sheet = SheetByLink(Server, RequestLink(Request));
    std::string Parent = Sheet.GetAttribute("PARENTTEMPLATE");
    // A sheet that records no parent template answers with its own NAME.
    if (Parent.empty())
        Parent = Sheet.GetAttribute("NAME");
    const XmlElement Reply = Xmlutils::CreateDocumentWithRoot(SheetRef);
    Reply.SetAttribute("PARENTTEMPLATE", Parent);
    return Reply.Xml();
}

// The search goes on after the inserted text, so a replacement that contains What is not replaced
// again. What must not be empty, because an empty text is found at every position.
std::string ReplaceAll(std::string Text, std::string_view What, std::string_view With) {
    for (size_t At = Text.find(What); At != std::string::npos; At = Text.find(What, At + With.size()))
        Text.replace(At, What.size(), With);
    return Text;
}

// Records whose saves carry their calculation sheets under "CALCTABLES".
constexpr const char* SheetOwners[] = {"ZC_SUBSIDYFSSR", "ZC_SUBVENTIONFK", "ZC_FFPGRANT"};

// The sheets go to the sheet store; the record keeps none of them.
void TakeCalcTables(const XmlElement& Record, TAppServer& Server) {
    for (const XmlElement& Tables : Xmlutils::GetChildElements(Record, "CALCTABLES")) {
        // The sheets are stored before their element is removed, while it still hangs in the
        // record. The loop runs over a list taken beforehand, so removing elements does not
        // disturb it.
        StoreCalcTables(Server, Tables, Record.GetAttribute("ID"));
        Record.RemoveChild(Tables);
    }
}

} // namespace

void StoreCalcTables(TAppServer& Server, const XmlElement& CalcTables, const std::string& OwnerID) {
    for (const XmlElement& Sheet : Xmlutils::GetChildElements(CalcTables, SheetRef)) {
        std::string Link = Sheet.GetAttribute("LINK");
        // With OwnerID 42, "GRANT/%DOCUMENT_ID%/1" becomes "GRANT/42/1". Without an owner the link
        // is used as it came.
        if (!OwnerID.empty())
            Link = ReplaceAll(std::move(Link), "%DOCUMENT_ID%", OwnerID);
        if (Link.empty())
            TAppServer::Fail(400, "Расчетный лист без ссылки (LINK) в CALCTABLES");
        const XmlElement Stored = SheetByLink(Server, Link);
        // Deleting a sheet that is not stored is no error; the element is simply skipped.
        if (Ssutils::SSStrToBool(Sheet.GetAttribute("DELETED"))) {
            int64_t ID = 0;
            if (Stored && TAppServer::ParseID(Stored.GetAttribute("ID"), ID))
                Server.DeleteRecord(SheetRef, ID);
            continue;
        }
        // The last save of a link wins: the sheet takes the stored one's place.
        const XmlElement Record = Xmlutils::CloneXMLNodeToXMLDoc(Sheet);
        // The copy takes the ID of the sheet found by link, not the one sent, so the link decides
        // which record is replaced. When none is stored, the ID is empty.
        Record.RemoveAttribute("VERSION");
        Record.SetAttribute("ID", Stored.GetAttribute("ID"));
        // Writes back the link with the placeholder filled in; otherwise a later search by the
        // real link would not find the sheet.
        Record.SetAttribute("LINK", Link);
        Server.SaveRecord(SheetRef, Record);
    }
}

// Registers its own four record types, then the handlers, then the same save rule for each record
// type that carries sheets.
void Register(TAppServer& Server) {
    for (const char* Name : {"PLANINLINE", "NORMASSIGN", "SPREADSHEET_TEMPLATE", "SPREADSHEET"})
        Server.RegisterReference(Name);
    Server.RegisterHandler("FUNCTION", "calc_values", CalcValues);
    Server.RegisterHandler("SPREADSHEET", "read_templates_names", TemplateNames);
    Server.RegisterHandler("SPREADSHEET", "recalc_fact_table", RecalcFactTable);
    Server.RegisterHandler("SPREADSHEET", "has_calcbook", HasCalcBook);
    Server.RegisterHandler("SPREADSHEET", "read_by_link_simple", ReadByLinkSimple);
    Server.RegisterHandler("SPREADSHEET", "read_template", ReadTemplate);
    Server.RegisterHandler("SPREADSHEET", "read_by_link", ReadByLink);
    Server.RegisterHandler("SPREADSHEET", "get_parenttemplate", GetParentTemplate);
    for (const char* Owner : SheetOwners)
        Server.RegisterSaveRule(Owner, TakeCalcTables);
}

} // namespace SpreadsheetHandlers
