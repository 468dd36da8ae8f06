#pragma once
#include <cstdint>
#include <memory>

#include "transcript/signature/SignServiceSettings.h"

class CKvoCertify;
class CThemeManager;
class CTXAuxData;
class CTXFile;
class ISignatureProgress;
struct SScxSignature;

// Verifies one signature of a transcript with the notary service: fingerprints the signed
// pages, sends the fingerprint with the signature's data, shows progress with a cancel button
// while waiting, and tells the user the outcome in a message box. One object per verification.
class CSignatureValidator {
public:
    // The transcript (opened by the caller) and the progress window are not owned; a null
    // progress waits without one.
    CSignatureValidator(const SSignService& service, CTXFile* tx, CThemeManager& themes,
                        ISignatureProgress* progress);
    virtual ~CSignatureValidator();
    CSignatureValidator(const CSignatureValidator&) = delete;
    CSignatureValidator& operator=(const CSignatureValidator&) = delete;

    // The notary client for the signature being verified; also kept by the validator.
    virtual std::shared_ptr<CKvoCertify> CreateCertify(const CTXAuxData& aux) = 0;
    // 1 with the fingerprint of the signature's pages in `digest`.
    virtual int ComputeHash(CTXFile* tx, const SScxSignature* signature, std::uint32_t digest[5]) = 0;

    // True only when the service confirmed the signature. Every failure but a missing
    // transcript, unreadable aux data or an index out of range is shown to the user; a service
    // that is not configured (IsSignServiceConfigured) is never called.
    bool ValidateSignature(int index);

protected:
    // Whether signature `index` has a picture placed on a page.
    static bool HasPlacedPicture(const CTXAuxData& aux, int index);

    std::uint32_t m_dwAppID;
    int m_nIndex = -1;
    CTXFile* m_pTx;
    std::string m_strServer;
    bool m_bServiceConfigured;
    std::string m_strAppPath;
    std::uint32_t m_dwVendorID;
    std::string m_strCaFile;
    CThemeManager& m_themes;
    ISignatureProgress* m_pProgress;
    int m_bCancel = 0;
    std::shared_ptr<CKvoCertify> m_pCertify;

private:
    bool WaitForService(CKvoCertify& certify);
};

// The validator the program uses: the picture scheme for a placed picture, else the plain one.
class CSignatureValidator3 : public CSignatureValidator {
public:
    using CSignatureValidator::CSignatureValidator;

    std::shared_ptr<CKvoCertify> CreateCertify(const CTXAuxData& aux) override;
    int ComputeHash(CTXFile* tx, const SScxSignature* signature, std::uint32_t digest[5]) override;
};
