// Every built-in level played to its finish line by its input script: the level's own scene
// headless, frames of 1/60 s, and the script's presses, moves and releases given to the input
// system at their frames, as the game's --input gives them. Nothing may kill the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "builtin_levels.h"
#include "content/level_scenes.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/time.h"
#include "levels/tilemap_manager.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "shell/pref_keys.h"
#include "test_support/files.h"
#include "test_support/frame_test.h"

namespace vantorra::content {
namespace {

using engine::GameObject;
using levels::RoutePoint;
using levels::ScriptEvent;

const std::string kLevelsFolder = std::string(VANTORRA_SOURCE_DIR) + "/assets/levels/";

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

// A level's title and a shift of every event of its script by that many frames: the script holds
// a frame early or late, as a player would be.
struct Play {
    std::string title;
    int shift;
};

class BuiltInPlaythrough : public test_support::FrameTest, public ::testing::WithParamInterface<Play> {
   protected:
    BuiltInPlaythrough() : FrameTest(1.0 / 60.0) {
        engine::Physics2D::ResetSettings();
        TilemapManager::ResetForTests();
        keys::WriteFirstRunValues();
        ReloadBuiltInLevels();
        RegisterLevelScenes();
    }
    ~BuiltInPlaythrough() override {
        TilemapManager::ResetForTests();
        engine::Physics2D::ResetSettings();
    }
};

TEST_P(BuiltInPlaythrough, ItsScriptReachesTheFinishLine) {
    const std::string title = GetParam().title;
    std::vector<ScriptEvent> script =
        levels::ReadScript(test_support::ReadFile(kLevelsFolder + title + ".input"));
    ASSERT_FALSE(script.empty());
    for (ScriptEvent& e : script) e.frame = std::max(0, e.frame + GetParam().shift);
    const std::vector<RoutePoint> route = levels::FindRecipe(title).build().route.points;

    world.LoadSceneNow(title);
    GameObject* player = GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    auto* pc = player->GetComponent<PlayerController>();
    auto* gm = GameObject::Find("GameCanvas")->GetComponent<InGameManager>();
    auto& input = engine::InputSystem::Current();
    const float width = static_cast<float>(engine::Screen::width),
                height = static_cast<float>(engine::Screen::height);

    // How far the player strays from the route, by mode (for the message when it dies).
    float worst[7] = {};
    float worstAt[7] = {};
    size_t next = 0;
    const int limit = script.back().frame + 60 * 40;
    int frame = 0;
    for (; frame < limit && !gm->isGameFinished; ++frame) {
        for (; next < script.size() && script[next].frame == frame; ++next) {
            const ScriptEvent& e = script[next];
            const engine::Vector2 at{e.x * width, (1.0f - e.y) * height};
            if (e.kind == ScriptEvent::Kind::Press) input.Press(Now(), at);
            if (e.kind == ScriptEvent::Kind::Move) input.Move(Now(), at);
            if (e.kind == ScriptEvent::Kind::Release) input.Release(Now());
        }
        Frames(1);
        if (!player->activeInHierarchy()) break;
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
    EXPECT_EQ(next, script.size()) << "the script goes on past the finish";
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
