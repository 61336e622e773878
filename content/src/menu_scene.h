#pragma once
// The parts of the scene "MainMenu": its pictures, the carrier with the panels that live through
// scene changes, the menu's own canvas. Internal to content/.

#include "engine/object.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine
namespace vantorra {
class CanvasPreserver;
class MainGameManager;
}  // namespace vantorra

namespace vantorra::content::menu {

// Art keys of the menu's own pictures.
namespace art {
inline constexpr const char* kInfinity = "menu_infinity";
inline constexpr const char* kPower = "menu_power";
inline constexpr const char* kVideo = "menu_video";
inline constexpr const char* kSocial = "menu_social";
inline constexpr const char* kPaint = "menu_paint";
inline constexpr const char* kGlobe = "menu_globe";
inline constexpr const char* kSwitchTrack = "menu_switch_track";
}  // namespace art

// Adds the menu's pictures to the art catalogue (once), with those of the infinite mode and the
// player that the menu shows too.
void RegisterMenuArt();

// The carrier's panels as the menu's controller needs them. On a carrier that survived from an
// earlier menu they are found again by name.
struct CarrierPanels {
    engine::Ref<engine::GameObject> lvlSelect, myLevels, onlineLvls, savedLvls, myUploads, appearance;
    engine::Ref<engine::Button> onlineLvlsBtn, savedLvlsBtn;
    // Their "back" controls, topmost panel first (for the back key).
    engine::Ref<engine::Button> appearanceBack, onlineBack, savedBack, myUploadsBack, myLevelsBack,
        lvlSelectBack;
};

// The carrier of this run: the one that survived an earlier menu, or a new one with its panels
// (level selection, own levels, online lists, appearance settings) and the sign-in.
CanvasPreserver* MenuCarrier();
CarrierPanels FindCarrierPanels(const CanvasPreserver& carrier);

// Builders of the carrier's panels (once, with a new carrier).
void BuildLevelPanels(CanvasPreserver& carrier);
void BuildAppearancePanel(CanvasPreserver& carrier);

// "Canvas": the menu's controller with its panels, wired to the carrier and its panels.
MainGameManager* BuildMenuCanvas(CanvasPreserver& carrier, const CarrierPanels& panels);

}  // namespace vantorra::content::menu
