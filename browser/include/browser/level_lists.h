#pragma once
// The main menu's three level carousels: built-in levels (LvlManager), the player's own levels
// (CustomLvlManager) and imported levels (ImportedLvlManager). Each frame the entry nearest the
// scroll bar's value is selected, grows to full size and snaps into place once the finger is
// lifted; the others shrink. Play and practice ask the carrier to cover the screen and, once it
// is covered, hand over the chosen level and load its scene.
//
// A file that cannot be read or parsed shows as a broken entry (its file name and the error)
// without stopping the list; it cannot be played, and Delete removes its file.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/player_input.h"
#include "shell/level_list_view.h"

namespace engine {
class Button;
class Scrollbar;
class Text;
}  // namespace engine

namespace vantorra {

class CanvasPreserver;

// The component of one list entry, set up in the entry template.
class LvlSelectTemplate : public engine::Component {
    ENGINE_COMPONENT(LvlSelectTemplate)
   public:
    engine::Ref<engine::Text> titleTxt;
    engine::Ref<engine::Text> commentTxt;
    engine::Ref<engine::Text> completionTxt;
    engine::Ref<engine::Text> attemptsTxt;
    std::vector<engine::Ref<engine::GameObject>> stars;
    std::string music;
    int difficulty = 0;
    engine::Ref<engine::Text> musicInfo;
    engine::Color baseColor = engine::Color::white();
    int whichBackground = 0;
    // Shows the difficulty when it is above the number of star marks ("x7").
    engine::Ref<engine::Text> moreStarsTxt;
    // Broken entries: the file could not be read or parsed; `filePath` is the file.
    bool broken = false;
    std::string filePath;

    void ShowCredsBtn(engine::GameObject* InfoPnl);
    // Switches on the first `count` star marks (at most all of them) and shows the number beside
    // them when `count` is higher.
    void ShowStars(int count);
    std::string title() const;
};

// A built-in level's description.
struct LvlItemSO {
    std::string Title;
    std::string Comment;
    int Completion = 0;
    int Difficulty = 0;
};

// What the three lists share: the entries, the carousel and the hand-over.
class LevelCarousel : public engine::Component, public LevelListView {
   public:
    std::vector<engine::Ref<LvlSelectTemplate>> lvlSelectTemplate;
    engine::Ref<engine::GameObject> lvlSelTemplateObj;
    engine::Ref<engine::Transform> content;
    bool PlayGame = false;
    engine::Ref<engine::GameObject> canvas;
    engine::Ref<engine::GameObject> CanvasPreserver;
    engine::Ref<engine::Scrollbar> scrollbar;
    int lvlSelectedIndex = 0;
    std::string lvlName;
    std::string musicName;
    engine::Color baseColor = engine::Color::white();
    int whichBackground = 0;
    int difficulty = 0;
    engine::Ref<engine::Button> PlayBtn;
    engine::Ref<engine::Button> EditBtn;
    engine::Ref<engine::Button> PracticePlayBtn;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void PlayLvl();
    void PracticePlayLvl(bool isPracticeManual);

    // The position the selection follows: the scroll bar's value while the finger is down.
    float scrollPos() const { return scroll_pos; }
    void SetScrollPos(float value) { scroll_pos = value; }

   protected:
    virtual bool isFileList() const { return true; }
    virtual void TakeSelection(const LvlSelectTemplate& entry);
    virtual void HandOver(vantorra::CanvasPreserver& carrier) = 0;
    // Makes an entry from the template under `content`.
    LvlSelectTemplate* NewEntry();
    vantorra::CanvasPreserver* Carrier() const;
    void StartFade(bool practice, bool manual);

    engine::PlayerInput playerInput;
    float scroll_pos = 0.0f;
    std::vector<float> pos;
};

class LvlManager final : public LevelCarousel {
    ENGINE_COMPONENT(LvlManager)
   public:
    std::vector<LvlItemSO> lvlItemSO;

    void Start() override;
    void LoadLvls();
    LevelListKind levelListKind() const override { return LevelListKind::BuiltIn; }
    void ReloadLevelList() override { LoadLvls(); }

   protected:
    bool isFileList() const override { return false; }
    void TakeSelection(const LvlSelectTemplate& entry) override;
    void HandOver(vantorra::CanvasPreserver& carrier) override;
};

// The own and imported lists: the level files of one folder.
class FileLvlList : public LevelCarousel {
   public:
    void Start() override;
    void Init();
    void LoadLevels();
    void DeleteLvl();
    void ReloadLevelList() override { LoadLevels(); }
    const std::string& folder() const { return folder_; }
    // Clears the selection (no level chosen, white base colour).
    void ClearSelection();

   protected:
    virtual std::string DefaultFolder() const = 0;
    void TakeSelection(const LvlSelectTemplate& entry) override;
    std::string folder_;
    bool isInit = false;
};

class CustomLvlManager final : public FileLvlList {
    ENGINE_COMPONENT(CustomLvlManager)
   public:
    void EditLvl();
    // Copies the selected level into the temporary cache folder and offers it to the file picker.
    void Export();
    LevelListKind levelListKind() const override { return LevelListKind::Custom; }

   protected:
    std::string DefaultFolder() const override;
    void HandOver(vantorra::CanvasPreserver& carrier) override;
};

class ImportedLvlManager final : public FileLvlList {
    ENGINE_COMPONENT(ImportedLvlManager)
   public:
    std::string tempPath;
    std::string file;

    void Start() override;
    // Lets the player pick a level file and copies it into the imported levels.
    void Import();
    // The picked file at `tempPath` is copied in under its record's name; throws LevelFileError
    // (nothing written) when it cannot be read or is not a level with a valid name.
    void Picked();
    LevelListKind levelListKind() const override { return LevelListKind::Imported; }

   protected:
    std::string DefaultFolder() const override;
    void HandOver(vantorra::CanvasPreserver& carrier) override;

   private:
    std::string jsonFileType;
};

}  // namespace vantorra
