#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "search/query/ModalProgressBar.h"

namespace plat::ui {
class Dialog;
class Window;
}  // namespace plat::ui

class CGenericProgress;

// The progress of a find run on the window thread. Nothing shows for a find that ends within
// half a second; a longer one gets the progress dialog with a Cancel button, and the window
// stays responsive because each step lets waiting messages run (throttled by the progress
// dialog). Once Cancel is pressed Step answers false, so the search ends as cancelled.
class CSearchProgress : public IModalProgressBar {
public:
    using Clock = std::function<std::uint64_t()>;  // milliseconds
    using ShownHook = std::function<void(CSearchProgress&)>;
    static constexpr std::uint64_t kShowAfterMs = 500;

    // The parent may be null (the dialog is then centred on the screen).
    explicit CSearchProgress(plat::ui::Window* parent);
    ~CSearchProgress() override;
    CSearchProgress(const CSearchProgress&) = delete;
    CSearchProgress& operator=(const CSearchProgress&) = delete;

    bool Step(std::size_t done, std::size_t total) override;

    // The dialog, once the find has run long enough to show it (else null).
    plat::ui::Dialog* GetDialog() const;
    bool IsCancelled() const;

    // Null: the window layer's tick count.
    static void SetClock(Clock clock);
    // Called each time a find's dialog appears (tests drive it from here); null removes it.
    static void SetShownHook(ShownHook hook);

private:
    plat::ui::Window* m_pParent;
    std::uint64_t m_start;
    std::unique_ptr<CGenericProgress> m_pProgress;
};
