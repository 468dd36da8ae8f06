#pragma once
#include <map>
#include <string>

#include "bundle/xml/BundleXMLDoc.h"

// "VideoLocations.xml" of the application-data folder: per transcript GUID, the folder where
// its video was last found. Read once; changes are kept in memory and written back by Save,
// which the destructor calls.
class CVideoLocationDoc : public CBundleXMLDoc {
public:
    static constexpr const char* kFileName = "VideoLocations.xml";
    // The document of a new or unreadable file.
    static constexpr const char* kTemplate =
        "<?xml version=\"1.0\" standalone=\"no\" ?>\r\n<VideoLocations>\r\n</VideoLocations>";

    CVideoLocationDoc();
    explicit CVideoLocationDoc(const std::string& path);
    // Saves; a failure is logged, never thrown.
    ~CVideoLocationDoc() override;

    // The stored folder, or an empty text; valid until the next lookup.
    const std::string& GetLocation(const std::string& guid);
    // Adds the pair when the GUID has no entry yet (an existing entry keeps its folder) and
    // marks the document changed either way.
    void SetLocation(const std::string& guid, const std::string& folder);
    // When changed: writes the map (in GUID order) into a new file beside the old one and
    // renames it over the old one, so that a failed save keeps the stored locations. Throws
    // CVXException* ("Error adding video location") when the new file cannot be written.
    void Save();

    bool IsChanged() const { return m_bChanged; }

private:
    void ReadLocations();

    std::string m_strPath;
    bool m_bChanged = false;
    std::map<std::string, std::string> m_locations;
    std::string m_strLookup;
};
