#pragma once
// The embedded server's SQLite store: one generic table of records (server
// reference, ID, VERSION, the record's head and its full XML text), a
// name/value table of each record's attributes for equality lookups, and the
// journal of replies to keyed requests (ServerChannel.h's envelope).
//
// Owns its connection and the statements prepared on it; owned by
// TAppServer. Every statement is prepared once from fixed text and takes
// request values only through bound parameters. A failure of the database
// raises Exception naming it. Not thread-safe: the owner serialises calls.
// Nothing invalidates it; closing happens on destruction.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;

namespace RecordStore {

// One stored record. Head is the record element without its lines (as a list
// answers it); Body is the whole element with its lines (as a read answers it).
struct TStoredRecord {
    int64_t ID = 0;
    int64_t Version = 0;
    std::string Head;
    std::string Body;
};

// The reply a keyed request was answered with, and the digest and size of
// its text (a size of -1: not recorded).
struct TReplay {
    int64_t Digest = 0;
    int64_t RequestSize = -1;
    std::string Reply;
};

using TAttributeList = std::vector<std::pair<std::string, std::string>>;
// Record IDs and one attribute's values.
using TValuesByID = std::vector<std::pair<int64_t, std::string>>;
// Attribute names and values as views into the record they come from.
using TAttributeViews = std::vector<std::pair<std::string_view, std::string_view>>;

// How the path of a database is read: a file name (also when it starts with
// "file:") or an SQLite URI ("file:zelcor.sqlite?mode=ro").
enum class TPathKind { FileName, Uri };

class TStatement;

class TRecordStore {
public:
    // Opens the database at Path (":memory:" for one in memory). The server's
    // own databases carry its application_id; one without any table (a new or
    // zero-byte file) gets the schema and counts as created. Any other
    // database, and one of a newer schema, is refused unchanged. A database the
    // process may only read opens read-only: reads work, writes are refused.
    // Failure raises ENError 0500 naming the path.
    explicit TRecordStore(const std::string& Path, TPathKind Kind = TPathKind::FileName);
    ~TRecordStore();
    TRecordStore(const TRecordStore&) = delete;
    TRecordStore& operator=(const TRecordStore&) = delete;

    const std::string& Path() const { return FPath; }
    // True when this opening made the schema: the database was new.
    bool Created() const { return FCreated; }
    bool ReadOnly() const { return FReadOnly; }

    // Nestable units of work: the outermost one is the transaction, inner ones
    // are savepoints inside it. Every Begin ends in exactly one Commit or Rollback.
    void Begin();
    void Commit();
    void Rollback();

    bool HasReference(std::string_view RefName);
    void AddReference(std::string_view RefName);
    // Known reference names, sorted.
    std::vector<std::string> References();

    std::optional<TStoredRecord> Read(std::string_view RefName, int64_t ID);
    // Records of RefName whose attributes equal every filter value, by ID. An
    // empty filter value matches a record without that attribute too.
    // WithBody false leaves Body empty.
    std::vector<TStoredRecord> List(std::string_view RefName, const TAttributeList& Filters,
                                    bool WithBody);
    // The attribute Name of the records of RefName that have it (not empty),
    // by ID, as their heads hold it, read without the records' texts.
    TValuesByID ListValues(std::string_view RefName, std::string_view Name);
    // The IDs of the records of RefName whose heads are not the records
    // themselves (they have lines; their text columns are attributes there).
    std::vector<int64_t> WithLines(std::string_view RefName);
    // Inserts or replaces the record (its head and body texts) and its
    // attribute rows. Empty attribute values are not kept (a missing
    // attribute reads as empty anyway). The texts are read in place, not
    // copied: a record may be tens of megabytes.
    void Put(std::string_view RefName, int64_t ID, int64_t Version, std::string_view Head,
             std::string_view Body, const TAttributeViews& Attributes);
    // False when there was no such record.
    bool Remove(std::string_view RefName, int64_t ID);

    // The replay journal: the replies of keyed requests that changed records,
    // written in the transaction of the change. It keeps the latest
    // ReplayKept replies and ReplayBytes of their text at most (the newest
    // always): a client repeats a call within moments, not thousands of
    // changes later. SetReplayBounds changes both for later replies.
    static constexpr int64_t ReplayKept = 1000;
    static constexpr int64_t ReplayBytes = int64_t{64} << 20;
    void SetReplayBounds(int64_t Kept, int64_t Bytes);
    std::optional<TReplay> Replayed(std::string_view Session, std::string_view Key);
    void Remember(std::string_view Session, std::string_view Key, int64_t Digest,
                  int64_t RequestSize, std::string_view Reply);
    // Rows changed on the connection so far: a request that leaves it as it
    // was changed nothing.
    int64_t Changes() const;

    // The next identifier of the database; identifiers never repeat within it.
    int64_t AllocateID();
    // Makes sure identifiers allocated later are greater than ID.
    void ReserveID(int64_t ID);

private:
    void Exec(const char* Sql);
    TStatement& Prepared(size_t Slot, const char* Sql);
    // Checks what the opened file holds and makes or updates the schema; the
    // reason for refusing it, or empty text.
    std::string Adopt();

    std::string FPath;
    sqlite3* FDb = nullptr;
    std::vector<std::unique_ptr<TStatement>> FStatements;
    int FDepth = 0;
    bool FCreated = false;
    bool FReadOnly = false;
    // False for a read-only database from before the journal.
    bool FJournal = false;
    int64_t FReplayKept = ReplayKept;
    int64_t FReplayBytes = ReplayBytes;
    // References made known while the database is read-only, for this session only.
    std::set<std::string, std::less<>> FSessionReferences;
};

} // namespace RecordStore
