// The list of the built-in levels' generators, the course helper they share, and their scripts.
#include "builtin_levels.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "content/level_scenes.h"

namespace vantorra::content::levels {

namespace {

constexpr LevelRecipe kRecipes[] = {
    {"Neon Ascent", NeonAscent},
};

const LvlItemSO& ListItem(std::string_view title) {
    for (const LvlItemSO& item : BuiltInLevelItems())
        if (item.Title == title) return item;
    throw std::out_of_range("\"" + std::string(title) + "\" is not in the built-in level list");
}

}  // namespace

std::span<const LevelRecipe> LevelRecipes() { return kRecipes; }

const LevelRecipe& FindRecipe(std::string_view title) {
    for (const LevelRecipe& recipe : kRecipes)
        if (recipe.title == title) return recipe;
    throw std::out_of_range("no built-in level generator for \"" + std::string(title) + "\"");
}

// ---------------------------------------------------------------- the course

Course::Course(std::string_view title, const std::string& music, const Palette& palette)
    : grid(music), r(0.0f, 0.0f), p(palette) {
    const LvlItemSO& item = ListItem(title);
    level.name = std::string(item.Title);
    level.userName = "Vantorra";
    level.comment = std::string(item.Comment);
    level.Difficulty = item.Difficulty;
    level.music = music;
}

void Course::SwitchAt(size_t i, int mode, bool left) {
    if (std::fabs(r.y() - S(i)) > 1e-3f)
        throw std::logic_error(level.name + ": the switch of section " + std::to_string(i) + " at " +
                               std::to_string(S(i)) + " but the route is at " + std::to_string(r.y()));
    Switcher(b, mode, S(i) - kTriggerDelay, left);
    r.Switch(mode, left);
}

void Course::ColorsAt(size_t i, engine::Color background, engine::Color tint, float rate, bool changeBackground) {
    Colors(b, std::max(S(i) - kTriggerDelay, 0.0f), background, tint, rate, changeBackground);
}

void Course::ZoomAt(size_t i, float size, float rate) { Zoom(b, S(i) - kTriggerDelay, size, rate); }

void Course::ZoomBackAt(size_t i) { ZoomBack(b, S(i) - kTriggerDelay); }

void Course::PulseBars(size_t i, size_t j) {
    for (float y = S(i); y < S(j) - 1e-3f; y += grid.bar()) Pulser(b, y - kTriggerDelay);
}

BuiltLevel Course::Finish(float endPos, engine::Color baseColor, int background) {
    BuiltLevel built;
    built.level = level;
    built.level.endPos = endPos;
    built.level.baseColor = baseColor;
    built.level.whichBackground = background;
    b.WriteInto(built.level);
    built.route = r.Take();
    return built;
}

// ---------------------------------------------------------------- scripts

std::vector<ScriptEvent> ScriptOf(const BuiltLevel& built) {
    return MakeScript(built.route, LensByFrame(built.level, built.level.endPos));
}

std::string ScriptFileText(const BuiltLevel& built) {
    return ScriptText(ScriptOf(built),
                      "\"" + built.level.name + "\" played to its finish line: the route of its generator\n"
                      "(content/tools, vantorra-make-levels) as taps, holds and finger moves.\n"
                      "FRAME press X Y | FRAME move X Y | FRAME release; frames of 1/60 s since the\n"
                      "scene started; X and Y fractions of the screen from the top left.");
}

}  // namespace vantorra::content::levels
