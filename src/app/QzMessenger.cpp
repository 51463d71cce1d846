/*
 * Keeps the process-wide table of named events behind the messenger, with handlers stored
 * type-erased beside the type they were registered under. Adding creates a name's entry, and
 * removing its last handler deletes it, so a name is present only while it has handlers. A
 * broadcast takes a snapshot of the matching handlers. Permanent marks live in a separate list
 * that only the bulk drop consults and only a full reset clears.
 */
#include "src/app/QzMessenger.h"

#include <algorithm>
#include <map>
#include <optional>

#include "engine/core/Log.h"

namespace orvella {
namespace {

struct Entry {
    std::optional<std::type_index> type;  // meaningful only while handlers is not empty
    std::vector<QzMessengerInternal::Slot> handlers;
};

struct Registry {
    // The transparent comparator lets a string_view be looked up without building a string.
    std::map<std::string, Entry, std::less<>> events;
    std::vector<std::string> permanent;
};

Registry& TheRegistry() {
    // Built on first use, so a call made during another file's static initialization still finds
    // it ready.
    static Registry registry;
    return registry;
}

}  // namespace

void QzMessengerInternal::MarkAsPermanent(std::string_view name) {
    auto& permanent = TheRegistry().permanent;
    // The name needs no handlers yet, and marking it twice stores it once.
    if (std::find(permanent.begin(), permanent.end(), name) == permanent.end()) {
        permanent.emplace_back(name);
    }
}

bool QzMessengerInternal::IsPermanent(std::string_view name) {
    const auto& permanent = TheRegistry().permanent;
    return std::find(permanent.begin(), permanent.end(), name) != permanent.end();
}

bool QzMessengerInternal::Contains(std::string_view name) {
    const auto& events = TheRegistry().events;
    return events.find(name) != events.end();
}

size_t QzMessengerInternal::HandlerCount(std::string_view name) {
    const auto& events = TheRegistry().events;
    const auto it = events.find(name);
    return it == events.end() ? 0 : it->second.handlers.size();
}

void QzMessengerInternal::Add(std::string_view name, std::type_index type,
                              std::shared_ptr<void> function) {
    auto& events = TheRegistry().events;
    auto it = events.find(name);
    if (it == events.end()) {
        it = events.emplace(std::string(name), Entry{}).first;
    }
    Entry& entry = it->second;
    // The first handler fixes the type for the name. A newly created entry has no handlers and
    // passes this check, so a refusal never leaves an empty entry behind.
    if (!entry.handlers.empty() && entry.type != type) {
        engine::Log::Debug("MESSENGER: \"{}\" holds handlers of another type; listener ignored",
                           name);
        return;
    }
    entry.type = type;
    entry.handlers.push_back(Slot{std::move(function)});
}

void QzMessengerInternal::Remove(std::string_view name, std::type_index type,
                                 const void* function) {
    auto& events = TheRegistry().events;
    const auto it = events.find(name);
    if (it == events.end()) {
        return;
    }
    Entry& entry = it->second;
    if (!entry.handlers.empty() && entry.type != type) {
        return;
    }
    // Like removing from a multicast delegate: the last registration of that handler goes.
    const auto last =
        std::find_if(entry.handlers.rbegin(), entry.handlers.rend(),
                     [function](const Slot& s) { return s.function.get() == function; });
    if (last != entry.handlers.rend()) {
        // A reverse iterator's base() is one element further on, so it is advanced first. With
        // handlers A, B, A, removing A erases index 2 and leaves A, B.
        entry.handlers.erase(std::next(last).base());
    }
    // Dropping the empty entry also frees the name to be registered later with a different type.
    if (entry.handlers.empty()) {
        events.erase(it);
    }
}

std::vector<QzMessengerInternal::Slot> QzMessengerInternal::Snapshot(std::string_view name,
                                                                     std::type_index type,
                                                                     QzMessengerMode mode) {
    const auto& events = TheRegistry().events;
    const auto it = events.find(name);
    if (it == events.end()) {
        // Either mode ends here: without a listener a broadcast reaches no one, and that is not
        // an error.
        (void)mode;
        return {};
    }
    const Entry& entry = it->second;
    if (entry.handlers.empty()) {
        return {};
    }
    if (entry.type != type) {
        engine::Log::Debug("MESSENGER: broadcast to \"{}\" with other argument types; ignored",
                           name);
        return {};
    }
    // The copy lets handlers add or remove listeners during a broadcast without disturbing the
    // list being walked, and its shared pointers keep removed functions alive until it is gone.
    return entry.handlers;
}

void QzMessengerInternal::RemoveAll(std::string_view name) {
    auto& events = TheRegistry().events;
    const auto it = events.find(name);
    if (it == events.end()) {
        return;
    }
    it->second.handlers.clear();
    // The name goes with its handlers.
    events.erase(it);
}

void QzMessengerInternal::DropAllButPermanent() {
    auto& events = TheRegistry().events;
    // Names are collected first because erasing the current map element would invalidate the
    // loop's iterator.
    std::vector<std::string> doomed;
    for (const auto& [name, entry] : events) {
        if (!IsPermanent(name)) {
            doomed.push_back(name);
        }
    }
    for (const auto& name : doomed) {
        events.erase(name);
    }
}

// Unlike DropAllButPermanent, this also forgets the permanent marks, so names must be marked again
// afterwards.
void QzMessengerInternal::Reset() {
    TheRegistry().events.clear();
    TheRegistry().permanent.clear();
}

}  // namespace orvella
