// Scroll views and the pointer geometry of sliders and scrollbars.

#include <algorithm>
#include <cmath>

#include "engine/event_system.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "ui_system.h"

namespace engine::detail {

// ---------------------------------------------------------------- scroll views

UiSystem::ScrollBounds UiSystem::BoundsOf(const ScrollRect& scroll) {
    ScrollBounds b;
    RectTransform* content = scroll.content.get();
    RectTransform* view = scroll.viewport ? scroll.viewport.get() : scroll.GetComponent<RectTransform>();
    // lastWritten_ and lastRefPoint_ are read further down, so the content needs wrote_ set first.
    // Otherwise valid stays false, and both Restrict and SyncScrollbars return without touching
    // anything.
    if (!content || !view || !content->wrote_) return b;
    UiRect vr = view->rect_;
    b.viewMin = vr.min();
    b.viewMax = vr.max();
    // The content's corners as of the last layout, in the viewport's units, shifted by moves
    // of its anchored position since then.
    Vector3 corners[4];
    content->GetWorldCorners(corners);
    // Starts as an inside-out box, so the first corner replaces both ends. All four corners count
    // because a rotated content has its extremes at different corners.
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (const Vector3& c : corners) {
        Vector2 p = view->ScreenToLocal(c.xy());
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // Recovers the anchored position the last layout worked from. With 110 written and a reference
    // point of 100 that was 10; if anchoredPosition is now 25, the bounds move by 15 without a new
    // layout.
    Vector2 laidOut = content->lastWritten_.xy() - content->lastRefPoint_;
    Vector2 shift = content->anchoredPosition - laidOut;
    b.contentMin = lo + shift;
    b.contentMax = hi + shift;
    b.valid = true;
    return b;
}

// Finds, for each axis, the smallest move that brings the content's lower edge back into its
// allowed range, then applies it at once (Clamped) or bit by bit (elastic).
void UiSystem::Restrict(ScrollRect& scroll, float dt, bool dragging) {
    if (scroll.movementType == ScrollRect::MovementType::Unrestricted) return;
    ScrollBounds b = BoundsOf(scroll);
    if (!b.valid) return;
    Vector2 correction{};
    for (int axis = 0; axis < 2; ++axis) {
        float cMin = axis ? b.contentMin.y : b.contentMin.x, cMax = axis ? b.contentMax.y : b.contentMax.x;
        float vMin = axis ? b.viewMin.y : b.viewMin.x, vMax = axis ? b.viewMax.y : b.viewMax.x;
        float cSize = cMax - cMin, vSize = vMax - vMin;
        // Allowed range of the content's lower edge.
        float lo = cSize > vSize ? vMax - cSize : vMin;
        // With a viewport of 0..100, content 300 long may have its lower edge at -200..0, so it
        // leaves no gap; content 60 long may sit at 0..40, so it stays wholly inside. In the first
        // case an edge at 20 gives a correction of -20.
        float hi = cSize > vSize ? vMin : vMax - cSize;
        float off = cMin < lo ? lo - cMin : (cMin > hi ? hi - cMin : 0.0f);
        (axis ? correction.y : correction.x) = off;
    }
    if (correction.x == 0.0f && correction.y == 0.0f) return;
    // Valid bounds imply that content is set, so it can be dereferenced here.
    Vector2& pos = scroll.content->anchoredPosition;
    if (scroll.movementType == ScrollRect::MovementType::Clamped) {
        pos += correction;
        if (correction.x != 0) scroll.velocity_.x = 0;
        if (correction.y != 0) scroll.velocity_.y = 0;
        return;
    }
    // Elastic: dragging keeps the overshoot (the drag applies a rubber band); released content
    // springs back over about `elasticity` seconds.
    if (dragging || dt <= 0.0f) return;
    // Exponential approach, so the pace does not depend on the frame rate: after `elasticity`
    // seconds about 95% of the overshoot is gone. With elasticity 0.1 and dt 0.02, k is about
    // 0.45. Zero or negative elasticity snaps back in one step.
    float k = scroll.elasticity <= 0.0f ? 1.0f : 1.0f - std::exp(-dt * 3.0f / scroll.elasticity);
    Vector2 step = correction * k;
    // The exponential never quite arrives, so the last half unit is closed in one go.
    if (std::fabs(correction.x - step.x) < 0.5f) step.x = correction.x;
    if (std::fabs(correction.y - step.y) < 0.5f) step.y = correction.y;
    pos += step;
    if (correction.x != 0) scroll.velocity_.x = 0;
    if (correction.y != 0) scroll.velocity_.y = 0;
}

void UiSystem::SyncScrollbars(ScrollRect& scroll) {
    ScrollBounds b = BoundsOf(scroll);
    if (!b.valid) return;
    for (int axis = 0; axis < 2; ++axis) {
        Scrollbar* bar = axis == 0 ? scroll.horizontalScrollbar.get() : scroll.verticalScrollbar.get();
        if (!bar) continue;
        float cSize = axis ? b.contentMax.y - b.contentMin.y : b.contentMax.x - b.contentMin.x;
        float vSize = axis ? b.viewMax.y - b.viewMin.y : b.viewMax.x - b.viewMin.x;
        // A viewport of 100 over content of 400 gives a handle of 0.25; content shorter than the
        // viewport gives a full-length handle.
        bar->size = cSize > 0 ? mathf::Clamp01(vSize / cSize) : 1.0f;
        float v = mathf::Clamp01(scroll.NormalizedAxis(axis));
        if (std::fabs(bar->value() - v) > 1e-5f) bar->SetValue(v);
        // Stores what the bar really holds, not v, which may differ by up to 1e-5. UpdateWidgets
        // compares the two exactly and would take a difference for a move made by someone else.
        scroll.syncedBar_[axis] = bar->value();
    }
}

// UpdateWidgets places handle and fill by their anchors, which are fractions of the parent's
// rectangle, so that parent is the space in which 0..1 is measured.
RectTransform* UiSystem::SlidingArea(const Slider& slider) {
    if (RectTransform* h = slider.handleRect.get())
        if (Transform* p = h->transform()->parent())
            if (auto* rt = p->gameObject()->GetComponent<RectTransform>()) return rt;
    if (RectTransform* f = slider.fillRect.get())
        if (Transform* p = f->transform()->parent())
            if (auto* rt = p->gameObject()->GetComponent<RectTransform>()) return rt;
    return slider.GetComponent<RectTransform>();
}

RectTransform* UiSystem::SlidingArea(const Scrollbar& bar) {
    if (RectTransform* h = bar.handleRect.get())
        if (Transform* p = h->transform()->parent())
            if (auto* rt = p->gameObject()->GetComponent<RectTransform>()) return rt;
    return bar.GetComponent<RectTransform>();
}

// Reverses the mapping UpdateWidgets uses for anchors. For an area with x = -50 and width 200, a
// local x of 0 gives 0.25 left to right and 0.75 right to left. An area without extent gives 0,
// and points outside clamp to the nearer end.
float UiSystem::AlongDirection(const RectTransform& area, SliderDirection direction, Vector2 screen) {
    Vector2 local = area.ScreenToLocal(screen);
    UiRect r = area.rect_;
    float t = 0.0f;
    switch (direction) {
        case SliderDirection::LeftToRight:
            t = r.width > 0 ? (local.x - r.x) / r.width : 0;
            break;
        case SliderDirection::RightToLeft:
            t = r.width > 0 ? 1.0f - (local.x - r.x) / r.width : 0;
            break;
        case SliderDirection::BottomToTop:
            t = r.height > 0 ? (local.y - r.y) / r.height : 0;
            break;
        case SliderDirection::TopToBottom:
            t = r.height > 0 ? 1.0f - (local.y - r.y) / r.height : 0;
            break;
    }
    return mathf::Clamp01(t);
}

}  // namespace engine::detail
