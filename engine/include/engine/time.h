#pragma once
// Frame time of the running World, read like globals by game code. Set by World::Step only.

namespace engine {

struct Time {
    // Scaled seconds of this frame (inside FixedUpdate: the fixed step).
    static inline float deltaTime = 0.0f;
    static inline float unscaledDeltaTime = 0.0f;
    // Scaled seconds since start; stops while timeScale is 0.
    static inline double time = 0.0;
    static inline double unscaledTime = 0.0;
    static inline double fixedTime = 0.0;
    // Multiplies deltaTime; 0 stops fixed steps and scaled timers while frames go on.
    static inline float timeScale = 1.0f;
    // Scaled seconds per physics step.
    static inline float fixedDeltaTime = 0.02f;
    // A longer frame is cut to this many seconds (so a stall does not run dozens of steps).
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    static inline long long frameCount = 0;
    static inline bool inFixedTimeStep = false;

    static void Reset() {
        deltaTime = unscaledDeltaTime = 0.0f;
        time = unscaledTime = fixedTime = 0.0;
        timeScale = 1.0f;
        fixedDeltaTime = 0.02f;
        maximumDeltaTime = 1.0f / 3.0f;
        frameCount = 0;
        inFixedTimeStep = false;
    }
};

// Frame pacing asked for by the game (the frame-rate settings); the platform loop honours it.
struct Application {
    static inline int targetFrameRate = -1;  // -1 = the display's rate
    static inline bool quitRequested = false;
    static void Quit() { quitRequested = true; }
};

}  // namespace engine

namespace engine {

// Size of the game's view in pixels (the window's drawable size; 540 x 960 headless). Screen
// positions are in pixels with the origin at the bottom-left corner and y pointing up.
struct Screen {
    static inline int width = 540;
    static inline int height = 960;
};

}  // namespace engine
