// Reading and writing a large level file (100,000 cells over the 22 layers, 2,000 objects),
// against a plain nlohmann::json parse and dump of the same text.
//   build-release/bench/level_file/level_file_bench
// Throughput is in bytes of level file text per second for all four.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "levels/level_file.h"

namespace {

using vantorra::LevelData;

// A level shaped like the editor's output: mostly untransformed white cells, some rotated by a
// quarter turn, some flipped or tinted; objects with a spread of settings.
LevelData MakeLargeLevel() {
    LevelData level;
    level.name = "Benchmark Tower";
    level.userName = "bench";
    level.comment = "100000 cells, 2000 objects";
    level.Difficulty = 4;
    level.music = "Track 3";
    level.endPos = 5210.5f;
    level.baseColor = {0.1254902f, 0.2509804f, 0.3764706f, 1.0f};
    level.whichBackground = 2;
    // The fixed seed gives the same level on every run, so timings can be compared. The generator
    // hands out the upper 24 bits of its state, because the low bits of such a multiply-and-add
    // sequence repeat after few steps and the choices below rest on small remainders.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const char* tileNames[] = {"Platform", "PlatformCorner", "Spike", "LavaBlock", "Glass", "BackStar"};
    constexpr int kCells = 100000;
    for (int i = 0; i < kCells; ++i) {
        // Cells are dealt to the layers in turn. A layer keeps its cells in parallel lists,
        // reached through member pointers, where one index means one cell, so each pass must push
        // exactly once to all five. With 22 layers, cells 0 to 21 share row 0 and cell 99999 lands
        // in row 4545.
        const vantorra::LevelLayer& layer =
            vantorra::kLevelLayers[static_cast<size_t>(i) % vantorra::kLevelLayers.size()];
        uint32_t r = next();
        (level.*layer.tiles).push_back(tileNames[r % 6]);
        (level.*layer.posesX).push_back(static_cast<int32_t>(r % 40) - 20);
        (level.*layer.posesY).push_back(i / 22);
        // The last decimal digit of r decides the look: 0 to 2 tint the cell, 7 turns it, 8
        // mirrors it, the rest leave it plain. No cell is both tinted and transformed.
        engine::Color color = engine::Color::white();
        if (r % 10 < 3)
            color = {static_cast<float>(r % 256) / 255.0f, static_cast<float>((r >> 8) % 256) / 255.0f,
                     0.5019608f, 1.0f};
        (level.*layer.colors).push_back(color);
        engine::Matrix4x4 transform = engine::Matrix4x4::identity();
        if (r % 10 == 7) transform = engine::Matrix4x4::TRS({}, 90.0f, {1, 1, 1});
        if (r % 10 == 8) transform = engine::Matrix4x4::TRS({0.25f, 0.0f, 0.0f}, 0.0f, {-1, 1, 1});
        (level.*layer.transforms).push_back(transform);
    }
    const char* objects[] = {"Portal(Clone)", "Zoomer(Clone)", "ColorChanger(Clone)", "SwitcherLights(Clone)",
                             "Rotator(Clone)"};
    for (int i = 0; i < 2000; ++i) {
        uint32_t r = next();
        vantorra::PlacedObject object;
        object.name = objects[r % 5];
        // x runs from -10 to 9.99. The last object sits at 1999 * 2.6 = 5197.4, just below the
        // level's endPos of 5210.5.
        object.x = static_cast<float>(r % 2000) / 100.0f - 10.0f;
        object.y = static_cast<float>(i) * 2.6f;
        object.rotationZ = r % 4 == 0 ? 45.0f : 0.0f;
        object.switchLeft = r % 2 == 0;
        // The remainder that picked the name also picks the settings, so these tests must follow
        // the order of `objects`. Remainder 3, the lights, gets no block of its own.
        if (r % 5 == 1) {
            object.zoomMagnitude = 7.5f;
            object.zoomLerpTime = 0.35f;
        }
        if (r % 5 == 4) {
            object.rotateMagnitude = 15.0f;
            object.rotateLerpTime = 1.2f;
        }
        if (r % 5 == 2) {
            object.colorForBack = engine::Color{0.2f, 0.1f, 0.7f, 1.0f};
            object.colorChangeTime = 0.8f;
            object.changeColor = true;
        }
        if (r % 5 == 0) {
            object.portalEndX = 3.0f;
            object.portalEndY = object.y + 30.0f;
        }
        AppendObject(level, object);
    }
    return level;
}

// Built on the first call and shared afterwards. The benchmarks fetch it, or the text made from
// it, before their loops, so the building is not timed.
const LevelData& Level() {
    static const LevelData level = MakeLargeLevel();
    return level;
}

const std::string& Text() {
    static const std::string text = vantorra::WriteLevelJson(Level());
    return text;
}

void BM_ReadLevelJson(benchmark::State& state) {
    const std::string& text = Text();
    for (auto _ : state) {
        // The result is destroyed at the end of each pass, so freeing it is part of the measured
        // time, as in the plain parse below.
        LevelData level = vantorra::ReadLevelJson(text);
        benchmark::DoNotOptimize(level);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLevelJson)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& state) {
    const std::string& text = Text();
    for (auto _ : state) {
        nlohmann::json json = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

void BM_WriteLevelJson(benchmark::State& state) {
    const LevelData& level = Level();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = vantorra::WriteLevelJson(level);
        // Every pass writes the same level, so the last size holds for all of them.
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteLevelJson)->Unit(benchmark::kMillisecond);

// The parse happens once, outside the loop. Throughput counts the bytes of this dump's own output,
// which need not equal the size of the level writer's text.
void BM_NlohmannDump(benchmark::State& state) {
    const nlohmann::json json = nlohmann::json::parse(Text());
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = json.dump(4);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
