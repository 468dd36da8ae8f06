/*
 * Swaps the process-wide printer state for an empty test registry and resets it again on
 * destruction.
 */
#include "platform/ui/print/PrintTestDriver.h"

#include "platform/ui/print/PrinterRegistry.h"

namespace plat::ui::print {

PrintTestDriver::PrintTestDriver() {
    PrinterRegistry& r = registry();
    r = PrinterRegistry{};
    r.testMode = true;
    r.defaultKnown = true;  // no default until a test sets one
}

PrintTestDriver::~PrintTestDriver() {
    registry() = PrinterRegistry{};
}

std::shared_ptr<gfx::ImageJobLog> PrintTestDriver::addImagePrinter(PrinterInfo printer) {
    printer.kind = PrinterKind::Image;
    auto log = std::make_shared<gfx::ImageJobLog>();
    // The log is keyed by the name createPrinterContext() looks up, and is stored before the move
    // below empties the name; adding the same name again replaces the log.
    registry().logs[printer.name] = log;
    registry().testPrinters.push_back(std::move(printer));
    return log;
}

std::shared_ptr<gfx::ImageJobLog> PrintTestDriver::jobsOf(const std::string& name) const {
    const auto found = registry().logs.find(name);
    return found == registry().logs.end() ? nullptr : found->second;
}

}  // namespace plat::ui::print
