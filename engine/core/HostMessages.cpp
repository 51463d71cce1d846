/*
 * Hands messages from any thread to scene objects on the main thread. Post() appends under the
 * mutex, and Deliver() takes the whole batch and looks up each target by name. Messages that find
 * no target are dropped, not kept for a later frame.
 */
#include "engine/core/HostMessages.h"

#include <utility>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"

namespace engine {

void HostMessageQueue::Post(HostMessage message) {
    std::lock_guard<std::mutex> lock(_mutex);
    _messages.push_back(std::move(message));
}

void HostMessageQueue::Post(std::string objectName, std::string method, std::string text) {
    Post(HostMessage{std::move(objectName), std::move(method), std::move(text)});
}

std::size_t HostMessageQueue::Pending() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _messages.size();
}

std::size_t HostMessageQueue::Deliver(Scene& scene) {
    ORVELLA_ASSERT(IsMainThread(), "HostMessageQueue::Deliver() off the main thread", return 0);
    std::vector<HostMessage> messages;
    {
        // The lock covers only the swap, so a receiver may call Post() without deadlocking on this
        // mutex. What it posts lands in the emptied queue and waits for the next Deliver().
        std::lock_guard<std::mutex> lock(_mutex);
        messages.swap(_messages);
    }
    std::size_t delivered = 0;
    for (const HostMessage& m : messages) {
        SceneObject* target = scene.FindObject(m.objectName);
        if (target == nullptr) {
            Log::Warn("CORE: host message {}.{} dropped: no active object '{}'", m.objectName,
                      m.method, m.objectName);
            continue;
        }
        if (target->SendMessage(m.method, m.text)) {
            ++delivered;
        }
    }
    return delivered;
}

}  // namespace engine
