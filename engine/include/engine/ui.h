#pragma once
// The UI toolkit: retained widgets as components under a Canvas.
//
// A Canvas maps a reference resolution (1080 x 1920, portrait) onto the window: its scale factor
// blends width and height ratios by `matchWidthOrHeight`. Each UI object carries a RectTransform
// beside its Transform: anchors (fractions of the parent's rectangle), pivot, size delta and
// anchored position give its rectangle, in canvas units. The layout pass (once per frame after
// LateUpdate, and before pointer events are handled) writes the resulting local position of each
// object into its Transform, so a UI object's world position is in window pixels and its world
// matrix maps its rectangle onto the screen. Rotation and scale of the Transform are kept (a scale
// of 0.8 shrinks the object around its pivot). Writing a UI object's Transform local position
// directly moves its anchored position accordingly.
//
// Drawing order is hierarchy order within a canvas (later siblings over earlier ones), canvases
// by sortingOrder. Pointer hits go in reverse drawing order (engine/event_system.h).
//
// Screen-space canvases (overlay or camera) are drawn over the world at the window's size.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/font.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "engine/ui_event.h"

namespace engine {

class Camera;
class Canvas;
class DrawSink;
namespace detail {
class UiSystem;
}  // namespace detail

// A rectangle in local units: position of the lower-left corner and size.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

class RectTransform : public Component {
    ENGINE_COMPONENT(RectTransform)
   public:
    enum class Axis { Horizontal, Vertical };

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100.0f, 100.0f};
    Vector2 anchoredPosition{0.0f, 0.0f};

    // Edges relative to the anchors: offsetMin = lower-left, offsetMax = upper-right.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // Stretches over the whole parent (anchors 0..1, no offsets).
    void Stretch();
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle relative to the pivot, in local units, as of the last layout.
    UiRect rect() const { return rect_; }
    // The four corners in world space (window pixels for screen-space canvases): bottom-left,
    // top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 corners[4]) const;
    // True when the screen point lies inside the rectangle (rotation and scale included).
    bool ContainsScreenPoint(Vector2 screen) const;
    // The screen point mapped into the rectangle's local units.
    Vector2 ScreenToLocal(Vector2 screen) const;

   private:
    friend class detail::UiSystem;
    UiRect rect_;
    Vector2 lastRefPoint_;
    Vector3 lastWritten_;
    bool wrote_ = false;
};

class Canvas : public Component {
    ENGINE_COMPONENT(Canvas)
   public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    Ref<Camera> worldCamera;  // ScreenSpaceCamera: the camera it belongs to (drawn over the world either way)
    float planeDistance = 100.0f;
    Vector2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.5f;  // 0 = width ratio, 1 = height ratio (log-blended between)

    // Window pixels per canvas unit for the current window size.
    float scaleFactor() const;
    static float ScaleFor(Vector2 reference, float match, float width, float height);

    void OnEnable() override;
    void OnDisable() override;

   private:
    friend class detail::UiSystem;
    unsigned long long enableOrder_ = 0;
};

// Adds every screen-space canvas of the running World to `sink`, in drawing order, in window
// pixels, with clip rectangles for masks; lays the canvases out first when that has not happened
// this frame. The render system calls it once per frame, after the world.
void DrawCanvases(DrawSink& sink);

// Alpha, interactivity and input blocking for a subtree.
class CanvasGroup : public Component {
    ENGINE_COMPONENT(CanvasGroup)
   public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// Clips the drawing (and pointer hits) of its descendants to its rectangle.
class RectMask2D : public Component {
    ENGINE_COMPONENT(RectMask2D)
};
// The same clipping; the object's own graphic is drawn only with showMaskGraphic.
class Mask : public Component {
    ENGINE_COMPONENT(Mask)
   public:
    bool showMaskGraphic = true;
};

// ---------------------------------------------------------------- graphics

class Graphic : public Component {
   public:
    Color color = Color::white();
    bool raycastTarget = true;

    // Adds a RectTransform when the object has none.
    void Awake() override;

    // Adds the quads of this graphic; `m` maps local units to window pixels, `tint` is the
    // colour from groups and control states.
    virtual void Emit(DrawSink& sink, const Matrix4x4& m, const UiRect& rect, Color tint) = 0;
    // Preferred size for layout (0 when it has none).
    virtual Vector2 PreferredSize() { return {0, 0}; }

    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
    // The tint of the control state (pressed, disabled) of the Selectable that targets it.
    Color stateTint() const { return stateTint_; }
    // Hidden by its control: an off toggle's check mark, a filled field's placeholder.
    bool hiddenByControl() const { return hiddenByToggle_; }

   private:
    friend class detail::UiSystem;
    friend class Selectable;
    friend class Toggle;
    Color stateTint_ = Color::white();  // set by the Selectable that targets this graphic
    bool hiddenByToggle_ = false;
};

class Image : public Graphic {
    ENGINE_COMPONENT(Image)
   public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    SpriteRef sprite;  // none: a plain rectangle of `color`
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;  // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial: 0 bottom, 1 right,
                         // 2 top, 3 left
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    bool preserveAspect = false;
    float pixelsPerUnitMultiplier = 1.0f;  // Sliced: larger values draw thinner borders

    void Emit(DrawSink& sink, const Matrix4x4& m, const UiRect& rect, Color tint) override;
};

class Text : public Graphic {
    ENGINE_COMPONENT(Text)
   public:
    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 40.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
    float lineSpacing = 1.0f;
    bool resizeTextForBestFit = false;
    float resizeTextMinSize = 10.0f;

    float preferredWidth();
    float preferredHeight();
    Vector2 PreferredSize() override { return {preferredWidth(), preferredHeight()}; }
    void Emit(DrawSink& sink, const Matrix4x4& m, const UiRect& rect, Color tint) override;

   private:
    TextSettings Settings() const;
    // The last layout, reused while text, settings and box stay the same.
    TextLayout layout_;
    std::string layoutText_;
    TextSettings layoutSettings_;
    Vector2 layoutBox_{-1, -1};
};

// ---------------------------------------------------------------- layout

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Overrides of the size a layout group gives an object.
class LayoutElement : public Component {
    ENGINE_COMPONENT(LayoutElement)
   public:
    bool ignoreLayout = false;
    float preferredWidth = -1.0f;  // -1: not set
    float preferredHeight = -1.0f;
    float flexibleWidth = -1.0f;
    float flexibleHeight = -1.0f;
};

// Places the active children in a row or column. Children keep their own size unless the group
// controls it (then: preferred size from LayoutElement or Text, else the child's size; with force
// expand the row's free space is shared).
class HorizontalOrVerticalLayoutGroup : public Component {
   public:
    RectOffset padding;
    float spacing = 0.0f;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;
    virtual bool vertical() const = 0;
};
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_COMPONENT(HorizontalLayoutGroup)
   public:
    bool vertical() const override { return false; }
};
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_COMPONENT(VerticalLayoutGroup)
   public:
    bool vertical() const override { return true; }
};

// Cells of a fixed size, left to right then downwards (a fixed column count, or as many as fit).
class GridLayoutGroup : public Component {
    ENGINE_COMPONENT(GridLayoutGroup)
   public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    RectOffset padding;
    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{0.0f, 0.0f};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
};

// Sizes the object to its preferred size (of its layout group, or of its Text).
class ContentSizeFitter : public Component {
    ENGINE_COMPONENT(ContentSizeFitter)
   public:
    enum class FitMode { Unconstrained, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
};

// ---------------------------------------------------------------- controls

// The base of controls: interactable switch, the graphic it tints by state.
class Selectable : public Component {
   public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // interactable, and no CanvasGroup above forbids it.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }

   private:
    friend class EventSystem;
    friend class detail::UiSystem;
    bool pressed_ = false;
};

class Button : public Selectable {
    ENGINE_COMPONENT(Button)
   public:
    UIEvent<> onClick;
    // What a click does (when interactable): calls onClick.
    void Press();
};

class Toggle : public Selectable {
    ENGINE_COMPONENT(Toggle)
   public:
    Ref<Graphic> graphic;  // shown while on (the check mark)
    UIEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool value);  // calls onValueChanged when it changes
    void SetIsOnWithoutNotify(bool value) { isOn_ = value; }

   private:
    bool isOn_ = true;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
    ENGINE_COMPONENT(Slider)
   public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;    // anchored from the start to the value
    Ref<RectTransform> handleRect;  // anchored at the value; its parent is the sliding area
    UIEvent<float> onValueChanged;
    // A drag of the slider by the pointer: onPointerDown at the press, before the slider takes
    // the pointer's value; onPointerUp at the release that ends it (a spring-back slider returns
    // to its rest value here).
    UIEvent<> onPointerDown;
    UIEvent<> onPointerUp;

    float value() const { return value_; }
    // Clamps (and rounds with wholeNumbers); calls onValueChanged when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

   private:
    friend class EventSystem;
    float Clamp(float v) const;
    float value_ = 0.0f;
};

class Scrollbar : public Selectable {
    ENGINE_COMPONENT(Scrollbar)
   public:
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> handleRect;  // its parent is the sliding area
    float size = 0.2f;              // handle length as a fraction of the area, 0..1
    int numberOfSteps = 0;          // 0: continuous
    UIEvent<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v);  // 0..1; calls onValueChanged when it changes
    void SetValueWithoutNotify(float v);

   private:
    friend class EventSystem;
    float value_ = 0.0f;
};

// A scroll view: dragging moves `content` within `viewport` (default: this object).
class ScrollRect : public Component {
    ENGINE_COMPONENT(ScrollRect)
   public:
    enum class MovementType { Unrestricted, Elastic, Clamped };
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept per second
    Ref<Scrollbar> horizontalScrollbar;
    Ref<Scrollbar> verticalScrollbar;
    UIEvent<Vector2> onValueChanged;

    Vector2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }
    // 0..1 per axis: 0 shows the content's left / bottom end, 1 its right / top end.
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v);
    void SetVerticalNormalizedPosition(float v);

    bool isDragging() const { return dragging_; }

   private:
    friend class EventSystem;
    friend class detail::UiSystem;
    float NormalizedAxis(int axis) const;
    void SetNormalizedAxis(int axis, float v);
    Vector2 velocity_;
    bool dragging_ = false;
    Vector2 dragStartPointer_, dragStartContent_;
    Vector2 lastDragPointer_;
    double lastDragTime_ = 0.0;
    float syncedBar_[2] = {-1.0f, -1.0f};  // scrollbar values last written or read
};

class InputField : public Selectable {
    ENGINE_COMPONENT(InputField)
   public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric };
    Ref<Text> textComponent;   // shows the text
    Ref<Graphic> placeholder;  // shown while the text is empty
    int characterLimit = 0;    // 0: none
    ContentType contentType = ContentType::Standard;
    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    void SetText(const std::string& value);  // calls onValueChanged when it changes
    void SetTextWithoutNotify(const std::string& value);
    bool isFocused() const { return focused_; }
    // Focus (starts SDL text input) and end of edit (calls onEndEdit with the text).
    void ActivateInputField();
    void DeactivateInputField();

    // Typed text (UTF-8) and editing keys, delivered by the EventSystem while focused.
    void InsertText(const std::string& utf8);
    void Backspace();

   private:
    friend class EventSystem;
    std::string Filter(const std::string& utf8) const;
    std::string text_;
    bool focused_ = false;
};

}  // namespace engine
