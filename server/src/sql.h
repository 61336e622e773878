#pragma once
// The small SQL layer under the content store: one interface over SQLite and PostgreSQL
// connections, so the store's logic and most of its SQL are written once. Statements use
// $1..$N placeholders and every value travels as a bound parameter, never inside the SQL text.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/content_store.h"

namespace vantorra::server::sql {

struct Param {
    enum class Type { Text, Integer, Boolean, Blob };
    Type type = Type::Text;
    std::string_view bytes;   // Text and Blob
    std::int64_t number = 0;  // Integer and Boolean
};

inline Param Text(std::string_view text) { return Param{Param::Type::Text, text, 0}; }
inline Param Integer(std::int64_t number) { return Param{Param::Type::Integer, {}, number}; }
inline Param Boolean(bool value) { return Param{Param::Type::Boolean, {}, value ? 1 : 0}; }
inline Param Blob(std::string_view bytes) { return Param{Param::Type::Blob, bytes, 0}; }

// One result row; the views stay valid until the row callback returns.
class Row {
   public:
    virtual ~Row() = default;
    virtual std::string_view Text(int column) const = 0;  // text and blob columns
    virtual std::int64_t Integer(int column) const = 0;   // integer and boolean columns
    bool Boolean(int column) const { return Integer(column) != 0; }
};

using RowHandler = std::function<void(const Row&)>;

// Which SQL the two engines disagree on.
struct Dialect {
    // A condition on items aliased `alias` that keeps the rows matching the search parameter $N.
    std::function<std::string(const std::string& alias, int parameter)> searchCondition;
    // The search parameter's text for the given words (each matched as a prefix, all required).
    std::function<std::string(const std::vector<std::string>& words)> searchQuery;
};

// One open connection, used by one thread at a time. Errors throw StoreError.
class Connection {
   public:
    virtual ~Connection() = default;
    // Runs one statement; calls onRow for each result row; returns the rows an INSERT, UPDATE or
    // DELETE changed.
    virtual std::int64_t Run(const std::string& statement, std::span<const Param> params,
                             const RowHandler& onRow = {}) = 0;
    // Runs a fixed script of several statements without parameters (schema migrations).
    virtual void RunScript(const std::string& script) = 0;
    // Inserts the item_data row of the item numbered itemSeq with the bytes of `data`, which go
    // to the database in pieces instead of as one parameter.
    virtual void InsertItemData(std::int64_t itemSeq, ItemDataSource& data) = 0;
    // A transaction that writes. A single statement outside one is a transaction of its own.
    // Begin waits for the database's write lock within the store's wait limit; TryBegin does not
    // wait at all and returns false when the lock is taken (for writes that may be skipped).
    virtual void Begin() = 0;
    virtual bool TryBegin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // False once the connection broke; the pool then drops it.
    virtual bool Healthy() const = 0;
};

// A bounded pool of connections of one database.
class Pool {
   public:
    using Factory = std::function<std::unique_ptr<Connection>()>;
    // Acquire waits up to `wait` for a free connection.
    Pool(Factory factory, std::size_t maxConnections, std::chrono::milliseconds wait);

    class Lease {
       public:
        Lease(Pool& pool, std::unique_ptr<Connection> connection)
            : pool_(&pool), connection_(std::move(connection)) {}
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        Connection& operator*() const { return *connection_; }
        Connection* operator->() const { return connection_.get(); }

       private:
        Pool* pool_;
        std::unique_ptr<Connection> connection_;
    };

    // Waits for a free connection; throws StoreError(Unavailable) when none became free in time.
    Lease Acquire();

   private:
    void Release(std::unique_ptr<Connection> connection);

    Factory factory_;
    std::size_t maxConnections_;
    std::chrono::milliseconds wait_;
    std::size_t open_ = 0;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::mutex mutex_;
    std::condition_variable released_;
};

// A write transaction on a leased connection: rolled back unless committed.
class Transaction {
   public:
    explicit Transaction(Connection& connection);
    // A transaction only when the write lock is free at once: check open() before writing.
    struct IfFree {};
    Transaction(Connection& connection, IfFree);
    bool open() const { return open_; }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void Commit();

   private:
    Connection& connection_;
    bool open_ = true;
};

// "$3" becomes "?3": SQLite's numbered form of the same placeholder.
std::string ToSqlitePlaceholders(std::string_view statement);

struct Database {
    std::unique_ptr<Pool> pool;
    Dialect dialect;
    std::vector<std::string> migrations;  // migration k (from 1) is migrations[k - 1]
    std::string migrationLock;            // run inside the migration transaction first ("" for none)
};

Database OpenSqlite(const std::string& path, std::chrono::milliseconds wait);
Database OpenPostgres(const std::string& url, int connections, std::chrono::milliseconds wait);

// The content store written on top of a Database (content_store.cpp).
std::unique_ptr<ContentStore> MakeStore(Database database);

}  // namespace vantorra::server::sql
