#pragma once
#include <memory>
#include <string>
#include <vector>

#include "exchange/CaseVideoData.h"
#include "foundation/files/StdFolderCopy.h"
#include "foundation/files/TempFolder.h"
#include "foundation/xml/XMLDoc.h"

class CAddFilePEX;
class CGenericProgress;
class CPexAuxData;
namespace pub4compat {
class CPdfExportOptions;
}
namespace plat::ui {
class Window;
}

// The progress sink of the bundle data utilities; either label may be null.
class IDataUtilityProgressInterface {
public:
    virtual ~IDataUtilityProgressInterface() = default;
    virtual void ProgressBegin(int range, const char* caption, const char* firstLabel,
                               const char* secondLabel) = 0;
    virtual void ProgressStep(int delta, const char* secondLabel, const char* firstLabel) = 0;
    virtual void ProgressEnd() = 0;
};

class IPubDataUtilityProgressInterface : public IDataUtilityProgressInterface {};

// A page-progress report of a page-wise extraction.
class IPdfExtractorProgress {
public:
    virtual ~IPdfExtractorProgress() = default;
    virtual void OnPageExtracted(int pageIndex, int pageCount) = 0;
};

// The folder copy of the bundle exporter.
class CBundleFolderCopy : public CStdFolderCopy {
public:
    using CStdFolderCopy::CStdFolderCopy;
};

// Saves the open bundle as a bundle folder in the earlier format ("Zevudezir 4 Bundle"): a copy
// of the bundle folder in which every PDF, PNG, JBIG2 and native-document exhibit gets an
// image-only package "V1/<guid>.pex" beside it that its locator's Path names (the current file
// kept as PathV2), every transcript link to an exhibit of the bundle is marked, and bundle.xml
// carries Version 4. The video files the transcripts' synchronisation plays, which lie outside
// the bundle folder, are copied into its "Videos" folder. The target folder is the chosen path
// without its extension.
class CPub4BundleExporter : public IPubDataUtilityProgressInterface, public IPdfExtractorProgress {
public:
    CPub4BundleExporter(const std::string& target, plat::ui::Window* parent);
    ~CPub4BundleExporter() override;
    CPub4BundleExporter(const CPub4BundleExporter&) = delete;
    CPub4BundleExporter& operator=(const CPub4BundleExporter&) = delete;

    // False when the copy, an exhibit's conversion or an XML save failed, or on cancel.
    bool Export(bool viewer);
    // Converts the exhibits of the target's bundle.xml; false when one could not be converted.
    bool CheckAndFixPdfExport(std::string& target, bool viewer);
    // Each answers whether the new package was built; false also on cancel.
    bool ConvertPdfExhibit(const XmlNodePtr& exhibit);
    bool ConvertPngExhibit(const XmlNodePtr& exhibit);
    bool ConvertJbig2Exhibit(const XmlNodePtr& exhibit);
    // Marks the links and sets the version; false when a document could not be saved.
    bool FixTranscriptLinks(const std::string& target);
    // Copies the video files of the transcripts' synchronisation into the target's "Videos"
    // folder; the number copied. A video that is not found is left out (logged).
    int CopyVideoFiles(const std::string& target);

    void ProgressBegin(int range, const char* caption, const char* firstLabel,
                       const char* secondLabel) override;
    void ProgressStep(int delta, const char* secondLabel, const char* firstLabel) override;
    void ProgressEnd() override;
    void OnPageExtracted(int pageIndex, int pageCount) override;

    static void CopyProgressCallback(const char* fileName, int percent, void* exporter);
    static void PageProgressCallback(short pageIndex, void* exporter);

    // Whether a text is a GUID: 8-4-4-4-12 hexadecimal digits, optionally in braces.
    static bool IsGuidText(const std::string& text);
    // A locator path with each doubled backslash made single; a network path keeps its two
    // leading backslashes.
    static std::string CollapseSeparators(const std::string& path);

    int GetProgressRange() const { return m_nProgressRange; }
    const std::string& GetTargetFolder() const { return m_strTarget; }

protected:
    bool m_bCancelled = false;

private:
    // A video of a transcript's synchronisation and the name its copy gets.
    struct SVideoCopy {
        std::string guid;
        CCaseVideo source;
        std::string name;
    };
    // The videos the synchronisation documents in the bundle folder (ending with a separator)
    // name, one for each file name.
    static std::vector<SVideoCopy> VideosToCopy(const std::string& folder);
    // Renders the native document's pages; false when a page could not be saved.
    bool RenderDocument(const std::string& guid, bool& built);
    // Builds V1/<guid>.pex from the page files; true when the builder succeeded.
    bool BuildV1(const std::string& guid, CPexAuxData* record, const std::string* ocrPath);
    // Points the locator's Path at the V1 package and keeps the current file as PathV2.
    static void UpdateLocator(XmlNodePtr locator, const std::string& guid);
    // Whether the (system) path lies inside the folder.
    static bool InsideTarget(const std::string& folder, const std::string& path);
    void PageProgress(int pageIndex);
    // A folder of its own in the temporary folder for the files of one conversion.
    std::string FreshWorkFolder();

    pub4compat::CPdfExportOptions* m_pPdfOptions = nullptr;
    std::shared_ptr<CAddFilePEX> m_spOcrFile;
    std::shared_ptr<CPexAuxData> m_spAuxData;
    std::shared_ptr<CGenericProgress> m_spProgress;
    int m_nProgressRange = 0;
    int m_nCurrentFile = 0;
    int m_nFileCount = 0;
    int m_nPageCount = 0;
    std::string m_strExhibitFolder;
    std::string m_strExhibitName;
    std::string m_strProgressLabel;
    std::string m_strTarget;
    std::string m_strSource;
    std::string m_strPageSource;
    std::string m_strExhibitPath;
    CTempFolder m_tempFolder;
    std::vector<std::string> m_arrPageFiles;
    int m_nWorkFolders = 0;
};
