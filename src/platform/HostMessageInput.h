// Host messages on the desktop: what the Android host sends to scene objects (a direct launch to
// "GameManager".InitMessage, voice commands, answers to "AndroidManager"), given here on the
// command line or through a local control socket, and delivered by the engine's host messages
// (engine/core/HostMessages.h) like the host's own.
//
// Command line: "--host-message OBJECT.METHOD=TEXT" or "--host-message=OBJECT.METHOD=TEXT",
// repeatable; the object name is everything before the last "." ahead of the first "=".
//
// Control socket: a Unix stream socket, by default "control.sock" in the data folder, made
// owner-only (0600) so that no other user of the machine can drive the app. Each line a client
// sends is one JSON object {"object": …, "method": …, "text": …} (text may be left out); lines
// longer than MAX_LINE bytes, lines that are not such an object, and names with control
// characters are dropped with a log line.
//
// Threads: the socket is served on its own thread, which only posts to the queue; Stop() (and the
// destructor) ends it and removes the socket file.
#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/HostMessages.h"

namespace orvella {

inline constexpr std::size_t HOST_MESSAGE_MAX_LINE = 64 * 1024;

// The messages of "--host-message" options (others are left alone). A malformed value sets
// *error and is skipped.
std::vector<engine::HostMessage> ParseHostMessageArgs(std::span<const std::string_view> args,
                                                      std::string* error);

// One control-socket line as a message, or none when it is not a valid one.
std::optional<engine::HostMessage> ParseControlLine(std::string_view line);

class HostControlSocket {
public:
    HostControlSocket() = default;
    ~HostControlSocket();
    HostControlSocket(const HostControlSocket&) = delete;
    HostControlSocket& operator=(const HostControlSocket&) = delete;

    // Listens at `path` (an existing socket file there is replaced); answers false (logged)
    // when it cannot. The queue must outlive Stop().
    bool Start(const std::filesystem::path& path, engine::HostMessageQueue& queue);
    void Stop();
    bool IsRunning() const { return _fd >= 0; }
    const std::filesystem::path& Path() const { return _path; }

private:
    void serve(engine::HostMessageQueue* queue);

    std::filesystem::path _path;
    int _fd = -1;
    int _wakeFd[2] = {-1, -1};
    std::thread _thread;
};

}  // namespace orvella
