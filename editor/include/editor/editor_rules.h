#pragma once
// The editor's rules as plain functions: the drawing modes' cell ranges, the brush matrix, the
// playfield bounds, the target-layer rule and the typed brush values. BuildingCreator applies
// them to the scene; keeping them apart lets the rules be checked without one.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/math.h"
#include "levels/catalogue.h"

namespace vantorra {

// The drawing mode.
enum class PlaceObjectType : int32_t { Single = 0, Line = 1, Rectangle = 2 };

// Which object settings panel is shown for the selected placed object.
enum class ObjectedSettingsSelected : int32_t {
    Default = 0,
    CamZoom = 1,
    ColorChanger = 2,
    Switcher = 3,
    CamRotator = 4,
};

// The user's layer choice. The layer label shows the value's name as written here.
enum class LayerSelected : int32_t {
    NormalLayer = 0,
    Background1 = 1,
    Background2 = 2,
    Background3 = 3,
    Background4 = 4,
    Background5 = 5,
    Foreground1 = 6,
    Foreground2 = 7,
    Foreground3 = 8,
    Foreground4 = 9,
    Foreground5 = 10,
    LightLayer = 11,
};

namespace editor_rules {

// The name of a layer choice ("NormalLayer", "Background1", ...); values outside 0 to 11 have none
// ("").
std::string_view LayerSelectedName(LayerSelected layer);

// The layer choice of a value of changeLayerSelected: the value when it lies in 1 to 11,
// otherwise NormalLayer.
LayerSelected LayerChoiceOf(int32_t value);

// The scene layer a brush stroke lands in. On NormalLayer the entry's category and the group
// switch decide (first group "Platforms", "PlayerKillers", "Lava", "LavaTiles"; the second group
// the same with "2"; mirrors and unknown categories draw on the platforms of the group; the line
// always on "Mode6Line"). Any other choice names its own layer; a value outside 0 to 11 counts as
// Background3. "ReflectiveStuff" and "ReflectiveStuff2" are never a target.
std::string_view TargetLayerName(LayerSelected layer, Category category, bool isIn2);

// A cell range: `position` is the lowest cell, `size` the extent to the highest cell, so the range
// runs from position to position + size inclusive on each axis (a single cell has size 0).
engine::BoundsInt InclusiveRange(engine::Vector3Int a, engine::Vector3Int b);

// The range of a line drag from `start` to `current`: the start's row when the drag is at least
// as wide as it is high (a tie counts as horizontal), otherwise the start's column; the pointer
// chooses only direction and length.
engine::BoundsInt LineRange(engine::Vector3Int start, engine::Vector3Int current);
// The range of a rectangle drag: the box spanned by the two cells.
engine::BoundsInt RectangleRange(engine::Vector3Int start, engine::Vector3Int current);

// The brush's tile transform: translation (offsetX, offsetY, 0), rotation about Z in degrees,
// scale (scaleX, scaleY, 1), composed as translation x rotation x scale.
engine::Matrix4x4 BrushMatrix(float rotation, float scaleX, float scaleY, float offsetX, float offsetY);

// The playfield: a cell corner draws only when -147 < x < 147 and -15 < y < levelSize.
inline constexpr float kPlayfieldHalfWidth = 147.0f;
inline constexpr float kPlayfieldBottom = -15.0f;
bool InsidePlayfield(engine::Vector3 cellCorner, float levelSize);

// A typed number: optional white space, a sign, digits with one decimal separator ("." or ","),
// an optional exponent; nothing else. No value for anything that does not read as a finite number.
std::optional<float> ParseNumber(std::string_view text);

// The ranges of the typed brush values.
inline constexpr float kMinRotation = 0.0f, kMaxRotation = 360.0f;
inline constexpr float kMinOffset = -2.0f, kMaxOffset = 2.0f;
inline constexpr float kMinScale = 0.1f, kMaxScale = 10.0f;

// The rotate button: after a typed rotation the press resets to 0; at 360 it goes to 90 (not 0);
// otherwise it adds the step.
float NextRotation(float rotation, float step, bool customRotation);

// The orthographic size range of the editor's view.
inline constexpr float kMinZoom = 1.0f, kMaxZoom = 50.0f;

// ---- object and level settings

// A camera rotator turns the view at most a full turn either way.
inline constexpr float kMinRotateMagnitude = -360.0f, kMaxRotateMagnitude = 360.0f;
// The rotation magnitude a typed text gives: the number clamped to -360 to 360; no value when the
// text is no number.
std::optional<float> RotateMagnitudeOf(std::string_view text);

// The difficulty a slider value gives: truncated toward zero (2.9 gives 2, -0.5 gives 0); values
// beyond the integer range, and NaN, give the nearest integer bound or 0.
int32_t DifficultyOf(float value);

// A level is always longer than this (in world units).
inline constexpr float kShortestLevel = 50.0f;
// The new level length when the finish line moves to the start marker's height, `fraction` of the
// current length: the product when it is greater than kShortestLevel, otherwise none (the length
// stays).
std::optional<float> NewLevelLength(float levelSize, float fraction);

// The start marker's x during a sideways drag that began at `dragStartX` with the slider at
// `sliderValue`, the marker now being at `currentX`: inside the playfield the drag offset applies;
// at or past an edge the marker is pushed one unit back inside from where the drag began.
float MarkerDragX(float currentX, float dragStartX, float sliderValue);
// The x a released sideways drag leaves: the push back at or past an edge, otherwise none (the
// marker stays where the drag left it).
std::optional<float> MarkerReleaseX(float currentX, float dragStartX);

}  // namespace editor_rules
}  // namespace vantorra
