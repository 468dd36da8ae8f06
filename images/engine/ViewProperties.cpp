/*
 * Copies view state between property sets and creates a page's set on first request, forwarding
 * its change signal to the provider's own. Assigning raises no signal; NotifyChanged has to be
 * called for that.
 */
#include "images/engine/ViewProperties.h"

namespace TzImage {

void CPageViewProperties::Assign(const CPageViewProperties& other) {
    m_nPage = other.m_nPage;
    m_fScrollX = other.m_fScrollX;
    m_fScrollY = other.m_fScrollY;
    m_dRotation = other.m_dRotation;
    m_fZoomScale = other.m_fZoomScale;
    m_fZoomFactor = other.m_fZoomFactor;
    m_nFit = other.m_nFit;
    m_nSelectMode = other.m_nSelectMode;
}

void CGlobalViewProperties::Assign(const CGlobalViewProperties& other) {
    m_nSelectMode = other.m_nSelectMode;
    m_nFit = other.m_nFit;
    m_fZoomScale = other.m_fZoomScale;
    m_fZoomFactor = other.m_fZoomFactor;
}

void CMultiPageViewPropertiesProvider::Connect(CPageViewProperties& page) {
    page.m_sigChanged.connect([this](CPageViewProperties& p) { OnPropertiesChanged(p); });
}

CPageViewProperties& CMultiPageViewPropertiesProvider::GetPageViewProperties(int page) {
    auto it = m_pages.find(page);
    if (it != m_pages.end()) return it->second;
    CPageViewProperties& entry = m_pages.emplace(page, CPageViewProperties()).first->second;
    entry.m_nPage = page;
    // Connected only after it sits in the map, because copying an entry drops its connections.
    // Adding further pages leaves this reference valid.
    Connect(entry);
    return entry;
}

}  // namespace TzImage
