/*
 * Computes the digest of a package with RIPEMD-160 steps, taking in a 64-byte lead block before
 * the data. CHashPTZ hashes on the calling thread. PackageDigestFeed moves that work to a second
 * thread: the caller takes a buffer, fills it, hands it to Feed, and calls Finish after the last
 * one. Buffers circulate between free list and queue under one mutex, and the single worker keeps
 * the chunks in order.
 */
#include "bundle/package/HashPTZ.h"

#include <cstring>
#include <system_error>

#include "bundle/package/PackageSettings.h"
#include "foundation/crypto/Ripemd160.h"

namespace {

constexpr char kDefaultLeadText[] = "Tessaly package signature: lead block of the bundle digest, v1.0";
static_assert(sizeof kDefaultLeadText == 65, "the lead block is 64 bytes");

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

const CHashPTZ::LeadBlock& CHashPTZ::GetDefaultLeadBlock() {
    static const LeadBlock block = [] {
        LeadBlock bytes{};
        std::memcpy(bytes.data(), kDefaultLeadText, bytes.size());
        return bytes;
    }();
    return block;
}

// The setting must be 128 hex digits, two per byte, so "4f" gives 4 * 16 + 15 = 79. A wrong length
// or a single bad digit brings back the whole default block, never a mix.
CHashPTZ::LeadBlock CHashPTZ::GetLeadBlock() {
    CPackageSettings settings;
    std::string text;
    settings.ReadString("SignatureLeadBlock", text, "", 256);
    if (text.size() != 128) return GetDefaultLeadBlock();
    LeadBlock block{};
    for (std::size_t i = 0; i < block.size(); ++i) {
        const int high = hexValue(text[2 * i]);
        const int low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return GetDefaultLeadBlock();
        block[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return block;
}

CHashPTZ::CHashPTZ() : CHashPTZ(GetLeadBlock()) {}

CHashPTZ::CHashPTZ(const LeadBlock& leadBlock) {
    std::memcpy(m_block, leadBlock.data(), sizeof m_block);
    Ripemd160Init(m_state);
    Ripemd160Compress(m_state, m_block);
}

void CHashPTZ::Feed(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // 100 bytes go in as 64 and 36; the short piece covers only the front of m_block, whose
        // last 28 bytes stay from the block before. The digest therefore depends on how the data
        // is cut into calls.
        const std::size_t piece = size < sizeof m_block ? size : sizeof m_block;
        std::memcpy(m_block, data, piece);
        Ripemd160Compress(m_state, m_block);
        data += piece;
        size -= piece;
    }
}

std::string CHashPTZ::Finish() {
    Ripemd160Finish(m_state, nullptr, 0, 0);
    return Ripemd160ToHex(m_state);
}

namespace {
constexpr int kFeedBuffers = 4;
}  // namespace

PackageDigestFeed::PackageDigestFeed(CHashPTZ& digest) : m_digest(digest) {
    m_buffers.resize(kFeedBuffers);
    for (std::vector<std::uint8_t>& buffer : m_buffers) {
        buffer.resize(kChunkSize);
        m_free.push_back(buffer.data());
    }
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No second thread: the caller's thread digests each chunk as it is handed over.
    }
}

PackageDigestFeed::~PackageDigestFeed() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

std::uint8_t* PackageDigestFeed::Take() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Waits while all four buffers are queued, being digested or still with the caller, which
    // keeps a fast producer from running ahead.
    m_changed.wait(lock, [this] { return !m_free.empty(); });
    std::uint8_t* buffer = m_free.front();
    m_free.pop_front();
    return buffer;
}

void PackageDigestFeed::Feed(std::uint8_t* buffer, std::size_t size) {
    if (!m_thread.joinable()) {
        m_digest.Feed(buffer, size);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_free.push_back(buffer);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (size == 0)
            m_free.push_back(buffer);
        else
            m_queue.emplace_back(buffer, size);
    }
    m_changed.notify_all();
}

std::string PackageDigestFeed::Finish() {
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // An empty queue alone is not enough: Run pops a chunk before digesting it, and m_busy
        // covers that gap.
        m_changed.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    }
    return m_digest.Finish();
}

void PackageDigestFeed::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        // A stop takes effect only once the queue is empty, so chunks already handed over are
        // still digested.
        if (m_queue.empty()) return;
        const auto [buffer, size] = m_queue.front();
        m_queue.pop_front();
        m_busy = true;
        // Hashing runs without the lock, so the caller can take and hand over other buffers
        // meanwhile.
        lock.unlock();
        m_digest.Feed(buffer, size);
        lock.lock();
        m_busy = false;
        m_free.push_back(buffer);
        m_changed.notify_all();
    }
}
