// The appearance settings on the carrier, in the real menu scene headless: the first-run values
// on the previews and sliders, a slider changing one property and keeping the others stored, the
// reset, the stored look reaching the player of the next level, and the swiping pages.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/level_scenes.h"
#include "content/menu_scene.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/ui_testing.h"
#include "menu_scene_fixture.h"
#include "play/player_controller.h"
#include "shell/canvas_preserver.h"
#include "shell/pref_keys.h"
#include "shell/swipe_menu.h"

namespace menu_test {
namespace {

using engine::Color;
using engine::GameObject;
namespace keys = vantorra::keys;
namespace ui = vantorra::content::menu_ui;

// Brings up the appearance panel by the same presses a player makes, so the tests also cover the
// path to it. A value stored before Open is what the panel starts from, while one stored by a drag
// comes after the first-run values are in place.
class Appearance : public MenuScene {
   protected:
    // The ASSERT lines return from this helper alone and the calling test runs on, so a failed
    // click here is followed by failures further down.
    void Open() {
        Load();
        ASSERT_TRUE(Click(ui::kSettingsBtn));
        // This button sits in the panel the press before opened. Click runs a frame after its
        // press, which lays that panel out in time.
        ASSERT_TRUE(Click(ui::kAppearanceBtn));
    }
    // The page of the tabs 0 to 2 in view, eased there.
    void ShowPage(int page) {
        ASSERT_TRUE(Click(ui::kPageTab + std::to_string(page)));
        // The bar covers a tenth of the remaining way per frame, so after 1.5 s, 90 frames, less
        // than a thousandth of the distance is left.
        Seconds(1.5);
    }
    // Gives null for a name that is not found. The tests use the result without a check, so the
    // name must belong to an object that is active at that moment.
    engine::Slider* Slider(const std::string& name) {
        GameObject* go = Object(name);
        return go ? go->GetComponent<engine::Slider>() : nullptr;
    }
};

// Compares a live particle system with a set of stored values, exactly, since the numbers are
// handed over without arithmetic. The first lifetime and size go to constantMin even where they
// are the larger: the first trail has lifetimes 1.3 and 0.5.
void ExpectTrail(const engine::ParticleSystem& ps, const keys::TrailSettings& v) {
    EXPECT_EQ(ps.main.startLifetime.mode, engine::MinMaxCurve::Mode::TwoConstants);
    EXPECT_EQ(ps.main.startLifetime.constantMin, v.lifetime1);
    EXPECT_EQ(ps.main.startLifetime.constantMax, v.lifetime2);
    EXPECT_EQ(ps.main.startSpeed.constant(), v.speed);
    EXPECT_EQ(ps.emission.rateOverTime.constant(), v.particleCount);
    EXPECT_EQ(ps.main.startSize.constantMin, v.size1);
    EXPECT_EQ(ps.main.startSize.constantMax, v.size2);
    // The secondary colour is the low end of the range and the primary the high end. Alpha is not
    // among the stored values and is expected to be 1.
    EXPECT_EQ(ps.main.startColor.colorMin, (Color{v.secondaryR, v.secondaryG, v.secondaryB, 1.0f}));
    EXPECT_EQ(ps.main.startColor.colorMax, (Color{v.primaryR, v.primaryG, v.primaryB, 1.0f}));
}

TEST_F(Appearance, AFirstStartShowsTheFirstRunTrailsOnThePreviewsAndSliders) {
    Open();
    ASSERT_EQ(keys::Get(keys::FirstTime), 1);
    engine::ParticleSystem& first = *carrier->particleSystem1;
    engine::ParticleSystem& second = *carrier->particleSystem2;
    // The order is two lifetimes, speed, particles a second, two sizes, then primary and secondary
    // colour: here red and white.
    ExpectTrail(first, {1.3f, 0.5f, 0.4f, 500.0f, 0.3f, 3.0f, 1, 0, 0, 1, 1, 1});
    ExpectTrail(second, {1.0f, 0.2f, 0.25f, 250.0f, 0.3f, 1.8f, 0, 0.08f, 1, 1, 1, 1});

    // What the first preview emits: 500 particles a second, sized 0.3 to 3, between white and red.
    first.Clear();
    // Twenty steps of 0.01 s make 0.2 s, and 500 a second gives about 100 particles. The shortest
    // lifetime is 0.5 s, so none has died before the count.
    for (int i = 0; i < 20; ++i) first.Simulate(0.01f);
    EXPECT_NEAR(first.particleCount(), 100, 2);
    for (const engine::ParticleSystem::Particle& p : first.particles()) {
        ASSERT_GE(p.size, 0.3f);
        ASSERT_LE(p.size, 3.0f);
        ASSERT_FLOAT_EQ(p.color.r, 1.0f);
        // White is (1, 1, 1) and red (1, 0, 0), so a mix keeps red at 1 and lowers green and blue
        // together. Channels picked independently would fail here.
        ASSERT_FLOAT_EQ(p.color.g, p.color.b) << "on the line from white to red";
        ASSERT_GE(p.color.g, 0.0f);
        ASSERT_LE(p.color.g, 1.0f);
    }
    // The sliders show the stored values; the swatch is white.
    EXPECT_FLOAT_EQ(Slider("ParticleCount_1Sldr")->value(), 500.0f);
    EXPECT_FLOAT_EQ(Slider("Size2_2Sldr")->value(), 1.8f);
    EXPECT_FLOAT_EQ(Slider("PlayerRedSldr")->value(), 1.0f);
    EXPECT_EQ(Object(ui::kPlayerSwatch)->GetComponent<engine::Image>()->color, Color::white());
    // The previews draw in the panel only: no world camera sees their layer.
    const unsigned mask = Object("Main Camera")->GetComponent<engine::Camera>()->cullingMask;
    // A culling mask has one bit per layer, so the preview's bit must be clear in the main camera.
    EXPECT_EQ(mask & (1u << Object(ui::kTrailPreview1)->layer), 0u);
}

// The cases run one after another in the same scene and nothing is reset between them. They touch
// different properties, so the first-run numbers expected for the neighbours still hold; a new
// case must not rely on a value an earlier one has moved.
TEST_F(Appearance, ASliderChangesItsPropertyFromTheStoredValuesAndStoresItsOwn) {
    Open();
    struct Case {
        int page;
        const char* slider;
        float value;
        keys::FloatKey own;
        // Receives the value the slider really reached, and checks both the property it drives and
        // the values it must leave alone.
        std::function<void(const vantorra::CanvasPreserver&, float)> check;
    };
    const Case cases[] = {
        {1, "Size1_1Sldr", 1.0f, keys::trail1.size1,
         [](const vantorra::CanvasPreserver& c, float v) {
             EXPECT_EQ(keys::Get(keys::trail1.size2), 3.0f) << "the other bound stays stored";
             EXPECT_EQ(c.particleSystem1->main.startSize.constantMin, v);
             EXPECT_EQ(c.particleSystem1->main.startSize.constantMax, 3.0f);
         }},
        {2, "Size2_2Sldr", 4.0f, keys::trail2.size2,
         [](const vantorra::CanvasPreserver& c, float v) {
             EXPECT_EQ(keys::Get(keys::trail2.size1), 0.3f);
             EXPECT_EQ(c.particleSystem2->main.startSize.constantMin, 0.3f);
             EXPECT_EQ(c.particleSystem2->main.startSize.constantMax, v);
         }},
        {1, "Lifetime2_1Sldr", 2.0f, keys::trail1.lifetime2,
         [](const vantorra::CanvasPreserver& c, float v) {
             EXPECT_EQ(c.particleSystem1->main.startLifetime.constantMin, 1.3f);
             EXPECT_EQ(c.particleSystem1->main.startLifetime.constantMax, v);
         }},
        {1, "PrimaryColorG_1Sldr", 0.5f, keys::trail1.primaryG,
         [](const vantorra::CanvasPreserver& c, float v) {
             // Green belongs to the primary colour, so the white secondary end stays. The new high
             // end is built from the stored red 1 and blue 0 with the moved green between them.
             EXPECT_EQ(c.particleSystem1->main.startColor.colorMin, Color::white());
             EXPECT_EQ(c.particleSystem1->main.startColor.colorMax, (Color{1.0f, v, 0.0f, 1.0f}));
         }},
        {2, "ParticleCount_2Sldr", 800.0f, keys::trail2.particleCount,
         [](const vantorra::CanvasPreserver& c, float v) {
             EXPECT_EQ(c.particleSystem2->emission.rateOverTime.constant(), v);
             // Both trails have a slider of this kind, and a key or system mixed up between them
             // would show here.
             EXPECT_EQ(c.particleSystem1->emission.rateOverTime.constant(), 500.0f) << "the other trail";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        // The drag is made on the screen, so the page holding the slider has to be in view and at
        // rest first.
        ShowPage(c.page);
        engine::ui_testing::DragSlider(c.slider, c.value);
        Frames(1);
        // A drag lands near the wanted value and not exactly on it, so it is allowed to miss by 5%
        // of the slider's range. The later checks use the value read back and can therefore be
        // exact.
        const float moved = Slider(c.slider)->value();
        EXPECT_NEAR(moved, c.value, 0.05f * (Slider(c.slider)->maxValue - Slider(c.slider)->minValue));
        EXPECT_EQ(keys::Get(c.own), moved) << "stored at once";
        c.check(*carrier, moved);
    }
}

TEST_F(Appearance, ResetGoesBackToTheFirstRunValuesEverywhere) {
    Open();
    // The player's colour sliders are on page 0, which is in view after Open, so no ShowPage is
    // needed before this drag.
    engine::ui_testing::DragSlider("PlayerGreenSldr", 0.1f);
    ShowPage(1);
    engine::ui_testing::DragSlider("Speed_1Sldr", 2.5f);
    // Without these two checks a drag that did nothing would leave the first-run values in place,
    // and the reset would seem to work.
    ASSERT_NE(keys::Get(keys::PlayerGreen), 1.0f);
    ASSERT_NE(keys::Get(keys::trail1.speed), 0.4f);
    ASSERT_TRUE(Click(ui::kResetAppearanceBtn));
    EXPECT_EQ(keys::Get(keys::PlayerGreen), 1.0f);
    // The whole set is compared, so the reset must also restore the values of this trail that were
    // not moved. The second trail was not touched and must come out as the first-run set too.
    EXPECT_EQ(keys::Read(keys::trail1), keys::kFirstRunTrail1);
    EXPECT_EQ(keys::Read(keys::trail2), keys::kFirstRunTrail2);
    // Store, slider and preview are separate copies of the speed, and the reset has to bring all
    // three back to 0.4.
    EXPECT_FLOAT_EQ(Slider("Speed_1Sldr")->value(), 0.4f);
    EXPECT_FLOAT_EQ(Slider("PlayerGreenSldr")->value(), 1.0f);
    EXPECT_EQ(carrier->particleSystem1->main.startSpeed.constant(), 0.4f);
    EXPECT_EQ(Object(ui::kPlayerSwatch)->GetComponent<engine::Image>()->color, Color::white());
}

TEST_F(Appearance, StoredValuesOutsideTheSliderRangesAreShownButNotRewritten) {
    // Marks the first start as done before the scene loads. Otherwise the first-run values would
    // be written over the ones stored below.
    keys::Set(keys::FirstTime, 1);
    keys::Write(keys::trail1, {0.8f, 0.9f, 7.0f, 1500.0f, 0.5f, 0.6f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f});
    keys::Set(keys::PlayerRed, 0.25f);
    Open();
    // Filling the slider limits 7 to its end at 3. If that counted as a change by the player, 3
    // would be stored here and the old setting lost.
    EXPECT_EQ(keys::Get(keys::trail1.speed), 7.0f);
    EXPECT_EQ(keys::Get(keys::trail1.particleCount), 1500.0f);
    EXPECT_EQ(carrier->particleSystem1->main.startSpeed.constant(), 7.0f)
        << "the preview shows what is stored";
    EXPECT_FLOAT_EQ(Slider("Speed_1Sldr")->value(), 3.0f) << "the slider at its end";
    EXPECT_EQ(keys::Get(keys::PlayerRed), 0.25f);
    // With the first start marked as done, no first-run colour fills the gaps, so the swatch takes
    // the one stored channel and zeros.
    EXPECT_EQ(Object(ui::kPlayerSwatch)->GetComponent<engine::Image>()->color,
              (Color{0.25f, 0.0f, 0.0f, 1.0f}))
        << "green and blue were never written: they read 0";
}

TEST_F(Appearance, AColourSetInTheMenuShowsOnThePlayerOfTheNextLevel) {
    const std::vector<vantorra::content::BuiltInLevel>& levels = vantorra::content::BuiltInLevels();
    ASSERT_FALSE(levels.empty());
    Open();
    engine::ui_testing::DragSlider("PlayerRedSldr", 0.2f);
    engine::ui_testing::DragSlider("PlayerBlueSldr", 0.6f);
    ShowPage(1);
    engine::ui_testing::DragSlider("ParticleCount_1Sldr", 120.0f);
    // Reads the colour back from the store because the drags are inexact. Green was not moved and
    // keeps its first-run 1, and the exact comparisons below rest on these stored numbers.
    const Color chosen{keys::Get(keys::PlayerRed), keys::Get(keys::PlayerGreen), keys::Get(keys::PlayerBlue),
                       1.0f};
    EXPECT_NEAR(chosen.r, 0.2f, 0.03f);
    EXPECT_NEAR(chosen.b, 0.6f, 0.03f);
    EXPECT_EQ(Object(ui::kPlayerSwatch)->GetComponent<engine::Image>()->color, chosen)
        << "the swatch follows";

    // A built-in level is loaded by its title, which serves as its scene name. The player is
    // looked up after the first frame, when its components have had their start.
    world.LoadSceneNow(levels.front().title);
    Frames(1);
    GameObject* player = Object("Player");
    ASSERT_NE(player, nullptr);
    auto* pc = player->GetComponent<vantorra::PlayerController>();
    ASSERT_FALSE(pc->graphics.empty());
    EXPECT_EQ(pc->graphics[0]->GetComponent<engine::SpriteRenderer>()->color, chosen);
    EXPECT_EQ(pc->particleSystem1->emission.rateOverTime.constant(), keys::Get(keys::trail1.particleCount));
}

// With three pages the bar rests at 0, 0.5 and 1. The page in view has scale 1, the others 0.8,
// and the marker under the tabs moves along with Lvl.
TEST_F(Appearance, TheTabsAndASwipeBringEachPageIntoView) {
    Open();
    auto* pages = Object(ui::kAppearancePages)->GetComponent<vantorra::swipeMenu>();
    engine::Transform* content = pages->transform();
    EXPECT_EQ(pages->Lvl, 0);
    EXPECT_TRUE(Shown(std::string(ui::kPageTab) + "0Marker"));
    ShowPage(2);
    EXPECT_EQ(pages->Lvl, 2);
    EXPECT_NEAR(Object("PagesScrollbar")->GetComponent<engine::Scrollbar>()->value(), 1.0f, 0.01f);
    EXPECT_NEAR(content->GetChild(2)->localScale().x, 1.0f, 0.01f);
    EXPECT_NEAR(content->GetChild(0)->localScale().x, 0.8f, 0.01f);
    EXPECT_TRUE(Shown(std::string(ui::kPageTab) + "2Marker"));
    EXPECT_FALSE(Shown(std::string(ui::kPageTab) + "0Marker"));
    EXPECT_TRUE(Shown("Size2_2Sldr"));

    // A swipe back by about a quarter of the way settles on the middle page.
    engine::InputSystem& input = engine::InputSystem::Current();
    const engine::Vector2 from = engine::ui_testing::CenterOf("Trail2PageHint");
    input.Press(Now(), from);
    // Ten moves of 28 to the right, 280 in all, pull the content back toward the earlier pages.
    // The bar leaves 1 and has to pass 0.75, halfway to the middle page, for that page to be the
    // nearest.
    for (int i = 1; i <= 10; ++i) input.Move(Now() + 0.02 * i, from + engine::Vector2{28.0f * i, 0.0f});
    input.Release(Now() + 0.25);
    // The release is stamped 0.25 s ahead, which leaves about 1.75 s for the easing.
    Seconds(2.0);
    EXPECT_EQ(pages->Lvl, 1);
    EXPECT_NEAR(Object("PagesScrollbar")->GetComponent<engine::Scrollbar>()->value(), 0.5f, 0.01f);
}

// ---------------------------------------------------------------- the paged selector alone

class Pages : public test_support::FrameTest {
   protected:
    // A selector of `n` pages and the scroll bar it reads and eases.
    void Build(int n) {
        // Builds the selector without running a frame, so the pages and the bar are in place
        // before its first update. The pages are the direct children of the object that carries
        // the selector.
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        GameObject* barObject = GameObject::Create("Bar", canvas->transform());
        bar = barObject->AddComponent<engine::Scrollbar>();
        GameObject* holder = GameObject::Create("Pages", canvas->transform());
        for (int i = 0; i < n; ++i) GameObject::Create("Page" + std::to_string(i), holder->transform());
        menu = holder->AddComponent<vantorra::swipeMenu>();
        menu->scrollbar = barObject;
    }
    engine::Scrollbar* bar = nullptr;
    vantorra::swipeMenu* menu = nullptr;
};

TEST_F(Pages, TheBarEasesOntoThePageNearestToWhereThePointerLeftIt) {
    Build(4);
    Frames(1);
    // Page i of n rests at i / (n - 1), here in steps of one third.
    EXPECT_EQ(menu->pos, (std::vector<float>{0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}));
    // Held: the position follows the bar and nothing eases.
    engine::InputSystem& input = engine::InputSystem::Current();
    // The press is on no particular control: a pointer held down is enough to stop the easing.
    input.Press(Now(), {5.0f, 5.0f});
    Frames(1);
    bar->SetValue(0.45f);
    Frames(3);
    EXPECT_FLOAT_EQ(menu->scroll_pos, 0.45f);
    EXPECT_FLOAT_EQ(bar->value(), 0.45f);
    // Released: one tenth of the way every frame toward 1/3, the page whose band holds 0.45.
    input.Release(Now());
    // The bands meet halfway between two pages, so page 1 owns 1/6 to 1/2 and 0.45 falls to it.
    // The first frame moves the bar from 0.45 to about 0.4383.
    Frames(1);
    EXPECT_NEAR(bar->value(), 0.45f + (1.0f / 3.0f - 0.45f) * 0.1f, 1e-5f);
    Frames(120);
    EXPECT_NEAR(bar->value(), 1.0f / 3.0f, 1e-3f);
    EXPECT_EQ(menu->Lvl, 1);
    // A page out of view ends with a z scale of 0, so nothing on it can count on a depth scale of
    // 1.
    EXPECT_FLOAT_EQ(menu->transform()->GetChild(2)->localScale().z, 0.0f);
}

TEST_F(Pages, OnePageIsAlwaysInViewAndNoPagesChangeNothing) {
    Build(1);
    Frames(30);
    // The spacing 1 / (n - 1) has no value for a single page, yet its position must still come out
    // as 0.
    EXPECT_EQ(menu->pos, (std::vector<float>{0.0f}));
    EXPECT_EQ(menu->Lvl, 0);
    EXPECT_NEAR(menu->transform()->GetChild(0)->localScale().x, 1.0f, 1e-3f);
    GameObject* empty = GameObject::Create("Empty");
    auto* none = empty->AddComponent<vantorra::swipeMenu>();
    // This selector has no children and shares the bar with the first one. Its frames must pass
    // without a page to look up, and its list of positions stays empty.
    none->scrollbar = bar->gameObject();
    Frames(2);
    EXPECT_TRUE(none->pos.empty());
}

}  // namespace
}  // namespace menu_test
