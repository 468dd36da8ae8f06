/*
 * Turns a window's stored data into a drag and reports the single effect that came of it.
 * doDragDrop first rejects drags that cannot start, then takes the mouse capture away, and only
 * then chooses between an installed driver and a real QDrag. Drivers form a stack around one
 * static pointer: each remembers the one it replaced and puts it back when destroyed, so they must
 * be destroyed in reverse order of construction.
 */
#include "platform/ui/dnd/DragSource.h"

#include <QDrag>
#include <QMimeData>
#include <QPointer>

#include "platform/clip/Clipboard.h"
#include "platform/ui/WindowImpl.h"

namespace plat::ui {

namespace {

// Hands out the slot itself by reference, so that a driver's constructor and destructor can assign
// through it.
DragDriver*& installedDragDriver() {
    static DragDriver* driver = nullptr;
    return driver;
}

Qt::DropActions toQtActions(unsigned effects) {
    Qt::DropActions actions;
    if ((effects & dropeffect::kCopy) != 0) actions |= Qt::CopyAction;
    if ((effects & dropeffect::kMove) != 0) actions |= Qt::MoveAction;
    if ((effects & dropeffect::kLink) != 0) actions |= Qt::LinkAction;
    return actions;
}

unsigned effectOf(Qt::DropAction action) {
    switch (action) {
        case Qt::CopyAction:
            return dropeffect::kCopy;
        case Qt::MoveAction:
        case Qt::TargetMoveAction:
            return dropeffect::kMove;
        case Qt::LinkAction:
            return dropeffect::kLink;
        default:
            return dropeffect::kNone;
    }
}

}  // namespace

void DataSource::setData(unsigned format, std::string bytes) {
    // A picture is kept once, as the device-independent bitmap both names stand for.
    m_formats[format == plat::clip::kBitmap ? plat::clip::kDib : format] = std::move(bytes);
}

void DataSource::setText(const std::string& text) {
    setData(plat::clip::kText, text);
}

std::vector<unsigned> DataSource::formats() const {
    std::vector<unsigned> ids;
    for (const auto& entry : m_formats) ids.push_back(entry.first);
    return ids;
}

std::optional<std::string> DataSource::data(unsigned format) const {
    // The lookup folds kBitmap into kDib just as setData does, so either id finds the stored
    // picture.
    const auto it = m_formats.find(format == plat::clip::kBitmap ? plat::clip::kDib : format);
    if (it == m_formats.end()) return std::nullopt;
    return it->second;
}

unsigned DataSource::doDragDrop(Window& source, unsigned allowedEffects) {
    // Unknown bits are dropped first: 9 becomes kCopy, while 8 becomes 0 and is refused by the
    // next line.
    allowedEffects &= dropeffect::kCopy | dropeffect::kMove | dropeffect::kLink;
    if (m_formats.empty() || allowedEffects == 0 || !source.isCreated()) return dropeffect::kNone;
    // The drag takes the mouse: the window that held it hears that it lost it.
    if (Window* holder = Window::capture()) loseCapture(*holder);
    if (DragDriver* driver = installedDragDriver())
        return driver->answer(DragRequest{&source, m_formats, allowedEffects});
    QPointer<QWidget> widget = widgetOf(&source);
    // Qt deletes the QDrag itself once the drag is over, so it lives on the heap and is not
    // deleted here.
    auto* drag = new QDrag(widget);
    drag->setMimeData(toMimeData(m_formats));
    const Qt::DropActions actions = toQtActions(allowedEffects);
    // Copy is preferred over move and move over link: an allowed 6 (kMove | kLink) gives
    // MoveAction. The last branch needs no test, as the mask above left at least one of the three
    // bits.
    const Qt::DropAction preferred = (allowedEffects & dropeffect::kCopy) != 0   ? Qt::CopyAction
                                     : (allowedEffects & dropeffect::kMove) != 0 ? Qt::MoveAction
                                                                                 : Qt::LinkAction;
    return effectOf(drag->exec(actions, preferred));
}

DragDriver::DragDriver() : m_previous(installedDragDriver()) {
    installedDragDriver() = this;
}

DragDriver::~DragDriver() {
    installedDragDriver() = m_previous;
}

unsigned DragDriver::answer(const DragRequest& drag) {
    // Recorded before any answer is looked up, so a drag with nothing queued still shows in
    // drags().
    m_drags.push_back(drag);
    if (m_answers.empty()) return dropeffect::kNone;
    const unsigned effect = m_answers.front();
    // The answer is used up even when the check below turns it into kNone.
    m_answers.erase(m_answers.begin());
    // One effect, and one the source offered.
    const bool single =
        effect == dropeffect::kCopy || effect == dropeffect::kMove || effect == dropeffect::kLink;
    return single && (drag.allowedEffects & effect) != 0 ? effect : dropeffect::kNone;
}

}  // namespace plat::ui
