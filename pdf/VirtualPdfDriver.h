#pragma once
#include <map>
#include <memory>
#include <string>

#include "pdf/PdfPrinterDriver.h"

// Our own virtual PDF printer: it runs in the process, keeps named print profiles in memory
// (one of them active), and writes each job through a PDF device context into the active
// profile's output folder (option 103) under its file-name pattern (option 104, where "[N]"
// stands for the job's document name), at 600 dpi on Letter. The file-saved event is signalled
// when a job's file has been closed.
class CVirtualPdfDriver : public IPdfPrinterDriver {
public:
    static constexpr int kOptionOutputFolder = 103;
    static constexpr int kOptionFileName = 104;
    static constexpr const char* kDefaultProfileId = "{Default}";

    explicit CVirtualPdfDriver(std::string printerName);
    ~CVirtualPdfDriver() override;

    std::unique_ptr<IPdfPrinterOptions> CreateOptions(long& result) override;
    bool OpenPrinter(const std::string& name) override;
    void ClosePrinter() override;
    int GetDocumentProperties(SPdfDevMode& devMode) override;
    std::unique_ptr<plat::gfx::PrintContext> CreateDC(const SPdfDevMode& devMode) override;
    int StartDoc(plat::gfx::PrintContext& dc, const std::string& documentName) override;
    int EndDoc(plat::gfx::PrintContext& dc) override;

    struct SProfile {
        std::string name;
        std::map<int, std::string> options;  // every kind kept as its text
    };
    const std::map<std::string, SProfile>& Profiles() const { return m_profiles; }
    std::string ActiveProfile() const { return m_active; }
    const std::string& PrinterName() const { return m_printerName; }

private:
    class Options;
    std::string m_printerName;
    std::map<std::string, SProfile> m_profiles;
    std::string m_active = kDefaultProfileId;
    int m_nextId = 1;
    bool m_open = false;
    int m_filesSaved = 0;  // file-saved events signalled so far
};

// The process's virtual PDF printer, under the name the print engine recorded; null until a
// name is recorded.
CVirtualPdfDriver* GetVirtualPdfDriver();
