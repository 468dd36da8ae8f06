#pragma once
#include <cstdint>

// Constants of the Jet file format shared by the file check and the writer.
namespace plat::db::jet {

enum PageType : unsigned char {
    kPageHeader = 0x00,
    kPageData = 0x01,
    kPageTable = 0x02,
    kPageIndexNode = 0x03,
    kPageIndexLeaf = 0x04,
    kPageUsageMap = 0x05,
};

enum ColumnType : int {
    kBool = 0x01,
    kByte = 0x02,
    kInt = 0x03,
    kLong = 0x04,
    kMoney = 0x05,
    kSingle = 0x06,
    kDouble = 0x07,
    kDate = 0x08,
    kBinary = 0x09,
    kText = 0x0A,
    kOle = 0x0B,
    kMemo = 0x0C,
    kGuid = 0x0F,
    kNumeric = 0x10,
};

constexpr std::uint32_t kOffsetMask = 0x1FFF;

// Where the table definition keeps its fields, by version.
struct Layout {
    std::uint32_t numRows;
    std::uint32_t numColumns;
    std::uint32_t numIndexes;
    std::uint32_t numRealIndexes;
    std::uint32_t usageMap;
    std::uint32_t freeMap;
    std::uint32_t columnsStart;
    std::uint32_t realIndexSize;
    std::uint32_t columnSize;
    std::uint32_t columnNumber;
    std::uint32_t columnVarOffset;
    std::uint32_t columnRowNumber;
    std::uint32_t columnFlags;
    std::uint32_t columnFixedOffset;
    std::uint32_t columnLength;
};

inline const Layout& layout(bool jet4) {
    static const Layout jet3{12, 25, 27, 31, 35, 39, 43, 8, 18, 1, 3, 5, 13, 14, 16};
    static const Layout jet4Layout{16, 45, 47, 51, 55, 59, 63, 12, 25, 5, 7, 9, 15, 21, 23};
    return jet4 ? jet4Layout : jet3;
}

// The header page's bytes from 0x18 are kept under a fixed RC4 key; applying it again undoes it.
void cryptHeader(unsigned char* page, bool jet4);

}  // namespace plat::db::jet
