#include "platform/ui/ControlWidgets.h"

#include <QEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QShortcutEvent>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace plat::ui {

UpDownWidget::UpDownWidget(QWidget* parent, bool setBuddyInt) : QWidget(parent), m_setBuddyInt(setBuddyInt) {
    auto* up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    // Holding an arrow emits clicked repeatedly, so each repeat runs a whole step() with its
    // onChanged.
    up->setAutoRepeat(true);
    auto* down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    down->setAutoRepeat(true);
    QObject::connect(up, &QToolButton::clicked, this, [this] { step(1); });
    QObject::connect(down, &QToolButton::clicked, this, [this] { step(-1); });
    m_up = up;
    m_down = down;
}

void UpDownWidget::setRange(int lower, int upper) {
    // The buddy keeps its text until the position changes.
    m_lower = lower;
    m_upper = upper;
    // The bounds may be reversed, while std::clamp needs its low bound first, hence the min and
    // max.
    m_pos = std::clamp(m_pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
}

void UpDownWidget::setPos(int pos) {
    m_pos = std::clamp(pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    if (m_buddy && m_setBuddyInt) m_buddy->setText(QString::number(m_pos));
}

int UpDownWidget::pos() const {
    if (m_buddy && m_setBuddyInt) {
        bool ok = false;
        const int typed = m_buddy->text().toInt(&ok);
        // With a range of 0 to 100, a typed 250 reads as 100; neither the edit's text nor m_pos
        // changes here.
        if (ok) return std::clamp(typed, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    }
    return m_pos;
}

void UpDownWidget::step(int delta) {
    // A buddy the user typed into gives the starting number.
    if (m_buddy && m_setBuddyInt) {
        bool ok = false;
        const int typed = m_buddy->text().toInt(&ok);
        if (ok) m_pos = typed;
    }
    // With lower 10 and upper 0 the direction is -1, so an up step takes 5 to 4, toward the upper
    // bound.
    const int direction = m_upper >= m_lower ? 1 : -1;
    setPos(m_pos + delta * direction);
    // Runs after every step, even when clamping at a bound left the position as it was.
    if (onChanged) onChanged();
}

void UpDownWidget::resizeEvent(QResizeEvent*) {
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    // The lower arrow takes the odd pixel: a height of 21 gives 10 and 11.
    m_down->setGeometry(0, half, width(), height() - half);
}

AnimationWidget::AnimationWidget(QWidget* parent, bool centered) : QLabel(parent) {
    setAlignment(centered ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { advance(); });
}

void AnimationWidget::setFrames(std::vector<QImage> frames, int frameMs) {
    stop();
    m_frames = std::move(frames);
    // An interval of 0 would make the timer fire on every pass of the event loop.
    m_timer.setInterval(std::max(1, frameMs));
    if (!m_frames.empty()) showFrame(0);
}

bool AnimationWidget::play(int from, int to, int repeat) {
    if (m_frames.empty()) return false;
    const int last = static_cast<int>(m_frames.size()) - 1;
    m_from = std::clamp(from, 0, last);
    // The end never lies before the start: with 10 frames, from 6 to 3 plays frame 6 alone.
    m_to = to < 0 ? last : std::clamp(to, m_from, last);
    m_repeatLeft = repeat;
    showFrame(m_from);
    m_timer.start();
    return true;
}

void AnimationWidget::stop() {
    m_timer.stop();
}

void AnimationWidget::showFrame(int index) {
    m_current = index;
    setPixmap(QPixmap::fromImage(m_frames[static_cast<std::size_t>(index)]));
}

void AnimationWidget::advance() {
    if (m_current < m_to) {
        showFrame(m_current + 1);
        return;
    }
    // Counts down once per finished pass. A repeat of 2 plays two passes, 0 and 1 both play one,
    // and a negative count is never reduced, so it loops until stop().
    if (m_repeatLeft > 0) --m_repeatLeft;
    if (m_repeatLeft == 0) {
        stop();
        return;
    }
    showFrame(m_from);
}

StaticWidget::StaticWidget(QWidget* parent, bool noPrefix) : QLabel(parent), m_noPrefix(noPrefix) {}

QString StaticWidget::rawText() const {
    const QVariant raw = property("platText");
    return raw.isValid() ? raw.toString() : text();
}

bool StaticWidget::event(QEvent* event) {
    // Qt sends this event after the new value is stored, so rawText() already returns the new
    // text. The old shortcut is released first, or its key would still move the focus.
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "platText") {
        if (m_shortcut != 0) releaseShortcut(m_shortcut);
        m_shortcut = 0;
        const QKeySequence mnemonic = m_noPrefix ? QKeySequence() : QKeySequence::mnemonic(rawText());
        if (!mnemonic.isEmpty()) m_shortcut = grabShortcut(mnemonic, Qt::WindowShortcut);
    } else if (event->type() == QEvent::Shortcut &&
               static_cast<QShortcutEvent*>(event)->shortcutId() == m_shortcut) {
        focusNextControl();
        return true;
    }
    return QLabel::event(event);
}

void StaticWidget::focusNextControl() {
    QWidget* parent = parentWidget();
    if (parent == nullptr) return;
    bool after = false;
    for (QObject* child : parent->children()) {
        if (child == this) {
            after = true;
            continue;
        }
        auto* widget = qobject_cast<QWidget*>(child);
        // Children are in sibling order, and only those after this static count; the search
        // doesn't wrap round to the start.
        if (!after || widget == nullptr || widget->isWindow()) continue;
        if (widget->isEnabled() && widget->isVisibleTo(parent) && (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

void StaticWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    int flags = static_cast<int>(alignment());
    if (wordWrap()) flags |= Qt::TextWordWrap;
    flags |= m_noPrefix ? 0 : Qt::TextShowMnemonic;
    // Draws the raw text because the label's own text may have lost its '&' marks, and with them
    // the place of the underline.
    style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), rawText(),
                          foregroundRole());
}

void GroupBoxWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics fm(font());
    const int lineY = fm.height() / 2;
    const QRect frame(0, lineY, width() - 1, height() - lineY - 1);
    // The etched line: a shadow line with a highlight line just inside and below it.
    painter.setPen(palette().color(QPalette::Dark));
    // drawRect covers one pixel more than the given width and height, so the dark and light
    // rectangles together just fill the frame.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));
    const QString caption = title();
    if (caption.isEmpty()) return;
    // The title clears the line behind it, with a little room on either side.
    const int left = fm.averageCharWidth();
    QString shown = caption;
    shown.remove(QLatin1Char('&'));
    // The 4 extra pixels leave 2 on the left, by the shift below, and 2 on the right.
    const QRect textRect(left, 0, fm.horizontalAdvance(shown) + 4, fm.height());
    painter.fillRect(textRect, palette().color(backgroundRole()));
    style()->drawItemText(&painter, textRect.adjusted(2, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, palette(), isEnabled(),
                          caption, QPalette::WindowText);
}

}  // namespace plat::ui
