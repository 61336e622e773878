// Painting with a finger in the editor: single cells, lines and rectangles with their preview,
// the playfield's edges, erasing, and presses that must draw nothing.
#include <gtest/gtest.h>

#include "content/editor_scene.h"
#include "content/tile_catalogue.h"
#include "editor/building_creator.h"
#include "editor_scene_fixture.h"
#include "engine/input.h"
#include "engine/tilemap.h"
#include "engine/time.h"
#include "engine/ui_testing.h"

namespace editor_test {
namespace {

using engine::Vector3Int;
namespace names = vantorra::content::editor_scene;
namespace tiles = vantorra::content::tile_name;

class Drawing : public EditorScene {
   protected:
    void SetUp() override {
        Open();
        SelectTile(tiles::kPlatformBlock);
    }
    // Steps the drawing mode until it is `mode`.
    void Mode(vantorra::PlaceObjectType mode) {
        for (int i = 0; i < 3 && bc->placeType != mode; ++i) Click(names::kDrawModeBtn);
        ASSERT_EQ(bc->placeType, mode);
    }
};

TEST_F(Drawing, SingleModePaintsEveryCellTheFingerCrossesOnce) {
    Drag({0, 0, 0}, {3, 0, 0});
    EXPECT_EQ(Cells("Platforms"), Span({0, 0, 0}, {3, 0, 0}));
    // The cell carries the brush: white, untransformed, the entry's tile.
    const engine::Tilemap& platforms = Layer("Platforms");
    EXPECT_EQ(platforms.GetTile({2, 0, 0}), TileEntry(tiles::kPlatformBlock).tileBase);
    EXPECT_EQ(platforms.GetColor({2, 0, 0}), engine::Color::white());
    EXPECT_EQ(platforms.GetTransformMatrix({2, 0, 0}), engine::Matrix4x4::identity());
    EXPECT_EQ(TilesOnAllLayers(), 4u);
}

TEST_F(Drawing, LinesTakeTheStartRowOrColumn) {
    Mode(vantorra::PlaceObjectType::Line);
    EXPECT_EQ(Label(names::kDrawModeBtn), "Line");
    struct Case {
        Vector3Int to;
        Vector3Int lo, hi;
    };
    const Case cases[] = {
        {{3, 3, 0}, {0, 0, 0}, {3, 0, 0}},    // a tie counts as horizontal
        {{2, 5, 0}, {0, 0, 0}, {0, 5, 0}},    // vertical
        {{-4, 1, 0}, {-4, 0, 0}, {0, 0, 0}},  // to the left
    };
    for (const Case& c : cases) {
        Layer("Platforms").ClearAllTiles();
        Press({0, 0, 0});
        MoveTo(c.to);
        // While the finger is down only the preview shows the line.
        EXPECT_EQ(Cells(names::kPreviewLayer), Span(c.lo, c.hi)) << c.to.x << "," << c.to.y;
        EXPECT_TRUE(Cells("Platforms").empty());
        Release();
        EXPECT_EQ(Cells("Platforms"), Span(c.lo, c.hi)) << c.to.x << "," << c.to.y;
        EXPECT_TRUE(Cells(names::kPreviewLayer).empty());
    }
}

TEST_F(Drawing, RectangleCommitsTheNineCellsBetweenTwoCorners) {
    Mode(vantorra::PlaceObjectType::Rectangle);
    EXPECT_EQ(Label(names::kDrawModeBtn), "Rectangle");
    Drag({2, 5, 0}, {0, 3, 0});
    EXPECT_EQ(Cells("Platforms"), Span({0, 3, 0}, {2, 5, 0}));
    EXPECT_EQ(Cells("Platforms").size(), 9u);
    // The button cycles back to single.
    Click(names::kDrawModeBtn);
    EXPECT_EQ(bc->placeType, vantorra::PlaceObjectType::Single);
    EXPECT_EQ(Label(names::kDrawModeBtn), "Single");
}

TEST_F(Drawing, CellsOutsideThePlayfieldDrawNothing) {
    // The right edge (x 147 and beyond), the left edge (-147 and beyond), the bottom (-15) and the
    // finish height (the level size).
    bc->levelSize = 40.0f;
    const Vector3Int outside[] = {{147, 5, 0}, {150, 5, 0}, {-147, 5, 0}, {-150, 5, 0},
                                  {0, -15, 0}, {0, 40, 0},  {0, 41, 0}};
    for (const Vector3Int cell : outside) {
        LookAt({static_cast<float>(cell.x), static_cast<float>(cell.y), 0.0f});
        Tap(cell);
        EXPECT_EQ(TilesOnAllLayers(), 0u) << cell.x << "," << cell.y;
    }
    // Inside next to the edges it draws.
    LookAt({146.0f, 5.0f, 0.0f});
    Tap({146, 5, 0});
    EXPECT_EQ(Cells("Platforms"), (std::vector<Vector3Int>{{146, 5, 0}}));
}

TEST_F(Drawing, ALinePreviewStaysWhileThePointerIsOutsideAndALineBeginningOutsideIsCommittedWhole) {
    Mode(vantorra::PlaceObjectType::Line);
    bc->levelSize = 10.0f;
    Press({0, 7, 0});
    MoveTo({3, 7, 0});
    const auto preview = Cells(names::kPreviewLayer);
    ASSERT_EQ(preview, Span({0, 7, 0}, {3, 7, 0}));
    MoveTo({3, 10, 0});  // at the level size: outside
    EXPECT_EQ(Cells(names::kPreviewLayer), preview);
    Release();
    EXPECT_EQ(Cells("Platforms"), preview);

    // Started above the finish and dragged down inside: the whole column goes in.
    Layer("Platforms").ClearAllTiles();
    Press({5, 12, 0});
    MoveTo({5, 8, 0});
    Release();
    EXPECT_EQ(Cells("Platforms"), Span({5, 8, 0}, {5, 12, 0}));
    // A drag that never enters the playfield commits nothing (not even the last line again).
    Layer("Platforms").ClearAllTiles();
    Drag({7, 12, 0}, {9, 12, 0});
    EXPECT_TRUE(Cells("Platforms").empty());
}

TEST_F(Drawing, ErasingARectangleClearsOnlyTheTargetLayer) {
    Mode(vantorra::PlaceObjectType::Rectangle);
    Drag({0, 0, 0}, {4, 4, 0});  // platforms
    SelectTile(tiles::kSpike);
    Drag({0, 0, 0}, {4, 4, 0});  // killers over the same cells
    SelectTile(tiles::kPlatformBlock);
    Click(names::kEraseBtn);
    ASSERT_TRUE(bc->delete_);
    Press({1, 1, 0});
    MoveTo({3, 3, 0});
    // The preview shows the erase tile over the range.
    EXPECT_EQ(Cells(names::kPreviewLayer).size(), 9u);
    EXPECT_EQ(Layer(names::kPreviewLayer).GetTile({2, 2, 0}), bc->deleteTileBase);
    Release();
    EXPECT_EQ(Layer("Platforms").tileCount(), 25u - 9u);
    EXPECT_FALSE(Layer("Platforms").HasTile({2, 2, 0}));
    EXPECT_TRUE(Layer("Platforms").HasTile({0, 0, 0}));
    EXPECT_EQ(Layer("PlayerKillers").tileCount(), 25u);
}

TEST_F(Drawing, APaletteButtonWhileErasingTurnsErasingOffAndSelectsItsTile) {
    Click(names::kEraseBtn);
    ASSERT_TRUE(bc->delete_);
    EXPECT_EQ(bc->tileBase, bc->deleteTileBase);
    SelectTile(tiles::kSaw);
    EXPECT_FALSE(bc->delete_);
    EXPECT_EQ(bc->tileBase, TileEntry(tiles::kSaw).tileBase);
    Tap({2, 2, 0});
    EXPECT_EQ(Cells("PlayerKillers"), (std::vector<Vector3Int>{{2, 2, 0}}));
    // The erase button again turns erasing off and drops the selection.
    Click(names::kEraseBtn);
    Click(names::kEraseBtn);
    EXPECT_FALSE(bc->delete_);
    EXPECT_FALSE(bc->selectedObj.has_value());
}

TEST_F(Drawing, APressOnAButtonDrawsNothingAndEndsTheDrag) {
    // A finger on a button (through the whole input path, as on the screen): nothing is painted.
    PressAt(engine::ui_testing::CenterOf(names::kGroupBtn));
    Release();
    EXPECT_EQ(TilesOnAllLayers(), 0u);
    EXPECT_TRUE(bc->isIn2) << "the button itself worked";

    // A line drag whose finger slides onto a button ends there: nothing is committed.
    Click(names::kGroupBtn);
    Mode(vantorra::PlaceObjectType::Line);
    Press({0, 0, 0});
    MoveTo({3, 0, 0});
    ASSERT_FALSE(Cells(names::kPreviewLayer).empty());
    MoveAt(engine::ui_testing::CenterOf(names::kLayerBtn));
    EXPECT_FALSE(bc->holdActive);
    EXPECT_TRUE(Cells(names::kPreviewLayer).empty());
    Release();
    EXPECT_EQ(TilesOnAllLayers(), 0u);
}

TEST_F(Drawing, APaletteButtonDuringADragCommitsNothing) {
    Mode(vantorra::PlaceObjectType::Rectangle);
    Press({0, 0, 0});
    MoveTo({2, 2, 0});
    ASSERT_EQ(Cells(names::kPreviewLayer).size(), 9u);
    // A second finger presses a palette button while the first still drags.
    SelectTile(tiles::kSpike);
    EXPECT_FALSE(bc->holdActive);
    // The range is gone from the preview; only the new brush shows under the pointer.
    EXPECT_EQ(Cells(names::kPreviewLayer), (std::vector<Vector3Int>{{2, 2, 0}}));
    MoveTo({3, 3, 0});
    Release();
    EXPECT_EQ(TilesOnAllLayers(), 0u);
}

TEST_F(Drawing, TheLayerChoiceAndTheGroupSwitchPickTheTargetLayer) {
    Click(names::kGroupBtn);  // second group
    EXPECT_EQ(Label("GroupTxt"), "2");
    Tap({0, 0, 0});
    SelectTile(tiles::kLineTile);
    Tap({1, 0, 0});  // the line layer whatever the group
    SelectTile(tiles::kReflectiveTile);
    Tap({2, 0, 0});  // mirrors draw on the platforms
    Click(names::kLayerBtn);
    Click("LayerChoice7");  // Foreground 2
    EXPECT_EQ(Label(names::kLayerSelectedTxt), "Foreground2");
    EXPECT_FALSE(Shown(names::kLayerPnl));
    Tap({3, 0, 0});
    EXPECT_EQ(Cells("Platforms2"), (std::vector<Vector3Int>{{0, 0, 0}, {2, 0, 0}}));
    EXPECT_EQ(Cells("Mode6Line"), (std::vector<Vector3Int>{{1, 0, 0}}));
    EXPECT_EQ(Cells("Foreground 2"), (std::vector<Vector3Int>{{3, 0, 0}}));
    EXPECT_TRUE(Cells("ReflectiveStuff2").empty());
    // The inactive group shows faintly.
    EXPECT_FLOAT_EQ(Layer("Platforms").color.a, 0.15f);
    EXPECT_FLOAT_EQ(Layer("Platforms2").color.a, 1.0f);
    bc->changeLayerSelected(12);
    EXPECT_EQ(bc->layerSelected, vantorra::LayerSelected::NormalLayer);
}

TEST_F(Drawing, ThePreviewFollowsThePointerWithTheBrush) {
    // A mouse hovering over the playfield.
    auto hover = [&](Vector3Int cell) {
        engine::InputSystem::Current().MouseMove(engine::Time::unscaledTime + 0.001, ScreenOf(cell));
        Frames(1);
    };
    hover({4, 4, 0});
    EXPECT_EQ(Cells(names::kPreviewLayer), (std::vector<Vector3Int>{{4, 4, 0}}));
    hover({5, 4, 0});
    EXPECT_EQ(Cells(names::kPreviewLayer), (std::vector<Vector3Int>{{5, 4, 0}}));
    EXPECT_EQ(TilesOnAllLayers(), 0u) << "hovering paints nothing";
    Click(names::kDeselectBtn);
    EXPECT_TRUE(Cells(names::kPreviewLayer).empty());
    EXPECT_FALSE(bc->selectedObj.has_value());
}

}  // namespace
}  // namespace editor_test
