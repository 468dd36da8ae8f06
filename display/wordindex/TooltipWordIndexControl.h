#pragma once
#include <memory>

#include "display/wordindex/SimpleWordIndexControl.h"
#include "shell/kit/controls/TipUI.h"

// The viewer's word-index control: resting the pointer on a reference shows a preview tip of
// the text around it (transcript lines with the word in bold, a document's text, or "[Image]").
class CTooltipWordIndexControl : public CSimpleWordIndexControl, public CTipHandler {
public:
    static constexpr int kQALineLimit = 40;

    CTooltipWordIndexControl();
    ~CTooltipWordIndexControl() override;

    bool Initialize(IBaseContentDisplayRequest* request, IWordSelectionNotifier* notifier,
                    const CContentId& id, const std::string& title, plat::ui::Window* parent,
                    const plat::gfx::Rect& rect, NDocumentsTbl::EDocType docType) override;
    void OnReferenceClicked(bool rightButton, int x, int y) override;
    void OnMouseMove(plat::gfx::Point point, unsigned keys) override;
    // Hiding the pane hides its tip.
    int Show(bool show) override;

    // The tip handler: a tip at a screen point, its painting, its size and its place.
    void OnTipRequest(int x, int y) override;
    void PaintTip(plat::ui::Window& tip, plat::gfx::DC& dc) override;
    void OnTipCreated(plat::ui::Window& tip) override;
    void PlaceTip(plat::ui::Window& tip) override;

    // Paints the preview, or with `measure` sizes the tip window to it.
    void DrawPreview(plat::ui::Window& tip, plat::gfx::DC& dc, bool measure);

    CTipUI* GetTipUI() const { return m_pTip.get(); }

protected:
    void onSize(int width, int height) override;
    bool onKeyDown(int virtualKey) override;
    bool onChar(int character) override;
    void onTimer(int id) override;

private:
    // Each returns the size the preview takes.
    plat::gfx::Size DrawTranscriptPreview(plat::gfx::DC& dc, bool measure);
    plat::gfx::Size DrawDocumentPreview(plat::gfx::DC& dc, bool measure);

    std::unique_ptr<CTipUI> m_pTip;
};
