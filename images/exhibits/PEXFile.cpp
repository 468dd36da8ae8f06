/*
 * Opens a portable exhibit, a zip archive with an aux data member that describes its content, and
 * reads it on demand. CReaderPEX owns the archive and a temporary folder and hands out members as
 * extracted files, byte buffers or XML documents. CPEXFile adds caching: its getters call
 * EnsureParts, which opens the archive and fills the record when the wanted parts are not loaded
 * yet. m_dwLoadedParts must match what the record holds. The factory functions open a file and
 * check whether it is an image. Most failures come back as false, null or a default, while
 * OpenPexFile, OpenPexFileWithHandle and the factory raise an exception.
 */
#include "images/exhibits/PEXFile.h"

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/files/XFileSys.h"
#include "foundation/zip/ZipTempDir.h"
#include "images/exhibits/PexAuxData.h"

namespace {

// A message located as the kit writes it: text, tab, source file, line and the signature.
std::string located(const std::string& text, unsigned line, const char* signature) {
    // The line number is a literal chosen by the caller, not __LINE__, so it does not follow edits
    // to this file.
    return text + "\tPEXFile " + std::to_string(line) + " " + signature;
}

}  // namespace

// ------------------------------------------------------------------ CReaderPEX

CReaderPEX::CReaderPEX() = default;

// The temporary folder object was built on the engine and the archive handle, so it has to be
// destroyed while both still exist.
CReaderPEX::~CReaderPEX() {
    // Extracted members go with the temporary folder; the archive is closed first.
    m_pTempDir.reset();
    if (m_pArchive && m_pEngine) m_pEngine->CloseArchive(m_pArchive);
    m_pArchive = nullptr;
}

bool CReaderPEX::Open(const char* path) {
    // A reader serves one archive; a second open is refused, because overwriting m_pArchive would
    // lose the handle that still needs closing.
    if (!path || m_pArchive) return false;
    if (!m_pEngine) m_pEngine = std::make_unique<ZlibEngineEx>();
    m_pArchive = m_pEngine->OpenArchive(path, "r");
    return AfterOpen();
}

bool CReaderPEX::OpenWithHandle(const ZipByteSource& source) {
    if (m_pArchive) return false;
    if (!m_pEngine) m_pEngine = std::make_unique<ZlibEngineEx>();
    m_pArchive = m_pEngine->OpenArchiveSource(source);
    return AfterOpen();
}

// Shared end of both ways to open. An archive counts as an exhibit when it contains the aux data
// member; otherwise it is closed and the handle cleared, which leaves the reader unopened and
// ready for another try. The index found here is kept for ReadAuxData and GetAuxDataBuffer.
bool CReaderPEX::AfterOpen() {
    if (!m_pArchive) return false;
    m_nAuxDataIndex = m_pEngine->FindEntry(m_pArchive, kPexAuxDataMember);
    if (m_nAuxDataIndex < 0) {
        m_pEngine->CloseArchive(m_pArchive);
        m_pArchive = nullptr;
        return false;
    }
    m_pTempDir = std::make_unique<CZipTempDir>(m_pEngine.get(), m_pArchive);
    return true;
}

// Finds a member by name and extracts it through the temporary folder. `path` changes on success
// alone, and the file it names goes with the reader's temporary folder, so it must be used or
// copied before the reader is destroyed.
bool CReaderPEX::ExtractMember(const std::string& name, std::string& path) {
    if (!m_pArchive || !m_pTempDir) return false;
    const int index = m_pEngine->FindEntry(m_pArchive, name.c_str());
    if (index < 0) return false;
    std::string extracted;
    if (!m_pTempDir->GetZipFileTemp(index, extracted)) return false;
    path = extracted;
    return true;
}

// Reads the page's member straight into memory, without a file in the temporary folder.
bool CReaderPEX::GetPageData(const CPexAuxDataPage* page, std::vector<std::uint8_t>& buffer) {
    if (!m_pArchive || !page) return false;
    const int index = m_pEngine->FindEntry(m_pArchive, page->m_File.m_strName.c_str());
    if (index < 0) return false;
    // The buffer grows with the data read, never by the size the archive claims.
    return m_pEngine->ReadWholeEntry(m_pArchive, index, buffer);
}

bool CReaderPEX::GetPageFile(const CPexAuxDataPage* page, std::string& path) {
    return page && ExtractMember(page->m_File.m_strName, path);
}

bool CReaderPEX::GetAttachmentFile(const CPexAuxDataFile* file, std::string& path) {
    return file && ExtractMember(file->m_strName, path);
}

bool CReaderPEX::GetOcrFile(std::string& path) {
    // Looks for the fixed member name, not the file name in the record, so it works before any aux
    // data has been read; the RTF and PageML methods do the same.
    return ExtractMember(kPexOcrMember, path);
}

bool CReaderPEX::GetRtfFile(std::string& path) {
    return ExtractMember(kPexRtfMember, path);
}

bool CReaderPEX::GetPageMLFile(std::string& path) {
    return ExtractMember(kPexPageMLMember, path);
}

// Loads one member as XML. Null covers a missing member, an entry that cannot be opened and a load
// that reports a negative result.
std::unique_ptr<CZipXmlDoc> CReaderPEX::LoadMember(const char* name, bool preserveWhiteSpace) {
    if (!m_pArchive) return nullptr;
    const int index = m_pEngine->FindEntry(m_pArchive, name);
    if (index < 0 || !m_pEngine->OpenEntry(m_pArchive, index)) return nullptr;
    auto document = std::make_unique<CZipXmlDoc>(3);
    const long result = document->LoadFromEntry(m_pEngine.get(), m_pArchive, preserveWhiteSpace);
    // Closed before the result is tested, so that a failed load does not leave the entry open.
    m_pEngine->CloseEntry(m_pArchive);
    if (result < 0) return nullptr;
    return document;
}

std::unique_ptr<CZipXmlDoc> CReaderPEX::GetOcrDoc() {
    // White space is kept here and for PageML, unlike the aux data, which is loaded without
    // white-space-only text.
    return LoadMember(kPexOcrMember, true);
}

std::unique_ptr<CZipXmlDoc> CReaderPEX::GetPageMLDoc() {
    return LoadMember(kPexPageMLMember, true);
}

// Parses the aux data member into `record`. On false the record may be partly filled, since the
// part readers write to it directly.
bool CReaderPEX::ReadAuxData(CPexAuxData* record, unsigned long parts) {
    VXLogPPDebug(__PRETTY_FUNCTION__);
    if (!m_pArchive || !record) return false;
    VXLogPPInfo("ReadAuxData Openzip file");
    if (!m_pEngine->OpenEntry(m_pArchive, m_nAuxDataIndex)) return false;
    VXLogPPInfo("Load zip file document");
    // Loaded without white-space-only text, as the format was always read.
    CZipXmlDoc document(3);
    const long result = document.LoadFromEntry(m_pEngine.get(), m_pArchive, false);
    m_pEngine->CloseEntry(m_pArchive);
    if (result < 0) return false;
    return ReadAuxDataFromDOM(document, parts, record);
}

// Hands out the raw bytes of the aux data member; nothing is parsed and no record is touched.
bool CReaderPEX::GetAuxDataBuffer(std::vector<std::uint8_t>& buffer) {
    if (!m_pArchive) return false;
    return m_pEngine->ReadWholeEntry(m_pArchive, m_nAuxDataIndex, buffer);
}

// ------------------------------------------------------------------ CPEXFile

CPEXFile::CPEXFile() : m_pAuxData(std::make_unique<CPexAuxData>()) {}

CPEXFile::~CPEXFile() {
    Close();
}

// Does nothing when a reader is already present, so every method that needs the archive can call
// it first.
bool CPEXFile::Open() {
    if (m_pReader) return true;
    auto reader = std::make_unique<CReaderPEX>();
    if (!reader->Open(m_strPath.c_str())) {
        VXLogPPDebugF("CPEXFile::Open could not open PEX file '%s'.", m_strPath.c_str());
        return false;
    }
    // Stored after a successful open, so a non-null m_pReader means an open archive.
    m_pReader = std::move(reader);
    return true;
}

// Drops the reader and its temporary folder but keeps the record and m_dwLoadedParts, so getters
// can still answer from parts that are already loaded.
bool CPEXFile::Close() {
    m_pReader.reset();
    return true;
}

// Replaces the whole record with a fresh read of exactly `parts`. Pointers into the old record,
// such as a page from GetEntry, are dangling afterwards. If the archive cannot be opened, the old
// record and its part bits stay as they were.
bool CPEXFile::LocalReadAuxData(unsigned long parts) {
    if (!Open()) {
        VXLogPPDebugF("CPEXFile::LocalReadAuxData could not open PEX file '%s'.", m_strPath.c_str());
        return false;
    }
    // A new record is needed because the parser refuses to fill page, attachment, link and
    // annotation lists that already have entries.
    m_pAuxData = std::make_unique<CPexAuxData>();
    if (!m_pReader->ReadAuxData(m_pAuxData.get(), parts)) {
        // The record is now empty or partly read: no getter may answer from it.
        m_dwLoadedParts = 0;
        VXLogPPDebugF("CPEXFile::LocalReadAuxData could not read aux data from '%s'.", m_strPath.c_str());
        return false;
    }
    // Assigned, not combined with the earlier bits: parts loaded before went away with the old
    // record.
    m_dwLoadedParts = parts;
    return true;
}

// All wanted bits must be loaded. With 0x05 cached, a request for 0x01 is served as it is; with
// 0x01 cached, a request for 0x05 rereads both parts.
bool CPEXFile::EnsureParts(unsigned long parts) {
    if ((m_dwLoadedParts & parts) == parts) return true;
    return LocalReadAuxData(parts);
}

std::int32_t CPEXFile::GetDataType() {
    if (!EnsureParts(PEX_AUX_META)) {
        VXLogPPErrorF(
            "CPEXFile::GetDataType could not read aux data from PEX file '%s'. Returning document type "
            "as default.",
            m_strPath.c_str());
        return CPexAuxData::kDocument;
    }
    return m_pAuxData->m_nDataType;
}

std::string CPEXFile::GetGUID() {
    if (!EnsureParts(PEX_AUX_META)) {
        VXLogPPErrorF(
            "CPEXFile::GetGUID could not read aux data from PEX file '%s'. Returning zero-length string.",
            m_strPath.c_str());
        return {};
    }
    return m_pAuxData->m_strGUID;
}

std::string CPEXFile::GetName() {
    if (!EnsureParts(PEX_AUX_META)) {
        VXLogPPErrorF(
            "CPEXFile::GetName could not read aux data from PEX file '%s'. Returning zero-length string.",
            m_strPath.c_str());
        return {};
    }
    return m_pAuxData->m_strName;
}

bool CPEXFile::IsImage() {
    if (!EnsureParts(PEX_AUX_META)) {
        VXLogPPErrorF("CPEXFile::IsImage could not read aux data from PEX file '%s'. Returning false.",
                      m_strPath.c_str());
        return false;
    }
    return m_pAuxData->m_bIsImage;
}

std::uint32_t CPEXFile::GetPageCount() {
    // Asks for the same combination as GetEntry, 0x01 | 0x04 = 0x05, so counting the entries and
    // then fetching them needs one read.
    if (!EnsureParts(PEX_AUX_META | PEX_AUX_PAGES)) {
        VXLogPPErrorF("CPEXFile::GetPageCount could not read aux data from PEX file '%s'. Returning zero.",
                      m_strPath.c_str());
        return 0;
    }
    return m_pAuxData->GetPageEntryCount();
}

// Common front of the GetFile overloads: loads the parts, checks the index and makes sure that the
// archive is open. `page` points into the cached record and is good until the next reread; it is
// null when the result is false. `first` merely selects the warning text.
bool CPEXFile::GetEntry(unsigned long dwFileNum, bool first, const CPexAuxDataPage*& page) {
    page = nullptr;
    if (!EnsureParts(PEX_AUX_META | PEX_AUX_PAGES)) {
        VXLogPPErrorF("CPEXFile::GetFile could not read aux data from PEX file '%s'. Returning false.",
                      m_strPath.c_str());
        return false;
    }
    // With three entries, 0 to 2 are valid and 3 is refused; an empty list refuses 0 as well.
    if (dwFileNum >= m_pAuxData->m_Pages.size()) {
        if (first)
            VXLogPPWarnF("CPEXFile::GetFile called for PEX file '%s' that has zero files. Returning false.",
                         m_strPath.c_str());
        else
            VXLogPPWarnF(
                "CPEXFile::GetFile called with invalid dwFileNum (%d) for PEX file '%s'. Returning false.",
                static_cast<int>(dwFileNum), m_strPath.c_str());
        return false;
    }
    page = m_pAuxData->m_Pages[dwFileNum].get();
    if (!page) {
        VXLogPPDebugF("CPEXFile::GetFile could not get page for PEX file '%s'. Returning false.",
                      m_strPath.c_str());
        return false;
    }
    // The record can be cached while the reader is closed, and the callers use m_pReader without a
    // check, so it is reopened here.
    if (!Open()) {
        VXLogPPDebugF("CPEXFile::GetFile could not open PEX file '%s'.", m_strPath.c_str());
        page = nullptr;
        return false;
    }
    return true;
}

bool CPEXFile::GetFile(std::string& path) {
    const CPexAuxDataPage* page = nullptr;
    // GetEntry must stand on the left: it sets `page` and guarantees the reader that the right
    // side uses.
    return GetEntry(0, true, page) && m_pReader->GetPageFile(page, path);
}

bool CPEXFile::GetFile(unsigned long dwFileNum, std::vector<std::uint8_t>& buffer) {
    const CPexAuxDataPage* page = nullptr;
    return GetEntry(dwFileNum, false, page) && m_pReader->GetPageData(page, buffer);
}

bool CPEXFile::GetFile(unsigned long dwFileNum, std::string& path) {
    const CPexAuxDataPage* page = nullptr;
    return GetEntry(dwFileNum, false, page) && m_pReader->GetPageFile(page, path);
}

// Gives the caller a copy of the record, from the cache where possible. On failure *pData is not
// changed.
bool CPEXFile::ReadAuxData(CPexAuxData* pData, unsigned long parts) {
    if (!pData) {
        VXLogPPDebug(
            located("CPEXFile::ReadAuxData called with NULL pData.", 343, __PRETTY_FUNCTION__).c_str());
        return false;
    }
    // The test for zero keeps a request for no parts from being answered with a record that was
    // not read.
    if (m_dwLoadedParts != 0 && parts == m_dwLoadedParts) {
        *pData = *m_pAuxData;
        return true;
    }
    // Metadata alone can be served from a record that holds more parts; CopyFrom is used here in
    // place of the full assignment above.
    if (parts == PEX_AUX_META && (m_dwLoadedParts & PEX_AUX_META)) {
        pData->CopyFrom(*m_pAuxData);
        return true;
    }
    // Other combinations are read again, even when the cache covers them: with 0x05 loaded, a
    // request for 0x04 rereads and leaves 0x04 as the cached parts.
    if (!LocalReadAuxData(parts)) return false;
    *pData = *m_pAuxData;
    return true;
}

// Does not open the file on demand, unlike the other readers; the result is false while no reader
// is open.
bool CPEXFile::GetAuxDataBuffer(std::vector<std::uint8_t>& buffer) {
    return m_pReader && m_pReader->GetAuxDataBuffer(buffer);
}

// The entry's file name is all that is used, so a page from a record copied out by ReadAuxData
// works as well as one from the cache.
bool CPEXFile::GetPageFile(const CPexAuxDataPage* pPage, std::string& path) {
    if (!pPage) {
        VXLogPPDebug(
            located("CPEXFile::GetPageFile called with NULL pPage.", 407, __PRETTY_FUNCTION__).c_str());
        return false;
    }
    if (!Open()) {
        VXLogPPDebugF("CPEXFile::GetPageFile could not open PEX file '%s'.", m_strPath.c_str());
        return false;
    }
    return m_pReader->GetPageFile(pPage, path);
}

bool CPEXFile::GetAttachmentFile(const CPexAuxDataFile* pAttach, std::string& path) {
    if (!pAttach) {
        VXLogPPDebug(
            located("CPEXFile::GetAttachmentFile called with NULL pAttach.", 424, __PRETTY_FUNCTION__)
                .c_str());
        return false;
    }
    if (!Open()) {
        VXLogPPDebugF("CPEXFile::GetAttachmentFile could not open PEX file '%s'.", m_strPath.c_str());
        return false;
    }
    return m_pReader->GetAttachmentFile(pAttach, path);
}

bool CPEXFile::GetOcrFile(std::string& path) {
    if (!Open()) {
        VXLogPPDebugF("CPEXFile::GetOcrFile could not open PEX file '%s'.", m_strPath.c_str());
        return false;
    }
    return m_pReader->GetOcrFile(path);
}

// The overload without an argument loads the OCR member as XML; the one with a path extracts it to
// a file.
std::unique_ptr<CZipXmlDoc> CPEXFile::GetOcrFile() {
    if (!Open()) {
        VXLogPPDebugF("CPEXFile::GetOcrFile could not open PEX file '%s'.", m_strPath.c_str());
        return nullptr;
    }
    return m_pReader->GetOcrDoc();
}

bool CPEXFile::GetPageMLFile(std::string& path) {
    if (!Open()) {
        VXLogPPDebugF("CPEXFile::GetPageMLFile could not open PEX file '%s'.", m_strPath.c_str());
        return false;
    }
    return m_pReader->GetPageMLFile(path);
}

bool CPEXFile::GetRtfFile(std::string& path) {
    if (!Open()) {
        VXLogPPDebugF("CPEXFile::GetRtfFile could not open PEX file '%s'.", m_strPath.c_str());
        return false;
    }
    return m_pReader->GetRtfFile(path);
}

std::unique_ptr<CZipXmlDoc> CPEXFile::GetPageML() {
    if (!Open()) {
        VXLogPPDebugF("CPEXFile::GetPageML could not open PEX file '%s'.", m_strPath.c_str());
        return nullptr;
    }
    return m_pReader->GetPageMLDoc();
}

// Tells a missing file from one that is no readable exhibit, each with its own message. Open()
// returns at once when a reader is present, so this needs an object with nothing open, such as the
// new one the factory creates.
void CPEXFile::OpenPexFile(const std::string& path) {
    XFileStatus status;
    if (!GetFileStatus(path.c_str(), status)) {
        VXLogPPWarnF("CPEXFile::OpenPexFile could not find file '%s'.", path.c_str());
        const std::string text = "Could not find PEX file '" + path + "'.";
        ThrowVXExceptionFn(2, text.c_str(), nullptr, "PEXFile", 502, true);
    }
    // Set before Open(), which takes its path from this member.
    m_strPath = path;
    if (!Open()) {
        VXLogPPWarnF("CPEXFile::OpenPexFile could not open file '%s'.", path.c_str());
        const std::string text = "Could not open PEX file '" + path + "'.";
        ThrowVXExceptionFn(2, text.c_str(), nullptr, "PEXFile", 515, true);
    }
    VXLogPPDebugF("CPEXFile::OpenPexFile successfully opened file '%s'.", path.c_str());
}

// The present reader is replaced after the new one has opened; a failure leaves it in place.
// Replacing it also removes its temporary folder, so paths extracted earlier go out of use.
bool CPEXFile::OpenPexReaderWithFileHandle(const ZipByteSource& source) {
    auto reader = std::make_unique<CReaderPEX>();
    if (!reader->OpenWithHandle(source)) {
        VXLogPPDebugF("CPEXFile::OpenPexReaderWithFileHandle could not open PEX file '%s'.",
                      m_strPath.c_str());
        return false;
    }
    m_pReader = std::move(reader);
    return true;
}

void CPEXFile::OpenPexFileWithHandle(const ZipByteSource& source) {
    // There is no path in this case, so the constant serves as the name in log lines and exception
    // texts.
    m_strPath = kPexOpenedWithHandle;
    if (!OpenPexReaderWithFileHandle(source)) {
        VXLogPPWarnF("CPEXFile::OpenPexFileWithHandle could not open file '%s'.", m_strPath.c_str());
        const std::string text = "Could not open PEX file '" + m_strPath + "'.";
        ThrowVXExceptionFn(2, text.c_str(), nullptr, "PEXFile", 532, true);
    }
    VXLogPPDebugF("CPEXFile::OpenPexFileWithHandle successfully opened file '%s'.", m_strPath.c_str());
}

// ------------------------------------------------------------------ factory

namespace CPEXFileFactory {

// The second parameter is unnamed and has no effect. If opening throws, the unique_ptr destroys
// the half-opened object.
std::unique_ptr<IPEXFile> OpenPEXFile(const std::string& path, bool) {
    auto file = std::make_unique<CPEXFile>();
    file->OpenPexFile(path);
    return file;
}

std::unique_ptr<IPEXFile> OpenPEXFileWithHandle(const ZipByteSource& source) {
    auto file = std::make_unique<CPEXFile>();
    file->OpenPexFileWithHandle(source);
    return file;
}

std::unique_ptr<IPEXFile> OpenImagePEXFile(const std::string& path) {
    VXLogPPDebug(__PRETTY_FUNCTION__);
    std::unique_ptr<IPEXFile> file = OpenPEXFile(path);
    // IsImage is also false when the aux data cannot be read, so an unreadable record ends in this
    // same exception.
    if (!file->IsImage()) {
        // Closes the archive before the exception is raised, so it is no longer held open while
        // the caller handles the error.
        file.reset();
        const std::string text = "Could not open PEX file '" + path + "'. It did not contain an image.";
        ThrowVXExceptionFn(1, text.c_str(), nullptr, "PEXFileFactory", 68, true);
    }
    return file;
}

std::unique_ptr<IPEXFile> OpenImagePEXFileWithHandle(const ZipByteSource& source) {
    std::unique_ptr<IPEXFile> file = OpenPEXFileWithHandle(source);
    if (!file->IsImage()) {
        file.reset();
        ThrowVXExceptionFn(1, "Could not open PEX file with input handle. It did not contain an image.",
                           nullptr, "PEXFileFactory", 85, true);
    }
    return file;
}

// The counterpart of OpenImagePEXFile. A document without a DataFormat element counts as an image
// and is refused here.
std::unique_ptr<IPEXFile> OpenTextPEXFile(const std::string& path) {
    std::unique_ptr<IPEXFile> file = OpenPEXFile(path);
    if (file->IsImage()) {
        file.reset();
        const std::string text =
            "Could not open PEX file '" + path + "'. It did not contain a valid text file.";
        ThrowVXExceptionFn(1, text.c_str(), nullptr, "PEXFileFactory", 103, true);
    }
    return file;
}

}  // namespace CPEXFileFactory
