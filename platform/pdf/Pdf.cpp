#include "platform/pdf/Pdf.h"

#include <poppler/qt6/poppler-link.h>
#include <poppler/qt6/poppler-qt6.h>
#include <stdlib.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "platform/pdf/TextPaint.h"
#include "platform/proc/Process.h"
#include "platform/sys/BuildTree.h"
#include "platform/sys/KnownFolders.h"
#include "platform/sys/TempFolders.h"

namespace plat::pdf {

namespace {

std::mutex& limitsMutex() {
    static std::mutex mutex;
    return mutex;
}

OpenLimits& limitsStore() {
    static OpenLimits limits;
    return limits;
}

std::string checkProgram(const OpenLimits& limits) {
    if (!limits.checkProgram.empty()) return limits.checkProgram;
    // Beside the running program; for a program of the build tree, the build's.
    const std::string beside =
        plat::sys::knownFolder(plat::sys::KnownFolder::ProgramFolder) + "/tessaly-pdf-check";
    if (::access(beside.c_str(), X_OK) == 0) return beside;
    const std::string built = plat::sys::buildTreePath("pdf-check");
    return built.empty() ? beside : built;
}

// Whether the check program's output says an allocation failed (its first 64 KiB are read).
bool ranOutOfMemory(const std::string& logFile) {
    std::ifstream in(logFile, std::ios::binary);
    std::string text(64 * 1024, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(std::size_t(in.gcount()));
    return text.find("Out of memory") != std::string::npos;
}

// Opens the bytes in the check program under the limits: Ok when they may be opened here.
OpenStatus check(const std::uint8_t* data, std::size_t size) {
    const OpenLimits limits = openLimits();
    // The document's bytes go where only this process keeps its temporary files.
    const std::string folder = plat::sys::processTempFolder();
    if (folder.empty()) return OpenStatus::NotChecked;
    std::string path = folder + "tessaly-pdf-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return OpenStatus::NotChecked;
    bool written = true;
    for (std::size_t done = 0; done < size && written;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            written = false;
        else
            done += std::size_t(n);
    }
    ::close(fd);
    OpenStatus status = OpenStatus::NotChecked;
    if (written) {
        plat::proc::RunOptions options;
        options.processorSeconds = std::max(1, limits.seconds);
        options.seconds = std::max(1, limits.waitSeconds);
        options.start.newGroup = true;
        // What poppler writes goes to a file beside the copy: it tells a file that ran out of
        // memory from one that is merely unreadable, and stays off the console.
        options.logFile = path + ".log";
        const std::size_t megabytes = std::size_t(std::max(0, limits.memoryMegabytes)) + 2 * (size >> 20);
        std::uint32_t code = 0;
        switch (
            plat::proc::runLimited(checkProgram(limits), {path, std::to_string(megabytes)}, options, code)) {
            case plat::proc::RunEnd::NotStarted:
                status = OpenStatus::NotChecked;
                break;
            case plat::proc::RunEnd::TimedOut:
                status = OpenStatus::TooCostly;
                break;
            case plat::proc::RunEnd::Exited:
                status = code == 0   ? OpenStatus::Ok
                         : code == 3 ? OpenStatus::Unreadable
                                     : OpenStatus::TooCostly;
                break;
        }
        if (status == OpenStatus::Unreadable && ranOutOfMemory(options.logFile))
            status = OpenStatus::TooCostly;
    }
    ::unlink((path + ".log").c_str());
    ::unlink(path.c_str());
    return status;
}

// The files that passed the check in this process, so that a file opened again (the image
// plug-in opens a PDF on every view) starts no second check. A file is known by the SHA-256 of
// its bytes and its size: the bytes are of outside origin, so a plain hash would let a hostile
// file pass as one already checked. The oldest are forgotten beyond kCapacity files; the
// verdicts hold for the limits they were reached under.
class CheckedFiles {
public:
    static constexpr std::size_t kCapacity = 1024;

    using Key = std::pair<QByteArray, std::size_t>;
    static Key keyOf(const std::uint8_t* data, std::size_t size) {
        return {QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)),
                                         QCryptographicHash::Sha256),
                size};
    }

    bool contains(const Key& key) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_keys.count(key) != 0;
    }
    void add(const Key& key) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_keys.insert(key).second) return;
        m_order.push_back(key);
        if (m_order.size() > kCapacity) {
            m_keys.erase(m_order.front());
            m_order.pop_front();
        }
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_keys.clear();
        m_order.clear();
    }

private:
    std::mutex m_mutex;
    std::set<Key> m_keys;
    std::deque<Key> m_order;
};

CheckedFiles& checkedFiles() {
    static CheckedFiles files;
    return files;
}

// The check, once per file and process for a file that passes.
OpenStatus checkOnce(const std::uint8_t* data, std::size_t size) {
    const CheckedFiles::Key key = CheckedFiles::keyOf(data, size);
    if (checkedFiles().contains(key)) return OpenStatus::Ok;
    const OpenStatus status = check(data, size);
    if (status == OpenStatus::Ok) checkedFiles().add(key);
    return status;
}

}  // namespace

void setOpenLimits(const OpenLimits& limits) {
    std::lock_guard<std::mutex> lock(limitsMutex());
    limitsStore() = limits;
    // A file that passed under other limits (or another check program) is checked again.
    checkedFiles().clear();
}

OpenLimits openLimits() {
    std::lock_guard<std::mutex> lock(limitsMutex());
    return limitsStore();
}

std::string describe(OpenStatus status) {
    switch (status) {
        case OpenStatus::Ok:
            return {};
        case OpenStatus::Unreadable:
            return "The file is not a readable PDF document.";
        case OpenStatus::Locked:
            return "The PDF document is protected by a password.";
        case OpenStatus::TooCostly:
            return "The PDF document is damaged: opening it takes more time or memory than allowed.";
        case OpenStatus::NotChecked:
            return "The PDF document could not be checked: the PDF check program cannot be started.";
    }
    return {};
}

struct Document::Impl {
    QByteArray bytes;
    std::unique_ptr<Poppler::Document> document;
    // Our own drawing of pages, made when first asked for by the thread that asks. It goes
    // before the document, whose library state it uses.
    std::mutex textMutex;
    std::unique_ptr<TextPainter> textPainter;
    std::thread::id textThread;

    // The drawing for the calling thread, with textMutex held: the installed fonts it keeps
    // belong to the thread that took them.
    TextPainter& textPainterHere() {
        if (!textPainter || textThread != std::this_thread::get_id()) {
            textPainter = std::make_unique<TextPainter>(bytes);
            textThread = std::this_thread::get_id();
        }
        return *textPainter;
    }
};

Document::Document(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Document::~Document() = default;

std::unique_ptr<Document> Document::open(const std::uint8_t* data, std::size_t size) {
    OpenStatus status;
    return open(data, size, status);
}

std::unique_ptr<Document> Document::open(const std::uint8_t* data, std::size_t size, OpenStatus& status) {
    status = OpenStatus::Unreadable;
    // Poppler writes its complaints about damaged files to the console; callers learn of a
    // failure from the result instead.
    static const bool quiet = [] {
        Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
        return true;
    }();
    (void)quiet;
    if (!data || size == 0 || size > std::size_t(INT32_MAX)) return nullptr;
    // Files of outside origin are opened here only once the check program opened them within
    // the limits: poppler's repair of a damaged file has no bound of its own.
    const OpenStatus checked = checkOnce(data, size);
    if (checked != OpenStatus::Ok) {
        status = checked;
        return nullptr;
    }
    // Poppler keeps reading from the array for the document's life, so it holds its own copy.
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document) return nullptr;
    if (document->isLocked()) {
        status = OpenStatus::Locked;
        return nullptr;
    }
    status = OpenStatus::Ok;
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    document->setPaperColor(Qt::white);
    auto impl = std::make_unique<Impl>();
    impl->bytes = bytes;
    impl->document = std::move(document);
    return std::unique_ptr<Document>(new Document(std::move(impl)));
}

int Document::pageCount() const {
    return m_impl->document->numPages();
}

bool Document::pageSize(int page, double& widthPoints, double& heightPoints) const {
    if (page < 0 || page >= pageCount()) return false;
    std::unique_ptr<Poppler::Page> p = m_impl->document->page(page);
    if (!p) return false;
    const QSizeF size = p->pageSizeF();
    widthPoints = size.width();
    heightPoints = size.height();
    return true;
}

bool Document::render(int page, double dpi, int width, int height, std::uint8_t* pixels,
                      std::size_t stride) const {
    if (page < 0 || page >= pageCount() || width < 1 || height < 1 || !pixels ||
        stride < std::size_t(width) * 3)
        return false;
    std::unique_ptr<Poppler::Page> p = m_impl->document->page(page);
    if (!p) return false;
    const QImage image = p->renderToImage(dpi, dpi, 0, 0, width, height);
    if (image.isNull() || image.width() < width || image.height() < height) return false;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        std::uint8_t* target = pixels + std::size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            target[3 * x] = std::uint8_t(qBlue(source[x]));
            target[3 * x + 1] = std::uint8_t(qGreen(source[x]));
            target[3 * x + 2] = std::uint8_t(qRed(source[x]));
        }
    }
    return true;
}

namespace {

// A page printed as a picture is rendered at the painter's resolution, at most this many dots
// an inch and pixels.
constexpr double kPictureDpi = 300;
constexpr double kPicturePixels = 16.0 * 1024 * 1024;

// The page as the view renders it, drawn over the rectangle of its size in points at the
// painter's origin.
bool paintPicture(const Document& document, int page, QPainter& painter, const QSizeF& size) {
    const double pointPixels = std::sqrt(std::abs(painter.combinedTransform().determinant()));
    double dpi = std::clamp(72 * pointPixels, 72.0, kPictureDpi);
    dpi = std::min(dpi, 72 * std::sqrt(kPicturePixels / (size.width() * size.height())));
    const int width = std::max(1, int(size.width() * dpi / 72)),
              height = std::max(1, int(size.height() * dpi / 72));
    // render() gives blue, green, red.
    QImage image(width, height, QImage::Format_BGR888);
    if (image.isNull() ||
        !document.render(page, dpi, width, height, image.bits(), std::size_t(image.bytesPerLine())))
        return false;
    painter.drawImage(QRectF(0, 0, size.width(), size.height()), image);
    return true;
}

}  // namespace

bool Document::paint(int page, QPainter& painter, double left, double top, double width,
                     double height) const {
    if (page < 0 || page >= pageCount() || !(width > 0) || !(height > 0)) return false;
    std::unique_ptr<Poppler::Page> p = m_impl->document->page(page);
    if (!p) return false;
    const QSizeF size = p->pageSizeF();
    if (!(size.width() > 0) || !(size.height() > 0)) return false;
    // One unit a point over the rectangle; the words are laid at ten units a point, since a
    // font's pixel size is whole.
    constexpr double kFine = 10.0;
    constexpr double kLargestPixels = 1 << 20;
    painter.save();
    painter.translate(left, top);
    painter.scale(width / size.width(), height / size.height());
    // The words first, in white, under the drawing that covers them: a text layer that does not
    // show, and that lasts through a printer's PostScript, which knows no transparent text.
    painter.save();
    painter.scale(1.0 / kFine, 1.0 / kFine);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Letter by letter: shaped, "fi" becomes one ligature glyph, which the PDF's text gives as
    // one character that a search for the letters does not find and a printer's PostScript
    // (fonts of the Windows-1252 letters) drops.
    font.setStyleStrategy(QFont::PreferNoShaping);
    painter.setPen(QColor(255, 255, 255));
    painter.setBrush(Qt::NoBrush);
    for (const std::unique_ptr<Poppler::TextBox>& box : p->textList()) {
        const QRectF r = box->boundingBox();
        const QString text = withPlainLetters(box->text());
        if (text.isEmpty() || !(r.height() > 0) || !(r.width() > 0)) continue;
        // A word taller than any page (a font of a billion points) is laid at the largest size.
        font.setPixelSize(int(std::clamp(r.height() * kFine * 0.85, 1.0, kLargestPixels)));
        const QFontMetricsF metrics(font, painter.device());
        const double advance = metrics.horizontalAdvance(text);
        painter.save();
        painter.setFont(font);
        painter.translate(r.left() * kFine, r.top() * kFine + metrics.ascent());
        if (advance > 0) painter.scale(r.width() * kFine / advance, 1.0);
        painter.drawText(QPointF(0, 0), text);
        painter.restore();
    }
    painter.restore();
    bool painted = false;
    // Poppler's Qt painter fills stroked letters with their fill colour (outlined text, white,
    // vanishes) and clips nothing with text: a page that strokes or clips with text is drawn by
    // our recording of it, every glyph an outline, or else as the picture the view shows.
    {
        std::lock_guard<std::mutex> lock(m_impl->textMutex);
        TextPainter& own = m_impl->textPainterHere();
        if (own.strokesOrClipsText(page)) {
            painted = own.paint(page, painter, 0, 0, size.width(), size.height(), Glyphs::Outlines) ||
                      paintPicture(*this, page, painter, size);
            painter.restore();
            return painted;
        }
    }
    // The renderer sets the painter's transformation itself: it draws into a recording, which is
    // played through ours (a recording played scales by the device's resolution over its own).
    Poppler::Document& document = *m_impl->document;
    QPicture recording;
    {
        QPainter recorder(&recording);
        document.setRenderBackend(Poppler::Document::QPainterBackend);
        painted = p->renderToPainter(&recorder, 72.0, 72.0, -1, -1, -1, -1);
        document.setRenderBackend(Poppler::Document::SplashBackend);
    }
    if (QPaintDevice* device = painter.device();
        device && device->logicalDpiX() > 0 && device->logicalDpiY() > 0) {
        painter.save();
        painter.scale(double(recording.logicalDpiX()) / device->logicalDpiX(),
                      double(recording.logicalDpiY()) / device->logicalDpiY());
        painter.drawPicture(0, 0, recording);
        painter.restore();
    }
    painter.restore();
    return painted;
}

bool Document::paintAsText(int page, QPainter& painter, double left, double top, double width,
                           double height) const {
    if (page < 0 || page >= pageCount() || !(width > 0) || !(height > 0)) return false;
    std::lock_guard<std::mutex> lock(m_impl->textMutex);
    return m_impl->textPainterHere().paint(page, painter, left, top, width, height);
}

std::vector<Word> Document::words(int page) const {
    std::vector<Word> words;
    if (page < 0 || page >= pageCount()) return words;
    std::unique_ptr<Poppler::Page> p = m_impl->document->page(page);
    if (!p) return words;
    const std::vector<std::unique_ptr<Poppler::TextBox>> boxes = p->textList();
    words.reserve(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Poppler::TextBox& box = *boxes[i];
        Word word;
        word.text = withPlainLetters(box.text()).toStdU16String();
        const QRectF r = box.boundingBox();
        word.left = r.left();
        word.top = r.top();
        word.right = r.right();
        word.bottom = r.bottom();
        word.spaceAfter = box.hasSpaceAfter();
        // The text layer links the words of one line; the last one of a line has no successor.
        word.endsLine = box.nextWord() == nullptr;
        words.push_back(std::move(word));
    }
    return words;
}

std::vector<Link> Document::links(int page) const {
    std::vector<Link> result;
    if (page < 0 || page >= pageCount()) return result;
    std::unique_ptr<Poppler::Page> p = m_impl->document->page(page);
    if (!p) return result;
    const QSizeF size = p->pageSizeF();
    for (const auto& link : p->links()) {
        Link out;
        // Link areas come normalised to the page (0..1), sometimes with top and bottom swapped.
        const QRectF area = link->linkArea().normalized();
        out.left = area.left() * size.width();
        out.right = area.right() * size.width();
        out.top = area.top() * size.height();
        out.bottom = area.bottom() * size.height();
        if (link->linkType() == Poppler::Link::Browse) {
            out.uri = static_cast<const Poppler::LinkBrowse&>(*link).url().toStdString();
        } else if (link->linkType() == Poppler::Link::Goto) {
            const auto& go = static_cast<const Poppler::LinkGoto&>(*link);
            if (go.isExternal()) continue;
            const Poppler::LinkDestination destination = go.destination();
            out.destination = destination.destinationName().toStdString();
            out.targetPage = destination.pageNumber() - 1;
        } else {
            continue;
        }
        result.push_back(std::move(out));
    }
    return result;
}

namespace {

void collectOutline(const QVector<Poppler::OutlineItem>& items, int level, double pageHeight,
                    std::vector<OutlineEntry>& out) {
    for (const Poppler::OutlineItem& item : items) {
        OutlineEntry entry;
        entry.title = item.name().toStdString();
        entry.level = level;
        if (const QSharedPointer<const Poppler::LinkDestination> destination = item.destination()) {
            entry.page = destination->pageNumber() - 1;
            if (destination->isChangeTop()) entry.top = destination->top() * pageHeight;
        }
        out.push_back(std::move(entry));
        if (item.hasChildren()) collectOutline(item.children(), level + 1, pageHeight, out);
    }
}

}  // namespace

std::vector<OutlineEntry> Document::outline() const {
    std::vector<OutlineEntry> result;
    double width = 0, height = 0;
    pageSize(0, width, height);
    collectOutline(m_impl->document->outline(), 0, height, result);
    return result;
}

bool Document::namedDestination(const std::string& name, int& page, double& top) const {
    std::unique_ptr<Poppler::LinkDestination> destination =
        m_impl->document->linkDestination(QString::fromStdString(name));
    if (!destination || destination->pageNumber() < 1 || destination->pageNumber() > pageCount())
        return false;
    page = destination->pageNumber() - 1;
    double width = 0, height = 0;
    pageSize(page, width, height);
    top = destination->isChangeTop() ? destination->top() * height : 0;
    return true;
}

}  // namespace plat::pdf
