/*
 * Serves exhibit metadata, extraction and copy requests by opening a package through
 * CPEXFileFactory and translating between CPexAuxData, the record read from the package, and
 * SExhibitMetadata, the struct callers see. No state is kept between calls, so a method that needs
 * a package opens it anew. Extracted paths are used or handed on while the package object is still
 * alive. Failures thrown while a package is opened or read end as a log line and false, except in
 * ExtractOcrFile, which lets them through.
 */
#include "images/exhibits/PexExhibitFiles.h"

#include <cmath>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "images/exhibits/PEXFile.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterPEX.h"
#include "platform/fs/FileSystem.h"

namespace {

// An extracted member; the package stays open (keeping the file) while this object lives.
class CExtractedPexMember : public IExtractedExhibitFile {
public:
    CExtractedPexMember(std::unique_ptr<IPEXFile> file, std::string path)
        : m_pFile(std::move(file)), m_strPath(std::move(path)) {}
    const std::string& GetPath() const override { return m_strPath; }

private:
    std::unique_ptr<IPEXFile> m_pFile;
    std::string m_strPath;
};

// The exception arrives as a heap pointer owned by the catcher, so its text has to be read before
// Delete ends the object's life.
void logAndDelete(CVXException* e) {
    VXLogPPWarn(e->GetDevString().c_str());
    e->Delete();
}

}  // namespace

bool CPexExhibitFiles::ReadMetadata(const std::string& exhibitPath, SExhibitMetadata& metadata) {
    try {
        std::unique_ptr<IPEXFile> file = CPEXFileFactory::OpenPEXFile(exhibitPath);
        CPexAuxData record;
        const bool read = file->ReadAuxData(&record, PEX_AUX_ALL);
        file->Close();
        if (!read) return false;
        // Reached after a successful read, so a failed open or read leaves the caller's struct as
        // it was. The reset clears what the lines below set conditionally, the date and the page
        // name.
        metadata = SExhibitMetadata{};
        metadata.m_strGUID = record.m_strGUID;
        metadata.m_strName = record.m_strName;
        metadata.m_strType = record.m_strType;
        metadata.m_strAuthor = record.m_strAuthor;
        metadata.m_strRecipient = record.m_strRecipient;
        metadata.m_strFirstBates = record.m_strBatesStart;
        metadata.m_strLastBates = record.m_strBatesEnd;
        metadata.m_bHasDate = record.m_bHasDate && record.m_Date.IsValid();
        // The time of day is dropped: 5 March 2021 14:30 becomes 5 March 2021 00:00:00. Without a
        // valid date m_dtDate keeps its default.
        if (metadata.m_bHasDate) {
            // To the day.
            const OleDateTime day = OleDateTime::FromFields(record.m_Date.GetYear(), record.m_Date.GetMonth(),
                                                            record.m_Date.GetDay(), 0, 0, 0);
            metadata.m_dtDate = day.GetValue();
        }
        metadata.m_bHasOcr = record.m_bHasOcr;
        metadata.m_bIsImage = record.m_bIsImage;
        // A page slot may be null, so the first one is tested before its name is taken.
        if (!record.m_Pages.empty() && record.m_Pages[0])
            metadata.m_strPage0FileName = record.m_Pages[0]->m_strOriginal;
        return true;
    } catch (CVXException* e) {
        logAndDelete(e);
        return false;
    }
}

bool CPexExhibitFiles::ExtractNativeFile(const std::string& exhibitPath, const std::string& targetPath) {
    try {
        std::unique_ptr<IPEXFile> file = CPEXFileFactory::OpenPEXFile(exhibitPath);
        std::string extracted;
        if (!file->GetFile(0, extracted)) {
            VXLogPPError("IPEXFile::GetFile(0) failed");
            return false;
        }
        // The copy finishes before `file` goes out of scope, so the package is still open while
        // its extracted member is read. An existing target is overwritten.
        return plat::fs::copyFile(extracted, targetPath, false) == 0;
    } catch (CVXException* e) {
        logAndDelete(e);
        return false;
    }
}

std::unique_ptr<IExtractedExhibitFile> CPexExhibitFiles::ExtractOcrFile(const std::string& exhibitPath) {
    // A package that is not an image exhibit throws to the caller.
    std::unique_ptr<IPEXFile> file = CPEXFileFactory::OpenImagePEXFile(exhibitPath);
    std::string path;
    // Null means that the package gave no OCR file, which the caller can tell apart from the
    // exception of a failed open.
    if (!file->GetOcrFile(path)) return nullptr;
    // Ownership of the package moves into the result, so the path stays usable as long as the
    // caller holds it.
    return std::make_unique<CExtractedPexMember>(std::move(file), path);
}

bool CPexExhibitFiles::CopyWithMetadata(const std::string& exhibitPath, const std::string& targetPath,
                                        const SExhibitMetadata& metadata) {
    // Declared outside the try block because it outlives the package object, which is gone before
    // the copy below starts.
    CPexAuxData record;
    try {
        // The copy's auxdata.xml must still list the package's pages and members.
        std::unique_ptr<IPEXFile> file = CPEXFileFactory::OpenPEXFile(exhibitPath);
        if (!file->ReadAuxData(&record, PEX_AUX_ALL)) return false;
    } catch (CVXException* e) {
        logAndDelete(e);
        return false;
    }
    record.m_strGUID = metadata.m_strGUID;
    record.m_strName = metadata.m_strName;
    record.m_strType = metadata.m_strType;
    record.m_strBatesStart = metadata.m_strFirstBates;
    record.m_strBatesEnd = metadata.m_strLastBates;
    record.m_strAuthor = metadata.m_strAuthor;
    record.m_strRecipient = metadata.m_strRecipient;
    const OleDateTime date(metadata.m_dtDate, OleDateTime::valid);
    // The value in m_dtDate counts only when the flag is set; otherwise a null pointer tells the
    // record that there is no date.
    record.SetDate(metadata.m_bHasDate ? &date : nullptr);
    record.m_nDataType = CPexAuxData::kDocument;
    record.m_bIsImage = metadata.m_bIsImage;
    // The empty OCR path ends the work after the record is replaced, and false lets an existing
    // target be overwritten.
    return CopyPEXWithAuxData(exhibitPath, targetPath, &record, std::string(), false);
}

bool CPexExhibitFiles::SavePagesAs(const std::string&, const std::string&, const std::string&,
                                   const std::string&) {
    VXLogPPInfo("Saving exhibit pages as images is not available in this version.");
    return false;
}

std::string CPexExhibitFiles::BuildSaveAsFilter(const std::vector<std::string>&,
                                                std::vector<std::string>& firstExtensions) {
    // Extensions left from an earlier call must not be paired with the empty filter.
    firstExtensions.clear();
    return {};
}

void RegisterPexExhibitFiles() {
    RegisterExhibitFiles(std::make_shared<CPexExhibitFiles>());
}
