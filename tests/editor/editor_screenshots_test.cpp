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
#include "play/in_game_manager.h"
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
        // A skip in the base SetUp leaves only that function, so it has to be checked here before
        // the editor is opened.
        if (IsSkipped()) return;
        Open();
    }
    // The tests check the picture's width before they look at its regions, so an empty picture
    // stops the test there.
    Picture Shoot(const std::string& name) { return GlFixture::Shoot(name, 3); }

    // Paints cells as the brush would: the entry's tile in the layer, with a colour.
    void Paint(const char* layer, std::string_view tile, Vector3Int from, Vector3Int to,
               Color color = Color::white()) {
        // Writes straight into the tilemap in one batch, without a selection, a touch or the layer
        // rules, so a tile can go into whichever layer is named. The identity matrix leaves it
        // unturned and unscaled.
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
        // The walls stand in columns -5 and 7, which leaves columns -4 to 6 free between them. The
        // lava and the first background fill exactly that width, so a change to the walls has to
        // be carried through to them.
        Paint("Platforms", tiles::kPlatformBlock, {-5, -12, 0}, {-5, 16, 0}, blue);
        Paint("Platforms", tiles::kPlatformBlock, {7, -12, 0}, {7, 16, 0}, blue);
        Paint("Platforms", tiles::kPlatformBrick, {-4, 3, 0}, {-1, 3, 0}, violet);
        Paint("Platforms", tiles::kPlatformGlass, {3, 8, 0}, {6, 8, 0}, cyan);
        // The hazards rest on the ledges: the spikes in row 4 on the bricks in row 3, the saw in
        // row 9 on the glass in row 8.
        Paint("PlayerKillers", tiles::kSpike, {-4, 4, 0}, {-2, 4, 0}, Color{1.0f, 0.3f, 0.45f, 1.0f});
        Paint("PlayerKillers", tiles::kSaw, {4, 9, 0}, {4, 9, 0}, Color{1.0f, 0.4f, 0.3f, 1.0f});
        Paint("Lava", tiles::kLava, {-4, -12, 0}, {6, -10, 0}, Color{1.0f, 0.45f, 0.1f, 1.0f});
        Paint("Mode6Line", tiles::kLineTile, {1, 11, 0}, {1, 15, 0}, Color{0.75f, 0.55f, 1.0f, 1.0f});
        // The decoration and the light have an alpha of a half or less, so that what lies behind
        // them still shows in the pictures.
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
    // The pointer is moved over a cell without a press, so the selection icon can show there while
    // no touch asks for a tile.
    engine::InputSystem::Current().MouseMove(engine::Time::unscaledTime + 0.001, ScreenOf({0, 0, 0}));
    Frames(1);
    const Picture picture = Shoot("editor_palette");
    ASSERT_GT(picture.width, 0);
    // The palette (the lower third) shows its tiles; the playfield above shows the level.
    EXPECT_GT(picture.Variety(0.0f, 0.0f, 1.0f, 0.3f), 60u);
    // Regions are given as fractions of the picture, left, bottom, right, top, with Y counted
    // upwards. An area left blank or in a single colour would stay below the threshold.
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
    // The colour changer is placed last because the card belongs to the object placed most
    // recently; another object after it would bring up a different card.
    SelectObject("ColorChanger");
    Tap({0, 10, 0});
    // The component sits on the first child of the placed holder, not on the holder itself. Taking
    // the front relies on the tap having placed the changer.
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
    // The brush panel and then the palette are closed before the overlay button is pressed, so
    // neither covers the file card. The palette's toggle button showing confirms that it is
    // closed.
    Click("BrushCloseBtn");
    Click(names::kPaletteCloseBtn);
    EXPECT_TRUE(Shown(names::kPaletteToggleBtn));
    Click(names::kOverlayBtn);
    const Picture file = Shoot("editor_level_file");
    ASSERT_GT(file.width, 0);
    EXPECT_GT(file.Variety(0.2f, 0.2f, 0.8f, 0.8f), 15u);
}

TEST_F(EditorScreenshots, TheLevelSettingsCard) {
    PaintALevel();
    // The settings button belongs to the edit overlay, and the editor starts on the build overlay,
    // so the switch comes first.
    Click(names::kOverlayBtn);
    Click(names::kLevelSettingsBtn);
    engine::ui_testing::Type(names::kLevelNameField, "Neon Tower");
    engine::ui_testing::Type(names::kUserNameField, "Ada");
    engine::ui_testing::Type(names::kCommentField, "Up through the spikes");
    engine::ui_testing::DragSlider(names::kDifficultySlider, 4.0f);
    engine::ui_testing::DragSlider(names::kBackRedSlider, 0.35f);
    // The background buttons share a prefix and end in their number; this one picks the second
    // background.
    Click(std::string(names::kBackgroundBtnPrefix) + "2");
    const Picture picture = Shoot("editor_level_settings");
    ASSERT_GT(picture.width, 0);
    EXPECT_GT(picture.Variety(0.1f, 0.2f, 0.9f, 0.8f), 40u);
    // The label has to follow the typed name at once, without a save in between.
    EXPECT_EQ(Label(names::kLevelNameTxt), "Neon Tower");
}

TEST_F(EditorScreenshots, TheStartPointPanel) {
    PaintALevel();
    // The panel opens along the bottom of the screen, which is why only the lowest 35 percent of
    // the picture is checked.
    Click(names::kStartPointBtn);
    engine::ui_testing::DragSlider(names::kStartHeightSlider, 0.02f);
    const Picture picture = Shoot("editor_start_point");
    ASSERT_GT(picture.width, 0);
    EXPECT_GT(picture.Variety(0.0f, 0.0f, 1.0f, 0.35f), 30u);
}

TEST_F(EditorScreenshots, TheObjectCards) {
    PaintALevel();
    SelectObject("ColorChanger");
    Tap({0, 10, 0});
    // The tint page is part of the colour changer's card, so the changer must have been placed,
    // and thereby selected, before this button can be pressed.
    Click(names::kTintPageBtn);
    engine::ui_testing::DragSlider("ObjTintGREEN", 0.2f);
    const Picture tint = Shoot("editor_colour_tint_page");
    ASSERT_GT(tint.width, 0);
    // Each newly placed object swaps the card, so the three pictures show one card each. The taps
    // go to separate cells, so that none lands on an object placed earlier. Only the widths are
    // checked here; the cards themselves are for the eye.
    SelectObject("RotateObject");
    Tap({-2, 6, 0});
    Frames(1);
    engine::ui_testing::Type(names::kRotateMagnitudeField, "45");
    const Picture rotator = Shoot("editor_rotator_card");
    ASSERT_GT(rotator.width, 0);
    SelectObject("ZoomObject");
    Tap({2, 2, 0});
    const Picture zoom = Shoot("editor_zoom_card");
    ASSERT_GT(zoom.width, 0);
}

TEST_F(EditorScreenshots, TheMusicView) {
    PaintALevel();
    // The music test is started from the start point panel, so that panel is opened first.
    Click(names::kStartPointBtn);
    Click(names::kMusicTestBtn);
    ASSERT_TRUE(Shown(names::kMusicCanvas));
    // Each round plays 20 frames of 0.02 s and one more for the click, about 0.42 s, so the four
    // marks are spread over roughly 1.7 s of music instead of falling on one spot.
    for (int beat = 0; beat < 4; ++beat) {
        Frames(20);
        Click(names::kMarkBtn);
    }
    const Picture running = Shoot("editor_music_view");
    ASSERT_GT(running.width, 0);
    EXPECT_GT(running.Variety(0.0f, 0.0f, 1.0f, 1.0f), 60u);
    // Paused and stopped are drawn apart: pausing stays in the music view, while stopping leads
    // back to the editor.
    Click(names::kMusicPauseBtn);
    const Picture paused = Shoot("editor_music_paused");
    ASSERT_GT(paused.width, 0);
    Click(names::kMusicStopBtn);
    const Picture back = Shoot("editor_after_music_test");
    ASSERT_GT(back.width, 0);
}

TEST_F(EditorScreenshots, TestPlayRunningAndStopped) {
    PaintALevel();
    bc->playerHolder->transform()->SetPosition({1.5f, 0.0f, 0.0f});  // a clear way up
    Click(names::kTestPlayBtn);
    // 60 frames are 1.2 s of play. The run must still be going after them, or the first picture
    // would show the stopped state instead.
    Frames(60);
    ASSERT_FALSE(bc->gameManager->GetComponent<vantorra::InGameManager>()->testPlayStopped());
    const Picture running = Shoot("editor_test_play");
    ASSERT_GT(running.width, 0);
    EXPECT_GT(running.Variety(0.0f, 0.0f, 1.0f, 1.0f), 40u);
    auto* run = bc->gameManager->GetComponent<vantorra::InGameManager>();
    // The run is ended by a direct call, so the stopped picture does not depend on the player
    // hitting something at the right moment.
    run->gameOver();
    const Picture stopped = Shoot("editor_test_play_stopped");
    ASSERT_GT(stopped.width, 0);
    Click(names::kBackToEditorBtn);
    const Picture back = Shoot("editor_after_test_play");
    ASSERT_GT(back.width, 0);
}

}  // namespace
}  // namespace editor_test
