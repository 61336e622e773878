// The level's own settings in the editor's canvas: the level settings card (name, author,
// comment, difficulty, base colour, background picture) and the start point panel over the palette
// (the start marker's height and sideways place, the level's length, the music test and test play
// from the marker).
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "content/editor_scene.h"
#include "editor/building_creator.h"
#include "editor_scene_ui.h"
#include "editor_ui_kit.h"
#include "engine/art.h"
#include "engine/game_object.h"
#include "engine/render.h"
#include "engine/ui.h"

namespace vantorra::content::editor_canvas {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using namespace editor_ui;
namespace names = editor_scene;

namespace {

constexpr float kDifficultyMax = 10.0f;
constexpr float kMarkerStep = 0.01f;    // of the level's length per press of a step button
constexpr float kSidewaysSpan = 30.0f;  // a sideways drag moves the marker this far either way
constexpr float kStartPanelHeight = 640.0f;
constexpr Color kOpaqueCard{0.03f, 0.02f, 0.09f, 0.98f};
constexpr const char* kFlagArt = "icon_flag";

// Indexed together with the slider names, methods and Refs in BuildBaseColourRows, so the order
// must stay red, green, blue.
const Color kChannels[3] = {{1.0f, 0.3f, 0.35f, 1.0f}, {0.3f, 1.0f, 0.5f, 1.0f}, {0.35f, 0.55f, 1.0f, 1.0f}};

// The readouts call this every frame, so it writes just when the text differs. A label that is
// gone is skipped.
void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get(); t && t->text != text) t->text = text;
}

// Rounds to a whole number, so 12.7 gives "13". snprintf cuts a text longer than 31 characters
// instead of overrunning the buffer.
std::string Units(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
    return text;
}

// A caption on the left of a card row.
void RowCaption(GameObject* card, const std::string& name, const char* caption, float y) {
    // The rectangle reads anchor, size, position, pivot. It hangs from the card's top left, so y
    // is negative and counts down from the top edge. The caption spans x 50 to 300, where the
    // fields and the difficulty slider begin.
    Caption(name + "Caption", card, caption, 32.0f, kDim,
            {{0.0f, 1.0f}, {250.0f, 70.0f}, {50.0f, y}, {0.0f, 0.5f}}, engine::TextAnchor::MiddleLeft);
}

engine::InputField* TextRow(GameObject* card, const std::string& name, const char* caption, float y,
                            const std::string& placeholder) {
    RowCaption(card, name, caption, y);
    engine::InputField* field =
        MakeField(name, card, {{0.0f, 1.0f}, {580.0f, 90.0f}, {300.0f, y}, {0.0f, 0.5f}}, placeholder);
    // The default, kept by the name and author rows; BuildHeaderRows raises it to 80 for the
    // comment.
    field->characterLimit = 40;
    return field;
}

// ---------------------------------------------------------------- the level settings card

void BuildHeaderRows(BuildingCreator& bc, GameObject* card) {
    engine::InputField* name = TextRow(card, names::kLevelNameField, "NAME", -200.0f, "the level's name");
    name->onValueChanged.AddListener(&bc, &BuildingCreator::ChangeLvlName);
    bc.lvlNameField = name;
    engine::InputField* author = TextRow(card, names::kUserNameField, "AUTHOR", -310.0f, "your name");
    author->onValueChanged.AddListener(&bc, &BuildingCreator::ChangeUserName);
    bc.userNameField = author;
    // The field's text component goes to bc along with the field itself. The comment row does the
    // same, while the name row hands over the field alone.
    bc.userNameTxt = author->textComponent;
    engine::InputField* comment = TextRow(card, names::kCommentField, "COMMENT", -420.0f, "a line about it");
    comment->characterLimit = 80;
    comment->onValueChanged.AddListener(&bc, &BuildingCreator::ChangeComment);
    bc.commentField = comment;
    bc.lvlCommentTxt = comment->textComponent;

    RowCaption(card, "Difficulty", "DIFFICULTY", -530.0f);
    engine::Slider* difficulty = MakeSlider(names::kDifficultySlider, card,
                                            {{0.0f, 1.0f}, {460.0f, 56.0f}, {300.0f, -530.0f}, {0.0f, 0.5f}},
                                            0.0f, kDifficultyMax, kGold);
    // Leaves eleven settings, 0 to 10.
    difficulty->wholeNumbers = true;
    difficulty->onValueChanged.AddListener(&bc, &BuildingCreator::ChangeDifficulty);
    bc.DifficultySlider = difficulty;
    // Starts at the slider's minimum. Nothing here ties the label to the slider, so bc needs the
    // label to show a new value.
    bc.diffText = Caption("DiffTxt", card, "0", 48.0f, kGold,
                          {{1.0f, 1.0f}, {90.0f, 70.0f}, {-50.0f, -530.0f}, {1.0f, 0.5f}},
                          engine::TextAnchor::MiddleRight);
}

// Builds a swatch, a reset button and three channel sliders from 0 to 1. The sliders don't feed
// the swatch: it copies the background sprite's colour each frame, so it follows that colour
// whoever changes it.
void BuildBaseColourRows(BuildingCreator& bc, GameObject* card) {
    RowCaption(card, "BaseColour", "BASE COLOUR", -650.0f);
    // The swatch shows the level's colour undimmed by the veil behind the card.
    GameObject* swatch =
        Node("BaseColourSwatch", card, {{0.0f, 1.0f}, {220.0f, 70.0f}, {300.0f, -650.0f}, {0.0f, 0.5f}});
    engine::Image* swatchImage = Paint(swatch, "button", Color::white(), true);
    engine::Ref<engine::Image> shownSwatch(swatchImage);
    // Read once, at build time: bc.backgroundColor has to be set before the card is built, or the
    // swatch stays white. BuildEditorScene keeps that order by calling WireRig before
    // BuildEditorCanvas.
    engine::Ref<engine::SpriteRenderer> background = bc.backgroundColor;
    EveryFrame(swatch, [shownSwatch, background] {
        engine::Image* image = shownSwatch.get();
        // Alpha is forced to 1, so a see-through background still gives a solid swatch.
        if (const engine::SpriteRenderer* back = background.get(); image && back)
            image->color = {back->color.r, back->color.g, back->color.b, 1.0f};
    });
    MakeButton(names::kBackColorResetBtn, card,
               {{1.0f, 1.0f}, {300.0f, 80.0f}, {-50.0f, -650.0f}, {1.0f, 0.5f}},
               ButtonLook("icon_retry", "RESET", 34.0f))
        ->onClick.AddListener(&bc, &BuildingCreator::ReturnBackColorDefault);
    const char* sliderNames[3] = {names::kBackRedSlider, names::kBackGreenSlider, names::kBackBlueSlider};
    // Entry i of the names, methods and Refs belongs to one channel. The sliders sit 70 apart, at
    // y -745, -815 and -885.
    void (BuildingCreator::*ops[3])(float) = {&BuildingCreator::ChangeBackColorRed,
                                              &BuildingCreator::ChangeBackColorGreen,
                                              &BuildingCreator::ChangeBackColorBlue};
    engine::Ref<engine::Slider>* sliders[3] = {&bc.BackSliderRed, &bc.BackSliderGreen, &bc.BackSliderBlue};
    for (int i = 0; i < 3; ++i) {
        engine::Slider* slider =
            MakeSlider(sliderNames[i], card,
                       {{0.5f, 1.0f}, {780.0f, 48.0f}, {0.0f, -745.0f - 70.0f * static_cast<float>(i)}}, 0.0f,
                       1.0f, kChannels[i]);
        slider->onValueChanged.AddListener(&bc, ops[i]);
        *sliders[i] = slider;
    }
}

// The buttons are numbered 1 to 3, and ChangeBackgrounds is bound with that number, while the art
// and caption arrays count from 0. Neighbours are 265 apart, so x is -265, 0 and 265.
void BuildBackgroundRow(BuildingCreator& bc, GameObject* card) {
    RowCaption(card, "Background", "BACKGROUND", -1000.0f);
    const char* art[3] = {"parallax_stars", "parallax_diamonds", "parallax_rings"};
    const char* captions[3] = {"STARS", "DIAMONDS", "RINGS"};
    GameObject* frame = Node("BackgroundChoiceFrame", card, {{0.5f, 1.0f}, {250.0f, 190.0f}});
    // The frame lies over the chosen button once ToFront has run; as a raycast target it would
    // swallow that button's clicks. At 250 by 190 it stands out 10 on each side of a 230 by 170
    // button.
    Paint(frame, "panel_outline", kGold, true)->raycastTarget = false;
    for (int which = 1; which <= 3; ++which) {
        const float x = -265.0f + 265.0f * static_cast<float>(which - 1);
        engine::Button* choice = MakeButton(names::kBackgroundBtnPrefix + std::to_string(which), card,
                                            {{0.5f, 1.0f}, {230.0f, 170.0f}, {x, -1130.0f}},
                                            ButtonLook(art[which - 1], captions[which - 1], 30.0f));
        choice->onClick.AddListener(&bc, &BuildingCreator::ChangeBackgrounds, which);
    }
    // The frame sits on the background the level shows (any choice but 1 and 2 shows the third).
    engine::Ref<BuildingCreator> creator(&bc);
    engine::Ref<GameObject> shownFrame(frame);
    EveryFrame(frame->transform()->parent()->gameObject(), [creator, shownFrame] {
        const BuildingCreator* c = creator.get();
        GameObject* f = shownFrame.get();
        if (!c || !f) return;
        // The position below uses the same formula as the buttons, so the two must change
        // together. A stored 0, for example, counts as 3 and puts the frame at x 265.
        const int which =
            c->backgroundSelected == 1 || c->backgroundSelected == 2 ? c->backgroundSelected : 3;
        RectOf(f)->anchoredPosition = {-265.0f + 265.0f * static_cast<float>(which - 1), -1130.0f};
    });
    // The frame was made before the buttons, which would otherwise draw over it.
    ToFront(frame);
}

// ---------------------------------------------------------------- the start point panel

void RegisterFlagArt() {
    engine::ArtCatalogue& catalogue = engine::ArtCatalogue::Instance();
    // The catalogue is shared, so a second build of the panel finds the flag already there.
    if (catalogue.Has(kFlagArt)) return;
    engine::ArtDefinition art;
    art.key = kFlagArt;
    art.draw = [](engine::ArtCanvas& c) {
        const Color ink = Color::white();
        // The pole is given by centre and half size, so it covers x 0.26 to 0.34 and y 0.14 to
        // 0.86. The triangle after it starts at the pole's right edge, x 0.34, and the foot is
        // centred on its lower end, y 0.14. Move one and the others must follow.
        c.Fill(
            [](Vector2 p) {
                return engine::sdf::RoundedBox(p, {0.3f, 0.5f}, {0.04f, 0.36f}, 0.03f);
            },
            ink);
        c.Fill(
            [](Vector2 p) {
                return engine::sdf::Triangle(p, {0.34f, 0.86f}, {0.84f, 0.7f}, {0.34f, 0.52f});
            },
            ink);
        c.Fill(
            [](Vector2 p) {
                return engine::sdf::RoundedBox(p, {0.3f, 0.14f}, {0.16f, 0.035f}, 0.03f);
            },
            ink);
    };
    catalogue.Register(std::move(art));
}

// The sideways slider springs back to the middle when the finger lifts: each drag moves the marker
// from where the last one left it. The drag's start is its first move.
void BindSidewaysDrag(BuildingCreator& bc, engine::Slider* slider) {
    // Shared by both callbacks, since each keeps its own copy of what it captures: the listener
    // sets the flag and the per-frame check clears it.
    auto dragging = std::make_shared<bool>(false);
    engine::Ref<BuildingCreator> creator(&bc);
    slider->onValueChanged.AddListener([creator, dragging](float) {
        BuildingCreator* c = creator.get();
        if (!c) return;
        if (!*dragging) {
            *dragging = true;
            // Runs once per drag, before the first MovePlayerPosHorizontal; later changes in the
            // same drag go straight to the move.
            c->StartChangeXPos();
        }
        c->MovePlayerPosHorizontal();
    });
    engine::Ref<engine::Slider> watched(slider);
    EveryFrame(slider->gameObject(), [creator, dragging, watched] {
        const engine::Slider* s = watched.get();
        BuildingCreator* c = creator.get();
        // The drag ends in the first frame that finds the flag set and the slider no longer
        // pressed. A press that changes no value doesn't set the flag, so nothing is called when
        // it lifts.
        if (!s || !c || !*dragging || s->isPressed()) return;
        *dragging = false;
        c->SliderHoriBackToZero();
    });
}

// Installs a per-frame refresh of the three labels from the marker's position and bc.levelSize.
// Polling keeps them right whichever control moved the marker. Without a creator or a marker the
// last texts stay.
void BuildStartReadouts(BuildingCreator& bc, GameObject* panel, engine::Text* height, engine::Text* sideways,
                        engine::Text* length) {
    engine::Ref<BuildingCreator> creator(&bc);
    engine::Ref<engine::Text> heightLabel(height), sidewaysLabel(sideways), lengthLabel(length);
    EveryFrame(panel, [creator, heightLabel, sidewaysLabel, lengthLabel] {
        const BuildingCreator* c = creator.get();
        const GameObject* marker = c ? c->playerHolder.get() : nullptr;
        if (!marker) return;
        const engine::Vector3 at = marker->transform()->position();
        const float speed = c->ForwardSpeed();
        // Distance over forward speed gives seconds: at speed 10 a height of 150 is 15 seconds in.
        // A speed of 0 or less gives "-" and avoids the division.
        auto clock = [speed](float y) { return speed > 0.0f ? ClockText(y / speed) : std::string("-"); };
        SetText(heightLabel, Units(at.y) + "  at " + clock(at.y));
        SetText(sidewaysLabel, Units(at.x));
        SetText(lengthLabel, Units(c->levelSize) + "  " + clock(c->levelSize));
    });
}

}  // namespace

GameObject* BuildLevelSettings(BuildingCreator& bc, GameObject* root) {
    // Modal sets this through its parameter. The panel it returns is what gets shown or hidden;
    // the card is what the rows are placed on.
    GameObject* card = nullptr;
    GameObject* panel = Modal(names::kLevelSettingsPnl, root, {960.0f, 1420.0f}, card, 0.45f);
    card->GetComponent<engine::Image>()->color = kOpaqueCard;
    Caption("LevelSettingsTitle", card, "LEVEL SETTINGS", 64.0f, kAccent,
            {{0.5f, 1.0f}, {800.0f, 100.0f}, {0.0f, -90.0f}});
    BuildHeaderRows(bc, card);
    BuildBaseColourRows(bc, card);
    BuildBackgroundRow(bc, card);
    // Anchored to the card's bottom edge, unlike the rows, so it stays at the bottom if the card
    // is made taller.
    MakeButton(names::kLevelSettingsDoneBtn, card, {{0.5f, 0.0f}, {420.0f, 120.0f}, {0.0f, 95.0f}},
               ButtonLook("icon_check", "DONE", 40.0f, kButtonHot))
        ->onClick.AddListener(ToggleOf(panel));
    panel->SetActive(false);
    return panel;
}

// Has to be built before the start panel, which takes the result and binds it to the FINISH HERE
// button.
GameObject* BuildLengthFailPanel(GameObject* root) {
    GameObject* card = nullptr;
    GameObject* panel = Modal(names::kLengthFailPnl, root, {860.0f, 600.0f}, card);
    Caption("LengthFailTitle", card, "TOO SHORT", 60.0f, kWarn,
            {{0.5f, 1.0f}, {760.0f, 90.0f}, {0.0f, -100.0f}});
    Caption("LengthFailTxt", card,
            "A level is longer than 50. Move the start point higher, then set the finish there.", 40.0f,
            kText, {{0.5f, 0.5f}, {740.0f, 180.0f}, {0.0f, 20.0f}});
    MakeButton(names::kLengthFailOkBtn, card, {{0.5f, 0.0f}, {360.0f, 120.0f}, {0.0f, 95.0f}},
               ButtonLook("icon_check", "OK"))
        ->onClick.AddListener(ToggleOf(panel));
    panel->SetActive(false);
    return panel;
}

// Builds the panel hidden. It stores the two sliders in bc and binds the controls; moving the
// marker and the finish line is left to the BuildingCreator methods behind them.
GameObject* BuildStartPanel(BuildingCreator& bc, GameObject* overlay, GameObject* lengthFail) {
    // Registers the art that the CENTRE button further down refers to by key.
    RegisterFlagArt();
    // Under the status strip, so the marker stays in view below it (the view keeps 6 units above
    // the marker).
    GameObject* panel = Card(names::kStartPnl, overlay,
                             {{0.5f, 1.0f}, {1044.0f, kStartPanelHeight}, {0.0f, -88.0f}, {0.5f, 1.0f}});
    panel->GetComponent<engine::Image>()->color = kOpaqueCard;
    Caption("StartTitle", panel, "START POINT", 44.0f, kAccent,
            {{0.0f, 1.0f}, {600.0f, 80.0f}, {40.0f, -55.0f}, {0.0f, 0.5f}}, engine::TextAnchor::MiddleLeft);
    MakeButton(names::kStartCloseBtn, panel, {{1.0f, 1.0f}, {90.0f, 90.0f}, {-20.0f, -12.0f}, {1.0f, 1.0f}},
               ButtonLook("icon_close", {}))
        ->onClick.AddListener(ToggleOf(panel));

    // Height: a fraction of the level's length, with fine steps either way.
    auto caption = [panel](const std::string& name, const char* text, float y) {
        Caption(name + "Caption", panel, text, 30.0f, kDim,
                {{0.0f, 1.0f}, {200.0f, 50.0f}, {40.0f, y}, {0.0f, 0.5f}}, engine::TextAnchor::MiddleLeft);
        // This empty label is what the caller gets, not the caption; BuildStartReadouts fills it
        // each frame.
        return Caption(name + "Txt", panel, "", 34.0f, kText,
                       {{0.0f, 1.0f}, {220.0f, 50.0f}, {212.0f, y}, {0.0f, 0.5f}},
                       engine::TextAnchor::MiddleLeft);
    };
    engine::Text* height = caption("StartHeight", "HEIGHT", -125.0f);
    // The step is bound to the click, negative here and positive on the other side, so one method
    // serves both buttons.
    MakeButton(names::kStartDownBtn, panel, {{0.0f, 1.0f}, {100.0f, 84.0f}, {40.0f, -195.0f}, {0.0f, 0.5f}},
               ButtonLook("icon_minus", {}))
        ->onClick.AddListener(&bc, &BuildingCreator::ChangeMoverPlayerSlider, -kMarkerStep);
    // Runs from 0 to 1 whatever the level's length. Its 760 units just fit the 1044 wide panel
    // between the step buttons: it covers 142 to 902, while the left button ends at 140 and the
    // right one starts at 904.
    engine::Slider* vertical =
        MakeSlider(names::kStartHeightSlider, panel, {{0.5f, 1.0f}, {760.0f, 60.0f}, {0.0f, -195.0f}}, 0.0f,
                   1.0f, kAccent);
    vertical->onValueChanged.AddListener(&bc, &BuildingCreator::MovePlayerPos);
    bc.movePlayerSlider = vertical;
    MakeButton(names::kStartUpBtn, panel, {{1.0f, 1.0f}, {100.0f, 84.0f}, {-40.0f, -195.0f}, {1.0f, 0.5f}},
               ButtonLook("icon_plus", {}))
        ->onClick.AddListener(&bc, &BuildingCreator::ChangeMoverPlayerSlider, kMarkerStep);

    // Sideways: a drag from the middle.
    engine::Text* sideways = caption("StartSideways", "SIDEWAYS", -270.0f);
    engine::Slider* horizontal = MakeSlider(names::kStartSidewaysSlider, panel,
                                            {{0.0f, 1.0f}, {680.0f, 60.0f}, {40.0f, -340.0f}, {0.0f, 0.5f}},
                                            -kSidewaysSpan, kSidewaysSpan, kGold);
    // Set before the listener is attached and without notifying: a reported change would be taken
    // for the start of a drag.
    horizontal->SetValueWithoutNotify(0.0f);
    BindSidewaysDrag(bc, horizontal);
    bc.movePlayerSliderHorizontal = horizontal;
    MakeButton(names::kStartCentreBtn, panel,
               {{1.0f, 1.0f}, {250.0f, 84.0f}, {-40.0f, -340.0f}, {1.0f, 0.5f}},
               ButtonLook(kFlagArt, "CENTRE", 32.0f))
        ->onClick.AddListener(&bc, &BuildingCreator::PositionXBackToDefault);

    // The level's length: the finish line moves to the marker, or back to the end of the music.
    engine::Text* length = caption("Length", "LENGTH", -430.0f);
    // The failure panel goes along as a bound argument, so SetNewFinishPosition has it at hand.
    // Both length buttons hang from the right edge: this one ends 330 from it and the next spans
    // 320 to 40, which leaves a gap of 10.
    MakeButton(names::kFinishHereBtn, panel,
               {{1.0f, 1.0f}, {280.0f, 84.0f}, {-330.0f, -430.0f}, {1.0f, 0.5f}},
               ButtonLook("icon_download", "FINISH HERE", 28.0f))
        ->onClick.AddListener(&bc, &BuildingCreator::SetNewFinishPosition, lengthFail);
    MakeButton(names::kFullLengthBtn, panel, {{1.0f, 1.0f}, {280.0f, 84.0f}, {-40.0f, -430.0f}, {1.0f, 0.5f}},
               ButtonLook("icon_retry", "WHOLE MUSIC", 28.0f))
        ->onClick.AddListener(&bc, &BuildingCreator::ReturnLevelSizetoDefault);

    // From the marker: the music test and test play.
    MakeButton(names::kMusicTestBtn, panel, {{0.0f, 0.0f}, {470.0f, 100.0f}, {40.0f, 28.0f}, {0.0f, 0.0f}},
               ButtonLook("icon_music", "MUSIC TEST", 36.0f))
        ->onClick.AddListener(&bc, &BuildingCreator::TestPlayMusic);
    // Mirrors the music test button from the right edge: twice 470 plus a margin of 40 at either
    // side leaves 24 between them.
    MakeButton(names::kPlayFromHereBtn, panel,
               {{1.0f, 0.0f}, {470.0f, 100.0f}, {-40.0f, 28.0f}, {1.0f, 0.0f}},
               ButtonLook("icon_play", "TEST PLAY", 36.0f, kButtonHot))
        ->onClick.AddListener(&bc, &BuildingCreator::TestPlayGame);

    // The three labels have to exist by now. The callback keeps Refs to them and to the creator,
    // so it can tell when one is gone.
    BuildStartReadouts(bc, panel, height, sideways, length);
    panel->SetActive(false);
    return panel;
}

// Returns a click handler that flips the start panel. The overlay is searched once, here, so the
// drawer and its button must already be under it; one that isn't found is skipped when the handler
// runs.
std::function<void()> OpenStartPanel(GameObject* startPanel, GameObject* buildOverlay) {
    // The palette drawer would hide the marker: opening the panel closes it (its button opens it
    // again).
    engine::Ref<GameObject> panel(startPanel);
    engine::Transform* drawer = buildOverlay->transform()->Find(names::kPaletteDrawer);
    engine::Transform* open = buildOverlay->transform()->Find(names::kPaletteToggleBtn);
    engine::Ref<GameObject> drawerObject(drawer ? drawer->gameObject() : nullptr);
    engine::Ref<GameObject> openButton(open ? open->gameObject() : nullptr);
    return [panel, drawerObject, openButton] {
        GameObject* p = panel.get();
        if (!p) return;
        // A second press closes the panel again but doesn't bring the drawer back.
        p->SetActive(!p->activeSelf());
        GameObject* d = drawerObject.get();
        // Checked after the flip, so it acts on opening alone. The drawer's button is shown just
        // when the drawer was closed here; otherwise its state is left as it was.
        if (p->activeSelf() && d && d->activeSelf()) {
            d->SetActive(false);
            if (GameObject* o = openButton.get()) o->SetActive(true);
        }
    };
}

}  // namespace vantorra::content::editor_canvas
