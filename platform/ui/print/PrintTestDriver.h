#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/PrintContext.h"
#include "platform/ui/print/Printers.h"

namespace plat::ui::print {

// For tests: while it lives, the printers are the image printers it installs (plus the PDF
// printer once a test records it); the machine's CUPS queues are hidden, the process starts with
// no default printer and no remembered choices, and all of it is forgotten when the driver goes.
class PrintTestDriver {
public:
    PrintTestDriver();
    ~PrintTestDriver();
    PrintTestDriver(const PrintTestDriver&) = delete;
    PrintTestDriver& operator=(const PrintTestDriver&) = delete;

    // Installs an image printer (its kind is set to Image); its jobs go to the returned log.
    std::shared_ptr<gfx::ImageJobLog> addImagePrinter(PrinterInfo printer);
    // The jobs a printer installed here received.
    std::shared_ptr<gfx::ImageJobLog> jobsOf(const std::string& name) const;
};

}  // namespace plat::ui::print
