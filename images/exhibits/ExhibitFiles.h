#pragma once
#include <memory>
#include <string>
#include <vector>

// What the program reads from a portable exhibit's metadata.
struct SExhibitMetadata {
    std::string m_strGUID;
    std::string m_strName;
    std::string m_strFirstBates;
    std::string m_strLastBates;
    std::string m_strType;
    std::string m_strAuthor;
    std::string m_strRecipient;
    double m_dtDate = 0.0;  // automation date
    bool m_bHasDate = false;
    bool m_bIsImage = false;
    bool m_bHasOcr = false;
    // The native file name recorded for the first page; empty when none.
    std::string m_strPage0FileName;
};

// A file extracted from an exhibit into the temporary folder; deleted with the object.
class IExtractedExhibitFile {
public:
    virtual ~IExtractedExhibitFile() = default;
    virtual const std::string& GetPath() const = 0;
};

// The exhibit-file services of the image libraries. Absent (GetExhibitFiles() is null) until an
// image library registers its implementation at start-up; callers then disable their commands
// or end with a message naming what is missing.
class IExhibitFiles {
public:
    virtual ~IExhibitFiles() = default;

    // False when the file cannot be opened as an exhibit or its metadata cannot be read.
    virtual bool ReadMetadata(const std::string& exhibitPath, SExhibitMetadata& metadata) = 0;
    // Writes the native file the exhibit keeps to `targetPath`.
    virtual bool ExtractNativeFile(const std::string& exhibitPath, const std::string& targetPath) = 0;
    // The exhibit's OCR file, extracted; null when it has none. Throws CVXException* when the
    // file is not an image exhibit.
    virtual std::unique_ptr<IExtractedExhibitFile> ExtractOcrFile(const std::string& exhibitPath) = 0;
    // A copy of the exhibit under `targetPath` carrying `metadata`.
    virtual bool CopyWithMetadata(const std::string& exhibitPath, const std::string& targetPath,
                                  const SExhibitMetadata& metadata) = 0;
    // Saves the exhibit's pages as images of the extension's format into `folder`, named
    // after `title`.
    virtual bool SavePagesAs(const std::string& exhibitPath, const std::string& folder,
                             const std::string& title, const std::string& extension) = 0;
    // A save-as filter with one entry per distinct image format of the names, in their order;
    // `firstExtensions` receives each entry's first extension.
    virtual std::string BuildSaveAsFilter(const std::vector<std::string>& names,
                                          std::vector<std::string>& firstExtensions) = 0;
};

// The registered service, or null while none is.
IExhibitFiles* GetExhibitFiles();
// Registers the service (an empty pointer removes it).
void RegisterExhibitFiles(std::shared_ptr<IExhibitFiles> service);

// The reason shown while the service is absent.
inline constexpr const char* kExhibitFilesMissing = "Not available in this version: exhibits";
