// The level reader: layers, objects with their settings, portal exits and the finish line come
// back from a written file; a file that cannot be read or parsed changes nothing; what the
// catalogues lack, and lists of unequal length, are skipped and logged.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>

#include "engine/log.h"
#include "levels/level_file.h"
#include "levels/tilemap_manager.h"
#include "levels/trigger_settings.h"
#include "playfield_scene.h"

namespace vantorra::testing {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Matrix4x4;
using engine::TileChangeData;
using engine::Vector3;

// Even with 0 degrees and no x offset the result differs from the identity, because of the y
// offset and the mirrored y scale. A transform lost on the way therefore shows up in every use.
Matrix4x4 Brush(float degrees, float offsetX) {
    return Matrix4x4::TRS({offsetX, 0.25f, 0}, degrees, {1, -1, 1});
}

// A playfield with a little of everything: on several layers (the three layers "Background 1" to
// "Background 3" included) locked and free tiles with stored colours and transforms in rows across
// chunks; under the holder one object of each kind with settings that differ from the defaults.
class PlayfieldContent : public PlayfieldTest {
   protected:
    // Layer number i gets a block at (i, 0), a spike at (-40, i) and a star at (35, -3 - i), so no
    // two layers have the same cells. For "Lava", i is 1: its block lies at (1, 0) with red
    // 0.1/11. A layer restored into another one would be noticed.
    void PaintLayers() {
        const char* painted[] = {"Platforms",    "Lava",         "LavaTiles",    "Platforms2",
                                 "Background 1", "Background 2", "Background 3", "Background 5",
                                 "Foreground 4", "Mode6Line",    "PlayerLights"};
        int layerIndex = 0;
        for (const char* name : painted) {
            auto shift = static_cast<float>(layerIndex);
            std::vector<TileChangeData> changes = {
                {{layerIndex, 0, 0}, &block, {0.1f * shift / 11.0f, 0.2f, 0.3f, 0.4f}, Brush(90.0f, 0.5f)},
                {{-40, layerIndex, 0}, &spike, Color::white(), Matrix4x4::identity()},
                {{35, -3 - layerIndex, 0}, &star, {1.0f, 0.0f, shift / 16.0f, 1.0f}, Brush(180.0f, -0.25f)},
            };
            Layer(name)->SetTiles(changes);
            ++layerIndex;
        }
    }

    // The order of placement matters: the tests find the restored objects by index, from Zoomer at
    // 0 to Plain at 5. The zoomer and the portal exit have a z other than 0 on purpose, since the
    // file does not keep it.
    void PlaceObjects() {
        auto* zoomer = SettingsOf(Place("Zoomer", {1.5f, 2.0f, 4.0f}, 90.0f))->GetComponent<Zoomer>();
        zoomer->ZoomMagnitude = 6.5f;
        zoomer->zoomLerpTime = 0.25f;
        zoomer->backToDefault = true;
        auto* changer = SettingsOf(Place("ColorChanger", {-3.0f, 8.5f, 0.0f}))->GetComponent<ColorChanger>();
        changer->colorForBackground = {0.2f, 0.1f, 0.7f, 0.5f};
        changer->colorForTint = {0.9f, 0.8f, 0.1f, 1.0f};
        changer->time = 1.25f;
        changer->changeTint = true;
        SettingsOf(Place("Switcher", {0.0f, 12.0f, 0.0f}, 180.0f))
            ->GetComponent<SwitcherLights>()
            ->switchLeft = true;
        auto* rotator = SettingsOf(Place("Rotator", {2.0f, 20.0f, 0.0f}, -45.0f))->GetComponent<Rotator>();
        rotator->RotateMagnitude = 30.0f;
        rotator->rotateLerpTime = 0.75f;
        auto* portal = SettingsOf(Place("Portal", {4.0f, 30.0f, 0.0f}))->GetComponent<Portal>();
        // The exit is made apart from the holder and only the portal refers to it. Removing the
        // placed objects is therefore not relied on to remove the exit.
        portal->endPortal = world.Instantiate(portalExit, {-6.5f, 44.0f, 2.0f}, 0.0f);
        Place("Plain", {0.5f, 50.0f, 0.0f});
    }
};

TEST_F(PlayfieldContent, TilesComeBackIdenticalOnEveryLayer) {
    PaintLayers();
    // The snapshot is taken before the layers are cleared; it is the only record of what the
    // reader has to bring back.
    SceneSnapshot before = Snapshot();
    Save("Tiles");
    TilemapManager::ClearMap(AllLayers());
    // Without this check the comparison could pass on tiles that were never cleared.
    EXPECT_EQ(Layer("Background 1")->tileCount(), 0u);

    Load("Tiles");
    SceneSnapshot after = Snapshot();
    // The loop covers all layers of the format, not just the painted ones, so tiles that turn up
    // in a layer that was empty also fail the test.
    for (const LevelLayer& layer : kLevelLayers) {
        std::string name(layer.sceneName);
        EXPECT_EQ(after.cells[name], before.cells[name]) << name;
    }
    // The locked tile took the stored colour and transform, not its own.
    EXPECT_EQ(Layer("Lava")->GetColor({1, 0, 0}), Color(0.1f / 11.0f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(Layer("Lava")->GetTransformMatrix({1, 0, 0}), Brush(90.0f, 0.5f));
}

TEST_F(PlayfieldTest, StoredCellsOverwriteWhatTheyNameAndLeaveTheRestAlone) {
    LevelData level;
    level.name = "Three";
    // The five lists are read in parallel: entry 2 is a "Block" at (2, 5) in half-transparent
    // blue, turned by 270 degrees.
    level.platformsTiles = {"Block", "Spike", "Block"};
    level.platformsPoses_x = {0, 1, 2};
    level.platformsPoses_y = {0, 0, 5};
    level.platformsColor = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0.5f}};
    level.platformsTransform = {Brush(90.0f, 0.0f), Matrix4x4::identity(), Brush(270.0f, 0.125f)};
    WriteSaved(level);
    engine::Tilemap* platforms = Layer("Platforms");
    platforms->SetTile({1, 0, 0}, &star);   // overwritten by the file
    platforms->SetTile({-7, 3, 0}, &star);  // not named by the file: kept

    Load("Three");
    // Three cells come from the file and one was there before. The star at (1, 0) is replaced by a
    // spike and so is not counted twice.
    EXPECT_EQ(platforms->tileCount(), 4u);
    EXPECT_EQ(platforms->GetCell({0, 0, 0}).tile, &block);
    EXPECT_EQ(platforms->GetColor({0, 0, 0}), Color(1, 0, 0, 1));
    EXPECT_EQ(platforms->GetTransformMatrix({0, 0, 0}), Brush(90.0f, 0.0f));
    EXPECT_EQ(platforms->GetTile({1, 0, 0}), &spike);
    EXPECT_EQ(platforms->GetColor({1, 0, 0}), Color(0, 1, 0, 1));
    EXPECT_EQ(platforms->GetColor({2, 5, 0}), Color(0, 0, 1, 0.5f));
    EXPECT_EQ(platforms->GetTransformMatrix({2, 5, 0}), Brush(270.0f, 0.125f));
    EXPECT_EQ(platforms->GetTile({-7, 3, 0}), &star);
}

TEST_F(PlayfieldContent, ObjectsComeBackUnderTheHolderWithTheirSettings) {
    PlaceObjects();
    // The old exit is looked up while it is the only one, and destroyed separately below. If it
    // stayed, the later check for exactly one exit would fail even with a correct load.
    GameObject* oldExit = ObjectsNamed("PortalExit(Clone)").at(0);
    Save("Objects");
    RemovePlacedObjects();
    world.Destroy(oldExit);
    Frames(1);
    ASSERT_EQ(holder->transform()->childCount(), 0);

    Load("Objects");
    ASSERT_EQ(allStuff.size(), 6u);
    // The three arrays and allStuff share one index, which is the order of placement. The same
    // index must be the sibling index under the holder, so a load that reorders objects fails.
    const char* names[] = {"Zoomer(Clone)",  "ColorChanger(Clone)", "Switcher(Clone)",
                           "Rotator(Clone)", "Portal(Clone)",       "Plain(Clone)"};
    const Vector3 positions[] = {{1.5f, 2.0f, 0.0f},  {-3.0f, 8.5f, 0.0f}, {0.0f, 12.0f, 0.0f},
                                 {2.0f, 20.0f, 0.0f}, {4.0f, 30.0f, 0.0f}, {0.5f, 50.0f, 0.0f}};
    const float rotations[] = {90.0f, 0.0f, 180.0f, -45.0f, 0.0f, 0.0f};
    for (size_t i = 0; i < allStuff.size(); ++i) {
        SCOPED_TRACE(names[i]);
        GameObject* placed = allStuff[i].get();
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->name, names[i]);
        EXPECT_EQ(placed->transform()->parent(), holder->transform());
        EXPECT_EQ(placed->transform()->GetSiblingIndex(), static_cast<int>(i));
        EXPECT_EQ(placed->transform()->position(), positions[i]);  // Z is not stored: back at 0
        EXPECT_FLOAT_EQ(placed->transform()->eulerZ(), rotations[i]);
    }
    auto* zoomer = SettingsOf(allStuff[0].get())->GetComponent<Zoomer>();
    EXPECT_EQ(zoomer->ZoomMagnitude, 6.5f);
    EXPECT_EQ(zoomer->zoomLerpTime, 0.25f);
    EXPECT_TRUE(zoomer->backToDefault);
    auto* changer = SettingsOf(allStuff[1].get())->GetComponent<ColorChanger>();
    EXPECT_EQ(changer->colorForBackground, Color(0.2f, 0.1f, 0.7f, 0.5f));
    EXPECT_EQ(changer->colorForTint, Color(0.9f, 0.8f, 0.1f, 1.0f));
    EXPECT_EQ(changer->time, 1.25f);
    // The two flags differ on purpose: PlaceObjects set only changeTint, so a reader that mixes
    // them up is caught here.
    EXPECT_FALSE(changer->changeColor);
    EXPECT_TRUE(changer->changeTint);
    EXPECT_TRUE(SettingsOf(allStuff[2].get())->GetComponent<SwitcherLights>()->switchLeft);
    auto* rotator = SettingsOf(allStuff[3].get())->GetComponent<Rotator>();
    EXPECT_EQ(rotator->RotateMagnitude, 30.0f);
    EXPECT_EQ(rotator->rotateLerpTime, 0.75f);

    // The portal has a fresh exit at the stored place, at the scene's top level.
    GameObject* exit = SettingsOf(allStuff[4].get())->GetComponent<Portal>()->endPortal.get();
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->name, "PortalExit(Clone)");
    EXPECT_EQ(exit->transform()->position(), Vector3(-6.5f, 44.0f, 0.0f));
    EXPECT_EQ(exit->transform()->parent(), nullptr);
    EXPECT_EQ(ObjectsNamed("PortalExit(Clone)").size(), 1u);

    // The finish line: the given object's x and z, the level's height, not under the holder.
    std::vector<GameObject*> finish = ObjectsNamed("FinishLine(Clone)");
    ASSERT_EQ(finish.size(), 1u);
    EXPECT_EQ(finish[0]->transform()->position(), Vector3(3.5f, 250.0f, 7.0f));
    EXPECT_EQ(finish[0]->transform()->parent(), nullptr);
    // The finish line must not be in the list of placed objects, or it would be treated as part of
    // the level's own objects.
    for (const auto& ref : allStuff) EXPECT_NE(ref.get(), finish[0]);
}

TEST_F(PlayfieldContent, ALoadedLevelSavesToTheSameText) {
    PaintLayers();
    PlaceObjects();
    Save("Again");
    std::string written = ReadFile(SavedPath("Again"));
    TilemapManager::ClearMap(AllLayers());
    RemovePlacedObjects();

    Load("Again");
    Save("Again");
    // Equal text means that order, number formatting and settings all survive. It also matters to
    // the player's progress: the keys contain the text length, so a changed length would give the
    // level new keys.
    EXPECT_EQ(ReadFile(SavedPath("Again")), written);
}

TEST_F(PlayfieldContent, LoadingTwiceWithoutClearingDoublesObjectsAndTheFinishLine) {
    PlaceObjects();
    Layer("Platforms")->SetTile({0, 0, 0}, &block);
    Save("Double");
    RemovePlacedObjects();
    Load("Double");
    Load("Double");
    // Each load adds its six objects to the list and the holder, giving 12, and one more finish
    // line. Tiles do not double, because the second load writes the same cell again. Callers who
    // want a clean scene must clear it themselves.
    EXPECT_EQ(allStuff.size(), 12u);
    EXPECT_EQ(holder->transform()->childCount(), 12);
    EXPECT_EQ(ObjectsNamed("FinishLine(Clone)").size(), 2u);
    EXPECT_EQ(Layer("Platforms")->tileCount(), 1u);
}

// A file the reader cannot take, and how to make it from a valid level text.
struct BrokenFileCase {
    // The label also becomes the last part of the test's name, so it may hold only letters, digits
    // and underscores and must be unique.
    const char* label;
    std::function<std::optional<std::string>(const std::string& valid)> make;  // nullopt: no file
    // GoogleTest finds this function by argument lookup and prints the label instead of the raw
    // bytes of the case.
    friend void PrintTo(const BrokenFileCase& c, std::ostream* out) { *out << c.label; }
};

// Takes the painting and placing helpers from the fixture and the case from GetParam(), so each
// broken file meets the same full scene.
class BrokenFile : public PlayfieldContent, public ::testing::WithParamInterface<BrokenFileCase> {};

// Replaces the first match only. It throws when the text is not found, because a case that
// silently kept the valid text would not test a broken file.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
    size_t at = text.find(from);
    if (at == std::string::npos) throw std::invalid_argument("no " + std::string(from) + " in the text");
    return text.replace(at, from.size(), to);
}

TEST_P(BrokenFile, LeavesTheSceneExactlyAsItWas) {
    // A valid level with cells and objects, whose damage sits after all the layers.
    PaintLayers();
    PlaceObjects();
    Save("Source");
    std::string valid = ReadFile(SavedPath("Source"));
    // The intact file is removed once its text is in memory, so the load has only the damaged
    // file, or none at all, to work with.
    std::remove(SavedPath("Source").c_str());
    std::optional<std::string> broken = GetParam().make(valid);
    if (broken) WriteFile(SavedPath("Broken"), *broken);

    // The scene as a caller leaves it: other tiles, placed objects and a list that holds them.
    TilemapManager::ClearMap(AllLayers());
    Layer("Platforms")->SetTile({9, 9, 0}, &star);
    Layer("Background 2")->SetTile({-1, 4, 0}, &block);
    // The objects placed before the save are still under the holder. They are put in the list
    // here, so the load starts from a list that is not empty and any change to it can be seen.
    for (engine::Transform* child : holder->transform()->children())
        allStuff.emplace_back(child->gameObject());
    // From here on the scene differs from the file's contents: the layers hold two other tiles. A
    // load that applied even one layer before failing would alter the snapshot.
    SceneSnapshot before = Snapshot();

    EXPECT_THROW(Load("Broken"), LevelFileError);
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(ObjectsNamed("FinishLine(Clone)").size(), 0u);
}

// The cases go from no file and no text, through JSON that breaks off or is not an object, to
// single bad values in otherwise valid records. The truncated text loses its last 40 bytes and
// with them the closing brace.
INSTANTIATE_TEST_SUITE_P(
    Playfield, BrokenFile,
    ::testing::Values(
        BrokenFileCase{"Missing", [](const std::string&) { return std::optional<std::string>(); }},
        BrokenFileCase{"Empty", [](const std::string&) { return std::optional<std::string>(""); }},
        BrokenFileCase{
            "Truncated",
            [](const std::string& valid) { return std::optional(valid.substr(0, valid.size() - 40)); }},
        BrokenFileCase{"NotAnObject",
                       [](const std::string&) { return std::optional<std::string>("[1, 2]"); }},
        BrokenFileCase{"WrongTypeInTheLastColumn",
                       [](const std::string& valid) {
                           // The string goes in as the first entry of a number column, leaving the
                           // JSON itself well-formed. Only a type check of each entry can find it.
                           return std::optional(Replaced(valid, "\"objPortalEndPos_y\": [",
                                                         "\"objPortalEndPos_y\": [\"up\","));
                       }},
        BrokenFileCase{"BeyondFloatRange",
                       [](const std::string& valid) {
                           // 1e39 is a valid JSON number and fits a double, but the largest float
                           // is about 3.4e38. It must be refused rather than turned into infinity.
                           return std::optional(Replaced(valid, "\"objPos_y\": [", "\"objPos_y\": [1e39,"));
                       }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PlayfieldTest, AnInvalidLevelNameIsRefusedBeforeAnythingChanges) {
    Layer("Platforms")->SetTile({2, 2, 0}, &star);
    SceneSnapshot before = Snapshot();
    EXPECT_THROW(Load("../Broken"), LevelFileError);
    EXPECT_TRUE(Snapshot() == before);
}

// Appends one object to all 17 columns: at (1, row number), zoom magnitude 3, rotate magnitude 7.
void AppendObjectRow(LevelData& level, const std::string& name) {
    PlacedObject object;
    object.name = name;
    object.x = 1.0f;
    // The size is read before the object is added, so the first row gets y = 1, the second y = 2.
    // Tests use this to tell which rows were loaded.
    object.y = static_cast<float>(level.obj.size() + 1);
    object.zoomMagnitude = 3.0f;
    object.rotateMagnitude = 7.0f;
    AppendObject(level, object);
}

TEST_F(PlayfieldTest, WhatTheCataloguesLackIsSkippedAndLoggedOncePerTileName) {
    LevelData level;
    level.name = "Lacking";
    // Of the six cells only x = 0 and x = 3 name known tiles. "Ghost" appears three times here and
    // once more in PlayerLights, yet must be logged only once for the whole load.
    level.platformsTiles = {"Block", "Ghost", "Ghost", "Spike", "Phantom", "Ghost"};
    level.platformsPoses_x = {0, 1, 2, 3, 4, 5};
    level.platformsPoses_y.assign(6, 0);
    level.platformsColor.assign(6, Color::white());
    level.platformsTransform.assign(6, Matrix4x4::identity());
    level.PlayerLightsTiles = {"Ghost"};
    level.PlayerLightsPoses_x = {0};
    level.PlayerLightsPoses_y = {0};
    level.PlayerLightsColor = {Color::white()};
    level.PlayerLightsTransform = {Matrix4x4::identity()};
    // Only the first name leads to an object. "Unicorn" is in no catalogue, "Zoomer" lacks the
    // "(Clone)" ending, and the rotator's entry is taken out of the catalogue below.
    for (const char* name : {"Zoomer(Clone)", "Unicorn(Clone)", "Zoomer", "Rotator(Clone)"})
        AppendObjectRow(level, name);
    WriteSaved(level);
    Layer("Platforms")->SetTile({1, 0, 0}, &star);  // a "Ghost" cell: kept, not erased
    // The object catalogue lacks the rotator.
    std::erase_if(objectCatalogue, [](const ObjBase& entry) { return entry.name == "Rotator"; });
    // The log is emptied just before the load, so the exact counts below are not disturbed by
    // earlier messages.
    engine::Log::ClearEntries();

    Load("Lacking");
    engine::Tilemap* platforms = Layer("Platforms");
    // The three tiles are the block, the spike and the star that was there before: an unknown tile
    // name leaves its cell alone instead of clearing it.
    EXPECT_EQ(platforms->tileCount(), 3u);
    EXPECT_EQ(platforms->GetTile({0, 0, 0}), &block);
    EXPECT_EQ(platforms->GetTile({1, 0, 0}), &star);
    EXPECT_EQ(platforms->GetTile({3, 0, 0}), &spike);
    EXPECT_EQ(Layer("PlayerLights")->tileCount(), 0u);
    EXPECT_EQ(engine::Log::Count("\"Ghost\""), 1u);
    EXPECT_EQ(engine::Log::Count("\"Phantom\""), 1u);
    ASSERT_EQ(allStuff.size(), 1u);
    EXPECT_EQ(allStuff[0]->name, "Zoomer(Clone)");
    // The skipped rows must not shift the settings: the one object left still gets the zoom
    // magnitude from its own row.
    EXPECT_EQ(SettingsOf(allStuff[0].get())->GetComponent<Zoomer>()->ZoomMagnitude, 3.0f);
}

TEST_F(PlayfieldTest, ListsOfUnequalLengthAreReadUpToTheShortest) {
    LevelData level;
    level.name = "Ragged";
    // The lists have 3, 3, 2, 3 and 4 entries, so the shortest, the y positions, allows two cells:
    // (0, 0) and (1, 0). The third tile has no y and is dropped.
    level.lavaTiles = {"Spike", "Spike", "Spike"};
    level.lavaPoses_x = {0, 1, 2};
    level.lavaPoses_y = {0, 0};
    level.lavaColor.assign(3, Color::white());
    level.lavaTransform.assign(4, Matrix4x4::identity());
    AppendObjectRow(level, "Zoomer(Clone)");
    AppendObjectRow(level, "Zoomer(Clone)");
    AppendObjectRow(level, "Zoomer(Clone)");
    // Two of the three entries are removed, which leaves one complete row across the object
    // columns. Only the first object, at y = 1, is therefore placed.
    level.objZoomLerpTime.pop_back();
    level.objZoomLerpTime.pop_back();
    WriteSaved(level);
    engine::Log::ClearEntries();

    Load("Ragged");
    EXPECT_EQ(Layer("Lava")->tileCount(), 2u);
    EXPECT_FALSE(Layer("Lava")->HasTile({2, 0, 0}));
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "\"Lava\""));
    ASSERT_EQ(allStuff.size(), 1u);
    EXPECT_EQ(allStuff[0]->transform()->position(), Vector3(1.0f, 1.0f, 0.0f));
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "object columns"));
    // Shortened lists do not stop the load: it goes on to place the finish line.
    EXPECT_EQ(ObjectsNamed("FinishLine(Clone)").size(), 1u);
}

TEST_F(PlayfieldTest, ClearMapEmptiesTheListedLayersOnly) {
    Layer("Platforms")->SetTile({0, 0, 0}, &block);
    Layer("Lava")->SetTile({0, 0, 0}, &block);
    Layer("PlayerLights")->SetTile({3, 3, 0}, &star);
    // The null entry stands for a layer that is not there. It must be skipped, and the layer after
    // it must still be cleared.
    std::vector<engine::Tilemap*> some = {Layer("Platforms"), nullptr, Layer("PlayerLights")};
    TilemapManager::ClearMap(some);
    EXPECT_EQ(Layer("Platforms")->tileCount(), 0u);
    // The bounds must shrink back to empty as well, not just the tile count.
    EXPECT_EQ(Layer("Platforms")->cellBounds(), engine::BoundsInt{});
    EXPECT_EQ(Layer("PlayerLights")->tileCount(), 0u);
    EXPECT_EQ(Layer("Lava")->tileCount(), 1u);
}

TEST_F(PlayfieldTest, ASceneWithoutALayerIsRefusedBeforeAnythingChanges) {
    Layer("Platforms")->SetTile({0, 0, 0}, &block);
    Save("Whole");
    // The saved file is good, so it is the scene that makes the load throw. Switching the layer's
    // object off is enough for the layer to count as missing.
    engine::GameObject::Find("Foreground 3")->SetActive(false);
    TilemapManager::ClearMap(AllLayers());
    // Platforms is empty at this point although the file holds a tile for it. If the load wrote
    // any layer before it had found them all, that tile would show up in the comparison.
    SceneSnapshot before = Snapshot();
    EXPECT_THROW(Load("Whole"), std::runtime_error);
    EXPECT_TRUE(Snapshot() == before);
}

}  // namespace
}  // namespace vantorra::testing
