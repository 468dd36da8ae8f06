#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

namespace plat::ui {

// Options of the file dialogs (the system's OFN_ values).
namespace ofn {
constexpr unsigned kOverwritePrompt = 0x2;
constexpr unsigned kHideReadOnly = 0x4;
constexpr unsigned kAllowMultiSelect = 0x200;
constexpr unsigned kPathMustExist = 0x800;
constexpr unsigned kFileMustExist = 0x1000;
}  // namespace ofn

// The open and save dialogs: the standard controls (folders, files, the name box, the type
// list) with, when a template is given, a panel of the program's own controls below them. The
// filter is the system's text "Text (*.txt)|*.txt|All (*.*)|*.*||"; its index counts from 1.
// A class derives to hear type changes, to check the accepted name (and keep the dialog
// open), and to see the dialog closing; the name typed so far is readable and writable
// throughout. It runs as any dialog: doModal(), and a test's driver gets it like any other.
// It is one window, centred over its owner (the main window when none is given) and kept above
// it; without a folder or a full name given it starts where the last dialog of the same kind
// (open or save, with the same types) was left with OK, else in the user's documents folder.
class FileDialog : public Dialog {
public:
    FileDialog(bool open, const std::string& defaultExt, const std::string& fileName, unsigned flags,
               const std::string& filter, Window* parent);
    ~FileDialog() override;

    void setTitle(const std::string& title);
    void setInitialDir(const std::string& folder);
    void setFilterIndex(int index);
    // The extension given to a name typed without one (no dot); a dialog whose types have
    // different extensions sets the picked type's in onTypeChange.
    void setDefaultExt(const std::string& extension);
    // The type chosen (from 1): the one set before the run, then the user's.
    int filterIndex() const;
    // A dialog template whose controls show below the standard ones, as a panel of the dialog;
    // its commands and notices reach this dialog's route.
    void setTemplate(int templateId);
    Dialog* panel() const;

    // After OK: the chosen file's full path (the first one's when several were chosen), its
    // name with extension, and the extension.
    std::string pathName() const;
    // After OK: every chosen file's full path, in the order the name box listed them.
    std::vector<std::string> pathNames() const;
    // With kAllowMultiSelect: whether several files may be chosen, switched at any time while
    // the dialog runs (an open dialog only).
    void setMultiSelect(bool allow);
    bool isMultiSelect() const;
    std::string fileName() const;
    std::string fileExt() const;

    // The text of the name box while the dialog runs.
    std::string typedName() const;
    void setTypedName(const std::string& name);
    // Gives the typed name this extension (no dot), as a dialog does when another type is
    // picked: an extension of one of the dialog's types (any letter case) is replaced; other
    // text after a dot is part of the name ("Deposition of Dr. Smith") and the extension is
    // added to it. An empty name stays empty.
    void setTypedExtension(const std::string& extension);
    // The folder shown while the dialog runs (the initial one before).
    std::string folderPath() const;
    // The names (no folder) of the files selected in the file view while the dialog runs, in
    // the view's order, and taking one out of the selection (any letter case).
    std::vector<std::string> selectedNames() const;
    void deselectName(const std::string& name);

    // What the user does, for tests: types into the name box, picks a type (from 1), presses
    // Save/Open (or Enter), or Cancel.
    void typeName(const std::string& text);
    void pickType(int index);
    // Selects these files of the folder shown in the file view, as a click and Ctrl+clicks.
    void selectFiles(const std::vector<std::string>& names);
    // Opens another folder, as a double click on it.
    void openFolder(const std::string& folder);
    void accept();
    void cancel();

protected:
    // The user picked another type (from 1); filterIndex() tells it already.
    virtual void onTypeChange(int index);
    // The text of the name box changed (typed, or files picked in the list).
    virtual void onFileNameChange();
    // Another folder is shown; folderPath() tells it already.
    virtual void onFolderChange();
    // The name was accepted by the standard checks; true keeps the dialog open.
    virtual bool onFileNameOK();
    // The dialog is closing, with Save/Open or Cancel; the typed name is still there.
    virtual void onClosing();

    bool onInitDialog() override;
    void onOK() override;
    void onCancel() override;
    // The folder list and the name box follow the dialog's size.
    bool isResizable() const override { return true; }

private:
    struct Impl;
    friend class FileChooser;
    void tryAccept();
    // Where the extension of the name begins (its dot) when it is one of the types' or empty;
    // npos when the name has none.
    std::size_t knownExtensionDot(const std::string& name) const;
    // Accepts the quoted names of a multiple selection.
    void acceptSeveral(const std::string& typedText);
    std::unique_ptr<Impl> m_file;
};

}  // namespace plat::ui
