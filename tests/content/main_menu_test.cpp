// The main menu in the real scene, headless: the colour themes, the graphics settings, the ways
// into the editor and the infinite mode through the carrier's fade, the online buttons, the menu
// music, the panels and the back key, and the carrier kept when the menu is loaded again.

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/editor_scene.h"
#include "content/infinite_scene.h"
#include "content/menu_scene.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/ui_testing.h"
#include "engine/world.h"
#include "infinite/game_manager.h"
#include "infinite/infinite_random.h"
#include "infinite/mode_controller.h"
#include "infinite/object_spawner.h"
#include "infinite/palette.h"
#include "infinite/player_con.h"
#include "menu_scene_fixture.h"
#include "play/player_trigger_col.h"
#include "shell/canvas_preserver.h"
#include "shell/link_opener.h"
#include "shell/main_game_manager.h"
#include "shell/pref_keys.h"

namespace menu_test {
namespace {

using engine::GameObject;
using engine::SceneManager;
namespace keys = vantorra::keys;
namespace ui = vantorra::content::menu_ui;

// Loads the real menu scene, presses its buttons by object name, and checks the panels, stored
// preferences, render settings and active scene that result. Preferences that a start should read
// are written before Load(), because the menu takes them up while it opens. A press takes effect
// at once in some cases and over the next frames in others, so many checks step the world first.
// The carrier outlives a scene change but the menu's controller does not, so tests that reload
// fetch the controller again. Themes count from 1 and the palette table from 0, hence the minus
// one here.
engine::Color ThemeColor(int theme, vantorra::PaletteEntry entry) {
    return *vantorra::ParseHtmlColor("#" +
                                     vantorra::InfinitePalettes()[theme - 1][static_cast<size_t>(entry)]);
}

engine::Color SpriteColor(GameObject* go) { return go->GetComponent<engine::SpriteRenderer>()->color; }

// ---------------------------------------------------------------- themes

TEST_F(MenuScene, EveryOpeningShowsThemeOneOrTwoOnTheFloorAndWalls) {
    std::set<int> seen;
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        // The seed has to be set before Load(), because the theme is drawn while the menu opens.
        // Sixteen different seeds give both themes the chance to appear, which the set confirms
        // after the loop.
        vantorra::InfiniteRandom::InitState(seed);
        Load();
        ASSERT_TRUE(menu->randomColor == 1 || menu->randomColor == 2) << "seed " << seed;
        EXPECT_EQ(menu->prevRandColor, menu->randomColor);
        seen.insert(menu->randomColor);
        // Shown at once, before the spawner's first colour event.
        EXPECT_EQ(SpriteColor(Object("Floor")),
                  ThemeColor(menu->randomColor, vantorra::PaletteEntry::Ground));
        EXPECT_EQ(SpriteColor(Object("LeftWall")),
                  ThemeColor(menu->randomColor, vantorra::PaletteEntry::Wall));
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2}));
}

TEST_F(MenuScene, ASwitcherPassGivesTheOtherThemeUnlessTheSecondDrawRepeats) {
    Load();
    int changed = 0, kept = 0;
    // With a repeat chance of one in four, 400 passes give about 100 repeats with a standard
    // deviation near 8.7. The bounds of 60 and 140 are more than four deviations away, so chance
    // alone hardly ever fails the test.
    for (int i = 0; i < 400; ++i) {
        const int before = menu->randomColor;
        menu->ChangeCol();
        ASSERT_TRUE(menu->randomColor == 1 || menu->randomColor == 2);
        ASSERT_EQ(menu->prevRandColor, menu->randomColor);
        (menu->randomColor == before ? kept : changed)++;
    }
    // A repeat needs two draws of the old theme in a row: about one pass in four.
    EXPECT_GT(kept, 60);
    EXPECT_LT(kept, 140);
    // The theme is applied: the spawned obstacles take its obstacle colour.
    Seconds(6.0);
    // The theme may change during the six seconds, so the loop below compares with the theme
    // number as it is now, not with one remembered from before the wait.
    menu->SetColor();
    // Entries whose object is gone or that carry no sprite are skipped, so the count is needed to
    // show that at least one obstacle was really compared.
    size_t painted = 0;
    for (const auto& ref : spawner->obstacleSpawnedList)
        if (GameObject* go = ref.get())
            if (auto* sprite = go->GetComponent<engine::SpriteRenderer>()) {
                EXPECT_EQ(sprite->color, ThemeColor(menu->randomColor, vantorra::PaletteEntry::Obstacle));
                ++painted;
            }
    EXPECT_GT(painted, 0u) << "the background run spawns obstacles";
}

TEST_F(MenuScene, TheBackgroundRunRisesSpawnsAndChangesThemeAtSwitchers) {
    Load();
    GameObject* mover = Object("Mover");
    const float startY = mover->transform()->position().y;
    Seconds(2.0);
    // Two seconds at 5 units a second make 10 units; the 0.2 allows for 0.04 s of timing
    // difference.
    EXPECT_NEAR(mover->transform()->position().y - startY, 10.0f, 0.2f) << "5 units a second";
    EXPECT_FALSE(spawner->spwndObjList.empty());
    // The switcher contact reaches the menu's controller, and a switcher in the mover's way is
    // passed once a mode switch is due.
    auto* contact = mover->GetComponent<vantorra::PlayerTriggerCol>();
    EXPECT_EQ(contact->mainGameManager.get(), menu);
    // The contact component can report to a run manager or to the menu's controller. In the menu
    // only the second is set, so the first must stay null.
    EXPECT_EQ(contact->gameManager.get(), nullptr);
    auto* modes = Object("ObjectSpawner")->GetComponent<vantorra::ModeController>();
    // The limit of 6000 frames is 100 s at 60 frames a second. The wait ends as soon as the mode
    // is no longer 1.
    const int frames = FramesUntil([&] { return modes->controlMode != 1; }, 6000);
    EXPECT_GT(frames, 0) << "within 100 s a mode switch is due and its switcher is passed";
    EXPECT_TRUE(menu->isNotPaused);
}

// ---------------------------------------------------------------- graphics settings

TEST_F(MenuScene, QualityLevelsSetTheRenderScaleAreStoredAndMarked) {
    struct Case {
        int level;
        float scale;
    };
    // Levels 0 to 4 each have their own scale. The last two cases are out of range: 7 and -1 both
    // render at 1.0, yet the stored number is left as it was.
    for (const Case c : {Case{0, 0.2f}, Case{1, 0.5f}, Case{2, 1.0f}, Case{3, 1.5f}, Case{4, 2.0f},
                         Case{7, 1.0f}, Case{-1, 1.0f}}) {
        keys::Set(keys::FirstTime, 1);       // not a first start: the stored level is used as it is
        keys::Set(keys::NeverShowPopUp, 1);  // no rating prompt over the menu at the seventh opening
        keys::Set(keys::URPQuality, c.level);
        Load();
        EXPECT_FLOAT_EQ(engine::RenderSettings::renderScale, c.scale) << "level " << c.level;
        EXPECT_EQ(keys::Get(keys::URPQuality), c.level);
        for (int marker = 0; marker < 5; ++marker)
            EXPECT_EQ(Shown(ui::kQualityMarker + std::to_string(marker)), false) << "settings are closed";
        ASSERT_TRUE(Click(ui::kSettingsBtn));
        // For 7 and -1 the comparison is false for all five markers, so an unknown level shows no
        // mark.
        for (int marker = 0; marker < 5; ++marker)
            EXPECT_EQ(Shown(ui::kQualityMarker + std::to_string(marker)), marker == c.level)
                << "level " << c.level << ", marker " << marker;
    }
}

TEST_F(MenuScene, AFirstStartRendersAtHalfScaleWithPostProcessingAndTheButtonsChangeBoth) {
    Load();
    // The test stores nothing before Load(), so the values of a first start apply; level 1 means
    // scale 0.5.
    EXPECT_FLOAT_EQ(engine::RenderSettings::renderScale, 0.5f) << "first-run quality 1";
    engine::Camera* camera = Object("Main Camera")->GetComponent<engine::Camera>();
    EXPECT_TRUE(camera->renderPostProcessing);
    ASSERT_TRUE(Click(ui::kSettingsBtn));
    EXPECT_TRUE(Shown(ui::kGraphicsIndicator));

    // One press has to change the camera, the stored value and the indicator together, and the
    // second press has to bring all three back.
    ASSERT_TRUE(Click(ui::kPostProcessBtn));
    EXPECT_FALSE(camera->renderPostProcessing);
    EXPECT_EQ(keys::Get(keys::PostProcess), 0);
    EXPECT_FALSE(Shown(ui::kGraphicsIndicator));
    ASSERT_TRUE(Click(ui::kPostProcessBtn));
    EXPECT_TRUE(camera->renderPostProcessing);
    EXPECT_EQ(keys::Get(keys::PostProcess), 1);

    // The button and marker names end in the level number, so "3" selects scale 1.5. The mark must
    // move: the one at level 1 goes when the one at level 3 appears.
    ASSERT_TRUE(Click(ui::kQualityBtn + std::string("3")));
    EXPECT_FLOAT_EQ(engine::RenderSettings::renderScale, 1.5f);
    EXPECT_EQ(keys::Get(keys::URPQuality), 3);
    EXPECT_TRUE(Shown(ui::kQualityMarker + std::string("3")));
    EXPECT_FALSE(Shown(ui::kQualityMarker + std::string("1")));
}

TEST_F(MenuScene, PostProcessingOffIsKeptForTheNextOpening) {
    // Marks the start as a later one, so that first-run values do not replace the 0 stored on the
    // next line.
    keys::Set(keys::FirstTime, 1);
    keys::Set(keys::PostProcess, 0);
    Load();
    EXPECT_FALSE(Object("Main Camera")->GetComponent<engine::Camera>()->renderPostProcessing);
    EXPECT_EQ(keys::Get(keys::PostProcess), 0);
}

// ---------------------------------------------------------------- scene changes

// The editor scene, where the game has none yet: an empty scene of that name.
TEST_F(MenuScene, TheEditorLoadsOnlyOnceTheCoverIsComplete) {
    Load();
    ASSERT_TRUE(Click(ui::kEditorBtn));
    EXPECT_TRUE(Shown(ui::kEditorBtnPnl));
    EXPECT_FALSE(Shown(ui::kMainMenuPnl));
    ASSERT_TRUE(Click(ui::kNewLevelBtn));
    // The press only records the request and starts the fade; the menu scene is still active at
    // this point.
    EXPECT_TRUE(menu->enterEditor);
    int frames = 0;
    // Stepping one frame at a time lets every frame before the change be checked. In stage 1 the
    // cover must still be partly transparent, while stage 2 may already have it complete. The cap
    // of 600 frames ends the loop if the scene never changes, and the assert after it then fails.
    while (world.activeScene() == vantorra::content::kMenuScene && frames < 600) {
        EXPECT_TRUE(carrier->fadeStage == 1 || carrier->fadeStage == 2) << "frame " << frames;
        if (carrier->fadeStage == 1) {
            EXPECT_LT(carrier->coverAlpha(), 1.0f) << "frame " << frames;
        }
        Frames(1);
        ++frames;
    }
    ASSERT_EQ(world.activeScene(), vantorra::kEditorScene);
    // At 60 frames a second 0.4 s is 24 frames, so 22 to 26 are accepted.
    EXPECT_NEAR(frames, 0.4 / kFrame, 2.0) << "the cover takes 0.4 s";
    EXPECT_FLOAT_EQ(carrier->coverAlpha(), 1.0f) << "loaded under a complete cover";
    EXPECT_FALSE(carrier->canvas->activeSelf()) << "nothing of the menu over the editor";
    EXPECT_TRUE(Shown(vantorra::content::editor_scene::kHomeBtn)) << "the editor is up";
    // The carrier uncovers the new scene.
    Seconds(1.0);
    EXPECT_EQ(carrier->fadeStage, 0);
    EXPECT_FLOAT_EQ(carrier->coverAlpha(), 0.0f);
}

TEST_F(MenuScene, TheInfiniteModeEnteredFromTheMenuFindsItsOwnRunManagerAndComesBack) {
    Load();
    // Remembered so that the carrier found after the return can be compared with this one.
    vantorra::CanvasPreserver* first = carrier;
    ASSERT_TRUE(Click(ui::kInfiniteBtn));
    // One second is enough for the 0.4 s cover and the scene change behind it.
    Seconds(1.0);
    ASSERT_EQ(world.activeScene(), vantorra::content::kInfinityScene);
    // The carrier's canvas is not the scene's "Canvas": the runner reaches the run manager.
    GameObject* runner = Object("Player");
    ASSERT_NE(runner, nullptr);
    EXPECT_NE(runner->GetComponent<vantorra::PlayerCon>()->gameManager.get(), nullptr);

    // Calls the return directly, without going through the run's own panels. The frame after it
    // carries out the scene change.
    Object("Canvas")->GetComponent<vantorra::GameManager>()->actuallyReturnToMenu();
    Frames(1);
    ASSERT_EQ(world.activeScene(), vantorra::content::kMenuScene);
    Frames(1);
    EXPECT_EQ(vantorra::CanvasPreserver::instance(), first) << "the first carrier stays";
    // Counted over all objects, because a lookup by name would give one holder and hide a second
    // one brought in by the reloaded menu.
    size_t holders = 0;
    for (GameObject* go : world.objects())
        if (go->name == "CanvasHolder") ++holders;
    EXPECT_EQ(holders, 1u);
    EXPECT_TRUE(first->canvas->activeSelf());
    // The time scale is global and outlives the scene, so a value left over from the run would
    // slow or stop the menu.
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
    // The carrier's panels work with the new menu.
    menu = vantorra::MainGameManager::Find();
    ASSERT_TRUE(Click(ui::kPlayBtn));
    EXPECT_TRUE(Shown(ui::kLvlSelectPnl));
    ASSERT_TRUE(Click(ui::kLvlSelectBackBtn));
    EXPECT_FALSE(Shown(ui::kLvlSelectPnl));
    EXPECT_TRUE(Shown(ui::kMainMenuPnl));
}

TEST_F(MenuScene, AMenuLoadedWithTheLevelSelectionOpenComesBackToIt) {
    Load();
    ASSERT_TRUE(Click(ui::kPlayBtn));
    world.LoadSceneNow(vantorra::content::kMenuScene);  // back from a level started from the list
    Frames(1);
    // The old controller went away with its scene, so the fixture's pointer must be fetched again
    // before it is read.
    menu = vantorra::MainGameManager::Find();
    EXPECT_TRUE(menu->isInLvlSelect);
    EXPECT_TRUE(Shown(ui::kLvlSelectPnl));
    EXPECT_FALSE(Shown(ui::kMainMenuPnl));
    ASSERT_TRUE(Click(ui::kLvlSelectBackBtn));
    EXPECT_TRUE(Shown(ui::kMainMenuPnl));
}

TEST_F(MenuScene, EveryMenuStartResetsTheAttemptCounter) {
    // Any number but 0 would do here; it only has to be there before the menu starts.
    keys::Set(keys::inLevelCounter, 12);
    Load();
    EXPECT_EQ(keys::Get(keys::inLevelCounter), 0);
}

// ---------------------------------------------------------------- online, music, links

TEST_F(MenuScene, TheOnlineButtonsArePressableOnlyWhileSignedIn) {
    Load();
    Frames(2);  // no games service here: the sign-in fails
    EXPECT_EQ(keys::Get(keys::Logged), 0);
    EXPECT_FALSE(Shown(ui::kIndicatorImg));
    ASSERT_TRUE(Click(ui::kPlayBtn));
    EXPECT_EQ(engine::ui_testing::Label(ui::kSignInTxt), "Login failed");
    // A false result is the expected one: the button is there but cannot be pressed, and so its
    // panel stays closed.
    EXPECT_FALSE(Click(ui::kOnlineLvlsBtn));
    EXPECT_FALSE(Click(ui::kSavedLvlsBtn));
    EXPECT_FALSE(Shown(ui::kOnlineLvlsPnl));

    // Writing the preference takes the place of a real sign-in. The menu follows the stored value
    // as it runs, so one frame is enough to switch the buttons on or off.
    keys::Set(keys::Logged, 1);
    Frames(1);
    EXPECT_TRUE(Click(ui::kOnlineLvlsBtn));
    EXPECT_TRUE(Shown(ui::kOnlineLvlsPnl));
    keys::Set(keys::Logged, 0);
    Frames(1);
    EXPECT_FALSE(menu->MyUploadsBtn->interactable);
}

TEST_F(MenuScene, TheMenuMusicIsSilentWhileTheSwitchIsOff) {
    Load();
    engine::AudioSource* music = Object("MenuMusic")->GetComponent<engine::AudioSource>();
    EXPECT_FLOAT_EQ(music->volume, 0.5f);
    EXPECT_TRUE(Shown(std::string(ui::kMusicBtn) + "OnImg"));
    ASSERT_TRUE(Click(ui::kMusicBtn));
    // The stored value is 1 when the music is off, the reverse of what an on/off switch suggests.
    EXPECT_EQ(keys::Get(keys::musicMem), 1);
    Frames(1);
    EXPECT_FLOAT_EQ(music->volume, 0.0f);
    EXPECT_FALSE(Shown(std::string(ui::kMusicBtn) + "OnImg"));
    EXPECT_TRUE(Shown(std::string(ui::kMusicBtn) + "OffImg"));
    // The longer wait shows that the volume stays at 0 and does not creep back after the first
    // silent frame.
    Seconds(1.0);
    EXPECT_FLOAT_EQ(music->volume, 0.0f);
    ASSERT_TRUE(Click(ui::kMusicBtn));
    Frames(1);
    EXPECT_FLOAT_EQ(music->volume, 0.5f);
}

TEST_F(MenuScene, TheLinksOpenTheirConfiguredPagesWithThePlatformsOpener) {
    auto links = std::make_shared<vantorra::RecordingLinkOpener>();
    // Installed before any button is pressed, so that addresses are recorded and no browser opens.
    vantorra::SetLinkOpener(links);
    Load();
    ASSERT_TRUE(Click(ui::kYouTubeBtn));
    ASSERT_TRUE(Click(ui::kTwitterBtn));
    menu->videoChannelUrl = "file:///etc/passwd";  // a bad configuration opens nothing
    menu->GoToYoutTube();
    // The opener is global and must not reach later tests. The local shared pointer keeps the
    // recorder alive for the comparison below.
    vantorra::SetLinkOpener(nullptr);
    // Comparing the whole list checks the order too, and a third entry from the bad address would
    // make it fail.
    EXPECT_EQ(links->opened,
              (std::vector<std::string>{vantorra::kVideoChannelUrl, vantorra::kSocialPageUrl}));
}

// ---------------------------------------------------------------- pointers and the back key

// A desktop touch screen presses the menu's buttons as the mouse does: SDL's finger events (in
// fractions of the window) and mouse events (in window pixels) reach the same button.
TEST_F(MenuScene, ATouchScreenAndTheMousePressTheSameButtons) {
    Load();
    engine::InputSystem& input = engine::InputSystem::Current();
    const engine::Vector2 play = engine::ui_testing::CenterOf(ui::kPlayBtn);
    const float w = static_cast<float>(engine::Screen::width), h = static_cast<float>(engine::Screen::height);
    for (const Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
        SDL_Event finger{};
        finger.type = type;
        // The ids are arbitrary but must be the same in the down and up events, so that both
        // belong to one finger.
        finger.tfinger.touchId = 3;
        finger.tfinger.fingerId = 11;
        finger.tfinger.x = play.x / w;
        // The interface counts y upwards from the bottom and SDL downwards from the top. With a
        // height of 960, a button at y 720 becomes 1 - 0.75 = 0.25.
        finger.tfinger.y = 1.0f - play.y / h;
        ASSERT_TRUE(input.HandleSdlEvent(finger));
    }
    // The press and release arrive with no frame between them, and the frames run here must still
    // turn them into a click.
    Frames(2);
    EXPECT_TRUE(Shown(ui::kLvlSelectPnl)) << "the finger pressed PLAY";

    const engine::Vector2 back = engine::ui_testing::CenterOf(ui::kLvlSelectBackBtn);
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event mouse{};
        mouse.type = type;
        mouse.button.button = SDL_BUTTON_LEFT;
        mouse.button.x = static_cast<Sint32>(back.x);
        // The same flip in whole pixels: a height of 960 and y 720 give 240. The cast drops less
        // than a pixel, which does not matter at a button's centre.
        mouse.button.y = static_cast<Sint32>(h - back.y);
        ASSERT_TRUE(input.HandleSdlEvent(mouse));
    }
    Frames(2);
    EXPECT_FALSE(Shown(ui::kLvlSelectPnl)) << "the mouse pressed BACK";
    EXPECT_TRUE(Shown(ui::kMainMenuPnl));
}

TEST_F(MenuScene, EscGoesBackOnePanelAtATime) {
    Load();
    ASSERT_TRUE(Click(ui::kSettingsBtn));
    ASSERT_TRUE(Click(ui::kAppearanceBtn));
    EXPECT_TRUE(Shown(ui::kAppearancePnl));
    // Appearance was opened from the settings, so the first Escape must uncover the settings and
    // only the second the main panel.
    Escape();
    EXPECT_FALSE(Shown(ui::kAppearancePnl));
    EXPECT_TRUE(Shown(ui::kSettingsPnl));
    Escape();
    EXPECT_FALSE(Shown(ui::kSettingsPnl));
    EXPECT_TRUE(Shown(ui::kMainMenuPnl));

    ASSERT_TRUE(Click(ui::kEditorBtn));
    ASSERT_TRUE(Click(ui::kMyLevelsBtn));
    EXPECT_TRUE(Shown(ui::kMyLevelsPnl));
    EXPECT_FALSE(Shown(ui::kEditorBtnPnl));
    // My levels replaced the editor panel instead of covering it, so Escape has to show that panel
    // again.
    Escape();
    EXPECT_TRUE(Shown(ui::kEditorBtnPnl));
    Escape();
    EXPECT_TRUE(Shown(ui::kMainMenuPnl));

    // On the main panel: the quit question, and Esc again stays.
    Escape();
    EXPECT_TRUE(Shown(ui::kQuitPnl));
    Escape();
    EXPECT_FALSE(Shown(ui::kQuitPnl));
    // Closing the question with Escape must not count as agreeing to quit.
    EXPECT_FALSE(engine::Application::quitRequested);
    Escape();
    ASSERT_TRUE(Click(ui::kExitBtn));
    EXPECT_TRUE(engine::Application::quitRequested);
    // The request is a global flag, so it is cleared here to keep it from reaching later tests.
    engine::Application::quitRequested = false;
}

TEST_F(MenuScene, EscDoesNothingWhileTheCoverIsOn) {
    Load();
    menu->GoToEditor();
    // Three frames are well inside the 0.4 s that the cover takes, so the key arrives during the
    // fade. On the uncovered main panel the same key would open the quit question.
    Frames(3);
    Escape();
    EXPECT_FALSE(Shown(ui::kQuitPnl));
}

}  // namespace
}  // namespace menu_test
