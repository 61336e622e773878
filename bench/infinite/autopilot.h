#pragma once
// A scripted player for the infinite mode: it looks at the killers just ahead of the runner and
// steers through real pointer input, as a finger would (a held, dragging finger in the follow
// mode, taps in the zigzag mode). Its finger moves at most `fingerSpeed` world units a second.

#include "engine/math.h"

namespace vantorra {
class GameManager;
class ModeController;
class ObjectSpawner;
class PlayerCon;
}  // namespace vantorra

namespace bench_infinite {

class Autopilot {
   public:
    float fingerSpeed = 40.0f;  // world units per second
    float lookAhead = 7.0f;     // world units above the runner

    // Reads the scene and queues this frame's input (call before stepping the frame).
    void Steer(const vantorra::PlayerCon& runner, const vantorra::ModeController& modes,
               const vantorra::ObjectSpawner& spawner);
    // The finger is lifted (a death, a replay).
    void Lift();

   private:
    void Follow(const vantorra::PlayerCon& runner, const vantorra::ObjectSpawner& spawner);
    void Zigzag(const vantorra::PlayerCon& runner, const vantorra::ObjectSpawner& spawner);
    bool pressed_ = false;
    float fingerX_ = 0.0f;
    double lastTap_ = -1.0;
};

}  // namespace bench_infinite
