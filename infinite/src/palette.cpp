/*
 * Holds the four palettes as hex texts, parses such texts into colors, applies a color to a sprite
 * or UI image, and formats scores for the labels.
 */
#include "infinite/palette.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

#include "engine/game_object.h"
#include "engine/render.h"
#include "engine/ui.h"

namespace vantorra {

// The columns are indexed by PaletteEntry, so their order must match that enum.
const std::array<PaletteTexts, 4>& InfinitePalettes() {
    static const std::array<PaletteTexts, 4> palettes = {{
        {"4D0000", "FF0000", "FF5B00", "FF5B00", "FFFFFF"},
        {"4B0033", "CC005B", "FF00EC", "FF00EC", "FFFFFF"},
        {"FFFFFF", "000000", "000000", "000000", "000000"},
        {"000000", "06FF00", "00FF64", "00FF64", "0048FF"},
    }};
    return palettes;
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void ParseHexInto(const std::string& hex, engine::Color& into) {
    if (auto color = ParseHtmlColor("#" + hex)) into = *color;
}

void TintSpriteOrImage(engine::GameObject* go, engine::Color color) {
    if (!go) return;
    if (auto* sprite = go->GetComponent<engine::SpriteRenderer>())
        sprite->color = color;
    else if (auto* image = go->GetComponent<engine::Image>())
        image->color = color;
}

std::optional<engine::Color> ParseHtmlColor(std::string_view text) {
    if (text.empty() || text.front() != '#') return std::nullopt;
    text.remove_prefix(1);
    const size_t n = text.size();
    // The digit count selects the form: 3 or 4 for one digit per channel, 6 or 8 for two.
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    const bool shortForm = n <= 4;
    const size_t channels = shortForm ? n : n / 2;
    // Alpha keeps its 1 when the text has just three channels.
    float values[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (size_t c = 0; c < channels; ++c) {
        int value = 0;
        if (shortForm) {
            const int d = HexDigit(text[c]);
            if (d < 0) return std::nullopt;
            // Times 17 doubles the digit: 8 becomes 136, which is 0x88, and F becomes 255.
            value = d * 17;
        } else {
            const int hi = HexDigit(text[2 * c]), lo = HexDigit(text[2 * c + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // "5B" gives 5 * 16 + 11 = 91, stored as 91 / 255, about 0.357.
            value = hi * 16 + lo;
        }
        values[c] = static_cast<float>(value) / 255.0f;
    }
    return engine::Color{values[0], values[1], values[2], values[3]};
}

// Halves go to the even neighbor: 2.5 shows as "2" and 3.5 as "4".
std::string RoundedScoreText(float value) {
    // nearbyint rounds in the current rounding mode; the labels always round to nearest, even.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(static_cast<double>(value));
    // The mode is shared by the thread's other float code, so it must be put back.
    std::fesetround(previous);
    char buffer[64];
    // A value such as -0.3 rounds to negative zero, which would print as "-0"; the comparison
    // swaps in a plain 0.
    std::snprintf(buffer, sizeof buffer, "%.0f", rounded == 0.0 ? 0.0 : rounded);
    return buffer;
}

}  // namespace vantorra
