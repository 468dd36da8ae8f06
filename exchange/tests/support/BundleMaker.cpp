/*
 * Builds a complete case folder for the export tests and reads results back. BundleMaker writes
 * each transcript and exhibit file as it is added and keeps the matching record in memory; Save
 * then writes the records to bundle.xml, and Load reads that file into a fresh CPubBundle, so Save
 * must come first. Links and video are separate XML files named after the transcript's GUID, and
 * WriteVideo depends on the spec that AddTranscript remembered. ReadVid goes the other way and
 * parses an exported video file, checking lengths as it reads.
 */
#include "exchange/tests/support/BundleMaker.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "bundle/model/PubBundle.h"
#include "bundle/xml/BundleXMLDoc.h"
#include "bundle/xml/DtdFolder.h"
#include "foundation/xml/XMLDoc.h"
#include "images/engine/tests/support/ImageFixtures.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterPEX.h"
#include "printstyles/ThemeManager.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TXWriteFile.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TranscriptPage.h"

namespace fs = std::filesystem;

namespace exchtest {
namespace {

// A bundle whose records are added in one go and written once.
class BulkBundle : public CPubBundle {
public:
    // The record is stored under its GUID, which must be set before this call.
    void AddTranscriptRecord(const CPubBundleTranscript& t) { m_transcripts.emplace(t.m_strGUID, t); }
    void AddExhibitRecord(const CPubBundleExhibit& e) { m_exhibits.emplace(e.m_strGUID, e); }
};

// Binary mode keeps the CR LF pairs in the texts exactly as given; an existing file is replaced.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string Escape(const std::string& text) {
    return XMLDoc::EscapeText(text);
}

}  // namespace

std::string LineId(int pageIndex, int lineIndex) {
    char text[32];
    std::snprintf(text, sizeof text, "Line%03d%02d", pageIndex, lineIndex);
    return text;
}

std::string PointId(int pageIndex, int lineIndex) {
    return "Off-" + LineId(pageIndex, lineIndex) + "-1";
}

// A file that can't be opened gives an empty string, the same as an empty file.
std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Writes the pages to a ".body" file and finalizes that with the aux data into `path`. Returns
// false if any stage fails, and removes the body file either way.
bool WriteTranscript(const std::string& path, const std::vector<std::vector<LineSpec>>& pages,
                     std::uint32_t firstPageNumber, const std::string& title, const std::string& witnessFirst,
                     const std::string& witnessLast) {
    const std::string bodyPath = path + ".body";
    bool ok = true;
    {
        // The inner block ends the writer's life before the body file is opened again for
        // finalizing.
        CTXWriteFile writer;
        ok = writer.Create(bodyPath.c_str());
        for (std::size_t page = 0; ok && page < pages.size(); ++page) {
            std::vector<std::unique_ptr<CNumberedLine>> lines;
            int number = 0;
            for (const LineSpec& line : pages[page]) {
                std::optional<std::string> label;
                if (!line.label.empty()) label = line.label;
                lines.push_back(std::make_unique<CNumberedLine>(++number, line.text, label));
            }
            // Page numbers run on from firstPageNumber: two pages starting at 5 become 5 and 6.
            CTranscriptPage made(firstPageNumber + static_cast<std::uint32_t>(page), 0, std::move(lines));
            ok = writer.WriteLump(made);
        }
        // Close stands on the left so that it runs even when a page failed.
        ok = writer.Close() && ok;
    }
    if (ok) {
        CTXAuxData aux;
        aux.m_strTxTitle = title;
        aux.m_strReporter = "Ada Reporter";
        aux.m_strWitnessFirst = witnessFirst;
        aux.m_strWitnessLast = witnessLast;
        // Packs year, month and day as 16, 8 and 8 bits, here 3 March 2011. The date is the same
        // for every transcript; the one in TranscriptSpec goes only into the bundle record.
        aux.m_dwTxDate = (2011u << 16) | (3u << 8) | 3u;
        CRawTXFile raw(*CThemeManager::GetThemeMgr(0));
        ok = raw.FinalizeTranscript(bodyPath.c_str(), path.c_str(), {}, aux);
    }
    std::error_code error;
    fs::remove(bodyPath, error);
    return ok;
}

struct BundleMaker::Impl {
    BulkBundle bundle;
    // The specs by GUID: their number gives the default PID, and WriteVideo takes the page layout
    // from them.
    std::map<std::string, TranscriptSpec> transcripts;
};

// Creates the subfolders, copies the DTD files next to the future bundle.xml and sets its path.
// File system errors go into `error` instead of being thrown, so a folder that can't be made shows
// up only when a later write fails. The body uses m_folder because `folder` has been moved from.
BundleMaker::BundleMaker(std::string folder) : m_impl(std::make_unique<Impl>()), m_folder(std::move(folder)) {
    std::error_code error;
    for (const char* sub : {"Transcripts", "Exhibits", "Links", "Video"})
        fs::create_directories(m_folder + "/" + sub, error);
    for (const fs::directory_entry& entry : fs::directory_iterator(FindDtdFolder(), error))
        if (entry.path().extension() == ".dtd")
            fs::copy_file(entry.path(), m_folder / entry.path().filename(),
                          fs::copy_options::overwrite_existing, error);
    m_impl->bundle.SetXmlFilePath(m_folder + "/bundle.xml");
}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
BundleMaker::~BundleMaker() = default;

// Returns the new GUID, or an empty string if the file couldn't be written; in that case neither
// the bundle record nor the spec is stored.
std::string BundleMaker::AddTranscript(const TranscriptSpec& spec) {
    CPubBundleTranscript t;
    t.m_strGUID = NewGuidString();
    // A PID of 0 in the spec means "number it for me": the first transcript gets 1, the third gets
    // 3.
    t.m_nPID = spec.pid != 0 ? spec.pid : static_cast<int>(m_impl->transcripts.size()) + 1;
    t.SetTitle(spec.title);
    t.m_date = spec.date;
    t.m_bIsMediaPresent = spec.media;
    t.m_strLocatorType = "Relative";
    t.m_strLocatorPath = ".\\Transcripts\\" + t.m_strGUID + ".ptx";
    if (!WriteTranscript(m_folder + "/Transcripts/" + t.m_strGUID + ".ptx", spec.pages, spec.firstPageNumber,
                         spec.title, spec.witnessFirst, spec.witnessLast))
        return {};
    m_impl->bundle.AddTranscriptRecord(t);
    m_impl->transcripts[t.m_strGUID] = spec;
    return t.m_strGUID;
}

// Writes a source file of the requested kind to a scratch folder, packs it into a .pex named after
// the exhibit's GUID and records the exhibit only if that worked. An empty result means that
// nothing was added to the bundle.
std::string BundleMaker::AddExhibit(const ExhibitSpec& spec) {
    CPubBundleExhibit e;
    e.m_strGUID = NewGuidString();
    e.m_strExhibitTitle = spec.name;
    e.m_strExhibitName = spec.name;
    e.SetIsImage(spec.kind != ExhibitKind::Native);
    // Has to follow the name assignments, as the key is brought up to date from the record's
    // fields.
    e.UpdateSortKey();
    CPubBundleExhibitItem item;
    item.m_strGUID = NewGuidString();
    item.m_strPathType = "Relative";
    item.m_strPath = ".\\Exhibits\\" + e.m_strGUID + ".pex";
    item.m_strImageType = "PEX";
    e.AddExhibitItem(item);

    const std::string scratch = m_folder + "/scratch-" + e.m_strGUID;
    std::error_code error;
    fs::create_directories(scratch, error);
    auto page = std::make_unique<CAddFilePEX>();
    switch (spec.kind) {
        case ExhibitKind::Tiff:
            page->m_strFileName = "pages.tif";
            page->m_strSource = scratch + "/pages.tif";
            page->m_nPages = spec.tiffPages;
            imgtest::writeGreyTiff(page->m_strSource, spec.tiffPages);
            break;
        case ExhibitKind::Pdf:
            page->m_strFileName = "doc.pdf";
            page->m_strSource = scratch + "/doc.pdf";
            // One empty page is enough here; the package test looks for the leading %PDF-1.4 to
            // see that the file came through.
            WriteText(page->m_strSource,
                      "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 "
                      "R]/Count 1>>"
                      "endobj\n3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 "
                      "200]>>endobj\ntrailer<</Root 1 0 R>>\n"
                      "%%EOF\n");
            break;
        case ExhibitKind::Native:
            page->m_strFileName = spec.nativeFileName;
            page->m_strSource = scratch + "/" + spec.nativeFileName;
            // The exhibit's name in the text tells the native files apart.
            WriteText(page->m_strSource, "The native file of " + spec.name + "\r\n");
            break;
    }
    CPexAuxData aux;
    aux.m_strName = spec.name;
    aux.m_bIsImage = spec.kind != ExhibitKind::Native;  // a PDF exhibit is an image exhibit of PDF pages
    CWriterPEX writer;
    const bool ok = writer.WritePEX((m_folder + "/Exhibits/" + e.m_strGUID + ".pex").c_str(), &aux,
                                    page.get(), nullptr, nullptr, nullptr);
    // The source files are needed only until WritePEX has returned, so the folder goes whether or
    // not it succeeded.
    fs::remove_all(scratch, error);
    if (!ok) return {};
    m_impl->bundle.AddExhibitRecord(e);
    return e.m_strGUID;
}

// Writes the whole link file anew, so a second call for the same transcript drops the earlier
// links; pass them all at once. Positions are written as given, and an exhibit id isn't checked
// against the bundle.
void BundleMaker::WriteLinks(const std::string& transcriptGuid, const std::vector<LinkSpec>& links) {
    std::string text =
        "<?xml version=\"1.0\" standalone=\"no\" ?>\r\n<TranscriptLinkData>\r\n<Transcript GUID=\"" +
        transcriptGuid + "\">\r\n";
    for (const LinkSpec& link : links) {
        // Large enough for any values: 70 fixed characters and six ints of at most 11 characters
        // make 136.
        char points[256];
        std::snprintf(
            points, sizeof points,
            "<StartPoint Page=\"%d\" Line=\"%d\" Pos=\"%d\"/><EndPoint Page=\"%d\" Line=\"%d\" Pos=\"%d\"/>",
            link.startPage, link.startLine, link.startPos, link.endPage, link.endLine, link.endPos);
        text += "<TranscriptLink ExhibitID=\"" + Escape(link.exhibitId) + "\">" + points + "<Title>" +
                Escape(link.title) + "</Title></TranscriptLink>\r\n";
    }
    text += "</Transcript>\r\n</TranscriptLinkData>\r\n";
    WriteText(m_folder + "/Links/" + transcriptGuid + ".xml", text);
}

// Writes the layout, the sources and the marks that bound each source. A source from 0 to 5000
// with the point {0, 0, 1000} gives marks S1 at 0 and E1 at 5000, and the offset "Off-Line00000-1"
// at 1000. A GUID that AddTranscript didn't return makes at() throw.
void BundleMaker::WriteVideo(const std::string& transcriptGuid, const std::vector<VideoSourceSpec>& sources) {
    const TranscriptSpec& spec = m_impl->transcripts.at(transcriptGuid);
    std::string text =
        "<?xml version=\"1.0\"?>\r\n<VideoDocument>\r\n<BinderTranscriptInfo><Transcript><Head><GUID>" +
        transcriptGuid + "</GUID></Head></Transcript></BinderTranscriptInfo>\r\n";
    text += "<Transcript><Body><Layout>\r\n";
    for (std::size_t page = 0; page < spec.pages.size(); ++page) {
        text += "<Page>";
        for (std::size_t line = 0; line < spec.pages[page].size(); ++line)
            text += "<Line ID=\"" + LineId(static_cast<int>(page), static_cast<int>(line)) + "\"/>";
        text += "</Page>\r\n";
    }
    text += "</Layout></Body></Transcript>\r\n<VideoEx><VideoSources>\r\n";
    // Collected on the side in the same loop, because the marks belong after the closing
    // VideoSources tag.
    std::string marks;
    int number = 0;
    for (const VideoSourceSpec& source : sources) {
        ++number;
        const std::string start = "S" + std::to_string(number);
        const std::string end = "E" + std::to_string(number);
        text += "<VideoSource><MediaLabel>" + Escape(source.label) + "</MediaLabel><Source>" +
                Escape(source.source) + "</Source><Offsets StartID=\"" + start + "\" EndID=\"" + end +
                "\">\r\n";
        for (const VideoPointSpec& point : source.points)
            text += "<Offset ID=\"" + PointId(point.pageIndex, point.lineIndex) + "\" Off=\"" +
                    std::to_string(point.time) + "\"/>\r\n";
        text += "</Offsets></VideoSource>\r\n";
        marks += "<Mark ID=\"" + start + "\" Off=\"" + std::to_string(source.start) + "\"/><Mark ID=\"" +
                 end + "\" Off=\"" + std::to_string(source.end) + "\"/>\r\n";
    }
    text += "</VideoSources>\r\n<Marks>" + marks + "</Marks></VideoEx>\r\n</VideoDocument>\r\n";
    WriteText(m_folder + "/Video/" + transcriptGuid + ".xml", text);
}

// Returns the path of bundle.xml, or an empty string if saving failed.
std::string BundleMaker::Save() {
    CPubBundleCaseDescriptor descriptor;
    descriptor.m_strCaption = m_caseName;
    m_impl->bundle.SetCaseDescriptor(descriptor);
    return m_impl->bundle.SaveXML() ? m_folder + "/bundle.xml" : std::string();
}

std::unique_ptr<CPubBundle> BundleMaker::Load() {
    auto bundle = std::make_unique<CPubBundle>(m_folder + "/bundle.xml");
    if (!bundle->IsLoaded()) return nullptr;
    return bundle;
}

// Reads, in order, 11 bytes of magic, the version, the page count with one byte of line count per
// page, and the source count with its records. Returns false for a file that is too short or too
// long, and `out` may then be partly filled.
bool ReadVid(const std::string& path, VidFile& out) {
    const std::string bytes = ReadFileBytes(path);
    std::size_t at = 0;
    const auto need = [&](std::size_t n) { return at + n <= bytes.size(); };
    const auto u32 = [&](std::uint32_t& value) {
        if (!need(4)) return false;
        // Little-endian: the bytes 88 13 00 00 give 0x1388 = 5000. Each char goes through uint8_t
        // first, or a byte above 0x7F would be sign-extended and spoil the higher bits; the top
        // byte is widened to 32 bits unsigned before its shift so that it can't overflow int.
        value = static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8 |
                static_cast<std::uint8_t>(bytes[at + 2]) << 16 |
                static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3])) << 24;
        at += 4;
        return true;
    };
    if (!need(11)) return false;
    out.magic = bytes.substr(0, 11);
    at = 11;
    std::uint32_t pages = 0;
    if (!u32(out.version) || !u32(pages) || pages > bytes.size() || !need(pages)) return false;
    out.linesPerPage.assign(bytes.begin() + static_cast<long>(at),
                            bytes.begin() + static_cast<long>(at + pages));
    at += pages;
    std::uint32_t count = 0;
    // A source takes at least 288 bytes, 280 for label and file name and 8 for two numbers, so a
    // larger count can't fit the file and is refused before the loop.
    if (!u32(count) || count > bytes.size() / 288) return false;
    for (std::uint32_t s = 0; s < count; ++s) {
        VidSource source;
        if (!need(280)) return false;
        source.rawLabel = bytes.substr(at, 80);
        // Cuts at the first NUL; without one, find gives npos and all 80 bytes are kept. rawLabel
        // keeps the full field, including what follows the NUL.
        source.label = source.rawLabel.substr(0, source.rawLabel.find('\0'));
        const std::string file = bytes.substr(at + 80, 200);
        source.file = file.substr(0, file.find('\0'));
        at += 280;
        std::uint32_t n = 0;
        // n + 1 times of four bytes follow, so n must stay below a quarter of the file size.
        if (!u32(source.firstLine) || !u32(n) || n >= bytes.size() / 4) return false;
        // The bound is inclusive: n = 2 reads three times.
        for (std::uint32_t i = 0; i <= n; ++i) {
            std::uint32_t time = 0;
            if (!u32(time)) return false;
            source.times.push_back(time);
        }
        out.sources.push_back(std::move(source));
    }
    // Bytes left over after the last source make the file invalid.
    return at == bytes.size();
}

}  // namespace exchtest
