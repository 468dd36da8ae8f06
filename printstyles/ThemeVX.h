#pragma once
#include <array>
#include <memory>
#include <string>

#include "printstyles/BasePS.h"
#include "printstyles/CompanyInfo.h"
#include "printstyles/HdrFtr.h"
#include "printstyles/RgsObject.h"
#include "printstyles/RtfRgsObject.h"
#include "printstyles/SplashText.h"
#include "printstyles/Stationery.h"
#include "printstyles/ThemeAuxData.h"
#include "printstyles/TxPS.h"
#include "printstyles/WordIndexPS.h"

// A print theme: everything a printout takes from its settings. It owns thirteen print setups
// (one per output kind), a header and footer, company information, four RTF texts, a splash
// text and a page background. Its key name is its GUID.
class CThemeVX : public CRgsObject {
public:
    // Print types that select a print setup.
    enum EPrintType {
        kFullSize = 1,
        kCondensed = 2,
        kWordIndex = 3,
        kWordIndexAlt = 4,
        kDictionary = 5,
        kErrataSheet = 6,
        kCoverPage = 7,
        kFullSizePleading = 8,
        kCondensedPleading = 9,
        kFullSizeDocument = 10,
        kCondensedDocument = 11,
        kFullSizeResearch = 12,
        kCondensedResearch = 13,
        kWitnessCertificate = 25,
    };

    // An empty GUID gets a new one.
    CThemeVX(const char* root, const char* guid, const char* name);
    // Fresh parts holding the source's values; not a copy in the manager's sense until the
    // manager marks it so.
    CThemeVX(const CThemeVX& source);
    CThemeVX& operator=(const CThemeVX&) = delete;
    ~CThemeVX() override;

    // Reads the theme's own values, its print setups and its company information; returns true.
    bool Load(const char* unused = nullptr) override;

    std::string GetName() const { return m_strThemeName; }
    std::string GetGUID() const { return m_strName; }

    // The print setup of a print type; any type not listed gives the full-size transcript setup.
    CBasePS* GetPS(int printType) const;

    // The thirteen print setups: full size, condensed, word index, dictionary, cover page,
    // errata sheet, witness certificate, then full-size and condensed pleading, document and
    // research.
    std::array<CBasePS*, 13> GetPrintSetups() const;

    // Takes the reporter's data of a transcript: company texts, header and footer (when asked),
    // RTF texts, splash text and stationery; then recomputes the Has flags.
    bool InitFromAuxData(const IThemeAuxData& aux, bool withHdrFtr);
    // Makes this the transcript's theme and gives the transcript the theme's texts, header and
    // footer, splash text and stationery. With keepIdentity the transcript keeps the theme
    // name and GUID it stores.
    void ApplyTo(IThemeAuxData& aux, bool keepIdentity);

    // The text with every control character, every character above 127 and every character
    // that a file name cannot hold replaced by "_"; the length never changes.
    static std::string CleanName(const char* text, bool keepAmpersand);

    CTxPS& GetFullSizePS() const { return *m_pFullSizePS; }
    CTxPS& GetCondensedPS() const { return *m_pCondensedPS; }
    CWordIndexPS& GetWordIndexPS() const { return *m_pWordIndexPS; }
    CDictionaryPS& GetDictionaryPS() const { return *m_pDictionaryPS; }
    CCoverPagePS& GetCoverPagePS() const { return *m_pCoverPagePS; }
    CErrataSheetPS& GetErrataSheetPS() const { return *m_pErrataSheetPS; }
    CWitnessCertificatePS& GetWitnessCertificatePS() const { return *m_pWitnessCertificatePS; }
    CPleadingPS& GetFullSizePleadingPS() const { return *m_pFullSizePleadingPS; }
    CPleadingPS& GetCondensedPleadingPS() const { return *m_pCondensedPleadingPS; }
    CDocumentPS& GetFullSizeDocumentPS() const { return *m_pFullSizeDocumentPS; }
    CDocumentPS& GetCondensedDocumentPS() const { return *m_pCondensedDocumentPS; }
    CResearchPS& GetFullSizeResearchPS() const { return *m_pFullSizeResearchPS; }
    CResearchPS& GetCondensedResearchPS() const { return *m_pCondensedResearchPS; }
    CCompanyInfo& GetCompanyInfo() const { return *m_pCompanyInfo; }
    CHdrFtr& GetHdrFtr() const { return *m_pHdrFtr; }
    CRtfRgsObject& GetCoverPage() const { return *m_pCoverPage; }
    CRtfRgsObject& GetEmailText() const { return *m_pEmailText; }
    CRtfRgsObject& GetErrataSheet() const { return *m_pErrataSheet; }
    CRtfRgsObject& GetWitnessCertificate() const { return *m_pWitnessCertificate; }
    CSplashText& GetSplashText() const { return *m_pSplashText; }
    CStationery& GetStationery() const { return *m_pStationery; }

    bool IsCopy() const { return m_bIsCopy; }
    bool IsLoaded() const { return m_bLoaded; }

    bool m_bHasHdrFtr = false;
    bool m_bHasCoverPage = false;
    bool m_bHasEmailText = true;
    bool m_bHasSplashScreen = false;
    bool m_bHasErrataSheet = false;
    bool m_bHasStationery = false;
    bool m_bHasWitnessCertificate = false;

private:
    friend class CThemeManager;

    void CreateParts(const std::string& root, const std::string& guid);
    CRtfRgsObject& RtfPart(EThemeRtf kind) const;
    bool HasRtf(EThemeRtf kind) const;

    std::string m_strThemeName;
    std::unique_ptr<CTxPS> m_pFullSizePS;
    std::unique_ptr<CTxPS> m_pCondensedPS;
    std::unique_ptr<CWordIndexPS> m_pWordIndexPS;
    std::unique_ptr<CDictionaryPS> m_pDictionaryPS;
    std::unique_ptr<CCoverPagePS> m_pCoverPagePS;
    std::unique_ptr<CErrataSheetPS> m_pErrataSheetPS;
    std::unique_ptr<CWitnessCertificatePS> m_pWitnessCertificatePS;
    std::unique_ptr<CPleadingPS> m_pFullSizePleadingPS;
    std::unique_ptr<CPleadingPS> m_pCondensedPleadingPS;
    std::unique_ptr<CDocumentPS> m_pFullSizeDocumentPS;
    std::unique_ptr<CDocumentPS> m_pCondensedDocumentPS;
    std::unique_ptr<CResearchPS> m_pFullSizeResearchPS;
    std::unique_ptr<CResearchPS> m_pCondensedResearchPS;
    std::unique_ptr<CCompanyInfo> m_pCompanyInfo;
    std::unique_ptr<CHdrFtr> m_pHdrFtr;
    std::unique_ptr<CRtfRgsObject> m_pCoverPage;
    std::unique_ptr<CRtfRgsObject> m_pEmailText;
    std::unique_ptr<CRtfRgsObject> m_pErrataSheet;
    std::unique_ptr<CRtfRgsObject> m_pWitnessCertificate;
    std::unique_ptr<CSplashText> m_pSplashText;
    std::unique_ptr<CStationery> m_pStationery;

    bool m_bIsCopy = false;
    bool m_bLoaded = false;
};
