/*
 * Decides which kind of import input a path names, and words the refusal when it is none. The
 * decision goes by name and extension first; the file itself is examined for .xml, .exe, .ptx and
 * unlisted extensions. The type code and the reason for a refusal come from the same function, so
 * they cannot disagree about the tests. The checks on a whole selection take their type function
 * from the caller. Results of the container check are kept in a map for the life of the process,
 * since later questions about an unchanged file can then be answered without checking it again.
 */
#include "importlib/wizard/TxFileType.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "devkit/VXLogger.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFile.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/readers/WordCase.h"
#include "platform/fs/FileSystem.h"
#include "transcript/container/TXSessionMgr.h"

namespace {

// Changes ASCII capitals only, whatever the locale: 'A' (65) becomes 'a' (97), and bytes above 127
// stay as they are.
std::string lowerCopy(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// With a start position of 0, rfind can match only at index 0, so the rest of the text is not
// searched.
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
    // Cuts off the zero padding that the read did not fill. A 100-byte file asked for 4096 bytes
    // leaves 100; with the padding kept, IsTextFile would meet NUL bytes and reject it.
    out.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    // An empty file counts as read: the result is true with an empty text, so callers deal with
    // emptiness themselves.
    return read >= 0;
}

// Whether `text` declares a default namespace starting with the xmlLegal prefix.
bool declaresXmlLegalNamespace(const std::string& text) {
    // Moves on by 5, the length of "xmlns", after each hit that fails. A prefixed declaration such
    // as xmlns:a= fails at the ':' and the search continues behind it.
    for (std::size_t at = text.find("xmlns"); at != std::string::npos; at = text.find("xmlns", at + 5)) {
        std::size_t i = at + 5;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        if (i >= text.size() || text[i] != '=') continue;
        ++i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) continue;
        // Only as many characters as the prefix has are compared, so whatever follows it in the
        // address is accepted. An address cut off by the end of the bytes read does not match.
        if (text.compare(i + 1, std::strlen(kXmlLegalNamespacePrefix), kXmlLegalNamespacePrefix) == 0)
            return true;
    }
    return false;
}

// The first markup after the XML declaration, for a refusal: up to its closing '>' (or the
// bytes read), at most 60 characters.
std::string firstMarkup(const std::string& text) {
    // The caller's text starts after the '<', so it is put back here. For "html>" the '>' is at 4,
    // which gives "<html" and then "<html>". Without a '>', find returns the largest value and the
    // minimum is 60.
    std::string markup = "<" + text.substr(0, std::min(text.find('>'), std::size_t(60)));
    if (text.find('>') <= 60) markup += '>';
    for (char& c : markup)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return markup;
}

// The XML test: the type of an ".xml" file from its first 511 bytes; -1 with the reason in
// `why` when it is none the import reads.
int xmlType(const char* path, std::string* why) {
    // Returns -1 so that a refusal is a single return statement. The reason is dropped when the
    // caller passed no place for it.
    const auto refuse = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return -1;
    };
    std::string head;
    if (!readHead(path, head, 511)) return refuse("It cannot be read.");
    // The bytes stop at the first NUL, as a C string of them would.
    head.resize(std::strlen(head.c_str()));
    // The match is at the very first byte, so text or blanks ahead of the declaration lead to this
    // refusal too.
    if (!startsWith(head, "<?xml version"))
        return refuse("It does not begin with an XML declaration (\"<?xml version\").");
    const std::size_t close = head.find('>');
    if (close == std::string::npos) return refuse("Its XML declaration does not end.");
    const std::size_t open = head.find('<', close + 1);
    if (open == std::string::npos) return refuse("Nothing follows its XML declaration.");
    const std::string t = head.substr(open + 1);
    // The order matters. Transcript followed by a space is settled before the namespace is looked
    // at, so such an element is eTxTvxXml even when it declares the xmlLegal namespace. Transcript
    // followed by something else, such as '>' or a line break, is tested only after the namespace.
    if (startsWith(t, "Transcript ")) return CTxImportData::eTxTvxXml;
    if (declaresXmlLegalNamespace(t)) return CTxImportData::eTxXmlLegal;
    if (startsWith(t, "Transcript")) return CTxImportData::eTxTvxXml;
    // The viewer saves a transcript as a transcript document (DOCTYPE Transcript) or as a
    // transcript summary (DOCTYPE BinderTranscriptInfo), which the XML transcript reader reads
    // alike.
    if (startsWith(t, "!DOCTYPE Vivuri") || startsWith(t, "!DOCTYPE Transcript") ||
        startsWith(t, "!DOCTYPE BinderTranscriptInfo"))
        return CTxImportData::eTxXml;
    return refuse("Its XML declaration is followed by \"" + firstMarkup(t) +
                  "\", where a transcript document (a Transcript, BinderTranscriptInfo or Vivuri "
                  "document type, or a Transcript element) or an xmlLegal document was expected.");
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
    // A path without a file, or a directory, is answered without an entry in the map, so a file
    // created there later gets a full check.
    if (plat::fs::status(path, status) != 0 || status.isDirectory) return false;
    auto it = known.find(path);
    // Both size and time must be unchanged. Otherwise the file is checked again and its old entry
    // overwritten below; a negative result is remembered just like a positive one.
    if (it != known.end() && it->second.size == status.size && it->second.modified == status.modificationTime)
        return it->second.intact;
    CWizardUtility::GetWizardUtility();
    const bool intact = CTXSessionMgr::IsFileIntact(path);
    known[path] = Known{status.size, status.modificationTime, intact};
    return intact;
}

namespace {

int typeOf(const char* path, std::string* why) {
    const auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return -1;
    };
    // A null path gives -1 without a reason, so RefusalReason returns an empty text for it.
    if (!path) return -1;
    const std::string full = path;
    // Both kinds of separator count, so "C:\in/a.txt" yields "a.txt". A path without one is taken
    // whole as the name.
    const std::size_t slash = full.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
    // A bare root (or any path ending in a separator) names no file.
    if (name.empty() || (name.size() == 2 && name[1] == ':')) return refuse("It names no file.");
    const std::size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : lowerCopy(name.substr(dot));
    // Four characters include the dot, so longer extensions fall in with their short forms:
    // ".docx" is treated as ".doc" and ".html" becomes ".htm". Comparisons below must therefore
    // use at most four characters.
    if (ext.size() > 4) ext.resize(4);

    if (ext == ".tvx") return CTxImportData::eTxTvxPackage;
    if (ext == ".exe" || ext == ".ptx")
        return CTxFileTypes::IsIntactContainer(path)
                   ? CTxImportData::eTxBinary
                   : refuse(
                         "It is no intact transcript: it is damaged (its check sum does not match) or it "
                         "is another kind of file.");
    // Has to come before the .xml test, which would judge the file by its content; a bundle is
    // known by its name alone.
    if (lowerCopy(name) == "bundle.xml") return CTxImportData::eTxBundleXml;
    if (ext == ".ptf") return CTxImportData::eTxPtf;
    if (ext == ".xml") return xmlType(path, why);
    if (ext == ".trn") return CTxImportData::eTxTrn;
    if (ext == ".pts") return CTxImportData::eTxPts;
    if (ext == ".txt" || ext == ".asc" || startsWith(ext, ".pr")) return CTxImportData::eTxAscii;
    // Also ".vid": video files are read as the text of their transcript.
    if (startsWith(ext, ".v")) return CTxImportData::eTxAscii;
    if (ext == ".exh") return CTxImportData::eTxExhibits;
    if (ext == ".ptz") return CTxImportData::eTxBundlePackage;
    if (ext == ".pcf") return CTxImportData::eTxCaseFile;
    if (ext == ".wlx") return refuse("Word lists (.wlx) are not transcripts.");
    if (ext == ".mdb") return CTxImportData::eTxSanction;
    if (ext == ".doc" || ext == ".wri" || ext == ".wpd" || ext == ".wp")
        return CTxImportData::eTxWordProcessor;
    if (ext == ".rtf") return CTxImportData::eTxRtf;
    // The last resort for extensions not listed above, including none at all: the content decides.
    return CTxFileTypes::IsTextFile(path)
               ? CTxImportData::eTxAscii
               : refuse(
                     "Its extension is none the import reads, and it is not plain text: it holds control "
                     "characters or nothing at all.");
}

}  // namespace

int CTxFileTypes::_TxFileType(const char* path) {
    return typeOf(path, nullptr);
}

// Runs the whole classification again, including any reading of the file, so the reason reflects
// the file as it is now.
std::string CTxFileTypes::RefusalReason(const char* path) {
    std::string why;
    if (typeOf(path, &why) != -1) return {};
    return why;
}

std::string CTxFileTypes::NotValidText(const std::string& name, const std::string& path) {
    std::string text = "The file " + name + " is not a valid transcript file.";
    if (const std::string why = RefusalReason(path.c_str()); !why.empty()) text += "\n\n" + why;
    return text;
}

bool CTxFileTypes::IsTextFile(const char* path) {
    std::string head;
    if (!path || !readHead(path, head, 4096) || head.empty()) return false;
    // The unsigned type matters: as signed values, bytes above 127 would be negative, fall below
    // 32 and rule out text with accented letters.
    for (unsigned char c : head)
        if (c < 32 && c != 9 && c != 10 && c != 12 && c != 13) return false;
    return true;
}

bool CTxFileTypes::CanImportWithOthers(const std::string& extension) {
    // Each extension is listed with and without its dot, so callers may pass either form.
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
        // The parameter hides this file's own typeOf, so the caller's function decides.
        // CanImportWithOthers looks at the extension alone; an xmlLegal file passes there and is
        // turned back here.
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
    // A directory or a missing file is named as such first; the general text with its reason is
    // left for files that exist.
    if (firstType == -1) {
        if (plat::fs::isDirectory(first.m_sInputFile)) return kMsgInputIsDirectory;
        if (!plat::fs::exists(first.m_sInputFile)) return kMsgInputMissing;
        return NotValidText(first.m_sFileName, first.m_sInputFile);
    }
    // Comes before the case file test, so a case file selected with others gets the text about the
    // combination, and one selected alone gets its own.
    if (records.size() > 1 && !CanImportTogether(records, typeOf)) return kMsgCannotImportTogether;
    if (firstType == CTxImportData::eTxCaseFile) return kMsgCaseFile;
    return {};
}

void CTxFileTypes::RecordRefusal(const std::string& text) {
    // The text is passed as an argument, not as the format, so a percent sign in a file name is
    // logged as it stands.
    VXLogPPWarnF("Input refused: %s", text.c_str());
    XErrSetError("WZM_INVALIDENVELOPE", text.c_str());
}

std::string CTxFileTypes::ProperCaseNameWord(const std::string& word) {
    return ProperCaseWord(word);
}
