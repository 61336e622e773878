#pragma once
// The object templates: every placeable trigger object, the portal's exit and the finish line,
// with the object catalogue (ObjBase entries) that the level writer, the level reader and the
// editor's object palette share.
//
// Template names are part of the level file format: a placed object is a clone named template
// name + "(Clone)", and level files identify objects by that name. They are fixed here once and
// never renamed.
//
// Every template has the same shape:
//   <template name>                 the placed object (the editor drags it, the reader clones it)
//     <first child>                 the settings component (SwitcherLights, Zoomer, ColorChanger,
//                                   Rotator, Portal) with the tag and the collider the contacts
//                                   use, on the layer of its design below; its own visuals
//     ...                           further visuals (and, for mirrors, a pick area)
// Trigger objects sit on "Ignore Raycast" with a trigger band kTriggerBandWidth wide, so the
// player passes through them wherever it is across the view and the player's rays never see
// them. The marker objects the run hides at scene start (colour changers, freezers, positioners,
// zoomers, rotators, pulsers) carry exactly one renderer, a SpriteRenderer on the tagged first
// child, so hiding that sprite hides the whole marker. The freezers and the positioner also carry
// a small CircleCollider2D on that child (the editor's pick circle, which the run switches off);
// the freezers' contacts come from their band, which stays on.

#include <span>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "levels/catalogue.h"

namespace engine {
class GameObject;
}

namespace vantorra::content {

namespace template_name {
inline constexpr std::string_view kSwitcher1 = "Switcher1Holder";
inline constexpr std::string_view kSwitcher2 = "Switcher2Holder";
inline constexpr std::string_view kSwitcher3 = "Switcher3Holder";
inline constexpr std::string_view kSwitcher4 = "Switcher4Holder";
inline constexpr std::string_view kSwitcher5 = "Switcher5Holder";
inline constexpr std::string_view kSwitcher6 = "Switcher6Holder";
inline constexpr std::string_view kZoomObject = "ZoomObject";
inline constexpr std::string_view kColorChanger = "ColorChanger";
inline constexpr std::string_view kRotateObject = "RotateObject";
inline constexpr std::string_view kCamFreezer1 = "CamFreezer1";
inline constexpr std::string_view kCamFreezer2 = "CamFreezer2";
inline constexpr std::string_view kCamPositioner = "CamPositioner";
inline constexpr std::string_view kPulser = "Pulser";
inline constexpr std::string_view kMode4Booster = "Mode4Booster";
inline constexpr std::string_view kControlEnvEnabler = "controlEnvEnabler";
inline constexpr std::string_view kPortal = "Portal";
inline constexpr std::string_view kFadeOut = "FadeOut";
inline constexpr std::string_view kEndingSequence = "EndingSequence";
inline constexpr std::string_view kReflectiveWall = "ReflectiveWall";
inline constexpr std::string_view kReflectiveBlock = "ReflectiveBlock";
// Not in the object catalogue: the reader clones these itself.
inline constexpr std::string_view kPortalEnd = "PortalEnd";
inline constexpr std::string_view kFinishLine = "FinishLine";
}  // namespace template_name

// The switcher template that switches to control mode `mode` (1..6).
std::string_view SwitcherTemplateName(int mode);

// Tags the contacts identify objects by.
namespace object_tag {
inline constexpr std::string_view kSwitcher = "Switcher";
inline constexpr std::string_view kZoomer = "Zoomer";
inline constexpr std::string_view kColorChanger = "ColorChanger";
inline constexpr std::string_view kRotator = "Rotator";
inline constexpr std::string_view kCamFreezer1 = "CamFreezer1";
inline constexpr std::string_view kCamFreezer2 = "CamFreezer2";
inline constexpr std::string_view kCamPositioner = "CamPositioner";
inline constexpr std::string_view kPulser = "Pulser";
inline constexpr std::string_view kMode4Booster = "Mode4Booster";
inline constexpr std::string_view kControlEnvEnabler = "controlEnvEnabler";
inline constexpr std::string_view kPortal = "Portal";
inline constexpr std::string_view kFadeOut = "FadeOut";
inline constexpr std::string_view kEndSeq = "EndSeq";
inline constexpr std::string_view kReflectiveStuff = "ReflectiveStuff";
inline constexpr std::string_view kFinishLine = "FinishLine";
}  // namespace object_tag

// How the player meets a template's first child.
enum class ObjectContact {
    Trigger,  // the player passes through a trigger (enter or exit, by tag)
    Solid,    // the player collides with it (portals; mirrors, which add a trigger twin)
    None,     // no contact (the camera positioner is a marker only)
};

// One template: its name, palette kind, and what its first child carries.
struct ObjectTemplateDesign {
    std::string_view name;
    ObjType type;
    std::string_view tag;  // tag of the first child
    int physicsLayer;      // layer of the first child
    ObjectContact contact;
    bool editorMarker;  // the run hides its sprite at scene start (tag in the marker list)
};

// The object catalogue's templates, in palette order.
std::span<const ObjectTemplateDesign> ObjectTemplateDesigns();

// Sizes the level layout relies on (world units).
inline constexpr float kTriggerBandWidth = 30.0f;  // wider than the view at any level zoom
inline constexpr float kTriggerBandHeight = 0.5f;
inline constexpr float kPortalRadius = 1.25f;     // the portal's solid circle
inline constexpr float kPortalExitRadius = 1.0f;  // the exit's pick circle (a trigger)
inline constexpr float kMarkerPickRadius = 0.6f;  // freezers' and positioners' pick circles
inline constexpr engine::Vector2 kReflectiveWallSize{0.5f, 3.0f};
inline constexpr engine::Vector2 kReflectiveBlockSize{1.0f, 1.0f};
inline constexpr float kReflectiveTriggerMargin =
    0.15f;  // the mirrors' trigger twin is this much larger per side
inline constexpr float kFinishLineWidth = 40.0f;
inline constexpr float kFinishLineHeight = 1.0f;

// Colour of the switcher of each control mode (index mode - 1).
extern const engine::Color kModeColors[6];

// The templates of one scene.
struct ObjectTemplates {
    // The object catalogue (`objectBaseObjects`): one entry per design, in palette order.
    std::vector<ObjBase> objectBaseObjects;
    // The portal exit ("PortalEnd") and the finish line ("FinishLine", tagged "FinishLine" at the
    // origin) handed to the level reader.
    engine::Ref<engine::GameObject> endPortalTemplate;
    engine::Ref<engine::GameObject> finishLineTemplate;

    // The template named `templateName` (catalogue entries, the exit and the finish line), or
    // nullptr.
    engine::GameObject* Find(std::string_view templateName) const;
};

// Creates every template in the running World (templates never run, draw or collide; they die
// with the scene). Registers the object pictures with the art catalogue on first use.
ObjectTemplates CreateObjectTemplates();

// Adds the object pictures to the art catalogue (once; CreateObjectTemplates does it too).
void RegisterObjectArt();

}  // namespace vantorra::content
