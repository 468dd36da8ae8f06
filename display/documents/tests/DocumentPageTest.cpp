/*
 * Checks that viewer pages open image and text exhibits, show hits and find words, and fail with
 * the right code and text when content cannot be read. Tests usually write a package into the
 * bundle's Exhibits folder, register it with the bundle and open a page on the resulting content
 * id. The page's content window, reached through GetDisplayRequest, is then driven by commands or
 * direct calls. Two tests skip the bundle and call Open on an image window with a path, to catch
 * the exception itself. The managers behind the pages are process-wide, so the fixture destroys
 * them after each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleExhibit.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/OptionsController.h"
#include "controllers/core/PubDocController.h"
#include "controllers/core/WordIndexManager.h"
#include "devkit/VXLogger.h"
#include "display/documents/DocPageWnd.h"
#include "display/documents/ImageContentUI.h"
#include "display/documents/VTContentUI.h"
#include "display/tabs/OpenContentErr.h"
#include "display/wordindex/PubWordIndexWnd.h"
#include "display/wordindex/SimpleWordIndexControl.h"
#include "display/wordindex/WISearchComboBox.h"
#include "docview/ViewerTech.h"
#include "docview/ViewerTechInfoCreators.h"
#include "docview/content/DocumentWordSource.h"
#include "images/engine/tests/EngineTestSupport.h"
#include "images/engine/tests/support/ImageFixtures.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterPEX.h"
#include "images/ui/ImageDoc.h"
#include "images/ui/PubImageView.h"
#include "platform/fs/File.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/frame/Frame.h"
#include "platform/ui/frame/MdiArea.h"
#include "shell/kit/dialogs/ContentFindDlg.h"
#include "shell/kit/dialogs/tests/FindDialogAnswer.h"
#include "shell/kit/frame/ContentExceptions.h"
#include "shell/kit/frame/FrameFurniture.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
using imgtest::file;

namespace {

// Holds the frame, the MDI area and the opened pages for one test. A helper that adds an exhibit
// returns the id to hand to Open, so the package and its bundle entry exist before the page looks
// for them.
class DocumentPageTest : public imgtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ui::ensureApplication();
        start();
        ASSERT_TRUE(frame.createFrame(gfx::Rect{0, 0, 900, 600}, "Viewer"));
        area = frame.createMdiArea();
        bundles = CBundleManager::GetInstance();
        bundles->GetCurrentBundleFolder();
        RqxGetAppManager()->m_bViewer = true;
    }
    // Pages go first, while the managers and the area they were opened with still exist. The
    // managers are then destroyed so that bundle entries and options such as a hidden word-index
    // column do not reach the next test. The base class is torn down last, the reverse of SetUp.
    void TearDown() override {
        pages.clear();
        RqxDestroyWordIndexManager();
        CBundleManager::DestroyInstance();
        RqxDestroyOptionsController();
        RqxDestroyAppManager();
        EngineTest::TearDown();
    }
    // An image exhibit of `pages` grey pages in the bundle's Exhibits folder, with OCR text when asked.
    CContentId AddImageExhibit(const std::string& guid, int pageCount, bool withOcr) {
        const std::string tif = file((guid + ".tif").c_str());
        EXPECT_TRUE(imgtest::writeGreyTiff(tif, pageCount));
        // The list names the same TIFF once for each page, so its length agrees with the page
        // count given to the factory: for two pages it is {tif, tif}.
        std::vector<std::string> images(static_cast<std::size_t>(pageCount), tif);
        CPexAuxData record;
        record.m_strGUID = guid;
        record.m_strName = "Exhibit " + guid;
        const std::string ocr = file((guid + "-ocr.xml").c_str());
        // The OCR file is written in both cases, but its path is passed on only when withOcr is
        // set. It holds an empty root element, so these tests depend on OCR being present and not
        // on any words in it.
        testsupport::writeFile(ocr, "<?xml version=\"1.0\"?><OCR/>");
        const std::string pex = bundles->GetExhibitsFolder() + guid + ".pex";
        EXPECT_EQ(CPEXFileFactory::ConstructImagePEXFile(pex, &images, &record, pageCount,
                                                         withOcr ? &ocr : nullptr),
                  0);
        return AddToBundle(guid);
    }
    // A text exhibit holding a native document, written by the package writer.
    CContentId AddTextExhibit(const std::string& guid) {
        CPexAuxData record;
        record.m_strGUID = guid;
        record.m_strName = "Memo " + guid;
        // This flag makes the exhibit a text one; the native file then takes the place of the page
        // images.
        record.m_bIsImage = false;
        CAddFilePEX native;
        native.m_strFileName = "memo.doc";
        native.m_strSource = file("memo.doc");
        // Plain bytes under a .doc name: enough for the writer to package, yet not a document the
        // view can load. The failed-open test relies on that.
        testsupport::writeFile(native.m_strSource, "native bytes");
        CWriterPEX writer;
        const std::string pex = bundles->GetExhibitsFolder() + guid + ".pex";
        EXPECT_TRUE(writer.WritePEX(pex.c_str(), &record, &native, nullptr, nullptr, nullptr));
        return AddToBundle(guid);
    }
    // Enters an already written package in the current bundle. The relative path is built from the
    // GUID, so the package must have been saved under that name: "plain" gives
    // .\Exhibits\plain.pex. The same GUID becomes the string part of the returned id, which is how
    // a page finds the exhibit again.
    CContentId AddToBundle(const std::string& guid) {
        CPubBundleExhibit exhibit;
        exhibit.m_strGUID = guid;
        exhibit.m_strExhibitTitle = guid;
        CPubBundleExhibitItem item;
        item.m_strGUID = guid + "-item";
        item.m_strPath = ".\\Exhibits\\" + guid + ".pex";
        item.m_strPathType = "Relative";
        item.m_strImageType = "PEX";
        exhibit.AddExhibitItem(item);
        bundles->GetCurrentBundle()->AddExhibit(exhibit, false);
        return CContentId(CContentId::kindDocument, guid);
    }
    // Gives a borrowed pointer to a page that the fixture owns until TearDown. When Create fails,
    // the error text is saved in lastError before the page is destroyed on return, and the caller
    // gets null.
    CViewerDocPageWnd* Open(const CContentId& id) {
        auto page = std::make_unique<CViewerDocPageWnd>(area, id);
        if (!page->Create()) {
            lastError = page->GetOpenError();
            return nullptr;
        }
        pages.push_back(std::move(page));
        return pages.back().get();
    }
    // Null when the page's content window is not an image window, as for a text exhibit.
    static CImageContentUI* ImageWindow(CViewerDocPageWnd* page) {
        return dynamic_cast<CImageContentUI*>(page->GetDisplayRequest());
    }
    static CWordIndexDisplayOptions* WordIndex() {
        return RqxGetOptionsController()->GetWordIndexDisplayOptions();
    }

    ui::Frame frame;
    ui::MdiArea* area = nullptr;
    CBundleManager* bundles = nullptr;
    // Owns the pages. It is declared after the frame, so even without TearDown the pages would be
    // destroyed before it.
    std::vector<std::unique_ptr<CViewerDocPageWnd>> pages;
    // Text of the latest failed Open. A successful Open leaves it unchanged, so it means something
    // only after a null result.
    std::string lastError;
};

}  // namespace

// The two exhibits differ only in name and in having OCR, so a difference between their word-index
// columns comes from the OCR.
TEST_F(DocumentPageTest, ImageExhibitOpensWithItsBarAndTheColumnFollowsItsOcr) {
    const CContentId plain = AddImageExhibit("plain", 2, false);
    const CContentId read = AddImageExhibit("read", 2, true);
    CViewerDocPageWnd* first = Open(plain);
    ASSERT_NE(first, nullptr) << lastError;
    EXPECT_EQ(first->GetTitle(), "Exhibit plain");
    EXPECT_EQ(first->GetIconResourceId(), 8146u);
    EXPECT_EQ(first->GetContentKind(), 1);
    CImageContentUI* image = ImageWindow(first);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->GetView(), nullptr);
    EXPECT_TRUE(image->GetView()->IsImageLoaded());
    EXPECT_EQ(image->GetDocument()->GetImage()->GetPageCount(), 2);
    EXPECT_EQ(image->GetContentId(), plain);
    // The ids 32845 and 32946 are the values the document bar names kProperties and kFind; the
    // image window's bar is expected to answer to them too.
    EXPECT_EQ(image->GetToolBar()->control(32845).tooltip(), "Document Properties");
    EXPECT_TRUE(image->GetToolBar()->control(32946).isValid());
    EXPECT_TRUE(image->GetToolBar()->control(1450).isRightAligned());
    // Without OCR the column is hidden whatever the options say.
    EXPECT_TRUE(first->GetSplitter()->isColumnHidden(1));

    CViewerDocPageWnd* second = Open(read);
    ASSERT_NE(second, nullptr) << lastError;
    EXPECT_FALSE(second->GetSplitter()->isColumnHidden(1));
    // View > Word Index from one page hides the column of every page and checks the command.
    EXPECT_TRUE(ui::queryCommandState(*second, CViewerDocPageWnd::ID_VIEW_WORD_INDEX).checked);
    ASSERT_TRUE(ui::sendCommand(*first, CViewerDocPageWnd::ID_VIEW_WORD_INDEX));
    EXPECT_TRUE(second->GetSplitter()->isColumnHidden(1));
    EXPECT_FALSE(ui::queryCommandState(*second, CViewerDocPageWnd::ID_VIEW_WORD_INDEX).checked);
    // Switches the shared option back on. The second page shows its column again while the first
    // keeps it hidden, because a column needs both the option and, for an image, OCR.
    ui::sendCommand(*second, CViewerDocPageWnd::ID_VIEW_WORD_INDEX);
    EXPECT_FALSE(second->GetSplitter()->isColumnHidden(1));
    EXPECT_TRUE(first->GetSplitter()->isColumnHidden(1));

    // The strip stays 27 pixels high; the content window's commands come first.
    second->moveWindow(gfx::Rect{0, 0, 700, 500});
    EXPECT_EQ(second->GetTitleStrip()->clientRect().height(), 27);
    CImageContentUI* readImage = ImageWindow(second);
    // The selection gives the image view something to copy. With the focus then moved to the
    // word-index pane, an enabled Copy shows that the page asks its content window and not just
    // the focused one.
    readImage->GetView()->SetSelectionRect(TzImage::RectF{0, 0, 30, 30});
    second->GetWordIndexWindow()->setFocus();
    EXPECT_TRUE(ui::queryCommandState(*second, CTzImageView::ID_EDIT_COPY).enabled);
}

TEST_F(DocumentPageTest, HitsBecomeGreyHilitesOnTheirPages) {
    const CContentId id = AddImageExhibit("hits", 5, true);
    CViewerDocPageWnd* page = Open(id);
    ASSERT_NE(page, nullptr) << lastError;
    CImageContentUI* image = ImageWindow(page);
    auto doc = image->GetDocument();
    // The last argument is a page number counted from one, while GetPage counts from zero: a hit
    // on page 3 leaves the image at page 2.
    EXPECT_TRUE(image->DisplayHit(2, 100, 140, 20, 220, 3));
    EXPECT_EQ(doc->GetImage()->GetPage(), 2);
    // Same place and page as the accepted hit, so the refusal can come only from the kind.
    for (int kind : {6, 7}) EXPECT_FALSE(image->DisplayHit(kind, 100, 140, 20, 220, 3));

    // An empty list still returns true: the result says that the window handles image hits, not
    // that it marked something.
    EXPECT_TRUE(image->HiliteImageHits({}, "word"));
    EXPECT_TRUE(doc->GetImage()->GetPageHilites(0).GetHilites().empty());
    // Each record gives left, top, right, bottom and a page counted from one. Pages 1 and 5
    // therefore appear under the zero-based indexes 0 and 4.
    EXPECT_TRUE(image->HiliteImageHits({{20, 100, 220, 140, 1}, {5, 6, 15, 16, 5}}, "word"));
    ASSERT_EQ(doc->GetImage()->GetPageHilites(0).GetHilites().size(), 1u);
    ASSERT_EQ(doc->GetImage()->GetPageHilites(4).GetHilites().size(), 1u);
    const auto& hilite = *doc->GetImage()->GetPageHilites(0).GetHilites()[0];
    // The hit came in as edges, but the rectangle holds a corner and a size: width 220 - 20 = 200
    // and height 140 - 100 = 40.
    EXPECT_EQ(hilite.m_rect, (TzImage::RectF{20, 100, 200, 40}));
    EXPECT_EQ(hilite.m_crColor, TzImage::MakeColor(192, 192, 192));
    EXPECT_FALSE(hilite.m_bInteractive);
    image->ClearHits();
    EXPECT_TRUE(doc->GetImage()->GetPageHilites(4).GetHilites().empty());
    // An image has no character offsets to shade, so text hits are refused, just as CVTContentUI
    // refuses image hits.
    EXPECT_FALSE(image->HiliteTextHits({1, 2}, "word"));
}

TEST_F(DocumentPageTest, FilesThatCannotBeReadGiveTheirOpenErrorCodes) {
    const std::string missing = file("missing.pex");
    const std::string folder = file("folder.pex");
    // A directory with an exhibit's name exists but cannot be read as a file, which separates code
    // 3 from the missing file's code 2.
    std::filesystem::create_directory(folder);
    const std::string held = file("held.pex");
    testsupport::writeFile(held, "x");
    plat::fs::File holder;
    // Opened without sharing, so another open of the file is refused for as long as holder lives.
    // It has to stay in scope until the loop below has run.
    ASSERT_EQ(holder.open(held, plat::fs::Access::ReadWrite, plat::fs::Share::None,
                          plat::fs::Disposition::OpenExisting),
              0);
    struct Case {
        std::string path;
        int code;
    };
    for (const Case& c : {Case{missing, 2}, Case{folder, 3}, Case{held, 4}, Case{"", 2}})
        EXPECT_EQ(CheckContentFileAccess(c.path), c.code) << c.path;

    // This window has no parent and is never created. Open must still throw code 3, so the access
    // check has to come before any work that needs a real window.
    CViewerDocumentImageWnd window;
    // Before Open the id is none.
    EXPECT_EQ(window.GetContentId().m_nKind, -1);
    EXPECT_EQ(window.GetContentId().m_strId, "");
    EXPECT_EQ(window.GetDataType(), 1);
    try {
        window.Open(folder, "Folder");
        FAIL();
    } catch (CPubContentOpenException* e) {
        EXPECT_EQ(e->m_nReason, 3);
        EXPECT_EQ(e->GetMessage(), "Could not access content file (you do not have file read permission).");
        // The exception is thrown as a pointer, so the handler that catches it must delete it.
        delete e;
    }
}

TEST_F(DocumentPageTest, ExhibitTheLibraryCannotReadFailsWithTheCodeOfItsText) {
    const std::string damaged = file("damaged.pex");
    // The text begins with PK like a ZIP file but lacks the rest of the signature. The file is
    // readable, so the access check passes and the failure comes from the library.
    testsupport::writeFile(damaged, "PK this is not an exhibit");
    ui::Window host;
    host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 400, 300}, "Host");
    CViewerDocumentImageWnd window(&host);
    // Unlike the window in the access test, this one gets past the access check and into the
    // library, so it is created under a host and OnCreate is called directly before Open.
    ASSERT_TRUE(window.create(ui::WindowKind::Child, gfx::Rect{0, 0, 400, 300}));
    ASSERT_TRUE(window.OnCreate());
    try {
        window.Open(damaged, "Damaged");
        FAIL();
    } catch (CPubContentOpenException* e) {
        const std::string text = window.GetDocument()->GetLastErrorText();
        EXPECT_EQ(text, "Could not open PEX file '" + damaged + "'.");
        EXPECT_EQ(e->m_nReason, 1);
        delete e;
    } catch (CVXException* e) {
        // Another library exception also counts as a failure, but its text and details are
        // reported instead of ending the test with an uncaught pointer.
        ADD_FAILURE() << e->GetError() << " / " << e->GetDetails();
        delete e;
    }

    // A sound package whose page member is damaged: the library's text carries the damaged-content
    // tag, which the window reads as code 6.
    const std::string tif = file("page.tif");
    ASSERT_TRUE(imgtest::writeGreyTiff(tif, 1));
    const std::vector<std::string> images{tif};
    CPexAuxData record;
    // No GUID is needed here, because the package is opened by its path and never entered in the
    // bundle.
    record.m_strName = "Broken";
    const std::string broken = file("broken.pex");
    ASSERT_EQ(CPEXFileFactory::ConstructImagePEXFile(broken, &images, &record, 1, nullptr), 0);
    std::string bytes = testsupport::readFile(broken);
    // The second member, after auxdata.xml, is the page: its deflated data made garbage.
    const std::size_t page = bytes.find(std::string("PK\x03\x04", 4), 4);
    // The search began at offset 4 to step over the signature of the first member at offset 0;
    // without that it would find auxdata.xml again.
    ASSERT_NE(page, std::string::npos);
    // Reads a 16-bit little-endian number, as ZIP headers store them: bytes 2C 01 give 300. The
    // cast to unsigned char comes first because a plain char may be signed, and a byte of 0x80 or
    // more would otherwise widen to a huge value.
    const auto le16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    // A ZIP local header has 30 fixed bytes, with the name length at offset 26 and the extra-field
    // length at 28; the data follows both. An 8-character name and no extra field would put it at
    // page + 38.
    const std::size_t data = page + 30 + le16(page + 26) + le16(page + 28);
    // Bytes are overwritten in place, so the file's size and the offsets in its directory stay
    // valid and only the member's content is bad. Deflate fails at once, since the low bits of
    // 0xFF select a reserved block type. The second condition keeps a short member from running
    // past the buffer.
    for (std::size_t i = 0; i < 24 && data + i < bytes.size(); ++i) bytes[data + i] = '\xFF';
    testsupport::writeFile(broken, bytes);
    try {
        // Reuses the window whose previous Open failed, so a failed open must leave it able to try
        // another file.
        window.Open(broken, "Broken");
        FAIL();
    } catch (CPubContentOpenException* e) {
        EXPECT_EQ(e->m_nReason, OpenContentErr::eOpenFailContentDamaged) << window.GetDocument()->GetLastErrorText();
        delete e;
    } catch (CVXException* e) {
        ADD_FAILURE() << e->GetError() << " / " << e->GetDetails();
        delete e;
    }
}

TEST_F(DocumentPageTest, TextExhibitWhoseDocumentDoesNotLoadIsNotMade) {
    // The memo's bytes are no document the view can show: the open fails with its code.
    const CContentId id = AddTextExhibit("memo");
    EXPECT_EQ(Open(id), nullptr);
    EXPECT_EQ(lastError, CPubContentOpenException(CContentId::kindDocument, 1, 1).GetMessage());
    // Open destroyed the failed page when it returned, and nothing of it may remain in the area.
    EXPECT_TRUE(area->children().empty());
    // An image exhibit opened afterwards is not hindered by the failed page.
    EXPECT_NE(Open(AddImageExhibit("after", 1, false)), nullptr) << lastError;
}

// A text exhibit the view cannot read as text (UTF-16 without its byte-order mark, UTF-8 but for
// a stray byte, a UTF-8 mark before Windows-1252 bytes) is not made: the page says why, naming
// the line and byte as the import does, and the log keeps it.
TEST_F(DocumentPageTest, TextExhibitTheViewCannotReadSaysWhy) {
    const std::string utf8 = "caf\xC3\xA9 au lait\n";
    std::string bare;
    // Follows each ASCII character with a zero byte, which is UTF-16 little-endian with no mark.
    // The zero is added as a char because a "\0" string literal would append nothing.
    for (char c : std::string("a letter in two bytes a character\n")) bare += std::string(1, c) + '\0';
    const struct {
        const char* name;
        std::string bytes;
        std::string why;
    } cases[] = {
        {"stray", utf8 + utf8 + "na\xFFve\n", "it is UTF-8 but for 1 byte that is not: line 3 byte 0xFF"},
        {"marked", "\xEF\xBB\xBFok\ncaf\xE9\n", "line 2 byte 0xE9"},
        {"bare", bare, "without the byte-order mark"},
    };
    const auto logPath = testsupport::testRoot() / "view.log";
    // Drops any logger left from before, so that the lines checked below go to this test's own
    // file.
    CVXLogger::Reset();
    CVXLogger::InitLoggerWithLogFileName(logPath.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
    CVXLogger::GetLogger()->SetLogLevel(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPexAuxData record;
        record.m_strGUID = c.name;
        record.m_strName = c.name;
        record.m_bIsImage = false;
        CAddFilePEX native;
        native.m_strFileName = std::string(c.name) + ".txt";
        native.m_strSource = file((std::string(c.name) + ".txt").c_str());
        testsupport::writeFile(native.m_strSource, c.bytes);
        CWriterPEX writer;
        ASSERT_TRUE(writer.WritePEX((bundles->GetExhibitsFolder() + c.name + ".pex").c_str(), &record,
                                    &native, nullptr, nullptr, nullptr));
        EXPECT_EQ(Open(AddToBundle(c.name)), nullptr);
        // Finding the general message at position 0 means the text starts with it; the reason
        // follows, which is why the comparison is not for equality as in the memo test.
        EXPECT_EQ(lastError.rfind(CPubContentOpenException(CContentId::kindDocument, 1, 1).GetMessage(), 0),
                  0u)
            << lastError;
        EXPECT_NE(lastError.find("The document cannot be read as text: "), std::string::npos) << lastError;
        EXPECT_NE(lastError.find(c.why), std::string::npos) << lastError;
    }
    CVXLogger::Destroy();
    // Read only after the logger is destroyed, when nothing writes to the file any more.
    const std::string log = testsupport::readFile(logPath);
    for (const auto& c : cases) {
        const std::string logged = "cannot be shown: ";
        // The key looks like "stray.pex cannot be shown: ". The reason must stand on that same
        // line, so the text is cut at the next newline before it is searched; a last line without
        // a newline is taken to its end.
        const std::size_t line = log.find(std::string(c.name) + ".pex " + logged);
        ASSERT_NE(line, std::string::npos) << log;
        EXPECT_NE(log.substr(line, log.find('\n', line) - line).find(c.why), std::string::npos) << log;
    }
}

TEST_F(DocumentPageTest, TextExhibitOpensInTheDocumentViewBesideItsWordIndex) {
    // The word index reads native documents through the document view's content indexer, as
    // the program registers it at start-up.
    RegisterDocumentWordSource();
    // A letter of several screens with "needle" three times at its start and twice at its end.
    std::string text;
    for (int line = 0; line < 400; ++line) {
        text += "line " + std::to_string(line) + " of the letter";
        if (line < 3 || line >= 398) text += " needle";
        text += "\n";
    }
    CPexAuxData record;
    record.m_strGUID = "letter";
    record.m_strName = "Letter";
    record.m_bIsImage = false;
    CAddFilePEX native;
    native.m_strFileName = "letter.txt";
    native.m_strSource = file("letter.txt");
    testsupport::writeFile(native.m_strSource, text);
    // Its side files, made by the document view's exports as the package tools make them.
    ASSERT_TRUE(ViewerTechInit());
    CAddFilePEX ocr;
    // The exports write temporary files and return their paths. The writer must read them before
    // they are removed below, and the native file must already be on disk for them to be made
    // from.
    ocr.m_strSource = CViewerTechWordInfoCreator(false).CreateTmpWordOffsetXml(native.m_strSource);
    CAddFilePEX pageML;
    pageML.m_strSource = CViewerTechPageInfoCreator(false).CreateTmpPageInfo(native.m_strSource);
    CWriterPEX writer;
    ASSERT_TRUE(writer.WritePEX((bundles->GetExhibitsFolder() + "letter.pex").c_str(), &record, &native, &ocr,
                                nullptr, &pageML));
    std::remove(ocr.m_strSource.c_str());
    std::remove(pageML.m_strSource.c_str());
    CViewerDocPageWnd* page = Open(AddToBundle("letter"));
    ASSERT_NE(page, nullptr) << lastError;
    // Shown, so that the view has a visible range.
    frame.show();
    page->show();
    page->moveWindow(gfx::Rect{0, 0, 800, 600});
    // Lets the pending show and size events run, because the visible range used by Find Next
    // depends on the view's actual size.
    ui::processEvents();
    auto* window = dynamic_cast<CViewerDocumentVTWnd*>(page->GetDisplayRequest());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsLoaded());
    EXPECT_EQ(window->GetContentId().m_strId, "letter");
    ASSERT_NE(page->GetWordIndexWindow(), nullptr);
    // A document's column follows the options alone.
    EXPECT_FALSE(page->GetSplitter()->isColumnHidden(1));
    ASSERT_TRUE(ui::sendCommand(*page, CViewerDocPageWnd::ID_VIEW_WORD_INDEX));
    EXPECT_TRUE(page->GetSplitter()->isColumnHidden(1));
    ui::sendCommand(*page, CViewerDocPageWnd::ID_VIEW_WORD_INDEX);
    EXPECT_FALSE(page->GetSplitter()->isColumnHidden(1));

    // Edit > Copy with the focus in the word-index pane reaches the document view.
    window->GetView().SelectRange(0, 4);
    // The selection covers the first four characters, "line". Moving the focus away from the
    // document afterwards makes the page responsible for passing the command on.
    page->GetWordIndexWindow()->setFocus();
    EXPECT_TRUE(ui::queryCommandState(*page, CVTContentUI::kCopy).enabled);

    // Find: all five hits highlighted, the view at the first, Find Next skips the ones on screen.
    ui::TestDriver driver;
    // The dialog's answer is set up before the command is sent, since the find runs while the
    // command is being handled.
    answerFindWith(driver, "needle");
    ui::sendCommand(*window, CVTDocumentToolBar::kFind);
    ASSERT_EQ(window->HitCount(), 5) << (driver.messageBoxes().empty() ? "" : driver.messageBoxes()[0].text);
    EXPECT_EQ(window->CurrentHit(), 0);
    std::int64_t top = 0, bottom = 0;
    window->VisibleRange(top, bottom);
    EXPECT_EQ(top, 0);
    // Each of the first three lines takes 28 characters with its newline, so the third hit ends
    // before offset 84. A bottom beyond 100 therefore puts hits 0, 1 and 2 in view.
    EXPECT_GT(bottom, 100);
    const int next = window->NextHit();
    EXPECT_EQ(next, 3);
    ui::sendCommand(*window, CVTDocumentToolBar::kFindNext);
    EXPECT_EQ(window->CurrentHit(), 3);

    // A word that is not there.
    answerFindWith(driver, "haystack");
    ui::sendCommand(*window, CVTDocumentToolBar::kFind);
    ASSERT_FALSE(driver.messageBoxes().empty());
    EXPECT_EQ(driver.messageBoxes().back().text, "Finished searching the document. The search term was not found.");
    // A find without a match also drops the five hits of the previous find.
    EXPECT_EQ(window->HitCount(), 0);
    ViewerTechDeInit();
}
