#pragma once
#include <memory>
#include <string>

#include "bundle/model/ContentId.h"
#include "platform/ui/Window.h"
#include "search/DocumentsTbl.h"

class CSimpleWordIndexControl;
class CWISearchComboBox;
class CWISearchComboSplit;
class IBaseContentDisplayRequest;
class IWordIndexVTDocumentContentRequest;

// The word-index column of a content page: the search box at the top, a thin band under it and
// the word-index control filling the rest.
class CPubWordIndexWnd : public plat::ui::Window {
public:
    static constexpr int kSearchHeight = 20;
    static constexpr int kSplitHeight = 7;

    using plat::ui::Window::Window;
    ~CPubWordIndexWnd() override;

    // Builds the three parts for the content once the window exists. When the control cannot
    // be made the failure is logged and the window stays empty. With `nativeText` false the
    // control is given the document-content request.
    void SetContentInfo(const CContentId& id, NDocumentsTbl::EDocType type, const std::string& text,
                        bool nativeText, IBaseContentDisplayRequest* request,
                        IWordIndexVTDocumentContentRequest* documentRequest);

    CSimpleWordIndexControl* GetControl() const { return m_pControl.get(); }
    CWISearchComboBox* GetSearchBox() const { return m_pSearch.get(); }
    CWISearchComboSplit* GetSplit() const { return m_pSplit.get(); }

protected:
    // The control this window shows; the base makes a CSimpleWordIndexControl.
    virtual std::unique_ptr<CSimpleWordIndexControl> CreateWordIndexControl();
    void onSize(int width, int height) override;
    void onDestroy() override;

    CContentId m_contentId;
    NDocumentsTbl::EDocType m_docType = NDocumentsTbl::eTranscript;
    std::unique_ptr<CSimpleWordIndexControl> m_pControl;
    std::unique_ptr<CWISearchComboBox> m_pSearch;
    std::unique_ptr<CWISearchComboSplit> m_pSplit;
    int m_nUpdateResult = 0;
};

// The viewer's word-index column: its control shows preview tips.
class CViewerWordIndexWnd : public CPubWordIndexWnd {
public:
    using CPubWordIndexWnd::CPubWordIndexWnd;

protected:
    std::unique_ptr<CSimpleWordIndexControl> CreateWordIndexControl() override;
};
