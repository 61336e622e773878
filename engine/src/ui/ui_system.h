#pragma once
// The UI's frame work: canvases, the layout pass, widget state, drawing and hit tests.

#include <vector>

#include "engine/ui.h"
#include "engine/world.h"

namespace engine::detail {

class UiSystem final : public EngineSystem {
   public:
    static UiSystem& Of();  // of the running World

    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);

    // Lays out every canvas unless that already happened this frame (before pointer events).
    void EnsureLayout();
    // The full pass: widget states, rectangles, transforms. `advance` steps scroll inertia.
    void Layout(bool advance);
    void EndFrame() override { Layout(true); }

    // Root screen-space canvases, in drawing order.
    std::vector<Canvas*> RootCanvases() const;

    // The topmost raycast target at a screen point.
    Graphic* Raycast(Vector2 screen) const;

    // Adds the root canvases to `sink`, in drawing order.
    void Draw(DrawSink& sink) const;

    // Scroll view geometry in the viewport's local units (with moves not yet laid out).
    struct ScrollBounds {
        Vector2 contentMin, contentMax, viewMin, viewMax;
        bool valid = false;
    };
    static ScrollBounds BoundsOf(const ScrollRect& scroll);
    // Keeps the content of a clamped or elastic view inside (elastic: with a rubber band while
    // dragging, springing back otherwise).
    static void Restrict(ScrollRect& scroll, float dt, bool dragging);
    static void SyncScrollbars(ScrollRect& scroll);

    // Pointer helpers shared with the EventSystem.
    static RectTransform* SlidingArea(const Slider& slider);
    static RectTransform* SlidingArea(const Scrollbar& bar);
    // Where along the direction (0..1) a screen point lies within `area`.
    static float AlongDirection(const RectTransform& area, SliderDirection direction, Vector2 screen);

    unsigned long long NextOrder() { return ++order_; }

   private:
    void LayoutChildren(GameObject* parent, const UiRect& parentRect, bool advance);
    void ComputeRect(RectTransform& rt, const UiRect& parentRect);
    void UpdateWidgets(GameObject* go, bool advance);
    void Arrange(GameObject* parent, const UiRect& rect);

    std::vector<Canvas*> canvases_;
    long long layoutFrame_ = -1;
    unsigned long long order_ = 0;
};

// The preferred size of a UI object for layout groups and size fitters.
Vector2 PreferredSizeOf(RectTransform& rt);

}  // namespace engine::detail
