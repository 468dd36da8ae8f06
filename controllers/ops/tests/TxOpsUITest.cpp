#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bundle/manager/PubBundleDocumentEvent.h"
#include "controllers/core/SignatureDlg.h"
#include "controllers/ops/TxOpsUI.h"
#include "controllers/ops/tests/OpsFixture.h"
#include "devkit/VXException.h"
#include "display/TranscriptOps.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "platform/fs/File.h"
#include "platform/fs/FileSystem.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/RichEdit.h"
#include "shell/kit/frame/ShellIds.h"

namespace ui = plat::ui;
namespace fs = std::filesystem;

namespace {

// The document controller's side of the bus.
struct DocumentController : CEventProducer {
    const char* GetRegistryName() override { return "DocumentController"; }
};

int countOf(const std::string& text, const std::string& what) {
    int count = 0;
    // The search resumes one character after each hit, so overlapping hits count: "aa" occurs
    // twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

}  // namespace

TEST_F(OpsTest, DeletedDocumentLosesItsLinksInEveryTranscript) {
    AddTranscript("t-1", "One");
    AddTranscript("t-2", "Two");
    AddTranscript("t-3", "Three");
    // The second link in this file shows that removal takes out single links and not the whole
    // file. The transcript t-2 gets no link file, to show that it is passed over.
    WriteLinks("t-1", {"ex-gone", "ex-kept"});
    WriteLinks("t-3", {"ex-gone"});
    DocumentController controller;
    CPubBundleDocumentEvent removed(9, CContentId(CContentId::kindDocument, "ex-gone"), nullptr);
    // The files are read right after this call, so the handling must be finished when Fire
    // returns.
    controller.Fire(&removed);

    const std::string first = testsupport::readFile(fs::path(m_folder) / "Links" / "t-1.xml");
    const std::string third = testsupport::readFile(fs::path(m_folder) / "Links" / "t-3.xml");
    EXPECT_EQ(first.find("ex-gone"), std::string::npos) << first;
    EXPECT_NE(first.find("ex-kept"), std::string::npos) << first;
    EXPECT_EQ(third.find("ex-gone"), std::string::npos) << third;
    // Passing over a transcript without links must not leave a new link file behind.
    EXPECT_FALSE(fs::exists(fs::path(m_folder) / "Links" / "t-2.xml"));
    // One message for each file that lost a link, t-1 and t-3.
    EXPECT_EQ(countOf(m_log->text(), "Successfully removed links."), 2);
}

TEST_F(OpsTest, DeletedDocumentWithoutLinkFilesLogsNothingAndOtherEventsAreIgnored) {
    AddTranscript("t-1", "One");
    AddTranscript("t-2", "Two");
    DocumentController controller;
    // Taken after the transcripts are added, so that anything logged by the setup is in both texts
    // and the comparison covers the event alone.
    const std::string before = m_log->text();
    CPubBundleDocumentEvent removed(9, CContentId(CContentId::kindDocument, "ex-1"), nullptr);
    controller.Fire(&removed);
    EXPECT_EQ(m_log->text(), before);
    EXPECT_FALSE(fs::exists(fs::path(m_folder) / "Links" / "t-1.xml"));

    // A plain 25300/9 and a document change are not deletes.
    WriteLinks("t-1", {"ex-1"});
    // It has the numbers of a delete but is not a CPubBundleDocumentEvent, so the numbers alone
    // must not start a removal.
    CKvoEvent plain(25300, 9);
    controller.Fire(&plain);
    // Here the event type and the document match and only the code differs, 13 in place of 9.
    CPubBundleDocumentEvent changed(13, CContentId(CContentId::kindDocument, "ex-1"), nullptr);
    controller.Fire(&changed);
    EXPECT_NE(testsupport::readFile(fs::path(m_folder) / "Links" / "t-1.xml").find("ex-1"),
              std::string::npos);
}

TEST_F(OpsTest, AccessCheckOfTranscriptFiles) {
    const CContentId held = AddTranscript("t-held", "Held");
    const CContentId readOnly = AddTranscript("t-ro", "Read only");
    ASSERT_EQ(plat::fs::setReadOnly(PathOf(readOnly), true), 0);

    ui::TestDriver driver;
    // A file that is gone passes: there is nothing left to hold.
    EXPECT_TRUE(m_ops->CheckTranscriptFileAccess(m_folder + "Transcripts/missing.ptx"));
    // An id that the bundle does not know counts as removable, like the missing file above.
    EXPECT_TRUE(m_ops->CanRemoveTranscript(CContentId(CContentId::kindTranscript, "not-in-bundle")));
    // A read-only file passes and is writable afterwards.
    EXPECT_TRUE(m_ops->CanRemoveTranscript(readOnly));
    // Read from disk, because the check must have cleared the read-only flag itself and not just
    // tolerated it.
    plat::fs::Status status;
    ASSERT_EQ(plat::fs::status(PathOf(readOnly), status), 0);
    EXPECT_FALSE(status.readOnly);
    // The checks so far passed silently. The two boxes counted at the end therefore belong to the
    // two refusals.
    EXPECT_TRUE(driver.messageBoxes().empty());

    // A session of the suite holds the file.
    CTXSessionMgr* sessions = RqxGetTranscriptManager();
    CTXFile* session = sessions->OpenSession(PathOf(held).c_str(), nullptr);
    ASSERT_NE(session, nullptr);
    EXPECT_FALSE(m_ops->CanRemoveTranscript(held));
    // The session has to go before the exclusive open below, so that each refusal has a single
    // cause.
    sessions->CloseSession(session);
    // So does a plain exclusive open.
    plat::fs::File other;
    ASSERT_EQ(other.open(PathOf(held), plat::fs::Access::Read, plat::fs::Share::None,
                         plat::fs::Disposition::OpenExisting),
              0);
    EXPECT_FALSE(m_ops->CheckTranscriptFileAccess(PathOf(held)));
    other.close();
    // The same file passes once both holders are gone, which ties the refusals to the open handles
    // and not to the file.
    EXPECT_TRUE(m_ops->CanRemoveTranscript(held));
    ASSERT_EQ(driver.messageBoxes().size(), 2u);
    EXPECT_EQ(driver.messageBoxes()[0].text, cui::CTxOpsUI::kAccessDenied);
    EXPECT_EQ(driver.messageBoxes()[1].text, cui::CTxOpsUI::kAccessDenied);
}

TEST_F(OpsTest, CheckAllTranscriptsStopsAtTheFirstDamagedOne) {
    // Bundle order is the order of the GUIDs.
    AddTranscript("t-a", "First");
    const CContentId damaged = AddTranscript("t-b", "Second");
    AddTranscript("t-c", "Third");
    // Both checks pass on the undamaged files, so the later failure can come only from the changes
    // made below.
    EXPECT_TRUE(m_ops->CheckAllTranscripts(nullptr));
    EXPECT_TRUE(m_ops->CheckTranscript(damaged, nullptr));

    // Flip one byte in the middle of the second transcript.
    std::string bytes = testsupport::readFile(PathOf(damaged));
    // XOR with a non-zero value is certain to change the byte, and the file keeps its length. The
    // damage must therefore be found from the content and not from the size.
    bytes[bytes.size() / 2] ^= 0x5A;
    testsupport::writeFile(PathOf(damaged), bytes);
    // The third is damaged too: the walk must not reach it.
    testsupport::writeFile(m_folder + "Transcripts/t-c.ptx", "not a transcript");
    std::string error;
    try {
        m_ops->CheckAllTranscripts(nullptr);
    } catch (CVXException* e) {
        // The exception is thrown as a pointer, so the catcher has to release it with Delete once
        // the text is copied.
        error = e->GetError() + e->GetDetails();
        e->Delete();
    }
    // The message names the file without its folder. If nothing were thrown, the text would still
    // be empty and this would fail.
    EXPECT_EQ(error, "t-b.ptx is not a valid Scrivex.");
}

TEST_F(OpsTest, LifeCycleAndRegistration) {
    // Removes the instance made in SetUp, so that the next call has to create a new one. Calls
    // after that return the same object until it is destroyed.
    RqxDestroyTxOpsUI();
    cui::CTxOpsUI* ops = RqxGetTxOpsUI();
    ASSERT_NE(ops, nullptr);
    EXPECT_EQ(RqxGetTxOpsUI(), ops);
    EXPECT_STREQ(ops->GetRegistryName(), "TxUIController");
    RqxDestroyTxOpsUI();
    const std::string text = m_log->text();
    EXPECT_NE(text.find("CTxOpsUI Initialized"), std::string::npos);
    EXPECT_NE(text.find("CTxOpsUI DeInitialized"), std::string::npos);
    // The fixture's pointer went stale with the first destroy, so it is set to a live controller
    // again.
    m_ops = RqxGetTxOpsUI();
    EXPECT_NE(m_ops, nullptr);
}

TEST_F(OpsTest, WaitingCommandsNameTheirReason) {
    struct Case {
        int command;
        std::string reason;
    };
    // An empty reason means that the command is available. The other commands name the format they
    // lack.
    const Case saves[] = {
        {ID_SAVE_TX_XML, ""},
        {ID_SAVE_TX_PTF, "Saving as Portable Transcript Format is not available in this version."},
        {ID_SAVE_TX_SBF, "Saving as Summation SBF is not available in this version."},
        {ID_SAVE_TX_OTHER, "Saving as Sanction MDB is not available in this version."},
        {ID_SAVE_TX_SCRIVEX, ""},
        {ID_SAVE_BUNDLE_TVX, "Saving as Tessaly is not available in this version."},
    };
    for (const Case& c : saves) EXPECT_EQ(m_ops->UnavailableReason(c.command), c.reason) << c.command;
    // Assumes that no RTF reader is installed at this point, which is why tests that set one have
    // to clear it again.
    for (int command : {ID_VIEW_TX_COVER, ID_VIEW_ERRATA, ID_VIEW_CERTIFICATE})
        EXPECT_EQ(m_ops->UnavailableReason(command), cui::CTxOpsUI::kNeedsRtfReader) << command;
    // The stub renders nothing. Its presence alone makes the three view commands available, and
    // the answer changes at once because the reader is looked up on each call.
    ui::setRtfReader([](std::string_view, ui::RtfTarget&) { return true; });
    for (int command : {ID_VIEW_TX_COVER, ID_VIEW_ERRATA, ID_VIEW_CERTIFICATE})
        EXPECT_EQ(m_ops->UnavailableReason(command), "") << command;
    ui::setRtfReader(nullptr);
}

TEST_F(OpsTest, PrintWindowIconFollowsTheViewerFlag) {
    RqxGetAppManager()->m_bViewer = true;
    const plat::gfx::Image viewer = m_ops->GetPrintWindowIcon();
    RqxGetAppManager()->m_bViewer = false;
    const plat::gfx::Image other = m_ops->GetPrintWindowIcon();
    ASSERT_FALSE(viewer.isNull());
    ASSERT_FALSE(other.isNull());
    // The two icons differ at this pixel and agree at (16, 16). The last call still runs with the
    // flag off, so it compares the viewer's icon with the other one.
    EXPECT_NE(viewer.pixel(6, 10), other.pixel(6, 10));
    EXPECT_EQ(viewer.pixel(16, 16), m_ops->GetPrintWindowIcon().pixel(16, 16));
}

TEST_F(OpsTest, SignatureDialogOfABundleTranscriptNamesItInTheCertificateEvent) {
    const CContentId id = AddTranscript("t-1", "One");
    struct Recorder : CEventConsumer {
        // Subscribes on construction, so the recorder has to exist before the certificate button
        // is clicked.
        Recorder() { Subscribe(CTxCertEvent::kCategory, CTxCertEvent::kCode); }
        const char* GetRegistryName() override { return "Recorder"; }
        void OnEvent(CKvoEvent* event) override {
            // The event is copied, so it can be examined after the dialog has closed and the
            // sender's object may be gone.
            if (auto* cert = dynamic_cast<CTxCertEvent*>(event)) events.emplace_back(*cert);
        }
        std::vector<CTxCertEvent> events;
    } recorder;
    // No path is passed, so the dialog has to find the file through the bundle from the id.
    CSignatureDlg dialog(id, "", 0, nullptr);
    EXPECT_EQ(dialog.GetPath(), PathOf(id));
    ui::TestDriver driver;
    driver.onNextDialog([&](ui::Dialog&) {
        dialog.control(CSignedTxDlgBase::kCertificate).click();
        return ui::IDOK;
    });
    dialog.doModal();
    // One click gives one event, which carries both the bundle id and the resolved path.
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].m_contentId, id);
    EXPECT_EQ(recorder.events[0].m_strText, PathOf(id));
}
