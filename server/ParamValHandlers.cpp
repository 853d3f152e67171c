#include "server/ParamValHandlers.h"

#include "platform/rtl/Bcd.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"
#include "server/ParamValCalcHandlers.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ParamValHandlers {

namespace {

using RecordStore::TAttributeList;

constexpr const char* RefName = "ZC_PARAMVAL";
constexpr const char* TotalsRefName = "ZC_PARAMVAL_TOTALS";
constexpr int IndicatorCount = 70;

// What a set of rows belongs to: the filter of the workstation.
constexpr std::array<const char*, 6> FilterFields = {
    "ZC_FUND_ID", "ZC_VER_ID", "PERIOD", "ZC_PARAMVALTYPE_ID", "PL_DEPTAFFILIATION_ID",
    "EXPENSETYPE_ID"};
// The filter fields a save must name.
constexpr std::array<const char*, 4> RequiredFilterFields = {"ZC_FUND_ID", "ZC_VER_ID", "PERIOD",
                                                             "ZC_PARAMVALTYPE_ID"};
// What tells two rows of one filter apart.
constexpr std::array<const char*, 4> RowKeyFields = {"ZC_BUDGET_ID", "ZC_INVESTMENT_PROJECT_ID",
                                                     "PL_DEPTAFFILIATION_ID", "EXPENSETYPE_ID"};

// The columns a row keeps; the rest of what the client's lines carry (the
// deletion mark, changes and totals of the grid, row numbers) is the client's.
const std::vector<std::string>& StoredColumns() {
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> names = {"ZC_VER_ID",   "ZC_FUND_ID",    "ZC_PARAMVALTYPE_ID",
                                          "ZC_BUDGET_ID", "PL_DEPTAFFILIATION_ID",
                                          "ZC_INVESTMENT_PROJECT_ID", "PERIOD", "EXPENSETYPE_ID",
                                          "VALAMOUNT",   "NPAMOUNT",      "BUDGET_ID",
                                          "BUDGET_PARENT_ID"};
        for (int n = 1; n <= IndicatorCount; ++n)
            names.push_back("PARAMVAL" + std::to_string(n));
        return names;
    }();
    return columns;
}

bool IsAmountColumn(std::string_view name) {
    return name == "VALAMOUNT" || name == "NPAMOUNT" || name.starts_with("PARAMVAL");
}

// A stored amount is written as the records write numbers: an optional sign,
// digits, and a point before the decimals. Empty is no value.
bool IsRecordNumber(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            ++digits;
    }
    return i == text.size() && digits > 0;
}

// "-1", and an attribute left out, stand for any value.
bool IsAny(const std::string& value) {
    return value == "-1";
}

// The filter a request names: the filter fields it gives, except those that
// stand for any value. Empty values are kept: they match rows without one.
TAttributeList RequestFilter(const XmlElement& Request) {
    TAttributeList filter;
    for (const char* field : FilterFields)
        if (Request.HasAttribute(field) && !IsAny(Request.GetAttribute(field)))
            filter.emplace_back(field, Request.GetAttribute(field));
    return filter;
}

std::string RowKey(const XmlElement& Row) {
    std::string key;
    for (const char* field : RowKeyFields) {
        key += Row.GetAttribute(field);
        key += '\x1f';
    }
    return key;
}

std::string Describe(const XmlElement& Request, const XmlElement& Row) {
    std::string text = TAppServer::Describe(Request) + " (" + RefName;
    for (const char* field : {"ID", "ZC_BUDGET_ID", "ZC_INVESTMENT_PROJECT_ID"})
        if (!Row.GetAttribute(field).empty())
            text += " " + XmlElement::AttributeXml(field, Row.GetAttribute(field));
    return text + ")";
}

// ---- list ----

// The rows of the filter; "-1" matches any value of its field. Other
// attributes (ESTIMATE_ID of the lines frame, say) filter as in every list.
std::string ListRows(const XmlElement& Request, TAppServer& Server) {
    TAttributeList filters;
    Request.ForEachAttribute([&](std::string_view name, std::string_view value) {
        if (name != "ref_name" && name != "action" && value != "-1")
            filters.emplace_back(name, value);
    });
    const XmlElement list = Xmlutils::CreateDocumentWithRoot("LIST");
    const std::vector<XmlElement> rows = Server.ListRecords(RefName, filters);
    list.SetAttributes({{"ref_name", RefName}, {"RECORD_COUNT", std::to_string(rows.size())}});
    for (const XmlElement& row : rows)
        list.AppendChild(row);
    return list.Xml();
}

// ---- perform ----

// The row as it is stored: its identifier, then the stored columns in their
// order. A column the row does not carry keeps the stored row's value (Old,
// null for a new row); the filter's value stands in for a filter field left empty.
XmlElement StoredRow(const XmlElement& Row, const TAttributeList& Filter, const XmlElement& Old) {
    const XmlElement stored = Xmlutils::CreateDocumentWithRoot(RefName);
    stored.SetAttribute("ID", Old.GetAttribute("ID"));
    for (const std::string& column : StoredColumns()) {
        const bool carried = Row.HasAttribute(column);
        std::string value = carried ? Row.GetAttribute(column) : Old.GetAttribute(column);
        if (value.empty())
            for (const auto& [field, filterValue] : Filter)
                if (field == column)
                    value = filterValue;
        if (!value.empty() || carried)
            stored.SetAttribute(column, value);
    }
    return stored;
}

// Refuses a row that names another filter than the save's: storing it would
// move a row of that filter into this one.
void CheckRow(const XmlElement& Request, const XmlElement& Row, const TAttributeList& Filter) {
    for (const auto& [field, value] : Filter) {
        const std::string own = Row.GetAttribute(field);
        if (!own.empty() && own != value)
            TAppServer::Fail(400, "Строка показателей не относится к сохраняемому отбору: " +
                                      XmlElement::AttributeXml(field, own) + " вместо " +
                                      XmlElement::AttributeXml(field, value) + ": " +
                                      Describe(Request, Row));
    }
    Row.ForEachAttribute([&](std::string_view name, std::string_view value) {
        if (IsAmountColumn(name) && !value.empty() && !name.ends_with("_DELTA") &&
            !name.ends_with("_TOTAL") && !IsRecordNumber(value))
            TAppServer::Fail(400, "Значение показателя не является числом: " +
                                      XmlElement::AttributeXml(name, value) + ": " +
                                      Describe(Request, Row));
    });
}

// The totals rows of the filter are replaced by those sent.
void SaveTotals(const XmlElement& Request, const TAttributeList& Filter, TAppServer& Server) {
    const XmlElement lines = Request.FirstChildElement("ZC_PARAMVAL_TOTALS_LINES");
    if (!lines)
        return;
    for (const XmlElement& old : Server.ListRecords(TotalsRefName, Filter)) {
        int64_t id = 0;
        if (TAppServer::ParseID(old.GetAttribute("ID"), id))
            Server.DeleteRecord(TotalsRefName, id);
    }
    for (XmlElement line = lines.FirstChildElement("LINE"); line;
         line = line.NextSiblingElement("LINE")) {
        const XmlElement stored = Xmlutils::CreateDocumentWithRoot(TotalsRefName);
        stored.SetAttribute("ID", "");
        line.ForEachAttribute([&](std::string_view name, std::string_view value) {
            if (name != "ID" && name != "VERSION")
                stored.SetAttribute(name, value);
        });
        for (const auto& [field, value] : Filter)
            stored.SetAttribute(field, value);
        Server.SaveRecord(TotalsRefName, stored);
    }
}

// The rows sent are the filter's complete set: a row with an ID is saved over
// that row, one without over the row of the same budget or project when the
// filter has one, else as a new row; the filter's rows not sent go.
std::string SaveRows(const XmlElement& Request, TAppServer& Server) {
    for (const char* field : RequiredFilterFields)
        if (Request.GetAttribute(field).empty() || IsAny(Request.GetAttribute(field)))
            TAppServer::Fail(400, "Не указан отбор сохраняемых показателей (" +
                                      std::string(field) + "): " + TAppServer::Describe(Request));
    const TAttributeList filter = RequestFilter(Request);
    // The Excel books sent with the values name their parameter, or nothing is saved.
    const XmlElement books = Request.FirstChildElement("CALCBOOKS");
    for (XmlElement form = books ? books.FirstChildElement("CALCBOOK") : XmlElement(); form;
         form = form.NextSiblingElement("CALCBOOK"))
        if (form.GetAttribute("CALCPARAM_ID").empty())
            TAppServer::Fail(400, "Не указан параметр расчета (CALCPARAM_ID) расчетной книги: " +
                                      TAppServer::Describe(Request));

    std::map<int64_t, XmlElement> existing;
    std::map<std::string, int64_t> byKey;
    for (const XmlElement& row : Server.ListRecords(RefName, filter)) {
        int64_t id = 0;
        if (!TAppServer::ParseID(row.GetAttribute("ID"), id))
            continue;
        existing[id] = row;
        byKey.emplace(RowKey(row), id);
    }

    std::set<int64_t> kept;
    std::set<std::string> keys;
    const XmlElement reply = Xmlutils::CreateDocumentWithRoot("LIST");
    reply.SetAttribute("ref_name", RefName);
    int32_t count = 0;
    for (XmlElement row = Request.FirstChildElement(RefName); row;
         row = row.NextSiblingElement(RefName)) {
        CheckRow(Request, row, filter);
        const std::string id = row.GetAttribute("ID");
        int64_t number = 0;
        if (id.empty()) {
            // A new row of a budget (or project) the filter has already goes over that row.
            if (const auto found = byKey.find(RowKey(StoredRow(row, filter, XmlElement())));
                found != byKey.end())
                number = found->second;
        } else {
            if (!TAppServer::ParseID(id, number))
                TAppServer::Fail(400, "Неверный идентификатор строки показателей: " +
                                          Describe(Request, row));
            if (!existing.contains(number))
                TAppServer::Fail(Server.ReadRecord(RefName, number) ? 400 : 404,
                                 "Строка показателей не найдена в сохраняемом отборе: " +
                                     Describe(Request, row));
        }
        const XmlElement stored =
            StoredRow(row, filter, number != 0 ? existing.at(number) : XmlElement());
        if (!keys.insert(RowKey(stored)).second)
            TAppServer::Fail(400, "Строка показателей повторяется: " + Describe(Request, row));
        const XmlElement saved = Server.SaveRecord(RefName, stored);
        int64_t savedID = 0;
        TAppServer::ParseID(saved.GetAttribute("ID"), savedID);
        kept.insert(savedID);
        reply.AppendChild(saved);
        ++count;
    }
    for (const auto& [id, row] : existing)
        if (!kept.contains(id))
            Server.DeleteRecord(RefName, id);
    SaveTotals(Request, filter, Server);
    for (XmlElement form = books ? books.FirstChildElement("CALCBOOK") : XmlElement(); form;
         form = form.NextSiblingElement("CALCBOOK"))
        ParamValCalcHandlers::StoreCalcBook(form, Server);
    reply.SetAttribute("RECORD_COUNT", std::to_string(count));
    return reply.Xml();
}

// ---- get_totals ----

// One row: the filter and, for each field of OUT, the sum of the filter's
// rows (exact decimals; rows without a value add nothing). An empty branch or
// expense type, like "-1", takes them all. ID is the stored totals row's.
std::string Totals(const XmlElement& Request, TAppServer& Server) {
    TAttributeList filter;
    for (const char* field : FilterFields) {
        const std::string value = Request.GetAttribute(field);
        const bool optional =
            std::string_view(field) == "PL_DEPTAFFILIATION_ID" || std::string_view(field) == "EXPENSETYPE_ID";
        if (IsAny(value) || (optional && value.empty()))
            continue;
        filter.emplace_back(field, value);
    }
    TStringList out;
    out.SetCommaText(Request.GetAttribute("OUT"));
    const TFormatSettings point = FormatSettingsWithPoint();
    std::vector<TBcd> sums(static_cast<size_t>(out.Count()));
    for (const XmlElement& row : Server.ListRecords(RefName, filter))
        for (int i = 0; i < out.Count(); ++i) {
            TBcd value;
            if (TryStrToBcd(row.GetAttribute(out[i]), value, point))
                sums[static_cast<size_t>(i)] = BcdAdd(sums[static_cast<size_t>(i)], value);
        }

    const XmlElement reply = Xmlutils::CreateDocumentWithRoot(TotalsRefName);
    const XmlElement totals = reply.AppendElement(TotalsRefName);
    const std::vector<XmlElement> stored = Server.ListRecords(TotalsRefName, filter);
    totals.SetAttribute("ID", stored.empty() ? std::string() : stored.front().GetAttribute("ID"));
    for (const char* field : FilterFields)
        totals.SetAttribute(field, Request.GetAttribute(field));
    for (int i = 0; i < out.Count(); ++i)
        totals.SetAttribute(out[i], BcdToStr(sums[static_cast<size_t>(i)], point));
    return reply.Xml();
}

// ---- The register ----

// The print data of the register: the rows as the list sent them, a bold
// totals row when fields to total were named, and the filter as header lines.
std::string RunRegister(const XmlElement& Request, TAppServer&) {
    const XmlElement header = Request.FirstChildElement("HEADER");
    if (!header)
        TAppServer::Fail(400, "Реестр без заголовка таблицы: " + TAppServer::Describe(Request));
    const XmlElement reply = Xmlutils::CreateDocumentWithRoot("CALCTABLE");
    reply.SetAttribute("CAPTION", Request.GetAttribute("CAPTION"));
    reply.AppendChild(header);
    const XmlElement rows = reply.AppendElement("ROWS");
    const XmlElement sent = Request.FirstChildElement("ROWS");
    std::map<std::string, std::string> columnOf;
    for (XmlElement cell = header.FirstChildElement("CELL"); cell; cell = cell.NextSiblingElement("CELL"))
        columnOf[cell.GetAttribute("FIELD")] = cell.GetAttribute("COLUMN");
    std::map<std::string, TBcd> sums;
    const XmlElement totals = Request.FirstChildElement("TOTALS");
    for (XmlElement total = totals ? totals.FirstChildElement("TOTAL") : XmlElement(); total;
         total = total.NextSiblingElement("TOTAL"))
        if (const auto at = columnOf.find(total.GetAttribute("FIELD")); at != columnOf.end())
            sums.emplace(at->second, TBcd());
    const TFormatSettings point = FormatSettingsWithPoint();
    for (XmlElement row = sent ? sent.FirstChildElement("ROW") : XmlElement(); row;
         row = row.NextSiblingElement("ROW")) {
        for (XmlElement cell = row.FirstChildElement("COLUMN"); cell; cell = cell.NextSiblingElement("COLUMN")) {
            TBcd value;
            if (const auto sum = sums.find(cell.GetAttribute("INDEX"));
                sum != sums.end() && TryStrToBcd(cell.GetAttribute("VALUE"), value, point))
                sum->second = BcdAdd(sum->second, value);
        }
        rows.AppendChild(row);
    }
    if (!sums.empty()) {
        const XmlElement row = rows.AppendElement("ROW");
        row.AppendElement("COLUMN").SetAttributes({{"INDEX", "0"}, {"VALUE", "Итого"}, {"PARAMS", "FONT_STYLE=1"}});
        for (const auto& [column, sum] : sums)
            row.AppendElement("COLUMN").SetAttributes(
                {{"INDEX", column}, {"VALUE", BcdToStr(sum, point)},
                 {"PARAMS", "AMOUNT=" + BcdToStr(sum, point) + ",FONT_STYLE=1"}});
    }
    const XmlElement params = reply.AppendElement("PARAMS");
    int index = 0;
    const XmlElement filters = Request.FirstChildElement("FILTERS");
    for (XmlElement filter = filters ? filters.FirstChildElement("FILTER") : XmlElement(); filter;
         filter = filter.NextSiblingElement("FILTER"))
        params.AppendElement("PARAM").SetAttributes(
            {{"INDEX", std::to_string(index++)},
             {"VALUE", filter.GetAttribute("CAPTION") + ": " + filter.GetAttribute("VALUE")}});
    return reply.Xml();
}

} // namespace

void Register(TAppServer& Server) {
    Server.RegisterHandler("REP_ARMDOCSREESTR", "run", RunRegister);
    Server.RegisterReference(RefName);
    Server.RegisterReference(TotalsRefName);
    // The workstation's lookups and pickers read these.
    Server.RegisterReference("PL_OBJTYPE");
    Server.RegisterReference("PL_EXPENSETYPE");
    Server.RegisterHandler(RefName, "list", ListRows);
    Server.RegisterHandler(RefName, "perform", SaveRows);
    Server.RegisterHandler(TotalsRefName, "get_totals", Totals);
}

} // namespace ParamValHandlers
