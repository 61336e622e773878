// The editor's music view "MusicCanvas": the mark line that travels with the editor's camera, the
// view's controls (mark, remove the last mark, clear, pause) and its pause panel (resume, restart,
// back to the editor), with the music time the mark line stands at.
#include <string>

#include "content/editor_scene.h"
#include "editor/building_creator.h"
#include "editor/music_guides.h"
#include "editor_scene_ui.h"
#include "editor_ui_kit.h"
#include "engine/camera.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "play/in_game_manager.h"

namespace vantorra::content::editor_canvas {

using engine::Color;
using engine::GameObject;
using engine::Vector3;
using namespace editor_ui;
namespace names = editor_scene;

namespace {

constexpr float kLineBelowView = 6.0f;  // the mark line is the start marker's height at the start
constexpr float kLineWidth = 0.14f;
constexpr Color kMarkColor{1.0f, 0.82f, 0.3f, 1.0f};
constexpr int kLineSortingOrder = 95;

// The mark line's label: while the line travels with the view it shows the music time at the
// line, at the view's left edge; a guide line (a copy, at the scene's top level) keeps the time it
// was made at and dims a little, so the line still travelling stands out.
class MarkLineLabel : public engine::Component {
    ENGINE_COMPONENT(MarkLineLabel)
   public:
    // Set by BuildMusicView after the line is built. While it is empty, LateUpdate leaves the
    // label's text and place alone.
    engine::Ref<MusicGuides> guides;
    engine::Ref<engine::TextMesh> label;
    engine::Ref<engine::LineRenderer> stroke;

    void LateUpdate() override {
        // Having a parent is what tells the travelling line from a guide line. BuildMarkLine hangs
        // the line under the camera's view, so putting it at the top level would freeze its time
        // and dim it.
        if (!transform()->parent()) {
            if (!settled_) Settle();
            return;
        }
        engine::TextMesh* text = label.get();
        const MusicGuides* view = guides.get();
        if (!text || !view) return;
        text->text = ClockText(view->MarkTime());
        if (const engine::Camera* camera = engine::Camera::main()) {
            // The line is wider than what the view may show, so the label's x is taken from the
            // camera's bounds each frame. With the left edge at -5 the label stands at -4.6; y and
            // z stay as the line gives them.
            const float left = camera->viewBounds().min.x;
            const Vector3 at = text->transform()->position();
            text->transform()->SetPosition({left + 0.4f, at.y, at.z});
        }
    }

   private:
    // Runs once for a line without a parent. It changes only alpha and width (0.14 * 0.7 = 0.098),
    // so the colour stays that of the mark line, and LateUpdate no longer writes the text after
    // it.
    void Settle() {
        settled_ = true;
        if (engine::LineRenderer* line = stroke.get()) {
            line->startColor.a = line->endColor.a = 0.6f;
            line->startWidth = line->endWidth = kLineWidth * 0.7f;
        }
        if (engine::TextMesh* text = label.get()) text->color.a = 0.75f;
    }
    bool settled_ = false;
};

// Returns the line switched off and without its guides; the caller has to set those on the
// MarkLineLabel, or the label stays without a time.
GameObject* BuildMarkLine(engine::VirtualCamera& view) {
    GameObject* line = GameObject::Create(names::kMarkLine, view.transform());
    // The offset is local to the view: with the view at y = 10 the line stands at y = 4, and it
    // moves up as the view does.
    line->transform()->SetLocalPosition({0.0f, -kLineBelowView, 0.0f});
    auto* stroke = line->AddComponent<engine::LineRenderer>();
    // The two end points are local to the line object. In world space they would stay put while
    // the view travels.
    stroke->useWorldSpace = false;
    const float half = editor_rules::kPlayfieldHalfWidth;
    stroke->positions = {{-half, 0.0f, 0.0f}, {half, 0.0f, 0.0f}};
    stroke->startWidth = stroke->endWidth = kLineWidth;
    stroke->startColor = stroke->endColor = kMarkColor;
    stroke->sortingOrder = kLineSortingOrder;
    GameObject* labelObject = GameObject::Create("MarkTimeLabel", line->transform());
    // Only the height above the line lasts from this position; MarkLineLabel replaces x as soon as
    // it runs with a camera.
    labelObject->transform()->SetLocalPosition({0.0f, 0.55f, 0.0f});
    auto* label = labelObject->AddComponent<engine::TextMesh>();
    label->fontSize = 0.55f;
    label->anchor = engine::TextAnchor::MiddleLeft;
    label->color = kMarkColor;
    label->sortingOrder = kLineSortingOrder;
    auto* clock = line->AddComponent<MarkLineLabel>();
    clock->label = label;
    clock->stroke = stroke;
    line->SetActive(false);  // shown with the view
    return line;
}

// Compares the line's world height with LevelLength, so that length is a height in world units.
// With a length of 120 the answer is false at 119.9 and true from 120 on. Without a line the end
// is never reached, and the pause panel keeps its resume button.
bool AtTheEnd(const MusicGuides& guides) {
    const GameObject* line = guides.line.get();
    return line && line->transform()->position().y >= guides.LevelLength;
}

GameObject* BuildPausePanel(MusicGuides& guides, GameObject* root) {
    // Filled in by Modal; the captions and buttons below hang under this card, while the returned
    // panel is the whole modal.
    GameObject* card = nullptr;
    GameObject* panel = Modal(names::kMusicSettingsPnl, root, {820.0f, 840.0f}, card, 0.45f);
    engine::Text* title = Caption("MusicPauseTitle", card, "PAUSED", 64.0f, kAccent,
                                  {{0.5f, 1.0f}, {740.0f, 100.0f}, {0.0f, -90.0f}});
    engine::Text* when =
        Caption("MusicPauseTime", card, "", 40.0f, kText, {{0.5f, 1.0f}, {740.0f, 60.0f}, {0.0f, -175.0f}});
    // The three buttons are 130 high and stand 150 apart (-300, -450, -600), which leaves a gap of
    // 20. A fourth one would go at -750 and needs a check against the card's height of 840.
    engine::Button* resume =
        MakeButton(names::kMusicResumeBtn, card, {{0.5f, 1.0f}, {640.0f, 130.0f}, {0.0f, -300.0f}},
                   ButtonLook("icon_play", "RESUME", 44.0f, kButtonHot));
    // The same handler as the pause button in the top bar, so one method serves both to pause and
    // to go on.
    resume->onClick.AddListener(&guides, &MusicGuides::pauseGameBtn);
    MakeButton(names::kMusicRestartBtn, card, {{0.5f, 1.0f}, {640.0f, 130.0f}, {0.0f, -450.0f}},
               ButtonLook("icon_retry", "FROM THE START POINT", 40.0f))
        ->onClick.AddListener(&guides, &MusicGuides::Restart);
    MakeButton(names::kMusicStopBtn, card, {{0.5f, 1.0f}, {640.0f, 130.0f}, {0.0f, -600.0f}},
               ButtonLook("icon_back", "BACK TO THE EDITOR", 40.0f))
        ->onClick.AddListener(&guides, &MusicGuides::Stop);
    // At the end of the level only a restart or the way back lead on.
    engine::Ref<MusicGuides> view(&guides);
    // The callback outlives this function, so it holds refs and tests each one before use instead
    // of keeping plain pointers.
    engine::Ref<engine::Text> titleLabel(title), timeLabel(when);
    engine::Ref<GameObject> resumeButton(resume->gameObject());
    EveryFrame(panel, [view, titleLabel, timeLabel, resumeButton] {
        const MusicGuides* g = view.get();
        if (!g) return;
        // Worked out anew on each call, because the same panel serves a pause midway and the stop
        // at the end of the level.
        const bool end = AtTheEnd(*g);
        if (engine::Text* t = titleLabel.get()) t->text = end ? "END OF THE LEVEL" : "PAUSED";
        if (engine::Text* t = timeLabel.get())
            t->text = ClockText(g->MarkTime()) + "   " + std::to_string(g->lines.size()) + " guide lines";
        // The active state equals `end` exactly when it is wrong: shown at the end, or hidden
        // before it. Only then is SetActive called, and a restart from the end brings the button
        // back for the next pause.
        if (GameObject* r = resumeButton.get(); r && r->activeSelf() == end) r->SetActive(!end);
    });
    panel->SetActive(false);
    return panel;
}

void BuildControls(MusicGuides& guides, GameObject* root) {
    GameObject* top = Band("MusicTopBar", root, 1.0f, 150.0f);
    Paint(top, nullptr, kBar);
    Caption("MusicTitle", top, "MUSIC TEST", 30.0f, kAccent,
            {{0.0f, 0.5f}, {400.0f, 44.0f}, {50.0f, 34.0f}, {0.0f, 0.5f}}, engine::TextAnchor::MiddleLeft);
    engine::Text* time = Caption(names::kMusicTimeTxt, top, "0:00.0", 54.0f, kText,
                                 {{0.0f, 0.5f}, {700.0f, 70.0f}, {50.0f, -18.0f}, {0.0f, 0.5f}},
                                 engine::TextAnchor::MiddleLeft);
    MakeButton(names::kMusicPauseBtn, top, {{1.0f, 0.5f}, {120.0f, 120.0f}, {-90.0f, 0.0f}},
               ButtonLook("icon_pause", {}))
        ->onClick.AddListener(&guides, &MusicGuides::pauseGameBtn);

    GameObject* bottom = Band("MusicBottomBar", root, 0.0f, 330.0f);
    Paint(bottom, nullptr, kBar);
    Caption("MusicHint", bottom, "Tap MARK on the beats you want to build to", 32.0f, kDim,
            {{0.5f, 1.0f}, {1000.0f, 60.0f}, {0.0f, -40.0f}});
    // The three bottom buttons are anchored to the left edge, the middle and the right edge, so
    // they keep their margins on canvases of other widths.
    MakeButton(names::kRemoveLastBtn, bottom, {{0.0f, 0.0f}, {250.0f, 170.0f}, {40.0f, 50.0f}, {0.0f, 0.0f}},
               ButtonLook("icon_back", "UNDO", 30.0f))
        ->onClick.AddListener(&guides, &MusicGuides::RemoveLast);
    MakeButton(names::kMarkBtn, bottom, {{0.5f, 0.0f}, {420.0f, 200.0f}, {0.0f, 35.0f}, {0.5f, 0.0f}},
               ButtonLook("icon_music", "MARK", 44.0f, Color{0.42f, 0.3f, 0.06f, 1.0f}))
        ->onClick.AddListener(&guides, &MusicGuides::createLines);
    MakeButton(names::kClearLinesBtn, bottom, {{1.0f, 0.0f}, {250.0f, 170.0f}, {-40.0f, 50.0f}, {1.0f, 0.0f}},
               ButtonLook("icon_delete", "CLEAR", 30.0f))
        ->onClick.AddListener(&guides, &MusicGuides::ClearLines);

    engine::Ref<MusicGuides> view(&guides);
    engine::Ref<engine::Text> timeLabel(time);
    EveryFrame(top, [view, timeLabel] {
        const MusicGuides* g = view.get();
        engine::Text* t = timeLabel.get();
        if (!g || !t) return;
        const float speed = g->MoveSpeed();
        // The length of the level in time is its height divided by the speed: 120 units at speed 8
        // give 15 seconds. A speed of zero or less shows 0 instead of dividing by it. Reading both
        // values each time keeps the display right if either changes.
        const float end = speed > 0.0f ? g->LevelLength / speed : 0.0f;
        t->text = ClockText(g->MarkTime()) + "  /  " + ClockText(end);
    });
}

}  // namespace

// Builds the whole view switched off and also stores it in bc.musicCanvas. The controller's
// playerHolder, cvCam and Canvas are read here once, so they must be set before this call; a later
// change does not reach the guides.
GameObject* BuildMusicView(BuildingCreator& bc, InGameManager& gm) {
    GameObject* root = GameObject::Create(names::kMusicCanvas);
    root->AddComponent<engine::Canvas>()->sortingOrder = 25;
    auto* guides = root->AddComponent<MusicGuides>();
    guides->ogPos = bc.playerHolder;
    guides->gameManager = &gm;
    guides->cvCam = bc.cvCam;
    guides->EditorCanvas = bc.Canvas;
    guides->Manager = bc.gameObject();
    // Without a virtual camera there is no mark line. The controls and the pause panel are still
    // built, and AtTheEnd copes with the missing line.
    if (engine::VirtualCamera* view = bc.cvCam.get()) {
        GameObject* line = BuildMarkLine(*view);
        // BuildMarkLine knows nothing of the guides, so the label gets them here; its clock
        // depends on it.
        line->GetComponent<MarkLineLabel>()->guides = guides;
        guides->line = line;
    }
    BuildControls(*guides, root);
    guides->settingsPnl = BuildPausePanel(*guides, root);
    bc.musicCanvas = root;
    // This does not cover the mark line, which hangs under the camera and not under this root. The
    // line has an active state of its own, and BuildMarkLine has already switched it off.
    root->SetActive(false);
    return root;
}

}  // namespace vantorra::content::editor_canvas
