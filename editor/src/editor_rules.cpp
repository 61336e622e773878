/*
 * Turns the editor's raw input, such as layer choices, dragged cells, typed text and slider
 * values, into values it can use. The functions keep no state and touch no scene object, so a
 * result depends only on the arguments and the constants. Bad input is answered by a fallback, a
 * clamp or an empty optional, never by an exception of their own. Text goes through ParseNumber
 * before a limit is applied, and the drag shapes all end in InclusiveRange.
 */
#include "editor/editor_rules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace vantorra::editor_rules {

namespace {

// Indexed by the enum's value, so the order must match LayerSelected. These spellings differ from
// the scene layers' names below.
constexpr std::array<std::string_view, 12> kLayerNames = {
    "NormalLayer", "Background1", "Background2", "Background3", "Background4", "Background5",
    "Foreground1", "Foreground2", "Foreground3", "Foreground4", "Foreground5", "LightLayer",
};

// The scene layers of the choices 1 to 11.
constexpr std::array<std::string_view, 12> kChosenLayers = {
    "",
    "Background 1",
    "Background 2",
    "Background 3",
    "Background 4",
    "Background 5",
    "Foreground 1",
    "Foreground 2",
    "Foreground 3",
    "Foreground 4",
    "Foreground 5",
    "PlayerLights",
};

}  // namespace

std::string_view LayerSelectedName(LayerSelected layer) {
    const auto index = static_cast<int32_t>(layer);
    return index >= 0 && index < static_cast<int32_t>(kLayerNames.size())
               ? kLayerNames[static_cast<size_t>(index)]
               : std::string_view();
}

// Choices outside 1 to 11, such as 0 or 12, mean the normal layer.
LayerSelected LayerChoiceOf(int32_t value) {
    return value >= 1 && value <= 11 ? static_cast<LayerSelected>(value) : LayerSelected::NormalLayer;
}

// Only the normal layer looks at the category and at isIn2; other layers map straight to their
// scene name. A value outside 0 to 11 falls back to "Background 3".
std::string_view TargetLayerName(LayerSelected layer, Category category, bool isIn2) {
    const auto index = static_cast<int32_t>(layer);
    if (index < 0 || index > 11) return kChosenLayers[static_cast<size_t>(LayerSelected::Background3)];
    if (layer != LayerSelected::NormalLayer) return kChosenLayers[static_cast<size_t>(index)];
    switch (category) {
        case Category::PlayerKillers:
            return isIn2 ? "PlayerKillers2" : "PlayerKillers";
        case Category::Lava:
            return isIn2 ? "Lava2" : "Lava";
        case Category::LavaTiles:
            return isIn2 ? "LavaTiles2" : "LavaTiles";
        case Category::Line:
            return "Mode6Line";
        default:  // Platforms, ReflectiveStuff and any other value
            return isIn2 ? "Platforms2" : "Platforms";
    }
}

// Corners may come in any order: (2, 5) and (4, 3) give the low corner (2, 3) and the size (2, 2).
// The size is the plain difference, so a single cell has size zero.
engine::BoundsInt InclusiveRange(engine::Vector3Int a, engine::Vector3Int b) {
    const engine::Vector3Int lo{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    const engine::Vector3Int hi{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    return {lo, hi - lo};
}

engine::BoundsInt LineRange(engine::Vector3Int start, engine::Vector3Int current) {
    // The longer direction wins and a tie goes to horizontal: from (0, 0) to (5, 3) the line ends
    // at (5, 0).
    const bool horizontal = std::abs(current.x - start.x) >= std::abs(current.y - start.y);
    const engine::Vector3Int end = horizontal ? engine::Vector3Int{current.x, start.y, start.z}
                                              : engine::Vector3Int{start.x, current.y, start.z};
    return InclusiveRange(start, end);
}

engine::BoundsInt RectangleRange(engine::Vector3Int start, engine::Vector3Int current) {
    // Depth is taken from the start cell, so the rectangle stays in one plane.
    return InclusiveRange(start, {current.x, current.y, start.z});
}

engine::Matrix4x4 BrushMatrix(float rotation, float scaleX, float scaleY, float offsetX, float offsetY) {
    // Degrees to radians with the editor's own constant, so a stored transform is the same on
    // every platform.
    constexpr float kRadiansPerDegree = 0.017453292f;
    const float c = std::cos(rotation * kRadiansPerDegree), s = std::sin(rotation * kRadiansPerDegree);
    engine::Matrix4x4 m = engine::Matrix4x4::identity();
    // Scale acts before rotation, and the offset is added last, neither turned nor scaled. At 90
    // degrees with scales 2 and 1, the x axis becomes about (0, 2).
    m(0, 0) = c * scaleX;
    m(0, 1) = -s * scaleY;
    m(1, 0) = s * scaleX;
    m(1, 1) = c * scaleY;
    m(0, 3) = offsetX;
    m(1, 3) = offsetY;
    return m;
}

bool InsidePlayfield(engine::Vector3 cellCorner, float levelSize) {
    // Strict on all four sides: a corner exactly on a limit is outside.
    return cellCorner.x > -kPlayfieldHalfWidth && cellCorner.x < kPlayfieldHalfWidth &&
           cellCorner.y > kPlayfieldBottom && cellCorner.y < levelSize;
}

std::optional<float> ParseNumber(std::string_view text) {
    auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    std::string digits(text);
    // A comma counts as the decimal sign only when there is no point: "1,5" is 1.5, but "1,234.5"
    // keeps its comma and is refused.
    if (digits.find('.') == std::string::npos) std::replace(digits.begin(), digits.end(), ',', '.');
    // from_chars does not accept a leading plus.
    if (!digits.empty() && digits.front() == '+') digits.erase(0, 1);
    if (digits.empty()) return std::nullopt;
    float value = 0.0f;
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // The whole text must be used up, so "12a" fails; from_chars also reads "inf" and "nan", which
    // the last test refuses.
    if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

float NextRotation(float rotation, float step, bool customRotation) {
    if (customRotation) return 0.0f;
    // 360 looks like 0, so the turn goes on at 90: with a step of 90 the values run 0, 90, 180,
    // 270, 360, 90.
    if (rotation == 360.0f) return 90.0f;
    return rotation + step;
}

std::optional<float> RotateMagnitudeOf(std::string_view text) {
    const std::optional<float> value = ParseNumber(text);
    if (!value) return std::nullopt;
    return std::clamp(*value, kMinRotateMagnitude, kMaxRotateMagnitude);
}

int32_t DifficultyOf(float value) {
    if (std::isnan(value)) return 0;
    constexpr float kLowest = static_cast<float>(std::numeric_limits<int32_t>::min());
    // The largest float below 2^31 (2^31 itself does not fit).
    constexpr float kHighest = 2147483520.0f;
    // Drops the fraction towards zero (2.9 gives 2, -2.9 gives -2) and clamps before the cast,
    // which is undefined for values that do not fit.
    return static_cast<int32_t>(std::clamp(std::trunc(value), kLowest, kHighest));
}

std::optional<float> NewLevelLength(float levelSize, float fraction) {
    const float length = levelSize * fraction;
    // Written as a negation so that NaN is refused as well; a length equal to the limit is refused
    // too.
    if (!(length > kShortestLevel)) return std::nullopt;
    return length;
}

float MarkerDragX(float currentX, float dragStartX, float sliderValue) {
    // At or past a side, the slider is ignored and the marker goes one unit inward from where the
    // drag began.
    if (currentX <= -kPlayfieldHalfWidth) return dragStartX + 1.0f;
    if (currentX >= kPlayfieldHalfWidth) return dragStartX - 1.0f;
    return dragStartX + sliderValue;
}

std::optional<float> MarkerReleaseX(float currentX, float dragStartX) {
    if (currentX <= -kPlayfieldHalfWidth) return dragStartX + 1.0f;
    if (currentX >= kPlayfieldHalfWidth) return dragStartX - 1.0f;
    // Empty means the marker was released between the sides and needs no correction.
    return std::nullopt;
}

}  // namespace vantorra::editor_rules
