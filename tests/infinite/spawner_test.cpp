// The spawner and the mode controller in the real scene: the mode switches, the spawn band of
// each family, the wait for a free area, the colour event, the clean-up below the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/infinite_scene.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/time.h"
#include "infinite/game_manager.h"
#include "infinite/mode_controller.h"
#include "infinite/object_spawner.h"
#include "infinite/player_con.h"
#include "infinite_scene_fixture.h"

namespace infinite_test {
namespace {

using engine::GameObject;
using engine::Time;

using Spawner = InfiniteScene;

// Matches both kinds of switcher by the end of their names. The "(Clone)" part is added when a
// template is instantiated, so the templates do not match, and null counts as no switcher.
bool IsSwitcher(const GameObject* go) { return go && go->name.find("Switcher(Clone)") != std::string::npos; }

TEST_F(Spawner, TheFirstModeSwitchLeadsToGameModeTwoAndLaterOnesAlternate) {
    Load();
    EXPECT_EQ(modes->gameMode, 1);
    EXPECT_EQ(modes->controlMode, 1);
    EXPECT_FALSE(modes->changeMode);
    EXPECT_GE(modes->modeChangeTimer, 7.0f);
    EXPECT_LE(modes->modeChangeTimer, 30.0f);
    // The timer is a float but is drawn in whole seconds. This can be checked exactly here because
    // the countdown has not begun before the start.
    EXPECT_EQ(modes->modeChangeTimer, std::round(modes->modeChangeTimer)) << "whole seconds";
    ASSERT_TRUE(Click(vantorra::content::infinity_ui::kStartBtn));
    MakeRunnerUntouchable();
    // The game mode of every switcher placed, and the switchers themselves.
    std::vector<int> switches;
    std::vector<std::string> switchers;
    int previous = modes->prevGameMode;
    const double start = Time::time;
    // Five timers of at most 30 s make 150 s, and each switcher may also wait for a free area; 500
    // s is a ceiling that ends the loop if the switches stop coming.
    while (switches.size() < 5 && Time::time - start < 500.0) {
        Frames(1);
        // prevGameMode changes when a switcher is placed, so a new value marks that very frame and
        // the last object in the spawner's list is the switcher.
        if (modes->prevGameMode == previous) continue;
        previous = modes->prevGameMode;
        switches.push_back(previous);
        switchers.push_back(spawner->spwndObjList.back()->name);
        EXPECT_EQ(modes->gameMode, previous);
    }
    EXPECT_EQ(switches, (std::vector<int>{2, 1, 2, 1, 2}));
    EXPECT_EQ(switchers, (std::vector<std::string>{"ZigzagSwitcher(Clone)", "FollowSwitcher(Clone)",
                                                   "ZigzagSwitcher(Clone)", "FollowSwitcher(Clone)",
                                                   "ZigzagSwitcher(Clone)"}));
    EXPECT_EQ(modes->controlMode, 1) << "the runner takes a mode only by passing a switcher";
}

TEST_F(Spawner, ASwitcherWaitsForTheSpawnAreaToBeFree) {
    LoadAndStart();
    MakeRunnerUntouchable();
    // A pattern in the area, then the switch falls due.
    ASSERT_GE(FramesUntil([&] { return spawner->isInBound; }, 30), 0);
    GameObject* pattern = spawner->spwndObjList.back().get();
    ASSERT_FALSE(IsSwitcher(pattern));
    // An expired timer is imitated by hand; the next frame sees it and raises changeMode, while
    // the pattern still fills the area.
    modes->modeChangeTimer = 0.0f;
    Frames(1);
    ASSERT_TRUE(modes->changeMode);
    int blockedFrames = 0;
    while (spawner->isInBound && blockedFrames < 600) {
        EXPECT_EQ(spawner->spwndObjList.back().get(), pattern) << "nothing new while the area is taken";
        Frames(1);
        ++blockedFrames;
    }
    // Shows that the switch was really held back for a while. If the area had been free at once,
    // the loop above would have checked next to nothing.
    EXPECT_GT(blockedFrames, 10);
    // The loop can also end at its limit of 600 frames, so this makes sure that it ended because
    // the pattern left.
    ASSERT_FALSE(spawner->isInBound);
    // The area is free: the switcher comes (a draw of the mode it leaves waits a frame), at the
    // middle spawn point, with no pattern before it.
    ASSERT_GE(FramesUntil([&] { return spawner->spwndObjList.back().get() != pattern; }, 30), 0);
    GameObject* next = spawner->spwndObjList.back().get();
    ASSERT_TRUE(IsSwitcher(next)) << (next ? next->name : "none");
    EXPECT_EQ(next->name, "ZigzagSwitcher(Clone)");
    EXPECT_FLOAT_EQ(next->transform()->position().x, spawner->spawnPoint[1]->transform()->position().x);
    EXPECT_EQ(modes->prevGameMode, 2);
    Frames(1);
    EXPECT_FALSE(modes->changeMode) << "the new timer clears the switch on the next frame";
    // A new timer starts at 7 or more; the bound of 6 leaves room for what has been counted down
    // since it was drawn.
    EXPECT_GE(modes->modeChangeTimer, 6.0f);
}

// Spawn offsets of one family: `rounds` patterns spawned straight away.
std::vector<float> Offsets(vantorra::ObjectSpawner& spawner, int family, int rounds) {
    // The family is fixed by hand, so that the rounds below all draw from one band.
    spawner.whichM1Type = family;
    std::vector<float> out;
    const float centre = spawner.transform()->position().x;
    for (int i = 0; i < rounds; ++i) {
        // Release marks the area as free and Update then spawns at once. Without the release, the
        // pattern of the round before could hold back the next one.
        spawner.Release();
        spawner.Update();
        // The offset is taken from the spawner's own position, which makes the bands comparable
        // wherever the run has got to.
        out.push_back(spawner.spwndObjList.back()->transform()->position().x - centre);
        engine::Destroy(spawner.spwndObjList.back().get());
    }
    return out;
}

TEST_F(Spawner, FamilyTwoOfGameModeOneSpawnsInABandOneUnitNarrowerOnEachSide) {
    LoadAndStart();
    gm->pauseGameBtn();  // no physics: only the spawning step runs
    struct Case {
        int family;
        float reach;
    };
    // Reach is half the width of the band. The checks want the extremes inside it and also within
    // 0.3 of both ends, so a band that is too narrow fails as well. Draws spread evenly over 10
    // units would put about 9 of 300 into each end piece, over 8 units about 11.
    for (const Case& c : {Case{1, 5.0f}, {2, 4.0f}, {3, 5.0f}}) {
        const std::vector<float> x = Offsets(*spawner, c.family, 300);
        const auto [low, high] = std::minmax_element(x.begin(), x.end());
        EXPECT_GE(*low, -c.reach) << "family " << c.family;
        EXPECT_LE(*high, c.reach) << "family " << c.family;
        EXPECT_LT(*low, -c.reach + 0.3f) << "family " << c.family << " reaches its band's ends";
        EXPECT_GT(*high, c.reach - 0.3f) << "family " << c.family;
        Frames(1);
    }
}

TEST_F(Spawner, EachGameModeAndFamilySpawnsItsOwnTemplates) {
    LoadAndStart();
    gm->pauseGameBtn();
    auto names = [](const vantorra::ObjectSpawner::Templates& list) {
        std::vector<std::string> out;
        for (const auto& t : list) out.push_back(t->name + "(Clone)");
        return out;
    };
    struct Case {
        int mode, m1, m2;
        const vantorra::ObjectSpawner::Templates* family;
    };
    // Both family numbers are set in each case, but the game mode decides which one counts: m1 in
    // mode 1, m2 in mode 2. The last two cases keep m1 at 1 and differ in m2 alone.
    for (const Case& c : {Case{1, 1, 1, &spawner->objectToSpawnM1T1},
                          {1, 2, 1, &spawner->objectToSpawnM1T2},
                          {1, 3, 1, &spawner->objectToSpawnM1T3},
                          {2, 1, 1, &spawner->objectToSpawnM2T1},
                          {2, 1, 2, &spawner->objectToSpawnM2T2}}) {
        ASSERT_GE(c.family->size(), 3u) << "several patterns per family";
        modes->gameMode = c.mode;
        spawner->whichM1Type = c.m1;
        spawner->whichM2Type = c.m2;
        // Spawned objects carry the template's name with "(Clone)" behind it, so the helper adds
        // that before the comparison.
        const std::vector<std::string> allowed = names(*c.family);
        std::vector<std::string> seen;
        for (int i = 0; i < 60; ++i) {
            spawner->Release();
            spawner->Update();
            const std::string name = spawner->spwndObjList.back()->name;
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), name), allowed.end()) << name;
            if (std::find(seen.begin(), seen.end(), name) == seen.end()) seen.push_back(name);
            engine::Destroy(spawner->spwndObjList.back().get());
        }
        // Comparing the sizes is enough, as seen holds each name once and each was found in
        // allowed. This relies on the templates of a family having different names.
        EXPECT_EQ(seen.size(), allowed.size()) << "every pattern of the family comes up";
        Frames(1);
    }
}

TEST_F(Spawner, EveryTemplateBlocksTheSpawnerAndCarriesItsKillersTagged) {
    Load();
    std::vector<const vantorra::ObjectSpawner::Templates*> lists = {
        &spawner->objectToSpawnM1T1, &spawner->objectToSpawnM1T2, &spawner->objectToSpawnM1T3,
        &spawner->objectToSpawnM2T1, &spawner->objectToSpawnM2T2, &spawner->modeSwitcher};
    for (const auto* list : lists)
        for (const auto& ref : *list) {
            GameObject* t = ref.get();
            ASSERT_NE(t, nullptr);
            // The patterns of game mode 2 and the switchers carry this tag too. It goes with the
            // trigger checked below, by which a template keeps the spawner's area taken, so a new
            // template needs both.
            EXPECT_EQ(t->tag, "Mode1Type1") << t->name;
            auto* trigger = t->GetComponent<engine::BoxCollider2D>();
            ASSERT_NE(trigger, nullptr) << t->name;
            EXPECT_TRUE(trigger->isTrigger()) << t->name;
            int killers = 0, switchers = 0;
            for (auto* collider : t->GetComponentsInChildren<engine::Collider2D>(true)) {
                if (collider->CompareTag("PlayerKiller")) {
                    ++killers;
                    EXPECT_FALSE(collider->isTrigger()) << t->name << ": a killer must be solid";
                }
                if (collider->CompareTag("Switcher")) ++switchers;
            }
            // A switcher template needs exactly one switching collider, so that passing it changes
            // the mode once; a pattern needs at least one killer.
            if (list == &spawner->modeSwitcher)
                EXPECT_EQ(switchers, 1) << t->name;
            else
                EXPECT_GT(killers, 0) << t->name;
        }
    ASSERT_EQ(spawner->modeSwitcher.size(), 2u);
}

// Brackets the half second from both sides: nothing after 0.45 s, something by 0.65 s, and the
// recorded time itself not before 0.5 s. The 1e-6 covers the rounding of many added frame times.
TEST_F(Spawner, TheColourEventComesHalfASecondAfterAFreeFrame) {
    LoadAndStart();
    MakeRunnerUntouchable();
    std::vector<double> raised;
    spawner->changeColors.AddListener([&] { raised.push_back(Time::time); });
    // The first frames after the start: the area is free until the first pattern is in it.
    const double start = Time::time;
    Seconds(0.45);
    EXPECT_TRUE(raised.empty());
    Seconds(0.2);
    ASSERT_FALSE(raised.empty());
    EXPECT_GE(raised.front() - start, 0.5 - 1e-6);
}

// The first 60 s fill the scene, and the count taken then is the baseline. After 180 s, objects
// that were never removed would have grown to about three times as many; the test allows a quarter
// more.
TEST_F(Spawner, PatternsBelowTheScreenAreDestroyedAndTheSceneStaysTheSameSize) {
    LoadAndStart();
    MakeRunnerUntouchable();
    RunningSeconds(60.0);
    const size_t after60 = LiveObjects();
    const size_t spawned60 = spawner->spwndObjList.size();
    RunningSeconds(120.0);
    const size_t after180 = LiveObjects();
    EXPECT_LT(after180, after60 + after60 / 4) << "live objects " << after60 << " then " << after180;
    EXPECT_LT(spawner->spwndObjList.size(), spawned60 + 5) << "the list keeps only what lives";
    EXPECT_LT(spawner->obstacleSpawnedList.size(), 80u);
    // Nothing that lives is far below the view.
    const float bottom = RunnerPosition().y - 30.0f;
    for (const auto& ref : spawner->spwndObjList)
        if (ref) {
            EXPECT_GT(ref->transform()->position().y, bottom) << ref->name;
        }
}

TEST_F(Spawner, AKillerOfFamilyOneGoesOnceTheDestroyerHasPassedIt) {
    LoadAndStart();
    MakeRunnerUntouchable();
    // Set right after the start, so that the patterns of the next two seconds come from family
    // one.
    spawner->whichM1Type = 1;
    RunningSeconds(2.0);
    GameObject* pattern = spawner->spwndObjList.front().get();
    ASSERT_NE(pattern, nullptr);
    // References and not raw pointers, because the test waits for these objects to be destroyed
    // and has to be able to ask afterwards whether they still live.
    std::vector<engine::Ref<GameObject>> killers;
    for (auto* c : pattern->GetComponentsInChildren<engine::Collider2D>())
        if (c->CompareTag("PlayerKiller")) killers.emplace_back(c->gameObject());
    ASSERT_FALSE(killers.empty());
    // The number is kept apart, so the list can still be searched for this killer when the object
    // is gone.
    const engine::ObjectId first = killers.front().id();
    auto listed = [&] {
        return std::any_of(spawner->obstacleSpawnedList.begin(), spawner->obstacleSpawnedList.end(),
                           [&](const engine::Ref<GameObject>& ref) { return ref.id() == first; });
    };
    EXPECT_TRUE(listed()) << "a spawned killer is collected for the colouring";
    const engine::Ref<GameObject> root(pattern);
    // The order is what counts here: the killer goes first, while its pattern lives on. That is
    // also why the pattern pointer can still be read for the position check before the last wait.
    ASSERT_GE(FramesUntil([&] { return !killers.front(); }, 60 * 30), 0);
    EXPECT_FALSE(listed()) << "it left the list as it went";
    EXPECT_TRUE(root) << "the killer went before its pattern's trigger left the destroyer";
    EXPECT_LT(pattern->transform()->position().y, RunnerPosition().y - 10.0f) << "out of sight below";
    ASSERT_GE(FramesUntil([&] { return !root; }, 60 * 10), 0) << "then the pattern goes too";
}

}  // namespace
}  // namespace infinite_test
