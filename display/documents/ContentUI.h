#pragma once
#include <memory>
#include <string>

#include "display/tabs/ContentDisplayRequest.h"
#include "foundation/events/EventConsumer.h"
#include "images/ui/ContentCtrl.h"
#include "platform/ui/Window.h"

// The common part of a document's content window: it answers the display requests that do not
// depend on how the document is drawn, owns the window's content control, checks that a content
// file can be read before the window opens it, and lets the page route commands into it.
class CContentUI : public IBaseContentDisplayRequest {
public:
    ~CContentUI() override;

    // The file-access check that every content window's own Open runs first: raises
    // CPubContentOpenException with the mapped open-error code when the file cannot be read.
    virtual void Open(const std::string& file, const std::string& title);
    // Routes a command into the content window.
    virtual bool OnCmdMsg(plat::ui::CommandMessage& msg) = 0;
    virtual int GetDataType();
    virtual int GetContentKind();

    const CContentId& GetContentId() override;
    bool SetHitRanges(const std::vector<CTranscriptRange>&) override { return true; }
    std::string GetContentFilePath() override;
    std::string GetSearchFilesFolder() override;

    IContentCtrl* GetContentCtrl() const { return m_pContentCtrl.get(); }
    void SetContentCtrl(std::unique_ptr<IContentCtrl> ctrl) { m_pContentCtrl = std::move(ctrl); }

private:
    std::unique_ptr<IContentCtrl> m_pContentCtrl;
};

// The open-error code of a content file that cannot be opened for reading with read sharing
// only; 0 when it can. A folder is refused as access denied (3).
int CheckContentFileAccess(const std::string& file);

// A window with a content UI: the base of the image document window.
class CContentUICXTPWnd : public plat::ui::Window, public CContentUI {
public:
    using plat::ui::Window::Window;
};

// A plain window with a content UI: the base of the document-view window.
class CContentUICWnd : public plat::ui::Window, public CContentUI {
public:
    using plat::ui::Window::Window;
};

// What a document page asks a content window when it decides whether to show the word-index
// column.
class CVTImageContentUIHelper {
public:
    virtual ~CVTImageContentUIHelper() = default;
    virtual bool IsImageContent() = 0;
    virtual bool ReadHasWordData() = 0;

    bool m_bDocument = false;
    bool m_bHasWordData = false;
    bool m_bRecheck = false;
};

// Image document windows: the page sets the flags from the document's record.
class CImageContentUIHelper : public CVTImageContentUIHelper {
public:
    CImageContentUIHelper() { m_bRecheck = true; }
    bool IsImageContent() override { return true; }
    bool ReadHasWordData() override { return false; }
};

// Document-view windows.
class CVTContentUIHelper : public CVTImageContentUIHelper {
public:
    CVTContentUIHelper() { m_bDocument = true; }
    bool IsImageContent() override { return false; }
    bool ReadHasWordData() override { return false; }
};

// The document commands of a document page: opening it from the bundle, its properties (read
// only in the viewer) and saving it as a portable exhibit, a native file or an image file.
class CDocumentContentCtrl : public IContentCtrl, public CEventConsumer {
public:
    // The data type is always 1 (document), whatever the creator asks.
    CDocumentContentCtrl(IBaseContentDisplayRequest* request, int dataType);
    ~CDocumentContentCtrl() override;
    const char* GetRegistryName() override { return "CDocumentContentCtrl"; }
    void OnEvent(CKvoEvent* event) override;

    void Open(const CContentId& id, const char* title) override;
    void OnProperties() override;
    bool OnSaveAsPex() override;
    bool OnSaveAsNative() override;
    bool OnSaveAsImage() override;
    int GetDataType() const override { return m_nDataType; }

private:
    bool SaveAs(int kind);
    int m_nDataType = 1;
};
