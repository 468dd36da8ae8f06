/*
 * Exercises the zip engine, the temporary extraction folder and the XML loader against real
 * archive files written under the test root. Archives come from three sources: the engine's own
 * writer, a byte-by-byte builder that can produce records the engine never writes, and a shared
 * test writer that adds encryption. Tests of refusal usually take a good archive, overwrite bytes
 * at known header offsets and open the result. The handles need an order: an open entry must be
 * closed before its archive, or CloseArchive returns -1 and the archive stays open. Some tests
 * change process-wide state, such as the logger and the settings key, and put it back or tear it
 * down at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "devkit/tests/LoggerTestSupport.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/zip/ZipStream.h"
#include "foundation/zip/ZipTempDir.h"
#include "foundation/zip/ZipXmlDoc.h"
#include "foundation/zip/ZlibEngine.h"
#include "foundation/zip/tests/FileByteSource.h"
#include "foundation/zip/tests/support/TestZipWriter.h"
#include "platform/reg/Registry.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// Reads a little-endian 16-bit value, so the bytes F5 6E give 0x6EF5. There is no bounds check:
// the caller must keep both `at` and `at + 1` inside the string.
std::uint16_t u16(const std::string& bytes, std::size_t at) {
    // Going through uint8_t matters where char is signed: 0xF5 would otherwise widen to a negative
    // int, and its sign bits would overwrite the high byte in the OR.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

// The low half comes first. The halves are widened to 32 bits before the shift, so a high half of
// 0x8000 or more does not shift into the sign of an int.
std::uint32_t u32(const std::string& bytes, std::size_t at) {
    return std::uint32_t(u16(bytes, at)) | std::uint32_t(u16(bytes, at + 2)) << 16;
}

// The low byte goes first, so 0x1234 is stored as 34 12. This is the inverse of u16, and what is
// built with it can be checked with u16 and u32.
void add16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void add32(std::string& out, std::uint32_t value) {
    add16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    add16(out, static_cast<std::uint16_t>(value >> 16));
}

// The checksum a zip record carries is taken over the uncompressed data, so callers pass the
// original text even when the entry is stored deflated.
std::uint32_t crcOf(const std::string& data) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// One member for foreignArchive. The two extra fields are separate because the local and the
// central header each state their own length, and a reader must not use one for the other. The
// name, each extra field and the comment have 16-bit lengths in the archive, so each must stay at
// or below 65535 bytes.
struct ForeignEntry {
    std::string name;
    std::string data;
    bool deflated = false;
    std::string localExtra;
    std::string centralExtra;
    std::string comment;
};

// Leaves the extra fields and the comment empty, so the entry's data starts exactly 30 + name
// length bytes after its local header. Tests that damage a data byte rely on that sum.
ForeignEntry simpleEntry(const std::string& name, const std::string& data, bool deflated = false) {
    ForeignEntry entry;
    entry.name = name;
    entry.data = data;
    entry.deflated = deflated;
    return entry;
}

// An archive as another tool might write it, byte by byte.
std::string foreignArchive(const std::vector<ForeignEntry>& entries, const std::string& archiveComment = "") {
    // `out` receives the local records and `directory` the central ones in the same pass. The
    // directory is appended at the end, once the position of each local record is known.
    std::string out;
    std::string directory;
    for (const auto& e : entries) {
        const std::string stored = e.deflated ? ziptest::RawDeflate(e.data) : e.data;
        // Taken before the local header is appended, because the central record must point at the
        // header's first byte. The first entry therefore gets offset 0.
        const auto offset = static_cast<std::uint32_t>(out.size());
        // Both headers hold these 24 bytes in the same order. The central record has one more
        // 16-bit field before them, so a field sits 2 bytes further on there: the uncompressed
        // size is at 22 in the local header and at 24 in the central one.
        auto common = [&](std::string& h) {
            add16(h, 20);
            add16(h, 0);
            add16(h, e.deflated ? 8 : 0);
            add16(h, 0x1234);
            add16(h, 0x5678);
            add32(h, crcOf(e.data));
            add32(h, static_cast<std::uint32_t>(stored.size()));
            add32(h, static_cast<std::uint32_t>(e.data.size()));
            add16(h, static_cast<std::uint16_t>(e.name.size()));
        };
        add32(out, 0x04034B50);
        common(out);
        add16(out, static_cast<std::uint16_t>(e.localExtra.size()));
        out += e.name + e.localExtra + stored;

        add32(directory, 0x02014B50);
        add16(directory, 0x031E);
        common(directory);
        add16(directory, static_cast<std::uint16_t>(e.centralExtra.size()));
        add16(directory, static_cast<std::uint16_t>(e.comment.size()));
        add16(directory, 0);
        add16(directory, 0);
        add32(directory, 0);
        add32(directory, offset);
        directory += e.name + e.centralExtra + e.comment;
    }
    // Must be read before the directory is appended, since the end record states where the
    // directory starts and not where it stops.
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out += directory;
    add32(out, 0x06054B50);
    add16(out, 0);
    add16(out, 0);
    // The entry count is written twice, for this disk and for the whole archive, and each is a
    // 16-bit field. An archive built here can hold at most 65535 entries.
    add16(out, static_cast<std::uint16_t>(entries.size()));
    add16(out, static_cast<std::uint16_t>(entries.size()));
    add32(out, static_cast<std::uint32_t>(directory.size()));
    add32(out, directoryOffset);
    // With an empty comment the end record is exactly 22 bytes and closes the file, which is why
    // the tests find it at size - 22.
    add16(out, static_cast<std::uint16_t>(archiveComment.size()));
    return out + archiveComment;
}

// Sets a 16- or 32-bit field of the first entry in both its local and its central header.
void patchFirstEntry(std::string& archive, std::size_t localAt, std::size_t centralAt, std::uint32_t value,
                     int width) {
    // The end record is taken to be the last 22 bytes, with the directory's offset 16 bytes into
    // it, so the archive must have no comment. It must have no leading bytes either, because
    // `localAt` is used as an offset from the start of the string.
    const std::size_t central = u32(archive, archive.size() - 22 + 16);
    for (const std::size_t at : {localAt, central + centralAt}) {
        // Writes the lowest `width` bytes of the value, low byte first: value 12 with width 2
        // becomes 0C 00. The string keeps its length, so no other offset in the archive moves.
        for (int i = 0; i < width; ++i) archive[at + i] = static_cast<char>(value >> (8 * i));
    }
}

// Tells only whether the directory is accepted; no entry data is read. The bytes stay behind in
// t.zip, and a caller may open that file again to look further.
bool opens(ZlibEngineEx& engine, const std::string& bytes) {
    const auto path = testsupport::testRoot() / "t.zip";
    testsupport::writeFile(path, bytes);
    ZipArchive* archive = engine.OpenArchive(path.c_str(), "r");
    if (archive) engine.CloseArchive(archive);
    return archive != nullptr;
}

// ReadWholeEntry also returns false for an empty entry, so an entry of zero bytes yields
// "<unreadable>" as well. Tests that compare contents need entries with data.
std::string entryText(ZlibEngineEx& engine, ZipArchive* archive, int index) {
    std::vector<std::uint8_t> bytes;
    if (!engine.ReadWholeEntry(archive, index, bytes)) return "<unreadable>";
    return std::string(bytes.begin(), bytes.end());
}

// Source files go into their own "src" folder, apart from the archives. Writing the same name
// again replaces the earlier content, so a source must be packed before its name is reused.
std::string writeSource(const std::string& name, const std::string& content) {
    const auto path = testsupport::testRoot() / "src" / name;
    testsupport::writeFile(path, content);
    return path.string();
}

// Writes an archive of the given (name, content) pairs with the engine.
std::string engineArchive(const std::vector<std::pair<std::string, std::string>>& entries,
                          const std::string& file = "a.zip") {
    // The files on disk are named s0, s1 and so on, not after the entries, because entry names
    // here may be such as "../x" or "C:\x" and must reach the archive without ever serving as a
    // path.
    std::vector<std::string> sources;
    std::vector<const char*> sourcePointers, namePointers;
    for (std::size_t i = 0; i < entries.size(); ++i)
        sources.push_back(writeSource(std::string("s").append(std::to_string(i)), entries[i].second));
    // The pointers are collected in a second loop, after `sources` has its final size. Growing the
    // vector moves its strings, and a short string keeps its characters inside the object, so a
    // pointer taken earlier could dangle.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        sourcePointers.push_back(sources[i].c_str());
        namePointers.push_back(entries[i].first.c_str());
    }
    const std::string path = (testsupport::testRoot() / file).string();
    ZlibEngineEx engine;
    EXPECT_EQ(engine.ZIPcompressEx(static_cast<int>(entries.size()), sourcePointers.data(),
                                   namePointers.data(), path.c_str(), 6),
              0);
    return path;
}

}  // namespace

// Pins the exact bytes of an archive with one deflated and one stored entry, then reads it back
// through the engine. The offsets are computed from the lengths of what precedes them, so a change
// to a name or to the small file must be followed through the sums.
TEST(ZlibEngine, WritesFixedLayoutAndReadsItBack) {
    std::string big;
    for (int i = 0; i < 100000; ++i) big += static_cast<char>('a' + (i * 7) % 26);
    const std::string small = "stored bytes";
    const std::string first = writeSource("big.txt", big);
    const std::string second = writeSource("small.bin", small);
    const char* sources[] = {first.c_str(), second.c_str()};
    const char* names[] = {"Transcripts\\big.txt", "small.bin"};
    const bool store[] = {false, true};
    const std::string path = (testsupport::testRoot() / "out.ptz").string();
    ZlibEngineEx engine;
    ASSERT_EQ(engine.ZIPcompressEx(2, sources, names, path.c_str(), 6, store), 0);

    const std::string bytes = testsupport::readFile(path);
    // First local header, rewritten with the final CRC and sizes.
    EXPECT_EQ(u32(bytes, 0), 0x04034B50u);
    EXPECT_EQ(u16(bytes, 4), 20);
    EXPECT_EQ(u16(bytes, 6), 0);
    EXPECT_EQ(u16(bytes, 8), 8);
    EXPECT_EQ(u16(bytes, 10), 0x6EF5);
    EXPECT_EQ(u16(bytes, 12), 0x2985);
    EXPECT_EQ(u32(bytes, 14), crcOf(big));
    // The compressed length depends on zlib, so it is read from the header and only required to be
    // smaller than the input. The position of the second record is then derived from it.
    const std::uint32_t compressed = u32(bytes, 18);
    EXPECT_LT(compressed, big.size());
    EXPECT_EQ(u32(bytes, 22), big.size());
    // "Transcripts\big.txt" is 11 + 1 + 7 = 19 bytes, and the backslash is stored as given. With
    // no extra field, the data starts at 30 + 19 = 49.
    EXPECT_EQ(u16(bytes, 26), 19);
    EXPECT_EQ(u16(bytes, 28), 0);
    EXPECT_EQ(bytes.substr(30, 19), "Transcripts\\big.txt");
    // Second local header: stored.
    const std::size_t second_at = 30 + 19 + compressed;
    EXPECT_EQ(u32(bytes, second_at), 0x04034B50u);
    EXPECT_EQ(u16(bytes, second_at + 8), 0);
    EXPECT_EQ(u32(bytes, second_at + 14), crcOf(small));
    EXPECT_EQ(u32(bytes, second_at + 18), small.size());
    // Central directory and end record.
    const std::size_t end_at = bytes.size() - 22;
    EXPECT_EQ(u32(bytes, end_at), 0x06054B50u);
    EXPECT_EQ(u16(bytes, end_at + 8), 2);
    EXPECT_EQ(u16(bytes, end_at + 10), 2);
    // Two fixed parts of 46 bytes plus names of 19 and 9 bytes make 120. The sum leaves no room
    // for extra fields or entry comments in the directory.
    EXPECT_EQ(u32(bytes, end_at + 12), 2 * 46 + 19 + 9u);
    EXPECT_EQ(u16(bytes, end_at + 20), 0);
    const std::size_t central = u32(bytes, end_at + 16);
    // The directory follows the second member directly: a 30-byte header, a 9-byte name and 12
    // stored bytes. A data descriptor between them would shift it and fail this check.
    EXPECT_EQ(central, second_at + 30 + 9 + small.size());
    EXPECT_EQ(u32(bytes, central), 0x02014B50u);
    EXPECT_EQ(u16(bytes, central + 4), 0x0B17);
    EXPECT_EQ(u16(bytes, central + 12), 0x6EF5);
    EXPECT_EQ(u16(bytes, central + 14), 0x2985);
    EXPECT_EQ(u16(bytes, central + 36), 1);
    EXPECT_EQ(u32(bytes, central + 38), 0x81B60020u);
    EXPECT_EQ(u32(bytes, central + 42), 0u);
    // The second central record starts 46 + 19 = 65 bytes after the first, and the offset of its
    // local header is 42 bytes into it.
    EXPECT_EQ(u32(bytes, central + 46 + 19 + 42), second_at);

    ZipArchive* archive = engine.OpenArchive(path.c_str(), "r");
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(engine.GetEntryCount(archive), 2);
    EXPECT_EQ(engine.FindEntry(archive, "TRANSCRIPTS\\BIG.TXT"), 0);
    EXPECT_EQ(engine.FindEntry(archive, "missing"), -1);
    EXPECT_EQ(engine.GetEntrySize(archive, 0), big.size());
    // Valid indexes are 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(engine.GetEntryName(archive, 2), nullptr);
    EXPECT_EQ(entryText(engine, archive, 0), big);
    EXPECT_EQ(entryText(engine, archive, 1), small);
    EXPECT_EQ(engine.CloseArchive(archive), 0);
    EXPECT_EQ(engine.OpenArchive(path.c_str(), "w"), nullptr);
}

// Separates the two ways to get -50. With no entries the archive file is never created, while a
// missing source is met only after earlier entries have been written, so a partial file remains.
TEST(ZlibEngine, MissingSourcesFailWithMinus50) {
    ZlibEngineEx engine;
    const std::string path = (testsupport::testRoot() / "none.zip").string();
    EXPECT_EQ(engine.ZIPcompressEx(0, nullptr, nullptr, path.c_str(), 6), -50);
    EXPECT_FALSE(fs::exists(path));

    const std::string good = writeSource("good.txt", "good");
    const std::string missing = (testsupport::testRoot() / "nothing.txt").string();
    const char* sources[] = {good.c_str(), missing.c_str()};
    const char* names[] = {"good.txt", "nothing.txt"};
    EXPECT_EQ(engine.ZIPcompressEx(2, sources, names, path.c_str(), 6), -50);
    // A 30-byte header and the 8 bytes of "good.txt" make 38, so a larger file shows that the
    // first member's data was written before the second source failed. Callers must remove such a
    // file themselves.
    EXPECT_GT(fs::file_size(path), 30u + 8u);
}

TEST(ZlibEngine, ReadsForeignArchivesWithExtraFieldsAndComments) {
    const std::string text = std::string(3000, 'q') + "end";
    const std::string longExtra(300, 'x');  // longer than any fixed name buffer
    // The second entry has 300 extra bytes in the directory and none in its local header. A reader
    // that located the data by the directory's length would start 300 bytes too late, so both
    // entries read correctly only if the local lengths are used.
    const std::string archive = foreignArchive({
        {"first.txt", text, true, std::string("UT\x05\x00\x01\x02\x03\x04\x05", 9), "UT\x01\x00\x07",
         "a comment"},
        {"second.txt", "plain", false, "", longExtra, std::string(400, 'c')},
    });
    testsupport::writeFile(testsupport::testRoot() / "foreign.zip", archive);
    ZlibEngineEx engine;
    ZipArchive* handle = engine.OpenArchive((testsupport::testRoot() / "foreign.zip").c_str(), "r");
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(engine.GetEntryCount(handle), 2);
    EXPECT_EQ(engine.FindEntry(handle, "SECOND.TXT"), 1);
    EXPECT_EQ(entryText(engine, handle, 0), text);
    EXPECT_EQ(entryText(engine, handle, 1), "plain");

    // One entry open at a time, and the archive stays open while one is.
    ASSERT_NE(engine.OpenEntry(handle, 0), nullptr);
    EXPECT_EQ(engine.OpenEntry(handle, 1), nullptr);
    EXPECT_EQ(engine.CloseArchive(handle), -1);
    EXPECT_EQ(engine.CloseEntry(handle), 0);
    EXPECT_EQ(engine.CloseEntry(handle), -1);
    EXPECT_EQ(engine.CloseArchive(handle), 0);

    // An archive comment moves the end record away from the end: not accepted.
    testsupport::writeFile(testsupport::testRoot() / "commented.zip",
                           foreignArchive({simpleEntry("a.txt", "a")}, "archive comment"));
    EXPECT_EQ(engine.OpenArchive((testsupport::testRoot() / "commented.zip").c_str(), "r"), nullptr);
}

// Each damaged copy changes one thing in an archive that is first shown to open, so a refusal can
// be put down to that change.
TEST(ZlibEngine, RefusesTruncatedAndInconsistentArchives) {
    const std::string good =
        foreignArchive({simpleEntry("a.txt", std::string(500, 'a'), true), simpleEntry("b.txt", "bbbb")});
    ZlibEngineEx engine;
    const auto tryOpen = [&](const std::string& bytes) {
        testsupport::writeFile(testsupport::testRoot() / "t.zip", bytes);
        ZipArchive* archive = engine.OpenArchive((testsupport::testRoot() / "t.zip").c_str(), "r");
        const bool opened = archive != nullptr;
        if (archive) engine.CloseArchive(archive);
        return opened;
    };
    ASSERT_TRUE(tryOpen(good));
    EXPECT_FALSE(tryOpen(good.substr(0, good.size() / 2)));
    EXPECT_FALSE(tryOpen(""));

    // The end record's fields are addressed from here: the total entry count at +10, the
    // directory's size at +12 and its offset at +16.
    const std::size_t end = good.size() - 22;
    std::string tooMany = good;
    // Fifty records need at least 50 * 46 = 2300 bytes, but this directory holds two records with
    // 5-byte names, 102 bytes in all.
    tooMany[end + 10] = 50;  // more entries than the directory can hold
    EXPECT_FALSE(tryOpen(tooMany));
    std::string badOffset = good;
    // Byte 19 is the highest of the four offset bytes, so the offset becomes roughly 2 GiB in a
    // file of a few hundred bytes.
    badOffset[end + 19] = 0x7F;  // directory offset past the end
    EXPECT_FALSE(tryOpen(badOffset));
    std::string longName = good;
    const std::size_t central = u32(good, end + 16);
    // Byte 29 is the high half of the name length, which goes from 5 to 0x7F05, or 32517 bytes.
    longName[central + 29] = 0x7F;  // a name running past the directory
    EXPECT_FALSE(tryOpen(longName));

    // Damaged data is reported, not passed on: a flipped byte fails the CRC check, and a
    // size the data cannot fill fails too.
    std::string flipped = good;
    // The name "a.txt" is 5 bytes, so the first entry's data starts at 35 and this changes one bit
    // of its fourth compressed byte. The headers stay intact, so the archive still opens and the
    // second entry still reads.
    flipped[30 + 5 + 3] ^= 0x01;
    testsupport::writeFile(testsupport::testRoot() / "flip.zip", flipped);
    ZipArchive* archive = engine.OpenArchive((testsupport::testRoot() / "flip.zip").c_str(), "r");
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(entryText(engine, archive, 0), "<unreadable>");
    EXPECT_EQ(entryText(engine, archive, 1), "bbbb");
    engine.CloseArchive(archive);

    // The replaced byte leaves the stored length at 4, so the sizes agree and only the CRC-32 can
    // reveal the change. Extraction to a file must report it just as a read into memory does.
    std::string shortStored = foreignArchive({simpleEntry("b.txt", "bbbb")});
    const std::size_t storedBytes = shortStored.find("bbbb");
    shortStored[storedBytes + 2] = 'X';
    testsupport::writeFile(testsupport::testRoot() / "crc.zip", shortStored);
    archive = engine.OpenArchive((testsupport::testRoot() / "crc.zip").c_str(), "r");
    ASSERT_NE(archive, nullptr);
    CZipTempDir temp(&engine, archive);
    std::string path;
    EXPECT_FALSE(temp.GetZipFileTemp(0, path));
    engine.CloseArchive(archive);
}

// A stated size is judged when the archive is opened, before data is read. A size that is possible
// but untrue passes that check, and must then fail during reading without a buffer of that size
// being allocated.
TEST(ZlibEngine, RefusesSizesTheDataCannotHave) {
    ZlibEngineEx engine;
    constexpr std::uint32_t k4GiB = 0xFFFFFFFF;
    const std::string zeros(1 << 20, '\0');  // deflates close to the format's ratio limit
    const std::string good =
        foreignArchive({simpleEntry("z.bin", zeros, true), simpleEntry("b.txt", "bbbb")});
    const std::uint32_t compressed = u32(good, 18);
    // Makes sure the sample really is near the limit: 1048576 zeros must deflate to at most 1048
    // bytes. Otherwise the rows built from 1032 * compressed would not test the boundary.
    ASSERT_GT(zeros.size(), 1000u * compressed);
    ASSERT_TRUE(opens(engine, good));

    struct Case {
        const char* what;
        bool deflated;
        std::uint32_t statedSize;
        std::uint16_t method, flags;
        bool opens;
    };
    const Case cases[] = {
        {"stored, sizes differ", false, k4GiB, 0, 0, false},
        {"stored, one byte more", false, 5, 0, 0, false},
        {"deflated, beyond 1032 per byte", true, 1032 * compressed + 1, 8, 0, false},
        {"deflated, at 1032 per byte", true, 1032 * compressed, 8, 0, true},
        // Encrypted entries carry their 12-byte header in the compressed size, and are judged
        // without it. Other methods have other ratios: the engine cannot decode them, but the
        // archive stays usable.
        {"stored, encrypted, sizes differ", false, k4GiB, 0, 1, false},
        {"stored, encrypted, stated as its data less the header", false, (1 << 20) - 12, 0, 1, true},
        {"other method", true, k4GiB, 12, 0, true},
    };
    for (const Case& c : cases) {
        std::string bytes =
            foreignArchive({simpleEntry("z.bin", zeros, c.deflated), simpleEntry("b.txt", "bbbb")});
        // `deflated` decides how the data is really stored, while these calls change what the
        // headers claim. The same value goes into both headers, so the two agree with each other
        // and a refusal comes from the value itself.
        patchFirstEntry(bytes, 22, 24, c.statedSize, 4);
        patchFirstEntry(bytes, 8, 10, c.method, 2);
        patchFirstEntry(bytes, 6, 8, c.flags, 2);
        ASSERT_EQ(opens(engine, bytes), c.opens) << c.what;
        if (!c.opens) continue;
        // What does open reads without taking the stated size up front.
        ZipArchive* archive = engine.OpenArchive((testsupport::testRoot() / "t.zip").c_str(), "r");
        std::vector<std::uint8_t> data;
        // Rows that open still cannot be read: the engine does not decode method 12, the encrypted
        // row has no password, and the row at 1032 per byte states more than the 1048576 bytes its
        // data inflates to.
        EXPECT_FALSE(engine.ReadWholeEntry(archive, 0, data)) << c.what;
        EXPECT_TRUE(data.empty());
        // One row states almost 4 GiB. A capacity of at most 2 MiB shows that the buffer followed
        // the data and was not reserved from the header.
        EXPECT_LE(data.capacity(), 2u << 20) << c.what;
        EXPECT_EQ(entryText(engine, archive, 1), "bbbb");
        engine.CloseArchive(archive);
    }

    // A true entry near the ratio limit reads whole, across many blocks.
    testsupport::writeFile(testsupport::testRoot() / "g.zip", good);
    ZipArchive* archive = engine.OpenArchive((testsupport::testRoot() / "g.zip").c_str(), "r");
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(entryText(engine, archive, 0), zeros);
    engine.CloseArchive(archive);
}

// Covers data that inflates past its header's claim. The bytes up to the stated size are still
// handed out, and the surplus is reported as damage, so a caller must wait for the final result
// before relying on what it has read.
TEST(ZlibEngine, NeverHandsOutMoreThanTheStatedSize) {
    ZlibEngineEx engine;
    const std::string zeros(1 << 20, '\0');
    struct Case {
        const char* what;
        bool deflated;
        std::uint16_t flags;
        std::uint32_t statedSize;
        bool intact;
    };
    const Case cases[] = {
        {"deflated, inflates far past its size", true, 0, 1000, false},
        {"deflated, one byte past its size", true, 0, (1 << 20) - 1, false},
        {"deflated, intact", true, 0, 1 << 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes =
            foreignArchive({simpleEntry("z.bin", zeros, c.deflated), simpleEntry("b.txt", "bbbb")});
        // Only the uncompressed size is falsified; the CRC-32 and the compressed data remain those
        // of the full 1 MiB of zeros.
        patchFirstEntry(bytes, 22, 24, c.statedSize, 4);
        patchFirstEntry(bytes, 6, 8, c.flags, 2);
        const auto path = testsupport::testRoot() / "stated.zip";
        testsupport::writeFile(path, bytes);
        ZipArchive* archive = engine.OpenArchive(path.c_str(), "r");
        ASSERT_NE(archive, nullptr);
        ASSERT_NE(engine.OpenEntry(archive, 0), nullptr);
        // Reads into a buffer larger than the data: nothing may land past the stated size.
        std::vector<std::uint8_t> buffer(2 << 20, 0xAB);
        std::size_t total = 0;
        int read = 0;
        // The loop ends on 0 or on -1, and `read` keeps that last value: 0 for a proper end of the
        // entry, -1 for damage.
        while ((read = engine.ReadEntry(buffer.data() + total, static_cast<int>(buffer.size() - total),
                                        archive)) > 0)
            total += static_cast<std::size_t>(read);
        EXPECT_EQ(read, c.intact ? 0 : -1);
        // With a stated size of 1000 the reads add up to exactly 1000 bytes before the -1. The
        // intact row yields the whole 1048576.
        EXPECT_EQ(total, c.intact ? zeros.size() : std::min<std::size_t>(c.statedSize, zeros.size()));
        // The data is all zeros and the buffer was filled with 0xAB, so a single byte written past
        // the stated size would show here. The index stays in range because the buffer is 2 MiB
        // and no row states more than 1 MiB.
        EXPECT_EQ(buffer[c.statedSize], 0xAB);
        engine.CloseEntry(archive);
        EXPECT_EQ(entryText(engine, archive, 1), "bbbb");
        engine.CloseArchive(archive);
    }
}

// Tests both sides of the limit: 256 bytes lose the name, 255 keep it. The long name must still be
// skipped in full, or the records after it would be read from the wrong position.
TEST(ZlibEngine, NamesLongerThan255BytesAreListedWithoutAName) {
    std::vector<ForeignEntry> entries = {simpleEntry("first.txt", "1"),
                                         simpleEntry(std::string(256, 'n'), "long"),
                                         simpleEntry(std::string(255, 'm'), "longest")};
    // Numbering starts at 3 to match the indexes, since three entries are already in the list.
    // Entry "e11" is therefore found at index 11, the last of 12.
    for (int i = 3; i < 12; ++i) {
        const std::string number = std::to_string(i);
        entries.push_back(simpleEntry(std::string("e").append(number), std::string("data ").append(number)));
    }
    const auto path = testsupport::testRoot() / "names.zip";
    testsupport::writeFile(path, foreignArchive(entries));
    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenArchive(path.c_str(), "r");
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(engine.GetEntryCount(archive), 12);
    EXPECT_STREQ(engine.GetEntryName(archive, 1), "");
    EXPECT_EQ(engine.GetEntryName(archive, 2), std::string(255, 'm'));
    // The entries after it are read from their own records, names and data intact.
    EXPECT_STREQ(engine.GetEntryName(archive, 3), "e3");
    EXPECT_EQ(engine.FindEntry(archive, "E11"), 11);
    EXPECT_EQ(entryText(engine, archive, 11), "data 11");
    EXPECT_EQ(entryText(engine, archive, 2), "longest");
    engine.CloseArchive(archive);
}

TEST(ZlibEngine, RefusesNamesWithAZeroByte) {
    ZlibEngineEx engine;
    // The explicit lengths 8 and 12 keep the zero byte and what follows it; built from the literal
    // alone, the strings would end at the zero. One name has it at the front and one near the end.
    for (const std::string& name : {std::string("\0ood.txt", 8), std::string("bundle.xml\0x", 12)}) {
        EXPECT_FALSE(opens(engine, foreignArchive({simpleEntry("", "empty name"), simpleEntry(name, "x")})))
            << name.size();
    }
    // An empty name is legal, and the same companion entry appears in the refused archives. This
    // shows that the zero byte, not the empty name, caused the refusals.
    EXPECT_TRUE(opens(engine, foreignArchive({simpleEntry("", "empty name"), simpleEntry("good.txt", "x")})));
}

// Covers parent steps with either slash, absolute, drive and share paths, empty components, a
// directory entry, and two names that differ only in case. Of such a pair both are refused, not
// just the second. The one accepted name mixes separators, and both become folder levels on disk.
TEST(ZipTempDir, ExtractsOnlyNamesThatStayInsideItsFolder) {
    const std::string path = engineArchive({
        {"../x", "1"},
        {"..\\x", "2"},
        {"/etc/x", "3"},
        {"C:\\x", "4"},
        {"\\\\server\\share\\x", "5"},
        {"a//b", "6"},
        {"dir/", "7"},
        {"Links\\sub/file.xml", "inside"},
        {"Dup.txt", "8"},
        {"dup.TXT", "9"},
    });
    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenArchive(path.c_str(), "r");
    ASSERT_NE(archive, nullptr);
    std::string folder;
    {
        CZipTempDir temp(&engine, archive);
        folder = temp.GetTempDir();
        ASSERT_FALSE(folder.empty());
        for (int i = 0; i < engine.GetEntryCount(archive); ++i) {
            std::string out;
            const bool inside = std::string(engine.GetEntryName(archive, i)) == "Links\\sub/file.xml";
            EXPECT_EQ(temp.GetZipFileTemp(i, out), inside) << engine.GetEntryName(archive, i);
            if (inside) {
                // The folder name already ends in a separator, so a relative path is appended
                // directly. The backslash in the entry's name has become a slash.
                EXPECT_EQ(out, folder + "Links/sub/file.xml");
                EXPECT_EQ(testsupport::readFile(out), "inside");
                // The mode of any new file (copies of a member keep it), not a private one.
                const mode_t mask = ::umask(022);
                ::umask(mask);
                // umask can be read only by setting it, hence the two calls above. With a mask of
                // 022 the file must have mode 0666 & ~022 = 0644.
                EXPECT_EQ(fs::status(out).permissions(), static_cast<fs::perms>(0666 & ~mask));
                // A second request reuses this object's own extraction.
                testsupport::writeFile(out, "changed");
                // The file was just overwritten with "changed". If the second request extracted
                // again, the text would be back to "inside".
                std::string again;
                EXPECT_TRUE(temp.GetZipFileTemp(i, again));
                EXPECT_EQ(again, out);
                EXPECT_EQ(testsupport::readFile(again), "changed");
            }
        }
        // Because the folder ends in a separator, the first parent_path only drops that separator
        // and the second yields the directory around it. That is where "../x" would have landed.
        EXPECT_FALSE(fs::exists(fs::path(folder).parent_path().parent_path() / "x"));
        EXPECT_FALSE(fs::exists(testsupport::testRoot() / "x"));
    }
    // The inner block has ended, so the object's destructor has run and must have removed the
    // folder with its files. The block also ends the object's use of the archive before the
    // archive is closed.
    EXPECT_FALSE(fs::exists(folder));
    engine.CloseArchive(archive);
}

// Entry names come from the archive and may contain format directives or line breaks. The log must
// show them quoted as plain text, so a name can neither act as a format string nor begin a log
// line of its own.
TEST(ZipTempDir, RefusedNamesAreLoggedAsText) {
    CVXLogger::Reset();  // a fresh logger, whatever earlier tests of this process did with it
    const auto logPath = testsupport::testRoot() / "zip.log";
    CVXLogger::InitLoggerWithLogFileName(logPath.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
    CVXLogger::GetLogger()->SetLogLevel(2);
    const std::string path = engineArchive({{"../x", "1"},
                                            {"%s%n/../y", "2"},
                                            {"../a\nWARN forged", "3"},
                                            {"Dup.txt", "4"},
                                            {"dup.TXT", "5"},
                                            {"fine.txt", "6"}});
    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenArchive(path.c_str(), "r");
    ASSERT_NE(archive, nullptr);
    {
        CZipTempDir temp(&engine, archive);
        std::string out;
        for (int i = 0; i < engine.GetEntryCount(archive); ++i) temp.GetZipFileTemp(i, out);
    }
    engine.CloseArchive(archive);
    CVXLogger::Destroy();
    const std::string log = testsupport::readFile(logPath);
    // The line feed must appear as the four characters \x0A, which is why the backslash is doubled
    // in the expected text. Both names of the case pair are expected, since both are refused.
    for (const char* refused :
         {"\"../x\"", "\"%s%n/../y\"", "\"../a\\x0AWARN forged\"", "\"Dup.txt\"", "\"dup.TXT\""})
        EXPECT_NE(log.find(std::string("refused entry ") + refused), std::string::npos) << refused << "\n"
                                                                                        << log;
    EXPECT_EQ(log.find("fine.txt"), std::string::npos) << log;
    EXPECT_EQ(log.find("\nWARN forged"), std::string::npos) << log;
}

// Each extraction used to fold every other name to look for case duplicates; the names are
// folded once per archive now, so a request costs the same in a large archive as in a small one.
TEST(ZipTempDir, NameChecksDoNotGrowWithTheArchive) {
    constexpr int kExtracted = 25;
    constexpr int kRounds = 20;
    // Processor time of 500 extraction requests (25 files, then the same again and again: later
    // rounds reuse the extracted files, so what remains is the check of the name).
    const auto requestTime = [&](int entryCount, const char* name) {
        std::vector<ForeignEntry> entries;
        for (int i = 0; i < entryCount; ++i)
            entries.push_back(simpleEntry("entry" + std::to_string(i) + ".txt", "x"));
        // The entry count must be at least kExtracted, or the step between extracted entries would
        // be 0, and at most 65535, because the end record's count has 16 bits. The counts used are
        // 600 and 60000.
        const auto path = testsupport::testRoot() / name;
        testsupport::writeFile(path, foreignArchive(entries));
        ZlibEngineEx engine;
        ZipArchive* archive = engine.OpenArchive(path.c_str(), "r");
        // The lambda returns a value, so ASSERT_NE, which returns nothing, cannot be used here.
        // The failure is recorded and the function leaves by hand.
        EXPECT_NE(archive, nullptr);
        if (!archive) return 0.0;
        double seconds = 0.0;
        {
            CZipTempDir temp(&engine, archive);
            const std::clock_t begin = std::clock();
            std::string out;
            for (int round = 0; round < kRounds; ++round) {
                for (int i = 0; i < kExtracted; ++i) {
                    // The requests are spread over the whole archive: every 24th entry of 600 and
                    // every 2400th of 60000. A cost that grew with an entry's position would
                    // therefore show as well.
                    EXPECT_TRUE(temp.GetZipFileTemp(i * (entryCount / kExtracted), out));
                    if (round == 0) {
                        EXPECT_EQ(testsupport::readFile(out), "x");
                    }
                }
            }
            // Measured inside the block, so removing the folder is not counted. Opening the
            // archive and constructing the folder object came before the clock was started.
            seconds = static_cast<double>(std::clock() - begin) / CLOCKS_PER_SEC;
        }
        engine.CloseArchive(archive);
        return seconds;
    };
    const double small = requestTime(600, "small.zip");
    const double large = requestTime(60000, "large.zip");
    // Folding every name per request made the large archive about a hundred times slower per
    // request; folding once per archive keeps the two close. Processor time, so that a busy
    // machine does not decide the outcome.
    EXPECT_LT(large, 5 * small + 0.1) << "small " << small << " s, large " << large << " s";
}

// Names are matched without regard to case. A replacement keeps the old entry's position but takes
// the new spelling, a name with no match is appended, and a removed entry closes the gap, so three
// entries become keep, OLD, added.
TEST(ZipTempDir, UpdateReplacesRemovesAndAppends) {
    const std::string path = engineArchive({{"keep.txt", "keep"}, {"old.txt", "old"}, {"gone.txt", "gone"}});
    const std::string replacement = writeSource("new-old.txt", "new");
    const std::string added = writeSource("added.txt", "added");
    const char* replaced[] = {"OLD.txt", "added.txt"};
    const char* files[] = {replacement.c_str(), added.c_str()};
    const char* removed[] = {"GONE.TXT"};
    ASSERT_TRUE(UpdateZipArchive(path.c_str(), 2, replaced, files, 1, removed));

    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenArchive(path.c_str(), "r");
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(engine.GetEntryCount(archive), 3);
    EXPECT_STREQ(engine.GetEntryName(archive, 0), "keep.txt");
    EXPECT_STREQ(engine.GetEntryName(archive, 1), "OLD.txt");
    EXPECT_STREQ(engine.GetEntryName(archive, 2), "added.txt");
    EXPECT_EQ(entryText(engine, archive, 0), "keep");
    EXPECT_EQ(entryText(engine, archive, 1), "new");
    EXPECT_EQ(entryText(engine, archive, 2), "added");
    engine.CloseArchive(archive);

    const std::string before = testsupport::readFile(path);
    const char* all[] = {"keep.txt", "old.txt", "added.txt"};
    // Removing every entry would leave nothing to write, and that counts as failure. The
    // comparison that follows shows the archive was left byte for byte as it was.
    EXPECT_FALSE(UpdateZipArchive(path.c_str(), 0, nullptr, nullptr, 3, all));
    EXPECT_EQ(testsupport::readFile(path), before);

    // An entry that cannot be extracted safely fails the update and leaves the archive.
    const std::string hostile = engineArchive({{"../evil", "x"}, {"fine.txt", "y"}}, "hostile.zip");
    const std::string hostileBefore = testsupport::readFile(hostile);
    const char* fine[] = {"fine.txt"};
    // The entry to be removed is harmless, but "../evil" would have to be carried over, and that
    // requires extracting it.
    EXPECT_FALSE(UpdateZipArchive(hostile.c_str(), 0, nullptr, nullptr, 1, fine));
    EXPECT_EQ(testsupport::readFile(hostile), hostileBefore);
}

// The loader reads from the entry that is currently open, so the caller opens it first and closes
// it afterwards, also after a failed parse. If it stayed open, the next OpenEntry would return
// null.
TEST(ZipXmlDoc, ParsesTheOpenEntry) {
    const std::string path = engineArchive({{"sign.xml", "<Sign>ABC</Sign>"}, {"bad.xml", "<a><b></a>"}});
    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenArchive(path.c_str(), "r");
    ASSERT_NE(archive, nullptr);

    CZipXmlDoc doc;
    ASSERT_NE(engine.OpenEntry(archive, 0), nullptr);
    EXPECT_EQ(doc.LoadFromEntry(&engine, archive), 0);
    engine.CloseEntry(archive);
    EXPECT_EQ(XMLDoc::GetNodeText(doc.GetDocumentElement()), "ABC");

    CZipXmlDoc bad;
    ASSERT_NE(engine.OpenEntry(archive, 1), nullptr);
    EXPECT_LT(bad.LoadFromEntry(&engine, archive), 0);
    engine.CloseEntry(archive);
    EXPECT_FALSE(bad.GetLastError().empty());

    // Starts at 7 so that the check for 0 proves the count was written. A stream without an engine
    // and archive must report that nothing was read and not leave the caller's old value in place.
    unsigned long read = 7;
    CZipStream detached(nullptr, nullptr);
    char buffer[4];
    EXPECT_EQ(detached.Read(buffer, sizeof buffer, &read), 1);
    EXPECT_EQ(read, 0u);
    engine.CloseArchive(archive);
}

TEST(ZipXmlDoc, WhiteSpaceOnlyTextIsDroppedOnRequest) {
    const std::string path =
        engineArchive({{"list.xml", "<List>\r\n  <Item>a</Item>\r\n  <Item>b</Item>\r\n</List>"}});
    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenArchive(path.c_str(), "r");
    ASSERT_NE(archive, nullptr);
    for (const bool keep : {true, false}) {
        CZipXmlDoc doc;
        // The entry is opened anew for each pass, because loading consumes its data and a second
        // load has to start from the beginning.
        ASSERT_NE(engine.OpenEntry(archive, 0), nullptr);
        EXPECT_EQ(doc.LoadFromEntry(&engine, archive, keep), 0);
        engine.CloseEntry(archive);
        // Kept, the children are text, Item, text, Item, text, which makes 5. Dropped, only the
        // two Item elements remain, and their own text is not affected.
        EXPECT_EQ(XMLDoc::GetChildNodes(doc.GetDocumentElement()).length(), keep ? 5u : 2u) << keep;
    }
    engine.CloseArchive(archive);
}

// A caller's source (read, seek and tell over its own handle) reads like a file and is left open.
TEST(ZlibEngine, ReadsThroughACallersSource) {
    const std::string path = engineArchive({{"a.txt", "alpha"}, {"b.txt", std::string(5000, 'b')}});
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    ZipByteSource source = ziptest::fileByteSource(stream);
    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenArchiveSource(source);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(engine.FindEntry(archive, "B.TXT"), 1);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(engine.ReadWholeEntry(archive, 1, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string(5000, 'b'));
    EXPECT_EQ(engine.CloseArchive(archive), 0);
    // A successful seek shows that CloseArchive left the stream alone. The test closes it only
    // now, because the engine reads through it for as long as the archive is open.
    EXPECT_EQ(std::fseek(stream, 0, SEEK_SET), 0);  // still open
    std::fclose(stream);

    // A source without callbacks is refused with null, so the engine must check them before
    // calling through them.
    EXPECT_EQ(engine.OpenArchiveSource(ZipByteSource{}), nullptr);
}

// Uses ReadBlockSizeNow because ReadBlockSize keeps its first value for the whole process and
// would not notice the changes. The default of 20480 applies when the value is absent, has the
// wrong type or is 0; the string "4096" is not converted.
TEST(ZlibEngine, BlockSizeComesFromSettings) {
    EXPECT_EQ(ZlibEngineEx::ReadBlockSizeNow(), 20480u);
    plat::reg::Key section;
    ASSERT_EQ(
        plat::reg::Key::root(plat::reg::Hive::CurrentUser)
            .create("Software\\Tessaly\\Orvik Tessaly\\Settings\\Ziputil", plat::reg::kAllAccess, section),
        plat::reg::kSuccess);
    section.setDword("BlockSize", 4096);
    EXPECT_EQ(ZlibEngineEx::ReadBlockSizeNow(), 4096u);
    section.setString("BlockSize", "4096");
    EXPECT_EQ(ZlibEngineEx::ReadBlockSizeNow(), 20480u);
    section.setDword("BlockSize", 0);
    EXPECT_EQ(ZlibEngineEx::ReadBlockSizeNow(), 20480u);
}

namespace {

// The package settings section, as the extraction guard reads it.
class PackageSection : public CKvoSettings {
public:
    const char* GetSectionKey() override { return "\\Settings\\Package"; }
};

// Text that deflate cannot shrink much: a pseudo-random letter stream.
std::string incompressible(std::size_t size) {
    // The seed is fixed, so every run gets the same text and the same compressed size. The
    // unsigned arithmetic wraps by definition, which the generator depends on.
    std::string text(size, ' ');
    std::uint32_t state = 12345;
    for (char& c : text) {
        state = state * 1103515245u + 12345u;
        // Takes the upper 16 bits, because the low bits of such a generator repeat in short cycles
        // that deflate could exploit. With 26 letters the text still shrinks somewhat, but by far
        // less than the 100 to 1 being tested.
        c = char('a' + (state >> 16) % 26);
    }
    return text;
}

}  // namespace

TEST(ZipTempDir, MembersStatingFarMoreThanTheirCompressedSizeOrTheLimitAreRefused) {
    // The settings key is shared by the whole process. It is saved here and put back at the end,
    // and the limits are written under a key of the test's own in between.
    const std::string previousKey = GetKvoSettingsKey();
    SetKvoSettingsKey("Software\\Tessaly\\ExtractionGuardTest");
    PackageSection settings;
    // Above 1 MiB a member may state at most 100 times its compressed size.
    settings.WriteInt("ExtractRatioFloorMB", 1);
    const std::string archive = engineArchive({{"small-zeros.bin", std::string(512 << 10, '\0')},
                                               {"zeros.bin", std::string(4 << 20, '\0')},
                                               {"text.txt", incompressible(2 << 20)},
                                               {"more-zeros.bin", std::string(3 << 20, '\0')}},
                                              "ratio.zip");
    struct Case {
        const char* name;
        bool allowed;
    };
    const Case cases[] = {
        {"small-zeros.bin", true},  // under the floor
        {"zeros.bin", false},       // 4 MiB from about 4 KiB
        {"text.txt", true},         // compresses little
        {"more-zeros.bin", false},  // the second refused member
    };
    {
        ZlibEngineEx engine;
        ZipArchive* zip = engine.OpenArchive(archive.c_str(), "r");
        ASSERT_NE(zip, nullptr);
        CZipTempDir dir(&engine, zip);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const int index = engine.FindEntry(zip, c.name);
            std::string path;
            // Extraction to a file and reading into memory must reach the same verdict for each
            // member. A refusal leaves neither a file in the folder nor bytes in the vector.
            EXPECT_EQ(dir.GetZipFileTemp(index, path), c.allowed);
            EXPECT_EQ(std::filesystem::exists(dir.GetTempDir() + c.name), c.allowed);
            std::vector<std::uint8_t> bytes;
            EXPECT_EQ(engine.ReadWholeEntry(zip, index, bytes), c.allowed);
            EXPECT_EQ(bytes.size(), c.allowed ? engine.GetEntrySize(zip, index) : 0u);
        }
        engine.CloseArchive(zip);
    }
    // All that one folder receives, and one member read whole, stay within the limit.
    settings.WriteInt("ExtractLimitMB", 2);
    // The floor is raised above every member's size, so the ratio rule no longer applies. From
    // here on only the 2 MiB limit can refuse something.
    settings.WriteInt("ExtractRatioFloorMB", 64);
    {
        // A new engine is needed because the limits are read once per engine; the one from the
        // previous block would keep the old values.
        ZlibEngineEx engine;
        ZipArchive* zip = engine.OpenArchive(archive.c_str(), "r");
        ASSERT_NE(zip, nullptr);
        CZipTempDir dir(&engine, zip);
        std::string path;
        EXPECT_TRUE(dir.GetZipFileTemp(engine.FindEntry(zip, "small-zeros.bin"), path));
        // 512 KiB and 2 MiB together are over 2 MiB; the text alone is not.
        EXPECT_FALSE(dir.GetZipFileTemp(engine.FindEntry(zip, "text.txt"), path));
        std::vector<std::uint8_t> bytes;
        // The text is exactly 2 MiB, so the limit itself is still allowed. What the folder already
        // received does not count against a read into memory, while the 3 MiB member is too large
        // on its own.
        EXPECT_TRUE(engine.ReadWholeEntry(zip, engine.FindEntry(zip, "text.txt"), bytes));
        EXPECT_FALSE(engine.ReadWholeEntry(zip, engine.FindEntry(zip, "more-zeros.bin"), bytes));
        engine.CloseArchive(zip);
    }
    settings.WriteString("ExtractLimitMB", nullptr);
    settings.WriteString("ExtractRatioFloorMB", nullptr);
    SetKvoSettingsKey(previousKey);
}

// Each extraction looked its new names up without regard to case, listing the folder twice:
// an exhibit of ten thousand pages took a minute. An extraction into a folder that already
// holds thousands of files costs what one into an empty folder does.
TEST(ZipTempDir, ExtractionsDoNotGrowWithTheFilesAlreadyExtracted) {
    constexpr int kFiles = 4000;
    constexpr int kTimed = 200;
    std::vector<ForeignEntry> entries;
    for (int i = 0; i < kFiles + kTimed; ++i)
        entries.push_back(simpleEntry("page" + std::to_string(i) + ".tif", "x"));
    const auto path = testsupport::testRoot() / "pages.zip";
    testsupport::writeFile(path, foreignArchive(entries));
    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenArchive(path.c_str(), "r");
    ASSERT_NE(archive, nullptr);
    // Times a run of consecutive entries starting at `from`. The caller supplies the folder
    // object, so the time to create and remove the folder stays out of the result.
    const auto extract = [&](CZipTempDir& temp, int from, int count) {
        const std::clock_t begin = std::clock();
        std::string out;
        for (int i = from; i < from + count; ++i) EXPECT_TRUE(temp.GetZipFileTemp(i, out)) << i;
        return static_cast<double>(std::clock() - begin) / CLOCKS_PER_SEC;
    };
    double early = 0, late = 0;
    {
        CZipTempDir fresh(&engine, archive);
        // The timed entries are 4000 to 4199, the same ones that are later extracted beside 4000
        // others. The work per entry is equal, and only the number of files already in the folder
        // differs.
        early = extract(fresh, kFiles, kTimed);
    }
    {
        CZipTempDir full(&engine, archive);
        extract(full, 0, kFiles);
        late = extract(full, kFiles, kTimed);
        std::string out;
        ASSERT_TRUE(full.GetZipFileTemp(kFiles + kTimed - 1, out));
        EXPECT_EQ(testsupport::readFile(out), "x");
        // The names have no folders in them, so the directory must hold exactly 4200 items. A
        // temporary file left behind by an extraction would raise the count.
        EXPECT_EQ(std::distance(fs::directory_iterator(full.GetTempDir()), fs::directory_iterator()),
                  kFiles + kTimed);
    }
    engine.CloseArchive(archive);
    EXPECT_LT(late, 5 * early + 0.1) << "into an empty folder " << early << " s, beside " << kFiles
                                     << " files " << late << " s";
}

namespace {

// Opens the bytes as an archive that may follow leading bytes; null when refused.
ZipArchive* openEmbedded(ZlibEngineEx& engine, const std::string& bytes, const char* file = "e.bin") {
    const auto path = testsupport::testRoot() / file;
    testsupport::writeFile(path, bytes);
    return engine.OpenEmbeddedArchive(path.c_str());
}

// The whole entry read through OpenEntry with a password; "<refused>" when it does not open.
std::string decryptedText(ZlibEngineEx& engine, ZipArchive* archive, int index, const char* password) {
    // Null covers a missing or wrong password as well as a bad index. A password given for an
    // unencrypted entry does no harm.
    if (!engine.OpenEntry(archive, index, password)) return "<refused>";
    std::string text;
    char buffer[7];  // small reads cross the cipher's state from one read to the next
    int read = 0;
    while ((read = engine.ReadEntry(buffer, sizeof buffer, archive)) > 0) text.append(buffer, read);
    engine.CloseEntry(archive);
    // Text collected before a failure is dropped, so a damaged entry never compares equal to the
    // part of it that was still readable.
    return read < 0 ? "<damaged>" : text;
}

}  // namespace

// The offsets inside the archive are left as if it began at byte 0, so each one is short by the
// length of the leading bytes. OpenEmbeddedArchive must work out that distance, while OpenArchive
// refuses such a file. The empty lead shows that an ordinary archive opens this way too.
TEST(ZlibEngine, ReadsAnArchiveAfterLeadingBytes) {
    const std::string zip = ziptest::MakeTestZip({{"one.txt", std::string(2000, '1')},
                                                  {"two.txt", "second", false},
                                                  {"three.txt", std::string(900, '3') + "x"}});
    const std::string header = "<Header><NumberOfFiles>3</NumberOfFiles></Header>\x1A";
    ZlibEngineEx engine;
    EXPECT_FALSE(opens(engine, header + zip));
    for (const std::string& lead : {std::string(), header, std::string(70000, 'h')}) {
        SCOPED_TRACE(lead.size());
        ZipArchive* archive = openEmbedded(engine, lead + zip);
        ASSERT_NE(archive, nullptr);
        ASSERT_EQ(engine.GetEntryCount(archive), 3);
        // The entries are read as 1, 2, 0, so each read must seek to its own record and cannot
        // depend on where the previous one stopped.
        EXPECT_EQ(entryText(engine, archive, 1), "second");
        EXPECT_EQ(entryText(engine, archive, 2), std::string(900, '3') + "x");
        EXPECT_EQ(entryText(engine, archive, 0), std::string(2000, '1'));
        engine.CloseArchive(archive);
    }

    // The directory's stated size must fit between the start of the file and the end record,
    // and the records must still be where the offsets say.
    std::string tooLarge = header + zip;
    // The directory's size is 12 bytes into the end record. Filled with 0x7F bytes it states about
    // 2 GiB, which would put the archive's start before the file's.
    const std::size_t sizeField = tooLarge.size() - 22 + 12;
    for (int i = 0; i < 4; ++i) tooLarge[sizeField + i] = '\x7F';
    EXPECT_EQ(openEmbedded(engine, tooLarge), nullptr);
    std::string shifted = header + zip;
    shifted.erase(header.size() + 5, 1);  // the first member's data one byte short
    ZipArchive* archive = openEmbedded(engine, shifted);
    // Either result is accepted. The start is derived from the end record, and with one byte gone
    // it falls one byte before the first local header, so the mismatch may be noticed on opening
    // or only when entry 0 is read.
    if (archive) {
        EXPECT_EQ(entryText(engine, archive, 0), "<unreadable>");
        engine.CloseArchive(archive);
    }
}

// Mixes encrypted and plain members in one archive, since encryption is a property of the entry. A
// missing or wrong password stops at OpenEntry, while altered data gets past it and is caught only
// at the end of reading.
TEST(ZlibEngine, DecryptsTraditionallyEncryptedEntries) {
    const std::string text = "Deposition of a witness, page one. " + std::string(500, 'w');
    const std::string zip = ziptest::MakeTestZip({
        {"plain.txt", "not secret", true},
        {"deflated.txt", text, true, "quarbish"},
        {"stored.txt", "stored secret", false, "quarbish"},
        {"descriptor.txt", text, true, "quarbish", true},
    });
    ZlibEngineEx engine;
    ZipArchive* archive = openEmbedded(engine, zip);
    ASSERT_NE(archive, nullptr);
    EXPECT_FALSE(engine.IsEntryEncrypted(archive, 0));
    EXPECT_TRUE(engine.IsEntryEncrypted(archive, 1));
    EXPECT_EQ(decryptedText(engine, archive, 0, nullptr), "not secret");
    EXPECT_EQ(decryptedText(engine, archive, 0, "quarbish"), "not secret");
    EXPECT_EQ(decryptedText(engine, archive, 1, "quarbish"), text);
    EXPECT_EQ(decryptedText(engine, archive, 2, "quarbish"), "stored secret");
    EXPECT_EQ(decryptedText(engine, archive, 3, "quarbish"), text);
    // No password or the wrong one: refused at the check byte, nothing handed out.
    EXPECT_EQ(decryptedText(engine, archive, 1, nullptr), "<refused>");
    // Differs from the right password only in the case of its last letter. The check is a single
    // byte, so some wrong passwords can pass it in general; the CRC-32 then has to catch them.
    EXPECT_EQ(decryptedText(engine, archive, 1, "quarbisH"), "<refused>");
    // ReadWholeEntry takes no password, so an encrypted entry cannot be read through it.
    EXPECT_EQ(entryText(engine, archive, 1), "<unreadable>");
    engine.CloseArchive(archive);

    // Damaged ciphertext decrypts to data whose CRC fails.
    std::string damaged = ziptest::MakeTestZip({{"s.txt", std::string(300, 's'), false, "quarbish"}});
    // Skips the 30-byte header, the 5-byte name and the 12-byte cipher header, then 100 bytes of
    // data. The cipher header holds the check byte and stays intact, so the entry opens and the
    // result is "<damaged>", not "<refused>".
    damaged[30 + 5 + 12 + 100] ^= 0x55;
    archive = openEmbedded(engine, damaged);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(decryptedText(engine, archive, 0, "quarbish"), "<damaged>");
    engine.CloseArchive(archive);
}

// The 12-byte cipher header counts towards the compressed size, so it must be subtracted before
// the sizes are compared, and a compressed size below 12 must be refused before the subtraction
// could wrap.
TEST(ZlibEngine, EncryptedEntriesKeepTheSizeChecks) {
    ZlibEngineEx engine;
    struct Row {
        const char* name;
        std::size_t compressedField;  // offset of the compressed size in the local header
        std::uint32_t compressed;
    } const rows[] = {
        {"shorter than the cipher header", 18, 11},
        {"stored sizes differ once the header is taken off", 18, 12 + 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string zip = ziptest::MakeTestZip({{"s.txt", "stored secret", false, "quarbish"}});
        // The text "stored secret" is 13 bytes, so the true compressed size is 25. A value of 11
        // cannot hold the cipher header, and 17 leaves 5 bytes where 13 are stated. The central
        // copy of the field lies 2 bytes further on.
        patchFirstEntry(zip, row.compressedField, row.compressedField + 2, row.compressed, 4);
        EXPECT_EQ(openEmbedded(engine, zip), nullptr);
    }
    // Strong encryption is not the traditional cipher: refused.
    std::string strong = ziptest::MakeTestZip({{"s.txt", "x", false, "quarbish"}});
    // 0x41 sets flag bit 0, encrypted, together with bit 6, strong encryption. Bit 0 alone would
    // be accepted, so the refusal comes from bit 6.
    patchFirstEntry(strong, 6, 8, 0x41, 2);
    EXPECT_EQ(openEmbedded(engine, strong), nullptr);
}
