// The tile catalogue and the object templates: names are part of the level file format, so they
// are pinned here; and every entry must be usable by the writer, the reader and the contacts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/object_templates.h"
#include "content/physics_layers.h"
#include "content/tile_catalogue.h"
#include "engine/art.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/world.h"
#include "levels/trigger_settings.h"

namespace vantorra::content {
namespace {

using engine::GameObject;

// Level files store these names. Renaming one, or reordering the table so that another entry comes
// first, breaks every level that uses it: add new tiles at the end instead.
const std::vector<std::string_view> kGoldenTileNames = {
    "PlatformBlock", "PlatformSquare", "PlatformBrick", "PlatformGlass",  "Spike",     "KillerBlock",
    "Saw",           "Lava",           "LavaBlock",     "ReflectiveTile", "LineTile",  "DecoFill",
    "DecoGrid",      "DecoOutline",    "DecoStripes",   "DecoCircuit",    "DecoDots",  "DecoChevron",
    "DecoStar",      "DecoDiamond",    "DecoRing",      "LightGlow",      "LightBeam",
};

// Level files store these names followed by "(Clone)".
const std::vector<std::string_view> kGoldenTemplateNames = {
    "Switcher1Holder",   "Switcher2Holder", "Switcher3Holder", "Switcher4Holder", "Switcher5Holder",
    "Switcher6Holder",   "Portal",          "ColorChanger",    "Pulser",          "ZoomObject",
    "RotateObject",      "CamFreezer1",     "CamFreezer2",     "CamPositioner",   "Mode4Booster",
    "controlEnvEnabler", "FadeOut",         "EndingSequence",  "ReflectiveWall",  "ReflectiveBlock",
};

TEST(TileCatalogue, NamesAreTheGoldenListAndEachEntryHasItsOwnTile) {
    const auto& catalogue = TileCatalogue();
    ASSERT_EQ(catalogue.size(), kGoldenTileNames.size());
    std::set<const engine::TileBase*> tiles;
    std::set<std::string> ids;
    for (size_t i = 0; i < catalogue.size(); ++i) {
        const BuildingObjectBase& entry = catalogue[i];
        EXPECT_EQ(entry.name, kGoldenTileNames[i]);
        ASSERT_NE(entry.tileBase, nullptr) << entry.name;
        EXPECT_EQ(entry.tileBase->name, entry.name);
        EXPECT_TRUE(tiles.insert(entry.tileBase).second) << entry.name << " shares its tile asset";
        EXPECT_TRUE(ids.insert(entry.id).second) << entry.name << " shares its id";
        // The writer finds the entry by its tile, the reader by its name: both must give it back.
        EXPECT_EQ(FindTileEntryByTile(catalogue, entry.tileBase), &entry);
        EXPECT_EQ(FindTileEntryByName(catalogue, entry.name), &entry);
        EXPECT_EQ(FindTile(entry.name), entry.tileBase);
        // Every picture exists (an unknown key would draw a plain square).
        ASSERT_TRUE(entry.tileBase->sprite);
        EXPECT_TRUE(engine::ArtCatalogue::Instance().Has(entry.tileBase->sprite->art)) << entry.name;
    }
    EXPECT_EQ(FindTile("NoSuchTile"), nullptr);
    // The same assets on every call: cells keep pointing at them across scenes.
    EXPECT_EQ(&TileCatalogue(), &catalogue);
}

TEST(TileCatalogue, CategoriesAndCollidersFitTheLayersTheTilesGoTo) {
    std::set<Category> categories;
    for (const TileDesign& design : TileDesigns()) {
        SCOPED_TRACE(std::string(design.name));
        categories.insert(design.category);
        const bool decoration =
            design.group == TilePaletteGroup::Decoration || design.group == TilePaletteGroup::Lights;
        // Decoration drawn on the normal layer lands in "Platforms": it must not become a wall there.
        EXPECT_EQ(design.collider == engine::TileColliderType::None, decoration);
        if (design.group == TilePaletteGroup::Lines) {
            EXPECT_EQ(design.category, Category::Line);
            // A thin line: the hop ray lands on its near edge and the player rises along it.
            EXPECT_EQ(design.collider, engine::TileColliderType::Sprite);
            EXPECT_LT(design.size.x, 0.5f);
            EXPECT_EQ(design.size.y, 1.0f);  // cells above each other join into one line
        }
        if (design.group == TilePaletteGroup::Killers) {
            EXPECT_EQ(design.category, Category::PlayerKillers);
        }
    }
    // Every gameplay layer of the editor's target rule has tiles.
    for (Category c : {Category::Platforms, Category::PlayerKillers, Category::Lava, Category::LavaTiles,
                       Category::ReflectiveStuff, Category::Line})
        EXPECT_TRUE(categories.count(c) == 1) << static_cast<int>(c);
}

class TemplatesTest : public ::testing::Test {
   protected:
    TemplatesTest() {
        ConfigurePhysicsLayers();
        templates = CreateObjectTemplates();
    }
    ~TemplatesTest() override { engine::Physics2D::ResetSettings(); }

    static GameObject* FirstChild(GameObject* root) { return root->transform()->GetChild(0)->gameObject(); }

    engine::World world;
    ObjectTemplates templates;
};

TEST_F(TemplatesTest, CatalogueNamesAreTheGoldenListInPaletteOrder) {
    ASSERT_EQ(templates.objectBaseObjects.size(), kGoldenTemplateNames.size());
    std::set<std::string> names;
    for (size_t i = 0; i < kGoldenTemplateNames.size(); ++i) {
        const ObjBase& entry = templates.objectBaseObjects[i];
        EXPECT_EQ(entry.name, kGoldenTemplateNames[i]);
        ASSERT_TRUE(entry.objTemplate) << entry.name;
        EXPECT_EQ(entry.objTemplate->name, entry.name);
        EXPECT_TRUE(entry.objTemplate->IsTemplate());
        EXPECT_EQ(entry.type, ObjectTemplateDesigns()[i].type);
        EXPECT_TRUE(names.insert(entry.name).second);
        EXPECT_EQ(templates.Find(entry.name), entry.objTemplate.get());
    }
    ASSERT_TRUE(templates.endPortalTemplate);
    ASSERT_TRUE(templates.finishLineTemplate);
    EXPECT_EQ(templates.endPortalTemplate->name, "PortalEnd");
    EXPECT_EQ(templates.finishLineTemplate->name, "FinishLine");
    for (int mode = 1; mode <= 6; ++mode)
        EXPECT_EQ(SwitcherTemplateName(mode), kGoldenTemplateNames[static_cast<size_t>(mode - 1)]);
}

}  // namespace
}  // namespace vantorra::content
