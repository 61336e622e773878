// Sounds by name: start-up, the operations and their warnings, the music fade-out, song frames.
#include "shell/audio_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "shell_test_support.h"

namespace {

using engine::AudioClip;
using engine::AudioClipRef;
using engine::GameObject;
using engine::Log;
using vantorra::AudioManager;
using vantorra::Sound;

// Plays, pauses and fades named sounds in a world that the tests step by hand, then reads the
// outcome from the audio sources, the manager's public fields and the log. Make hands over the
// sounds, and the first world step runs the start-up, after which each sound has its source. Game
// time passes only when a test steps the world, so playback positions and fade volumes can be
// compared with calculated values.
AudioClipRef Clip(const char* name, float seconds) {
    // At 1000 samples a second a clip has one sample per millisecond, so 4.0 s becomes 4000
    // samples and lengths are easy to reason about.
    constexpr int kRate = 1000;
    return AudioClip::FromSamples(name, std::vector<float>(static_cast<size_t>(seconds * kRate), 0.1f), 1,
                                  kRate);
}

// Adds to the shared shell fixture a way to build a manager and a standard set of sounds.
class AudioManagerTest : public shell_test::ShellTest {
   protected:
    // The sounds are assigned inside the batch, so the manager is fully set up when the batch
    // ends. Start-up still waits for a world step, which lets a test make calls before it.
    AudioManager* Make(std::vector<Sound> sounds) {
        world.BeginBatch();
        auto* go = world.CreateGameObject("AudioManager");
        auto* manager = go->AddComponent<AudioManager>();
        manager->sounds = std::move(sounds);
        world.EndBatch();
        return manager;
    }
    // Two entries share the name PlayerDeath1 but differ in clip, volume and pitch, so a test can
    // tell which of them a look-up by name returns. The two numbers after the clip are volume and
    // pitch.
    std::vector<Sound> LevelSounds() {
        return {{"GameMusic", Clip("Pulse", 4.0f), 0.7f, 1.0f, {}},
                {"PlayerDeath1", Clip("Death", 1.0f), 0.3f, 1.5f, {}},
                {"PlayerDeath1", Clip("Shadowed", 1.0f), 1.0f, 1.0f, {}}};
    }
};

TEST_F(AudioManagerTest, StartMakesOneSilentSourcePerSound) {
    AudioManager* audio = Make(LevelSounds());
    world.Step(1.0 / 60);
    // Three sources for two distinct names: an entry with a repeated name gets its own source even
    // though look-ups by name pass it over.
    ASSERT_EQ(audio->gameObject()->GetComponents<engine::AudioSource>().size(), 3u);
    engine::AudioSource* death = audio->SourceOf("PlayerDeath1");
    ASSERT_NE(death, nullptr);
    EXPECT_EQ(death->clip->name(), "Death");  // the first match wins
    EXPECT_FLOAT_EQ(death->volume, 0.3f);
    EXPECT_FLOAT_EQ(death->pitch, 1.5f);
    EXPECT_FALSE(death->isPlaying());
    // MusicName holds the name of the clip, not that of the sound entry "GameMusic".
    EXPECT_EQ(audio->MusicName, "Pulse");
    EXPECT_EQ(audio->SourceOf("playerdeath1"), nullptr);  // names are case-sensitive
}

TEST_F(AudioManagerTest, WithoutGameMusicTheMusicNameStaysUnset) {
    AudioManager* audio = Make({{"Click", Clip("Click", 0.1f), 1.0f, 1.0f, {}}});
    world.Step(1.0 / 60);
    EXPECT_TRUE(audio->MusicName.empty());
    audio->ChangeClipVolume("GameMusic", 0.5f);  // nothing to change, no warning
    audio->Play("GameMusic");
    EXPECT_FALSE(Log::Contains("not found"));
}

// A level run starts its music in its own start-up, which may run before the manager's.
TEST_F(AudioManagerTest, CallsBeforeStartUpFindTheirSounds) {
    AudioManager* audio = Make(LevelSounds());
    // Both calls come before the first step, and their effect has to outlast the start-up: if that
    // set the sources up afresh, Pulse would be back and nothing would be playing.
    audio->ChangeGameMusic(Clip("Neon", 3.0f));
    audio->Play("GameMusic");
    world.Step(1.0 / 60);
    engine::AudioSource* music = audio->SourceOf("GameMusic");
    EXPECT_EQ(music->clip->name(), "Neon");
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(audio->MusicName, "Neon");
    // Still three, so the early calls and the later start-up together made one source per sound
    // and no duplicates.
    EXPECT_EQ(audio->gameObject()->GetComponents<engine::AudioSource>().size(), 3u);
}

TEST_F(AudioManagerTest, MusicNameFollowsOnlyTheGameMusic) {
    AudioManager* audio = Make(LevelSounds());
    world.Step(1.0 / 60);
    audio->Play("PlayerDeath1");
    EXPECT_EQ(audio->MusicName, "Pulse");
    audio->ChangeGameMusic(Clip("Neon", 3.0f));
    // The name changes within the call itself; no step is needed in between.
    EXPECT_EQ(audio->MusicName, "Neon");
    EXPECT_EQ(audio->SourceOf("GameMusic")->clip->name(), "Neon");
}

TEST_F(AudioManagerTest, PlayPauseUnpauseRestart) {
    AudioManager* audio = Make(LevelSounds());
    world.Step(1.0 / 60);
    engine::AudioSource* music = audio->SourceOf("GameMusic");
    audio->Play("GameMusic");
    world.StepSeconds(0.5);
    audio->Pause("GameMusic");
    EXPECT_TRUE(music->isPaused());
    // The position is kept for the exact comparison after the next half second, which a paused
    // source must not advance through.
    const float pausedAt = music->time();
    EXPECT_NEAR(pausedAt, 0.5f, 0.05f);
    world.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(music->time(), pausedAt);
    audio->Unpause("GameMusic");
    EXPECT_TRUE(music->isPlaying());
    world.StepSeconds(0.25);
    audio->Play("GameMusic");  // from the current position
    // Play on a source that is already playing does not rewind it: the position is around 0.75 s
    // here, past the 0.5 s of the pause. Restart below is the call that goes back to 0.
    EXPECT_GT(music->time(), pausedAt);
    audio->Restart("GameMusic");
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->time(), 0.0f);
}

TEST_F(AudioManagerTest, UnknownNamesWarnOnlyForPauseUnpauseRestart) {
    AudioManager* audio = Make(LevelSounds());
    world.Step(1.0 / 60);
    // The warnings below are expected, so they are kept off the error stream; the log still
    // records them. The last line turns the output on again for later tests.
    Log::SetStderrEnabled(false);
    audio->Play("Nope");
    audio->PlayAtSpecifTime("Nope", 0.1f);
    audio->ChangeClipVolume("Nope", 0.1f);
    EXPECT_FALSE(Log::Contains("not found"));
    audio->Restart("Finishing");
    EXPECT_TRUE(Log::Contains(engine::LogLevel::Warning, "Sound: Finishing not found!"));
    audio->Pause("Finishing");
    audio->Unpause("Finishing");
    // One warning each from Restart, Pause and Unpause.
    EXPECT_EQ(Log::Count("Sound: Finishing not found!"), 3u);
    Log::SetStderrEnabled(true);
}

TEST_F(AudioManagerTest, PlayAtSpecifTimeSeeksOnlyInsideTheClip) {
    struct Case {
        float time;
        bool plays;
    };
    // The clip lasts 4.0 s and the end is exclusive: 3.999 still plays, while 4.0 is refused,
    // leaving the source stopped at position 0.
    for (Case c :
         {Case{0.0f, true}, Case{2.5f, true}, Case{3.999f, true}, Case{4.0f, false}, Case{9.0f, false}}) {
        AudioManager* audio = Make(LevelSounds());
        world.Step(1.0 / 60);
        engine::AudioSource* music = audio->SourceOf("GameMusic");
        audio->PlayAtSpecifTime("GameMusic", c.time);
        EXPECT_EQ(music->isPlaying(), c.plays) << c.time;
        EXPECT_NEAR(music->time(), c.plays ? c.time : 0.0f, 1e-3f) << c.time;
        // Each case builds its own manager, so the old one is destroyed and a step lets that take
        // effect before the next round.
        engine::Destroy(audio->gameObject());
        world.Step(1.0 / 60);
    }
}

TEST_F(AudioManagerTest, FadeOutIsExponentialAndEnds) {
    AudioManager* audio = Make(LevelSounds());
    world.Step(1.0 / 60);
    engine::AudioSource* music = audio->SourceOf("GameMusic");
    // Starting from 1 makes the volume equal to the fraction left, which the checks on fadeT below
    // rely on.
    music->volume = 1.0f;
    audio->FadeOut();
    // 5 x frame time per frame: about 1/e of the volume is left every 0.2 s.
    world.StepFrames(12, 1.0 / 60);
    // Each frame multiplies the volume by 1 - 5/60, about 0.917; twelve frames leave about 0.352,
    // close enough to 1/e = 0.368 for the next check.
    EXPECT_NEAR(music->volume, std::pow(1.0f - 5.0f / 60.0f, 12.0f), 1e-4f);
    EXPECT_NEAR(music->volume, std::exp(-1.0f), 0.03f);
    EXPECT_TRUE(audio->fadeOut);
    EXPECT_NEAR(audio->fadeT, 1.0f - music->volume, 1e-4f);

    // Started again: progress restarts from 0, the volume goes on from where it is.
    const float before = music->volume;
    audio->FadeOut();
    EXPECT_EQ(audio->fadeT, 0.0f);
    world.Step(1.0 / 60);
    EXPECT_NEAR(music->volume, before * (1.0f - 5.0f / 60.0f), 1e-5f);

    // Five seconds is well past the end of the fade at about 2.7 s.
    world.StepSeconds(5.0);
    EXPECT_FALSE(audio->fadeOut);
    EXPECT_EQ(audio->fadeT, 0.0f);
    const float left = music->volume;
    EXPECT_LT(left, 1e-5f);
    world.StepSeconds(0.5);
    // Compared exactly: once the fade has ended, the manager no longer writes to the volume.
    EXPECT_EQ(music->volume, left);  // stays until a caller sets it
}

// The fade ends after the same time at every frame rate: ln(10^6) / 5 = 2.76 s of frames with
// the step 5 x frame time, and then leaves alone a volume the caller sets. Near the end a
// single-precision progress moves by less than its own spacing at high rates.
TEST_F(AudioManagerTest, FadeOutEndsAtAnyFrameRate) {
    for (const int fps : {30, 60, 240, 1000}) {
        AudioManager* audio = Make(LevelSounds());
        const double dt = 1.0 / fps;
        world.Step(dt);
        engine::AudioSource* music = audio->SourceOf("GameMusic");
        music->volume = 1.0f;
        audio->FadeOut();
        // The fade ends when a millionth is left, so this solves (1 - 5/fps)^n = 10^-6 for n and
        // rounds up. At 60 fps that gives 159 frames, or 2.65 s.
        const double expected = std::ceil(std::log(1e-6) / std::log(1.0 - 5.0 / fps));  // frames
        int frames = 0;
        // The limit of ten seconds turns a fade that never ends into a failed check instead of a
        // hanging test.
        while (audio->fadeOut && frames < 10 * fps) {
            world.Step(dt);
            ++frames;
        }
        EXPECT_FALSE(audio->fadeOut) << fps << " fps";
        EXPECT_NEAR(frames, expected, 1.0) << fps << " fps";
        // Coarse frames finish a little sooner: 76 frames at 30 fps are 2.53 s, 2757 at 1000 fps
        // are 2.76 s. The tolerance covers both.
        EXPECT_NEAR(frames * dt, 2.7, 0.2) << fps << " fps";
        EXPECT_EQ(audio->fadeT, 0.0f) << fps << " fps";
        EXPECT_LT(music->volume, 2e-6f) << fps << " fps";

        audio->ChangeClipVolume("GameMusic", 0.8f);
        // A whole second of frames follows, so a fade that was still running would pull the volume
        // below 0.8.
        world.StepFrames(fps, dt);
        EXPECT_EQ(music->volume, 0.8f) << fps << " fps";
        engine::Destroy(audio->gameObject());
        world.Step(dt);
    }
}

TEST_F(AudioManagerTest, EnableOneBorderShowsTheChosenFrame) {
    // Frames need no sounds and no start-up, so the world is never stepped here.
    AudioManager* audio = Make({});
    std::vector<GameObject*> frames;
    for (const char* name : {"Frame1", "Frame2", "Frame3"}) {
        frames.push_back(world.CreateGameObject(name));
        audio->ChosenSongBorder.emplace_back(frames.back());
    }
    auto shown = [&] {
        std::vector<bool> out;
        for (GameObject* f : frames) out.push_back(f->activeSelf());
        return out;
    };
    // Numbers count from 1, so 2 shows Frame2; 0 hides them all.
    audio->EnableOneBorder(2);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    audio->EnableOneBorder(4);  // beyond the frames: unchanged
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    audio->EnableOneBorder(3);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    audio->EnableOneBorder(0);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
}

TEST_F(AudioManagerTest, FoundByNameOrAsTheOnlyManager) {
    // This one is created first and has another object name, so returning the first manager found
    // would give the wrong one.
    world.CreateGameObject("Other")->AddComponent<AudioManager>();
    AudioManager* named = Make({});
    EXPECT_EQ(AudioManager::FindInScene(), named);
    engine::Destroy(named->gameObject());
    // The step carries out the destruction; after it the remaining manager is found whatever its
    // object is called.
    world.Step(1.0 / 60);
    ASSERT_NE(AudioManager::FindInScene(), nullptr);
    EXPECT_EQ(AudioManager::FindInScene()->name(), "Other");
}

TEST_F(AudioManagerTest, MusicModeCopiesTheLineAtTopLevel) {
    auto* parent = world.CreateGameObject("MusicView");
    // The parent is moved off the origin so that a wrong conversion shows: the copy must end up at
    // height 7, not at 7 plus or minus 5.
    parent->transform()->SetPosition({0, 5, 0});
    auto* line = world.CreateGameObject("GuideLine", parent->transform());
    line->transform()->SetPosition({1, 7, 0});
    line->transform()->SetEulerZ(30.0f);
    auto* mode = world.CreateGameObject("MusicMode")->AddComponent<vantorra::MusicMode>();
    mode->line = line;
    mode->createLines();
    // The copy is looked up by the suffix that cloning adds to the name.
    GameObject* copy = GameObject::Find("GuideLine(Clone)");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform()->parent(), nullptr);
    EXPECT_NEAR(copy->transform()->position().y, 7.0f, 1e-5f);
    EXPECT_NEAR(copy->transform()->eulerZ(), 30.0f, 1e-4f);
}

}  // namespace
