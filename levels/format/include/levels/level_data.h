#pragma once
// The level record: the content of one level file. Every field is written to the file under
// its own name, in declaration order (see LevelData::JsonFields and levels/level_file.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "levels/json_text.h"

namespace vantorra {

// One level: the descriptive header, the cells of the 22 tile layers and the placed trigger
// objects. A new record has every list empty, no text, zero numbers and the colour (0, 0, 0, 0).
//
// Layer groups: the five lists of one layer describe one occupied cell per index (catalogue tile
// name, cell X, cell Y, cell colour, cell transform) and always have the same length. Object
// columns: every placed object takes index i in all 17 columns.
struct LevelData {
    // Header.
    std::string name;      // level name; also the file's base name and part of its stored keys
    std::string userName;  // author name
    std::string comment;
    int32_t Difficulty = 0;  // number of star marks the level lists light
    std::string music;       // name of the music track
    float endPos = 0.0f;     // world Y of the finish line
    engine::Color baseColor{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t whichBackground = 0;  // 1 first background, 2 second, anything else the third

    // Layer groups, in the order of kLevelLayers.
    // 1. "Platforms"
    std::vector<std::string> platformsTiles;
    std::vector<int32_t> platformsPoses_x;
    std::vector<int32_t> platformsPoses_y;
    std::vector<engine::Color> platformsColor;
    std::vector<engine::Matrix4x4> platformsTransform;
    // 2. "PlayerKillers"
    std::vector<std::string> playerKillersTiles;
    std::vector<int32_t> playerKillersPoses_x;
    std::vector<int32_t> playerKillersPoses_y;
    std::vector<engine::Color> playerKillersColor;
    std::vector<engine::Matrix4x4> playerKillersTransform;
    // 3. "Lava"
    std::vector<std::string> lavaTiles;
    std::vector<int32_t> lavaPoses_x;
    std::vector<int32_t> lavaPoses_y;
    std::vector<engine::Color> lavaColor;
    std::vector<engine::Matrix4x4> lavaTransform;
    // 4. "LavaTiles"
    std::vector<std::string> lavaTilesTiles;
    std::vector<int32_t> lavaTilesPoses_x;
    std::vector<int32_t> lavaTilesPoses_y;
    std::vector<engine::Color> lavaTilesColor;
    std::vector<engine::Matrix4x4> lavaTilesTransform;
    // 5. "ReflectiveStuff"
    std::vector<std::string> reflectiveStuffTiles;
    std::vector<int32_t> reflectiveStuffPoses_x;
    std::vector<int32_t> reflectiveStuffPoses_y;
    std::vector<engine::Color> reflectiveStuffColor;
    std::vector<engine::Matrix4x4> reflectiveStuffTransform;
    // 6. "Platforms2"
    std::vector<std::string> platforms2Tiles;
    std::vector<int32_t> platforms2Poses_x;
    std::vector<int32_t> platforms2Poses_y;
    std::vector<engine::Color> platforms2Color;
    std::vector<engine::Matrix4x4> platforms2Transform;
    // 7. "PlayerKillers2"
    std::vector<std::string> playerKillers2Tiles;
    std::vector<int32_t> playerKillers2Poses_x;
    std::vector<int32_t> playerKillers2Poses_y;
    std::vector<engine::Color> playerKillers2Color;
    std::vector<engine::Matrix4x4> playerKillers2Transform;
    // 8. "Lava2"
    std::vector<std::string> lava2Tiles;
    std::vector<int32_t> lava2Poses_x;
    std::vector<int32_t> lava2Poses_y;
    std::vector<engine::Color> lava2Color;
    std::vector<engine::Matrix4x4> lava2Transform;
    // 9. "LavaTiles2"
    std::vector<std::string> lavaTiles2Tiles;
    std::vector<int32_t> lavaTiles2Poses_x;
    std::vector<int32_t> lavaTiles2Poses_y;
    std::vector<engine::Color> lavaTiles2Color;
    std::vector<engine::Matrix4x4> lavaTiles2Transform;
    // 10. "ReflectiveStuff2"
    std::vector<std::string> reflectiveStuff2Tiles;
    std::vector<int32_t> reflectiveStuff2Poses_x;
    std::vector<int32_t> reflectiveStuff2Poses_y;
    std::vector<engine::Color> reflectiveStuff2Color;
    std::vector<engine::Matrix4x4> reflectiveStuff2Transform;
    // 11. "Background 1"
    std::vector<std::string> Background1Tiles;
    std::vector<int32_t> Background1Poses_x;
    std::vector<int32_t> Background1Poses_y;
    std::vector<engine::Color> Background1Color;
    std::vector<engine::Matrix4x4> Background1Transforms;
    // 12. "Background 2"
    std::vector<std::string> Background2Tiles;
    std::vector<int32_t> Background2Poses_x;
    std::vector<int32_t> Background2Poses_y;
    std::vector<engine::Color> Background2Color;
    std::vector<engine::Matrix4x4> Background2Transforms;
    // 13. "Background 3"
    std::vector<std::string> Background3Tiles;
    std::vector<int32_t> Background3Poses_x;
    std::vector<int32_t> Background3Poses_y;
    std::vector<engine::Color> Background3Color;
    std::vector<engine::Matrix4x4> Background3Transforms;
    // 14. "Background 4"
    std::vector<std::string> Background4Tiles;
    std::vector<int32_t> Background4Poses_x;
    std::vector<int32_t> Background4Poses_y;
    std::vector<engine::Color> Background4Color;
    std::vector<engine::Matrix4x4> Background4Transforms;
    // 15. "Background 5"
    std::vector<std::string> Background5Tiles;
    std::vector<int32_t> Background5Poses_x;
    std::vector<int32_t> Background5Poses_y;
    std::vector<engine::Color> Background5Color;
    std::vector<engine::Matrix4x4> Background5Transforms;
    // 16. "Foreground 1"
    std::vector<std::string> Foreground1Tiles;
    std::vector<int32_t> Foreground1Poses_x;
    std::vector<int32_t> Foreground1Poses_y;
    std::vector<engine::Color> Foreground1Color;
    std::vector<engine::Matrix4x4> Foreground1Transforms;
    // 17. "Foreground 2"
    std::vector<std::string> Foreground2Tiles;
    std::vector<int32_t> Foreground2Poses_x;
    std::vector<int32_t> Foreground2Poses_y;
    std::vector<engine::Color> Foreground2Color;
    std::vector<engine::Matrix4x4> Foreground2Transforms;
    // 18. "Foreground 3"
    std::vector<std::string> Foreground3Tiles;
    std::vector<int32_t> Foreground3Poses_x;
    std::vector<int32_t> Foreground3Poses_y;
    std::vector<engine::Color> Foreground3Color;
    std::vector<engine::Matrix4x4> Foreground3Transforms;
    // 19. "Foreground 4"
    std::vector<std::string> Foreground4Tiles;
    std::vector<int32_t> Foreground4Poses_x;
    std::vector<int32_t> Foreground4Poses_y;
    std::vector<engine::Color> Foreground4Color;
    std::vector<engine::Matrix4x4> Foreground4Transforms;
    // 20. "Foreground 5"
    std::vector<std::string> Foreground5Tiles;
    std::vector<int32_t> Foreground5Poses_x;
    std::vector<int32_t> Foreground5Poses_y;
    std::vector<engine::Color> Foreground5Color;
    std::vector<engine::Matrix4x4> Foreground5Transforms;
    // 21. "Mode6Line"
    std::vector<std::string> mode6LineTiles;
    std::vector<int32_t> mode6LinePoses_x;
    std::vector<int32_t> mode6LinePoses_y;
    std::vector<engine::Color> mode6LineColor;
    std::vector<engine::Matrix4x4> mode6LineTransform;
    // 22. "PlayerLights"
    std::vector<std::string> PlayerLightsTiles;
    std::vector<int32_t> PlayerLightsPoses_x;
    std::vector<int32_t> PlayerLightsPoses_y;
    std::vector<engine::Color> PlayerLightsColor;
    std::vector<engine::Matrix4x4> PlayerLightsTransform;

    // Object columns.
    std::vector<std::string> obj;  // scene name of the object: template name + "(Clone)"
    std::vector<float> objPos_x;
    std::vector<float> objPos_y;
    std::vector<float> objrotation_z;  // degrees about Z
    std::vector<bool> objSwitcherSwitchLeft;
    std::vector<float> objZoomMagnitude;
    std::vector<float> objZoomLerpTime;
    std::vector<bool> objZoomBackToDefault;
    std::vector<float> objRotateMagnitude;
    std::vector<float> objRotateLerpTime;
    std::vector<engine::Color> objColorForBack;  // opaque black for an object without a colour changer
    std::vector<engine::Color> objColorForTint;  // opaque white for an object without a colour changer
    std::vector<float> objColorChangeTime;
    std::vector<bool> objChangeColor;
    std::vector<bool> objChangeTint;
    std::vector<float> objPortalEndPos_x;
    std::vector<float> objPortalEndPos_y;

    bool operator==(const LevelData&) const = default;

    // The 135 file members, in declaration order.
    static std::span<const JsonField<LevelData>> JsonFields();
};

inline constexpr size_t kLevelFieldCount = 135;
inline constexpr size_t kLevelLayerCount = 22;
inline constexpr size_t kLevelObjectColumnCount = 17;

// One row of the layer table: the tilemap layer's scene object name, the name under which the
// level writer and reader hold the layer, and its five lists.
struct LevelLayer {
    std::string_view sceneName;
    std::string_view referenceName;
    std::vector<std::string> LevelData::*tiles;
    std::vector<int32_t> LevelData::*posesX;
    std::vector<int32_t> LevelData::*posesY;
    std::vector<engine::Color> LevelData::*colors;
    std::vector<engine::Matrix4x4> LevelData::*transforms;
};

// The 22 tile layers in record order: rows 1-5 are the first group of gameplay layers, rows 6-10
// the second, then five background and five foreground layers, the line layer and the light layer.
inline constexpr std::array<LevelLayer, kLevelLayerCount> kLevelLayers = {{
    {"Platforms", "platformsMap", &LevelData::platformsTiles, &LevelData::platformsPoses_x,
     &LevelData::platformsPoses_y, &LevelData::platformsColor, &LevelData::platformsTransform},
    {"PlayerKillers", "playerKillersMap", &LevelData::playerKillersTiles, &LevelData::playerKillersPoses_x,
     &LevelData::playerKillersPoses_y, &LevelData::playerKillersColor, &LevelData::playerKillersTransform},
    {"Lava", "lavaMap", &LevelData::lavaTiles, &LevelData::lavaPoses_x, &LevelData::lavaPoses_y,
     &LevelData::lavaColor, &LevelData::lavaTransform},
    {"LavaTiles", "lavaTilesMap", &LevelData::lavaTilesTiles, &LevelData::lavaTilesPoses_x,
     &LevelData::lavaTilesPoses_y, &LevelData::lavaTilesColor, &LevelData::lavaTilesTransform},
    {"ReflectiveStuff", "reflectiveStuffMap", &LevelData::reflectiveStuffTiles,
     &LevelData::reflectiveStuffPoses_x, &LevelData::reflectiveStuffPoses_y, &LevelData::reflectiveStuffColor,
     &LevelData::reflectiveStuffTransform},
    {"Platforms2", "platformsMap2", &LevelData::platforms2Tiles, &LevelData::platforms2Poses_x,
     &LevelData::platforms2Poses_y, &LevelData::platforms2Color, &LevelData::platforms2Transform},
    {"PlayerKillers2", "playerKillersMap2", &LevelData::playerKillers2Tiles,
     &LevelData::playerKillers2Poses_x, &LevelData::playerKillers2Poses_y, &LevelData::playerKillers2Color,
     &LevelData::playerKillers2Transform},
    {"Lava2", "lavaMap2", &LevelData::lava2Tiles, &LevelData::lava2Poses_x, &LevelData::lava2Poses_y,
     &LevelData::lava2Color, &LevelData::lava2Transform},
    {"LavaTiles2", "lavaTilesMap2", &LevelData::lavaTiles2Tiles, &LevelData::lavaTiles2Poses_x,
     &LevelData::lavaTiles2Poses_y, &LevelData::lavaTiles2Color, &LevelData::lavaTiles2Transform},
    {"ReflectiveStuff2", "reflectiveStuffMap2", &LevelData::reflectiveStuff2Tiles,
     &LevelData::reflectiveStuff2Poses_x, &LevelData::reflectiveStuff2Poses_y,
     &LevelData::reflectiveStuff2Color, &LevelData::reflectiveStuff2Transform},
    {"Background 1", "Background1", &LevelData::Background1Tiles, &LevelData::Background1Poses_x,
     &LevelData::Background1Poses_y, &LevelData::Background1Color, &LevelData::Background1Transforms},
    {"Background 2", "Background2", &LevelData::Background2Tiles, &LevelData::Background2Poses_x,
     &LevelData::Background2Poses_y, &LevelData::Background2Color, &LevelData::Background2Transforms},
    {"Background 3", "Background3", &LevelData::Background3Tiles, &LevelData::Background3Poses_x,
     &LevelData::Background3Poses_y, &LevelData::Background3Color, &LevelData::Background3Transforms},
    {"Background 4", "Background4", &LevelData::Background4Tiles, &LevelData::Background4Poses_x,
     &LevelData::Background4Poses_y, &LevelData::Background4Color, &LevelData::Background4Transforms},
    {"Background 5", "Background5", &LevelData::Background5Tiles, &LevelData::Background5Poses_x,
     &LevelData::Background5Poses_y, &LevelData::Background5Color, &LevelData::Background5Transforms},
    {"Foreground 1", "Foreground1", &LevelData::Foreground1Tiles, &LevelData::Foreground1Poses_x,
     &LevelData::Foreground1Poses_y, &LevelData::Foreground1Color, &LevelData::Foreground1Transforms},
    {"Foreground 2", "Foreground2", &LevelData::Foreground2Tiles, &LevelData::Foreground2Poses_x,
     &LevelData::Foreground2Poses_y, &LevelData::Foreground2Color, &LevelData::Foreground2Transforms},
    {"Foreground 3", "Foreground3", &LevelData::Foreground3Tiles, &LevelData::Foreground3Poses_x,
     &LevelData::Foreground3Poses_y, &LevelData::Foreground3Color, &LevelData::Foreground3Transforms},
    {"Foreground 4", "Foreground4", &LevelData::Foreground4Tiles, &LevelData::Foreground4Poses_x,
     &LevelData::Foreground4Poses_y, &LevelData::Foreground4Color, &LevelData::Foreground4Transforms},
    {"Foreground 5", "Foreground5", &LevelData::Foreground5Tiles, &LevelData::Foreground5Poses_x,
     &LevelData::Foreground5Poses_y, &LevelData::Foreground5Color, &LevelData::Foreground5Transforms},
    {"Mode6Line", "mode6LineMap", &LevelData::mode6LineTiles, &LevelData::mode6LinePoses_x,
     &LevelData::mode6LinePoses_y, &LevelData::mode6LineColor, &LevelData::mode6LineTransform},
    {"PlayerLights", "lightLayer", &LevelData::PlayerLightsTiles, &LevelData::PlayerLightsPoses_x,
     &LevelData::PlayerLightsPoses_y, &LevelData::PlayerLightsColor, &LevelData::PlayerLightsTransform},
}};

// One placed object as a row of the 17 object columns. The settings' defaults are the values
// written for an object without settings components (black and white in the colour columns).
struct PlacedObject {
    std::string name;
    float x = 0.0f;
    float y = 0.0f;
    float rotationZ = 0.0f;
    bool switchLeft = false;
    float zoomMagnitude = 0.0f;
    float zoomLerpTime = 0.0f;
    bool zoomBackToDefault = false;
    float rotateMagnitude = 0.0f;
    float rotateLerpTime = 0.0f;
    engine::Color colorForBack = engine::Color::black();
    engine::Color colorForTint = engine::Color::white();
    float colorChangeTime = 0.0f;
    bool changeColor = false;
    bool changeTint = false;
    float portalEndX = 0.0f;
    float portalEndY = 0.0f;
};

// Appends the object as one more row of every object column.
void AppendObject(LevelData& level, const PlacedObject& object);

// The layer whose scene object is named `sceneName`, or nullptr.
const LevelLayer* FindLevelLayer(std::string_view sceneName);

// Number of cells over all layers (the length of each layer's tile-name list, summed).
size_t CountLevelCells(const LevelData& level);

// Describes the first list whose length differs from its group (a layer's five lists, or the 17
// object columns), e.g. "layer \"Lava\": lavaPoses_y has 3 entries, lavaTiles has 4"; empty when
// every group is consistent.
std::string DescribeListLengthMismatch(const LevelData& level);

}  // namespace vantorra
