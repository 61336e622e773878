#include "shell/audio_manager.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/time.h"
#include "engine/world.h"

namespace vantorra {

void AudioManager::Start() { EnsureSources(); }

// Sources are made at start-up; a caller that gets here before this object's Start (a level run
// loading its music in its own Start) makes them early instead of finding none.
void AudioManager::EnsureSources() {
    if (sourcesMade_ || !gameObject()) return;
    sourcesMade_ = true;
    for (Sound& s : sounds) {
        auto* source = gameObject()->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        source->clip = s.clip;
        source->volume = s.volume;
        source->pitch = s.pitch;
        s.source = source;
    }
    if (Sound* music = Find(kGameMusic); music && music->clip) MusicName = music->clip->name();
}

Sound* AudioManager::Find(std::string_view name) {
    EnsureSources();
    for (Sound& s : sounds)
        if (s.name == name) return &s;
    return nullptr;
}

engine::AudioSource* AudioManager::SourceOf(std::string_view name) {
    Sound* s = Find(name);
    return s ? s->source.get() : nullptr;
}

Sound* AudioManager::FindOrWarn(std::string_view name) {
    Sound* s = Find(name);
    if (!s) engine::Log::Warning("Sound: " + std::string(name) + " not found!");
    return s;
}

void AudioManager::Play(std::string_view name) {
    engine::AudioSource* source = SourceOf(name);
    if (!source) return;
    source->Play();
    if (name == kGameMusic && source->clip) MusicName = source->clip->name();
}

void AudioManager::Pause(std::string_view name) {
    if (Sound* s = FindOrWarn(name); s && s->source) s->source->Pause();
}

void AudioManager::Unpause(std::string_view name) {
    if (Sound* s = FindOrWarn(name); s && s->source) s->source->UnPause();
}

void AudioManager::Restart(std::string_view name) {
    if (Sound* s = FindOrWarn(name); s && s->source) {
        s->source->Stop();
        s->source->Play();
    }
}

void AudioManager::PlayAtSpecifTime(std::string_view name, float time) {
    engine::AudioSource* source = SourceOf(name);
    if (!source || !source->clip || !(time < source->clip->length())) return;
    source->SetTime(time);
    source->Play();
}

void AudioManager::ChangeClipVolume(std::string_view name, float volume) {
    if (engine::AudioSource* source = SourceOf(name)) source->volume = volume;
}

void AudioManager::ChangeGameMusic(const engine::AudioClipRef& clip) {
    if (engine::AudioSource* source = SourceOf(kGameMusic)) source->clip = clip;
    MusicName = clip ? clip->name() : std::string();
}

void AudioManager::FadeOut() {
    fadeOut = true;
    fadeT = 0.0f;
    fadeLeft_ = 1.0;
}

void AudioManager::EnableOneBorder(int which) {
    const int count = static_cast<int>(ChosenSongBorder.size());
    if (count == 0 || which > count) return;
    for (int k = 1; k <= count; ++k)
        if (engine::GameObject* frame = ChosenSongBorder[static_cast<size_t>(k - 1)].get())
            frame->SetActive(k == which);
}

void AudioManager::Update() {
    if (!fadeOut) return;
    const float k = std::clamp(fadeOutTime * 10.0f * engine::Time::deltaTime, 0.0f, 1.0f);
    if (engine::AudioSource* music = SourceOf(kGameMusic)) music->volume += (0.0f - music->volume) * k;
    // The remaining distance to 1 is kept in double precision: near 1 a float progress moves by
    // less than its own spacing once the step is small (about 200 frames a second and more), so
    // it would stall short of the end and the fade would never finish. The fade ends in the frame
    // whose step brings the progress within kFadeEnd of 1, at any frame rate.
    if (fadeT != static_cast<float>(1.0 - fadeLeft_)) fadeLeft_ = 1.0 - static_cast<double>(fadeT);
    fadeLeft_ *= 1.0 - static_cast<double>(k);
    fadeT = static_cast<float>(1.0 - fadeLeft_);
    if (fadeLeft_ <= kFadeEnd) {
        fadeT = 0.0f;
        fadeLeft_ = 1.0;
        fadeOut = false;
    }
}

AudioManager* AudioManager::FindInScene() {
    if (engine::GameObject* go = engine::GameObject::Find("AudioManager"))
        if (auto* manager = go->GetComponent<AudioManager>()) return manager;
    return engine::FindObjectOfType<AudioManager>();
}

void MusicMode::createLines() {
    engine::GameObject* original = line.get();
    if (!original) return;
    engine::Transform* t = original->transform();
    engine::Instantiate(original, t->position(), t->eulerZ(), nullptr);
}

}  // namespace vantorra
