#include "platform/ui/print/Printers.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

#include "platform/gfx/PrintBackend.h"
#include "platform/gfx/QtBridge.h"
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

// Pages sent to a CUPS queue through Qt's printer, with the job's settings on it.
class SystemBackend : public gfx::PageBackend {
public:
    explicit SystemBackend(std::string name) : m_name(std::move(name)) {}
    ~SystemBackend() override { abortDoc(); }

    bool startDoc(const gfx::DocInfo& doc, const gfx::JobSettings& settings) override {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setPrinterName(gq::toQString(m_name));
        m_printer->setDocName(gq::toQString(doc.title));
        if (!doc.output.empty()) m_printer->setOutputFileName(gq::toQString(doc.output));
        m_printer->setCopyCount(std::max(1, settings.copies));
        m_printer->setCollateCopies(settings.collate);
        m_printer->setDuplex(settings.duplex == gfx::Duplex::LongEdge    ? QPrinter::DuplexLongSide
                             : settings.duplex == gfx::Duplex::ShortEdge ? QPrinter::DuplexShortSide
                                                                         : QPrinter::DuplexNone);
        m_printer->setFullPage(false);
        m_output = doc.output;
        return m_printer->isValid();
    }
    QPainter* startPage(const gfx::DeviceSpec& device, gfx::Orientation orientation) override {
        // The job's paper is the one its pages were laid out on (the queue's default when the
        // printer was listed), not the printer object's own default, which follows the locale:
        // otherwise a Letter queue is sent A4 sheets.
        const bool landscape = orientation == gfx::Orientation::Landscape;
        const double width = landscape ? device.paper.cy * 72.0 / std::max(1, device.dpiY)
                                       : device.paper.cx * 72.0 / std::max(1, device.dpiX);
        const double height = landscape ? device.paper.cx * 72.0 / std::max(1, device.dpiX)
                                        : device.paper.cy * 72.0 / std::max(1, device.dpiY);
        if (width > 0 && height > 0)
            m_printer->setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point));
        m_printer->setPageOrientation(orientation == gfx::Orientation::Landscape ? QPageLayout::Landscape
                                                                                 : QPageLayout::Portrait);
        if (!m_painter.isActive()) {
            if (!m_painter.begin(m_printer.get())) return nullptr;
        } else if (!m_printer->newPage()) {
            return nullptr;
        }
        return &m_painter;
    }
    bool endPage() override { return true; }
    bool endDoc(std::string& written) override {
        const bool ok = !m_painter.isActive() || m_painter.end();
        m_printer.reset();
        written = m_output;
        return ok;
    }
    void abortDoc() override {
        if (!m_printer) return;
        m_printer->abort();
        if (m_painter.isActive()) m_painter.end();
        m_printer.reset();
    }

private:
    std::string m_name;
    std::string m_output;
    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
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
