// Routines: waits on scaled and unscaled time, frames, predicates, async results, ownership.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/world.h"

namespace {

using engine::Routine;
using engine::Time;
using engine::World;

// Its routines report through steps, read while the component is alive, and ticks, which a test
// can still read after the component is destroyed. Most bodies record an entry before and after a
// wait, so the order of entries shows when each was suspended and resumed.
struct Runner : engine::Component {
    ENGINE_COMPONENT(Runner)
   public:
    std::vector<std::string> steps;
    static inline int ticks = 0;  // outlives the component
    Routine Waits(bool realtime) {
        steps.push_back("begin");
        if (realtime)
            co_await engine::WaitForSecondsRealtime(1.0f);
        else
            co_await engine::WaitForSeconds(1.0f);
        // Hundredths are rounded to the nearest whole number by adding 0.5 before the cast
        // truncates, so a sum of 0.05 s steps that lands just under 3.0 still reads 300.
        steps.push_back("after 1 s at " + std::to_string(static_cast<int>(Time::unscaledTime * 100 + 0.5)));
    }
    // The tick is recorded before the wait, so after a start and n resumed frames there are n + 1
    // ticks. The loop has no exit: the routine goes only when it is stopped or its owner is
    // deactivated or destroyed.
    Routine Forever() {
        for (;;) {
            steps.push_back("tick");
            ++ticks;
            co_await engine::NextFrame();
        }
    }
    // Waits a frame first so that the exception leaves the body while a frame is being stepped,
    // not inside StartCoroutine.
    Routine Throws() {
        co_await engine::NextFrame();
        throw std::runtime_error("routine broke");
    }
    Routine Child() {
        steps.push_back("child begin");
        co_await engine::NextFrame();
        steps.push_back("child end");
    }
    Routine Parent() {
        steps.push_back("parent begin");
        co_await Child();
        steps.push_back("parent end");
    }
    // A child whose wait breaks: the scheduler stops it before it reaches its end.
    Routine ChildWithBrokenWait() {
        steps.push_back("child begin");
        // The first check returns false, so the routine is really waiting when a later check
        // throws. The flag lives in the lambda's own state, which is why the lambda is mutable.
        co_await engine::WaitUntil([first = true]() mutable {
            if (first) {
                first = false;
                return false;
            }
            throw std::runtime_error("wait broke");
        });
        steps.push_back("child end");
    }
    Routine ParentOfBrokenChild() {
        steps.push_back("parent begin");
        co_await ChildWithBrokenWait();
        steps.push_back("parent end");
    }
    // The child never finishes by itself, so "parent end" can only be recorded once something
    // stops the child.
    Routine ParentOfForever() {
        steps.push_back("parent begin");
        co_await Forever();
        steps.push_back("parent end");
    }
};

class Routines : public ::testing::Test {
   protected:
    // The log is shared by the whole process; clearing it keeps Contains from matching an entry
    // left by an earlier test.
    void SetUp() override { engine::Log::ClearEntries(); }
    World world;
    // The initializer uses world, so world has to stay declared above it. The pointer is not owned
    // here and dangles once the object is destroyed.
    Runner* runner = world.CreateGameObject("R")->AddComponent<Runner>();
};

// A 1 s scaled wait does not advance while the time scale is 0; a realtime wait does.
struct PausedWait {
    bool realtime;
    const char* expected;  // in hundredths of unscaled seconds
};
class PausedWaits : public Routines, public ::testing::WithParamInterface<PausedWait> {};

TEST_P(PausedWaits, ScaledWaitsFreezeAtTimeScaleZeroRealtimeWaitsDoNot) {
    runner->StartCoroutine(runner->Waits(GetParam().realtime));
    world.StepSeconds(0.5, 0.05);
    Time::timeScale = 0.0f;
    world.StepSeconds(2.0, 0.05);  // to 2.5 s unscaled, 0.5 s scaled
    // The scaled wait had used up 0.5 s before the pause, so it needs 0.5 s more from here and
    // ends at 2.5 + 0.5 = 3.0 s unscaled. The realtime wait ended during the pause, at 0.5 + 0.5 =
    // 1.0 s.
    Time::timeScale = 1.0f;
    world.StepSeconds(1.0, 0.05);  // to 3.5 s unscaled, 1.5 s scaled
    EXPECT_THAT(runner->steps, ::testing::ElementsAre("begin", GetParam().expected));
}
INSTANTIATE_TEST_SUITE_P(Waits, PausedWaits,
                         ::testing::Values(PausedWait{false, "after 1 s at 300"},
                                           PausedWait{true, "after 1 s at 100"}));

TEST_F(Routines, StartRunsToTheFirstWaitAndNextFrameResumesOncePerFrame) {
    runner->StartCoroutine(runner->Forever());
    // StartCoroutine runs the body up to its first co_await before it returns, so one tick exists
    // before any frame; three frames then make 4.
    EXPECT_EQ(runner->steps.size(), 1u);
    world.StepFrames(3);
    EXPECT_EQ(runner->steps.size(), 4u);
}

TEST_F(Routines, DestroyedOwnerRefReadsEmptyAndItsRoutinesNeverResume) {
    engine::Ref<Runner> ref = runner;
    engine::Ref<engine::GameObject> objectRef = runner->gameObject();
    // The counter is static and keeps the ticks of earlier tests, so it starts from 0 here.
    Runner::ticks = 0;
    runner->StartCoroutine(runner->Forever());
    world.Step(0.01);
    // One tick from the start and one from the frame.
    EXPECT_EQ(Runner::ticks, 2);
    world.Destroy(runner->gameObject());
    EXPECT_TRUE(ref);  // until the end of the frame
    world.Step(0.01);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objectRef);
    EXPECT_EQ(ref.get(), nullptr);
    // Read after the destroying frame, so the test does not depend on whether the routine still
    // ran once in it. The runner itself is gone by now, which is why the static counter is used.
    int ticksAtDestruction = Runner::ticks;
    world.StepFrames(5);
    EXPECT_EQ(Runner::ticks, ticksAtDestruction);
    EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST_F(Routines, DeactivationAndStopCoroutineEndRoutines) {
    auto handle = runner->StartCoroutine(runner->Forever());
    runner->StopCoroutine(handle);
    world.StepFrames(2);
    // Just the tick from the start: a stopped routine is not resumed in the following frames.
    EXPECT_EQ(runner->steps.size(), 1u);

    runner->StartCoroutine(runner->Forever());
    // Deactivation ends the routine for good; activating the object again in the same frame does
    // not bring it back.
    runner->gameObject()->SetActive(false);
    runner->gameObject()->SetActive(true);
    world.StepFrames(2);
    EXPECT_EQ(runner->steps.size(), 2u);  // the second routine ran once, then ended
    EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST_F(Routines, NestedRoutineIsAwaited) {
    runner->StartCoroutine(runner->Parent());
    // The child needs one frame to get past its wait; the others leave room for the parent to
    // resume after it.
    world.StepFrames(3);
    EXPECT_THAT(runner->steps,
                ::testing::ElementsAre("parent begin", "child begin", "child end", "parent end"));
}

// A parent waiting on a child goes on when the child is stopped before its end, whether the
// scheduler stops it (its wait threw) or a caller does.
TEST_F(Routines, AStoppedChildEndsItsParentsWait) {
    engine::Log::SetStderrEnabled(false);
    runner->StartCoroutine(runner->ParentOfBrokenChild());
    world.StepFrames(4);
    engine::Log::SetStderrEnabled(true);
    EXPECT_THAT(runner->steps, ::testing::ElementsAre("parent begin", "child begin", "parent end"));

    runner->steps.clear();
    const engine::RoutineHandle parent = runner->StartCoroutine(runner->ParentOfForever());
    // The child ticks once when it is started and once in each of these frames, which gives the
    // three ticks expected below.
    world.StepFrames(2);
    // This relies on handle values being handed out in sequence: a routine started between the
    // parent and its child would take this value instead.
    runner->StopCoroutine({parent.value + 1});  // the child is the routine started right after
    world.StepFrames(2);
    EXPECT_THAT(runner->steps, ::testing::ElementsAre("parent begin", "tick", "tick", "tick", "parent end"));
    EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST_F(Routines, ExceptionInARoutineIsLoggedAndEndsOnlyThatRoutine) {
    // Turning stderr off only hides the expected message; the entry is still kept for Contains to
    // find.
    engine::Log::SetStderrEnabled(false);
    runner->StartCoroutine(runner->Throws());
    // Started after the throwing routine, so its 1 + 3 = 4 ticks show that the exception did not
    // keep the scheduler from resuming the rest.
    runner->StartCoroutine(runner->Forever());
    world.StepFrames(3);
    engine::Log::SetStderrEnabled(true);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "Runner.routine on 'R': routine broke"));
    EXPECT_EQ(runner->steps.size(), 4u);
}

TEST_F(Routines, WaitUntilAndAsyncResumeAfterTheCondition) {
    engine::AsyncSource<int> source;
    bool flag = false;
    std::vector<std::string> seen;
    struct Holder : engine::Component {
        ENGINE_COMPONENT(Holder)
    };
    auto* holder = world.CreateGameObject("H")->AddComponent<Holder>();
    // The references are captured in the lambda object, not copied into the coroutine, so the
    // lambda must live as long as the routine does. Calling a temporary lambda here would leave
    // the captures dangling after the first wait.
    auto routine = [&]() -> Routine {
        co_await engine::WaitUntil([&] { return flag; });
        seen.push_back("flag");
        int value = co_await source.GetAsync();
        seen.push_back("value " + std::to_string(value));
        engine::AsyncSource<void> failing;
        // The source has failed before it is awaited. The co_await rethrows the stored exception
        // inside the body, where an ordinary catch handles it and the routine runs on to its end.
        failing.Fail(std::make_exception_ptr(std::runtime_error("offline")));
        try {
            co_await failing.GetAsync();
        } catch (const std::runtime_error& e) {
            seen.push_back(e.what());
        }
    };
    holder->StartCoroutine(routine());
    world.StepFrames(2);
    EXPECT_TRUE(seen.empty());
    flag = true;
    world.StepFrames(2);
    // The second wait holds the routine here, as the source has no value yet, however many frames
    // pass.
    EXPECT_THAT(seen, ::testing::ElementsAre("flag"));
    source.Resolve(42);
    world.StepFrames(2);
    EXPECT_THAT(seen, ::testing::ElementsAre("flag", "value 42", "offline"));
}

TEST_F(Routines, WaitConditionThrowingANonStandardExceptionEndsOnlyThatRoutine) {
    int calls = 0;
    auto waits = [&]() -> Routine {
        co_await engine::WaitUntil([&calls]() -> bool {
            // An int slips past a handler for std::exception, so the scheduler needs a catch-all
            // to get through this. The first call returns false so that the routine is waiting
            // when the throw comes.
            if (++calls > 1) throw 42;  // not a std::exception
            return false;
        });
        runner->steps.push_back("resumed");
    };
    engine::Log::SetStderrEnabled(false);
    runner->StartCoroutine(waits());
    runner->StartCoroutine(runner->Forever());
    EXPECT_NO_THROW(world.StepFrames(2));
    engine::Log::SetStderrEnabled(true);
    EXPECT_TRUE(engine::Log::Contains("unknown exception"));
    // The ticking routine is the one left; it has 1 + 2 = 3 ticks although the other one broke.
    EXPECT_EQ(world.RoutineCount(), 1u);
    EXPECT_EQ(std::count(runner->steps.begin(), runner->steps.end(), "tick"), 3);
    EXPECT_EQ(std::count(runner->steps.begin(), runner->steps.end(), "resumed"), 0);
}

// A routine's locals end (their destructors run) with its owner's destruction, while the owner
// still exists, never after it is freed.
TEST_F(Routines, LocalsOfARoutineEndBeforeItsDestroyedOwnerGoes) {
    // Static because a member function of a local class cannot use the automatic variables of the
    // function around it. It outlives the test body, hence the clear.
    static std::vector<std::string> ends;
    ends.clear();
    struct Busy {
        Runner* owner;
        // A Ref reads empty once its object is destroyed, so recording the name "R" proves that
        // the owner was still alive when the local was destroyed.
        ~Busy() { ends.push_back(engine::Ref<Runner>(owner) ? owner->gameObject()->name : "owner gone"); }
    };
    // Captures nothing: the owner is passed as a parameter, which is copied into the coroutine and
    // stays valid across the wait.
    auto waits = [](Runner* owner) -> Routine {
        Busy busy{owner};
        // Far longer than the 0.03 s the test steps through, so the local can only end through the
        // owner's destruction.
        co_await engine::WaitForSeconds(10.0f);
    };
    runner->StartCoroutine(waits(runner));
    world.Step(0.01);
    EXPECT_TRUE(ends.empty());
    world.Destroy(runner->gameObject(), 0.005f);  // goes at the end of the next frame
    world.Step(0.01);
    EXPECT_THAT(ends, ::testing::ElementsAre("R"));
    world.Step(0.01);
    // Still a single entry: the local was destroyed once, not again in a later frame.
    EXPECT_THAT(ends, ::testing::ElementsAre("R"));
    EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST_F(Routines, RoutineOnAnInactiveObjectDoesNotStart) {
    engine::Log::SetStderrEnabled(false);
    runner->gameObject()->SetActive(false);
    // The handle tests as false. Calling Forever() only creates the routine and runs none of its
    // body, so not even the tick before its first wait is recorded.
    EXPECT_FALSE(runner->StartCoroutine(runner->Forever()));
    engine::Log::SetStderrEnabled(true);
    EXPECT_TRUE(runner->steps.empty());
}

}  // namespace
