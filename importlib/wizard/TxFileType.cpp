#include "importlib/wizard/TxFileType.h"

#include <cstring>
#include <map>
#include <tuple>

#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFile.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/readers/WordCase.h"
#include "platform/fs/FileSystem.h"
#include "transcript/container/TXSessionMgr.h"

namespace {

std::string lowerCopy(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Reads up to `size` bytes from the start of the file; false when it cannot be opened.
bool readHead(const char* path, std::string& out, int size) {
    if (plat::fs::isDirectory(path)) return false;
    XFile file;
    if (!file.Open(path, 0)) return false;
    out.assign(static_cast<std::size_t>(size), '\0');
    const int read = file.Read(out.data(), size);
    file.Close();
    out.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    return read >= 0;
}

// Whether `text` declares a default namespace starting with the xmlLegal prefix.
bool declaresXmlLegalNamespace(const std::string& text) {
    for (std::size_t at = text.find("xmlns"); at != std::string::npos; at = text.find("xmlns", at + 5)) {
        std::size_t i = at + 5;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        if (i >= text.size() || text[i] != '=') continue;
        ++i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) continue;
        if (text.compare(i + 1, std::strlen(kXmlLegalNamespacePrefix), kXmlLegalNamespacePrefix) == 0)
            return true;
    }
    return false;
}

int xmlType(const char* path) {
    std::string head;
    if (!readHead(path, head, 511)) return -1;
    // The bytes stop at the first NUL, as a C string of them would.
    head.resize(std::strlen(head.c_str()));
    if (!startsWith(head, "<?xml version")) return -1;
    const std::size_t close = head.find('>');
    if (close == std::string::npos) return -1;
    const std::size_t open = head.find('<', close + 1);
    if (open == std::string::npos) return -1;
    const std::string t = head.substr(open + 1);
    if (startsWith(t, "Transcript ")) return CTxImportData::eTxTvxXml;
    if (declaresXmlLegalNamespace(t)) return CTxImportData::eTxXmlLegal;
    if (startsWith(t, "Transcript")) return CTxImportData::eTxTvxXml;
    if (startsWith(t, "!DOCTYPE Vivuri") || startsWith(t, "!DOCTYPE Transcript"))
        return CTxImportData::eTxXml;
    return -1;
}

}  // namespace

bool CTxFileTypes::IsIntactContainer(const char* path) {
    struct Known {
        std::int64_t size;
        std::int64_t modified;
        bool intact;
    };
    static std::map<std::string, Known> known;
    plat::fs::Status status;
    if (plat::fs::status(path, status) != 0 || status.isDirectory) return false;
    auto it = known.find(path);
    if (it != known.end() && it->second.size == status.size && it->second.modified == status.modificationTime)
        return it->second.intact;
    CWizardUtility::GetWizardUtility();
    const bool intact = CTXSessionMgr::IsFileIntact(path);
    known[path] = Known{status.size, status.modificationTime, intact};
    return intact;
}

int CTxFileTypes::_TxFileType(const char* path) {
    if (!path) return -1;
    const std::string full = path;
    const std::size_t slash = full.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
    // A bare root (or any path ending in a separator) names no file.
    if (name.empty() || (name.size() == 2 && name[1] == ':')) return -1;
    const std::size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : lowerCopy(name.substr(dot));
    if (ext.size() > 4) ext.resize(4);

    if (ext == ".tvx") return CTxImportData::eTxTvxPackage;
    if (ext == ".exe" || ext == ".ptx") return IsIntactContainer(path) ? CTxImportData::eTxBinary : -1;
    if (lowerCopy(name) == "bundle.xml") return CTxImportData::eTxBundleXml;
    if (ext == ".ptf") return CTxImportData::eTxPtf;
    if (ext == ".xml") return xmlType(path);
    if (ext == ".trn") return CTxImportData::eTxTrn;
    if (ext == ".pts") return CTxImportData::eTxPts;
    if (ext == ".txt" || ext == ".asc" || startsWith(ext, ".pr")) return CTxImportData::eTxAscii;
    // Also ".vid": video files are read as the text of their transcript.
    if (startsWith(ext, ".v")) return CTxImportData::eTxAscii;
    if (ext == ".exh") return CTxImportData::eTxExhibits;
    if (ext == ".ptz") return CTxImportData::eTxBundlePackage;
    if (ext == ".pcf") return CTxImportData::eTxCaseFile;
    if (ext == ".wlx") return -1;
    if (ext == ".mdb") return CTxImportData::eTxSanction;
    if (ext == ".doc" || ext == ".wri" || ext == ".wpd" || ext == ".wp")
        return CTxImportData::eTxWordProcessor;
    if (ext == ".rtf") return CTxImportData::eTxRtf;
    return IsTextFile(path) ? CTxImportData::eTxAscii : -1;
}

bool CTxFileTypes::IsTextFile(const char* path) {
    std::string head;
    if (!path || !readHead(path, head, 4096) || head.empty()) return false;
    for (unsigned char c : head)
        if (c < 32 && c != 9 && c != 10 && c != 12 && c != 13) return false;
    return true;
}

bool CTxFileTypes::CanImportWithOthers(const std::string& extension) {
    static const char* const allowed[] = {"ptf", ".ptf", "exe", ".exe", "ptx", ".ptx", "xml", ".xml"};
    const std::string ext = lowerCopy(extension);
    for (const char* a : allowed)
        if (ext == a) return true;
    return false;
}

bool CTxFileTypes::CanImportTogether(const std::vector<CTxImportData>& records,
                                     const std::function<int(const char*)>& typeOf) {
    if (records.size() <= 1) return true;
    for (const CTxImportData& record : records) {
        const int type = typeOf(record.m_sInputFile.c_str());
        if (type != CTxImportData::eTxBinary && type != CTxImportData::eTxPtf &&
            type != CTxImportData::eTxXml)
            return false;
    }
    return true;
}

std::string CTxFileTypes::RefusalText(const std::vector<CTxImportData>& records, int firstType,
                                      const std::function<int(const char*)>& typeOf) {
    if (records.empty()) return {};
    const CTxImportData& first = records.front();
    if (firstType == -1) {
        if (plat::fs::isDirectory(first.m_sInputFile)) return kMsgInputIsDirectory;
        if (!plat::fs::exists(first.m_sInputFile)) return kMsgInputMissing;
        return "The file " + first.m_sFileName + " is not a valid transcript file.";
    }
    if (records.size() > 1 && !CanImportTogether(records, typeOf)) return kMsgCannotImportTogether;
    if (firstType == CTxImportData::eTxCaseFile) return kMsgCaseFile;
    return {};
}

void CTxFileTypes::RecordRefusal(const std::string& text) {
    XErrSetError("WZM_INVALIDENVELOPE", text.c_str());
}

std::string CTxFileTypes::ProperCaseNameWord(const std::string& word) {
    return ProperCaseWord(word);
}
