/*
 * Answers XML requests against a record store under one lock, with writes grouped in transactions.
 * Deliver checks a request and looks for a remembered reply, then passes it through Answer and
 * Dispatch to a task, a reference action or a registered handler. Perform and insert requests end
 * in Save, which numbers and versions the record, runs its save rules and has Store write it.
 * Handlers, rules and the seed loader get the server itself while the lock is held, so a call back
 * into a locking method takes the mutex again on the same thread and may open a unit inside a
 * unit. Failures travel as ENError with a code, and a unit left without Commit is rolled back.
 */
#include "server/AppServer.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/Xmlutils.h"
#include "server/CalcBookHandlers.h"
#include "server/CalcBookTemplateHandlers.h"
#include "server/GrantHandlers.h"
#include "server/GrantResultHandlers.h"
#include "server/GrantSumsHandlers.h"
#include "server/ParamValCalcHandlers.h"
#include "server/ParamValHandlers.h"
#include "server/Seed.h"
#include "server/SpreadsheetHandlers.h"
#include "server/StandardHandlers.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>

using RecordStore::TAttributeList;
using RecordStore::TStoredRecord;

namespace {

// An empty text is blank too: the search finds nothing and gives npos.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// An attribute as a message names it, written as the request writes it.
std::string Named(std::string_view name, std::string_view value) {
    return XmlElement::AttributeXml(name, value);
}

std::string WithID(const std::string& what, std::string_view id) {
    return what + " " + Named("ID", id);
}

// A child element that holds only text (a caption list kept in CDATA, say)
// is a column of its record: lists show it as an attribute of the same name.
bool IsTextColumn(const XmlElement& child) {
    // An element with no content is not a column, and neither is one with an attribute. In the
    // loop below a single child that is not text or CDATA, a comment for instance, also rules the
    // element out.
    if (child.AttributeCount() != 0 || !child.HasChildNodes())
        return false;
    for (XmlNode n = child.FirstChild(); n; n = n.NextSibling()) {
        const XmlNodeType type = n.NodeType();
        if (type != XmlNodeType::Text && type != XmlNodeType::CData)
            return false;
    }
    return true;
}

XmlElement ParseElement(const std::string& text) {
    const XmlDocument doc = XmlDocument::Create();
    doc.LoadXML(text);
    return doc.DocumentElement();
}

// Replies get embedded in a TASK element, and an XML declaration is legal only at the very start
// of a document. A reply without one, or without its closing "?>", is returned unchanged.
std::string StripDeclaration(const std::string& reply) {
    if (reply.rfind("<?xml", 0) != 0)
        return reply;
    const size_t end = reply.find("?>");
    return end == std::string::npos ? reply : reply.substr(end + 2);
}

// The record as it is stored, made in Doc (and its document element when Doc
// has none): named after its reference, ID and VERSION first, then the other
// attributes of Record but those named in Skip, then Extra's; the lines of
// Record are moved when it belongs to Doc, else copied. Linear in the
// attributes: a request may bring thousands.
XmlElement StoredForm(const XmlDocument& doc, const std::string& refName,
                      const XmlElement& record, const TAttributeList& extra = {},
                      std::initializer_list<std::string_view> skip = {}) {
    const XmlElement stored = doc.CreateElement(refName);
    if (!doc.DocumentElement())
        doc.AppendChild(stored);
    // The two empty entries reserve the first places. A real ID or VERSION found later in record
    // or extra replaces the value but keeps the place; if none comes, the value stays empty, which
    // Save reads as a new record.
    std::vector<std::pair<std::string_view, std::string_view>> attributes{{"ID", ""},
                                                                         {"VERSION", ""}};
    record.ForEachAttribute([&](std::string_view name, std::string_view value) {
        if (std::find(skip.begin(), skip.end(), name) == skip.end())
            attributes.emplace_back(name, value);
    });
    stored.SetAttributes(attributes);
    stored.SetAttributes(extra);
    for (XmlNode child = record.FirstChild(); child;) {
        // The next sibling is fetched first, because a child that moves into stored no longer
        // leads to the rest of record's lines.
        const XmlNode next = child.NextSibling();
        stored.AppendChild(child);
        child = next;
    }
    return stored;
}

// Whether elements nest below root deeper than limit (root is level 1); a
// walk without recursion, so the depth itself is no danger.
bool NestsDeeperThan(const XmlElement& root, int limit) {
    // depth is the level of cur: it grows on the way down, stays the same between siblings and
    // shrinks on the way up. For a/b/c and limit 2 it goes 1, 2, 3 and the answer is true as soon
    // as c is reached, without visiting the rest.
    int depth = 1;
    XmlElement cur = root;
    for (;;) {
        if (const XmlElement child = cur.FirstChildElement()) {
            if (++depth > limit)
                return true;
            cur = child;
            continue;
        }
        for (;;) {
            // Tested before the sibling step, so the walk ends at root and never strays to
            // elements beside or above it.
            if (cur == root)
                return false;
            if (const XmlElement next = cur.NextSiblingElement()) {
                cur = next;
                break;
            }
            cur = cur.ParentNode().AsElement();
            --depth;
        }
    }
}

} // namespace

// One unit of work on the store: rolled back unless committed.
class TAppServer::TUnit {
public:
    explicit TUnit(RecordStore::TRecordStore& Store) : FStore(Store) { FStore.Begin(); }
    ~TUnit() {
        if (FDone)
            return;
        // A destructor must not let an exception out, least of all while another one is unwinding
        // the stack, as that would end the process.
        try {
            FStore.Rollback();
        } catch (...) {
            // Nothing left to do: the transaction ends with the connection's own rollback.
        }
    }
    // A copy would end the same transaction a second time.
    TUnit(const TUnit&) = delete;
    TUnit& operator=(const TUnit&) = delete;
    void Commit() {
        FDone = true;
        FStore.Commit();
    }

private:
    RecordStore::TRecordStore& FStore;
    bool FDone = false;
};

// An empty DatabasePath selects a fresh file in the current folder. The store is open before the
// first Register call, since members are initialised ahead of the constructor body.
TAppServer::TAppServer(const std::string& DatabasePath, RecordStore::TPathKind Kind)
    : FStore(std::make_unique<RecordStore::TRecordStore>(
          DatabasePath.empty() ? FreshDatabasePath() : DatabasePath, Kind)) {
    StandardHandlers::Register(*this);
    GrantHandlers::Register(*this);
    GrantResultHandlers::Register(*this);
    GrantSumsHandlers::Register(*this);
    SpreadsheetHandlers::Register(*this);
    ParamValHandlers::Register(*this);
    CalcBookHandlers::Register(*this);
    CalcBookTemplateHandlers::Register(*this);
    ParamValCalcHandlers::Register(*this);
}

TAppServer::~TAppServer() = default;

const std::string& TAppServer::DatabasePath() const {
    return FStore->Path();
}

bool TAppServer::DatabaseCreated() const {
    return FStore->Created();
}

bool TAppServer::DatabaseReadOnly() const {
    return FStore->ReadOnly();
}

std::string TAppServer::FreshDatabasePath(const std::string& Folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = Folder.empty() ? fs::current_path(ec) : fs::path(Folder);
    // Takes the lowest free number: with files 1 and 2 present the result ends in 3. Only the name
    // is chosen here; the file is not created.
    for (int n = 1;; ++n) {
        const fs::path candidate = folder / ("zelcor-server-" + std::to_string(n) + ".sqlite");
        if (!fs::exists(candidate, ec))
            return candidate.string();
    }
}

void TAppServer::Fail(int Code, const std::string& Text) {
    char code[8];
    // Four digits always lead the text, so code 404 gives "0404 " and then the message. The
    // remainder keeps a positive code within the eight-byte buffer, while the exception itself
    // carries the full Code.
    std::snprintf(code, sizeof code, "%04d", Code % 10000);
    throw ENError(Code, std::string(code) + " " + Text);
}

std::string TAppServer::Describe(const XmlElement& Request) {
    std::string text = Request.TagName();
    // An attribute that is present but empty is still shown, which tells it apart in the message
    // from one that is absent.
    for (const std::string_view name : {"ref_name", "action"})
        if (Request.HasAttribute(name))
            text += " " + Named(name, Request.GetAttribute(name));
    return text;
}

// Accepts decimal digits only, so signs and spaces fail. Eighteen digits is the longest length
// that cannot overflow int64_t: the largest such value, 999999999999999999, is below the limit of
// about 9.22e18. "42" is built as 4, then 4 * 10 + 2. ID is written only on success, so a caller's
// default survives a failure.
bool TAppServer::ParseID(const std::string& Text, int64_t& ID) {
    if (Text.empty() || Text.size() > 18)
        return false;
    int64_t value = 0;
    for (const char c : Text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    ID = value;
    return true;
}

void TAppServer::RegisterHandler(const std::string& ElementName, const std::string& Action,
                                 TRequestHandler Handler) {
    std::lock_guard lock(FMutex);
    FHandlers.Add(ElementName, Action, std::move(Handler));
}

void TAppServer::RegisterSaveRule(const std::string& RefName, TSaveRule Rule) {
    std::lock_guard lock(FMutex);
    FHandlers.AddSaveRule(RefName, std::move(Rule));
}

void TAppServer::RegisterReference(const std::string& RefName) {
    std::lock_guard lock(FMutex);
    TUnit unit(*FStore);
    FStore->AddReference(RefName);
    unit.Commit();
}

bool TAppServer::HasReference(const std::string& RefName) {
    std::lock_guard lock(FMutex);
    return FStore->HasReference(RefName);
}

std::vector<std::string> TAppServer::References() {
    std::lock_guard lock(FMutex);
    return FStore->References();
}

int32_t TAppServer::LoadSeed(const std::string& Path) {
    std::lock_guard lock(FMutex);
    // One unit spans the whole seed, so an exception part of the way through undoes the records
    // already added.
    TUnit unit(*FStore);
    const int32_t added = Seed::LoadSeed(*this, Path);
    unit.Commit();
    return added;
}

std::string TAppServer::Execute(const std::string& RequestXml) {
    return Deliver(RequestXml, TRequestEnvelope{});
}

std::string TAppServer::Deliver(const std::string& RequestXml, const TRequestEnvelope& Envelope) {
    std::lock_guard lock(FMutex);
    // The cheap checks on the raw text come first, so a blank or oversized request is refused
    // before it is hashed, looked up or parsed.
    if (IsBlank(RequestXml))
        Fail(400, "Пустой запрос");
    if (RequestXml.size() > MaxRequestSize)
        Fail(400, "Запрос длиннее " + std::to_string(MaxRequestSize >> 20) + " МБ (" +
                      std::to_string(RequestXml.size()) + " байт)");
    const bool keyed = !Envelope.Key.empty();
    // The digest covers the exact bytes of the request. The same XML with different spacing under
    // the same key therefore counts as a different request.
    const int64_t digest = keyed ? Digest(RequestXml) : 0;
    std::optional<RecordStore::TReplay> replay;
    try {
        if (keyed)
            replay = FStore->Replayed(Envelope.Session, Envelope.Key);
    } catch (const Exception& e) {
        Fail(500, "Ошибка сервера приложений: " + e.Message());
    }
    if (replay) {
        const int64_t size = static_cast<int64_t>(RequestXml.size());
        // A key is bound to the request it was first remembered for: another digest or length
        // gives 409 instead of somebody else's reply. A negative stored size means there is no
        // length to compare, and the digest decides alone.
        if (replay->Digest != digest || (replay->RequestSize >= 0 && replay->RequestSize != size))
            Fail(409, "Ключ запроса " + Named("key", Envelope.Key) +
                          " уже использован для другого запроса");
        return std::move(replay->Reply);
    }
    const XmlDocument doc = XmlDocument::Create();
    if (!doc.LoadXML(RequestXml))
        Fail(400, "Запрос не является документом XML: " + doc.ParseError());
    const XmlElement request = doc.DocumentElement();
    // Checked before any handler runs. Nested TASK elements make Answer call itself, so this limit
    // also bounds how deep that recursion can go.
    if (NestsDeeperThan(request, MaxRequestDepth))
        Fail(400, "Элементы запроса вложены глубже " + std::to_string(MaxRequestDepth) +
                      " уровней: " + Describe(request));
    try {
        TUnit unit(*FStore);
        // Taken before the work so that the comparison after Answer shows whether the request
        // wrote anything. A keyed request that changed nothing is not remembered and simply runs
        // again when repeated.
        const int64_t changes = FStore->Changes();
        std::string reply = Answer(request);
        // The reply is remembered inside the same unit as the changes it reports, so both are
        // committed or neither is. Were it written after the commit, a crash in between would let
        // a repeated request apply its changes twice. A request that fails never gets here, so its
        // key stays free for another try.
        if (keyed && FStore->Changes() != changes)
            FStore->Remember(Envelope.Session, Envelope.Key, digest,
                             static_cast<int64_t>(RequestXml.size()), reply);
        unit.Commit();
        return reply;
    } catch (const ENError&) {
        throw;
    } catch (const Exception& e) {
        // The unit could not begin, journal or commit (the disk is full, say): rolled back.
        Fail(500, "Ошибка сервера приложений: " + e.Message() + ": " + Describe(request));
    }
}

void TAppServer::SetReplayBounds(int64_t Kept, int64_t Bytes) {
    std::lock_guard lock(FMutex);
    FStore->SetReplayBounds(Kept, Bytes);
}

int64_t TAppServer::Digest(std::string_view Text) {
    // FNV-1a: stable across builds, as the journal outlives the process.
    uint64_t hash = 14695981039346656037ull;
    for (const char c : Text) {
        // The cast matters for bytes above 127, such as those of Cyrillic text. A signed char
        // would be sign-extended to 64 bits and give another hash than on a platform where char is
        // unsigned.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return static_cast<int64_t>(hash);
}

// Every failure leaves here as ENError with its code.
std::string TAppServer::Answer(const XmlElement& Request) {
    // An ENError passes through with its own code, while any other Exception or std::exception
    // becomes a 500 that names the request. AnswerTask relies on this, as it catches nothing but
    // ENError.
    try {
        return Dispatch(Request);
    } catch (const ENError&) {
        throw;
    } catch (const Exception& e) {
        Fail(500, "Ошибка сервера приложений: " + e.Message() + ": " + Describe(Request));
    } catch (const std::exception& e) {
        Fail(500, "Ошибка сервера приложений: " + std::string(e.what()) + ": " + Describe(Request));
    }
}

std::string TAppServer::Dispatch(const XmlElement& Request) {
    // TASK and REFERENCE are reserved element names: a handler registered under either is not
    // reached through AnswerProcessor.
    const std::string name = Request.TagName();
    if (name == "TASK")
        return AnswerTask(Request);
    if (name == "REFERENCE")
        return AnswerReference(Request);
    return AnswerProcessor(Request);
}

std::string TAppServer::AnswerTask(const XmlElement& Request) {
    std::vector<std::string> replies;
    // Items run in document order and go through Answer, so an item may itself be a TASK. The
    // first failure ends the loop, and the exception then makes the surrounding unit roll back the
    // items already done.
    for (XmlElement item = Request.FirstChildElement(); item; item = item.NextSiblingElement()) {
        try {
            replies.push_back(StripDeclaration(Answer(item)));
        } catch (const ENError& e) {
            // The code is kept and the item's position, counted from 1, is added: with two replies
            // collected, the failing item is number 3. Nested tasks add one such note per level,
            // innermost first.
            throw ENError(e.Code(), e.Msg() + " (TASK, запрос " +
                                        std::to_string(replies.size() + 1) + ")");
        }
    }
    // These views point into replies, which must not change until XmlAround has built the text.
    const std::vector<std::string_view> pieces(replies.begin(), replies.end());
    return Xmlutils::CreateDocumentWithRoot("TASK").XmlAround(pieces);
}

std::string TAppServer::AnswerReference(const XmlElement& Request) {
    const std::string refName = Request.GetAttribute("ref_name");
    const std::string action = Request.GetAttribute("action");
    if (refName.empty())
        Fail(400, "В запросе не указан справочник (ref_name): " + Describe(Request));

    const bool known = FStore->HasReference(refName);
    // A reference whose generic action does more than the generic answer (a
    // list that filters more than by equality, a save of a whole set) has a
    // handler of its own.
    if (known)
        if (const TRequestHandler* handler = FHandlers.Find(refName, action))
            return (*handler)(Request, *this);
    // These five actions have a generic answer, but only for a reference the store knows. For an
    // unknown one they end in 404 here, even if a handler is registered under that name and
    // action.
    if (action == "read" || action == "list" || action == "perform" || action == "insert" ||
        action == "delete") {
        if (!known)
            Fail(404, "Неизвестный справочник: " + Describe(Request));
        if (action == "read")
            return ReadAction(Request, refName);
        if (action == "list")
            return ListAction(Request, refName);
        if (action == "perform")
            return PerformAction(Request, refName);
        if (action == "insert")
            return InsertAction(Request, refName);
        return DeleteAction(Request, refName);
    }
    // A known reference was already looked up above without success, so this finds handlers for
    // names that are registered but are not references in the store.
    if (const TRequestHandler* handler = FHandlers.Find(refName, action))
        return (*handler)(Request, *this);
    // A name known to the store or to the handlers makes the action the mistake, hence 400;
    // otherwise the name itself is unknown, hence 404.
    if (known || FHandlers.HasName(refName))
        Fail(400, "Неизвестное действие: " + Describe(Request));
    Fail(404, "Неизвестный справочник: " + Describe(Request));
}

std::string TAppServer::AnswerProcessor(const XmlElement& Request) {
    const std::string name = Request.TagName();
    if (const TRequestHandler* handler = FHandlers.Find(name, Request.GetAttribute("action")))
        return (*handler)(Request, *this);
    // Same split as for references: a registered element name with an unknown action is 400, an
    // unregistered name is 404.
    if (FHandlers.HasName(name))
        Fail(400, "Неизвестное действие: " + Describe(Request));
    Fail(404, "Неизвестный запрос: " + Describe(Request));
}

int64_t TAppServer::RequestID(const XmlElement& Request, const std::string& What) {
    const std::string text = Request.GetAttribute("ID");
    int64_t id = 0;
    // A missing ID fails like a malformed one, because ParseID refuses an empty text.
    if (!ParseID(text, id))
        Fail(400, "Неверный идентификатор записи: " + WithID(What, text));
    return id;
}

std::string TAppServer::ReadAction(const XmlElement& Request, const std::string& RefName) {
    const std::string what = Describe(Request);
    const int64_t id = RequestID(Request, what);
    const std::optional<TStoredRecord> stored = FStore->Read(RefName, id);
    if (!stored)
        Fail(404, "Запись не найдена: " + WithID(what, Request.GetAttribute("ID")));
    return stored->Body;
}

std::string TAppServer::ListAction(const XmlElement& Request, const std::string& RefName) {
    TAttributeList filters;
    // Every attribute other than these two becomes a filter, ID and VERSION included, so an extra
    // attribute on the request narrows the list.
    Request.ForEachAttribute([&](std::string_view name, std::string_view value) {
        if (name != "ref_name" && name != "action")
            filters.emplace_back(name, value);
    });
    const std::vector<TStoredRecord> records = FStore->List(RefName, filters, false);
    const XmlElement list = Xmlutils::CreateDocumentWithRoot("LIST");
    list.SetAttributes({{"ref_name", RefName}, {"RECORD_COUNT", std::to_string(records.size())}});
    // The views point into the Head strings of records, so records must outlive the XmlAround
    // call.
    std::vector<std::string_view> heads;
    heads.reserve(records.size());
    for (const TStoredRecord& r : records)
        heads.push_back(r.Head);
    return list.XmlAround(heads);
}

std::string TAppServer::PerformAction(const XmlElement& Request, const std::string& RefName) {
    const XmlElement record = Request.FirstChildElement(RefName);
    if (!record)
        Fail(400, "В запросе нет записи " + RefName + ": " + Describe(Request));
    // Further attributes of the request are the save's context (the fund and
    // version of a grant, say): the record takes those it does not carry itself.
    std::unordered_set<std::string> own;
    // The names are copied into strings so that the lookups below do not depend on the element.
    // They decide precedence: if both request and record carry an attribute, the record's value is
    // stored.
    record.ForEachAttribute([&](std::string_view name, std::string_view) { own.emplace(name); });
    TAttributeList context;
    Request.ForEachAttribute([&](std::string_view name, std::string_view value) {
        if (name != "ref_name" && name != "action" && !own.contains(std::string(name)))
            context.emplace_back(name, value);
    });
    // Settled from the request before StoredForm runs, because the stored form has a VERSION in
    // any case. An attribute that is present but empty still asks for the check, so VERSION=\"\"
    // on an existing record ends in 409.
    const bool checkVersion =
        own.contains("VERSION") ||
        std::any_of(context.begin(), context.end(), [](const auto& a) { return a.first == "VERSION"; });
    // The request's document is the server's own: the lines move into the stored form.
    const XmlElement stored = StoredForm(Request.OwnerDocument(), RefName, record, context);
    // The record's lines have left the request by now; Describe still works because it reads only
    // the tag name and attributes.
    return Save(RefName, stored, checkVersion, Describe(Request)).Body;
}

std::string TAppServer::Perform(const XmlElement& Request) {
    std::lock_guard lock(FMutex);
    // Unlike Deliver, this journals nothing and translates no exceptions: the caller gets them as
    // thrown, after the rollback.
    TUnit unit(*FStore);
    std::string reply = PerformAction(Request, Request.GetAttribute("ref_name"));
    unit.Commit();
    return reply;
}

std::string TAppServer::InsertAction(const XmlElement& Request, const std::string& RefName) {
    const std::string what = Describe(Request);
    // An empty ID attribute is allowed and means the same as none; only a filled one is refused.
    if (!Request.GetAttribute("ID").empty())
        Fail(400, "Добавление записи с заданным идентификатором: " +
                      WithID(what, Request.GetAttribute("ID")));
    // The request element itself is the record here, so its routing attributes are skipped and its
    // children become the lines. The ID stays empty, which makes Save allocate a number.
    const XmlElement stored =
        StoredForm(Request.OwnerDocument(), RefName, Request, {}, {"ref_name", "action"});
    return Save(RefName, stored, false, what).Body;
}

std::string TAppServer::DeleteAction(const XmlElement& Request, const std::string& RefName) {
    const std::string what = Describe(Request);
    const int64_t id = RequestID(Request, what);
    const std::optional<TStoredRecord> stored = FStore->Read(RefName, id);
    if (!stored)
        Fail(404, "Запись не найдена: " + WithID(what, Request.GetAttribute("ID")));
    // The check is optional: a request without VERSION deletes whatever version is stored. The
    // comparison is textual, so \"03\" does not match version 3.
    if (Request.HasAttribute("VERSION") &&
        Request.GetAttribute("VERSION") != IntToStr(stored->Version))
        Fail(409, "Запись изменена другим пользователем: " + WithID(what, IntToStr(id)) + " " +
                      Named("VERSION", Request.GetAttribute("VERSION")) + " (текущая версия " +
                      IntToStr(stored->Version) + ")");
    FStore->Remove(RefName, id);
    const XmlElement reply = Xmlutils::CreateDocumentWithRoot("DELETED");
    reply.SetAttributes({{"ref_name", RefName}, {"ID", IntToStr(id)}});
    return reply.Xml();
}

TAppServer::TSaved TAppServer::Save(const std::string& RefName, const XmlElement& Record,
                                    bool CheckVersion, const std::string& What) {
    const std::string idText = Record.GetAttribute("ID");
    int64_t id = 0;
    int64_t version = 1;
    // A filled ID means an update, and the record must exist; Save does not create one under a
    // number the caller chose. With version 3 stored, a checked save carrying \"3\" is written as
    // 4, while one carrying \"2\" gets 409. Without the check the version still rises by one.
    if (!idText.empty()) {
        if (!ParseID(idText, id))
            Fail(400, "Неверный идентификатор записи: " + WithID(What, idText));
        const std::optional<TStoredRecord> stored = FStore->Read(RefName, id);
        if (!stored)
            Fail(404, "Запись не найдена: " + WithID(What, idText));
        if (CheckVersion && Record.GetAttribute("VERSION") != IntToStr(stored->Version))
            Fail(409, "Запись изменена другим пользователем: " + WithID(What, idText) + " " +
                          Named("VERSION", Record.GetAttribute("VERSION")) +
                          " (текущая версия " + IntToStr(stored->Version) + ")");
        version = stored->Version + 1;
    }

    // A new record is numbered before its rules run: a rule may store what
    // belongs to it (its calculation sheets) under its identifier.
    if (idText.empty())
        id = FStore->AllocateID();
    // Set ahead of the rules so that they see the final identifier and the new version, not what
    // the caller sent.
    Record.SetAttributes({{"ID", IntToStr(id)}, {"VERSION", IntToStr(version)}});

    // A rule may change Record in place, and the changes are stored. If one throws, nothing is
    // written here and the enclosing unit undoes what earlier rules stored.
    for (const TSaveRule& rule : FHandlers.SaveRules(RefName))
        rule(Record, *this);
    // Set again in case a rule altered either attribute: the XML must agree with the id and
    // version that Store passes beside it.
    Record.SetAttributes({{"ID", IntToStr(id)}, {"VERSION", IntToStr(version)}});
    std::string body = Store(RefName, Record, id, version);
    return {Record, std::move(body)};
}

std::string TAppServer::Store(const std::string& RefName, const XmlElement& Record, int64_t ID,
                              int64_t Version) {
    // Writes two texts: the full body, which reading returns, and a head for lists. No version
    // check happens here, so callers must have settled ID and Version and put them on Record.
    std::string body = Record.Xml();
    // Without lines the head is the record itself; with them, the record
    // without its lines and with its text columns as attributes.
    XmlElement head = Record;
    std::string headText;
    if (Record.HasChildNodes()) {
        head = Record.CloneNode(false).AsElement();
        std::unordered_set<std::string> names;
        head.ForEachAttribute([&](std::string_view name, std::string_view) { names.emplace(name); });
        TAttributeList columns;
        for (XmlElement child = Record.FirstChildElement(); child;
             child = child.NextSiblingElement()) {
            // insert succeeds only for a new name, so an attribute wins over a child of the same
            // name, and the first of several equal children wins. A record with N=\"a\" and
            // children N \"b\" and M \"c\" gets a head with N=\"a\" and M=\"c\".
            if (IsTextColumn(child) && names.insert(child.TagName()).second)
                columns.emplace_back(child.TagName(), child.Text());
        }
        head.SetAttributes(columns);
        headText = head.Xml();
    }
    // These are views into head, which has to stay alive and unchanged until Put returns. They
    // include the text columns, so those reach the store as attributes too.
    RecordStore::TAttributeViews attributes;
    head.ForEachAttribute([&](std::string_view name, std::string_view value) {
        attributes.emplace_back(name, value);
    });
    FStore->Put(RefName, ID, Version, Record.HasChildNodes() ? headText : body, body, attributes);
    return body;
}

XmlElement TAppServer::ReadRecord(const std::string& RefName, int64_t ID) {
    std::lock_guard lock(FMutex);
    const std::optional<TStoredRecord> stored = FStore->Read(RefName, ID);
    // A missing record gives a null element, not the 404 that ReadAction raises.
    return stored ? ParseElement(stored->Body) : XmlElement();
}

std::vector<XmlElement> TAppServer::ListRecords(const std::string& RefName,
                                                const TAttributeList& Filters, bool WithLines) {
    std::lock_guard lock(FMutex);
    std::vector<XmlElement> records;
    // Each record is parsed into a document of its own, so changing one returned element affects
    // neither the others nor the store.
    for (const TStoredRecord& r : FStore->List(RefName, Filters, WithLines))
        records.push_back(ParseElement(WithLines ? r.Body : r.Head));
    return records;
}

RecordStore::TValuesByID TAppServer::ListValues(const std::string& RefName,
                                                const std::string& Name) {
    std::lock_guard lock(FMutex);
    return FStore->ListValues(RefName, Name);
}

std::vector<int64_t> TAppServer::WithLines(const std::string& RefName) {
    std::lock_guard lock(FMutex);
    return FStore->WithLines(RefName);
}

XmlElement TAppServer::SaveRecord(const std::string& RefName, const XmlElement& Record) {
    std::lock_guard lock(FMutex);
    TUnit unit(*FStore);
    // The caller's record stays as it is: the stored form is a copy.
    const XmlElement stored = StoredForm(XmlDocument::Create(), RefName, Record);
    // The version check looks at the caller's Record, since the stored form has a VERSION
    // attribute even when the caller gave none.
    TSaved saved = Save(RefName, stored, Record.HasAttribute("VERSION"),
                        "REFERENCE " + Named("ref_name", RefName) + " action=\"perform\"");
    unit.Commit();
    return saved.Record;
}

bool TAppServer::PutRecord(const std::string& RefName, const XmlElement& Record) {
    std::lock_guard lock(FMutex);
    const std::string what = "REFERENCE " + Named("ref_name", RefName);
    int64_t id = 0;
    // The ID is required here because the record keeps the number it brings, whereas Save would
    // allocate one. An absent or empty VERSION leaves the default of 1.
    if (!ParseID(Record.GetAttribute("ID"), id))
        Fail(400, "Неверный идентификатор записи: " + WithID(what, Record.GetAttribute("ID")));
    int64_t version = 1;
    if (!Record.GetAttribute("VERSION").empty() &&
        !ParseID(Record.GetAttribute("VERSION"), version))
        Fail(400, "Неверная версия записи: " + WithID(what, Record.GetAttribute("ID")));
    if (Record.TagName() != RefName)
        Fail(400, "Запись " + Record.TagName() +
                      " не принадлежит справочнику: " + WithID(what, IntToStr(id)));
    TUnit unit(*FStore);
    // An existing record is left untouched, so putting the same records again is harmless. The
    // early return ends the unit without Commit, and nothing has been written in it yet.
    if (FStore->Read(RefName, id))
        return false;
    FStore->AddReference(RefName);
    // Marks the number as taken, as it did not come from AllocateID. Save rules are not run on
    // this path: the record goes straight to Store.
    FStore->ReserveID(id);
    const XmlElement stored = StoredForm(XmlDocument::Create(), RefName, Record);
    // Writes the parsed numbers back as text, so leading zeros disappear: \"007\" is stored as
    // \"7\", the form that later version comparisons expect.
    stored.SetAttributes({{"ID", IntToStr(id)}, {"VERSION", IntToStr(version)}});
    Store(RefName, stored, id, version);
    unit.Commit();
    return true;
}

void TAppServer::RunInOneUnit(const std::function<void()>& Work) {
    std::lock_guard lock(FMutex);
    TUnit unit(*FStore);
    // Work runs with the lock held, so other threads wait until it ends. An exception from it
    // skips Commit, rolls the unit back and reaches the caller.
    Work();
    unit.Commit();
}

bool TAppServer::DeleteRecord(const std::string& RefName, int64_t ID) {
    std::lock_guard lock(FMutex);
    TUnit unit(*FStore);
    // No version is compared, unlike in DeleteAction, and a missing record is reported through the
    // result instead of an exception.
    const bool removed = FStore->Remove(RefName, ID);
    unit.Commit();
    return removed;
}
