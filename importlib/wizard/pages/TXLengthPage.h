#pragma once
#include <memory>
#include <string>

#include "display/TranscriptUI.h"
#include "importlib/wizard/TXWizPage.h"
#include "importlib/wizard/pages/PreviewTxFrame.h"

namespace impora {

// The renderer of the confirmation pages: no page-number column, the line labels inside the
// left margin, and the shown pages reported to the frame above it.
class CPreviewTX : public CTranscriptUI {
public:
    explicit CPreviewTX(CPreviewTxFrame& frame);

    int GetPageDigits() override { return 0; }
    int GetTextLeft(int charWidth) override;
    void OnVisiblePagesChanged() override;

private:
    CPreviewTxFrame& m_frame;
};

// Shows the transcript as it will be imported (as read, or after repagination on the second
// page) in a preview below a strip with its page numbers; on the first page the user chooses
// whether to repaginate.
class CTXLengthPage : public CTXWizPage {
public:
    static constexpr int kTemplate = 340;
    static constexpr int kIdFrame = 1379, kIdRepaginate = 1375;

    explicit CTXLengthPage(bool update);
    ~CTXLengthPage() override;

    int GetNextPageId() override;
    int GetPrevPageId() override;
    bool OnSetActive() override;
    bool OnNextEntry() override;
    bool OnBackEntry() override { return OnNextEntry(); }
    bool OnNextExit() override;
    bool OnBackExit() override;
    bool OnWizardFinish() override;
    void OnCancel() override;
    void ShowHelp() override;

    CPreviewTxFrame& Frame() { return m_frame; }
    CPreviewTX* Preview() const { return m_pPreview.get(); }

protected:
    bool onInitDialog() override;

    CPreviewTxFrame m_frame;
    std::shared_ptr<CPreviewTX> m_pPreview;
    bool m_bFirst = true;

private:
    void ShowPreview();
    // Destroys the preview window (closing its transcript) and deletes a finished copy.
    void DropPreview();

    std::string m_strFinished;
};

// The confirmation page after repagination.
class CTXLengthPage2 : public CTXLengthPage {
public:
    explicit CTXLengthPage2(bool update);
};

}  // namespace impora
