#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/PrintContext.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/print/Printers.h"

namespace plat::ui::print {

// Flags of a print request, with the system's values.
namespace pd {
constexpr unsigned kAllPages = 0x0;
constexpr unsigned kSelection = 0x1;
constexpr unsigned kPageNums = 0x2;
constexpr unsigned kNoSelection = 0x4;
constexpr unsigned kNoPageNums = 0x8;
constexpr unsigned kCollate = 0x10;
constexpr unsigned kPrintToFile = 0x20;
constexpr unsigned kReturnDC = 0x100;
}  // namespace pd

// Control ids of the print dialog, the system's.
namespace pdc {
constexpr int kPrinterList = 1139;
constexpr int kProperties = 1025;
constexpr int kStatus = 1093;
constexpr int kType = 1094;
constexpr int kWhere = 1095;
constexpr int kComment = 1096;
constexpr int kPrintToFile = 1040;
constexpr int kAll = 1056;
constexpr int kSelection = 1057;
constexpr int kPages = 1058;
constexpr int kFrom = 1152;
constexpr int kTo = 1153;
constexpr int kCopies = 1154;
constexpr int kCollate = 1041;
constexpr int kCollatePicture = 1086;
}  // namespace pdc

// What a print dialog starts from and gives back, as the system's structure holds it. The
// printer is the remembered one (else the default) unless named. After OK the request holds
// the printer chosen, the range and copies, and the printer's context with its settings applied.
struct PrintRequest {
    unsigned flags = pd::kNoSelection;
    int fromPage = 1;
    int toPage = 1;
    int minPage = 1;
    int maxPage = 1;
    int copies = 1;
    std::string printer;
    std::unique_ptr<gfx::PrintContext> dc;
};

class PrintDialog;

// The caller's part in the dialog: heard after the controls are set up, when the user picks
// another printer, and on OK before the dialog reads its controls (false keeps it open).
// Commands of the extension's controls reach the dialog's onCommand as usual.
struct PrintHook {
    std::function<void(PrintDialog&)> onInit;
    std::function<void(PrintDialog&)> onPrinterChange;
    std::function<bool(PrintDialog&)> onOK;
};

// The print dialog ("Print"): the printer list with its status, type, where and comment,
// Properties (paper, orientation, duplex), print to file, the range (All, Pages from/to,
// Selection), copies and collation, and the caller's extension template below them.
// doModal() gives IDOK, IDCANCEL, or -1 without showing anything when there is no printer.
class PrintDialog : public Dialog {
public:
    // The extension's rows are placed below the standard controls; the dialog grows by its
    // height.
    PrintDialog(PrintRequest& request, Window* parent, const DialogTemplate* extension = nullptr);
    ~PrintDialog() override;

    void setHook(PrintHook hook) { m_hook = std::move(hook); }

    int doModal();
    std::string selectedPrinter() const;
    const PrinterSettings& settings() const { return m_settings; }

    // What the user does, for tests: picks a printer by name (false when it is not listed).
    bool pickPrinter(const std::string& name);

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    void showPrinter();
    void printerChanged();
    void runProperties();
    PrintRequest& m_request;
    PrintHook m_hook;
    PrinterSettings m_settings;
};

// Finds a shown top-level window by its caption and brings it forward; false when none is shown.
bool activateWindowByCaption(const std::string& caption);

}  // namespace plat::ui::print
