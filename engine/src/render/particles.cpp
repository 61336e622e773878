/*
 * Emits particles from a cone, circle or edge, ages and moves them, and draws the live ones as
 * quads. PrepareFrame runs Simulate once a frame, and Draw then reads the particles without
 * changing them, so several cameras can share one step. Simulate drops the dead and then emits by
 * time, by distance moved and by burst; these births and those of Emit go through SpawnOne.
 * Positions are in world or emitter space according to main.simulationSpace, on which SpawnOne and
 * Draw have to agree.
 */
#include "engine/particles.h"

#include <algorithm>
#include <cmath>

#include "draw.h"
#include "engine/game_object.h"
#include "engine/time.h"

namespace engine {

ParticleSystem::ParticleSystem() { blend = BlendMode::Additive; }

// A copy starts fresh: settings only, no live particles.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Renderer(other),
      main(other.main),
      emission(other.emission),
      shape(other.shape),
      colorOverLifetime(other.colorOverLifetime),
      sizeOverLifetime(other.sizeOverLifetime),
      renderer(other.renderer),
      randomSeed(other.randomSeed) {}

// A nonzero randomSeed repeats the same sequence, and 0 takes the instance's key. Random01 also
// calls this when nothing has seeded the state yet.
void ParticleSystem::Awake() {
    uint64_t seed = randomSeed != 0 ? randomSeed : GetInstanceId().key();
    rng_ = seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
    // From a zero state xorshift would give 0 for ever.
    if (rng_ == 0) rng_ = 1;
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    if (main.playOnAwake) Play();
}

float ParticleSystem::Random01() {
    if (rng_ == 0) Awake();
    // xorshift64*
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    uint64_t r = rng_ * 0x2545F4914F6CDD1Dull;
    // The top 24 bits fit a float exactly, so the result runs from 0 to just under 1 and never
    // rounds up to 1.
    return static_cast<float>(r >> 40) / static_cast<float>(1u << 24);
}

// Resumes a paused system where it was, restarts a stopped one from time 0, and leaves a running
// one alone.
void ParticleSystem::Play() {
    if (!playing_ || paused_) {
        if (!paused_) {
            time_ = 0.0f;
            nextBurst_ = 0;
            emitAccumulator_ = 0.0f;
            // Forgets the old place, so that a restart elsewhere does not emit for the distance in
            // between.
            hasLastPosition_ = false;
        }
    }
    playing_ = true;
    paused_ = false;
    hasPlayed_ = true;
}

// Ends emission only: without clear, live particles go on ageing in Simulate until they die.
void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    paused_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Pause() {
    if (playing_ || !particles_.empty()) paused_ = true;
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
    const Matrix4x4& m = transform()->localToWorldMatrix();
    for (int i = 0; i < count; ++i) SpawnOne(m, 0.0f);
}

void ParticleSystem::SpawnOne(const Matrix4x4& world, float ageOffset) {
    if (static_cast<int>(particles_.size()) >= main.maxParticles) return;
    Vector2 localPos{0, 0}, dir{0, 1};
    if (shape.enabled) {
        const float rot = shape.rotation * kDeg2Rad;
        switch (shape.shapeType) {
            case ShapeType::Cone: {
                // Up to angle degrees to either side of up: with angle 30, a random 0.75 gives 0.5
                // * 30 = 15 degrees, leaning left.
                float a = (Random01() * 2.0f - 1.0f) * shape.angle * kDeg2Rad;
                localPos = {(Random01() * 2.0f - 1.0f) * shape.radius, 0.0f};
                dir = {-std::sin(a), std::cos(a)};
                break;
            }
            case ShapeType::Circle: {
                float a = Random01() * shape.arc * kDeg2Rad;
                dir = {std::cos(a), std::sin(a)};
                // The square root spreads points evenly over the area: a random 0.25 gives half
                // the radius, and that inner circle is a quarter of the disc.
                localPos = dir * (shape.radius * std::sqrt(Random01()));
                break;
            }
            case ShapeType::Edge:
                localPos = {(Random01() * 2.0f - 1.0f) * shape.radius, 0.0f};
                dir = {0, 1};
                break;
        }
        if (rot != 0.0f) {
            float c = std::cos(rot), s = std::sin(rot);
            localPos = {localPos.x * c - localPos.y * s, localPos.x * s + localPos.y * c};
            dir = {dir.x * c - dir.y * s, dir.x * s + dir.y * c};
        }
    }
    Particle p{};
    // The floor keeps Draw's age / lifetime from dividing by 0. A seeded effect depends on the
    // order of these Random01 calls, so reordering them changes its look.
    p.lifetime = std::max(1e-4f, main.startLifetime.Evaluate(Random01()));
    float speed = main.startSpeed.Evaluate(Random01());
    p.size = main.startSize.Evaluate(Random01());
    p.rotation = main.startRotation.Evaluate(Random01());
    p.color = main.startColor.Evaluate(Random01());
    if (main.simulationSpace == SimulationSpace::World) {
        p.position = world.MultiplyPoint({localPos.x, localPos.y, 0});
        Vector3 o = world.MultiplyPoint({0, 0, 0}), d = world.MultiplyPoint({dir.x, dir.y, 0}) - o;
        // Normalising drops the emitter's scale, so startSpeed is in world units here; in local
        // space the scale acts later, through the matrix in Draw.
        p.velocity = Vector3{d.x, d.y, 0}.normalized() * speed;
    } else {
        p.position = {localPos.x, localPos.y, 0};
        p.velocity = Vector3{dir.x, dir.y, 0} * speed;
    }
    // Spread particles born during a frame over its time, so fast emitters draw no clumps.
    p.age = ageOffset;
    p.position += p.velocity * ageOffset;
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (paused_ || dt <= 0.0f || !transform()) return;
    dt *= main.simulationSpeed;
    const Vector3 gravity{0.0f, -9.81f * main.gravityModifier, 0.0f};
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    // Done before emission, so the dead free their places under maxParticles for this step's
    // births.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    const Matrix4x4& m = transform()->localToWorldMatrix();
    const Vector3 here = m.GetPosition();
    if (playing_) {
        float before = time_;
        time_ += dt;
        if (emission.enabled) {
            int count = 0;
            const MinMaxCurve& rate = emission.rateOverTime;
            emitAccumulator_ +=
                (rate.mode == MinMaxCurve::Mode::Constant ? rate.constant() : rate.Evaluate(Random01())) * dt;
            if (hasLastPosition_ && emission.rateOverDistance.constantMax > 0.0f)
                emitAccumulator_ +=
                    emission.rateOverDistance.Evaluate(Random01()) * Vector3::Distance(here, lastPosition_);
            // The fraction carries over: at 0.8 particles a step, the first step emits none and
            // the second emits 1 of 1.6, leaving 0.6.
            count = static_cast<int>(emitAccumulator_);
            emitAccumulator_ -= static_cast<float>(count);
            // World-space emitters place each particle along the way the emitter moved this frame.
            Vector3 from = hasLastPosition_ ? lastPosition_ : here;
            for (int i = 0; i < count; ++i) {
                // Births sit in the middle of equal slots: with count 2, f is 0.25 and 0.75, so
                // the first starts further back on the path and is already 0.75 dt old.
                float f = (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
                Matrix4x4 at = m;
                if (main.simulationSpace == SimulationSpace::World) {
                    Vector3 p = Vector3::Lerp(from, here, f);
                    at(0, 3) = p.x;
                    at(1, 3) = p.y;
                }
                SpawnOne(at, (1.0f - f) * dt);
            }
            for (; nextBurst_ < emission.bursts.size(); ++nextBurst_) {
                const Burst& b = emission.bursts[nextBurst_];
                if (b.time > time_ || b.time < before - 1e-6f) {
                    if (b.time > time_) break;
                    continue;
                }
                for (int i = 0; i < b.count; ++i) SpawnOne(m, 0.0f);
            }
        }
        if (time_ >= main.duration) {
            if (main.loop) {
                time_ = std::fmod(time_, std::max(main.duration, 1e-4f));
                nextBurst_ = 0;
            } else {
                playing_ = false;
            }
        }
    }
    lastPosition_ = here;
    hasLastPosition_ = true;
}

void ParticleSystem::PrepareFrame() {
    // Only the first call in a frame steps the simulation, so repeated calls do not speed it up.
    if (lastSimulatedFrame_ == Time::frameCount) return;
    lastSimulatedFrame_ = Time::frameCount;
    Simulate(Time::deltaTime);
}

void ParticleSystem::Draw(detail::DrawContext& ctx) {
    if (particles_.empty()) return;
    const AtlasRegion& r = ctx.Region(renderer.art);
    const bool local = main.simulationSpace == SimulationSpace::Local;
    const Matrix4x4& m = transform()->localToWorldMatrix();
    for (const Particle& p : particles_) {
        float t = p.age / p.lifetime;
        float size = p.size * (sizeOverLifetime.enabled
                                   ? mathf::LerpUnclamped(sizeOverLifetime.start, sizeOverLifetime.end, t)
                                   : 1.0f);
        if (size <= 0.0f) continue;
        Color c = p.color;
        if (colorOverLifetime.enabled) c = c * Color::Lerp(colorOverLifetime.start, colorOverLifetime.end, t);
        Vector3 at = local ? m.MultiplyPoint(p.position) : p.position;
        float h = size * 0.5f;
        if (at.x + h < ctx.view.min.x || at.x - h > ctx.view.max.x || at.y + h < ctx.view.min.y ||
            at.y - h > ctx.view.max.y)
            continue;
        // Unit scale, so a particle's size is in world units whatever the emitter's scale.
        Matrix4x4 q = Matrix4x4::TRS(at, p.rotation, {1, 1, 1});
        ctx.Quad(q, {-h, -h}, {h, h}, r.uvMin, r.uvMax, c, blend);
    }
}

}  // namespace engine
