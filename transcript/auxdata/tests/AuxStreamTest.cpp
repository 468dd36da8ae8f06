/*
 * Checks that aux-data streams of different versions fill the right members of CTXAuxData and
 * leave the others at their defaults. Most tests take fullSpec, turn it into bytes with
 * buildStream, wrap these in a transcript file with writeTranscript and load it through read. The
 * rest cover prefix reads, a record written by BuildAuxDataStream and a print setup block on its
 * own. Distinct values in the spec make a reader that loses its place show up in a later
 * comparison. The theme manager is state shared between tests, so the fixture destroys it after
 * each one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "foundation/text/GuidText.h"
#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/AuxDataStream.h"
#include "transcript/auxdata/AuxStreamIO.h"
#include "transcript/auxdata/PrintSetupBlocks.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/tests/AuxStreamBuilder.h"
#include "transcript/container/TXFile.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace {

using auxtest::StreamSpec;
using ObjectSpecs = std::vector<auxtest::ObjectSpec>;

class AuxStream : public ::testing::Test {
protected:
    // Some tests change margins or header lines of the theme from GetNoTheme; without this the
    // next test could start from the changed theme.
    void TearDown() override { CThemeManager::DestroyThemeMgr(false); }

    CThemeManager& themes() { return *CThemeManager::GetThemeMgr(0); }

    // A one-page transcript whose aux item holds `stream`.
    std::string writeTranscript(const std::vector<std::uint8_t>& stream, const std::string& password = {}) {
        txtest::ContainerSpec spec;
        txtest::PageRecord page;
        page.lines = {{1, "Q. Good morning.", ""}};
        // The only page is stored as item 7, which is why the tests expect a page count of 1 and 7
        // as first and last page.
        spec.items.push_back({7, txtest::serializePage(page)});
        spec.auxData = stream;
        spec.password = password;
        const auto path = testsupport::makeTempDir("tx") / "aux.ptx";
        testsupport::writeFile(path, txtest::buildContainer(spec));
        return path.string();
    }

    // 1 on success, as ReadAuxData answers.
    int read(const std::string& path, CTXAuxData& aux, std::uint32_t* version = nullptr,
             const SAuxReadOptions& options = {}, const std::string& password = {}) {
        CTXFile file(256);
        // -1 keeps a file that did not open apart from the reader's own 0, so a malformed-stream
        // test expecting 0 cannot pass merely because the container was bad. An empty password is
        // passed as null.
        if (!file.Open(path.c_str(), password.empty() ? nullptr : password.c_str())) return -1;
        std::uint16_t mark = 0;
        return CAuxDataReader(file, themes()).ReadAuxData(aux, mark, options, version);
    }

    // The spec borrows its setups from the theme manager, so it has to be turned into bytes while
    // the manager is alive.
    StreamSpec fullSpec() {
        StreamSpec s;
        s.hdrFtr[0] = "Left header";
        s.hdrFtr[4] = "<WITNESS>";
        s.mark = 1;
        s.structureItems = 2;
        s.flags = 0x2 | 0x10 | 0x100 | 0x8000;
        s.title = "Deposition of Marisol Quenby";
        s.splash = "Confidential";
        s.date = (2023u << 16) | (4u << 8) | 17u;
        s.bodyCrc = 0xDEADBEEF;
        s.volume = "Volume II";
        s.status = 0x11;
        s.witness = "Marisol Quenby";
        s.reporter = "Ottilie Farrand";
        s.company = "Brackwater Reporting";
        s.code = 3;
        for (int i = 0; i < 16; ++i) s.guid[i] = static_cast<std::uint8_t>(i + 1);
        // The second record has no signer id, so it covers the short form in the middle of the
        // stream; reading on at the right place depends on noticing it.
        s.signatures = {{"SIGNER-1", "Ottilie Farrand", 45000.25, 0, 3, 11}, {"", "", 0, 0, 0, 0}};
        s.plaintiff = "Harlan Vesey";
        s.defendant = "Coldmere Freight Ltd.";
        s.caseNumber = "CV-2023-0417";
        s.caseName = "Vesey v. Coldmere Freight";
        s.witnessFirst = "Marisol";
        s.witnessLast = "Quenby";
        s.coverRtf = "{\\rtf1 Cover {<OBJECT>} end}";
        s.coverFile = "Cover.rtf";
        s.companyEmail = "desk@brackwater.example";
        s.jobNumber = "J-5521";
        s.objects = {{1, 0, "\\object data"}};
        s.auxText2 = "carried two";
        s.pictures = {{"TIFFDATA-1", 2}, {"", 0}};
        s.emailFile = "Mail.rtf";
        s.themeName = "Brackwater";
        for (int i = 0; i < 16; ++i) s.themeGuid[i] = static_cast<std::uint8_t>(0xA0 + i);
        s.setups = themes().GetNoTheme();
        s.auxValue = 77;
        // Unlike the stream versions 21 and 22 it is tested with, so a stored creation version can
        // be told from the fallback to the stream's own version.
        s.creationVersion = 14;
        s.earlierBodyCrc = 0x1234;
        s.auxText3 = "three";
        s.auxText4 = "four";
        s.witnessRtf = "{\\rtf1 Certificate}";
        s.witnessFile = "Witness.rtf";
        return s;
    }
};

TEST_F(AuxStream, VersionOneKeepsOnlyHeaderFooterAndMark) {
    StreamSpec spec = fullSpec();
    CTXAuxData aux;
    std::uint32_t version = 0;
    ASSERT_EQ(read(writeTranscript(auxtest::buildStream(spec, 1)), aux, &version), 1);
    EXPECT_EQ(version, 1u);
    EXPECT_EQ(aux.m_hdrFtr.m_strLeft[0], "Left header");
    EXPECT_EQ(aux.m_hdrFtr.m_strCenter[0], "<WITNESS>");
    EXPECT_TRUE(aux.m_bWriterMark);
    // The title group starts at version 3, so this is the record's default and not the title in
    // the spec.
    EXPECT_EQ(aux.m_strTxTitle, "Transcript");
    EXPECT_EQ(aux.m_structItems.GetCount(), 0u);
    // A creation version is stored from version 19 on; for older streams the reader gives the
    // stream's version.
    EXPECT_EQ(aux.m_dwCreationVersion, 1u);
    // The page figures come from the transcript itself.
    EXPECT_EQ(aux.m_nPageCount, 1);
    EXPECT_EQ(aux.m_nFirstPage, 7u);
}

TEST_F(AuxStream, VersionEightReadsItsGroupsAndLeavesLaterMembersAtDefaults) {
    StreamSpec spec = fullSpec();
    CTXAuxData aux;
    ASSERT_EQ(read(writeTranscript(auxtest::buildStream(spec, 8)), aux), 1);
    // Two top items with one child each are read into one flat list, so index 1 is the child of
    // item 0 and its level is 1.
    EXPECT_EQ(aux.m_structItems.GetCount(), 4u);
    EXPECT_EQ(aux.m_structItems.m_ppItems[1]->m_strItemName, "Item 0.1");
    EXPECT_EQ(aux.m_structItems.m_ppItems[1]->m_nLevel, 1);
    EXPECT_TRUE(aux.m_bHasSplashText);
    // Bits 4 and 8 are taken from version 5 on; reserved bits are kept.
    EXPECT_EQ(aux.m_wFlagWord, 0x8112);
    EXPECT_EQ(aux.m_strTxTitle, spec.title);
    EXPECT_EQ(aux.m_dwBodyCrc, 0xDEADBEEFu);
    EXPECT_EQ(aux.m_strWitness, spec.witness);
    EXPECT_EQ(aux.m_nSignatureCount, 2);
    EXPECT_EQ(aux.m_signatures[0].m_strSignedBy, "Ottilie Farrand");
    EXPECT_EQ(aux.m_signatures[0].m_wLastPage, 3);
    EXPECT_DOUBLE_EQ(aux.m_signatures[0].m_dtNotarized, 45000.25);
    EXPECT_TRUE(aux.m_signatures[1].m_strSignerID.empty());
    // This word comes right after the signature records; it would be wrong if the short second
    // record were read as a full one.
    EXPECT_EQ(aux.m_wAuxWord, 0x1234);
    ASSERT_EQ(aux.m_numberedTexts.size(), 1u);
    EXPECT_EQ(aux.m_numberedTexts[0].m_strText, "numbered");
    EXPECT_EQ(aux.m_strCaseNumber, spec.caseNumber);
    EXPECT_EQ(aux.m_strCaseName, spec.caseName);
    EXPECT_EQ(aux.m_coverPageRTF.text, spec.coverRtf);
    EXPECT_EQ(aux.m_coverPageRTF.capacity, spec.coverRtf.size() + 1);
    EXPECT_EQ(aux.m_strCompanyEmail, spec.companyEmail);
    EXPECT_TRUE(aux.m_strJobNumber.empty());
    EXPECT_TRUE(aux.m_objects.empty());
    EXPECT_EQ(aux.m_dwCreationVersion, 8u);
}

TEST_F(AuxStream, VersionsTwentyOneAndTwentyTwoReadEveryGroup) {
    // The two versions differ only in the witness certificate group, which 22 adds; the last two
    // checks depend on v for that reason.
    for (std::uint32_t v : {21u, 22u}) {
        SCOPED_TRACE(v);
        StreamSpec spec = fullSpec();
        CTXAuxData aux;
        ASSERT_EQ(read(writeTranscript(auxtest::buildStream(spec, v)), aux), 1);
        EXPECT_EQ(aux.m_strJobNumber, "J-5521");
        ASSERT_EQ(aux.m_objects.size(), 1u);
        EXPECT_EQ(std::string(aux.m_objects[0].m_data.begin(), aux.m_objects[0].m_data.end()),
                  "\\object data");
        EXPECT_EQ(aux.m_strAuxText2, "carried two");
        EXPECT_EQ(aux.m_nPictureCount, 1);
        EXPECT_EQ(std::string(aux.m_pictures[0].m_tiff.begin(), aux.m_pictures[0].m_tiff.end()),
                  "TIFFDATA-1");
        EXPECT_EQ(aux.m_pictures[0].m_nPage, 2);
        EXPECT_EQ(aux.m_strEmailTextFile, "Mail.rtf");
        EXPECT_EQ(aux.m_strStoredThemeName, "Brackwater");
        // The first three groups print their bytes in reverse order: A0 A1 A2 A3 becomes A3A2A1A0,
        // while the last two groups keep the stored order.
        EXPECT_EQ(aux.m_strStoredThemeGUID, "A3A2A1A0-A5A4-A7A6-A8A9-AAABACADAEAF");
        // The theme manager assigned its theme and the record names it.
        EXPECT_EQ(aux.GetTheme(), themes().GetNoTheme());
        EXPECT_EQ(aux.m_strThemeName, CThemeManager::kNoThemeName);
        EXPECT_EQ(aux.m_dwAuxValue, 77u);
        EXPECT_EQ(aux.m_signatures[0].m_wExtra, 11);
        EXPECT_EQ(aux.m_dwCreationVersion, 14u);
        EXPECT_EQ(aux.m_dwEarlierBodyCrc, 0x1234u);
        EXPECT_EQ(aux.m_strAuxText3, "three");
        EXPECT_EQ(aux.m_strAuxText4, "four");
        EXPECT_EQ(aux.m_witnessCertificateRTF.IsPresent(), v == 22);
        EXPECT_EQ(aux.m_strWitnessCertificateFile, v == 22 ? "Witness.rtf" : "");
    }
}

TEST_F(AuxStream, ReadsAnEncipheredItem) {
    StreamSpec spec = fullSpec();
    CTXAuxData aux;
    // The password that enciphers the container must also open it. The two checks take one member
    // from the middle of the item and one from near its end.
    ASSERT_EQ(read(writeTranscript(auxtest::buildStream(spec, 22), "SECRET"), aux, nullptr, {}, "SECRET"), 1);
    EXPECT_EQ(aux.m_strCaseName, spec.caseName);
    EXPECT_EQ(aux.m_strAuxText4, "four");
}

TEST_F(AuxStream, LongTextKeepsItsRoomAndTheNextMemberStaysInPlace) {
    StreamSpec spec = fullSpec();
    // All 300 characters are in the stream. The reader keeps 255 and must still step over the
    // other 45, or they would be taken for the splash text and the date that follow.
    spec.title = std::string(300, 'T');
    spec.splash.clear();
    CTXAuxData aux;
    ASSERT_EQ(read(writeTranscript(auxtest::buildStream(spec, 22)), aux), 1);
    EXPECT_EQ(aux.m_strTxTitle, std::string(255, 'T'));
    EXPECT_TRUE(aux.m_strSplashText.empty());
    EXPECT_EQ(aux.m_dwTxDate, spec.date);
}

// Each case must give 0, the reader's failure result, and not -1, which would mean that the
// container did not open. The stream for version 0 has the same groups as one for version 1, so
// only its version word can be at fault.
TEST_F(AuxStream, MalformedStreamsFailCleanly) {
    struct Case {
        const char* name;
        std::function<std::vector<std::uint8_t>(StreamSpec&)> build;
    };
    const std::vector<Case> cases = {
        {"nine signature records",
         [](StreamSpec& s) {
             // The count and the records agree here, so the failure comes from the number nine
             // itself.
             s.signatures.assign(9, {"ID", "Someone", 1.0, 0, 1, 0});
             return auxtest::buildStream(s, 22);
         }},
        {"a signature count above the records written",
         [](StreamSpec& s) {
             // Nine are announced and two written, so a reader relying on the count would take the
             // following members for signatures.
             s.signatureCountOverride = 9;
             return auxtest::buildStream(s, 8);
         }},
        {"nine pictures",
         [](StreamSpec& s) {
             s.pictures.assign(9, {"TIFF", 0});
             return auxtest::buildStream(s, 22);
         }},
        {"an item cut inside the case group",
         [](StreamSpec& s) {
             auto bytes = auxtest::buildStream(s, 8);
             // The case group is the last one in a version 8 stream and is longer than 20 bytes,
             // so the cut falls inside it.
             bytes.resize(bytes.size() - 20);
             return bytes;
         }},
        {"a version word of zero", [](StreamSpec& s) { return auxtest::buildStream(s, 0); }},
        {"a text whose length runs past the end",
         [](StreamSpec&) {
             // Built by hand, since buildStream writes lengths that match its texts. The first
             // header text claims 60000 bytes and 3 follow, so the length has to be checked
             // against what remains before anything is copied.
             CAuxWriteBuffer out;
             out.U32(3);
             out.U16(60000);
             out.Bytes("abc", 3);
             return out.Data();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamSpec spec = fullSpec();
        CTXAuxData aux;
        EXPECT_EQ(read(writeTranscript(c.build(spec)), aux), 0);
    }
}

// An object entry the reader does not know ends the reading with success: the groups before
// it and the entries before it are kept, every later group keeps its default.
TEST_F(AuxStream, AnUnknownObjectEndsTheReadingKeepingWhatCameBefore) {
    struct Case {
        const char* name;
        ObjectSpecs objects;
    };
    // The first list puts the unknown kind between two others, so it shows both that the earlier
    // entry stays and that the later one is not picked up. In the second, index 7 is out of range
    // for a list of two.
    const std::vector<Case> cases = {
        {"an object of kind 6", {{1, 0, "\\object data"}, {6, 1, "later kind"}, {2, 2, "never read"}}},
        {"an object index past the count", {{1, 0, "\\object data"}, {2, 7, "x"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamSpec spec = fullSpec();
        spec.objects = c.objects;
        CTXAuxData aux;
        // Success although the reading stopped early; m_bReadInPart is what tells the caller.
        ASSERT_EQ(read(writeTranscript(auxtest::buildStream(spec, 22)), aux), 1);
        EXPECT_TRUE(aux.m_bReadInPart);
        EXPECT_EQ(aux.m_strTxTitle, spec.title);
        EXPECT_EQ(aux.m_signatures[0].m_strSignedBy, "Ottilie Farrand");
        EXPECT_EQ(aux.m_strCaseName, spec.caseName);
        EXPECT_EQ(aux.m_strJobNumber, "J-5521");
        ASSERT_EQ(aux.m_objects.size(), 1u);
        EXPECT_EQ(std::string(aux.m_objects[0].m_data.begin(), aux.m_objects[0].m_data.end()),
                  "\\object data");
        EXPECT_TRUE(aux.m_strAuxText2.empty());
        EXPECT_EQ(aux.m_nPictureCount, 0);
        EXPECT_TRUE(aux.m_strStoredThemeName.empty());
        EXPECT_EQ(aux.m_dwAuxValue, 0u);
        // The stored 14 lies behind the point where reading ended, so the stream's version stands
        // in for it.
        EXPECT_EQ(aux.m_dwCreationVersion, 22u);
        EXPECT_EQ(aux.m_nPageCount, 1);
        EXPECT_EQ(aux.m_nFirstPage, 7u);
    }
    // A later complete read of the same record clears the mark.
    CTXAuxData aux;
    StreamSpec spec = fullSpec();
    spec.objects.push_back({6, 1, "later kind"});
    // Leaves the mark set. The next line reads into the same record, so a reader that never reset
    // the mark would be caught.
    ASSERT_EQ(read(writeTranscript(auxtest::buildStream(spec, 22)), aux), 1);
    ASSERT_EQ(read(writeTranscript(auxtest::buildStream(fullSpec(), 22)), aux), 1);
    EXPECT_FALSE(aux.m_bReadInPart);
    EXPECT_EQ(aux.m_strAuxText2, "carried two");
}

// Versions 12 to 14 store the signature pictures three ways: one picture without a count and
// the page figures, then a counted list, then the list with each picture's TIFF.
TEST_F(AuxStream, VersionsTwelveToFourteenReadTheirPictureLayouts) {
    struct Row {
        std::uint32_t version;
        int pictureCount;
        std::string tiff;
    };
    // fullSpec has a filled and an empty slot. Version 12 stores the first alone, 13 counts both,
    // and 14, the first with TIFF bytes, counts only the filled one.
    const std::vector<Row> rows = {
        {12, 1, ""},
        {13, 2, ""},
        {14, 1, "TIFFDATA-1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        StreamSpec spec = fullSpec();
        // Figures unlike the transcript's 1, 7 and 7, so the checks at the end would fail if the
        // stored ones from version 12 were used.
        spec.pageCount = 40;
        spec.firstPage = 3;
        spec.lastPage = 42;
        CTXAuxData aux;
        std::uint32_t version = 0;
        ASSERT_EQ(read(writeTranscript(auxtest::buildStream(spec, row.version)), aux, &version), 1);
        EXPECT_EQ(version, row.version);
        EXPECT_EQ(aux.m_dwCreationVersion, row.version);
        EXPECT_EQ(aux.m_strJobNumber, "J-5521");
        EXPECT_EQ(aux.m_strAuxText2, "carried two");
        EXPECT_EQ(aux.m_nPictureCount, row.pictureCount);
        const SSigPicture& first = aux.m_pictures[0];
        EXPECT_EQ(first.m_nState, 0);
        EXPECT_EQ(first.m_nHeight, 2);
        EXPECT_EQ(first.m_nWidth, 3);
        EXPECT_EQ(first.m_nPage, 2);
        EXPECT_EQ(first.m_nLine, 5);
        EXPECT_EQ(first.m_nColumn, 6);
        EXPECT_EQ(std::string(first.m_tiff.begin(), first.m_tiff.end()), row.tiff);
        EXPECT_TRUE(aux.m_pictures[1].IsEmpty());
        // Later groups keep their defaults; the page figures are the transcript's own.
        EXPECT_TRUE(aux.m_strEmailTextFile.empty());
        EXPECT_EQ(aux.m_dwAuxValue, 0u);
        EXPECT_EQ(aux.m_nPageCount, 1);
        EXPECT_EQ(aux.m_nFirstPage, 7u);
        EXPECT_EQ(aux.m_nLastPage, 7u);
    }
}

TEST_F(AuxStream, TranscriptWithoutAuxDataReadsNothing) {
    txtest::ContainerSpec spec;
    const auto path = testsupport::makeTempDir("noaux") / "none.ptx";
    testsupport::writeFile(path, txtest::buildContainer(spec));
    CTXAuxData aux;
    EXPECT_EQ(read(path.string(), aux), 0);
}

TEST_F(AuxStream, HeaderAndVersionElevenPrefixStopWhereTheirGroupsEnd) {
    StreamSpec spec = fullSpec();
    const auto path = writeTranscript(auxtest::buildStream(spec, 22));
    CTXFile file(256);
    ASSERT_TRUE(file.Open(path.c_str(), nullptr));
    // One reader serves both calls below. The second gets the version word and the early groups
    // again, so it does not go on from where ReadHeader stopped.
    CAuxDataReader reader(file, themes());

    CTXAuxData header;
    EXPECT_EQ(reader.ReadHeader(header), 1);
    EXPECT_EQ(header.m_strWitness, spec.witness);
    char guid[37];
    GuidToString(header.m_guidTx, guid);
    // Bytes 1 to 16, with the first three groups in reverse byte order. The id opens the version 7
    // group and the signature count comes next, so a count of 0 shows that ReadHeader does not
    // take in the signatures.
    EXPECT_STREQ(guid, "04030201-0605-0807-090A-0B0C0D0E0F10");
    EXPECT_EQ(header.m_nSignatureCount, 0);

    CTXAuxData prefix;
    std::uint16_t mark = 0;
    std::uint32_t version = 0;
    // The result is a position and not the 1 of the other calls. The version is that of the whole
    // stream, 22, although reading ends after the version 11 group.
    const long position = reader.ReadAuxDataThroughPtxVersion11(prefix, mark, version);
    EXPECT_GT(position, 0);
    EXPECT_EQ(version, 22u);
    EXPECT_EQ(prefix.m_strAuxText2, "carried two");
    EXPECT_EQ(prefix.m_nPictureCount, 0);
}

// The stored setups update the assigned theme only when the program's option allows it.
TEST_F(AuxStream, StoredPrintSetupsGoIntoTheThemeOnlyWhenAllowed) {
    CThemeVX* noTheme = themes().GetNoTheme();
    // A copy, so the changed setups exist only in the stream and not yet in the manager's theme.
    // It must live until buildStream has run, because the spec holds a plain pointer to it.
    std::unique_ptr<CThemeVX> source(new CThemeVX(*noTheme));
    source->GetFullSizePS().m_nLeftMargin = 1234;
    source->GetWitnessCertificatePS().m_nTopMargin = 777;
    source->GetCondensedPS().m_nCreateNavObj = 5;
    StreamSpec spec = fullSpec();
    spec.setups = source.get();
    const auto path = writeTranscript(auxtest::buildStream(spec, 22));

    // The read without permission has to come first; after the permitted one the theme would hold
    // 1234 in any case.
    const int before = noTheme->GetFullSizePS().m_nLeftMargin;
    CTXAuxData aux;
    ASSERT_EQ(read(path, aux), 1);
    EXPECT_EQ(noTheme->GetFullSizePS().m_nLeftMargin, before);

    SAuxReadOptions allow;
    allow.storedSetupsUpdateTheme = true;
    CTXAuxData again;
    ASSERT_EQ(read(path, again, nullptr, allow), 1);
    EXPECT_EQ(noTheme->GetFullSizePS().m_nLeftMargin, 1234);
    EXPECT_EQ(noTheme->GetWitnessCertificatePS().m_nTopMargin, 777);
    EXPECT_EQ(noTheme->GetCondensedPS().m_nCreateNavObj, 5);
}

TEST_F(AuxStream, WrittenRecordReadsBackWithTheThemesHeaderAndFooter) {
    CThemeVX* theme = themes().GetNoTheme();
    theme->GetHdrFtr().SetLine(0, "Theme left", "Theme center", "Theme right");

    CTXAuxData aux;
    aux.SetTheme(theme);
    aux.m_hdrFtr.SetLine(0, "own", "own", "own");
    aux.m_strTxTitle = "Deposition of Anselm Brightwater";
    aux.m_strWitness = "Anselm Brightwater";
    aux.SetSplashText("Draft copy");
    // Read back as 0x12: the bit 0x2 is added because a splash text is set.
    aux.m_wFlagWord = 0x10;
    aux.m_nSignatureCount = 1;
    aux.m_signatures[0].m_strSignerID = "S1";
    aux.m_signatures[0].m_strSignedBy = "Notary";
    aux.m_signatures[0].m_wExtra = 4;
    aux.m_numberedTexts.push_back({1, 2, "kept"});
    aux.m_dataEntries.push_back({{1, 2}, 3, "entry"});
    // The picture group is taken out of the text and kept as an object. A {<OBJECT>} mark stays in
    // its place, and FindObject finds the object at index 0.
    aux.LoadRtf(EThemeRtf::WitnessCertificate, "Cert.rtf", "{\\rtf1 {\\picture abc} signed}");
    aux.m_strEmailTextFile = "Mail.rtf";
    aux.m_stationery.SetFromBuffer(reinterpret_cast<const std::uint8_t*>("PAPER"), 5, 2);
    aux.m_nPictureCount = 1;
    aux.m_pictures[0].m_nState = 0;
    aux.m_pictures[0].m_tiff = {1, 2, 3};
    aux.m_pictures[0].m_nPage = 4;
    // An older origin must survive: the stream is written as version 22 and still gives 8 back.
    aux.m_dwCreationVersion = 8;
    // Structure items are not carried over: the record has one here and the count read back is 0.
    aux.m_structItems.Add(std::make_unique<SStructureItem>());

    std::vector<std::uint8_t> stream;
    ASSERT_TRUE(BuildAuxDataStream(aux, themes(), {}, stream));
    CTXAuxData back;
    std::uint32_t version = 0;
    ASSERT_EQ(read(writeTranscript(stream), back, &version), 1);
    EXPECT_EQ(version, 22u);
    EXPECT_EQ(back.m_dwCreationVersion, 8u);
    EXPECT_EQ(back.m_hdrFtr.m_strCenter[0], "Theme center");
    EXPECT_EQ(back.m_structItems.GetCount(), 0u);
    EXPECT_EQ(back.m_strTxTitle, aux.m_strTxTitle);
    EXPECT_TRUE(back.m_bHasSplashText);
    EXPECT_EQ(back.m_wFlagWord, 0x12);
    EXPECT_EQ(back.m_signatures[0].m_strSignedBy, "Notary");
    EXPECT_EQ(back.m_signatures[0].m_wExtra, 4);
    EXPECT_EQ(back.m_numberedTexts[0].m_strText, "kept");
    EXPECT_EQ(back.m_dataEntries[0].m_strText, "entry");
    EXPECT_EQ(back.m_witnessCertificateRTF.text, "{\\rtf1 {<OBJECT>} signed}");
    ASSERT_NE(back.FindObject(TXOBJ_WITNESSCERT, 0), nullptr);
    EXPECT_EQ(back.m_strEmailTextFile, "Mail.rtf");
    ASSERT_NE(back.m_stationery.GetHeapData(), nullptr);
    EXPECT_EQ(back.m_stationery.m_nPosition, 2);
    EXPECT_EQ(back.m_nPictureCount, 1);
    EXPECT_EQ(back.m_pictures[0].m_tiff, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(back.m_pictures[0].m_nPage, 4);
}

TEST(PrintSetupBlocks, CondensedSetupStoresItsPagePositionForBothPositions) {
    CHdrFtr hdrFtr("Software\\Test", "HdrFtr", "");
    CTxPS condensed(hdrFtr, "Software\\Test", "Condensed", "", true);
    condensed.m_nCondensedPagePos = 4;
    // This value is lost: the block keeps the condensed page position of 4, and both members have
    // it after reading.
    condensed.m_nPageNumPos = 1;
    // Longer than the block has room for; 32 characters come back.
    condensed.m_strFullSizedFont = std::string(40, 'F');
    condensed.m_aBlockExtras = {1, 2, 3, 4, 5};
    CAuxWriteBuffer out;
    printblock::WriteTranscript(out, condensed);

    CTxPS back(hdrFtr, "Software\\Test", "Back", "", true);
    CAuxReadCursor in(out.Data().data(), out.Size());
    ASSERT_TRUE(printblock::ReadTranscript(in, back));
    // Reader and writer must agree on the block's exact length, since in a stream the next data
    // starts right behind it.
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(back.m_nPageNumPos, 4);
    EXPECT_EQ(back.m_nCondensedPagePos, 4);
    EXPECT_EQ(back.m_strFullSizedFont, std::string(32, 'F'));
    EXPECT_EQ(back.m_aBlockExtras, condensed.m_aBlockExtras);

    // A block cut off by the end of the item fails.
    CAuxReadCursor cut(out.Data().data(), out.Size() - 1);
    EXPECT_FALSE(printblock::ReadTranscript(cut, back));
}

}  // namespace
