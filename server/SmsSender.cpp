/*
 * Delivers a message by appending it to a local outbox file as one JSON object per line. The JSON
 * dump escapes line breaks inside the text, so a message cannot spread over several lines.
 */
#include "server/SmsSender.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include <nlohmann/json.hpp>

namespace orvella {

OutboxSmsSender::OutboxSmsSender(std::filesystem::path outbox) : _outbox(std::move(outbox)) {}

bool OutboxSmsSender::Send(const std::string& phone, const std::string& text) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const std::string line =
        nlohmann::json{{"time", now}, {"phone", phone}, {"text", text}}.dump() + "\n";
    std::lock_guard lock(_mutex);
    std::error_code ec;
    if (_outbox.has_parent_path()) std::filesystem::create_directories(_outbox.parent_path(), ec);
    // Mode 0600 applies only when this call creates the file.
    const int fd = ::open(_outbox.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A partial write counts as failure, though the bytes already written stay in the file.
    const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    return ok;
}

}  // namespace orvella
