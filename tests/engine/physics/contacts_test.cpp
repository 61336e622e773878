/*
 * Runs small 2D scenes through the physics step and compares the callbacks they deliver, in exact
 * order, with an expected list. A test places boxes and balls, attaches recorders with Record and
 * advances with Frames; recorders add lines of the form listener:kind:other to the shared events
 * list, so an object without a recorder appears there only as the other side. Kinds that start
 * with t come from triggers, and solid contacts leave enter and exit lines but no stays. One frame
 * is one step of 0.02 s, so a speed of 10 covers 0.2 units, and gravity pulls along -x.
 */
#include "engine/log.h"
#include "physics_fixture.h"

namespace {

using engine::GameObject;
using engine::Physics2D;
using engine::RigidbodyConstraints2D;
using engine::Vector2;
using engine::Vector3;
using physics_test::Events;
using physics_test::PhysicsTest;

// Moves its object by `delta` every physics step, the way control mode 1 moves the player.
class TransformMover : public engine::Component {
    ENGINE_COMPONENT(TransformMover)
   public:
    Vector3 delta;
    // Writes the transform directly and leaves the body's velocity alone, so physics has to pick
    // up the new place by itself.
    void FixedUpdate() override { transform()->Translate(delta); }
};

// The player's radius is 0.5 and the wall's left face is at 2.5, so they touch from x = 2, which
// is step 8 at 0.25 a step. On the far side they part once x passes 4, after step 16. Multiples of
// 0.25 are exact in a float, which lets the position be compared without a tolerance.
TEST_F(PhysicsTest, FrozenBodyMovedByItsTransformBeginsAndEndsContactWithStaticBox) {
    Record(Box("Wall", {3, 0, 0}, {1, 4})->gameObject());  // x from 2.5 to 3.5
    auto* player = Ball("Player", {0, 0, 0}, 0.5f, 1.0f);  // gravity on: frozen bodies ignore it
    player->SetConstraints(RigidbodyConstraints2D::FreezeAll);
    auto* recorder = Record(player->gameObject());
    player->gameObject()->AddComponent<TransformMover>()->delta = {0.25f, 0, 0};

    for (int step = 1; step <= 30; ++step) {
        Frames(1);
        // Neither gravity nor the wall's push moves a frozen body away from where it was put.
        ASSERT_EQ(player->transform()->position(), (Vector3{0.25f * static_cast<float>(step), 0, 0})) << step;
        if (step == 8) {
            EXPECT_EQ(events.size(), 2u);  // touching from x = 2 on
        }
    }
    EXPECT_EQ(events,
              (Events{"Wall:enter:Player", "Player:enter:Wall", "Wall:exit:Player", "Player:exit:Wall"}));
    EXPECT_LT(recorder->lastNormal.x, -0.9f);  // from the wall towards the player
    EXPECT_GT(recorder->lastContactCount, 0);
}

// The gate spans x 1.5 to 2.5, so a ball of radius 0.25 overlaps it while its centre is between
// 1.25 and 2.75. At 0.2 a step that lasts several steps, and 30 steps end at x = 6.
TEST_F(PhysicsTest, DynamicCircleThroughTriggerEntersThenExitsOnceEach) {
    Record(Box("Gate", {2, 0, 0}, {1, 1}, true)->gameObject());
    auto* ball = Ball("Ball", {0, 0, 0}, 0.25f);
    Record(ball->gameObject());
    ball->SetVelocity({10, 0});
    Frames(30);

    EXPECT_EQ(WithoutStays(),
              (Events{"Gate:tenter:Ball", "Ball:tenter:Gate", "Gate:texit:Ball", "Ball:texit:Gate"}));
    // Stays come between the enter and the exit, from both sides.
    ASSERT_GT(events.size(), 4u);
    // Skips the two enters at the front and the two exits at the back. Writing the bound as i + 2
    // < size avoids subtracting from an unsigned size.
    for (size_t i = 2; i + 2 < events.size(); ++i)
        EXPECT_NE(events[i].find(":tstay:"), std::string::npos) << events[i];
    EXPECT_EQ(ball->velocity(), (Vector2{10, 0}));  // a trigger never blocks
    EXPECT_NEAR(ball->transform()->position().x, 6.0f, 1e-3f);
}

// The names are neither in alphabetical order nor in the order they suggest, so only the order of
// creation can give the expected list. All three overlaps begin in the same step.
TEST_F(PhysicsTest, ContactsOfOneStepArriveInCreationOrderOfTheColliders) {
    for (const char* name : {"Third", "First", "Second"}) Box(name, {0, 0, 0}, {2, 2}, true);
    auto* ball = Ball("Ball", {0, 0, 0});
    Record(ball->gameObject());
    Frames(1);
    EXPECT_EQ(events, (Events{"Ball:tenter:Third", "Ball:tenter:First", "Ball:tenter:Second"}));
}

// The circle sits one unit to the right of the body that carries it. The wall is told about Part,
// the object with the collider, and not about Rig, while Part and Rig each receive their own
// enter.
TEST_F(PhysicsTest, ColliderOnChildMovesWithBodyAndBothObjectsHearContacts) {
    Record(Box("Wall", {4, 0, 0}, {1, 4})->gameObject());
    auto* rig = Object("Rig", {0, 0, 0});
    auto* rb = rig->AddComponent<engine::Rigidbody2D>();
    rb->SetGravityScale(0);
    Record(rig);
    auto* part = world.CreateGameObject("Part", rig->transform());
    part->transform()->SetLocalPosition({1, 0, 0});
    part->AddComponent<engine::CircleCollider2D>()->SetRadius(0.25f);
    Record(part);
    rb->SetVelocity({5, 0});
    Frames(40);
    // The part reaches the wall first (x 3.25 = 4 - 0.5 - 0.25) and holds the rig back.
    EXPECT_NEAR(part->transform()->position().x, 3.25f, 0.05f);
    EXPECT_NEAR(rig->transform()->position().x, 2.25f, 0.05f);
    EXPECT_EQ(events, (Events{"Wall:enter:Part", "Part:enter:Wall", "Rig:enter:Wall"}));
}

// Killer is created first, so its callback runs first and can switch the ball off while the ball's
// own enter is still pending. Neither side gets an exit afterwards.
TEST_F(PhysicsTest, CallbacksMayDeactivateAndDestroyEitherSide) {
    auto* killer = Record(Box("Killer", {2, 0, 0}, {1, 1}, true)->gameObject());
    auto* ball = Ball("Ball", {0, 0, 0}, 0.25f);
    Record(ball->gameObject());
    ball->SetVelocity({10, 0});
    killer->onEvent = [&](const std::string& kind, GameObject* other) {
        if (kind != "tenter") return;
        other->SetActive(false);                // the ball's own enter is not delivered any more
        // The recorder whose callback is running belongs to this object, so it must stay alive
        // until the call has returned; destruction is deferred to the end of the frame.
        engine::Destroy(killer->gameObject());  // gone at the end of the frame
    };
    Frames(20);
    EXPECT_EQ(events, (Events{"Killer:tenter:Ball"}));
    EXPECT_FALSE(ball->gameObject()->activeSelf());
    EXPECT_EQ(GameObject::Find("Killer"), nullptr);
}

// Deactivating one side delivers an exit to the other, unlike destroying it, which ends the
// contact silently (see DestroyedPartnerEndsTheContactWithoutCallbacks).
TEST_F(PhysicsTest, DeactivatedColliderEndsItsContactsAndBeginsAgainWhenBack) {
    auto* zone = Box("Zone", {0, 0, 0}, {4, 4}, true)->gameObject();
    auto* ball = Ball("Ball", {0, 0, 0});
    Record(ball->gameObject());
    Frames(3);
    // Drops the enter and the stays gathered so far, leaving the list to show only what the
    // deactivation causes.
    events.clear();
    zone->SetActive(false);
    Frames(3);
    EXPECT_EQ(events, (Events{"Ball:texit:Zone"}));
    events.clear();
    zone->SetActive(true);
    Frames(1);
    EXPECT_EQ(events, (Events{"Ball:tenter:Zone"}));
    // A collider switched off and on again between two steps changes nothing.
    events.clear();
    zone->GetComponent<engine::BoxCollider2D>()->SetEnabled(false);
    zone->GetComponent<engine::BoxCollider2D>()->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(events, (Events{"Ball:tstay:Zone"}));
}

// The thrower comes first in creation order, so its exception is raised before the ball's callback
// is due. Its own line is still in the list because the recorder notes an event before it calls
// onEvent.
TEST_F(PhysicsTest, ExceptionInCallbackIsLoggedAndTheOtherSideStillHears) {
    engine::Log::SetStderrEnabled(false);
    auto* thrower = Record(Box("Thrower", {0, 0, 0}, {2, 2}, true)->gameObject());
    thrower->onEvent = [](const std::string&, GameObject*) { throw std::runtime_error("boom"); };
    Record(Ball("Ball", {0, 0, 0})->gameObject());
    Frames(1);
    // Stderr logging is a global setting and has to be switched back on for later tests; it was
    // off only to keep the expected error out of the output.
    engine::Log::SetStderrEnabled(true);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "OnTriggerEnter2D on 'Thrower': boom"));
    EXPECT_EQ(events, (Events{"Thrower:tenter:Ball", "Ball:tenter:Thrower"}));
}

// Two kinematic bodies run in parallel lanes, Spawner through a trigger at y = 0 and Pusher
// through a solid static box at y = 5. Block has a recorder as well, so a solid contact would show
// up in the list. Both travel 60 steps of 0.2, which is 12 units.
TEST_F(PhysicsTest, KinematicBodyReportsTriggerOverlapsButNoSolidContactsWithStatics) {
    Record(Box("Area", {3, 0, 0}, {1, 1}, true)->gameObject());
    Record(Box("Block", {3, 5, 0}, {1, 1})->gameObject());
    for (float y : {0.0f, 5.0f}) {
        auto* mover = Object(y == 0 ? "Spawner" : "Pusher", {0, y, 0});
        mover->AddComponent<engine::BoxCollider2D>()->SetSize({0.5f, 0.5f});
        auto* rb = mover->AddComponent<engine::Rigidbody2D>();
        rb->SetBodyType(engine::RigidbodyType2D::Kinematic);
        rb->SetVelocity({10, 0});
    }
    Frames(60);
    EXPECT_EQ(WithoutStays(), (Events{"Area:tenter:Spawner", "Area:texit:Spawner"}));
    EXPECT_NEAR(GameObject::Find("Pusher")->transform()->position().x, 12.0f, 1e-3f);  // not stopped
}

// The pair is set as player, platforms and queried the other way round, since the matrix is
// symmetric.
TEST_F(PhysicsTest, IgnoredLayerPairPassesThroughUntilTheMatrixAllowsItAgain) {
    const int player = Physics2D::NameToLayer("Player"), platforms = Physics2D::NameToLayer("Platforms");
    Box("Wall", {2, 0, 0}, {1, 4}, false, platforms);
    auto* ball = Ball("Ball", {0, 0, 0}, 0.25f);
    ball->gameObject()->layer = player;
    Record(ball->gameObject());
    Physics2D::IgnoreLayerCollision(player, platforms);
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(platforms, player));
    EXPECT_EQ(Physics2D::GetLayerCollisionMask(player) & (1 << platforms), 0);
    ball->SetVelocity({10, 0});
    // Twenty steps of 0.2 bring the ball to about x = 4, beyond the wall's right face at 2.5, so
    // it starts the way back clear of the wall.
    Frames(20);
    EXPECT_TRUE(events.empty());
    EXPECT_GT(ball->transform()->position().x, 3.0f);

    Physics2D::IgnoreLayerCollision(player, platforms, false);
    ball->SetVelocity({-10, 0});
    Frames(20);
    EXPECT_EQ(events, (Events{"Ball:enter:Wall"}));
    // Coming from the right the ball stops at 2.5 + 0.25 = 2.75; unhindered it would have returned
    // to about 0.
    EXPECT_NEAR(ball->transform()->position().x, 2.75f, 0.02f);
}

// Fifty steps make one second, so the speed reached is 4 * 9.81 = 39.24 along x, with the sign set
// by the gravity scale. Right also climbs at 5 from y = 10 and ends at 15, as gravity has no y
// part.
TEST_F(PhysicsTest, GravityScaleFourPullsLeftAndMinusFourPullsRight) {
    auto* left = Ball("Left", {0, 0, 0}, 0.5f, 4.0f);
    auto* right = Ball("Right", {0, 10, 0}, 0.5f, -4.0f);
    right->SetVelocity({0, 5});  // the upward motion is left alone
    Frames(50);
    EXPECT_NEAR(left->velocity().x, -4.0f * 9.81f, 0.01f);
    EXPECT_NEAR(right->velocity().x, 4.0f * 9.81f, 0.01f);
    EXPECT_LT(left->transform()->position().x, -15.0f);
    EXPECT_GT(right->transform()->position().x, 15.0f);
    EXPECT_EQ(left->transform()->position().y, 0.0f);
    EXPECT_NEAR(right->transform()->position().y, 15.0f, 1e-3f);

    // The magnitude is the game's to choose; the direction stays along x.
    Physics2D::SetGravity({-2.0f, 0.0f});
    // Starts again from rest, so that after another second the speed comes from the new gravity
    // alone: -2 * 4 = -8.
    left->SetVelocity({});
    Frames(50);
    EXPECT_NEAR(left->velocity().x, -8.0f, 0.01f);
}

// The edge is a vertical line at x = 0, which acts as a floor because gravity points along -x. The
// ball falls 2.5 units, in about 0.7 s, and spends the rest of the two seconds lying there; the
// single enter shows that the contact is not broken and begun again.
TEST_F(PhysicsTest, EdgeColliderStopsBodyFallingOntoIt) {
    auto* edge = Object("Floor", {0, 0, 0})->AddComponent<engine::EdgeCollider2D>();
    edge->SetPoints({{0, -5}, {0, 5}});
    auto* ball = Ball("Ball", {3, 0, 0}, 0.5f, 1.0f);
    Record(ball->gameObject());
    Frames(100);
    EXPECT_NEAR(ball->transform()->position().x, 0.5f, 0.02f);
    EXPECT_EQ(events, (Events{"Ball:enter:Floor"}));
}

TEST_F(PhysicsTest, TemplatesNeverCollideAndClonesOwnTheirShapes) {
    auto* spike = world.CreateTemplate("Spike");
    spike->AddComponent<engine::BoxCollider2D>();
    auto* rb = spike->AddComponent<engine::Rigidbody2D>();
    rb->SetBodyType(engine::RigidbodyType2D::Static);
    auto* ball = Ball("Ball", {0, 0, 0});
    Record(ball->gameObject());
    Frames(2);
    EXPECT_TRUE(events.empty());
    // The query accepts every layer and still returns the ball, so the template's box is absent
    // from queries as well as from contacts.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, Physics2D::kAllLayers),
              ball->GetComponent<engine::Collider2D>());

    auto* a = engine::Instantiate(spike, {5, 0, 0}, 0);
    auto* b = engine::Instantiate(spike, {10, 0, 0}, 0);
    // No step runs between this move and the queries below, so they must already see the clone at
    // its new place and no longer at the old one.
    a->transform()->SetPosition({5, 3, 0});
    EXPECT_EQ(Physics2D::OverlapPoint({5, 3}), a->GetComponent<engine::Collider2D>());
    EXPECT_EQ(Physics2D::OverlapPoint({10, 0}), b->GetComponent<engine::Collider2D>());
    EXPECT_EQ(Physics2D::OverlapPoint({5, 0}), nullptr);
    ball->SetVelocity({20, 0});
    Frames(40);
    EXPECT_EQ(events, (Events{"Ball:enter:Spike(Clone)"}));
    // The first clone now lies three units above the ball's path, so the ball reaches the second:
    // 10 minus half a box (0.5) minus the ball's radius (0.5) is 9.
    EXPECT_NEAR(ball->transform()->position().x, 9.0f, 0.02f);
}

// The wall's near face is at x = 0.75 and the ball reaches only to 0.25, so nothing touches until
// the radius becomes 1.
TEST_F(PhysicsTest, ShapeChangesApplyBeforeTheNextStep) {
    auto* ball = Ball("Ball", {0, 0, 0}, 0.25f);
    auto* circle = ball->GetComponent<engine::CircleCollider2D>();
    Box("Wall", {1, 0, 0}, {0.5f, 4});
    Record(ball->gameObject());
    Frames(1);
    EXPECT_TRUE(events.empty());
    circle->SetRadius(1.0f);  // now reaches the wall
    Frames(1);
    EXPECT_EQ(events, (Events{"Ball:enter:Wall"}));
    circle->SetIsTrigger(true);  // a solid contact ends, a trigger overlap begins
    Frames(1);
    // Both changes fall in one step, and the new trigger enter is delivered before the exit of the
    // old solid contact.
    EXPECT_EQ(events, (Events{"Ball:enter:Wall", "Ball:tenter:Wall", "Ball:exit:Wall"}));
}

}  // namespace

namespace {

using physics_test::PhysicsTest;

// The bodies start 10 apart in y, so they never meet. Each gets gravity along -x, a speed of 2
// along y and a spin, and after half a second a movement is expected only on the axes its
// constraint leaves free.
TEST_F(PhysicsTest, ConstraintsHoldFrozenAxesAgainstGravityAndPushes) {
    struct Case {
        engine::RigidbodyConstraints2D constraints;
        bool xMoves, yMoves;
    } cases[] = {
        {engine::RigidbodyConstraints2D::None, true, true},
        {engine::RigidbodyConstraints2D::FreezePositionX, false, true},
        {engine::RigidbodyConstraints2D::FreezePositionY, true, false},
        {engine::RigidbodyConstraints2D::FreezeRotation, true, true},
    };
    float y = 0;
    std::vector<engine::Rigidbody2D*> bodies;
    for (const Case& c : cases) {
        auto* rb = Ball("Body", {0, y, 0}, 0.25f, 1.0f);  // gravity pulls along -x
        rb->SetConstraints(c.constraints);
        rb->SetVelocity({0, 2});
        rb->SetAngularVelocity(90);
        bodies.push_back(rb);
        y += 10;
    }
    Frames(25);
    for (size_t i = 0; i < bodies.size(); ++i) {
        Vector3 p = bodies[i]->transform()->position();
        // A frozen axis has to keep its starting value exactly, hence the comparison without a
        // tolerance; body i started at y = 10 * i.
        EXPECT_EQ(p.x != 0.0f, cases[i].xMoves) << i;
        EXPECT_EQ(p.y != 10.0f * static_cast<float>(i), cases[i].yMoves) << i;
    }
    EXPECT_NE(bodies[0]->transform()->eulerZ(), 0.0f);
    EXPECT_EQ(bodies[3]->transform()->eulerZ(), 0.0f);
    EXPECT_TRUE(bodies[3]->freezeRotation());
}

// The request is used up by one step: the body arrives at y = 1, has no velocity left over and
// stays there for the next three steps.
TEST_F(PhysicsTest, KinematicMovePositionSweepsAndStopsThere) {
    auto* go = Object("Lift", {0, 0, 0});
    go->AddComponent<engine::BoxCollider2D>();
    auto* rb = go->AddComponent<engine::Rigidbody2D>();
    rb->SetBodyType(engine::RigidbodyType2D::Kinematic);
    rb->MovePosition({0, 1});
    Frames(1);
    EXPECT_NEAR(go->transform()->position().y, 1.0f, 1e-4f);
    EXPECT_EQ(rb->velocity(), (Vector2{0, 0}));
    Frames(3);
    EXPECT_NEAR(go->transform()->position().y, 1.0f, 1e-4f);
}

// Disabling the rigidbody detaches the collider without removing it. The ball could cover 6 units
// but stops at 3 - 0.5 - 0.5 = 2, and the post, now static, is not pushed away.
TEST_F(PhysicsTest, RemovingTheBodyLeavesTheColliderStaticInPlace) {
    auto* post = Ball("Post", {3, 0, 0}, 0.5f);
    post->SetEnabled(false);  // the circle stays, now static
    auto* ball = Ball("Ball", {0, 0, 0}, 0.5f);
    Record(ball->gameObject());
    ball->SetVelocity({10, 0});
    Frames(30);
    EXPECT_EQ(events, (Events{"Ball:enter:Post"}));
    EXPECT_EQ(post->transform()->position(), (Vector3{3, 0, 0}));
    EXPECT_NEAR(ball->transform()->position().x, 2.0f, 0.05f);
    EXPECT_EQ(post->GetComponent<engine::Collider2D>()->attachedRigidbody(), nullptr);
}

// The wall's near face is at 0.5 and the ball's radius is 0.6, so they overlap from the start.
// After the wall is destroyed the ball hears no exit, yet its collider must no longer count as
// touching anything.
TEST_F(PhysicsTest, DestroyedPartnerEndsTheContactWithoutCallbacks) {
    auto* wall = Box("Wall", {1, 0, 0}, {1, 4})->gameObject();
    auto* ball = Ball("Ball", {0, 0, 0}, 0.6f);
    auto* circle = ball->GetComponent<engine::Collider2D>();
    Record(ball->gameObject());
    Frames(2);
    EXPECT_TRUE(circle->IsTouching(wall->GetComponent<engine::Collider2D>()));
    engine::Destroy(wall);
    Frames(3);
    EXPECT_EQ(events, (Events{"Ball:enter:Wall"}));
    EXPECT_FALSE(circle->IsTouchingLayers());
}

// Each load replaces a scene in which the ball still rests on the floor, so its contact is open
// when both objects go. The ball is created at 0.9, slightly inside the floor, and is pushed out
// to 0.5 + 0.5 = 1.
TEST_F(PhysicsTest, SceneChangeWithOpenContactsIsSafe) {
    engine::SceneManager::Register("PhysicsPit", [] {
        auto* floor = engine::GameObject::Create("Floor");
        floor->AddComponent<engine::BoxCollider2D>()->SetSize({1, 10});
        auto* ball = engine::GameObject::Create("Ball");
        ball->transform()->SetPosition({0.9f, 0, 0});
        ball->AddComponent<engine::CircleCollider2D>();
        ball->AddComponent<engine::Rigidbody2D>();
    });
    for (int i = 0; i < 3; ++i) {
        world.LoadSceneNow("PhysicsPit");
        Frames(5);
        auto* ball = engine::GameObject::Find("Ball");
        ASSERT_NE(ball, nullptr);
        EXPECT_NEAR(ball->transform()->position().x, 1.0f, 0.02f);  // rests on the floor's right side
    }
}

// Two runs of one scenario end bit for bit alike.
TEST(PhysicsDeterminism, SameScenarioSameResult) {
    // Each run resets the clock and the physics settings before it builds a world of its own,
    // because both are global and would carry over from the run or test before.
    auto run = [] {
        engine::Time::Reset();
        engine::Physics2D::ResetSettings();
        engine::World world;
        std::vector<engine::Rigidbody2D*> balls;
        for (int i = 0; i < 12; ++i) {
            auto* go = world.CreateGameObject("Ball");
            // Lays the balls out in 3 rows of 4: ball 6 lands at x = 2, y = 1.1. With a diameter
            // of 0.9 they start apart and come together as they fall towards the floor.
            go->transform()->SetPosition({static_cast<float>(i % 4), static_cast<float>(i / 4) * 1.1f, 0});
            go->AddComponent<engine::CircleCollider2D>()->SetRadius(0.45f);
            balls.push_back(go->AddComponent<engine::Rigidbody2D>());
        }
        auto* floor = world.CreateGameObject("Floor");
        floor->transform()->SetPosition({-3, 0, 0});
        floor->AddComponent<engine::BoxCollider2D>()->SetSize({1, 20});
        world.StepFrames(120, 0.02);
        std::vector<float> out;
        for (auto* b : balls) {
            out.push_back(b->transform()->position().x);
            out.push_back(b->transform()->position().y);
        }
        return out;
    };
    // The vectors are compared element by element without a tolerance, so a difference in the last
    // bit of one coordinate fails the test.
    EXPECT_EQ(run(), run());
}

}  // namespace
