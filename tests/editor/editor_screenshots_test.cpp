// The editor drawn by the real renderer (offscreen, no display needed): a level with several
// layers and the tile palette open, the object palette with a selected colour changer and its
// card, the brush panel, and the level file card. The pictures are written to
// <build>/screenshots/ for a look by eye; the checks here are what must hold in them.
//
// The editing runs with the null renderer; the OpenGL renderer is put in only for the frames that
// are drawn.

#include <gtest/gtest.h>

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
#include "levels/trigger_settings.h"
#include "test_support/gl_fixture.h"

namespace editor_test {
namespace {

using engine::Color;
using engine::Vector3Int;
namespace names = vantorra::content::editor_scene;
namespace tiles = vantorra::content::tile_name;

using Picture = test_support::Pixels;

// The editor in a portrait window of the game's size.
class EditorScreenshots : public test_support::GlFixture<EditorScene, 540, 960> {
   protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (IsSkipped()) return;
        Open();
    }
    Picture Shoot(const std::string& name) { return GlFixture::Shoot(name, 3); }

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
