#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat::net {

// Error numbers a transfer reports. They keep the values of the system's internet error codes,
// so that callers can explain them with their own text tables.
constexpr unsigned long kErrTimeout = 12002;
constexpr unsigned long kErrInternal = 12004;
constexpr unsigned long kErrInvalidUrl = 12005;
constexpr unsigned long kErrNameNotResolved = 12007;
constexpr unsigned long kErrCancelled = 12017;
constexpr unsigned long kErrCannotConnect = 12029;
constexpr unsigned long kErrConnectionAborted = 12030;
constexpr unsigned long kErrConnectionReset = 12031;
constexpr unsigned long kErrCertDateInvalid = 12037;
constexpr unsigned long kErrCertNameInvalid = 12038;
constexpr unsigned long kErrCertAuthorityInvalid = 12045;
constexpr unsigned long kErrInvalidServerResponse = 12152;
constexpr unsigned long kErrSecureFailure = 12157;

// True for the errors of the secure channel (certificate or handshake).
bool isSecureChannelError(unsigned long error);

// The network library (libcurl) is loaded on the first request. When it cannot be loaded the
// request fails with kErrInternal and the loader's reason as its detail.
// Tests: bind the library of this name on the next request (empty: the usual one again).
void setCurlLibraryForTesting(const std::string& name);

// How a session reaches the network.
struct ProxySetting {
    enum class Mode {
        System,  // the environment's proxy variables (http_proxy, https_proxy, no_proxy)
        Named,   // always through `server`
        Direct,  // never through a proxy
    };
    Mode mode = Mode::System;
    std::string server;  // "host:port" for Named
};

struct SessionOptions {
    std::string userAgent;
    ProxySetting proxy;
    // A PEM file of certificates trusted in addition to the system's store. Verification of
    // the certificate chain and of the host name is always on for secure requests.
    std::string extraCaFile;
    // Connecting (TCP and TLS) must end within this time.
    unsigned connectTimeoutMs = 60000;
    // A transfer that moves no byte in either direction for this long ends with kErrTimeout.
    unsigned stallTimeoutMs = 60000;
};

// What one request asks for.
struct RequestSpec {
    std::string host;
    unsigned port = 0;  // 0: 443 when secure, else 80
    std::string path;   // with its query, starting with '/'
    bool secure = false;
    std::string verb = "POST";
    // Extra header lines ("Name: value"), sent in this order.
    std::vector<std::string> headers;
    // Basic credentials for the server and for the proxy; empty: none.
    std::string userName;
    std::string password;
    std::string proxyUserName;
    std::string proxyPassword;
};

// Progress reports of a request, in the order they occur.
enum class Event {
    ResolvingName,       // text: the host name
    NameResolved,        // text: the address
    ConnectingToServer,  // text: the address
    ConnectedToServer,   // text: the address
    SendingRequest,
    RequestSent,
    ReceivingResponse,
    ResponseReceived,
    // The response headers have arrived (error 0, status code valid) or the request failed
    // before they did (error set).
    RequestComplete,
    // Answers an outstanding queryAvailable that found nothing to read yet: reply bytes
    // arrived, or the reply ended (well or not).
    DataAvailable,
    ClosingConnection,
    ConnectionClosed,
};

struct EventInfo {
    Event event = Event::RequestComplete;
    std::string text;
    unsigned long error = 0;
    std::string errorDetail;  // the network library's own explanation of the error
    long statusCode = 0;      // RequestComplete without error: the response's status code
};

// One asynchronous HTTP request. The transfer runs on a worker thread, which calls the
// listener for every event; the listener must not block and must not call back into the
// request. After cancel() returns (and after destruction) the listener is never called again.
class Request {
public:
    using Listener = std::function<void(const EventInfo&)>;

    Request(const SessionOptions& session, const RequestSpec& spec);
    ~Request();  // cancels
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // Starts sending `body` (may be empty); false when the request was started before or the
    // transfer could not be set up.
    bool start(std::string body, Listener listener);
    // Stops the transfer and waits until its worker has ended.
    void cancel();

    // The status code of the final response; 0 until the RequestComplete event without error.
    long statusCode() const;

    enum class Availability {
        Bytes,    // `count` bytes can be read now
        End,      // the reply was read to its end
        Pending,  // nothing yet: a DataAvailable event follows
        Failed,   // the reply broke off (`error`, `detail`); what was read is all there is
    };
    Availability queryAvailable(std::size_t& count, unsigned long& error, std::string& detail);
    // Takes up to `size` of the bytes that queryAvailable reported; returns the count taken.
    std::size_t read(void* buffer, std::size_t size);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace plat::net
