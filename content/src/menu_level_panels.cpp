// The carrier's panels of the main menu that live through scene changes: the level selection
// (the level lists go into its "LevelLists"; until they exist it shows the built-in levels), the
// own levels of the editor, and the three online lists. Their buttons act on the menu controller
// of whichever menu is loaded when they are pressed, since the carrier outlives every menu.
#include <functional>
#include <string>

#include "content/level_scenes.h"
#include "content/menu_scene.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "menu_scene.h"
#include "shell/canvas_preserver.h"
#include "shell/main_game_manager.h"
#include "ui_parts.h"

namespace vantorra::content::menu {

namespace {

using namespace ui_parts;
namespace names = menu_ui;

// The area is placed by its centre, so its position is this top minus half of kListSize.y: 560 -
// 500 = 60, and the area reaches from 560 down to -440. The ONLINE and SAVED row of the level
// selection is placed by hand below that edge, so a taller list needs that row moved as well.
constexpr float kListTop = 560.0f;  // the top of a panel's list area, from the centre
constexpr Vector2 kListSize{940.0f, 1000.0f};
constexpr float kRowHeight = 150.0f;

// Calls `operation` on the menu controller loaded at the time of the press.
std::function<void()> OnMenu(void (MainGameManager::*operation)()) {
    // Only the method pointer is captured. The controller is looked up at each press, and a press
    // while none is loaded does nothing.
    return [=] {
        if (MainGameManager* menu = MainGameManager::Find()) (menu->*operation)();
    };
}
// The panel is kept as a Ref and turned into a pointer only at the press, so the listener holds no
// raw pointer from build time.
std::function<void()> OnMenu(void (MainGameManager::*operation)(GameObject*), GameObject* panel) {
    engine::Ref<GameObject> ref(panel);
    return [=] {
        if (MainGameManager* menu = MainGameManager::Find()) (menu->*operation)(ref.get());
    };
}

// A full-screen panel with its title and a list area below it; hidden.
GameObject* ListPanel(const char* name, GameObject* canvas, const std::string& title, const std::string& note,
                      GameObject** list, Color look = kOverPanelColor) {
    // Every child takes the panel's name as a prefix, so several list panels can share one canvas
    // and still have distinct child names.
    GameObject* panel = Panel(name, canvas, look);
    Label(std::string(name) + "Title", panel, title, 110.0f, kAccent, {0.5f, 0.5f}, {1000.0f, 160.0f},
          {0.0f, 760.0f});
    GameObject* area = Box(std::string(name) + "List", panel, {0.5f, 0.5f}, kListSize,
                           {0.0f, kListTop - kListSize.y * 0.5f});
    Picture(area, "panel_outline", Color{1.0f, 1.0f, 1.0f, 0.12f})->type = engine::Image::Type::Sliced;
    // An empty note means no label. The level selection passes one because its area is filled with
    // rows, while the other panels show their note in the middle of the empty list.
    if (!note.empty())
        Label(std::string(name) + "Note", area, note, 44.0f, kDim, {0.5f, 0.5f}, {860.0f, 80.0f});
    // `list` is an optional output: callers that put nothing into the area pass nullptr.
    if (list) *list = area;
    panel->SetActive(false);
    return panel;
}

engine::Button* BackButton(const char* name, GameObject* panel) {
    // The row argument 0 is only a start value; the two lines below move the button to the bottom
    // edge, 150 units above it, whatever the height of the screen.
    engine::Button* back = MakeButton(name, panel, "icon_back", "BACK", 0.0f);
    Rect(back->gameObject())->anchorMin = Rect(back->gameObject())->anchorMax = {0.5f, 0.0f};
    Rect(back->gameObject())->anchoredPosition = {0.0f, 150.0f};
    return back;
}

// The built-in levels, one row each: title and difficulty marks.
void BuiltInRows(GameObject* list) {
    // The rows are placed by their centres. The first is at 500 - 75 - 20 = 405 and each further
    // one 150 lower, so the sixth is at -345 with its lower edge at -410. A seventh at -495 would
    // reach -560, past the list's lower edge at -500; nothing here scrolls or clips.
    float y = kListSize.y * 0.5f - kRowHeight * 0.5f - 20.0f;
    for (const BuiltInLevel& level : BuiltInLevels()) {
        GameObject* row =
            Box("BuiltIn_" + level.title, list, {0.5f, 0.5f}, {880.0f, kRowHeight - 20.0f}, {0.0f, y});
        Picture(row, "button", kButtonColor)->type = engine::Image::Type::Sliced;
        // The title starts 40 units from the row's left edge and ends at 600 of 880. The first
        // star begins at 607, so a wider title box would run under the stars.
        engine::Text* title = Label(row->name + "Title", row, level.title, 56.0f, kTextColor, {0.0f, 0.5f},
                                    {560.0f, 90.0f}, {320.0f, 0.0f});
        title->alignment = engine::TextAnchor::MiddleLeft;
        for (int star = 0; star < 5; ++star) {
            // The marks hang on the row's right edge with centres from -250 to -50 in steps of 50,
            // which leaves 4 units between stars 46 wide.
            GameObject* mark = Box(row->name + "Star" + std::to_string(star), row, {1.0f, 0.5f},
                                   {46.0f, 46.0f}, {-250.0f + 50.0f * static_cast<float>(star), 0.0f});
            // A difficulty of 3 gives gold to stars 0, 1 and 2 and leaves 3 and 4 faint. Zero or
            // less leaves all five faint, and more than 5 looks the same as 5.
            Picture(mark, "icon_star", star < level.difficulty ? kGold : Color{1.0f, 1.0f, 1.0f, 0.15f})
                ->raycastTarget = false;
        }
        y -= kRowHeight;
    }
}

}  // namespace

// Runs once for a new carrier, whose canvas must already exist. The object names given here are
// the paths that FindCarrierPanels searches later, so a rename has to be made in both.
void BuildLevelPanels(CanvasPreserver& carrier) {
    GameObject* canvas = carrier.canvas.get();

    // ---- level selection
    GameObject* levels = nullptr;
    GameObject* lvlSelect = ListPanel(names::kLvlSelectPnl, canvas, "LEVELS", "", &levels, kPanelColor);
    GameObject* lists = Stretched(names::kLevelLists, levels);
    // The heading is centred at 600 and 60 high, so it ends 10 units above the list; its width of
    // 900 sets the text 20 units in from the list's left edge.
    engine::Text* heading = Label("BuiltInHeading", lvlSelect, "BUILT-IN LEVELS", 40.0f, kDim, {0.5f, 0.5f},
                                  {kListSize.x - 40.0f, 60.0f}, {0.0f, kListTop + 40.0f});
    heading->alignment = engine::TextAnchor::MiddleLeft;
    BuiltInRows(lists);
    // The online lists, with the sign-in state below them.
    GameObject* onlineRow = Box("OnlineRow", lvlSelect, {0.5f, 0.5f}, {1000.0f, 200.0f}, {0.0f, -590.0f});
    // ONLINE and SAVED get their listeners further down, in the loop that builds the panels they
    // open.
    engine::Button* online =
        MakeButton(names::kOnlineLvlsBtn, onlineRow, "icon_search", "ONLINE", 0.0f, {460.0f, 150.0f});
    // Centres at -240 and 240 with a width of 460 leave a gap of 20 and put the outer edges at
    // 470, in line with the list above.
    Rect(online->gameObject())->anchoredPosition = {-240.0f, 0.0f};
    engine::Button* saved =
        MakeButton(names::kSavedLvlsBtn, onlineRow, "icon_download", "SAVED", 0.0f, {460.0f, 150.0f});
    Rect(saved->gameObject())->anchoredPosition = {240.0f, 0.0f};
    Label(names::kSignInTxt, lvlSelect, "Not Logged In", 36.0f, kDim, {0.5f, 0.5f}, {900.0f, 50.0f},
          {0.0f, -700.0f});
    // This is the same controller method that the PLAY button of the menu's canvas calls, so one
    // method serves both the way in and the way back.
    BackButton(names::kLvlSelectBackBtn, lvlSelect)
        ->onClick.AddListener(OnMenu(&MainGameManager::GoToLvlSelect));

    // ---- the online lists over the level selection
    for (const auto& [name, title] : {std::pair{names::kOnlineLvlsPnl, "ONLINE LEVELS"},
                                      std::pair{names::kSavedLvlsPnl, "SAVED LEVELS"}}) {
        // The loop's names must be the constants themselves: the choice between `online` and
        // `saved` below compares pointers, not text.
        GameObject* panel = ListPanel(name, canvas, title, "Nothing here yet", nullptr);
        // The joined string is a temporary that lives until the end of this statement, so its
        // c_str() is valid for the whole call.
        BackButton((std::string(name) + "BackBtn").c_str(), panel)
            ->onClick.AddListener(OnMenu(&MainGameManager::ClosePnl, panel));
        (name == names::kOnlineLvlsPnl ? online : saved)
            ->onClick.AddListener(OnMenu(&MainGameManager::OpenPnl, panel));
    }

    // ---- the editor's lists: own levels and own uploads
    GameObject* myLevels =
        ListPanel(names::kMyLevelsPnl, canvas, "MY LEVELS", "No levels of your own yet", nullptr);
    // Both editor lists leave through BackFromMyEditorBtnPnl with their own panel as the argument,
    // not through ClosePnl as the online lists do.
    BackButton(names::kMyLevelsBackBtn, myLevels)
        ->onClick.AddListener(OnMenu(&MainGameManager::BackFromMyEditorBtnPnl, myLevels));
    GameObject* uploads =
        ListPanel(names::kMyUploadsPnl, canvas, "MY UPLOADS", "Nothing uploaded yet", nullptr);
    BackButton((std::string(names::kMyUploadsPnl) + "BackBtn").c_str(), uploads)
        ->onClick.AddListener(OnMenu(&MainGameManager::BackFromMyEditorBtnPnl, uploads));
}

// Works the same on a carrier just built and on one kept from an earlier menu, as it relies on
// names alone. Whatever isn't found stays an empty Ref and no error is raised, so a wrong path
// shows up only as a control that is missing later.
CarrierPanels FindCarrierPanels(const CanvasPreserver& carrier) {
    CarrierPanels p;
    engine::Transform* canvas = carrier.canvas ? carrier.canvas->transform() : nullptr;
    if (!canvas) return p;
    // Paths start below the canvas and use "/" between parent and child.
    auto object = [&](const std::string& path) -> GameObject* {
        engine::Transform* t = canvas->Find(path);
        return t ? t->gameObject() : nullptr;
    };
    auto button = [&](const std::string& path) -> engine::Button* {
        GameObject* go = object(path);
        return go ? go->GetComponent<engine::Button>() : nullptr;
    };
    const std::string lvl = names::kLvlSelectPnl;
    p.lvlSelect = object(lvl);
    p.myLevels = object(names::kMyLevelsPnl);
    p.onlineLvls = object(names::kOnlineLvlsPnl);
    p.savedLvls = object(names::kSavedLvlsPnl);
    p.myUploads = object(names::kMyUploadsPnl);
    // The appearance panel is not built in BuildLevelPanels; it comes from BuildAppearancePanel,
    // which MenuCarrier calls right after it on the same carrier.
    p.appearance = object(names::kAppearancePnl);
    // Both buttons sit inside the box "OnlineRow", so its name is part of the path.
    p.onlineLvlsBtn = button(lvl + "/OnlineRow/" + names::kOnlineLvlsBtn);
    p.savedLvlsBtn = button(lvl + "/OnlineRow/" + names::kSavedLvlsBtn);
    p.lvlSelectBack = button(lvl + "/" + names::kLvlSelectBackBtn);
    // The panel's name appears twice because the button inside it is named after the panel, with
    // "BackBtn" added.
    p.onlineBack = button(std::string(names::kOnlineLvlsPnl) + "/" + names::kOnlineLvlsPnl + "BackBtn");
    p.savedBack = button(std::string(names::kSavedLvlsPnl) + "/" + names::kSavedLvlsPnl + "BackBtn");
    p.myLevelsBack = button(std::string(names::kMyLevelsPnl) + "/" + names::kMyLevelsBackBtn);
    p.myUploadsBack = button(std::string(names::kMyUploadsPnl) + "/" + names::kMyUploadsPnl + "BackBtn");
    p.appearanceBack = button(std::string(names::kAppearancePnl) + "/" + names::kAppearanceBackBtn);
    return p;
}

}  // namespace vantorra::content::menu
