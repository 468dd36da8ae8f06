/*
 * Exercises the shared helpers of CPubCaseExportBase: progress and cancelling, file names and path
 * limits, zipping, clean-up, exhibit links and transcript paths. BareExporter gives the base a
 * form that can be created, and its Export merely stores the bundle, so the tests that ask for
 * exhibits or resolve locators call Export first. The helpers report trouble either by a false
 * result or by a thrown failure, whose code and text Capture hands back as an Outcome. The files
 * are real ones under temporary folders, so results are checked on disk or by reading the archive
 * back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exchange/tests/ExportTestSupport.h"
#include "foundation/zip/ZlibEngine.h"
#include "platform/fs/FileSystem.h"

namespace fs = std::filesystem;
using namespace exchtest;

namespace {

// A base with nothing of its own, to reach the helpers.
class BareExporter : public CPubCaseExportBase {
public:
    void ExportTranscript(const std::string&, CTXFile&, const CTXAuxData&) override {}
    // No ownership passes here: the tests keep the bundle in a smart pointer declared before the
    // exporter, so it outlives the pointer stored here.
    void Export(const char*, CPubBundle* bundle, const CContentId&) override { m_bundle = bundle; }
    using CPubCaseExportBase::m_percent;
};

// Passed as the callback's user pointer, which is how the static function finds its object. A call
// is recorded before the count is compared, so cancelFrom counts from one: with 3, the first two
// calls return 0 and the third and later ones return 1. The default is too high for a test to
// reach.
struct Recorder {
    std::vector<std::string> titles;
    std::vector<std::string> messages;
    int cancelFrom = 1 << 30;
    static int Callback(const char* title, const char* message, int, void* user) {
        auto* self = static_cast<Recorder*>(user);
        self->titles.push_back(title);
        self->messages.push_back(message);
        return static_cast<int>(self->titles.size()) >= self->cancelFrom ? 1 : 0;
    }
};

// The call order matters, because cancelFrom is 3: the two plain updates are calls one and two,
// the deferred update is the third and the first to be answered with a cancel, and the update
// inside RunGuarded is the fourth.
TEST(CaseExportBaseTest, ProgressAppendsDotsOnceAndHonoursCancel) {
    BareExporter exporter;
    exporter.UpdateProgress(false);  // no callback: nothing happens
    Recorder recorder;
    recorder.cancelFrom = 3;
    exporter.SetProgressCallback(&Recorder::Callback, &recorder);
    exporter.SetTitle("Exporting A");
    exporter.SetMessage("Writing transcript");
    exporter.UpdateProgress(false);
    exporter.UpdateProgress(false);
    // Index 1 is the second update. Had the dots been appended to a text that already carried
    // them, it would read "Exporting A......".
    EXPECT_EQ(recorder.titles[1], "Exporting A...");
    EXPECT_EQ(recorder.messages[1], "Writing transcript...");

    // A deferred cancel lets the work go on under the cancelling texts.
    exporter.UpdateProgress(true);
    EXPECT_EQ(exporter.GetTitle(), "Canceling export, please wait");
    EXPECT_EQ(exporter.GetMessage(), "Preparing to cancel");

    // An immediate one ends the export as an undetermined failure.
    const Outcome outcome =
        Capture([&] { CPubCaseExportBase::RunGuarded([&] { exporter.UpdateProgress(false); }); });
    EXPECT_EQ(outcome.code, 6);
    EXPECT_EQ(outcome.text, "An undetermined error occurred during export.");
}

TEST(CaseExportBaseTest, SafeFileNames) {
    const std::pair<std::string, std::string> cases[] = {
        {"a/b:c?", "a_b_c_"},
        {"<x>|\"y\"*\\z", "_x___y___z"},
        {"..", "_"},
        {".", "_"},
        {"", "_"},
        {std::string("tab\there"), "tab_here"},
        {"\x7f", "_"},
        {"\xe9t\xe9", "\xe9t\xe9"},
        {"..\\..\\x", ".._.._x"},
        {"Contract", "Contract"},
    };
    // Replacement goes character by character, so "a/b:c?" keeps its six characters as "a_b_c_".
    // The exceptions are the empty name and "..", which both become a single replacement
    // character. Dots inside a longer name stay, as in ".._.._x", and so does the byte E9, while
    // the control bytes tab and 7F are replaced.
    for (const auto& [name, expected] : cases) {
        std::string out;
        CPubCaseExportBase::MakeSafeFileName(out, name, '_');
        EXPECT_EQ(out, expected) << name;
    }
}

TEST(CaseExportBaseTest, SubFoldersAndPathLengths) {
    BareExporter exporter;
    const std::string root = testsupport::makeTempDir("sub").string();
    std::string made;
    EXPECT_TRUE(exporter.CreateSubFolder(root, "a:b", &made));
    EXPECT_TRUE(fs::is_directory(root + "/a_b"));
    EXPECT_TRUE(exporter.CreateSubFolder(root, "a:b"));  // exists: success
    // The name alone is longer than the 260 characters allowed, so this fails with code 7 however
    // short the temporary folder's path is.
    EXPECT_EQ(Capture([&] { exporter.CreateSubFolder(root, std::string(300, 'n')); }).code, 7);

    // The limit is inclusive: 260 characters pass and come back as the length, 261 throw.
    EXPECT_EQ(CPubCaseExportBase::CheckPathLength(std::string(260, 'p')), 260);
    EXPECT_EQ(Capture([&] { CPubCaseExportBase::CheckPathLength(std::string(261, 'p')); }).code, 7);
}

TEST(CaseExportBaseTest, ZipFolderPacksNonEmptyFilesUnderBackslashNames) {
    BareExporter exporter;
    const fs::path root = testsupport::makeTempDir("zip");
    testsupport::writeFile(root / "work/One.txt/One.txt", "one");
    testsupport::writeFile(root / "work/One.txt/empty.xml", "");
    testsupport::writeFile(root / "work/Two \xc3\xa9.txt/traninfo.xml", "<traninfo/>");
    const std::string target = (root / "out.sbf").string();
    ASSERT_TRUE(exporter.ZipFolder((root / "work").string(), "txt", target, "Transcript", false));
    // Three files were written, but empty.xml has no bytes and is neither counted nor packed.
    EXPECT_EQ(exporter.GetFileCount(), 2);

    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenArchive(target.c_str(), "r");
    ASSERT_NE(archive, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < engine.GetEntryCount(archive); ++i) names.push_back(engine.GetEntryName(archive, i));
    // Sorted so that the comparison does not depend on the order in which the folders were walked.
    std::sort(names.begin(), names.end());
    // The folder's name reaches the archive as its cp1252 bytes.
    EXPECT_EQ(names, (std::vector<std::string>{"Transcript\\One.txt\\One.txt",
                                               "Transcript\\Two \xe9.txt\\traninfo.xml"}));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(
        engine.ReadWholeEntry(archive, engine.FindEntry(archive, "Transcript\\One.txt\\One.txt"), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "one");
    engine.CloseArchive(archive);

    // An archive that cannot be written is a file failure; the earlier target stays.
    const std::string before = ReadFileBytes(target);
    const Outcome failed = Capture([&] {
        exporter.ZipFolder((root / "work").string(), "txt", (root / "missing/out.sbf").string(), "Transcript",
                           false);
    });
    EXPECT_EQ(failed.code, 1);
    // Here the source folder is absent while the target is the good archive made above. The byte
    // comparison below shows that such a failed run does not replace it.
    EXPECT_EQ(
        Capture([&] { exporter.ZipFolder((root / "nothing").string(), "txt", target, nullptr, false); }).code,
        1);
    EXPECT_EQ(ReadFileBytes(target), before);
}

// Extensions are compared with case, so A.TXT survives the "txt" entry, and sub/d.txt survives
// because subfolders are not entered. The test needs a case-sensitive file system, where a.txt and
// A.TXT are two files.
TEST(CaseExportBaseTest, DeleteWorkFilesKeepsOtherExtensionsAndSubfolders) {
    const fs::path root = testsupport::makeTempDir("del");
    for (const char* name : {"a.txt", "b.xml", "A.TXT", "c.pdf", "sub/d.txt"})
        testsupport::writeFile(root / name, "x");
    CPubCaseExportBase::DeleteWorkFiles(root.string(), "txt|xml|svi|tif|ptx");
    EXPECT_FALSE(fs::exists(root / "a.txt"));
    EXPECT_FALSE(fs::exists(root / "b.xml"));
    EXPECT_TRUE(fs::exists(root / "A.TXT"));
    EXPECT_TRUE(fs::exists(root / "c.pdf"));
    EXPECT_TRUE(fs::exists(root / "sub/d.txt"));
}

TEST(CaseExportBaseTest, TranscriptExhibitsFollowTheLinksFileWithoutChangingIt) {
    BundleMaker maker(testsupport::makeTempDir("links").string());
    const std::string tx = maker.AddTranscript(Deposition("Vesey"));
    const std::string other = maker.AddTranscript(Deposition("Quenby"));
    const std::string pdf = maker.AddExhibit({"Contract", ExhibitKind::Pdf});
    const std::string tiff = maker.AddExhibit({"Photo", ExhibitKind::Tiff});
    ASSERT_FALSE(pdf.empty());
    ASSERT_FALSE(tiff.empty());
    // Five links lead to two exhibits. The two links to the TIFF are gathered under one entry, the
    // PDF has its own, and the IDs "../x" and the all-zero one match no exhibit of the bundle and
    // are dropped.
    maker.WriteLinks(tx, {{tiff, 0, 1, 0, 0, 1, 3, "first"},
                          {"../x", 0, 2, 0, 0, 2, 3, "hostile"},
                          {pdf, 1, 1, 0, 1, 1, 4, "second"},
                          {tiff, 1, 2, 0, 1, 2, 5, "third"},
                          {"{00000000-0000-0000-0000-000000000000}", 0, 1, 0, 0, 1, 1, "unknown"}});
    ASSERT_FALSE(maker.Save().empty());
    auto bundle = maker.Load();
    ASSERT_TRUE(bundle);
    const std::string linksFile = maker.Folder() + "/Links/" + tx + ".xml";
    // Taken before the exporter runs, so that the comparison after the lookup would reveal a links
    // file rewritten without the dropped entries.
    const std::string before = ReadFileBytes(linksFile);

    BareExporter exporter;
    exporter.Export("", bundle.get(), CContentId());
    CPubBundleTranscript record;
    ASSERT_TRUE(bundle->GetTranscript(CContentId(0, tx), record));
    CCaseExhibitList list;
    ASSERT_TRUE(exporter.GetTranscriptExhibits(record, list));
    ASSERT_EQ(list.size(), 2u);
    // Exhibits come in the order of their first link, not of their creation: the PDF was added
    // first, but the TIFF is linked first.
    EXPECT_EQ(list[0]->exhibitId, tiff);
    EXPECT_FALSE(list[0]->isPdf);
    ASSERT_EQ(list[0]->links.size(), 2u);
    EXPECT_EQ(list[0]->links[1].startPage, 1);
    EXPECT_EQ(list[0]->links[1].endPos, 5);
    EXPECT_EQ(list[0]->links[1].title, "third");
    EXPECT_EQ(list[1]->exhibitId, pdf);
    EXPECT_TRUE(list[1]->isPdf);
    EXPECT_EQ(list[1]->auxData.m_strName, "Contract");
    EXPECT_EQ(ReadFileBytes(linksFile), before);

    // No links file: no exhibits.
    ASSERT_TRUE(bundle->GetTranscript(CContentId(0, other), record));
    CCaseExhibitList none;
    EXPECT_FALSE(exporter.GetTranscriptExhibits(record, none));
    EXPECT_TRUE(none.empty());

    // The bundle-wide list does not depend on links; it holds both exhibits that were added.
    CCaseExhibitList all;
    EXPECT_TRUE(exporter.GetBundleExhibits(all));
    EXPECT_EQ(all.size(), 2u);
}

TEST(CaseExportBaseTest, PageGeometryAndLocators) {
    BundleMaker maker(testsupport::makeTempDir("geometry").string());
    const std::string tx = maker.AddTranscript(Deposition("Vesey"));
    ASSERT_FALSE(maker.Save().empty());
    auto bundle = maker.Load();
    BareExporter exporter;
    exporter.Export("", bundle.get(), CContentId());
    CPubBundleTranscript record;
    ASSERT_TRUE(bundle->GetTranscript(CContentId(0, tx), record));
    std::string path;
    exporter.ResolveLocator(path, record);
    EXPECT_TRUE(plat::fs::exists(path)) << path;
    int first = 0, length = 0;
    EXPECT_TRUE(CPubCaseExportBase::GetPageGeometry(path, first, length));
    // The first value is the number printed on the first page, not an index or a count.
    EXPECT_EQ(first, 5);
    EXPECT_EQ(length, 3);  // the middle page's lines
    // On failure both outputs are still overwritten: the 5 and 3 left from the call above become
    // the defaults 1 and 25, so a caller that ignores the result has usable numbers.
    EXPECT_FALSE(CPubCaseExportBase::GetPageGeometry(maker.Folder() + "/none.ptx", first, length));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(length, 25);

    // A bundle confined to its folder refuses a locator that leaves it.
    bundle->SetConfinedToFolder(true);
    record.m_strLocatorPath = ".\\..\\outside.ptx";
    exporter.ResolveLocator(path, record);
    // The path still held the transcript's file from the earlier call, so the refusal must clear
    // it, not just leave it alone.
    EXPECT_TRUE(path.empty());
}

}  // namespace
