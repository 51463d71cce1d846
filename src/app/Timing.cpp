#include "src/app/Timing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "src/app/detail/SingletonHost.h"

namespace orvella {
namespace {

// Float steps do not add up exactly (50 × 0.02f is not 1.0f); without this slack a 1 s timer
// could fire one step late.
constexpr float TIME_EPSILON = 1e-5f;

// Squeezing on add keeps the list short when timers are added and cancelled without steps.
constexpr std::size_t SQUEEZE_MIN_HOLES = 64;

engine::Ref<Timing>& InstanceRef() {
    static engine::Ref<Timing> instance;
    return instance;
}

}  // namespace

Timing::~Timing() = default;

Timing& Timing::Instance() {
    Timing* timing = InstanceRef().Get();
    if (timing == nullptr) {
        engine::SceneObject& object = detail::MakeSingletonObject(OBJECT_NAME);
        object.SetPersistent(true);
        timing = object.AddComponent<Timing>();
        InstanceRef() = timing;
    }
    detail::AdoptIntoScene(timing->GetSceneObject());
    return *timing;
}

bool Timing::HasInstance() { return static_cast<bool>(InstanceRef()); }

void Timing::AddTimingEvent(std::string key, float time, std::function<void()> callback,
                            std::string belong) {
    ORVELLA_ASSERT(engine::IsMainThread(), "a timer added off the main thread", return);
    if (std::isnan(time)) {
        engine::Log::Warn("TIMING: timer \"{}\" has no valid time; it fires at the next step", key);
        time = 0.0f;
    }
    RemoveTimingEvent(key);
    if (!_bTicking && _holes >= SQUEEZE_MIN_HOLES && _holes * 2 > _tickList.size()) {
        squeezeTickList();
    }
    auto entry = std::make_unique<Entry>();
    entry->info.Key = key;
    entry->info.Belong = belong;
    entry->info.Time = time;
    entry->info.Callback = std::move(callback);
    entry->tickIndex = _tickList.size();
    Entry* raw = entry.get();
    _timingList.emplace(std::move(key), std::move(entry));
    if (!belong.empty()) {
        _timingListBelong[std::move(belong)].push_back(raw);
    }
    _tickList.push_back(raw);
}

void Timing::RemoveTimingEvent(std::string_view key) {
    const auto it = _timingList.find(key);
    if (it == _timingList.end()) {
        return;
    }
    Entry* entry = it->second.get();
    _tickList[entry->tickIndex] = nullptr;
    ++_holes;
    if (!entry->info.Belong.empty()) {
        const auto owner = _timingListBelong.find(entry->info.Belong);
        if (owner != _timingListBelong.end()) {
            auto& list = owner->second;
            list.erase(std::remove(list.begin(), list.end(), entry), list.end());
        }
    }
    _timingList.erase(it);
}

void Timing::RemoveTimingEventsByBelong(std::string_view belong) {
    if (belong.empty()) {
        return;
    }
    const auto owner = _timingListBelong.find(belong);
    if (owner == _timingListBelong.end()) {
        return;
    }
    std::vector<std::string> keys;
    keys.reserve(owner->second.size());
    for (const Entry* entry : owner->second) {
        keys.push_back(entry->info.Key);
    }
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        RemoveTimingEvent(*key);
    }
    // Cancelling only edits the owner lists, never the map, so `owner` is still valid.
    _timingListBelong.erase(owner);
}

const TimingInfo* Timing::FindTimingEvent(std::string_view key) const {
    const auto it = _timingList.find(key);
    return it == _timingList.end() ? nullptr : &it->second->info;
}

std::optional<std::vector<std::string>> Timing::BelongKeys(std::string_view belong) const {
    const auto owner = _timingListBelong.find(belong);
    if (owner == _timingListBelong.end()) {
        return std::nullopt;
    }
    std::vector<std::string> keys;
    for (const Entry* entry : owner->second) {
        keys.push_back(entry->info.Key);
    }
    return keys;
}

void Timing::Tick(float dt) {
    if (_bTicking) {
        engine::Log::Warn("TIMING: a step was started from a timer callback; ignored");
        return;
    }
    _bTicking = true;
    const engine::Ref<Timing> self(this);
    // Only the timers pending when the step began; those added by callbacks wait a step.
    const std::size_t count = _tickList.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry* entry = _tickList[i];
        if (entry == nullptr) {
            continue;
        }
        entry->info.Time -= dt;
        if (entry->info.Time > TIME_EPSILON) {
            continue;
        }
        // The callback may cancel its own timer and so free the entry: run a moved-out copy and
        // cancel by the key afterwards.
        std::string key = entry->info.Key;
        std::function<void()> callback = std::move(entry->info.Callback);
        if (callback) {
            callback();
        }
        if (!self) {
            return;  // a callback destroyed the service outright
        }
        RemoveTimingEvent(key);
    }
    _bTicking = false;
    if (_holes > 0) {
        squeezeTickList();
    }
}

void Timing::FixedUpdate() { Tick(GetTime().FixedDeltaTime()); }

void Timing::squeezeTickList() {
    std::size_t next = 0;
    for (Entry* entry : _tickList) {
        if (entry != nullptr) {
            entry->tickIndex = next;
            _tickList[next++] = entry;
        }
    }
    _tickList.resize(next);
    _holes = 0;
}

}  // namespace orvella
