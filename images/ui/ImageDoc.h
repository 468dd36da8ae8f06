#pragma once
#include <boost/signals2/shared_connection_block.hpp>
#include <boost/signals2/signal.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "images/engine/PageHilites.h"
#include "images/engine/TzImage.h"

class CContentId;
class IContentCtrl;

// The views of an image document: the document tells each of them about every change through
// OnUpdate with a hint number and an optional object (the document-view link of the program).
class IImageDocView {
public:
    virtual ~IImageDocView() = default;
    // sender: the view that caused the change (null for the document's own hints).
    virtual void OnUpdate(IImageDocView* sender, long hint, const void* object) = 0;
};

// Update hints of an image document.
namespace imagehint {
inline constexpr long kPageChanged = 1;
inline constexpr long kViewProperties = 2;
inline constexpr long kHiliteChanged = 3;
inline constexpr long kHiliteAdded = 4;
inline constexpr long kHiliteRemoved = 5;
inline constexpr long kShowHilite = 6;
}  // namespace imagehint

// The object of hints 3 to 6: the hilite concerned, valid for the duration of the update.
class CUpdateHintHilite {
public:
    explicit CUpdateHintHilite(TzImage::CPageHilite& hilite) : m_hilite(hilite) {}
    TzImage::CPageHilite& m_hilite;
};

// A smart tag found in the page's text (drawn underlined); nothing makes one yet.
class CSmartTagHilite : public TzImage::CPageHilite {
public:
    using CPageHilite::CPageHilite;
    bool IsSameKind(const TzImage::CPageHilite* other) const override;
    bool Matches(const TzImage::CPageHilite* other) const override;
};

// A link in the page's text (drawn blue and underlined); nothing makes one yet.
class CLinkHilite : public TzImage::CPageHilite {
public:
    using CPageHilite::CPageHilite;
    bool IsSameKind(const TzImage::CPageHilite* other) const override;
    bool Matches(const TzImage::CPageHilite* other) const override;
};

// The hilites of every page, created page by page on request, with the document's scale
// stamped on each page; the pages' three notifications are re-fired on the provider's own.
class CPubPageHilitesProvider : public TzImage::CMultiPageHilitesProvider {
public:
    CPubPageHilitesProvider(float scale, IContentCtrl* contentCtrl)
        : CMultiPageHilitesProvider(scale), m_pContentCtrl(contentCtrl) {}
    TzImage::CPageHilites& GetPageHilites(int page) override;
    int GetLastRequestedPage() const { return m_nLastPage; }
    void SetScale(float scale) { m_fScale = scale; }
    IContentCtrl* GetContentCtrl() const { return m_pContentCtrl; }

private:
    IContentCtrl* m_pContentCtrl;
    int m_nLastPage = -1;
};

// The per-page view properties of an opened exhibit.
class CPubPageViewPropertiesProvider : public TzImage::CMultiPageViewPropertiesProvider {
public:
    explicit CPubPageViewPropertiesProvider(IContentCtrl* contentCtrl) : m_pContentCtrl(contentCtrl) {}
    IContentCtrl* GetContentCtrl() const { return m_pContentCtrl; }

private:
    IContentCtrl* m_pContentCtrl;
};

// The document of an image page: the paged image with its hilites, whose every notification
// becomes an update hint for the views. Notifications stay blocked from construction until
// the first view's initial update unblocks them.
class CTzImageDoc {
public:
    CTzImageDoc();
    virtual ~CTzImageDoc();
    CTzImageDoc(const CTzImageDoc&) = delete;
    CTzImageDoc& operator=(const CTzImageDoc&) = delete;

    void AddView(IImageDocView* view);
    void RemoveView(IImageDocView* view);
    const std::vector<IImageDocView*>& GetViews() const { return m_views; }
    void UpdateAllViews(IImageDocView* sender, long hint, const void* object);
    void SetTitle(const std::string& title) { m_strTitle = title; }
    const std::string& GetTitle() const { return m_strTitle; }

    // Proves that the file can be read; the image itself is read by the engine.
    virtual bool OnOpenDocument(const std::string& path);

    virtual void BlockImageNotifications();
    virtual void UnblockImageNotifications();
    virtual void ShowHilite(TzImage::CPageHilite& hilite);
    // The selectable hilites of the current page whose scaled rectangle holds the point (left
    // and top edges inclusive); true when there is one.
    virtual bool GetHilitesAt(TzImage::HiliteList& out, float x, float y);
    virtual bool AddHilite(std::shared_ptr<TzImage::CPageHilite> hilite);
    virtual bool SetHiliteRect(TzImage::CPageHilite& hilite, const TzImage::RectF& rect);
    // Asks "Delete hilite?"; removes the first matching hilite of its page on Yes.
    virtual bool DeleteHilite(const TzImage::CPageHilite& hilite);
    // Every page (pages are created on demand).
    virtual void RemoveMatchingHilites(const TzImage::CPageHilite& sample);
    // Only pages whose hilites are already loaded.
    virtual void RemoveHilitesOfKind(const TzImage::CPageHilite& sample);
    virtual float GetHiliteScale() { return m_fHiliteScale; }
    virtual float GetInverseHiliteScale() { return m_fInverseHiliteScale; }
    virtual void SetHiliteScale(float scale);

    virtual void OnViewPropertiesChanged(TzImage::CGlobalViewProperties& properties);
    virtual void OnPageChanged(int page);
    virtual void OnPageViewPropertiesChanged(TzImage::CPageViewProperties& properties);
    virtual void OnHiliteAdded(TzImage::CPageHilites& page, TzImage::CPageHilite& hilite);
    virtual void OnHiliteChanged(TzImage::CPageHilites& page, TzImage::CPageHilite& hilite);
    virtual void OnHiliteRemoved(TzImage::CPageHilites& page, TzImage::CPageHilite& hilite);

    std::shared_ptr<CTzImage> GetImage() const { return m_pImage; }

protected:
    // For tests and documents over another image.
    explicit CTzImageDoc(std::shared_ptr<CTzImage> image);

    std::shared_ptr<CTzImage> m_pImage;

private:
    void Connect();

    boost::signals2::scoped_connection m_viewPropsConnection;
    boost::signals2::scoped_connection m_pageConnection;
    std::optional<boost::signals2::shared_connection_block> m_viewPropsBlock;
    std::optional<boost::signals2::shared_connection_block> m_pageBlock;
    float m_fHiliteScale = 1.0f;
    float m_fInverseHiliteScale = 1.0f;
    std::vector<IImageDocView*> m_views;
    std::string m_strTitle;
};

// The image document the program creates: it opens the exhibit with its page providers, knows
// the content control of its page and the scale between stored hilites and the page bitmap.
class CPubImageDoc : public CTzImageDoc {
public:
    CPubImageDoc() = default;
    explicit CPubImageDoc(std::shared_ptr<CTzImage> image) : CTzImageDoc(std::move(image)) {}
    ~CPubImageDoc() override;

    bool OnOpenDocument(const std::string& path) override;
    void BlockImageNotifications() override;
    void UnblockImageNotifications() override;
    float GetHiliteScale() override { return m_fOwnHiliteScale; }

    // The text of the last failed open of any image document.
    virtual std::string GetLastErrorText();
    // The content control's data type (1 document); 1 without a control.
    virtual int GetDataType();
    // The content control's id; null without a control.
    virtual const CContentId* GetContentId();

    void SetContentCtrl(IContentCtrl* ctrl) { m_pContentCtrl = ctrl; }
    IContentCtrl* GetContentCtrl() const { return m_pContentCtrl; }
    const std::shared_ptr<CPubPageHilitesProvider>& GetHilitesProvider() const { return m_pHilites; }

private:
    // The data folder of a portable exhibit: its OCR member extracted as "OCR\<exhibit>.xml"
    // into a folder of this document's; empty when there is none.
    std::string ExtractPackageOcr(const std::string& path);

    IContentCtrl* m_pContentCtrl = nullptr;
    // The folder ExtractPackageOcr made; removed with the document or at the next open.
    std::string m_strOcrFolder;
    std::shared_ptr<CPubPageViewPropertiesProvider> m_pViewProps;
    std::shared_ptr<CPubPageHilitesProvider> m_pHilites;
    boost::signals2::scoped_connection m_providerConnection;
    std::vector<boost::signals2::scoped_connection> m_hiliteConnections;
    std::optional<boost::signals2::shared_connection_block> m_providerBlock;
    float m_fOwnHiliteScale = 1.0f;
};

// The process-wide text of the last image-document error.
std::string& ImageDocLastError();
