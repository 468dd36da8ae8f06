/*
 * Checks that both XML text sinks store bytes unchanged and in order, and that failed writes show
 * in the results and in HasFailed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/crypto/BinData.h"
#include "foundation/xml/XmlStore.h"

namespace {

// Takes the length from the buffer, so zero bytes inside the data are kept.
std::string contents(const CBinData& data) {
    return std::string(reinterpret_cast<const char*>(data.GetData()),
                       static_cast<std::size_t>(data.GetLength()));
}

TEST(XmlStoreTest, MemoryStoreAppendsTextsBytesAndCharacters) {
    CBinData data;
    CXmlMemoryStore store(&data);
    EXPECT_TRUE(store.Write("<a>"));
    EXPECT_TRUE(store.Write("xyz", 2));
    EXPECT_TRUE(store.Write("tail", -1));
    EXPECT_TRUE(store.Write(""));
    store.WriteChar('\0');
    store.WriteChar('!');
    // The length is given because the text holds a zero byte: 3 + 2 + 4 + 1 + 1 = 11.
    EXPECT_EQ(contents(data), std::string("<a>xytail\0!", 11));
    EXPECT_FALSE(store.Write(nullptr));
    EXPECT_FALSE(CXmlFileStore(nullptr).HasFailed());
}

TEST(XmlStoreTest, FileStoreWritesEveryByteAndReportsShortWrites) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    CXmlFileStore store(file);
    EXPECT_TRUE(store.Write("ab\r\n"));
    EXPECT_TRUE(store.Write("cdef", 3));
    store.WriteChar('g');
    std::rewind(file);
    char buffer[16] = {};
    // 4 + 3 + 1 bytes, with the line end untranslated.
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, file), 8u);
    EXPECT_EQ(std::string(buffer, 8), "ab\r\ncdeg");
    std::fclose(file);

    // A stream that cannot take the bytes: /dev/full refuses every write once the buffer is flushed.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // Without a buffer each write reaches the device at once, so its failure shows in that call.
    std::setvbuf(full, nullptr, _IONBF, 0);
    CXmlFileStore refused(full);
    EXPECT_FALSE(refused.Write("x"));
    EXPECT_FALSE(refused.Write("xyz", 3));
    // Writing nothing succeeds, but the earlier failure stays recorded.
    EXPECT_TRUE(refused.Write("", 0));
    EXPECT_TRUE(refused.HasFailed());
    // WriteChar returns nothing, so a fresh store shows that a failed byte alone sets the flag.
    CXmlFileStore refusedByte(full);
    refusedByte.WriteChar('x');
    EXPECT_TRUE(refusedByte.HasFailed());
    std::fclose(full);
}

}  // namespace
