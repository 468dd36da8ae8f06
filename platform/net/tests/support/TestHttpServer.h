#pragma once
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/testsupport/TestEnvironment.h"

namespace nettest {

// One request as the test server read it.
struct ReceivedRequest {
    std::string method;
    std::string target;       // path and query
    std::string headerBlock;  // the header lines as sent, without the request line
    std::string body;

    // The value of the first header of that name (any letter case); nullopt when absent.
    std::optional<std::string> header(const std::string& name) const;
};

// Opened once by a test, from any thread, or else by itself at the hang bound: a reply held by
// it waits until then, and a fault that keeps the test from opening it fails the test instead
// of holding it.
class Gate {
public:
    void open() { m_open = true; }
    bool isOpen() const { return m_open || std::chrono::steady_clock::now() >= m_latest; }

private:
    std::atomic<bool> m_open{false};
    const std::chrono::steady_clock::time_point m_latest =
        std::chrono::steady_clock::now() + testsupport::kHangBound;
};

// What the server sends back: pieces written one after the other, each after its delay and
// once its gate (if any) is open, then the connection is closed. A piece still waiting when
// the server ends is not sent.
struct Reply {
    struct Piece {
        int delayMs = 0;
        std::string bytes;
        std::shared_ptr<const Gate> gate;
    };
    std::vector<Piece> pieces;

    // A complete response with Content-Length and "Connection: close".
    static Reply http(int status, const std::string& body, const std::string& contentType = "text/plain");
    // The same, sent after `delayMs`.
    static Reply delayed(int delayMs, int status, const std::string& body);
    // The same, sent once the test opens `gate`.
    static Reply held(std::shared_ptr<const Gate> gate, int status, const std::string& body);
    // Nothing at all until the server ends: a server that takes the request and never answers.
    static Reply silent();
    // Announces `announced` body bytes but sends only `body` before closing.
    static Reply cut(const std::string& body, std::size_t announced);
};

// Certificate and key files for the TLS mode of the server.
struct TlsFiles {
    std::filesystem::path certFile;
    std::filesystem::path keyFile;
};

// A self-signed certificate (which is also its own authority) for `subjectAltName`, such as
// "IP:127.0.0.1" or "DNS:other.example", made by the openssl program in `folder`. nullopt when
// openssl is not installed or fails.
std::optional<TlsFiles> makeSelfSignedCertificate(const std::filesystem::path& folder,
                                                  const std::string& subjectAltName);

// A small HTTP/1.1 server on 127.0.0.1 (a free port), plain or TLS, for the tests of the HTTP
// client. It serves one connection at a time on its own thread and answers each request with
// the handler's reply. Reads and writes are bounded in time; the destructor stops it promptly.
class TestHttpServer {
public:
    using Handler = std::function<Reply(const ReceivedRequest&)>;

    explicit TestHttpServer(Handler handler, std::optional<TlsFiles> tls = std::nullopt);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    unsigned port() const { return m_port; }
    // The requests read so far.
    std::vector<ReceivedRequest> requests() const;
    // How many connections were accepted (including those whose TLS handshake failed).
    int connectionCount() const { return m_connections; }

private:
    void serve();
    void handle(int socket);

    Handler m_handler;
    struct TlsContext;
    std::unique_ptr<TlsContext> m_tls;
    int m_listenSocket = -1;
    unsigned m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_lock;
    std::vector<ReceivedRequest> m_requests;
    std::thread m_thread;
};

// A port on the loopback address where nothing listens.
unsigned closedPort();

}  // namespace nettest
