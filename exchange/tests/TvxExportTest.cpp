/*
 * Exports small cases built on disk to TVX packages and checks what comes out: the XML header, the
 * marker byte, the archive members, the enciphered records and the error codes. The tests that
 * export add a transcript, exhibits and links through m_maker, call Load to save the bundle and
 * read it back, and then call Export, where an Outcome code of -1 counts as success. ReadPackage,
 * ReadArchive and Deciphered undo the packing step by step, while Rec and Base32Sha1 build the
 * expected values. The time zone is process-wide state, so the fixture sets it before each test
 * and removes it afterwards.
 */
#include <gtest/gtest.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "exchange/PubCaseExportTVX.h"
#include "exchange/tests/ExportTestSupport.h"
#include "foundation/crypto/BinData.h"
#include "foundation/crypto/Sha1.h"
#include "foundation/crypto/TzfcBlowfish.h"
#include "foundation/tzfc/TzfcIdent.h"
#include "foundation/zip/ZlibEngine.h"
#include "images/engine/ImageLibrary.h"

namespace fs = std::filesystem;
using namespace exchtest;

namespace {

// Maps each member name to its bytes. The map sorts by byte value, so upper-case names come before
// lower-case ones and the name lists expected below show sorted order, not the order in the
// archive. An archive that can't be opened gives an empty map, on which a later entries.at()
// throws and fails the test.
std::map<std::string, std::string> ReadArchive(const std::string& path) {
    std::map<std::string, std::string> entries;
    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenArchive(path.c_str(), "r");
    if (!archive) return entries;
    for (int i = 0; i < engine.GetEntryCount(archive); ++i) {
        std::vector<std::uint8_t> bytes;
        engine.ReadWholeEntry(archive, i, bytes);
        entries[engine.GetEntryName(archive, i)] = std::string(bytes.begin(), bytes.end());
    }
    engine.CloseArchive(archive);
    return entries;
}

// A package split into its header (up to and with "</TVXInfo>\n"), the byte after it and the
// archive, read back by the zip engine.
struct Package {
    std::string header;
    // Stays 0 when the end of the header isn't found or nothing follows it, so such a file can't
    // match the expected 0x1A.
    char marker = 0;
    std::map<std::string, std::string> entries;
};

// Needs a scratch path because the zip engine opens archives by file name: the bytes after the
// marker are copied there and read back as an archive of their own.
Package ReadPackage(const std::string& path, const std::string& scratch) {
    Package package;
    const std::string bytes = ReadFileBytes(path);
    const std::string end = "</TVXInfo>\n";
    const std::size_t at = bytes.find(end);
    if (at == std::string::npos || at + end.size() >= bytes.size()) return package;
    package.header = bytes.substr(0, at + end.size());
    package.marker = bytes[at + end.size()];
    // The stream is a temporary, so it is flushed and closed at the end of this statement; a named
    // stream still open here could leave ReadArchive with an incomplete file.
    std::ofstream(scratch, std::ios::binary) << bytes.substr(at + end.size() + 1);
    package.entries = ReadArchive(scratch);
    return package;
}

// Reverses EncipherEex: Base64 text to bytes, then Blowfish in place under the same Key(2) that
// the padding test enciphers with. The padding spaces are kept, so callers must compare with
// padded text.
std::string Deciphered(const std::string& eex) {
    CBinData data;
    data.SetString(eex.c_str());
    EXPECT_TRUE(data.DecodeBase64());
    std::string plain(reinterpret_cast<const char*>(data.GetData()),
                      static_cast<std::size_t>(data.GetLength()));
    TZFC::LBlowfish cipher;
    cipher.SetKey(SEexKeys::Defaults().Key(2), 8);
    cipher.Decipher(plain.data(), static_cast<int>(plain.size()));
    return plain;
}

// Gives the fingerprint expected in the header and in the first line of the eex content, worked
// out from the bytes unpacked from the archive. That ties both places to the PTF text really
// packed.
std::string Base32Sha1(const std::string& bytes) {
    TZFC::LSha1 sha;
    sha.Update(bytes.data(), bytes.size());
    std::uint8_t digest[20];
    sha.Final(digest);
    TZFC::LIdent ident;
    ident.Assign(digest, 20);
    return ident.ToBase32();
}

// Builds one exhibit record of five lines: opening, text, file name, an empty field and closing.
// The line ending is a parameter because transcript.exh uses CR LF while the enciphered content
// holds the same records with LF alone.
std::string Rec(const std::string& text, const std::string& name, const char* eol) {
    return std::string("\\{=e") + eol + "\\r=" + text + eol + "\\p=" + name + eol + "\\a=" + eol + "\\}=e" +
           eol;
}

class TvxExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartImageLibrary();
        // EST5 is five hours behind UTC with no daylight saving, so 19:05:09 UTC must appear as
        // 14:05:09 -0500 on whatever machine runs the test. The C library is told of the change by
        // tzset.
        setenv("TZ", "EST5", 1);
        tzset();
        m_maker = std::make_unique<BundleMaker>(testsupport::makeTempDir("tvx").string());
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }

    // A transcript whose lines end in punctuation and repeat in another letter case.
    std::string AddTranscript(bool media) {
        // The first page has five lines and the second has one. Pages are numbered from 5, yet the
        // links and video points below address them by index from 0, so a mix-up of number and
        // index would show.
        TranscriptSpec spec;
        spec.title = "Vesey";
        spec.media = media;
        spec.firstPageNumber = 5;
        spec.pages = {{{"Exhibit ONE.;"}, {"exhibit one"}, {"the  blue"}, {"   ledger"}, {"Q. Done?"}},
                      {{"A. Yes."}}};
        const std::string guid = m_maker->AddTranscript(spec);
        // Has to follow AddTranscript, since WriteVideo looks up the page layout remembered under
        // this GUID.
        if (media) m_maker->WriteVideo(guid, {{"Tape 1", "C:\\v\\tape1.mpg", 0, 5000, {{0, 0, 1000}}}});
        return guid;
    }

    // Call this after the last transcript or exhibit has been added, because m_bundle is read from
    // the saved file and doesn't see later additions. The ASSERT macros return only from this
    // helper, not from the test that calls it.
    void Load() {
        ASSERT_FALSE(m_maker->Save().empty());
        m_bundle = m_maker->Load();
        ASSERT_TRUE(m_bundle);
    }

    // Pass an exporter in `use` to query it after the run, as the first test does for its page
    // step; otherwise a local one is used and dropped. The fixed clock makes the creation date in
    // the header predictable.
    Outcome Export(const std::string& tx, const std::string& target, CPubCaseExportTVX* use = nullptr,
                   CaseExportProgressFn progress = nullptr) {
        CPubCaseExportTVX own;
        CPubCaseExportTVX& exporter = use ? *use : own;
        exporter.SetClock([] { return static_cast<std::time_t>(1299179109); });  // 2011-03-03 19:05:09 UTC
        exporter.SetProgressCallback(progress, this);
        return Capture([&] { exporter.Export(target.c_str(), m_bundle.get(), CContentId(0, tx)); });
    }

    std::string Scratch(const char* name) { return m_maker->Folder() + "/" + name; }

    std::unique_ptr<BundleMaker> m_maker;
    std::unique_ptr<CPubBundle> m_bundle;
};

TEST_F(TvxExportTest, PackageReadsBackWithHeaderArchiveAndExhibitReferences) {
    const std::string tx = AddTranscript(true);
    // The trailing space and the capitals of this name are gone in the packed letter.pdf, whereas
    // Photo and Memo keep their case and gain an extension.
    const std::string letter = m_maker->AddExhibit({"Letter.PDF ", ExhibitKind::Pdf});
    const std::string photo = m_maker->AddExhibit({"Photo", ExhibitKind::Tiff});
    const std::string memo = m_maker->AddExhibit({"Memo", ExhibitKind::Native});
    // Pages count from 0 and lines from 1, and the end position is one more than the length of the
    // line: "Exhibit ONE.;" has 13 characters and ends at 14. The second link marks the first text
    // in another case, and the memo marks the same lines as the third link, so four links leave
    // two records.
    m_maker->WriteLinks(tx, {{letter, 0, 1, 0, 0, 1, 14, "a"},
                             {photo, 0, 2, 0, 0, 2, 12, "b"},
                             {photo, 0, 3, 0, 0, 4, 10, "c"},
                             {memo, 0, 3, 0, 0, 4, 10, "d"}});
    Load();
    const std::string target = Scratch("vesey.tvx");
    CPubCaseExportTVX exporter;
    ASSERT_EQ(Export(tx, target, &exporter).code, -1);

    const Package package = ReadPackage(target, Scratch("zip.bin"));
    EXPECT_EQ(package.marker, '\x1A');
    std::vector<std::string> names;
    for (const auto& [name, bytes] : package.entries) names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Memo.txt", "Photo.tif", "letter.pdf", "scriv.ptx", "transcript.eex",
                                        "transcript.exh", "transcript.ptf", "transcript.vid"}));

    // The header to the byte: the local time of the clock with its zone, the entry count and
    // the fingerprint of the packed PTF text.
    const std::string& ptf = package.entries.at("transcript.ptf");
    // Taken from the unpacked text because the header must carry the fingerprint of exactly these
    // bytes. The count of 8 expected below is the four members of a plain transcript, the video
    // file and three exhibits.
    const std::string print = Base32Sha1(ptf);
    EXPECT_EQ(package.header,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<TVXInfo>\n  <Version>1.1</Version>\n"
              "  <CreationDate>14:05:09 2011/03/03 -0500</CreationDate>\n"
              "  <NumberOfFiles>8</NumberOfFiles>\n"
              "  <NumberOfScannedPages>0</NumberOfScannedPages>  <FingerPrint>" +
                  print + "</FingerPrint>\n  <Note/>\n</TVXInfo>\n");
    EXPECT_FALSE(print.empty());

    // The packed PTF is the PTF exporter's file of the same transcript; scriv.ptx the
    // transcript file itself.
    CPubCaseExportPTF ptfExporter;
    ptfExporter.Export(Scratch("same.ptf").c_str(), m_bundle.get(), CContentId(0, tx));
    EXPECT_EQ(ptf, ReadFileBytes(Scratch("same.ptf")));
    EXPECT_EQ(package.entries.at("scriv.ptx"),
              ReadFileBytes(m_maker->Folder() + "/Transcripts/" + tx + ".ptx"));
    EXPECT_EQ(package.entries.at("letter.pdf").rfind("%PDF-1.4", 0), 0u);

    // One record per new text: punctuation stripped, the repeat in another case left out
    // (also for another exhibit), a text over two lines collapsed.
    const std::string records =
        Rec("Exhibit ONE", "letter.pdf", "\r\n") + Rec("the blue ledger", "Photo.tif", "\r\n");
    EXPECT_EQ(package.entries.at("transcript.exh"), records);
    // The enciphered content starts with a fingerprint line and a version line, which
    // transcript.exh doesn't have, and then repeats the records with LF endings.
    const std::string content = "\\f=" + print + "\n\\v=1.0\n" + Rec("Exhibit ONE", "letter.pdf", "\n") +
                                Rec("the blue ledger", "Photo.tif", "\n");
    std::string padded = content;
    // Rounds up to whole 8-byte Blowfish blocks: 41 bytes give (41 + 7) / 8 * 8 = 48, while 40
    // stay 40.
    padded.resize((content.size() + 7) / 8 * 8, ' ');
    EXPECT_EQ(Deciphered(package.entries.at("transcript.eex")), padded);
    EXPECT_EQ(exporter.GetPageStep(), 26.0f / 3);  // 80 / 3 exhibits = 26, over three pages
    EXPECT_FALSE(fs::exists(target + ".tmp"));
}

TEST_F(TvxExportTest, MembersCarryTheirFilesTimes) {
    if (!fs::exists("/usr/bin/zipinfo")) GTEST_SKIP() << "zipinfo is not installed (package unzip)";
    const std::string tx = AddTranscript(false);
    const std::string memo = m_maker->AddExhibit({"Memo", ExhibitKind::Native});
    m_maker->WriteLinks(tx, {{memo, 0, 3, 0, 0, 4, 10, "d"}});
    Load();
    // The transcript file was last written on 1 June 2019, 10:20:30 local time.
    std::tm written{};
    written.tm_year = 119;
    written.tm_mon = 5;
    written.tm_mday = 1;
    written.tm_hour = 10;
    written.tm_min = 20;
    // An even second survives the DOS time field of a ZIP member, which counts in steps of two
    // seconds.
    written.tm_sec = 30;
    written.tm_isdst = -1;
    const utimbuf stamp{std::mktime(&written), std::mktime(&written)};
    // Stamped before the export, so that scriv.ptx can only show this date if the exporter carries
    // over the time of the source file.
    ASSERT_EQ(utime((m_maker->Folder() + "/Transcripts/" + tx + ".ptx").c_str(), &stamp), 0);
    const std::string target = Scratch("vesey.tvx");
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(Export(tx, target).code, -1);

    // unzip reads the archive after the header and lists each member with its file's time: the
    // copied transcript with the transcript's, the files the export wrote with the time they
    // were written (not one fixed date for all).
    const std::map<std::string, std::string> times = ZipInfoTimes(target);
    // The four members of a transcript without video, plus Memo.txt.
    ASSERT_EQ(times.size(), 5u);
    EXPECT_EQ(times.at("scriv.ptx"), "20190601.102030");
    char today[16];
    std::tm local{};
    localtime_r(&before, &local);
    // Only the day is compared, as the exact second at which the export writes its files isn't
    // known here.
    std::strftime(today, sizeof today, "%Y%m%d", &local);
    for (const char* member : {"transcript.ptf", "transcript.exh", "transcript.eex", "Memo.txt"})
        EXPECT_EQ(times.at(member).substr(0, 8), today) << member;
}

TEST_F(TvxExportTest, WithoutExhibitsFourEntriesAndOneEmptyRecord) {
    const std::string tx = AddTranscript(false);
    Load();
    const std::string target = Scratch("plain.tvx");
    ASSERT_EQ(Export(tx, target).code, -1);
    const Package package = ReadPackage(target, Scratch("zip.bin"));
    std::vector<std::string> names;
    for (const auto& [name, bytes] : package.entries) names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"scriv.ptx", "transcript.eex", "transcript.exh", "transcript.ptf"}));
    EXPECT_NE(package.header.find("<NumberOfFiles>4</NumberOfFiles>"), std::string::npos);
    // With no links there is still one record, its text and file name both empty, rather than an
    // empty file.
    EXPECT_EQ(package.entries.at("transcript.exh"), Rec("", "", "\r\n"));
}

TEST_F(TvxExportTest, EexContentIsPaddedToSixteenAndWholeBlocks) {
    // Each expected length is the content rounded up to a multiple of 8: 10 gives 16 and 17 gives
    // 24, while 16 and 24 stay as they are and gain no extra block.
    for (const auto& [content, length] :
         std::vector<std::pair<std::string, std::size_t>>{{"0123456789", 16},
                                                          {std::string(16, 'x'), 16},
                                                          {std::string(17, 'y'), 24},
                                                          {std::string(24, 'z'), 24}}) {
        const std::string eex = CPubCaseExportTVX::EncipherEex(content, SEexKeys::Defaults().Key(2));
        // The Base64 text must be one unbroken line.
        EXPECT_EQ(eex.find_first_of("\r\n"), std::string::npos);
        const std::string plain = Deciphered(eex);
        ASSERT_EQ(plain.size(), length) << content;
        EXPECT_EQ(plain, content + std::string(length - content.size(), ' '));
    }
}

TEST_F(TvxExportTest, TwoExhibitsOfOneNameGiveTwoFilesAndAFailedOneIsNamed) {
    const std::string tx = AddTranscript(false);
    const std::string first = m_maker->AddExhibit({"Photo", ExhibitKind::Tiff});
    // Differs from the first name only in case. Names are compared without regard to case, so this
    // exhibit is packed as PHOTO-2.tif and its record must point to that name.
    const std::string second = m_maker->AddExhibit({"PHOTO", ExhibitKind::Tiff});
    const std::string broken = m_maker->AddExhibit({"Broken", ExhibitKind::Native});
    m_maker->WriteLinks(
        tx,
        {{first, 0, 1, 0, 0, 1, 14, "a"}, {second, 0, 3, 0, 0, 4, 10, "b"}, {broken, 0, 5, 0, 0, 5, 9, "c"}});
    Load();
    // Overwritten only now because AddExhibit records an exhibit only if its file was written
    // properly. The bundle therefore lists the exhibit, and the failure first appears during the
    // export.
    std::ofstream(m_maker->Folder() + "/Exhibits/" + broken + ".pex", std::ios::binary) << "not a package";
    const std::string target = Scratch("dup.tvx");
    const Outcome outcome = Export(tx, target);
    // The error is reported although the package was written, so this code alone doesn't mean that
    // there is no output.
    EXPECT_EQ(outcome.code, CCaseExportException::kFileError);
    EXPECT_NE(outcome.details.find("Broken"), std::string::npos) << outcome.details;

    // The package is written with the others; the failed exhibit has neither file nor record.
    const Package package = ReadPackage(target, Scratch("zip.bin"));
    EXPECT_TRUE(package.entries.count("Photo.tif"));
    EXPECT_TRUE(package.entries.count("PHOTO-2.tif"));
    EXPECT_EQ(package.entries.at("transcript.exh"),
              Rec("Exhibit ONE", "Photo.tif", "\r\n") + Rec("the blue ledger", "PHOTO-2.tif", "\r\n"));
    EXPECT_EQ(package.entries.at("transcript.exh").find("Q. Done"), std::string::npos);
}

TEST_F(TvxExportTest, FailuresLeaveAnEarlierPackageIntact) {
    const std::string tx = AddTranscript(false);
    Load();
    // Missing target or transcript.
    EXPECT_EQ(Export(tx, "").code, CCaseExportException::kInvalidData);
    EXPECT_EQ(Export("no-such-transcript", Scratch("x.tvx")).code, CCaseExportException::kInvalidData);

    // A folder that does not exist: the file failure.
    EXPECT_EQ(Export(tx, Scratch("missing/x.tvx")).code, CCaseExportException::kFileError);

    // A cancel while the package is being finished keeps the earlier file.
    const std::string target = Scratch("kept.tvx");
    std::ofstream(target, std::ios::binary) << "earlier";
    // A non-zero return cancels the export. Looking for the prefix at position 0 lets the earlier
    // steps run, so the cancel comes only once the package itself is being written.
    auto cancelAtPackage = [](const char*, const char* message, int, void*) -> int {
        return std::string(message).rfind("Writing TVX file", 0) == 0 ? 1 : 0;
    };
    EXPECT_EQ(Export(tx, target, nullptr, cancelAtPackage).code, CCaseExportException::kUndetermined);
    EXPECT_EQ(ReadFileBytes(target), "earlier");
}

}  // namespace
