/*
 * Maps each TrailSetting to its stored value, its preference key and the particle property it
 * drives. A single change goes through ApplyTrailProperty, a whole set through ApplyTrailSettings.
 */
#include "shell/trail_style.h"

#include "engine/particles.h"

namespace vantorra {

// Returns a reference into v, so a caller can assign through it; v must outlive that use.
// SecondaryB leaves the switch and is served by the last return, which gives every path a result.
float& SettingOf(keys::TrailSettings& v, TrailSetting setting) {
    switch (setting) {
        case TrailSetting::Lifetime1:
            return v.lifetime1;
        case TrailSetting::Lifetime2:
            return v.lifetime2;
        case TrailSetting::Speed:
            return v.speed;
        case TrailSetting::ParticleCount:
            return v.particleCount;
        case TrailSetting::Size1:
            return v.size1;
        case TrailSetting::Size2:
            return v.size2;
        case TrailSetting::PrimaryR:
            return v.primaryR;
        case TrailSetting::PrimaryG:
            return v.primaryG;
        case TrailSetting::PrimaryB:
            return v.primaryB;
        case TrailSetting::SecondaryR:
            return v.secondaryR;
        case TrailSetting::SecondaryG:
            return v.secondaryG;
        case TrailSetting::SecondaryB:
            break;
    }
    return v.secondaryB;
}

// Indexed by the enum value, so the list must keep the TrailSetting order.
keys::FloatKey KeyOf(const keys::TrailKeys& k, TrailSetting setting) {
    const keys::FloatKey all[kTrailSettingCount] = {k.lifetime1, k.lifetime2,  k.speed,      k.particleCount,
                                                    k.size1,     k.size2,      k.primaryR,   k.primaryG,
                                                    k.primaryB,  k.secondaryR, k.secondaryG, k.secondaryB};
    return all[static_cast<int>(setting)];
}

// Settings that share a property are applied together, so v must hold the full set, not just the
// changed value.
void ApplyTrailProperty(engine::ParticleSystem& ps, const keys::TrailSettings& v, TrailSetting setting) {
    switch (setting) {
        case TrailSetting::Lifetime1:
        case TrailSetting::Lifetime2:
            ps.main.startLifetime = engine::MinMaxCurve(v.lifetime1, v.lifetime2);
            break;
        case TrailSetting::Speed:
            ps.main.startSpeed = v.speed;
            break;
        case TrailSetting::ParticleCount:
            ps.emission.rateOverTime = v.particleCount;
            break;
        case TrailSetting::Size1:
        case TrailSetting::Size2:
            ps.main.startSize = engine::MinMaxCurve(v.size1, v.size2);
            break;
        // The six colour channels end here: any one of them rebuilds both colours, opaque, with
        // the secondary first.
        default:
            ps.main.startColor =
                engine::MinMaxGradient(engine::Color{v.secondaryR, v.secondaryG, v.secondaryB, 1.0f},
                                       engine::Color{v.primaryR, v.primaryG, v.primaryB, 1.0f});
            break;
    }
}

// One setting stands for each property: Lifetime1 also brings Lifetime2, Size1 brings Size2 and
// PrimaryR the other five channels, so five calls cover twelve settings.
void ApplyTrailSettings(engine::ParticleSystem& ps, const keys::TrailSettings& v) {
    for (TrailSetting s : {TrailSetting::Lifetime1, TrailSetting::Speed, TrailSetting::ParticleCount,
                           TrailSetting::Size1, TrailSetting::PrimaryR})
        ApplyTrailProperty(ps, v, s);
}

}  // namespace vantorra
