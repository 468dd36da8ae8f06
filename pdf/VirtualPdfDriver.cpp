/*
 * Keeps print profiles in memory and writes print jobs as PDF files on the caller's thread. The
 * options objects hold no profiles themselves: they change those of the driver, which StartDoc
 * then reads, so the output folder has to be set on a profile and that profile made active before
 * a job starts. The printer must be open before its properties or a device context can be had.
 * EndDoc raises a count of saved files, and a wait succeeds when that count has moved since
 * RegisterEvent, so registration has to come before the job ends.
 */
#include "pdf/VirtualPdfDriver.h"

#include <cstdint>
#include <utility>

#include "platform/gfx/PrintContext.h"
#include "platform/ui/print/Printers.h"

namespace gfx = plat::gfx;

namespace {

constexpr long kFailed = -2147467259;  // the system's unspecified failure
constexpr int kDpi = 600;

}  // namespace

// One options object: bound to the driver once initialised with its printer's name.
class CVirtualPdfDriver::Options : public IPdfPrinterOptions {
public:
    // Holds a reference, so the driver must outlive its options objects.
    explicit Options(CVirtualPdfDriver& driver) : m_driver(driver) {}

    // The options object belongs to this driver whatever printer it is told: a printer that is
    // not this one fails when the spooler opens it.
    long Initialize(const std::string&) override {
        m_bound = true;
        return 0;
    }
    long RegisterEvent(const std::string&) override {
        if (!m_bound) return kFailed;
        // Remembering the count keeps files saved earlier from satisfying the wait: registered at
        // 4, the event has come once the count is 5.
        m_savedAtRegistration = m_driver.m_filesSaved;
        m_registered = true;
        return 0;
    }
    long WaitForEvent(std::uint32_t, bool& timedOut) override {
        // The driver runs on the caller's thread: a job's file is closed before anyone waits,
        // so an event that has not come by now will not come at all.
        timedOut = !m_registered || m_driver.m_filesSaved == m_savedAtRegistration;
        return m_bound ? 0 : kFailed;
    }
    long SetOptionText(int option, const std::string& value) override { return set(option, value); }
    long SetOptionNumber(int option, long value) override { return set(option, std::to_string(value)); }
    long SetOptionYesNo(int option, bool value) override { return set(option, value ? "1" : "0"); }
    long OpenProfile(const std::string& id) override {
        if (!m_bound || !m_driver.m_profiles.count(id)) return kFailed;
        m_editing = id;
        return 0;
    }
    long CloseProfile() override {
        m_editing.clear();
        return 0;
    }
    long AddProfile(const std::string& name, int, std::string& id) override {
        if (!m_bound) return kFailed;
        // The counter belongs to the driver and never goes back, so ids such as "{P1}" and "{P2}"
        // stay distinct across options objects and after deletions, even for profiles of the same
        // name.
        id = "{P" + std::to_string(m_driver.m_nextId++) + "}";
        m_driver.m_profiles[id] = SProfile{name, {}};
        return 0;
    }
    long DeleteProfile(const std::string& id) override {
        // The default profile cannot be deleted, which leaves a profile to fall back on when the
        // active one goes. The erase comes last in the test, so a refused call removes nothing.
        if (!m_bound || id == kDefaultProfileId || !m_driver.m_profiles.erase(id)) return kFailed;
        if (m_driver.m_active == id) m_driver.m_active = kDefaultProfileId;
        return 0;
    }
    long GetActiveProfile(std::string& id) override {
        if (!m_bound) return kFailed;
        id = m_driver.m_active;
        return 0;
    }
    long SetActiveProfile(const std::string& id) override {
        if (!m_bound || !m_driver.m_profiles.count(id)) return kFailed;
        m_driver.m_active = id;
        return 0;
    }
    long AssociateProgram(const std::string&) override { return m_editing.empty() ? kFailed : 0; }
    long EndSession() override {
        m_registered = false;
        return 0;
    }

private:
    long set(int option, std::string value) {
        // After CloseProfile the id is empty and matches no profile, so setting an option then
        // fails.
        const auto it = m_driver.m_profiles.find(m_editing);
        if (it == m_driver.m_profiles.end()) return kFailed;
        it->second.options[option] = std::move(value);
        return 0;
    }

    CVirtualPdfDriver& m_driver;
    bool m_bound = false;
    bool m_registered = false;
    int m_savedAtRegistration = 0;
    std::string m_editing;
};

CVirtualPdfDriver::CVirtualPdfDriver(std::string printerName) : m_printerName(std::move(printerName)) {
    m_profiles[kDefaultProfileId] = SProfile{"Default Profile", {}};
}

CVirtualPdfDriver::~CVirtualPdfDriver() = default;

std::unique_ptr<IPdfPrinterOptions> CVirtualPdfDriver::CreateOptions(long& result) {
    result = 0;
    return std::make_unique<Options>(*this);
}

bool CVirtualPdfDriver::OpenPrinter(const std::string& name) {
    m_open = name == m_printerName;
    return m_open;
}

void CVirtualPdfDriver::ClosePrinter() {
    m_open = false;
}

int CVirtualPdfDriver::GetDocumentProperties(SPdfDevMode& devMode) {
    if (!m_open) return -1;
    devMode.dpi = kDpi;
    // Letter is 8.5 by 11 inches; multiplying before dividing keeps the half inch in whole
    // numbers: 85 * 600 / 10 = 5100 wide, 6600 high.
    devMode.paperWidth = 85 * kDpi / 10;
    devMode.paperHeight = 11 * kDpi;
    return 1;
}

std::unique_ptr<gfx::PrintContext> CVirtualPdfDriver::CreateDC(const SPdfDevMode& devMode) {
    if (!m_open || devMode.dpi <= 0) return nullptr;
    gfx::DeviceSpec device;
    device.dpiX = device.dpiY = devMode.dpi;
    device.paper = device.printable = gfx::Size{devMode.paperWidth, devMode.paperHeight};
    return gfx::PrintContext::forPdf(device, gfx::JobSettings{});
}

int CVirtualPdfDriver::StartDoc(gfx::PrintContext& dc, const std::string& documentName) {
    // The active id always names a stored profile, so this lookup adds none.
    const SProfile& profile = m_profiles[m_active];
    const auto folder = profile.options.find(kOptionOutputFolder);
    if (folder == profile.options.end() || folder->second.empty()) return 0;
    const auto pattern = profile.options.find(kOptionFileName);
    std::string name = pattern == profile.options.end() ? "[N]" : pattern->second;
    // The search goes on behind the inserted name, so a document name that itself contains "[N]"
    // is not expanded again. The pattern "[N]-[N].pdf" with the name "a" gives "a-a.pdf".
    for (std::size_t at = name.find("[N]"); at != std::string::npos;
         at = name.find("[N]", at + documentName.size()))
        name.replace(at, 3, documentName);
    std::string path = folder->second;
    if (path.back() != '/') path += '/';
    return dc.startDoc(gfx::DocInfo{documentName, path + name}) ? 1 : 0;
}

int CVirtualPdfDriver::EndDoc(gfx::PrintContext& dc) {
    if (!dc.endDoc()) return 0;
    // Counted after the file has closed without failure; a job whose endDoc fails leaves a waiting
    // caller with a time-out.
    ++m_filesSaved;
    return 1;
}

CVirtualPdfDriver* GetVirtualPdfDriver() {
    static std::unique_ptr<CVirtualPdfDriver> driver;
    const std::string name = plat::ui::print::pdfPrinterName();
    if (name.empty()) return nullptr;
    // A changed name replaces the driver, which ends the old one with its profiles and makes
    // pointers handed out earlier invalid.
    if (!driver || driver->PrinterName() != name) driver = std::make_unique<CVirtualPdfDriver>(name);
    return driver.get();
}
