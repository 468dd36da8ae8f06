/*
 * Copies, compares and persists the PDF-to-image settings through CKvoSettings, and tells a shared
 * listener after a save. SetOptions takes in a whole new set by way of IsEqual, CopyFrom and Save,
 * while SaveOptions stores the current values without comparing. The output resolution and the
 * method flag are not stored: Load derives both, and Save recomputes only the flag. Two file name
 * tests at the end stand apart from the class.
 */
#include "images/exhibits/PdfExportOptions.h"

#include "platform/text/CharClass.h"

namespace pub4compat {

CPdfExportOptions::CPdfExportOptions(std::shared_ptr<IPdfOptionsNotifier> notifier, bool viewerKey)
    : m_bViewerKey(viewerKey), m_pNotifier(std::move(notifier)) {}

// The base is built afresh, so the copy takes over only the members listed in CopyFrom.
CPdfExportOptions::CPdfExportOptions(const CPdfExportOptions& other) : CKvoSettings() {
    CopyFrom(other);
}

CPdfExportOptions& CPdfExportOptions::operator=(const CPdfExportOptions& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

CPdfExportOptions::~CPdfExportOptions() {
    m_pNotifier.reset();
}

bool CPdfExportOptions::Save(const char* iniFile) {
    CKvoSettings::Save(iniFile);
    WriteInt("PdfImageType", m_nImageType);
    WriteInt("PdfColorFormat", m_nColorFormat);
    WriteInt("PdfImageFormat", m_nImageFormat);
    WriteInt("PdfImageResolution", m_nImageResolution);
    WriteInt("PdfJpegQuality", m_nJpegQuality);
    WriteInt("PdfMethod", m_nMethod);
    m_bMethodFlag = m_nMethod == 0;
    return true;
}

namespace {
void readInt(CKvoSettings& settings, const char* name, int& value) {
    std::uint32_t read = 0;
    // The casts are a round trip for negative values: -1 is offered as 0xFFFFFFFF and comes back
    // as -1.
    settings.ReadDWord(name, read, static_cast<std::uint32_t>(value));
    value = static_cast<int>(read);
}
}  // namespace

bool CPdfExportOptions::Load(const char* iniFile) {
    CKvoSettings::Load(iniFile);
    readInt(*this, "PdfImageType", m_nImageType);
    readInt(*this, "PdfColorFormat", m_nColorFormat);
    readInt(*this, "PdfImageFormat", m_nImageFormat);
    readInt(*this, "PdfImageResolution", m_nImageResolution);
    // An output resolution set separately does not survive a load: with 300 stored and 150 in
    // memory, both become 300.
    m_nOutputResolution = m_nImageResolution;
    readInt(*this, "PdfJpegQuality", m_nJpegQuality);
    readInt(*this, "PdfMethod", m_nMethod);
    m_bMethodFlag = m_nMethod == 0;
    return true;
}

plat::reg::Key CPdfExportOptions::OpenAppKey() {
    plat::reg::Key key;
    plat::reg::Key::root(plat::reg::Hive::CurrentUser)
        .create(m_bViewerKey ? kScrivexBundleViewerSettingsKey : kOrvikZevudezirSettingsKey,
                plat::reg::kRead | plat::reg::kWrite, key);
    return key;
}

void CPdfExportOptions::CopyFrom(const CPdfExportOptions& other) {
    m_nImageType = other.m_nImageType;
    m_nColorFormat = other.m_nColorFormat;
    m_nImageFormat = other.m_nImageFormat;
    m_nImageResolution = other.m_nImageResolution;
    m_nJpegQuality = other.m_nJpegQuality;
    m_nMethod = other.m_nMethod;
    m_nOutputResolution = other.m_nOutputResolution;
    m_bMethodFlag = other.m_bMethodFlag;
    m_bViewerKey = other.m_bViewerKey;
    m_pNotifier = other.m_pNotifier;
}

// The method flag is left out because Save and Load derive it from the method. A different
// listener or key choice alone already makes two sets unequal.
bool CPdfExportOptions::IsEqual(const CPdfExportOptions& other) const {
    return m_nImageType == other.m_nImageType && m_nColorFormat == other.m_nColorFormat &&
           m_nImageFormat == other.m_nImageFormat && m_nImageResolution == other.m_nImageResolution &&
           m_nOutputResolution == other.m_nOutputResolution && m_nJpegQuality == other.m_nJpegQuality &&
           m_nMethod == other.m_nMethod && m_bViewerKey == other.m_bViewerKey &&
           m_pNotifier == other.m_pNotifier;
}

void CPdfExportOptions::SetOptions(const CPdfExportOptions& other) {
    if (IsEqual(other)) return;
    // This also takes over the other set's key choice and listener, so the listener told below is
    // the copied one.
    CopyFrom(other);
    Save(nullptr);
    if (m_pNotifier) m_pNotifier->OnOptionsChanged();
}

void CPdfExportOptions::SaveOptions(bool notify) {
    Save(nullptr);
    if (notify && m_pNotifier) m_pNotifier->OnOptionsChanged();
}

}  // namespace pub4compat

// The suffix alone is enough: ".pdf" and "a.PDF" pass, "a.pdf.txt" does not.
bool IsPdfFileName(const std::string& name) {
    return name.size() >= 4 && plat::text::endsWithNoCase(name, ".pdf");
}

bool IsPexFileName(const std::string& name) {
    return name.size() >= 4 && plat::text::endsWithNoCase(name, ".pex");
}
