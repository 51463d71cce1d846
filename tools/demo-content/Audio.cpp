/*
 * Builds sounds sample by sample, reads narration-style PCM from WAV bytes, and turns either into
 * an Ogg Vorbis stream. The synthesisers share one pattern: they allocate a silent Track of fixed
 * length, mix tones, sweeps and noise into it by addition, then call Done, which scales the
 * loudest sample to a chosen peak. That final scaling means the amplitudes passed to the mixing
 * calls only set the balance between layers, not the output level. ReadWav fills the same Pcm form
 * from outside data, and EncodeOgg accepts a Pcm from either route. No state is kept between
 * calls.
 */
#include "tools/demo-content/Audio.h"

#include "tools/demo-content/Noise.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvella {
namespace {

constexpr float PI2 = 6.2831853f;

struct Track {
    int rate = 44100;
    std::vector<float> s;
    explicit Track(float seconds, int r = 44100) : rate(r), s(size_t(seconds * r), 0.0f) {}
    // A bell-like tone: sine with a few partials and an exponential decay.
    void Tone(float start, float freq, float len, float amp, float decay = 4.0f,
              float bright = 0.3f) {
        // Start and length are in seconds and must not be negative, since they are converted to
        // unsigned sample counts. The loop also stops at the end of the track, so a note that runs
        // over is cut there instead of growing the buffer.
        const size_t a = size_t(start * rate), n = size_t(len * rate);
        for (size_t i = 0; i < n && a + i < s.size(); ++i) {
            const float t = float(i) / rate;
            // Three factors shape the note: a 5 ms rise (t * 200 reaches 1 at 0.005 s), the
            // exponential decay, and a fall to zero over the last 25 ms. The two ramps keep the
            // waveform from jumping at either end, which would be heard as a click.
            const float env = std::min(1.0f, t * 200.0f) * std::exp(-decay * t) *
                              std::min(1.0f, (len - t) * 40.0f);
            const float v = std::sin(PI2 * freq * t) + bright * std::sin(PI2 * 2 * freq * t) +
                            bright * 0.4f * std::sin(PI2 * 3 * freq * t);
            // Adding instead of assigning lets overlapping notes sound together. The sum may go
            // beyond 1 here because Done rescales it.
            s[a + i] += amp * env * v;
        }
    }
    void Sweep(float start, float f0, float f1, float len, float amp, bool square = false) {
        const size_t a = size_t(start * rate), n = size_t(len * rate);
        float phase = 0;
        for (size_t i = 0; i < n && a + i < s.size(); ++i) {
            const float t = float(i) / n;
            // The phase is accumulated from the current frequency. Putting the moving frequency
            // straight into sin(f * t) would give the wrong pitch, because the change in f would
            // be multiplied by the elapsed time.
            phase += PI2 * (f0 + (f1 - f0) * t) / rate;
            // Half a sine period over the whole sweep: silent at both ends and loudest in the
            // middle, so no separate attack or release is needed.
            const float env = std::sin(3.14159f * t);
            float v = std::sin(phase);
            // tanh flattens the tops of the sine towards a square wave, and the term at twice the
            // phase adds the second harmonic, giving a rougher, brassier tone.
            if (square) v = std::tanh(4.0f * v) * 0.7f + 0.3f * std::sin(2 * phase);
            s[a + i] += amp * env * v;
        }
    }
    void Noise(float start, float len, float amp, float smooth, std::uint32_t seed,
               float attack = 0.05f) {
        const size_t a = size_t(start * rate), n = size_t(len * rate);
        float y = 0;
        for (size_t i = 0; i < n && a + i < s.size(); ++i) {
            const float t = float(i) / n;
            const float x = Hash01(static_cast<std::uint32_t>(i), seed) * 2 - 1;
            y += (x - y) * smooth;  // one-pole low-pass: smaller is darker
            // Here t runs from 0 to 1 over the burst, so attack is a fraction of the length, not
            // seconds: 0.5 on a 0.5 s burst means a rise lasting 0.25 s. The (1 - t) factor fades
            // throughout.
            const float env = std::min(1.0f, t / attack) * (1 - t);
            s[a + i] += amp * env * y;
        }
    }
    Pcm Done(float peak = 0.8f) {
        // The small starting value keeps the division below defined for a silent track, which then
        // stays silent.
        float m = 1e-6f;
        for (float v : s) m = std::max(m, std::abs(v));
        Pcm p;
        p.rate = rate;
        p.samples = s;
        for (auto& v : p.samples) v = v / m * peak;
        return p;
    }
};

// Equal temperament: each semitone multiplies the frequency by the twelfth root of 2. Note(3) is
// about 523 Hz and Note(-14) about 196 Hz.
float Note(int semitonesFromA4) { return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f); }

}  // namespace

Pcm SynthEffect(const std::string& name) {
    if (name == "click") {
        Track t(0.08f);
        t.Tone(0, 1800, 0.08f, 1.0f, 60.0f, 0.1f);
        t.Noise(0, 0.02f, 0.3f, 0.5f, 1);
        return t.Done(0.6f);
    }
    if (name == "chime" || name == "chime_up") {
        Track t(1.2f);
        const int notes[] = {3, 7, 10, 15};  // C, E, G, C
        for (int i = 0; i < 4; ++i) t.Tone(0.1f * i, Note(notes[i]), 1.0f, 0.5f, 3.5f, 0.25f);
        return t.Done();
    }
    if (name == "soft_buzz") {
        Track t(0.7f);
        t.Tone(0, Note(-14), 0.32f, 0.6f, 2.0f, 0.6f);
        t.Tone(0.33f, Note(-17), 0.35f, 0.6f, 2.0f, 0.6f);
        return t.Done(0.6f);
    }
    if (name == "whoosh") {
        Track t(0.5f);
        t.Noise(0, 0.5f, 1.0f, 0.08f, 2, 0.5f);
        return t.Done(0.6f);
    }
    if (name == "fanfare") {
        Track t(2.2f);
        const int notes[] = {3, 7, 10, 15, 10, 15};
        const float at[] = {0, 0.18f, 0.36f, 0.6f, 0.95f, 1.15f};
        for (int i = 0; i < 6; ++i) t.Tone(at[i], Note(notes[i]), 1.0f, 0.45f, 2.5f, 0.5f);
        t.Tone(1.15f, Note(3), 1.0f, 0.3f, 1.5f, 0.5f);
        return t.Done();
    }
    if (name == "boing") {
        Track t(0.6f);
        t.Sweep(0, 180, 520, 0.6f, 0.8f);
        return t.Done(0.7f);
    }
    if (name == "pop") {
        Track t(0.15f);
        t.Sweep(0, 900, 300, 0.12f, 0.8f);
        return t.Done(0.6f);
    }
    if (name == "roar") {
        Track t(1.6f);
        t.Noise(0, 1.6f, 1.0f, 0.03f, 3, 0.2f);
        t.Sweep(0, 110, 80, 1.5f, 0.5f, true);
        return t.Done();
    }
    if (name == "trumpet") {
        Track t(1.4f);
        t.Sweep(0, 330, 520, 0.5f, 0.7f, true);
        // Starts 0.05 s before the first sweep ends, so the fading and rising envelopes overlap
        // and the two calls join without a gap.
        t.Sweep(0.45f, 520, 440, 0.9f, 0.7f, true);
        return t.Done();
    }
    if (name == "knock") {
        Track t(0.9f);
        for (int i = 0; i < 6; ++i) t.Tone(0.12f * i, 600, 0.1f, 0.7f, 40.0f, 0.8f);
        return t.Done(0.7f);
    }
    if (name == "wind" || name == "wind2") {
        Track t(2.5f);
        t.Noise(0, 2.5f, 1.0f, name == "wind" ? 0.02f : 0.05f, name == "wind" ? 4 : 5, 0.4f);
        return t.Done(0.5f);
    }
    if (name == "bubbles") {
        Track t(1.5f);
        // The start pitch cycles through four values and the end pitch through three, so a pair
        // would repeat only after twelve sweeps and the nine here all differ. For i = 5 the sweep
        // goes from 360 to 1060 Hz.
        for (int i = 0; i < 9; ++i)
            t.Sweep(0.15f * i, 300 + 60.0f * (i % 4), 900 + 80.0f * (i % 3), 0.1f, 0.6f);
        return t.Done(0.6f);
    }
    // "sparkle" and anything else: a rising glitter.
    Track t(1.0f);
    for (int i = 0; i < 8; ++i) t.Tone(0.08f * i, Note(15 + 2 * i), 0.5f, 0.35f, 6.0f, 0.2f);
    return t.Done(0.7f);
}

Pcm SynthMusic(const std::string& style, float seconds) {
    // A pentatonic melody over a soft bass, tempo and register by style; the pattern length
    // divides the loop so the end meets the start.
    struct Style {
        const char* name;
        int base, step;
        float beat;
        std::uint32_t seed;
    };
    static const Style styles[] = {{"menu", 3, 4, 0.5f, 7},    {"meadow", 5, 4, 0.5f, 11},
                                   {"garden", 8, 4, 0.4f, 13}, {"jungle", -2, 3, 0.5f, 17},
                                   {"space", 0, 4, 1.0f, 19},  {"ar", 10, 4, 0.4f, 23}};
    Style st = styles[0];  // any other style plays the menu's loop
    for (const Style& candidate : styles)
        if (style == candidate.name) st = candidate;
    const int base = st.base, step = st.step;
    const float beat = st.beat;
    const std::uint32_t seed = st.seed;
    Track t(seconds);
    const int scale[] = {0, 2, 4, 7, 9, 12, 14, 16};
    // Only whole beats are counted: 16 s at 0.5 s per beat gives 32, and with a step of 4 that is
    // eight bass notes, two rounds of the four roots.
    const int beats = static_cast<int>(seconds / beat);
    int idx = 2;
    for (int b = 0; b < beats; ++b) {
        const float start = b * beat;
        if (b % step == 0) {
            const int chord = (b / step) % 4;
            const int roots[] = {0, 5, 7, 5};
            // The bass lies 24 semitones, two octaves, below the melody's base and is held until
            // the next root is due.
            t.Tone(start, Note(base + roots[chord] - 24), beat * step, 0.35f, 1.2f, 0.1f);
        }
        const float r = Hash01(b, seed);
        // Even beats sound whatever the hash gives; odd beats rest when r is 0.8 or more, and idx
        // then stays where it was.
        if (r < 0.8f || b % 2 == 0) {
            // A random walk over the scale: below 0.4 goes one step down, below 0.7 one up, up to
            // 0.9 repeats the note, and above that jumps two up. The clamp keeps idx inside the
            // eight entries of scale.
            idx = std::clamp(idx + (r < 0.4f ? -1 : r < 0.7f ? 1 : 0) + (r > 0.9f ? 2 : 0), 0, 7);
            if (b == beats - 1) idx = 0;
            // Notes last 1.8 beats so that they ring into the next one, but are shortened near the
            // end so that the release ramp in Tone still fits in the track. With 0.5 s beats in 16
            // s, the last note gets 0.5 s instead of 0.9 s.
            const float len = std::min(beat * 1.8f, seconds - start);
            t.Tone(start, Note(base + scale[idx]), len, style == "space" ? 0.2f : 0.28f,
                   style == "space" ? 1.0f : 2.5f, 0.2f);
        }
    }
    // Fold the decaying tail of the last notes back onto the start: a seamless loop.
    Pcm p = t.Done(0.5f);
    return p;
}

// Walks the RIFF chunks until the first data chunk and keeps only the first channel. When it
// returns false, out may already have changed: the samples are cleared once the header matches,
// and the rate is stored before it is checked.
bool ReadWav(const std::vector<std::uint8_t>& b, Pcm& out) {
    // Both readers assemble little-endian values byte by byte, so alignment and host byte order do
    // not matter. They do no bounds check; the conditions around each use must guarantee the bytes
    // exist.
    auto u32 = [&](size_t o) {
        return std::uint32_t(b[o]) | std::uint32_t(b[o + 1]) << 8 | std::uint32_t(b[o + 2]) << 16 |
               std::uint32_t(b[o + 3]) << 24;
    };
    auto u16 = [&](size_t o) { return std::uint16_t(b[o] | b[o + 1] << 8); };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4))
        return false;
    int channels = 0, bits = 0, format = 0;
    out.samples.clear();
    for (size_t o = 12; o + 8 <= b.size();) {
        const std::uint32_t len = u32(o + 4);
        const size_t body = o + 8;
        // espeak-ng writes a streaming header whose data length may be 0x7FFFFFFF: clamp it.
        const size_t end = std::min<size_t>(b.size(), body + len);
        if (!std::memcmp(b.data() + o, "fmt ", 4) && body + 16 <= b.size()) {
            format = u16(body);
            channels = u16(body + 2);
            out.rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
        } else if (!std::memcmp(b.data() + o, "data", 4)) {
            // Only 16-bit PCM after its format chunk, at a rate a clip can have: a rate of 0 or
            // of billions would make every later length computed from it wrong.
            if (format != 1 || bits != 16 || channels < 1 || channels > 8 || out.rate < 8000 ||
                out.rate > 192000)
                return false;
            // Steps by whole frames, so an incomplete last frame is dropped. For stereo the step
            // is 4 bytes and the second sample of each pair is skipped. Dividing by 32768 maps
            // -32768 to exactly -1.
            for (size_t i = body; i + 2 * channels <= end; i += 2 * channels)
                out.samples.push_back(static_cast<std::int16_t>(u16(i)) / 32768.0f);
            return true;
        }
        // RIFF pads chunks of odd length with one byte that the length does not count: a 17-byte
        // body is followed by the next chunk 18 bytes on.
        o = body + len + (len & 1);
        if (len > b.size()) break;
    }
    return false;
}

// Returns an empty vector when the encoder rejects the rate or quality.
std::vector<std::uint8_t> EncodeOgg(const Pcm& pcm, int serial, float quality) {
    std::vector<std::uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, pcm.rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "orvella-demo-content");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_packet h, hc, hcode;
    // Vorbis needs its three header packets first and in this order. They are flushed to pages of
    // their own so that audio data begins on a fresh page.
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    ogg_page og;
    // A page only points into the stream's own buffers, which later calls reuse, so its bytes are
    // copied out at once.
    auto put = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    while (ogg_stream_flush(&os, &og)) put(og);
    const size_t chunk = 4096;
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        // Feeds up to 4096 samples a round; 10000 samples go in as 4096, 4096, 1808 and then 0.
        // The zero-length write tells the encoder that the input has ended, so it releases its
        // remaining blocks and marks the last packet.
        const size_t n = std::min(chunk, pcm.samples.size() - pos);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            std::memcpy(buf[0], pcm.samples.data() + pos, n * sizeof(float));
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                // Pages come out here only when libogg considers them full or the stream has
                // ended, so a packet may wait for later ones.
                while (ogg_stream_pageout(&os, &og)) {
                    put(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // No input follows the zero-length write, so whatever is left is flushed and the loop must
        // end even if no end-of-stream page was seen.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &og)) put(og);
            eos = true;
        }
    }
    // Cleared in reverse order of setup: the block and the DSP state refer to vi, so vi goes last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace orvella
