/*
 * Checks the QR encoder at three levels: the grid of modules, the texture made from it, and the
 * text an outside reader finds in the saved picture. The grid tests look at the size, the finder
 * patterns and the length limits. The last test scales the texture up, writes a PNG and hands it
 * to zbarimg, and is skipped where that program is not installed.
 */
#include "engine/qr/QrCode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/render/ImageEncoding.h"

namespace engine {
namespace {

// What Debian's zbarimg reads from a PNG (its --raw output without the line end).
std::string DecodeWithZbar(const std::filesystem::path& png) {
    const std::string command = "zbarimg -q --raw '" + png.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    // An empty text stands for any failure, which the caller sees as a mismatch with its link.
    if (pipe == nullptr) return {};
    std::string out;
    // fgets returns at most 511 characters at a time, so longer output is joined from several
    // reads.
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) out += buffer.data();
    ::pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// The 7 × 7 finder pattern with its top-left module at (x, y).
bool FinderAt(const QrCode& code, int x, int y) {
    for (int dy = 0; dy < 7; ++dy) {
        for (int dx = 0; dx < 7; ++dx) {
            // Dark are the outer border and the 3 × 3 centre; the ring between them must be light.
            // So (0, 3) and (3, 3) are dark and (1, 3) is light.
            const bool ring = dx == 0 || dy == 0 || dx == 6 || dy == 6;
            const bool core = dx >= 2 && dx <= 4 && dy >= 2 && dy <= 4;
            if (code.Dark(x + dx, y + dy) != (ring || core)) return false;
        }
    }
    return true;
}

TEST(QrCode, ALinkBecomesAStandardGridWithItsFinders) {
    const auto code = EncodeQr("https://127.0.0.1:8443/scan?s=0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(code.has_value());
    EXPECT_GE(code->size, 21);
    // Version 1 has 21 modules a side and each further version adds 4, so 25 or 29 pass and 23
    // does not.
    EXPECT_EQ((code->size - 21) % 4, 0) << "a size of version 1..40";
    EXPECT_TRUE(FinderAt(*code, 0, 0));
    EXPECT_TRUE(FinderAt(*code, code->size - 7, 0));
    EXPECT_TRUE(FinderAt(*code, 0, code->size - 7));
    // The fourth corner has no finder, which is how a reader tells which way up the code is.
    EXPECT_FALSE(FinderAt(*code, code->size - 7, code->size - 7));
}

TEST(QrCode, RefusesWhatNoCodeHolds) {
    EXPECT_FALSE(EncodeQr("").has_value());
    // One byte over the limit is refused and exactly the limit is accepted, so the bound itself is
    // tested from both sides.
    EXPECT_FALSE(EncodeQr(std::string(QR_MAX_BYTES + 1, 'a')).has_value());
    EXPECT_TRUE(EncodeQr(std::string(QR_MAX_BYTES, 'a')).has_value());
    EXPECT_EQ(QrTexture(QrCode{}), nullptr);
}

TEST(QrCode, TextureIsOneSharpTexelPerModuleInsideTheQuietZone) {
    const auto code = EncodeQr("orvella");
    ASSERT_TRUE(code.has_value());
    const TexturePtr texture = QrTexture(*code);
    ASSERT_NE(texture, nullptr);
    const int side = code->size + 2 * QR_QUIET_ZONE;
    ASSERT_EQ(texture->Width(), side);
    ASSERT_EQ(texture->Height(), side);
    EXPECT_FALSE(texture->bFilterLinear);
    const auto px = texture->Pixels();
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // The texture is shifted by the quiet zone, so in the margin Dark is asked for modules
            // outside the grid, with negative coordinates or ones past its size.
            const bool dark = code->Dark(x - QR_QUIET_ZONE, y - QR_QUIET_ZONE);
            // Four bytes a pixel, rows one after another; at + 3 is the alpha, which must be
            // opaque in the margin too.
            const std::size_t at = (static_cast<std::size_t>(y) * side + x) * 4;
            ASSERT_EQ(px[at], dark ? 0 : 255) << x << "," << y;
            ASSERT_EQ(px[at + 3], 255);
        }
    }
}

TEST(QrCode, AReaderDecodesTheTextBack) {
    if (std::system("command -v zbarimg >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "zbarimg (zbar-tools, scripts/packages.txt) is not installed";
    }
    const std::string link = "https://127.0.0.1:8443/scan?s=Ab-_~.%2F0123456789";
    const auto code = EncodeQr(link);
    ASSERT_TRUE(code.has_value());
    // Scaled up by whole texels, as a reader's camera would see it on a screen.
    const TexturePtr small = QrTexture(*code);
    // Dividing by the scale repeats each texel as an 8 × 8 block: x from 0 to 7 reads texel 0, and
    // 8 reads texel 1. No grey edges arise between modules.
    const int scale = 8;
    Texture big(small->Width() * scale, small->Height() * scale);
    auto out = big.MutablePixels();
    for (int y = 0; y < big.Height(); ++y) {
        for (int x = 0; x < big.Width(); ++x) {
            const std::size_t from =
                (static_cast<std::size_t>(y / scale) * small->Width() + x / scale) * 4;
            const std::size_t to = (static_cast<std::size_t>(y) * big.Width() + x) * 4;
            for (int c = 0; c < 4; ++c) out[to + c] = small->Pixels()[from + c];
        }
    }
    const auto png = std::filesystem::temp_directory_path() / "orvella-qr-test.png";
    ASSERT_TRUE(SaveImage(big, png.string()));
    EXPECT_EQ(DecodeWithZbar(png), link);
    std::filesystem::remove(png);
}

}  // namespace
}  // namespace engine
