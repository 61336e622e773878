#include "levels/trigger_settings.h"

#include "engine/game_object.h"
#include "engine/world.h"

// The destructors live here so each component's virtual table is emitted once.
namespace vantorra {

ColorChanger::~ColorChanger() = default;
Zoomer::~Zoomer() = default;
Rotator::~Rotator() = default;
SwitcherLights::~SwitcherLights() = default;
Portal::~Portal() = default;

void Portal::Update() {
    if (endPortal) return;
    // The settings sit on the first child of the placed object; never take the holder along.
    engine::Transform* parent = transform()->parent();
    const bool ownObject = !parent || parent->gameObject()->name == "StuffHolder";
    engine::Destroy(ownObject ? gameObject() : parent->gameObject());
}

}  // namespace vantorra
