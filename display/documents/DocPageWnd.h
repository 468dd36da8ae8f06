#pragma once
#include <memory>
#include <string>

#include "bundle/model/ContentId.h"
#include "display/tabs/TabPageWnd.h"
#include "foundation/events/EventConsumer.h"

class CContentUI;
class CTzSplitterWnd;
class CPubWordIndexWnd;
class CVTImageContentUIHelper;
class CVTContentUIHelper;
class IWordIndexVTDocumentContentRequest;

// The page's event and word-index-column logic: the column shows when the options want it and,
// for an image exhibit, only when the exhibit has recognised text.
class CVTImageTabPageWndHelper : public CEventConsumer {
public:
    void OnEvent(CKvoEvent* event) override;
    virtual CTzSplitterWnd* GetSplitter() = 0;
    void UpdateWordIndexPane();

protected:
    CVTImageContentUIHelper* m_pContentHelper = nullptr;  // the content window's part; not owned
};

// The tab page of one document of the bundle: a 27-pixel title strip over the splitter
// "DocumentSplitter" with the content window (the image window, or the document view) on the
// left and the word-index pane on the right.
class CDocumentPageWnd : public CTabPageWnd, public CVTImageTabPageWndHelper {
public:
    CDocumentPageWnd(plat::ui::MdiArea* area, const CContentId& id);
    ~CDocumentPageWnd() override;
    const char* GetRegistryName() override { return "CDocumentPageWnd"; }

    // Loads the page in its area and builds it; false (with no page left and the reason in
    // GetOpenError) when the document could not be shown.
    bool Create();

    std::string GetTitle() const override { return m_strTitle; }
    unsigned GetIconResourceId() const override { return kDocumentIconId; }
    std::string GetContentIdText() const override { return m_contentId.m_strId; }
    int GetContentKind() const override { return CContentId::kindDocument; }
    CTzSplitterWnd* GetSplitter() override { return m_pSplitter.get(); }

    virtual void CreateWordIndexWindow() = 0;
    // The creation steps after the window exists; -1 when the page cannot be built.
    virtual int OnCreate();
    virtual bool CreateImageContentWnd(bool hasOcr) = 0;
    virtual bool CreateImageWnd() = 0;
    virtual bool CreateVTWnd() = 0;

    bool onCmdMsg(plat::ui::CommandMessage& msg) override;
    // The page brought forward takes the keys (and with them the menu's page commands) in its
    // document, away from the tree it was opened from.
    void OnPageActivated() override;
    // The window of the document itself (the document view or the image view), or null.
    plat::ui::Window* GetContentView() const;
    CContentUI* GetDisplayRequest() const { return m_pRequest; }
    CPubWordIndexWnd* GetWordIndexWindow() const { return m_pWordIndexWnd; }
    CTabHeaderWnd* GetTitleStrip() const { return m_pTitleStrip.get(); }

protected:
    void onSize(int width, int height) override;
    void onDestroy() override;
    void DestroyChildren();

    CContentId m_contentId;
    std::unique_ptr<CTabHeaderWnd> m_pTitleStrip;
    std::string m_strTitle;
    CContentUI* m_pRequest = nullptr;             // owned by the splitter
    CPubWordIndexWnd* m_pWordIndexWnd = nullptr;  // owned by the splitter
    std::unique_ptr<CTzSplitterWnd> m_pSplitter;
    IWordIndexVTDocumentContentRequest* m_pDocRequest = nullptr;

private:
    int BuildPage();
};

// The page the viewer creates: the image window or the document view, the viewer's word-index
// window and View > Word Index.
class CViewerDocPageWnd : public CDocumentPageWnd {
public:
    static constexpr int ID_VIEW_WORD_INDEX = 33024;
    // The message a text exhibit's page gives when its document view cannot be made.
    static constexpr const char* kNoDocumentView = "Documents of this kind can not be shown in this version.";

    CViewerDocPageWnd(plat::ui::MdiArea* area, const CContentId& id);

    void CreateWordIndexWindow() override;
    bool CreateImageContentWnd(bool hasOcr) override;
    bool CreateImageWnd() override;
    // The document view of a text exhibit.
    bool CreateVTWnd() override;
};
