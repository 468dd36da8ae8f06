/*
 * Runs the signature validator end to end: a transcript with signatures is written and opened, a
 * local TLS server plays the signature service, and the tests look at the request sent, the
 * message box shown and the progress calls. The fixture ties these together: openSigned must set
 * the transcript before validate runs, and validate replaces the recorded requests each time,
 * while recorded boxes pile up until a test clears them. Tests that need an answer from the server
 * skip when no certificate could be made. The closing tests cover which service settings count as
 * configured and how stored values replace the defaults.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include "foundation/crypto/BinData.h"
#include "foundation/crypto/Ripemd160.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/net/tests/support/TestHttpServer.h"
#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/AuxDataStream.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TxOleDate.h"
#include "transcript/container/TXFile.h"
#include "transcript/signature/ScxHash.h"
#include "transcript/signature/SignServiceSettings.h"
#include "transcript/signature/SignatureProgress.h"
#include "transcript/signature/SignatureValidator.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace {

using nettest::Reply;

struct Box {
    std::string text;
    std::string caption;
    unsigned flags;
};

// Keeps each message box instead of showing it and answers OK at once, so a validation does not
// wait for a user.
class BoxRecorder : public plat::msgbox::Sink {
public:
    int show(const std::string& text, const std::string& caption, unsigned flags) override {
        boxes.push_back({text, caption, flags});
        return plat::msgbox::IDOK;
    }
    std::vector<Box> boxes;
};

// Stands in for the long-process dialog; presses cancel at the chosen pump.
class FakeProgress : public ISignatureProgress {
public:
    void Begin(const char* caption, int* cancelFlag) override {
        captions.push_back(caption);
        m_cancelFlag = cancelFlag;
    }
    void PumpMessages() override {
        // Pumps count from 1, so 3 sets the flag on the third call and the default of -1 never
        // matches. Without an earlier Begin there is no flag to set.
        if (++pumps == cancelAtPump && m_cancelFlag) *m_cancelFlag = 1;
    }
    void Update(int pos, int range) override { updates.emplace_back(pos, range); }
    void End() override { ++ends; }

    std::vector<std::string> captions;
    std::vector<std::pair<int, int>> updates;
    int pumps = 0;
    int ends = 0;
    int cancelAtPump = -1;

private:
    int* m_cancelFlag = nullptr;
};

// Splits a form body into names and values at each & and at the first = of a pair. Values stay
// percent-encoded as sent, a name without = gets an empty value and a repeated name keeps its last
// value: ?A=1&B gives A as 1 and B empty.
std::map<std::string, std::string> formFields(std::string body) {
    if (!body.empty() && body[0] == '?') body.erase(0, 1);
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        fields[pair.substr(0, equals)] = equals == std::string::npos ? "" : pair.substr(equals + 1);
        start = end + 1;
    }
    return fields;
}

// The name goes in as it is, so it must already be valid XML text.
std::string validReply(const std::string& fullName) {
    return "<KvoValidate><Version>1.0</Version><Signer>S-1</Signer><FullName>" + fullName +
           "</FullName><Return>OK</Return></KvoValidate>";
}

class SignatureValidation : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps HTTP clients that honour this variable from sending the loopback calls through a
        // proxy.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        m_previousSink = plat::msgbox::setSink(&m_boxes);
        m_tls = nettest::makeSelfSignedCertificate(testsupport::makeTempDir("tls"), "IP:127.0.0.1");
    }
    void TearDown() override {
        // The recorder is a member of the fixture and dies with it, so the earlier sink must be
        // back before then.
        plat::msgbox::setSink(m_previousSink);
        m_tx.reset();
        CThemeManager::DestroyThemeMgr(false);
    }

    CThemeManager& themes() { return *CThemeManager::GetThemeMgr(0); }

    // A three-page transcript with two signatures: 0 over pages 0-1, 1 with the reset page
    // words. `edit` may change the record before it is written.
    CTXFile& openSigned(const std::function<void(CTXAuxData&)>& edit = {}) {
        CTXAuxData aux;
        aux.SetTheme(themes().GetNoTheme());
        aux.m_strTxTitle = "Deposition of Ann O'Neil";
        aux.m_guidTx = GUID{0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};
        aux.m_nSignatureCount = 2;
        SScxSignature& first = aux.m_signatures[0];
        // Page words are zero-based and inclusive: 0 to 1 covers the first two of the three pages.
        first.m_wFirstPage = 0;
        first.m_wLastPage = 1;
        first.m_strSignerID = "S-1";
        first.m_strSignedBy = "Ann O'Neil";
        first.m_strNotaryLoc = "Springfield";
        first.m_strSignerNum = "V42";
        first.m_strSignedFor = "Smith & Sons";
        first.m_signedRecord = {0xCA, 0xFE};
        CTxOleDate::FromFields(2024, 3, 5, 16, 30, 0, first.m_dtNotarized);
        aux.m_signatures[1].m_strSignedBy = "Nobody";
        // Runs after the defaults are set, so a test can override them, and before the stream is
        // built, so the change reaches the file.
        if (edit) edit(aux);
        std::vector<std::uint8_t> stream;
        EXPECT_TRUE(BuildAuxDataStream(aux, themes(), {}, stream));

        const auto path = testsupport::makeTempDir("signed") / "signed.ptx";
        testsupport::writeFile(
            path, txtest::buildOneLinePages({"Q. Where were you?", "A. At home.", "Q. Thank you."}, stream));
        // Replaces the transcript of an earlier call, so a reference from that call is no longer
        // valid.
        m_tx = std::make_unique<CTXFile>(16);
        EXPECT_TRUE(m_tx->Open(path.string().c_str(), nullptr));
        return *m_tx;
    }

    SSignService serviceAt(unsigned port) {
        SSignService service;
        service.m_strServer = "127.0.0.1:" + std::to_string(port);
        service.m_strAppPath = CSignServiceSettings::kDefaultAppPath;
        service.m_dwVendorID = 77;
        service.m_dwAppID = 5;
        // The test certificate is self-signed, so it has to serve as its own authority for the
        // client to accept it.
        if (m_tls) service.m_strCaFile = m_tls->certFile.string();
        return service;
    }

    // Validates signature `index` against a TLS server answering `reply`.
    bool validate(int index, Reply reply, FakeProgress* progress = nullptr) {
        nettest::TestHttpServer server([reply](const nettest::ReceivedRequest&) { return reply; }, m_tls);
        CSignatureValidator3 validator(serviceAt(server.port()), m_tx.get(), themes(), progress);
        const bool valid = validator.ValidateSignature(index);
        // Copied out before the server goes away at the end of this call; empty when nothing was
        // sent.
        m_requests = server.requests();
        return valid;
    }

    // Goes through CScxHash, so a match shows that the right pages were hashed and the digest
    // written as hex, not that the hash itself is correct.
    std::string expectedHashHex(int first, int last) {
        std::uint32_t words[5] = {};
        EXPECT_EQ(CScxHash().GetHashOnRange(m_tx.get(), first, last, words), 1);
        CBinData bytes;
        bytes.SetData(words, sizeof words);
        bytes.ToHex();
        return reinterpret_cast<const char*>(bytes.GetData());
    }

    BoxRecorder m_boxes;
    plat::msgbox::Sink* m_previousSink = nullptr;
    std::optional<nettest::TlsFiles> m_tls;
    std::unique_ptr<CTXFile> m_tx;
    std::vector<nettest::ReceivedRequest> m_requests;
};

TEST_F(SignatureValidation, ConfirmsPlainSignatureAndShowsWhoSignedIt) {
    if (!m_tls) GTEST_SKIP() << "openssl is not available to make a test certificate";
    openSigned();
    FakeProgress progress;
    // The reply spells the name in capitals; a difference in case alone does not count as a new
    // name, so the box shows only the stored one.
    EXPECT_TRUE(validate(0, Reply::http(200, validReply("ANN O'NEIL")), &progress));

    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].target, "/signatures/api/trancert.dll?ValidateHash");
    const auto fields = formFields(m_requests[0].body);
    EXPECT_EQ(fields.at("VendorID"), "77");
    EXPECT_EQ(fields.at("AppID"), "5");
    EXPECT_EQ(fields.at("Pages"), "1");
    EXPECT_EQ(fields.at("Hash"), expectedHashHex(0, 1));
    EXPECT_EQ(fields.at("Record"), "CAFE");
    // Still percent-encoded, as formFields leaves it: a bare & in Smith & Sons would have ended
    // the value early.
    EXPECT_EQ(fields.at("Recipient"), "Smith%20%26%20Sons");
    // The last eight GUID bytes, 1 to 8, follow as 0102 and 030405060708; the text is in upper
    // case and has no braces.
    EXPECT_EQ(fields.at("Guid"), "01234567-89AB-CDEF-0102-030405060708");
    EXPECT_EQ(fields.count("SignPage"), 0u);

    CTXAuxData aux;
    std::uint16_t mark = 0;
    // Reads the signature back from the file and formats its date with the library routine, so the
    // expected text is not tied to one time zone.
    ASSERT_EQ(CAuxDataReader(*m_tx, themes()).ReadAuxData(aux, mark, {}), 1);
    char when[128];
    CTxOleDate::FormatLocalWithZone(aux.m_signatures[0], when, sizeof when);
    ASSERT_EQ(m_boxes.boxes.size(), 1u);
    EXPECT_EQ(m_boxes.boxes[0].text,
              std::string("Verification successful: This transcript was signed by Ann O'Neil on ") + when);
    EXPECT_EQ(m_boxes.boxes[0].caption, "Signature Successfully Verified");
    EXPECT_EQ(m_boxes.boxes[0].flags & 0xF0, plat::msgbox::MB_ICONINFORMATION);

    EXPECT_EQ(progress.captions, std::vector<std::string>{"Verify transcript signature..."});
    ASSERT_FALSE(progress.updates.empty());
    EXPECT_EQ(progress.updates.front(), std::make_pair(1, 1500));
    EXPECT_EQ(progress.updates.back(), std::make_pair(1, 1));
    EXPECT_EQ(progress.ends, 1);
}

TEST_F(SignatureValidation, PlacedPictureUsesTheRangeSchemeAndNamesTheNewFullName) {
    if (!m_tls) GTEST_SKIP() << "openssl is not available to make a test certificate";
    const std::vector<std::uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 2, 3};
    openSigned([&](CTXAuxData& aux) {
        aux.m_nPictureCount = 1;
        aux.m_pictures[0].m_nState = 0;
        aux.m_pictures[0].m_tiff = tiff;
        aux.m_pictures[0].m_nPage = 2;
        // Sent as an unsigned 32-bit number, so -1 arrives as 4294967295.
        aux.m_pictures[0].m_nLine = -1;
        aux.m_pictures[0].m_nColumn = 5;
    });
    // Ann Smith differs from the stored Ann O'Neil by more than case, so the message gives both
    // names. No progress object is passed here, which the validator must accept.
    EXPECT_TRUE(validate(0, Reply::http(200, validReply("Ann Smith"))));

    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].target, "/signatures/api/trancert.dll?ValidateHash3");
    const auto fields = formFields(m_requests[0].body);
    CBinData base64;
    base64.SetData(tiff.data(), static_cast<int>(tiff.size()));
    base64.EncodeBase64();
    std::string imageHash;
    ASSERT_TRUE(Base64Ripemd160Hex(reinterpret_cast<const char*>(base64.GetData()), imageHash));
    EXPECT_EQ(fields.at("ImageHash"), imageHash);
    EXPECT_EQ(fields.at("SignPage"), "2");
    EXPECT_EQ(fields.at("SignLine"), "4294967295");
    EXPECT_EQ(fields.at("SignColumn"), "5");
    // The plain request carries Pages and no SignPage; this one carries the position of the
    // picture and no Pages.
    EXPECT_EQ(fields.count("Pages"), 0u);
    ASSERT_EQ(m_boxes.boxes.size(), 1u);
    EXPECT_NE(m_boxes.boxes[0].text.find("signed by Ann O'Neil (now Ann Smith) on "), std::string::npos);
}

TEST_F(SignatureValidation, EndsBeforeContactingTheServiceWhenItCannotAsk) {
    // Page indexes run from 0 to 2, so a last page of 3 is one too far; the two signatures have
    // indexes 0 and 1, so 2 is one too many. The server's reply is a confirming one, so the false
    // result has to come from the validator's own checks.
    const struct {
        const char* name;
        int index;
        std::function<void(CTXAuxData&)> edit;
        const char* message;  // null: ends silently
    } cases[] = {
        {"page words at their reset value", 1, {}, "The document contents have changed"},
        {"range beyond the last page", 0, [](CTXAuxData& aux) { aux.m_signatures[0].m_wLastPage = 3; },
         "The document contents have changed"},
        {"index past the signatures", 2, {}, nullptr},
        {"negative index", -1, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.boxes.clear();
        openSigned(c.edit);
        FakeProgress progress;
        EXPECT_FALSE(validate(c.index, Reply::http(200, validReply("x")), &progress));
        EXPECT_TRUE(m_requests.empty());
        // No caption means that Begin was not reached, so no dialog opens for these cases.
        EXPECT_TRUE(progress.captions.empty());
        if (c.message) {
            ASSERT_EQ(m_boxes.boxes.size(), 1u);
            EXPECT_EQ(m_boxes.boxes[0].text, c.message);
            EXPECT_EQ(m_boxes.boxes[0].caption, "Verification Failed");
            EXPECT_EQ(m_boxes.boxes[0].flags & 0xF0, plat::msgbox::MB_ICONWARNING);
        } else {
            EXPECT_TRUE(m_boxes.boxes.empty());
        }
    }
    m_tx.reset();
    CSignatureValidator3 noTranscript(serviceAt(1), nullptr, themes(), nullptr);
    EXPECT_FALSE(noTranscript.ValidateSignature(0));
}

TEST_F(SignatureValidation, ShowsEachFailureOfTheExchange) {
    if (!m_tls) GTEST_SKIP() << "openssl is not available to make a test certificate";
    // The service's own error text has its double blanks reduced to single ones, while the fixed
    // prefix of the refusal keeps its two.
    const struct {
        const char* name;
        Reply reply;
        const char* message;
    } cases[] = {
        {"service error with double blanks",
         Reply::http(200,
                     "<KvoError><Version>1</Version><Text>Hash mismatch.  Call us.  "
                     "Now.</Text><Code>3</Code></KvoError>"),
         "Hash mismatch. Call us. Now."},
        {"refused",
         Reply::http(200,
                     "<KvoValidate><Version>1</Version><Signer>S</Signer><Return>NO</Return></KvoValidate>"),
         "Validation Error:  NO"},
        {"server failure", Reply::http(500, ""),
         "The server encountered an unexpected condition that prevented it from fulfilling the request."},
        {"cut reply", Reply::cut(validReply("Ann O'Neil"), 900),
         "WaitForPendingRead:  The connection with the server has been terminated."},
    };
    // One transcript serves each case in turn, so a failed validation must leave it usable for the
    // next.
    openSigned();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.boxes.clear();
        FakeProgress progress;
        EXPECT_FALSE(validate(0, c.reply, &progress));
        ASSERT_EQ(m_boxes.boxes.size(), 1u);
        EXPECT_EQ(m_boxes.boxes[0].text, c.message);
        EXPECT_EQ(m_boxes.boxes[0].caption, "Verification Failed");
        // The progress display has to be closed exactly once on failure too.
        EXPECT_EQ(progress.ends, 1);
    }
}

TEST_F(SignatureValidation, UnreachableServiceShowsTheConnectionError) {
    openSigned();
    // Port 1 is expected to have no listener, so the connection fails. The validate helper is not
    // used because it would start a server.
    CSignatureValidator3 validator(serviceAt(1), m_tx.get(), themes(), nullptr);
    EXPECT_FALSE(validator.ValidateSignature(0));
    ASSERT_EQ(m_boxes.boxes.size(), 1u);
    EXPECT_EQ(m_boxes.boxes[0].text, "The attempt to connect to the server failed.");
    EXPECT_EQ(m_boxes.boxes[0].caption, "Verification Failed");
}

TEST_F(SignatureValidation, CancelWhileWaitingEndsQuietly) {
    if (!m_tls) GTEST_SKIP() << "openssl is not available to make a test certificate";
    openSigned();
    FakeProgress progress;
    // The wait for the reply has to keep pumping messages, or the third pump would never come.
    progress.cancelAtPump = 3;
    // The server never answers: a cancel that waited for the reply would end only at the
    // transfer's stall time, a minute.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(validate(0, Reply::silent(), &progress));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
    EXPECT_TRUE(m_boxes.boxes.empty());
    EXPECT_EQ(progress.ends, 1);
}

// The built-in host is a reserved name: with it (or with no host) the validation ends with a
// message and never reaches for the network, so no signer name leaves the machine.
TEST_F(SignatureValidation, AServiceThatIsNotConfiguredIsNeverCalled) {
    SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
    CSignServiceSettings defaults;
    defaults.Load();
    SSignService noHost = defaults.m_service;
    noHost.m_strServer.clear();
    SSignService reservedWithPort = defaults.m_service;
    // Letter case and a port must not hide the reserved name from the check.
    reservedWithPort.m_strServer = "Notary.Example:8443";
    for (const SSignService& service : {defaults.m_service, noHost, reservedWithPort}) {
        SCOPED_TRACE(service.m_strServer);
        EXPECT_FALSE(IsSignServiceConfigured(service));
        openSigned();
        m_boxes.boxes.clear();
        FakeProgress progress;
        CSignatureValidator3 validator(service, m_tx.get(), themes(), &progress);
        EXPECT_FALSE(validator.ValidateSignature(0));
        ASSERT_EQ(m_boxes.boxes.size(), 1u);
        EXPECT_EQ(m_boxes.boxes[0].text, "The signature service is not configured");
        EXPECT_EQ(m_boxes.boxes[0].caption, "Verification Failed");
        EXPECT_TRUE(progress.captions.empty());
    }
    EXPECT_TRUE(IsSignServiceConfigured(serviceAt(8443)));
    SetKvoSettingsKey("");
}

TEST(SignServiceSettings, BuiltInDefaultsGiveWayToStoredValues) {
    SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
    CSignServiceSettings defaults;
    defaults.Load();
    // These hold only while no other values are stored under the key, so they come before the
    // writes.
    EXPECT_EQ(defaults.m_service.m_strServer, CSignServiceSettings::kDefaultServer);
    EXPECT_EQ(defaults.m_service.m_strAppPath, "/signatures/api/trancert.dll");
    EXPECT_EQ(defaults.m_service.m_dwVendorID, CSignServiceSettings::kDefaultVendorID);
    EXPECT_TRUE(defaults.m_service.m_strCaFile.empty());

    defaults.WriteString("SignServer", "notary.example:8443");
    defaults.WriteString("SignAppPath", "/api/v2/cert");
    defaults.WriteInt("SignVendorID", 901);
    defaults.WriteInt("SignAppID", 17);
    // A second object, so the values must come from the store and not from the object that wrote
    // them.
    CSignServiceSettings stored;
    stored.Load();
    EXPECT_EQ(stored.m_service.m_strServer, "notary.example:8443");
    EXPECT_EQ(stored.m_service.m_strAppPath, "/api/v2/cert");
    EXPECT_EQ(stored.m_service.m_dwVendorID, 901u);
    EXPECT_EQ(stored.m_service.m_dwAppID, 17u);
    SetKvoSettingsKey("");
}

}  // namespace
