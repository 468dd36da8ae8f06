/*
 * Gives tests a working bundle to show and a way to see the events they cause. SetUp fetches the
 * bundle manager and its current folder; the helpers then add records to that bundle and write
 * files into that folder. They depend on m_bundles and m_folder, so they work only between SetUp
 * and TearDown, which destroys the shared managers. Recorder stands apart and keeps copies of
 * events.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/ContentId.h"
#include "bundle/model/OleDateTime.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleExhibit.h"
#include "bundle/model/PubBundleTranscript.h"
#include "bundle/xml/DtdFolder.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/OptionsController.h"
#include "controllers/ops/TxOpsUI.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/events/KvoEvent.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/window/WindowActivation.h"
#include "printstyles/ThemeManager.h"
#include "tools/make-sample/SampleTranscript.h"
#include "tools/testsupport/TestEnvironment.h"

// A working bundle of the bundle manager whose transcripts the sample writer makes, and a
// shown host window for the trees and panels.
class NavBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ui::ensureApplication();
        // The settings key and the DTD folder are set before the bundle manager is fetched, so
        // both are in place for anything it reads from then on.
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        SetDtdFolder(NAVPANE_TEST_DTD_DIR);
        m_bundles = CBundleManager::GetInstance();
        m_folder = m_bundles->GetCurrentBundleFolder();
        host.create(plat::ui::WindowKind::TopLevel, plat::gfx::Rect{0, 0, 400, 500}, "Host");
        host.show();
        plat::ui::activateWindow(host);
        plat::ui::processEvents();
    }
    // The host window goes first, while the managers still exist. m_bundles is not cleared, so
    // nothing may use it after DestroyInstance.
    void TearDown() override {
        host.destroy();
        RqxDestroyTxOpsUI();
        CBundleManager::DestroyInstance();
        RqxDestroyOptionsController();
        RqxDestroyAppManager();
        CThemeManager::DestroyThemeMgr(false);
        SetKvoSettingsKey("");
    }

    // A transcript in the bundle: a sample deposition (or an empty file) recorded with the title.
    CContentId AddTranscript(const std::string& guid, const std::string& title, OleDateTime date,
                             bool video = false, bool signedTx = false, bool emptyFile = false) {
        const std::string path = m_folder + "Transcripts/" + guid + ".ptx";
        if (emptyFile) {
            testsupport::writeFile(path, "");
        } else {
            sample::SampleOptions options;
            // EXPECT and not ASSERT: a fatal assertion needs a void function, and this one returns
            // an id. After a failed write the record is still added.
            EXPECT_TRUE(sample::WriteSampleTranscript(path, options, *CThemeManager::GetThemeMgr(0)));
        }
        CPubBundleTranscript record;
        record.m_strGUID = guid;
        record.SetTitle(title);
        record.m_date = date;
        record.m_bIsMediaPresent = video;
        record.m_bIsSigned = signedTx;
        // The locator is relative and uses backslashes: for the GUID T1 the file is
        // Transcripts/T1.ptx under m_folder and the locator is .\Transcripts\T1.ptx.
        record.m_strLocatorPath = ".\\Transcripts\\" + guid + ".ptx";
        record.m_strLocatorType = "Relative";
        EXPECT_TRUE(m_bundles->GetCurrentBundle()->AddTranscript(record));
        return CContentId(CContentId::kindTranscript, guid);
    }

    // Unlike AddTranscript this writes no file; the bundle gets the record alone.
    CContentId AddExhibit(const std::string& guid, const std::string& title, OleDateTime date,
                          bool image = false) {
        CPubBundleExhibit exhibit;
        exhibit.m_strGUID = guid;
        exhibit.m_strExhibitTitle = title;
        exhibit.m_date = date;
        exhibit.SetIsImage(image);
        // Called once the title, date and image flag are set, so that the key can take them in.
        exhibit.UpdateSortKey();
        EXPECT_TRUE(m_bundles->GetCurrentBundle()->AddExhibit(exhibit, false));
        return CContentId(CContentId::kindDocument, guid);
    }

    struct Link {
        std::string exhibit;
        int startPage, startLine, startPos, endPage, endLine, endPos;
    };
    void WriteLinks(const std::string& transcript, const std::vector<Link>& links) {
        std::string xml;
        const auto point = [](const char* name, int page, int line, int pos) {
            return "<" + std::string(name) + " Page=\"" + std::to_string(page) + "\" Line=\"" +
                   std::to_string(line) + "\" Pos=\"" + std::to_string(pos) + "\" RawPoint=\"0\"/>";
        };
        for (const Link& l : links)
            xml += "<TranscriptLink ExhibitID=\"" + l.exhibit + "\">" +
                   point("StartPoint", l.startPage, l.startLine, l.startPos) +
                   point("EndPoint", l.endPage, l.endLine, l.endPos) + "</TranscriptLink>";
        testsupport::writeFile(
            std::filesystem::path(m_folder) / "Links" / (transcript + ".xml"),
            "<?xml version=\"1.0\" standalone=\"no\" ?>\r\n<!DOCTYPE TranscriptLinkList SYSTEM "
            "\"transcriptlinkdata2003_07_25.dtd\" >\r\n<TranscriptLinkData><Transcript GUID=\"" +
                transcript + "\">" + xml + "</Transcript></TranscriptLinkData>");
    }

    static OleDateTime Date(int year, int month, int day) {
        return OleDateTime::FromFields(year, month, day, 0, 0, 0);
    }
    // The status marks the date as missing; 0.0 by itself is a real OLE date, 30 December 1899.
    static OleDateTime NoDate() { return OleDateTime(0.0, OleDateTime::invalid); }

    CBundleManager* m_bundles = nullptr;
    std::string m_folder;
    plat::ui::Window host;
};

// Records the events of the keys it subscribed to.
class Recorder : public CEventConsumer {
public:
    explicit Recorder(std::initializer_list<std::pair<int, int>> keys) {
        for (const auto& key : keys) Subscribe(key.first, key.second);
    }
    // The recorder owns the clone, so a test can examine it after the sender's event is gone.
    void OnEvent(CKvoEvent* event) override { events.push_back(event->Clone()); }
    const char* GetRegistryName() override { return "Recorder"; }
    std::vector<std::unique_ptr<CKvoEvent>> events;
};
