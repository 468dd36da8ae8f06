/*
 * Gives word-index tests a real control on top of faked surroundings. SetUp writes a sample
 * transcript to a temporary folder, points the request at it, opens a host window, then creates
 * the control, builds the index and loads the whole list. Tests drive the control and read back
 * what it asked for from the strings in the request. The document stub answers text queries with
 * fixed pieces. TearDown drops the control before the managers it worked with.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controllers/core/AppManager.h"
#include "controllers/core/OptionsController.h"
#include "controllers/core/WordIndexManager.h"
#include "display/tabs/ContentDisplayRequest.h"
#include "display/tabs/SearchFilesRoot.h"
#include "display/wordindex/SimpleWordIndexControl.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "printstyles/ThemeManager.h"
#include "search/words/ConcordedWord.h"
#include "search/words/WordList.h"
#include "tools/make-sample/SampleTranscript.h"
#include "tools/testsupport/TestEnvironment.h"

namespace wordindextest {

// A content window that records what it is asked to show.
class FakeRequest : public IBaseContentDisplayRequest {
public:
    const CContentId& GetContentId() override { return id; }
    // Each call becomes one space-separated string with the arguments in order, so kind 1 with 2,
    // 0, 0, 0, 0 is stored as "DisplayHit 1 2 0 0 0 0" and a test can compare whole strings.
    bool DisplayHit(int kind, int a, int b, int c, int d, int e) override {
        calls.push_back("DisplayHit " + std::to_string(kind) + " " + std::to_string(a) + " " +
                        std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d) + " " +
                        std::to_string(e));
        return true;
    }
    void ClearHits() override {
        calls.push_back("ClearHits");
        points.clear();
    }
    // Appends to the caller's vector without clearing it, and leaves the stored points in place
    // for the next query.
    bool GetHitPoints(std::vector<CTranscriptPoint>& out) override {
        out.insert(out.end(), points.begin(), points.end());
        return true;
    }
    // Replaces the stored points instead of adding to them, so GetHitPoints hands back just the
    // latest set until ClearHits empties it.
    bool AddHitPoints(const std::vector<CTranscriptPoint>& in, const std::string& word) override {
        points = in;
        calls.push_back("AddHitPoints " + std::to_string(in.size()) + " " + word);
        return true;
    }
    // Records one string per rectangle; an empty vector leaves no trace in calls but still reports
    // success.
    bool HiliteImageHits(const std::vector<SImageHitRecord>& hits, const std::string& word) override {
        for (const auto& h : hits)
            calls.push_back("Image " + std::to_string(h.left) + " " + std::to_string(h.top) + " " +
                            std::to_string(h.right) + " " + std::to_string(h.bottom) + " " +
                            std::to_string(h.page) + " " + word);
        return true;
    }
    bool HiliteTextHits(const std::vector<int>& offsets, const std::string& word) override {
        for (int o : offsets) calls.push_back("Text " + std::to_string(o) + " " + word);
        return true;
    }
    std::string GetContentFilePath() override { return path; }
    std::string GetSearchFilesFolder() override { return root; }

    CContentId id{CContentId::kindTranscript, "tx-1"};
    std::string path;
    std::string root;
    // Kept in order of arrival across all the recording methods. Tests check that it is empty to
    // prove that a click activated nothing.
    std::vector<std::string> calls;
    std::vector<CTranscriptPoint> points;
};

// A native document's text: lines "before N", "after N" around "lead HIT tail".
class FakeDocument : public IWordIndexVTDocumentContentRequest {
public:
    std::string GetTextRange(int, int) override { return "Hit"; }
    std::string GetWordsBefore(int, int) override { return {}; }
    std::string GetWordsAfter(int, int) override { return {}; }
    std::string GetRealWord(int, const std::string&) override { return "Hit"; }
    std::string GetLineBefore(int, int n) override { return "before " + std::to_string(n); }
    std::string GetLineAfter(int, int n) override { return "after " + std::to_string(n); }
    // Ends in a tab, so the pieces join as "lead", a tab, "Hit" and " tail".
    std::string GetLineStartToOffset(int) override { return "lead\t"; }
    std::string GetOffsetToLineEnd(int) override { return " tail"; }
};

// A word-index control over the word index of a sample deposition written by our writer and
// indexed by the word-index manager, in a 300 x 400 pane of a top-level host.
template <typename Control = CSimpleWordIndexControl>
class ControlFixture : public ::testing::Test {
protected:
    // The order matters: the transcript must exist before the control is pointed at it, and the
    // control must be initialised before it is moved, shown and updated. A failed ASSERT leaves
    // SetUp early; the test body is then skipped, but TearDown still runs.
    void SetUp() override {
        plat::ui::ensureApplication();
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        const auto bundle = testsupport::makeTempDir("bundle");
        request.path = (bundle / "sample.ptx").string();
        ASSERT_TRUE(sample::WriteSampleTranscript(request.path, {}, *CThemeManager::GetThemeMgr(0)));
        request.root = GetSearchFilesRoot(bundle.string());
        ASSERT_FALSE(request.root.empty());
        RqxGetWordIndexManager()->LoadNoiseWords();
        ASSERT_TRUE(host.create(plat::ui::WindowKind::TopLevel, plat::gfx::Rect{40, 40, 360, 460}, "Host"));
        host.show();
        control = std::make_unique<Control>();
        // The control starts with an empty rectangle and gets its real size from moveWindow below.
        ASSERT_TRUE(control->Initialize(&request, nullptr, request.id, "Sample", &host, plat::gfx::Rect{},
                                        docType()));
        control->moveWindow(plat::gfx::Rect{0, 0, 300, 400});
        control->Show(true);
        // Only a transcript's index can be built here.
        ASSERT_EQ(control->Update(true), docType() == NDocumentsTbl::eTranscript ? 1 : 0);
        // The list reads the rest of the wheel when asked for its last entries.
        for (int count = -1; count != list().GetEntryCount();) {
            count = list().GetEntryCount();
            list().GetEntry(count - 1);
        }
        control->repaintNow();
    }
    void TearDown() override {
        // Goes first, while the managers, the host window and the request it was given still
        // exist.
        control.reset();
        RqxDestroyWordIndexManager();
        RqxDestroyOptionsController();
        SetKvoSettingsKey("");
    }
    // An override that returns another type makes SetUp expect 0 from Update instead of 1.
    virtual NDocumentsTbl::EDocType docType() const { return NDocumentsTbl::eTranscript; }

    CWordList& list() { return *control->GetWordList(); }
    // Index of the n-th word entry (from 0), or -1.
    int wordEntry(int n) {
        // Headings and words without references don't count, because seen is raised only after the
        // other tests pass. For n = 1 the first match compares 0 with 1 and moves on; the second
        // compares 1 with 1 and is returned.
        for (int i = 0, seen = 0; i < list().GetEntryCount(); ++i) {
            const WordListEntry* e = list().GetEntry(i);
            if (e && e->kind == WordListEntry::kWord && control->HasReferences(e->word) && seen++ == n)
                return i;
        }
        return -1;
    }
    // Pass an index that wordEntry found, not -1 or a heading, since neither the entry nor its
    // word is checked here.
    std::string wordText(int entry) { return list().GetEntry(entry)->word->GetText(); }
    // The first client point on a reference, scanning down the pane at the references' left edge.
    plat::gfx::Point referencePoint(int fromY = 0) {
        // The scan covers the pane's 400 rows at x = 10 and yields (-1, -1) when nothing is hit,
        // so callers check that y is not negative before using the point.
        for (int y = fromY; y < 400; ++y) {
            if (control->IsReferenceAt(plat::gfx::Point{10, y})) return plat::gfx::Point{10, y};
        }
        return plat::gfx::Point{-1, -1};
    }

    // Members are destroyed in reverse order, so the control would still go before the host and
    // the request it points to.
    FakeRequest request;
    plat::ui::Window host;
    std::unique_ptr<Control> control;
};

}  // namespace wordindextest
