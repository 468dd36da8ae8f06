// Viewing a document beside the outside tools that make the same pages, in the same run.
//   docview_bench [rounds]   (default 3; medians are printed)
// 1. A 300-page .docx (written with the zip engine): our start, view, both exports and page 1
//    drawn at 96 dpi, beside `soffice --headless --convert-to pdf` on the same warmed profile and
//    `pdftoppm -f 1 -l 1 -r 96`.
// 2. A 2,000-page .txt laid out by our layout program, beside the same two anchors in the same
//    rounds: `soffice --headless --convert-to pdf` of the same file (when LibreOffice is there)
//    and enscript writing PostScript to a file that ps2pdf turns into a PDF, each followed by
//    pdftoppm's page 1.
// Both inputs are also viewed through the page road: each packed in a portable exhibit (the
// native file with its word-offset and page side files, made once outside the figures) in the
// bundle, opened as a document page offscreen (page, document view, word-index pane) up to its
// first page painted, beside the same anchor in the same rounds (goal: the anchor's goal plus 5 %).
// 3. A native document's side files (with "content" as the first argument, only this part):
//    the word-offset file of a generated 2,000-page text (our export; laid out it stays under the
//    document view's page limit) read into
//    paragraphs, beside `xmllint --stream --noout` on the same file (goal: at most 2x); GetWord
//    at the start, middle and end of the paragraphs; the lines and words per second of a
//    1,000-page exhibit through the content indexer.
// Our document cache is emptied between rounds. A missing outside tool is skipped with a note.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleExhibit.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/OptionsController.h"
#include "controllers/core/PubDocController.h"
#include "controllers/core/WordIndexManager.h"
#include "devkit/VXException.h"
#include "display/documents/DocPageWnd.h"
#include "display/documents/VTContentUI.h"
#include "docview/ViewerTech.h"
#include "docview/ViewerTechInfoCreators.h"
#include "docview/content/DocumentWordSource.h"
#include "docview/content/ViewerTechContentIndexer.h"
#include "docview/content/ViewerTechWordInfo.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/zip/ZlibEngine.h"
#include "images/engine/ImageLibrary.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterPEX.h"
#include "platform/docview/Docview.h"
#include "platform/docview/OfficeConverter.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/frame/Frame.h"
#include "platform/ui/frame/MdiArea.h"
#include "tools/bench/BenchArguments.h"
#include "tools/bench/BenchSupport.h"

namespace fs = std::filesystem;
namespace dv = plat::docview;
namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

struct Split {
    double total = 0, open = 0, exports = 0, paint = 0;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

bool writeFile(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// Deposition-like paragraphs, a page break every 20 paragraphs.
std::string makeDocx(const std::string& folder, int pages) {
    std::string body;
    for (int page = 0; page < pages; ++page)
        for (int p = 0; p < 20; ++p) {
            body += "<w:p><w:r>";
            if (page > 0 && p == 0) body += "<w:br w:type=\"page\"/>";
            body += "<w:t>Q. Page " + std::to_string(page + 1) + " question " + std::to_string(p + 1) +
                    ": where were you on the evening in question, and who was with you?</w:t></w:r></w:p>";
        }
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
         "Extension=\"xml\" "
         "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/"
         "></Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"word/document.xml\"/></Relationships>"},
        {"word/document.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
         "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
             body + "</w:body></w:document>"}};
    std::vector<std::string> sources;
    std::vector<const char*> sourcePointers, names;
    for (std::size_t i = 0; i < entries.size(); ++i) sources.push_back(folder + "/part" + std::to_string(i));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        writeFile(sources[i], entries[i].second);
        sourcePointers.push_back(sources[i].c_str());
        names.push_back(entries[i].first.c_str());
    }
    const std::string path = folder + "/long.docx";
    ZlibEngineEx zip;
    return zip.ZIPcompressEx(int(entries.size()), sourcePointers.data(), names.data(), path.c_str(), 6) == 0
               ? path
               : "";
}

std::string makeText(const std::string& folder, int pages) {
    std::string text;
    for (int page = 0; page < pages; ++page) {
        if (page) text += '\f';
        for (int line = 1; line <= 25; ++line)
            text += std::to_string(line) + "  Q. And what did the witness say about page " +
                    std::to_string(page + 1) + "?\n";
    }
    const std::string path = folder + "/long.txt";
    return writeFile(path, text) ? path : "";
}

// Our side: start, view, both exports, page 1 drawn at 96 dpi; then everything is let go.
bool runOurs(const std::string& scratch, const std::string& input, const std::string& out, Split& split) {
    const auto t0 = bench::Clock::now();
    dv::Settings settings = dv::settingsFromRegistry();
    settings.scratchRoot = scratch;
    if (!dv::init(settings)) return false;
    dv::Handle doc = 0;
    if (dv::openDocument(input, doc) != dv::kOk) {
        std::fprintf(stderr, "docview_bench: %s: %s\n", input.c_str(), dv::errorDetails().c_str());
        dv::deinit();
        return false;
    }
    const auto t1 = bench::Clock::now();
    for (std::uint32_t format : {dv::kExportPageInfo, dv::kExportSearchText}) {
        dv::Handle job = 0;
        dv::openExport(doc, format, out + "/export" + std::to_string(format) + ".xml", job);
        dv::runExport(job);
        dv::closeExport(job);
    }
    const auto t2 = bench::Clock::now();
    int w = 0, h = 0;
    dv::pageSizeTwips(doc, 0, w, h);
    const int width = (w * 96 + 720) / 1440, height = (h * 96 + 720) / 1440;
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 3);
    dv::renderPage(doc, 0, 96, width, height, pixels.data(), std::size_t(width) * 3);
    const auto t3 = bench::Clock::now();
    dv::closeDocument(doc);
    dv::deinit();
    split.open = std::chrono::duration<double>(t1 - t0).count();
    split.exports = std::chrono::duration<double>(t2 - t1).count();
    split.paint = std::chrono::duration<double>(t3 - t2).count();
    split.total = bench::SecondsSince(t0);
    return true;
}

bool onPath(const char* tool) {
    return bench::RunTool("sh", {"-c", std::string("command -v ") + tool + " >/dev/null"}, ".") == 0;
}

void report(const char* name, const std::vector<Split>& ours, const std::vector<double>& anchor,
            const char* anchorName) {
    std::vector<double> total, open, exports, paint;
    for (const Split& s : ours)
        total.push_back(s.total), open.push_back(s.open), exports.push_back(s.exports),
            paint.push_back(s.paint);
    std::printf("%s: ours %.2f s (start+view %.2f, exports %.2f, page 1 %.3f)", name, median(total),
                median(open), median(exports), median(paint));
    if (anchor.empty()) {
        std::printf("; %s skipped (not installed)\n", anchorName);
    } else {
        std::printf("; %s %.2f s; ratio %.2f\n", anchorName, median(anchor), median(total) / median(anchor));
    }
}

// The page road: the viewer's frame with its page area and the current bundle, in which each
// input is an exhibit package; a page is opened, painted and closed once per round.
class PageRoad {
public:
    bool Start() {
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        ui::ensureApplication();
        RqxGetAppManager()->m_bViewer = true;
        // The image libraries serve the exhibit packages' records, as at the viewer's start.
        StartImageLibrary();
        m_started = true;
        RegisterDocumentWordSource();
        if (!m_frame.createFrame(gfx::Rect{0, 0, 1280, 1024}, "Viewer")) return false;
        m_area = m_frame.createMdiArea();
        m_bundles = CBundleManager::GetInstance();
        m_bundles->GetCurrentBundleFolder();
        m_frame.show();
        return m_area != nullptr;
    }
    ~PageRoad() {
        RqxDestroyWordIndexManager();
        CBundleManager::DestroyInstance();
        RqxDestroyOptionsController();
        RqxDestroyAppManager();
        if (m_started) ReleaseImageLibrary();
        SetKvoSettingsKey("");
    }

    // Packs `native` with its side files (made by our exports, as the package tools make them)
    // as the bundle's exhibit `guid`; untimed.
    bool AddExhibit(const std::string& guid, const std::string& native) {
        if (!ViewerTechInit()) return false;
        CPexAuxData record;
        record.m_strGUID = guid;
        record.m_strName = "Exhibit " + guid;
        record.m_bIsImage = false;
        CAddFilePEX doc, ocr, pageML;
        doc.m_strFileName = fs::path(native).filename().string();
        doc.m_strSource = native;
        ocr.m_strSource = CViewerTechWordInfoCreator(false).CreateTmpWordOffsetXml(native);
        pageML.m_strSource = CViewerTechPageInfoCreator(false).CreateTmpPageInfo(native);
        CWriterPEX writer;
        const bool written = writer.WritePEX((m_bundles->GetExhibitsFolder() + guid + ".pex").c_str(),
                                             &record, &doc, &ocr, nullptr, &pageML);
        fs::remove(ocr.m_strSource);
        fs::remove(pageML.m_strSource);
        ViewerTechDeInit();
        if (!written) return false;
        CPubBundleExhibit exhibit;
        exhibit.m_strGUID = guid;
        exhibit.m_strExhibitTitle = guid;
        CPubBundleExhibitItem item;
        item.m_strGUID = guid + "-item";
        item.m_strPath = ".\\Exhibits\\" + guid + ".pex";
        item.m_strPathType = "Relative";
        item.m_strImageType = "PEX";
        exhibit.AddExhibitItem(item);
        m_bundles->GetCurrentBundle()->AddExhibit(exhibit, false);
        return true;
    }

    // One round: the document layer started, the page made and shown until its first page is
    // painted, then everything let go (our document cache goes with the layer). Split: the page
    // made (package, side files, conversion, text) and the first paint.
    bool Open(const std::string& guid, Split& split) {
        const auto t0 = bench::Clock::now();
        if (!ViewerTechInit()) return false;
        auto page = std::make_unique<CViewerDocPageWnd>(m_area, CContentId(CContentId::kindDocument, guid));
        if (!page->Create()) {
            cui::CDocumentData record;
            const CContentId id(CContentId::kindDocument, guid);
            std::fprintf(stderr, "docview_bench: page %s (%s, record %d): %s\n", guid.c_str(),
                         m_bundles->GetExhibitPath(id).c_str(),
                         int(RqxGetPubDocController() && RqxGetPubDocController()->GetDocument(id, record)),
                         page->GetOpenError().c_str());
            ViewerTechDeInit();
            return false;
        }
        const auto t1 = bench::Clock::now();
        page->show();
        page->moveWindow(gfx::Rect{0, 0, 1260, 960});
        ui::processEvents();
        const gfx::Image shot = page->grab();
        const auto t2 = bench::Clock::now();
        // The page must show text: some dark pixels in its middle.
        int dark = 0;
        for (int y = shot.height() / 8; y < shot.height() / 2; y += 2)
            for (int x = 0; x < shot.width() / 2; x += 2) {
                const gfx::Color c = shot.pixel(x, y);
                if (gfx::redOf(c) + gfx::greenOf(c) + gfx::blueOf(c) < 200) ++dark;
            }
        if (dark == 0) std::fprintf(stderr, "docview_bench: page %s painted without text\n", guid.c_str());
        page.reset();
        ui::processEvents();
        ViewerTechDeInit();
        split.open = std::chrono::duration<double>(t1 - t0).count();
        split.paint = std::chrono::duration<double>(t2 - t1).count();
        split.total = bench::SecondsSince(t0);
        return dark > 0;
    }

private:
    ui::Frame m_frame;
    ui::MdiArea* m_area = nullptr;
    CBundleManager* m_bundles = nullptr;
    bool m_started = false;
};

void reportPage(const char* name, const std::vector<Split>& ours, const std::vector<double>& anchor,
                const char* anchorName, double goal) {
    std::vector<double> total, open, paint;
    for (const Split& s : ours) total.push_back(s.total), open.push_back(s.open), paint.push_back(s.paint);
    if (ours.empty()) {
        std::printf("%s: the page did not open\n", name);
        return;
    }
    std::printf("%s: ours %.2f s (page made %.2f, first paint %.3f)", name, median(total), median(open),
                median(paint));
    if (anchor.empty())
        std::printf("; %s skipped (not installed)\n", anchorName);
    else
        std::printf("; %s %.2f s; ratio %.2f (goal at most %.2f)\n", anchorName, median(anchor),
                    median(total) / median(anchor), goal);
}

// A text of `pages` pages of 50 lines of about 110 characters, named `name` in the folder.
std::string makeWideText(const std::string& folder, const std::string& name, int pages) {
    std::string text;
    for (int page = 0; page < pages; ++page) {
        if (page) text += '\f';
        for (int line = 1; line <= 50; ++line)
            text += std::to_string(line) +
                    "  Q. And what, counsel, did the witness say about the exhibit on page " +
                    std::to_string(page + 1) + "; was it signed, dated and kept?\n";
    }
    const std::string path = folder + "/" + name;
    return writeFile(path, text) ? path : "";
}

void contentBench(const std::string& root, int rounds) {
    const std::string folder = root + "/content";
    fs::create_directories(folder);
    if (!ViewerTechInit()) {
        std::printf("content: skipped (the document-viewing layer did not start)\n");
        return;
    }
    // The word-offset file of 2,000 pages, read into paragraphs.
    const std::string big = makeWideText(folder, "big.txt", 2000);
    std::string words;
    try {
        words = CViewerTechWordInfoCreator(false).CreateTmpWordOffsetXml(big);
    } catch (CVXException* e) {
        std::printf("content: skipped (the text could not be exported: %s)\n", e->GetDevString().c_str());
        e->Delete();
        ViewerTechDeInit();
        return;
    }
    std::vector<double> ours, anchor;
    std::size_t paragraphs = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto t0 = bench::Clock::now();
        CViewerTechWordInfo info;
        if (!info.Open(words, false)) {
            std::printf("content: the word-offset file could not be read\n");
            return;
        }
        ours.push_back(bench::SecondsSince(t0));
        paragraphs = info.m_Paragraphs.size();
        if (onPath("xmllint")) {
            const auto t1 = bench::Clock::now();
            if (bench::RunTool("xmllint", {"--stream", "--noout", words}, folder) == 0)
                anchor.push_back(bench::SecondsSince(t1));
        }
    }
    std::printf("word-offset file %.1f MB, %zu paragraphs: ours %.3f s", fs::file_size(words) / 1e6,
                paragraphs, median(ours));
    if (anchor.empty())
        std::printf("; xmllint skipped (not installed)\n");
    else
        std::printf("; xmllint --stream %.3f s; ratio %.2f (goal at most 2)\n", median(anchor),
                    median(ours) / median(anchor));

    // GetWord at the start, middle and end of the paragraphs.
    {
        CViewerTechWordInfo info;
        info.Open(words, false);
        const std::size_t n = info.m_Paragraphs.size();
        std::printf("GetWord over %zu paragraphs:", n);
        for (const std::size_t index : {std::size_t(0), n / 2, n - 1}) {
            const std::uint32_t position = info.m_Paragraphs[index].m_position + 4;
            constexpr int kCalls = 20000;
            std::string word;
            const auto t0 = bench::Clock::now();
            for (int i = 0; i < kCalls; ++i) info.GetWord(position, word);
            std::printf(" paragraph %zu %.2f us", index, bench::SecondsSince(t0) / kCalls * 1e6);
        }
        std::printf("\n");
    }
    fs::remove(words);

    // A 1,000-page exhibit with our side files through the content indexer.
    const std::string text = makeWideText(folder, "exhibit.txt", 1000);
    const std::string pageInfo = CViewerTechPageInfoCreator(false).CreateTmpPageInfo(text);
    const std::string wordOffsets = CViewerTechWordInfoCreator(false).CreateTmpWordOffsetXml(text);
    CPexAuxData record;
    record.m_bIsImage = false;
    CAddFilePEX doc, ocr, pageML;
    doc.m_strFileName = "exhibit.txt";
    doc.m_strSource = text;
    ocr.m_strSource = wordOffsets;
    pageML.m_strSource = pageInfo;
    const std::string exhibit = folder + "/exhibit.pex";
    CWriterPEX writer;
    if (!writer.WritePEX(exhibit.c_str(), &record, &doc, &ocr, nullptr, &pageML)) {
        std::printf("content indexer: the exhibit could not be written\n");
        return;
    }
    std::vector<double> times;
    std::size_t lines = 0, wordCount = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto t0 = bench::Clock::now();
        CViewerTechContentIndexer indexer;
        if (!indexer.Open(exhibit, false)) {
            std::printf("content indexer: the exhibit could not be opened\n");
            return;
        }
        std::string word;
        std::uint16_t page = 0;
        std::uint32_t position = 0;
        std::uint8_t line = 0;
        wordCount = 0;
        while (indexer.GetNextWord(word, page, position, line)) ++wordCount;
        times.push_back(bench::SecondsSince(t0));
        lines = indexer.m_Lines.m_ParagraphLines.size();
    }
    const double t = median(times);
    std::printf(
        "content indexer, 1,000-page exhibit: %.3f s for %zu lines and %zu words (%.0f lines/s, %.0f "
        "words/s)\n",
        t, lines, wordCount, lines / t, wordCount / t);
    fs::remove(pageInfo);
    fs::remove(wordOffsets);
    ViewerTechDeInit();
}

}  // namespace

constexpr const char* kUsage =
    "usage: docview_bench [content] [rounds]\n"
    "Views a long .docx and .txt beside outside tools, then a document's side files (content: only\n"
    "those), best of the rounds (3).\n";

int main(int argc, char** argv) {
    bench::ExitOnHelp(argc, argv, kUsage);
    const bool contentOnly = argc > 1 && std::string(argv[1]) == "content";
    if (contentOnly) {
        --argc;
        ++argv;
    }
    bench::AtMostArguments("docview_bench", argc, argv, 1, kUsage);
    const int rounds = argc > 1 ? bench::NumberArgument("docview_bench", argv[1], 1, kUsage) : 3;
    const std::string root = bench::MakeScratchEnvironment("docview-bench");
    const std::string inputs = root + "/inputs", out = root + "/out", scratch = root + "/scratch";
    fs::create_directories(inputs);
    fs::create_directories(out);
    fs::create_directories(scratch);
    fs::permissions(scratch, fs::perms::owner_all);
    if (contentOnly) {
        contentBench(root, rounds);
        bench::RemoveTree(root);
        return 0;
    }

    // The page road's viewer and bundle; the office document joins it when LibreOffice is there.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto pages = std::make_unique<PageRoad>();
    const bool pageRoad = pages->Start();
    if (!pageRoad) std::printf("page road: skipped (the viewer's frame could not be made)\n");

    // 1. The office document.
    const std::string officeProgram =
        onPath("soffice") ? dv::findOfficeProgram(dv::Settings()) : std::string();
    const std::string docx = makeDocx(inputs, 300);
    if (officeProgram.empty() || docx.empty()) {
        std::printf("docx: skipped (LibreOffice is not installed)\n");
    } else {
        // Warm the profile once, outside the figures.
        Split warm;
        runOurs(scratch, docx, out, warm);
        const std::string profile = root + "/cache/tessaly/office-profile";
        std::vector<Split> ours, page;
        std::vector<double> anchor;
        const bool havePdftoppm = onPath("pdftoppm");
        const bool docxPage = pageRoad && pages->AddExhibit("docx", docx);
        for (int round = 0; round < rounds; ++round) {
            Split split;
            if (runOurs(scratch, docx, out, split)) ours.push_back(split);
            if (docxPage && pages->Open("docx", split)) page.push_back(split);
            if (havePdftoppm) {
                const auto t0 = bench::Clock::now();
                fs::remove(out + "/long.pdf");
                const int converted = bench::RunTool(
                    "soffice",
                    {"--headless", "--invisible", "--nologo", "--norestore", "--nodefault", "--nolockcheck",
                     "-env:UserInstallation=file://" + profile, "--convert-to", "pdf", "--outdir", out, docx},
                    out);
                const int painted =
                    bench::RunTool("pdftoppm", {"-f", "1", "-l", "1", "-r", "96", "long.pdf", "page"}, out);
                if (converted == 0 && painted == 0) anchor.push_back(bench::SecondsSince(t0));
            }
        }
        report("docx 300 pages", ours, anchor, "soffice + pdftoppm");
        if (docxPage) reportPage("docx 300 pages, page road", page, anchor, "soffice + pdftoppm", 1.2 * 1.05);
    }

    // 2. The long text file, beside LibreOffice converting it (the row's anchor) and enscript
    // and ps2pdf through a PostScript file.
    const std::string txt = makeText(inputs, 2000);
    std::vector<Split> ours, page;
    std::vector<double> office, enscript;
    const bool havePdftoppm = onPath("pdftoppm");
    const bool haveOffice = !officeProgram.empty() && havePdftoppm;
    const bool haveEnscript = onPath("enscript") && onPath("ps2pdf") && havePdftoppm;
    const std::string officeProfile = root + "/cache/tessaly/office-profile";
    const bool txtPage = pageRoad && pages->AddExhibit("txt", txt);
    for (int round = 0; round < rounds; ++round) {
        Split split;
        if (runOurs(scratch, txt, out, split)) ours.push_back(split);
        if (txtPage && pages->Open("txt", split)) page.push_back(split);
        if (haveOffice) {
            const auto t0 = bench::Clock::now();
            fs::remove(out + "/long.pdf");
            const int converted =
                bench::RunTool("soffice",
                               {"--headless", "--invisible", "--nologo", "--norestore", "--nodefault",
                                "--nolockcheck", "-env:UserInstallation=file://" + officeProfile,
                                "--convert-to", "pdf", "--outdir", out, txt},
                               out);
            const int painted =
                bench::RunTool("pdftoppm", {"-f", "1", "-l", "1", "-r", "96", "long.pdf", "text"}, out);
            if (converted == 0 && painted == 0) office.push_back(bench::SecondsSince(t0));
        }
        if (haveEnscript) {
            const auto t0 = bench::Clock::now();
            const int written = bench::RunTool("enscript", {"-q", "-B", "-p", "long.ps", "long.txt"}, inputs);
            const int made =
                written == 0 ? bench::RunTool("ps2pdf", {"long.ps", "long-text.pdf"}, inputs) : -1;
            const int painted =
                made == 0
                    ? bench::RunTool("pdftoppm", {"-f", "1", "-l", "1", "-r", "96", "long-text.pdf", "text"},
                                     inputs)
                    : -1;
            if (painted == 0) enscript.push_back(bench::SecondsSince(t0));
        }
    }
    report("txt 2000 pages", ours, office, "soffice + pdftoppm");
    report("txt 2000 pages", ours, enscript, "enscript > file, ps2pdf + pdftoppm");
    if (txtPage) {
        reportPage("txt 2000 pages, page road", page, office, "soffice + pdftoppm", 1.0 * 1.05);
        reportPage("txt 2000 pages, page road", page, enscript, "enscript > file, ps2pdf + pdftoppm",
                   1.0 * 1.05);
    }
    contentBench(root, rounds);
    // The viewer's settings are written as it closes: let it go before its folders are removed.
    pages.reset();
    bench::RemoveTree(root);
    return 0;
}
