// The list of the built-in levels' generators, the course helper they share, and their scripts.
#include "builtin_levels.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "content/level_scenes.h"
#include "content/object_templates.h"

namespace vantorra::content::levels {

namespace {

// A table pairs each built-in title with its generator, and Course is the workspace such a
// generator fills. Its constructor copies the header from the level list, its methods add triggers
// to the builder `b` and steps to the route `r`, and Finish joins them into a BuiltLevel. Triggers
// are placed kTriggerDelay early so that they act at the section start. ScriptOf then turns the
// finished level and route into player input.
constexpr LevelRecipe kRecipes[] = {
    {"First Light", FirstLight}, {"Neon Ascent", NeonAscent}, {"Mirror Garden", MirrorGarden},
    {"Skyforge", Skyforge},      {"Undertow", Undertow},      {"Overdrive", Overdrive},
};

const LvlItemSO& ListItem(std::string_view title) {
    for (const LvlItemSO& item : BuiltInLevelItems())
        if (item.Title == title) return item;
    throw std::out_of_range("\"" + std::string(title) + "\" is not in the built-in level list");
}

}  // namespace

std::span<const LevelRecipe> LevelRecipes() { return kRecipes; }

// The reference points into the constant table, so it stays valid for the whole run.
const LevelRecipe& FindRecipe(std::string_view title) {
    for (const LevelRecipe& recipe : kRecipes)
        if (recipe.title == title) return recipe;
    throw std::out_of_range("no built-in level generator for \"" + std::string(title) + "\"");
}

// ---------------------------------------------------------------- the course

Course::Course(std::string_view title, const std::string& music, const Palette& palette)
    : grid(music), r(0.0f, 0.0f), p(palette) {
    // An unknown title throws here, before anything is built.
    const LvlItemSO& item = ListItem(title);
    level.name = std::string(item.Title);
    level.userName = "Vantorra";
    level.comment = std::string(item.Comment);
    level.Difficulty = item.Difficulty;
    level.music = music;
}

// The route must already have reached section i, within 0.001 units; otherwise the switcher and
// the route would disagree, so it throws.
void Course::SwitchAt(size_t i, int mode, bool left) {
    if (std::fabs(r.y() - S(i)) > 1e-3f)
        throw std::logic_error(level.name + ": the switch of section " + std::to_string(i) + " at " +
                               std::to_string(S(i)) + " but the route is at " + std::to_string(r.y()));
    // The first step of mode 6 hops to a line. The switcher's band (30 wide) ends between the player
    // and that line: a band still around the player as it lands would pass it a second time.
    float x = 0.0f;
    // With the player at x = 0 and a switch to the left, the centre is -1.2 + 15 = 13.8, so the
    // band's left edge is at -1.2.
    if (mode == 6) x = left ? r.x() - 1.2f + kTriggerBandWidth / 2 : r.x() + 1.2f - kTriggerBandWidth / 2;
    b.Add(SwitcherTemplateName(mode), x, S(i) - kTriggerDelay).switchLeft = left;
    r.Switch(mode, left);
}

void Course::ColorsAt(size_t i, engine::Color background, engine::Color tint, float rate,
                      bool changeBackground) {
    // Clamped because section 0 would otherwise put the trigger below the start of the course.
    Colors(b, std::max(S(i) - kTriggerDelay, 0.0f), background, tint, rate, changeBackground);
}

void Course::ZoomAt(size_t i, float size, float rate) { Zoom(b, S(i) - kTriggerDelay, size, rate); }

void Course::ZoomBackAt(size_t i) { ZoomBack(b, S(i) - kTriggerDelay); }

void Course::CentreView(float from, float to) {
    b.Add(template_name::kCamFreezer1, 0.0f, from);
    b.Add(template_name::kCamFreezer1, 0.0f, to);
}

void Course::PulseBars(size_t i, size_t j) {
    // The tolerance keeps rounding in the repeated additions from adding a pulse on the first bar
    // of section j.
    for (float y = S(i); y < S(j) - 1e-3f; y += grid.bar()) Pulser(b, y - kTriggerDelay);
}

// Works on a copy of the record, so `level` itself keeps only its header. Call it last, since it
// takes the route out of the builder.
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
    // Script positions are fractions of the screen, so the view at each frame is needed to convert
    // the route.
    return MakeScript(built.route, ViewByFrame(built.level, built.route));
}

std::string ScriptFileText(const BuiltLevel& built) {
    return ScriptText(ScriptOf(built),
                      "\"" + built.level.name +
                          "\" played to its finish line: the route of its generator\n"
                          "(content/tools, vantorra-make-levels) as taps, holds and finger moves.\n"
                          "FRAME press X Y | FRAME move X Y | FRAME release; frames of 1/60 s since the\n"
                          "scene started; X and Y fractions of the screen from the top left.");
}

}  // namespace vantorra::content::levels
