// The editor on a big level: the real "EditorScene" headless with 100,000 cells over its layers
// and 200 placed objects.
//   build/release/bench/editor/editor_bench
// BM_PaintFrame: a finger drags across the playfield in single mode, entering a new cell every
//   frame and painting over cells that already hold another tile (so every frame changes a full
//   chunk, whose collider is rebuilt). Reported: the median, 99th percentile and largest CPU time
//   of a whole frame (input, the editor's step, physics, the frame's systems) over 1,200 frames.
// BM_PaintFrameDrawn: the same with the OpenGL renderer in an offscreen context (Mesa's software
//   rasteriser here): the CPU time of the main thread, which rebuilds the mesh of each changed
//   chunk and draws the view (300 frames). Both also give the median of frames with no finger
//   down (idle), to tell the painting from the rest of the frame.
// BM_PaintRectangleFrame: the same with rectangle drags of 8 x 8 cells, each release committing
//   64 cells at once.
// BM_SaveLevel: the editor's Save button (BuildingCreator::SaveMap) on that level: CPU time of
//   one save (of the thread that runs it), the level file written in the own levels.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <stdlib.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "content/editor_scene.h"
#include "content/scenes.h"
#include "content/tile_catalogue.h"
#include "editor/building_creator.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/render_system.h"
#include "engine/tilemap.h"
#include "engine/time.h"
#include "engine/window.h"
#include "engine/world.h"
#include "levels/level_store.h"
#include "levels/tilemap_manager.h"
#include "shell/pref_keys.h"

namespace {

using engine::Vector2;
using engine::Vector3Int;
namespace tiles = vantorra::content::tile_name;

constexpr int kCells = 100000;
constexpr int kObjects = 200;
constexpr double kDt = 1.0 / 60.0;

engine::Window* g_window = nullptr;  // the offscreen GL context, when one could be had

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

const engine::TileBase* Tile(std::string_view name) { return vantorra::content::FindTile(name); }

// The editor scene in a fresh data folder, with the big level painted into it.
class BigLevel {
   public:
    explicit BigLevel(bool drawn = false) {
        data_ = (std::filesystem::temp_directory_path() / "vantorra-editor-bench").string();
        std::filesystem::remove_all(data_);
        setenv("VANTORRA_DATA_DIR", data_.c_str(), 1);
        engine::paths::ResetForTests();
        engine::PlayerPrefs::ResetForTests();
        engine::Time::Reset();
        engine::Physics2D::ResetSettings();
        vantorra::TilemapManager::ResetForTests();
        engine::Log::SetStderrEnabled(false);
        vantorra::keys::WriteFirstRunValues();
        vantorra::content::RegisterScenes();
        world_ = std::make_unique<engine::World>(engine::WorldOptions{.headless = !drawn});
        if (drawn) {
            engine::Screen::width = 540;
            engine::Screen::height = 960;
            world_->InstallSystem<engine::RenderSystem>(engine::CreateGlRenderSystem());
        }
        world_->LoadSceneNow(vantorra::content::kEditorScene);
        world_->StepFrames(1, kDt);
        bc = engine::GameObject::Find(vantorra::content::editor_scene::kManager)
                 ->GetComponent<vantorra::BuildingCreator>();
        Fill();
        world_->StepFrames(2, kDt);  // the colliders and the editor settle
    }
    ~BigLevel() {
        world_.reset();
        engine::Log::SetStderrEnabled(true);
        std::filesystem::remove_all(data_);
    }

    engine::World& world() { return *world_; }

    // The screen point of a cell's centre.
    Vector2 ScreenOf(Vector3Int cell) const {
        return engine::Camera::main()
            ->WorldToScreenPoint({static_cast<float>(cell.x) + 0.5f, static_cast<float>(cell.y) + 0.5f, 0.0f})
            .xy();
    }

    vantorra::BuildingCreator* bc = nullptr;

   private:
    // 100,000 cells: the platforms fill the playfield's width from the bottom up; killers,
    // backgrounds, foregrounds and lights take a share; placed objects stand along the course.
    void Fill() {
        struct Share {
            const char* layer;
            std::string_view tile;
            int cells;
        };
        const Share shares[] = {
            {"Platforms", tiles::kPlatformBlock, 60000}, {"PlayerKillers", tiles::kSpike, 10000},
            {"Background 1", tiles::kDecoGrid, 10000},   {"Background 4", tiles::kDecoDots, 8000},
            {"Foreground 2", tiles::kDecoStripes, 6000}, {"Platforms2", tiles::kPlatformSquare, 4000},
            {"PlayerLights", tiles::kLightGlow, 2000},
        };
        int total = 0;
        for (const Share& share : shares) {
            engine::Tilemap* map = engine::GameObject::Find(share.layer)->GetComponent<engine::Tilemap>();
            std::vector<engine::TileChangeData> changes;
            const int width = 290;
            for (int i = 0; i < share.cells; ++i)
                changes.push_back({{-145 + i % width, -14 + i / width, 0},
                                   Tile(share.tile),
                                   engine::Color{0.4f, 0.8f, 1.0f, 1.0f},
                                   engine::Matrix4x4::identity()});
            map->SetTiles(changes);
            total += share.cells;
        }
        if (total != kCells) throw std::logic_error("the shares do not make 100,000 cells");
        const engine::GameObject* zoomer = nullptr;
        for (const vantorra::ObjBase& entry : bc->objectBaseObjects)
            if (entry.objTemplate->name == "ZoomObject") zoomer = entry.objTemplate.get();
        for (int i = 0; i < kObjects; ++i) {
            engine::GameObject* placed = engine::Instantiate(
                zoomer, {static_cast<float>(i % 20) * 4.0f - 40.0f, static_cast<float>(i) * 2.0f, 0.0f},
                0.0f);
            placed->transform()->SetParent(bc->stuff->transform(), true);
            bc->allStuff.emplace_back(placed);
        }
    }

    std::string data_;
    std::unique_ptr<engine::World> world_;
};

// The cells the brush changed (bricks and glass over the platforms' blocks).
size_t PaintedCells() {
    const engine::Tilemap* map = engine::GameObject::Find("Platforms")->GetComponent<engine::Tilemap>();
    size_t count = 0;
    map->ForEachTileIn(map->cellBounds(), [&](Vector3Int, const engine::TileBase* tile, auto&&...) {
        count += tile == Tile(tiles::kPlatformBrick) || tile == Tile(tiles::kPlatformGlass);
    });
    return count;
}

void Report(benchmark::State& state, std::vector<double>& frames) {
    std::sort(frames.begin(), frames.end());
    auto at = [&](double p) {
        return frames[std::min(frames.size() - 1,
                               static_cast<size_t>(p * static_cast<double>(frames.size())))];
    };
    state.counters["median_frame_us"] = at(0.5) * 1e6;
    state.counters["p99_frame_us"] = at(0.99) * 1e6;
    state.counters["max_frame_us"] = frames.back() * 1e6;
}

// Drags a finger over a serpentine of cells in the middle of the view, a new cell every frame.
void PaintFrames(benchmark::State& state, bool drawn) {
    BigLevel level(drawn);
    engine::World& world = level.world();
    level.bc->ObjectSelected(
        *vantorra::FindTileEntryByName(vantorra::content::TileCatalogue(), tiles::kPlatformBrick));
    engine::InputSystem& input = engine::InputSystem::Current();
    std::vector<double> frames, idle;
    const int count = drawn ? 300 : 1200;
    auto measured = [&](std::vector<double>& into) {
        const double start = ThreadCpuSeconds();
        world.Step(kDt);
        if (drawn) glFinish();
        into.push_back(ThreadCpuSeconds() - start);
    };
    for (auto _ : state) {
        // The same view without a finger, to tell the painting from the drawing.
        for (int frame = 0; frame < count / 4; ++frame) measured(idle);
        input.Press(engine::Time::unscaledTime + 0.001, level.ScreenOf({-3, 0, 0}));
        world.StepFrames(1, kDt);
        for (int frame = 0; frame < count; ++frame) {
            // A serpentine of 8 x 12 cells clear of the tool column and the zoom buttons (a finger
            // sliding onto a button ends its stroke).
            const int row = frame / 8, column = row % 2 ? 4 - frame % 8 : -3 + frame % 8;
            // Each pass over the serpentine paints with the other tile, so every new cell changes.
            if (frame % 96 == 0)
                level.bc->tileBase = Tile(frame % 192 ? tiles::kPlatformGlass : tiles::kPlatformBrick);
            input.Move(engine::Time::unscaledTime + 0.001, level.ScreenOf({column, row % 12, 0}));
            measured(frames);
        }
        input.Release(engine::Time::unscaledTime + 0.001);
        world.StepFrames(1, kDt);
    }
    Report(state, frames);
    std::sort(idle.begin(), idle.end());
    state.counters["idle_median_frame_us"] = idle[idle.size() / 2] * 1e6;
    state.counters["cells_painted"] = static_cast<double>(PaintedCells());
}

void BM_PaintFrame(benchmark::State& state) { PaintFrames(state, false); }
BENCHMARK(BM_PaintFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PaintFrameDrawn(benchmark::State& state) {
    if (!g_window) {
        state.SkipWithError("no GL context");
        return;
    }
    PaintFrames(state, true);
}
BENCHMARK(BM_PaintFrameDrawn)->Unit(benchmark::kMillisecond)->Iterations(1);

// Rectangle drags of 8 x 8 cells: every frame a new corner, every tenth frame a release.
void BM_PaintRectangleFrame(benchmark::State& state) {
    BigLevel level;
    engine::World& world = level.world();
    level.bc->ObjectSelected(
        *vantorra::FindTileEntryByName(vantorra::content::TileCatalogue(), tiles::kPlatformBrick));
    level.bc->PlaceTypeCounter = 1;
    level.bc->ChangeDrawType(nullptr);  // Rectangle
    engine::InputSystem& input = engine::InputSystem::Current();
    std::vector<double> frames;
    for (auto _ : state) {
        for (int drag = 0; drag < 120; ++drag) {
            const Vector3Int start{-4 + drag % 3, drag % 4, 0};
            level.bc->tileBase = Tile(drag % 2 ? tiles::kPlatformGlass : tiles::kPlatformBrick);
            input.Press(engine::Time::unscaledTime + 0.001, level.ScreenOf(start));
            for (int step = 0; step < 10; ++step) {
                if (step > 0) {
                    const int grow = std::min(step, 7);
                    input.Move(engine::Time::unscaledTime + 0.001,
                               level.ScreenOf({start.x + grow, start.y + grow, 0}));
                }
                if (step == 9) input.Release(engine::Time::unscaledTime + 0.001);
                const double begin = ThreadCpuSeconds();
                world.Step(kDt);
                frames.push_back(ThreadCpuSeconds() - begin);
            }
        }
    }
    Report(state, frames);
    state.counters["cells_painted"] = static_cast<double>(PaintedCells());
}
BENCHMARK(BM_PaintRectangleFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveLevel(benchmark::State& state) {
    BigLevel level;
    level.bc->lvlName = "Benchmark Tower";
    level.bc->userName = "bench";
    for (auto _ : state) level.bc->SaveMap(nullptr);
    const std::string path =
        vantorra::LevelStore::LevelFilePath(vantorra::LevelStore::SaveFolder(), "Benchmark Tower");
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_SaveLevel)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Log::SetStderrEnabled(false);
    engine::WindowOptions options;
    options.hidden = true;
    options.highDpi = false;
    std::unique_ptr<engine::Window> window = engine::Window::Open(options);
    g_window = window.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_window = nullptr;
    return 0;
}
