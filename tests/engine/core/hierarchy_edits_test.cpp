// Callbacks that change the hierarchy while the World walks it.
#include <gtest/gtest.h>

#include <functional>

#include "engine/log.h"
#include "engine/world.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::World;

// Runs a test-supplied action in one callback.
struct Hook : engine::Component {
    ENGINE_COMPONENT(Hook)
   public:
    std::function<void(Hook&)> onAwake, onEnable, onUpdate, onDisable, onDestroy;
    int updates = 0;
    void Awake() override {
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override {
        if (onEnable) onEnable(*this);
    }
    void Update() override {
        ++updates;
        if (onUpdate) onUpdate(*this);
    }
    void OnDisable() override {
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        if (onDestroy) onDestroy(*this);
    }
};

TEST(HierarchyEdits, DestroyAndCreateFromDestructionCallbacks) {
    World world;
    auto* a = world.CreateGameObject("A")->AddComponent<Hook>();
    auto* b = world.CreateGameObject("B")->AddComponent<Hook>();
    Ref<GameObject> bRef = b->gameObject();
    Ref<GameObject> spawned;
    a->onUpdate = [](Hook& self) { engine::Destroy(self.gameObject()); };
    a->onDestroy = [&](Hook&) {
        engine::Destroy(bRef.get());             // another object, from OnDestroy
        spawned = GameObject::Create("Debris");  // a new one, from OnDestroy
    };
    b->onDisable = [](Hook& self) { self.gameObject()->SetActive(false); };
    world.StepFrames(2);
    EXPECT_FALSE(bRef);
    ASSERT_TRUE(spawned);
    EXPECT_EQ(GameObject::Find("Debris"), spawned.get());
}

TEST(HierarchyEdits, DeactivatingAParentFromAChildsOnEnable) {
    World world;
    auto* parent = world.CreateGameObject("P");
    auto* child = world.CreateGameObject("C", parent->transform());
    parent->SetActive(false);
    auto* hook = child->AddComponent<Hook>();
    int enables = 0;
    int disables = 0;
    hook->onEnable = [&](Hook&) {
        ++enables;
        parent->SetActive(false);
    };
    hook->onDisable = [&](Hook&) { ++disables; };
    parent->SetActive(true);
    EXPECT_EQ(enables, 1);
    EXPECT_EQ(disables, 1);
    EXPECT_FALSE(child->activeInHierarchy());
    world.StepFrames(2);
    EXPECT_EQ(hook->updates, 0);
}

TEST(HierarchyEdits, ReparentingAndInstantiatingDuringUpdate) {
    World world;
    auto* tpl = world.CreateTemplate("Bullet");
    tpl->AddComponent<Hook>();
    auto* holder = world.CreateGameObject("Holder");
    auto* gun = world.CreateGameObject("Gun")->AddComponent<Hook>();
    int shots = 0;
    gun->onUpdate = [&](Hook& self) {
        GameObject* b = engine::Instantiate(tpl, self.transform());
        b->transform()->SetParent(holder->transform());
        ++shots;
    };
    world.StepFrames(3);
    EXPECT_EQ(shots, 3);
    EXPECT_EQ(holder->transform()->childCount(), 3);
    // Each bullet starts updating in the frame after its creation.
    int bulletUpdates = 0;
    for (engine::Transform* t : holder->transform()->children())
        bulletUpdates += t->gameObject()->GetComponent<Hook>()->updates;
    EXPECT_EQ(bulletUpdates, 2 + 1 + 0);
    world.Destroy(holder);
    world.Step(1.0 / 60.0);
    EXPECT_EQ(world.FindObjectsOfType<Hook>().size(), 1u);
}

TEST(HierarchyEdits, ShutdownRunsDestroyCallbacksOfEveryObject) {
    int destroyed = 0;
    {
        World world;
        for (int i = 0; i < 3; ++i) {
            auto* h = world.CreateGameObject("X")->AddComponent<Hook>();
            h->onDestroy = [&](Hook&) {
                ++destroyed;
                GameObject::Create("late");  // creating during shutdown must not crash
            };
        }
        world.CreateTemplate("T")->AddComponent<Hook>();  // never awoken: no OnDestroy
        world.Step(0.01);
    }
    EXPECT_EQ(destroyed, 3);
}

}  // namespace

namespace {

// Engine systems may be created while the World walks the systems (a pointer handler storing a
// preference creates the autosave system during the input system's BeginFrame).
struct LateSystem : engine::EngineSystem {
    int frames = 0;
    void BeginFrame() override { ++frames; }
};
struct SpawningSystem : engine::EngineSystem {
    void BeginFrame() override { engine::World::Current().System<LateSystem>(); }
};
template <int N>
struct Filler : engine::EngineSystem {};

TEST(HierarchyEdits, SystemCreatedWhileSystemsRunJoinsTheSameFrame) {
    World world;
    world.System<Filler<0>>();
    world.System<Filler<1>>();
    world.System<SpawningSystem>();
    world.System<Filler<2>>();  // four systems fill the vector: the next one reallocates it
    world.Step(0.01);
    world.Step(0.01);
    EXPECT_EQ(world.System<LateSystem>().frames, 2);
}

}  // namespace

namespace {

// Sibling order is draw order for the UI: moving an object first or last counts its siblings,
// whatever children it has itself.
TEST(HierarchyEdits, FirstAndLastSiblingCountTheSiblings) {
    World world;
    GameObject* parent = world.CreateGameObject("Parent");
    GameObject* a = world.CreateGameObject("A");
    GameObject* b = world.CreateGameObject("B");
    GameObject* c = world.CreateGameObject("C");
    for (GameObject* child : {a, b, c}) child->transform()->SetParent(parent->transform());
    world.CreateGameObject("A's own child")->transform()->SetParent(a->transform());

    a->transform()->SetAsLastSibling();
    EXPECT_EQ(a->transform()->GetSiblingIndex(), 2);
    EXPECT_EQ(b->transform()->GetSiblingIndex(), 0);
    c->transform()->SetAsFirstSibling();
    EXPECT_EQ(c->transform()->GetSiblingIndex(), 0);
    EXPECT_EQ(a->transform()->GetSiblingIndex(), 2);

    GameObject* root = world.CreateGameObject("Root");  // no parent: nothing to reorder
    root->transform()->SetAsLastSibling();
    EXPECT_EQ(root->transform()->parent(), nullptr);
}

}  // namespace
