// How a level run stands at the end of a scripted run, its result line, and the state digest that
// pins a run down: the real "CustomLevelScene" built from a level file, driven by input scripts.

#include "play/run_outcome.h"

#include <gtest/gtest.h>

#include <string>

#include "content/tile_catalogue.h"
#include "engine/input_script.h"
#include "engine/sha256.h"
#include "engine/time.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "run_scene_fixture.h"
#include "shell/canvas_preserver.h"

namespace run_test {
namespace {

using vantorra::LevelData;
using vantorra::RunOutcome;
namespace tile = vantorra::content::tile_name;

TEST(RunResultLine, OneDecimalOfTheRunsProgress) {
    const struct {
        RunOutcome outcome;
        const char* line;
    } cases[] = {
        {{RunOutcome::End::Complete, 100.0f}, "result: complete 100.0%"},
        {{RunOutcome::End::Dead, 36.94f}, "result: dead 36.9%"},
        {{RunOutcome::End::Dead, 36.96f}, "result: dead 37.0%"},
        {{RunOutcome::End::Dead, 0.0f}, "result: dead 0.0%"},
        {{RunOutcome::End::Running, 12.5f}, "result: running 12.5%"},
        // Below the start point progress is negative; a hair below 0 is no "-0.0".
        {{RunOutcome::End::Running, -0.04f}, "result: running 0.0%"},
        {{RunOutcome::End::Dead, -7.3f}, "result: dead -7.3%"},
    };
    for (const auto& c : cases) EXPECT_EQ(vantorra::RunResultLine(c.outcome), c.line);
}

// A killer row across the view at y 15 with a gap from x 3 to 7, the finish line at y 25.
LevelData GapLevel() {
    LevelData level = MakeLevel("Gap", 25.0f);
    AddRow(level, "PlayerKillers", -12, 2, 15, tile::kKillerBlock);
    AddRow(level, "PlayerKillers", 7, 12, 15, tile::kKillerBlock);
    return level;
}

// A finger that goes down in the middle and drags a quarter of the screen to the right.
engine::InputScript DragRight() {
    engine::InputScript script;
    script.events.push_back({5, engine::InputScriptEvent::Kind::Press, 0.5, 0.7});
    for (int i = 1; i <= 30; ++i)
        script.events.push_back({5 + i, engine::InputScriptEvent::Kind::Move, 0.5 + 0.247 * i / 30, 0.7});
    script.events.push_back({200, engine::InputScriptEvent::Kind::Release, 0, 0});
    return script;
}

class RunOutcomes : public RunScene {
   protected:
    // Loads the level as a level list would and runs it with `script` until the run ends (at most
    // `limit` frames); returns the state text.
    std::string RunScripted(const LevelData& level, const engine::InputScript& script, int limit = 1200) {
        vantorra::CanvasPreserver& carrier = Carrier();
        carrier.levelName = level.name;
        carrier.musicName = level.music;
        world.LoadSceneNow(vantorra::content::kCustomLevelScene);
        engine::ScriptedFrames frames(world);
        frames.Play(script);
        for (int i = 0; i < limit; ++i) {
            world.Step(frames.BeginFrame(1.0 / 60.0));
            if (vantorra::CurrentRunOutcome()->end != RunOutcome::End::Running) break;
        }
        gm = world.FindObjectOfType<vantorra::InGameManager>(true);
        return vantorra::SimulationStateText();
    }
};

TEST_F(RunOutcomes, ASceneWithoutALevelRunHasNoOutcome) {
    world.LoadSceneNow("Placeholder");
    world.Step(1.0 / 60.0);
    EXPECT_FALSE(vantorra::CurrentRunOutcome().has_value());
    EXPECT_EQ(vantorra::SimulationStateText(), "scene Placeholder\nrun none\n");
}

TEST_F(RunOutcomes, TheRunEndsInDeathOrAtTheFinishLine) {
    const LevelData level = GapLevel();
    WriteLevel(level);
    RunScripted(level, {});
    ASSERT_TRUE(vantorra::CurrentRunOutcome());
    EXPECT_EQ(vantorra::CurrentRunOutcome()->end, RunOutcome::End::Dead) << "no finger: the row";
    EXPECT_FLOAT_EQ(vantorra::CurrentRunOutcome()->progress, gm->currentProgress);
    EXPECT_GT(gm->currentProgress, 50.0f);
    EXPECT_LT(gm->currentProgress, 60.0f);

    RunScripted(level, DragRight());
    EXPECT_EQ(vantorra::CurrentRunOutcome()->end, RunOutcome::End::Complete) << "through the gap";
    EXPECT_EQ(vantorra::CurrentRunOutcome()->progress, 100.0f);
    // A death after the finish line does not take the completion away.
    gm->gameOver();
    EXPECT_EQ(vantorra::CurrentRunOutcome()->end, RunOutcome::End::Complete);
}

TEST_F(RunOutcomes, TheSameScriptOverTheSameLevelGivesTheSameState) {
    const LevelData level = GapLevel();
    WriteLevel(level);
    engine::InputScript early = DragRight();
    early.events.resize(20);  // the drag stops short of the gap

    const std::string first = RunScripted(level, DragRight());
    EXPECT_NE(first.find("run finished 1 over 0"), std::string::npos) << first;
    EXPECT_EQ(RunScripted(level, DragRight()), first) << "a second run in the same program";
    const std::string stopped = RunScripted(level, early);
    EXPECT_NE(stopped.find("run finished 0 over 1"), std::string::npos) << stopped;
    EXPECT_EQ(RunScripted(level, early), stopped);
    EXPECT_NE(vantorra::SimulationStateHash(), engine::Sha256Hex(first));
    EXPECT_EQ(vantorra::SimulationStateHash(), engine::Sha256Hex(stopped));
    EXPECT_EQ(vantorra::SimulationStateHash().size(), 64u);
}

}  // namespace
}  // namespace run_test
