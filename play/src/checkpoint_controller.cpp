/*
 * Gives CheckpointController's defaulted destructor its out-of-line definition in one translation
 * unit.
 */
#include "play/checkpoint_controller.h"

namespace vantorra {

CheckpointController::~CheckpointController() = default;

}  // namespace vantorra
