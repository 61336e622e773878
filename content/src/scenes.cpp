#include "content/scenes.h"

#include "content/editor_scene.h"
#include "content/infinite_scene.h"
#include "content/level_scenes.h"
#include "content/menu_scene.h"
#include "engine/game_object.h"
#include "engine/world.h"

namespace vantorra::content {

void RegisterScenes() {
    // An empty scene with a camera-less root, for smoke runs of the program.
    engine::SceneManager::Register("Placeholder", [] { engine::GameObject::Create("Placeholder"); });
    RegisterLevelScenes();
    RegisterInfinityScene();
    RegisterEditorScene();
    RegisterMenuScene();
}

std::string StartSceneName() {
    // The game opens with the main menu.
    return kMenuScene;
}

}  // namespace vantorra::content
