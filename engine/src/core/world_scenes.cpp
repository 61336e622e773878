// Scenes: the registry of scene builders and the World's scene change.

#include <algorithm>
#include <map>

#include "engine/log.h"
#include "engine/world.h"
#include "world_internal.h"

namespace engine {
namespace {

struct SceneRegistry {
    std::map<std::string, SceneManager::Builder> builders;
};
// Built on first use, so scenes can be registered from static initializers in other source files,
// whatever order those run in.
SceneRegistry& Scenes() {
    static SceneRegistry registry;
    return registry;
}

}  // namespace

using detail::ForEachSystem;

// ---------------------------------------------------------------- scenes

void SceneManager::Register(const std::string& name, Builder builder) {
    // A second registration under the same name replaces the first builder.
    Scenes().builders[name] = std::move(builder);
}
bool SceneManager::Exists(const std::string& name) { return Scenes().builders.count(name) > 0; }
std::vector<std::string> SceneManager::Names() {
    std::vector<std::string> names;
    for (const auto& [name, builder] : Scenes().builders) names.push_back(name);
    return names;
}
// Only notes the name, so the caller's scene stays alive for now. A later request overwrites an
// earlier one, and an unknown name is noticed only in DoLoadScene.
void SceneManager::LoadScene(const std::string& name) { World::Current().pendingScene_ = name; }
const std::string& SceneManager::GetActiveSceneName() { return World::Current().activeScene(); }

// ---------------------------------------------------------------- World: scenes

void World::LoadSceneNow(const std::string& name) {
    // Cleared before loading, so a LoadScene call made by a hook or the builder stays pending
    // instead of being wiped.
    pendingScene_.reset();
    DoLoadScene(name);
}

void World::DoLoadScene(const std::string& name) {
    auto it = Scenes().builders.find(name);
    // Checked before anything is torn down: an unknown name leaves the current scene as it is.
    if (it == Scenes().builders.end()) {
        Log::Error("Scene '" + name + "' couldn't be loaded: it is not registered");
        return;
    }
    for (auto& hook : sceneChangeHooks_) Guard("scene change hook", hook);
    ForEachSystem(systems_, [](EngineSystem& system) { system.OnSceneUnload(); });
    // Gathered first, so the walk over objects_ does not depend on what Destroy does to that list.
    // The dontDestroyOnLoad_ flag is read on roots only.
    std::vector<GameObject*> roots;
    for (GameObject* go : objects_)
        if (!go->transform_->parent() && !go->dontDestroyOnLoad_) roots.push_back(go);
    for (GameObject* go : roots) Destroy(go);
    timedDestroy_.erase(std::remove_if(timedDestroy_.begin(), timedDestroy_.end(),
                                       [this](const TimedDestroy& t) { return !Lookup(t.target); }),
                        timedDestroy_.end());
    FlushDestroyed();
    // Changes after the old objects are flushed and before the builder runs, so the builder
    // already sees the new name.
    activeScene_ = name;
    BeginBatch();
    Guard("scene builder '" + name + "'", it->second);
    EndBatch();
}

}  // namespace engine
