// The scene carrier: one surviving instance with its carried choice, the fade on unscaled time,
// the cover swallowing presses, the click sound's volume rule, the level-list calls.
#include "shell/canvas_preserver.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/ui_testing.h"
#include "engine/world.h"
#include "shell/level_list_view.h"
#include "shell/pref_keys.h"
#include "shell_test_support.h"

namespace {

using engine::GameObject;
using engine::SceneManager;
using engine::Time;
using vantorra::CanvasPreserver;
using vantorra::LevelListKind;
namespace keys = vantorra::keys;

constexpr double kFrame = 1.0 / 64.0;  // exact in binary, so fade times land on frames

int gMenuPresses = 0;

struct MenuButtonTarget : engine::Component {
    ENGINE_COMPONENT(MenuButtonTarget)
   public:
    void Pressed() { ++gMenuPresses; }
};

// A level list as the browser provides it.
struct FakeList : engine::Component, vantorra::LevelListView {
    ENGINE_COMPONENT(FakeList)
   public:
    explicit FakeList(LevelListKind k = LevelListKind::BuiltIn) : kind(k) {}
    LevelListKind kind;
    int reloads = 0;
    LevelListKind levelListKind() const override { return kind; }
    void ReloadLevelList() override { ++reloads; }
};

// The menu scene: the carrier and, on its canvas, a full-screen button.
void BuildMenu() {
    CanvasPreserver* carrier = vantorra::BuildCanvasHolder(
        {.fadeTime = 2.0f,
         .delay = 0.3f,
         .clickClip = engine::AudioClip::FromSamples("Click", std::vector<float>(100, 0.2f), 1, 1000)});
    auto* button = GameObject::Create("PlayBtn", carrier->canvas->transform());
    button->AddComponent<engine::RectTransform>()->Stretch();
    auto* image = button->AddComponent<engine::Image>();
    auto* control = button->AddComponent<engine::Button>();
    control->targetGraphic = image;
    control->onClick.AddListener(button->AddComponent<MenuButtonTarget>(), &MenuButtonTarget::Pressed);
}

class CarrierTest : public shell_test::ShellTest {
   protected:
    static void SetUpTestSuite() {
        SceneManager::Register("MainMenu", BuildMenu);
        SceneManager::Register("CarrierTest.Level", [] { GameObject::Create("LevelThing"); });
    }
    CarrierTest() {
        gMenuPresses = 0;
        world.LoadSceneNow("MainMenu");
        world.Step(kFrame);  // the carrier's start-up
        carrier = CanvasPreserver::instance();
    }
    ~CarrierTest() override { Time::timeScale = 1.0f; }

    void StepFor(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5); i < n; ++i) world.Step(kFrame);
    }

    CanvasPreserver* carrier = nullptr;
};

TEST_F(CarrierTest, FirstCarrierSurvivesTheMenuLoadedAgainWithItsChoice) {
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(CanvasPreserver::Find(), carrier);
    EXPECT_EQ(keys::Get(keys::FirstTime), 1);  // start-up wrote the first-run values
    engine::Ref<GameObject> menuCanvas = carrier->canvas.get();
    carrier->levelName = "Neon Climb";
    carrier->musicName = "Neon";
    carrier->baseColor = {0.2f, 0.4f, 0.6f, 1.0f};
    carrier->whichBackground = 2;
    carrier->isPracticePlay = true;
    carrier->isPracticeManual = true;
    carrier->isEditLevel = true;

    SceneManager::LoadScene("CarrierTest.Level");
    world.Step(kFrame);
    EXPECT_EQ(world.activeScene(), "CarrierTest.Level");
    EXPECT_EQ(CanvasPreserver::instance(), carrier);

    SceneManager::LoadScene("MainMenu");
    world.Step(kFrame);  // the new scene is built
    world.Step(kFrame);  // its carrier starts, finds the first and removes itself
    world.Step(kFrame);
    auto carriers = world.FindObjectsOfType<CanvasPreserver>(true);
    ASSERT_EQ(carriers.size(), 1u);
    EXPECT_EQ(carriers[0], carrier);
    EXPECT_EQ(CanvasPreserver::instance(), carrier);
    EXPECT_EQ(GameObject::Find("CanvasHolder"), carrier->gameObject());
    EXPECT_TRUE(menuCanvas);
    EXPECT_EQ(carrier->canvas.get(), menuCanvas.get());
    EXPECT_EQ(carrier->levelName, "Neon Climb");
    EXPECT_EQ(carrier->musicName, "Neon");
    EXPECT_EQ(carrier->baseColor.b, 0.6f);
    EXPECT_EQ(carrier->whichBackground, 2);
    EXPECT_TRUE(carrier->isPracticePlay);
    EXPECT_TRUE(carrier->isPracticeManual);
    EXPECT_TRUE(carrier->isEditLevel);
    EXPECT_EQ(world.FindObjectsOfType<engine::Button>().size(), 1u);  // the second menu's went with it
}

class CarrierFade : public CarrierTest, public ::testing::WithParamInterface<float> {};

// fadeTime 2, delay 0.3: covered after 0.5 s, stays 0.3 s, clear 0.5 s later, whatever the
// time scale. The caller loads the next scene while the stage is 2.
TEST_P(CarrierFade, CoversHoldsAndUncoversOnUnscaledTime) {
    Time::timeScale = GetParam();
    carrier->StartFade();
    StepFor(0.25);
    EXPECT_EQ(carrier->fadeStage, 1);
    EXPECT_NEAR(carrier->coverAlpha(), 0.5f, 1e-4f);
    StepFor(0.25 - kFrame);
    EXPECT_EQ(carrier->fadeStage, 1);
    world.Step(kFrame);  // 0.5 s
    EXPECT_EQ(carrier->coverAlpha(), 1.0f);
    ASSERT_EQ(carrier->fadeStage, 2);

    SceneManager::LoadScene("CarrierTest.Level");
    StepFor(0.3 - kFrame);  // held covered for the delay (within one frame)
    EXPECT_EQ(world.activeScene(), "CarrierTest.Level");
    EXPECT_EQ(carrier->coverAlpha(), 1.0f);
    EXPECT_EQ(carrier->fadeStage, 2);
    StepFor(2 * kFrame + 0.25);
    EXPECT_NEAR(carrier->coverAlpha(), 0.5f, 2 * 2 * kFrame);
    StepFor(0.25);
    EXPECT_EQ(carrier->fadeStage, 0);
    EXPECT_EQ(carrier->coverAlpha(), 0.0f);
    EXPECT_EQ(carrier->delayer, carrier->delay);

    // A second fade runs the same way (the countdown was refilled).
    carrier->StartFade();
    StepFor(0.5);
    EXPECT_EQ(carrier->fadeStage, 2);
    StepFor(0.3 + 0.5 + 2 * kFrame);
    EXPECT_EQ(carrier->fadeStage, 0);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, CarrierFade, ::testing::Values(1.0f, 0.0f, 0.25f));

TEST_F(CarrierTest, CoverSwallowsPressesWhileCovering) {
    EXPECT_TRUE(engine::ui_testing::Click("PlayBtn"));
    EXPECT_EQ(gMenuPresses, 1);

    carrier->StartFade();
    StepFor(0.125);  // covering, alpha 0.25
    EXPECT_FALSE(engine::ui_testing::Click("PlayBtn"));
    StepFor(0.5);  // covered
    EXPECT_EQ(carrier->fadeStage, 2);
    EXPECT_FALSE(engine::ui_testing::Click("PlayBtn"));
    EXPECT_EQ(gMenuPresses, 1);

    StepFor(0.5);  // uncovering: the cover lets presses through again
    EXPECT_EQ(carrier->fadeStage, 2);
    EXPECT_GT(carrier->coverAlpha(), 0.0f);
    EXPECT_TRUE(engine::ui_testing::Click("PlayBtn"));
    StepFor(0.5);
    EXPECT_EQ(carrier->fadeStage, 0);
    EXPECT_TRUE(engine::ui_testing::Click("PlayBtn"));
    EXPECT_EQ(gMenuPresses, 3);
}

// A caller may start a fade at any time, also while the last one is uncovering: the new fade
// covers the screen again, holds it for the whole delay and swallows presses until it clears.
TEST_F(CarrierTest, AFadeRestartedWhileUncoveringHoldsTheCoverAgain) {
    carrier->StartFade();
    StepFor(0.5 + 0.3 + 0.125);  // covered, held, a quarter uncovered
    ASSERT_EQ(carrier->fadeStage, 2);
    ASSERT_LT(carrier->coverAlpha(), 1.0f);
    ASSERT_LT(carrier->delayer, 0.0f);

    carrier->StartFade();
    StepFor(0.5);
    ASSERT_EQ(carrier->fadeStage, 2);
    EXPECT_EQ(carrier->coverAlpha(), 1.0f);
    for (int frame = 0; frame * kFrame < 0.3 - kFrame; ++frame) {
        world.Step(kFrame);
        EXPECT_EQ(carrier->coverAlpha(), 1.0f) << "held frame " << frame;
        EXPECT_FALSE(engine::ui_testing::Click("PlayBtn")) << "held frame " << frame;
    }
    EXPECT_EQ(gMenuPresses, 0);
    StepFor(2 * kFrame + 0.25);
    EXPECT_NEAR(carrier->coverAlpha(), 0.5f, 2 * 2 * kFrame);
    EXPECT_TRUE(engine::ui_testing::Click("PlayBtn"));
    StepFor(0.25 + kFrame);
    EXPECT_EQ(carrier->fadeStage, 0);
    EXPECT_EQ(carrier->delayer, carrier->delay);
}

TEST_F(CarrierTest, ClickVolumeFollowsTheMusicSwitch) {
    engine::AudioSource* click = carrier->clickSound.get();
    ASSERT_NE(click, nullptr);
    keys::Set(keys::musicMem, 1);
    world.Step(kFrame);
    carrier->PlayClickSound();
    EXPECT_TRUE(click->isPlaying());
    EXPECT_EQ(click->volume, 0.0f);  // silent

    carrier->MusicBtn();
    EXPECT_EQ(keys::Get(keys::musicMem), 0);
    world.Step(kFrame);
    EXPECT_FLOAT_EQ(click->volume, 0.6f);

    keys::Set(keys::musicMem, 7);  // never written by the game: the button and the volume keep still
    carrier->MusicBtn();
    world.Step(kFrame);
    EXPECT_EQ(keys::Get(keys::musicMem), 7);
    EXPECT_FLOAT_EQ(click->volume, 0.6f);

    // The click restarts from its beginning.
    keys::Set(keys::musicMem, 0);
    carrier->PlayClickSound();
    world.Step(kFrame);
    carrier->PlayClickSound();
    EXPECT_EQ(click->time(), 0.0f);
}

TEST_F(CarrierTest, CoverRendersWithTheSceneMainCamera) {
    auto* cam = world.CreateGameObject("Main Camera")->AddComponent<engine::Camera>();
    world.Step(kFrame);
    auto* coverCanvas = carrier->realCrossFadeCanvas->GetComponent<engine::Canvas>();
    EXPECT_EQ(coverCanvas->worldCamera.get(), cam);
    engine::Destroy(cam->gameObject());
    world.Step(kFrame);
    world.Step(kFrame);
    EXPECT_EQ(coverCanvas->worldCamera.get(), nullptr);
}

TEST_F(CarrierTest, LevelListsAreReloadedWhenTheyExist) {
    carrier->LoadLvls();  // no lists yet: nothing happens
    carrier->LoadCustomLvls();
    carrier->LoadImportedLvls();

    auto* panel = GameObject::Create("LvlSelectPnl", carrier->canvas->transform());
    auto* builtIn = panel->AddComponent<FakeList>(LevelListKind::BuiltIn);
    auto* custom = panel->AddComponent<FakeList>(LevelListKind::Custom);
    auto* imported = GameObject::Create("Imported")->AddComponent<FakeList>(LevelListKind::Imported);
    panel->SetActive(false);  // a hidden panel's lists are found too

    carrier->LoadLvls();
    carrier->LoadCustomLvls();
    carrier->LoadCustomLvls();
    EXPECT_EQ(builtIn->reloads, 1);
    EXPECT_EQ(custom->reloads, 2);
    EXPECT_EQ(imported->reloads, 0);
    EXPECT_EQ(carrier->lvlManager.get(), builtIn);

    // A reference set in the scene wins over the look-up.
    auto* other = world.CreateGameObject("OtherImported")->AddComponent<FakeList>(LevelListKind::Imported);
    carrier->lvlManagerImported = other;
    carrier->LoadImportedLvls();
    EXPECT_EQ(other->reloads, 1);
    EXPECT_EQ(imported->reloads, 0);
}

}  // namespace
