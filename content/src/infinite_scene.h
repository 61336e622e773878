#pragma once
// The parts of the scene "VantorraInfinity": its pictures, the pattern and switcher templates,
// and "Canvas" with the run manager and its panels. Internal to content/.
//
// Sizes the parts agree on (world units; the view is 32 units high and 18 wide in portrait):
// the play area between the side walls spans x from -kPlayHalfWidth to kPlayHalfWidth; every
// pattern's content starts at its root and rises from there, and its "Mode1Type1" trigger
// reaches `margin` below and above, so consecutive patterns keep margin + half the spawner's area
// between them.

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class GameObject;
class SpriteRenderer;
class Transform;
class VirtualCamera;
}  // namespace engine
namespace vantorra {
class GameManager;
class ObjectSpawner;
}  // namespace vantorra

namespace vantorra::content::infinite {

inline constexpr float kLensSize = 16.0f;
inline constexpr float kPlayHalfWidth = 8.3f;
inline constexpr float kSpawnerAreaHeight = 1.0f;
inline constexpr float kRunnerRadius = 0.42f;

// Art keys of the scene's own pictures.
namespace art {
inline constexpr const char* kBackdropGrid = "inf_backdrop_grid";
inline constexpr const char* kBackdropStreaks = "inf_backdrop_streaks";
inline constexpr const char* kWall = "inf_wall";
inline constexpr const char* kMine = "inf_mine";
inline constexpr const char* kGate = "inf_gate";
inline constexpr const char* kChevron = "inf_chevron";
inline constexpr const char* kZigzag = "inf_zigzag";
inline constexpr const char* kFinger = "inf_finger";
inline constexpr const char* kIconGraphics = "icon_graphics";
inline constexpr const char* kIconGraphicsOff = "icon_graphics_off";
inline constexpr const char* kIconLights = "icon_lights";
inline constexpr const char* kIconLightsOff = "icon_lights_off";
inline constexpr const char* kTitle = "inf_title_glow";
}  // namespace art

// Adds the scene's pictures to the art catalogue (once), with the tile and player pictures the
// scene uses.
void RegisterInfiniteArt();

// ---- the rising run, shared with the main menu's background run
// An object under `parent` (the scene's top level when none) at a local position.
engine::GameObject* Child(engine::GameObject* parent, const std::string& name, engine::Vector3 local = {});
// A sprite of `art` drawn `size` units large.
engine::SpriteRenderer* Draw(engine::GameObject* go, const char* art, engine::Vector2 size, int order,
                             engine::Color color = engine::Color::white());
// "Main Camera" and the virtual camera "CM vcam1" that follows `runner`'s height (x stays put),
// with "Rig" under it: what rises with the view, at z 0.
struct RunCameras {
    engine::VirtualCamera* vcam;
    engine::GameObject* rig;
};
RunCameras BuildRunCameras(engine::Transform* runner);
// The ground (named `groundName`), the two backdrop layers and the side walls "LeftWall" and
// "RightWall" under the rig: everything a palette's ground and wall colours paint.
struct Surroundings {
    engine::GameObject* ground;
    std::vector<engine::GameObject*> walls;
};
Surroundings BuildSurroundings(engine::GameObject* rig, const char* groundName);
// "ObjectSpawner" (spawner, mode controller, trigger area, spawn points) and the destroyer
// "ObjDestroyer" under the rig, without templates (GiveTemplates adds them).
ObjectSpawner* BuildSpawner(engine::GameObject* rig);
// "Global Volume": the bloom and colour fringes of the run.
engine::GameObject* BuildGlobalVolume();

// The templates of the spawner: the five pattern families, the two switchers, and the bursts of
// the runner's death and of an exploding mine.
struct PatternTemplates {
    std::vector<engine::Ref<engine::GameObject>> m1t1, m1t2, m1t3, m2t1, m2t2;
    std::vector<engine::Ref<engine::GameObject>> switchers;  // entry g - 1 leads into game mode g
    engine::Ref<engine::GameObject> runnerDeath, mineBurst;
};
PatternTemplates CreatePatternTemplates();
// Puts the templates into the spawner's lists.
void GiveTemplates(ObjectSpawner& spawner, const PatternTemplates& templates);

// "Canvas": the Canvas with the run manager, its HUD and its panels, the manager's references to
// them set and the buttons bound.
GameManager* BuildInfiniteCanvas();

}  // namespace vantorra::content::infinite
