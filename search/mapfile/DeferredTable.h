#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/fs/File.h"
#include "search/mapfile/LookupTable.h"

// A table of an index file that reads nothing until it is used. Asked for its rows (any row
// access, its count or its data), it reads the file whole, once: a small file into the heap, a
// large one through a read-only view, whose pages are then brought in only where they are read.
// Before that, ReadAt reads single rows or bytes from the file itself, for a look-up that needs a
// few of them. A file that does not open reads as an empty table, and the table does not try it
// again. `onMissing` is called once when the whole read fails.
template <typename Row>
class TDeferredTable final : public TLookupTable<Row> {
public:
    // Files below this size are read into the heap; larger ones are viewed.
    static constexpr std::uint32_t kHeapReadLimit = 128 * 1024;

    TDeferredTable(std::string path, std::function<void()> onMissing)
        : m_path(std::move(path)), m_onMissing(std::move(onMissing)) {
        this->SetHeapReadLimit(kHeapReadLimit);
    }
    ~TDeferredTable() override { m_reader.close(); }

    void* GetData() const override {
        Load();
        return TLookupTable<Row>::GetData();
    }
    std::uint32_t GetSize() const override {
        Load();
        return TLookupTable<Row>::GetSize();
    }
    bool IsLoaded() const { return m_loaded.load(std::memory_order_acquire); }

    // The file's length in bytes without reading it whole; nullopt when it does not open.
    std::optional<std::uint64_t> FileSize() const {
        std::lock_guard<std::mutex> lock(m_loading);
        if (IsLoaded()) return TLookupTable<Row>::GetSize();
        if (!OpenReader()) return std::nullopt;
        return m_readerSize;
    }
    // Up to `count` bytes at `offset`, from the table when it is read, else from the file; the
    // bytes read (fewer at the end, 0 when the file does not open).
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
        std::lock_guard<std::mutex> lock(m_loading);
        if (IsLoaded()) {
            const std::uint32_t size = TLookupTable<Row>::GetSize();
            if (offset >= size) return 0;
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, size - offset));
            std::memcpy(buffer, static_cast<const unsigned char*>(TLookupTable<Row>::GetData()) + offset, n);
            return n;
        }
        if (!OpenReader()) return 0;
        std::size_t done = 0;
        if (m_reader.readAt(static_cast<std::int64_t>(offset), buffer, count, done) != 0) return 0;
        return done;
    }

private:
    bool OpenReader() const {
        if (m_readerTried) return m_reader.isOpen();
        m_readerTried = true;
        if (m_reader.open(m_path, plat::fs::Access::Read, plat::fs::Share::Read,
                          plat::fs::Disposition::OpenExisting) != 0)
            return false;
        std::int64_t size = 0;
        if (m_reader.size(size) != 0 || size < 0 || size >= (std::int64_t{1} << 32)) {
            m_reader.close();
            return false;
        }
        m_readerSize = static_cast<std::uint64_t>(size);
        return true;
    }

    void Load() const {
        if (m_loaded.load(std::memory_order_acquire)) return;
        std::lock_guard<std::mutex> lock(m_loading);
        if (m_loaded.load(std::memory_order_relaxed)) return;
        auto* self = const_cast<TDeferredTable*>(this);
        m_reader.close();
        if (!self->OpenRead(m_path, false) && m_onMissing) m_onMissing();
        m_loaded.store(true, std::memory_order_release);
    }

    std::string m_path;
    std::function<void()> m_onMissing;
    mutable std::atomic<bool> m_loaded{false};
    mutable std::mutex m_loading;
    mutable plat::fs::File m_reader;
    mutable bool m_readerTried = false;
    mutable std::uint64_t m_readerSize = 0;
};
