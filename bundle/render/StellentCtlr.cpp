/*
 * Keeps one exhibit open in a hidden viewer window and draws its pages with highlights.
 * SetCurrentDocument turns an id into a path, LoadDocumentInWindow opens it, and
 * GetAnnotatedBitmap draws from whatever is loaded then. Initialize must come first, as it creates
 * the window and subscribes to the events that make the controller release its file.
 */
#include "bundle/render/StellentCtlr.h"

#include "bundle/manager/BundleManager.h"
#include "bundle/model/ContentId.h"
#include "devkit/VXLogger.h"
#include "docview/content/PageMLDoc.h"
#include "foundation/events/KvoEvent.h"
#include "images/exhibits/PEXFile.h"

namespace bnd {

CStellentCtlr::CStellentCtlr() = default;

CStellentCtlr::~CStellentCtlr() {
    // The window views a file obtained from the exhibit, so it closes that file before the exhibit
    // is released.
    if (m_pExhibit && m_wnd.isCreated()) m_wnd.CloseFile();
    m_pExhibit.reset();
    m_pPageList.reset();
}

bool CStellentCtlr::Initialize() {
    try {
        if (!m_wnd.Create(nullptr, plat::gfx::Rect{0, 0, 640, 480}, kWindowId)) return false;
    } catch (CVXException* e) {
        LogVXException(e, "StellentCtlr", __LINE__);
        return false;
    }
    m_pExhibit.reset();
    m_pPageList.reset();
    VXLogPPDebug("CStellentCtlr Initialized");
    Subscribe(9000, 28);
    Subscribe(9900, 28);
    Subscribe(8200, 28);
    return true;
}

bool CStellentCtlr::SetCurrentDocument(const std::string& id, int dataType, bool withPageInfo) {
    VXLogPPDebug("bnd::CStellentCtlr::SetCurrentDocument(LPCTSTR, CPubDataTypes::DataType, bool)");
    if (dataType != 1) return false;
    CBundleManager* bundles = CBundleManager::GetInstance();
    if (bundles == nullptr) return false;
    LoadDocumentInWindow(bundles->GetExhibitPath(CContentId(CContentId::kindDocument, id)), withPageInfo);
    return true;
}

void CStellentCtlr::LoadDocumentInWindow(const std::string& path, bool withPageInfo) {
    VXLogPPDebug("bnd::CStellentCtlr::LoadDocumentInWindow(LPCTSTR, bool)");
    // For a new path the old page list and exhibit go first, so they never describe a different
    // document than the current path.
    if (path != m_strCurrentFile) {
        m_pPageList.reset();
        if (m_pExhibit) {
            m_wnd.CloseFile();
            m_pExhibit.reset();
        }
        m_pExhibit = CPEXFileFactory::OpenTextPEXFile(path);
        if (m_pExhibit) {
            std::string file;
            if (m_pExhibit->GetFile(file)) {
                m_wnd.ViewFile(file);
                // Waits here so that a page drawn right after this call finds the document loaded.
                m_wnd.WaitUntilDocumentLoaded();
            }
        }
        m_strCurrentFile = path;
    }
    // Kept apart from the path check: a document first loaded without page information gets its
    // page list on a later call, without being opened again.
    if (withPageInfo && m_pExhibit && !m_pPageList) {
        std::string pages;
        if (m_pExhibit->GetPageMLFile(pages)) {
            m_pPageList = std::make_unique<CPageMLDoc>();
            m_pPageList->Load(pages);
        }
    }
}

std::unique_ptr<plat::gfx::Image> CStellentCtlr::GetAnnotatedBitmap(int page, std::uint32_t attribute,
                                                                    const std::vector<VT_RANGE>& ranges,
                                                                    int option) {
    VXLogPPDebug("bnd::CStellentCtlr::GetAnnotatedBitmap(int, unsigned long, std::vector<VT_RANGE>&, int)");
    // Annotations stay in the window between calls, so those of the previous drawing are cleared
    // first; with no ranges the page comes out plain.
    m_wnd.RemoveAllAnnotations();
    for (const VT_RANGE& range : ranges) m_wnd.AddAnnotation(0, 0, 0, attribute, range.start, range.end, 0);
    return m_wnd.DrawPageToBitmap(page, option);
}

void CStellentCtlr::CloseCurrentFile() {
    VXLogPPDebug("bnd::CStellentCtlr::CloseCurrentFile()");
    if (m_pExhibit) {
        m_wnd.CloseFile();
        m_strCurrentFile.clear();
        m_pExhibit.reset();
    }
    m_pPageList.reset();
}

void CStellentCtlr::OnEvent(CKvoEvent* event) {
    if (event == nullptr) return;
    // Code 28 closes only the file its text names, and the empty check keeps an event without text
    // from matching when nothing is loaded. Category 7800 with code 22 closes whatever file is
    // open.
    if ((event->GetCode() == 28 && !m_strCurrentFile.empty() && m_strCurrentFile == event->GetText()) ||
        (event->GetCategory() == 7800 && event->GetCode() == 22))
        CloseCurrentFile();
}

}  // namespace bnd

bnd::CStellentCtlr* RqxGetStellentCtlr() {
    // The static's initializer runs once, even with several threads calling. The object is never
    // deleted, so its destructor does not run at exit.
    static bnd::CStellentCtlr* controller = [] {
        auto* made = new bnd::CStellentCtlr();
        made->Initialize();
        return made;
    }();
    return controller;
}
