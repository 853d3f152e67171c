#include "server/SourceDataHandlers.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace SourceDataHandlers {

namespace {

// ---- Filter values of the source-data list ----

// A comma list of values the record's value must be one of; a leading "!"
// asks for every value but those. No value, or "-1" among them (all), is no
// filter.
struct TListFilter {
    bool Active = false;
    bool Negated = false;
    std::set<std::string> Values;

    bool Passes(const std::string& Value) const {
        return !Active || (Values.contains(Value) != Negated);
    }
    // For a record of several values (the budgets of its lines): one of them
    // must be in the list, or, negated, none.
    bool PassesAny(const std::vector<std::string>& Values) const {
        if (!Active)
            return true;
        const bool Found = std::any_of(Values.begin(), Values.end(),
                                       [this](const std::string& V) { return this->Values.contains(V); });
        return Found != Negated;
    }
};

// The items of a comma list, blanks around them dropped, empty ones left out.
std::vector<std::string> CommaItems(std::string_view Text) {
    std::vector<std::string> Items;
    for (std::size_t Start = 0; Start <= Text.size();) {
        std::size_t End = Text.find(',', Start);
        if (End == std::string_view::npos)
            End = Text.size();
        if (std::string Item = Trim(Text.substr(Start, End - Start)); !Item.empty())
            Items.push_back(std::move(Item));
        Start = End + 1;
    }
    return Items;
}

TListFilter ReadListFilter(const XmlElement& Request, const std::string& Name, bool Identifiers) {
    TListFilter Filter;
    std::string Text = Trim(Request.GetAttribute(Name));
    if (!Text.empty() && Text.front() == '!') {
        Filter.Negated = true;
        Text.erase(0, 1);
    }
    for (const std::string& Item : CommaItems(Text)) {
        if (Item == "-1")
            return {};
        int64_t ID = 0;
        if (Identifiers && !TAppServer::ParseID(Item, ID))
            TAppServer::Fail(400, "Неверный список идентификаторов " + Name + "=\"" +
                                      Request.GetAttribute(Name) + "\": " + TAppServer::Describe(Request));
        Filter.Values.insert(Item);
    }
    Filter.Active = !Filter.Values.empty();
    return Filter;
}

// A date as the kernel writes it ("2024-07-01", with or without a time) or
// as the user does ("01.07.2024"): year, month and day; false for other text.
bool ParseDate(const std::string& Text, int& Year, int& Month, int& Day) {
    const std::string S = Trim(Text);
    const auto Number = [&S](std::size_t At, std::size_t Length, int& Value) {
        if (At + Length > S.size())
            return false;
        Value = 0;
        for (std::size_t I = At; I < At + Length; ++I) {
            if (S[I] < '0' || S[I] > '9')
                return false;
            Value = Value * 10 + (S[I] - '0');
        }
        return true;
    };
    bool Read = false;
    if (S.size() >= 10 && S[4] == '-' && S[7] == '-')
        Read = Number(0, 4, Year) && Number(5, 2, Month) && Number(8, 2, Day);
    else if (S.size() >= 10 && S[2] == '.' && S[5] == '.')
        Read = Number(0, 2, Day) && Number(3, 2, Month) && Number(6, 4, Year);
    return Read && Month >= 1 && Month <= 12 && Day >= 1 && Day <= 31;
}

// A date parameter of the request as YYYYMMDD; 0 when it is empty.
int ReadDateParam(const XmlElement& Request, const std::string& Name) {
    const std::string Text = Request.GetAttribute(Name);
    if (Trim(Text).empty())
        return 0;
    int Year = 0, Month = 0, Day = 0;
    if (!ParseDate(Text, Year, Month, Day))
        TAppServer::Fail(400, "Неверная дата " + Name + "=\"" + Text + "\": " +
                                  TAppServer::Describe(Request));
    return Year * 10000 + Month * 100 + Day;
}

// The record's date attribute as YYYYMMDD; 0 when it has none.
int RecordDate(const XmlElement& Record, const std::string& Name) {
    int Year = 0, Month = 0, Day = 0;
    return ParseDate(Record.GetAttribute(Name), Year, Month, Day) ? Year * 10000 + Month * 100 + Day : 0;
}

// The request parameters of the list that are no plain equality filters.
const std::set<std::string, std::less<>>& ListParameters() {
    static const std::set<std::string, std::less<>> Names = {
        "ref_name",       "action",           "PLANINREFSRC_ID",  "ZCBUDGET_ID",
        "ZC_SRCREFKIND_ID", "YEAR",           "FORALLBUDGETS",    "UNIT_ID",
        "PLANINREFKIND_ID", "PURPOSEFULGRANT_ID", "DATE_FROM",    "DATE_TILL",
        "DATE_KIND",      "INPUT_DATE_FROM",  "INPUT_DATE_TO",    "MN_VALUETYPE_ID",
        "IS_MONITORING",  "REP_YEAR"};
    return Names;
}

// The source-data records the list's filter panel asks for (server/README.md).
std::string ListSourceData(const XmlElement& Request, TAppServer& Server) {
    struct TAttributeFilter {
        const char* Attribute;
        TListFilter Filter;
    };
    const TAttributeFilter ByAttribute[] = {
        {"PLANINREFSRC_ID", ReadListFilter(Request, "PLANINREFSRC_ID", true)},
        {"ZC_SRCREFKIND_ID", ReadListFilter(Request, "ZC_SRCREFKIND_ID", true)},
        {"UNIT_ID", ReadListFilter(Request, "UNIT_ID", true)},
        {"PLANINREFKIND_ID", ReadListFilter(Request, "PLANINREFKIND_ID", true)},
        {"PURPOSEFULGRANT_ID", ReadListFilter(Request, "PURPOSEFULGRANT_ID", true)},
        {"MN_VALUETYPE_ID", ReadListFilter(Request, "MN_VALUETYPE_ID", true)},
        {"REP_YEAR", ReadListFilter(Request, "REP_YEAR", true)},
    };
    const TListFilter Budgets = ReadListFilter(Request, "ZCBUDGET_ID", true);
    const TListFilter Years = ReadListFilter(Request, "YEAR", true);
    // The kind of the period filter; without one ("<все>") the period does not filter.
    const bool ByPeriod = !Trim(Request.GetAttribute("DATE_KIND")).empty();
    const bool OnlyForAllBudgets = Trim(Request.GetAttribute("FORALLBUDGETS")) == "1";
    const bool OnlyMonitoring = Trim(Request.GetAttribute("IS_MONITORING")) == "1";
    // The period filter compares day and month only: its year is a placeholder.
    const int From = ReadDateParam(Request, "DATE_FROM") % 10000;
    const int Till = ReadDateParam(Request, "DATE_TILL") % 10000;
    const int InputFrom = ReadDateParam(Request, "INPUT_DATE_FROM");
    const int InputTo = ReadDateParam(Request, "INPUT_DATE_TO");
    RecordStore::TAttributeList Equal;
    Request.ForEachAttribute([&](std::string_view Name, std::string_view Value) {
        if (!ListParameters().contains(Name) && !Trim(Value).empty())
            Equal.emplace_back(Name, Value);
    });

    const auto Passes = [&](const XmlElement& Record) {
        for (const TAttributeFilter& F : ByAttribute)
            if (!F.Filter.Passes(Record.GetAttribute(F.Attribute)))
                return false;
        if (Budgets.Active) {
            std::vector<std::string> LineBudgets;
            if (const XmlElement Lines = Record.FirstElementByTagName("ZC_SRCPARAMVAL_LINE"))
                for (const XmlElement& Line : Xmlutils::GetChildElements(Lines, "ZC_SRCPARAMVAL_LINE"))
                    LineBudgets.push_back(Line.GetAttribute("ZC_BUDGET_ID"));
            if (!Budgets.PassesAny(LineBudgets))
                return false;
        }
        const int Date = RecordDate(Record, "SRC_DATE");
        if (ByPeriod && (Date == 0 || (Years.Active && !Years.Passes(IntToStr(Date / 10000))) ||
                         (From != 0 && Date % 10000 < From) || (Till != 0 && Date % 10000 > Till)))
            return false;
        const int Input = RecordDate(Record, "INPUT_DATE");
        if ((InputFrom != 0 && (Input == 0 || Input < InputFrom)) ||
            (InputTo != 0 && (Input == 0 || Input > InputTo)))
            return false;
        if (OnlyForAllBudgets && Record.GetAttribute("FORALLBUDGETS") != "1")
            return false;
        return !OnlyMonitoring || Record.GetAttribute("IS_MONITORING") == "1";
    };

    const XmlElement Reply = Xmlutils::CreateDocumentWithRoot("LIST");
    Reply.SetAttribute("ref_name", "ZC_SRCPARAMVAL");
    int Count = 0;
    for (const XmlElement& Record : Server.ListRecords("ZC_SRCPARAMVAL", Equal, true)) {
        if (!Passes(Record))
            continue;
        Xmlutils::CopyAttributes(Record, Reply.AppendElement("ZC_SRCPARAMVAL"));
        ++Count;
    }
    Reply.SetAttribute("RECORD_COUNT", IntToStr(Count));
    return Reply.Xml();
}

// ---- Budget groups ----

// The interacting budgets of the budget groups BUDGGROUP_ID_LIST names, in
// the groups' order, each once (server/README.md).
std::string BudgetListFromGroups(const XmlElement& Request, TAppServer& Server) {
    const std::string Text = Request.GetAttribute("BUDGGROUP_ID_LIST");
    std::vector<std::string> Budgets;
    std::set<std::string> Seen;
    for (const std::string& Item : CommaItems(Text)) {
        int64_t ID = 0;
        if (!TAppServer::ParseID(Item, ID))
            TAppServer::Fail(400, "Неверный список групп бюджетов BUDGGROUP_ID_LIST=\"" + Text + "\": " +
                                      TAppServer::Describe(Request));
        const XmlElement Group = Server.ReadRecord("ZC_BUDGGROUP", ID);
        if (!Group)
            TAppServer::Fail(404, "Группа бюджетов не найдена: ZC_BUDGGROUP ID=\"" + Item + "\": " +
                                      TAppServer::Describe(Request));
        if (const XmlElement Members = Group.FirstElementByTagName("ZC_BUDGET"))
            for (const XmlElement& Member : Xmlutils::GetChildElements(Members, "ZC_BUDGET"))
                if (const std::string Budget = Member.GetAttribute("ID"); !Budget.empty() && Seen.insert(Budget).second)
                    Budgets.push_back(Budget);
    }
    std::string List;
    for (const std::string& Budget : Budgets)
        List += (List.empty() ? "" : ",") + Budget;
    const XmlElement Reply = Xmlutils::CreateDocumentWithRoot("ZC_BUDGGROUP");
    Reply.SetAttribute("BUDG_ID_LIST", List);
    return Reply.Xml();
}

// ---- Save rules ----

// The caption of the record RefName/ID names, from its Field; empty when there is none.
std::string CaptionOf(TAppServer& Server, const std::string& RefName, const std::string& IDText,
                      const std::string& Field) {
    int64_t ID = 0;
    if (!TAppServer::ParseID(IDText, ID))
        return std::string();
    const XmlElement Record = Server.ReadRecord(RefName, ID);
    return Record ? Record.GetAttribute(Field) : std::string();
}

// A source-data record shows the captions of its indicator, source and unit;
// one without the flag is not a record for all budgets.
void FillSourceDataCaptions(const XmlElement& Record, TAppServer& Server) {
    const struct {
        const char* IDField;
        const char* RefName;
        const char* Field;
        const char* CaptionField;
    } Captions[] = {{"PLANINREFKIND_ID", "PLANINREFKIND", "CAPTION", "REFKIND_CAPTION"},
                    {"PLANINREFSRC_ID", "PLANINREFSRC", "CAPTION", "SRC_CAPTION"},
                    {"UNIT_ID", "UNIT", "NAME", "UNIT_CAPTION"}};
    for (const auto& C : Captions)
        Record.SetAttribute(C.CaptionField, CaptionOf(Server, C.RefName, Record.GetAttribute(C.IDField), C.Field));
    if (Record.GetAttribute("FORALLBUDGETS").empty())
        Record.SetAttribute("FORALLBUDGETS", "0");
}

// A group stands at the top (no PARENT_ID; the tree's root -1 and 0 mean the
// same) or under an existing group that is neither itself nor below it.
void CheckGroupParent(const XmlElement& Record, TAppServer& Server) {
    const std::string Parent = Trim(Record.GetAttribute("PARENT_ID"));
    if (Parent.empty() || Parent == "-1" || Parent == "0") {
        Record.SetAttribute("PARENT_ID", "");
        return;
    }
    int64_t ParentID = 0;
    if (!TAppServer::ParseID(Parent, ParentID))
        TAppServer::Fail(400, "Неверная группа показателей PARENT_ID=\"" + Parent + "\"");
    const std::string Own = Record.GetAttribute("ID");
    std::set<int64_t> Seen;
    for (int64_t At = ParentID; At != 0;) {
        if (IntToStr(At) == Own)
            TAppServer::Fail(3023, "Группа показателей не может входить в саму себя");
        const XmlElement Group = Server.ReadRecord("ZC_SRCREFKIND", At);
        if (!Group)
            TAppServer::Fail(404, "Группа показателей не найдена: ZC_SRCREFKIND ID=\"" + IntToStr(At) + "\"");
        // A circle stored earlier must not hold the save up for ever.
        if (!Seen.insert(At).second || !TAppServer::ParseID(Group.GetAttribute("PARENT_ID"), At))
            break;
    }
}

} // namespace

void Register(TAppServer& Server) {
    Server.RegisterHandler("ZC_SRCPARAMVAL", "list", ListSourceData);
    Server.RegisterHandler("ZC_BUDGGROUP", "get_budgetlist_from_budgetgrouplist", BudgetListFromGroups);
    Server.RegisterSaveRule("ZC_SRCPARAMVAL", FillSourceDataCaptions);
    Server.RegisterSaveRule("ZC_SRCREFKIND", CheckGroupParent);
}

} // namespace SourceDataHandlers
