// StreamingSha256: the SHA-256 of a file while it is being downloaded, on a thread of its own,
// so that checking a package adds almost nothing to the download: the receiver hands over each
// chunk as it writes it and the digest is ready a moment after the last one. A resumed download
// first hashes the bytes already on disk (read on the hashing thread), then the new ones.
//
// Threads: Feed and Finish come from the receiver's thread (one at a time); the hashing runs on
// the object's own thread. Destroying it without Finish stops the thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace orvella {

class StreamingSha256 {
public:
    // prefixPath/prefixBytes: bytes already on disk that come first (none: empty path).
    explicit StreamingSha256(std::string prefixPath = {}, uint64_t prefixBytes = 0);
    ~StreamingSha256();
    StreamingSha256(const StreamingSha256&) = delete;
    StreamingSha256& operator=(const StreamingSha256&) = delete;

    void Feed(const char* data, size_t length);
    // Waits for the hashing to catch up; lower-case hex, or none when the prefix could not be read.
    std::optional<std::string> Finish();

private:
    void run(std::string prefixPath, uint64_t prefixBytes);

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _room;
    std::deque<std::string> _chunks;
    size_t _queuedBytes = 0;
    bool _bClosed = false;
    bool _bStop = false;
    std::optional<std::string> _digest;
    std::thread _thread;
};

}  // namespace orvella
