#pragma once
// The practice parts of the level scenes' run rig: the checkpoint marker template, the start-point
// marker of manual practice, and the contents of the two practice pause panels. Internal to
// content/.

#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
namespace vantorra {
class InGameManager;
}

namespace vantorra::content::level_run {

// Object names of the practice panels' controls (tests press them by name).
inline constexpr const char* kPracticePause = "PracticePause";
inline constexpr const char* kPracticeResumeBtn = "PracticeResumeBtn";
inline constexpr const char* kPracticeRestartBtn = "PracticeRestartBtn";
inline constexpr const char* kRemoveCheckpointBtn = "RemoveCheckpointBtn";
inline constexpr const char* kPracticeHomeBtn = "PracticeHomeBtn";
inline constexpr const char* kCheckpointCountTxt = "CheckpointCountTxt";
inline constexpr const char* kPracticePauseManual = "PracticePauseManual";
inline constexpr const char* kManualResumeBtn = "ManualResumeBtn";
inline constexpr const char* kResetPositionBtn = "ResetPositionBtn";
inline constexpr const char* kManualHomeBtn = "ManualHomeBtn";
inline constexpr const char* kStartHeightSlider = "StartHeightSlider";
inline constexpr const char* kStartHeightTxt = "StartHeightTxt";
inline constexpr const char* kStartLowerBtn = "StartLowerBtn";
inline constexpr const char* kStartHigherBtn = "StartHigherBtn";
inline constexpr const char* kStartSideSlider = "StartSideSlider";
inline constexpr const char* kStartModeTxt = "StartModeTxt";
// "StartMode1Btn" .. "StartMode6Btn".
std::string StartModeButtonName(int mode);
// Taps between two tap checkpoints (a checkpoint at the first tap, then at every third).
inline constexpr int kCheckPointClicksNumber = 2;
// The step of the start height's buttons, as a fraction of the finish line's height.
inline constexpr float kStartHeightStep = 0.01f;
// The horizontal slider's range: a drag moves the start point at most this far either way.
inline constexpr float kStartSideRange = 20.0f;

// The checkpoint marker template "CheckPoint": a glowing diamond on a dashed line across the
// course, with the CheckpointController its clones save the run's state in.
engine::GameObject* CheckPointTemplate();

// A ring at the start point (a child of the player rig at its origin), shown only in manual
// practice: it marks where every death returns to while the player is elsewhere.
void AddStartPointMarker(engine::GameObject* playerRig, InGameManager* gm);

// The music switch of a pause variant (built by the pause panel, level_run_ui.cpp).
struct MusicSwitch {
    engine::GameObject* button = nullptr;
    engine::GameObject* on = nullptr;
    engine::GameObject* off = nullptr;
};
// A "MUSIC" button in row `row` of its panel (ui_parts::MakeButton) of `size`, with an "on" and an
// "off" picture.
MusicSwitch MakeMusicSwitch(const std::string& name, engine::GameObject* parent, InGameManager* gm, float row,
                            engine::Vector2 size);

// The content of a pause variant: its root (shown for one kind of run) and its music switch.
struct PauseContent {
    engine::GameObject* root = nullptr;
    MusicSwitch music;
};

// Checkpoint practice: resume, restart, remove the last checkpoint, music and menu, with the
// number of checkpoints placed.
PauseContent BuildPracticePause(engine::GameObject* pausedPnl, InGameManager* gm);
// Manual practice: resume, back to the start point, music and menu above; the start height slider
// with its step buttons and the six start modes; the sideways slider below. The band in between
// stays clear, so the start point and the player can be seen while they are moved. Sets the run
// controller's `movePlayerSlider`, `movePlayerSliderHorizontal` and `controlModeTxt`.
PauseContent BuildManualPracticePause(engine::GameObject* pausedPnl, InGameManager* gm);

// The label that counts the checkpoints placed (it runs while the run is paused).
class CheckpointCountLabel : public engine::Component {
    ENGINE_COMPONENT(CheckpointCountLabel)
   public:
    CheckpointCountLabel() = default;
    CheckpointCountLabel(const CheckpointCountLabel&) = default;
    ~CheckpointCountLabel() override;

    engine::Ref<InGameManager> gm;
    engine::Ref<engine::Text> label;
    void Update() override;
};

// Shows its object only in manual practice, not in the editor's test play (decided at scene start).
class ManualPracticeOnly : public engine::Component {
    ENGINE_COMPONENT(ManualPracticeOnly)
   public:
    ManualPracticeOnly() = default;
    ManualPracticeOnly(const ManualPracticeOnly&) = default;
    ~ManualPracticeOnly() override;

    engine::Ref<InGameManager> gm;
    void Start() override;
};

}  // namespace vantorra::content::level_run
