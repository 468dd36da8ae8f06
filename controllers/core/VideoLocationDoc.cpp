/*
 * Keeps a map from transcript GUID to video folder, loaded from an XML file at construction and
 * written back as a whole when something changed. Lookups and additions touch only the map, and
 * the loaded XML document is not updated by them. Save builds fresh text from the map, and the
 * destructor calls it as the last chance to store changes.
 */
#include "controllers/core/VideoLocationDoc.h"

#include <cstdio>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/files/XFileSys.h"
#include "foundation/text/LogLocation.h"
#include "platform/fs/FileSystem.h"

CVideoLocationDoc::CVideoLocationDoc() {
    loadXML(kTemplate);
}

CVideoLocationDoc::CVideoLocationDoc(const std::string& path) : m_strPath(path) {
    // A missing or damaged file counts as empty.
    if (!plat::fs::exists(path) || !Load(path)) loadXML(kTemplate);
    ReadLocations();
}

CVideoLocationDoc::~CVideoLocationDoc() {
    // An exception that leaves a destructor ends the process, so each one is caught and logged
    // here.
    try {
        Save();
    } catch (CVXException* error) {
        LogVXException(error, __FILE__, __LINE__, true);
    } catch (...) {
        LogUnknownException(__FILE__, __LINE__);
    }
}

void CVideoLocationDoc::ReadLocations() {
    if (!m_locations.empty()) return;
    XmlNodeListPtr nodes = SelectNodes(GetDocumentElement(), "/VideoLocations/VideoLocation");
    for (std::size_t i = 0; i < nodes.length(); ++i) {
        const XmlNodePtr node = nodes.item(i);
        // emplace keeps the first entry of a GUID.
        m_locations.emplace(GetAttributeValue(node, "GUID"), GetNodeText(node));
    }
}

const std::string& CVideoLocationDoc::GetLocation(const std::string& guid) {
    const auto found = m_locations.find(guid);
    // Copying into a member gives a missing GUID something to refer to as well, and a lookup adds
    // no entry to the map.
    m_strLookup = found != m_locations.end() ? found->second : std::string();
    return m_strLookup;
}

void CVideoLocationDoc::SetLocation(const std::string& guid, const std::string& folder) {
    m_locations.emplace(guid, folder);
    m_bChanged = true;
}

void CVideoLocationDoc::Save() {
    if (!m_bChanged) return;
    std::string text = "<?xml version=\"1.0\" standalone=\"no\" ?>\r\n<VideoLocations>\r\n";
    for (const auto& [guid, folder] : m_locations)
        text +=
            "<VideoLocation GUID=\"" + EscapeText(guid) + "\">" + EscapeText(folder) + "</VideoLocation>\r\n";
    text += "</VideoLocations>";

    const std::string temporary = m_strPath + ".new";
    // An empty path opens nothing and ends in the exception below, but only when there were
    // changes to save.
    std::FILE* file = m_strPath.empty() ? nullptr : std::fopen(temporary.c_str(), "wb");
    bool written = file != nullptr;
    if (file) {
        written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        // fclose stands first so that the file is closed even after a short write. Its result
        // counts because buffered data may fail to reach the disk only at this point.
        written = std::fclose(file) == 0 && written;
    }
    if (written) {
        SetFileNormal(m_strPath.c_str());
        written = plat::fs::replaceFile(temporary, m_strPath) == 0;
    }
    if (!written) {
        // Removed only if this call opened it.
        if (file) plat::fs::removeFile(temporary);
        ThrowVXExceptionFn(0, "Error adding video location", m_strPath.c_str(), "VideoLocatations", 106,
                           true);
    }
    // Reached only after the replacement succeeded. A failed save stays marked as changed, so the
    // destructor tries again.
    m_bChanged = false;
}
