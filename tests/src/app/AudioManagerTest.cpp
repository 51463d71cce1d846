/*
 * Drives the audio manager through simulated time and checks which sounds keep playing and which
 * finish callbacks run. Each test starts sounds on the shared manager, steps the harness clock to
 * just before or after a due time, then looks at the channels or a counter. Music, narration,
 * effects and the button sound are checked as separate channels. The expected callback times
 * differ: a narration started by path is due at its clip's length, one started from a clip object
 * half a second later.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ShellFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "src/app/AudioManager.h"
#include "src/app/Timing.h"

namespace orvella {
namespace {

engine::AudioClipPtr SilentClip(const char* name, double seconds) {
    // The clip holds seconds * 8000 zero samples, so 3.0 gives 24,000.
    const int rate = 8000;
    return std::make_shared<engine::AudioClip>(
        name, 1, rate, std::vector<float>(static_cast<std::size_t>(seconds * rate), 0.0f));
}

class AudioManagerTest : public testing::ShellFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first, then the sounds are written. The tests ask for them
        // without the .wav ending.
        ShellFixture::SetUp();
        WriteWav("sounds/main_bg.wav", 4.0);
        WriteWav("sounds/narration3s.wav", 3.0);
        WriteWav("sounds/other/functionBt.wav", 0.2);
    }
    AudioManager& audio() { return AudioManager::Instance(); }
};

TEST_F(AudioManagerTest, BackgroundMusicLoopsAndIsNotRestartedByTheSamePath) {
    audio().PlayBgSound("sounds/main_bg");
    engine::AudioSource& bg = audio().BgSoundChannel();
    ASSERT_TRUE(bg.IsPlaying());
    EXPECT_TRUE(bg.Loop());
    harness.StepSeconds(1.5);
    const double before = bg.Time();
    audio().PlayBgSound("sounds/main_bg");
    EXPECT_GE(bg.Time(), before);  // not back at 0
    // The clip lasts 4 seconds and about 5.5 have now passed, so it can still be playing only if
    // it looped.
    harness.StepSeconds(4.0);
    EXPECT_TRUE(bg.IsPlaying());  // looped past the clip's end
    audio().StopAllSound();
    EXPECT_TRUE(bg.IsPlaying());  // the music goes on
    audio().StopBgSound();
    EXPECT_FALSE(bg.IsPlaying());
}

TEST_F(AudioManagerTest, NarrationByPathReportsItsFinishAfterTheClipsLength) {
    int finished = 0;
    audio().PlaySound("sounds/narration3s", [&] { ++finished; });
    EXPECT_EQ(audio().GetSoundName(), "narration3s");
    EXPECT_TRUE(audio().IsSoundPlaying());
    // Stops at 2.9, short of the 3 second clip; the next step reaches 3.05 and passes its end.
    harness.StepSeconds(2.9);
    EXPECT_EQ(finished, 0);
    harness.StepSeconds(0.15);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(audio().IsSoundPlaying());
}

TEST_F(AudioManagerTest, AClipGivenAsAClipFinishesHalfASecondLater) {
    int finished = 0;
    audio().PlaySound(SilentClip("intro", 3.0), [&] { ++finished; });
    // The finish is due at 3.0 + 0.5 = 3.5 seconds, so 3.4 is too early and 3.55 is late enough.
    harness.StepSeconds(3.4);
    EXPECT_EQ(finished, 0);
    harness.StepSeconds(0.15);
    EXPECT_EQ(finished, 1);
}

TEST_F(AudioManagerTest, StopSoundCancelsThePendingFinish) {
    int finished = 0;
    audio().PlaySound(SilentClip("intro", 3.0), [&] { ++finished; });
    harness.StepSeconds(1.0);
    audio().StopSound();
    EXPECT_FALSE(audio().IsSoundPlaying());
    // Five seconds in all, well past the 3.5 at which the finish would have run.
    harness.StepSeconds(4.0);
    EXPECT_EQ(finished, 0);
}

TEST_F(AudioManagerTest, TwoNarrationsInOneFrameShareOneTimerSoOnlyTheSecondFinishRuns) {
    std::vector<int> finished;
    // No step separates the two calls, so the second takes over the timer of the first and the
    // first callback is lost.
    audio().PlaySound("sounds/narration3s", [&] { finished.push_back(1); });
    audio().PlaySound("sounds/narration3s", [&] { finished.push_back(2); });
    harness.StepSeconds(3.5);
    EXPECT_EQ(finished, std::vector<int>{2});
}

TEST_F(AudioManagerTest, AReplacedNarrationStillReportsItsOwnFinish) {
    std::vector<int> finished;
    audio().PlaySound(SilentClip("first", 1.0), [&] { finished.push_back(1); });
    // One frame between the calls gives each narration its own timer. The first is due at 1.0 +
    // 0.5 = 1.5 seconds and still runs, although its sound was replaced; the second is not due
    // before about 3.5.
    harness.Step();
    audio().PlaySound(SilentClip("second", 3.0), [&] { finished.push_back(2); });
    harness.StepSeconds(1.6);
    EXPECT_EQ(finished, std::vector<int>{1});
}

TEST_F(AudioManagerTest, MissingOrNoClipPlaysNothingAndRunsNoFinish) {
    int finished = 0;
    // A real narration is started first, so the test can show that a failed request leaves the
    // current one in place.
    audio().PlaySound("sounds/narration3s");
    audio().PlaySound("sounds/absent", [&] { ++finished; });
    EXPECT_EQ(audio().GetSoundName(), "narration3s");  // the old narration stays
    audio().PlaySound(engine::AudioClipPtr{}, [&] { ++finished; });
    audio().PlayOtherSound("sounds/absent", [&] { ++finished; });
    harness.StepSeconds(1.0);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(Timing::Instance().BelongKeys(AudioManager::TIMER_OWNER).has_value() &&
                 !Timing::Instance().BelongKeys(AudioManager::TIMER_OWNER)->empty());
}

TEST_F(AudioManagerTest, OneShotsOverlapTheEffectsChannel) {
    audio().PlayOtherSound(SilentClip("effect", 2.0));
    harness.StepSeconds(0.5);
    const double at = audio().OtherSoundChannel().Time();
    // The one-shot must not take over the effects channel: its name stays "effect" and its time
    // keeps moving forward.
    audio().PlayAudioOneShot(SilentClip("pop", 0.2));
    EXPECT_EQ(audio().GetOtherSoundName(), "effect");
    harness.StepSeconds(0.5);
    EXPECT_GT(audio().OtherSoundChannel().Time(), at);  // not cut, not restarted
}

TEST_F(AudioManagerTest, OtherSoundFinishIsReplacedAndSurvivesStopOtherSound) {
    std::vector<int> finished;
    audio().PlayOtherSound(SilentClip("a", 1.0), [&] { finished.push_back(1); });
    audio().PlayOtherSound(SilentClip("b", 1.0), [&] { finished.push_back(2); });
    // Stopping ends the sound but not its pending callback. After 1.2 seconds the callback of "b"
    // has run, while that of "a" was dropped when "b" replaced it.
    audio().StopOtherSound();
    harness.StepSeconds(1.2);
    EXPECT_EQ(finished, std::vector<int>{2});
}

TEST_F(AudioManagerTest, TheClickSoundIsTheBuiltInButtonSound) {
    audio().PlayButtonAudio();
    EXPECT_EQ(audio().ButtonChannel().ClipName(), "functionBt");
    EXPECT_TRUE(audio().ButtonChannel().IsPlaying());
    // The click has a channel of its own, so it does not count as narration.
    EXPECT_FALSE(audio().IsSoundPlaying());
}

}  // namespace
}  // namespace orvella
