// Writes the seed corpora of the fuzz targets and the hostile files with our own writers:
//   fuzz_seedgen <corpus folder>
// Seeds are named "seed-*", hand-made hostile files "hostile-*". Files found by the fuzzers
// are added beside them by hand ("crash-*" renamed to "regress-*").
#include <stdlib.h>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bundle/manager/PubBundleIndex.h"
#include "bundle/package/WriterPTZ.h"
#ifdef TESSALY_SEEDGEN_MEDIA
#include "tools/fuzz/seedgen/MediaSeeds.h"
#endif
#ifdef TESSALY_SEEDGEN_DOCVIEW
#include "docview/ViewerTech.h"
#include "docview/ViewerTechInfoCreators.h"
#endif
#include "foundation/imaging/DibApi.h"
#include "foundation/imaging/tests/TiffFixtures.h"
#include "foundation/zip/ZlibEngine.h"
#include "images/engine/tests/support/ImageFixtures.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterExXml.h"
#include "images/exhibits/WriterPEX.h"
#include "platform/jbig2/Jbig2.h"
#include "platform/jbig2/tests/Jbig2Files.h"
#include "platform/pdf/tests/support/PdfFixture.h"
#include "printstyles/ThemeManager.h"
#include "search/indexfiles/IndexFolder.h"
#include "search/indexfiles/IndexRows.h"
#include "search/tests/support/WorkedExample.h"
#include "tools/fuzz/seedgen/AsciiImportSeeds.h"
#include "tools/fuzz/seedgen/CaseDataSeeds.h"
#include "tools/fuzz/seedgen/InputSeeds.h"
#include "tools/fuzz/seedgen/JetSeeds.h"
#include "tools/fuzz/seedgen/LoadFileSeeds.h"
#include "tools/fuzz/seedgen/OcrSeeds.h"
#include "tools/fuzz/seedgen/PresentationSeeds.h"
#include "tools/fuzz/seedgen/ReaderSeeds.h"
#include "tools/fuzz/seedgen/RtfToTextSeeds.h"
#include "tools/fuzz/seedgen/SeedFiles.h"
#include "tools/fuzz/seedgen/SettingsSeeds.h"
#include "tools/fuzz/seedgen/TranscriptXmlSeeds.h"
#include "tools/fuzz/seedgen/TvxSeeds.h"
#include "tools/fuzz/seedgen/ZpxZpnSeeds.h"
#include "tools/fuzz/targets/IndexFilesInput.h"
#include "transcript/auxdata/AuxDataStream.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/tests/AuxStreamBuilder.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/tests/support/ContainerBuilder.h"
#include "transcript/tests/support/LzhStreams.h"
#include "transcript/tests/support/PageItemWriter.h"
#include "transcript/text/TxRtfWriter.h"

namespace {
namespace fs = std::filesystem;
using seedgen::readSeedFile;
using seedgen::writeSeedFile;
using Bytes = std::vector<std::uint8_t>;

fs::path g_corpus;
fs::path g_scratch;

void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

void patch32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

void write(const std::string& target, const std::string& name, const std::string& bytes) {
    writeSeedFile(g_corpus / target, name, bytes);
}

Bytes textLike(std::size_t size) {
    static const std::string words[] = {"Q. ", "the ", "witness ",    "A. ",
                                        "Yes", ", ",   "MR. SMITH: ", "court\n"};
    Bytes out;
    for (std::size_t i = 0; out.size() < size; i = (i * 7 + 3) % 8)
        out.insert(out.end(), words[i].begin(), words[i].end());
    out.resize(size);
    return out;
}

std::vector<txtest::PageRecord> samplePages() {
    std::vector<txtest::PageRecord> pages(3);
    pages[0].lines = {{1, "CAPTION PAGE", ""}, {2, "", ""}, {3, "In the matter of\nan example", ""}};
    pages[0].flags = 0x1;
    pages[0].tail = txtest::PageTail::PageFlags;
    pages[1].lines = {{1, "Q. Where were you?", ""},
                      {2, "A. At home.", ""},
                      {3, "and later", ""},
                      {4, "Objection.", "MR. SMITH:"}};
    pages[1].header = "Header";
    pages[1].footer = "Footer";
    pages[1].lineFlags = {0x1003, 0x1005, 0x5};
    pages[2].lines = {{1, "BY MS. JONES:", ""}, {2, "Q. Go on.", ""}};
    pages[2].tail = txtest::PageTail::None;
    return pages;
}

void lh5Seeds() {
    const std::vector<Bytes> plains = {{}, {'a'}, textLike(3000), Bytes(9000, 0), [] {
                                           Bytes all;
                                           for (int i = 0; i < 256; ++i)
                                               all.push_back(static_cast<std::uint8_t>(i));
                                           return all;
                                       }()};
    int n = 0;
    for (const Bytes& plain : plains) {
        std::string seed;
        put32(seed, static_cast<std::uint32_t>(plain.size()));
        const Bytes coded = txtest::lzhEncode(plain);
        seed.append(coded.begin(), coded.end());
        write("lh5", "seed-" + std::to_string(++n) + ".lh5", seed);
    }
}

txtest::ContainerSpec itemsSpec(const std::string& password) {
    txtest::ContainerSpec spec;
    spec.password = password;
    spec.items.push_back({1, textLike(200)});
    spec.items.push_back({2, {}});
    spec.items.push_back({3, txtest::serializePage(samplePages()[1])});
    spec.auxData = textLike(60);
    return spec;
}

void containerSeeds() {
    write("container", "seed-transcript.ptx", txtest::buildTranscript(samplePages()));
    write("container", "seed-items-aux.ptx", txtest::buildContainer(itemsSpec("")));
    txtest::ContainerSpec exe = itemsSpec("");
    exe.executableStub = txtest::neStub("ENVELOPE");
    write("container", "seed-envelope.exe", txtest::buildContainer(exe));
    exe.executableStub = txtest::peStub();
    write("container", "seed-pe.exe", txtest::buildContainer(exe));

    // A directory claiming 0xFFFFFFFF items behind an intact trailer.
    std::string huge = txtest::buildTranscript(samplePages());
    const txtest::ContainerLayout layout = txtest::layoutOf(huge);
    patch32(huge, std::size_t{layout.base} + layout.dirOffset, 0xFFFFFFFFu);
    txtest::refreshCrc(huge);
    write("container", "hostile-dircount-ffffffff.ptx", huge);

    write("container_password", "seed-transcript.ptx", txtest::buildTranscript(samplePages(), 5, "SECRET"));
    write("container_password", "seed-items-aux.ptx", txtest::buildContainer(itemsSpec("SECRET")));
    write("container_password", "seed-other-password.ptx", txtest::buildContainer(itemsSpec("OTHER")));
}

auxtest::StreamSpec auxSpec() {
    auxtest::StreamSpec spec;
    spec.hdrFtr[0] = "Left header";
    spec.hdrFtr[4] = "<WITNESS>";
    spec.structureItems = 1;
    spec.flags = 0x2 | 0x10;
    spec.title = "Deposition";
    spec.splash = "Confidential";
    spec.witness = "A. Witness";
    spec.signatures = {{"SIGNER-1", "Reporter", 45000.25, 0, 3, 11}};
    spec.caseNumber = "42";
    spec.coverRtf = "{\\rtf1 <WITNESS> {\\object x}}";
    spec.coverFile = "Cover.rtf";
    spec.objects = {{1, 0, "x"}};
    spec.jobNumber = "J-1";
    return spec;
}

void auxStreamSeeds() {
    for (std::uint32_t version : {1u, 8u, 15u, 21u}) {
        const Bytes stream = auxtest::buildStream(auxSpec(), version);
        write("aux_stream", "seed-v" + std::to_string(version) + ".aux",
              std::string(stream.begin(), stream.end()));
    }
    // The current writer, from a record with a theme.
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    {
        CTXAuxData aux;
        aux.SetTheme(themes->GetNoTheme());
        aux.m_strTxTitle = "Deposition of A. Witness";
        aux.m_nSignatureCount = 1;
        aux.m_signatures[0].m_strSignerID = "S1";
        aux.m_signatures[0].m_strSignedBy = "Notary";
        aux.m_nPictureCount = 1;
        aux.m_pictures[0].m_nState = 0;
        aux.m_pictures[0].m_tiff = {1, 2, 3};
        Bytes stream;
        if (!BuildAuxDataStream(aux, *themes, SAuxWriteOptions{}, stream)) {
            std::fprintf(stderr, "fuzz_seedgen: the aux-data writer failed\n");
            std::exit(1);
        }
        write("aux_stream", "seed-v22-writer.aux", std::string(stream.begin(), stream.end()));
    }
    CThemeManager::DestroyThemeMgr(false);

    // Two hundred signature records where the record has room for eight.
    auxtest::StreamSpec many = auxSpec();
    many.signatures.assign(200, {"ID", "Someone", 1.0, 0, 1, 0});
    const Bytes hostile = auxtest::buildStream(many, 21);
    write("aux_stream", "hostile-200-signatures.aux", std::string(hostile.begin(), hostile.end()));
}

void pageItemSeeds() {
    int n = 0;
    for (txtest::PageTail tail : {txtest::PageTail::None, txtest::PageTail::HeaderFooter,
                                  txtest::PageTail::PageFlags, txtest::PageTail::Full}) {
        txtest::PageRecord page = samplePages()[1];
        page.tail = tail;
        const Bytes bytes = txtest::serializePage(page);
        write("page_item", "seed-" + std::to_string(++n) + ".page", std::string(bytes.begin(), bytes.end()));
    }
}

// An archive of the named entries (name and content), written by our zip engine.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& entries,
                  const std::vector<bool>& store = {}) {
    std::vector<std::string> sources;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        sources.push_back((g_scratch / ("source" + std::to_string(i))).string());
        std::ofstream(sources.back(), std::ios::binary) << entries[i].second;
    }
    std::vector<const char*> sourcePointers, namePointers;
    std::unique_ptr<bool[]> storeFlags(new bool[entries.size()]);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        sourcePointers.push_back(sources[i].c_str());
        namePointers.push_back(entries[i].first.c_str());
        storeFlags[i] = i < store.size() && store[i];
    }
    const std::string archive = (g_scratch / "archive.zip").string();
    fs::remove(archive);
    ZlibEngineEx engine;
    if (engine.ZIPcompressEx(static_cast<int>(entries.size()), sourcePointers.data(), namePointers.data(),
                             archive.c_str(), 6, storeFlags.get()) != 0) {
        std::fprintf(stderr, "fuzz_seedgen: the zip engine failed\n");
        std::exit(1);
    }
    return readSeedFile(archive);
}

void zipSeeds() {
    const std::string text(reinterpret_cast<const char*>(textLike(400).data()), 400);
    write("zip", "seed-deflated.zip",
          zipOf({{"bundle.xml", "<Bundle GUID=\"g\"/>\r\n"}, {"Transcripts/a.ptx", text}}));
    write("zip", "seed-stored.zip",
          zipOf({{"a.txt", "stored entry"}, {"Exhibits\\b.txt", text}, {"empty", ""}}, {true, true, true}));
    const std::string good = "good entry";
    write("zip", "hostile-dotdot.zip", zipOf({{"good.txt", good}, {"../x", "escaped"}}));
    write("zip", "hostile-backslash-dotdot.zip", zipOf({{"good.txt", good}, {"..\\x", "escaped"}}));
    write("zip", "hostile-absolute.zip", zipOf({{"good.txt", good}, {"/etc/x", "escaped"}}));
    write("zip", "hostile-drive.zip", zipOf({{"good.txt", good}, {"C:\\x", "escaped"}}));
    write("zip", "hostile-case.zip",
          zipOf({{"good.txt", good}, {"Readme.txt", "one"}, {"README.TXT", "two"}}));
}

const char* const kBundleText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<!DOCTYPE Bundle SYSTEM \"bundle2003_07_25.dtd\">\r\n"
    "<Bundle GUID=\"99999999-0000-4000-8000-000000000000\" Version=\"4\" ShowCoverPage=\"true\">\r\n"
    "<Zevudezir><CompanyName>Acme Reporting</CompanyName><Phone AreaCode=\"1\" Prefix=\"2\" Number=\"3\"/>"
    "<Client Reference=\"R-1\">Client Co</Client></Zevudezir>\r\n"
    "<DateTime Year=\"2020\" Month=\"2\" Day=\"29\" Hour=\"13\" Minute=\"14\" Second=\"15\"/>\r\n"
    "<Case><CaseDescriptor Plaintiff=\"Pla\" Defendant=\"Def\" Number=\"42\" Type=\"Civil\">Pla v "
    "Def</CaseDescriptor>\r\n"
    "<BundleSet>\r\n"
    "<BundleTranscript PID=\"3\" Type=\"fact witness\" "
    "GUID=\"b0000000-0000-4000-8000-000000000001\"><Name>Depo 10</Name>"
    "<DateTime Year=\"2019\" Month=\"5\" Day=\"6\" Hour=\"7\" Minute=\"8\" Second=\"9\"/>"
    "<Locator ID=\"L-1\"><Path Type=\"Relative\">.\\Transcripts\\b.ptx</Path></Locator>"
    "<Flags IsDraft=\"Yes\" IsSigned=\"No\" IsMediaPresent=\"No\"/>"
    "<GuidHistoryList><GuidHistoryItem>a0000000-0000-4000-8000-000000000009</GuidHistoryItem></"
    "GuidHistoryList>"
    "</BundleTranscript>\r\n"
    "<BundleExhibit Type=\"T\" GUID=\"e0000000-0000-4000-8000-000000000005\"><Locator ID=\"E-1\" "
    "GUID=\"f1\"/>"
    "</BundleExhibit>\r\n"
    "<BundlePortableExhibit Version=\"7\" GUID=\"c0000000-0000-4000-8000-000000000003\" ExhibitName=\"Ex "
    "10\" "
    "ExhibitTitle=\"Letter\" ExhibitNum=\"10\" OCR=\"true\" IsImage=\"FALSE\">"
    "<Locator Page=\"2\" ID=\"L-2\" GUID=\"d2\"><Path Type=\"FULL\">old.pex</Path>"
    "<PathV2 Type=\"Relative\">.\\Exhibits\\new.pex</PathV2><ImageType Type=\"PEX\"/></Locator>"
    "</BundlePortableExhibit>\r\n"
    "</BundleSet></Case>\r\n"
    "</Bundle>\r\n";

void xmlSeeds() {
    write("xml", "seed-bundle.xml", kBundleText);
    write("xml", "seed-inline-dtd.xml",
          "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
          "<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST Locator ID ID #IMPLIED><!ENTITY co \"Acme &amp; Co\">]>\n"
          "<r a=\"1\"><Locator ID=\"L-1\">&co; \xe9t\xe9</Locator><![CDATA[<raw>]]><!-- note --><?pi x?>"
          "<Locator ID=\"L-2\">&#x41;&#66;&lt;&gt;&quot;&apos;</Locator></r>\n");
    write("xml", "hostile-external-entity.xml",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY secret SYSTEM \"file:///etc/passwd\">"
          "<!ENTITY % remote SYSTEM \"http://127.0.0.1:9/x.dtd\"> %remote;]>\n<r>&secret;</r>\n");
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY l0 \"lol\">\n";
    for (int i = 1; i <= 12; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">\n";
    }
    laughs += "]>\n<r>&l12;</r>\n";
    write("xml", "hostile-nested-entities.xml", laughs);
}

void linkFileSeeds() {
    const std::string head =
        "<?xml version=\"1.0\"?>\r\n<!DOCTYPE TranscriptLinkData SYSTEM "
        "\"transcriptlinkdata2003_07_25.dtd\">\r\n"
        "<TranscriptLinkData>\r\n<Transcript GUID=\"a1111111-0000-4000-8000-000000000001\">\r\n";
    const std::string link =
        "<TranscriptLink ExhibitID=\"E-1\" ExhibitFile=\"\" Action=\"\"><StartPoint Page=\"2\" Line=\"3\" "
        "Pos=\"4\" RawPoint=\"131844\"/><EndPoint Page=\"2\" Line=\"5\" Pos=\"6\" RawPoint=\"132358\"/>"
        "<Title>Letter</Title><Test></Test></TranscriptLink>\r\n";
    const std::string old =
        "<TranscriptLink ExhibitID=\"E-2\"><StartPoint Page=\"40000\" Line=\"3\" Pos=\"7\"/>"
        "<EndPoint Page=\"40000\" Line=\"4\" Pos=\"0\"/></TranscriptLink>\r\n";
    const std::string tail = "</Transcript>\r\n</TranscriptLinkData>\r\n";
    write("link_file", "seed-current.xml", head + link + tail);
    write("link_file", "seed-old-points.xml", head + link + old + tail);
}

void bundleIndexSeeds() {
    const fs::path file = g_scratch / "BundleIndex.xml";
    CPubBundleIndex index;
    index.SetIndexPath(file.string());
    index.LoadIndex();
    for (int i = 1; i <= 2; ++i) {
        CPubBundleIndexItem item;
        item.m_strGUID = "99999999-0000-4000-8000-00000000000" + std::to_string(i);
        item.m_strTitle = "Bundle " + std::to_string(i);
        item.m_strLocatorType = "FULL";
        item.m_strLocatorPath = "C:\\Bundles\\b" + std::to_string(i) + ".ptz";
        item.m_strMatterNumber = "M-" + std::to_string(i);
        item.m_nFileCount = 3;
        if (!index.AddIndexItem(item)) {
            std::fprintf(stderr, "fuzz_seedgen: the bundle index was not written\n");
            std::exit(1);
        }
    }
    write("bundle_index", "seed-two-items.xml", readSeedFile(file));
    // Loading it made later saves go to the deleted repair copy while reporting success.
    write("bundle_index", "regress-2001-index-saved-to-copy.xml",
          "<?xml version=\"1.0\"?>\r\n<!DOCTYPE BundleIndex SYSTEM \"bundleindex2001_12_12.dtd\">\r\n"
          "<BundleIndex Version=\"1\"><BundleIndexSet><BundleIndexItem ID=\"BI-17\" "
          "GUID=\"g17\"><Title>T</Title>"
          "</BundleIndexItem></BundleIndexSet></BundleIndex>\r\n");
}

// A package of a bundle folder holding these files, written by our package writer.
std::string packageOf(const std::vector<std::pair<std::string, std::string>>& files) {
    const fs::path folder = g_scratch / "bundle";
    fs::remove_all(folder);
    for (const auto& [name, bytes] : files) {
        fs::create_directories((folder / name).parent_path());
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    const fs::path package = g_scratch / "package.ptz";
    fs::remove(package);
    if (CWriterPTZ::WriteNew(package.c_str(), (folder.string() + "/").c_str()) != 0) {
        std::fprintf(stderr, "fuzz_seedgen: the package writer failed\n");
        std::exit(1);
    }
    return readSeedFile(package);
}

void packageSeeds() {
    const std::string transcript = txtest::buildTranscript(samplePages());
    write("package", "seed-bundle.ptz",
          packageOf({{"bundle.xml", kBundleText}, {"Transcripts/b.ptx", transcript}}));
    // bundle.xml names files outside the bundle: by a full path, by climbing out, and a URL.
    const std::string outside =
        "<?xml version=\"1.0\"?>\r\n<!DOCTYPE Bundle SYSTEM \"bundle2003_07_25.dtd\">\r\n"
        "<Bundle GUID=\"99999999-0000-4000-8000-000000000000\" Version=\"5\"><Case><BundleSet>"
        "<BundleTranscript PID=\"1\" GUID=\"t-full\"><Name>A</Name><Locator ID=\"L-1\"><Path "
        "Type=\"FULL\">/etc/hostname</Path></Locator></BundleTranscript>"
        "<BundleTranscript PID=\"2\" GUID=\"t-climb\"><Name>B</Name><Locator ID=\"L-2\"><Path "
        "Type=\"Relative\">.\\..\\..\\x.ptx</Path></Locator></BundleTranscript>"
        "<BundleTranscript PID=\"3\" GUID=\"t-ok\"><Name>C</Name><Locator ID=\"L-3\"><Path "
        "Type=\"Relative\">.\\Transcripts\\ok.ptx</Path></Locator></BundleTranscript>"
        "</BundleSet></Case></Bundle>\r\n";
    write("package", "hostile-locator-outside.ptz",
          packageOf({{"bundle.xml", outside}, {"Transcripts/ok.ptx", transcript}}));
    // A member stating its 80 MiB honestly, some 80 KiB stored: within the extraction limit,
    // far beyond the ratio.
    write("package", "hostile-honest-bomb.ptz",
          packageOf(
              {{"bundle.xml", kBundleText}, {"Video/zeros.bin", std::string(std::size_t(80) << 20, '\0')}}));
}

void bundleXmlSeeds() {
    write("bundle_xml", "seed-bundle.xml", kBundleText);
    write("bundle_xml", "seed-empty.xml",
          "<?xml version=\"1.0\"?>\r\n<!DOCTYPE Bundle SYSTEM \"bundle2003_07_25.dtd\">\r\n<Bundle/>\r\n");
    write("bundle_xml", "seed-no-dtd.xml",
          "<Bundle GUID=\"g\" Version=\"2\"><Case><BundleSet><BundleTranscript GUID=\"t\"><Name>Old</Name>"
          "<Locator ID=\"L-7\"><Path "
          "Type=\"FULL\">/x/a.ptx</Path></Locator></BundleTranscript></BundleSet></Case></Bundle>\r\n");
}

void dibSeeds() {
    DibCanvas canvas(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            canvas.pixel(x, y) = static_cast<std::uint32_t>(0x102030 * (x + 1) + 0x3F0000 * y);
    const fs::path file = g_scratch / "seed.bmp";
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        HDIB dib = DibFromBitmap(&canvas, kDibRgb, bits, nullptr, 3780);
        if (!dib || !SaveDIBFile(dib, file.string())) {
            std::fprintf(stderr, "fuzz_seedgen: no %d-bit DIB\n", bits);
            std::exit(1);
        }
        write("dib", "seed-" + std::to_string(bits) + "bit.bmp", readSeedFile(file));
        if (bits == 8) {
            // The same without the 14-byte file header, as DIB blocks are stored in files.
            write("dib", "seed-8bit-bare.dib", readSeedFile(file).substr(14));
        }
    }
    // An old-style 12-byte core header, 2 x 2 pixels of 24 bits.
    std::string core;
    put32(core, 12);
    core += std::string("\x02\x00\x02\x00\x01\x00\x18\x00", 8);
    core += std::string("\xff\x00\x00\x00\xff\x00\x00\x00\x00\x00\xff\x00\xff\xff\xff\x00", 16);
    write("dib", "seed-core.dib", core);
}

// A TIFF written by libtiff from a tiny picture, with the given layout.
std::string tiffOf(int samples, int bits, int photometric, int compression, bool tiled) {
    const fs::path file = g_scratch / "seed.tif";
    TIFF* tiff = TIFFOpen(file.c_str(), "w");
    const std::uint32_t width = 16, height = 16;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    if (photometric == PHOTOMETRIC_PALETTE) {
        std::vector<std::uint16_t> r(1u << bits), g(1u << bits), b(1u << bits);
        for (std::size_t i = 0; i < r.size(); ++i) r[i] = g[i] = b[i] = static_cast<std::uint16_t>(i * 4000);
        TIFFSetField(tiff, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    const std::size_t rowBytes = (width * samples * bits + 7) / 8;
    if (tiled) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
        std::vector<std::uint8_t> tile(rowBytes * height);
        for (std::size_t i = 0; i < tile.size(); ++i) tile[i] = static_cast<std::uint8_t>(i * 13);
        TIFFWriteTile(tiff, tile.data(), 0, 0, 0, 0);
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8);
        std::vector<std::uint8_t> row(rowBytes);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i * 7 + y * 3);
            TIFFWriteScanline(tiff, row.data(), y, 0);
        }
    }
    TIFFClose(tiff);
    return readSeedFile(file);
}

// OCR XML of image documents: pages of words with their rectangles, a word nested below a page,
// a page without words, attributes that are missing or no numbers, and words of punctuation.
void ocrWordsSeeds() {
    write("ocr_words", "seed-two-words.xml",
          "<?xml version=\"1.0\"?>\r\n"
          "<Document><Page><Word X1=\"10\" Y1=\"20\" X2=\"50\" Y2=\"30\">Hello</Word>"
          "<Word X1=\"60\" Y1=\"20\" X2=\"100\" Y2=\"30\">World</Word></Page></Document>\r\n");
    write("ocr_words", "seed-three-pages.xml",
          "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<Document>"
          "<Page><Line><Word X1=\"1\" Y1=\"2\" Y2=\"4\">(e-mail),</Word></Line><Word>---</Word></Page>"
          "<Page/>"
          "<Section><Page><Word X1=\"-5\" Y1=\"abc\" X2=\"70000\" Y2=\" 12px\">Caf\xC9 \x80"
          "5 x\xB2</Word></Page></Section></Document>\n");
    write("ocr_words", "seed-no-pages.xml", "<Document><Word>orphan</Word></Document>");
    write("ocr_words", "seed-long-word.xml",
          "<Document><Page><Word>" + std::string(300, 'w') + "</Word></Page></Document>");
}

void tiffSeeds() {
    write("tiff", "seed-rgb.tif", tiffOf(3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, false));
    write("tiff", "seed-gray-lzw.tif", tiffOf(1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, false));
    write("tiff", "seed-palette-packbits.tif",
          tiffOf(1, 4, PHOTOMETRIC_PALETTE, COMPRESSION_PACKBITS, false));
    write("tiff", "seed-bilevel-g4.tif", tiffOf(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, false));
    write("tiff", "seed-rgb-tiled-deflate.tif",
          tiffOf(3, 8, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, true));
    // 125 bytes asking for a strip of 952 MB: refused before libtiff reads it.
    write("tiff", "hostile-samples-58113.tif", testsupport::manySamplesTiff());
}

template <typename Row>
std::string rowBytes(const std::vector<Row>& rows) {
    return std::string(reinterpret_cast<const char*>(rows.data()), rows.size() * sizeof(Row));
}

// Word-index folders: the worked example, an index of 300 words over two ".wix" files and two
// documents, and the worked example with a text offset and a run that reach past their files.
void indexFilesSeeds() {
    using fuzz::indexfiles::encodeIndexFiles;
    std::vector<searchtest::IndexFile> example = searchtest::WorkedExampleFiles();
    write("index_files", "seed-worked-example", encodeIndexFiles(example));

    std::string text;
    std::vector<SLookTextRow> lookText;
    std::vector<SLookWordRow> lookWord = {{0, 0}};
    std::vector<SWordIndexRow> wix1, wix2;
    for (std::uint32_t id = 1; id <= 300; ++id) {
        char word[8];
        std::snprintf(word, sizeof word, "w%03u", id);
        lookText.push_back({id, static_cast<std::uint32_t>(text.size())});
        text += word;
        text += '\0';
        std::vector<SWordIndexRow>& wix = WordIndexFolder::WixFileNumber(id) == 1 ? wix1 : wix2;
        const auto first = static_cast<std::uint32_t>(wix.size());
        // Document 1 a transcript, document 2 a document-view document (kind 3).
        wix.push_back({1, (id % 20) << 16 | (id % 25 + 1) << 8 | 4, (id % 20) << 16 | (id % 25 + 1) << 8, 0});
        if (id % 3 == 0)
            wix.push_back({2, id * 7, 0xFFFF0000 | id % 40, static_cast<std::uint16_t>(id % 5 + 1)});
        lookWord.push_back({first, static_cast<std::uint32_t>(wix.size()) - 1});
    }
    std::vector<SPageIndexRow> pages;
    for (std::uint32_t page = 0; page < 20; ++page)
        for (std::uint32_t line = 1; line <= 25; ++line) pages.push_back({page << 16 | line << 8});
    std::vector<SVTPageIndexRow> lines;
    for (std::uint32_t i = 0; i < 200; ++i) lines.push_back({i * 10, (i / 40 + 1) << 16 | i % 40});
    lines.push_back({2000, 6u << 16});
    const std::vector<searchtest::IndexFile> larger = {
        {"0/text.idx", text},
        {"0/looktext.idx", rowBytes(lookText)},
        {"0/lookword.idx", rowBytes(lookWord)},
        {"0/lookdoc.idx", rowBytes<SLookDocIdRow>({{0, 0}, {1, 1}, {2, 3}})},
        {"0/para.idx",
         rowBytes<SSpeechIndexRow>(
             {{0x00000100, 0x000005FF, 2}, {0x00000600, 0x001319FF, 4}, {0x00010000, 0x00060001, 8}})},
        {"0/lookpara.idx", rowBytes<SLookSpeechRow>({{0, 0}, {0, 1}, {2, 2}})},
        {"0/page.idx", rowBytes(pages)},
        {"0/lookpage.idx", rowBytes<SLookPageRow>({{0, 0}, {0, 499}, {500, 499}})},
        {"0/vtpage.idx", rowBytes(lines)},
        {"0/vtlkpage.idx", rowBytes<SLookPageRow>({{0, 0}, {0, 0xFFFFFFFF}, {0, 200}})},
        {"0/1.wix", rowBytes(wix1)},
        {"0/2.wix", rowBytes(wix2)},
    };
    write("index_files", "seed-two-documents", encodeIndexFiles(larger));

    for (searchtest::IndexFile& file : example) {
        if (file.path == "0/looktext.idx") file.bytes = rowBytes<SLookTextRow>({{1, 0}, {2, 40}});
        if (file.path == "0/lookword.idx") file.bytes = rowBytes<SLookWordRow>({{0, 0}, {0, 0}, {1, 9}});
    }
    write("index_files", "seed-damaged-example", encodeIndexFiles(example));
}

// Queries: every operator, phrases open and closed, wildcards, brackets and the malformed forms.
void searchQuerySeeds() {
    const char* queries[] = {
        "contract",       "contract & signed",   "contract and signed",
        "cat % dog",      "cat but not dog",     "accident /5 vehicle",
        "cat +1 dog",     "\"medical records\"", "\"medical records",
        "\"the cat\"",    "\"of the\"",          "smi! aa!",
        "wom*n *at !tax", "(cat & dog) black",   "cat OR cat",
        "[3w] cat",       "O'Brien-Smith",       "cat )",
        "& cat",          "cat / dog",
    };
    int n = 0;
    for (const char* query : queries) write("search_query", "seed-" + std::to_string(++n), query);
    // One level of parentheses past the deepest the precedence tells apart, and ten thousand
    // terms: both refused as not well formed.
    write("search_query", "hostile-deep-nesting",
          std::string(4096, '(') + "a & b" + std::string(4096, ')') + " c");
    std::string terms = "cat";
    for (int i = 1; i < 10000; ++i) terms += i % 3 ? " dog" : " & bird";
    write("search_query", "hostile-many-terms", terms);
    // Queries whose work the search estimates before it runs them: a long quotation of the target
    // transcript's own lines, a common word quoted 24 times and 307 times on its own, and chains
    // of a thousand proximity steps over common words and over wildcards.
    const std::string lines =
        "Q. Did you sign the contract with Smith? A. Yes, the contract was signed in March. "
        "Q. Was the vehicle in the accident? A. The vehicle was damaged in the accident. ";
    std::string quotation;
    for (int i = 0; i < 4; ++i) quotation += lines;
    write("search_query", "hostile-long-quotation", "\"" + quotation + "\"");
    std::string the24, the307, near1000, wild1000;
    for (int i = 0; i < 24; ++i) the24 += (i ? " " : "") + std::string("the");
    for (int i = 0; i < 307; ++i) the307 += (i ? " " : "") + std::string("the");
    const char* common[] = {"the", "of", "cat", "dog", "vehicle"};
    const char* wild[] = {"c!", "t!", "a!", "d*g", "s!"};
    for (int i = 0; i < 1000; ++i) {
        near1000 += (i ? " /5 " : "") + std::string(common[i % 5]);
        wild1000 += (i ? " +3 " : "") + std::string(wild[i % 5]);
    }
    write("search_query", "hostile-quoted-word-24", "\"" + the24 + "\"");
    write("search_query", "hostile-word-307", the307);
    write("search_query", "hostile-proximity-1000", near1000);
    write("search_query", "hostile-wildcard-chain-1000", wild1000);
}

}  // namespace

// Portable exhibits written by our own writers: auxdata.xml of a small and a full record, an
// older document, and packages of images and of a native document, plus a package whose
// members are named to climb out of the extraction folder.
class SeedSink : public CXmlStream {
public:
    bool PutText(const char* text) override {
        m_text += text;
        return true;
    }
    bool PutChar(char c) override {
        m_text += c;
        return true;
    }
    std::string m_text;
};

std::string auxdataOf(const CPexAuxData& record) {
    SeedSink sink;
    CWriterExXml writer;
    writer.Write(&record, &sink);
    return sink.m_text;
}

CPexAuxData seedRecord() {
    CPexAuxData r;
    r.m_strGUID = "0A1B2C3D-0000-4000-8000-00000000ABCD";
    r.m_strName = "Letter &  memo \xE9";
    r.m_strAuthor = "Ann";
    r.m_nDataType = CPexAuxData::kResearch;
    const OleDateTime date = OleDateTime::FromFields(2023, 11, 30, 8, 15, 0);
    r.SetDate(&date);
    CPexItemDate item;
    item.m_nType = 1;
    item.m_Date = date;
    r.m_DocLevelDates.push_back(item);
    r.m_Issues[0].m_nID = 7;
    r.m_Issues[0].m_strText = "Damages";
    r.AddDocLevelIssue("b");
    r.AddDocLevelIssue("A");
    r.m_Notes[0].m_strText = "w1\r\n\r\nw2";
    r.m_Notes[0].m_Created = date;
    r.m_bIsVantor = true;
    r.m_strVZDatabase = "DB";
    r.SetVZRequestDate(&date);
    for (int i = 0; i < 2; ++i) {
        auto page = std::make_unique<CPexAuxDataPage>();
        page->m_nNumber = i + 1;
        page->m_strType = "TIF";
        page->m_nPages = 2 + i;
        page->m_File.m_strID = "11111111-2222-4333-8444-55555555555" + std::to_string(i);
        page->m_File.m_strName = "p" + std::to_string(i) + ".tif";
        r.m_Pages.push_back(std::move(page));
    }
    r.m_dwTotalPages = 5;
    CPexAuxDataFile ocr;
    ocr.m_strID = "33333333-2222-4333-8444-555555555555";
    ocr.m_strName = "OCR.xml";
    r.SetOcrFile(&ocr);
    auto link = std::make_unique<CPexAuxDataTxLink>();
    link->m_strID = "77777777-2222-4333-8444-555555555555";
    link->m_Start.Set(12, 3, 0);
    link->m_End.Set(12, 5, 40);
    r.m_Links.push_back(std::move(link));
    auto annotation = std::make_unique<CPexAuxDataAnnotation>();
    annotation->m_nPage = 1;
    annotation->m_bHasDate = true;
    annotation->m_Date = date;
    annotation->m_Issues.push_back(&r.m_Issues[0]);
    annotation->m_strComment = "check";
    r.m_Annotations.push_back(std::move(annotation));
    r.m_KeyFacts = {{5, "Motive"}};
    return r;
}

void pexSeeds() {
    write("pex_aux_data", "seed-fresh.xml", auxdataOf(CPexAuxData()));
    write("pex_aux_data", "seed-full.xml", auxdataOf(seedRecord()));
    write("pex_aux_data", "seed-older-forms.xml",
          "<?xml version=\"1.0\"?>\r\n<AuxData><Document GUID=\"G\"><Category>Old</Category><Comments>note"
          "</Comments><DataFormat>text</DataFormat><Pages><Page Pages=\"4\"/><Page/></Pages><Annotations>"
          "<Annotation Page=\"p0\"><IssueList><IssueID IDREF=\"Iss009\"/></IssueList></Annotation>"
          "</Annotations></Document></AuxData>\r\n");

    const fs::path folder = g_scratch / "pex";
    fs::create_directories(folder);
    const auto source = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    };
    const auto package = [&](CPexAuxData& record, CAddFilePEX* pages, CAddFilePEX* ocr,
                             CAddFilePEX* attachments) {
        const fs::path target = folder / "out.pex";
        fs::remove(target);
        CWriterPEX writer;
        if (!writer.WritePEX(target.c_str(), &record, pages, ocr, attachments, nullptr)) {
            std::fprintf(stderr, "fuzz_seedgen: the exhibit package writer failed\n");
            std::exit(1);
        }
        return readSeedFile(target);
    };
    CPexAuxData images = seedRecord();
    CAddFilePEX first, ocr, attachment;
    first.m_strID = "11111111-2222-4333-8444-555555555550";
    first.m_strFileName = "scan.tif";
    first.m_strSource =
        source("scan.tif", tiffOf(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, false));
    first.m_nPages = 1;
    auto second = std::make_unique<CAddFilePEX>();
    second->m_strID = "11111111-2222-4333-8444-555555555551";
    second->m_strFileName = "photo.JPG";
    second->m_strSource = source("photo.JPG", "not really a JPEG");
    first.m_pNext = std::move(second);
    ocr.m_strID = "33333333-2222-4333-8444-555555555555";
    ocr.m_strSource = source("ocr.xml",
                             "<Document><Page><Word X1=\"1\" Y1=\"2\" X2=\"3\" Y2=\"4\">Hi</Word></Page>"
                             "</Document>");
    attachment.m_strID = "66666666-2222-4333-8444-555555555555";
    attachment.m_strFileName = "OCR.xml";
    attachment.m_strSource = source("attached.txt", "an attachment named like a member");
    write("pex_package", "seed-images.pex", package(images, &first, &ocr, &attachment));

    CPexAuxData text;
    text.m_strGUID = "44444444-2222-4333-8444-555555555555";
    text.m_bIsImage = false;
    CAddFilePEX doc;
    doc.m_strID = "55555555-2222-4333-8444-555555555555";
    doc.m_strFileName = "memo.doc";
    doc.m_strSource = source("memo.doc", "native document bytes");
    write("pex_package", "seed-text.pex", package(text, &doc, nullptr, nullptr));

    CPexAuxData hostile;
    for (const char* name : {"../x", "/abs", "C:\\x", "a\\..\\..\\x", "P0.TIF"}) {
        auto page = std::make_unique<CPexAuxDataPage>();
        page->m_File.m_strName = name;
        hostile.m_Pages.push_back(std::move(page));
    }
    write("pex_package", "hostile-names-outside.pex",
          zipOf({{"auxdata.xml", auxdataOf(hostile)},
                 {"../x", "payload"},
                 {"/abs", "payload"},
                 {"C:\\x", "payload"},
                 {"a\\..\\..\\x", "payload"},
                 {"p0.tif", "first"},
                 {"P0.TIF", "same name in another case"}}));

    // A page member of 80 MiB of zeros, some 80 KiB stored: far beyond the extraction ratio.
    CPexAuxData bomb;
    auto bombPage = std::make_unique<CPexAuxDataPage>();
    bombPage->m_File.m_strName = "p0.tif";
    bomb.m_Pages.push_back(std::move(bombPage));
    write("pex_package", "hostile-page-bomb.pex",
          zipOf({{"auxdata.xml", auxdataOf(bomb)}, {"p0.tif", std::string(std::size_t(80) << 20, '\0')}}));
}

// Image files of the engine's tests, and exhibits holding them, for the page-by-page target.
void imagePageSeeds() {
    const fs::path folder = g_scratch / "images";
    fs::create_directories(folder);
    const auto made = [&](const std::string& name, bool ok) {
        if (!ok) {
            std::fprintf(stderr, "fuzz_seedgen: could not write %s\n", name.c_str());
            std::exit(1);
        }
        write("image_pages", "seed-" + name, readSeedFile(folder / name));
        return (folder / name).string();
    };
    const std::string fax = made("fax.tif", imgtest::writeFaxTiff((folder / "fax.tif").string()));
    made("grey.tif", imgtest::writeGreyTiff((folder / "grey.tif").string(), 3));
    made("two.gif", imgtest::writeTwoFrameGif((folder / "two.gif").string()));
    const std::string jpeg =
        made("page.jpg", imgtest::writeRaster((folder / "page.jpg").string(), 24, 11811));
    made("page.png", imgtest::writeRaster((folder / "page.png").string(), 32, 0));
    made("page.bmp", imgtest::writeRaster((folder / "page.bmp").string(), 8, 0));
    const std::string pdf = (folder / "pages.pdf").string();
    std::ofstream(pdf, std::ios::binary) << pdftest::makePdf({{200, 100}, {100, 150}});
    made("pages.pdf", true);
    // A page 2,006,000,000 points wide, and a damaged file whose repair would allocate an entry
    // for each of twenty million object numbers.
    write("image_pages", "hostile-wide-page.pdf", pdftest::pdfWithMediaBox("2006000000", "792"));
    write("image_pages", "hostile-object-number.pdf",
          "%PDF-1.0\n20000000 0 obj\n<<>>\nendobj\ntrailer<<>>\n");

    const auto exhibit = [&](const std::string& name,
                             const std::vector<std::pair<std::string, int>>& members) {
        CPexAuxData record;
        std::vector<std::unique_ptr<CAddFilePEX>> entries;
        for (const auto& [source, pages] : members) {
            auto entry = std::make_unique<CAddFilePEX>();
            entry->m_strSource = source;
            entry->m_strFileName = fs::path(source).filename().string();
            entry->m_nPages = pages;
            entries.push_back(std::move(entry));
        }
        for (std::size_t i = entries.size(); i-- > 1;) entries[i - 1]->m_pNext = std::move(entries[i]);
        CWriterPEX writer;
        made(name, writer.WritePEX((folder / name).c_str(), &record, entries.front().get(), nullptr, nullptr,
                                   nullptr));
    };
    exhibit("fax.pex", {{fax, 3}});
    exhibit("mixed.pex", {{jpeg, 1}, {pdf, 2}});
    exhibit("pdf-first.pex", {{pdf, 2}});
}

// A page of 64 x 48 whose text region, global (page association 0), declares 67 million symbol
// instances in a few bytes of coded data.
std::string globalTextRegion() {
    std::string region = jbig2files::regionData(6, 64, 48);
    region.replace(17 + 2, 4, std::string("\x04\0\0\0", 4));
    std::string file = jbig2files::pagesFile({{64, 48, {{6, region + std::string(8, '\xFF')}}}});
    file[13 + 30 + 6] = 0;
    return file;
}

// JBIG2 files made by our encoder: a page of shapes, two pages, a 1 x 1 page; and a page
// whose page information claims 100,000 x 100,000 pixels.
void jbig2Seeds() {
    const auto file = [](const std::vector<std::pair<std::uint32_t, std::uint32_t>>& sizes) {
        plat::jbig2::Encoder encoder;
        for (const auto& size : sizes) {
            encoder.StartPage(size.first, size.second, 11811, 11811);
            std::vector<std::uint8_t> line((size.first + 7) / 8);
            for (std::uint32_t y = 0; y < size.second; ++y) {
                for (std::size_t i = 0; i < line.size(); ++i)
                    line[i] = std::uint8_t((y / 4 + i) % 3 ? 0x00 : 0xF0);
                encoder.AddLine(line.data());
            }
            encoder.EndPage();
        }
        std::string bytes;
        encoder.Finish(bytes);
        return bytes;
    };
    write("jbig2", "seed-page.jb2", file({{200, 120}}));
    write("jbig2", "seed-two-pages.jb2", file({{64, 48}, {33, 9}}));
    write("jbig2", "seed-dot.jb2", file({{1, 1}}));
    std::string huge = file({{8, 8}});
    // The page information's width and height follow the file header and its segment header.
    for (std::size_t at : {24u, 28u}) huge.replace(at, 4, std::string("\x00\x01\x86\xA0", 4));
    write("jbig2", "hostile-huge-page.jb2", huge);
    // 3,801,089 pages declared after the file id and its flags byte, in a file of one page.
    std::string many = file({{8, 8}});
    many.replace(9, 4, std::string("\x00\x3A\x00\x01", 4));
    write("jbig2", "hostile-many-pages.jb2", many);
    // A symbol dictionary (arithmetic coding, template 0, the nominal adaptive pixels) declaring
    // a million exported and three million new symbols, after the page's information.
    std::string symbols = file({{8, 8}});
    std::string dictionary("\x00\x00\x00\x5A\x00\x00\x01\x00\x00\x00\x18\x00\x00", 13);
    dictionary += std::string("\x03\xFF\xFD\xFF\x02\xFE\xFE\xFE", 8);
    dictionary += std::string("\x00\x0F\x42\x40\x00\x2D\xC6\xC0", 8);
    dictionary += std::string("\xA5\x5A\xC3\x3C\x0F\xF0", 6);
    symbols.insert(43, dictionary);
    write("jbig2", "hostile-symbols.jb2", symbols);
    // A huge region after a segment header read otherwise by the decoder library than by the
    // standard: a short-form count of 5 referred-to segments, a long form without retention flags.
    write("jbig2", "regress-referred-count-5.jb2",
          jbig2files::regionAfterReferringSegment("\xA0" + std::string(5, '\0'), 480));
    write("jbig2", "regress-long-form-retention.jb2",
          jbig2files::regionAfterReferringSegment(std::string("\xE0\0\0\0", 4), 480));
    // Pattern dictionaries: 200,000 patterns of 32 x 255, and 4,096 of 128 x 255, on a 64 x 48 page.
    write("jbig2", "regress-pattern-count.jb2",
          jbig2files::pagesFile({{64, 48, {{16, jbig2files::patternDictionaryData(200000, 32, 255)}}}}));
    write("jbig2", "regress-pattern-bitmap.jb2",
          jbig2files::pagesFile({{64, 48, {{16, jbig2files::patternDictionaryData(4096, 128, 255)}}}}));
    // A global text region (page association 0) declaring 67 million symbol instances.
    write("jbig2", "regress-global-text-region.jb2", globalTextRegion());
    // A second page information of the page, 6,291,520 x 48 pixels, after its first of 64 x 48.
    std::string information;
    for (std::uint32_t v : {6291520u, 48u, 0u, 0u}) jbig2files::putBigEndian(information, v);
    write("jbig2", "regress-second-page-information.jb2",
          jbig2files::pagesFile({{64, 48, {{48, information + std::string(3, '\0')}}}}));
    // A page 12,799 wide of unknown height not marked striped: the decoder makes it 32,767 rows.
    std::string unstriped = jbig2files::pagesFile({{12799, 0xFFFFFFFFu, {}}});
    unstriped.replace(13 + 11 + 17, 2, std::string(2, '\0'));
    write("jbig2", "regress-unstriped-unknown-height.jb2", unstriped);
    // Files costing many pages of their size: a pattern dictionary before any page information;
    // a thousand dictionaries, or regions, of the page each; a halftone grid of the page's area
    // in 16 bit planes; a page of one pixel's width and 184,549,377 rows.
    write("jbig2", "regress-pattern-before-page.jb2", jbig2files::dictionaryBeforeThePage());
    write("jbig2", "regress-page-of-dictionaries.jb2", jbig2files::letterPageOfDictionaries());
    write("jbig2", "regress-page-of-regions.jb2", jbig2files::letterPageOfRegions());
    write("jbig2", "regress-halftone-bit-planes.jb2", jbig2files::halftoneGridInBitPlanes());
    write("jbig2", "regress-one-pixel-wide-page.jb2", jbig2files::onePixelWidePage());
    // A pattern dictionary, and a halftone grid in 16 bit planes, on a page of unknown height in
    // stripes of 64 x 16; three refinements of a 100-million-pixel page.
    write("jbig2", "regress-striped-page-of-patterns.jb2", jbig2files::stripedPageOfPatterns());
    write("jbig2", "regress-striped-page-of-halftone.jb2", jbig2files::stripedPageOfHalftone());
    write("jbig2", "regress-page-of-refinements.jb2", jbig2files::pageOfRefinements());
    // A text region placing one 2,000 x 2,000 symbol 65,000 times; a page of text regions'
    // symbols as the decoder reads them, two sizes placed by turns.
    write("jbig2", "regress-one-symbol-many-times.jb2", jbig2files::pageOfOneSymbolManyTimes());
    write("jbig2", "seed-text.jb2",
          jbig2files::pageOfText(64, 48, {{8, 8}, {16, 4}, {3, 12}}, {0, 1, 2, 1, 0}));
    // The same Huffman coded (standard tables, and a custom table of the separations), refined
    // by turns (both codings), of symbols refined and aggregated by their dictionary, of generic
    // template 2, and of a dictionary taking over the coding contexts of the one before; the
    // 2,000 x 2,000 symbol 65,000 times Huffman coded.
    const std::vector<jbig2files::SymbolSize> rising = {{16, 4}, {8, 8}, {3, 12}};
    write("jbig2", "seed-huffman-text.jb2", jbig2files::pageOfHuffmanText(64, 48, rising, {0, 1, 2, 1, 0}));
    write("jbig2", "seed-huffman-custom-table.jb2",
          jbig2files::pageOfHuffmanText(64, 48, {{8, 8}}, {0, 0, 0}, jbig2files::separationsOfOneBit(8)));
    const std::vector<bool> byTurns = {true, false, true, false, true};
    write("jbig2", "seed-refined-text.jb2",
          jbig2files::pageOfText(64, 48, rising, {0, 1, 2, 1, 0}, jbig2files::kNominalPixels, byTurns));
    write("jbig2", "seed-huffman-refined-text.jb2",
          jbig2files::pageOfHuffmanText(64, 48, rising, {0, 1, 2, 1, 0}, std::nullopt, false, byTurns));
    write("jbig2", "seed-aggregates.jb2", jbig2files::pageOfAggregates(64, 48, {2, 1, 0}));
    write("jbig2", "seed-template-2.jb2",
          jbig2files::pageOfText(64, 48, rising, {0, 1, 2}, {2, -1, 0, 0, 0, 0, 0, 0}, {}, 2));
    write("jbig2", "seed-contexts-handed-on.jb2",
          jbig2files::pageOfContextsHandedOn(64, 48, rising, {0, 1, 2}));
    write("jbig2", "regress-one-symbol-many-times-huffman.jb2",
          jbig2files::pageOfOneSymbolManyTimesByHuffman());
}

// A document in code page 1250 with fonts in other code pages, single- and double-byte, stand-ins
// of \\uN as bytes and pairs, and a character beyond 0xFFFF in two halves.
std::string codePagesRtf() {
    return "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil\\fcharset128 MS "
           "Mincho;}"
           "{\\f2\\fswiss\\fcharset204\\cpg1251 Arial Cyr;}{\\f3\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
           "{\\f4\\fnil\\fcharset77 Geneva;}{\\f5\\fmodern\\fcharset255 Terminal;}}"
           "\\f0 Dvo\\'f8\\'e1k {\\f2 \\'c8\\'e2\\'e0\\'ed}{\\f1\\uc2\\u1048\\'84\\'49 "
           "\\'84r\\'93\\'fa}{\\f3 \\'cb\\'ce}"
           "{\\f4 10\\'d012\\'c9}{\\f5 Caf\\'82}\\uc1\\u345\\'f8\\u-10179?\\u-8704?\\par}";
}

// A transcript saved as RTF by our writer, small inline texts of each construct the reader
// knows, and hostile nesting and truncation.
void rtfSeeds() {
    const fs::path ptx = g_scratch / "rtf-source.ptx";
    const std::string transcript = txtest::buildTranscript(samplePages());
    std::ofstream(ptx, std::ios::binary)
        .write(transcript.data(), static_cast<std::streamsize>(transcript.size()));
    CTXSessionMgr sessions;
    CTXFile* file = sessions.OpenSession(ptx.c_str(), "");
    const fs::path rtf = g_scratch / "transcript.rtf";
    if (!file || !CTxRtfWriter().ExportToRtf(*file, rtf.string())) {
        std::fprintf(stderr, "fuzz_seedgen: could not write the transcript's RTF\n");
        std::exit(1);
    }
    write("rtf", "seed-transcript.rtf", readSeedFile(rtf));
    sessions.CloseAllSessions();

    // A 2 x 1 packed bitmap, 24 bits: a blue and a green pixel.
    std::string dib;
    for (std::uint32_t v : {40u, 2u, 1u}) put32(dib, v);
    dib += std::string("\x01\x00\x18\x00", 4);
    for (std::uint32_t v : {0u, 8u, 0u, 0u, 0u, 0u}) put32(dib, v);
    dib += std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00", 8);
    std::string hex;
    for (unsigned char c : dib) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    const std::string head =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fmodern Courier "
        "New;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
    const std::pair<const char*, std::string> inline_[] = {
        {"formatting", "{\\b\\cf1 bold red}{\\i\\ul\\strike\\fs32\\f1\\highlight2 more}\\plain plain"},
        {"characters", "caf\\'e9 \\u8212? \\uc2\\u233\\'3f\\'3f \\emdash\\~\\{\\}\\line\\tab"},
        {"paragraphs",
         "\\qc\\li1440\\ri720\\fi-360\\sb240\\sa120\\sl-480\\tx2880 one\\par\\pard\\qr two\\page three\\sect "
         "four"},
        {"table",
         "\\trowd\\cellx1440\\cellx2880\\pard\\intbl a\\cell b\\cell\\row\\trowd\\cellx1440\\pard\\intbl "
         "c\\cell\\row\\pard after"},
        {"pictures", "{\\pict\\dibitmap0\\picw2\\pich1\\picwgoal720\\pichgoal360 " + hex +
                         "}{\\pict\\wmetafile8\\picwgoal720\\pichgoal720 0102}{\\pict\\pngblip 89504e47}"},
        {"destinations",
         "{\\info{\\title t}}{\\header h}{\\*\\unknown u}{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}"
         "{\\object{\\*\\objdata 00}{\\result shown}}\\bin2 xx end"},
    };
    for (const auto& [name, body] : inline_)
        write("rtf", std::string("seed-") + name + ".rtf", head + body + "}");
    write("rtf", "seed-codepages.rtf", codePagesRtf());
    write("rtf", "hostile-deep.rtf",
          "{\\rtf1 " + std::string(10000, '{') + "x" + std::string(10000, '}') + "}");
    write("rtf", "hostile-truncated.rtf", head + "text {\\b more\\'e");

    // The print layout starts from the same texts, and from words longer than many lines: one
    // with a bold piece, one of accented letters written as a letter and a combining accent and
    // of characters beyond the Basic Multilingual Plane.
    for (const auto& entry : fs::directory_iterator(g_corpus / "rtf"))
        write("rtf_print_layout", entry.path().filename().string(), readSeedFile(entry.path()));
    write("rtf_print_layout", "seed-long-word.rtf",
          head + std::string(3000, 'w') + "{\\b " + std::string(1500, 'b') + "}" + std::string(1200, 'w') +
              "}");
    std::string accented;
    for (int i = 0; i < 700; ++i) accented += i % 2 ? "e\\u769?" : "\\u-10187?\\u-8991?";
    write("rtf_print_layout", "seed-long-accented.rtf", head + accented + "}");
}

// Office packages and RTF as the document view's bounds read them: a word-processing package with
// a page break and a table, an OpenDocument text with repeated columns and page breaks, a
// spreadsheet, an RTF with a table, a page break and binary data; and one of each beyond a bound.
void officeBoundsSeeds() {
    const std::string word =
        "<w:document><w:body><w:p><w:r><w:br w:type=\"page\"/></w:r></w:p><w:tbl><w:tblGrid>";
    write("office_bounds", "seed-document.docx",
          zipOf({{"[Content_Types].xml", "<Types/>"},
                 {"word/document.xml",
                  word + "<w:gridCol/><w:gridCol w:w=\"1\"/></w:tblGrid></w:tbl></w:body></w:document>"}}));
    const std::string columns =
        "<table:table table:name=\"t\"><table:table-column table:number-columns-repeated=\"";
    write("office_bounds", "seed-text.odt",
          zipOf({{"mimetype", "application/vnd.oasis.opendocument.text"},
                 {"content.xml", "<office:document-content>" + columns +
                                     "3\"/><table:table-column/></table:table><text:soft-page-break/>"
                                     "</office:document-content>"}},
                {true, false}));
    write("office_bounds", "seed-sheet.xlsx",
          zipOf({{"xl/workbook.xml", "<workbook/>"}, {"xl/sheet1.xml", "<x/>"}}));
    write("office_bounds", "seed-text.rtf",
          "{\\rtf1\\ansi \\trowd\\cellx1000\\cellx2000 a\\cell b\\cell\\row x\\page y {\\*\\blip\\bin3 abc} "
          "\\fs-24 z}");
    std::string wide;
    for (int i = 0; i < 1001; ++i) wide += "<w:gridCol/>";
    write("office_bounds", "hostile-columns.docx",
          zipOf({{"word/document.xml", word + wide + "</w:tblGrid></w:tbl></w:body></w:document>"}}));
    write("office_bounds", "hostile-columns.odt",
          zipOf({{"mimetype", "application/vnd.oasis.opendocument.text"},
                 {"content.xml", columns + "1000000000000\"/></table:table>"}},
                {true, false}));
    // A text whose content.xml states almost 256 MiB in its directory entry and local header but
    // holds a line: the check inflates what the member holds, never what it states.
    std::string declared =
        zipOf({{"mimetype", "application/vnd.oasis.opendocument.text"},
               {"content.xml", "<office:document-content><text:p>x</text:p></office:document-content>"}},
              {true, false});
    const std::size_t entry = declared.find("PK\x01\x02", declared.find("PK\x01\x02") + 4);
    std::uint32_t local = 0;
    for (int i = 3; i >= 0; --i) local = local << 8 | std::uint8_t(declared[entry + 42 + std::size_t(i)]);
    patch32(declared, entry + 24, (256u << 20) - 1024);
    patch32(declared, local + 22, (256u << 20) - 1024);
    write("office_bounds", "regress-declared-size.odt", declared);
    write("office_bounds", "hostile-control-word.rtf", "{\\rtf1 \\" + std::string(40, 'a') + " x}");
    write("office_bounds", "hostile-bin-past-end.rtf", "{\\rtf1 \\bin99999 x}");
}

#ifdef TESSALY_SEEDGEN_DOCVIEW
// A native document's side files: our own exports of a three-page text, and hand-made files
// with what other engines write (indentation, comments, e-mail attachments, hidden runs,
// tags, resynchronised offsets, pages out of order and overlapping).
void docContentSeeds() {
    if (!ViewerTechInit()) {
        std::fprintf(stderr, "the document-viewing layer did not start: no side-file seeds\n");
        return;
    }
    const fs::path text = g_scratch / "three-pages.txt";
    std::string body;
    for (int page = 1; page <= 3; ++page) {
        for (int line = 0; line < 5; ++line)
            body += "Page " + std::to_string(page) + ", line " + std::to_string(line) +
                    ": the witness said \"yes\"; counsel objected.\n";
        if (page < 3) body += "\f";
    }
    std::ofstream(text, std::ios::binary) << body;
    const std::string pages = CViewerTechPageInfoCreator(false).CreateTmpPageInfo(text.string());
    const std::string words = CViewerTechWordInfoCreator(false).CreateTmpWordOffsetXml(text.string());
    write("page_info", "seed-export.xml", readSeedFile(pages));
    write("word_offsets", "seed-export.xml", readSeedFile(words));
    fs::remove(pages);
    fs::remove(words);
    ViewerTechDeInit();

    write(
        "page_info", "seed-indented.xml",
        "<?xml version=\"1.0\"?>\n<pageml>\n  <!-- one -->\n  <page ordinal=\"1\" name=\"i\">\n"
        "    <body>\n      <run startoffset=\"0\" endoffset=\"10\"/>\n      text\n"
        "      <run startoffset=\"11\" endoffset=\"20\"/>\n    </body>\n    <header><run startoffset=\"21\" "
        "endoffset=\"25\"/></header>\n  </page>\n  <page><body><run startoffset=\"7\" endoffset=\"8\"/>"
        "<run startoffset=\"x\"/></body><body><run startoffset=\"30\" endoffset=\"90\"/></body></page>\n"
        "</pageml>\n");
    write(
        "page_info", "seed-out-of-order.xml",
        "<pageml><page ordinal=\"3\" name=\"70000\"><body><run startoffset=\"200\" endoffset=\"300\"/></body>"
        "</page><page ordinal=\"1\" name=\"1\"><body><run startoffset=\"0\" endoffset=\"99\"/></body></page>"
        "<page ordinal=\"2\" name=\"2\"><body><run startoffset=\"50\" endoffset=\"250\"/></body></page>"
        "<page ordinal=\"-4\" name=\"9\"><body><run startoffset=\"4294967290\" endoffset=\"-1\"/></body>"
        "</page></pageml>");
    // Pages in descending order: lookups out of file order must not walk every page.
    std::string descending = "<pageml>";
    for (int page = 2000; page >= 1; --page)
        descending += "<page ordinal=\"" + std::to_string(page) + "\" name=\"" + std::to_string(page) +
                      "\"><body><run startoffset=\"" + std::to_string(100 * page + 1) + "\" endoffset=\"" +
                      std::to_string(100 * page + 99) + "\"/></body></page>";
    write("page_info", "hostile-descending-pages.xml", descending + "</pageml>");
    write(
        "word_offsets", "seed-markup.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><searchml><document type=\"Text\"><doc_properties>"
        "title</doc_properties><doc_content>"
        "<p offset=\"0\">ab<offset value=\"5\"/>cd <r hidden=\"on\">x</r>e</p>"
        "<p offset=\"10\">x<begin_tag type=\"hyperlink\"/>link<end_tag/>y<begin_tag type=\"linked_object\"/>"
        "OBJ<end_tag/></p>"
        "<p offset=\"30\"><begin_tag type=\"mailtype_email\"/>a@b.c<end_tag/> tail<target>t</target></p>"
        "<p>no offset <p offset=\"60\">inner</p> outer</p>"
        "<p offset=\"70\">caf\xC3\xA9 \xF0\x9F\x98\x80 <begin_tag type=\"bookmark\"/>mark<end_tag/></p>"
        "</doc_content></document></searchml>\n");
    write("word_offsets", "seed-mail.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><searchml><document type=\"MS Outlook\"><doc_content>"
          "<p offset=\"0\"><begin_tag type=\"MAIL_FROM\"/>From: x<end_tag/></p>"
          "<p offset=\"8\">See<document type=\"Microsoft Word 2007/2008\"><doc_content><p>attached</p>"
          "</doc_content></document></p>"
          "<p offset=\"12\">and<document type=\"PDF\"><p>pdf</p></document></p>"
          "</doc_content></document></searchml>\n");
    write("word_offsets", "hostile-padding.xml",
          "<searchml><p offset=\"10\">ab<offset value=\"4294967295\"/>cd<offset value=\"3\"/></p>"
          "<p offset=\"-5\"><r hidden=\"on\">h</r><r>q</r></p><end_tag/><end_tag/></searchml>");
    // Padding up to the greatest int: gigabytes unless the reader bounds it while reading.
    write("word_offsets", "hostile-offset-int-max.xml",
          "<p offset=\"0\">a<offset value=\"2147483647\"/></p>");
}
#endif

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(
            "usage: fuzz_seedgen <corpus folder>\nWrites the fuzz targets' seed inputs below the folder.\n");
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: fuzz_seedgen <corpus folder>\n");
        return 2;
    }
    g_corpus = fs::absolute(argv[1]);
    // The zip engine reads its settings: keep them, and every scratch file, in a private home.
    std::string scratch = (fs::temp_directory_path() / "tessaly-seedgen-XXXXXX").string();
    if (!::mkdtemp(scratch.data())) return 1;
    g_scratch = scratch;
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "TMPDIR"})
        ::setenv(name, scratch.c_str(), 1);

    lh5Seeds();
    containerSeeds();
    pageItemSeeds();
    zipSeeds();
    officeBoundsSeeds();
    xmlSeeds();
    bundleXmlSeeds();
    auxStreamSeeds();
    linkFileSeeds();
    bundleIndexSeeds();
    packageSeeds();
    dibSeeds();
    tiffSeeds();
    indexFilesSeeds();
    ocrWordsSeeds();
    searchQuerySeeds();
    pexSeeds();
    imagePageSeeds();
    jbig2Seeds();
    rtfSeeds();
#ifdef TESSALY_SEEDGEN_DOCVIEW
    docContentSeeds();
#endif
    seedgen::readerSeeds(g_corpus, g_scratch);
    seedgen::jetSeeds(g_corpus, g_scratch);
    seedgen::ocrSeeds(g_corpus, g_scratch);
    seedgen::loadFileSeeds(g_corpus);
    seedgen::asciiImportSeeds(g_corpus);
    seedgen::sanctionOptionsSeeds(g_corpus);
    seedgen::ptfSeeds(g_corpus);
    seedgen::tvxPackageSeeds(g_corpus);
    seedgen::sanctionJetSeeds(g_corpus, g_scratch / "sanction");
    seedgen::transcriptXmlSeeds(g_corpus);
    seedgen::tvxSeeds(g_corpus);
    seedgen::zpxZpnSeeds(g_corpus);
    seedgen::rtfToTextSeeds(g_corpus, g_scratch / "rtf_to_text");
    seedgen::presentationSeeds(g_corpus);
    seedgen::importInputSeeds(g_corpus, g_scratch);
    seedgen::videoExportSeeds(g_corpus, g_scratch);
    seedgen::installerSeeds(g_corpus, g_scratch);
    seedgen::settingsSeeds(g_corpus, g_scratch);
#ifdef TESSALY_SEEDGEN_MEDIA
    seedgen::mediaSeeds(g_corpus, g_scratch / "media");
#endif

    std::error_code ignored;
    fs::remove_all(g_scratch, ignored);
    return 0;
}
