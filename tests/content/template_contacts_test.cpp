// The object templates meet a player the way the contacts expect: a probe shaped like the player
// (a body on "Player" with a solid circle and a slightly larger trigger circle) rises through a
// clone of each template, and the tags it hears, the components on the touched object and the
// rays that see (or miss) the object are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/object_templates.h"
#include "content/physics_layers.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/world.h"
#include "levels/catalogue.h"
#include "levels/trigger_settings.h"

namespace vantorra::content {
namespace {

using engine::Collider2D;
using engine::GameObject;
using engine::LayerMask;
using engine::Physics2D;
using engine::Vector2;
using engine::Vector3;

// Records "tenter:<tag>", "texit:<tag>" (triggers) and "enter:<tag>" (solid contacts) together
// with the touched object.
class ContactRecorder : public engine::Component {
    ENGINE_COMPONENT(ContactRecorder)
   public:
    struct Event {
        std::string what;
        engine::Ref<GameObject> touched;
    };
    std::vector<Event> events;

    void OnTriggerEnter2D(Collider2D* other) override { Add("tenter", other->gameObject()); }
    void OnTriggerExit2D(Collider2D* other) override { Add("texit", other->gameObject()); }
    void OnCollisionEnter2D(const engine::Collision2D& c) override { Add("enter", c.gameObject); }

    bool Heard(const std::string& what) const {
        return std::any_of(events.begin(), events.end(), [&](const Event& e) { return e.what == what; });
    }
    GameObject* Touched(const std::string& what) const {
        for (const Event& e : events)
            if (e.what == what) return e.touched.get();
        return nullptr;
    }

   private:
    void Add(const char* kind, GameObject* other) {
        events.push_back({std::string(kind) + ":" + other->tag, other});
    }
};

int WallRayMask() {
    return LayerMask::AllExcept(
        {"Player", "Ignore Raycast", "PlayerKillers", "LeftWallCollider", "ReflectiveStuff", "Mode6Line"});
}
int SlingMask() { return LayerMask::AllExcept({"Player", "Ignore Raycast", "ReflectiveStuff"}); }
int EditorPickMask() {
    return LayerMask::AllExcept({"ReflectiveStuff", "Platforms", "PlayerKillers", "Mode6Line"});
}

class TemplateContactTest : public ::testing::TestWithParam<ObjectTemplateDesign> {
   protected:
    TemplateContactTest() {
        ConfigurePhysicsLayers();
        Physics2D::SetGravity({0.0f, 0.0f});
        templates = CreateObjectTemplates();
        holder = world.CreateGameObject("StuffHolder");
    }
    ~TemplateContactTest() override { Physics2D::ResetSettings(); }

    // A clone placed under the holder, as the level reader places it.
    GameObject* Place(std::string_view name, Vector3 at) {
        GameObject* clone = world.Instantiate(templates.Find(name), at, 0.0f);
        clone->transform()->SetParent(holder->transform(), true);
        return clone;
    }

    // The probe rises from `from` at 5 units/s for `seconds`.
    ContactRecorder* Rise(Vector3 from, float seconds = 2.0f) {
        GameObject* probe = world.CreateGameObject("Player");
        probe->layer = physics_layer::kPlayer;
        probe->transform()->SetPosition(from);
        auto* body = probe->AddComponent<engine::Rigidbody2D>();
        body->SetGravityScale(0.0f);
        body->SetConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
        probe->AddComponent<engine::CircleCollider2D>()->SetRadius(0.5f);
        GameObject* sensor = world.CreateGameObject("PlayerTrigger", probe->transform());
        sensor->layer = physics_layer::kPlayer;
        auto* trigger = sensor->AddComponent<engine::CircleCollider2D>();
        trigger->SetRadius(0.6f);
        trigger->SetIsTrigger(true);
        auto* recorder = probe->AddComponent<ContactRecorder>();
        body->SetVelocity({0.0f, 5.0f});
        world.StepSeconds(seconds, 0.02);
        return recorder;
    }

    static GameObject* FirstChild(GameObject* root) { return root->transform()->GetChild(0)->gameObject(); }

    engine::World world;
    ObjectTemplates templates;
    GameObject* holder = nullptr;
};

TEST_P(TemplateContactTest, PlayerMeetsTheFirstChildByTagAndLayer) {
    const ObjectTemplateDesign& design = GetParam();
    GameObject* placed = Place(design.name, {0.0f, 5.0f, 0.0f});
    ASSERT_EQ(placed->name, std::string(design.name) + "(Clone)");
    ASSERT_GE(placed->transform()->childCount(), 1);
    GameObject* first = FirstChild(placed);
    EXPECT_EQ(first->tag, design.tag);
    EXPECT_EQ(first->layer, design.physicsLayer);
    EXPECT_EQ(first->transform()->localPosition(), Vector3{});  // freeze targets start at the object
    // A portal always has its exit (the reader and the editor give it one); without it, it would
    // remove itself. The exit is put far off the probe's way.
    if (auto* portal = first->GetComponent<Portal>())
        portal->endPortal = world.Instantiate(templates.endPortalTemplate.get(), {50.0f, 0.0f, 0.0f}, 0.0f);

    // Trigger objects are bands: the player meets them wherever it crosses the view.
    const float x = design.contact == ObjectContact::Trigger ? 9.0f : 0.0f;
    ContactRecorder* player = Rise({x, 0.0f, 0.0f});
    const std::string tag(design.tag);
    switch (design.contact) {
        case ObjectContact::Trigger:
            EXPECT_EQ(player->Touched("tenter:" + tag), first);
            EXPECT_EQ(player->Touched("texit:" + tag), first);  // passed through: the exit handlers run
            EXPECT_FALSE(player->Heard("enter:" + tag));
            EXPECT_NEAR(player->transform()->position().y, 10.0f, 0.05f);
            break;
        case ObjectContact::Solid:
            EXPECT_EQ(player->Touched("enter:" + tag), first);
            if (design.tag == object_tag::kReflectiveStuff) {
                // The mirror's twin reports the trigger contact that reverses the player.
                ASSERT_NE(player->Touched("tenter:" + tag), nullptr);
                EXPECT_EQ(player->Touched("tenter:" + tag)->transform()->parent(), placed->transform());
            }
            break;
        case ObjectContact::None:
            EXPECT_FALSE(player->Heard("enter:" + tag));
            break;
    }
}

TEST_P(TemplateContactTest, RaysOfThePlayerMissItAndTheEditorPicksIt) {
    const ObjectTemplateDesign& design = GetParam();
    GameObject* placed = Place(design.name, {0.0f, 5.0f, 0.0f});
    Physics2D::SyncTransforms();
    for (float y : {4.8f, 5.0f, 5.2f}) {
        // Across the object from outside the view: no wall, no sling obstacle, no hop target.
        EXPECT_FALSE(Physics2D::Raycast({-20.0f, y}, Vector2::right(), 40.0f, WallRayMask())) << y;
        EXPECT_FALSE(Physics2D::Raycast({-20.0f, y}, Vector2::right(), 40.0f, SlingMask())) << y;
    }
    // The editor's pick ray from the camera through the object finds a collider directly under it.
    engine::RaycastHit2D pick =
        Physics2D::GetRayIntersection({0.0f, 5.0f, -10.0f}, {0.0f, 0.0f, 1.0f}, 50.0f, EditorPickMask());
    ASSERT_TRUE(pick) << design.name;
    EXPECT_EQ(pick.transform()->parent(), placed->transform());
}

TEST_P(TemplateContactTest, SettingsSitOnTheFirstChildAndMarkersHaveOneSprite) {
    const ObjectTemplateDesign& design = GetParam();
    GameObject* placed = Place(design.name, {0.0f, 5.0f, 0.0f});
    GameObject* first = FirstChild(placed);
    const std::string_view name = design.name;
    const bool switcher = name.starts_with("Switcher") && name.ends_with("Holder");
    EXPECT_EQ(first->GetComponent<SwitcherLights>() != nullptr, switcher);
    EXPECT_EQ(first->GetComponent<Zoomer>() != nullptr, name == template_name::kZoomObject);
    EXPECT_EQ(first->GetComponent<Rotator>() != nullptr, name == template_name::kRotateObject);
    EXPECT_EQ(first->GetComponent<ColorChanger>() != nullptr, name == template_name::kColorChanger);
    EXPECT_EQ(first->GetComponent<Portal>() != nullptr, name == template_name::kPortal);
    if (switcher) {
        const int mode = name[8] - '0';
        EXPECT_EQ(first->GetComponent<SwitcherLights>()->WhichModeToSwitchTo, mode);
        EXPECT_EQ(name, SwitcherTemplateName(mode));
    }
    if (design.editorMarker) {
        // The run hides the tagged object's sprite: nothing else of the marker may stay visible.
        const auto renderers = placed->GetComponentsInChildren<engine::Renderer>(true);
        ASSERT_EQ(renderers.size(), 1u) << design.name;
        EXPECT_EQ(renderers[0]->gameObject(), first);
        EXPECT_NE(dynamic_cast<engine::SpriteRenderer*>(renderers[0]), nullptr);
    } else {
        EXPECT_FALSE(placed->GetComponentsInChildren<engine::Renderer>(true).empty()) << design.name;
    }
}

std::string DesignName(const ::testing::TestParamInfo<ObjectTemplateDesign>& info) {
    return std::string(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(EveryTemplate, TemplateContactTest,
                         ::testing::ValuesIn(ObjectTemplateDesigns().begin(), ObjectTemplateDesigns().end()),
                         DesignName);

class SpecialTemplatesTest : public TemplateContactTest {};

TEST_F(SpecialTemplatesTest, FreezerKeepsItsBandWhenTheRunSwitchesItsPickCircleOff) {
    for (std::string_view name : {template_name::kCamFreezer1, template_name::kCamFreezer2}) {
        GameObject* first = FirstChild(Place(name, {0.0f, 5.0f, 0.0f}));
        ASSERT_NE(first->GetComponent<engine::CircleCollider2D>(), nullptr);
        first->GetComponent<engine::CircleCollider2D>()->SetEnabled(false);
    }
    ContactRecorder* player = Rise({0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(player->Heard("texit:CamFreezer1"));
    EXPECT_TRUE(player->Heard("texit:CamFreezer2"));
}

TEST_F(SpecialTemplatesTest, PortalIsSolidAndItsExitAndTheFinishLineAreTriggers) {
    GameObject* portal = Place(template_name::kPortal, {5.0f, 5.0f, 0.0f});
    Portal* settings = FirstChild(portal)->GetComponent<Portal>();
    EXPECT_FALSE(settings->endPortal);  // the reader (or the editor) gives each portal its exit
    EXPECT_EQ(settings->startPortal.get(), FirstChild(portal));  // the clone's own start, not the template's

    GameObject* exit = world.Instantiate(templates.endPortalTemplate.get(), {0.0f, 4.0f, 0.0f}, 0.0f);
    EXPECT_EQ(exit->name, "PortalEnd(Clone)");
    settings->endPortal = exit;  // without its exit the portal would remove itself
    GameObject* finish = world.Instantiate(templates.finishLineTemplate.get(), {0.0f, 8.0f, 0.0f}, 0.0f);
    EXPECT_EQ(finish->tag, "FinishLine");
    EXPECT_EQ(engine::GameObject::FindWithTag("FinishLine"), finish);

    ContactRecorder* player = Rise({0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(player->Heard("tenter:Untagged"));  // through the exit, which never blocks
    EXPECT_FALSE(player->Heard("enter:Untagged"));
    EXPECT_TRUE(player->Heard("tenter:FinishLine"));
    EXPECT_NEAR(player->transform()->position().y, 10.0f, 0.05f);
    ContactRecorder* into = Rise({5.0f, 0.0f, 0.0f});
    EXPECT_TRUE(into->Heard("enter:Portal"));
}

TEST_F(SpecialTemplatesTest, ClonesKeepTheirSettingsAndMatchTheirEntryByName) {
    GameObject* zoom = Place(template_name::kZoomObject, {0.0f, 5.0f, 0.0f});
    FirstChild(zoom)->GetComponent<Zoomer>()->ZoomMagnitude = 30.0f;
    EXPECT_EQ(FirstChild(templates.Find(template_name::kZoomObject))->GetComponent<Zoomer>()->ZoomMagnitude,
              22.0f);
    for (const ObjBase& entry : templates.objectBaseObjects)
        EXPECT_EQ(ObjectEntryMatches(entry, zoom->name), entry.name == template_name::kZoomObject)
            << entry.name;
}

}  // namespace
}  // namespace vantorra::content
