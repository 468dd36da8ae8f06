/*
 * Checks, opens and saves a document's content on behalf of its window. The page calls Open on the
 * content control, which looks up the exhibit's path in the bundle and hands it to the CContentUI
 * it was created with; the window's check then either passes or throws. The window in turn asks
 * its control for the content id, kind and data type, and has defaults for when no control is set.
 */
#include "display/documents/ContentUI.h"

#include <cerrno>
#include <filesystem>

#include "bundle/manager/BundleManager.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/OptionsController.h"
#include "controllers/core/PubDocUIController.h"
#include "controllers/core/PubSaveAs.h"
#include "devkit/VXLogger.h"
#include "display/tabs/OpenContentErr.h"
#include "display/tabs/SearchFilesRoot.h"
#include "platform/fs/File.h"
#include "shell/kit/frame/ContentExceptions.h"

namespace {

const CContentId& NoContent() {
    // Static because GetContentId hands out a reference that must outlive the call.
    static const CContentId none;
    return none;
}

}  // namespace

CContentUI::~CContentUI() = default;

int CheckContentFileAccess(const std::string& file) {
    plat::fs::File handle;
    // An empty path counts as a missing file and is not passed to open.
    const int error = file.empty() ? ENOENT
                                   : handle.open(file, plat::fs::Access::Read, plat::fs::Share::Read,
                                                 plat::fs::Disposition::OpenExisting);
    if (error != 0) return OpenContentErr::FromHostError(error);
    // A folder opens here for reading; the system refuses it as access denied.
    std::error_code ec;
    // The error_code form does not throw; if the query itself fails, the file is taken as not
    // being a folder.
    if (std::filesystem::is_directory(file, ec)) return OpenContentErr::eOpenFailAccess;
    return 0;
}

void CContentUI::Open(const std::string& file, const std::string&) {
    const int code = CheckContentFileAccess(file);
    // Thrown as a pointer, so whoever catches it must delete it, as CDocumentPageWnd::OnCreate
    // does.
    if (code != 0) throw new CPubContentOpenException(GetContentKind(), GetDataType(), code);
}

int CContentUI::GetDataType() {
    return m_pContentCtrl ? m_pContentCtrl->GetDataType() : 1;
}

int CContentUI::GetContentKind() {
    return m_pContentCtrl ? m_pContentCtrl->GetContentId().m_nKind : CContentId::kindNone;
}

const CContentId& CContentUI::GetContentId() {
    return m_pContentCtrl ? m_pContentCtrl->GetContentId() : NoContent();
}

std::string CContentUI::GetContentFilePath() {
    CBundleManager* bundles = CBundleManager::GetInstance();
    return bundles != nullptr ? bundles->GetExhibitPath(GetContentId()) : std::string();
}

std::string CContentUI::GetSearchFilesFolder() {
    return GetCurrentSearchFilesFolder();
}

CDocumentContentCtrl::CDocumentContentCtrl(IBaseContentDisplayRequest* request, int)
    : IContentCtrl(request), m_nDataType(1) {
    VXLogPPDebug("CDocumentContentCtrl::CDocumentContentCtrl");
    Subscribe(COptionsControllerEvent::kCategory, COptionsControllerEvent::kCode);
}

CDocumentContentCtrl::~CDocumentContentCtrl() {
    VXLogPPDebug("CDocumentContentCtrl::~CDocumentContentCtrl");
    // Ends the subscription made in the constructor before this object goes away.
    UnsubscribeAll();
}

void CDocumentContentCtrl::OnEvent(CKvoEvent*) {
    VXLogPPDebug("CDocumentContentCtrl::OnEvent");
}

void CDocumentContentCtrl::Open(const CContentId& id, const char* title) {
    VXLogPPDebug("CDocumentContentCtrl::Open");
    // Stored before the window is opened, because that step may throw; the properties and save
    // commands work from this id.
    m_contentId = id;
    std::string path;
    if (m_nDataType == 1) {
        // Without a bundle manager the path stays empty, which CheckContentFileAccess reports as a
        // missing file.
        if (CBundleManager* bundles = CBundleManager::GetInstance()) path = bundles->GetExhibitFilePath(id);
    }
    if (m_pRequest) {
        // A request that is not a CContentUI is left unopened without an error. A null title
        // becomes "" because a std::string must not be built from null.
        if (auto* ui = dynamic_cast<CContentUI*>(m_pRequest)) ui->Open(path, title ? title : "");
    }
}

void CDocumentContentCtrl::OnProperties() {
    VXLogPPDebug("CDocumentContentCtrl::OnProperties");
    CPublisherAppManager* app = RqxGetAppManager();
    if (cui::CPubDocUIController* docs = RqxGetPubDocUIController())
        docs->EditProperties(m_contentId, m_nDataType, app != nullptr && app->m_bViewer);
}

bool CDocumentContentCtrl::SaveAs(int kind) {
    CPubDocSaveAs command(m_contentId, static_cast<EPubDocSaveType>(kind));
    // The three save commands differ only in the type passed here, and the result of Execute is
    // their result.
    return command.Execute(false);
}

bool CDocumentContentCtrl::OnSaveAsPex() {
    VXLogPPDebug("CDocumentContentCtrl::OnSaveAsPex");
    return SaveAs(kPubDocSavePex);
}

bool CDocumentContentCtrl::OnSaveAsNative() {
    VXLogPPDebug("CDocumentContentCtrl::OnSaveAsNative");
    return SaveAs(kPubDocSaveNative);
}

bool CDocumentContentCtrl::OnSaveAsImage() {
    VXLogPPDebug("CDocumentContentCtrl::OnSaveAsImage");
    return SaveAs(kPubDocSaveImage);
}
