#pragma once
// The built-in levels, made in code: each level's record (written to assets/levels/<title>.json by
// vantorra-make-levels) with the route a player can take through it and the input script of that
// route (assets/levels/<title>.input).
//
// Every level is laid out on its music (level_kit.h): obstacle rows on beats, mode switches,
// colour changes and zooms where sections begin. Their headers (title, comment, difficulty) come
// from the built-in level list (content/level_scenes.h).

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "level_kit.h"
#include "levels/level_data.h"
#include "route.h"

namespace vantorra::content::levels {

struct BuiltLevel {
    LevelData level;
    Route route;
};

struct LevelRecipe {
    std::string_view title;
    BuiltLevel (*build)();
};

// The generators, in the order of the built-in level list.
std::span<const LevelRecipe> LevelRecipes();
// The recipe of that title; throws std::out_of_range when there is none.
const LevelRecipe& FindRecipe(std::string_view title);

// The input script of a built level, and the text of its script file.
std::vector<ScriptEvent> ScriptOf(const BuiltLevel& built);
std::string ScriptFileText(const BuiltLevel& built);

// What one level's generator works with: its music's grid, the record, the route and the look.
struct Course {
    Course(std::string_view title, const std::string& music, const Palette& palette);

    BeatGrid grid;
    LevelBuilder b;
    RouteBuilder r;
    Palette p;
    LevelData level;

    // Where section i begins.
    float S(size_t i) const { return grid.Section(i); }
    // A switch to `mode` where section i begins (the route is there), its switcher placed so that
    // it acts there.
    void SwitchAt(size_t i, int mode, bool left);
    // The switch of mode 4 at section i: flips the gravity.
    void FlipAt(size_t i) { SwitchAt(i, 4, false); }
    // Colour change and zooms that act where section i begins.
    void ColorsAt(size_t i, engine::Color background, engine::Color tint, float rate = 0.15f,
                  bool changeBackground = true);
    void ZoomAt(size_t i, float size, float rate = 0.15f);
    void ZoomBackAt(size_t i);
    // The view drawn back to the middle of the course: a type 1 camera freeze from `from` to `to`
    // holds it at x = 0 (the mode 1 stretches that follow keep it there). A freeze returns the zoom
    // to the default, so this comes before a section's zoom.
    void CentreView(float from, float to);
    // A pulse on every bar from section i to section j.
    void PulseBars(size_t i, size_t j);
    // The finished level: the record with its cells and objects, and the route.
    BuiltLevel Finish(float endPos, engine::Color baseColor, int background);
};

// The levels, one file each.
BuiltLevel FirstLight();
BuiltLevel NeonAscent();
BuiltLevel MirrorGarden();
BuiltLevel Skyforge();
BuiltLevel Undertow();
BuiltLevel Overdrive();

}  // namespace vantorra::content::levels
