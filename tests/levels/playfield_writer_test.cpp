// The level writer: cells walked layer by layer in row order, objects gathered depth first under
// the holder with their settings or the defaults, the file replaced, the saving screen hidden.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "levels/level_file.h"
#include "levels/level_store.h"
#include "levels/tilemap_manager.h"
#include "levels/trigger_settings.h"
#include "playfield_scene.h"

namespace vantorra::testing {
namespace {

using engine::Color;
using engine::Matrix4x4;
using engine::Vector3Int;

// The two expected lists are parallel: entry i of each gives the x and y of the i-th cell in the
// file. PrintTo makes a failure show the label instead of raw bytes.
struct CellOrderCase {
    const char* label;                // the case name
    std::vector<Vector3Int> painted;  // in painting order
    std::vector<int32_t> expectedX;
    std::vector<int32_t> expectedY;
    friend void PrintTo(const CellOrderCase& c, std::ostream* out) { *out << c.label; }
};

class CellOrder : public PlayfieldTest, public ::testing::WithParamInterface<CellOrderCase> {};

// Paints the cells in a scrambled order, saves and reads the file back, so the order found must
// come from the writer's walk and not from the painting.
TEST_P(CellOrder, RowsFromTheLowestYUpEachRowByRisingX) {
    for (Vector3Int cell : GetParam().painted) Layer("Platforms")->SetTile(cell, &spike);
    Save("Order");
    LevelData level = ReadSaved("Order");
    EXPECT_EQ(level.platformsPoses_x, GetParam().expectedX);
    EXPECT_EQ(level.platformsPoses_y, GetParam().expectedY);
    // The name list must be as long as the position lists, since the three are matched up by
    // index.
    EXPECT_EQ(level.platformsTiles, std::vector<std::string>(GetParam().expectedX.size(), "Spike"));
}

// In ThreeCells, row 0 holds x 1 and 2 and row 1 holds x 0, giving x {1, 2, 0} and y {0, 0, 1}. In
// AcrossChunks the lone cell at y -40 comes first, then row 5 runs -70, -2, 31, 33. The label also
// becomes part of the test name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Playfield, CellOrder,
    ::testing::Values(CellOrderCase{"ThreeCells", {{2, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {1, 2, 0}, {0, 0, 1}},
                      // Rows that span several chunks, negative cells included.
                      CellOrderCase{"AcrossChunks",
                                    {{33, 5, 0}, {-2, 5, 0}, {0, -40, 0}, {-70, 5, 0}, {31, 5, 0}},
                                    {0, -70, -2, 31, 33},
                                    {-40, 5, 5, 5, 5}}),
    [](const auto& info) { return std::string(info.param.label); });

// Gives each layer one cell that no other layer has: layer i gets cell (i, -i) and a red of i/32.
// A layer written into another's lists would therefore fail on position as well as colour.
TEST_F(PlayfieldTest, EachLayerIsWrittenIntoItsOwnListsWithTheHeader) {
    int index = 0;
    for (const LevelLayer& layer : kLevelLayers) {
        // Dividing by 32 gives values a float holds exactly, for example 5/32 = 0.15625, so the
        // comparison after the round trip can be exact.
        Color color{static_cast<float>(index) / 32.0f, 0.5f, 1.0f, 1.0f};
        // `star` locks nothing, so the cell keeps the colour given here; `block` locks its colour.
        Layer(layer.sceneName)->SetTile({{index, -index, 0}, &star, color, Matrix4x4::identity()});
        ++index;
    }
    Save("Layers");
    LevelData level = ReadSaved("Layers");
    EXPECT_EQ(level.name, "Layers");
    EXPECT_EQ(level.userName, "maker");
    EXPECT_EQ(level.comment, "a comment");
    EXPECT_EQ(level.Difficulty, 3);
    EXPECT_EQ(level.music, "Track 1");
    EXPECT_EQ(level.endPos, 250.0f);
    EXPECT_EQ(level.baseColor, Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(level.whichBackground, 2);
    index = 0;
    for (const LevelLayer& layer : kLevelLayers) {
        SCOPED_TRACE(std::string(layer.sceneName));
        // The layer table holds pointers to members of LevelData, so `level.*layer.tiles` picks
        // the list belonging to this layer.
        EXPECT_EQ(level.*layer.tiles, std::vector<std::string>{"Star"});
        EXPECT_EQ(level.*layer.posesX, std::vector<int32_t>{index});
        EXPECT_EQ(level.*layer.posesY, std::vector<int32_t>{-index});
        EXPECT_EQ(level.*layer.colors,
                  (std::vector<Color>{{static_cast<float>(index) / 32.0f, 0.5f, 1.0f, 1.0f}}));
        EXPECT_EQ(level.*layer.transforms, std::vector<Matrix4x4>{Matrix4x4::identity()});
        ++index;
    }
}

TEST_F(PlayfieldTest, CellsOutsideTheCatalogueAndErasedCellsAreNotWritten) {
    // A second entry of the same tile: the first entry's name is the one written.
    tileCatalogue.push_back({"SpikeAgain", "t3", Category::PlayerKillers, &spike});
    // One skipped and one written cell side by side: the x list must be {1}, with no gap or
    // placeholder for the unlisted tile at 0.
    engine::Tilemap* lava = Layer("Lava");
    lava->SetTile({0, 0, 0}, &unlisted);
    lava->SetTile({1, 0, 0}, &spike);
    engine::Tilemap* lavaTiles = Layer("LavaTiles");
    lavaTiles->SetTile({-5, 3, 0}, &block);
    lavaTiles->SetTile({8, 9, 0}, &block);
    lavaTiles->SetTile({-5, 3, 0}, nullptr);
    lavaTiles->SetTile({8, 9, 0}, nullptr);
    // Without this check the test could pass on empty bounds, with no erased cell ever visited.
    ASSERT_NE(lavaTiles->cellBounds().size.x, 0);  // the bounds still span the erased cells

    Save("Holes");
    LevelData level = ReadSaved("Holes");
    EXPECT_EQ(level.lavaTiles, std::vector<std::string>{"Spike"});
    EXPECT_EQ(level.lavaPoses_x, std::vector<int32_t>{1});
    EXPECT_TRUE(level.lavaTilesTiles.empty());
    EXPECT_TRUE(level.lavaTilesPoses_x.empty());
    EXPECT_TRUE(level.lavaTilesTransform.empty());
}

// Mixes three clones that belong in the file with objects that must be left out for different
// reasons: switched off, under a parent that is switched off, renamed, or outside the holder.
// "Group" is not written itself, but its child is, and at the group's place in the order.
TEST_F(PlayfieldTest, CollectsActiveClonesUnderTheHolderDepthFirst) {
    Place("Zoomer", {1.0f, 2.0f, 4.0f}, 90.0f);
    auto* group = world.CreateGameObject("Group", holder->transform());
    auto* nested = Place("Rotator", {-2.5f, 7.0f, 0.0f});
    // Moving the clone keeps its world position, so (-2.5, 7) is still expected in the file.
    nested->transform()->SetParent(group->transform(), true);
    Place("Switcher", {0.0f, 0.0f, 0.0f})->SetActive(false);
    auto* hidden = world.CreateGameObject("Hidden", holder->transform());
    hidden->SetActive(false);
    // The portal is itself active; it is left out because its parent is not.
    Place("Portal", {3.0f, 3.0f, 0.0f})->transform()->SetParent(hidden->transform(), true);
    Place("Plain", {4.0f, 4.0f, 0.0f})->name = "Plain";  // renamed: no longer a clone's name
    Place("ColorChanger", {5.25f, -6.0f, 0.0f}, -30.0f);
    world.Instantiate(templates["Zoomer"], {9.0f, 9.0f, 0.0f}, 0.0f);  // outside the holder

    Save("Gathered");
    LevelData level = ReadSaved("Gathered");
    EXPECT_EQ(level.obj,
              (std::vector<std::string>{"Zoomer(Clone)", "Rotator(Clone)", "ColorChanger(Clone)"}));
    // These are world positions. Local ones would be off by the holder's (10, 5).
    EXPECT_EQ(level.objPos_x, (std::vector<float>{1.0f, -2.5f, 5.25f}));
    EXPECT_EQ(level.objPos_y, (std::vector<float>{2.0f, 7.0f, -6.0f}));
    // The angle -30 must come back as -30, not as 330.
    EXPECT_EQ(level.objrotation_z, (std::vector<float>{90.0f, 0.0f, -30.0f}));
    // The columns stay parallel to `obj`, so there are three exit entries although no portal was
    // written.
    EXPECT_EQ(level.objPortalEndPos_x.size(), 3u);
}

// A clone is recognised through the object catalogue; with that empty the save still succeeds and
// simply lists nothing.
TEST_F(PlayfieldTest, NoTemplatesMeansNoObjects) {
    Place("Zoomer", {1.0f, 2.0f, 0.0f});
    objectCatalogue.clear();
    Save("NoTemplates");
    EXPECT_TRUE(ReadSaved("NoTemplates").obj.empty());
}

// Places seven objects, most with one kind of settings, and checks the columns as a table: index i
// in each column belongs to object i in `obj`. A cell whose object lacks the component must hold
// the default.
TEST_F(PlayfieldTest, SettingsColumnsHoldEachComponentOrTheDefaults) {
    auto* zoomer = SettingsOf(Place("Zoomer", {0, 0, 0}))->GetComponent<Zoomer>();
    zoomer->ZoomMagnitude = 6.5f;
    zoomer->zoomLerpTime = 0.25f;
    zoomer->backToDefault = true;
    auto* changer = SettingsOf(Place("ColorChanger", {0, 1, 0}))->GetComponent<ColorChanger>();
    changer->colorForBackground = {0.2f, 0.1f, 0.7f, 0.5f};
    changer->colorForTint = {0.9f, 0.8f, 0.1f, 1.0f};
    changer->time = 1.25f;
    changer->changeColor = true;
    changer->changeTint = true;
    SettingsOf(Place("Switcher", {0, 2, 0}))->GetComponent<SwitcherLights>()->switchLeft = true;
    auto* rotator = SettingsOf(Place("Rotator", {0, 3, 0}))->GetComponent<Rotator>();
    rotator->RotateMagnitude = 45.0f;
    rotator->rotateLerpTime = 0.5f;
    auto* portal = SettingsOf(Place("Portal", {0, 4, 0}))->GetComponent<Portal>();
    // The exit is not put under the holder, so it adds no row of its own; its x and y land in row
    // 4, the portal's.
    portal->endPortal = world.Instantiate(portalExit, {-3.0f, 42.0f, 1.0f}, 0.0f);
    Place("Plain", {0, 5, 0});
    // The Zoomer on this object's second child must not count, so row 6 of the zoom column stays 0
    // instead of 9.
    Place("Decoy", {0, 6, 0});

    Save("Settings");
    LevelData level = ReadSaved("Settings");
    ASSERT_EQ(level.obj,
              (std::vector<std::string>{"Zoomer(Clone)", "ColorChanger(Clone)", "Switcher(Clone)",
                                        "Rotator(Clone)", "Portal(Clone)", "Plain(Clone)", "Decoy(Clone)"}));
    const Color black = Color::black(), white = Color::white();
    EXPECT_EQ(level.objSwitcherSwitchLeft,
              (std::vector<bool>{false, false, true, false, false, false, false}));
    EXPECT_EQ(level.objZoomMagnitude, (std::vector<float>{6.5f, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(level.objZoomLerpTime, (std::vector<float>{0.25f, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(level.objZoomBackToDefault,
              (std::vector<bool>{true, false, false, false, false, false, false}));
    EXPECT_EQ(level.objRotateMagnitude, (std::vector<float>{0, 0, 0, 45.0f, 0, 0, 0}));
    EXPECT_EQ(level.objRotateLerpTime, (std::vector<float>{0, 0, 0, 0.5f, 0, 0, 0}));
    EXPECT_EQ(level.objColorForBack,
              (std::vector<Color>{black, {0.2f, 0.1f, 0.7f, 0.5f}, black, black, black, black, black}));
    EXPECT_EQ(level.objColorForTint,
              (std::vector<Color>{white, {0.9f, 0.8f, 0.1f, 1.0f}, white, white, white, white, white}));
    EXPECT_EQ(level.objColorChangeTime, (std::vector<float>{0, 1.25f, 0, 0, 0, 0, 0}));
    EXPECT_EQ(level.objChangeColor, (std::vector<bool>{false, true, false, false, false, false, false}));
    EXPECT_EQ(level.objChangeTint, (std::vector<bool>{false, true, false, false, false, false, false}));
    EXPECT_EQ(level.objPortalEndPos_x, (std::vector<float>{0, 0, 0, 0, -3.0f, 0, 0}));
    EXPECT_EQ(level.objPortalEndPos_y, (std::vector<float>{0, 0, 0, 0, 42.0f, 0, 0}));
}

TEST_F(PlayfieldTest, APortalWhoseExitIsGoneKeepsTheDefaultExit) {
    auto* portal = SettingsOf(Place("Portal", {0, 4, 0}))->GetComponent<Portal>();
    auto* exit = world.Instantiate(portalExit, {-3.0f, 42.0f, 0.0f}, 0.0f);
    portal->endPortal = exit;
    world.Destroy(exit);
    // The frame lets the destruction take effect, so that the portal's reference is empty when the
    // level is saved.
    Frames(1);
    Save("LostExit");
    LevelData level = ReadSaved("LostExit");
    // The row remains, with (0, 0) in place of the exit's former (-3, 42).
    EXPECT_EQ(level.objPortalEndPos_x, std::vector<float>{0.0f});
    EXPECT_EQ(level.objPortalEndPos_y, std::vector<float>{0.0f});
}

TEST_F(PlayfieldTest, HidesTheSavingScreenOnlyAfterTheFileWasWritten) {
    Save("Shown");
    EXPECT_FALSE(savingScreen->activeSelf());
    EXPECT_TRUE(std::filesystem::exists(SavedPath("Shown")));

    // The first save has hidden the screen. It must be shown again, or the check after the failed
    // save would prove nothing.
    savingScreen->SetActive(true);
    // The name steps out of the save folder, so the save must throw; the screen then stays visible
    // and no file appears outside.
    EXPECT_THROW(Save("../Escape"), LevelFileError);
    EXPECT_TRUE(savingScreen->activeSelf());
    EXPECT_FALSE(std::filesystem::exists(data.File("Escape.json")));
}

// Saves the same name twice with one more tile the second time. The new content must replace the
// old, leaving a single file in the folder.
TEST_F(PlayfieldTest, SavingAgainReplacesTheFileAndItsKeys) {
    Layer("Platforms")->SetTile({0, 0, 0}, &block);
    Save("Twice");
    std::string first = ReadFile(SavedPath("Twice"));
    Layer("Platforms")->SetTile({1, 0, 0}, &block);
    Save("Twice");
    std::string second = ReadFile(SavedPath("Twice"));
    EXPECT_EQ(ReadLevelJson(second).platformsPoses_x, (std::vector<int32_t>{0, 1}));
    // The key depends on the file's content as well as the name, so an edited level gets a
    // different one.
    EXPECT_NE(LevelStore::ProgressKey("Twice", first), LevelStore::ProgressKey("Twice", second));
    EXPECT_EQ(LevelStore::ListLevelFiles(TilemapManager::SAVE_FOLDER()).size(), 1u);
}

// Switches off first one layer and then the holder, which is enough for the save to treat them as
// absent. Both attempts must throw and leave neither a file nor a hidden saving screen.
TEST_F(PlayfieldTest, ASceneWithoutALayerOrTheHolderIsRefusedBeforeWriting) {
    engine::GameObject* line = engine::GameObject::Find("Mode6Line");
    line->SetActive(false);
    // Written as try and catch because the message matters too: it must name the layer that was
    // not found, in quotes.
    try {
        Save("Partial");
        ADD_FAILURE() << "the save went through";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("\"Mode6Line\""), std::string::npos) << error.what();
    }
    // Restored before the holder is switched off, so the second refusal can only be due to the
    // holder.
    line->SetActive(true);
    holder->SetActive(false);
    EXPECT_THROW(Save("Partial"), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(SavedPath("Partial")));
    EXPECT_TRUE(savingScreen->activeSelf());
}

}  // namespace
}  // namespace vantorra::testing
