#pragma once
#include <string>
#include <vector>

#include "bundle/model/ContentId.h"
#include "images/exhibits/ExhibitFiles.h"

// Save kinds of a document: the portable exhibit, the native file the exhibit keeps, images.
enum EPubDocSaveType { kPubDocSavePex = 0, kPubDocSaveNative = 1, kPubDocSaveImage = 2 };

// Why a document cannot be saved as images: only a scanned exhibit has page images.
inline constexpr const char* kSaveImageNeedsScannedExhibit =
    "This exhibit is not a scanned exhibit: only scanned pages can be saved as an image file.";

// One entry of the save dialog's type list. The filter and the extensions come from one table,
// so entry i of the list is always the type of filter entry i.
struct SSaveAsType {
    std::string description;
    std::string pattern;
    std::string extension;  // without the dot
};

// Writes one document of the bundle (a portable exhibit) to a file the user chooses: as a
// portable exhibit again, as its native file, or, for an image exhibit, as images.
class CPubSaveAs {
public:
    CPubSaveAs(const CContentId& id, EPubDocSaveType kind);
    virtual ~CPubSaveAs();

    // Every caller passes false (no message on failure).
    bool Execute(bool reportFailure);
    // Writes the stored native file to the target.
    bool SaveAsNative(const std::string& target);
    // A copy of the exhibit carrying the filled metadata.
    bool SaveAsPEX(const std::string& target);
    // Runs the save dialog; empty when cancelled or when the exhibit cannot be read.
    std::string GetSavePathname();
    // The dialog's types for the exhibit and the preselected entry (from 1); empty when the
    // exhibit cannot be read. `defaultExtension` has its dot.
    std::vector<SSaveAsType> GetSaveAsTypes(std::string& defaultExtension, int& filterIndex);

    // The types of a native extension (two for WordPerfect and web pages); extensions of our
    // table compared exactly, those of the image table without letter case.
    static std::vector<SSaveAsType> GetNativeTypes(const std::string& extension);
    // The system filter text of the types ("a|*.a|b|*.b||").
    static std::string FilterText(const std::vector<SSaveAsType>& types);
    // The proposed file name: "/" as "-", other invalid characters as "_", the extension added.
    static std::string ProposedName(const std::string& name, const std::string& defaultExtension);

    const SExhibitMetadata& GetAuxData() const { return m_auxData; }

protected:
    virtual std::string GetSourcePexPath() = 0;
    virtual bool FillAuxData(SExhibitMetadata& data) = 0;
    virtual std::string GetSaveAsTitle() = 0;

    // Whether the target's extension is the stored native file's type.
    bool IsNativeTarget(const std::string& target) const;

    CContentId m_contentId;
    std::string m_strSourcePath;
    SExhibitMetadata m_auxData;
    EPubDocSaveType m_eKind;
    int m_nReserved = 0;
};

// A document of the bundle, found by its content id.
class CPubDocSaveAs : public CPubSaveAs {
public:
    CPubDocSaveAs(const CContentId& id, EPubDocSaveType kind);
    ~CPubDocSaveAs() override;

protected:
    std::string GetSourcePexPath() override;
    bool FillAuxData(SExhibitMetadata& data) override;
    std::string GetSaveAsTitle() override { return "Document"; }
};

// An exhibit file named by the content id's text (the case exporters' use).
class CPubPEXSaveAs : public CPubDocSaveAs {
public:
    using CPubDocSaveAs::CPubDocSaveAs;

protected:
    std::string GetSourcePexPath() override { return m_contentId.m_strId; }
};
