#pragma once
// The music test of the editor: the view on the music screen `musicCanvas`.
//
// The editor's TestPlayMusic hides the editor, shows this view and starts "GameMusic" at the time
// that matches the start marker's height. While the view is shown it scrolls the editor's camera
// upward at the player's forward speed, so the height in view always matches the music time (a
// height y is the time y / moveSpeed); the mark line travels with the view, and each press of the
// mark button drops a copy of it at the current height. The copies (guide lines) stay in the
// editor scene as drawing aids for putting tiles and objects on the beat; they are at the scene's
// top level, outside the object holder, so a saved level never holds them.
//
// Reaching the level's length pauses the view and the music and shows the pause panel, again in
// every frame, until Restart or Stop. Pausing stops the clock (time scale 0), and with it the
// camera and the music together.

#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class GameObject;
class VirtualCamera;
}  // namespace engine

namespace vantorra {

class AudioManager;
class InGameManager;

class MusicGuides : public engine::Component {
    ENGINE_COMPONENT(MusicGuides)
   public:
    MusicGuides() = default;
    MusicGuides(const MusicGuides&) = default;
    ~MusicGuides() override;

    // ---- fields, in declaration order ("scene": set by the scene builder)
    float LevelLength = 0.0f;                            // the level's length; set when the test starts
    engine::Ref<engine::GameObject> settingsPnl;         // scene: the view's pause panel
    engine::Ref<engine::GameObject> ogPos;               // scene: the start marker
    engine::Ref<InGameManager> gameManager;              // scene: time scale and the player's speed
    engine::Ref<engine::GameObject> line;                // scene: the mark line, travelling with the view
    engine::Ref<engine::VirtualCamera> cvCam;            // scene: the editor's camera
    engine::Ref<engine::GameObject> EditorCanvas;        // scene: the editor's user interface
    engine::Ref<engine::GameObject> Manager;             // scene: the editor controller's object
    std::vector<engine::Ref<engine::GameObject>> lines;  // the guide lines, oldest first
    engine::Ref<AudioManager> audioMan;                  // found at start-up
    bool isPaused = false;
    bool isClear = false;  // the guide lines are being cleared

    // Finds the audio manager.
    void Start() override;
    // The mark line shows with the view.
    void OnEnable() override;
    void OnDisable() override;
    // Scrolls the view up, or holds it at the end of the level; clears the guide lines.
    void Update() override;

    // The mark button: a guide line where the mark line is now.
    void createLines();
    // Removes the newest guide line (nothing when there is none).
    void RemoveLast();
    // Removes every guide line (in the next frame's step).
    void ClearLines();
    // Pause toggle: the clock, the music and the pause panel.
    void pauseGameBtn();
    // Ends the music test: the editor comes back, its view at the start marker. The guide lines
    // stay.
    void Stop();
    // Runs the test again from the start marker.
    void Restart();

    // The player's forward speed, the unit of the music's timing.
    float MoveSpeed() const;
    // The music time the mark line stands at.
    float MarkTime() const;

   private:
    float StartSpeed() const;
    void ViewToStart();
};

}  // namespace vantorra
