/*
 * Moves a wizard between its pages and keeps the button row in step with the page shown. Back and
 * Next reach leave(), which asks the page whether it may be left, then asks the sheet for a
 * target, and either activates that target itself or lets the sheet follow its own order. The page
 * being opened runs its entry hook for the direction it was entered from, and SetupButtons() once
 * it has accepted. Button changes gather in the page's own word, which is posted whole to the
 * sheet.
 */
#include "wizardlib/framework/TZWizard.h"

#include <cstdint>

#include "devkit/VXLogger.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/ControlAnchors.h"

namespace {

// The header picture: a sheet of paper with a gold corner on blue, 24 x 24.
plat::gfx::Image headerPicture() {
    std::vector<std::uint32_t> pixels(24 * 24, 0x003A6EA5);
    for (int y = 3; y < 21; ++y)
        for (int x = 6; x < 18; ++x) pixels[static_cast<std::size_t>(y * 24 + x)] = 0x00FFFFFF;
    // Later loops paint over earlier ones, so the paper must come first. The corner shrinks by a
    // pixel per row: row 3 covers x 13 to 17, row 7 only x 17.
    for (int y = 3; y < 8; ++y)
        for (int x = 13 + (y - 3); x < 18; ++x) pixels[static_cast<std::size_t>(y * 24 + x)] = 0x00F0C020;
    for (int y = 8; y < 19; y += 3)
        for (int x = 8; x < 16; ++x) pixels[static_cast<std::size_t>(y * 24 + x)] = 0x00808080;
    return plat::gfx::Image::fromRgb32(24, 24, pixels);
}

std::optional<plat::gfx::Image> loadHeaderPicture() {
    // The drawn picture is registered only when no bitmap has this id yet, so one supplied by the
    // program wins and later sheets reuse the first registration.
    if (!plat::ui::res::loadBitmap(IDB_WIZARD_HEADER))
        plat::ui::res::addBitmap(IDB_WIZARD_HEADER, headerPicture());
    return plat::ui::res::loadBitmap(IDB_WIZARD_HEADER);
}

}  // namespace

// CTZWizardSheet ---------------------------------------------------------------------------

CTZWizardSheet::CTZWizardSheet(plat::ui::Window* parent, bool contextHelp)
    : plat::ui::WizardSheet(std::string(), parent), m_contextHelp(contextHelp) {
    VXLogPPDebug("CTZWizardSheet::CTZWizardSheet(plat::ui::Window* parent, bool contextHelp)");
    m_headerFlags = PSH_WIZARD97 | PSH_HEADER | PSH_USEHBMHEADER | PSH_NOAPPLYNOW |
                    (contextHelp ? PSH_WIZARDCONTEXTHELP : PSH_HASHELP);
    setHasHelp(!contextHelp);
    setContextHelpButton(contextHelp, true);
    setHeaderBitmap(loadHeaderPicture());
}

CTZWizardSheet::~CTZWizardSheet() = default;

void CTZWizardSheet::ReplacePages(std::list<std::string>* pages) {
    RemoveAllPages(true);
    AddPages(pages);
}

void CTZWizardSheet::AddPages(std::list<std::string>*) {}

void CTZWizardSheet::CancelWizard() {
    endDialog(plat::ui::IDCANCEL);
}

std::shared_ptr<CTZWizardPage> CTZWizardSheet::GetNextPage(unsigned, bool) {
    return {};
}

bool CTZWizardSheet::NeedsPropPageDisplayed() {
    return false;
}

void CTZWizardSheet::RemoveAllPages(bool includeFirst) {
    const int last = includeFirst ? 0 : 1;
    // Going from the end keeps the remaining indexes valid while pages disappear. With four pages
    // and includeFirst false, 3, 2 and 1 go and page 0 stays. ResetLayout() comes first, while the
    // page is still in the sheet.
    for (int i = pageCount() - 1; i >= last; --i) {
        if (auto* p = dynamic_cast<CTZWizardPage*>(page(i))) p->ResetLayout();
        removePage(i);
    }
}

bool CTZWizardSheet::onInitDialog() {
    VXLogPPDebug("CTZWizardSheet::OnInitDialog()");
    // The base class goes first, because the buttons fetched below have to exist before they can
    // be moved.
    const bool result = plat::ui::WizardSheet::onInitDialog();
    using plat::gfx::Rect;
    plat::ui::Control cancel = control(plat::ui::IDCANCEL);
    plat::ui::Control next = control(plat::ui::kIdWizNext);
    plat::ui::Control finish = control(plat::ui::kIdWizFinish);
    plat::ui::Control back = control(plat::ui::kIdWizBack);
    plat::ui::Control help = control(plat::ui::kIdHelpButton);
    // Help's place is read before anything moves, since the whole row is derived from it. With
    // 75-pixel buttons and Help at 300, Cancel starts at 300, Next at 215, Back at 140 and Help
    // ends up at 55.
    const Rect helpRect = help.rect();
    // Cancel takes Help's place; Next stands 10 pixels left of it with Finish over it, Back
    // touches Next, and Help, Next's size, stands 10 pixels left of Back.
    Rect r = cancel.rect();
    cancel.move(Rect{helpRect.left, helpRect.top, helpRect.left + r.width(), helpRect.top + r.height()});
    cancel.show();
    const Rect c = cancel.rect();
    r = next.rect();
    next.move(Rect{c.left - 10 - r.width(), c.top, c.left - 10, c.top + r.height()});
    next.show();
    const Rect n = next.rect();
    finish.move(n);
    r = back.rect();
    back.move(Rect{n.left - r.width(), n.top, n.left, n.top + r.height()});
    back.show();
    const Rect b = back.rect();
    help.move(Rect{b.left - 10 - n.width(), b.top, b.left - 10, b.top + n.height()});
    if (m_contextHelp) help.show(false);
    return result;
}

// CTZWizardPage ----------------------------------------------------------------------------

CTZWizardPage::CTZWizardPage(unsigned templateId, bool useTitle)
    : plat::ui::WizardPage(static_cast<int>(templateId)),
      m_templateId(templateId),
      m_pageId(static_cast<int>(templateId)),
      m_pageFlags(PSP_HASHELP | (useTitle ? PSP_USETITLE : 0u)) {
    onCommand(plat::ui::kIdHelp, [this] { DoHelp(); });
}

CTZWizardPage::~CTZWizardPage() = default;

// Null while the page has no sheet or sits in one of another class; callers have to check.
CTZWizardSheet* CTZWizardPage::GetSheet() const {
    return dynamic_cast<CTZWizardSheet*>(sheet());
}

// Both messages are queued, so the sheet changes its buttons after the running handler, not inside
// this call. buttonId matters only when setDefault is true.
void CTZWizardPage::post(int buttonId, bool setDefault) {
    CTZWizardSheet* s = GetSheet();
    if (s == nullptr) return;
    s->postMessage(plat::ui::kMsgSetWizButtons, 0, static_cast<std::intptr_t>(m_buttonFlags));
    if (setDefault) s->postMessage(plat::ui::kMsgSetDefId, static_cast<std::uintptr_t>(buttonId));
}

void CTZWizardPage::EnableBack(bool enable) {
    CTZWizardSheet* s = GetSheet();
    if (s == nullptr || !s->control(plat::ui::kIdWizBack).isValid()) return;
    m_buttonFlags = enable ? (m_buttonFlags | PSWIZB_BACK) : (m_buttonFlags & ~PSWIZB_BACK);
    post(plat::ui::kIdWizBack, false);
}

void CTZWizardPage::EnableNext(bool enable) {
    CTZWizardSheet* s = GetSheet();
    if (s == nullptr || !s->control(plat::ui::kIdWizNext).isValid()) return;
    // Next and Finish share one place, so enabling Next drops both Finish bits. Disabling it
    // leaves them as they are.
    if (enable)
        m_buttonFlags = (m_buttonFlags | PSWIZB_NEXT) & ~(PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
    else
        m_buttonFlags &= ~PSWIZB_NEXT;
    post(plat::ui::kIdWizNext, true);
}

void CTZWizardPage::EnableFinish(bool enable) {
    CTZWizardSheet* s = GetSheet();
    if (s == nullptr || !s->control(plat::ui::kIdWizFinish).isValid()) return;
    // The Next bit is not touched here, so the order of calls counts: EnableNext(true) after
    // EnableFinish(true) removes Finish, while the reverse order keeps both bits.
    if (enable)
        m_buttonFlags = (m_buttonFlags | PSWIZB_FINISH) & ~PSWIZB_DISABLEDFINISH;
    else
        m_buttonFlags = (m_buttonFlags & ~PSWIZB_FINISH) | PSWIZB_DISABLEDFINISH;
    post(plat::ui::kIdWizFinish, true);
}

void CTZWizardPage::SetButtonFlags(unsigned flags) {
    // The word is kept even without a sheet; only the posting is skipped then.
    m_buttonFlags = flags;
    post(0, false);
}

bool CTZWizardPage::OnSetActive() {
    VXLogPPDebug("CTZWizardPage::OnSetActive()");
    bool accepted;
    // leave() sets this flag on the target before activating it. It is cleared before
    // SetupButtons() runs, so that hook can no longer read the direction from it.
    if (m_enteredBackwards) {
        accepted = OnBackEntry();
        if (!accepted) return false;
        m_enteredBackwards = false;
    } else {
        accepted = OnNextEntry();
    }
    if (accepted) SetupButtons();
    return accepted;
}

bool CTZWizardPage::OnKillActive() {
    return true;
}

// Returns -1 to keep the sheet from moving on its own and 0 to let it take the neighbouring page.
int CTZWizardPage::leave(bool forward) {
    if (!(forward ? CanLeaveForward() : CanLeaveBackward())) return -1;
    CTZWizardSheet* s = GetSheet();
    if (s == nullptr) return 0;
    std::shared_ptr<CTZWizardPage> target = s->GetNextPage(static_cast<unsigned>(m_pageId), forward);
    if (!target) return 0;
    if (target.get() != this) {
        target->m_enteredBackwards = !forward;
        s->setActivePage(target.get());
    }
    // The move has already been made above, or the sheet named this same page, so the sheet must
    // not move again.
    return -1;
}

int CTZWizardPage::OnWizardBack() {
    VXLogPPDebug("CTZWizardPage::OnWizardBack()");
    return leave(false);
}

int CTZWizardPage::OnWizardNext() {
    VXLogPPDebug("CTZWizardPage::OnWizardNext()");
    return leave(true);
}

bool CTZWizardPage::OnWizardFinish() {
    VXLogPPDebug("CTZWizardPage::OnWizardFinish()");
    return true;
}

void CTZWizardPage::OnCancel() {
    VXLogPPDebug("CTZWizardPage::OnCancel()");
}

plat::ui::ControlAnchors& CTZWizardPage::Anchors() {
    if (!m_anchors) m_anchors = std::make_unique<plat::ui::ControlAnchors>(*this);
    return *m_anchors;
}

void CTZWizardPage::ResetLayout() {
    // The next Anchors() call builds a new engine; references obtained from the old one are dead
    // from here on.
    m_anchors.reset();
}

// CWizardPage ------------------------------------------------------------------------------

bool CWizardPage::OnWizardFinish() {
    // A sheet without these steps, or no sheet at all, gives null and finishes plainly. Groups are
    // set before the library data.
    if (auto* steps = dynamic_cast<IWizardFinishSteps*>(GetSheet())) {
        steps->SetGroups();
        steps->SetDVMLibData();
    }
    return CTZWizardPage::OnWizardFinish();
}
