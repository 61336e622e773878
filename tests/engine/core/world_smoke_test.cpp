/*
 * Clones a two-level template and checks that references inside the subtree lead to the clone's
 * own copies, that a reference out of it keeps its target, and that the clone is updated while the
 * template is not.
 */
#include <gtest/gtest.h>

#include "engine/world.h"

namespace {

struct Counter : engine::Component {
    ENGINE_COMPONENT(Counter)
   public:
    int updates = 0;
    engine::Ref<engine::GameObject> other;
    void Update() override { ++updates; }
};

TEST(WorldSmoke, CloneRemapsRefsInsideSubtree) {
    engine::World world;
    auto* root = world.CreateTemplate("Thing");
    auto* child = engine::GameObject::Create("Child", root->transform());
    auto* outside = engine::GameObject::Create("Outside");
    auto* c = root->AddComponent<Counter>();
    c->other = child;
    auto* c2 = child->AddComponent<Counter>();
    // Points out of the template, so the clone has no copy to switch to and must share the target.
    c2->other = outside;

    auto* clone = world.Instantiate(root);
    EXPECT_EQ(clone->name, "Thing(Clone)");
    auto* cc = clone->GetComponent<Counter>();
    ASSERT_TRUE(cc->other);
    EXPECT_EQ(cc->other->name, "Child");
    EXPECT_NE(cc->other.get(), child);
    EXPECT_EQ(cc->other->transform()->parent(), clone->transform());
    EXPECT_EQ(clone->transform()->GetChild(0)->gameObject()->GetComponent<Counter>()->other.get(), outside);
    world.StepFrames(3);
    EXPECT_EQ(cc->updates, 3);
    EXPECT_EQ(c->updates, 0);  // templates never run
}

}  // namespace
