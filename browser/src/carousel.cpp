#include "browser/carousel.h"

#include <cfenv>
#include <cmath>

namespace vantorra::browser {

std::vector<float> SnapPositions(int n) {
    std::vector<float> pos(static_cast<size_t>(n > 0 ? n : 0));
    const float d = 1.0f / static_cast<float>(n - 1);
    for (int i = 0; i < n; ++i) pos[static_cast<size_t>(i)] = static_cast<float>(i) * d;
    return pos;
}

std::optional<int> SelectedIndex(const std::vector<float>& pos, float scrollPos) {
    if (pos.size() < 2) return std::nullopt;  // one entry: pos[0] is not a number
    const float h = (pos[1] - pos[0]) * 0.5f;
    std::optional<int> found;
    for (size_t i = 0; i < pos.size(); ++i)
        if (pos[i] - h < scrollPos && scrollPos < pos[i] + h) found = static_cast<int>(i);
    return found;
}

std::string CompletionText(float progress) {
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double rounded = std::nearbyint(static_cast<double>(progress));
    return std::to_string(static_cast<long long>(rounded)) + "%";
}

}  // namespace vantorra::browser
