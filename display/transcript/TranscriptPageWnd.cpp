/*
 * Runs the tab page that shows a transcript beside its word index under a title strip. Create
 * first asks whether the content may be opened, then loads the frame and builds the panes; after
 * that, events keep the title and the word index's visibility up to date. The viewer's page
 * follows the same path but supplies its own pane classes and may first ask for a choice of
 * signature recipients. The splitter owns both panes and the page keeps plain pointers to them, so
 * teardown has to clear those pointers before the splitter goes.
 */
#include "display/transcript/TranscriptPageWnd.h"

#include "bundle/manager/BundleManager.h"
#include "bundle/manager/PubBundleEvent.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleTranscript.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/OptionsController.h"
#include "controllers/core/SignatureDlg.h"
#include "devkit/VXLogger.h"
#include "display/transcript/TranscriptUIWnd.h"
#include "display/wordindex/PubWordIndexWnd.h"
#include "display/wordindex/SimpleWordIndexControl.h"
#include "display/wordindex/WISearchComboBox.h"
#include "foundation/text/LogLocation.h"
#include "platform/ui/Input.h"
#include "printstyles/ThemeManager.h"
#include "shell/kit/frame/FrameFurniture.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

// The order of the arguments matters. A first id without a kind matches any second id with the
// same text, but a first id with a kind does not match a second one without. OnEvent therefore
// passes the event's id first.
bool ContentIdMatches(const CContentId& first, const CContentId& second) {
    if (first.m_nKind == CContentId::kindNone) return first.m_strId == second.m_strId;
    // A kind alone would match every content of that kind, so that one transcript's change
    // retitled every open transcript page: an id of a kind matches by kind and id text.
    return first.m_nKind == second.m_nKind && first.m_strId == second.m_strId;
}

CBaseTranscriptPageWnd::CBaseTranscriptPageWnd(ui::MdiArea* area, const CContentId& id)
    : CTabPageWnd(area), m_contentId(id) {}

CViewerTranscriptPageWnd::CViewerTranscriptPageWnd(ui::MdiArea* area, const CContentId& id)
    : CBaseTranscriptPageWnd(area, id) {
    // Only the option is flipped and saved here. The pane itself is shown or hidden by
    // UpdateWordIndexPane, which OnEvent calls for an options event of the word index kind.
    onCommand(ID_VIEW_WORD_INDEX, [] {
        COptionsController* options = RqxGetOptionsController();
        CWordIndexDisplayOptions* wi = options ? options->GetWordIndexDisplayOptions() : nullptr;
        if (wi == nullptr) return;
        wi->m_bTranscriptWIDisplay = !wi->m_bTranscriptWIDisplay;
        wi->Save(true);
    });
    onUpdate(ID_VIEW_WORD_INDEX, [](ui::CommandUI& c) {
        COptionsController* options = RqxGetOptionsController();
        CWordIndexDisplayOptions* wi = options ? options->GetWordIndexDisplayOptions() : nullptr;
        c.enable();
        c.setCheck(wi != nullptr && wi->m_bTranscriptWIDisplay);
    });
}

// Destroying must happen here: once the base class destructor runs, a call to onDestroy no longer
// reaches this class's override, which takes down the panes.
CBaseTranscriptPageWnd::~CBaseTranscriptPageWnd() {
    if (isCreated()) destroy();
}

// The question comes before the frame is loaded, so a refused transcript leaves no window behind.
// If the panes cannot be built, the frame that already exists is destroyed again.
bool CBaseTranscriptPageWnd::Create() {
    if (!CanOpenContent(m_contentId.m_strId)) return false;
    if (!LoadFrame(kTranscriptIconId)) return false;
    if (!BuildChildren()) {
        destroy();
        return false;
    }
    return true;
}

// Without a current bundle, or without a record of this content in it, the page still opens, with
// no title strip and with panes that were given no content. It fails only when the record exists
// and the transcript window cannot be made for it.
bool CBaseTranscriptPageWnd::BuildChildren() {
    m_pSplitter = std::make_unique<CTzSplitterWnd>(this, "TranscriptSplitter");
    m_pSplitter->createStatic(1, 2);
    // The window passes to the splitter, and what is kept here is a pointer that does not own it.
    // The cast holds because CreateTranscriptWindow returns this type.
    m_pTranscriptWnd = static_cast<CBaseTranscriptUIWnd*>(
        m_pSplitter->createView(0, 0, CreateTranscriptWindow(m_pSplitter.get()), gfx::Size{600, 200}));
    m_pWordIndexWnd = static_cast<CPubWordIndexWnd*>(
        m_pSplitter->createView(0, 1, CreateWordIndexWindow(m_pSplitter.get()), gfx::Size{200, 200}));
    if (m_pTranscriptWnd) m_pTranscriptWnd->OnCreate();

    CBundleManager* bundles = CBundleManager::GetInstance();
    CPubBundle* bundle = bundles ? bundles->GetCurrentBundle() : nullptr;
    CPubBundleTranscript record;
    if (bundle != nullptr && bundle->GetTranscript(m_contentId, record)) {
        m_strTitle = record.m_strTitle;
        m_pTitleStrip = std::make_unique<CTabHeaderWnd>(this);
        m_pTitleStrip->Create(m_strTitle);
        if (m_pTranscriptWnd == nullptr) return false;
        // CreateTxWnd takes no argument, so the window must know its content before the call.
        m_pTranscriptWnd->SetContentId(m_contentId);
        if (!m_pTranscriptWnd->CreateTxWnd() || m_pTranscriptWnd->GetView() == nullptr) {
            VXLogPPError(
                KVO_LOG_LOCATION("CBaseTranscriptPageWnd::OnCreate - Failure to create child window.")
                    .c_str());
            // Create then destroys the frame, which can lead to DestroyChildren a second time;
            // that is harmless because the pointers are already null.
            DestroyChildren();
            return false;
        }
        // The wait cursor lasts to the end of this block and so covers handing the content to the
        // word index.
        ui::WaitCursor wait;
        if (m_pWordIndexWnd)
            m_pWordIndexWnd->SetContentInfo(m_contentId, NDocumentsTbl::eTranscript, m_strTitle, false,
                                            m_pTranscriptWnd, nullptr);
    }
    // Subscribing comes after the last failure return, so a page that could not be built has not
    // signed up for events.
    Subscribe(kBundleEventCategory, kBundleEventChanged);
    Subscribe(COptionsControllerEvent::kCategory, COptionsControllerEvent::kCode);
    UpdateWordIndexPane();
    const gfx::Rect client = clientRect();
    // Sizes that arrived before the strip and the splitter existed could not place them, so the
    // layout is done once now.
    onSize(client.width(), client.height());
    return true;
}

// Called from BuildChildren, and so from Create and not from a constructor, where the viewer's
// override could not be reached yet.
std::unique_ptr<CBaseTranscriptUIWnd> CBaseTranscriptPageWnd::CreateTranscriptWindow(ui::Window* splitter) {
    auto window = std::make_unique<CBaseTranscriptUIWnd>();
    window->setParent(splitter);
    return window;
}

std::unique_ptr<CPubWordIndexWnd> CBaseTranscriptPageWnd::CreateWordIndexWindow(ui::Window* splitter) {
    return std::make_unique<CPubWordIndexWnd>(splitter);
}

bool CBaseTranscriptPageWnd::CanOpenContent(const std::string&) {
    return true;
}

std::unique_ptr<CBaseTranscriptUIWnd> CViewerTranscriptPageWnd::CreateTranscriptWindow(ui::Window* splitter) {
    auto window = std::make_unique<CViewerTranscriptUIWnd>();
    window->setParent(splitter);
    return window;
}

std::unique_ptr<CPubWordIndexWnd> CViewerTranscriptPageWnd::CreateWordIndexWindow(ui::Window* splitter) {
    return std::make_unique<CViewerWordIndexWnd>(splitter);
}

// The viewer makes its own window classes for the panes.
CViewerTranscriptUIWnd* CViewerTranscriptPageWnd::GetTranscriptWindow() const {
    // The cast is unchecked and relies on CreateTranscriptWindow above building this very class;
    // change the two together.
    return static_cast<CViewerTranscriptUIWnd*>(GetBaseTranscriptWindow());
}

CViewerWordIndexWnd* CViewerTranscriptPageWnd::GetWordIndexWindow() const {
    return static_cast<CViewerWordIndexWnd*>(GetBaseWordIndexWindow());
}

// Decides whether the viewer may open a transcript. The session is opened just to read its
// signatures: with none the page opens at once, with signatures but no names they are stored
// without a question, and with at least one name the dialog must be accepted. Of three signatures
// with one signer named, the dialog still appears.
bool CViewerTranscriptPageWnd::CanOpenContent(const std::string& idText) {
    CPublisherAppManager* manager = RqxGetAppManager();
    // A choice stored earlier counts as an answer, so opening the same transcript again does not
    // ask again.
    if (manager && manager->m_signatureSelections.Contains(idText)) return true;
    CBundleManager* bundles = CBundleManager::GetInstance();
    CTXSessionMgr* sessions = RqxGetTranscriptManager();
    if (bundles == nullptr || sessions == nullptr) return false;
    const std::string path = bundles->GetTranscriptPath(CContentId(CContentId::kindTranscript, idText));
    CTXFile* session = sessions->OpenSession(path.c_str(), "");
    if (session == nullptr) return false;
    CTXAuxData aux;
    std::uint16_t mark = 0;
    if (CThemeManager* themes = CThemeManager::GetThemeMgr(0)) session->ReadAuxData(*themes, aux, mark);
    // The session is closed before the dialog can appear, so it is not held open while the user
    // decides; the signatures are by then in the local aux.
    sessions->CloseSession(session);
    if (aux.GetSignatureCount() <= 0) return true;
    int named = 0;
    for (int i = 0; i < aux.GetSignatureCount(); ++i)
        named += aux.m_signatures[i].m_strSignedFor.empty() ? 0 : 1;
    if (named > 0) {
        CSigRecipientsDlg dlg(aux, this);
        if (dlg.doModal() != ui::IDOK) return false;
    }
    // Reached only when the dialog was accepted or not needed. Cancelling stores nothing, so the
    // next attempt asks again.
    if (manager) manager->m_signatureSelections.Store(idText, aux);
    return true;
}

void CBaseTranscriptPageWnd::UpdateWordIndexPane() {
    COptionsController* options = RqxGetOptionsController();
    if (options == nullptr || !m_pSplitter) return;
    const CWordIndexDisplayOptions* wi = options->GetWordIndexDisplayOptions();
    // Both options must be on for the pane to show; if either is off, or there are no display
    // options, the column is hidden. The column's present state is tested first so that it is not
    // shown or hidden twice.
    if (wi && wi->m_bGeneralWIDisplay && wi->m_bTranscriptWIDisplay) {
        if (m_pSplitter->isColumnHidden(1)) m_pSplitter->ShowColumn();
        m_pSplitter->RestoreColumnWidth();
    } else if (!m_pSplitter->isColumnHidden(1)) {
        m_pSplitter->hideColumn(1);
    }
}

void CBaseTranscriptPageWnd::OnPageActivated() {
    if (m_pSplitter) m_pSplitter->RestoreColumnWidth();
    // The page brought forward takes the keys in its transcript.
    if (m_pTranscriptWnd && m_pTranscriptWnd->GetView() && m_pTranscriptWnd->GetView()->isCreated())
        m_pTranscriptWnd->GetView()->SetFocus();
}

void CBaseTranscriptPageWnd::OnEvent(CKvoEvent* event) {
    // An options event ends here whatever its kind, and only the word index kind changes the pane.
    if (auto* options = dynamic_cast<COptionsControllerEvent*>(event)) {
        if (options->m_nKind == kOptionsKindWordIndexDisplay) UpdateWordIndexPane();
        return;
    }
    if (auto* changed = dynamic_cast<CPubBundleEvent*>(event)) {
        if (changed->GetCode() != kBundleEventChanged || !ContentIdMatches(changed->m_contentId, m_contentId))
            return;
        // The title is kept even when there is no strip to show it.
        m_strTitle = changed->m_strName;
        if (m_pTitleStrip) {
            m_pTitleStrip->setText(m_strTitle);
            m_pTitleStrip->invalidate();
        }
    }
}

// The first taker ends the search, so the page's own handler for the word index command runs only
// if neither pane has taken it.
bool CBaseTranscriptPageWnd::onCmdMsg(ui::CommandMessage& msg) {
    // The transcript window first, then the word-index pane, then the page's own table.
    if (m_pTranscriptWnd && m_pTranscriptWnd->onCmdMsg(msg)) return true;
    if (m_pWordIndexWnd && m_pWordIndexWnd->onCmdMsg(msg)) return true;
    return CTabPageWnd::onCmdMsg(msg);
}

void CBaseTranscriptPageWnd::onSize(int width, int height) {
    CTabPageWnd::onSize(width, height);
    LayOutStripAndSplitter(m_pTitleStrip.get(), m_pSplitter.get(), width, height);
}

// May run more than once: each pointer is tested before use and cleared afterwards. The pane
// pointers must be null before the splitter is reset, because onCmdMsg and OnPageActivated rely on
// them to tell whether a pane still exists.
void CBaseTranscriptPageWnd::DestroyChildren() {
    // The transcript window first (its view, tool bar and temporary copy go), then the word-index
    // window, the title strip and the splitter, which deletes its panes.
    if (m_pTranscriptWnd && m_pTranscriptWnd->isCreated()) m_pTranscriptWnd->destroy();
    m_pTranscriptWnd = nullptr;
    if (m_pWordIndexWnd && m_pWordIndexWnd->isCreated()) m_pWordIndexWnd->destroy();
    m_pWordIndexWnd = nullptr;
    m_pTitleStrip.reset();
    m_pSplitter.reset();
}

// The panes go while this window is still whole, and only then does the base class do its part.
void CBaseTranscriptPageWnd::onDestroy() {
    DestroyChildren();
    CTabPageWnd::onDestroy();
}
