/*
 * Builds, copies, loads and exchanges a print theme, which owns its header and footer, print
 * setups, texts and stationery through unique pointers. Both constructors go through CreateParts,
 * which settles the GUID and creates the parts under it, so the other methods dereference the
 * pointers without a null test. Settings come in by two paths: Load reads stored values, and
 * InitFromAuxData takes a transcript's data and recomputes the Has flags. ApplyTo sends the
 * settings back out and uses Has flags to choose between a text and a blank.
 */
#include "printstyles/ThemeVX.h"

#include <cstring>

#include "devkit/VXLogger.h"
#include "foundation/text/GuidText.h"

namespace {

constexpr int kNameRoom = 255;

std::string newGuidText() {
    // Room for the 36 characters of a hyphenated GUID and its terminator.
    char text[37] = {};
    GuidToString(plat::sys::newGuid(), text);
    return text;
}

// InitFromAuxData and ApplyTo walk this list. A new kind must be added here and get its own case
// in RtfPart and HasRtf, because both fall back to the witness certificate for a kind without one.
constexpr EThemeRtf kRtfKinds[] = {EThemeRtf::CoverPage, EThemeRtf::EmailText, EThemeRtf::ErrataSheet,
                                   EThemeRtf::WitnessCertificate};

}  // namespace

// A null name becomes an empty string, since std::string must not be built from a null pointer.
// CreateParts works from the base members m_strRoot and m_strName, so it runs once the base is
// constructed.
CThemeVX::CThemeVX(const char* root, const char* guid, const char* name)
    : CRgsObject(root, guid, nullptr), m_strThemeName(name ? name : "") {
    CreateParts(m_strRoot, m_strName);
}

// The copy gets parts of its own, filled by assigning through the pointers, so the two themes
// share none. Transcript-like setups go through CTxPS::operator=, so their selection lists and
// annotation selection keep the initial values of the new parts.
CThemeVX::CThemeVX(const CThemeVX& source)
    : CRgsObject(source), m_strThemeName(source.m_strThemeName), m_bLoaded(source.m_bLoaded) {
    m_strFullKey = source.m_strFullKey;
    // Must come before the assignments below, because the unique pointers are null until this
    // call.
    CreateParts(m_strRoot, m_strName);

    *m_pHdrFtr = *source.m_pHdrFtr;
    *m_pFullSizePS = *source.m_pFullSizePS;
    *m_pCondensedPS = *source.m_pCondensedPS;
    *m_pWordIndexPS = *source.m_pWordIndexPS;
    *m_pDictionaryPS = *source.m_pDictionaryPS;
    *m_pCoverPagePS = *source.m_pCoverPagePS;
    *m_pErrataSheetPS = *source.m_pErrataSheetPS;
    *m_pWitnessCertificatePS = *source.m_pWitnessCertificatePS;
    *m_pFullSizePleadingPS = *source.m_pFullSizePleadingPS;
    *m_pCondensedPleadingPS = *source.m_pCondensedPleadingPS;
    *m_pFullSizeDocumentPS = *source.m_pFullSizeDocumentPS;
    *m_pCondensedDocumentPS = *source.m_pCondensedDocumentPS;
    *m_pFullSizeResearchPS = *source.m_pFullSizeResearchPS;
    *m_pCondensedResearchPS = *source.m_pCondensedResearchPS;
    *m_pCompanyInfo = *source.m_pCompanyInfo;
    *m_pCoverPage = *source.m_pCoverPage;
    *m_pEmailText = *source.m_pEmailText;
    *m_pErrataSheet = *source.m_pErrataSheet;
    *m_pWitnessCertificate = *source.m_pWitnessCertificate;
    *m_pSplashText = *source.m_pSplashText;
    *m_pStationery = *source.m_pStationery;

    m_bHasHdrFtr = source.m_bHasHdrFtr;
    m_bHasCoverPage = source.m_bHasCoverPage;
    m_bHasSplashScreen = source.m_bHasSplashScreen;
    m_bHasErrataSheet = source.m_bHasErrataSheet;
    m_bHasStationery = source.m_bHasStationery;
    m_bHasWitnessCertificate = source.m_bHasWitnessCertificate;
    // Set, not copied: the copy has this flag on even if the source's was cleared.
    m_bHasEmailText = true;
}

// The members are still alive in this body, so the name can be logged; the unique pointers free
// the parts afterwards.
CThemeVX::~CThemeVX() {
    CVXLogger* logger = CVXLogger::GetLogger();
    if (logger && logger->LoggingAtLevel(0))
        VXLogPPDebugF("Deleting Theme Ptr: %p; Name: %s", static_cast<const void*>(this),
                      m_strThemeName.c_str());
}

// Both constructors pass m_strName itself as guidText. Assigning a new GUID therefore changes
// guidText too, and the code after the block reads m_strName, which is right in either case.
void CThemeVX::CreateParts(const std::string& rootKey, const std::string& guidText) {
    if (guidText.empty()) {
        m_strName = newGuidText();
        // The full key was built before the theme had its GUID.
        m_strFullKey = BuildFullKey();
    }
    const char* root = rootKey.c_str();
    // Taken after the GUID is settled, since assigning m_strName can invalidate an earlier pointer
    // into it.
    const char* guid = m_strName.c_str();

    // Created first because the constructor of each print setup takes a reference to it.
    m_pHdrFtr = std::make_unique<CHdrFtr>(root, guid, "HdrFtr");
    const CHdrFtr& hdrFtr = *m_pHdrFtr;
    // The last argument marks a condensed setup: CTxPS then starts with two columns and two rows
    // instead of one of each.
    m_pFullSizePS = std::make_unique<CTxPS>(hdrFtr, root, guid, "FullSizePS", false);
    m_pCondensedPS = std::make_unique<CTxPS>(hdrFtr, root, guid, "CondensedPS", true);
    m_pWordIndexPS = std::make_unique<CWordIndexPS>(hdrFtr, root, guid, "WordIndexPS");
    m_pDictionaryPS = std::make_unique<CDictionaryPS>(hdrFtr, root, guid, "DictionaryPS");
    m_pCoverPagePS = std::make_unique<CCoverPagePS>(hdrFtr, root, guid, "CoverPagePS");
    m_pErrataSheetPS = std::make_unique<CErrataSheetPS>(hdrFtr, root, guid, "ErrataSheetPS");
    m_pWitnessCertificatePS =
        std::make_unique<CWitnessCertificatePS>(hdrFtr, root, guid, "WitnessCertificatePS");
    m_pFullSizePleadingPS = std::make_unique<CPleadingPS>(hdrFtr, root, guid, "FullSizePleadingPS", false);
    m_pCondensedPleadingPS = std::make_unique<CPleadingPS>(hdrFtr, root, guid, "CondensedPleadingPS", true);
    m_pFullSizeDocumentPS = std::make_unique<CDocumentPS>(hdrFtr, root, guid, "FullSizeDocumentPS", false);
    m_pCondensedDocumentPS = std::make_unique<CDocumentPS>(hdrFtr, root, guid, "CondensedDocumentPS", true);
    m_pFullSizeResearchPS = std::make_unique<CResearchPS>(hdrFtr, root, guid, "FullSizeResearchPS", false);
    m_pCondensedResearchPS = std::make_unique<CResearchPS>(hdrFtr, root, guid, "CondensedResearchPS", true);
    m_pCompanyInfo = std::make_unique<CCompanyInfo>(root, guid, "CompanyInfo");
    m_pCoverPage = std::make_unique<CRtfRgsObject>(root, guid, "CoverPage");
    m_pEmailText = std::make_unique<CRtfRgsObject>(root, guid, "EmailText");
    m_pErrataSheet = std::make_unique<CRtfRgsObject>(root, guid, "ErrataSheet");
    m_pWitnessCertificate = std::make_unique<CRtfRgsObject>(root, guid, "WitnessCertificate");
    m_pSplashText = std::make_unique<CSplashText>(root, guid, "SplashScreen");
    m_pStationery = std::make_unique<CStationery>(root, guid, "Stationery");

    // Cover page, errata sheet and witness certificate print without an inner border; the
    // research outputs carry no page number.
    m_pCoverPagePS->m_nInternalBorder = 0;
    m_pErrataSheetPS->m_nInternalBorder = 0;
    m_pWitnessCertificatePS->m_nInternalBorder = 0;
    m_pFullSizeResearchPS->m_nPageNumPos = -1;
    m_pCondensedResearchPS->m_nPageNumPos = -1;
}

// Reads the flags for the header and footer, RTF texts, splash text and stationery, but not those
// parts themselves. m_bHasEmailText is not read and keeps its value.
bool CThemeVX::Load(const char* /*unused*/) {
    // The theme's values and all its setups are read in one transaction.
    plat::reg::ReadBatch batch;
    // A separate copy serves as the default, because m_strThemeName is the target of the same
    // read.
    const std::string name = m_strThemeName;
    ReadString("ThemeName", m_strThemeName, name.c_str(), kNameRoom);
    // Each flag is passed as its own default, so a value that is not stored leaves it as it was.
    ReadBool("HasHdrFtr", m_bHasHdrFtr, m_bHasHdrFtr);
    ReadBool("HasCoverPage", m_bHasCoverPage, m_bHasCoverPage);
    ReadBool("HasSplashScreen", m_bHasSplashScreen, m_bHasSplashScreen);
    ReadBool("HasErrataSheet", m_bHasErrataSheet, m_bHasErrataSheet);
    ReadBool("HasStationery", m_bHasStationery, m_bHasStationery);
    ReadBool("HasWitnessCertificate", m_bHasWitnessCertificate, m_bHasWitnessCertificate);

    m_pFullSizePS->Load();
    m_pCondensedPS->Load();
    m_pWordIndexPS->Load();
    m_pDictionaryPS->Load();
    m_pCoverPagePS->Load();
    m_pErrataSheetPS->Load();
    m_pWitnessCertificatePS->Load();
    m_pCompanyInfo->Load();
    m_pFullSizePleadingPS->Load();
    m_pCondensedPleadingPS->Load();
    m_pFullSizeDocumentPS->Load();
    m_pCondensedDocumentPS->Load();
    m_pFullSizeResearchPS->Load();
    m_pCondensedResearchPS->Load();

    m_bLoaded = true;
    return true;
}

// The theme keeps ownership of the returned setup. Full size has no case of its own: 1 takes the
// default branch, as does an unlisted number such as 14, so the result is never null.
CBasePS* CThemeVX::GetPS(int printType) const {
    switch (printType) {
        case kCondensed:
            return m_pCondensedPS.get();
        case kWordIndex:
        case kWordIndexAlt:
            return m_pWordIndexPS.get();
        case kDictionary:
            return m_pDictionaryPS.get();
        case kErrataSheet:
            return m_pErrataSheetPS.get();
        case kCoverPage:
            return m_pCoverPagePS.get();
        case kFullSizePleading:
            return m_pFullSizePleadingPS.get();
        case kCondensedPleading:
            return m_pCondensedPleadingPS.get();
        case kFullSizeDocument:
            return m_pFullSizeDocumentPS.get();
        case kCondensedDocument:
            return m_pCondensedDocumentPS.get();
        case kFullSizeResearch:
            return m_pFullSizeResearchPS.get();
        case kCondensedResearch:
            return m_pCondensedResearchPS.get();
        case kWitnessCertificate:
            return m_pWitnessCertificatePS.get();
        default:
            return m_pFullSizePS.get();
    }
}

// The positions do not follow the print type numbers: index 4 holds the cover page, whose print
// type is 7. Use GetPS to look up by type. The pointers are valid while the theme lives.
std::array<CBasePS*, 13> CThemeVX::GetPrintSetups() const {
    return {m_pFullSizePS.get(),           m_pCondensedPS.get(),         m_pWordIndexPS.get(),
            m_pDictionaryPS.get(),         m_pCoverPagePS.get(),         m_pErrataSheetPS.get(),
            m_pWitnessCertificatePS.get(), m_pFullSizePleadingPS.get(),  m_pCondensedPleadingPS.get(),
            m_pFullSizeDocumentPS.get(),   m_pCondensedDocumentPS.get(), m_pFullSizeResearchPS.get(),
            m_pCondensedResearchPS.get()};
}

// The witness certificate case breaks out to the final return, so the function returns a part for
// any value. The reference is writable although the method is const, because a const unique_ptr
// does not make its object const.
CRtfRgsObject& CThemeVX::RtfPart(EThemeRtf kind) const {
    switch (kind) {
        case EThemeRtf::CoverPage:
            return *m_pCoverPage;
        case EThemeRtf::EmailText:
            return *m_pEmailText;
        case EThemeRtf::ErrataSheet:
            return *m_pErrataSheet;
        case EThemeRtf::WitnessCertificate:
            break;
    }
    return *m_pWitnessCertificate;
}

// Has the same shape as RtfPart, so a kind is always matched with the flag of the part that
// RtfPart returns.
bool CThemeVX::HasRtf(EThemeRtf kind) const {
    switch (kind) {
        case EThemeRtf::CoverPage:
            return m_bHasCoverPage;
        case EThemeRtf::EmailText:
            return m_bHasEmailText;
        case EThemeRtf::ErrataSheet:
            return m_bHasErrataSheet;
        case EThemeRtf::WitnessCertificate:
            break;
    }
    return m_bHasWitnessCertificate;
}

// Parts for which the transcript has nothing keep their old content, so calling this on a used
// theme merges instead of resetting. The flags are computed last because they look at the merged
// result.
bool CThemeVX::InitFromAuxData(const IThemeAuxData& aux, bool withHdrFtr) {
    const SThemeCompanyTexts company = aux.GetCompanyTexts();
    // Ampersands survive here: "Smith & Co: NY" is stored as "Smith & Co_ NY".
    m_pCompanyInfo->m_strCompanyName = CleanName(company.name.c_str(), true);
    m_pCompanyInfo->m_strEmail = company.email;
    m_pCompanyInfo->m_strFaxNumber = company.fax;
    m_pCompanyInfo->m_strPhoneNumber = company.phone;
    m_pCompanyInfo->m_strHomePage = company.homePage;
    m_pCompanyInfo->SetSchedulingPage(company.schedulingPage);

    if (withHdrFtr) m_pHdrFtr->SetLines(aux.GetHdrFtrTexts());

    for (EThemeRtf kind : kRtfKinds) {
        CRtfRgsObject& part = RtfPart(kind);
        // Text and file name are tested separately, so one can be replaced while the other stays.
        if (auto rtf = aux.GetRtf(kind)) part.m_strRtf = *rtf;
        if (auto fileName = aux.GetRtfFileName(kind)) part.SetFileName(*fileName);
    }

    if (aux.HasSplashText()) m_pSplashText->m_strText = aux.GetSplashText();
    m_pStationery->SetFromAux(aux.GetStationery());

    m_bLoaded = true;
    // Must start as false, because the loop stops at the first line that sets it. Without
    // withHdrFtr the lines already held are the ones examined.
    m_bHasHdrFtr = false;
    for (int line = 0; line < CHdrFtr::kLineCount && !m_bHasHdrFtr; ++line)
        m_bHasHdrFtr = !m_pHdrFtr->GetLeft(line).empty() || !m_pHdrFtr->GetCenter(line).empty() ||
                       !m_pHdrFtr->GetRight(line).empty();
    m_bHasCoverPage = !m_pCoverPage->m_strRtf.empty();
    m_bHasErrataSheet = !m_pErrataSheet->m_strRtf.empty();
    m_bHasWitnessCertificate = !m_pWitnessCertificate->m_strRtf.empty();
    m_bHasEmailText = true;
    // Follows the transcript, not the text held: an older splash text stays in the part, but
    // ApplyTo then sends an empty one.
    m_bHasSplashScreen = aux.HasSplashText();
    m_bHasStationery = m_pStationery->GetType() != CStationery::kNone;
    return true;
}

// Data for switched-off parts is sent as blanks, so that nothing from a previous theme remains in
// the transcript.
void CThemeVX::ApplyTo(IThemeAuxData& aux, bool keepIdentity) {
    aux.SetTheme(this);
    if (!keepIdentity) aux.SetThemeIdentity(m_strThemeName, GetGUID());

    const CCompanyInfo& info = *m_pCompanyInfo;
    // Passed by position with fax before phone, so the order must match the fields of the struct.
    aux.SetCompanyTexts({info.m_strCompanyName, info.m_strEmail, info.m_strFaxNumber, info.m_strPhoneNumber,
                         info.m_strHomePage, info.m_strSchedulingPage});

    for (int line = 0; line < CHdrFtr::kLineCount; ++line) {
        if (m_bHasHdrFtr)
            aux.SetHdrFtrLine(line, m_pHdrFtr->GetLeft(line), m_pHdrFtr->GetCenter(line),
                              m_pHdrFtr->GetRight(line));
        else
            aux.SetHdrFtrLine(line, "", "", "");
    }

    for (EThemeRtf kind : kRtfKinds) {
        const CRtfRgsObject& part = RtfPart(kind);
        if (HasRtf(kind))
            aux.LoadRtf(kind, part.GetFileName(), part.m_strRtf);
        else
            aux.ClearRtf(kind);
    }

    aux.SetSplashText(m_bHasSplashScreen ? m_pSplashText->m_strText : std::string());

    SStationeryRecord stationery;
    const CStationery& own = *m_pStationery;
    // A DIB takes precedence over raw data. With neither, the record goes out as it was
    // default-constructed. The choice rests on the data held, not on m_bHasStationery.
    if (const auto* dib = own.GetDib()) {
        stationery = {CStationery::kDib, *dib, own.m_nWidth, own.m_nHeight, own.m_nPosition};
    } else if (const auto* raw = own.GetRawData()) {
        stationery = {CStationery::kRawData, *raw, own.m_nWidth, own.m_nHeight, own.m_nPosition};
    }
    aux.SetStationery(stationery);
}

// Null gives an empty string. With keepAmpersand false, "R&D: A*B" becomes "R_D_ A_B".
std::string CThemeVX::CleanName(const char* text, bool keepAmpersand) {
    if (!text) return {};
    std::string clean = text;
    for (char& c : clean) {
        // Where char is signed, bytes from 128 up are negative, so they are compared as unsigned.
        // The test works on bytes: a character stored in two high bytes becomes two underscores.
        const auto code = static_cast<unsigned char>(c);
        const bool control = code >= 1 && code <= 31;
        const bool high = code >= 128;
        // strchr would also match a zero character, but a string built from a C string contains
        // none.
        const bool reserved = std::strchr("!\"#*/:<>?\\|", c) != nullptr;
        if (control || high || reserved || (c == '&' && !keepAmpersand)) c = '_';
    }
    return clean;
}
