#pragma once
#include <memory>
#include <string>

#include "foundation/settings/KvoSettings.h"

// Told after the PDF export options were saved with a change.
class IPdfOptionsNotifier {
public:
    virtual ~IPdfOptionsNotifier() = default;
    virtual void OnOptionsChanged() = 0;
};

// The settings key of the bundle viewer's own mode, chosen by CPdfExportOptions' root flag.
inline constexpr const char* kScrivexBundleViewerSettingsKey = "SOFTWARE\\Tessaly\\Scrivex Bundle Viewer";

namespace pub4compat {

// How PDF pages are turned into images: image type, colour format, TIFF compression,
// resolution, JPEG quality and method. Stored below "\Settings\PdfExport" of the viewer's key
// or of the main program's key, as the root flag says.
class CPdfExportOptions : public CKvoSettings {
public:
    CPdfExportOptions(std::shared_ptr<IPdfOptionsNotifier> notifier, bool viewerKey);
    CPdfExportOptions(const CPdfExportOptions& other);
    CPdfExportOptions& operator=(const CPdfExportOptions& other);
    ~CPdfExportOptions() override;

    // Writes the six values; recomputes the method flag. Always true.
    bool Save(const char* iniFile = nullptr) override;
    // Reads the six values with the current ones as defaults; the output resolution follows
    // the resolution read and the method flag the method. Always true.
    bool Load(const char* iniFile = nullptr) override;
    const char* GetSectionKey() override { return "\\Settings\\PdfExport"; }
    // The viewer's key or the main program's key below the current user, opened or created
    // with read and write access; null when it cannot be opened.
    plat::reg::Key OpenAppKey() override;

    void CopyFrom(const CPdfExportOptions& other);
    bool IsEqual(const CPdfExportOptions& other) const;
    // Nothing when equal; otherwise copies, saves and tells the listener.
    void SetOptions(const CPdfExportOptions& other);
    // Saves; tells the listener when `notify` is set.
    void SaveOptions(bool notify);

    int m_nImageType = 0;          // 0 JPEG, else TIFF
    int m_nColorFormat = 0;        // 0 colour, 1 greyscale, 2 monochrome
    int m_nImageFormat = 0;        // monochrome TIFF: 0 CCITT G4, 1 LZW, 2 PackBits
    int m_nImageResolution = 150;  // dots per inch
    int m_nJpegQuality = 75;       // 25, 50, 75 or 100
    int m_nMethod = 0;
    int m_nOutputResolution = 150;
    bool m_bMethodFlag = true;  // "PdfMethod" is 0
    bool m_bViewerKey = false;
    std::shared_ptr<IPdfOptionsNotifier> m_pNotifier;
};

}  // namespace pub4compat

// The name ends in ".pdf" / ".pex", in any letter case.
bool IsPdfFileName(const std::string& name);
bool IsPexFileName(const std::string& name);
