#include "platform/ui/print/RichTextRange.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gfx/QtBridge.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/controls/RichEditImpl.h"

namespace plat::ui::print {

namespace {

// One laid-out line: where it starts in the text and where it sits in the document.
struct Line {
    int position = 0;
    double top = 0;
    double bottom = 0;
    bool breakBefore = false;  // the line starts a paragraph that starts a new page
    bool breakAfter = false;   // the line ends a paragraph after which a new page starts
};

}  // namespace

struct RichTextRange::Impl {
    QTextDocument document;
    // The layout is kept while the resolution and width stay the same: a document printed page
    // by page is laid out once.
    QImage measureDevice;
    int dpiX = 0;
    int dpiY = 0;
    int width = -1;
    std::vector<Line> lines;

    void layOut(int resolutionX, int resolutionY, int widthPixels) {
        if (resolutionX == dpiX && resolutionY == dpiY && widthPixels == width) return;
        dpiX = resolutionX;
        dpiY = resolutionY;
        width = widthPixels;
        measureDevice = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        measureDevice.setDotsPerMeterX(static_cast<int>(dpiX / 0.0254 + 0.5));
        measureDevice.setDotsPerMeterY(static_cast<int>(dpiY / 0.0254 + 0.5));
        document.documentLayout()->setPaintDevice(&measureDevice);
        document.setDocumentMargin(0);
        document.setTextWidth(width);
        lines.clear();
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            const QRectF box = document.documentLayout()->blockBoundingRect(block);
            const QTextFormat::PageBreakFlags breaks = block.blockFormat().pageBreakPolicy();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                lines.push_back(
                    Line{block.position() + line.textStart(), box.top() + line.y(),
                         box.top() + line.y() + line.height(),
                         i == 0 && (breaks & QTextFormat::PageBreak_AlwaysBefore) != 0,
                         i + 1 == layout->lineCount() && (breaks & QTextFormat::PageBreak_AlwaysAfter) != 0});
            }
        }
    }
};

RichTextRange::RichTextRange() : m_impl(std::make_unique<Impl>()) {}
RichTextRange::~RichTextRange() = default;

bool RichTextRange::streamIn(const std::function<long(char* buffer, long size)>& read) {
    std::string rtf;
    std::vector<char> buffer(4096);
    for (;;) {
        const long got = read(buffer.data(), static_cast<long>(buffer.size()));
        if (got <= 0) break;
        rtf.append(buffer.data(),
                   static_cast<std::size_t>(std::min<long>(got, static_cast<long>(buffer.size()))));
    }
    return load(rtf);
}

bool RichTextRange::load(std::string_view rtf) {
    m_impl->document.clear();
    m_impl->width = -1;
    m_impl->lines.clear();
    // Only laid out, never edited: the reader may add what the layout needs.
    RtfTarget target{&m_impl->document, true};
    const RtfReader& reader = registeredRtfReader();
    if (!reader || !reader(rtf, target)) {
        m_impl->document.clear();
        return false;
    }
    return true;
}

int RichTextRange::length() const {
    // Qt counts one paragraph end past the last paragraph that the text does not have.
    return std::max(0, m_impl->document.characterCount() - 1);
}

int RichTextRange::formatRange(const gfx::DC& reference, gfx::DC* target, const gfx::Rect& rectTwips,
                               int start) {
    Impl& d = *m_impl;
    const int dpiX = reference.dpiX();
    const int dpiY = reference.dpiY();
    const gfx::Rect rect{gfx::twipsToPixels(rectTwips.left, dpiX), gfx::twipsToPixels(rectTwips.top, dpiY),
                         gfx::twipsToPixels(rectTwips.right, dpiX),
                         gfx::twipsToPixels(rectTwips.bottom, dpiY)};
    if (rect.isEmpty() || start >= length()) return std::min(start, length());
    d.layOut(dpiX, dpiY, rect.width());

    // The first line holding the start, then every whole line that fits below it, up to a
    // paragraph's page break.
    auto first = std::upper_bound(d.lines.begin(), d.lines.end(), start,
                                  [](int pos, const Line& line) { return pos < line.position; });
    if (first != d.lines.begin()) --first;
    const double top = first->top;
    auto end = first;
    while (end != d.lines.end() && end->bottom - top <= rect.height()) {
        if (end != first && end->breakBefore) break;
        if ((end++)->breakAfter) break;
    }
    if (end == first) ++end;  // a line taller than the rectangle goes alone rather than never
    const int next = end == d.lines.end() ? length() : end->position;

    if (target != nullptr) {
        QPainter& painter = gfx::qt::painterOf(*target);
        painter.save();
        painter.translate(rect.left, rect.top - top);
        const double bottom = std::prev(end)->bottom;
        const QRectF shown(0, top, rect.width(), std::min(bottom - top, static_cast<double>(rect.height())));
        painter.setClipRect(shown, Qt::IntersectClip);
        QAbstractTextDocumentLayout::PaintContext context;
        // The layout draws every line that touches its clip: the next page's first line, whose top
        // is this page's bottom, would go into the page too (hidden by the painter's clip, but
        // still in a PDF's text, which then holds that line twice).
        context.clip = shown.adjusted(0, 0, 0, -0.5);
        context.palette.setColor(QPalette::Text, Qt::black);
        d.document.documentLayout()->draw(&painter, context);
        painter.restore();
        gfx::qt::markTouched(*target, QRect(rect.left, rect.top, rect.width(), rect.height()));
    }
    return next;
}

}  // namespace plat::ui::print
