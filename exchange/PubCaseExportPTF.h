#pragma once
#include "exchange/PubCaseExportBase.h"

class CPubBundleTranscript;

// Writes one transcript of the bundle as a PTF text file, with its VID file beside it when the
// transcript has video.
class CPubCaseExportPTF : public CPubCaseExportBase {
public:
    CPubCaseExportPTF();
    ~CPubCaseExportPTF() override;

    void ExportTranscript(const std::string& target, CTXFile& file, const CTXAuxData& header) override;
    void Export(const char* target, CPubBundle* bundle, const CContentId& content) override;
    virtual void WriteHead(CExportFile& file);

    // The VID file's path: the target's folder and stem with the extension ".vid".
    static std::string VideoPathFor(const std::string& target);

protected:
    void WritePtfFile(const std::string& target, const CPubBundleTranscript& record);
};
