#pragma once
// The upload information record: a small description of an uploaded level, stored as the data
// of the level's info item so that the online lists can show a level without downloading it.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantorra {

// Fields in declaration order; the JSON text has one member per field, named exactly as the
// field, in this order.
struct LevelInfo {
  std::string name;            // the level name passed to the upload
  std::string username;        // the level record's author name
  std::string comment;
  std::int32_t Difficulty = 0;
  std::string music;
  float endPos = 0.0f;
  std::string nameOfUploader;  // never filled by the game: written as ""
  std::string levelContentID;  // identifier of the level item uploaded with this record
};

class LevelInfoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The indented JSON text of the record. The same record always gives the same text.
std::string WriteLevelInfoJson(const LevelInfo& info);

// Reads a record written by WriteLevelInfoJson (or by any writer of the same shape). A missing
// member keeps its default, an unknown member is ignored, and a text member may be null (read as
// empty). Throws LevelInfoError when the text is not one JSON object, a member has the wrong
// type, Difficulty is not a 32-bit integer or endPos is not a finite 32-bit float.
LevelInfo ReadLevelInfoJson(std::string_view text);

}  // namespace vantorra
