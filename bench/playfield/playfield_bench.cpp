// Saving and loading a large playfield through the level writer and reader: 100,000 cells over
// the 22 tilemap layers and 2,000 placed objects.
//   build-release/bench/playfield/playfield_bench
// BM_SaveMap: walk the layers and objects, write the level file.
// BM_LoadMap: read and parse the file, fill the cleared layers, clone the objects, portal exits
//   and finish line, and build the tilemap colliders of the gameplay layers (as the first physics
//   step of a level run would).
// BM_LoadMapWithoutColliders: the same without the collider build.
// BM_ReadAndParseFile and BM_SerialiseAndWriteFile: the level file part alone of a load and of a
//   save (levels/level_file.h, levels/level_store.h), to tell it from the playfield part.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/paths.h"
#include "engine/tilemap.h"
#include "engine/tilemap_collider.h"
#include "engine/world.h"
#include "levels/level_data.h"
#include "levels/level_file.h"
#include "levels/level_store.h"
#include "levels/tilemap_manager.h"
#include "levels/trigger_settings.h"

namespace {

using engine::GameObject;
using vantorra::TilemapManager;

constexpr int kCells = 100000;
constexpr int kObjects = 2000;
constexpr const char* kLevelName = "Benchmark Tower";

// A small repeatable generator. Each instance starts from the same seed, so every Playfield gets
// the same content, and Paint and Place, which each create their own, do not shift one another's
// sequence when one of them changes.
class Lcg {
   public:
    uint32_t Next() {
        seed_ = seed_ * 1664525u + 1013904223u;
        return seed_ >> 8;
    }

   private:
    uint32_t seed_ = 12345;
};

// A level scene as the editor has it: a Grid with the 22 layers (colliders on the ten gameplay
// layers and the line layer), the object holder, the catalogues and templates.
class Playfield {
   public:
    // Builds the whole scene in an order that matters: the data folder first, so that saves land
    // in it, then the layers, tiles and templates, and last Paint and Place, which draw on all of
    // these.
    Playfield() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorra-playfield-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so `pattern` holds the real folder name
        // afterwards. Each Playfield thus has a folder of its own.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
        folder_ = pattern;
        ::setenv("VANTORRA_DATA_DIR", folder_.c_str(), 1);
        engine::paths::ResetForTests();
        TilemapManager::ResetForTests();

        auto* grid = world_.CreateGameObject("Grid");
        grid->AddComponent<engine::Grid>();
        // layers_ keeps the order of kLevelLayers, and Paint relies on indices 0 to 9 being the
        // gameplay layers. colliders_ holds only some of the layers, so its indices do not match
        // beyond those ten.
        for (size_t i = 0; i < vantorra::kLevelLayers.size(); ++i) {
            auto* layer =
                world_.CreateGameObject(std::string(vantorra::kLevelLayers[i].sceneName), grid->transform());
            layers_.push_back(layer->AddComponent<engine::Tilemap>());
            if (i < 10 || vantorra::kLevelLayers[i].sceneName == "Mode6Line")
                colliders_.push_back(layer->AddComponent<engine::TilemapCollider2D>());
        }
        holder_ = world_.CreateGameObject("StuffHolder");

        const char* tileNames[] = {"Platform", "PlatformCorner", "Spike", "LavaBlock",
                                   "Glass",    "BackStar",       "Line",  "Light"};
        for (const char* name : tileNames) {
            auto tile = std::make_unique<engine::TileBase>();
            tile->name = name;
            tile->colliderType = engine::TileColliderType::Grid;
            // The catalogue keeps a plain pointer while tiles_ owns the tile. The pointer has to
            // be taken before the move below; it stays valid when tiles_ grows, since only the
            // unique_ptrs move.
            tileCatalogue_.push_back({name, name, vantorra::Category::Platforms, tile.get()});
            tiles_.push_back(std::move(tile));
        }
        // The components go on the "Trigger" child that MakeTemplate returns, not on the
        // template's root. The Freezer has no settings component, so it stands for objects with
        // nothing extra to save.
        MakeTemplate("Zoomer")->AddComponent<vantorra::Zoomer>();
        MakeTemplate("ColorChanger")->AddComponent<vantorra::ColorChanger>();
        MakeTemplate("SwitcherLights")->AddComponent<vantorra::SwitcherLights>();
        MakeTemplate("Rotator")->AddComponent<vantorra::Rotator>();
        MakeTemplate("Portal")->AddComponent<vantorra::Portal>();
        MakeTemplate("Freezer");
        // The exit and the finish line stay out of objectCatalogue_ and templates_: Place never
        // picks them at random, and LoadMap receives them as separate arguments.
        portalExit_ = world_.CreateTemplate("PortalExit");
        world_.CreateGameObject("Trigger", portalExit_->transform());
        finishLine_ = world_.CreateTemplate("FinishLine");

        Paint();
        Place();
    }

    // This body runs before the members are destroyed, so the world still exists here. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    ~Playfield() {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
        ::unsetenv("VANTORRA_DATA_DIR");
        engine::paths::ResetForTests();
        TilemapManager::ResetForTests();
    }

    // Passes the catalogues and the level's settings but no layers or placed objects; SaveMap gets
    // those from the scene by itself.
    void Save() {
        TilemapManager::SaveMap(kLevelName, "100000 cells, 2000 objects", 4, "Track 3", 5210.5f,
                                {0.125f, 0.25f, 0.375f, 1.0f}, tileCatalogue_, objectCatalogue_, 2, nullptr,
                                "bench");
    }

    void Load() {
        TilemapManager::LoadMap(TilemapManager::SAVE_FOLDER(), kLevelName, tileCatalogue_, objectCatalogue_,
                                allStuff_, finishLine_, portalExit_);
    }

    // Back to an empty playfield, as the level run has it before it loads: cleared layers (with
    // their colliders torn down) and no placed objects, exits or finish line.
    void Clear() {
        TilemapManager::ClearMap(layers_);
        // Portal exits are not children of the holder, so the loop over its children below would
        // miss them and they are found by name instead. The template check spares the originals,
        // which the next load clones again.
        for (GameObject* object : world_.objects())
            if (!object->IsTemplate() &&
                (object->name == "PortalExit(Clone)" || object->name == "FinishLine(Clone)"))
                world_.Destroy(object);
        for (engine::Transform* child : holder_->transform()->children()) world_.Destroy(child->gameObject());
        allStuff_.clear();
        // The step has zero length, so the playfield is brought up to date without game time
        // passing. The sync after it takes down the old colliders here, otherwise that work would
        // fall into the next timed sync.
        world_.Step(0.0);
        engine::Physics2D::SyncTransforms();
    }

    size_t CellCount() const {
        size_t cells = 0;
        for (const engine::Tilemap* map : layers_) cells += map->tileCount();
        return cells;
    }
    // Counts direct children of the holder only, so portal exits and the finish line are not
    // included.
    size_t ObjectCount() const { return static_cast<size_t>(holder_->transform()->childCount()); }
    // Layers without a collider add nothing, so this number covers fewer layers than CellCount
    // does.
    size_t ColliderShapes() const {
        size_t shapes = 0;
        for (const engine::TilemapCollider2D* collider : colliders_) shapes += collider->shapeCount();
        return shapes;
    }
    // The path depends on the data folder set by the constructor, so it is meaningful only while a
    // Playfield exists.
    static std::string FilePath() { return TilemapManager::SAVE_FOLDER() + kLevelName + ".json"; }
    // Needs an earlier Save: file_size throws when the file does not exist.
    uintmax_t FileBytes() const { return std::filesystem::file_size(FilePath()); }

   private:
    // "Trigger" must be created first, because Place reaches it as child 0 of each clone. The
    // template is registered both for placing and in the catalogue used by saving and loading.
    GameObject* MakeTemplate(const std::string& name) {
        GameObject* tpl = world_.CreateTemplate(name);
        GameObject* trigger = world_.CreateGameObject("Trigger", tpl->transform());
        world_.CreateGameObject("Glow", tpl->transform());
        templates_.push_back(tpl);
        objectCatalogue_.push_back({name, vantorra::ObjType::OtherStuff, tpl});
        return trigger;
    }

    // Horizontal runs of 1 to 8 cells in a course 40 cells wide: most on the gameplay layers, the
    // rest spread over backgrounds, foregrounds, the line and the lights. A few cells are tinted,
    // turned or flipped.
    void Paint() {
        Lcg random;
        // One set of occupied cells per layer. A cell that is already taken is skipped and not
        // counted, so the loop ends with exactly kCells distinct cells.
        std::vector<std::set<std::pair<int, int>>> taken(layers_.size());
        int painted = 0;
        while (painted < kCells) {
            uint32_t r = random.Next();
            // Three draws in four go to gameplay layers 0 to 9, the others to layers 10 to 21. For
            // example r = 7 gives layer 7, while r = 20 is divisible by 4 and gives 10 + 1 = 11.
            size_t layer = r % 4 != 0 ? r % 10 : 10 + (r >> 4) % 12;
            int length = 1 + static_cast<int>((r >> 8) % 8);
            int x0 = static_cast<int>((r >> 12) % 40) - 20;
            int y = static_cast<int>(random.Next() % 4000);
            const engine::TileBase* tile = tiles_[(r >> 20) % tiles_.size()].get();
            std::vector<engine::TileChangeData> run;
            // A run is cut at the right edge and when the total is reached: starting at x0 = 17
            // with length 6, it paints 17, 18 and 19 only.
            for (int x = x0; x < x0 + length && x < 20 && painted < kCells; ++x) {
                if (!taken[layer].insert({x, y}).second) continue;
                engine::TileChangeData change{
                    {x, y, 0}, tile, engine::Color::white(), engine::Matrix4x4::identity()};
                // Of the 20 values, 0 to 2 tint the cell with red 0, 0.25 or 0.5, 3 turns it and 4
                // mirrors it, so about a quarter of the cells differ from the plain look.
                uint32_t look = random.Next() % 20;
                if (look < 3) change.color = {static_cast<float>(look) / 4.0f, 0.5f, 0.25f, 1.0f};
                if (look == 3) change.transform = engine::Matrix4x4::TRS({}, 90.0f, {1, 1, 1});
                if (look == 4) change.transform = engine::Matrix4x4::TRS({}, 0.0f, {-1, 1, 1});
                run.push_back(change);
                ++painted;
            }
            layers_[layer]->SetTiles(run);
        }
    }

    void Place() {
        Lcg random;
        for (int i = 0; i < kObjects; ++i) {
            uint32_t r = random.Next();
            GameObject* tpl = templates_[r % templates_.size()];
            // x runs from -20 to 19.99 and y from 0 to 3998, which keeps the objects within the
            // area that Paint covers.
            engine::Vector3 at{static_cast<float>(r % 4000) / 100.0f - 20.0f, static_cast<float>(i) * 2.0f,
                               0.0f};
            GameObject* placed = world_.Instantiate(tpl, at, static_cast<float>((r >> 4) % 4) * 90.0f);
            // Being under the holder is what lets ObjectCount and Clear find the object.
            placed->transform()->SetParent(holder_->transform(), true);
            GameObject* trigger = placed->transform()->GetChild(0)->gameObject();
            // GetComponent yields null when the trigger has no such component, so each object
            // takes at most one of these branches.
            if (auto* zoomer = trigger->GetComponent<vantorra::Zoomer>()) zoomer->ZoomMagnitude = 6.5f;
            if (auto* changer = trigger->GetComponent<vantorra::ColorChanger>()) changer->changeTint = true;
            // The exit is placed 12 units above its portal and is not moved under the holder,
            // which is why Clear looks for it separately.
            if (auto* portal = trigger->GetComponent<vantorra::Portal>())
                portal->endPortal =
                    world_.Instantiate(portalExit_, at + engine::Vector3{0.0f, 12.0f, 0.0f}, 0.0f);
        }
    }

    std::string folder_;
    engine::World world_;
    std::vector<engine::Tilemap*> layers_;
    std::vector<engine::TilemapCollider2D*> colliders_;
    GameObject* holder_ = nullptr;
    std::vector<std::unique_ptr<engine::TileBase>> tiles_;
    std::vector<vantorra::BuildingObjectBase> tileCatalogue_;
    std::vector<vantorra::ObjBase> objectCatalogue_;
    std::vector<GameObject*> templates_;
    GameObject* portalExit_ = nullptr;
    GameObject* finishLine_ = nullptr;
    std::vector<engine::Ref<GameObject>> allStuff_;
};

// Call it after the level has been saved, since the file size is read from disk.
void SetCounters(benchmark::State& state, const Playfield& playfield) {
    state.counters["cells"] = static_cast<double>(playfield.CellCount());
    state.counters["objects"] = static_cast<double>(playfield.ObjectCount());
    state.counters["file_bytes"] = static_cast<double>(playfield.FileBytes());
    state.counters["shapes"] = static_cast<double>(playfield.ColliderShapes());
}

void BM_SaveMap(benchmark::State& state) {
    Playfield playfield;
    for (auto _ : state) playfield.Save();
    SetCounters(state, playfield);
}
BENCHMARK(BM_SaveMap)->Unit(benchmark::kMillisecond);

// The file is written once, before timing. Every pass then starts from an empty playfield, the
// first one too, as the constructor has already painted and placed everything. The clearing is
// kept out of the measured time.
void LoadBenchmark(benchmark::State& state, bool buildColliders) {
    Playfield playfield;
    playfield.Save();
    for (auto _ : state) {
        state.PauseTiming();
        playfield.Clear();
        state.ResumeTiming();
        playfield.Load();
        // This sync builds the colliders inside the timed part. Without it, no sync is timed, and
        // the next one is the untimed call in Clear.
        if (buildColliders) engine::Physics2D::SyncTransforms();
    }
    SetCounters(state, playfield);
}

void BM_LoadMap(benchmark::State& state) { LoadBenchmark(state, true); }
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMillisecond);

void BM_LoadMapWithoutColliders(benchmark::State& state) { LoadBenchmark(state, false); }
BENCHMARK(BM_LoadMapWithoutColliders)->Unit(benchmark::kMillisecond);

// The Playfield only supplies the file and the counters; the loop itself leaves the scene alone.
// Both the text and the parsed level are temporaries, so freeing them is timed as well.
void BM_ReadAndParseFile(benchmark::State& state) {
    Playfield playfield;
    playfield.Save();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            vantorra::ReadLevelJson(vantorra::LevelStore::ReadLevelText(Playfield::FilePath())));
    SetCounters(state, playfield);
}
BENCHMARK(BM_ReadAndParseFile)->Unit(benchmark::kMillisecond);

void BM_SerialiseAndWriteFile(benchmark::State& state) {
    Playfield playfield;
    playfield.Save();
    // Parsed once before the loop, so that only turning the level into text and writing it are
    // timed. Each pass writes to the same path the level was read from.
    const vantorra::LevelData level =
        vantorra::ReadLevelJson(vantorra::LevelStore::ReadLevelText(Playfield::FilePath()));
    for (auto _ : state)
        vantorra::LevelStore::WriteLevelText(Playfield::FilePath(), vantorra::WriteLevelJson(level));
    SetCounters(state, playfield);
}
BENCHMARK(BM_SerialiseAndWriteFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
