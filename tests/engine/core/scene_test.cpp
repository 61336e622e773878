// Scenes: the registry, LoadScene at the end of the frame, DontDestroyOnLoad, scene change hooks.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/world.h"

namespace {

using engine::GameObject;
using engine::SceneManager;
using engine::World;

// Asks for the switch in its first Update, then uses LateUpdate of the same frame to check that
// the old scene is still in place.
struct SceneSwitcher : engine::Component {
    ENGINE_COMPONENT(SceneSwitcher)
   public:
    bool ranAfterRequest = false;
    bool requested = false;
    void Update() override {
        if (requested) ranAfterRequest = true;
        if (!requested) {
            SceneManager::LoadScene("SceneTest.B");
            requested = true;
        }
    }
    void LateUpdate() override {
        // The switch waits for the end of the frame: this scene's objects still exist.
        if (requested && !GameObject::Find("A-thing"))
            ADD_FAILURE() << "scene changed before the end of the frame";
    }
};

class Scenes : public ::testing::Test {
   protected:
    // The registry is static and not part of a World, so registering once serves each test's new
    // World. The builders run when their scene is loaded, and create their objects in the current
    // World.
    static void SetUpTestSuite() {
        SceneManager::Register("SceneTest.A",
                               [] { GameObject::Create("A-thing")->AddComponent<SceneSwitcher>(); });
        SceneManager::Register("SceneTest.B", [] { GameObject::Create("B-thing"); });
    }
    World world;
};

TEST_F(Scenes, LoadSceneTakesEffectAtTheEndOfTheFrame) {
    int hookCalls = 0;
    world.AddSceneChangeHook([&] { ++hookCalls; });
    world.LoadSceneNow("SceneTest.A");
    EXPECT_EQ(world.activeScene(), "SceneTest.A");
    auto* keeper = world.CreateGameObject("Keeper");
    // Only the parent is marked; its child has to survive along with it.
    world.DontDestroyOnLoad(keeper);
    auto* keeperChild = world.CreateGameObject("KeeperChild", keeper->transform());
    // Held as a Ref because it reads empty after the switch, where a plain pointer would dangle.
    engine::Ref<GameObject> a = GameObject::Find("A-thing");
    ASSERT_TRUE(a);

    // One frame covers the whole path: Update asks for the scene, LateUpdate still finds the old
    // object, and the switch follows at the end.
    world.Step(0.01);
    EXPECT_FALSE(a);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "SceneTest.B");
    EXPECT_NE(GameObject::Find("B-thing"), nullptr);
    EXPECT_EQ(GameObject::Find("Keeper"), keeper);
    EXPECT_EQ(GameObject::Find("KeeperChild"), keeperChild);
    EXPECT_EQ(hookCalls, 2);  // LoadSceneNow and the switch

    // Loading again destroys B's objects but not the survivor.
    world.LoadSceneNow("SceneTest.B");
    world.Step(0.01);
    // New objects carry this tag, so the count covers everything alive: a first B-thing left
    // behind would make it 4.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Untagged").size(), 3u);  // Keeper, KeeperChild, B-thing
}

TEST_F(Scenes, UnknownSceneIsLoggedAndTheSceneStays) {
    engine::Log::SetStderrEnabled(false);
    // Loaded first so that there is a scene, with an object in it, for the failed load to leave
    // alone.
    world.LoadSceneNow("SceneTest.B");
    world.LoadSceneNow("NoSuchScene");
    engine::Log::SetStderrEnabled(true);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "NoSuchScene"));
    EXPECT_EQ(world.activeScene(), "SceneTest.B");
    EXPECT_NE(GameObject::Find("B-thing"), nullptr);
    EXPECT_TRUE(SceneManager::Exists("SceneTest.A"));
    EXPECT_FALSE(SceneManager::Exists("NoSuchScene"));
}

}  // namespace
