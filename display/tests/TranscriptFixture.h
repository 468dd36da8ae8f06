/*
 * Gives a test a shown host window and, through Open, a renderer over a freshly written
 * transcript. SetUp makes the window, Open writes the file, opens it as a session and creates the
 * renderer under the host, and Units and View then read its layout and scroll position. The
 * options object is shared with the renderer, so a test can set options before or after Open.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "display/TXOptions.h"
#include "display/TranscriptUI.h"
#include "display/tests/TestTranscript.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "printstyles/ThemeManager.h"
#include "transcript/container/TXSessionMgr.h"

// A renderer that lets tests ask for its cursors.
class ProbeTranscriptUI : public CTranscriptUI {
public:
    using CTranscriptUI::CTranscriptUI;
    using CTranscriptUI::cursorAt;
};

// A host window 640 x 480 and a renderer over a transcript written by our writer.
class TranscriptFixture : public ::testing::Test {
protected:
    static constexpr std::uint32_t kChildVisibleBothBars = 0x50300000;

    void SetUp() override {
        plat::ui::ensureApplication();
        ASSERT_TRUE(host.create(plat::ui::WindowKind::TopLevel, plat::gfx::Rect{0, 0, 640, 480}, "Host"));
        host.show();
    }
    void TearDown() override {
        // The renderer goes first because it was given the sessions and a document of theirs; the
        // theme manager goes last.
        view.reset();
        sessions.CloseAllSessions();
        CThemeManager::DestroyThemeMgr(false);
    }
    // Opens a transcript of `pages` pages of 25 lines in a new renderer.
    void Open(int pages = 3, std::uint32_t firstNumber = 1, std::uint32_t pageFlags = 0) {
        const std::string path =
            WriteTestTranscript("t" + std::to_string(pages) + ".ptx", pages, 25, firstNumber, pageFlags);
        ASSERT_FALSE(path.empty());
        view = std::make_unique<ProbeTranscriptUI>(options, &sessions);
        CTXFile* document = sessions.OpenSession(path.c_str(), "");
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(view->Create(&host, document, "ignored", plat::gfx::Rect{}, 0, 0, kChildVisibleBothBars),
                  1);
    }
    int Units() const { return view->Layout().UnitsPerPageNow(); }
    std::pair<int, int> View() const {
        // Starts at -1, so a position that was not filled in shows up as {-1, -1} instead of
        // passing for the top of the first page.
        int page = -1;
        int offset = -1;
        view->GetScrollPosition(page, offset);
        return {page, offset};
    }

    plat::ui::Window host;
    CTXSessionMgr sessions;
    std::shared_ptr<CTXOptions> options = std::make_shared<CTXOptions>();
    std::unique_ptr<ProbeTranscriptUI> view;
};
