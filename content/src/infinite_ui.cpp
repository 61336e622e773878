// "Canvas" of the infinite mode: the run manager, the score and high score, the pause button, the
// start panel with its switches, and the pause and game-over panels.
#include <string>

#include "content/infinite_scene.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "infinite/game_manager.h"
#include "infinite_scene.h"
#include "ui_parts.h"

namespace vantorra::content::infinite {

namespace {

using namespace ui_parts;
namespace names = infinity_ui;

// A switch of the start panel bound to one of the run manager's switch operations.
Switch MakeRunSwitch(const char* name, GameObject* parent, float x, const char* onArt, const char* offArt,
                     const char* caption, GameManager* gm, void (GameManager::*operation)()) {
    // The three switches share the row at y -660, so a caller picks only x. The operation takes no
    // arguments and is not told which way to switch: the run manager has to work that out from its
    // own state.
    const Switch made = MakeSwitch(name, parent, {x, -660.0f}, onArt, offArt, caption);
    made.button->onClick.AddListener(gm, operation);
    return made;
}

// Needs the run manager to exist already, since the buttons bind to it and its picture fields are
// filled here. Unlike the pause and game-over panels, this one is left active: the scene opens on
// it with time stopped.
void BuildStartPanel(GameObject* root, GameManager* gm) {
    GameObject* panel = Stretched(names::kMainMenuPnl, root);
    GameObject* glow = Box("TitleGlow", panel, {0.5f, 0.5f}, {900.0f, 300.0f}, {0.0f, 470.0f});
    // The glow is created before the title labels so that they draw over it, and it ignores
    // raycasts because it is decoration and must not catch taps.
    Picture(glow, art::kTitle, Color{kAccent.r, kAccent.g, kAccent.b, 0.3f})->raycastTarget = false;
    Label("TitleTop", panel, "VANTORRA", 64.0f, kDim, {0.5f, 0.5f}, {900.0f, 90.0f}, {0.0f, 580.0f});
    Label("Title", panel, "INFINITY", 180.0f, kAccent, {0.5f, 0.5f}, {1000.0f, 230.0f}, {0.0f, 450.0f});
    Label("Subtitle", panel, "RISE FOREVER. DODGE EVERYTHING.", 42.0f, kTextColor, {0.5f, 0.5f},
          {1000.0f, 70.0f}, {0.0f, 330.0f});
    MakeButton(names::kStartBtn, panel, "icon_play", "START", 0.2f)
        ->onClick.AddListener(gm, &GameManager::startGame);
    MakeButton(names::kStartMenuBtn, panel, "icon_home", "MENU", 1.2f)
        ->onClick.AddListener(gm, &GameManager::actuallyReturnToMenu);
    // The switches stand 250 units apart around the middle: x -250, 0 and 250.
    const Switch music = MakeRunSwitch(names::kMusicBtn, panel, -250.0f, "icon_music", "icon_music_off",
                                       "MUSIC", gm, &GameManager::TurnMusic);
    // The manager keeps both pictures of each switch, on and off; swapping the two assignments
    // would make the switch show the opposite state.
    gm->MusicOnImg = music.on;
    gm->MusicOffImg = music.off;
    const Switch graphics = MakeRunSwitch(names::kGraphicsBtn, panel, 0.0f, art::kIconGraphics,
                                          art::kIconGraphicsOff, "GLOW", gm, &GameManager::TurnGraphics);
    gm->GraphicsOnImg = graphics.on;
    gm->GraphicsOffImg = graphics.off;
    const Switch lights = MakeRunSwitch(names::kLightsBtn, panel, 250.0f, art::kIconLights,
                                        art::kIconLightsOff, "LIGHTS", gm, &GameManager::TurnOnLights);
    gm->LightsOnImg = lights.on;
    gm->LightsOffImg = lights.off;
    Label("HowToFollow", panel, "FOLLOW  -  drag to steer", 40.0f, kDim, {0.5f, 0.5f}, {1000.0f, 60.0f},
          {0.0f, -160.0f});
    Label("HowToZigzag", panel, "ZIGZAG  -  tap to turn", 40.0f, kDim, {0.5f, 0.5f}, {1000.0f, 60.0f},
          {0.0f, -215.0f});
    gm->MainMenuPnl = panel;
}

void BuildPausePanel(GameObject* root, GameManager* gm) {
    GameObject* panel = Panel(names::kPausedPnl, root);
    Label("PausedTitle", panel, "PAUSED", 130.0f, kAccent, {0.5f, 0.5f}, {900.0f, 200.0f}, {0.0f, 520.0f});
    // RESUME runs the same operation as the pause button of the HUD, so pauseGameBtn has to serve
    // both directions.
    MakeButton(names::kResumeBtn, panel, "icon_play", "RESUME", 0.0f)
        ->onClick.AddListener(gm, &GameManager::pauseGameBtn);
    // RESTART calls returnToMenu, as BACK on the game-over panel does, so a change to that
    // operation affects both. Leaving by a MENU button is actuallyReturnToMenu instead.
    MakeButton(names::kRestartBtn, panel, "icon_retry", "RESTART", 1.0f)
        ->onClick.AddListener(gm, &GameManager::returnToMenu);
    MakeButton(names::kPauseMenuBtn, panel, "icon_home", "MENU", 2.0f)
        ->onClick.AddListener(gm, &GameManager::actuallyReturnToMenu);
    // Hidden only once its contents are built; the manager's reference below is what lets it show
    // the panel later.
    panel->SetActive(false);
    gm->PausedPnl = panel;
}

void BuildOverPanel(GameObject* root, GameManager* gm) {
    GameObject* panel = Panel(names::kOverPnl, root);
    Label("OverTitle", panel, "GAME OVER", 130.0f, kDeathRed, {0.5f, 0.5f}, {1000.0f, 200.0f},
          {0.0f, 420.0f});
    // REPLAY has an operation of its own, separate from the returnToMenu behind BACK.
    MakeButton(names::kReplayBtn, panel, "icon_retry", "REPLAY", 0.5f)
        ->onClick.AddListener(gm, &GameManager::replayGame);
    MakeButton(names::kOverBackBtn, panel, "icon_back", "BACK", 1.5f)
        ->onClick.AddListener(gm, &GameManager::returnToMenu);
    MakeButton(names::kOverMenuBtn, panel, "icon_home", "MENU", 2.5f)
        ->onClick.AddListener(gm, &GameManager::actuallyReturnToMenu);
    panel->SetActive(false);
    gm->OverPnl = panel;
}

// The score while running (over the panels, so the game-over panel shows it) and the best score
// on the start panel.
void BuildScores(GameObject* root, GameManager* gm) {
    // This box and the best score's box below both hang from the top centre, at y -190 and -170,
    // and overlap, so they are meant to be shown one at a time.
    GameObject* score = Box(names::kScoreText, root, {0.5f, 1.0f}, {900.0f, 300.0f}, {0.0f, -190.0f});
    Label("ScoreCaption", score, "SCORE", 44.0f, kDim, {0.5f, 1.0f}, {600.0f, 60.0f}, {0.0f, -30.0f});
    gm->scoreTxt = Label(names::kScoreTxt, score, "0", 150.0f, kTextColor, {0.5f, 0.5f}, {900.0f, 200.0f},
                         {0.0f, -20.0f});
    // Two similar names: scoreText is the whole box with its caption, for showing or hiding, while
    // scoreTxt is just the label holding the number. The high score's pair is split the same way.
    gm->scoreText = score;
    GameObject* best = Box(names::kHighScoreText, root, {0.5f, 1.0f}, {900.0f, 220.0f}, {0.0f, -170.0f});
    Label("HighScoreCaption", best, "BEST", 44.0f, kDim, {0.5f, 1.0f}, {600.0f, 60.0f}, {0.0f, -30.0f});
    gm->highScoreTxt =
        Label(names::kHighScoreTxt, best, "0", 110.0f, kGold, {0.5f, 0.5f}, {900.0f, 150.0f}, {0.0f, -20.0f});
    gm->highScoreText = best;
}

}  // namespace

// Creates the manager before any panel, because each builder writes into it. Creation order is
// also drawing order: pause button, then the pause and game-over panels over it, then the scores
// on top. BuildInfinityScene sets the manager's remaining references, such as the runner, camera
// and music, after this returns.
GameManager* BuildInfiniteCanvas() {
    RegisterInfiniteArt();
    GameObject* root = GameObject::Create("Canvas");
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 10;
    auto* gm = root->AddComponent<GameManager>();
    BuildStartPanel(root, gm);
    // Anchored to the top right corner, so the negative offsets move it inwards.
    GameObject* pauseBtn = Box(names::kPauseBtn, root, {1.0f, 1.0f}, {150.0f, 150.0f}, {-110.0f, -110.0f});
    Picture(pauseBtn, "icon_pause", kTextColor);
    pauseBtn->AddComponent<engine::Button>()->onClick.AddListener(gm, &GameManager::pauseGameBtn);
    gm->PauseBtn = pauseBtn;
    BuildPausePanel(root, gm);
    BuildOverPanel(root, gm);
    BuildScores(root, gm);
    // Esc: resume a paused run, pause a running one, leave the game over, leave the start panel.
    AddBackKey(root, {names::kResumeBtn, names::kPauseBtn, names::kOverBackBtn, names::kStartMenuBtn});
    return gm;
}

}  // namespace vantorra::content::infinite
