// "Canvas" of the main menu: the menu's controller with the main panel (title, the ways into the
// game, the music switch, the links, the signed-in mark), the editor panel, the settings (graphics
// and the way to the appearance settings), the quit confirmation and the rating prompt. Esc goes
// back one panel.
#include <string>

#include "content/menu_scene.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "infinite_scene.h"
#include "menu_scene.h"
#include "shell/back_key.h"
#include "shell/canvas_preserver.h"
#include "shell/main_game_manager.h"
#include "shell/rate_now.h"
#include "ui_parts.h"

namespace vantorra::content::menu {

namespace {

using namespace ui_parts;
namespace names = menu_ui;

constexpr Color kOnline{0.35f, 1.0f, 0.55f, 1.0f};

// Filled by the panel builders as they run and read at the end of BuildMenuCanvas, which needs
// these buttons in one ordered list for the back key. The carrier's own back buttons come from
// CarrierPanels instead.
struct MenuButtons {
    engine::Ref<engine::Button> quit, editorBack, settingsBack, stay, rateLater;
};

// Makes a button in the first row position and then ties it to the panel's bottom edge, 150 units
// up, so it keeps its distance from that edge on any screen height.
engine::Button* BottomButton(const char* name, GameObject* panel, const char* icon, const char* caption) {
    engine::Button* button = MakeButton(name, panel, icon, caption, 0.0f);
    Rect(button->gameObject())->anchorMin = Rect(button->gameObject())->anchorMax = {0.5f, 0.0f};
    Rect(button->gameObject())->anchoredPosition = {0.0f, 150.0f};
    return button;
}

// The text box grows with the font: a size of 150 gets a height of 210, the default 120 gets 168.
// `y` is measured from the panel's centre.
GameObject* Title(const std::string& name, GameObject* panel, const std::string& text, float y,
                  float size = 120.0f) {
    return Label(name, panel, text, size, kAccent, {0.5f, 0.5f}, {1000.0f, size * 1.4f}, {0.0f, y})
        ->gameObject();
}

// Has to run before BuildSettingsPanel, which finds the SETTINGS button through gm->MainMenuPnl,
// set on the last line here. The listeners hold `gm` directly, unlike those of the carrier's
// panels, because these buttons and the controller belong to the same canvas.
void BuildMainPanel(GameObject* root, MainGameManager* gm, CanvasPreserver& carrier, MenuButtons& out) {
    GameObject* panel = Stretched(names::kMainMenuPnl, root);
    // Added before the title so that the faint glow comes first among the panel's children and the
    // text after it.
    GameObject* glow = Box("TitleGlow", panel, {0.5f, 0.5f}, {1000.0f, 330.0f}, {0.0f, 560.0f});
    Picture(glow, infinite::art::kTitle, Color{kAccent.r, kAccent.g, kAccent.b, 0.3f})->raycastTarget = false;
    Title("Title", panel, "VANTORRA", 560.0f, 150.0f);
    Label("Subtitle", panel, "RISE WITH THE MUSIC", 46.0f, kTextColor, {0.5f, 0.5f}, {1000.0f, 70.0f},
          {0.0f, 425.0f});
    // The last argument is the button's place in the column, counted from 0; the five main buttons
    // use 0 to 4.
    MakeButton(names::kPlayBtn, panel, "icon_play", "PLAY", 0.0f)
        ->onClick.AddListener(gm, &MainGameManager::GoToLvlSelect);
    MakeButton(names::kInfiniteBtn, panel, art::kInfinity, "INFINITE", 1.0f)
        ->onClick.AddListener(gm, &MainGameManager::GoToInfinite);
    MakeButton(names::kEditorBtn, panel, "icon_edit", "EDITOR", 2.0f)
        ->onClick.AddListener(gm, &MainGameManager::GoToEditorBtnPnl);
    MakeButton(names::kSettingsBtn, panel, "icon_settings", "SETTINGS", 3.0f);  // bound with its panel
    engine::Button* quit = MakeButton(names::kQuitBtn, panel, art::kPower, "QUIT", 4.0f);
    quit->onClick.AddListener(gm, &MainGameManager::QuitBtn);
    // Kept for the back key, where it is the last choice: with no other panel open, Esc does the
    // same as pressing QUIT.
    out.quit = quit;

    const Switch music =
        MakeSwitch(names::kMusicBtn, panel, {-250.0f, -750.0f}, "icon_music", "icon_music_off", "MUSIC");
    // The press goes to the carrier, not to the controller. The controller only receives the two
    // pictures of the switch, in the lines below.
    music.button->onClick.AddListener(&carrier, &CanvasPreserver::MusicBtn);
    gm->MusicOnImg = music.on;
    gm->MusicOffImg = music.off;
    MakeIconButton(names::kYouTubeBtn, panel, {0.0f, -750.0f}, art::kVideo, "VIDEOS")
        ->onClick.AddListener(gm, &MainGameManager::GoToYoutTube);
    MakeIconButton(names::kTwitterBtn, panel, {250.0f, -750.0f}, art::kSocial, "NEWS")
        ->onClick.AddListener(gm, &MainGameManager::GoToTwitter);

    // Signed in to the games service: a small mark in the corner.
    GameObject* mark = Box(names::kIndicatorImg, panel, {1.0f, 1.0f}, {250.0f, 76.0f}, {-165.0f, -80.0f});
    // The mark hangs on the top right corner. With a width of 250 and its centre at -165 it ends
    // 40 units from the right edge, and 42 from the top.
    Picture(mark, "button", Color{0.05f, 0.2f, 0.12f, 0.85f})->type = engine::Image::Type::Sliced;
    Picture(Box("SignedInDot", mark, {0.0f, 0.5f}, {34.0f, 34.0f}, {42.0f, 0.0f}), "particle", kOnline)
        ->raycastTarget = false;
    Label("SignedInLabel", mark, "ONLINE", 40.0f, kOnline, {0.5f, 0.5f}, {160.0f, 60.0f}, {22.0f, 0.0f});
    // Hidden at first; the controller gets it as IndicatorImg and is the one that can show it.
    mark->SetActive(false);
    gm->IndicatorImg = mark;
    gm->MainMenuPnl = panel;
}

// Takes the two list panels from the carrier, so FindCarrierPanels must have run before. The
// pointers are read here once and bound as listener arguments, not looked up again at a press.
void BuildEditorPanel(GameObject* root, MainGameManager* gm, const CarrierPanels& panels, MenuButtons& out) {
    GameObject* panel = Panel(names::kEditorBtnPnl, root);
    Title("EditorTitle", panel, "EDITOR", 560.0f, 140.0f);
    Label("EditorSubtitle", panel, "BUILD. TEST. SHARE.", 46.0f, kDim, {0.5f, 0.5f}, {1000.0f, 70.0f},
          {0.0f, 430.0f});
    MakeButton(names::kNewLevelBtn, panel, "icon_plus", "NEW LEVEL", 0.0f)
        ->onClick.AddListener(gm, &MainGameManager::GoToEditor);
    MakeButton(names::kMyLevelsBtn, panel, "icon_folder", "MY LEVELS", 1.0f)
        ->onClick.AddListener(gm, &MainGameManager::EditorGoToPnl, panels.myLevels.get());
    engine::Button* uploads = MakeButton(names::kMyUploadsBtn, panel, "icon_upload", "MY UPLOADS", 2.0f);
    uploads->onClick.AddListener(gm, &MainGameManager::EditorGoToPnl, panels.myUploads.get());
    // The controller gets this button itself as well, not just its press.
    gm->MyUploadsBtn = uploads;
    engine::Button* back = BottomButton(names::kEditorBackBtn, panel, "icon_back", "BACK");
    // The same method as the EDITOR button on the main panel, so it is bound for opening and for
    // going back.
    back->onClick.AddListener(gm, &MainGameManager::GoToEditorBtnPnl);
    out.editorBack = back;
    panel->SetActive(false);
    gm->EditorBtnPnl = panel;
}

// The post-processing switch: a pill whose "on" look (graphicsIndicator) covers the "off" look.
void BuildPostProcessRow(GameObject* panel, MainGameManager* gm, float y) {
    // The caption spans -470 to 130 and the switch 220 to 440, so the two stay 90 units apart.
    engine::Text* caption = Label("PostProcessCaption", panel, "GLOW EFFECTS", 54.0f, kTextColor,
                                  {0.5f, 0.5f}, {600.0f, 90.0f}, {-170.0f, y});
    caption->alignment = engine::TextAnchor::MiddleLeft;
    GameObject* toggle = Box(names::kPostProcessBtn, panel, {0.5f, 0.5f}, {220.0f, 110.0f}, {330.0f, y});
    // This track and the knob at the left are the "off" look. They are never hidden; the "on" look
    // simply lies over them.
    engine::Image* track = Picture(toggle, art::kSwitchTrack, kOffIcon);
    auto* button = toggle->AddComponent<engine::Button>();
    button->targetGraphic = track;
    button->onClick.AddListener(gm, &MainGameManager::DisableEnableURP_PP);
    // Only the track takes the pointer. Knobs and the "on" cover have raycastTarget off, otherwise
    // they would lie between the pointer and the button's own graphic.
    Picture(Box("PostProcessOffKnob", toggle, {0.0f, 0.5f}, {76.0f, 76.0f}, {56.0f, 0.0f}), "knob", kOffIcon)
        ->raycastTarget = false;
    // Stretched over the whole switch with a track and a knob of its own, so showing or hiding
    // this one object changes the complete look.
    GameObject* on = Stretched(names::kGraphicsIndicator, toggle);
    Picture(on, art::kSwitchTrack, kAccent)->raycastTarget = false;
    Picture(Box("PostProcessOnKnob", on, {1.0f, 0.5f}, {76.0f, 76.0f}, {-56.0f, 0.0f}), "knob",
            Color::white())
        ->raycastTarget = false;
    // Left visible here, unlike the quality markers: which look is right at the start is up to the
    // controller.
    gm->graphicsIndicator = on;
}

// Builds one button for each quality level from 0 to 4. The two text tables are read with the same
// index, so a new level needs an entry in both and a new loop limit.
void BuildQualityRow(GameObject* panel, MainGameManager* gm, float y) {
    const char* names5[5] = {"LOWEST", "LOW", "NORMAL", "HIGH", "ULTRA"};
    const char* scales[5] = {"20%", "50%", "100%", "150%", "200%"};
    for (int level = 0; level < 5; ++level) {
        const std::string name = names::kQualityBtn + std::to_string(level);
        // The centres run from -404 to 404 in steps of 202. Buttons 190 wide leave gaps of 12, and
        // the row spans 998 units.
        GameObject* go = Box(name, panel, {0.5f, 0.5f}, {190.0f, 170.0f},
                             {-404.0f + 202.0f * static_cast<float>(level), y});
        engine::Image* face = Picture(go, "button", kButtonColor);
        face->type = engine::Image::Type::Sliced;
        auto* button = go->AddComponent<engine::Button>();
        button->targetGraphic = face;
        // The level is bound as the listener's argument, so all five buttons share one controller
        // method.
        button->onClick.AddListener(gm, &MainGameManager::ChangeURPQuality, level);
        engine::Text* label = Label(name + "Label", go, names5[level], 38.0f, kTextColor, {0.5f, 0.5f},
                                    {180.0f, 60.0f}, {0.0f, 25.0f});
        // Wrapping together with best fit lets a long word shrink from 38 down to 24 to stay
        // inside the 180 units of its box.
        label->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
        label->resizeTextForBestFit = true;
        label->resizeTextMinSize = 24.0f;
        Label(name + "Scale", go, scales[level], 34.0f, kDim, {0.5f, 0.5f}, {180.0f, 50.0f}, {0.0f, -30.0f});
        GameObject* marker = Stretched(names::kQualityMarker + std::to_string(level), go);
        engine::Image* frame = Picture(marker, "panel_outline", kAccent);
        frame->type = engine::Image::Type::Sliced;
        frame->raycastTarget = false;
        marker->SetActive(false);
        // Markers are added in rising order, so the index in QualityIndicator equals the level.
        // All start hidden, and the choice of the one to show is the controller's.
        gm->QualityIndicator.emplace_back(marker);
    }
}

// Runs after BuildMainPanel because its last step binds the SETTINGS button made there.
void BuildSettingsPanel(GameObject* root, MainGameManager* gm, const CarrierPanels& panels,
                        MenuButtons& out) {
    GameObject* panel = Panel(names::kSettingsPnl, root, kOverPanelColor);
    Title("SettingsTitle", panel, "SETTINGS", 760.0f, 120.0f);
    // Section headings share one left edge: a box 900 wide around the centre, with its text
    // aligned to the left.
    auto section = [panel](const std::string& name, const std::string& text, float y) {
        engine::Text* t = Label(name, panel, text, 42.0f, kDim, {0.5f, 0.5f}, {900.0f, 60.0f}, {0.0f, y});
        t->alignment = engine::TextAnchor::MiddleLeft;
    };
    section("GraphicsSection", "GRAPHICS", 580.0f);
    BuildPostProcessRow(panel, gm, 470.0f);
    section("QualitySection", "RENDER QUALITY", 330.0f);
    BuildQualityRow(panel, gm, 200.0f);
    Label("QualityNote", panel, "Lower quality runs smoother on slow devices", 36.0f, kDim, {0.5f, 0.5f},
          {1000.0f, 50.0f}, {0.0f, 75.0f});
    section("PlayerSection", "PLAYER", -70.0f);
    engine::Button* appearance = MakeButton(names::kAppearanceBtn, panel, art::kPaint, "APPEARANCE", 0.0f);
    // The button was made for the first place of a column; this moves it under the PLAYER heading.
    Rect(appearance->gameObject())->anchoredPosition = {0.0f, -190.0f};
    appearance->onClick.AddListener(gm, &MainGameManager::OpenPnl, panels.appearance.get());
    // The version is joined to the text by the compiler, so VANTORRA_VERSION has to be a string
    // literal.
    Label("Version", panel, "VANTORRA " VANTORRA_VERSION, 34.0f, kDim, {0.5f, 0.0f}, {600.0f, 50.0f},
          {0.0f, 270.0f});
    engine::Button* back = BottomButton(names::kSettingsBackBtn, panel, "icon_back", "BACK");
    back->onClick.AddListener(gm, &MainGameManager::ClosePnl, panel);
    out.settingsBack = back;
    panel->SetActive(false);
    // The button could not be bound when it was made, since this panel did not exist yet. If the
    // main panel or the button is not found, the step is skipped without an error and SETTINGS
    // stays without a listener.
    if (GameObject* main = gm->MainMenuPnl.get())
        if (engine::Transform* button = main->transform()->Find(names::kSettingsBtn))
            button->gameObject()->GetComponent<engine::Button>()->onClick.AddListener(
                gm, &MainGameManager::OpenPnl, panel);
}

// EXIT and STAY use places 1 and 2 of the column, which leaves place 0 free below the title. STAY
// is also what the back key presses while this question is open.
void BuildQuitPanel(GameObject* root, MainGameManager* gm, MenuButtons& out) {
    GameObject* panel = Panel(names::kQuitPnl, root, kOverPanelColor);
    Title("QuitTitle", panel, "LEAVING ALREADY?", 300.0f, 96.0f);
    MakeButton(names::kExitBtn, panel, art::kPower, "QUIT", 1.0f)
        ->onClick.AddListener(gm, &MainGameManager::ExitGame);
    engine::Button* stay = MakeButton(names::kStayBtn, panel, "icon_play", "STAY", 2.0f);
    stay->onClick.AddListener(gm, &MainGameManager::CloseQuitBtn);
    out.stay = stay;
    panel->SetActive(false);
    gm->QuitPnl = panel;
}

// Needs no controller: the rating logic is a component of its own on the canvas root, with this
// panel as its window. It sits on the root and not on the panel, which is hidden at the end.
void BuildRatePanel(GameObject* root, MenuButtons& out) {
    GameObject* panel = Panel(names::kRatePnl, root, kOverPanelColor);
    Title("RateTitle", panel, "ENJOYING VANTORRA?", 420.0f, 90.0f);
    Label("RateText", panel, "A rating helps the game find new players", 44.0f, kTextColor, {0.5f, 0.5f},
          {1000.0f, 70.0f}, {0.0f, 300.0f});
    auto* rate = root->AddComponent<RateNow>();
    rate->PopUpWindow = panel;
    engine::Ref<GameObject> self(panel);
    // Each of the three buttons gets its own copy of this closure. It holds a Ref and checks it,
    // so a press after the panel is gone does nothing.
    auto close = [self] {
        if (GameObject* go = self.get()) go->SetActive(false);
    };
    engine::Button* now = MakeButton(names::kRateBtn, panel, "icon_star", "RATE", 0.5f);
    now->onClick.AddListener(rate, &RateNow::Rate);
    now->onClick.AddListener(close);
    engine::Button* later = MakeButton(names::kRateLaterBtn, panel, "icon_close", "LATER", 1.5f);
    // LATER only closes the window and tells RateNow nothing, while the other two buttons call it
    // before they close.
    later->onClick.AddListener(close);
    out.rateLater = later;
    engine::Button* never = MakeButton(names::kRateNeverBtn, panel, "icon_delete", "NEVER", 2.5f);
    never->onClick.AddListener(rate, &RateNow::Never);
    never->onClick.AddListener(close);
    panel->SetActive(false);
}

}  // namespace

// Called by the scene's builder once the carrier and its panels are at hand. Returns the new
// controller so that the scene can give it the walls and connect the mover.
MainGameManager* BuildMenuCanvas(CanvasPreserver& carrier, const CarrierPanels& panels) {
    RegisterMenuArt();
    GameObject* root = GameObject::Create("Canvas");
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::Canvas::RenderMode::ScreenSpaceCamera;
    canvas->sortingOrder = 10;
    auto* gm = root->AddComponent<MainGameManager>();
    gm->CanvasPreserver = &carrier;
    // The carrier's panels are handed over before the menu's own are built, so the builders get a
    // controller that already knows them.
    gm->LvlSelectPnl = panels.lvlSelect;
    gm->OnlineLvlsBtn = panels.onlineLvlsBtn;
    gm->SavedLvlsBtn = panels.savedLvlsBtn;
    MenuButtons buttons;
    // The main panel has to come before the settings panel; see the binding of the SETTINGS
    // button.
    BuildMainPanel(root, gm, carrier, buttons);
    BuildEditorPanel(root, gm, panels, buttons);
    BuildSettingsPanel(root, gm, panels, buttons);
    BuildQuitPanel(root, gm, buttons);
    BuildRatePanel(root, buttons);
    // Esc: the topmost panel's way back; on the main panel, the quit question.
    auto* back = root->AddComponent<BackKey>();
    // The order is the rule here: a panel that opens over another comes before it. With the
    // appearance settings open over the settings, appearanceBack is met before settingsBack, so
    // Esc closes the upper panel first. A new panel needs its back button placed by the same rule,
    // ahead of the panel it is opened from.
    back->buttons = {buttons.rateLater,  buttons.stay,         panels.appearanceBack, panels.onlineBack,
                     panels.savedBack,   panels.myUploadsBack, panels.myLevelsBack,   buttons.settingsBack,
                     buttons.editorBack, panels.lvlSelectBack, buttons.quit};
    return gm;
}

}  // namespace vantorra::content::menu
