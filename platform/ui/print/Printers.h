#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/gfx/PrintContext.h"

// The printers of the process: CUPS queues, the virtual PDF printer and, in tests, image
// printers. The default printer and each printer's settings belong to the process; nothing here
// writes the user's CUPS settings.
namespace plat::ui::print {

enum class PrinterKind { System, Pdf, Image };

struct PrinterInfo {
    std::string name;
    PrinterKind kind = PrinterKind::System;
    std::string status;  // the texts the print dialog shows for the printer
    std::string type;
    std::string where;
    std::string comment;
    // What the printer makes itself; the program makes the rest (its own copies, collation).
    bool canDuplex = false;
    bool canCopies = false;
    bool canCollate = false;
    gfx::Orientation defaultOrientation = gfx::Orientation::Portrait;
    gfx::DeviceSpec device;  // resolution, sheet and printable area for portrait pages
};

// The choices the print dialog keeps for a printer from one run to the next.
struct PrinterSettings {
    gfx::Duplex duplex = gfx::Duplex::None;
    int copies = 1;
    bool collate = false;
    gfx::Orientation orientation = gfx::Orientation::Portrait;
};

std::vector<PrinterInfo> printers();
// Asks CUPS for its queues again the next time the list is read (the print dialog does on opening).
void refreshPrinters();
std::optional<PrinterInfo> findPrinter(const std::string& name);

// The process's default printer: the CUPS default when the process first asks (or the one set),
// else the virtual PDF printer once recorded; empty when there is neither.
std::string defaultPrinter();
// Changes the default for this process only; an empty name leaves the process with the PDF
// printer, when recorded, or none.
void setDefaultPrinter(const std::string& name);

// Records the virtual PDF printer's name once; true when this call recorded it.
bool recordPdfPrinterName(const std::string& name);
std::string pdfPrinterName();  // empty until recorded

// The printer the last print dialog chose (empty before one did).
std::string rememberedPrinter();
void rememberPrinter(const std::string& name);

// A printer's settings for this process: its defaults until a dialog keeps others.
PrinterSettings printerSettings(const std::string& name);
void keepPrinterSettings(const std::string& name, const PrinterSettings& settings);

// An information context on the printer: it measures in the printer's units; null when there is
// no such printer.
std::unique_ptr<gfx::DC> createInformationContext(const std::string& name);
// A context that prints to the printer with the settings applied (copies and collation only
// when the printer makes them, duplex, the first page's orientation); null when there is no
// such printer. The PDF printer asks for its file in a "Save As PDF" dialog when a document
// starts without an output path.
std::unique_ptr<gfx::PrintContext> createPrinterContext(const std::string& name,
                                                        const PrinterSettings& settings);

}  // namespace plat::ui::print
