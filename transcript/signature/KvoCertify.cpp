/*
 * Asks a web service whether a transcript signature is valid and turns its tagged-text answer into
 * a result or an error text. StartValidate builds the object path and form body through virtual
 * methods, so a derived class can change the query and the middle fields while the shared first
 * and last fields stay the same. The reply gathers in m_replyData over repeated waits, and
 * GetValidateResult then checks the transfer, the HTTP status and the content in that order.
 * Register must run first, because it stores the server and path that the later steps use.
 */
#include "transcript/signature/KvoCertify.h"

#include <cstdlib>

#include "devkit/VXLogger.h"
#include "platform/sys/LastError.h"
#include "platform/text/CharClass.h"
#include "transcript/auxdata/TxOleDate.h"

namespace {

constexpr unsigned long kInfinite = 0xFFFFFFFF;

// The content of the first <tag> ... first </tag>; false when either is missing or nothing
// lies between them.
bool FindElement(const std::string& text, const char* tag, std::string& content) {
    // Tags must match exactly, including case, and cannot carry attributes. In "<Code>12</Code>"
    // the content starts at 6 and the closing tag is at 8, so "12" is returned. On failure
    // `content` keeps its old value, so callers must clear it or supply a default.
    const std::string open = std::string("<") + tag + ">";
    const std::string close = std::string("</") + tag + ">";
    const std::size_t openAt = text.find(open);
    const std::size_t closeAt = text.find(close);
    if (openAt == std::string::npos || closeAt == std::string::npos) return false;
    const std::size_t start = openAt + open.size();
    if (closeAt <= start) return false;
    content = text.substr(start, closeAt - start);
    return true;
}

}  // namespace

CKvoCertify::CKvoCertify() = default;
CKvoCertify::~CKvoCertify() = default;

const char* CKvoCertify::GetValidateQuery() const {
    return "?ValidateHash";
}

// Goes with the form body inherited from CKvoCertifyX; CKvoCertifyX by itself keeps the base
// query.
const char* CKvoCertifyWithRange::GetValidateQuery() const {
    return "?ValidateHash3";
}

std::string CKvoCertify::EscapeFormValue(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // Plain char may be signed. Without the cast a byte such as 0xE9 could turn negative and
        // index outside kHex; with it, the digits are 14 and 9, giving "%E9".
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' || byte == '.' ||
                           byte == '_';
        if (plain) {
            escaped += c;
        } else {
            // A blank is written as %20 rather than '+': both decode to a blank as a form value,
            // and %20 also survives a plain URL decoder.
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        }
    }
    return escaped;
}

// `name` is written unescaped and must bring its own separator and equals sign, as in "&Signer=".
void CKvoCertify::AppendText(const char* name, const std::string& value) {
    m_strFormBody += name;
    if (!value.empty()) m_strFormBody += EscapeFormValue(value);
}

void CKvoCertify::AppendNumber(const char* name, std::uint32_t value) {
    m_strFormBody += name;
    m_strFormBody += std::to_string(value);
}

// Writes two digits per byte, high half first, so a 20-byte fingerprint becomes 40 characters. Hex
// digits need no escaping.
void CKvoCertify::AppendHex(const char* name, const std::vector<std::uint8_t>& bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    m_strFormBody += name;
    for (const std::uint8_t byte : bytes) {
        m_strFormBody += kHex[byte >> 4];
        m_strFormBody += kHex[byte & 0xF];
    }
}

void CKvoCertify::AppendGuid(const char* name, const GUID& guid) {
    // Room for the 36 characters of the GUID text and its terminating zero.
    char text[37];
    GuidToString(guid, text);
    m_strFormBody += name;
    m_strFormBody += text;
}

void CKvoCertify::AppendTimeStamp(const char* name, double timeStamp) {
    // Starts as an empty string, so the field has an empty value if formatting writes nothing. The
    // text goes through AppendText because blanks, slashes or colons in a date must be escaped.
    char text[31] = "";
    CTxOleDate(timeStamp).FormatDateTime(text);
    AppendText(name, text);
}

void CKvoCertify::BeginValidateRequest(const SValidateHashRequest& request) {
    // The virtual query lets a derived class select its own service call. The body is cleared
    // next, so building again does not append to an earlier request.
    m_strObjectPath = m_strAppPath + GetValidateQuery();
    m_strFormBody.clear();
    AppendNumber("?VendorID=", request.VendorID);
    AppendNumber("&AppID=", request.AppID);
    AppendText("&Signer=", request.Signer);
    AppendText("&FullName=", request.FullName);
    AppendText("&Locality=", request.Locality);
    AppendText("&VORDANum=", request.VORDANum);
    AppendText("&Recipient=", request.Recipient);
}

void CKvoCertify::EndValidateRequest(const SValidateHashRequest& request) {
    AppendTimeStamp("&TimeStamp=", request.TimeStamp);
    AppendHex("&Hash=", request.Hash);
    AppendHex("&Record=", request.Record);
}

void CKvoCertify::BuildValidateRequest(const SValidateHashRequest& request) {
    BeginValidateRequest(request);
    AppendNumber("&Pages=", request.Pages);
    AppendGuid("&Guid=", request.Guid);
    AppendText("&Title=", request.Title);
    EndValidateRequest(request);
}

// Sends the picture's position and fingerprint in place of the page count.
void CKvoCertifyX::BuildValidateRequest(const SValidateHashRequest& request) {
    BeginValidateRequest(request);
    AppendGuid("&Guid=", request.Guid);
    AppendText("&Title=", request.Title);
    // The positions are signed but sent as unsigned numbers, so -1 would go out as 4294967295.
    AppendNumber("&SignPage=", static_cast<std::uint32_t>(request.SignPage));
    AppendNumber("&SignLine=", static_cast<std::uint32_t>(request.SignLine));
    AppendNumber("&SignColumn=", static_cast<std::uint32_t>(request.SignColumn));
    // The picture's fingerprint is kept with its terminating zero, which is not sent.
    std::string imageHash(request.ImageHash.begin(), request.ImageHash.end());
    // Cuts at the first zero, wherever it stands; without this the zero would be sent as %00.
    if (const std::size_t zero = imageHash.find('\0'); zero != std::string::npos) imageHash.erase(zero);
    AppendText("&ImageHash=", imageHash);
    EndValidateRequest(request);
}

// Writes ErrorText only on failure, and GetValidateResult takes an empty one as success. The
// caller must therefore pass a result whose ErrorText is empty.
void CKvoCertify::ParseValidateReply(const char* text, SValidateHashResult& result) {
    const std::string reply = text ? text : "";
    std::string outer;
    // The error element is looked for first, so a reply holding both kinds is treated as an error.
    if (FindElement(reply, "KvoError", outer)) {
        std::string version;
        std::string errorText;
        std::string code;
        const bool hasVersion = FindElement(outer, "Version", version);
        const bool hasText = FindElement(outer, "Text", errorText);
        const bool hasCode = FindElement(outer, "Code", code);
        if (hasVersion && hasText && hasCode) {
            result.Version = version;
            result.ErrorText = errorText;
            // Text that does not start with a number gives code 0.
            result.ErrorCode = static_cast<std::int32_t>(std::strtol(code.c_str(), nullptr, 10));
        } else {
            result.Version = hasVersion ? version : "1.0";
            result.ErrorText = "Parse Error:  Invalid Data.";
        }
        return;
    }
    if (FindElement(reply, "KvoValidate", outer)) {
        std::string version;
        std::string signer;
        std::string returned;
        const bool hasVersion = FindElement(outer, "Version", version);
        // The default version is only for display: a reply without a version still fails the check
        // below.
        result.Version = hasVersion ? version : "1.0";
        if (FindElement(outer, "Return", returned) && FindElement(outer, "Signer", signer) && hasVersion) {
            // A refusal such as "Expired" gives "Validation Error:  Expired", and the signer's
            // data is still filled in below. The comparison with "OK" ignores case.
            if (!plat::text::equalNoCase(returned, "OK")) result.ErrorText = "Validation Error:  " + returned;
            result.Signer = signer;
            // These three are optional. FindElement leaves its output alone when an element is
            // missing, so old values must be cleared first.
            result.FullName.clear();
            result.Locality.clear();
            result.VORDANum.clear();
            FindElement(outer, "FullName", result.FullName);
            FindElement(outer, "Locality", result.Locality);
            FindElement(outer, "VORDANum", result.VORDANum);
        } else {
            result.ErrorText = "Parse Error:  Invalid Data.";
        }
        return;
    }
    result.ErrorText = "Parse Error:  No Data.";
}

// Reads the system's last error, so call it straight after the failing step, before another call
// can replace that error.
void CKvoCertify::SetErrorText(const char* prefix) {
    m_strErrorText = prefix;
    const std::string system = plat::sys::errorText(plat::sys::lastError());
    if (!system.empty()) m_strErrorText += system + "\n";
}

int CKvoCertify::Register(const char* server, const char* appPath, int secure, CKvoHttpCallBack* callback) {
    m_strServer = server ? server : "";
    m_strAppPath = appPath ? appPath : "";
    m_bSecure = secure;
    if (!m_http.Register(kAgent, callback)) {
        SetErrorText("CKvoHttp::Register:  ");
        return 0;
    }
    return 1;
}

int CKvoCertify::StartValidate(const SValidateHashRequest& request) {
    // Must come first: it fills the object path for BuildRequest and the body for SendRequest.
    BuildValidateRequest(request);
    if (!m_http.BuildRequest(m_strServer.c_str(), m_strObjectPath.c_str(), m_bSecure, "POST")) {
        SetErrorText("CKvoHttp::BuildRequest:  ");
        return 0;
    }
    // Passing the body as a C string loses nothing, since a zero byte inside a value was escaped
    // to %00.
    if (!m_http.SendRequest(m_strFormBody.c_str())) {
        SetErrorText("CKvoHttp::SendRequest:  ");
        return 0;
    }
    // Drops the previous reply and failure state once the request is sent. A stale
    // m_bTransportFailed would make GetValidateResult fail at once.
    m_replyData.SetLength(0);
    m_bTransportFailed = false;
    m_strErrorText.clear();
    return 1;
}

// Both waits get the full limit, so with 500 one call can take about 1000 milliseconds. The status
// is not judged here; GetValidateResult asks for it again.
int CKvoCertify::WaitForReply(unsigned long milliseconds) {
    unsigned long status = 0;
    if (!m_http.WaitForPendingRequest(status, milliseconds)) {
        m_strErrorText = "WaitForPendingRequest:  Timeout.";
        return 0;
    }
    const int read = m_http.WaitForPendingRead(m_replyData, milliseconds);
    if (read == 0) {
        m_strErrorText = "WaitForPendingRead:  Timeout.";
        return 0;
    }
    if (read < 0) {
        // A reply that broke off is not decoded: its missing part could change the verdict.
        m_strErrorText = "WaitForPendingRead:  " + m_http.GetHttpStatusText(0);
        m_bTransportFailed = true;
        VXLogPPError(m_strErrorText.c_str());
        return -1;
    }
    return 1;
}

int CKvoCertify::GetValidateResult(SValidateHashResult& result) {
    // The error text set by WaitForReply is left in place to explain the failure.
    if (m_bTransportFailed) return 0;
    unsigned long status = 0;
    m_http.WaitForPendingRequest(status, kInfinite);
    // The status starts at 0, so a wait that delivers none also ends here. The body of any answer
    // other than 200 is not parsed.
    if (status != 200) {
        m_strErrorText = m_http.GetHttpStatusText(status);
        return 0;
    }
    // The received bytes carry no terminator of their own, and ParseValidateReply reads up to the
    // first zero.
    m_replyData.AppendByte(0);
    ParseValidateReply(reinterpret_cast<const char*>(m_replyData.GetData()), result);
    if (!result.ErrorText.empty()) {
        m_strErrorText = result.ErrorText;
        return 0;
    }
    m_strErrorText.clear();  // a time-out text of an earlier wait is no failure
    return 1;
}

void CKvoCertify::Cancel() {
    m_http.CancelRequest();
}
