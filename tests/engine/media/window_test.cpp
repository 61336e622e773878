// The game's window (SDL's offscreen driver, no display needed): its title, its remembered size,
// position and full-screen state, and what a damaged or outdated geometry file does.
#include "engine/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/log.h"
#include "engine/world.h"
#include "test_support/files.h"
#include "test_support/temp_dir.h"

namespace {

using engine::WindowGeometry;

// The round trip starts from a negative x and full screen switched on, so a lost sign or flag
// would show up as well as a wrong size.
TEST(WindowGeometryText, ReadsBackWhatItWritesAndRefusesAnythingElse) {
    const WindowGeometry g{-120, 40, 700, 1200, true};
    const std::optional<WindowGeometry> back = engine::ParseWindowGeometry(engine::FormatWindowGeometry(g));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->x, -120);
    EXPECT_EQ(back->y, 40);
    EXPECT_EQ(back->width, 700);
    EXPECT_EQ(back->height, 1200);
    EXPECT_TRUE(back->fullscreen);
    // The texts vary a header line followed by five fields: no text, no second line, another
    // version number, a field too few or too many, a word in place of a number, another header
    // word. Width 100, height 99999 and flag 2 show that fields which do read as integers are
    // still held to a range.
    for (const char* bad :
         {"", "vantorra-window 1\n", "vantorra-window 2\n1 2 300 400 0\n", "vantorra-window 1\n1 2 300 400\n",
          "vantorra-window 1\n1 2 300 400 0 extra\n", "vantorra-window 1\n1 2 100 400 0\n",
          "vantorra-window 1\n1 2 300 99999 0\n", "vantorra-window 1\n1 2 300 400 2\n",
          "vantorra-window 1\n1 two 300 400 0\n", "window 1\n1 2 300 400 0\n"})
        EXPECT_FALSE(engine::ParseWindowGeometry(bad)) << bad;
}

class GameWindow : public ::testing::Test {
   protected:
    void SetUp() override {
        // The last argument 0 keeps a driver already set in the environment, so these tests can
        // also be run against another one.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The log outlives a single test; without this, a warning left by an earlier one could
        // satisfy the search for "damaged" below.
        engine::Log::ClearEntries();
    }
    std::unique_ptr<engine::Window> Open() {
        engine::WindowOptions options;
        options.hidden = true;
        options.highDpi = false;
        options.geometryFile = file;
        return engine::Window::Open(options);
    }
    test_support::TempDir folder;
    // Built from folder, so it has to be declared after it: members are initialised in declaration
    // order. Nothing has written the file when a test first opens a window.
    std::string file = (folder.path() / "window.txt").string();
};

// The inner block ends the first window's life, and closing is what leaves the geometry in the
// file. Reading the file inside the block would be too early.
TEST_F(GameWindow, IsTitledVantorraAndComesBackWhereItWasLeft) {
    {
        auto window = Open();
        if (!window) GTEST_SKIP() << "no SDL video here";
        EXPECT_STREQ(SDL_GetWindowTitle(window->handle()), "Vantorra");
        int w = 0, h = 0;
        SDL_GetWindowSize(window->handle(), &w, &h);
        EXPECT_EQ(w, 540);
        EXPECT_EQ(h, 960);
        SDL_SetWindowPosition(window->handle(), 100, 50);
        SDL_SetWindowSize(window->handle(), 400, 700);
        engine::World world;
        window->PollEvents(world);  // the window's own moves and resizes are noted as they come
    }
    const std::optional<WindowGeometry> stored = engine::ParseWindowGeometry(test_support::ReadFile(file));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->width, 400);
    EXPECT_EQ(stored->height, 700);
    EXPECT_EQ(stored->x, 100);
    EXPECT_EQ(stored->y, 50);
    EXPECT_FALSE(stored->fullscreen);

    // Opened with the same options and file, so a place and size other than the defaults can only
    // come from what the first window stored.
    auto window = Open();
    ASSERT_TRUE(window);
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window->handle(), &x, &y);
    SDL_GetWindowSize(window->handle(), &w, &h);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 700);
}

TEST_F(GameWindow, FullScreenIsRememberedWithTheWindowedPlaceUnderIt) {
    {
        auto window = Open();
        if (!window) GTEST_SKIP() << "no SDL video here";
        SDL_SetWindowPosition(window->handle(), 30, 40);
        engine::World world;
        // This poll has to come before the switch to full screen: it lets the window note 30, 40
        // as its windowed place while it still has one.
        window->PollEvents(world);
        if (!window->SetFullscreen(true)) GTEST_SKIP() << "this video driver has no full screen";
        EXPECT_TRUE(window->fullscreen());
        window->PollEvents(world);
    }
    const std::optional<WindowGeometry> stored = engine::ParseWindowGeometry(test_support::ReadFile(file));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->fullscreen);
    EXPECT_EQ(stored->width, 540) << "the windowed size, not the screen's";
    EXPECT_EQ(stored->x, 30);
    auto window = Open();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->fullscreen());
    // Leaving full screen must bring back 540 by 960, the default size, since this test moved the
    // window but never resized it.
    EXPECT_TRUE(window->SetFullscreen(false));
    int w = 0, h = 0;
    SDL_GetWindowSize(window->handle(), &w, &h);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
}

// The first text cannot be parsed. The second is well formed but lies at 40000, 40000, and its 400
// by 700 is given up together with the position.
TEST_F(GameWindow, ADamagedOrOffScreenPlaceOpensCentredAtTheDefaultSize) {
    for (const std::string& text : {std::string("vantorra-window 1\n12 garbage"),
                                    engine::FormatWindowGeometry({40000, 40000, 400, 700, false})}) {
        test_support::WriteFile(file, text);
        auto window = Open();
        if (!window) GTEST_SKIP() << "no SDL video here";
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window->handle(), &x, &y);
        SDL_GetWindowSize(window->handle(), &w, &h);
        EXPECT_LT(x, 40000) << text;
        EXPECT_EQ(w, 540) << text;
        EXPECT_EQ(h, 960) << text;
        // Closes the window now, so that the file read next is the one it wrote and not the text
        // put there above.
        window.reset();
        EXPECT_TRUE(engine::ParseWindowGeometry(test_support::ReadFile(file))) << "written sound on closing";
    }
    // Entries from both rounds are searched together, so one warning from either is enough.
    bool warned = false;
    for (const auto& entry : engine::Log::Entries())
        if (entry.message.find("damaged") != std::string::npos) warned = true;
    EXPECT_TRUE(warned);
}

}  // namespace
