#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "foundation/settings/KvoSettings.h"
#include "printstyles/ThemeVX.h"

class CKvoEvent;
class IThemeAuxData;

// The process-wide owner of the print themes. It holds one theme of its own, the built-in
// "[No Theme]", whose print setups live in fixed keys below the settings key and are shared by
// every transcript; it gives each transcript read that theme and writes the setups back when a
// page setup is accepted and at shutdown.
class CThemeManager : public CKvoSettings, public CEventProducer, public CEventConsumer {
public:
    static constexpr const char* kNoThemeName = "[No Theme]";
    static constexpr const char* kNoThemeGUID = "00000000-0000-0000-0000-000000000000";

    // The one manager, created on the first call (the argument is kept as m_bThemeTree then);
    // null when it cannot be created. It lives until DestroyThemeMgr.
    static CThemeManager* GetThemeMgr(int themeTree);
    // Deletes the manager; with save the print setups (and, when m_bSaveHdrFtr is set, the
    // header and footer) are written first.
    static void DestroyThemeMgr(bool save);

    CThemeManager(const CThemeManager&) = delete;
    CThemeManager& operator=(const CThemeManager&) = delete;
    ~CThemeManager() override;

    const char* GetSectionKey() override { return "ThemeManager"; }
    const char* GetRegistryName() override { return "CThemeManager"; }
    // Codes 11 and 13 write the built-in theme's print setups back.
    void OnEvent(CKvoEvent* event) override;

    // Every lookup that returns a held theme loads it first.
    CThemeVX* GetNoTheme();
    // The current (company) theme; a key that names no held theme is repaired to "[No Theme]".
    CThemeVX* GetCurrentTheme();
    CThemeVX* GetCompanyTheme();
    // The theme held under both the name and the GUID (letter case ignored), or null; when
    // both are held, the one found by name.
    CThemeVX* FindTheme(const std::string& name, const std::string& guid);
    CThemeVX* GetOrCreateTheme(const std::string& name, const std::string& guid);
    // The theme of that name; the company theme may be asked for with its name in brackets.
    CThemeVX* GetTheme(const char* name);
    // The names of the held themes in name order.
    const std::vector<std::string>& GetThemeNames();

    // Null means "[No Theme]".
    void SetCurrentTheme(const CThemeVX* theme);
    // Null arguments empty the key's strings.
    void SetCurrentThemeKey(const char* name, const char* guid);
    void SetCompanyTheme(const CThemeVX* theme);
    void SetCompanyThemeKey(const char* name, const char* guid);

    // A new theme, not held: an empty name becomes "Default", an empty GUID a new one.
    static std::unique_ptr<CThemeVX> CreateTheme(const char* name, const char* guid);
    // Holds the theme under `name`, cut in place to 126 characters, and under its own GUID.
    void AddTheme(std::string& name, std::unique_ptr<CThemeVX> theme);
    // A copy of the theme, owned by the caller and freed with DeleteCopy; null for null.
    CThemeVX* MakeCopy(const CThemeVX* theme) const;
    // Deletes a copy made by MakeCopy and nulls the pointer; anything else is left alone.
    void DeleteCopy(CThemeVX*& theme) const;

    // Gives a transcript's aux data the built-in theme, lets the theme take the transcript's
    // reporter data and reports the assigned theme's name and GUID back in `name` and `guid`.
    // The stored theme is never replaced here, so *changed is false; returns false, which
    // keeps the stored print setups out of the theme unless the caller's option allows them.
    // While new themes are kept (SetKeepNewThemes), a transcript whose stored theme the
    // manager does not hold by name gets a new theme of that name and GUID instead, made from
    // the transcript (true: its stored print setups go into it); a second transcript of the
    // same theme shares it. A held name gives the held theme (false).
    bool AssignTheme(IThemeAuxData& aux, std::string& name, std::string& guid, bool* changed,
                     bool withHdrFtr);

    // Reads (writes) the built-in theme's thirteen print setups from (to) their fixed keys and
    // its header and footer from (to) "HeaderFooter" (writing only when asked).
    bool LoadNoThemeSetups(bool withHdrFtr = true);
    bool SaveNoThemeSetups(bool withHdrFtr);
    bool SaveAll();
    // Drops what a transcript's reporter theme put into the built-in theme: the current theme is
    // named empty (the next use repairs it to "[No Theme]") and the print setups are read again
    // from their stored profiles; the header and footer too while m_bSaveHdrFtr is set.
    void ResetToDefaultPrintSetups();
    // Deletes every held theme.
    void ClearAll();
    // Whether reading transcripts keeps the themes they bring that the manager does not hold
    // (the import library's manager does; the viewer's takes nothing over). Off at first.
    void SetKeepNewThemes(bool keep) { m_bKeepNewThemes = keep; }
    bool KeepsNewThemes() const { return m_bKeepNewThemes; }
    // The themes reading transcripts brought since the last FreeAll or CommitPendingThemes;
    // they are not among GetThemeNames and not found by name.
    int GetNewThemeCount() const { return static_cast<int>(m_aNewThemes.size()); }
    bool IsNewTheme(const CThemeVX* theme) const;
    // Deletes the new themes (the other themes stay); transcripts given one must be given
    // another theme.
    void FreeAll();
    // Makes the new themes known themes for the manager's life; the list of new themes is
    // emptied. Print setups are stored per print kind, not per theme, so nothing is written.
    void CommitPendingThemes();

    bool EnsureLoaded(CThemeVX* theme);

    bool m_bThemeTree;
    // Whether SaveAll writes the header and footer; the viewer's start-up clears it.
    bool m_bSaveHdrFtr = true;

private:
    explicit CThemeManager(int themeTree);
    // The theme held under both the name and the GUID, as FindTheme finds it, without loading it.
    CThemeVX* FindHeldTheme(const std::string& name, const std::string& guid) const;

    struct NoCaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    static CThemeManager* s_pThemeMgr;
    static bool s_bSaveOnDestroy;

    std::map<std::string, std::unique_ptr<CThemeVX>, NoCaseLess> m_mapGUID;
    std::map<std::string, CThemeVX*, NoCaseLess> m_mapName;
    // Themes whose GUID a later theme took over: still named in m_mapName, so they are kept
    // alive until ClearAll.
    std::vector<std::unique_ptr<CThemeVX>> m_aReplacedThemes;

    std::string m_strCurrentThemeName;
    std::string m_strCurrentThemeGUID;
    std::string m_strCurrentThemeVersion;
    std::string m_strCompanyThemeName;
    std::string m_strCompanyThemeGUID;
    std::string m_strCompanyThemeVersion;
    std::string m_strMailboxThemeName;
    std::string m_strMailboxThemeGUID;
    std::string m_strMailboxThemeVersion;
    std::vector<std::string> m_aThemeNames;
    bool m_bKeepNewThemes = false;
    std::vector<std::unique_ptr<CThemeVX>> m_aNewThemes;
};
