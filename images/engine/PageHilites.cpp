/*
 * Keeps highlight rectangles page by page and tells listeners when they change. A provider creates
 * a page entry the first time it is asked for and forwards that entry's changed and added signals;
 * the entry stamps its page number and scale on each hilite it takes in, then answers searches,
 * hit tests and colour grouping. Hilites are held by shared pointer, so a copied page entry refers
 * to the same objects as its source. Removal works through samples: the concrete hilite class
 * decides what counts as the same kind or a match.
 */
#include "images/engine/PageHilites.h"

#include <algorithm>

namespace TzImage {

void CPageHilite::Assign(const CPageHilite& other) {
    m_bInteractive = other.m_bInteractive;
    m_nPage = other.m_nPage;
    m_crColor = other.m_crColor;
    m_fScale = other.m_fScale;
    m_rect = other.m_rect;
}

// Position and size are both multiplied, so at scale 2 the rectangle (10, 20, 30, 40) becomes (20,
// 40, 60, 80). m_rect itself stays unscaled.
RectF CPageHilite::ScaledRect() const {
    RectF r = m_rect;
    if (m_fScale != 1.0f) {
        r.X *= m_fScale;
        r.Y *= m_fScale;
        r.Width *= m_fScale;
        r.Height *= m_fScale;
    }
    return r;
}

}  // namespace TzImage

CSearchHitHilite::CSearchHitHilite(const TzImage::RectF& rect, int page)
    : CPageHilite(rect, TzImage::MakeColor(192, 192, 192), page) {
    // HitTest therefore passes over search hits unless it is called with includeAll.
    m_bInteractive = false;
}

bool CSearchHitHilite::IsSameKind(const TzImage::CPageHilite* other) const {
    return dynamic_cast<const CSearchHitHilite*>(other) != nullptr;
}

bool CSearchHitHilite::Matches(const TzImage::CPageHilite* other) const {
    const auto* hit = dynamic_cast<const CSearchHitHilite*>(other);
    // Page and scale take part, and adding a hilite overwrites both. A sample must carry the
    // stamped values: one with scale 1 does not match the same hit on a page with scale 1.5.
    return hit && hit->m_rect == m_rect && hit->m_crColor == m_crColor && hit->m_nPage == m_nPage &&
           hit->m_bInteractive == m_bInteractive && hit->m_fScale == m_fScale;
}

void CAnnotationHilite::Assign(const TzImage::CPageHilite& other) {
    CPageHilite::Assign(other);
    // Assigning from another kind of hilite copies the base values only; id, data and text keep
    // what they held.
    if (const auto* annotation = dynamic_cast<const CAnnotationHilite*>(&other)) {
        m_nAnnotationId = annotation->m_nAnnotationId;
        m_nData = annotation->m_nData;
        m_strText = annotation->m_strText;
    }
}

bool CAnnotationHilite::IsSameKind(const TzImage::CPageHilite* other) const {
    return dynamic_cast<const CAnnotationHilite*>(other) != nullptr;
}

bool CAnnotationHilite::Matches(const TzImage::CPageHilite* other) const {
    const auto* annotation = dynamic_cast<const CAnnotationHilite*>(other);
    // The id alone decides, so a sample with any rectangle, colour or page finds the annotation.
    return annotation && annotation->m_nAnnotationId == m_nAnnotationId;
}

namespace TzImage {

// ------------------------------------------------------------------ CPageHilites

CPageHilites::CPageHilites(const CPageHilites& other)
    : m_fScale(other.m_fScale), m_nPage(other.m_nPage), m_hilites(other.m_hilites) {}

CPageHilites::~CPageHilites() {
    // The hilites go before the signals, so a hilite's own destruction sees live signals.
    m_hilites.clear();
}

void CPageHilites::Stamp(CPageHilite& hilite) const {
    hilite.m_nPage = m_nPage;
    hilite.m_fScale = m_fScale;
}

void CPageHilites::ConnectHilite(CPageHilite& hilite) {
    using Slot = boost::signals2::signal<void(CPageHilite&)>::slot_type;
    // The slot captures a raw pointer to this page. Tracking m_lifetime makes the signal drop the
    // slot once the page is gone. Neither add method calls this, and a second call for the same
    // hilite would announce each change twice.
    hilite.m_sigChanged.connect(
        Slot([this](CPageHilite& h) { OnHiliteChanged(h); }).track_foreign(m_lifetime));
}

bool CPageHilites::AddHilites(HiliteList::const_iterator first, HiliteList::const_iterator last,
                              bool notify) {
    for (auto it = first; it != last; ++it)
        if (*it) Stamp(**it);
    // The range must not point into this page's own list, since the insertion may move the
    // elements it is reading.
    m_hilites.insert(m_hilites.end(), first, last);
    if (notify && first != last && *first) OnHiliteChanged(**first);
    return true;
}

bool CPageHilites::AddHilite(std::shared_ptr<CPageHilite> hilite) {
    if (!hilite) return false;
    // Stamped before the signal, so listeners already see the right page and scale.
    Stamp(*hilite);
    m_hilites.push_back(hilite);
    OnHiliteAdded(*hilite);
    return true;
}

bool CPageHilites::RemoveHilite(const CPageHilite& sample) {
    for (auto it = m_hilites.begin(); it != m_hilites.end(); ++it) {
        if (!sample.Matches(it->get())) continue;
        // Kept alive until the listeners have seen it.
        std::shared_ptr<CPageHilite> removed = *it;
        // Erased before the signal, so listeners find the list without it. The loop is left
        // straight afterwards, which lets a listener change the list without upsetting the
        // iterator.
        m_hilites.erase(it);
        OnHiliteRemoved(*removed);
        return true;
    }
    return false;
}

void CPageHilites::RemoveHilitesOfKind(const CPageHilite& sample) {
    HiliteList removed;
    // Moves the hilites to drop behind those to keep, both in their old order: S1 A1 S2 A2 with an
    // annotation as sample becomes S1 S2 | A1 A2. The signals wait until the list is final, and
    // the local list keeps the removed hilites alive meanwhile.
    auto keep = std::stable_partition(m_hilites.begin(), m_hilites.end(),
                                      [&](const auto& h) { return !h->IsSameKind(&sample); });
    removed.assign(keep, m_hilites.end());
    m_hilites.erase(keep, m_hilites.end());
    for (const auto& h : removed) m_sigRemoved(*this, *h);
}

void CPageHilites::RemoveMatchingHilites(const CPageHilite& sample) {
    HiliteList removed;
    // Takes out every match, where RemoveHilite stops at the first. Here each stored hilite is
    // asked about the sample, not the other way round.
    auto keep = std::stable_partition(m_hilites.begin(), m_hilites.end(),
                                      [&](const auto& h) { return !h->Matches(&sample); });
    removed.assign(keep, m_hilites.end());
    m_hilites.erase(keep, m_hilites.end());
    for (const auto& h : removed) m_sigRemoved(*this, *h);
}

bool CPageHilites::FindHilite(const CPageHilite& sample, std::shared_ptr<CPageHilite>& out) {
    out.reset();
    for (const auto& h : m_hilites) {
        if (sample.Matches(h.get())) {
            out = h;
            return true;
        }
    }
    return false;
}

void CPageHilites::HitTest(const PointF& pt, HiliteList& out, bool includeAll) {
    // Cleared first, so out must not be the list that GetHilites returns.
    out.clear();
    for (const auto& h : m_hilites) {
        const RectF r = h->ScaledRect();
        // Right and bottom edges are excluded, so a point on the border of two adjoining hilites
        // hits just one of them.
        const bool hit = r.X <= pt.X && pt.X < r.X + r.Width && r.Y <= pt.Y && pt.Y < r.Y + r.Height;
        if (hit && (h->m_bInteractive || includeAll)) out.push_back(h);
    }
}

void CPageHilites::GetRectsByColor(std::map<COLORREF, std::vector<RectF>>& out) {
    out.clear();
    for (const auto& h : m_hilites) out[h->m_crColor].push_back(h->ScaledRect());
}

// ------------------------------------------------------------------ CMultiPageHilitesProvider

CMultiPageHilitesProvider::~CMultiPageHilitesProvider() {
    m_pages.clear();
}

CPageHilites& CMultiPageHilitesProvider::CreatePage(int page) {
    // The signals are connected on the entry inside the map, because the temporary's signals are
    // not copied. Map entries keep their address when others are inserted, so the returned
    // reference stays good until the entry is erased.
    CPageHilites& entry = m_pages.emplace(page, CPageHilites()).first->second;
    entry.m_nPage = page;
    entry.m_sigChanged.connect([this](CPageHilites& p, CPageHilite& h) { OnHiliteChanged(p, h); });
    entry.m_sigAdded.connect([this](CPageHilites& p, CPageHilite& h) { OnHiliteAdded(p, h); });
    return entry;
}

CPageHilites& CMultiPageHilitesProvider::GetPageHilites(int page) {
    auto it = m_pages.find(page);
    if (it != m_pages.end()) return it->second;
    return CreatePage(page);
}

bool CMultiPageHilitesProvider::HasHilites(int page) {
    // Looks up without creating, so asking does not raise the page count.
    auto it = m_pages.find(page);
    return it != m_pages.end() && !it->second.m_hilites.empty();
}

void CMultiPageHilitesProvider::ClearAll() {
    // RemoveAll empties the lists without removed signals. References obtained from GetPageHilites
    // are invalid after the map is cleared.
    for (auto& [page, entry] : m_pages) entry.RemoveAll();
    m_pages.clear();
}

}  // namespace TzImage
