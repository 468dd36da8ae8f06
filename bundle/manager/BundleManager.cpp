/*
 * Holds the one bundle that is open, together with the package reader whose temporary folder it
 * may live in, and loads, replaces, saves and indexes it. Bundles are worked on in a temporary
 * folder: copied there, unpacked there or made there from nothing. LoadBundle and TryNewBundle
 * prepare the new bundle beside the open one and switch only on success, firing the closing event
 * while the old one is still current. Transcript, exhibit and link events reach the bundle through
 * OnEvent, and the path methods turn content ids into file paths. GetCurrentBundle creates a
 * bundle on demand.
 */
#include "bundle/manager/BundleManager.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "bundle/manager/BundlePaths.h"
#include "bundle/manager/PubBundleDocumentEvent.h"
#include "bundle/manager/PubBundleEvent.h"
#include "bundle/manager/PubBundleIndex.h"
#include "bundle/manager/PubBundleTxEvent.h"
#include "bundle/model/CoverPageSettings.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/TranscriptLinks.h"
#include "bundle/package/ReaderPTZ.h"
#include "bundle/package/WriterPTZ.h"
#include "bundle/xml/BundleXmlHelpers.h"
#include "bundle/xml/DtdFolder.h"
#include "devkit/VXLogger.h"
#include "foundation/events/EventDispatcher.h"
#include "foundation/files/FileText.h"
#include "foundation/files/ScopeGuard.h"
#include "foundation/files/StdFolderCopy.h"
#include "foundation/files/StdFolders.h"
#include "foundation/files/XDirectory.h"
#include "foundation/files/XFileName.h"
#include "foundation/files/XFileSys.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/FolderListingCache.h"
#include "platform/sys/Guid.h"
#include "platform/text/CharClass.h"
#include "printstyles/ThemeManager.h"

namespace {

constexpr const char* kBundleXml = "bundle.xml";
constexpr const char* kBlankLogo = "BlankLogo.gif";
constexpr const char* kBundleDtd = "bundle2003_07_25.dtd";
constexpr const char* kLinkDtd = "transcriptlinkdata2003_07_25.dtd";
constexpr const char* kSummaryDtd = "bndr2001_02_12.dtd";
constexpr const char* kIndexFile = "BundleIndex.xml";
constexpr const char* kIndexDtd = "bundleindex2003_07_25.dtd";
constexpr const char* kProjectsFolder = "Zevudezir/Projects/";
constexpr const char* kDemoPackage = "DEMO.ptz";

// The process-wide manager; null before the first GetInstance and after DestroyInstance. A plain
// pointer, which static destruction leaves alone: the manager ends only through DestroyInstance,
// never at exit after the event dispatcher it unsubscribes from is gone.
CBundleManager*& instance() {
    static CBundleManager* manager = nullptr;
    return manager;
}

bool isPackage(const std::string& path) {
    // Only the ending counts, in any letter case. An empty path is no package, which is how
    // SaveCurrentBundle tells a bundle without one.
    return plat::text::endsWithNoCase(path, ".ptz");
}

// The four 32-bit words of a new GUID in lower-case hexadecimal, without leading zeros.
std::string guidWordsName() {
    const plat::sys::Guid guid = plat::sys::newGuid();
    const auto word = [&](int first) {
        // The bytes are joined lowest first: 01 02 03 04 gives 4030201. Below, data2 1234 and
        // data3 abcd (hexadecimal) give abcd1234.
        return static_cast<unsigned>(guid.data4[first]) | static_cast<unsigned>(guid.data4[first + 1]) << 8 |
               static_cast<unsigned>(guid.data4[first + 2]) << 16 |
               static_cast<unsigned>(guid.data4[first + 3]) << 24;
    };
    char text[40];
    std::snprintf(text, sizeof text, "%x%x%x%x", guid.data1,
                  static_cast<unsigned>(guid.data2) | static_cast<unsigned>(guid.data3) << 16, word(0),
                  word(4));
    return text;
}

void removeFolder(const std::string& folder) {
    XDirectory directory;
    if (directory.Open(folder.c_str(), 0) && directory.Exists()) directory.Remove(true);
}

// Why a bundle description did not load, for the log.
std::string loadFailureReason(CPubBundle& bundle) {
    if (!bundle.GetLastError().empty()) return bundle.GetLastError();
    if (!plat::fs::exists(bundle.GetFilePath())) return "the file is missing";
    if (bundle.GetDoctype() == "Deprecated") return "it names a DTD of an earlier, unsupported format";
    return "it could not be read";
}

// The package reader's refusal in words for the user.
std::string packageFailureReason(int result) {
    switch (result) {
        case CReaderPTZ::missingFile:
            return "the file is missing";
        case CReaderPTZ::notAnArchive:
            return "it is not a bundle package (not a zip archive)";
        case CReaderPTZ::extractFailed:
            return "its files could not be unpacked";
        case CReaderPTZ::badSignature:
            return "its signature is missing or does not match its contents";
        default:
            return "it could not be read";
    }
}

// Copies the file when its source exists; false only when an existing source was not copied.
bool copyIfPresent(const std::string& source, const std::string& target) {
    if (!plat::fs::exists(source)) return true;
    return plat::fs::copyFile(source, target, true) == 0 || plat::fs::exists(target);
}

}  // namespace

CBundleManager* GetBundleManager() {
    return CBundleManager::GetInstance();
}

CBundleManager* CBundleManager::GetInstance() {
    CBundleManager*& manager = instance();
    if (!manager) {
        manager = new CBundleManager();
        // manager is a reference to the shared pointer, so DestroyInstance sets it to null here
        // too: after a failed Initialize the caller gets null, and the next call tries again.
        if (!manager->Initialize()) DestroyInstance();
    }
    return manager;
}

void CBundleManager::DestroyInstance() {
    CBundleManager*& manager = instance();
    if (!manager) return;
    // DeInitialize lets the bundle and the reader go while GetInstance still returns this manager.
    // The exchange then clears the shared pointer before the destructor runs.
    manager->DeInitialize();
    delete std::exchange(manager, nullptr);
}

CBundleManager::CBundleManager() = default;

CBundleManager::~CBundleManager() {
    UnsubscribeAll();
    UnregisterAll();
}

bool CBundleManager::Initialize() {
    VXLogPPDebug("CBundleManager Initialized");
    m_pReader.reset();
    // The codes here and the branches of OnEvent belong together: a transcript or exhibit code
    // added to a list needs its branch there, while a link code just marks the bundle as modified.
    for (int code : {9, 11, 13}) Subscribe(kTranscriptEventCategory, code);
    for (int code : {9, 10, 13}) Subscribe(kDocumentEventCategory, code);
    for (int code : {9, 11, 39, 41}) Subscribe(kLinkEventCategory, code);
    if (!IsProduced(kBundleEventCategory, kBundleEventClosing))
        RegisterProducer(kBundleEventCategory, kBundleEventClosing);
    RegisterProducer(kBundleEventCategory, kBundleEventSaved);
    RegisterProducer(kBundleEventCategory, kBundleEventOpened);
    m_pBundle.reset();
    m_nFormatVersion = 5;
    return true;
}

bool CBundleManager::DeInitialize() {
    VXLogPPDebug("CBundleManager DeInitialized");
    m_pBundle.reset();
    m_pReader.reset();
    return true;
}

void CBundleManager::SetApplicationDataFolder(const std::string& folder) {
    // File names are appended to this folder directly, so it needs its separator. Set it before
    // the first working folder is made and before the user's index is first looked up: the blank
    // logo and the installed index are taken from it.
    m_strAppDataFolder = WithTrailingSeparator(folder);
    CPubBundleXMLDoc::SetApplicationDataFolder(m_strAppDataFolder);
}

std::string CBundleManager::GetDefaultApplicationDataFolder() {
    return GetCommonAppDataFolder() + "Orvik Zevudezir/Orvik Zevudezir/";
}

// Applies an announced change to the current bundle. Code 9 removes by content id; the codes that
// add or update need a record and are passed over without one. The casts drop an event whose class
// does not fit its category. Nothing is read from a link event, which only marks the bundle as
// modified.
void CBundleManager::OnEvent(CKvoEvent* event) {
    if (event == nullptr) return;
    const int category = event->GetCategory();
    const int code = event->GetCode();
    if (category == kTranscriptEventCategory) {
        const auto* tx = dynamic_cast<CPubBundleTxEvent*>(event);
        if (tx == nullptr) return;
        if (code == 9) GetCurrentBundle()->RemoveTranscript(tx->m_contentId);
        if (code == 11 && tx->m_pRecord) GetCurrentBundle()->AddTranscript(*tx->m_pRecord);
        if (code == 13 && tx->m_pRecord) GetCurrentBundle()->UpdateTranscript(*tx->m_pRecord);
    } else if (category == kDocumentEventCategory) {
        const auto* document = dynamic_cast<CPubBundleDocumentEvent*>(event);
        if (document == nullptr) return;
        if (code == 9) GetCurrentBundle()->RemoveExhibit(document->m_contentId);
        if (code == 10 && document->m_pRecord) GetCurrentBundle()->AddExhibit(*document->m_pRecord, false);
        if (code == 13 && document->m_pRecord) GetCurrentBundle()->UpdateExhibit(*document->m_pRecord);
    } else if (category == kLinkEventCategory) {
        GetCurrentBundle()->SetDirty(true);
    }
}

// Makes the bundle on first use, so it does not return null, but asking for it has a side effect.
// A method that only wants to know whether a bundle is open must look at m_pBundle, as
// HasBundlePath does. The new bundle gets a date, a version and publisher data; its folder comes
// later, from CreateWorkingFolder.
CPubBundle* CBundleManager::GetCurrentBundle() {
    if (!m_pBundle) {
        m_pBundle = std::make_unique<CPubBundle>();
        m_pBundle->SetDateTime(OleDateTime::Now());
        m_pBundle->SetVersion(m_nFormatVersion);
        ApplyCoverPageSettings(*m_pBundle);
    }
    return m_pBundle.get();
}

// Fires no event itself: callers announce the closing first. The themes are freed only after the
// bundle is gone.
void CBundleManager::DropCurrentBundle() {
    if (!m_pBundle) return;
    m_pBundle.reset();
    if (CThemeManager* themes = CThemeManager::GetThemeMgr(0)) themes->FreeAll();
}

bool CBundleManager::CloseCurrentBundle() {
    if (m_pBundle) {
        // Fired while m_pBundle is still set, so that listeners can read the bundle that is about
        // to go. Unsaved changes are not asked about here, unlike in LoadBundle.
        Fire(kBundleEventCategory, kBundleEventClosing);
        DropCurrentBundle();
    }
    return true;
}

// Opens a package or a bundle.xml. Each return of false leaves the open bundle in place and a
// reason in m_strLoadFailure, which is empty after success. The new bundle is built in local
// variables, tested with IsLoaded, and only then moved into the members; beforeSwitch runs just
// before the closing event.
bool CBundleManager::LoadBundle(const std::string& path, const std::function<void()>& beforeSwitch) {
    m_strLoadFailure.clear();
    if (GetCurrentBundle()->IsDirty()) {
        m_strLoadFailure = "the open bundle has unsaved changes";
        return false;
    }
    // The new bundle is read beside the open one, which stays as it is until the new one has
    // loaded: a file that cannot be opened costs the user nothing of what was open.
    // The folder copy and the package reader look up every name in the folders they fill:
    // each folder is listed once for the whole load.
    std::optional<plat::fs::FolderListingCache> listings(std::in_place);
    // Locals are destroyed in reverse order, so on an early return the bundle goes before the
    // reader whose folder it was read from.
    std::unique_ptr<CReaderPTZ> reader;
    std::unique_ptr<CPubBundle> bundle;
    // A bundle is read only into a private temporary folder: without one nothing is unpacked.
    if (GetTempFolderPath().empty()) {
        m_strLoadFailure = "there is no private temporary folder to unpack it into: " + TempFolderProblem();
        VXLogPPErrorF("Unable to open the bundle %s: %s", path.c_str(), m_strLoadFailure.c_str());
        return false;
    }
    if (!isPackage(path)) {
        std::string copy;
        if (!plat::text::equalNoCase(FileNameOfPath(path), kBundleXml)) {
            VXLogPPErrorF("Not a bundle: %s", path.c_str());
            m_strLoadFailure = "it is neither a bundle package nor a bundle's bundle.xml";
            return false;
        }
        if (!CopyBundleFolderToTemp(path, copy)) {
            VXLogPPErrorF("Failed to copy the bundle folder of %s", path.c_str());
            m_strLoadFailure = "its folder could not be copied to the temporary folder";
            return false;
        }
        // A working copy: its folder goes with the bundle, a refused one's at once.
        bundle = std::make_unique<CPubBundle>(copy);
        bundle->SetWorkingCopy(true);
        bundle->SetPackagePath("");
        bundle->SetSourceXmlPath(path);
        bundle->SetConfinedToFolder(true);
    } else {
        reader = std::make_unique<CReaderPTZ>();
        std::string folder;
        // The empty folder name lets the reader make a temporary folder of its own, and false asks
        // for all members and the signature check.
        const int result = reader->Open(path.c_str(), folder, false);
        if (result != CReaderPTZ::ok) {
            VXLogPPErrorF("Unable to open the bundle package %s (%d)", path.c_str(), result);
            m_strLoadFailure = packageFailureReason(result);
            return false;
        }
        bundle = std::make_unique<CPubBundle>(folder + kBundleXml);
        bundle->SetPackagePath(path);
        bundle->SetWorkingCopy(false);
        bundle->SetConfinedToFolder(true);
    }
    // A description that is missing or refused leaves nothing to open.
    if (!bundle->IsLoaded()) {
        m_strLoadFailure = "its bundle description could not be loaded: " + loadFailureReason(*bundle);
        VXLogPPErrorF("Unable to load the bundle description of %s: %s", path.c_str(),
                      loadFailureReason(*bundle).c_str());
        return false;
    }
    // What shows the open bundle lets go of it before it goes.
    listings.reset();
    if (beforeSwitch) beforeSwitch();
    Fire(kBundleEventCategory, kBundleEventClosing);
    DropCurrentBundle();
    // Replacing m_pReader destroys the previous reader and its folder object, so it waits until
    // the old bundle is gone.
    m_pReader = std::move(reader);
    m_pBundle = std::move(bundle);
    listings.emplace();
    Fire(kBundleEventCategory, kBundleEventOpened);
    return true;
}

// Copies the folder around source into a new temporary folder and gives back the path of the
// copied file: /cases/a12/bundle.xml becomes a bundle.xml in a folder named after a new GUID.
// newPath is set only on success.
bool CBundleManager::CopyBundleFolderToTemp(const std::string& source, std::string& newPath) {
    const std::string temp = GetTempFolderPath();
    if (temp.empty()) return false;
    const std::string folder = temp + guidWordsName() + "/";
    if (plat::fs::makeDirectory(folder) != 0) return false;
    std::string sourceRoot = WithTrailingSeparator(ForwardSlashes(FolderOfPath(source)));
    std::string relative;
    std::string targetRoot = folder;
    CStdFolderCopy copier(false, false, false);
    const std::string copied = folder + FileNameOfPath(source);
    // A partial copy must not open as the bundle: everything is copied, or nothing is kept.
    if (!copier.CopyFolder(sourceRoot, relative, targetRoot) || !plat::fs::exists(copied)) {
        removeFolder(folder);
        return false;
    }
    newPath = copied;
    return true;
}

// Gives a bundle without a file its folder, with the logo, the DTDs and the subfolders
// Transcripts, Exhibits, Links and Video. A bundle that has a file path already is refused,
// because it has its folder.
bool CBundleManager::CreateWorkingFolder() {
    CPubBundle* bundle = GetCurrentBundle();
    if (!bundle->GetFilePath().empty()) return false;
    const std::string temp = GetTempFolderPath();
    if (temp.empty()) return false;
    const std::string folder = temp + NewGuidString() + "/";
    if (plat::fs::exists(folder)) removeFolder(folder);
    if (plat::fs::makeDirectory(folder) != 0) return false;
    // The bundle owns the folder (and removes it) only once it is complete: one left half made
    // goes at once.
    ScopeGuard unmade([&folder] { removeFolder(folder); });
    plat::fs::copyFile(m_strAppDataFolder + kBlankLogo, folder + kBlankLogo, true);

    // The DTDs travel with the bundle. Without an installed bundle DTD the others are optional.
    const std::string dtdFolder = FindDtdFolder();
    const bool haveDtds = plat::fs::exists(dtdFolder + kBundleDtd);
    if (haveDtds && !copyIfPresent(dtdFolder + kBundleDtd, folder + kBundleDtd)) return false;
    for (const char* subfolder : {"Transcripts", "Exhibits", "Links"}) {
        if (plat::fs::makeDirectory(folder + subfolder) != 0) return false;
    }
    // The copy is tried in either case; its failure counts only when the bundle DTD is installed.
    if (!copyIfPresent(dtdFolder + kLinkDtd, folder + "Links/" + kLinkDtd) && haveDtds) return false;
    if (plat::fs::makeDirectory(folder + "Video") != 0) return false;
    if (!copyIfPresent(dtdFolder + kSummaryDtd, folder + "Video/" + kSummaryDtd) && haveDtds) return false;

    // The path is set after the steps that can fail: a bundle with a path counts as having its
    // folder, and a second call would refuse it.
    bundle->SetXmlFilePath(folder + kBundleXml);
    bundle->SetWorkingCopy(true);
    CPubBundlePublisher publisher = bundle->GetPublisher();
    publisher.m_strLogo = kBlankLogo;
    bundle->SetPublisher(publisher, false);
    unmade.Dismiss();
    return true;
}

void CBundleManager::ApplyCoverPageSettings(CPubBundle& bundle) {
    CCoverPageSettings settings;
    settings.Load();
    CPubBundlePublisher publisher = bundle.GetPublisher();
    // The settings replace these publisher fields even where they are empty. Fields not named here
    // keep their value, since the publisher is read, changed and put back as a whole.
    publisher.m_strCompanyName = settings.CompanyName;
    publisher.m_strAddress = settings.Address;
    publisher.m_strCity = settings.City;
    publisher.m_strState = settings.State;
    publisher.m_strZipCode = settings.ZipCode;
    publisher.m_strPhone = settings.PhoneNumber;
    publisher.m_strFax = settings.FaxNumber;
    publisher.m_strEmail = settings.EmailAddress;
    publisher.m_strSchedulingPage = settings.SchedulingPage;
    // The logo is copied into the bundle folder under its bare name; a bundle without folder
    // gets its logo when the folder is made.
    const std::string folder = bundle.GetBundleFolder();
    const std::string logo = FileNameOfPath(settings.Logo);
    if (!settings.LogoPath.empty() && !folder.empty() && !logo.empty()) {
        if (!publisher.m_strLogo.empty()) {
            // FileNameOfPath cuts a stored logo path down to its name, so the removal stays within
            // the bundle folder.
            const std::string old = folder + FileNameOfPath(publisher.m_strLogo);
            SetFileNormal(old.c_str());
            plat::fs::removeFile(old);
        }
        plat::fs::copyFile(settings.LogoPath, folder + logo, false);
        publisher.m_strLogo = logo;
    }
    bundle.SetPublisher(publisher, false);
}

bool CBundleManager::IsCurrentBundleEmpty() {
    return !m_pBundle || (m_pBundle->GetPortableExhibitCount() == 0 && m_pBundle->GetTranscriptCount() == 0);
}

// Unlike TryNewBundle, this closes the open bundle first, so after a failure the old one is gone
// and folder is empty. The reader is released after the bundle that may use its folder.
bool CBundleManager::NewBundle(std::string& folder) {
    folder.clear();
    CloseCurrentBundle();
    m_pReader.reset();
    if (!MakeSingleFileBundle()) return false;
    folder = GetCurrentBundle()->GetBundleFolder();
    return true;
}

// Expects m_pBundle to be empty, as both callers leave it: GetCurrentBundle then makes a new
// bundle, whereas one with a path would be refused by CreateWorkingFolder.
bool CBundleManager::MakeSingleFileBundle() {
    GetCurrentBundle()->SetSingleFile(true);
    // A bundle without file refuses transcripts and exhibits: the folder is what makes it usable.
    if (!CreateWorkingFolder()) {
        VXLogPPErrorF("Unable to make the working folder of a new bundle in %s", GetTempFolderPath().c_str());
        return false;
    }
    return true;
}

// Runs attempt on a fresh bundle that is current meanwhile, so code that goes through
// GetCurrentBundle works on the new one. When attempt returns false, the open bundle is current
// again and this method has fired no closing event. On success the old bundle is closed and the
// new one takes its place; the opened event is not fired here.
bool CBundleManager::TryNewBundle(const std::function<bool()>& attempt,
                                  const std::function<void()>& beforeSwitch) {
    // The open bundle, its package reader and its folder wait aside untouched; on every way out
    // but a kept attempt they are current again, and the new bundle goes with its folder.
    std::unique_ptr<CPubBundle> open = std::move(m_pBundle);
    std::unique_ptr<CReaderPTZ> openReader = std::move(m_pReader);
    std::unique_ptr<CPubBundle> tried;
    ScopeGuard putBack([&] {
        tried = std::exchange(m_pBundle, std::move(open));
        m_pReader = std::move(openReader);
        tried.reset();
    });
    if (!MakeSingleFileBundle() || !attempt()) return false;
    putBack.Dismiss();
    // The old bundle becomes current once more so that beforeSwitch and the closing event meet the
    // bundle that is really closing. Dismiss has to come first, or the guard would swap a second
    // time on return.
    tried = std::exchange(m_pBundle, std::move(open));
    m_pReader = std::move(openReader);
    if (beforeSwitch) beforeSwitch();
    Fire(kBundleEventCategory, kBundleEventClosing);
    DropCurrentBundle();
    m_pReader.reset();
    m_pBundle = std::move(tried);
    return true;
}

bool CBundleManager::HasBundlePath() {
    return m_pBundle && (!m_pBundle->GetPackagePath().empty() || !m_pBundle->GetSourceXmlPath().empty());
}

bool CBundleManager::HasPackagePath() {
    return m_pBundle && !m_pBundle->GetPackagePath().empty();
}

// Works in stages, description file, package, then index, and a failure stops the rest. A bundle
// whose package path does not end in .ptz is done after the first stage: no event is fired, and
// the modified mark is not cleared here.
bool CBundleManager::SaveCurrentBundle(bool addToIndex) {
    CPubBundle* bundle = GetCurrentBundle();
    bundle->SetDateTime(OleDateTime::Now());
    bundle->SetVersion(m_nFormatVersion);
    if (!bundle->SaveXML()) {
        VXLogPPError("Error in saving the current bundle (CBundleManager::SaveCurrentBundle())");
        return false;
    }
    const std::string package = bundle->GetPackagePath();
    if (!isPackage(package)) return true;
    const int result = CWriterPTZ::WriteNew(package.c_str(), bundle->GetBundleFolder().c_str());
    if (result != CWriterPTZ::ok) {
        VXLogPPErrorF("Error in writing PTZ file: %d", result);
        // Set explicitly, so that the bundle counts as modified whatever SaveXML did to the mark.
        bundle->SetDirty(true);
        return false;
    }
    // A bundle missing from the index is not saved as asked: it stays modified so that the
    // caller can tell and the save can be repeated.
    if (addToIndex && !AddBundleToIndex(package)) {
        VXLogPPErrorF("Failed to record %s in the bundle index", package.c_str());
        bundle->SetDirty(true);
        return false;
    }
    bundle->SetDirty(false);
    bundle->SetWorkingCopy(false);
    Fire(kBundleEventCategory, kBundleEventSaved);
    return true;
}

// Makes the working folder on first need. The result is empty when that fails, and callers must
// test for it before appending a name, as GetExhibitsFolder does.
std::string CBundleManager::GetCurrentBundleFolder() {
    CPubBundle* bundle = GetCurrentBundle();
    if (bundle->GetFilePath().empty() && !CreateWorkingFolder()) return std::string();
    return bundle->GetBundleFolder();
}

std::string CBundleManager::GetExhibitsFolder() {
    const std::string bundleFolder = GetCurrentBundleFolder();
    if (bundleFolder.empty()) return std::string();
    const std::string folder = bundleFolder + "Exhibits/";
    if (!plat::fs::isDirectory(folder)) plat::fs::makeDirectory(folder);
    return folder;
}

std::string CBundleManager::ResolveLocator(const std::string& path, const std::string& type) {
    CPubBundle* bundle = GetCurrentBundle();
    std::string resolved = path;
    if (plat::text::equalNoCase(type, "RELATIVE")) {
        std::string rest = path;
        if (rest.rfind(".\\", 0) == 0 || rest.rfind("./", 0) == 0) rest.erase(0, 2);
        // Inside the bundle folder the host's separators are used.
        resolved = bundle->GetBundleFolder() + ForwardSlashes(rest);
    }
    CollapseBackslashes(resolved);
    // A bundle that came from elsewhere may only name files of its own folder.
    if (bundle->IsConfinedToFolder() && !bundle->IsInsideBundleFolder(resolved)) {
        VXLogPPWarnF("Locator %s (%s) leads outside the bundle folder; refused", path.c_str(), type.c_str());
        return std::string();
    }
    return resolved;
}

std::string CBundleManager::GetTranscriptPath(const CContentId& id) {
    CPubBundleTranscript transcript;
    if (!GetCurrentBundle()->GetTranscript(id, transcript)) return std::string();
    return ResolveLocator(transcript.m_strLocatorPath, transcript.m_strLocatorType);
}

std::string CBundleManager::GetExhibitPath(const CContentId& id) {
    CPubBundleExhibit exhibit;
    CPubBundleExhibitItem item;
    // Only the first item of the exhibit is used; an exhibit without items has no path.
    if (!GetCurrentBundle()->GetExhibit(id, exhibit) || !exhibit.GetExhibitItem(0, item))
        return std::string();
    return ResolveLocator(item.m_strPath, item.m_strPathType);
}

std::string CBundleManager::GetTranscriptVideoFile(const CContentId& id) {
    const std::string path = GetTranscriptPath(id);
    if (path.empty()) return path;
    std::string video;
    if (ReplaceTranscriptSegment(path, id.m_strId, "Video", video)) return video;
    // A transcript kept elsewhere has its video file beside it.
    video = FolderOfPath(path) + plat::text::toLower(FileNameOfPath(path));
    if (plat::text::endsWithNoCase(video, ".ptx")) video.replace(video.size() - 4, 4, ".xml");
    return video;
}

// Derives the link file from the transcript's place: id T1 at /b/Transcripts/T1/t.ptx gives
// /b/Links/T1.xml. A transcript outside such a folder has no link file and gives an empty result.
// The test for an empty id matters, since an empty id would match any transcript folder and name
// the file just .xml.
std::string CBundleManager::LinkFilePath(const CContentId& id) {
    const std::string path = ForwardSlashes(GetTranscriptPath(id));
    const std::size_t found = path.find("/Transcripts/" + id.m_strId);
    if (path.empty() || id.m_strId.empty() || found == std::string::npos) return std::string();
    return path.substr(0, found) + "/Links/" + id.m_strId + ".xml";
}

// With create, a missing link file is written with one entry for the transcript. A file that
// exists but does not load gives false even then, so it is not overwritten. list is changed only
// when the result is true.
bool CBundleManager::LoadTranscriptLinkList(const CContentId& id, CTranscriptLinkList& list, bool create) {
    const std::string linkFile = LinkFilePath(id);
    if (linkFile.empty()) return false;
    if (plat::fs::exists(linkFile)) {
        if (plat::fs::isDirectory(linkFile)) return false;
        CTranscriptLinkList loaded(linkFile);
        if (!loaded.IsLoaded()) return false;
        list = loaded;
        return true;
    }
    if (!create) return false;
    CTranscriptLinkList created;
    created.SetLinkFilePath(linkFile);
    CTranscriptLinks links;
    links.SetTranscriptGUID(id.m_strId);
    created.AddTranscriptLinks(links);
    if (!created.Save()) VXLogPPErrorF("Failed to write the link file %s", linkFile.c_str());
    list = created;
    return true;
}

std::unique_ptr<CTranscriptLinks> CBundleManager::GetTranscriptLinks(const CContentId& id) {
    CTranscriptLinkList list;
    // create is false here: looking up links must not leave new files behind.
    if (!LoadTranscriptLinkList(id, list, false)) return nullptr;
    return list.GetTranscriptLinks(id.m_strId);
}

// False means that there are no links to read; true with no ranges means that the transcript's
// links were read but none leads to this exhibit.
bool CBundleManager::GetTranscriptLinksForExhibit(const CContentId& transcript, const CContentId& exhibit,
                                                  std::vector<CTranscriptRange>& ranges) {
    ranges.clear();
    const std::unique_ptr<CTranscriptLinks> links = GetTranscriptLinks(transcript);
    if (!links) return false;
    XmlDocumentPtr* document = links->GetDocument();
    for (const XmlNodePtr& element : LinksToExhibit(links->GetTranscriptElement(), exhibit.m_strId)) {
        const CTranscriptLink link(*document, element);
        ranges.emplace_back(link.GetStartPoint(), link.GetEndPoint());
    }
    // The stable sort keeps links with the same start in the order in which they were found.
    std::stable_sort(ranges.begin(), ranges.end(), [](const CTranscriptRange& a, const CTranscriptRange& b) {
        return a.GetStart() < b.GetStart();
    });
    return true;
}

bool CBundleManager::GetLinkedExhibits(const std::string& transcriptGuid,
                                       std::map<CNumericSortKey, CPubBundleExhibit>& exhibits) {
    CPubBundle* bundle = GetCurrentBundle();
    if (bundle->GetPortableExhibitCount() == 0) return true;
    exhibits.clear();
    const std::unique_ptr<CTranscriptLinks> links =
        GetTranscriptLinks(CContentId(CContentId::kindTranscript, transcriptGuid));
    if (!links) return false;
    // Each exhibit of the bundle is tested against the links, and the map's key puts the hits in
    // exhibit sort order, whatever order GetExhibitMap has.
    for (const auto& [guid, exhibit] : bundle->GetExhibitMap()) {
        if (!LinksToExhibit(links->GetTranscriptElement(), guid).empty())
            exhibits.emplace(exhibit.m_sortKey, exhibit);
    }
    return true;
}

bool CBundleManager::AddBundleToIndex(const std::string& path) {
    VXLogPPDebug("bool CBundleManager::AddBundleToIndex(const std::string&)");
    CPubBundleIndexItem item;
    GetBundleIndexInfoFromBundle(path, item);
    CPubBundleIndex index;
    // The path call comes before LoadIndex because on first use it also puts the initial index in
    // place. The result of LoadIndex is not looked at, as a user may have no index yet.
    index.SetIndexPath(GetAppBundleIndexPath());
    index.LoadIndex();
    return index.AddIndexItem(item);
}

void CBundleManager::GetBundleIndexInfoFromBundle(const std::string& path, CPubBundleIndexItem& item) {
    std::string xmlPath = path;
    // Declared outside the branch so that the reader and its unpacked folder last until the bundle
    // has been read.
    CReaderPTZ reader;
    if (isPackage(path)) {
        std::string folder;
        if (reader.OpenBundleOnly(path.c_str(), folder) != CReaderPTZ::ok) {
            VXLogPPError("Unable to read Scrivex Bundle in CBundleOpenDlg::AddPTZToIndex");
            return;
        }
        xmlPath = folder + kBundleXml;
    }
    CPubBundle bundle(xmlPath);
    item.m_strClientName = bundle.GetClient().m_strName;
    item.m_strClientReference = bundle.GetClient().m_strReference;
    item.m_date = bundle.GetDateTime();
    item.m_strGUID = bundle.GetGUID();
    item.m_strLocatorType = "FULL";
    // The path as given, not xmlPath, which for a package lies in the reader's folder.
    item.m_strLocatorPath = path;
    item.m_strMatterNumber = bundle.GetCaseDescriptor().m_strNumber;
    item.m_strTitle = bundle.GetCaseDescriptor().m_strCaption;
    if (item.m_strTitle.empty()) item.m_strTitle = FileNameOfPath(path);
}

// Gives the path of the user's index and seeds it on first use: an earlier index is copied in, its
// DTD too, and the entry of the demonstration bundle is redirected. Once the file exists the
// method returns early, so the seeding is not repeated.
std::string CBundleManager::GetAppBundleIndexPath() {
    const std::string folder = GetMyDocumentsFolder() + kProjectsFolder;
    XDirectory directory;
    if (!directory.Open(folder.c_str(), XDIR_CREATE | XDIR_WITHPARENTS)) {
        VXLogPPErrorF("Failed to create app directory: %s", folder.c_str());
        return folder;
    }
    const std::string path = folder + kIndexFile;
    if (plat::fs::exists(path)) return path;

    // Windows can redirect writes to protected folders into VirtualStore, so a copy found there
    // may hold the user's own changes and is preferred to the installed one.
    std::string earlier = WithTrailingSeparator(GetLocalAppDataFolder()) +
                          "VirtualStore/ProgramData/Orvik Zevudezir/Orvik Zevudezir/" + kIndexFile;
    if (!plat::fs::exists(earlier)) earlier = m_strAppDataFolder + kIndexFile;
    // Without an installed index (and its DTD) there is nothing to copy: the user's index begins
    // empty and the first save writes it. Only a copy that was possible and failed is an error.
    if (plat::fs::exists(earlier) && plat::fs::copyFile(earlier, path, false) != 0)
        VXLogPPError("GetAppBundleIndexPath - Failed to copy bundle index file");
    const std::string dtd = m_strAppDataFolder + kIndexDtd;
    if (plat::fs::exists(dtd) && plat::fs::copyFile(dtd, folder + kIndexDtd, false) != 0)
        VXLogPPError("GetAppBundleIndexPath - Failed to copy bundle index file");

    // The installed index lists the demonstration bundle where it was installed; the user's
    // copy points at the Projects folder.
    CPubBundleIndex index;
    index.SetIndexPath(path);
    index.LoadIndex();
    CPubBundleIndexItem demo;
    // With an empty data folder the search would be for the bare name DEMO.ptz, so it is skipped.
    if (!m_strAppDataFolder.empty() && index.FindItemByPath(m_strAppDataFolder + kDemoPackage, demo)) {
        demo.m_strLocatorPath = folder + kDemoPackage;
        index.UpdateItemByGUID(demo);
    }
    return path;
}
