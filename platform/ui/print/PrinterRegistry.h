#pragma once
// For the print folder's .cpp files only: the process's printer state behind Printers.h.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/print/Printers.h"

namespace plat::ui::print {

struct PrinterRegistry {
    bool defaultKnown = false;  // the default has been read from CUPS or set
    std::string defaultName;
    std::string pdfName;
    std::string remembered;
    std::map<std::string, PrinterSettings> settings;
    std::optional<std::vector<PrinterInfo>> systemPrinters;  // the CUPS queues, once asked
    int systemAsks = 0;                                      // how often the print system was asked
    // Tests: the image printers that stand in for the machine's queues, and their jobs.
    bool testMode = false;
    std::vector<PrinterInfo> testPrinters;
    std::map<std::string, std::shared_ptr<gfx::ImageJobLog>> logs;
};

PrinterRegistry& registry();

}  // namespace plat::ui::print
