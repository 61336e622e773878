// The build overlay's tools: the left tool column (drawing mode, erase, deselect, group switch,
// layer choice, brush, duplicate), the status strip, the brush and layer panels, and the object
// settings cards shown for the selected placed object.
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "content/editor_scene.h"
#include "editor/building_creator.h"
#include "editor_scene_ui.h"
#include "editor_ui_kit.h"
#include "engine/game_object.h"
#include "engine/ui.h"

namespace vantorra::content::editor_canvas {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using namespace editor_ui;
namespace names = editor_scene;

namespace {

// Tools are 128 high on a 140 step, which leaves 12 between neighbours; change the size and the
// step together.
constexpr float kToolSize = 128.0f;
constexpr float kToolStep = 140.0f;
constexpr float kToolTop = -96.0f;    // below the status strip
constexpr float kPanelLeft = 172.0f;  // panels open beside the tool column
constexpr float kZoomStep = 3.0f;     // orthographic size per press of a zoom button

// Anchor and pivot are both the top left corner, so the position is the button's own top left.
// Index 0 lands at y -96, 16 below the 80 high strip; index 6 lands at -96 - 140 * 6 = -936.
Place ToolPlace(int index) {
    return {{0.0f, 1.0f},
            {kToolSize, kToolSize},
            {18.0f, kToolTop - kToolStep * static_cast<float>(index)},
            {0.0f, 1.0f}};
}

// The index is a slot in the column, not an order of creation: two tools given the same index
// would cover each other.
engine::Button* Tool(const std::string& name, GameObject* column, int index, const char* icon,
                     const char* caption) {
    return MakeButton(name, column, ToolPlace(index), ButtonLook(icon, caption, 26.0f));
}

// Fills two of the builder's references, the layer name label and the brush mark, so the builder
// can change them later without searching the canvas by name.
void BuildStatusStrip(BuildingCreator& bc, GameObject* overlay) {
    GameObject* strip = Band("StatusStrip", overlay, 1.0f, 80.0f);
    // The strip is only a backdrop. With its raycast target off, a press on its bare area is not
    // caught by the image.
    Paint(strip, nullptr, Color{0.02f, 0.01f, 0.06f, 0.7f})->raycastTarget = false;
    Caption("LayerCaption", strip, "LAYER", 28.0f, kDim,
            {{0.0f, 0.5f}, {120.0f, 60.0f}, {24.0f, 0.0f}, {0.0f, 0.5f}}, engine::TextAnchor::MiddleLeft);
    bc.layerSelectedText = Caption(names::kLayerSelectedTxt, strip, "NormalLayer", 34.0f, kText,
                                   {{0.0f, 0.5f}, {330.0f, 60.0f}, {140.0f, 0.0f}, {0.0f, 0.5f}},
                                   engine::TextAnchor::MiddleLeft);
    // The tick and its text share this parent, so the one reference kept in selectIcon reaches
    // both. The pivot is at the right edge, which keeps the pair 24 from the screen's side at any
    // width.
    GameObject* selected =
        Node("SelectIcon", strip, {{1.0f, 0.5f}, {300.0f, 60.0f}, {-24.0f, 0.0f}, {1.0f, 0.5f}});
    Paint(Node("SelectDot", selected, {{0.0f, 0.5f}, {44.0f, 44.0f}, {22.0f, 0.0f}}), "icon_check", kAccent)
        ->raycastTarget = false;
    Caption("SelectTxt", selected, "BRUSH READY", 30.0f, kAccent,
            {{0.0f, 0.5f}, {240.0f, 60.0f}, {170.0f, 0.0f}}, engine::TextAnchor::MiddleLeft);
    bc.selectIcon = selected;
    // Hiding the layer a stroke lands in, and stepping through the layer choice.
    MakeButton(names::kHideLayerBtn, strip, {{0.0f, 0.5f}, {110.0f, 64.0f}, {470.0f, 0.0f}, {0.0f, 0.5f}},
               ButtonLook(nullptr, "EYE", 24.0f))
        ->onClick.AddListener(&bc, &BuildingCreator::ToggleTargetLayerShown);
    // Starts at 590 because the EYE button spans 470 to 580; widening either button means moving
    // this one.
    MakeButton(names::kNextLayerBtn, strip, {{0.0f, 0.5f}, {110.0f, 64.0f}, {590.0f, 0.0f}, {0.0f, 0.5f}},
               ButtonLook(nullptr, "NEXT", 24.0f))
        ->onClick.AddListener(&bc, &BuildingCreator::CycleLayerSelected);
}

// One typed brush value: a caption, the field and the value the brush holds.
void BrushValue(BuildingCreator& bc, GameObject* card, const char* fieldName, const char* caption, float row,
                void (BuildingCreator::*change)(const std::string&), engine::Ref<engine::Text>& shown,
                const char* placeholder) {
    // Rows count down from the top of the card: row 0 is at -300 and row 4 at -700, which still
    // clears the colour caption at -790. A sixth row would run into the colour block.
    const float y = -300.0f - row * 100.0f;
    Caption(std::string(fieldName) + "Caption", card, caption, 30.0f, kDim,
            {{0.0f, 1.0f}, {170.0f, 80.0f}, {36.0f, y}, {0.0f, 0.5f}}, engine::TextAnchor::MiddleLeft);
    // The placeholder only shows the user a range such as 0.1-10. No limit is applied here; the
    // change method receives the typed text as a string.
    engine::InputField* field =
        MakeField(fieldName, card, {{0.0f, 1.0f}, {240.0f, 80.0f}, {210.0f, y}, {0.0f, 0.5f}}, placeholder);
    field->contentType = engine::InputField::ContentType::DecimalNumber;
    // Bound to the end of the edit rather than to each keystroke, so a half typed number such as
    // "-" or "1." is not passed on while the user is still typing.
    field->onEndEdit.AddListener(&bc, change);
    // The parameter refers to a member of the builder, so this assignment hands the builder its
    // label. The label is apart from the input field and starts blank, because the value is not
    // known here.
    shown =
        Caption(std::string(fieldName) + "Value", card, "", 36.0f, kAccent,
                {{0.0f, 1.0f}, {130.0f, 80.0f}, {470.0f, y}, {0.0f, 0.5f}}, engine::TextAnchor::MiddleLeft);
}

// The panel is built in full, then hidden and returned; BuildTools needs the pointer to wire the
// BRUSH tool and to bring the panel to the front. The typed values, the arrow and the sliders are
// reached later through the builder's references.
GameObject* BuildBrushPanel(BuildingCreator& bc, GameObject* overlay) {
    GameObject* card = Card(names::kBrushPnl, overlay,
                            {{0.0f, 1.0f}, {640.0f, 1000.0f}, {kPanelLeft, kToolTop}, {0.0f, 1.0f}});
    Caption("BrushTitle", card, "BRUSH", 56.0f, kAccent, {{0.5f, 1.0f}, {560.0f, 90.0f}, {0.0f, -70.0f}});
    engine::Button* rotate =
        MakeButton(names::kRotateBtn, card, {{0.0f, 1.0f}, {250.0f, 110.0f}, {36.0f, -150.0f}, {0.0f, 1.0f}},
                   ButtonLook("icon_retry", "+90", 40.0f));
    // The 90 is bound into the listener, so each press passes the same quarter turn; the "+90" on
    // the button's face has to agree with it.
    rotate->onClick.AddListener(&bc, &BuildingCreator::RotateBtn, 90.0f);
    // Centred on the rotate button's middle: that button hangs from -150 and is 110 high, so its
    // centre is at -150 - 55 = -205.
    GameObject* shower = Node("RotationShower", card, {{0.0f, 1.0f}, {90.0f, 90.0f}, {350.0f, -205.0f}});
    Paint(shower, "arrow", kGold)->raycastTarget = false;
    bc.rotationShower = shower;
    BrushValue(bc, card, names::kRotationField, "ROTATION", 0.0f, &BuildingCreator::ChangeRotation,
               bc.rotationTxt, "0-360");
    BrushValue(bc, card, names::kScaleXField, "SCALE X", 1.0f, &BuildingCreator::ChangeScaleX, bc.scalexTxt,
               "0.1-10");
    BrushValue(bc, card, names::kScaleYField, "SCALE Y", 2.0f, &BuildingCreator::ChangeScaleY, bc.scaleyTxt,
               "0.1-10");
    BrushValue(bc, card, names::kOffsetXField, "OFFSET X", 3.0f, &BuildingCreator::ChangeOffsetX,
               bc.offsetxTxt, "-2-2");
    BrushValue(bc, card, names::kOffsetYField, "OFFSET Y", 4.0f, &BuildingCreator::ChangeOffsetY,
               bc.offsetyTxt, "-2-2");

    Caption("BrushColorCaption", card, "COLOUR", 30.0f, kDim,
            {{0.0f, 1.0f}, {300.0f, 60.0f}, {36.0f, -790.0f}, {0.0f, 0.5f}}, engine::TextAnchor::MiddleLeft);
    // These colours only tint the sliders so that the channels can be told apart; they are not
    // brush values.
    const Color channels[3] = {
        {1.0f, 0.3f, 0.35f, 1.0f}, {0.3f, 1.0f, 0.5f, 1.0f}, {0.35f, 0.55f, 1.0f, 1.0f}};
    // Pointers to the builder's own references let one loop fill all three. The colours,
    // references and names are matched by index, so the three arrays must keep the same red,
    // green, blue order.
    engine::Ref<engine::Slider>* sliders[3] = {&bc.redSlider, &bc.greenSlider, &bc.blueSlider};
    const char* sliderNames[3] = {"BrushRedSlider", "BrushGreenSlider", "BrushBlueSlider"};
    for (int i = 0; i < 3; ++i) {
        // Steps of 58 put the sliders at -850, -908 and -966, and the card is 1000 high, so there
        // is no room for a fourth below them.
        engine::Slider* slider =
            MakeSlider(sliderNames[i], card,
                       {{0.5f, 1.0f}, {560.0f, 46.0f}, {0.0f, -850.0f - 58.0f * static_cast<float>(i)}}, 0.0f,
                       1.0f, channels[i]);
        // Each channel starts at full, which together make white. The value is set without
        // notifying, and no listener is attached here: the builder gets the brush colour's sliders
        // themselves, unlike the settings cards, whose sliders call a method on change.
        slider->SetValueWithoutNotify(1.0f);
        *sliders[i] = slider;
    }
    // The same toggle that opens the panel from the tool column also closes it, since this button
    // can be pressed only while the panel is shown.
    MakeButton("BrushCloseBtn", card, {{1.0f, 1.0f}, {90.0f, 90.0f}, {-20.0f, -20.0f}, {1.0f, 1.0f}},
               ButtonLook("icon_close", {}))
        ->onClick.AddListener(ToggleOf(card));
    // Hidden last, so the first press of the toggle opens the panel.
    card->SetActive(false);
    return card;
}

// A press on a choice both sets the layer and puts the panel away. The panel starts hidden and is
// returned for the LAYER tool to toggle.
GameObject* BuildLayerPanel(BuildingCreator& bc, GameObject* overlay) {
    GameObject* card = Card(names::kLayerPnl, overlay,
                            {{0.0f, 1.0f}, {640.0f, 900.0f}, {kPanelLeft, kToolTop}, {0.0f, 1.0f}});
    Caption("LayerTitle", card, "DRAW ON", 56.0f, kAccent, {{0.5f, 1.0f}, {560.0f, 90.0f}, {0.0f, -70.0f}});
    // The position in this list is the value handed to changeLayerSelected: 0 is BY TILE, 6 is
    // FRONT 1 and 11 is LIGHTS. Reordering or inserting a caption therefore changes what the later
    // buttons select, not just how they read.
    const char* captions[12] = {"BY TILE", "BACK 1",  "BACK 2",  "BACK 3",  "BACK 4",  "BACK 5",
                                "FRONT 1", "FRONT 2", "FRONT 3", "FRONT 4", "FRONT 5", "LIGHTS"};
    for (int value = 0; value < 12; ++value) {
        // The first six values fill the left column and the rest the right. Value 8 goes right, in
        // row 8 % 6 = 2, at y -170 - 115 * 2 = -400.
        const float column = value < 6 ? -145.0f : 145.0f;
        const float y = -170.0f - 115.0f * static_cast<float>(value % 6);
        // The highlight on value 0 is part of the look given at build time; it is not worked out
        // from the current layer.
        engine::Button* choice =
            MakeButton("LayerChoice" + std::to_string(value), card,
                       {{0.5f, 1.0f}, {270.0f, 100.0f}, {column, y}, {0.5f, 1.0f}},
                       ButtonLook(nullptr, captions[value], 36.0f, value == 0 ? kButtonHot : kButton));
        // Two listeners on one button: the first passes this button's own value, bound now, and
        // the second toggles the panel that is open at that moment, which closes it.
        choice->onClick.AddListener(&bc, &BuildingCreator::changeLayerSelected, value);
        choice->onClick.AddListener(ToggleOf(card));
    }
    card->SetActive(false);
    return card;
}

// A row of a settings card: a caption, the value it holds and a slider that writes it into the
// selected object.
engine::Slider* ValueRow(BuildingCreator& bc, GameObject* card, const std::string& name, const char* caption,
                         float y, float min, float max, Color color, void (BuildingCreator::*change)(float),
                         std::function<std::string()> shown = {}) {
    // The caption sits at y and the slider 50 below it, so a caller has to leave about 100 between
    // rows, as the zoom card does with -110 and -210.
    Caption(name + "Caption", card, caption, 28.0f, kDim,
            {{0.0f, 1.0f}, {270.0f, 44.0f}, {28.0f, y}, {0.0f, 0.5f}}, engine::TextAnchor::MiddleLeft);
    engine::Slider* slider =
        MakeSlider(name, card, {{0.5f, 1.0f}, {370.0f, 44.0f}, {0.0f, y - 50.0f}}, min, max, color);
    // Dragging writes straight through to the builder's method. The starting value is not set
    // here, so the caller stores the returned slider in the builder, which can then set it.
    slider->onValueChanged.AddListener(&bc, change);
    // The readout is optional. The colour and tint channels pass no function and get only a
    // caption and a slider.
    if (shown) {
        engine::Text* value = Caption(name + "Value", card, "", 30.0f, kText,
                                      {{1.0f, 1.0f}, {120.0f, 44.0f}, {-28.0f, y}, {1.0f, 0.5f}},
                                      engine::TextAnchor::MiddleRight);
        engine::Ref<engine::Text> label(value);
        // The text is asked for again every frame instead of on slider changes, so it also follows
        // a value that changes by another path. The label is held by a reference that is tested
        // before use, because the callback may outlive the text.
        EveryFrame(card, [label, shown] {
            if (engine::Text* t = label.get()) t->text = shown();
        });
    }
    return slider;
}

// Fixed point text with a chosen number of digits: Decimal(0.5, 2) gives "0.50". The buffer holds
// 31 characters and the terminator; snprintf cuts longer text instead of writing past the end.
std::string Decimal(float value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, static_cast<double>(value));
    return text;
}

// The cards share one place at the top right and differ only in height, so two shown together
// would overlap. Rows are placed by the caller from the card's top, and the height must cover the
// lowest one.
GameObject* SettingsCard(const std::string& name, GameObject* overlay, const char* title, float height) {
    GameObject* card =
        Card(name, overlay, {{1.0f, 1.0f}, {430.0f, height}, {-18.0f, kToolTop}, {1.0f, 1.0f}});
    Caption(name + "Title", card, title, 36.0f, kGold, {{0.5f, 1.0f}, {390.0f, 60.0f}, {0.0f, -46.0f}});
    return card;
}

// A check row of a settings card, bound to the toggle of its setting.
GameObject* CardCheck(BuildingCreator& bc, GameObject* card, const std::string& name, const char* caption,
                      float y, void (BuildingCreator::*toggle)()) {
    // CheckRow fills this through its last argument, so it is valid only after that call. The
    // icon's name is made by cutting the last three characters of the button's name, so names
    // passed in must end in "Btn".
    GameObject* icon = nullptr;
    CheckRow(name, card, caption, {{0.5f, 1.0f}, {390.0f, 62.0f}, {0.0f, y}}, icon)
        ->onClick.AddListener(&bc, toggle);
    // "ChangeColorBtn" shows "ChangeColorIcon".
    icon->name = name.substr(0, name.size() - 3) + "Icon";
    return icon;
}

// Lerp rates of the effects: from a slow drift to nearly at once.
constexpr float kMinRate = 0.02f, kMaxRate = 2.0f;

// Wires both sliders and the check row to the builder, then gives it the whole card as camZoomPnl.
void BuildZoomCard(BuildingCreator& bc, GameObject* overlay) {
    GameObject* zoom = SettingsCard("CamZoomPnl", overlay, "CAMERA ZOOM", 380.0f);
    // The readouts run every frame and may be called after the builder is gone. Holding it by an
    // engine reference lets them test for that and show an empty text; a captured plain reference
    // would dangle.
    engine::Ref<BuildingCreator> creator(&bc);
    bc.magnitudeSlider = ValueRow(bc, zoom, names::kZoomMagnitudeSlider, "LENS SIZE", -110.0f, 1.0f, 50.0f,
                                  kAccent, &BuildingCreator::changeZoomMagnitude,
                                  [creator] { return creator ? Decimal(creator->zoomMagnitude, 1) : ""; });
    // A rate is shown with two decimals because its range starts at 0.02; with one decimal the low
    // end would read 0.0.
    bc.speedSlider = ValueRow(bc, zoom, names::kZoomSpeedSlider, "RATE", -210.0f, kMinRate, kMaxRate, kAccent,
                              &BuildingCreator::changeZoomSpeed,
                              [creator] { return creator ? Decimal(creator->zoomSpeed, 2) : ""; });
    bc.zoomBackToDefaultIcon = CardCheck(bc, zoom, names::kZoomBackToDefaultBtn, "BACK TO DEFAULT", -325.0f,
                                         &BuildingCreator::zoomerBackToDefault);
    bc.camZoomPnl = zoom;
}

// Holds two pages of three sliders laid over the same area, one for the background colour and one
// for the tint. The swatches, the two check rows and the rate belong to the card itself, so they
// stay in view whichever page is active.
void BuildColourCard(BuildingCreator& bc, GameObject* overlay) {
    GameObject* colour = SettingsCard("ColorChangerPnl", overlay, "COLOUR CHANGE", 760.0f);
    bc.changeColorIcon = CardCheck(bc, colour, names::kChangeColorBtn, "BACKGROUND", -115.0f,
                                   &BuildingCreator::enableChangeColor);
    bc.changeTintIcon =
        CardCheck(bc, colour, names::kChangeTintBtn, "TINT", -185.0f, &BuildingCreator::enableChangeTint);

    // The two swatches choose the page of sliders; each page frames its own swatch.
    auto swatch = [&](const char* name, float side, Color color, void (BuildingCreator::*open)()) {
        // side is both the anchor and the pivot, 0 for left and 1 for right, so the inset changes
        // sign: 28 from the left edge or -28 from the right.
        GameObject* go =
            Node(name, colour,
                 {{side, 1.0f}, {175.0f, 70.0f}, {side == 0.0f ? 28.0f : -28.0f, -235.0f}, {side, 1.0f}});
        engine::Image* image = Paint(go, "button", color, true);
        // An outline keeps a dark colour visible on the card.
        Paint(Cover(std::string(name) + "Outline", go), "panel_outline", kDim, true)->raycastTarget = false;
        // The button is put together by hand because the swatch's own image must be returned: the
        // builder keeps it as the preview. The same image is the button's target graphic, while
        // the outline above it ignores presses.
        auto* button = go->AddComponent<engine::Button>();
        button->targetGraphic = image;
        button->onClick.AddListener(&bc, open);
        return image;
    };
    // The previews start at black for the background and white for the tint, before any object has
    // supplied its colours.
    bc.PreviewColorImg =
        swatch(names::kColorPageBtn, 0.0f, Color{0, 0, 0, 1}, &BuildingCreator::ChangeToColorPick);
    bc.PreviewTintImg =
        swatch(names::kTintPageBtn, 1.0f, Color{1, 1, 1, 1}, &BuildingCreator::ChangeToTintPick);
    GameObject* colorPage = Cover("ColorPnl", colour);
    GameObject* tintPage = Cover("TintPnl", colour);
    // One loop builds the frame and caption of both pages, with side choosing the left or right
    // swatch. Because the frame is a child of its page, switching pages also moves the gold mark.
    for (auto [page, side] : {std::pair{colorPage, 0.0f}, std::pair{tintPage, 1.0f}}) {
        // The frame is 8 larger than the swatch on each side: 175 + 16 = 191 wide, 70 + 16 = 86
        // high, and its corner moves from (28, -235) to (20, -227). Resizing a swatch means
        // resizing this too.
        GameObject* frame =
            Node(page->name + "Frame", page,
                 {{side, 1.0f}, {191.0f, 86.0f}, {side == 0.0f ? 20.0f : -20.0f, -227.0f}, {side, 1.0f}});
        Paint(frame, "panel_outline", kGold, true)->raycastTarget = false;
        Caption(page->name + "Caption", page, side == 0.0f ? "BACKGROUND COLOUR" : "TINT COLOUR", 26.0f,
                kGold, {{0.5f, 1.0f}, {370.0f, 40.0f}, {0.0f, -330.0f}});
    }
    const Color channels[3] = {
        {1.0f, 0.3f, 0.35f, 1.0f}, {0.3f, 1.0f, 0.5f, 1.0f}, {0.35f, 0.55f, 1.0f, 1.0f}};
    const char* channelNames[3] = {"RED", "GREEN", "BLUE"};
    // From here the tables run in step: index i picks the name, the tint of the slider, the
    // builder's reference and the method for one channel. An entry out of order would make a
    // slider labelled RED change another channel.
    engine::Ref<engine::Slider>* colourSliders[3] = {&bc.objColorRedSlider, &bc.objColorGreenSlider,
                                                     &bc.objColorBlueSlider};
    engine::Ref<engine::Slider>* tintSliders[3] = {&bc.objTintRedSlider, &bc.objTintGreenSlider,
                                                   &bc.objTintBlueSlider};
    void (BuildingCreator::*colourOps[3])(float) = {&BuildingCreator::ChangeColorRed,
                                                    &BuildingCreator::ChangeColorGreen,
                                                    &BuildingCreator::ChangeColorBlue};
    void (BuildingCreator::*tintOps[3])(float) = {
        &BuildingCreator::ChangeTintRed, &BuildingCreator::ChangeTintGreen, &BuildingCreator::ChangeTintBlue};
    // Both pages get the same row positions, -385, -477 and -569, so the sliders do not jump when
    // the page changes. The last slider is at -619, above the rate row at -660.
    for (int i = 0; i < 3; ++i) {
        const float y = -385.0f - 92.0f * static_cast<float>(i);
        const std::string channel = channelNames[i];
        *colourSliders[i] = ValueRow(bc, colorPage, "ObjColor" + channel, channelNames[i], y, 0.0f, 1.0f,
                                     channels[i], colourOps[i]);
        *tintSliders[i] = ValueRow(bc, tintPage, "ObjTint" + channel, channelNames[i], y, 0.0f, 1.0f,
                                   channels[i], tintOps[i]);
    }
    // The pages overlap, so only one may be active; the background colour is the page shown first.
    tintPage->SetActive(false);
    bc.colorPnl = colorPage;
    bc.tintPnl = tintPage;
    engine::Ref<BuildingCreator> creator(&bc);
    // Parented to the card and not to a page: one rate is kept for the background and the tint
    // together.
    bc.changeSpeedSlider = ValueRow(bc, colour, names::kChangeSpeedSlider, "RATE", -660.0f, kMinRate,
                                    kMaxRate, kGold, &BuildingCreator::ColorChangeTime,
                                    [creator] { return creator ? Decimal(creator->changeSpeed, 2) : ""; });
    bc.colorChangerPnl = colour;
}

void BuildSwitcherCard(BuildingCreator& bc, GameObject* overlay) {
    GameObject* switcher = SettingsCard("SwitcherPnl", overlay, "MODE SWITCH", 200.0f);
    bc.switcherLeftIcon = CardCheck(bc, switcher, names::kSwitcherLeftBtn, "GO LEFT", -130.0f,
                                    &BuildingCreator::SwitcherLeftButton);
    bc.switcherPnl = switcher;
}

// The angle is typed and the rate is dragged. The typed field and the label that shows the angle
// are separate objects, and only the label is handed to the builder.
void BuildRotatorCard(BuildingCreator& bc, GameObject* overlay) {
    GameObject* rotator = SettingsCard("RotatorPnl", overlay, "CAMERA ROTATION", 350.0f);
    Caption("RotateMagnitudeCaption", rotator, "ANGLE", 28.0f, kDim,
            {{0.0f, 1.0f}, {120.0f, 50.0f}, {28.0f, -120.0f}, {0.0f, 0.5f}}, engine::TextAnchor::MiddleLeft);
    engine::InputField* field =
        MakeField(names::kRotateMagnitudeField, rotator,
                  {{0.0f, 1.0f}, {160.0f, 70.0f}, {130.0f, -120.0f}, {0.0f, 0.5f}}, "-360-360");
    // A decimal field also accepts a minus sign, which the range in the placeholder, -360 to 360,
    // needs.
    field->contentType = engine::InputField::ContentType::DecimalNumber;
    field->onEndEdit.AddListener(&bc, &BuildingCreator::changeRotateMagnitude);
    bc.rotationMagnitudeTxt = Caption("RotationMagnitudeTxt", rotator, "0", 40.0f, kText,
                                      {{1.0f, 1.0f}, {110.0f, 60.0f}, {-28.0f, -120.0f}, {1.0f, 0.5f}},
                                      engine::TextAnchor::MiddleRight);
    engine::Ref<BuildingCreator> creator(&bc);
    bc.rotateSpeedSlider = ValueRow(bc, rotator, names::kRotateSpeedSlider, "RATE", -215.0f, kMinRate,
                                    kMaxRate, kAccent, &BuildingCreator::changeRotateSpeed,
                                    [creator] { return creator ? Decimal(creator->rotateSpeed, 2) : ""; });
    bc.rotatorPnl = rotator;
}

// Each builder below leaves its card in the builder's own panel reference. The empty node of zero
// size gives the state without a card a panel of its own, so it can be handled like the others.
void BuildSettingsCards(BuildingCreator& bc, GameObject* overlay) {
    // Nothing selected (or a placed object without settings): no card.
    bc.defaultPnl = Node("DefaultPnl", overlay, {{1.0f, 1.0f}, {0.0f, 0.0f}});
    BuildZoomCard(bc, overlay);
    BuildColourCard(bc, overlay);
    BuildSwitcherCard(bc, overlay);
    BuildRotatorCard(bc, overlay);
}

}  // namespace

// Builds the whole tool layer under the overlay and leaves the builder holding the labels, icons
// and panels it updates. Panels come before the column because the tool buttons capture pointers
// to them. The overlay must already exist.
void BuildTools(BuildingCreator& bc, GameObject* overlay) {
    BuildStatusStrip(bc, overlay);
    BuildSettingsCards(bc, overlay);
    GameObject* brush = BuildBrushPanel(bc, overlay);
    GameObject* layers = BuildLayerPanel(bc, overlay);

    GameObject* column = Cover("ToolColumn", overlay);
    engine::Button* mode = Tool(names::kDrawModeBtn, column, 0, "icon_edit", "Single");
    // The button's own label goes along with the call, so the method can rewrite the caption;
    // "Single" is only the starting text.
    mode->onClick.AddListener(&bc, &BuildingCreator::ChangeDrawType, LabelOf(mode));
    engine::Button* erase = Tool(names::kEraseBtn, column, 1, "icon_delete", "ERASE");
    erase->onClick.AddListener(&bc, &BuildingCreator::DelBtn);
    // Relies on MakeButton naming the icon child after the button with "Icon" added. The result is
    // used without a null test, so the erase tool must keep an icon and that naming.
    bc.deleteIcon1 = erase->transform()->Find(std::string(names::kEraseBtn) + "Icon")->gameObject();
    Tool(names::kDeselectBtn, column, 2, "icon_close", "NONE")
        ->onClick.AddListener(&bc, &BuildingCreator::Deselect);
    engine::Button* group = Tool(names::kGroupBtn, column, 3, nullptr, "GROUP");
    // Both anchors move to the bottom centre, which frees the middle of the button for the group
    // number. The caption then sits 128 * 0.2 = 25.6 above the bottom edge.
    RectOf(LabelOf(group)->gameObject())->anchorMin =
        RectOf(LabelOf(group)->gameObject())->anchorMax = {0.5f, 0.0f};
    RectOf(LabelOf(group)->gameObject())->anchoredPosition = {0.0f, kToolSize * 0.2f};
    Caption("GroupTxt", group->gameObject(), "1", 60.0f, kGold,
            {{0.5f, 0.5f}, {100.0f, 70.0f}, {0.0f, 16.0f}});
    engine::Text* groupLabel =
        group->transform()->Find("GroupTxt")->gameObject()->GetComponent<engine::Text>();
    // The label passed is the big number, not the "GROUP" caption that LabelOf would return.
    group->onClick.AddListener(&bc, &BuildingCreator::GroupSelBtn, groupLabel);
    engine::Button* layer = Tool(names::kLayerBtn, column, 4, "icon_folder", "LAYER");
    layer->onClick.AddListener(ToggleOf(layers));
    engine::Button* brushBtn = Tool(names::kBrushBtn, column, 5, "icon_settings", "BRUSH");
    brushBtn->onClick.AddListener(ToggleOf(brush));
    engine::Button* duplicate = Tool(names::kDuplicateBtn, column, 6, "icon_plus", "COPY");
    duplicate->onClick.AddListener(&bc, &BuildingCreator::DuplicateObj);
    // Kept as an object rather than a button, so the builder can switch the whole tool on and off.
    bc.DuplicateButton = duplicate->gameObject();
    // Zoom buttons at the right edge, above the palette (fingers pinch, a mouse wheel turns).
    MakeButton(names::kZoomInBtn, overlay, {{1.0f, 0.0f}, {110.0f, 110.0f}, {-18.0f, 790.0f}, {1.0f, 0.0f}},
               ButtonLook("icon_plus", {}))
        ->onClick.AddListener(&bc, &BuildingCreator::Zoom, kZoomStep);
    // Zooming out is the same method with the step negated. The 125 between 790 and 665 leaves 15
    // between the two buttons, and undo and redo continue the same spacing above.
    MakeButton(names::kZoomOutBtn, overlay, {{1.0f, 0.0f}, {110.0f, 110.0f}, {-18.0f, 665.0f}, {1.0f, 0.0f}},
               ButtonLook("icon_minus", {}))
        ->onClick.AddListener(&bc, &BuildingCreator::Zoom, -kZoomStep);
    // The open panels draw over the tool column's neighbours.
    ToFront(brush);
    // Drawing follows sibling order, so this has to come after everything else is added. With both
    // panels open, the layer panel covers the brush panel, since it is moved last.
    ToFront(layers);
}

}  // namespace vantorra::content::editor_canvas
