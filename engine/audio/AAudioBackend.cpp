// The sound device on Android (built by the NDK only): an AAudio output stream, float stereo at
// the device's rate, pulling from the mixer on AAudio's callback thread, as SDL's device does on
// a desktop. AAudio exists from Android 8 (API 26); on older systems (or without an output)
// OpenDeviceAudio answers none and sounds keep to the simulated clock, silent.
//
// When the output changes under the stream (headphones pulled, a Bluetooth speaker gone) AAudio
// disconnects it; the stream may not be closed from its own callback, so a helper thread opens
// a new one on the current default output with the same mixer.
#include <aaudio/AAudio.h>

#include <memory>
#include <mutex>
#include <thread>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Every AAudio call is in this class, which exists only from API 26 on (see OpenDeviceAudio).
class __attribute__((availability(android, introduced = 26))) AAudioBackend final
    : public DeviceAudioBackend {
public:
    static std::unique_ptr<AAudioBackend> Open(int preferredRate) {
        std::unique_ptr<AAudioBackend> backend(new AAudioBackend());
        if (!backend->OpenStream(preferredRate)) {
            return nullptr;
        }
        backend->_mixer =
            std::make_unique<AudioMixer>(AAudioStream_getSampleRate(backend->_stream));
        if (AAudioStream_requestStart(backend->_stream) != AAUDIO_OK) {
            Log::Warn("AUDIO: the AAudio stream does not start");
            return nullptr;
        }
        Log::Info("AUDIO: playing on AAudio at {} Hz", backend->_mixer->OutputRate());
        return backend;
    }

    ~AAudioBackend() override {
        {
            std::lock_guard lock(_mutex);
            _closing = true;
        }
        if (_reopener.joinable()) _reopener.join();
        CloseStream();
    }

    std::string Name() const override { return "aaudio"; }
    AudioMixer& Mixer() override { return *_mixer; }

    void SetPaused(bool paused) override {
        std::lock_guard lock(_mutex);
        _paused = paused;
        if (_stream == nullptr) return;
        paused ? AAudioStream_requestPause(_stream) : AAudioStream_requestStart(_stream);
    }

    uint32_t DeviceId() const override {
        return _stream != nullptr ? static_cast<uint32_t>(AAudioStream_getDeviceId(_stream)) : 0;
    }

private:
    AAudioBackend() = default;

    bool OpenStream(int rate) {
        {
            AAudioStreamBuilder* builder = nullptr;
            if (AAudio_createStreamBuilder(&builder) != AAUDIO_OK) return false;
            AAudioStreamBuilder_setDirection(builder, AAUDIO_DIRECTION_OUTPUT);
            AAudioStreamBuilder_setFormat(builder, AAUDIO_FORMAT_PCM_FLOAT);
            AAudioStreamBuilder_setChannelCount(builder, AudioMixer::OUTPUT_CHANNELS);
            AAudioStreamBuilder_setSampleRate(builder, rate);
            AAudioStreamBuilder_setPerformanceMode(builder, AAUDIO_PERFORMANCE_MODE_LOW_LATENCY);
            AAudioStreamBuilder_setDataCallback(builder, &AAudioBackend::OnData, this);
            AAudioStreamBuilder_setErrorCallback(builder, &AAudioBackend::OnError, this);
            const aaudio_result_t result = AAudioStreamBuilder_openStream(builder, &_stream);
            AAudioStreamBuilder_delete(builder);
            if (result != AAUDIO_OK) {
                Log::Warn("AUDIO: no AAudio output: {}", AAudio_convertResultToText(result));
                _stream = nullptr;
                return false;
            }
            return true;
        }
    }

    void CloseStream() {
        if (_stream != nullptr) {
            AAudioStream_requestStop(_stream);
            AAudioStream_close(_stream);
            _stream = nullptr;
        }
    }

    static aaudio_data_callback_result_t OnData(AAudioStream*, void* self, void* audio,
                                                int32_t frames) {
        static_cast<AAudioBackend*>(self)->_mixer->Mix(static_cast<float*>(audio), frames);
        return AAUDIO_CALLBACK_RESULT_CONTINUE;
    }

    static void OnError(AAudioStream*, void* self, aaudio_result_t error) {
        if (error != AAUDIO_ERROR_DISCONNECTED) return;
        auto* backend = static_cast<AAudioBackend*>(self);
        std::lock_guard lock(backend->_mutex);
        if (backend->_closing || backend->_reopening) return;
        backend->_reopening = true;
        if (backend->_reopener.joinable()) backend->_reopener.detach();
        backend->_reopener = std::thread([backend] { backend->Reopen(); });
    }

    void Reopen() {
        std::lock_guard lock(_mutex);
        _reopening = false;
        if (_closing) return;
        CloseStream();
        // The mixer keeps its rate: ask the new device for it (AAudio resamples when needed).
        if (OpenStream(_mixer->OutputRate()) && !_paused) {
            AAudioStream_requestStart(_stream);
        }
        Log::Info("AUDIO: the sound output changed; AAudio stream reopened");
    }

    std::unique_ptr<AudioMixer> _mixer;
    AAudioStream* _stream = nullptr;
    std::mutex _mutex;
    std::thread _reopener;
    bool _paused = false;
    bool _closing = false;
    bool _reopening = false;
};

}  // namespace

std::unique_ptr<DeviceAudioBackend> OpenDeviceAudio(int preferredRate) {
    if (__builtin_available(android 26, *)) {
        return AAudioBackend::Open(preferredRate);
    }
    Log::Warn("AUDIO: this Android has no AAudio (before 8.0); sounds play silently");
    return nullptr;
}

}  // namespace engine
