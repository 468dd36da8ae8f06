#pragma once
// For the window layer's .cpp files only: widgets for the controls Qt has no twin for.
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

class QLineEdit;

namespace plat::ui {

// Two arrow buttons that step a number within a range; with a buddy edit it writes the number
// there. Stepping "up" moves toward the upper bound, which may be below the lower one.
class UpDownWidget : public QWidget {
public:
    UpDownWidget(QWidget* parent, bool setBuddyInt);
    void setRange(int lower, int upper);
    void setPos(int pos);
    // With a buddy that shows the number, the buddy's text is the position (clamped to the
    // range) as soon as it holds a number, as the system's control reads it.
    int pos() const;
    void step(int delta);
    void setBuddy(QLineEdit* buddy) { m_buddy = buddy; }
    std::function<void()> onChanged;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_up;
    QWidget* m_down;
    QPointer<QLineEdit> m_buddy;
    bool m_setBuddyInt;
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
};

// Shows the frames of an animation resource in a loop.
class AnimationWidget : public QLabel {
public:
    AnimationWidget(QWidget* parent, bool centered);
    void setFrames(std::vector<QImage> frames, int frameMs);
    bool hasFrames() const { return !m_frames.empty(); }
    bool play(int from, int to, int repeat);
    void stop();
    bool isPlaying() const { return m_timer.isActive(); }
    int currentFrame() const { return m_current; }

private:
    void showFrame(int index);
    void advance();
    std::vector<QImage> m_frames;
    QTimer m_timer;
    int m_from = 0;
    int m_to = 0;
    int m_repeatLeft = -1;
    int m_current = 0;
};

// A static text as the system draws it: "&x" underlines x and "&&" shows "&" (unless the
// static has the no-prefix style), and the mnemonic's key gives the focus to the next control
// after the static that takes the focus. The text with its prefixes is the "platText" property.
class StaticWidget : public QLabel {
public:
    StaticWidget(QWidget* parent, bool noPrefix);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString rawText() const;
    void focusNextControl();
    bool m_noPrefix;
    int m_shortcut = 0;
};

// A group box as the system draws it: an etched frame whose top line runs through the middle
// of the title.
class GroupBoxWidget : public QGroupBox {
public:
    explicit GroupBoxWidget(QWidget* parent) : QGroupBox(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace plat::ui
