// The main menu drawn by the real renderer (offscreen, no display needed): the main panel over
// the background run, the settings, the appearance settings with their live trail previews, the
// level selection and the editor panel. The pictures are written to <build>/screenshots/ for a
// look by eye; the checks here are what must hold in them.

#include <gtest/gtest.h>

#include <string>

#include "content/menu_scene.h"
#include "engine/camera.h"
#include "menu_scene_fixture.h"
#include "shell/main_game_manager.h"
#include "test_support/gl_fixture.h"

namespace menu_test {
namespace {

using Picture = test_support::Pixels;
namespace ui = vantorra::content::menu_ui;

class MenuScreenshots : public test_support::GlFixture<MenuScene, 540, 960> {
   protected:
    Picture Shoot(const std::string& name) { return GlFixture::Shoot(name, 30); }
};

TEST_F(MenuScreenshots, TheMainMenuItsSettingsAndTheAppearance) {
    Load();
    Seconds(4.0);  // patterns come down the background run
    const Picture main = Shoot("menu_main");
    ASSERT_GT(main.width, 0);
    EXPECT_GT(main.Variety(), 40u) << "title, buttons, walls, backdrop and patterns are drawn";

    ASSERT_TRUE(Click(ui::kSettingsBtn));
    const Picture settings = Shoot("menu_settings");
    EXPECT_GT(settings.Variety(), 20u);

    ASSERT_TRUE(Click(ui::kAppearanceBtn));
    Seconds(1.0);
    const Picture colour = Shoot("menu_appearance");
    EXPECT_GT(colour.Variety(), 20u);
    // The trails stream down from the player in the preview window (the upper part of the
    // screen, a tall strip under the player's middle): brighter than the window beside them.
    EXPECT_GT(colour.Brightness(0.47f, 0.64f, 0.53f, 0.74f),
              colour.Brightness(0.12f, 0.64f, 0.2f, 0.74f) + 0.05f);

    ASSERT_TRUE(Click(std::string(ui::kPageTab) + "1"));
    Seconds(1.0);
    const Picture trail = Shoot("menu_appearance_trail1");
    EXPECT_GT(trail.Variety(), 20u);

    ASSERT_TRUE(Click(ui::kAppearanceBackBtn));
    ASSERT_TRUE(Click(ui::kSettingsBackBtn));
    ASSERT_TRUE(Click(ui::kPlayBtn));
    const Picture levels = Shoot("menu_levels");
    EXPECT_GT(levels.Variety(), 10u);

    ASSERT_TRUE(Click(ui::kLvlSelectBackBtn));
    ASSERT_TRUE(Click(ui::kEditorBtn));
    const Picture editor = Shoot("menu_editor");
    EXPECT_GT(editor.Variety(), 10u);
}

}  // namespace
}  // namespace menu_test
