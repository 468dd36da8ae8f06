/*
 * Runs the exported designations wizard modally and plays the user from inside its event loops.
 * DoModal and the clicks that open a dialog block until their window closes, so the steps form a
 * chain of zero timers: the step for a dialog is queued before the click that opens it, and the
 * step for the following page after that click has returned. The CSV host has to outlive the
 * wizard that points to it. It keeps copies of the records and options, which the checks at the
 * end read once the wizard is gone.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "importlib/api/DesignationsWizard.h"
#include "importlib/tests/DesignationsTestHost.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

// A host program as the case manager would be one: it links the shared library alone, holds the
// exported designations wizard and drives its windows through Qt, as a user would.
namespace {

// Finds a button by its object name, so 6914 is sought as "id6914". The result is null when no
// visible window shows such a button, and callers check it before clicking.
QAbstractButton* visibleButton(int id) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        // findChild gives one match per window; if that one is hidden, the search moves on to the
        // next window.
        if (auto* button = top->findChild<QAbstractButton*>(QStringLiteral("id%1").arg(id)))
            if (button->isVisible()) return button;
    }
    return nullptr;
}

// findChild looks at descendants and not at the window itself, so the dialog is reached through a
// visible window above it.
QFileDialog* openFileDialog() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            if (auto* chooser = top->findChild<QFileDialog*>()) return chooser;
    return nullptr;
}

// Runs the step once the modal run that the next click starts is under way.
void whenModal(std::function<void()> step) {
    // The zero timer fires in whichever event loop runs next. Queued after a blocking click, the
    // step would not be reached while the dialog is open.
    QTimer::singleShot(0, std::move(step));
}

}  // namespace

TEST(DesignationsHost, TheUserPicksTheFileChoosesATypeAndTheHostReceivesTheRecords) {
    // QApplication keeps references to argc and argv, so they are static and last as long as the
    // application.
    static int argc = 1;
    static char name[] = "host";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    const fs::path file = testsupport::makeTempDir("deshost") / "designations.csv";
    desigtest::WriteCsv(
        file, {"Transcript Name,Start Page,Start Line,Start Pos,End Page,End Line,End Pos,Notes,Type",
               "Smith,3,4,0,3,9,0,First,Plaintiff", "Jones,10,1,0,11,2,0,,,"});

    desigtest::CsvDesignationsHost host;
    host.types = {{1, "Plaintiff", 0x0000FF, 0}, {2, "Defense", 0xFF0000, 3}};
    bool driven = false;
    {
        CDesignationsWiz wizard(&host, nullptr, false);
        EXPECT_EQ(wizard.Callbacks(), &host);
        wizard.ResetPages();
        QTimer::singleShot(0, [&] {
            whenModal([&] {
                QFileDialog* chooser = openFileDialog();
                ASSERT_NE(chooser, nullptr);
                auto* nameBox = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(nameBox, nullptr);
                chooser->setDirectory(QString::fromStdString(file.parent_path().string()));
                nameBox->setText(QString::fromStdString(file.filename().string()));
                // accept() is protected in QFileDialog, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(chooser, "accept");
            });
            QAbstractButton* browse = visibleButton(6914);
            ASSERT_NE(browse, nullptr);
            browse->click();
            QTimer::singleShot(0, [&] {
                QAbstractButton* next = visibleButton(12324);
                ASSERT_NE(next, nullptr);
                next->click();
                QTimer::singleShot(0, [&] {
                    // The review page lists the file; the options replace every type by the first one.
                    whenModal([&] {
                        QAbstractButton* replace = visibleButton(6918);
                        ASSERT_NE(replace, nullptr);
                        replace->click();
                        QAbstractButton* ok = visibleButton(1);
                        ASSERT_NE(ok, nullptr);
                        ok->click();
                    });
                    QAbstractButton* options = visibleButton(1352);
                    ASSERT_NE(options, nullptr);
                    EXPECT_EQ(options->text().toStdString(), "&Designation Import Options...");
                    options->click();
                    QTimer::singleShot(0, [&] {
                        driven = true;
                        // Next and Finish are one button, 12324; its text tells which of the two
                        // it is on the current page.
                        QAbstractButton* finish = visibleButton(12324);
                        ASSERT_NE(finish, nullptr);
                        EXPECT_EQ(finish->text().toStdString(), "&Finish");
                        finish->click();
                    });
                });
            });
        });
        EXPECT_EQ(wizard.DoModal(), 12325);
        EXPECT_EQ(wizard.GetFileName(), file.string());
    }
    EXPECT_TRUE(driven);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"parse", "leave", "import"}));
    // Three records for two designations: the heading row is handed over too, as record 0, so
    // Smith is at 1 and Jones at 2.
    ASSERT_EQ(host.imported.size(), 3u);
    EXPECT_EQ(host.imported[1].m_strTranscript, "Smith");
    EXPECT_EQ(host.imported[1].m_Items.at(0).m_strName, "Plaintiff");
    EXPECT_EQ(host.imported[2].m_strTranscript, "Jones");
    EXPECT_EQ(host.importedOptions.m_nMode, 2);
    EXPECT_FALSE(host.importedOptions.m_bDiscardNotes);
    ASSERT_EQ(host.importedOptions.m_Chosen.size(), 1u);
    EXPECT_EQ(host.importedOptions.m_Chosen[0].m_strName, "Plaintiff");
    EXPECT_EQ(host.importedOptions.m_Chosen[0].m_nId, 1);
}
