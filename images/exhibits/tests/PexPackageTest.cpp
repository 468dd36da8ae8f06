/*
 * Builds exhibit packages on disk, reads them back and checks the member names, the record in
 * auxdata.xml, the result codes, the log messages and the cleanup of extracted files. Packages
 * come from CPEXFileFactory and CWriterPEX, or from the zip engine directly where a test needs
 * contents those writers would not produce. Reading goes through IPEXFile, which parses
 * auxdata.xml on demand, keeps the parsed parts and extracts members to files that last until it
 * is closed or destroyed. Later tests change packages in place or copy them, and the last two
 * cover a page that inflates enormously and the time taken by thousands of pages.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>

#include "devkit/VXException.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFileSys.h"
#include "foundation/zip/ZlibEngine.h"
#include "foundation/zip/tests/FileByteSource.h"
#include "images/exhibits/PEXFile.h"
#include "images/exhibits/WriterPEX.h"
#include "images/exhibits/tests/PexTestSupport.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Helpers that write into a temporary folder for the test. Those returning a path use EXPECT,
// since a fatal assertion needs a void function, so a failed build is reported and the test goes
// on.
class PexPackage : public ::testing::Test {
protected:
    void SetUp() override { m_dir = testsupport::makeTempDir("pex"); }

    std::string file(const std::string& name, const std::string& bytes) {
        const fs::path path = m_dir / name;
        writeFile(path, bytes);
        return path.string();
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    // An image package of the named images (their bytes are their names).
    std::string imagePackage(const std::string& name, const std::vector<std::string>& images,
                             CPexAuxData& record, int pages = 1) {
        std::vector<std::string> paths;
        // Distinct contents let a test tell which image a page index led to: "a.tif" holds "bytes
        // of a.tif".
        for (const std::string& image : images) paths.push_back(file(image, "bytes of " + image));
        const std::string target = path(name);
        // The writer also fills the caller's record with the page entries, which some tests read
        // without opening the package.
        EXPECT_EQ(CPEXFileFactory::ConstructImagePEXFile(target, &paths, &record, pages, nullptr), 0);
        return target;
    }

    // Gives the names in archive order, so that tests can check the order as well as the set. An
    // archive that cannot be opened gives an empty list, which then fails the caller's comparison.
    static std::vector<std::string> entryNames(const std::string& package) {
        ZlibEngineEx engine;
        ZipArchive* archive = engine.OpenArchive(package.c_str(), "r");
        std::vector<std::string> names;
        if (!archive) return names;
        for (int i = 0; i < engine.GetEntryCount(archive); ++i)
            names.push_back(engine.GetEntryName(archive, i));
        engine.CloseArchive(archive);
        return names;
    }

    // A zip written directly with the engine: the entries' bytes under the given names.
    std::string rawZip(const std::string& name,
                       const std::vector<std::pair<std::string, std::string>>& entries) {
        std::vector<std::string> sources;
        std::vector<const char*> sourcePtrs, names;
        for (std::size_t i = 0; i < entries.size(); ++i)
            sources.push_back(file("raw-source-" + std::to_string(i), entries[i].second));
        // The pointers are taken in a second loop, once sources has stopped growing. A push_back
        // may reallocate the vector and move its strings, which would leave earlier c_str()
        // pointers dangling.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            sourcePtrs.push_back(sources[i].c_str());
            names.push_back(entries[i].first.c_str());
        }
        const std::string target = path(name);
        ZlibEngineEx engine;
        EXPECT_EQ(engine.ZIPcompressEx(static_cast<int>(entries.size()), sourcePtrs.data(), names.data(),
                                       target.c_str(), 6),
                  0);
        return target;
    }

    // Runs the call and returns the text of the CVXException it throws, with the exception's type
    // in the out parameter. If nothing is thrown, type keeps the caller's value.
    static std::string thrownText(const std::function<void()>& open, int& type) {
        try {
            open();
        } catch (CVXException* e) {
            // The text is copied before Delete releases the exception that supplied it.
            const std::string text = e->GetError();
            type = e->GetType();
            e->Delete();
            return text;
        }
        return "no exception";
    }

    fs::path m_dir;
};

}  // namespace

TEST_F(PexPackage, TwoImagesGiveMembersTypesAndNumbers) {
    CPexAuxData record;
    record.m_strName = "Two images";
    const std::string package = imagePackage("two.pex", {"scan.tif", "photo.JPG"}, record);
    // The record comes first, then the pages as "p", a zero-based index and the original extension
    // with its case kept, so "photo.JPG" in second place becomes "p1.JPG".
    EXPECT_EQ(entryNames(package), (std::vector<std::string>{"auxdata.xml", "p0.tif", "p1.JPG"}));

    std::unique_ptr<IPEXFile> pex = CPEXFileFactory::OpenImagePEXFile(package);
    CPexAuxData read;
    ASSERT_TRUE(pex->ReadAuxData(&read, PEX_AUX_ALL));
    EXPECT_EQ(read.m_strName, "Two images");
    ASSERT_EQ(read.GetPageEntryCount(), 2u);
    // The page number counts from one while the member name counts from zero: number 2 belongs to
    // "p1.JPG". Both ".tif" and ".JPG" give an upper-case type, whatever the case of the
    // extension.
    const struct {
        const char* type;
        int number;
        const char* member;
        const char* original;
    } expected[] = {{"TIF", 1, "p0.tif", "scan.tif"}, {"JPEG", 2, "p1.JPG", "photo.JPG"}};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read.m_Pages[i]->m_strType, expected[i].type);
        EXPECT_EQ(read.m_Pages[i]->m_nNumber, expected[i].number);
        EXPECT_EQ(read.m_Pages[i]->m_nPages, 1);
        EXPECT_EQ(read.m_Pages[i]->m_File.m_strName, expected[i].member);
        EXPECT_EQ(read.m_Pages[i]->m_strOriginal, expected[i].original);
        EXPECT_EQ(read.m_Pages[i]->m_File.m_strID.size(), 36u);
    }
    std::vector<std::uint8_t> bytes;
    // The vector overload of GetFile returns the member's bytes; the string overload below
    // extracts the member and returns the path of the file.
    ASSERT_TRUE(pex->GetFile(1, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "bytes of photo.JPG");
    std::string extracted;
    ASSERT_TRUE(pex->GetFile(0, extracted));
    EXPECT_EQ(readFile(extracted), "bytes of scan.tif");
}

TEST_F(PexPackage, PageTypesByName) {
    const struct {
        const char* name;
        // Extensions are matched without regard to case, as "a.PDF" shows. An extension with no
        // type of its own, such as "bmp", falls back to IMAGE, and so does a name without one.
        const char* type;
    } cases[] = {{"a.PDF", "PDF"}, {"b.tiff", "TIF"},  {"c.jb2", "JBIG2"},
                 {"d.png", "PNG"}, {"e.bmp", "IMAGE"}, {"noext", "IMAGE"}};
    CPexAuxData record;
    std::vector<std::string> names;
    for (const auto& c : cases) names.push_back(c.name);
    imagePackage("types.pex", names, record);
    ASSERT_EQ(record.GetPageEntryCount(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(record.m_Pages[i]->m_strType, cases[i].type);
    // "noext" is the sixth image, so its member is "p5" with no dot or extension added.
    EXPECT_EQ(record.m_Pages[5]->m_File.m_strName, "p5");

    // A text exhibit's pages are TEXT whatever their names.
    CPexAuxData text;
    text.m_bIsImage = false;
    CAddFilePEX doc;
    doc.m_strFileName = "letter.pdf";
    doc.m_strSource = file("letter.pdf", "%PDF");
    CWriterPEX writer;
    ASSERT_TRUE(writer.WritePEX(path("text.pex").c_str(), &text, &doc, nullptr, nullptr, nullptr));
    // WritePEX reports back through its arguments: the record gains the page entry, and doc gains
    // the member name, which still takes its extension from "letter.pdf".
    EXPECT_EQ(text.m_Pages[0]->m_strType, "TEXT");
    EXPECT_EQ(doc.m_strMember, "p0.pdf");
}

TEST_F(PexPackage, OneImageOfManyPages) {
    CPexAuxData record;
    // The page count describes the image file, not the number of files: one member with seven
    // pages inside.
    const std::string package = imagePackage("seven.pex", {"multi.tif"}, record, 7);
    std::unique_ptr<IPEXFile> pex = CPEXFileFactory::OpenPEXFile(package);
    // GetPageCount counts page entries, so it gives 1 here. The seven pages show in m_nPages and
    // in the total.
    EXPECT_EQ(pex->GetPageCount(), 1u);
    CPexAuxData read;
    ASSERT_TRUE(pex->ReadAuxData(&read, PEX_AUX_META | PEX_AUX_PAGES));
    EXPECT_EQ(read.m_Pages[0]->m_nPages, 7);
    EXPECT_EQ(read.m_dwTotalPages, 7u);
}

// Covers the four results: 1001 when the target already exists, 1000 for a null or empty argument,
// 1002 when the write fails and 0 for success. A failure must leave the disk as it was.
TEST_F(PexPackage, ConstructionCodes) {
    pextest::LogCapture log(2);
    const std::string image = file("i.tif", "i");
    const std::vector<std::string> images{image};
    const std::vector<std::string> none;
    CPexAuxData record;

    const std::string existing = file("existing.pex", "not to be touched");
    EXPECT_EQ(CPEXFileFactory::ConstructImagePEXFile(existing, &images, &record, 1, nullptr), 1001);
    EXPECT_EQ(readFile(existing), "not to be touched");
    EXPECT_EQ(CPEXFileFactory::ConstructImagePEXFile(path("n.pex"), nullptr, &record, 1, nullptr), 1000);
    EXPECT_EQ(CPEXFileFactory::ConstructImagePEXFile(path("n.pex"), &images, nullptr, 1, nullptr), 1000);
    // An empty image list shares code 1000 with the null arguments; the log message is what tells
    // them apart.
    EXPECT_EQ(CPEXFileFactory::ConstructImagePEXFile(path("n.pex"), &none, &record, 1, nullptr), 1000);
    EXPECT_FALSE(fs::exists(path("n.pex")));
    // A page file that cannot be read fails the write and leaves no package.
    const std::vector<std::string> missing{path("missing.tif")};
    EXPECT_EQ(CPEXFileFactory::ConstructImagePEXFile(path("m.pex"), &missing, &record, 1, nullptr), 1002);
    EXPECT_FALSE(fs::exists(path("m.pex")));
    // Missing folders are made; success clears the current file error.
    XErrSetError("XERR_TEST", "an earlier failure");
    const std::string deep = path("a/b/c/deep.pex");
    EXPECT_EQ(CPEXFileFactory::ConstructImagePEXFile(deep, &images, &record, 1, nullptr), 0);
    EXPECT_TRUE(fs::exists(deep));
    EXPECT_STREQ(XErrGetErrorName(), "");
    // Every build folder is gone, after failures too.
    EXPECT_TRUE(fs::is_empty(GetTempFolderPath()));

    const std::string text = log.text();
    EXPECT_NE(text.find("CPEXFileFactory::ConstructImagePEXFile Construction of PEX File '" + path("n.pex") +
                        "' failed due to a critical argument being NULL."),
              std::string::npos);
    EXPECT_NE(text.find("' failed due to a zero length image list."), std::string::npos);
}

// Member names must be unique without regard to case. A clash gets a counter before the extension:
// "OCR.xml" meets the OCR member and becomes "OCR-2.xml", "A.TXT" meets "a.txt" and becomes
// "A-2.TXT", and "P0.TIF" meets the page "p0.tif" and becomes "P0-2.TIF".
TEST_F(PexPackage, ClashingAttachmentsGetUniqueMemberNames) {
    CPexAuxData record;
    CAddFilePEX page;
    page.m_strFileName = "p.tif";
    page.m_strSource = file("p.tif", "page");
    CAddFilePEX ocr;
    // No file name is set: the OCR file is stored as "OCR.xml" whatever its source is called.
    ocr.m_strSource = file("ocr-source.xml", "<OCR/>");
    auto first = std::make_unique<CAddFilePEX>();
    first->m_strFileName = "OCR.xml";
    first->m_strSource = file("attached-ocr.xml", "attached ocr");
    // Each node owns the next through m_pNext, so first keeps the whole chain alive and the raw
    // pointers serve just to fill the nodes in.
    CAddFilePEX* second = (first->m_pNext = std::make_unique<CAddFilePEX>()).get();
    second->m_strFileName = "a.txt";
    second->m_strSource = file("a.txt", "lower");
    CAddFilePEX* third = (second->m_pNext = std::make_unique<CAddFilePEX>()).get();
    third->m_strFileName = "A.TXT";
    third->m_strSource = file("upper.txt", "upper");
    CAddFilePEX* fourth = (third->m_pNext = std::make_unique<CAddFilePEX>()).get();
    fourth->m_strFileName = "P0.TIF";
    fourth->m_strSource = file("p0-attached", "page-like");

    CWriterPEX writer;
    const std::string package = path("attached.pex");
    ASSERT_TRUE(writer.WritePEX(package.c_str(), &record, &page, &ocr, first.get(), nullptr));
    EXPECT_EQ(entryNames(package), (std::vector<std::string>{"auxdata.xml", "p0.tif", "OCR.xml", "OCR-2.xml",
                                                             "a.txt", "A-2.TXT", "P0-2.TIF"}));

    std::unique_ptr<IPEXFile> pex = CPEXFileFactory::OpenPEXFile(package);
    CPexAuxData read;
    ASSERT_TRUE(pex->ReadAuxData(&read, PEX_AUX_ALL));
    ASSERT_EQ(read.m_Attachments.size(), 4u);
    // The attachments are read back in chain order. Comparing contents shows that a renamed member
    // still leads to its own bytes and not to those of the name it clashed with.
    const char* contents[] = {"attached ocr", "lower", "upper", "page-like"};
    for (std::size_t i = 0; i < 4; ++i) {
        std::string extracted;
        ASSERT_TRUE(pex->GetAttachmentFile(read.m_Attachments[i].get(), extracted)) << i;
        EXPECT_EQ(readFile(extracted), contents[i]);
    }
    std::string ocrPath;
    ASSERT_TRUE(pex->GetOcrFile(ocrPath));
    EXPECT_EQ(readFile(ocrPath), "<OCR/>");
    EXPECT_TRUE(read.m_bHasOcr);
    ASSERT_NE(pex->GetOcrFile(), nullptr);
}

// Separates the two exception types: 1 for a package that opens but holds the wrong kind of
// exhibit, 2 for one that cannot be found or has no record.
TEST_F(PexPackage, WrongKindAndUnreadablePackagesThrow) {
    CPexAuxData text;
    text.m_bIsImage = false;
    CAddFilePEX doc;
    doc.m_strFileName = "memo.doc";
    doc.m_strSource = file("memo.doc", "doc");
    CWriterPEX writer;
    const std::string textPackage = path("text.pex");
    ASSERT_TRUE(writer.WritePEX(textPackage.c_str(), &text, &doc, nullptr, nullptr, nullptr));
    CPexAuxData image;
    const std::string imagePackagePath = imagePackage("image.pex", {"i.tif"}, image);
    // A well-formed zip without auxdata.xml, so the failure comes from the missing record and not
    // from the archive.
    const std::string noAuxData = rawZip("plain.pex", {{"x.txt", "x"}});

    const struct {
        std::function<void()> open;
        int type;
        std::string text;
    } cases[] = {
        {[&] { CPEXFileFactory::OpenImagePEXFile(textPackage); }, 1,
         "Could not open PEX file '" + textPackage + "'. It did not contain an image."},
        {[&] { CPEXFileFactory::OpenTextPEXFile(imagePackagePath); }, 1,
         "Could not open PEX file '" + imagePackagePath + "'. It did not contain a valid text file."},
        {[&] { CPEXFileFactory::OpenPEXFile(noAuxData); }, 2, "Could not open PEX file '" + noAuxData + "'."},
        {[&] { CPEXFileFactory::OpenPEXFile(path("absent.pex")); }, 2,
         "Could not find PEX file '" + path("absent.pex") + "'."},
    };
    for (const auto& c : cases) {
        // No case expects -1, so a call that throws nothing fails on the type as well as on the
        // text.
        int type = -1;
        EXPECT_EQ(thrownText(c.open, type), c.text);
        EXPECT_EQ(type, c.type) << c.text;
    }
    EXPECT_NO_THROW(CPEXFileFactory::OpenTextPEXFile(textPackage));
}

TEST_F(PexPackage, GetterMessages) {
    // Capturing starts before the package is opened, because the last check looks for the message
    // logged by a successful open.
    pextest::LogCapture log(0);
    CPexAuxData record;
    const std::string package = imagePackage("three.pex", {"a.tif", "b.tif", "c.tif"}, record);
    std::unique_ptr<IPEXFile> pex = CPEXFileFactory::OpenPEXFile(package);
    std::string out;
    // Three pages have the indexes 0 to 2, so 5 is out of range. Bad arguments answer false and
    // log a message; they do not throw.
    EXPECT_FALSE(pex->GetFile(5, out));
    EXPECT_FALSE(pex->GetPageFile(nullptr, out));
    EXPECT_FALSE(pex->ReadAuxData(nullptr, PEX_AUX_ALL));
    const std::string text = log.text();
    EXPECT_NE(text.find("CPEXFile::GetFile called with invalid dwFileNum (5) for PEX file '" + package +
                        "'. Returning false."),
              std::string::npos);
    EXPECT_NE(text.find("CPEXFile::GetPageFile called with NULL pPage.\tPEXFile 407 "), std::string::npos);
    EXPECT_NE(text.find("CPEXFile::ReadAuxData called with NULL pData.\tPEXFile 343 "), std::string::npos);
    EXPECT_NE(text.find("CPEXFile::OpenPexFile successfully opened file '" + package + "'."),
              std::string::npos);
}

// Follows the cached record through one object's life. A request covered by the loaded parts is
// answered from memory, and a request for more parts parses auxdata.xml again.
TEST_F(PexPackage, PartCache) {
    pextest::LogCapture log(1);
    CPexAuxData record;
    record.m_strName = "Cached";
    record.m_KeyFacts = {{1, "fact"}};
    const std::string package = imagePackage("cache.pex", {"a.tif", "b.tif"}, record);
    std::unique_ptr<IPEXFile> file = CPEXFileFactory::OpenPEXFile(package);
    // The loaded parts are checked through the concrete class. The factory's result is a CPEXFile,
    // which the cast relies on.
    auto* pex = static_cast<CPEXFile*>(file.get());

    // The first getter triggers the first parse, which loads the metadata and the pages together.
    EXPECT_EQ(pex->GetPageCount(), 2u);
    EXPECT_EQ(pex->GetLoadedParts(), PEX_AUX_META | PEX_AUX_PAGES);

    // Metadata asked with pages loaded: the core metadata only is copied.
    CPexAuxData metaOnly;
    // A key fact unlike the package's own {1, "fact"}. Its survival shows that a metadata-only
    // request leaves the caller's lists untouched, where a copy of the whole record would replace
    // them.
    metaOnly.m_KeyFacts = {{7, "mine"}};
    ASSERT_TRUE(pex->ReadAuxData(&metaOnly, PEX_AUX_META));
    EXPECT_EQ(metaOnly.m_strName, "Cached");
    EXPECT_TRUE(metaOnly.m_Pages.empty());
    EXPECT_EQ(metaOnly.m_KeyFacts, (std::vector<std::pair<std::uint32_t, std::string>>{{7, "mine"}}));
    EXPECT_EQ(pex->GetLoadedParts(), PEX_AUX_META | PEX_AUX_PAGES);

    // The loaded parts asked again: a copy of the whole record.
    CPexAuxData same;
    ASSERT_TRUE(pex->ReadAuxData(&same, PEX_AUX_META | PEX_AUX_PAGES));
    EXPECT_EQ(same.GetPageEntryCount(), 2u);
    EXPECT_EQ(same.m_KeyFacts.size(), 1u);

    // Repeated getters answer from the record: auxdata.xml was parsed once so far.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(pex->GetName(), "Cached");
        EXPECT_EQ(pex->GetPageCount(), 2u);
        EXPECT_TRUE(pex->IsImage());
    }

    // Other parts: read again.
    CPexAuxData all;
    // Goes beyond the loaded parts, so this is the second parse, after the one made by the first
    // GetPageCount.
    ASSERT_TRUE(pex->ReadAuxData(&all, PEX_AUX_ALL));
    EXPECT_EQ(pex->GetLoadedParts(), PEX_AUX_ALL);
    EXPECT_EQ(all.GetPageEntryCount(), 2u);

    const std::string text = log.text();
    // Counts parses by their log line, restarting the search one character past each hit. Two are
    // expected; a cache that stopped working would add one for each getter in the loop above.
    std::size_t parses = 0;
    for (std::size_t at = text.find("ReadAuxData Openzip file"); at != std::string::npos;
         at = text.find("ReadAuxData Openzip file", at + 1))
        ++parses;
    EXPECT_EQ(parses, 2u);
}

TEST_F(PexPackage, FailedRereadClearsTheLoadedParts) {
    CPexAuxData record;
    record.m_strName = "First";
    const std::string package = imagePackage("reread.pex", {"a.tif"}, record);
    std::unique_ptr<IPEXFile> file = CPEXFileFactory::OpenPEXFile(package);
    auto* pex = static_cast<CPEXFile*>(file.get());
    // Puts "First" in the cached record, so that a stale answer would be noticed at the end.
    EXPECT_EQ(pex->GetName(), "First");
    pex->Close();
    // The package changes under the closed object into one whose auxdata.xml has no pages.
    fs::remove(package);
    rawZip("reread.pex",
           {{"auxdata.xml", "<AuxData><Document GUID=\"G\"><Name>Second</Name></Document></AuxData>"}});
    // The closed object reopens the path and finds the new package. A record without pages fails
    // the read of the page part, which gives 0 and must also clear the loaded parts. Otherwise
    // GetName would still answer "First" from the old record.
    EXPECT_EQ(pex->GetPageCount(), 0u);
    EXPECT_EQ(pex->GetLoadedParts(), 0u);
    EXPECT_EQ(pex->GetName(), "Second");
}

// An extracted file belongs to the object: its path is good until Close or destruction, so a
// caller who needs it longer must copy it.
TEST_F(PexPackage, CloseRemovesExtractedMembersAndAGetterReopens) {
    CPexAuxData record;
    const std::string package = imagePackage("close.pex", {"a.tif", "b.tif"}, record);
    std::unique_ptr<IPEXFile> pex = CPEXFileFactory::OpenPEXFile(package);
    std::string first;
    ASSERT_TRUE(pex->GetFile(first));
    ASSERT_TRUE(fs::exists(first));
    EXPECT_TRUE(pex->Close());
    EXPECT_FALSE(pex->IsOpen());
    EXPECT_FALSE(fs::exists(first));
    std::string second;
    // No explicit open is needed; the getter opens the package again and extracts into a new file.
    ASSERT_TRUE(pex->GetFile(1, second));
    EXPECT_TRUE(pex->IsOpen());
    EXPECT_EQ(readFile(second), "bytes of b.tif");
    pex.reset();
    EXPECT_FALSE(fs::exists(second));
}

// The package is read through a byte source over a stream the caller opened. The caller keeps
// ownership of the stream and closes it after the object is gone.
TEST_F(PexPackage, OpenedFromACallersSource) {
    CPexAuxData record;
    const std::string package = imagePackage("handle.pex", {"a.tif", "b.png"}, record);
    std::FILE* stream = std::fopen(package.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    ZipByteSource source = ziptest::fileByteSource(stream);
    {
        std::unique_ptr<IPEXFile> pex = CPEXFileFactory::OpenImagePEXFileWithHandle(source);
        // With no path to report, the object carries this marker instead, so GetPath is no file
        // name here.
        EXPECT_EQ(static_cast<CPEXFile*>(pex.get())->GetPath(), "*OPENED*WITH*HANDLE*");
        EXPECT_EQ(pex->GetPageCount(), 2u);
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(pex->GetFile(1, bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "bytes of b.png");
        // Closed, it cannot be opened again by its pseudo path.
        pex->Close();
        EXPECT_FALSE(pex->GetFile(0, bytes));
    }
    // The caller's stream is still open and usable.
    EXPECT_EQ(std::fseek(stream, 0, SEEK_SET), 0);
    char magic[2] = {};
    EXPECT_EQ(std::fread(magic, 1, 2, stream), 2u);
    EXPECT_EQ(std::string(magic, 2), "PK");
    std::fclose(stream);
}

// Entry names that would leave the extraction folder are never written anywhere.
TEST_F(PexPackage, HostileEntryNamesStayInside) {
    // Covers a parent step, a rooted path, a drive letter, backslashes as separators and a climb
    // of two levels.
    const char* hostile[] = {"../x", "/abs", "C:\\x", "a\\..\\..\\x", "../../escaped"};
    CPexAuxData record;
    // The record has to list the same names as the archive, because GetFile goes from a page index
    // to the member name in the record. The XML writer stores the names as given, which makes a
    // package the normal writer would not.
    for (const char* name : hostile) {
        auto page = std::make_unique<CPexAuxDataPage>();
        page->m_File.m_strName = name;
        record.m_Pages.push_back(std::move(page));
    }
    pextest::StringSink sink;
    CWriterExXml writer;
    ASSERT_TRUE(writer.Write(&record, &sink));
    std::vector<std::pair<std::string, std::string>> entries{{"auxdata.xml", sink.m_text}};
    for (const char* name : hostile) entries.emplace_back(name, "payload");
    const std::string package = rawZip("hostile.pex", entries);

    std::unique_ptr<IPEXFile> pex = CPEXFileFactory::OpenPEXFile(package);
    ASSERT_EQ(pex->GetPageCount(), std::size(hostile));
    for (unsigned long i = 0; i < std::size(hostile); ++i) {
        std::string out;
        EXPECT_FALSE(pex->GetFile(i, out)) << hostile[i] << " gave " << out;
    }
    // Closes the package first, so that the walk looks at what remains on disk once the object has
    // removed its own files.
    pex.reset();
    // The extraction folder lies two levels below the test's root (root/tmp/<folder>).
    for (const auto& entry : fs::recursive_directory_iterator(testsupport::testRoot())) {
        // The raw-source files are the inputs rawZip wrote and do hold the payload, so they are
        // left out. rfind with position 0 tests for a prefix.
        if (entry.is_regular_file() && entry.path().filename().string().rfind("raw-source-", 0) != 0) {
            EXPECT_NE(readFile(entry.path()), "payload") << entry.path();
        }
    }
    // Looks one level above the test's root, which the walk does not reach. A climb of two levels
    // from the extraction folder would end in the root itself, and the walk covers that.
    EXPECT_FALSE(fs::exists(testsupport::testRoot().parent_path() / "escaped"));
    EXPECT_FALSE(fs::exists("/abs"));
}

// Inserting OCR changes the package in place. A second insertion replaces the member; a second
// entry of the same name would leave it open which one a reader finds.
TEST_F(PexPackage, InsertOcrLeavesExactlyOneMember) {
    CPexAuxData record;
    const std::string package = imagePackage("ocr.pex", {"a.tif"}, record);
    CAddFilePEX ocr;
    ocr.m_strSource = file("ocr1.xml", "<OCR>1</OCR>");
    ASSERT_TRUE(InsertOCRIntoPEX(package.c_str(), &record, &ocr));
    // The call fills in the member name and a new 36-character ID on the caller's object.
    EXPECT_EQ(ocr.m_strMember, "OCR.xml");
    EXPECT_EQ(ocr.m_strID.size(), 36u);
    CAddFilePEX again;
    again.m_strSource = file("ocr2.xml", "<OCR>2</OCR>");
    ASSERT_TRUE(InsertOCRIntoPEX(package.c_str(), &record, &again));
    const std::vector<std::string> names = entryNames(package);
    EXPECT_EQ(std::count(names.begin(), names.end(), "OCR.xml"), 1);

    std::unique_ptr<IPEXFile> pex = CPEXFileFactory::OpenPEXFile(package);
    CPexAuxData read;
    ASSERT_TRUE(pex->ReadAuxData(&read, PEX_AUX_ALL));
    EXPECT_TRUE(read.m_bHasOcr);
    EXPECT_EQ(read.m_OcrFile.m_strName, "OCR.xml");
    // The record must point to the second insertion. A leftover first ID would mean the member was
    // replaced but auxdata.xml was not.
    EXPECT_EQ(read.m_OcrFile.m_strID, again.m_strID);
    std::string ocrPath;
    ASSERT_TRUE(pex->GetOcrFile(ocrPath));
    EXPECT_EQ(readFile(ocrPath), "<OCR>2</OCR>");
    EXPECT_FALSE(InsertOCRIntoPEX(package.c_str(), &record, nullptr));
}

TEST_F(PexPackage, CopyWithAuxData) {
    pextest::LogCapture log(2);
    CPexAuxData record;
    record.m_strName = "Original";
    const std::string package = imagePackage("source.pex", {"a.tif"}, record);
    const std::string existing = file("existing.pex", "keep me");

    CPexAuxData renamed = record;
    renamed.m_strName = "Renamed";
    // With the last argument true, an existing target is refused and keeps its bytes. The calls
    // below pass false.
    EXPECT_FALSE(CopyPEXWithAuxData(package, existing, &renamed, "", true));
    EXPECT_EQ(readFile(existing), "keep me");

    const std::string copy = path("copy.pex");
    ASSERT_TRUE(CopyPEXWithAuxData(package, copy, &renamed, "", false));
    EXPECT_EQ(CPEXFileFactory::OpenPEXFile(copy)->GetName(), "Renamed");
    // The source is opened again to show that the new name went into the copy alone.
    EXPECT_EQ(CPEXFileFactory::OpenPEXFile(package)->GetName(), "Original");

    // An OCR file asked for but missing is a failure; the copy keeps its new metadata.
    const std::string withOcr = path("with-ocr.pex");
    EXPECT_FALSE(CopyPEXWithAuxData(package, withOcr, &renamed, path("no-such-ocr.xml"), false));
    EXPECT_NE(log.text().find("OCR file not found " + path("no-such-ocr.xml")), std::string::npos);
    EXPECT_EQ(CPEXFileFactory::OpenPEXFile(withOcr)->GetName(), "Renamed");

    const std::string ocr = file("ocr.xml", "<OCR/>");
    // The target is still there from the failed call above. With false it is overwritten, so the
    // same path can be tried again.
    ASSERT_TRUE(CopyPEXWithAuxData(package, withOcr, &renamed, ocr, false));
    std::string ocrPath;
    EXPECT_TRUE(CPEXFileFactory::OpenPEXFile(withOcr)->GetOcrFile(ocrPath));
}

// A failed update must not leave a half-changed package. The three failures are a null record, a
// file that is no zip and an OCR source that does not exist.
TEST_F(PexPackage, FailedMetadataUpdateLeavesThePackage) {
    CPexAuxData record;
    const std::string package = imagePackage("keep.pex", {"a.tif"}, record);
    const std::string before = readFile(package);
    EXPECT_FALSE(WritePEXAuxData(package.c_str(), nullptr));
    const std::string notZip = file("not-a-zip.pex", "plain text");
    EXPECT_FALSE(WritePEXAuxData(notZip.c_str(), &record));
    EXPECT_EQ(readFile(notZip), "plain text");
    CAddFilePEX ocr;
    ocr.m_strSource = path("missing-ocr.xml");
    EXPECT_FALSE(InsertOCRIntoPEX(package.c_str(), &record, &ocr));
    // The whole file is compared byte for byte, which also covers the null-record call above.
    EXPECT_EQ(readFile(package), before);
}

// A page member that inflates far beyond its stored bytes is neither written out nor read into
// memory: the package limits hold for exhibits too. The other pages still read.
TEST_F(PexPackage, APageInflatingFarBeyondItsStoredBytesIsRefused) {
    pextest::LogCapture log(2);
    // 80 shifted left by 20 is 80 x 1,048,576 = 83,886,080 zero bytes, which deflate shrinks to
    // well under the 1 MiB checked below. Such a ratio is what the package limits refuse.
    const std::string zeros = file("zeros.tif", std::string(std::size_t(80) << 20, '\0'));
    const std::string page = file("page.tif", "bytes of page.tif");
    // The ordinary page stands on both sides of the large one, so reading index 2 shows that a
    // refusal does not spoil the members after it.
    const std::vector<std::string> pages{page, zeros, page};
    CPexAuxData record;
    const std::string package = path("bomb.pex");
    ASSERT_EQ(CPEXFileFactory::ConstructImagePEXFile(package, &pages, &record, 1, nullptr), 0);
    EXPECT_LT(fs::file_size(package), std::uintmax_t(1) << 20);
    fs::remove(zeros);

    std::unique_ptr<IPEXFile> pex = CPEXFileFactory::OpenImagePEXFile(package);
    std::string extracted;
    std::vector<std::uint8_t> bytes;
    // Both overloads are tried, since extracting to a file and reading into memory must each keep
    // to the limit. The vector is left empty, with no partial data.
    EXPECT_FALSE(pex->GetFile(1, extracted));
    EXPECT_FALSE(pex->GetFile(1, bytes));
    EXPECT_TRUE(bytes.empty());
    for (const unsigned long sound : {0ul, 2ul}) {
        ASSERT_TRUE(pex->GetFile(sound, extracted)) << sound;
        EXPECT_EQ(readFile(extracted), "bytes of page.tif");
        ASSERT_TRUE(pex->GetFile(sound, bytes)) << sound;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "bytes of page.tif");
    }
    // The message gives the member's stated size, the same 83886080 bytes that were put in.
    EXPECT_NE(log.text().find("The member \"p1.tif\" states 83886080 bytes from "), std::string::npos);
}

// Extracting the pages of an exhibit of thousands costs about what reading them into memory
// does, and closing it what removing them does: no step lists the extraction folder per page.
TEST_F(PexPackage, ThousandsOfPagesExtractAndCloseInTimeLinearInThePages) {
    // Large enough for quadratic work to show: listing the folder once per extracted page would
    // visit about 3000 x 3001 / 2, or 4.5 million, entries.
    constexpr unsigned long kPages = 3000;
    std::vector<std::string> images;
    for (unsigned long i = 0; i < kPages; ++i)
        images.push_back(file("i" + std::to_string(i) + ".tif", "page"));
    CPexAuxData record;
    const std::string package = path("many.pex");
    ASSERT_EQ(CPEXFileFactory::ConstructImagePEXFile(package, &images, &record, 1, nullptr), 0);
    // The C standard defines clock() as processor time, so the figures depend less on what else
    // the machine is doing than elapsed time would.
    const auto seconds = [](std::clock_t since) { return double(std::clock() - since) / CLOCKS_PER_SEC; };

    std::unique_ptr<IPEXFile> pex = CPEXFileFactory::OpenImagePEXFile(package);
    std::clock_t began = std::clock();
    std::vector<std::uint8_t> bytes;
    // Reading into memory writes no files and serves as the yardstick for the two timings that
    // follow.
    for (unsigned long i = 0; i < kPages; ++i) ASSERT_TRUE(pex->GetFile(i, bytes)) << i;
    const double reading = seconds(began);
    began = std::clock();
    std::string extracted;
    for (unsigned long i = 0; i < kPages; ++i) ASSERT_TRUE(pex->GetFile(i, extracted)) << i;
    const double extracting = seconds(began);
    EXPECT_EQ(readFile(extracted), "page");
    began = std::clock();
    // Destroying the object closes the package and removes the 3000 extracted files, so this times
    // the cleanup.
    pex.reset();
    const double closing = seconds(began);
    EXPECT_FALSE(fs::exists(extracted));
    // The limit scales with the machine: if reading takes 0.1 s, extracting may take 5 x 0.1 + 0.5
    // = 1.0 s. The fixed half second keeps a very short reading time from making the limit too
    // tight.
    EXPECT_LT(extracting, 5 * reading + 0.5)
        << "reading " << reading << " s, extracting " << extracting << " s";
    EXPECT_LT(closing, 5 * reading + 0.5) << "reading " << reading << " s, closing " << closing << " s";
}
