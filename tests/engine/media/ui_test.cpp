// The UI toolkit headless: layout, hit testing, controls and their bound operations.

#include "engine/ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/event_system.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui_testing.h"
#include "engine/world.h"

namespace {

using namespace engine;

// A component whose operations the controls call.
struct Panel : Component {
    ENGINE_COMPONENT(Panel)
   public:
    int clicks = 0;
    // The arguments of each call are kept in order, so a test can check how often a control
    // reported as well as what it reported last.
    std::vector<float> values;
    std::vector<std::string> texts;
    std::vector<GameObject*> toggled;
    void OnClick() { ++clicks; }
    void OnValue(float v) { values.push_back(v); }
    void OnText(const std::string& t) { texts.push_back(t); }
    void TogglePanel(GameObject* panel) {
        toggled.push_back(panel);
        // Flips the panel's own flag, so a second call undoes the first. The call is recorded
        // before the flip.
        panel->SetActive(!panel->activeSelf());
    }
    // Stands for a listener that goes wrong; the test of errors binds it ahead of a working one.
    void Fail() { throw std::runtime_error("boom"); }
};

class UiTest : public ::testing::Test {
   protected:
    UiTest() {
        // Screen is static and one test enlarges it, so each fixture sets its size again before
        // the canvas is made. Pixel positions in the tests rest on this size and its canvas scale
        // of 0.5.
        Screen::width = 540;
        Screen::height = 960;
        canvas = world.CreateGameObject("GameCanvas");
        canvas->AddComponent<Canvas>();
        // The handler sits outside the canvas. Controls reach it through their bound listeners and
        // not through the object hierarchy.
        handler = world.CreateGameObject("Handler")->AddComponent<Panel>();
    }
    // One test silences the error output. Doing the reset here brings it back even when an ASSERT
    // leaves that test early.
    ~UiTest() override { Log::SetStderrEnabled(true); }

    // A child of `parent` with a rectangle: anchors at one point, size in canvas units.
    GameObject* Box(const char* name, GameObject* parent, Vector2 anchor, Vector2 size,
                    Vector2 pos = {0, 0}) {
        auto* go = GameObject::Create(name, parent->transform());
        auto* rt = go->AddComponent<RectTransform>();
        // Equal anchors make sizeDelta the full size. A test that wants a stretched rectangle
        // changes the anchors afterwards, and sizeDelta then counts as a difference from the
        // stretched size.
        rt->anchorMin = rt->anchorMax = anchor;
        rt->sizeDelta = size;
        rt->anchoredPosition = pos;
        return go;
    }
    Button* MakeButton(const char* name, GameObject* parent, Vector2 anchor, const char* label) {
        GameObject* go = Box(name, parent, anchor, {400, 150});
        auto* image = go->AddComponent<Image>();
        auto* button = go->AddComponent<Button>();
        button->targetGraphic = image;
        // The label has the button's full size and lies over its image, so a click on the centre
        // also shows that the text does not keep the press from the button.
        auto* text = Box("Label", go, {0.5f, 0.5f}, {400, 150})->AddComponent<Text>();
        text->text = label;
        return button;
    }
    // Sends a press and a release straight to the event system, without the input system or a
    // frame. The result is that of the press, which tells who took it. The release is still sent,
    // to complete the click and leave no pointer held.
    PointerEventResult Tap(Vector2 at) {
        PointerEvent e;
        e.phase = PointerEvent::Phase::Down;
        e.position = at;
        e.time = Time::unscaledTime;
        PointerEventResult down = EventSystem::Current().HandlePointer(e);
        e.phase = PointerEvent::Phase::Up;
        EventSystem::Current().HandlePointer(e);
        return down;
    }

    World world;
    GameObject* canvas = nullptr;
    Panel* handler = nullptr;
};

TEST_F(UiTest, CanvasScalesTheReferenceResolutionAndAnchorsPlaceRects) {
    EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 0.5f);  // 540 x 960 is half of 1080 x 1920
    GameObject* bar = Box("Bar", canvas, {0, 1}, {0, 200});
    auto* rt = bar->GetComponent<RectTransform>();
    // Moving the right anchor stretches the bar across the canvas, so its sizeDelta width of 0 now
    // means exactly as wide as the canvas. The pivot at the top edge makes its 200 units hang
    // downwards.
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1.0f};
    world.StepFrames(1);
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    EXPECT_NEAR(corners[0].x, 0.0f, 1e-3f);    // bottom-left
    EXPECT_NEAR(corners[0].y, 860.0f, 1e-3f);  // 200 units = 100 px below the top
    EXPECT_NEAR(corners[2].x, 540.0f, 1e-3f);
    EXPECT_NEAR(corners[2].y, 960.0f, 1e-3f);

    // Moving the Transform moves the anchored position with it; a resize keeps the anchoring.
    bar->transform()->SetLocalPosition(bar->transform()->localPosition() + Vector3{0, -50, 0});
    // The frame lets the layout take the moved Transform over into anchoredPosition. Both are in
    // canvas units, so -50 here is 25 pixels on this screen.
    world.StepFrames(1);
    EXPECT_NEAR(rt->anchoredPosition.y, -50.0f, 1e-3f);
    // Twice the window gives a canvas scale of 1. The offset of 50 units now measures 50 pixels,
    // and the bar still hangs from the top edge.
    Screen::width = 1080;
    Screen::height = 1920;
    world.StepFrames(1);
    rt->GetWorldCorners(corners);
    EXPECT_NEAR(corners[2].x, 1080.0f, 1e-3f);
    EXPECT_NEAR(corners[2].y, 1920.0f - 50.0f, 1e-3f);
}

TEST_F(UiTest, ButtonUnderABlockingCoverIsNotPressed) {
    Button* play = MakeButton("PlayBtn", canvas, {0.5f, 0.5f}, "Play");
    play->onClick.AddListener(handler, &Panel::OnClick);
    EXPECT_TRUE(ui_testing::Click("PlayBtn"));
    EXPECT_EQ(handler->clicks, 1);
    EXPECT_EQ(ui_testing::Label("PlayBtn"), "Play");

    // A full-screen cover drawn after the button (a fade), in its own group.
    GameObject* cover = Box("Cover", canvas, {0, 0}, {0, 0});
    // Stretch makes the cover fill the canvas, so the anchor and size given to Box do not matter.
    cover->GetComponent<RectTransform>()->Stretch();
    cover->AddComponent<Image>()->color = {0, 0, 0, 0.5f};
    auto* group = cover->AddComponent<CanvasGroup>();
    Vector2 at = ui_testing::CenterOf("PlayBtn");
    // Swallowed means that the UI took the press although no button acted on it. The click count
    // checked below must therefore stay at 1.
    EXPECT_EQ(Tap(at), PointerEventResult::Swallowed);
    EXPECT_FALSE(ui_testing::Click("PlayBtn"));
    EXPECT_EQ(handler->clicks, 1);

    // A cover that lets input through, and one that is gone.
    group->blocksRaycasts = false;
    EXPECT_EQ(Tap(at), PointerEventResult::Handled);
    EXPECT_EQ(handler->clicks, 2);
    // Blocking is switched on again first, so that the click getting through can be put down to
    // the inactive cover alone.
    group->blocksRaycasts = true;
    cover->SetActive(false);
    EXPECT_TRUE(ui_testing::Click("PlayBtn"));
    EXPECT_EQ(handler->clicks, 3);
}

TEST_F(UiTest, ControlsThatCannotBePressed) {
    Button* play = MakeButton("PlayBtn", canvas, {0.5f, 0.5f}, "Play");
    play->onClick.AddListener(handler, &Panel::OnClick);
    // Pairs each way of making the button unusable with its reversal, so that the cases do not
    // pile up and each one alone must stop the click.
    struct Case {
        const char* what;
        std::function<void()> apply, undo;
    };
    // The group sits on the canvas, an ancestor of the button, so its case checks that the setting
    // reaches down to descendants.
    auto* group = canvas->AddComponent<CanvasGroup>();
    std::vector<Case> cases = {
        {"not interactable", [&] { play->interactable = false; }, [&] { play->interactable = true; }},
        {"group not interactable", [&] { group->interactable = false; }, [&] { group->interactable = true; }},
        {"button disabled", [&] { play->SetEnabled(false); }, [&] { play->SetEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.apply();
        EXPECT_FALSE(ui_testing::Click("PlayBtn"));
        c.undo();
    }
    EXPECT_EQ(handler->clicks, 0);
    // Moving off the button before release is not a click; nor is a press beside it.
    Vector2 at = ui_testing::CenterOf("PlayBtn");
    // The button is 75 pixels high, so 300 pixels upwards ends far outside it. The press alone
    // lands on the button and must not count.
    ui_testing::Drag(at, at + Vector2{0, 300});
    EXPECT_FALSE(ui_testing::ClickAt({10, 10}));
    EXPECT_EQ(handler->clicks, 0);
}

TEST_F(UiTest, PointerOverUiIsTrueOnAPanelAndFalseBesideIt) {
    GameObject* panel = Box("PausedPnl", canvas, {0.5f, 1.0f}, {1080, 600});
    // The pivot on the top edge lets the panel hang from the top of the screen. Its 600 units
    // cover y from 660 to 960, so a press at y = 900 hits it and one at y = 300 misses.
    panel->GetComponent<RectTransform>()->pivot = {0.5f, 1.0f};
    panel->AddComponent<Image>();
    auto& input = world.System<InputSystem>();
    EventSystem& es = EventSystem::Current();
    input.Press(Time::unscaledTime, {270, 900});  // inside the top 300 px
    // Presses made through the input system take effect in a frame, so each press and release is
    // followed by a step before the query.
    world.StepFrames(1);
    EXPECT_TRUE(es.IsPointerOverUI(0));
    input.Release(Time::unscaledTime);
    world.StepFrames(1);
    // The last position was over the panel, yet the answer is false: once released, the pointer no
    // longer counts.
    EXPECT_FALSE(es.IsPointerOverUI(0));
    input.Press(Time::unscaledTime, {270, 300});
    world.StepFrames(1);
    EXPECT_FALSE(es.IsPointerOverUI(0));
    input.Release(Time::unscaledTime);
    world.StepFrames(1);
    // A panel that does not take raycasts is not "UI under the pointer".
    panel->GetComponent<Image>()->raycastTarget = false;
    input.Press(Time::unscaledTime, {270, 900});
    world.StepFrames(1);
    EXPECT_FALSE(es.IsPointerOverUI(0));
}

TEST_F(UiTest, SliderDragReportsItsValue) {
    GameObject* sliderObject = Box("Speed_1Slder", canvas, {0.5f, 0.5f}, {800, 80});
    auto* slider = sliderObject->AddComponent<Slider>();
    sliderObject->AddComponent<Image>();
    GameObject* area = Box("Handle Slide Area", sliderObject, {0, 0}, {0, 0});
    area->GetComponent<RectTransform>()->Stretch();
    GameObject* handle = Box("Handle", area, {0, 0}, {60, 0});
    handle->AddComponent<Image>();
    slider->handleRect = handle->GetComponent<RectTransform>();
    slider->minValue = 0.0f;
    slider->maxValue = 2.0f;
    slider->onValueChanged.AddListener(handler, &Panel::OnValue);
    // A frame lays out the slider before the drag, which needs its rectangle to turn a value into
    // a position.
    world.StepFrames(1);

    ui_testing::DragSlider("Speed_1Slder", 1.5f);
    // An ASSERT, because back() on an empty vector is undefined and the test could not go on.
    ASSERT_FALSE(handler->values.empty());
    EXPECT_NEAR(handler->values.back(), 1.5f, 0.01f);
    EXPECT_NEAR(slider->value(), 1.5f, 0.01f);
    world.StepFrames(1);  // the handle follows the value
    // The handle's anchor is the value as a share of the range: 1.5 between 0 and 2 gives 0.75.
    EXPECT_NEAR(handle->GetComponent<RectTransform>()->anchorMin.x, 0.75f, 0.01f);

    // Dragging past the end clamps; whole numbers round; setting without notify is silent.
    ui_testing::DragSlider("Speed_1Slder", 5.0f);
    EXPECT_FLOAT_EQ(slider->value(), 2.0f);
    slider->wholeNumbers = true;
    slider->SetValue(0.6f);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    // SetValue above does notify, so the count is taken after it. SetValueWithoutNotify must then
    // leave it unchanged.
    size_t calls = handler->values.size();
    slider->SetValueWithoutNotify(0.0f);
    EXPECT_EQ(handler->values.size(), calls);
}

TEST_F(UiTest, SliderTellsOfThePressBeforeItsValueAndOfTheRelease) {
    // A spring-back slider: the press notes where the drag began, the release sets it back.
    GameObject* sliderObject = Box("SideSlider", canvas, {0.5f, 0.5f}, {800, 80});
    auto* slider = sliderObject->AddComponent<Slider>();
    sliderObject->AddComponent<Image>();
    slider->minValue = -10.0f;
    slider->maxValue = 10.0f;
    std::vector<std::string> order;
    // Reads the value at the moment of the call. That is how the test tells whether the press is
    // reported before or after the slider moves; std::to_string writes the 0 with six decimals.
    slider->onPointerDown.AddListener([&] { order.push_back("down " + std::to_string(slider->value())); });
    slider->onValueChanged.AddListener([&](float) { order.push_back("value"); });
    slider->onPointerUp.AddListener([&] {
        order.push_back("up");
        // Setting the value silently matters here: a notification would add "value" to the list
        // after "up" and break the check of the last entry.
        slider->SetValueWithoutNotify(0.0f);
    });
    world.StepFrames(1);

    ui_testing::DragSlider("SideSlider", 5.0f);
    // At least one press, one value and one release. A drag may report several values, so the
    // checks look at the ends of the list and not at its exact length.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.front(), "down 0.000000") << "told before the slider takes the pointer's value";
    EXPECT_EQ(order.back(), "up");
    EXPECT_EQ(std::count(order.begin(), order.end(), "up"), 1);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);

    // A slider that cannot be used hears nothing; one that became unusable during a drag still
    // hears its release.
    order.clear();
    slider->interactable = false;
    ui_testing::DragSlider("SideSlider", 5.0f);
    EXPECT_TRUE(order.empty());
    slider->interactable = true;
    auto& input = world.System<InputSystem>();
    const Vector2 at = ui_testing::CenterOf("SideSlider");
    // Press and release are sent by hand because DragSlider does both in one call, which leaves no
    // moment in between to make the slider unusable.
    input.Press(Time::unscaledTime, at);
    world.StepFrames(1);
    slider->interactable = false;
    input.Release(Time::unscaledTime);
    world.StepFrames(1);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), "up");
}

TEST_F(UiTest, InputFieldReportsItsTextOnEndOfEdit) {
    GameObject* fieldObject = Box("SearchField", canvas, {0.5f, 0.5f}, {800, 120});
    fieldObject->AddComponent<Image>();
    auto* field = fieldObject->AddComponent<InputField>();
    auto* label = Box("Text", fieldObject, {0.5f, 0.5f}, {780, 100})->AddComponent<Text>();
    field->textComponent = label;
    field->onEndEdit.AddListener(handler, &Panel::OnText);
    std::vector<std::string> changes;
    field->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });

    ui_testing::Type("SearchField", "Neon Run");
    ASSERT_EQ(handler->texts.size(), 1u);
    EXPECT_EQ(handler->texts[0], "Neon Run");
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(changes.back(), "Neon Run");
    // The text component shows the new text after the next frame, so the label is read after a
    // step.
    world.StepFrames(1);
    EXPECT_EQ(ui_testing::Label("SearchField"), "Neon Run");

    // A press elsewhere also ends the edit; backspace removes one character (UTF-8 aware).
    ui_testing::Type("SearchField", " \xC3\xA9", false);  // " é"
    EXPECT_TRUE(field->isFocused());
    // The last character takes two bytes in UTF-8. Removing one byte would leave a broken
    // sequence, so the expected text ends cleanly with the space before it.
    EventSystem::Current().HandleKey(EventSystem::Key::Backspace);
    ui_testing::ClickAt({5, 5});
    ASSERT_EQ(handler->texts.size(), 2u);
    EXPECT_EQ(handler->texts[1], "Neon Run ");

    // Filters and the limit.
    field->SetText("");
    field->contentType = InputField::ContentType::IntegerNumber;
    field->characterLimit = 3;
    ui_testing::Type("SearchField", "-12a345");
    // The minus sign, 1 and 2 fill the limit. The letter is refused as not part of a number, and
    // 3, 4 and 5 find no room.
    EXPECT_EQ(handler->texts.back(), "-12");
}

TEST_F(UiTest, ToggleAndBoundArgumentsAndErrors) {
    GameObject* toggleObject = Box("MusicToggle", canvas, {0.5f, 0.3f}, {100, 100});
    toggleObject->AddComponent<Image>();
    auto* toggle = toggleObject->AddComponent<Toggle>();
    std::vector<bool> states;
    toggle->onValueChanged.AddListener([&](bool on) { states.push_back(on); });
    EXPECT_TRUE(ui_testing::Click("MusicToggle"));
    // The toggle starts switched on, so the first click turns it off and false is the single state
    // reported.
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(states, std::vector<bool>{false});

    // A button bound to an operation with a scene object argument; a failing listener is
    // logged and the others still run.
    GameObject* info = Box("InfoPnl", canvas, {0.5f, 0.9f}, {100, 100});
    Button* button = MakeButton("InfoBtn", canvas, {0.5f, 0.6f}, "i");
    // The failing listener is added first on purpose. If its exception ended the round,
    // TogglePanel would not run and the checks below would fail.
    button->onClick.AddListener(handler, &Panel::Fail);
    button->onClick.AddListener(handler, &Panel::TogglePanel, info);
    // The error is expected, so it is kept off the test output. The log still records it, which is
    // what Contains looks at.
    Log::SetStderrEnabled(false);
    EXPECT_TRUE(ui_testing::Click("InfoBtn"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "boom"));
    ASSERT_EQ(handler->toggled.size(), 1u);
    EXPECT_EQ(handler->toggled[0], info);
    EXPECT_FALSE(info->activeSelf());
}

TEST_F(UiTest, ClonedTemplateButtonsCallTheirOwnCopies) {
    // An entry template whose button toggles the entry's own info panel.
    GameObject* entry = world.CreateTemplate("LvlSelectTemplate");
    entry->AddComponent<RectTransform>()->sizeDelta = {600, 400};
    auto* entryHandler = entry->AddComponent<Panel>();
    GameObject* info = GameObject::Create("InfoPnl", entry->transform());
    info->AddComponent<RectTransform>();
    Button* button = MakeButton("ShowCredsBtn", entry, {0.5f, 0.5f}, "i");
    // Handler and argument both belong to the template. In a copy both must be replaced by the
    // copy's own Panel and info object, or a click would toggle the template or a neighbour.
    button->onClick.AddListener(entryHandler, &Panel::TogglePanel, info);

    GameObject* content = Box("Content", canvas, {0.5f, 0.5f}, {1080, 400});
    GameObject* a = world.Instantiate(entry, content->transform());
    GameObject* b = world.Instantiate(entry, content->transform());
    // An entry is 600 units wide, so offsets of 300 either way put the two side by side without
    // overlap, and a click can hit just one of them.
    a->GetComponent<RectTransform>()->anchoredPosition = {-300, 0};
    b->GetComponent<RectTransform>()->anchoredPosition = {300, 0};
    world.StepFrames(1);
    // Both copies have a button of this name, so it is looked up below one entry and clicked by
    // position instead of by name.
    auto* aButton = a->transform()->Find("ShowCredsBtn")->gameObject();
    Vector2 at = aButton->transform()->position().xy();
    EXPECT_TRUE(ui_testing::ClickAt(at));
    EXPECT_EQ(a->GetComponent<Panel>()->toggled.size(), 1u);
    EXPECT_EQ(a->GetComponent<Panel>()->toggled[0], a->transform()->Find("InfoPnl")->gameObject());
    EXPECT_TRUE(b->GetComponent<Panel>()->toggled.empty());
    EXPECT_TRUE(entryHandler->toggled.empty());
}

TEST_F(UiTest, LayoutGroupsPlaceChildrenAndFitContent) {
    GameObject* row = Box("Row", canvas, {0.0f, 0.5f}, {0, 200});
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->padding = {10, 10, 0, 0};
    group->spacing = 20;
    auto* fitter = row->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    // The fitter replaces the width of 0 given above. With the pivot on the left edge the row
    // grows to the right and keeps starting at x = 0, which leftOf counts on.
    row->GetComponent<RectTransform>()->pivot = {0, 0.5f};
    std::vector<RectTransform*> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(Box("Item", row, {0.5f, 0.5f}, {100, 200})->GetComponent<RectTransform>());
    items[1]->gameObject()->SetActive(false);  // inactive children take no place
    world.StepFrames(1);
    EXPECT_FLOAT_EQ(row->GetComponent<RectTransform>()->rect().width, 10 + 100 + 20 + 100 + 10);
    // In canvas units from the row's left edge: item 0 at 10..110, item 2 at 130..230.
    auto leftOf = [&](RectTransform* rt) {
        Vector3 c[4];
        rt->GetWorldCorners(c);
        return c[0].x / 0.5f;  // window pixels -> canvas units (the row starts at x 0)
    };
    // The left padding puts item 0 at 10. Item 2 follows at 10 + 100 + 20 = 130, as if the
    // inactive item between them and its spacing were not there.
    EXPECT_NEAR(leftOf(items[0]), 10.0f, 1e-3f);
    EXPECT_NEAR(leftOf(items[2]), 130.0f, 1e-3f);
}

TEST_F(UiTest, ScrollViewFollowsDragsAndItsScrollbar) {
    GameObject* view = Box("Scroll View", canvas, {0.5f, 0.5f}, {1000, 400});
    view->AddComponent<Image>();
    auto* scroll = view->AddComponent<ScrollRect>();
    view->AddComponent<RectMask2D>();
    GameObject* content = Box("Content", view, {0.0f, 0.5f}, {3000, 400});
    // Pivot and anchor on the left edge make the content start flush with the view, at scroll
    // position 0.
    content->GetComponent<RectTransform>()->pivot = {0.0f, 0.5f};
    content->AddComponent<Image>()->color = {1, 1, 1, 0.1f};
    scroll->content = content->GetComponent<RectTransform>();
    scroll->vertical = false;
    // Without inertia the content stops where the drag ends, so its position can be worked out
    // from the distance alone.
    scroll->inertia = false;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    GameObject* barObject = Box("Scrollbar", canvas, {0.5f, 0.2f}, {1000, 40});
    auto* bar = barObject->AddComponent<Scrollbar>();
    scroll->horizontalScrollbar = bar;
    world.StepFrames(2);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.0f, 1e-4f);
    // The bar's handle shows the visible share of the content, 1000 of 3000 units.
    EXPECT_NEAR(bar->size, 1000.0f / 3000.0f, 1e-4f);

    // Drag the content left by 1000 units (500 px): half way along its 2000 units of travel.
    Vector2 centre = ui_testing::CenterOf("Scroll View");
    ui_testing::Drag(centre, centre - Vector2{500, 0}, 10);
    world.StepFrames(1);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 0.01f);
    EXPECT_NEAR(bar->value(), 0.5f, 0.01f);
    // Clamped at the end.
    ui_testing::Drag(centre, centre - Vector2{2000, 0}, 10);
    world.StepFrames(1);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1.0f, 1e-3f);
    // Game code moving the scroll bar scrolls the view (the carousel's snap).
    bar->SetValue(0.25f);
    world.StepFrames(2);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.25f, 0.01f);
    Vector3 c[4];
    content->GetComponent<RectTransform>()->GetWorldCorners(c);
    // The view's left edge is at 270 - 250 = 20 px; the content starts 500 units (250 px) before it.
    EXPECT_NEAR(c[0].x, 20.0f - 250.0f, 0.5f);
}

}  // namespace
