/*
 * Lends out pooled database connections and wraps writes in transactions. A lease's destructor
 * hands its connection to Release, which wakes a waiting Acquire. A Transaction only refers to its
 * connection, so it must end before the lease does.
 */
#include "sql.h"

#include <chrono>

namespace vantorra::server::sql {

Pool::Pool(Factory factory, std::size_t maxConnections, std::chrono::milliseconds wait)
    : factory_(std::move(factory)), maxConnections_(maxConnections), wait_(wait) {}

Pool::Lease::~Lease() {
    if (connection_) pool_->Release(std::move(connection_));
}

Pool::Lease Pool::Acquire() {
    std::unique_lock lock(mutex_);
    const bool free =
        released_.wait_for(lock, wait_, [&] { return !idle_.empty() || open_ < maxConnections_; });
    if (!free) throw StoreError(StoreError::Kind::Unavailable, "no database connection became free");
    if (!idle_.empty()) {
        std::unique_ptr<Connection> connection = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(connection));
    }
    // Takes the slot before unlocking, so other threads cannot pass maxConnections_ while factory_
    // opens a connection without the mutex. If opening fails, the slot is given back.
    ++open_;
    lock.unlock();
    try {
        return Lease(*this, factory_());
    } catch (...) {
        lock.lock();
        --open_;
        released_.notify_one();
        throw;
    }
}

void Pool::Release(std::unique_ptr<Connection> connection) {
    {
        std::lock_guard lock(mutex_);
        if (connection->Healthy()) {
            idle_.push_back(std::move(connection));
        } else {
            // The broken connection is destroyed on return; its freed slot lets a waiter open a
            // new one.
            --open_;
        }
    }
    released_.notify_one();
}

Transaction::Transaction(Connection& connection) : connection_(connection) { connection_.Begin(); }

Transaction::Transaction(Connection& connection, IfFree) : connection_(connection) {
    open_ = connection_.TryBegin();
}

Transaction::~Transaction() {
    if (!open_) return;
    try {
        connection_.Rollback();
    } catch (const StoreError&) {
        // The connection is broken or already outside a transaction; the pool drops a broken one.
    }
}

void Transaction::Commit() {
    if (!open_) throw StoreError(StoreError::Kind::Internal, "commit without a transaction");
    // If this throws, open_ stays true and the destructor still rolls back.
    connection_.Commit();
    open_ = false;
}

std::string ToSqlitePlaceholders(std::string_view statement) {
    std::string converted(statement);
    // Changes each $ in the text, even one inside a quoted literal.
    for (char& c : converted) {
        if (c == '$') c = '?';
    }
    return converted;
}

}  // namespace vantorra::server::sql
