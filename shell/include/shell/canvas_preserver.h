#pragma once
// The scene carrier: the component of the scene object "CanvasHolder", the one object that lives
// through every scene change. It is created with the main menu, keeps the menus' main canvas (the
// level lists), a full-screen cover for fades between scenes and the click sound, and carries the
// chosen level and the play flags into the next scene.
//
// A scene change, as every caller does it:
//   carrier->fadeTimer = float(Time::unscaledTime); carrier->fadeStage = 1;   // start covering
//   ... each frame: once carrier->fadeStage == 2 (covered): copy the choice into the carrier, hide
//   carrier->canvas when a level scene is next, SceneManager::LoadScene(next);
// the carrier then uncovers the screen in the new scene and returns to stage 0. The fade runs on
// unscaled time, so it is the same while the time scale is 0 (pause) or changed.
//
// While covering (stage 1) and while the screen stays covered, the cover takes every press (it
// blocks raycasts), so no control under it reacts; it lets presses through only once it has begun
// to clear. A fade started again while the screen uncovers covers it anew and holds it covered
// for the whole delay again.

#include <string>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "shell/level_list_view.h"

namespace vantorra {

class CanvasPreserver : public engine::Component {
    ENGINE_COMPONENT(CanvasPreserver)
   public:
    // ---- transitions and carried choice (declaration order of the carrier's fields)
    engine::Ref<engine::GameObject> canvas;  // the menus' main canvas (level lists)
    engine::Ref<engine::GameObject>
        realCrossFadeCanvas;                          // the cover's canvas (camera re-assigned every frame)
    engine::Ref<engine::GameObject> crossFadeCanvas;  // the cover: a CanvasGroup driven by the fade
    // The three level lists (components implementing LevelListView). When unset or gone, the
    // Load*Lvls operations look the list up in the loaded scenes (inactive ones too).
    engine::Ref<engine::Component> lvlManager;          // built-in levels
    engine::Ref<engine::Component> lvlManagerCustom;    // own levels
    engine::Ref<engine::Component> lvlManagerImported;  // imported levels
    std::string levelName;
    std::string musicName;
    engine::Color baseColor = engine::Color::white();
    int whichBackground = 0;
    float fadeTime = 2.0f;   // fraction of a full fade per unscaled second (a fade lasts 1 / fadeTime s)
    float fadeTimer = 0.0f;  // unscaled time at which the current fade phase began
    int fadeStage = 0;       // 0 idle, 1 covering, 2 covered and uncovering
    float delay = 0.3f;      // seconds the screen stays covered
    bool isEditLevel = false;
    float delayer = 0.0f;  // countdown of `delay` in stage 2
    bool isPracticePlay = false;
    bool isPracticeManual = false;
    engine::Ref<engine::AudioSource> clickSound;

    // ---- player appearance settings follow here (the settings panel: sliders, swatch, previews
    // and the trails' default fields); see canvas_preserver_appearance.cpp.

    // The surviving carrier, or nullptr before the first one started (or after it was destroyed).
    static CanvasPreserver* instance();
    // The carrier of the object "CanvasHolder" (active), else instance().
    static CanvasPreserver* Find();

    // Plays the click sound from its start.
    void PlayClickSound();
    // Toggles "musicMem": 1 -> 0, 0 -> 1, other values untouched. 1 means music and click off.
    void MusicBtn();
    // Have the built-in, own and imported level lists reload, each when it exists.
    void LoadLvls();
    void LoadCustomLvls();
    void LoadImportedLvls();

    // Starts a fade now (the first half of a scene change).
    void StartFade();
    // The cover's alpha (0 clear, 1 covered), 0 when there is no cover.
    float coverAlpha() const;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

   private:
    LevelListView* List(engine::Ref<engine::Component>& ref, LevelListKind kind);
    void SetCover(float alpha, bool blocking);
    // The appearance part of the carrier: first-run preference values and the settings panel.
    void StartAppearance();
    void UpdateAppearance();
    bool duplicate_ = false;
};

// Options of the carrier object a menu scene builder makes.
struct CanvasHolderOptions {
    float fadeTime = 2.0f;
    float delay = 0.3f;
    engine::AudioClipRef clickClip;  // the button click sound (none: silent)
    int coverSortingOrder = 100;     // the cover draws over every other canvas
    engine::Color coverColor = engine::Color::black();
};

// Makes the object "CanvasHolder" with its CanvasPreserver and UI, at the scene's top level:
//   CanvasHolder            CanvasPreserver, AudioSource (click sound)
//     Canvas                Canvas (the menus' main canvas: the scene builder puts the menu
//                           panels and level lists under it) -> `canvas`
//     CrossFadeCanvas       Canvas over everything -> `realCrossFadeCanvas`
//       CrossFade           full-screen Image + CanvasGroup (alpha 0, not blocking) -> `crossFadeCanvas`
// Call it from the builder of "MainMenu"; a second one (the menu loaded again) removes itself at
// its start and leaves the first one.
CanvasPreserver* BuildCanvasHolder(const CanvasHolderOptions& options = {});

}  // namespace vantorra
