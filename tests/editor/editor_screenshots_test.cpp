// The editor drawn by the real renderer (offscreen, no display needed): a level with several
// layers and the tile palette open, the object palette with a selected colour changer and its
// card, the brush panel, and the level file card. The pictures are written to
// <build>/screenshots/ for a look by eye; the checks here are what must hold in them.
//
// The editing runs with the null renderer; the OpenGL renderer is put in only for the frames that
// are drawn.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/editor_scene.h"
#include "content/tile_catalogue.h"
#include "editor/building_creator.h"
#include "editor_scene_fixture.h"
#include "engine/input.h"
#include "engine/render_system.h"
#include "engine/tilemap.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/ui_testing.h"
#include "engine/window.h"
#include "levels/trigger_settings.h"

namespace editor_test {
namespace {

using engine::Color;
using engine::Vector3Int;
namespace names = vantorra::content::editor_scene;
namespace tiles = vantorra::content::tile_name;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows from the bottom up
    // How many distinct colours (quantised) a box given in fractions of the picture holds.
    size_t Variety(float x0 = 0, float y0 = 0, float x1 = 1, float y1 = 1) const {
        std::vector<bool> seen(4096, false);
        size_t count = 0;
        for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
            for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
                const size_t i =
                    (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
                const size_t key = (rgba[i] >> 4) << 8 | (rgba[i + 1] >> 4) << 4 | (rgba[i + 2] >> 4);
                if (!seen[key]) seen[key] = true, ++count;
            }
        return count;
    }
};

class EditorScreenshots : public EditorScene {
   protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::WindowOptions options;
        options.hidden = true;
        options.width = 540;
        options.height = 960;
        options.highDpi = false;
        window_ = engine::Window::Open(options).release();
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no GL context (SDL offscreen driver)";
        engine::Screen::width = 540;
        engine::Screen::height = 960;
        std::filesystem::create_directories(Folder());
        Open();
    }
    static std::string Folder() { return std::string(VANTORRA_BINARY_DIR) + "/screenshots/"; }

    Picture Shoot(const std::string& name) {
        auto gl = engine::CreateGlRenderSystem();
        EXPECT_NE(gl, nullptr);
        if (!gl) return {};
        engine::RenderSystem& renderer = world.InstallSystem<engine::RenderSystem>(std::move(gl));
        for (int i = 0; i < 3; ++i) world.Step(1.0 / 60.0);
        EXPECT_TRUE(renderer.SaveScreenshot(Folder() + name + ".png"));
        Picture picture;
        picture.rgba = renderer.ReadPixels(picture.width, picture.height);
        world.InstallSystem<engine::RenderSystem>(std::make_unique<engine::RenderSystem>());
        return picture;
    }
    static inline engine::Window* window_ = nullptr;

    // Paints cells as the brush would: the entry's tile in the layer, with a colour.
    void Paint(const char* layer, std::string_view tile, Vector3Int from, Vector3Int to,
               Color color = Color::white()) {
        std::vector<engine::TileChangeData> changes;
        for (const Vector3Int cell : Span(from, to))
            changes.push_back({cell, TileEntry(tile).tileBase, color, engine::Matrix4x4::identity()});
        Layer(layer).SetTiles(changes);
    }

    // The start of a level: walls, ledges with spikes, lava below, a mode 6 line, decoration
    // behind and in front, lights, and the second group's platforms.
    void PaintALevel() {
        const Color blue{0.35f, 0.75f, 1.0f, 1.0f}, cyan{0.4f, 1.0f, 0.95f, 1.0f},
            violet{0.65f, 0.5f, 1.0f, 1.0f};
        Paint("Platforms", tiles::kPlatformBlock, {-5, -12, 0}, {-5, 16, 0}, blue);
        Paint("Platforms", tiles::kPlatformBlock, {7, -12, 0}, {7, 16, 0}, blue);
        Paint("Platforms", tiles::kPlatformBrick, {-4, 3, 0}, {-1, 3, 0}, violet);
        Paint("Platforms", tiles::kPlatformGlass, {3, 8, 0}, {6, 8, 0}, cyan);
        Paint("PlayerKillers", tiles::kSpike, {-4, 4, 0}, {-2, 4, 0}, Color{1.0f, 0.3f, 0.45f, 1.0f});
        Paint("PlayerKillers", tiles::kSaw, {4, 9, 0}, {4, 9, 0}, Color{1.0f, 0.4f, 0.3f, 1.0f});
        Paint("Lava", tiles::kLava, {-4, -12, 0}, {6, -10, 0}, Color{1.0f, 0.45f, 0.1f, 1.0f});
        Paint("Mode6Line", tiles::kLineTile, {1, 11, 0}, {1, 15, 0}, Color{0.75f, 0.55f, 1.0f, 1.0f});
        Paint("Background 1", tiles::kDecoGrid, {-4, -9, 0}, {6, 2, 0}, Color{0.4f, 0.6f, 1.0f, 0.35f});
        Paint("Background 2", tiles::kDecoCircuit, {0, 4, 0}, {6, 7, 0}, Color{0.3f, 1.0f, 0.8f, 0.4f});
        Paint("Foreground 1", tiles::kDecoDots, {-4, 12, 0}, {0, 15, 0}, Color{0.8f, 0.8f, 1.0f, 0.45f});
        Paint("PlayerLights", tiles::kLightGlow, {2, -6, 0}, {2, -6, 0}, Color{0.5f, 0.8f, 1.0f, 0.5f});
        Paint("Platforms2", tiles::kPlatformSquare, {0, -4, 0}, {5, -4, 0}, blue);
    }
};

TEST_F(EditorScreenshots, TheTilePaletteOverALevelOfSeveralLayers) {
    PaintALevel();
    SelectTile(tiles::kSpike);
    engine::InputSystem::Current().MouseMove(engine::Time::unscaledTime + 0.001, ScreenOf({0, 0, 0}));
    Frames(1);
    const Picture picture = Shoot("editor_palette");
    ASSERT_GT(picture.width, 0);
    // The palette (the lower third) shows its tiles; the playfield above shows the level.
    EXPECT_GT(picture.Variety(0.0f, 0.0f, 1.0f, 0.3f), 60u);
    EXPECT_GT(picture.Variety(0.15f, 0.4f, 1.0f, 0.85f), 60u);
    EXPECT_TRUE(Shown("SelectIcon"));
}

TEST_F(EditorScreenshots, ASelectedColourChangerWithItsCard) {
    PaintALevel();
    SelectObject("Portal");
    Tap({-3, -2, 0});
    SelectObject("Switcher2Holder");
    Tap({-2, 13, 0});
    SelectObject("ZoomObject");
    Tap({-1, 6, 0});
    SelectObject("ColorChanger");
    Tap({0, 10, 0});
    auto* changer = Placed("ColorChanger(Clone)")
                        .front()
                        ->transform()
                        ->GetChild(0)
                        ->gameObject()
                        ->GetComponent<vantorra::ColorChanger>();
    changer->colorForBackground = {0.45f, 0.1f, 0.55f, 1.0f};
    Frames(2);
    ASSERT_TRUE(Shown("ColorChangerPnl"));
    const Picture picture = Shoot("editor_object_selected");
    ASSERT_GT(picture.width, 0);
    EXPECT_GT(picture.Variety(0.6f, 0.45f, 1.0f, 0.85f), 30u) << "the card with swatches and sliders";
}

TEST_F(EditorScreenshots, TheBrushPanelAndTheLevelFileCard) {
    PaintALevel();
    SelectTile(tiles::kPlatformBrick);
    Click(names::kBrushBtn);
    bc->RotateBtn(90.0f);
    engine::ui_testing::DragSlider("BrushGreenSlider", 0.4f);
    const Picture brush = Shoot("editor_brush");
    ASSERT_GT(brush.width, 0);
    EXPECT_GT(brush.Variety(0.15f, 0.35f, 0.75f, 0.85f), 20u);
    Click("BrushCloseBtn");
    Click(names::kPaletteCloseBtn);
    EXPECT_TRUE(Shown(names::kPaletteToggleBtn));
    Click(names::kOverlayBtn);
    const Picture file = Shoot("editor_level_file");
    ASSERT_GT(file.width, 0);
    EXPECT_GT(file.Variety(0.2f, 0.2f, 0.8f, 0.8f), 15u);
}

}  // namespace
}  // namespace editor_test
