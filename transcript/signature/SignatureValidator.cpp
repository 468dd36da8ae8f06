/*
 * Runs one signature check from start to end: read the aux data, pick the signature, register the
 * client, hash the signed pages, send the request, wait, and show the verdict. The order matters,
 * since the client's type depends on the chosen index and the progress window has to be gone
 * before a successful result is shown. The base class drives the sequence and leaves the choice of
 * client and the hashing to its subclass. The cancel flag is shared with the progress window,
 * which sets it while events are dispatched.
 */
#include "transcript/signature/SignatureValidator.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "devkit/VXLogger.h"
#include "foundation/crypto/BinData.h"
#include "foundation/crypto/Ripemd160.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/text/CharClass.h"
#include "transcript/auxdata/AuxDataStream.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TxOleDate.h"
#include "transcript/container/TXFile.h"
#include "transcript/signature/KvoCertify.h"
#include "transcript/signature/ScxHash.h"
#include "transcript/signature/SignatureProgress.h"

namespace {

constexpr const char* kVerificationFailed = "Verification Failed";
constexpr int kProgressRange = 1500;
constexpr unsigned long kWaitSliceMs = 100;

void ShowExclamation(const std::string& text, const char* caption) {
    plat::msgbox::show(text, caption, plat::msgbox::MB_OK | plat::msgbox::MB_ICONWARNING);
}

// Closes the progress window on every way out of a validation.
class ProgressScope {
public:
    explicit ProgressScope(ISignatureProgress* progress) : m_progress(progress) {}
    ~ProgressScope() { End(); }
    void Begin(const char* caption, int* cancelFlag) {
        // Without a progress object m_open stays false, which turns the other methods into no-ops.
        if (!m_progress) return;
        m_progress->Begin(caption, cancelFlag);
        m_open = true;
    }
    void PumpMessages() {
        if (m_open) m_progress->PumpMessages();
    }
    void Update(int pos, int range) {
        if (m_open) m_progress->Update(pos, range);
    }
    void End() {
        if (m_open) m_progress->End();
        // Clearing the flag lets the destructor run after an explicit End without closing the
        // window twice.
        m_open = false;
    }

private:
    ISignatureProgress* m_progress;
    bool m_open = false;
};

// ".  " becomes ". " throughout, for the message box.
std::string SingleSpaceAfterStops(std::string text) {
    // In "mismatch.  Call" the blank right after the stop is erased, and the search resumes behind
    // the remaining one.
    for (std::size_t at = text.find(".  "); at != std::string::npos; at = text.find(".  ", at + 2)) {
        text.erase(at + 1, 1);
    }
    return text;
}

// The picture's fingerprint as the service knows it: the 40-digit text of the TIFF's bytes
// (through their Base64 form), kept with its terminating zero.
std::vector<std::uint8_t> PictureFingerprint(const SSigPicture& picture) {
    CBinData bytes;
    std::string hex;
    // The steps run in order and stop at the first that fails; the result is then an empty vector
    // without even the terminating zero.
    if (!bytes.SetData(picture.m_tiff.data(), static_cast<int>(picture.m_tiff.size())) ||
        !bytes.EncodeBase64() || !Base64Ripemd160Hex(reinterpret_cast<const char*>(bytes.GetData()), hex)) {
        return {};
    }
    std::vector<std::uint8_t> text(hex.begin(), hex.end());
    text.push_back(0);
    return text;
}

}  // namespace

CSignatureValidator::CSignatureValidator(const SSignService& service, CTXFile* tx, CThemeManager& themes,
                                         ISignatureProgress* progress)
    : m_dwAppID(service.m_dwAppID),
      m_pTx(tx),
      m_strServer(service.m_strServer),
      m_bServiceConfigured(IsSignServiceConfigured(service)),
      m_strAppPath(service.m_strAppPath),
      m_dwVendorID(service.m_dwVendorID),
      m_strCaFile(service.m_strCaFile),
      m_themes(themes),
      m_pProgress(progress) {}

CSignatureValidator::~CSignatureValidator() = default;

bool CSignatureValidator::HasPlacedPicture(const CTXAuxData& aux, int index) {
    // The index is tested against both the stored count and the array's size before the array is
    // read, so the order of these conditions matters. A negative page means the picture is not
    // placed.
    return index >= 0 && index < aux.m_nPictureCount && index < CTXAuxData::kMaxPictures &&
           aux.m_pictures[index].m_nPage >= 0;
}

std::shared_ptr<CKvoCertify> CSignatureValidator3::CreateCertify(const CTXAuxData& aux) {
    // Relies on m_nIndex, which ValidateSignature sets just before the call. At its initial -1 no
    // picture is found and the plain client is made.
    if (HasPlacedPicture(aux, m_nIndex)) {
        m_pCertify = std::make_shared<CKvoCertifyWithRange>();
    } else {
        m_pCertify = std::make_shared<CKvoCertify>();
    }
    return m_pCertify;
}

int CSignatureValidator3::ComputeHash(CTXFile* tx, const SScxSignature* signature, std::uint32_t digest[5]) {
    if (!tx || !signature) return 0;
    CScxHash hash;
    // The signature's page numbers are used as indexes from 0, and the last page is included.
    return hash.GetHashOnRange(tx, signature->m_wFirstPage, signature->m_wLastPage, digest);
}

bool CSignatureValidator::ValidateSignature(int index) {
    // Declared first so that its destructor closes the window on each return below, including
    // those after a failed send or a cancel.
    ProgressScope progress(m_pProgress);
    if (!m_pTx) return false;
    CTXAuxData aux;
    std::uint16_t mark = 0;
    if (CAuxDataReader(*m_pTx, m_themes).ReadAuxData(aux, mark, SAuxReadOptions{}) != 1) return false;
    // The count comes from the aux data, so the index is also held below the array's fixed size.
    if (index < 0 || index >= aux.m_nSignatureCount || index >= CTXAuxData::kMaxSignatures) return false;
    // CreateCertify gets the aux data but not the index, so the member has to be set before it is
    // called.
    m_nIndex = index;
    const SScxSignature& signature = aux.m_signatures[index];
    if (!m_bServiceConfigured) {
        VXLogPPWarn("Signature not verified: the signature service is not configured");
        ShowExclamation("The signature service is not configured", kVerificationFailed);
        return false;
    }

    std::shared_ptr<CKvoCertify> certify = CreateCertify(aux);
    certify->SetExtraCaFile(m_strCaFile);
    if (!certify->Register(m_strServer.c_str(), m_strAppPath.c_str(), 1, nullptr)) {
        ShowExclamation(certify->GetErrorText(), "Internet Connection Failed");
        return false;
    }

    std::uint32_t digest[5] = {};
    // Fails when the signed range leaves the transcript or a page cannot be read. Changed words on
    // readable pages pass here; they alter the digest, which is for the service to judge.
    if (!ComputeHash(m_pTx, &signature, digest)) {
        ShowExclamation("The document contents have changed", kVerificationFailed);
        return false;
    }

    SValidateHashRequest request;
    request.VendorID = m_dwVendorID;
    request.AppID = m_dwAppID;
    request.Signer = signature.m_strSignerID;
    request.FullName = signature.m_strSignedBy;
    request.Locality = signature.m_strNotaryLoc;
    request.VORDANum = signature.m_strSignerNum;
    request.Recipient = signature.m_strSignedFor;
    request.Guid = aux.m_guidTx;
    request.Title = aux.m_strTxTitle;
    request.TimeStamp = signature.m_dtNotarized;
    request.Pages = 1;
    request.Hash.resize(sizeof digest);
    // Copies the 20 bytes as they lie in memory, without reordering the five words.
    std::memcpy(request.Hash.data(), digest, sizeof digest);
    request.Record = signature.m_signedRecord;
    // The same test with the same index chose the client in CreateCertify, so the picture fields
    // are filled exactly when the picture scheme is in use.
    if (HasPlacedPicture(aux, index)) {
        const SSigPicture& picture = aux.m_pictures[index];
        request.ImageHash = PictureFingerprint(picture);
        request.SignPage = picture.m_nPage;
        request.SignLine = picture.m_nLine;
        request.SignColumn = picture.m_nColumn;
    }

    // Reset before Begin, which receives the flag's address; clearing it later could lose an early
    // click.
    m_bCancel = 0;
    progress.Begin("Verify transcript signature...", &m_bCancel);
    if (!certify->StartValidate(request)) {
        ShowExclamation(certify->GetErrorText(), kVerificationFailed);
        VXLogPPError(certify->GetErrorText().c_str());
        return false;
    }
    // Catches a cancel that came in while the window opened or the request was being started,
    // before the first wait.
    if (m_bCancel) {
        certify->Cancel();
        return false;
    }

    // Short waits with events dispatched in between keep the window alive and the cancel button
    // working; there is no overall limit.
    for (int k = 0;; ++k) {
        progress.PumpMessages();
        // The bar moves 2 steps a round: 1, 3, 5 and so on, reaching 1500 at k = 750. With full
        // waits of 100 ms that takes about 75 seconds, after which it stays full while the loop
        // goes on.
        progress.Update(std::min(2 * k + 1, kProgressRange), kProgressRange);
        const int reply = certify->WaitForReply(kWaitSliceMs);
        // Tested before the reply, so a cancel wins even when the answer arrived in the same
        // slice.
        if (m_bCancel) {
            certify->Cancel();
            return false;
        }
        // 0 means that this slice ran out. Other values end the loop, failures included, and
        // GetValidateResult tells them apart.
        if (reply != 0) break;
    }
    progress.Update(1, 1);
    progress.PumpMessages();
    // Closed here rather than by the destructor, so that the parent window is enabled again before
    // a message box opens.
    progress.End();

    SValidateHashResult result;
    if (!certify->GetValidateResult(result)) {
        ShowExclamation(SingleSpaceAfterStops(certify->GetErrorText()), kVerificationFailed);
        VXLogPPError(certify->GetErrorText().c_str());
        return false;
    }
    std::string text = "Verification successful: This transcript was signed by " + request.FullName;
    // The name in the message is the one stored in the transcript. The service's name is added
    // only when it differs by more than letter case: "ANN O'NEIL" adds nothing to "Ann O'Neil".
    if (!result.FullName.empty() && !plat::text::equalNoCase(result.FullName, request.FullName)) {
        text += " (now " + result.FullName + ")";
    }
    char when[128] = "";
    CTxOleDate::FormatLocalWithZone(signature, when, sizeof when);
    text += std::string(" on ") + when;
    plat::msgbox::show(text, "Signature Successfully Verified",
                       plat::msgbox::MB_OK | plat::msgbox::MB_ICONINFORMATION);
    return true;
}
