// A Tvx package as the import's package input prepares it: extracted into a temporary folder,
// its transcript form chosen (an annotated text alone, else XML over PTF over text, a PTF text
// recognised by its first lines) and every other file made a record; an annotated text is then
// split as the .trn input splits it. Whatever the package holds, every record names a file of
// the folder, the transcript's record has the form its name says, and the annotated text's
// split leaves its two parts or a reason.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "devkit/VXException.h"
#include "foundation/files/XErrHandler.h"
#include "importlib/api/TxImportData.h"
#include "importlib/readers/package/ZPFile.h"
#include "importlib/readers/tvx/TrnAnnotations.h"
#include "importlib/readers/tvx/TvxPackageFolder.h"
#include "platform/fs/FileSystem.h"
#include "tools/fuzz/targets/ExtractionLimits.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// The host path of a system name (names are Windows-1252 inside, UTF-8 on disk).
std::string host(const std::string& name) {
    return plat::fs::hostName(name);
}

bool isFile(const std::string& name) {
    plat::fs::Status status;
    return plat::fs::status(name, status) == 0 && !status.isDirectory;
}

std::uint64_t sizeOf(const std::string& name) {
    plat::fs::Status status;
    return plat::fs::status(name, status) == 0 ? static_cast<std::uint64_t>(status.size) : 0;
}

bool hasName(const std::string& path, const char* name) {
    std::string file = fs::path(path).filename().string();
    for (char& c : file)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return file == name;
}

void checkTranscriptRecord(const CTxImportData& transcript) {
    switch (transcript.m_eType) {
        case CTxImportData::eTxTvxXml:
            FUZZ_CHECK(hasName(transcript.m_sInputFile, "transcript.xml") ||
                       hasName(transcript.m_sInputFile, "transcript-dom.xml"));
            break;
        case CTxImportData::eTxPtf:
            FUZZ_CHECK(hasName(transcript.m_sInputFile, "transcript.ptf"));
            break;
        case CTxImportData::eTxAscii:
            FUZZ_CHECK(hasName(transcript.m_sInputFile, "transcript.txt"));
            FUZZ_CHECK(!IsPtfText(transcript.m_sInputFile.c_str()));
            break;
        default:
            FUZZ_CHECK(!"the transcript is XML, PTF or text");
    }
}

// The .trn input's split of an annotated text into its annotations and its text.
void splitAnnotated(const std::string& trn) {
    std::string xml, text, error;
    if (!PrepareTrnFiles(trn, xml, text, error)) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    FUZZ_CHECK(isFile(xml) && isFile(text));
    // The text holds the annotated text's lines only.
    FUZZ_CHECK(sizeOf(text) <= sizeOf(trn));
    try {
        CParseTrnAnnotations annotations;
        std::string description;
        delete annotations.Parse(xml, description);
    } catch (CVXException* refused) {
        delete refused;
    }
    std::error_code ignored;
    for (const std::string& path :
         {xml, text, xml.substr(0, xml.size() - 4), text.substr(0, text.size() - 4)})
        fs::remove(path, ignored);
}

}  // namespace

void fuzzTvxInput(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const ExtractionLimitsScope limits;
    const std::string package = workspace.writeInput("case.tvx", data, size);
    const fs::path folder = workspace.tempFolder() / "tvx-input";
    fs::create_directories(folder);
    int count = 0;
    bool extracted = false;
    {
        CZPFile file(nullptr);
        extracted = file.Extract(package, folder.string(), count);
    }
    if (extracted && count > 0) {
        std::vector<CTxImportData> records(1);
        records.front().m_eType = CTxImportData::eTxTvxPackage;
        records.front().m_sInputFile = package;
        records.front().m_sFileName = "case.tvx";
        STvxPackageFolder contents;
        const std::string saveFile = (folder / "~txi-save").string();
        const ETvxFolderResult result =
            ReadTvxPackageFolder(folder.string() + "/", records, contents, [&](std::string& name) {
                name = saveFile;
                return true;
            });
        switch (result) {
            case ETvxFolderResult::Annotated:
                FUZZ_CHECK(records.size() == 1 && records.front().m_eType == CTxImportData::eTxTrn);
                FUZZ_CHECK(hasName(records.front().m_sInputFile, "transcript.trn"));
                if (isFile(records.front().m_sInputFile)) splitAnnotated(records.front().m_sInputFile);
                break;
            case ETvxFolderResult::Transcript:
                FUZZ_CHECK(records.size() >= 2 && contents.saveFile == saveFile);
                checkTranscriptRecord(records[1]);
                FUZZ_CHECK(records[1].m_sSavedFile == saveFile);
                for (std::size_t i = 2; i < records.size(); ++i) {
                    FUZZ_CHECK(isFile(records[i].m_sInputFile));
                    FUZZ_CHECK(!hasName(records[i].m_sInputFile, "transcript.txt"));
                }
                for (const auto& [key, entry] : contents.exhibits)
                    FUZZ_CHECK(isInside(entry.m_sFullPath, folder));
                FUZZ_CHECK(records[1].m_Map2.size() == contents.exhibits.size());
                break;
            case ETvxFolderResult::NoTranscript:
                FUZZ_CHECK(records.size() == 1);
                break;
            case ETvxFolderResult::NoSaveFile:
                FUZZ_CHECK(!"a save file was given");
        }
        // Past the package's own record, every record names a file of the folder.
        for (std::size_t i = result == ETvxFolderResult::Annotated ? 0 : 1; i < records.size(); ++i)
            FUZZ_CHECK(isInside(host(records[i].m_sInputFile), folder));
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    XErrClearError();
}

}  // namespace fuzz
