/*
 * Keeps records, their attributes and a journal of replies in one SQLite database, behind a class
 * that owns the connection. Opening first inspects the file and then adopts, creates or refuses
 * it; after that, fixed queries go through a table of prepared statements, while filtered lists
 * build their own text. Writes that touch several tables run inside nestable savepoints, so a
 * record and its attribute rows change together or not at all. The attribute rows serve as the
 * search index for lists, so they have to be rewritten with each record. Database errors surface
 * as exceptions carrying SQLite's own message.
 */
#include "server/RecordStore.h"

#include "platform/rtl/Exceptions.h"
#include "platform/server/Nerror.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

namespace RecordStore {

namespace {

// Has to agree with the user_version written at the end of SchemaSql, because Adopt compares the
// stored number with this one.
constexpr int SchemaVersion = 1;
// PRAGMA application_id of the server's databases: "ZCSV".
constexpr int64_t ApplicationId = 0x5A435356;

// The server's tables; an earlier server wrote them without application_id.
const char* const ServerTablesSql =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table'"
    " AND name IN ('zc_meta', 'zc_reference', 'zc_record', 'zc_attr')";

const char* const SchemaSql =
    "CREATE TABLE IF NOT EXISTS zc_meta(name TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT "
    "ROWID;"
    "INSERT OR IGNORE INTO zc_meta(name, value) VALUES('next_id', 1);"
    "CREATE TABLE IF NOT EXISTS zc_reference(ref_name TEXT PRIMARY KEY) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS zc_record(ref_name TEXT NOT NULL, id INTEGER NOT NULL,"
    " version INTEGER NOT NULL, head TEXT NOT NULL, body TEXT NOT NULL, PRIMARY KEY(ref_name, id));"
    "CREATE TABLE IF NOT EXISTS zc_attr(ref_name TEXT NOT NULL, id INTEGER NOT NULL,"
    " name TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY(ref_name, id, name)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS zc_attr_by_value ON zc_attr(ref_name, name, value);"
    "PRAGMA application_id = 1514361686;"
    "PRAGMA user_version = 1;";
// The SQL text holds the number in decimal. If the two differed, a database made here would be
// refused as a foreign one at its next opening.
static_assert(ApplicationId == 1514361686);

// Added to the schema later without a new version: an earlier server opens
// the database as before and leaves the table alone.
// size is the reply's (for the bounds), request_size the request's.
const char* const JournalSql =
    "CREATE TABLE IF NOT EXISTS zc_replay(seq INTEGER PRIMARY KEY, session TEXT NOT NULL,"
    " key TEXT NOT NULL, digest INTEGER NOT NULL, size INTEGER NOT NULL, reply TEXT NOT NULL,"
    " request_size INTEGER NOT NULL DEFAULT -1, UNIQUE(session, key));"
    // The sizes alone, so that the journal's total is read without its replies.
    "CREATE INDEX IF NOT EXISTS zc_replay_size ON zc_replay(seq, size);";

// Slots of the statements kept prepared for the connection's lifetime.
enum Slot : size_t {
    sBegin,
    sRelease,
    sRollbackTo,
    sHasReference,
    sAddReference,
    sReferences,
    sRead,
    sPutRecord,
    sDeleteAttrs,
    sPutAttr,
    sDeleteRecord,
    sListValues,
    sWithLines,
    sNextId,
    sSetNextId,
    sReserveId,
    sReplayed,
    sRemember,
    // Used by both trimming steps of Remember, which must therefore pass the same SQL text.
    sForget,
    sReplayBytes,
    sReplayOldest,
    // Stays last: the constructor sizes FStatements by it.
    SlotCount
};

// The server turns it into its 0500 refusal naming the request.
[[noreturn]] void DbFail(sqlite3* db, const std::string& what) {
    // The message is the connection's latest one, so this has to be called before another SQLite
    // call replaces it.
    throw Exception("ошибка базы данных (" + what + "): " + std::string(sqlite3_errmsg(db)));
}

} // namespace

// A prepared statement; reset and cleared of its bindings before each use.
class TStatement {
public:
    TStatement(sqlite3* Db, const char* Sql) : FDb(Db) {
        if (sqlite3_prepare_v2(Db, Sql, -1, &FStmt, nullptr) != SQLITE_OK)
            DbFail(Db, "prepare");
    }
    ~TStatement() { sqlite3_finalize(FStmt); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    TStatement& Start() {
        // A reset alone keeps the old bindings. Clearing them drops pointers left by BindInPlace,
        // whose texts may be gone by now, and makes a forgotten parameter read as NULL instead of
        // a value from the previous use.
        sqlite3_reset(FStmt);
        sqlite3_clear_bindings(FStmt);
        return *this;
    }
    // Parameters count from 1, while the columns read by Int and Text count from 0.
    TStatement& Bind(int Index, std::string_view Text) {
        // SQLITE_TRANSIENT: the caller's text may go before the step.
        if (sqlite3_bind_text(FStmt, Index, Text.data(), int(Text.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK)
            DbFail(FDb, "bind");
        return *this;
    }
    // Text read in place: it must stay as it is until the statement has run.
    TStatement& BindInPlace(int Index, std::string_view Text) {
        if (sqlite3_bind_text64(FStmt, Index, Text.data(), Text.size(), SQLITE_STATIC,
                                SQLITE_UTF8) != SQLITE_OK)
            DbFail(FDb, "bind");
        return *this;
    }
    TStatement& Bind(int Index, int64_t Value) {
        if (sqlite3_bind_int64(FStmt, Index, Value) != SQLITE_OK)
            DbFail(FDb, "bind");
        return *this;
    }
    // True while there is a row to read.
    bool Step() {
        const int rc = sqlite3_step(FStmt);
        if (rc == SQLITE_ROW)
            return true;
        // Reset at once, so no finished statement keeps a read transaction open.
        sqlite3_reset(FStmt);
        // Resetting a failed statement reports the same error again, so DbFail still finds its
        // message after the reset above.
        if (rc != SQLITE_DONE)
            DbFail(FDb, "step");
        return false;
    }
    // Ends a statement read before its last row.
    void Finish() { sqlite3_reset(FStmt); }
    // Steps to the end and drops any rows; the last Step leaves the statement reset.
    void Run() {
        while (Step()) {
        }
    }
    int64_t Int(int Column) const { return sqlite3_column_int64(FStmt, Column); }
    std::string Text(int Column) const {
        // The text is asked for before its length, since sqlite3_column_bytes then gives the size
        // of that same UTF-8 form. A NULL column reads as an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, Column));
        return text ? std::string(text, size_t(sqlite3_column_bytes(FStmt, Column)))
                    : std::string();
    }

private:
    sqlite3* FDb;
    sqlite3_stmt* FStmt = nullptr;
};

TRecordStore::TRecordStore(const std::string& Path, TPathKind Kind) : FPath(Path) {
    // NOMUTEX leaves the connection without its own lock, hence the need for serialised calls.
    // READWRITE falls back to reading only when the file is write-protected, which Adopt detects
    // afterwards.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    std::string name = Path;
    if (Kind == TPathKind::Uri)
        flags |= SQLITE_OPEN_URI;
    else if (Path.starts_with("file:"))
        name = "./" + Path; // a file of that name, whatever the library's URI default
    if (sqlite3_open_v2(name.c_str(), &FDb, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle. It holds the message and must be closed
        // too.
        const std::string message = FDb ? sqlite3_errmsg(FDb) : "out of memory";
        sqlite3_close(FDb);
        FDb = nullptr;
        throw ENError(500, "0500 Не удалось открыть базу данных \"" + Path + "\": " + message);
    }
    std::string fault;
    try {
        // Set before Adopt, so that its statements also wait up to five seconds for a lock held by
        // another connection.
        sqlite3_busy_timeout(FDb, 5000);
        fault = Adopt();
    } catch (const Exception&) {
        fault = sqlite3_errmsg(FDb);
    }
    // The destructor does not run for a constructor that throws, so the connection is closed here
    // by hand.
    if (!fault.empty()) {
        sqlite3_close(FDb);
        FDb = nullptr;
        throw ENError(500, "0500 Не удалось открыть базу данных \"" + Path + "\": " + fault);
    }
    // Prepared works only from here on; Adopt uses statements of its own, which are finalised
    // before the connection could be closed.
    FStatements.resize(SlotCount);
}

std::string TRecordStore::Adopt() {
    auto Number = [&](const char* Sql) {
        TStatement s(FDb, Sql);
        const int64_t value = s.Step() ? s.Int(0) : 0;
        s.Finish();
        return value;
    };
    // Reading first: nothing is written to a file that is not ours.
    const int64_t application = Number("PRAGMA application_id");
    const int64_t version = Number("PRAGMA user_version");
    // Counts indexes, views and triggers as well as tables, so a file with anything at all in it
    // is not taken for a new one.
    const int64_t objects = Number("SELECT count(*) FROM sqlite_master");
    const bool earlierServer = application == 0 && version == 1 && Number(ServerTablesSql) == 4;
    FReadOnly = sqlite3_db_readonly(FDb, "main") == 1;

    if (application == ApplicationId || earlierServer) {
        if (version > SchemaVersion)
            return "создана более новой версией сервера";
        // Also reached by an earlier server's database, which has the tables but still lacks the
        // application_id.
        if (!FReadOnly && (application != ApplicationId || version < SchemaVersion))
            Exec(SchemaSql);
        if (!FReadOnly)
            Exec(JournalSql);
        // A journal from before the requests' sizes gets the column; its
        // replies, of size -1, are matched by the digest alone.
        const char* const SizedSql =
            "SELECT count(*) FROM pragma_table_info('zc_replay') WHERE name = 'request_size'";
        if (!FReadOnly && Number(SizedSql) == 0)
            Exec("ALTER TABLE zc_replay ADD COLUMN request_size INTEGER NOT NULL DEFAULT -1");
        // Counted again after the possible ALTER. In a read-only file without the column the
        // journal stays off: Replayed then finds nothing and Remember does nothing.
        FJournal = Number(SizedSql) == 1;
        return {};
    }
    if (application == 0 && version == 0 && objects == 0) {
        if (FReadOnly)
            return "новая база данных открыта только для чтения";
        Exec(SchemaSql);
        Exec(JournalSql);
        FJournal = true;
        FCreated = true;
        return {};
    }
    return "это база данных другой программы, она оставлена без изменений";
}

TRecordStore::~TRecordStore() {
    // The statements have to be finalised first; sqlite3_close refuses a connection that still has
    // some.
    FStatements.clear();
    sqlite3_close(FDb);
}

void TRecordStore::Exec(const char* Sql) {
    if (sqlite3_exec(FDb, Sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        DbFail(FDb, "schema");
}

// Sql matters only at a slot's first use; later calls get the statement already made, whatever
// text they pass. The reference is shared, so asking for the same slot again ends a read still in
// progress on it.
TStatement& TRecordStore::Prepared(size_t Slot, const char* Sql) {
    std::unique_ptr<TStatement>& statement = FStatements[Slot];
    if (!statement)
        statement = std::make_unique<TStatement>(FDb, Sql);
    return statement->Start();
}

void TRecordStore::Begin() {
    // Savepoints nest by name; the outermost one opens the transaction.
    Prepared(sBegin, "SAVEPOINT zc_unit").Run();
    // Raised only once the savepoint exists. If SAVEPOINT throws, no unit is open, which is why
    // Put and Remove call Begin outside their try blocks.
    ++FDepth;
}

void TRecordStore::Commit() {
    try {
        Prepared(sRelease, "RELEASE zc_unit").Run();
    } catch (const Exception&) {
        // A failed release ends the unit here, so the caller must not roll back again; Put and
        // Remove therefore call Commit after their try blocks.
        Rollback();
        throw;
    }
    --FDepth;
}

void TRecordStore::Rollback() {
    // Lowered first, so that zero below means the unit being ended is the outermost.
    --FDepth;
    // Errors here leave nothing to undo for the caller; the transaction ends either way.
    try {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so a RELEASE has to
        // follow.
        Prepared(sRollbackTo, "ROLLBACK TO zc_unit").Run();
        Prepared(sRelease, "RELEASE zc_unit").Run();
    } catch (const Exception&) {
        // SQLite may have ended the transaction itself after a serious error; autocommit is then
        // on again and nothing is left to roll back. An inner unit never issues the full ROLLBACK,
        // which would discard the outer units' work as well.
        if (FDepth == 0 && !sqlite3_get_autocommit(FDb))
            sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

bool TRecordStore::HasReference(std::string_view RefName) {
    if (FSessionReferences.contains(RefName))
        return true;
    TStatement& s = Prepared(sHasReference, "SELECT 1 FROM zc_reference WHERE ref_name = ?1");
    const bool found = s.Bind(1, RefName).Step();
    s.Finish();
    return found;
}

void TRecordStore::AddReference(std::string_view RefName) {
    if (HasReference(RefName))
        return;
    if (FReadOnly) {
        FSessionReferences.emplace(RefName);
        return;
    }
    Prepared(sAddReference, "INSERT OR IGNORE INTO zc_reference(ref_name) VALUES(?1)")
        .Bind(1, RefName)
        .Run();
}

std::vector<std::string> TRecordStore::References() {
    // The set merges the session's names with the stored ones, sorted and without duplicates.
    std::set<std::string> names(FSessionReferences.begin(), FSessionReferences.end());
    TStatement& s = Prepared(sReferences, "SELECT ref_name FROM zc_reference ORDER BY ref_name");
    while (s.Step())
        names.insert(s.Text(0));
    return {names.begin(), names.end()};
}

std::optional<TStoredRecord> TRecordStore::Read(std::string_view RefName, int64_t ID) {
    TStatement& s = Prepared(
        sRead, "SELECT version, head, body FROM zc_record WHERE ref_name = ?1 AND id = ?2");
    s.Bind(1, RefName).Bind(2, ID);
    if (!s.Step())
        return std::nullopt;
    // The columns are copied out before Finish, which invalidates the statement's own text.
    TStoredRecord record{ID, s.Int(0), s.Text(1), s.Text(2)};
    s.Finish();
    return record;
}

std::vector<TStoredRecord> TRecordStore::List(std::string_view RefName,
                                              const TAttributeList& Filters, bool WithBody) {
    // The text grows by fixed fragments, one per filter; the values are only bound.
    std::string sql =
        WithBody ? "SELECT r.id, r.version, r.head, r.body" : "SELECT r.id, r.version, r.head";
    sql += " FROM zc_record r WHERE r.ref_name = ?";
    for (const auto& [name, value] : Filters) {
        if (value.empty())
            sql += " AND NOT EXISTS (SELECT 1 FROM zc_attr a"
                   " WHERE a.ref_name = r.ref_name AND a.id = r.id AND a.name = ?)";
        else
            // As a set of IDs, so the value index picks the few matching records.
            sql += " AND r.id IN (SELECT a.id FROM zc_attr a"
                   " WHERE a.ref_name = ? AND a.name = ? AND a.value = ?)";
    }
    sql += " ORDER BY r.id";

    // Prepared afresh on each call, because the text depends on the filters and fits no fixed
    // slot.
    TStatement s(FDb, sql.c_str());
    // Binding follows the order of the question marks. For reference R with filters A=1 and B
    // empty, the values are R, then R, A, 1, then B alone: a filter with a value takes three, an
    // empty one takes just its name.
    int index = 1;
    s.Bind(index++, RefName);
    for (const auto& [name, value] : Filters) {
        if (!value.empty())
            s.Bind(index++, RefName);
        s.Bind(index++, name);
        if (!value.empty())
            s.Bind(index++, value);
    }
    std::vector<TStoredRecord> records;
    while (s.Step())
        records.push_back({s.Int(0), s.Int(1), s.Text(2), WithBody ? s.Text(3) : std::string()});
    return records;
}

TValuesByID TRecordStore::ListValues(std::string_view RefName, std::string_view Name) {
    // Read from the value index, which holds the matching rows alone; put in
    // ID order here rather than by the query, which would walk every
    // attribute of the reference for it.
    TStatement& s =
        Prepared(sListValues, "SELECT id, value FROM zc_attr WHERE ref_name = ?1 AND name = ?2");
    s.Bind(1, RefName).Bind(2, Name);
    TValuesByID values;
    while (s.Step())
        values.emplace_back(s.Int(0), s.Text(1));
    // The index delivers rows by value: id 7 with "a" comes before id 3 with "b", and the sort
    // puts 3 first.
    std::sort(values.begin(), values.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return values;
}

std::vector<int64_t> TRecordStore::WithLines(std::string_view RefName) {
    // A record without lines is stored with itself as its head.
    TStatement& s = Prepared(
        sWithLines, "SELECT id FROM zc_record WHERE ref_name = ?1 AND head <> body ORDER BY id");
    s.Bind(1, RefName);
    std::vector<int64_t> ids;
    while (s.Step())
        ids.push_back(s.Int(0));
    return ids;
}

void TRecordStore::Put(std::string_view RefName, int64_t ID, int64_t Version,
                       std::string_view Head, std::string_view Body,
                       const TAttributeViews& Attributes) {
    Begin();
    try {
        Prepared(
            sPutRecord,
            "INSERT INTO zc_record(ref_name, id, version, head, body) VALUES(?1, ?2, ?3, ?4, ?5)"
            " ON CONFLICT(ref_name, id) DO UPDATE SET"
            " version = excluded.version, head = excluded.head, body = excluded.body")
            .Bind(1, RefName)
            .Bind(2, ID)
            .Bind(3, Version)
            .BindInPlace(4, Head)
            .BindInPlace(5, Body)
            .Run();
        // All old attributes go first, so one that the new text no longer has does not linger and
        // match in List.
        Prepared(sDeleteAttrs, "DELETE FROM zc_attr WHERE ref_name = ?1 AND id = ?2")
            .Bind(1, RefName)
            .Bind(2, ID)
            .Run();
        for (const auto& [name, value] : Attributes) {
            // List relies on this: its test for an empty filter value is that no row exists.
            if (value.empty())
                continue;
            // With a name given twice, the last value that is not empty wins.
            Prepared(
                sPutAttr,
                "INSERT OR REPLACE INTO zc_attr(ref_name, id, name, value) VALUES(?1, ?2, ?3, ?4)")
                .Bind(1, RefName)
                .Bind(2, ID)
                .Bind(3, name)
                .BindInPlace(4, value)
                .Run();
        }
    } catch (...) {
        Rollback();
        throw;
    }
    Commit();
}

bool TRecordStore::Remove(std::string_view RefName, int64_t ID) {
    Begin();
    try {
        Prepared(sDeleteAttrs, "DELETE FROM zc_attr WHERE ref_name = ?1 AND id = ?2")
            .Bind(1, RefName)
            .Bind(2, ID)
            .Run();
        Prepared(sDeleteRecord, "DELETE FROM zc_record WHERE ref_name = ?1 AND id = ?2")
            .Bind(1, RefName)
            .Bind(2, ID)
            .Run();
    } catch (...) {
        Rollback();
        throw;
    }
    // Counts only the latest DELETE, so the one on zc_record must stay last; the attribute rows
    // removed before it do not affect the answer.
    const bool removed = sqlite3_changes(FDb) > 0;
    Commit();
    return removed;
}

// Looks up by session and key alone; comparing the digest and size with the repeated request is
// left to the caller.
std::optional<TReplay> TRecordStore::Replayed(std::string_view Session, std::string_view Key) {
    if (!FJournal)
        return std::nullopt;
    TStatement& s = Prepared(
        sReplayed,
        "SELECT digest, request_size, reply FROM zc_replay WHERE session = ?1 AND key = ?2");
    s.Bind(1, Session).Bind(2, Key);
    if (!s.Step())
        return std::nullopt;
    TReplay replay{s.Int(0), s.Int(1), s.Text(2)};
    s.Finish();
    return replay;
}

void TRecordStore::Remember(std::string_view Session, std::string_view Key, int64_t Digest,
                            int64_t RequestSize, std::string_view Reply) {
    if (!FJournal)
        return;
    // A session and key already in the journal break its UNIQUE rule and raise an exception.
    Prepared(sRemember, "INSERT INTO zc_replay(session, key, digest, request_size, size, reply)"
                        " VALUES(?1, ?2, ?3, ?4, ?5, ?6)")
        .Bind(1, Session)
        .Bind(2, Key)
        .Bind(3, Digest)
        .Bind(4, RequestSize)
        .Bind(5, static_cast<int64_t>(Reply.size()))
        .BindInPlace(6, Reply)
        .Run();
    // Rows come in rising seq: the count is kept by a range, the bytes oldest first.
    const int64_t newest = sqlite3_last_insert_rowid(FDb);
    // With 1000 kept and newest at 1500, rows up to 500 go and 501 to 1500 stay.
    Prepared(sForget, "DELETE FROM zc_replay WHERE seq <= ?1")
        .Bind(1, newest - FReplayKept)
        .Run();
    TStatement& total = Prepared(sReplayBytes, "SELECT coalesce(sum(size), 0) FROM zc_replay");
    int64_t bytes = total.Step() ? total.Int(0) : 0;
    total.Finish();
    // With a limit of 90 and sizes 40, 30 and 50 from the oldest, the total of 120 drops to 80
    // after one deletion. A newest reply of 200 alone stays, as the query looks only below its seq
    // and the loop breaks.
    while (bytes > FReplayBytes) {
        TStatement& oldest = Prepared(
            sReplayOldest, "SELECT seq, size FROM zc_replay WHERE seq < ?1 ORDER BY seq LIMIT 1");
        if (!oldest.Bind(1, newest).Step())
            break;
        const int64_t seq = oldest.Int(0);
        bytes -= oldest.Int(1);
        oldest.Finish();
        Prepared(sForget, "DELETE FROM zc_replay WHERE seq <= ?1").Bind(1, seq).Run();
    }
}

void TRecordStore::SetReplayBounds(int64_t Kept, int64_t Bytes) {
    // At zero, the deletion by count in Remember would take the newest reply as well.
    FReplayKept = Kept < 1 ? 1 : Kept;
    FReplayBytes = Bytes;
}

int64_t TRecordStore::Changes() const {
    return sqlite3_total_changes64(FDb);
}

int64_t TRecordStore::AllocateID() {
    TStatement& next = Prepared(sNextId, "SELECT value FROM zc_meta WHERE name = 'next_id'");
    if (!next.Step())
        DbFail(FDb, "next_id");
    // next_id holds the number to hand out next: a stored 5 is returned and 6 is written back.
    const int64_t id = next.Int(0);
    next.Finish();
    Prepared(sSetNextId, "UPDATE zc_meta SET value = ?1 WHERE name = 'next_id'")
        .Bind(1, id + 1)
        .Run();
    return id;
}

void TRecordStore::ReserveID(int64_t ID) {
    // MAX means the counter never moves back: with 10 stored, reserving 20 makes it 21, and
    // reserving 4 leaves 10.
    Prepared(sReserveId, "UPDATE zc_meta SET value = MAX(value, ?1 + 1) WHERE name = 'next_id'")
        .Bind(1, ID)
        .Run();
}

} // namespace RecordStore
