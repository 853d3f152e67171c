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

TParams ParamsOf(const XmlElement& Parent) {
    TParams Params;
    for (const XmlElement& P : Xmlutils::GetChildElements(Parent, "PARAM"))
        Params[P.GetAttribute("NAME")] = P.GetAttribute("VALUE");
    return Params;
}

std::string Param(const TParams& Params, const std::string& Name) {
    const auto It = Params.find(Name);
    return It == Params.end() ? std::string() : It->second;
}

// The budgets of the sheet's rows, read once per request.
class TBudgets {
public:
    explicit TBudgets(TAppServer& Server) : FServer(Server) {}

    // The host budget of a row: its BUDGET_ID, else its interacting budget's.
    XmlElement OfRow(const XmlElement& Row) {
        int64_t ID = 0;
        if (TAppServer::ParseID(Row.GetAttribute("BUDGET_ID"), ID))
            return Budget(ID);
        if (TAppServer::ParseID(Row.GetAttribute("ZC_BUDGET_ID"), ID))
            if (const XmlElement Interacting = FServer.ReadRecord("ZC_BUDGET", ID))
                if (TAppServer::ParseID(Interacting.GetAttribute("BUDGET_ID"), ID))
                    return Budget(ID);
        return XmlElement();
    }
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
    const std::string Level = Param(Params, "NAME_BUDGLEVEL");
    return [Level, &Budgets](const XmlElement& Row) -> std::optional<double> {
        XmlElement Budget = Budgets.OfRow(Row);
        for (int Depth = 0; Budget && Depth < 32; ++Depth) {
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

bool Matches(const XmlElement& Record, const char* Name, const std::string& Value) {
    return Value.empty() || Record.GetAttribute(Name).empty() || Record.GetAttribute(Name) == Value;
}

// Planned receipts of the tax code on the budget's territory: to every
// budget of the territory (line kind 0) or to the budget's own level (1).
TRowFunction PlanInLineSums(const TParams& Params, TAppServer& Server, TBudgets& Budgets) {
    const std::vector<XmlElement> Lines = Server.ListRecords("PLANINLINE", {{"KD_CODE", Param(Params, "NAME_KD")}});
    const std::string Period = Param(Params, "NAME_COMBOBOX"), VerTree = Param(Params, "NAME_SP_VERTREE"),
                      Kesd = Param(Params, "NAME_KESD"), Kadmd = Param(Params, "NAME_KADMD"),
                      Version = Param(Params, "NAME_ZC_VER");
    const bool OwnLevel = Param(Params, "NAME_STRING") == "1";
    return [=, &Budgets](const XmlElement& Row) -> std::optional<double> {
        const XmlElement Budget = Budgets.OfRow(Row);
        if (!Budget)
            return 0.0;
        double Sum = 0;
        for (const XmlElement& L : Lines) {
            if (L.GetAttribute("TERRITORY_ID") != Budget.GetAttribute("TERRITORY_ID"))
                continue;
            if (OwnLevel && L.GetAttribute("BUDGLEVEL_ID") != Budget.GetAttribute("BUDGLEVEL_ID"))
                continue;
            if (!Matches(L, "PERIOD", Period) || !Matches(L, "VERTREE_ID", VerTree) ||
                !Matches(L, "ZC_VER_ID", Version) || !Matches(L, "KESD_CODE", Kesd) ||
                !Matches(L, "KADMD_CODE", Kadmd))
                continue;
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
        std::string Level = Kind == "NORM_SUBJECT" ? std::string("2") : Kind;
        if (Kind == "-1") {
            const XmlElement Budget = Budgets.OfRow(Row);
            Level = Budget ? Budget.GetAttribute("BUDGLEVEL_ID") : std::string();
        }
        for (const XmlElement& N : Norms)
            if (N.GetAttribute("BUDGLEVEL_ID") == Level && Matches(N, "PERIOD", Period))
                return Ssutils::ReadNumber(N.GetAttribute("NORM")).value_or(0);
        return 0.0;
    };
}

std::string CalcValues(const XmlElement& Request, TAppServer& Server) {
    TBudgets Budgets(Server);
    const std::vector<XmlElement> Rows = Xmlutils::GetChildElements(Request, "ROW");
    const XmlElement Reply = Xmlutils::CreateDocumentWithRoot("FUNCTION");
    for (const XmlElement& Func : Xmlutils::GetChildElements(Request, "FUNC")) {
        const std::string ID = Func.GetAttribute("ID");
        const TParams Params = ParamsOf(Func);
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
        const XmlElement Answer = Reply.AppendElement("FUNC");
        Answer.SetAttribute("NAME", Func.GetAttribute("NAME"));
        // FUNC_CUSTOM has no values here: the sheet's owner or its formula gives them.
        if (!Compute)
            continue;
        double Sum = 0;
        for (const XmlElement& Row : Rows) {
            const XmlElement Value = Answer.AppendElement("ROW");
            Value.SetAttribute("INDEX", Row.GetAttribute("INDEX"));
            if (const auto V = Compute(Row)) {
                Value.SetAttribute("VALUE", Ssutils::NumberText(*V));
                Sum += *V;
            }
        }
        if (Func.GetAttribute("SECTION") == "EXTRA")
            Answer.SetAttribute("VALUE", Ssutils::NumberText(Sum));
    }
    return Reply.Xml();
}

// Templates listed for a context: the element the owner describes itself
// with. A template of that OWNER (or of none) is listed when each of its
// MATCH conditions (comma text Name=Value) holds on the context's attributes.
std::string TemplateNames(const XmlElement& Request, TAppServer& Server) {
    const XmlElement Context = Request.FirstChildElement();
    const XmlElement Reply = Xmlutils::CreateDocumentWithRoot("SPREADSHEET");
    for (const XmlElement& T : Server.ListRecords("SPREADSHEET_TEMPLATE")) {
        const std::string Owner = T.GetAttribute("OWNER");
        if (!Owner.empty() && (!Context || Context.TagName() != Owner))
            continue;
        TStringList Match;
        Match.SetCommaText(T.GetAttribute("MATCH"));
        bool Holds = true;
        for (int I = 0; I < Match.Count() && Holds; ++I)
            Holds = Context && Context.GetAttribute(Match.Names(I)) == Match.ValueFromIndex(I);
        if (!Holds)
            continue;
        const XmlElement Item = Reply.AppendElement("TEMPLATE");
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
        const XmlElement Record = Server.ReadRecord("SPREADSHEET", ID);
        TStringList Params;
        Params.SetCommaText(Record.FirstChildElement("PARAMS").Text());
        if (Params.Values("FACT_TABLE") != FactTable || Ssutils::SSStrToBool(Record.GetAttribute("DELETED")))
            continue;
        TSpreadSheet Sheet(nullptr, true);
        Sheet.LoadFromXML(Record);
        const XmlElement Recalculated = Xmlutils::CreateDocumentWithRoot("SPREADSHEET");
        std::string Text;
        Sheet.SaveToXML(Recalculated, Text);
        Server.SaveRecord("SPREADSHEET", Recalculated);
        ++Count;
    }
    const XmlElement Reply = Xmlutils::CreateDocumentWithRoot("SPREADSHEET");
    Reply.SetAttribute("FACT_TABLE", FactTable);
    Reply.SetAttribute("RECALCULATED", std::to_string(Count));
    return Reply.Xml();
}

} // namespace

void Register(TAppServer& Server) {
    for (const char* Name : {"PLANINLINE", "NORMASSIGN", "SPREADSHEET_TEMPLATE", "SPREADSHEET"})
        Server.RegisterReference(Name);
    Server.RegisterHandler("FUNCTION", "calc_values", CalcValues);
    Server.RegisterHandler("SPREADSHEET", "read_templates_names", TemplateNames);
    Server.RegisterHandler("SPREADSHEET", "recalc_fact_table", RecalcFactTable);
}

} // namespace SpreadsheetHandlers
