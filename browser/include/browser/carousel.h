#pragma once
// The arithmetic of the level carousels: snap positions, selection windows and the completion text.

#include <optional>
#include <string>
#include <vector>

namespace vantorra::browser {

// pos[i] = i * d with d = 1 / (n - 1) in 32-bit float arithmetic. With one entry d is infinite
// and pos[0] is not a number, so no entry is ever inside a window.
std::vector<float> SnapPositions(int n);

// The index whose open window (pos[i] - h, pos[i] + h), h = d / 2, holds `scrollPos`; none when the
// position lies on a window's edge or no window holds it.
std::optional<int> SelectedIndex(const std::vector<float>& pos, float scrollPos);

// A level's progress as the lists show it: rounded to the nearest integer, halves to the even
// neighbour (57.5 gives "58%", 56.5 gives "56%").
std::string CompletionText(float progress);

// `value` moved 10% of the way to `target`: the per-frame easing of the snap and the scale.
inline float Ease(float value, float target) { return value + (target - value) * 0.1f; }

}  // namespace vantorra::browser
