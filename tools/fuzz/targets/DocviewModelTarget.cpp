// Documents of the text, HTML and e-mail kinds as the document view takes them: the format
// sniffed from the extension (chosen by the input's first byte) and the bytes, then opened
// through the document-viewing layer (the layout program lays them out in its own process)
// and read as its model: pages, the text stream, words, lines, annotations and both exports,
// and its first pages painted as printing paints them (plain text cut into its lines here).
#include <sys/stat.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "platform/docview/Docview.h"
#include "platform/docview/Formats.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

namespace docview = plat::docview;

namespace {
constexpr const char* kExtensions[] = {".txt", ".htm", ".html", ".eml", ".msg", ".log", ".pdf", ".doc"};
// Pages and offsets looked at per input.
constexpr int kPagesRead = 4;

bool started() {
    static const bool ok = [] {
        docview::Settings settings;
        const char* home = std::getenv("HOME");
        settings.scratchRoot = std::string(home && *home ? home : "/tmp") + "/docview-scratch";
        ::mkdir(settings.scratchRoot.c_str(), 0700);
        // Qt keeps its runtime folder there rather than in the temporary folder, which every
        // input must leave as it found it.
        const std::string runtime = std::string(home && *home ? home : "/tmp") + "/runtime";
        ::mkdir(runtime.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0);
        settings.convertSeconds = 10;
        settings.layoutMemoryMegabytes = 512;
        return docview::init(settings);
    }();
    return ok;
}

void readModel(docview::Handle document, const std::string& exportFolder) {
    int pages = 0;
    FUZZ_CHECK(docview::pageCount(document, pages) == docview::kOk);
    FUZZ_CHECK(pages >= 0);
    std::uint32_t length = 0;
    FUZZ_CHECK(docview::textLength(document, length) == docview::kOk);
    std::string text;
    const std::uint32_t count = std::min<std::uint32_t>(length, 4096);
    if (docview::readText(document, 0, count, text) == docview::kOk) FUZZ_CHECK(text.size() == count);
    for (int page = 0; page < std::min(pages, kPagesRead); ++page) {
        int width = 0, height = 0;
        const std::uint32_t sized = docview::pageSizeTwips(document, page, width, height);
        FUZZ_CHECK(sized == docview::kOk || sized == docview::kAtLastPage);
        std::vector<docview::WordRect> words;
        if (docview::pageWords(document, page, words) == docview::kOk)
            for (const docview::WordRect& word : words)
                FUZZ_CHECK(word.length > 0 && std::uint64_t(word.start) + word.length <= length);
        std::uint32_t start = 0;
        if (docview::pageStartOffset(document, page, start) == docview::kOk && start < length) {
            int back = -1;
            FUZZ_CHECK(docview::pageOfOffset(document, start, back) == docview::kOk);
            FUZZ_CHECK(back >= 0 && back <= page);
            std::uint32_t lineStart = 0, lineLength = 0;
            if (docview::lineAt(document, start, lineStart, lineLength) == docview::kOk)
                FUZZ_CHECK(lineStart <= start && std::uint64_t(lineStart) + lineLength <= length);
        }
    }
    // Printing's road, onto a small picture.
    ensureGuiApplication();
    QImage paper(85, 110, QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter painter(&paper);
        for (int page = 0; page < std::min(pages, kPagesRead); ++page) {
            const std::uint32_t painted = docview::paintPage(document, page, painter, 0, 0, 85, 110);
            FUZZ_CHECK(painted == docview::kOk || painted == docview::kAtLastPage);
        }
        FUZZ_CHECK(docview::paintPage(document, pages, painter, 0, 0, 85, 110) == docview::kNoPage);
    }
    std::vector<docview::Annotation> annotations;
    if (docview::annotations(document, annotations) == docview::kOk)
        for (const docview::Annotation& annotation : annotations)
            FUZZ_CHECK(annotation.start <= annotation.end &&
                       annotation.end < std::max<std::uint32_t>(length, 1));
    for (const std::uint32_t format : {docview::kExportPageInfo, docview::kExportSearchText}) {
        docview::Handle exported = 0;
        const std::string path = exportFolder + "/export-" + std::to_string(format) + ".xml";
        if (docview::openExport(document, format, path, exported) != docview::kOk) continue;
        docview::runExport(exported);
        FUZZ_CHECK(docview::closeExport(exported) == docview::kOk);
    }
}
}  // namespace

void fuzzDocviewModel(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    FUZZ_CHECK(started());  // without the layer nothing would be fuzzed
    const char* extension = kExtensions[data[0] % std::size(kExtensions)];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const docview::Format* format = nullptr;
    const docview::Detection detection = docview::detectFormat(extension, bytes, format);
    if (detection != docview::Detection::Found) return;
    FUZZ_CHECK(format != nullptr);
    if (format->road != docview::Road::Text && format->road != docview::Road::Html &&
        format->road != docview::Road::Mail)
        return;
    Workspace workspace;
    const std::string path = workspace.writeInput(std::string("input") + extension, data + 1, size - 1);
    docview::Handle document = 0;
    if (docview::openDocument(path, document) != docview::kOk) return;
    readModel(document, workspace.inputFolder().string());
    FUZZ_CHECK(docview::closeDocument(document) == docview::kOk);
}

}  // namespace fuzz
