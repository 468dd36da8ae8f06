#include "platform/docview/Layout.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "platform/docview/HtmlFlatten.h"
#include "platform/docview/PageRecording.h"
#include "platform/docview/PictureTiles.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Encoding.h"

namespace plat::docview {
namespace {

constexpr int kDpi = kLayoutDpi;
constexpr double kPageWidth = kLayoutPageWidth;
constexpr double kPageHeight = kLayoutPageHeight;
// Frame margins are given in the layout's logical pixels (96 an inch), which it scales to the
// device; the page size is in device pixels.
constexpr double kMargin = 96.0;
// The page's text width in the layout's logical pixels.
constexpr double kTextWidth = kPageWidth * 96.0 / kDpi - 2 * kMargin;
// A place a line may break within a word (the zero-width space), which the PDF holds no letter for.
constexpr QChar kWordBreak(0x200B);
// The least scale a page is drawn at to bring content wider than the page onto it. A spreadsheet's
// x-small text (7.5 points) is drawn at 3.75 points there: the text read back from a page keeps
// only a limited number of letters smaller than 3 points, and lost the rest of a dense page.
constexpr double kLeastScale = 0.5;
// The fewest letters of a cut word a line holding that piece alone may hold: fewer, and its
// column was squeezed to a letter or two, its words drawn (and printed) as a column of letters.
constexpr int kLeastPiece = 4;
// The least padding a table cell keeps on each side (logical pixels): the texts of cells side by
// side then stand apart by more than the word spacing the text read back from the page splits
// words at (about a fifth of a 12-point font), so two cells never read as one word.
constexpr double kMinCellPadding = 3.0;

// The text as the suite reads every text file a user gives it (plat::text::EncodingScan): false,
// with `why`, for one that cannot be read for sure.
bool decodeText(const std::string& bytes, QString& text, std::string& why) {
    plat::text::EncodingScan scan;
    scan.feed(bytes);
    scan.finish();
    why = scan.unreadable();
    if (!why.empty()) return false;
    const std::size_t skip = scan.markLength();
    const auto decodeWith = [&](QStringConverter::Encoding encoding) {
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        return QString(decoder(QByteArrayView(bytes.data() + skip, qsizetype(bytes.size() - skip))));
    };
    switch (scan.encoding()) {
        case plat::text::Encoding::Utf8:
            text = decodeWith(QStringConverter::Utf8);
            break;
        case plat::text::Encoding::Utf16LE:
            text = decodeWith(QStringConverter::Utf16LE);
            break;
        case plat::text::Encoding::Utf16BE:
            text = decodeWith(QStringConverter::Utf16BE);
            break;
        case plat::text::Encoding::Windows1252:
            text = QString::fromStdString(plat::text::cp1252ToUtf8(bytes));
            break;
    }
    return true;
}

// Lays the document out on pages `scale` times the Letter page, margins included, which are drawn
// that much smaller onto it, once. Every change to a document with pages lays it out anew (the
// pages up to some length at once, the rest when asked for; a paragraph is laid out whole, so one
// of a thousand pages was laid out for each change): without pages (a null size) it is not laid
// out, until its pages are set.
void setPageScale(QTextDocument& document, double scale) {
    document.setPageSize(QSizeF(0, 0));
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setMargin(kMargin / scale);
    document.rootFrame()->setFrameFormat(frame);
    document.setPageSize(QSizeF(kPageWidth / scale, kPageHeight / scale));
}

// Makes the document's layout, for the writer's metrics, and lays it out on Letter pages. The
// layout, made, lays the document out for the pages it has then: none, not those of the screen.
void preparePages(QPdfWriter& writer, QTextDocument& document) {
    writer.setResolution(kDpi);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    document.setPageSize(QSizeF(0, 0));
    document.documentLayout()->setPaintDevice(&writer);
    setPageScale(document, 1);
}

// The layout draws, besides the lines within a page's band, the last line above the band of a
// paragraph that runs on into it from the page before: hidden by the clip, but text all the same
// in a print that places the page on a sheet, where it would be read twice. While a page is
// recorded, those lines are moved far above the band, beyond any sheet, and put back afterwards.
// The lines of every page are found in one pass over the blocks before the pages are recorded
// (a pass per page made the recording's time grow with the square of the pages), and only those
// ending within a page above the band are moved: a line farther above is never drawn.
class LinesAboveBands {
public:
    // `pageHeight`: the height of a page in the layout's units.
    LinesAboveBands(QTextDocument& document, int pages, double pageHeight)
        : m_farAbove(100 * pageHeight), m_above(std::size_t(std::max(pages, 0))) {
        QAbstractTextDocumentLayout* layout = document.documentLayout();
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            QTextLayout* lines = block.layout();
            if (!lines || lines->lineCount() == 0) continue;
            const QRectF box = layout->blockBoundingRect(block);
            const auto bottomOf = [&](int i) {
                const QTextLine line = lines->lineAt(i);
                return box.top() + line.y() + line.height();
            };
            // The first line whose bottom lies below `y` (the lines' count when none does).
            const auto firstBelow = [&](double y) {
                int low = 0, high = lines->lineCount();
                while (low < high) {
                    const int middle = low + (high - low) / 2;
                    if (bottomOf(middle) > y)
                        high = middle;
                    else
                        low = middle + 1;
                }
                return low;
            };
            for (int page = std::max(1, int(box.top() / pageHeight)); page < pages; ++page) {
                const double bandTop = page * pageHeight;
                if (bandTop >= box.bottom()) break;
                if (!(box.top() < bandTop)) continue;
                for (int i = firstBelow(bandTop - pageHeight), end = firstBelow(bandTop); i < end; ++i)
                    m_above[std::size_t(page)].push_back(lines->lineAt(i));
            }
        }
    }

    // Moves the lines above a page's band away while it lives.
    class Moved {
    public:
        Moved(std::vector<QTextLine>& lines, double farAbove) : m_lines(lines), m_farAbove(farAbove) {
            for (QTextLine& line : m_lines) line.setPosition(line.position() - QPointF(0, m_farAbove));
        }
        ~Moved() {
            for (QTextLine& line : m_lines) line.setPosition(line.position() + QPointF(0, m_farAbove));
        }
        Moved(const Moved&) = delete;
        Moved& operator=(const Moved&) = delete;

    private:
        std::vector<QTextLine>& m_lines;
        double m_farAbove;
    };
    Moved movedAbove(int page) { return Moved(m_above[std::size_t(page)], m_farAbove); }

private:
    double m_farAbove;
    std::vector<std::vector<QTextLine>> m_above;  // by page
};

// A paragraph that runs across pages is drawn once for each page it is on (twice with a
// recording), and the layout makes each drawing anew from the paragraph's whole text (its scripts,
// then the glyphs of the lines drawn) and drops it afterwards: a paragraph of n pages cost n times
// its whole text, the square of its length (one of 100,000 words 6.7 s, of 300,000 words 32 s).
// Such a paragraph keeps what its first drawing made until its last drawing, which drops it, so
// that no more of it is held at once than laying it out held.
class ParagraphsAcrossPages {
public:
    // `pageHeight`: the height of a page in the layout's units.
    ParagraphsAcrossPages(QTextDocument& document, int pages, double pageHeight) {
        QAbstractTextDocumentLayout* layout = document.documentLayout();
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            QTextLayout* lines = block.layout();
            if (!lines || lines->lineCount() < 2) continue;
            const QRectF box = layout->blockBoundingRect(block);
            const int first = std::clamp(int(box.top() / pageHeight), 0, pages - 1);
            const int last = std::clamp(int(std::ceil(box.bottom() / pageHeight)) - 1, first, pages - 1);
            if (last == first) continue;
            lines->setCacheEnabled(true);
            m_endingOn.emplace_back(last, lines);
        }
        std::sort(m_endingOn.begin(), m_endingOn.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }

    // Called before the last drawing of a page: the paragraphs ending on it drop what they keep
    // once that drawing is done.
    void lastDrawingOf(int page) {
        for (; m_next < m_endingOn.size() && m_endingOn[m_next].first <= page; ++m_next)
            m_endingOn[m_next].second->setCacheEnabled(false);
    }

private:
    std::vector<std::pair<int, QTextLayout*>> m_endingOn;  // last page, paragraph; by page
    std::size_t m_next = 0;
};

// Paints every page of the laid-out document, each clipped to its own band and drawn `scale` times
// its size (setPageScale); with a recording path, also records each page's drawing into that file
// (RecordedPages), clipped to the band as well (played, that clip is the page's rectangle).
bool paintPages(QPdfWriter& writer, QTextDocument& document, const std::string& recordingPath, double scale) {
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    QFile recording(QString::fromStdString(recordingPath));
    if (!recordingPath.empty() && !recording.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    std::unique_ptr<PageRecorder> recorder;
    if (recording.isOpen()) recorder = std::make_unique<PageRecorder>(recording);
    // Draws the document onto a painter from where it stands, as the layout draws what the
    // context's clip shows; a large background picture as those of its tiles that the clip
    // shows, each tile kept while the pages are painted, so that the writer and the recording
    // store it once. A document without one is drawn straight onto the painter.
    const QList<QTextFormat> formats = document.allFormats();
    const bool largeBackgrounds = std::any_of(formats.begin(), formats.end(), [](const QTextFormat& format) {
        return format.hasProperty(QTextFormat::BackgroundBrush) && drawnInTiles(format.background());
    });
    PictureTiles tiles;
    const auto drawTiled = [&](QPainter& target, const QAbstractTextDocumentLayout::PaintContext& context) {
        if (!largeBackgrounds) {
            document.documentLayout()->draw(&target, context);
            return;
        }
        TilingDevice tiling(target, tiles);
        QPainter tiled(&tiling);
        tiled.setClipRect(context.clip);
        document.documentLayout()->draw(&tiled, context);
    };
    const int pages = std::max(1, document.pageCount());
    const double pageHeight = kPageHeight / scale;
    LinesAboveBands above(document, recorder ? pages : 0, pageHeight);
    ParagraphsAcrossPages across(document, pages, pageHeight);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) writer.newPage();
        if (!recorder) across.lastDrawingOf(page);
        const QRectF band(0, page * pageHeight, kPageWidth / scale, pageHeight);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = band;
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -band.top());
        painter.setClipRect(band);
        drawTiled(painter, context);
        painter.restore();
        if (!recorder) continue;
        QPainter pageRecorder;
        if (!pageRecorder.begin(recorder.get())) return false;
        pageRecorder.scale(scale, scale);
        pageRecorder.translate(0, -band.top());
        pageRecorder.setClipRect(band);
        across.lastDrawingOf(page);
        {
            const LinesAboveBands::Moved moved = above.movedAbove(page);
            drawTiled(pageRecorder, context);
        }
        if (!pageRecorder.end() || !recorder->endPage()) return false;
    }
    return painter.end() && (!recorder || (recorder->good() && recording.flush()));
}

// A background picture smaller than this on a side is repeated into one at least this large
// before the layout sees it. The layout fills an element with its background as a pattern of
// tiles of the picture's size, and a PDF reader that draws a pattern tile by tile (printing
// does) would meet millions of tiles for a page under a picture of a pixel or two.
constexpr int kMinBackgroundTile = 512;
// A repeated background picture holds at most this many pixels; a thinner picture is left out.
constexpr qint64 kMaxBackgroundTilePixels = 4 << 20;
// The repeated background pictures of one document hold at most this many pixels together (32
// tiles of a small picture, each about 10 ms of the layout's time); the pictures past it are left
// out.
constexpr qint64 kMaxBackgroundTilesPixels = 8 << 20;

// A document that loads resources only from `data:` addresses and files in its own folder, and
// keeps the pictures it shows within kMaxPicturePixels together.
class ConfinedDocument : public QTextDocument {
public:
    // An empty folder allows no files at all.
    explicit ConfinedDocument(const QString& folder)
        : m_folder(folder.isEmpty() ? QString() : QDir(folder).canonicalPath()) {}

    // Reading the HTML is when background pictures are asked for; an <img> is asked for later,
    // as it is laid out (a document with no layout yet when it is read), so a background is told
    // apart from a picture by the time.
    void setConfinedHtml(const QString& html) {
        m_readingHtml = true;
        setHtml(html);
        m_readingHtml = false;
    }

    // The pictures kept and those left out, for the layout program's report.
    int picturesKept() const { return m_picturesKept; }
    int picturesLeftOut() const { return m_picturesLeftOut; }

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        if (type != QTextDocument::ImageResource) {
            if (name.scheme() == QLatin1String("data"))
                return decodeDataUrl(name.toString(QUrl::FullyEncoded | QUrl::RemoveFragment));
            const QString path = fileInFolder(name);
            return path.isEmpty() ? QVariant() : readFile(path);
        }
        // Every element asks for its picture by its address; a picture is made once per address,
        // and kept once for the file or the bytes an address resolves to, however many
        // addresses name it ("a.png?1", "a.png?2", ...).
        const QString address = name.toString(QUrl::FullyEncoded);
        QHash<QString, QVariant>& byAddress = m_readingHtml ? m_backgrounds : m_pictures;
        if (const auto kept = byAddress.constFind(address); kept != byAddress.cend()) return kept.value();
        QVariant picture = m_readingHtml ? background(name) : shownPicture(name);
        byAddress.insert(address, picture);
        return picture;
    }

private:
    // A picture, decoded once for its content and shared by every element that shows it: null
    // when it cannot be read, or when its pixels would take the document's pictures past
    // kMaxPicturePixels (then it is left out).
    QPixmap decoded(const QUrl& name) {
        QString file;
        QByteArray bytes;
        if (name.scheme() == QLatin1String("data")) {
            bytes = decodeDataUrl(name.toString(QUrl::FullyEncoded | QUrl::RemoveFragment)).toByteArray();
        } else {
            file = fileInFolder(name);
            if (file.isEmpty()) return {};
            if (const auto known = m_contentOfFile.constFind(file); known != m_contentOfFile.cend())
                return m_decoded.value(known.value());
            bytes = readFile(file).toByteArray();
        }
        const QByteArray content = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        if (!file.isEmpty()) m_contentOfFile.insert(file, content);
        if (const auto known = m_decoded.constFind(content); known != m_decoded.cend()) return known.value();
        QImage picture;
        if (!bytes.isEmpty()) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            const QSize size = reader.size();
            const qint64 allowance = kMaxPicturePixels - m_pixels;
            if (size.isValid() && qint64(size.width()) * size.height() > allowance) {
                ++m_picturesLeftOut;
            } else {
                // A picture whose header gives no size is bounded as it is decoded.
                reader.setAllocationLimit(int(std::min<qint64>(allowance * 4 >> 20, 1 << 20)) + 1);
                picture = reader.read();
                if (!picture.isNull() && qint64(picture.width()) * picture.height() > allowance) {
                    picture = QImage();
                    ++m_picturesLeftOut;
                }
            }
        }
        if (!picture.isNull()) {
            m_pixels += qint64(picture.width()) * picture.height();
            ++m_picturesKept;
        }
        const QPixmap kept = QPixmap::fromImage(std::move(picture));
        m_decoded.insert(content, kept);
        return kept;
    }

    // A background as the layout gets it: the picture, repeated to kMinBackgroundTile on each
    // side when smaller (the tiles within kMaxBackgroundTilesPixels together); nothing when it
    // cannot be loaded or is left out (then the element has no background: given a stand-in, the
    // layout would fill the element with a pattern of it). The reader takes a background as a
    // pixmap: made once, it is one picture shared by every element, which the PDF holds once.
    QVariant background(const QUrl& name) {
        const QPixmap picture = decoded(name);
        if (picture.isNull()) return {};
        if (picture.width() >= kMinBackgroundTile && picture.height() >= kMinBackgroundTile) return picture;
        const qint64 key = picture.cacheKey();
        if (const auto made = m_tiles.constFind(key); made != m_tiles.cend()) return made.value();
        const int across = (kMinBackgroundTile + picture.width() - 1) / picture.width();
        const int down = (kMinBackgroundTile + picture.height() - 1) / picture.height();
        const qint64 width = qint64(picture.width()) * across, height = qint64(picture.height()) * down;
        QVariant tile;
        if (width * height <=
            std::min({kMaxBackgroundTilePixels, m_tileAllowance, kMaxPicturePixels - m_pixels})) {
            m_tileAllowance -= width * height;
            m_pixels += width * height;
            // Filled with the picture as a texture: one pass over the tile, however small the picture.
            QImage made(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
            made.fill(Qt::transparent);
            QPainter painter(&made);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(made.rect(),
                             QBrush(picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied)));
            painter.end();
            tile = QPixmap::fromImage(made);
        } else {
            // Kept as a picture, left out as a background.
            --m_picturesKept;
            ++m_picturesLeftOut;
        }
        m_tiles.insert(key, tile);
        return tile;
    }

    // An <img> as the layout gets it: the picture, shared by every element that shows it. One that
    // cannot be loaded, may not be read or is left out is an empty picture: given nothing, the
    // rich-text layout would open the file itself by its name.
    QVariant shownPicture(const QUrl& name) {
        const QPixmap picture = decoded(name);
        if (!picture.isNull()) return picture;
        if (m_empty.isNull()) {
            QImage empty(1, 1, QImage::Format_ARGB32);
            empty.fill(Qt::transparent);
            m_empty = QPixmap::fromImage(empty);
        }
        return m_empty;
    }

    // The canonical path of the file an address names when it lies in the document's own folder
    // (links resolved) and is not larger than a picture or style sheet may be, else nothing.
    QString fileInFolder(const QUrl& name) const {
        if (m_folder.isEmpty() || (!name.scheme().isEmpty() && name.scheme() != QLatin1String("file")))
            return {};
        const QString path = name.isLocalFile() ? name.toLocalFile() : name.path();
        const QFileInfo info(QDir(m_folder), path);
        if (!info.isFile() || info.canonicalPath() != m_folder || info.size() > (64 << 20)) return {};
        return info.canonicalFilePath();
    }

    static QVariant readFile(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll();
    }

    static QVariant decodeDataUrl(const QString& url) {
        const qsizetype comma = url.indexOf(QLatin1Char(','));
        if (comma < 0) return {};
        const QString head = url.mid(5, comma - 5);
        const QByteArray payload = QByteArray::fromPercentEncoding(url.mid(comma + 1).toLatin1());
        if (head.endsWith(QLatin1String(";base64"))) return QByteArray::fromBase64(payload);
        return payload;
    }

    QString m_folder;
    bool m_readingHtml = false;
    // What each address gave, as a background and as an <img>.
    QHash<QString, QVariant> m_backgrounds, m_pictures;
    // The content of each file read (its digest), and the picture of each content (null for one
    // that cannot be read or was left out).
    QHash<QString, QByteArray> m_contentOfFile;
    QHash<QByteArray, QPixmap> m_decoded;
    // The tile made of each picture (null for one left out), by the picture's key.
    QHash<qint64, QVariant> m_tiles;
    // The one empty picture that stands for every <img> not shown.
    QPixmap m_empty;
    // The pixels of the pictures and tiles kept, and those further tiles may take.
    qint64 m_pixels = 0;
    qint64 m_tileAllowance = kMaxBackgroundTilesPixels;
    int m_picturesKept = 0;
    int m_picturesLeftOut = 0;
};

// Characters outside the Basic Multilingual Plane as characters within it: their compatibility
// form where that is one (mathematical letters become their letters), else U+FFFD. The PDF writer
// gives such glyphs no text, so drawn as they are they would be shown but missing from the words
// read back. `originals` (when given) gets, for every U+FFFD of the result in its order, the
// character it stands for (U+FFFD itself for one of the text's own).
QString withinBasicPlane(const QString& text, std::vector<char32_t>* originals = nullptr) {
    qsizetype i = 0;
    while (i < text.size() && !text[i].isSurrogate() && text[i] != QChar(0xFFFD)) ++i;
    if (i == text.size()) return text;
    QString out = text.left(i);
    out.reserve(text.size());
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate()) {
            out.append(c);
            if (c == QChar(0xFFFD) && originals) originals->push_back(0xFFFD);
            continue;
        }
        QString letters;
        char32_t original = 0xFFFD;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            original = QChar::surrogateToUcs4(c, text[i + 1]);
            letters = text.mid(i, 2).normalized(QString::NormalizationForm_KC);
            ++i;
        }
        const bool plain = !letters.isEmpty() && letters.size() <= 4 &&
                           std::none_of(letters.begin(), letters.end(),
                                        [](QChar l) { return l.isSurrogate() || l == QChar(0xFFFD); });
        if (plain) {
            out.append(letters);
        } else {
            out.append(QChar(0xFFFD));
            if (originals) originals->push_back(original);
        }
    }
    return out;
}

// The characters of a document beyond the Basic Multilingual Plane replaced as withinBasicPlane
// does, before it is laid out: the positions (after the replacing) of the U+FFFDs drawn, each with
// the character it stands for, in document order.
std::vector<std::pair<int, char32_t>> replaceBeyondBasicPlane(QTextDocument& document) {
    struct Edit {
        int position;
        int length;
        QString text;
    };
    std::vector<Edit> edits;
    std::vector<std::pair<int, char32_t>> marks;  // position after the edits, character
    int shift = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (!c.isSurrogate() && c != QChar(0xFFFD)) continue;
            const int length =
                c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
            std::vector<char32_t> originals;
            const QString within = withinBasicPlane(text.mid(i, length), &originals);
            const int position = block.position() + int(i);
            if (!originals.empty()) marks.emplace_back(position + shift, originals.front());
            if (within != text.mid(i, length)) edits.push_back({position, length, within});
            shift += int(within.size()) - length;
            i += length - 1;
        }
    }
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
        QTextCursor cursor(&document);
        cursor.setPosition(edit->position);
        cursor.setPosition(edit->position + edit->length, QTextCursor::KeepAnchor);
        cursor.insertText(edit->text);
    }
    return marks;
}

// The pages of the laid-out document (pages `pageHeight` high in its units) the replaced
// characters are drawn on.
void listReplaced(QTextDocument& document, const std::vector<std::pair<int, char32_t>>& marks,
                  double pageHeight, std::vector<ReplacedCharacter>& replaced) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (const auto& [position, character] : marks) {
        const QTextBlock block = document.findBlock(position);
        if (!block.isValid() || !block.layout()) continue;
        const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
        const double y = layout->blockBoundingRect(block).top() + (line.isValid() ? line.y() : 0);
        replaced.push_back({std::max(0, int(y / pageHeight)), character});
    }
}

}  // namespace

// Plain text needs no rich-text layout: in a fixed-pitch font its lines are wrapped and paged
// here in one pass, which keeps a long file to the time its glyphs take.
struct TextPages::Impl {
    QString chars;                                       // the lines, tabs expanded, one after another
    std::vector<std::pair<qsizetype, qsizetype>> lines;  // start in `chars`, length
    std::vector<std::size_t> pageFirstLines;             // one per page, then the lines' count
    QFont font{QStringLiteral("Liberation Mono")};
    double margin = kDpi;  // one inch
    double lineSpacing = 0;
    double ascent = 0;
};

TextPages::TextPages() : m_impl(std::make_unique<Impl>()) {}
TextPages::~TextPages() = default;
TextPages::TextPages(TextPages&&) noexcept = default;
TextPages& TextPages::operator=(TextPages&&) noexcept = default;

bool TextPages::cut(const std::string& bytes, std::string* refusal, std::vector<ReplacedCharacter>* replaced,
                    std::string* unreadable, std::vector<WordCut>* cuts) {
    Impl& m = *m_impl;
    m = Impl();
    QString decoded;
    std::string why;
    if (!decodeText(bytes, decoded, why)) {
        if (unreadable) *unreadable = why;
        return false;
    }
    std::vector<char32_t> originals;
    QString text = withinBasicPlane(decoded, &originals);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    // The metrics of the PDF the layout writes, whatever device the pages are drawn on later.
    QBuffer sink;
    QPdfWriter writer(&sink);
    writer.setResolution(kDpi);
    m.font.setPointSizeF(10);
    m.font.setStyleHint(QFont::Monospace);
    const QFontMetricsF metrics(m.font, &writer);
    m.lineSpacing = metrics.lineSpacing();
    m.ascent = metrics.ascent();
    const int columns =
        std::max(8, int((kPageWidth - 2 * m.margin) / metrics.horizontalAdvance(QLatin1Char(' '))));
    const int rows = std::max(1, int((kPageHeight - 2 * m.margin) / m.lineSpacing));

    int row = 0;
    bool pageBreak = false;  // a form feed was read: the next line starts a page
    m.pageFirstLines.push_back(0);
    // A word cut at a line's edge is listed (`cuts`) by the middle of the piece's last letter and of
    // the next piece's first, in points from its page's top left, as the PDF places them.
    std::vector<WordCut> cutWords;
    bool cutBefore = false;  // the line added last ends in a piece of a word the next one goes on with
    const auto middleOf = [&](QStringView line, qsizetype letter, double& x, double& y) {
        const double before = metrics.horizontalAdvance(line.left(letter).toString()),
                     through = metrics.horizontalAdvance(line.left(letter + 1).toString());
        x = (m.margin + (before + through) / 2) * 72.0 / kDpi;
        y = (m.margin + double(row - 1) * m.lineSpacing + m.ascent / 2) * 72.0 / kDpi;
    };
    auto addLine = [&](const QString& line, qsizetype from, qsizetype length, bool cutAfter = false) {
        if (row == rows || pageBreak) {
            m.pageFirstLines.push_back(m.lines.size());
            row = 0;
            pageBreak = false;
        }
        m.lines.emplace_back(m.chars.size(), length);
        m.chars.append(QStringView(line).mid(from, length));
        ++row;
        const int page = int(m.pageFirstLines.size()) - 1;
        if (cutBefore) {
            WordCut& cut = cutWords.back();
            cut.nextPage = page;
            middleOf(QStringView(line).mid(from, length), 0, cut.nextX, cut.nextY);
        }
        cutBefore = cutAfter && length > 0;
        if (cutBefore) {
            WordCut& cut = cutWords.emplace_back();
            cut.page = page;
            middleOf(QStringView(line).mid(from, length), length - 1, cut.x, cut.y);
        }
    };
    auto refuse = [&](const std::string& why) {
        if (refusal) *refusal = why;
        m = Impl();
        return false;
    };
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('\f')) continue;
        if (i == text.size() && lineStart == i && i > 0) break;  // nothing after the last break
        if (i - lineStart > kMaxTextLineCharacters)
            return refuse("a line of " + std::to_string(i - lineStart) + " characters (at most " +
                          std::to_string(kMaxTextLineCharacters) + ")");
        // Tabs become blanks to the next multiple of 8; the line breaks after the last blank
        // that fits, else (a word longer than a line) at the edge.
        QString line;
        for (qsizetype j = lineStart; j < i; ++j) {
            if (text[j] == QLatin1Char('\t'))
                line.append(QString(8 - line.size() % 8, QLatin1Char(' ')));
            else
                line.append(text[j]);
        }
        qsizetype from = 0;
        const auto blankAt = [&line](qsizetype at) {
            return at >= line.size() || line[at] == QLatin1Char(' ');
        };
        while (line.size() - from > columns) {
            qsizetype cut = from + columns;
            while (cut > from && !blankAt(cut)) --cut;
            if (cut > from) {
                addLine(line, from, cut + 1 - from);
                from = cut + 1;
            } else if (blankAt(from) && blankAt(from + columns + 1)) {
                // A blank, then a word as long as a line: the word starts the next line whole.
                addLine(line, from, 1);
                from += 1;
            } else {
                addLine(line, from, columns, true);
                from += columns;
            }
        }
        addLine(line, from, line.size() - from);
        if (m.pageFirstLines.size() > std::size_t(kMaxTextPages))
            return refuse("more than " + std::to_string(kMaxTextPages) + " pages");
        if (i < text.size() && text[i] == QLatin1Char('\f')) pageBreak = true;
        lineStart = i + 1;
    }
    m.pageFirstLines.push_back(m.lines.size());
    if (cuts) *cuts = std::move(cutWords);
    // The lines hold the text's U+FFFDs in its order: each is the next of the originals.
    if (replaced) {
        std::size_t nextOriginal = 0;
        for (int page = 0; page < pageCount(); ++page)
            for (std::size_t l = m.pageFirstLines[page]; l < m.pageFirstLines[page + 1]; ++l)
                for (const QChar c : QStringView(m.chars).mid(m.lines[l].first, m.lines[l].second))
                    if (c == QChar(0xFFFD) && nextOriginal < originals.size())
                        replaced->push_back({page, originals[nextOriginal++]});
    }
    return true;
}

int TextPages::pageCount() const {
    return m_impl->pageFirstLines.empty() ? 0 : int(m_impl->pageFirstLines.size() - 1);
}

bool TextPages::paint(int page, QPainter& painter, double left, double top, double width,
                      double height) const {
    const Impl& m = *m_impl;
    if (page < 0 || page >= pageCount() || !(width > 0) || !(height > 0)) return false;
    painter.save();
    painter.translate(left, top);
    painter.scale(width / kPageWidth, height / kPageHeight);
    // Ten points at the layout's resolution, whatever the device's: the painter sizes a font in
    // points by the device's resolution, and the scale above maps the layout's units onto it.
    QFont font = m.font;
    const int deviceDpi = painter.device() ? painter.device()->logicalDpiY() : kDpi;
    font.setPointSizeF(10.0 * kDpi / (deviceDpi > 0 ? deviceDpi : kDpi));
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (std::size_t l = m.pageFirstLines[page], row = 0; l < m.pageFirstLines[page + 1]; ++l, ++row) {
        if (m.lines[l].second == 0) continue;
        painter.drawText(QPointF(m.margin, m.margin + double(row) * m.lineSpacing + m.ascent),
                         m.chars.mid(m.lines[l].first, m.lines[l].second));
    }
    painter.restore();
    return true;
}

bool layoutText(const std::string& bytes, const std::string& pdfPath, std::string* refusal,
                std::vector<ReplacedCharacter>* replaced, std::string* unreadable,
                std::vector<WordCut>* cut) {
    TextPages pages;
    if (!pages.cut(bytes, refusal, replaced, unreadable, cut)) return false;
    QPdfWriter writer(QString::fromStdString(pdfPath));
    writer.setResolution(kDpi);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    for (int page = 0; page < pages.pageCount(); ++page) {
        if (page > 0) writer.newPage();
        pages.paint(page, painter, 0, 0, kPageWidth, kPageHeight);
    }
    return painter.end();
}

namespace {

// Raises the padding of the table, and of every cell of it that sets its own, to kMinCellPadding.
void keepCellsApart(QTextTable& table) {
    QTextTableFormat format = table.format();
    if (format.cellPadding() < kMinCellPadding) {
        format.setCellPadding(kMinCellPadding);
        table.setFormat(format);
    }
    for (int row = 0; row < table.rows(); ++row) {
        for (int column = 0; column < table.columns(); ++column) {
            QTextTableCell cell = table.cellAt(row, column);
            if (cell.row() != row || cell.column() != column) continue;  // spanned
            QTextTableCellFormat own = cell.format().toTableCellFormat();
            bool raised = false;
            for (const int side : {QTextFormat::TableCellLeftPadding, QTextFormat::TableCellRightPadding}) {
                if (own.hasProperty(side) && own.doubleProperty(side) < kMinCellPadding) {
                    own.setProperty(side, kMinCellPadding);
                    raised = true;
                }
            }
            if (raised) cell.setFormat(own);
        }
    }
}

// Widths a table asks for that pass the page's text give way to it: a table's own width then
// becomes what its content needs, up to the page, and fixed column widths that together pass it
// become shares of the table in their proportions (a browser's screen is wider than the page).
void fitFixedWidths(QTextTable& table) {
    QTextTableFormat format = table.format();
    bool changed = false;
    if (format.width().type() == QTextLength::FixedLength && format.width().rawValue() > kTextWidth) {
        format.setWidth(QTextLength());
        changed = true;
    }
    QList<QTextLength> columns = format.columnWidthConstraints();
    double fixed = 0, percent = 0;
    for (const QTextLength& column : columns) {
        if (column.type() == QTextLength::FixedLength) fixed += column.rawValue();
        if (column.type() == QTextLength::PercentageLength) percent += column.rawValue();
    }
    if (fixed > kTextWidth) {
        const double share = std::max(0.0, 100.0 - percent);
        for (QTextLength& column : columns)
            if (column.type() == QTextLength::FixedLength)
                column = share > 0
                             ? QTextLength(QTextLength::PercentageLength, column.rawValue() / fixed * share)
                             : QTextLength();
        format.setColumnWidthConstraints(columns);
        changed = true;
    }
    if (changed) table.setFormat(format);
}

// Keeps the cells of every table below the frame apart and its widths within the page.
void prepareTables(QTextFrame* frame) {
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            keepCellsApart(*table);
            fitFixedWidths(*table);
        }
        prepareTables(child);
    }
}

// A picture's size as the layout draws it (logical pixels): the width and height its format gives,
// the one it lacks in the picture's proportions, else the picture's own.
QSizeF pictureSize(const QTextImageFormat& format, const QVariant& resource) {
    QSizeF own;
    if (resource.canConvert<QPixmap>()) own = resource.value<QPixmap>().size();
    if (resource.canConvert<QImage>() && own.isEmpty()) own = resource.value<QImage>().size();
    const bool hasWidth = format.hasProperty(QTextFormat::ImageWidth) && format.width() > 0;
    const bool hasHeight = format.hasProperty(QTextFormat::ImageHeight) && format.height() > 0;
    if (hasWidth && hasHeight) return {format.width(), format.height()};
    if (own.isEmpty()) return {};
    if (hasWidth) return {format.width(), own.height() * format.width() / own.width()};
    if (hasHeight) return {own.width() * format.height() / own.height(), format.height()};
    return own;
}

// Pictures to be drawn at another size: each picture's position with its format at that size.
using Resized = std::vector<std::pair<int, QTextImageFormat>>;

// The pictures of the block wider than `width` (logical pixels), each drawn that wide.
void picturesWiderThan(QTextDocument& document, const QTextBlock& block, double width, Resized& pictures) {
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.charFormat().isImageFormat()) continue;
        QTextImageFormat picture = fragment.charFormat().toImageFormat();
        const QSizeF size =
            pictureSize(picture, document.resource(QTextDocument::ImageResource, QUrl(picture.name())));
        if (!(size.width() > width)) continue;
        picture.setWidth(width);
        picture.setHeight(size.height() * width / size.width());
        pictures.emplace_back(fragment.position(), picture);
    }
}

// A block to let break its lines (a nowrap cell, preformatted text): its position, and the
// positions of the no-break spaces it holds, which the layout holds a nowrap cell's blanks as.
void blockAndBlanks(const QTextBlock& block, std::vector<int>& blocks, std::vector<int>& blanks) {
    blocks.push_back(block.position());
    const QString text = block.text();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QChar::Nbsp) blanks.push_back(block.position() + int(i));
}

// Lets the blocks at `blocks` break their lines, with blanks at `blanks`, and draws the pictures
// at their sizes, within the cursor's edit.
void breakBlocksAndResize(QTextCursor& cursor, const std::vector<int>& blocks, const std::vector<int>& blanks,
                          const Resized& pictures) {
    for (const int position : blocks) {
        cursor.setPosition(position);
        QTextBlockFormat breakable;
        breakable.setNonBreakableLines(false);
        cursor.mergeBlockFormat(breakable);
    }
    for (const int position : blanks) {
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.insertText(QStringLiteral(" "), cursor.charFormat());
    }
    for (const auto& [position, picture] : pictures) {
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture);
    }
}

// Makes what the layout at full size (words kept whole) holds wider than the page's text, `width`
// in the layout's device pixels, fit it: lines that may not break (a nowrap cell, preformatted
// text) break at their blanks, the no-break spaces the layout holds a nowrap cell's blanks as
// included; a word (what lies between two places a line may break) wider than
// the page's text may break between any two of its letters, at a zero-width space put there,
// which the PDF holds no letter for; a picture, alone or in a cell, is drawn at most as wide as the
// page's text. `marks` (positions in the document) move with the spaces put in. True when anything
// changed: the document is laid out again only when its pages are set anew.
bool fitWideContent(QTextDocument& document, double width, std::vector<std::pair<int, char32_t>>& marks) {
    std::vector<int> blocksToBreak, blanks, breaks;  // positions, ascending
    Resized pictures;
    // The spaces go in as one text for each run of places in one format: the letters from the
    // first place to the last with a space before each place, and the space of the last place.
    struct Spaced {
        int from = 0, to = 0;
        QString text;
        QTextCharFormat format;
    };
    std::vector<Spaced> spaced;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A line holding a picture alone has no least width: the picture is looked at whatever
        // the line's.
        picturesWiderThan(document, block, kTextWidth, pictures);
        const QTextLayout* lines = block.layout();
        if (!lines || lines->lineCount() == 0 || !(lines->minimumWidth() > width)) continue;
        QString text = block.text();
        if (block.blockFormat().nonBreakableLines()) {
            blockAndBlanks(block, blocksToBreak, blanks);
            text.replace(QChar::Nbsp, QLatin1Char(' '));
        }
        QTextBoundaryFinder lineBreaks(QTextBoundaryFinder::Line, text);
        QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
        QTextBlock::iterator fragment = block.begin();
        for (qsizetype start = 0, end = lineBreaks.toNextBoundary(); end > start;
             start = end, end = lineBreaks.toNextBoundary()) {
            qsizetype wordEnd = end;
            while (wordEnd > start && text[wordEnd - 1].isSpace()) --wordEnd;
            const QTextLine line = lines->lineForTextPosition(int(start));
            if (wordEnd - start < 2 || !line.isValid() || wordEnd > line.textStart() + line.textLength())
                continue;
            if (std::abs(line.cursorToX(int(wordEnd)) - line.cursorToX(int(start))) <= width) continue;
            letters.setPosition(start);
            for (qsizetype at = letters.toNextBoundary(); at > 0 && at < wordEnd;
                 at = letters.toNextBoundary()) {
                // Not after a picture, whose format the space would take.
                if (text[at - 1] == QChar::ObjectReplacementCharacter) continue;
                const int position = block.position() + int(at);
                // The space takes the format of the letter before it.
                while (!fragment.atEnd() &&
                       fragment.fragment().position() + fragment.fragment().length() <= position - 1)
                    ++fragment;
                if (fragment.atEnd()) break;
                if (!spaced.empty() && fragment.fragment().position() <= spaced.back().from - 1) {
                    Spaced& piece = spaced.back();
                    piece.text += QStringView(text).mid(piece.to - block.position(), position - piece.to);
                    piece.text += kWordBreak;
                    piece.to = position;
                } else {
                    spaced.push_back(
                        {position, position, QString(kWordBreak), fragment.fragment().charFormat()});
                }
                breaks.push_back(position);
            }
        }
    }
    if (blocksToBreak.empty() && breaks.empty() && pictures.empty()) return false;
    QTextCursor cursor(&document);
    cursor.beginEditBlock();  // one change for the layout, not one for each
    breakBlocksAndResize(cursor, blocksToBreak, blanks, pictures);
    for (auto piece = spaced.rbegin(); piece != spaced.rend(); ++piece) {
        cursor.setPosition(piece->from);
        cursor.setPosition(piece->to, QTextCursor::KeepAnchor);
        cursor.insertText(piece->text, piece->format);
    }
    cursor.endEditBlock();
    for (auto& mark : marks)
        mark.first += int(std::upper_bound(breaks.begin(), breaks.end(), mark.first) - breaks.begin());
    return true;
}

// Whether a line may end in this mark with a word going on after it on the next line: a hyphen
// (the keyboard's, the typographic one, an en dash) or a soft hyphen, which the layout draws as
// a hyphen where it breaks a line.
bool breaksAfterHyphen(QChar c) {
    return c == QLatin1Char('-') || c == QChar(0x2010) || c == QChar(0x2013) || c == QChar(0x00AD);
}

// The words the layout cut across lines, on pages `scale` times the page (setPageScale): where a
// block's line ends in a zero-width space between two letters, or in a hyphen directly after a
// letter or digit («cross-» before «examination»: the word the page reads, «cross-examination»,
// is one word as the word rule cuts it), or, where words may be cut at any letter, between two
// letters at no place the text lets a line break. `positions` (when given) gets the document
// position where each cut's next piece starts.
std::vector<WordCut> cutWords(QTextDocument& document, double scale, std::vector<int>* positions = nullptr) {
    const bool anywhere = document.defaultTextOption().wrapMode() != QTextOption::WordWrap;
    std::vector<WordCut> cuts;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const double pageHeight = kPageHeight / scale, toPoints = scale * 72.0 / kDpi;
    // A quarter point, in the layout's units: how far inside its text's end a line's piece is placed.
    const double inset = 0.25 / toPoints;
    // A piece of the word at the end of a line (`atEnd`) or at its start: the middle of the line's
    // height, a little inside its text's end on the side the block's direction puts that end.
    // The line's extent gives it without shaping the paragraph's text again, which placing it by
    // a character's cursor did for every cut (a tenth of a millisecond each in a long paragraph).
    const auto place = [&](const QRectF& box, bool rightToLeft, const QTextLine& line, bool atEnd, int& page,
                           double& x, double& y) {
        const double top = box.top() + line.y() + line.ascent() / 2;
        page = std::max(0, int(top / pageHeight));
        const QRectF text = line.naturalTextRect();
        x = (box.left() + (atEnd != rightToLeft ? text.right() - inset : text.left() + inset)) * toPoints;
        y = (top - page * pageHeight) * toPoints;
    };
    const auto letter = [](QChar c) { return !c.isSpace() && c != kWordBreak; };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* lines = block.layout();
        if (!lines || lines->lineCount() < 2) continue;
        const QString text = block.text();
        // Made for the first line that needs them: most blocks end no line inside a word.
        std::optional<QTextBoundaryFinder> breaks;
        std::optional<std::pair<QRectF, bool>> placed;  // the block's box, and whether it reads right to left
        for (int i = 0; i + 1 < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i), next = lines->lineAt(i + 1);
            const int end = line.textStart() + line.textLength();
            if (end < 1 || end >= text.size() || next.textStart() != end || !letter(text[end])) continue;
            bool cut = false;
            if (end >= 2 && text[end - 1] == kWordBreak) {
                cut = letter(text[end - 2]);
            } else if (end >= 2 && breaksAfterHyphen(text[end - 1])) {
                cut = text[end - 2].isLetterOrNumber() && text[end].isLetterOrNumber();
            } else if (anywhere && letter(text[end - 1])) {
                if (!breaks) breaks.emplace(QTextBoundaryFinder::Line, text);
                breaks->setPosition(end);
                cut = !breaks->isAtBoundary();
            }
            if (!cut) continue;
            if (!placed)
                placed.emplace(layout->blockBoundingRect(block), block.textDirection() == Qt::RightToLeft);
            const auto& [box, rightToLeft] = *placed;
            WordCut& made = cuts.emplace_back();
            place(box, rightToLeft, line, true, made.page, made.x, made.y);
            place(box, rightToLeft, next, false, made.nextPage, made.nextX, made.nextY);
            if (positions) positions->push_back(block.position() + end);
        }
    }
    return cuts;
}

// How the words of a laid-out document stand against its text (checkWords).
struct WordCheck {
    int outside = 0;   // lines with letters drawn past their page
    int unlaid = 0;    // paragraphs with letters and no lines
    int broken = 0;    // paragraphs whose words are not those drawn
    int squeezed = 0;  // lines holding a few letters of a cut word alone
    QString first;     // the first word (or letters) not drawn whole
    bool kept() const { return outside == 0 && unlaid == 0 && broken == 0 && squeezed == 0; }
    std::string describe() const {
        std::string text;
        const auto add = [&text](int count, const char* what) {
            if (count == 0) return;
            text += (text.empty() ? "" : ", ") + std::to_string(count) + what;
        };
        add(outside, " lines past the page");
        add(unlaid, " paragraphs not laid out");
        add(broken, " paragraphs whose words are not drawn whole");
        add(squeezed, " lines of a cut word's few letters");
        return text + " (first \u00AB" + first.toStdString() + "\u00BB)";
    }
};

// The text as the word index reads it: Windows-1252, without the zero-width spaces the PDF holds
// no letter for.
std::string indexText(QString text) {
    text.remove(kWordBreak);
    return plat::text::utf16ToCp1252(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())));
}

// The first word of `expected` that `drawn` does not hold at its place, empty when they are the same.
QString firstWordNotDrawn(const std::vector<std::string>& expected, const std::vector<std::string>& drawn) {
    const auto differs = std::mismatch(expected.begin(), expected.end(), drawn.begin(), drawn.end()).first;
    if (differs == expected.end() && expected.size() == drawn.size()) return {};
    const std::string word = differs == expected.end() ? drawn[expected.size()] : *differs;
    return QString::fromStdString(plat::text::cp1252ToUtf8(word));
}

// Checks the laid-out document, on pages `scale` times the page (setPageScale), against its text:
// each line holding letters lies within its page, left to right and top to bottom; each paragraph
// holding letters is laid out; and the words of each paragraph's text (as `indexWords` cuts them)
// are the words drawn, read as the text read back from the pages reads them: its lines one after
// another, a line's end parting two words unless a cut is listed there (`cuts`, document positions,
// ascending) or the text lets a line break there (after a hyphen or a slash). Without `indexWords`,
// a line's end between two letters at no such place parts a word. The lines' places are what the
// layout keeps of them, so that the check shapes no text again; the words are cut only for a
// paragraph with a line's end between two letters at no such place.
WordCheck checkWords(QTextDocument& document, double scale, const std::vector<int>& cuts,
                     const IndexWords& indexWords) {
    WordCheck check;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const double pageWidth = kPageWidth / scale, pageHeight = kPageHeight / scale;
    const auto letter = [](QChar c) {
        return !c.isSpace() && c != kWordBreak && c != QChar::ObjectReplacementCharacter;
    };
    // The first word of the first fault.
    const auto note = [&check, &letter](QStringView text) {
        if (!check.first.isEmpty()) return;
        const auto from = std::find_if(text.begin(), text.end(), letter);
        check.first = QStringView(from, std::find_if_not(from, text.end(), letter)).toString();
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (std::none_of(text.begin(), text.end(), letter)) continue;
        const QTextLayout* lines = block.layout();
        if (!lines || lines->lineCount() == 0) {
            ++check.unlaid;
            note(text);
            continue;
        }
        const QRectF box = layout->blockBoundingRect(block);
        // An aligned or right-to-left line's letters may stand anywhere within its width.
        const QTextOption option = lines->textOption();
        const bool fromLeft = option.textDirection() != Qt::RightToLeft &&
                              !(option.alignment() & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify));
        std::optional<QTextBoundaryFinder> breaks;
        std::vector<int> parted;                  // the lines' ends, in the block, that part two letters
        bool outside = false, cutBefore = false;  // `cutBefore`: a cut at the last line's end
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const int start = line.textStart(), end = std::min<int>(start + line.textLength(), text.size());
            const QStringView piece = QStringView(text).mid(start, std::max(0, end - start));
            if (std::any_of(piece.begin(), piece.end(), letter)) {
                const double left = box.left() + line.x(),
                             right = left + (fromLeft ? line.naturalTextWidth()
                                                      : std::max(line.width(), line.naturalTextWidth()));
                const double top = box.top() + line.y(), bottom = top + line.height();
                if (!(left > -1 && right < pageWidth + 1 &&
                      std::floor(top / pageHeight) == std::floor((bottom - 1) / pageHeight))) {
                    ++check.outside;
                    note(piece);
                    outside = true;
                }
            }
            const bool continues = cutBefore;
            cutBefore = false;
            if (i + 1 == lines->lineCount() || end < 1 || end >= text.size()) continue;
            // The letters about the line's end, a zero-width space put in to cut a word passed over.
            const bool spaced = text[end - 1] == kWordBreak;
            const int last = spaced ? end - 2 : end - 1;
            if (last < 0 || !letter(text[last]) || !letter(text[end])) continue;
            if (std::binary_search(cuts.begin(), cuts.end(), block.position() + end)) {
                cutBefore = true;
                // A piece of a cut word that is a line of its own of a few letters: a column
                // squeezed to a letter or two, read (and printed) as letters rather than words.
                if (continues && std::count_if(piece.begin(), piece.end(), letter) < kLeastPiece) {
                    ++check.squeezed;
                    note(piece);
                }
                continue;
            }
            if (!spaced) {
                if (!breaks) breaks.emplace(QTextBoundaryFinder::Line, text);
                breaks->setPosition(end);
                if (breaks->isAtBoundary()) continue;
            }
            parted.push_back(end);
        }
        // A paragraph with a line past its page is counted there.
        if (outside || parted.empty()) continue;
        if (!indexWords) {
            ++check.broken;
            note(QStringView(text).mid(parted.front()));
            continue;
        }
        QString drawn = text;
        for (auto at = parted.rbegin(); at != parted.rend(); ++at) drawn.insert(*at, QLatin1Char('\n'));
        std::vector<std::string> expected, found;
        indexWords(indexText(text), expected);
        indexWords(indexText(drawn), found);
        const QString first = firstWordNotDrawn(expected, found);
        if (first.isEmpty()) continue;
        ++check.broken;
        note(first);
    }
    return check;
}

// The pictures in the cells of the tables within `frame`, `width` logical pixels wide, wider than
// their cell's share of it: a table's width shared evenly between its columns, less the cell's
// padding, spacing and border; a cell takes the share of the columns it spans, and a table in it
// shares that.
void picturesWiderThanCells(QTextDocument& document, QTextFrame* frame, double width, Resized& pictures) {
    auto* table = qobject_cast<QTextTable*>(frame);
    if (table && table->columns() > 0) {
        const QTextTableFormat format = table->format();
        const double apart = 2 * (format.cellPadding() + format.border()) + format.cellSpacing();
        const auto shareOf = [&](const QTextTableCell& cell) {
            if (!cell.isValid()) return width;
            return std::max(1.0, width * cell.columnSpan() / table->columns() - apart);
        };
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                if (cell.row() != row || cell.column() != column) continue;  // spanned
                for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it)
                    if (!it.currentFrame())
                        picturesWiderThan(document, it.currentBlock(), shareOf(cell), pictures);
            }
        }
        for (QTextFrame* inner : frame->childFrames())
            picturesWiderThanCells(document, inner, shareOf(table->cellAt(inner->firstPosition())), pictures);
        return;
    }
    for (QTextFrame* inner : frame->childFrames()) picturesWiderThanCells(document, inner, width, pictures);
}

// The widths the tables within `frame` ask for, their own and their columns', given up: each
// column takes what its content needs. True when any table asked for one.
bool dropTableWidths(QTextFrame* frame) {
    bool dropped = false;
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            QTextTableFormat format = table->format();
            const QList<QTextLength> columns = format.columnWidthConstraints();
            if (format.width().type() != QTextLength::VariableLength ||
                std::any_of(columns.begin(), columns.end(), [](const QTextLength& column) {
                    return column.type() != QTextLength::VariableLength;
                })) {
                format.setWidth(QTextLength());
                format.clearColumnWidthConstraints();
                table->setFormat(format);
                dropped = true;
            }
        }
        dropped = dropTableWidths(child) || dropped;
    }
    return dropped;
}

// Lets the tables give way to the page wherever they stand: every line that may not break
// (white-space: nowrap, preformatted text) breaks at its blanks, as fitWideContent breaks those
// wider than the page; each picture in a table's cell is drawn at most as wide as the cell's share
// of the page's text (picturesWiderThanCells), and the widths the tables ask for are given up
// (column shares of more than the table squeezed the columns without one to a letter). True when
// anything changed.
bool loosenTables(QTextDocument& document) {
    std::vector<int> blocks, blanks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (block.blockFormat().nonBreakableLines()) blockAndBlanks(block, blocks, blanks);
    Resized pictures;
    picturesWiderThanCells(document, document.rootFrame(), kTextWidth, pictures);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    const bool dropped = dropTableWidths(document.rootFrame());
    breakBlocksAndResize(cursor, blocks, blanks, pictures);
    cursor.endEditBlock();
    return dropped || !blocks.empty() || !pictures.empty();
}

// A document brought onto the page: the scale its pages are drawn at (setPageScale), whether its
// words are drawn whole (checkWords) and the words cut across lines.
struct Fitted {
    double scale = 1;
    bool kept = false;
    std::vector<WordCut> cuts;
};

// Lays the document, as it stands, out on the page: at full size (fitWideContent making what is
// wider than the page fit it), else on larger pages drawn smaller, down to kLeastScale, else there
// with its words cut across lines where its columns end, as a browser's print does; the words are
// checked after each step, and the first step that keeps them is taken. `fitting` gets a line for
// each step past the first and for each check that failed.
Fitted fitSteps(QTextDocument& document, std::vector<std::pair<int, char32_t>>& marks,
                const IndexWords& indexWords, std::string& fitting) {
    const double margins = 2 * kMargin * kDpi / 96.0;
    const double textWidth = kPageWidth - margins;
    // The whole layout's width, what passes the page included (counting the pages lays it all out).
    const auto passes = [&] { return document.pageCount() > 0 && document.size().width() > kPageWidth + 1; };
    Fitted fitted;
    const auto checked = [&](double scale, const char* step) {
        // Counting the pages lays the whole document out: after its first pages the layout goes on
        // lazily, and the blocks not yet reached have no lines to cut or check.
        document.pageCount();
        std::vector<int> positions;
        fitted.scale = scale;
        fitted.cuts = cutWords(document, scale, &positions);
        const WordCheck check = checkWords(document, scale, positions, indexWords);
        fitted.kept = check.kept();
        if (!fitted.kept) fitting += std::string(step) + ": " + check.describe() + "\n";
        return fitted.kept;
    };
    if (!passes() && checked(1, "laid out")) return fitted;
    if (fitWideContent(document, textWidth, marks)) {
        setPageScale(document, 1);
        fitting += "long lines and words broken, wide pictures fitted\n";
        if (!passes() && checked(1, "with long lines and words broken")) return fitted;
    }
    if (!passes()) return fitted;
    const double scale = textWidth / (document.size().width() + 1 - margins);
    if (scale >= kLeastScale) {
        setPageScale(document, scale);
        fitting += "drawn at " + std::to_string(int(scale * 100)) + "%\n";
        if (checked(scale, "drawn smaller")) return fitted;
    }
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    setPageScale(document, kLeastScale);
    fitting += "drawn at " + std::to_string(int(kLeastScale * 100)) + "% with words cut at its columns\n";
    checked(kLeastScale, "with words cut at its columns");
    return fitted;
}

// Brings the document (laid out on the page, words kept whole) onto the page (fitSteps): laid out
// anew only when something passes the page or a word is not drawn whole. When no step keeps every
// word, the tables give way wherever they stand (loosenTables) and the steps are taken again.
Fitted fitToPage(QTextDocument& document, std::vector<std::pair<int, char32_t>>& marks,
                 const IndexWords& indexWords, std::string& fitting) {
    Fitted fitted = fitSteps(document, marks, indexWords, fitting);
    if (fitted.kept || !loosenTables(document)) return fitted;
    fitting +=
        "every line that may not break broken, pictures fitted into their cells, tables' widths given up\n";
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    document.setDefaultTextOption(option);
    setPageScale(document, 1);
    return fitSteps(document, marks, indexWords, fitting);
}

// Lets every line of the document break at its blanks, its no-break spaces made blanks, and starts
// every paragraph at its frame's edge: no margin or indent can take a line past the page.
void loosen(QTextDocument& document) {
    std::vector<int> blocks, blanks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blockAndBlanks(block, blocks, blanks);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    QTextBlockFormat edge;
    edge.setLeftMargin(0);
    edge.setRightMargin(0);
    edge.setTextIndent(0);
    edge.setIndent(0);
    for (const int position : blocks) {
        cursor.setPosition(position);
        cursor.mergeBlockFormat(edge);
    }
    breakBlocksAndResize(cursor, blocks, blanks, {});
    cursor.endEditBlock();
}

// The HTML read into a document for the layout, laid out on the writer's pages; `loose`: loosened
// first (loosen). `marks` gets the positions of the U+FFFDs drawn for characters beyond the Basic
// Multilingual Plane, each with its character.
std::unique_ptr<ConfinedDocument> readHtml(const std::string& html, const std::string& folder,
                                           QPdfWriter& writer, bool loose,
                                           std::vector<std::pair<int, char32_t>>& marks) {
    auto document = std::make_unique<ConfinedDocument>(QString::fromStdString(folder));
    // Shaped, "fi" becomes one ligature glyph whose text is U+FB01, which no search for the
    // letters finds; writing that needs no shaping (Latin, Greek, Cyrillic...) is drawn letter by
    // letter. Every font of the document inherits this from its default font.
    QFont letters = document->defaultFont();
    letters.setStyleStrategy(QFont::PreferNoShaping);
    document->setDefaultFont(letters);
    document->setUndoRedoEnabled(false);
    // Words are kept whole, never cut where they meet a line's end: a word wider than its line
    // passes the page, and fitToPage brings it on.
    QTextOption wholeWords = document->defaultTextOption();
    wholeWords.setWrapMode(QTextOption::WordWrap);
    document->setDefaultTextOption(wholeWords);
    // Read before the pages are set up: with no layout yet, reading asks for the background
    // pictures only, and the <img> pictures are asked for as the pages are laid out.
    document->setConfinedHtml(QString::fromUtf8(html.data(), qsizetype(html.size())));
    // Every change to the document is made before it is laid out: the layout goes on with the
    // document lazily after its first pages, and a change made then is laid out alone, leaving
    // the blocks not yet reached without lines (nothing drawn, nothing counted).
    prepareTables(document->rootFrame());
    if (loose) loosen(*document);
    // Replaced in the document's text itself, so that character references are met too and
    // text that is never drawn (a title, a script) lists nothing.
    marks = replaceBeyondBasicPlane(*document);
    preparePages(writer, *document);
    return document;
}

}  // namespace

bool layoutHtml(const std::string& html, const std::string& folder, const std::string& pdfPath,
                std::vector<Anchor>& anchors, std::vector<ReplacedCharacter>* replaced,
                const std::string& recordingPath, std::string* leftOut, std::vector<WordCut>* cut,
                std::string* fitting, const IndexWords& indexWords) {
    QPdfWriter writer(QString::fromStdString(pdfPath));
    std::vector<std::pair<int, char32_t>> marks;
    std::unique_ptr<ConfinedDocument> read = readHtml(html, folder, writer, false, marks);
    std::string steps;
    Fitted fitted = fitToPage(*read, marks, indexWords, steps);
    if (!fitted.kept) {
        // The form that keeps every word: the tables' cells as paragraphs, one after another, and
        // no line that may not break. Read from UTF-8, which its mark says whatever charset the
        // HTML names.
        FlattenReport flattened;
        const std::string cells = flattenHtml("\xEF\xBB\xBF" + html, 0, flattened);
        steps += "laid out with its tables' cells as paragraphs and no line that may not break\n";
        read = readHtml(cells, folder, writer, true, marks);
        fitted = fitToPage(*read, marks, indexWords, steps);
        if (!fitted.kept) steps += "words may be lost\n";
    }
    if (fitting) *fitting = steps;
    ConfinedDocument& document = *read;
    const double scale = fitted.scale;
    const double pageHeight = kPageHeight / scale;
    if (replaced) listReplaced(document, marks, pageHeight, *replaced);
    if (cut) *cut = std::move(fitted.cuts);

    QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QStringList names = fragment.charFormat().anchorNames();
            if (names.isEmpty()) continue;
            const QTextLine line =
                block.layout()->lineForTextPosition(fragment.position() - block.position());
            const double y = layout->blockBoundingRect(block).top() + (line.isValid() ? line.y() : 0);
            const int page = std::max(0, int(y / pageHeight));
            for (const QString& name : names)
                anchors.push_back({page, (y - page * pageHeight) * scale * 72.0 / kDpi, name.toStdString()});
        }
    }
    const bool painted = paintPages(writer, document, recordingPath, scale);
    if (leftOut && document.picturesLeftOut() > 0)
        *leftOut = std::to_string(document.picturesLeftOut()) + " of " +
                   std::to_string(document.picturesLeftOut() + document.picturesKept()) +
                   " pictures beyond the " + std::to_string(kMaxPicturePixels) +
                   " pixels the pictures of a document may hold, or beyond its tiles' share of them";
    return painted;
}

bool layoutImage(const std::string& imagePath, const std::string& pdfPath) {
    QImageReader reader(QString::fromStdString(imagePath));
    QImage image = reader.read();
    if (image.isNull()) return false;
    QPdfWriter writer(QString::fromStdString(pdfPath));
    QPainter painter;
    bool first = true;
    while (!image.isNull()) {
        // The image's own resolution when it states one, else the screen's 96 dpi.
        const double dpiX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 96.0;
        const double dpiY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() * 0.0254 : 96.0;
        const QSizeF points(image.width() * 72.0 / dpiX, image.height() * 72.0 / dpiY);
        const QPageLayout page(QPageSize(points, QPageSize::Point), QPageLayout::Portrait,
                               QMarginsF(0, 0, 0, 0));
        if (first) {
            writer.setResolution(72);
            writer.setPageLayout(page);
            if (!painter.begin(&writer)) return false;
            first = false;
        } else {
            writer.setPageLayout(page);
            writer.newPage();
        }
        painter.drawImage(QRectF(QPointF(0, 0), points), image);
        if (!reader.jumpToNextImage()) break;
        image = reader.read();
    }
    return painter.end();
}

std::string formatAnchors(const std::vector<Anchor>& anchors, const std::vector<ReplacedCharacter>& replaced,
                          const std::vector<WordCut>& cut) {
    std::ostringstream out;
    for (const Anchor& anchor : anchors)
        out << anchor.page << '\t' << anchor.top << '\t' << anchor.name << '\n';
    for (const ReplacedCharacter& character : replaced)
        out << "#\t" << character.page << '\t' << std::uint32_t(character.character) << '\n';
    for (const WordCut& word : cut)
        out << "+\t" << word.page << '\t' << word.x << '\t' << word.y << '\t' << word.nextPage << '\t'
            << word.nextX << '\t' << word.nextY << '\n';
    return out.str();
}

std::vector<Anchor> parseAnchors(const std::string& text, std::vector<ReplacedCharacter>* replaced,
                                 std::vector<WordCut>* cut) {
    std::vector<Anchor> anchors;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("+\t", 0) == 0) {
            std::istringstream fields(line.substr(2));
            WordCut word;
            if (cut && fields >> word.page >> word.x >> word.y >> word.nextPage >> word.nextX >> word.nextY &&
                word.page >= 0 && word.nextPage >= 0 && std::isfinite(word.x) && std::isfinite(word.y) &&
                std::isfinite(word.nextX) && std::isfinite(word.nextY))
                cut->push_back(word);
            continue;
        }
        if (line.rfind("#\t", 0) == 0) {
            const std::size_t b = line.find('\t', 2);
            if (replaced && b != std::string::npos) {
                const unsigned long character = std::strtoul(line.c_str() + b + 1, nullptr, 10);
                if (character <= 0x10FFFF)
                    replaced->push_back({std::atoi(line.c_str() + 2), char32_t(character)});
            }
            continue;
        }
        const std::size_t a = line.find('\t');
        const std::size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos) continue;
        Anchor anchor;
        anchor.page = std::atoi(line.substr(0, a).c_str());
        anchor.top = std::atof(line.substr(a + 1, b - a - 1).c_str());
        anchor.name = line.substr(b + 1);
        anchors.push_back(std::move(anchor));
    }
    return anchors;
}

}  // namespace plat::docview
