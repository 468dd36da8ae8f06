/*
 * Keeps the program's one application manager and, in a holder of its own, the recent-files list,
 * both made on first request. RqxGetAppManager creates the manager and runs Initialize, which
 * makes the transcript session manager and loads the recent files; RqxDestroyAppManager runs
 * DeInitialize, which closes the sessions, saves the recent files and drops the list. Signature
 * selections are copied once per transcript id, and their queries answer from that copy alone. The
 * frame title combines the current bundle with the name that the viewer flag selects.
 */
#include "controllers/core/AppManager.h"

#include <algorithm>
#include <new>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"

namespace {

CPublisherAppManager*& appManager() {
    static CPublisherAppManager* instance = nullptr;
    return instance;
}

std::unique_ptr<CMRUHelper>& mruHelper() {
    static std::unique_ptr<CMRUHelper> instance;
    return instance;
}

// The file name of a path without its folder and extension; either separator counts.
std::string fileTitle(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last dot cuts, so "C:\cases\smith.v2.xml" gives "smith.v2". The folder is already
    // gone, so a dot in its name does no harm.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

}  // namespace

// ---- session manager ----

CBndSessionMgr::~CBndSessionMgr() {
    CloseAllSessions();
}

// ---- signature selections ----

const std::vector<SScxSignature>* CSignatureSelectionMap::find(const std::string& id) const {
    const auto it = m_map.find(id);
    return it == m_map.end() ? nullptr : &it->second;
}

bool CSignatureSelectionMap::Contains(const std::string& id) const {
    return find(id) != nullptr;
}

void CSignatureSelectionMap::Store(const std::string& id, const CTXAuxData& aux) {
    if (Contains(id)) return;
    // Holding the count to 0..kMaxSignatures keeps the range below from running backwards or too
    // far. A count of -1 stores an empty list, and the id is known from then on.
    const int count = std::clamp(aux.m_nSignatureCount, 0, CTXAuxData::kMaxSignatures);
    m_map.emplace(id, std::vector<SScxSignature>(aux.m_signatures.begin(), aux.m_signatures.begin() + count));
}

int CSignatureSelectionMap::CountSelected(const std::string& id) const {
    const auto* list = find(id);
    if (!list) return 0;
    int count = 0;
    for (const auto& record : *list) count += record.m_bFlag ? 1 : 0;
    return count;
}

int CSignatureSelectionMap::FirstSelected(const std::string& id) const {
    const auto* list = find(id);
    if (!list) return 0;
    for (std::size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].m_bFlag) return static_cast<int>(i);
    return 0;
}

bool CSignatureSelectionMap::IsSelected(const std::string& id, int index) const {
    const auto* list = find(id);
    // Without a stored list no choice was made, so the record counts as shown, although
    // CountSelected gives 0 for the same id.
    if (!list) return true;
    // Callers pass indexes read from transcript files: one outside the list is not shown.
    if (index < 0 || static_cast<std::size_t>(index) >= list->size()) return false;
    return (*list)[index].m_bFlag != 0;
}

int CSignatureSelectionMap::NextSelected(const std::string& id, int index) const {
    const auto* list = find(id);
    if (!list) return -1;
    // A negative index starts the scan at record 0, so -1 finds the first shown one. With flags
    // 0,1,0,1, index 1 gives 3 and index 3 gives -1.
    for (int i = std::max(index + 1, 0); i < static_cast<int>(list->size()); ++i)
        if ((*list)[i].m_bFlag) return i;
    return -1;
}

int CSignatureSelectionMap::SelectedOrdinal(const std::string& id, int index) const {
    const auto* list = find(id);
    if (!list || index < 0 || static_cast<std::size_t>(index) >= list->size() || !(*list)[index].m_bFlag)
        return -1;
    int ordinal = 0;
    // With flags 0,1,0,1, index 3 gives 1: one shown record stands before it.
    for (int i = 0; i < index; ++i) ordinal += (*list)[i].m_bFlag ? 1 : 0;
    return ordinal;
}

void CSignatureSelectionMap::Clear() {
    m_map.clear();
}

// ---- recent files ----

bool CMRUHelper::Load(const char* storage) {
    CKvoSettings::Load(storage);
    for (int n = 1; n <= kEntries; ++n) {
        // A fresh buffer on each pass keeps one entry's text out of the next. Names count from 1
        // and slots from 0, so "File1" fills slot 0.
        char buffer[kEntrySize] = {};
        ReadStringBuf(("File" + std::to_string(n)).c_str(), buffer, "", kEntrySize);
        m_strEntries[n - 1] = buffer;
    }
    return true;
}

bool CMRUHelper::Save(const char* storage) {
    CKvoSettings::Save(storage);
    for (int n = 1; n <= kEntries; ++n) {
        const std::string& entry = m_strEntries[n - 1];
        if (entry.empty()) break;
        WriteString(("File" + std::to_string(n)).c_str(), entry.c_str());
    }
    return true;
}

// ---- application manager ----

CPublisherAppManager::CPublisherAppManager() = default;

CPublisherAppManager::~CPublisherAppManager() = default;

bool CPublisherAppManager::Initialize() {
    m_pSessionMgr = std::make_unique<CBndSessionMgr>();
    if (CMRUHelper* mru = RqxGetMRUHelper()) mru->Load(GetRegistrySettingsSection());
    // Start-up must set the viewer flag after the manager is first requested; a value set earlier
    // would be lost here.
    m_bViewer = false;
    VXLogPPDebug(KVO_LOG_LOCATION("CPublisherAppManager Initialized").c_str());
    return true;
}

bool CPublisherAppManager::DeInitialize() {
    m_pSessionMgr.reset();
    // The list is saved before its holder is emptied; a later RqxGetMRUHelper would make a new
    // list with nothing loaded.
    if (CMRUHelper* mru = RqxGetMRUHelper()) mru->Save(GetRegistrySettingsSection());
    mruHelper().reset();
    VXLogPPDebug(KVO_LOG_LOCATION("CPublisherAppManager DeInitialized").c_str());
    return true;
}

const char* CPublisherAppManager::GetAppName() const {
    return m_bViewer ? kViewerAppName : kDefaultAppName;
}

const char* CPublisherAppManager::GetFrameTitle() {
    m_strFrameTitle.clear();
    if (CBundleManager* bundles = CBundleManager::GetInstance()) {
        const CPubBundle* bundle = bundles->GetCurrentBundle();
        m_strFrameTitle = bundle->GetCaseDescriptor().m_strCaption;
        if (m_strFrameTitle.empty()) {
            const std::string& source =
                bundle->GetPackagePath().empty() ? bundle->GetSourceXmlPath() : bundle->GetPackagePath();
            m_strFrameTitle = fileTitle(source);
        }
    }
    // A bundle without a caption, opened from "smith.xml", gives "smith - Orvik Zevudezir"; with
    // no text found, the name stands alone without a dash.
    if (!m_strFrameTitle.empty()) m_strFrameTitle += " - ";
    m_strFrameTitle += GetAppName();
    return m_strFrameTitle.c_str();
}

// ---- accessors ----

CPublisherAppManager* RqxGetAppManager() {
    CPublisherAppManager*& instance = appManager();
    if (!instance) {
        instance = new (std::nothrow) CPublisherAppManager();
        if (!instance || !instance->Initialize()) return nullptr;
    }
    return instance;
}

void RqxDestroyAppManager() {
    CPublisherAppManager*& instance = appManager();
    if (!instance) return;
    // The pointer is cleared last, so code that asks for the manager while sessions close gets
    // this instance and does not create a second one.
    instance->DeInitialize();
    delete instance;
    instance = nullptr;
}

CBndSessionMgr* RqxGetTranscriptManager() {
    CPublisherAppManager* manager = RqxGetAppManager();
    return manager ? manager->GetTranscriptManager() : nullptr;
}

const char* RqxGetAppName() {
    // Reads the holder directly, so asking for the name never creates the manager.
    CPublisherAppManager* manager = appManager();
    return manager ? manager->GetAppName() : kDefaultAppName;
}

std::string RqxGetAppDataFolder() {
    return CBundleManager::GetDefaultApplicationDataFolder();
}

const char* GetRegistrySettingsSection() {
    return "Registry";
}

CMRUHelper* RqxGetMRUHelper() {
    auto& instance = mruHelper();
    if (!instance) instance.reset(new (std::nothrow) CMRUHelper());
    return instance.get();
}
