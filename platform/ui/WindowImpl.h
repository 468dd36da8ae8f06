#pragma once
// For the window layer's .cpp files only: the Qt side of Window and Control.
#include <QPointer>
#include <QWidget>
#include <map>
#include <string>

#include "platform/gfx/Font.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"

namespace plat::ui {

// The Qt widget that stands for one Window: it hands painting, timers, closing, resizing and
// dialog keys to its owner. The owner pointer is cleared when the Window goes first.
class HostWidget : public QWidget {
public:
    HostWidget(Window* owner, QWidget* parent, Qt::WindowFlags flags);
    Window* owner = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

struct Window::Impl {
    QPointer<HostWidget> widget;
    WindowKind kind = WindowKind::Child;
    std::map<int, int> timers;  // the window's timer id -> Qt's timer id
    int userTimerFor(int qtId) const;
};

// Calls the protected handlers of a Window for its host widget.
struct HostAccess {
    static void paint(Window& w, gfx::DC& dc) { w.onPaint(dc); }
    static void timer(Window& w, int id) { w.onTimer(id); }
    static void close(Window& w) { w.onClose(); }
    static void size(Window& w, int cx, int cy) { w.onSize(cx, cy); }
    static bool dialogKey(Window& w, bool escape) { return w.onDialogKey(escape); }
};

struct Control::Ref {
    QPointer<QWidget> widget;
};

// The widget of a Window, or null when it is not created.
QWidget* widgetOf(const Window* window);

// Makes a handle for a control widget, and marks a widget as a control with its id.
Control controlFor(QWidget* widget);
void markControl(QWidget* widget, int id, ControlKind kind);

// Font descriptions kept on widgets, so that font() answers what setFont() was given.
void applyFont(QWidget* widget, const gfx::FontSpec& font);
gfx::FontSpec fontOf(const QWidget* widget);

}  // namespace plat::ui
