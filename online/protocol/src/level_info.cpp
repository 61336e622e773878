/*
 * Converts the upload record to and from JSON text through one table of fields, which both
 * directions share, so names and order cannot drift apart between writing and reading.
 */
#include "online/level_info.h"

#include <array>

#include "levels/json_text.h"

namespace vantorra {

namespace {

// The order here is the member order of the written text; reading goes by name.
const std::array<JsonField<LevelInfo>, 8> kLevelInfoFields = {{
    {"name", &LevelInfo::name},
    {"username", &LevelInfo::username},
    {"comment", &LevelInfo::comment},
    {"Difficulty", &LevelInfo::Difficulty},
    {"music", &LevelInfo::music},
    {"endPos", &LevelInfo::endPos},
    {"nameOfUploader", &LevelInfo::nameOfUploader},
    {"levelContentID", &LevelInfo::levelContentID},
}};

}  // namespace

std::string WriteLevelInfoJson(const LevelInfo& info) {
    return WriteJsonRecord(info, std::span<const JsonField<LevelInfo>>(kLevelInfoFields),
                           JsonLayout::Indented);
}

LevelInfo ReadLevelInfoJson(std::string_view text) {
    LevelInfo info;
    ReadJsonRecord(text, info, std::span<const JsonField<LevelInfo>>(kLevelInfoFields));
    return info;
}

}  // namespace vantorra
