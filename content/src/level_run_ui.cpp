// "GameCanvas" of the level scenes: the run controller, the pause button and attempt counter, the
// pause panel with its three variants, the game-over, completion and confirmation panels, the
// camera unfreezer, the death fade image, the ending sequence and the panel that says there is no
// level to play.
#include <functional>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/sprite.h"
#include "engine/ui.h"
#include "level_run_rig.h"
#include "play/in_game_manager.h"
#include "ui_parts.h"

namespace vantorra::content::level_run {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

namespace {

using namespace ui_parts;

// The percentage and bar of the game-over and completion panels.
struct ProgressDisplay {
    // Starts as "0%", in step with the empty fill. BuildGameCanvas passes both pointers on to the
    // run controller; this code does not touch them again.
    engine::Text* text;
    engine::Image* fill;
};
// Builds the bar in two layers, a half-transparent outline and a coloured fill stretched over it,
// with the percentage as a label above. `prefix` keeps the object names of the two end panels
// apart: "Over" gives "OverProgressBar", "Complete" gives "CompleteProgressBar".
ProgressDisplay MakeProgress(const std::string& prefix, GameObject* panel, Color color) {
    GameObject* bar = Box(prefix + "ProgressBar", panel, {0.5f, 0.5f}, {760.0f, 56.0f}, {0.0f, 250.0f});
    Picture(bar, "panel_outline", Color{1.0f, 1.0f, 1.0f, 0.35f})->type = engine::Image::Type::Sliced;
    GameObject* fillObject = Stretched(prefix + "ProgressFill", bar);
    engine::Image* fill = Picture(fillObject, nullptr, color);
    // A filled picture shows a share of itself, so the fill object can stay stretched over the
    // whole bar and progress is set through fillAmount alone, from 0 (empty) to 1 (full).
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    fill->fillAmount = 0.0f;
    fill->raycastTarget = false;
    engine::Text* text = Label(prefix + "ProgressTxt", panel, "0%", 120.0f, color, {0.5f, 0.5f},
                               {700.0f, 160.0f}, {0.0f, 380.0f});
    return {text, fill};
}

// The music switch of a pause variant: a button with an "on" and an "off" picture.
struct MusicSwitch {
    // Both pictures are made and neither is hidden here; the pair goes to the run controller.
    GameObject* on;
    GameObject* off;
};
// The switch is an ordinary button in row `row` of its column. It returns its two pictures rather
// than the button, because the listener is already attached here and only the pictures are needed
// later.
MusicSwitch MakeMusicSwitch(const std::string& name, GameObject* parent, InGameManager* gm, float row) {
    // No icon is passed: the two pictures below take that place at the left end of the button.
    engine::Button* button = MakeButton(name, parent, nullptr, "MUSIC", row);
    button->onClick.AddListener(gm, &InGameManager::MusicBtn);
    GameObject* face = button->gameObject();
    // Same anchor, size and offset as the "off" picture, so the two cover each other exactly and
    // the icon does not jump when one replaces the other.
    GameObject* on = Box(name + "OnImg", face, {0.0f, 0.5f}, {100.0f, 100.0f}, {85.0f, 0.0f});
    Picture(on, "icon_music", kAccent)->raycastTarget = false;
    GameObject* off = Box(name + "OffImg", face, {0.0f, 0.5f}, {100.0f, 100.0f}, {85.0f, 0.0f});
    Picture(off, "icon_music_off", Color{0.6f, 0.6f, 0.7f, 1.0f})->raycastTarget = false;
    return {on, off};
}

// One variant of the pause panel's content: a title, its buttons top to bottom and the music
// switch in row `musicRow`.
using Bind = std::function<void(engine::Button&)>;
// `bind` receives the finished button and attaches its listener. It is a function rather than a
// method pointer because the handlers differ: most take no argument, while the practice resume
// handler also needs the panel.
struct PauseRow {
    const char* name;
    const char* icon;
    const char* caption;
    Bind bind;
};
struct PauseVariant {
    const char* name;
    const char* title;
    const char* musicName;
    // Counted from 0 in the finished column, the switch included. It must be smaller than the
    // number of entries in `rows`: the switch is put in just before the entry that would have
    // taken this row, so a larger value would leave it out and its pictures null.
    int musicRow;
    std::vector<PauseRow> rows;
};
struct PauseContent {
    // Parent of everything in the variant, so showing or hiding this one object switches the whole
    // variant.
    GameObject* root;
    MusicSwitch music;
};

// Lays out the column with one running row number shared by the entries and the switch. With
// musicRow 2 and the four entries of the normal variant, RESUME gets row 0, REPLAY 1, MUSIC 2,
// RESET PROGRESS 3 and MENU 4.
PauseContent BuildPauseVariant(GameObject* panel, InGameManager* gm, const PauseVariant& variant) {
    GameObject* root = Stretched(variant.name, panel);
    Label(std::string(variant.name) + "Title", root, variant.title, 130.0f, kAccent, {0.5f, 0.5f},
          {900.0f, 200.0f}, {0.0f, 520.0f});
    // A float because the button helpers take the row as one. It holds only small whole numbers,
    // so the equality test in the loop is exact.
    float row = 0.0f;
    PauseContent content{root, {}};
    for (const PauseRow& r : variant.rows) {
        if (row == static_cast<float>(variant.musicRow))
            content.music = MakeMusicSwitch(variant.musicName, root, gm, row++);
        // The increment here and the one for the music switch act on the same counter, so an entry
        // after the switch moves down by one row by itself.
        r.bind(*MakeButton(r.name, root, r.icon, r.caption, row++));
    }
    return content;
}

// What differs between the game-over and completion panels. `color` is used for the title, the
// percentage and the bar's fill alike.
struct EndPanelLook {
    const char* name;
    const char* prefix;  // of the progress objects' names
    const char* title;
    float titleSize;
    Color color;
    const char* replayName;
    const char* homeName;
};
struct EndPanel {
    GameObject* panel;
    ProgressDisplay progress;
};

// A hidden end-of-run panel.
EndPanel BuildEndPanel(GameObject* root, InGameManager* gm, const EndPanelLook& look) {
    GameObject* panel = Panel(look.name, root);
    Label(std::string(look.prefix) + "Title", panel, look.title, look.titleSize, look.color, {0.5f, 0.5f},
          {1000.0f, 200.0f}, {0.0f, 560.0f});
    // The bar and percentage take the upper part of the panel; the buttons below start at row 1
    // and row 0 stays empty.
    const ProgressDisplay progress = MakeProgress(look.prefix, panel, look.color);
    MakeButton(look.replayName, panel, "icon_retry", "REPLAY", 1.0f)
        ->onClick.AddListener(gm, &InGameManager::replayGame);
    MakeButton(look.homeName, panel, "icon_home", "MENU", 2.0f)
        ->onClick.AddListener(gm, &InGameManager::HomeBtn);
    // Hidden only once its content is complete. The returned pointers let the controller write the
    // progress while the panel is still hidden.
    panel->SetActive(false);
    return {panel, progress};
}

}  // namespace

// The run controller sits on the canvas object itself, and everything it is given here lies below
// that object. Children are made from back to front: veil, ending, HUD, then the panels, so a
// panel that is shown covers the HUD. Moving a block changes what covers what.
InGameManager* BuildGameCanvas() {
    GameObject* root = GameObject::Create("GameCanvas");
    auto* canvas = root->AddComponent<engine::Canvas>();
    // Canvases with a lower order are drawn beneath this one.
    canvas->sortingOrder = 10;
    auto* gm = root->AddComponent<InGameManager>();

    // ---- the death fade: a dark veil that reaches gameOverImageAlpha percent at a death
    GameObject* veil = Stretched("GameOverImage", root);
    // Starts fully transparent, so it can stay active during the run. It covers the whole screen
    // and therefore must not be a raycast target, or it could take presses meant for the game and
    // the HUD.
    engine::Image* veilImage = Picture(veil, nullptr, Color{0.0f, 0.0f, 0.0f, 0.0f});
    veilImage->raycastTarget = false;
    gm->gameOverImage = veilImage;
    gm->gameOverImageAlpha = 55.0f;

    // ---- the ending sequence, shown by an "EndSeq" trigger
    GameObject* ending = Stretched("FinishingSeq", root);
    Label("FinishingSeqTxt", ending, "THE END", 190.0f, kGold, {0.5f, 0.6f}, {1000.0f, 260.0f});
    ending->SetActive(false);
    gm->finishingSeq = ending;

    // ---- the running HUD
    Label("AttemptLabel", root, "ATTEMPT", 44.0f, Color{0.8f, 0.85f, 1.0f, 0.75f}, {0.0f, 1.0f},
          {300.0f, 60.0f}, {190.0f, -80.0f});
    // Only the number is handed to the controller; the word "ATTEMPT" above it is fixed. Both hang
    // from the top left corner, 80 and 150 units down.
    gm->attemptTxt =
        Label("AttemptTxt", root, "0", 80.0f, kTextColor, {0.0f, 1.0f}, {300.0f, 100.0f}, {190.0f, -150.0f});
    // Anchored to the top right corner, so the negative offsets move it inwards on both axes.
    GameObject* pauseBtn = Box(kPauseBtn, root, {1.0f, 1.0f}, {150.0f, 150.0f}, {-110.0f, -110.0f});
    Picture(pauseBtn, "icon_pause", kTextColor);
    pauseBtn->AddComponent<engine::Button>()->onClick.AddListener(gm, &InGameManager::pauseGameBtn);
    gm->PauseBtn = pauseBtn;
    engine::Button* unfreezer =
        MakeButton("UICamUnfreezer", root, "icon_next", "FREE CAMERA", 0.0f, {620.0f, 140.0f});
    // MakeButton places a button by its row; this one is moved to the bottom centre instead.
    // Setting both anchors to the same point keeps its size fixed, and the position that follows
    // is measured from that point, 180 units up.
    Rect(unfreezer->gameObject())->anchorMin = Rect(unfreezer->gameObject())->anchorMax = {0.5f, 0.0f};
    Rect(unfreezer->gameObject())->anchoredPosition = {0.0f, 180.0f};
    unfreezer->onClick.AddListener(gm, &InGameManager::FreezeCamType2);
    gm->UICamUnfreezer = unfreezer->gameObject();

    // ---- the pause panel and its three variants
    GameObject* paused = Panel(kPausedPnl, root);
    gm->PausedPnl = paused;
    // Turns a controller method without arguments into a Bind. The inner lambda copies `gm` and
    // `method`, so it does not depend on `op` or its parameter still existing when it is called.
    auto op = [gm](void (InGameManager::*method)()) {
        return [gm, method](engine::Button& b) { b.onClick.AddListener(gm, method); };
    };
    // Needs its own Bind because practicePauseBtn is called with the pause panel as its argument.
    // Both practice variants share it.
    const Bind resumePractice = [gm, paused](engine::Button& b) {
        b.onClick.AddListener(gm, &InGameManager::practicePauseBtn, paused);
    };
    const PauseVariant normal{
        "NormalPause",
        "PAUSED",
        kMusicBtn,
        2,
        {{kResumeBtn, "icon_play", "RESUME", op(&InGameManager::pauseGameBtn)},
         {kPauseReplayBtn, "icon_retry", "REPLAY", op(&InGameManager::replayGame)},
         {kResetProgressBtn, "icon_delete", "RESET PROGRESS", op(&InGameManager::resetProgress)},
         {kPauseHomeBtn, "icon_home", "MENU", op(&InGameManager::HomeBtn)}}};
    // Rows: RESUME 0, RESTART 1, LAST CHECKPOINT 2, MUSIC 3, MENU 4.
    const PauseVariant practice{
        "PracticePause",
        "PRACTICE",
        "PracticeMusicBtn",
        3,
        {{"PracticeResumeBtn", "icon_play", "RESUME", resumePractice},
         {"PracticeRestartBtn", "icon_retry", "RESTART", op(&InGameManager::restartInPractice)},
         {"RemoveCheckpointBtn", "icon_minus", "LAST CHECKPOINT", op(&InGameManager::removeLastCheckPoint)},
         {"PracticeHomeBtn", "icon_home", "MENU", op(&InGameManager::HomeBtn)}}};
    // Has no restart or checkpoint entry, so the column is one shorter: RESUME 0, TO START POINT
    // 1, MUSIC 2, MENU 3.
    const PauseVariant manual{
        "PracticePauseManual",
        "PRACTICE",
        "ManualMusicBtn",
        2,
        {{"ManualResumeBtn", "icon_play", "RESUME", resumePractice},
         {"ResetPositionBtn", "icon_back", "TO START POINT", op(&InGameManager::ResetPlayerPosition)},
         {"ManualHomeBtn", "icon_home", "MENU", op(&InGameManager::HomeBtn)}}};
    // All three variants are built under the one pause panel and none is hidden on its own, so
    // which one shows is left to the controller through the three roots. Each has its own pair of
    // music pictures, while all three switches call the same MusicBtn; the controller therefore
    // gets every pair.
    const PauseContent normalContent = BuildPauseVariant(paused, gm, normal);
    gm->normalPause = normalContent.root;
    gm->MusicOnImg = normalContent.music.on;
    gm->MusicOffImg = normalContent.music.off;
    const PauseContent practiceContent = BuildPauseVariant(paused, gm, practice);
    gm->practicePause = practiceContent.root;
    gm->PracticeMusicOnImg = practiceContent.music.on;
    gm->PracticeMusicOffImg = practiceContent.music.off;
    const PauseContent manualContent = BuildPauseVariant(paused, gm, manual);
    gm->practicePauseManual = manualContent.root;
    gm->ManualPracticeMusicOnImg = manualContent.music.on;
    gm->ManualPracticeMusicOffImg = manualContent.music.off;
    // Hides the three variants together with their parent.
    paused->SetActive(false);

    // ---- game over and level complete: a title, the percentage with its bar, replay and menu
    const EndPanel over = BuildEndPanel(
        root, gm, {kOverPnl, "Over", "GAME OVER", 130.0f, kDeathRed, kOverReplayBtn, kOverHomeBtn});
    gm->OverPnl = over.panel;
    gm->gameOverProgressTxt = over.progress.text;
    gm->GameOverProgressFill = over.progress.fill;
    const EndPanel complete = BuildEndPanel(
        root, gm,
        {kCompletePnl, "Complete", "LEVEL COMPLETE", 104.0f, kGold, kCompleteReplayBtn, kCompleteHomeBtn});
    gm->CompletePnl = complete.panel;
    gm->gameCompleteTxt = complete.progress.text;
    gm->GameCompleteProgressFillbar = complete.progress.fill;

    // ---- the confirmation before leaving for the menu (over every other panel)
    GameObject* sure = Panel(kAreYouSurePnl, root);
    Label("AreYouSureTitle", sure, "BACK TO THE MENU?", 96.0f, kTextColor, {0.5f, 0.5f}, {1000.0f, 200.0f},
          {0.0f, 300.0f});
    MakeButton(kYesBtn, sure, "icon_check", "YES", 1.0f)
        ->onClick.AddListener(gm, &InGameManager::actuallyReturnToMenu);
    MakeButton(kNoBtn, sure, "icon_close", "NO", 2.0f)->onClick.AddListener(gm, &InGameManager::CloseHomeBtn);
    gm->AreYouSurePnl = sure;
    sure->SetActive(false);

    // ---- no level to play: a custom or imported level scene started without the carrier
    GameObject* noLevel = Panel(kNoLevelPnl, root);
    Label("NoLevelTitle", noLevel, "NO LEVEL TO PLAY", 104.0f, kAccent, {0.5f, 0.5f}, {1000.0f, 200.0f},
          {0.0f, 520.0f});
    engine::Text* why = Label("NoLevelTxt", noLevel,
                              "This level was opened without the menu, so no level was chosen. "
                              "Go back to the menu and pick one there.",
                              50.0f, kTextColor, {0.5f, 0.5f}, {860.0f, 240.0f}, {0.0f, 320.0f});
    // The message is longer than its 860 unit wide box, so it has to break into lines to stay
    // inside it.
    why->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
    // Calls a handler of its own instead of HomeBtn, so this button is not tied to the
    // confirmation used by the other panels.
    MakeButton(kNoLevelMenuBtn, noLevel, "icon_home", "MENU", 1.0f)
        ->onClick.AddListener(gm, &InGameManager::BackFromMissingLevel);
    gm->NoLevelPnl = noLevel;
    noLevel->SetActive(false);
    // Esc: the question first, then resume a paused run, pause a running one, or ask to leave
    // from the end panels.
    AddBackKey(root, {kNoBtn, kResumeBtn, "PracticeResumeBtn", "ManualResumeBtn", kPauseBtn, kOverHomeBtn,
                      kCompleteHomeBtn});
    return gm;
}

}  // namespace vantorra::content::level_run
