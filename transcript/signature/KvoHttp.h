#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class CBinData;

// What a caller of CKvoHttp may supply: progress texts and credentials. Both are called on
// the transfer's own thread.
class CKvoHttpCallBack {
public:
    virtual ~CKvoHttpCallBack() = default;
    // Every status text; `finished` is 1 when the request has just completed.
    virtual void OnStatus(const char* text, int finished) = 0;
    // Credentials for a 401 (server) or 407 (proxy) reply; false when there are none.
    virtual bool GetCredentials(std::string& userName, std::string& password) = 0;
};

// The asynchronous result that accompanies a request-complete status.
struct SInternetAsyncResult {
    std::uintptr_t dwResult = 0;
    unsigned long dwError = 0;
};

// Sends one form-encoded HTTP request at a time and collects the reply. The transfer runs on
// its own thread, which reports through StatusCallBack; that callback only records the outcome
// and sets one of two manual-reset events, which the caller's thread waits for with time-outs
// of its own choosing. Calling order: Register once; per request BuildRequest, SendRequest,
// WaitForPendingRequest until it returns 1, WaitForPendingRead until it returns 1 or -1.
class CKvoHttp {
public:
    // Status numbers of StatusCallBack.
    enum : unsigned long {
        STATUS_RESOLVING_NAME = 10,
        STATUS_NAME_RESOLVED = 11,
        STATUS_CONNECTING_TO_SERVER = 20,
        STATUS_CONNECTED_TO_SERVER = 21,
        STATUS_SENDING_REQUEST = 30,
        STATUS_REQUEST_SENT = 31,
        STATUS_RECEIVING_RESPONSE = 40,
        STATUS_RESPONSE_RECEIVED = 41,
        STATUS_CLOSING_CONNECTION = 50,
        STATUS_CONNECTION_CLOSED = 51,
        STATUS_HANDLE_CREATED = 60,
        STATUS_HANDLE_CLOSING = 70,
        STATUS_REQUEST_COMPLETE = 100,
        STATUS_REDIRECT = 110,
        STATUS_INTERMEDIATE_RESPONSE = 120,
        STATUS_STATE_CHANGE = 200,
    };
    static constexpr unsigned long kErrorCancelled = 12017;

    // A manual-reset event (defined in the .cpp).
    class CEvent;

    CKvoHttp();
    virtual ~CKvoHttp();
    CKvoHttp(const CKvoHttp&) = delete;
    CKvoHttp& operator=(const CKvoHttp&) = delete;

    // A PEM file of authorities trusted besides the system's, for the next Register.
    void SetExtraCaFile(const std::string& path) { m_strExtraCaFile = path; }

    // 1 = ready; 0 while a request is pending.
    int Register(const char* agent, CKvoHttpCallBack* callback);
    // `server` may end in ":port"; otherwise 443 when secure, else 80. 1 = built.
    int BuildRequest(const char* server, const char* object, int secure, const char* verb);
    // 1 = sent; 0 while a request is pending or reply data is being queried.
    int SendRequest(const char* body);
    // 0 on time-out; otherwise stores the HTTP status code (0 after a failure below HTTP) and
    // returns 1.
    int WaitForPendingRequest(unsigned long& status, unsigned long milliseconds);
    // Appends reply bytes: 1 when the reply has been read to its end (or there is nothing to
    // read), 0 when waiting for more timed out (call again to go on), -1 when the reply broke
    // off; the last error then says why.
    int WaitForPendingRead(CBinData& data, unsigned long milliseconds);
    // Always 1.
    int CancelRequest();
    std::string GetHttpStatusText(unsigned long code) const;
    static std::string GetInternetErrorText(unsigned long code);
    // Always 1.
    int CloseHandles();

    // The per-request handler: `information` is a text for the name and connection statuses and
    // an SInternetAsyncResult for STATUS_REQUEST_COMPLETE.
    void StatusCallBack(unsigned long status, const void* information, unsigned long length);

    bool DoSetEvent(CEvent& event);
    bool DoResetEvent(CEvent& event);
    void PostStatus(int finished, const char* format, ...) __attribute__((format(printf, 3, 4)));

    unsigned long GetStatusCode() const { return m_dwStatusCode; }
    unsigned long GetLastError() const { return m_dwLastError; }
    // The network library's own explanation of the last error; empty when it gave none.
    const std::string& GetLastErrorDetail() const { return m_strLastErrorDetail; }

private:
    struct Session;
    void StartTransfer();
    void OnRequestComplete(const SInternetAsyncResult& result);
    void CompletePending(const char* text);

    std::unique_ptr<Session> m_session;  // the registration: agent and proxy
    struct Connection;
    std::unique_ptr<Connection> m_connection;  // the built request and its transfer
    std::atomic<unsigned long> m_dwStatusCode{0};
    std::atomic<unsigned long> m_dwLastError{0};
    std::atomic<int> m_bReading{0};
    std::atomic<int> m_bPending{0};
    std::unique_ptr<CEvent> m_hRequestComplete;
    std::unique_ptr<CEvent> m_hReceivedData;
    std::string m_strBody;
    CKvoHttpCallBack* m_pCallBack = nullptr;
    std::string m_strExtraCaFile;
    std::string m_strLastErrorDetail;
    // The status code of the reply that just completed, handed from the transfer's thread.
    std::atomic<unsigned long> m_dwReplyStatus{0};
    // Credentials supplied for a 401 or 407 reply; the waiting thread sends the request again.
    std::atomic<bool> m_bResend{false};
    std::string m_strResendUser;
    std::string m_strResendPassword;
};
