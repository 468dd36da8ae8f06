/*
 * Runs requests against a small HTTP server on the loopback address and checks what the caller
 * sees: event order, headers, body, errors, cancellation, certificate checks and a missing
 * libcurl. An event log is handed to the request as its listener; the worker fills it while the
 * test thread waits on it with a time limit. A reading helper joins both sides by querying the
 * request and waiting in the log whenever nothing is there yet. The log is declared before the
 * request in each test, so the request is destroyed first and its worker cannot call into a dead
 * log.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/net/HttpRequest.h"
#include "platform/net/tests/support/TestHttpServer.h"
#include "tools/testsupport/TestEnvironment.h"

using plat::net::Event;
using plat::net::EventInfo;
using plat::net::Request;
using plat::net::RequestSpec;
using plat::net::SessionOptions;
using testsupport::kHangBound;

namespace {

// Collects the events a request's worker reports and lets the test wait for them.
class EventLog {
public:
    // The returned function holds a plain pointer to this log, so the log must outlive the worker
    // that calls it.
    Request::Listener listener() {
        return [this](const EventInfo& info) {
            std::lock_guard guard(m_lock);
            m_events.push_back(info);
            m_changed.notify_all();
        };
    }
    // The first event of that kind, waiting at most `timeout` for it.
    std::optional<EventInfo> waitFor(Event event, std::chrono::milliseconds timeout,
                                     std::size_t occurrence = 1) {
        // The condition scans the whole list each time, so an event that came before the call
        // counts as well. `occurrence` starts at 1: with 2, the first match is passed over and the
        // second is returned. On a timeout the result is empty.
        std::unique_lock guard(m_lock);
        std::optional<EventInfo> found;
        m_changed.wait_for(guard, timeout, [&] {
            std::size_t seen = 0;
            for (const EventInfo& info : m_events) {
                if (info.event == event && ++seen == occurrence) {
                    found = info;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    // A snapshot: while the worker runs the number can still grow, so a count of zero proves
    // something only after the worker has ended.
    std::size_t count(Event event) {
        std::lock_guard guard(m_lock);
        std::size_t n = 0;
        for (const EventInfo& info : m_events) n += info.event == event;
        return n;
    }
    std::vector<Event> kinds() {
        std::lock_guard guard(m_lock);
        std::vector<Event> result;
        for (const EventInfo& info : m_events) result.push_back(info.event);
        return result;
    }
    // The listener, which also notes when the worker thread that calls it has ended: its
    // thread-local flag is destroyed as the thread exits, before a join of it returns.
    Request::Listener watchingListener() {
        // The flag is captured as a shared pointer, so the thread's exit code can write to it
        // without going through the log.
        return [ended = m_workerEnded, inner = listener()](const EventInfo& info) {
            struct ThreadEnd {
                std::shared_ptr<std::atomic<bool>> flag;
                ~ThreadEnd() {
                    if (flag) *flag = true;
                }
            };
            // Constructed at the first event on a given thread and destroyed when that thread
            // exits, which is when its destructor sets the flag. A worker that delivers no event
            // would leave the flag false.
            thread_local ThreadEnd end;
            end.flag = ended;
            inner(info);
        };
    }
    bool workerEnded() const { return *m_workerEnded; }

private:
    std::shared_ptr<std::atomic<bool>> m_workerEnded = std::make_shared<std::atomic<bool>>(false);
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<EventInfo> m_events;
};

// If `last` is still Pending, the wait for more data timed out or the rounds ran out; `body` then
// holds what had been read so far.
struct ReadOutcome {
    std::string body;
    Request::Availability last = Request::Availability::Pending;
    unsigned long error = 0;
    std::string detail;
};

// Reads the reply the way the system's client does: query, read what is there, and wait for
// the DataAvailable event when nothing is there yet.
ReadOutcome readAll(Request& request, EventLog& log) {
    ReadOutcome outcome;
    // Counts the Pending answers, because the log keeps old events. The second wait must look for
    // the second DataAvailable; looking for the first again would succeed at once without any new
    // data. This relies on the request sending one such event per Pending answer, and on a log
    // used for one request.
    std::size_t wakeups = 0;
    // The bound ends the loop even if a faulty request kept answering Bytes or Pending without
    // getting anywhere.
    for (int round = 0; round < 1000; ++round) {
        std::size_t count = 0;
        outcome.last = request.queryAvailable(count, outcome.error, outcome.detail);
        if (outcome.last == Request::Availability::Bytes) {
            std::string piece(count, '\0');
            // Cut to what read really took, so a short read cannot leave zero bytes in the body.
            piece.resize(request.read(piece.data(), count));
            outcome.body += piece;
        } else if (outcome.last == Request::Availability::Pending) {
            if (!log.waitFor(Event::DataAvailable, kHangBound, ++wakeups)) return outcome;
        } else {
            return outcome;
        }
    }
    return outcome;
}

SessionOptions loopbackSession() {
    SessionOptions options;
    options.userAgent = "Mozilla/4.0";
    // The proxy variables of the machine that runs the tests must not divert loopback requests.
    options.proxy.mode = plat::net::ProxySetting::Mode::Direct;
    // Far beyond what a loopback transfer takes on a loaded machine.
    options.connectTimeoutMs = 60000;
    options.stallTimeoutMs = 60000;
    return options;
}

RequestSpec loopbackSpec(unsigned port, bool secure = false) {
    RequestSpec spec;
    spec.host = "127.0.0.1";
    spec.port = port;
    // The path carries a query, so each request also exercises the split between path and query.
    spec.path = "/signatures/api/trancert.dll?ValidateHash";
    spec.secure = secure;
    return spec;
}

}  // namespace

TEST(HttpRequest, PostsBodyWithOnlyTheCallersHeadersAndReportsEventsInOrder) {
    nettest::TestHttpServer server(
        [](const nettest::ReceivedRequest&) { return nettest::Reply::http(200, "<b>ok</b>"); });
    RequestSpec spec = loopbackSpec(server.port());
    // These two names are among those for which the request suppresses curl's own header, so the
    // test shows that a caller's line still gets through.
    spec.headers = {"Accept: */*", "Content-Type: application/x-www-form-urlencoded"};
    EventLog log;
    Request request(loopbackSession(), spec);
    ASSERT_TRUE(request.start("a=1&b=2", log.listener()));
    auto complete = log.waitFor(Event::RequestComplete, kHangBound);
    ASSERT_TRUE(complete);
    EXPECT_EQ(complete->error, 0u);
    // The status is stored before RequestComplete is reported, so it can be checked without a
    // further wait.
    EXPECT_EQ(request.statusCode(), 200);
    const ReadOutcome outcome = readAll(request, log);
    EXPECT_EQ(outcome.last, Request::Availability::End);
    EXPECT_EQ(outcome.body, "<b>ok</b>");

    ASSERT_EQ(server.requests().size(), 1u);
    const nettest::ReceivedRequest received = server.requests()[0];
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.target, "/signatures/api/trancert.dll?ValidateHash");
    EXPECT_EQ(received.body, "a=1&b=2");
    EXPECT_EQ(received.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(received.header("User-Agent"), "Mozilla/4.0");
    // Curl may add an Expect header of its own to a POST; it must not reach the server.
    EXPECT_FALSE(received.header("Expect"));

    // A subsequence, not the full list: NameResolved and ReceivingResponse are left out, and the
    // search below accepts other events in between.
    const std::vector<Event> expectedOrder = {
        Event::ResolvingName, Event::ConnectingToServer, Event::ConnectedToServer, Event::SendingRequest,
        Event::RequestSent,   Event::ResponseReceived,   Event::RequestComplete};
    const std::vector<Event> kinds = log.kinds();
    auto at = kinds.begin();
    for (Event expected : expectedOrder) {
        // Each search starts where the previous one ended, so an event that came too early is not
        // found. Once one is missing, the position stays at the end and the remaining ones fail
        // too.
        at = std::find(at, kinds.end(), expected);
        EXPECT_NE(at, kinds.end()) << "missing or out of order: " << static_cast<int>(expected);
    }
}

TEST(HttpRequest, EmptyPostCarriesNoContentTypeOrAccept) {
    nettest::TestHttpServer server(
        [](const nettest::ReceivedRequest&) { return nettest::Reply::http(404, "gone"); });
    EventLog log;
    Request request(loopbackSession(), loopbackSpec(server.port()));
    ASSERT_TRUE(request.start("", log.listener()));
    ASSERT_TRUE(log.waitFor(Event::RequestComplete, kHangBound));
    EXPECT_EQ(request.statusCode(), 404);
    // Waits for the last event of the transfer before looking at what the server recorded.
    ASSERT_TRUE(log.waitFor(Event::ConnectionClosed, kHangBound));
    ASSERT_EQ(server.requests().size(), 1u);
    const nettest::ReceivedRequest received = server.requests()[0];
    EXPECT_EQ(received.method, "POST");
    // An empty POST must still announce its length, which happens because the body option is set
    // for a POST of any size.
    EXPECT_EQ(received.header("Content-Length"), "0");
    EXPECT_FALSE(received.header("Content-Type"));
    EXPECT_FALSE(received.header("Accept"));
}

TEST(HttpRequest, CutReplyEndsInFailureNotInEnd) {
    nettest::TestHttpServer server(
        [](const nettest::ReceivedRequest&) { return nettest::Reply::cut("<KvoValidate>", 400); });
    EventLog log;
    Request request(loopbackSession(), loopbackSpec(server.port()));
    ASSERT_TRUE(request.start("x=1", log.listener()));
    // The headers arrive intact, so RequestComplete comes first and the break becomes visible only
    // while reading the body.
    ASSERT_TRUE(log.waitFor(Event::RequestComplete, kHangBound));
    const ReadOutcome outcome = readAll(request, log);
    EXPECT_EQ(outcome.last, Request::Availability::Failed);
    EXPECT_EQ(outcome.error, plat::net::kErrConnectionAborted);
    EXPECT_FALSE(outcome.detail.empty());
    // The bytes that came before the break are delivered ahead of the failure, so none of them are
    // lost.
    EXPECT_EQ(outcome.body, "<KvoValidate>");
}

TEST(HttpRequest, FailuresBeforeAResponseCompleteWithTheirError) {
    {
        EventLog log;
        // Nothing listens on this port, so the connection is refused and no response headers
        // arrive; the status therefore stays 0.
        Request request(loopbackSession(), loopbackSpec(nettest::closedPort()));
        ASSERT_TRUE(request.start("x=1", log.listener()));
        auto complete = log.waitFor(Event::RequestComplete, kHangBound);
        ASSERT_TRUE(complete);
        EXPECT_EQ(complete->error, plat::net::kErrCannotConnect);
        EXPECT_EQ(request.statusCode(), 0);
    }
    {
        // No byte for longer than the stall time, from a server that never answers.
        nettest::TestHttpServer server(
            [](const nettest::ReceivedRequest&) { return nettest::Reply::silent(); });
        SessionOptions session = loopbackSession();
        // Short enough to end the silent transfer soon, while the connect timeout stays at 60000
        // ms, so the timeout seen here comes from the stall check.
        session.stallTimeoutMs = 1000;
        EventLog log;
        Request request(session, loopbackSpec(server.port()));
        ASSERT_TRUE(request.start("x=1", log.listener()));
        auto complete = log.waitFor(Event::RequestComplete, kHangBound);
        ASSERT_TRUE(complete);
        EXPECT_EQ(complete->error, plat::net::kErrTimeout);
    }
}

TEST(HttpRequest, RefusesHostThatWouldChangeTheAddress) {
    // The hosts carry a path and query, a user name, nothing at all, and a space. Each must be
    // refused by start itself, before a worker exists or a connection is tried.
    for (const char* host : {"evil.example/x?", "user@evil.example", "", "a b"}) {
        RequestSpec spec = loopbackSpec(80);
        spec.host = host;
        EventLog log;
        Request request(loopbackSession(), spec);
        EXPECT_FALSE(request.start("x=1", log.listener())) << host;
    }
}

// The server never answers and the stall time is far away, so only cancel ends the transfer:
// a cancel that waited for the reply would never return, one that left the worker running
// would leave it waiting for the reply, free to call the listener.
TEST(HttpRequest, CancelStopsPromptlyAndSilencesTheListener) {
    // Optional, so that the test can destroy the server early and thereby end a transfer that
    // cancel failed to stop.
    std::optional<nettest::TestHttpServer> server;
    server.emplace([](const nettest::ReceivedRequest&) { return nettest::Reply::silent(); });
    SessionOptions session = loopbackSession();
    // One hour in milliseconds, so the stall check cannot end the transfer during the test.
    session.stallTimeoutMs = 3600 * 1000;
    EventLog log;
    Request request(session, loopbackSpec(server->port()));
    ASSERT_TRUE(request.start("x=1", log.watchingListener()));
    ASSERT_TRUE(log.waitFor(Event::SendingRequest, kHangBound));
    // SendingRequest is reported just before the bytes go out. Waiting until the server holds the
    // request makes sure that cancel meets a transfer that is waiting for its reply.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->requests().size() == 1; }));
    // On a thread of its own, so that a cancel that waits for the reply fails the test at the
    // hang bound; the server's end then ends the transfer.
    std::future<void> cancelled = std::async(std::launch::async, [&] { request.cancel(); });
    const bool returned = cancelled.wait_for(kHangBound) == std::future_status::ready;
    EXPECT_TRUE(returned) << "cancel waits for the reply";
    // Closing the server's end releases a cancel that hangs, so the get below returns and the test
    // fails instead of blocking.
    if (!returned) server.reset();
    cancelled.get();
    // The worker, the listener's only caller, has ended with cancel: nothing can follow.
    EXPECT_TRUE(log.workerEnded()) << "the worker runs on after cancel";
    // A cancelled request reports no completion, not even one with an error.
    EXPECT_EQ(log.count(Event::RequestComplete), 0u);
}

TEST(HttpRequest, VerifiesCertificateChainAndHostName) {
    const auto folder = testsupport::makeTempDir("tls");
    // This certificate names the address that the requests use, while the second one names a
    // different host. Both are self-signed, so each can serve as its own authority.
    const auto good = nettest::makeSelfSignedCertificate(folder / "good", "IP:127.0.0.1");
    const auto otherName = nettest::makeSelfSignedCertificate(folder / "other", "DNS:other.example");
    if (!good || !otherName) GTEST_SKIP() << "openssl is not available to make test certificates";

    struct Case {
        const char* name;
        // Points into the certificates made above, which live until the end of the test.
        const nettest::TlsFiles* serverFiles;
        std::string extraCa;
        unsigned long error;
    };
    // The first case fails on the chain. The second passes both checks once the certificate itself
    // is given as an extra authority. The third passes the chain check in the same way and fails
    // on the name alone, which shows that trusting a certificate does not switch off the host
    // check.
    const Case cases[] = {
        {"self-signed, not trusted", &*good, "", plat::net::kErrCertAuthorityInvalid},
        {"trusted, right address", &*good, good->certFile.string(), 0},
        {"trusted, other host name", &*otherName, otherName->certFile.string(),
         plat::net::kErrCertNameInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nettest::TestHttpServer server(
            [](const nettest::ReceivedRequest&) { return nettest::Reply::http(200, "secret"); },
            *c.serverFiles);
        SessionOptions session = loopbackSession();
        session.extraCaFile = c.extraCa;
        EventLog log;
        Request request(session, loopbackSpec(server.port(), true));
        ASSERT_TRUE(request.start("x=1", log.listener()));
        auto complete = log.waitFor(Event::RequestComplete, kHangBound);
        ASSERT_TRUE(complete);
        EXPECT_EQ(complete->error, c.error) << complete->errorDetail;
        if (c.error) {
            EXPECT_TRUE(plat::net::isSecureChannelError(complete->error));
            EXPECT_FALSE(complete->errorDetail.empty());
            // The check fails during the handshake, before the request is sent, so the server must
            // not have seen the body.
            EXPECT_TRUE(server.requests().empty());
        } else {
            EXPECT_EQ(request.statusCode(), 200);
            EXPECT_EQ(readAll(request, log).body, "secret");
        }
    }
}

// Without a usable libcurl (missing, or a library without its functions) a request still starts
// and then fails on its worker with an internal error whose words name the library; once the
// library can be loaded again the next request binds it and goes through.
TEST(HttpRequest, WithoutTheNetworkLibraryFailsWithItsReason) {
    nettest::TestHttpServer server(
        [](const nettest::ReceivedRequest&) { return nettest::Reply::http(200, "ok"); });
    // `reason` is a piece of the expected message: the first library cannot be loaded at all,
    // while the second loads but lacks curl_global_init, the first function to be bound.
    struct Case {
        const char* library;
        const char* reason;
    };
    for (const Case& c :
         {Case{"libcurl-not-installed.so.4", "could not be loaded"}, Case{"libz.so.1", "curl_global_init"}}) {
        // Also drops a binding left by an earlier test; otherwise the request would go on using
        // the real libcurl.
        plat::net::setCurlLibraryForTesting(c.library);
        EventLog log;
        Request request(loopbackSession(), loopbackSpec(server.port()));
        ASSERT_TRUE(request.start("x=1", log.listener())) << c.library;
        auto complete = log.waitFor(Event::RequestComplete, kHangBound);
        ASSERT_TRUE(complete) << c.library;
        EXPECT_EQ(complete->error, plat::net::kErrInternal);
        EXPECT_NE(complete->errorDetail.find(c.library), std::string::npos) << complete->errorDetail;
        EXPECT_NE(complete->errorDetail.find(c.reason), std::string::npos) << complete->errorDetail;
        // The request has already finished here, so the first query answers Failed without waiting
        // for a DataAvailable event.
        const ReadOutcome outcome = readAll(request, log);
        EXPECT_EQ(outcome.last, Request::Availability::Failed);
        EXPECT_EQ(outcome.error, plat::net::kErrInternal);
        EXPECT_EQ(request.statusCode(), 0);
    }
    // The server was running all along, so an empty list shows that neither request got as far as
    // the network.
    EXPECT_TRUE(server.requests().empty());

    // Selects the usual library again, for the request below and for tests that run later in the
    // same process.
    plat::net::setCurlLibraryForTesting({});
    EventLog log;
    Request request(loopbackSession(), loopbackSpec(server.port()));
    ASSERT_TRUE(request.start("x=1", log.listener()));
    auto complete = log.waitFor(Event::RequestComplete, kHangBound);
    ASSERT_TRUE(complete);
    EXPECT_EQ(complete->error, 0u);
    EXPECT_EQ(readAll(request, log).body, "ok");
}
