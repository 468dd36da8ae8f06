#include "platform/ui/dialogs/FileDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/gfx/QtBridge.h"
#include "platform/sys/KnownFolders.h"
#include "platform/text/CharClass.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/frame/Desktop.h"

namespace plat::ui {

namespace {

using gfx::qt::fromQString;
using gfx::qt::toQString;

// One entry of the system's filter text: what the type list shows and its patterns.
struct FilterEntry {
    std::string text;
    std::string patterns;  // "*.ptx;*.exe"
};

std::vector<FilterEntry> parseFilter(const std::string& filter) {
    std::vector<FilterEntry> entries;
    std::vector<std::string> parts;
    std::string part;
    for (const char c : filter) {
        if (c == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty()) break;  // "||" ends the list
        entries.push_back(FilterEntry{parts[i], parts[i + 1]});
    }
    return entries;
}

// Qt reads a type's patterns from the parentheses at the end of its text; the layer appends
// them there and lets Qt hide them again, so that the list shows the program's text as it is.
QString qtFilterOf(const FilterEntry& entry) {
    QString patterns = toQString(entry.patterns);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    return toQString(entry.text) + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

// The extensions a type names with its plain patterns ("*.ptx;*.exe" gives ptx and exe);
// "*.*" and other wildcards name none.
std::vector<std::string> extensionsOf(const FilterEntry& entry) {
    std::vector<std::string> extensions;
    std::size_t start = 0;
    while (start <= entry.patterns.size()) {
        std::size_t end = entry.patterns.find(';', start);
        if (end == std::string::npos) end = entry.patterns.size();
        std::string pattern = entry.patterns.substr(start, end - start);
        pattern.erase(0, pattern.find_first_not_of(' '));
        pattern.erase(pattern.find_last_not_of(' ') + 1);
        if (pattern.size() > 2 && pattern.compare(0, 2, "*.") == 0 &&
            pattern.find_first_of("*?", 2) == std::string::npos)
            extensions.push_back(pattern.substr(2));
        start = end + 1;
    }
    return extensions;
}

// Tells a file's type and icon from its name alone. The standard provider reads the first bytes
// of every file listed to tell its type, which blocks for ever on a pipe or a device (a folder
// such as /proc, or a user's folder holding a named pipe) and freezes the program.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override {
        return QFileIconProvider::icon(info.isDir() ? QFileIconProvider::Folder : QFileIconProvider::File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QStringLiteral("Folder");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File");
    }
};

// One for every chooser of the process, never deleted: the choosers' models and their gatherer
// threads may ask it until they are gone.
QAbstractFileIconProvider* nameOnlyIcons() {
    static auto* provider = new NameOnlyIconProvider;
    return provider;
}

// The folder each kind of dialog (open or save, with its list of types) was left in last, so
// that the next dialog of that kind starts there.
std::map<std::string, std::string>& lastFolders() {
    static std::map<std::string, std::string> folders;
    return folders;
}

DialogTemplate frameTemplate(bool open) {
    DialogTemplate t;
    t.caption = open ? "Open" : "Save As";
    t.width = 300;
    t.height = 200;
    return t;
}

}  // namespace

// The standard controls: Qt's own dialog (never the desktop's), whose accepting and cancelling
// go through the layer's checks and hooks.
class FileChooser : public QFileDialog {
public:
    FileChooser(FileDialog& owner, QWidget* parent) : QFileDialog(parent, Qt::Widget), m_owner(owner) {
        // A dialog is a window of its own whatever type it is given: the chooser is made a
        // plain part of the file dialog's window again, or it would open as a second window
        // beside an empty one.
        setWindowFlags(Qt::Widget);
        setSizeGripEnabled(false);
        setIconProvider(nameOnlyIcons());
    }
    void accept() override { m_owner.tryAccept(); }
    void reject() override { m_owner.onCancel(); }
    QLineEdit* nameBox() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }
    QComboBox* typeList() const { return findChild<QComboBox*>(QStringLiteral("fileTypeCombo")); }
    QListView* fileView() const { return findChild<QListView*>(QStringLiteral("listView")); }

private:
    FileDialog& m_owner;
};

namespace {

// Places the standard controls above the panel whenever the dialog's size changes.
class PanelLayout : public QObject {
public:
    PanelLayout(QWidget* host, QWidget* chooser, QWidget* panel)
        : QObject(host), m_host(host), m_chooser(chooser), m_panel(panel) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_host && event->type() == QEvent::Resize) place();
        return false;
    }
    void place() {
        const int panelHeight = m_panel != nullptr ? m_panel->height() : 0;
        const int chooserHeight = std::max(m_host->height() - panelHeight, 0);
        if (m_chooser != nullptr) m_chooser->setGeometry(0, 0, m_host->width(), chooserHeight);
        if (m_panel != nullptr) m_panel->move(0, chooserHeight);
    }

private:
    QWidget* m_host;
    QPointer<QWidget> m_chooser;
    QPointer<QWidget> m_panel;
};

// The panel from the program's template: its controls' commands go to the file dialog.
class Panel : public Dialog {
public:
    Panel(int templateId, FileDialog& owner) : Dialog(templateId, &owner), m_owner(owner) {}
    bool onCmdMsg(CommandMessage& msg) override { return m_owner.onCmdMsg(msg); }

protected:
    // A part of the file dialog, placed by its layout.
    bool isResizable() const override { return true; }

private:
    FileDialog& m_owner;
};

}  // namespace

struct FileDialog::Impl {
    bool open = true;
    std::string defaultExt;
    std::string fileName;
    unsigned flags = 0;
    std::vector<FilterEntry> filters;
    QStringList qtFilters;
    std::string title;
    std::string initialDir;
    int filterIndex = 1;
    int templateId = 0;
    std::unique_ptr<Panel> panel;
    FileChooser* chooser = nullptr;
    std::string path;
    std::vector<std::string> paths;
    bool multiSelect = false;
    std::string rememberKey;
    // The typed name as it was when the user began to pick another type: the standard dialog
    // takes whatever follows its last dot for an extension and replaces it.
    std::optional<std::string> nameBeforeTypePick;
};

FileDialog::FileDialog(bool open, const std::string& defaultExt, const std::string& fileName, unsigned flags,
                       const std::string& filter, Window* parent)
    // Without an owner the dialog stands over the program's main window, not at the screen's
    // corner, and the desktop keeps it above that window.
    : Dialog(frameTemplate(open), parent != nullptr ? parent : mainWindow()),
      m_file(std::make_unique<Impl>()) {
    m_file->open = open;
    m_file->defaultExt = defaultExt;
    m_file->fileName = fileName;
    m_file->flags = flags;
    m_file->filters = parseFilter(filter);
    m_file->rememberKey = std::string(open ? "open|" : "save|") + filter;
    for (const FilterEntry& entry : m_file->filters) m_file->qtFilters << qtFilterOf(entry);
}

FileDialog::~FileDialog() {
    // The panel's window is a child of this dialog's: it goes first.
    m_file->panel.reset();
}

void FileDialog::setTitle(const std::string& title) {
    m_file->title = title;
    if (isCreated()) setText(title);
}

void FileDialog::setInitialDir(const std::string& folder) {
    m_file->initialDir = folder;
}

void FileDialog::setDefaultExt(const std::string& extension) {
    m_file->defaultExt = extension;
}

void FileDialog::setFilterIndex(int index) {
    m_file->filterIndex = index;
}

int FileDialog::filterIndex() const {
    return m_file->filterIndex;
}

void FileDialog::setTemplate(int templateId) {
    m_file->templateId = templateId;
}

Dialog* FileDialog::panel() const {
    return m_file->panel.get();
}

std::string FileDialog::pathName() const {
    return m_file->path;
}

std::vector<std::string> FileDialog::pathNames() const {
    return m_file->paths;
}

void FileDialog::setMultiSelect(bool allow) {
    m_file->multiSelect = allow && m_file->open && (m_file->flags & ofn::kAllowMultiSelect) != 0;
    if (m_file->chooser == nullptr) return;
    const QFileDialog::FileMode single =
        (m_file->flags & ofn::kFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile;
    const QFileDialog::FileMode mode = m_file->multiSelect ? QFileDialog::ExistingFiles : single;
    if (m_file->chooser->fileMode() == mode) return;
    // Changing the mode clears the name box: the typed text is kept across the switch.
    QLineEdit* box = m_file->chooser->nameBox();
    const QString typed = box != nullptr ? box->text() : QString();
    m_file->chooser->setFileMode(mode);
    if (box != nullptr && box->text() != typed) {
        const QSignalBlocker quiet(box);
        box->setText(typed);
    }
}

bool FileDialog::isMultiSelect() const {
    return m_file->multiSelect;
}

std::string FileDialog::fileName() const {
    return fromQString(QFileInfo(toQString(m_file->path)).fileName());
}

std::string FileDialog::fileExt() const {
    return fromQString(QFileInfo(toQString(m_file->path)).suffix());
}

std::string FileDialog::typedName() const {
    const QLineEdit* box = m_file->chooser != nullptr ? m_file->chooser->nameBox() : nullptr;
    return box != nullptr ? fromQString(box->text()) : std::string();
}

void FileDialog::setTypedExtension(const std::string& extension) {
    std::string name = typedName();
    if (name.empty() || extension.empty()) return;
    const std::size_t dot = knownExtensionDot(name);
    if (dot != std::string::npos) name.erase(dot);
    setTypedName(name + "." + extension);
}

std::size_t FileDialog::knownExtensionDot(const std::string& name) const {
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string::npos;
    const std::string_view current = std::string_view(name).substr(dot + 1);
    if (current.empty()) return dot;
    for (const FilterEntry& entry : m_file->filters)
        for (const std::string& extension : extensionsOf(entry))
            if (text::equalNoCase(extension, current)) return dot;
    return std::string::npos;
}

void FileDialog::setTypedName(const std::string& name) {
    QLineEdit* box = m_file->chooser != nullptr ? m_file->chooser->nameBox() : nullptr;
    if (box == nullptr) return;
    // Set, not typed: the chooser's completion would select a matching file and write the
    // selection back into the box (a name listed twice, in quotes).
    const QSignalBlocker quiet(box);
    box->setText(toQString(name));
}

std::string FileDialog::folderPath() const {
    if (m_file->chooser == nullptr) return m_file->initialDir;
    return fromQString(m_file->chooser->directory().absolutePath());
}

std::vector<std::string> FileDialog::selectedNames() const {
    std::vector<std::string> names;
    const QListView* view = m_file->chooser != nullptr ? m_file->chooser->fileView() : nullptr;
    if (view == nullptr || view->selectionModel() == nullptr) return names;
    QModelIndexList rows = view->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& row : rows) names.push_back(fromQString(row.data().toString()));
    return names;
}

void FileDialog::deselectName(const std::string& name) {
    QListView* view = m_file->chooser != nullptr ? m_file->chooser->fileView() : nullptr;
    if (view == nullptr || view->selectionModel() == nullptr) return;
    const QString wanted = toQString(name);
    for (const QModelIndex& row : view->selectionModel()->selectedRows()) {
        if (row.data().toString().compare(wanted, Qt::CaseInsensitive) == 0)
            view->selectionModel()->select(row, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
}

void FileDialog::selectFiles(const std::vector<std::string>& names) {
    QListView* view = m_file->chooser != nullptr ? m_file->chooser->fileView() : nullptr;
    auto* model = view != nullptr ? qobject_cast<QFileSystemModel*>(view->model()) : nullptr;
    if (model == nullptr || view->selectionModel() == nullptr) return;
    const QDir folder(m_file->chooser->directory());
    QStringList typed;
    bool first = true;
    for (const std::string& name : names) {
        const QModelIndex index = model->index(folder.absoluteFilePath(toQString(name)));
        if (!index.isValid()) continue;
        view->selectionModel()->select(
            index, (first ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) |
                       QItemSelectionModel::Rows);
        first = false;
        typed << toQString(name);
    }
    // The standard dialog writes the selection into the name box only while the box has no
    // focus; the box shows it in every case, as the quoted list of a multiple selection.
    QLineEdit* box = m_file->chooser->nameBox();
    if (box == nullptr) return;
    QString text;
    if (typed.size() > 1) {
        for (const QString& name : typed)
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1Char('"') + name +
                    QLatin1Char('"');
    } else if (!typed.isEmpty()) {
        text = typed.front();
    }
    if (box->text() != text) box->setText(text);
}

void FileDialog::openFolder(const std::string& folder) {
    if (m_file->chooser == nullptr) return;
    m_file->chooser->setDirectory(toQString(folder));
    Q_EMIT m_file->chooser->directoryEntered(m_file->chooser->directory().absolutePath());
}

void FileDialog::typeName(const std::string& text) {
    QLineEdit* box = m_file->chooser != nullptr ? m_file->chooser->nameBox() : nullptr;
    if (box == nullptr) return;
    box->setFocus(Qt::OtherFocusReason);
    controlFor(box).typeText(text);
}

void FileDialog::pickType(int index) {
    QComboBox* list = m_file->chooser != nullptr ? m_file->chooser->typeList() : nullptr;
    if (list == nullptr || index < 1 || index > list->count()) return;
    // As the user's pick in the open list: the item is pointed at, chosen, then activated,
    // which is what the standard dialog answers.
    Q_EMIT list->highlighted(index - 1);
    list->setCurrentIndex(index - 1);
    Q_EMIT list->activated(index - 1);
    Q_EMIT list->textActivated(list->itemText(index - 1));
}

void FileDialog::accept() {
    if (m_file->chooser == nullptr) return;
    auto* buttons = m_file->chooser->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* button =
        buttons != nullptr ? buttons->button(m_file->open ? QDialogButtonBox::Open : QDialogButtonBox::Save)
                           : nullptr;
    if (button != nullptr && button->isEnabled()) {
        button->click();
    } else {
        tryAccept();
    }
}

void FileDialog::cancel() {
    if (m_file->chooser != nullptr) m_file->chooser->reject();
}

bool FileDialog::onInitDialog() {
    Dialog::onInitDialog();
    QWidget* host = widgetOf(this);
    auto* chooser = new FileChooser(*this, host);
    m_file->chooser = chooser;
    chooser->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
                        QFileDialog::DontConfirmOverwrite);
    chooser->setAcceptMode(m_file->open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    chooser->setFileMode(m_file->open && (m_file->flags & ofn::kFileMustExist) ? QFileDialog::ExistingFile
                                                                               : QFileDialog::AnyFile);
    if (!m_file->qtFilters.isEmpty()) chooser->setNameFilters(m_file->qtFilters);
    const int index = std::clamp(m_file->filterIndex, 1, std::max<int>(1, m_file->qtFilters.size()));
    m_file->filterIndex = m_file->qtFilters.isEmpty() ? 0 : index;
    if (!m_file->qtFilters.isEmpty()) chooser->selectNameFilter(m_file->qtFilters[index - 1]);
    // The initial folder: the one given, else the initial name's, else the one this kind of
    // dialog was left in, else the user's documents folder.
    const QFileInfo initial(toQString(m_file->fileName));
    QString folder = toQString(m_file->initialDir);
    if (folder.isEmpty() && initial.isAbsolute()) folder = initial.absolutePath();
    if (folder.isEmpty()) {
        const auto last = lastFolders().find(m_file->rememberKey);
        if (last != lastFolders().end() && QFileInfo(toQString(last->second)).isDir())
            folder = toQString(last->second);
    }
    if (folder.isEmpty()) {
        folder = toQString(sys::knownFolder(sys::KnownFolder::Documents));
        if (!QFileInfo(folder).isDir()) folder = QDir::homePath();
    }
    chooser->setDirectory(folder);
    if (QLineEdit* box = chooser->nameBox()) {
        box->setText(initial.fileName());
        QObject::connect(box, &QLineEdit::textChanged, host, [this] { onFileNameChange(); });
        QObject::connect(box, &QLineEdit::textEdited, host, [this] { m_file->nameBeforeTypePick.reset(); });
    }
    m_file->multiSelect = m_file->open && (m_file->flags & ofn::kAllowMultiSelect) != 0;
    if (m_file->multiSelect) chooser->setFileMode(QFileDialog::ExistingFiles);
    QObject::connect(chooser, &QFileDialog::directoryEntered, host, [this] { onFolderChange(); });
    if (QComboBox* types = chooser->typeList()) {
        // Both come before the standard dialog's own answer to the pick: a pointed or a newly
        // chosen type.
        const auto keepName = [this] { m_file->nameBeforeTypePick = typedName(); };
        QObject::connect(types, &QComboBox::highlighted, host, keepName);
        QObject::connect(types, &QComboBox::currentIndexChanged, host, keepName);
    }
    QObject::connect(chooser, &QFileDialog::filterSelected, host, [this] {
        const QComboBox* types = m_file->chooser->typeList();
        const int picked = types != nullptr ? types->currentIndex() + 1 : 0;
        // The name as the user left it, then the picked type's extension in place of a known one.
        if (m_file->nameBeforeTypePick) {
            setTypedName(*m_file->nameBeforeTypePick);
            m_file->nameBeforeTypePick.reset();
        }
        if (!m_file->open && picked >= 1 && picked <= static_cast<int>(m_file->filters.size())) {
            const std::vector<std::string> extensions = extensionsOf(m_file->filters[picked - 1]);
            const std::string name = typedName();
            if (!extensions.empty() && knownExtensionDot(name) != std::string::npos)
                setTypedExtension(extensions.front());
        }
        if (picked < 1 || picked == m_file->filterIndex) return;
        m_file->filterIndex = picked;
        onTypeChange(picked);
    });
    QSize size = chooser->sizeHint().expandedTo(QSize(560, 360));
    QWidget* panelWidget = nullptr;
    if (m_file->templateId != 0) {
        m_file->panel = std::make_unique<Panel>(m_file->templateId, *this);
        if (m_file->panel->createModeless()) {
            // The panel is a part of this dialog below the standard controls, not a window of
            // its own.
            panelWidget = widgetOf(m_file->panel.get());
            panelWidget->setParent(host, Qt::Widget);
            panelWidget->show();
            size.setHeight(size.height() + panelWidget->height());
            size.setWidth(std::max(size.width(), panelWidget->width()));
        }
    }
    // The standard controls take what the panel leaves, at every size of the dialog.
    auto* layout = new PanelLayout(host, chooser, panelWidget);
    host->installEventFilter(layout);
    host->resize(size);
    layout->place();
    // Centred over the owner at the size it has now, the panel included.
    centerOver(parent());
    if (!m_file->title.empty()) setText(m_file->title);
    chooser->show();
    if (QLineEdit* box = chooser->nameBox()) box->setFocus(Qt::OtherFocusReason);
    return false;
}

void FileDialog::tryAccept() {
    FileChooser* chooser = m_file->chooser;
    if (chooser == nullptr || chooser->nameBox() == nullptr) return;
    const QString typed = chooser->nameBox()->text().trimmed();
    if (typed.isEmpty()) return;
    m_file->paths.clear();
    if (m_file->multiSelect && typed.contains(QLatin1Char('"'))) {
        acceptSeveral(fromQString(typed));
        return;
    }
    QFileInfo info(QDir(chooser->directory()), typed);
    // A folder typed in the name box is opened, not chosen.
    if (info.isDir()) {
        chooser->setDirectory(info.absoluteFilePath());
        chooser->nameBox()->clear();
        return;
    }
    QString path = info.absoluteFilePath();
    // What follows the last dot is an extension only when it holds no space: a name such as
    // "Deposition of Dr. Smith" has none and gets the default one.
    const QString suffix = info.suffix();
    const bool hasExtension =
        !suffix.isEmpty() && std::none_of(suffix.begin(), suffix.end(), [](QChar c) { return c.isSpace(); });
    if (!hasExtension && !m_file->defaultExt.empty())
        path += QLatin1Char('.') + toQString(m_file->defaultExt);
    info = QFileInfo(path);
    const std::string caption = text();
    // The program names files in Windows-1252: a new file's name with a character outside it
    // would be written with '?' in that place. It is refused, naming those characters.
    if (!m_file->open) {
        const std::string lost = text::charactersOutsideCp1252(path.toStdString());
        if (!lost.empty()) {
            messageBox(fromQString(info.fileName()) + "\nThe name holds characters that cannot be kept: " +
                           lost + ".\nUse other characters.",
                       caption, msgbox::MB_OK | msgbox::MB_ICONWARNING);
            return;
        }
    }
    if ((m_file->flags & ofn::kPathMustExist) && !info.absoluteDir().exists()) {
        messageBox(fromQString(info.absolutePath()) + "\nPath does not exist.\nCheck the path and try again.",
                   caption, msgbox::MB_OK | msgbox::MB_ICONWARNING);
        return;
    }
    if (m_file->open && (m_file->flags & ofn::kFileMustExist) && !info.exists()) {
        messageBox(fromQString(info.fileName()) + "\nFile not found.\nCheck the file name and try again.",
                   caption, msgbox::MB_OK | msgbox::MB_ICONWARNING);
        return;
    }
    if (!m_file->open && (m_file->flags & ofn::kOverwritePrompt) && info.exists()) {
        const int answer =
            messageBox(fromQString(info.fileName()) + " already exists.\nDo you want to replace it?", caption,
                       msgbox::MB_YESNO | msgbox::MB_ICONWARNING);
        if (answer != IDYES) return;
    }
    m_file->path = fromQString(path);
    m_file->paths = {m_file->path};
    if (onFileNameOK()) {
        m_file->path.clear();
        m_file->paths.clear();
        return;
    }
    onClosing();
    lastFolders()[m_file->rememberKey] = fromQString(info.absolutePath());
    endDialog(IDOK);
}

void FileDialog::acceptSeveral(const std::string& typedText) {
    const QString typed = toQString(typedText);
    // "a.ptf" "b.ptf": each quoted name in the folder shown, in the box's order; every one must
    // exist. The text between the quotes that is not blank is a name.
    const QDir folder(m_file->chooser->directory());
    std::vector<std::string> paths;
    for (const QString& part : typed.split(QLatin1Char('"'))) {
        const QString name = part.trimmed();
        if (name.isEmpty()) continue;
        const QFileInfo info(folder, name);
        if (!info.exists()) {
            messageBox(fromQString(info.fileName()) + "\nFile not found.\nCheck the file name and try again.",
                       text(), msgbox::MB_OK | msgbox::MB_ICONWARNING);
            return;
        }
        paths.push_back(fromQString(info.absoluteFilePath()));
    }
    if (paths.empty()) return;
    m_file->path = paths.front();
    m_file->paths = paths;
    if (onFileNameOK()) {
        m_file->path.clear();
        m_file->paths.clear();
        return;
    }
    onClosing();
    lastFolders()[m_file->rememberKey] = fromQString(folder.absolutePath());
    endDialog(IDOK);
}

void FileDialog::onOK() {
    tryAccept();
}

void FileDialog::onCancel() {
    onClosing();
    endDialog(IDCANCEL);
}

void FileDialog::onTypeChange(int) {}
void FileDialog::onFileNameChange() {}
void FileDialog::onFolderChange() {}
bool FileDialog::onFileNameOK() {
    return false;
}
void FileDialog::onClosing() {}

}  // namespace plat::ui
