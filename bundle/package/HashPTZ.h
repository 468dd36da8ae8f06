#pragma once
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The digest of a bundle package: RIPEMD-160 compression started on a 64-byte lead block, then
// fed with the bytes of every member after "sign.xml" in package order. A last piece of fewer
// than 64 bytes overwrites only the front of the work block, whose tail keeps the bytes of the
// block before (possibly of an earlier member, or the lead block).
class CHashPTZ {
public:
    using LeadBlock = std::array<std::uint8_t, 64>;

    // Starts on the configured lead block.
    CHashPTZ();
    explicit CHashPTZ(const LeadBlock& leadBlock);

    // Feeds bytes; pieces are 64 bytes, except that a call may end with a shorter last piece
    // (callers feed whole members, or chunks that are multiples of 64 bytes).
    void Feed(const std::uint8_t* data, std::size_t size);
    // Compresses the padding block of an empty message and gives the 40-digit text.
    std::string Finish();

    // The lead block: the setting "SignatureLeadBlock" (128 hexadecimal digits) in the section
    // "\Settings\Package", else the built-in block. Never logged.
    static LeadBlock GetLeadBlock();
    static const LeadBlock& GetDefaultLeadBlock();

private:
    std::uint32_t m_state[5];
    std::uint8_t m_block[64];
};

// Feeds a package digest on a thread of its own while the caller goes on writing, chunk by
// chunk in the order the chunks are handed over (the package order). The chunks live in a
// fixed set of buffers, so the bytes in flight stay bounded whatever the size of a member.
// One thread takes, fills and hands over the buffers.
class PackageDigestFeed {
public:
    // A multiple of the digest's 64-byte pieces.
    static constexpr std::size_t kChunkSize = 256 * 1024;

    explicit PackageDigestFeed(CHashPTZ& digest);
    // Waits for the digest thread (what is still queued is digested first).
    ~PackageDigestFeed();
    PackageDigestFeed(const PackageDigestFeed&) = delete;
    PackageDigestFeed& operator=(const PackageDigestFeed&) = delete;

    // A buffer of kChunkSize bytes to fill; waits while every buffer is still queued.
    std::uint8_t* Take();
    // Hands the first `size` bytes of a taken buffer to the digest (0 only gives it back). Every
    // chunk of a member but its last must be full, as the digest's pieces run on across calls
    // only in whole 64-byte steps.
    void Feed(std::uint8_t* buffer, std::size_t size);
    // Waits until everything handed over is digested, then finishes the digest: its text.
    std::string Finish();

private:
    void Run();

    CHashPTZ& m_digest;
    std::vector<std::vector<std::uint8_t>> m_buffers;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::uint8_t*> m_free;
    std::deque<std::pair<std::uint8_t*, std::size_t>> m_queue;
    bool m_busy = false;  // the thread is digesting a chunk it took off the queue
    bool m_stop = false;
    std::thread m_thread;  // not running when it could not be started: chunks are digested at once
};
