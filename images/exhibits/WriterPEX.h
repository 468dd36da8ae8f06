#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CAddFilePEX;
class CPexAuxData;

// Return codes of the package construction.
enum : std::uint16_t {
    PEX_CONSTRUCT_OK = 0,
    PEX_CONSTRUCT_BAD_ARGUMENT = 1000,  // a required argument is null, or no image
    PEX_CONSTRUCT_TARGET_EXISTS = 1001,
    PEX_CONSTRUCT_WRITE_FAILED = 1002,
};

// Builds portable exhibit packages. Members in order: "auxdata.xml", the pages ("p<n>" and
// the source's extension), "OCR.xml", the attachments, "PAGEML.xml"; deflated at level 6.
class CWriterPEX {
public:
    virtual ~CWriterPEX() = default;

    // Writes the package over pexPath (its folder made when missing); any list or file
    // record may be null. False when any step fails.
    bool WritePEX(const char* pexPath, CPexAuxData* record, CAddFilePEX* pages, CAddFilePEX* ocr,
                  CAddFilePEX* attachments, CAddFilePEX* pageML);

    // Names the members, gives GUIDs to records without one, rebuilds the record's page
    // entries and attachments from the lists given, and counts the members. An attachment
    // whose name another member already has (without regard to letter case) gets its stem
    // with "-2", "-3" ... before the extension.
    static void PrepareAuxData(unsigned long& count, CPexAuxData* record, CAddFilePEX* pages,
                               CAddFilePEX* ocr, CAddFilePEX* attachments, CAddFilePEX* pageML);
    // Writes the record as auxdata.xml; false when the file cannot be opened, a write is
    // refused or closing it fails.
    static bool WriteAuxDataFile(const char* path, const CPexAuxData* record);
    static bool ZipPackage(unsigned long count, const char* zipPath, const char* auxdataPath,
                           CAddFilePEX* pages, CAddFilePEX* ocr, CAddFilePEX* attachments,
                           CAddFilePEX* pageML);
};

// Replaces the package's auxdata.xml with the record; the package is unchanged on failure.
bool WritePEXAuxData(const char* pexPath, const CPexAuxData* record);
// Puts the OCR file in as "OCR.xml" and names it in the record's auxdata.xml.
bool InsertOCRIntoPEX(const char* pexPath, CPexAuxData* record, CAddFilePEX* ocr);
// Copies the package and gives the copy the record as its metadata, then the OCR file when
// one is named. False when the copy, the metadata or a named OCR file fails.
bool CopyPEXWithAuxData(const std::string& source, const std::string& target, CPexAuxData* record,
                        const std::string& ocrPath, bool failIfExists);

namespace CPEXFileFactory {
// An image package of the images (Pages = `pages` for a single image, else 1 each) with the
// OCR file when it exists. Codes above; 0 clears the current file error.
std::uint16_t ConstructImagePEXFile(const std::string& pexPath, const std::vector<std::string>* images,
                                    CPexAuxData* record, int pages, const std::string* ocrPath);
}  // namespace CPEXFileFactory
