#pragma once
#include <string>

// Counts the pages (image file directories) of a TIFF file from its header and directory chain,
// decoding no image. Never reports an error: an unreadable file gives 0 pages.
class CTiffHeaderInfo {
public:
    explicit CTiffHeaderInfo(const std::string& path);

    int GetPageCount() const { return m_nPageCount; }
    // Set when the file starts with neither "II" nor "MM".
    bool IsNotTiff() const { return m_bNotTiff; }

    // The path as opened: a drive letter, a colon and two backslashes lose one backslash.
    static std::string NormalisePath(const std::string& path);

private:
    int m_nPageCount = 0;
    bool m_bNotTiff = false;
};
