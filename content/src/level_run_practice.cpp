// The practice parts of the run rig: the checkpoint marker and the start-point marker with their
// pictures, and the two practice variants of the pause panel.
//
// Scene values of practice chosen here: the start height moves in steps of 1 % of the finish
// line's height; one drag of the sideways slider moves the start point up to 20 units.
#include "level_run_practice.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "art_shapes.h"
#include "content/object_templates.h"
#include "content/physics_layers.h"
#include "content/player_rig.h"
#include "engine/art.h"
#include "engine/game_object.h"
#include "engine/render.h"
#include "engine/sprite.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "play/checkpoint_controller.h"
#include "play/in_game_manager.h"
#include "ui_parts.h"

namespace vantorra::content::level_run {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using namespace ui_parts;

namespace {

// These keys tie a drawing in RegisterPracticeArt to the sprites and images that name it, so both
// sides must use the same constant. CheckPointTemplate and AddStartPointMarker register all three
// pictures; BuildManualPracticePause uses the arrow key but registers nothing itself.
constexpr const char* kCheckpointArt = "checkpoint_marker";
constexpr const char* kStartPointArt = "start_point_marker";
constexpr const char* kArrowArt = "practice_side_arrows";
constexpr Color kCheckpointColor{0.35f, 1.0f, 0.6f, 1.0f};
constexpr Color kStartPointColor{1.0f, 0.82f, 0.3f, 1.0f};
constexpr Color kDim{0.75f, 0.8f, 1.0f, 0.7f};
// The checkpoint picture is four times as wide as it is high.
constexpr float kCheckpointAspect = 4.0f;

// ---------------------------------------------------------------- pictures

void RegisterArt(const char* key, int width, int height, std::function<void(engine::ArtCanvas&)> draw) {
    engine::ArtCatalogue& catalogue = engine::ArtCatalogue::Instance();
    // The first registration of a key wins. Both marker builders register the whole set, so the
    // second call has to find the pictures and leave them alone.
    if (catalogue.Has(key)) return;
    engine::ArtDefinition art;
    art.key = key;
    art.width = width;
    art.height = height;
    // The draw functions passed in capture nothing, so they stay valid however long the catalogue
    // keeps them.
    art.draw = std::move(draw);
    catalogue.Register(std::move(art));
}

void RegisterPracticeArt() {
    using art_shapes::Shape;
    // A diamond in the middle of a dashed line that fades toward both ends. The shapes are drawn
    // in squared-up coordinates (x × aspect, so the diamond stays a diamond on the wide picture)
    // and their distances turned back into the canvas's units.
    RegisterArt(kCheckpointArt, 512, 128, [](engine::ArtCanvas& c) {
        const float a = kCheckpointAspect;
        // Wraps a distance function written for a space 4 wide and 1 high. The canvas point (0.5,
        // 0.5) becomes (2, 0.5), the middle, and a distance of 0.4 found there comes back as 0.1.
        // The wrapped function is captured by value, so the shape does not depend on this lambda's
        // locals.
        auto onCanvas = [a](std::function<float(Vector2)> squared) {
            return Shape([a, squared](Vector2 p) { return squared(Vector2(p.x * a, p.y)) / a; });
        };
        const Vector2 mid{a * 0.5f, 0.5f};
        // |dx| + |dy| - r grows by about 1.414 per unit straight out from an edge, so the factor
        // 0.7071 (1/√2) turns it into a true distance there. Without it the rim and the glow would
        // come out thinner than their numbers say.
        auto diamond = [mid](Vector2 q, float r) {
            return (std::fabs(q.x - mid.x) + std::fabs(q.y - mid.y) - r) * 0.7071f;
        };
        // Taking the absolute distance turns the filled diamond into an outline reaching 0.035 to
        // each side of its edge. Its tips end about 0.41 from the middle: inside the picture's
        // half height of 0.5 and short of the first dash.
        const Shape rim = onCanvas([diamond](Vector2 q) { return std::fabs(diamond(q, 0.36f)) - 0.035f; });
        const Shape inner = onCanvas([diamond](Vector2 q) { return diamond(q, 0.17f); });
        const Shape dashes = onCanvas([mid](Vector2 q) {
            const float d = std::fabs(q.x - mid.x);
            if (d < 0.5f) return 1.0f;  // a gap around the diamond
            // The pattern repeats every 0.3: a dash of 0.18, then a gap of 0.12. At d = 0.75 the
            // phase is 0.25, inside a gap, and `along` is min(0.07, 0.05) = 0.05, the way to the
            // nearer dash. From 0.5 to the picture's end at 2.0 exactly five periods fit on each
            // side.
            const float phase = std::fmod(d - 0.5f, 0.3f);
            const float along = phase < 0.18f ? 0.0f : std::min(phase - 0.18f, 0.3f - phase);
            return std::max(std::fabs(q.y - 0.5f) - 0.045f, along);
        });
        // The shape's distances are already divided by the aspect, so the glow's reach has to be
        // divided too: 0.06 becomes 0.015.
        c.Glow(rim, 0.06f / a, Color{1, 1, 1, 0.45f});
        c.Fill(rim, Color{1, 1, 1, 1});
        c.Fill(inner, Color{1, 1, 1, 0.85f});
        // The dashes fade out toward the picture's ends.
        engine::ArtImage dashLayer(c.width(), c.height());
        // The dashes get a layer of their own because the fade scales their alpha alone; drawn
        // straight onto the canvas they could not be faded apart from the diamond. The layer has
        // the canvas's size, so its pixels match one to one.
        engine::ArtCanvas dashCanvas(dashLayer);
        dashCanvas.Glow(dashes, 0.02f, Color{1, 1, 1, 0.35f});
        dashCanvas.Fill(dashes, Color{1, 1, 1, 0.9f});
        c.Paint([&dashLayer](Vector2 p) {
            // A coordinate of exactly 1 would give index 512 on a 512 wide layer; the clamp holds
            // it at 511.
            const int x = std::clamp(static_cast<int>(p.x * static_cast<float>(dashLayer.width)), 0,
                                     dashLayer.width - 1);
            const int y = std::clamp(static_cast<int>(p.y * static_cast<float>(dashLayer.height)), 0,
                                     dashLayer.height - 1);
            // Full strength in the middle, half at a quarter of the width (x = 0.25), nothing at
            // either end.
            const float fade = 1.0f - std::fabs(p.x - 0.5f) * 2.0f;
            return Color{1, 1, 1, dashLayer.At(x, y).a * fade};
        });
    });
    // A ring with an arrow pointing up: where the run starts from.
    RegisterArt(kStartPointArt, 128, 128, [](engine::ArtCanvas& c) {
        const Shape ring = art_shapes::Ring({0.5f, 0.5f}, 0.4f, 0.035f);
        // The tip at y 0.72 is above the tail at 0.3, as y grows upward in these pictures. Every
        // corner stays within 0.23 of the centre, well clear of the ring at 0.4.
        const Shape arrow = art_shapes::Poly({{0.5f, 0.72f},
                                              {0.66f, 0.5f},
                                              {0.56f, 0.5f},
                                              {0.56f, 0.3f},
                                              {0.44f, 0.3f},
                                              {0.44f, 0.5f},
                                              {0.34f, 0.5f}});
        c.Glow(ring, 0.08f, Color{1, 1, 1, 0.4f});
        c.Fill(ring, Color{1, 1, 1, 1});
        c.Fill(arrow, Color{1, 1, 1, 0.9f});
    });
    // Two arrows pointing out: "drag sideways".
    RegisterArt(kArrowArt, 256, 64, [](engine::ArtCanvas& c) {
        const Shape left = art_shapes::Poly({{0.02f, 0.5f}, {0.12f, 0.85f}, {0.12f, 0.15f}});
        // The left arrow mirrored (x becomes 1 - x), with the last two corners swapped so both
        // outlines run the same way round.
        const Shape right = art_shapes::Poly({{0.98f, 0.5f}, {0.88f, 0.15f}, {0.88f, 0.85f}});
        const Shape both = art_shapes::Union(left, right);
        c.Glow(both, 0.03f, Color{1, 1, 1, 0.35f});
        c.Fill(both, Color{1, 1, 1, 1});
    });
}

// ---------------------------------------------------------------- panel parts

void MoveTo(GameObject* go, Vector2 position) { Rect(go)->anchoredPosition = position; }

// A strip of dark glass across the screen between two heights (reference units from the middle).
GameObject* Glass(const std::string& name, GameObject* parent, float bottom, float top, Color color) {
    GameObject* strip =
        Box(name, parent, {0.5f, 0.5f}, {1080.0f, top - bottom}, {0.0f, (top + bottom) * 0.5f});
    engine::RectTransform* rt = Rect(strip);
    // Anchoring to both side edges with a width delta of 0 makes the strip as wide as its parent,
    // even where that is wider than the 1080 given to Box. The vertical anchor stays in the
    // middle: bottom -560 and top -10 give a strip 550 high centred on y -285.
    rt->anchorMin = {0.0f, 0.5f};
    rt->anchorMax = {1.0f, 0.5f};
    rt->sizeDelta = {0.0f, top - bottom};
    Picture(strip, nullptr, color);
    return strip;
}

// A slider: a track, a fill from its start (none for a centred slider) and a round knob.
engine::Slider* MakeSlider(const std::string& name, GameObject* parent, Vector2 position, float width,
                           float min, float max, bool fill) {
    constexpr float kHeight = 110.0f;
    GameObject* go = Box(name, parent, {0.5f, 0.5f}, {width, kHeight}, position);
    // The whole height takes the finger; the track drawn is a thin bar in the middle.
    Picture(go, nullptr, Color{0, 0, 0, 0});
    GameObject* track = Box(name + "Track", go, {0.5f, 0.5f}, {width, 26.0f});
    Rect(track)->anchorMin = {0.0f, 0.5f};
    Rect(track)->anchorMax = {1.0f, 0.5f};
    Rect(track)->sizeDelta = {0.0f, 26.0f};
    engine::Image* trackImage = Picture(track, "button", Color{1.0f, 1.0f, 1.0f, 0.18f});
    trackImage->type = engine::Image::Type::Sliced;
    // The track, the fill and the knob all ignore the pointer, so a touch anywhere lands on the
    // invisible picture of the slider object itself.
    trackImage->raycastTarget = false;
    auto* slider = go->AddComponent<engine::Slider>();
    slider->minValue = min;
    slider->maxValue = max;
    if (fill) {
        GameObject* fillObject = Stretched(name + "Fill", track);
        engine::Image* fillImage = Picture(fillObject, "button", kAccent);
        fillImage->type = engine::Image::Type::Sliced;
        fillImage->raycastTarget = false;
        slider->fillRect = Rect(fillObject);
    }
    GameObject* area = Stretched(name + "HandleArea", go);
    // The knob is as wide as the slider is high, so its travel is shortened by half a knob at each
    // end to keep it inside the track. A slider 700 wide leaves 590 of travel.
    Rect(area)->SetOffsetMin({kHeight * 0.5f, 0.0f});
    Rect(area)->SetOffsetMax({-kHeight * 0.5f, 0.0f});
    GameObject* handle = Box(name + "Handle", area, {0.0f, 0.5f}, {kHeight, 0.0f});  // full height
    engine::Image* knob = Picture(handle, "knob", kTextColor);
    knob->raycastTarget = false;
    slider->handleRect = Rect(handle);
    slider->targetGraphic = knob;
    return slider;
}

// A small square button with a picture (the step buttons and the start modes).
engine::Button* SquareButton(const std::string& name, GameObject* parent, const char* art, Color ink,
                             Vector2 position, float size) {
    GameObject* go = Box(name, parent, {0.5f, 0.5f}, {size, size}, position);
    engine::Image* face = Picture(go, "button", kButtonColor);
    face->type = engine::Image::Type::Sliced;
    auto* button = go->AddComponent<engine::Button>();
    button->targetGraphic = face;
    // The icon fills 68 % of the face, about 75 units on a 110 button, and lets touches through to
    // the face behind it.
    const float inner = size * 0.68f;
    Picture(Box(name + "Icon", go, {0.5f, 0.5f}, {inner, inner}), art, ink)->raycastTarget = false;
    return button;
}

std::string PercentOf(float fraction) {
    // Rounds instead of cutting off, so a height that float steps leave just below 0.07 still
    // reads 7%.
    return std::to_string(static_cast<int>(std::lround(fraction * 100.0f))) + "%";
}

}  // namespace

std::string StartModeButtonName(int mode) { return "StartMode" + std::to_string(mode) + "Btn"; }

// ---------------------------------------------------------------- markers

GameObject* CheckPointTemplate() {
    RegisterPracticeArt();
    GameObject* marker = engine::World::Current().CreateTemplate("CheckPoint");
    auto* sprite = marker->AddComponent<engine::SpriteRenderer>();
    // 8 by 2 units, the same 4 to 1 shape as the 512 by 128 picture. Changing the aspect in one
    // place only would stretch the diamond.
    sprite->sprite = engine::MakeSprite("CheckPoint", kCheckpointArt, {2.0f * kCheckpointAspect, 2.0f});
    // The picture is drawn in white, so this colour alone decides how the marker looks.
    sprite->color = kCheckpointColor;
    sprite->blend = engine::BlendMode::Additive;
    sprite->sortingOrder = kSortingTriggerObjects;
    marker->AddComponent<CheckpointController>();
    return marker;
}

void AddStartPointMarker(GameObject* playerRig, InGameManager* gm) {
    RegisterPracticeArt();
    GameObject* marker = GameObject::Create("StartPointMarker", playerRig->transform());
    auto* sprite = marker->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = engine::MakeSprite("StartPointMarker", kStartPointArt, {2.2f, 2.2f});
    sprite->color = kStartPointColor;
    sprite->blend = engine::BlendMode::Additive;
    sprite->sortingOrder = kSortingTriggerObjects;
    // The marker is created active and this component decides in its Start whether it stays so;
    // the run controller is handed over here for that.
    marker->AddComponent<ManualPracticeOnly>()->gm = gm;
}

// Defaulted here, where InGameManager is a complete type; the header only forward-declares it.
CheckpointCountLabel::~CheckpointCountLabel() = default;

// Reads the count anew on each update, so placing, undoing or clearing checkpoints needs no call
// to the label. If the controller or the text is gone, the last caption stays.
void CheckpointCountLabel::Update() {
    InGameManager* run = gm.get();
    engine::Text* text = label.get();
    if (!run || !text) return;
    const size_t n = run->checkPoints.size();
    text->text = n == 0   ? std::string("NO CHECKPOINT YET")
                 : n == 1 ? std::string("1 CHECKPOINT")
                          : std::to_string(n) + " CHECKPOINTS";
}

ManualPracticeOnly::~ManualPracticeOnly() = default;

void ManualPracticeOnly::Start() {
    const InGameManager* run = gm.get();
    // The practice flags must be set on the controller before Start runs, as this is the only
    // place they are read. Without a controller the object is hidden.
    gameObject()->SetActive(run && run->practiceMode && run->isPracticeManual && !run->isTestPlay);
}

// ---------------------------------------------------------------- checkpoint practice

PauseContent BuildPracticePause(GameObject* pausedPnl, InGameManager* gm) {
    PauseContent content;
    GameObject* root = Stretched(kPracticePause, pausedPnl);
    Picture(root, nullptr, kPanelColor);
    content.root = root;
    Label("PracticePauseTitle", root, "PRACTICE", 130.0f, kAccent, {0.5f, 0.5f}, {900.0f, 200.0f},
          {0.0f, 600.0f});
    // Starts with the caption that CheckpointCountLabel writes for zero, so the text is right
    // before its first update.
    engine::Text* count = Label(kCheckpointCountTxt, root, "NO CHECKPOINT YET", 52.0f, kCheckpointColor,
                                {0.5f, 0.5f}, {900.0f, 90.0f}, {0.0f, 470.0f});
    auto* counter = root->AddComponent<CheckpointCountLabel>();
    counter->gm = gm;
    counter->label = count;
    Label("PracticePauseHint", root, "A death returns to the newest checkpoint", 40.0f, kDim, {0.5f, 0.5f},
          {900.0f, 70.0f}, {0.0f, 395.0f});

    const Vector2 size{760.0f, kButtonSize.y};  // room for the longest caption on one line
    // The number after the caption is the button's row. The rows run from 0 to 4 and the music
    // switch takes row 3, so a new button needs the later rows moved down.
    MakeButton(kPracticeResumeBtn, root, "icon_play", "RESUME", 0.0f, size)
        ->onClick.AddListener(gm, &InGameManager::practicePauseBtn, pausedPnl);
    MakeButton(kPracticeRestartBtn, root, "icon_retry", "RESTART", 1.0f, size)
        ->onClick.AddListener(gm, &InGameManager::restartInPractice);
    MakeButton(kRemoveCheckpointBtn, root, "icon_minus", "UNDO CHECKPOINT", 2.0f, size)
        ->onClick.AddListener(gm, &InGameManager::removeLastCheckPoint);
    content.music = MakeMusicSwitch("PracticeMusicBtn", root, gm, 3.0f, size);
    MakeButton(kPracticeHomeBtn, root, "icon_home", "MENU", 4.0f, size)
        ->onClick.AddListener(gm, &InGameManager::HomeBtn);
    return content;
}

// ---------------------------------------------------------------- manual practice

PauseContent BuildManualPracticePause(GameObject* pausedPnl, InGameManager* gm) {
    // Reference units from the screen's middle (1080 × 1920). The player stands at 35 % of the
    // screen's height (y -288): the band from -560 to -10 stays clear.
    constexpr float kTopGlassBottom = -10.0f;
    // The band's middle is y -285, almost exactly where the player stands. Moving either edge
    // means checking the controls placed around it.
    constexpr float kBottomGlassTop = -560.0f;
    PauseContent content;
    GameObject* root = Stretched(kPracticePauseManual, pausedPnl);
    content.root = root;
    // The three strips meet edge to edge: 970 + 550 + 400 = 1920, the full reference height. The
    // root has no picture of its own, unlike in checkpoint practice, because it would darken the
    // clear band as well.
    Glass("ManualTopGlass", root, kTopGlassBottom, 960.0f,
          Color{kPanelColor.r, kPanelColor.g, kPanelColor.b, 0.94f});
    Glass("ManualClearBand", root, kBottomGlassTop, kTopGlassBottom, Color{0.02f, 0.01f, 0.06f, 0.12f});
    Glass("ManualBottomGlass", root, -960.0f, kBottomGlassTop, kPanelColor);

    Label("ManualPauseTitle", root, "PRACTICE", 104.0f, kAccent, {0.5f, 0.5f}, {900.0f, 170.0f},
          {0.0f, 855.0f});
    Label("ManualPauseHint", root, "Every death returns to the start point", 40.0f, kDim, {0.5f, 0.5f},
          {900.0f, 70.0f}, {0.0f, 757.0f});

    // Two columns of buttons.
    const Vector2 wide{470.0f, 130.0f};
    // MakeButton places by row, so each button is built in row 0 and then moved to its real spot.
    // Handing the button back lets the listener be chained on. At x ±250 and 470 wide, the columns
    // leave 30 units between them.
    auto place = [](engine::Button* b, Vector2 at) {
        MoveTo(b->gameObject(), at);
        return b;
    };
    place(MakeButton(kManualResumeBtn, root, "icon_play", "RESUME", 0.0f, wide), {-250.0f, 630.0f})
        ->onClick.AddListener(gm, &InGameManager::practicePauseBtn, pausedPnl);
    place(MakeButton(kResetPositionBtn, root, "icon_back", "TO START", 0.0f, wide), {250.0f, 630.0f})
        ->onClick.AddListener(gm, &InGameManager::ResetPlayerPosition);
    content.music = MakeMusicSwitch("ManualMusicBtn", root, gm, 0.0f, wide);
    MoveTo(content.music.button, {-250.0f, 485.0f});
    place(MakeButton(kManualHomeBtn, root, "icon_home", "MENU", 0.0f, wide), {250.0f, 485.0f})
        ->onClick.AddListener(gm, &InGameManager::HomeBtn);

    // The start height: a fraction of the finish line's height, with a step either way.
    Label("StartHeightLabel", root, "START HEIGHT", 46.0f, kDim, {0.5f, 0.5f}, {500.0f, 70.0f},
          {-200.0f, 372.0f});
    engine::Text* height = Label(kStartHeightTxt, root, "0%", 56.0f, kTextColor, {0.5f, 0.5f},
                                 {300.0f, 70.0f}, {300.0f, 372.0f});
    engine::Slider* heightSlider =
        MakeSlider(kStartHeightSlider, root, {0.0f, 287.0f}, 700.0f, 0.0f, 1.0f, true);
    heightSlider->onValueChanged.AddListener(gm, &InGameManager::MovePlayerPos);
    // The listener holds a Ref and checks it on each call, so a slider event arriving after the
    // text is destroyed does nothing.
    engine::Ref<engine::Text> heightRef(height);
    heightSlider->onValueChanged.AddListener([heightRef](float value) {
        if (engine::Text* t = heightRef.get()) t->text = PercentOf(value);
    });
    gm->movePlayerSlider = heightSlider;
    // The step buttons leave the slider and the caption to the controller and only pass it a
    // signed step. Centred 445 out and 110 wide, they start 40 units beyond the slider's ends at
    // ±350.
    SquareButton(kStartLowerBtn, root, "icon_minus", kAccent, {-445.0f, 287.0f}, 110.0f)
        ->onClick.AddListener(gm, &InGameManager::ChangeMoverPlayerSlider, -kStartHeightStep);
    SquareButton(kStartHigherBtn, root, "icon_plus", kAccent, {445.0f, 287.0f}, 110.0f)
        ->onClick.AddListener(gm, &InGameManager::ChangeMoverPlayerSlider, kStartHeightStep);

    // The start mode: six buttons with the modes' pictures; the chosen one is framed.
    Label("StartModeLabel", root, "START MODE", 46.0f, kDim, {0.5f, 0.5f}, {500.0f, 70.0f},
          {-200.0f, 185.0f});
    gm->controlModeTxt =
        Label(kStartModeTxt, root, "1", 56.0f, kTextColor, {0.5f, 0.5f}, {300.0f, 70.0f}, {300.0f, 185.0f});
    // Indexed by mode - 1, like kModeColors, so the two orders must match.
    const char* modeArt[6] = {kArtMode1, kArtMode2, kArtMode3, kArtMode4, kArtMode5, kArtMode6};
    std::vector<engine::Ref<GameObject>> frames;
    std::vector<engine::Button*> modeButtons;
    for (int mode = 1; mode <= 6; ++mode) {
        // Centres the row: mode 1 lands at -375 and mode 6 at 375. With a spacing of 150, the
        // frames of 146 still leave 4 units between neighbours.
        const float x = (static_cast<float>(mode) - 3.5f) * 150.0f;
        engine::Button* b = SquareButton(StartModeButtonName(mode), root, modeArt[mode - 1],
                                         kModeColors[mode - 1], {x, 95.0f}, 126.0f);
        GameObject* frame =
            Box(StartModeButtonName(mode) + "Chosen", b->gameObject(), {0.5f, 0.5f}, {146.0f, 146.0f});
        engine::Image* rim = Picture(frame, "panel_outline", kModeColors[mode - 1]);
        rim->type = engine::Image::Type::Sliced;
        rim->raycastTarget = false;
        // Mode 1 starts out framed, in step with the caption "1" above; the two starting values
        // have to change together.
        frame->SetActive(mode == 1);
        frames.emplace_back(frame);
        modeButtons.push_back(b);
    }
    // A second loop, because each listener copies the frame list and needs all six entries.
    // Attached in the first loop, button 1 would know only its own frame and could never clear the
    // others.
    for (int mode = 1; mode <= 6; ++mode) {
        engine::Button* b = modeButtons[static_cast<size_t>(mode - 1)];
        b->onClick.AddListener(gm, &InGameManager::ChangeStartControlMode, mode);
        // Index k belongs to mode k + 1, so a tap on mode 3 shows frame 2 and hides the rest.
        b->onClick.AddListener([frames, mode] {
            for (size_t k = 0; k < frames.size(); ++k)
                if (GameObject* f = frames[k].get()) f->SetActive(static_cast<int>(k) + 1 == mode);
        });
    }

    // The sideways slider springs back to the middle when let go; the start point stays.
    Label("StartSideLabel", root, "DRAG TO MOVE THE START SIDEWAYS", 42.0f, kDim, {0.5f, 0.5f},
          {1000.0f, 70.0f}, {0.0f, -640.0f});
    engine::Slider* side =
        MakeSlider(kStartSideSlider, root, {0.0f, -760.0f}, 820.0f, -kStartSideRange, kStartSideRange, false);
    // Wider than the 820 slider, so the arrow tips reach about 432 from the middle, just past the
    // track's ends at 410.
    GameObject* arrows = Box("StartSideArrows", side->gameObject(), {0.5f, 0.5f}, {900.0f, 60.0f});
    Picture(arrows, kArrowArt, kAccent)->raycastTarget = false;
    // Being the first child puts the arrows behind the track and the knob.
    arrows->transform()->SetAsFirstSibling();
    // Zero is the middle of the range from -20 to 20, so the knob starts centred, and no change
    // event is raised for it.
    side->SetValueWithoutNotify(0.0f);
    // One drag runs through three controller calls: this one on touch, MovePlayerPosHorizontal for
    // each change of value, and SliderHoriBackToZero on release.
    side->onPointerDown.AddListener(gm, &InGameManager::StartChangeXPos);
    engine::Ref<InGameManager> run(gm);
    // MovePlayerPosHorizontal takes no argument, so this lambda drops the slider's value and
    // checks that the controller still exists.
    side->onValueChanged.AddListener([run](float) {
        if (InGameManager* m = run.get()) m->MovePlayerPosHorizontal();
    });
    side->onPointerUp.AddListener(gm, &InGameManager::SliderHoriBackToZero);
    gm->movePlayerSliderHorizontal = side;
    return content;
}

}  // namespace vantorra::content::level_run
