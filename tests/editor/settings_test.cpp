// The object settings cards write into the selected object's settings; the level settings edit
// the level's header, base colour, background, length and the start marker; a new level gets its
// name there and can be saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

#include "content/editor_scene.h"
#include "editor/building_creator.h"
#include "editor/editor_rules.h"
#include "editor_scene_fixture.h"
#include "engine/game_object.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/ui_testing.h"
#include "levels/level_file.h"
#include "levels/level_store.h"
#include "levels/trigger_settings.h"

namespace editor_test {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;
using vantorra::LevelStore;
using vantorra::ObjectedSettingsSelected;
namespace names = vantorra::content::editor_scene;
namespace ui = engine::ui_testing;

// Every test begins on a freshly opened editor, so no selection, colour or length carries over
// from another test. The helpers work through taps and clicks, so the cards load as they do in
// use, while many checks read the editor component bc directly. Marker and View read the positions
// anew on each call.
class Settings : public EditorScene {
   protected:
    void SetUp() override { Open(); }

    // Places an object of the template at the cell and returns its settings component.
    template <class T>
    T* Place(const char* templateName, engine::Vector3Int cell) {
        // The order matters: the template is selected first, the tap then places it, and the frame
        // lets its card load before a test touches the card's controls.
        SelectObject(templateName);
        Tap(cell);
        Frames(1);  // the card loads
        GameObject* placed = bc->lastObjSelected.get();
        EXPECT_NE(placed, nullptr) << templateName;
        // lastObjSelected is the outer object of the placed template; the settings component sits
        // on its first child. EXPECT_NE does not end the helper, so a failed placement comes back
        // as null, and callers check with ASSERT_NE before they use the pointer.
        return placed ? placed->transform()->GetChild(0)->gameObject()->GetComponent<T>() : nullptr;
    }
    // Selects a placed object as a finger would: a tap on it.
    void Pick(const GameObject* placed) {
        // Takes the outer object, not the settings child, which is why a caller holding a settings
        // component passes its transform's parent. The z is set to 0 so that the press is aimed at
        // the playfield's plane.
        const Vector3 at = placed->transform()->position();
        PressAt(ScreenOfWorld({at.x, at.y, 0.0f}));
        Release();
        Frames(1);
    }
    Vector3 Marker() const { return bc->playerHolder->transform()->position(); }
    Vector3 View() const { return bc->cam->transform()->position(); }
    void OpenLevelSettings() {
        // The overlay button is clicked only while the overlay is hidden, so the helper works from
        // either state. A failed ASSERT_TRUE in here leaves this helper only; the calling test
        // goes on.
        if (!Shown(names::kEditOverlay)) Click(names::kOverlayBtn);
        Click(names::kLevelSettingsBtn);
        ASSERT_TRUE(Shown(names::kLevelSettingsPnl));
    }
};

// ---------------------------------------------------------------- object settings

TEST_F(Settings, TheCardsWriteIntoTheSelectedObject) {
    auto* zoomer = Place<vantorra::Zoomer>("ZoomObject", {-3, 6, 0});
    ASSERT_NE(zoomer, nullptr);
    ASSERT_TRUE(Shown("CamZoomPnl"));
    ui::DragSlider(names::kZoomMagnitudeSlider, 30.0f);
    // A dragged slider lands near the requested value, not exactly on it, hence the tolerance here
    // and after the other drags.
    EXPECT_NEAR(zoomer->ZoomMagnitude, 30.0f, 0.6f);
    Click(names::kZoomBackToDefaultBtn);
    EXPECT_TRUE(zoomer->backToDefault);
    Frames(1);  // the card shows the object's values from the next frame on
    EXPECT_TRUE(Shown("ZoomBackToDefaultIcon"));

    auto* changer = Place<vantorra::ColorChanger>("ColorChanger", {1, 3, 0});
    ASSERT_NE(changer, nullptr);
    // The button flips the setting, so the check compares with the value read beforehand and does
    // not depend on the template's default.
    const bool changedColour = changer->changeColor;
    Click(names::kChangeColorBtn);
    EXPECT_EQ(changer->changeColor, !changedColour);
    Click(names::kTintPageBtn);
    EXPECT_TRUE(Shown("TintPnl"));
    EXPECT_FALSE(Shown("ColorPnl"));
    // Copied before the drag, so that red, blue and alpha can be compared exactly afterwards.
    const Color tint = changer->colorForTint;
    ui::DragSlider("ObjTintGREEN", 0.25f);
    EXPECT_NEAR(changer->colorForTint.g, 0.25f, 0.02f);
    EXPECT_EQ(changer->colorForTint.r, tint.r) << "one channel changes, the others stay";
    EXPECT_EQ(changer->colorForTint.b, tint.b);
    EXPECT_EQ(changer->colorForTint.a, tint.a);
    Frames(1);
    EXPECT_NEAR(bc->PreviewTintImg->color.g, changer->colorForTint.g, 1e-6f) << "the swatch shows it";

    // The zoom card's operation with the colour changer selected: the panel decides, so nothing
    // changes, neither the colour changer nor the zoomer selected before.
    ASSERT_EQ(bc->objSettingsSelected, ObjectedSettingsSelected::ColorChanger);
    const float magnitude = zoomer->ZoomMagnitude;
    // A copy of the whole component; a pointer would follow the object and the comparison could
    // never fail.
    const vantorra::ColorChanger before = *changer;
    bc->changeZoomMagnitude(44.0f);
    bc->changeZoomSpeed(1.5f);
    bc->zoomerBackToDefault();
    EXPECT_EQ(zoomer->ZoomMagnitude, magnitude);
    // backToDefault was already true from the click further up, so a call that reached the zoomer
    // and flipped it would show as false.
    EXPECT_TRUE(zoomer->backToDefault);
    EXPECT_EQ(changer->colorForBackground, before.colorForBackground);
    EXPECT_EQ(changer->time, before.time);

    // Picking the zoomer again shows its values.
    Pick(zoomer->transform()->parent()->gameObject());
    ASSERT_EQ(bc->objSettingsSelected, ObjectedSettingsSelected::CamZoom);
    // The slider has to show the zoomer's own value, about 30, and not the 44 passed to the card
    // while the colour changer was selected.
    EXPECT_FLOAT_EQ(bc->magnitudeSlider->value(), zoomer->ZoomMagnitude);
}

TEST_F(Settings, SwitcherAndRotator) {
    auto* switcher = Place<vantorra::SwitcherLights>("Switcher3Holder", {0, 5, 0});
    ASSERT_NE(switcher, nullptr);
    const bool left = switcher->switchLeft;
    Click(names::kSwitcherLeftBtn);
    EXPECT_EQ(switcher->switchLeft, !left);
    Frames(1);
    EXPECT_EQ(Shown("SwitcherLeftIcon"), switcher->switchLeft);

    auto* rotator = Place<vantorra::Rotator>("RotateObject", {-2, 12, 0});
    ASSERT_NE(rotator, nullptr);
    auto* field = ui::Find(names::kRotateMagnitudeField)->GetComponent<engine::InputField>();
    struct Case {
        const char* typed;
        float stored;
        const char* shown;
    };
    // Magnitudes are limited to -360 to 360: 500 is stored as 360 and -720 as -360, while 45.5
    // passes unchanged. The label shows the stored value, not the typed one, and without trailing
    // zeros.
    for (const Case c :
         {Case{"500", 360.0f, "360"}, Case{"-720", -360.0f, "-360"}, Case{"45.5", 45.5f, "45.5"}}) {
        // Empties the field without raising its change event, so each case starts from no text and
        // only the typed text reaches the rotator.
        field->SetTextWithoutNotify("");
        ui::Type(names::kRotateMagnitudeField, c.typed);
        EXPECT_EQ(rotator->RotateMagnitude, c.stored) << c.typed;
        Frames(1);
        EXPECT_EQ(Label("RotationMagnitudeTxt"), c.shown);
    }
    // Text that is no number leaves the value.
    rotator->RotateMagnitude = 12.0f;
    bc->changeRotateMagnitude("quarter");
    EXPECT_EQ(rotator->RotateMagnitude, 12.0f);
    ui::DragSlider(names::kRotateSpeedSlider, 1.0f);
    EXPECT_NEAR(rotator->rotateLerpTime, 1.0f, 0.03f);
}

// ---------------------------------------------------------------- the level's header

TEST_F(Settings, ANewLevelGetsItsNameAndIsSaved) {
    OpenLevelSettings();
    ui::Type(names::kLevelNameField, "Skyline");
    ui::Type(names::kUserNameField, "Ada");
    ui::Type(names::kCommentField, "Over the rooftops");
    ui::DragSlider(names::kDifficultySlider, 3.0f);
    // The button's name is the prefix followed by the picture's number; that same number is later
    // expected as whichBackground in the saved file.
    Click(std::string(names::kBackgroundBtnPrefix) + "1");
    Click(names::kLevelSettingsDoneBtn);
    EXPECT_FALSE(Shown(names::kLevelSettingsPnl));
    EXPECT_EQ(Label(names::kLevelNameTxt), "Skyline");

    Click(names::kSaveBtn);
    EXPECT_FALSE(Shown(names::kFailPnl)) << Label(names::kFailTxt);
    const std::string path = LevelStore::LevelFilePath(LevelStore::SaveFolder(), "Skyline");
    ASSERT_TRUE(std::filesystem::exists(path));
    // Exactly one file means that the save folder held no levels before and that the save wrote no
    // second one.
    EXPECT_EQ(LevelStore::ListLevelFiles(LevelStore::SaveFolder()).size(), 1u);
    // Read back from disk and parsed, so the checks cover what was written and not what the editor
    // still holds in memory.
    const vantorra::LevelData saved = vantorra::ReadLevelJson(LevelStore::ReadLevelText(path));
    EXPECT_EQ(saved.name, "Skyline");
    EXPECT_EQ(saved.userName, "Ada");
    EXPECT_EQ(saved.comment, "Over the rooftops");
    EXPECT_EQ(saved.Difficulty, 3);
    EXPECT_EQ(saved.whichBackground, 1);

    // Reopened, the fields show what was saved.
    OpenToEdit("Skyline");
    EXPECT_EQ(bc->lvlNameField->text(), "Skyline");
    EXPECT_EQ(bc->userNameField->text(), "Ada");
    EXPECT_EQ(bc->commentField->text(), "Over the rooftops");
    EXPECT_EQ(bc->DifficultySlider->value(), 3.0f);
}

TEST_F(Settings, DifficultyIsTruncatedTowardZero) {
    struct Case {
        float value;
        int32_t difficulty;
    };
    // Rounding down would give -1 for -0.5 and -3 for -2.7; truncation gives 0 and -2. The huge
    // value ends at 2147483520, which is 2^31 - 128, the largest float that fits an int32_t. The
    // maximum of int32_t has no exact float and would round up to 2^31, which is out of range.
    for (const Case c :
         {Case{2.9f, 2}, Case{-0.5f, 0}, Case{7.0f, 7}, Case{-2.7f, -2}, Case{1e12f, 2147483520}}) {
        bc->ChangeDifficulty(c.value);
        EXPECT_EQ(bc->Difficulty, c.difficulty) << c.value;
    }
    bc->ChangeDifficulty(2.9f);
    // The label takes the new difficulty in the next frame, not in the call itself.
    Frames(1);
    EXPECT_EQ(bc->diffText->text, "2");
}

TEST_F(Settings, TheBaseColourChangesOneChannelEverywhere) {
    // An alpha other than 1 makes it visible if a channel change were to rebuild the colour with
    // full opacity.
    const Color start{0.2f, 0.3f, 0.4f, 0.9f};
    bc->backgroundColor->color = start;
    bc->ChangeBackColorRed(0.7f);
    const Color changed{0.7f, 0.3f, 0.4f, 0.9f};
    EXPECT_EQ(bc->backgroundColor->color, changed) << "green, blue and alpha stay";
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(bc->scrollBacksColors.empty());
    for (const auto& renderer : bc->scrollBacksColors) EXPECT_EQ(renderer->color, changed);
    bc->ChangeBackColorGreen(0.1f);
    bc->ChangeBackColorBlue(0.6f);
    // Each call builds on the colour left by the one before, so all three channel changes add up.
    // The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(bc->backgroundColor->color, (Color{0.7f, 0.1f, 0.6f, 0.9f}));

    // The sliders do the same, and the reset brings back the colour the editor started with.
    OpenLevelSettings();
    ui::DragSlider(names::kBackGreenSlider, 0.5f);
    EXPECT_NEAR(bc->backgroundColor->color.g, 0.5f, 0.02f);
    // Compared exactly: neither opening the panel nor dragging green may write red back from its
    // slider.
    EXPECT_EQ(bc->backgroundColor->color.r, 0.7f);
    Click(names::kBackColorResetBtn);
    EXPECT_EQ(bc->backgroundColor->color, bc->defaultBackColor);
    for (const auto& renderer : bc->scrollBacksColors) EXPECT_EQ(renderer->color, bc->defaultBackColor);
    // The reset must move the sliders as well, or they would show a colour the level no longer
    // has.
    EXPECT_EQ(bc->BackSliderRed->value(), bc->defaultBackColor.r);
    EXPECT_EQ(bc->BackSliderGreen->value(), bc->defaultBackColor.g);
    EXPECT_EQ(bc->BackSliderBlue->value(), bc->defaultBackColor.b);
}

TEST_F(Settings, TheBackgroundChoiceShowsOnePicture) {
    struct Case {
        int which;
        bool first, second, third;
    };
    // Numbers 1 and 2 have a picture of their own; the others tried here, 0 and 7 as well as 3,
    // show the third. The number itself is kept as given, so 7 stays 7 in backgroundSelected.
    for (const Case c :
         {Case{1, true, false, false}, Case{2, false, true, false}, Case{3, false, false, true},
          Case{0, false, false, true}, Case{7, false, false, true}}) {
        bc->ChangeBackgrounds(c.which);
        EXPECT_EQ(bc->backgroundSelected, c.which);
        EXPECT_EQ(bc->FirstBackground->activeSelf(), c.first) << c.which;
        EXPECT_EQ(bc->SecondBackground->activeSelf(), c.second) << c.which;
        EXPECT_EQ(bc->ThirdBackground->activeSelf(), c.third) << c.which;
    }
    OpenLevelSettings();
    Click(std::string(names::kBackgroundBtnPrefix) + "2");
    EXPECT_EQ(bc->backgroundSelected, 2);
    EXPECT_TRUE(bc->SecondBackground->activeSelf());
}

// ---------------------------------------------------------------- the level's length

TEST_F(Settings, TheFinishMovesToTheMarkerOnlyForALevelLongerThanFifty) {
    // With a length of 100 the slider's fraction reads directly as a height: 0.5 puts the marker
    // at 50 and 0.6 at 60.
    bc->levelSize = 100.0f;
    Click(names::kStartPointBtn);
    ASSERT_TRUE(Shown(names::kStartPnl));
    bc->movePlayerSlider->SetValue(0.5f);
    EXPECT_FLOAT_EQ(Marker().y, 50.0f);
    Click(names::kFinishHereBtn);
    EXPECT_TRUE(Shown(names::kLengthFailPnl)) << "50 is not longer than 50";
    // A refused length changes nothing: neither the level's size nor the marker moves.
    EXPECT_EQ(bc->levelSize, 100.0f);
    EXPECT_FLOAT_EQ(Marker().y, 50.0f);
    Click(names::kLengthFailOkBtn);

    bc->movePlayerSlider->SetValue(0.6f);
    Click(names::kFinishHereBtn);
    EXPECT_FALSE(Shown(names::kLengthFailPnl));
    EXPECT_FLOAT_EQ(bc->levelSize, 60.0f);
    EXPECT_FLOAT_EQ(Marker().y, 60.0f);
    // The slider is a fraction of the length. Once the length shrinks from 100 to 60, the marker
    // at 60 stands at the very end, so the slider has to go from 0.6 to 1.
    EXPECT_EQ(bc->movePlayerSlider->value(), 1.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(bc->finishLine->transform()->position().y, 60.0f) << "the finish line follows";

    // Back to the whole music: the marker goes to the finish line.
    Click(names::kFullLengthBtn);
    EXPECT_EQ(bc->levelSize, bc->ogLevelSize);
    EXPECT_FLOAT_EQ(Marker().y, bc->ogLevelSize);
    Frames(1);
    EXPECT_FLOAT_EQ(bc->finishLine->transform()->position().y, bc->ogLevelSize);
}

// ---------------------------------------------------------------- the start marker

TEST_F(Settings, TheMarkerMovesUpAndTheViewFollows) {
    Click(names::kStartPointBtn);
    EXPECT_FALSE(Shown(names::kPaletteDrawer)) << "the palette makes way for the marker";
    ui::DragSlider(names::kStartHeightSlider, 0.25f);
    EXPECT_NEAR(Marker().y, bc->levelSize * 0.25f, bc->levelSize * 0.01f);
    EXPECT_FLOAT_EQ(View().y, Marker().y + 6.0f);
    const float before = bc->movePlayerSlider->value();
    Click(names::kStartUpBtn);
    // One step is 0.01 of the slider, a hundredth of the level's length, so the distance in units
    // grows with the level.
    EXPECT_FLOAT_EQ(bc->movePlayerSlider->value(), before + 0.01f);
    EXPECT_FLOAT_EQ(Marker().y, bc->levelSize * bc->movePlayerSlider->value());
    Click(names::kStartDownBtn);
    Click(names::kStartDownBtn);
    // One step up and two down end one step below the start.
    EXPECT_FLOAT_EQ(bc->movePlayerSlider->value(), before - 0.01f);
}

TEST_F(Settings, ASidewaysDragMovesTheMarkerFromWhereItBegan) {
    // Each drag starts from where the last one left the marker; the slider springs back.
    Click(names::kStartPointBtn);
    ui::DragSlider(names::kStartSidewaysSlider, 10.0f);
    Frames(1);
    EXPECT_NEAR(Marker().x, 10.0f, 0.5f);
    EXPECT_EQ(bc->movePlayerSliderHorizontal->value(), 0.0f);
    const float afterFirst = Marker().x;
    ui::DragSlider(names::kStartSidewaysSlider, -4.0f);
    Frames(1);
    // The slider's value is an offset from the drag's start, not a position: after a first drag to
    // about 10, dragging to -4 ends near 6.
    EXPECT_NEAR(Marker().x, afterFirst - 4.0f, 0.5f);
    EXPECT_FLOAT_EQ(View().x, Marker().x);
    Click(names::kStartCentreBtn);
    EXPECT_EQ(Marker().x, 0.0f);
    // Centring changes x only; the height still matches the height slider.
    EXPECT_FLOAT_EQ(Marker().y, bc->levelSize * bc->movePlayerSlider->value());
}

TEST_F(Settings, AMarkerPushedPastTheEdgeComesBackInside) {
    // A drag from 140 that reaches 150 puts the marker one unit left of where the drag began.
    bc->playerHolder->transform()->SetPosition({140.0f, 20.0f, 0.0f});
    // Records 140 as the start of the drag; the slider's offset is added to this and not to the
    // current position.
    bc->StartChangeXPos();
    // Set without notifying, so the marker moves only through the two explicit calls below.
    bc->movePlayerSliderHorizontal->SetValueWithoutNotify(10.0f);
    bc->MovePlayerPosHorizontal();
    EXPECT_FLOAT_EQ(Marker().x, 150.0f);
    // Same slider value, different result: the first call found the marker inside at 140 and moved
    // it to 140 + 10. This one finds it at 150, past the edge, ignores the offset and puts it at
    // 140 - 1.
    bc->MovePlayerPosHorizontal();
    EXPECT_FLOAT_EQ(Marker().x, 139.0f);
    EXPECT_FLOAT_EQ(Marker().y, 20.0f);

    // Released past the edge: the same push back; released inside: the marker stays.
    bc->playerHolder->transform()->SetPosition({-150.0f, 20.0f, 0.0f});
    // Stands in for the start of a drag. On the left side the push goes the other way, towards the
    // centre: -142 + 1 = -141.
    bc->lastXPos = -142.0f;
    bc->SliderHoriBackToZero();
    EXPECT_FLOAT_EQ(Marker().x, -141.0f);
    EXPECT_EQ(bc->movePlayerSliderHorizontal->value(), 0.0f);
    bc->playerHolder->transform()->SetPosition({12.0f, 20.0f, 0.0f});
    bc->SliderHoriBackToZero();
    EXPECT_FLOAT_EQ(Marker().x, 12.0f);
}

TEST(EditorRules, TheSettingsRules) {
    using namespace vantorra::editor_rules;
    EXPECT_EQ(RotateMagnitudeOf("500"), 360.0f);
    EXPECT_EQ(RotateMagnitudeOf("-720"), -360.0f);
    // Surrounding spaces are ignored and a comma counts as the decimal point.
    EXPECT_EQ(RotateMagnitudeOf(" 12,5 "), 12.5f);
    EXPECT_FALSE(RotateMagnitudeOf("").has_value());
    // Too large for a float, so there is no result at all, rather than a value limited to 360.
    EXPECT_FALSE(RotateMagnitudeOf("1e99").has_value());
    EXPECT_EQ(DifficultyOf(std::numeric_limits<float>::quiet_NaN()), 0);
    // The lower end is reached exactly, because -2^31 has an exact float, unlike the upper limit.
    EXPECT_EQ(DifficultyOf(-1e12f), std::numeric_limits<int32_t>::min());
    // 100 * 0.5 is 50, and a length must exceed 50; no result means that the finish stays where it
    // is.
    EXPECT_FALSE(NewLevelLength(100.0f, 0.5f).has_value());
    EXPECT_FLOAT_EQ(NewLevelLength(100.0f, 0.6f).value_or(0.0f), 60.0f);
    EXPECT_FALSE(NewLevelLength(0.0f, 1.0f).has_value());
    // The arguments are the marker's current x, the x where the drag began and the slider's
    // offset. Inside the edges the result is start plus offset, 5 - 3 = 2, whatever the current x.
    EXPECT_EQ(MarkerDragX(0.0f, 5.0f, -3.0f), 2.0f);
    // At -147 the marker counts as past the edge, so the offset of -9 is ignored and the result is
    // the start moved one unit inwards.
    EXPECT_EQ(MarkerDragX(-147.0f, -140.0f, -9.0f), -139.0f);
    EXPECT_EQ(MarkerDragX(147.0f, 140.0f, 9.0f), 139.0f);
    // 146.9 is still inside, and no result means that the marker stays where it was released.
    EXPECT_FALSE(MarkerReleaseX(146.9f, 140.0f).has_value());
}

}  // namespace
}  // namespace editor_test
