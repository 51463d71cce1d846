/*
 * Turns text from two sources, command-line options and lines read from a Unix socket, into host
 * messages. Both parsers check the object and method names with CleanName before returning a
 * message, so one set of name rules holds on either path. Option messages go back to the caller,
 * while the socket's thread posts its own to the queue given to Start. Start and Stop share _fd,
 * which is negative while nothing is served, and a pipe through which Stop wakes the thread from a
 * poll without timeout.
 */
#include "src/platform/HostMessageInput.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace orvella {
namespace {

constexpr std::string_view OPTION = "--host-message";

// Accepts 1 to 256 bytes without ASCII control characters. Bytes are read as unsigned char so that
// UTF-8 names pass: where char is signed, 0xE5 would be negative and fail the test against 0x20.
bool CleanName(const std::string& s) {
    if (s.empty() || s.size() > 256) {
        return false;
    }
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

std::optional<engine::HostMessage> ParseOptionValue(std::string_view value) {
    // The first "=" ends the target, so the text may hold more of them: "A.B.C=x=y" gives object
    // "A.B", method "C" and text "x=y".
    const auto eq = value.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view target = value.substr(0, eq);
    const auto dot = target.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == target.size()) {
        return std::nullopt;
    }
    engine::HostMessage m{std::string(target.substr(0, dot)), std::string(target.substr(dot + 1)),
                          std::string(value.substr(eq + 1))};
    if (!CleanName(m.objectName) || !CleanName(m.method)) {
        return std::nullopt;
    }
    return m;
}

}  // namespace

std::vector<engine::HostMessage> ParseHostMessageArgs(std::span<const std::string_view> args,
                                                      std::string* error) {
    std::vector<engine::HostMessage> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view value;
        if (args[i] == OPTION) {
            if (i + 1 >= args.size()) {
                if (error) *error = "--host-message needs OBJECT.METHOD=TEXT";
                break;
            }
            // The next argument is the value whatever it looks like; stepping i keeps it from
            // being read as an option too.
            value = args[++i];
        } else if (args[i].starts_with(OPTION) && args[i].size() > OPTION.size() &&
                   args[i][OPTION.size()] == '=') {
            value = args[i].substr(OPTION.size() + 1);
        } else {
            continue;
        }
        // A bad value does not end the loop: good messages around it are still returned, and
        // *error keeps the last failure.
        if (auto m = ParseOptionValue(value)) {
            out.push_back(std::move(*m));
        } else if (error) {
            *error = "--host-message needs OBJECT.METHOD=TEXT, not " + std::string(value);
        }
    }
    return out;
}

std::optional<engine::HostMessage> ParseControlLine(std::string_view line) {
    if (line.size() > HOST_MESSAGE_MAX_LINE) {
        return std::nullopt;
    }
    // With exceptions turned off, bad JSON gives a discarded value; a throw would escape the
    // socket thread and end the process.
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        return std::nullopt;
    }
    auto text = [&j](const char* key) -> std::optional<std::string> {
        const auto it = j.find(key);
        if (it == j.end() || !it->is_string()) {
            return std::nullopt;
        }
        return it->get<std::string>();
    };
    const auto object = text("object");
    const auto method = text("method");
    if (!object || !method || !CleanName(*object) || !CleanName(*method)) {
        return std::nullopt;
    }
    std::string body;
    // A missing "text" means an empty body, but one that is not a string rejects the whole line.
    if (j.contains("text")) {
        const auto t = text("text");
        if (!t) {
            return std::nullopt;
        }
        body = *t;
    }
    return engine::HostMessage{*object, *method, std::move(body)};
}

// ---- Control socket ---------------------------------------------------------------------------

HostControlSocket::~HostControlSocket() { Stop(); }

bool HostControlSocket::Start(const std::filesystem::path& path, engine::HostMessageQueue& queue) {
    Stop();
    sockaddr_un addr{};
    const std::string p = path.string();
    // The terminating zero must fit in sun_path as well, so an equal length is refused.
    if (p.size() >= sizeof(addr.sun_path)) {
        engine::Log::Error("HOST: control socket path too long: {}", p);
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // bind fails on a path that already exists, so a socket file left by an earlier run has to go
    // first.
    std::filesystem::remove(path, ec);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        engine::Log::Error("HOST: no control socket: {}", std::strerror(errno));
        return false;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
    // Owner-only from the moment it exists: the umask covers the window before chmod.
    const mode_t old = ::umask(0177);
    // bind creates the file, with 0777 & ~0177 = 0600. The umask belongs to the whole process, so
    // it is put back at once.
    const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::umask(old);
    if (bound != 0 || ::chmod(p.c_str(), 0600) != 0 || ::listen(fd, 4) != 0 ||
        ::pipe2(_wakeFd, O_CLOEXEC) != 0) {
        engine::Log::Error("HOST: cannot listen at {}: {}", p, std::strerror(errno));
        ::close(fd);
        std::filesystem::remove(path, ec);
        return false;
    }
    // Set once every step has succeeded: after a failed Start, _fd is still negative and Stop has
    // nothing to do.
    _fd = fd;
    _path = path;
    _thread = std::thread([this, q = &queue] { serve(q); });
    engine::Log::Info("HOST: control socket at {}", p);
    return true;
}

void HostControlSocket::Stop() {
    if (_fd < 0) {
        return;
    }
    // The thread is woken and joined before the descriptors are closed; otherwise it could poll
    // closed numbers, or ones already reused.
    const char wake = 1;
    (void)!::write(_wakeFd[1], &wake, 1);
    if (_thread.joinable()) {
        _thread.join();
    }
    ::close(_fd);
    ::close(_wakeFd[0]);
    ::close(_wakeFd[1]);
    _fd = -1;
    _wakeFd[0] = _wakeFd[1] = -1;
    std::error_code ec;
    std::filesystem::remove(_path, ec);
}

void HostControlSocket::serve(engine::HostMessageQueue* queue) {
    std::map<int, std::string> clients;  // fd -> bytes of the line being read
    auto drop = [&clients](int fd) {
        ::close(fd);
        clients.erase(fd);
    };
    for (;;) {
        // Rebuilt each round: index 0 is the wake pipe, 1 the listener, and clients start at 2. A
        // client accepted in this round is first read in the next.
        std::vector<pollfd> fds = {{_wakeFd[0], POLLIN, 0}, {_fd, POLLIN, 0}};
        for (const auto& [fd, _] : clients) {
            fds.push_back({fd, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents != 0) {
            break;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            const int client = ::accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                clients[client];
            }
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            // On end of stream or a read error, bytes after the last newline are discarded
            // unparsed.
            if (n <= 0) {
                drop(fds[i].fd);
                continue;
            }
            std::string& pending = clients[fds[i].fd];
            pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t nl;
            // One read may hold several lines or part of one: from "a\nb\nc" two lines are parsed
            // and "c" waits for more bytes.
            while ((nl = pending.find('\n')) != std::string::npos) {
                const std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                if (auto m = ParseControlLine(line)) {
                    queue->Post(std::move(*m));
                } else if (!line.empty()) {
                    engine::Log::Warn("HOST: control line dropped ({} bytes)", line.size());
                }
            }
            // Complete lines are gone by now, so this bounds the unfinished line a client can make
            // the process hold. A finished line over the limit is refused by ParseControlLine
            // instead, and its client stays connected.
            if (pending.size() > HOST_MESSAGE_MAX_LINE) {
                engine::Log::Warn("HOST: control line too long; client dropped");
                drop(fds[i].fd);
            }
        }
    }
    for (const auto& [fd, _] : clients) {
        ::close(fd);
    }
}

}  // namespace orvella
