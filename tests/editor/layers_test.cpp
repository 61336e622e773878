// Layer visibility while editing and stepping through the layer choice.
#include <gtest/gtest.h>

#include "content/editor_scene.h"
#include "content/tile_catalogue.h"
#include "editor/building_creator.h"
#include "editor_scene_fixture.h"
#include "engine/render.h"
#include "engine/tilemap.h"

namespace editor_test {
namespace {

using vantorra::LayerSelected;
namespace names = vantorra::content::editor_scene;
namespace tiles = vantorra::content::tile_name;

// Checks that hiding a layer only switches its renderer off and that the layer button runs through
// a closed cycle. Drawn reads the renderer's flag while Cells reads the tiles, so the two can be
// compared separately; the named layer must have a renderer.
class Layers : public EditorScene {
   protected:
    void SetUp() override { Open(); }
    bool Drawn(std::string_view layer) {
        return Layer(layer).gameObject()->GetComponent<engine::TilemapRenderer>()->enabled();
    }
};

TEST_F(Layers, AHiddenLayerKeepsItsCellsAndIsShownAgain) {
    SelectTile(tiles::kPlatformBlock);
    Drag({0, 0, 0}, {2, 0, 0});
    ASSERT_TRUE(Drawn("Platforms"));
    Click(names::kHideLayerBtn);
    EXPECT_FALSE(Drawn("Platforms"));
    EXPECT_TRUE(Drawn("PlayerKillers")) << "only the target layer";
    EXPECT_EQ(Cells("Platforms"), Span({0, 0, 0}, {2, 0, 0}));
    Click(names::kHideLayerBtn);
    EXPECT_TRUE(Drawn("Platforms"));
    // Test play shows the whole level.
    Click(names::kHideLayerBtn);
    // The layer has to be hidden here, or the check after the test play click would pass without
    // showing anything.
    ASSERT_FALSE(Drawn("Platforms"));
    Click(names::kTestPlayBtn);
    EXPECT_TRUE(Drawn("Platforms"));
}

TEST_F(Layers, TheNextButtonStepsThroughEveryLayerChoiceAndWraps) {
    const LayerSelected expected[] = {LayerSelected::Background1, LayerSelected::Background2};
    Click(names::kNextLayerBtn);
    EXPECT_EQ(bc->layerSelected, expected[0]);
    Click(names::kNextLayerBtn);
    EXPECT_EQ(bc->layerSelected, expected[1]);
    // Starts at 2 because two clicks are done already. After kLayerChoices clicks in all the
    // choice is NormalLayer, and one more gives Background1, just as the first click did.
    for (int i = 2; i < vantorra::BuildingCreator::kLayerChoices; ++i) Click(names::kNextLayerBtn);
    EXPECT_EQ(bc->layerSelected, LayerSelected::NormalLayer);
    Click(names::kNextLayerBtn);
    Frames(1);
    EXPECT_EQ(Label(names::kLayerSelectedTxt), "Background1");
}

}  // namespace
}  // namespace editor_test
