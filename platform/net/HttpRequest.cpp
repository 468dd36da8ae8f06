/*
 * Sends one HTTP or HTTPS request through a libcurl that is loaded at run time, and hands the
 * reply to the caller as events and buffered bytes. Starting a request binds the library, prepares
 * the curl handles on the caller's thread and then launches a worker, which drives the transfer
 * until it ends, stalls or is cancelled. Curl's callbacks run on that worker, turn progress into
 * events and append reply bytes to a buffer that the caller empties by querying and reading. One
 * lock guards the buffer and the end state, while an atomic flag carries cancellation to the
 * worker. The worker must be joined before the curl handles are released.
 */
#include "platform/net/HttpRequest.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/sys/OwnModule.h"

namespace plat::net {

namespace {

// libcurl is bound at run time, on the first request: it pulls in some forty libraries (TLS,
// Kerberos, LDAP, SSH, HTTP/2 ...) that a program which never goes online should not load.
constexpr const char* kCurlLibrary = "libcurl.so.4";

// The functions of libcurl that the requests use, typed by libcurl's own declarations.
struct Curl {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_version_info) version_info;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_wakeup) multi_wakeup;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_url) url;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
};

// Guards the library name, the function table and the bound flag below, and also serialises
// loading, so two first requests cannot initialise libcurl at the same time.
std::mutex g_curlLock;
std::string g_curlName = kCurlLibrary;
Curl g_curl;
bool g_curlBound = false;

// The target type is deduced from the table field, so the cast cannot drift from the declaration
// of that field. A false result stops the chain of bindings in boundCurl.
template <typename Function>
bool bindFunction(void* library, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(plat::sys::moduleSymbol(library, name, error));
    return function != nullptr;
}

// libcurl's functions, bound once and kept for the life of the process (the library is never
// unloaded); null with `error` saying why when libcurl is missing or lacks a function. A failed
// binding is tried again by the next request.
const Curl* boundCurl(std::string& error) {
    std::lock_guard guard(g_curlLock);
    if (g_curlBound) return &g_curl;
    void* library = ::dlopen(g_curlName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // dlerror describes the latest failure and may return null, which must not reach the
        // string concatenation.
        const char* reason = ::dlerror();
        error = "The network library " + g_curlName +
                " could not be loaded: " + (reason != nullptr ? reason : "unknown reason");
        return nullptr;
    }
    // The table is filled in a local copy and published only when every function was found and the
    // global initialisation succeeded, so a failed attempt leaves no half-filled table marked as
    // bound.
    Curl c{};
    std::string missing;
    // The && chain stops at the first function that cannot be bound, so `missing` speaks of that
    // one. A function added to the table needs its line here too, or its pointer stays null.
    const bool complete = bindFunction(library, "curl_global_init", c.global_init, missing) &&
                          bindFunction(library, "curl_version_info", c.version_info, missing) &&
                          bindFunction(library, "curl_easy_init", c.easy_init, missing) &&
                          bindFunction(library, "curl_easy_cleanup", c.easy_cleanup, missing) &&
                          bindFunction(library, "curl_easy_setopt", c.easy_setopt, missing) &&
                          bindFunction(library, "curl_easy_getinfo", c.easy_getinfo, missing) &&
                          bindFunction(library, "curl_easy_strerror", c.easy_strerror, missing) &&
                          bindFunction(library, "curl_multi_init", c.multi_init, missing) &&
                          bindFunction(library, "curl_multi_cleanup", c.multi_cleanup, missing) &&
                          bindFunction(library, "curl_multi_add_handle", c.multi_add_handle, missing) &&
                          bindFunction(library, "curl_multi_remove_handle", c.multi_remove_handle, missing) &&
                          bindFunction(library, "curl_multi_perform", c.multi_perform, missing) &&
                          bindFunction(library, "curl_multi_poll", c.multi_poll, missing) &&
                          bindFunction(library, "curl_multi_wakeup", c.multi_wakeup, missing) &&
                          bindFunction(library, "curl_multi_info_read", c.multi_info_read, missing) &&
                          bindFunction(library, "curl_url", c.url, missing) &&
                          bindFunction(library, "curl_url_set", c.url_set, missing) &&
                          bindFunction(library, "curl_url_cleanup", c.url_cleanup, missing) &&
                          bindFunction(library, "curl_slist_append", c.slist_append, missing) &&
                          bindFunction(library, "curl_slist_free_all", c.slist_free_all, missing);
    if (!complete) {
        error = "The network library " + g_curlName + " is not usable: " + missing;
        return nullptr;
    }
    if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = "The network library " + g_curlName + " could not be initialised";
        return nullptr;
    }
    g_curl = c;
    g_curlBound = true;
    return &g_curl;
}

// Results of the certificate check that OpenSSL reports (X509_V_ERR_*). curl's own host-name
// check leaves 0 or the unspecified error 1 behind.
constexpr long kVerifyUnspecified = 1;
constexpr long kVerifyCertNotYetValid = 9;
constexpr long kVerifyCertHasExpired = 10;
constexpr long kVerifyHostnameMismatch = 62;
constexpr long kVerifyIpAddressMismatch = 64;

// The buffer has the size of the longest IPv6 text, which also covers IPv4. An address of another
// family gives an empty text.
std::string addressText(const struct sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    } else if (address->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    }
    return text;
}

// The curl failure as one of our error numbers. A failed peer verification is told apart by
// the certificate check's own result: curl checks the host name itself after the chain has
// verified, so a chain result without a specific error means the name did not match.
unsigned long errorFor(CURLcode code, long verifyResult) {
    switch (code) {
        case CURLE_OK:
            return 0;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return kErrInvalidUrl;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return kErrNameNotResolved;
        case CURLE_COULDNT_CONNECT:
            return kErrCannotConnect;
        case CURLE_OPERATION_TIMEDOUT:
            return kErrTimeout;
        case CURLE_ABORTED_BY_CALLBACK:
            return kErrCancelled;
        case CURLE_PEER_FAILED_VERIFICATION:
            // A certificate outside its validity period is singled out first, whether it has
            // expired or is not valid yet.
            if (verifyResult == kVerifyCertHasExpired || verifyResult == kVerifyCertNotYetValid) {
                return kErrCertDateInvalid;
            }
            if (verifyResult == 0 || verifyResult == kVerifyUnspecified ||
                verifyResult == kVerifyHostnameMismatch || verifyResult == kVerifyIpAddressMismatch) {
                return kErrCertNameInvalid;
            }
            // What remains is a chain that does not lead to a trusted authority, for instance a
            // self-signed certificate that was not added as an extra authority.
            return kErrCertAuthorityInvalid;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_USE_SSL_FAILED:
            return kErrSecureFailure;
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
            return kErrConnectionAborted;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
            return kErrConnectionReset;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return kErrInvalidServerResponse;
        default:
            return kErrInternal;
    }
}

}  // namespace

// Covers the numbers that errorFor gives for a failed peer verification and for the group of SSL
// failures. A new secure-channel number has to be added here as well.
bool isSecureChannelError(unsigned long error) {
    return error == kErrCertDateInvalid || error == kErrCertNameInvalid ||
           error == kErrCertAuthorityInvalid || error == kErrSecureFailure;
}

// The handles are prepared by the thread that calls start and then belong to the worker. While the
// worker runs, the one curl call made from another thread is multi_wakeup, which libcurl allows.
struct Request::Impl {
    SessionOptions session;
    RequestSpec spec;
    // Curl is given a pointer into this string and makes no copy, so it must stay unchanged until
    // the easy handle is gone.
    std::string body;
    Listener listener;

    const Curl* api = nullptr;  // null when libcurl could not be bound
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    CURLU* url = nullptr;
    curl_slist* headerList = nullptr;
    // Curl writes its message here for as long as the easy handle exists, so the buffer lives
    // beside the handle.
    char errorBuffer[CURL_ERROR_SIZE] = "";
    std::thread worker;
    // Set by stop and not cleared again. It ends the worker's loop, silences the listener and
    // makes later queries answer kErrCancelled once the buffer is empty.
    std::atomic<bool> abort{false};
    bool started = false;

    // Worker thread only.
    bool sawFirstHeader = false;
    // Curl's download counter covers the body alone, so header bytes are counted here for the
    // stall check.
    curl_off_t headerBytes = 0;

    // Written by the worker thread, read by the caller: guarded by `lock`.
    std::mutex lock;
    std::string received;  // reply bytes not yet taken by read()
    bool headersDone = false;
    bool finished = false;
    // Valid once `finished` is set; 0 then means the reply ended well.
    unsigned long finishError = 0;
    std::string finishDetail;
    bool readerWaiting = false;  // a queryAvailable answered Pending
    // Atomic, so that statusCode can read it without taking the lock.
    std::atomic<long> status{0};

    // The worker must have ended before a handle it uses is freed. The easy handle leaves the
    // multi handle before either is cleaned up, and the URL and header list go last because the
    // easy handle refers to them. Each handle is tested because setUp may have stopped halfway;
    // the list may be null, which curl accepts.
    ~Impl() {
        stop();
        if (!api) return;
        if (multi && easy) api->multi_remove_handle(multi, easy);
        if (easy) api->easy_cleanup(easy);
        if (multi) api->multi_cleanup(multi);
        if (url) api->url_cleanup(url);
        api->slist_free_all(headerList);
    }

    // The flag is set before the wakeup, so the worker sees it as soon as its poll returns instead
    // of after the rest of the poll interval. A second call finds no joinable thread and returns.
    // Called on the worker itself it would try to join its own thread, which is why a listener may
    // not cancel.
    void stop() {
        abort = true;
        if (api && multi) api->multi_wakeup(multi);
        if (worker.joinable()) worker.join();
    }

    void emit(Event event, std::string text = {}, unsigned long error = 0, std::string detail = {}) {
        emitInfo(EventInfo{event, std::move(text), error, std::move(detail)});
    }
    void emitInfo(EventInfo info) {
        // An event already past this test can still reach the listener while stop runs, but stop
        // joins the worker, so nothing arrives after stop has returned.
        if (!abort) listener(info);
    }

    bool buildUrl() {
        url = api->url();
        if (!url) return false;
        // A path without a leading slash gets one, and an empty path becomes "/".
        std::string path = spec.path.empty() || spec.path[0] != '/' ? "/" + spec.path : spec.path;
        std::string query;
        // The query is a separate part of curl's URL, so the text is split at the first question
        // mark: "/a?b=1" gives path "/a" and query "b=1". Further question marks stay in the
        // query.
        if (auto mark = path.find('?'); mark != std::string::npos) {
            query = path.substr(mark + 1);
            path.erase(mark);
        }
        const unsigned port = spec.port ? spec.port : (spec.secure ? 443 : 80);
        // Setting the parts one by one rejects a host that would smuggle in a path or user.
        return api->url_set(url, CURLUPART_SCHEME, spec.secure ? "https" : "http", 0) == CURLUE_OK &&
               api->url_set(url, CURLUPART_HOST, spec.host.c_str(), 0) == CURLUE_OK &&
               api->url_set(url, CURLUPART_PORT, std::to_string(port).c_str(), 0) == CURLUE_OK &&
               api->url_set(url, CURLUPART_PATH, path.c_str(), 0) == CURLUE_OK &&
               (query.empty() || api->url_set(url, CURLUPART_QUERY, query.c_str(), 0) == CURLUE_OK);
    }

    // Runs before the worker exists, so it needs no lock. On false the handles made so far stay in
    // their fields for the destructor to release.
    bool setUp() {
        easy = api->easy_init();
        multi = api->multi_init();
        if (!easy || !multi || spec.host.empty() || !buildUrl()) return false;

        // The easy handle reads the URL from this object, which therefore has to outlive the
        // transfer.
        api->easy_setopt(easy, CURLOPT_CURLU, url);
        // Restricts the handle to the two schemes that buildUrl can produce.
        api->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        api->easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        api->easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        // Without this curl may use signals for its timeouts, which does not go together with
        // transfers on worker threads.
        api->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // A redirect is handed to the caller as an ordinary response, so a 302 shows up as the
        // status code and no second request is made.
        api->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        if (!session.userAgent.empty()) api->easy_setopt(easy, CURLOPT_USERAGENT, session.userAgent.c_str());

        // Chain and host name are always verified; a test or a site may add its own authority.
        api->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        // The value 2 demands that the certificate matches the host name; the chain check alone
        // would accept a trusted certificate issued for another host.
        api->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!session.extraCaFile.empty()) {
            // This file takes the place of curl's default bundle file, so the certificate
            // directory that libcurl was built with, if it has one, is named explicitly beside it.
            api->easy_setopt(easy, CURLOPT_CAINFO, session.extraCaFile.c_str());
            const curl_version_info_data* info = api->version_info(CURLVERSION_NOW);
            if (info && info->capath) api->easy_setopt(easy, CURLOPT_CAPATH, info->capath);
        }

        switch (session.proxy.mode) {
            case ProxySetting::Mode::System:
                break;  // curl reads the proxy variables of the environment
            case ProxySetting::Mode::Named:
                api->easy_setopt(easy, CURLOPT_PROXY, session.proxy.server.c_str());
                break;
            case ProxySetting::Mode::Direct:
                // With the option left unset curl would fall back to the environment's proxy
                // variables, so direct mode has to set it.
                api->easy_setopt(easy, CURLOPT_PROXY, "");
                break;
        }
        // Otherwise the proxy's reply to CONNECT would pass through onHeader, and its blank line
        // would be taken for the end of the real response's headers.
        api->easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        // The user name decides: when it is empty, no credentials are set, even if a password is
        // present.
        if (!spec.userName.empty()) {
            api->easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
            api->easy_setopt(easy, CURLOPT_USERNAME, spec.userName.c_str());
            api->easy_setopt(easy, CURLOPT_PASSWORD, spec.password.c_str());
        }
        if (!spec.proxyUserName.empty()) {
            api->easy_setopt(easy, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
            api->easy_setopt(easy, CURLOPT_PROXYUSERNAME, spec.proxyUserName.c_str());
            api->easy_setopt(easy, CURLOPT_PROXYPASSWORD, spec.proxyPassword.c_str());
        }

        // curl_easy_setopt takes variable arguments and reads a long here, so the unsigned value
        // must be widened explicitly. A value of 0 selects curl's own default timeout.
        api->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(session.connectTimeoutMs));

        // Only the caller's headers: curl's own Accept, Content-Type and Expect are removed.
        for (const char* line : {"Accept:", "Content-Type:", "Expect:"}) {
            headerList = api->slist_append(headerList, line);
        }
        for (const std::string& line : spec.headers) headerList = api->slist_append(headerList, line.c_str());
        // Curl keeps a pointer to the list rather than a copy, so the list is freed only after the
        // easy handle.
        api->easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);

        if (spec.verb == "POST") {
            api->easy_setopt(easy, CURLOPT_POST, 1L);
        } else {
            api->easy_setopt(easy, CURLOPT_CUSTOMREQUEST, spec.verb.c_str());
        }
        // A POST sets its body even when it is empty; otherwise curl would ask its read callback
        // for the data. For another verb the body option would make the request a POST, but the
        // custom verb set above replaces the method word. The size is given explicitly, so a body
        // may contain zero bytes.
        if (spec.verb == "POST" || !body.empty()) {
            api->easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
            api->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        }

        api->easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Impl::onOpenSocket);
        // The callbacks are static because curl calls plain C functions; each gets this object
        // back as its data pointer. The object sits on the heap and does not move.
        api->easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
        api->easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Impl::onConnected);
        api->easy_setopt(easy, CURLOPT_PREREQDATA, this);
        api->easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
        api->easy_setopt(easy, CURLOPT_HEADERDATA, this);
        api->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onBody);
        api->easy_setopt(easy, CURLOPT_WRITEDATA, this);
        return api->multi_add_handle(multi, easy) == CURLM_OK;
    }

    // Curl calls this for each address it tries, so a host with several addresses may report these
    // two events more than once. Through a proxy the address is the proxy's. A failed socket call
    // returns -1, which is curl's own value for a bad socket.
    static curl_socket_t onOpenSocket(void* self, curlsocktype, struct curl_sockaddr* address) {
        auto* impl = static_cast<Impl*>(self);
        const std::string text = addressText(&address->addr);
        impl->emit(Event::NameResolved, text);
        impl->emit(Event::ConnectingToServer, text);
        return socket(address->family, address->socktype, address->protocol);
    }

    // Curl calls this once the connection, including any TLS handshake, is ready and just before
    // it sends the request. Any result other than CURL_PREREQFUNC_OK would abort the transfer.
    static int onConnected(void* self, char* primaryIp, char*, int, int) {
        auto* impl = static_cast<Impl*>(self);
        impl->emit(Event::ConnectedToServer, primaryIp ? primaryIp : "");
        impl->emit(Event::SendingRequest);
        return CURL_PREREQFUNC_OK;
    }

    // Curl delivers one complete header line per call, the status line and the closing blank line
    // included. Returning anything but the full length would make curl abort the transfer.
    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto* impl = static_cast<Impl*>(self);
        const size_t length = size * count;
        impl->headerBytes += static_cast<curl_off_t>(length);
        // The first line of a reply, even of an interim one, shows that the request has gone out,
        // so both events are reported here, once.
        if (!impl->sawFirstHeader) {
            impl->sawFirstHeader = true;
            impl->emit(Event::RequestSent);
            impl->emit(Event::ReceivingResponse);
        }
        const bool blankLine = (length == 2 && data[0] == '\r') || (length == 1 && data[0] == '\n');
        if (blankLine) {
            long code = 0;
            impl->api->easy_getinfo(impl->easy, CURLINFO_RESPONSE_CODE, &code);
            // An interim response (100 Continue and the like) is followed by the real one.
            if (code >= 200 || code < 100) {
                // Stored before the RequestComplete event, so whoever reacts to that event reads
                // the final status.
                impl->status = code;
                {
                    std::lock_guard guard(impl->lock);
                    // Tells finish that RequestComplete is reported from here, so that it is not
                    // sent a second time.
                    impl->headersDone = true;
                }
                impl->emit(Event::ResponseReceived);
                EventInfo info;
                info.event = Event::RequestComplete;
                info.statusCode = code;
                impl->emitInfo(std::move(info));
            }
        }
        return length;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        auto* impl = static_cast<Impl*>(self);
        const size_t length = size * count;
        bool wake = false;
        {
            // The lock is released before the listener is called. A listener may take locks of its
            // own, and holding ours meanwhile could deadlock with a thread that holds those and
            // queries the request.
            std::lock_guard guard(impl->lock);
            impl->received.append(data, length);
            // The event is sent only when a query has answered Pending. A reader that is not
            // waiting finds the bytes at its next query, and clearing the flag gives one event per
            // Pending answer.
            wake = impl->readerWaiting;
            impl->readerWaiting = false;
        }
        if (wake) impl->emit(Event::DataAvailable);
        return length;
    }

    // Bytes moved so far in either direction; a change means the transfer is alive.
    curl_off_t bytesMoved() {
        curl_off_t up = 0;
        curl_off_t down = 0;
        api->easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &up);
        api->easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &down);
        return up + down + headerBytes;
    }

    // Alternates between letting curl work without blocking and waiting for socket activity. There
    // are three ways out: curl reports the end, the stall limit passes, or stop sets the flag.
    void run() {
        using Clock = std::chrono::steady_clock;
        const auto stallLimit = std::chrono::milliseconds(session.stallTimeoutMs);
        CURLcode result = CURLE_OK;
        bool done = false;
        bool stalled = false;
        // No real count is negative, so the first pass records a change and starts the stall
        // clock.
        curl_off_t lastMoved = -1;
        auto lastChange = Clock::now();
        emit(Event::ResolvingName, spec.host);
        while (!abort && !done) {
            int running = 0;
            api->multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* message = api->multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    result = message->data.result;
                    done = true;
                }
            }
            // Tested before the stall check, so a transfer that has just ended is not reported as
            // stalled.
            if (done || abort) break;
            // curl's own speed check does not cover a server that accepts the request and then
            // stays silent, so the stall time is watched here.
            if (const curl_off_t moved = bytesMoved(); moved != lastMoved) {
                lastMoved = moved;
                // The clock also runs while the host is being resolved and connected, when the
                // counters stand still, so a stall limit shorter than the connect timeout ends the
                // attempt first.
                lastChange = Clock::now();
            } else if (Clock::now() - lastChange >= stallLimit) {
                stalled = true;
                break;
            }
            // Waits at most 100 ms, so the stall check runs even on a silent connection: a limit
            // of 1000 ms is noticed at roughly 1000 to 1100 ms. The wakeup from stop ends the wait
            // early.
            api->multi_poll(multi, nullptr, 0, 100, nullptr);
        }
        // A cancelled transfer records no end state; queryAvailable derives its answer from the
        // flag instead.
        if (abort) return;
        if (stalled) {
            finish(CURLE_OPERATION_TIMEDOUT,
                   "No data moved for " + std::to_string(session.stallTimeoutMs) + " ms");
        } else {
            finish(result, {});
        }
    }

    // Runs on the worker when no function table exists, so it must not touch curl. The state is
    // stored before the event, so a caller that reacts to the event already finds the failure.
    void failUnavailable(const std::string& reason) {
        {
            std::lock_guard guard(lock);
            finished = true;
            finishError = kErrInternal;
            finishDetail = reason;
        }
        emit(Event::RequestComplete, {}, kErrInternal, reason);
    }

    void finish(CURLcode result, std::string detail) {
        long verifyResult = 0;
        api->easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
        const unsigned long error = errorFor(result, verifyResult);
        // The detail passed by run wins, then curl's message for this transfer, then the general
        // text for the code.
        if (error && detail.empty()) detail = errorBuffer[0] ? errorBuffer : api->easy_strerror(result);

        bool hadHeaders = false;
        bool wake = false;
        {
            // The end state and the waiting flag change under one lock. A concurrent query either
            // sees the finished request or has set the flag in time to be woken, so no wakeup is
            // lost.
            std::lock_guard guard(lock);
            hadHeaders = headersDone;
            finished = true;
            finishError = error;
            finishDetail = detail;
            wake = readerWaiting;
            readerWaiting = false;
        }
        // Once the headers have arrived, RequestComplete has been reported without error, and a
        // later failure reaches the caller through queryAvailable.
        if (!hadHeaders) {
            // The request failed before a response; a clean end without any is no response either.
            const unsigned long failure = error ? error : kErrInvalidServerResponse;
            emit(Event::RequestComplete, {}, failure, error ? detail : "The server sent no response.");
        } else if (wake) {
            emit(Event::DataAvailable);
        }
        emit(Event::ClosingConnection);
        emit(Event::ConnectionClosed);
    }
};

Request::Request(const SessionOptions& session, const RequestSpec& spec) : m_impl(std::make_unique<Impl>()) {
    m_impl->session = session;
    m_impl->spec = spec;
}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
// Impl's destructor does the cancelling.
Request::~Request() = default;

bool Request::start(std::string body, Listener listener) {
    if (m_impl->started || !listener) return false;
    std::string unavailable;
    m_impl->api = boundCurl(unavailable);
    // The body and the listener must be in place before setUp, which hands curl a pointer into the
    // body, and before the worker, which calls the listener.
    m_impl->body = std::move(body);
    m_impl->listener = std::move(listener);
    if (!m_impl->api) {
        // Without the network library the request fails as any request that cannot reach its
        // server does: on the worker, with the reason as the error's own words.
        m_impl->started = true;
        m_impl->worker =
            std::thread([impl = m_impl.get(), unavailable] { impl->failUnavailable(unavailable); });
        return true;
    }
    // A request that cannot be set up, for instance one with an empty host, is refused here
    // without a worker or any event.
    if (!m_impl->setUp()) return false;
    m_impl->started = true;
    m_impl->worker = std::thread([impl = m_impl.get()] { impl->run(); });
    return true;
}

void setCurlLibraryForTesting(const std::string& name) {
    std::lock_guard guard(g_curlLock);
    g_curlName = name.empty() ? kCurlLibrary : name;
    // Clearing the flag makes the next boundCurl load by the new name instead of returning the
    // table it has kept.
    g_curlBound = false;
}

void Request::cancel() {
    m_impl->stop();
}

long Request::statusCode() const {
    return m_impl->status;
}

// The order of the tests matters: buffered bytes come first, so a reply that broke off or was
// cancelled still yields what had arrived before the failure is told. With 13 bytes received and
// then a cut, the answers are Bytes with count 13 and, after the read, Failed. `error` and
// `detail` are written only for Failed.
Request::Availability Request::queryAvailable(std::size_t& count, unsigned long& error, std::string& detail) {
    std::lock_guard guard(m_impl->lock);
    count = 0;
    if (!m_impl->received.empty()) {
        count = m_impl->received.size();
        return Availability::Bytes;
    }
    if (m_impl->finished) {
        if (m_impl->finishError == 0) return Availability::End;
        error = m_impl->finishError;
        detail = m_impl->finishDetail;
        return Availability::Failed;
    }
    if (!m_impl->started || m_impl->abort) {
        error = kErrCancelled;
        detail.clear();
        return Availability::Failed;
    }
    // Set under the same lock as the tests above, so bytes that arrive right afterwards find the
    // flag and send the event. There is one flag, which suits a single reader at a time.
    m_impl->readerWaiting = true;
    return Availability::Pending;
}

// Does not wait, and returns 0 when nothing is buffered. With 10 bytes buffered and a size of 4 it
// takes the first 4 and leaves 6 for the next call.
std::size_t Request::read(void* buffer, std::size_t size) {
    std::lock_guard guard(m_impl->lock);
    const std::size_t taken = std::min(size, m_impl->received.size());
    std::memcpy(buffer, m_impl->received.data(), taken);
    m_impl->received.erase(0, taken);
    return taken;
}

}  // namespace plat::net
