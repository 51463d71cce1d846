// Decoding of sound files into clips: Ogg Vorbis (libvorbisfile) and RIFF WAVE (PCM 8/16/24/32
// bit, IEEE float 32/64 bit, plain or WAVE_FORMAT_EXTENSIBLE). Bytes come from bundles and the
// resource folder, so they are treated as untrusted: every length is checked against the data,
// and a bad file gives nullptr with one "AUDIO:" log line (a file cut short that still plays
// gives one warning), never a crash.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine {

AudioClipPtr DecodeOgg(std::span<const uint8_t> bytes, std::string name);
AudioClipPtr DecodeWav(std::span<const uint8_t> bytes, std::string name);
// By content ("OggS" or "RIFF....WAVE"), whatever the file was called.
AudioClipPtr DecodeAudio(std::span<const uint8_t> bytes, std::string name);
// Reads and decodes a file; the clip is named after the file without folder and extension.
AudioClipPtr LoadAudioClip(const std::string& path);

}  // namespace engine
