// Component lifecycle, activation, destruction and the error boundary.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/world.h"

namespace {

using engine::GameObject;
using engine::World;
using ::testing::ElementsAre;

// Steps a World by hand and checks which component callbacks run, in what order and in which
// frame. Recorders append to this one shared list, so a test sees a single sequence across all
// objects. The usual pattern is to act or step, then Take the calls, which also empties the list
// for the next check. Small components local to a test add behaviour that Recorder lacks, such as
// destroying an object, adding components while dying or throwing in Awake.
std::vector<std::string> g_calls;

// Records every callback as "<object>.<callback>".
struct Recorder : engine::Component {
    ENGINE_COMPONENT(Recorder)
   public:
    bool throwInUpdate = false;
    // The entry carries the object's name, so two recorders on one object write identical entries
    // and can be told apart only by how many there are.
    void Note(const char* what) { g_calls.push_back(name() + "." + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        Note("Update");
        // Thrown after Note, so a failing Update still leaves its entry in the list.
        if (throwInUpdate) throw std::runtime_error("boom in update");
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

class Lifecycle : public ::testing::Test {
   protected:
    void SetUp() override {
        // The call list and the log entries both outlive a test; without clearing them, exact
        // counts would include earlier tests.
        g_calls.clear();
        engine::Log::ClearEntries();
    }
    // The calls recorded since the last Take.
    std::vector<std::string> Take() { return std::exchange(g_calls, {}); }
    World world;
};

TEST_F(Lifecycle, AwakeEnableStartPrecedeTheFirstUpdate) {
    auto* go = world.CreateGameObject("A");
    go->AddComponent<Recorder>();
    EXPECT_THAT(Take(), ElementsAre("A.Awake", "A.OnEnable"));
    // 1/50 s: exactly one fixed step.
    world.Step(0.02);
    EXPECT_THAT(Take(), ElementsAre("A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"));
    // 0.01 s is half a fixed step, so FixedUpdate isn't due, and Start doesn't run a second time.
    world.Step(0.01);
    EXPECT_THAT(Take(), ElementsAre("A.Update", "A.LateUpdate"));
}

TEST_F(Lifecycle, BatchDefersAwakeUntilAllObjectsExist) {
    world.BeginBatch();
    world.CreateGameObject("A")->AddComponent<Recorder>();
    world.CreateGameObject("B")->AddComponent<Recorder>();
    EXPECT_TRUE(Take().empty());
    world.EndBatch();
    // The calls stay paired per object: A is enabled before B wakes.
    EXPECT_THAT(Take(), ElementsAre("A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"));
}

TEST_F(Lifecycle, ActivationRunsEnableAndDisableAndInactiveObjectsDoNotUpdate) {
    auto* parent = world.CreateGameObject("P");
    auto* child = world.CreateGameObject("C", parent->transform());
    child->AddComponent<Recorder>();
    world.Step(0.01);
    Take();

    parent->SetActive(false);
    EXPECT_THAT(Take(), ElementsAre("C.OnDisable"));
    // The child's own flag is untouched and only its effective state follows the parent, which is
    // why reactivating the parent brings it back.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    // With the earlier 0.01 s this makes 0.04 s, enough for two fixed steps, so the empty list
    // rules out FixedUpdate as well.
    world.StepFrames(3, 0.01);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(GameObject::Find("C"), nullptr);

    parent->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("C.OnEnable"));
    // 0.05 s in total is two fixed steps and a remainder of 0.01 s, so no FixedUpdate appears.
    // Start is missing because it ran before the deactivation.
    world.Step(0.01);
    EXPECT_THAT(Take(), ElementsAre("C.Update", "C.LateUpdate"));
}

TEST_F(Lifecycle, ObjectCreatedInactiveWakesOnFirstActivation) {
    auto* go = world.CreateGameObject("A");
    go->SetActive(false);
    auto* rec = go->AddComponent<Recorder>();
    world.StepFrames(2, 0.01);
    EXPECT_TRUE(Take().empty());
    go->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("A.Awake", "A.OnEnable"));
    rec->SetEnabled(false);
    EXPECT_THAT(Take(), ElementsAre("A.OnDisable"));
    world.Step(0.01);
    EXPECT_TRUE(Take().empty());  // a disabled component neither starts nor updates
    rec->SetEnabled(true);
    // 0.02 + 0.01 + 0.005 makes 0.035 s, short of the second fixed step at 0.04 s. Start runs only
    // now, since no earlier frame found the component both active and enabled.
    world.Step(0.005);  // no fixed step due yet
    EXPECT_THAT(Take(), ElementsAre("A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
    struct Killer : engine::Component {
        ENGINE_COMPONENT(Killer)
       public:
        engine::Ref<GameObject> victim;
        void Update() override {
            if (victim) engine::Destroy(victim.get());
            // The reference is tested again after Destroy: it still holds in the frame of the call
            // and is empty in the next one.
            g_calls.push_back(victim ? "victim still there" : "victim gone");
        }
    };
    auto* victim = world.CreateGameObject("V");
    victim->AddComponent<Recorder>();
    world.CreateGameObject("Child", victim->transform())->AddComponent<Recorder>();
    // Created last, so its Update follows those of V and Child; a killer running earlier would cut
    // their Update entries from the expected list.
    auto* killer = world.CreateGameObject("K")->AddComponent<Killer>();
    killer->victim = victim;
    engine::Ref<GameObject> ref = victim;
    Take();
    // The teardown at the end of this step makes two passes over the tree: OnDisable for parent
    // and child, then OnDestroy for both.
    world.Step(0.01);
    // Objects marked for destruction get no further callbacks before they go.
    EXPECT_THAT(Take(),
                ElementsAre("V.Start", "Child.Start", "V.Update", "Child.Update", "victim still there",
                            "V.OnDisable", "Child.OnDisable", "V.OnDestroy", "Child.OnDestroy"));
    EXPECT_FALSE(ref);
    world.Step(0.01);
    EXPECT_THAT(Take(), ElementsAre("victim gone"));
}

// OnDisable / OnDestroy of a dying object may add components to it (a last effect, a marker):
// the destruction walk must not trip over its own lists growing.
TEST_F(Lifecycle, ComponentsAddedWhileTheObjectDiesDoNotBreakItsDestruction) {
    struct Spawner : engine::Component {
        ENGINE_COMPONENT(Spawner)
       public:
        bool inner = false;  // the added ones add nothing themselves
        void Spawn() {
            // Without this stop, each added Spawner would add eight more whenever its own callback
            // ran.
            if (inner) return;
            for (int i = 0; i < 8; ++i) gameObject()->AddComponent<Spawner>()->inner = true;
        }
        void OnDisable() override { Spawn(); }
        void OnDestroy() override { Spawn(); }
    };
    auto* go = world.CreateGameObject("A");
    go->AddComponent<Recorder>();
    go->AddComponent<Spawner>();
    world.CreateGameObject("Child", go->transform())->AddComponent<Recorder>();
    // A second Recorder behind the Spawner: its entries show that the walk carries on past the
    // point where the component list grew.
    go->AddComponent<Recorder>();
    engine::Ref<GameObject> ref = go;
    world.Step(0.01);
    Take();
    world.Destroy(go);
    world.Step(0.01);
    EXPECT_THAT(Take(), ElementsAre("A.OnDisable", "A.OnDisable", "Child.OnDisable", "A.OnDestroy",
                                    "A.OnDestroy", "Child.OnDestroy"));
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, TimedDestroyWaitsScaledTime) {
    auto* go = world.CreateGameObject("A");
    engine::Ref<GameObject> ref = go;
    world.Destroy(go, 0.5f);
    // Nine frames of 0.05 s reach 0.45 s, just short of the 0.5 s delay.
    world.StepSeconds(0.45, 0.05);
    EXPECT_TRUE(ref);
    engine::Time::timeScale = 0.0f;
    // Two seconds pass in real time but none in scaled time, so the countdown stands still.
    world.StepSeconds(2.0, 0.05);
    EXPECT_TRUE(ref);
    engine::Time::timeScale = 1.0f;
    // 0.45 + 0.1 makes 0.55 s, clear of the 0.5 s mark, so rounding in the summed frame times
    // can't decide the result.
    world.StepSeconds(0.1, 0.05);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
    auto* go = world.CreateGameObject("A");
    auto* rec = go->AddComponent<Recorder>();
    engine::Ref<Recorder> ref = rec;
    world.Step(0.01);
    Take();
    world.Destroy(rec);
    world.Step(0.01);
    EXPECT_THAT(Take(), ElementsAre("A.OnDisable", "A.OnDestroy"));
    EXPECT_FALSE(ref);
    // Only the component is gone; the object can still be found by name.
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(GameObject::Find("A"), go);
}

TEST_F(Lifecycle, ExceptionInUpdateIsLoggedAndTheNextFrameRuns) {
    engine::Log::SetStderrEnabled(false);
    auto* a = world.CreateGameObject("A")->AddComponent<Recorder>();
    world.CreateGameObject("B")->AddComponent<Recorder>();
    a->throwInUpdate = true;
    world.Step(0.01);
    world.Step(0.01);
    engine::Log::SetStderrEnabled(true);
    // One entry per frame: the throwing component isn't disabled, and equal messages are not
    // merged.
    EXPECT_EQ(engine::Log::Count("Exception in Recorder.Update on 'A': boom in update"), 2u);
    // B's update and everyone's LateUpdate still ran, in both frames.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "B.Update"), 2);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "A.LateUpdate"), 2);
}

TEST_F(Lifecycle, ExceptionInAwakeDoesNotStopTheOthers) {
    struct BadAwake : engine::Component {
        ENGINE_COMPONENT(BadAwake)
       public:
        void Awake() override { throw std::runtime_error("no awake"); }
    };
    engine::Log::SetStderrEnabled(false);
    auto* go = world.CreateGameObject("A");
    // Awake runs inside AddComponent on an active object, so the exception has to be caught there;
    // if it escaped, the Recorder below would never be added.
    go->AddComponent<BadAwake>();
    go->AddComponent<Recorder>();
    engine::Log::SetStderrEnabled(true);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "BadAwake.Awake on 'A': no awake"));
    EXPECT_THAT(Take(), ElementsAre("A.Awake", "A.OnEnable"));
}

TEST_F(Lifecycle, FixedStepsFollowScaledTimeAndStopAtTimeScaleZero) {
    struct Fixed : engine::Component {
        ENGINE_COMPONENT(Fixed)
       public:
        int steps = 0;
        int updates = 0;
        void FixedUpdate() override { ++steps; }
        void Update() override { ++updates; }
    };
    auto* f = world.CreateGameObject("F")->AddComponent<Fixed>();
    world.StepSeconds(1.0, 0.01);
    // 1 s of scaled time at 0.02 s per fixed step gives 50 steps, against 100 frames of 0.01 s.
    EXPECT_EQ(f->steps, 50);
    EXPECT_EQ(f->updates, 100);
    engine::Time::timeScale = 0.0f;
    world.StepSeconds(1.0, 0.01);
    EXPECT_EQ(f->steps, 50);
    // Update keeps running at time scale zero; only the fixed steps stop.
    EXPECT_EQ(f->updates, 200);
    EXPECT_DOUBLE_EQ(engine::Time::unscaledTime, 2.0);
    EXPECT_NEAR(engine::Time::time, 1.0, 1e-6);  // sums of float frame times
    engine::Time::timeScale = 0.5f;
    world.StepSeconds(1.0, 0.01);
    // 1 s at half speed is 0.5 s of scaled time, or 25 more steps: 50 + 25 = 75.
    EXPECT_EQ(f->steps, 75);
}

TEST_F(Lifecycle, FindByNameTagAndType) {
    auto* a = world.CreateGameObject("Player");
    a->tag = "Player";
    a->AddComponent<Recorder>();
    auto* b = world.CreateGameObject("Enemy");
    b->tag = "Killer";
    auto* c = world.CreateGameObject("Enemy");
    c->tag = "Killer";
    auto* hidden = world.CreateGameObject("Hidden");
    hidden->SetActive(false);
    // Shares its name, tag and component type with the live player; the type lookup below must
    // still find just one Recorder.
    auto* tpl = world.CreateTemplate("Player");
    tpl->tag = "Player";
    tpl->AddComponent<Recorder>();

    EXPECT_EQ(GameObject::Find("Player"), a);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Player"), a);
    // Matches come back in creation order.
    EXPECT_THAT(GameObject::FindGameObjectsWithTag("Killer"), ElementsAre(b, c));
    EXPECT_EQ(world.FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(engine::FindObjectOfType<Recorder>(), a->GetComponent<Recorder>());
    EXPECT_EQ(a->transform()->Find("x"), nullptr);
}

}  // namespace
