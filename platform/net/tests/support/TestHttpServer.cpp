/*
 * Answers HTTP requests on a loopback socket from one background thread, so tests can drive a
 * client against scripted replies. The constructor loads the TLS files, binds, listens and only
 * then starts the thread; serve() accepts a connection and handle() takes it through handshake,
 * readRequest(), the handler and the reply's pieces before the next is accepted. The test's
 * threads share with that thread the stop flag, the connection counter and the request list, which
 * m_lock guards. The Reply factories describe timing as data, and handle() does the waiting.
 */
#include "platform/net/tests/support/TestHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <limits>
#include <stdexcept>

extern char** environ;

namespace nettest {

namespace {

constexpr int kIoTimeoutSeconds = 3;
// Bounds the head while it is read and, separately, the body length a client announces.
constexpr std::size_t kMaxRequestBytes = 1 << 20;

const char* reasonFor(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// The length is a parameter, not taken from a body, so that Reply::cut() can announce more than it
// sends.
std::string responseHead(int status, std::size_t length, const std::string& contentType) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reasonFor(status) +
           "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + std::to_string(length) +
           "\r\nConnection: close\r\n\r\n";
}

// Plain or TLS reads and writes on one accepted connection.
class Connection {
public:
    // Borrows both handles: handle() frees the SSL object and serve() closes the socket. A null
    // ssl selects the plain calls.
    Connection(int socket, SSL* ssl) : m_socket(socket), m_ssl(ssl) {}
    long read(char* buffer, int size) {
        return m_ssl ? SSL_read(m_ssl, buffer, size) : recv(m_socket, buffer, size, 0);
    }
    bool write(const std::string& bytes) {
        std::size_t done = 0;
        // One call may take only part of the bytes, so the rest is offered again from `done`. An
        // empty string makes no call at all and counts as written.
        while (done < bytes.size()) {
            const int chunk = static_cast<int>(bytes.size() - done);
            // MSG_NOSIGNAL covers the plain path only; SSL_write has no such flag and relies on
            // the constructor having ignored SIGPIPE.
            const long n = m_ssl ? SSL_write(m_ssl, bytes.data() + done, chunk)
                                 : send(m_socket, bytes.data() + done, chunk, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int m_socket;
    SSL* m_ssl;
};

// Returns false when the peer closes, fails or times out before the request is complete, or when
// it is malformed or too large; handle() then neither records nor answers it.
bool readRequest(Connection& connection, ReceivedRequest& request) {
    std::string data;
    char buffer[4096];
    std::size_t headerEnd = std::string::npos;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        const long n = connection.read(buffer, sizeof buffer);
        // The size is tested before the append, so the head can pass the limit by at most one
        // buffer.
        if (n <= 0 || data.size() > kMaxRequestBytes) return false;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t lineEnd = data.find("\r\n");
    const std::string requestLine = data.substr(0, lineEnd);
    const std::size_t space1 = requestLine.find(' ');
    const std::size_t space2 = requestLine.find(' ', space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos) return false;
    request.method = requestLine.substr(0, space1);
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    // The block keeps the line break of its last header. For "GET / HTTP/1.1", then "Host: a",
    // lineEnd is 14 and headerEnd 23, so 9 characters are taken from 16: the 7 of the header and
    // its CR LF. Without headers the two positions are equal and the block is empty.
    request.headerBlock = data.substr(lineEnd + 2, headerEnd - lineEnd);
    // The last read may have run past the blank line, so the body starts with what is already here
    // and the loop below fetches only the remainder.
    request.body = data.substr(headerEnd + 4);
    std::size_t length = 0;
    if (auto value = request.header("Content-Length")) length = std::stoul(*value);
    if (length > kMaxRequestBytes) return false;
    while (request.body.size() < length) {
        const long n = connection.read(buffer, sizeof buffer);
        if (n <= 0) return false;
        request.body.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::optional<std::string> ReceivedRequest::header(const std::string& name) const {
    std::size_t start = 0;
    while (start < headerBlock.size()) {
        std::size_t end = headerBlock.find("\r\n", start);
        if (end == std::string::npos) end = headerBlock.size();
        const std::string line = headerBlock.substr(start, end - start);
        const std::size_t colon = line.find(':');
        // Comparing the colon's position with the name's length rules out longer names: "Host"
        // needs the colon at 4, so "Hostname: x" with its colon at 8 does not match.
        if (colon == name.size() && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            std::size_t valueStart = colon + 1;
            while (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
            return line.substr(valueStart);
        }
        // After a last line without a line break this lands past the end, which ends the loop.
        start = end + 2;
    }
    return std::nullopt;
}

Reply Reply::http(int status, const std::string& body, const std::string& contentType) {
    return Reply{{{0, responseHead(status, body.size(), contentType) + body, nullptr}}};
}

Reply Reply::delayed(int delayMs, int status, const std::string& body) {
    Reply reply = http(status, body);
    reply.pieces[0].delayMs = delayMs;
    return reply;
}

Reply Reply::held(std::shared_ptr<const Gate> gate, int status, const std::string& body) {
    Reply reply = http(status, body);
    reply.pieces[0].gate = std::move(gate);
    return reply;
}

Reply Reply::silent() {
    // The largest int in milliseconds is about 24 days, so in practice only m_stop ends the wait
    // in handle(). Until then the single server thread accepts no other connection.
    return Reply{{{std::numeric_limits<int>::max(), {}, nullptr}}};
}

Reply Reply::cut(const std::string& body, std::size_t announced) {
    // With cut("abc", 10) the client is promised 10 bytes and gets 3 before the connection closes.
    return Reply{{{0, responseHead(200, announced, "text/plain") + body, nullptr}}};
}

std::optional<TlsFiles> makeSelfSignedCertificate(const std::filesystem::path& folder,
                                                  const std::string& subjectAltName) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    TlsFiles files{folder / "cert.pem", folder / "key.pem"};
    const std::string cert = files.certFile.string();
    const std::string key = files.keyFile.string();
    const std::string san = "subjectAltName=" + subjectAltName;
    std::vector<std::string> args = {"openssl",
                                     "req",
                                     "-x509",
                                     "-newkey",
                                     "ec",
                                     "-pkeyopt",
                                     "ec_paramgen_curve:prime256v1",
                                     "-nodes",
                                     "-keyout",
                                     key,
                                     "-out",
                                     cert,
                                     "-days",
                                     "2",
                                     "-subj",
                                     "/CN=Tessaly test server",
                                     "-addext",
                                     san};
    // argv points into the strings of `args`, which must therefore stay alive and unchanged until
    // the spawn; the closing null marks the end of the list.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    // Death by a signal counts as failure, just as a non-zero exit code does.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    if (!std::filesystem::exists(files.certFile) || !std::filesystem::exists(files.keyFile))
        return std::nullopt;
    return files;
}

struct TestHttpServer::TlsContext {
    SSL_CTX* context = nullptr;
    // SSL_CTX_free accepts null, so this also holds when creating the context failed and the
    // constructor throws.
    ~TlsContext() { SSL_CTX_free(context); }
};

TestHttpServer::TestHttpServer(Handler handler, std::optional<TlsFiles> tls) : m_handler(std::move(handler)) {
    // A client that gives up mid-reply must not end the test process.
    signal(SIGPIPE, SIG_IGN);
    if (tls) {
        m_tls = std::make_unique<TlsContext>();
        m_tls->context = SSL_CTX_new(TLS_server_method());
        if (!m_tls->context ||
            SSL_CTX_use_certificate_chain_file(m_tls->context, tls->certFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_tls->context, tls->keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
            throw std::runtime_error("test server: cannot load the certificate");
        }
    }
    m_listenSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname() below writes the chosen number back
    // into `address`.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (m_listenSocket < 0 ||
        bind(m_listenSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listenSocket, 8) != 0 ||
        getsockname(m_listenSocket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
    // Started last, because serve() uses the socket, handler and TLS context at once. Clients may
    // connect as soon as the constructor returns, since the socket already listens.
    m_thread = std::thread([this] { serve(); });
}

TestHttpServer::~TestHttpServer() {
    m_stop = true;
    // The thread is joined before the socket is closed, so serve() never polls a closed
    // descriptor.
    if (m_thread.joinable()) m_thread.join();
    close(m_listenSocket);
}

std::vector<ReceivedRequest> TestHttpServer::requests() const {
    std::lock_guard guard(m_lock);
    return m_requests;
}

void TestHttpServer::serve() {
    while (!m_stop) {
        pollfd waiting{m_listenSocket, POLLIN, 0};
        // Waking every 50 ms lets the loop notice m_stop while no client connects.
        if (poll(&waiting, 1, 50) <= 0) continue;
        const int client = accept4(m_listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ++m_connections;
        timeval timeout{kIoTimeoutSeconds, 0};
        // The limits apply to each single read or write, the TLS ones included, as they use the
        // same socket. A client that goes quiet makes the call fail and frees the thread.
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        handle(client);
        close(client);
    }
}

void TestHttpServer::handle(int socket) {
    SSL* ssl = nullptr;
    if (m_tls) {
        ssl = SSL_new(m_tls->context);
        SSL_set_fd(ssl, socket);
        if (SSL_accept(ssl) != 1) {
            // OpenSSL keeps its errors in a queue per thread; left there, they could be taken for
            // a failure of the next connection.
            ERR_clear_error();
            SSL_free(ssl);
            return;
        }
    }
    Connection connection(socket, ssl);
    ReceivedRequest request;
    if (readRequest(connection, request)) {
        {
            // Recorded before the handler runs, so a test that has its response also finds the
            // request in requests(). The lock is released first, which lets requests() be called
            // during the handler or a held reply.
            std::lock_guard guard(m_lock);
            m_requests.push_back(request);
        }
        const Reply reply = m_handler(request);
        for (const Reply::Piece& piece : reply.pieces) {
            // The delay counts from the end of the previous piece: delays of 100 and 200 ms send
            // at about 100 and 300 ms. Delay and gate must both be over, and the loop looks again
            // every 10 ms.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(piece.delayMs);
            while (!m_stop &&
                   (std::chrono::steady_clock::now() < until || (piece.gate && !piece.gate->isOpen()))) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (m_stop || !connection.write(piece.bytes)) break;
        }
    }
    if (ssl) {
        // Sends the TLS closing notice without waiting for the client's, so even a cut reply ends
        // as an orderly close with too few bytes.
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
}

// Binds to a port the system picks, reads its number and closes the socket without ever listening
// on it.
unsigned closedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

}  // namespace nettest
