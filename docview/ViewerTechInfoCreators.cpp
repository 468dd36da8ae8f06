/*
 * Makes page information (format 1183) and word offsets (format 1305) through DoExport. For word
 * offsets, the character set and the text-file flag are stored in members first, because
 * SetOptions reads them only later, in the middle of the in-process export. The finished XML is
 * then read back, and if it shows nothing but asterisks the export is repeated with other
 * character sets. The CreateTmp... methods return the path of a temporary file that the caller has
 * to remove.
 */
#include "docview/ViewerTechInfoCreators.h"

#include <cstring>

#include "devkit/VXLogger.h"
#include "foundation/files/XFileSys.h"
#include "foundation/text/LogLocation.h"
#include "foundation/xml/XMLDoc.h"
#include "platform/fs/FileSystem.h"
#include "platform/reg/Registry.h"

namespace {

// The character sets tried, in this order, after an export whose text came out as asterisks.
constexpr std::uint32_t kRetryCharSets[] = {0x000B000B, 0x000B000C, 0x10000100, 0x40250100, 0x11B50100};
constexpr const char* kGeneralKey = "Software\\Tessaly\\Orvik Tessaly\\Settings\\General";

// A new temporary name with the prefix, made ".xml"; neither name exists afterwards.
std::string TempXmlName(const char* prefix) {
    std::string name;
    MakeTempFileName(prefix, name);
    plat::fs::removeFile(name);
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.find_last_of("/\\");
    // Only a dot after the last slash starts an extension: "/tmp/~EV12.tmp" becomes
    // "/tmp/~EV12.xml", while "/tmp/a.b/~EV12" keeps its folder name and just gains ".xml".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    name += ".xml";
    plat::fs::removeFile(name);
    return name;
}

bool EndsWithTxt(const std::string& path) {
    if (path.size() < 4) return false;
    std::string extension = path.substr(path.size() - 4);
    // The cast matters: std::tolower is undefined for the negative values that bytes from 0x80
    // have where char is signed.
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".txt";
}

}  // namespace

void CViewerTechPageInfoCreator::CreatePageInfo(const std::string& input, const std::string& output) {
    DoExport(1183, input, output);
}

std::string CViewerTechPageInfoCreator::CreateTmpPageInfo(const std::string& input) {
    const std::string path = TempXmlName("~EV");
    CreatePageInfo(input, path);
    return path;
}

void CViewerTechWordInfoCreator::_CreateWordOffsetXml(const std::string& input, const std::string& output,
                                                      std::uint32_t inputCharSet) {
    VXLogPPDebugF(
        "  Start _CreateWordOffsetXml czVTFilePath: %s czDesiredOffsetXmlPath: %s dwInputCharSet: %d",
        input.c_str(), output.c_str(), int(inputCharSet));
    // Set afresh on each call, so a flag from an earlier document does not carry over to this one.
    m_bIsTextFile = false;
    m_dwInputCharSet = inputCharSet;
    if (EndsWithTxt(input)) m_bIsTextFile = true;
    DoExport(1305, input, output);
}

void CViewerTechWordInfoCreator::CreateWordOffsetXml(const std::string& input, const std::string& output) {
    VXLogPPDebug(
        "CViewerTechWordInfoCreator::CreateWordOffsetXml(const std::string& input, const std::string& "
        "output)");
    _CreateWordOffsetXml(input, output, 0);
    // An output that cannot be loaded also returns here, since the check answers false for it; it
    // is not retried.
    if (!_IsOffsetXmlAllAsterisks(output)) return;
    // The first export is kept aside: when no character set does better, it is the one kept.
    const std::string first = output + ".first";
    plat::fs::removeFile(first);
    // If the copy fails there is nothing to put back, and the output of the last retry stays.
    const bool keptFirst = plat::fs::copyFile(output, first, false) == 0;
    bool good = false;
    for (std::uint32_t charSet : kRetryCharSets) {
        VXLogPPErrorF("_CreateWordOffsetXml created an invalid xml file. Trying format (%d).", int(charSet));
        plat::fs::removeFile(output);
        _CreateWordOffsetXml(input, output, charSet);
        if (!_IsOffsetXmlAllAsterisks(output)) {
            good = true;
            break;
        }
    }
    if (!good) {
        VXLogPPErrorF("Offset XML '%s' created from VT doc '%s' seems to be corrupt. Continuing...",
                      output.c_str(), input.c_str());
        if (keptFirst) plat::fs::replaceFile(first, output);
    }
    plat::fs::removeFile(first);
}

std::string CViewerTechWordInfoCreator::CreateTmpWordOffsetXml(const std::string& input) {
    VXLogPPDebug("CViewerTechWordInfoCreator::CreateTmpWordOffsetXml(const std::string& input)");
    const std::string path = TempXmlName("~EO");
    CreateWordOffsetXml(input, path);
    return path;
}

void CViewerTechWordInfoCreator::SetOptions() {
    VXLogPPDebug(KVO_LOG_LOCATION("  DASetOption _CreateWordOffsetXml").c_str());
    SetOption(std::uint32_t(77), true);
    SetOption(std::uint32_t(75), std::uint32_t(0x400000));
    // The registry value works only as a switch: 1 and 5 both give 0xF000, and 0 gives 0.
    SetOption(std::uint32_t(338691), std::uint32_t(GetTimeZoneFromReg() ? 0xF000 : 0));
    // The character set reaches the layer for ".txt" inputs only; the first attempt passes 0.
    if (m_bIsTextFile) SetOption(std::uint32_t(342980), m_dwInputCharSet);
}

std::uint32_t CViewerTechWordInfoCreator::GetTimeZoneFromReg() {
    plat::reg::Key key;
    // Without the key the answer is 0 and nothing is written; only a missing or unfit value is
    // replaced.
    if (plat::reg::Key::root(plat::reg::Hive::CurrentUser).open(kGeneralKey, plat::reg::kRead, key) !=
        plat::reg::kSuccess)
        return 0;
    plat::reg::Value value;
    std::uint32_t zone = 0;
    if (key.getValue("SCCTimeZone", value) != plat::reg::kSuccess || value.type != plat::reg::kTypeDword ||
        value.data.size() != 4) {
        // Missing or of another type: written as 0, and read as 0.
        SaveTimeZonetoReg();
        return 0;
    }
    // The size check above keeps this copy within both buffers.
    std::memcpy(&zone, value.data.data(), 4);
    return zone;
}

// Failures are only logged, as GetTimeZoneFromReg returns 0 whether or not the value was stored.
void CViewerTechWordInfoCreator::SaveTimeZonetoReg() {
    plat::reg::Key key;
    plat::reg::Key::root(plat::reg::Hive::CurrentUser).open(kGeneralKey, plat::reg::kAllAccess, key);
    if (key.setDword("SCCTimeZone", 0) == plat::reg::kSuccess)
        VXLogPPDebug(KVO_LOG_LOCATION("Success writing to Registry.").c_str());
    else
        VXLogPPDebug(KVO_LOG_LOCATION("Error writing to Registry.").c_str());
    if (key.close() == plat::reg::kSuccess)
        VXLogPPDebug(KVO_LOG_LOCATION("Success closing key").c_str());
    else
        VXLogPPDebug(KVO_LOG_LOCATION("Error closing key").c_str());
}

// True asks the caller for another attempt, so a document without a root or without any paragraph
// text counts as all asterisks too.
bool _IsOffsetXmlAllAsterisks(const std::string& path) {
    XMLDoc document(3);
    if (!document.Load(path, true)) {
        VXLogPPErrorF("_IsOffsetXmlAllAsterisks unable to open xml file '%s'.", path.c_str());
        return false;
    }
    XmlNodePtr root = document.GetDocumentElement();
    if (!root) return true;
    const XmlNodeListPtr paragraphs = XMLDoc::SelectNodes(root, "//p");
    std::string seen;
    int tested = 0;
    // At most ten nodes are tested, so a long file is judged by its beginning: text after ten
    // nodes of asterisks is not seen.
    for (std::size_t i = 0; paragraphs && i < paragraphs.length() && tested < 10; ++i) {
        const XmlNodeListPtr children = XMLDoc::SelectNodes(paragraphs.item(i), "./node()");
        for (std::size_t j = 0; children && j < children.length() && tested < 10; ++j) {
            // The text accumulates and is not cleared. For nodes "", "**" and "a", the first is
            // skipped uncounted, the second makes tested 1, and the third gives "**a", which
            // returns false. Once something is in seen, empty nodes count towards the ten as well.
            seen += XMLDoc::GetNodeText(children.item(j));
            if (seen.empty()) continue;
            // Only asterisks and blanks are no text; every other character is, accented letters
            // (bytes from 0x80) and '~' included.
            for (char c : seen)
                if (c != '*' && c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
            ++tested;
        }
    }
    return true;
}
