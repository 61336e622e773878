/*
 * Fills the own and imported carousels from a folder of level files and passes the chosen level on
 * to its scene, the editor, export or deletion. LoadLevels is the centre: start-up, deletion and
 * import all go through it, and it throws away the old entries and makes new ones from the files.
 * The selection is a copy, taken from an entry by TakeSelection into lvlName and the fields beside
 * it, so it outlives the entries. An empty lvlName means that no playable level is chosen.
 */
#include <filesystem>
#include <stdexcept>

#include "browser/carousel.h"
#include "browser/file_picker.h"
#include "browser/level_lists.h"
#include "browser/level_transfer.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/prefs.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "levels/level_file.h"
#include "levels/level_store.h"
#include "shell/canvas_preserver.h"
#include "shell/main_game_manager.h"

namespace vantorra {

using engine::GameObject;
using engine::Transform;

namespace {

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get()) t->text = text;
}

// Every active entry under `root`, at any depth.
void CollectEntries(Transform* root, std::vector<LvlSelectTemplate*>& out) {
    for (int i = 0; i < root->childCount(); ++i) {
        Transform* child = root->GetChild(i);
        // An inactive child is skipped with everything below it, even entries that are active
        // themselves.
        if (!child->gameObject()->activeSelf()) continue;
        if (auto* entry = child->gameObject()->GetComponent<LvlSelectTemplate>()) out.push_back(entry);
        CollectEntries(child, out);
    }
}

}  // namespace

// ---- FileLvlList

void FileLvlList::Init() {
    // Later calls do nothing, so a reload can call this every time. The default folder is filled
    // in here for a reload that comes before Start.
    if (isInit) return;
    isInit = true;
    if (folder_.empty()) folder_ = DefaultFolder();
    LevelStore::EnsureFolder(folder_);
}

void FileLvlList::Start() {
    folder_ = DefaultFolder();
    LoadLevels();
    // LoadLevels picks a first entry only when no level is chosen. Here the first child is taken
    // whatever was chosen before, so that the name and index 0 agree.
    if (Transform* list = content.get(); list && list->childCount() > 0) {
        if (auto* first = list->GetChild(0)->gameObject()->GetComponent<LvlSelectTemplate>())
            TakeSelection(*first);
        lvlSelectedIndex = 0;
    }
}

void FileLvlList::TakeSelection(const LvlSelectTemplate& entry) {
    if (entry.broken) {  // nothing to play: the selection stays without a level
        lvlName.clear();
        musicName.clear();
        return;
    }
    // A healthy entry's background and difficulty are copied for the player's own levels only,
    // since LoadLevels stores them on no other entries.
    lvlName = entry.title();
    musicName = entry.music;
    baseColor = entry.baseColor;
    if (levelListKind() == LevelListKind::Custom) {
        whichBackground = entry.whichBackground;
        difficulty = entry.difficulty;
    }
}

void FileLvlList::ClearSelection() {
    lvlName.clear();
    musicName.clear();
    if (levelListKind() == LevelListKind::Custom) {
        baseColor = engine::Color::white();
        whichBackground = 0;
        difficulty = 0;
    }
}

void FileLvlList::LoadLevels() {
    Init();
    if (Transform* list = content.get()) {
        // Gathered before anything is removed: SetParent below takes entries out of the list,
        // which would shift the child indexes during a walk.
        std::vector<LvlSelectTemplate*> old;
        CollectEntries(list, old);
        for (LvlSelectTemplate* entry : old) {
            std::erase_if(lvlSelectTemplate, [&](const auto& e) { return e.get() == entry; });
            // Out of the list at once, so this frame's carousel step no longer counts it.
            entry->gameObject()->SetActive(false);
            entry->transform()->SetParent(nullptr);
            engine::Destroy(entry->gameObject());
        }
    }
    // Drops references whose entry no longer exists, which the loop above could not match.
    std::erase_if(lvlSelectTemplate, [](const auto& e) { return !e; });
    if (folder_.empty()) return;
    std::vector<std::string> files;
    try {
        files = LevelStore::ListLevelFiles(folder_);
    } catch (const LevelFileError& error) {
        engine::Log::Error(std::string("Level list: ") + error.what());
    }
    for (const std::string& path : files) {
        LvlSelectTemplate* entry = NewEntry();
        if (!entry) return;
        // Set before the file is read, so that a broken entry also knows which file Delete must
        // remove.
        entry->filePath = path;
        try {
            // The raw text is kept beside the parsed level because the progress and attempts keys
            // are made from both the name and the text.
            const std::string text = LevelStore::ReadLevelText(path);
            const LevelData level = ReadLevelJson(text);
            SetText(entry->titleTxt, level.name);
            SetText(entry->commentTxt, level.comment);
            SetText(entry->musicInfo, level.music);
            SetText(entry->completionTxt, browser::CompletionText(engine::PlayerPrefs::GetFloat(
                                              LevelStore::ProgressKey(level.name, text))));
            SetText(entry->attemptsTxt,
                    std::to_string(engine::PlayerPrefs::GetInt(LevelStore::AttemptsKey(level.name, text))));
            entry->music = level.music;
            entry->baseColor = level.baseColor;
            if (levelListKind() == LevelListKind::Custom) {
                entry->whichBackground = level.whichBackground;
                entry->difficulty = level.Difficulty;
            }
            entry->ShowStars(level.Difficulty);
        } catch (const std::exception& error) {
            // An exception may come after some labels were filled, so each of them is written
            // again here.
            entry->broken = true;
            SetText(entry->titleTxt, std::filesystem::path(path).filename().string());
            SetText(entry->commentTxt, error.what());
            SetText(entry->completionTxt, "");
            SetText(entry->attemptsTxt, "");
            SetText(entry->musicInfo, "");
            entry->ShowStars(0);
            engine::Log::Warning("Level list: " + path + ": " + error.what());
        }
    }
    // A reload keeps a level that is already chosen. If the first entry is broken, TakeSelection
    // leaves the name empty.
    if (!lvlSelectTemplate.empty() && lvlName.empty()) {
        if (auto* first = content->GetChild(0)->gameObject()->GetComponent<LvlSelectTemplate>())
            TakeSelection(*first);
    }
}

void FileLvlList::DeleteLvl() {
    // The index may be out of range after the list has shrunk: with 3 entries, index 5 gives no
    // selected entry.
    LvlSelectTemplate* selected =
        lvlSelectedIndex >= 0 && static_cast<size_t>(lvlSelectedIndex) < lvlSelectTemplate.size()
            ? lvlSelectTemplate[static_cast<size_t>(lvlSelectedIndex)].get()
            : nullptr;
    std::string path;
    // Selecting a broken entry clears lvlName, so its file can be found only through filePath.
    // Other levels are found by name, once the name is known to be valid.
    if (selected && selected->broken)
        path = selected->filePath;
    else if (LevelStore::IsValidLevelName(lvlName))
        path = LevelStore::LevelFilePath(folder_, lvlName);
    std::error_code ec;
    // With the error code, a failed check does not throw and counts as no file.
    if (!path.empty() && std::filesystem::exists(path, ec)) {
        // Only the reference goes here, so the empty test below can tell that the last level was
        // deleted. The entry's object is still under the content, and LoadLevels removes it.
        if (selected) lvlSelectTemplate.erase(lvlSelectTemplate.begin() + lvlSelectedIndex);
        if (selected && selected->broken) {
            std::filesystem::remove(path, ec);
            if (ec) engine::Log::Error("Could not delete " + path + ": " + ec.message());
        } else {
            LevelStore::DeleteLevel(folder_, lvlName);
        }
        if (lvlSelectTemplate.empty()) ClearSelection();
    }
    LoadLevels();
}

// ---- CustomLvlManager

std::string CustomLvlManager::DefaultFolder() const { return LevelStore::SaveFolder(); }

void CustomLvlManager::HandOver(vantorra::CanvasPreserver& carrier) {
    carrier.levelName = lvlName;
    carrier.musicName = musicName;
    carrier.baseColor = baseColor;
    carrier.whichBackground = whichBackground;
    engine::SceneManager::LoadScene("CustomLevelScene");
}

void CustomLvlManager::EditLvl() {
    // Also stops broken entries, whose selection has no name.
    if (lvlName.empty()) return;
    if (MainGameManager* menu = MainGameManager::Find()) menu->GoToEditor();
    if (vantorra::CanvasPreserver* carrier = Carrier()) {
        carrier->levelName = lvlName;
        carrier->musicName = musicName;
        carrier->baseColor = baseColor;
        carrier->whichBackground = whichBackground;
        carrier->isEditLevel = true;
    }
}

void CustomLvlManager::Export() {
    browser::FilePicker& picker = browser::FilePicker::Current();
    picker.RequestPermission(false);
    if (picker.IsBusy()) return;
    // The picker is given a copy in the cache folder, not the level file itself. A blank name
    // makes ExportCopy throw before the picker opens.
    const std::string copy = browser::ExportCopy(folder_.empty() ? DefaultFolder() : folder_, lvlName,
                                                 engine::paths::TemporaryCachePath());
    picker.ExportFile(copy, [](bool done) {
        engine::Log::Info(std::string("File exported: ") + (done ? "True" : "False"));
    });
}

// ---- ImportedLvlManager

std::string ImportedLvlManager::DefaultFolder() const { return LevelStore::ImportFolder(); }

void ImportedLvlManager::Start() {
    FileLvlList::Start();
    // Import passes this on as the only allowed type; the desktop picker, for example, turns
    // "json" into ".json".
    jsonFileType = browser::FilePicker::Current().FileTypeForExtension("json");
}

// No background is handed over, because TakeSelection does not read one for imported levels.
void ImportedLvlManager::HandOver(vantorra::CanvasPreserver& carrier) {
    carrier.levelName = lvlName;
    carrier.musicName = musicName;
    carrier.baseColor = baseColor;
    engine::SceneManager::LoadScene("ImportedLevelScene");
}

void ImportedLvlManager::Import() {
    browser::FilePicker& picker = browser::FilePicker::Current();
    picker.RequestPermission(false);
    Init();
    if (picker.IsBusy()) return;
    // The pick may end after this list is gone, so the callback holds a Ref and checks it instead
    // of using a bare pointer.
    engine::Ref<ImportedLvlManager> self(this);
    picker.PickFile({jsonFileType}, [self](std::optional<std::string> path) {
        ImportedLvlManager* list = self.get();
        // A cancelled pick arrives without a path and changes nothing.
        if (!list || !path) return;
        list->tempPath = *path;
        try {
            list->Picked();
        } catch (const std::exception& error) {
            engine::Log::Error("Import of " + *path + " refused: " + error.what());
        }
    });
    // Does not wait for the pick to end; a newly imported level appears through the reload in
    // Picked.
    LoadLevels();
}

void ImportedLvlManager::Picked() {
    // Reading comes first, so an unreadable file throws before anything is copied. An exception
    // here or in the import also skips the reload, and the list stays as it was.
    file = LevelStore::ReadLevelText(tempPath);
    browser::ImportLevelFile(tempPath, LevelStore::ImportFolder());
    LoadLevels();
}

}  // namespace vantorra
