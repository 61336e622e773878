// BuildingCreator: autosave to the recovery file, and the offer to restore it when the editor
// opens after the app ended without saving.
#include <exception>
#include <filesystem>
#include <string>

#include "editor/building_creator.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/time.h"
#include "levels/level_file.h"
#include "levels/level_store.h"
#include "levels/tilemap_manager.h"
#include "shell/audio_manager.h"

namespace vantorra {

namespace {

// This name goes both into the path that Autosave writes and into the load in RestoreRecovery, so
// the two must keep using the same constant.
constexpr const char* kRecoveryName = "EditorRecovery";

// The recovery folder sits beside the levels folder, not inside it: "x/Levels/" gives
// "x/Recovery/". Trailing separators go first because parent_path of "x/Levels/" is "x/Levels",
// which would nest the folder.
std::string RecoveryFolder() {
    std::string levels = TilemapManager::SAVE_FOLDER();
    while (!levels.empty() && (levels.back() == '/' || levels.back() == '\\')) levels.pop_back();
    const std::filesystem::path parent = std::filesystem::path(levels).parent_path();
    return (parent / "Recovery").string() + "/";
}

}  // namespace

std::string BuildingCreator::RecoveryFilePath() {
    return LevelStore::LevelFilePath(RecoveryFolder(), kRecoveryName);
}

void BuildingCreator::Autosave() {
    // Reset before the attempt, so a failed save also waits a whole interval before the next one.
    autosaveClock_ = 0.0f;
    const AudioManager* audio = AudioManager::FindInScene();
    const engine::GameObject* finish = finishLine.get();
    // Without a placed finish line the level's length stands in for its height.
    const float finishY = finish && !finish->IsTemplate() ? finish->transform()->position().y : levelSize;
    const engine::Color base = backgroundColor ? backgroundColor->color : defaultBackColor;
    try {
        LevelStore::EnsureFolder(RecoveryFolder());
        TilemapManager::SaveMapTo(RecoveryFilePath(), lvlName, comment, Difficulty,
                                  audio ? audio->MusicName : std::string(), finishY, base, objectTiles,
                                  objectBaseObjects, backgroundSelected, nullptr, userName);
        // Reached only when nothing threw; after a failure the versions still differ and
        // UpdateAutosave keeps counting.
        autosavedVersion_ = history_.version();
    } catch (const std::exception& e) {
        // The work is still on the playfield: the next interval tries again.
        engine::Log::Error(std::string("BuildingCreator: the autosave failed: ") + e.what());
    }
}

void BuildingCreator::UpdateAutosave() {
    if (history_.version() == autosavedVersion_) return;
    // Unscaled time keeps the clock running whatever the time scale is. It advances only while
    // there are unsaved changes.
    autosaveClock_ += engine::Time::unscaledDeltaTime;
    if (autosaveClock_ >= autosaveInterval) Autosave();
}

void BuildingCreator::RemoveRecovery() {
    // With an error code, remove does not throw, and a file that is already absent is no error.
    std::error_code error;
    std::filesystem::remove(RecoveryFilePath(), error);
    if (error) engine::Log::Warning("BuildingCreator: the recovery file stays: " + error.message());
    // Marks the present state as saved, so the file is not written again until the history
    // changes.
    autosavedVersion_ = history_.version();
    autosaveClock_ = 0.0f;
}

void BuildingCreator::RestoreRecovery() {
    // The panel's YES button closes it.
    LevelData record;
    if (!ReplacePlayfield(RecoveryFolder(), kRecoveryName, &record)) return;
    // The file was loaded under the recovery name; the level's own name comes from the record.
    lvlName = record.name;
    ApplyHeader(record);
    Deselect();
}

void BuildingCreator::DiscardRecovery() {
    PlayClick();
    if (engine::GameObject* panel = RecoveryPnl.get()) panel->SetActive(false);
    RemoveRecovery();
}

}  // namespace vantorra
