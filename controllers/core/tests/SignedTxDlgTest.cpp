/*
 * Runs the signature dialog on a real transcript file and checks what it shows for different
 * record indexes. The fixture makes a new transcript for each test, writes two signature records
 * into it and leaves its path in m_path. A test driver plays the user: handlers are queued before
 * doModal() and run while the dialog is open, when its texts, buttons and positions are read. The
 * driver also collects the message boxes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controllers/core/AppManager.h"
#include "controllers/core/SignedTxDlg.h"
#include "foundation/text/GuidHolder.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "printstyles/ThemeManager.h"
#include "tools/make-sample/SampleTranscript.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"

namespace ui = plat::ui;

namespace {

constexpr const char* kMissingSigner =
    "It appears signature data may be absent.\r\n\r\nPlease review and sign this transcript again if "
    "necessary.";

// What one run of the dialog showed.
struct Shown {
    // Texts are kept just as the controls hold them, so the ampersand of an access key stays in,
    // as in "Signature &2...".
    std::string title, signedBy, when, pages, id, signedFor, next;
    bool nextVisible = false;
    bool nextEnabled = false;
};

class SignedTxDlgTest : public ::testing::Test {
protected:
    // Each test has its own home and temporary folder: the transcript is made for each.
    void SetUp() override {
        ui::ensureApplication();
        const auto folder = testsupport::makeTempDir("signed");
        const std::string plain = (folder / "plain.ptx").string();
        m_path = (folder / "signed.ptx").string();
        CThemeManager& themes = *CThemeManager::GetThemeMgr(0);
        ASSERT_TRUE(sample::WriteSampleTranscript(plain, {}, themes));

        // Two signature records written by our writer: pages 1-3 with a full signer, pages
        // 4-5 without a signer number.
        auto aux = std::make_unique<CTXAuxData>();
        {
            // The block ends the reader's life before the writer opens the same file below. The
            // data read here is then changed in place, so fields not set below keep the sample's
            // values.
            CTXFile file(16);
            ASSERT_TRUE(file.Open(plain.c_str(), nullptr));
            std::uint16_t mark = 0;
            ASSERT_EQ(file.ReadAuxData(themes, *aux, mark), 1);
        }
        aux->m_guidTx = GUID{0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};
        // Only the first two entries count as records: indexes 0 and 1 are valid, and 2 is the
        // first one outside.
        aux->m_nSignatureCount = 2;
        SScxSignature& first = aux->m_signatures[0];
        // Pages are stored from zero and shown from one: 0 and 2 appear as "1 to 3", and 3 and 4
        // of the second record as "4 to 5".
        first.m_wFirstPage = 0;
        first.m_wLastPage = 2;
        first.m_strSignerID = "S-1";
        first.m_strSignedBy = "Ottilie Farrand";
        first.m_strSignerNum = "CSR 4411";
        first.m_strSignedFor = "Brannock Reporting";
        // Days since 30 December 1899, with the time as a fraction: 45293.5 is noon on 2 January
        // 2024, and 45294.25 below is 06:00 on 3 January.
        first.m_dtNotarized = 45293.5;
        SScxSignature& second = aux->m_signatures[1];
        second.m_wFirstPage = 3;
        second.m_wLastPage = 4;
        second.m_strSignerID = "S-2";
        second.m_strSignedBy = "Ward Pellam";
        second.m_strSignedFor = "Second firm";
        second.m_dtNotarized = 45294.25;
        CRawTXFile writer(themes);
        ASSERT_TRUE(writer.RewriteAuxData(plain.c_str(), nullptr, m_path.c_str(), *aux, {}));
    }
    void TearDown() override { RqxDestroyAppManager(); }

    static Shown read(CSignedTxDlgBase& dialog) {
        Shown s;
        s.title = dialog.text();
        s.signedBy = dialog.itemText(CSignedTxDlgBase::kSignedBy);
        s.when = dialog.itemText(CSignedTxDlgBase::kWhen);
        s.pages = dialog.itemText(CSignedTxDlgBase::kPages);
        s.id = dialog.itemText(CSignedTxDlgBase::kIdentifier);
        s.signedFor = dialog.itemText(CSignedTxDlgBase::kSignedFor);
        s.next = dialog.itemText(CSignedTxDlgBase::kNextSignature);
        s.nextVisible = dialog.control(CSignedTxDlgBase::kNextSignature).isVisible();
        s.nextEnabled = dialog.control(CSignedTxDlgBase::kNextSignature).isEnabled();
        return s;
    }
    // Runs the dialog modal and reads it while it runs; the message boxes it showed go to `boxes`.
    static Shown run(CSignedTxDlgBase& dialog, std::vector<ui::MessageBoxRequest>* boxes = nullptr) {
        ui::TestDriver driver;
        Shown shown;
        // The handler copies the texts into a local, so they can still be checked after the dialog
        // has closed. Its return value becomes the result of doModal().
        driver.onNextDialog([&](ui::Dialog&) {
            shown = read(dialog);
            return ui::IDOK;
        });
        EXPECT_EQ(dialog.doModal(), ui::IDOK);
        if (boxes) *boxes = driver.messageBoxes();
        return shown;
    }

    std::string m_path;
};

// Opens the next record as the second dialog of the chain.
class ChainDlg : public CSignedTxDlgBase {
public:
    using CSignedTxDlgBase::CSignedTxDlgBase;
    // Keeping the dialog in m_made lets the test ask for its record index after the chain has
    // closed. From record 0 the chain goes on to record 1, and the raised ordinal gives the title
    // its "(2)".
    std::shared_ptr<CSignedTxDlgBase> MakeNextDialog() override {
        m_made = std::make_shared<ChainDlg>(m_strPath, "", GetNextIndex(), this, GetOrdinal() + 1);
        return m_made;
    }
    std::shared_ptr<CSignedTxDlgBase> m_made;
};

}  // namespace

// Record 0 has a signer number, so the number follows the name in brackets and no box appears. The
// button counts from one, so next index 1 reads as 2.
TEST_F(SignedTxDlgTest, FirstRecordShowsItsFieldsAndOffersTheSecond) {
    CSignedTxDlgBase dialog(m_path, "", 0, nullptr);
    std::vector<ui::MessageBoxRequest> boxes;
    const Shown s = run(dialog, &boxes);
    EXPECT_EQ(s.title, "Scrivex Signature");
    EXPECT_EQ(s.signedBy, "Ottilie Farrand (CSR 4411)");
    EXPECT_EQ(s.signedFor, "Brannock Reporting");
    EXPECT_EQ(s.pages, "1 to 3");
    EXPECT_NE(s.when.find(" at "), std::string::npos) << s.when;
    EXPECT_EQ(s.id, CGuid(GUID{0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}}).ToString());
    EXPECT_EQ(s.next, "Signature &2...");
    EXPECT_TRUE(s.nextVisible);
    EXPECT_TRUE(s.nextEnabled);
    EXPECT_TRUE(boxes.empty());
    // The session is released once the dialog has read the transcript.
    EXPECT_EQ(RqxGetTranscriptManager()->GetSessionCount(), 0u);
}

TEST_F(SignedTxDlgTest, SecondInChainHasNumberedTitleNoNextAndWarnsOfMissingNumber) {
    // The first dialog's next button opens the second record as dialog "(2)".
    ChainDlg first(m_path, "", 0, nullptr);
    ui::TestDriver driver;
    Shown second;
    // The click opens the second dialog from within this handler, so the second handler runs
    // before this one returns. Both must therefore be queued before doModal().
    driver.onNextDialog([&](ui::Dialog&) {
        first.control(CSignedTxDlgBase::kNextSignature).click();
        return ui::IDOK;
    });
    driver.onNextDialog([&](ui::Dialog& d) {
        second = read(static_cast<CSignedTxDlgBase&>(d));
        return ui::IDOK;
    });
    EXPECT_EQ(first.doModal(), ui::IDOK);
    ASSERT_NE(first.m_made, nullptr);
    EXPECT_EQ(first.m_made->GetRecordIndex(), 1);
    EXPECT_EQ(second.title, "Scrivex Signature(2)");
    EXPECT_EQ(second.signedBy, "Ward Pellam ()");
    EXPECT_EQ(second.signedFor, "Second firm");
    EXPECT_EQ(second.pages, "4 to 5");
    EXPECT_FALSE(second.nextVisible);
    EXPECT_FALSE(second.nextEnabled);
    // One driver saw both dialogs, so a count of one also shows that the first, whose record has a
    // signer number, raised no box.
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text, kMissingSigner);
    EXPECT_EQ(driver.messageBoxes()[0].icon(), plat::msgbox::MB_ICONERROR);
}

TEST_F(SignedTxDlgTest, IndexOutsideTheRecordsShowsEmptyFieldsAndTheWholeTranscript) {
    // 2 is one past the last record, 40000 is too large for a signed 16-bit number, and -1 lies
    // below the range. The identifier belongs to the transcript and not to a record, so it is
    // still shown.
    for (int index : {2, 8, 40000, -1}) {
        CSignedTxDlgBase dialog(m_path, "", index, nullptr, 1);
        std::vector<ui::MessageBoxRequest> boxes;
        const Shown s = run(dialog, &boxes);
        EXPECT_EQ(s.pages, "Entire transcript") << index;
        EXPECT_EQ(s.signedBy, "") << index;
        EXPECT_EQ(s.when, "") << index;
        EXPECT_EQ(s.signedFor, "") << index;
        EXPECT_FALSE(s.id.empty()) << index;
        EXPECT_FALSE(s.nextVisible) << index;
        ASSERT_EQ(boxes.size(), 1u) << index;
        EXPECT_EQ(boxes[0].text, kMissingSigner);
    }
}

TEST_F(SignedTxDlgTest, SignedForFollowsRightAndBottomEdges) {
    CSignedTxDlgBase dialog(m_path, "", 0, nullptr);
    ui::TestDriver driver;
    driver.onNextDialog([&](ui::Dialog&) {
        const plat::gfx::Rect before = dialog.control(CSignedTxDlgBase::kSignedFor).rect();
        const plat::gfx::Rect pages = dialog.control(CSignedTxDlgBase::kPages).rect();
        const plat::gfx::Rect client = dialog.clientRect();
        const plat::gfx::Rect frame = dialog.windowRect();
        dialog.moveWindow({frame.left, frame.top, frame.right + 60, frame.bottom + 40});
        // The shift is measured on the client area rather than taken as 60 and 40, so the check
        // does not depend on how the frame uses the growth. With a dx of 60, a right edge at 300
        // must move to 360 while the left edge stays.
        const int dx = dialog.clientRect().width() - client.width();
        const int dy = dialog.clientRect().height() - client.height();
        EXPECT_GT(dx, 0);
        EXPECT_GT(dy, 0);
        const plat::gfx::Rect after = dialog.control(CSignedTxDlgBase::kSignedFor).rect();
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
        EXPECT_EQ(after.right, before.right + dx);
        EXPECT_EQ(after.bottom, before.bottom + dy);
        EXPECT_EQ(dialog.control(CSignedTxDlgBase::kPages).rect(), pages);
        return ui::IDOK;
    });
    EXPECT_EQ(dialog.doModal(), ui::IDOK);
}
