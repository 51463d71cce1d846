// Sends SMS texts. The outbox sender appends each message to a file (one JSON object per line:
// {"time", "phone", "text"}) for development and tests; a gateway sender implements the same
// interface. The file holds codes, so it is created owner-only (0600).
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace orvella {

class SmsSender {
public:
    virtual ~SmsSender() = default;
    virtual bool Send(const std::string& phone, const std::string& text) = 0;
};

class OutboxSmsSender : public SmsSender {
public:
    explicit OutboxSmsSender(std::filesystem::path outbox);
    bool Send(const std::string& phone, const std::string& text) override;

private:
    std::filesystem::path _outbox;
    std::mutex _mutex;
};

}  // namespace orvella
