#pragma once
#include <memory>
#include <string>
#include <vector>

#include "display/documents/ContentUI.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "platform/ui/frame/ToolBar.h"

class CPubImageDoc;
class CPubImageView;

// The bar above an image document: properties, zoom, fit, the zoom box, rotations, find and, at
// the right end, the paging controls.
class CImageDocumentToolBar : public plat::ui::ToolBar, public CEventProducer, public CEventConsumer {
public:
    CImageDocumentToolBar(plat::ui::Window* parent, std::string label);
    const char* GetRegistryName() override { return "CImageDocumentToolBar"; }
    // Makes the bar and its controls; the three find buttons only with withFind.
    bool Create(bool withFind);
    const std::string& GetLabel() const { return m_strLabel; }

private:
    std::string m_strLabel;
};

// The content window of a document page made of page images: its bar above the image view, the
// image document it owns, the hits shown as grey hilites and the exhibit opened through the
// document with the image library's failures turned into open-error codes.
class CImageContentUI : public CContentUICXTPWnd, public CImageContentUIHelper, public CEventConsumer {
public:
    explicit CImageContentUI(plat::ui::Window* parent = nullptr);
    ~CImageContentUI() override;
    const char* GetRegistryName() override { return "CImageContentUI"; }

    // The window's creation steps once its window exists: the bar, the view and the document.
    // False when the view cannot be made.
    bool OnCreate();
    virtual std::unique_ptr<CPubImageView> CreateImageView();

    void Open(const std::string& file, const std::string& title) override;
    bool OnCmdMsg(plat::ui::CommandMessage& msg) override { return onCmdMsg(msg); }
    bool onCmdMsg(plat::ui::CommandMessage& msg) override;

    bool DisplayHit(int kind, int top, int bottom, int left, int right, int page) override;
    void ClearHits() override;
    bool HiliteImageHits(const std::vector<SImageHitRecord>& hits, const std::string& word) override;
    bool HiliteTextHits(const std::vector<int>&, const std::string&) override { return false; }

    CPubImageDoc* GetDocument() const { return m_pDocument.get(); }
    CPubImageView* GetView() const { return m_pView.get(); }
    CImageDocumentToolBar* GetToolBar() const { return m_pToolBar.get(); }

protected:
    void onSize(int width, int height) override;

private:
    std::string m_strToolbarLabel;
    std::unique_ptr<CPubImageDoc> m_pDocument;
    std::unique_ptr<CPubImageView> m_pView;
    std::unique_ptr<CImageDocumentToolBar> m_pToolBar;
};

// The viewer's image window: its view finds in the exhibit's recognised text.
class CViewerImageContentUI : public CImageContentUI {
public:
    using CImageContentUI::CImageContentUI;
    std::unique_ptr<CPubImageView> CreateImageView() override;
};

// The image window of the viewer's document pages: its content control is a document's.
class CViewerDocumentImageWnd : public CViewerImageContentUI {
public:
    explicit CViewerDocumentImageWnd(plat::ui::Window* parent = nullptr);
};

// Registers the pictures of the image bar's buttons, once.
void RegisterImageToolBarResources();
