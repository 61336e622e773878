#pragma once
// The database schema, one text for both engines with the few words they spell differently.

#include <string>

namespace vantorra::server::sql {

struct SchemaWords {
    std::string serialKey;  // an auto-numbered 64-bit primary key that never reuses a number
    std::string bigint;     // a 64-bit integer
    std::string boolean;
    std::string blob;          // bytes
    std::string withoutRowid;  // after a table whose primary key is its only index (SQLite)
    std::string ownVersion1;   // what version 1 adds for this engine alone (search, storage)
};

// Migration 1: the first schema.
std::string SchemaVersion1(const SchemaWords& words);

// Migration 2: quotas (per player and for the whole service, counted from the items already
// stored), the last use of each session and the count of new players per client address.
std::string SchemaVersion2(const SchemaWords& words);

}  // namespace vantorra::server::sql
