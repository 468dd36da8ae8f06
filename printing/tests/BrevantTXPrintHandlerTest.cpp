/*
 * Checks how a transcript print handler joins a transcript and an appended word index into one run
 * of pages, and how it picks its page setup, title and signatures. The fixture installs a factory
 * that makes a fake word index of three pages, so page counts follow from the transcript and the
 * duplex flag. The count and numbering tests open a written transcript, construct a handler and
 * call Paginate before they ask for totals, numbers or drawn pages.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controllers/core/AppManager.h"
#include "display/tests/TestTranscript.h"
#include "platform/gfx/PrintContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/print/PrintTestDriver.h"
#include "printing/BrevantTXPrintHandler.h"
#include "printing/PrintSetups.h"
#include "printing/ScxSignatureImage.h"
#include "printing/tests/PrintTestSupport.h"
#include "printing/tests/TranscriptPrintFixture.h"
#include "printstyles/HdrFtr.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/ThemeVX.h"
#include "printstyles/TxPS.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
namespace print = plat::ui::print;

namespace {

using printtest::printerSpec;

// A word-index part of a fixed page count that records the pages and number bases it draws.
class FakeWordIndex : public CPreviewHandler {
public:
    explicit FakeWordIndex(int pages) : m_pages(pages) {}
    std::string GetDocumentTitle() override { return "Index"; }
    std::string GetFileDescriptor() override { return "Index"; }
    int Paginate(ui::Window*, gfx::DC&) override { return m_pages; }
    bool OnDrawPage(gfx::DC&, gfx::DC&, int pageIndex, float, bool, int base) override {
        drawn.push_back({pageIndex, base});
        return true;
    }
    std::vector<std::pair<int, int>> drawn;

private:
    int m_pages;
};

class BrevantTXPrintHandlerTest : public printtest::TranscriptPrintFixture {
protected:
    void SetUp() override {
        TranscriptPrintFixture::SetUp();
        // The factory hands the part over to its caller and keeps a plain pointer to it in index.
        // It is set on the class and captures this, so TearDown has to remove it before the
        // fixture goes.
        cui::CBrevantTXPrintHandler::SetWordIndexPartFactory([this](CTXFile*, CWordList*) {
            auto part = std::make_unique<FakeWordIndex>(3);
            index = part.get();
            return part;
        });
    }
    void TearDown() override {
        cui::CBrevantTXPrintHandler::SetWordIndexPartFactory(nullptr);
        TranscriptPrintFixture::TearDown();
    }

    // The file name is the same for each call, so a test that opens a second transcript closes the
    // sessions first. Page numbers run on from firstNumber: 56 pages from 5 end at 60. The check
    // inside is an EXPECT because gtest's ASSERT macros need a void function.
    CTXFile* open(int pages, std::uint32_t firstNumber = 1) {
        const std::string path = WriteTestTranscriptPages("t.ptx", TestPages(pages, 25), aux, firstNumber);
        EXPECT_FALSE(path.empty());
        return sessions.OpenSession(path.c_str(), "");
    }

    // Not owned: it points at the part made last and is valid while that part's owner lives. It
    // stays null until the factory has run.
    FakeWordIndex* index = nullptr;
};

TEST_F(BrevantTXPrintHandlerTest, WithoutAppendWordIndexItIsTheTranscriptHandler) {
    CTXFile* file = open(5);
    ASSERT_NE(file, nullptr);
    auto dc = gfx::DC::information(printerSpec(300));
    full.m_nAppendWordIndex = 0;
    // The aux data's theme gives the full-size setup; without a theme the current one.
    ASSERT_NE(aux.GetTheme(), nullptr);
    cui::CBrevantTXPrintHandler themed(file, &aux, 1, nullptr, false, nullptr);
    EXPECT_EQ(themed.GetTxSetup(), aux.GetTheme()->GetPS(1));
    cui::CBrevantTXPrintHandler plain(file, nullptr, 1, nullptr, false, nullptr);
    EXPECT_EQ(plain.GetTxSetup(), &full);
    cui::CBrevantTXPrintHandler handler(file, &aux, 1, &full, false, nullptr);
    // Duplex is on and five is odd, yet the count stays 5: the blank page belongs in front of a
    // word index, and none is appended.
    EXPECT_EQ(handler.Paginate(nullptr, nullptr, dc, true), 5);
    EXPECT_EQ(handler.GetWordIndexPageCount(), 0);
    EXPECT_EQ(handler.GetPrintType(), 1);
    EXPECT_EQ(handler.GetLastPageNumber(5), 5);

    condensed.m_nAppendWordIndex = 0;
    cui::CBrevantTXPrintHandler small(file, &aux, 2, nullptr, true, nullptr);
    EXPECT_EQ(small.GetTxSetup(), &condensed);
    small.Paginate(nullptr, nullptr, dc, false);
    EXPECT_EQ(small.GetPrintType(), 2);
}

TEST_F(BrevantTXPrintHandlerTest, DuplexWithAnOddCountPutsABlankBeforeTheWordIndex) {
    CTXFile* file = open(5);
    ASSERT_NE(file, nullptr);
    auto dc = gfx::DC::information(printerSpec(300));
    full.m_nAppendWordIndex = 1;
    const struct {
        int pages;
        bool duplex;
        int transcriptPart;
    } cases[] = {{5, false, 5}, {5, true, 6}};
    // Five pages make 5 + 3 = 8 in simplex. In duplex the transcript part grows to 6, so the word
    // index starts on the front of a sheet, and the total is 9.
    for (const auto& c : cases) {
        cui::CBrevantTXPrintHandler handler(file, &aux, 1, &full, false, nullptr);
        EXPECT_EQ(handler.Paginate(nullptr, nullptr, dc, c.duplex), c.transcriptPart + 3) << c.duplex;
        EXPECT_EQ(handler.GetTranscriptPartPages(), c.transcriptPart);
        EXPECT_EQ(handler.GetWordIndexPageCount(), 3);
    }
    sessions.CloseAllSessions();
    CTXFile* even = open(4);
    cui::CBrevantTXPrintHandler handler(even, &aux, 1, &full, false, nullptr);
    EXPECT_EQ(handler.Paginate(nullptr, nullptr, dc, true), 4 + 3);
}

TEST_F(BrevantTXPrintHandlerTest, WordIndexIsNumberedOnFromTheTranscriptsLastPage) {
    CTXFile* file = open(56, 5);  // pages 5 to 60
    ASSERT_NE(file, nullptr);
    full.m_nAppendWordIndex = 1;
    cui::CBrevantTXPrintHandler handler(file, &aux, 1, &full, false, nullptr);
    auto log = std::make_shared<gfx::ImageJobLog>();
    auto dc = gfx::PrintContext::forImages(printerSpec(300), gfx::JobSettings{}, log);
    ASSERT_EQ(handler.Paginate(nullptr, nullptr, *dc, false), 56 + 3);
    // A count of 59 pages starting at 5 ends at 5 + 59 - 1 = 63. Going back, the index is the
    // number less 5: 60 gives 55 and 61 gives 56, across the seam between the two parts.
    EXPECT_EQ(handler.GetLastPageNumber(59), 63);
    EXPECT_EQ(handler.PageNumberToIndex(61, true), 56);  // the first word-index page
    EXPECT_EQ(handler.PageNumberToIndex(63, false), 58);
    EXPECT_EQ(handler.PageNumberToIndex(60, false), 55);
    ASSERT_TRUE(dc->startDoc(gfx::DocInfo{"test", ""}));
    for (int page : {55, 56, 58}) {
        dc->startPage();
        EXPECT_TRUE(handler.OnDrawPage(*dc, *dc, page, 2.0f, false, 1));
        dc->endPage();
    }
    dc->endDoc();
    ASSERT_NE(index, nullptr);
    // Page 55 is the transcript's last and never reaches the fake. Pages 56 and 58 arrive as 56 -
    // 56 = 0 and 58 - 56 = 2, both with the index's first number, 61, in place of the 1 passed to
    // OnDrawPage.
    EXPECT_EQ(index->drawn, (std::vector<std::pair<int, int>>{{0, 61}, {2, 61}}));
    EXPECT_EQ(handler.GetCurrentPage(), 58);
}

TEST_F(BrevantTXPrintHandlerTest, TitleFallbacks) {
    CTXFile* file = open(2);
    ASSERT_NE(file, nullptr);
    cui::CBrevantTXPrintHandler titled(file, &aux, 1, nullptr, false, nullptr);
    EXPECT_EQ(titled.GetDocumentTitle(), "Smith deposition");
    EXPECT_EQ(titled.GetFileDescriptor(), "Smith deposition");
    // An empty title and missing aux data are different cases: the first gives an empty title, the
    // second falls back to the file name.
    aux.m_strTxTitle.clear();
    cui::CBrevantTXPrintHandler empty(file, &aux, 1, nullptr, false, nullptr);
    EXPECT_EQ(empty.GetDocumentTitle(), "");  // an empty title is kept
    cui::CBrevantTXPrintHandler none(file, nullptr, 1, nullptr, false, nullptr);
    EXPECT_EQ(none.GetDocumentTitle(), "t.ptx");
}

TEST_F(BrevantTXPrintHandlerTest, SignaturesPrintAsTheSelectionStoreSays) {
    CTXFile* file = open(2);
    ASSERT_NE(file, nullptr);
    CPublisherAppManager* manager = RqxGetAppManager();
    ASSERT_NE(manager, nullptr);
    // The store belongs to the application manager and outlives this test, so it is emptied here
    // and again after use.
    manager->m_signatureSelections.Clear();
    CTXAuxData signed3;
    signed3.m_nSignatureCount = 3;
    signed3.m_signatures[0].m_bFlag = 0;
    signed3.m_signatures[1].m_bFlag = 1;
    signed3.m_signatures[2].m_bFlag = 1;
    const std::string key = "0a1b2c3d-0000-4000-8000-00000000abcd";  // as the bundle writes it
    manager->m_signatureSelections.Store(key, signed3);
    cui::CBrevantTXPrintHandler handler(file, &aux, 1, nullptr, false, nullptr);
    // Before the key is set the transcript is unknown to the store: everything prints.
    EXPECT_TRUE(handler.IsSignaturePrintable(0));
    // The key ties the handler to its stored flags 0, 1, 1: signature 0 is held back, 1 and 2
    // print, and the seal goes with index 1, the first one flagged.
    handler.SetSelectionKey(key);
    EXPECT_FALSE(handler.IsSignaturePrintable(0));
    EXPECT_TRUE(handler.IsSignaturePrintable(1));
    EXPECT_TRUE(handler.IsSignaturePrintable(2));
    EXPECT_FALSE(handler.IsSignaturePrintable(3));  // past the list
    EXPECT_EQ(handler.GetSealSignatureIndex(), 1);
    manager->m_signatureSelections.Clear();

    // Signature pictures are knocked-out images; none outside the list or without placement.
    EXPECT_EQ(handler.CreateSignatureImage(aux, -1), nullptr);
    EXPECT_EQ(handler.CreateSignatureImage(aux, 0), nullptr);
    gfx::Image seal(10, 10);
    auto picture = handler.CreateSealImage(&seal, 10, 10);
    auto* knockout = dynamic_cast<CScxSignatureImage*>(picture.get());
    ASSERT_NE(knockout, nullptr);
    EXPECT_EQ(knockout->GetContent(), IPrintSigBitmap::kSeal);
    EXPECT_FLOAT_EQ(knockout->GetKnockoutLow(), 0.99f);
    EXPECT_FLOAT_EQ(knockout->GetKnockoutHigh(), 0.01f);
}

}  // namespace
