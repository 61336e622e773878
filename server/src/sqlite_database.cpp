// SQLite behind the SQL layer: one file in WAL mode, one connection per concurrent request,
// every commit synced to disk (synchronous=FULL) so an acknowledged write survives a crash of
// the process or of the machine. A writer waits for the write lock (first this process's, then
// the file's) for at most the store's wait limit, all told.

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "schema.h"
#include "sql.h"

namespace vantorra::server::sql {

namespace {

[[noreturn]] void Fail(sqlite3* db, int code, const std::string& what) {
    const int primary = code & 0xff;
    const std::string message = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw StoreError(StoreError::Kind::Unavailable, message);
    if (primary == SQLITE_CONSTRAINT) throw StoreError(StoreError::Kind::Conflict, message);
    throw StoreError(StoreError::Kind::Internal, message);
}

class SqliteRow final : public Row {
   public:
    explicit SqliteRow(sqlite3_stmt* statement) : statement_(statement) {}
    std::string_view Text(int column) const override {
        const void* bytes = sqlite3_column_blob(statement_, column);
        const int size = sqlite3_column_bytes(statement_, column);
        return bytes ? std::string_view(static_cast<const char*>(bytes), static_cast<std::size_t>(size))
                     : std::string_view();
    }
    std::int64_t Integer(int column) const override { return sqlite3_column_int64(statement_, column); }

   private:
    sqlite3_stmt* statement_;
};

class SqliteConnection final : public Connection {
   public:
    SqliteConnection(const std::string& path, std::shared_ptr<std::timed_mutex> writeLock,
                     std::chrono::milliseconds wait)
        : writeLock_(std::move(writeLock)), wait_(wait) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
        if (code != SQLITE_OK) {
            const std::string message =
                "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
            sqlite3_close(db_);
            throw StoreError(StoreError::Kind::Unavailable, message);
        }
        SetBusyTimeout(wait_);
        sqlite3_extended_result_codes(db_, 1);
        try {
            // Switching a new database to WAL needs it to itself for a moment, and SQLite does not
            // wait on the busy timeout for that: when several servers open a new file at once, retry.
            for (int attempt = 0;; ++attempt) {
                try {
                    RunScript("PRAGMA journal_mode=WAL");
                    break;
                } catch (const StoreError& error) {
                    if (error.kind() != StoreError::Kind::Unavailable || attempt == 200) throw;
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
            RunScript("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
        } catch (...) {
            sqlite3_close(db_);
            throw;
        }
    }

    ~SqliteConnection() override {
        for (auto& [text, statement] : statements_) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }

    std::int64_t Run(const std::string& statementText, std::span<const Param> params,
                     const RowHandler& onRow) override {
        sqlite3_stmt* statement = Prepare(statementText);
        // Reset and unbind on every exit so the cached statement holds no view of the caller's data.
        struct Reset {
            sqlite3_stmt* statement;
            ~Reset() {
                sqlite3_reset(statement);
                sqlite3_clear_bindings(statement);
            }
        } reset{statement};
        for (std::size_t i = 0; i < params.size(); ++i) Bind(statement, static_cast<int>(i + 1), params[i]);
        const SqliteRow row(statement);
        while (true) {
            const int code = sqlite3_step(statement);
            if (code == SQLITE_DONE) break;
            if (code != SQLITE_ROW) Fail(db_, code, "statement failed");
            if (onRow) onRow(row);
        }
        return sqlite3_changes64(db_);
    }

    void RunScript(const std::string& script) override {
        char* error = nullptr;
        const int code = sqlite3_exec(db_, script.c_str(), nullptr, nullptr, &error);
        if (code != SQLITE_OK) {
            const std::string message = error ? error : sqlite3_errstr(code);
            sqlite3_free(error);
            Fail(nullptr, code, "script failed: " + message);
        }
    }

    bool Healthy() const override { return true; }

    void InsertItemData(std::int64_t itemSeq, ItemDataSource& data) override {
        // A blob of the right size first, then its bytes in pieces through SQLite's blob handle
        // (item_seq is the table's rowid).
        const std::array params = {Integer(itemSeq), Integer(data.size())};
        static const std::string kInsert =
            "INSERT INTO item_data (item_seq, bytes) VALUES ($1, zeroblob($2))";
        Run(kInsert, params, {});
        if (data.size() == 0) return;
        sqlite3_blob* blob = nullptr;
        const int opened = sqlite3_blob_open(db_, "main", "item_data", "bytes", itemSeq, 1, &blob);
        if (opened != SQLITE_OK) {
            sqlite3_blob_close(blob);
            Fail(db_, opened, "cannot open the item's data");
        }
        struct Close {
            sqlite3_blob* blob;
            ~Close() { sqlite3_blob_close(blob); }
        } close{blob};
        std::vector<char> buffer(256 * 1024);
        std::int64_t written = 0;
        while (const std::size_t got = data.Read(buffer.data(), buffer.size())) {
            if (written + static_cast<std::int64_t>(got) > data.size())
                throw StoreError(StoreError::Kind::Internal, "the item's data is longer than announced");
            const int code =
                sqlite3_blob_write(blob, buffer.data(), static_cast<int>(got), static_cast<int>(written));
            if (code != SQLITE_OK) Fail(db_, code, "cannot write the item's data");
            written += static_cast<std::int64_t>(got);
        }
        if (written != data.size())
            throw StoreError(StoreError::Kind::Internal, "the item's data is shorter than announced");
    }

    // SQLite has one writer at a time. The writers of this process queue on a mutex first: the
    // database's own busy handler sleeps and polls, which under many writers lets some wait for
    // seconds while others pass. IMMEDIATE then takes the database's write lock at once (against
    // other processes, on the busy timeout) instead of failing later when a read lock cannot be
    // upgraded. Both waits together stay within the wait limit: the busy timeout gets what the
    // mutex left of it.
    void Begin() override {
        const auto deadline = std::chrono::steady_clock::now() + wait_;
        writing_ = std::unique_lock(*writeLock_, std::defer_lock);
        if (!writing_.try_lock_until(deadline)) {
            throw StoreError(
                StoreError::Kind::Unavailable,
                "the database stayed busy with other writes for " + std::to_string(wait_.count()) + " ms");
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        BeginImmediate(std::max(left, std::chrono::milliseconds(0)));
    }

    bool TryBegin() override {
        writing_ = std::unique_lock(*writeLock_, std::try_to_lock);
        if (!writing_.owns_lock()) return false;
        try {
            BeginImmediate(std::chrono::milliseconds(0));
            return true;
        } catch (const StoreError& error) {
            if (error.kind() == StoreError::Kind::Unavailable) return false;
            throw;
        }
    }
    void Commit() override { End(kCommit); }
    void Rollback() override { End(kRollback); }

   private:
    void SetBusyTimeout(std::chrono::milliseconds timeout) {
        sqlite3_busy_timeout(db_, static_cast<int>(std::min<std::int64_t>(timeout.count(), INT32_MAX)));
    }

    // BEGIN IMMEDIATE waiting at most `timeout` for another process's write lock; the write
    // mutex is held and is released again when this fails.
    void BeginImmediate(std::chrono::milliseconds timeout) {
        static const std::string kBegin = "BEGIN IMMEDIATE";
        SetBusyTimeout(timeout);
        struct Restore {
            SqliteConnection& connection;
            ~Restore() { connection.SetBusyTimeout(connection.wait_); }
        } restore{*this};
        try {
            Run(kBegin, {}, {});
        } catch (...) {
            writing_.unlock();
            throw;
        }
    }

    sqlite3_stmt* Prepare(const std::string& statementText) {
        const auto cached = statements_.find(statementText);
        if (cached != statements_.end()) return cached->second;
        const std::string converted = ToSqlitePlaceholders(statementText);
        sqlite3_stmt* statement = nullptr;
        const int code = sqlite3_prepare_v3(db_, converted.c_str(), static_cast<int>(converted.size()),
                                            SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (code != SQLITE_OK) Fail(db_, code, "cannot prepare statement");
        statements_.emplace(statementText, statement);
        return statement;
    }

    void Bind(sqlite3_stmt* statement, int index, const Param& param) {
        int code = SQLITE_OK;
        switch (param.type) {
            case Param::Type::Text:
                // A null pointer would bind NULL, not the empty text.
                code = sqlite3_bind_text64(statement, index, param.bytes.data() ? param.bytes.data() : "",
                                           param.bytes.size(), SQLITE_STATIC, SQLITE_UTF8);
                break;
            case Param::Type::Blob:
                // A zero-length blob with a null pointer would bind NULL; bind an empty blob instead.
                code = param.bytes.empty() ? sqlite3_bind_zeroblob(statement, index, 0)
                                           : sqlite3_bind_blob64(statement, index, param.bytes.data(),
                                                                 param.bytes.size(), SQLITE_STATIC);
                break;
            case Param::Type::Integer:
            case Param::Type::Boolean:
                code = sqlite3_bind_int64(statement, index, param.number);
                break;
        }
        if (code != SQLITE_OK) Fail(db_, code, "cannot bind parameter");
    }

    inline static const std::string kCommit = "COMMIT";
    inline static const std::string kRollback = "ROLLBACK";

    void End(const std::string& statement) {
        struct Unlock {
            std::unique_lock<std::timed_mutex>& lock;
            ~Unlock() {
                if (lock.owns_lock()) lock.unlock();
            }
        } unlock{writing_};
        Run(statement, {}, {});
    }

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    std::shared_ptr<std::timed_mutex> writeLock_;
    std::chrono::milliseconds wait_;
    std::unique_lock<std::timed_mutex> writing_;
};

const char* const kOwnVersion1 = R"sql(
CREATE VIRTUAL TABLE items_fts USING fts5(
  name, description, content='items', content_rowid='seq', tokenize='unicode61 remove_diacritics 0');
CREATE TRIGGER items_fts_insert AFTER INSERT ON items BEGIN
  INSERT INTO items_fts (rowid, name, description) VALUES (new.seq, new.name, new.description);
END;
CREATE TRIGGER items_fts_delete AFTER DELETE ON items BEGIN
  INSERT INTO items_fts (items_fts, rowid, name, description) VALUES ('delete', old.seq, old.name, old.description);
END;
)sql";

}  // namespace

Database OpenSqlite(const std::string& path, std::chrono::milliseconds wait) {
    // Memory statistics take one process-wide mutex on every allocation, which many reading
    // threads then contend for. This only works before SQLite initialises; later calls fail
    // harmlessly.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Database database;
    auto writeLock = std::make_shared<std::timed_mutex>();
    database.pool = std::make_unique<Pool>(
        [path, writeLock, wait] {
            return std::unique_ptr<Connection>(std::make_unique<SqliteConnection>(path, writeLock, wait));
        },
        1024, wait);
    // Open the first connection now so a bad path fails at start-up, not at the first request.
    { Pool::Lease lease = database.pool->Acquire(); }
    database.dialect.searchCondition = [](const std::string& alias, int parameter) {
        return alias + ".seq IN (SELECT rowid FROM items_fts WHERE items_fts MATCH $" +
               std::to_string(parameter) + ")";
    };
    database.dialect.searchQuery = [](const std::vector<std::string>& words) {
        // Each word becomes a quoted FTS5 string (a double quote inside is doubled) with the prefix
        // operator; FTS5 joins them with AND.
        std::string query;
        for (const std::string& word : words) {
            if (!query.empty()) query += ' ';
            query += '"';
            for (const char c : word) {
                if (c == '"') query += '"';
                query += c;
            }
            query += "\"*";
        }
        return query;
    };
    // AUTOINCREMENT: a deleted item's number is never given again, so "newest first" holds.
    const SchemaWords words = {
        "INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER", "INTEGER", "BLOB", " WITHOUT ROWID", kOwnVersion1};
    database.migrations = {SchemaVersion1(words), SchemaVersion2(words)};
    return database;
}

}  // namespace vantorra::server::sql
