/*
 * Exports one transcript of the current bundle as a summary XML file, in fixed steps driven by
 * ExportTranscriptXml. The constructor looks up the bundle's record and opens the transcript. The
 * header and the empty sections are collected in memory, and WriteTxAndClose puts them into the
 * output, followed by the converted transcript, the video element and the root's end tag. That
 * step needs the output open and the header begun. The record supplies the transcript's head and
 * the GUID that leads to the video file.
 */
#include "exchange/TXExporter.h"

#include <algorithm>
#include <cctype>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "bundle/xml/BinderXMLDoc.h"
#include "devkit/VXLogger.h"
#include "exchange/TXToXML.h"
#include "foundation/crypto/BinData.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/Cp1252.h"
#include "printstyles/ThemeManager.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"

std::string SummaryPrologue() {
    return "<?xml version=\"1.0\" standalone=\"no\" ?>\r\n"
           "<!DOCTYPE BinderTranscriptInfo SYSTEM \"bndr2001_02_12.dtd\" >\r\n"
           "<BinderTranscriptInfo>\r\n";
}

CTXExporter::CTXExporter(const std::string& sourcePath, const CContentId& id, const std::string& outputPath)
    : m_strOutputPath(outputPath), m_sessions(std::make_unique<CTXSessionMgr>()), m_contentId(id) {
    CBundleManager* bundles = GetBundleManager();
    CPubBundle* bundle = bundles ? bundles->GetCurrentBundle() : nullptr;
    // The lookup itself fills m_record, so an id the bundle does not know ends the constructor
    // before the transcript is opened.
    if (sourcePath.empty() || outputPath.empty() || !bundle || !bundle->GetTranscript(id, m_record)) {
        m_bFailed = true;
        return;
    }
    m_strSourcePath = sourcePath;
    m_pTxFile = m_sessions->OpenSession(sourcePath.c_str(), nullptr);
    if (!m_pTxFile) {
        m_bFailed = true;
        return;
    }
    m_auxData = std::make_unique<CTXAuxData>();
    std::uint16_t mark = 0;
    // The result is not looked at: the head of the export comes from m_record, so unread aux data
    // does not fail the exporter.
    if (CThemeManager* themes = CThemeManager::GetThemeMgr(0))
        m_pTxFile->ReadAuxData(*themes, *m_auxData, mark);
}

CTXExporter::~CTXExporter() {
    // Runs while m_sessions still exists, as members are destroyed after this body.
    if (m_pTxFile) m_sessions->CloseSession(m_pTxFile);
}

CTXXMLExporter::CTXXMLExporter(const std::string& sourcePath, const CContentId& id,
                               const std::string& outputPath)
    : CTXExporter(sourcePath, id, outputPath) {}

CTXXMLExporter::~CTXXMLExporter() {
    // Still open when a step failed before FinishExport; otherwise the pointer is null.
    if (m_pFile) std::fclose(m_pFile);
    delete m_pHeader;
}

bool CTXXMLExporter::OpenOutput() {
    // Binary: the texts hold their CR LF pairs already.
    m_pFile = std::fopen(m_strOutputPath.c_str(), "wb");
    return m_pFile != nullptr;
}

bool CTXXMLExporter::WriteHeader() {
    // A repeated call starts the collected text afresh.
    delete m_pHeader;
    m_pHeader = new CBinData();
    m_pHeader->SetGrowBy(16384);
    if (!m_pHeader->Append(SummaryPrologue().c_str())) return false;
    // The depth inside the root element, shared by the sections, the transcript and the video
    // element.
    m_nIndent = 2;
    return true;
}

bool CTXXMLExporter::WriteSection(const char* name) {
    // Fails until WriteHeader has made the buffer, so a section cannot come before the prologue.
    if (!m_pHeader) return false;
    const std::string blanks(static_cast<std::size_t>(m_nIndent), ' ');
    const std::string text = blanks + "<" + name + ">\r\n" + blanks + "</" + name + ">\r\n";
    return m_pHeader->Append(text.c_str());
}

bool CTXXMLExporter::WriteStructureEntries(bool) {
    return WriteSection("StructureEntries");
}

bool CTXXMLExporter::WriteIssues(bool) {
    return WriteSection("Issues");
}

bool CTXXMLExporter::WriteAnnotations(bool) {
    return WriteSection("Annotations");
}

bool CTXXMLExporter::WriteTxAndClose() {
    if (!m_pFile || !m_pHeader || !m_pTxFile) return false;
    CBinData transcript;
    transcript.SetGrowBy(64);
    // The transcript is converted in memory before the first byte goes out, so a failed conversion
    // leaves the file empty. The indent of 2 also keeps PutTranscriptStart from adding a second
    // XML declaration and DOCTYPE, which it writes at indent 0.
    if (!CProjTxToXml(&m_record).ConvertToMemory(transcript, m_nIndent, m_pTxFile)) return false;
    // An empty part counts as written; a short write fails the export.
    auto put = [this](const void* bytes, std::size_t size) {
        return size == 0 || std::fwrite(bytes, 1, size, m_pFile) == size;
    };
    const std::string video = VideoExText();
    static const char kEnd[] = "</BinderTranscriptInfo>\r\n";
    return put(m_pHeader->GetData(), static_cast<std::size_t>(m_pHeader->GetLength())) &&
           put(transcript.GetData(), static_cast<std::size_t>(transcript.GetLength())) &&
           put(video.data(), video.size()) && put(kEnd, sizeof kEnd - 1);
}

// The early returns give empty text, which WriteTxAndClose writes as nothing, so a missing or
// unreadable video file leaves the export without video but does not fail it.
std::string CTXXMLExporter::VideoExText() const {
    const std::string& guid = m_record.m_strGUID;
    // The GUID names a file: one that could lead elsewhere is not followed.
    if (guid.empty() || guid.find_first_of("/\\") != std::string::npos ||
        guid.find("..") != std::string::npos)
        return {};
    const std::string path = VideoFileFor(m_strSourcePath, guid);
    if (path.empty() || !plat::fs::exists(path)) return {};
    CBinderXMLDoc source;
    if (!source.Load(path)) return {};
    const XmlNodePtr videoEx = XMLDoc::FindChildNode(source.GetDocumentElement(), "VideoEx");
    if (!videoEx) return {};
    // The element as markup, its characters beyond ASCII as character references like the rest
    // of the file.
    const std::string markup = videoEx.xml();
    std::string text(static_cast<std::size_t>(m_nIndent), ' ');
    for (char c : markup) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 128) {
            text += c;
            continue;
        }
        // Byte 0xE9 becomes a hexadecimal reference to E9, which keeps this text pure ASCII.
        char reference[16];
        std::snprintf(reference, sizeof reference, "&#x%lX;",
                      static_cast<unsigned long>(plat::text::utf16Unit(byte)));
        text += reference;
    }
    return text + "\r\n";
}

// For C:\Case\Transcripts\a.ptx and GUID G the match is at 8, so the eight characters before it
// are kept and the result is C:\Case\Video/G.xml. The scan runs from the left and takes the first
// match; a path that ends in the folder name has no separator after it and gives empty text.
std::string CTXXMLExporter::VideoFileFor(const std::string& transcriptPath, const std::string& guid) {
    static const std::string kFolder = "transcripts";
    for (std::size_t at = 0; at + kFolder.size() < transcriptPath.size(); ++at) {
        const char separator = transcriptPath[at + kFolder.size()];
        if (separator != '/' && separator != '\\') continue;
        bool same = true;
        for (std::size_t i = 0; same && i < kFolder.size(); ++i)
            same = std::tolower(static_cast<unsigned char>(transcriptPath[at + i])) == kFolder[i];
        if (same) return transcriptPath.substr(0, at) + "Video/" + guid + ".xml";
    }
    return {};
}

bool CTXXMLExporter::FinishExport() {
    if (!m_pFile) return false;
    const int closed = std::fclose(m_pFile);
    // Cleared even when the close failed, because fclose gives up the stream either way and the
    // destructor would close it again.
    m_pFile = nullptr;
    return closed == 0;
}

std::unique_ptr<CTXExporter> CreateTxExporter(int kind, const std::string& sourcePath, const CContentId& id,
                                              const std::string& outputPath) {
    if (kind != 0) return nullptr;
    auto exporter = std::make_unique<CTXXMLExporter>(sourcePath, id, outputPath);
    if (exporter->HasFailed()) return nullptr;
    return exporter;
}

bool ExportTranscriptXml(const std::string& sourcePath, const CContentId& id, const std::string& outputPath) {
    std::unique_ptr<CTXExporter> exporter = CreateTxExporter(0, sourcePath, id, outputPath);
    if (!exporter) {
        VXLogPPErrorF("Transcript XML: the transcript %s was not found or did not open", sourcePath.c_str());
        return false;
    }
    if (!exporter->OpenOutput()) {
        VXLogPPErrorF("Transcript XML: cannot create %s", outputPath.c_str());
        return false;
    }
    // The chain stops at the first failing step. FinishExport is then skipped, and the exporter's
    // destructor closes the file.
    const bool written = exporter->WriteHeader() && exporter->WriteStructureEntries(false) &&
                         exporter->WriteIssues(false) && exporter->WriteAnnotations(false) &&
                         exporter->WriteTxAndClose();
    if (!written || !exporter->FinishExport()) {
        VXLogPPErrorF("Transcript XML: writing %s failed", outputPath.c_str());
        return false;
    }
    return true;
}
