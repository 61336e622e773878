// The trigger objects' settings components: their defaults, and clones that carry every value.

#include <gtest/gtest.h>

#include "engine/world.h"
#include "levels/trigger_settings.h"

namespace vantorra {
namespace {

using engine::Color;
using engine::GameObject;

// The writer tests expect these same values in the columns of objects that lack a component, for
// example black for the background and white for the tint. Changing a default here changes what
// such objects are expected to save.
TEST(PlayfieldTriggerSettings, NewComponentsHoldTheDefaultsTheLevelFileUses) {
    ColorChanger changer;
    EXPECT_EQ(changer.colorForBackground, Color::black());
    EXPECT_EQ(changer.colorForTint, Color::white());
    EXPECT_EQ(changer.time, 0.0f);
    EXPECT_FALSE(changer.changeColor);
    EXPECT_FALSE(changer.changeTint);
    Zoomer zoomer;
    EXPECT_EQ(zoomer.ZoomMagnitude, 0.0f);
    EXPECT_EQ(zoomer.zoomLerpTime, 0.0f);
    EXPECT_FALSE(zoomer.backToDefault);
    Rotator rotator;
    EXPECT_EQ(rotator.RotateMagnitude, 0.0f);
    EXPECT_EQ(rotator.rotateLerpTime, 0.0f);
    SwitcherLights switcher;
    EXPECT_FALSE(switcher.switchLeft);
    EXPECT_FALSE(switcher.realGame);
    EXPECT_FALSE(switcher.Light);
    Portal portal;
    // An unset reference converts to false, so this checks that a new portal points at nothing.
    EXPECT_FALSE(portal.startPortal);
    EXPECT_FALSE(portal.endPortal);
}

// Builds a template whose trigger carries all five components, clones it and compares field by
// field. References come in two kinds: those to objects inside the template must lead to the
// clone's counterparts, and those to objects outside must stay as they are.
TEST(PlayfieldTriggerSettings, AClonedTemplateCarriesEverySettingAndItsOwnReferences) {
    engine::World world;
    GameObject* manager = world.CreateGameObject("GameManager");
    GameObject* exit = world.CreateGameObject("Exit");
    GameObject* tpl = world.CreateTemplate("Everything");
    GameObject* trigger = world.CreateGameObject("Trigger", tpl->transform());
    GameObject* glow = world.CreateGameObject("Glow", trigger->transform());

    // The values set from here on differ from the defaults, so a field the clone skipped would
    // show up. `changeTint` stays false beside a true `changeColor`, which would reveal the two
    // being mixed up.
    auto* changer = trigger->AddComponent<ColorChanger>();
    changer->colorForBackground = {0.1f, 0.2f, 0.3f, 0.4f};
    changer->colorForTint = {0.5f, 0.6f, 0.7f, 0.8f};
    changer->time = 2.5f;
    changer->changeColor = true;
    auto* zoomer = trigger->AddComponent<Zoomer>();
    zoomer->ZoomMagnitude = 8.0f;
    zoomer->zoomLerpTime = 0.125f;
    zoomer->backToDefault = true;
    auto* rotator = trigger->AddComponent<Rotator>();
    rotator->RotateMagnitude = -90.0f;
    rotator->rotateLerpTime = 3.0f;
    auto* switcher = trigger->AddComponent<SwitcherLights>();
    switcher->gameManager = manager;  // outside the template: kept
    switcher->Light = glow;           // inside: the clone's own light
    switcher->WhichModeToSwitchTo = 5;
    switcher->switchLeft = true;
    switcher->realGame = true;
    auto* portal = trigger->AddComponent<Portal>();
    // The template's root counts as inside, so the clone's portal must start at the clone itself.
    portal->startPortal = tpl;
    portal->endPortal = exit;

    GameObject* clone = world.Instantiate(tpl, {1.0f, 2.0f, 0.0f}, 0.0f);
    // Children are reached by index: the trigger is the template's sole child, and the glow is the
    // trigger's.
    GameObject* cloneTrigger = clone->transform()->GetChild(0)->gameObject();
    GameObject* cloneGlow = cloneTrigger->transform()->GetChild(0)->gameObject();

    const auto* c = cloneTrigger->GetComponent<ColorChanger>();
    ASSERT_NE(c, nullptr);
    // Equal values alone would also pass if both objects shared one component, so the addresses
    // must differ.
    EXPECT_NE(c, changer);
    // Exact comparison of floats is fine because the values are copied, not computed.
    EXPECT_EQ(c->colorForBackground, Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(c->colorForTint, Color(0.5f, 0.6f, 0.7f, 0.8f));
    EXPECT_EQ(c->time, 2.5f);
    EXPECT_TRUE(c->changeColor);
    EXPECT_FALSE(c->changeTint);
    const auto* z = cloneTrigger->GetComponent<Zoomer>();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->ZoomMagnitude, 8.0f);
    EXPECT_EQ(z->zoomLerpTime, 0.125f);
    EXPECT_TRUE(z->backToDefault);
    const auto* r = cloneTrigger->GetComponent<Rotator>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->RotateMagnitude, -90.0f);
    EXPECT_EQ(r->rotateLerpTime, 3.0f);
    const auto* s = cloneTrigger->GetComponent<SwitcherLights>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->gameManager.get(), manager);
    EXPECT_EQ(s->Light.get(), cloneGlow);
    // Left unset on the template, so the clone must not gain a reference either.
    EXPECT_FALSE(s->mainGameManager);
    EXPECT_EQ(s->WhichModeToSwitchTo, 5);
    EXPECT_TRUE(s->switchLeft);
    EXPECT_TRUE(s->realGame);
    const auto* p = cloneTrigger->GetComponent<Portal>();
    ASSERT_NE(p, nullptr);
    // `startPortal` was redirected from the template to the clone, while `endPortal` keeps the
    // exit that stands outside.
    EXPECT_EQ(p->startPortal.get(), clone);
    EXPECT_EQ(p->endPortal.get(), exit);
    EXPECT_STREQ(p->TypeName(), "Portal");
}

}  // namespace
}  // namespace vantorra
