// Speed of the navigation trees on a large bundle: filling and sorting the transcript tree from
// 5,000 transcript records and the document tree from 5,000 exhibit records, and painting one
// screen of the styled transcript items. The anchor of each figure is the window layer's plain
// tree doing the same on the same texts: inserting them, sorting them by text and painting them
// without markup. The ratio tells what the item objects, the markup and the numeric sort keys
// cost above the bare control.
//
// Usage: nav_tree_bench [records] [rounds]    (defaults 5000, 3; each time is the best of the rounds)
// Runs offscreen in a private temporary HOME and TMPDIR, removed at the end.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "bundle/xml/BundleXMLDoc.h"
#include "bundle/xml/DtdFolder.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/TreeView.h"
#include "printstyles/ThemeManager.h"
#include "shell/app/navpane/DocNavPanel.h"
#include "shell/app/navpane/TxNavTreeCtrl.h"
#include "tools/bench/BenchArguments.h"
#include "tools/bench/BenchSupport.h"

namespace fs = std::filesystem;
namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// A bundle whose records are added in one go and written once.
class BulkBundle : public CPubBundle {
public:
    void AddTranscriptRecord(const CPubBundleTranscript& t) { m_transcripts.emplace(t.m_strGUID, t); }
    void AddExhibitRecord(const CPubBundleExhibit& e) { m_exhibits.emplace(e.m_strGUID, e); }
};

std::string makeBundle(const std::string& folder, int count) {
    std::error_code error;
    for (const char* sub : {"Transcripts", "Exhibits", "Links", "Video"})
        fs::create_directories(folder + "/" + sub, error);
    for (const fs::directory_entry& entry : fs::directory_iterator(FindDtdFolder(), error))
        if (entry.path().extension() == ".dtd")
            fs::copy_file(entry.path(), folder / entry.path().filename(), error);
    BulkBundle bundle;
    bundle.SetXmlFilePath(folder + "/bundle.xml");
    for (int i = 0; i < count; ++i) {
        // Titles whose numbers sort as numbers, dates spread over years with ties.
        const OleDateTime date = OleDateTime::FromFields(1990 + i % 30, 1 + i % 12, 1 + i % 28, 0, 0, 0);
        CPubBundleTranscript t;
        t.m_strGUID = NewGuidString();
        t.m_nPID = i + 1;
        t.SetTitle("Deposition of Witness & Co <" + std::to_string((i * 7919) % count) + ">");
        t.m_date = i % 10 == 0 ? OleDateTime(0.0, OleDateTime::invalid) : date;
        t.m_bIsMediaPresent = i % 3 == 0;
        t.m_bIsSigned = i % 4 == 0;
        t.m_strLocatorType = "Relative";
        t.m_strLocatorPath = ".\\Transcripts\\" + t.m_strGUID + ".ptx";
        bundle.AddTranscriptRecord(t);
        CPubBundleExhibit e;
        e.m_strGUID = NewGuidString();
        e.m_strExhibitTitle = "Exhibit " + std::to_string((i * 104729) % count);
        e.m_date = date;
        e.UpdateSortKey();
        bundle.AddExhibitRecord(e);
    }
    return bundle.SaveXML() ? folder + "/bundle.xml" : std::string();
}

double best(int rounds, const std::function<void()>& prepare, const std::function<void()>& work) {
    double result = -1;
    for (int round = 0; round < rounds; ++round) {
        prepare();
        const auto start = bench::Clock::now();
        work();
        const double seconds = bench::SecondsSince(start);
        result = result < 0 ? seconds : std::min(result, seconds);
    }
    return result;
}

void report(const char* what, double ours, double anchor) {
    std::printf("%-34s ours %8.4f s   plain tree %8.4f s   ratio %.2f\n", what, ours, anchor, ours / anchor);
}

}  // namespace

constexpr const char* kUsage =
    "usage: nav_tree_bench [items [rounds]]\nFills the navigation tree with the items (5000), best of the "
    "rounds (3).\n";

int main(int argc, char** argv) {
    bench::ExitOnHelp(argc, argv, kUsage);
    bench::AtMostArguments("nav_tree_bench", argc, argv, 2, kUsage);
    const int count = argc > 1 ? bench::NumberArgument("nav_tree_bench", argv[1], 1, kUsage) : 5000;
    const int rounds = argc > 2 ? bench::NumberArgument("nav_tree_bench", argv[2], 1, kUsage) : 3;
    const std::string scratch = bench::MakeScratchEnvironment("tessaly-nav-tree-bench");
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui::ensureApplication();
    CBundleManager& manager = *GetBundleManager();
    const std::string bundleXml = makeBundle(scratch + "/bundle", count);
    if (bundleXml.empty() || !manager.LoadBundle(bundleXml)) {
        std::fprintf(stderr, "nav_tree_bench: the bundle did not load\n");
        return 1;
    }
    CPubBundle& bundle = *manager.GetCurrentBundle();
    std::vector<std::string> txTexts, docTexts;
    for (const auto& entry : bundle.GetTranscriptMap())
        txTexts.push_back(BuildTxItemTexts(entry.second.m_strTitle, entry.second.m_date,
                                           entry.second.m_bIsMediaPresent, entry.second.m_bIsSigned)
                              .strPlain);
    for (const auto& entry : bundle.GetExhibitMap())
        docTexts.push_back(DocItemText(entry.second.m_sortKey.GetText(), entry.second.m_date));

    ui::Window host;
    host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 400, 600}, "Bench");
    host.show();

    // The plain tree: the same texts inserted (redraw off) and sorted by text.
    const auto plainFill = [&](ui::TreeView& plain, const std::vector<std::string>& texts) {
        plain.setRedraw(false);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            ui::TreeItem item = plain.insertItem(texts[i]);
            plain.setItemData(item, static_cast<long long>(i));
        }
        plain.sortChildren(nullptr, [&texts](long long a, long long b) {
            return texts[static_cast<std::size_t>(a)].compare(texts[static_cast<std::size_t>(b)]);
        });
        plain.setRedraw(true);
    };

    std::printf("%d transcripts and %d exhibits, best of %d rounds\n", count, count, rounds);
    CTxNavTreeCtrl txTree(&host);
    txTree.Create(59648, gfx::Rect{0, 0, 400, 600});
    ui::TreeView plain(&host);
    plain.createTree(gfx::Rect{0, 0, 400, 600}, 59650);
    plain.hide();
    const double txOurs = best(
        rounds, [&] { txTree.DeleteAllItems(); }, [&] { txTree.FillFromBundle(); });
    const double txPlain = best(
        rounds, [&] { plain.deleteAllItems(); }, [&] { plainFill(plain, txTexts); });
    report("fill and sort transcripts", txOurs, txPlain);

    // One screen of styled transcript items against the plain tree's screen.
    const double paintOurs = best(
        rounds, [&] { txTree.invalidate(); }, [&] { txTree.grab(); });
    txTree.hide();
    plain.show();
    const double paintPlain = best(
        rounds, [&] { plain.invalidate(); }, [&] { plain.grab(); });
    report("paint one screen of transcripts", paintOurs, paintPlain);
    plain.hide();

    CDocNavTreeCtrl docTree(&host, 1);
    docTree.Create(59649, gfx::Rect{0, 0, 400, 600});
    const double docOurs = best(
        rounds, [&] { docTree.DeleteAllItems(); }, [&] { docTree.OpenProject(); });
    const double docPlain = best(
        rounds, [&] { plain.deleteAllItems(); }, [&] { plainFill(plain, docTexts); });
    report("fill and sort documents", docOurs, docPlain);

    txTree.DeleteAllItems();
    docTree.DeleteAllItems();
    manager.CloseCurrentBundle();
    CBundleManager::DestroyInstance();
    CThemeManager::DestroyThemeMgr(false);
    bench::RemoveTree(scratch);
    return 0;
}
