#pragma once
// The tile catalogue: every tile the playfield layers can hold, as long-lived tile assets with
// procedural pictures, and the catalogue entries (BuildingObjectBase) that the level writer,
// the level reader and the editor's tile palette share.
//
// The asset names below are part of the level file format: a level file names each painted cell
// by its entry's asset name. They are fixed here once and never renamed; a new tile gets a new
// name at the end of the table.
//
// Pictures are white on transparent (engine/art.h); a cell's colour tints them. The editor
// paints cells with its own colour and transform (tile locks ignored); a plain SetTile gives the
// tile's default colour below.

#include <span>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/tilemap.h"
#include "levels/catalogue.h"

namespace vantorra::content {

// Asset names of the tile entries.
namespace tile_name {
// Platforms (solid; deadly in control mode 1, walls in the other modes)
inline constexpr std::string_view kPlatformBlock = "PlatformBlock";
inline constexpr std::string_view kPlatformSquare = "PlatformSquare";
inline constexpr std::string_view kPlatformBrick = "PlatformBrick";
inline constexpr std::string_view kPlatformGlass = "PlatformGlass";
// Killers
inline constexpr std::string_view kSpike = "Spike";
inline constexpr std::string_view kKillerBlock = "KillerBlock";
inline constexpr std::string_view kSaw = "Saw";
// Lava
inline constexpr std::string_view kLava = "Lava";
inline constexpr std::string_view kLavaBlock = "LavaBlock";
// Mirrors (reverse the sideways direction in modes 2, 3 and 6)
inline constexpr std::string_view kReflectiveTile = "ReflectiveTile";
// The line of control mode 6
inline constexpr std::string_view kLineTile = "LineTile";
// Decoration (no collider)
inline constexpr std::string_view kDecoFill = "DecoFill";
inline constexpr std::string_view kDecoGrid = "DecoGrid";
inline constexpr std::string_view kDecoOutline = "DecoOutline";
inline constexpr std::string_view kDecoStripes = "DecoStripes";
inline constexpr std::string_view kDecoCircuit = "DecoCircuit";
inline constexpr std::string_view kDecoDots = "DecoDots";
inline constexpr std::string_view kDecoChevron = "DecoChevron";
inline constexpr std::string_view kDecoStar = "DecoStar";
inline constexpr std::string_view kDecoDiamond = "DecoDiamond";
inline constexpr std::string_view kDecoRing = "DecoRing";
// Lights (the "PlayerLights" layer)
inline constexpr std::string_view kLightGlow = "LightGlow";
inline constexpr std::string_view kLightBeam = "LightBeam";
}  // namespace tile_name

// How the editor's palette groups the tiles.
enum class TilePaletteGroup { Platforms, Killers, Lava, Mirrors, Lines, Decoration, Lights };

// One tile of the catalogue.
struct TileDesign {
    std::string_view name;  // asset name (file format)
    std::string_view id;    // identifier text of the entry
    Category category;      // the gameplay layer the editor draws it into on its normal layer
    TilePaletteGroup group;
    std::string_view art;  // procedural picture
    engine::Vector2 size;  // picture size in cells (the collider of a Sprite-type tile)
    engine::Color color;   // default cell colour
    engine::TileColliderType collider;
};

// Every tile, in catalogue order.
std::span<const TileDesign> TileDesigns();

// The tile catalogue (the scenes' `objectTiles`): one entry per design, in the same order, each
// pointing at its own tile asset. The assets live for the whole process, so cells may point at
// them from any World. Registers the tile pictures with the art catalogue on first use.
const std::vector<BuildingObjectBase>& TileCatalogue();

// The tile asset of the entry named `assetName`, or nullptr.
const engine::TileBase* FindTile(std::string_view assetName);

// Adds the tile pictures to the art catalogue (once; TileCatalogue does it too).
void RegisterTileArt();

}  // namespace vantorra::content
