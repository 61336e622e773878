#include "autopilot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/render.h"
#include "engine/time.h"
#include "infinite/mode_controller.h"
#include "infinite/object_spawner.h"
#include "infinite/player_con.h"

namespace bench_infinite {

namespace {

constexpr float kPlayEdge = 7.4f;    // the runner's centre keeps this far from the middle at most
constexpr float kClearance = 0.55f;  // the runner is 0.42 in radius
constexpr float kWallFace = 7.8f;    // the runner's centre touches a side wall beyond this

// The killers' drawn rectangles between `below` and `above`.
std::vector<engine::Rect2D> KillersBetween(const vantorra::ObjectSpawner& spawner, float below, float above) {
    std::vector<engine::Rect2D> out;
    for (const auto& ref : spawner.obstacleSpawnedList) {
        engine::GameObject* go = ref.get();
        if (!go || !go->activeInHierarchy()) continue;
        auto* sprite = go->GetComponent<engine::SpriteRenderer>();
        if (!sprite) continue;
        const engine::Rect2D r = sprite->bounds();
        if (r.max.y >= below && r.min.y <= above) out.push_back(r);
    }
    return out;
}

float Gap(float x, const engine::Rect2D& r) {
    if (x < r.min.x) return r.min.x - x;
    if (x > r.max.x) return x - r.max.x;
    return 0.0f;
}

// The place across the view with the most room to the killers coming next (those about to reach
// the runner count most); with `direct`, one the runner can reach straight away without crossing
// a killer level with it. Nearer places win ties.
float BestLane(engine::Vector3 at, const std::vector<engine::Rect2D>& killers, bool direct) {
    float best = at.x, bestScore = -1e9f;
    for (float x = -kPlayEdge; x <= kPlayEdge + 1e-3f; x += 0.25f) {
        float soon = 3.0f, later = 3.0f;
        bool blocked = false;
        for (const engine::Rect2D& r : killers) {
            const float gap = Gap(x, r);
            if (r.min.y < at.y + 3.5f) {
                soon = std::min(soon, gap);
                const bool level = r.min.y < at.y + 1.2f && r.max.y > at.y - 0.8f;
                if (direct && level && r.max.x > std::min(x, at.x) - 0.6f &&
                    r.min.x < std::max(x, at.x) + 0.6f)
                    blocked = true;
            } else {
                later = std::min(later, gap);
            }
        }
        const float score = 10.0f * soon + later - 0.05f * std::fabs(x - at.x) - (blocked ? 100.0f : 0.0f);
        if (score > bestScore) bestScore = score, best = x;
    }
    return best;
}

engine::Vector2 ScreenOf(engine::Vector3 world) {
    engine::Camera* cam = engine::Camera::main();
    const engine::Vector3 s = cam ? cam->WorldToScreenPoint(world) : world;
    return {s.x, s.y};
}

}  // namespace

void Autopilot::Lift() {
    if (pressed_) engine::InputSystem::Current().Release(engine::Time::unscaledTime);
    pressed_ = false;
}

void Autopilot::Steer(const vantorra::PlayerCon& runner, const vantorra::ModeController& modes,
                      const vantorra::ObjectSpawner& spawner) {
    if (modes.controlMode == 2) {
        Lift();
        Zigzag(runner, spawner);
    } else {
        Follow(runner, spawner);
    }
}

void Autopilot::Follow(const vantorra::PlayerCon& runner, const vantorra::ObjectSpawner& spawner) {
    engine::InputSystem& input = engine::InputSystem::Current();
    const engine::Vector3 at = runner.transform()->position();
    const double now = engine::Time::unscaledTime;
    if (!pressed_ || !runner.isFollowingFinger) {
        if (pressed_) input.Release(now);
        fingerX_ = at.x;
        input.Press(now + 0.001, ScreenOf(at));
        pressed_ = true;
        return;
    }
    const float best = BestLane(at, KillersBetween(spawner, at.y - 1.0f, at.y + lookAhead), true);
    const float step = fingerSpeed * engine::Time::unscaledDeltaTime;
    fingerX_ += std::clamp(best - fingerX_, -step, step);
    input.Move(now + 0.001, ScreenOf({fingerX_, at.y, at.z}));
}

void Autopilot::Zigzag(const vantorra::PlayerCon& runner, const vantorra::ObjectSpawner& spawner) {
    const engine::Vector3 at = runner.transform()->position();
    const double now = engine::Time::unscaledTime;
    if (now - lastTap_ < 0.12) return;  // a finger taps a few times a second at most
    const std::vector<engine::Rect2D> killers = KillersBetween(spawner, at.y - 0.5f, at.y + lookAhead);
    // How far up the runner gets along a diagonal before it meets a killer or a wall.
    auto reach = [&](float dir) {
        for (float d = 0.0f; d <= lookAhead; d += 0.1f) {
            const float x = at.x + dir * d, y = at.y + d;
            if (std::fabs(x) > kWallFace) return d;
            for (const engine::Rect2D& r : killers)
                if (x > r.min.x - kClearance && x < r.max.x + kClearance && y > r.min.y - kClearance &&
                    y < r.max.y + kClearance)
                    return d;
        }
        return lookAhead + 1.0f;
    };
    const float dir = runner.movingLeft ? -1.0f : 1.0f;
    const float ahead = reach(dir), other = reach(-dir);
    // Head for the best lane of the killers coming next; weave around it once there.
    const float lane = BestLane(at, killers, false);
    const bool away = (lane - at.x) * dir < -0.6f;
    const bool danger = ahead < 1.5f && other > ahead + 0.3f;
    if (danger || (away && other >= std::min(ahead, 1.5f))) {
        engine::InputSystem& input = engine::InputSystem::Current();
        input.Press(now + 0.001, ScreenOf(at));
        input.Release(now + 0.04);
        lastTap_ = now;
    }
}

}  // namespace bench_infinite
