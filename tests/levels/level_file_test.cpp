// The level file: 135 members in declaration order, exact round trips, stable bytes.

#include "levels/level_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "levels_test_support.h"

namespace vantorra {
namespace {

// The member names of a level file, in order, as level makers' files have them.
std::vector<std::string> ExpectedMemberNames() {
    // The names add up as 8 here, 22 layers of 5 and 17 object columns: 8 + 110 + 17 = 135. They
    // are spelled out instead of being taken from the field table, so a rename in that table makes
    // the test fail.
    std::vector<std::string> names = {"name",  "userName", "comment",   "Difficulty",
                                      "music", "endPos",   "baseColor", "whichBackground"};
    // The spelling is irregular and has to stay so: the Background and Foreground layers end in
    // Transforms, the others in Transform. "lavaTiles" is the tile list of the lava row, while
    // "lavaTilesTiles" belongs to the row after it.
    const char* layers[][5] = {
        {"platformsTiles", "platformsPoses_x", "platformsPoses_y", "platformsColor", "platformsTransform"},
        {"playerKillersTiles", "playerKillersPoses_x", "playerKillersPoses_y", "playerKillersColor",
         "playerKillersTransform"},
        {"lavaTiles", "lavaPoses_x", "lavaPoses_y", "lavaColor", "lavaTransform"},
        {"lavaTilesTiles", "lavaTilesPoses_x", "lavaTilesPoses_y", "lavaTilesColor", "lavaTilesTransform"},
        {"reflectiveStuffTiles", "reflectiveStuffPoses_x", "reflectiveStuffPoses_y", "reflectiveStuffColor",
         "reflectiveStuffTransform"},
        {"platforms2Tiles", "platforms2Poses_x", "platforms2Poses_y", "platforms2Color",
         "platforms2Transform"},
        {"playerKillers2Tiles", "playerKillers2Poses_x", "playerKillers2Poses_y", "playerKillers2Color",
         "playerKillers2Transform"},
        {"lava2Tiles", "lava2Poses_x", "lava2Poses_y", "lava2Color", "lava2Transform"},
        {"lavaTiles2Tiles", "lavaTiles2Poses_x", "lavaTiles2Poses_y", "lavaTiles2Color",
         "lavaTiles2Transform"},
        {"reflectiveStuff2Tiles", "reflectiveStuff2Poses_x", "reflectiveStuff2Poses_y",
         "reflectiveStuff2Color", "reflectiveStuff2Transform"},
        {"Background1Tiles", "Background1Poses_x", "Background1Poses_y", "Background1Color",
         "Background1Transforms"},
        {"Background2Tiles", "Background2Poses_x", "Background2Poses_y", "Background2Color",
         "Background2Transforms"},
        {"Background3Tiles", "Background3Poses_x", "Background3Poses_y", "Background3Color",
         "Background3Transforms"},
        {"Background4Tiles", "Background4Poses_x", "Background4Poses_y", "Background4Color",
         "Background4Transforms"},
        {"Background5Tiles", "Background5Poses_x", "Background5Poses_y", "Background5Color",
         "Background5Transforms"},
        {"Foreground1Tiles", "Foreground1Poses_x", "Foreground1Poses_y", "Foreground1Color",
         "Foreground1Transforms"},
        {"Foreground2Tiles", "Foreground2Poses_x", "Foreground2Poses_y", "Foreground2Color",
         "Foreground2Transforms"},
        {"Foreground3Tiles", "Foreground3Poses_x", "Foreground3Poses_y", "Foreground3Color",
         "Foreground3Transforms"},
        {"Foreground4Tiles", "Foreground4Poses_x", "Foreground4Poses_y", "Foreground4Color",
         "Foreground4Transforms"},
        {"Foreground5Tiles", "Foreground5Poses_x", "Foreground5Poses_y", "Foreground5Color",
         "Foreground5Transforms"},
        {"mode6LineTiles", "mode6LinePoses_x", "mode6LinePoses_y", "mode6LineColor", "mode6LineTransform"},
        {"PlayerLightsTiles", "PlayerLightsPoses_x", "PlayerLightsPoses_y", "PlayerLightsColor",
         "PlayerLightsTransform"},
    };
    for (const auto& layer : layers) names.insert(names.end(), std::begin(layer), std::end(layer));
    for (const char* column :
         {"obj", "objPos_x", "objPos_y", "objrotation_z", "objSwitcherSwitchLeft", "objZoomMagnitude",
          "objZoomLerpTime", "objZoomBackToDefault", "objRotateMagnitude", "objRotateLerpTime",
          "objColorForBack", "objColorForTint", "objColorChangeTime", "objChangeColor", "objChangeTint",
          "objPortalEndPos_x", "objPortalEndPos_y"})
        names.push_back(column);
    return names;
}

std::vector<std::string> MemberNamesOf(const std::string& text) {
    std::vector<std::string> names;
    // The ordered variant keeps members as they stand in the text; the default nlohmann::json
    // sorts its keys and would hide a wrong order.
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(text);
    for (const auto& item : json.items()) names.push_back(item.key());
    return names;
}

TEST(LevelFile, WritesThe135MembersInDeclarationOrder) {
    const std::vector<std::string> expected = ExpectedMemberNames();
    ASSERT_EQ(expected.size(), kLevelFieldCount);
    EXPECT_EQ(MemberNamesOf(WriteLevelJson(LevelData{})), expected);
    EXPECT_EQ(MemberNamesOf(WriteLevelJson(testing::MakeFullLevel())), expected);
    // The layer table holds the same lists as the members, five per layer after the header.
    std::span<const JsonField<LevelData>> fields = LevelData::JsonFields();
    // The two tables name the same members separately, so a slip in one would pair a layer with
    // another layer's lists. The first field of layer i is 8 + 5 * i: layer 3 starts at 23 and the
    // last, 21, at 113, which ends at 117 and leaves 118 to 134 for the object columns.
    for (size_t i = 0; i < kLevelLayerCount; ++i) {
        const LevelLayer& layer = kLevelLayers[i];
        size_t first = 8 + 5 * i;
        EXPECT_TRUE(fields[first].pointer == JsonFieldPointer<LevelData>(layer.tiles)) << layer.sceneName;
        EXPECT_TRUE(fields[first + 1].pointer == JsonFieldPointer<LevelData>(layer.posesX))
            << layer.sceneName;
        EXPECT_TRUE(fields[first + 2].pointer == JsonFieldPointer<LevelData>(layer.posesY))
            << layer.sceneName;
        EXPECT_TRUE(fields[first + 3].pointer == JsonFieldPointer<LevelData>(layer.colors))
            << layer.sceneName;
        EXPECT_TRUE(fields[first + 4].pointer == JsonFieldPointer<LevelData>(layer.transforms))
            << layer.sceneName;
    }
}

TEST(LevelFile, AnEmptyLevelWritesEveryListAsAnEmptyArray) {
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(WriteLevelJson(LevelData{}));
    size_t emptyArrays = 0;
    for (const auto& item : json.items()) emptyArrays += item.value().is_array() && item.value().empty();
    // What remains of the 135 members after the 8 header ones, none of which is a list: 22 layers
    // of 5 plus 17 columns. A list that was left out or written as null would lower the count.
    EXPECT_EQ(emptyArrays, 127u);
    EXPECT_EQ(json["name"], "");
    EXPECT_EQ(json["baseColor"], nlohmann::ordered_json::parse(R"({"r":0.0,"g":0.0,"b":0.0,"a":0.0})"));
}

// The layout is the common indented JSON layout: a standard pretty printer gives the same bytes.
TEST(LevelFile, LayoutMatchesAStandardFourSpacePrettyPrint) {
    LevelData level = testing::MakeFullLevel();
    // Mixes a raw two-byte letter with a quote, a tab and a control character, so that the choice
    // of what to escape is compared with the standard printer as well.
    level.comment = "caf\xC3\xA9 \"quoted\"\n\t\x01";
    // Gives the platform matrices known contents, so that the search for a 0.0 under e03 below has
    // something certain to find.
    for (engine::Matrix4x4& transform : level.platformsTransform) transform = engine::Matrix4x4::identity();
    std::string text = WriteLevelJson(level);
    // The bytes agree as long as the level's floats are ones that both writers spell alike. A
    // value such as 100000 would break this without a layout error: it is 1e+05 here but 100000.0
    // from dump.
    EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(4), text);
    EXPECT_NE(text.find("\n    \"platformsTiles\": [\n        \"PlatformsTile0\",\n"), std::string::npos);
    EXPECT_NE(text.find("\n    \"obj\": [\n        \"Portal(Clone)\",\n"), std::string::npos);
    EXPECT_NE(text.find("\"e03\": 0.0,\n"), std::string::npos);
}

struct RoundTripCase {
    const char* label;
    LevelData level;
};

std::vector<RoundTripCase> RoundTripCases() {
    std::vector<RoundTripCase> cases;
    cases.push_back({"empty level", LevelData{}});
    cases.push_back({"every field set", testing::MakeFullLevel()});

    LevelData unicode = testing::MakeFullLevel();
    unicode.name = "T\xC3\xBCrme \xE5\xA1\x94 \xF0\x9F\x8F\xB0";
    unicode.userName = "\xD0\x90\xD0\xBD\xD1\x8F";
    // Covers a line break, quotes, a backslash, 0x7F, a control character and U+2028, a line
    // separator that JSON allows unescaped inside strings.
    unicode.comment = "line one\nline \"two\" \\ \x7F\x1F \xE2\x80\xA8";
    unicode.lavaTiles = {"\xC3\x9F", ""};
    cases.push_back({"non-ASCII and escaped text", unicode});

    LevelData floats;
    floats.endPos = -0.0f;
    // The four channels take a decimal with no exact float, a small value in exponent form, the
    // largest float and the smallest one above zero.
    floats.baseColor = {0.1f, 1e-7f, std::numeric_limits<float>::max(),
                        std::numeric_limits<float>::denorm_min()};
    floats.objPos_x = {
        0.1f,        1e-7f,       3.4028235e38f, -0.0f,         -std::numeric_limits<float>::max(),
        1.0f / 3.0f, 16777216.0f, 1e10f,         -4.371139e-08f};
    // Gives obj as many entries as objPos_x, nine, while the other object columns stay empty.
    floats.obj.assign(floats.objPos_x.size(), "Zoomer(Clone)");
    engine::Matrix4x4 rotated = engine::Matrix4x4::TRS({0.3f, -0.7f, 0}, 90.0f, {1, 1, 1});
    floats.platformsTransform = {rotated};
    floats.platformsTiles = {"Platform"};
    // Both ends of the 32-bit range: the lowest, -2147483648, has no positive counterpart in the
    // type, so reading the digits first and negating afterwards would overflow.
    floats.platformsPoses_x = {std::numeric_limits<int32_t>::min()};
    floats.platformsPoses_y = {std::numeric_limits<int32_t>::max()};
    floats.platformsColor = {{0.5019608f, -0.0f, 1.0f, 0.999999f}};
    cases.push_back({"awkward floats and integers", floats});

    // The four look-alike lists have different contents and lengths 1, 2, 1 and 3, so any mix-up
    // between them shows. Lists of one layer also differ in length here, and a round trip has to
    // keep that without padding or refusing.
    LevelData lava;
    lava.lavaTiles = {"LavaA"};
    lava.lavaPoses_x = {1};
    lava.lavaTilesTiles = {"LavaTileB", "LavaTileC"};
    lava.lavaTilesPoses_x = {2, 3};
    lava.lava2Tiles = {"Lava2A"};
    lava.lavaTiles2Tiles = {"LavaTiles2A", "LavaTiles2B", "LavaTiles2C"};
    cases.push_back({"Lava and LavaTiles pairs", lava});
    return cases;
}

TEST(LevelFile, ReadingAWrittenFileGivesAnEqualRecordAndTheSameBytes) {
    for (const RoundTripCase& c : RoundTripCases()) {
        std::string text = WriteLevelJson(c.level);
        LevelData back = ReadLevelJson(text);
        // Equality of records cannot see a lost minus on zero; the byte comparison of the
        // rewritten text below can, as -0.0 and 0.0 are spelled differently.
        EXPECT_TRUE(back == c.level) << c.label;
        EXPECT_EQ(WriteLevelJson(c.level), text) << c.label << ": a second write differs";
        EXPECT_EQ(WriteLevelJson(back), text) << c.label << ": the read record writes differently";
    }
}

TEST(LevelFile, NegativeZeroKeepsItsSign) {
    LevelData level;
    level.endPos = -0.0f;
    level.objPos_y = {-0.0f};
    LevelData back = ReadLevelJson(WriteLevelJson(level));
    EXPECT_TRUE(std::signbit(back.endPos));
    // Has to stop the test if the list came back with another size, because the next line reads
    // its first element.
    ASSERT_EQ(back.objPos_y.size(), 1u);
    EXPECT_TRUE(std::signbit(back.objPos_y[0]));
}

TEST(LevelFile, MembersAreMatchedByTheirWholeName) {
    // A prefix match would pour one of these into the other.
    LevelData level = ReadLevelJson(R"({
        "lavaTilesTiles": ["B"],
        "lavaTiles": ["A"],
        "lavaTiles2Tiles": ["D"],
        "lava2Tiles": ["C"],
        "lavaTilesX": ["nothing"]
    })");
    // The letters follow the keys, not their order in the text, where the longer lavaTilesTiles
    // comes before lavaTiles. The value of lavaTilesX belongs to no member and must turn up in
    // none of these lists.
    EXPECT_EQ(level.lavaTiles, std::vector<std::string>{"A"});
    EXPECT_EQ(level.lavaTilesTiles, std::vector<std::string>{"B"});
    EXPECT_EQ(level.lava2Tiles, std::vector<std::string>{"C"});
    EXPECT_EQ(level.lavaTiles2Tiles, std::vector<std::string>{"D"});
}

TEST(LevelFile, MissingMembersKeepTheNewRecordsValues) {
    EXPECT_TRUE(ReadLevelJson("{}") == LevelData{});
    // Two members are given and one unknown member with nested contents is skipped, so the
    // expected record is a new one with just those two changed.
    LevelData level = ReadLevelJson(R"({"name": "Only", "whichBackground": 3, "futureField": {"x": [1]}})");
    LevelData expected;
    expected.name = "Only";
    expected.whichBackground = 3;
    EXPECT_TRUE(level == expected);
    EXPECT_EQ(level.baseColor, engine::Color(0, 0, 0, 0));
}

TEST(LevelFile, ABadMemberIsReportedWithItsNameAndLine) {
    std::string text = WriteLevelJson(testing::MakeFullLevel());
    // Finds the place right before the first number of the list, past the indentation, so the text
    // inserted there becomes element 0. This relies on the full level having a non-empty
    // lavaPoses_y and on the four-space layout.
    size_t at =
        text.find("\"lavaPoses_y\": [\n        ") + std::string("\"lavaPoses_y\": [\n        ").size();
    text.insert(at, "\"20\",\n        ");
    // Lines count from 1, so the line is one more than the line breaks before the insertion point.
    // The inserted string starts at that point, and its own line break comes after it, so it does
    // not affect the count.
    int line =
        1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    try {
        ReadLevelJson(text);
        FAIL() << "read without error";
    } catch (const LevelFileError& error) {
        EXPECT_EQ(error.member(), "lavaPoses_y");
        EXPECT_EQ(error.line(), line);
    }
}

TEST(LevelFile, RefusesNonFiniteNumbersBeforeWritingAnything) {
    LevelData level = testing::MakeFullLevel();
    // Places the bad number in the second transform, at row 3, column 3, which the message must
    // report as element 1 "e33". The list needs at least two entries for this.
    level.Foreground3Transforms[1](3, 3) = std::numeric_limits<float>::infinity();
    try {
        WriteLevelJson(level);
        FAIL() << "written";
    } catch (const LevelFileError& error) {
        EXPECT_EQ(error.member(), "Foreground3Transforms");
        EXPECT_NE(std::string(error.what()).find("element 1 \"e33\""), std::string::npos) << error.what();
    }
}

// Lengths are measured against the list that leads the group: the tiles for a layer, obj for the
// object columns. The two mismatches go in opposite directions, one list too short with 2 of 3 and
// one too long with 4 against 3.
TEST(LevelData, ListLengthMismatchNamesTheGroupAndLists) {
    LevelData level = testing::MakeFullLevel();
    EXPECT_EQ(DescribeListLengthMismatch(level), "");
    level.lavaTilesColor.pop_back();
    EXPECT_EQ(DescribeListLengthMismatch(level),
              "layer \"LavaTiles\": lavaTilesColor has 2 entries, lavaTilesTiles has 3");
    // Starts again from a matching level; otherwise the shortened layer list would still be there
    // and could be the mismatch that gets described.
    level = testing::MakeFullLevel();
    level.objChangeTint.push_back(true);
    EXPECT_EQ(DescribeListLengthMismatch(level), "object columns: objChangeTint has 4 entries, obj has 3");
}

TEST(LevelData, LayerTableFindsLayersBySceneName) {
    // Scene names are not the member prefixes: "LavaTiles" leads to lavaTilesTiles, and
    // "Background 3" is written with a space, so the form without it finds nothing and gives null.
    ASSERT_NE(FindLevelLayer("LavaTiles"), nullptr);
    EXPECT_EQ(FindLevelLayer("LavaTiles")->tiles, &LevelData::lavaTilesTiles);
    EXPECT_EQ(FindLevelLayer("PlayerLights")->referenceName, "lightLayer");
    EXPECT_EQ(FindLevelLayer("Background 3")->transforms, &LevelData::Background3Transforms);
    EXPECT_EQ(FindLevelLayer("Background3"), nullptr);
    LevelData level = testing::MakeFullLevel();
    EXPECT_EQ(CountLevelCells(level), 55u);  // 11 layers of 2 cells and 11 of 3
}

}  // namespace
}  // namespace vantorra
