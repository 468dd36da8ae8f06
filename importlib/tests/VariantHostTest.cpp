/*
 * Runs three import wizards through a live Qt event loop and checks the records they hand over. A
 * test writes container files into a temporary directory, gives their paths to a wizard and calls
 * walk(), which clicks buttons by id while DialogAnswerer clears other windows out of the way. The
 * wizard reports back through Host::ImportFinished, which examines the saved files at once and
 * keeps the findings for the assertions. The theme manager fetched in SetUp must be in place
 * before container() or Host::AuxDataReader runs, because both dereference it.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "importlib/api/VariantWizards.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/ThemeVX.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TranscriptFileChecks.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace fs = std::filesystem;

// Host programs of the three exported variants: each links the shared library, holds its own
// theme manager, makes the handle and walks the wizard through Qt alone, as a user would, to the
// records it is handed.
namespace {

// Ids become object names in buttonOf, so this one is looked up as "id12324". A visible top-level
// window holding that button is taken to be the wizard; other windows count as dialogs to answer.
constexpr int kNext = 12324;
constexpr int kClose = 2;
constexpr const char* kPassword = "SECRET";

struct SavedCopy {
    std::string file;
    bool encrypted = false;
    bool opensWithPassword = false;
    std::string title;
};

// received is replaced and saved is appended to, so saved[i] describes received[i] as long as
// ImportFinished runs once per Host.
struct Host : ITxWizardCallbacks {
    CThemeManager* themes = nullptr;
    std::vector<CTxImportData> received;
    std::vector<SavedCopy> saved;
    bool ConfirmUpdate(plat::ui::Window*, const char*, CTXAuxData*) override { return true; }
    int ImportFinished(plat::ui::Window*, std::vector<CTxImportData>& records) override {
        // walk() clicks Close only once this is non-empty, so an import that hands over no records
        // runs into the hang bound.
        received = records;
        // The saved files go when the run ends: look at them now.
        for (const CTxImportData& record : records) {
            SavedCopy copy;
            copy.file = record.m_sSavedFile;
            copy.encrypted = IsEncryptedTranscriptFile(record.m_sSavedFile.c_str());
            copy.opensWithPassword = CheckTranscriptPassword(record.m_sSavedFile.c_str(), kPassword);
            CTXAuxData aux;
            // An unencrypted copy is read with an empty password. If the read returns anything but
            // 1, the title stays empty and the title checks fail.
            if (AuxDataReader(nullptr, record.m_sSavedFile.c_str(), copy.encrypted ? kPassword : "", aux) ==
                1)
                copy.title = aux.m_strTxTitle;
            saved.push_back(copy);
        }
        return 1;
    }
    int UpdateFinished(plat::ui::Window*, std::vector<CTxImportData>&) override { return 1; }
    int ValidateTranscript(plat::ui::Window*, CTxImportData&) override { return 0; }
    int AuxDataReader(plat::ui::Window*, const char* path, const char* password, CTXAuxData& aux) override {
        return txtest::readAuxData(path, password, *themes, aux);
    }
    int EditTheme(plat::ui::Window*, CThemeVX*&) override { return 0; }
    uicore::IProgress* GetProgress() override { return nullptr; }
};

// The search covers nested children too, and gives null when no button has the name.
QAbstractButton* buttonOf(QWidget* top, int id) {
    return top->findChild<QAbstractButton*>(QStringLiteral("id%1").arg(id));
}

// Null until the wizard is on screen and again once it is hidden, so callers simply try again on a
// later tick.
QWidget* wizardWindow() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && buttonOf(top, kNext) != nullptr) return top;
    return nullptr;
}

// What the wizard shows on its own (warnings, the password prompt): the texts seen, each
// answered with OK (a password box gets the password first).
struct DialogAnswerer {
    std::vector<std::string> texts;
    // True from the moment an answer is queued until it runs, so the 10 ms ticks in between don't
    // record the same dialog again.
    bool pending = false;
    // Returns true while a dialog is being dealt with, which tells walk() to hold back its next
    // step.
    bool answerOne() {
        if (pending) return true;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            QWidget* dialog = top;
            if (!dialog->isVisible() || !dialog->isWindow() || buttonOf(dialog, kNext) != nullptr) continue;
            std::string text;
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                text = box->text().toStdString();
            } else {
                // Label texts are joined with "|", hidden labels included, so saw() can match a
                // part of any one of them.
                for (QLabel* label : dialog->findChildren<QLabel*>())
                    text += label->text().toStdString() + "|";
            }
            texts.push_back(dialog->windowTitle().toStdString() + ": " + text);
            // The password goes in now, ahead of the queued click on OK.
            for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
                if (edit->isVisible() && edit->isEnabled()) edit->setText(kPassword);
            // Answered from a timer of its own: the answer may open the next window, whose loop
            // must still see this timer.
            QPointer<QWidget> target(dialog);
            pending = true;
            QTimer::singleShot(0, [this, target] {
                // Cleared before the click, because the click may open another window and run its
                // event loop inside this call. Were it still true, answerOne would return early on
                // every tick there and the new window would never be answered.
                pending = false;
                if (target.isNull()) return;
                // Tried from the most specific to the most general: a button named "id1", a
                // message box's first button, accepting a plain dialog, then closing the window.
                if (QAbstractButton* ok = buttonOf(target, 1)) {
                    ok->click();
                } else if (auto* box = qobject_cast<QMessageBox*>(target.data());
                           box != nullptr && !box->buttons().empty()) {
                    box->buttons().front()->click();
                } else if (auto* plain = qobject_cast<QDialog*>(target.data())) {
                    plain->accept();
                } else {
                    target->close();
                }
            });
            return true;
        }
        return false;
    }
    bool saw(const std::string& part) const {
        for (const std::string& text : texts)
            if (text.find(part) != std::string::npos) return true;
        return false;
    }
};

// Runs the wizard: every step is a button id to click on the wizard once no other window is
// open; after the steps, Close once the host has its records.
void walk(CTXImportWizard& wizard, Host& host, DialogAnswerer& answers, std::vector<int> steps) {
    // Index of the step still to be clicked. With {kNext, 6921, kNext} it goes from 0 to 3, and
    // only at 3 does the Close branch come into play.
    std::size_t next = 0;
    bool closed = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (answers.answerOne()) return;
        QWidget* window = wizardWindow();
        if (window == nullptr) return;
        if (next < steps.size()) {
            QAbstractButton* button = buttonOf(window, steps[next]);
            // The step isn't used up here: a missing or disabled button is looked for again on the
            // next tick, which is how the walk waits for a page to become ready.
            if (button == nullptr || !button->isEnabled()) return;
            ++next;
            // Clicked from a separate timer, because Qt doesn't fire a timer again while its own
            // handler is still running. A direct click that opened a modal window would stop the
            // ticks meant to answer it.
            QTimer::singleShot(0, [button] { button->click(); });
        } else if (!host.received.empty() && !closed) {
            if (QAbstractButton* close = buttonOf(window, kClose)) {
                // Set before the click is queued, so later ticks can't queue a second one.
                closed = true;
                QTimer::singleShot(0, [close] { close->click(); });
            }
        }
    });
    timer.start();
    // Only a hang reaches the bound.
    QTimer::singleShot(std::chrono::milliseconds(testsupport::kHangBound), [&] {
        ADD_FAILURE() << "the walk did not end";
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                ADD_FAILURE() << top->metaObject()->className() << " " << top->windowTitle().toStdString()
                              << " step " << next << " received " << host.received.size() << " answered "
                              << answers.texts.size() << " "
                              << (answers.texts.empty() ? "" : answers.texts.back());
        if (QWidget* window = wizardWindow())
            if (QAbstractButton* close = buttonOf(window, kClose)) close->click();
    });
    // Blocks in the wizard's own event loop, where the timers above fire, and returns once the
    // wizard is closed.
    wizard.DoModal();
    timer.stop();
    EXPECT_TRUE(closed);
}

class VariantHost : public ::testing::Test {
protected:
    void SetUp() override {
        // QApplication keeps references to argc and argv for its whole life, so they have to be
        // static. The application is created once and shared by later tests in the same process.
        static int argc = 1;
        static char name[] = "host";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) new QApplication(argc, argv);
        dir = testsupport::makeTempDir("varianthost");
        host.themes = CThemeManager::GetThemeMgr(0);
        host.themes->SetKeepNewThemes(false);
    }
    void TearDown() override { CThemeManager::DestroyThemeMgr(false); }

    // A container of two one-line pages, with a password or a theme of its own when given.
    std::string container(const std::string& name, const std::string& password = {},
                          const std::string& themeName = {}, const std::string& themeGuid = {}) {
        CTXAuxData aux;
        aux.m_wFlagWord |= CTXAuxData::kFlagElectronicSignatures;
        // An empty password leaves the header unencrypted; the flag and the password are set
        // together.
        if (!password.empty()) {
            aux.m_header.m_bEncrypted = 1;
            aux.m_header.m_strPassword = password;
        }
        const std::string ptx = txtest::writeTwoLineTranscript(dir, name, *host.themes, aux, themeName, themeGuid);
        // A fatal ASSERT needs a function returning void, so a failure is recorded here and the
        // empty path is still returned.
        EXPECT_FALSE(ptx.empty());
        return ptx;
    }

    fs::path dir;
    Host host;
    DialogAnswerer answers;
};

}  // namespace

TEST_F(VariantHost, TheCourtReportersWizardImportsSeveralContainersStraightToTheSummary) {
    std::list<std::string> inputs{container("Adams"), container("Baker")};
    {
        // The inner scope destroys the wizard before the assertions run. The input list is
        // declared outside it because ResetPages receives its address.
        CVlmTxImportWiz wizard(nullptr, &host, nullptr, 0);
        wizard.ResetPages(&inputs);
        walk(wizard, host, answers, {kNext});
    }
    // Fatal, because the lines below index both vectors. Records are expected in the order of the
    // input list.
    ASSERT_EQ(host.received.size(), 2u);
    EXPECT_EQ(host.received[0].m_sFileName, "Adams.ptx");
    EXPECT_EQ(host.received[1].m_sFileName, "Baker.ptx");
    for (const SavedCopy& copy : host.saved) EXPECT_FALSE(copy.encrypted) << copy.file;
    EXPECT_EQ(host.saved[1].title, "Baker");
}

TEST_F(VariantHost, TheBundleViewersWizardRemovesAPasswordAndSaysSo) {
    // Locked with the same password that DialogAnswerer types, so a password prompt can be
    // answered.
    std::list<std::string> inputs{container("Locked", kPassword), container("Open")};
    {
        CPubTxImportWiz wizard(nullptr, &host, 1, 0);
        wizard.ResetPages(&inputs);
        // Without a screen to show it on, the window layer writes a message box's text out.
        testing::internal::CaptureStderr();
        walk(wizard, host, answers, {kNext});
    }
    // Read after the wizard is gone, so text written during its destruction is captured too.
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(host.received.size(), 2u);
    EXPECT_NE(said.find("Password protection is removed from transcripts included in a bundle."),
              std::string::npos)
        << said;
    ASSERT_EQ(host.saved.size(), 2u);
    EXPECT_FALSE(host.saved[0].encrypted);
    // ImportFinished read this title with an empty password, so the copy really is readable
    // without one.
    EXPECT_EQ(host.saved[0].title, "Locked");
}

TEST_F(VariantHost, TheTranscriptManagersWizardKeepsPasswordsAndTheEmbeddedThemes) {
    std::list<std::string> inputs{
        container("Locked", kPassword, "Alpha", "11111111-0000-0000-0000-000000000001"),
        container("Open", "", "Beta", "22222222-0000-0000-0000-000000000002")};
    std::string saveDir = dir.string();
    // Kept to compare with the manager returned after the walk: an equal pointer means the wizard
    // left the host's manager in place.
    CThemeManager* themes = host.themes;
    {
        CScxMgrTxImportWiz wizard(nullptr, &host, saveDir, nullptr, 0, themes);
        wizard.ResetPages(&inputs);
        // The input page leads to the theme page; keep the embedded themes, then the summary.
        walk(wizard, host, answers, {kNext, 6921, kNext});
    }
    ASSERT_EQ(host.received.size(), 2u);
    ASSERT_EQ(host.saved.size(), 2u);
    EXPECT_TRUE(host.saved[0].encrypted);
    // The original password still opens the saved copy, so it was kept and not replaced by
    // another.
    EXPECT_TRUE(host.saved[0].opensWithPassword);
    EXPECT_EQ(host.saved[0].title, "Locked");
    EXPECT_FALSE(host.saved[1].encrypted);
    EXPECT_FALSE(answers.saw("Password protection is removed"));
    // The host's manager lives on and knows the two themes the transcripts brought.
    EXPECT_EQ(CThemeManager::GetThemeMgr(0), themes);
    EXPECT_NE(themes->GetTheme("Alpha"), nullptr);
    EXPECT_NE(themes->GetTheme("Beta"), nullptr);
    EXPECT_EQ(themes->GetNewThemeCount(), 0);
    // Still the value SetUp chose, so the walk leaves the host's setting as it found it.
    EXPECT_FALSE(themes->KeepsNewThemes());
}
