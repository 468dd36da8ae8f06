/*
 * Runs a real signature verification against a local TLS server and watches the progress dialog it
 * drives. The fixture builds a signed transcript, and `validate` starts the server, points the
 * validator at it and passes in a WatchedProgress. That object records the dialog's state after
 * each update and, at a chosen update, queues a Cancel or releases a held reply, so the tests
 * depend on bar moves and not on timing. The last test uses the dialog without a server, to check
 * how it leaves the owner.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "platform/net/tests/support/TestHttpServer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "printstyles/ThemeManager.h"
#include "shell/kit/LongProcessProgress.h"
#include "shell/kit/SignatureProgressDlg.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/AuxDataStream.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TxOleDate.h"
#include "transcript/container/TXFile.h"
#include "transcript/signature/SignServiceSettings.h"
#include "transcript/signature/SignatureValidator.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
using nettest::Reply;

namespace {

// What the dialog and its owner looked like after one move of the bar.
struct Seen {
    // These defaults are the reverse of what an open dialog should show, so a value that was not
    // filled in fails the checks.
    bool visible = false;
    std::string caption;
    bool ownerEnabled = true;
    LongProcessBarState bar;
};

// The real adapter, watched after every update; presses the dialog's Cancel, as a queued
// click that only the message pump delivers, or lets the reply go, after the chosen update.
class WatchedProgress : public CSignatureProgressDlg {
public:
    explicit WatchedProgress(ui::Window& owner) : CSignatureProgressDlg(&owner), m_owner(owner) {}
    void Update(int pos, int range) override {
        // The base class goes first, so that the dialog is shown and the bar moved before they are
        // recorded.
        CSignatureProgressDlg::Update(pos, range);
        Seen s;
        s.visible = GetDialog()->isVisible();
        s.caption = GetDialog()->text();
        s.ownerEnabled = m_owner.isEnabled();
        GetLongProcessBarState(GetDialog(), s.bar);
        seen.push_back(s);
        if (static_cast<int>(seen.size()) == cancelAfterUpdate) {
            // The click waits in the event queue until the dialog pumps. With m_guard as its
            // context it is dropped if this object is destroyed first, and the dialog may have
            // closed by then, hence the null check.
            QTimer::singleShot(0, &m_guard, [this] {
                if (GetDialog() != nullptr) GetDialog()->control(ui::IDCANCEL).click();
            });
        }
        if (answer && static_cast<int>(seen.size()) == answerAfterUpdate) answer->open();
    }
    std::vector<Seen> seen;
    // Counted from 1, like answerAfterUpdate; -1 never matches, because an update has been
    // recorded before the comparison.
    int cancelAfterUpdate = -1;
    // Opened after that update, to let a held reply go.
    std::shared_ptr<nettest::Gate> answer;
    int answerAfterUpdate = -1;

private:
    ui::Window& m_owner;
    QObject m_guard;
};

class SignatureProgress : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        // The waits here take real time, so the default tick source is needed.
        SetLongProcessTickSource(nullptr);
        // Keeps a proxy set on the machine from receiving the requests meant for the local server.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        ASSERT_TRUE(owner.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 500, 400}, "Signatures"));
        owner.show();
        // The certificate has to name the address that the client connects to. Without openssl the
        // result is empty, and the tests that need the server skip themselves.
        m_tls = nettest::makeSelfSignedCertificate(testsupport::makeTempDir("tls"), "IP:127.0.0.1");
    }
    void TearDown() override {
        // The transcript is released while the theme manager still exists.
        m_tx.reset();
        CThemeManager::DestroyThemeMgr(false);
    }

    // A two-page transcript with one signature over both pages.
    void openSigned() {
        CThemeManager& themes = *CThemeManager::GetThemeMgr(0);
        CTXAuxData aux;
        aux.SetTheme(themes.GetNoTheme());
        aux.m_strTxTitle = "Deposition of Ann O'Neil";
        aux.m_nSignatureCount = 1;
        SScxSignature& sig = aux.m_signatures[0];
        // Pages count from zero and the last one is included, so 0 to 1 covers both pages.
        sig.m_wFirstPage = 0;
        sig.m_wLastPage = 1;
        // The signer id and name are the ones that validReply sends back.
        sig.m_strSignerID = "S-1";
        sig.m_strSignedBy = "Ann O'Neil";
        sig.m_signedRecord = {0xCA, 0xFE};
        CTxOleDate::FromFields(2024, 3, 5, 16, 30, 0, sig.m_dtNotarized);
        std::vector<std::uint8_t> stream;
        ASSERT_TRUE(BuildAuxDataStream(aux, themes, {}, stream));

        const auto path = testsupport::makeTempDir("signed") / "signed.ptx";
        testsupport::writeFile(path,
                               txtest::buildOneLinePages({"Q. Where were you?", "A. At home."}, stream));
        m_tx = std::make_unique<CTXFile>(16);
        ASSERT_TRUE(m_tx->Open(path.string().c_str(), nullptr));
    }

    // Verifies the signature against a TLS server that answers `reply`, showing progress over
    // the owner window.
    bool validate(const Reply& reply, WatchedProgress& progress) {
        // The server answers all requests with its own copy of the reply. Being local, it outlives
        // the validator declared below it and is gone when the function returns.
        nettest::TestHttpServer server([reply](const nettest::ReceivedRequest&) { return reply; }, m_tls);
        SSignService service;
        service.m_strServer = "127.0.0.1:" + std::to_string(server.port());
        service.m_strAppPath = CSignServiceSettings::kDefaultAppPath;
        // A self-signed certificate is its own issuer, so the server's certificate also serves as
        // the authority to check it against.
        service.m_strCaFile = m_tls->certFile.string();
        CSignatureValidator3 validator(service, m_tx.get(), *CThemeManager::GetThemeMgr(0), &progress);
        return validator.ValidateSignature(0);
    }

    static std::string validReply() {
        return "<KvoValidate><Version>1.0</Version><Signer>S-1</Signer><FullName>Ann O'Neil</FullName>"
               "<Return>OK</Return></KvoValidate>";
    }

    ui::Window owner;
    std::optional<nettest::TlsFiles> m_tls;
    std::unique_ptr<CTXFile> m_tx;
};

}  // namespace

TEST_F(SignatureProgress, DialogShowsTheWaitOverADisabledOwner) {
    if (!m_tls) GTEST_SKIP() << "openssl is not available to make a test certificate";
    openSigned();
    ui::TestDriver driver;
    WatchedProgress progress(owner);
    // The reply comes once the bar has moved four times while waiting.
    progress.answer = std::make_shared<nettest::Gate>();
    // The gate opens from inside the fourth update, so the verification cannot finish with fewer
    // than four records.
    progress.answerAfterUpdate = 4;
    EXPECT_TRUE(validate(Reply::held(progress.answer, 200, validReply()), progress));

    ASSERT_GE(progress.seen.size(), 4u);
    for (const Seen& s : progress.seen) {
        EXPECT_TRUE(s.visible);
        EXPECT_EQ(s.caption, "Verify transcript signature...");
        EXPECT_FALSE(s.ownerEnabled);
    }
    // The bar advances through 1500 while waiting, is repainted as it goes, and ends full.
    const std::size_t waits = progress.seen.size() - 1;
    for (std::size_t i = 0; i < waits; ++i) {
        // The position starts at 1 and moves by 2: 1, 3, 5, 7 for the first four updates.
        EXPECT_EQ(progress.seen[i].bar.pos, static_cast<int>(2 * i + 1));
        EXPECT_EQ(progress.seen[i].bar.range, 1500);
    }
    // Paints are throttled by real time, so their number can only be compared, not predicted.
    EXPECT_GT(progress.seen[waits - 1].bar.paintCount, progress.seen[0].bar.paintCount);
    EXPECT_EQ(progress.seen.back().bar.pos, 1);
    EXPECT_EQ(progress.seen.back().bar.range, 1);

    EXPECT_EQ(progress.GetDialog(), nullptr);
    EXPECT_TRUE(owner.isEnabled());
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].caption, "Signature Successfully Verified");
    // Position 0 makes rfind test the beginning of the text; the date that follows is not
    // compared.
    EXPECT_EQ(driver.messageBoxes()[0].text.rfind(
                  "Verification successful: This transcript was signed by Ann O'Neil on ", 0),
              0u);
}

TEST_F(SignatureProgress, CancelInTheDialogEndsTheVerificationQuietly) {
    if (!m_tls) GTEST_SKIP() << "openssl is not available to make a test certificate";
    openSigned();
    ui::TestDriver driver;
    WatchedProgress progress(owner);
    // The click is queued during the second update and takes effect at a later pump, while the
    // request is still waiting.
    progress.cancelAfterUpdate = 2;
    // The server never answers: a cancel that waited for the reply would end only at the
    // transfer's stall time, a minute.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(validate(Reply::silent(), progress));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));

    EXPECT_TRUE(driver.messageBoxes().empty());
    EXPECT_EQ(progress.GetDialog(), nullptr);
    EXPECT_TRUE(owner.isEnabled());
    // Cancelled while waiting: the bar never reached its final update.
    ASSERT_FALSE(progress.seen.empty());
    EXPECT_EQ(progress.seen.back().bar.range, 1500);
}

TEST_F(SignatureProgress, OwnerDisabledBeforeStaysDisabledAfter) {
    // The dialog must give the owner back the state it had before Begin, not simply enable it. End
    // and the destructor are both tried, the latter with the dialog still open.
    const struct {
        const char* name;
        bool enabledBefore;
        bool endByDestructor;
    } cases[] = {
        {"disabled, ended", false, false},
        {"disabled, destroyed open", false, true},
        {"enabled, destroyed open", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner.enable(c.enabledBefore);
        int cancel = 0;
        {
            CSignatureProgressDlg progress(&owner);
            progress.Begin("Verify transcript signature...", &cancel);
            // The dialog stays hidden until its first update, so Begin alone would not satisfy the
            // visibility check.
            progress.Update(1, 1500);
            ASSERT_NE(progress.GetDialog(), nullptr);
            EXPECT_TRUE(progress.GetDialog()->isVisible());
            EXPECT_FALSE(owner.isEnabled());
            if (!c.endByDestructor) {
                progress.End();
                EXPECT_EQ(progress.GetDialog(), nullptr);
                progress.End();  // a second End changes nothing
            }
        }
        // Checked after the block, so that the destructor has run in the cases that skip End.
        EXPECT_EQ(owner.isEnabled(), c.enabledBefore);
    }
}
