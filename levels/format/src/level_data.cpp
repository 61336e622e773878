/*
 * Describes the level record to the JSON code and keeps its parallel lists in step. One static
 * table pairs member names with member pointers; it drives the JSON writing and also supplies the
 * list names for error text. A layer is spread over five lists and the placed objects over
 * seventeen columns, where one index stands for one cell or one object. AppendObject lengthens the
 * object columns together, and DescribeListLengthMismatch finds the first list that breaks the
 * rule.
 */
#include "levels/level_data.h"

namespace vantorra {

// The JSON name is the member's exact C++ spelling, so renaming a member also renames it in the
// table. Mixed case and the Transform and Transforms endings therefore matter.
#define LEVEL_FIELD(member) \
    JsonField<LevelData> { #member, &LevelData::member }

// The table is built on the first call and lives until the program ends, so the returned span
// stays valid.
std::span<const JsonField<LevelData>> LevelData::JsonFields() {
    static const JsonField<LevelData> kFields[] = {
        LEVEL_FIELD(name),
        LEVEL_FIELD(userName),
        LEVEL_FIELD(comment),
        LEVEL_FIELD(Difficulty),
        LEVEL_FIELD(music),
        LEVEL_FIELD(endPos),
        LEVEL_FIELD(baseColor),
        LEVEL_FIELD(whichBackground),
        LEVEL_FIELD(platformsTiles),
        LEVEL_FIELD(platformsPoses_x),
        LEVEL_FIELD(platformsPoses_y),
        LEVEL_FIELD(platformsColor),
        LEVEL_FIELD(platformsTransform),
        LEVEL_FIELD(playerKillersTiles),
        LEVEL_FIELD(playerKillersPoses_x),
        LEVEL_FIELD(playerKillersPoses_y),
        LEVEL_FIELD(playerKillersColor),
        LEVEL_FIELD(playerKillersTransform),
        LEVEL_FIELD(lavaTiles),
        LEVEL_FIELD(lavaPoses_x),
        LEVEL_FIELD(lavaPoses_y),
        LEVEL_FIELD(lavaColor),
        LEVEL_FIELD(lavaTransform),
        LEVEL_FIELD(lavaTilesTiles),
        LEVEL_FIELD(lavaTilesPoses_x),
        LEVEL_FIELD(lavaTilesPoses_y),
        LEVEL_FIELD(lavaTilesColor),
        LEVEL_FIELD(lavaTilesTransform),
        LEVEL_FIELD(reflectiveStuffTiles),
        LEVEL_FIELD(reflectiveStuffPoses_x),
        LEVEL_FIELD(reflectiveStuffPoses_y),
        LEVEL_FIELD(reflectiveStuffColor),
        LEVEL_FIELD(reflectiveStuffTransform),
        LEVEL_FIELD(platforms2Tiles),
        LEVEL_FIELD(platforms2Poses_x),
        LEVEL_FIELD(platforms2Poses_y),
        LEVEL_FIELD(platforms2Color),
        LEVEL_FIELD(platforms2Transform),
        LEVEL_FIELD(playerKillers2Tiles),
        LEVEL_FIELD(playerKillers2Poses_x),
        LEVEL_FIELD(playerKillers2Poses_y),
        LEVEL_FIELD(playerKillers2Color),
        LEVEL_FIELD(playerKillers2Transform),
        LEVEL_FIELD(lava2Tiles),
        LEVEL_FIELD(lava2Poses_x),
        LEVEL_FIELD(lava2Poses_y),
        LEVEL_FIELD(lava2Color),
        LEVEL_FIELD(lava2Transform),
        LEVEL_FIELD(lavaTiles2Tiles),
        LEVEL_FIELD(lavaTiles2Poses_x),
        LEVEL_FIELD(lavaTiles2Poses_y),
        LEVEL_FIELD(lavaTiles2Color),
        LEVEL_FIELD(lavaTiles2Transform),
        LEVEL_FIELD(reflectiveStuff2Tiles),
        LEVEL_FIELD(reflectiveStuff2Poses_x),
        LEVEL_FIELD(reflectiveStuff2Poses_y),
        LEVEL_FIELD(reflectiveStuff2Color),
        LEVEL_FIELD(reflectiveStuff2Transform),
        LEVEL_FIELD(Background1Tiles),
        LEVEL_FIELD(Background1Poses_x),
        LEVEL_FIELD(Background1Poses_y),
        LEVEL_FIELD(Background1Color),
        LEVEL_FIELD(Background1Transforms),
        LEVEL_FIELD(Background2Tiles),
        LEVEL_FIELD(Background2Poses_x),
        LEVEL_FIELD(Background2Poses_y),
        LEVEL_FIELD(Background2Color),
        LEVEL_FIELD(Background2Transforms),
        LEVEL_FIELD(Background3Tiles),
        LEVEL_FIELD(Background3Poses_x),
        LEVEL_FIELD(Background3Poses_y),
        LEVEL_FIELD(Background3Color),
        LEVEL_FIELD(Background3Transforms),
        LEVEL_FIELD(Background4Tiles),
        LEVEL_FIELD(Background4Poses_x),
        LEVEL_FIELD(Background4Poses_y),
        LEVEL_FIELD(Background4Color),
        LEVEL_FIELD(Background4Transforms),
        LEVEL_FIELD(Background5Tiles),
        LEVEL_FIELD(Background5Poses_x),
        LEVEL_FIELD(Background5Poses_y),
        LEVEL_FIELD(Background5Color),
        LEVEL_FIELD(Background5Transforms),
        LEVEL_FIELD(Foreground1Tiles),
        LEVEL_FIELD(Foreground1Poses_x),
        LEVEL_FIELD(Foreground1Poses_y),
        LEVEL_FIELD(Foreground1Color),
        LEVEL_FIELD(Foreground1Transforms),
        LEVEL_FIELD(Foreground2Tiles),
        LEVEL_FIELD(Foreground2Poses_x),
        LEVEL_FIELD(Foreground2Poses_y),
        LEVEL_FIELD(Foreground2Color),
        LEVEL_FIELD(Foreground2Transforms),
        LEVEL_FIELD(Foreground3Tiles),
        LEVEL_FIELD(Foreground3Poses_x),
        LEVEL_FIELD(Foreground3Poses_y),
        LEVEL_FIELD(Foreground3Color),
        LEVEL_FIELD(Foreground3Transforms),
        LEVEL_FIELD(Foreground4Tiles),
        LEVEL_FIELD(Foreground4Poses_x),
        LEVEL_FIELD(Foreground4Poses_y),
        LEVEL_FIELD(Foreground4Color),
        LEVEL_FIELD(Foreground4Transforms),
        LEVEL_FIELD(Foreground5Tiles),
        LEVEL_FIELD(Foreground5Poses_x),
        LEVEL_FIELD(Foreground5Poses_y),
        LEVEL_FIELD(Foreground5Color),
        LEVEL_FIELD(Foreground5Transforms),
        LEVEL_FIELD(mode6LineTiles),
        LEVEL_FIELD(mode6LinePoses_x),
        LEVEL_FIELD(mode6LinePoses_y),
        LEVEL_FIELD(mode6LineColor),
        LEVEL_FIELD(mode6LineTransform),
        LEVEL_FIELD(PlayerLightsTiles),
        LEVEL_FIELD(PlayerLightsPoses_x),
        LEVEL_FIELD(PlayerLightsPoses_y),
        LEVEL_FIELD(PlayerLightsColor),
        LEVEL_FIELD(PlayerLightsTransform),
        LEVEL_FIELD(obj),
        LEVEL_FIELD(objPos_x),
        LEVEL_FIELD(objPos_y),
        LEVEL_FIELD(objrotation_z),
        LEVEL_FIELD(objSwitcherSwitchLeft),
        LEVEL_FIELD(objZoomMagnitude),
        LEVEL_FIELD(objZoomLerpTime),
        LEVEL_FIELD(objZoomBackToDefault),
        LEVEL_FIELD(objRotateMagnitude),
        LEVEL_FIELD(objRotateLerpTime),
        LEVEL_FIELD(objColorForBack),
        LEVEL_FIELD(objColorForTint),
        LEVEL_FIELD(objColorChangeTime),
        LEVEL_FIELD(objChangeColor),
        LEVEL_FIELD(objChangeTint),
        LEVEL_FIELD(objPortalEndPos_x),
        LEVEL_FIELD(objPortalEndPos_y),
    };
    // Adding or dropping an entry without adjusting kLevelFieldCount stops the build. It checks
    // the count only, not whether an entry is listed twice.
    static_assert(std::size(kFields) == kLevelFieldCount);
    return kFields;
}

#undef LEVEL_FIELD

// Exact, case-sensitive search. The result points into kLevelLayers and is nullptr when no layer
// has that name.
const LevelLayer* FindLevelLayer(std::string_view sceneName) {
    for (const LevelLayer& layer : kLevelLayers) {
        if (layer.sceneName == sceneName) return &layer;
    }
    return nullptr;
}

// Takes a layer's tile list as its cell count and does not look at the other four lists. Layers
// with 3 and 5 tiles give 8. WriteLevelJson sizes its text buffer from this.
size_t CountLevelCells(const LevelData& level) {
    size_t cells = 0;
    // layer.tiles is a pointer to a member of LevelData. The parentheses are needed because
    // .size() binds tighter than .*.
    for (const LevelLayer& layer : kLevelLayers) cells += (level.*layer.tiles).size();
    return cells;
}

namespace {

// The member name of a list, from the field table.
std::string_view NameOf(const void* list, const LevelData& level) {
    for (const JsonField<LevelData>& field : LevelData::JsonFields()) {
        // The members have different types, so the pointer is held in a variant. The explicit
        // const void* return type gives each alternative the same result type, as std::visit
        // requires.
        const void* address =
            std::visit([&](auto pointer) -> const void* { return &(level.*pointer); }, field.pointer);
        if (address == list) return field.name;
    }
    // Reached only when the address is that of no member in the table.
    return "?";
}

}  // namespace

// Returns an empty string when the lists agree, otherwise a text about the first mismatch. Layers
// are checked before objects, and each layer only against itself, since layers may differ in size.
std::string DescribeListLengthMismatch(const LevelData& level) {
    // Drops the element type, so that lists of strings, floats and colours fit in one initializer
    // list.
    struct Sized {
        const void* list;
        size_t size;
    };
    // Compares each list with the first one of its group, which must therefore not be empty. With
    // 3 entries in obj and 2 in objPos_x the result is: object columns: objPos_x has 2 entries,
    // obj has 3.
    auto describe = [&](std::string_view group, std::initializer_list<Sized> lists) -> std::string {
        const Sized& first = *lists.begin();
        for (const Sized& list : lists) {
            if (list.size != first.size) {
                return std::string(group) + ": " + std::string(NameOf(list.list, level)) + " has " +
                       std::to_string(list.size) + " entries, " + std::string(NameOf(first.list, level)) +
                       " has " + std::to_string(first.size);
            }
        }
        return {};
    };
    // Takes the list by reference so that the stored address is the member's own, which NameOf
    // depends on.
    auto sized = [](const auto& list) { return Sized{&list, list.size()}; };
    for (const LevelLayer& layer : kLevelLayers) {
        std::string problem =
            describe("layer \"" + std::string(layer.sceneName) + "\"",
                     {sized(level.*layer.tiles), sized(level.*layer.posesX), sized(level.*layer.posesY),
                      sized(level.*layer.colors), sized(level.*layer.transforms)});
        if (!problem.empty()) return problem;
    }
    // A new object column has to be added here as well as in AppendObject and the field table;
    // left out here, its length would go unchecked.
    return describe(
        "object columns",
        {sized(level.obj), sized(level.objPos_x), sized(level.objPos_y), sized(level.objrotation_z),
         sized(level.objSwitcherSwitchLeft), sized(level.objZoomMagnitude), sized(level.objZoomLerpTime),
         sized(level.objZoomBackToDefault), sized(level.objRotateMagnitude), sized(level.objRotateLerpTime),
         sized(level.objColorForBack), sized(level.objColorForTint), sized(level.objColorChangeTime),
         sized(level.objChangeColor), sized(level.objChangeTint), sized(level.objPortalEndPos_x),
         sized(level.objPortalEndPos_y)});
}

// Adds one entry to each of the seventeen object columns, so columns of equal length stay equal
// and the new object's index is the old length. If they differed beforehand, the fields of this
// object would land at different indices.
void AppendObject(LevelData& level, const PlacedObject& object) {
    level.obj.push_back(object.name);
    level.objPos_x.push_back(object.x);
    level.objPos_y.push_back(object.y);
    level.objrotation_z.push_back(object.rotationZ);
    level.objSwitcherSwitchLeft.push_back(object.switchLeft);
    level.objZoomMagnitude.push_back(object.zoomMagnitude);
    level.objZoomLerpTime.push_back(object.zoomLerpTime);
    level.objZoomBackToDefault.push_back(object.zoomBackToDefault);
    level.objRotateMagnitude.push_back(object.rotateMagnitude);
    level.objRotateLerpTime.push_back(object.rotateLerpTime);
    level.objColorForBack.push_back(object.colorForBack);
    level.objColorForTint.push_back(object.colorForTint);
    level.objColorChangeTime.push_back(object.colorChangeTime);
    level.objChangeColor.push_back(object.changeColor);
    level.objChangeTint.push_back(object.changeTint);
    level.objPortalEndPos_x.push_back(object.portalEndX);
    level.objPortalEndPos_y.push_back(object.portalEndY);
}

}  // namespace vantorra
