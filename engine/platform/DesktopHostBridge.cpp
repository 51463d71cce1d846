/*
 * Answers host calls by class and method name, using the local file system for device ids, folder
 * sizes and free space. The device id is a shortened hash of the machine id, or a random id stored
 * in the data folder when no machine id can be read. Package downloads go to a callback, and calls
 * that match nothing are logged and get an empty value. The hash is implemented here and works on
 * plain byte strings.
 */
#include "engine/platform/DesktopHostBridge.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr const char* UTIL_CLASS = "cn.tarv.bridgeutils.Util";
// Keeps this app's id unrelated to ids other programs derive from the same machine id.
constexpr const char* DEVICE_ID_PREFIX = "orvella-device-id:";

// One constant for each of the 64 rounds. Changing any word changes the digests, and with them the
// device ids already derived.
constexpr std::array<std::uint32_t, 64> K = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1..31: a shift by 32 is undefined for a 32-bit value.
std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// A missing or unreadable file gives an empty string, which callers take as "no id here".
std::string ReadFirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    // Trailing blanks and carriage returns would otherwise become part of the hashed id and change
    // the result.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
        line.pop_back();
    }
    return line;
}

// Writes two digits per byte, so 16 bytes give the 32 characters that DeviceId expects of a stored
// id.
std::string RandomHex(int bytes) {
    std::random_device rd;
    std::ostringstream out;
    static const char* HEX = "0123456789abcdef";
    for (int i = 0; i < bytes; ++i) {
        const unsigned v = rd() & 0xFFu;
        out << HEX[v >> 4] << HEX[v & 0xF];
    }
    return out.str();
}

}  // namespace

std::string Sha256Hex(const std::string& bytes) {
    std::array<std::uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string msg = bytes;
    // The length in bits is taken from the input before padding, since the padding must not be
    // counted.
    const std::uint64_t bitLength = static_cast<std::uint64_t>(bytes.size()) * 8;
    // Pads to 56 bytes modulo 64, leaving room for the 8-byte length. A 3-byte message grows to 56
    // and then 64, one block; a 56-byte message already has 57 with the marker, so it runs on to
    // 120 and then 128, two blocks.
    msg.push_back(static_cast<char>(0x80));
    while (msg.size() % 64 != 56) {
        msg.push_back('\0');
    }
    // The length goes in with its highest byte first, the same byte order in which the words are
    // read below.
    for (int i = 7; i >= 0; --i) {
        msg.push_back(static_cast<char>((bitLength >> (i * 8)) & 0xFF));
    }
    for (std::size_t block = 0; block < msg.size(); block += 64) {
        std::array<std::uint32_t, 64> w{};
        for (int i = 0; i < 16; ++i) {
            // Reading through unsigned char keeps bytes of 0x80 and above from being sign-extended
            // into the upper bits of the word.
            const auto* p = reinterpret_cast<const unsigned char*>(msg.data() + block + i * 4);
            w[i] = (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
                   (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
        }
        // Stretches the block's 16 words to 64, each built from earlier ones, so the loop must run
        // upwards.
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        // The rounds work on a copy, because the state from before the block is added back
        // afterwards.
        std::array<std::uint32_t, 8> v = h;
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t s1 = Rotr(v[4], 6) ^ Rotr(v[4], 11) ^ Rotr(v[4], 25);
            const std::uint32_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
            const std::uint32_t t1 = v[7] + s1 + ch + K[i] + w[i];
            const std::uint32_t s0 = Rotr(v[0], 2) ^ Rotr(v[0], 13) ^ Rotr(v[0], 22);
            const std::uint32_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
            const std::uint32_t t2 = s0 + maj;
            // The right side is built in full from the old values before it is assigned, so
            // shifting the eight words along needs no temporaries.
            v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
        }
        for (int i = 0; i < 8; ++i) {
            h[i] += v[i];
        }
    }
    std::ostringstream out;
    static const char* HEX = "0123456789abcdef";
    for (std::uint32_t word : h) {
        // Going from the top four bits down keeps leading zeros: each word gives exactly 8 digits,
        // the digest 64.
        for (int shift = 28; shift >= 0; shift -= 4) {
            out << HEX[(word >> shift) & 0xF];
        }
    }
    return out.str();
}

std::string DesktopHostBridge::DeviceIdFromMachineId(const std::string& machineId) {
    return Sha256Hex(std::string(DEVICE_ID_PREFIX) + machineId).substr(0, 32);
}

std::string DesktopHostBridge::DeviceId() {
    // The first file with a non-empty first line wins, so the order decides the id if the two
    // differ.
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        const std::string id = ReadFirstLine(file);
        if (!id.empty()) {
            return DeviceIdFromMachineId(id);
        }
    }
    // No machine id (a container): a random id kept with the app's data.
    const std::filesystem::path kept =
        std::filesystem::path(Application::PersistentDataPath()) / "device-id";
    std::string id = ReadFirstLine(kept);
    // Only a line of exactly 32 characters counts as a stored id; an absent, empty or cut-off one
    // is replaced.
    if (id.size() == 32) {
        return id;
    }
    id = RandomHex(16);
    std::error_code ec;
    // A failure to create the folder is not reported, and the caller still gets the id.
    std::filesystem::create_directories(kept.parent_path(), ec);
    std::ofstream(kept) << id << '\n';
    return id;
}

// A folder that cannot be opened gives 0. An error while walking ends the loop, and the sum so far
// is returned.
double DesktopHostBridge::FolderSizeKb(const std::filesystem::path& folder) {
    std::error_code ec;
    std::uintmax_t total = 0;
    auto it = std::filesystem::recursive_directory_iterator(
        folder, std::filesystem::directory_options::skip_permission_denied, ec);
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code fileEc;
        // is_regular_file follows links, so the second test is what keeps a linked file from being
        // counted. The separate error code lets one unreadable file be passed over without ending
        // the walk.
        if (it->is_regular_file(fileEc) && !it->is_symlink(fileEc)) {
            const auto size = it->file_size(fileEc);
            if (!fileEc) {
                total += size;
            }
        }
    }
    return static_cast<double>(total) / 1024.0;
}

std::int64_t DesktopHostBridge::AvailableBytes(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path probe = path;
    // The folder may not exist yet (before the first download): ask its nearest parent.
    while (!probe.empty() && !std::filesystem::exists(probe, ec)) {
        probe = probe.parent_path();
    }
    // A relative path can run out of parents: "data/new" becomes "data", then empty, and the
    // current folder is asked instead.
    const auto info = std::filesystem::space(probe.empty() ? "." : probe, ec);
    return ec ? 0 : static_cast<std::int64_t>(info.available);
}

HostValue DesktopHostBridge::CallStatic(const HostCall& call) {
    // A missing argument reads as an empty string, so short argument lists need no check in the
    // branches below.
    auto arg = [&call](std::size_t i) {
        return i < call.args.size() ? HostValueText(call.args[i]) : std::string();
    };
    if (call.className == UTIL_CLASS) {
        if (call.method == "getUniqueId") {
            return DeviceId();
        }
        if (call.method == "getFolderSize") {
            // The results keep their own types, a double here and a 64-bit integer for free space,
            // as the caller reads the value by type.
            return FolderSizeKb(arg(0));
        }
        if (call.method == "getAvailSpace") {
            return AvailableBytes(arg(0));
        }
        if (call.method == "downApkInstall") {
            if (_downloader) {
                _downloader(arg(0), arg(1), arg(2));
            } else {
                Log::Warn("HOST: no package downloader for {}", arg(0));
            }
            return {};
        }
    }
    Log::Info("HOST: {}", DescribeHostCall(call));
    return {};
}

bool DesktopHostBridge::HasPermission(const std::string& permission) {
    (void)permission;
    return true;  // desktop programs need no runtime permissions
}

void DesktopHostBridge::RequestPermission(const std::string& permission) {
    _granted.insert(permission);
}

}  // namespace engine
