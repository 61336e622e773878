// Tilemap storage and tilemap colliders at level scale: 200,000 tiles over a 300 x 1500 area.
//   build-release/bench/tilemap_physics/tilemap_physics_bench
//
// SetTilesAndColliders  paints the cells (with the lock-ignoring change records the level reader
//                       uses) and builds the colliders (the first physics sync), from an empty
//                       layer each time.
// SetTiles              the painting alone.
// WalkFullBounds        visits every occupied cell of cellBounds, as the level writer does.
// Counters: tiles, shapes (merged collider shapes), tilemap_MB (cell storage) and heap_MB (all heap
// growth of painting plus colliders, Box2D included). With broadphase:1 a query over the whole
// area also puts every chunk into Box2D's broad phase (normally only chunks near moving bodies or
// reached by queries go there).
//
// Two layouts: "level" runs of platform cells along the rows (about 44% of the area filled, the
// shape of a built level), "scatter" the same count of cells placed at random (the worst case for
// merging).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/physics.h"
#include "engine/tilemap.h"
#include "engine/tilemap_collider.h"
#include "engine/world.h"

namespace {

using engine::TileChangeData;
using engine::Vector3Int;

constexpr int kWidth = 300;
constexpr int kHeight = 1500;
constexpr size_t kTiles = 200000;

struct Rng {
    uint64_t state;
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 11);
    }
    int Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
};

engine::TileBase& Tile() {
    static engine::TileBase tile = [] {
        engine::TileBase t;
        t.name = "Platform";
        t.sprite = engine::MakeSprite("Platform", "block");
        return t;
    }();
    return tile;
}

// One change record per cell, in the order a level file lists them (rows upwards). Some cells
// carry a tint or a quarter turn, as the editor's brush leaves them.
std::vector<TileChangeData> Changes(std::vector<Vector3Int> cells) {
    std::sort(cells.begin(), cells.end(),
              [](Vector3Int a, Vector3Int b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    std::vector<TileChangeData> out;
    out.reserve(cells.size());
    const auto turn = engine::Matrix4x4::TRS({}, 90.0f, {1, 1, 1});
    for (size_t i = 0; i < cells.size(); ++i) {
        TileChangeData c{cells[i], &Tile(), engine::Color::white(), engine::Matrix4x4::identity()};
        if (i % 50 == 7) c.color = {0.25f, 0.5f, 1.0f, 1.0f};
        if (i % 200 == 9) c.transform = turn;
        out.push_back(c);
    }
    return out;
}

std::vector<TileChangeData> LevelLayout() {
    Rng rng{0x9E3779B97F4A7C15ull};
    std::vector<std::vector<std::pair<int, int>>> rows(kHeight);  // runs [x0, x1) per row
    size_t total = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = rng.Range(0, 20); x < kWidth;) {
            int len = std::min(rng.Range(4, 32), kWidth - x);
            rows[static_cast<size_t>(y)].push_back({x, x + len});
            total += static_cast<size_t>(len);
            x += len + rng.Range(4, 32);
        }
    // Trim random runs (never the first and last row) until exactly kTiles cells remain.
    while (total > kTiles) {
        auto& runs = rows[static_cast<size_t>(rng.Range(1, kHeight - 2))];
        if (runs.empty()) continue;
        auto& run = runs[rng.Next() % runs.size()];
        int cut =
            static_cast<int>(std::min<size_t>(total - kTiles, static_cast<size_t>(run.second - run.first)));
        run.second -= cut;
        total -= static_cast<size_t>(cut);
    }
    std::vector<Vector3Int> cells;
    for (int y = 0; y < kHeight; ++y)
        for (auto [x0, x1] : rows[static_cast<size_t>(y)])
            for (int x = x0; x < x1; ++x) cells.push_back({x, y, 0});
    return Changes(std::move(cells));
}

std::vector<TileChangeData> ScatterLayout() {
    Rng rng{12345};
    std::vector<uint8_t> used(static_cast<size_t>(kWidth) * kHeight, 0);
    std::vector<Vector3Int> cells;
    while (cells.size() < kTiles) {
        int x = rng.Range(0, kWidth - 1), y = rng.Range(0, kHeight - 1);
        uint8_t& u = used[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
        if (u) continue;
        u = 1;
        cells.push_back({x, y, 0});
    }
    return Changes(std::move(cells));
}

const std::vector<TileChangeData>& Layout(int which) {
    static const std::vector<TileChangeData> level = LevelLayout();
    static const std::vector<TileChangeData> scatter = ScatterLayout();
    return which == 0 ? level : scatter;
}

struct Scene {
    engine::World world;
    engine::Tilemap* map;
    engine::TilemapCollider2D* collider;
    Scene() {
        auto* grid = world.CreateGameObject("Grid");
        grid->AddComponent<engine::Grid>();
        auto* layer = world.CreateGameObject("Platforms", grid->transform());
        map = layer->AddComponent<engine::Tilemap>();
        collider = layer->AddComponent<engine::TilemapCollider2D>();
        engine::Physics2D::SyncTransforms();
    }
    void Clear() {
        map->ClearAllTiles();
        engine::Physics2D::SyncTransforms();
    }
};

double Megabytes(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// Heap growth of painting and building from a fresh world (Box2D keeps freed blocks for reuse,
// so later rounds would not show its share).
size_t HeapOfFirstBuild(const std::vector<TileChangeData>& changes, bool everyChunkInBroadPhase) {
    size_t before = mallinfo2().uordblks;
    Scene scene;
    scene.map->SetTiles(changes);
    engine::Physics2D::SyncTransforms();
    if (everyChunkInBroadPhase) engine::Physics2D::OverlapCircle({kWidth / 2.0f, kHeight / 2.0f}, kHeight);
    return mallinfo2().uordblks - before;
}

void SetTilesAndColliders(benchmark::State& state) {
    const auto& changes = Layout(static_cast<int>(state.range(0)));
    const bool broadPhase = state.range(1) != 0;
    size_t heap = HeapOfFirstBuild(changes, broadPhase);
    Scene scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Clear();
        state.ResumeTiming();
        scene.map->SetTiles(changes);
        engine::Physics2D::SyncTransforms();
        // A query over the whole area puts every chunk's shapes into the broad phase.
        if (broadPhase) engine::Physics2D::OverlapCircle({kWidth / 2.0f, kHeight / 2.0f}, kHeight);
    }
    state.counters["tiles"] = static_cast<double>(scene.map->tileCount());
    state.counters["active_chunks"] = static_cast<double>(scene.collider->activeChunkCount());
    state.counters["shapes"] = static_cast<double>(scene.collider->shapeCount());
    state.counters["tilemap_MB"] = Megabytes(scene.map->MemoryBytes());
    state.counters["heap_MB"] = Megabytes(heap);
}

void SetTiles(benchmark::State& state) {
    const auto& changes = Layout(static_cast<int>(state.range(0)));
    engine::World world;
    auto* map = world.CreateGameObject("Layer")->AddComponent<engine::Tilemap>();
    for (auto _ : state) {
        state.PauseTiming();
        map->ClearAllTiles();
        state.ResumeTiming();
        map->SetTiles(changes);
    }
    state.counters["tiles"] = static_cast<double>(map->tileCount());
    state.counters["tilemap_MB"] = Megabytes(map->MemoryBytes());
}

void WalkFullBounds(benchmark::State& state) {
    const auto& changes = Layout(static_cast<int>(state.range(0)));
    engine::World world;
    auto* map = world.CreateGameObject("Layer")->AddComponent<engine::Tilemap>();
    map->SetTiles(changes);
    size_t visited = 0;
    for (auto _ : state) {
        visited = 0;
        float sum = 0.0f;
        map->ForEachTileIn(map->cellBounds(), [&](Vector3Int p, const engine::TileBase* tile,
                                                  const engine::Color& c, const engine::Matrix4x4& m) {
            ++visited;
            sum += static_cast<float>(p.x) + c.r + m(0, 3) + (tile ? 1.0f : 0.0f);
        });
        benchmark::DoNotOptimize(sum);
    }
    state.counters["tiles"] = static_cast<double>(visited);
}

}  // namespace

BENCHMARK(SetTilesAndColliders)
    ->ArgNames({"scatter", "broadphase"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SetTiles)->ArgName("scatter")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkFullBounds)->ArgName("scatter")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
