// Drawing the canvases through a DrawSink, and pointer hits in reverse drawing order.

#include <algorithm>
#include <cmath>

#include "engine/draw_sink.h"
#include "engine/game_object.h"
#include "engine/render.h"
#include "engine/time.h"
#include "ui_system.h"

namespace engine {

using detail::UiSystem;

namespace detail {

// ---------------------------------------------------------------- drawing and hits

namespace {

// State inherited on the way down the hierarchy. It is passed by value, so what one child changes
// never reaches its siblings.
struct Walk {
    float alpha = 1.0f;
    bool blocks = true;
    bool clip = false;
    Vector2 clipMin, clipMax;
};

// Applies the object's own group and measures its mask; maskMin and maskMax are meaningful just
// when hasMask comes back true. Group alphas multiply, so 0.5 inside 0.5 gives 0.25, but with
// ignoreParentGroups the inner group stays at 0.5.
Walk Enter(GameObject* go, Walk w, bool& hasMask, Vector2& maskMin, Vector2& maskMax) {
    if (auto* group = go->GetComponent<CanvasGroup>(); group && group->enabled()) {
        if (group->ignoreParentGroups) {
            w.alpha = group->alpha;
            w.blocks = group->blocksRaycasts;
        } else {
            w.alpha *= group->alpha;
            w.blocks = w.blocks && group->blocksRaycasts;
        }
    }
    hasMask = false;
    auto* rm = go->GetComponent<RectMask2D>();
    auto* mask = go->GetComponent<Mask>();
    if ((rm && rm->enabled()) || (mask && mask->enabled())) {
        if (auto* rt = go->GetComponent<RectTransform>()) {
            Vector3 corners[4];
            // The clip is an upright box around the world corners, so a rotated mask clips to its
            // bounding box, not to its tilted shape.
            rt->GetWorldCorners(corners);
            maskMin = {1e30f, 1e30f};
            maskMax = {-1e30f, -1e30f};
            for (const Vector3& c : corners) {
                maskMin = {std::min(maskMin.x, c.x), std::min(maskMin.y, c.y)};
                maskMax = {std::max(maskMax.x, c.x), std::max(maskMax.y, c.y)};
            }
            hasMask = true;
        }
    }
    return w;
}

// Nested masks intersect: 0..100 within 50..200 leaves 50..100. Masks that do not overlap leave a
// minimum above the maximum.
Walk WithMask(Walk w, Vector2 mn, Vector2 mx) {
    if (w.clip) {
        w.clipMin = {std::max(w.clipMin.x, mn.x), std::max(w.clipMin.y, mn.y)};
        w.clipMax = {std::min(w.clipMax.x, mx.x), std::min(w.clipMax.y, mx.y)};
    } else {
        w.clip = true;
        w.clipMin = mn;
        w.clipMax = mx;
    }
    return w;
}

void DrawNode(DrawSink& ctx, GameObject* go, Walk w) {
    if (!go->activeSelf()) return;
    bool hasMask = false;
    Vector2 mn, mx;
    w = Enter(go, w, hasMask, mn, mx);
    // Ends the whole subtree, even for a descendant whose group ignores its parents.
    if (w.alpha <= 0.0f) return;
    auto* rt = go->GetComponent<RectTransform>();
    auto* mask = go->GetComponent<Mask>();
    // A hidden mask graphic still clips: this affects the object's own graphics, not hasMask.
    const bool hideOwn = mask && mask->enabled() && !mask->showMaskGraphic;
    if (rt && !hideOwn) {
        for (const auto& component : go->components()) {
            auto* g = dynamic_cast<Graphic*>(component.get());
            if (!g || !g->enabled() || g->hiddenByControl()) continue;
            Color tint = g->stateTint();
            tint.a *= w.alpha;
            World::Guard(std::string("drawing ") + g->TypeName() + " on '" + go->name + "'",
                         [&] { g->Emit(ctx, go->transform()->localToWorldMatrix(), rt->rect(), tint); });
        }
    }
    if (go->transform()->childCount() == 0) return;
    // The object's own graphics were drawn under the outer clip; its mask applies to the children
    // alone.
    Walk inner = hasMask ? WithMask(w, mn, mx) : w;
    if (hasMask) ctx.SetClip(true, inner.clipMin, inner.clipMax);
    for (Transform* child : go->transform()->children()) DrawNode(ctx, child->gameObject(), inner);
    // Puts back the clip this object was entered with, which siblings drawn later rely on.
    if (hasMask) ctx.SetClip(w.clip, w.clipMin, w.clipMax);
}

// Mirrors DrawNode backwards: children from last to first, then the object's own graphics from
// last to first, so the topmost graphic wins. Alpha is not consulted, so an invisible graphic can
// still be hit.
Graphic* HitNode(GameObject* go, Walk w, Vector2 screen) {
    if (!go->activeSelf()) return nullptr;
    bool hasMask = false;
    Vector2 mn, mx;
    w = Enter(go, w, hasMask, mn, mx);
    // Like zero alpha in drawing, this rules out the whole subtree.
    if (!w.blocks) return nullptr;
    Walk inner = hasMask ? WithMask(w, mn, mx) : w;
    const auto& children = go->transform()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Graphic* g = HitNode((*it)->gameObject(), inner, screen)) return g;
    // Tested after the children because it covers this object alone; each child tests the clip it
    // was given. A child may also lie outside its parent's rectangle and still be hit.
    if (w.clip && !Rect2D{w.clipMin, w.clipMax}.Contains(screen)) return nullptr;
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt || !rt->ContainsScreenPoint(screen)) return nullptr;
    const auto& components = go->components();
    for (auto it = components.rbegin(); it != components.rend(); ++it)
        if (auto* g = dynamic_cast<Graphic*>(it->get()); g && g->enabled() && g->raycastTarget) return g;
    return nullptr;
}

}  // namespace

void UiSystem::Draw(DrawSink& ctx) const {
    for (Canvas* canvas : RootCanvases()) DrawNode(ctx, canvas->gameObject(), Walk{});
}

Graphic* UiSystem::Raycast(Vector2 screen) const {
    // Canvases are drawn in this order, so the search starts from the last one, which lies on top.
    auto roots = RootCanvases();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        if (Graphic* g = HitNode((*it)->gameObject(), Walk{}, screen)) return g;
    return nullptr;
}

}  // namespace detail

void DrawCanvases(DrawSink& ctx) {
    World* world = World::CurrentOrNull();
    if (!world) return;
    auto* ui = world->FindSystem<UiSystem>();
    if (!ui) return;
    // Drawing reads the stored rectangles, so they must be laid out for this frame first.
    ui->EnsureLayout();
    ui->Draw(ctx);
}

}  // namespace engine
