#pragma once
// The real level scenes headless: a fresh data folder, the game's scenes registered, levels written
// as level files the way the editor saves them, a carrier that names the level, and frames of
// exactly one physics step (0.02 s).

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "content/level_scenes.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/world.h"
#include "levels/level_data.h"
#include "test_support/frame_test.h"

namespace vantorra {
class AudioManager;
class CanvasPreserver;
class InGameManager;
class PlayerController;
}  // namespace vantorra

namespace run_test {

inline constexpr double kFrame = test_support::kPhysicsStep;  // one physics step per frame

// Settings of a placed object as the level file's object columns hold them (name and position
// are set by AddObject).
using ObjectSettings = vantorra::PlacedObject;

// A level record with its header set: music "Neon", finish line at `endPos`.
vantorra::LevelData MakeLevel(const std::string& name, float endPos);
// Paints one cell of the layer named `sceneName` (e.g. "PlayerKillers") with the tile `tile`.
void AddCell(vantorra::LevelData& level, std::string_view sceneName, int x, int y, std::string_view tile);
// Paints a row of cells from x0 to x1 inclusive.
void AddRow(vantorra::LevelData& level, std::string_view sceneName, int x0, int x1, int y,
            std::string_view tile);
// Places a clone of the template named `templateName` at (x, y).
void AddObject(vantorra::LevelData& level, std::string_view templateName, float x, float y,
               const ObjectSettings& settings = {});

class RunScene : public test_support::FrameTest {
   protected:
    RunScene();
    ~RunScene() override;

    // Writes `level` as its file in the own-levels folder (or the imported-levels folder) and
    // returns the file's text.
    std::string WriteLevel(const vantorra::LevelData& level, bool imported = false);
    // The carrier "CanvasHolder", made (and started) on first use.
    vantorra::CanvasPreserver& Carrier();
    // Names `level` in the carrier (as a level list does), loads `scene` and runs its first frame.
    void Play(const vantorra::LevelData& level,
              const std::string& scene = vantorra::content::kCustomLevelScene);
    // Loads `scene` (already named in the carrier, or a built-in level) and runs its first frame.
    void Load(const std::string& scene);

    // Puts the player and its lead at `p`.
    void PlacePlayer(engine::Vector3 p);
    // Switches the control mode the way a switcher does.
    void SwitchTo(float mode);
    // The death path of a contact: gameOver, the shake, then Die.
    void Kill();
    // A solid scene object (a box on `layer` with `tag`), as level content a test needs.
    engine::GameObject* Box(const std::string& name, engine::Vector3 centre, engine::Vector2 size,
                            const char* layer, const char* tag = "Untagged");
    // Presses the named control as a finger would (true when it was clicked).
    bool Click(std::string_view name);
    // A short tap of a finger on the course (the middle of the screen, lower half), through the
    // input system as a real one: down in the next frame, up in the one after.
    void Tap();
    // The same tap by a finger on the named control: the control takes it (a button is clicked at
    // the release) and the game's input actions see it too, as with a real finger.
    void TapOn(std::string_view name);

    // What a player sees and what is stored.
    std::string Text(std::string_view objectName) const;
    bool Shown(std::string_view objectName) const;
    float StoredProgress() const;
    int StoredAttempts() const;
    int InLevelCounter() const;
    float Volume(std::string_view sound) const;
    engine::Vector3 PlayerPosition() const;
    float LensSize() const;

    vantorra::InGameManager* gm = nullptr;
    vantorra::PlayerController* pc = nullptr;
    engine::GameObject* player = nullptr;
    vantorra::AudioManager* audio = nullptr;
};

}  // namespace run_test
