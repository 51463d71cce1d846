// Timing: named one-shot timers on the fixed step.
//
// One timer per key: adding a key that is pending re-arms it (the old timer is cancelled, its
// callback never runs). A timer may carry an owner tag (by convention the owning class's name)
// so that a screen cancels all of its timers at once when it closes.
//
// Ticking: at every fixed step (FixedUpdate) each timer that was pending when the step began
// and has not been cancelled since loses one step; a timer whose time left reaches zero runs
// its callback and is then cancelled under its key. So:
//   - a timer of 0 s fires at the next step; resolution is one step (0.02 s by default);
//   - callbacks may add and cancel timers, their own key included; a timer cancelled by an
//     earlier callback of the same step does not fire, and a timer added during a step is first
//     advanced in the next step;
//   - a callback that adds a timer under its own key loses that timer, because the firing timer
//     is cancelled by key after its callback returns — re-arm from a different key, or from the
//     next step.
// Timers due at the same step fire in the order they were added.
//
// Timing::Instance() makes its own persistent scene object "Timing" on first access (it never
// searches the scene); once that object is destroyed the next access makes a new, empty one.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"

namespace orvella {

// One scheduled timer.
struct TimingInfo {
    std::string Key;
    std::string Belong;  // owner tag, may be empty
    float Time = 0.0f;   // seconds left
    std::function<void()> Callback;
};

class Timing : public engine::Component {
    ORVELLA_COMPONENT(Timing)

public:
    static constexpr std::string_view OBJECT_NAME = "Timing";

    Timing() = default;
    Timing(const Timing&) = delete;  // pending callbacks must not run twice
    ~Timing() override;

    static Timing& Instance();
    static bool HasInstance();

    // Schedules `callback` after `time` seconds under `key`, owned by `belong` ("" for none).
    void AddTimingEvent(std::string key, float time, std::function<void()> callback,
                        std::string belong = {});
    // Cancels the timer of `key`, if any.
    void RemoveTimingEvent(std::string_view key);
    // Cancels every timer of an owner, the last added first, and forgets the owner.
    void RemoveTimingEventsByBelong(std::string_view belong);

    // ---- Queries ----
    const TimingInfo* FindTimingEvent(std::string_view key) const;
    bool HasTimingEvent(std::string_view key) const { return FindTimingEvent(key) != nullptr; }
    std::size_t TimingEventCount() const { return _timingList.size(); }
    // The keys of an owner's timers in the order they were added, or none when the owner has no
    // entry. Cancelling single timers by key leaves the owner's entry, possibly empty.
    std::optional<std::vector<std::string>> BelongKeys(std::string_view belong) const;

    // One step of `dt` seconds; FixedUpdate calls it with the fixed step.
    void Tick(float dt);

protected:
    void FixedUpdate() override;

private:
    struct Entry {
        TimingInfo info;
        std::size_t tickIndex = 0;
    };
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    template <typename V>
    using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

    void squeezeTickList();

    StringMap<std::unique_ptr<Entry>> _timingList;
    StringMap<std::vector<Entry*>> _timingListBelong;
    // Timers in the order they were added; cancelled ones leave a null until the list is
    // squeezed after a step, so that a step can walk it while callbacks change it.
    std::vector<Entry*> _tickList;
    std::size_t _holes = 0;
    bool _bTicking = false;
};

}  // namespace orvella
