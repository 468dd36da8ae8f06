#pragma once
#include <memory>
#include <string>

#include "bundle/model/ContentId.h"
#include "foundation/events/EventProducer.h"
#include "foundation/events/KvoEvent.h"
#include "platform/ui/Window.h"
#include "platform/ui/frame/MdiArea.h"
#include "shell/kit/frame/TabPage.h"

class CTzSplitterWnd;

// A content page was activated (16200/2) or is being destroyed (16200/22); the payload is the
// page's content id.
class CTabPageEvent : public CKvoEvent {
public:
    static constexpr int kCategory = 16200;
    static constexpr int kActivated = 2;
    static constexpr int kDestroyed = 22;

    CTabPageEvent(int code, const CContentId& id) : CKvoEvent(kCategory, code), m_contentId(id) {}
    std::unique_ptr<CKvoEvent> Clone() const override { return std::make_unique<CTabPageEvent>(*this); }

    CContentId m_contentId;
};

// The title strip across the top of a page: its window text is the page title.
class CTabHeaderWnd : public plat::ui::Window {
public:
    static constexpr int kChildId = 0xE900;
    using plat::ui::Window::Window;

    // A visible child of the page with the title as its text and an empty rectangle.
    bool Create(const std::string& title);

protected:
    void onPaint(plat::gfx::DC& dc) override;
};

// The base of every content page (a transcript or a document) in the main frame's MDI area:
// it answers the frame's questions, is shown maximised when it is the first child, announces
// its activations and its destruction on the bus, and closes only when it agrees to. A page
// class deleted while its window exists calls destroy() in its own destructor, so that the
// destruction is announced while the class can still answer; otherwise the base announces it
// with the id and title it last saw.
class CTabPageWnd : public plat::ui::MdiChild, public CEventProducer, public ITabPage {
public:
    // The height of the title strip across the top of a content page.
    static constexpr int kStripHeight = 27;
    static constexpr int kTranscriptIconId = 8145;
    static constexpr int kDocumentIconId = 8146;

    explicit CTabPageWnd(plat::ui::MdiArea* area);
    ~CTabPageWnd() override;

    const char* GetRegistryName() override { return "CTabPageWnd"; }

    virtual std::string GetTitle() const = 0;
    // The icon and help id the frame loads the page with.
    virtual unsigned GetIconResourceId() const { return kTranscriptIconId; }
    virtual std::string GetContentIdText() const override { return {}; }
    virtual bool CanClose() override { return true; }
    virtual void OnPageActivated() {}
    // The kind of the page's content id: 0 transcript, 1 document.
    virtual int GetContentKind() const = 0;

    // Creates the page in its area with an empty window text; the caption is always GetTitle.
    // False when the window cannot be made.
    bool LoadFrame(unsigned resourceId);
    unsigned GetHelpId() const { return m_nHelpId; }
    // Brings the page forward (the area shows its children maximised).
    void ActivateFrame();

    // The caption copied into a caller's buffer of `size` characters: at most size - 1
    // characters and a terminating zero; the number copied (0 for a buffer of no room).
    int GetWindowText(char* buffer, int size) const;
    int GetWindowTextLength() const { return static_cast<int>(GetTitle().size()); }
    std::string caption() const override;

    // Why the content could not be opened; empty when it opened. The frame reads it after the
    // page is created.
    void SetOpenError(const std::string& error) { m_strOpenError = error; }

    // The page interface of the frame.
    int GetResourceId() const override { return static_cast<int>(GetIconResourceId()); }
    std::string GetPageTitle() const override { return GetTitle(); }
    bool IsDocument() const override { return GetContentKind() == CContentId::kindDocument; }
    void Activate() override { ActivateFrame(); }
    std::string GetOpenError() const override { return m_strOpenError; }

protected:
    // A content page's layout: the title strip across the top at kStripHeight, the splitter with
    // the content and word-index columns below it, the word-index column's width restored. Either
    // window may be missing or not yet made.
    static void LayOutStripAndSplitter(plat::ui::Window* strip, CTzSplitterWnd* splitter, int width,
                                       int height);

    void onMdiActivate(bool active) override;
    void onClose() override;
    void onDestroy() override;

private:
    void FireTabEvent(int code);

    void Remember();

    unsigned m_nHelpId = 0;
    bool m_bDestroyFired = false;
    bool m_bDeleting = false;
    CContentId m_lastId;
    std::string m_strLastTitle;
    std::string m_strOpenError;
};

// Registers the page icons 8145 (transcript) and 8146 (document) as bitmaps, once.
void RegisterTabPageResources();
