#include "docview/ex/ViewerTechWndEx.h"

#include <exception>

#include "devkit/Exception.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "docview/ViewerTechInfoCreators.h"
#include "docview/content/PageMLDoc.h"
#include "docview/content/ViewerTechPageInfo.h"
#include "docview/content/ViewerTechWordInfo.h"
#include "foundation/text/ClipboardText.h"

namespace {

constexpr const char* kSource = "ViewerTechWndEx";
constexpr const char* kUnableToOpen = "Unable to open Viewer Technology XML files '%s'.";

// Logs whatever an open step threw, with the step's own line.
void logOpenFailure(unsigned long line) {
    try {
        throw;
    } catch (CVXException* e) {
        LogVXException(e, kSource, line);
    } catch (CException* e) {
        LogMFCException(e, kSource, line);
    } catch (...) {
        LogUnknownException(kSource, line);
    }
}

}  // namespace

CViewerTechWndEx::CViewerTechWndEx(IViewerTechWndExNotifier* notifier) : m_pNotifier(notifier) {
    VXLogPPDebug("CViewerTechWndEx::CViewerTechWndEx(IViewerTechWndExNotifier*)");
}

CViewerTechWndEx::~CViewerTechWndEx() {
    // The base's pointers must not outlive the objects they point at.
    m_pWordInfo = nullptr;
    m_pPageInfo = nullptr;
    m_pWordInfoEx.reset();
    m_pPageInfoEx.reset();
}

std::string CViewerTechWndEx::CreateTmpWordOffsetXml(const std::string& path) {
    CViewerTechWordInfoCreator creator(false);
    return creator.CreateTmpWordOffsetXml(path);
}

std::string CViewerTechWndEx::CreateTmpPageInfo(const std::string& path) {
    CViewerTechPageInfoCreator creator(false);
    return creator.CreateTmpPageInfo(path);
}

void CViewerTechWndEx::ViewFile(const std::string& path) {
    CViewerTechWnd::ViewFile(path);
    if (!m_pWordInfoEx) OpenWordInfo(CreateTmpWordOffsetXml(path));
    if (m_pPageList && m_pPageList->GetPageCount() > 0) {
        if (m_pPageInfoEx) {
            m_pPageInfo = nullptr;
            m_pPageInfoEx.reset();
        }
        OpenPageInfoFromPageList(*m_pPageList);
        return;
    }
    if (m_pPageInfoEx) return;
    OpenPageInfo(CreateTmpPageInfo(path), true);
}

void CViewerTechWndEx::HandSideFilesToBase() {
    m_pWordInfo = m_pWordInfoEx.get();
    m_pPageInfo = m_pPageInfoEx.get();
}

bool CViewerTechWndEx::OpenWordInfo(const std::string& path) {
    if (m_pWordInfoEx) {
        HandSideFilesToBase();
        return true;
    }
    try {
        m_pWordInfoEx = std::make_unique<CViewerTechWordInfo>();
        if (m_pWordInfoEx->Open(path, true)) {
            HandSideFilesToBase();
            return true;
        }
        VXLogPPWarnF(kUnableToOpen, path.c_str());
        CloseSideFiles();
        return false;
    } catch (...) {
        logOpenFailure(143);
    }
    VXLogPPWarnF(kUnableToOpen, path.c_str());
    CloseSideFiles();
    return false;
}

bool CViewerTechWndEx::OpenPageInfo(const std::string& path, bool deleteAfterLoad) {
    if (m_pPageInfoEx) {
        HandSideFilesToBase();
        return true;
    }
    try {
        m_pPageInfoEx = std::make_unique<CViewerTechPageInfo>();
        m_pPageInfoEx->Load(path, deleteAfterLoad);
        HandSideFilesToBase();
        return true;
    } catch (...) {
        logOpenFailure(84);
    }
    VXLogPPWarnF(kUnableToOpen, path.c_str());
    CloseSideFiles();
    return false;
}

bool CViewerTechWndEx::OpenPageInfoFromPageList(const CPageMLDoc& pageList) {
    try {
        if (!m_pPageInfoEx) {
            m_pPageInfoEx = std::make_unique<CViewerTechPageInfo>();
            m_pPageInfoEx->LoadFromPageMLDoc(pageList);
        }
        HandSideFilesToBase();
        return true;
    } catch (...) {
        logOpenFailure(113);
    }
    VXLogPPWarnF(kUnableToOpen, pageList.GetPath().c_str());
    CloseSideFiles();
    return false;
}

void CViewerTechWndEx::CloseSideFiles() {
    m_pWordInfo = nullptr;
    m_pPageInfo = nullptr;
    if (m_pWordInfoEx) m_pWordInfoEx->Close();
    if (m_pPageInfoEx) m_pPageInfoEx->Clear();
    m_pWordInfoEx.reset();
    m_pPageInfoEx.reset();
}

void CViewerTechWndEx::CloseFile() {
    CViewerTechWnd::CloseFile();
    CloseSideFiles();
}

void CViewerTechWndEx::OnDocumentLoaded() {
    if (m_pNotifier) m_pNotifier->OnDocumentLoaded();
}

void CViewerTechWndEx::CopySelectionToClipboardWithCitation() {
    std::uint32_t start = 0, end = 0;
    GetSelectedOffsets(start, end);
    const std::string text = GetText(start, end);
    CopyTextToClipboard(this, text.c_str());
}
