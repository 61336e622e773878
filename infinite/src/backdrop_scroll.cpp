#include "infinite/backdrop_scroll.h"

#include <cmath>

#include "engine/game_object.h"

namespace vantorra {

BackdropScroll::~BackdropScroll() = default;

void BackdropScroll::LateUpdate() {
    engine::Transform* self = transform();
    engine::Transform* view = self->parent();
    if (!view || period <= 0.0f) return;
    // Heights are doubles here: after ten minutes the view is thousands of units up.
    const double drift = std::fmod(static_cast<double>(view->position().y) * factor, period);
    const engine::Vector3 local = self->localPosition();
    self->SetLocalPosition({local.x, static_cast<float>(-(drift < 0.0 ? drift + period : drift)), local.z});
}

}  // namespace vantorra
