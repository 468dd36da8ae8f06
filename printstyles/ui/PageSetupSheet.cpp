/*
 * Runs the page-setup sheet: it picks the tabs for a kind of setup, remembers the last tab and
 * window position, and turns edits into one applied or cancelled event. Show builds the pages;
 * each edit marks its page and the sheet. On apply, the first modified page records which pages
 * are pending, each one reports back, and the last triggers Commit, which saves the pages into the
 * setup and fires the event. Cancelling also goes through Commit, but leaves the setup alone. The
 * sheet is hidden rather than destroyed, so a later Show brings back the same window.
 */
#include "printstyles/ui/PageSetupSheet.h"

#include <cstdint>

#include "foundation/ui/UiPlacement.h"
#include "platform/ui/Input.h"
#include "platform/ui/window/WindowActivation.h"
#include "printstyles/BasePS.h"
#include "printstyles/ThemeEvent.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/ui/PageSetupNotifier.h"
#include "printstyles/ui/SetupPages.h"

namespace ui = plat::ui;

// Condensed and full-sized kinds each share one category across transcripts, images and documents,
// and an unknown kind is treated as full-sized. A new value here must also be in
// CPageSetupNotifier::kCategories, or it is never registered.
int PageSetupCategory(int dataType) {
    switch (dataType) {
        case setupkind::kFullSize:
        case setupkind::kImageFull:
        case setupkind::kDocumentFull:
            return 14100;
        case setupkind::kCondensed:
        case setupkind::kImageCondensed:
        case setupkind::kDocumentCondensed:
            return 14200;
        case setupkind::kWordIndex:
            return 14300;
        case setupkind::kErrata:
            return 14500;
        case setupkind::kCoverPage:
            return 14600;
        case setupkind::kWitness:
            return 16000;
        default:
            return 14100;
    }
}

// ---- CTxSetupPage ----

CTxSetupPage::CTxSetupPage(int templateId, CBasePS* setup, CTxPageSetupSheet* sheet)
    : ui::PropertyPage(templateId), m_pSheet(sheet), m_pSetup(setup) {
    onCommand(ui::kIdHelp, [this] { ShowHelp(); });
}

// m_bModified is the flag that decides what gets saved: onApply, the snapshot and Commit all read
// it. The other two calls pass the change on to the property page and the sheet.
void CTxSetupPage::MarkModified() {
    m_bModified = true;
    setModified(true);
    m_pSheet->MarkChanged();
}

// Registers every kind of change notification for each id, so callers can mix buttons, lists and
// edit fields without saying which is which.
void CTxSetupPage::MarkModifiedOn(std::initializer_list<int> ids) {
    for (int id : ids) {
        onCommand(id, [this] { MarkModified(); });
        onNotify(id, ui::notify::kSelChange, [this] { MarkModified(); });
        onNotify(id, ui::notify::kEditChange, [this] { MarkModified(); });
        onNotify(id, ui::notify::kComboEditChange, [this] { MarkModified(); });
    }
}

bool CTxSetupPage::IsCondensedSetup() const {
    return m_pSetup->m_nCondensed != 0;
}

// An unmodified page stays out of the apply cycle and returns the base result, or true on a plain
// Apply, where the base is not called. For a modified page the snapshot must come first, since
// OnPageApplied works on the pending list it fills.
bool CTxSetupPage::onApply(bool withOK) {
    m_bApplyWithOK = withOK;
    const bool modified = m_bModified;
    if (modified) m_pSheet->SnapshotModifiedPages(m_nPageIndex);
    bool result = true;
    if (m_bApplyWithOK) result = ui::PropertyPage::onApply(withOK);
    if (!modified) return result;
    const bool applied = m_pSheet->OnPageApplied(m_nPageIndex, result);
    return applied && result;
}

bool CTxSetupPage::onKeyDown(int virtualKey) {
    constexpr int kHelpKey = 0x70;  // F1
    if (virtualKey != kHelpKey) return ui::PropertyPage::onKeyDown(virtualKey);
    ShowHelp();
    return true;
}

void CTxSetupPage::onOK() {
    // Hiding keeps the window and its pages for the next Show. If another page has already hidden
    // the sheet, nothing is left to do.
    if (m_pSheet->isVisible()) m_pSheet->hide();
}

void CTxSetupPage::onReset() {
    // Sends the cancelled event, and stores the active tab and placement, before the sheet is
    // hidden.
    m_pSheet->Commit(false);
    ui::PropertyPage::onReset();
    if (m_pSheet->isCreated()) m_pSheet->hide();
}

// ---- CTxPageSetupSheet ----

CTxPageSetupSheet::CTxPageSetupSheet(ui::Window* parent, CThemeVX* theme, int dataType, bool preview,
                                     CBasePS* setup, bool speakerChoice, bool fixedHdrFtr)
    : ui::PropertySheet("Page Setup", parent),
      m_pTheme(theme),
      m_nDataType(dataType),
      m_bPreview(preview),
      m_pSetup(setup),
      m_bSpeakerChoice(speakerChoice),
      m_bFixedHdrFtr(fixedHdrFtr) {
    RegisterPageSetupResources();
    // The theme has to be settled first, because a missing setup is looked up in it; a setup
    // passed in by the caller takes precedence. The page constructors read through m_pSetup, so
    // one must have been found by the time Show builds them.
    if (m_pTheme == nullptr) {
        if (CThemeManager* manager = CThemeManager::GetThemeMgr(0)) m_pTheme = manager->GetNoTheme();
    }
    if (m_pSetup == nullptr && m_pTheme != nullptr) m_pSetup = m_pTheme->GetPS(dataType);
    setContextHelpButton(true, false);
    AcquirePageSetupNotifier();
}

CTxPageSetupSheet::~CTxPageSetupSheet() {
    // The pages' windows go before the page objects.
    destroy();
    ReleasePageSetupNotifier();
}

const char* CTxPageSetupSheet::GetSectionKey() {
    // A sheet without a setup counts as full-sized.
    return m_pSetup != nullptr && m_pSetup->m_nCondensed != 0 ? "Page Setup Condensed A"
                                                              : "Page Setup Full-Sized A";
}

const char* CTxPageSetupSheet::PageValueName() const {
    switch (m_nDataType) {
        case setupkind::kFullSize:
            return "FsPage";
        case setupkind::kCondensed:
            return "ConPage";
        case setupkind::kWordIndex:
            return "WIPage";
        case setupkind::kErrata:
            return "ErrataPage";
        case setupkind::kCoverPage:
            return "CoverPage";
        // The other kinds have no name, so their tab is neither stored nor restored and they open
        // on the first one.
        default:
            return nullptr;
    }
}

bool CTxPageSetupSheet::Load(const char*) {
    CKvoSettings::Load();
    std::uint32_t lastType = 0;
    ReadDWord("LastType", lastType, 0);
    m_nStartPage = 0;
    // The stored tab counts only if the last sheet saved in this section was of the same kind.
    // After a different kind, a stored FsPage of 3 is ignored and the sheet opens at 0.
    if (static_cast<int>(lastType) != m_nDataType) return true;
    if (const char* name = PageValueName()) {
        std::uint32_t page = 0;
        ReadDWord(name, page, 0);
        m_nStartPage = static_cast<int>(page);
    }
    return true;
}

bool CTxPageSetupSheet::Save(const char*) {
    CKvoSettings::Save();
    UiPlacementTarget target(*this);
    SaveWindowPlacement(target);
    WriteInt("LastType", m_nDataType);
    if (const char* name = PageValueName()) {
        // Without a window there is no active tab to ask for, so the previous start page is
        // written again.
        if (isCreated()) m_nStartPage = activeIndex();
        WriteInt(name, m_nStartPage);
    }
    return true;
}

void CTxPageSetupSheet::BuildPages() {
    m_pPage.reset();
    m_pBorder.reset();
    m_pText.reset();
    m_pNumbering.reset();
    m_pWINumbering.reset();
    m_pCondensed.reset();
    m_pAdvanced.reset();
    m_pWordIndex.reset();
    // Sets m_nStartPage, which Show uses once the pages are added.
    Load();
    const int type = m_nDataType;
    // PagesInOrder repeats this test and the two must agree, or it would hand out pages that were
    // never built. Types 2, 15 and 17 are the condensed ones; 1, 14 and 16 also get the transcript
    // tabs, but no condensed tab.
    const bool transcriptLike = type == 1 || type == 2 || (type >= 14 && type <= 17);
    const bool condensed = type == 2 || type == 15 || type == 17;
    if (transcriptLike) {
        m_pAdvanced = std::make_unique<CAdvancedPage>(m_pSetup, this);
        m_pText = std::make_unique<CFontPage>(m_pSetup, this, m_bSpeakerChoice);
        m_pNumbering = std::make_unique<CNumberingPage>(m_pSetup, this, type);
        if (condensed) m_pCondensed = std::make_unique<CCondensedPage>(m_pSetup, this);
    }
    m_pPage = std::make_unique<CPageSetupPage>(m_pSetup, this, type);
    m_pBorder = std::make_unique<CBorderPage>(m_pSetup, this, type);
    if (type == setupkind::kWordIndex) {
        m_pWINumbering = std::make_unique<CWINumberingPage>(m_pSetup, this);
        m_pWordIndex = std::make_unique<CWordIndexPage>(m_pSetup, this, type);
    }
}

// The position in this list is the page's index in the sheet, in m_pending and in the stored start
// page, so the order must not change while the sheet exists. Text and advanced pages that are
// omitted here have been built but get no tab, and Commit does not save them.
std::vector<CTxSetupPage*> CTxPageSetupSheet::PagesInOrder() const {
    std::vector<CTxSetupPage*> pages{m_pPage.get(), m_pBorder.get()};
    const int type = m_nDataType;
    const bool transcriptLike = type == 1 || type == 2 || (type >= 14 && type <= 17);
    if (transcriptLike) {
        if (!OmitTextPage()) pages.push_back(m_pText.get());
        pages.push_back(m_pNumbering.get());
        if (m_pCondensed) pages.push_back(m_pCondensed.get());
        if (!OmitAdvancedPage()) pages.push_back(m_pAdvanced.get());
    } else if (type == setupkind::kWordIndex) {
        pages.push_back(m_pWordIndex.get());
        pages.push_back(m_pWINumbering.get());
    }
    return pages;
}

std::string CTxPageSetupSheet::TitlePart() const {
    switch (m_nDataType) {
        case 1:
        case 14:
        case 16:
            return "Full-sized " + GetKindName();
        case 2:
        case 15:
        case 17:
            return "Condensed " + GetKindName();
        case setupkind::kWordIndex:
            return "Word Index";
        case setupkind::kErrata:
            return "Errata";
        case setupkind::kCoverPage:
            return "Cover Page";
        case setupkind::kWitness:
            return "Witness certificate";
        default:
            return {};
    }
}

bool CTxPageSetupSheet::Show(ui::Window*, bool isSigned) {
    ui::WaitCursor wait;
    m_bSigned = isSigned;
    // An existing window is only brought forward: its pages keep their state and are not rebuilt,
    // so a new isSigned value does not rerun their setup.
    if (isCreated()) {
        show();
        ui::activateWindow(*this);
        return true;
    }
    while (pageCount() > 0) removePage(pageCount() - 1);
    // The old pages had to leave the sheet first, because this deletes the page objects.
    BuildPages();
    const std::vector<CTxSetupPage*> pages = PagesInOrder();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        pages[i]->m_nPageIndex = static_cast<int>(i);
        addPage(pages[i]);
    }
    m_pending.assign(pages.size(), false);
    // The stored tab may come from a sheet with more tabs: 5 with four pages falls back to 0.
    setActivePage(m_nStartPage < pageCount() ? m_nStartPage : 0);
    if (!create()) return false;
    setTitle("Page Setup - " + TitlePart());
    std::uint32_t right = 0;
    std::uint32_t bottom = 0;
    ReadDWord("NormalRight", right, 0);
    ReadDWord("NormalBottom", bottom, 0);
    // Both values default to 0, so with no stored placement the window stays where it was created.
    if (right != 0 && bottom != 0) {
        UiPlacementTarget target(*this);
        RestoreWindowPlacement(target);
    }
    // A window of its owner (the frame or the preview it was opened from), which the desktop
    // keeps above it: with a taskbar entry of its own it fell behind the frame, out of sight.
    show();
    setActivePage(m_nStartPage < pageCount() ? m_nStartPage : 0);
    return true;
}

void CTxPageSetupSheet::SnapshotModifiedPages(int) {
    // The first modified page of a cycle takes the snapshot for all; later pages must not refill
    // the list, or pages already reported would be pending again.
    if (m_bCycleStarted) return;
    const std::vector<CTxSetupPage*> pages = PagesInOrder();
    m_pending.assign(pages.size(), false);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        m_pending[i] = pages[i]->m_bModified;
        if (m_pending[i]) m_bAnyModified = true;
    }
    m_bCycleStarted = true;
}

// Counts off the modified pages and commits after the last. With pages 0 and 2 modified, page 0
// clears its entry and returns while 2 is still pending; page 2 finds the list empty and calls
// Commit. A failed page ends the cycle, so the next attempt takes a new snapshot.
bool CTxPageSetupSheet::OnPageApplied(int pageIndex, bool ok) {
    if (!ok) {
        m_bCycleStarted = false;
        return false;
    }
    if (pageIndex >= 0 && pageIndex < static_cast<int>(m_pending.size()) && m_pending[pageIndex]) {
        m_pending[pageIndex] = false;
        // Commit(true) returns early while this is set from a previous apply.
        m_bCommitted = false;
    }
    if (ui::PropertyPage* p = page(pageIndex)) p->setModified(false);
    for (bool pending : m_pending)
        if (pending) return true;
    if (!m_bAnyModified) return true;
    if (!Commit(true)) return false;
    m_bCommitted = true;
    return true;
}

bool CTxPageSetupSheet::Commit(bool apply) {
    // Tab and placement are stored on cancel too, and even when there is nothing to apply.
    Save();
    if (apply && (m_bCommitted || !m_bAnyModified)) return true;
    m_bCycleStarted = true;
    CPageSetupNotifier* notifier = CurrentPageSetupNotifier();
    // The event lives in this call's stack frame, so a listener must not keep its address.
    CThemeEvent event(PageSetupCategory(m_nDataType),
                      apply ? CPageSetupNotifier::kCodeApplied : CPageSetupNotifier::kCodeCancelled,
                      m_pTheme);
    event.m_bFlag = 1;
    event.m_aFlags[CThemeEvent::kPreviewFlag] = m_bPreview ? 1 : 0;
    if (apply) {
        m_bAnyModified = false;
        const std::vector<CTxSetupPage*> pages = PagesInOrder();
        // Every modified page writes its part before the event goes out, so listeners find the
        // whole setup updated and not half of it.
        for (CTxSetupPage* p : pages)
            if (p->m_bModified) p->SaveToSetup();
        for (CTxSetupPage* p : pages) {
            p->setModified(false);
            p->m_bModified = false;
        }
        event.m_aFlags[CThemeEvent::kSaveHdrFtrFlag] = m_bFixedHdrFtr ? 0 : 1;
        if (notifier != nullptr) notifier->Fire(&event);
        // Comes after the event so that margins changed by a listener are shown.
        if (m_pPage) m_pPage->ReloadMargins();
    } else {
        event.m_aFlags[CThemeEvent::kSaveHdrFtrFlag] = 1;
        if (notifier != nullptr) notifier->Fire(&event);
    }
    m_bCycleStarted = false;
    return true;
}

void CTxPageSetupSheet::onSysCommand(int command) {
    // The title bar's help button opens the active page's topic and is not passed on to the base
    // class.
    if (command == ui::kSysContextHelp) {
        if (auto* p = dynamic_cast<CTxSetupPage*>(activePage())) p->ShowHelp();
        return;
    }
    ui::PropertySheet::onSysCommand(command);
}
