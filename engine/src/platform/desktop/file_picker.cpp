/*
 * The desktop has no file picker, so creation returns null.
 */
#include "engine/file_picker.h"

namespace engine {

std::unique_ptr<FilePicker> CreatePlatformFilePicker() { return nullptr; }

}  // namespace engine
