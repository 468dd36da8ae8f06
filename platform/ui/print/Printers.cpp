#include "platform/ui/print/Printers.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/PrintBackend.h"
#include "platform/gfx/QtBridge.h"
#include "platform/proc/Process.h"
#include "platform/sys/TempFolders.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/print/PrinterRegistry.h"

namespace plat::ui::print {

namespace gq = gfx::qt;

PrinterRegistry& registry() {
    static PrinterRegistry instance;
    return instance;
}

namespace {

// The PDF printer's pages: US Letter at 600 dpi, portrait, printable to the edges; it makes no
// copies, collation or duplex of its own.
PrinterInfo pdfPrinter(const std::string& name) {
    PrinterInfo info;
    info.name = name;
    info.kind = PrinterKind::Pdf;
    info.status = "Ready";
    info.type = "PDF writer";
    info.where = "PDF file";
    info.device.dpiX = info.device.dpiY = 600;
    info.device.paper = info.device.printable = gfx::Size{5100, 6600};
    return info;
}

PrinterInfo systemPrinter(const QPrinterInfo& queue) {
    PrinterInfo info;
    info.name = gq::fromQString(queue.printerName());
    info.kind = PrinterKind::System;
    switch (queue.state()) {
        case QPrinter::Idle:
            info.status = "Ready";
            break;
        case QPrinter::Active:
            info.status = "Printing";
            break;
        case QPrinter::Aborted:
            info.status = "Aborted";
            break;
        case QPrinter::Error:
            info.status = "Error";
            break;
    }
    info.type = gq::fromQString(queue.makeAndModel());
    info.where = gq::fromQString(queue.location());
    info.comment = gq::fromQString(queue.description());
    info.canDuplex = queue.supportedDuplexModes().size() > 1;
    // CUPS makes copies and collates them on every queue.
    info.canCopies = true;
    info.canCollate = true;
    QPrinter printer(queue, QPrinter::HighResolution);
    // Pages are laid out on the queue's own default paper; the printer object starts with the
    // locale's.
    if (const QPageSize paper = queue.defaultPageSize(); paper.isValid()) printer.setPageSize(paper);
    info.defaultOrientation = printer.pageLayout().orientation() == QPageLayout::Landscape
                                  ? gfx::Orientation::Landscape
                                  : gfx::Orientation::Portrait;
    printer.setPageOrientation(QPageLayout::Portrait);
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    info.device.dpiX = info.device.dpiY = printer.resolution();
    info.device.paper = gfx::Size{paper.width(), paper.height()};
    info.device.offset = gfx::Point{page.left() - paper.left(), page.top() - paper.top()};
    info.device.printable = gfx::Size{page.width(), page.height()};
    return info;
}

// Pages sent to a CUPS queue: written as a PDF of the queue's paper (the painter's origin at the
// printable area's corner, as on the printer), made PostScript by poppler's cairo writer when it
// is installed, and handed to the queue with lp and the job's settings. Qt's own printer road
// sends a PDF whose fonts a queue's conversion to PostScript turns into Type 3 shapes without
// text; cairo's PostScript carries TrueType fonts whose glyphs keep their names, and with them
// their text, through the queue (a PDF queue's file included).
class SystemBackend : public gfx::PageBackend {
public:
    explicit SystemBackend(std::string name) : m_name(std::move(name)) {}
    ~SystemBackend() override { abortDoc(); }

    bool startDoc(const gfx::DocInfo& doc, const gfx::JobSettings& settings) override {
        // The job's pages are spooled where only this process keeps its temporary files.
        const std::string temp = plat::sys::processTempFolder();
        if (temp.empty()) return false;
        m_folder = std::make_unique<QTemporaryDir>(QString::fromStdString(temp + "spool-XXXXXX"));
        if (!m_folder->isValid()) {
            m_folder.reset();
            return false;
        }
        m_pages = m_folder->filePath(QStringLiteral("pages.pdf"));
        m_title = doc.title;
        m_output = doc.output;
        m_settings = settings;
        m_writer = std::make_unique<QPdfWriter>(m_pages);
        m_writer->setTitle(gq::toQString(doc.title));
        m_writer->setCreator(QStringLiteral("Tessaly"));
        return true;
    }
    QPainter* startPage(const gfx::DeviceSpec& device, gfx::Orientation orientation) override {
        if (!m_writer) return nullptr;
        // The device is already turned: the writer gets its portrait paper, the orientation and
        // the unprintable margins of the turned sheet.
        const gfx::DeviceSpec portrait = device.turned(orientation);
        const double pointsX = 72.0 / std::max(1, device.dpiX);
        const double pointsY = 72.0 / std::max(1, device.dpiY);
        const QMarginsF margins(
            device.offset.x * pointsX, device.offset.y * pointsY,
            std::max(0, device.paper.cx - device.offset.x - device.printable.cx) * pointsX,
            std::max(0, device.paper.cy - device.offset.y - device.printable.cy) * pointsY);
        m_writer->setResolution(device.dpiX);
        const QPageLayout layout(
            QPageSize(QSizeF(portrait.paper.cx * 72.0 / std::max(1, portrait.dpiX),
                             portrait.paper.cy * 72.0 / std::max(1, portrait.dpiY)),
                      QPageSize::Point, QString(), QPageSize::ExactMatch),
            orientation == gfx::Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
            margins, QPageLayout::Point, QMarginsF(0, 0, 0, 0));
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
        m_note.clear();
        if (!m_writer) return false;
        bool ok = !m_painter.isActive() || m_painter.end();
        m_writer.reset();
        if (ok && !m_output.empty()) {
            // Printed to a file: the PDF is the file.
            const QString target = gq::toQString(m_output);
            QFile::remove(target);
            ok = QFile::copy(m_pages, target);
            if (ok) written = m_output;
        } else if (ok) {
            ok = submit(postscript());
        }
        m_folder.reset();
        return ok;
    }
    void abortDoc() override {
        if (m_painter.isActive()) m_painter.end();
        m_writer.reset();
        m_folder.reset();
    }
    std::string jobNote() const override { return m_note; }

private:
    // The pages as PostScript from poppler's cairo writer, or the PDF when that is not installed
    // or fails; a failure is noted with the converter's own words, for the job's log.
    QString postscript() {
        const QString converter = QStandardPaths::findExecutable(QStringLiteral("pdftocairo"));
        if (converter.isEmpty()) return m_pages;
        const QString out = m_folder->filePath(QStringLiteral("job.ps"));
        proc::RunOptions options;
        options.seconds = 300;
        options.start.newGroup = true;
        options.logFile = m_folder->filePath(QStringLiteral("convert.log")).toStdString();
        std::uint32_t code = 1;
        const proc::RunEnd end = proc::runLimited(
            converter.toStdString(), {"-ps", "-origpagesizes", m_pages.toStdString(), out.toStdString()},
            options, code);
        if (end == proc::RunEnd::Exited && code == 0 && QFileInfo(out).size() > 0) return out;
        std::string why = end == proc::RunEnd::NotStarted ? "did not start"
                          : end == proc::RunEnd::TimedOut ? "did not finish in time"
                          : code != 0                     ? "ended with code " + std::to_string(code)
                                                          : "wrote no pages";
        QFile log(QString::fromStdString(options.logFile));
        if (log.open(QIODevice::ReadOnly)) {
            // The converter's last words, on one line.
            if (log.size() > 4096) log.seek(log.size() - 4096);
            QByteArray said = log.readAll().trimmed();
            said.replace('\r', ' ').replace('\n', ' ');
            if (!said.isEmpty()) why += ": " + said.toStdString();
        }
        m_note = "The PostScript of the job could not be made (" + converter.toStdString() + " " + why +
                 "); the queue got the PDF, whose text it may print as shapes.";
        return m_pages;
    }
    // Hands the file to the queue; false when lp is missing or refuses it.
    bool submit(const QString& job) const {
        const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
        if (lp.isEmpty()) return false;
        std::vector<std::string> arguments = {"-d", gq::toQString(m_name).toStdString(),
                                              "-t", gq::toQString(m_title).toStdString(),
                                              "-n", std::to_string(std::max(1, m_settings.copies))};
        if (m_settings.collate) arguments.insert(arguments.end(), {"-o", "collate=true"});
        arguments.insert(arguments.end(),
                         {"-o", m_settings.duplex == gfx::Duplex::LongEdge    ? "sides=two-sided-long-edge"
                                : m_settings.duplex == gfx::Duplex::ShortEdge ? "sides=two-sided-short-edge"
                                                                              : "sides=one-sided"});
        arguments.push_back("--");
        arguments.push_back(job.toStdString());
        proc::RunOptions options;
        options.seconds = 120;
        options.start.newGroup = true;
        options.logFile = m_folder->filePath(QStringLiteral("lp.log")).toStdString();
        std::uint32_t code = 1;
        return proc::runLimited(lp.toStdString(), arguments, options, code) == proc::RunEnd::Exited &&
               code == 0;
    }

    std::string m_name;
    std::string m_title;
    std::string m_output;
    gfx::JobSettings m_settings;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_pages;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    std::string m_note;
};

// The PDF writer, asking for the file in the "Save As PDF" dialog when the document names none.
class PdfPrinterBackend : public gfx::PageBackend {
public:
    bool startDoc(const gfx::DocInfo& doc, const gfx::JobSettings& settings) override {
        gfx::DocInfo named = doc;
        if (named.output.empty()) {
            FileDialog save(false, "pdf", "", ofn::kOverwritePrompt | ofn::kHideReadOnly,
                            "PDF Files (*.pdf)|*.pdf||", nullptr);
            save.setTitle("Save As PDF");
            if (save.doModal() != IDOK) return false;
            named.output = save.pathName();
        }
        return m_pdf->startDoc(named, settings);
    }
    QPainter* startPage(const gfx::DeviceSpec& device, gfx::Orientation orientation) override {
        return m_pdf->startPage(device, orientation);
    }
    bool endPage() override { return m_pdf->endPage(); }
    bool endDoc(std::string& written) override { return m_pdf->endDoc(written); }
    void abortDoc() override { m_pdf->abortDoc(); }

private:
    std::unique_ptr<gfx::PageBackend> m_pdf = gq::makePdfBackend();
};

gfx::JobSettings jobSettings(const PrinterInfo& printer, const PrinterSettings& settings) {
    gfx::JobSettings job;
    // Copies and collation go to the printer only when it makes them; otherwise the program
    // sends its own copies.
    job.copies = printer.canCopies ? std::max(1, settings.copies) : 1;
    job.collate = printer.canCollate && job.copies > 1 && settings.collate;
    job.duplex = printer.canDuplex ? settings.duplex : gfx::Duplex::None;
    job.orientation = settings.orientation;
    return job;
}

}  // namespace

std::vector<PrinterInfo> printers() {
    PrinterRegistry& r = registry();
    std::vector<PrinterInfo> list;
    if (r.testMode) {
        list = r.testPrinters;
    } else {
        // The print system is asked for its queues once, and again only after refreshPrinters
        // (the print dialog calls it on opening): every lookup reads the list.
        if (!r.systemPrinters) {
            std::vector<PrinterInfo> queues;
            for (const QPrinterInfo& queue : QPrinterInfo::availablePrinters())
                queues.push_back(systemPrinter(queue));
            r.systemPrinters = std::move(queues);
            ++r.systemAsks;
        }
        list = *r.systemPrinters;
    }
    if (!r.pdfName.empty()) list.push_back(pdfPrinter(r.pdfName));
    return list;
}

void refreshPrinters() {
    registry().systemPrinters.reset();
}

std::optional<PrinterInfo> findPrinter(const std::string& name) {
    if (name.empty()) return std::nullopt;
    for (PrinterInfo& info : printers()) {
        if (info.name == name) return std::move(info);
    }
    return std::nullopt;
}

std::string defaultPrinter() {
    PrinterRegistry& r = registry();
    if (!r.defaultKnown) {
        r.defaultKnown = true;
        r.defaultName = r.testMode ? std::string() : gq::fromQString(QPrinterInfo::defaultPrinterName());
    }
    // Without a default of its own the process takes the virtual PDF printer once recorded: the
    // only installed printer is the default, so a desktop without printers still previews and
    // saves PDF.
    return r.defaultName.empty() ? r.pdfName : r.defaultName;
}

void setDefaultPrinter(const std::string& name) {
    registry().defaultKnown = true;
    registry().defaultName = name;
}

bool recordPdfPrinterName(const std::string& name) {
    if (!registry().pdfName.empty() || name.empty()) return false;
    registry().pdfName = name;
    return true;
}

std::string pdfPrinterName() {
    return registry().pdfName;
}

std::string rememberedPrinter() {
    return registry().remembered;
}

void rememberPrinter(const std::string& name) {
    registry().remembered = name;
}

PrinterSettings printerSettings(const std::string& name) {
    const auto kept = registry().settings.find(name);
    if (kept != registry().settings.end()) return kept->second;
    PrinterSettings defaults;
    if (const auto info = findPrinter(name)) defaults.orientation = info->defaultOrientation;
    return defaults;
}

void keepPrinterSettings(const std::string& name, const PrinterSettings& settings) {
    registry().settings[name] = settings;
}

std::unique_ptr<gfx::DC> createInformationContext(const std::string& name) {
    const auto info = findPrinter(name);
    if (!info) return nullptr;
    return std::make_unique<gfx::DC>(gfx::DC::information(info->device));
}

std::unique_ptr<gfx::PrintContext> createPrinterContext(const std::string& name,
                                                        const PrinterSettings& settings) {
    const auto info = findPrinter(name);
    if (!info) return nullptr;
    const gfx::JobSettings job = jobSettings(*info, settings);
    switch (info->kind) {
        case PrinterKind::Pdf: {
            gfx::DeviceSpec sheet = info->device;
            sheet.offset = gfx::Point{};
            sheet.printable = sheet.paper;
            return gq::makePrintContext(sheet, job, std::make_unique<PdfPrinterBackend>());
        }
        case PrinterKind::Image:
            return gq::makePrintContext(info->device, job, gq::makeImageBackend(registry().logs[name]));
        case PrinterKind::System:
            break;
    }
    return gq::makePrintContext(info->device, job, std::make_unique<SystemBackend>(name));
}

}  // namespace plat::ui::print
