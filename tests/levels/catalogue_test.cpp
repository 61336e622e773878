// Catalogue entries: look-ups by tile asset, by name, and object entry matching.

#include "levels/catalogue.h"

#include <gtest/gtest.h>

#include "engine/tilemap.h"
#include "engine/world.h"

namespace vantorra {
namespace {

// With duplicates the entry nearest the front must win: the spike asset is shared by entries 0 and
// 1 and gives 0, and the name "Glass" is shared by 2 and 3 and gives 2.
TEST(TileCatalogue, LooksUpTheFirstEntryByAssetIdentityOrByName) {
    // Two tile assets that look alike: entries are found by identity, not by content.
    engine::TileBase spike, glass, other, unlisted;
    // The equal names give a comparison by content something to trip over: it would answer entry 0
    // for glass, other and even unlisted.
    spike.name = glass.name = other.name = unlisted.name = "Same";
    const std::vector<BuildingObjectBase> catalogue = {
        {"Spike", "1", Category::PlayerKillers, &spike},
        {"SpikeCopy", "2", Category::PlayerKillers, &spike},  // shares the tile asset
        {"Glass", "3", Category::ReflectiveStuff, &glass},
        {"Glass", "4", Category::Platforms, &other},  // shares the name
    };
    // Results are compared as addresses, so a look-up has to return a pointer into the caller's
    // list, not to a copy of the entry.
    EXPECT_EQ(FindTileEntryByTile(catalogue, &spike), &catalogue[0]);
    EXPECT_EQ(FindTileEntryByTile(catalogue, &glass), &catalogue[2]);
    EXPECT_EQ(FindTileEntryByTile(catalogue, &other), &catalogue[3]);
    EXPECT_EQ(FindTileEntryByTile(catalogue, &unlisted), nullptr);
    EXPECT_EQ(FindTileEntryByTile(catalogue, nullptr), nullptr);
    EXPECT_EQ(FindTileEntryByName(catalogue, "Glass"), &catalogue[2]);
    EXPECT_EQ(FindTileEntryByName(catalogue, "glass"), nullptr);  // case matters
    EXPECT_EQ(FindTileEntryByName(catalogue, "Spike"), &catalogue[0]);
    EXPECT_EQ(catalogue[3].Category(), Category::Platforms);
    EXPECT_EQ(catalogue[2].TileBase(), &glass);
}

// A match needs exactly one "(Clone)" directly after the name, in the same case; a bare name, a
// doubled suffix or a space in between is refused.
TEST(ObjectCatalogue, AnObjectBelongsToAnEntryByItsCloneName) {
    EXPECT_TRUE(IsCloneName("Portal(Clone)", "Portal"));
    EXPECT_FALSE(IsCloneName("Portal", "Portal"));
    EXPECT_FALSE(IsCloneName("Portal(Clone)(Clone)", "Portal"));
    EXPECT_FALSE(IsCloneName("portal(Clone)", "Portal"));
    EXPECT_FALSE(IsCloneName("Portal (Clone)", "Portal"));

    engine::World world;
    ObjBase portal{"PortalEntry", ObjType::OtherStuff, world.CreateTemplate("Portal")};
    ObjBase zoomer{"ZoomerEntry", ObjType::CamStuff, world.CreateTemplate("Zoomer")};
    ObjBase missing{"Missing", ObjType::ColorStuff, nullptr};
    EXPECT_TRUE(ObjectEntryMatches(portal, "Portal(Clone)"));
    EXPECT_FALSE(ObjectEntryMatches(zoomer, "Portal(Clone)"));
    // "(Clone)" is what an empty template name plus the suffix would spell, so an entry without a
    // template must be refused rather than treated as having an empty name.
    EXPECT_FALSE(ObjectEntryMatches(missing, "(Clone)"));
    EXPECT_EQ(zoomer.Type(), ObjType::CamStuff);
    EXPECT_EQ(portal.ObjTemplate()->name, "Portal");
}

// Inserting or reordering enumerators shifts the implicit values after them: a new one just before
// Line would turn its 5 into 6, and numbers already stored would then mean something else.
TEST(CatalogueEnumerations, HoldTheirFileValues) {
    EXPECT_EQ(static_cast<int32_t>(Category::Platforms), 0);
    EXPECT_EQ(static_cast<int32_t>(Category::ReflectiveStuff), 4);
    EXPECT_EQ(static_cast<int32_t>(Category::Line), 5);
    EXPECT_EQ(static_cast<int32_t>(ObjType::ColorStuff), 0);
    EXPECT_EQ(static_cast<int32_t>(ObjType::OtherStuff), 2);
}

}  // namespace
}  // namespace vantorra
