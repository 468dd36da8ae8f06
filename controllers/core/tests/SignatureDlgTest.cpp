/*
 * Runs the signature and recipients dialogs on made-up signature records and checks which record
 * appears, which buttons are live and what a click brings about. writeSigned builds a transcript
 * with the records, and storeSelection files the records to be shown under the transcript's GUID
 * in the app manager; the tests do both before they make a CSignatureDlg on the path. As doModal
 * blocks, each test first queues a handler that reads or clicks while the dialog runs. Clicks are
 * judged by their effects: a recorded event, a request to a local HTTPS server, or flags set in
 * the aux data.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controllers/core/AppManager.h"
#include "controllers/core/SignatureDlg.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/text/GuidHolder.h"
#include "platform/net/tests/support/TestHttpServer.h"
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

// Every transcript written here carries this one GUID, so a selection stored for one file applies
// to the next as well until it is cleared.
const GUID kGuid{0x0badcafe, 0x1234, 0x5678, {8, 7, 6, 5, 4, 3, 2, 1}};

std::string guidText() {
    return CGuid(kGuid).ToString();
}

// One signature record and, when `page` is set, its location entry.
struct Record {
    std::string signedBy;
    std::string signedFor;
    // Left out, the record gets no location entry, and line and column are ignored.
    std::optional<int> page = std::nullopt;
    int line = 0;
    int column = 0;
};

// The sample transcript rewritten by our writer with the given signature records.
std::string writeSigned(const std::string& name, const std::vector<Record>& records, int signaturePage = -1) {
    const auto folder = testsupport::makeTempDir(name);
    const std::string plain = (folder / "plain.ptx").string();
    const std::string path = (folder / (name + ".ptx")).string();
    CThemeManager& themes = *CThemeManager::GetThemeMgr(0);
    EXPECT_TRUE(sample::WriteSampleTranscript(plain, {}, themes));
    auto aux = std::make_unique<CTXAuxData>();
    {
        // The scope ends the reader before RewriteAuxData opens the same file again.
        CTXFile file(16);
        EXPECT_TRUE(file.Open(plain.c_str(), nullptr));
        std::uint16_t mark = 0;
        EXPECT_EQ(file.ReadAuxData(themes, *aux, mark), 1);
    }
    aux->m_guidTx = kGuid;
    aux->m_nSignatureCount = static_cast<int>(records.size());
    aux->m_nPictureCount = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        SScxSignature& s = aux->m_signatures[i];
        s.m_wFirstPage = 0;
        s.m_wLastPage = 1;
        // Ids and numbers count from 1 and the index from 0, so record 1 is "S-2" and "N2". The
        // tests recognise a record by these.
        s.m_strSignerID = "S-" + std::to_string(i + 1);
        s.m_strSignerNum = "N" + std::to_string(i + 1);
        s.m_strSignedBy = records[i].signedBy;
        s.m_strSignedFor = records[i].signedFor;
        // 45293.5 is noon on 2 January 2024; each further record is dated one day later.
        s.m_dtNotarized = 45293.5 + static_cast<double>(i);
        if (records[i].page) {
            SSigPicture& picture = aux->m_pictures[i];
            picture.m_tiff = {1, 2, 3};
            picture.m_nWidth = 10;
            picture.m_nHeight = 5;
            picture.m_nPage = *records[i].page;
            picture.m_nLine = static_cast<std::int16_t>(records[i].line);
            picture.m_nColumn = static_cast<std::int16_t>(records[i].column);
            picture.m_nState = 0;
            // The count reaches up to the last record with a page. With a page on record 0 only,
            // it is 1, and record 1 lies past the end of the list.
            aux->m_nPictureCount = static_cast<int>(i) + 1;
        }
    }
    aux->SetDefaultSignaturePage(signaturePage);
    CRawTXFile writer(themes);
    EXPECT_TRUE(writer.RewriteAuxData(plain.c_str(), nullptr, path.c_str(), *aux, {}));
    return path;
}

// Stores the records' shown flags for the transcript as the recipients' answer would.
void storeSelection(const std::string& path, const std::vector<int>& shown) {
    CThemeManager& themes = *CThemeManager::GetThemeMgr(0);
    auto aux = std::make_unique<CTXAuxData>();
    CTXFile file(16);
    ASSERT_TRUE(file.Open(path.c_str(), nullptr));
    std::uint16_t mark = 0;
    ASSERT_EQ(file.ReadAuxData(themes, *aux, mark), 1);
    // All flags are cleared before the listed ones are set, so {1} out of three records leaves
    // just the second one shown.
    for (int i = 0; i < aux->GetSignatureCount(); ++i) aux->m_signatures[i].m_bFlag = 0;
    for (int i : shown) aux->m_signatures[i].m_bFlag = 1;
    RqxGetAppManager()->m_signatureSelections.Store(guidText(), *aux);
}

class CertEventRecorder : public CEventConsumer {
public:
    CertEventRecorder() { Subscribe(CTxCertEvent::kCategory, CTxCertEvent::kCode); }
    const char* GetRegistryName() override { return "CertEventRecorder"; }
    void OnEvent(CKvoEvent* event) override {
        // Keeps a copy, so that the test can examine the event after doModal has returned.
        if (auto* cert = dynamic_cast<CTxCertEvent*>(event)) events.emplace_back(*cert);
    }
    std::vector<CTxCertEvent> events;
};

class SignatureDlgTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ensureApplication(); }
    // The stored selections live in the app manager, so destroying it keeps them from reaching the
    // next test under the shared GUID.
    void TearDown() override {
        RqxDestroyAppManager();
        SetKvoSettingsKey("");
    }
};

// The order of the members matters: read fills this struct by position, and two swapped flags
// would still compile.
struct Seen {
    std::string title, signedBy, next;
    bool nextVisible = false, certificateEnabled = false, verifyEnabled = false, verifyVisible = false;
};

// Takes the base class because dialogs opened by the Next button are seen by the tests only
// through it.
Seen read(CSignedTxDlgBase& d) {
    return {d.text(),
            d.itemText(CSignedTxDlgBase::kSignedBy),
            d.itemText(CSignedTxDlgBase::kNextSignature),
            d.control(CSignedTxDlgBase::kNextSignature).isVisible(),
            d.control(CSignedTxDlgBase::kCertificate).isEnabled(),
            d.control(CSignedTxDlgBase::kVerify).isEnabled(),
            d.control(CSignedTxDlgBase::kVerify).isVisible()};
}

}  // namespace

TEST_F(SignatureDlgTest, OnlyTheConfirmedSecondOfThreeIsShownWithoutNextButton) {
    const std::string path = writeSigned("three", {{"Ann Ames", "A"}, {"Ben Bell", "B"}, {"Cy Cole", "C"}});
    storeSelection(path, {1});
    CSignatureDlg dialog(path, "", 0, nullptr);
    ui::TestDriver driver;
    Seen seen;
    driver.onNextDialog([&](ui::Dialog&) {
        seen = read(dialog);
        return ui::IDOK;
    });
    dialog.doModal();
    // The index refers to the full list of records, not to the confirmed ones, hence 1 although a
    // single record is shown.
    EXPECT_EQ(dialog.GetRecordIndex(), 1);
    EXPECT_EQ(seen.signedBy, "Ben Bell (N2)");
    EXPECT_FALSE(seen.nextVisible);
    EXPECT_TRUE(seen.certificateEnabled);
    EXPECT_TRUE(seen.verifyEnabled);
    EXPECT_TRUE(seen.verifyVisible);
}

TEST_F(SignatureDlgTest, NextSignatureChainIsNumberedAndLaterDialogsHaveNoCertificatePage) {
    const std::string path = writeSigned("chain", {{"Ann Ames", "A"}, {"Ben Bell", "B"}, {"Cy Cole", "C"}});
    storeSelection(path, {0, 1, 2});
    CSignatureDlg first(path, "", 0, nullptr);
    ui::TestDriver driver;
    std::vector<Seen> seen;
    // Each dialog reads itself, then opens the next one while it is still running.
    for (int i = 0; i < 3; ++i) {
        // Three handlers are queued, one per dialog. Clicking Next runs the following dialog
        // inside the current handler, so the dialogs nest; each one is read before the click,
        // which keeps the list in order of opening.
        driver.onNextDialog([&](ui::Dialog& d) {
            auto& dialog = static_cast<CSignedTxDlgBase&>(d);
            seen.push_back(read(dialog));
            // The third dialog has no visible Next button, and that ends the chain.
            if (dialog.control(CSignedTxDlgBase::kNextSignature).isVisible())
                dialog.control(CSignedTxDlgBase::kNextSignature).click();
            return ui::IDOK;
        });
    }
    first.doModal();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].title, "Scrivex Signature");
    // The button names the dialog it opens, one ahead of the title; the ampersand marks the
    // keyboard shortcut and is part of the text.
    EXPECT_EQ(seen[0].next, "Signature &2...");
    EXPECT_EQ(seen[1].title, "Scrivex Signature(2)");
    EXPECT_EQ(seen[1].signedBy, "Ben Bell (N2)");
    EXPECT_EQ(seen[1].next, "Signature &3...");
    EXPECT_EQ(seen[2].title, "Scrivex Signature(3)");
    EXPECT_EQ(seen[2].signedBy, "Cy Cole (N3)");
    EXPECT_FALSE(seen[2].nextVisible);
    // Only the first dialog of a chain offers the certificate page.
    EXPECT_TRUE(seen[0].certificateEnabled);
    EXPECT_FALSE(seen[1].certificateEnabled);
    EXPECT_FALSE(seen[2].certificateEnabled);
}

TEST_F(SignatureDlgTest, CertificatePageUsesTheLocationEntryOrFallsBackToTheSignaturePage) {
    // Record 0 has a location entry; record 1 lies past the list of entries.
    const std::string path = writeSigned("cert", {{"Ann Ames", "", 7, 12, 4}, {"Ben Bell", ""}}, 9);
    struct Case {
        int shown;
        CTranscriptRange expected;
    };
    const Case cases[] = {
        {0, CTranscriptRange(CTranscriptPoint(7, 12, 4), CTranscriptPoint(7, 12, 255))},
        {1, CTranscriptRange(CTranscriptPoint(9, 0, 0), CTranscriptPoint(9, 0, 0))},
    };
    for (const Case& c : cases) {
        // Both rounds use the same GUID, so the first round's selection is dropped before the next
        // is stored.
        RqxGetAppManager()->m_signatureSelections.Clear();
        storeSelection(path, {c.shown});
        // Made anew in each round and before the click, so it holds exactly the events of that
        // round.
        CertEventRecorder recorder;
        CSignatureDlg dialog(path, "", 0, nullptr);
        ui::TestDriver driver;
        driver.onNextDialog([&](ui::Dialog&) {
            dialog.control(CSignedTxDlgBase::kCertificate).click();
            return ui::IDOK;
        });
        dialog.doModal();
        ASSERT_EQ(recorder.events.size(), 1u) << c.shown;
        const CTxCertEvent& event = recorder.events[0];
        // Asserted because the lines below dereference the range.
        ASSERT_NE(event.m_pRange, nullptr);
        EXPECT_EQ(event.m_pRange->GetStart(), c.expected.GetStart()) << c.shown;
        EXPECT_EQ(event.m_pRange->GetEnd(), c.expected.GetEnd()) << c.shown;
        EXPECT_EQ(event.m_strText, path);
        EXPECT_FALSE(event.m_bAction);
        // The recorder subscribes through the named constants; the plain numbers here pin down
        // their values.
        EXPECT_EQ(event.GetCategory(), 16800);
        EXPECT_EQ(event.GetCode(), 1);
    }
}

TEST_F(SignatureDlgTest, CertificatePageDisabledWhenOpenedFromTheView) {
    const std::string path = writeSigned("view", {{"Ann Ames", ""}});
    storeSelection(path, {0});
    // The last argument is what switches the certificate button off. Even a first dialog, which
    // has it enabled otherwise, loses it, while Verify stays available.
    CSignatureDlg dialog(path, "", 0, nullptr, 0, false, true);
    ui::TestDriver driver;
    Seen seen;
    driver.onNextDialog([&](ui::Dialog&) {
        seen = read(dialog);
        return ui::IDOK;
    });
    dialog.doModal();
    EXPECT_FALSE(seen.certificateEnabled);
    EXPECT_TRUE(seen.verifyEnabled);
}

TEST_F(SignatureDlgTest, VerifyAsksTheServiceNamedInTheSettingsForTheRecordShown) {
    const auto tls = nettest::makeSelfSignedCertificate(testsupport::makeTempDir("tls"), "IP:127.0.0.1");
    if (!tls) GTEST_SKIP() << "openssl is not available to make a test certificate";
    // Keeps a proxy set in the environment from catching the request to the local server. The
    // variable stays set for the rest of the process.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    const std::string path = writeSigned("verify", {{"Ann Ames", "A"}, {"Ben Bell", "Smith & Sons"}});
    storeSelection(path, {1});
    nettest::TestHttpServer server(
        [](const nettest::ReceivedRequest&) {
            // The signer matches the id writeSigned gives record 1. The name comes in capitals,
            // yet the message expected below has "Ben Bell", so the spelling of the record is the
            // one shown.
            return nettest::Reply::http(
                200,
                "<KvoValidate><Version>1.0</Version><Signer>S-2</Signer><FullName>BEN "
                "BELL</FullName><Return>OK</Return></KvoValidate>");
        },
        tls);
    SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
    class Defaults : public CKvoSettings {
    public:
        const char* GetSectionKey() override { return "Defaults"; }
    } defaults;
    // The server's port is known only at run time, so the address is put together here before the
    // dialog is made.
    defaults.WriteString("SignServer", ("127.0.0.1:" + std::to_string(server.port())).c_str());
    // The certificate is signed by itself and no system store knows it; handing it over as the CA
    // file lets the connection be accepted.
    defaults.WriteString("SignCaFile", tls->certFile.string().c_str());

    CSignatureDlg dialog(path, "", 0, nullptr);
    ui::TestDriver driver;
    driver.onNextDialog([&](ui::Dialog&) {
        dialog.control(CSignedTxDlgBase::kVerify).click();
        return ui::IDOK;
    });
    dialog.doModal();
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/signatures/api/trancert.dll?ValidateHash");
    // The space and the ampersand must be escaped: a bare "&" would end the Recipient field after
    // "Smith " and start another one.
    EXPECT_NE(requests[0].body.find("Recipient=Smith%20%26%20Sons"), std::string::npos) << requests[0].body;
    // Calling back() on an empty list is undefined, so this is asserted first.
    ASSERT_FALSE(driver.messageBoxes().empty());
    // A result of 0 means that the message starts with this text; whatever follows is left open.
    EXPECT_EQ(driver.messageBoxes().back().text.rfind(
                  "Verification successful: This transcript was signed by Ben Bell", 0),
              0u)
        << driver.messageBoxes().back().text;
    // Verifying must not leave a transcript session open behind it.
    EXPECT_EQ(RqxGetTranscriptManager()->GetSessionCount(), 0u);
}

TEST_F(SignatureDlgTest, RecipientsAreListedSortedAndConfirmSetsTheShownFlags) {
    CTXAuxData aux;
    aux.m_nSignatureCount = 4;
    aux.m_signatures[0].m_strSignedFor = "Zeller LLP";
    aux.m_signatures[1].m_strSignedFor = "";
    // The line break turns into "; " in the row, so each recipient takes one line of the list.
    aux.m_signatures[2].m_strSignedFor = "Baker & Co\r\nCounsel for Ames";
    aux.m_signatures[3].m_strSignedFor = "";

    CSigRecipientsDlg dialog(aux, nullptr);
    ui::TestDriver driver;
    std::vector<std::string> rows;
    bool confirmAtStart = true, confirmAfterSelect = false;
    driver.onNextDialog([&](ui::Dialog&) {
        ui::ListControl list = dialog.item<ui::ListControl>(CSigRecipientsDlg::kList);
        for (int i = 0; i < list.count(); ++i) rows.push_back(list.itemText(i));
        confirmAtStart = dialog.control(ui::IDOK).isEnabled();
        // Select "Zeller LLP" and the second "Everyone" row.
        list.setSel(3, true);
        list.setSel(2, true);
        // The selection change is sent by hand after setSel, so that the dialog has brought its OK
        // button up to date before it is read.
        dialog.routeCommand(CSigRecipientsDlg::kList, ui::notify::kSelChange);
        confirmAfterSelect = dialog.control(ui::IDOK).isEnabled();
        dialog.control(ui::IDOK).click();
        // Hands back the result the click produced, so doModal returns what the dialog decided and
        // not a value forced by the test.
        return dialog.result();
    });
    EXPECT_EQ(dialog.doModal(), ui::IDOK);
    EXPECT_EQ(rows, (std::vector<std::string>{"Baker & Co; Counsel for Ames", "Everyone", "Everyone",
                                              "Zeller LLP"}));
    // With nothing selected there is nothing to confirm, so OK starts out disabled.
    EXPECT_FALSE(confirmAtStart);
    EXPECT_TRUE(confirmAfterSelect);
    // The "Everyone" rows hold records 1 and 3 in the order they were added.
    EXPECT_EQ(aux.m_signatures[0].m_bFlag, 1);
    // The sorted rows 0 to 3 stand for records 2, 1, 3 and 0. Rows 2 and 3 were selected, which
    // flags records 3 and 0 and leaves this one, the first "Everyone", at 0.
    EXPECT_EQ(aux.m_signatures[1].m_bFlag, 0);
    EXPECT_EQ(aux.m_signatures[2].m_bFlag, 0);
    EXPECT_EQ(aux.m_signatures[3].m_bFlag, 1);
}

TEST_F(SignatureDlgTest, RecipientsDoubleClickConfirmsAndCancelChangesNothing) {
    CTXAuxData aux;
    aux.m_nSignatureCount = 2;
    aux.m_signatures[0].m_strSignedFor = "Alpha";
    aux.m_signatures[1].m_strSignedFor = "Beta";
    {
        CSigRecipientsDlg dialog(aux, nullptr);
        ui::TestDriver driver;
        driver.onNextDialog([&](ui::Dialog&) {
            dialog.item<ui::ListControl>(CSigRecipientsDlg::kList).setSel(1, true);
            dialog.control(ui::IDCANCEL).click();
            return dialog.result();
        });
        EXPECT_EQ(dialog.doModal(), ui::IDCANCEL);
        // The flags are 1 before any dialog runs, and the cancelled selection of "Beta" must leave
        // both that way.
        EXPECT_EQ(aux.m_signatures[0].m_bFlag, 1);
        EXPECT_EQ(aux.m_signatures[1].m_bFlag, 1);
    }
    {
        CSigRecipientsDlg dialog(aux, nullptr);
        ui::TestDriver driver;
        driver.onNextDialog([&](ui::Dialog&) {
            // A double click with nothing selected does not confirm.
            dialog.routeCommand(CSigRecipientsDlg::kList, ui::notify::kDoubleClick);
            EXPECT_FALSE(dialog.isEnded());
            dialog.item<ui::ListControl>(CSigRecipientsDlg::kList).setSel(1, true);
            dialog.routeCommand(CSigRecipientsDlg::kList, ui::notify::kDoubleClick);
            return dialog.result();
        });
        EXPECT_EQ(dialog.doModal(), ui::IDOK);
        // The aux data is the same as in the block above, with both flags still 1. Confirming
        // "Beta" alone therefore has to clear the flag of "Alpha" as well as keep its own.
        EXPECT_EQ(aux.m_signatures[0].m_bFlag, 0);
        EXPECT_EQ(aux.m_signatures[1].m_bFlag, 1);
    }
}
