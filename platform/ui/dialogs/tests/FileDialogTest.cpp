#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/sys/KnownFolders.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/frame/Desktop.h"
#include "tools/testsupport/TestEnvironment.h"

namespace ui = plat::ui;
using ui::ControlKind;

namespace {

const char* kFilter =
    "Scrivex File(*.ptx)|*.ptx|Text File (*.txt)|*.txt|Rich Text File(*.rtf)|*.rtf|Portable Transcript "
    "Format (*.ptf)|*.ptf||";

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        folder = std::string(std::getenv("TMPDIR")) + "/files";
        std::filesystem::create_directories(folder);
    }
    std::string folder;
};

// A save dialog of the transcript's kind: a panel below the standard controls, the name
// following the type, and a name check that refuses once.
class SaveTranscriptDialog : public ui::FileDialog {
public:
    SaveTranscriptDialog(int format, const std::string& name)
        : ui::FileDialog(false, "ptx", name, ui::ofn::kOverwritePrompt | ui::ofn::kPathMustExist, kFilter,
                         nullptr) {
        setFilterIndex(format);
        setTemplate(1540);
        onCommand(6841, [this] { ++doubleSpacedClicks; });
    }
    std::vector<int> typeChanges;
    int refusals = 1;
    int checks = 0;
    std::string closingName;
    int doubleSpacedClicks = 0;

protected:
    void onTypeChange(int index) override {
        typeChanges.push_back(index);
        // The name follows the type: its extension becomes the type's.
        const std::string extensions[] = {"ptx", "txt", "rtf", "ptf"};
        std::string name = typedName();
        const std::size_t dot = name.rfind('.');
        setTypedName(name.substr(0, dot == std::string::npos ? name.size() : dot + 1) +
                     extensions[index - 1]);
    }
    bool onFileNameOK() override {
        ++checks;
        return refusals-- > 0;
    }
    void onClosing() override { closingName = typedName(); }
};

void registerPanel() {
    ui::DialogTemplate panel;
    panel.width = 200;
    panel.height = 40;
    panel.controls = {{6892, ControlKind::Static, "Tr&anscript style:", 5, 5, 60, 8, 0},
                      {6826, ControlKind::ComboBox, "", 70, 3, 120, 60, ui::style::kComboDropDownList},
                      {6841, ControlKind::CheckBox, "Double spa&ced", 5, 20, 80, 10, 0}};
    ui::res::addDialog(1540, panel);
}

}  // namespace

TEST_F(FileDialogTest, SaveDialogWithAPanelFollowsTheTypeAndTheNameCheckKeepsItOpenOnce) {
    registerPanel();
    ui::TestDriver driver;
    SaveTranscriptDialog dlg(2, folder + "/Smith.txt");
    dlg.setTitle("Save As ASCII");
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& save = dynamic_cast<SaveTranscriptDialog&>(d);
        EXPECT_EQ(save.text(), "Save As ASCII");
        EXPECT_EQ(save.filterIndex(), 2);
        EXPECT_EQ(save.typedName(), "Smith.txt");
        // The panel's controls are the dialog's, below the standard ones.
        ui::Dialog* panel = save.panel();
        EXPECT_NE(panel, nullptr);
        EXPECT_EQ(panel->control(6892).text(), "Tr&anscript style:");
        panel->control(6841).click();
        EXPECT_EQ(save.doubleSpacedClicks, 1);
        EXPECT_GT(panel->windowRect().top, save.windowRect().top + 200);

        save.pickType(3);
        EXPECT_EQ(save.typeChanges, std::vector<int>{3});
        EXPECT_EQ(save.typedName(), "Smith.rtf");
        EXPECT_EQ(save.filterIndex(), 3);
        save.accept();  // refused once by the name check
        EXPECT_FALSE(save.isEnded());
        save.accept();
        EXPECT_TRUE(save.isEnded());
        return -1;
    });
    EXPECT_EQ(dlg.doModal(), ui::IDOK);
    EXPECT_EQ(dlg.checks, 2);
    EXPECT_EQ(dlg.pathName(), folder + "/Smith.rtf");
    EXPECT_EQ(dlg.fileName(), "Smith.rtf");
    EXPECT_EQ(dlg.fileExt(), "rtf");
    EXPECT_EQ(dlg.filterIndex(), 3);
    EXPECT_EQ(dlg.closingName, "Smith.rtf");
}

TEST_F(FileDialogTest, StandardChecksAskBeforeAcceptingAName) {
    std::ofstream(folder + "/exists.ptx") << "x";
    ui::TestDriver driver;
    // Save over an existing file: the prompt, "No" keeps the dialog open, "Yes" takes the file;
    // a name without an extension gets the default one.
    driver.onNextDialog([](ui::Dialog& d) {
        auto& save = dynamic_cast<ui::FileDialog&>(d);
        save.setTypedName("");
        save.typeName("exists");
        save.accept();
        EXPECT_FALSE(save.isEnded());
        save.accept();
        return -1;
    });
    driver.answerNextMessageBox(ui::IDNO);
    driver.answerNextMessageBox(ui::IDYES);
    ui::FileDialog save(false, "ptx", "", ui::ofn::kOverwritePrompt, kFilter, nullptr);
    save.setInitialDir(folder);
    EXPECT_EQ(save.doModal(), ui::IDOK);
    EXPECT_EQ(save.pathName(), folder + "/exists.ptx");
    ASSERT_EQ(driver.messageBoxes().size(), 2u);
    EXPECT_EQ(driver.messageBoxes()[0].text, "exists.ptx already exists.\nDo you want to replace it?");

    // A full name of an existing file set into the box is taken as it is.
    driver.onNextDialog([this](ui::Dialog& d) {
        auto& save = dynamic_cast<ui::FileDialog&>(d);
        save.setTypedName(folder + "/exists.ptx");
        EXPECT_EQ(save.typedName(), folder + "/exists.ptx");
        save.accept();
        return -1;
    });
    driver.answerNextMessageBox(ui::IDYES);
    ui::FileDialog again(false, "ptx", "", ui::ofn::kOverwritePrompt, kFilter, nullptr);
    EXPECT_EQ(again.doModal(), ui::IDOK);
    EXPECT_EQ(again.pathName(), folder + "/exists.ptx");

    // Open with must-exist: a missing file is refused with the system's message; Cancel ends it.
    driver.onNextDialog([this](ui::Dialog& d) {
        auto& open = dynamic_cast<ui::FileDialog&>(d);
        open.setTypedName(folder + "/missing.ptx");
        open.accept();
        EXPECT_FALSE(open.isEnded());
        open.cancel();
        return -1;
    });
    ui::FileDialog open(true, "", "", ui::ofn::kFileMustExist | ui::ofn::kPathMustExist, kFilter, nullptr);
    EXPECT_EQ(open.doModal(), ui::IDCANCEL);
    EXPECT_EQ(open.pathName(), "");
    ASSERT_EQ(driver.messageBoxes().size(), 4u);
    EXPECT_EQ(driver.messageBoxes()[3].text,
              "missing.ptx\nFile not found.\nCheck the file name and try again.");

    // A folder that does not exist, with path-must-exist.
    driver.onNextDialog([this](ui::Dialog& d) {
        auto& save = dynamic_cast<ui::FileDialog&>(d);
        save.setTypedName(folder + "/nowhere/a.ptx");
        save.accept();
        EXPECT_FALSE(save.isEnded());
        return ui::IDCANCEL;
    });
    ui::FileDialog nowhere(false, "ptx", "", ui::ofn::kPathMustExist, kFilter, nullptr);
    EXPECT_EQ(nowhere.doModal(), ui::IDCANCEL);
    ASSERT_EQ(driver.messageBoxes().size(), 5u);
    EXPECT_EQ(driver.messageBoxes()[4].text,
              folder + "/nowhere\nPath does not exist.\nCheck the path and try again.");
}

// A new file's name is the name typed: accented letters and curly quotes are kept; a name with
// characters the program's names cannot hold (Greek, CJK) is refused with a message naming
// them, not written with '?' in their place.
TEST_F(FileDialogTest, ASaveNameKeepsEveryCharacterOrIsRefusedNamingThoseItCannotKeep) {
    ui::TestDriver driver;
    const auto typeInTheBox = [](ui::FileDialog& save, const char* utf8) {
        auto* box = ui::widgetOf(&save)->findChild<QFileDialog*>()->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(box, nullptr);
        box->setText(QString::fromUtf8(utf8));
    };
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& save = dynamic_cast<ui::FileDialog&>(d);
        typeInTheBox(save, "Pr\xC3\xA9sentation \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1.pptx");
        save.accept();
        EXPECT_FALSE(save.isEnded());
        typeInTheBox(save, "\xE8\xAD\x89\xE4\xBA\xBA");
        save.accept();
        EXPECT_FALSE(save.isEnded());
        typeInTheBox(save, "Pr\xC3\xA9sentation \xE2\x80\x9CVesey\xE2\x80\x9D.pptx");
        save.accept();
        return -1;
    });
    ui::FileDialog save(false, "pptx", "", ui::ofn::kOverwritePrompt, "PowerPoint File (*.pptx)|*.pptx||",
                        nullptr);
    save.setInitialDir(folder);
    EXPECT_EQ(save.doModal(), ui::IDOK);
    EXPECT_EQ(save.pathName(), folder + "/Pr\xE9sentation \x93Vesey\x94.pptx");
    ASSERT_EQ(driver.messageBoxes().size(), 2u);
    EXPECT_EQ(driver.messageBoxes()[0].text,
              "Pr\xE9sentation ?????.pptx\nThe name holds characters that cannot be kept: U+03A9, U+03BC, "
              "U+03AD, U+03B3, U+03B1.\nUse other characters.");
    EXPECT_EQ(
        driver.messageBoxes()[1].text,
        "??.pptx\nThe name holds characters that cannot be kept: U+8B49, U+4EBA.\nUse other characters.");
}

// A name typed without an extension gets the default one that the type change set; a dot
// inside the name ("Dr. Smith") does not make what follows it an extension.
TEST_F(FileDialogTest, ABareNameGetsTheDefaultExtensionSetForThePickedType) {
    class TypedDialog : public ui::FileDialog {
    public:
        TypedDialog() : FileDialog(false, "ptx", "Smith", ui::ofn::kPathMustExist, kFilter, nullptr) {}

    protected:
        void onTypeChange(int index) override {
            const char* extensions[] = {"ptx", "txt", "rtf", "ptf"};
            setDefaultExt(extensions[index - 1]);
        }
    };
    const struct {
        int type;
        const char* typed;
        const char* saved;
    } cases[] = {{1, "Smith", "Smith.ptx"},
                 {3, "Smith", "Smith.rtf"},
                 {2, "Deposition of Dr. Smith", "Deposition of Dr. Smith.txt"},
                 {3, "Smith.v2", "Smith.v2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ui::TestDriver driver;
        driver.onNextDialog([&](ui::Dialog& dialog) {
            auto& file = dynamic_cast<ui::FileDialog&>(dialog);
            if (c.type != 1) file.pickType(c.type);
            file.setTypedName(folder + "/" + c.typed);
            file.accept();
            return ui::IDCANCEL;
        });
        TypedDialog dialog;
        ASSERT_EQ(dialog.doModal(), ui::IDOK);
        EXPECT_EQ(dialog.pathName(), folder + "/" + c.saved);
    }
}

// Picking another type gives the typed name that type's extension: only an extension of one of
// the dialog's types is replaced; a dot inside the name keeps what follows it. A dialog that sets
// the extension itself on the type change also gives it to a bare name; one that does not
// leaves a bare name for the default extension at Save.
TEST_F(FileDialogTest, PickingATypeReplacesOnlyAKnownExtension) {
    class TypedDialog : public ui::FileDialog {
    public:
        explicit TypedDialog(bool setsExtension)
            : FileDialog(false, "ptx", "", ui::ofn::kPathMustExist, kFilter, nullptr),
              m_setsExtension(setsExtension) {}

    protected:
        void onTypeChange(int index) override {
            const char* extensions[] = {"ptx", "txt", "rtf", "ptf"};
            if (m_setsExtension) setTypedExtension(extensions[index - 1]);
        }

    private:
        bool m_setsExtension;
    };
    const struct {
        const char* typed;
        const char* shown;      // by a dialog that sets the extension on the type change
        const char* shownBare;  // by one that leaves it to the layer
    } cases[] = {{"Smith", "Smith.rtf", "Smith"},
                 {"Smith.ptx", "Smith.rtf", "Smith.rtf"},
                 {"Smith.TXT", "Smith.rtf", "Smith.rtf"},
                 {"Smith.", "Smith.rtf", "Smith.rtf"},
                 {"Deposition of Dr. Smith", "Deposition of Dr. Smith.rtf", "Deposition of Dr. Smith"},
                 {"Smith.v2", "Smith.v2.rtf", "Smith.v2"},
                 {"Smith.ptx.bak", "Smith.ptx.bak.rtf", "Smith.ptx.bak"},
                 {"", "", ""}};
    for (bool setsExtension : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (setsExtension ? " (sets)" : " (bare)"));
            // Picked once, then the same type picked again: the name does not change again.
            for (int picks : {1, 2}) {
                ui::TestDriver driver;
                std::string shown;
                driver.onNextDialog([&](ui::Dialog& dialog) {
                    auto& file = dynamic_cast<ui::FileDialog&>(dialog);
                    file.setTypedName(c.typed);
                    for (int i = 0; i < picks; ++i) file.pickType(3);
                    shown = file.typedName();
                    return ui::IDCANCEL;
                });
                TypedDialog dialog(setsExtension);
                dialog.doModal();
                EXPECT_EQ(shown, setsExtension ? c.shown : c.shownBare) << picks << " picks";
            }
        }
    }
}

// The chooser and the panel are parts of the dialog's one window; the window stands centred over
// its owner (the main window when none is given) and the desktop keeps it above that window.
TEST_F(FileDialogTest, IsOneWindowCentredOverItsOwnerWithThePanelBelowTheChooser) {
    registerPanel();
    ui::Window mainWindow;
    ASSERT_TRUE(mainWindow.create(ui::WindowKind::TopLevel, plat::gfx::Rect{200, 150, 1200, 850}, "Main"));
    mainWindow.show();
    ui::setMainWindow(&mainWindow);
    // A pane inside the main window, off its centre, as the navigation tree is.
    ui::Window pane(&mainWindow);
    ASSERT_TRUE(pane.create(ui::WindowKind::Child, plat::gfx::Rect{0, 0, 200, 700}));
    pane.show();
    enum Owner { kMain, kPane, kNone };
    for (const Owner ownerKind : {kMain, kPane, kNone}) {
        SCOPED_TRACE(ownerKind == kMain ? "owner given" : ownerKind == kPane ? "a pane given" : "no owner");
        ui::TestDriver driver;
        bool checked = false;
        driver.onNextDialog([&](ui::Dialog& d) {
            auto& save = dynamic_cast<ui::FileDialog&>(d);
            QWidget* host = widgetOf(&save);
            auto* chooser = host->findChild<QFileDialog*>();
            if (chooser == nullptr || save.panel() == nullptr || host->windowHandle() == nullptr) {
                ADD_FAILURE() << "the chooser, the panel and the window are there";
                return ui::IDCANCEL;
            }
            EXPECT_FALSE(chooser->isWindow());
            EXPECT_TRUE(chooser->isVisible());
            EXPECT_EQ(chooser->window(), host);
            EXPECT_EQ(widgetOf(save.panel())->window(), host);
            // Below the standard controls, inside the window.
            EXPECT_GE(widgetOf(save.panel())->y(), chooser->geometry().bottom());
            EXPECT_LE(widgetOf(save.panel())->geometry().bottom(), host->height());
            // No other window of the program shows but the owner and this one.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->isVisible()) continue;
                EXPECT_TRUE(top == host || top == widgetOf(&mainWindow)) << top->metaObject()->className();
            }
            EXPECT_EQ(host->windowHandle()->transientParent(), widgetOf(&mainWindow)->windowHandle());
            const QRect owner = widgetOf(&mainWindow)->geometry();
            const QRect mine = host->geometry();
            EXPECT_LE(std::abs(mine.center().x() - owner.center().x()), 2);
            EXPECT_LE(std::abs(mine.center().y() - owner.center().y()), 2);
            // The name box takes typing; Cancel ends the run.
            save.typeName("Jones");
            EXPECT_EQ(save.typedName(), "Jones");
            save.cancel();
            EXPECT_TRUE(save.isEnded());
            checked = true;
            return -1;
        });
        ui::FileDialog dlg(false, "ptx", "", ui::ofn::kPathMustExist, kFilter,
                           ownerKind == kMain   ? &mainWindow
                           : ownerKind == kPane ? &pane
                                                : nullptr);
        dlg.setTemplate(1540);
        EXPECT_EQ(dlg.doModal(), ui::IDCANCEL);
        EXPECT_TRUE(checked);
        EXPECT_TRUE(mainWindow.isEnabled());
    }
    ui::setMainWindow(nullptr);
}

// Without a folder or a full name given, a dialog starts in the user's documents folder, then
// where a dialog of the same kind was last left with OK; another kind keeps its own.
TEST_F(FileDialogTest, StartsInTheDocumentsFolderThenWhereTheSameKindWasLeft) {
    const std::string documents = plat::sys::knownFolder(plat::sys::KnownFolder::Documents, true);
    const std::string elsewhere = folder + "/cases";
    std::filesystem::create_directories(elsewhere);
    std::ofstream(elsewhere + "/a.ptz") << "x";
    const char* bundles = "Scrivex Bundle (*.ptz)|*.ptz||";
    const auto startFolder = [](const char* filter, const std::function<void(ui::FileDialog&)>& act) {
        ui::TestDriver driver;
        std::string started;
        driver.onNextDialog([&](ui::Dialog& d) {
            auto& open = dynamic_cast<ui::FileDialog&>(d);
            started = widgetOf(&open)->findChild<QFileDialog*>()->directory().absolutePath().toStdString();
            act(open);
            return ui::IDCANCEL;
        });
        ui::FileDialog open(true, "", "", ui::ofn::kFileMustExist, filter, nullptr);
        open.doModal();
        return std::filesystem::weakly_canonical(started).string();
    };
    const auto canonical = [](const std::string& p) { return std::filesystem::weakly_canonical(p).string(); };
    EXPECT_EQ(startFolder(bundles, [&](ui::FileDialog& d) { d.cancel(); }), canonical(documents));
    // Cancel leaves nothing to remember; OK does.
    EXPECT_EQ(startFolder(bundles,
                          [&](ui::FileDialog& d) {
                              d.setTypedName(elsewhere + "/a.ptz");
                              d.accept();
                          }),
              canonical(documents));
    EXPECT_EQ(startFolder(bundles, [](ui::FileDialog& d) { d.cancel(); }), canonical(elsewhere));
    EXPECT_EQ(startFolder("Exhibit (*.pex)|*.pex||", [](ui::FileDialog& d) { d.cancel(); }),
              canonical(documents));
}

// The chooser tells a file's type from its name, never from its content: reading the first bytes
// of each file listed blocks for ever on a file that never ends (in /proc, a device).
TEST_F(FileDialogTest, TheChooserTellsTypesFromNamesWithoutReadingTheFiles) {
    const std::string listed = folder + "/listed";
    std::filesystem::create_directories(listed);
    std::ofstream(listed + "/notes") << "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n";
    ui::TestDriver driver;
    std::string type;
    driver.onNextDialog([&](ui::Dialog& d) {
        auto* model = widgetOf(&d)->findChild<QFileSystemModel*>();
        if (model == nullptr) return ui::IDCANCEL;
        const QString path = QString::fromStdString(listed + "/notes");
        testsupport::waitUntil([&] { return model->index(path).isValid(); }, [] { ui::runEventsFor(10); });
        type = model->type(model->index(path)).toStdString();
        return ui::IDCANCEL;
    });
    ui::FileDialog open(true, "", "", ui::ofn::kFileMustExist, "All (*)|*||", nullptr);
    open.setInitialDir(listed);
    EXPECT_EQ(open.doModal(), ui::IDCANCEL);
    EXPECT_EQ(type, "File") << "a name without extension, whatever its bytes";
}

namespace {

// An open dialog that allows several files only while the typed name ends in ".ptf".
class SwitchingOpenDialog : public ui::FileDialog {
public:
    SwitchingOpenDialog()
        : ui::FileDialog(true, "", "", ui::ofn::kHideReadOnly | ui::ofn::kAllowMultiSelect, kFilter,
                         nullptr) {}
    std::vector<std::string> notices;

protected:
    void onFileNameChange() override {
        const std::string name = typedName();
        notices.push_back(name);
        setMultiSelect(name.size() >= 4 && name.compare(name.size() - 4, 4, ".ptf") == 0);
    }
};

}  // namespace

TEST_F(FileDialogTest, MultipleSelectionFollowsTheNameAndReturnsTheNamesInTheBoxsOrder) {
    for (const char* name : {"b.ptf", "a.ptf", "c.txt"}) std::ofstream(folder + "/" + name) << "x";
    ui::TestDriver driver;
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& open = dynamic_cast<SwitchingOpenDialog&>(d);
        open.setTypedName("");
        open.typeName("c.txt");
        EXPECT_FALSE(open.isMultiSelect());
        EXPECT_EQ(open.notices.back(), "c.txt");
        open.setTypedName("");
        open.typeName("x.ptf");
        EXPECT_TRUE(open.isMultiSelect());
        open.setTypedName("\"b.ptf\" \"a.ptf\"");
        open.accept();
        return -1;
    });
    SwitchingOpenDialog dialog;
    dialog.setInitialDir(folder);
    EXPECT_EQ(dialog.doModal(), ui::IDOK);
    EXPECT_EQ(dialog.pathNames(), (std::vector<std::string>{folder + "/b.ptf", folder + "/a.ptf"}));
    EXPECT_EQ(dialog.pathName(), folder + "/b.ptf");
    EXPECT_EQ(dialog.notices.size(), 10u);  // one per character typed

    // Without the flag a dialog never takes several files.
    ui::FileDialog single(true, "", "", ui::ofn::kHideReadOnly, kFilter, nullptr);
    single.setMultiSelect(true);
    EXPECT_FALSE(single.isMultiSelect());
}

namespace {
// Records the folder notices and the file view's selection at each name change.
class WatchingOpenDialog : public ui::FileDialog {
public:
    WatchingOpenDialog()
        : ui::FileDialog(true, "", "", ui::ofn::kAllowMultiSelect | ui::ofn::kFileMustExist,
                         "All (*.*)|*.*||", nullptr) {}
    std::vector<std::string> folders;
    std::vector<std::vector<std::string>> selections;

protected:
    void onFolderChange() override { folders.push_back(folderPath()); }
    void onFileNameChange() override { selections.push_back(selectedNames()); }
};
}  // namespace

TEST_F(FileDialogTest, TheFileViewsSelectionIsReadAndTrimmedAndFolderChangesAreHeard) {
    const std::string sub = folder + "/view";
    std::filesystem::create_directories(sub + "/inner");
    for (const char* name : {"one.jpg", "two.jpg", "three.pdf"}) std::ofstream(sub + "/" + name) << "x";
    ui::TestDriver driver;
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& open = dynamic_cast<WatchingOpenDialog&>(d);
        EXPECT_EQ(open.folderPath(), sub);
        open.selectFiles({"two.jpg", "three.pdf", "one.jpg"});
        EXPECT_EQ(open.typedName(), "\"two.jpg\" \"three.pdf\" \"one.jpg\"");
        std::vector<std::string> selected = open.selectedNames();
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, (std::vector<std::string>{"one.jpg", "three.pdf", "two.jpg"}));
        open.deselectName("THREE.PDF");
        selected = open.selectedNames();
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, (std::vector<std::string>{"one.jpg", "two.jpg"}));
        open.openFolder(sub + "/inner");
        EXPECT_EQ(open.folderPath(), sub + "/inner");
        open.cancel();
        return -1;
    });
    WatchingOpenDialog dialog;
    dialog.setInitialDir(sub);
    EXPECT_EQ(dialog.doModal(), ui::IDCANCEL);
    EXPECT_EQ(dialog.folders, (std::vector<std::string>{sub + "/inner"}));
    // The name box's notice sees the view's selection as it stands.
    EXPECT_TRUE(std::any_of(dialog.selections.begin(), dialog.selections.end(),
                            [](const std::vector<std::string>& s) { return s.size() == 3; }));
}
