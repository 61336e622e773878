// The built-in demo level: the committed file is the generator's output, a level file of this
// game that names only catalogue tiles and templates, loads through the level reader into a real
// playfield (and saves back to the same text), and has a route through it that keeps clear of
// every killer with the player's sizes.
#include "demo_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/audio_assets.h"
#include "content/object_templates.h"
#include "content/physics_layers.h"
#include "content/player_values.h"
#include "content/tile_catalogue.h"
#include "engine/game_object.h"
#include "engine/paths.h"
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

using demo::RoutePoint;
using engine::GameObject;
using engine::Vector2;

const std::string kLevelsFolder = std::string(VANTORRA_SOURCE_DIR) + "/assets/levels/";

using test_support::ReadFile;

std::string DemoFileText() { return ReadFile(LevelStore::LevelFilePath(kLevelsFolder, demo::kTitle)); }

// Counts of each template among the level's objects.
std::map<std::string, int> ObjectCounts(const LevelData& level) {
    // Cuts the 7 characters of "(Clone)" off without a check, so "Portal(Clone)" is counted as
    // "Portal" and each object name must end that way.
    std::map<std::string, int> counts;
    for (const std::string& name : level.obj)
        ++counts[name.substr(0, name.size() - std::string("(Clone)").size())];
    return counts;
}

// Fails when the file is edited by hand or the generator is changed alone. The comparison sits
// inside EXPECT_TRUE, so a failure does not print both long texts.
TEST(DemoLevelFile, IsExactlyWhatTheGeneratorWrites) {
    // Regenerate with vantorra-make-demo-level after changing content/tools/demo_level.cpp.
    EXPECT_TRUE(DemoFileText() == WriteLevelJson(demo::BuildDemoLevel()));
}

TEST(DemoLevelFile, ReadsAsALevelOfThisGameWithTheTitleAndMusic) {
    const std::string text = DemoFileText();
    const LevelData level = ReadLevelJson(text);
    EXPECT_EQ(WriteLevelJson(level), text);  // the writer's own layout, byte for byte
    // The tests index the tile lists and the object lists with a shared i or k, which is valid
    // only while the lists of a layer, and those of the objects, are equally long.
    EXPECT_EQ(DescribeListLengthMismatch(level), "");
    EXPECT_EQ(level.name, demo::kTitle);
    EXPECT_TRUE(LevelStore::IsValidLevelName(level.name));
    EXPECT_EQ(level.music, "Neon");
    EXPECT_EQ(level.endPos, demo::kEndPos);
    // 60 to 90 seconds at 5 units per second, within the length of its music.
    const float seconds = level.endPos / demo::kMoveSpeed;
    // At 5 units per second these bounds put the finish line between y 300 and 450.
    EXPECT_GE(seconds, 60.0f);
    EXPECT_LE(seconds, 90.0f);
    const auto& tracks = MusicTracks();
    auto neon =
        std::find_if(tracks.begin(), tracks.end(), [](const MusicTrackInfo& t) { return t.name == "Neon"; });
    ASSERT_NE(neon, tracks.end());
    // Five seconds to spare: a level of 80 seconds needs a track longer than 85.
    EXPECT_GT(neon->length, static_cast<double>(seconds) + 5.0);
}

TEST(DemoLevelFile, NamesOnlyCatalogueTilesAndTemplates) {
    const LevelData level = ReadLevelJson(DemoFileText());
    engine::World world;
    const ObjectTemplates templates = CreateObjectTemplates();
    for (const LevelLayer& layer : kLevelLayers)
        for (const std::string& tile : level.*layer.tiles)
            ASSERT_NE(FindTileEntryByName(TileCatalogue(), tile), nullptr) << layer.sceneName << ": " << tile;
    // Layers the reader may leave alone stay empty, so the level looks the same either way.
    for (std::string_view untouched : {"Background 1", "Background 2", "Background 3"})
        EXPECT_TRUE((level.*FindLevelLayer(untouched)->tiles).empty()) << untouched;
    for (const std::string& name : level.obj) {
        const bool known = std::any_of(templates.objectBaseObjects.begin(), templates.objectBaseObjects.end(),
                                       [&](const ObjBase& entry) { return ObjectEntryMatches(entry, name); });
        EXPECT_TRUE(known) << name;
    }
}

TEST(DemoLevelFile, UsesEveryControlModePortalsFreezersZoomRotationAndColours) {
    const LevelData level = ReadLevelJson(DemoFileText());
    const auto counts = ObjectCounts(level);
    // A template the level does not use has no entry in the map, and counts as 0.
    auto count = [&](std::string_view name) {
        auto it = counts.find(std::string(name));
        return it == counts.end() ? 0 : it->second;
    };
    for (int mode = 1; mode <= 6; ++mode) EXPECT_GE(count(SwitcherTemplateName(mode)), 1) << mode;
    EXPECT_GE(count(template_name::kPortal), 1);
    EXPECT_EQ(count(template_name::kCamFreezer1) % 2, 0);  // every type 1 freeze also ends
    // An even count alone would also pass with no freezer at all.
    EXPECT_GE(count(template_name::kCamFreezer1), 2);
    EXPECT_GE(count(template_name::kCamFreezer2), 1);
    EXPECT_GE(count(template_name::kZoomObject), 2);
    EXPECT_GE(count(template_name::kRotateObject), 2);
    EXPECT_GE(count(template_name::kColorChanger), 2);
    EXPECT_GE(count(template_name::kPulser), 1);
    EXPECT_GE(count(template_name::kMode4Booster), 1);
    EXPECT_GE(count(template_name::kEndingSequence), 1);
    EXPECT_GE(count(template_name::kFadeOut), 1);
    EXPECT_GE(level.reflectiveStuffTiles.size() + static_cast<size_t>(count(template_name::kReflectiveWall)),
              1u);
    EXPECT_FALSE(level.mode6LineTiles.empty());
    // Every object lies below the finish line.
    for (float y : level.objPos_y) EXPECT_LT(y, level.endPos);
}

// ---------------------------------------------------------------- loading through the reader

class DemoLevelLoadTest : public ::testing::Test {
   protected:
    DemoLevelLoadTest() {
        TilemapManager::ResetForTests();  // SAVE_FOLDER is made again in the fresh data folder
        ConfigurePhysicsLayers();
        CreatePlayfieldGrid();
        // LoadMap is not given the holder, yet a test below counts the placed objects as its
        // children: they are put under the object of this name, so the name must stay.
        holder = GameObject::Create("StuffHolder");
        templates = CreateObjectTemplates();
        level = ReadLevelJson(DemoFileText());
    }
    // Both keep static state that outlives the fixture and would otherwise leak into the next
    // test.
    ~DemoLevelLoadTest() override {
        TilemapManager::ResetForTests();
        engine::Physics2D::ResetSettings();
    }

    // Each test calls this itself after the constructor. allStuff is filled in the order of
    // level.obj, which lets the tests compare both by one index.
    void Load() {
        TilemapManager::LoadMap(kLevelsFolder, demo::kTitle, TileCatalogue(), templates.objectBaseObjects,
                                allStuff, templates.finishLineTemplate.get(),
                                templates.endPortalTemplate.get());
    }
    // Gives null both when no object has the name and when it has no tilemap, so the caller
    // asserts before using it.
    static engine::Tilemap* Layer(std::string_view name) {
        GameObject* go = GameObject::Find(name);
        return go ? go->GetComponent<engine::Tilemap>() : nullptr;
    }

    // Declaration order counts: the data folder and the world exist before the other members, and
    // members are destroyed in reverse, so the references in allStuff and the templates go while
    // the world still stands.
    test_support::TempDataDir data;
    engine::World world;
    GameObject* holder = nullptr;
    ObjectTemplates templates;
    LevelData level;
    std::vector<engine::Ref<GameObject>> allStuff;
};

TEST_F(DemoLevelLoadTest, FillsTheLayersAndPlacesTheObjectsPortalExitsAndFinishLine) {
    Load();
    for (const LevelLayer& layer : kLevelLayers) {
        SCOPED_TRACE(std::string(layer.sceneName));
        engine::Tilemap* map = Layer(layer.sceneName);
        ASSERT_NE(map, nullptr);
        const auto& names = level.*layer.tiles;
        // A cell holds one tile, so the counts agree only if no two entries of a layer name the
        // same cell.
        EXPECT_EQ(map->tileCount(), names.size());
        for (size_t i = 0; i < names.size(); i += 37) {  // a sample of the cells, exact
            const engine::Vector3Int cell{(level.*layer.posesX)[i], (level.*layer.posesY)[i], 0};
            EXPECT_EQ(map->GetTile(cell), FindTile(names[i]));
            EXPECT_EQ(map->GetColor(cell), (level.*layer.colors)[i]);
            EXPECT_EQ(map->GetTransformMatrix(cell), (level.*layer.transforms)[i]);
        }
    }
    ASSERT_EQ(allStuff.size(), level.obj.size());
    ASSERT_EQ(holder->transform()->childCount(), static_cast<int>(level.obj.size()));
    for (size_t k = 0; k < level.obj.size(); ++k) {
        GameObject* placed = allStuff[k].get();
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->name, level.obj[k]);
        EXPECT_EQ(placed->transform()->position().y, level.objPos_y[k]);
        // The trigger components sit on the first child, not on the placed root, and each object
        // is asked for that child, whatever its template.
        GameObject* first = placed->transform()->GetChild(0)->gameObject();
        if (auto* switcher = first->GetComponent<SwitcherLights>()) {
            EXPECT_EQ(switcher->switchLeft, level.objSwitcherSwitchLeft[k]);
        }
        if (auto* zoomer = first->GetComponent<Zoomer>()) {
            EXPECT_EQ(zoomer->ZoomMagnitude, level.objZoomMagnitude[k]);
        }
        if (auto* portal = first->GetComponent<Portal>()) {
            ASSERT_TRUE(portal->endPortal);
            EXPECT_EQ(portal->endPortal->transform()->position().x, level.objPortalEndPos_x[k]);
            EXPECT_EQ(portal->endPortal->transform()->position().y, level.objPortalEndPos_y[k]);
        }
    }
    GameObject* finish = GameObject::FindWithTag("FinishLine");
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->transform()->position().y, demo::kEndPos);
}

// Passes only if loading loses nothing that the writer stores, order included. The file goes to
// SAVE_FOLDER in the temporary data folder, so the committed one is not overwritten.
TEST_F(DemoLevelLoadTest, SavingTheLoadedPlayfieldWritesTheSameFile) {
    Load();
    TilemapManager::SaveMap(level.name, level.comment, level.Difficulty, level.music, level.endPos,
                            level.baseColor, TileCatalogue(), templates.objectBaseObjects,
                            level.whichBackground, nullptr, level.userName);
    const std::string saved = ReadFile(LevelStore::LevelFilePath(TilemapManager::SAVE_FOLDER(), level.name));
    EXPECT_TRUE(saved == DemoFileText()) << "saved " << saved.size() << " bytes";
}

TEST_F(DemoLevelLoadTest, PlayfieldCollidersStandWhereTheFileSays) {
    Load();
    // No physics step has run since Load, so the new poses are handed to the physics world before
    // rays are cast.
    engine::Physics2D::SyncTransforms();
    // The left wall's inner face, the mirror segment in it, a mode 6 line's near edge.
    const int walls = engine::LayerMask::GetMask({"Platforms"});
    engine::RaycastHit2D wall = engine::Physics2D::Raycast({0.0f, 50.5f}, Vector2::left(), 20.0f, walls);
    ASSERT_TRUE(wall);
    EXPECT_NEAR(wall.point.x, -demo::kWallInnerX, 1e-3f);
    // The mask holds both layers and a ray returns the nearest hit, so the tag proves that no
    // platform stands in front of the mirror.
    engine::RaycastHit2D mirror = engine::Physics2D::Raycast(
        {0.0f, 108.5f}, Vector2::left(), 20.0f, engine::LayerMask::GetMask({"ReflectiveStuff", "Platforms"}));
    ASSERT_TRUE(mirror);
    EXPECT_EQ(mirror.gameObject()->tag, "ReflectiveStuff");
    engine::RaycastHit2D line = engine::Physics2D::Raycast(
        {0.0f, 370.0f}, Vector2::right(), 30.0f,
        engine::LayerMask::AllExcept({"Player", "Ignore Raycast", "ReflectiveStuff"}));
    ASSERT_TRUE(line);
    EXPECT_EQ(line.gameObject()->tag, "Mode6Line");
    // A line in cell 3 has its centre at 3.5; with a width of 0.3 its left edge is at 3.5 - 0.15 =
    // 3.35.
    EXPECT_NEAR(line.point.x, 3.35f, 1e-3f);
}

// ---------------------------------------------------------------- the route

TEST(DemoLevelDesign, AssumesThePlayerOfThePlayerValues) {
    namespace pv = player_values;
    // Gap and the motion checks below measure with these copies; were they to differ from
    // player_values, the route would be proved for another player.
    EXPECT_EQ(demo::kPlayerRadius, pv::kPlayerRadius);
    EXPECT_EQ(demo::kMode6Radius, pv::kMode6Radius);
    EXPECT_EQ(demo::kMode3HalfBox * 2.0f, pv::kBoxSize);
    EXPECT_EQ(demo::kMoveSpeed, pv::kMoveSpeed);
    EXPECT_EQ(demo::kMode4Gravity, 4.0f * std::fabs(pv::kWorldGravity.x));
    EXPECT_EQ(demo::kMode4Thrust, 5.0f * pv::kMoveSpeed / pv::kPlayerMass);
    // The view is 9 to 16, so its half width is the lens size times 9 / 16. A lens size of 16, for
    // example, shows 9 units to each side; the wall, one unit thick, may reach 0.5 beyond, so at
    // least half of it is seen.
    EXPECT_LT(demo::kWallInnerX + 1.0f, pv::kLensSize * 9.0f / 16.0f + 0.5f);  // both walls in view
}

// Here a box has no group: each one counts along the whole route.
struct Box {
    float minX, minY, maxX, maxY;
};

// The colliders of the level by kind, as boxes (tiles by their collider shape).
struct Hazards {
    std::vector<Box> killers, solids, lines;
    std::vector<Vector2> portals, portalExits;
};

// A quarter turn swaps the sides: a sprite 0.3 wide and 1 high at cell (3, 10) covers x 3.35 to
// 3.65 and y 10 to 11 upright, but x 3 to 4 and y 10.35 to 10.65 when turned. Collider types other
// than Sprite fill the cell.
Box CellBox(const TileDesign& design, int x, int y, const engine::Matrix4x4& m) {
    float w = 1.0f, h = 1.0f;
    if (design.collider == engine::TileColliderType::Sprite) {
        const bool quarter = m(0, 1) != 0.0f;
        w = std::min(quarter ? design.size.y : design.size.x, 1.0f);
        h = std::min(quarter ? design.size.x : design.size.y, 1.0f);
    }
    const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
    return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

Hazards CollectHazards(const LevelData& level) {
    Hazards out;
    std::map<std::string_view, const TileDesign*> designs;
    for (const TileDesign& d : TileDesigns()) designs[d.name] = &d;
    for (const LevelLayer& layer : kLevelLayers) {
        const PlayfieldLayerRule* rule = FindPlayfieldLayerRule(layer.sceneName);
        if (rule->collider == LayerCollider::None) continue;
        // Anything with a collider that is neither a killer nor a mode 6 line falls to solids, so
        // that mirrors are checked as walls.
        std::vector<Box>* into = rule->physicsLayer == physics_layer::kPlayerKillers ? &out.killers
                                 : rule->physicsLayer == physics_layer::kMode6Line   ? &out.lines
                                                                                     : &out.solids;
        const auto& names = level.*layer.tiles;
        for (size_t i = 0; i < names.size(); ++i) {
            // A tile name outside the catalogue makes at() throw, which fails the test rather than
            // leaving out a collider.
            const TileDesign& design = *designs.at(names[i]);
            if (design.collider == engine::TileColliderType::None) continue;
            into->push_back(CellBox(design, (level.*layer.posesX)[i], (level.*layer.posesY)[i],
                                    (level.*layer.transforms)[i]));
        }
    }
    for (size_t k = 0; k < level.obj.size(); ++k) {
        const Vector2 at{level.objPos_x[k], level.objPos_y[k]};
        // Objects are stored by their centre: one of size 1 by 4 at (2, 10) covers x 1.5 to 2.5
        // and y 8 to 12.
        auto add = [&](Vector2 size) {
            out.solids.push_back(
                {at.x - size.x / 2, at.y - size.y / 2, at.x + size.x / 2, at.y + size.y / 2});
        };
        if (level.obj[k] == std::string(template_name::kReflectiveWall) + "(Clone)") add(kReflectiveWallSize);
        if (level.obj[k] == std::string(template_name::kReflectiveBlock) + "(Clone)")
            add(kReflectiveBlockSize);
        if (level.obj[k] == std::string(template_name::kPortal) + "(Clone)") {
            out.portals.push_back(at);
            out.portalExits.push_back({level.objPortalEndPos_x[k], level.objPortalEndPos_y[k]});
        }
    }
    return out;
}

// How far the player's shape at `p` is from the box (negative: overlapping).
float Gap(const Box& b, Vector2 p, int mode) {
    // For the square player the larger axis gap decides. At a corner this is no more than the true
    // distance, so the check is on the strict side there.
    if (mode == 3) {
        const float dx = std::max(b.minX - p.x, p.x - b.maxX) - demo::kMode3HalfBox;
        const float dy = std::max(b.minY - p.y, p.y - b.maxY) - demo::kMode3HalfBox;
        return std::max(dx, dy);
    }
    const float radius = mode == 6 ? demo::kMode6Radius : demo::kPlayerRadius;
    const float dx = std::max({b.minX - p.x, 0.0f, p.x - b.maxX});
    const float dy = std::max({b.minY - p.y, 0.0f, p.y - b.maxY});
    const float outside = std::sqrt(dx * dx + dy * dy);
    // Used when the centre lies in the box: the values are negative, and the largest belongs to
    // the nearest side. In a unit box, a centre at (0.2, 0.5) gives -0.2 before the radius is
    // taken off.
    const float inside = std::max(b.minX - p.x, p.x - b.maxX);
    return (outside > 0.0f ? outside : std::max(inside, std::max(b.minY - p.y, p.y - b.maxY))) - radius;
}

// Steps through 101 points, both ends included; a point on an edge is a hit. For a jump of 6 units
// they are 0.06 apart.
bool SegmentHits(const Box& b, Vector2 a, Vector2 c) {
    for (int i = 0; i <= 100; ++i) {
        const Vector2 p = Vector2::Lerp(a, c, static_cast<float>(i) / 100.0f);
        if (p.x >= b.minX && p.x <= b.maxX && p.y >= b.minY && p.y <= b.maxY) return true;
    }
    return false;
}

// The y at which the player leaves each switcher's band, with the mode it then has.
std::vector<std::pair<float, int>> ModeChanges(const LevelData& level) {
    // The change counts once the player's circle has left the band: half the band and a radius
    // above the switcher. Were the band 1 high and the radius 0.25, a switcher at y 40 would give
    // 40.75. Sorting lets the caller keep the last one passed.
    std::vector<std::pair<float, int>> out;
    for (size_t k = 0; k < level.obj.size(); ++k)
        for (int mode = 1; mode <= 6; ++mode)
            if (level.obj[k] == std::string(SwitcherTemplateName(mode)) + "(Clone)")
                out.push_back({level.objPos_y[k] + kTriggerBandHeight / 2 + demo::kPlayerRadius, mode});
    std::sort(out.begin(), out.end());
    return out;
}

TEST(DemoLevelDesign, RouteReachesTheFinishClearOfEveryKillerInTheRightModes) {
    const LevelData level = ReadLevelJson(DemoFileText());
    const Hazards hazards = CollectHazards(level);
    const auto changes = ModeChanges(level);
    const std::vector<RoutePoint> route = demo::DemoRoute();
    ASSERT_GE(route.size(), 2u);
    EXPECT_EQ(route.front().x, 0.0f);
    EXPECT_EQ(route.front().y, 0.0f);
    EXPECT_GE(route.back().y, level.endPos);

    constexpr float kMargin = 0.1f;  // clearance beyond touching
    constexpr float kEps = 1e-3f;
    size_t passedPortals = 0;
    std::set<int> modesUsed;
    // Starts at 1 because each point describes the segment that leads to it.
    for (size_t i = 1; i < route.size(); ++i) {
        const RoutePoint& from = route[i - 1];
        const RoutePoint& to = route[i];
        const int mode = to.mode;
        modesUsed.insert(mode);
        SCOPED_TRACE("route " + std::to_string(i) + ": (" + std::to_string(from.x) + ", " +
                     std::to_string(from.y) + ") -> (" + std::to_string(to.x) + ", " + std::to_string(to.y) +
                     ") mode " + std::to_string(mode));
        ASSERT_GE(to.y, from.y - kEps);  // the player never goes down

        // The mode is the one of the last switcher left behind, and no switcher lies mid-segment.
        int expected = 1;
        // Runs from low to high, so the last switcher at or below from.y sets the mode; before the
        // first one it is 1. A change exactly at to.y belongs to the next segment.
        for (const auto& [y, target] : changes) {
            if (y <= from.y + kEps) expected = target;
            EXPECT_FALSE(y > from.y + kEps && y < to.y - kEps)
                << "switcher at " << y << " passed mid-segment";
        }
        EXPECT_EQ(mode, expected);

        const Vector2 a{from.x, from.y}, b{to.x, to.y};
        const float dx = b.x - a.x, dy = b.y - a.y;
        if (to.move == RoutePoint::Move::Teleport) {
            bool atPortal = false;
            // Teleports begin on contact: the centres are a portal radius plus a player radius
            // apart at most. Portal and exit must come from the same index.
            for (size_t p = 0; p < hazards.portals.size(); ++p)
                if (Vector2::Distance(a, hazards.portals[p]) <= kPortalRadius + demo::kPlayerRadius + kEps &&
                    Vector2::Distance(b, hazards.portalExits[p]) < kEps)
                    atPortal = true;
            EXPECT_TRUE(atPortal) << "a teleport starts at a portal and ends at its exit";
            ++passedPortals;
            // What lies between portal and exit is not crossed, so no motion or clearance is
            // checked.
            continue;
        }
        if (to.move == RoutePoint::Move::Jump) {
            EXPECT_TRUE(mode == 5 || mode == 6);
            EXPECT_EQ(dy, 0.0f);
            // The sling or hop ray finds nothing but its target on the way.
            for (const Box& k : hazards.killers) EXPECT_FALSE(SegmentHits(k, a, b)) << "jump across a killer";
            for (const Box& s : hazards.solids) EXPECT_FALSE(SegmentHits(s, a, b)) << "jump through a wall";
            if (mode == 6) {
                // A hop may come from either side, so both edges are accepted.
                const bool onEdge =
                    std::any_of(hazards.lines.begin(), hazards.lines.end(), [&](const Box& l) {
                        return b.y >= l.minY && b.y <= l.maxY &&
                               (std::fabs(b.x - l.minX) < kEps || std::fabs(b.x - l.maxX) < kEps);
                    });
                EXPECT_TRUE(onEdge) << "a hop lands on the near edge of a line";
            }
            continue;
        }

        // Travel: the mode's own motion.
        switch (mode) {
            case 1:
                // At 5 units per second a rise of 10 takes 2 seconds, so the sideways chase may
                // cover up to 2 * kChaseSpeed.
                EXPECT_LE(std::fabs(dx), dy * demo::kChaseSpeed / demo::kMoveSpeed + kEps);
                break;
            case 2:
                EXPECT_TRUE(std::fabs(std::fabs(dx) - dy) < kEps || std::fabs(dx) < kEps);
                break;
            case 3:
                // Compares the slope with dash speed over move speed, multiplied out so that a
                // rise of 0 divides nothing.
                EXPECT_TRUE(std::fabs(std::fabs(dx) * demo::kMoveSpeed - dy * demo::kDashSpeed) < 0.01f ||
                            std::fabs(dx) < kEps);
                break;
            case 4:
                break;  // physics: the generator simulates it
            case 5:
            case 6:
                EXPECT_LT(std::fabs(dx), kEps);
                break;
            default:
                ADD_FAILURE() << "mode " << mode;
        }
        const float length = std::sqrt(dx * dx + dy * dy);
        // Samples lie about 0.05 apart: a length of 1.23 gives 24 steps, thus 25 points. One step
        // at least, so a zero length does not divide by 0.
        const int samples = std::max(1, static_cast<int>(length / 0.05f));
        for (int s = 0; s <= samples; ++s) {
            const Vector2 p = Vector2::Lerp(a, b, static_cast<float>(s) / static_cast<float>(samples));
            for (const Box& k : hazards.killers)
                ASSERT_GE(Gap(k, p, mode), kMargin) << "near a killer at y " << p.y;
            for (const Box& w : hazards.solids) {
                // Mode 1 dies on touching a platform or mirror; the other modes slide along them but
                // die when one is straight ahead (the head-on ray reaches 0.1 past the player).
                if (mode == 1) {
                    ASSERT_GE(Gap(w, p, mode), kMargin) << "touches a wall in mode 1 at y " << p.y;
                } else {
                    // A mode change swaps the player's collider (mode 3's box reaches 0.05 less far
                    // than the circle), and the wall pushes the new one out: allow that much.
                    ASSERT_GE(Gap(w, p, mode), -0.06f) << "inside a wall at y " << p.y;
                    // Sideways limits are strict, so a wall beside the player does not count;
                    // ahead means that the centre is under the tile and its lower edge is within
                    // the ray's length plus 0.1.
                    const bool ahead = p.x > w.minX && p.x < w.maxX && w.minY > p.y &&
                                       w.minY < p.y + player_values::kRaysLengths + kMargin;
                    ASSERT_FALSE(ahead) << "a wall straight ahead at y " << p.y;
                }
            }
            if (mode == 6) {
                // The centre must stay on a line for the whole climb: a gap between line tiles
                // longer than the sample step fails here.
                const bool onLine =
                    std::any_of(hazards.lines.begin(), hazards.lines.end(), [&](const Box& l) {
                        return p.y >= l.minY && p.y <= l.maxY && p.x >= l.minX - kEps && p.x <= l.maxX + kEps;
                    });
                ASSERT_TRUE(onLine) << "off the line at y " << p.y;
            }
        }
    }
    // A portal that the route passes by without using leaves the count short.
    EXPECT_EQ(passedPortals, hazards.portals.size());
    EXPECT_EQ(modesUsed, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace vantorra::content
