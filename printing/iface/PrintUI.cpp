/*
 * Holds the registered controller in a function-local static; GetPrintUI hands out a raw pointer
 * that doesn't share ownership.
 */
#include "printing/iface/PrintUI.h"

namespace cui {
namespace {
std::shared_ptr<CPrintUI>& registered() {
    static std::shared_ptr<CPrintUI> printUI;
    return printUI;
}
}  // namespace

CPrintUI* CPrintUI::GetPrintUI() {
    return registered().get();
}

void RegisterPrintUI(std::shared_ptr<CPrintUI> printUI) {
    registered() = std::move(printUI);
}

}  // namespace cui
