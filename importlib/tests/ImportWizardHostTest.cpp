#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "importlib/api/ImportWizards.h"
#include "importlib/tests/support/TextTranscriptGen.h"
#include "importlib/wizard/TXImportWizard.h"
#include "tools/testsupport/TestEnvironment.h"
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
                    for (CNumberedLine* line = page != nullptr ? page->GetFirstLine() : nullptr;
                         line != nullptr; line = line->GetNext())
                        ++lines;
                    linesPerPage.push_back(lines);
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
        if (auto* button = top->findChild<QAbstractButton*>(QStringLiteral("id%1").arg(id))) return button;
    }
    return nullptr;
}

std::vector<std::string> tempTranscripts() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        if (entry.path().filename().string().rfind("~tx", 0) == 0) names.push_back(entry.path().string());
    return names;
}

// What the layout page does with the text: first page and page length, then the read. The
// wizard's class is the library's own (its type information is not exported), so the checked
// call through its table is left to the library.
__attribute__((no_sanitize("vptr"))) int readAsTheLayoutPage(CTXImportWizard& wizard) {
    impora::CTXImportWizard& sheet = wizard.Sheet();
    sheet.m_nFirstPage = 1;
    sheet.m_nLinesPerPage = 25;
    bool notify = true;
    return sheet.ReadOneTranscript(wizard.GetImportData()[0], notify, false);
}

}  // namespace

TEST(ImportWizardHost, ATextInputIsReadSavedAndHandedToTheHostAndNothingIsLeftBehind) {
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
        // The modal run's loop delivers the user's steps.
        QTimer::singleShot(0, [&] {
            ASSERT_EQ(wizard.GetImportData().size(), 1u);
            ASSERT_EQ(readAsTheLayoutPage(wizard), 1);
            QAbstractButton* next = wizardButton(12324);
            ASSERT_NE(next, nullptr);
            next->click();
            QTimer::singleShot(0, [&] {
                driven = true;
                QAbstractButton* close = wizardButton(2);
                ASSERT_NE(close, nullptr);
                EXPECT_EQ(close->text().toStdString(), "Close");
                close->click();
            });
        });
        EXPECT_EQ(wizard.DoModal(), 12325);
        EXPECT_TRUE(driven);
        ASSERT_EQ(host.received.size(), 1u);
        EXPECT_EQ(host.received[0].m_sFileName, "Jones.txt");
        EXPECT_EQ(host.received[0].m_nPages, 3);
        EXPECT_TRUE(host.received[0].m_sError.empty());
        EXPECT_EQ(host.linesPerPage, (std::vector<int>{25, 25, 25}));
        EXPECT_TRUE(wizard.GetImportData().empty());
        ASSERT_EQ(wizard.GetMultiSummary().size(), 1u);
        EXPECT_EQ(wizard.GetMultiSummary()[0].m_nLinesPerPage, 25);
    }
    EXPECT_EQ(tempTranscripts(), std::vector<std::string>{});
}
