#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docview/ex/ViewerTechWndEx.h"
#include "foundation/events/EventConsumer.h"
#include "platform/gfx/Image.h"

class CPageMLDoc;
class IPEXFile;

// A range of character offsets of the viewed document to highlight, start and end.
struct VT_RANGE {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

namespace bnd {

// Draws pages of the bundle's native documents off screen: one hidden document-view window,
// kept for the rest of the process, views the document of a portable exhibit and draws a page
// of it with text ranges highlighted. It lets go of its file when another part closes it.
class CStellentCtlr : public CEventConsumer {
public:
    static constexpr int kWindowId = 0xE900;

    CStellentCtlr();
    ~CStellentCtlr() override;
    void OnEvent(CKvoEvent* event) override;
    const char* GetRegistryName() override { return "CStellentCtlr"; }
    virtual void CloseCurrentFile();

    // Makes the hidden window (a top-level window of its own, never shown: there is no desktop
    // window to be a child of) and subscribes to the close events. False when the window fails.
    bool Initialize();
    // Loads the document of the bundle's exhibit `id`; only documents (data type 1) are served.
    bool SetCurrentDocument(const std::string& id, int dataType, bool withPageInfo);
    // Views the exhibit's document unless it is the one loaded (paths compared as they are);
    // loads the exhibit's page list when asked.
    void LoadDocumentInWindow(const std::string& path, bool withPageInfo);
    // The page drawn with every range highlighted in `attribute` (a background colour); the
    // picture is the caller's.
    std::unique_ptr<plat::gfx::Image> GetAnnotatedBitmap(int page, std::uint32_t attribute,
                                                         const std::vector<VT_RANGE>& ranges, int option);

    const std::string& GetCurrentFile() const { return m_strCurrentFile; }
    IPEXFile* GetExhibit() const { return m_pExhibit.get(); }
    CPageMLDoc* GetPageList() const { return m_pPageList.get(); }
    CViewerTechWndEx& GetWindow() { return m_wnd; }

private:
    std::string m_strCurrentFile;
    std::unique_ptr<IPEXFile> m_pExhibit;
    CViewerTechWndEx m_wnd;
    std::unique_ptr<CPageMLDoc> m_pPageList;
};

}  // namespace bnd

// The process-wide controller, made and initialized on first use.
bnd::CStellentCtlr* RqxGetStellentCtlr();
