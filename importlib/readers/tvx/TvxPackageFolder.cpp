#include "importlib/readers/tvx/TvxPackageFolder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "devkit/VXLogger.h"
#include "foundation/files/StdFolderFileList.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CharClass.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kStars = "*********************************************************";
// The record type of a package file that is neither video, exhibit list nor container.
constexpr auto kTvxOtherFile = static_cast<CTxImportData::ETxFileTypes>(11);
// Longest line start looked at for the annotated-text mark.
constexpr std::size_t kLineRoom = 2047;

// The files of an extracted Tvx package that may become records: everything but the transcript
// forms the package's own reader takes (".xml", ".ptf"), its enciphered exhibit references
// (".eex") and archives (".zip", also the extractor's copy of the package archive), compared
// without regard to case. A name without extension stays. Empty files are left out by the base.
class CTvxFolderList : public CStdFolderFileList {
public:
    bool ExcludeFile(const char* extension) override {
        if (extension == nullptr) return false;
        for (const char* excluded : {".eex", ".xml", ".ptf", ".zip"})
            if (plat::text::equalNoCase(extension, excluded)) return true;
        return false;
    }
};

// The file of `folder` (which ends in a separator) named `name` without regard to case, as the
// package's names are meant; empty when there is none.
std::string findInFolder(const std::string& folder, const std::string& name) {
    std::vector<plat::fs::DirEntry> entries;
    if (plat::fs::listDirectory(folder, name, entries) != 0) return {};
    for (const plat::fs::DirEntry& entry : entries)
        if (!entry.status.isDirectory) return folder + entry.name;
    return {};
}

// Reads one line of at most `room` characters (the rest of a longer line is passed over),
// without its line end; false at the end of the file.
bool readLine(std::FILE* file, std::size_t room, std::string& line) {
    line.clear();
    int c = std::fgetc(file);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::fgetc(file))
        if (line.size() < room) line += static_cast<char>(c);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// The first two lines of a text (empty when missing or when the file cannot be opened).
void firstTwoLines(const std::string& path, std::string& first, std::string& second) {
    first.clear();
    second.clear();
    std::FILE* file = std::fopen(plat::fs::hostName(path).c_str(), "r");
    if (file == nullptr) return;
    if (readLine(file, kLineRoom, first)) readLine(file, kLineRoom, second);
    std::fclose(file);
}

// Moves a file; a failure is not reported (the record then names a file its reader cannot open).
void moveFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
}

}  // namespace

bool IsPtfText(const char* path) {
    std::FILE* file = path != nullptr ? std::fopen(plat::fs::hostName(path).c_str(), "r") : nullptr;
    if (file == nullptr) return false;
    std::string line;
    bool ptf = false;
    if (readLine(file, 19, line) && line == "begin=Head")
        ptf = readLine(file, 19, line) && line == "type=ptf";
    std::fclose(file);
    return ptf;
}

ETvxFolderResult ReadTvxPackageFolder(const std::string& folder, std::vector<CTxImportData>& records,
                                      STvxPackageFolder& result,
                                      const std::function<bool(std::string&)>& makeSaveFile) {
    if (records.empty()) return ETvxFolderResult::NoTranscript;
    // The transcript: an annotated text wins at once; otherwise XML over PTF over text.
    const std::string text = findInFolder(folder, "transcript.txt");
    records.front().m_sSavedFile = text.empty() ? folder + "transcript.txt" : text;
    CTxImportData transcript;
    if (!text.empty()) {
        if (IsPtfText(text.c_str())) {
            const std::string ptf = folder + "transcript.ptf";
            moveFile(text, ptf);
            transcript.m_eType = CTxImportData::eTxPtf;
            transcript.m_sInputFile = ptf;
            result.textCopy = true;
        } else {
            transcript.m_eType = CTxImportData::eTxAscii;
            std::string first;
            std::string second;
            firstTwoLines(text, first, second);
            if (first.rfind("<TRN>", 0) == 0 || second.rfind("<TRN>", 0) == 0) {
                CTxImportData annotated(records.front());
                annotated.m_eType = CTxImportData::eTxTrn;
                const std::string trn = folder + "transcript.trn";
                moveFile(text, trn);
                annotated.m_sInputFile = trn;
                records.clear();
                records.push_back(annotated);
                return ETvxFolderResult::Annotated;
            }
            if (first.find("<%xml") != std::string::npos) result.textCopy = true;
            transcript.m_sInputFile = text;
        }
    } else if (const std::string ptf = findInFolder(folder, "transcript.ptf"); !ptf.empty()) {
        transcript.m_eType = CTxImportData::eTxPtf;
        transcript.m_sInputFile = ptf;
        result.textCopy = true;
    }
    std::string xml = findInFolder(folder, "transcript.xml");
    if (xml.empty()) xml = findInFolder(folder, "transcript-dom.xml");
    if (!xml.empty()) {
        transcript.m_eType = CTxImportData::eTxTvxXml;
        transcript.m_sInputFile = xml;
    }
    if (transcript.m_sInputFile.empty()) return ETvxFolderResult::NoTranscript;
    if (!makeSaveFile || !makeSaveFile(result.saveFile)) return ETvxFolderResult::NoSaveFile;
    transcript.m_sSavedFile = result.saveFile;
    records.push_back(transcript);

    // Every other file of the package: its video list, exhibit list, transcript container and
    // the exhibits themselves.
    CTvxFolderList files;
    std::string root = folder;
    std::string relative;
    std::string pattern = "*.*";
    files.CollectFiles(root, relative, pattern);
    VXLogPPInfo(kStars);
    VXLogPPInfo("*");
    VXLogPPInfo("*TVX Import");
    VXLogPPInfoF("*    TVX File: %s", records.front().m_sFileName.c_str());
    for (const std::string& file : files.GetFiles()) {
        const std::string name = fs::path(file).filename().string();
        const std::string lowerName = plat::text::toLower(name);
        if (lowerName.find("transcript.txt") != std::string::npos) continue;
        CTxImportData::ETxFileTypes type = kTvxOtherFile;
        if (lowerName.find("transcript.vid") != std::string::npos) {
            type = CTxImportData::eTxVideo;
            VXLogPPInfo("*    transcript.vid");
        } else if (lowerName.find("transcript.exh") != std::string::npos) {
            type = CTxImportData::eTxExhibits;
            VXLogPPInfo("*    transcript.exh");
        } else if (lowerName.find("scriv.ptx") != std::string::npos) {
            type = CTxImportData::eTxBinary;
            VXLogPPInfo("*    scriv.ptx");
            // The package carries a transcript container of its own: the save takes it.
            records.front().m_bFlag1 = 1;
        }
        CTxImportData record;
        record.m_eType = type;
        record.m_sInputFile = file;
        record.m_sFileName = name;
        VXLogPPInfoF("*    Exhibit File: %s", name.c_str());
        STvxExhibitEntry entry;
        entry.m_sFileName = name;
        entry.m_sFullPath = file;
        const std::string key = plat::text::toLower(fs::path(name).stem().string());
        VXLogPPInfoF("*    Map %s to %s", key.c_str(), name.c_str());
        if (type != CTxImportData::eTxExhibits && type != CTxImportData::eTxBinary)
            result.exhibits.emplace(key, std::move(entry));
        records.push_back(std::move(record));
    }
    VXLogPPInfoF("* TVX temp folder: %s", folder.c_str());
    VXLogPPInfo(kStars);

    // The record's maps hold texts: each exhibit's key with the file it names.
    records[1].m_Map2.clear();
    for (const auto& [key, entry] : result.exhibits) records[1].m_Map2[key] = entry.m_sFullPath;
    return ETvxFolderResult::Transcript;
}
