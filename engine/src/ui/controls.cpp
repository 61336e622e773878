/*
 * Keeps the values of the UI controls and reports their changes through events. Each notifying
 * setter returns early when its value stays the same and stores the new one before it invokes the
 * event, so a listener reads the new state. ScrollRect keeps no scroll value here: its position is
 * derived from the bounds UiSystem reports and set by shifting the content. Typed text passes
 * through InsertText, Filter and SetText in that order, and focus is handed over to EventSystem.
 */
#include <cmath>

#include "engine/event_system.h"
#include "engine/font.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "ui_system.h"

namespace engine {

using detail::UiSystem;

namespace {
// Builds the label passed to Invoke, such as Button 'Start' onClick.
std::string Place(const Component& c, const char* what) {
    return std::string(c.TypeName()) + " '" + c.name() + "' " + what;
}
}  // namespace

// Walks from the control's own object up to the root, nearest group first. One enabled CanvasGroup
// with interactable off blocks the control; a group with ignoreParentGroups ends the walk, but its
// own flag has been tested by then.
bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    for (Transform* t = transform(); t; t = t->parent()) {
        if (auto* group = t->gameObject()->GetComponent<CanvasGroup>(); group && group->enabled()) {
            if (!group->interactable) return false;
            if (group->ignoreParentGroups) break;
        }
    }
    return true;
}

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Invoke(Place(*this, "onClick"));
}

// The equality test also stops a listener that sets the same value again from recursing.
void Toggle::SetIsOn(bool value) {
    if (isOn_ == value) return;
    isOn_ = value;
    onValueChanged.Invoke(Place(*this, "onValueChanged"), value);
}

// ---------------------------------------------------------------- Slider

float Slider::Clamp(float v) const {
    // The limits may be given in reverse: minValue 10 and maxValue 0 still clamp to 0..10.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = mathf::Clamp(v, lo, hi);
    // Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
    if (wholeNumbers) v = std::round(v);
    return v;
}

// The comparison uses the clamped value, so pushing further past an end raises no more events.
void Slider::SetValue(float v) {
    v = Clamp(v);
    if (v == value_) return;
    value_ = v;
    onValueChanged.Invoke(Place(*this, "onValueChanged"), v);
}

void Slider::SetValueWithoutNotify(float v) { value_ = Clamp(v); }

float Slider::normalizedValue() const {
    // An empty range would divide by zero. A reversed one works: from 10 to 0, value 2.5 gives
    // -7.5 / -10 = 0.75.
    if (maxValue == minValue) return 0.0f;
    return mathf::Clamp01((value_ - minValue) / (maxValue - minValue));
}

// Inverse of normalizedValue. It ends in SetValue, so whole-number rounding and the event apply
// here too.
void Slider::SetNormalizedValue(float t) {
    SetValue(mathf::LerpUnclamped(minValue, maxValue, mathf::Clamp01(t)));
}

// ---------------------------------------------------------------- Scrollbar

void Scrollbar::SetValue(float v) {
    v = mathf::Clamp01(v);
    // N steps have N - 1 intervals: with 5 steps, 0.3 * 4 = 1.2 rounds to 1 and gives 0.25. Below
    // 2 steps the value stays continuous, and a count of 1 would divide by zero.
    if (numberOfSteps > 1)
        v = std::round(v * static_cast<float>(numberOfSteps - 1)) / static_cast<float>(numberOfSteps - 1);
    if (v == value_) return;
    value_ = v;
    onValueChanged.Invoke(Place(*this, "onValueChanged"), v);
}

void Scrollbar::SetValueWithoutNotify(float v) { value_ = mathf::Clamp01(v); }

// ---------------------------------------------------------------- ScrollRect

float ScrollRect::NormalizedAxis(int axis) const {
    UiSystem::ScrollBounds b = UiSystem::BoundsOf(*this);
    if (!b.valid) return 0.0f;
    float cMin = axis ? b.contentMin.y : b.contentMin.x, cMax = axis ? b.contentMax.y : b.contentMax.x;
    float vMin = axis ? b.viewMin.y : b.viewMin.x, vMax = axis ? b.viewMax.y : b.viewMax.x;
    float cSize = cMax - cMin, vSize = vMax - vMin;
    // Content that fits has no scroll range, and the division below would be by zero or a negative
    // number. The answer is then just one end or the other.
    if (cSize <= vSize) return vMin > cMin ? 1.0f : 0.0f;
    // Content 0..300 seen through a view 50..150 gives 50 / (300 - 100) = 0.25.
    return (vMin - cMin) / (cSize - vSize);
}

void ScrollRect::SetNormalizedAxis(int axis, float v) {
    UiSystem::ScrollBounds b = UiSystem::BoundsOf(*this);
    if (!b.valid || !content) return;
    float cMin = axis ? b.contentMin.y : b.contentMin.x, cMax = axis ? b.contentMax.y : b.contentMax.x;
    float vMin = axis ? b.viewMin.y : b.viewMin.x, vMax = axis ? b.viewMax.y : b.viewMax.x;
    float cSize = cMax - cMin, vSize = vMax - vMin;
    if (cSize <= vSize) return;
    // Solves NormalizedAxis for the content's minimum edge. With a view starting at 50, 200 of
    // overflow and v = 0.5, the edge belongs at -50, so content now at 0 moves by -50. v is not
    // clamped, so values outside 0..1 place the content past its ends.
    float wantMin = vMin - v * (cSize - vSize);
    if (axis)
        content->anchoredPosition.y += wantMin - cMin;
    else
        content->anchoredPosition.x += wantMin - cMin;
}

Vector2 ScrollRect::normalizedPosition() const { return {NormalizedAxis(0), NormalizedAxis(1)}; }
void ScrollRect::SetNormalizedPosition(Vector2 p) {
    SetNormalizedAxis(0, p.x);
    SetNormalizedAxis(1, p.y);
}
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalizedAxis(0, v); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalizedAxis(1, v); }

// ---------------------------------------------------------------- InputField

std::string InputField::Filter(const std::string& utf8) const {
    std::string out;
    // Starts from the stored text, so the limit of one dot holds across insertions: after "12.5",
    // inserting ".7" adds just "7".
    bool hasDot = text_.find('.') != std::string::npos;
    for (uint32_t cp : Font::DecodeUtf8(utf8)) {
        // Control characters, line breaks and tabs among them, are dropped for every content type.
        // Inside the switch, continue rejects the code point while break lets it through to the
        // encoder.
        if (cp < 32 || cp == 127) continue;
        switch (contentType) {
            case ContentType::Standard:
                break;
            case ContentType::IntegerNumber:
                // Text is appended at the end, so a minus is allowed just where both the stored
                // text and the output so far are empty.
                if (!(cp >= '0' && cp <= '9') && !(cp == '-' && text_.empty() && out.empty())) continue;
                break;
            case ContentType::DecimalNumber:
                if (cp == '.' && !hasDot) {
                    hasDot = true;
                    break;
                }
                if (!(cp >= '0' && cp <= '9') && !(cp == '-' && text_.empty() && out.empty())) continue;
                break;
            case ContentType::Alphanumeric:
                if (!((cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z')))
                    continue;
                break;
        }
        // Re-encode the code point.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            // Example: U+00E9 becomes the bytes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Stores the value as given; the content type and the character limit are applied in InsertText.
void InputField::SetText(const std::string& value) {
    if (value == text_) return;
    text_ = value;
    onValueChanged.Invoke(Place(*this, "onValueChanged"), text_);
}

void InputField::SetTextWithoutNotify(const std::string& value) { text_ = value; }

void InputField::InsertText(const std::string& utf8) {
    std::string add = Filter(utf8);
    if (add.empty()) return;
    std::string next = text_ + add;
    if (characterLimit > 0) {
        auto cps = Font::DecodeUtf8(next);
        if (static_cast<int>(cps.size()) > characterLimit) {
            // Keep whole code points up to the limit.
            size_t keep = 0;
            int count = 0;
            // The limit counts code points, not bytes, and the lead byte tells each one's length.
            // For code points of 1, 2 and 3 bytes and a limit of 2, keep ends at 3.
            while (keep < next.size() && count < characterLimit) {
                auto c = static_cast<unsigned char>(next[keep]);
                keep += c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
                ++count;
            }
            // A sequence cut short at the end can carry keep past the size, and resize would then
            // pad the string with zero bytes.
            next.resize(std::min(keep, next.size()));
        }
    }
    // At the limit the cut gives back the old text, so SetText raises no event.
    SetText(next);
}

void InputField::Backspace() {
    if (text_.empty()) return;
    // Steps back over continuation bytes (10xxxxxx) to the lead byte, so a whole code point goes.
    // For 61 C3 A9, i moves from 2 to 1 and 61 remains.
    size_t i = text_.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
    SetText(text_.substr(0, i));
}

// The focused_ flag is set by EventSystem::Focus, which also ends editing in the field that had
// the focus before.
void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) return;
    EventSystem::Current().Focus(this);
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    EventSystem::Current().Focus(nullptr);
}

}  // namespace engine
