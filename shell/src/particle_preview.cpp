/*
 * Draws the live particles of a ParticleSystem as quads in UI space, taking the assigned system or
 * else the one on the same object.
 */
#include "shell/particle_preview.h"

#include "engine/draw_sink.h"
#include "engine/game_object.h"
#include "engine/particles.h"

namespace vantorra {

engine::ParticleSystem* ParticlePreview::shown() const {
    if (engine::ParticleSystem* ps = system.get()) return ps;
    return GetComponent<engine::ParticleSystem>();
}

void ParticlePreview::Emit(engine::DrawSink& sink, const engine::Matrix4x4& m, const engine::UiRect&,
                           engine::Color tint) {
    const engine::ParticleSystem* ps = shown();
    if (!ps || !ps->isActiveAndEnabled()) return;
    const engine::AtlasRegion& picture = sink.Region(ps->renderer.art);
    const engine::Color base = color * tint;
    for (const engine::ParticleSystem::Particle& p : ps->particles()) {
        // Share of life used up, 0 to 1; a particle without a lifetime counts as finished.
        const float t = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
        float size = p.size;
        if (ps->sizeOverLifetime.enabled)
            size *= engine::mathf::LerpUnclamped(ps->sizeOverLifetime.start, ps->sizeOverLifetime.end, t);
        if (size <= 0.0f) continue;
        engine::Color c = p.color * base;
        if (ps->colorOverLifetime.enabled)
            c = c * engine::Color::Lerp(ps->colorOverLifetime.start, ps->colorOverLifetime.end, t);
        if (c.a <= 0.0f) continue;
        // Drift is added in world units, before scaling: at 100 units per world unit, a position
        // of 0.2 with drift 0.1 after 1 s lands at 30.
        const engine::Vector2 at =
            (engine::Vector2{p.position.x, p.position.y} + drift * p.age) * unitsPerWorldUnit;
        // Half the edge: size 0.5 at 100 units gives 25, a quad 50 wide.
        const float h = size * 0.5f * unitsPerWorldUnit;
        sink.Quad(m, {at.x - h, at.y - h}, {at.x + h, at.y + h}, picture.uvMin, picture.uvMax, c, ps->blend);
    }
}

}  // namespace vantorra
