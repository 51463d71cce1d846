// Sound and picture encoding: valid containers, identical bytes for identical input, and speech
// that comes back the same each time.
#include "tools/demo-content/Audio.h"
#include "tools/demo-content/Image.h"
#include "tools/demo-content/Narrator.h"

#include "tools/demo-content/Generator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <cstring>

namespace orvella {
namespace {

TEST(Ogg, EncodesDeterministicallyWithTheFixedSerial) {
    const Pcm chime = SynthEffect("chime");
    const auto a = EncodeOgg(chime), b = EncodeOgg(chime);
    ASSERT_GT(a.size(), 100u);
    EXPECT_EQ(0, std::memcmp(a.data(), "OggS", 4));
    EXPECT_EQ(a, b);
    // Bytes 14..17 of the first page are the stream serial.
    std::uint32_t serial;
    std::memcpy(&serial, a.data() + 14, 4);
    EXPECT_EQ(0x0EA5u, serial);
}

TEST(Synth, EffectsAndMusicHaveSoundInRange) {
    for (const char* name : {"click", "chime_up", "soft_buzz", "whoosh", "fanfare", "boing", "roar",
                             "trumpet", "knock"}) {
        const Pcm p = SynthEffect(name);
        ASSERT_FALSE(p.samples.empty()) << name;
        float peak = 0;
        for (float v : p.samples) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.3f) << name;
        EXPECT_LE(peak, 1.0f) << name;
    }
    const Pcm loop = SynthMusic("menu", 8.0f);
    EXPECT_NEAR(8.0f, loop.Seconds(), 0.01f);
}

TEST(Wav, ReadsStreamingHeadersWithAnOversizedDataLength) {
    // espeak-ng writes 0x7FFFFFFF as the data length when it streams to a pipe.
    std::vector<std::uint8_t> w = {
        'R', 'I', 'F', 'F', 0,   0,   0,   0,   'W',  'A',  'V',  'E',  'f',  'm',  't',  ' ',
        16,  0,   0,   0,   1,   0,   1,   0,   0x22, 0x56, 0,    0,    0x44, 0xAC, 0,    0,
        2,   0,   16,  0,   'd', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x40, 0x00, 0xC0};
    Pcm p;
    ASSERT_TRUE(ReadWav(w, p));
    EXPECT_EQ(22050, p.rate);
    ASSERT_EQ(2u, p.samples.size());
    EXPECT_FLOAT_EQ(0.5f, p.samples[0]);
    EXPECT_FLOAT_EQ(-0.5f, p.samples[1]);
    Pcm bad;
    EXPECT_FALSE(ReadWav({'R', 'I', 'F', 'F'}, bad));
    // Headers that cannot describe a clip: no format chunk before the data, a rate of 0, 8-bit
    // samples, a compressed format.
    struct Broken {
        const char* what;
        size_t offset;
        std::vector<std::uint8_t> bytes;
    };
    const Broken broken[] = {{"no fmt chunk", 12, {'d', 'a', 't', 'x'}},
                             {"rate 0", 24, {0, 0, 0, 0}},
                             {"8-bit", 34, {8, 0}},
                             {"not PCM", 20, {3, 0}}};
    for (const auto& b : broken) {
        auto copy = w;
        std::copy(b.bytes.begin(), b.bytes.end(), copy.begin() + b.offset);
        EXPECT_FALSE(ReadWav(copy, bad)) << b.what;
    }
}

TEST(Png, RoundTripsAndDropsAlphaOnlyWhenOpaque) {
    Image img(3, 2, glm::vec4(1, 0, 0, 1));
    img.Set(1, 1, glm::vec4(0, 1, 0, 1));
    const auto png = EncodePng(img);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(0, std::memcmp(png.data(), "\x89PNG", 4));
    Image back;
    ASSERT_TRUE(DecodePng(png, back));
    EXPECT_EQ(img.rgba, back.rgba);
    img.Set(0, 0, glm::vec4(0, 0, 1, 0.5f));
    ASSERT_TRUE(DecodePng(EncodePng(img), back));
    EXPECT_EQ(img.rgba, back.rgba);
    EXPECT_EQ(EncodePng(img), EncodePng(img));
}

TEST(Narrator, SpeaksChineseTheSameWayEveryTime) {
    if (!SpeechAvailable()) GTEST_SKIP() << "espeak-ng with the cmn voice is not installed";
    Pcm a, b;
    ASSERT_TRUE(Speak("大熊猫最爱吃竹子。", a));
    ASSERT_TRUE(Speak("大熊猫最爱吃竹子。", b));
    EXPECT_GT(a.Seconds(), 1.0f);
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_EQ(EncodeOgg(a), EncodeOgg(b));
    // A text that looks like an option is still read as text.
    Pcm c;
    EXPECT_TRUE(Speak("--help", c));
}

// A file that cannot be made is reported and leaves nothing behind, not even the previous run's
// copy; the other files are still written.
TEST(Generator, FailedJobsAreReportedAndLeaveNoFile) {
    namespace fs = std::filesystem;
    const fs::path out = fs::current_path() / "demo-runjobs";
    fs::remove_all(out);
    fs::create_directories(out / "a");
    std::ofstream(out / "a" / "bad.ogg") << "stale";
    GeneratorOptions o;
    o.out = out.string();
    o.jobs = 2;
    const std::vector<Job> jobs = {{"a/bad.ogg", [](Bytes&) { return false; }},
                                   {"a/good.txt", [](Bytes& b) {
                                        b = {'o', 'k'};
                                        return true;
                                    }}};
    std::vector<std::string> errors;
    EXPECT_FALSE(RunJobs(jobs, o, errors));
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("a/bad.ogg"));
    EXPECT_FALSE(fs::exists(out / "a" / "bad.ogg"));
    EXPECT_EQ(2u, fs::file_size(out / "a" / "good.txt"));
    fs::remove_all(out);
}

}  // namespace
}  // namespace orvella
