// RTF as printing lays it out: refused by the document view's bounds, else read, its long runs
// given break opportunities, and laid out at a printer's resolution in a letter page's body.
#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cstdlib>
#include <string>

#include "platform/docview/Formats.h"
#include "rtf/RtfReader.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

void fuzzRtfPrintLayout(const std::uint8_t* data, std::size_t size) {
    const std::string_view rtf(reinterpret_cast<const char*>(data), size);
    std::string reason;
    if (!plat::docview::rtfWithinBounds(rtf, reason)) {
        FUZZ_CHECK(!reason.empty());
        return;
    }
    rtf::Limits limits;
    limits.maxTextChars = 1u << 16;  // keeps each input short; the layout's time is what is run
    QTextDocument document;
    if (!rtf::Read(rtf, document, limits).ok()) return;
    QString read = document.toPlainText();
    rtf::BreakLongRuns(document);
    // Only break opportunities are added: the text is the text read.
    QString laid = document.toPlainText();
    read.remove(QChar(0x200B));
    laid.remove(QChar(0x200B));
    FUZZ_CHECK(laid == read);

    // At 300 dots an inch in a body 6.5 inches wide, as the print handler lays out a cover page.
    ensureGuiApplication();
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    device.setDotsPerMeterX(11811);
    device.setDotsPerMeterY(11811);
    document.documentLayout()->setPaintDevice(&device);
    document.setDocumentMargin(0);
    document.setTextWidth(1950);
    // The lines of each block follow one another through all of its text: none is lost.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        document.documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        FUZZ_CHECK(layout != nullptr);
        int next = 0;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            FUZZ_CHECK(line.textStart() == next);
            next = line.textStart() + line.textLength();
        }
        FUZZ_CHECK(layout->lineCount() == 0 || next == block.length() - 1);
    }
}

}  // namespace fuzz
