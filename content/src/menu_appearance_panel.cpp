// The appearance settings on the carrier's canvas: a live preview of the player with its two
// particle trails, and three pages of sliders (the player colour, the first trail, the second
// trail) that swipe sideways, with a reset to the first-run values.
#include <string>

#include "content/menu_scene.h"
#include "content/physics_layers.h"
#include "content/player_rig.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/ui.h"
#include "menu_scene.h"
#include "shell/canvas_preserver.h"
#include "shell/particle_preview.h"
#include "shell/slider_readout.h"
#include "shell/swipe_menu.h"
#include "ui_parts.h"

namespace vantorra::content::menu {

namespace {

using namespace ui_parts;
namespace names = menu_ui;

// Positions count from the panel's centre, upwards positive, and the blocks stack without
// touching: the preview spans 740 to 270, the tabs 240 to 140, the pages 120 to -720, the position
// bar lies at -750 and the buttons start at -790. A change to one height or centre has to be
// checked against its neighbours.
constexpr Vector2 kPreviewSize{940.0f, 470.0f};
constexpr float kPreviewY = 505.0f;
constexpr float kPreviewScale = 105.0f;  // canvas units per world unit of the previews
// The width is also the swipe step: the view shows exactly one page, and the content is three of
// these wide.
constexpr Vector2 kPageSize{1000.0f, 840.0f};
constexpr float kPagesY = -300.0f;
constexpr Color kRed{1.0f, 0.3f, 0.35f, 1.0f};
constexpr Color kGreen{0.35f, 1.0f, 0.5f, 1.0f};
constexpr Color kBlue{0.35f, 0.55f, 1.0f, 1.0f};

// How a slider shows its value.
struct Readout {
    int decimals;
    // The value is multiplied by this for display only. With kPercent, a slider at 0.35 reads as
    // 35 with a percent sign, while its listener still gets 0.35.
    float scale;
    const char* suffix;
};
constexpr Readout kSeconds{2, 1.0f, "s"};
constexpr Readout kPlain{2, 1.0f, ""};
constexpr Readout kPerSecond{0, 1.0f, "/ s"};
constexpr Readout kPercent{0, 100.0f, "%"};

// What a row needs apart from its name and place. Only the particle count sets `wholeNumbers`; the
// other rows keep the default.
struct SliderSpec {
    const char* caption;
    float min, max;
    Color fill;
    Readout readout;
    bool wholeNumbers = false;
};

// A caption and the value above a slider, in a column `width` wide centred at `at` from the
// page's centre.
engine::Slider* SliderRow(const std::string& name, GameObject* page, Vector2 at, float width,
                          const SliderSpec& spec) {
    // Caption and value use the same box, 38 units above the row's centre, and are told apart by
    // alignment: the caption keeps to the left end, the value to the right. A caption that is too
    // long would run into the value.
    engine::Text* caption = Label(name + "Caption", page, spec.caption, 38.0f, kDim, {0.5f, 0.5f},
                                  {width - 20.0f, 50.0f}, {at.x, at.y + 38.0f});
    caption->alignment = engine::TextAnchor::MiddleLeft;
    engine::Text* value = Label(name + "Value", page, "", 38.0f, kTextColor, {0.5f, 0.5f},
                                {width - 20.0f, 50.0f}, {at.x, at.y + 38.0f});
    value->alignment = engine::TextAnchor::MiddleRight;
    engine::Slider* slider =
        MakeSlider(name, page, {at.x, at.y - 22.0f}, width, spec.min, spec.max, spec.fill);
    slider->wholeNumbers = spec.wholeNumbers;
    // The value label was made empty; this component links it to the slider, so the row's listener
    // does not have to update any text.
    auto* readout = slider->gameObject()->AddComponent<SliderReadout>();
    readout->slider = slider;
    readout->label = value;
    readout->decimals = spec.readout.decimals;
    readout->scale = spec.readout.scale;
    readout->suffix = spec.readout.suffix;
    return slider;
}

// Pages stand side by side, measured from the content's left edge. Index 0 is centred at x 500,
// index 1 at 1500 and index 2 at 2500, so each fills one step of the swipe.
GameObject* Page(const std::string& name, GameObject* content, int index, const std::string& hint) {
    GameObject* page =
        Box(name, content, {0.0f, 0.5f}, kPageSize, {kPageSize.x * (0.5f + static_cast<float>(index)), 0.0f});
    Picture(page, nullptr, Color{0.0f, 0.0f, 0.0f, 0.0f});  // a drag anywhere on it swipes
    Label(name + "Hint", page, hint, 36.0f, kDim, {0.5f, 1.0f}, {900.0f, 50.0f}, {0.0f, -40.0f});
    return page;
}

// The three arrays below belong together by index: entry i gives a channel's look, its object
// name, its carrier operation and the carrier field for its slider. The rows lie at y 220, 50 and
// -120.
void ColourPage(CanvasPreserver& carrier, GameObject* content) {
    GameObject* page = Page("ColourPage", content, 0, "THE COLOUR OF YOUR SHAPE");
    const SliderSpec channels[3] = {{"RED", 0.0f, 1.0f, kRed, kPercent},
                                    {"GREEN", 0.0f, 1.0f, kGreen, kPercent},
                                    {"BLUE", 0.0f, 1.0f, kBlue, kPercent}};
    const char* keysNames[3] = {"PlayerRed", "PlayerGreen", "PlayerBlue"};
    void (CanvasPreserver::*operations[3])(float) = {&CanvasPreserver::SliderR, &CanvasPreserver::SliderG,
                                                     &CanvasPreserver::SliderB};
    // Addresses of the carrier's own references, so that the loop can store each new slider in the
    // right field.
    engine::Ref<engine::Slider>* fields[3] = {&carrier.rSlider, &carrier.gSlider, &carrier.bSlider};
    for (int i = 0; i < 3; ++i) {
        engine::Slider* slider =
            SliderRow(std::string(keysNames[i]) + "Sldr", page,
                      {0.0f, 220.0f - 170.0f * static_cast<float>(i)}, 860.0f, channels[i]);
        // The slider reports to the carrier, which holds the colour. No starting value is set
        // here, only the range and the listener.
        slider->onValueChanged.AddListener(&carrier, operations[i]);
        *fields[i] = slider;
    }
    Label("ColourHint", page, "SWIPE FOR THE TRAILS", 34.0f, kDim, {0.5f, 0.0f}, {900.0f, 50.0f},
          {0.0f, 60.0f});
}

// The twelve sliders of trail 1 or 2: the particles on the left, their colours on the right.
void TrailPage(CanvasPreserver& carrier, GameObject* content, int trail) {
    // Goes into the page's name, so the two trail pages have different object names.
    const std::string n = std::to_string(trail);
    GameObject* page =
        Page("Trail" + n + "Page", content, trail,
             trail == 1 ? "FIRST TRAIL - COLOURS BETWEEN A AND B" : "SECOND TRAIL - COLOURS BETWEEN A AND B");
    // The order is that of TrailSetting, since the loop casts the index to it. The operations and
    // the slider fields below follow the same order; if one table were changed alone, a slider
    // would be captioned as one setting and change another.
    const SliderSpec specs[kTrailSettingCount] = {{"LIFETIME FROM", 0.05f, 3.0f, kAccent, kSeconds},
                                                  {"LIFETIME TO", 0.05f, 3.0f, kAccent, kSeconds},
                                                  {"SPEED", 0.0f, 3.0f, kAccent, kPlain},
                                                  {"PARTICLES", 0.0f, 1000.0f, kAccent, kPerSecond, true},
                                                  {"SIZE FROM", 0.05f, 5.0f, kAccent, kPlain},
                                                  {"SIZE TO", 0.05f, 5.0f, kAccent, kPlain},
                                                  {"RED A", 0.0f, 1.0f, kRed, kPercent},
                                                  {"GREEN A", 0.0f, 1.0f, kGreen, kPercent},
                                                  {"BLUE A", 0.0f, 1.0f, kBlue, kPercent},
                                                  {"RED B", 0.0f, 1.0f, kRed, kPercent},
                                                  {"GREEN B", 0.0f, 1.0f, kGreen, kPercent},
                                                  {"BLUE B", 0.0f, 1.0f, kBlue, kPercent}};
    using Op = void (CanvasPreserver::*)(float);
    // The carrier has a separate method for each setting of each trail, so the two trails need two
    // tables of the same shape.
    const Op first[kTrailSettingCount] = {
        &CanvasPreserver::Lifetime1_1Changer,       &CanvasPreserver::Lifetime2_1Changer,
        &CanvasPreserver::Speed_1Changer,           &CanvasPreserver::ParticleCount_1Changer,
        &CanvasPreserver::Size1_1Changer,           &CanvasPreserver::Size2_1Changer,
        &CanvasPreserver::PrimaryColorR_1Changer,   &CanvasPreserver::PrimaryColorG_1Changer,
        &CanvasPreserver::PrimaryColorB_1Changer,   &CanvasPreserver::SecondaryColorR_1Changer,
        &CanvasPreserver::SecondaryColorG_1Changer, &CanvasPreserver::SecondaryColorB_1Changer};
    const Op second[kTrailSettingCount] = {
        &CanvasPreserver::Lifetime1_2Changer,       &CanvasPreserver::Lifetime2_2Changer,
        &CanvasPreserver::Speed_2Changer,           &CanvasPreserver::ParticleCount_2Changer,
        &CanvasPreserver::Size1_2Changer,           &CanvasPreserver::Size2_2Changer,
        &CanvasPreserver::PrimaryColorR_2Changer,   &CanvasPreserver::PrimaryColorG_2Changer,
        &CanvasPreserver::PrimaryColorB_2Changer,   &CanvasPreserver::SecondaryColorR_2Changer,
        &CanvasPreserver::SecondaryColorG_2Changer, &CanvasPreserver::SecondaryColorB_2Changer};
    // The carrier's slider fields, by setting.
    engine::Ref<engine::Slider>* const fields1[kTrailSettingCount] = {
        &carrier.lifetime1_1Sldr,     &carrier.lifetime2_1Sldr, &carrier.speed_1Slder,
        &carrier.particleCount_1Sldr, &carrier.size1_1Sldr,     &carrier.size2_1Sldr,
        &carrier.pColorR_1Sldr,       &carrier.pColorG_1Sldr,   &carrier.pColorB_1Sldr,
        &carrier.sColorR_1Sldr,       &carrier.sColorG_1Sldr,   &carrier.sColorB_1Sldr};
    // Same order as fields1, for the second trail.
    engine::Ref<engine::Slider>* const fields2[kTrailSettingCount] = {
        &carrier.lifetime1_2Sldr,     &carrier.lifetime2_2Sldr, &carrier.speed_2Slder,
        &carrier.particleCount_2Sldr, &carrier.size1_2Sldr,     &carrier.size2_2Sldr,
        &carrier.pColorR_2Sldr,       &carrier.pColorG_2Sldr,   &carrier.pColorB_2Sldr,
        &carrier.sColorR_2Sldr,       &carrier.sColorG_2Sldr,   &carrier.sColorB_2Sldr};
    // `trail` is 1 or 2 and doubles as the page index, since page 0 is the colour page. Here and
    // in the loop, anything but 2 selects the first trail.
    const keys::TrailKeys& trailKeys = trail == 2 ? keys::trail2 : keys::trail1;
    for (int i = 0; i < kTrailSettingCount; ++i) {
        const auto setting = static_cast<TrailSetting>(i);
        // Settings 0 to 5 form the left column and 6 to 11 the right, each going down in steps of
        // 128. Setting 8, BLUE A, gets x 245 and y 265 - 2 * 128 = 9. With a width of 450 the
        // columns span -470 to -20 and 20 to 470, which leaves a gap of 40 in the middle.
        const float x = i < 6 ? -245.0f : 245.0f;
        const float y = 265.0f - 128.0f * static_cast<float>(i % 6);
        // The slider is named after the setting's storage key, so names differ between the trails
        // as long as their keys do.
        engine::Slider* slider =
            SliderRow(KeyOf(trailKeys, setting).str() + "Sldr", page, {x, y}, 450.0f, specs[i]);
        slider->onValueChanged.AddListener(&carrier, (trail == 2 ? second : first)[i]);
        *(trail == 2 ? fields2 : fields1)[i] = slider;
    }
}

// A trail preview: the trail of a player that rises, drawn in the panel.
engine::ParticleSystem* TrailPreview(const char* name, GameObject* parent) {
    // A child of the preview player and centred on it, so the trail starts at the shape.
    GameObject* go = Box(name, parent, {0.5f, 0.5f}, {10.0f, 10.0f}, {0.0f, 0.0f});
    go->layer = physics_layer::kUI;
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    // Particles are kept relative to the object. The preview player does not move, so the
    // impression of rising comes from the drift set below.
    ps->main.simulationSpace = engine::ParticleSystem::SimulationSpace::Local;
    ps->shape.angle = 8.0f;
    ps->shape.radius = 0.2f;
    ps->shape.rotation = 180.0f;  // out of the player's back, downwards
    // The player's own trails' look: blended, faint at birth, thinning out.
    ps->blend = engine::BlendMode::Alpha;
    ps->sizeOverLifetime.enabled = true;
    // Only the start values of size and colour over lifetime are set here; their end values keep
    // the engine's defaults.
    ps->sizeOverLifetime.start = 0.33f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.start = Color{1.0f, 1.0f, 1.0f, 0.35f};
    auto* preview = go->AddComponent<ParticlePreview>();
    preview->system = ps;
    // The same scale sizes the player's shape, which keeps shape and trail in proportion. At 105
    // units per world unit, the drift of 5 below equals 525 canvas units.
    preview->unitsPerWorldUnit = kPreviewScale;
    preview->drift = {0.0f, -5.0f};  // the player's rising speed
    // Lifetime, speed, count and base colours are not set here; they are the settings of the trail
    // sliders, which act through the carrier.
    return ps;
}

// Hands the carrier the three things it needs to show the settings: both particle systems and the
// picture of the player's shape.
void BuildPreview(CanvasPreserver& carrier, GameObject* panel) {
    GameObject* window = Box("PreviewWindow", panel, {0.5f, 0.5f}, kPreviewSize, {0.0f, kPreviewY});
    Picture(window, "panel", Color{0.0f, 0.0f, 0.0f, 0.55f})->type = engine::Image::Type::Sliced;
    // Clips the content to the window. The player is 120 above its centre, so a trail has 120 +
    // 235 = 355 units to the lower edge and is cut off there instead of running over the tabs and
    // pages.
    window->AddComponent<engine::RectMask2D>();
    GameObject* grid = Stretched("PreviewGrid", window);
    Picture(grid, "panel_outline", Color{kAccent.r, kAccent.g, kAccent.b, 0.25f})->type =
        engine::Image::Type::Sliced;
    // The player sits in the upper part; its trails stream down behind it.
    GameObject* player =
        Box("PreviewPlayer", window, {0.5f, 0.5f}, {kPreviewScale, kPreviewScale}, {0.0f, 120.0f});
    // The trails are made before the glow and the shape, so that as earlier siblings they lie
    // behind both.
    carrier.particleSystem1 = TrailPreview(names::kTrailPreview1, player);
    carrier.particleSystem2 = TrailPreview(names::kTrailPreview2, player);
    GameObject* glow = Box("PreviewGlow", player, {0.5f, 0.5f}, {kPreviewScale * 3.0f, kPreviewScale * 3.0f});
    Picture(glow, "glow", Color{1.0f, 1.0f, 1.0f, 0.18f})->raycastTarget = false;
    GameObject* swatch =
        Box(names::kPlayerSwatch, player, {0.5f, 0.5f}, {kPreviewScale * 1.1f, kPreviewScale * 1.1f});
    // White leaves the picture's own colours as they are; the carrier gets the image to show the
    // player colour with it.
    engine::Image* image = Picture(swatch, kArtMode1, Color::white());
    image->raycastTarget = false;
    carrier.PlayerColorRepresenter = image;
}

// The pages in a swiping view, with tabs above and a position bar below.
void BuildPages(CanvasPreserver& carrier, GameObject* panel) {
    GameObject* view = Box("PagesView", panel, {0.5f, 0.5f}, kPageSize, {0.0f, kPagesY});
    // Invisible, but still there to receive drags over the whole view.
    Picture(view, nullptr, Color{0.0f, 0.0f, 0.0f, 0.0f});
    view->AddComponent<engine::RectMask2D>();
    GameObject* content = Box(names::kAppearancePages, view, {0.0f, 0.5f}, {kPageSize.x * 3.0f, kPageSize.y});
    // With anchor and pivot both at the left edge, the content's x position is the scroll offset:
    // 0 shows the colour page, -1000 the first trail and -2000 the second.
    Rect(content)->pivot = {0.0f, 0.5f};
    ColourPage(carrier, content);
    TrailPage(carrier, content, 1);
    TrailPage(carrier, content, 2);

    GameObject* barObject = Box("PagesScrollbar", panel, {0.5f, 0.5f}, {360.0f, 14.0f},
                                {0.0f, kPagesY - kPageSize.y * 0.5f - 30.0f});
    Picture(barObject, "button", Color{1.0f, 1.0f, 1.0f, 0.12f})->type = engine::Image::Type::Sliced;
    GameObject* handle = Stretched("PagesScrollbarHandle", barObject);
    Picture(handle, "button", kAccent)->type = engine::Image::Type::Sliced;
    auto* bar = barObject->AddComponent<engine::Scrollbar>();
    bar->handleRect = Rect(handle);
    // One of three pages is visible, so the handle takes a third of the bar. This has to change
    // along with the number of pages.
    bar->size = 1.0f / 3.0f;
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->content = Rect(content);
    scroll->horizontal = true;
    scroll->vertical = false;
    scroll->inertia = false;  // the pages snap instead
    scroll->horizontalScrollbar = bar;

    auto* pages = content->AddComponent<swipeMenu>();
    // Takes the scrollbar's object, not the component, and is the same bar the scroll view uses,
    // so both work on one position.
    pages->scrollbar = barObject;
    const char* tabs[3] = {"COLOUR", "TRAIL 1", "TRAIL 2"};
    for (int i = 0; i < 3; ++i) {
        const std::string name = names::kPageTab + std::to_string(i);
        // Centred at x -330, 0 and 330 with a width of 320, which leaves 10 units between
        // neighbours.
        GameObject* tab = Box(name, panel, {0.5f, 0.5f}, {320.0f, 100.0f},
                              {-330.0f + 330.0f * static_cast<float>(i), 190.0f});
        Picture(tab, nullptr, Color{0.0f, 0.0f, 0.0f, 0.0f});
        Label(name + "Label", tab, tabs[i], 50.0f, kTextColor, {0.5f, 0.5f}, {320.0f, 80.0f});
        GameObject* marker = Box(name + "Marker", tab, {0.5f, 0.0f}, {200.0f, 8.0f}, {0.0f, 6.0f});
        Picture(marker, "button", kAccent)->raycastTarget = false;
        // Added in page order, so that a marker's index is its page number, the same number the
        // tab passes to GoToPage.
        pages->markers.emplace_back(marker);
        // `i` is handed over as the listener's argument, so each tab keeps its own page number
        // after the loop has moved on.
        tab->AddComponent<engine::Button>()->onClick.AddListener(pages, &swipeMenu::GoToPage, i);
    }
}

}  // namespace

// Built once below the carrier's canvas, which must exist before this call. Everything is created
// up front and kept; opening and closing the panel afterwards only switches it on and off.
void BuildAppearancePanel(CanvasPreserver& carrier) {
    // Comes before the first picture is made, because the pictures below are asked for by name.
    RegisterMenuArt();
    GameObject* panel = Panel(names::kAppearancePnl, carrier.canvas.get(), kOverPanelColor);
    Label("AppearanceTitle", panel, "APPEARANCE", 100.0f, kAccent, {0.5f, 0.5f}, {1000.0f, 140.0f},
          {0.0f, 840.0f});
    // Built before the pages, so the carrier already has its particle systems and player picture
    // when the sliders get their listeners.
    BuildPreview(carrier, panel);
    BuildPages(carrier, panel);
    engine::Button* reset =
        MakeButton(names::kResetAppearanceBtn, panel, "icon_retry", "RESET", 0.0f, {460.0f, 140.0f});
    // Replaces the place MakeButton chose by row. At x -240 and 240 with a width of 460, RESET and
    // BACK stand side by side with 20 units between them.
    Rect(reset->gameObject())->anchoredPosition = {-240.0f, -860.0f};
    reset->onClick.AddListener(&carrier, &CanvasPreserver::ResetAppearance);
    engine::Button* back =
        MakeButton(names::kAppearanceBackBtn, panel, "icon_back", "BACK", 0.0f, {460.0f, 140.0f});
    Rect(back->gameObject())->anchoredPosition = {240.0f, -860.0f};
    // The listener keeps an engine reference instead of the raw pointer and asks it at each press,
    // so a press does nothing if the reference no longer yields a panel.
    engine::Ref<GameObject> self(panel);
    back->onClick.AddListener([self] {
        if (GameObject* go = self.get()) go->SetActive(false);
    });
    // Starts hidden, after all the carrier's references into it have been set.
    panel->SetActive(false);
}

}  // namespace vantorra::content::menu
