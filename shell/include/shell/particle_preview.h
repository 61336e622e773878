#pragma once
// A particle system shown inside the UI: the settings panel's live previews of the player's
// trails. The system itself (a ParticleSystem on the same object, simulating in local space)
// is simulated by the renderer like any other; this graphic draws its particles in the panel,
// in canvas units, as the system would draw them in the world (start size and colour, size and
// colour over lifetime, its picture and blend).
//
// The object should sit on a layer no world camera draws (the "UI" layer, left out of the
// menu camera's culling mask), so the particles show only here. `drift` moves every particle by
// its age times the drift: a trail left behind a player that rises at that speed.

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace engine {
class ParticleSystem;
}

namespace vantorra {

class ParticlePreview : public engine::Graphic {
    ENGINE_COMPONENT(ParticlePreview)
   public:
    ParticlePreview() { raycastTarget = false; }

    engine::Ref<engine::ParticleSystem> system;  // none: the ParticleSystem on this object
    float unitsPerWorldUnit = 80.0f;             // canvas units one world unit of the system spans
    engine::Vector2 drift{0.0f, -5.0f};          // world units per second of a particle's age

    void Emit(engine::DrawSink& sink, const engine::Matrix4x4& m, const engine::UiRect& rect,
              engine::Color tint) override;

    engine::ParticleSystem* shown() const;
};

}  // namespace vantorra
