// BuildingCreator: the level's size and header at start-up, reopening a level, saving, loading,
// clearing and leaving the editor.
#include <algorithm>
#include <cctype>
#include <exception>
#include <string>

#include "editor/building_creator.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/tilemap.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "levels/level_file.h"
#include "levels/level_store.h"
#include "levels/tilemap_manager.h"
#include "levels/trigger_settings.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "shell/audio_manager.h"
#include "shell/canvas_preserver.h"
#include "shell/pref_keys.h"

namespace vantorra {

using engine::GameObject;

namespace {

// Turns a stored level into the editor's live state and back again. At start-up ReopenLevel has to
// run before ComputeLevelSize, which uses the saved length and the track that reopening left
// behind and then swaps the finishLine template for a placed clone. SaveLevel gathers header
// fields, tile layers and finish height for TilemapManager and reports whether the write
// succeeded, so leaving can depend on it. ReplacePlayfield swaps the content inside a running
// editor, reading the file before it destroys anything. Failures to read or write end in
// ShowFailure with the editor still open.
constexpr const char* kMainMenu = "MainMenu";
constexpr float kLongestMusic = 300.0f;  // seconds of music a level may span

// An empty string counts as blank, since all_of holds over no characters. The unsigned char
// parameter matters: isspace is undefined for negative values, which bytes of accented letters can
// be where char is signed.
bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

void Show(const engine::Ref<GameObject>& object, bool shown) {
    if (GameObject* go = object.get()) go->SetActive(shown);
}

// The finish lines the level reader placed at the top level (the editor keeps its own under the
// object holder).
void RemoveReaderFinishLines(const GameObject* finishTemplate, const GameObject* keep) {
    if (!finishTemplate) return;
    // The reader's copies are recognised by name alone, so a template called "Goal" matches root
    // objects called "Goal(Clone)". The template itself, the object in keep and anything with a
    // parent are passed over.
    const std::string name = finishTemplate->name + "(Clone)";
    for (GameObject* go : engine::World::Current().objects())
        if (go != keep && go->name == name && !go->transform()->parent() && !go->IsTemplate())
            engine::Destroy(go);
}

}  // namespace

// ---------------------------------------------------------------- start-up

void BuildingCreator::ReopenLevel() {
    // The carrier is used without a null check, so callers must make sure it exists. Its edit flag
    // is taken down at once, before the read that may fail.
    CanvasPreserver* carrier = canvasPreserver.get();
    carrier->isEditLevel = false;
    lvlName = carrier->levelName;
    LevelData record;
    try {
        record = ReadLevelJson(
            LevelStore::ReadLevelText(LevelStore::LevelFilePath(TilemapManager::SAVE_FOLDER(), lvlName)));
    } catch (const std::exception& e) {
        // Saving over an unreadable file would lose it: the editor starts a new level instead.
        engine::Log::Error("BuildingCreator: the level \"" + lvlName + "\" cannot be opened: " + e.what());
        ShowFailure(FailPnl.get(), "The level \"" + lvlName + "\" cannot be opened:\n" + e.what());
        // Cleared last because both messages above quote the name. With it blank, SaveLevel
        // refuses to write until the user types a new one, which protects the unreadable file.
        lvlName.clear();
        return;
    }
    ApplyHeader(record);
    // Kept for ComputeLevelSize, which prefers any value above 0 to the length of the music.
    reopenedEndPos_ = record.endPos;
    allStuff.clear();
    const GameObject* finishTemplate = finishLine.get();
    TilemapManager::LoadMap(TilemapManager::SAVE_FOLDER(), lvlName, objectTiles, objectBaseObjects, allStuff,
                            finishTemplate, endPortalTemplate.get());
    // Nothing needs keeping here: finishLine is still the template, and the editor's own clone is
    // made later by ComputeLevelSize.
    RemoveReaderFinishLines(finishTemplate, nullptr);
    Deselect();
}

// Copies a record's header into the members and the widgets that show them. The level name is not
// taken from the record: lvlName must be set beforehand, as ReopenLevel does. If no clip in
// musicLibrary carries the record's music name, the current track stays.
void BuildingCreator::ApplyHeader(const LevelData& record) {
    comment = record.comment;
    userName = record.userName;
    Difficulty = record.Difficulty;
    ShowLevelName();
    if (userNameTxt) userNameTxt->text = record.userName;
    if (lvlCommentTxt) lvlCommentTxt->text = record.comment;
    // The fields show what they would save.
    if (engine::InputField* field = lvlNameField.get()) field->SetTextWithoutNotify(lvlName);
    if (engine::InputField* field = userNameField.get()) field->SetTextWithoutNotify(record.userName);
    if (engine::InputField* field = commentField.get()) field->SetTextWithoutNotify(record.comment);
    if (DifficultySlider) DifficultySlider->SetValueWithoutNotify(static_cast<float>(Difficulty));
    ApplyBaseColor(record.baseColor);
    ApplyBackground(record.whichBackground);
    // The level keeps its own music (saving names the audio manager's track) and its length.
    if (AudioManager* audio = AudioManager::FindInScene())
        for (const auto& clip : musicLibrary)
            if (clip && clip->name() == record.music) audio->ChangeGameMusic(clip);
}

void BuildingCreator::ShowLevelName() {
    // Only the label gets the placeholder; lvlName stays blank, so saving still asks for a real
    // name.
    if (engine::Text* label = lvlNameTxt.get()) label->text = Blank(lvlName) ? unnamedLabel_ : lvlName;
}

// Derives the length as seconds of music times forward speed. A 400 second clip is cut to 300, so
// at a speed of 10 the level spans 3000 units; without a clip it spans 0. If there is no audio
// manager or no game music entry, the function returns early: no finish line is cloned and the
// music icons and camera setting are left alone.
void BuildingCreator::ComputeLevelSize() {
    AudioManager* audio = AudioManager::FindInScene();
    if (!audio) return;
    const Sound* music = nullptr;
    for (const Sound& sound : audio->sounds)
        if (sound.name == kGameMusic) {
            music = &sound;
            break;
        }
    if (!music) {
        engine::Log::Warning("No game music found!");
        return;
    }
    // The clip "GameMusic" plays (a reopened level's own track).
    const engine::AudioSource* source = audio->SourceOf(kGameMusic);
    const engine::AudioClip* clip = source && source->clip ? source->clip.get() : music->clip.get();
    const float seconds = clip ? std::min(clip->length(), kLongestMusic) : 0.0f;
    // Stays based on the music even for a reopened level, because ReturnLevelSizetoDefault
    // restores this value.
    ogLevelSize = seconds * ForwardSpeed();
    // A reopened level keeps the length it was saved with; a new one spans its music.
    levelSize = reopenedEndPos_ > 0.0f ? reopenedEndPos_ : ogLevelSize;
    if (GameObject* finishTemplate = finishLine.get()) {
        // The template must be remembered before finishLine is pointed at the clone below;
        // ReplacePlayfield needs it to load another level.
        finishLineTemplate_ = finishTemplate;
        const float z = finishTemplate->transform()->position().z;
        GameObject* clone = engine::Instantiate(finishTemplate, {0.0f, levelSize, z}, 0.0f);
        // Having a parent also sets the clone apart from the reader's finish lines, which are
        // looked for among root objects.
        if (GameObject* holder = stuff.get()) clone->transform()->SetParent(holder->transform(), true);
        finishLine = clone;
    }
    const int musicMem = keys::Get(keys::musicMem);
    Show(MusicOnImg, musicMem == 0);
    Show(MusicOffImg, musicMem == 1);
    if (GameObject* main = GameObject::Find("Main Camera"))
        if (auto* camera = main->GetComponent<engine::Camera>())
            camera->renderPostProcessing = keys::Get(keys::PostProcess) != 0;
}

void BuildingCreator::ApplyBaseColor(engine::Color color) {
    // This renderer also serves as the store of the base colour: SaveLevel and SetBackColorChannel
    // read it back from here.
    if (backgroundColor) backgroundColor->color = color;
    for (const auto& renderer : scrollBacksColors)
        if (renderer) renderer->color = color;
}

void BuildingCreator::ApplyBackground(int32_t which) {
    // The number is kept as given and saved that way, though any value other than 1 or 2 shows the
    // third picture.
    backgroundSelected = which;
    Show(FirstBackground, which == 1);
    Show(SecondBackground, which == 2);
    Show(ThirdBackground, which != 1 && which != 2);
}

// ---------------------------------------------------------------- saving

void BuildingCreator::ShowFailure(GameObject* panel, const std::string& reason) {
    if (failReasonTxt) failReasonTxt->text = reason;
    if (panel) panel->SetActive(true);
}

// Returns true only once the level has been written. The refusals are tested in order and the
// first one wins, so a blank name is reported before a missing author. Both a refusal and a failed
// write hide the loading panel and show the reason on failurePanel.
bool BuildingCreator::SaveLevel(GameObject* failurePanel, bool needAuthor) {
    PlayClick();
    Show(LoadingPnl, true);
    std::string refusal;
    if (Blank(lvlName))
        refusal = "The level needs a name before it can be saved: type one in LEVEL SETTINGS.";
    else if (needAuthor && Blank(userName))
        refusal =
            "The level needs its author's name before it can be saved and closed: type it in LEVEL SETTINGS.";
    else if (!LevelStore::IsValidLevelName(lvlName))
        refusal = "A level name cannot hold / or \\ and cannot be . or ..";
    if (!refusal.empty()) {
        // Nothing is written, and the saving screen goes again so the editor stays usable.
        Show(LoadingPnl, false);
        ShowFailure(failurePanel, refusal);
        return false;
    }
    const AudioManager* audio = AudioManager::FindInScene();
    const GameObject* finish = finishLine.get();
    // The placed finish line's height is the length to save. While finishLine is missing or still
    // the template, its position says nothing about this level, so levelSize stands in.
    const float finishY = finish && !finish->IsTemplate() ? finish->transform()->position().y : levelSize;
    const engine::Color base = backgroundColor ? backgroundColor->color : defaultBackColor;
    try {
        TilemapManager::SaveMap(lvlName, comment, Difficulty, audio ? audio->MusicName : std::string(),
                                finishY, base, objectTiles, objectBaseObjects, backgroundSelected,
                                LoadingPnl.get(), userName);
    } catch (const std::exception& e) {
        engine::Log::Error("BuildingCreator: the level \"" + lvlName + "\" could not be saved: " + e.what());
        Show(LoadingPnl, false);
        ShowFailure(failurePanel, std::string("The level could not be saved:\n") + e.what());
        return false;
    }
    // The level is kept: its recovery file has done its work.
    RemoveRecovery();
    if (CanvasPreserver* carrier = canvasPreserver.get()) carrier->LoadCustomLvls();
    Deselect();
    return true;
}

// Saving without leaving accepts a blank author, and the outcome is shown to the user rather than
// returned.
void BuildingCreator::SaveMap(GameObject* failurePanel) { SaveLevel(failurePanel, false); }

void BuildingCreator::SaveNExitMap(GameObject* failurePanel) {
    // The menu is reached only after a successful write, since leaving also removes the recovery
    // file.
    if (SaveLevel(failurePanel, true)) actuallyReturnToMenu();
}

// ---------------------------------------------------------------- loading and clearing

void BuildingCreator::LoadMap() {
    // A failed read keeps the selection, because the selected object is still on the playfield.
    if (ReplacePlayfield(TilemapManager::SAVE_FOLDER(), lvlName, nullptr)) Deselect();
}

// Returns false with the playfield untouched when the file cannot be read. On success it fills
// out, if given, with the level's record; the header members are left for the caller to update.
bool BuildingCreator::ReplacePlayfield(const std::string& folder, const std::string& name, LevelData* out) {
    LevelData record;
    try {
        // Read first: a level that cannot be read leaves the playfield as it is.
        record = ReadLevelJson(LevelStore::ReadLevelText(LevelStore::LevelFilePath(folder, name)));
    } catch (const std::exception& e) {
        engine::Log::Error("BuildingCreator: the level \"" + name + "\" cannot be loaded: " + e.what());
        ShowFailure(FailPnl.get(), "The level \"" + name + "\" cannot be loaded:\n" + e.what());
        return false;
    }
    // The saved level replaces what is on the playfield (loading over it would double every object).
    if (GameObject* holder = stuff.get())
        for (engine::Transform* child : holder->transform()->children()) {
            GameObject* placed = child->gameObject();
            // The editor's finish line shares the holder with the placed objects but outlives the
            // swap, as finishLine must go on pointing at it.
            if (placed == finishLine.get()) continue;
            // A portal's exit stands under a root of its own, so destroying the holder's children
            // would leave it behind. It is reached through the Portal on the first child while the
            // placed object is still at hand.
            if (placed->transform()->childCount() > 0)
                if (const Portal* portal =
                        placed->transform()->GetChild(0)->gameObject()->GetComponent<Portal>())
                    if (GameObject* exit = portal->endPortal.get())
                        engine::Destroy(exit->transform()->root()->gameObject());
            engine::Destroy(placed);
        }
    lastObjSelected = nullptr;
    const std::vector<engine::Tilemap*> layers = LevelLayers();
    TilemapManager::ClearMap(layers);
    allStuff.clear();
    // By now finishLine normally refers to the clone, so the template comes from the copy
    // ComputeLevelSize stored.
    const GameObject* finishTemplate = finishLineTemplate_.get();
    TilemapManager::LoadMap(folder, name, objectTiles, objectBaseObjects, allStuff, finishTemplate,
                            endPortalTemplate.get());
    RemoveReaderFinishLines(finishTemplate, finishLine.get());
    // A record without a positive length leaves levelSize as it was.
    if (record.endPos > 0.0f) levelSize = record.endPos;
    // Recorded edits refer to objects and cells of the level just replaced. Erased objects waiting
    // under the undo keeper are destroyed with them.
    ForgetHistory();
    if (out) *out = std::move(record);
    return true;
}

// Empties the tilemaps found in the world, a wider set than the LevelLayers used when loading.
// Placed objects stay, but the history goes, so the clearing cannot be undone.
void BuildingCreator::ClearMap() {
    PlayClick();
    const std::vector<engine::Tilemap*> layers =
        engine::World::Current().FindObjectsOfType<engine::Tilemap>(true);
    TilemapManager::ClearMap(layers);
    ForgetHistory();
    Deselect();
}

void BuildingCreator::ClearEverything() {
    PlayClick();
    RemoveRecovery();  // the user chose to drop the unsaved work
    // Reloading the active scene starts the editor afresh instead of resetting each member by
    // hand.
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveSceneName());
}

void BuildingCreator::actuallyReturnToMenu() {
    PlayClick();
    RemoveRecovery();  // leaving was confirmed: the unsaved work is dropped
    if (!engine::SceneManager::Exists(kMainMenu)) {
        // A game started straight into the editor has no menu to return to: it ends.
        engine::Application::Quit();
        return;
    }
    engine::SceneManager::LoadScene(kMainMenu);
    // The carrier is looked up anew after the scene change rather than through the editor's own
    // reference. Its level lists are reloaded only when it has a canvas to show.
    if (CanvasPreserver* carrier = CanvasPreserver::Find())
        if (GameObject* menu = carrier->canvas.get()) {
            menu->SetActive(true);
            carrier->LoadLvls();
            carrier->LoadCustomLvls();
        }
}

}  // namespace vantorra
