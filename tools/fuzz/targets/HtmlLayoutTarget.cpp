// HTML pages through the layout as the layout program runs it: flattened, laid out into a PDF
// with the pages' drawing recorded for printing (tables, background tiles, pictures kept once
// and within their pixels together, content wider than the page brought onto it, its words checked
// by the word index's rule after each step), then the recording read back and its first pages
// played as printing plays them. Pictures come from `data:` addresses and the
// input's own folder.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/WordRule.h"
#include "platform/docview/HtmlFlatten.h"
#include "platform/docview/Layout.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

namespace {
// Pages played per input.
constexpr int kPagesPlayed = 4;

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

void fuzzHtmlLayout(const std::uint8_t* data, std::size_t size) {
    ensureGuiApplication();
    Workspace workspace;
    workspace.writeInput("page.html", data, size);
    const std::string folder = workspace.inputFolder().string();
    plat::docview::FlattenReport report;
    const std::string html =
        plat::docview::flattenHtml(std::string(reinterpret_cast<const char*>(data), size), 8, report);
    std::vector<plat::docview::Anchor> anchors;
    std::vector<plat::docview::ReplacedCharacter> replaced;
    std::vector<plat::docview::WordCut> cut;
    std::string leftOut, fitting;
    const std::string pdf = folder + "/laid.pdf", recording = folder + "/pages.rec";
    const auto indexWords = [](std::string_view text, std::vector<std::string>& words) {
        CWordRule().AppendNativeWords(text, words);
    };
    FUZZ_CHECK(plat::docview::layoutHtml(html, folder, pdf, anchors, &replaced, recording, &leftOut, &cut,
                                         &fitting, indexWords));

    plat::docview::RecordedPages pages;
    FUZZ_CHECK(pages.read(readAll(recording)));
    FUZZ_CHECK(pages.pageCount() >= 1);
    for (const plat::docview::Anchor& anchor : anchors)
        FUZZ_CHECK(anchor.page >= 0 && anchor.page < pages.pageCount());
    for (const plat::docview::ReplacedCharacter& character : replaced)
        FUZZ_CHECK(character.page >= 0 && character.page < pages.pageCount());
    for (const plat::docview::WordCut& word : cut)
        FUZZ_CHECK(word.page >= 0 && word.page <= word.nextPage && word.nextPage < pages.pageCount());
    QImage paper(85, 110, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    for (int page = 0; page < std::min(pages.pageCount(), kPagesPlayed); ++page)
        FUZZ_CHECK(pages.paint(page, painter, 0, 0, 85, 110));
    FUZZ_CHECK(!pages.paint(pages.pageCount(), painter, 0, 0, 85, 110));
}

}  // namespace fuzz
