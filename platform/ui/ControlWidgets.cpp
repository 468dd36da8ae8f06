#include "platform/ui/ControlWidgets.h"

#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>
#include <algorithm>

namespace plat::ui {

UpDownWidget::UpDownWidget(QWidget* parent, bool setBuddyInt) : QWidget(parent), m_setBuddyInt(setBuddyInt) {
    auto* up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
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
    m_pos = std::clamp(m_pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
}

void UpDownWidget::setPos(int pos) {
    m_pos = std::clamp(pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    if (m_buddy && m_setBuddyInt) m_buddy->setText(QString::number(m_pos));
}

void UpDownWidget::step(int delta) {
    // A buddy the user typed into gives the starting number.
    if (m_buddy && m_setBuddyInt) {
        bool ok = false;
        const int typed = m_buddy->text().toInt(&ok);
        if (ok) m_pos = typed;
    }
    const int direction = m_upper >= m_lower ? 1 : -1;
    setPos(m_pos + delta * direction);
    if (onChanged) onChanged();
}

void UpDownWidget::resizeEvent(QResizeEvent*) {
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
}

AnimationWidget::AnimationWidget(QWidget* parent, bool centered) : QLabel(parent) {
    setAlignment(centered ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { advance(); });
}

void AnimationWidget::setFrames(std::vector<QImage> frames, int frameMs) {
    stop();
    m_frames = std::move(frames);
    m_timer.setInterval(std::max(1, frameMs));
    if (!m_frames.empty()) showFrame(0);
}

bool AnimationWidget::play(int from, int to, int repeat) {
    if (m_frames.empty()) return false;
    const int last = static_cast<int>(m_frames.size()) - 1;
    m_from = std::clamp(from, 0, last);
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
    if (m_repeatLeft > 0) --m_repeatLeft;
    if (m_repeatLeft == 0) {
        stop();
        return;
    }
    showFrame(m_from);
}

}  // namespace plat::ui
