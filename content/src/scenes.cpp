#include "content/scenes.h"

#include "content/editor_scene.h"
#include "content/infinite_scene.h"
#include "content/level_scenes.h"
#include "engine/game_object.h"
#include "engine/world.h"

namespace vantorra::content {

void RegisterScenes() {
    // An empty scene with a camera-less root, for smoke runs of the program.
    engine::SceneManager::Register("Placeholder", [] { engine::GameObject::Create("Placeholder"); });
    RegisterLevelScenes();
    RegisterInfinityScene();
    RegisterEditorScene();
}

std::string StartSceneName() {
    // The game opens with the main menu; until there is one, with the first built-in level.
    if (engine::SceneManager::Exists("MainMenu")) return "MainMenu";
    const std::vector<BuiltInLevel>& levels = BuiltInLevels();
    return levels.empty() ? "Placeholder" : levels.front().title;
}

}  // namespace vantorra::content
