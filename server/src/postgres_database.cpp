// PostgreSQL behind the SQL layer, through libpq: prepared statements per connection, values as
// parameters (data as binary bytea), results in binary form.

#include <libpq-fe.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "schema.h"
#include "sql.h"

namespace vantorra::server::sql {

namespace {

// Type identifiers of pg_type for the columns the store reads.
constexpr Oid kBoolOid = 16;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;

// Folds the network-order bytes of a binary result into one number, most significant first,
// whatever the host's byte order.
std::int64_t BigEndian(const char* bytes, int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    // Sign-extend 2- and 4-byte integers.
    if (size < 8 && size > 0 && (static_cast<unsigned char>(bytes[0]) & 0x80) != 0) {
        // Sets the bits above the value's own width: the int2 bytes ff fe give 0xfffe, then
        // 0xfffffffffffffffe, which is -2.
        value |= ~std::uint64_t{0} << (8 * size);
    }
    return static_cast<std::int64_t>(value);
}

// A view of one row in a result it does not own, so it must not outlive the PGresult held by Run.
class PostgresRow final : public Row {
   public:
    PostgresRow(const PGresult* result, int row) : result_(result), row_(row) {}
    // The view points into the PGresult, which Run clears on return, so a row handler must copy
    // text it wants to keep. A NULL column reads as empty text.
    std::string_view Text(int column) const override {
        return {PQgetvalue(result_, row_, column),
                static_cast<std::size_t>(PQgetlength(result_, row_, column))};
    }
    std::int64_t Integer(int column) const override {
        // NULL reads as 0, so callers cannot tell it from a stored zero.
        if (PQgetisnull(result_, row_, column)) return 0;
        const char* bytes = PQgetvalue(result_, row_, column);
        const int size = PQgetlength(result_, row_, column);
        // Binary bytes mean nothing without the column's type, so a text or floating-point column
        // is refused instead of being misread as a number.
        switch (PQftype(result_, column)) {
            case kBoolOid:
                return bytes[0] != 0 ? 1 : 0;
            case kInt2Oid:
            case kInt4Oid:
            case kInt8Oid:
                return BigEndian(bytes, size);
            default:
                throw StoreError(StoreError::Kind::Internal, "column is not an integer");
        }
    }

   private:
    const PGresult* result_;
    int row_;
};

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// One libpq connection with its own cache of prepared statements. It owns connection_ and frees it
// in the destructor, or in the constructor when that throws, because no destructor runs for an
// object that was not completed.
class PostgresConnection final : public Connection {
   public:
    PostgresConnection(const std::string& url, std::chrono::milliseconds wait)
        : connection_(PQconnectdb(url.c_str())) {
        if (connection_ == nullptr || PQstatus(connection_) != CONNECTION_OK) {
            // The message text belongs to the connection, so it is copied before PQfinish frees
            // it.
            const std::string message = connection_ ? PQerrorMessage(connection_) : "out of memory";
            PQfinish(connection_);
            throw StoreError(StoreError::Kind::Unavailable, "cannot connect to PostgreSQL: " + message);
        }
        // libpq's default processor prints notices to stderr; this one drops them.
        PQsetNoticeProcessor(
            connection_, [](void*, const char*) {}, nullptr);
        // A statement waits for another transaction's row lock within the wait limit, then fails
        // (SQLSTATE 55P03) instead of queueing without end behind a busy row.
        try {
            // PostgreSQL reads a bare number here as milliseconds, so a wait of 5 s sends SET
            // lock_timeout = 5000. The setting lasts for the session, hence once per connection.
            RunScript("SET lock_timeout = " + std::to_string(wait.count()));
        } catch (...) {
            PQfinish(connection_);
            throw;
        }
    }

    ~PostgresConnection() override { PQfinish(connection_); }

    // Prepares the statement on first use, binds the parameters, calls onRow for the rows in order
    // and returns the affected-row count. The full result is in memory before the first callback,
    // so an exception from onRow comes after the statement has run.
    std::int64_t Run(const std::string& statement, std::span<const Param> params,
                     const RowHandler& onRow) override {
        const std::string& name = Prepare(statement);
        std::vector<std::string> texts;  // text-format values must end in NUL
        // values holds c_str() pointers into these strings. Without the reserve, growth could move
        // short strings and leave the pointers dangling.
        texts.reserve(params.size());
        std::vector<const char*> values(params.size());
        std::vector<int> lengths(params.size());
        // Zero means text format, for which libpq ignores the length; only Blob sets both.
        std::vector<int> formats(params.size());
        for (std::size_t i = 0; i < params.size(); ++i) {
            const Param& param = params[i];
            switch (param.type) {
                case Param::Type::Text:
                    // Text goes as a NUL-terminated string: a NUL inside would silently cut it
                    // short and match something else. The service refuses such text at the edge.
                    if (param.bytes.find('\0') != std::string_view::npos)
                        throw StoreError(StoreError::Kind::Internal, "a text parameter holds U+0000");
                    values[i] = texts.emplace_back(param.bytes).c_str();
                    break;
                case Param::Type::Integer:
                    values[i] = texts.emplace_back(std::to_string(param.number)).c_str();
                    break;
                case Param::Type::Boolean:
                    values[i] = param.number != 0 ? "t" : "f";
                    break;
                case Param::Type::Blob:
                    // libpq sends a null pointer as SQL NULL, so an empty blob without a buffer
                    // points at an empty literal with length 0.
                    values[i] = param.bytes.data() ? param.bytes.data() : "";
                    lengths[i] = static_cast<int>(param.bytes.size());
                    formats[i] = 1;
                    break;
            }
        }
        // The final 1 asks for the result columns in binary form, which PostgresRow relies on.
        Result result(PQexecPrepared(connection_, name.c_str(), static_cast<int>(params.size()),
                                     values.data(), lengths.data(), formats.data(), 1));
        Check(result.get(), "statement failed");
        if (onRow) {
            const int rows = PQntuples(result.get());
            for (int row = 0; row < rows; ++row) onRow(PostgresRow(result.get(), row));
        }
        const char* changed = PQcmdTuples(result.get());
        // PQcmdTuples gives an empty string for commands without a row count, such as BEGIN, and
        // stoll would throw on that.
        return (changed && *changed) ? std::stoll(changed) : 0;
    }

    // PQexec accepts several statements separated by semicolons, which a prepared statement does
    // not, so multi-statement scripts must come this way and not through Run.
    void RunScript(const std::string& script) override {
        Result result(PQexec(connection_, script.c_str()));
        Check(result.get(), "script failed");
    }

    // Nothing sets healthy_ back to true, so one connection-level error seen by Check marks this
    // connection for good.
    bool Healthy() const override { return healthy_ && PQstatus(connection_) == CONNECTION_OK; }

    // COPY in binary form: the bytea field travels in pieces, never as one parameter in memory.
    void InsertItemData(std::int64_t itemSeq, ItemDataSource& data) override {
        // The length of a field in the COPY stream is a signed 32-bit number.
        if (data.size() > INT32_MAX)
            throw StoreError(StoreError::Kind::Internal, "the item's data is too large");
        Result started(PQexec(connection_, "COPY item_data (item_seq, bytes) FROM STDIN (FORMAT binary)"));
        if (!started || PQresultStatus(started.get()) != PGRES_COPY_IN) {
            // Check throws for an error status; the throw after it covers a status that Check
            // accepts but that is not COPY_IN.
            Check(started.get(), "cannot start COPY");
            throw StoreError(StoreError::Kind::Internal, "COPY did not start");
        }
        // The signature ends in a NUL, so its length of 11 is given; a string built from the
        // literal alone would stop before it.
        std::string head("PGCOPY\n\377\r\n\0", 11);
        AppendBigEndian(head, 0, 4);  // flags
        AppendBigEndian(head, 0, 4);  // header extension length
        AppendBigEndian(head, 2, 2);  // fields in the row
        // Each field is preceded by its length: 8 for item_seq, then the declared size of the
        // data, which is sent before any of it has been read. The bytes that follow must match
        // that size exactly.
        AppendBigEndian(head, 8, 4);
        AppendBigEndian(head, static_cast<std::uint64_t>(itemSeq), 8);
        AppendBigEndian(head, static_cast<std::uint64_t>(data.size()), 4);
        std::string failure;
        try {
            bool sent = Put(head);
            std::vector<char> buffer(256 * 1024);
            std::int64_t total = 0;
            while (sent) {
                const std::size_t got = data.Read(buffer.data(), buffer.size());
                if (got == 0) break;
                total += static_cast<std::int64_t>(got);
                // The total is tested before sending, so a source that yields more than it
                // declared stops here. One that yields less is caught after the loop.
                sent = total <= data.size() && Put(std::string_view(buffer.data(), got));
            }
            std::string tail;
            AppendBigEndian(tail, 0xffff, 2);  // end of the rows
            if (!sent || total != data.size())
                failure = "the item's data did not match its size";
            else if (!Put(tail))
                failure = "the item's data did not reach the database";
        } catch (const std::exception& error) {
            // Kept for later, because leaving now would strand the connection in COPY mode.
            failure = error.what();
        }
        // The copy ends either way, so the connection is usable again (or known to be broken).
        PQputCopyEnd(connection_, failure.empty() ? nullptr : failure.c_str());
        std::optional<StoreError> refused;
        // libpq wants results read until null before the next command. Check runs on each of them,
        // so a lost connection clears healthy_ even when the local failure is the one reported.
        for (Result result(PQgetResult(connection_)); result; result.reset(PQgetResult(connection_))) {
            try {
                Check(result.get(), "cannot copy the item's data");
            } catch (const StoreError& error) {
                if (!refused) refused = error;
            }
        }
        // The local failure goes first: the server's error would merely echo the abort requested
        // with that text.
        if (!failure.empty()) throw StoreError(StoreError::Kind::Internal, failure);
        if (refused) throw *refused;
    }

    void Begin() override {
        static const std::string kBegin = "BEGIN";
        Run(kBegin, {}, {});
    }
    // Row locks are taken by the statements, not by BEGIN: nothing to wait for here.
    bool TryBegin() override {
        Begin();
        return true;
    }
    void Commit() override { Run("COMMIT", {}, {}); }
    void Rollback() override { Run("ROLLBACK", {}, {}); }

   private:
    // Appends the low bytes of value, most significant first: 8 in 4 bytes becomes 00 00 00 08.
    static void AppendBigEndian(std::string& out, std::uint64_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xff);
    }

    bool Put(std::string_view bytes) {
        return PQputCopyData(connection_, bytes.data(), static_cast<int>(bytes.size())) == 1;
    }

    // Returns the server-side name of a statement, preparing it once per connection. Names run s0,
    // s1 and on, and stay unique because entries are not removed; a statement that fails to
    // prepare is not stored, so a later call tries again. The returned reference survives later
    // insertions, as unordered_map does not move its elements on a rehash.
    const std::string& Prepare(const std::string& statement) {
        const auto found = prepared_.find(statement);
        if (found != prepared_.end()) return found->second;
        std::string name = "s";
        name += std::to_string(prepared_.size());
        // No parameter types are given, so the server infers them from the statement. That lets
        // Run send integers and booleans as text.
        Result result(PQprepare(connection_, name.c_str(), statement.c_str(), 0, nullptr));
        Check(result.get(), "cannot prepare statement");
        return prepared_.emplace(statement, std::move(name)).first->second;
    }

    // Returns quietly on success and otherwise sorts the error into a StoreError kind. Connection
    // trouble is tested first because only it clears healthy_; a lock timeout or a lack of
    // resources is also Unavailable but leaves the connection in use.
    void Check(const PGresult* result, const std::string& what) {
        // A null result carries no SQLSTATE, so it counts as a fatal error and is sorted by the
        // connection's status alone.
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const std::string sqlState = state ? state : "";
        const std::string message = what + ": " + PQerrorMessage(connection_);
        if (PQstatus(connection_) != CONNECTION_OK || sqlState.rfind("08", 0) == 0 ||
            sqlState.rfind("57P", 0) == 0) {
            healthy_ = false;
            throw StoreError(StoreError::Kind::Unavailable, message);
        }
        // Out of resources, or a lock not granted within lock_timeout.
        if (sqlState.rfind("53", 0) == 0 || sqlState == "55P03")
            throw StoreError(StoreError::Kind::Unavailable, message);
        // Class 23 is a constraint violation, 40001 a serialization failure and 40P01 a deadlock.
        if (sqlState.rfind("23", 0) == 0 || sqlState == "40001" || sqlState == "40P01") {
            throw StoreError(StoreError::Kind::Conflict, message);
        }
        throw StoreError(StoreError::Kind::Internal, message);
    }

    PGconn* connection_;
    bool healthy_ = true;
    std::unordered_map<std::string, std::string> prepared_;
};

// Data is stored uncompressed (STORAGE EXTERNAL): level files are small to middling text and
// downloads should not pay for decompression.
const char* const kOwnVersion1 = R"sql(
ALTER TABLE item_data ALTER COLUMN bytes SET STORAGE EXTERNAL;
ALTER TABLE items ADD COLUMN search_vector TSVECTOR
  GENERATED ALWAYS AS (to_tsvector('simple', name || ' ' || description)) STORED;
CREATE INDEX items_search ON items USING GIN (search_vector);
)sql";

}  // namespace

// Builds the pool, the search dialect and the migrations. One lease is taken and given back at
// once, so a failure of that first Acquire leaves this function as an exception and no Database is
// returned.
Database OpenPostgres(const std::string& url, int connections, std::chrono::milliseconds wait) {
    Database database;
    // url and wait are captured by value because the factory can be called after this function's
    // arguments are gone.
    database.pool = std::make_unique<Pool>(
        [url, wait] { return std::unique_ptr<Connection>(std::make_unique<PostgresConnection>(url, wait)); },
        static_cast<std::size_t>(connections), wait);
    { Pool::Lease lease = database.pool->Acquire(); }
    // The 'simple' configuration must match the one that builds search_vector, or the two sides
    // would normalise words differently. Alias i and parameter 2 give i.search_vector @@
    // to_tsquery('simple', $2).
    database.dialect.searchCondition = [](const std::string& alias, int parameter) {
        return alias + ".search_vector @@ to_tsquery('simple', $" + std::to_string(parameter) + ")";
    };
    // The words iron and o'k become 'iron':* & 'o\'k':*, so a row must match every word. An empty
    // list gives an empty string.
    database.dialect.searchQuery = [](const std::vector<std::string>& words) {
        // Each word becomes a quoted tsquery lexeme (quote and backslash escaped) matched as a prefix.
        std::string query;
        for (const std::string& word : words) {
            if (!query.empty()) query += " & ";
            query += '\'';
            for (const char c : word) {
                if (c == '\'' || c == '\\') query += '\\';
                query += c;
            }
            query += "':*";
        }
        return query;
    };
    const SchemaWords words = {
        "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY", "BIGINT", "BOOLEAN", "BYTEA", "", kOwnVersion1};
    // The advisory lock named below is released when its transaction ends, so it guards only
    // migrations run inside that same transaction.
    database.migrations = {SchemaVersion1(words), SchemaVersion2(words)};
    // Several servers may start at once against one database: one migrates, the others wait.
    database.migrationLock = "SELECT pg_advisory_xact_lock(7300427108)";
    return database;
}

}  // namespace vantorra::server::sql
