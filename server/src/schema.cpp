#include "schema.h"

namespace vantorra::server::sql {

namespace {

// Replaces each {WORD} of the text by the dialect's spelling.
std::string Spell(std::string text, const SchemaWords& words) {
    const std::pair<const char*, const std::string*> replacements[] = {
        {"{SERIAL}", &words.serialKey},
        {"{BIGINT}", &words.bigint},
        {"{BOOLEAN}", &words.boolean},
        {"{BLOB}", &words.blob},
        {"{WITHOUT_ROWID}", &words.withoutRowid},
    };
    for (const auto& [word, spelling] : replacements) {
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at)) {
            text.replace(at, std::string_view(word).size(), *spelling);
            at += spelling->size();
        }
    }
    return text;
}

}  // namespace

// Version 1. Items are immutable once created, so the tags copied into item_tags and the public
// counts kept in listing_counts (per tag, "" for all items) never go stale; with them a listing's
// total does not count ten thousand rows. What differs per engine (search, storage) follows
// these tables.
std::string SchemaVersion1(const SchemaWords& words) {
    return Spell(R"sql(
CREATE TABLE players (
  id TEXT PRIMARY KEY,
  created_at TEXT NOT NULL
);
CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  player_id TEXT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL
);
CREATE INDEX sessions_player ON sessions(player_id);
CREATE TABLE tags (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL
);
CREATE TABLE items (
  seq {SERIAL},
  id TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  description TEXT NOT NULL,
  custom_id TEXT NOT NULL,
  creator_id TEXT NOT NULL REFERENCES players(id),
  created_at TEXT NOT NULL,
  is_public {BOOLEAN} NOT NULL,
  tag_ids TEXT NOT NULL,
  data_size {BIGINT} NOT NULL,
  etag TEXT NOT NULL
);
CREATE INDEX items_creator ON items(creator_id, is_public, seq);
CREATE TABLE item_data (
  item_seq {BIGINT} PRIMARY KEY REFERENCES items(seq) ON DELETE CASCADE,
  bytes {BLOB} NOT NULL
);
CREATE TABLE item_tags (
  tag_id TEXT NOT NULL REFERENCES tags(id),
  item_seq {BIGINT} NOT NULL REFERENCES items(seq) ON DELETE CASCADE,
  PRIMARY KEY (tag_id, item_seq)
){WITHOUT_ROWID};
CREATE INDEX item_tags_item ON item_tags(item_seq);
CREATE TABLE subscriptions (
  player_id TEXT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  item_seq {BIGINT} NOT NULL REFERENCES items(seq) ON DELETE CASCADE,
  active {BOOLEAN} NOT NULL,
  created_at TEXT NOT NULL,
  PRIMARY KEY (player_id, item_seq)
){WITHOUT_ROWID};
CREATE INDEX subscriptions_item ON subscriptions(item_seq);
CREATE TABLE listing_counts (
  scope TEXT PRIMARY KEY,
  public_items {BIGINT} NOT NULL
);
INSERT INTO listing_counts (scope, public_items) VALUES ('', 0);
)sql",
                 words) +
           words.ownVersion1;
}

// Version 2. A session's last use is in seconds since 1970; 0 stands for "before this version"
// and counts as now at its next use. The usage counts start from what is stored already.
std::string SchemaVersion2(const SchemaWords& words) {
    return Spell(R"sql(
ALTER TABLE players ADD COLUMN item_count {BIGINT} NOT NULL DEFAULT 0;
ALTER TABLE players ADD COLUMN stored_bytes {BIGINT} NOT NULL DEFAULT 0;
UPDATE players SET
  item_count = (SELECT COUNT(*) FROM items WHERE items.creator_id = players.id),
  stored_bytes = (SELECT COALESCE(SUM(data_size), 0) FROM items WHERE items.creator_id = players.id);
ALTER TABLE sessions ADD COLUMN last_used_at {BIGINT} NOT NULL DEFAULT 0;
CREATE TABLE service_usage (
  id INTEGER PRIMARY KEY,
  stored_bytes {BIGINT} NOT NULL
);
INSERT INTO service_usage (id, stored_bytes) SELECT 1, COALESCE(SUM(data_size), 0) FROM items;
CREATE TABLE sign_in_windows (
  address TEXT NOT NULL,
  window_start {BIGINT} NOT NULL,
  sign_ins {BIGINT} NOT NULL,
  PRIMARY KEY (address, window_start)
){WITHOUT_ROWID};
CREATE INDEX sign_in_windows_start ON sign_in_windows(window_start);
)sql",
                 words);
}

}  // namespace vantorra::server::sql
