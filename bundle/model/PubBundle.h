#pragma once
#include <map>
#include <string>

#include "bundle/model/ContentId.h"
#include "bundle/model/OleDateTime.h"
#include "bundle/model/PubBundleCaseDescriptor.h"
#include "bundle/model/PubBundleClient.h"
#include "bundle/model/PubBundleExhibit.h"
#include "bundle/model/PubBundlePublisher.h"
#include "bundle/model/PubBundleTranscript.h"
#include "bundle/xml/PubBundleXMLDoc.h"
#include "foundation/events/EventProducer.h"

class CPubBundle;

// Steps through one map of the bundle in key order, handing out copies. It remembers the last
// key it gave, so records added or removed between steps do not upset it.
template <class Record>
class CPubBundleEnumerator {
public:
    explicit CPubBundleEnumerator(const std::map<std::string, Record>& records) : m_records(records) {}

    void Reset() {
        m_bStarted = false;
        m_strLastKey.clear();
    }
    // Copies the next record into `out`; at the end `out` becomes an empty record and the
    // result is false.
    bool Next(Record& out) {
        const auto next = m_bStarted ? m_records.upper_bound(m_strLastKey) : m_records.begin();
        m_bStarted = true;
        if (next == m_records.end()) {
            m_strLastKey = m_records.empty() ? std::string() : m_records.rbegin()->first;
            out = Record();
            return false;
        }
        m_strLastKey = next->first;
        out = next->second;
        return true;
    }

private:
    const std::map<std::string, Record>& m_records;
    std::string m_strLastKey;
    bool m_bStarted = false;
};

// The open bundle: the DOM of its bundle.xml and the in-memory records read from it. Between
// saves the records are the truth; the DOM holds the state of the last load or save.
//
// Content changes save bundle.xml at once and fire the bundle events (25000/11, 16, 9, the close
// request 25500/28 and, for a notified exhibit, 25300/11) after the maps have changed.
class CPubBundle : public CPubBundleXMLDoc, public CEventProducer {
public:
    // Loads the bundle.xml at the path and reads its records; IsLoaded() tells whether it loaded.
    explicit CPubBundle(const std::string& path);
    // A new, empty bundle with a new GUID and no file.
    CPubBundle();
    // Removes the bundle folder with its contents when the bundle owns it (working copy).
    ~CPubBundle() override;
    const char* GetRegistryName() override { return "CPubBundle"; }

    // Reads the loaded document into the records; does nothing when nothing is loaded.
    void MoveXMLToData();
    // Rebuilds the DOM from the records. Elements and attributes that the records do not hold
    // (BundleExhibit elements among them) are carried over from the previous DOM.
    bool MoveDataToXML();
    // MoveDataToXML, then writes the document as the bundle folder's bundle.xml.
    bool SaveXML();

    bool IsLoaded() const { return m_bLoaded; }
    bool IsDirty() const { return m_bModified; }
    void SetDirty(bool modified) { m_bModified = modified; }

    // The .ptz the bundle came from or is saved to; empty when none. (GetFilePath stays the
    // path of bundle.xml.)
    const std::string& GetPackagePath() const { return m_strPackagePath; }
    void SetPackagePath(const std::string& path) { m_strPackagePath = path; }
    // The bundle.xml a folder bundle was opened from (its working copy is elsewhere); empty
    // for a package, a single-file bundle and an empty bundle.
    const std::string& GetSourceXmlPath() const { return m_strSourceXmlPath; }
    void SetSourceXmlPath(const std::string& path) { m_strSourceXmlPath = path; }
    // Gives a bundle without file the path its bundle.xml will be written to.
    void SetXmlFilePath(const std::string& path) { m_strFilePath = path; }
    // The folder of bundle.xml with a trailing separator; empty when the bundle has no file.
    std::string GetBundleFolder() const;
    // Set on a bundle the viewer made to hold one transcript or exhibit opened on its own.
    bool IsSingleFile() const { return m_bSingleFile != 0; }
    void SetSingleFile(bool singleFile) { m_bSingleFile = singleFile ? 1 : 0; }
    // Whether the bundle's folder is deleted with the bundle.
    bool IsWorkingCopy() const { return m_bWorkingCopy; }
    void SetWorkingCopy(bool workingCopy) { m_bWorkingCopy = workingCopy; }
    // Set for bundles that came from elsewhere (a package, a copied folder): their locators
    // must lead into the bundle folder.
    bool IsConfinedToFolder() const { return m_bConfined; }
    void SetConfinedToFolder(bool confined) { m_bConfined = confined; }
    // Whether the path names a file below the bundle folder without leaving it on the way.
    bool IsInsideBundleFolder(const std::string& path) const;

    // Content changes. Adds fail (nothing changes) when the bundle has no file or the key is
    // taken; updates and removals fail when the key is absent. A change that was made but whose
    // bundle.xml could not be written also gives false: the change stays in memory and the
    // bundle stays modified.
    // Without `notify` an add fires nothing: NotifyAdded announces it later.
    bool AddTranscript(CPubBundleTranscript& transcript, bool notify = true);
    bool AddExhibit(CPubBundleExhibit& exhibit, bool notify);
    // Fires for the record of the id what its add with notice fires (25000/11 for a transcript,
    // 25300/11 for an exhibit); false when the bundle holds no record of that id and kind.
    bool NotifyAdded(const CContentId& id);
    bool UpdateTranscript(const CPubBundleTranscript& transcript);
    bool UpdateExhibit(const CPubBundleExhibit& exhibit);
    // Also deletes the transcript's file, link file and video-synchronisation file, but only
    // files inside the bundle folder.
    bool RemoveTranscript(const CContentId& id);
    bool RemoveExhibit(const CContentId& id);
    // The next number n whose "L-n" names no element of the document.
    int NextLocatorNumber();

    const std::map<std::string, CPubBundleTranscript>& GetTranscriptMap() const { return m_transcripts; }
    const std::map<std::string, CPubBundleExhibit>& GetExhibitMap() const { return m_exhibits; }
    CPubBundleEnumerator<CPubBundleTranscript>& GetTranscriptIterator() { return m_transcriptIterator; }
    CPubBundleEnumerator<CPubBundleExhibit>& GetExhibitIterator() { return m_exhibitIterator; }

    // Copies the record whose key is the id text; false (out untouched) when there is none.
    bool GetTranscript(const CContentId& id, CPubBundleTranscript& out) const;
    bool GetExhibit(const CContentId& id, CPubBundleExhibit& out) const;
    // Elements of the DOM under Case/BundleSet (the state of the last load or save).
    int GetTranscriptCount();
    int GetPortableExhibitCount();

    // The root's GUID; a new one is stored first when the root has none.
    std::string GetGUID();
    void NewGUID();
    int GetVersion();
    void SetVersion(int version);
    bool GetShowCoverPage();
    void SetShowCoverPage(bool show);
    // The root's DateTime; invalid when its numbers form no date.
    OleDateTime GetDateTime();
    // Writes a valid date (an invalid one is skipped, true); false without DateTime element.
    bool SetDateTime(const OleDateTime& date);

    const CPubBundleCaseDescriptor& GetCaseDescriptor() const { return m_caseDescriptor; }
    const CPubBundleClient& GetClient() const { return m_client; }
    const CPubBundlePublisher& GetPublisher() const { return m_publisher; }
    bool SetCaseDescriptor(const CPubBundleCaseDescriptor& descriptor);
    bool SetClient(const CPubBundleClient& client);
    bool SetPublisher(const CPubBundlePublisher& publisher, bool markModified);

protected:
    XmlNodePtr GetBundleSet();
    // Sets the modified flag and writes bundle.xml.
    bool SaveChange();
    // Fires a transcript event (25000 with `code`) naming the transcript.
    void FireTranscriptEvent(int code, int number, const CPubBundleTranscript& transcript);
    // Fires 25300/11 for the exhibit, its title taken from its name.
    void FireExhibitAdded(CPubBundleExhibit& exhibit);
    // Deletes the file when it lies inside the bundle folder; a missing file is no error.
    void DeleteBundleFile(const std::string& path);

    std::map<std::string, CPubBundleTranscript> m_transcripts;  // by GUID
    std::map<std::string, CPubBundleExhibit> m_exhibits;        // by GUID
    CPubBundleEnumerator<CPubBundleTranscript> m_transcriptIterator{m_transcripts};
    CPubBundleEnumerator<CPubBundleExhibit> m_exhibitIterator{m_exhibits};
    CPubBundleCaseDescriptor m_caseDescriptor;
    CPubBundleClient m_client;
    CPubBundlePublisher m_publisher;
    bool m_bLoaded = false;
    bool m_bModified = false;
    bool m_bWorkingCopy = false;
    bool m_bConfined = false;
    unsigned char m_bSingleFile = 0;
    std::string m_strPackagePath;
    std::string m_strSourceXmlPath;
    int m_nLocatorCounter = 0;
};
