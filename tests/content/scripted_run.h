#pragma once
// A built-in level played by its input script, frame by frame: the level's own scene headless,
// and the script read and fed to the input system by the engine's ScriptedFrames, as the game's
// --input does.

#include <memory>
#include <string>

#include "engine/input_script.h"
#include "test_support/frame_test.h"

namespace vantorra {
class InGameManager;
class PlayerController;
}  // namespace vantorra

namespace engine {
class GameObject;
}

namespace vantorra::content {

class ScriptedRun : public test_support::FrameTest {
   protected:
    ScriptedRun();
    ~ScriptedRun() override;

    // Loads the level titled `title` with the script of assets/levels/<title>.input, every event
    // of it shifted by `shift` frames.
    void Start(const std::string& title, int shift = 0);
    // Gives the input of the next frame and runs it.
    void Step();
    // Steps until the player reaches height y, dies or finishes (at most `limit` frames); returns
    // whether it reached y alive.
    bool StepTo(float y, int limit = 60 * 200);

    engine::InputScript script;
    std::unique_ptr<engine::ScriptedFrames> frames;
    engine::GameObject* player = nullptr;
    PlayerController* pc = nullptr;
    InGameManager* gm = nullptr;
    int frame = 0;    // frames run
    size_t next = 0;  // the next event
};

}  // namespace vantorra::content
