// "EditorCanvas": the top bar, the build overlay (its tools and palettes are built in
// editor_scene_tools.cpp and editor_scene_palette.cpp), the edit overlay with the level's file
// commands, and the panels over everything: level settings, confirmations, failure and saving.
#include "editor_scene_ui.h"

#include <string>

#include "content/editor_scene.h"
#include "editor/building_creator.h"
#include "editor_ui_kit.h"
#include "engine/game_object.h"
#include "engine/ui.h"

namespace vantorra::content::editor_canvas {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using namespace editor_ui;
namespace names = editor_scene;

namespace {

// Used for the bar and for the top inset of the build and edit overlays, so that both begin
// exactly where the bar ends.
constexpr float kTopBarHeight = 150.0f;

// A confirmation: a question, and a YES button that runs `yes` and closes the panel.
template <class Action>
GameObject* Confirmation(const std::string& prefix, GameObject* parent, const std::string& title,
                         const std::string& question, Action yes) {
    // Modal returns the full panel and fills in the card through its last argument. The contents
    // go on the card, but it is the panel that gets hidden and toggled.
    GameObject* card = nullptr;
    GameObject* panel = Modal(prefix + names::kConfirmSuffix, parent, {820.0f, 560.0f}, card);
    Caption(prefix + "Title", card, title, 64.0f, kWarn, {{0.5f, 1.0f}, {740.0f, 100.0f}, {0.0f, -90.0f}});
    Caption(prefix + "Question", card, question, 42.0f, kText,
            {{0.5f, 0.5f}, {720.0f, 170.0f}, {0.0f, 30.0f}});
    engine::Button* no =
        MakeButton(prefix + "NoBtn", card, {{0.5f, 0.0f}, {330.0f, 120.0f}, {-180.0f, 100.0f}},
                   ButtonLook("icon_back", "KEEP"));
    // Refusing only closes the panel; no action is attached to this button.
    no->onClick.AddListener(ToggleOf(panel));
    engine::Button* ok = MakeButton(prefix + names::kConfirmYesSuffix, card,
                                    {{0.5f, 0.0f}, {330.0f, 120.0f}, {180.0f, 100.0f}},
                                    ButtonLook("icon_check", "YES", 34.0f, Color{0.45f, 0.1f, 0.2f, 1.0f}));
    // The caller attaches its action here, before the closing listener is added, so the action is
    // first in the list and the panel is put away after it.
    yes(*ok);
    ok->onClick.AddListener(ToggleOf(panel));
    panel->SetActive(false);
    return panel;
}

// Undo and redo, above the zoom buttons at the right edge while building.
void BuildHistoryButtons(BuildingCreator& bc, GameObject* build) {
    // Continues the column of zoom buttons in steps of 125: zoom out at 665, zoom in at 790, redo
    // at 915 and undo at 1040. The builder keeps both buttons, so it can change their state as the
    // history changes.
    bc.undoButton =
        MakeButton(names::kUndoBtn, build, {{1.0f, 0.0f}, {110.0f, 110.0f}, {-18.0f, 1040.0f}, {1.0f, 0.0f}},
                   ButtonLook(nullptr, "UNDO", 24.0f));
    bc.undoButton->onClick.AddListener(&bc, &BuildingCreator::Undo);
    bc.redoButton =
        MakeButton(names::kRedoBtn, build, {{1.0f, 0.0f}, {110.0f, 110.0f}, {-18.0f, 915.0f}, {1.0f, 0.0f}},
                   ButtonLook(nullptr, "REDO", 24.0f));
    bc.redoButton->onClick.AddListener(&bc, &BuildingCreator::Redo);
}

// The exit confirmation and the start panel must exist already, because the listeners capture
// them. Buttons that need the builder call it directly; the others only open a panel.
void BuildTopBar(BuildingCreator& bc, GameObject* root, GameObject* exitConfirm,
                 const std::function<void()>& openStartPanel) {
    GameObject* bar = Band("TopBar", root, 1.0f, kTopBarHeight);
    Paint(bar, nullptr, kBar);
    // Home does not leave by itself. It shows the confirmation, and leaving happens on that
    // panel's YES.
    MakeButton(names::kHomeBtn, bar, {{0.0f, 0.5f}, {120.0f, 120.0f}, {80.0f, 0.0f}},
               ButtonLook("icon_home", {}))
        ->onClick.AddListener(ToggleOf(exitConfirm));
    Caption("EditorTitle", bar, "LEVEL EDITOR", 30.0f, kAccent,
            {{0.0f, 0.5f}, {330.0f, 44.0f}, {160.0f, 34.0f}, {0.0f, 0.5f}}, engine::TextAnchor::MiddleLeft);
    bc.lvlNameTxt = Caption(names::kLevelNameTxt, bar, "New level", 50.0f, kText,
                            {{0.0f, 0.5f}, {330.0f, 70.0f}, {160.0f, -18.0f}, {0.0f, 0.5f}},
                            engine::TextAnchor::MiddleLeft);

    MakeButton(names::kStartPointBtn, bar, {{1.0f, 0.5f}, {120.0f, 120.0f}, {-520.0f, 0.0f}},
               ButtonLook("icon_flag", "START", 24.0f))
        ->onClick.AddListener(openStartPanel);
    MakeButton(names::kTestPlayBtn, bar, {{1.0f, 0.5f}, {120.0f, 120.0f}, {-390.0f, 0.0f}},
               ButtonLook("icon_play", "PLAY", 24.0f, Color{0.12f, 0.36f, 0.42f, 1.0f}))
        ->onClick.AddListener(&bc, &BuildingCreator::TestPlayGame);
    // Made with an empty look because its face is two icons stacked in the same spot. The builder
    // gets both and can show the one that fits the music state. Neither icon takes presses, so
    // they reach the button beneath.
    engine::Button* music =
        MakeButton(names::kMusicBtn, bar, {{1.0f, 0.5f}, {120.0f, 120.0f}, {-260.0f, 0.0f}}, {});
    music->onClick.AddListener(&bc, &BuildingCreator::MusicBtn);
    GameObject* on = Node("MusicOnImg", music->gameObject(), {{0.5f, 0.5f}, {80.0f, 80.0f}});
    Paint(on, "icon_music", kAccent)->raycastTarget = false;
    GameObject* off = Node("MusicOffImg", music->gameObject(), {{0.5f, 0.5f}, {80.0f, 80.0f}});
    Paint(off, "icon_music_off", kDim)->raycastTarget = false;
    bc.MusicOnImg = on;
    bc.MusicOffImg = off;

    engine::Button* overlay =
        MakeButton(names::kOverlayBtn, bar, {{1.0f, 0.5f}, {120.0f, 120.0f}, {-100.0f, 0.0f}},
                   ButtonLook("icon_settings", "Edit", 24.0f, kButtonHot));
    // The label is passed along so that the switch can rewrite it; "Edit" is the starting text,
    // matching a canvas that opens with the build overlay shown.
    overlay->onClick.AddListener(&bc, &BuildingCreator::ChangeOverlay, LabelOf(overlay));
}

// The edit overlay: the level's file commands in one card.
void BuildEditOverlay(BuildingCreator& bc, GameObject* root, GameObject* failPanel, GameObject* levelSettings,
                      GameObject* clearTiles, GameObject* clearAll) {
    GameObject* overlay = Cover(names::kEditOverlay, root);
    // Pulls the top edge down by the bar's height; without it the overlay would reach under the
    // top bar.
    RectOf(overlay)->SetOffsetMax({0.0f, -kTopBarHeight});
    GameObject* card = Card("EditCard", overlay, {{0.5f, 0.5f}, {780.0f, 1160.0f}, {0.0f, 40.0f}});
    Caption("EditTitle", card, "LEVEL FILE", 64.0f, kAccent,
            {{0.5f, 1.0f}, {700.0f, 100.0f}, {0.0f, -85.0f}});
    struct Row {
        const char* name;
        const char* icon;
        const char* caption;
        Color face;
    };
    // The order here is the order on the card. A new row also needs its own branch in the loop
    // below, or its button will do nothing.
    const Row rows[] = {
        {names::kSaveBtn, "icon_download", "SAVE", kButtonHot},
        {names::kSaveExitBtn, "icon_home", "SAVE AND EXIT", kButton},
        {names::kLoadBtn, "icon_retry", "RELOAD SAVED", kButton},
        {names::kLevelSettingsBtn, "icon_info", "LEVEL SETTINGS", kButton},
        {names::kClearTilesBtn, "icon_delete", "CLEAR TILES", Color{0.3f, 0.08f, 0.18f, 1.0f}},
        {names::kClearAllBtn, "icon_close", "START OVER", Color{0.3f, 0.08f, 0.18f, 1.0f}},
    };
    // Six rows in steps of 150 run from -230 to -980 on a card 1160 high. A seventh would be at
    // -1130 and cross the bottom edge.
    float y = -230.0f;
    for (const Row& row : rows) {
        engine::Button* button = MakeButton(row.name, card, {{0.5f, 1.0f}, {660.0f, 130.0f}, {0.0f, y}},
                                            ButtonLook(row.icon, row.caption, 46.0f, row.face));
        // Held as a std::string so the tests below compare the text; comparing two C strings with
        // == would compare addresses.
        const std::string name = row.name;
        // The failure panel goes along with the call, so the save can show it when the level
        // cannot be saved.
        if (name == names::kSaveBtn) button->onClick.AddListener(&bc, &BuildingCreator::SaveMap, failPanel);
        if (name == names::kSaveExitBtn)
            button->onClick.AddListener(&bc, &BuildingCreator::SaveNExitMap, failPanel);
        if (name == names::kLoadBtn) button->onClick.AddListener(&bc, &BuildingCreator::LoadMap);
        if (name == names::kLevelSettingsBtn)
            button->onClick.AddListener(&bc, &BuildingCreator::PnlBtn, levelSettings);
        // Both clearing rows only open their confirmations. The clearing itself is attached to the
        // YES buttons in BuildEditorCanvas.
        if (name == names::kClearTilesBtn) button->onClick.AddListener(ToggleOf(clearTiles));
        if (name == names::kClearAllBtn) button->onClick.AddListener(ToggleOf(clearAll));
        y -= 150.0f;
    }
    // Starts hidden because the build overlay fills the same area and is the one shown first.
    overlay->SetActive(false);
    bc.EditOverlay = overlay;
}

// The reason text starts empty and is kept by the builder, which can fill it in before showing the
// panel. The panel is both stored and returned, since the save buttons take it as an argument.
GameObject* BuildFailPanel(BuildingCreator& bc, GameObject* root) {
    GameObject* card = nullptr;
    GameObject* panel = Modal(names::kFailPnl, root, {860.0f, 620.0f}, card);
    Paint(Node("FailIcon", card, {{0.5f, 1.0f}, {110.0f, 110.0f}, {0.0f, -100.0f}}), "icon_info", kWarn);
    Caption("FailTitle", card, "NOT SAVED YET", 60.0f, kWarn,
            {{0.5f, 1.0f}, {760.0f, 90.0f}, {0.0f, -210.0f}});
    bc.failReasonTxt =
        Caption(names::kFailTxt, card, "", 40.0f, kText, {{0.5f, 0.5f}, {760.0f, 180.0f}, {0.0f, -40.0f}});
    MakeButton(names::kFailOkBtn, card, {{0.5f, 0.0f}, {360.0f, 120.0f}, {0.0f, 95.0f}},
               ButtonLook("icon_check", "OK"))
        ->onClick.AddListener(ToggleOf(panel));
    panel->SetActive(false);
    bc.FailPnl = panel;
    return panel;
}

// Has no button of its own, so the user cannot dismiss it; it is shown and hidden through the
// builder's reference.
void BuildLoadingPanel(BuildingCreator& bc, GameObject* root) {
    GameObject* panel = Cover(names::kLoadingPnl, root);
    Paint(panel, nullptr, Color{0.0f, 0.0f, 0.03f, 0.75f});
    Caption("LoadingTxt", panel, "SAVING...", 80.0f, kAccent, {{0.5f, 0.5f}, {800.0f, 140.0f}});
    panel->SetActive(false);
    bc.LoadingPnl = panel;
}

}  // namespace

// Assembles the canvas from the back to the front and wires each part to the builder, which must
// outlive the listeners. Sibling order decides what covers what, and later parts take pointers to
// earlier ones, so the order of the calls matters in two ways.
GameObject* BuildEditorCanvas(BuildingCreator& bc) {
    GameObject* root = GameObject::Create(names::kCanvas);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 20;

    // The build overlay first, so the top bar and the panels draw over it.
    GameObject* build = Cover(names::kBuildOverlay, root);
    RectOf(build)->SetOffsetMax({0.0f, -kTopBarHeight});
    bc.BuildOverlay = build;
    BuildPalettes(bc, build);
    BuildTools(bc, build);
    BuildHistoryButtons(bc, build);
    // Built under the root and not under the build overlay, so it can be drawn over the top bar
    // too. It comes before the start panel, which takes it as an argument.
    GameObject* lengthFail = BuildLengthFailPanel(root);
    GameObject* startPanel = BuildStartPanel(bc, build, lengthFail);
    // The start panel shares its parent with the tools and palettes, so it has to be moved above
    // them.
    ToFront(startPanel);

    // These panels are made before the edit overlay and the top bar only because the buttons there
    // need their pointers. Their drawing order is put right further down.
    GameObject* levelSettings = BuildLevelSettings(bc, root);
    GameObject* clearTiles = Confirmation(
        "ClearTiles", root, "CLEAR TILES?", "Every tile of every layer goes. Placed objects stay.",
        [&bc](engine::Button& yes) { yes.onClick.AddListener(&bc, &BuildingCreator::ClearMap); });
    GameObject* clearAll = Confirmation(
        "ClearAll", root, "START OVER?", "Everything that is not saved is lost.",
        [&bc](engine::Button& yes) { yes.onClick.AddListener(&bc, &BuildingCreator::ClearEverything); });
    GameObject* exitConfirm = Confirmation(
        "Exit", root, "LEAVE THE EDITOR?", "Everything that is not saved is lost.",
        [&bc](engine::Button& yes) { yes.onClick.AddListener(&bc, &BuildingCreator::actuallyReturnToMenu); });
    GameObject* recovery = Confirmation(
        "Recovery", root, "RESTORE WORK?", "The editor closed with changes no save kept. Bring them back?",
        [&bc](engine::Button& yes) { yes.onClick.AddListener(&bc, &BuildingCreator::RestoreRecovery); });
    // No button opens this panel, unlike the other confirmations; the builder holds it and can
    // show it when there is work to restore.
    bc.RecoveryPnl = recovery;
    GameObject* failPanel = BuildFailPanel(bc, root);
    BuildEditOverlay(bc, root, failPanel, levelSettings, clearTiles, clearAll);
    // Comes after the overlays so that the bar draws over them. OpenStartPanel turns the start
    // panel and its overlay into the action of the START button.
    BuildTopBar(bc, root, exitConfirm, OpenStartPanel(startPanel, build));
    // The modal panels draw over the top bar and the overlays.
    for (GameObject* panel :
         {levelSettings, clearTiles, clearAll, exitConfirm, recovery, failPanel, lengthFail})
        ToFront(panel);
    // Added after the panels were moved to the front, so the saving cover lies over them as well.
    // Moving this call above the loop would let an open panel show through on top.
    BuildLoadingPanel(bc, root);
    AddSelectionMarks(bc, root);
    return root;
}

}  // namespace vantorra::content::editor_canvas
