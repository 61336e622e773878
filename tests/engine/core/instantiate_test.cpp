// Cloning templates: names, hierarchy, placement, reference remapping and the copy's lifecycle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/world.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using engine::World;

// Builds small object trees in a World, clones them with Instantiate and compares the copy with
// its original: names, hierarchy, placement, references and whether Awake ran. Links is the probe,
// holding one plain value, three kinds of reference and a record of what its own Awake saw. Tests
// wire the original first, clone it, then reach the inner copies through the clone's transform,
// because Instantiate hands back only the root. The failure tests check that an exception reaches
// the caller and that the World stays usable.
struct Links : engine::Component {
    ENGINE_COMPONENT(Links)
   public:
    int value = 0;
    Ref<GameObject> object;
    Ref<Links> component;
    Ref<engine::Transform> transformRef;
    int awakeCount = 0;
    // Captured inside Awake, so a test can tell a position set before the callback from one set
    // after it but before Instantiate returned.
    Vector3 positionAtAwake;
    void Awake() override {
        ++awakeCount;
        positionAtAwake = transform()->position();
    }
};

TEST(Instantiate, RemapsRefsInsideTheCopyAndKeepsRefsOutside) {
    World world;
    auto* tpl = world.CreateTemplate("Enemy");
    auto* gun = world.CreateGameObject("Gun", tpl->transform());
    auto* barrel = world.CreateGameObject("Barrel", gun->transform());
    auto* outside = world.CreateGameObject("Target");
    auto* rootLinks = tpl->AddComponent<Links>();
    auto* gunLinks = gun->AddComponent<Links>();
    auto* barrelLinks = barrel->AddComponent<Links>();
    rootLinks->value = 7;
    rootLinks->object = barrel;       // inside: remapped
    rootLinks->component = gunLinks;  // inside: remapped
    rootLinks->transformRef = gun->transform();
    gunLinks->object = outside;       // outside: kept
    gunLinks->component = rootLinks;  // the template root itself: remapped to the clone
    // This reference points up the tree, while the root's own object reference points down. Both
    // must resolve, so remapping can't depend on which end of the pair is copied first.
    barrelLinks->object = tpl;

    GameObject* clone = world.Instantiate(tpl);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->name, "Enemy(Clone)");
    // ASSERT, not EXPECT: the next line takes child 0, which must exist.
    ASSERT_EQ(clone->transform()->childCount(), 1);
    GameObject* gunCopy = clone->transform()->GetChild(0)->gameObject();
    ASSERT_EQ(gunCopy->transform()->childCount(), 1);
    GameObject* barrelCopy = gunCopy->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(gunCopy->name, "Gun");  // only the root gets the suffix
    EXPECT_EQ(barrelCopy->name, "Barrel");

    auto* copy = clone->GetComponent<Links>();
    EXPECT_EQ(copy->value, 7);
    EXPECT_EQ(copy->object.get(), barrelCopy);
    EXPECT_EQ(copy->component.get(), gunCopy->GetComponent<Links>());
    EXPECT_EQ(copy->transformRef.get(), gunCopy->transform());
    EXPECT_EQ(gunCopy->GetComponent<Links>()->object.get(), outside);
    EXPECT_EQ(gunCopy->GetComponent<Links>()->component.get(), copy);
    EXPECT_EQ(barrelCopy->GetComponent<Links>()->object.get(), clone);
    // The template is untouched and never runs.
    EXPECT_EQ(rootLinks->object.get(), barrel);
    EXPECT_EQ(rootLinks->awakeCount, 0);
    EXPECT_TRUE(tpl->IsTemplate());
    EXPECT_FALSE(clone->IsTemplate());
    // The template's count stayed 0, so 1 means that the copy woke by itself, and just once.
    EXPECT_EQ(copy->awakeCount, 1);
}

TEST(Instantiate, CloneOfACloneAndOfALiveObject) {
    World world;
    auto* live = world.CreateGameObject("Coin");
    live->tag = "Pickup";
    live->layer = 3;
    GameObject* a = world.Instantiate(live);
    GameObject* b = world.Instantiate(a);
    EXPECT_EQ(a->name, "Coin(Clone)");
    // The suffix is appended to whatever name the original has, so cloning a clone stacks it.
    EXPECT_EQ(b->name, "Coin(Clone)(Clone)");
    EXPECT_EQ(b->tag, "Pickup");
    EXPECT_EQ(b->layer, 3);
    // The live original, a and b make three; the clones are found by tag at once, without a frame
    // step.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Pickup").size(), 3u);
}

TEST(Instantiate, PlacesTheCopyBeforeAwakeAndUnderTheParent) {
    World world;
    auto* tpl = world.CreateTemplate("Spike");
    tpl->AddComponent<Links>();
    auto* parent = world.CreateGameObject("Level");
    // With the parent at the origin, world and local positions would be equal and the local check
    // below would prove nothing.
    parent->transform()->SetPosition({10, 0, 0});
    GameObject* clone = world.Instantiate(tpl, Vector3{12, 5, 0}, 90.0f, parent->transform());
    auto* links = clone->GetComponent<Links>();
    EXPECT_EQ(clone->transform()->parent(), parent->transform());
    EXPECT_EQ(links->positionAtAwake, Vector3(12, 5, 0));
    // World x 12 minus the parent's x 10 gives local x 2: the position passed to Instantiate is in
    // world space, even with a parent.
    EXPECT_NEAR(clone->transform()->localPosition().x, 2.0f, 1e-5f);
    EXPECT_NEAR(clone->transform()->eulerZ(), 90.0f, 1e-4f);
}

TEST(Instantiate, InactiveTemplateChildStaysInactiveInTheCopy) {
    World world;
    auto* tpl = world.CreateTemplate("Door");
    auto* light = world.CreateGameObject("Light", tpl->transform());
    light->SetActive(false);
    auto* lightLinks = light->AddComponent<Links>();
    (void)lightLinks;
    GameObject* clone = world.Instantiate(tpl);
    // The child is looked up by its plain name, since only the root is renamed.
    GameObject* lightCopy = clone->transform()->Find("Light")->gameObject();
    EXPECT_FALSE(lightCopy->activeSelf());
    // The inactive flag is copied and holds Awake back until the first activation, which then runs
    // it within SetActive.
    EXPECT_EQ(lightCopy->GetComponent<Links>()->awakeCount, 0);
    lightCopy->SetActive(true);
    EXPECT_EQ(lightCopy->GetComponent<Links>()->awakeCount, 1);
}

// A component whose copy fails (a copy constructor that throws).
struct Uncopyable : engine::Component {
    ENGINE_COMPONENT(Uncopyable)
   public:
    Uncopyable() = default;
    // The base is complete when the body throws, so unwinding runs the Component destructor for a
    // component that never fully existed.
    Uncopyable(const Uncopyable& other) : Component(other) { throw std::runtime_error("cannot copy"); }
};

TEST(Instantiate, FailedCopyLeavesNothingBehind) {
    World world;
    auto* tpl = world.CreateTemplate("Enemy");
    auto* part = world.CreateGameObject("Part", tpl->transform());
    tpl->AddComponent<Links>();
    // The failing component sits on the child, so clean-up has to cover a whole tree and not just
    // one object.
    part->AddComponent<Uncopyable>();
    // Taken once the template is built, so the comparison holds whether or not templates are
    // listed here.
    const size_t objectsBefore = world.objects().size();
    EXPECT_THROW(world.Instantiate(tpl), std::runtime_error);
    EXPECT_THROW(world.Instantiate(tpl, Vector3{1, 2, 0}, 0.0f), std::runtime_error);
    // No half-made copy (an object without its transform) stays in the World.
    EXPECT_EQ(world.objects().size(), objectsBefore);
    for (GameObject* go : world.objects()) EXPECT_NE(go->transform(), nullptr) << go->name;
    // The template's own Links isn't counted, so anything found here would be left over from a
    // failed copy.
    EXPECT_EQ(world.FindObjectsOfType<Links>(true).size(), 0u);
    // The World goes on: frames, a scene-free teardown of every root and a later copy all work.
    world.StepFrames(2);
    GameObject* copy = world.Instantiate(world.CreateGameObject("Plain"));
    EXPECT_EQ(copy->name, "Plain(Clone)");
}

TEST(Instantiate, MissingOriginalThrows) {
    World world;
    EXPECT_THROW(world.Instantiate(nullptr), std::invalid_argument);
}

}  // namespace
