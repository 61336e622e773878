/*
 * Checks the tilemap's cell storage without any physics: tile values and their locks, bounds,
 * walking order, chunk versions, memory use and cell conversions. The fixture puts one map under a
 * grid and offers two tiles at opposite ends, one that locks colour and transform and one that
 * locks neither. Cells live in 32 by 32 chunks, so many tests pick cells on both sides of a chunk
 * border or with negative coordinates. The map refers to tiles by pointer, and comparisons are
 * made on the tile's address.
 */
#include "engine/tilemap.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/world.h"

namespace {

using engine::BoundsInt;
using engine::Color;
using engine::Matrix4x4;
using engine::TileBase;
using engine::TileChangeData;
using engine::TileFlags;
using engine::Tilemap;
using engine::Vector3;
using engine::Vector3Int;

class TilemapTest : public ::testing::Test {
   protected:
    TilemapTest() {
        grid = world.CreateGameObject("Grid")->AddComponent<engine::Grid>();
        map = engine::GameObject::Create("Platforms", grid->transform())->AddComponent<Tilemap>();
        locked.name = "locked";
        locked.flags = TileFlags::LockColor | TileFlags::LockTransform;
        locked.color = Color(0.2f, 0.3f, 0.4f, 1.0f);
        free.name = "free";
        free.flags = TileFlags::None;
    }

    engine::World world;
    engine::Grid* grid = nullptr;
    Tilemap* map = nullptr;
    TileBase locked;
    TileBase free;
};

// Moves, turns and scales at once, so a cell that lost any of these parts would no longer compare
// equal.
Matrix4x4 Brush() { return Matrix4x4::TRS({0.25f, -0.5f, 0}, 90.0f, {2, 1, 1}); }

// SetTiles writes the given values even on a tile with locks; the locks act on later single
// changes. The second cell has a negative x and lies in another chunk.
TEST_F(TilemapTest, SetTilesKeepsGivenColourAndTransformDespiteLocks) {
    const Color given(0.9f, 0.1f, 0.5f, 1.0f);
    std::vector<TileChangeData> changes = {{{3, 4, 0}, &locked, given, Brush()},
                                           {{-40, 70, 0}, &locked, given, Brush()}};
    map->SetTiles(changes);

    for (Vector3Int cell : {Vector3Int{3, 4, 0}, Vector3Int{-40, 70, 0}}) {
        EXPECT_EQ(map->GetTile(cell), &locked);
        EXPECT_EQ(map->GetColor(cell), given);
        EXPECT_EQ(map->GetTransformMatrix(cell), Brush());
    }
    // The tile's locks now keep those values against SetColor / SetTransformMatrix.
    map->SetColor({3, 4, 0}, Color::black());
    map->SetTransformMatrix({3, 4, 0}, Matrix4x4::identity());
    EXPECT_EQ(map->GetColor({3, 4, 0}), given);
    EXPECT_EQ(map->GetTransformMatrix({3, 4, 0}), Brush());
}

TEST_F(TilemapTest, SetTileTakesTheTilesValuesAndUnlockedCellsCanChange) {
    map->SetTile({0, 0, 0}, &locked);
    // SetTile takes no colour, so the cell starts with the tile's own, and the lock then holds
    // that value.
    EXPECT_EQ(map->GetColor({0, 0, 0}), locked.color);
    map->SetColor({0, 0, 0}, Color::black());
    EXPECT_EQ(map->GetColor({0, 0, 0}), locked.color);

    map->SetTile({1, 0, 0}, &free);
    map->SetColor({1, 0, 0}, Color::black());
    map->SetTransformMatrix({1, 0, 0}, Brush());
    EXPECT_EQ(map->GetColor({1, 0, 0}), Color::black());
    EXPECT_EQ(map->GetTransformMatrix({1, 0, 0}), Brush());

    // Empty cells read as white / identity and ignore colour changes.
    map->SetColor({5, 5, 0}, Color::black());
    EXPECT_FALSE(map->HasTile({5, 5, 0}));
    EXPECT_EQ(map->GetColor({5, 5, 0}), Color::white());
    // The colour change on the empty cell must not have created a tile there.
    EXPECT_EQ(map->tileCount(), 2u);
}

TEST_F(TilemapTest, CellBoundsGrowKeepAfterEraseAndResetOnClear) {
    EXPECT_EQ(map->cellBounds(), BoundsInt{});
    map->SetTile({-2, 5, 0}, &free);
    map->SetTile({40, -1, 0}, &free);
    // Bounds hold a position and a size, not two corners: x from -2 to 40 is 43 cells, y from -1
    // to 5 is 7, and z is one layer.
    const BoundsInt spanned{{-2, -1, 0}, {43, 7, 1}};
    EXPECT_EQ(map->cellBounds(), spanned);

    map->SetTile({-2, 5, 0}, nullptr);
    map->SetTile({40, -1, 0}, nullptr);
    EXPECT_EQ(map->tileCount(), 0u);
    // Erasing never shrinks the bounds, even with no tile left; ClearAllTiles does reset them.
    EXPECT_EQ(map->cellBounds(), spanned);

    map->ClearAllTiles();
    EXPECT_EQ(map->cellBounds(), BoundsInt{});
    int chunks = 0;
    map->ForEachChunk([&](const Tilemap::Chunk&) { ++chunks; });
    EXPECT_EQ(chunks, 0);
    map->SetTile({7, 7, 0}, &free);
    // The first tile after a clear starts new bounds of one cell instead of widening the old ones
    // or stretching from the origin.
    EXPECT_EQ(map->cellBounds(), (BoundsInt{{7, 7, 0}, {1, 1, 1}}));
}

TEST_F(TilemapTest, WalkVisitsOccupiedCellsRowByRowAcrossChunks) {
    // Cells across four chunks (negative coordinates included), set in a scrambled order.
    const std::vector<Vector3Int> cells = {{40, 1, 0}, {-1, 0, 0},   {2, 0, 0},  {0, 1, 0},
                                           {1, 0, 0},  {-33, -1, 0}, {31, 0, 0}, {32, 0, 0}};
    for (Vector3Int c : cells) map->SetTile(c, &free);
    std::vector<Vector3Int> seen;
    // The order is by y, then by x over the whole map. A walk that finished one chunk before the
    // next would put {0, 1} ahead of {32, 0}.
    map->ForEachTileIn(map->cellBounds(),
                       [&](Vector3Int p, const TileBase* t, const Color&, const Matrix4x4&) {
                           EXPECT_EQ(t, &free);
                           seen.push_back(p);
                       });
    const std::vector<Vector3Int> expected = {{-33, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {2, 0, 0},
                                              {31, 0, 0},   {32, 0, 0}, {0, 1, 0}, {40, 1, 0}};
    EXPECT_EQ(seen, expected);

    // A sub-box clips cells; an inverted box spans the same cells as its normalised one.
    seen.clear();
    auto collect = [&](Vector3Int p, const TileBase*, const Color&, const Matrix4x4&) { seen.push_back(p); };
    // Position 1 with size 31 covers x 1 to 31, so the cells at -1 and 32 stay out, and y covers
    // row 0 alone.
    map->ForEachTileIn(BoundsInt{{1, 0, 0}, {31, 1, 1}}, collect);
    EXPECT_EQ(seen, (std::vector<Vector3Int>{{1, 0, 0}, {2, 0, 0}, {31, 0, 0}}));
    seen.clear();
    // Negative sizes run back from the position: 32 - 31 = 1 in x and 1 - 1 = 0 in y and z, which
    // is the box used above.
    map->ForEachTileIn(BoundsInt{{32, 1, 1}, {-31, -1, -1}}, collect);
    EXPECT_EQ(seen, (std::vector<Vector3Int>{{1, 0, 0}, {2, 0, 0}, {31, 0, 0}}));
}

TEST_F(TilemapTest, ChunkVersionsRiseOnChangeAndEmptiedChunksStayVisible) {
    map->SetTile({1, 1, 0}, &free);
    map->SetTile({100, 1, 0}, &free);
    const Tilemap::Chunk* a = map->FindChunk({0, 0, 0});
    // 96 is 3 * 32, the first column of the chunk that holds cell 100.
    const Tilemap::Chunk* b = map->FindChunk({96, 0, 0});
    ASSERT_TRUE(a && b);
    uint64_t va = a->version, vb = b->version;
    map->SetTile({1, 1, 0}, nullptr);
    // The chunk pointer stays usable after its last tile is erased. An emptied chunk keeps its
    // place and raises its version, so code that compares versions in ForEachChunk can still see
    // that its cells are gone.
    EXPECT_GT(a->version, va);
    EXPECT_EQ(b->version, vb);
    EXPECT_TRUE(a->empty());
    int visited = 0;
    map->ForEachChunk([&](const Tilemap::Chunk&) { ++visited; });
    EXPECT_EQ(visited, 2);
    // Erasing an empty cell changes nothing.
    uint64_t before = map->version();
    map->SetTile({5, 5, 0}, nullptr);
    // An unchanged version spares those who watch it a needless rebuild.
    EXPECT_EQ(map->version(), before);
}

TEST_F(TilemapTest, StorageIsSparseAndSharesRepeatedValues) {
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y) map->SetTile({x, y, 0}, &free);
    size_t oneChunk = map->MemoryBytes();
    // A full chunk has 1024 cells; at 12 bytes each that is 12288, which leaves about 1700 bytes
    // for everything else.
    EXPECT_LT(oneChunk, 14000u);  // about 12 bytes per cell
    // Far-apart cells cost a chunk each, not the area between them.
    map->SetTile({100000, 100000, 0}, &free);
    // The lone far cell may cost up to one more full chunk, plus a little bookkeeping.
    EXPECT_LT(map->MemoryBytes(), 2 * oneChunk + 1000);
    // A copy of the layer (a cloned object) owns its own cells.
    auto* clone = world.Instantiate(map->gameObject());
    auto* copy = clone->GetComponent<Tilemap>();
    copy->SetTile({0, 0, 0}, nullptr);
    EXPECT_TRUE(map->HasTile({0, 0, 0}));
    // The erase in the copy makes it one tile smaller than the source, which shows that the other
    // cells were cloned too.
    EXPECT_EQ(copy->tileCount() + 1, map->tileCount());
}

TEST_F(TilemapTest, CellConversionsFollowGridAndTransform) {
    grid->transform()->SetPosition({10, 0, 0});
    EXPECT_EQ(map->WorldToCell({10.5f, 0.5f, -10}), (Vector3Int{0, 0, 0}));
    // Relative to the grid at x 10 the point is {-0.5, -0.01}. Cells round down, not towards zero,
    // so both become -1.
    EXPECT_EQ(map->WorldToCell({9.5f, -0.01f, 0}), (Vector3Int{-1, -1, 0}));
    EXPECT_EQ(map->CellToWorld({2, 3, 0}), (Vector3{12, 3, 0}));
    EXPECT_EQ(map->GetCellCenterWorld({2, 3, 0}), (Vector3{12.5f, 3.5f, 0}));
    // The new size counts at once: (13.9 - 10) / 2 = 1.95 gives column 1, and 1.1 / 0.5 = 2.2
    // gives row 2. A cell size of 0 in z must still give layer 0.
    grid->cellSize = {2, 0.5f, 0};
    EXPECT_EQ(map->WorldToCell({13.9f, 1.1f, 0}), (Vector3Int{1, 2, 0}));
    EXPECT_EQ(grid->WorldToCell({13.9f, 1.1f, 0}), (Vector3Int{1, 2, 0}));
}

}  // namespace
