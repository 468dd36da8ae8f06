/*
 * Runs one HTTP request at a time over plat::net::Request and turns its events into status texts,
 * a status code and an error code. Register keeps the session options, BuildRequest fills a spec
 * and SendRequest starts a transfer. Transfer events pass through StatusCallBack, and a completion
 * ends in OnRequestComplete, which records the outcome and sets m_hRequestComplete. When a 401 or
 * 407 brings credentials, WaitForPendingRequest starts the next transfer on the caller's thread.
 * WaitForPendingRead then collects the body of a 200 reply. The atomic flags m_bPending and
 * m_bReading decide which calls are accepted at each stage.
 */
#include "transcript/signature/KvoHttp.h"

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <mutex>
#include <new>
#include <vector>

#include "devkit/VXLogger.h"
#include "foundation/crypto/BinData.h"
#include "foundation/logstartup/ProxyLookup.h"
#include "platform/net/HttpRequest.h"
#include "platform/sys/LastError.h"

namespace {

// Time-out value meaning "wait until signalled". CEvent::Wait tests for it before using its
// argument as a duration, and WaitForPendingRequest passes it on without computing the time left.
constexpr unsigned long kInfinite = 0xFFFFFFFF;
constexpr unsigned long kErrorIoPending = 997;
// Set as the system's last error when Register, BuildRequest or SendRequest is refused;
// kInternetErrorTexts has a text for the same number.
constexpr unsigned long kErrorPendingRequests = 12026;
// Size of PostStatus's buffer, terminator included, so a status text holds at most 255 characters.
constexpr std::size_t kStatusTextRoom = 256;

// One row of the lookup tables below. The texts are string literals, so the pointers findText
// returns stay valid for the whole run.
struct CodeText {
    unsigned long code;
    const char* text;
};

// Read by GetHttpStatusText. A code without a row, such as 306, gets that method's fallback text,
// so gaps are harmless.
constexpr CodeText kHttpStatusTexts[] = {
    {100, "The request can be continued."},
    {101, "The server has switched protocols in an upgrade header."},
    {200, "The request completed successfully."},
    {201, "The request has been fulfilled and resulted in the creation of a new resource."},
    {202, "The request has been accepted for processing, but the processing has not been completed."},
    {203,
     "The returned meta information in the entity-header is not the definitive set available from the origin "
     "server."},
    {204, "The server has fulfilled the request, but there is no new information to send back."},
    {205,
     "The request has been completed, and the client program should reset the document view that caused the "
     "request to be sent to allow the user to easily initiate another input action."},
    {206, "The server has fulfilled the partial GET request for the resource."},
    {300, "The server couldn't decide what to return."},
    {301,
     "The requested resource has been assigned to a new permanent URI (Uniform Resource Identifier), and any "
     "future references to this resource should be done using one of the returned URIs."},
    {302, "The requested resource resides temporarily under a different URI (Uniform Resource Identifier)."},
    {303,
     "The response to the request can be found under a different URI (Uniform Resource Identifier) and "
     "should "
     "be retrieved using a GET method on that resource."},
    {304, "The requested resource has not been modified."},
    {305, "The requested resource must be accessed through the proxy given by the location field."},
    {307, "The redirected request keeps the same verb. HTTP/1.1 behavior."},
    {400, "The request could not be processed by the server due to invalid syntax."},
    {401, "The requested resource requires user authentication."},
    {402, "Not currently implemented in the HTTP protocol."},
    {403, "The server understood the request, but is refusing to fulfill it."},
    {404, "The server has not found anything matching the requested URI (Uniform Resource Identifier)."},
    {405, "The method used is not allowed."},
    {406, "No responses acceptable to the client were found."},
    {407, "Proxy authentication required."},
    {408, "The server timed out waiting for the request."},
    {409,
     "The request could not be completed due to a conflict with the current state of the resource. The user "
     "should resubmit with more information."},
    {410, "The requested resource is no longer available at the server, and no forwarding address is known."},
    {411, "The server refuses to accept the request without a defined content length."},
    {412,
     "The precondition given in one or more of the request header fields evaluated to false when it was "
     "tested "
     "on the server."},
    {413,
     "The server is refusing to process a request because the request entity is larger than the server is "
     "willing or able to process."},
    {414,
     "The server is refusing to service the request because the request URI (Uniform Resource Identifier) is "
     "longer than the server is willing to interpret."},
    {415,
     "The server is refusing to service the request because the entity of the request is in a format not "
     "supported by the requested resource for the requested method."},
    {500, "The server encountered an unexpected condition that prevented it from fulfilling the request."},
    {501, "The server does not support the functionality required to fulfill the request."},
    {502,
     "The server, while acting as a gateway or proxy, received an invalid response from the upstream server "
     "it "
     "accessed in attempting to fulfill the request."},
    {503, "The service is temporarily overloaded."},
    {504, "The request was timed out waiting for a gateway."},
    {505,
     "The server does not support, or refuses to support, the HTTP protocol version that was used in the "
     "request message."},
};

// Texts for failures below HTTP, read by GetInternetErrorText. Numbers without a row, such as
// 12034, get its general "busy or has timed out" text.
constexpr CodeText kInternetErrorTexts[] = {
    {12001, "No more internet handles could be generated at this time."},
    {12002, "The request has timed out."},
    {12003, "An extended error was returned from the server."},
    {12004, "An internal error has occurred."},
    {12005, "The URL is invalid."},
    {12006, "The URL scheme could not be recognized or is not supported."},
    {12007, "The server name could not be resolved."},
    {12008, "The requested protocol could not be located."},
    {12009, "A request to InternetQueryOption or InternetSetOption specified an invalid option value."},
    {12010,
     "The length of an option supplied to InternetQueryOption or InternetSetOption is incorrect for the type "
     "of option specified."},
    {12011, "The request option cannot be set, only queried."},
    {12012, "The Win32 Internet function support is being shut down or unloaded."},
    {12013,
     "The request to connect and log on to the server could not be completed because the supplied user name "
     "is incorrect."},
    {12014,
     "The request to connect and log on to the server could not be completed because the supplied password "
     "is incorrect."},
    {12015, "The request to connect to and log on to the server failed."},
    {12016, "The requested operation is invalid."},
    {12017, "The operation was canceled."},
    {12018, "The type of handle supplied is incorrect for this operation."},
    {12019,
     "The requested operation cannot be carried out because the handle supplied is not in the correct "
     "state."},
    {12020, "The request cannot be made via a proxy."},
    {12021, "A required registry value could not be located."},
    {12022, "A required registry value was located but is an incorrect type or has an invalid value."},
    {12023, "Direct network access cannot be made at this time."},
    {12024, "An asynchronous request could not be made because a zero context value was supplied."},
    {12025, "An asynchronous request could not be made because a callback function has not been set."},
    {12026, "The required operation could not be completed because one or more requests are pending."},
    {12027, "The format of the request is invalid."},
    {12028, "The requested item could not be located."},
    {12029, "The attempt to connect to the server failed."},
    {12030, "The connection with the server has been terminated."},
    {12031, "The connection with the server has been reset."},
    {12032, "The Win32 Internet function needs to be called a second time."},
    {12033, "Invalid proxy request."},
    {12036, "The request failed because the handle already exists."},
    {12037,
     "The SSL certificate date that was received from the server has an invalid date. The certificate is "
     "expired."},
    {12038, "The SSL certificate's hostname does not match the server name."},
    {12039, "Moving from a non-SSL to an SSL connection because of a redirect."},
    {12040, "Moving from an SSL to an non-SSL connection because of a redirect."},
    {12041, "Some of the content being viewed may have come from unsecured servers."},
    {12042, "An attempt was made to change multiple lines of text on a server that is not secure."},
    {12043, "An attempt was made to post data to a sever that is not secure"},
    {12045, "The SSL certificate for the server was issued by a CA that is not in your trust list."},
    {12150, "The requested header could not be located."},
    {12151, "The server did not return any headers."},
    {12152, "The server response could not be parsed."},
    {12153, "The supplied header is invalid."},
    {12154, "The request made to HttpQueryInfo is invalid."},
    {12155, "The header could not be added because it already exists."},
    {12156, "Redirect operation failed."},
    {12157, "The secure connection to the server could not be established."},
};

// Linear search in which the first match wins, so row order matters only if a code were entered
// twice. An unknown code gives nullptr, which callers must replace before building a std::string
// from it.
const char* findText(const CodeText* table, std::size_t count, unsigned long code) {
    for (std::size_t i = 0; i < count; ++i) {
        if (table[i].code == code) return table[i].text;
    }
    return nullptr;
}

// "name:port" or "[v6]:port" into host and port; no port gives 0.
void splitServer(const std::string& server, std::string& host, unsigned& port) {
    // These defaults are the answer for every early return below: the whole text stays the host
    // and port 0 means none was given. For example, "host:70000" comes back unchanged with port 0.
    host = server;
    port = 0;
    std::size_t colon = std::string::npos;
    // A bracketed IPv6 address has colons of its own, so only one directly after the closing
    // bracket starts a port. "[::1]:8080" gives host "[::1]", brackets kept, and port 8080.
    if (!server.empty() && server[0] == '[') {
        const std::size_t close = server.find(']');
        if (close != std::string::npos && close + 1 < server.size() && server[close + 1] == ':')
            colon = close + 1;
    } else if (server.find(':') == server.rfind(':')) {
        colon = server.find(':');
    }
    if (colon == std::string::npos) return;
    const std::string digits = server.substr(colon + 1);
    // At most five digits and nothing else: this keeps std::stoul from throwing on text or on a
    // number too large for it.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return;
    const unsigned long value = std::stoul(digits);
    if (value == 0 || value > 65535) return;
    host = server.substr(0, colon);
    port = static_cast<unsigned>(value);
}

}  // namespace

// Stays signalled until Reset, so a Set that comes before the Wait is not lost and every waiter is
// let through. Whoever starts new work must therefore Reset first, or the next Wait returns at
// once for the old signal.
class CKvoHttp::CEvent {
public:
    explicit CEvent(bool signalled) : m_signalled(signalled) {}
    void Set() {
        std::lock_guard guard(m_lock);
        m_signalled = true;
        m_changed.notify_all();
    }
    void Reset() {
        std::lock_guard guard(m_lock);
        m_signalled = false;
    }
    // False on time-out.
    bool Wait(unsigned long milliseconds) {
        std::unique_lock guard(m_lock);
        // Handled apart because the value would otherwise be taken as a finite time of about 49.7
        // days.
        if (milliseconds == kInfinite) {
            m_changed.wait(guard, [this] { return m_signalled; });
            return true;
        }
        // The predicate covers both a signal that came before the wait and a spurious wake-up.
        // With 0 milliseconds this just reports the current state.
        return m_changed.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                  [this] { return m_signalled; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_signalled;
};

// What Register fixes for all later requests; StartTransfer passes the options to each new
// transfer.
struct CKvoHttp::Session {
    plat::net::SessionOptions options;
};

// Keeps the spec beside its transfer so that WaitForPendingRequest can add credentials and start
// the same request again. The request is declared last and is therefore destroyed before the spec.
struct CKvoHttp::Connection {
    plat::net::RequestSpec spec;
    std::unique_ptr<plat::net::Request> request;
};

// Both events start signalled because nothing is in progress yet; SendRequest and
// WaitForPendingRead reset them when work begins.
CKvoHttp::CKvoHttp()
    : m_hRequestComplete(std::make_unique<CEvent>(true)), m_hReceivedData(std::make_unique<CEvent>(true)) {}

CKvoHttp::~CKvoHttp() {
    if (m_bPending) CancelRequest();
    // Ends the transfer while all members still exist. Left to member destruction, m_connection
    // would go after the events and strings declared below it, which the transfer's callback uses.
    CloseHandles();
}

int CKvoHttp::Register(const char* agent, CKvoHttpCallBack* callback) {
    if (m_bPending) {
        plat::sys::setLastError(kErrorPendingRequests);
        return 0;
    }
    // Registering again also drops a built request and the previous callback, so BuildRequest has
    // to follow before anything can be sent.
    CloseHandles();
    auto session = std::make_unique<Session>();
    session->options.userAgent = agent ? agent : "";
    // Copied here, so a later SetExtraCaFile has no effect on this session until Register runs
    // again.
    session->options.extraCaFile = m_strExtraCaFile;
    const SProxyInfo* proxy = CProxyLookup::GetProxyInfo();
    // With no proxy information, or another access type, the options keep their default proxy
    // setting.
    if (proxy && proxy->m_dwAccessType == SProxyInfo::kNamedProxy) {
        session->options.proxy.mode = plat::net::ProxySetting::Mode::Named;
        session->options.proxy.server = proxy->m_strProxyName;
    }
    m_session = std::move(session);
    m_pCallBack = callback;
    return 1;
}

int CKvoHttp::BuildRequest(const char* server, const char* object, int secure, const char* verb) {
    if (m_bPending) {
        plat::sys::setLastError(kErrorPendingRequests);
        return 0;
    }
    // The old request goes before the arguments are checked. After a failed build there is nothing
    // to send, and SendRequest returns 0 rather than repeating the earlier request.
    m_connection.reset();
    if (!m_session || !server || !*server) {
        VXLogPPDebug("Building server data failed.\n");
        return 0;
    }
    auto connection = std::make_unique<Connection>();
    splitServer(server, connection->spec.host, connection->spec.port);
    connection->spec.secure = secure != 0;
    // Only a null object becomes "/"; an empty string is passed on as it is. For the verb below,
    // null and empty both mean GET.
    connection->spec.path = object ? object : "/";
    connection->spec.verb = verb && *verb ? verb : "GET";
    m_connection = std::move(connection);
    return 1;
}

int CKvoHttp::SendRequest(const char* body) {
    // m_bReading counts as busy too: a query for reply data is still outstanding then, and a new
    // transfer would replace the request it belongs to.
    if (m_bPending || m_bReading) {
        plat::sys::setLastError(kErrorPendingRequests);
        return 0;
    }
    if (!m_connection) return 0;
    // Kept in a member because a resend after a 401 or 407 needs the same body again.
    m_strBody = body ? body : "";
    m_connection->spec.headers.clear();
    // The form content type is sent only along with a body; a request without one goes out with no
    // extra headers.
    if (!m_strBody.empty()) {
        m_connection->spec.headers = {"Accept: */*", "Content-Type: application/x-www-form-urlencoded"};
    }
    // Credentials given for an earlier send of this built request are forgotten, so each
    // SendRequest starts without any and the callback is asked again if the server or proxy
    // demands them.
    m_connection->spec.userName.clear();
    m_connection->spec.password.clear();
    m_connection->spec.proxyUserName.clear();
    m_connection->spec.proxyPassword.clear();
    // The flag and the event must be in place before StartTransfer. Completion can come from the
    // transfer's thread at once, or inside the call if the start fails; a reset made afterwards
    // would wipe out that signal and leave the waiter hanging.
    m_bPending = 1;
    DoResetEvent(*m_hRequestComplete);
    VXLogPPDebug("\nCKvoHttp::SendRequest\n");
    StartTransfer();
    return 1;
}

// Starts the built request on a new transfer. A transfer that cannot even start completes
// at once with an error, so that a waiter is never left without an answer.
void CKvoHttp::StartTransfer() {
    // Destroys the previous transfer before its successor is made. Assignment alone would
    // construct the new one first, and the two would exist side by side.
    m_connection->request.reset();
    m_connection->request = std::make_unique<plat::net::Request>(m_session->options, m_connection->spec);
    // The handler captures this, so the object must outlive the transfer; CancelRequest and
    // CloseHandles end it by dropping m_connection.
    const bool started = m_connection->request->start(m_strBody, [this](const plat::net::EventInfo& info) {
        using plat::net::Event;
        switch (info.event) {
            case Event::ResolvingName:
                StatusCallBack(STATUS_RESOLVING_NAME, info.text.c_str(), info.text.size());
                break;
            case Event::NameResolved:
                StatusCallBack(STATUS_NAME_RESOLVED, info.text.c_str(), info.text.size());
                break;
            case Event::ConnectingToServer:
                StatusCallBack(STATUS_CONNECTING_TO_SERVER, info.text.c_str(), info.text.size());
                break;
            case Event::ConnectedToServer:
                StatusCallBack(STATUS_CONNECTED_TO_SERVER, info.text.c_str(), info.text.size());
                break;
            case Event::SendingRequest:
                StatusCallBack(STATUS_SENDING_REQUEST, nullptr, 0);
                break;
            case Event::RequestSent:
                StatusCallBack(STATUS_REQUEST_SENT, nullptr, 0);
                break;
            case Event::ReceivingResponse:
                StatusCallBack(STATUS_RECEIVING_RESPONSE, nullptr, 0);
                break;
            case Event::ResponseReceived:
                StatusCallBack(STATUS_RESPONSE_RECEIVED, nullptr, 0);
                break;
            case Event::ClosingConnection:
                StatusCallBack(STATUS_CLOSING_CONNECTION, nullptr, 0);
                break;
            case Event::ConnectionClosed:
                StatusCallBack(STATUS_CONNECTION_CLOSED, nullptr, 0);
                break;
            case Event::RequestComplete: {
                // The reply's status and the failure's own words travel beside the result; the
                // waiting thread reads them only after the event that follows.
                m_dwReplyStatus = static_cast<unsigned long>(info.statusCode);
                m_strLastErrorDetail = info.errorDetail;
                SInternetAsyncResult result;
                result.dwResult = info.error == 0;
                result.dwError = info.error;
                StatusCallBack(STATUS_REQUEST_COMPLETE, &result, sizeof result);
                break;
            }
            case Event::DataAvailable:
                // Answers an outstanding query: reply data (or its end) can be queried again.
                DoSetEvent(*m_hReceivedData);
                break;
        }
    });
    if (!started) {
        VXLogPPError("Building http request failed.");
        // Removes the previous failure's explanation, which would otherwise be shown next to this
        // error.
        m_strLastErrorDetail.clear();
        SInternetAsyncResult result;
        result.dwError = plat::net::kErrInvalidUrl;
        // Runs on the calling thread before StartTransfer returns. SendRequest still returns 1,
        // and the caller learns of the failure from WaitForPendingRequest and GetLastError.
        StatusCallBack(STATUS_REQUEST_COMPLETE, &result, sizeof result);
    }
}

// Only this method carries out a resend, so a caller that stops waiting after a time-out also
// leaves the credentials unsent. A time-out leaves status untouched and the request pending;
// calling again continues the wait.
int CKvoHttp::WaitForPendingRequest(unsigned long& status, unsigned long milliseconds) {
    // Fixed once, so that all resends share one time budget. With 30000 ms and a 401 after 12000,
    // the second wait lasts at most 18000 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        unsigned long wait = milliseconds;
        if (milliseconds != kInfinite) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // Once the deadline has passed the wait is 0, which still accepts a completion that
            // has already been signalled.
            wait = left.count() > 0 ? static_cast<unsigned long>(left.count()) : 0;
        }
        if (!m_hRequestComplete->Wait(wait)) return 0;
        // Reading and clearing the flag in one step makes each set of credentials cause one
        // resend. A false value means the request is really finished.
        if (!m_bResend.exchange(false)) break;
        // The callback supplied credentials: send the same request again with them.
        DoResetEvent(*m_hRequestComplete);
        // A 407 comes from the proxy, other resends from the server. Only the matching pair is
        // replaced, so a request that meets both demands in turn carries both sets of credentials.
        if (m_dwReplyStatus == 407) {
            m_connection->spec.proxyUserName = m_strResendUser;
            m_connection->spec.proxyPassword = m_strResendPassword;
        } else {
            m_connection->spec.userName = m_strResendUser;
            m_connection->spec.password = m_strResendPassword;
        }
        StartTransfer();
    }
    status = m_dwStatusCode;
    return 1;
}

int CKvoHttp::WaitForPendingRead(CBinData& data, unsigned long milliseconds) {
    // Only the body of a 200 reply is collected; a 404, for instance, returns 1 at once with
    // nothing appended. That is also the answer while a request is pending, so
    // WaitForPendingRequest must have returned 1 first.
    if (m_bPending || m_dwStatusCode != 200 || !m_connection || !m_connection->request) return 1;
    // Refers into m_connection, so nothing may reset or rebuild m_connection while this loop runs.
    plat::net::Request& request = *m_connection->request;
    try {
        for (;;) {
            // m_bReading says that a query is still unanswered. A fresh query resets the event
            // beforehand, so that the answer cannot be erased. After a time-out the flag is still
            // 1, and the next call goes straight to waiting, keeping a signal that came in
            // between.
            if (!m_bReading) {
                VXLogPPDebug("DoResetEvent(m_hReceivedData)");
                // The time-out applies to each wait separately, so a long reply arriving in pieces
                // may take longer than milliseconds in total.
                DoResetEvent(*m_hReceivedData);
            } else if (!m_hReceivedData->Wait(milliseconds)) {
                VXLogPPDebug("m_hReceivedData timeout");
                return 0;
            }
            std::size_t available = 0;
            unsigned long error = 0;
            std::string detail;
            switch (request.queryAvailable(available, error, detail)) {
                case plat::net::Request::Availability::Pending:
                    VXLogPPDebugF("InternetQueryDataAvailable error %lu", kErrorIoPending);
                    PostStatus(0, "Downloading data...\n");
                    // From here until the flag is cleared, OnRequestComplete treats a completion
                    // as news for the reader and leaves the recorded status alone.
                    m_bReading = 1;
                    continue;
                case plat::net::Request::Availability::Failed:
                    // The reply broke off: what has been read is not the whole reply.
                    DoSetEvent(*m_hReceivedData);
                    PostStatus(0, "Download request timed out.\n");
                    m_bReading = 0;
                    // Kept for the caller, since -1 alone doesn't tell the cause; GetLastError and
                    // GetLastErrorDetail return these two values.
                    m_dwLastError = error;
                    m_strLastErrorDetail = detail;
                    VXLogPPErrorF("Download request timed out: %lu %s", error, detail.c_str());
                    return -1;
                case plat::net::Request::Availability::End:
                    VXLogPPDebug("dwBytes == 0");
                    PostStatus(0, "Download complete.\n");
                    return 1;
                case plat::net::Request::Availability::Bytes:
                    break;
            }
            VXLogPPDebugF("dwBytes == %zu", available);
            DoSetEvent(*m_hReceivedData);
            // The query has been answered, so the next pass resets the event and asks afresh.
            m_bReading = 0;
            PostStatus(0, "Downloaded %lu bytes.\n", static_cast<unsigned long>(available));
            std::vector<std::uint8_t> buffer(available);
            VXLogPPDebug("Reading Internet File...");
            const std::size_t read = request.read(buffer.data(), buffer.size());
            PostStatus(0, "Read %lu bytes.\n", static_cast<unsigned long>(read));
            VXLogPPDebugF("Bytes qr: %zu : %zu", available, read);
            // Appends the count actually read, which may be smaller than the count announced.
            // Bytes appended in earlier passes are not taken back when a later step fails, so -1
            // can leave a partial reply in data.
            if (!data.AppendBytes(buffer.data(), static_cast<int>(read))) {
                VXLogPPError("Unable to allocate");
                return -1;
            }
        }
    } catch (const std::exception& e) {
        VXLogPPError((std::string("STD Exception caught!: ") + e.what()).c_str());
    } catch (...) {
        VXLogPPError("Unhandled Exception caught!");
    }
    return -1;
}

int CKvoHttp::CancelRequest() {
    VXLogPPDebug("\nCKvoHttp::CancelRequest( )\n");
    // Stopping the transfer first guarantees that no callback arrives for it afterwards.
    m_connection.reset();
    // The exchange lets just one party finish a request. If completion cleared the flag first, its
    // recorded error stays; otherwise the request counts as cancelled, and the event releases a
    // thread blocked in WaitForPendingRequest.
    if (m_bPending.exchange(0)) {
        m_dwLastError = kErrorCancelled;
        m_strLastErrorDetail.clear();
        DoSetEvent(*m_hRequestComplete);
    }
    m_bReading = 0;
    return 1;
}

std::string CKvoHttp::GetHttpStatusText(unsigned long code) const {
    // Code 0 is what WaitForPendingRequest stores after a failure below HTTP, so the last error
    // supplies the text. With 12007 recorded, the result is "The server name could not be
    // resolved." With no error recorded, 0 falls through to the unknown text.
    if (code == 0 && m_dwLastError != 0) {
        std::string text = GetInternetErrorText(m_dwLastError);
        // A refused certificate or handshake carries its own explanation, which the user needs.
        if (plat::net::isSecureChannelError(m_dwLastError) && !m_strLastErrorDetail.empty()) {
            text += " (" + m_strLastErrorDetail + ")";
        }
        return text;
    }
    const char* text = findText(kHttpStatusTexts, std::size(kHttpStatusTexts), code);
    return text ? text : "Unknown http error.";
}

std::string CKvoHttp::GetInternetErrorText(unsigned long code) {
    const char* text = findText(kInternetErrorTexts, std::size(kInternetErrorTexts), code);
    return text ? text : "The connection is busy or has timed out. Please try again.";
}

int CKvoHttp::CloseHandles() {
    // The transfer goes first, as its handler still uses m_pCallBack. Neither m_bPending nor the
    // events change here, so a pending request has to be cancelled beforehand, as the destructor
    // does.
    m_connection.reset();
    m_session.reset();
    m_pCallBack = nullptr;
    return 1;
}

void CKvoHttp::StatusCallBack(unsigned long status, const void* information, unsigned long) {
    // The pointer is read as text only in the cases that print it; for STATUS_REQUEST_COMPLETE it
    // points to a structure. The length is ignored, so texts must end in a null character.
    const char* text = information ? static_cast<const char*>(information) : "";
    switch (status) {
        case STATUS_RESOLVING_NAME:
            PostStatus(0, "Resolving name: %s\n", text);
            break;
        case STATUS_NAME_RESOLVED:
            PostStatus(0, "Name resolved: %s\n", text);
            break;
        case STATUS_CONNECTING_TO_SERVER:
            PostStatus(0, "Connecting to server: %s\n", text);
            break;
        case STATUS_CONNECTED_TO_SERVER:
            PostStatus(0, "Connected to server: %s\n", text);
            break;
        case STATUS_SENDING_REQUEST:
            PostStatus(0, "Sending request...\n");
            break;
        case STATUS_REQUEST_SENT:
            PostStatus(0, "Request sent\n");
            break;
        case STATUS_RECEIVING_RESPONSE:
            PostStatus(0, "Receiving response...\n");
            break;
        case STATUS_RESPONSE_RECEIVED:
            PostStatus(0, "Response received\n");
            break;
        case STATUS_CLOSING_CONNECTION:
            PostStatus(0, "Closing connection...\n");
            break;
        case STATUS_CONNECTION_CLOSED:
            PostStatus(0, "Connection closed\n");
            break;
        case STATUS_HANDLE_CREATED:
            VXLogPPDebug("Internet Handle created.\n");
            break;
        case STATUS_HANDLE_CLOSING:
            if (m_bPending.exchange(0)) {
                m_dwLastError = kErrorCancelled;
                DoSetEvent(*m_hRequestComplete);
            }
            break;
        case STATUS_REQUEST_COMPLETE:
            // Dereferenced without a check: this status requires a non-null SInternetAsyncResult
            // that lives until the call returns.
            OnRequestComplete(*static_cast<const SInternetAsyncResult*>(information));
            break;
        case STATUS_REDIRECT:
            PostStatus(0, "Redirected: %s\n", text);
            break;
        case STATUS_INTERMEDIATE_RESPONSE:
            VXLogPPDebug("Internet Intermediate response.\n");
            break;
        case STATUS_STATE_CHANGE:
            VXLogPPDebug("Internet Status State Change.\n");
            break;
        default:
            VXLogPPDebugF("Unknown: Status 0x%8.8lX Given", status);
            break;
    }
}

void CKvoHttp::OnRequestComplete(const SInternetAsyncResult& result) {
    // During a read the request has already been reported complete. This only wakes
    // WaitForPendingRead, whose next query finds out how the reply ended, and the 200 it depends
    // on is kept.
    if (m_bReading) {
        DoSetEvent(*m_hReceivedData);
        return;
    }
    // Cleared first so that a failed request reports 0 and not the status of the one before it.
    m_dwStatusCode = 0;
    m_dwLastError = result.dwError;
    if (result.dwError != 0) {
        CompletePending(("Request error: " + GetInternetErrorText(result.dwError) + "\n").c_str());
        return;
    }
    const unsigned long code = m_dwReplyStatus;
    m_dwStatusCode = code;
    if (code == 401 || code == 407) {
        // The callback is asked on this thread, then the pair is stored, the flag raised and the
        // event set, in that order: the woken thread reads the strings once it sees the flag.
        // m_bPending stays 1, so no other request can slip in. Another 401 asks again, until
        // GetCredentials returns false and the 401 becomes the final status.
        std::string user;
        std::string password;
        if (m_pCallBack && m_pCallBack->GetCredentials(user, password)) {
            m_strResendUser = std::move(user);
            m_strResendPassword = std::move(password);
            m_bResend = true;
            DoSetEvent(*m_hRequestComplete);  // wakes the waiting thread, which sends again
            return;
        }
    } else if (code != 200) {
        VXLogPPErrorF("Http request failed: %lu\n", code);
    }
    CompletePending("Request complete\n");
}

void CKvoHttp::CompletePending(const char* text) {
    // Only the call that clears the flag sets the event and reports finished as 1; if a cancel got
    // there first, the text goes out with 0. The event comes before OnStatus, so the waiting
    // thread may already be running while the callback is told.
    const bool clearedHere = m_bPending.exchange(0) != 0;
    if (clearedHere) DoSetEvent(*m_hRequestComplete);
    // Passed through "%s" so that a percent sign in the text is not taken as a format.
    PostStatus(clearedHere ? 1 : 0, "%s", text);
}

bool CKvoHttp::DoSetEvent(CEvent& event) {
    event.Set();
    return true;
}

bool CKvoHttp::DoResetEvent(CEvent& event) {
    event.Reset();
    return true;
}

// Calls OnStatus on whichever thread it runs: the transfer's for connection progress, the caller's
// for texts from WaitForPendingRead or a failed start. An implementation of OnStatus has to cope
// with both.
void CKvoHttp::PostStatus(int finished, const char* format, ...) {
    char text[kStatusTextRoom];
    va_list args;
    va_start(args, format);
    // Cuts longer texts to fit and still terminates them, so a long host name shortens the message
    // without overrunning the buffer.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    VXLogPPDebug(text);
    // The text lies on this stack frame, so a callback that wants to keep it must copy it. Without
    // a callback the text is only logged.
    if (m_pCallBack) m_pCallBack->OnStatus(text, finished);
}
