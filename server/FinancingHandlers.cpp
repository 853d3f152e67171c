/*
 * Serves the two kinds of financing documents: lists them as registers, completes them when they
 * are saved, and creates expense documents from one of them. A register request is parsed into
 * filters, each document is flattened into one row per line, and the rows that pass the filters
 * are both returned and totalled. A save rule fills in class and status and numbers the lines.
 * Creating expense documents groups the parent's lines by recipient, sums each group and saves one
 * record per group. No state is kept between requests: everything is read from and written to the
 * server passed in, and Register ties the routines to it.
 */
#include "server/FinancingHandlers.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace FinancingHandlers {

namespace {

// Names both the container element in a document and each line element inside it, so finding the
// lines takes two steps with the same name.
constexpr const char* LineName = "ZC_SUBFINLINE";

struct TFinancingKind {
    const char* RefName;
    const char* DocumentClass;
};
// Drives both the registration and the search for a parent document, which tries the kinds in this
// order. The class is the one given to a saved document that has none.
constexpr TFinancingKind Kinds[] = {{"ZC_SUBVENTIONFK", "121"}, {"ZC_SUBSIDYFSSR", "122"}};

// The line fields a register row takes from its line; the rest come from the document.
constexpr std::string_view RowLineFields[] = {
    "LINE_NUMBER", "ZC_BUDGET_ID", "ZC_INVESTMENT_PROJECT_ID",
    "AMOUNT",      "AMOUNT2YEAR",  "AMOUNT3YEAR"};

// A document without the container gives an empty vector, the same as one whose container is
// empty. The elements returned are the document's own, so an attribute set on one changes the
// document; the line numbering relies on that.
std::vector<XmlElement> Lines(const XmlElement& Document) {
    const XmlElement container = Document.FirstChildElement(LineName);
    return container ? Xmlutils::GetChildElements(container, LineName) : std::vector<XmlElement>();
}

// Empty items are kept: "121, 122" gives "121" and "122", while "121," gives "121" and an empty
// item, which as a filter value matches a row whose field is empty.
std::vector<std::string> SplitComma(const std::string& Text) {
    std::vector<std::string> items;
    std::string item;
    for (char c : Text) {
        if (c == ',') {
            items.push_back(Trim(item));
            item.clear();
        } else {
            item += c;
        }
    }
    items.push_back(Trim(item));
    return items;
}

bool EndsWith(std::string_view Text, std::string_view Tail) {
    return Text.size() >= Tail.size() && Text.substr(Text.size() - Tail.size()) == Tail;
}

// ---- The registers' filters ----

// One parameter of the list request with a value. Empty parameters filter
// nothing: the lists send every filter, chosen or not.
struct TFilter {
    std::string Field;
    enum { List, From, To } Kind = List;
    std::vector<std::string> Values; // List
    bool Negated = false;            // List: "!" in front, all but these
    std::string Edge;                // From, To: the date (its first ten characters)

    // Values are compared as text. A list filter passes when being listed and being negated
    // differ: with "!8,9" a row of 8 fails and a row of 10 passes. Both date edges are inclusive.
    bool Holds(const XmlElement& Row) const {
        const std::string value = Row.GetAttribute(Field);
        if (Kind == List) {
            const bool listed = std::find(Values.begin(), Values.end(), value) != Values.end();
            return listed != Negated;
        }
        // A row without the date fails both bounds. Without this check an empty text would sort
        // before every edge and pass a To filter.
        if (value.empty())
            return false;
        // Cutting off the time keeps the last day whole: "2024-03-15T10:00" passes a To of
        // "2024-03-15". Text order follows the calendar when dates are written year first.
        const std::string date = value.substr(0, 10);
        return Kind == From ? date >= Edge : date <= Edge;
    }
};

// The field a list parameter filters: "DOCUMENTCLASS_ID_LIST" the class,
// "KFSR_CODE_LIST" the code, "PL_DIRECTION_LIST" the power, "DATE_FROM" the
// document's date, "APPROVE_BUDGET_DATE_TO" the approval date.
std::vector<TFilter> ParseFilters(const XmlElement& Request) {
    std::vector<TFilter> filters;
    Request.ForEachAttribute([&](std::string_view name, std::string_view value) {
        const std::string text = Trim(std::string(value));
        // These two attributes say which handler is wanted; taken as filters they would be matched
        // against row fields.
        if (name == "ref_name" || name == "action" || text.empty())
            return;
        TFilter filter;
        std::string field(name);
        // The suffix guarantees an underscore for rfind to find, and cutting at the last one
        // leaves earlier ones in place: "APPROVE_BUDGET_DATE_TO" becomes "APPROVE_BUDGET_DATE".
        if (EndsWith(field, "_FROM") || EndsWith(field, "_TO")) {
            filter.Kind = EndsWith(field, "_FROM") ? TFilter::From : TFilter::To;
            field.erase(field.rfind('_'));
            filter.Field = field == "DATE" ? "DOC_DATE" : field;
            filter.Edge = text.substr(0, 10);
            filters.push_back(std::move(filter));
            return;
        }
        // This name has to be tested before the general "_LIST" rule, which would cut it to
        // "PL_DIRECTION" without the "_ID". A parameter with no known suffix filters the field of
        // its own name.
        if (field == "PL_DIRECTION_LIST")
            field = "PL_DIRECTION_ID";
        else if (EndsWith(field, "_LIST"))
            field.erase(field.size() - 5);
        filter.Field = field;
        std::string list = text;
        // The text is not empty here, so front() is valid. The mark must go before the split, or
        // it would stay part of the first value: "!8,9" has to give "8" and "9".
        if (list.front() == '!') {
            filter.Negated = true;
            list.erase(0, 1);
        }
        filter.Values = SplitComma(list);
        // "-1" stands for every record.
        if (std::find(filter.Values.begin(), filter.Values.end(), "-1") != filter.Values.end())
            return;
        filters.push_back(std::move(filter));
    });
    return filters;
}

// A register row: the document's fields (its text columns as attributes)
// with the line's own, the line count and the host document's identifier.
XmlElement RegisterRow(const XmlElement& Document, const XmlElement& Line, size_t LineCount) {
    // The row is a new document, so the steps below leave the stored one unchanged. Their order
    // matters: document fields first, then the line fields are cleared, then the line's own are
    // set.
    const XmlElement row = Xmlutils::CreateDocumentWithRoot(Document.TagName());
    Xmlutils::CopyAttributes(Document, row);
    for (XmlElement child = Document.FirstChildElement(); child; child = child.NextSiblingElement())
        if (!child.FirstChildElement() && child.TagName() != LineName)
            row.SetAttribute(child.TagName(), child.Text());
    if (row.GetAttribute("DOCUMENT_ID").empty())
        row.SetAttribute("DOCUMENT_ID", Document.GetAttribute("ID"));
    // Clears values of the same names copied from the document. Otherwise a line without
    // AMOUNT2YEAR would show the document's figure, and the register would add it to the total
    // once per such line.
    for (std::string_view field : RowLineFields)
        row.RemoveAttribute(field);
    if (Line) {
        for (std::string_view field : RowLineFields)
            if (Line.HasAttribute(field))
                row.SetAttribute(field, Line.GetAttribute(field));
    } else {
        // A document without lines still gets a row, marked by line number 0 and line count 0.
        row.SetAttribute("LINE_NUMBER", "0");
    }
    row.SetAttribute("LINE_COUNT", IntToStr(static_cast<int64_t>(LineCount)));
    return row;
}

// Empty or unreadable text counts as zero, so one bad amount does not stop a register or a sum.
// The decimal mark is a point whatever the regional settings are.
Currency Amount(const std::string& Text) {
    return StrToCurrDef(Trim(Text), Currency(), FormatSettingsWithPoint());
}

// Uses the same format settings as Amount, so what is written here can be read back there.
std::string AmountText(Currency Value) {
    return CurrToStr(Value, FormatSettingsWithPoint());
}

// <REFERENCE ref_name="ZC_SUBVENTIONFK" action="list" .../>: one row per line.
std::string FinancingRegister(const XmlElement& Request, TAppServer& Server) {
    // One routine serves both kinds; the request's ref_name says which records to read.
    const std::string refName = Request.GetAttribute("ref_name");
    const std::vector<TFilter> filters = ParseFilters(Request);
    std::vector<std::string> rows;
    Currency sum2, sum3;
    for (const XmlElement& document : Server.ListRecords(refName, {}, true)) {
        const std::vector<XmlElement> lines = Lines(document);
        std::vector<XmlElement> candidates;
        // The null line makes RegisterRow build the row for a document without lines.
        if (lines.empty())
            candidates.push_back(RegisterRow(document, XmlElement(), 0));
        for (const XmlElement& line : lines)
            candidates.push_back(RegisterRow(document, line, lines.size()));
        // Filters judge rows, not documents. If one of a document's three lines matches a budget
        // filter, one row is listed, and its LINE_COUNT is still 3.
        for (const XmlElement& row : candidates) {
            if (!std::all_of(filters.begin(), filters.end(),
                             [&](const TFilter& f) { return f.Holds(row); }))
                continue;
            // Added after the filter check, so the totals cover just the rows listed.
            sum2 += Amount(row.GetAttribute("AMOUNT2YEAR"));
            sum3 += Amount(row.GetAttribute("AMOUNT3YEAR"));
            rows.push_back(row.Xml());
        }
    }
    const XmlElement list = Xmlutils::CreateDocumentWithRoot("LIST");
    list.SetAttributes({{"ref_name", refName},
                        {"RECORD_COUNT", IntToStr(static_cast<int64_t>(rows.size()))},
                        {"SUM_AMOUNT2YEAR", AmountText(sum2)},
                        {"SUM_AMOUNT3YEAR", AmountText(sum3)}});
    // The views point into the strings of rows, which must stay unchanged until XmlAround has
    // returned.
    const std::vector<std::string_view> pieces(rows.begin(), rows.end());
    return list.XmlAround(pieces);
}

// A saved financing document is of its kind's class, "0" (deferred) until
// a status is given, and its lines are numbered in order.
TSaveRule NumberFinancingDocument(std::string DocumentClass) {
    // A class or status that came with the record is kept; just empty ones are filled.
    return [DocumentClass](const XmlElement& Record, TAppServer&) {
        if (Record.GetAttribute("DOCUMENTCLASS_ID").empty())
            Record.SetAttribute("DOCUMENTCLASS_ID", DocumentClass);
        if (Record.GetAttribute("DISPSTATUS_ID").empty())
            Record.SetAttribute("DISPSTATUS_ID", "0");
        // Numbers sent with the record are overwritten by position: when the second of three lines
        // is deleted, the remaining 1 and 3 are saved as 1 and 2.
        int64_t number = 0;
        for (const XmlElement& line : Lines(Record))
            line.SetAttribute("LINE_NUMBER", IntToStr(++number));
    };
}

// ---- Expense documents made from a financing document ----

struct TAssKind {
    // DocumentClass is matched against the request's documentclass_id, RefName is where the new
    // record is saved, and Caption is the text shown in the reply.
    const char* DocumentClass;
    const char* RefName;
    const char* Caption;
};
constexpr TAssKind AssKinds[] = {{"8", "ASSREQUEST", "Бюджетная заявка"},
                                 {"9", "ASSREFERENCE", "Справка об ассигнованиях"}};

// Does not return, which lets callers go on without a branch for the failed case and lets
// FinancingDocument end without a return.
[[noreturn]] void Refuse(int Code, const std::string& Text, const XmlElement& Request) {
    TAppServer::Fail(Code, Text + ": " + TAppServer::Describe(Request));
}

// The financing document of that record identifier, of either kind.
XmlElement FinancingDocument(TAppServer& Server, const XmlElement& Request) {
    const std::string text = Request.GetAttribute("parent_document_id");
    int64_t id = 0;
    if (!TAppServer::ParseID(text, id))
        Refuse(400, "Неверный идентификатор parent_document_id=\"" + text + "\"", Request);
    for (const TFinancingKind& kind : Kinds)
        if (XmlElement document = Server.ReadRecord(kind.RefName, id))
            return document;
    Refuse(404, "Документ финансирования не найден (ID=\"" + text + "\")", Request);
}

// <ZC_SUBFINDOC action="create_ass_documents" parent_document_id documentclass_id
// dispstatus_id [work_description_in_res="1"]/>: one expense document per
// recipient of the financing document's lines, its amounts the sums of
// that recipient's lines.
std::string CreateAssDocuments(const XmlElement& Request, TAppServer& Server) {
    // Class, status, parent and the parent's state are all checked before the first save, so a
    // request refused by these checks creates nothing.
    const std::string documentClass = Request.GetAttribute("documentclass_id");
    const auto* kind =
        std::find_if(std::begin(AssKinds), std::end(AssKinds),
                     [&](const TAssKind& k) { return documentClass == k.DocumentClass; });
    if (kind == std::end(AssKinds))
        Refuse(400, "Неверный класс документа documentclass_id=\"" + documentClass + "\"", Request);
    const std::string status = Request.GetAttribute("dispstatus_id");
    if (status != "0" && status != "10")
        Refuse(400, "Неверное состояние документов dispstatus_id=\"" + status + "\"", Request);
    const XmlElement parent = FinancingDocument(Server, Request);
    if (parent.GetAttribute("DISPSTATUS_ID") != "10")
        Refuse(
            3041,
            "Расходные документы создаются только из документа в состоянии \"Обработка завершена\"",
            Request);

    // Recipients in the order their first line comes.
    std::vector<std::string> recipients;
    // The map orders its keys by text, so the separate recipients list keeps the order of the
    // lines. For lines of recipients 7, 3, 7 the list is 7, 3, and the groups hold two lines and
    // one. Lines without an ORG_ID form a group of their own.
    std::map<std::string, std::vector<XmlElement>> byRecipient;
    for (const XmlElement& line : Lines(parent)) {
        const std::string org = line.GetAttribute("ORG_ID");
        // Must come before the indexing below, which creates the missing key and would make every
        // recipient look already known.
        if (!byRecipient.contains(org))
            recipients.push_back(org);
        byRecipient[org].push_back(line);
    }

    const XmlElement reply = Xmlutils::CreateDocumentWithRoot("ZC_SUBFINDOC");
    const std::string parentDocument = parent.GetAttribute("DOCUMENT_ID").empty()
                                           ? parent.GetAttribute("ID")
                                           : parent.GetAttribute("DOCUMENT_ID");
    int64_t made = 0;
    for (const std::string& org : recipients) {
        // Sums start at zero for each recipient and follow the order of AmountFields: lines with
        // AMOUNT 100.00 and 50.50 give amounts[0] of 150.50.
        Currency amounts[3];
        constexpr const char* AmountFields[] = {"AMOUNT", "AMOUNT2YEAR", "AMOUNT3YEAR"};
        for (const XmlElement& line : byRecipient[org])
            for (size_t i = 0; i < 3; ++i)
                amounts[i] += Amount(line.GetAttribute(AmountFields[i]));
        const XmlElement record = Xmlutils::CreateDocumentWithRoot(kind->RefName);
        // The counter numbers the documents within this request: a parent numbered 15 with two
        // recipients gives 15-1 and 15-2. ZC_BUDGET_ID comes from the recipient's first line,
        // while the PL_PARENT_ fields link the record back to the financing document.
        record.SetAttributes({
            {"ID", ""},
            {"DOCUMENTCLASS_ID", kind->DocumentClass},
            {"DISPSTATUS_ID", status},
            {"BUDGET_ID", parent.GetAttribute("BUDGET_ID")},
            {"DOC_NUMBER", parent.GetAttribute("DOC_NUMBER") + "-" + IntToStr(++made)},
            {"DOC_DATE", parent.GetAttribute("DOC_DATE")},
            {"ORG_ID", org},
            {"ZC_BUDGET_ID", byRecipient[org].front().GetAttribute("ZC_BUDGET_ID")},
            {"AMOUNT", AmountText(amounts[0])},
            {"AMOUNT2YEAR", AmountText(amounts[1])},
            {"AMOUNT3YEAR", AmountText(amounts[2])},
            {"PL_PARENT_ID", parent.GetAttribute("ID")},
            {"PL_PARENT_DOCUMENT_ID", parentDocument},
            {"PL_PARENT_DOCUMENTCLASS_ID", parent.GetAttribute("DOCUMENTCLASS_ID")},
            {"PL_PARENT_CALCMETHOD", "cmtOther"},
            {"PL_PARENT_VERTREE_ID", parent.GetAttribute("VERTREE_ID")},
            {"PL_PARENT_ESTIMATE_ID", parent.GetAttribute("ESTIMATE_ID")},
        });
        // The reply is filled from the saved record, because the one built above was sent with an
        // empty ID.
        const XmlElement saved = Server.SaveRecord(kind->RefName, record);
        const XmlElement document = reply.AppendElement("DOCUMENT");
        document.SetAttributes({{"ID", saved.GetAttribute("ID")},
                                {"DOCUMENTCLASS_ID", kind->DocumentClass},
                                {"DOC_NUMBER", saved.GetAttribute("DOC_NUMBER")},
                                {"DOC_DATE", saved.GetAttribute("DOC_DATE")},
                                {"CAPTION", kind->Caption},
                                {"AMOUNT", saved.GetAttribute("AMOUNT")}});
    }
    // A parent without lines is not an error: the reply then carries a message in place of
    // documents.
    if (made == 0) {
        const XmlElement message = reply.AppendElement("MESSAGES").AppendElement("MESSAGE");
        message.SetAttributes(
            {{"TEXT", "В документе нет строк: расходные документы не созданы"}, {"TYPE", "2"}});
    }
    if (Request.GetAttribute("work_description_in_res") == "1")
        reply.AppendElement("WORK_DESCRIPTION")
            .SetText(std::string("Создано документов \"") + kind->Caption +
                     "\": " + IntToStr(made) + " по документу № " +
                     parent.GetAttribute("DOC_NUMBER") + " от " + parent.GetAttribute("DOC_DATE"));
    return reply.Xml();
}

} // namespace

// Both kinds share the list handler, while each gets a save rule holding its own class.
// "ZC_SUBFINDOC" gets a handler but is not registered as a reference here: it names the request
// and its reply, and the documents made are saved under the expense kinds' names.
void Register(TAppServer& Server) {
    for (const TFinancingKind& kind : Kinds) {
        Server.RegisterReference(kind.RefName);
        Server.RegisterHandler(kind.RefName, "list", FinancingRegister);
        Server.RegisterSaveRule(kind.RefName, NumberFinancingDocument(kind.DocumentClass));
    }
    Server.RegisterHandler("ZC_SUBFINDOC", "create_ass_documents", CreateAssDocuments);
}

} // namespace FinancingHandlers
