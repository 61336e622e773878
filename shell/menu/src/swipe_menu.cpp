#include "shell/swipe_menu.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui.h"

namespace vantorra {

namespace {

constexpr float kEase = 0.1f;  // the fraction of the way moved every frame
constexpr float kSmallPage = 0.8f;

}  // namespace

engine::Scrollbar* swipeMenu::Bar() const {
    engine::GameObject* go = scrollbar.get();
    return go ? go->GetComponent<engine::Scrollbar>() : nullptr;
}

void swipeMenu::Update() {
    engine::Scrollbar* bar = Bar();
    const int n = transform()->childCount();
    if (!bar || n == 0) return;
    // 1. Page positions; with one page there is nowhere to scroll.
    pos.assign(static_cast<size_t>(n), 0.0f);
    const float step = n > 1 ? 1.0f / static_cast<float>(n - 1) : 1.0f;
    for (int k = 0; k < n; ++k) pos[static_cast<size_t>(k)] = static_cast<float>(k) * step;
    const float h = step * 0.5f;
    // 2. and 3. Held: follow the bar; released: ease onto the page whose band holds the position.
    if (engine::InputSystem::Current().IsPointerDown(0)) {
        scroll_pos = bar->value();
    } else {
        for (float q : pos)
            if (scroll_pos < q + h && scroll_pos > q - h)
                bar->SetValue(bar->value() + (q - bar->value()) * kEase);
    }
    // 4. The page in view grows, the others shrink.
    for (int i = 0; i < n; ++i) {
        engine::Transform* page = transform()->GetChild(i);
        const bool inView = std::fabs(pos[static_cast<size_t>(i)] - scroll_pos) < h || n == 1;
        if (inView) Lvl = i;
        const float target = inView ? 1.0f : kSmallPage;
        const engine::Vector3 s = page->localScale();
        page->SetLocalScale({s.x + (target - s.x) * kEase, s.y + (target - s.y) * kEase, 0.0f});
    }
    for (size_t i = 0; i < markers.size(); ++i)
        if (engine::GameObject* marker = markers[i].get()) marker->SetActive(static_cast<int>(i) == Lvl);
}

void swipeMenu::GoToPage(int index) {
    if (index < 0 || pos.empty() || index >= static_cast<int>(pos.size())) return;
    scroll_pos = pos[static_cast<size_t>(index)];
}

}  // namespace vantorra
