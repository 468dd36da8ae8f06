#pragma once
#include "platform/ui/Window.h"

namespace impora {

// The frame of the transcript preview on the confirmation pages: a white strip at the top shows
// the pages the preview shows, the first page number and the lines per page; the preview window
// fills the rest.
class CPreviewTxFrame : public plat::ui::Window {
public:
    static constexpr int kStripHeight = 20;

    explicit CPreviewTxFrame(plat::ui::Window* parent = nullptr);
    ~CPreviewTxFrame() override;

    // Stores the pages the preview shows and repaints the strip.
    void SetPageRange(int first, int last);
    // The window kept below the strip (nullptr: none).
    void SetChild(plat::ui::Window* child);
    plat::ui::Window* Child() const { return m_pChild; }

    int m_nFirstPageNumber = 0;
    int m_nLinesPerPage = 0;
    int m_nFirstShown = 0;
    int m_nLastShown = 0;

protected:
    void onPaint(plat::gfx::DC& dc) override;
    void onSize(int width, int height) override;

private:
    plat::ui::Window* m_pChild = nullptr;
};

}  // namespace impora
