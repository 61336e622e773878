// Audio with the null backend (time follows the engine clock) and the clip codecs.

#include "engine/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "test_support/temp_data_dir.h"

namespace {

using namespace engine;

// Interleaved samples, the same value in each channel: 8000 Hz for 0.25 s in 2 channels gives 2000
// frames, or 4000 floats. The peak of 0.5 leaves headroom for adding sources up.
std::vector<float> Sine(float hz, int rate, float seconds, int channels = 1) {
    std::vector<float> out(static_cast<size_t>(rate * seconds) * static_cast<size_t>(channels));
    for (size_t i = 0; i < out.size() / static_cast<size_t>(channels); ++i)
        for (int c = 0; c < channels; ++c)
            out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                0.5f * std::sin(2.0f * kPi * hz * static_cast<float>(i) / static_cast<float>(rate));
    return out;
}

class AudioTest : public ::testing::Test {
   protected:
    AudioTest() {
        // Silence is enough where only the playback time is tested. At 1000 Hz, 10,000 samples
        // last 10 s and one sample is 1 ms.
        music = AudioClip::FromSamples("Neon", std::vector<float>(10 * 1000, 0.0f), 1, 1000);  // 10 s
    }

    AudioSource* Source(const char* name) {
        auto* s = world.CreateGameObject(name)->AddComponent<AudioSource>();
        // Turned off so that playback begins with the test's own Play call.
        s->playOnAwake = false;
        s->clip = music;
        return s;
    }

    // Declared before world, so it is destroyed after it and the folder outlasts the clips and
    // sources that may read from it.
    test_support::TempDataDir data;
    World world;
    AudioClipRef music;
};

TEST_F(AudioTest, SeekPauseAndResumeMoveThePlaybackTime) {
    AudioSource* s = Source("GameMusic");
    EXPECT_TRUE(world.System<AudioSystem>().isNull());
    s->Play();
    world.StepSeconds(1.0);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 1.0f, 1e-3f);

    s->Pause();
    world.StepSeconds(2.0);
    EXPECT_FALSE(s->isPlaying());
    // The 2 s spent paused do not count; UnPause goes on from 1.0 s.
    EXPECT_NEAR(s->time(), 1.0f, 1e-3f);
    s->UnPause();
    world.StepSeconds(0.5);
    EXPECT_NEAR(s->time(), 1.5f, 1e-3f);

    s->SetTime(6.25f);  // seek while playing
    // The new position is reported at once, without a frame in between.
    EXPECT_FLOAT_EQ(s->time(), 6.25f);
    world.StepSeconds(0.25);
    EXPECT_NEAR(s->time(), 6.5f, 1e-3f);
    s->Play();  // already playing: goes on
    EXPECT_NEAR(s->time(), 6.5f, 1e-3f);

    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    // Unlike Pause, Stop goes back to the start.
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    s->SetTime(3.0f);  // seek while stopped, then play from there
    s->Play();
    world.StepSeconds(1.0);
    EXPECT_NEAR(s->time(), 4.0f, 1e-3f);

    // Pitch scales the rate; the clip's end stops a source that does not loop.
    s->pitch = 2.0f;
    // At pitch 2 a second of engine time moves the clip by 2 s: 4 + 2 = 6.
    world.StepSeconds(1.0);
    EXPECT_NEAR(s->time(), 6.0f, 0.05f);
    // This would reach 6 + 2.5 * 2 = 11 s, past the 10 s clip, so the source stops and its time
    // returns to 0.
    world.StepSeconds(2.5);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST_F(AudioTest, TwoSourcesPlayIndependently) {
    AudioSource* a = Source("GameMusic");
    AudioSource* b = Source("PlayerDeath1");
    b->loop = true;
    b->clip = AudioClip::FromSamples("Death", std::vector<float>(500, 0.0f), 1, 1000);  // 0.5 s
    a->Play();
    world.StepSeconds(1.0);
    b->Play();
    world.StepSeconds(0.75);
    EXPECT_NEAR(a->time(), 1.75f, 1e-3f);
    // 0.75 s played of a 0.5 s clip: 0.75 - 0.5 = 0.25.
    EXPECT_NEAR(b->time(), 0.25f, 1e-3f);  // looped once
    EXPECT_TRUE(b->isPlaying());
    a->Pause();
    world.StepSeconds(0.1);
    EXPECT_NEAR(a->time(), 1.75f, 1e-3f);
    EXPECT_NEAR(b->time(), 0.35f, 1e-3f);
    // The paused source does not count as playing, so only b is left.
    EXPECT_EQ(world.System<AudioSystem>().playingCount(), 1);

    // A clone of a template source starts silent; a destroyed source is forgotten.
    GameObject* templ = world.CreateTemplate("Sfx");
    auto* ts = templ->AddComponent<AudioSource>();
    ts->clip = music;
    ts->playOnAwake = false;
    GameObject* copy = world.Instantiate(templ);
    auto* cs = copy->GetComponent<AudioSource>();
    // The clone shares the clip itself; the samples are not duplicated.
    EXPECT_EQ(cs->clip, music);
    EXPECT_FALSE(cs->isPlaying());
    Destroy(b->gameObject());
    // Destruction waits for the end of the frame, so the count is read after stepping. What
    // remains is one paused source and one clone that never played.
    world.StepFrames(2);
    EXPECT_EQ(world.System<AudioSystem>().playingCount(), 0);
}

TEST_F(AudioTest, ChangingTheClipStopsAndPlayOnAwakeStarts) {
    AudioSource* s = Source("GameMusic");
    s->Play();
    world.StepSeconds(1.0);
    s->clip = AudioClip::FromSamples("Other", std::vector<float>(3000, 0.0f), 1, 1000);
    // The new clip is noticed in a frame, so the checks come after one has run.
    world.StepFrames(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);

    auto* go = world.CreateGameObject("Auto");
    // Deactivated before the component is added, so that the clip is already set when activation
    // makes the source play.
    go->SetActive(false);
    auto* autoPlay = go->AddComponent<AudioSource>();
    autoPlay->clip = music;
    go->SetActive(true);
    EXPECT_TRUE(autoPlay->isPlaying());
    go->SetActive(false);  // disabling stops
    EXPECT_FALSE(autoPlay->isPlaying());
}

TEST_F(AudioTest, WavRoundTripAndMixing) {
    auto samples = Sine(440.0f, 8000, 0.25f, 2);
    std::string path = data.File("beep.wav");
    ASSERT_TRUE(WriteWav(path, samples, 2, 8000));
    AudioClipRef clip = AudioClip::Load(path);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "beep");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 8000);
    EXPECT_NEAR(clip->length(), 0.25f, 1e-4f);
    // The stride is odd, so the checks alternate between the two interleaved channels.
    for (size_t i = 0; i < samples.size(); i += 97) EXPECT_NEAR(clip->data()[i], samples[i], 1.0f / 16000.0f);

    // Mixed at the clip's rate the output is the clip times the volume; two sources add up.
    AudioSource* a = Source("A");
    a->clip = clip;
    a->volume = 0.5f;
    AudioSource* b = Source("B");
    b->clip = clip;
    a->Play();
    b->Play();
    // Mix writes interleaved stereo: 100 frames take 200 floats, and the left one of frame i is at
    // i * 2.
    std::vector<float> out(2 * 100, 0.0f);
    world.System<AudioSystem>().Mix(out.data(), 100, 8000);
    // One source at volume 0.5 and one at full volume give 0.5 + 1 = 1.5 times the clip, which
    // peaks at 0.75.
    for (int i = 0; i < 100; i += 7)
        EXPECT_NEAR(out[static_cast<size_t>(i) * 2], 1.5f * samples[static_cast<size_t>(i) * 2], 1e-3f);

    Log::SetStderrEnabled(false);
    // A clip that cannot be loaded comes back as null, not as an exception, for a missing file and
    // for unreadable bytes alike.
    EXPECT_EQ(AudioClip::Load(data.File("missing.wav")), nullptr);
    EXPECT_EQ(AudioClip::FromMemory("junk", {1, 2, 3, 4, 5}), nullptr);
    Log::SetStderrEnabled(true);
}

TEST_F(AudioTest, OggSeeksToTheExactSample) {
    const int rate = 22050;
    // One period is 22050 / 441 = 50 samples, so a seek that lands 25 samples off would read the
    // sine with its sign flipped.
    auto samples = Sine(441.0f, rate, 3.0f);
    std::string path = data.File("Neon.ogg");
    ASSERT_TRUE(WriteOgg(path, samples, 1, rate, 0.6f));
    AudioClipRef clip = AudioClip::Load(path);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->streamed());
    EXPECT_EQ(clip->samples(), static_cast<int64_t>(samples.size()));
    EXPECT_NEAR(clip->length(), 3.0f, 1e-4f);

    AudioSource* s = Source("GameMusic");
    s->clip = clip;
    s->Play();
    // Jumps ahead, then back, then to a time between two samples, all while the streamed clip is
    // playing.
    for (float at : {2.0f, 0.5f, 1.2345f}) {
        SCOPED_TRACE(at);
        s->SetTime(at);
        EXPECT_EQ(s->timeSamples(), static_cast<int64_t>(std::lround(at * rate)));
        std::vector<float> out(2 * 64, 0.0f);
        world.System<AudioSystem>().Mix(out.data(), 64, rate);
        // The decoded signal continues the sine from that very sample (lossy: small error).
        int64_t first = static_cast<int64_t>(at * rate);
        for (int i = 0; i < 64; i += 5)
            EXPECT_NEAR(out[static_cast<size_t>(i) * 2], samples[static_cast<size_t>(first + i)], 0.05f);
    }
}

}  // namespace
