// The built-in levels: the committed files are the generator's output, level files of this game
// that name only catalogue tiles and templates, listed in the built-in list with its titles,
// comments and difficulties, and load through the level reader into a real playfield (and save
// back to the same text). Each is laid out on its music: obstacle rows on the beat, mode switches,
// colour changes and zooms where the music's sections begin. Together they use every control
// mode, every object template, and both layer groups with the environment switch.
#include "builtin_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/audio_assets.h"
#include "content/level_scenes.h"
#include "content/object_templates.h"
#include "content/physics_layers.h"
#include "content/tile_catalogue.h"
#include "engine/game_object.h"
#include "engine/input_script.h"
#include "engine/physics.h"
#include "engine/tilemap.h"
#include "engine/world.h"
#include "levels/level_file.h"
#include "levels/level_store.h"
#include "levels/tilemap_manager.h"
#include "levels/trigger_settings.h"
#include "test_support/files.h"
#include "test_support/temp_data_dir.h"

namespace vantorra::content {
namespace {

using engine::GameObject;
using engine::Vector2;
using test_support::ReadFile;

// The path starts at the source tree, so the working directory does not matter. It ends in a slash
// because some tests append the title and ".input" directly.
const std::string kLevelsFolder = std::string(VANTORRA_SOURCE_DIR) + "/assets/levels/";
// Height units per second. Dividing a height by it gives music time, with height 0 as second 0: y
// 50 is reached after 10 seconds.
constexpr float kMoveSpeed = 5.0f;
constexpr float kTriggerDelay = 0.85f;  // a trigger acts when the player's trigger circle leaves it

std::string FileText(std::string_view title) {
    return ReadFile(LevelStore::LevelFilePath(kLevelsFolder, title));
}

// Keeps the order of the built-in list. The design test depends on that, since it compares each
// level with the one before it.
std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (const LvlItemSO& item : BuiltInLevelItems()) titles.emplace_back(item.Title);
    return titles;
}

// Cuts by length without looking at what it cuts, so callers must pass a name that ends in
// "(Clone)". An 11-character "Zoom(Clone)" gives "Zoom".
std::string TemplateOf(const std::string& objectName) {
    return objectName.substr(0, objectName.size() - std::string("(Clone)").size());
}

// ---------------------------------------------------------------- the files and the list

TEST(BuiltInLevelFiles, AreExactlyWhatTheGeneratorWrites) {
    // Regenerate with vantorra-make-levels after changing content/tools/.
    ASSERT_EQ(levels::LevelRecipes().size(), BuiltInLevelItems().size());
    for (const auto& recipe : levels::LevelRecipes()) {
        SCOPED_TRACE(std::string(recipe.title));
        // Built once per recipe, so the level file and the input script are compared with the
        // results of the same build.
        const levels::BuiltLevel built = recipe.build();
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole files; the scoped
        // trace names the level instead.
        EXPECT_TRUE(FileText(recipe.title) == WriteLevelJson(built.level));
        EXPECT_TRUE(ReadFile(kLevelsFolder + std::string(recipe.title) + ".input") ==
                    levels::ScriptFileText(built));
    }
}

TEST(BuiltInLevelFiles, AreTheLevelsOfTheBuiltInListInItsOrderWithItsHeaders) {
    ReloadBuiltInLevels();
    const std::vector<BuiltInLevel>& levels = BuiltInLevels();
    const auto items = BuiltInLevelItems();
    ASSERT_GE(items.size(), 6u);
    // An ASSERT, because the loop below indexes both lists with the same i.
    ASSERT_EQ(levels.size(), items.size()) << "every built-in level file is a listed level";
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(std::string(items[i].Title));
        EXPECT_EQ(levels[i].title, items[i].Title);
        EXPECT_EQ(levels[i].comment, items[i].Comment);
        EXPECT_EQ(levels[i].difficulty, items[i].Difficulty);
        EXPECT_EQ(levels::LevelRecipes()[i].title, items[i].Title) << "the generators in the list's order";
        const std::string text = FileText(items[i].Title);
        const LevelData level = ReadLevelJson(text);
        EXPECT_EQ(WriteLevelJson(level), text);  // the writer's own layout, byte for byte
        // An empty description means no mismatch. Later tests walk names, positions and colours
        // with one shared index, which needs lists of matching length.
        EXPECT_EQ(DescribeListLengthMismatch(level), "");
        EXPECT_EQ(level.name, items[i].Title);
        EXPECT_TRUE(LevelStore::IsValidLevelName(level.name));
        EXPECT_EQ(level.comment, items[i].Comment);
        EXPECT_EQ(level.Difficulty, items[i].Difficulty);
        EXPECT_FALSE(level.comment.empty());
        // Every object lies below the finish line.
        for (float y : level.objPos_y) EXPECT_LT(y, level.endPos);
    }
}

TEST(BuiltInLevelFiles, RiseInDifficultyAndEachHasItsOwnMusic) {
    const auto items = BuiltInLevelItems();
    std::set<std::string> music;
    std::set<double> tempos;
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(std::string(items[i].Title));
        // The first level has no predecessor. Equal neighbours are accepted, so difficulties 1, 2,
        // 2, 3 pass and 1, 3, 2 fail.
        if (i > 0) {
            EXPECT_GE(items[i].Difficulty, items[i - 1].Difficulty);
        }
        const LevelData level = ReadLevelJson(FileText(items[i].Title));
        const MusicTrackInfo* track = FindMusicTrack(level.music);
        ASSERT_NE(track, nullptr) << level.music;
        // insert reports false in second when the value is already in the set, which exposes a
        // track shared with an earlier level. The tempo check works the same way on exact values,
        // so 120 and 120.5 count as different.
        EXPECT_TRUE(music.insert(level.music).second) << "a track of its own";
        EXPECT_TRUE(tempos.insert(track->bpm).second) << "a tempo of its own";
        EXPECT_GE(track->length, 60.0);
        EXPECT_LE(track->length, 150.0);
        // The level ends while its music still plays, before the music's fade.
        EXPECT_LT(level.endPos / kMoveSpeed, track->length - 4.0);
        // At speed 5 this asks for a finish at height 275 or more. A track of exactly 60 seconds
        // therefore leaves a narrow window, since the check above keeps endPos below 280.
        EXPECT_GE(level.endPos / kMoveSpeed, 55.0f);
    }
    EXPECT_EQ(items.front().Difficulty, 1);
    // The pairwise check would accept a flat list, so the last level must also be harder than the
    // second.
    EXPECT_GT(items.back().Difficulty, items[1].Difficulty);
}

TEST(BuiltInLevelFiles, NameOnlyCatalogueTilesAndTemplates) {
    // Declared before the templates so that it outlives them: locals are destroyed in reverse
    // order.
    engine::World world;
    const ObjectTemplates templates = CreateObjectTemplates();
    for (const std::string& title : Titles()) {
        SCOPED_TRACE(title);
        const LevelData level = ReadLevelJson(FileText(title));
        // Each layer entry holds pointers to members of LevelData. The expression
        // level.*layer.tiles reads as level.*(layer.tiles), which lets one loop reach the tile
        // list of each layer.
        for (const LevelLayer& layer : kLevelLayers)
            for (const std::string& tile : level.*layer.tiles)
                ASSERT_NE(FindTileEntryByName(TileCatalogue(), tile), nullptr)
                    << layer.sceneName << ": " << tile;
        // Layers the reader may leave alone stay empty, so the level looks the same either way.
        for (std::string_view untouched : {"Background 1", "Background 2", "Background 3"})
            EXPECT_TRUE((level.*FindLevelLayer(untouched)->tiles).empty()) << untouched;
        for (const std::string& name : level.obj) {
            const bool known =
                std::any_of(templates.objectBaseObjects.begin(), templates.objectBaseObjects.end(),
                            [&](const ObjBase& entry) { return ObjectEntryMatches(entry, name); });
            EXPECT_TRUE(known) << name;
        }
        // Every type 1 freeze also ends.
        EXPECT_EQ(std::count(level.obj.begin(), level.obj.end(),
                             std::string(template_name::kCamFreezer1) + "(Clone)") %
                      2,
                  0);
    }
}

TEST(BuiltInLevelFiles, TogetherUseEveryModeEveryObjectAndBothLayerGroupsWithTheEnvironmentSwitch) {
    std::set<std::string> used;
    bool groupTwo = false, groupTwoWithSwitch = false;
    for (const std::string& title : Titles()) {
        const LevelData level = ReadLevelJson(FileText(title));
        // The suffix is stripped because the designs checked after the loop are listed under their
        // bare template names.
        for (const std::string& name : level.obj) used.insert(TemplateOf(name));
        const bool cells = !level.platforms2Tiles.empty() || !level.playerKillers2Tiles.empty();
        const bool envSwitch = std::count(level.obj.begin(), level.obj.end(),
                                          std::string(template_name::kControlEnvEnabler) + "(Clone)") >= 2;
        groupTwo = groupTwo || cells;
        // All three conditions must hold within one level: cells in the second group, at least two
        // environment switches and killer tiles in the first group. Levels that each meet just
        // some of them do not add up.
        groupTwoWithSwitch = groupTwoWithSwitch || (cells && envSwitch && !level.playerKillersTiles.empty());
        // Tile features go into the same set as the templates, under made-up labels, so that the
        // checks after the loop can look them up in the same way.
        if (!level.mode6LineTiles.empty()) used.insert("Mode6Line tiles");
        if (!level.reflectiveStuffTiles.empty() || !level.reflectiveStuff2Tiles.empty())
            used.insert("mirror tiles");
    }
    for (const ObjectTemplateDesign& design : ObjectTemplateDesigns())
        EXPECT_EQ(used.count(std::string(design.name)), 1u) << design.name << " is in no built-in level";
    for (int mode = 1; mode <= 6; ++mode) EXPECT_EQ(used.count(std::string(SwitcherTemplateName(mode))), 1u);
    EXPECT_EQ(used.count("Mode6Line tiles"), 1u);
    EXPECT_EQ(used.count("mirror tiles"), 1u);
    EXPECT_TRUE(groupTwo);
    EXPECT_TRUE(groupTwoWithSwitch) << "a level swaps the two layer groups with the environment switch";
}

// ---------------------------------------------------------------- on the music

// The lower edges of the obstacle rows: runs of killer cells (either group) and of block cells (the
// platform blocks, not the wall columns) whose cells below are not of the same kind.
std::vector<float> ObstacleRows(const LevelData& level) {
    // Collects one height per horizontal run, layer by layer. The result is not sorted by height,
    // and two separate runs at the same height appear twice; the callers use just the count and
    // the sum.
    std::vector<float> rows;
    for (std::string_view layerName : {"PlayerKillers", "PlayerKillers2", "Platforms", "Platforms2"}) {
        const LevelLayer& layer = *FindLevelLayer(layerName);
        // The prefix matches both "Platforms" and "Platforms2". Those layers are filtered down to
        // block tiles, while the killer layers contribute all their cells.
        const bool platforms = layerName.starts_with("Platforms");
        // Putting y first makes the set iterate height by height and left to right within a
        // height. The run detection below needs that order, as it remembers just one earlier cell.
        std::set<std::pair<int, int>> cells;  // (y, x)
        const auto& names = level.*layer.tiles;
        for (size_t i = 0; i < names.size(); ++i)
            if (!platforms || names[i] == tile_name::kPlatformBlock)
                cells.insert({(level.*layer.posesY)[i], (level.*layer.posesX)[i]});
        // A start value that no real cell follows, so the first lower edge opens a row.
        std::pair<int, int> previous{INT32_MIN, INT32_MIN};
        for (const auto& [y, x] : cells) {
            // A skipped cell does not update previous, so it splits a run. With cells at y 10 for
            // x 0 to 4 and one at y 9, x 2, the result is 9, 10, 10: the lower cell, then x 0 to
            // 1, then x 3 to 4.
            if (cells.count({y - 1, x})) continue;
            // One row per horizontal run of such lower edges.
            if (!(previous.first == y && previous.second == x - 1)) rows.push_back(static_cast<float>(y));
            previous = {y, x};
        }
    }
    return rows;
}

double BeatsFromNearestBeat(double seconds, double beat) {
    const double beats = seconds / beat;
    return std::fabs(beats - std::round(beats));
}

TEST(BuiltInLevelMusic, ObstacleRowsLieOnTheBeat) {
    for (const std::string& title : Titles()) {
        SCOPED_TRACE(title);
        const LevelData level = ReadLevelJson(FileText(title));
        const MusicTrackInfo* track = FindMusicTrack(level.music);
        ASSERT_NE(track, nullptr);
        const std::vector<float> rows = ObstacleRows(level);
        // Guards the division below against an empty list and keeps the mean from resting on a
        // handful of rows.
        ASSERT_GE(rows.size(), 20u);
        double sum = 0.0;
        for (float y : rows) sum += BeatsFromNearestBeat(y / kMoveSpeed, track->SecondsPerBeat());
        const double mean = sum / static_cast<double>(rows.size());
        // Limits the average, so single rows may lie off the beat. Rows spread evenly without
        // regard to the music would average about 0.25.
        EXPECT_LT(mean, 0.1) << "mean distance from the beat, in beats, over " << rows.size() << " rows";
        RecordProperty(title + " mean beat distance", std::to_string(mean));
    }
}

TEST(BuiltInLevelDesign, AskMoreOfThePlayerAlongTheList) {
    // The measure of what a level asks: touches a minute of its script, and obstacle rows a minute.
    std::vector<double> touches, rows;
    for (const std::string& title : Titles()) {
        const LevelData level = ReadLevelJson(FileText(title));
        const engine::InputScript script =
            engine::ParseInputScript(ReadFile(kLevelsFolder + title + ".input"));
        // Rates per minute make levels of different lengths comparable. An endPos of 600 is 120
        // seconds, or 2 minutes.
        const double minutes = level.endPos / kMoveSpeed / 60.0;
        // Counting presses alone makes a tap and a long hold one touch each.
        const auto presses = std::count_if(script.events.begin(), script.events.end(), [](const auto& e) {
            return e.kind == engine::InputScriptEvent::Kind::Press;
        });
        touches.push_back(static_cast<double>(presses) / minutes);
        rows.push_back(static_cast<double>(ObstacleRows(level).size()) / minutes);
    }
    for (size_t i = 1; i < touches.size(); ++i)
        EXPECT_GT(touches[i], touches[i - 1])
            << Titles()[i] << " asks for more touches than the level before";
    // min_element returns the first of equal values, so a later level may tie with the first one
    // here.
    EXPECT_EQ(std::min_element(rows.begin(), rows.end()), rows.begin()) << "the first level is the sparsest";
    // max_element also returns the first of equal values, so the last level must be strictly
    // denser than all the others. Levels in between may rise and fall in row density, unlike the
    // touches, which must grow at each step.
    EXPECT_EQ(std::max_element(rows.begin(), rows.end()), rows.end() - 1) << "the last level is the densest";
    EXPECT_GT(rows.back(), 2.0 * rows.front());
    // The first level keeps to the two modes a new player learns first.
    const LevelData first = ReadLevelJson(FileText(Titles().front()));
    // Stored names keep their "(Clone)" suffix, so it is added to the expected names. Objects that
    // are not switchers are passed over.
    for (const std::string& name : first.obj)
        if (name.starts_with("Switcher")) {
            EXPECT_TRUE(name == std::string(SwitcherTemplateName(1)) + "(Clone)" ||
                        name == std::string(SwitcherTemplateName(2)) + "(Clone)")
                << name;
        }
}

TEST(BuiltInLevelMusic, SwitchesColourChangesAndZoomsComeWithinABeatOfASectionChange) {
    for (const std::string& title : Titles()) {
        SCOPED_TRACE(title);
        const LevelData level = ReadLevelJson(FileText(title));
        const MusicTrackInfo* track = FindMusicTrack(level.music);
        ASSERT_NE(track, nullptr);
        // Too few sections would leave little to measure against, and with none at all nearest
        // would keep its huge start value.
        ASSERT_GE(track->sections.size(), 5u);
        const double beat = track->SecondsPerBeat();
        int checked = 0;
        for (size_t k = 0; k < level.obj.size(); ++k) {
            const std::string kind = TemplateOf(level.obj[k]);
            // The prefix takes in the switchers of all modes, so they need no list here.
            const bool timed = kind.starts_with("Switcher") || kind == template_name::kColorChanger ||
                               kind == template_name::kZoomObject;
            if (!timed) continue;
            ++checked;
            // Both where the object stands and where it acts, as music time.
            for (float y : {level.objPos_y[k], level.objPos_y[k] + kTriggerDelay}) {
                // Restarts for each of the two heights, so each is measured against its own
                // nearest section. For an object at y 99 the times are 19.8 and, at 99.85, 19.97
                // seconds; with a section starting at 20 and a beat of 0.5 seconds, both pass.
                double nearest = 1e9;
                for (const MusicSection& section : track->sections)
                    nearest = std::min(nearest, std::fabs(y / kMoveSpeed - section.start));
                EXPECT_LE(nearest, beat) << kind << " at y " << y << " is " << nearest / beat
                                         << " beats from the nearest section change";
            }
        }
        // Without a minimum count, a level with no timed objects would pass without a single
        // comparison.
        EXPECT_GE(checked, 8);
    }
}

// ---------------------------------------------------------------- loading through the reader

class BuiltInLevelLoadTest : public ::testing::TestWithParam<std::string> {
   protected:
    // The members are constructed before this body runs, so the temporary data folder and the
    // world already exist when the manager is reset.
    BuiltInLevelLoadTest() {
        TilemapManager::ResetForTests();  // SAVE_FOLDER is made again in the fresh data folder
        ConfigurePhysicsLayers();
        CreatePlayfieldGrid();
        holder = GameObject::Create("StuffHolder");
        templates = CreateObjectTemplates();
        // Parsed separately from LoadMap, so the tests have an expectation to hold the loaded
        // scene against.
        level = ReadLevelJson(FileText(GetParam()));
    }
    // Clears state that is shared between tests. The body runs before the members are destroyed,
    // so the world and the data folder still exist during the reset.
    ~BuiltInLevelLoadTest() override {
        TilemapManager::ResetForTests();
        engine::Physics2D::ResetSettings();
    }

    void Load() {
        TilemapManager::LoadMap(kLevelsFolder, GetParam(), TileCatalogue(), templates.objectBaseObjects,
                                allStuff, templates.finishLineTemplate.get(),
                                templates.endPortalTemplate.get());
    }
    // Returns null both when no object has the name and when the object has no Tilemap.
    static engine::Tilemap* Layer(std::string_view name) {
        GameObject* go = GameObject::Find(name);
        return go ? go->GetComponent<engine::Tilemap>() : nullptr;
    }

    // The order of these members matters. Destruction runs backwards, so the object references and
    // templates go before the world, and the world goes before the data folder.
    test_support::TempDataDir data;
    engine::World world;
    GameObject* holder = nullptr;
    ObjectTemplates templates;
    LevelData level;
    std::vector<engine::Ref<GameObject>> allStuff;
};

TEST_P(BuiltInLevelLoadTest, FillsTheLayersAndPlacesTheObjectsAndTheFinishLine) {
    Load();
    for (const LevelLayer& layer : kLevelLayers) {
        SCOPED_TRACE(std::string(layer.sceneName));
        engine::Tilemap* map = Layer(layer.sceneName);
        ASSERT_NE(map, nullptr);
        const auto& names = level.*layer.tiles;
        // The count covers the whole layer, including the cells that the sampling below skips.
        EXPECT_EQ(map->tileCount(), names.size());
        // A layer with 100 cells is checked at indexes 0, 37 and 74; an empty layer skips the
        // loop.
        for (size_t i = 0; i < names.size(); i += 37) {  // a sample of the cells, exact
            const engine::Vector3Int cell{(level.*layer.posesX)[i], (level.*layer.posesY)[i], 0};
            EXPECT_EQ(map->GetTile(cell), FindTile(names[i]));
            EXPECT_EQ(map->GetColor(cell), (level.*layer.colors)[i]);
            EXPECT_EQ(map->GetTransformMatrix(cell), (level.*layer.transforms)[i]);
        }
    }
    // The placed objects are expected in the order of level.obj, so one index k serves for both.
    // Equal sizes are required before the loop relies on that.
    ASSERT_EQ(allStuff.size(), level.obj.size());
    for (size_t k = 0; k < level.obj.size(); ++k) {
        GameObject* placed = allStuff[k].get();
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->name, level.obj[k]);
        EXPECT_EQ(placed->transform()->position().y, level.objPos_y[k]);
        // The switcher and portal components are looked up on the first child of the placed
        // object, not on its root.
        GameObject* first = placed->transform()->GetChild(0)->gameObject();
        if (auto* switcher = first->GetComponent<SwitcherLights>()) {
            // The switcher and portal lists are indexed by object number, so they have a slot for
            // objects of other kinds too.
            EXPECT_EQ(switcher->switchLeft, level.objSwitcherSwitchLeft[k]);
        }
        if (auto* portal = first->GetComponent<Portal>()) {
            ASSERT_TRUE(portal->endPortal);
            EXPECT_EQ(portal->endPortal->transform()->position().y, level.objPortalEndPos_y[k]);
        }
    }
    // Looked up by tag because the finish line is not among the objects counted in allStuff.
    GameObject* finish = GameObject::FindWithTag("FinishLine");
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->transform()->position().y, level.endPos);
}

TEST_P(BuiltInLevelLoadTest, SavingTheLoadedPlayfieldWritesTheSameFile) {
    Load();
    // The header values come from the parsed level, but neither its tile lists nor its object
    // lists are passed. Those have to come from the loaded playfield, which is what makes this a
    // round trip.
    TilemapManager::SaveMap(level.name, level.comment, level.Difficulty, level.music, level.endPos,
                            level.baseColor, TileCatalogue(), templates.objectBaseObjects,
                            level.whichBackground, nullptr, level.userName);
    // The copy is read from the manager's save folder, apart from the committed file it is
    // compared with.
    const std::string saved = ReadFile(LevelStore::LevelFilePath(TilemapManager::SAVE_FOLDER(), level.name));
    EXPECT_TRUE(saved == FileText(GetParam())) << "saved " << saved.size() << " bytes";
}

TEST_P(BuiltInLevelLoadTest, WallsStandWhereTheFileSays) {
    Load();
    // Hands the positions set during loading to the physics side before any ray is cast.
    engine::Physics2D::SyncTransforms();
    // Just above the start the player is between two walls.
    const int walls = engine::LayerMask::GetMask({"Platforms"});
    for (Vector2 direction : {Vector2::left(), Vector2::right()}) {
        // The mask limits hits to the platform layer, so killers and triggers cannot stand in for
        // a wall. Each ray starts in the middle at height 2.5 and must hit within 20 units, yet
        // more than 4 units away, so the gap is over 8 units wide.
        engine::RaycastHit2D wall = engine::Physics2D::Raycast({0.0f, 2.5f}, direction, 20.0f, walls);
        ASSERT_TRUE(wall);
        EXPECT_GT(std::fabs(wall.point.x), 4.0f);
    }
}

// Test names may not contain spaces or punctuation, so those are dropped. Titles must still differ
// afterwards: "Sky High" and "Sky-High" would both become "SkyHigh".
std::string Name(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (char ch : info.param)
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
    return name;
}

// The titles are gathered when the tests are registered, before any fixture exists, so Titles must
// not depend on a world or a data folder.
INSTANTIATE_TEST_SUITE_P(Levels, BuiltInLevelLoadTest, ::testing::ValuesIn(Titles()), Name);

}  // namespace
}  // namespace vantorra::content
