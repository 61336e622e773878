// The appearance part of the scene carrier: the first-run preference values and (with the
// settings panel) the player colour and trail previews.

#include "shell/canvas_preserver.h"
#include "shell/pref_keys.h"

namespace vantorra {

void CanvasPreserver::StartAppearance() { keys::WriteFirstRunValues(); }

void CanvasPreserver::UpdateAppearance() {}

}  // namespace vantorra
