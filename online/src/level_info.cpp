/*
 * Converts a LevelInfo record to indented JSON text and back. The writer stores each field under
 * its own key, and the reader starts from a default LevelInfo and overwrites the fields whose keys
 * it finds, so the two functions must agree on key names. Text that does not parse, is not an
 * object or holds a value of the wrong type ends in a LevelInfoError.
 */
#include "online/level_info.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace vantorra {

namespace {

using Json = nlohmann::ordered_json;

// An absent or null key leaves out untouched, so the caller's default survives.
void ReadText(const Json& object, const char* key, std::string& out) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return;
  if (!found->is_string()) throw LevelInfoError(std::string("\"") + key + "\" is not a string");
  out = found->get<std::string>();
}

}  // namespace

std::string WriteLevelInfoJson(const LevelInfo& info) {
  Json json = Json::object();
  json["name"] = info.name;
  json["username"] = info.username;
  json["comment"] = info.comment;
  json["Difficulty"] = info.Difficulty;
  json["music"] = info.music;
  // Widening to double is exact, so reading the text back gives the same 32-bit value.
  json["endPos"] = static_cast<double>(info.endPos);
  json["nameOfUploader"] = info.nameOfUploader;
  json["levelContentID"] = info.levelContentID;
  // With the replace handler, bytes that are not valid UTF-8 become U+FFFD instead of making dump
  // throw.
  return json.dump(4, ' ', false, Json::error_handler_t::replace);
}

LevelInfo ReadLevelInfoJson(std::string_view text) {
  Json json;
  try {
    json = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& error) {
    throw LevelInfoError(std::string("not JSON: ") + error.what());
  }
  if (!json.is_object()) throw LevelInfoError("the level info is not a JSON object");

  LevelInfo info;
  ReadText(json, "name", info.name);
  ReadText(json, "username", info.username);
  ReadText(json, "comment", info.comment);
  // An absent key keeps the default, but null is refused here, unlike in the text fields. So is
  // 3.0, which the parser holds as a float.
  if (const auto found = json.find("Difficulty"); found != json.end()) {
    const bool fits = (found->is_number_integer() &&
                       found->get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                       found->get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max()) ||
                      (found->is_number_unsigned() &&
                       found->get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max());
    if (!fits) throw LevelInfoError("\"Difficulty\" is not a 32-bit integer");
    info.Difficulty = static_cast<std::int32_t>(found->get<std::int64_t>());
  }
  ReadText(json, "music", info.music);
  if (const auto found = json.find("endPos"); found != json.end()) {
    if (!found->is_number()) throw LevelInfoError("\"endPos\" is not a number");
    const double value = found->get<double>();
    // The range is checked before narrowing because converting an out-of-range double to float is
    // undefined; 1e39 is refused here.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
      throw LevelInfoError("\"endPos\" is not a finite 32-bit float");
    }
    info.endPos = static_cast<float>(value);
  }
  ReadText(json, "nameOfUploader", info.nameOfUploader);
  ReadText(json, "levelContentID", info.levelContentID);
  return info;
}

}  // namespace vantorra
