// The viewer's real start-up on the sample bundle, printing a transcript from its page through
// the virtual PDF printer that start-up records, read back with poppler.
#include <gtest/gtest.h>
#include <poppler-qt6.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "display/transcript/TranscriptPageWnd.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/print/PrintDialog.h"
#include "platform/ui/print/Printers.h"
#include "shell/app/ViewerMainFrame.h"
#include "shell/app/tests/SampleViewer.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace fs = std::filesystem;
namespace ui = plat::ui;
namespace print = plat::ui::print;

namespace {

// Command 32816: File > Print of a transcript page (full size).
constexpr int kPrintTranscript = 32816;
// Command 32798: print the transcript's word index.
constexpr int kPrintWordIndex = 32798;

// Runs of blanks become one, so that a line's text compares with the text layer's.
std::string squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\t';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

TEST(FolviaPrintEndToEnd, PrintsASampleTranscriptToThePdfPrinterWithoutASystemPrinter) {
    const std::string pdfPath = (testsupport::makeTempDir("e2e-print") / "Transcript.pdf").string();
    const std::string indexPath = (testsupport::makeTempDir("e2e-print") / "Index.pdf").string();
    std::string line;  // a line of the transcript's second page
    {
        viewertest::SampleViewer viewer({SAMPLE_BUNDLE});
        EXPECT_EQ(print::pdfPrinterName(), "Corvane Software Suite PDF Printer") << "recorded at start-up";
        CViewerMainFrame* frame = viewer.Frame();
        ASSERT_NE(frame, nullptr);
        ui::TestDriver& driver = viewer.Driver();

        // The sample's first transcript by title, opened as a double click in the pane opens it.
        const auto records = viewertest::SampleViewer::SortedTranscripts();
        ASSERT_FALSE(records.empty());
        const CContentId id(CContentId::kindTranscript, records[0].second);
        viewer.OpenTranscript(records[0].second);
        CViewerTranscriptPageWnd* page = nullptr;
        for (ui::MdiChild* child : frame->GetPages())
            if (auto* transcript = dynamic_cast<CViewerTranscriptPageWnd*>(child)) page = transcript;
        ASSERT_NE(page, nullptr);

        // What the printed pages must show: the transcript's page count and a line of its second page.
        CTXSessionMgr sessions;
        CTXFile* file =
            sessions.OpenSession(CBundleManager::GetInstance()->GetTranscriptPath(id).c_str(), "");
        ASSERT_NE(file, nullptr);
        const int transcriptPages = file->GetPageCount();
        ASSERT_GE(transcriptPages, 2);
        CTranscriptPage* second = file->GetPage(1);
        ASSERT_NE(second, nullptr);
        for (CNumberedLine* l = second->GetFirstLine(); l && line.size() < 12; l = l->GetNext())
            line = squeezed(l->GetText());
        file->ReleasePage(second);
        sessions.CloseAllSessions();
        ASSERT_GE(line.size(), 12u) << "a line with words on the second page";

        // File > Print: the print dialog on the PDF printer, the file named in "Save As PDF", the
        // offer to view it declined.
        driver.onNextDialog([](ui::Dialog& d) {
            auto& dialog = static_cast<print::PrintDialog&>(d);
            EXPECT_TRUE(dialog.pickPrinter(print::pdfPrinterName()));
            dialog.control(ui::IDOK).click();
            return -1;
        });
        std::string caption;
        driver.onNextDialog([&](ui::Dialog& d) {
            auto& save = static_cast<ui::FileDialog&>(d);
            caption = save.text();
            save.setTypedName(pdfPath);
            save.accept();
            return -1;
        });
        driver.answerNextMessageBox(plat::msgbox::IDNO);
        frame->routeCommand(kPrintTranscript);
        ui::processEvents();
        EXPECT_EQ(caption, "Save As PDF");
        for (const auto& box : driver.messageBoxes())
            EXPECT_EQ(box.text.find("no default printer"), std::string::npos) << box.text;

        // The word index of the same transcript (its print command), to its own file.
        driver.onNextDialog([](ui::Dialog& d) {
            auto& dialog = static_cast<print::PrintDialog&>(d);
            EXPECT_TRUE(dialog.pickPrinter(print::pdfPrinterName()));
            dialog.control(ui::IDOK).click();
            return -1;
        });
        driver.onNextDialog([&](ui::Dialog& d) {
            static_cast<ui::FileDialog&>(d).setTypedName(indexPath);
            static_cast<ui::FileDialog&>(d).accept();
            return -1;
        });
        driver.answerNextMessageBox(plat::msgbox::IDNO);
        frame->routeCommand(kPrintWordIndex);
        ui::processEvents();
    }

    // The index's cover page and headers print the transcript's values, never field or page codes.
    auto index = Poppler::Document::load(QString::fromStdString(indexPath));
    ASSERT_NE(index, nullptr) << "no word-index PDF written";
    for (int p = 0; p < index->numPages(); ++p) {
        const QString text = index->page(p)->text(QRectF());
        EXPECT_FALSE(text.contains(QStringLiteral("<CASENAME>"))) << "page " << p;
        EXPECT_FALSE(text.contains(QStringLiteral("PAGEHDR"))) << "page " << p;
    }

    auto pdf = Poppler::Document::load(QString::fromStdString(pdfPath));
    ASSERT_NE(pdf, nullptr) << "no PDF written";
    // Cover pages, when the transcript has one, come before the transcript's pages.
    ASSERT_GE(pdf->numPages(), 2);
    bool found = false;
    for (int p = 0; p < pdf->numPages() && !found; ++p)
        found = squeezed(pdf->page(p)->text(QRectF()).toStdString()).find(line) != std::string::npos;
    EXPECT_TRUE(found) << "the line \"" << line << "\" printed";

    // The caption page's right-hand "Case No." ends inside the frame: left of the page's
    // rightmost long vertical line.
    for (int p = 0; p < pdf->numPages(); ++p) {
        std::unique_ptr<Poppler::Page> page = pdf->page(p);
        const std::vector<std::unique_ptr<Poppler::TextBox>> words = page->textList();
        const auto caseNo = std::find_if(words.begin(), words.end(), [](const auto& w) {
            return w->text() == QStringLiteral("CV-2023-0417");
        });
        if (caseNo == words.end()) continue;
        const QImage image = page->renderToImage(72, 72).convertToFormat(QImage::Format_Grayscale8);
        int frame = -1;
        for (int x = image.width() - 1; x >= image.width() / 2 && frame < 0; --x) {
            int run = 0, longest = 0;
            for (int y = 0; y < image.height(); ++y) {
                run = qGray(image.pixel(x, y)) < 160 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            if (longest > image.height() / 2) frame = x;
        }
        ASSERT_GT(frame, 0) << "the frame's right line";
        EXPECT_LT((*caseNo)->boundingBox().right(), frame);
        break;
    }
}
