/*
 * Checks the WAV and Ogg decoders on bytes built in memory and on real files that sox and oggenc
 * write while the test runs. MakeWav wraps sample bytes in a header described by a WavSpec, so the
 * encoding can vary while the signal stays the same, or a header field can be broken. The
 * resulting clip is judged by its frames, length and samples, or by being null. The file test
 * needs both tools installed and stops at the first command that fails.
 */
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "WavWriter.h"
#include "engine/audio/AudioDecoding.h"
#include "engine/testing/LogCapture.h"

namespace engine {
namespace {

using testing::MakeWav;
using testing::Pcm16;
using testing::WavSpec;

TEST(AudioDecoding, WavEncodingsDecodeToTheSameSignal) {
    // Every encoding carries the frames {0, +half, -half, +full-ish}; the decoded floats match.
    const float expected[4] = {0.0f, 0.5f, -0.5f, 0.99f};
    struct Case {
        const char* name;
        WavSpec spec;
        std::vector<uint8_t> data;
    };
    std::vector<uint8_t> f32;
    for (float v : expected) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        testing::PutU32(f32, bits);
    }
    std::vector<uint8_t> s24;
    for (float v : expected) {
        // Scales to 24-bit range and keeps the low three bytes, lowest first, as WAV stores them:
        // -0.5 becomes -4194304, written as 00 00 C0.
        const int32_t i = static_cast<int32_t>(v * 8388608.0f);
        s24.insert(s24.end(), {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16)});
    }
    // Integer samples are the expected floats times full scale: 16384 / 32768 = 0.5. 8-bit WAV is
    // unsigned around 128, so 192 gives (192 - 128) / 128 = 0.5 and 64 gives -0.5.
    const Case cases[] = {
        {"pcm8", {1, 1, 1, 8000, 8}, {128, 192, 64, 255}},
        {"pcm16", {1, 1, 1, 8000, 16}, Pcm16({0, 16384, -16384, 32440})},
        {"pcm24", {1, 1, 1, 8000, 24}, s24},
        {"float32", {3, 3, 1, 8000, 32}, f32},
        {"extensible pcm16", {0xFFFE, 1, 1, 8000, 16}, Pcm16({0, 16384, -16384, 32440})},
        {"odd chunk first",
         {1, 1, 1, 8000, 16, 0xFFFFFFFF, true},
         Pcm16({0, 16384, -16384, 32440})},
    };
    for (const Case& c : cases) {
        const AudioClipPtr clip = DecodeWav(MakeWav(c.spec, c.data), c.name);
        ASSERT_NE(clip, nullptr) << c.name;
        EXPECT_EQ(clip->Frames(), 4) << c.name;
        EXPECT_DOUBLE_EQ(clip->Length(), 4.0 / 8000.0) << c.name;
        for (int i = 0; i < 4; ++i) {
            // The tolerance absorbs the coarsest encoding: 8-bit 255 decodes to about 127 / 128 =
            // 0.992, not 0.99.
            EXPECT_NEAR(clip->Samples()[i], expected[i], 0.01f) << c.name << " sample " << i;
        }
    }
}

TEST(AudioDecoding, StereoLengthCountsFramesNotSamples) {
    // 88200 zero samples over two channels are 44100 frames, one second at 44100 Hz; counting
    // samples would give two.
    const AudioClipPtr clip =
        DecodeWav(MakeWav({1, 1, 2, 44100, 16}, Pcm16(std::vector<int16_t>(44100 * 2))), "s");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_DOUBLE_EQ(clip->Length(), 1.0);
}

TEST(AudioDecoding, BrokenWavFilesAreRefusedOrCutShort) {
    const std::vector<uint8_t> good = MakeWav({}, Pcm16({1, 2, 3, 4}));
    // Declared data larger than the file: the frames that are there play.
    WavSpec longer;
    // The header promises 1000 bytes but three 16-bit samples supply 6, so the clip must end after
    // 3 frames.
    longer.declaredDataSize = 1000;
    const AudioClipPtr cut = DecodeWav(MakeWav(longer, Pcm16({1, 2, 3})), "cut");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->Frames(), 3);

    // The cuts follow the WAV layout: 12 bytes hold just the RIFF header, and 36 also take in the
    // fmt chunk but stop before the data chunk.
    std::vector<std::pair<const char*, std::vector<uint8_t>>> bad = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
        {"no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + 36)},
        {"zero channels", MakeWav({1, 1, 0, 8000, 16}, Pcm16({1, 2}))},
        {"12-bit", MakeWav({1, 1, 1, 8000, 12}, Pcm16({1, 2}))},
        {"adpcm", MakeWav({2, 2, 1, 8000, 16}, Pcm16({1, 2}))},
        {"no frames", MakeWav({}, {})},
    };
    std::vector<uint8_t> hugeFmt = good;
    hugeFmt[16] = 0xFF;  // fmt chunk size beyond the file
    hugeFmt[17] = 0xFF;
    bad.emplace_back("fmt beyond file", hugeFmt);
    // Cut short and in an encoding we do not play: refused, with one line, not two.
    WavSpec cutAdpcm{2, 2, 1, 8000, 16};
    cutAdpcm.declaredDataSize = 1000;
    bad.emplace_back("cut short adpcm", MakeWav(cutAdpcm, Pcm16({1, 2})));
    for (const auto& [name, bytes] : bad) {
        // A fresh capture for each file keeps the line count to that file. DecodeAudio runs after
        // the count is checked, so its own lines do not matter here.
        LogCapture log;
        EXPECT_EQ(DecodeWav(bytes, name), nullptr) << name;
        EXPECT_EQ(log.Lines().size(), 1u) << name << "\n" << log.Text();
        EXPECT_EQ(DecodeAudio(bytes, name), nullptr) << name;
    }
    // These bytes are a valid WAV, so the refusal comes from the container being wrong and not
    // from damage.
    EXPECT_EQ(DecodeOgg(good, "wav as ogg"), nullptr);
    const std::vector<uint8_t> junk = {'O', 'g', 'g', 'S', 1, 2, 3};
    EXPECT_EQ(DecodeOgg(junk, "junk"), nullptr);
}

// Real files made by sox and oggenc (Debian packages the project installs).
std::string FixturePath(const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / "orvella-audio-fixtures";
    // Succeeds when the directory is already there, so repeated calls and runs are fine.
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

int RunTool(const std::string& command) {
    // Zero means the tool ran and succeeded; a tool that is not installed also gives a non-zero
    // status, which the callers' asserts report by name.
    return std::system((command + " >/dev/null 2>&1").c_str());
}

TEST(AudioFiles, OggAndWavFromRealEncodersHaveTheirExactLength) {
    const std::string wav = FixturePath("tone.wav");
    const std::string stereo = FixturePath("stereo.wav");
    const std::string ogg = FixturePath("stereo.ogg");
    ASSERT_EQ(RunTool("sox -n -r 22050 -c 1 -b 16 '" + wav + "' synth 1.5 sine 440"), 0) << "sox";
    ASSERT_EQ(RunTool("sox -n -r 44100 -c 2 -b 16 '" + stereo + "' synth 3 sine 330"), 0) << "sox";
    // Encodes the stereo WAV made just above, so the order of these commands matters.
    ASSERT_EQ(RunTool("oggenc -Q -q 3 -o '" + ogg + "' '" + stereo + "'"), 0) << "oggenc";

    const AudioClipPtr wavClip = LoadAudioClip(wav);
    ASSERT_NE(wavClip, nullptr);
    EXPECT_EQ(wavClip->Frequency(), 22050);
    // One frame of slack: 1.5 s at 22050 Hz is 33075 frames.
    EXPECT_NEAR(wavClip->Length(), 1.5, 1.0 / 22050);
    EXPECT_EQ(wavClip->Name(), "tone");

    const AudioClipPtr oggClip = LoadAudioClip(ogg);
    ASSERT_NE(oggClip, nullptr);
    EXPECT_EQ(oggClip->Channels(), 2);
    EXPECT_EQ(oggClip->Frequency(), 44100);
    EXPECT_NEAR(oggClip->Length(), 3.0, 1.0 / 44100);
    // The sine survives the encoder: its peak is near full scale.
    float peak = 0.0f;
    for (float s : oggClip->Samples()) {
        peak = std::max(peak, std::abs(s));
    }
    EXPECT_GT(peak, 0.5f);

    EXPECT_EQ(LoadAudioClip(wav + ".missing"), nullptr);
}

}  // namespace
}  // namespace engine
