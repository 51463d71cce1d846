/*
 * Turns the bytes of a sound file into an AudioClip of interleaved floats. LoadAudioClip reads a
 * file and hands its bytes to DecodeAudio, which picks DecodeOgg or DecodeWav by the leading
 * signature. The Ogg path lets libvorbisfile pull from memory through three callbacks and collects
 * blocks until the stream ends; the WAVE path first walks the chunks to find format and data, then
 * converts sample by sample. Both apply the same limits on channels, rate and length, and no state
 * outlives a call.
 */
#include "engine/audio/AudioDecoding.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Longest sound we decode. Music and narration are minutes long; a file that decodes to more is
// broken or hostile (Vorbis compresses silence extremely well).
constexpr double MAX_SECONDS = 15.0 * 60.0;
// Together with MAX_SECONDS these bound the memory one file can claim: stereo at 48000 Hz stops at
// 900 × 48000 = 43,200,000 frames.
constexpr int MAX_CHANNELS = 8;
constexpr int MAX_SAMPLE_RATE = 384000;

// The read cursor libvorbisfile gets as its data source. `position` stays within 0..bytes.size(),
// which ReadMemory needs for its subtraction not to wrap. `bytes` is only a view, so the caller's
// buffer must outlive the decoding.
struct MemoryReader {
    std::span<const uint8_t> bytes;
    size_t position = 0;
};

// Follows fread: answers whole items, not bytes, and 0 at the end. With 10 bytes left and items of
// 4 it copies 8 bytes and answers 2.
size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
    auto* reader = static_cast<MemoryReader*>(source);
    if (size == 0) {
        return 0;
    }
    const size_t left = reader->bytes.size() - reader->position;
    const size_t items = std::min(count, left / size);
    std::memcpy(out, reader->bytes.data() + reader->position, items * size);
    reader->position += items * size;
    return items;
}

// Follows fseek: 0 on success, -1 with the position unchanged otherwise. A target equal to the
// size is valid, since libvorbisfile seeks to the end to learn the length.
int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* reader = static_cast<MemoryReader*>(source);
    ogg_int64_t base = 0;
    switch (whence) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = static_cast<ogg_int64_t>(reader->position);
            break;
        case SEEK_END:
            base = static_cast<ogg_int64_t>(reader->bytes.size());
            break;
        default:
            return -1;
    }
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(reader->bytes.size())) {
        return -1;
    }
    reader->position = static_cast<size_t>(target);
    return 0;
}

long TellMemory(void* source) {
    return static_cast<long>(static_cast<MemoryReader*>(source)->position);
}

// Little-endian whatever the host. Each byte is widened before its shift, so a top byte of 0x80 or
// more never lands in an int's sign bit. The bytes 44 AC 00 00 give 44100.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// Converts one sample to a float, integers scaled to -1..1. The caller must have checked the
// format and bit pair: any float width but 32 is read as 64 bit, and any unlisted integer width as
// 32 bit. memcpy is used because `p` need not be aligned.
float DecodeWavSample(const uint8_t* p, uint16_t format, int bits) {
    if (format == WAVE_FORMAT_IEEE_FLOAT) {
        if (bits == 32) {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        double d;
        std::memcpy(&d, p, 8);
        return static_cast<float>(d);
    }
    switch (bits) {
        case 8:
            return (static_cast<int>(p[0]) - 128) / 128.0f;  // 8-bit WAV is unsigned
        case 16:
            return static_cast<int16_t>(ReadU16(p)) / 32768.0f;
        case 24: {
            // Three bytes fill only 24 bits, so the sign is extended by hand: 0xFFFFFF is
            // 16777215, less 16777216 gives -1.
            int32_t v = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
            if (v & 0x800000) {
                v -= 0x1000000;
            }
            return static_cast<float>(v) / 8388608.0f;
        }
        default:
            return static_cast<float>(static_cast<int32_t>(ReadU32(p))) / 2147483648.0f;
    }
}

}  // namespace

AudioClipPtr DecodeOgg(std::span<const uint8_t> bytes, std::string name) {
    MemoryReader reader{bytes, 0};
    // No close callback: the bytes belong to the caller.
    const ov_callbacks callbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) {
        Log::Error("AUDIO: '{}' is not an Ogg Vorbis stream", name);
        return nullptr;
    }
    const vorbis_info* info = ov_info(&file, -1);
    if (info == nullptr || info->channels < 1 || info->channels > MAX_CHANNELS || info->rate < 1 ||
        info->rate > MAX_SAMPLE_RATE) {
        Log::Error("AUDIO: '{}' has an unsupported channel count or sample rate", name);
        ov_clear(&file);
        return nullptr;
    }
    // Kept as the format of the whole clip; each later block is compared with it.
    const int channels = info->channels;
    const long rate = info->rate;
    const int64_t maxFrames = static_cast<int64_t>(MAX_SECONDS * static_cast<double>(rate));
    std::vector<float> samples;
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    // The total comes from the file, so it is only a hint for reserving and is ignored when
    // negative (an error) or over the limit. The loop below counts the frames really decoded.
    if (total > 0 && total <= maxFrames) {
        samples.reserve(static_cast<size_t>(total) * static_cast<size_t>(channels));
    }
    int64_t frames = 0;
    bool ok = true;
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        const long got = ov_read_float(&file, &pcm, 4096, &link);
        if (got == 0) {
            break;
        }
        // OV_HOLE is itself negative, so it has to be tested before the general error case.
        if (got == OV_HOLE) {
            continue;  // a gap in the data: libvorbisfile resumes after it
        }
        if (got < 0) {
            Log::Error("AUDIO: '{}' is damaged (Vorbis error {})", name, got);
            ok = false;
            break;
        }
        // A chained file may hold several streams, each with its own format. A clip has just one,
        // so decoding ends at the first different link and keeps what came before.
        const vorbis_info* linkInfo = ov_info(&file, link);
        if (linkInfo == nullptr || linkInfo->channels != channels || linkInfo->rate != rate) {
            Log::Warn("AUDIO: '{}' changes format in a chained stream; the rest is dropped", name);
            break;
        }
        frames += got;
        // Checked before the block is appended, so the samples never grow past the limit.
        if (frames > maxFrames) {
            Log::Error("AUDIO: '{}' is longer than {} minutes", name, MAX_SECONDS / 60);
            ok = false;
            break;
        }
        // libvorbisfile gives one array per channel; a clip wants them interleaved, so stereo
        // becomes L0 R0 L1 R1.
        for (long i = 0; i < got; ++i) {
            for (int c = 0; c < channels; ++c) {
                samples.push_back(pcm[c][i]);
            }
        }
    }
    ov_clear(&file);
    if (!ok || frames == 0) {
        // A damaged or overlong stream has already logged its line.
        if (ok) {
            Log::Error("AUDIO: '{}' holds no sound", name);
        }
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(name), channels, static_cast<int>(rate),
                                       std::move(samples));
}

AudioClipPtr DecodeWav(std::span<const uint8_t> bytes, std::string name) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        Log::Error("AUDIO: '{}' is not a WAVE file", name);
        return nullptr;
    }
    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    bool bCutShort = false;  // said once, with the outcome: one line per file
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    // Chunks are an 8-byte header (id, then body size) and a body. Unknown ones are skipped, and a
    // data chunk met before the format is remembered while the search goes on.
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + pos;
        const uint32_t size = ReadU32(chunk + 4);
        const size_t bodyStart = pos + 8;
        const size_t available = bytes.size() - bodyStart;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // 16 bytes is the smallest body that holds all the fields read below.
            if (size < 16 || size > available) {
                Log::Error("AUDIO: '{}' has a broken format chunk", name);
                return nullptr;
            }
            const uint8_t* f = chunk + 8;
            format = ReadU16(f);
            channels = ReadU16(f + 2);
            rate = ReadU32(f + 4);
            blockAlign = ReadU16(f + 12);
            bits = ReadU16(f + 14);
            // The sub-format sits at offset 24 of the 40-byte extensible body.
            if (format == WAVE_FORMAT_EXTENSIBLE && size >= 40) {
                format = ReadU16(f + 24);  // the sub-format GUID starts with the format code
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            // A truncated download or a streaming writer leaves a size larger than the file.
            dataSize = std::min<size_t>(size, available);
            bCutShort = size > available;
            if (haveFormat) {
                break;
            }
        }
        // The body runs past the end, so no further chunk can follow. Leaving here also keeps the
        // addition below within the buffer's size, give or take the padding byte.
        if (size > available) {
            break;
        }
        pos = bodyStart + size + (size & 1u);  // chunks are padded to even sizes
    }
    if (!haveFormat || data == nullptr) {
        Log::Error("AUDIO: '{}' lacks a format or data chunk", name);
        return nullptr;
    }
    const bool pcm =
        format == WAVE_FORMAT_PCM && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floats = format == WAVE_FORMAT_IEEE_FLOAT && (bits == 32 || bits == 64);
    // Requiring blockAlign to match channels × bytes per sample (2 × 16 bit is 4) also makes it
    // nonzero for the division below and lets samples be read back to back.
    if (!(pcm || floats) || channels < 1 || channels > MAX_CHANNELS || rate < 1 ||
        rate > MAX_SAMPLE_RATE || blockAlign != channels * (bits / 8)) {
        Log::Error("AUDIO: '{}' uses an unsupported WAVE encoding (format {}, {} bit, {} channels)",
                   name, format, bits, channels);
        return nullptr;
    }
    // Rounds down, dropping a partial last frame, so the conversion loop stays inside the data: 10
    // bytes at 4 per frame give 2 frames.
    const size_t frames = dataSize / blockAlign;
    if (frames > static_cast<size_t>(MAX_SECONDS * rate)) {
        Log::Error("AUDIO: '{}' is longer than {} minutes", name, MAX_SECONDS / 60);
        return nullptr;
    }
    if (frames == 0) {
        Log::Error("AUDIO: '{}' holds no sound", name);
        return nullptr;
    }
    if (bCutShort) {
        Log::Warn("AUDIO: '{}' is cut short; playing what is there", name);
    }
    const int bytesPerSample = bits / 8;
    std::vector<float> samples(frames * channels);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = DecodeWavSample(data + i * bytesPerSample, format, bits);
    }
    return std::make_shared<AudioClip>(std::move(name), channels, static_cast<int>(rate),
                                       std::move(samples));
}

AudioClipPtr DecodeAudio(std::span<const uint8_t> bytes, std::string name) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        return DecodeOgg(bytes, std::move(name));
    }
    // Only RIFF is tested here; DecodeWav checks for WAVE and logs its own error, which keeps it
    // to one line per file.
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        return DecodeWav(bytes, std::move(name));
    }
    Log::Error("AUDIO: '{}' is neither Ogg Vorbis nor WAVE", name);
    return nullptr;
}

AudioClipPtr LoadAudioClip(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Log::Error("AUDIO: cannot open {}", path);
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    // Only the last extension goes: "sfx/door.open.wav" is named "door.open".
    return DecodeAudio(bytes, std::filesystem::path(path).stem().string());
}

}  // namespace engine
