#include "platform/ui/sheet/WizardSheet.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <vector>

#include "platform/gfx/QtBridge.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/controls/ControlAccess.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/sheet/PropertySheetImpl.h"

namespace plat::ui {

namespace {

// Sizes of the wizard's furniture in dialog units.
constexpr int kMargin = 7;
constexpr int kHeaderHeight = 32;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 4;
constexpr int kPageInset = 4;  // the page frame's inset, in pixels (as the property sheet's)

// The white header: the active page's title in bold and its subtitle indented below it, the
// picture at the right.
class HeaderWidget : public QWidget {
public:
    HeaderWidget(QWidget* parent, WizardSheet& sheet) : QWidget(parent), m_sheet(sheet) {}
    std::optional<gfx::Image> picture;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        int right = width() - 8;
        if (picture) {
            const QImage& image = picture->impl().image;
            const int top = (height() - image.height()) / 2;
            painter.drawImage(right - image.width(), top, image);
            right -= image.width() + 8;
        }
        const auto* page = dynamic_cast<const WizardPage*>(m_sheet.activePage());
        if (page == nullptr) return;
        QFont bold = font();
        bold.setBold(true);
        painter.setPen(Qt::black);
        painter.setFont(bold);
        const int line = QFontMetrics(bold).height();
        painter.drawText(QRect(16, 6, right - 16, line), Qt::AlignLeft | Qt::AlignVCenter,
                         gfx::qt::toQString(page->headerTitle()));
        painter.setFont(font());
        painter.drawText(QRect(32, 8 + line, right - 32, line), Qt::AlignLeft | Qt::AlignVCenter,
                         gfx::qt::toQString(page->headerSubTitle()));
    }

private:
    WizardSheet& m_sheet;
};

// Whether the widget lies inside (or is) the ancestor.
bool within(const QWidget* widget, const QWidget* ancestor) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (widget == ancestor) return true;
    }
    return false;
}

}  // namespace

struct WizardSheet::Impl {
    QPointer<HeaderWidget> header;
    std::optional<gfx::Image> picture;
};

struct WizardSheet::Shown {
    struct Item {
        Control control;
        bool visible = false;
        bool enabled = false;
        std::string text;
    };
    unsigned flags = 0;
    int defaultId = 0;
    std::vector<Item> controls;
    QPointer<QWidget> keys;
};

WizardSheet* WizardPage::wizard() const {
    return dynamic_cast<WizardSheet*>(sheet());
}

WizardSheet::WizardSheet(const std::string& caption, Window* parent)
    : PropertySheet(caption, parent), m_wizard(std::make_unique<Impl>()) {
    setNoApplyButton();
    onMessage(kMsgSetWizButtons, [this](std::uintptr_t, std::intptr_t flags) {
        setWizardButtons(static_cast<unsigned>(flags));
        return std::intptr_t{0};
    });
    onMessage(kMsgSetDefId, [this](std::uintptr_t id, std::intptr_t) {
        setDefaultButton(static_cast<int>(id));
        return std::intptr_t{0};
    });
}

WizardSheet::~WizardSheet() = default;

void WizardSheet::setHeaderBitmap(std::optional<gfx::Image> picture) {
    m_wizard->picture = std::move(picture);
    if (m_wizard->header != nullptr) {
        m_wizard->header->picture = m_wizard->picture;
        m_wizard->header->update();
    }
}

WizardPage* WizardSheet::activeWizardPage() const {
    return dynamic_cast<WizardPage*>(activePage());
}

gfx::Rect WizardSheet::headerRect() const {
    if (m_wizard->header == nullptr) return {};
    const QRect r = m_wizard->header->geometry();
    return gfx::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

bool WizardSheet::onInitDialog() {
    QWidget* host = widgetOf(this);
    m_wizard->header = new HeaderWidget(host, *this);
    m_wizard->header->picture = m_wizard->picture;
    m_wizard->header->show();
    QPointer<QFrame>& frame = SheetAccess::frame(*this);
    frame = new QFrame(host);
    frame->setFrameShape(QFrame::NoFrame);
    frame->show();

    // The largest page sets the page area.
    int pageWidth = 0, pageHeight = 0;
    for (int i = 0; i < pageCount(); ++i) {
        const DialogTemplate& t = page(i)->dialogTemplate();
        const gfx::Rect r = mapDialogRect(gfx::Rect{0, 0, t.width, t.height});
        pageWidth = std::max(pageWidth, r.width());
        pageHeight = std::max(pageHeight, r.height());
    }
    const gfx::Rect units = mapDialogRect(gfx::Rect{0, 0, kMargin, kMargin});
    const gfx::Rect button = mapDialogRect(gfx::Rect{0, 0, kButtonWidth, kButtonHeight});
    const int gap = mapDialogRect(gfx::Rect{0, 0, kButtonGap, 0}).width();
    const int headerHeight = mapDialogRect(gfx::Rect{0, 0, 0, kHeaderHeight}).height();
    const int width = std::max(pageWidth + 2 * units.width() + 2 * kPageInset, 5 * button.width() + 8 * gap);
    const int pageTop = headerHeight + 2 + units.height();
    const int height = pageTop + pageHeight + 2 * kPageInset + units.height() + 2 + units.height() +
                       button.height() + units.height();

    ControlRow line{kIdHeaderLine, ControlKind::Static, ""};
    Control lineControl =
        plat::ui::createControl(*this, line, gfx::Rect{0, headerHeight, width, headerHeight + 2});
    if (auto* label = qobject_cast<QFrame*>(widgetOfControl(lineControl)))
        label->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    // The framework's row, right-aligned: Back and Next touching, Cancel, Help at the far right;
    // Finish in Next's place.
    const int buttonTop = height - units.height() - button.height();
    int right = width - units.width();
    auto place = [&](int id, const char* text, bool visible) {
        ControlRow row{id, ControlKind::Button, text};
        row.style = style::kTabStop | (visible ? 0u : style::kHidden);
        plat::ui::createControl(
            *this, row, gfx::Rect{right - button.width(), buttonTop, right, buttonTop + button.height()});
    };
    place(kIdHelpButton, "&Help", m_hasHelp);
    right -= button.width() + gap;
    place(IDCANCEL, "Cancel", true);
    right -= button.width() + gap;
    place(kIdWizNext, "&Next >", true);
    place(kIdWizFinish, "Finish", false);
    right -= button.width();
    place(kIdWizBack, "< &Back", true);

    host->resize(width, height);
    host->setMinimumSize(width, height);
    m_lastWidth = width;
    m_lastHeight = height;
    m_wizard->header->setGeometry(0, 0, width, headerHeight);
    frame->setGeometry(units.width(), pageTop, width - 2 * units.width(), pageHeight + 2 * kPageInset);
    frame->lower();
    setWizardButtons(m_flags);
    setDefaultButton(kIdWizNext);
    centerOver(parent());

    if (pageCount() > 0) {
        const int start = activeIndex() < 0 ? 0 : activeIndex();
        setActivePage(start);
    }
    Dialog::onInitDialog();
    // The keys start on the page, so that Enter presses the default button and not the button
    // that happens to come first (Cancel).
    focusActivePage();
    return false;
}

void WizardSheet::onPageShown(bool keysWereOnPage) {
    // Keys that were on the page left (Enter pressed Next) go on to the page shown, also when
    // the page itself moved the wizard on, and also when the page hid or closed the control
    // that had them on its way out, which passed them on to the next button (Cancel).
    QWidget* focus = widgetOf(this)->focusWidget();
    if (keysWereOnPage || m_keysLeftWithPage || focus == nullptr || !focus->isVisible()) focusActivePage();
    // Without a caption of its own (or with the one a page gave) the wizard shows the active
    // page's title; a caption the wizard set itself stays.
    PropertyPage* p = activePage();
    if (p == nullptr) return;
    const std::string current = text();
    if (!current.empty() && current != m_pageCaption) return;
    m_pageCaption = p->title();
    setText(m_pageCaption);
}

bool WizardSheet::keysOnActivePage() const {
    const PropertyPage* p = activePage();
    return p != nullptr && p->isCreated() && within(widgetOf(this)->focusWidget(), widgetOf(p));
}

void WizardSheet::focusActivePage() {
    PropertyPage* p = activePage();
    if (p == nullptr || !p->isCreated()) return;
    QWidget* pageWidget = widgetOf(p);
    // A page that chose its control in its set-active keeps it.
    if (within(widgetOf(this)->focusWidget(), pageWidget) && widgetOf(this)->focusWidget() != pageWidget)
        return;
    // A push button of the page (Browse...) is passed over: Enter would press it instead of the
    // default button.
    for (const Control& c : p->children()) {
        QWidget* w = widgetOfControl(c);
        if (w != nullptr && qobject_cast<QPushButton*>(w) == nullptr && (w->focusPolicy() & Qt::TabFocus) &&
            w->isEnabled() && w->isVisibleTo(pageWidget)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    // Nothing else takes keys: the page itself holds them, so that Enter reaches the default
    // button (which may still be waiting for the page to enable it).
    pageWidget->setFocus(Qt::TabFocusReason);
}

void WizardSheet::onSize(int width, int height) {
    Dialog::onSize(width, height);
    layoutWizard(width, height);
}

void WizardSheet::layoutWizard(int width, int height) {
    if (m_wizard->header == nullptr || m_lastWidth == 0) return;
    const int dx = width - m_lastWidth;
    const int dy = height - m_lastHeight;
    m_lastWidth = width;
    m_lastHeight = height;
    if (dx == 0 && dy == 0) return;
    m_wizard->header->resize(width, m_wizard->header->height());
    if (Control line = control(kIdHeaderLine); line.isValid()) {
        const gfx::Rect r = line.rect();
        line.move(gfx::Rect{r.left, r.top, r.right + dx, r.bottom});
    }
    for (const int id : {kIdWizBack, kIdWizNext, kIdWizFinish, IDCANCEL, kIdHelpButton}) {
        Control c = control(id);
        if (!c.isValid()) continue;
        const gfx::Rect r = c.rect();
        c.move(gfx::Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy});
    }
    if (QFrame* frame = SheetAccess::frame(*this)) {
        const QRect r = frame->geometry();
        frame->setGeometry(r.left(), r.top(), std::max(0, r.width() + dx), std::max(0, r.height() + dy));
    }
    const gfx::Rect area = pageRect();
    for (int i = 0; i < pageCount(); ++i) {
        PropertyPage* p = page(i);
        if (p->isCreated() && widgetOf(p)->parentWidget() == widgetOf(this))
            widgetOf(p)->setGeometry(area.left, area.top, area.width(), area.height());
    }
}

void WizardSheet::setWizardButtons(unsigned flags) {
    m_flags = flags;
    if (!isCreated()) return;
    control(kIdWizBack).enable((flags & kWizbBack) != 0);
    const bool finish = (flags & (kWizbFinish | kWizbDisabledFinish)) != 0;
    Control next = control(kIdWizNext);
    Control finishButton = control(kIdWizFinish);
    Control& shown = finish ? finishButton : next;
    Control& hidden = finish ? next : finishButton;
    const bool hadFocus = hidden.hasFocus() || widgetOf(this)->focusWidget() == widgetOfControl(hidden);
    // The button coming into view shows before the other one goes, so that the focus of the one
    // going never falls through to a neighbour such as Cancel.
    next.enable((flags & kWizbNext) != 0);
    finishButton.enable((flags & kWizbFinish) != 0);
    shown.show(true);
    if (hadFocus) {
        if (shown.isEnabled())
            shown.setFocus();
        else
            focusActivePage();
    }
    hidden.show(false);
    // Enter presses whichever of Next and Finish is in view.
    const int byDefault = defaultButton();
    if (byDefault == kIdWizNext || byDefault == kIdWizFinish || !control(byDefault).isValid())
        setDefaultButton(finish ? kIdWizFinish : kIdWizNext);
}

bool WizardSheet::onDialogKey(bool escape) {
    QWidget* focus = widgetOf(this)->focusWidget();
    if (escape || (qobject_cast<QPushButton*>(focus) != nullptr && focus->parentWidget() == widgetOf(this)))
        return Dialog::onDialogKey(escape);
    // Enter presses the default button; a wizard has no OK, so without one of its own buttons
    // as the default it is Next or Finish, whichever is in view (and nothing when disabled).
    int id = defaultButton();
    Control button = control(id);
    if (!button.isValid() || !button.isVisible()) {
        id = control(kIdWizFinish).isVisible() ? kIdWizFinish : kIdWizNext;
        button = control(id);
    }
    if (button.isValid() && button.isVisible() && button.isEnabled()) button.click();
    return true;
}

void WizardSheet::pressButton(int id) {
    Control c = control(id);
    if (!c.isValid() || !c.isVisible() || !c.isEnabled()) return;
    c.click();
}

WizardSheet::Shown WizardSheet::shown() const {
    Shown state;
    state.flags = m_flags;
    state.defaultId = defaultButton();
    for (const Control& c : children()) state.controls.push_back({c, c.isVisible(), c.isEnabled(), c.text()});
    state.keys = widgetOf(this)->focusWidget();
    return state;
}

void WizardSheet::onPageRefused(PropertyPage*) {
    ++m_refusedPages;
}

void WizardSheet::putBack(const Shown& before, WizardPage* stays) {
    setWizardButtons(before.flags);
    // The wizard's own controls: a button the refusing page showed (a view of the file it was to
    // read) or a text it gave one goes again.
    for (const Shown::Item& item : before.controls) {
        Control c = item.control;
        if (!c.isValid()) continue;
        if (c.text() != item.text) c.setText(item.text);
        c.enable(item.enabled);
        c.show(item.visible);
    }
    setDefaultButton(before.defaultId);
    // The refusing page posted its button word; what it posted after the last window event has
    // not arrived yet, and these come after it.
    postMessage(kMsgSetWizButtons, 0, static_cast<std::intptr_t>(before.flags));
    postMessage(kMsgSetDefId, static_cast<std::uintptr_t>(before.defaultId));
    QWidget* keys = before.keys;
    if (keys != nullptr && within(keys, widgetOf(this)) && keys->isVisible() && keys->isEnabled())
        keys->setFocus(Qt::OtherFocusReason);
    else
        focusActivePage();
    stays->onMoveRefused(before.flags);
}

void WizardSheet::go(bool forward) {
    WizardPage* current = activeWizardPage();
    if (current == nullptr) return;
    // What the wizard shows now, for a page that refuses to become active: the wizard then stays
    // on this page and shows it again, as if the button had not been pressed.
    const Shown before = shown();
    const int refusals = m_refusedPages;
    const auto stayedAfterRefusal = [&] {
        return activeWizardPage() == current && m_refusedPages != refusals;
    };
    // The page is asked first and may hide or close the control that has the keys (a view of
    // the file it read); the keys then are still the page's, for the page shown next or, when
    // the page stays, for the page again.
    const bool keysOnPage = keysOnActivePage();
    struct Restore {
        bool& flag;
        bool saved;
        ~Restore() { flag = saved; }
    } restore{m_keysLeftWithPage, m_keysLeftWithPage};
    m_keysLeftWithPage = keysOnPage;
    const int answer = forward ? current->onWizardNext() : current->onWizardBack();
    if (activeWizardPage() != current) return;
    if (answer == -1) {
        // The page stayed by its own answer, or the page it made active refused.
        if (stayedAfterRefusal())
            putBack(before, current);
        else if (keysOnPage && !keysOnActivePage())
            focusActivePage();
        return;
    }
    int target = activeIndex() + (forward ? 1 : -1);
    if (answer != 0) {
        target = -1;
        for (int i = 0; i < pageCount(); ++i) {
            const auto* p = dynamic_cast<const WizardPage*>(page(i));
            if (p != nullptr && p->templateId() == answer) target = i;
        }
    }
    if (target >= 0 && target < pageCount()) setActivePage(target);
    if (stayedAfterRefusal()) putBack(before, current);
    if (m_wizard->header != nullptr) m_wizard->header->update();
}

void WizardSheet::finishWizard() {
    WizardPage* current = activeWizardPage();
    if (current != nullptr && !current->onWizardFinish()) return;
    endDialog(kIdWizFinish);
}

bool WizardSheet::onCmdMsg(CommandMessage& msg) {
    if (handleOwn(msg)) return true;
    if (msg.code == notify::kCommand && msg.update == nullptr &&
        (msg.id == kIdWizBack || msg.id == kIdWizNext || msg.id == kIdWizFinish || msg.id == kIdHelpButton)) {
        if (msg.probe) return true;
        switch (msg.id) {
            case kIdWizBack:
                go(false);
                break;
            case kIdWizNext:
                go(true);
                break;
            case kIdWizFinish:
                finishWizard();
                break;
            default:
                if (PropertyPage* p = activePage(); p != nullptr && p->isCreated()) p->routeCommand(kIdHelp);
                break;
        }
        if (m_wizard->header != nullptr) m_wizard->header->update();
        return true;
    }
    return PropertySheet::onCmdMsg(msg);
}

}  // namespace plat::ui
