#pragma once
// The embedded application server: answers the library's request texts from
// records kept in SQLite (server/README.md gives the request shapes).
//
// Owns its database connection (RecordStore::TRecordStore) and the registry
// of handlers and save rules; owned by whoever made it (the host, a test),
// usually through the shared reference installed as the server channel.
// Each request runs in one transaction: a failed request leaves the database
// as it was. Calls are serialised; handlers may call back into the server
// while their request runs. Nothing invalidates it.

#include "platform/server/Nerror.h"
#include "platform/server/ServerChannel.h"
#include "platform/xml/XmlDom.h"
#include "server/Handlers.h"
#include "server/RecordStore.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class TAppServer : public IServerChannel {
public:
    // Opens (or creates) the database at DatabasePath; ":memory:" keeps it in
    // memory; empty text creates a fresh file in the working folder. Only the
    // server's own databases and new, empty ones are taken (RecordStore.h);
    // a path starting with "file:" is a file name unless Kind says it is a URI.
    // Registers the standard references, handlers and save rules. Failure
    // raises ENError 0500.
    explicit TAppServer(const std::string& DatabasePath = {},
                        RecordStore::TPathKind Kind = RecordStore::TPathKind::FileName);
    ~TAppServer() override;
    TAppServer(const TAppServer&) = delete;
    TAppServer& operator=(const TAppServer&) = delete;

    // One request text in, the reply text out; a refusal raises ENError whose
    // message starts with the four-digit code. A text longer than
    // MaxRequestSize or whose elements nest deeper than MaxRequestDepth is
    // refused with 0400 before anything is done; a failure of the database,
    // also at the commit, is 0500 and leaves the records as they were.
    std::string Execute(const std::string& RequestXml) override;
    // The same for a request in its envelope. A keyed request that changes
    // records has its reply journalled in the same transaction; the same
    // session and key again is answered with that reply and not run twice
    // (refused with 0409 when the text differs). Keys are the session's own:
    // another session's equal key is another call. Requests that change
    // nothing are not journalled: run again, they answer the same.
    std::string Deliver(const std::string& RequestXml, const TRequestEnvelope& Envelope) override;
    bool CarriesReplayKeys() const override { return true; }

    // 64 MiB: the largest request the library sends (a calculation book with
    // its workbook, a grant workstation of a thousand budgets) is a few MiB.
    static constexpr size_t MaxRequestSize = size_t{64} << 20;
    // Requests nest a record, its lines and their sheets, TASK in TASK: a
    // dozen levels at most. Deeper nesting only serves to exhaust the stack.
    static constexpr int MaxRequestDepth = 64;

    const std::string& DatabasePath() const;
    // True when the database was new: its schema was made now (seed it).
    bool DatabaseCreated() const;
    // True when the database may only be read: every change is refused (0500).
    bool DatabaseReadOnly() const;
    // A path in Folder (the working folder when empty) where no file exists yet.
    static std::string FreshDatabasePath(const std::string& Folder = {});

    // Answers processor requests <ElementName action="Action" .../> and the
    // specific actions of the reference ElementName
    // (<REFERENCE ref_name="ElementName" action="Action" .../>). Registered
    // under "list", it lists the known reference in place of the equality filter;
    // under "perform", it saves the reference's records in place of the generic save.
    void RegisterHandler(const std::string& ElementName, const std::string& Action,
                         TRequestHandler Handler);
    void RegisterSaveRule(const std::string& RefName, TSaveRule Rule);
    // Makes a reference known (kept in the database); requests on an unknown one are refused.
    void RegisterReference(const std::string& RefName);
    bool HasReference(const std::string& RefName);
    std::vector<std::string> References();

    // Loads seed records from one XML file or from every *.xml file of a
    // directory (in name order), all or nothing; see server/README.md.
    // Records already stored (same reference and ID) are kept as they are.
    // Returns the number of records added.
    int32_t LoadSeed(const std::string& Path);

    // Record access for handlers, rules and the seed. Each call is all or
    // nothing and joins the transaction of the request that is running.
    // A missing record reads as a null element; a failure of the database
    // raises Exception (a request turns it into its 0500 refusal).
    XmlElement ReadRecord(const std::string& RefName, int64_t ID);
    // Records without their lines unless WithLines, by ID; filters as a list request takes them.
    std::vector<XmlElement> ListRecords(const std::string& RefName,
                                        const RecordStore::TAttributeList& Filters = {},
                                        bool WithLines = false);
    // The attribute Name of the records of RefName that have it, by ID, as
    // their list gives it (not empty), without reading the records.
    RecordStore::TValuesByID ListValues(const std::string& RefName, const std::string& Name);
    // The IDs of the records of RefName with lines, whose text columns
    // ListValues gives as attributes.
    std::vector<int64_t> WithLines(const std::string& RefName);
    // Saves as a perform request does (new ID for an empty one, version check
    // otherwise, save rules) and returns the stored record.
    XmlElement SaveRecord(const std::string& RefName, const XmlElement& Record);
    // The generic perform of a reference request (REFERENCE ref_name action
    // "perform" holding the record), for a handler registered under
    // "perform" once it has put the record in shape; joins the request's
    // transaction. Returns the reply text.
    std::string Perform(const XmlElement& Request);
    // Stores the record exactly as given (its own ID and VERSION, no rules);
    // false when a record with its ID is already stored, which is left alone.
    bool PutRecord(const std::string& RefName, const XmlElement& Record);
    // False when there was no such record.
    bool DeleteRecord(const std::string& RefName, int64_t ID);
    // Runs Work as one unit of work: every record call it makes is kept, or
    // none when it raises.
    void RunInOneUnit(const std::function<void()>& Work);

    // The request as errors name it: element, ref_name, action.
    static std::string Describe(const XmlElement& Request);
    // Raises ENError(Code, four-digit code + " " + Text).
    [[noreturn]] static void Fail(int Code, const std::string& Text);
    // How many replies, and how many bytes of them, the replay journal keeps
    // (RecordStore::TRecordStore::ReplayKept and ReplayBytes unless set).
    void SetReplayBounds(int64_t Kept, int64_t Bytes);
    // The digest a journalled reply keeps of its request's text.
    static int64_t Digest(std::string_view Text);
    // A decimal record identifier; false for anything else (sign, blanks, empty).
    static bool ParseID(const std::string& Text, int64_t& ID);

private:
    class TUnit;
    // A record saved: the stored element and its XML text (a reply's).
    struct TSaved {
        XmlElement Record;
        std::string Body;
    };

    std::string Answer(const XmlElement& Request);
    std::string Dispatch(const XmlElement& Request);
    std::string AnswerTask(const XmlElement& Request);
    std::string AnswerReference(const XmlElement& Request);
    std::string AnswerProcessor(const XmlElement& Request);
    std::string ReadAction(const XmlElement& Request, const std::string& RefName);
    std::string ListAction(const XmlElement& Request, const std::string& RefName);
    std::string PerformAction(const XmlElement& Request, const std::string& RefName);
    std::string InsertAction(const XmlElement& Request, const std::string& RefName);
    std::string DeleteAction(const XmlElement& Request, const std::string& RefName);
    int64_t RequestID(const XmlElement& Request, const std::string& What);
    // Saves Record, already in the form it is stored in (named after RefName,
    // ID and VERSION first); CheckVersion when the record as sent carried VERSION.
    TSaved Save(const std::string& RefName, const XmlElement& Record, bool CheckVersion,
                const std::string& What);
    // Returns the record's XML text as stored.
    std::string Store(const std::string& RefName, const XmlElement& Record, int64_t ID,
                      int64_t Version);

    std::recursive_mutex FMutex;
    std::unique_ptr<RecordStore::TRecordStore> FStore;
    THandlerRegistry FHandlers;
};
