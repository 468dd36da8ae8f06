#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/zip/ZipXmlDoc.h"
#include "foundation/zip/ZlibEngine.h"
#include "images/exhibits/PEXAuxDataParserXML.h"

class CPexAuxData;
class CPexAuxDataFile;
class CPexAuxDataPage;
class CZipTempDir;

// The member names a package keeps fixed.
inline constexpr const char* kPexAuxDataMember = "auxdata.xml";
inline constexpr const char* kPexOcrMember = "OCR.xml";
inline constexpr const char* kPexPageMLMember = "PAGEML.xml";
inline constexpr const char* kPexRtfMember = "RTF.rtf";
// The path a package opened from a caller's source goes by.
inline constexpr const char* kPexOpenedWithHandle = "*OPENED*WITH*HANDLE*";

// The low-level reader of a portable exhibit package (a zip archive with "auxdata.xml").
// Members are found without regard to letter case and extracted only into the reader's own
// temporary folder, which is removed with the reader.
class IPEXReader {
public:
    virtual bool Open(const char* path) = 0;
    // Over a source the caller keeps open and closes itself.
    virtual bool OpenWithHandle(const ZipByteSource& source) = 0;
    // The page entry's member in memory.
    virtual bool GetPageData(const CPexAuxDataPage* page, std::vector<std::uint8_t>& buffer) = 0;
    virtual bool GetPageFile(const CPexAuxDataPage* page, std::string& path) = 0;
    virtual bool ReadAuxData(CPexAuxData* record, unsigned long parts) = 0;
    virtual bool GetAttachmentFile(const CPexAuxDataFile* file, std::string& path) = 0;
    virtual bool GetOcrFile(std::string& path) = 0;
    virtual bool GetRtfFile(std::string& path) = 0;
    virtual std::unique_ptr<CZipXmlDoc> GetOcrDoc() = 0;
    virtual bool GetPageMLFile(std::string& path) = 0;
    virtual std::unique_ptr<CZipXmlDoc> GetPageMLDoc() = 0;
    virtual ~IPEXReader() = default;
    virtual bool GetAuxDataBuffer(std::vector<std::uint8_t>& buffer) = 0;
    // Reserved operations: the first has no effect, the others answer false.
    virtual void Reserved1(void* argument) = 0;
    virtual bool Reserved2() = 0;
    virtual bool Reserved3() = 0;
};

class CReaderPEX : public IPEXReader, public CPEXAuxDataParserXML {
public:
    CReaderPEX();
    ~CReaderPEX() override;
    CReaderPEX(const CReaderPEX&) = delete;
    CReaderPEX& operator=(const CReaderPEX&) = delete;

    bool Open(const char* path) override;
    bool OpenWithHandle(const ZipByteSource& source) override;
    bool GetPageData(const CPexAuxDataPage* page, std::vector<std::uint8_t>& buffer) override;
    bool GetPageFile(const CPexAuxDataPage* page, std::string& path) override;
    bool ReadAuxData(CPexAuxData* record, unsigned long parts) override;
    bool GetAttachmentFile(const CPexAuxDataFile* file, std::string& path) override;
    bool GetOcrFile(std::string& path) override;
    bool GetRtfFile(std::string& path) override;
    std::unique_ptr<CZipXmlDoc> GetOcrDoc() override;
    bool GetPageMLFile(std::string& path) override;
    std::unique_ptr<CZipXmlDoc> GetPageMLDoc() override;
    bool GetAuxDataBuffer(std::vector<std::uint8_t>& buffer) override;
    void Reserved1(void*) override {}
    bool Reserved2() override { return false; }
    bool Reserved3() override { return false; }

private:
    bool AfterOpen();
    bool ExtractMember(const std::string& name, std::string& path);
    std::unique_ptr<CZipXmlDoc> LoadMember(const char* name, bool preserveWhiteSpace);

    int m_nAuxDataIndex = -1;
    std::unique_ptr<ZlibEngineEx> m_pEngine;
    ZipArchive* m_pArchive = nullptr;
    std::unique_ptr<CZipTempDir> m_pTempDir;
};

// A package as the program holds it: identified by its path, opened on demand, with the
// aux data record it last read and getters that fall back to defaults.
class IPEXFile {
public:
    virtual ~IPEXFile() = default;
    virtual bool Open() = 0;
    virtual bool Close() = 0;
    virtual bool IsOpen() = 0;
    virtual std::string GetGUID() = 0;
    virtual std::string GetName() = 0;
    virtual bool IsImage() = 0;
    virtual std::int32_t GetDataType() = 0;
    // The number of page entries (not of document pages).
    virtual std::uint32_t GetPageCount() = 0;
    // The first entry's member, extracted.
    virtual bool GetFile(std::string& path) = 0;
    virtual bool GetFile(unsigned long dwFileNum, std::vector<std::uint8_t>& buffer) = 0;
    virtual bool GetFile(unsigned long dwFileNum, std::string& path) = 0;
    virtual bool ReadAuxData(CPexAuxData* pData, unsigned long parts) = 0;
    virtual bool GetAuxDataBuffer(std::vector<std::uint8_t>& buffer) = 0;
    virtual bool GetPageFile(const CPexAuxDataPage* pPage, std::string& path) = 0;
    virtual bool GetAttachmentFile(const CPexAuxDataFile* pAttach, std::string& path) = 0;
    virtual bool GetOcrFile(std::string& path) = 0;
    virtual std::unique_ptr<CZipXmlDoc> GetOcrFile() = 0;
    virtual bool GetPageMLFile(std::string& path) = 0;
    virtual bool GetRtfFile(std::string& path) = 0;
    virtual std::unique_ptr<CZipXmlDoc> GetPageML() = 0;
    // Reserved operations: the first two open the package (the second then answers false);
    // the third answers false without opening it.
    virtual void Reserved1(void* argument) = 0;
    virtual bool Reserved2() = 0;
    virtual bool Reserved3() = 0;
};

class CPEXFile : public IPEXFile {
public:
    CPEXFile();
    ~CPEXFile() override;
    CPEXFile(const CPEXFile&) = delete;
    CPEXFile& operator=(const CPEXFile&) = delete;

    bool Open() override;
    bool Close() override;
    bool IsOpen() override { return m_pReader != nullptr; }
    std::string GetGUID() override;
    std::string GetName() override;
    bool IsImage() override;
    std::int32_t GetDataType() override;
    std::uint32_t GetPageCount() override;
    bool GetFile(std::string& path) override;
    bool GetFile(unsigned long dwFileNum, std::vector<std::uint8_t>& buffer) override;
    bool GetFile(unsigned long dwFileNum, std::string& path) override;
    bool ReadAuxData(CPexAuxData* pData, unsigned long parts) override;
    bool GetAuxDataBuffer(std::vector<std::uint8_t>& buffer) override;
    bool GetPageFile(const CPexAuxDataPage* pPage, std::string& path) override;
    bool GetAttachmentFile(const CPexAuxDataFile* pAttach, std::string& path) override;
    bool GetOcrFile(std::string& path) override;
    std::unique_ptr<CZipXmlDoc> GetOcrFile() override;
    bool GetPageMLFile(std::string& path) override;
    bool GetRtfFile(std::string& path) override;
    std::unique_ptr<CZipXmlDoc> GetPageML() override;
    void Reserved1(void*) override { Open(); }
    bool Reserved2() override {
        Open();
        return false;
    }
    bool Reserved3() override { return false; }

    // Throw CVXException* (type 2) when the package cannot be found or opened.
    void OpenPexFile(const std::string& path);
    void OpenPexFileWithHandle(const ZipByteSource& source);

    const std::string& GetPath() const { return m_strPath; }
    unsigned long GetLoadedParts() const { return m_dwLoadedParts; }

private:
    bool OpenPexReaderWithFileHandle(const ZipByteSource& source);
    bool LocalReadAuxData(unsigned long parts);
    // Reads the parts unless they are loaded; false when that read fails.
    bool EnsureParts(unsigned long parts);
    // The entry, with the package open; `first` names the road of GetFile(path).
    bool GetEntry(unsigned long dwFileNum, bool first, const CPexAuxDataPage*& page);

    std::unique_ptr<CPexAuxData> m_pAuxData;
    unsigned long m_dwLoadedParts = 0;
    std::string m_strPath;
    std::unique_ptr<IPEXReader> m_pReader;
};

// Opening packages. Failures throw CVXException*: type 2 for a missing or unreadable
// package, type 1 for a package of the wrong kind.
namespace CPEXFileFactory {
// The flag has no effect.
std::unique_ptr<IPEXFile> OpenPEXFile(const std::string& path, bool flag = false);
std::unique_ptr<IPEXFile> OpenPEXFileWithHandle(const ZipByteSource& source);
std::unique_ptr<IPEXFile> OpenImagePEXFile(const std::string& path);
std::unique_ptr<IPEXFile> OpenImagePEXFileWithHandle(const ZipByteSource& source);
std::unique_ptr<IPEXFile> OpenTextPEXFile(const std::string& path);
}  // namespace CPEXFileFactory
