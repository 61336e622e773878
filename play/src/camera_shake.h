#pragma once
// The camera shake shared by the run controller and ScreenShake: the virtual camera's noise
// amplitude jumps to the intensity and falls linearly to 0 over the timer.

#include "engine/camera.h"
#include "engine/math.h"

namespace vantorra::detail {

struct ShakeState {
    float& shakerTimer;
    float& shakerTimeTotal;
    float& startingIntensity;
};

inline void StartShake(engine::VirtualCamera* camera, ShakeState s, float intensity, float timer) {
    if (camera) camera->amplitudeGain = intensity;
    s.startingIntensity = intensity;
    s.shakerTimeTotal = timer;
    s.shakerTimer = timer;
}

// One frame of decay; `dt` is the scaled frame time.
inline void DecayShake(engine::VirtualCamera* camera, ShakeState s, float dt) {
    if (s.shakerTimer <= 0.0f) return;
    s.shakerTimer -= dt;
    const float k =
        s.shakerTimeTotal > 0.0f ? engine::mathf::Clamp01(1.0f - s.shakerTimer / s.shakerTimeTotal) : 1.0f;
    if (camera) camera->amplitudeGain = s.startingIntensity * (1.0f - k);
}

}  // namespace vantorra::detail
