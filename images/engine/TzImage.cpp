/*
 * Keeps the viewing state of an open image: the current page, the view properties, the hilites and
 * the zoom range. Most view setters write a value both to the global properties and to those of
 * the current page, so a change of page changes which page entry they reach. Hilite calls go to a
 * provider that keeps one collection per page. LoadBase installs both providers, and the accessors
 * create default ones if they are used earlier. The zoom range is loaded in the constructor and
 * saved in the destructor.
 */
#include "images/engine/TzImage.h"

#include "images/engine/EngineLog.h"

namespace {

constexpr const char* kSource = "TzImage";

void debug(unsigned line, const char* function, const std::string& text) {
    TzImage::log::at(0, kSource, line, function, text);
}

}  // namespace

// Macros rather than functions, so that the line and function name logged are those of the caller.
#define TZ_DEBUG(text) debug(__LINE__, __func__, text)
#define TZ_SIGNATURE() debug(__LINE__, __func__, std::string("CTzImage::") + __func__)

CTzImage::CTzImage(bool loadOption) : m_bLoadOption(loadOption) {
    // During construction this runs CTzImage's own Load, even if a derived class overrides it. The
    // same holds for Save in the destructor.
    Load(nullptr);
    TZ_SIGNATURE();
    ResetBase();
}

CTzImage::~CTzImage() {
    Save(nullptr);
}

// Resets only the file and page state; zoom limits, view properties and hilites stay as they are.
void CTzImage::ResetBase() {
    m_bMultiPage = 0;
    m_strFileName.clear();
    m_nPageCount = 0;
    // -1 stands for no page, so that the first move to page 0 counts as a change in SetNewPage.
    m_nCurrentPage = -1;
    m_bPageModified = 0;
}

bool CTzImage::Save(const char* iniFile) {
    CKvoSettings::Save(iniFile);
    WriteInt("MinZoom", int(m_nMinZoom));
    WriteInt("MaxZoom", int(m_nMaxZoom));
    return true;
}

bool CTzImage::Load(const char* iniFile) {
    CKvoSettings::Load(iniFile);
    ReadDWord("MinZoom", m_nMinZoom, 10);
    ReadDWord("MaxZoom", m_nMaxZoom, 1000);
    return true;
}

bool CTzImage::SetPrevPage() {
    if (!HasPrevPage()) return false;
    return SetNewPage(m_nCurrentPage - 1);
}

bool CTzImage::SetNextPage() {
    TZ_SIGNATURE();
    if (!HasNextPage()) return false;
    return SetNewPage(m_nCurrentPage + 1);
}

// A page outside 0 to m_nPageCount - 1 is ignored, which with a count of 0 means every page.
void CTzImage::SetPage(int page) {
    TZ_SIGNATURE();
    if (page >= 0 && page < m_nPageCount) SetNewPage(page);
}

// Returns true only when the page number changes. It does no range check, so callers test the page
// first.
bool CTzImage::SetNewPage(int page) {
    if (page == m_nCurrentPage) return false;
    m_nCurrentPage = page;
    return true;
}

// Installs the given providers, or new default ones for null arguments. Each call replaces the
// earlier providers, so references obtained from them should not be kept across it.
int CTzImage::LoadBase(std::shared_ptr<TzImage::CPageViewPropertiesProvider> viewProps,
                       std::shared_ptr<TzImage::CPageHilitesProvider> hilites) {
    debug(__LINE__, __func__, "CTzImage::Load");
    if (viewProps) {
        m_pViewPropsProvider = std::move(viewProps);
    } else {
        TZ_DEBUG("Allocating CMultiPageViewPropertiesProvider");
        m_pViewPropsProvider = std::make_shared<TzImage::CMultiPageViewPropertiesProvider>();
    }
    if (hilites) {
        m_pHilitesProvider = std::move(hilites);
    } else {
        TZ_DEBUG("Allocating CMultiPageHilitesProvider");
        m_pHilitesProvider = std::make_shared<TzImage::CMultiPageHilitesProvider>(1.0f);
    }
    return 1;
}

// Creates the provider on demand, so the setters work before LoadBase. While no page is set, the
// index handed to the provider is -1.
TzImage::CPageViewProperties& CTzImage::CurrentPageProps() {
    if (!m_pViewPropsProvider)
        m_pViewPropsProvider = std::make_shared<TzImage::CMultiPageViewPropertiesProvider>();
    return m_pViewPropsProvider->GetPageViewProperties(m_nCurrentPage);
}

// Const, yet it may create the provider on first use, so that lookups need no null check.
TzImage::CPageHilitesProvider& CTzImage::HilitesProvider() const {
    if (!m_pHilitesProvider) m_pHilitesProvider = std::make_shared<TzImage::CMultiPageHilitesProvider>(1.0f);
    return *m_pHilitesProvider;
}

TzImage::CPageHilites& CTzImage::GetPageHilites(int page) const {
    debug(__LINE__, __func__, "CTzImage::GetPageHilites(int) const");
    return HilitesProvider().GetPageHilites(page);
}

void CTzImage::RotateRight() {
    TZ_SIGNATURE();
    Rotate(90.0);
}

void CTzImage::RotateLeft() {
    TZ_SIGNATURE();
    Rotate(-90.0);
}

void CTzImage::Rotate180() {
    TZ_SIGNATURE();
    Rotate(180.0);
}

void CTzImage::Rotate(double delta) {
    TZ_SIGNATURE();
    TzImage::CPageViewProperties& page = CurrentPageProps();
    // Callers turn by -90, 90 or 180, so an angle in the range 0 to below 360 needs at most one
    // correction: 270 + 90 becomes 0, and 0 - 90 becomes 270.
    double angle = page.m_dRotation + delta;
    if (angle >= 360.0)
        angle -= 360.0;
    else if (angle < 0.0)
        angle += 360.0;
    page.m_dRotation = angle;
    // The new angle is stored and announced before PerformRotation gets it, so code run from there
    // already reads the new value.
    page.NotifyChanged();
    TzImage::log::atF(0, kSource, __LINE__, __func__, "Performing rotation of angle %f", angle);
    PerformRotation(angle);
}

int CTzImage::GetRotation() {
    return int(CurrentPageProps().m_dRotation);
}

// The global properties are written and announced before the page's own, so a listener on the
// former may still see the old page value.
void CTzImage::SetFit(int fit) {
    TzImage::log::atF(0, kSource, __LINE__, __func__, "CTzImage::SetFit(%d)", fit);
    m_globalProps.m_nFit = fit;
    m_globalProps.NotifyChanged();
    TzImage::CPageViewProperties& page = CurrentPageProps();
    page.m_nFit = fit;
    page.NotifyChanged();
}

void CTzImage::SetSelectMode(int mode) {
    TzImage::log::atF(0, kSource, __LINE__, __func__, "CTzImage::SetSelectMode(%d)", mode);
    m_globalProps.m_nSelectMode = mode;
    m_globalProps.NotifyChanged();
    TzImage::CPageViewProperties& page = CurrentPageProps();
    page.m_nSelectMode = mode;
    page.NotifyChanged();
}

void CTzImage::SetZoomFactor(float factor) {
    TzImage::log::atF(0, kSource, __LINE__, __func__, "CTzImage::SetZoomFactor(%f)", factor);
    m_globalProps.m_fZoomFactor = factor;
    m_globalProps.NotifyChanged();
    TzImage::CPageViewProperties& page = CurrentPageProps();
    page.m_fZoomFactor = factor;
    page.NotifyChanged();
}

void CTzImage::SetZoomScale(float scale) {
    TZ_SIGNATURE();
    TzImage::CPageViewProperties& page = CurrentPageProps();
    // Choosing a scale directly clears the fit setting in both places. SetZoomScaleAsResultOfFit
    // leaves it alone.
    m_globalProps.m_nFit = 0;
    page.m_nFit = 0;
    // The limits are percentages while the scale is a factor: 10 and 1000 allow 0.1 to 10.0, so a
    // requested 12.0 becomes 10.0. If the limits were crossed, the upper one would win, as it is
    // applied last.
    const float low = float(m_nMinZoom) / 100.0f;
    const float high = float(m_nMaxZoom) / 100.0f;
    if (scale < low) scale = low;
    if (scale > high) scale = high;
    m_globalProps.m_fZoomScale = scale;
    // Announced only after both the fit and the scale are written, so listeners see them change
    // together.
    m_globalProps.NotifyChanged();
    page.m_fZoomScale = scale;
    page.NotifyChanged();
}

// Belongs to the page alone: the global properties are not touched and no change is announced.
void CTzImage::SetScrollPosition(float x, float y) {
    TzImage::log::atF(0, kSource, __LINE__, __func__, "CTzImage::SetScrollPosition(%f, %f)", x, y);
    TzImage::CPageViewProperties& page = CurrentPageProps();
    page.m_fScrollX = x;
    page.m_fScrollY = y;
}

// Stores a scale already worked out from a fit. It neither clamps the value nor announces the
// change, and the fit setting remains in force.
void CTzImage::SetZoomScaleAsResultOfFit(float scale) {
    TzImage::log::atF(0, kSource, __LINE__, __func__, "CTzImage::SetZoomScaleAsResultOfFit(%f)", scale);
    m_globalProps.m_fZoomScale = scale;
    CurrentPageProps().m_fZoomScale = scale;
}

bool CTzImage::ArePageHilitesLoaded(int page) {
    TZ_SIGNATURE();
    return HilitesProvider().HasPage(page);
}

bool CTzImage::FindHilite(const TzImage::CPageHilite& sample, std::shared_ptr<TzImage::CPageHilite>& out) {
    // Cleared first, so a failed search never leaves an earlier result in out.
    out.reset();
    // A sample with a page number is searched for on that page only. A negative number means all
    // pages, in ascending order up to the first match.
    if (sample.m_nPage >= 0) return GetPageHilites(sample.m_nPage).FindHilite(sample, out);
    if (m_nPageCount < 1) return false;
    for (int page = 0; page < m_nPageCount; ++page)
        if (GetPageHilites(page).FindHilite(sample, out)) return true;
    return false;
}

bool CTzImage::AddHiliteToCurrentPage(std::shared_ptr<TzImage::CPageHilite> hilite) {
    if (!hilite) return false;
    // Overwrites whatever page the hilite named before, since AddHilite files it by this number.
    hilite->m_nPage = m_nCurrentPage;
    return AddHilite(std::move(hilite));
}

bool CTzImage::AddHilite(std::shared_ptr<TzImage::CPageHilite> hilite) {
    if (!hilite) return false;
    TzImage::CPageHilites& page = GetPageHilites(hilite->m_nPage);
    // Connected while the pointer is still held here; the next line moves it away.
    page.ConnectHilite(*hilite);
    return page.AddHilite(std::move(hilite));
}

// Uses the sample's page number as it is; unlike in FindHilite, a negative one does not mean a
// search of all pages.
bool CTzImage::RemoveHilite(const TzImage::CPageHilite& sample) {
    return GetPageHilites(sample.m_nPage).RemoveHilite(sample);
}

void CTzImage::RemoveHilitesOfKind(const TzImage::CPageHilite& sample) {
    for (int page = 0; page < m_nPageCount; ++page)
        if (HilitesProvider().HasHilites(page)) GetPageHilites(page).RemoveHilitesOfKind(sample);
}

void CTzImage::RemoveMatchingHilites(const TzImage::CPageHilite& sample) {
    for (int page = 0; page < m_nPageCount; ++page) GetPageHilites(page).RemoveMatchingHilites(sample);
}

// Does not depend on m_nPageCount, unlike the two removals above, so it also works after ResetBase
// has set the count to 0.
void CTzImage::ClearHilites() {
    // The provider empties every entry through its RemoveAll before the entries go.
    HilitesProvider().ClearAll();
}
