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
#include "shell/pref_keys.h"
#include "shell/trail_style.h"

namespace engine {
class Image;
class ParticleSystem;
class Slider;
}  // namespace engine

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

    // ---- player appearance settings (the settings panel; see canvas_preserver_appearance.cpp).
    // Every slider change is stored at once and shown on its preview; the player controller reads
    // the same keys when a level starts. The default fields are the first-run values (a scene may
    // set others). Sliders, swatch and previews are set in the scene; any of them may be missing.
    // The player colour, channel by channel: red of playerColorR, green of playerColorG, blue of
    // playerColorB (their other channels play no part).
    engine::Color playerColorR, playerColorG, playerColorB;
    engine::Ref<engine::Slider> rSlider, gSlider, bSlider;  // player colour channels, 0 to 1
    engine::Ref<engine::Image> PlayerColorRepresenter;      // swatch of the player colour
    engine::Ref<engine::ParticleSystem> particleSystem1;    // preview of the first trail
    engine::Ref<engine::Slider> lifetime1_1Sldr, lifetime2_1Sldr, speed_1Slder, particleCount_1Sldr,
        size1_1Sldr, size2_1Sldr, pColorR_1Sldr, pColorG_1Sldr, pColorB_1Sldr, sColorR_1Sldr, sColorG_1Sldr,
        sColorB_1Sldr;
    float defaultLifetime1_1 = keys::kFirstRunTrail1.lifetime1;
    float defaultLifetime2_1 = keys::kFirstRunTrail1.lifetime2;
    float defaultSpeed_1 = keys::kFirstRunTrail1.speed;
    float defaultParticleCount_1 = keys::kFirstRunTrail1.particleCount;
    float defaultSize1_1 = keys::kFirstRunTrail1.size1;
    float defaultSize2_1 = keys::kFirstRunTrail1.size2;
    float defaultPrimaryColorR_1 = keys::kFirstRunTrail1.primaryR;
    float defaultPrimaryColorG_1 = keys::kFirstRunTrail1.primaryG;
    float defaultPrimaryColorB_1 = keys::kFirstRunTrail1.primaryB;
    float defaultSecondaryColorR_1 = keys::kFirstRunTrail1.secondaryR;
    float defaultSecondaryColorG_1 = keys::kFirstRunTrail1.secondaryG;
    float defaultSecondaryColorB_1 = keys::kFirstRunTrail1.secondaryB;
    engine::Ref<engine::ParticleSystem> particleSystem2;  // preview of the second trail
    engine::Ref<engine::Slider> lifetime1_2Sldr, lifetime2_2Sldr, speed_2Slder, particleCount_2Sldr,
        size1_2Sldr, size2_2Sldr, pColorR_2Sldr, pColorG_2Sldr, pColorB_2Sldr, sColorR_2Sldr, sColorG_2Sldr,
        sColorB_2Sldr;
    float defaultLifetime1_2 = keys::kFirstRunTrail2.lifetime1;
    float defaultLifetime2_2 = keys::kFirstRunTrail2.lifetime2;
    float defaultSpeed_2 = keys::kFirstRunTrail2.speed;
    float defaultParticleCount_2 = keys::kFirstRunTrail2.particleCount;
    float defaultSize1_2 = keys::kFirstRunTrail2.size1;
    float defaultSize2_2 = keys::kFirstRunTrail2.size2;
    float defaultPrimaryColorR_2 = keys::kFirstRunTrail2.primaryR;
    float defaultPrimaryColorG_2 = keys::kFirstRunTrail2.primaryG;
    float defaultPrimaryColorB_2 = keys::kFirstRunTrail2.primaryB;
    float defaultSecondaryColorR_2 = keys::kFirstRunTrail2.secondaryR;
    float defaultSecondaryColorG_2 = keys::kFirstRunTrail2.secondaryG;
    float defaultSecondaryColorB_2 = keys::kFirstRunTrail2.secondaryB;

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

    // ---- appearance operations (the settings panel's sliders call them with their value)
    // The player colour channels: the channel field and "PlayerRed" / "PlayerGreen" / "PlayerBlue".
    void SliderR(float value);
    void SliderG(float value);
    void SliderB(float value);
    // One per trail setting: rebuilds the one property of the trail's preview that the setting
    // belongs to from `value` and, for the property's other values, what is stored under the
    // trail's keys; then stores `value` under the setting's key.
    void Lifetime1_1Changer(float value) { ChangeTrail(1, TrailSetting::Lifetime1, value); }
    void Lifetime2_1Changer(float value) { ChangeTrail(1, TrailSetting::Lifetime2, value); }
    void ParticleCount_1Changer(float value) { ChangeTrail(1, TrailSetting::ParticleCount, value); }
    void Speed_1Changer(float value) { ChangeTrail(1, TrailSetting::Speed, value); }
    void Size1_1Changer(float value) { ChangeTrail(1, TrailSetting::Size1, value); }
    void Size2_1Changer(float value) { ChangeTrail(1, TrailSetting::Size2, value); }
    void PrimaryColorR_1Changer(float value) { ChangeTrail(1, TrailSetting::PrimaryR, value); }
    void PrimaryColorG_1Changer(float value) { ChangeTrail(1, TrailSetting::PrimaryG, value); }
    void PrimaryColorB_1Changer(float value) { ChangeTrail(1, TrailSetting::PrimaryB, value); }
    void SecondaryColorR_1Changer(float value) { ChangeTrail(1, TrailSetting::SecondaryR, value); }
    void SecondaryColorG_1Changer(float value) { ChangeTrail(1, TrailSetting::SecondaryG, value); }
    void SecondaryColorB_1Changer(float value) { ChangeTrail(1, TrailSetting::SecondaryB, value); }
    void Lifetime1_2Changer(float value) { ChangeTrail(2, TrailSetting::Lifetime1, value); }
    void Lifetime2_2Changer(float value) { ChangeTrail(2, TrailSetting::Lifetime2, value); }
    void ParticleCount_2Changer(float value) { ChangeTrail(2, TrailSetting::ParticleCount, value); }
    void Speed_2Changer(float value) { ChangeTrail(2, TrailSetting::Speed, value); }
    void Size1_2Changer(float value) { ChangeTrail(2, TrailSetting::Size1, value); }
    void Size2_2Changer(float value) { ChangeTrail(2, TrailSetting::Size2, value); }
    void PrimaryColorR_2Changer(float value) { ChangeTrail(2, TrailSetting::PrimaryR, value); }
    void PrimaryColorG_2Changer(float value) { ChangeTrail(2, TrailSetting::PrimaryG, value); }
    void PrimaryColorB_2Changer(float value) { ChangeTrail(2, TrailSetting::PrimaryB, value); }
    void SecondaryColorR_2Changer(float value) { ChangeTrail(2, TrailSetting::SecondaryR, value); }
    void SecondaryColorG_2Changer(float value) { ChangeTrail(2, TrailSetting::SecondaryG, value); }
    void SecondaryColorB_2Changer(float value) { ChangeTrail(2, TrailSetting::SecondaryB, value); }
    // The settings panel's reset: the player colour and both trails go back to the first-run
    // values (the default fields), stored at once, with the sliders, swatch and previews.
    void ResetAppearance();

    // The first-run values of a trail (1 or 2) as the default fields hold them.
    keys::TrailSettings DefaultTrail(int trail) const;
    // The slider of a trail's setting, or nullptr.
    engine::Slider* TrailSlider(int trail, TrailSetting setting) const;
    // The preview of trail 1 or 2, or nullptr.
    engine::ParticleSystem* TrailPreview(int trail) const;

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
    // Sliders, swatch and previews from the stored values (the sliders without calling back).
    void ShowStoredAppearance();
    void ChangeTrail(int trail, TrailSetting setting, float value);
    bool duplicate_ = false;
};

// Options of the carrier object a menu scene builder makes.
struct CanvasHolderOptions {
    float fadeTime = 2.0f;
    float delay = 0.3f;
    engine::AudioClipRef clickClip;  // the button click sound (none: silent)
    int canvasSortingOrder = 20;     // the carrier's canvas draws over the scene's own canvases
    int coverSortingOrder = 100;     // the cover draws over every other canvas
    engine::Color coverColor = engine::Color::black();
};

// Makes the object "CanvasHolder" with its CanvasPreserver and UI, at the scene's top level:
//   CanvasHolder            CanvasPreserver, AudioSource (click sound)
//     CarrierCanvas         Canvas (the menus' main canvas: the scene builder puts the panels that
//                           live through scene changes under it, the level lists and the
//                           appearance settings) -> `canvas`. Not named "Canvas": that name
//                           belongs to each scene's own controller canvas.
//     CrossFadeCanvas       Canvas over everything -> `realCrossFadeCanvas`
//       CrossFade           full-screen Image + CanvasGroup (alpha 0, not blocking) -> `crossFadeCanvas`
// Call it from the builder of "MainMenu"; a second one (the menu loaded again) removes itself at
// its start and leaves the first one.
CanvasPreserver* BuildCanvasHolder(const CanvasHolderOptions& options = {});

}  // namespace vantorra
