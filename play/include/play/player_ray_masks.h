#pragma once
// The layer masks of the player's rays, from the physics layer names as they are configured when
// called (the player builds its masks once, when it starts).

#include "engine/physics.h"

namespace vantorra {

// The wall rays: past the player itself, killers, mirrors, lines and the left-wall collider, so
// only walls and platforms stop them.
inline int PlayerWallRayMask() {
    return engine::LayerMask::AllExcept(
        {"Player", "Ignore Raycast", "PlayerKillers", "LeftWallCollider", "ReflectiveStuff", "Mode6Line"});
}

// The sling and line-hop rays: they also stop at killers (a sling or hop into one dies) and at lines.
inline int PlayerSlingRayMask() {
    return engine::LayerMask::AllExcept({"Player", "Ignore Raycast", "ReflectiveStuff"});
}

}  // namespace vantorra
