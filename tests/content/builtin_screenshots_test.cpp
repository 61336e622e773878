// Two moments of every built-in level drawn by the real renderer (offscreen, no display needed),
// played there by its script: the pictures are written to <build>/screenshots/levels/ for a look
// by eye; the checks here are what must hold in them. The simulation runs with the null renderer;
// the OpenGL renderer is put in only for the frames that are drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/render_system.h"
#include "play/in_game_manager.h"
#include "scripted_run.h"
#include "test_support/gl_fixture.h"

namespace vantorra::content {
namespace {

using test_support::Pixels;

// How many distinct colours (quantised) a picture has: a drawn level has many, a blank frame one.
size_t Variety(const Pixels& picture) {
    std::vector<bool> seen(4096, false);
    size_t count = 0;
    for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
        const size_t key =
            (picture.rgba[i] >> 4) << 8 | (picture.rgba[i + 1] >> 4) << 4 | (picture.rgba[i + 2] >> 4);
        if (!seen[key]) seen[key] = true, ++count;
    }
    return count;
}

struct Moment {
    const char* title;
    float first, second;  // heights of the two pictures
};

// Moments that show what each level is about.
constexpr Moment kMoments[] = {
    {"First Light", 95.0f, 228.0f}, {"Neon Ascent", 150.0f, 382.0f}, {"Mirror Garden", 160.0f, 262.0f},
    {"Skyforge", 200.0f, 266.0f},   {"Undertow", 232.0f, 362.0f},    {"Overdrive", 112.0f, 520.0f},
};

class BuiltInScreenshots : public test_support::GlFixture<ScriptedRun, 540, 960>,
                           public ::testing::WithParamInterface<Moment> {
   protected:
    static std::string Folder() { return std::string(VANTORRA_BINARY_DIR) + "/screenshots/levels/"; }

    // Draws the current state (and a few frames for the trails) and writes `name`.png.
    Pixels Shoot(const std::string& name) {
        engine::RenderSystem* renderer = UseGlRenderer();
        if (!renderer) return {};
        for (int i = 0; i < 4; ++i) Step();
        EXPECT_TRUE(renderer->SaveScreenshot(Folder() + name + ".png"));
        Pixels picture = test_support::ReadPixels(*renderer);
        UseNullRenderer();
        return picture;
    }
};

TEST_P(BuiltInScreenshots, TwoMomentsOfTheLevelAreDrawn) {
    const Moment moment = GetParam();
    std::filesystem::create_directories(Folder());
    Start(moment.title);
    ASSERT_NE(player, nullptr);
    int n = 0;
    for (float y : {moment.first, moment.second}) {
        ASSERT_TRUE(StepTo(y)) << "the script reaches " << y;
        const Pixels picture = Shoot(std::string(moment.title) + " " + std::to_string(++n));
        ASSERT_GT(picture.width, 0);
        EXPECT_GT(Variety(picture), 40u) << "walls, obstacles, the player and the background are drawn";
        EXPECT_TRUE(player->activeInHierarchy());
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, BuiltInScreenshots, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<Moment>& info) {
                             std::string name;
                             for (const char* c = info.param.title; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
}  // namespace vantorra::content
