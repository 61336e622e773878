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

}  // namespace vantorra::server::sql
