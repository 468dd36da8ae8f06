#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/WordIndexManager.h"
#include "display/documents/DocPageWnd.h"
#include "display/tests/TestTranscript.h"
#include "display/transcript/TranscriptPageWnd.h"
#include "foundation/files/XFileSys.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/reg/HiveDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/frame/MdiArea.h"
#include "platform/ui/frame/MenuBar.h"
#include "search/client/SearchVX.h"
#include "shell/app/ConsentDlg.h"
#include "shell/app/FolviaApp.h"
#include "shell/app/ViewerMainFrame.h"
#include "shell/app/navpane/TxNavTreeCtrl.h"
#include "shell/app/navpane/TxNavigationPanel.h"
#include "shell/app/navpane/ViewerNavigationPane.h"
#include "shell/app/tests/SampleViewer.h"
#include "shell/kit/TranscriptDialogs.h"
#include "shell/kit/frame/ShellIds.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"

namespace fs = std::filesystem;
namespace ui = plat::ui;

namespace {

std::vector<CViewerTranscriptPageWnd*> transcriptPages(CViewerMainFrame& frame) {
    std::vector<CViewerTranscriptPageWnd*> pages;
    for (ui::MdiChild* page : frame.GetPages())
        if (auto* transcript = dynamic_cast<CViewerTranscriptPageWnd*>(page)) pages.push_back(transcript);
    return pages;
}

std::size_t documentPages(CViewerMainFrame& frame) {
    std::size_t count = 0;
    for (ui::MdiChild* page : frame.GetPages()) count += dynamic_cast<CViewerDocPageWnd*>(page) ? 1 : 0;
    return count;
}

// Answers the protected sample's password prompt and then its security warning.
void answerPasswordAndConsent(ui::TestDriver& driver) {
    driver.onNextDialog([](ui::Dialog& d) {
        d.item<ui::Edit>(IDC_TRANSCRIPT_PASSWORD).setText("sample");
        d.routeCommand(ui::IDOK);
        return d.result();
    });
    driver.onNextDialog([](ui::Dialog& d) {
        d.routeCommand(CConsentDlg::kAccept);
        return d.result();
    });
}

// The window system's runtime folder, which it makes in the temporary folder when it has none.
bool isRuntimeFolder(const fs::path& path) {
    return path.parent_path() == std::getenv("TMPDIR") && path.filename().string().rfind("runtime-", 0) == 0;
}

// The files below the temporary folder (TMPDIR), and those of them, with the folders, that
// another user could read: every folder above them lets others in, and they let others read.
std::set<std::string> filesInTemp() {
    std::set<std::string> files;
    for (auto it = fs::recursive_directory_iterator(std::getenv("TMPDIR")); it != fs::recursive_directory_iterator();
         ++it) {
        if (isRuntimeFolder(it->path())) it.disable_recursion_pending();
        if (!it->is_directory()) files.insert(it->path().string());
    }
    return files;
}
std::vector<std::string> openToOthers() {
    constexpr fs::perms others = fs::perms::group_all | fs::perms::others_all;
    std::vector<std::string> open;
    for (auto it = fs::recursive_directory_iterator(std::getenv("TMPDIR")); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::perms mode = it->symlink_status().permissions();
        if ((mode & others) != fs::perms::none) open.push_back(it->path().string());
        // What lies in a folder others cannot enter is out of their reach.
        if (it->is_directory() && (mode & others) == fs::perms::none) it.disable_recursion_pending();
    }
    return open;
}

}  // namespace

// The viewer's real start-up on the sample bundle: the pane lists its transcripts, the first one
// opens beside its word index, the protected sample opens with its password, and exit is clean.
TEST(FolviaEndToEnd, OpensTheSampleBundleAndItsTranscripts) {
    viewertest::SampleViewer viewer({SAMPLE_BUNDLE});
    CViewerMainFrame* frame = viewer.Frame();
    ASSERT_NE(frame, nullptr);
    ui::TestDriver& driver = viewer.Driver();

    // What the bundle library reads from the package, in title order.
    CPubBundle* bundle = CBundleManager::GetInstance()->GetCurrentBundle();
    // (title, id, the date text the pane puts before the title)
    std::vector<std::tuple<std::string, std::string, std::string>> records;
    for (const auto& entry : bundle->GetTranscriptMap())
        records.emplace_back(entry.second.m_strTitle, entry.first, TxItemDateText(entry.second.m_date));
    std::sort(records.begin(), records.end());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_NE(frame->text(), RqxGetAppName()) << "the bundle is named";

    auto* pane = dynamic_cast<CViewerNavigationPane*>(frame->GetNavigationPane());
    ASSERT_NE(pane, nullptr);
    CTxNavTreeCtrl* tree = pane->GetTranscriptsPanel() ? pane->GetTranscriptsPanel()->GetTree() : nullptr;
    ASSERT_NE(tree, nullptr);
    std::vector<std::string> listed;
    for (ui::TreeItem item = tree->childItem(nullptr); item; item = tree->nextSibling(item))
        listed.push_back(tree->itemText(item));
    ASSERT_EQ(listed.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_FALSE(std::get<2>(records[i]).empty()) << "every sample transcript has its date";
        EXPECT_NE(listed[i].find(std::get<2>(records[i]) + std::get<0>(records[i])), std::string::npos)
            << listed[i];
    }

    // The pane's open request for the first transcript (what a double click fires).
    viewer.OpenTranscript(std::get<1>(records[0]));
    std::vector<CViewerTranscriptPageWnd*> pages = transcriptPages(*frame);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]->GetTitle(), std::get<0>(records[0]));
    EXPECT_NE(pages[0]->GetWordIndexWindow(), nullptr);
    // View > Errata Sheet is grey with its reason: the sample depositions carry none.
    ASSERT_TRUE(frame->menuBar()->openPopup({2}));
    EXPECT_FALSE(frame->menuBar()->itemState(ID_VIEW_ERRATA).enabled);
    EXPECT_EQ(frame->menuBar()->itemState(ID_VIEW_ERRATA).reason, "This transcript has no errata sheet.");
    frame->menuBar()->closePopups();

    // The exhibit "Ex 1" (a text exhibit with its side files) opens in a document page, through
    // the pane's request and, copied out of the package, as a portable exhibit file on its own.
    const std::string exhibitId = viewertest::SampleViewer::ExhibitId("Ex 1");
    ASSERT_FALSE(exhibitId.empty());
    viewer.OpenExhibit(exhibitId);
    viewer.OpenExhibit(exhibitId);
    EXPECT_EQ(documentPages(*frame), 1u);
    EXPECT_TRUE(driver.messageBoxes().empty());
    const fs::path single = fs::temp_directory_path() / ("folvia-e2e-" + exhibitId + ".pex");
    fs::copy_file(CBundleManager::GetInstance()->GetExhibitPath(CContentId(CContentId::kindDocument, exhibitId)),
                  single, fs::copy_options::overwrite_existing);
    frame->SetPath(single.string());
    frame->LoadViewerFile();
    EXPECT_EQ(documentPages(*frame), 1u);
    EXPECT_TRUE(transcriptPages(*frame).empty());
    EXPECT_EQ(CBundleManager::GetInstance()->GetCurrentBundle()->GetPortableExhibitCount(), 1);
    EXPECT_TRUE(driver.messageBoxes().empty());
    // The frame's title names what is shown: the bundle, then the exhibit opened on its own.
    const std::string app = RqxGetAppName();
    ASSERT_NE(frame->mdiArea()->activeChild(), nullptr);
    EXPECT_EQ(frame->text(), frame->mdiArea()->activeChild()->caption() + " - " + app);

    // The protected sample beside the package, opened on its own with its password.
    answerPasswordAndConsent(driver);
    frame->SetPath(PROTECTED_SAMPLE);
    frame->LoadViewerFile();
    pages = transcriptPages(*frame);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(CBundleManager::GetInstance()->GetCurrentBundle()->IsSingleFile());
    ASSERT_FALSE(pages[0]->GetTitle().empty());
    EXPECT_EQ(frame->text(), pages[0]->GetTitle() + " - " + app);
    EXPECT_EQ(viewer.Exit(), 0);
    fs::remove(single);
}

// File > Open of the protected sample while the sample bundle is open, its first transcript in
// front: Cancel at the password prompt keeps the bundle, its tree and its page, and says nothing.
TEST(FolviaEndToEnd, ACancelledPasswordKeepsTheOpenBundle) {
    viewertest::SampleViewer viewer({SAMPLE_BUNDLE});
    CViewerMainFrame* frame = viewer.Frame();
    ASSERT_NE(frame, nullptr);
    ui::TestDriver& driver = viewer.Driver();
    CPubBundle* bundle = CBundleManager::GetInstance()->GetCurrentBundle();
    const std::string package = bundle->GetPackagePath();
    const std::string first = bundle->GetTranscriptMap().begin()->first;
    viewer.OpenTranscript(first);
    ASSERT_EQ(transcriptPages(*frame).size(), 1u);
    auto* pane = dynamic_cast<CViewerNavigationPane*>(frame->GetNavigationPane());
    ASSERT_NE(pane, nullptr);
    CTxNavTreeCtrl* tree = pane->GetTranscriptsPanel()->GetTree();
    const auto listed = [tree] {
        std::vector<std::string> items;
        for (ui::TreeItem item = tree->childItem(nullptr); item; item = tree->nextSibling(item))
            items.push_back(tree->itemText(item));
        return items;
    };
    const std::vector<std::string> before = listed();
    ASSERT_EQ(before.size(), 3u);
    const std::size_t boxesBefore = driver.messageBoxes().size();

    // The open dialog answered with the protected file, the password prompt cancelled.
    driver.onNextDialog([](ui::Dialog& d) {
        auto& chooser = static_cast<ui::FileDialog&>(d);
        chooser.setTypedName(PROTECTED_SAMPLE);
        chooser.accept();
        return -1;
    });
    ASSERT_TRUE(frame->menuBar()->choose(ID_FILE_OPEN_BUNDLE));
    ui::processEvents();
    ASSERT_EQ(driver.dialogCaptions().size(), 2u);
    EXPECT_EQ(driver.dialogCaptions()[1], "Enter Password for Penhallow-Deposition.ptx");
    EXPECT_EQ(driver.messageBoxes().size(), boxesBefore);
    EXPECT_EQ(CBundleManager::GetInstance()->GetCurrentBundle()->GetPackagePath(), package);
    EXPECT_EQ(CBundleManager::GetInstance()->GetCurrentBundle()->GetTranscriptCount(), 3);
    EXPECT_EQ(listed(), before);
    const std::vector<CViewerTranscriptPageWnd*> pages = transcriptPages(*frame);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]->GetContentIdText(), first);
}

namespace {

// A copy of a package of the sample bundle (a portable exhibit, a zip file) with one member
// broken: `damage` overwrites its compressed bytes, else it is renamed, so that the package no
// longer holds it. Empty when the member is not there.
std::string brokenCopy(const fs::path& source, const fs::path& target, const std::string& member,
                       bool damage) {
    std::ifstream in(source, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                        static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    bool found = false;
    for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos && at + 30 <= bytes.size();
         at = bytes.find("PK\x03\x04", at + 4)) {
        const std::size_t nameLength = u16(at + 26);
        if (bytes.compare(at + 30, nameLength, member) != 0) continue;
        found = true;
        if (damage) {
            const std::size_t data = at + 30 + nameLength + u16(at + 28);
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(data), u32(at + 18), '\xFF');
        }
    }
    if (!found) return {};
    if (!damage) {
        // The local and the central entry alike.
        for (std::size_t at = bytes.find(member); at != std::string::npos; at = bytes.find(member, at + 1))
            bytes[at] = 'x';
    }
    std::ofstream(target, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return target.string();
}

}  // namespace

// File > Open of a portable exhibit that cannot be shown (six kinds of broken package, made from
// the sample's exhibits) says why in one error box, not the same box twice.
TEST(FolviaEndToEnd, AnExhibitThatCannotBeShownSaysWhyOnce) {
    viewertest::SampleViewer viewer({SAMPLE_BUNDLE});
    CViewerMainFrame* frame = viewer.Frame();
    ASSERT_NE(frame, nullptr);
    ui::TestDriver& driver = viewer.Driver();
    const struct {
        const char* exhibit;
        const char* member;
        bool damage;
    } kinds[] = {
        {"Ex 1", "p0.txt", true},    {"Ex 1", "p0.txt", false}, {"Ex 2", "p0.rtf", true},
        {"Ex 10", "p0.html", false}, {"Ex 3", "p0.tif", true},  {"Ex 3", "p0.tif", false},
    };
    // Made while the sample bundle is open: each open of one replaces it.
    const fs::path folder = fs::temp_directory_path() / "broken-exhibits";
    fs::create_directories(folder);
    std::vector<std::string> broken;
    for (const auto& kind : kinds) {
        const std::string id = viewertest::SampleViewer::ExhibitId(kind.exhibit);
        const fs::path source =
            CBundleManager::GetInstance()->GetExhibitPath(CContentId(CContentId::kindDocument, id));
        broken.push_back(brokenCopy(source, folder / ("Broken-" + std::to_string(broken.size() + 1) + ".pex"),
                                    kind.member, kind.damage));
    }
    for (std::size_t k = 0; k < broken.size(); ++k) {
        const auto& kind = kinds[k];
        const std::string path = broken[k];
        SCOPED_TRACE(std::string(kind.exhibit) + " " + kind.member + (kind.damage ? " damaged" : " missing"));
        ASSERT_FALSE(path.empty()) << "the sample's exhibit holds no " << kind.member;
        const std::size_t before = driver.messageBoxes().size();
        driver.onNextDialog([path](ui::Dialog& d) {
            auto& chooser = static_cast<ui::FileDialog&>(d);
            chooser.setTypedName(path);
            chooser.accept();
            return -1;
        });
        ASSERT_TRUE(frame->menuBar()->choose(ID_FILE_OPEN_BUNDLE));
        ui::processEvents();
        std::vector<std::string> boxes;
        for (std::size_t i = before; i < driver.messageBoxes().size(); ++i)
            boxes.push_back(driver.messageBoxes()[i].text);
        EXPECT_EQ(boxes.size(), 1u) << (boxes.empty() ? std::string("no box")
                                                      : boxes[0] + " | " + boxes.back());
        EXPECT_FALSE(boxes.empty() || boxes[0].empty());
        EXPECT_EQ(documentPages(*frame), 0u);
    }
    EXPECT_EQ(viewer.Exit(), 0);
}

namespace {

// What the viewer shows of the bundle that is open: its package, the transcripts tree's items and
// the one selected, the pages' captions in tab order and the one in front, the frame's title.
struct Shown {
    std::string package;
    std::vector<std::string> tree;
    std::string selected;
    std::vector<std::string> pages;
    std::string front;
    std::string title;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    out << "package " << shown.package << ", tree";
    for (const std::string& item : shown.tree) out << " [" << item << "]";
    out << " selected [" << shown.selected << "], pages";
    for (const std::string& page : shown.pages) out << " [" << page << "]";
    return out << " front [" << shown.front << "], title " << shown.title;
}

Shown shownBy(CViewerMainFrame& frame) {
    Shown shown;
    shown.package = CBundleManager::GetInstance()->GetCurrentBundle()->GetPackagePath();
    auto* pane = dynamic_cast<CViewerNavigationPane*>(frame.GetNavigationPane());
    CTxNavTreeCtrl* tree = pane ? pane->GetTranscriptsPanel()->GetTree() : nullptr;
    if (tree) {
        for (ui::TreeItem item = tree->childItem(nullptr); item; item = tree->nextSibling(item))
            shown.tree.push_back(tree->itemText(item));
        if (ui::TreeItem selected = tree->selectedItem()) shown.selected = tree->itemText(selected);
    }
    ui::MdiArea* area = frame.mdiArea();
    for (int i = 0; i < area->tabCount(); ++i) shown.pages.push_back(area->tabChild(i)->caption());
    if (ui::MdiChild* front = area->activeChild()) shown.front = front->caption();
    shown.title = frame.text();
    return shown;
}

// A transcript with an electronic signature for a named recipient: its page asks which
// recipients the reader is.
std::string signedTranscript() {
    CTXAuxData aux;
    aux.m_strTxTitle = "Signed deposition";
    aux.m_nSignatureCount = 1;
    SScxSignature& signature = aux.m_signatures[0];
    signature.m_wFirstPage = 0;
    signature.m_wLastPage = 2;
    signature.m_strSignerID = "S-1";
    signature.m_strSignerNum = "N1";
    signature.m_strSignedBy = "Reporter";
    signature.m_strSignedFor = "Counsel for the defence";
    aux.SetElectronicSignatures(true);
    return WriteTestTranscriptPages("Signed.ptx", TestPages(3, 25), aux);
}

}  // namespace

// File > Open of a file that fails or is declined at any step, while the sample bundle is open
// with a transcript and an exhibit in pages, leaves the bundle, its tree and its pages as they
// were: portable exhibits that cannot be shown (six kinds of broken package, some of the id of
// the exhibit shown), a signed transcript whose recipients are declined at its page, and the
// protected sample declined at its password and at its security warning. Nothing of the file is
// left behind. A good copy of the exhibit shown then replaces the bundle, and its page keeps a
// word index of its own.
TEST(FolviaEndToEnd, AnOpenThatFailsOrIsDeclinedLeavesWhatWasOpen) {
    viewertest::SampleViewer viewer({SAMPLE_BUNDLE});
    CViewerMainFrame* frame = viewer.Frame();
    ASSERT_NE(frame, nullptr);
    ui::TestDriver& driver = viewer.Driver();
    const std::string exhibitId = viewertest::SampleViewer::ExhibitId("Ex 1");
    const CContentId exhibit(CContentId::kindDocument, exhibitId);
    const fs::path folder = fs::temp_directory_path() / "opened";
    fs::create_directories(folder);
    const struct Broken {
        const char* exhibit;
        const char* member;
        bool damage;
    } brokenKinds[] = {
        {"Ex 1", "p0.txt", true},    {"Ex 1", "p0.txt", false}, {"Ex 2", "p0.rtf", true},
        {"Ex 10", "p0.html", false}, {"Ex 3", "p0.tif", true},  {"Ex 3", "p0.tif", false},
    };
    struct Case {
        std::string name;
        std::string path;
        // The answers to the dialogs after the file chooser, in order.
        std::vector<std::function<int(ui::Dialog&)>> answers;
    };
    std::vector<Case> cases;
    for (const Broken& kind : brokenKinds) {
        const fs::path source = CBundleManager::GetInstance()->GetExhibitPath(
            CContentId(CContentId::kindDocument, viewertest::SampleViewer::ExhibitId(kind.exhibit)));
        const std::string name =
            std::string(kind.exhibit) + " " + kind.member + (kind.damage ? " damaged" : " missing");
        cases.push_back({name, brokenCopy(source, folder / (name + ".pex"), kind.member, kind.damage), {}});
    }
    const auto accept = [](ui::Dialog& d) {
        d.routeCommand(ui::IDOK);
        return d.result();
    };
    const auto cancel = [](ui::Dialog& d) {
        d.routeCommand(ui::IDCANCEL);
        return d.result();
    };
    const auto password = [](ui::Dialog& d) {
        d.item<ui::Edit>(IDC_TRANSCRIPT_PASSWORD).setText("sample");
        d.routeCommand(ui::IDOK);
        return d.result();
    };
    // The security warning of a transcript without password, its consent, its recipients.
    cases.push_back({"signed, recipients declined", signedTranscript(), {accept, accept, [](ui::Dialog&) {
                                                                             return ui::IDCANCEL;
                                                                         }}});
    cases.push_back({"protected, password cancelled", PROTECTED_SAMPLE, {cancel}});
    cases.push_back({"protected, warning declined", PROTECTED_SAMPLE, {password, [](ui::Dialog& d) {
                                                                           d.routeCommand(
                                                                               CConsentDlg::kCancel);
                                                                           return d.result();
                                                                       }}});

    const std::string openTranscript = viewertest::SampleViewer::SortedTranscripts().front().second;
    viewer.OpenTranscript(openTranscript);
    viewer.OpenExhibit(exhibitId);
    // The reader's choice of signatures for the open transcript outlives every open that fails.
    CSignatureSelectionMap& choices = RqxGetAppManager()->m_signatureSelections;
    CTXAuxData chosen;
    chosen.m_nSignatureCount = 1;
    choices.Store(openTranscript, chosen);
    const Shown before = shownBy(*frame);
    ASSERT_EQ(before.pages.size(), 2u);
    ASSERT_EQ(before.tree.size(), 3u);
    ASSERT_FALSE(before.selected.empty());
    const std::set<std::string> files = filesInTemp();

    const auto open = [&](const Case& c) {
        const std::string path = c.path;
        driver.onNextDialog([path](ui::Dialog& d) {
            auto& chooser = static_cast<ui::FileDialog&>(d);
            chooser.setTypedName(path);
            chooser.accept();
            return -1;
        });
        for (const auto& action : c.answers) driver.onNextDialog(action);
        return frame->menuBar()->choose(ID_FILE_OPEN_BUNDLE);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.path.empty()) << "the fixture was not made";
        const std::size_t dialogs = driver.dialogCaptions().size();
        ASSERT_TRUE(open(c));
        ui::processEvents();
        ASSERT_EQ(driver.dialogCaptions().size(), dialogs + 1 + c.answers.size())
            << "a dialog left unanswered";
        EXPECT_EQ(shownBy(*frame), before);
        EXPECT_EQ(CBundleManager::GetInstance()->GetCurrentBundle()->GetTranscriptCount(), 3);
        EXPECT_EQ(filesInTemp(), files) << "the file left something behind";
        EXPECT_TRUE(choices.Contains(openTranscript)) << "the open transcript's choices were lost";
    }

    // A good copy of the exhibit shown replaces the bundle. The page it leaves keeps its own word
    // index, the one of the page that closed goes.
    const fs::path good = folder / "Ex 1.pex";
    fs::copy_file(CBundleManager::GetInstance()->GetExhibitPath(exhibit), good);
    const std::size_t boxes = driver.messageBoxes().size();
    ASSERT_TRUE(open({"good", good.string(), {}}));
    ui::processEvents();
    EXPECT_EQ(driver.messageBoxes().size(), boxes);
    EXPECT_TRUE(CBundleManager::GetInstance()->GetCurrentBundle()->IsSingleFile());
    EXPECT_TRUE(transcriptPages(*frame).empty());
    EXPECT_EQ(documentPages(*frame), 1u);
    const std::shared_ptr<CSearchVX> index = RqxGetWordIndexManager()->FindSearchClientForItem(exhibitId);
    ASSERT_TRUE(index) << "the page's word index is not kept";
    std::string indexFolder;
    index->GetRootFolder(indexFolder);
    if (!indexFolder.empty() && indexFolder.back() == '/') indexFolder.pop_back();
    std::vector<std::string> folders;
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(std::getenv("XDG_CACHE_HOME")) / "tessaly"))
        if (entry.path().filename() == exhibitId) folders.push_back(entry.path().string());
    EXPECT_EQ(folders, std::vector<std::string>{indexFolder});
    EXPECT_EQ(viewer.Exit(), 0);
}

// The viewer's start and a transcript's opening read their settings (the print setups alone
// hold over a thousand values) in a few transactions, not in one per value.
TEST(FolviaEndToEnd, StartAndOpenReadSettingsInFewTransactions) {
    using plat::reg::HiveDatabase;
    ui::ensureApplication();
    ui::TestDriver driver;
    {
        // The first start and its exit store the settings the next start reads.
        CFolviaApp first;
        ASSERT_TRUE(first.InitInstance());
        first.ExitInstance();
    }
    CFolviaApp app;
    const HiveDatabase::Counts before = HiveDatabase::counts();
    ASSERT_TRUE(app.InitInstance());
    const HiveDatabase::Counts started = HiveDatabase::counts();
    auto* frame = dynamic_cast<CViewerMainFrame*>(app.GetMainFrame());
    ASSERT_NE(frame, nullptr);
    ui::processEvents();
    answerPasswordAndConsent(driver);
    const HiveDatabase::Counts shown = HiveDatabase::counts();
    frame->SetPath(PROTECTED_SAMPLE);
    frame->LoadViewerFile();
    const HiveDatabase::Counts opened = HiveDatabase::counts();
    EXPECT_EQ(transcriptPages(*frame).size(), 1u);
    const auto startStatements = started.statements - before.statements;
    const auto startTransactions = started.transactions - before.transactions;
    const auto openStatements = opened.statements - shown.statements;
    const auto openTransactions = opened.transactions - shown.transactions;
    std::printf("settings: start %llu transactions (%llu writes), %llu statements; open %llu (%llu), %llu\n",
                static_cast<unsigned long long>(startTransactions),
                static_cast<unsigned long long>(started.writes - before.writes),
                static_cast<unsigned long long>(startStatements),
                static_cast<unsigned long long>(openTransactions),
                static_cast<unsigned long long>(opened.writes - shown.writes),
                static_cast<unsigned long long>(openStatements));
    EXPECT_LT(startTransactions * 10, startStatements);
    EXPECT_LT(openTransactions * 10, openStatements);
    EXPECT_EQ(app.ExitInstance(), 0);
    SetKvoSettingsKey("");
}

// The protected sample opened beside the sample bundle, declined at each prompt and then
// accepted: its decrypted copies lie only where no other user can reach them, declining leaves
// nothing of it behind, and Exit leaves nothing at all in the temporary folder. A start after a
// crash removes what the crashed run left.
TEST(FolviaEndToEnd, TheProtectedTranscriptsCopiesStayPrivateAndGoOnEveryRoadOut) {
    const fs::path temp = std::getenv("TMPDIR");
    {
        viewertest::SampleViewer viewer({SAMPLE_BUNDLE});
        CViewerMainFrame* frame = viewer.Frame();
        ASSERT_NE(frame, nullptr);
        ui::TestDriver& driver = viewer.Driver();
        const std::string package = CBundleManager::GetInstance()->GetCurrentBundle()->GetPackagePath();
        viewer.OpenTranscript(viewertest::SampleViewer::SortedTranscripts().front().second);
        ASSERT_EQ(transcriptPages(*frame).size(), 1u);
        EXPECT_EQ(openToOthers(), std::vector<std::string>{}) << "the unpacked bundle";
        const std::set<std::string> before = filesInTemp();

        for (const bool atConsent : {false, true}) {
            SCOPED_TRACE(atConsent ? "declined at the consent" : "cancelled at the password");
            std::size_t filesWhileAsked = 0;
            driver.onNextDialog([&](ui::Dialog& d) {
                if (!atConsent) {
                    d.routeCommand(ui::IDCANCEL);
                    return d.result();
                }
                d.item<ui::Edit>(IDC_TRANSCRIPT_PASSWORD).setText("sample");
                d.routeCommand(ui::IDOK);
                return d.result();
            });
            if (atConsent) {
                driver.onNextDialog([&](ui::Dialog& d) {
                    // The decrypted copy is there while the user decides, open to no one else.
                    filesWhileAsked = filesInTemp().size();
                    EXPECT_EQ(openToOthers(), std::vector<std::string>{});
                    d.routeCommand(CConsentDlg::kCancel);
                    return d.result();
                });
            }
            frame->SetPath(PROTECTED_SAMPLE);
            EXPECT_FALSE(frame->LoadViewerFile());
            if (atConsent) {
                EXPECT_GT(filesWhileAsked, before.size());
            }
            EXPECT_EQ(filesInTemp(), before) << "nothing of the declined transcript is left";
            EXPECT_EQ(CBundleManager::GetInstance()->GetCurrentBundle()->GetPackagePath(), package);
            EXPECT_EQ(transcriptPages(*frame).size(), 1u);
        }

        answerPasswordAndConsent(driver);
        frame->SetPath(PROTECTED_SAMPLE);
        ASSERT_TRUE(frame->LoadViewerFile());
        ASSERT_EQ(transcriptPages(*frame).size(), 1u);
        const std::string readable =
            CBundleManager::GetInstance()->GetCurrentBundle()->GetTranscriptMap().begin()->second.m_strLocatorPath;
        EXPECT_FALSE(CTXSessionMgr::IsFileEncrypted(readable.c_str()));
        EXPECT_EQ(readable.rfind(GetTempFolderPath(), 0), 0u) << readable;
        EXPECT_EQ(openToOthers(), std::vector<std::string>{});
        EXPECT_EQ(viewer.Exit(), 0);
        for (const auto& entry : fs::directory_iterator(temp))
            EXPECT_TRUE(isRuntimeFolder(entry.path())) << "left in the temporary folder: " << entry.path();
    }

    // What a crashed run left in its folder (its process is gone) goes when the viewer starts.
    const fs::path user = temp / ("tessaly-" + std::to_string(::geteuid()));
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const fs::path crashed = user / ("run-" + std::to_string(ended) + "-Xa1b2c");
    fs::create_directories(crashed);
    fs::permissions(user, fs::perms::owner_all);
    fs::copy_file(PROTECTED_SAMPLE, crashed / "~tt1A2B.tmp");
    viewertest::SampleViewer again({});
    ASSERT_NE(again.Frame(), nullptr);
    EXPECT_FALSE(fs::exists(crashed));
}
