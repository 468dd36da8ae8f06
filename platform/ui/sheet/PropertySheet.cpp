/*
 * Runs a tabbed dialog whose pages are dialogs of their own, placed as child widgets over a frame
 * and made when first shown. Tab clicks, setActivePage and page removal all end in showPage, which
 * lets the old page veto, lets the new one refuse, and only then swaps them. OK and Apply go
 * through apply, which asks the active page first and then every page that has a window. The sheet
 * points to its pages without owning them, and each page points back, so both links must be
 * cleared together. The switching flag mutes the tab bar's signal while the code itself changes
 * the tabs.
 */
#include "platform/ui/sheet/PropertySheet.h"

#include <QApplication>
#include <QEvent>
#include <algorithm>

#include "platform/gfx/QtBridge.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/sheet/PropertySheetImpl.h"

namespace plat::ui {

namespace {

// A page's template, kept hidden until the sheet places the page: the page is a part of the
// sheet, never a window of its own on the screen.
DialogTemplate pageTemplate(const DialogTemplate& t) {
    DialogTemplate page = t;
    page.visible = false;
    page.titleBar = false;
    return page;
}

// An id without a dialog resource gives a default template instead of an error.
DialogTemplate pageTemplate(int id) {
    const DialogTemplate* t = res::findDialog(id);
    return t != nullptr ? pageTemplate(*t) : DialogTemplate{};
}

DialogTemplate sheetTemplate(const std::string& caption) {
    DialogTemplate t;
    t.caption = caption;
    return t;
}

// Sizes of the sheet's furniture in dialog units, as the system lays a sheet out.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 4;
constexpr int kPageInset = 4;  // between the frame and the page, in pixels

// The "?" caption button of the desktop arrives as Qt's what's-this request: it becomes the
// system command of the sheet that is the active window.
class ContextHelpFilter : public QObject {
public:
    // As a child of the host widget the filter dies with that window, and Qt then drops it from
    // the application's filters. A later window of the same sheet installs its own.
    ContextHelpFilter(QWidget* host, PropertySheet& sheet) : QObject(host), m_host(host), m_sheet(sheet) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // The filter is installed on the whole application, so it must check that its own sheet is
        // the active window. Returning true keeps Qt from entering its own help mode.
        if (event->type() == QEvent::EnterWhatsThisMode && QApplication::activeWindow() == m_host) {
            m_sheet.sysCommand(kSysContextHelp);
            return true;
        }
        return false;
    }

private:
    QWidget* m_host;
    PropertySheet& m_sheet;
};

}  // namespace

// PropertyPage -----------------------------------------------------------------------------

PropertyPage::PropertyPage(int templateId) : Dialog(pageTemplate(templateId), nullptr) {}

PropertyPage::PropertyPage(DialogTemplate dialogTemplate) : Dialog(pageTemplate(dialogTemplate), nullptr) {}

PropertyPage::~PropertyPage() {
    // A page deleted while on a sheet leaves it as if removed: another page takes its place.
    if (m_sheet != nullptr) m_sheet->removePage(this);
}

std::string PropertyPage::title() const {
    // The separate flag allows a title set to an empty string to replace the template's caption.
    return m_titleSet ? m_title : dialogTemplate().caption;
}

void PropertyPage::setTitle(const std::string& title) {
    m_title = title;
    m_titleSet = true;
    if (m_sheet != nullptr && m_sheet->m_sheet->tabs != nullptr) {
        const int index = m_sheet->pageIndex(this);
        m_sheet->m_sheet->tabs->setTabText(index, gfx::qt::toQString(title));
    }
}

// The flag is kept even when the page is on no sheet or the sheet has no window yet; onInitDialog
// picks it up through updateApplyButton.
void PropertyPage::setModified(bool changed) {
    m_modified = changed;
    if (m_sheet != nullptr) m_sheet->pageChanged(this, changed);
}

// Nothing is passed on from here. The sheet tries its own handlers before it asks the active page,
// so handing the message back could send it round in a circle.
bool PropertyPage::onCmdMsg(CommandMessage& msg) {
    return handleOwn(msg);
}

bool PropertyPage::onSetActive() {
    // showPage sets m_shownOnce after this call, so the first activation of a new window skips the
    // update and later ones perform it.
    if (m_shownOnce) updateData(false);
    return true;
}

// A false result keeps the page active: showPage stops the switch, and apply stops before any page
// has applied.
bool PropertyPage::onKillActive() {
    return updateData(true);
}

// By default OK and Apply do the same and succeed. An override that returns false ends the apply
// at this page.
bool PropertyPage::onApply(bool) {
    onOK();
    return true;
}

void PropertyPage::onReset() {
    onCancel();
}

bool PropertyPage::onQueryCancel() {
    return true;
}

void PropertyPage::onOK() {}

void PropertyPage::onCancel() {}

bool PropertyPage::onDialogKey(bool) {
    return false;
}

// PropertySheet ----------------------------------------------------------------------------

PropertySheet::PropertySheet(const std::string& caption, Window* parent, int startPage)
    : Dialog(sheetTemplate(caption), parent), m_active(startPage), m_sheet(std::make_unique<Impl>()) {
    m_sheet->title = caption;
}

PropertySheet::~PropertySheet() {
    *m_alive = false;
    // The pages' windows are parts of the sheet's; the page objects are their owners'.
    for (PropertyPage* p : m_pages) {
        p->destroy();
        // Without this, a page that outlives the sheet would call removePage on a destroyed object
        // from its own destructor.
        p->m_sheet = nullptr;
    }
}

int PropertySheet::doModal() {
    // The local copy keeps the flag readable after the sheet is gone. If a handler deleted the
    // sheet during the run, no member may be touched afterwards.
    const std::shared_ptr<bool> alive = m_alive;
    const int result = Dialog::doModal();
    // The run's window is gone: so are its pages' windows (a handler may have deleted the sheet).
    if (*alive) {
        for (PropertyPage* p : m_pages) p->destroy();
    }
    return result;
}

// An index out of range gives null, so callers can pass the -1 that pageIndex returns for an
// unknown page, or an m_active of -1.
PropertyPage* PropertySheet::page(int index) const {
    return index >= 0 && index < pageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

int PropertySheet::pageIndex(const PropertyPage* p) const {
    const auto it = std::find(m_pages.begin(), m_pages.end(), p);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

void PropertySheet::addPage(PropertyPage* p) {
    if (p == nullptr || pageIndex(p) >= 0) return;
    // A page belongs to one sheet at a time, so it leaves the old one first, which also destroys
    // its window and clears its modified flag.
    if (p->m_sheet != nullptr) p->m_sheet->removePage(p);
    p->m_sheet = this;
    m_pages.push_back(p);
    if (m_sheet->tabs != nullptr) {
        // The first tab added to an empty bar becomes current and emits currentChanged; the flag
        // keeps the handler from calling showPage in the middle of the change.
        m_sheet->switching = true;
        m_sheet->tabs->addTab(gfx::qt::toQString(p->title()));
        m_sheet->switching = false;
        // The first page of an empty sheet becomes the active one.
        if (pageCount() == 1) showPage(0);
    }
}

void PropertySheet::removePage(PropertyPage* p) {
    removePage(pageIndex(p));
}

void PropertySheet::removePage(int index) {
    PropertyPage* p = page(index);
    if (p == nullptr) return;
    // Worked out before the erase below shifts the indexes.
    const bool wasActive = index == m_active && isCreated();
    // The page's window goes with it; the page object stays its owner's.
    p->destroy();
    p->m_sheet = nullptr;
    p->m_modified = false;
    m_pages.erase(m_pages.begin() + index);
    if (m_sheet->tabs != nullptr) {
        m_sheet->switching = true;
        m_sheet->tabs->removeTab(index);
        m_sheet->switching = false;
    }
    // Keeps m_active on the same page where possible. With three pages and page 2 active, removing
    // page 0 makes it 1, still the same page. Removing the active page 2 itself also gives 1, the
    // new last page. Removing an active page 0 leaves 0, now its successor.
    if (index < m_active || m_active >= pageCount()) m_active = std::max(0, m_active - 1);
    if (wasActive && pageCount() > 0) {
        // The page taking its place is shown without a kill-active to the one that went.
        const int next = m_active;
        m_active = -1;
        showPage(next);
        // If the new page refuses or gets no window, m_active would stay -1 although pages remain,
        // so the index is put back.
        if (m_active < 0) m_active = next;
    }
    updateApplyButton();
}

bool PropertySheet::setActivePage(PropertyPage* p) {
    return setActivePage(pageIndex(p));
}

// Before the window exists the index is only stored for onInitDialog, and no page is asked. The
// range check needs the page to have been added already. Afterwards a page may refuse the switch,
// and the result is false.
bool PropertySheet::setActivePage(int index) {
    if (index < 0 || index >= pageCount()) return false;
    if (!isCreated()) {
        m_active = index;
        return true;
    }
    return showPage(index);
}

// Reports -1 for an empty sheet, where m_active itself may still hold 0.
int PropertySheet::activeIndex() const {
    return pageCount() == 0 ? -1 : m_active;
}

PropertyPage* PropertySheet::activePage() const {
    return page(activeIndex());
}

void PropertySheet::setTitle(const std::string& title) {
    m_sheet->title = title;
    if (isCreated()) setText(title);
}

void PropertySheet::setContextHelpButton(bool shown, bool helpToActivePage) {
    // The button is added in onInitDialog, so this must be set before the window is made. The
    // other flag is read at each help command and can change later.
    m_contextHelp = shown;
    m_helpToActivePage = helpToActivePage;
}

bool PropertySheet::create() {
    m_modeless = true;
    return createModeless();
}

void PropertySheet::sysCommand(int command) {
    if (isCreated()) onSysCommand(command);
}

void PropertySheet::onSysCommand(int command) {
    if (command != kSysContextHelp || !m_helpToActivePage) return;
    if (PropertyPage* p = activePage(); p != nullptr && p->isCreated()) p->routeCommand(kIdHelp);
}

gfx::Rect PropertySheet::pageRect() const {
    const QFrame* frame = m_sheet->frame;
    if (frame == nullptr) return {};
    const QRect r = frame->geometry().adjusted(kPageInset, kPageInset, -kPageInset, -kPageInset);
    // Adds the width to the left edge because QRect::right() is one less than that. A frame at x
    // 10 with width 200 gives 14 to 206.
    return gfx::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

bool PropertySheet::onInitDialog() {
    QWidget* host = widgetOf(this);
    m_sheet->frame = new QFrame(host);
    m_sheet->frame->setFrameShape(QFrame::StyledPanel);
    m_sheet->frame->show();
    m_sheet->tabs = new QTabBar(host);
    m_sheet->tabs->setDrawBase(false);
    m_sheet->tabs->setFocusPolicy(Qt::TabFocus);
    for (const PropertyPage* p : m_pages) m_sheet->tabs->addTab(gfx::qt::toQString(p->title()));
    m_sheet->tabs->show();
    // Connected after the tabs are added, so filling the bar triggers no page switch.
    QObject::connect(m_sheet->tabs, &QTabBar::currentChanged, host, [this](int index) {
        if (m_sheet->switching || index < 0) return;
        if (!showPage(index)) {
            // The page being left refused: the tabs show it again.
            m_sheet->switching = true;
            m_sheet->tabs->setCurrentIndex(m_active);
            m_sheet->switching = false;
        }
    });
    if (m_contextHelp) {
        host->setWindowFlag(Qt::WindowContextHelpButtonHint, true);
        qApp->installEventFilter(new ContextHelpFilter(host, *this));
    }

    // The largest page sets the page area.
    QSize pageSize(0, 0);
    // Sizes come from the templates because the pages have no windows yet.
    for (const PropertyPage* p : m_pages) {
        const gfx::Rect r =
            mapDialogRect(gfx::Rect{0, 0, p->dialogTemplate().width, p->dialogTemplate().height});
        pageSize = pageSize.expandedTo(QSize(r.width(), r.height()));
    }
    const gfx::Rect units = mapDialogRect(gfx::Rect{0, 0, kMargin, kMargin});
    const gfx::Rect button = mapDialogRect(gfx::Rect{0, 0, kButtonWidth, kButtonHeight});
    const int tabHeight = m_sheet->tabs->sizeHint().height();
    const int width = pageSize.width() + 2 * kPageInset + 2 * units.width();
    // layout subtracts these same parts again, so the two must agree. With a page 200 high,
    // margins of 10, tabs of 25 and buttons of 23, the height is 286. layout then puts the buttons
    // at 253 and the frame at 35 with height 208, which is the page plus twice the inset of 4.
    const int height = units.height() + tabHeight + pageSize.height() + 2 * kPageInset + units.height() +
                       button.height() + units.height();

    // The buttons, right-aligned below the pages: OK, Cancel and Apply.
    std::vector<std::pair<int, std::string>> buttons{{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    // Without this button control(kIdApplyNow) is not valid, and layout, updateApplyButton and
    // onCmdMsg all check for that.
    if (!m_noApply) buttons.emplace_back(kIdApplyNow, "&Apply");
    for (const auto& [id, text] : buttons) {
        ControlRow row{id, ControlKind::Button, text};
        row.style = style::kTabStop | (id == IDOK ? style::kDefaultButton : 0u);
        plat::ui::createControl(*this, row, gfx::Rect{0, 0, button.width(), button.height()});
    }
    setDefaultButton(IDOK);
    host->resize(width, height);
    host->setMinimumSize(width, height);
    if (!m_sheet->title.empty()) setText(m_sheet->title);
    // Must come before the start page is shown, because showPage takes the page's place from the
    // frame.
    layout();
    updateApplyButton();
    centerOver(parent());

    // The start page.
    if (m_active < 0 || m_active >= pageCount()) m_active = 0;
    if (pageCount() > 0) {
        const int index = m_active;
        m_active = -1;  // no page is left for the first one
        showPage(index);
        if (m_active < 0) m_active = index;
    }
    Dialog::onInitDialog();
    // The keys start on the page's first field, unless the page chose a control itself.
    if (PropertyPage* p = activePage(); p != nullptr && p->isCreated()) {
        const QWidget* focus = host->focusWidget();
        if (focus == nullptr || !widgetOf(p)->isAncestorOf(focus)) focusFirstField(*p);
    }
    return false;
}

void PropertySheet::layout() {
    QWidget* host = widgetOf(this);
    // A size change can arrive before onInitDialog has made the tabs and the frame.
    if (host == nullptr || m_sheet->tabs == nullptr || m_sheet->frame == nullptr) return;
    const gfx::Rect units = mapDialogRect(gfx::Rect{0, 0, kMargin, kMargin});
    const gfx::Rect button = mapDialogRect(gfx::Rect{0, 0, kButtonWidth, kButtonHeight});
    const int gap = mapDialogRect(gfx::Rect{0, 0, kButtonGap, 0}).width();
    const int width = host->width();
    const int height = host->height();
    const int tabHeight = m_sheet->tabs->sizeHint().height();
    m_sheet->tabs->setGeometry(units.width(), units.height(), width - 2 * units.width(), tabHeight);
    const int buttonTop = height - units.height() - button.height();
    const int frameTop = units.height() + tabHeight;
    m_sheet->frame->setGeometry(units.width(), frameTop, width - 2 * units.width(),
                                std::max(0, buttonTop - units.height() - frameTop));
    // The pages are siblings of the frame, not its children, so the frame has to lie beneath them.
    m_sheet->frame->lower();
    int right = width - units.width();
    // Places the buttons from the right edge leftwards; an absent one is skipped without leaving a
    // hole. With width 328, margin 10, buttons of 80 and a gap of 6, Apply spans 238 to 318,
    // Cancel 152 to 232 and OK 66 to 146.
    for (const int id : {kIdApplyNow, IDCANCEL, IDOK}) {
        Control c = control(id);
        if (!c.isValid()) continue;
        c.move(gfx::Rect{right - button.width(), buttonTop, right, buttonTop + button.height()});
        right -= button.width() + gap;
    }
    const gfx::Rect area = pageRect();
    for (PropertyPage* p : m_pages) {
        if (p->isCreated() && widgetOf(p)->parentWidget() == host) {
            widgetOf(p)->setGeometry(area.left, area.top, area.width(), area.height());
        }
    }
}

void PropertySheet::onSize(int width, int height) {
    Dialog::onSize(width, height);
    layout();
}

bool PropertySheet::makePageWindow(PropertyPage* p) {
    if (p == nullptr) return false;
    // A window already inside this sheet is reused, so its fields keep their contents between
    // switches.
    if (p->isCreated() && widgetOf(p)->parentWidget() == widgetOf(this)) return true;
    p->destroy();  // a window left from an earlier window of the sheet
    // The new window counts as never shown, so the default onSetActive skips its update once.
    p->m_shownOnce = false;
    if (!p->createModeless()) return false;
    // The page is a part of the sheet, placed in the page area and shown while active.
    QWidget* w = widgetOf(p);
    w->setParent(widgetOf(this), Qt::Widget);
    const gfx::Rect area = pageRect();
    w->setGeometry(area.left, area.top, area.width(), area.height());
    w->hide();
    return true;
}

bool PropertySheet::showPage(int index) {
    PropertyPage* target = page(index);
    if (target == nullptr || !isCreated()) return false;
    PropertyPage* current = page(m_active);
    // Asking for the page already on screen succeeds without calling onKillActive or onSetActive.
    if (current == target && current->isCreated() && widgetOf(current)->isVisible()) return true;
    // The old page is asked before anything changes. If it refuses, or the new page does below,
    // m_active stays as it was and the old page is still on screen.
    if (current != nullptr && current != target && current->isCreated() && !current->onKillActive())
        return false;
    if (!makePageWindow(target)) return false;
    const bool accepted = target->onSetActive();
    target->m_shownOnce = true;
    if (!accepted) {
        onPageRefused(target);
        return false;
    }
    bool keysWereOnPage = false;
    if (current != nullptr && current != target && current->isCreated()) {
        // Walks up from the focused widget to see whether it lies in the old page. This must
        // happen before the hide, since hiding a focused widget moves the focus.
        const QWidget* focus = widgetOf(this)->focusWidget();
        for (; focus != nullptr && !keysWereOnPage; focus = focus->parentWidget())
            keysWereOnPage = focus == widgetOf(current);
        widgetOf(current)->hide();
    }
    QWidget* w = widgetOf(target);
    const gfx::Rect area = pageRect();
    w->setGeometry(area.left, area.top, area.width(), area.height());
    w->show();
    w->raise();
    m_active = index;
    // After a tab click the bar already stands on this index; after a call from code it has to
    // follow.
    if (m_sheet->tabs != nullptr && m_sheet->tabs->currentIndex() != index) {
        m_sheet->switching = true;
        m_sheet->tabs->setCurrentIndex(index);
        m_sheet->switching = false;
    }
    onPageShown(keysWereOnPage);
    return true;
}

void PropertySheet::pageChanged(PropertyPage* p, bool changed) {
    if (pageIndex(p) < 0) return;
    p->m_modified = changed;
    updateApplyButton();
}

bool PropertySheet::isApplyEnabled() const {
    const Control apply = control(kIdApplyNow);
    return apply.isValid() && apply.isEnabled();
}

void PropertySheet::updateApplyButton() {
    Control apply = control(kIdApplyNow);
    // Does nothing before the buttons are made or when the sheet has no Apply button.
    if (!apply.isValid()) return;
    apply.enable(
        std::any_of(m_pages.begin(), m_pages.end(), [](const PropertyPage* p) { return p->m_modified; }));
}

bool PropertySheet::apply(bool withOK) {
    PropertyPage* active = activePage();
    // The active page goes first because leaving it runs its updateData(true) by default, and a
    // refusal must stop the apply before other pages act.
    if (active != nullptr && active->isCreated() && !active->onKillActive()) return false;
    // A page may remove pages while it applies: walk a copy, skipping pages that went.
    const std::vector<PropertyPage*> pages = m_pages;
    for (PropertyPage* p : pages) {
        // Pages never opened have no window and are skipped.
        if (pageIndex(p) < 0 || !p->isCreated()) continue;
        // Pages earlier in the list have already applied by then, and all modified flags stay set.
        if (!p->onApply(withOK)) return false;
    }
    // Walks the current list, not the copy, which may hold pages deleted during the apply.
    for (PropertyPage* p : m_pages) p->m_modified = false;
    updateApplyButton();
    if (!withOK) {
        // The active page was left for the apply: it is active again.
        if (PropertyPage* again = activePage(); again != nullptr && again->isCreated()) again->onSetActive();
    }
    return true;
}

void PropertySheet::finish(int result) {
    // A modal sheet ends its run; a modeless one only hides, its window and pages kept.
    endDialog(result);
}

void PropertySheet::onOK() {
    if (apply(true)) finish(IDOK);
}

void PropertySheet::onCancel() {
    PropertyPage* active = activePage();
    // Only the active page is asked, and its refusal keeps the sheet open. Then every page with a
    // window is reset, again from a copy because a page may be removed meanwhile.
    if (active != nullptr && active->isCreated() && !active->onQueryCancel()) return;
    const std::vector<PropertyPage*> pages = m_pages;
    for (PropertyPage* p : pages) {
        if (pageIndex(p) >= 0 && p->isCreated()) p->onReset();
    }
    finish(IDCANCEL);
}

bool PropertySheet::onCmdMsg(CommandMessage& msg) {
    // Order decides who answers: the sheet's own handlers, then Apply, then OK and Cancel through
    // Dialog, and last the active page. A page therefore never receives the sheet's OK or Cancel
    // from here.
    if (handleOwn(msg)) return true;
    if (msg.code == notify::kCommand && msg.id == kIdApplyNow && control(kIdApplyNow).isValid()) {
        // A request for the button's state is left unanswered, as updateApplyButton controls that.
        // A probe is told the command is handled, without applying anything.
        if (msg.update != nullptr) return false;
        if (!msg.probe) apply(false);
        return true;
    }
    if (msg.code == notify::kCommand && (msg.id == IDOK || msg.id == IDCANCEL)) return Dialog::onCmdMsg(msg);
    if (PropertyPage* p = activePage(); p != nullptr && p->isCreated()) return p->onCmdMsg(msg);
    return false;
}

}  // namespace plat::ui
