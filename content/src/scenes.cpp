#include "content/scenes.h"

#include "engine/game_object.h"
#include "engine/world.h"

namespace vantorra::content {

void RegisterScenes() {
    // Shown until the menus exist: an empty scene with a camera-less root.
    engine::SceneManager::Register("Placeholder", [] { engine::GameObject::Create("Placeholder"); });
}

std::string StartSceneName() { return "Placeholder"; }

}  // namespace vantorra::content
