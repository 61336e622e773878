// Contacts of the player with level objects in the real "CustomLevelScene": solid contacts,
// switchers, freezers, zoomers, colour changers and boosters placed by the level file; and the
// infinite-mode runner's switcher contact.

#include <gtest/gtest.h>

#include <functional>

#include "content/object_templates.h"
#include "engine/camera.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "play/player_trigger_col.h"
#include "run_scene_fixture.h"
#include "shell/canvas_preserver.h"

namespace run_test {
namespace {

using engine::GameObject;
using vantorra::ControlMode;
using vantorra::LevelData;
namespace tpl = vantorra::content::template_name;

ObjectSettings SwitchLeft(bool left) {
    ObjectSettings s;
    s.switchLeft = left;
    return s;
}
// The rate is stored in zoomLerpTime but works as a speed, not a duration: the zoom test ends in
// one frame at 100 and takes many frames at 0.5.
ObjectSettings Zoom(float magnitude, float rate) {
    ObjectSettings s;
    s.zoomMagnitude = magnitude;
    s.zoomLerpTime = rate;
    return s;
}
ObjectSettings BackgroundTo(engine::Color color, float rate) {
    ObjectSettings s;
    s.colorForBack = color;
    s.colorChangeTime = rate;
    s.changeColor = true;
    return s;
}

class Contacts : public RunScene {
   protected:
    // Plays a level whose finish line is far away, with the given objects.
    void PlayWith(const std::function<void(LevelData&)>& place) {
        // The order matters: place fills the level before WriteLevel stores it, and Play starts it
        // last. The finish at 400 is far above the highest object used here, at 60.
        LevelData level = MakeLevel("Contacts", 400.0f);
        place(level);
        WriteLevel(level);
        Play(level);
    }
    // Callers read a negative result as the height not being reached within 2000 frames, so they
    // assert at least 0. They wait a unit or more past an object's centre so that the contact has
    // happened by then.
    int FramesUntilY(float y) {
        return FramesUntil([&] { return PlayerPosition().y > y; }, 2000);
    }
};

TEST_F(Contacts, APlatformKillsInMode1AndIsAWallInMode2) {
    for (const float mode : {1.0f, 2.0f}) {
        SCOPED_TRACE(mode);
        PlayWith([](LevelData&) {});
        // A wall left of the lane; mode 1 steers into it, mode 2 runs into it diagonally.
        Box("Wall", {-2.5f, 20.0f, 0.0f}, {1.0f, 40.0f}, "Platforms");
        if (mode == 1.0f) {
            // In mode 1 the player follows the lead, so moving the lead alone to the wall's x
            // makes the player run into it.
            pc->mode1PlayerLead->transform()->SetPosition({-2.5f, 0.0f, 0.0f});
        } else {
            SwitchTo(2.0f);
            pc->movingLeft = true;
        }
        Frames(60);
        EXPECT_EQ(gm->isGameOver, mode == 1.0f);
        EXPECT_EQ(player->activeSelf(), mode != 1.0f);
        if (mode == 2.0f) {
            // The wall's right face is at -2.5 + 0.5 = -2.0, so a player reaching about half a
            // unit to each side is stopped near x -1.5. The range accepted is -1.55 to -1.35.
            EXPECT_NEAR(PlayerPosition().x, -1.45f, 0.1f) << "it slides up along the wall";
            EXPECT_GT(PlayerPosition().y, 5.0f);
        }
    }
}

// Both switchers carry the same settings, so the different results come from the mode at contact:
// the first leaves gravityLeft false from outside mode 4, the second flips that false to true.
TEST_F(Contacts, ASwitcherTakesItsModeAndDirectionAndInMode4FlipsGravity) {
    PlayWith([](LevelData& level) {
        AddObject(level, tpl::kSwitcher4, 0.0f, 4.0f, SwitchLeft(false));
        AddObject(level, tpl::kSwitcher4, 0.0f, 9.0f, SwitchLeft(false));
    });
    ASSERT_GE(FramesUntilY(5.0f), 0);
    EXPECT_TRUE(pc->IsMode(ControlMode::SideGravity)) << pc->controlMode;
    EXPECT_FALSE(pc->gravityLeft) << "outside mode 4 the side is the switcher's";
    EXPECT_FALSE(pc->movingLeft);
    ASSERT_GE(FramesUntilY(10.0f), 0);
    EXPECT_TRUE(pc->IsMode(ControlMode::SideGravity)) << pc->controlMode;
    EXPECT_TRUE(pc->gravityLeft) << "in mode 4 a switcher flips the side, whatever its own direction";
    EXPECT_FALSE(pc->isSlingingLeft);
}

TEST_F(Contacts, ASwitcherToMode6HopsOnTheNextStep) {
    PlayWith([](LevelData& level) { AddObject(level, tpl::kSwitcher6, 0.0f, 4.0f, SwitchLeft(true)); });
    // Waits for the mode itself rather than a height, because the player dies within two more
    // frames and the hop direction has to be read before that.
    ASSERT_GE(FramesUntil([&] { return pc->IsMode(ControlMode::LineHop); }, 400), 0);
    EXPECT_TRUE(pc->isLineHopingLeft);
    // No line object within reach: the automatic hop of the next step fails and kills.
    Frames(2);
    EXPECT_TRUE(gm->isGameOver);
}

TEST_F(Contacts, ASecondFreezerOfTheSameTypeUnfreezes) {
    PlayWith([](LevelData& level) {
        AddObject(level, tpl::kCamFreezer1, 0.0f, 4.0f);
        AddObject(level, tpl::kCamFreezer1, 0.0f, 9.0f);
    });
    ASSERT_GE(FramesUntilY(5.5f), 0);
    ASSERT_TRUE(gm->camFrozenType1);
    ASSERT_TRUE(gm->thingForX);
    EXPECT_TRUE(pc->TeleportEnabled) << "the screen wrap is on while frozen";
    Frames(5);
    EXPECT_NEAR(gm->thingForX->position().y, PlayerPosition().y, 0.2f)
        << "the target keeps the player's height";
    EXPECT_EQ(gm->virtualCamera->Follow.get(), gm->thingForX.get());
    // The second pass has to undo everything the first one set: the flag, the target, the wrap and
    // what the camera follows.
    ASSERT_GE(FramesUntilY(10.5f), 0);
    EXPECT_FALSE(gm->camFrozenType1);
    EXPECT_FALSE(gm->thingForX);
    EXPECT_FALSE(pc->TeleportEnabled);
    EXPECT_EQ(gm->virtualCamera->Follow.get(), player->transform());
}

TEST_F(Contacts, AFreezerOfTheOtherTypeReplacesTheFreeze) {
    PlayWith([](LevelData& level) {
        AddObject(level, tpl::kCamFreezer1, 0.0f, 4.0f);
        AddObject(level, tpl::kCamFreezer2, 0.0f, 9.0f);
    });
    ASSERT_GE(FramesUntilY(5.5f), 0);
    ASSERT_TRUE(gm->camFrozenType1);
    ASSERT_GE(FramesUntilY(10.5f), 0);
    EXPECT_FALSE(gm->camFrozenType1);
    EXPECT_TRUE(gm->camFrozenType2);
    ASSERT_TRUE(gm->thingForX);
    // The freezer sits at 9, so the target is at 9 + 10 = 19. The player is only just past 10.5
    // here, which tells this height from that of a type 1 target, which keeps the player's height.
    EXPECT_NEAR(gm->thingForX->position().y, 19.0f, 1.0f) << "ten units above the freezer";
    EXPECT_TRUE(Shown("UICamUnfreezer"));
    EXPECT_FALSE(gm->virtualCamera->Follow) << "a type 2 freeze follows nothing";
    EXPECT_TRUE(gm->backToDefaultZoom) << "every freezer pass returns to the default zoom";
}

TEST_F(Contacts, AZoomWithALargeRateEndsInOneFrame) {
    struct Case {
        float rate;
        bool endsAtOnce;
    };
    for (const Case c : {Case{100.0f, true}, Case{0.5f, false}}) {
        SCOPED_TRACE(c.rate);
        PlayWith(
            [&](LevelData& level) { AddObject(level, tpl::kZoomObject, 0.0f, 4.0f, Zoom(25.0f, c.rate)); });
        const float start = LensSize();
        ASSERT_GE(FramesUntil([&] { return LensSize() != start; }, 400), 0);
        // changeZoom stays set only while a zoom is running, so at the large rate it is already
        // cleared in the frame that first moved the lens.
        EXPECT_EQ(gm->changeZoom, !c.endsAtOnce);
        if (c.endsAtOnce) {
            EXPECT_FLOAT_EQ(LensSize(), 25.0f);
            EXPECT_FLOAT_EQ(gm->zoomT, 0.0f) << "the progress ends and starts over";
        } else {
            EXPECT_GT(LensSize(), start);
            EXPECT_LT(LensSize(), 25.0f);
            Frames(200);
            EXPECT_FALSE(gm->changeZoom);
            EXPECT_NEAR(LensSize(), 25.0f, 0.01f);
        }
        Frames(1);
        EXPECT_FLOAT_EQ(gm->secondCam->orthographicSize, LensSize()) << "the second camera copies the lens";
    }
}

TEST_F(Contacts, ColourChangersStartNoLerpInPractice) {
    const engine::Color red{1.0f, 0.1f, 0.1f, 1.0f};
    for (const bool practice : {true, false}) {
        SCOPED_TRACE(practice);
        // Set before PlayWith so that the flag is already in place when the scene starts.
        Carrier().isPracticePlay = practice;
        PlayWith([&](LevelData& level) {
            AddObject(level, tpl::kColorChanger, 0.0f, 4.0f, BackgroundTo(red, 0.4f));
        });
        const engine::Color before = gm->backgroundSprite->color;
        ASSERT_GE(FramesUntilY(5.0f), 0);
        EXPECT_EQ(gm->backgroundColor, red) << "the target colour is copied either way";
        EXPECT_EQ(gm->changeColor, !practice);
        // Ten frames are enough for a running change to show: red has to rise by more than 0.3,
        // while in practice the sprite keeps its exact old colour.
        Frames(10);
        if (practice)
            EXPECT_EQ(gm->backgroundSprite->color, before);
        else
            EXPECT_GT(gm->backgroundSprite->color.r, before.r + 0.3f);
    }
}

// A booster passed toggles the boosters and is used up: the booster object itself goes, and
// nothing around it, wherever it sits in the scene. In test play it stays.
TEST_F(Contacts, ABoosterTogglesTheBoostersAndOnlyTheBoosterIsUsedUp) {
    struct Case {
        const char* where;
        bool placedByTheLevel;  // from the level file, under the object holder; else inside "LevelPiece"
        bool testPlay;
    };
    for (const Case& c :
         {Case{"placed by the level", true, false}, Case{"inside other scene content", false, false},
          Case{"in test play", true, true}}) {
        SCOPED_TRACE(c.where);
        PlayWith([&](LevelData& level) {
            if (c.placedByTheLevel) AddObject(level, tpl::kMode4Booster, 0.0f, 4.0f);
            // A bystander far above the booster: the player does not get there during the test, so
            // its absence would mean that the booster's removal took too much with it.
            AddObject(level, tpl::kPulser, 0.0f, 60.0f);
        });
        gm->isTestPlay = c.testPlay;
        GameObject* piece = nullptr;
        GameObject* platform = nullptr;
        if (!c.placedByTheLevel) {
            // A hand-made level part: a booster beside a platform under one scene object.
            piece = world.CreateGameObject("LevelPiece");
            platform = world.CreateGameObject("PiecePlatform", piece->transform());
            platform->transform()->SetPosition({4.0f, 30.0f, 0.0f});
            const GameObject* booster = nullptr;
            // The booster is copied from the manager's own template list under the same name the
            // level-placed cases use, so the cases differ in the parent and not in the object.
            for (const vantorra::ObjBase& entry : gm->objectBaseObjects)
                if (entry.name == tpl::kMode4Booster) booster = entry.objTemplate.get();
            ASSERT_NE(booster, nullptr);
            engine::Instantiate(booster, {0.0f, 4.0f, 0.0f}, 0.0f, piece->transform());
        }
        GameObject* touched = GameObject::FindWithTag("Mode4Booster");
        ASSERT_NE(touched, nullptr);
        // The raw pointer must not be used once the booster is destroyed; the Ref turns false
        // then, which is what the check below reads.
        const engine::Ref<GameObject> booster(touched);
        const engine::Ref<GameObject> boosterParent(touched->transform()->parent()->gameObject());

        ASSERT_GE(FramesUntil([&] { return pc->mode4Boosters; }, 400), 0);
        // Gives the removal a frame to take effect before the references are read.
        Frames(1);
        EXPECT_EQ(static_cast<bool>(booster), c.testPlay) << "outside test play the booster disappears";
        EXPECT_TRUE(boosterParent) << "the object that holds the booster stays";
        EXPECT_NE(GameObject::Find("StuffHolder"), nullptr);
        EXPECT_NE(GameObject::FindWithTag("Pulser"), nullptr) << "other placed objects stay";
        EXPECT_NE(GameObject::Find("Player"), nullptr);
        if (!c.placedByTheLevel) {
            EXPECT_NE(GameObject::Find("LevelPiece"), nullptr);
            EXPECT_NE(GameObject::Find("PiecePlatform"), nullptr);
        }
    }
}

// ---------------------------------------------------------------- the infinite-mode runner

struct CountingModes : vantorra::ModeControllerBase {
    ENGINE_COMPONENT(CountingModes)
   public:
    int changes = 0;
    void changeConMode() override { ++changes; }
};

struct CountingColors : vantorra::SwitcherColorTarget {
    ENGINE_COMPONENT(CountingColors)
   public:
    // Tells the two colour targets on the canvas apart; a new one counts as the infinite run's
    // manager unless the setup changes this.
    Kind kind = Kind::GameManager;
    int changes = 0;
    Kind switcherColorKind() const override { return kind; }
    void ChangeCol() override { ++changes; }
};

class RunnerContacts : public test_support::FrameTest {
   protected:
    // The runner rises through a band tagged `tag`; the "Canvas" carries the given controllers.
    void Run(const char* tag, bool withGameManager, bool withMenu) {
        modes = world.CreateGameObject("ObjectSpawner")->AddComponent<CountingModes>();
        GameObject* canvas = world.CreateGameObject("Canvas");
        // The menu's component is added before the game's, so when both are present the game's
        // cannot be chosen merely for being first on the canvas.
        if (withMenu) {
            menu = canvas->AddComponent<CountingColors>();
            menu->kind = vantorra::SwitcherColorTarget::Kind::MainGameManager;
        }
        if (withGameManager) game = canvas->AddComponent<CountingColors>();
        GameObject* band = world.CreateGameObject("Band");
        band->tag = tag;
        // The band covers y 1.75 to 2.25. Rising from 0 at 5 units per second with radius 0.4, the
        // runner touches it after 1.35 units, about 0.27 s, and leaves it after 2.65 units. It
        // therefore enters once, and one contact should count as one change.
        band->transform()->SetPosition({0.0f, 2.0f, 0.0f});
        band->AddComponent<engine::BoxCollider2D>()->SetSize({10.0f, 0.5f});
        band->GetComponent<engine::BoxCollider2D>()->SetIsTrigger(true);
        GameObject* runner = world.CreateGameObject("Runner");
        auto* body = runner->AddComponent<engine::Rigidbody2D>();
        body->SetGravityScale(0.0f);
        body->SetVelocity({0.0f, 5.0f});
        runner->AddComponent<engine::CircleCollider2D>()->SetRadius(0.4f);
        runner->AddComponent<vantorra::PlayerTriggerCol>();
        Frames(60);
    }
    CountingModes* modes = nullptr;
    // Stays null when Run is told to leave that controller out, so a test may read only the ones
    // it asked for.
    CountingColors* game = nullptr;
    CountingColors* menu = nullptr;
};

TEST_F(RunnerContacts, ASwitcherChangesTheModeAndTheInfiniteRunsColours) {
    Run("Switcher", true, true);
    EXPECT_EQ(modes->changes, 1);
    EXPECT_EQ(game->changes, 1);
    EXPECT_EQ(menu->changes, 0) << "the infinite run's manager is asked first";
}

// With no GameManager target on the canvas the colour change falls to the menu's; game is null
// here and is not read.
TEST_F(RunnerContacts, WithoutAnInfiniteRunTheMenuChangesColour) {
    Run("Switcher", false, true);
    EXPECT_EQ(modes->changes, 1);
    EXPECT_EQ(menu->changes, 1);
}

// The setup is the same as in the first runner test except for the tag, so the tag alone decides
// whether the contact counts.
TEST_F(RunnerContacts, OtherTagsAreIgnored) {
    Run("Zoomer", true, true);
    EXPECT_EQ(modes->changes, 0);
    EXPECT_EQ(game->changes, 0);
}

}  // namespace
}  // namespace run_test
