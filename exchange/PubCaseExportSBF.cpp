/*
 * Exports bundle transcripts as one zip archive in which each transcript has a folder of its own.
 * The path runs from Export through ExportBundleTx, which writes the paged text, then the video
 * index, then the exhibits, and last traninfo.xml, because that file may name only exhibits that
 * were really written. Files are collected in a working folder and zipped at the end. Exhibits
 * that fail are gathered in m_failedExhibits and reported by one exception after the archive step,
 * so a bad exhibit does not stop the rest. ExportTranscript is a shorter route for a single open
 * transcript, without exhibits or video.
 */
#include "exchange/PubCaseExportSBF.h"

#include <cctype>
#include <set>

#include "bundle/model/PubBundle.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "exchange/CaseExportException.h"
#include "exchange/CaseVideoData.h"
#include "exchange/ExportText.h"
#include "foundation/xml/XMLDoc.h"
#include "images/engine/ImageManager.h"
#include "images/exhibits/PEXFile.h"
#include "platform/fs/FileSystem.h"
#include "platform/reg/Registry.h"
#include "platform/text/CharClass.h"
#include "printstyles/ThemeManager.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"
#include "transcript/text/TranscriptRangeText.h"

namespace {

using exporttext::CollapseWhiteSpace;
using exporttext::EndsWithNoCase;
using exporttext::FileNamePart;
using exporttext::Safe;
using exporttext::StemOf;
using exporttext::TrimRight;

constexpr const char* kWorkExtensions = "txt|xml|svi|tif|ptx";
constexpr const char* kTraceKey = "Software\\Mardane\\Mardane Viewer\\Support";

std::string Join(const std::string& folder, const std::string& name) {
    return folder + "\\" + name;
}

std::string Esc(const std::string& text) {
    return XMLDoc::EscapeText(text);
}

// The folder part of a path without its drive or share root.
std::string SubFolderOf(const std::string& path) {
    // Both separators count. A path without one is a bare file name and gives an empty folder.
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) return {};
    std::string folder = path.substr(0, slash);
    if (folder.size() >= 2 && folder[1] == ':') {
        // The leading separators left by this cut are stripped below, so C:\video\day1\a.mpg gives
        // video\day1.
        folder.erase(0, 2);
    } else if (folder.rfind("\\\\", 0) == 0 || folder.rfind("//", 0) == 0) {
        // \\server\share: both parts belong to the root.
        std::size_t at = folder.find_first_of("\\/", 2);
        // The first search found the separator after the server, and this one finds the separator
        // after the share. \\srv\share\dir\a.mpg gives dir, while \\srv\share\a.mpg has nothing
        // beyond the share and gives an empty string.
        at = at == std::string::npos ? std::string::npos : folder.find_first_of("\\/", at + 1);
        folder = at == std::string::npos ? std::string() : folder.substr(at);
    }
    while (!folder.empty() && (folder.front() == '\\' || folder.front() == '/')) folder.erase(0, 1);
    return folder;
}

// Each call overwrites the same value, so it holds the name of the exhibit begun last. If the key
// cannot be created the trace is skipped, and the export goes on.
void WriteTrace(const std::string& exhibitName) {
    plat::reg::Key key;
    if (plat::reg::Key::root(plat::reg::Hive::CurrentUser).create(kTraceKey, plat::reg::kWrite, key) !=
        plat::reg::kSuccess)
        return;
    key.setString("SBFExportExhibit", exhibitName);
}

}  // namespace

CPubCaseExportSBF::CPubCaseExportSBF() = default;

CPubCaseExportSBF::~CPubCaseExportSBF() = default;

// WriteExhibit names the file by this method and PutTranInfo calls it again for the XML, so the
// result must depend on the exhibit alone for the two to agree. The PDF flag is tested before the
// image flag, so a PDF that is also marked as an image keeps its PDF name.
std::string CPubCaseExportSBF::ExhibitFileName(const CCaseExhibit& exhibit) {
    const std::string& name = exhibit.auxData.m_strName;
    // The ending is compared without case, so Report.PDF is not turned into Report.PDF.pdf, while
    // Report becomes Report.pdf.
    if (exhibit.isPdf) return Safe(EndsWithNoCase(name, ".pdf") ? name : name + ".pdf");
    if (exhibit.auxData.m_bIsImage) return Safe(StemOf(name)) + ".tif";
    return exporttext::WithNativeExtension(Safe(name), exhibit);
}

// The null checks run inside the guarded call, so a missing bundle or target is raised as invalid
// data in the same way as later failures.
void CPubCaseExportSBF::Export(const char* target, CPubBundle* bundle, const CContentId& content) {
    RunGuarded([&] {
        m_bundle = bundle;
        if (!bundle || !target) ThrowCaseExportInvalidData(__FILE__, __LINE__);
        std::string work;
        CreateWorkFolder(work);
        CPubBundleTranscript record;
        // An id that finds a transcript exports that one alone. Otherwise each transcript in the
        // bundle's map is written into the same working folder and ends up in the same archive.
        if (bundle->GetTranscript(content, record)) {
            ExportBundleTx(work, record);
        } else {
            for (const auto& [key, transcript] : bundle->GetTranscriptMap()) ExportBundleTx(work, transcript);
        }
        m_title = "Finishing export process";
        m_message = "Writing SBF file";
        UpdateProgress(false);
        ZipFolder(work, kWorkExtensions, target, "Transcript", false);
        m_percent += 10;
        m_message = "Cleaning up";
        UpdateProgress(false);
        for (const std::string& folder : m_folders) DeleteWorkFiles(folder, kWorkExtensions);
        for (const std::string& folder : m_folders) plat::fs::removeDirectory(folder);
        DeleteWorkFolder();
        // This comes after zipping and clean-up on purpose: the caller gets an exception naming
        // the missing exhibits, but the package with everything else has been through the zip step
        // by then.
        if (!m_failedExhibits.empty()) {
            std::string details = "Exhibits left out:";
            for (const std::string& name : m_failedExhibits) details += " " + name + ";";
            // Drops the last semicolon, so failures A and B read "Exhibits left out: A; B".
            details.pop_back();
            ThrowCaseExportFileError(details, __FILE__, __LINE__);
        }
    });
}

// Writes one transcript's folder. The transcript session stays open through the whole method,
// since the text is read from it first and the alias texts in traninfo.xml are read from it last.
void CPubCaseExportSBF::ExportBundleTx(const std::string& work, const CPubBundleTranscript& record) {
    const std::string name = Safe(record.m_strTitle);
    m_title = "Exporting " + name;
    m_percent = 0;
    m_message = "Writing transcript";
    UpdateProgress(false);

    std::string transcriptFolder;
    std::string folder;
    if (!CreateSubFolder(work, "Transcript", &transcriptFolder)) return;
    m_folders.push_back(transcriptFolder);
    // The folder carries the same name as the text file inside it, extension included: a title
    // Day1 gives Transcript\Day1.txt\Day1.txt.
    if (!CreateSubFolder(transcriptFolder, name + ".txt", &folder)) return;
    m_folders.push_back(folder);

    std::string transcriptPath;
    ResolveLocator(transcriptPath, record);
    // The file is checked before a session is opened on it. An unresolved or damaged transcript
    // ends the whole export, unlike a failed exhibit, which is only noted.
    if (transcriptPath.empty() || !CTXSessionMgr::IsFileIntact(transcriptPath.c_str()))
        ThrowCaseExportInvalidData(__FILE__, __LINE__);
    CTXSessionMgr sessions;
    CTXFile* transcript = sessions.OpenSession(transcriptPath.c_str(), nullptr);
    if (!transcript) ThrowCaseExportInvalidData(__FILE__, __LINE__);
    // Closes the session on every way out, including exceptions from the writers below. It must be
    // declared after the session manager, because locals are destroyed in reverse order and the
    // manager has to be alive when CloseSession runs.
    struct Closer {
        CTXSessionMgr& sessions;
        CTXFile*& file;
        ~Closer() { sessions.CloseSession(file); }
    } closer{sessions, transcript};

    WriteSbfText(Join(folder, name + ".txt"), *transcript);
    CCaseExhibitList exhibits;
    const bool haveExhibits = GetTranscriptExhibits(record, exhibits);
    m_percent += 10;
    UpdateProgress(false);

    if (record.m_bIsMediaPresent) {
        CCaseVideoData video;
        // A record marked as having media still gets no videoinfo.svi when its data cannot be
        // loaded or lists no sources.
        if (LoadVideoData(record, video) && !video.sources.empty())
            WriteVideoInfo(Join(folder, "videoinfo.svi"), record, video, transcriptPath);
    }
    m_percent += 10;
    UpdateProgress(false);

    // traninfo.xml lists only the exhibits whose file was written.
    std::vector<const CCaseExhibit*> written;
    if (haveExhibits) ExportExhibits(folder, exhibits, written);
    // A null list leaves the exhibits element out, while a list that is empty because all exhibits
    // failed still writes the element with nothing in it.
    PutTranInfo(Join(folder, "traninfo.xml"), name, transcript, haveExhibits ? &written : nullptr);
}

// The pointers put into written refer to objects owned by exhibits, so that list must outlive
// every use of them. A failed exhibit is noted and the loop moves on.
void CPubCaseExportSBF::ExportExhibits(const std::string& folder, const CCaseExhibitList& exhibits,
                                       std::vector<const CCaseExhibit*>& written) {
    const int count = static_cast<int>(exhibits.size());
    int number = 0;
    for (const auto& exhibit : exhibits) {
        ++number;
        char message[512];
        // snprintf cuts the message at 511 characters, so a very long exhibit name is shortened
        // here and cannot overrun the buffer.
        std::snprintf(message, sizeof message, "Exporting exhibit %d of %d - %s ", number, count,
                      exhibit->auxData.m_strName.c_str());
        m_message = message;
        UpdateProgress(false);
        // Stored before the work starts, so if the process dies inside WriteExhibit the registry
        // still names the exhibit it was busy with.
        WriteTrace(exhibit->auxData.m_strName);
        std::string fileName;
        if (WriteExhibit(folder, *exhibit, fileName)) {
            written.push_back(exhibit.get());
        } else {
            // An exhibit without a name is reported by its id, so the failure list has no blank
            // entry for it.
            m_failedExhibits.push_back(exhibit->auxData.m_strName.empty() ? exhibit->exhibitId
                                                                          : exhibit->auxData.m_strName);
        }
    }
}

// Returns false for an ordinary failure so that the caller can carry on. PDFs and exhibits that
// are not images are copied out of their package unchanged; the other images go through the image
// manager and become TIF files.
bool CPubCaseExportSBF::WriteExhibit(const std::string& folder, const CCaseExhibit& exhibit,
                                     std::string& outName) {
    const std::string& name = exhibit.auxData.m_strName;
    outName = ExhibitFileName(exhibit);
    const std::string destination = Join(folder, outName);
    if (exhibit.isPdf || !exhibit.auxData.m_bIsImage) {
        VXLogPPDebugF("Output %s as Native", name.c_str());
        VXLogPPDebugF("Exhibit destination path: %s", destination.c_str());
        std::unique_ptr<IPEXFile> package = OpenExhibitPackage(exhibit.path);
        if (!package) return false;
        bool ok = false;
        std::string extracted;
        if (package->GetFile(extracted)) {
            // copyFile returns an error code, so 0 means success.
            ok = plat::fs::copyFile(extracted, destination, false) == 0;
        } else {
            VXLogPPErrorF("IPEXFile::GetFile(0) failed\t%s %d %s", __FILE__, __LINE__, __func__);
        }
        VXLogPPDebugF("Save of input PEX file 0 as %s %s", destination.c_str(), ok ? "succeeded" : "failed");
        package->Close();
        return ok;
    }
    VXLogPPDebugF("Output %s as TIF", name.c_str());
    int result = 0;
    try {
        // The manager is given folder, stem and extension separately and builds the path itself.
        // The stem must be formed just as in ExhibitFileName, or the existence check below would
        // look for a different file.
        result = TzImage::CImageManager::SavePEXAs(exhibit.path, folder, Safe(StemOf(name)), ".tif", nullptr,
                                                   nullptr, false);
    } catch (CVXException* e) {
        // The exception arrives as a pointer, so it is released here. It then counts as a failed
        // save of this one exhibit.
        e->Delete();
        result = 0;
    }
    // A good result code alone is not enough: the file must also be there under the name that
    // traninfo.xml will list.
    return result == 1 && plat::fs::exists(destination);
}

// Each page starts with its number padded to five digits, so page 7 is written as 00007. The
// numbered lines of that page follow.
void CPubCaseExportSBF::WriteSbfText(const std::string& path, CTXFile& transcript) {
    CExportFile file;
    file.Open(path);
    const unsigned count = transcript.GetPageCount();
    for (unsigned index = 0; index < count; ++index) {
        CTranscriptPage* page = transcript.GetPage(index);
        if (!page) ThrowCaseExportInvalidData(__FILE__, __LINE__);
        file.Printf("%05u\r\n", page->GetPageNumber());
        // Numbering restarts at 1 on each page and is counted here, not taken from the
        // transcript's line objects.
        int counter = 0;
        for (CNumberedLine* line = page->GetFirstLine(); line; line = line->GetNext()) {
            std::string text;
            for (char c : line->GetText()) {
                if (c == '\n') {
                    // A line break inside one numbered line continues under the text: six blanks
                    // match the width of the number column, one blank plus five characters.
                    text += "\r\n      ";
                } else {
                    text.push_back(c);
                }
            }
            text = TrimRight(std::move(text));
            // Tested before the counter moves, so blank lines use up no number. If only the first
            // and third lines of a page have text, they come out as 1 and 2.
            if (text.empty()) continue;
            file.Printf(" %-5d", ++counter);
            file.Write(text);
            file.Write("\r\n");
        }
        // Each page is handed back before the next is fetched, so the loop holds one page at a
        // time.
        transcript.ReleasePage(page);
    }
    file.Commit();
}

// Each exhibit is listed with its aliases, the transcript texts that link to it. With a null
// transcript the aliases elements stay empty, as there is nothing to read the texts from.
void CPubCaseExportSBF::PutTranInfo(const std::string& path, const std::string& name, CTXFile* transcript,
                                    const std::vector<const CCaseExhibit*>* exhibits) {
    CExportFile file;
    file.Open(path);
    file.Write("<traninfo version=\"1\">\r\n");
    file.Write("\t<transcript file=\"" + Esc(name + ".txt") + "\">\r\n");
    if (exhibits) {
        file.Write("\t\t<exhibits>\r\n");
        for (const CCaseExhibit* exhibit : *exhibits) {
            file.Write("\t\t\t<exhibit file=\"" + Esc(ExhibitFileName(*exhibit)) + "\">\r\n");
            file.Write("\t\t\t\t<aliases>\r\n");
            // The set is new for each exhibit, so a text is listed once per exhibit but may appear
            // again under another one.
            std::set<std::string> seen;
            for (const CTxLinkInfo& link : exhibit->links) {
                if (!transcript) break;
                std::string text;
                // The end position passed is one less than the link's, so 12 becomes 11. A value
                // of 0 stays 0, because subtracting from it would wrap to a huge unsigned number.
                RangeToString(*transcript, text, static_cast<unsigned>(link.startPage),
                              static_cast<unsigned>(link.startLine), static_cast<unsigned>(link.startPos),
                              static_cast<unsigned>(link.endPage), static_cast<unsigned>(link.endLine),
                              static_cast<unsigned>(link.endPos > 0 ? link.endPos - 1 : 0), true, false);
                // Duplicates are compared on the raw text, with case and spacing as they stand.
                if (text.empty() || !seen.insert(text).second) continue;
                // Only a link that crosses a line or page has its white space collapsed, which
                // puts the alias on one line. Text from within a single line keeps its spacing.
                const bool multiLine = link.startPage != link.endPage || link.startLine != link.endLine;
                file.Write("\t\t\t\t\t<alias>" + Esc(multiLine ? CollapseWhiteSpace(text) : text) +
                           "</alias>\r\n");
            }
            file.Write("\t\t\t\t</aliases>\r\n");
            file.Write("\t\t\t</exhibit>\r\n");
        }
        file.Write("\t\t</exhibits>\r\n");
    }
    file.Write("\t\t<transcriptproperties>\r\n");
    file.Write("\t\t\t<description>" + Esc(name) + "</description>\r\n");
    file.Write("\t\t</transcriptproperties>\r\n");
    file.Write("\t</transcript>\r\n");
    file.Write("</traninfo>\r\n");
    file.Commit();
}

// Puts the sources end to end on one time line in seconds and places each synchronised transcript
// line on it.
void CPubCaseExportSBF::WriteVideoInfo(const std::string& path, const CPubBundleTranscript& record,
                                       const CCaseVideoData& video, const std::string& transcriptPath) {
    std::string provider;
    {
        // This session serves only to read the reporter from the header and is closed before
        // writing starts. If the file, the theme manager or the header is not available, provider
        // stays empty and the export continues.
        CTXSessionMgr sessions;
        CTXFile* transcript = CTXSessionMgr::IsFileIntact(transcriptPath.c_str())
                                  ? sessions.OpenSession(transcriptPath.c_str(), nullptr)
                                  : nullptr;
        if (transcript) {
            CTXAuxData header;
            if (CThemeManager* themes = CThemeManager::GetThemeMgr(0);
                themes && transcript->ReadHeader(*themes, header) == 1)
                provider = header.m_strReporter;
            sessions.CloseSession(transcript);
        }
    }
    CExportFile file;
    file.Open(path);
    file.Write("<videotranscript date=\"" + Esc(record.m_date.Format("%m/%d/%Y")) +
               "\" firstname=\"UNKNOWN\" lastname=\"UNKNOWN\" provider=\"" + Esc(provider) + "\">\r\n");
    std::vector<float> starts;
    float start = 0.0f;
    int id = 0;
    for (const CCaseVideo& source : video.sources) {
        // Durations are in milliseconds. Sources of 60000 and 30000 run from 0 to 60 and from 60
        // to 90, each starting where the last one ended.
        const float end = start + static_cast<float>(source.duration) / 1000.0f;
        char line[1024];
        std::snprintf(
            line, sizeof line,
            "\t<video file=\"%s\" sourcevolume=\"%s\" startoffset=\"%0.3f\" endoffset=\"%0.4f\" id=\"%d\" "
            "sourcesubdir=\"%s\"/>\r\n",
            Esc(FileNamePart(source.sourcePath)).c_str(),
            Esc(source.mediaLabel.empty() ? std::string("UNKNOWN") : source.mediaLabel).c_str(),
            static_cast<double>(start), static_cast<double>(end), ++id,
            Esc(SubFolderOf(source.sourcePath)).c_str());
        file.Write(line);
        starts.push_back(start);
        start = end;
    }
    file.Write("\t<body>\r\n");
    for (std::size_t s = 0; s < video.sources.size(); ++s) {
        for (const CCaseVideoPoint& point : video.sources[s].points) {
            // A point's time counts from the start of its own source, so the start of that source
            // is added: 1500 ms into a source that starts at 60 gives 61.5.
            const float offset = static_cast<float>(point.time) / 1000.0f + starts[s];
            // The videoid is the source's position counted from 1, which matches the ids given to
            // the video elements above. Both loops must go through the sources in the same order.
            file.Printf("\t\t<line page=\"%d\" line=\"%d\" offset=\"%0.3f\" videoid=\"%d\"/>\r\n",
                        point.pageNumber, point.lineNumber, static_cast<double>(offset),
                        static_cast<int>(s + 1));
        }
    }
    file.Write("\t</body>\r\n");
    file.Write("</videotranscript>\r\n");
    file.Commit();
}

// Works from the open transcript and its header alone, so no bundle is needed. It makes the same
// folder layout as ExportBundleTx, but a folder that cannot be made is an error here.
void CPubCaseExportSBF::ExportTranscript(const std::string& target, CTXFile& transcript,
                                         const CTXAuxData& header) {
    RunGuarded([&] {
        std::string work;
        CreateWorkFolder(work);
        const std::string name = Safe(header.m_strTxTitle);
        std::string transcriptFolder;
        std::string folder;
        if (!CreateSubFolder(work, "Transcript", &transcriptFolder) ||
            !CreateSubFolder(transcriptFolder, name + ".txt", &folder))
            ThrowCaseExportError(CCaseExportException::kFileError, __FILE__, __LINE__);
        WriteSbfText(Join(folder, name + ".txt"), transcript);
        // The null list means that no exhibits element is written.
        PutTranInfo(Join(folder, "traninfo.xml"), name, &transcript, nullptr);
        ZipFolder(work, kWorkExtensions, target, "Transcript", false);
        DeleteWorkFolder();
    });
}
