/*
 * Opens images for the document classes and turns the signals of an image, its pages and its
 * hilites into update hints, which UpdateAllViews hands to the views. An open builds new property
 * and hilite providers, connects them, extracts the OCR text of a package into a temporary folder
 * and then has the engine load the image. The image's page and view-property signals start out
 * blocked and wait for UnblockImageNotifications; hilite signals are not covered by these blocks.
 * The reason for a failed open goes into one text shared by the whole process.
 */
#include "images/ui/ImageDoc.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/files/XFileName.h"
#include "foundation/files/XFileSys.h"
#include "images/engine/TzImageFIImpl.h"
#include "images/exhibits/PEXAuxDataParserXML.h"
#include "images/exhibits/PEXFile.h"
#include "images/exhibits/PexAuxData.h"
#include "images/ui/ContentCtrl.h"
#include "platform/fs/FileSystem.h"
#include "platform/msgbox/MessageBox.h"

using TzImage::CPageHilite;

// The text is created on first use, which makes it usable during static initialisation too.
// Callers get the string itself, so assigning to the result changes the shared text.
std::string& ImageDocLastError() {
    static std::string text;
    return text;
}

// The cast yields null for a null argument or for another kind of hilite, so both give false.
bool CSmartTagHilite::IsSameKind(const CPageHilite* other) const {
    return dynamic_cast<const CSmartTagHilite*>(other) != nullptr;
}

// Needs the same kind, page and exact rectangle; the scale plays no part.
bool CSmartTagHilite::Matches(const CPageHilite* other) const {
    const auto* tag = dynamic_cast<const CSmartTagHilite*>(other);
    return tag != nullptr && tag->m_rect == m_rect && tag->m_nPage == m_nPage;
}

bool CLinkHilite::IsSameKind(const CPageHilite* other) const {
    return dynamic_cast<const CLinkHilite*>(other) != nullptr;
}

// A smart tag with the same page and rectangle does not match, because the cast to a link fails
// first.
bool CLinkHilite::Matches(const CPageHilite* other) const {
    const auto* link = dynamic_cast<const CLinkHilite*>(other);
    return link != nullptr && link->m_rect == m_rect && link->m_nPage == m_nPage;
}

// A page that exists is returned as it is; only the creation of a page sets the scale, connects
// the signal and updates m_nLastPage.
TzImage::CPageHilites& CPubPageHilitesProvider::GetPageHilites(int page) {
    if (HasPage(page)) return CMultiPageHilitesProvider::GetPageHilites(page);
    // The base entry forwards changed and added; this provider also forwards removed.
    TzImage::CPageHilites& entry = CreatePage(page);
    // The scale is copied at creation, so a later SetScale does not reach pages that already
    // exist.
    entry.m_fScale = m_fScale;
    // Connected once per page because this branch runs only on creation; connecting on each
    // request would repeat the removed notification.
    entry.m_sigRemoved.connect([this](TzImage::CPageHilites& p, CPageHilite& h) { OnHiliteRemoved(p, h); });
    m_nLastPage = page;
    return entry;
}

CTzImageDoc::CTzImageDoc() : CTzImageDoc(std::make_shared<CTzImageFIImpl>(true)) {}

CTzImageDoc::CTzImageDoc(std::shared_ptr<CTzImage> image) : m_pImage(std::move(image)) {
    Connect();
    // Nothing reaches the views until the first view's initial update.
    CTzImageDoc::BlockImageNotifications();
}

CTzImageDoc::~CTzImageDoc() {
    m_viewPropsBlock.reset();
    m_pageBlock.reset();
}

// Has to run before the first block, which is taken on these connections. The lambdas call virtual
// handlers, so a derived document can replace the reaction.
void CTzImageDoc::Connect() {
    m_viewPropsConnection = m_pImage->GetGlobalViewProperties().m_sigChanged.connect(
        [this](TzImage::CGlobalViewProperties& p) { OnViewPropertiesChanged(p); });
    m_pageConnection = m_pImage->m_sigPageChanged.connect([this](int page) { OnPageChanged(page); });
}

// Null and repeated views are ignored, so a view gets each hint once. The pointers are not owned:
// a view must call RemoveView before it is destroyed.
void CTzImageDoc::AddView(IImageDocView* view) {
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
}

void CTzImageDoc::RemoveView(IImageDocView* view) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CTzImageDoc::UpdateAllViews(IImageDocView* sender, long hint, const void* object) {
    // A view may leave during an update: walk a copy.
    const std::vector<IImageDocView*> views = m_views;
    // A view removed during the walk is still in the copy and may yet be called, so it has to stay
    // alive until the update ends. A view added meanwhile first hears the next hint.
    for (IImageDocView* view : views)
        if (view != sender) view->OnUpdate(sender, hint, object);
}

// An empty file passes too, as nothing is read. The stream closes on return, before the engine
// opens the file.
bool CTzImageDoc::OnOpenDocument(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return file.good();
}

void CTzImageDoc::BlockImageNotifications() {
    // Blocks do not add up: a second call keeps the one already held, so a single unblock ends any
    // number of block calls.
    if (!m_viewPropsBlock) m_viewPropsBlock.emplace(m_viewPropsConnection);
    if (!m_pageBlock) m_pageBlock.emplace(m_pageConnection);
}

// Signals fired while blocked are lost, not queued, so a view has to read the current state itself
// after this.
void CTzImageDoc::UnblockImageNotifications() {
    m_viewPropsBlock.reset();
    m_pageBlock.reset();
}

void CTzImageDoc::ShowHilite(CPageHilite& hilite) {
    CUpdateHintHilite hint(hilite);
    UpdateAllViews(nullptr, imagehint::kShowHilite, &hint);
}

bool CTzImageDoc::GetHilitesAt(TzImage::HiliteList& out, float x, float y) {
    if (!m_pImage->IsLoaded()) return false;
    // Matches are appended to what the caller already has, so the result is judged by growth and
    // not by the list being non-empty.
    const std::size_t before = out.size();
    for (const auto& h : m_pImage->GetPageHilites(m_pImage->GetPage()).GetHilites()) {
        if (!h->m_bInteractive) continue;
        // The right and bottom edges are outside: with X 10 and Width 20, x = 10 hits and x = 30
        // does not, so a point on a shared edge belongs to one neighbour only.
        const TzImage::RectF r = h->ScaledRect();
        if (r.X <= x && x < r.X + r.Width && r.Y <= y && y < r.Y + r.Height) out.push_back(h);
    }
    return out.size() > before;
}

bool CTzImageDoc::AddHilite(std::shared_ptr<CPageHilite> hilite) {
    return m_pImage->AddHilite(std::move(hilite));
}

bool CTzImageDoc::SetHiliteRect(CPageHilite& hilite, const TzImage::RectF& rect) {
    // The rectangle is set before the notification so that listeners see the new position.
    hilite.m_rect = rect;
    hilite.NotifyChanged();
    return true;
}

bool CTzImageDoc::DeleteHilite(const CPageHilite& hilite) {
    if (plat::msgbox::show("Delete hilite?", "", plat::msgbox::MB_YESNO) != plat::msgbox::IDYES) return false;
    return m_pImage->RemoveHilite(hilite);
}

void CTzImageDoc::RemoveMatchingHilites(const CPageHilite& sample) {
    m_pImage->RemoveMatchingHilites(sample);
}

void CTzImageDoc::RemoveHilitesOfKind(const CPageHilite& sample) {
    m_pImage->RemoveHilitesOfKind(sample);
}

void CTzImageDoc::SetHiliteScale(float scale) {
    m_fHiliteScale = scale;
    // A zero scale gives an inverse of zero instead of a division by zero; a scale of 0.5 gives 2.
    m_fInverseHiliteScale = scale == 0.0f ? 0.0f : 1.0f / scale;
}

void CTzImageDoc::OnViewPropertiesChanged(TzImage::CGlobalViewProperties&) {
    UpdateAllViews(nullptr, imagehint::kViewProperties, nullptr);
}

// The page number is not passed on; views ask the image for it.
void CTzImageDoc::OnPageChanged(int) {
    UpdateAllViews(nullptr, imagehint::kPageChanged, nullptr);
}

void CTzImageDoc::OnPageViewPropertiesChanged(TzImage::CPageViewProperties&) {
    UpdateAllViews(nullptr, imagehint::kViewProperties, nullptr);
}

void CTzImageDoc::OnHiliteAdded(TzImage::CPageHilites&, CPageHilite& hilite) {
    CUpdateHintHilite hint(hilite);
    UpdateAllViews(nullptr, imagehint::kHiliteAdded, &hint);
}

void CTzImageDoc::OnHiliteChanged(TzImage::CPageHilites&, CPageHilite& hilite) {
    CUpdateHintHilite hint(hilite);
    UpdateAllViews(nullptr, imagehint::kHiliteChanged, &hint);
}

void CTzImageDoc::OnHiliteRemoved(TzImage::CPageHilites&, CPageHilite& hilite) {
    CUpdateHintHilite hint(hilite);
    UpdateAllViews(nullptr, imagehint::kHiliteRemoved, &hint);
}

namespace {

// Removes a folder the document made, with what it holds.
void removeOwnFolder(std::string& folder) {
    // An empty name means that no folder was made, and it must not reach the recursive delete.
    if (folder.empty()) return;
    if (const auto host = plat::fs::hostPath(folder)) {
        // The error code keeps a failed delete from throwing, which matters because the destructor
        // of CPubImageDoc calls this.
        std::error_code ec;
        std::filesystem::remove_all(*host, ec);
    }
    folder.clear();
}

bool isPackageName(const std::string& path) {
    // Without this check the subtraction below would wrap for short names. "a.PEX" is cut to
    // ".PEX", lowered and accepted.
    if (path.size() < 4) return false;
    std::string extension = path.substr(path.size() - 4);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".pex";
}

}  // namespace

CPubImageDoc::~CPubImageDoc() {
    m_providerBlock.reset();
    removeOwnFolder(m_strOcrFolder);
}

std::string CPubImageDoc::ExtractPackageOcr(const std::string& path) {
    // The folder of the previous open goes first, even when the new file is not a package. From
    // here on an empty result means "no OCR folder", and the open continues without one.
    removeOwnFolder(m_strOcrFolder);
    if (!isPackageName(path)) return {};
    try {
        std::unique_ptr<IPEXFile> exhibit = CPEXFileFactory::OpenImagePEXFile(path);
        CPexAuxData aux;
        // The order of the tests matters: the image flag means something only after the data has
        // been read.
        if (!exhibit || !exhibit->ReadAuxData(&aux, PEX_AUX_META) || !aux.m_bIsImage) return {};
        std::string member;
        if (!exhibit->GetOcrFile(member)) return {};
        // The image names the exhibit's OCR file after its GUID, else after the package's title.
        const std::string name = aux.m_strGUID.empty() ? XFileName(path.c_str()).GetTitle() : aux.m_strGUID;
        std::string folder;
        const std::string temp = GetTempFolderPath();
        if (temp.empty() || plat::fs::makeTempFileName(temp, "ocr", folder) != 0) return {};
        // A file that holds the new temporary name has to go before a folder can take it.
        plat::fs::removeFile(folder);
        if (plat::fs::makeDirectory(folder) != 0) return {};
        // Recorded before it is filled, so that the folder is still cleaned up if a later step
        // fails or throws.
        m_strOcrFolder = folder;
        if (plat::fs::makeDirectory(folder + "\\OCR") != 0 ||
            plat::fs::copyFile(member, folder + "\\OCR\\" + name + ".xml", false) != 0) {
            removeOwnFolder(m_strOcrFolder);
            return {};
        }
        return folder;
    } catch (CVXException* e) {
        // The image's own load reports a package it cannot read.
        delete e;
        return {};
    }
}

void CPubImageDoc::BlockImageNotifications() {
    // Before the first open there is no provider connection to block.
    if (!m_providerBlock && m_providerConnection.connected()) m_providerBlock.emplace(m_providerConnection);
    CTzImageDoc::BlockImageNotifications();
}

void CPubImageDoc::UnblockImageNotifications() {
    m_providerBlock.reset();
    CTzImageDoc::UnblockImageNotifications();
}

bool CPubImageDoc::OnOpenDocument(const std::string& path) {
    // Fails before the providers are replaced, so those of an earlier open stay in place.
    if (!CTzImageDoc::OnOpenDocument(path)) {
        ImageDocLastError() = "Unable to open document";
        return false;
    }
    m_pViewProps = std::make_shared<CPubPageViewPropertiesProvider>(m_pContentCtrl);
    m_providerConnection = m_pViewProps->m_sigChanged.connect(
        [this](TzImage::CPageViewProperties& p) { OnPageViewPropertiesChanged(p); });

    m_fOwnHiliteScale = 1.0f;
    // Hilites of a PDF-based exhibit are stored at another resolution than its rendered pages.
    if (m_pImage->IsPdfBased(path)) m_fOwnHiliteScale = 0.32f;

    m_pHilites = std::make_shared<CPubPageHilitesProvider>(m_fOwnHiliteScale, m_pContentCtrl);
    // Scoped connections disconnect when destroyed, so the previous provider no longer reaches
    // this document.
    m_hiliteConnections.clear();
    m_hiliteConnections.emplace_back(m_pHilites->m_sigAdded.connect(
        [this](TzImage::CPageHilites& p, CPageHilite& h) { OnHiliteAdded(p, h); }));
    m_hiliteConnections.emplace_back(m_pHilites->m_sigChanged.connect(
        [this](TzImage::CPageHilites& p, CPageHilite& h) { OnHiliteChanged(p, h); }));
    m_hiliteConnections.emplace_back(m_pHilites->m_sigRemoved.connect(
        [this](TzImage::CPageHilites& p, CPageHilite& h) { OnHiliteRemoved(p, h); }));

    // Taken before the load so that page changes made by the engine do not reach the views; the
    // block is still held on return.
    BlockImageNotifications();
    bool loaded = false;
    try {
        // The OCR folder is made while the arguments are evaluated, hence before the engine
        // starts, and it stays until the next open. Both a non-zero result and a loaded image are
        // required.
        loaded = m_pImage->Load(path, ExtractPackageOcr(path), 0, m_pViewProps, m_pHilites) != 0 &&
                 m_pImage->IsLoaded();
    } catch (CVXException* e) {
        // A package the engine cannot read raises; the open fails with its text.
        g_strLastImageError = e->GetError();
        // The exception arrives as a pointer that the handler has to free, so its text is copied
        // first.
        delete e;
    }
    if (loaded) {
        // The scale is the loaded width resolution over the original one: 100 over 200 gives 0.5.
        // If either is zero or less, it falls back to 1.
        const float resolution = m_pImage->GetRes().Width;
        const float original = m_pImage->GetOriginalRes().Width;
        m_fOwnHiliteScale = resolution > 0 && original > 0 ? resolution / original : 1.0f;
        m_pHilites->SetScale(m_fOwnHiliteScale);
    } else {
        // The engine's own text says why; its window reads the open-error code from it.
        ImageDocLastError() = g_strLastImageError;
    }
    return loaded;
}

// A successful open does not clear this text, so it is meaningful only after a failed one.
std::string CPubImageDoc::GetLastErrorText() {
    return ImageDocLastError();
}

int CPubImageDoc::GetDataType() {
    return m_pContentCtrl ? m_pContentCtrl->GetDataType() : 1;
}

const CContentId* CPubImageDoc::GetContentId() {
    // Points into the content control and is valid only while that control lives.
    return m_pContentCtrl ? &m_pContentCtrl->GetContentId() : nullptr;
}
