/*
 * Previews the level against its music. While the marker is below LevelLength, Update scrolls the
 * virtual camera up at the player's move speed; past that it freezes time and pauses the song.
 * createLines leaves copies of the marker as guides, held in `lines` until removed. Height divided
 * by move speed gives the song time, which ties positions in the level to the music. Pausing,
 * stopping and restarting all work through the shared Time::timeScale.
 */
#include "editor/music_guides.h"

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/world.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "shell/audio_manager.h"

namespace vantorra {

using engine::GameObject;
using engine::Time;
using engine::Vector3;

namespace {

// The view stands this far above the start marker (the editor's view of the marker).
constexpr float kViewAboveStart = 6.0f;

void Show(const engine::Ref<GameObject>& object, bool shown) {
    if (GameObject* go = object.get()) go->SetActive(shown);
}

}  // namespace

MusicGuides::~MusicGuides() = default;

void MusicGuides::Start() {
    if (GameObject* go = GameObject::Find("AudioManager")) audioMan = go->GetComponent<AudioManager>();
}

void MusicGuides::OnEnable() { Show(line, true); }

void MusicGuides::OnDisable() { Show(line, false); }

// Looked up afresh on each call. A missing manager, player or controller gives 0, which stops the
// scrolling and which the callers check before dividing by it.
float MusicGuides::MoveSpeed() const {
    const InGameManager* run = gameManager.get();
    const GameObject* player = run ? run->player.get() : nullptr;
    const PlayerController* controller = player ? player->GetComponent<PlayerController>() : nullptr;
    return controller ? controller->moveSpeed : 0.0f;
}

// Seconds into the song at the marker's height: y = 30 at speed 10 gives 3.
float MusicGuides::MarkTime() const {
    const GameObject* mark = line.get();
    const float speed = MoveSpeed();
    return mark && speed > 0.0f ? mark->transform()->position().y / speed : 0.0f;
}

// Falls back to 1 so that resuming without a manager still lets time run.
float MusicGuides::StartSpeed() const {
    const InGameManager* run = gameManager.get();
    return run ? run->gameStartSpeed : 1.0f;
}

void MusicGuides::Update() {
    AudioManager* audio = audioMan.get();
    const GameObject* mark = line.get();
    if (mark && mark->transform()->position().y < LevelLength) {
        if (engine::VirtualCamera* view = cvCam.get()) {
            // A camera with a follow target reframes itself in LateUpdate, which would fight this
            // scrolling.
            view->Follow = nullptr;
            // Scaled time: the view stands still while paused, as the music does.
            view->transform()->Translate(Vector3(0.0f, MoveSpeed() * Time::deltaTime, 0.0f));
        }
    } else if (mark) {
        // The end of the level: held here until Restart or Stop.
        Time::timeScale = 0.0f;
        Show(settingsPnl, true);
        if (audio) audio->Pause(kGameMusic);
    }
    if (isClear) {
        // A guide whose object is already gone is skipped, but its entry is dropped too.
        for (const auto& guide : lines)
            if (GameObject* go = guide.get()) engine::Destroy(go);
        lines.clear();
        isClear = false;
    }
}

void MusicGuides::createLines() {
    const GameObject* mark = line.get();
    if (!mark) return;
    const engine::Transform* at = mark->transform();
    // Appended in order of creation; RemoveLast relies on this to undo the newest first.
    lines.emplace_back(engine::Instantiate(mark, at->position(), at->eulerZ()));
}

void MusicGuides::RemoveLast() {
    if (lines.empty()) return;
    if (GameObject* newest = lines.back().get()) engine::Destroy(newest);
    lines.pop_back();
}

// Only raises a flag: the guides stay until the next Update, and any added before then go with
// them.
void MusicGuides::ClearLines() { isClear = true; }

void MusicGuides::pauseGameBtn() {
    AudioManager* audio = audioMan.get();
    if (isPaused) {
        Time::timeScale = StartSpeed();
        if (audio) audio->Unpause(kGameMusic);
        Show(settingsPnl, false);
        isPaused = false;
    } else {
        Time::timeScale = 0.0f;
        Show(settingsPnl, true);
        if (audio) audio->Pause(kGameMusic);
        isPaused = true;
    }
}

void MusicGuides::ViewToStart() {
    engine::VirtualCamera* view = cvCam.get();
    const GameObject* start = ogPos.get();
    if (!view || !start) return;
    const Vector3 at = view->transform()->position();
    // Only the height changes: a start marker at y = 2 puts the view at y = 8.
    view->transform()->SetPosition({at.x, start->transform()->position().y + kViewAboveStart, at.z});
}

void MusicGuides::Stop() {
    ViewToStart();
    isPaused = false;
    Time::timeScale = StartSpeed();
    Show(settingsPnl, false);
    Show(EditorCanvas, true);
    Show(Manager, true);
    // Comes last, once the clock and the editor's objects are restored; OnDisable then hides the
    // marker.
    gameObject()->SetActive(false);
}

void MusicGuides::Restart() {
    ViewToStart();
    isPaused = false;
    Time::timeScale = StartSpeed();
    Show(settingsPnl, false);
    AudioManager* audio = audioMan.get();
    if (!audio) return;
    audio->Restart(kGameMusic);
    // The song resumes at the start marker's height: y = 20 at speed 10 seeks to 2 seconds.
    const float y = ogPos ? ogPos->transform()->position().y : 0.0f;
    const float speed = MoveSpeed();
    if (y > 0.0f && speed > 0.0f)
        audio->PlayAtSpecifTime(kGameMusic, y / speed);
    else
        audio->Restart(kGameMusic);
}

}  // namespace vantorra
