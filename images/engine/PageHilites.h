#pragma once
#include <boost/signals2/signal.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "images/engine/Geometry.h"

// The hilites drawn over image pages (search hits, annotations) and the providers that keep
// them page by page. Every change is announced through signals held by value: copying an
// object gives it fresh signals without connections.
namespace TzImage {

class CPageHilite {
public:
    CPageHilite() = default;
    explicit CPageHilite(const RectF& rect) : m_rect(rect) {}
    CPageHilite(const RectF& rect, COLORREF color, int page)
        : m_nPage(page), m_crColor(color), m_rect(rect) {}
    CPageHilite(const CPageHilite& other) { CPageHilite::Assign(other); }
    CPageHilite& operator=(const CPageHilite& other) {
        Assign(other);
        return *this;
    }
    virtual ~CPageHilite() = default;

    // Copies the values, never the signal.
    virtual void Assign(const CPageHilite& other);
    // True when `other` is of this hilite's concrete class.
    virtual bool IsSameKind(const CPageHilite* other) const = 0;
    // True when `other` denotes the same thing.
    virtual bool Matches(const CPageHilite* other) const = 0;
    virtual void NotifyChanged() { m_sigChanged(*this); }

    // The rectangle multiplied by the scale.
    RectF ScaledRect() const;

    boost::signals2::signal<void(CPageHilite&)> m_sigChanged;
    bool m_bInteractive = true;
    int m_nPage = -1;
    COLORREF m_crColor = MakeColor(168, 168, 168);
    float m_fScale = 1.0f;
    RectF m_rect;
};

}  // namespace TzImage

// A hit of a text search: not interactive, drawn in light grey.
class CSearchHitHilite : public TzImage::CPageHilite {
public:
    CSearchHitHilite() = default;
    CSearchHitHilite(const TzImage::RectF& rect, int page);
    bool IsSameKind(const TzImage::CPageHilite* other) const override;
    bool Matches(const TzImage::CPageHilite* other) const override;
};

// An annotation of the exhibit, matched by its id.
class CAnnotationHilite : public TzImage::CPageHilite {
public:
    CAnnotationHilite() = default;
    CAnnotationHilite(const TzImage::RectF& rect, TzImage::COLORREF color, int page, int annotationId)
        : CPageHilite(rect, color, page), m_nAnnotationId(annotationId) {}
    void Assign(const TzImage::CPageHilite& other) override;
    bool IsSameKind(const TzImage::CPageHilite* other) const override;
    bool Matches(const TzImage::CPageHilite* other) const override;

    int m_nAnnotationId = 0;
    int m_nData = 0;
    std::string m_strText;
};

namespace TzImage {

using HiliteList = std::vector<std::shared_ptr<CPageHilite>>;

// The hilites of one page, in insertion order.
class CPageHilites {
public:
    using Signal = boost::signals2::signal<void(CPageHilites&, CPageHilite&)>;

    CPageHilites() = default;
    CPageHilites(const CPageHilites& other);
    CPageHilites& operator=(const CPageHilites&) = delete;
    virtual ~CPageHilites();

    // Stamps page and scale on each, appends them; with notify, one changed signal with the
    // first of a non-empty range.
    virtual bool AddHilites(HiliteList::const_iterator first, HiliteList::const_iterator last, bool notify);
    virtual bool AddHilite(std::shared_ptr<CPageHilite> hilite);
    // Removes the first hilite that the sample matches.
    virtual bool RemoveHilite(const CPageHilite& sample);
    virtual void RemoveHilitesOfKind(const CPageHilite& sample);
    virtual void RemoveMatchingHilites(const CPageHilite& sample);
    virtual void RemoveAll() { Clear(); }
    virtual bool FindHilite(const CPageHilite& sample, std::shared_ptr<CPageHilite>& out);
    virtual void Clear() { m_hilites.clear(); }
    // The hilites whose scaled rectangle holds the point (left and top edges inclusive);
    // hilites that are not interactive only with includeAll.
    virtual void HitTest(const PointF& pt, HiliteList& out, bool includeAll);
    virtual HiliteList& GetHilites() { return m_hilites; }
    virtual void GetRectsByColor(std::map<COLORREF, std::vector<RectF>>& out);
    virtual void OnHiliteChanged(CPageHilite& hilite) { m_sigChanged(*this, hilite); }
    virtual void OnHiliteAdded(CPageHilite& hilite) { m_sigAdded(*this, hilite); }
    virtual void OnHiliteRemoved(CPageHilite& hilite) { m_sigRemoved(*this, hilite); }

    // Connects the hilite's own changed signal to OnHiliteChanged of this page for as long as
    // both live: a hilite held elsewhere may outlive the entry it was added to.
    void ConnectHilite(CPageHilite& hilite);

    Signal m_sigChanged;
    Signal m_sigAdded;
    Signal m_sigRemoved;
    float m_fScale = 1.0f;
    int m_nPage = -1;
    HiliteList m_hilites;

private:
    std::shared_ptr<char> m_lifetime = std::make_shared<char>();

    void Stamp(CPageHilite& hilite) const;
};

// The source of all page hilites of one image.
class CPageHilitesProvider {
public:
    using Signal = CPageHilites::Signal;

    explicit CPageHilitesProvider(float scale = 1.0f) : m_fScale(scale) {}
    CPageHilitesProvider(const CPageHilitesProvider&) = delete;
    CPageHilitesProvider& operator=(const CPageHilitesProvider&) = delete;
    virtual ~CPageHilitesProvider() = default;

    virtual int GetPageCount() = 0;
    // The page's entry, created on first use.
    virtual CPageHilites& GetPageHilites(int page) = 0;
    virtual bool HasHilites(int page) = 0;
    virtual bool HasPage(int page) = 0;
    virtual void Reserved(int) = 0;
    virtual void ClearAll() = 0;
    virtual void OnHiliteChanged(CPageHilites& page, CPageHilite& hilite) { m_sigChanged(page, hilite); }
    virtual void OnHiliteAdded(CPageHilites& page, CPageHilite& hilite) { m_sigAdded(page, hilite); }
    virtual void OnHiliteRemoved(CPageHilites& page, CPageHilite& hilite) { m_sigRemoved(page, hilite); }

    Signal m_sigChanged;
    Signal m_sigAdded;
    Signal m_sigRemoved;
    float m_fScale;
};

// Page entries in a map: any page asked for gets one. The pages' changed and added signals
// are forwarded; removed is not.
class CMultiPageHilitesProvider : public CPageHilitesProvider {
public:
    using CPageHilitesProvider::CPageHilitesProvider;
    ~CMultiPageHilitesProvider() override;

    int GetPageCount() override { return int(m_pages.size()); }
    CPageHilites& GetPageHilites(int page) override;
    bool HasHilites(int page) override;
    bool HasPage(int page) override { return m_pages.count(page) != 0; }
    void Reserved(int) override {}
    void ClearAll() override;

protected:
    // Inserts the page's entry and connects it; the entry must be absent.
    CPageHilites& CreatePage(int page);

    std::map<int, CPageHilites> m_pages;
};

}  // namespace TzImage
