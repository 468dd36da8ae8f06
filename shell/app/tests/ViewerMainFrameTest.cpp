#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "bundle/xml/DtdFolder.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/OptionsController.h"
#include "controllers/core/WordIndexManager.h"
#include "display/TranscriptUI.h"
#include "display/tests/TestTranscript.h"
#include "display/transcript/TranscriptPageWnd.h"
#include "display/transcript/TranscriptUIWnd.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "foundation/settings/KvoSettings.h"
#include "images/exhibits/ExhibitFiles.h"
#include "images/exhibits/PexExhibitFiles.h"
#include "platform/gfx/Image.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/proc/Process.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/frame/MenuBar.h"
#include "platform/ui/frame/ToolBar.h"
#include "platform/ui/window/Idle.h"
#include "printstyles/CompanyInfo.h"
#include "printstyles/ThemeManager.h"
#include "shell/app/ConsentDlg.h"
#include "shell/app/ViewerBars.h"
#include "shell/app/ViewerCommandRules.h"
#include "shell/app/ViewerMainFrame.h"
#include "shell/kit/TranscriptDialogs.h"
#include "shell/kit/frame/FrameFurniture.h"
#include "shell/kit/frame/OpenPaneItemEvent.h"
#include "shell/kit/frame/ShellEvents.h"
#include "shell/kit/frame/ShellIds.h"
#include "shell/kit/help/HtmlHelp.h"
#include "tools/make-sample/SampleTranscript.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"

namespace fs = std::filesystem;
namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// Records the frame's navigation-pane actions (25100/37) as (panel, action).
class PaneActions : public CEventConsumer {
public:
    PaneActions() { Subscribe(CNavPaneActionEvent::kCategory, CNavPaneActionEvent::kCode); }
    const char* GetRegistryName() override { return "PaneActions"; }
    void OnEvent(CKvoEvent* event) override {
        if (auto* action = dynamic_cast<CNavPaneActionEvent*>(event))
            seen.emplace_back(action->m_nPanel, action->m_nAction);
    }
    std::vector<std::pair<int, int>> seen;
};

// Fires the events the navigation tree and the signature dialog fire.
class Opener : public CEventProducer {
public:
    Opener() {
        RegisterProducer(COpenPaneItemEvent::kCategory, COpenPaneItemEvent::kCode);
        RegisterProducer(COpenTxEvent::kCategory, COpenTxEvent::kCode);
    }
    const char* GetRegistryName() override { return "Opener"; }
};

// A navigation pane that answers the current-transcript query from its "selection".
class FakePane : public ui::Window {
public:
    explicit FakePane(std::string selected) : m_selected(std::move(selected)) {
        onMessage(WM_CURRENT_TRANSCRIPT_QUERY, [this](std::uintptr_t wParam, std::intptr_t) -> std::intptr_t {
            if (m_selected.empty()) return 0;
            *reinterpret_cast<CContentId*>(wParam) = CContentId(CContentId::kindTranscript, m_selected);
            return 1;
        });
    }

private:
    std::string m_selected;
};

int pressButton(ui::Dialog& dialog, int id) {
    dialog.routeCommand(id);
    return dialog.result();
}

class ViewerFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        SetDtdFolder(VIEWER_TEST_DTD_DIR);
        ui::ensureApplication();
        // Nothing modal may wait for a user: a test's own driver answers over this one.
        m_guard = std::make_unique<ui::TestDriver>();
        if (CPublisherAppManager* manager = RqxGetAppManager()) manager->m_bViewer = true;
        CViewerMainFrame::SetPaneFactory([this](CViewerMainFrame& frame) -> std::unique_ptr<ui::Window> {
            auto pane = std::make_unique<FakePane>(m_paneSelection);
            pane->setParent(&frame);
            if (!pane->create(ui::WindowKind::Child, gfx::Rect{0, 0, 150, 400})) return nullptr;
            return pane;
        });
        m_frame = std::make_unique<CViewerMainFrame>();
        ASSERT_TRUE(m_frame->LoadFrame());
        m_frame->show();
        ui::processEvents();
    }
    void TearDown() override {
        m_frame.reset();
        m_guard.reset();
        CViewerMainFrame::SetPaneFactory(nullptr);
        RegisterExhibitFiles(nullptr);
        if (CTXSessionMgr* sessions = RqxGetTranscriptManager()) sessions->CloseAllSessions();
        RqxDestroyWordIndexManager();
        CBundleManager::DestroyInstance();
        RqxDestroyOptionsController();
        RqxDestroyAppManager();
        CThemeManager::DestroyThemeMgr(false);
        SetDtdFolder("");
        SetKvoSettingsKey("");
    }

    // The writer reuses its folder: each transcript is moved out of it at once.
    static std::string Transcript(const std::string& name, CTXAuxData& aux) {
        const fs::path folder = testsupport::testRoot() / "files";
        fs::create_directories(folder);
        const std::string written = WriteTestTranscriptPages(name, TestPages(3, 25), aux);
        fs::copy_file(written, folder / name, fs::copy_options::overwrite_existing);
        return (folder / name).string();
    }
    static std::string PlainTranscript(const std::string& name, const std::string& title) {
        CTXAuxData aux;
        aux.m_strTxTitle = title;
        return Transcript(name, aux);
    }

    // A bundle package made by the bundle manager: the transcripts (copied into it under the
    // given GUIDs) and exhibit records without files.
    std::string Package(const std::string& name, const std::vector<std::string>& transcripts, int exhibits) {
        CBundleManager* bundles = CBundleManager::GetInstance();
        bundles->CloseCurrentBundle();
        const std::string folder = bundles->GetCurrentBundleFolder();
        CPubBundle* bundle = bundles->GetCurrentBundle();
        for (std::size_t i = 0; i < transcripts.size(); ++i) {
            const std::string guid = transcripts[i];
            fs::copy_file(PlainTranscript(guid + ".ptx", "Title " + std::to_string(i)),
                          folder + "Transcripts/" + guid + ".ptx");
            CPubBundleTranscript record;
            record.m_strGUID = guid;
            record.SetTitle("Title " + std::to_string(i));
            record.m_strLocatorPath = ".\\Transcripts\\" + guid + ".ptx";
            record.m_strLocatorType = "Relative";
            EXPECT_TRUE(bundle->AddTranscript(record));
        }
        for (int i = 0; i < exhibits; ++i) {
            CPubBundleExhibit exhibit;
            exhibit.m_strExhibitName = "Ex " + std::to_string(i + 1);
            EXPECT_TRUE(bundle->AddExhibit(exhibit, false));
        }
        const std::string path = (testsupport::testRoot() / name).string();
        bundle->SetPackagePath(path);
        EXPECT_TRUE(bundles->SaveCurrentBundle(false));
        bundles->CloseCurrentBundle();
        return path;
    }

    void Load(const std::string& path) {
        m_frame->SetPath(path);
        m_frame->LoadViewerFile();
    }
    // What a double click on the transcript's tree item asks for.
    void OpenTranscript(const std::string& id) {
        Opener opener;
        COpenPaneItemEvent open(CContentId(CContentId::kindTranscript, id),
                                COpenPaneItemEvent::kindTranscript);
        opener.Fire(&open);
    }
    std::vector<CViewerTranscriptPageWnd*> TranscriptPages() {
        std::vector<CViewerTranscriptPageWnd*> pages;
        for (ui::MdiChild* page : m_frame->GetPages())
            if (auto* transcript = dynamic_cast<CViewerTranscriptPageWnd*>(page)) pages.push_back(transcript);
        return pages;
    }
    static CPubBundle* Bundle() { return CBundleManager::GetInstance()->GetCurrentBundle(); }
    static std::vector<std::string> Texts(const ui::TestDriver& driver) {
        std::vector<std::string> texts;
        for (const ui::MessageBoxRequest& box : driver.messageBoxes()) texts.push_back(box.text);
        return texts;
    }

    std::unique_ptr<ui::TestDriver> m_guard;
    std::string m_paneSelection;
    std::unique_ptr<CViewerMainFrame> m_frame;
};

}  // namespace

TEST_F(ViewerFrameTest, BundlesSetUpThePanelsForWhatTheyHoldAndOpenNoPage) {
    struct Case {
        const char* name;
        std::vector<std::string> transcripts;
        int exhibits;
        std::vector<std::pair<int, int>> actions;
    };
    const Case cases[] = {
        {"both.ptz", {"t-1", "t-2"}, 2, {{1, 3}, {0, 3}}},
        {"transcripts.PTZ", {"t-1"}, 0, {{1, 1}, {0, 0}, {0, 3}}},
        {"exhibits.ptz", {}, 1, {{1, 3}, {0, 1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        const std::string package = Package(c.name, c.transcripts, c.exhibits);
        PaneActions actions;
        ui::TestDriver driver;
        Load(package);
        EXPECT_EQ(actions.seen, c.actions) << c.name;
        EXPECT_EQ(Bundle()->GetPackagePath(), package);
        EXPECT_EQ(Bundle()->GetTranscriptCount(), static_cast<int>(c.transcripts.size()));
        EXPECT_TRUE(m_frame->GetPages().empty()) << c.name;
        EXPECT_EQ(m_frame->GetTabClient()->GetFlags(), CViewerMainFrame::kBundleTabFlags);
        EXPECT_TRUE(driver.messageBoxes().empty());
        EXPECT_TRUE(m_frame->IsFileLoaded());
    }
}

TEST_F(ViewerFrameTest, AFolderBundleOpensFromItsDescriptionInAnyLetterCase) {
    CBundleManager* bundles = CBundleManager::GetInstance();
    const std::string source = fs::path(Package("source.ptz", {"t-1"}, 0)).string();
    ASSERT_TRUE(bundles->LoadBundle(source));
    const fs::path folder = testsupport::testRoot() / "case";
    fs::copy(bundles->GetCurrentBundle()->GetBundleFolder(), folder, fs::copy_options::recursive);
    fs::rename(folder / "bundle.xml", folder / "Bundle.Xml");
    bundles->CloseCurrentBundle();

    Load((folder / "Bundle.Xml").string());
    EXPECT_TRUE(bundles->HasBundlePath());
    EXPECT_EQ(Bundle()->GetTranscriptCount(), 1);
}

// A file that does not open, of any kind, tells the user why, whether it came through Open or
// the command line (one error box naming the file and the reason), and leaves what was open as
// it was: the bundle, its panels, its page and tabs, and the title that names it.
TEST_F(ViewerFrameTest, AFileThatDoesNotOpenSaysWhyAndLeavesWhatWasOpen) {
    RegisterPexExhibitFiles();
    const std::string open = Package("open.ptz", {"t-1", "t-2"}, 1);
    Load(open);
    OpenTranscript("t-2");
    ASSERT_EQ(TranscriptPages().size(), 1u);
    const std::string title = m_frame->text();
    ASSERT_NE(title.find("open"), std::string::npos) << title;

    const fs::path package = testsupport::testRoot() / "broken.ptz";
    testsupport::writeFile(package, "not a package");
    const fs::path folder = testsupport::testRoot() / "case";
    fs::create_directories(folder);
    testsupport::writeFile(folder / "bundle.xml", "<bundle");
    const fs::path exhibit = testsupport::testRoot() / "Torn.pex";
    testsupport::writeFile(exhibit, "PK torn");
    const fs::path document = testsupport::testRoot() / "Letter.doc";
    testsupport::writeFile(document, "word processor");
    const struct {
        fs::path path;
        const char* reason;
    } cases[] = {
        {package, "not a bundle package"},
        {folder / "bundle.xml", "bundle description could not be loaded"},
        {exhibit, "The document file is damaged or missing."},
        {document, "The selected file can not be opened as a transcript."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        for (bool commandLine : {false, true}) {
            PaneActions actions;
            ui::TestDriver driver;
            if (commandLine) {
                m_frame->OpenFileFromCommandLine(c.path.string());
            } else {
                Load(c.path.string());
            }
            ASSERT_EQ(driver.messageBoxes().size(), 1u);
            const ui::MessageBoxRequest& box = driver.messageBoxes()[0];
            EXPECT_NE(box.text.find(c.reason), std::string::npos) << box.text;
            if (c.path.extension() == ".ptz" || c.path.extension() == ".xml") {
                EXPECT_NE(box.text.find(c.path.filename().string()), std::string::npos) << box.text;
                EXPECT_EQ(box.icon(), plat::msgbox::MB_ICONERROR);
            }
            EXPECT_TRUE(actions.seen.empty());
            EXPECT_EQ(Bundle()->GetPackagePath(), open);
            EXPECT_EQ(Bundle()->GetTranscriptCount(), 2);
            ASSERT_EQ(TranscriptPages().size(), 1u);
            EXPECT_EQ(TranscriptPages()[0]->GetContentIdText(), "t-2");
            EXPECT_EQ(m_frame->GetTabClient()->GetFlags(), CViewerMainFrame::kBundleTabFlags);
            EXPECT_EQ(m_frame->text(), title);
        }
    }
}

TEST_F(ViewerFrameTest, ASingleTranscriptReplacesTheBundleAndOpensBesideItsWordIndex) {
    Load(Package("case.ptz", {"t-1"}, 1));
    const std::string plain = PlainTranscript("Alone.PTX", "Deposition of A. Witness");
    ui::TestDriver driver;
    Load(plain);

    CPubBundle* bundle = Bundle();
    EXPECT_TRUE(bundle->IsSingleFile());
    EXPECT_FALSE(CBundleManager::GetInstance()->HasBundlePath());
    ASSERT_EQ(bundle->GetTranscriptCount(), 1);
    const CPubBundleTranscript record = bundle->GetTranscriptMap().begin()->second;
    EXPECT_EQ(record.m_strLocatorType, "FULL");
    EXPECT_NE(record.m_strLocatorPath, plain) << "the page reads the frame's copy, not the chosen file";
    EXPECT_FALSE(bundle->IsDirty());
    EXPECT_EQ(m_frame->GetTabClient()->GetFlags(), CViewerMainFrame::kSingleFileTabFlags);
    EXPECT_TRUE(m_frame->IsPaneCollapsed());

    const std::vector<CViewerTranscriptPageWnd*> pages = TranscriptPages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]->GetContentIdText(), record.m_strGUID);
    EXPECT_NE(pages[0]->GetWordIndexWindow(), nullptr);
    EXPECT_NE(pages[0]->GetTranscriptWindow()->GetView(), nullptr);

    // A self-extracting copy opens the same way, in a bundle of its own.
    const fs::path exe = testsupport::testRoot() / "Alone.exe";
    fs::copy_file(plain, exe);
    Load(exe.string());
    EXPECT_EQ(Bundle()->GetTranscriptCount(), 1);
    EXPECT_EQ(TranscriptPages().size(), 1u);
}

TEST_F(ViewerFrameTest, AProtectedTranscriptOpensWithItsPasswordOnly) {
    const std::string path = (testsupport::testRoot() / "Secret.ptx").string();
    sample::SampleOptions options;
    options.password = "sample";
    ASSERT_TRUE(sample::WriteSampleTranscript(path, options, *CThemeManager::GetThemeMgr(0)));
    // With a bundle open and one of its transcripts shown, neither a cancelled prompt nor a file
    // that is no transcript closes anything; the cancel says nothing, the damaged file why.
    const std::string package = Package("case.ptz", {"t-1", "t-2"}, 0);
    Load(package);
    OpenTranscript("t-2");
    ASSERT_EQ(TranscriptPages().size(), 1u);
    const fs::path damaged = testsupport::testRoot() / "Damaged.ptx";
    testsupport::writeFile(damaged, "no transcript inside");
    for (const std::string& refused : {path, damaged.string()}) {
        ui::TestDriver driver;  // the prompt is cancelled
        Load(refused);
        if (refused == path) {
            EXPECT_TRUE(driver.messageBoxes().empty());
            EXPECT_EQ(driver.dialogCaptions(), std::vector<std::string>{"Enter Password for Secret.ptx"});
        } else {
            ASSERT_EQ(Texts(driver).size(), 1u);
            EXPECT_NE(Texts(driver)[0].find("Damaged.ptx"), std::string::npos) << Texts(driver)[0];
            EXPECT_NE(Texts(driver)[0].find("is not a valid Scrivex."), std::string::npos)
                << Texts(driver)[0];
        }
        EXPECT_EQ(Bundle()->GetPackagePath(), package) << refused;
        EXPECT_EQ(Bundle()->GetTranscriptCount(), 2);
        ASSERT_EQ(TranscriptPages().size(), 1u);
        EXPECT_EQ(TranscriptPages()[0]->GetContentIdText(), "t-2");
        EXPECT_EQ(m_frame->GetTabClient()->GetFlags(), CViewerMainFrame::kBundleTabFlags);
    }
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        d.item<ui::Edit>(IDC_TRANSCRIPT_PASSWORD).setText("sample");
        return pressButton(d, ui::IDOK);
    });
    // The sample deposition asks for consent to its signatures.
    driver.onNextDialog([](ui::Dialog& d) { return pressButton(d, CConsentDlg::kAccept); });
    Load(path);
    EXPECT_TRUE(driver.messageBoxes().empty());
    EXPECT_EQ(driver.dialogCaptions().size(), 2u);
    ASSERT_EQ(TranscriptPages().size(), 1u);
    const std::string readable = Bundle()->GetTranscriptMap().begin()->second.m_strLocatorPath;
    EXPECT_FALSE(CTXSessionMgr::IsFileEncrypted(readable.c_str()));
}

TEST_F(ViewerFrameTest, TheConsentDialogDecidesWhetherTheTranscriptIsAdded) {
    CTXAuxData splash;
    splash.SetSplashText("Certified copy for counsel only.");
    const std::string splashOnly = Transcript("splash.ptx", splash);
    CTXAuxData consent;
    consent.SetElectronicSignatures(true);
    consent.SetSplashText("Certified copy for counsel only.");
    const std::string consentBit = Transcript("consent.ptx", consent);

    // Splash text only: no statement is drawn. Cancel adds nothing and leaves what was open (a
    // bundle with one of its transcripts in front) as it was.
    const std::string package = Package("open.ptz", {"t-1"}, 0);
    Load(package);
    OpenTranscript("t-1");
    ASSERT_EQ(TranscriptPages().size(), 1u);
    gfx::Image splashPicture;
    {
        ui::TestDriver driver;
        driver.onNextDialog([](ui::Dialog& d) { return pressButton(d, ui::IDOK); });  // the security warning
        driver.onNextDialog([&](ui::Dialog& d) {
            // While the dialog asks, the open bundle and its page are still there.
            EXPECT_EQ(TranscriptPages().size(), 1u);
            EXPECT_EQ(Bundle()->GetPackagePath(), package);
            splashPicture = d.grab();
            return pressButton(d, CConsentDlg::kCancel);
        });
        Load(splashOnly);
        EXPECT_EQ(driver.dialogCaptions().size(), 2u);
        EXPECT_EQ(Bundle()->GetPackagePath(), package);
        EXPECT_EQ(Bundle()->GetTranscriptCount(), 1);
        ASSERT_EQ(TranscriptPages().size(), 1u);
        EXPECT_EQ(TranscriptPages()[0]->GetContentIdText(), "t-1");
    }
    // The consent bit with the same splash text: the statement is drawn and the splash text
    // below it; "I Accept" opens the page.
    gfx::Image consentPicture;
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) { return pressButton(d, ui::IDOK); });
    driver.onNextDialog([&](ui::Dialog& d) {
        consentPicture = d.grab();
        return pressButton(d, CConsentDlg::kAccept);
    });
    Load(consentBit);
    EXPECT_EQ(TranscriptPages().size(), 1u);
    EXPECT_EQ(Bundle()->GetTranscriptCount(), 1);

    // The picture over the dialog's light-blue ground; the text column (x 35 to 280) holds the
    // statement's lines from y 99 only with the bit, and the splash text after them.
    ASSERT_FALSE(splashPicture.isNull());
    ASSERT_FALSE(consentPicture.isNull());
    EXPECT_EQ(consentPicture.width(), 390);
    const gfx::Color ground = gfx::rgb(154, 195, 235);
    EXPECT_EQ(consentPicture.pixel(10, 200), ground);
    EXPECT_NE(consentPicture.pixel(10, 10), ground) << "the picture is drawn over the ground";
    EXPECT_EQ(consentPicture.pixel(10, 10), splashPicture.pixel(10, 10));
    const auto inkIn = [&](const gfx::Image& picture, int top, int bottom) {
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 35; x < 280; ++x) ink += picture.pixel(x, y) != ground ? 1 : 0;
        return ink;
    };
    // Splash only: one line at the statement's place, nothing below it.
    EXPECT_GT(inkIn(splashPicture, 99, 114), 0);
    EXPECT_EQ(inkIn(splashPicture, 116, 240), 0);
    // With the bit: the statement's further lines, then (after a gap) the splash text.
    EXPECT_GT(inkIn(consentPicture, 116, 150), 0);
    EXPECT_GT(inkIn(consentPicture, 160, 240), 0);
}

TEST_F(ViewerFrameTest, ContentRequestsOpenOnePagePerTranscriptAndShowARange) {
    Load(Package("two.ptz", {"t-1", "t-2"}, 0));
    Opener opener;
    COpenPaneItemEvent open(CContentId(CContentId::kindTranscript, "t-2"),
                            COpenPaneItemEvent::kindTranscript);
    opener.Fire(&open);
    opener.Fire(&open);
    m_frame->OpenContent(CContentId::kindTranscript, CContentId(CContentId::kindTranscript, "t-2"), false);
    ASSERT_EQ(TranscriptPages().size(), 1u);

    const CTranscriptRange range(CTranscriptPoint(1, 3, 0), CTranscriptPoint(1, 5, 4));
    COpenTxEvent show(CContentId(CContentId::kindTranscript, "t-1"), &range);
    opener.Fire(&show);
    const std::vector<CViewerTranscriptPageWnd*> pages = TranscriptPages();
    ASSERT_EQ(pages.size(), 2u);
    CTranscriptRange selected;
    ASSERT_TRUE(pages[1]->GetTranscriptWindow()->GetView()->GetSelection(selected));
    EXPECT_EQ(selected.GetStart(), range.GetStart());
    EXPECT_EQ(selected.GetEnd(), range.GetEnd());

    // The current-transcript query: the active page first.
    CContentId id;
    EXPECT_EQ(m_frame->sendMessage(WM_CURRENT_TRANSCRIPT_QUERY, reinterpret_cast<std::uintptr_t>(&id)), 1);
    EXPECT_EQ(id.m_strId, "t-1");
}

TEST_F(ViewerFrameTest, TheCurrentTranscriptQueryFallsBackToThePane) {
    m_frame.reset();
    m_paneSelection = "from-tree";
    m_frame = std::make_unique<CViewerMainFrame>();
    ASSERT_TRUE(m_frame->LoadFrame());
    m_frame->show();
    ui::processEvents();
    ASSERT_NE(m_frame->GetNavigationPane(), nullptr);
    CContentId id;
    EXPECT_EQ(m_frame->sendMessage(WM_CURRENT_TRANSCRIPT_QUERY, reinterpret_cast<std::uintptr_t>(&id)), 1);
    EXPECT_EQ(id.m_strId, "from-tree");
}

TEST_F(ViewerFrameTest, MissingContentIsReported) {
    Load(Package("case.ptz", {"t-1"}, 0));
    ui::TestDriver driver;
    m_frame->OpenContent(CContentId::kindTranscript, CContentId(CContentId::kindTranscript, "absent"), false);
    m_frame->OpenContent(CContentId::kindDocument, CContentId(CContentId::kindTranscript, "absent"), false);
    EXPECT_EQ(Texts(driver), (std::vector<std::string>{"The transcript file is damaged or missing.",
                                                       "The document file is damaged or missing."}));
    EXPECT_TRUE(m_frame->GetPages().empty());
}

TEST_F(ViewerFrameTest, PortableExhibitsWaitForTheExhibitFilesAndADamagedOneAddsNothing) {
    const fs::path exhibit = testsupport::testRoot() / "Ex1.pex";
    testsupport::writeFile(exhibit, "damaged exhibit");
    {
        RegisterExhibitFiles(nullptr);
        PaneActions actions;
        ui::TestDriver driver;
        Load(exhibit.string());
        EXPECT_EQ(Texts(driver),
                  std::vector<std::string>{"Portable exhibits can not be opened in this version."});
        EXPECT_TRUE(actions.seen.empty()) << "nothing changes for an exhibit that is not opened";
        EXPECT_EQ(Bundle()->GetPortableExhibitCount(), 0);
    }
    RegisterPexExhibitFiles();
    ui::TestDriver driver;
    Load(exhibit.string());
    EXPECT_EQ(Texts(driver), std::vector<std::string>{"The document file is damaged or missing."});
    EXPECT_EQ(Bundle()->GetPortableExhibitCount(), 0);
    EXPECT_TRUE(Bundle()->GetExhibitMap().empty());
}

TEST_F(ViewerFrameTest, ASingleTranscriptSchedulesWithItsOwnAddressElseTheDefault) {
    std::vector<std::string> opened;
    SetDesktopOpener([&opened](const std::string& address) {
        opened.push_back(address);
        return 0ul;
    });
    auto* bar = dynamic_cast<CViewerMenuBar*>(m_frame->menuBar());
    ASSERT_NE(bar, nullptr);
    CTXAuxData own;
    own.m_strCompanySchedulePage = "reporters.example/book";
    Load(Transcript("own.ptx", own));
    ASSERT_EQ(TranscriptPages().size(), 1u);
    bar->OnScheduleCourtReporter();
    Load(PlainTranscript("none.ptx", "No address"));
    bar->OnScheduleCourtReporter();
    SetDesktopOpener(nullptr);

    const std::optional<std::string> fallback = AcceptSchedulingAddress(SSchedulingService::Read().address);
    ASSERT_TRUE(fallback.has_value()) << "the default scheduling address is a web address";
    EXPECT_EQ(opened, (std::vector<std::string>{"http://reporters.example/book", *fallback}));
}

// File > Open as the user meets it: one dialog over the frame, offering every kind the viewer
// opens; a damaged transcript or a file of another kind under a transcript's name opens
// nothing and says why.
TEST_F(ViewerFrameTest, OpenSaysWhyADamagedOrForeignTranscriptDoesNotOpen) {
    const fs::path folder = testsupport::testRoot() / "picked";
    fs::create_directories(folder);
    const std::string good = PlainTranscript("good.ptx", "Good");
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    testsupport::writeFile(folder / "truncated.ptx", bytes.substr(0, bytes.size() / 3));
    testsupport::writeFile(folder / "notes.ptx", "Q. Where were you?\nA. At home.\n");
    testsupport::writeFile(folder / "empty.ptx", "");
    auto* bar = dynamic_cast<CViewerMenuBar*>(m_frame->menuBar());
    ASSERT_NE(bar, nullptr);
    for (const char* name : {"truncated.ptx", "notes.ptx", "empty.ptx"}) {
        SCOPED_TRACE(name);
        ui::TestDriver driver;
        std::string filter;
        bool overFrame = false;
        driver.onNextDialog([&](ui::Dialog& d) {
            auto* open = dynamic_cast<ui::FileDialog*>(&d);
            if (open == nullptr) return ui::IDCANCEL;
            overFrame = d.parent() == m_frame.get();
            filter = std::to_string(open->filterIndex());
            open->setTypedName((folder / name).string());
            open->accept();
            return ui::IDCANCEL;
        });
        ASSERT_TRUE(bar->openPopup({0}));
        ASSERT_TRUE(bar->choose(ID_FILE_OPEN_BUNDLE));
        ui::processEvents();
        EXPECT_TRUE(overFrame);
        EXPECT_EQ(filter, "1");
        ASSERT_EQ(Texts(driver).size(), 1u) << "one message";
        EXPECT_NE(Texts(driver)[0].find(name), std::string::npos) << Texts(driver)[0];
        EXPECT_TRUE(TranscriptPages().empty());
        EXPECT_EQ(Bundle()->GetTranscriptCount(), 0);
    }
    // The same file named on the command line.
    ui::TestDriver driver;
    m_frame->OpenFileFromCommandLine((folder / "notes.ptx").string());
    ASSERT_EQ(Texts(driver).size(), 1u);
    EXPECT_NE(Texts(driver)[0].find("notes.ptx"), std::string::npos) << Texts(driver)[0];
}

// Through the frame's menu: a command either works or tells why not. A web page that the
// desktop cannot open is named to the user; a grey save command gives its reason; Exit closes
// the frame.
TEST_F(ViewerFrameTest, EveryCommandWorksOrSaysWhy) {
    // The desktop's answers in turn: no opener installed, no browser that shows a page in a
    // window (only a text-mode one, which the user would never see), opened.
    const unsigned long answers[] = {2ul, plat::proc::kNoWebBrowser, 0ul};
    std::vector<std::string> opened;
    SetDesktopOpener([&opened, &answers](const std::string& address) {
        opened.push_back(address);
        return answers[(opened.size() - 1) % 3];
    });
    ui::MenuBar* bar = m_frame->menuBar();
    ASSERT_NE(bar, nullptr);
    ui::TestDriver driver;
    for (const int command : {ID_HELP_PRIVACY, ID_TOOLS_SCHEDULE_REPORTER, ID_HELP_PRIVACY}) {
        ASSERT_TRUE(bar->openPopup({command == ID_HELP_PRIVACY ? 4 : 3}));
        EXPECT_TRUE(bar->choose(command)) << command;
        ui::processEvents();
    }
    SetDesktopOpener(nullptr);
    ASSERT_EQ(opened.size(), 3u);
    ASSERT_EQ(Texts(driver).size(), 2u) << "an opened page says nothing";
    const char* reasons[] = {"xdg-open", "no web browser was found"};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NE(Texts(driver)[i].find(opened[i]), std::string::npos) << Texts(driver)[i];
        EXPECT_NE(Texts(driver)[i].find(reasons[i]), std::string::npos) << Texts(driver)[i];
        EXPECT_EQ(driver.messageBoxes()[i].icon(), plat::msgbox::MB_ICONWARNING);
    }

    // File > Save As > Bundle: the formats this version cannot write say so while grey, and
    // so does a transcript page that claims a command it cannot run yet.
    ASSERT_TRUE(bar->openPopup({0, 0, 0}));
    EXPECT_FALSE(bar->itemState(ID_SAVE_BUNDLE_TVX).enabled);
    EXPECT_EQ(bar->itemState(ID_SAVE_BUNDLE_TVX).reason,
              "Saving as Tessaly is not available in this version.");
    bar->closePopups();
    // View > Video Player, checked in the menu resource, is grey and unchecked while no
    // transcript page could play a video, and so is it on a transcript page without a player.
    ASSERT_TRUE(bar->openPopup({2}));
    EXPECT_FALSE(bar->itemState(33025).enabled);
    EXPECT_FALSE(bar->itemState(33025).checked);
    bar->closePopups();
    Load(PlainTranscript("one.ptx", "One"));
    ASSERT_TRUE(bar->openPopup({2}));
    EXPECT_FALSE(bar->itemState(33025).enabled);
    EXPECT_FALSE(bar->itemState(33025).checked);
    EXPECT_EQ(bar->itemState(33025).reason, "The video player is not available.");
    bar->closePopups();
    ASSERT_TRUE(bar->openPopup({0, 0, 0}));
    EXPECT_TRUE(bar->itemState(ID_SAVE_BUNDLE_SCRIVEX).enabled);
    EXPECT_EQ(bar->itemState(ID_SAVE_BUNDLE_SCRIVEX).reason, "");
    EXPECT_FALSE(bar->itemState(ID_SAVE_BUNDLE_TVX).enabled);
    EXPECT_NE(bar->itemState(ID_SAVE_BUNDLE_TVX).reason, "");
    bar->closePopups();

    // File > Exit is there to be chosen, and closes the frame.
    ASSERT_TRUE(bar->openPopup({0}));
    EXPECT_TRUE(bar->itemState(ID_APP_EXIT).enabled);
    EXPECT_TRUE(bar->choose(ID_APP_EXIT));
    ui::processEvents();
    EXPECT_FALSE(m_frame->isCreated());
}

// The menu says what a command does and why a grey one is grey, as the tool bars do: the item's
// prompt in the status bar while the mouse rests on it, and a grey item's reason as its tip, the
// same reason the transcript bar gives for the same command.
TEST_F(ViewerFrameTest, MenuItemsSayWhatTheyDoAndWhyTheyAreGrey) {
    Load(PlainTranscript("plain.ptx", "Plain"));
    ASSERT_EQ(TranscriptPages().size(), 1u);
    ui::runIdlePass();
    ui::MenuBar* bar = m_frame->menuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(m_frame->statusBar(), nullptr);
    struct Case {
        std::vector<int> popup;
        int command;
        const char* reason;  // empty: enabled
    };
    const Case cases[] = {
        {{0, 0, 2}, ID_SAVE_DOC_PEX, "Open a document, or select one in the Documents panel."},  // catch-all
        {{0, 2, 1}, ID_PREVIEW_DOC_FULL, "There is no document in front."},                      // catch-all
        {{2, 1}, ID_IMAGE_BEST_FIT, "There is no scanned exhibit in front."},                    // nobody's
        {{2}, ID_VIEW_SIGNATURE, "This transcript has no signatures."},
        {{2}, ID_VIEW_BUNDLE_COVER, "This bundle has no cover page."},
        {{1}, ID_EDIT_FIND_NEXT, "Search the transcript first: there are no hits to step through."},
        {{0}, ID_FILE_OPEN_BUNDLE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(bar->openPopup(c.popup));
        const ui::MenuItemState item = bar->itemState(c.command);
        ASSERT_TRUE(item.exists);
        EXPECT_EQ(item.enabled, std::string(c.reason).empty());
        EXPECT_EQ(item.reason, c.reason);
        // The mouse on the item: the reason, or what the command does.
        m_frame->showCommandPrompt(c.command);
        const std::string prompt = m_frame->statusBar()->shownText(0);
        EXPECT_EQ(prompt, item.enabled ? std::string("Opens a bundle, a transcript or a portable exhibit")
                                       : std::string(c.reason));
        bar->closePopups();
    }
    // The transcript bar's Find Next button gives the same reason in its tip.
    CViewerTranscriptToolbar* tools = TranscriptPages()[0]->GetTranscriptWindow()->GetToolBar();
    ASSERT_NE(tools, nullptr);
    tools->updateControls();
    EXPECT_EQ(tools->control(ID_EDIT_FIND_NEXT).tooltip(),
              "Search the transcript first: there are no hits to step through.");
    // Every button of the bar has a tip, the print button's from its command's string.
    for (const ui::ToolControl& button : tools->controls())
        EXPECT_FALSE(button.tooltip().empty()) << button.id();
}
