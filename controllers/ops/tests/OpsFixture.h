/*
 * Fixture support for the ops tests: it brings up a working bundle, the controller over it and a
 * log file that a test can read back. SetUp starts the log and then the services, and TearDown
 * takes them down again with the log last. A transcript is known by one guid, which AddTranscript
 * puts into the file name, the bundle record and the returned id, and which WriteLinks uses for
 * the name of the link file. The services are process-wide, so a test that leaves TearDown undone
 * affects the next one.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/ContentId.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleTranscript.h"
#include "bundle/xml/DtdFolder.h"
#include "controllers/core/AppManager.h"
#include "controllers/ops/TxOpsUI.h"
#include "devkit/VXLogger.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/ui/Application.h"
#include "printstyles/ThemeManager.h"
#include "tools/make-sample/SampleTranscript.h"
#include "tools/testsupport/TestEnvironment.h"

// The log of one test at debug level: the logger starts afresh on the test's own file.
class DebugLog {
public:
    DebugLog() : m_path(testsupport::testRoot() / "ops.log") {
        // The reset has to come before the init, which then opens the file under this test's root.
        CVXLogger::Reset();  // a logger of its own, whatever earlier tests did with it
        CVXLogger::InitLoggerWithLogFileName(m_path.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
        CVXLogger::GetLogger()->SetLogLevel(0);
    }
    ~DebugLog() { CVXLogger::Destroy(); }
    std::string text() const { return testsupport::readFile(m_path); }

private:
    std::filesystem::path m_path;
};

// A working bundle whose transcripts the sample writer makes, and the controller over it.
class OpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_log = std::make_unique<DebugLog>();
        plat::ui::ensureApplication();
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        SetDtdFolder(CONTROLLERS_TEST_DTD_DIR);
        m_bundles = CBundleManager::GetInstance();
        // Paths are built by plain concatenation, as in m_folder + "Transcripts/", so the folder
        // must end in a separator.
        m_folder = m_bundles->GetCurrentBundleFolder();
        m_ops = RqxGetTxOpsUI();
    }
    void TearDown() override {
        // The controller logs when it is destroyed, so the log has to outlive it.
        RqxDestroyTxOpsUI();
        CBundleManager::DestroyInstance();
        RqxDestroyAppManager();
        CThemeManager::DestroyThemeMgr(false);
        SetKvoSettingsKey("");
        m_log.reset();
    }

    // A sample deposition in the bundle's Transcripts folder, recorded with the title.
    CContentId AddTranscript(const std::string& guid, const std::string& title, int deposition = 0) {
        const std::string path = m_folder + "Transcripts/" + guid + ".ptx";
        sample::SampleOptions options;
        options.deposition = deposition;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(sample::WriteSampleTranscript(path, options, *CThemeManager::GetThemeMgr(0)));
        CPubBundleTranscript record;
        record.m_strGUID = guid;
        record.SetTitle(title);
        record.m_strLocatorPath = ".\\Transcripts\\" + guid + ".ptx";
        record.m_strLocatorType = "Relative";
        EXPECT_TRUE(m_bundles->GetCurrentBundle()->AddTranscript(record));
        return CContentId(CContentId::kindTranscript, guid);
    }

    std::string PathOf(const CContentId& id) { return m_bundles->GetTranscriptPath(id); }

    // The transcript's link file with one link to each exhibit.
    void WriteLinks(const std::string& transcript, const std::vector<std::string>& exhibits) {
        // Ids go into the XML unescaped, so they must be free of markup characters. An empty list
        // gives a Transcript element without links.
        std::string links;
        for (const std::string& exhibit : exhibits)
            links += "<TranscriptLink ExhibitID=\"" + exhibit +
                     "\"><StartPoint Page=\"1\" Line=\"1\" Pos=\"0\"/><EndPoint Page=\"1\" Line=\"2\" "
                     "Pos=\"0\"/></TranscriptLink>";
        testsupport::writeFile(
            std::filesystem::path(m_folder) / "Links" / (transcript + ".xml"),
            "<?xml version=\"1.0\" standalone=\"no\" ?>\r\n<!DOCTYPE TranscriptLinkList SYSTEM "
            "\"transcriptlinkdata2003_07_25.dtd\" >\r\n<TranscriptLinkData><Transcript GUID=\"" +
                transcript + "\">" + links + "</Transcript></TranscriptLinkData>");
    }

    std::unique_ptr<DebugLog> m_log;
    // Borrowed pointers: TearDown destroys both objects through their own functions, so nothing
    // here deletes them.
    CBundleManager* m_bundles = nullptr;
    cui::CTxOpsUI* m_ops = nullptr;
    std::string m_folder;
};
