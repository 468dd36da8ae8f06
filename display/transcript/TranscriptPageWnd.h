#pragma once
#include <memory>
#include <string>

#include "bundle/model/ContentId.h"
#include "display/tabs/TabPageWnd.h"
#include "foundation/events/EventConsumer.h"

class CTzSplitterWnd;
class CBaseTranscriptUIWnd;
class CViewerTranscriptUIWnd;
class CPubWordIndexWnd;
class CViewerWordIndexWnd;

// The shell's comparison of a content id against another: a first id of kind -1 matches by id
// text, any other by kind and id text.
bool ContentIdMatches(const CContentId& first, const CContentId& second);

// The tab page of one transcript: a 27-pixel title strip over the splitter "TranscriptSplitter"
// with the transcript window on the left and the word-index pane on the right, the pane shown
// as the word-index options say.
class CBaseTranscriptPageWnd : public CTabPageWnd, public CEventConsumer {
public:
    // Both page classes answer the frame's class query with the base's name.
    static constexpr const char* kClassName = "CBaseTranscriptPageWnd";

    CBaseTranscriptPageWnd(plat::ui::MdiArea* area, const CContentId& id);
    ~CBaseTranscriptPageWnd() override;
    const char* GetRegistryName() override { return kClassName; }
    const CContentId& GetContentId() const { return m_contentId; }

    // Loads the page in its area and builds its children; false (with no page left) when the
    // content may not be opened or the transcript could not be opened.
    bool Create();

    std::string GetTitle() const override { return m_strTitle; }
    std::string GetContentIdText() const override { return m_contentId.m_strId; }
    int GetContentKind() const override { return CContentId::kindTranscript; }
    void OnPageActivated() override;

    // Whether the page may open its content; the base always may.
    virtual bool CanOpenContent(const std::string& idText);
    void UpdateWordIndexPane();

    CBaseTranscriptUIWnd* GetBaseTranscriptWindow() const { return m_pTranscriptWnd; }
    CPubWordIndexWnd* GetBaseWordIndexWindow() const { return m_pWordIndexWnd; }
    CTzSplitterWnd* GetSplitter() const { return m_pSplitter.get(); }
    CTabHeaderWnd* GetTitleStrip() const { return m_pTitleStrip.get(); }

    void OnEvent(CKvoEvent* event) override;
    bool onCmdMsg(plat::ui::CommandMessage& msg) override;

protected:
    // The splitter's panes, both with the splitter as parent: the transcript window for (0, 0)
    // and the word-index window for (0, 1).
    virtual std::unique_ptr<CBaseTranscriptUIWnd> CreateTranscriptWindow(plat::ui::Window* splitter);
    virtual std::unique_ptr<CPubWordIndexWnd> CreateWordIndexWindow(plat::ui::Window* splitter);
    void onSize(int width, int height) override;
    void onDestroy() override;

private:
    bool BuildChildren();
    void DestroyChildren();

    CContentId m_contentId;
    std::string m_strTitle;
    std::unique_ptr<CTabHeaderWnd> m_pTitleStrip;
    std::unique_ptr<CTzSplitterWnd> m_pSplitter;
    CBaseTranscriptUIWnd* m_pTranscriptWnd = nullptr;  // owned by the splitter
    CPubWordIndexWnd* m_pWordIndexWnd = nullptr;       // owned by the splitter
};

// The transcript page the viewer makes: the viewer's transcript and word-index windows, the
// signature recipients confirmed before a signed transcript opens, and View > Word Index.
class CViewerTranscriptPageWnd : public CBaseTranscriptPageWnd {
public:
    static constexpr int ID_VIEW_WORD_INDEX = 33024;

    CViewerTranscriptPageWnd(plat::ui::MdiArea* area, const CContentId& id);

    // The signature-recipients check, once per transcript and run.
    bool CanOpenContent(const std::string& idText) override;

    CViewerTranscriptUIWnd* GetTranscriptWindow() const;
    CViewerWordIndexWnd* GetWordIndexWindow() const;

protected:
    std::unique_ptr<CBaseTranscriptUIWnd> CreateTranscriptWindow(plat::ui::Window* splitter) override;
    std::unique_ptr<CPubWordIndexWnd> CreateWordIndexWindow(plat::ui::Window* splitter) override;
};
