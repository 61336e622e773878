// Input scripts: the text format, and runs driven by a script or recorded into one.
#include "engine/input_script.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/player_input.h"
#include "engine/time.h"
#include "engine/world.h"
#include "test_support/files.h"
#include "test_support/temp_dir.h"

namespace {

using engine::InputScript;
using engine::InputScriptError;
using engine::InputScriptEvent;
using engine::ParseInputScript;
using engine::Vector2;
using Kind = InputScriptEvent::Kind;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// ---------------------------------------------------------------- the text

TEST(InputScriptText, ReadsEveryFormAroundCommentsBlankLinesAndWindowsLineEnds) {
    // The text mixes what editors leave behind: a UTF-8 byte order mark, CRLF and LF line ends,
    // tabs and runs of spaces between fields, and a last line with no line end. The `#` right
    // after `\xBF` also ends the hex escape, which would swallow a following hex digit.
    const InputScript script = ParseInputScript(
        "\xEF\xBB\xBF# a drag and a tap\r\n"
        "\r\n"
        "0 press 0.5 0.25   # the finger goes down\r\n"
        "\t0\tmove 0.75 1\n"
        "   # only a comment\n"
        "3 dt 0.02\n"
        "3 release\n"
        "7 press 0 0\n"
        "7 release\n"
        "9 dt 1.5e-2");
    // The two `dt` lines give no event; they land in `frameTimes`. Events keep the order of the
    // text inside a frame, and a release carries 0, 0 because its line has no position.
    EXPECT_THAT(
        script.events,
        ElementsAre(InputScriptEvent{0, Kind::Press, 0.5, 0.25}, InputScriptEvent{0, Kind::Move, 0.75, 1.0},
                    InputScriptEvent{3, Kind::Release, 0.0, 0.0}, InputScriptEvent{7, Kind::Press, 0.0, 0.0},
                    InputScriptEvent{7, Kind::Release, 0.0, 0.0}));
    EXPECT_EQ(script.frameTimes, (std::map<int64_t, double>{{3, 0.02}, {9, 0.015}}));
    EXPECT_EQ(script.FrameTime(3), 0.02);
    // Frame 4 has no `dt` line, so it gets the default step; the one set on frame 3 does not carry
    // on.
    EXPECT_EQ(script.FrameTime(4), 1.0 / 60.0);
    // Time steps count toward the last frame: the last event is on frame 7, but the `dt` line
    // makes it 9.
    EXPECT_EQ(script.LastFrame(), 9);
    EXPECT_TRUE(ParseInputScript("").events.empty());
    // Without events or time steps the answer is -1, since 0 would mean a script with something on
    // frame 0.
    EXPECT_EQ(ParseInputScript("# nothing\n\n").LastFrame(), -1);
}

TEST(InputScriptText, ALineNotInTheFormatIsRefusedWithItsNumber) {
    const struct {
        const char* text;
        int line;
        const char* says;
    } cases[] = {
        {"0 press 0.5\n", 1, "'press' is written FRAME press X Y"},
        {"0 press 0.5 0.5 0.5\n", 1, "'press' is written FRAME press X Y"},
        {"# fine\n\n3 tap 0.5 0.5\n", 3, "unknown event 'tap'"},
        {"1 release now\n", 1, "'release' is written FRAME release"},
        {"1\n", 1, "expected FRAME press X Y"},
        {"press 0.5 0.5\n", 1, "the frame 'press' is not a whole number"},
        {"x1 press 0 0\n", 1, "the frame 'x1' is not a whole number"},
        {"-1 release\n", 1, "the frame '-1' is not a whole number"},
        {"1.5 release\n", 1, "the frame '1.5' is not a whole number"},
        {"99999999999999999999 release\n", 1, "is not a whole number"},
        {"5 press 0.5 0.5\n5 move 0.6 0.5\n4 release\n", 3, "frame 4 comes after frame 5 (line 2)"},
        {"1 move 1.5 0\n", 1, "X '1.5' is not a fraction of the screen from 0 to 1"},
        {"1 move 0 -0.1\n", 1, "Y '-0.1' is not a fraction"},
        {"1 move nan 0\n", 1, "X 'nan' is not a number"},
        {"1 move inf 0\n", 1, "X 'inf' is not a number"},
        {"1 move 0x1p-1 0\n", 1, "X '0x1p-1' is not a number"},
        {"1 move +0.5 0\n", 1, "X '+0.5' is not a number"},
        {"1 move 0.5. 0\n", 1, "X '0.5.' is not a number"},
        {"1 dt 0\n", 1, "the time step '0' is not more than 0 seconds"},
        {"1 dt -0.01\n", 1, "is not more than 0 seconds"},
        {"1 dt fast\n", 1, "the time step 'fast' is not a number"},
        {"1 dt 1e999\n", 1, "the time step '1e999' is not a number"},
        {"1 dt 0.02\n1 dt 0.03\n", 2, "frame 1 has a second time step"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Caught by hand rather than with EXPECT_THROW, because the line number and the message
        // inside the exception are checked too.
        try {
            ParseInputScript(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const InputScriptError& e) {
            EXPECT_EQ(e.line(), c.line);
            EXPECT_THAT(e.what(), HasSubstr("line " + std::to_string(c.line) + ": "));
            EXPECT_THAT(e.what(), HasSubstr(c.says));
        }
    }
}

TEST(InputScriptText, WrittenTextReadsBackToTheSameScript) {
    InputScript script;
    // These values would suffer from a fixed number of decimals: 1/3 has no finite decimal form,
    // and 1e-9 would become 0 with six places. The comparison below is exact, so the writer has to
    // give enough digits to restore the same double.
    script.events = {{0, Kind::Press, 1.0 / 3.0, 0.1},
                     {0, Kind::Move, 1e-9, 1.0},
                     {4, Kind::Release, 0.0, 0.0},
                     {4, Kind::Press, 0.0, 0.0},
                     {12, Kind::Move, 0.123456789012345678, 0.999999999999},
                     {12, Kind::Release, 0.0, 0.0}};
    // Time steps before the first event, on an event's frame, between and after the events.
    script.frameTimes = {{0, 0.0123}, {4, 1.0 / 7.0}, {7, 0.25}, {30, 1e-4}};
    const std::string text = engine::WriteInputScript(script);
    EXPECT_EQ(ParseInputScript(text), script) << text;
    // Writing what was read gives the same text again, so loading and saving a script does not
    // change it.
    EXPECT_EQ(engine::WriteInputScript(ParseInputScript(text)), text);
    // On a shared frame the time step is written ahead of the events. The leading line break in
    // the pattern also requires some line before the first frame's.
    EXPECT_THAT(text, HasSubstr("\n0 dt 0.0123\n0 press "));
    EXPECT_THAT(text, HasSubstr("\n4 dt "));
    // Frame 7 has a time step but no event, so its line has to be merged in by frame number
    // between 4 and 12; the parser refuses frames that go backwards. On frame 4 the release stays
    // ahead of the press, as swapping them would make a different touch.
    EXPECT_THAT(text, HasSubstr("\n4 release\n4 press 0 0\n7 dt 0.25\n12 move "));
    // Time steps left over after the last event are still written.
    EXPECT_TRUE(text.ends_with("12 release\n30 dt 1e-04\n")) << text;
    EXPECT_EQ(ParseInputScript(engine::WriteInputScript({})), InputScript{});
}

TEST(InputScriptText, FilesAreNamedInTheirErrorsAndWrittenWholeOrNotAtAll) {
    test_support::TempDir dir;
    const std::string path = dir.File("run.txt");
    test_support::WriteFile(path, "0 press 0.5 0.5\n1 squeeze\n");
    try {
        engine::ReadInputScriptFile(path);
        ADD_FAILURE() << "accepted";
    } catch (const InputScriptError& e) {
        // `rfind` with position 0 can match only at the very start, so this checks that the
        // message begins with the path.
        EXPECT_EQ(std::string(e.what()).rfind(path + ": line 2: unknown event 'squeeze'", 0), 0u) << e.what();
        EXPECT_EQ(e.line(), 2);
    }
    for (const std::string& unreadable : {dir.File("missing.txt"), dir.File("")}) {
        try {
            engine::ReadInputScriptFile(unreadable);
            ADD_FAILURE() << unreadable << " was read";
        } catch (const InputScriptError& e) {
            EXPECT_THAT(e.what(), HasSubstr(unreadable + ": the input script cannot be read"));
            // The failure concerns the file and not a line of it, so the number is 0, which no
            // real line has.
            EXPECT_EQ(e.line(), 0);
        }
    }

    InputScript script;
    script.events = {{2, Kind::Press, 0.5, 0.5}, {9, Kind::Release, 0, 0}};
    // `path` still holds the bad text from above, so reading the script back also shows that an
    // existing file is replaced completely.
    engine::WriteInputScriptFile(path, script);
    EXPECT_EQ(engine::ReadInputScriptFile(path), script);
    EXPECT_THROW(engine::WriteInputScriptFile(dir.File("no/such/folder/run.txt"), script), InputScriptError);
    // A write that fails leaves the old file as it was and no temporary file behind.
    std::filesystem::create_directory(dir.File("taken.txt"));
    // A directory already has the target's name, so no file can take its place. The checks below
    // look for what a half-done write could leave: the directory gone, or a `.tmp` file beside it.
    EXPECT_THROW(engine::WriteInputScriptFile(dir.File("taken.txt"), script), InputScriptError);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("taken.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("taken.txt.tmp")));
}

TEST(InputScriptText, FractionsMeanTheSamePlaceOnEveryScreenSize) {
    // The screen size is static state that other tests use too, so it is kept here and put back at
    // the end. The checks in between are EXPECTs, which do not leave the test early and skip that.
    const int width = engine::Screen::width, height = engine::Screen::height;
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}, std::pair{333, 777}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        engine::Screen::width = w;
        engine::Screen::height = h;
        // Top left is the screen's (0, height) with y up; bottom right (width, 0).
        EXPECT_EQ(engine::ScriptToScreen(0, 0), Vector2(0.0f, static_cast<float>(h)));
        EXPECT_EQ(engine::ScriptToScreen(1, 1), Vector2(static_cast<float>(w), 0.0f));
        // The y axis is flipped: 0.75 down from the top is 0.25 up from the bottom, so at 540 x
        // 960 the point is (135, 240).
        EXPECT_EQ(engine::ScriptToScreen(0.25, 0.75), Vector2(0.25f * w, 0.25f * h));
        // Every pixel position comes back exactly, so a recording replays the same touches.
        for (Vector2 p : {Vector2{0, 0}, Vector2{1, 1}, Vector2{17.5f, 3.25f}, Vector2{w - 0.5f, h - 1.0f},
                          Vector2{w / 3.0f, h / 7.0f}}) {
            double x = 0, y = 0;
            engine::ScreenToScript(p, x, y);
            EXPECT_EQ(engine::ScriptToScreen(x, y), p);
        }
        double x = 0, y = 0;
        // With no more digits than it takes.
        engine::ScreenToScript(engine::ScriptToScreen(0.52, 0.125), x, y);
        // At a width of 540, 0.52 becomes 280.8 in a float, which is not exact. The way back still
        // has to give 0.52 and not a neighbouring double with a long tail of digits.
        EXPECT_EQ(x, 0.52);
        EXPECT_EQ(y, 0.125);
        // This point is 20 pixels left of the screen and 30 above its top. Both coordinates stop
        // at the edge, because the text format refuses fractions outside 0 to 1.
        engine::ScreenToScript({-20.0f, h + 30.0f}, x, y);
        EXPECT_EQ(x, 0.0);
        EXPECT_EQ(y, 0.0);
    }
    engine::Screen::width = width;
    engine::Screen::height = height;
}

// ---------------------------------------------------------------- runs

// "12 started(Tap) 135,720": the frame, the phase and interaction of a report of the left click,
// and where the pointer was (MousePosition) when it came.
class ScriptedRun : public ::testing::Test {
   protected:
    // What a live run and its replay are compared by. `finalPointer` also catches a move that
    // comes after the last report.
    struct Run {
        std::vector<std::string> reports;
        Vector2 finalPointer;
    };

    // Runs `frames` frames in a fresh World, each with BeginFrame(measured(frame)), after
    // `before(frame, eventTime)` may queue device events at the frame's time.
    static Run RunFrames(int frames, const std::function<void(engine::ScriptedFrames&)>& setUp,
                         const std::function<double(int)>& measured,
                         const std::function<void(int, double)>& before = {},
                         engine::InputScript* recording = nullptr) {
        // Declared first, so that the input actions and the scripted frames, built on top of it,
        // are destroyed before it.
        engine::World world;
        engine::PlayerInput input;
        input.Enable();
        Run run;
        engine::ScriptedFrames scripted(world);
        // Runs before the first BeginFrame, so playing or recording covers frame 0 as well.
        setUp(scripted);
        // `frames()` already counts the frame in progress, since BeginFrame comes before the Step
        // that delivers the reports; hence the minus 1. The position is read inside the callback
        // because later events of the same frame may still move the pointer.
        auto note = [&](const engine::InputAction::CallbackContext& ctx) {
            const Vector2 at = input.Gameplay.MousePosition.ReadValue<Vector2>();
            char text[128];
            std::snprintf(text, sizeof text, "%lld %s(%s) %g,%g",
                          static_cast<long long>(scripted.frames() - 1),
                          ctx.started()     ? "started"
                          : ctx.performed() ? "performed"
                                            : "canceled",
                          ctx.interactionName(), at.x, at.y);
            run.reports.push_back(text);
        };
        input.Gameplay.MouseLeftClick.started.Add(note);
        input.Gameplay.MouseLeftClick.performed.Add(note);
        input.Gameplay.MouseLeftClick.canceled.Add(note);
        for (int frame = 0; frame < frames; ++frame) {
            // BeginFrame picks the step, which may be the script's instead of the measured one,
            // then device events are queued, then Step delivers them. The clock still shows the
            // time before the step, so adding `dt` stamps the events with the time this step
            // reaches.
            const double dt = scripted.BeginFrame(measured(frame));
            if (before) before(frame, engine::Time::unscaledTime + dt);
            world.Step(dt);
        }
        run.finalPointer = engine::InputSystem::Current().PointerPosition();
        if (recording) *recording = scripted.recorded();
        return run;
    }
    static double Sixtieth(int) { return 1.0 / 60.0; }
};

TEST_F(ScriptedRun, EventsArriveAtTheStartOfTheirFramesThroughTheTapAndSlowTapInteractions) {
    const InputScript script = ParseInputScript(
        "2 press 0.25 0.75\n"
        "5 release\n"  // 3 frames: a tap
        "10 press 0 0\n"
        "10 move 1 1\n"
        "50 release\n"  // 40 frames: a slow tap
        "60 press 0.5 0.5\n"
        "61 dt 0.3\n"
        "61 release\n");  // one frame of 0.3 s: too long for a tap, too short for a slow tap
    std::vector<double> frameTimes;
    const Run run = RunFrames(
        80, [&](engine::ScriptedFrames& s) { s.Play(script); },
        [](int) { return 5.0; },  // a display's frame time is ignored while a script plays
        [&](int, double) { frameTimes.push_back(engine::Time::unscaledTime); });
    // On a 540 x 960 screen 0.25, 0.75 is pixel 135,240. Frame 10 both presses and moves: the
    // press is reported at 0,960, and the slow tap on frame 23 sees 540,0. Twelve frames of
    // holding come to just 0.2 s, the thirteenth is past it. On frame 61 the slow tap starts and
    // is canceled in one step, as 0.3 s pass at once.
    EXPECT_THAT(run.reports, ElementsAre("2 started(Tap) 135,240", "5 performed(Tap) 135,240",
                                         "10 started(Tap) 0,960", "23 started(SlowTap) 540,0",
                                         "50 performed(SlowTap) 540,0", "60 started(Tap) 270,480",
                                         "61 started(SlowTap) 270,480", "61 canceled(SlowTap) 270,480"));
    EXPECT_EQ(run.finalPointer, Vector2(270, 480));
    // The entries are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(frameTimes.size(), 80u);
    EXPECT_NEAR(frameTimes[61] - frameTimes[60], 1.0 / 60.0, 1e-12);
    // The times were noted before each Step, so entry 62 minus entry 61 is the step of frame 61.
    EXPECT_NEAR(frameTimes[62] - frameTimes[61], 0.3, 1e-12);
    EXPECT_NEAR(frameTimes[79] - frameTimes[78], 1.0 / 60.0, 1e-12) << "after its end: sixtieths";
}

TEST_F(ScriptedRun, AScriptStartsWithNoFingerDown) {
    engine::World world;
    engine::PlayerInput input;
    input.Enable();
    engine::InputSystem& system = engine::InputSystem::Current();
    // A finger and the mouse button held from before the script (say, a run before it in the same
    // program) go up, so the script's press is a press.
    system.Press(0.0, {10, 10});
    system.MousePress(0.0, {10, 10});
    world.StepFrames(3, 1.0 / 60.0);
    // If the hold had not taken effect here, the check for its release on frame 0 would prove
    // nothing.
    ASSERT_TRUE(input.Gameplay.MouseLeftClick.IsPressed());
    engine::ScriptedFrames scripted(world);
    scripted.Play(ParseInputScript("2 press 0.5 0.5\n4 release\n"));
    std::vector<int64_t> pressedAt;
    input.Gameplay.MouseLeftClick.started.Add([&](const engine::InputAction::CallbackContext& ctx) {
        // A long hold reports started a second time, for the slow tap; the filter keeps one entry
        // for each press.
        if (ctx.interaction == engine::InputInteraction::Tap) pressedAt.push_back(scripted.frames() - 1);
    });
    for (int frame = 0; frame < 8; ++frame) {
        world.Step(scripted.BeginFrame(1.0 / 60.0));
        // The script's first event is on frame 2, so a release seen on frame 0 comes from letting
        // go of the held pointers.
        if (frame == 0) {
            EXPECT_FALSE(input.Gameplay.MouseLeftClick.IsPressed());
        }
    }
    EXPECT_THAT(pressedAt, ElementsAre(2));
    EXPECT_FALSE(system.IsPointerDown());
}

TEST_F(ScriptedRun, ARecordedRunReplaysToTheSameTouches) {
    // A live run in a window: uneven measured frames, device events polled before each frame and
    // stamped with its time, the way Window::PollEvents queues them.
    const std::vector<double> measured = {1.0 / 60, 0.021, 0.013, 1.0 / 60, 0.05, 0.017, 0.2, 0.016};
    // The eight values repeat, so the 0.2 s step falls on frames 6, 14, 22 and so on.
    auto measuredAt = [&](int frame) { return measured[frame % measured.size()]; };
    // SDL_Event is a union, so the fields are set through the member that belongs to the type:
    // `motion` for moves, `button` for presses and releases. Positions are window pixels with y
    // down.
    auto mouse = [](Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    };
    // Unlike the mouse, SDL reports touches as fractions of the window from 0 to 1, and tells
    // fingers apart by an id.
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    };
    auto devices = [&](int frame, double time) {
        engine::InputSystem& input = engine::InputSystem::Current();
        auto send = [&](const SDL_Event& e) { input.HandleSdlEvent(e, time); };
        switch (frame) {
            case 1:
                send(mouse(SDL_MOUSEMOTION, 30, 40));
                break;  // hovering: not a touch
            case 3:
                send(mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
                break;
            case 4:
                send(mouse(SDL_MOUSEMOTION, 120, 210));
                send(mouse(SDL_MOUSEMOTION, 150, 230));
                break;
            case 5:
                send(mouse(SDL_MOUSEBUTTONDOWN, 150, 230, SDL_BUTTON_RIGHT));
                break;  // not kept
            case 6:
                send(mouse(SDL_MOUSEBUTTONUP, 170, 260));
                break;  // let go somewhere else
            case 9:
                send(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
                break;
            case 10:
                send(finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));
                break;  // a second finger: not kept
            case 11:
                send(finger(SDL_FINGERMOTION, 7, 0.6f, 0.4f));
                break;
            case 40:
                send(finger(SDL_FINGERUP, 7, 0.6f, 0.4f));
                break;
            default:
                break;
        }
    };
    engine::InputScript recording;
    const Run live = RunFrames(
        60, [](engine::ScriptedFrames& s) { s.StartRecording(); }, measuredAt, devices, &recording);
    // The mouse press is too long for a tap (0.267 s), the finger's a slow tap.
    ASSERT_EQ(live.reports.size(), 6u) << ::testing::PrintToString(live.reports);

    // Only the primary pointer's touches, and every frame that was not 1/60 s.
    std::vector<std::string> kinds;
    for (const InputScriptEvent& e : recording.events)
        kinds.push_back(std::to_string(e.frame) + (e.kind == Kind::Press  ? " press"
                                                   : e.kind == Kind::Move ? " move"
                                                                          : " release"));
    // The mouse is released at a new place on frame 6, and a release line has no position, so a
    // move is recorded ahead of it. On frame 40 the finger lifts where it already was, and no move
    // is added. Both moves of frame 4 are kept.
    EXPECT_THAT(kinds, ElementsAre("3 press", "4 move", "4 move", "6 move", "6 release", "9 press", "11 move",
                                   "40 release"));
    size_t uneven = 0;
    // The comparison adds 0 or 1. Two of the eight measured values are 1/60, so seven full rounds
    // give 42 uneven frames and the remaining four frames give 2 more: 44.
    for (int frame = 0; frame < 60; ++frame) uneven += measuredAt(frame) != InputScript::kFrameTime;
    EXPECT_EQ(recording.frameTimes.size(), uneven);
    EXPECT_EQ(recording.FrameTime(6), 0.2);

    // Through the text and back, the replay sees the same touches at the same frames and times.
    const InputScript replayed = ParseInputScript(engine::WriteInputScript(recording));
    // The measured times are plain sixtieths here, so the replay can match the live run only if
    // the uneven steps come from the script.
    const Run replay = RunFrames(
        60, [&](engine::ScriptedFrames& s) { s.Play(replayed); }, Sixtieth);
    EXPECT_EQ(replay.reports, live.reports);
    EXPECT_EQ(replay.finalPointer, live.finalPointer);

    // Recording a replay gives the script back.
    engine::InputScript again;
    RunFrames(
        60,
        [&](engine::ScriptedFrames& s) {
            // Playing and recording run together, so scripted touches and time steps have to reach
            // the recorder just as those of devices do.
            s.Play(replayed);
            s.StartRecording();
        },
        Sixtieth, {}, &again);
    EXPECT_EQ(again, replayed);
}

}  // namespace
