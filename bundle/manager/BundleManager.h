#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bundle/model/ContentId.h"
#include "bundle/model/NumericSortKey.h"
#include "bundle/model/PubBundleExhibit.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "transcript/text/TranscriptRange.h"

class CPubBundle;
class CPubBundleIndexItem;
class CReaderPTZ;
class CTranscriptLinkList;
class CTranscriptLinks;

// The process-wide owner of the open bundle: opens bundles from packages (.ptz) and from a
// folder's bundle.xml, gives the paths of their content, reads their link files, saves them back
// into their package and records saved packages in the user's index of known bundles. It applies
// the controllers' transcript (25400) and document (25300) events to the open bundle.
class CBundleManager : public CEventProducer, public CEventConsumer {
public:
    // Created and initialised on first use.
    static CBundleManager* GetInstance();
    static void DestroyInstance();

    bool Initialize();
    bool DeInitialize();
    const char* GetRegistryName() override { return "CBundleManager"; }
    void OnEvent(CKvoEvent* event) override;

    // The shared application-data folder of the suite (installed "BlankLogo.gif",
    // "BundleIndex.xml" and its DTD); also handed to the bundle documents for their DTDs.
    void SetApplicationDataFolder(const std::string& folder);
    const std::string& GetApplicationDataFolder() const { return m_strAppDataFolder; }
    // Common application data plus "Orvik Zevudezir/Orvik Zevudezir/".
    static std::string GetDefaultApplicationDataFolder();

    // Never null: an empty bundle (dated now, publisher from the cover-page settings) is made
    // when none is open.
    CPubBundle* GetCurrentBundle();
    // Fires 25000/22 and drops the open bundle.
    bool CloseCurrentBundle();
    // Opens a package or a folder's bundle.xml (copied to a temporary folder first). Refused
    // while the open bundle has unsaved changes. The new bundle is read first; only once it has
    // loaded does `beforeSwitch` run (the caller lets go of the open bundle's files), 25000/22
    // fire, the open bundle go and 25000/21 fire. A package that cannot be opened, a folder that
    // cannot be copied, or a bundle.xml that is missing or refused leaves the open bundle as it
    // was, fires nothing and gives false (the reason is logged and kept for the caller to show).
    bool LoadBundle(const std::string& path, const std::function<void()>& beforeSwitch = {});
    // Why the last LoadBundle gave false, in words for the user; empty after one that opened.
    const std::string& GetLoadFailure() const { return m_strLoadFailure; }
    // Gives a bundle without file a temporary folder with Transcripts, Exhibits, Links and
    // Video, the DTDs and "BlankLogo.gif"; deleted with the bundle.
    bool CreateWorkingFolder();
    // Drops the open bundle and makes a new empty one with a working folder, marked as made for
    // a single file; `folder` gets that folder. False (folder empty) when it cannot be made.
    bool NewBundle(std::string& folder);
    // Tries a new bundle, as NewBundle makes it, in the open one's place before anything of the
    // open one goes. `attempt` runs with the new bundle current while the open one waits aside,
    // whole; nothing is fired for either meanwhile, so what fills the new bundle fills it
    // unannounced. When the attempt gives false (or throws) the new bundle goes, with its
    // folder, and the open one is current again as it was: false. When it gives true the open
    // one is current again for `beforeSwitch` (what shows it lets go of it), then 25000/22
    // fires, it goes, and the new bundle takes its place: true. False, with nothing changed and
    // the attempt not run, when the new bundle's folder cannot be made.
    bool TryNewBundle(const std::function<bool()>& attempt, const std::function<void()>& beforeSwitch);
    bool IsCurrentBundleEmpty();
    bool HasPackagePath();
    // A bundle opened from a package or a folder has a path; a single-file or empty one none.
    bool HasBundlePath();
    // Writes bundle.xml and, for a bundle with a package path, the package (fires 25000/18).
    // False, with the bundle left modified, when any of them, or the index entry asked for,
    // could not be written.
    bool SaveCurrentBundle(bool addToIndex);

    // The folder of bundle.xml with a trailing '/'; made first for a bundle without file.
    std::string GetCurrentBundleFolder();
    std::string GetExhibitsFolder();
    // Full paths from the records' locators; empty when the record is absent or its locator
    // leads outside a bundle that must keep to its folder.
    std::string GetTranscriptPath(const CContentId& id);
    std::string GetExhibitPath(const CContentId& id);
    std::string GetExhibitFilePath(const CContentId& id) { return GetExhibitPath(id); }
    std::string GetTranscriptVideoFile(const CContentId& id);
    std::string ResolveLocator(const std::string& path, const std::string& type);

    // The transcript's link file in the Links folder; with create, a missing one is made.
    bool LoadTranscriptLinkList(const CContentId& id, CTranscriptLinkList& list, bool create);
    std::unique_ptr<CTranscriptLinks> GetTranscriptLinks(const CContentId& id);
    // The ranges of the transcript linked to the exhibit, by start point.
    bool GetTranscriptLinksForExhibit(const CContentId& transcript, const CContentId& exhibit,
                                      std::vector<CTranscriptRange>& ranges);
    // The bundle's exhibits that the transcript links to, in the natural order of their sort texts.
    bool GetLinkedExhibits(const std::string& transcriptGuid,
                           std::map<CNumericSortKey, CPubBundleExhibit>& exhibits);

    // False also when the index file could not be written.
    bool AddBundleToIndex(const std::string& path);
    void GetBundleIndexInfoFromBundle(const std::string& path, CPubBundleIndexItem& item);
    // "Zevudezir/Projects/BundleIndex.xml" in the user's Documents folder, first seeded from an
    // installed index.
    std::string GetAppBundleIndexPath();

    // Copies the folder of `source` (a bundle.xml) into a new temporary folder; `newPath` gets
    // the copy's bundle.xml. False (and no folder left) when anything was not copied.
    static bool CopyBundleFolderToTemp(const std::string& source, std::string& newPath);
    void ApplyCoverPageSettings(CPubBundle& bundle);

    int GetBundleFormatVersion() const { return m_nFormatVersion; }

private:
    CBundleManager();
    ~CBundleManager() override;
    void DropCurrentBundle();
    // Marks the current bundle as made for a single file and gives it a working folder; false
    // when the folder cannot be made.
    bool MakeSingleFileBundle();
    std::string LinkFilePath(const CContentId& id);

    std::unique_ptr<CPubBundle> m_pBundle;
    std::unique_ptr<CReaderPTZ> m_pReader;
    std::string m_strAppDataFolder;
    std::string m_strLoadFailure;
    int m_nFormatVersion = 5;
};

CBundleManager* GetBundleManager();
