// The one place that knows every system of the media part; the parts themselves meet only
// through their public headers.

#include "engine/media_systems.h"

#include "../render/draw.h"
#include "../ui/ui_system.h"
#include "engine/audio.h"
#include "engine/event_system.h"
#include "engine/render_system.h"
#include "engine/world.h"

namespace engine {

void CreateMediaSystems(World& world) {
    world.System<detail::RenderRegistry>();
    world.System<RenderSystem>();
    world.System<detail::UiSystem>();
    world.System<EventSystem>();
    world.System<AudioSystem>();
}

}  // namespace engine
