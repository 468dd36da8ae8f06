/*
 * Tests the notary client and the HTTP client beneath it, from the built form to the decoded
 * verdict. Request building and reply parsing are called directly, while the exchange tests talk
 * to a small server on the loopback address that gives scripted replies. The fixture supplies the
 * waiting loop and a helper for one full exchange: Register, StartValidate, WaitForReply until it
 * is no longer 0, then GetValidateResult. That order recurs in the tests, because a finished wait
 * says only that the exchange is over, and the verdict comes from the last call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/net/tests/support/TestHttpServer.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/TxOleDate.h"
#include "transcript/signature/KvoCertify.h"
#include "transcript/signature/KvoHttp.h"

namespace {

using nettest::Reply;

// The elements sit inside an html wrapper and the return value is in small letters, so accepting
// this reply also shows that the parser searches within the text and ignores the case of "OK".
// Tests below compare against the name and the locality given here.
const char* kValidReply =
    "<html><KvoValidate><Version>2.1</Version><Signer>S-1</Signer><FullName>Ann O'Neil</FullName>"
    "<Locality>Springfield</Locality><VORDANum>V42</VORDANum><Return>ok</Return></KvoValidate></html>";

// The apostrophe, ampersand, number sign and blanks make missing encoding visible in the form.
// Locality is left unset to show that an empty value is still sent, and two hash bytes are enough
// to check the hex form.
SValidateHashRequest sampleRequest() {
    SValidateHashRequest request;
    request.VendorID = 7;
    request.AppID = 3;
    request.Signer = "S-1";
    request.FullName = "Ann O'Neil";
    request.VORDANum = "V42";
    request.Recipient = "Smith & Sons #2";
    request.Pages = 1;
    request.Guid = GUID{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    request.Title = "Deposition of A. Smith";
    CTxOleDate::FromFields(2024, 1, 2, 14, 5, 0, request.TimeStamp);
    request.Hash = {0x01, 0xAB};
    request.Record = {0xFF};
    return request;
}

// Decodes one application/x-www-form-urlencoded value.
std::string formDecode(const std::string& value) {
    std::string decoded;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '+') {
            decoded += ' ';
        } else if (value[i] == '%' && i + 2 < value.size()) {
            decoded += static_cast<char>(std::stoi(value.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += value[i];
        }
    }
    return decoded;
}

// The fields of a form body, as a form parser on the service side sees them.
std::multimap<std::string, std::string> formFields(std::string body) {
    // The client's form begins with a question mark, which would otherwise become part of the
    // first field's name.
    if (!body.empty() && body[0] == '?') body.erase(0, 1);
    // A multimap keeps repeated names, so a test can count them; a map would silently hide a
    // second "Hash".
    std::multimap<std::string, std::string> fields;
    std::size_t start = 0;
    // The condition includes the end position, so text after the last ampersand counts as a field
    // even when empty, and an empty body gives one field with an empty name. The loop ends because
    // start then moves one past the size.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        fields.emplace(formDecode(pair.substr(0, equals)),
                       equals == std::string::npos ? "" : formDecode(pair.substr(equals + 1)));
        start = end + 1;
    }
    return fields;
}

class NotaryClient : public ::testing::Test {
protected:
    // Keeps requests to the loopback server away from a proxy set in the environment of the
    // machine that runs the tests.
    void SetUp() override { setenv("no_proxy", "127.0.0.1,localhost", 1); }

    // Waits in 100 ms slices as the validator does, until the hang bound.
    int waitForReply(CKvoCertify& certify) {
        // The bound keeps a broken client from hanging the run. When it is reached the result is
        // 0, which callers see as a failed expectation.
        const auto hang = std::chrono::steady_clock::now() + testsupport::kHangBound;
        while (std::chrono::steady_clock::now() < hang) {
            const int reply = certify.WaitForReply(100);
            if (reply != 0) return reply;
        }
        return 0;
    }

    // Posts the sample request to a server answering with `reply` and returns the verdict.
    int validateAgainst(Reply reply, CKvoCertify& certify, SValidateHashResult& result,
                        const SValidateHashRequest& request = sampleRequest()) {
        // The server lives only for this call and the handler holds its own copy of the reply.
        // What the server received is copied to m_requests before it goes away.
        nettest::TestHttpServer server([reply](const nettest::ReceivedRequest&) { return reply; });
        const std::string host = "127.0.0.1:" + std::to_string(server.port());
        EXPECT_EQ(certify.Register(host.c_str(), CKvoCertify::kDefaultAppPath, 0, nullptr), 1);
        EXPECT_EQ(certify.StartValidate(request), 1);
        // The wait is expected to give 1 for an HTTP error or a refusal too, since a complete
        // reply arrived; only the returned verdict differs.
        EXPECT_EQ(waitForReply(certify), 1) << certify.GetErrorText();
        m_requests = server.requests();
        return certify.GetValidateResult(result);
    }

    // What the server received in the latest validateAgainst call.
    std::vector<nettest::ReceivedRequest> m_requests;
};

// Compares both forms character by character, so the order of the fields is fixed as well as their
// encoding. Hyphens and full stops stay as they are, while a blank becomes %20 and never a plus
// sign.
TEST_F(NotaryClient, BuildsBothFormsWithEveryValueEncoded) {
    CKvoCertify plain;
    plain.Register("notary.example", CKvoCertify::kDefaultAppPath, 1, nullptr);
    plain.BuildValidateRequest(sampleRequest());
    EXPECT_EQ(plain.GetObjectPath(), "/signatures/api/trancert.dll?ValidateHash");
    EXPECT_EQ(plain.GetFormBody(),
              "?VendorID=7&AppID=3&Signer=S-1&FullName=Ann%20O%27Neil&Locality=&VORDANum=V42"
              "&Recipient=Smith%20%26%20Sons%20%232&Pages=1&Guid=01234567-89AB-CDEF-0123-456789ABCDEF"
              "&Title=Deposition%20of%20A.%20Smith&TimeStamp=2024-01-02%2014%3A05%3A00&Hash=01AB&Record=FF");

    SValidateHashRequest placed = sampleRequest();
    placed.SignPage = 3;
    // A line of -1 is expected as 4294967295, the same 32 bits read as an unsigned number.
    placed.SignLine = -1;
    placed.SignColumn = 12;
    const std::string imageHash = "0123456789ABCDEF0123456789ABCDEF01234567";
    placed.ImageHash.assign(imageHash.begin(), imageHash.end());
    // The zero at the end matches what the validator sends along; the expected form shows that it
    // does not reach the service.
    placed.ImageHash.push_back(0);
    // An empty signer still has to appear as "Signer=", without dropping the field.
    placed.Signer.clear();
    CKvoCertifyWithRange ranged;
    ranged.Register("notary.example", CKvoCertify::kDefaultAppPath, 1, nullptr);
    ranged.BuildValidateRequest(placed);
    EXPECT_EQ(ranged.GetObjectPath(), "/signatures/api/trancert.dll?ValidateHash3");
    // The picture form differs from the plain one in more than its path: it has no Pages field,
    // and the three position fields and the image hash stand between the title and the time stamp.
    EXPECT_EQ(ranged.GetFormBody(),
              "?VendorID=7&AppID=3&Signer=&FullName=Ann%20O%27Neil&Locality=&VORDANum=V42"
              "&Recipient=Smith%20%26%20Sons%20%232&Guid=01234567-89AB-CDEF-0123-456789ABCDEF"
              "&Title=Deposition%20of%20A.%20Smith&SignPage=3&SignLine=4294967295&SignColumn=12"
              "&ImageHash=0123456789ABCDEF0123456789ABCDEF01234567"
              "&TimeStamp=2024-01-02%2014%3A05%3A00&Hash=01AB&Record=FF");
}

// Signer data comes from the transcript, so a value with form syntax in it must arrive as one
// value. The test sends the request for real and reads it back the way a form parser would,
// instead of comparing encoded text.
TEST_F(NotaryClient, CraftedSignerNameCannotInjectAField) {
    SValidateHashRequest request = sampleRequest();
    request.Signer = "Eve&Hash=00&Pages=9";
    // Has a plus sign that must not turn into a blank, a "%41" that must not turn into "A", and a
    // byte outside ASCII.
    request.FullName = "A+B=C %41 ;/?#\xE9";
    CKvoCertify certify;
    SValidateHashResult result;
    EXPECT_EQ(validateAgainst(Reply::http(200, kValidReply), certify, result, request), 1);
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(m_requests[0].header("User-Agent"), "Mozilla/4.0");
    EXPECT_EQ(m_requests[0].target, "/signatures/api/trancert.dll?ValidateHash");
    const auto fields = formFields(m_requests[0].body);
    // Unencoded, the signer's text would add a second Hash and a second Pages, and both counts
    // would be 2.
    EXPECT_EQ(fields.count("Hash"), 1u);
    EXPECT_EQ(fields.count("Pages"), 1u);
    EXPECT_EQ(fields.find("Hash")->second, "01AB");
    EXPECT_EQ(fields.find("Signer")->second, request.Signer);
    EXPECT_EQ(fields.find("FullName")->second, request.FullName);
    EXPECT_EQ(fields.find("Recipient")->second, request.Recipient);
    // The plain form has 13 fields, from VendorID to Record, so a field added under any other name
    // would show up here.
    EXPECT_EQ(fields.size(), 13u);
}

// Runs the parser alone over complete and damaged replies. A recognised element without a version
// reports "1.0", while a reply with no usable element leaves the version empty and gives the "No
// Data" text. A missing part discards the rest: an error without its code yields neither its own
// text nor a number. A refusal puts the service's word into the error text and leaves the name
// empty.
TEST_F(NotaryClient, DecodesReplies) {
    const struct {
        const char* name;
        const char* reply;
        const char* version;
        const char* errorText;
        int errorCode;
        const char* fullName;
    } cases[] = {
        {"error reply",
         "<KvoError><Version>3</Version><Text>Hash mismatch.  Call us.</Text><Code>42</Code></KvoError>", "3",
         "Hash mismatch.  Call us.", 42, ""},
        {"error reply without code", "<KvoError><Version>3</Version><Text>x</Text></KvoError>", "3",
         "Parse Error:  Invalid Data.", 0, ""},
        {"error reply without version", "<KvoError><Text>x</Text><Code>1</Code></KvoError>", "1.0",
         "Parse Error:  Invalid Data.", 0, ""},
        {"validation in any letter case", kValidReply, "2.1", "", 0, "Ann O'Neil"},
        {"validation refused",
         "<KvoValidate><Version>2</Version><Signer>S</Signer><Return>REVOKED</Return></KvoValidate>", "2",
         "Validation Error:  REVOKED", 0, ""},
        {"validation without version", "<KvoValidate><Signer>S</Signer><Return>OK</Return></KvoValidate>",
         "1.0", "Parse Error:  Invalid Data.", 0, ""},
        {"empty element counts as absent",
         "<KvoValidate><Version>2</Version><Signer></Signer><Return>OK</Return></KvoValidate>", "2",
         "Parse Error:  Invalid Data.", 0, ""},
        {"closing tag before opening tag", "</KvoValidate>x<KvoValidate>", "", "Parse Error:  No Data.", 0,
         ""},
        {"nothing known", "<html>Service unavailable</html>", "", "Parse Error:  No Data.", 0, ""},
        {"empty", "", "", "Parse Error:  No Data.", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKvoCertify certify;
        // A fresh client and result for each case, so that nothing left from the previous reply
        // can satisfy an expectation.
        SValidateHashResult result;
        certify.ParseValidateReply(c.reply, result);
        EXPECT_EQ(result.Version, c.version);
        EXPECT_EQ(result.ErrorText, c.errorText);
        EXPECT_EQ(result.ErrorCode, c.errorCode);
        EXPECT_EQ(result.FullName, c.fullName);
    }
}

// Follows each reply through the whole exchange to the verdict and the text a user would see. The
// 404 case carries a body with a known tag, yet the text has to come from the status. The reply in
// pieces announces its full length but first delivers just the 6 characters of "<html>", so the
// client has to go on reading until the rest arrives.
TEST_F(NotaryClient, ReportsEachOutcomeOfTheExchange) {
    const struct {
        const char* name;
        Reply reply;
        int verdict;
        std::string errorText;
    } cases[] = {
        {"validation", Reply::http(200, kValidReply), 1, ""},
        {"service error",
         Reply::http(200,
                     "<KvoError><Version>1</Version><Text>Unknown record.</Text><Code>7</Code></KvoError>"),
         0, "Unknown record."},
        {"not found", Reply::http(404, "<KvoValidate>"), 0,
         "The server has not found anything matching the requested URI (Uniform Resource Identifier)."},
        {"server failure", Reply::http(500, ""), 0,
         "The server encountered an unexpected condition that prevented it from fulfilling the request."},
        {"reply in pieces",
         Reply{{{0,
                 "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(std::strlen(kValidReply)) +
                     "\r\n\r\n<html>",
                 nullptr},
                {300, std::string(kValidReply).substr(6), nullptr}}},
         1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKvoCertify certify;
        SValidateHashResult result;
        EXPECT_EQ(validateAgainst(c.reply, certify, result), c.verdict);
        EXPECT_EQ(certify.GetErrorText(), c.errorText);
        // The locality is filled from the reply, so it can be checked only where the verdict is a
        // success.
        if (c.verdict) {
            EXPECT_EQ(result.Locality, "Springfield");
        }
    }
}

// Shows that a timeout ends one wait and not the request, which is what lets the validator wait in
// short slices and keep its window alive.
TEST_F(NotaryClient, SlowReplyTimesOutEachWaitThenArrives) {
    // The reply waits for the test.
    const auto answer = std::make_shared<nettest::Gate>();
    nettest::TestHttpServer server(
        [answer](const nettest::ReceivedRequest&) { return Reply::held(answer, 200, kValidReply); });
    CKvoCertify certify;
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    ASSERT_EQ(certify.Register(host.c_str(), CKvoCertify::kDefaultAppPath, 0, nullptr), 1);
    ASSERT_EQ(certify.StartValidate(sampleRequest()), 1);
    // The gate is still closed, so this wait and the next must run out however fast the machine
    // is.
    EXPECT_EQ(certify.WaitForReply(100), 0);
    // A wait that ran out leaves an error text behind although nothing has failed, so the text
    // alone does not tell a failure; the return value does.
    EXPECT_EQ(certify.GetErrorText(), "WaitForPendingRequest:  Timeout.");
    EXPECT_EQ(certify.WaitForReply(100), 0);
    answer->open();
    EXPECT_EQ(waitForReply(certify), 1);
    SValidateHashResult result;
    EXPECT_EQ(certify.GetValidateResult(result), 1);
}

TEST_F(NotaryClient, CutReplyIsATransportErrorNotAParsedReply) {
    // The part that arrived would parse as a confirmation.
    const std::string partial = kValidReply;
    // The handler refers to the local string, which is declared before the server and therefore
    // outlives it. The length passed is 500 more than the bytes given, so the reply ends too
    // early.
    nettest::TestHttpServer server(
        [&](const nettest::ReceivedRequest&) { return Reply::cut(partial, partial.size() + 500); });
    CKvoCertify certify;
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    ASSERT_EQ(certify.Register(host.c_str(), CKvoCertify::kDefaultAppPath, 0, nullptr), 1);
    ASSERT_EQ(certify.StartValidate(sampleRequest()), 1);
    // A connection lost in the middle of the body gives -1, unlike a refused connection, which
    // finishes the wait with 1 and shows up in the verdict.
    EXPECT_EQ(waitForReply(certify), -1);
    EXPECT_EQ(certify.GetErrorText(),
              "WaitForPendingRead:  The connection with the server has been terminated.");
    SValidateHashResult result;
    EXPECT_EQ(certify.GetValidateResult(result), 0);
    // The failure is reported through the client's own text; the result has no error from the
    // service, since no complete reply came.
    EXPECT_TRUE(result.ErrorText.empty());
}

TEST_F(NotaryClient, CancelAndUnreachableServerEndWithTheirTexts) {
    {
        // This server never answers, so only Cancel can end the exchange.
        nettest::TestHttpServer server([](const nettest::ReceivedRequest&) { return Reply::silent(); });
        CKvoCertify certify;
        const std::string host = "127.0.0.1:" + std::to_string(server.port());
        ASSERT_EQ(certify.Register(host.c_str(), CKvoCertify::kDefaultAppPath, 0, nullptr), 1);
        ASSERT_EQ(certify.StartValidate(sampleRequest()), 1);
        EXPECT_EQ(certify.WaitForReply(100), 0);
        certify.Cancel();
        // After a cancel the wait reports the exchange as finished instead of timing out, so a
        // loop that waits for a value other than 0 comes to an end.
        EXPECT_EQ(certify.WaitForReply(100), 1);
        SValidateHashResult result;
        EXPECT_EQ(certify.GetValidateResult(result), 0);
        EXPECT_EQ(certify.GetErrorText(), "The operation was canceled.");
    }
    {
        CKvoCertify certify;
        SValidateHashResult result;
        const std::string host = "127.0.0.1:" + std::to_string(nettest::closedPort());
        ASSERT_EQ(certify.Register(host.c_str(), CKvoCertify::kDefaultAppPath, 0, nullptr), 1);
        // Starting succeeds even though nobody listens on the port; the failed connection shows
        // only after the wait.
        ASSERT_EQ(certify.StartValidate(sampleRequest()), 1);
        EXPECT_EQ(waitForReply(certify), 1);
        EXPECT_EQ(certify.GetValidateResult(result), 0);
        EXPECT_EQ(certify.GetErrorText(), "The attempt to connect to the server failed.");
    }
}

// The same server is called twice over TLS, first without and then with its certificate as an
// extra authority. Only the second call may succeed, which ties the outcome to the authority file
// and not to the server.
TEST_F(NotaryClient, SecureRequestsVerifyTheServer) {
    // The certificate names the loopback address, so the name matches and the missing trust is the
    // one reason for the refusal.
    const auto tls = nettest::makeSelfSignedCertificate(testsupport::makeTempDir("tls"), "IP:127.0.0.1");
    if (!tls) GTEST_SKIP() << "openssl is not available to make a test certificate";
    nettest::TestHttpServer server(
        [](const nettest::ReceivedRequest&) { return Reply::http(200, kValidReply); }, *tls);
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    {
        CKvoCertify certify;
        ASSERT_EQ(certify.Register(host.c_str(), CKvoCertify::kDefaultAppPath, 1, nullptr), 1);
        ASSERT_EQ(certify.StartValidate(sampleRequest()), 1);
        EXPECT_EQ(waitForReply(certify), 1);
        SValidateHashResult result;
        EXPECT_EQ(certify.GetValidateResult(result), 0);
        // rfind with position 0 can match only at the start, so this is a prefix test. The detail
        // in the parentheses is left open.
        EXPECT_EQ(
            certify.GetErrorText().rfind(
                "The SSL certificate for the server was issued by a CA that is not in your trust list. (", 0),
            0u)
            << certify.GetErrorText();
        // The server has seen no request, so the form with the signer's data was not sent before
        // the certificate was checked.
        EXPECT_TRUE(server.requests().empty());
    }
    {
        CKvoCertify certify;
        // A self-signed certificate is its own issuer, so its file can serve as the authority
        // list.
        certify.SetExtraCaFile(tls->certFile.string());
        ASSERT_EQ(certify.Register(host.c_str(), CKvoCertify::kDefaultAppPath, 1, nullptr), 1);
        ASSERT_EQ(certify.StartValidate(sampleRequest()), 1);
        EXPECT_EQ(waitForReply(certify), 1);
        SValidateHashResult result;
        EXPECT_EQ(certify.GetValidateResult(result), 1) << certify.GetErrorText();
    }
}

// Records what the HTTP client reports and answers a credentials request.
class RecordingCallBack : public CKvoHttpCallBack {
public:
    void OnStatus(const char* text, int finished) override {
        // The lock lets the client report from a thread other than the one that runs the test.
        std::lock_guard guard(m_lock);
        m_texts.push_back(text);
        if (finished) ++m_finished;
    }
    bool GetCredentials(std::string& userName, std::string& password) override {
        userName = "clerk";
        password = "s3cret";
        return true;
    }
    std::vector<std::string> texts() {
        std::lock_guard guard(m_lock);
        // Returns a copy made under the lock, so the caller can search it while further texts
        // arrive.
        return m_texts;
    }
    int finished() {
        std::lock_guard guard(m_lock);
        return m_finished;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_texts;
    int m_finished = 0;
};

// The server refuses a request without credentials, so the client has to ask the callback and send
// the same body again on its own. The caller sees one request with one final status.
TEST_F(NotaryClient, HttpClientRetriesWithCredentialsAndRefusesASecondSend) {
    nettest::TestHttpServer server([](const nettest::ReceivedRequest& request) {
        if (!request.header("Authorization")) {
            Reply reply = Reply::http(401, "");
            // The header goes in right behind the status line: the first line break is found and 2
            // is added to step over it.
            reply.pieces[0].bytes.insert(reply.pieces[0].bytes.find("\r\n") + 2,
                                         "WWW-Authenticate: Basic realm=\"n\"\r\n");
            return reply;
        }
        return Reply::http(200, "hello");
    });
    // Declared before the client, so it is destroyed after it and stays valid for reports made
    // while the client shuts down.
    RecordingCallBack callback;
    CKvoHttp http;
    ASSERT_EQ(http.Register("Mozilla/4.0", &callback), 1);
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    ASSERT_EQ(http.BuildRequest(host.c_str(), "/x", 0, "POST"), 1);
    ASSERT_EQ(http.SendRequest("a=1"), 1);
    // One request is already under way, so a second send is refused. The body checked further down
    // confirms that "a=2" did not replace the first one.
    EXPECT_EQ(http.SendRequest("a=2"), 0);
    unsigned long status = 0;
    ASSERT_EQ(http.WaitForPendingRequest(status, 5000), 1);
    // The 401 is dealt with inside the client; only the status of the repeated request comes out.
    EXPECT_EQ(status, 200u);
    CBinData data;
    EXPECT_EQ(http.WaitForPendingRead(data, 5000), 1);
    // Built from pointer and length, so the test does not depend on a terminating zero in the
    // buffer.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.GetData()), data.GetLength()), "hello");
    const auto requests = server.requests();
    // At least the refused attempt and the repeated one; the checks below look at the last.
    ASSERT_GE(requests.size(), 2u);
    // The Basic scheme sends the user name, a colon and the password in Base64, here those from
    // GetCredentials.
    EXPECT_EQ(requests.back().header("Authorization"), "Basic Y2xlcms6czNjcmV0");
    EXPECT_EQ(requests.back().body, "a=1");
    // The refused first attempt must not count as a completed request.
    EXPECT_EQ(callback.finished(), 1);
    const auto texts = callback.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Request complete\n"), texts.end());
}

// Needs neither the fixture nor a server, since the texts are looked up from the codes alone. 306
// and 0 have no text of their own and get the generic one, and 407 shows that a known status does
// not. The internet errors follow the same pattern: 12034 falls back to the general advice, while
// 12007 has its own text.
TEST(KvoHttpTexts, FallBackToTheGenericTexts) {
    CKvoHttp http;
    EXPECT_EQ(http.GetHttpStatusText(306), "Unknown http error.");
    EXPECT_EQ(http.GetHttpStatusText(0), "Unknown http error.");
    EXPECT_EQ(http.GetHttpStatusText(407), "Proxy authentication required.");
    EXPECT_EQ(CKvoHttp::GetInternetErrorText(12034),
              "The connection is busy or has timed out. Please try again.");
    EXPECT_EQ(CKvoHttp::GetInternetErrorText(12007), "The server name could not be resolved.");
}

}  // namespace
