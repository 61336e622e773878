#pragma once
// What the World's source files share: the guarded callback, the system walk and the subtree walk.

#include <exception>
#include <memory>
#include <vector>

#include "engine/world.h"

namespace engine::detail {

// Index loop: a system may be created (World::System) while the others run; it joins at once.
template <class F>
void ForEachSystem(std::vector<std::unique_ptr<EngineSystem>>& systems, F&& fn) {
    for (size_t i = 0; i < systems.size(); ++i) fn(*systems[i]);
}

// `go` and every object below it, parents first.
void CollectSubtree(const GameObject* go, std::vector<const GameObject*>& out);

}  // namespace engine::detail

// Runs CALL; an exception is logged with the component and callback PLACE, and swallowed. For the
// World's own member functions (it calls World::LogException).
#define ENGINE_GUARDED(COMPONENT, PLACE, CALL)               \
    try {                                                    \
        CALL;                                                \
    } catch (const std::exception& ex) {                     \
        LogException(COMPONENT, PLACE, ex.what());           \
    } catch (...) {                                          \
        LogException(COMPONENT, PLACE, "unknown exception"); \
    }
