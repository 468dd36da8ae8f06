#pragma once

namespace impora {

constexpr int IDD_OPEN_PAGE = 333;
constexpr int IDD_OPEN_PAGE_UPDATE = 1468;
constexpr int IDD_SUMMARY_PAGE = 337;

// Registers the wizard's strings, page templates and accelerator table into the library's
// resources (and the import dialogs' with them); the first wizard made calls it, later calls
// do nothing.
void EnsureImporaResources();

}  // namespace impora
