#include "shell/back_key.h"

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui.h"
#include "shell/canvas_preserver.h"

namespace vantorra {

namespace {

// The carrier's cover takes every tap while it covers (or is about to uncover) the screen.
bool CoverBlocks() {
    CanvasPreserver* carrier = CanvasPreserver::Find();
    engine::GameObject* cover = carrier ? carrier->crossFadeCanvas.get() : nullptr;
    auto* group = cover && cover->activeInHierarchy() ? cover->GetComponent<engine::CanvasGroup>() : nullptr;
    return group && group->blocksRaycasts;
}

}  // namespace

engine::Button* BackKey::Back() {
    if (CoverBlocks()) return nullptr;
    for (const auto& ref : buttons) {
        engine::Button* button = ref.get();
        if (!button || !button->isActiveAndEnabled() || !button->IsInteractable()) continue;
        button->Press();
        return button;
    }
    return nullptr;
}

void BackKey::Update() {
    if (engine::InputSystem::Current().GetKeyDown(engine::KeyCode::Escape)) Back();
}

}  // namespace vantorra
