// Every built-in level played to its finish line by its input script (scripted_run.h): nothing
// may kill the player, the level counts as complete, and the script holds a frame early or late
// as well, as a player would be.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "builtin_levels.h"
#include "engine/game_object.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "scripted_run.h"
#include "shell/pref_keys.h"

namespace vantorra::content {
namespace {

using levels::RoutePoint;

// Where the route has the player at height y, or NAN between the route's paths.
float RouteX(const std::vector<RoutePoint>& route, float y) {
    for (size_t i = 1; i < route.size(); ++i) {
        const RoutePoint& a = route[i - 1];
        const RoutePoint& b = route[i];
        if (b.move != RoutePoint::Move::Path || y < a.y || y > b.y) continue;
        return b.y - a.y < 1e-4f ? b.x : a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
    }
    return NAN;
}

// A level's title and a shift of every event of its script by that many frames.
struct Play {
    std::string title;
    int shift;
};

class BuiltInPlaythrough : public ScriptedRun, public ::testing::WithParamInterface<Play> {};

TEST_P(BuiltInPlaythrough, ItsScriptReachesTheFinishLine) {
    const std::string title = GetParam().title;
    Start(title, GetParam().shift);
    ASSERT_FALSE(script.events.empty());
    ASSERT_NE(player, nullptr);
    ASSERT_NE(gm, nullptr);
    const std::vector<RoutePoint> route = levels::FindRecipe(title).build().route.points;

    // How far the player strays from the route, by mode (for the message when it dies).
    float worst[7] = {};
    float worstAt[7] = {};
    const int64_t limit = script.LastFrame() + 60 * 40;
    while (frame < limit && !gm->isGameFinished && player->activeInHierarchy()) {
        Step();
        const engine::Vector3 p = player->transform()->position();
        const float x = RouteX(route, p.y);
        const int mode = static_cast<int>(pc->controlMode);
        if (!std::isnan(x) && !pc->teleporting && mode >= 1 && mode <= 6 && std::fabs(p.x - x) > worst[mode])
            worst[mode] = std::fabs(p.x - x), worstAt[mode] = p.y;
    }
    std::ostringstream strays;
    for (int mode = 1; mode <= 6; ++mode)
        strays << " mode " << mode << ": " << worst[mode] << " at y " << worstAt[mode] << ";";
    const engine::Vector3 p = player->transform()->position();
    ASSERT_TRUE(player->activeInHierarchy())
        << "died at frame " << frame << ", (" << p.x << ", " << p.y << ") in mode " << pc->controlMode
        << ", route x " << RouteX(route, p.y) << "; off the route by" << strays.str();
    EXPECT_TRUE(gm->isGameFinished) << "stopped at y " << p.y;
    EXPECT_GE(frame, script.LastFrame()) << "the script goes on past the finish";
    Frames(3);
    EXPECT_EQ(keys::Get(keys::LvlProgress, gm->progressKey()), 100.0f) << "the level counts as complete";
    EXPECT_FALSE(gm->isGameOver);
    RecordProperty("finished at frame", frame);
}

std::vector<Play> Plays() {
    std::vector<Play> plays;
    for (const auto& recipe : levels::LevelRecipes())
        for (int shift : {0, -1, 1}) plays.push_back({std::string(recipe.title), shift});
    return plays;
}

INSTANTIATE_TEST_SUITE_P(Levels, BuiltInPlaythrough, ::testing::ValuesIn(Plays()),
                         [](const ::testing::TestParamInfo<Play>& info) {
                             std::string name;
                             for (char ch : info.param.title)
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             const int shift = info.param.shift;
                             return name + (shift == 0 ? "" : shift < 0 ? "AFrameEarly" : "AFrameLate");
                         });

}  // namespace
}  // namespace vantorra::content
