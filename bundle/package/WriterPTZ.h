#pragma once
#include <string>
#include <vector>

// One file to pack: its path, its member name and whether it is stored uncompressed.
struct CAddFilePTZ {
    std::string m_strPath;
    std::string m_strName;
    bool m_bStore = false;
};

// Packs a bundle folder into a package (.ptz): "sign.xml" first, then bundle.xml, the DTDs,
// the cover page, the pictures and the files of the five content folders.
class CWriterPTZ {
public:
    enum Result {
        ok = 0,
        noBundle = 1,    // the folder has no "bundle.xml"
        signFailed = 2,  // "sign.xml" could not be written
        zipFailed = 3,   // the zip could not be made or not put at the package path
    };

    // The package at the path is replaced only once the new one is complete.
    static int WriteNew(const char* packagePath, const char* bundleFolder);
    // The members after "sign.xml", in package order.
    static std::vector<CAddFilePTZ> CollectFiles(const std::string& bundleFolder);
};
