#include "levels/trigger_settings.h"

// The destructors live here so each component's virtual table is emitted once.
namespace vantorra {

ColorChanger::~ColorChanger() = default;
Zoomer::~Zoomer() = default;
Rotator::~Rotator() = default;
SwitcherLights::~SwitcherLights() = default;
Portal::~Portal() = default;

}  // namespace vantorra
