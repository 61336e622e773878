#pragma once
// Particle systems: a CPU simulation drawn as soft sprites.
//
//   auto* ps = go->AddComponent<ParticleSystem>();
//   ps->main.startLifetime = MinMaxCurve(0.3f, 0.8f);   // random between two constants
//   ps->main.startSpeed = 4.0f;                         // may change while running
//   ps->main.startSize = MinMaxCurve(0.3f, 3.0f);
//   ps->main.startColor = MinMaxGradient(Color::white(), Color{1, 0, 0, 1});
//   ps->emission.rateOverTime = 500.0f;
//   ps->emission.enabled = false;                       // stops emitting; live particles fade out
//
// The system runs on scaled time. It is simulated once per frame by the render system (the null
// renderer of headless runs does not simulate, so particles cost nothing there); tests call
// Simulate directly. Each system draws its own random numbers from `randomSeed`, so a run is
// reproducible.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render.h"

namespace engine {

// A float that is a constant or random between two constants (per particle).
struct MinMaxCurve {
    enum class Mode { Constant, TwoConstants };
    Mode mode = Mode::Constant;
    float constantMin = 0.0f;
    float constantMax = 0.0f;

    MinMaxCurve() = default;
    MinMaxCurve(float constant) : constantMin(constant), constantMax(constant) {}  // NOLINT
    MinMaxCurve(float min, float max) : mode(Mode::TwoConstants), constantMin(min), constantMax(max) {}
    float constant() const { return constantMax; }
    float Evaluate(float random01) const {
        return mode == Mode::Constant ? constantMax : constantMin + (constantMax - constantMin) * random01;
    }
};

// A colour that is a constant or random between two colours (per particle).
struct MinMaxGradient {
    enum class Mode { Color, TwoColors };
    Mode mode = Mode::Color;
    Color colorMin = Color::white();
    Color colorMax = Color::white();

    MinMaxGradient() = default;
    MinMaxGradient(Color c) : colorMin(c), colorMax(c) {}  // NOLINT
    MinMaxGradient(Color a, Color b) : mode(Mode::TwoColors), colorMin(a), colorMax(b) {}
    Color color() const { return colorMax; }
    Color Evaluate(float random01) const {
        return mode == Mode::Color ? colorMax : Color::Lerp(colorMin, colorMax, random01);
    }
};

class ParticleSystem : public Renderer {
    ENGINE_COMPONENT(ParticleSystem)
   public:
    enum class SimulationSpace {
        Local,  // particles move with the object
        World,  // particles stay where they were emitted (trails)
    };
    enum class ShapeType {
        Cone,    // from a disc of `radius` within `angle` degrees around the object's up axis
        Circle,  // from a disc of `radius`, outward in every direction (within `arc` degrees)
        Edge,    // from a line of `radius` half-length along the right axis, moving up
    };

    struct MainModule {
        float duration = 5.0f;
        bool loop = true;
        bool playOnAwake = true;
        MinMaxCurve startLifetime{5.0f};
        MinMaxCurve startSpeed{5.0f};
        MinMaxCurve startSize{1.0f};
        MinMaxCurve startRotation{0.0f};  // degrees
        MinMaxGradient startColor{Color::white()};
        float gravityModifier = 0.0f;  // times (0, -9.81)
        SimulationSpace simulationSpace = SimulationSpace::Local;
        int maxParticles = 1000;
        float simulationSpeed = 1.0f;
    };
    struct Burst {
        float time = 0.0f;
        int count = 10;
    };
    struct EmissionModule {
        bool enabled = true;
        MinMaxCurve rateOverTime{10.0f};     // particles per second
        MinMaxCurve rateOverDistance{0.0f};  // particles per world unit moved
        std::vector<Burst> bursts;
    };
    struct ShapeModule {
        bool enabled = true;
        ShapeType shapeType = ShapeType::Cone;
        float angle = 25.0f;
        float radius = 1.0f;
        float arc = 360.0f;
        float rotation = 0.0f;  // degrees about the view axis, added to the object's
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        Color start = Color::white();  // multiplies the start colour at birth ...
        Color end{1, 1, 1, 0};         // ... and at death, linearly between
    };
    struct SizeOverLifetimeModule {
        bool enabled = false;
        float start = 1.0f;  // multiplies the start size at birth ...
        float end = 0.0f;    // ... and at death
    };
    struct RendererModule {
        std::string art = "particle";
    };

    ParticleSystem();
    ParticleSystem(const ParticleSystem& other);

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    ColorOverLifetimeModule colorOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;
    RendererModule renderer;
    uint32_t randomSeed = 0;  // 0: seeded from the object's instance id

    void Play();
    void Stop(bool clear = false);  // stops emitting; live particles run out unless `clear`
    void Pause();
    void Clear();
    void Emit(int count);
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }

    // Advances the simulation by `dt` scaled seconds.
    void Simulate(float dt);

    struct Particle {
        Vector3 position;  // world or local, per simulation space
        Vector3 velocity;
        float lifetime;
        float age;
        float size;
        float rotation;
        Color color;
    };
    const std::vector<Particle>& particles() const { return particles_; }

    void Awake() override;
    void OnEnable() override;
    void PrepareFrame() override;
    void Draw(detail::DrawContext& context) override;

   private:
    float Random01();
    void SpawnOne(const Matrix4x4& world, float ageOffset);

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool paused_ = false;
    bool hasPlayed_ = false;
    float time_ = 0.0f;  // within the duration
    float emitAccumulator_ = 0.0f;
    float distanceAccumulator_ = 0.0f;
    size_t nextBurst_ = 0;
    Vector3 lastPosition_;
    bool hasLastPosition_ = false;
    uint64_t rng_ = 0;
    long long lastSimulatedFrame_ = -1;
};

}  // namespace engine
