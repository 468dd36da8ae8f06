/*
 * Gives a QTextEdit the embedded-object side, context menu and picture insertion of a rich-edit
 * control. setUpRichEdit() hangs a state object on the widget; the RichEdit calls reach the widget
 * through the control's reference and find the state by its object name, so RichEdit adds no data
 * of its own. Calls that need the state answer false, null or an empty menu for a widget that was
 * not set up. A callback has to be registered before insertImage() or the context menu can yield
 * anything.
 */
#include "platform/ui/controls/RichEdit.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>

#include "platform/gfx/QtBridge.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/controls/RichEditImpl.h"

namespace plat::ui {

std::shared_ptr<ObjectStorage> ObjectStorage::createChild(const std::string& name) {
    // Without this check the assignment below would replace the child of that name, and its bytes
    // would drop out of the storage.
    if (m_children.count(name) != 0) return nullptr;
    auto child = std::make_shared<ObjectStorage>(name);
    m_children[name] = child;
    return child;
}

std::shared_ptr<ObjectStorage> ObjectStorage::child(const std::string& name) const {
    const auto it = m_children.find(name);
    return it == m_children.end() ? nullptr : it->second;
}

namespace {

// Walks the fragments of each block. Qt joins neighbouring characters of equal format into one
// fragment and a picture takes one character, so the fragment's length is added rather than 1: the
// same picture twice in a row adds 2.
int countImages(const QTextDocument* document) {
    int count = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat()) count += it.fragment().length();
        }
    }
    return count;
}

// Counts the pictures anew at each call. Owners share this object and may keep it longer than the
// widget lives; the QPointer then reads null and the count is 0.
class OleSide : public RichEditOle {
public:
    explicit OleSide(QTextEdit* edit) : m_edit(edit) {}
    int objectCount() const override { return m_edit ? countImages(m_edit->document()) : 0; }
    void deactivateInPlace() override {}

private:
    QPointer<QTextEdit> m_edit;
};

// The rich-edit state kept on the widget as a child object.
class RichEditState : public QObject {
public:
    // The edit is the QObject parent, so the state is deleted along with the widget.
    explicit RichEditState(QTextEdit* edit) : QObject(edit), ole(std::make_shared<OleSide>(edit)) {
        setObjectName(QStringLiteral("platRichEdit"));
    }
    // Not owned. It must outlive the widget or be removed first with setCallback(nullptr).
    RichEditCallback* callback = nullptr;
    std::shared_ptr<OleSide> ole;
    std::function<void(int)> routeOther;
};

// Takes null and widgets of other kinds too: qobject_cast gives null for both, so callers need to
// test only the result.
RichEditState* stateOf(QWidget* w) {
    auto* edit = qobject_cast<QTextEdit*>(w);
    return edit != nullptr
               ? edit->findChild<RichEditState*>(QStringLiteral("platRichEdit"), Qt::FindDirectChildrenOnly)
               : nullptr;
}

RichEditSelection selectionOf(QTextEdit* edit) {
    RichEditSelection s;
    const QTextCursor cursor = edit->textCursor();
    s.empty = !cursor.hasSelection();
    // A picture fills one character, so a selection from 4 to 5 can be an object, while one from 4
    // to 6 is not reported as one.
    s.objectSelected = cursor.hasSelection() && cursor.selectionEnd() - cursor.selectionStart() == 1 &&
                       cursor.charFormat().isImageFormat();
    s.canPaste = edit->canPaste();
    return s;
}

Menu menuOf(QTextEdit* edit) {
    Menu menu;
    RichEditState* state = stateOf(edit);
    if (state == nullptr || state->callback == nullptr) return menu;
    // A callback that declines may have added items already. They are dropped, because an empty
    // list is what tells the caller to show nothing.
    if (!state->callback->contextMenu(selectionOf(edit), menu)) menu.items.clear();
    return menu;
}

void runCommand(QTextEdit* edit, int id) {
    switch (id) {
        case kRichEditCut:
            edit->cut();
            break;
        case kRichEditCopy:
            edit->copy();
            break;
        case kRichEditPaste:
            edit->paste();
            break;
        default:
            if (RichEditState* state = stateOf(edit); state != nullptr && state->routeOther)
                state->routeOther(id);
            break;
    }
}

}  // namespace

// Meant for one call per widget: a second would add another state and another connection, and the
// menu would open twice.
void setUpRichEdit(QTextEdit* edit, std::function<void(int)> routeOther) {
    auto* state = new RichEditState(edit);
    state->routeOther = std::move(routeOther);
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(edit, &QWidget::customContextMenuRequested, edit, [edit](const QPoint& pos) {
        const Menu menu = menuOf(edit);
        if (menu.items.empty()) return;
        QMenu popup(edit);
        for (const MenuItem& item : menu.items) {
            if (item.separator) {
                popup.addSeparator();
                continue;
            }
            QAction* action = popup.addAction(gfx::qt::toQString(item.text));
            action->setData(item.id);
            action->setEnabled(!item.grayed);
        }
        // exec() returns when the menu closes, with null if nothing was chosen; no command runs
        // then.
        if (QAction* chosen = popup.exec(edit->mapToGlobal(pos))) runCommand(edit, chosen->data().toInt());
    });
}

bool RichEdit::setCallback(RichEditCallback* callback) {
    RichEditState* state = stateOf(m_ref ? m_ref->widget.data() : nullptr);
    if (state == nullptr) return false;
    state->callback = callback;
    return true;
}

std::shared_ptr<RichEditOle> RichEdit::oleInterface() const {
    RichEditState* state = stateOf(m_ref ? m_ref->widget.data() : nullptr);
    return state != nullptr ? state->ole : nullptr;
}

bool RichEdit::insertImage(const gfx::Image& image) {
    auto* edit = qobject_cast<QTextEdit*>(m_ref ? m_ref->widget.data() : nullptr);
    RichEditState* state = stateOf(edit);
    if (state == nullptr || state->callback == nullptr || image.isNull()) return false;
    // The storage is asked for before the document is touched, so a refusal leaves the text as it
    // was.
    const std::shared_ptr<ObjectStorage> storage = state->callback->newStorage();
    if (!storage) return false;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The storage gets the picture as PNG bytes, while the document below gets the image itself.
    image.impl().image.save(&buffer, "PNG");
    storage->data.assign(png.constData(), static_cast<std::size_t>(png.size()));
    // The picture travels with the text as a document resource named after its storage.
    const QUrl url(QStringLiteral("reobj:") + gfx::qt::toQString(storage->name()));
    // The resource and the inserted picture must use the same address, or the text finds nothing
    // to draw. Storage names should differ within a document: a second picture under a used name
    // would take the first one's place.
    edit->document()->addResource(QTextDocument::ImageResource, url, image.impl().image);
    edit->textCursor().insertImage(url.toString());
    return true;
}

int RichEdit::objectCount() const {
    auto* edit = qobject_cast<QTextEdit*>(m_ref ? m_ref->widget.data() : nullptr);
    return edit != nullptr ? countImages(edit->document()) : 0;
}

void RichEdit::setSel(int start, int end) {
    auto* edit = qobject_cast<QTextEdit*>(m_ref ? m_ref->widget.data() : nullptr);
    if (edit == nullptr) return;
    QTextCursor cursor(edit->document());
    // The count includes the closing paragraph mark, so the last position is one less: "abc"
    // counts 4 and ends at 3.
    const int last = static_cast<int>(edit->document()->characterCount()) - 1;
    // Any negative number means the end and larger ones are clamped: (0, -1) selects everything,
    // (-1, -1) puts the caret at the end.
    cursor.setPosition(std::clamp(start < 0 ? last : start, 0, last));
    cursor.setPosition(std::clamp(end < 0 ? last : end, 0, last), QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

RichEditSelection RichEdit::selection() const {
    auto* edit = qobject_cast<QTextEdit*>(m_ref ? m_ref->widget.data() : nullptr);
    return edit != nullptr ? selectionOf(edit) : RichEditSelection{};
}

void RichEdit::cut() {
    runMenuCommand(kRichEditCut);
}
void RichEdit::copy() {
    runMenuCommand(kRichEditCopy);
}
void RichEdit::paste() {
    runMenuCommand(kRichEditPaste);
}

Menu RichEdit::contextMenu() const {
    auto* edit = qobject_cast<QTextEdit*>(m_ref ? m_ref->widget.data() : nullptr);
    return edit != nullptr ? menuOf(edit) : Menu{};
}

void RichEdit::runMenuCommand(int id) {
    if (auto* edit = qobject_cast<QTextEdit*>(m_ref ? m_ref->widget.data() : nullptr)) runCommand(edit, id);
}

}  // namespace plat::ui
