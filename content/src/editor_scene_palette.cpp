// The palette drawer at the bottom of the build overlay: the tabs, the tile palette grouped by the
// tiles' palette groups and the object palette grouped by ObjType. Every button carries an entry
// of the controller's catalogue lists, so whatever it paints or places is saved.
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "content/editor_scene.h"
#include "content/tile_catalogue.h"
#include "editor/building_creator.h"
#include "editor/palette_buttons.h"
#include "editor_scene_ui.h"
#include "editor_ui_kit.h"
#include "engine/game_object.h"
#include "engine/render.h"
#include "engine/tilemap.h"
#include "engine/ui.h"

namespace vantorra::content::editor_canvas {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using namespace editor_ui;
namespace names = editor_scene;

namespace {

constexpr float kDrawerHeight = 640.0f;
constexpr float kTabHeight = 100.0f;
constexpr float kEntrySize = 150.0f;
// The entry size plus a gap of 15, used both across and down.
constexpr float kEntryStep = 165.0f;
// Six entries end at 45 + 5 * 165 + 150 = 1020 from the left edge, so a larger count or entry
// needs a wider drawer.
constexpr int kPerRow = 6;
constexpr float kHeaderHeight = 64.0f;
constexpr float kMargin = 45.0f;

// "PlatformBlock" -> "PLATFORM BLOCK".
std::string Spaced(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // The character functions need a value in the range of unsigned char; a negative char
        // would be undefined behaviour.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // A space goes in only where a capital follows something that is not a capital. Runs of
        // capitals stay together, and a digit gets no space before it: "Mode4Booster" becomes
        // "MODE4 BOOSTER".
        if (i > 0 && std::isupper(c) && !std::isupper(static_cast<unsigned char>(name[i - 1]))) out += ' ';
        out += static_cast<char>(std::toupper(c));
    }
    return out;
}

// A tile's caption without the word its palette group already says.
std::string TileCaption(std::string_view assetName) {
    // At most one prefix is cut, and only when something is left after it: "PlatformBlock" gives
    // "BLOCK", while a tile named just "Light" keeps its whole name.
    for (std::string_view prefix : {"Platform", "Deco", "Light"})
        if (assetName.size() > prefix.size() && assetName.starts_with(prefix))
            return Spaced(assetName.substr(prefix.size()));
    return Spaced(assetName);
}

std::string ObjectCaption(std::string_view templateName) {
    // Built once, on the first call. The keys are views of string literals, which live as long as
    // the program, so nothing here can dangle.
    static const std::map<std::string_view, const char*> kCaptions = {
        {"Switcher1Holder", "MODE 1"},
        {"Switcher2Holder", "MODE 2"},
        {"Switcher3Holder", "MODE 3"},
        {"Switcher4Holder", "MODE 4"},
        {"Switcher5Holder", "MODE 5"},
        {"Switcher6Holder", "MODE 6"},
        {"Portal", "PORTAL"},
        {"ColorChanger", "COLOUR"},
        {"Pulser", "PULSE"},
        {"ZoomObject", "ZOOM"},
        {"RotateObject", "ROTATE"},
        {"CamFreezer1", "FREEZE 1"},
        {"CamFreezer2", "FREEZE 2"},
        {"CamPositioner", "CENTRE"},
        {"Mode4Booster", "BOOST"},
        {"controlEnvEnabler", "SWAP"},
        {"FadeOut", "FADE OUT"},
        {"EndingSequence", "ENDING"},
        {"ReflectiveWall", "MIRROR WALL"},
        {"ReflectiveBlock", "MIRROR"},
    };
    auto it = kCaptions.find(templateName);
    // A template missing from the table still gets a readable caption from its own name, so a new
    // object works without an entry here.
    return it != kCaptions.end() ? it->second : Spaced(templateName);
}

// The picture an object button shows: the template's most compact sprite (a switcher's badge
// rather than its band across the view).
const engine::SpriteRenderer* IconOf(const GameObject* objectTemplate) {
    const engine::SpriteRenderer* best = nullptr;
    for (const engine::SpriteRenderer* sprite :
         objectTemplate->GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        // A renderer without a sprite has nothing to show and must not become the fallback either.
        if (!sprite->sprite) continue;
        // A simply drawn sprite has its own size; in the other draw modes the renderer's size is
        // the one that counts.
        const Vector2 size = sprite->drawMode == engine::SpriteRenderer::DrawMode::Simple
                                 ? sprite->sprite->size
                                 : sprite->size;
        // The first sprite of at most 4 by 4 wins, with no comparison among the small ones. A band
        // of 30 by 2 is passed over, and a badge of 2 by 2 after it is returned.
        if (size.x <= 4.0f && size.y <= 4.0f) return sprite;
        // Remembers the first sprite that is too large, for templates that have no small one. The
        // result is null when no renderer has a sprite.
        if (!best) best = sprite;
    }
    return best;
}

// Holding indexes lets the callback read the entry from the controller's own list. A section may
// stay empty, which keeps the section number equal to the group number; BuildPage leaves it out.
struct Section {
    std::string title;
    std::vector<size_t> entries;  // indexes into the catalogue list
};

// A scrolling page of sections of entry buttons; `make` builds the button of one entry at a place.
template <class Make>
GameObject* BuildPage(const std::string& name, GameObject* drawer, const std::vector<Section>& sections,
                      float tabX, Make make) {
    // The page holds its tab mark as well as its viewport, so showing or hiding the page takes the
    // mark along and no other code has to track the current tab.
    GameObject* page = Cover(name, drawer);
    // Lowers the top edge by 108, the height of the tabs and a gap of 8, so the entries do not run
    // under the tabs.
    RectOf(page)->SetOffsetMax({0.0f, -kTabHeight - 8.0f});
    // The mark under this page's tab: the shown page names its own tab.
    Paint(Node(name + "TabMark", page, {{0.0f, 1.0f}, {300.0f, 8.0f}, {tabX, 4.0f}, {0.0f, 0.0f}}), nullptr,
          kAccent)
        ->raycastTarget = false;
    GameObject* viewport = Cover(name + "Viewport", page);
    Paint(viewport, nullptr, Color{0.0f, 0.0f, 0.0f, 0.25f});
    // Cuts off the entries that are scrolled beyond the viewport; without it they would be drawn
    // over the tabs.
    viewport->AddComponent<engine::RectMask2D>();
    auto* scroll = viewport->AddComponent<engine::ScrollRect>();
    scroll->horizontal = false;
    scroll->movementType = engine::ScrollRect::MovementType::Clamped;
    GameObject* content = GameObject::Create(name + "Content", viewport->transform());
    engine::RectTransform* rt = RectOf(content);
    // The content spans the viewport's width and hangs from its top edge, with the pivot at the
    // top too. A greater height thus extends it downwards and leaves the first section in place.
    rt->anchorMin = {0.0f, 1.0f};
    rt->anchorMax = {1.0f, 1.0f};
    rt->pivot = {0.5f, 1.0f};
    scroll->content = rt;
    scroll->viewport = RectOf(viewport);

    // The running top of the next item. It starts a little below the edge and goes further
    // negative as the page is filled.
    float y = -16.0f;
    for (const Section& section : sections) {
        if (section.entries.empty()) continue;
        // The height so far makes the header's name unique within the page, since y falls with
        // each section; the first is "Header16".
        Caption(name + "Header" + std::to_string(static_cast<int>(-y)), content, section.title, 30.0f, kGold,
                {{0.0f, 1.0f}, {600.0f, kHeaderHeight}, {kMargin, y}, {0.0f, 1.0f}},
                engine::TextAnchor::MiddleLeft);
        y -= kHeaderHeight;
        for (size_t k = 0; k < section.entries.size(); ++k) {
            // The column is the remainder and the row the quotient: entry 7 lands in column 1 at x
            // = 45 + 165 = 210, in row 1.
            const float x = kMargin + kEntryStep * static_cast<float>(k % kPerRow);
            const float row = static_cast<float>(k / kPerRow);
            make(section.entries[k], content,
                 Place{{0.0f, 1.0f}, {kEntrySize, kEntrySize}, {x, y - row * kEntryStep}, {0.0f, 1.0f}});
        }
        // The division rounds up, so a partly filled row takes its full height. Seven entries need
        // (7 + 5) / 6 = 2 rows and move y down by 330 + 10, while six need just one row.
        y -= kEntryStep * static_cast<float>((section.entries.size() + kPerRow - 1) / kPerRow) + 10.0f;
    }
    // Can be set only after the loop, when the total is known. One section of seven entries ends
    // at y = -16 - 64 - 340 = -420, which gives a height of 440 with the bottom margin. A width of
    // 0 means no difference from the anchored width.
    rt->sizeDelta = {0.0f, -y + 20.0f};
    return page;
}

// An entry button: the face, the picture and a caption under it.
engine::Button* EntryButton(const std::string& name, GameObject* content, const Place& place,
                            const engine::SpriteRef& art, Color color, const std::string& caption) {
    // Made with an empty look, because the picture and the caption are added here with a layout of
    // their own.
    engine::Button* button = MakeButton(name, content, place, {});
    GameObject* face = button->gameObject();
    // An entry without art still gets its button and caption, so it can be selected all the same.
    if (art) {
        auto* picture = Node(name + "Picture", face, {{0.5f, 0.5f}, {84.0f, 84.0f}, {0.0f, 16.0f}})
                            ->AddComponent<engine::Image>();
        picture->sprite = art;
        // Raises a low alpha so that a faint tile can be made out on its button: 0.3 becomes 0.75,
        // while 1.0 stays.
        picture->color = Color{color.r, color.g, color.b, std::max(color.a, 0.75f)};
        picture->preserveAspect = true;
        // Lets taps on the picture reach the button beneath it.
        picture->raycastTarget = false;
    }
    Caption(name + "Caption", face, caption, 20.0f, kText,
            {{0.5f, 0.0f}, {kEntrySize - 10.0f, 40.0f}, {0.0f, 24.0f}});
    return button;
}

GameObject* BuildTilePalette(BuildingCreator& bc, GameObject* drawer) {
    // The order must follow the values of TilePaletteGroup, because a tile's group is used
    // directly as the index. A new group needs its title here at the matching place; the index is
    // not checked.
    static constexpr const char* kGroupTitles[] = {"PLATFORMS",   "KILLERS",    "LAVA",  "MIRRORS",
                                                   "MODE 6 LINE", "DECORATION", "LIGHTS"};
    std::vector<Section> sections;
    for (const char* title : kGroupTitles) sections.push_back({title, {}});
    for (size_t i = 0; i < bc.objectTiles.size(); ++i) {
        // The group of a tile whose name no design carries.
        size_t group = static_cast<size_t>(TilePaletteGroup::Decoration);
        // The search does not stop at a hit, so the last design of that name decides. It compares
        // each tile with all designs, which is done once, when the palette is built.
        for (const TileDesign& design : TileDesigns())
            if (design.name == bc.objectTiles[i].name) group = static_cast<size_t>(design.group);
        sections[group].entries.push_back(i);
    }
    // The 40 is the x of the blocks tab in BuildPalettes, and the object palette passes the 360 of
    // its own tab. Moving a tab means changing both numbers, or the mark ends up under the wrong
    // place.
    return BuildPage(names::kTilePalette, drawer, sections, 40.0f,
                     [&bc](size_t i, GameObject* content, const Place& place) {
                         const BuildingObjectBase& entry = bc.objectTiles[i];
                         const engine::TileBase* tile = entry.tileBase;
                         engine::Button* button = EntryButton(
                             names::TileButtonName(entry.name), content, place, tile ? tile->sprite : nullptr,
                             tile ? tile->color : kText, TileCaption(entry.name));
                         // The selection frame finds this button by the name in `item`, so entries
                         // that share a name cannot be told apart there.
                         button->gameObject()->AddComponent<BuildingButtonHandler>()->item = entry;
                     });
}

GameObject* BuildObjectPalette(BuildingCreator& bc, GameObject* drawer) {
    // The order follows the values of ObjType, which serve as the index below.
    std::vector<Section> sections = {{"COLOUR AND LIGHT", {}}, {"CAMERA", {}}, {"PLAY", {}}};
    for (size_t i = 0; i < bc.objectBaseObjects.size(); ++i) {
        const auto type = static_cast<size_t>(bc.objectBaseObjects[i].type);
        // A type beyond the listed sections goes into the last one: with three sections, type 5
        // lands in "PLAY". A new type therefore shows up there until it has a section of its own.
        sections[type < sections.size() ? type : sections.size() - 1].entries.push_back(i);
    }
    return BuildPage(names::kObjectPalette, drawer, sections, 360.0f,
                     [&bc](size_t i, GameObject* content, const Place& place) {
                         const ObjBase& entry = bc.objectBaseObjects[i];
                         const GameObject* objectTemplate = entry.objTemplate.get();
                         const engine::SpriteRenderer* icon =
                             objectTemplate ? IconOf(objectTemplate) : nullptr;
                         // The template's name comes first, since the caption table is keyed by
                         // template names. The entry's own name stands in when there is no
                         // template, and then the button has no picture.
                         const std::string name = objectTemplate ? objectTemplate->name : entry.name;
                         engine::Button* button = EntryButton(
                             names::ObjectButtonName(name), content, place, icon ? icon->sprite : nullptr,
                             icon ? icon->color : kText, ObjectCaption(name));
                         // The selection frame compares the template held in this entry with the
                         // selected one, so the button must carry the very template of the
                         // catalogue.
                         button->gameObject()->AddComponent<ObjButtonHandler>()->obj = entry;
                     });
}

}  // namespace

// The buttons are made once from objectTiles and objectBaseObjects, so both lists must be filled
// before this call. It also hands the controller its two pages and its second erase icon.
void BuildPalettes(BuildingCreator& bc, GameObject* overlay) {
    // The drawer and its open button take turns.
    GameObject* drawer = Band(names::kPaletteDrawer, overlay, 0.0f, kDrawerHeight);
    Paint(drawer, "panel", kBar, true);
    engine::Button* open = MakeButton(names::kPaletteToggleBtn, overlay,
                                      {{1.0f, 0.0f}, {230.0f, 100.0f}, {-18.0f, 18.0f}, {1.0f, 0.0f}},
                                      ButtonLook("icon_plus", "PALETTE", 30.0f));
    // Each of the two buttons toggles both the drawer and the open button. As they start in
    // opposite states, exactly one of them shows after any tap on either; code that switches just
    // one of them would break the alternation.
    open->onClick.AddListener(ToggleOf(drawer));
    open->onClick.AddListener(ToggleOf(open->gameObject()));
    // The drawer starts open, so its open button has to start hidden.
    open->gameObject()->SetActive(false);

    MakeButton(names::kBlocksTab, drawer, {{0.0f, 1.0f}, {300.0f, 84.0f}, {40.0f, -10.0f}, {0.0f, 1.0f}},
               ButtonLook("icon_folder", "BLOCKS", 36.0f))
        ->onClick.AddListener(&bc, &BuildingCreator::GoToBlocks);
    MakeButton(names::kObjectsTab, drawer, {{0.0f, 1.0f}, {300.0f, 84.0f}, {360.0f, -10.0f}, {0.0f, 1.0f}},
               ButtonLook("icon_star", "OBJECTS", 36.0f))
        ->onClick.AddListener(&bc, &BuildingCreator::GoToStuff);
    engine::Button* close = MakeButton(names::kPaletteCloseBtn, drawer,
                                       {{1.0f, 1.0f}, {84.0f, 84.0f}, {-30.0f, -10.0f}, {1.0f, 1.0f}},
                                       ButtonLook("icon_minus", {}));
    // The same pair of toggles as on the open button, which now comes back as the drawer goes.
    close->onClick.AddListener(ToggleOf(drawer));
    close->onClick.AddListener(ToggleOf(open->gameObject()));
    // Erasing is at hand beside the palettes too; both erase icons dim while it is on.
    engine::Button* erase = MakeButton("PaletteEraseBtn", drawer,
                                       {{1.0f, 1.0f}, {180.0f, 84.0f}, {-130.0f, -10.0f}, {1.0f, 1.0f}},
                                       ButtonLook("icon_delete", "ERASE", 30.0f));
    erase->onClick.AddListener(&bc, &BuildingCreator::DelBtn);
    // The icon is looked up by the button's name with "Icon" added, and the result is used without
    // a check. Renaming the button or dropping its icon means changing this line too.
    bc.deleteIcon2 = erase->transform()->Find("PaletteEraseBtnIcon")->gameObject();

    // The selection marks read these two page pointers to tell whether the palette of the current
    // selection is on view.
    bc.BuildBlocksPnl = BuildTilePalette(bc, drawer);
    GameObject* objects = BuildObjectPalette(bc, drawer);
    // Both pages fill the same area of the drawer, so one has to be hidden; the blocks are the
    // page shown at the start.
    objects->SetActive(false);
    bc.BuildStuffPnl = objects;
}

}  // namespace vantorra::content::editor_canvas
