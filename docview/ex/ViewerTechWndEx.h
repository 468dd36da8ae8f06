#pragma once
#include <memory>
#include <string>

#include "docview/window/ViewerTechWnd.h"

class CPageMLDoc;
class CViewerTechPageInfo;
class CViewerTechWordInfo;

// Hears that a document-view window has finished loading a file.
class IViewerTechWndExNotifier {
public:
    virtual ~IViewerTechWndExNotifier() = default;
    virtual void OnDocumentLoaded() {}
};

// A document-view window that, when it views a file, also makes and opens the file's side
// files (word offsets and page information) and hands them to the base window; closing the
// file closes and deletes them. The notifier (optional, not owned) hears every completed load.
class CViewerTechWndEx : public CViewerTechWnd {
public:
    explicit CViewerTechWndEx(IViewerTechWndExNotifier* notifier = nullptr);
    ~CViewerTechWndEx() override;

    void CopySelectionToClipboardWithCitation() override;
    // Views the file, then opens its side files. An export failure throws the kit's exception.
    void ViewFile(const std::string& path) override;
    void CloseFile() override;
    void OnDocumentLoaded() override;

    bool OpenWordInfo(const std::string& path);
    bool OpenPageInfo(const std::string& path, bool deleteAfterLoad);
    bool OpenPageInfoFromPageList(const CPageMLDoc& pageList);
    void CloseSideFiles();

    CViewerTechPageInfo* PageInfo() const { return m_pPageInfoEx.get(); }
    CViewerTechWordInfo* WordInfo() const { return m_pWordInfoEx.get(); }

protected:
    // The side-file exports; each returns a new temporary file that the caller owns.
    virtual std::string CreateTmpWordOffsetXml(const std::string& path);
    virtual std::string CreateTmpPageInfo(const std::string& path);

private:
    void HandSideFilesToBase();

    std::unique_ptr<CViewerTechPageInfo> m_pPageInfoEx;
    std::unique_ptr<CViewerTechWordInfo> m_pWordInfoEx;
    IViewerTechWndExNotifier* m_pNotifier = nullptr;
};
