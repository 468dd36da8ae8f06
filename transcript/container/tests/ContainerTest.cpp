/*
 * Checks reading, recognising and copying transcript containers against files that a builder makes
 * from a known specification. A test builds the bytes in memory, may patch them at offsets taken
 * from the builder's layout, writes them to a temporary file and compares what the reader returns
 * with the specification. Plain, enciphered and program-wrapped containers are covered first, then
 * damaged ones, where the point is which step fails: the open, or the read of a single item.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/AuxDataStream.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/tests/AuxStreamBuilder.h"
#include "transcript/container/IndexLumpFile.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptFileChecks.h"
#include "transcript/container/TranscriptPassword.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

Bytes bytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The inner cast to an unsigned byte matters where char is signed: a byte of 0x80 or more would
// otherwise spread ones over the higher bits.
std::uint32_t get32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + static_cast<std::size_t>(i)]))
             << (8 * i);
    return v;
}

// Overwrites four bytes in place, so offsets taken from the layout of the original stay valid.
void put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// Three items for three cases: a short repetitive text, an empty item, and a long one of 73890
// bytes before coding (3000 lines of 21 characters plus 10890 digits). Tests refer to them by
// index, so keep their order.
txtest::ContainerSpec sampleSpec(const std::string& password = {}) {
    txtest::ContainerSpec spec;
    spec.password = password;
    spec.items.push_back({7, bytesOf("first item, first item, first item")});
    spec.items.push_back({8, {}});  // empty item
    std::string big;
    for (int i = 0; i < 3000; ++i) big += "line " + std::to_string(i) + " of a long page\n";
    spec.items.push_back({9, bytesOf(big)});
    spec.auxData = bytesOf("aux data record");
    return spec;
}

// Returns the full path, so that a test can place a copy's target in the same directory.
std::string writeTemp(const std::string& name, const std::string& bytes) {
    const fs::path path = testsupport::makeTempDir("containers") / name;
    testsupport::writeFile(path, bytes);
    return path.string();
}

// An ASSERT that fails in here ends this helper, not the test that called it. An item without data
// is expected to read successfully and give no value, not an empty vector.
void expectItemsOf(CIndexLumpFile& file, const txtest::ContainerSpec& spec) {
    for (std::uint32_t i = 0; i < spec.items.size(); ++i) {
        SCOPED_TRACE(i);
        std::optional<Bytes> data;
        std::uint32_t id = 0;
        ASSERT_TRUE(file.ReadItem(i, data, id));
        EXPECT_EQ(id, spec.items[i].id);
        if (spec.items[i].data.empty())
            EXPECT_FALSE(data.has_value());
        else
            EXPECT_TRUE(data && *data == spec.items[i].data);
    }
    // One past the directory reads as present but empty.
    std::optional<Bytes> data;
    // Starts at 1 so that the 0 expected below proves that ReadItem wrote it.
    std::uint32_t id = 1;
    EXPECT_TRUE(file.ReadItem(static_cast<std::uint32_t>(spec.items.size()), data, id));
    EXPECT_FALSE(data.has_value());
    EXPECT_EQ(id, 0u);
}

TEST(TranscriptContainer, PlainContainerHasShortTrailerAndReadsItsItems) {
    const txtest::ContainerSpec spec = sampleSpec();
    const std::string bytes = txtest::buildContainer(spec);
    const std::string path = writeTemp("plain.ptx", bytes);

    // The word 12 bytes from the end is the cipher marker and the last word the base offset; both
    // are 0 for a plain container with no program in front.
    EXPECT_EQ(get32(bytes, bytes.size() - 12), 0u);
    EXPECT_EQ(get32(bytes, bytes.size() - 4), 0u);
    EXPECT_TRUE(IsTranscriptFileIntact(path.c_str()));
    EXPECT_FALSE(IsEncryptedTranscriptFile(path.c_str()));

    CIndexLumpFile file;
    std::uint32_t count = 0;
    // A password for a plain file is accepted and has no effect.
    ASSERT_TRUE(file.Open(path.c_str(), count, "UNUSED"));
    EXPECT_EQ(count, 3u);
    EXPECT_FALSE(file.IsEnciphered());
    expectItemsOf(file, spec);

    // The body CRC covers the stored bytes up to the aux-data item.
    const txtest::ContainerLayout layout = txtest::layoutOf(bytes);
    EXPECT_EQ(file.GetAuxOffset(), layout.auxOffset);
    // The aux-data item starts on a cipher block boundary in the plain form too.
    EXPECT_EQ(layout.auxOffset % 8, 0u);
    // Computed with zlib, so the expected value does not depend on the program's own CRC code.
    const auto expected =
        static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), layout.auxOffset));
    EXPECT_EQ(file.GetBodyCrc(), expected);
}

// Without an aux-data item the body CRC has no end point, and 0 is reported for both values.
TEST(TranscriptContainer, ContainerWithoutAuxDataHasBodyCrcZero) {
    txtest::ContainerSpec spec = sampleSpec();
    spec.auxData.reset();
    CIndexLumpFile file;
    std::uint32_t count = 0;
    ASSERT_TRUE(file.Open(writeTemp("noaux.ptx", txtest::buildContainer(spec)).c_str(), count, nullptr));
    EXPECT_EQ(file.GetAuxOffset(), 0u);
    EXPECT_EQ(file.GetBodyCrc(), 0u);
}

TEST(TranscriptContainer, EncipheredContainerNeedsItsPassword) {
    const txtest::ContainerSpec spec = sampleSpec("SECRET42");
    const std::string bytes = txtest::buildContainer(spec);
    const std::string path = writeTemp("secret.ptx", bytes);

    EXPECT_EQ(get32(bytes, bytes.size() - 12), kTranscriptCipherMarker);
    EXPECT_TRUE(IsEncryptedTranscriptFile(path.c_str()));
    EXPECT_TRUE(IsTranscriptFileIntact(path.c_str()));

    CIndexLumpFile file;
    std::uint32_t count = 0;
    // The same object goes on to a successful open below, so a refused open must leave it usable.
    EXPECT_FALSE(file.Open(path.c_str(), count, nullptr));
    EXPECT_FALSE(file.Open(path.c_str(), count, ""));
    ASSERT_TRUE(file.Open(path.c_str(), count, "SECRET42"));
    EXPECT_TRUE(file.IsEnciphered());
    expectItemsOf(file, spec);

    // Case matters in the key, not in the compare: only the stored form opens the block.
    EXPECT_TRUE(CheckTranscriptPassword(path.c_str(), "SECRET42"));
    EXPECT_FALSE(CheckTranscriptPassword(path.c_str(), "secret42"));
    EXPECT_FALSE(CheckTranscriptPassword(path.c_str(), "OTHER"));
}

// Pages are read through a window of bytes read ahead: items read forward, backward and
// scattered over a container several windows long each give their own bytes, plain and
// enciphered, and after the handle was closed too.
TEST(TranscriptContainer, ItemsReadInAnyOrderGiveTheirOwnBytes) {
    txtest::ContainerSpec spec;
    // A fixed seed gives the same text on every run, so a failure can be repeated. The letters are
    // close to random, which keeps coding from shrinking the items much.
    std::uint32_t seed = 12345;
    for (std::uint32_t item = 0; item < 90; ++item) {
        // Text that codes to a few kilobytes, the size of a page.
        std::string text;
        // Lengths run from 2000 to 7999: item 7 gets 2000 + 6979 % 6000 = 2979.
        const std::size_t length = 2000 + (item * 997) % 6000;
        while (text.size() < length) {
            seed = seed * 1103515245u + 12345u;
            // The letter comes from the upper bits because the low bits of such a generator repeat
            // after a short period.
            text += static_cast<char>('a' + (seed >> 16) % 26);
            if ((seed >> 8) % 7 == 0) text += ' ';
        }
        // Item 40 is empty, so the reads also pass an item without data in the middle of the file.
        spec.items.push_back({100 + item, item == 40 ? Bytes{} : bytesOf(text)});
    }
    spec.auxData = bytesOf("aux");
    for (const std::string password : {"", "KEY"}) {
        SCOPED_TRACE(password.empty() ? "plain" : "enciphered");
        txtest::ContainerSpec withPassword = spec;
        withPassword.password = password;
        const std::string bytes = txtest::buildContainer(withPassword);
        // Guards the premise of the test: a container below 262144 bytes would not make the reads
        // move over enough of the file.
        ASSERT_GT(bytes.size(), 4u * 64 * 1024);
        CIndexLumpFile file;
        std::uint32_t count = 0;
        ASSERT_TRUE(file.Open(writeTemp("pages.ptx", bytes).c_str(), count, password.c_str()));
        ASSERT_EQ(count, spec.items.size());
        std::vector<std::uint32_t> order;
        for (std::uint32_t i = 0; i < count; ++i) order.push_back(i);
        for (std::uint32_t i = count; i-- > 0;) order.push_back(i);
        // 37 and 90 have no common factor, so this pass visits every item once, in leaps: 0, 37,
        // 74, 21 and so on.
        for (std::uint32_t i = 0; i < count; ++i) order.push_back((i * 37) % count);
        for (std::size_t k = 0; k < order.size(); ++k) {
            const std::uint32_t i = order[k];
            SCOPED_TRACE("read " + std::to_string(k) + ", item " + std::to_string(i));
            // Read 95 falls in the backward pass, at item 84. It and the 174 reads after it must
            // work although the handle was closed.
            if (k == count + 5) file.CloseHandle();
            std::optional<Bytes> data;
            std::uint32_t id = 0;
            ASSERT_TRUE(file.ReadItem(i, data, id));
            EXPECT_EQ(id, spec.items[i].id);
            if (spec.items[i].data.empty())
                EXPECT_FALSE(data.has_value());
            else
                ASSERT_TRUE(data && *data == spec.items[i].data);
        }
    }
}

TEST(TranscriptContainer, ReadAtGivesPlainBytesAcrossCipherBlocks) {
    txtest::ContainerSpec plainSpec = sampleSpec();
    plainSpec.auxData.reset();
    txtest::ContainerSpec cipherSpec = plainSpec;
    cipherSpec.password = "KEY";
    // The plain build of the same items serves as the expected result: an offset means the same
    // byte in both forms.
    const std::string plainBytes = txtest::buildContainer(plainSpec);
    CIndexLumpFile file;
    std::uint32_t count = 0;
    ASSERT_TRUE(file.Open(writeTemp("c.ptx", txtest::buildContainer(cipherSpec)).c_str(), count, "KEY"));
    // With 8-byte blocks, {9, 3} stays inside one block, {13, 6} crosses from one into the next,
    // {16, 32} covers four whole blocks and {5, 1000} starts and ends inside blocks. The long read
    // ends 37 bytes before the end of the plain container.
    const struct {
        std::uint64_t offset;
        std::uint32_t count;
    } reads[] = {
        {9, 3}, {13, 6}, {16, 32}, {5, 1000}, {3, static_cast<std::uint32_t>(plainBytes.size() - 40)},
        {0, 8}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.offset);
        std::string got(r.count, '\0');
        ASSERT_EQ(file.ReadAt(r.offset, got.data(), r.count), r.count);
        EXPECT_EQ(got, plainBytes.substr(r.offset, r.count));
    }
    // A read past the end reports only what exists.
    std::string tail(64, '\0');
    // No exact count is expected, because the enciphered container does not end where the plain
    // one does.
    EXPECT_LT(file.ReadAt(plainBytes.size() - 8, tail.data(), 64), 64u);
}

TEST(TranscriptContainer, ExecutableWrapperIsRecognisedAndOpened) {
    const txtest::ContainerSpec spec = sampleSpec();
    // The names end in ".bin" so that recognition has to rest on the content. The module name is
    // accepted in either letter case, while another module name fails although the container
    // behind it is intact.
    const struct {
        const char* name;
        std::string stub;
        bool recognised;
    } cases[] = {
        {"pe.bin", txtest::peStub(), true},
        {"ne.bin", txtest::neStub("ENVELOPE"), true},
        {"ne-lower.bin", txtest::neStub("envelope"), true},
        {"ne-other.bin", txtest::neStub("SOMEPROG"), false},
        {"plain.bin", std::string(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        txtest::ContainerSpec wrapped = spec;
        wrapped.executableStub = c.stub;
        const std::string path = writeTemp(c.name, txtest::buildContainer(wrapped));
        EXPECT_EQ(CTXSessionMgr::IsExecutableContainer(path.c_str()), c.recognised);
    }

    // Under the ".exe" extension the base offset comes from the trailer.
    txtest::ContainerSpec wrapped = spec;
    wrapped.executableStub = txtest::peStub();
    // The upper-case extension checks that its letter case does not matter.
    const std::string exe = writeTemp("Setup.EXE", txtest::buildContainer(wrapped));
    CIndexLumpFile file;
    std::uint32_t count = 0;
    ASSERT_TRUE(file.Open(exe.c_str(), count, nullptr));
    expectItemsOf(file, spec);
}

TEST(TranscriptContainer, PlainCopyOfProgramFileGetsItsOwnTrailer) {
    txtest::ContainerSpec spec = sampleSpec();
    spec.executableStub = txtest::peStub();
    const std::string source = writeTemp("wrapped.exe", txtest::buildContainer(spec));
    const std::string target = (fs::path(source).parent_path() / "copy.ptx").string();

    // Starts as true, so the check below fails unless the call clears it.
    bool passwordNeeded = true;
    std::uint32_t aux = 0;
    std::string used = "unchanged";
    ASSERT_TRUE(CTXSessionMgr::WritePlainCopy(target.c_str(), source.c_str(), passwordNeeded, aux, nullptr,
                                              used, false));
    EXPECT_FALSE(passwordNeeded);
    const std::string copy = testsupport::readFile(target);
    // The expected offset is taken from the copy itself, which shows that the copy begins with the
    // container's header and not with the program.
    EXPECT_EQ(aux, txtest::layoutOf(copy).auxOffset);
    // The base is 0 now that no program comes first, and the intact test below passes only if the
    // CRC was computed anew over the copied bytes.
    EXPECT_EQ(get32(copy, copy.size() - 4), 0u);
    EXPECT_TRUE(IsTranscriptFileIntact(target.c_str()));

    CIndexLumpFile file;
    std::uint32_t count = 0;
    ASSERT_TRUE(file.Open(target.c_str(), count, nullptr));
    expectItemsOf(file, spec);
}

TEST(TranscriptContainer, PlainCopyDeciphersWithBuiltInOrGivenPassword) {
    // Enciphered with the built-in password and copied with none given, so the copy has to find
    // the password by itself and report it in `used`.
    txtest::ContainerSpec spec = sampleSpec(BuiltInTranscriptPassword());
    const std::string source = writeTemp("builtin.ptx", txtest::buildContainer(spec));
    spec.password.clear();
    const std::string plain = txtest::buildContainer(spec);
    const std::string target = (fs::path(source).parent_path() / "out.ptx").string();

    bool passwordNeeded = false;
    std::uint32_t aux = 0;
    std::string used;
    ASSERT_TRUE(CTXSessionMgr::WritePlainCopy(target.c_str(), source.c_str(), passwordNeeded, aux, nullptr,
                                              used, false));
    EXPECT_EQ(used, BuiltInTranscriptPassword());
    const std::string copy = testsupport::readFile(target);
    // Everything before the trailer is the plain body (the enciphered form pads with 'X').
    const std::uint32_t auxOffset = txtest::layoutOf(plain).auxOffset;
    EXPECT_EQ(aux, auxOffset);
    // The comparison ends where the directory starts; the bytes behind that point are not
    // compared.
    EXPECT_EQ(copy.substr(0, txtest::layoutOf(plain).dirOffset),
              plain.substr(0, txtest::layoutOf(plain).dirOffset));

    // A wrong password asks for the right one; a user-enciphered file without one does too.
    const std::string userFile = writeTemp("user.ptx", txtest::buildContainer(sampleSpec("MINE")));
    // The flag is false from the copy before, so the check for true shows that this call set it.
    EXPECT_FALSE(CTXSessionMgr::WritePlainCopy(target.c_str(), userFile.c_str(), passwordNeeded, aux, "WRONG",
                                               used, false));
    EXPECT_TRUE(passwordNeeded);
    EXPECT_FALSE(CTXSessionMgr::WritePlainCopy(target.c_str(), userFile.c_str(), passwordNeeded, aux, nullptr,
                                               used, false));
    EXPECT_TRUE(passwordNeeded);
    ASSERT_TRUE(CTXSessionMgr::WritePlainCopy(target.c_str(), userFile.c_str(), passwordNeeded, aux, "MINE",
                                              used, false));
    // The two refusals left the flag true, so a successful copy has to reset it.
    EXPECT_FALSE(passwordNeeded);
    EXPECT_EQ(used, "MINE");
}

// Damaged files must fail at open or at the item, never read out of bounds or allocate
// what a damaged count asks for.
TEST(TranscriptContainer, DamagedFilesFailCleanly) {
    txtest::ContainerSpec spec = sampleSpec();
    const std::string good = txtest::buildContainer(spec);
    const txtest::ContainerLayout layout = txtest::layoutOf(good);
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> openFails;
    openFails.push_back({"shorter than a trailer", good.substr(0, 10)});
    // Keeps the directory's count and 6 of the bytes after it, then puts the old trailer back. The
    // trailer can be read, so the open has to fail on the directory.
    openFails.push_back({"cut inside the directory", [&] {
                             std::string s = good.substr(0, layout.dirOffset + 10);
                             s.append(good.end() - 12, good.end());
                             return s;
                         }()});
    // Renews the CRC after the change, so that the patched word is the one thing wrong with the
    // file.
    auto patched = [&](std::size_t at, std::uint32_t value) {
        std::string s = good;
        put32(s, at, value);
        txtest::refreshCrc(s);
        return s;
    };
    openFails.push_back({"huge directory count", patched(layout.dirOffset, 0xFFFFFFFFu)});
    // 0x40000001 times the 4 bytes of an item offset is 0x100000004, which is 4 when cut to 32
    // bits. A check on the cut product would take the directory for a tiny one.
    openFails.push_back({"count that overflows when multiplied", patched(layout.dirOffset, 0x40000001u)});
    // The first word of a container holds the offset of its directory.
    openFails.push_back({"directory beyond the file", patched(0, 0x7FFFFFF0u)});
    // Offset 4 lies within the two header words, which take up bytes 0 to 7.
    openFails.push_back({"directory inside the header", patched(0, 4)});
    // The CRC need not be renewed here, as it does not cover the last eight bytes.
    openFails.push_back({"base offset beyond the file", [&] {
                             std::string s = good;
                             put32(s, s.size() - 4, 0x10000000u);
                             return s;
                         }()});
    for (const Case& c : openFails) {
        SCOPED_TRACE(c.name);
        // The ".exe" extension is needed because the base offset is taken from the trailer under
        // that name; the case with the damaged base relies on it. The position in the list keeps
        // the names apart.
        const std::string path =
            writeTemp(std::string("bad-") + std::to_string(&c - openFails.data()) + ".exe", c.bytes);
        CIndexLumpFile file;
        std::uint32_t count = 0;
        EXPECT_FALSE(file.Open(path.c_str(), count, nullptr));
    }

    // Item-level damage: an oversized size word, a size larger than the coded stream holds,
    // and flipped bits inside the coded stream.
    const struct {
        const char* name;
        std::uint32_t item;
        std::string bytes;
    } itemFails[] = {
        {"oversized item size", 2, patched(layout.itemOffsets[2], 0xFFFFFFF0u)},
        {"size beyond the coded stream", 0, patched(layout.itemOffsets[0], 5000)},
        {"next item starting inside this one's size word", 0,
         patched(layout.dirOffset + 4 + 8, layout.itemOffsets[0] + 2)},
    };
    for (const auto& c : itemFails) {
        SCOPED_TRACE(c.name);
        CIndexLumpFile file;
        std::uint32_t count = 0;
        // The open has to succeed: damage inside an item shows when that item is read.
        ASSERT_TRUE(file.Open(writeTemp("item.ptx", c.bytes).c_str(), count, nullptr));
        std::optional<Bytes> data;
        std::uint32_t id = 0;
        EXPECT_FALSE(file.ReadItem(c.item, data, id));
        EXPECT_FALSE(data.has_value());
    }
    for (std::uint32_t bit = 0; bit < 64; ++bit) {
        std::string s = good;
        // Skips the 4-byte size word and picks a byte among the next 200. For bit 6 that is 222 %
        // 200 = 22, so byte 26 of the item, with mask 0x40. 37 and 200 have no common factor, so
        // the 64 rounds hit 64 different bytes.
        const std::size_t at = layout.itemOffsets[2] + 4 + bit * 37 % 200;
        s[at] = static_cast<char>(s[at] ^ (1 << (bit % 8)));
        CIndexLumpFile file;
        std::uint32_t count = 0;
        // The CRC is not renewed, and still the open must succeed: it does not depend on the CRC.
        ASSERT_TRUE(file.Open(writeTemp("flip.ptx", s).c_str(), count, nullptr));
        std::optional<Bytes> data;
        std::uint32_t id = 0;
        // Either outcome is accepted, because a flipped bit can still give a stream that decodes.
        // If the read reports success, the length must be the true one.
        if (file.ReadItem(2, data, id)) {
            EXPECT_EQ(data->size(), spec.items[2].data.size());
        }
    }
}

// The directory is checked at open, each item when it is read: one damaged item offset, or a
// damaged aux-data offset, fails only its own read and every other page stays readable.
TEST(TranscriptContainer, ADamagedOffsetFailsOnlyItsOwnRead) {
    txtest::ContainerSpec spec = sampleSpec();
    // A well-formed aux stream is needed here, since the cases with an undamaged aux offset go on
    // to read it.
    spec.auxData = auxtest::buildStream(auxtest::StreamSpec{}, 8);
    const std::string good = txtest::buildContainer(spec);
    const txtest::ContainerLayout layout = txtest::layoutOf(good);
    auto patched = [&](std::size_t at, std::uint32_t value) {
        std::string s = good;
        put32(s, at, value);
        txtest::refreshCrc(s);
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
        int damagedItem;  // -1: the aux-data offset is the damaged one
    };
    // Item offsets follow the 4-byte count in the directory, 4 bytes apiece, so the third is at 4
    // + 8. The aux-data offset is the header word at 4.
    const std::vector<Case> cases = {
        {"first item past the directory", patched(layout.dirOffset + 4, layout.dirOffset + 2), 0},
        {"third item inside the header words", patched(layout.dirOffset + 4 + 8, 4), 2},
        {"aux item beyond the body", patched(4, static_cast<std::uint32_t>(good.size())), -1},
        {"aux item inside the directory", patched(4, layout.dirOffset + 4), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTXFile file(4);
        ASSERT_TRUE(file.Open(writeTemp("damaged.ptx", c.bytes).c_str(), nullptr));
        EXPECT_EQ(file.GetItemCount(), spec.items.size());
        for (std::uint32_t i = 0; i < spec.items.size(); ++i) {
            SCOPED_TRACE(i);
            std::optional<Bytes> data;
            std::uint32_t id = 0;
            const bool read = file.ReadItem(i, data, id);
            // The id must be right even for the item whose data cannot be read.
            EXPECT_EQ(id, spec.items[i].id);
            if (static_cast<int>(i) == c.damagedItem) {
                EXPECT_FALSE(read);
                continue;
            }
            ASSERT_TRUE(read);
            // The empty item gives no value, and value_or makes that equal to the empty vector of
            // the specification.
            EXPECT_EQ(data.value_or(Bytes{}), spec.items[i].data);
        }
        EXPECT_EQ(file.IsAuxItemInBody(), c.damagedItem != -1);
        if (c.damagedItem == -1) {
            // An aux offset outside the body is treated like a missing one, with body CRC 0.
            EXPECT_EQ(file.GetBodyCrc(), 0u);
        }
        CTXAuxData aux;
        std::uint16_t mark = 0;
        const int auxRead = CAuxDataReader(file, *CThemeManager::GetThemeMgr(0)).ReadAuxData(aux, mark, {});
        // The reader gives 1 when it has read the aux data and 0 when the offset is damaged; a
        // damaged page must not disturb it.
        EXPECT_EQ(auxRead, c.damagedItem == -1 ? 0 : 1);
        CThemeManager::DestroyThemeMgr(false);
    }
}

}  // namespace
