/*
 * Builds packages in a private temporary folder and replaces auxdata.xml inside existing ones. For
 * a new package, PrepareAuxData gives the input nodes their member names and IDs and copies these
 * into the record, WriteAuxDataFile writes the record as XML, and ZipPackage compresses both under
 * the same names. The order matters, since the XML has to list exactly what the archive holds.
 * CopyPEXWithAuxData and InsertOCRIntoPEX instead update a finished package in place, while
 * ConstructImagePEXFile turns a list of image paths into input for WritePEX.
 */
#include "images/exhibits/WriterPEX.h"

#include <cstdio>
#include <memory>

#include "devkit/VXLogger.h"
#include "foundation/files/XDirectory.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFileSys.h"
#include "foundation/zip/ZipTempDir.h"
#include "foundation/zip/ZlibEngine.h"
#include "images/exhibits/PEXFile.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterExXml.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CharClass.h"

namespace {

std::size_t lastSeparator(const std::string& path) {
    return path.find_last_of("/\\");
}

// The name after the last folder separator.
std::string baseName(const std::string& path) {
    const std::size_t at = lastSeparator(path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

// The text from the last '.', letter case kept; empty without a '.'.
std::string extensionOf(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

// An ID set by the caller is kept, so an OCR file that was given the record's GUID is not
// renumbered.
void ensureId(CAddFilePEX& file) {
    if (file.m_strID.empty()) CPexAuxData::NewGUID(file.m_strID);
}

// The image flag decides first: without it even a .pdf is "TEXT". Extensions match in any letter
// case, and an unlisted one such as .bmp gives "IMAGE".
std::string pageType(const CPexAuxData& record, const std::string& fileName) {
    if (!record.m_bIsImage) return "TEXT";
    using plat::text::endsWithNoCase;
    if (endsWithNoCase(fileName, ".PDF")) return "PDF";
    if (endsWithNoCase(fileName, ".TIFF") || endsWithNoCase(fileName, ".TIF")) return "TIF";
    if (endsWithNoCase(fileName, ".JB2")) return "JBIG2";
    if (endsWithNoCase(fileName, ".JPG")) return "JPEG";
    if (endsWithNoCase(fileName, ".PNG")) return "PNG";
    return "IMAGE";
}

// Compared without letter case, so "A.pdf" and "a.pdf" count as the same member and can't
// overwrite each other when unpacked to a file system that ignores case.
bool nameTaken(const std::vector<std::string>& taken, const std::string& name) {
    for (const std::string& known : taken) {
        if (plat::text::equalNoCase(known, name)) return true;
    }
    return false;
}

// The name itself when no member has it yet, else its stem with "-2", "-3" ... first.
std::string uniqueMemberName(const std::vector<std::string>& taken, const std::string& name) {
    if (!nameTaken(taken, name)) return name;
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    // Starts at 2 because the unnumbered name is the first. With "memo.pdf" and "memo-2.pdf"
    // taken, the result is "memo-3.pdf". The list is finite, so a free number is always reached.
    for (int n = 2;; ++n) {
        const std::string candidate = stem + "-" + std::to_string(n) + extension;
        if (!nameTaken(taken, candidate)) return candidate;
    }
}

// The folder that holds `path`, made with its parents when missing.
bool ensureParentFolder(const std::string& path) {
    const std::size_t at = lastSeparator(path);
    // A bare file name or one directly under the root has no folder to create.
    if (at == std::string::npos || at == 0) return true;
    XDirectory folder;
    return folder.Open(path.substr(0, at).c_str(), XDIR_CREATE | XDIR_WITHPARENTS);
}

// A private folder for building, removed with the object on every way out.
struct BuildFolder {
    CZipTempDir dir{nullptr, nullptr};
    std::string path = dir.GetTempDir();
};

bool writeAuxDataIntoPackage(const char* pexPath, const CPexAuxData* record, const char* ocrSource) {
    if (!pexPath || !record) return false;
    BuildFolder build;
    if (build.path.empty()) return false;
    const std::string auxdata = build.path + kPexAuxDataMember;
    if (!CWriterPEX::WriteAuxDataFile(auxdata.c_str(), record)) return false;
    const char* names[] = {kPexAuxDataMember, kPexOcrMember};
    const char* files[] = {auxdata.c_str(), ocrSource};
    // Without an OCR source the count is 1, which leaves the second name and its null path out of
    // the update. With one, the record and the OCR file go into the package in a single call.
    return UpdateZipArchive(pexPath, ocrSource ? 2 : 1, names, files, 0, nullptr);
}

}  // namespace

// Fills in the nodes in any case and the record when there is one. `count` ends as the number of
// archive members, which ZipPackage checks against its own list. A null argument leaves the
// matching part of the record as it was, so existing pages or attachments stay listed.
void CWriterPEX::PrepareAuxData(unsigned long& count, CPexAuxData* record, CAddFilePEX* pages,
                                CAddFilePEX* ocr, CAddFilePEX* attachments, CAddFilePEX* pageML) {
    count = 1;  // auxdata.xml
    // Reserved from the start, so an attachment with one of these names is renamed even when the
    // package has no RTF member.
    std::vector<std::string> taken{kPexAuxDataMember, kPexRtfMember};
    unsigned long position = 0;
    for (CAddFilePEX* page = pages; page; page = page->m_pNext.get(), ++position) {
        // Pages are named by position, not by original name: the first, from "scan.tif", becomes
        // "p0.tif". The original name is kept in the record as m_strOriginal.
        page->m_strMember = "p" + std::to_string(position) + extensionOf(page->m_strSource);
        ensureId(*page);
        taken.push_back(page->m_strMember);
        ++count;
    }
    if (ocr) {
        ocr->m_strMember = kPexOcrMember;
        ensureId(*ocr);
        taken.push_back(kPexOcrMember);
        ++count;
    }
    if (pageML) {
        pageML->m_strMember = kPexPageMLMember;
        ensureId(*pageML);
        taken.push_back(kPexPageMLMember);
        ++count;
    }
    // Attachments come last, when the fixed names and page names are all in `taken`, so it is the
    // attachment that gives way: a second "memo.pdf" becomes "memo-2.pdf".
    for (CAddFilePEX* file = attachments; file; file = file->m_pNext.get()) {
        file->m_strMember = uniqueMemberName(taken, baseName(file->m_strFileName));
        ensureId(*file);
        taken.push_back(file->m_strMember);
        ++count;
    }
    if (!record) return;

    if (pages) {
        record->m_Pages.clear();
        record->m_dwTotalPages = 0;
        // Page numbers start at 1 while member names start at 0, so page 1 is stored as "p0". A
        // file with several pages takes one number, and its m_nPages goes into the total.
        std::int32_t number = 1;
        for (CAddFilePEX* file = pages; file; file = file->m_pNext.get()) {
            auto page = std::make_unique<CPexAuxDataPage>();
            page->m_nNumber = number++;
            page->m_strType = pageType(*record, file->m_strFileName);
            page->m_strOriginal = file->m_strFileName;
            page->m_File.m_strID = file->m_strID;
            page->m_File.m_strName = file->m_strMember;
            page->m_nPages = file->m_nPages;
            record->m_dwTotalPages += static_cast<std::uint32_t>(file->m_nPages);
            record->m_Pages.push_back(std::move(page));
        }
    }
    if (ocr) {
        CPexAuxDataFile member;
        member.m_strID = ocr->m_strID;
        member.m_strName = kPexOcrMember;
        record->SetOcrFile(&member);
    }
    if (pageML) {
        CPexAuxDataFile member;
        member.m_strID = pageML->m_strID;
        member.m_strName = kPexPageMLMember;
        record->SetPageMLFile(&member);
    }
    if (attachments) {
        record->m_Attachments.clear();
        for (CAddFilePEX* file = attachments; file; file = file->m_pNext.get()) {
            auto member = std::make_unique<CPexAuxDataFile>();
            member->m_strID = file->m_strID;
            member->m_strName = file->m_strMember;
            record->m_Attachments.push_back(std::move(member));
        }
    }
}

bool CWriterPEX::WriteAuxDataFile(const char* path, const CPexAuxData* record) {
    if (!path || !record) return false;
    // Binary mode, because the writer emits CRLF itself and a text stream on Windows would expand
    // each line feed again.
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    CXmlFileStream stream(file);
    CWriterExXml writer;
    const bool written = writer.Write(record, &stream);
    // Buffered bytes meet a full disk only here.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

bool CWriterPEX::ZipPackage(unsigned long count, const char* zipPath, const char* auxdataPath,
                            CAddFilePEX* pages, CAddFilePEX* ocr, CAddFilePEX* attachments,
                            CAddFilePEX* pageML) {
    // Parallel arrays: entry i of `names` is the member name for entry i of `sources`. They hold
    // pointers into the nodes' strings, so the nodes must stay unchanged until the compression
    // returns.
    std::vector<const char*> sources{auxdataPath};
    std::vector<const char*> names{kPexAuxDataMember};
    const auto add = [&](CAddFilePEX* list, bool chain) {
        // With `chain` false just the first node is taken, as OCR and PageML are single members
        // and PrepareAuxData counted them as one.
        for (CAddFilePEX* file = list; file; file = chain ? file->m_pNext.get() : nullptr) {
            sources.push_back(file->m_strSource.c_str());
            names.push_back(file->m_strMember.c_str());
        }
    };
    add(pages, true);
    add(ocr, false);
    add(attachments, true);
    add(pageML, false);
    // Two pages and an OCR file need a count of 4, auxdata.xml included. A mismatch means the
    // nodes are not those that were prepared, and it stops before an archive is made.
    if (sources.size() != count) return false;
    ZlibEngineEx engine;
    return engine.ZIPcompressEx(static_cast<int>(count), sources.data(), names.data(), zipPath, 6) == 0;
}

// The archive is completed in the build folder before the target is touched, so a failure in any
// earlier step leaves an existing package as it was. The record is updated by PrepareAuxData and
// keeps those changes even when a later step fails.
bool CWriterPEX::WritePEX(const char* pexPath, CPexAuxData* record, CAddFilePEX* pages, CAddFilePEX* ocr,
                          CAddFilePEX* attachments, CAddFilePEX* pageML) {
    if (!pexPath || !record) return false;
    if (!ensureParentFolder(pexPath)) return false;
    BuildFolder build;
    if (build.path.empty()) return false;
    const std::string auxdata = build.path + kPexAuxDataMember;
    const std::string zip = build.path + "~ziptemp.zip";
    unsigned long count = 0;
    PrepareAuxData(count, record, pages, ocr, attachments, pageML);
    if (!WriteAuxDataFile(auxdata.c_str(), record)) return false;
    if (!ZipPackage(count, zip.c_str(), auxdata.c_str(), pages, ocr, attachments, pageML)) return false;
    // Asked before the copy, because afterwards a partly written file would also count as
    // existing.
    const bool existed = plat::fs::exists(pexPath);
    if (plat::fs::copyFile(zip, pexPath, false) != 0) {
        // A half-copied new file is no package.
        if (!existed) plat::fs::removeFile(pexPath);
        return false;
    }
    return true;
}

bool WritePEXAuxData(const char* pexPath, const CPexAuxData* record) {
    return writeAuxDataIntoPackage(pexPath, record, nullptr);
}

bool InsertOCRIntoPEX(const char* pexPath, CPexAuxData* record, CAddFilePEX* ocr) {
    if (!ocr || !record) return false;
    ocr->m_strMember = kPexOcrMember;
    ensureId(*ocr);
    CPexAuxDataFile member;
    member.m_strID = ocr->m_strID;
    member.m_strName = kPexOcrMember;
    // The record has to name the OCR member before it is written, so that auxdata.xml and the
    // archive agree. The caller's record keeps this entry even if the update fails.
    record->SetOcrFile(&member);
    return writeAuxDataIntoPackage(pexPath, record, ocr->m_strSource.c_str());
}

bool CopyPEXWithAuxData(const std::string& source, const std::string& target, CPexAuxData* record,
                        const std::string& ocrPath, bool failIfExists) {
    // The source is copied whole and then just the copy is changed, so pages and other members
    // carry over without being unpacked. If a later step fails, the target stays on disk although
    // the answer is false.
    if (!record || plat::fs::copyFile(source, target, failIfExists) != 0) return false;
    if (!WritePEXAuxData(target.c_str(), record)) return false;
    if (ocrPath.empty()) return true;
    if (!plat::fs::exists(ocrPath)) {
        VXLogPPErrorF("OCR file not found %s", ocrPath.c_str());
        return false;
    }
    CAddFilePEX ocr;
    ocr.m_strID = record->m_strGUID;
    ocr.m_strSource = ocrPath;
    // InsertOCRIntoPEX changes the record it is given; working on a copy keeps the OCR entry out
    // of the caller's record.
    CPexAuxData copy(*record);
    if (!InsertOCRIntoPEX(target.c_str(), &copy, &ocr)) {
        VXLogPPErrorF("Failed to insert OCR into PEX file %s", target.c_str());
        return false;
    }
    return true;
}

namespace CPEXFileFactory {

std::uint16_t ConstructImagePEXFile(const std::string& pexPath, const std::vector<std::string>* images,
                                    CPexAuxData* record, int pages, const std::string* ocrPath) {
    if (!images || !record) {
        VXLogPPWarnF(
            "CPEXFileFactory::ConstructImagePEXFile Construction of PEX File '%s' failed due to a "
            "critical argument being NULL.",
            pexPath.c_str());
        return PEX_CONSTRUCT_BAD_ARGUMENT;
    }
    XFileStatus status;
    // An existing file is never overwritten here, although WritePEX itself would do so. This check
    // precedes the one for an empty list, so an existing target is reported first.
    if (GetFileStatus(pexPath.c_str(), status) && !(status.m_attribute & (XFILEATTR_DIRECTORY | 0x08)))
        return PEX_CONSTRUCT_TARGET_EXISTS;
    if (images->empty()) {
        VXLogPPWarnF(
            "CPEXFileFactory::ConstructImagePEXFile Construction of PEX File '%s' failed due to a zero "
            "length image list.",
            pexPath.c_str());
        return PEX_CONSTRUCT_BAD_ARGUMENT;
    }
    // Has to be set before WritePEX, since pageType reads it and would otherwise mark every page
    // as "TEXT".
    record->m_bIsImage = true;
    std::unique_ptr<CAddFilePEX> head;
    CAddFilePEX* tail = nullptr;
    for (const std::string& image : *images) {
        auto file = std::make_unique<CAddFilePEX>();
        file->m_strFileName = baseName(image);
        file->m_strSource = image;
        // The page count describes a single multi-page file: one image with `pages` 12 counts as
        // 12. With three images each counts as 1 and `pages` is ignored.
        file->m_nPages = images->size() == 1 ? pages : 1;
        // Kept because the move empties `file`; the node itself stays at the same address under
        // its new owner, so `tail` remains valid.
        CAddFilePEX* raw = file.get();
        if (tail)
            tail->m_pNext = std::move(file);
        else
            head = std::move(file);
        tail = raw;
    }
    std::unique_ptr<CAddFilePEX> ocr;
    // A missing OCR file is passed over here and the package is built without it, whereas
    // CopyPEXWithAuxData treats it as a failure.
    if (ocrPath && !ocrPath->empty() && plat::fs::exists(*ocrPath)) {
        ocr = std::make_unique<CAddFilePEX>();
        ocr->m_strID = record->m_strGUID;
        ocr->m_strSource = *ocrPath;
    }
    CWriterPEX writer;
    // `head` and `ocr` keep ownership, and WritePEX borrows the nodes for the length of the call.
    if (!writer.WritePEX(pexPath.c_str(), record, head.get(), ocr.get(), nullptr, nullptr))
        return PEX_CONSTRUCT_WRITE_FAILED;
    XErrClearError();
    return PEX_CONSTRUCT_OK;
}

}  // namespace CPEXFileFactory
