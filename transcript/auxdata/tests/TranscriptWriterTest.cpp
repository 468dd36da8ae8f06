/*
 * Tests the writing side of a transcript by making files and reading them back. Page content goes
 * through the body writer into a temporary body file, finalising turns that body plus an aux
 * record into the stored transcript, and the result is checked either byte by byte or through the
 * reader and the session manager. A body must be closed before it is finalised, because the path
 * is all that passes between the two steps. Finalising also writes into the aux record, so several
 * tests compare that record with what is read back. Later tests rewrite finished transcripts,
 * damaged ones included.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <vector>

#include "foundation/crypto/BlowfishClient.h"
#include "foundation/files/XErrHandler.h"
#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/AuxDataStream.h"
#include "transcript/auxdata/EncryptFile.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TXWriteFile.h"
#include "transcript/auxdata/tests/AuxStreamBuilder.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptFileChecks.h"
#include "transcript/tests/support/ContainerBuilder.h"
#include "transcript/tests/support/PageItemWriter.h"

namespace {

// Builds the word from its highest byte down, so F0 03 00 00 gives 0x3F0, which is 1008. The cast
// to an unsigned byte is needed because a signed char above 0x7F would otherwise spread ones over
// the upper bits. The caller must see to it that four bytes are there.
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// Gives the expected stored bytes independently of the file classes: each block of eight bytes is
// enciphered on its own, as two little-endian words. A tail shorter than eight bytes would stay
// plain, so callers pad to a multiple of eight first.
std::string Encipher(const std::string& plain, const char* key) {
    CBlowfishClient cipher;
    cipher.Initialize(key);
    std::string out = plain;
    for (std::size_t i = 0; i + 8 <= out.size(); i += 8) {
        std::uint32_t left = Le32(out, i), right = Le32(out, i + 4);
        cipher.Encipher(left, right);
        for (int k = 0; k < 4; ++k) {
            // The low byte goes first, the reverse of how Le32 read the word.
            out[i + k] = static_cast<char>(left >> (8 * k));
            out[i + 4 + k] = static_cast<char>(right >> (8 * k));
        }
    }
    return out;
}

// The second page opens with a line that has neither a question mark-up nor a speaker, so its
// class can only come from the page before it. The tests that count pages and lines rely on this
// shape.
std::vector<txtest::PageRecord> SamplePages() {
    std::vector<txtest::PageRecord> pages(2);
    pages[0].lines = {{1, "Q. Where were you on the night of the ninth?", ""},
                      {2, "A. At the depot.", ""},
                      {3, "MR. ABERNATHY: Objection.", "ABERNATHY"}};
    pages[0].header = "Page header";
    pages[1].lines = {{1, "continued answer", ""}, {2, "Q. And then?", ""}};
    pages[1].flags = 0x2;
    return pages;
}

// The page an import would build from the record's content.
CTranscriptPage MakePage(const txtest::PageRecord& record, std::uint32_t pageNumber) {
    std::vector<std::unique_ptr<CNumberedLine>> lines;
    for (const txtest::LineRecord& line : record.lines)
        lines.push_back(std::make_unique<CNumberedLine>(line.number, line.text, line.label));
    // The page takes over the lines; the vector here is empty of them afterwards.
    return CTranscriptPage(pageNumber, record.flags, std::move(lines), record.header, record.footer);
}

class TranscriptWriter : public ::testing::Test {
protected:
    // Runs after the locals of the test body are gone, so readers and writers made with themes()
    // do not outlive the manager they refer to.
    void TearDown() override { CThemeManager::DestroyThemeMgr(false); }
    CThemeManager& themes() { return *CThemeManager::GetThemeMgr(0); }

    // A body file of the given pages written by CTXWriteFile.
    std::string writeBody(const std::vector<txtest::PageRecord>& pages, std::uint32_t firstNumber = 1) {
        const std::string path = (testsupport::makeTempDir("body") / "body.tmp").string();
        CTXWriteFile writer;
        // EXPECT is used in these helpers because ASSERT returns without a value, which does not
        // compile in a function that returns a string.
        EXPECT_TRUE(writer.Create(path.c_str()));
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // Numbers run on from firstNumber: two pages starting at 5 become pages 5 and 6.
            CTranscriptPage page = MakePage(pages[i], firstNumber + static_cast<std::uint32_t>(i));
            // One writer takes the pages in order, since the classification of lines carries over
            // from one page to the next.
            EXPECT_TRUE(writer.WriteLump(page));
        }
        // The path is handed out only after closing, when the body is complete. With no pages at
        // all this still leaves a body that can be finalised.
        EXPECT_TRUE(writer.Close());
        return path;
    }

    // Finalises a body into a transcript with an aux record.
    std::string finalize(const std::string& body, CTXAuxData& aux, const std::string& name = "final.ptx") {
        const std::string path = (testsupport::makeTempDir("final") / name).string();
        CRawTXFile raw(themes());
        // The aux record is an output as well: afterwards it holds the body CRC and the password
        // in the form the file uses, and tests compare against both.
        EXPECT_TRUE(raw.FinalizeTranscript(body.c_str(), path.c_str(), {}, aux));
        return path;
    }

    // The stored bytes of a transcript finalised from a hand-made body file.
    std::string appendBody(const std::string& body, bool encipher, std::uint32_t& crc) {
        const std::string path = (testsupport::makeTempDir("append") / "out.bin").string();
        CTXAuxData aux;
        // The password is set in either case, so the plain test also shows that this flag alone
        // decides whether the body is enciphered. The key is in capitals already, which lets the
        // test encipher with the same text.
        aux.m_header.m_bEncrypted = encipher;
        aux.m_header.m_strPassword = "KEY";
        CRawTXFile raw(themes());
        EXPECT_TRUE(raw.FinalizeTranscript(body.c_str(), path.c_str(), {}, aux));
        crc = aux.m_dwBodyCrc;
        return testsupport::readFile(path);
    }
};

// 1001 bytes are one more than a multiple of eight, so seven filler bytes bring the body to 1008,
// where the aux data begins. The second header word, zero in the body file, must then hold 1008,
// while the first keeps its value.
TEST_F(TranscriptWriter, PlainBodyIsPaddedWithBlahblaAndAuxFollowsAtTheNextMultipleOfEight) {
    const auto folder = testsupport::makeTempDir("filler");
    std::string body(1001, 'b');
    // The explicit length keeps the zero bytes; without it the literal would end after its first
    // byte.
    body.replace(0, 8, std::string("\x10\x00\x00\x00\x00\x00\x00\x00", 8));
    testsupport::writeFile(folder / "body.tmp", body);
    std::uint32_t crc = 0;
    const std::string stored = appendBody((folder / "body.tmp").string(), false, crc);
    EXPECT_EQ(Le32(stored, 0), 0x10u);
    EXPECT_EQ(Le32(stored, 4), 1008u);
    EXPECT_EQ(stored.substr(1001, 7), "blahbla");
    // Bytes 8 to 1000 must come through untouched; only the second header word may change.
    EXPECT_EQ(stored.substr(8, 993), body.substr(8));
}

// The filler has to be added before enciphering, because the last block, from 1000 to 1007, holds
// one body byte and seven filler bytes.
TEST_F(TranscriptWriter, EncipheredBodyIsPaddedWithXBeforeItsLastBlock) {
    const auto folder = testsupport::makeTempDir("filler");
    std::string body(1001, 'b');
    body.replace(0, 8, std::string("\x10\x00\x00\x00\x00\x00\x00\x00", 8));
    testsupport::writeFile(folder / "body.tmp", body);
    std::uint32_t crc = 0;
    const std::string stored = appendBody((folder / "body.tmp").string(), true, crc);
    std::string plain = body;
    // The offset is put into the plain text first, as it lies in the first enciphered block: 0x3F0
    // is 3 * 256 + 240.
    plain.replace(4, 4, std::string("\xF0\x03\x00\x00", 4));  // aux offset 1008
    plain += "XXXXXXX";
    EXPECT_EQ(stored.substr(0, 1008), Encipher(plain, "KEY"));
}

// The body writer hands its bytes to the file in large pieces: a body of several pieces keeps
// every item, its id and its place (empty items among them), and a file that takes no more
// bytes makes the writing fail, never the closing succeed.
TEST_F(TranscriptWriter, BodyOfSeveralWritePiecesKeepsEveryItemAndReportsAFullDisk) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(41);
    std::vector<std::vector<std::uint8_t>> items(150);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Items 7, 57 and 107 stay empty.
        if (i % 50 == 7) continue;  // empty: recorded with offset 0
        // Each filled item has a length of its own, from 2500 to 2649 bytes, so items that changed
        // places would show.
        items[i].resize(2500 + i);
        for (auto& byte : items[i]) byte = static_cast<std::uint8_t>(rng());
    }
    const std::string body = (testsupport::makeTempDir("pieces") / "body.tmp").string();
    {
        CIndexLumpWriteFile writer;
        ASSERT_TRUE(writer.Create(body.c_str()));
        // Ids start at 1000 so that an id mistaken for an index cannot pass.
        for (std::size_t i = 0; i < items.size(); ++i)
            ASSERT_TRUE(
                writer.WriteLump(static_cast<std::uint32_t>(1000 + i), items[i].data(), items[i].size()));
        ASSERT_TRUE(writer.Close());
    }
    // The filled items add up to 378504 bytes, well over the 262144 asked for here; a smaller body
    // might not exercise more than one piece.
    ASSERT_GT(std::filesystem::file_size(body), 256u * 1024);
    CTXAuxData aux;
    const std::string path = finalize(body, aux);
    CTXFile file(16);
    ASSERT_TRUE(file.Open(path.c_str(), nullptr));
    ASSERT_EQ(file.GetItemCount(), items.size());
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        std::optional<std::vector<std::uint8_t>> item;
        std::uint32_t id = 0;
        ASSERT_TRUE(file.ReadItem(i, item, id));
        EXPECT_EQ(id, 1000 + i);
        // An empty item reads back as no value, which is different from a vector of length zero.
        if (items[i].empty())
            EXPECT_FALSE(item.has_value());
        else
            EXPECT_TRUE(item && *item == items[i]);
    }
    file.Close();

    // This device opens normally and refuses writes for lack of space. Where it does not exist the
    // test ends here, after the round trip above has been checked.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to stand for a full disk";
    CIndexLumpWriteFile full;
    ASSERT_TRUE(full.Create("/dev/full"));
    bool allWritten = true;
    // The first writes may still succeed while bytes are being gathered, so the loop goes on until
    // one fails. The items together are large enough to force bytes out to the device.
    for (std::size_t i = 0; i < items.size() && allWritten; ++i)
        allWritten = full.WriteLump(static_cast<std::uint32_t>(i), items[i].data(), items[i].size());
    EXPECT_FALSE(allWritten);
    // Closing must report the failure again, for a caller that looks only at the result of Close.
    EXPECT_FALSE(full.Close());
    // Leaves no error behind for the tests that read the error state later.
    XErrClearError();
}

// The pieces end at bytes 3, 10 and 30, none of them a block boundary, so the file has to carry an
// unfinished block from one write to the next.
TEST_F(TranscriptWriter, ChunkedWritesStoreTheSameBytesAsOneWrite) {
    const auto folder = testsupport::makeTempDir("chunks");
    std::string data(30, '\0');
    for (int i = 0; i < 30; ++i) data[i] = static_cast<char>('a' + i % 26);
    // The piece lengths must not add up to more than the 30 bytes of data, since the lambda does
    // not check them.
    auto writeWith = [&](const std::string& name, const std::vector<int>& pieces) {
        CEncryptFile file;
        file.SetKey("PIECES");
        EXPECT_TRUE(file.Open((folder / name).c_str(), XFILE_CREATE | XFILE_READWRITE));
        int at = 0;
        for (int piece : pieces) {
            EXPECT_TRUE(file.Write(data.data() + at, piece));
            at += piece;
        }
        EXPECT_TRUE(file.Flush());
        EXPECT_TRUE(file.Close());
        return testsupport::readFile(folder / name);
    };
    const std::string chunked = writeWith("chunked", {3, 7, 20});
    const std::string whole = writeWith("whole", {30});
    EXPECT_EQ(chunked.size(), 32u);
    // Equal files show that the split does not matter; the next check ties the common result to
    // the cipher itself, with two filler bytes bringing 30 to 32.
    EXPECT_EQ(chunked, whole);
    EXPECT_EQ(whole, Encipher(data + "XX", "PIECES"));
}

// Runs once plain and once with a password in small letters, because finalising turns the password
// into capitals and the reader then wants exactly that form.
TEST_F(TranscriptWriter, WrittenTranscriptOpensWithTheReader) {
    for (const char* password : {"", "sesame"}) {
        SCOPED_TRACE(password);
        CTXAuxData aux;
        aux.m_strTxTitle = "Deposition of Anselm Brightwater";
        aux.m_strWitness = "Anselm Brightwater";
        aux.m_header.m_bEncrypted = *password != 0;
        aux.m_header.m_strPassword = password;
        const std::string path = finalize(writeBody(SamplePages(), 5), aux);

        EXPECT_TRUE(IsTranscriptFileIntact(path.c_str()));
        EXPECT_EQ(IsEncryptedTranscriptFile(path.c_str()), *password != 0);
        const std::string stored = *password ? "SESAME" : "";
        EXPECT_EQ(aux.m_header.m_strPassword, stored);
        if (*password) {
            EXPECT_TRUE(CheckTranscriptPassword(path.c_str(), "SESAME"));
            // The check does not fold case, so the text first given to the writer no longer
            // matches.
            EXPECT_FALSE(CheckTranscriptPassword(path.c_str(), "sesame"));
        }

        CTXFile file(256);
        ASSERT_TRUE(file.Open(path.c_str(), *password ? "SESAME" : nullptr));
        ASSERT_EQ(file.GetPageCount(), 2);
        // The argument is an index from zero and the result the page's own number: index 1 of
        // pages 5 and 6 gives 6.
        EXPECT_EQ(file.GetPageNumber(1), 6u);
        CTranscriptPage* page = file.GetPage(0);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetHeader(), "Page header");
        CNumberedLine* line = page->GetFirstLine();
        EXPECT_EQ(line->GetText(), "Q. Where were you on the night of the ninth?");
        EXPECT_EQ(line->GetFlags(), 0x1003);
        EXPECT_EQ(line->GetNext()->GetNext()->GetFlags(), 0x2009);
        EXPECT_STREQ(line->GetNext()->GetNext()->GetLabel(), "ABERNATHY");
        // Each page taken with GetPage is given back before the pointer is used for the next one.
        file.ReleasePage(page);
        // The classification ran on across the page break.
        page = file.GetPage(1);
        // The low digit matches that of the last line of the previous page, 0x2009, though nothing
        // in this line's text would give it a class.
        EXPECT_EQ(page->GetFirstLine()->GetFlags(), 0x0009);
        EXPECT_EQ(page->GetPageFlags(), 0x2u);
        file.ReleasePage(page);

        EXPECT_EQ(file.GetBodyCrc(), aux.m_dwBodyCrc);
        CTXAuxData back;
        std::uint16_t mark = 0;
        ASSERT_EQ(CAuxDataReader(file, themes()).ReadAuxData(back, mark, {}), 1);
        // Finalising with default options stores the mark as 1.
        EXPECT_EQ(mark, 1);
        EXPECT_EQ(back.m_strTxTitle, aux.m_strTxTitle);
        EXPECT_EQ(back.m_dwBodyCrc, aux.m_dwBodyCrc);
        // The test did not set the page count or the last page; finalising filled them in from the
        // body. The last page is a page number, not an index.
        EXPECT_EQ(back.m_nPageCount, 2);
        EXPECT_EQ(back.m_nLastPage, 6u);
    }
}

// Follows one page from memory to its stored item and back without a file. The first line holds a
// line break, so three numbered lines make four physical ones.
TEST_F(TranscriptWriter, PageBuiltFromContentIsStoredAsTheReaderReadsIt) {
    txtest::PageRecord record;
    record.lines = {
        {1, "Q. Two lines\nin one", "10:02:11"}, {2, "A. Yes.", ""}, {300, "MR. LOWRY: Noted.", "LOWRY"}};
    record.header = "HEAD";
    record.footer = "FOOT";
    record.flags = TXPAGE_NO_LINE_NUMBERS;
    CTranscriptPage built = MakePage(record, 17);
    EXPECT_EQ(built.GetPageNumber(), 17u);
    EXPECT_EQ(built.GetPhysicalLineCount(), 4);
    EXPECT_EQ(built.GetLabelledLineCount(), 2);  // an empty label is none
    EXPECT_EQ(built.GetLongestLabel(), "10:02:11");
    EXPECT_EQ(built.GetFirstLine()->GetNext()->GetLabel(), nullptr);

    CTXWriteFile writer;
    // Must come before serialising: the flags compared below are the ones set here, and the item
    // has to carry them.
    writer.ClassifyPageLines(built);
    const std::vector<std::uint8_t> item = CTXWriteFile::SerializePage(built);
    bool hasFlags = false;
    // The page number is handed in again, as the caller of the reader knows it.
    auto back = CTranscriptPage::FromItem(item.data(), item.size(), 0, 17, hasFlags);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(hasFlags);
    EXPECT_EQ(back->GetHeader(), "HEAD");
    EXPECT_EQ(back->GetFooter(), "FOOT");
    EXPECT_EQ(back->GetPageFlags(), TXPAGE_NO_LINE_NUMBERS);
    EXPECT_EQ(back->GetPhysicalLineCount(), 4);
    EXPECT_EQ(back->GetLabelledLineCount(), 2);
    const CNumberedLine* want = built.GetFirstLine();
    // The loop runs while either list has a line, so a list that is too short fails the check
    // inside instead of ending the comparison early.
    for (const CNumberedLine* got = back->GetFirstLine(); got || want;
         got = got->GetNext(), want = want->GetNext()) {
        ASSERT_TRUE(got && want);
        // Only the low byte of a line number is stored: 300 comes back as 44.
        EXPECT_EQ(got->GetLineNumber(), want->GetLineNumber() & 0xFF);
        EXPECT_EQ(got->GetText(), want->GetText());
        EXPECT_EQ(got->GetFlags(), want->GetFlags());
        // A missing label is a null pointer, which EXPECT_STREQ holds to be different from an
        // empty text, so both sides are brought to empty first.
        EXPECT_STREQ(got->GetLabel() ? got->GetLabel() : "", want->GetLabel() ? want->GetLabel() : "");
    }
}

TEST_F(TranscriptWriter, SessionOpenedTranscriptGivesItsAuxDataThroughTheDocument) {
    for (const char* password : {"", "SESAME"}) {
        SCOPED_TRACE(password);
        CTXAuxData aux;
        aux.m_strTxTitle = "Deposition of Anselm Brightwater";
        aux.m_strWitness = "Anselm Brightwater";
        aux.m_strJobNumber = "JB-77";
        aux.m_guidTx = GUID{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
        aux.m_header.m_bEncrypted = *password != 0;
        aux.m_header.m_strPassword = password;
        const std::string path = finalize(writeBody(SamplePages(), 5), aux);

        CTXSessionMgr sessions;
        // The password is given in capitals from the start here, so the same text serves for
        // writing and opening.
        CTXFile* file = sessions.OpenSession(path.c_str(), *password ? password : nullptr);
        ASSERT_NE(file, nullptr);
        CTXAuxData back;
        std::uint16_t mark = 0;
        std::uint32_t version = 0;
        ASSERT_EQ(file->ReadAuxData(themes(), back, mark, {}, &version), 1);
        EXPECT_EQ(version, 22u);
        EXPECT_EQ(mark, 1);
        EXPECT_EQ(back.m_strWitness, "Anselm Brightwater");
        EXPECT_EQ(back.m_strJobNumber, "JB-77");
        EXPECT_EQ(back.m_dwBodyCrc, file->GetBodyCrc());
        EXPECT_EQ(back.m_nFirstPage, 5u);
        EXPECT_EQ(back.m_nLastPage, 6u);

        CTXAuxData header;
        ASSERT_EQ(file->ReadHeader(themes(), header), 1);
        EXPECT_EQ(header.m_strTxTitle, aux.m_strTxTitle);
        // A GUID is 16 bytes without padding, so comparing raw memory is exact.
        EXPECT_EQ(std::memcmp(&header.m_guidTx, &aux.m_guidTx, sizeof(GUID)), 0);
        EXPECT_TRUE(header.m_strJobNumber.empty());  // stored after the GUID

        CTXAuxData early;
        version = 0;
        // Only a positive result is asked for, and the version reported is that of the stored
        // stream, 22. The job number, which ReadHeader leaves out, is read here.
        EXPECT_GT(file->ReadAuxDataThroughPtxVersion11(themes(), early, mark, version), 0);
        EXPECT_EQ(version, 22u);
        EXPECT_EQ(early.m_strJobNumber, "JB-77");
        // The file came from the session manager and goes back to it; the test does not close it
        // itself.
        EXPECT_TRUE(sessions.CloseSession(file));
    }
}

// Fixes the byte layout of a line: number, a zero byte, text length low byte first, the text, a
// one-byte label length, then the label.
TEST_F(TranscriptWriter, LineRecordKeepsTheFirst255LabelBytesAndIsWhatThePageStores) {
    const std::string label(300, 'L');
    CNumberedLine line(263, "Q. Where?", label);
    const std::vector<std::uint8_t> record = line.Serialize();
    // Four bytes before the text and one for the label length make the 5; the text has 9 bytes and
    // the label is cut from 300 to 255, the most that one byte can count. That gives 269.
    ASSERT_EQ(record.size(), 9u + 255u + 5u);
    // 263 is 256 + 7, so 7 is stored, and the zero after it shows that the high part is dropped.
    EXPECT_EQ(record[0], 263 & 0xFF);
    EXPECT_EQ(record[1], 0);
    EXPECT_EQ(record[2], 9);
    EXPECT_EQ(record[3], 0);
    EXPECT_EQ(std::string(record.begin() + 4, record.begin() + 13), "Q. Where?");
    EXPECT_EQ(record[13], 255);
    EXPECT_EQ(std::string(record.begin() + 14, record.end()), label.substr(0, 255));

    // The page item is the line count, then the records of the lines in order.
    std::vector<std::unique_ptr<CNumberedLine>> lines;
    lines.push_back(std::make_unique<CNumberedLine>(1, "first", std::nullopt));
    lines.push_back(std::make_unique<CNumberedLine>(263, "Q. Where?", label));
    CTranscriptPage page(4, 0, std::move(lines), "", "");
    const std::vector<std::uint8_t> item = CTXWriteFile::SerializePage(page);
    const std::vector<std::uint8_t> first = page.GetFirstLine()->Serialize();
    ASSERT_EQ(first.size(), 5u + 5u);
    EXPECT_EQ(first.back(), 0);  // no label: length 0
    // Guards the two comparisons below against reading past the end. The item may be longer, as
    // more of the page can follow the lines.
    ASSERT_GE(item.size(), 2 + first.size() + record.size());
    // The two bytes skipped are the line count.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), item.begin() + 2));
    EXPECT_TRUE(std::equal(record.begin(), record.end(),
                           item.begin() + 2 + static_cast<std::ptrdiff_t>(first.size())));
}

TEST_F(TranscriptWriter, PaintingFieldsOfTheAuxDataSurviveTheWriter) {
    CTXAuxData aux;
    EXPECT_FALSE(aux.IsDraft());
    EXPECT_FALSE(aux.HasCustomWatermark());
    // -1 stands for no signature page chosen, so page index 0 remains usable as a value.
    EXPECT_EQ(aux.GetDefaultSignaturePage(), -1);
    aux.SetDraft(true);
    aux.SetElectronicSignatures(true);
    aux.SetCustomWatermark("CONFIDENTIAL", "3-5");
    aux.SetDefaultSignaturePage(1);
    // The count is set by hand and bounds the slots that GetPlacedPicture looks at; slot 0 gets
    // page -1 and so is stored but not placed.
    aux.m_nPictureCount = 2;
    aux.m_pictures[0].m_nPage = -1;
    aux.m_pictures[0].m_nState = 0;
    aux.m_pictures[0].m_tiff = {'I', 'I', 42, 0};  // a stored slot: any bytes keep it
    aux.m_pictures[1].m_tiff = {'I', 'I', 42, 0};
    aux.m_pictures[1].m_nPage = 1;
    aux.m_pictures[1].m_nLine = 3;
    aux.m_pictures[1].m_nColumn = 20;
    aux.m_pictures[1].m_nState = 0;
    aux.m_pictures[1].m_nWidth = 150;
    aux.m_pictures[1].m_nHeight = 50;
    const std::string path = finalize(writeBody(SamplePages()), aux);

    CTXSessionMgr sessions;
    CTXFile* file = sessions.OpenSession(path.c_str(), nullptr);
    ASSERT_NE(file, nullptr);
    CTXAuxData back;
    std::uint16_t mark = 0;
    // The version is an optional output, and null is accepted for it.
    ASSERT_EQ(file->ReadAuxData(themes(), back, mark, {}, nullptr), 1);
    EXPECT_TRUE(back.IsDraft());
    EXPECT_TRUE(back.HasElectronicSignatures());
    EXPECT_TRUE(back.HasCustomWatermark());
    EXPECT_EQ(back.GetWatermarkText(), "CONFIDENTIAL");
    EXPECT_EQ(back.GetWatermarkPageText(), "3-5");
    EXPECT_EQ(back.GetDefaultSignaturePage(), 1);
    EXPECT_EQ(back.GetPlacedPicture(0), nullptr);  // not placed
    ASSERT_NE(back.GetPlacedPicture(1), nullptr);
    EXPECT_EQ(back.GetPlacedPicture(1)->m_nLine, 3);
    EXPECT_EQ(back.GetPlacedPicture(1)->m_nColumn, 20);
    EXPECT_EQ(back.GetPlacedPicture(2), nullptr);  // beyond the count
    EXPECT_TRUE(sessions.CloseSession(file));

    // Taking back the draft mark and the watermark must leave the signature setting alone.
    back.SetDraft(false);
    back.ClearCustomWatermark();
    EXPECT_FALSE(back.IsDraft());
    EXPECT_FALSE(back.HasCustomWatermark());
    EXPECT_TRUE(back.HasElectronicSignatures());
}

// With no pages the body is 8 bytes of header words and a 4-byte entry count, so 4 filler bytes
// lead to the aux item at 16.
TEST_F(TranscriptWriter, EmptyPageListGivesHeaderWordsAnEmptyDirectoryAndTheAuxItem) {
    CTXAuxData aux;
    const std::string path = finalize(writeBody({}), aux);
    const std::string stored = testsupport::readFile(path);
    EXPECT_EQ(Le32(stored, 0), 8u);   // directory right after the header words
    EXPECT_EQ(Le32(stored, 4), 16u);  // 12 bytes of body padded to 16
    EXPECT_EQ(Le32(stored, 8), 0u);   // no entries
    EXPECT_EQ(stored.substr(12, 4), "blah");
    EXPECT_EQ(Le32(stored, 16), 22u);  // the aux item starts with its version
    EXPECT_EQ(Le32(stored, stored.size() - 12), 0u);
    CTXFile file(256);
    ASSERT_TRUE(file.Open(path.c_str(), nullptr));
    // A transcript without pages is valid and opens normally.
    EXPECT_EQ(file.GetPageCount(), 0);
}

TEST_F(TranscriptWriter, RewriteMakesAReadableCopyWithNewAuxData) {
    CTXAuxData aux;
    aux.m_strWitness = "Anselm Brightwater";
    aux.m_header.m_bEncrypted = 1;
    aux.m_header.m_strPassword = "LOCKED";
    const std::string source = finalize(writeBody(SamplePages()), aux);
    const std::string target = (testsupport::makeTempDir("copy") / "copy.ptx").string();
    CRawTXFile raw(themes());

    // Cleared first, so that the error name checked next comes from this call and not from an
    // earlier one.
    XErrClearError();
    CTXAuxData record;
    EXPECT_FALSE(raw.RewriteAuxData(source.c_str(), "WRONG", target.c_str(), record, {}));
    EXPECT_STREQ(XErrGetErrorName(), "INVALIDPWD");
    // The rejected password must not leak into the message.
    EXPECT_EQ(XErrGetHandler().GetErrorMessage().find("WRONG"), std::string::npos);

    XErrClearError();
    EXPECT_FALSE(raw.RewriteAuxData((source + ".missing").c_str(), nullptr, target.c_str(), record, {}));
    EXPECT_STREQ(XErrGetErrorName(), "NOOPENSOURCE");

    SRewriteOptions options;
    options.readSourceAuxData = true;
    // The same record and target served the two refused calls, which must not stand in the way of
    // this one.
    ASSERT_TRUE(raw.RewriteAuxData(source.c_str(), "LOCKED", target.c_str(), record, options));
    EXPECT_EQ(record.m_strWitness, "Anselm Brightwater");
    // The rewritten record remembers the CRC of the source body as the earlier one; the last check
    // of the test shows that it is stored too.
    EXPECT_EQ(record.m_dwEarlierBodyCrc, aux.m_dwBodyCrc);

    // The record read from the source carries no password: the copy is plain.
    EXPECT_FALSE(IsEncryptedTranscriptFile(target.c_str()));
    CTXFile copy(256);
    ASSERT_TRUE(copy.Open(target.c_str(), nullptr));
    EXPECT_EQ(copy.GetPageCount(), 2);
    CTXAuxData back;
    std::uint16_t mark = 0;
    ASSERT_EQ(CAuxDataReader(copy, themes()).ReadAuxData(back, mark, {}), 1);
    EXPECT_EQ(back.m_strWitness, "Anselm Brightwater");
    EXPECT_EQ(back.m_dwEarlierBodyCrc, aux.m_dwBodyCrc);
}

// The stored mark of the source survives a rewrite that reads its aux data, whichever it is.
TEST_F(TranscriptWriter, RewriteKeepsTheSourcesStoredMark) {
    // Default options store 1, so the false case is the one that tells a kept mark from a newly
    // made one.
    for (const bool sourceMark : {false, true}) {
        SCOPED_TRACE(sourceMark);
        CTXAuxData aux;
        const std::string source = (testsupport::makeTempDir("marked") / "marked.ptx").string();
        SFinalizeOptions finalizeOptions;
        finalizeOptions.writerMark = sourceMark;
        CRawTXFile raw(themes());
        // The path from writeBody is a temporary that lives until the whole call has returned, so
        // its c_str() stays valid.
        ASSERT_TRUE(
            raw.FinalizeTranscript(writeBody(SamplePages()).c_str(), source.c_str(), finalizeOptions, aux));

        const std::string target = (testsupport::makeTempDir("copy") / "copy.ptx").string();
        CTXAuxData record;
        SRewriteOptions options;
        options.readSourceAuxData = true;
        ASSERT_TRUE(raw.RewriteAuxData(source.c_str(), nullptr, target.c_str(), record, options));

        CTXFile copy(256);
        ASSERT_TRUE(copy.Open(target.c_str(), nullptr));
        CTXAuxData back;
        // 7 is neither possible result, so a mark that the reader left unset would fail.
        std::uint16_t mark = 7;
        ASSERT_EQ(CAuxDataReader(copy, themes()).ReadAuxData(back, mark, {}), 1);
        EXPECT_EQ(mark, sourceMark ? 1 : 0);
    }
}

// A rewrite that reads the source's aux data refuses a stream it cannot read whole, so that
// nothing of it is lost: the transcript, rewritten in place, stays as it was.
TEST_F(TranscriptWriter, RewriteRefusesADamagedAuxStreamAndLeavesTheFile) {
    auxtest::StreamSpec spec;
    spec.caseName = "Vesey v. Coldmere Freight";
    spec.jobNumber = "J-5521";
    spec.auxText2 = "kept after the objects";
    std::vector<std::uint8_t> cut = auxtest::buildStream(spec, 8);
    // Taking 20 bytes off the end makes the reading fail outright, unlike the unknown object,
    // which only ends it early.
    cut.resize(cut.size() - 20);
    auxtest::StreamSpec unknown = spec;
    unknown.objects = {{6, 0, "a later kind"}};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> stream;
        bool readInPart;  // the reading succeeds but ends early
    };
    const std::vector<Case> cases = {
        {"a stream cut inside a group", cut, false},
        {"an object of a kind not known", auxtest::buildStream(unknown, 22), true},
    };
    for (const auto& [name, stream, readInPart] : cases) {
        SCOPED_TRACE(name);
        txtest::ContainerSpec container;
        txtest::PageRecord page;
        page.lines = {{1, "Q. Good morning.", ""}};
        container.items.push_back({1, txtest::serializePage(page)});
        container.auxData = stream;
        const std::string path = (testsupport::makeTempDir("damaged") / "damaged.ptx").string();
        testsupport::writeFile(path, txtest::buildContainer(container));
        // Taken before the rewrite to compare every byte afterwards, as source and target are the
        // same path.
        const std::string before = testsupport::readFile(path);

        CRawTXFile raw(themes());
        SRewriteOptions options;
        options.readSourceAuxData = true;
        CTXAuxData record;
        EXPECT_FALSE(raw.RewriteAuxData(path.c_str(), nullptr, path.c_str(), record, options));
        EXPECT_EQ(testsupport::readFile(path), before);
        // Tells the two refusals apart: a failed reading leaves the flag clear, an incomplete one
        // sets it.
        EXPECT_EQ(record.m_bReadInPart, readInPart);
        // A record read in part is not written back without reading either.
        if (readInPart) {
            const std::string copy = path + ".copy";
            // Without the reading option the refusal can rest only on the flag left in the record
            // by the call above, and no target file may remain.
            EXPECT_FALSE(raw.RewriteAuxData(path.c_str(), nullptr, copy.c_str(), record, {}));
            EXPECT_FALSE(std::filesystem::exists(copy));
        }
    }
}

}  // namespace
