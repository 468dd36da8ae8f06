/*
 * Runs a complete import of a generated text file through the wizard's modal window and checks
 * what the host program is given. A first step is queued before DoModal; from then on each step
 * presses one button through Qt, finding it by its object name, and queues the next step until the
 * summary page offers "Close". The fake host copies the records and counts the lines of the saved
 * file inside its callback, because the test also requires that no temporary transcript is left
 * once the wizard has ended.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "importlib/api/ImportWizards.h"
#include "importlib/tests/support/TextTranscriptGen.h"
#include "importlib/wizard/TXImportWizard.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace fs = std::filesystem;

// A host program as the viewer would be one: it links the shared library, holds the exported
// wizard handle and drives the wizard's window through Qt alone, as a user would.
namespace {

struct RecordingHost : ITxWizardCallbacks {
    std::vector<CTxImportData> received;
    std::vector<int> linesPerPage;  // of each page of the first saved file, read during the call
    bool ConfirmUpdate(plat::ui::Window*, const char*, CTXAuxData*) override { return true; }
    int ImportFinished(plat::ui::Window*, std::vector<CTxImportData>& records) override {
        received = records;
        if (!records.empty()) {
            CTXSessionMgr sessions;
            CTXFile* file = sessions.OpenSession(records[0].m_sSavedFile.c_str(), "");
            if (file != nullptr) {
                for (unsigned i = 0; i < file->GetPageCount(); ++i) {
                    CTranscriptPage* page = file->GetPage(i);
                    int lines = 0;
                    // A page that could not be fetched still adds an entry, with 0 lines, so the
                    // list keeps one number for each page of the file.
                    for (CNumberedLine* line = page != nullptr ? page->GetFirstLine() : nullptr;
                         line != nullptr; line = line->GetNext())
                        ++lines;
                    linesPerPage.push_back(lines);
                    // Released only after its lines have been walked, and before the session is
                    // closed.
                    if (page != nullptr) file->ReleasePage(page);
                }
                sessions.CloseSession(file);
            }
        }
        return 1;
    }
    int UpdateFinished(plat::ui::Window*, std::vector<CTxImportData>&) override { return 1; }
    int ValidateTranscript(plat::ui::Window*, CTxImportData&) override { return 0; }
    int AuxDataReader(plat::ui::Window*, const char*, const char*, CTXAuxData&) override { return 0; }
    int EditTheme(plat::ui::Window*, CThemeVX*&) override { return 0; }
    uicore::IProgress* GetProgress() override { return nullptr; }
};

QAbstractButton* wizardButton(int id) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        // Widgets are named after their control id, so id 12324 is looked up as "id12324". Only
        // the window has to be visible here, not the button itself.
        if (auto* button = top->findChild<QAbstractButton*>(QStringLiteral("id%1").arg(id))) return button;
    }
    return nullptr;
}

template <typename W>
W* findVisible(int id) {
    // Stricter than wizardButton: the widget itself must be visible too, so a field on a page that
    // is not showing is passed over.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        for (W* w : top->findChildren<W*>(QStringLiteral("id%1").arg(id)))
            if (w->isVisible()) return w;
    }
    return nullptr;
}

std::vector<std::string> tempTranscripts() {
    std::vector<std::string> names;
    // rfind with position 0 tests for a prefix: "~txi1" matches, "a~txi1" does not. The whole tree
    // below the temp directory is searched.
    for (const auto& entry : fs::recursive_directory_iterator(fs::temp_directory_path()))
        if (entry.path().filename().string().rfind("~tx", 0) == 0) names.push_back(entry.path().string());
    return names;
}

}  // namespace

TEST(ImportWizardHost, ATextInputIsReadSavedAndHandedToTheHostAndNothingIsLeftBehind) {
    // Static because QApplication keeps references to argc and argv for as long as it exists.
    static int argc = 1;
    static char name[] = "host";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    const fs::path input = testsupport::makeTempDir("host") / "Jones.txt";
    importtest::TextTranscriptLayout layout;
    layout.pages = 3;
    importtest::WriteTextTranscript(input, layout);

    RecordingHost host;
    {
        CTZTxImportWiz wizard(nullptr, &host, nullptr, nullptr, nullptr, 0, "Host", 1, 0, "", nullptr);
        std::list<std::string> inputs{input.string()};
        wizard.ResetPages(&inputs);
        bool driven = false;
        // Counts presses of Next. The || leaves it alone once "Close" is offered, and an eleventh
        // press is replaced by closing the window with driven left false.
        int steps = 0;
        // Only a hang keeps the read's progress up this long.
        const auto hang = std::chrono::steady_clock::now() + testsupport::kHangBound;
        // The modal run's loop delivers the user's steps: Next through the layout, confirmation
        // and properties pages (a volume typed there) until the summary offers "Close".
        std::function<void()> step = [&] {
            // A box the run opens on its way (the unsigned-transcript notice) is answered OK.
            if (QAbstractButton* ok = wizardButton(1)) {
                ok->click();
                QTimer::singleShot(0, step);
                return;
            }
            // While the read shows its progress the wizard waits.
            int shown = 0;
            for (QWidget* top : QApplication::topLevelWidgets()) shown += top->isVisible() ? 1 : 0;
            // More than one visible window means something besides the wizard is open, so the step
            // looks again after 10 ms. Past the time limit it reports the failure and goes on, so
            // that the run can still end.
            if (shown > 1) {
                if (std::chrono::steady_clock::now() < hang) {
                    QTimer::singleShot(10, step);
                    return;
                }
                ADD_FAILURE() << "the read never ended";
            }
            QAbstractButton* close = wizardButton(2);
            ASSERT_NE(close, nullptr);
            if (close->text().toStdString() == "Close" || ++steps > 10) {
                driven = steps <= 10;
                close->click();
                return;
            }
            // Null on pages without this field, so the volume is typed only where the field is
            // showing.
            if (auto* volume = findVisible<QLineEdit>(1011)) volume->setText("2");
            QAbstractButton* next = wizardButton(12324);
            ASSERT_NE(next, nullptr);
            // Queued before the click, because the click may start the read and not return until
            // it is over. A step queued afterwards could not answer a box opened in between.
            QTimer::singleShot(0, step);
            next->click();
        };
        // DoModal blocks, so the first step has to be waiting in the queue for its event loop to
        // pick up.
        QTimer::singleShot(0, step);
        EXPECT_EQ(wizard.DoModal(), 12325);
        EXPECT_TRUE(driven);
        ASSERT_EQ(host.received.size(), 1u);
        EXPECT_EQ(host.received[0].m_sFileName, "Jones.txt");
        // What the properties page showed and the user typed.
        ASSERT_NE(host.received[0].m_pAuxData, nullptr);
        // The name comes from the file name "Jones.txt"; the title joins it with the typed volume.
        EXPECT_EQ(host.received[0].m_pAuxData->m_strWitnessLast, "Jones");
        EXPECT_EQ(host.received[0].m_pAuxData->m_strTxTitle, "Jones - Vol. 2");
        EXPECT_EQ(host.received[0].m_pAuxData->m_strVolume, "2");
        EXPECT_EQ(host.received[0].m_nPages, 3);
        EXPECT_TRUE(host.received[0].m_sError.empty());
        EXPECT_EQ(host.linesPerPage, (std::vector<int>{25, 25, 25}));
        // The wizard gives up its records by the end of the run, which is why the checks above use
        // the host's copy. The summary lines remain.
        EXPECT_TRUE(wizard.GetImportData().empty());
        ASSERT_EQ(wizard.GetMultiSummary().size(), 1u);
        EXPECT_EQ(wizard.GetMultiSummary()[0].m_nLinesPerPage, 25);
    }
    // Checked outside the block, since the wizard's end belongs to the cleanup.
    EXPECT_EQ(tempTranscripts(), std::vector<std::string>{});
}
