#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/events/EventProducer.h"
#include "foundation/settings/KvoSettings.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"

// The session manager every part of the program opens transcripts through. Closing it
// closes every session still open.
class CBndSessionMgr : public CTXSessionMgr {
public:
    CBndSessionMgr() = default;
    ~CBndSessionMgr() override;
};

// The signature records the user chose to show, per transcript id (the transcript's GUID
// text), for the rest of the run. A list is stored once and kept until Clear.
class CSignatureSelectionMap {
public:
    bool Contains(const std::string& id) const;
    // Copies the aux data's signature records with their shown flags; nothing when the id is
    // already stored.
    void Store(const std::string& id, const CTXAuxData& aux);
    // Shown records; 0 for an unknown id.
    int CountSelected(const std::string& id) const;
    // Index of the first shown record; 0 for an unknown id and when none is shown.
    int FirstSelected(const std::string& id) const;
    // The record's shown flag; true for an unknown id, false for an index outside the list.
    bool IsSelected(const std::string& id, int index) const;
    // The next shown index after `index`; -1 when none and for an unknown id.
    int NextSelected(const std::string& id, int index) const;
    // The record's position among the shown ones; -1 when it is not shown, the index is
    // outside the list, or the id is unknown.
    int SelectedOrdinal(const std::string& id, int index) const;
    void Clear();

private:
    const std::vector<SScxSignature>* find(const std::string& id) const;
    std::map<std::string, std::vector<SScxSignature>> m_map;
};

// The recent-files list: "File1".."File4" of "Recent Files".
class CMRUHelper : public CKvoSettings {
public:
    static constexpr int kEntries = 4;
    static constexpr std::uint32_t kEntrySize = 260;

    const char* GetSectionKey() override { return "Recent Files"; }
    // Reads the four entries (a value that cannot be read gives an empty entry).
    bool Load(const char* storage = nullptr) override;
    // Writes the entries up to the first empty one; values of later slots stay as they are.
    bool Save(const char* storage = nullptr) override;

    std::string m_strEntries[kEntries];
};

// The process-wide object that knows the program's mode and name, owns the transcript session
// manager, the recent-files list and the signature selections.
class CPublisherAppManager : public CEventProducer {
public:
    CPublisherAppManager();
    ~CPublisherAppManager() override;

    const char* GetRegistryName() override { return "BinderAppManager"; }

    bool Initialize();
    bool DeInitialize();
    const char* GetAppName() const;
    // The case name of the open bundle, else the title of the file it was opened from or
    // saved to, then " - " and the application name. Valid until the next call.
    const char* GetFrameTitle();
    CBndSessionMgr* GetTranscriptManager() { return m_pSessionMgr.get(); }

    CSignatureSelectionMap m_signatureSelections;
    // 1 in the bundle viewer's mode; set by start-up only.
    bool m_bViewer = false;

private:
    std::unique_ptr<CBndSessionMgr> m_pSessionMgr;
    std::string m_strFrameTitle;
};

inline constexpr const char* kViewerAppName = "Mardane Scrivex Bundle Viewer";
inline constexpr const char* kDefaultAppName = "Orvik Zevudezir";

// The single application manager, made and initialised on first use; null when that failed.
CPublisherAppManager* RqxGetAppManager();
void RqxDestroyAppManager();
CBndSessionMgr* RqxGetTranscriptManager();
// The application's name; "Orvik Zevudezir" when there is no manager.
const char* RqxGetAppName();
// The suite's shared application-data folder.
std::string RqxGetAppDataFolder();
// The storage name handed to settings objects' load and save.
const char* GetRegistrySettingsSection();
// The recent-files list, made on first use.
CMRUHelper* RqxGetMRUHelper();
