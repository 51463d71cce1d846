// HostMessageQueue: messages from the host (the Android activity, the desktop command line or
// control socket, tests) addressed as (object name, method, text). Post() may be called from any
// thread; at phase 1 of the next frame each message goes, in order, to the first active object of
// that name in the scene, whose components' methods registered under `method` receive the text
// (SceneObject::SendMessage). A message for a missing object or method is logged and dropped.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Scene;

struct HostMessage {
    std::string objectName;
    std::string method;
    std::string text;
};

class HostMessageQueue {
public:
    // Any thread.
    void Post(HostMessage message);
    void Post(std::string objectName, std::string method, std::string text);
    std::size_t Pending() const;

    // Main thread: delivers the messages queued so far; answers how many reached a method.
    std::size_t Deliver(Scene& scene);

private:
    mutable std::mutex _mutex;
    std::vector<HostMessage> _messages;
};

}  // namespace engine
