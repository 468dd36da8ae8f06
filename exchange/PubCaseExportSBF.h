#pragma once
#include <string>
#include <vector>

#include "exchange/PubCaseExportBase.h"

class CPubBundleTranscript;

// Writes transcripts of the bundle as a Summation package: per transcript a folder with its
// paged text, traninfo.xml, videoinfo.svi when it has video, and its linked exhibits, packed
// into one zip archive at the target.
class CPubCaseExportSBF : public CPubCaseExportBase {
public:
    CPubCaseExportSBF();
    ~CPubCaseExportSBF() override;

    void ExportTranscript(const std::string& target, CTXFile& file, const CTXAuxData& header) override;
    void Export(const char* target, CPubBundle* bundle, const CContentId& content) override;

    // The file name an exhibit is written under.
    static std::string ExhibitFileName(const CCaseExhibit& exhibit);

protected:
    void ExportBundleTx(const std::string& work, const CPubBundleTranscript& record);
    // Writes the exhibits; `written` gets those whose file was written.
    void ExportExhibits(const std::string& folder, const CCaseExhibitList& exhibits,
                        std::vector<const CCaseExhibit*>& written);
    bool WriteExhibit(const std::string& folder, const CCaseExhibit& exhibit, std::string& outName);
    void WriteSbfText(const std::string& path, CTXFile& transcript);
    void PutTranInfo(const std::string& path, const std::string& name, CTXFile* transcript,
                     const std::vector<const CCaseExhibit*>* exhibits);
    void WriteVideoInfo(const std::string& path, const CPubBundleTranscript& record,
                        const CCaseVideoData& video, const std::string& transcriptPath);

    std::vector<std::string> m_folders;         // folders made in the working folder, in order
    std::vector<std::string> m_failedExhibits;  // exhibits whose file was not written
};
