#include "ui_system.h"

#include <algorithm>
#include <cmath>

#include "../render/draw.h"
#include "engine/event_system.h"
#include "engine/game_object.h"
#include "engine/time.h"

namespace engine {

using detail::UiSystem;

// ---------------------------------------------------------------- RectTransform

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition - Vector2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y};
}
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition + Vector2{sizeDelta.x * (1.0f - pivot.x), sizeDelta.y * (1.0f - pivot.y)};
}
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 d = v - offsetMin();
    sizeDelta -= d;
    anchoredPosition += Vector2{d.x * (1.0f - pivot.x), d.y * (1.0f - pivot.y)};
}
void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 d = v - offsetMax();
    sizeDelta += d;
    anchoredPosition += Vector2{d.x * pivot.x, d.y * pivot.y};
}
void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    // The parent's share of the size is what the last layout saw.
    int a = axis == Axis::Horizontal ? 0 : 1;
    float current = a == 0 ? rect_.width : rect_.height;
    float delta = a == 0 ? sizeDelta.x : sizeDelta.y;
    float parentPart = current - delta;
    if (a == 0)
        sizeDelta.x = size - parentPart;
    else
        sizeDelta.y = size - parentPart;
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    const Matrix4x4& m = transform()->localToWorldMatrix();
    corners[0] = m.MultiplyPoint({rect_.x, rect_.y, 0});
    corners[1] = m.MultiplyPoint({rect_.x, rect_.y + rect_.height, 0});
    corners[2] = m.MultiplyPoint({rect_.x + rect_.width, rect_.y + rect_.height, 0});
    corners[3] = m.MultiplyPoint({rect_.x + rect_.width, rect_.y, 0});
}

Vector2 RectTransform::ScreenToLocal(Vector2 screen) const {
    // Inverse of the 2D part of the world matrix (a zero scale maps everything onto the pivot).
    const Matrix4x4& m = transform()->localToWorldMatrix();
    float a = m(0, 0), b = m(0, 1), c = m(1, 0), d = m(1, 1);
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return {1e30f, 1e30f};
    float x = screen.x - m(0, 3), y = screen.y - m(1, 3);
    return {(d * x - b * y) / det, (-c * x + a * y) / det};
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    return rect_.Contains(ScreenToLocal(screen));
}

// ---------------------------------------------------------------- Canvas

float Canvas::ScaleFor(Vector2 reference, float match, float width, float height) {
    if (reference.x <= 0 || reference.y <= 0 || width <= 0 || height <= 0) return 1.0f;
    float lw = std::log2(width / reference.x), lh = std::log2(height / reference.y);
    return std::exp2(mathf::LerpUnclamped(lw, lh, mathf::Clamp01(match)));
}

float Canvas::scaleFactor() const {
    return ScaleFor(referenceResolution, matchWidthOrHeight, static_cast<float>(Screen::width),
                    static_cast<float>(Screen::height));
}

void Canvas::OnEnable() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
    World::Current().System<EventSystem>();
    auto& ui = UiSystem::Of();
    enableOrder_ = ui.NextOrder();
    ui.Register(this);
}

void Canvas::OnDisable() { UiSystem::Of().Unregister(this); }

namespace detail {

UiSystem& UiSystem::Of() { return World::Current().System<UiSystem>(); }

void UiSystem::Register(Canvas* canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
    layoutFrame_ = -1;
}
void UiSystem::Unregister(Canvas* canvas) { std::erase(canvases_, canvas); }

std::vector<Canvas*> UiSystem::RootCanvases() const {
    std::vector<Canvas*> out;
    for (Canvas* c : canvases_) {
        if (!c->isActiveAndEnabled()) continue;
        bool nested = false;
        for (Transform* t = c->transform()->parent(); t && !nested; t = t->parent())
            if (auto* other = t->gameObject()->GetComponent<Canvas>(); other && other->enabled())
                nested = true;
        if (!nested) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableOrder_ < b->enableOrder_;
    });
    return out;
}

// ---------------------------------------------------------------- layout

void UiSystem::EnsureLayout() {
    if (layoutFrame_ != Time::frameCount) Layout(false);
}

void UiSystem::Layout(bool advance) {
    layoutFrame_ = Time::frameCount;
    const float W = static_cast<float>(std::max(Screen::width, 1)),
                H = static_cast<float>(std::max(Screen::height, 1));
    for (Canvas* canvas : RootCanvases()) {
        auto* rt = canvas->GetComponent<RectTransform>();
        if (!rt) continue;
        float s = canvas->scaleFactor();
        Transform* t = canvas->transform();
        Vector3 parentScale = t->parent() ? t->parent()->lossyScale() : Vector3{1, 1, 1};
        auto safe = [](float v) { return std::fabs(v) > 1e-12f ? v : 1.0f; };
        Vector3 wantScale{s / safe(parentScale.x), s / safe(parentScale.y), 1.0f};
        if (t->localScale() != wantScale) t->SetLocalScale(wantScale);
        if (t->eulerZ() != 0.0f) t->SetEulerZ(0.0f);
        Vector3 centre{W * 0.5f, H * 0.5f, 0.0f};
        if (t->position().x != centre.x || t->position().y != centre.y) t->SetPosition(centre);
        rt->pivot = {0.5f, 0.5f};
        rt->sizeDelta = {W / s, H / s};
        rt->rect_ = {-W / (2 * s), -H / (2 * s), W / s, H / s};
        rt->wrote_ = false;
        UpdateWidgets(canvas->gameObject(), advance);
        LayoutChildren(canvas->gameObject(), rt->rect_, advance);
    }
}

void UiSystem::ComputeRect(RectTransform& rt, const UiRect& parent) {
    if (auto* fitter = rt.GetComponent<ContentSizeFitter>()) {
        if (fitter->horizontalFit == ContentSizeFitter::FitMode::PreferredSize ||
            fitter->verticalFit == ContentSizeFitter::FitMode::PreferredSize) {
            Vector2 pref = PreferredSizeOf(rt);
            if (fitter->horizontalFit == ContentSizeFitter::FitMode::PreferredSize)
                rt.sizeDelta.x = pref.x - parent.width * (rt.anchorMax.x - rt.anchorMin.x);
            if (fitter->verticalFit == ContentSizeFitter::FitMode::PreferredSize)
                rt.sizeDelta.y = pref.y - parent.height * (rt.anchorMax.y - rt.anchorMin.y);
        }
    }
    Vector2 aMin{parent.x + parent.width * rt.anchorMin.x, parent.y + parent.height * rt.anchorMin.y};
    Vector2 aMax{parent.x + parent.width * rt.anchorMax.x, parent.y + parent.height * rt.anchorMax.y};
    Vector2 size = aMax - aMin + rt.sizeDelta;
    Vector2 ref{aMin.x + (aMax.x - aMin.x) * rt.pivot.x, aMin.y + (aMax.y - aMin.y) * rt.pivot.y};
    Transform* t = rt.transform();
    Vector3 lp = t->localPosition();
    // Someone moved the Transform since the last layout: that move is a new anchored position.
    if (rt.wrote_ && (lp.x != rt.lastWritten_.x || lp.y != rt.lastWritten_.y))
        rt.anchoredPosition = lp.xy() - rt.lastRefPoint_;
    Vector3 want{ref.x + rt.anchoredPosition.x, ref.y + rt.anchoredPosition.y, lp.z};
    if (want != lp) t->SetLocalPosition(want);
    rt.lastWritten_ = want;
    rt.lastRefPoint_ = ref;
    rt.wrote_ = true;
    rt.rect_ = {-rt.pivot.x * size.x, -rt.pivot.y * size.y, size.x, size.y};
}

void UiSystem::LayoutChildren(GameObject* parent, const UiRect& parentRect, bool advance) {
    Arrange(parent, parentRect);
    for (Transform* child : parent->transform()->children()) {
        GameObject* go = child->gameObject();
        if (!go->activeSelf()) continue;
        UiRect rect{};
        if (auto* rt = go->GetComponent<RectTransform>()) {
            ComputeRect(*rt, parentRect);
            rect = rt->rect_;
        }
        UpdateWidgets(go, advance);
        LayoutChildren(go, rect, advance);
    }
}

namespace {

struct Item {
    RectTransform* rt;
    Vector2 size;
};

Vector2 ChildSize(RectTransform& rt, bool controlW, bool controlH) {
    Vector2 size = rt.sizeDelta;
    if (controlW || controlH) {
        Vector2 pref = PreferredSizeOf(rt);
        if (controlW) size.x = pref.x;
        if (controlH) size.y = pref.y;
    }
    return size;
}

std::vector<RectTransform*> LayoutChildrenOf(GameObject* parent) {
    std::vector<RectTransform*> out;
    for (Transform* child : parent->transform()->children()) {
        GameObject* go = child->gameObject();
        if (!go->activeSelf()) continue;
        auto* rt = go->GetComponent<RectTransform>();
        if (!rt) continue;
        if (auto* le = go->GetComponent<LayoutElement>(); le && le->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

// Places a child's rectangle with its top-left corner at (x, y) below the parent's top-left corner.
void Place(RectTransform& rt, const UiRect& parent, float x, float y, Vector2 size) {
    rt.anchorMin = rt.anchorMax = {0.0f, 1.0f};
    rt.sizeDelta = size;
    Vector2 anchored{x + rt.pivot.x * size.x, -(y + (1.0f - rt.pivot.y) * size.y)};
    (void)parent;
    rt.anchoredPosition = anchored;
    // Layout groups drive the position: the Transform follows in ComputeRect.
    rt.transform();
}

float AlignOffset(float free, int index) { return index == 0 ? 0.0f : (index == 1 ? free * 0.5f : free); }

}  // namespace

Vector2 PreferredSizeOf(RectTransform& rt) {
    GameObject* go = rt.gameObject();
    Vector2 pref = rt.sizeDelta;
    if (auto* group = go->GetComponent<HorizontalOrVerticalLayoutGroup>()) {
        const bool v = group->vertical();
        float main = 0.0f, cross = 0.0f;
        int n = 0;
        for (RectTransform* child : LayoutChildrenOf(go)) {
            Vector2 s = ChildSize(*child, group->childControlWidth, group->childControlHeight);
            main += v ? s.y : s.x;
            cross = std::max(cross, v ? s.x : s.y);
            ++n;
        }
        if (n > 1) main += group->spacing * static_cast<float>(n - 1);
        float padMain =
            v ? group->padding.top + group->padding.bottom : group->padding.left + group->padding.right;
        float padCross =
            v ? group->padding.left + group->padding.right : group->padding.top + group->padding.bottom;
        pref = v ? Vector2{cross + padCross, main + padMain} : Vector2{main + padMain, cross + padCross};
    } else if (auto* grid = go->GetComponent<GridLayoutGroup>()) {
        int n = static_cast<int>(LayoutChildrenOf(go).size());
        int cols = grid->constraint == GridLayoutGroup::Constraint::FixedColumnCount
                       ? std::max(1, grid->constraintCount)
                   : grid->constraint == GridLayoutGroup::Constraint::FixedRowCount
                       ? std::max(1, (n + std::max(1, grid->constraintCount) - 1) /
                                         std::max(1, grid->constraintCount))
                       : std::max(1, n);
        int rows = (n + cols - 1) / cols;
        pref = {grid->padding.left + grid->padding.right + static_cast<float>(cols) * grid->cellSize.x +
                    static_cast<float>(std::max(cols - 1, 0)) * grid->spacing.x,
                grid->padding.top + grid->padding.bottom + static_cast<float>(rows) * grid->cellSize.y +
                    static_cast<float>(std::max(rows - 1, 0)) * grid->spacing.y};
    } else if (auto* text = go->GetComponent<Text>()) {
        pref = text->PreferredSize();
    }
    if (auto* le = go->GetComponent<LayoutElement>()) {
        if (le->preferredWidth >= 0) pref.x = le->preferredWidth;
        if (le->preferredHeight >= 0) pref.y = le->preferredHeight;
    }
    return pref;
}

void UiSystem::Arrange(GameObject* parent, const UiRect& rect) {
    if (auto* group = parent->GetComponent<HorizontalOrVerticalLayoutGroup>(); group && group->enabled()) {
        const bool v = group->vertical();
        std::vector<Item> items;
        for (RectTransform* child : LayoutChildrenOf(parent))
            items.push_back({child, ChildSize(*child, group->childControlWidth, group->childControlHeight)});
        const float innerW = rect.width - group->padding.left - group->padding.right;
        const float innerH = rect.height - group->padding.top - group->padding.bottom;
        const float innerMain = v ? innerH : innerW, innerCross = v ? innerW : innerH;
        float total = 0.0f;
        for (const Item& it : items) total += v ? it.size.y : it.size.x;
        if (items.size() > 1) total += group->spacing * static_cast<float>(items.size() - 1);
        const bool expandMain = v ? group->childForceExpandHeight : group->childForceExpandWidth;
        const bool controlMain = v ? group->childControlHeight : group->childControlWidth;
        const bool expandCross = v ? group->childForceExpandWidth : group->childForceExpandHeight;
        const bool controlCross = v ? group->childControlWidth : group->childControlHeight;
        float extra = 0.0f;
        if (expandMain && controlMain && !items.empty() && innerMain > total) {
            extra = (innerMain - total) / static_cast<float>(items.size());
            total = innerMain;
        }
        const int anchor = static_cast<int>(group->childAlignment);
        const int col = anchor % 3, row = anchor / 3;
        float pos = AlignOffset(innerMain - total, v ? row : col);
        for (Item& it : items) {
            float mainSize = (v ? it.size.y : it.size.x) + extra;
            float crossSize = v ? it.size.x : it.size.y;
            if (expandCross && controlCross) crossSize = innerCross;
            float crossPos = AlignOffset(innerCross - crossSize, v ? col : row);
            Vector2 size = v ? Vector2{crossSize, mainSize} : Vector2{mainSize, crossSize};
            float x = group->padding.left + (v ? crossPos : pos);
            float y = group->padding.top + (v ? pos : crossPos);
            Place(*it.rt, rect, x, y, size);
            pos += mainSize + group->spacing;
        }
        return;
    }
    if (auto* grid = parent->GetComponent<GridLayoutGroup>(); grid && grid->enabled()) {
        auto children = LayoutChildrenOf(parent);
        const int n = static_cast<int>(children.size());
        const float innerW = rect.width - grid->padding.left - grid->padding.right;
        const float innerH = rect.height - grid->padding.top - grid->padding.bottom;
        int cols;
        if (grid->constraint == GridLayoutGroup::Constraint::FixedColumnCount) {
            cols = std::max(1, grid->constraintCount);
        } else if (grid->constraint == GridLayoutGroup::Constraint::FixedRowCount) {
            int rows = std::max(1, grid->constraintCount);
            cols = std::max(1, (n + rows - 1) / rows);
        } else {
            cols = std::max(1, static_cast<int>(std::floor((innerW + grid->spacing.x) /
                                                           (grid->cellSize.x + grid->spacing.x))));
        }
        int rows = n == 0 ? 0 : (n + cols - 1) / cols;
        int usedCols = std::min(cols, std::max(n, 1));
        float blockW = static_cast<float>(usedCols) * grid->cellSize.x +
                       static_cast<float>(std::max(usedCols - 1, 0)) * grid->spacing.x;
        float blockH = static_cast<float>(rows) * grid->cellSize.y +
                       static_cast<float>(std::max(rows - 1, 0)) * grid->spacing.y;
        const int anchor = static_cast<int>(grid->childAlignment);
        float ox = grid->padding.left + AlignOffset(innerW - blockW, anchor % 3);
        float oy = grid->padding.top + AlignOffset(innerH - blockH, anchor / 3);
        for (int i = 0; i < n; ++i) {
            int c = i % cols, r = i / cols;
            Place(*children[static_cast<size_t>(i)], rect,
                  ox + static_cast<float>(c) * (grid->cellSize.x + grid->spacing.x),
                  oy + static_cast<float>(r) * (grid->cellSize.y + grid->spacing.y), grid->cellSize);
        }
    }
}

// ---------------------------------------------------------------- widget state

void UiSystem::UpdateWidgets(GameObject* go, bool advance) {
    for (const auto& component : go->components()) {
        Component* c = component.get();
        if (auto* s = dynamic_cast<Selectable*>(c)) {
            if (Graphic* g = s->targetGraphic.get()) {
                Color tint = !s->IsInteractable() ? s->disabledColor
                                                  : (s->pressed_ ? s->pressedColor : s->normalColor);
                g->stateTint_ = tint;
            }
            if (auto* slider = dynamic_cast<Slider*>(s)) {
                float t = slider->normalizedValue();
                const bool horizontal = slider->direction == SliderDirection::LeftToRight ||
                                        slider->direction == SliderDirection::RightToLeft;
                const bool reverse = slider->direction == SliderDirection::RightToLeft ||
                                     slider->direction == SliderDirection::TopToBottom;
                const int a = horizontal ? 0 : 1;
                auto setAxis = [a](Vector2& v, float value) { (a == 0 ? v.x : v.y) = value; };
                if (RectTransform* fill = slider->fillRect.get()) {
                    Vector2 mn = fill->anchorMin, mx = fill->anchorMax;
                    setAxis(mn, reverse ? 1.0f - t : 0.0f);
                    setAxis(mx, reverse ? 1.0f : t);
                    (a == 0 ? mn.y : mn.x) = 0.0f;
                    (a == 0 ? mx.y : mx.x) = 1.0f;
                    fill->anchorMin = mn;
                    fill->anchorMax = mx;
                }
                if (RectTransform* handle = slider->handleRect.get()) {
                    float at = reverse ? 1.0f - t : t;
                    Vector2 mn = handle->anchorMin, mx = handle->anchorMax;
                    setAxis(mn, at);
                    setAxis(mx, at);
                    (a == 0 ? mn.y : mn.x) = 0.0f;
                    (a == 0 ? mx.y : mx.x) = 1.0f;
                    handle->anchorMin = mn;
                    handle->anchorMax = mx;
                }
            } else if (auto* bar = dynamic_cast<Scrollbar*>(s)) {
                if (RectTransform* handle = bar->handleRect.get()) {
                    const bool horizontal = bar->direction == SliderDirection::LeftToRight ||
                                            bar->direction == SliderDirection::RightToLeft;
                    const bool reverse = bar->direction == SliderDirection::RightToLeft ||
                                         bar->direction == SliderDirection::TopToBottom;
                    float size = mathf::Clamp01(bar->size);
                    float start = bar->value() * (1.0f - size);
                    if (reverse) start = 1.0f - size - start;
                    if (horizontal) {
                        handle->anchorMin = {start, 0.0f};
                        handle->anchorMax = {start + size, 1.0f};
                    } else {
                        handle->anchorMin = {0.0f, start};
                        handle->anchorMax = {1.0f, start + size};
                    }
                }
            } else if (auto* toggle = dynamic_cast<Toggle*>(s)) {
                if (Graphic* g = toggle->graphic.get()) g->hiddenByToggle_ = !toggle->isOn();
            } else if (auto* field = dynamic_cast<InputField*>(s)) {
                if (Text* label = field->textComponent.get()) label->text = field->text();
                if (Graphic* ph = field->placeholder.get()) ph->hiddenByToggle_ = !field->text().empty();
            }
        } else if (auto* scroll = dynamic_cast<ScrollRect*>(c)) {
            if (!scroll->isActiveAndEnabled() || !scroll->content) continue;
            // A scroll bar moved by someone else (game code, its own drag) scrolls the view.
            for (int axis = 0; axis < 2; ++axis) {
                Scrollbar* bar =
                    axis == 0 ? scroll->horizontalScrollbar.get() : scroll->verticalScrollbar.get();
                bool on = axis == 0 ? scroll->horizontal : scroll->vertical;
                if (bar && on && !scroll->dragging_ && bar->value() != scroll->syncedBar_[axis] &&
                    scroll->syncedBar_[axis] >= 0.0f) {
                    scroll->SetNormalizedAxis(axis, bar->value());
                    scroll->velocity_ = {};
                }
            }
            float dt = advance ? Time::unscaledDeltaTime : 0.0f;
            if (!scroll->dragging_ && dt > 0.0f) {
                Vector2& vel = scroll->velocity_;
                if (scroll->inertia && vel.sqrMagnitude() > 1e-4f) {
                    if (!scroll->horizontal) vel.x = 0;
                    if (!scroll->vertical) vel.y = 0;
                    scroll->content->anchoredPosition += vel * dt;
                    vel *= std::pow(scroll->decelerationRate, dt);
                    if (vel.magnitude() < 1.0f) vel = {};
                } else {
                    vel = {};
                }
            }
            Restrict(*scroll, dt, scroll->dragging_);
            SyncScrollbars(*scroll);
        }
    }
}

// ---------------------------------------------------------------- scroll views

UiSystem::ScrollBounds UiSystem::BoundsOf(const ScrollRect& scroll) {
    ScrollBounds b;
    RectTransform* content = scroll.content.get();
    RectTransform* view = scroll.viewport ? scroll.viewport.get() : scroll.GetComponent<RectTransform>();
    if (!content || !view || !content->wrote_) return b;
    UiRect vr = view->rect_;
    b.viewMin = vr.min();
    b.viewMax = vr.max();
    // The content's corners as of the last layout, in the viewport's units, shifted by moves
    // of its anchored position since then.
    Vector3 corners[4];
    content->GetWorldCorners(corners);
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (const Vector3& c : corners) {
        Vector2 p = view->ScreenToLocal(c.xy());
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    Vector2 laidOut = content->lastWritten_.xy() - content->lastRefPoint_;
    Vector2 shift = content->anchoredPosition - laidOut;
    b.contentMin = lo + shift;
    b.contentMax = hi + shift;
    b.valid = true;
    return b;
}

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
        float hi = cSize > vSize ? vMin : vMax - cSize;
        float off = cMin < lo ? lo - cMin : (cMin > hi ? hi - cMin : 0.0f);
        (axis ? correction.y : correction.x) = off;
    }
    if (correction.x == 0.0f && correction.y == 0.0f) return;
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
    float k = scroll.elasticity <= 0.0f ? 1.0f : 1.0f - std::exp(-dt * 3.0f / scroll.elasticity);
    Vector2 step = correction * k;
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
        bar->size = cSize > 0 ? mathf::Clamp01(vSize / cSize) : 1.0f;
        float v = mathf::Clamp01(scroll.NormalizedAxis(axis));
        if (std::fabs(bar->value() - v) > 1e-5f) bar->SetValue(v);
        scroll.syncedBar_[axis] = bar->value();
    }
}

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

// ---------------------------------------------------------------- drawing and hits

namespace {

struct Walk {
    float alpha = 1.0f;
    bool blocks = true;
    bool clip = false;
    Vector2 clipMin, clipMax;
};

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

void DrawNode(DrawContext& ctx, GameObject* go, Walk w) {
    if (!go->activeSelf()) return;
    bool hasMask = false;
    Vector2 mn, mx;
    w = Enter(go, w, hasMask, mn, mx);
    if (w.alpha <= 0.0f) return;
    auto* rt = go->GetComponent<RectTransform>();
    auto* mask = go->GetComponent<Mask>();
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
    Walk inner = hasMask ? WithMask(w, mn, mx) : w;
    if (hasMask) ctx.SetClip(true, inner.clipMin, inner.clipMax);
    for (Transform* child : go->transform()->children()) DrawNode(ctx, child->gameObject(), inner);
    if (hasMask) ctx.SetClip(w.clip, w.clipMin, w.clipMax);
}

Graphic* HitNode(GameObject* go, Walk w, Vector2 screen) {
    if (!go->activeSelf()) return nullptr;
    bool hasMask = false;
    Vector2 mn, mx;
    w = Enter(go, w, hasMask, mn, mx);
    if (!w.blocks) return nullptr;
    Walk inner = hasMask ? WithMask(w, mn, mx) : w;
    const auto& children = go->transform()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Graphic* g = HitNode((*it)->gameObject(), inner, screen)) return g;
    if (w.clip && !Rect2D{w.clipMin, w.clipMax}.Contains(screen)) return nullptr;
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt || !rt->ContainsScreenPoint(screen)) return nullptr;
    const auto& components = go->components();
    for (auto it = components.rbegin(); it != components.rend(); ++it)
        if (auto* g = dynamic_cast<Graphic*>(it->get()); g && g->enabled() && g->raycastTarget) return g;
    return nullptr;
}

}  // namespace

void UiSystem::Draw(DrawContext& ctx) const {
    for (Canvas* canvas : RootCanvases()) DrawNode(ctx, canvas->gameObject(), Walk{});
}

Graphic* UiSystem::Raycast(Vector2 screen) const {
    auto roots = RootCanvases();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        if (Graphic* g = HitNode((*it)->gameObject(), Walk{}, screen)) return g;
    return nullptr;
}

void DrawCanvases(DrawContext& ctx) {
    World* world = World::CurrentOrNull();
    if (!world) return;
    auto* ui = world->FindSystem<UiSystem>();
    if (!ui) return;
    ui->EnsureLayout();
    ui->Draw(ctx);
}

}  // namespace detail
}  // namespace engine
