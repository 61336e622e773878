#pragma once
// The infinite mode's four colour palettes, the hexadecimal colour texts they are written in, the
// tinting of the run's pictures, and the rounding of the score labels. (The main menu's two
// colour themes are the first two palettes.)

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math.h"

namespace engine {
class GameObject;
}

namespace vantorra {

// One palette: ground, wall, obstacle, platform and player colours as "RRGGBB" texts.
using PaletteTexts = std::array<std::string, 5>;

enum class PaletteEntry { Ground = 0, Wall = 1, Obstacle = 2, Platform = 3, Player = 4 };

// The palettes 1 to 4 (index 0 to 3).
const std::array<PaletteTexts, 4>& InfinitePalettes();

// Parses an HTML colour text: "#" followed by 3, 4, 6 or 8 hexadecimal digits (RGB, RGBA, RRGGBB,
// RRGGBBAA; alpha 1 when not given). Nothing for any other text.
std::optional<engine::Color> ParseHtmlColor(std::string_view text);

// `into` takes the colour of the text "#" + `hex`; a text that does not parse leaves it as it was.
void ParseHexInto(const std::string& hex, engine::Color& into);

// Colours the sprite on `go`, or else its UI image; nothing without either (or without `go`).
void TintSpriteOrImage(engine::GameObject* go, engine::Color color);

// A score as the labels show it: the nearest whole number, halves to the even neighbour (12.5
// shows as 12, 13.5 as 14), without decimals.
std::string RoundedScoreText(float value);

}  // namespace vantorra
