// The editor's rules on their own: cell ranges of the drawing modes, the target layer, the brush
// matrix, the playfield and the typed numbers.
#include "editor/editor_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using engine::BoundsInt;
using engine::Vector3Int;
using vantorra::Category;
using vantorra::LayerSelected;
namespace rules = vantorra::editor_rules;

// lo and hi are both inclusive corners: the test compares hi with position plus size, so size
// counts the steps between the corners and not the cells. A range of one cell therefore has size
// zero.
struct RangeCase {
    Vector3Int start, current;
    Vector3Int lo, hi;
};

TEST(EditorRules, LineKeepsTheStartRowOrColumnAndATieIsHorizontal) {
    // The longer side of the drag decides the axis. From (0,0) to (2,5) the distances are 2 and 5,
    // so column 0 is kept and Y runs 0 to 5. Dragging left or down must still give the lower
    // corner as the position, as in the case from 0 to -4.
    const RangeCase cases[] = {
        {{0, 0, 0}, {3, 3, 0}, {0, 0, 0}, {3, 0, 0}},    // tie: horizontal
        {{0, 0, 0}, {2, 5, 0}, {0, 0, 0}, {0, 5, 0}},    // higher than wide: vertical
        {{0, 0, 0}, {-4, 1, 0}, {-4, 0, 0}, {0, 0, 0}},  // leftwards
        {{5, 7, 0}, {5, 7, 0}, {5, 7, 0}, {5, 7, 0}},    // one cell
        {{2, 9, 0}, {1, -3, 0}, {2, -3, 0}, {2, 9, 0}},  // downwards keeps the start's column
    };
    for (const RangeCase& c : cases) {
        const BoundsInt range = rules::LineRange(c.start, c.current);
        EXPECT_EQ(range.position, c.lo) << c.current.x << "," << c.current.y;
        EXPECT_EQ(range.position + range.size, c.hi) << c.current.x << "," << c.current.y;
    }
}

TEST(EditorRules, RectangleSpansBothCellsWhicheverCornerComesFirst) {
    // The start is the upper right corner here, so the position has to come from the smaller value
    // on each axis and not from the start cell.
    const BoundsInt range = rules::RectangleRange({2, 5, 0}, {0, 3, 0});
    EXPECT_EQ(range.position, (Vector3Int{0, 3, 0}));
    EXPECT_EQ(range.size, (Vector3Int{2, 2, 0}));  // X 0..2 and Y 3..5: nine cells
}

TEST(EditorRules, TargetLayerFollowsChoiceCategoryAndGroup) {
    struct Case {
        LayerSelected layer;
        Category category;
        bool isIn2;
        const char* target;
    };
    // With the normal layer chosen, the category names the layer and isIn2 picks the variant
    // ending in 2. The cast numbers pin the fallbacks: category 42 goes where platforms go and
    // still follows the group, while layers 12 and -1 both give "Background 3".
    const Case cases[] = {
        {LayerSelected::NormalLayer, Category::Platforms, false, "Platforms"},
        {LayerSelected::NormalLayer, Category::Platforms, true, "Platforms2"},
        {LayerSelected::NormalLayer, Category::PlayerKillers, false, "PlayerKillers"},
        {LayerSelected::NormalLayer, Category::PlayerKillers, true, "PlayerKillers2"},
        {LayerSelected::NormalLayer, Category::Lava, true, "Lava2"},
        {LayerSelected::NormalLayer, Category::LavaTiles, false, "LavaTiles"},
        // Mirrors never land on the mirror layers; the line ignores the group.
        {LayerSelected::NormalLayer, Category::ReflectiveStuff, false, "Platforms"},
        {LayerSelected::NormalLayer, Category::ReflectiveStuff, true, "Platforms2"},
        {LayerSelected::NormalLayer, Category::Line, false, "Mode6Line"},
        {LayerSelected::NormalLayer, Category::Line, true, "Mode6Line"},
        {LayerSelected::NormalLayer, static_cast<Category>(42), true, "Platforms2"},
        // A chosen layer wins over the category.
        {LayerSelected::Background1, Category::PlayerKillers, false, "Background 1"},
        {LayerSelected::Background5, Category::Line, true, "Background 5"},
        {LayerSelected::Foreground3, Category::Platforms, false, "Foreground 3"},
        {LayerSelected::LightLayer, Category::Lava, false, "PlayerLights"},
        {static_cast<LayerSelected>(12), Category::Platforms, false, "Background 3"},
        {static_cast<LayerSelected>(-1), Category::Platforms, false, "Background 3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::TargetLayerName(c.layer, c.category, c.isIn2), c.target)
            << static_cast<int>(c.layer) << " " << static_cast<int>(c.category) << " " << c.isIn2;
}

TEST(EditorRules, LayerChoiceAndItsName) {
    EXPECT_EQ(rules::LayerChoiceOf(4), LayerSelected::Background4);
    EXPECT_EQ(rules::LayerChoiceOf(11), LayerSelected::LightLayer);
    // Index 0 and numbers past either end give the normal layer, so an unexpected choice leaves
    // the category to decide the target.
    for (int outside : {0, 12, -1, 1000})
        EXPECT_EQ(rules::LayerChoiceOf(outside), LayerSelected::NormalLayer);
    EXPECT_EQ(rules::LayerSelectedName(LayerSelected::NormalLayer), "NormalLayer");
    EXPECT_EQ(rules::LayerSelectedName(LayerSelected::Foreground5), "Foreground5");
    EXPECT_EQ(rules::LayerSelectedName(LayerSelected::LightLayer), "LightLayer");
}

TEST(EditorRules, BrushMatrixIsTranslationRotationScale) {
    // The arguments are the angle, the two scales and the two offsets. The scales differ so that
    // the order of rotation and scale shows: scaling first turns the X axis into one of length 2
    // along Y, while the swapped order would give it length 0.5.
    const engine::Matrix4x4 m = rules::BrushMatrix(90.0f, 2.0f, 0.5f, 0.25f, -1.0f);
    const engine::Matrix4x4 expected =
        engine::Matrix4x4::TRS({0.25f, -1.0f, 0.0f}, 90.0f, {2.0f, 0.5f, 1.0f});
    // Compared with a tolerance, because the cosine of a right angle does not come out as exactly
    // zero in floats and two ways to the same matrix may round differently.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m(r, c), expected(r, c), 1e-6f) << r << "," << c;
    EXPECT_EQ(rules::BrushMatrix(0.0f, 1.0f, 1.0f, 0.0f, 0.0f), engine::Matrix4x4::identity());
}

TEST(EditorRules, PlayfieldBoundsAreStrict) {
    // The size passed in is the upper limit on Y: with 100, a point at 99 is inside and one at 100
    // is out. The same strictness holds at 147 to either side and at -15 below.
    const float size = 100.0f;
    EXPECT_TRUE(rules::InsidePlayfield({0.0f, 0.0f, 0.0f}, size));
    EXPECT_TRUE(rules::InsidePlayfield({146.0f, 99.0f, 0.0f}, size));
    EXPECT_TRUE(rules::InsidePlayfield({-146.0f, -14.0f, 0.0f}, size));
    for (engine::Vector3 out : {engine::Vector3{147.0f, 0.0f}, engine::Vector3{-147.0f, 0.0f},
                                engine::Vector3{0.0f, -15.0f}, engine::Vector3{0.0f, 100.0f}})
        EXPECT_FALSE(rules::InsidePlayfield(out, size)) << out.x << "," << out.y;
}

TEST(EditorRules, TypedNumbers) {
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    // The whole text has to be a number, so "3x" fails despite its leading 3. Surrounding spaces
    // are dropped and a comma counts as the decimal point. The words nan and inf, which strtof
    // would accept, are refused.
    const Case cases[] = {
        {"5", true, 5.0f},   {" -30 ", true, -30.0f}, {"0.25", true, 0.25f}, {"0,5", true, 0.5f},
        {"+2", true, 2.0f},  {"1e1", true, 10.0f},    {"", false, 0},        {"abc", false, 0},
        {"1.2.3", false, 0}, {"3x", false, 0},        {"nan", false, 0},     {"inf", false, 0},
    };
    for (const Case& c : cases) {
        const auto value = rules::ParseNumber(c.text);
        EXPECT_EQ(value.has_value(), c.ok) << c.text;
        // The value is read only when there is one and one was expected; a mismatch between the
        // two has already been reported by the check above.
        if (value && c.ok) {
            EXPECT_FLOAT_EQ(*value, c.value) << c.text;
        }
    }
}

TEST(EditorRules, RotateButtonCyclesAndResetsAfterATypedRotation) {
    float rotation = 0.0f;
    std::string seen;
    // Each pass notes the rotation before it presses, so the six entries start at 0. 360 is
    // reached and shown, and the press after it gives 90 rather than 0, since 0 would look the
    // same as 360 and the press would seem to do nothing.
    for (int press = 0; press < 6; ++press) {
        seen += std::to_string(static_cast<int>(rotation)) + " ";
        rotation = rules::NextRotation(rotation, 90.0f, false);
    }
    EXPECT_EQ(seen, "0 90 180 270 360 90 ");
    // The last argument says that the rotation was typed: 45 then goes back to 0 instead of on to
    // 135.
    EXPECT_EQ(rules::NextRotation(45.0f, 90.0f, true), 0.0f);
}

}  // namespace
