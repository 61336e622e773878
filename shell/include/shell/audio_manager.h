#pragma once
// Sounds by name: the sound player of a scene.
//
// AudioManager lives on the scene object "AudioManager" and holds a fixed list of named sounds,
// each played by its own AudioSource (created on the manager's object at start-up, or at the
// first call when a caller gets there first). Sounds are found by exact, case-sensitive name, the
// first match winning. The music of every level is the sound "GameMusic"; `MusicName` is the name
// of its clip (the editor saves it as the level's music).
//
// A name that matches no sound is never an error: Pause, Unpause and Restart log the warning
// "Sound: <name> not found!", the other operations do nothing.
//
// The music switch "musicMem" is applied by the callers through the volume, not here. Each scene
// has its own manager; it is not carried across scene changes.

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"

namespace vantorra {

inline constexpr std::string_view kGameMusic = "GameMusic";

struct Sound {
    std::string name;
    engine::AudioClipRef clip;
    float volume = 1.0f;  // start volume, 0 to 1
    float pitch = 1.0f;
    engine::Ref<engine::AudioSource> source;  // made by the manager
};

class AudioManager : public engine::Component {
    ENGINE_COMPONENT(AudioManager)
   public:
    std::vector<Sound> sounds;                                      // names unique; first match wins
    std::vector<engine::Ref<engine::GameObject>> ChosenSongBorder;  // song choice frames, in song order
    std::string MusicName;     // clip name of "GameMusic"; empty while unset
    bool fadeOut = false;      // a music fade-out is running
    float fadeT = 0.0f;        // progress of the fade-out, 0 to 1
    float fadeOutTime = 0.5f;  // fade-out rate

    // Plays from the current position; for "GameMusic", MusicName takes its clip's name.
    void Play(std::string_view name);
    void Pause(std::string_view name);
    void Unpause(std::string_view name);
    // Stops and plays from the start.
    void Restart(std::string_view name);
    // Seeks to `time` and plays when time < the clip's length; otherwise nothing.
    void PlayAtSpecifTime(std::string_view name, float time);
    void ChangeClipVolume(std::string_view name, float volume);
    // Gives the "GameMusic" source this clip; MusicName takes the clip's name.
    void ChangeGameMusic(const engine::AudioClipRef& clip);
    // Starts (or restarts from progress 0) the exponential music fade-out: every frame the music's
    // volume and the progress move the fraction min(1, fadeOutTime x 10 x frame time) of the way
    // to 0 and to 1. The fade ends (fadeOut false, fadeT 0) in the frame in which the progress
    // comes within kFadeEnd of 1, whatever the frame rate; the volume then stays where the fade
    // left it until a caller sets it.
    void FadeOut();
    // 1-based song number: frame k is shown exactly when k == which (0 hides all); a which above
    // the number of frames, or no frames at all, changes nothing.
    void EnableOneBorder(int which);

    // The sound called `name` (first match), or nullptr. Its source is made when missing.
    Sound* Find(std::string_view name);
    // The source of a sound, or nullptr when there is no such sound.
    engine::AudioSource* SourceOf(std::string_view name);

    // The scene's manager: the active object "AudioManager", or else the only AudioManager found.
    static AudioManager* FindInScene();

    void Start() override;
    void Update() override;

    static constexpr double kFadeEnd = 1e-6;

   private:
    void EnsureSources();
    Sound* FindOrWarn(std::string_view name);
    bool sourcesMade_ = false;
    double fadeLeft_ = 1.0;  // 1 - the fade's progress, at a precision that reaches the end
};

// Copies a guide line of the music view: `createLines` places a copy of `line` at the line's own
// position and rotation, at the scene's top level.
class MusicMode : public engine::Component {
    ENGINE_COMPONENT(MusicMode)
   public:
    engine::Ref<engine::GameObject> line;
    engine::Ref<engine::VirtualCamera> cvCam;
    engine::Ref<engine::GameObject> player;

    void createLines();
};

}  // namespace vantorra
