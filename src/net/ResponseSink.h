// Where the body of a transfer goes: the engine-side half of a download handler. The client
// calls ReceiveHeaders once the final response's headers are in (any status), then
// ReceiveContentLength (only for successful statuses), then ReceiveData for each chunk, then
// CompleteContent when the transfer ends well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvella {

class ResponseSink {
public:
    // Header names as sent; values without surrounding white space.
    using Headers = std::vector<std::pair<std::string, std::string>>;

    virtual ~ResponseSink() = default;
    // The final response's status and headers (not those of a 1xx or a followed redirect).
    virtual void ReceiveHeaders(long status, const Headers& headers) {
        (void)status;
        (void)headers;
    }
    virtual void ReceiveContentLength(int64_t length) { (void)length; }
    // False stops the transfer (it then ends with an error).
    virtual bool ReceiveData(const char* chunk, size_t length) = 0;
    virtual void CompleteContent() {}
    // 0..1, 0 while the length is unknown.
    virtual float GetProgress() const { return 0.0f; }
};

// Keeps the body in memory: replies and small text files.
class MemorySink final : public ResponseSink {
public:
    explicit MemorySink(size_t limit = 64u << 20) : _limit(limit) {}
    bool ReceiveData(const char* chunk, size_t length) override {
        if (_body.size() + length > _limit) {
            return false;  // a reply this large is not a reply
        }
        _body.append(chunk, length);
        return true;
    }
    std::string& Body() { return _body; }

private:
    size_t _limit;
    std::string _body;
};

}  // namespace orvella
