#pragma once
#include <memory>
#include <string>

#include "bundle/model/ContentId.h"
#include "display/tabs/TabPageWnd.h"
#include "foundation/events/EventConsumer.h"

class CTzSplitterWnd;
class CViewerTranscriptUIWnd;
class CViewerWordIndexWnd;

// The shell's comparison of a content id against another: a first id of kind -1 matches by id
// text, any other by kind and id text.
bool ContentIdMatches(const CContentId& first, const CContentId& second);

// The tab page of one transcript: a 27-pixel title strip over the splitter "TranscriptSplitter"
// with the transcript window on the left and the word-index pane on the right, the pane shown
// as the word-index options say.
class CViewerTranscriptPageWnd : public CTabPageWnd, public CEventConsumer {
public:
    static constexpr int kStripHeight = 27;
    static constexpr int ID_VIEW_WORD_INDEX = 33024;

    CViewerTranscriptPageWnd(plat::ui::MdiArea* area, const CContentId& id);
    ~CViewerTranscriptPageWnd() override;
    const char* GetRegistryName() override { return "CBaseTranscriptPageWnd"; }
    // Both page classes answer the frame's class query with the base's name.
    static constexpr const char* kClassName = "CBaseTranscriptPageWnd";

    // Loads the page in its area and builds its children; false (with no page left) when the
    // recipients were not confirmed or the transcript could not be opened.
    bool Create();

    std::string GetTitle() const override { return m_strTitle; }
    std::string GetContentIdText() const override { return m_contentId.m_strId; }
    int GetContentKind() const override { return CContentId::kindTranscript; }
    void OnPageActivated() override;

    // The signature-recipients check, once per transcript and run.
    virtual bool CanOpenContent(const std::string& idText);
    void UpdateWordIndexPane();

    CViewerTranscriptUIWnd* GetTranscriptWindow() const { return m_pTranscriptWnd; }
    CViewerWordIndexWnd* GetWordIndexWindow() const { return m_pWordIndexWnd; }
    CTzSplitterWnd* GetSplitter() const { return m_pSplitter.get(); }
    CTabHeaderWnd* GetTitleStrip() const { return m_pTitleStrip.get(); }

    void OnEvent(CKvoEvent* event) override;
    bool onCmdMsg(plat::ui::CommandMessage& msg) override;

protected:
    // The splitter's panes: the transcript window for (0, 0) and the word-index window for
    // (0, 1), both with the splitter as parent.
    virtual std::unique_ptr<CViewerTranscriptUIWnd> CreateTranscriptWindow(plat::ui::Window* splitter);
    virtual std::unique_ptr<CViewerWordIndexWnd> CreateWordIndexWindow(plat::ui::Window* splitter);
    void onSize(int width, int height) override;
    void onDestroy() override;

private:
    bool BuildChildren();
    void DestroyChildren();

    CContentId m_contentId;
    std::string m_strTitle;
    std::unique_ptr<CTabHeaderWnd> m_pTitleStrip;
    std::unique_ptr<CTzSplitterWnd> m_pSplitter;
    CViewerTranscriptUIWnd* m_pTranscriptWnd = nullptr;  // owned by the splitter
    CViewerWordIndexWnd* m_pWordIndexWnd = nullptr;      // owned by the splitter
};
