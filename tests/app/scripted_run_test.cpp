// The game program playing level files with input scripts, the way a test script, a level check
// or a bug report runs it: vantorra --play LEVEL --input SCRIPT --until-end --state-hash.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "levels/level_data.h"
#include "levels/level_file.h"
#include "test_support/child_process.h"
#include "test_support/files.h"
#include "test_support/temp_dir.h"

namespace {

using ::testing::HasSubstr;
using vantorra::LevelData;

// ---------------------------------------------------------------- levels made here

// The names below are part of the level file format (tile and template names never change).
constexpr const char* kKillerBlock = "KillerBlock";

LevelData MakeLevel(const std::string& name, float finishY) {
    LevelData level;
    level.name = name;
    level.userName = "tester";
    level.music = "Neon";
    level.endPos = finishY;
    level.baseColor = engine::Color{0.1f, 0.05f, 0.2f, 1.0f};
    level.whichBackground = 1;
    return level;
}

// Killer cells from x0 to x1 (inclusive) in the row y; the view is about 20 cells wide around 0.
void AddKillers(LevelData& level, int x0, int x1, int y) {
    for (int x = x0; x <= x1; ++x) {
        level.playerKillersTiles.push_back(kKillerBlock);
        level.playerKillersPoses_x.push_back(x);
        level.playerKillersPoses_y.push_back(y);
        level.playerKillersColor.push_back(engine::Color::white());
        level.playerKillersTransform.push_back(engine::Matrix4x4::identity());
    }
}

// A switcher to control mode `mode` at height y.
void AddSwitcher(LevelData& level, int mode, float y) {
    vantorra::PlacedObject switcher;
    switcher.name = "Switcher" + std::to_string(mode) + "Holder(Clone)";
    switcher.x = 0.0f;
    switcher.y = y;
    vantorra::AppendObject(level, switcher);
}

// A row of killers at y 15 across the view with a gap from x 3 to 7; the finish line at 25.
LevelData GapLevel() {
    LevelData level = MakeLevel("Gap", 25.0f);
    AddKillers(level, -12, 2, 15);
    AddKillers(level, 7, 12, 15);
    return level;
}

// The same row with no gap.
LevelData FullRowLevel() {
    LevelData level = MakeLevel("Row", 25.0f);
    AddKillers(level, -12, 12, 15);
    return level;
}

// Mode 2 from y 2 between two killer walls, 9 cells apart, up to the finish line at 40.
LevelData ZigzagLevel() {
    LevelData level = MakeLevel("Zigzag", 40.0f);
    AddSwitcher(level, 2, 2.0f);
    for (int y = 4; y < 40; ++y) {
        AddKillers(level, -5, -5, y);
        AddKillers(level, 4, 4, y);
    }
    return level;
}

// Mode 5 from y 2; a row at y 15 with a gap from x 4 to 8 that only a sling to the right reaches.
LevelData SlingLevel() {
    LevelData level = MakeLevel("Sling", 25.0f);
    AddSwitcher(level, 5, 2.0f);
    AddKillers(level, -12, 3, 15);
    AddKillers(level, 8, 12, 15);
    return level;
}

// ---------------------------------------------------------------- scripts made here

// A finger down in the middle, dragged a quarter of the screen to the right over half a second.
std::string DragRight() {
    std::string script = "# drag to the right\n5 press 0.5 0.7\n";
    for (int i = 1; i <= 30; ++i)
        script += std::to_string(5 + i) + " move " + std::to_string(0.5 + 0.247 * i / 30) + " 0.7\n";
    return script + "200 release\n";
}

// A tap (three frames) every 0.6 s from frame 42 on.
std::string TapEvery0_6s() {
    std::string script;
    for (int frame = 42; frame < 9 * 60; frame += 36)
        script += std::to_string(frame) + " press 0.5 0.5\n" + std::to_string(frame + 3) + " release\n";
    return script;
}

// The sling held for 0.4 s once the player is in mode 5.
constexpr const char* kSling = "60 press 0.5 0.5\n84 release\n";

// A tap on the pause button in the top right corner of the screen.
constexpr const char* kTapPause = "20 press 0.9 0.057\n22 release\n";

// ---------------------------------------------------------------- the program

enum class Display { Headless, Offscreen, Window };

struct Result {
    int status = -1;
    std::string output;       // standard output
    std::string errors;       // standard error
    std::string preferences;  // the stored preferences afterwards
};

class ScriptedRuns : public ::testing::Test {
   protected:
    std::string Level(const LevelData& level) {
        const std::string path = dir.File(level.name + ".json");
        test_support::WriteFile(path, vantorra::WriteLevelJson(level));
        return path;
    }
    std::string Script(const std::string& name, const std::string& text) {
        const std::string path = dir.File(name);
        test_support::WriteFile(path, text);
        return path;
    }
    // Runs the game in a fresh data folder.
    Result Run(std::vector<std::string> args, Display display = Display::Headless) {
        const std::string data = dir.File("data" + std::to_string(++runs_));
        std::vector<std::string> argv;
        if (display == Display::Window) argv = {"xvfb-run", "-a"};
        argv.insert(argv.end(), {"env", "VANTORRA_DATA_DIR=" + data});
        if (display == Display::Offscreen) argv.push_back("SDL_VIDEODRIVER=offscreen");
        if (display == Display::Window) {
            // Under X the system's D-Bus library keeps a buffer to the end, which the leak checker
            // of the sanitizer build would report as the game's.
            const std::string suppressions = dir.File("leaks.supp");
            test_support::WriteFile(suppressions, "leak:libdbus-1.so\n");
            argv.push_back("LSAN_OPTIONS=suppressions=" + suppressions);
        }
        argv.push_back(VANTORRA_PROGRAM);
        if (display == Display::Headless) argv.push_back("--headless");
        argv.insert(argv.end(), args.begin(), args.end());
        const test_support::ProgramResult run =
            test_support::RunProgram(argv, test_support::ErrorStream::Apart);
        Result result{run.status, run.output, run.errors, {}};
        if (std::filesystem::exists(data + "/preferences.txt"))
            result.preferences = test_support::ReadFile(data + "/preferences.txt");
        return result;
    }
    static bool HasXvfb() { return std::filesystem::exists("/usr/bin/xvfb-run"); }

    test_support::TempDir dir;

   private:
    int runs_ = 0;
};

// "result: dead 58.3%" -> {"dead", 58.3}.
struct ResultLine {
    std::string end;
    double progress = -1000.0;
};
ResultLine ParseResult(const std::string& output) {
    const size_t lineEnd = output.find('\n');
    if (!output.starts_with("result: ") || lineEnd == std::string::npos) return {};
    const std::string line = output.substr(8, lineEnd - 8);  // "dead 58.3%"
    const size_t space = line.find(' ');
    if (space == std::string::npos || !line.ends_with("%")) return {};
    const std::string end = line.substr(0, space), number = line.substr(space + 1, line.size() - space - 2);
    const size_t dot = number.find('.');
    if (end != "complete" && end != "dead" && end != "running") return {};
    if (dot == std::string::npos || dot + 2 != number.size()) return {};  // one decimal
    char* stop = nullptr;
    const double progress = std::strtod(number.c_str(), &stop);
    if (*stop != '\0') return {};
    return {end, progress};
}

std::string StateHash(const std::string& output) {
    const std::string label = "\nstate-hash: ";
    const size_t at = output.find(label);
    if (at == std::string::npos) return "";
    const std::string hash = output.substr(at + label.size(), 64);
    const bool hex = hash.size() == 64 && hash.find_first_not_of("0123456789abcdef") == std::string::npos;
    return hex && output.substr(at + label.size() + 64) == "\n" ? hash : "";
}

TEST_F(ScriptedRuns, EachScriptReachesItsEndOnItsLevel) {
    const struct {
        const char* what;
        LevelData level;
        std::string script;  // empty: no --input
        std::vector<std::string> more;
        const char* end;
        double minProgress, maxProgress;
    } cases[] = {
        {"a drag through the gap finishes", GapLevel(), DragRight(), {}, "complete", 100, 100},
        {"without the drag the gap is missed", GapLevel(), "", {}, "dead", 55, 60},
        {"no input dies on a full killer row", FullRowLevel(), "", {}, "dead", 55, 60},
        {"the drag dies on a full killer row", FullRowLevel(), DragRight(), {}, "dead", 55, 60},
        {"a tap every 0.6 s keeps mode 2 between its walls",
         ZigzagLevel(),
         TapEvery0_6s(),
         {},
         "complete",
         100,
         100},
        {"mode 2 without taps runs into a wall", ZigzagLevel(), "", {}, "dead", 10, 25},
        {"a sling in mode 5 reaches the gap", SlingLevel(), kSling, {}, "complete", 100, 100},
        {"mode 5 without a sling dies on the row", SlingLevel(), "", {}, "dead", 55, 60},
        {"a tap on the pause button holds the run",
         FullRowLevel(),
         kTapPause,
         {"--frames", "240"},
         "running",
         0,
         10},
        {"a run that has not ended within --frames",
         GapLevel(),
         DragRight(),
         {"--frames", "60"},
         "running",
         15,
         25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--play", Level(c.level), "--until-end"};
        if (!c.script.empty()) args.insert(args.end(), {"--input", Script("run.txt", c.script)});
        args.insert(args.end(), c.more.begin(), c.more.end());
        const Result run = Run(args);
        EXPECT_EQ(run.status, 0) << run.errors;
        const ResultLine result = ParseResult(run.output);
        EXPECT_EQ(result.end, c.end) << run.output;
        EXPECT_GE(result.progress, c.minProgress) << run.output;
        EXPECT_LE(result.progress, c.maxProgress) << run.output;
        EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line: " << run.output;
    }
    EXPECT_EQ(
        Run({"--play", Level(GapLevel()), "--until-end", "--input", Script("drag.txt", DragRight())}).output,
        "result: complete 100.0%\n");
}

TEST_F(ScriptedRuns, TheSameScriptGivesTheSameStateHeadlessOffscreenAndInAWindow) {
    // The drag moves the player sideways, stops short of the gap and the row kills it: input,
    // motion, death and the stored progress all take part.
    LevelData level = MakeLevel("Short", 25.0f);
    AddKillers(level, -12, 2, 8);
    AddKillers(level, 7, 12, 8);
    std::string script = "5 press 0.5 0.7\n";
    for (int i = 1; i <= 15; ++i)
        script += std::to_string(5 + i) + " move " + std::to_string(0.5 + 0.005 * i) + " 0.7\n";
    script += "21 dt 0.03\n22 dt 0.01\n40 release\n";
    const std::vector<std::string> args = {
        "--play", Level(level), "--input", Script("short.txt", script), "--until-end", "--state-hash"};

    const Result headless = Run(args);
    ASSERT_EQ(headless.status, 0) << headless.errors;
    EXPECT_EQ(ParseResult(headless.output).end, "dead") << headless.output;
    const std::string hash = StateHash(headless.output);
    ASSERT_EQ(hash.size(), 64u) << headless.output;
    EXPECT_THAT(headless.preferences, HasSubstr(" LvlProgressShort")) << "the progress is stored";
    EXPECT_EQ(Run(args).output, headless.output) << "and again";

    std::vector<Display> displays = {Display::Offscreen};
    if (HasXvfb()) displays.push_back(Display::Window);
    for (Display display : displays) {
        SCOPED_TRACE(display == Display::Offscreen ? "offscreen" : "in a window");
        const Result shown = Run(args, display);
        ASSERT_EQ(shown.status, 0) << shown.errors;
        EXPECT_EQ(shown.output, headless.output);
        EXPECT_EQ(shown.preferences, headless.preferences) << "the same stored progress and attempts";
    }
}

TEST_F(ScriptedRuns, TheInfiniteModesChanceRepeatsInAScriptedRun) {
    // A tap on START begins the endless run, whose patterns and palette are drawn at random: the
    // same script shows the same picture.
    const std::string tap = Script("start.txt", "10 press 0.5 0.41\n12 release\n");
    const std::string none = Script("none.txt", "# no touch\n");
    auto shot = [&](const std::string& name, const std::string& script) {
        const std::string png = dir.File(name);
        const Result run =
            Run({"--scene", "VantorraInfinity", "--frames", "40", "--screenshot", png, "--input", script},
                Display::Offscreen);
        EXPECT_EQ(run.status, 0) << run.errors;
        return std::filesystem::exists(png) ? test_support::ReadFile(png) : std::string();
    };
    const std::string first = shot("first.png", tap);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == shot("second.png", tap)) << "the two pictures differ";
    EXPECT_FALSE(first == shot("menu.png", none)) << "the tap on START did not start the run";
}

TEST_F(ScriptedRuns, ARecordedRunReplaysToTheRecordedEnd) {
    // A script with comments, uneven frames and a move in the frame of its release: the recording
    // differs from it as text, but not as a run.
    std::string script = "# zigzag\n";
    for (int frame = 42; frame < 9 * 60; frame += 36)
        script += std::to_string(frame) + " dt 0.02\n" + std::to_string(frame) + " press 0.5 0.5  # tap\n" +
                  std::to_string(frame + 3) + " move 0.52 0.5\n" + std::to_string(frame + 3) + " release\n";
    const std::string level = Level(ZigzagLevel());
    const std::string recording = dir.File("recorded.txt");
    const Result recorded = Run({"--play", level, "--input", Script("zigzag.txt", script), "--record",
                                 recording, "--until-end", "--state-hash"});
    ASSERT_EQ(recorded.status, 0) << recorded.errors;
    ASSERT_EQ(ParseResult(recorded.output).end, "complete") << recorded.output;
    ASSERT_TRUE(std::filesystem::exists(recording));
    const std::string text = test_support::ReadFile(recording);
    EXPECT_NE(text, script);
    EXPECT_THAT(text, HasSubstr("\n42 dt 0.02\n42 press 0.5 0.5\n45 move 0.52 0.5\n45 release\n"));

    const Result replayed = Run({"--play", level, "--input", recording, "--until-end", "--state-hash"});
    EXPECT_EQ(replayed.status, 0) << replayed.errors;
    EXPECT_EQ(replayed.output, recorded.output);
    EXPECT_EQ(replayed.preferences, recorded.preferences);

    // A run without touches records none, and replays to the same death.
    const std::string none = dir.File("none.txt");
    const Result untouched = Run({"--play", level, "--record", none, "--until-end", "--state-hash"});
    ASSERT_EQ(untouched.status, 0) << untouched.errors;
    EXPECT_EQ(ParseResult(untouched.output).end, "dead");
    EXPECT_EQ(Run({"--play", level, "--input", none, "--until-end", "--state-hash"}).output,
              untouched.output);
}

TEST_F(ScriptedRuns, ARunRecordedFromTheMouseInAWindowReplaysHeadless) {
    if (!HasXvfb() || !std::filesystem::exists("/usr/bin/xdotool"))
        GTEST_SKIP() << "needs xvfb-run and xdotool to move a real mouse in a real window";
    // The game runs in its window at the display's pace while xdotool drags the mouse through it:
    // real SDL events at measured frame times, so the recording has a time step for every frame.
    const std::string level = Level(GapLevel());
    const std::string recording = dir.File("live.txt");
    const std::string data = dir.File("live-data");
    const std::string suppressions = dir.File("leaks.supp");
    test_support::WriteFile(suppressions, "leak:libdbus-1.so\n");
    const char* drive = R"(
        VANTORRA_DATA_DIR="$5" LSAN_OPTIONS="suppressions=$6" \
          "$1" --play "$2" --record "$3" --until-end --frames 900 --state-hash >"$4" 2>"$4.log" &
        game=$!
        # The window shown and the level loaded: the frame loop is about to take the events.
        for i in $(seq 1 200); do
          win=$(xdotool search --onlyvisible --name '^Vantorra$' 2>/dev/null | head -n 1)
          [ -n "$win" ] && grep -q "Running scene" "$4.log" && break
          sleep 0.05
        done
        [ -n "$win" ] || { echo "no window" >&2; kill $game; exit 1; }
        sleep 0.3
        xdotool mousemove --window "$win" 270 600 mousedown 1
        for x in 280 300 320 340 360 380 400; do xdotool mousemove --window "$win" $x 600; sleep 0.03; done
        sleep 1
        xdotool mouseup 1
        wait $game
    )";
    const test_support::ProgramResult live = test_support::RunProgram(
        {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "sh", "-c", drive, "sh", VANTORRA_PROGRAM, level,
         recording, dir.File("live-output.txt"), data, suppressions},
        test_support::ErrorStream::Apart);
    ASSERT_EQ(live.status, 0) << live.errors;
    const std::string output = test_support::ReadFile(dir.File("live-output.txt"));
    ASSERT_NE(ParseResult(output).end, "") << output;
    const std::string text = test_support::ReadFile(recording);
    EXPECT_THAT(text, HasSubstr(" press ")) << text;
    EXPECT_THAT(text, HasSubstr(" move ")) << text;
    EXPECT_THAT(text, HasSubstr(" release\n")) << text;
    EXPECT_THAT(text, HasSubstr(" dt ")) << "measured frames";

    const Result replayed =
        Run({"--play", level, "--input", recording, "--until-end", "--frames", "900", "--state-hash"});
    EXPECT_EQ(replayed.status, 0) << replayed.errors;
    EXPECT_EQ(replayed.output, output) << text;
    EXPECT_EQ(replayed.preferences, test_support::ReadFile(data + "/preferences.txt"));
}

TEST_F(ScriptedRuns, AMalformedLineIsRefusedWithItsNumberAndNothingRuns) {
    const std::string script =
        Script("bad.txt", "# a drag\n5 press 0.5 0.7\n6 move 0.6 0.7\n7 mvoe 0.7 0.7\n40 release\n");
    const std::string recording = dir.File("recorded.txt");
    const Result run = Run({"--play", Level(GapLevel()), "--input", script, "--record", recording,
                            "--until-end", "--state-hash"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.errors, HasSubstr("vantorra: " + script + ": line 4: unknown event 'mvoe'"));
    EXPECT_EQ(run.output, "") << "no result: nothing ran";
    EXPECT_THAT(run.errors, ::testing::Not(HasSubstr("Running scene")));
    EXPECT_FALSE(std::filesystem::exists(recording));
}

TEST_F(ScriptedRuns, OptionsThatCannotWorkAreRefusedBeforeTheRun) {
    const std::string level = Level(GapLevel());
    const std::string script = Script("drag.txt", DragRight());
    const struct {
        std::vector<std::string> args;
        int status;
        std::string says;
    } cases[] = {
        {{"--play", level, "--input"}, 2, "--input needs a file name"},
        {{"--play", level, "--record"}, 2, "--record needs a file name"},
        {{"--play", level, "--input", dir.File("missing.txt")},
         1,
         "missing.txt: the input script cannot be read"},
        {{"--play", level, "--input", script, "--record", script}, 1, "would write over the input script"},
        {{"--play", level, "--record", dir.File("no/folder/run.txt")}, 1, "does not exist"},
        {{"--scene", "Placeholder", "--until-end", "--frames", "3"},
         1,
         "the scene 'Placeholder' has no level run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const Result run = Run(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_THAT(run.errors, HasSubstr(c.says));
        EXPECT_EQ(run.output, "");
    }
    EXPECT_EQ(test_support::ReadFile(script), DragRight()) << "the script is left as it was";
}

}  // namespace
