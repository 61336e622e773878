// The appearance part of the scene carrier: the first-run preference values, the player colour
// sliders and swatch, and the two trails' sliders with their preview particle systems.

#include "engine/particles.h"
#include "engine/ui.h"
#include "shell/canvas_preserver.h"
#include "shell/pref_keys.h"
#include "shell/trail_style.h"

namespace vantorra {

namespace {

// Any number other than 2 means the first trail, here and in the other look-ups by trail.
const keys::TrailKeys& KeysOf(int trail) { return trail == 2 ? keys::trail2 : keys::trail1; }

// Sets the handle without a change notification, so showing a stored value is not taken for user
// input.
void ShowValue(const engine::Ref<engine::Slider>& slider, float value) {
    if (engine::Slider* s = slider.get()) s->SetValueWithoutNotify(value);
}

}  // namespace

// The values are matched by position, so their order must stay that of the TrailSettings fields;
// two swapped entries would still compile, as with the red and green of one colour.
keys::TrailSettings CanvasPreserver::DefaultTrail(int trail) const {
    if (trail == 2)
        return {defaultLifetime1_2,       defaultLifetime2_2,       defaultSpeed_2,
                defaultParticleCount_2,   defaultSize1_2,           defaultSize2_2,
                defaultPrimaryColorR_2,   defaultPrimaryColorG_2,   defaultPrimaryColorB_2,
                defaultSecondaryColorR_2, defaultSecondaryColorG_2, defaultSecondaryColorB_2};
    return {defaultLifetime1_1,       defaultLifetime2_1,       defaultSpeed_1,
            defaultParticleCount_1,   defaultSize1_1,           defaultSize2_1,
            defaultPrimaryColorR_1,   defaultPrimaryColorG_1,   defaultPrimaryColorB_1,
            defaultSecondaryColorR_1, defaultSecondaryColorG_1, defaultSecondaryColorB_1};
}

// The setting's enum value is the index, so both tables must list the sliders in TrailSetting
// order, the same order KeyOf relies on. The result is null when that slider's reference is empty.
engine::Slider* CanvasPreserver::TrailSlider(int trail, TrailSetting setting) const {
    const engine::Ref<engine::Slider>* first[kTrailSettingCount] = {
        &lifetime1_1Sldr, &lifetime2_1Sldr, &speed_1Slder,  &particleCount_1Sldr,
        &size1_1Sldr,     &size2_1Sldr,     &pColorR_1Sldr, &pColorG_1Sldr,
        &pColorB_1Sldr,   &sColorR_1Sldr,   &sColorG_1Sldr, &sColorB_1Sldr};
    const engine::Ref<engine::Slider>* second[kTrailSettingCount] = {
        &lifetime1_2Sldr, &lifetime2_2Sldr, &speed_2Slder,  &particleCount_2Sldr,
        &size1_2Sldr,     &size2_2Sldr,     &pColorR_2Sldr, &pColorG_2Sldr,
        &pColorB_2Sldr,   &sColorR_2Sldr,   &sColorG_2Sldr, &sColorB_2Sldr};
    return (trail == 2 ? second : first)[static_cast<int>(setting)]->get();
}

engine::ParticleSystem* CanvasPreserver::TrailPreview(int trail) const {
    return (trail == 2 ? particleSystem2 : particleSystem1).get();
}

// The first-run values must be written before the stored ones are read, or a first start would
// show unset preferences. On later starts the write leaves the preferences alone.
void CanvasPreserver::StartAppearance() {
    keys::WriteFirstRunValues(DefaultTrail(1), DefaultTrail(2));
    ShowStoredAppearance();
}

// Brings the fields, sliders, swatch and previews in line with the preferences. Both Start and a
// reset end here.
void CanvasPreserver::ShowStoredAppearance() {
    playerColorR.r = keys::Get(keys::PlayerRed);
    playerColorG.g = keys::Get(keys::PlayerGreen);
    playerColorB.b = keys::Get(keys::PlayerBlue);
    ShowValue(rSlider, playerColorR.r);
    ShowValue(gSlider, playerColorG.g);
    ShowValue(bSlider, playerColorB.b);
    UpdateAppearance();
    for (int trail : {1, 2}) {
        keys::TrailSettings stored = keys::Read(KeysOf(trail));
        if (engine::ParticleSystem* preview = TrailPreview(trail)) ApplyTrailSettings(*preview, stored);
        for (int i = 0; i < kTrailSettingCount; ++i) {
            const auto setting = static_cast<TrailSetting>(i);
            if (engine::Slider* slider = TrailSlider(trail, setting))
                slider->SetValueWithoutNotify(SettingOf(stored, setting));
        }
    }
}

// Each of the three colours supplies just one channel; the swatch joins them and is opaque.
// CanvasPreserver::Update calls this every frame, which is why the slider handlers need not.
void CanvasPreserver::UpdateAppearance() {
    if (engine::Image* swatch = PlayerColorRepresenter.get())
        swatch->color = engine::Color{playerColorR.r, playerColorG.g, playerColorB.b, 1.0f};
}

void CanvasPreserver::SliderR(float value) {
    playerColorR.r = value;
    keys::Set(keys::PlayerRed, value);
}

void CanvasPreserver::SliderG(float value) {
    playerColorG.g = value;
    keys::Set(keys::PlayerGreen, value);
}

void CanvasPreserver::SliderB(float value) {
    playerColorB.b = value;
    keys::Set(keys::PlayerBlue, value);
}

void CanvasPreserver::ChangeTrail(int trail, TrailSetting setting, float value) {
    const keys::TrailKeys& trailKeys = KeysOf(trail);
    keys::TrailSettings values = keys::Read(trailKeys);
    SettingOf(values, setting) = value;
    if (engine::ParticleSystem* preview = TrailPreview(trail)) ApplyTrailProperty(*preview, values, setting);
    // Only the changed key is written; the other eleven already hold what was read above.
    keys::Set(KeyOf(trailKeys, setting), value);
}

// Writes the same colour and trail defaults as a first run but leaves the other first-run
// preferences as they are. The display is refreshed last, since it reads the values back from the
// preferences.
void CanvasPreserver::ResetAppearance() {
    keys::Set(keys::PlayerRed, 1.0f);
    keys::Set(keys::PlayerGreen, 1.0f);
    keys::Set(keys::PlayerBlue, 1.0f);
    keys::Write(keys::trail1, DefaultTrail(1));
    keys::Write(keys::trail2, DefaultTrail(2));
    ShowStoredAppearance();
}

}  // namespace vantorra
