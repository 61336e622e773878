// The UI layout pass: rectangles from anchors, then layout groups and size fitters.

#include <algorithm>
#include <cmath>

#include "engine/event_system.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "ui_system.h"

namespace engine::detail {

// ---------------------------------------------------------------- layout

void UiSystem::EnsureLayout() {
    // Runs the pass at most once per frame from here, and without advancing the widgets. Changes
    // made after this frame's pass show up in rectangles with the next one.
    if (layoutFrame_ != Time::frameCount) Layout(false);
}

void UiSystem::Layout(bool advance) {
    // Stamped before the work, so an EnsureLayout call made during the pass returns at once
    // instead of starting another.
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
        // Cancels the parent's scale so that the canvas ends up at s in the world: with s = 2
        // under a parent scaled 0.5, the local scale is 4. A parent scale of zero counts as 1 to
        // avoid dividing by it.
        Vector3 wantScale{s / safe(parentScale.x), s / safe(parentScale.y), 1.0f};
        if (t->localScale() != wantScale) t->SetLocalScale(wantScale);
        if (t->eulerZ() != 0.0f) t->SetEulerZ(0.0f);
        Vector3 centre{W * 0.5f, H * 0.5f, 0.0f};
        if (t->position().x != centre.x || t->position().y != centre.y) t->SetPosition(centre);
        rt->pivot = {0.5f, 0.5f};
        rt->sizeDelta = {W / s, H / s};
        // The canvas covers the screen in its own units, with the origin in the middle. 1920 x
        // 1080 at scale 2 gives -480, -270, 960, 540.
        rt->rect_ = {-W / (2 * s), -H / (2 * s), W / s, H / s};
        // The canvas position is dictated by the screen. Clearing this flag keeps ComputeRect from
        // later reading that position as a move made by someone else.
        rt->wrote_ = false;
        UpdateWidgets(canvas->gameObject(), advance);
        LayoutChildren(canvas->gameObject(), rt->rect_, advance);
    }
}

// Turns anchors, pivot, size and anchored position into a local position and a rectangle. The
// parent rectangle must be final, and it is measured from the parent's pivot.
void UiSystem::ComputeRect(RectTransform& rt, const UiRect& parent) {
    if (auto* fitter = rt.GetComponent<ContentSizeFitter>()) {
        if (fitter->horizontalFit == ContentSizeFitter::FitMode::PreferredSize ||
            fitter->verticalFit == ContentSizeFitter::FitMode::PreferredSize) {
            // sizeDelta is what the size adds to the span between the anchors, so that span is
            // subtracted. A preferred width of 200 in a parent of 500 with anchors 0 and 0.5 gives
            // 200 - 250 = -50.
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
    // The pivot's place within the anchor span; the anchored position is an offset from here.
    Vector2 ref{aMin.x + (aMax.x - aMin.x) * rt.pivot.x, aMin.y + (aMax.y - aMin.y) * rt.pivot.y};
    Transform* t = rt.transform();
    // A move is converted with the reference point of the last layout, because it was made against
    // that one. If the reference was 50 and the Transform was moved from 60 to 80, the anchored
    // position changes from 10 to 30, even if the parent has been resized since.
    Vector3 lp = t->localPosition();
    // Someone moved the Transform since the last layout: that move is a new anchored position.
    if (rt.wrote_ && (lp.x != rt.lastWritten_.x || lp.y != rt.lastWritten_.y))
        rt.anchoredPosition = lp.xy() - rt.lastRefPoint_;
    // z is carried over, since the layout decides x and y alone.
    Vector3 want{ref.x + rt.anchoredPosition.x, ref.y + rt.anchoredPosition.y, lp.z};
    if (want != lp) t->SetLocalPosition(want);
    rt.lastWritten_ = want;
    rt.lastRefPoint_ = ref;
    rt.wrote_ = true;
    // Measured from the pivot, which is the Transform's origin: 100 x 40 with pivot (0, 1) gives
    // 0, -40, 100, 40.
    rt.rect_ = {-rt.pivot.x * size.x, -rt.pivot.y * size.y, size.x, size.y};
}

void UiSystem::LayoutChildren(GameObject* parent, const UiRect& parentRect, bool advance) {
    // Must come before the loop: it writes the anchors, sizes and positions that ComputeRect turns
    // into rectangles in this same pass.
    Arrange(parent, parentRect);
    for (Transform* child : parent->transform()->children()) {
        GameObject* go = child->gameObject();
        if (!go->activeSelf()) continue;
        // An object without a RectTransform hands an empty rectangle at the origin to its
        // children.
        UiRect rect{};
        if (auto* rt = go->GetComponent<RectTransform>()) {
            ComputeRect(*rt, parentRect);
            rect = rt->rect_;
        }
        UpdateWidgets(go, advance);
        // Works from the top down, because a child's rectangle depends on its parent's finished
        // one.
        LayoutChildren(go, rect, advance);
    }
}

namespace {

struct Item {
    RectTransform* rt;
    Vector2 size;
};

// On an axis the group does not control, the child keeps its sizeDelta. Once Place has drawn the
// anchors together into one point, that is its full size. The preferred size is computed just when
// needed, since it can recurse into nested groups.
Vector2 ChildSize(RectTransform& rt, bool controlW, bool controlH) {
    Vector2 size = rt.sizeDelta;
    if (controlW || controlH) {
        Vector2 pref = PreferredSizeOf(rt);
        if (controlW) size.x = pref.x;
        if (controlH) size.y = pref.y;
    }
    return size;
}

// Children left out here take no space in the group and are not moved by it; they keep their own
// anchors.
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
    // With both anchors at the parent's top-left corner the span is zero, so sizeDelta is the size
    // itself.
    rt.anchorMin = rt.anchorMax = {0.0f, 1.0f};
    rt.sizeDelta = size;
    // y counts downwards here but upwards in the rectangle, hence the minus. A 100 x 40 child with
    // a centred pivot at x 10, y 20 gets (60, -40).
    Vector2 anchored{x + rt.pivot.x * size.x, -(y + (1.0f - rt.pivot.y) * size.y)};
    (void)parent;
    rt.anchoredPosition = anchored;
    // Layout groups drive the position: the Transform follows in ComputeRect.
    rt.transform();
}

// Index 0 is the start, 1 the middle and 2 the end. free goes negative when the content is too
// big: with -20, centred content sticks out by 10 on both sides.
float AlignOffset(float free, int index) { return index == 0 ? 0.0f : (index == 1 ? free * 0.5f : free); }

}  // namespace

// Begins with the current size, which a group, a grid or a text replaces; the first of these found
// decides. A LayoutElement comes last and overrides each axis on its own.
Vector2 PreferredSizeOf(RectTransform& rt) {
    GameObject* go = rt.gameObject();
    Vector2 pref = rt.sizeDelta;
    if (auto* group = go->GetComponent<HorizontalOrVerticalLayoutGroup>()) {
        const bool v = group->vertical();
        float main = 0.0f, cross = 0.0f;
        int n = 0;
        for (RectTransform* child : LayoutChildrenOf(go)) {
            Vector2 s = ChildSize(*child, group->childControlWidth, group->childControlHeight);
            // Sizes add up along the group's direction, while across it the largest child counts.
            main += v ? s.y : s.x;
            cross = std::max(cross, v ? s.x : s.y);
            ++n;
        }
        // n children have n - 1 gaps: three of 30 with a spacing of 5 need 100.
        if (n > 1) main += group->spacing * static_cast<float>(n - 1);
        float padMain =
            v ? group->padding.top + group->padding.bottom : group->padding.left + group->padding.right;
        float padCross =
            v ? group->padding.left + group->padding.right : group->padding.top + group->padding.bottom;
        pref = v ? Vector2{cross + padCross, main + padMain} : Vector2{main + padMain, cross + padCross};
    } else if (auto* grid = go->GetComponent<GridLayoutGroup>()) {
        int n = static_cast<int>(LayoutChildrenOf(go).size());
        // A fixed row count divides upwards: 7 cells in 3 rows need (7 + 2) / 3 = 3 columns.
        // Without a constraint the grid asks for a single row. At least one column is counted,
        // which keeps the division below valid.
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
        // A negative preferred size means not set, while zero is a real request.
        if (le->preferredWidth >= 0) pref.x = le->preferredWidth;
        if (le->preferredHeight >= 0) pref.y = le->preferredHeight;
    }
    return pref;
}

// Positions the children of one group or grid inside the padding. It writes anchors, sizeDelta and
// anchoredPosition through Place and leaves the Transforms to ComputeRect. A layout group takes
// precedence over a grid on the same object.
void UiSystem::Arrange(GameObject* parent, const UiRect& rect) {
    if (auto* group = parent->GetComponent<HorizontalOrVerticalLayoutGroup>(); group && group->enabled()) {
        const bool v = group->vertical();
        std::vector<Item> items;
        // The sizes of all children are needed before the first is placed, because the alignment
        // depends on their total.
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
        // Spare room is shared equally: 300 available and 240 used, gaps included, gives three
        // children 20 more each. total then equals the available length, so the alignment offset
        // becomes zero. Children that need too much are not shrunk.
        if (expandMain && controlMain && !items.empty() && innerMain > total) {
            extra = (innerMain - total) / static_cast<float>(items.size());
            total = innerMain;
        }
        const int anchor = static_cast<int>(group->childAlignment);
        // The alignment counts through a 3 x 3 table row by row: 5 is column 2, row 1, the middle
        // of the right edge.
        const int col = anchor % 3, row = anchor / 3;
        float pos = AlignOffset(innerMain - total, v ? row : col);
        for (Item& it : items) {
            float mainSize = (v ? it.size.y : it.size.x) + extra;
            float crossSize = v ? it.size.x : it.size.y;
            // Across the direction a child fills the room just when the group both expands and
            // controls that axis; otherwise it is aligned at its own size.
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
            // Rounds up so that the cells fit the fixed number of rows; with no children there is
            // still one column, since cols is a divisor below.
            cols = std::max(1, (n + rows - 1) / rows);
        } else {
            // The last column needs no gap after it, so one spacing is added to the width: (320 +
            // 10) / (100 + 10) = 3 columns. A width too small for one cell still gives one.
            cols = std::max(1, static_cast<int>(std::floor((innerW + grid->spacing.x) /
                                                           (grid->cellSize.x + grid->spacing.x))));
        }
        int rows = n == 0 ? 0 : (n + cols - 1) / cols;
        // Two children in a grid of five columns form a block two cells wide, so the alignment
        // moves the occupied cells and not the empty ones.
        int usedCols = std::min(cols, std::max(n, 1));
        float blockW = static_cast<float>(usedCols) * grid->cellSize.x +
                       static_cast<float>(std::max(usedCols - 1, 0)) * grid->spacing.x;
        float blockH = static_cast<float>(rows) * grid->cellSize.y +
                       static_cast<float>(std::max(rows - 1, 0)) * grid->spacing.y;
        const int anchor = static_cast<int>(grid->childAlignment);
        float ox = grid->padding.left + AlignOffset(innerW - blockW, anchor % 3);
        float oy = grid->padding.top + AlignOffset(innerH - blockH, anchor / 3);
        for (int i = 0; i < n; ++i) {
            // Fills row by row from the top left: with 3 columns, child 4 goes to column 1, row 1.
            int c = i % cols, r = i / cols;
            Place(*children[static_cast<size_t>(i)], rect,
                  ox + static_cast<float>(c) * (grid->cellSize.x + grid->spacing.x),
                  oy + static_cast<float>(r) * (grid->cellSize.y + grid->spacing.y), grid->cellSize);
        }
    }
}

}  // namespace engine::detail
