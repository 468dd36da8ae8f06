#include "platform/gfx/PrintContext.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <mutex>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/gfx/PrintBackend.h"
#include "platform/gfx/QtBridge.h"

namespace plat::gfx {

namespace {

void setResolution(QImage& image, int dpiX, int dpiY) {
    image.setDotsPerMeterX(static_cast<int>(dpiX / 0.0254 + 0.5));
    image.setDotsPerMeterY(static_cast<int>(dpiY / 0.0254 + 0.5));
}

// Each page a white image of the printable area at the device's resolution.
class ImageBackend : public PageBackend {
public:
    explicit ImageBackend(std::shared_ptr<ImageJobLog> log) : m_log(std::move(log)) {}
    ~ImageBackend() override {
        if (m_painter.isActive()) m_painter.end();
    }

    bool startDoc(const DocInfo& doc, const JobSettings& settings) override {
        ImageJob job;
        job.title = doc.title;
        job.output = doc.output;
        job.settings = settings;
        m_log->jobs.push_back(std::move(job));
        m_job = m_log->jobs.size() - 1;
        return true;
    }
    QPainter* startPage(const DeviceSpec& device, Orientation) override {
        m_page = QImage(device.printable.cx, device.printable.cy, QImage::Format_ARGB32_Premultiplied);
        if (m_page.isNull()) return nullptr;
        setResolution(m_page, device.dpiX, device.dpiY);
        m_page.fill(Qt::white);
        if (!m_painter.begin(&m_page)) return nullptr;
        return &m_painter;
    }
    bool endPage() override {
        m_painter.end();
        Image page;
        page.impl().image = std::exchange(m_page, QImage());
        m_log->jobs[m_job].pages.push_back(std::move(page));
        return true;
    }
    bool endDoc(std::string& written) override {
        m_log->jobs[m_job].ended = true;
        written = m_log->jobs[m_job].output;
        return true;
    }
    void abortDoc() override {
        if (m_painter.isActive()) m_painter.end();
        m_log->jobs[m_job].aborted = true;
    }

private:
    std::shared_ptr<ImageJobLog> m_log;
    std::size_t m_job = 0;
    QImage m_page;
    QPainter m_painter;
};

// Qt's PDF writer compresses every finished page through two 16 MiB buffers. With the
// allocator's default settings the heap gives that memory back to the system after each page
// and takes it again for the next: page faults and copies that cost more than the drawing
// (printing 2,000 pages took about twice as long). While a PDF document is being written the
// buffers come from the heap, which keeps them and grows in large steps; the defaults come back
// when the last open document ends.
class HeapPadWhileWriting {
public:
    HeapPadWhileWriting() { adjust(+1); }
    ~HeapPadWhileWriting() { adjust(-1); }
    HeapPadWhileWriting(const HeapPadWhileWriting&) = delete;
    HeapPadWhileWriting& operator=(const HeapPadWhileWriting&) = delete;

private:
    static void adjust(int by) {
#if defined(__GLIBC__)
        static std::mutex mutex;
        static int writers = 0;
        const std::lock_guard<std::mutex> lock(mutex);
        writers += by;
        if (by > 0 && writers == 1) {
            mallopt(M_MMAP_THRESHOLD, 32 << 20);   // the buffers come from the heap
            mallopt(M_TRIM_THRESHOLD, 128 << 20);  // and are not given back between pages
            mallopt(M_TOP_PAD, 64 << 20);          // the heap grows in large steps
        }
        if (by < 0 && writers == 0) {  // the allocator's documented defaults
            mallopt(M_MMAP_THRESHOLD, 128 << 10);
            mallopt(M_TRIM_THRESHOLD, 128 << 10);
            mallopt(M_TOP_PAD, 128 << 10);
        }
#else
        (void)by;
#endif
    }
};

// Pages written through Qt's PDF writer to the document's output path.
class PdfBackend : public PageBackend {
public:
    ~PdfBackend() override { abortDoc(); }

    bool startDoc(const DocInfo& doc, const JobSettings&) override {
        if (doc.output.empty()) return false;
        m_path = qt::toQString(doc.output);
        // The writer opens its file only with the first page: find out now whether it can.
        QFile probe(m_path);
        if (!probe.open(QIODevice::WriteOnly)) return false;
        probe.close();
        m_writer = std::make_unique<QPdfWriter>(m_path);
        m_heapPad = std::make_unique<HeapPadWhileWriting>();
        m_writer->setTitle(qt::toQString(doc.title));
        m_writer->setCreator(QStringLiteral("Tessaly"));
        return true;
    }
    QPainter* startPage(const DeviceSpec& device, Orientation orientation) override {
        m_writer->setResolution(device.dpiX);
        // The device is already turned: give the writer its portrait size and the orientation.
        const DeviceSpec portrait = device.turned(orientation);
        const QSizeF points(portrait.paper.cx * 72.0 / portrait.dpiX,
                            portrait.paper.cy * 72.0 / portrait.dpiY);
        const QPageLayout layout(
            QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
            orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
            QMarginsF(0, 0, 0, 0));
        m_writer->setPageLayout(layout);
        if (!m_painter.isActive()) {
            if (!m_painter.begin(m_writer.get())) return nullptr;
        } else if (!m_writer->newPage()) {
            return nullptr;
        }
        return &m_painter;
    }
    bool endPage() override { return true; }
    bool endDoc(std::string& written) override {
        const bool ok = !m_painter.isActive() || m_painter.end();
        m_writer.reset();
        m_heapPad.reset();
        if (ok) written = qt::fromQString(m_path);
        return ok;
    }
    void abortDoc() override {
        if (!m_writer) return;
        if (m_painter.isActive()) m_painter.end();
        m_writer.reset();
        m_heapPad.reset();
        QFile::remove(m_path);  // an aborted document leaves no half-written file
    }

private:
    QString m_path;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<HeapPadWhileWriting> m_heapPad;
    QPainter m_painter;
};

}  // namespace

PrintContext::PrintContext(DC&& information, DeviceSpec device, JobSettings settings,
                           std::unique_ptr<PageBackend> backend)
    : DC(std::move(information)),
      m_device(std::move(device)),
      m_settings(settings),
      m_backend(std::move(backend)),
      m_nextOrientation(settings.orientation) {
    qt::setDevice(*this, m_device.turned(m_nextOrientation));
}

PrintContext::PrintContext(PrintContext&&) noexcept = default;

PrintContext::~PrintContext() {
    if (m_inDoc) abortDoc();
}

std::unique_ptr<PrintContext> qt::makePrintContext(const DeviceSpec& device, const JobSettings& settings,
                                                   std::unique_ptr<PageBackend> backend) {
    return std::make_unique<PrintContext>(DC::information(device), device, settings, std::move(backend));
}

std::unique_ptr<PageBackend> qt::makePdfBackend() {
    return std::make_unique<PdfBackend>();
}

std::unique_ptr<PageBackend> qt::makeImageBackend(std::shared_ptr<ImageJobLog> log) {
    return std::make_unique<ImageBackend>(std::move(log));
}

std::unique_ptr<PrintContext> PrintContext::forImages(const DeviceSpec& device, const JobSettings& settings,
                                                      std::shared_ptr<ImageJobLog> log) {
    return qt::makePrintContext(device, settings, std::make_unique<ImageBackend>(std::move(log)));
}

std::unique_ptr<PrintContext> PrintContext::forPdf(const DeviceSpec& device, const JobSettings& settings) {
    DeviceSpec sheet = device;
    sheet.offset = Point{};
    sheet.printable = sheet.paper;
    return qt::makePrintContext(sheet, settings, std::make_unique<PdfBackend>());
}

bool PrintContext::startDoc(const DocInfo& doc) {
    if (m_inDoc || !m_backend->startDoc(doc, m_settings)) return false;
    m_inDoc = true;
    m_written.clear();
    return true;
}

bool PrintContext::startPage() {
    if (!m_inDoc || m_inPage) return false;
    const DeviceSpec turned = m_device.turned(m_nextOrientation);
    QPainter* painter = m_backend->startPage(turned, m_nextOrientation);
    if (painter == nullptr) return false;
    qt::setDevice(*this, turned);
    qt::attachPainter(*this, *painter);
    m_inPage = true;
    return true;
}

void PrintContext::measureBetweenPages() {
    qt::attachMeasuring(*this);
    m_inPage = false;
}

bool PrintContext::endPage() {
    if (!m_inPage) return false;
    // The painter ends with the page: stop drawing through it first.
    measureBetweenPages();
    return m_backend->endPage();
}

bool PrintContext::endDoc() {
    if (!m_inDoc) return false;
    bool ok = true;
    if (m_inPage) ok = endPage();
    m_inDoc = false;
    std::string written;
    ok = m_backend->endDoc(written) && ok;
    m_note = m_backend->jobNote();
    if (ok) m_written = std::move(written);
    return ok;
}

void PrintContext::abortDoc() {
    if (!m_inDoc) return;
    if (m_inPage) measureBetweenPages();
    m_inDoc = false;
    m_backend->abortDoc();
}

void PrintContext::setNextOrientation(Orientation orientation) {
    m_nextOrientation = orientation;
    if (!m_inPage) qt::setDevice(*this, m_device.turned(orientation));
}

}  // namespace plat::gfx
