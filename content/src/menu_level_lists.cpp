// The three level carousels of the level selection (built-in, own and imported levels), one shown
// at a time under its tab, each with its entry template, scroll bar and buttons.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "browser/level_lists.h"
#include "content/level_scenes.h"
#include "content/menu_scene.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "menu_scene.h"
#include "shell/canvas_preserver.h"
#include "ui_parts.h"

namespace vantorra::content::menu {

namespace {

using namespace ui_parts;

// Size of one level card. The side padding of the content is derived from it and kViewSize, so
// changing either keeps the first card centred.
constexpr Vector2 kEntrySize{660.0f, 560.0f};
constexpr Vector2 kViewSize{900.0f, 600.0f};
// Height of the view's centre above the middle of the list. The scroll bar is placed from it too:
// 85 - 300 - 30 = -245, just below the view.
constexpr float kViewY = 85.0f;
// The marks are a fixed row, and the number beside them has its own text. A sixth mark would run
// into that number.
constexpr int kStarMarks = 5;

// Export and import report a refused file in the log instead of leaving the button's press.
void SafeCall(const std::function<void()>& operation) {
    // Only exceptions derived from std::exception end here; any other type still leaves the press.
    try {
        operation();
    } catch (const std::exception& error) {
        engine::Log::Error(error.what());
    }
}

// The entry card: title, comment, completion, attempts, star marks with the number beside them,
// and an information button showing the music.
GameObject* EntryTemplate(const std::string& name, GameObject* parent) {
    // The texts set below are placeholders. The LvlSelectTemplate component collects pointers to
    // the parts that change from level to level, while plain captions are not kept.
    GameObject* card = Box(name, parent, {0.0f, 0.5f}, kEntrySize);
    Picture(card, "button", kButtonColor)->type = engine::Image::Type::Sliced;
    auto* entry = card->AddComponent<LvlSelectTemplate>();
    entry->titleTxt =
        Label("Title", card, "", 64.0f, kTextColor, {0.5f, 1.0f}, {600.0f, 90.0f}, {0.0f, -70.0f});
    // A long title shrinks from 64 to no less than 30 instead of overflowing the card.
    entry->titleTxt->resizeTextForBestFit = true;
    entry->titleTxt->resizeTextMinSize = 30.0f;
    entry->commentTxt =
        Label("Comment", card, "", 36.0f, kDim, {0.5f, 1.0f}, {600.0f, 120.0f}, {0.0f, -180.0f});
    entry->commentTxt->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
    entry->commentTxt->resizeTextForBestFit = true;
    entry->commentTxt->resizeTextMinSize = 20.0f;
    // Marks stand 62 apart and are 56 wide, leaving gaps of 6. Their centres run from -150 to 98,
    // so the last one ends at 126, just before the number's box, which starts at 130.
    for (int i = 0; i < kStarMarks; ++i) {
        GameObject* star = Box("Star" + std::to_string(i), card, {0.5f, 0.5f}, {56.0f, 56.0f},
                               {-150.0f + 62.0f * static_cast<float>(i), -30.0f});
        Picture(star, "icon_star", kGold)->raycastTarget = false;
        entry->stars.emplace_back(star);
    }
    entry->moreStarsTxt =
        Label("MoreStars", card, "", 44.0f, kGold, {0.5f, 0.5f}, {120.0f, 60.0f}, {190.0f, -30.0f});
    engine::Text* done = Label("CompletionCaption", card, "DONE", 30.0f, kDim, {0.5f, 0.0f}, {260.0f, 40.0f},
                               {-150.0f, 170.0f});
    done->raycastTarget = false;
    entry->completionTxt =
        Label("Completion", card, "0%", 60.0f, kAccent, {0.5f, 0.0f}, {260.0f, 80.0f}, {-150.0f, 110.0f});
    Label("AttemptsCaption", card, "ATTEMPTS", 30.0f, kDim, {0.5f, 0.0f}, {260.0f, 40.0f}, {150.0f, 170.0f});
    entry->attemptsTxt =
        Label("Attempts", card, "0", 60.0f, kAccent, {0.5f, 0.0f}, {260.0f, 80.0f}, {150.0f, 110.0f});

    // The music panel shares its place with the completion and attempts figures: it spans -260 to
    // -100 from the card's centre, and the figures are centred at -280 + 110 = -170. It is created
    // after them so that it lies on top, and its nearly opaque face hides them while it is open.
    GameObject* info = Box("InfoPnl", card, {0.5f, 0.5f}, {kEntrySize.x - 40.0f, 160.0f}, {0.0f, -180.0f});
    Picture(info, "button", Color{0.05f, 0.04f, 0.12f, 0.95f})->type = engine::Image::Type::Sliced;
    Label("MusicCaption", info, "MUSIC", 30.0f, kDim, {0.5f, 0.5f}, {560.0f, 40.0f}, {0.0f, 40.0f});
    entry->musicInfo =
        Label("Music", info, "", 44.0f, kTextColor, {0.5f, 0.5f}, {560.0f, 60.0f}, {0.0f, -20.0f});
    info->SetActive(false);
    // Half the card size less 60 puts the button at (270, 220) from the centre, in the top right
    // corner, clear of the music panel.
    engine::Button* infoBtn =
        MakeIconButton("InfoBtn", card, {kEntrySize.x * 0.5f - 60.0f, kEntrySize.y * 0.5f - 60.0f},
                       "icon_info", "", {80.0f, 80.0f});
    // The callback holds a Ref and tests it at the press, so it does nothing once the entry is
    // gone.
    engine::Ref<LvlSelectTemplate> self(entry);
    engine::Ref<GameObject> panel(info);
    infoBtn->onClick.AddListener([self, panel] {
        if (LvlSelectTemplate* e = self.get()) e->ShowCredsBtn(panel.get());
    });
    return card;
}

// One list: the scroll view with its content and the entry template, the scroll bar and the
// buttons. Returns the list's object.
GameObject* ListView(const std::string& name, GameObject* parent, LevelCarousel& list,
                     CanvasPreserver& carrier) {
    // The carousel component must already sit on its object, because everything built here is hung
    // under that object.
    GameObject* root = list.gameObject();
    GameObject* view = Box(name + "View", root, {0.5f, 0.5f}, kViewSize, {0.0f, kViewY});
    // The picture is fully transparent: it shows nothing but gives the view a surface that can
    // receive drags between the cards.
    Picture(view, nullptr, Color{0.0f, 0.0f, 0.0f, 0.0f});
    view->AddComponent<engine::RectMask2D>();
    GameObject* content = Box(name + "Content", view, {0.0f, 0.5f}, {kViewSize.x, kEntrySize.y});
    // A pivot on the left edge makes the content grow to the right as cards are added, with the
    // first card staying in place.
    Rect(content)->pivot = {0.0f, 0.5f};
    auto* row = content->AddComponent<engine::HorizontalLayoutGroup>();
    row->spacing = 30.0f;
    // Padding of (900 - 660) / 2 = 120 on both sides lets the first and last card come to rest in
    // the middle of the view.
    row->padding = {(kViewSize.x - kEntrySize.x) * 0.5f, (kViewSize.x - kEntrySize.x) * 0.5f, 0.0f, 0.0f};
    row->childAlignment = engine::TextAnchor::MiddleLeft;
    // The width follows the number of cards. Three cards need 120 + 3 * 660 + 2 * 30 + 120 = 2280,
    // and the scroll range comes from that width.
    auto* fit = content->AddComponent<engine::ContentSizeFitter>();
    fit->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;

    GameObject* barObject = Box(name + "Scrollbar", root, {0.5f, 0.5f}, {600.0f, 16.0f},
                                {0.0f, kViewY - kViewSize.y * 0.5f - 30.0f});
    Picture(barObject, "button", Color{1.0f, 1.0f, 1.0f, 0.12f})->type = engine::Image::Type::Sliced;
    GameObject* handle = Stretched(name + "ScrollbarHandle", barObject);
    Picture(handle, "button", kAccent)->type = engine::Image::Type::Sliced;
    auto* bar = barObject->AddComponent<engine::Scrollbar>();
    bar->handleRect = Rect(handle);
    bar->size = 0.25f;
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->content = Rect(content);
    scroll->horizontal = true;
    scroll->vertical = false;
    scroll->inertia = false;  // the carousel snaps instead
    scroll->horizontalScrollbar = bar;

    // The template hangs under the list's root, not under the content, so the layout group does
    // not count it as a card. It stays inactive for the same reason: it is a pattern and not a
    // level.
    GameObject* entry = EntryTemplate(name + "Entry", root);
    entry->SetActive(false);

    // Hands the built parts to the carousel, which has no other link to them from here.
    list.lvlSelTemplateObj = entry;
    list.content = content->transform();
    list.scrollbar = bar;
    list.canvas = carrier.canvas;
    list.CanvasPreserver = carrier.gameObject();
    (void)parent;
    return root;
}

// The list's buttons in one row below the scroll bar.
struct ButtonSpec {
    // Appended to the list's name to form the object's name. ButtonRow also compares it with fixed
    // names to fill the carousel's button fields, so renaming one here silently breaks that link.
    const char* name;
    const char* icon;
    const char* caption;
    // Takes no arguments; the list it acts on is bound in beforehand by On.
    std::function<void()> press;
};
// Places the buttons from left to right in the order of the specs and connects each one to its
// action.
void ButtonRow(GameObject* root, const std::string& name, const std::vector<ButtonSpec>& buttons,
               LevelCarousel& list) {
    const float step = 150.0f;
    // Centres the row on zero: six buttons run from -375 to 375, three from -150 to 150. At 120
    // wide, neighbours are 30 apart.
    float x = -step * static_cast<float>(buttons.size() - 1) * 0.5f;
    for (const ButtonSpec& spec : buttons) {
        engine::Button* button =
            MakeIconButton(name + spec.name, root, {x, -330.0f}, spec.icon, spec.caption, {120.0f, 120.0f});
        // The caption is looked up by its name, and its smaller font keeps it within the narrow
        // step. If no such child is found, the button simply keeps its default caption.
        if (engine::Transform* caption = button->transform()->Find(name + spec.name + "Caption"))
            if (auto* text = caption->gameObject()->GetComponent<engine::Text>()) text->fontSize = 30.0f;
        button->onClick.AddListener(spec.press);
        const std::string n = spec.name;
        // The carousel gets pointers to these three buttons only. The others work through their
        // listener alone, and a list without an EDIT button leaves EditBtn as it was.
        if (n == "PlayBtn") list.PlayBtn = button;
        if (n == "PracticeBtn") list.PracticePlayBtn = button;
        if (n == "EditBtn") list.EditBtn = button;
        x += step;
    }
}

// Turns an operation on a list into a button action without arguments. The list is held by Ref and
// looked up at each press, so a press after the list is destroyed has no effect.
template <class List, class Op>
std::function<void()> On(List* list, Op op) {
    engine::Ref<List> ref(list);
    return [ref, op] {
        if (List* l = ref.get()) op(*l);
    };
}

}  // namespace

// Builds the three lists in the same order of steps: add the carousel component, build its view,
// then its buttons. The component has to come first because ListView and ButtonRow both write into
// it.
void BuildLevelLists(GameObject* lists, CanvasPreserver& carrier) {
    const char* names[3] = {"BuiltInList", "CustomList", "ImportedList"};
    GameObject* roots[3] = {};
    for (int i = 0; i < 3; ++i) roots[i] = Stretched(names[i], lists);

    auto* builtIn = roots[0]->AddComponent<LvlManager>();
    // Only this list is filled here, from the table of built-in levels; the other two are built
    // without any entries.
    for (const BuiltInLevel& level : BuiltInLevels())
        builtIn->lvlItemSO.push_back({level.title, level.comment, 0, level.difficulty});
    ListView(names[0], lists, *builtIn, carrier);
    ButtonRow(
        roots[0], names[0],
        {{"PlayBtn", "icon_play", "PLAY", On(builtIn, [](LvlManager& l) { l.PlayLvl(); })},
         {"PracticeBtn", "icon_retry", "PRACTICE",
          On(builtIn, [](LvlManager& l) { l.PracticePlayLvl(false); })},
         {"ManualBtn", "icon_check", "MANUAL", On(builtIn, [](LvlManager& l) { l.PracticePlayLvl(true); })}},
        *builtIn);

    // The player's own levels add EDIT, DELETE and EXPORT. EXPORT goes through SafeCall because a
    // refused file is reported by an exception.
    auto* own = roots[1]->AddComponent<CustomLvlManager>();
    ListView(names[1], lists, *own, carrier);
    ButtonRow(
        roots[1], names[1],
        {{"PlayBtn", "icon_play", "PLAY", On(own, [](CustomLvlManager& l) { l.PlayLvl(); })},
         {"PracticeBtn", "icon_retry", "PRACTICE",
          On(own, [](CustomLvlManager& l) { l.PracticePlayLvl(false); })},
         {"ManualBtn", "icon_check", "MANUAL", On(own, [](CustomLvlManager& l) { l.PracticePlayLvl(true); })},
         {"EditBtn", "icon_edit", "EDIT", On(own, [](CustomLvlManager& l) { l.EditLvl(); })},
         {"DeleteBtn", "icon_delete", "DELETE", On(own, [](CustomLvlManager& l) { l.DeleteLvl(); })},
         {"ExportBtn", "icon_upload", "EXPORT",
          On(own, [](CustomLvlManager& l) { SafeCall([&] { l.Export(); }); })}},
        *own);

    // Imported levels can be deleted but have no EDIT button. IMPORT is wrapped like EXPORT above.
    auto* imported = roots[2]->AddComponent<ImportedLvlManager>();
    ListView(names[2], lists, *imported, carrier);
    ButtonRow(
        roots[2], names[2],
        {{"PlayBtn", "icon_play", "PLAY", On(imported, [](ImportedLvlManager& l) { l.PlayLvl(); })},
         {"PracticeBtn", "icon_retry", "PRACTICE",
          On(imported, [](ImportedLvlManager& l) { l.PracticePlayLvl(false); })},
         {"ManualBtn", "icon_check", "MANUAL",
          On(imported, [](ImportedLvlManager& l) { l.PracticePlayLvl(true); })},
         {"DeleteBtn", "icon_delete", "DELETE", On(imported, [](ImportedLvlManager& l) { l.DeleteLvl(); })},
         {"ImportBtn", "icon_download", "IMPORT",
          On(imported, [](ImportedLvlManager& l) { SafeCall([&] { l.Import(); }); })}},
        *imported);

    // The carrier keeps all three lists, including those whose tab is not shown.
    carrier.lvlManager = builtIn;
    carrier.lvlManagerCustom = own;
    carrier.lvlManagerImported = imported;

    // The tabs: one list shown at a time.
    const char* captions[3] = {"BUILT-IN", "MY LEVELS", "IMPORTED"};
    // Each tab's callback takes its own copy of these references, since this vector ends with the
    // function while the buttons live on.
    std::vector<engine::Ref<GameObject>> shown;
    for (GameObject* r : roots) shown.emplace_back(r);
    for (int i = 0; i < 3; ++i) {
        // Tabs are children of the common parent and not of a list, so they stay visible when
        // their list is hidden. Centres at -300, 0 and 300 with a width of 290 leave gaps of 10.
        GameObject* tab = Box(std::string(names[i]) + "Tab", lists, {0.5f, 1.0f}, {290.0f, 100.0f},
                              {-300.0f + 300.0f * static_cast<float>(i), -60.0f});
        engine::Image* face = Picture(tab, "button", kButtonColor);
        face->type = engine::Image::Type::Sliced;
        Label(std::string(names[i]) + "TabLabel", tab, captions[i], 40.0f, kTextColor, {0.5f, 0.5f},
              {270.0f, 90.0f})
            ->raycastTarget = false;
        auto* button = tab->AddComponent<engine::Button>();
        button->targetGraphic = face;
        // The index is captured by value, so each tab keeps its own number. Pressing the second
        // one (i = 1) shows list 1 and hides 0 and 2; pressing the tab of the shown list changes
        // nothing.
        button->onClick.AddListener([shown, i] {
            for (int j = 0; j < 3; ++j)
                if (GameObject* r = shown[static_cast<size_t>(j)].get()) r->SetActive(j == i);
        });
    }
    // Matches the state after a press of the first tab: only the built-in list starts visible.
    roots[1]->SetActive(false);
    roots[2]->SetActive(false);
}

}  // namespace vantorra::content::menu
