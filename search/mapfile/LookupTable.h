#pragma once
#include <cstdint>
#include <cstring>

#include "search/mapfile/MemoryMapFile.h"

// A file of rows of type T (a packed structure, see IndexRows.h) read in place, with a row
// cursor. Row pointers point into the data and are valid only while the table stays open;
// the bytes after the last whole row are never returned.
template <typename T>
class TLookupTable : public CMemoryMapFile {
    static_assert(alignof(T) == 1, "rows are read in place at any byte offset");

public:
    TLookupTable() = default;
    ~TLookupTable() override = default;

    const T* First() {
        m_nCursor = 0;
        return GetCount() > 0 ? Row(0) : nullptr;
    }
    const T* Next() {
        if (m_nCursor + 1 >= GetCount()) return nullptr;
        return Row(++m_nCursor);
    }
    const T* Prev() {
        if (m_nCursor == 0 || GetCount() == 0) return nullptr;
        return Row(--m_nCursor);
    }
    const T* Goto(std::uint32_t index) {
        if (index >= GetCount()) return nullptr;
        m_nCursor = index;
        return Row(index);
    }
    const T* Current() const { return m_nCursor < GetCount() ? Row(m_nCursor) : nullptr; }
    std::uint32_t GetCount() const { return GetSize() / sizeof(T); }
    std::uint32_t GetCursorOffset() const { return m_nCursor * static_cast<std::uint32_t>(sizeof(T)); }
    std::uint32_t IndexOf(const T* row) const {
        return static_cast<std::uint32_t>(
            (reinterpret_cast<const unsigned char*>(row) - static_cast<const unsigned char*>(GetData())) /
            sizeof(T));
    }
    // Copies the row into place; false past the last row and for a read-only view.
    bool SetRow(std::uint32_t index, const T& row) {
        if (index >= GetCount() || !IsWritable()) return false;
        std::memcpy(static_cast<unsigned char*>(GetData()) + std::size_t{index} * sizeof(T), &row, sizeof(T));
        return true;
    }
    // Whether the rows of a result set are to be grouped before the search uses them.
    virtual bool WantsConflation() const { return false; }
    // Whether the rows carry their word texts themselves instead of pointing into a names table.
    virtual bool HasRowTexts() const { return false; }
    bool AppendRow(const T& row) { return Write(&row, sizeof(T)) == sizeof(T); }

private:
    const T* Row(std::uint32_t index) const {
        return reinterpret_cast<const T*>(static_cast<const unsigned char*>(GetData()) +
                                          std::size_t{index} * sizeof(T));
    }

    std::uint32_t m_nCursor = 0;
};
