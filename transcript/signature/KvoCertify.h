#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/crypto/BinData.h"
#include "foundation/text/GuidText.h"
#include "transcript/signature/KvoHttp.h"

// What a signature validation asks of the notary service.
struct SValidateHashRequest {
    std::uint32_t VendorID = 0;
    std::uint32_t AppID = 0;
    std::string Signer;     // the signer id
    std::string FullName;   // the signer's full name
    std::string Locality;   // the notary's location
    std::string VORDANum;   // the signer's registration number
    std::string Recipient;  // for whom the transcript was signed
    std::uint32_t Pages = 0;
    GUID Guid{};
    std::string Title;
    double TimeStamp = 0.0;  // automation date of the signing
    std::int32_t SignLine = 0;
    std::int32_t SignColumn = 0;
    std::int32_t SignPage = 0;
    std::vector<std::uint8_t> ImageHash;  // a text: the picture's fingerprint (a trailing zero is not sent)
    std::vector<std::uint8_t> Hash;       // the 20-byte text fingerprint
    std::vector<std::uint8_t> Record;     // the signed record stored with the signature
};

// What the service answered; a success has an empty error text.
struct SValidateHashResult {
    std::string Version;
    std::int32_t ErrorCode = 0;
    std::string ErrorText;
    std::string Signer;
    std::string FullName;
    std::string Locality;
    std::string VORDANum;
};

// Client of the notary web service for a signature without a placed picture: builds the
// validation request, posts it as a form and decodes the tagged-text reply. One object serves
// one validation: Register, StartValidate, WaitForReply until it is not 0, GetValidateResult.
class CKvoCertify {
public:
    static constexpr const char* kAgent = "Mozilla/4.0";
    static constexpr const char* kDefaultAppPath = "/signatures/api/trancert.dll";

    CKvoCertify();
    virtual ~CKvoCertify();
    CKvoCertify(const CKvoCertify&) = delete;
    CKvoCertify& operator=(const CKvoCertify&) = delete;

    // The query appended to the application path.
    virtual const char* GetValidateQuery() const;
    // Fills the object path and the form body.
    virtual void BuildValidateRequest(const SValidateHashRequest& request);
    // Decodes a zero-terminated reply.
    virtual void ParseValidateReply(const char* text, SValidateHashResult& result);

    // Authorities trusted besides the system's (a PEM file), for the next Register.
    void SetExtraCaFile(const std::string& path) { m_http.SetExtraCaFile(path); }
    int Register(const char* server, const char* appPath, int secure, CKvoHttpCallBack* callback);
    int StartValidate(const SValidateHashRequest& request);
    // 1 when the reply is complete, 0 while waiting (time-out; call again), -1 when the
    // transfer failed while the reply was read (the error text says why).
    int WaitForReply(unsigned long milliseconds);
    // 1 when the service confirmed the signature; otherwise 0 with the error text set.
    int GetValidateResult(SValidateHashResult& result);
    void Cancel();
    const std::string& GetErrorText() const { return m_strErrorText; }
    // The error text becomes `prefix` followed by the system's text of the last error, if any.
    void SetErrorText(const char* prefix);
    // `text` as one application/x-www-form-urlencoded value: every byte but letters, digits and
    // "*-._" is written as %XX, so no value can add or change a field.
    static std::string EscapeFormValue(const std::string& text);

    const std::string& GetObjectPath() const { return m_strObjectPath; }
    const std::string& GetFormBody() const { return m_strFormBody; }

protected:
    // The object path, then the fields every scheme sends first: the ids and the signer's data.
    void BeginValidateRequest(const SValidateHashRequest& request);
    // The fields every scheme sends last: the time stamp, the text fingerprint and the record.
    void EndValidateRequest(const SValidateHashRequest& request);
    // Appends "name=value" with the value encoded; an empty value writes the name only.
    void AppendText(const char* name, const std::string& value);
    void AppendNumber(const char* name, std::uint32_t value);
    void AppendHex(const char* name, const std::vector<std::uint8_t>& bytes);
    void AppendGuid(const char* name, const GUID& guid);
    void AppendTimeStamp(const char* name, double timeStamp);

    int m_bSecure = 0;
    std::string m_strServer;
    std::string m_strAppPath;
    std::string m_strObjectPath;
    std::string m_strFormBody;
    CKvoHttp m_http;
    std::string m_strErrorText;
    CBinData m_replyData;
    bool m_bTransportFailed = false;
};

// The request builder of the scheme for a signature whose picture is placed on a page.
class CKvoCertifyX : public CKvoCertify {
public:
    void BuildValidateRequest(const SValidateHashRequest& request) override;
};

// Client for a signature whose picture is placed on a page.
class CKvoCertifyWithRange : public CKvoCertifyX {
public:
    const char* GetValidateQuery() const override;
};
