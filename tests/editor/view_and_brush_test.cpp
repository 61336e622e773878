// Moving the editor's view (two fingers; the mouse wheel and a middle- or right-button drag) and
// the brush: rotation steps, typed values and what a painted cell keeps of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/editor_scene.h"
#include "content/tile_catalogue.h"
#include "editor/building_creator.h"
#include "editor_scene_fixture.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/tilemap.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/ui_testing.h"

namespace editor_test {
namespace {

using engine::Vector2;
using engine::Vector3;
namespace names = vantorra::content::editor_scene;
namespace tiles = vantorra::content::tile_name;

// Fixture for moving the view. Each test starts in a freshly opened scene, and TwoFingers() turns
// a gesture into pointer 0 on the left and pointer 1 on the right, so a test can ask for a pure
// zoom, a pure pan or both at once.
class View : public EditorScene {
   protected:
    void SetUp() override { Open(); }
    // Two fingers go down around the middle of the playfield, then spread (or pinch) by `spread`
    // pixels each and slide sideways by `slide`.
    void TwoFingers(float spread, float slide) {
        // Taken once, so the whole gesture runs in fixed screen pixels even while the view moves
        // underneath it.
        const Vector2 centre = ScreenOf({0, 4, 0});
        PressAt(centre - Vector2{40.0f, 0.0f}, 0);
        PressAt(centre + Vector2{40.0f, 0.0f}, 1);
        for (int step = 1; step <= 5; ++step) {
            // Offsets are totals from the starting points, not increments: a spread of 60 gives
            // 12, 24, 36, 48 and 60. The gap between the fingers then grows from 80 to 200 pixels
            // while their midpoint moves only by the slide. A spread of -40 would bring the
            // fingers together, so pinches have to stay smaller than that.
            const float s = spread * static_cast<float>(step) / 5.0f,
                        d = slide * static_cast<float>(step) / 5.0f;
            MoveAt(centre + Vector2{-40.0f - s + d, 0.0f}, 0);
            MoveAt(centre + Vector2{40.0f + s + d, 0.0f}, 1);
        }
        Release(1);
        Release(0);
    }
};

TEST_F(View, TwoFingersWithNothingSelectedPanAndZoomWithinTheirRange) {
    const float lens = ViewSize();
    const Vector3 before = ViewPosition();
    TwoFingers(60.0f, 0.0f);  // spreading zooms in
    EXPECT_LT(ViewSize(), lens);
    EXPECT_FALSE(bc->isMove);

    // Sliding both fingers right drags the level with them: the view moves left.
    const Vector3 mid = ViewPosition();
    // With no spread the gap stays at 80 pixels, so this gesture tests panning alone. It is
    // measured from `mid`, read after the zoom, to keep any shift made by zooming out of the
    // comparison.
    TwoFingers(0.0f, 120.0f);
    EXPECT_LT(ViewPosition().x, mid.x - 1.0f);
    EXPECT_NEAR(ViewPosition().y, mid.y, 0.5f);
    EXPECT_NE(ViewPosition(), before);

    // However far the fingers go, the size stays within 1 to 50.
    TwoFingers(2000.0f, 0.0f);
    EXPECT_GE(ViewSize(), 1.0f);
    // Closes the gap from 80 to 20 pixels, which zooms out again before the buttons are tried.
    TwoFingers(-30.0f, 0.0f);
    // The zoom buttons step the size.
    const float pinched = ViewSize();
    Click(names::kZoomOutBtn);
    // The expected values repeat the clamping, so the check holds wherever the pinch ended: from 4
    // the buttons give 7 and then 4, from 49 they give 50 and then 47.
    EXPECT_FLOAT_EQ(ViewSize(), std::min(pinched + 3.0f, 50.0f));
    Click(names::kZoomInBtn);
    EXPECT_FLOAT_EQ(ViewSize(), std::max(std::min(pinched + 3.0f, 50.0f) - 3.0f, 1.0f));
    // The sign of Zoom() is opposite to the size: a negative amount enlarges the view and stops at
    // 50, a positive one shrinks it and stops at 1.
    bc->Zoom(-1000.0f);
    EXPECT_FLOAT_EQ(ViewSize(), 50.0f);
    bc->Zoom(1000.0f);
    EXPECT_FLOAT_EQ(ViewSize(), 1.0f);
}

// Runs once with a tile and once with an object selected, since either kind must block the
// gesture. `object` is printed on failure to tell the passes apart.
TEST_F(View, TwoFingersDoNothingWhileAPaletteEntryIsSelected) {
    for (bool object : {false, true}) {
        if (object)
            SelectObject("ZoomObject");
        else
            SelectTile(tiles::kPlatformBlock);
        // Read after selecting, so that only the gesture can account for a difference.
        const float lens = ViewSize();
        const Vector3 at = ViewPosition();
        TwoFingers(80.0f, 100.0f);
        EXPECT_FLOAT_EQ(ViewSize(), lens) << object;
        EXPECT_EQ(ViewPosition(), at) << object;
        EXPECT_FALSE(bc->isMove);
    }
}

TEST_F(View, TheMouseWheelZoomsAndAMiddleOrRightDragPans) {
    engine::InputSystem& input = engine::InputSystem::Current();
    const Vector2 middle = ScreenOf({0, 4, 0});
    // The pointer has to rest over the playfield first, because the wheel is ignored over the
    // palette. Each event is stamped just past the current unscaled time, and the frame run after
    // it lets the editor respond.
    input.MouseMove(engine::Time::unscaledTime + 0.001, middle);
    Frames(1);
    const float lens = ViewSize();
    input.MouseWheel(engine::Time::unscaledTime + 0.001, {0.0f, 1.0f});  // away from the user: in
    Frames(1);
    EXPECT_FLOAT_EQ(ViewSize(), lens - bc->wheelZoomStep);
    // Two notches back from one step in: lens - step + 2 * step = lens + step. This also shows
    // that the amount scrolled counts, not just its direction.
    input.MouseWheel(engine::Time::unscaledTime + 0.001, {0.0f, -2.0f});
    Frames(1);
    EXPECT_FLOAT_EQ(ViewSize(), lens + bc->wheelZoomStep);
    // Over the palette the wheel leaves the view alone.
    input.MouseMove(engine::Time::unscaledTime + 0.001, engine::ui_testing::CenterOf(names::kTilePalette));
    Frames(1);
    input.MouseWheel(engine::Time::unscaledTime + 0.001, {0.0f, 3.0f});
    Frames(1);
    EXPECT_FLOAT_EQ(ViewSize(), lens + bc->wheelZoomStep);

    // A right-button drag deselects (the right click) and pans; so does the middle button.
    SelectTile(tiles::kPlatformBlock);
    for (bool right : {true, false}) {
        input.MouseMove(engine::Time::unscaledTime + 0.001, middle);
        Frames(1);
        if (right)
            input.MousePress(engine::Time::unscaledTime + 0.001, middle,
                             engine::PointerEvent::Button::Secondary);
        else
            input.MouseMiddle(engine::Time::unscaledTime + 0.001, true);
        Frames(1);
        // Read after the button is down, so the comparison covers the drag alone.
        const Vector3 start = ViewPosition();
        for (int step = 1; step <= 4; ++step) {
            input.MouseMove(engine::Time::unscaledTime + 0.001,
                            middle + Vector2{0.0f, -30.0f * static_cast<float>(step)});
            Frames(1);
        }
        // The level follows the pointer down: the view goes up.
        EXPECT_GT(ViewPosition().y, start.y + 1.0f) << right;
        if (right)
            input.MouseRelease(engine::Time::unscaledTime + 0.001, engine::PointerEvent::Button::Secondary);
        else
            input.MouseMiddle(engine::Time::unscaledTime + 0.001, false);
        Frames(1);
        EXPECT_FALSE(bc->selectedObj.has_value());
        // The drag crossed the playfield with a tile selected at the outset, yet must not have
        // painted.
        EXPECT_EQ(TilesOnAllLayers(), 0u);
    }
}

// Fixture for the brush settings: a tile is selected and the brush button clicked before each
// test, so the rotate button, fields and sliders can be used at once.
class Brush : public EditorScene {
   protected:
    void SetUp() override {
        Open();
        SelectTile(tiles::kPlatformBlock);
        Click(names::kBrushBtn);
    }
};

// The button shows 360 as a step of its own and goes from there to 90, not to 0. After a typed 45
// the next press returns to 0 instead of adding 90, and clears the custom flag so that the
// following press gives 90 again.
TEST_F(Brush, TheRotateButtonCyclesAndATypedRotationResetsOnTheNextPress) {
    std::string seen = engine::ui_testing::Label("RotationFieldValue") + " ";
    for (int press = 0; press < 5; ++press) {
        Click(names::kRotateBtn);
        seen += engine::ui_testing::Label("RotationFieldValue") + " ";
    }
    EXPECT_EQ(seen, "0 90 180 270 360 90 ");
    engine::ui_testing::Type(names::kRotationField, "45");
    Frames(1);
    EXPECT_FLOAT_EQ(bc->rotation, 45.0f);
    EXPECT_TRUE(bc->customRotation);
    Click(names::kRotateBtn);
    EXPECT_FLOAT_EQ(bc->rotation, 0.0f);
    EXPECT_FALSE(bc->customRotation);
    Click(names::kRotateBtn);
    EXPECT_FLOAT_EQ(bc->rotation, 90.0f);
}

TEST_F(Brush, TypedValuesAreKeptWithinTheirRanges) {
    struct Case {
        const char* field;
        const char* text;
        float expected;
        // A pointer to member lets each row name the brush value its field should change.
        float vantorra::BuildingCreator::*value;
    };
    // The rows pin the limits: scale 0.1 to 10, offset -2 to 2, rotation 0 to 360. The last row is
    // within range and leaves scalex at 1.5, which the check after the loop relies on.
    const Case cases[] = {
        {names::kScaleXField, "0", 0.1f, &vantorra::BuildingCreator::scalex},
        {names::kScaleYField, "12", 10.0f, &vantorra::BuildingCreator::scaley},
        {names::kOffsetXField, "5", 2.0f, &vantorra::BuildingCreator::offsetx},
        {names::kOffsetYField, "-3", -2.0f, &vantorra::BuildingCreator::offsety},
        {names::kRotationField, "-30", 0.0f, &vantorra::BuildingCreator::rotation},
        {names::kRotationField, "400", 360.0f, &vantorra::BuildingCreator::rotation},
        {names::kScaleXField, "1.5", 1.5f, &vantorra::BuildingCreator::scalex},
    };
    for (const Case& c : cases) {
        engine::GameObject* field = engine::ui_testing::Find(c.field);
        // Empties the field without raising its change event, so the old text plays no part in the
        // case.
        field->GetComponent<engine::InputField>()->SetTextWithoutNotify("");
        engine::ui_testing::Type(c.field, c.text);
        EXPECT_FLOAT_EQ(bc->*c.value, c.expected) << c.field << " " << c.text;
    }
    // Text that is no number changes nothing and says so in the log.
    engine::Log::ClearEntries();
    bc->ChangeScaleX("wide");
    EXPECT_FLOAT_EQ(bc->scalex, 1.5f);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "\"wide\" is not a number"));
    const bool custom = bc->customRotation;
    // Empty text must not mark the rotation as typed, or the next press of the rotate button would
    // reset it.
    bc->ChangeRotation("");
    EXPECT_EQ(bc->customRotation, custom);
}

TEST_F(Brush, APaintedCellKeepsTheBrushColourAndTransform) {
    Click(names::kRotateBtn);  // 90
    bc->ChangeScaleX("2");
    bc->ChangeOffsetY("0.5");
    // Red is left alone and must stay at 1. Green and blue are set by dragging, hence the small
    // tolerance when the cell's colour is read.
    engine::ui_testing::DragSlider("BrushGreenSlider", 0.25f);
    engine::ui_testing::DragSlider("BrushBlueSlider", 0.5f);
    Frames(1);
    // The rotation shower turns with the brush.
    EXPECT_FLOAT_EQ(engine::ui_testing::Find("RotationShower")->transform()->localEulerZ(), 90.0f);
    // The settings have to outlast the panel: the cell is painted after it closes.
    Click("BrushCloseBtn");
    Tap({1, 2, 0});
    const engine::Tilemap& platforms = Layer("Platforms");
    const engine::Color color = platforms.GetColor({1, 2, 0});
    EXPECT_FLOAT_EQ(color.r, 1.0f);
    EXPECT_NEAR(color.g, 0.25f, 0.01f);
    EXPECT_NEAR(color.b, 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(color.a, 1.0f);
    // Arguments are rotation, x and y scale, then x and y offset. Only the x scale and y offset
    // were changed, so the others keep 1 and 0.
    EXPECT_EQ(platforms.GetTransformMatrix({1, 2, 0}),
              vantorra::editor_rules::BrushMatrix(90.0f, 2.0f, 1.0f, 0.0f, 0.5f));
}

}  // namespace
}  // namespace editor_test
