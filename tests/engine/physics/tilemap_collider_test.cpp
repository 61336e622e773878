/*
 * Checks how a tilemap becomes collision shapes: cells merge into rectangles within 32 by 32
 * chunks, edits rebuild the chunks they touch, and shapes follow tile settings and the object's
 * transform. The fixture builds a grid with one layer holding both the map and its collider; tests
 * fill cells with Row and probe the result with falling balls or with rays from DownHitY. Shape
 * and chunk counts are brought up to date by a frame, a query or SyncTransforms, so one of these
 * comes before each count is read.
 */
#include "engine/tilemap_collider.h"

#include "physics_fixture.h"

namespace {

using engine::Matrix4x4;
using engine::Physics2D;
using engine::TileBase;
using engine::TileColliderType;
using engine::Tilemap;
using engine::TilemapCollider2D;
using engine::Vector2;
using engine::Vector3Int;
using physics_test::Events;

class TilemapColliderTest : public physics_test::PhysicsTest {
   protected:
    TilemapColliderTest() {
        auto* grid = world.CreateGameObject("Grid");
        grid->AddComponent<engine::Grid>();
        layer = world.CreateGameObject("Platforms", grid->transform());
        layer->tag = "Wall3";
        layer->layer = Physics2D::NameToLayer("Platforms");
        map = layer->AddComponent<Tilemap>();
        collider = layer->AddComponent<TilemapCollider2D>();
        block.name = "block";
        block.sprite = engine::MakeSprite("block", "block");
    }
    // Fills cells from x0 up to but not including x1, so Row(0, 10, 0) sets ten cells.
    void Row(int x0, int x1, int y) {
        for (int x = x0; x < x1; ++x) map->SetTile({x, y, 0}, &block);
    }
    // Height of the first surface below y 50, searched down to y -50. A miss gives -1000, which
    // lies outside that range and so can't be mistaken for a surface.
    float DownHitY(float x) {
        auto hit = Physics2D::Raycast({x, 50}, {0, -1}, 100, Physics2D::kAllLayers);
        return hit ? hit.point.y : -1000.0f;
    }

    engine::GameObject* layer = nullptr;
    Tilemap* map = nullptr;
    TilemapCollider2D* collider = nullptr;
    TileBase block;
};

// The row's top is at y 1, so a ball of radius 0.3 comes to rest with its centre at 1.3.
TEST_F(TilemapColliderTest, RowOfTenCellsIsOneShapeThatStopsBodiesAlongItsLength) {
    Row(0, 10, 0);
    std::vector<engine::Rigidbody2D*> balls;
    for (int x = 0; x < 10; ++x) {
        auto* ball = Ball("Ball" + std::to_string(x), {static_cast<float>(x) + 0.5f, 3, 0}, 0.3f);
        ball->SetVelocity({0, -10});
        balls.push_back(ball);
    }
    // One recorder is enough: a single "enter" with no "exit" after it shows that the ball lands
    // once and stays in contact, without bouncing.
    Record(balls[0]->gameObject());
    Frames(50);
    EXPECT_EQ(collider->shapeCount(), 1u);
    for (auto* ball : balls)
        EXPECT_NEAR(ball->transform()->position().y, 1.3f, 0.02f) << ball->gameObject()->name;
    // Contacts report the layer's object, with its tag and layer.
    EXPECT_EQ(events, (Events{"Ball0:enter:Platforms"}));
    auto hit = Physics2D::Raycast({5, 5}, {0, -1}, 10, engine::LayerMask::GetMask({"Platforms"}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.gameObject(), layer);
    EXPECT_TRUE(hit.collider->CompareTag("Wall3"));
}

TEST_F(TilemapColliderTest, NeighbouringCellsMergeIntoFewRectangles) {
    struct Case {
        const char* what;
        std::vector<std::array<int, 4>> rects;  // x0, y0, x1, y1 (exclusive)
        size_t shapes;
    } cases[] = {
        {"a full chunk", {{0, 0, 32, 32}}, 1},
        {"a block", {{2, 2, 7, 9}}, 1},
        {"an L", {{0, 0, 6, 1}, {0, 1, 1, 6}}, 2},
        {"a row across two chunks", {{20, 4, 50, 5}}, 2},
        {"two separate posts", {{0, 0, 1, 3}, {3, 0, 4, 3}}, 2},
    };
    // Merging stops at chunk borders: the row from x 20 to 49 crosses the border at x 32 and gives
    // one rectangle on each side. The L needs two, its bottom row and the column of five cells
    // above it.
    for (const Case& c : cases) {
        map->ClearAllTiles();
        for (auto r : c.rects)
            for (int y = r[1]; y < r[3]; ++y) Row(r[0], r[2], y);
        // Rebuilds the shapes now, without running a frame, so that shapeCount reflects the tiles
        // just set.
        Physics2D::SyncTransforms();
        EXPECT_EQ(collider->shapeCount(), c.shapes) << c.what;
    }
    // The merged shapes cover exactly the cells.
    EXPECT_NEAR(DownHitY(0.5f), 3.0f, 1e-4f);
    // The tiles of the last case are still in place: posts over x 0 to 1 and 3 to 4, three cells
    // high, with a gap that the ray at x 2 falls through.
    EXPECT_NEAR(DownHitY(3.5f), 3.0f, 1e-4f);
    EXPECT_EQ(DownHitY(2.0f), -1000.0f);
}

TEST_F(TilemapColliderTest, OnlyChangedChunksAreRebuiltAndClearingRemovesAll) {
    Row(0, 4, 0);
    // Cells 100 to 103 belong to the chunk that starts at x 96, far from the first row's chunk.
    Row(100, 104, 0);
    Physics2D::SyncTransforms();
    EXPECT_EQ(collider->chunkCount(), 2u);
    EXPECT_EQ(collider->shapeCount(), 2u);

    // Cell 0 and cells 2 to 3 remain on the left, which with the far row makes three shapes. The
    // ray that follows rebuilds the changed chunk itself, as no sync is called in between.
    map->SetTile({1, 0, 0}, nullptr);  // splits the first row
    EXPECT_NEAR(DownHitY(1.5f), -1000.0f, 0);
    EXPECT_EQ(collider->shapeCount(), 3u);
    EXPECT_NEAR(DownHitY(101.5f), 1.0f, 1e-4f);

    for (int x = 100; x < 104; ++x) map->SetTile({x, 0, 0}, nullptr);
    Physics2D::SyncTransforms();
    EXPECT_EQ(collider->shapeCount(), 2u);
    EXPECT_EQ(DownHitY(101.5f), -1000.0f);

    map->ClearAllTiles();
    Physics2D::SyncTransforms();
    EXPECT_EQ(collider->shapeCount(), 0u);
    EXPECT_EQ(collider->chunkCount(), 0u);
    EXPECT_EQ(DownHitY(2.5f), -1000.0f);
}

TEST_F(TilemapColliderTest, CellTransformsSpriteSizesAndColliderTypesShapeTheCells) {
    TileBase lifted = block;
    TileBase small = block;
    small.sprite = engine::MakeSprite("dot", "dot", {0.5f, 0.5f});
    // Copies the half-size sprite too, so the full-cell height expected below can come from the
    // collider type alone.
    TileBase grid = small;
    grid.colliderType = TileColliderType::Grid;
    TileBase none = block;
    none.colliderType = TileColliderType::None;
    std::vector<engine::TileChangeData> changes = {
        {{0, 0, 0}, &lifted, engine::Color::white(), Matrix4x4::TRS({0, 0.5f, 0}, 0, {1, 1, 1})},
        {{2, 0, 0}, &small, engine::Color::white(), Matrix4x4::identity()},
        {{4, 0, 0}, &grid, engine::Color::white(), Matrix4x4::identity()},
        {{6, 0, 0}, &none, engine::Color::white(), Matrix4x4::identity()},
    };
    map->SetTiles(changes);
    EXPECT_NEAR(DownHitY(0.5f), 1.5f, 1e-4f);   // moved up by its offset
    // A half-size box in the middle of cell 2 covers x 2.25 to 2.75 and y 0.25 to 0.75, which is
    // why the ray at 2.1 misses it.
    EXPECT_NEAR(DownHitY(2.5f), 0.75f, 1e-4f);  // the sprite's half-size box in the cell's middle
    EXPECT_EQ(DownHitY(2.1f), -1000.0f);
    EXPECT_NEAR(DownHitY(4.1f), 1.0f, 1e-4f);  // the whole cell
    EXPECT_EQ(DownHitY(6.5f), -1000.0f);
    EXPECT_EQ(collider->shapeCount(), 3u);
}

TEST_F(TilemapColliderTest, TriggerLayerIsPassedThroughAndFollowsTheObject) {
    collider->SetIsTrigger(true);
    Row(0, 3, 0);
    auto* ball = Ball("Ball", {1.5f, 3, 0}, 0.3f);
    ball->SetVelocity({0, -10});
    Record(ball->gameObject());
    Frames(30);
    // Stays are left out because their number depends on how many steps the ball spends inside the
    // row.
    EXPECT_EQ(WithoutStays(), (Events{"Ball:tenter:Platforms", "Ball:texit:Platforms"}));

    layer->transform()->SetPosition({0, 10, 0});
    // The cell's top is at local y 1, so moving the layer to y 10 puts it at 11, and the doubled
    // height then puts it at 10 + 2 = 12.
    EXPECT_NEAR(DownHitY(1.5f), 11.0f, 1e-4f);
    layer->transform()->SetLocalScale({1, 2, 1});
    EXPECT_NEAR(DownHitY(1.5f), 12.0f, 1e-4f);
}

}  // namespace

namespace {

TEST_F(TilemapColliderTest, OnlyChunksNearMovingBodiesOrQueriesEnterTheBroadPhase) {
    for (int cy = 0; cy < 10; ++cy) Row(0, 32, cy * 32);  // ten chunks up a column
    Physics2D::SyncTransforms();
    EXPECT_EQ(collider->chunkCount(), 10u);
    // Chunks exist as soon as they hold tiles, but with no moving body and no query yet none of
    // them is active.
    EXPECT_EQ(collider->activeChunkCount(), 0u);

    auto* ball = Ball("Ball", {5, 100, 0}, 0.3f);  // above row 96 (chunk 3)
    ball->SetVelocity({0, -5});
    Frames(50);
    EXPECT_NEAR(ball->transform()->position().y, 97.3f, 0.02f);
    // The ball's chunk and, as it rests within reach of the chunk border at y 96, the one below.
    EXPECT_EQ(collider->activeChunkCount(), 2u);

    // A query brings in the chunks along its way.
    auto hit = Physics2D::Raycast({20, 300}, {0, -1}, 20, Physics2D::kAllLayers);
    ASSERT_TRUE(hit);
    // The ray runs from y 300 down to 280 and meets the row at y 288, whose top is 289. Its way
    // touches the chunks covering 288 to 319 and 256 to 287, which adds two to the ball's two.
    EXPECT_NEAR(hit.point.y, 289.0f, 1e-4f);
    EXPECT_EQ(collider->activeChunkCount(), 4u);  // and the two the ray crosses (y 280 to 300)
}

}  // namespace
