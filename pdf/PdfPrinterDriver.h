#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace plat::gfx {
class PrintContext;
}

// The virtual PDF printer's options object: bound to the printer by name, it keeps the
// printer's named print profiles and their options, registers and waits for the printer's
// events, and ends a job with its closing call. Every operation answers a result code: 0 (or
// above) for success, negative for a failure.
class IPdfPrinterOptions {
public:
    virtual ~IPdfPrinterOptions() = default;

    virtual long Initialize(const std::string& printer) = 0;
    virtual long RegisterEvent(const std::string& event) = 0;
    // timedOut comes back true when the registered event did not come within the time
    // (0xFFFFFFFF: no limit).
    virtual long WaitForEvent(std::uint32_t milliseconds, bool& timedOut) = 0;
    // Options of the profile opened for editing.
    virtual long SetOptionText(int option, const std::string& value) = 0;
    virtual long SetOptionNumber(int option, long value) = 0;
    virtual long SetOptionYesNo(int option, bool value) = 0;
    virtual long OpenProfile(const std::string& id) = 0;
    virtual long CloseProfile() = 0;
    // Adds a profile; its id comes back in id (empty with a result of 0: none was added).
    virtual long AddProfile(const std::string& name, int flags, std::string& id) = 0;
    virtual long DeleteProfile(const std::string& id) = 0;
    virtual long GetActiveProfile(std::string& id) = 0;
    virtual long SetActiveProfile(const std::string& id) = 0;
    // Associates the profile opened for editing with a program.
    virtual long AssociateProgram(const std::string& program) = 0;
    // The closing call at the end of a job.
    virtual long EndSession() = 0;
};

// The document properties of the printer: what a device context on it prints at.
struct SPdfDevMode {
    int dpi = 0;
    int paperWidth = 0;  // in device pixels
    int paperHeight = 0;
};

// The virtual PDF printer as the spooler offers it, and the maker of its options objects.
class IPdfPrinterDriver {
public:
    virtual ~IPdfPrinterDriver() = default;

    // A new options object; null with the failure's code in result when none can be made.
    virtual std::unique_ptr<IPdfPrinterOptions> CreateOptions(long& result) = 0;
    // Opens the printer by name; false when it is not this printer.
    virtual bool OpenPrinter(const std::string& name) = 0;
    virtual void ClosePrinter() = 0;
    // The printer's current document properties; negative on failure.
    virtual int GetDocumentProperties(SPdfDevMode& devMode) = 0;
    // A device context printing to the printer with the properties; null on failure.
    virtual std::unique_ptr<plat::gfx::PrintContext> CreateDC(const SPdfDevMode& devMode) = 0;
    // Starts the job of the document name (the file name the active profile writes under);
    // above 0 on success.
    virtual int StartDoc(plat::gfx::PrintContext& dc, const std::string& documentName) = 0;
    // Ends the job: the file is closed and the file-saved event signalled; above 0 on success.
    virtual int EndDoc(plat::gfx::PrintContext& dc) = 0;
};
