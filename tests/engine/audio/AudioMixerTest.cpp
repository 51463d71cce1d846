/*
 * Checks voice timing, mixing and clamping by pulling frames from the mixer into a buffer, with no
 * sound device. Clips of one constant value make the expected output simple arithmetic. The last
 * test drives the same mixer through the simulated backend, which turns steps of time into frames.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/SimulatedAudioBackend.h"

namespace engine {
namespace {

// Adding 0.5 rounds the frame count to the nearest whole number, so a product that falls just
// under it, such as 99.999, still gives 100 frames.
AudioClipPtr Constant(float value, double seconds, int rate = 48000, int channels = 1,
                      const char* name = "c") {
    const size_t frames = static_cast<size_t>(seconds * rate + 0.5);
    return std::make_shared<AudioClip>(name, channels, rate,
                                       std::vector<float>(frames * channels, value));
}

TEST(AudioMixer, ClipsEndOnTheExactFrameWhateverTheRateAndChunking) {
    struct Case {
        int clipRate;
        int outputRate;
        int chunk;
    } cases[] = {
        {48000, 48000, 512}, {44100, 48000, 1000}, {22050, 44100, 333}, {48000, 22050, 4096}};
    for (const Case& c : cases) {
        AudioMixer mixer(c.outputRate);
        const AudioClipPtr clip = Constant(0.25f, 3.0, c.clipRate);
        const VoiceId voice = mixer.Play(clip, false, 1.0f, 1);
        const int64_t expectedFrames = 3LL * c.outputRate;
        std::vector<float> out(static_cast<size_t>(c.chunk) * 2);
        int64_t played = 0;
        // Stops short of the last frame so that the end can be tested alone. With 144000 frames in
        // chunks of 512, the loop plays 281 chunks, or 143872 frames; the next call plays 127 and
        // the last call plays one.
        while (played + c.chunk <= expectedFrames - 1) {
            mixer.Mix(out.data(), c.chunk);
            played += c.chunk;
        }
        mixer.Mix(out.data(), static_cast<int>(expectedFrames - 1 - played));
        EXPECT_TRUE(mixer.IsPlaying(voice)) << c.clipRate << "->" << c.outputRate;
        mixer.Mix(out.data(), 1);
        EXPECT_FALSE(mixer.IsPlaying(voice)) << c.clipRate << "->" << c.outputRate;
        EXPECT_NEAR(out[0], 0.25f, 1e-6f);  // resampled constant stays constant to the end
    }
}

TEST(AudioMixer, VoicesAddUpLoopAndStopByGroup) {
    AudioMixer mixer(1000);
    const VoiceId music = mixer.Play(Constant(0.25f, 0.1, 1000), true, 1.0f, 1);
    mixer.Play(Constant(0.5f, 0.05, 1000), false, 0.5f, 2);  // quieter effect
    std::vector<float> out(200 * 2);
    mixer.Mix(out.data(), 10);
    EXPECT_NEAR(out[0], 0.5f, 1e-6f);  // 0.25 + 0.5 × 0.5
    EXPECT_NEAR(out[1], 0.5f, 1e-6f);  // mono on both sides
    // This makes 210 frames in all. The effect has 50 and is over, while the music is in its third
    // pass.
    mixer.Mix(out.data(), 200);
    EXPECT_TRUE(mixer.IsPlaying(music));  // looped past its 100 frames
    EXPECT_FALSE(mixer.IsGroupPlaying(2));
    EXPECT_NEAR(out[2 * 199], 0.25f, 1e-6f);
    EXPECT_NEAR(mixer.Position(music), 0.01, 1e-9);  // 210 frames into a 100-frame loop
    mixer.StopGroup(1);
    EXPECT_EQ(mixer.VoiceCount(), 0u);
    // A null clip starts no voice and returns id 0.
    EXPECT_EQ(mixer.Play(nullptr, false, 1.0f, 3), 0u);
}

// Four voices of 0.9 add up to 3.6, which must come out as 1.0.
TEST(AudioMixer, OutputIsClampedNotWrapped) {
    AudioMixer mixer(1000);
    for (int i = 0; i < 4; ++i) {
        mixer.Play(Constant(0.9f, 0.1, 1000), false, 1.0f, 1);
    }
    std::vector<float> out(4);
    mixer.Mix(out.data(), 2);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
}

// Each step is 882 frames and 150 steps make the clip's 132300. If every step lost one frame to
// rounding, 150 frames would be missing and the voice would still be playing after the last step.
TEST(SimulatedAudioBackend, RoundsTheRunningTotalSoManySmallStepsStayExact) {
    SimulatedAudioBackend backend(44100);
    const VoiceId voice = backend.Mixer().Play(Constant(0.1f, 3.0, 44100), false, 1.0f, 1);
    for (int i = 0; i < 149; ++i) {
        backend.Advance(0.02);
    }
    EXPECT_TRUE(backend.Mixer().IsPlaying(voice));
    backend.Advance(0.02);
    EXPECT_FALSE(backend.Mixer().IsPlaying(voice));
    EXPECT_NEAR(backend.PlayedSeconds(), 3.0, 1e-9);
}

}  // namespace
}  // namespace engine
