// Input actions of the Gameplay map fed by injected pointer events at exact times.
#include "engine/input.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/player_input.h"
#include "engine/world.h"

namespace {

using engine::InputAction;
using engine::InputSystem;
using engine::PlayerInput;
using engine::PointerEvent;
using engine::PointerEventResult;
using engine::Time;
using engine::Vector2;
using ::testing::ElementsAre;

// "started(Tap)@0.30": phase, interaction and the report's time in hundredths of seconds.
std::string Describe(const InputAction::CallbackContext& ctx) {
    // What is neither started nor performed is shown as canceled.
    const char* phase = ctx.started() ? "started" : ctx.performed() ? "performed" : "canceled";
    char buf[96];
    // An action without interactions has an empty name here, which gives "started()@0.10". Two
    // decimals hide the rounding of event times.
    std::snprintf(buf, sizeof buf, "%s(%s)@%.2f", phase, ctx.interactionName(), ctx.time);
    return buf;
}

// Tests queue events with chosen times, often well ahead, and then step the world; an event is
// reported in the frame whose time reaches it. That lets a whole press be written down before the
// first frame runs.
class Input : public ::testing::Test {
   protected:
    void SetUp() override {
        // The log is shared between tests and one of them counts entries, so those of earlier
        // tests have to go.
        engine::Log::ClearEntries();
        input.Enable();
    }
    // Records every report of `action`; also the frame time at which it was delivered.
    void Record(InputAction& action) {
        // Adds to both lists together, so an index means the same report in each. `ctx.time` in
        // the text is when the event happened, while `deliveredAt` holds the time of the frame
        // that passed it on.
        auto note = [this](const InputAction::CallbackContext& ctx) {
            reports.push_back(ctx.action->name() + ":" + Describe(ctx));
            deliveredAt.push_back(Time::unscaledTime);
        };
        action.started.Add(note);
        action.performed.Add(note);
        action.canceled.Add(note);
    }
    // Runs 60 fps frames until `seconds` of unscaled time have passed since the start.
    void RunUntil(double seconds) {
        while (Time::unscaledTime < seconds - 1e-9) world.Step(1.0 / 60.0);
    }
    // Has to stay above `system` and `input`: members are initialized in the order of declaration,
    // and the input system that `Current()` returns belongs to a world.
    engine::World world;
    InputSystem& system = InputSystem::Current();
    PlayerInput input;
    std::vector<std::string> reports;
    std::vector<double> deliveredAt;
};

struct PressCase {
    bool mouse;
    // Seconds from the press at 0.5 to the release, so 0.3 means a release at 0.80.
    double duration;
    // The complete list in order; an extra report fails the case as much as a missing one.
    std::vector<std::string> expected;
};

class PressDurations : public Input, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressDurations, TapAndSlowTapPhaseSequences) {
    const PressCase& c = GetParam();
    Record(input.Gameplay.MouseLeftClick);
    if (c.mouse) {
        // Press and release are queued together before any frame has run. The mouse and the finger
        // take different calls but have to give the same reports.
        system.MousePress(0.5, {100, 200});
        system.MouseRelease(0.5 + c.duration);
    } else {
        system.Press(0.5, {100, 200});
        system.Release(0.5 + c.duration);
    }
    // Well past the last release, at 1.3, so that a late or repeated report would show up too.
    RunUntil(2.0);
    EXPECT_EQ(reports, c.expected);
    // Hold thresholds are judged per frame, not at the release: the slow tap takes over in the
    // first frame after 0.2 s of holding.
    for (size_t i = 0; i < reports.size(); ++i)
        if (reports[i].find("started(SlowTap)") != std::string::npos) {
            // The press is at 0.5 and a tap may last 0.2 s, so the change cannot come before 0.7.
            // The upper bound allows one frame more, plus a little for rounding.
            EXPECT_GE(deliveredAt[i], 0.7);
            EXPECT_LT(deliveredAt[i], 0.7 + 1.0 / 60.0 + 1e-9);
        }
    EXPECT_FALSE(input.Gameplay.MouseLeftClick.IsPressed());
}

// The three durations fall on each side of both limits: 0.1 s is a tap, 0.3 s is too long for a
// tap and too short for a slow tap, and 0.8 s is a slow tap. In the two longer cases the slow tap
// is stamped 0.70, the moment the tap ran out, and not the time of the frame.
INSTANTIATE_TEST_SUITE_P(
    Gameplay, PressDurations,
    ::testing::Values(
        PressCase{false, 0.1, {"MouseLeftClick:started(Tap)@0.50", "MouseLeftClick:performed(Tap)@0.60"}},
        PressCase{false,
                  0.3,
                  {"MouseLeftClick:started(Tap)@0.50", "MouseLeftClick:started(SlowTap)@0.70",
                   "MouseLeftClick:canceled(SlowTap)@0.80"}},
        PressCase{false,
                  0.8,
                  {"MouseLeftClick:started(Tap)@0.50", "MouseLeftClick:started(SlowTap)@0.70",
                   "MouseLeftClick:performed(SlowTap)@1.30"}},
        PressCase{true, 0.1, {"MouseLeftClick:started(Tap)@0.50", "MouseLeftClick:performed(Tap)@0.60"}},
        PressCase{true,
                  0.3,
                  {"MouseLeftClick:started(Tap)@0.50", "MouseLeftClick:started(SlowTap)@0.70",
                   "MouseLeftClick:canceled(SlowTap)@0.80"}},
        PressCase{true,
                  0.8,
                  {"MouseLeftClick:started(Tap)@0.50", "MouseLeftClick:started(SlowTap)@0.70",
                   "MouseLeftClick:performed(SlowTap)@1.30"}}));

TEST_F(Input, SingleInteractions) {
    using engine::InputActionType;
    // With a single interaction nothing is handed over. The tap is canceled when its 0.2 s are up,
    // at 0.30 for a press at 0.10, without waiting for the release. The slow tap starts at the
    // press itself and is decided at the release: 0.3 s cancels it, 0.6 s performs it.
    InputAction tap("TapOnly", InputActionType::Button, {InputSystem::Control::PointerPress}, "Tap");
    InputAction slow("SlowOnly", InputActionType::Button, {InputSystem::Control::PointerPress}, "SlowTap");
    Record(tap);
    Record(slow);
    // Actions made on their own are not part of the `PlayerInput` that SetUp enabled, so they are
    // enabled one by one.
    tap.Enable();
    slow.Enable();
    system.Press(0.1, {1, 1});
    system.Release(0.4);  // too long for a tap, too short for a slow tap
    system.Press(1.0, {1, 1});
    system.Release(1.6);
    RunUntil(2.0);
    EXPECT_THAT(reports, ElementsAre("TapOnly:started(Tap)@0.10", "SlowOnly:started(SlowTap)@0.10",
                                     "TapOnly:canceled(Tap)@0.30", "SlowOnly:canceled(SlowTap)@0.40",
                                     "TapOnly:started(Tap)@1.00", "SlowOnly:started(SlowTap)@1.00",
                                     "TapOnly:canceled(Tap)@1.20", "SlowOnly:performed(SlowTap)@1.60"));
}

TEST_F(Input, PressAndReleaseInsideOneLongFrameStillJudgeTheHold) {
    Record(input.Gameplay.MouseLeftClick);
    system.Press(0.05, {1, 1});
    system.Release(0.40);
    // One step of 0.5 s covers the press, the 0.2 s limit and the release. The start of the slow
    // tap must still come between them, stamped 0.05 + 0.2 = 0.25, although no frame ended there.
    world.Step(0.5);
    EXPECT_THAT(reports,
                ElementsAre("MouseLeftClick:started(Tap)@0.05", "MouseLeftClick:started(SlowTap)@0.25",
                            "MouseLeftClick:canceled(SlowTap)@0.40"));
}

TEST_F(Input, TapsWorkWhileTheGameIsPaused) {
    // Stops scaled time. `RunUntil` loops on unscaled time, so it still ends, and holds have to be
    // measured on that clock as well.
    Time::timeScale = 0.0f;
    Record(input.Gameplay.MouseLeftClick);
    system.Press(0.1, {1, 1});
    system.Release(0.9);
    RunUntil(1.0);
    EXPECT_THAT(reports,
                ElementsAre("MouseLeftClick:started(Tap)@0.10", "MouseLeftClick:started(SlowTap)@0.30",
                            "MouseLeftClick:performed(SlowTap)@0.90"));
}

TEST_F(Input, ButtonWithoutInteractionsAndPressedState) {
    Record(input.Gameplay.MouseRightClick);
    Record(input.Gameplay.MouseLeftClick);
    // Pressing the secondary button must leave the left click alone; both actions are recorded, so
    // a stray report of the left one would show up in the list below.
    system.MousePress(0.1, {5, 5}, PointerEvent::Button::Secondary);
    RunUntil(0.2);
    EXPECT_TRUE(input.Gameplay.MouseRightClick.IsPressed());
    EXPECT_FALSE(input.Gameplay.MouseLeftClick.IsPressed());
    system.MouseRelease(0.3, PointerEvent::Button::Secondary);
    RunUntil(0.4);
    // Without interactions there is nothing to wait for: started and performed come together at
    // the press, and canceled at the release.
    EXPECT_THAT(reports, ElementsAre("MouseRightClick:started()@0.10", "MouseRightClick:performed()@0.10",
                                     "MouseRightClick:canceled()@0.30"));
}

TEST_F(Input, WasPressedAndReleasedThisFrame) {
    auto& click = input.Gameplay.MouseLeftClick;
    system.Press(0.1, {1, 1});
    system.Release(0.3);
    std::vector<std::string> seen;
    while (Time::unscaledTime < 0.5) {
        world.Step(1.0 / 60.0);
        // The order of the checks makes the list readable: the frame of the press adds "pressed"
        // and then "held", and later held frames add nothing because the last entry is already
        // "held". A flag that stayed on for a second frame would add an entry of its own.
        if (click.WasPressedThisFrame()) seen.push_back("pressed");
        if (click.WasReleasedThisFrame()) seen.push_back("released");
        if (click.IsPressed() && (seen.empty() || seen.back() != "held")) seen.push_back("held");
    }
    EXPECT_THAT(seen, ElementsAre("pressed", "held", "released"));
}

TEST_F(Input, PositionsAndDeltasOfTwoFingers) {
    auto& g = input.Gameplay;
    Record(g.SecondaryTouchContact);
    // The last argument is the pointer: 0 is the primary finger, 1 the second.
    system.Press(0.10, {100, 100}, 0);
    system.Press(0.15, {300, 300}, 1);
    system.Move(0.205, {110, 90}, 0);
    system.Move(0.21, {120, 80}, 0);  // same frame: the deltas add up
    system.Move(0.207, {330, 300}, 1);
    // Twelve frames reach 0.2, so the loop takes one more, to about 0.217. The three moves fall
    // into that last frame, and its deltas can be read right after it.
    RunUntil(0.21);
    EXPECT_EQ(g.FirstTouchPos.ReadValue<Vector2>(), Vector2(120, 80));
    EXPECT_EQ(g.SecondTouchPos.ReadValue<Vector2>(), Vector2(330, 300));
    // The finger goes from 100, 100 to 110, 90 and on to 120, 80: 10 + 10 and -10 - 10.
    EXPECT_EQ(g.deltaFirstTouchPos.ReadValue<Vector2>(), Vector2(20, -20));
    EXPECT_EQ(g.deltaSecondTouchPos.ReadValue<Vector2>(), Vector2(30, 0));
    EXPECT_EQ(g.MousePosition.ReadValue<Vector2>(), Vector2(120, 80));  // the primary finger
    EXPECT_TRUE(g.MouseLeftClick.IsPressed());
    EXPECT_TRUE(g.SecondaryTouchContact.IsPressed());
    EXPECT_TRUE(system.IsPointerDown(1));
    world.Step(1.0 / 60.0);  // no motion: no delta
    // Deltas belong to one frame and go back to zero, while the position below stays where the
    // finger last was.
    EXPECT_EQ(g.deltaFirstTouchPos.ReadValue<Vector2>(), Vector2());
    EXPECT_EQ(g.FirstTouchPos.ReadValue<Vector2>(), Vector2(120, 80));

    system.Release(0.30, 1);
    RunUntil(0.35);
    EXPECT_FALSE(g.SecondaryTouchContact.IsPressed());
    EXPECT_TRUE(g.MouseLeftClick.IsPressed());  // the second finger does not touch the first's action
    // The contact lasts from 0.15 to 0.30, which is short enough for a tap. The moves in between
    // do not spoil it.
    EXPECT_THAT(reports, ElementsAre("SecondaryTouchContact:started(Tap)@0.15",
                                     "SecondaryTouchContact:performed(Tap)@0.30"));
}

TEST_F(Input, ValueActionReportsChangesAndTheInitialState) {
    // Delivered before `late` exists, so the later action can learn this position only from the
    // current state and not from an event.
    system.MouseMove(0.05, {10, 20});
    RunUntil(0.1);
    // An action enabled later sees the current position in its first frame.
    PlayerInput late;
    Record(late.Gameplay.MousePosition);
    late.Enable();
    world.Step(1.0 / 60.0);
    system.MouseMove(0.2, {15, 25});
    RunUntil(0.3);
    // Two reports for the initial state and one for the move. The entries are indexed below, so
    // the test stops here if the count is wrong.
    ASSERT_EQ(reports.size(), 3u);
    // Compares the 22 characters up to the bracket, which leaves the time of the initial report
    // open.
    EXPECT_EQ(reports[0].substr(0, 22), "MousePosition:started(");
    EXPECT_EQ(reports[1].substr(0, 24), "MousePosition:performed(");
    // The value had already started, so a further change reports performed alone.
    EXPECT_EQ(reports[2], "MousePosition:performed()@0.20");
    EXPECT_EQ(late.Gameplay.MousePosition.ReadValue<Vector2>(), Vector2(15, 25));
}

TEST_F(Input, UiHandlerSeesEventsFirstAndOnlySwallowedOnesAreHiddenFromActions) {
    Record(input.Gameplay.MouseLeftClick);
    std::vector<std::string> uiSaw;
    // The handler captures this by reference and reads it when an event is dispatched. Changing it
    // between frames changes what happens to events that are dispatched later.
    PointerEventResult answer = PointerEventResult::Handled;
    int id = system.AddPointerHandler([&](const PointerEvent& e) {
        uiSaw.push_back(e.phase == PointerEvent::Phase::Down ? "down"
                        : e.phase == PointerEvent::Phase::Up ? "up"
                                                             : "move");
        // The UI sees the event before any action reacted to it.
        if (!reports.empty() && e.phase == PointerEvent::Phase::Down)
            ADD_FAILURE() << "actions ran before the UI";
        // The answer decides whether the actions get the event: with Handled they still do, with
        // Swallowed a new press is kept from them.
        return answer;
    });
    system.Press(0.10, {1, 1});
    system.Release(0.15);
    RunUntil(0.2);
    EXPECT_THAT(uiSaw, ElementsAre("down", "up"));
    EXPECT_EQ(reports.size(), 2u);  // Handled: the game still sees the tap

    reports.clear();
    answer = PointerEventResult::Swallowed;
    system.Press(0.30, {1, 1});
    system.Release(0.35);
    RunUntil(0.4);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(input.Gameplay.MouseLeftClick.IsPressed());

    // A cover that appears during a press does not hold the action down forever.
    answer = PointerEventResult::NotHandled;
    system.Press(0.50, {1, 1});
    // The press has to be dispatched under NotHandled before the answer changes, so the frames run
    // first; queuing alone would not do.
    RunUntil(0.55);
    answer = PointerEventResult::Swallowed;
    system.Release(0.60);
    RunUntil(0.7);
    // The release is swallowed by the UI and still ends the press that the action had seen, 0.1 s
    // after it began and so as a tap.
    EXPECT_THAT(reports,
                ElementsAre("MouseLeftClick:started(Tap)@0.50", "MouseLeftClick:performed(Tap)@0.60"));

    // The answer is still Swallowed, so the single report below can only come if the handler is
    // really gone.
    system.RemovePointerHandler(id);
    reports.clear();
    system.Press(0.80, {1, 1});
    RunUntil(0.85);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(Input, DisableCancelsAPressAndStopsReports) {
    Record(input.Gameplay.MouseLeftClick);
    system.Press(0.1, {1, 1});
    RunUntil(0.15);
    // The press is 0.05 s old and still held, so disabling has to end it with a canceled report.
    // Otherwise a subscriber that saw it start would wait for an end.
    input.Disable();
    EXPECT_FALSE(input.enabled());
    system.Release(0.2);
    system.Press(0.3, {1, 1});
    RunUntil(0.5);
    // The release and the new press at 0.3 were dispatched while the action was disabled, and the
    // count of two below shows that they left no report.
    EXPECT_EQ(input.Gameplay.MouseLeftClick.phase(), engine::InputActionPhase::Disabled);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "MouseLeftClick:started(Tap)@0.10");
    // The first 29 characters end at the `@`, so the time of the cancel is left open.
    EXPECT_EQ(reports[1].substr(0, 29), "MouseLeftClick:canceled(Tap)@");
    // Enabled again while the finger is down: that press is not reported, the next one is.
    reports.clear();
    input.Enable();
    system.Release(0.6);
    system.Press(0.7, {1, 1});
    RunUntil(0.75);
    EXPECT_THAT(reports, ElementsAre("MouseLeftClick:started(Tap)@0.70"));
}

TEST_F(Input, CallbacksMayUnsubscribeAndThrow) {
    engine::Log::SetStderrEnabled(false);
    auto& click = input.Gameplay.MouseLeftClick;
    int calls = 0;
    int second = 0;
    // Added first, so that the second handler runs only if the exception is caught for each
    // handler and not for the whole list.
    click.started.Add(
        [&](const InputAction::CallbackContext&) { throw std::runtime_error("handler broke"); });
    // `second` is captured by reference because the id is known only after Add has returned; the
    // handler itself runs later, during a frame. It removes itself while the callbacks are being
    // called.
    second = click.started.Add([&](const InputAction::CallbackContext&) {
        ++calls;
        click.started.Remove(second);
    });
    system.Press(0.1, {1, 1});
    system.Release(0.15);
    system.Press(0.3, {1, 1});
    RunUntil(0.4);
    engine::Log::SetStderrEnabled(true);
    // Two presses, one call: the removal worked. The throwing handler stays subscribed and is
    // logged once for each press, hence 2. Neither press lasts 0.2 s, so no slow tap adds another
    // started report.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(engine::Log::Count("input action 'MouseLeftClick' started callback: handler broke"), 2u);
}

TEST_F(Input, CallbackInterfaceAndCopies) {
    // Overrides two of the callbacks, so the rest use what the interface provides.
    struct Handlers : engine::IGameplayActions {
        std::vector<std::string> seen;
        void OnMouseLeftClick(const InputAction::CallbackContext& ctx) override {
            seen.push_back(Describe(ctx));
        }
        void OnSecondTouchPos(const InputAction::CallbackContext& ctx) override {
            seen.push_back("second " + std::to_string(static_cast<int>(ctx.ReadValue<Vector2>().x)));
        }
    } handlers;  // a value's first change reports started and performed
    input.Gameplay.SetCallbacks(&handlers);
    PlayerInput copy = input;  // a fresh, disabled set without subscribers
    EXPECT_FALSE(copy.enabled());
    // With both sets enabled the copy sees the same touches, yet `handlers` must hear of them
    // once. The counts below would double if the copy had taken the subscribers along.
    copy.Enable();
    system.Press(0.1, {1, 1});
    system.Release(0.2);
    system.Press(0.3, {7, 1}, 1);
    RunUntil(0.4);
    EXPECT_THAT(handlers.seen,
                ElementsAre("started(Tap)@0.10", "performed(Tap)@0.20", "second 7", "second 7"));
    EXPECT_EQ(copy.Gameplay.MouseLeftClick.started.size(), 0u);
    // Passing null removes the subscriptions. `handlers` is a local and is destroyed before the
    // fixture's actions.
    input.Gameplay.SetCallbacks(nullptr);
    EXPECT_EQ(input.Gameplay.MouseLeftClick.started.size(), 0u);
}

TEST_F(Input, ActionsOutliveTheirWorld) {
    // A second world beside the fixture's, owned by a pointer so that it can be destroyed in the
    // middle of the test.
    auto inner = std::make_unique<engine::World>();
    PlayerInput p;
    p.Enable();
    inner.reset();  // the input system goes away first
    // Has to cope with the missing input system, as does the destructor of `p` at the end of the
    // test.
    p.Disable();
    // An interactions text that is not accepted makes the constructor throw, so the mistake shows
    // when the action is made and not at the first press.
    EXPECT_THROW(InputAction("X", engine::InputActionType::Button, {}, "Tap,Hold"), std::invalid_argument);
}

TEST_F(Input, SdlEventsBecomeScreenPixelsWithTheOriginBottomLeft) {
    // Zeroed, so fields that are not set below have a known value; `which` is then not the id that
    // SDL uses for touch.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 40;
    e.button.y = 60;
    EXPECT_TRUE(system.HandleSdlEvent(e));
    SDL_Event synthesized = e;
    // SDL can turn a touch into mouse events as well and marks them with this id. They are
    // refused, since the touch already arrives as a finger event and would count twice.
    synthesized.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_FALSE(system.HandleSdlEvent(synthesized));

    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 77;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    EXPECT_TRUE(system.HandleSdlEvent(finger));
    // SDL's finger ids can be any number, so they are mapped to pointers in the order of arrival:
    // 77 becomes 0 and 78 becomes 1.
    finger.tfinger.fingerId = 78;
    EXPECT_TRUE(system.HandleSdlEvent(finger));

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EXPECT_FALSE(system.HandleSdlEvent(key));

    world.Step(1.0 / 60.0);
    // SDL measures 0.25 down from the top, which is 0.75 of the height up from the bottom.
    EXPECT_EQ(system.PointerPosition(0),
              Vector2(0.5f * engine::Screen::width, 0.75f * engine::Screen::height));
    EXPECT_EQ(system.PointerPosition(1),
              Vector2(0.5f * engine::Screen::width, 0.75f * engine::Screen::height));
    EXPECT_TRUE(system.IsPointerDown(1));
    EXPECT_TRUE(input.Gameplay.MouseLeftClick.IsPressed());
    // The mouse press came first: the mouse position is the flipped window position.
    EXPECT_EQ(system.control(InputSystem::Control::MousePosition).value,
              Vector2(40, static_cast<float>(engine::Screen::height - 60)));
}

}  // namespace

namespace {

// The finger-following mode reads the pointer position inside the press callback: it must be
// the position of that press, not where the pointer was before.
TEST_F(Input, PressCallbackSeesThePositionOfThePress) {
    // Puts the pointer somewhere else first, so a callback that read the old position would see
    // 10, 10.
    system.MouseMove(0.0, {10, 10});
    RunUntil(0.05);
    // Off the screen, so a callback that did not run cannot pass for one that saw a position.
    Vector2 seen{-1, -1};
    input.Gameplay.MouseLeftClick.started.Add([&](const InputAction::CallbackContext&) {
        seen = input.Gameplay.MousePosition.ReadValue<Vector2>();
    });
    system.MousePress(0.1, {300, 700});
    RunUntil(0.2);
    EXPECT_EQ(seen, (Vector2{300, 700}));
}

}  // namespace

namespace {

// ---------------------------------------------------------------- keys

TEST_F(Input, AnEscPressIsSeenDuringTheOneFrameThatDispatchesIt) {
    system.KeyPress(0.05, engine::KeyCode::Escape);
    int framesSeen = 0;
    double seenAt = -1.0;
    // Runs well past the key press, so that a key still reported in later frames would raise the
    // count.
    while (Time::unscaledTime < 0.3) {
        world.Step(1.0 / 60.0);
        if (system.GetKeyDown(engine::KeyCode::Escape)) {
            ++framesSeen;
            seenAt = Time::unscaledTime;
        }
    }
    EXPECT_EQ(framesSeen, 1);
    EXPECT_GE(seenAt, 0.05);
    // The press time lies on a frame boundary, and rounding decides which side it falls on; the
    // bound allows the frame that starts there.
    EXPECT_LT(seenAt, 0.05 + 1.0 / 60.0 + 1e-9);
}

TEST_F(Input, EscAndTheBackButtonAreTheGamesBackKeyAndARepeatIsNot) {
    struct Case {
        SDL_Keycode sym;
        bool repeat;
        bool isBack;
    };
    // The return value says whether the event was taken, and it has to agree with what GetKeyDown
    // shows after the step. A repeat comes from a key held down, so taking it would go back again
    // and again.
    for (const Case c :
         {Case{SDLK_ESCAPE, false, true}, Case{SDLK_AC_BACK, false, true}, Case{SDLK_ESCAPE, true, false},
          Case{SDLK_a, false, false}, Case{SDLK_F11, false, false}}) {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = c.sym;
        key.key.repeat = c.repeat ? 1 : 0;
        EXPECT_EQ(system.HandleSdlEvent(key), c.isBack) << c.sym;
        world.Step(1.0 / 60.0);
        EXPECT_EQ(system.GetKeyDown(engine::KeyCode::Escape), c.isBack) << c.sym;
        // Besides checking the single frame, this step clears the key before the next case.
        world.Step(1.0 / 60.0);
        EXPECT_FALSE(system.GetKeyDown(engine::KeyCode::Escape)) << "one frame only";
    }
    SDL_Event up{};
    up.type = SDL_KEYUP;
    up.key.keysym.sym = SDLK_ESCAPE;
    EXPECT_FALSE(system.HandleSdlEvent(up));
}

TEST_F(Input, CtrlZIsUndoAndCtrlYOrCtrlShiftZIsRedo) {
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        // Empty when the combination must not be taken at all.
        std::optional<engine::KeyCode> key;
    };
    // Either Ctrl key will do. Shift turns Ctrl+Z from undo into redo, while Z alone and Shift+Y
    // mean nothing here.
    for (const Case& c :
         {Case{SDLK_z, KMOD_LCTRL, engine::KeyCode::Undo}, Case{SDLK_z, KMOD_RCTRL, engine::KeyCode::Undo},
          Case{SDLK_y, KMOD_LCTRL, engine::KeyCode::Redo},
          Case{SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, engine::KeyCode::Redo},
          Case{SDLK_z, KMOD_NONE, std::nullopt}, Case{SDLK_y, KMOD_LSHIFT, std::nullopt}}) {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = c.sym;
        key.key.keysym.mod = c.mod;
        EXPECT_EQ(system.HandleSdlEvent(key), c.key.has_value()) << c.sym << " " << c.mod;
        world.Step(1.0 / 60.0);
        // Checks the three keys and not just the expected one, so a combination that set two of
        // them would fail. An empty `c.key` equals none of them, so each has to be up.
        for (engine::KeyCode k : {engine::KeyCode::Escape, engine::KeyCode::Undo, engine::KeyCode::Redo})
            EXPECT_EQ(system.GetKeyDown(k), c.key == k) << c.sym << " " << c.mod;
        // Moves past the frame in which the key is down, so it cannot be seen in the next case.
        world.Step(1.0 / 60.0);
    }
}

}  // namespace
