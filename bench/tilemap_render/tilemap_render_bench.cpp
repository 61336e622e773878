// Frame cost of a view full of tiles from a 100,000-tile tilemap, with the null renderer (the
// headless game) and with the OpenGL renderer in an offscreen context (Mesa's software rasteriser
// here, so "real time" includes its rasterising; "CPU" is the main thread's time).
//
//   build/release/bench/tilemap_render/tilemap_render_bench

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/render_system.h"
#include "engine/tilemap.h"
#include "engine/window.h"
#include "engine/world.h"

namespace {

using namespace engine;

constexpr int kSide = 317;  // 317 x 317 = 100,489 tiles

struct Scene {
    std::unique_ptr<World> world;
    Tilemap* map = nullptr;
    Transform* camera = nullptr;
    TileBase tiles[3];
};

// A level-sized layer: 100k cells in three tiles with a few colours; the camera shows about
// 23 x 40 cells (orthographic size 20 in a 540 x 960 window).
std::unique_ptr<Scene> Build(bool gl) {
    auto s = std::make_unique<Scene>();
    Screen::width = 540;
    Screen::height = 960;
    s->world = std::make_unique<World>(WorldOptions{.headless = !gl});
    if (gl) {
        auto renderer = CreateGlRenderSystem();
        if (!renderer) return nullptr;
        s->world->InstallSystem<RenderSystem>(std::move(renderer));
    }
    const char* arts[3] = {"block", "spike", "lava"};
    for (int i = 0; i < 3; ++i) {
        s->tiles[i].name = arts[i];
        s->tiles[i].sprite = MakeSprite(arts[i], arts[i]);
        s->tiles[i].flags = TileFlags::None;
    }
    auto* grid = s->world->CreateGameObject("Grid")->AddComponent<Grid>();
    auto* layer = GameObject::Create("Platforms", grid->transform());
    s->map = layer->AddComponent<Tilemap>();
    layer->AddComponent<TilemapRenderer>();
    std::vector<TileChangeData> changes;
    changes.reserve(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            changes.push_back({{x, y, 0},
                               &s->tiles[(x * 7 + y * 3) % 3],
                               Color{0.3f + 0.7f * static_cast<float>(x % 5) / 4.0f, 0.2f,
                                     1.0f - 0.15f * static_cast<float>(y % 4), 1.0f},
                               Matrix4x4::identity()});
    s->map->SetTiles(changes);
    auto* cam = s->world->CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({150.0f, 20.0f, -10.0f});
    cam->AddComponent<Camera>()->orthographicSize = 20.0f;
    s->camera = cam->transform();
    return s;
}

// One frame per iteration; the camera rises one cell per frame through the level, as a run does.
void RunFrames(benchmark::State& state, Scene& s, bool gl, bool editEveryFrame) {
    int frame = 0;
    for (auto _ : state) {
        float y = 20.0f + static_cast<float>(frame % 250);
        s.camera->SetPosition({150.0f, y, -10.0f});
        if (editEveryFrame) s.map->SetTile({150, static_cast<int>(y), 0}, frame % 2 ? &s.tiles[0] : nullptr);
        s.world->Step(1.0 / 60.0);
        if (gl) glFinish();
        ++frame;
    }
    if (gl) {
        const auto& stats = s.world->System<RenderSystem>().stats();
        state.counters["chunks_drawn"] = stats.chunksDrawn;
        state.counters["quads"] = stats.quads;
        state.counters["draw_calls"] = stats.drawCalls;
    }
    state.counters["tiles"] = static_cast<double>(s.map->tileCount());
}

void BM_NullRenderer(benchmark::State& state) {
    auto s = Build(false);
    RunFrames(state, *s, false, false);
}

Window* g_window = nullptr;

void GlFrames(benchmark::State& state, bool edit) {
    if (!g_window) {
        state.SkipWithError("no GL context");
        return;
    }
    auto s = Build(true);
    if (!s) {
        state.SkipWithError("the GL renderer did not start");
        return;
    }
    RunFrames(state, *s, true, edit);
}
void BM_GlRenderer(benchmark::State& state) { GlFrames(state, false); }
void BM_GlRendererEditingAChunkEachFrame(benchmark::State& state) { GlFrames(state, true); }

BENCHMARK(BM_NullRenderer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlRenderer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlRendererEditingAChunkEachFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Log::SetStderrEnabled(false);
    WindowOptions options;
    options.hidden = true;
    options.highDpi = false;
    std::unique_ptr<Window> window = Window::Open(options);
    g_window = window.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_window = nullptr;
    return 0;
}
