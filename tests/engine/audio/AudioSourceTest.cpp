/*
 * Checks what a source reports and what the mixer really plays as the headless engine steps its
 * clock. Each test creates a source in the harness, starts clips or one-shots and steps in units
 * of 0.02 s, so 50 steps make one second. The audio system is shared by the process, and the
 * fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/HeadlessHarness.h"

namespace engine {
namespace {

// Despite the name, the samples are a constant 0.1, so the output level shows how many voices are
// sounding.
AudioClipPtr Tone(const char* name, double seconds, int rate = 44100) {
    return std::make_shared<AudioClip>(
        name, 1, rate, std::vector<float>(static_cast<size_t>(seconds * rate), 0.1f));
}

// Sources on the simulated backend, driven by the headless engine's clock.
class AudioSourceTest : public ::testing::Test {
protected:
    // The harness is a member, so it is built before the first reset and still exists during the
    // one in the destructor. Voices from one test therefore cannot be counted in the next.
    AudioSourceTest() : harness(MakeConfig()) { AudioSystem::Get().Reset(); }
    ~AudioSourceTest() override { AudioSystem::Get().Reset(); }
    static HarnessConfig MakeConfig() {
        HarnessConfig config;
        config.frameDelta = 0.02;
        return config;
    }
    HeadlessHarness harness;
};

TEST_F(AudioSourceTest, AClipStopsPlayingAfterExactlyItsLength) {
    auto* source = harness.CreateWith<AudioSource>("Sound");
    source->SetClip(Tone("intro", 3.0));
    harness.Step();
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->ClipName(), "intro");
    harness.Step(149);  // 2.98 s
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->Time(), 2.98, 1e-3);
    harness.Step();  // 3.00 s
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->ClipName(), "intro");  // the clip stays set
}

TEST_F(AudioSourceTest, OneShotsOverlapWithoutCuttingTheClip) {
    auto* source = harness.CreateWith<AudioSource>("Effects");
    source->SetClip(Tone("voice", 2.0));
    source->Play();
    harness.Step(25);  // 0.5 s
    source->PlayOneShot(Tone("ding", 0.4));
    source->PlayOneShot(Tone("ding", 0.4));
    // One voice for the clip and one for each one-shot, even though both one-shots have the same
    // name.
    EXPECT_EQ(AudioSystem::Get().Mixer().VoiceCount(), 3u);
    EXPECT_EQ(source->ClipName(), "voice");
    EXPECT_NEAR(source->Time(), 0.5, 1e-3);  // the clip went on
    // Another 0.5 s outlasts the 0.4 s one-shots and brings the 2 s clip to 1.0 s.
    harness.Step(25);
    EXPECT_EQ(AudioSystem::Get().Mixer().VoiceCount(), 1u);  // both one-shots over
    // Both voices sound at once: 0.1 clip + 2 × 0.1 one-shots.
    source->PlayOneShot(Tone("ding", 0.4));
    source->PlayOneShot(Tone("ding", 0.4));
    harness.Step();
    const std::vector<float>& out = AudioSystem::Get().Simulated()->LastOutput();
    ASSERT_FALSE(out.empty());
    EXPECT_NEAR(out.back(), 0.3f, 1e-4f);

    // A one-shot alone keeps the source playing after its clip ended.
    harness.StepSeconds(1.0);  // the 2 s clip is over
    // The clip had reached 1.02 s before the last second of stepping, so it is over and the
    // one-shot is the sole reason for IsPlaying to be true.
    source->PlayOneShot(Tone("ding", 0.4));
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();  // stops one-shots too
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, LoopingPlaysOnAndStopEndsIt) {
    auto* source = harness.CreateWith<AudioSource>("Music");
    source->SetClip(Tone("main_bg", 1.0));
    source->SetLoop(true);
    source->Play();
    harness.StepSeconds(10.0);
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    source->Play();  // from time 0 again
    EXPECT_NEAR(source->Time(), 0.0, 1e-9);
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourceTest, ChangingTheClipDisablingAndDestroyingStopPlayback) {
    auto* source = harness.CreateWith<AudioSource>("Sound");
    source->SetClip(Tone("a", 5.0));
    source->Play();
    // Setting another clip ends playback and does not start the new one, so Play is called again
    // below.
    source->SetClip(Tone("b", 5.0));
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->ClipName(), "b");
    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->IsPlaying());
    source->SetEnabled(true);
    // Starts a voice again, so the count of zero below is due to the destruction and not to the
    // earlier disabling.
    source->Play();
    source->GetSceneObject().Destroy();
    harness.Step();
    // Asks the mixer, because the source went away with its object and its pointer must not be
    // used until it is assigned again.
    EXPECT_EQ(AudioSystem::Get().Mixer().VoiceCount(), 0u);
    source = harness.CreateWith<AudioSource>("Empty");
    source->Play();  // no clip: nothing, no crash
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->ClipName(), "");
}

}  // namespace
}  // namespace engine
