#pragma once
// The kit the built-in levels are made with: the beat grid of a level's music on the course, the
// builder of the level record, and the walls, killers, objects and scenery the levels are made of.
//
// The player rises kMoveSpeed units a second, so the music's time is height / kMoveSpeed. A level
// puts the lower edge of every obstacle row on a beat of its music, and its mode switches, colour
// changes and zooms where the music's sections begin (BeatGrid::Section).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "levels/level_data.h"
#include "synth/compose.h"

namespace vantorra::content::levels {

// ---------------------------------------------------------------- the player the levels are made for

inline constexpr float kPlayerRadius = 0.5f;
inline constexpr float kMode6Radius = 0.15f;
inline constexpr float kMode3HalfBox = 0.45f;
inline constexpr float kMoveSpeed = 5.0f;
inline constexpr float kChaseSpeed = 25.0f;  // mode 1: 5 × moveSpeed
inline constexpr float kDashSpeed = 17.0f;   // mode 3: moveSpeed + 12
inline constexpr float kMode4Gravity = 25.0f;
inline constexpr float kMode4Thrust = 50.0f;
inline constexpr float kSlingStep = 0.25f;  // mode 5: growth per physics step held (and per tap)
inline constexpr float kPhysicsStep = 0.02f;
inline constexpr float kViewHalfHeight = 18.0f;  // the level scenes' lens size
inline constexpr float kScreenAspect = 540.0f / 960.0f;
// Where a trigger band at y acts: when the player's trigger circle (radius 0.6) has left the band
// of height 0.5.
inline constexpr float kTriggerDelay = 0.85f;
// The line of control mode 6: the near edge a hop lands on (the line tile's collider is 0.3 wide).
inline constexpr float kLineHalfWidth = 0.15f;

// ---------------------------------------------------------------- the music's grid

class BeatGrid {
   public:
    explicit BeatGrid(const std::string& music);

    const std::string& music() const { return music_; }
    double bpm() const { return design_.bpm; }
    // Units of the course per beat and per bar.
    float beat() const { return static_cast<float>(kMoveSpeed * 60.0 / design_.bpm); }
    float bar() const { return 4.0f * beat(); }
    // Where section i begins; Section(count) is where the music ends.
    float Section(size_t i) const;
    float Length() const { return static_cast<float>(design_.lengthSeconds * kMoveSpeed); }

   private:
    std::string music_;
    synth::TrackDesign design_;
    std::vector<synth::SectionSpan> sections_;
};

// ---------------------------------------------------------------- the record builder

class LevelBuilder {
   public:
    void Put(std::string_view layer, int x, int y, std::string_view tile, engine::Color color,
             const engine::Matrix4x4& transform = engine::Matrix4x4::identity());
    // Every cell of the inclusive box.
    void Fill(std::string_view layer, int x0, int x1, int y0, int y1, std::string_view tile,
              engine::Color color, const engine::Matrix4x4& transform = engine::Matrix4x4::identity());
    void Erase(std::string_view layer, int x0, int x1, int y0, int y1);
    // A placed object; the caller sets the values of the settings components its template
    // carries, the other columns keep the defaults the writer uses for an absent component.
    PlacedObject& Add(std::string_view templateName, float x, float y);

    // Cells layer by layer in the writer's walk (rows from the lowest y up, each by rising x);
    // objects bottom to top.
    void WriteInto(LevelData& level);

   private:
    struct CellValue {
        std::string_view tile;
        engine::Color color;
        engine::Matrix4x4 transform;
    };
    std::map<std::string_view, std::map<std::pair<int, int>, CellValue>> cells_;  // key (y, x)
    std::vector<PlacedObject> objects_;
};

// A small deterministic generator for scattered decoration.
class Scatter {
   public:
    explicit Scatter(uint32_t seed) : state_(seed) {}
    float Next();

   private:
    uint32_t state_;
};

// ---------------------------------------------------------------- the look of a level

struct Palette {
    engine::Color wall, block, spike, killer, saw, mirror, line, lava, lavaDeep;
    engine::Color starA, starB, trace, light;
    std::string_view wallTile;  // the tile of the walls (a platform tile other than the block)
    engine::Color killer2{};    // the killers of the second layer group (when not transparent)
};

// Spikes point up; this turns them to point right (out of a left wall) or left.
engine::Matrix4x4 Quarter(bool pointRight);

// The gameplay layers of either group ("Platforms" / "Platforms2", ...).
struct Layers {
    std::string_view platforms, killers, lava, lavaTiles, mirrors;
};
const Layers& GroupLayers(int group);

// ---------------------------------------------------------------- tiles

// Walls are 1-cell platform columns; a wall's inner face is at x = ±inner (the column of the left
// wall is -inner - 1, of the right wall inner).
void Walls(LevelBuilder& b, const Palette& p, int inner, int y0, int y1, int group = 1);
// Spikes along the inside of a wall of inner face ±inner, cells y0..y1.
void WallSpikes(LevelBuilder& b, const Palette& p, int inner, bool leftWall, int y0, int y1, int group = 1);
// A killer bar over the cells x0..x1 of rows y0..y1.
void Killers(LevelBuilder& b, const Palette& p, int x0, int x1, int y0, int y1, int group = 1);
// A platform block (deadly in mode 1, a wall in the other modes).
void Blocks(LevelBuilder& b, const Palette& p, int x0, int x1, int y0, int y1, int group = 1);
void Saw(LevelBuilder& b, const Palette& p, int x, int y, int group = 1);
// A mirror segment of a wall column (in place of the wall's cells there).
void MirrorInWall(LevelBuilder& b, const Palette& p, int column, int y0, int y1, int group = 1);
// The floor of lava below the start, its top at row `top`.
void LavaFloor(LevelBuilder& b, const Palette& p, int x0, int x1, int top);
// A line of control mode 6 in column x, cells y0..y1.
void Line(LevelBuilder& b, const Palette& p, int x, int y0, int y1);

// Stars behind everything, traces beside the walls and glows along them, over rows y0..y1.
void Scenery(LevelBuilder& b, const Palette& p, uint32_t seed, int inner, int y0, int y1, float starDensity,
             std::string_view traceTile);

// ---------------------------------------------------------------- objects

// A switcher to `mode` at y, sending the player left or right.
void Switcher(LevelBuilder& b, int mode, float y, bool left);
void Colors(LevelBuilder& b, float y, engine::Color background, engine::Color tint, float rate,
            bool changeBackground = true);
void Zoom(LevelBuilder& b, float y, float size, float rate);
void ZoomBack(LevelBuilder& b, float y);
void Rotate(LevelBuilder& b, float y, float degrees);
void Pulser(LevelBuilder& b, float y);
PlacedObject& Portal(LevelBuilder& b, float x, float y, float exitX, float exitY);
// The finish: a type 2 freeze lets the player fly out of the view past the ending sequence and
// the audio fade-out to the finish line at `end`.
void Finale(LevelBuilder& b, float end);

}  // namespace vantorra::content::levels
