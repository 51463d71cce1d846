/*
 * Hashes a byte stream on a worker thread fed through a bounded queue. Feed appends chunks and
 * waits on _room when too much is pending; run first hashes the prefix file, then takes chunks in
 * order and signals _room. Finish closes the queue and lets it drain, whereas the destructor stops
 * the worker without hashing what is left. _mutex guards the queue and both flags.
 */
#include "src/net/StreamingSha256.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace orvella {

namespace {

// Past this much waiting data the receiver waits: memory stays bounded on a slow machine.
constexpr size_t MAX_QUEUED_BYTES = 8u << 20;

std::string hex(const unsigned char* digest, unsigned int length) {
    static const char* const HEX = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += HEX[digest[i] >> 4];
        text += HEX[digest[i] & 15];
    }
    return text;
}

}  // namespace

StreamingSha256::StreamingSha256(std::string prefixPath, uint64_t prefixBytes) {
    // Started in the body, when the members that run uses have been initialised.
    _thread =
        std::thread([this, path = std::move(prefixPath), prefixBytes] { run(path, prefixBytes); });
}

StreamingSha256::~StreamingSha256() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _bStop = true;
        _bClosed = true;
    }
    _wake.notify_all();
    _room.notify_all();
    if (_thread.joinable()) _thread.join();
}

void StreamingSha256::Feed(const char* data, size_t length) {
    std::unique_lock<std::mutex> lock(_mutex);
    // The limit is tested before adding, so one chunk may overshoot it: with 8,388,607 bytes
    // waiting, a 65,536-byte chunk is still taken.
    _room.wait(lock, [this] { return _bStop || _queuedBytes < MAX_QUEUED_BYTES; });
    if (_bClosed) return;
    _chunks.emplace_back(data, length);
    _queuedBytes += length;
    lock.unlock();
    _wake.notify_one();
}

std::optional<std::string> StreamingSha256::Finish() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _bClosed = true;
    }
    _wake.notify_all();
    // The join makes _digest readable without the lock. A second call finds no thread to join and
    // returns the same result.
    if (_thread.joinable()) _thread.join();
    return _digest;
}

void StreamingSha256::run(std::string prefixPath, uint64_t prefixBytes) {
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    bool ok = context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
    if (ok && prefixBytes > 0) {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(prefixPath.c_str(), "rb"),
                                                             &std::fclose);
        std::vector<unsigned char> buffer(1u << 20);
        uint64_t left = prefixBytes;
        ok = file != nullptr;
        // Reads exactly prefixBytes, as the receiver may already be appending to the same file. A
        // file shorter than that clears ok, and no digest results.
        while (ok && left > 0) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
            const size_t got = std::fread(buffer.data(), 1, want, file.get());
            ok = got == want && EVP_DigestUpdate(context.get(), buffer.data(), got) == 1;
            left -= got;
        }
    }
    for (;;) {
        std::string chunk;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [this] { return _bStop || _bClosed || !_chunks.empty(); });
            // Stop is tested before the queue, so pending chunks are abandoned; a merely closed
            // queue is emptied first.
            if (_bStop) return;
            if (_chunks.empty()) break;  // closed and drained
            chunk = std::move(_chunks.front());
            _chunks.pop_front();
            _queuedBytes -= chunk.size();
        }
        _room.notify_one();
        // After a failure the loop keeps taking chunks unhashed, otherwise a full queue would
        // block Feed for good.
        if (ok) ok = EVP_DigestUpdate(context.get(), chunk.data(), chunk.size()) == 1;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (ok && EVP_DigestFinal_ex(context.get(), digest, &length) == 1) {
        _digest = hex(digest, length);
    }
}

}  // namespace orvella
