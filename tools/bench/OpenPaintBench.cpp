// Opening a long transcript to its first painted screen, beside a PDF reader's first page of the
// same text, in the same run; then paging, zoom and the exhibit links of a transcript.
//
//   open_paint_bench --text P3.txt --ptx P3.ptx --pdf P3.pdf --work DIR [benchmark flags]
//
// The transcript is written once from the corpus text by our writer when --ptx does not exist
// yet (untimed); the PDF is made by the calling script. Everything paints offscreen into a
// 1,280 x 1,024 picture.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "display/TXOptions.h"
#include "display/TranscriptUI.h"
#include "display/links/TxExhibitLinkRenderer.h"
#include "display/links/tests/BundleLinks.h"
#include "foundation/files/FileText.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "printstyles/ThemeManager.h"
#include "tools/bench/BenchArguments.h"
#include "tools/bench/BenchSupport.h"
#include "tools/bench/SearchCorpus.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"

namespace fs = std::filesystem;
namespace gfx = plat::gfx;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
constexpr std::uint32_t kChildVisibleBothBars = 0x50300000;
constexpr int kLinkedPages = 1000;
const std::string kTranscriptId = "d4444444-0000-4000-8000-000000000004";

struct Options {
    std::string text;
    std::string ptx;
    std::string pdf;
    std::string work;
} g_options;

plat::ui::Window* g_host = nullptr;

double Ms(bench::Clock::time_point from, bench::Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A renderer over one open transcript, in a host window as the viewer makes it.
struct OpenView {
    CTXSessionMgr sessions;
    std::unique_ptr<CTranscriptUI> view;

    bool Open() {
        CTXFile* document = sessions.OpenSession(g_options.ptx.c_str(), "");
        if (document == nullptr) return false;
        view = std::make_unique<CTranscriptUI>(std::make_shared<CTXOptions>(), &sessions);
        view->Create(g_host, document, "", gfx::Rect{0, 0, kWidth, kHeight}, 0, 0, kChildVisibleBothBars);
        return true;
    }
    void Close() {
        view.reset();
        sessions.CloseAllSessions();
    }
};

void Paint(CTranscriptUI& view, gfx::Image& image) {
    gfx::DC dc(image);
    view.OnDraw(dc, gfx::Rect{0, 0, kWidth, kHeight});
}

// The P3 figure: from the transcript's path to the first screen painted, each step timed.
void FirstPaint(benchmark::State& state) {
    double open = 0;
    double load = 0;
    double draw = 0;
    for (auto _ : state) {
        gfx::Image image(kWidth, kHeight);
        CTXSessionMgr sessions;
        const auto t0 = bench::Clock::now();
        CTXFile* document = sessions.OpenSession(g_options.ptx.c_str(), "");
        const auto t1 = bench::Clock::now();
        if (document == nullptr) {
            state.SkipWithError("the transcript does not open");
            break;
        }
        auto view = std::make_unique<CTranscriptUI>(std::make_shared<CTXOptions>(), &sessions);
        view->Create(g_host, document, "", gfx::Rect{0, 0, kWidth, kHeight}, 0, 0, kChildVisibleBothBars);
        const auto t2 = bench::Clock::now();
        Paint(*view, image);
        const auto t3 = bench::Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t3 - t0).count());
        open += Ms(t0, t1);
        load += Ms(t1, t2);
        draw += Ms(t2, t3);
        view.reset();
        sessions.CloseAllSessions();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["open_ms"] = open / n;
    state.counters["load_ms"] = load / n;
    state.counters["draw_ms"] = draw / n;
}

// The anchor: the first page of the same text as a PDF, rendered to a picture at 96 dpi.
void AnchorFirstPage(benchmark::State& state) {
    const std::string prefix = (fs::path(g_options.work) / "anchor").string();
    for (auto _ : state) {
        const auto t0 = bench::Clock::now();
        const int code = bench::RunTool(
            "pdftoppm", {"-f", "1", "-l", "1", "-r", "96", "-png", g_options.pdf, prefix}, g_options.work);
        state.SetIterationTime(bench::SecondsSince(t0));
        if (code != 0) {
            state.SkipWithError("pdftoppm failed");
            break;
        }
    }
}

// One page down and a paint, through the whole transcript and round again.
void Paging(benchmark::State& state) {
    OpenView open;
    if (!open.Open()) {
        state.SkipWithError("the transcript does not open");
        return;
    }
    gfx::Image image(kWidth, kHeight);
    const int pages = open.view->GetDocument()->GetPageCount();
    int page = 0;
    for (auto _ : state) {
        page = (page + 1) % pages;
        open.view->ScrollTo(page, 1, false, true);
        Paint(*open.view, image);
    }
    state.counters["pages"] = pages;
    open.Close();
}

// A paint of a screen in the middle of the transcript at a zoom.
void ZoomPaint(benchmark::State& state) {
    OpenView open;
    if (!open.Open()) {
        state.SkipWithError("the transcript does not open");
        return;
    }
    open.view->SetZoom(static_cast<int>(state.range(0)));
    open.view->ScrollTo(open.view->GetDocument()->GetPageCount() / 2, 1, false, true);
    gfx::Image image(kWidth, kHeight);
    for (auto _ : state) Paint(*open.view, image);
    open.Close();
}

// Two links on each of the first 1,000 pages: one inside a line, one over a line break.
bool WriteLinks() {
    std::vector<BundleLinkSpec> links;
    for (long page = 0; page < kLinkedPages; ++page) {
        links.push_back({page, 5, 10, page, 5, 30, "exhibit-" + std::to_string(page)});
        links.push_back({page, 12, 4, page, 13, 20, "exhibit-" + std::to_string(page)});
    }
    return !WriteBundleLinks(kTranscriptId, links).empty();
}

// Reading 2,000 links of 1,000 pages from the bundle into the linked columns, on a transcript
// just opened.
void BuildLinks(benchmark::State& state) {
    for (auto _ : state) {
        CTXSessionMgr sessions;
        CTXFile* document = sessions.OpenSession(g_options.ptx.c_str(), "");
        if (document == nullptr) {
            state.SkipWithError("the transcript does not open");
            break;
        }
        const auto t0 = bench::Clock::now();
        CTxExhibitLinkRenderer renderer(document, CContentId(CContentId::kindTranscript, kTranscriptId));
        renderer.BuildLinks();
        state.SetIterationTime(bench::SecondsSince(t0));
        if (renderer.GetLinks().size() != 2 * kLinkedPages) {
            state.SkipWithError("the links were not read");
            break;
        }
        benchmark::DoNotOptimize(renderer.LineHasLink(1, 5));
        sessions.CloseAllSessions();
    }
}

bool ParseOptions(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--text" && hasValue)
            g_options.text = argv[++i];
        else if (arg == "--ptx" && hasValue)
            g_options.ptx = argv[++i];
        else if (arg == "--pdf" && hasValue)
            g_options.pdf = argv[++i];
        else if (arg == "--work" && hasValue)
            g_options.work = argv[++i];
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return !g_options.ptx.empty() && !g_options.pdf.empty() && !g_options.work.empty();
}

// The transcript written once from the corpus text through our writer.
bool EnsureTranscript(CThemeManager& themes) {
    return bench::EnsureCorpusTranscript(g_options.ptx, g_options.text, themes, "open_paint_bench");
}

}  // namespace

constexpr const char* kUsage =
    "usage: open_paint_bench [--text P3.txt] --ptx P3.ptx --pdf P3.pdf --work DIR [benchmark flags]\nOpening "
    "and painting a transcript beside poppler.\n"
    "Google Benchmark's flags (--benchmark_filter=REGEX, --benchmark_repetitions=N, ...) follow the "
    "options.\n";

int main(int argc, char** argv) {
    bench::ExitOnHelp(argc, argv, kUsage);
    if (!ParseOptions(argc, argv)) {
        std::fprintf(stderr,
                     "usage: open_paint_bench [--text P3.txt] --ptx P3.ptx --pdf P3.pdf --work DIR "
                     "[benchmark flags]\n");
        return 2;
    }
    std::error_code error;
    fs::create_directories(g_options.work, error);
    g_options.work = fs::absolute(g_options.work).string();
    g_options.ptx = fs::absolute(g_options.ptx).string();
    g_options.pdf = fs::absolute(g_options.pdf).string();
    ::setenv("TMPDIR", g_options.work.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string scratch = bench::MakeScratchEnvironment("open-paint-bench");
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    if (themes == nullptr || !EnsureTranscript(*themes)) return 1;

    plat::ui::ensureApplication();
    plat::ui::Window host;
    host.create(plat::ui::WindowKind::TopLevel, gfx::Rect{0, 0, kWidth, kHeight + 40}, "Host");
    host.show();
    g_host = &host;

    const std::string appData = JoinPath(scratch, "appdata");
    fs::create_directories(appData);
    WriteWholeFile(JoinPath(appData, "BlankLogo.gif"), "GIF89a");
    CBundleManager::GetInstance()->SetApplicationDataFolder(appData);
    if (!WriteLinks()) {
        std::fprintf(stderr, "open_paint_bench: the bundle's link file could not be written\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RegisterBenchmark("Ours/first_paint", FirstPaint)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Anchor/first_page", AnchorFirstPage)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Ours/page_down", Paging)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Ours/zoom", ZoomPaint)
        ->Arg(50)
        ->Arg(100)
        ->Arg(200)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Ours/build_links", BuildLinks)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    g_host = nullptr;
    host.destroy();
    CBundleManager::DestroyInstance();
    CThemeManager::DestroyThemeMgr(false);
    bench::RemoveTree(scratch);
    return 0;
}
