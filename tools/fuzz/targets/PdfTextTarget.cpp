// PDF documents as the text layer reads them: each page's words and links, the outline and the
// named destinations that links and the input name, all through plat::pdf (whose open runs the
// check program under its limits first); and each page drawn with its text in installed fonts,
// as an office document's print draws it, and as a PDF exhibit's print draws it.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <string>

#include "platform/pdf/Pdf.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

namespace {
// Pages looked at per input: enough to reach every code path, few enough for speed.
constexpr int kPagesRead = 8;

void checkDestination(const plat::pdf::Document& document, const std::string& name) {
    int page = -1;
    double top = 0;
    if (document.namedDestination(name, page, top)) FUZZ_CHECK(page >= 0 && page < document.pageCount());
}
}  // namespace

void fuzzPdfText(const std::uint8_t* data, std::size_t size) {
    static const bool limited = [] {
        plat::pdf::OpenLimits limits = plat::pdf::openLimits();
        limits.seconds = 5;
        limits.memoryMegabytes = 256;
        plat::pdf::setOpenLimits(limits);
        return true;
    }();
    (void)limited;
    plat::pdf::OpenStatus status = plat::pdf::OpenStatus::Ok;
    const std::unique_ptr<plat::pdf::Document> document = plat::pdf::Document::open(data, size, status);
    // Without the check program nothing is opened and nothing is fuzzed: say so loudly.
    FUZZ_CHECK(status != plat::pdf::OpenStatus::NotChecked);
    if (!document) {
        FUZZ_CHECK(status != plat::pdf::OpenStatus::Ok);
        return;
    }
    const int pages = document->pageCount();
    FUZZ_CHECK(pages >= 0);
    for (int page = 0; page < std::min(pages, kPagesRead); ++page) {
        double width = 0, height = 0;
        if (!document->pageSize(page, width, height)) {
            // A page poppler cannot make from a damaged page tree: it has no text either.
            FUZZ_CHECK(document->words(page).empty() && document->links(page).empty());
            continue;
        }
        for (const plat::pdf::Word& word : document->words(page)) {
            FUZZ_CHECK(!word.text.empty());
            FUZZ_CHECK(word.left <= word.right && word.top <= word.bottom);
        }
        {
            ensureGuiApplication();
            QImage image(85, 110, QImage::Format_RGB32);
            QPainter painter(&image);
            document->paintAsText(page, painter, 0, 0, 85, 110);
            document->paint(page, painter, 0, 0, 85, 110);
        }
        for (const plat::pdf::Link& link : document->links(page)) {
            FUZZ_CHECK(link.targetPage >= -1 && link.targetPage < pages);
            if (!link.destination.empty()) checkDestination(*document, link.destination);
        }
    }
    FUZZ_CHECK(document->words(-1).empty() && document->words(pages).empty());
    {
        ensureGuiApplication();
        QImage image(85, 110, QImage::Format_RGB32);
        QPainter painter(&image);
        FUZZ_CHECK(!document->paintAsText(pages, painter, 0, 0, 85, 110));
    }
    FUZZ_CHECK(document->links(pages).empty());
    for (const plat::pdf::OutlineEntry& entry : document->outline()) {
        FUZZ_CHECK(entry.level >= 0);
        FUZZ_CHECK(entry.page >= -1 && entry.page < pages);
    }
    // A name from the input itself, as a link of another document might give it.
    checkDestination(*document,
                     std::string(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 16)));
}

}  // namespace fuzz
