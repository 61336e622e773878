#pragma once
// A headless world with fresh physics settings, stepped one physics step per frame, and a
// component that records its contacts.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics.h"
#include "engine/world.h"
#include "test_support/frame_test.h"

namespace physics_test {

using Events = std::vector<std::string>;

// Appends "<object>:<kind>:<other object>" for every contact callback it receives.
class ContactRecorder : public engine::Component {
    ENGINE_COMPONENT(ContactRecorder)
   public:
    Events* events = nullptr;
    std::function<void(const std::string& kind, engine::GameObject* other)> onEvent;
    engine::Vector2 lastNormal;
    int lastContactCount = 0;

    void OnCollisionEnter2D(const engine::Collision2D& c) override {
        lastContactCount = c.contactCount;
        if (c.contactCount > 0) lastNormal = c.GetContact(0).normal;
        Record("enter", c.gameObject);
    }
    void OnCollisionExit2D(const engine::Collision2D& c) override { Record("exit", c.gameObject); }
    void OnTriggerEnter2D(engine::Collider2D* other) override { Record("tenter", other->gameObject()); }
    void OnTriggerStay2D(engine::Collider2D* other) override { Record("tstay", other->gameObject()); }
    void OnTriggerExit2D(engine::Collider2D* other) override { Record("texit", other->gameObject()); }

   private:
    void Record(const std::string& kind, engine::GameObject* other) {
        if (events) events->push_back(gameObject()->name + ":" + kind + ":" + other->name);
        if (onEvent) onEvent(kind, other);
    }
};

// Frames of exactly one physics step, with the physics settings as the engine starts.
class PhysicsTest : public test_support::FrameTest {
   protected:
    PhysicsTest() { engine::Physics2D::ResetSettings(); }
    ~PhysicsTest() override { engine::Physics2D::ResetSettings(); }

    engine::GameObject* Object(const std::string& name, engine::Vector3 position, int layer = 0) {
        auto* go = world.CreateGameObject(name);
        go->transform()->SetPosition(position);
        go->layer = layer;
        return go;
    }
    engine::BoxCollider2D* Box(const std::string& name, engine::Vector3 position, engine::Vector2 size,
                               bool trigger = false, int layer = 0) {
        auto* box = Object(name, position, layer)->AddComponent<engine::BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return box;
    }
    // A dynamic body with a circle of `radius`, no gravity unless given.
    engine::Rigidbody2D* Ball(const std::string& name, engine::Vector3 position, float radius = 0.5f,
                              float gravityScale = 0.0f) {
        auto* go = Object(name, position);
        go->AddComponent<engine::CircleCollider2D>()->SetRadius(radius);
        auto* rb = go->AddComponent<engine::Rigidbody2D>();
        rb->SetGravityScale(gravityScale);
        return rb;
    }
    ContactRecorder* Record(engine::GameObject* go) {
        auto* r = go->AddComponent<ContactRecorder>();
        r->events = &events;
        return r;
    }
    // The events recorded so far with the stays left out.
    Events WithoutStays() const {
        Events out;
        for (const auto& e : events)
            if (e.find(":tstay:") == std::string::npos) out.push_back(e);
        return out;
    }

    Events events;
};

}  // namespace physics_test
