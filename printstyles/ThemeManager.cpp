/*
 * Holds print themes in two maps that ignore letter case and moves the built-in theme's print
 * setups between memory and fixed settings keys. The GUID map owns the themes while the name map
 * points into it, so AddTheme fills both and ClearAll empties both. Public lookups load a held
 * theme before handing it out. Themes brought by transcripts wait in a separate list until they
 * are committed or freed. Events with code 11 or 13 lead to SaveNoThemeSetups, as does destruction
 * when saving was asked for.
 */
#include "printstyles/ThemeManager.h"

#include <cstdio>
#include <new>

#include "devkit/VXLogger.h"
#include "foundation/logstartup/ElapsedTime.h"
#include "foundation/text/LogLocation.h"
#include "platform/text/CharClass.h"
#include "printstyles/ThemeAuxData.h"
#include "printstyles/ThemeEvent.h"
#include "printstyles/TxPS.h"
#include "printstyles/WordIndexPS.h"

namespace {

constexpr int kKeyRoom = 255;
// AddTheme cuts its map key to this length and AssignTheme cuts the name of a new theme: of 130
// characters the first 126 stay.
constexpr std::size_t kMaxThemeName = 126;

// The fixed keys of the built-in theme's print setups, in the order of CThemeVX::GetPrintSetups.
constexpr const char* kLegacySetupKeys[] = {"TranscriptPrintSetup",        "CondensedTranscriptPrintSetup",
                                            "WordIndexPrintSetup",         "DictionaryPrintSetup",
                                            "FSCoverPrintSetup",           "ErrataPrintSetup",
                                            "WitnessPrintSetup",           "PleadingPrintSetup",
                                            "CondensedPleadingPrintSetup", "DocumentPrintSetup",
                                            "CondensedDocumentPrintSetup", "ResearchPrintSetup",
                                            "CondensedResearchPrintSetup"};
constexpr const char* kHdrFtrKey = "HeaderFooter";

constexpr int kThemeManagerCategory = 12100;
// Categories whose accepted (13) or saved (11) events write the setups back: the page-setup
// sheets of each print kind and the theme editors.
constexpr int kSubscriptions[][2] = {{12200, 13}, {14800, 13}, {14800, 11}, {12700, 13},
                                     {14100, 13}, {14200, 13}, {14300, 13}, {14400, 13},
                                     {14500, 13}, {14600, 13}, {15200, 13}, {16000, 13}};

void logDebug(const std::string& text) {
    CVXLogger* logger = CVXLogger::GetLogger();
    if (logger && logger->LoggingAtLevel(0)) VXLogPPDebug(text.c_str());
}

}  // namespace

// Null before the first GetThemeMgr and again after DestroyThemeMgr, so a later GetThemeMgr builds
// a new manager.
CThemeManager* CThemeManager::s_pThemeMgr = nullptr;
// Carries the save choice from DestroyThemeMgr to the destructor, which can take no argument.
bool CThemeManager::s_bSaveOnDestroy = false;

// Names or GUIDs that differ only in letter case are the same key: "Default" and "DEFAULT" share
// one entry.
bool CThemeManager::NoCaseLess::operator()(const std::string& a, const std::string& b) const {
    return plat::text::compareNoCase(a, b) < 0;
}

// The pointer is set after the constructor returns, so code run by the constructor must not call
// GetThemeMgr: it would still see null and start a second manager.
CThemeManager* CThemeManager::GetThemeMgr(int themeTree) {
    if (!s_pThemeMgr) s_pThemeMgr = new (std::nothrow) CThemeManager(themeTree);
    return s_pThemeMgr;
}

// The flag must be set before the delete, because the destructor reads it. Without a manager the
// delete does nothing.
void CThemeManager::DestroyThemeMgr(bool save) {
    s_bSaveOnDestroy = save;
    delete s_pThemeMgr;
    s_pThemeMgr = nullptr;
}

CThemeManager::CThemeManager(int themeTree) : m_bThemeTree(themeTree != 0) {
    // The keys and the built-in theme's setups are read in one transaction.
    plat::reg::ReadBatch batch;
    RegisterProducer(kThemeManagerCategory, 13);
    RegisterProducer(kThemeManagerCategory, 11);

    // Set before the keys are read, because readKey offers a member's present value as the
    // default.
    m_strCurrentThemeName = "Default";
    m_strCompanyThemeName = "Default";
    const auto readKey = [this](const char* name, std::string& member) {
        // A copy, so that the default handed to ReadString does not point into the string being
        // written.
        const std::string current = member;
        ReadString(name, member, current.c_str(), kKeyRoom);
    };
    readKey("CurrentThemeName", m_strCurrentThemeName);
    readKey("CurrentThemeGUID", m_strCurrentThemeGUID);
    readKey("CurrentThemeVersion", m_strCurrentThemeVersion);
    readKey("CompanyThemeName", m_strCompanyThemeName);
    readKey("CompanyThemeGUID", m_strCompanyThemeGUID);
    readKey("CompanyThemeVersion", m_strCompanyThemeVersion);
    readKey("MailboxThemeName", m_strMailboxThemeName);
    readKey("MailboxThemeGUID", m_strMailboxThemeGUID);
    readKey("MailboxThemeVersion", m_strMailboxThemeVersion);

    // AddTheme may shorten the string it is given, so the constant is passed through a local copy.
    std::string name = kNoThemeName;
    AddTheme(name, CreateTheme(kNoThemeName, kNoThemeGUID));

    // This program prints with the built-in theme only, whatever the stored keys name.
    m_strMailboxThemeName = m_strCurrentThemeName = m_strCompanyThemeName = kNoThemeName;
    m_strMailboxThemeGUID = m_strCurrentThemeGUID = m_strCompanyThemeGUID = kNoThemeGUID;

    // Needs the built-in theme to be held already; otherwise GetNoTheme would create another one.
    LoadNoThemeSetups();

    // Subscribed last, so that the setups have been read before an event can write them back.
    for (const auto& [category, code] : kSubscriptions) Subscribe(category, code);
}

CThemeManager::~CThemeManager() {
    // Saving comes before ClearAll: afterwards GetNoTheme would create and load a new theme, and
    // unsaved edits would be lost.
    if (s_bSaveOnDestroy) SaveAll();
    ClearAll();
}

// Does not return null: if the theme is gone, as after ClearAll, a new one is created, held and
// loaded.
CThemeVX* CThemeManager::GetNoTheme() {
    return GetOrCreateTheme(kNoThemeName, kNoThemeGUID);
}

CThemeVX* CThemeManager::GetCurrentTheme() {
    if (CThemeVX* theme = FindTheme(m_strCurrentThemeName, m_strCurrentThemeGUID)) return theme;
    CThemeVX* noTheme = GetNoTheme();
    // Storing the repaired key lets the next call find the theme directly.
    SetCurrentTheme(noTheme);
    return noTheme;
}

// A miss changes the company key, so GetTheme, which calls this for a bracketed name, can change
// it too.
CThemeVX* CThemeManager::GetCompanyTheme() {
    if (CThemeVX* theme = FindTheme(m_strCompanyThemeName, m_strCompanyThemeGUID)) return theme;
    CThemeVX* noTheme = GetNoTheme();
    SetCompanyTheme(noTheme);
    return noTheme;
}

CThemeVX* CThemeManager::FindTheme(const std::string& name, const std::string& guid) {
    CThemeVX* theme = FindHeldTheme(name, guid);
    // The load result is not passed on: a held theme is returned even if loading left it not
    // loaded.
    if (theme) EnsureLoaded(theme);
    return theme;
}

CThemeVX* CThemeManager::FindHeldTheme(const std::string& name, const std::string& guid) const {
    const auto byName = m_mapName.find(name);
    // The GUID need not belong to the theme found by name: the name of theme A with the GUID of
    // theme B gives A.
    if (byName == m_mapName.end() || m_mapGUID.find(guid) == m_mapGUID.end()) return nullptr;
    return byName->second;
}

CThemeVX* CThemeManager::GetOrCreateTheme(const std::string& name, const std::string& guid) {
    if (CThemeVX* theme = FindTheme(name, guid)) return theme;
    std::unique_ptr<CThemeVX> created = CreateTheme(name.c_str(), guid.c_str());
    // Taken before ownership moves into the map; moving the unique_ptr leaves the object at the
    // same address.
    CThemeVX* theme = created.get();
    std::string themeName = theme->GetName();
    AddTheme(themeName, std::move(created));
    EnsureLoaded(theme);
    return theme;
}

CThemeVX* CThemeManager::GetTheme(const char* name) {
    std::string wanted = name ? name : "";
    // The built-in name has brackets of its own and must reach the map unstripped.
    if (!wanted.empty() && wanted.front() == '[' && wanted.back() == ']' && wanted != kNoThemeName) {
        // Lists show the company theme's name in brackets.
        const std::size_t first = wanted.find_first_not_of('[');
        // For "[Blue]" first is 1 and last is 4, so four characters from index 1 give "Blue". For
        // "[]" both searches find nothing and the result is empty.
        const std::size_t last = wanted.find_last_not_of(']');
        const std::string stripped = first == std::string::npos || last == std::string::npos || last < first
                                         ? std::string()
                                         : wanted.substr(first, last - first + 1);
        // This comparison respects letter case, unlike the map lookup below. Without a match the
        // name is looked up with its brackets.
        if (stripped == GetCompanyTheme()->GetName()) wanted = stripped;
    }
    const auto found = m_mapName.find(wanted);
    if (found == m_mapName.end()) return nullptr;
    EnsureLoaded(found->second);
    return found->second;
}

// The returned list is a member rebuilt by the next call, so callers that need it longer must copy
// it. Names come from the themes, not the map keys, so a long name appears uncut.
const std::vector<std::string>& CThemeManager::GetThemeNames() {
    m_aThemeNames.clear();
    m_aThemeNames.reserve(m_mapName.size());
    for (const auto& entry : m_mapName) m_aThemeNames.push_back(entry.second->GetName());
    return m_aThemeNames;
}

void CThemeManager::SetCurrentTheme(const CThemeVX* theme) {
    if (!theme) theme = GetNoTheme();
    SetCurrentThemeKey(theme->GetName().c_str(), theme->GetGUID().c_str());
}

// Changes the key in memory without checking that such a theme is held; GetCurrentTheme does that
// at the next use. The version string stays as it was.
void CThemeManager::SetCurrentThemeKey(const char* name, const char* guid) {
    m_strCurrentThemeName = name ? name : "";
    m_strCurrentThemeGUID = guid ? guid : "";
}

void CThemeManager::SetCompanyTheme(const CThemeVX* theme) {
    if (!theme) theme = GetNoTheme();
    SetCompanyThemeKey(theme->GetName().c_str(), theme->GetGUID().c_str());
}

void CThemeManager::SetCompanyThemeKey(const char* name, const char* guid) {
    m_strCompanyThemeName = name ? name : "";
    m_strCompanyThemeGUID = guid ? guid : "";
}

std::unique_ptr<CThemeVX> CThemeManager::CreateTheme(const char* name, const char* guid) {
    const char* themeName = (name && *name) ? name : "Default";
    // An empty GUID makes the theme choose a new one.
    return std::make_unique<CThemeVX>("", guid ? guid : "", themeName);
}

void CThemeManager::AddTheme(std::string& name, std::unique_ptr<CThemeVX> theme) {
    if (name.size() > kMaxThemeName) name.resize(kMaxThemeName);
    // Marks the theme as held, so that DeleteCopy refuses to delete it.
    theme->m_bIsCopy = false;
    // An earlier theme of this name loses its name entry but stays owned under its GUID.
    m_mapName[name] = theme.get();
    std::unique_ptr<CThemeVX>& slot = m_mapGUID[theme->GetGUID()];
    // A theme of the same GUID under another name stays reachable through that name.
    if (slot) m_aReplacedThemes.push_back(std::move(slot));
    slot = std::move(theme);
}

CThemeVX* CThemeManager::MakeCopy(const CThemeVX* theme) const {
    if (!theme) return nullptr;
    auto* copy = new CThemeVX(*theme);
    // Set after copying, since a held source carries false; DeleteCopy relies on it.
    copy->m_bIsCopy = true;
    return copy;
}

void CThemeManager::DeleteCopy(CThemeVX*& theme) const {
    // A null pointer fails this test too and ends in the log message below.
    if (theme && theme->m_bIsCopy) {
        delete theme;
        theme = nullptr;
        return;
    }
    char pointer[32];
    std::snprintf(pointer, sizeof pointer, "%p", static_cast<const void*>(theme));
    logDebug(KVO_LOG_LOCATION(std::string("Cannot Delete Theme Copy: ") + pointer));
}

bool CThemeManager::AssignTheme(IThemeAuxData& aux, std::string& name, std::string& guid, bool* changed,
                                bool withHdrFtr) {
    if (changed) *changed = false;
    // The built-in name is excluded even while new themes are kept, so such a transcript takes the
    // shared path at the end.
    if (m_bKeepNewThemes && !name.empty() && plat::text::compareNoCase(name, kNoThemeName) != 0) {
        CThemeVX* theme = nullptr;
        bool made = false;
        // The name alone decides here; the caller's GUID is not compared and is replaced below by
        // the theme's own.
        if (const auto held = m_mapName.find(name); held != m_mapName.end()) {
            theme = held->second;
            EnsureLoaded(theme);
        } else {
            for (const auto& fresh : m_aNewThemes)
                if (plat::text::compareNoCase(fresh->GetName(), name) == 0) theme = fresh.get();
            if (theme == nullptr) {
                // Cut here so that the theme's own name equals the key AddTheme uses when the
                // theme is committed.
                std::string kept = name.substr(0, kMaxThemeName);
                m_aNewThemes.push_back(CreateTheme(kept.c_str(), guid.c_str()));
                theme = m_aNewThemes.back().get();
                // Its values come from the transcript, never from the store.
                theme->m_bLoaded = true;
                theme->InitFromAuxData(aux, withHdrFtr);
                made = true;
            }
        }
        aux.SetTheme(theme);
        // Read back from the theme, because its name may be cut and its GUID may be newly chosen.
        name = theme->GetName();
        guid = theme->GetGUID();
        aux.SetThemeIdentity(name, guid);
        return made;
    }
    // One object serves all transcripts that take this path, so what one of them puts into it is
    // seen by the others.
    CThemeVX* theme = GetNoTheme();
    aux.SetTheme(theme);
    theme->InitFromAuxData(aux, withHdrFtr);
    name = theme->GetName();
    guid = theme->GetGUID();
    aux.SetThemeIdentity(name, guid);
    return false;
}

bool CThemeManager::LoadNoThemeSetups(bool withHdrFtr) {
    plat::reg::ReadBatch batch;
    // A built-in theme not yet loaded is loaded by the lookup, which reads its setups from the
    // same keys (a setup's section is its kind's, whatever its full key): not twice.
    const CThemeVX* held = FindHeldTheme(kNoThemeName, kNoThemeGUID);
    // Must be worked out before GetNoTheme, which loads the theme and would make IsLoaded true.
    const bool readByLookup = held == nullptr || !held->IsLoaded();
    CThemeVX* theme = GetNoTheme();
    const auto setups = theme->GetPrintSetups();
    // Setups and keys are paired by index: setup 2 gets "WordIndexPrintSetup". A change to the
    // order of either list moves profiles to the wrong kind.
    for (std::size_t i = 0; i < setups.size(); ++i) {
        setups[i]->SetFullKey(kLegacySetupKeys[i]);
        setups[i]->m_strListKeyPrefix.clear();
        if (!readByLookup) setups[i]->Load();
    }
    // Not subject to readByLookup: the header and footer are read from their fixed key even when
    // the lookup has just loaded the theme.
    if (withHdrFtr) {
        theme->GetHdrFtr().SetFullKey(kHdrFtrKey);
        theme->GetHdrFtr().Load();
    }
    return true;
}

namespace {

// Copies every value of a print setup of the same kind; the header and footer copy only when
// asked.
void copySetup(CBasePS& target, const CBasePS& source, bool withHdrFtr) {
    // Kept by value, because the assignments below overwrite the target's header and footer.
    const CHdrFtr kept = target.GetHdrFtr();
    // The casts select the derived class's own assignment, so its extra values are copied too. A
    // source of another kind makes the reference cast throw std::bad_cast.
    if (auto* tx = dynamic_cast<CTxPS*>(&target)) {
        *tx = dynamic_cast<const CTxPS&>(source);
    } else if (auto* index = dynamic_cast<CWordIndexPS*>(&target)) {
        *index = dynamic_cast<const CWordIndexPS&>(source);
    } else {
        target = source;
    }
    if (!withHdrFtr) target.GetHdrFtr() = kept;
}

}  // namespace

void CThemeManager::ResetToDefaultPrintSetups() {
    plat::reg::ReadBatch batch;
    SetCurrentThemeKey("", "");
    // A value that was never stored reads back as what memory holds: the setups start again from
    // a theme fresh from its constructor, then read their stored profiles.
    CThemeVX* theme = GetNoTheme();
    // Not held and not loaded, so it supplies constructor values; it is freed when the function
    // returns.
    const std::unique_ptr<CThemeVX> fresh = CreateTheme(kNoThemeName, kNoThemeGUID);
    const auto setups = theme->GetPrintSetups();
    const auto defaults = fresh->GetPrintSetups();
    // Without this step, a setting changed in memory from 1 to 3 and absent from the store would
    // stay 3 after the reload.
    for (std::size_t i = 0; i < setups.size(); ++i) copySetup(*setups[i], *defaults[i], m_bSaveHdrFtr);
    if (m_bSaveHdrFtr) theme->GetHdrFtr() = fresh->GetHdrFtr();
    // GetNoTheme above has made sure the theme is held, so once it is loaded this call reads the
    // setups itself.
    LoadNoThemeSetups(m_bSaveHdrFtr);
}

bool CThemeManager::SaveNoThemeSetups(bool withHdrFtr) {
    // The lookup loads the theme if needed, so stored values are not overwritten with constructor
    // defaults.
    CThemeVX* theme = GetNoTheme();
    const auto setups = theme->GetPrintSetups();
    for (std::size_t i = 0; i < setups.size(); ++i) {
        setups[i]->SetFullKey(kLegacySetupKeys[i]);
        setups[i]->m_strListKeyPrefix.clear();
        setups[i]->Save();
    }
    // When not asked for, the stored header and footer stay as they are.
    if (withHdrFtr) {
        theme->GetHdrFtr().SetFullKey(kHdrFtrKey);
        theme->GetHdrFtr().Save();
    }
    return true;
}

// Covers the built-in theme alone; values of other held themes are not written.
bool CThemeManager::SaveAll() {
    return SaveNoThemeSetups(m_bSaveHdrFtr);
}

// Compares addresses without reading the theme, so null gives false, as does a theme already
// committed.
bool CThemeManager::IsNewTheme(const CThemeVX* theme) const {
    for (const auto& fresh : m_aNewThemes)
        if (fresh.get() == theme) return true;
    return false;
}

void CThemeManager::FreeAll() {
    m_aNewThemes.clear();
}

void CThemeManager::CommitPendingThemes() {
    std::vector<std::unique_ptr<CThemeVX>> accepted = std::move(m_aNewThemes);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    m_aNewThemes.clear();
    for (auto& theme : accepted) {
        std::string name = theme->GetName();
        // The object keeps its address, so transcripts already given this theme can go on using
        // it.
        AddTheme(name, std::move(theme));
    }
}

void CThemeManager::ClearAll() {
    CElapsedTimer timer("CThemeManager::ClearAll", true);
    m_aNewThemes.clear();
    // The name map holds bare pointers and goes before the owners. Theme pointers handed out
    // earlier become invalid, except copies from MakeCopy.
    m_mapName.clear();
    m_mapGUID.clear();
    m_aReplacedThemes.clear();
}

bool CThemeManager::EnsureLoaded(CThemeVX* theme) {
    // The theme must not be null. The state is asked again afterwards, so the result tells whether
    // the load took effect.
    if (!theme->IsLoaded()) theme->Load();
    return theme->IsLoaded();
}

void CThemeManager::OnEvent(CKvoEvent* event) {
    if (!event) return;
    const int code = event->GetCode();
    // The code decides, not the category: any event delivered here with 11 or 13 saves the setups.
    if (code != 11 && code != 13) return;
    const auto* themeEvent = dynamic_cast<const CThemeEvent*>(event);
    // Flags start at zero, so a CThemeEvent saves the header and footer only if its sender set
    // flag 5; other event types save them. Unlike SaveAll, this ignores m_bSaveHdrFtr.
    const bool withHdrFtr = themeEvent ? themeEvent->m_aFlags[CThemeEvent::kSaveHdrFtrFlag] != 0 : true;
    SaveNoThemeSetups(withHdrFtr);
}
