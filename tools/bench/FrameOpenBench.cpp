// Opening a long transcript in the viewer through the main frame's own road, beside a PDF
// reader's first page of the same text, in the same run.
//
//   frame_open_bench --ptx P3.ptx --pdf P3.pdf --work DIR [benchmark flags]
//
// The transcript is the one open_paint_bench writes from the corpus text. The viewer is started
// through its real start-up (offscreen, no file). Each repetition opens the transcript as
// File > Open does: the frame's gate (the copies, the unlocking and the security warning,
// answered at once), the session and its aux data, the single-file bundle, the transcript page
// with its word-index pane, the events the road leaves queued, and the main window painted: the
// timed figure runs from the command to those pixels. A long transcript's word index is built
// after that first paint, from the event loop; the time until its list is ready is given too.
// The word index of the same readable copy is then built alone, so that its share of the road
// can be given. The pages of the previous repetition are closed untimed. The first painted
// screen is kept as the reference picture.
//
// The cold figure starts a fresh process of this program for each repetition (--cold-child): it
// starts the viewer, creates its windows, opens the transcript on the same road and paints; the
// time runs from the command to the moment its first screen has been grabbed, which the child
// tells through a pipe before it compares that screen with the reference picture (a child whose
// screen differs fails the figure). At the end both figures are printed beside the PDF reader's
// first page, which is a fresh process each time anyway.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "controllers/core/WordIndexManager.h"
#include "display/transcript/TranscriptPageWnd.h"
#include "display/wordindex/PubWordIndexWnd.h"
#include "display/wordindex/SimpleWordIndexControl.h"
#include "platform/gfx/Image.h"
#include "platform/reg/HiveDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "search/DocumentsTbl.h"
#include "shell/app/FolviaApp.h"
#include "shell/app/ViewerMainFrame.h"
#include "tools/bench/BenchArguments.h"
#include "tools/bench/BenchSupport.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string ptx;
    std::string pdf;
    std::string work;
    // The child of a cold repetition: the pipe to tell on, the picture to compare with.
    bool coldChild = false;
    int signalFd = -1;
    std::string reference;
} g_options;

std::string g_self;

CViewerMainFrame* g_frame = nullptr;
// Medians are not known here: the last repetition's figures, for the closing line.
double g_lastFirstPaintMs = 0;
double g_lastColdMs = 0;
double g_lastAnchorMs = 0;
// Answers the transcript security warning at once, as a user who knows it does, and records any
// message box (a failure of the road).
plat::ui::TestDriver* g_driver = nullptr;

double Ms(bench::Clock::time_point from, bench::Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

CViewerTranscriptPageWnd* OnlyTranscriptPage() {
    CViewerTranscriptPageWnd* found = nullptr;
    int count = 0;
    for (plat::ui::MdiChild* page : g_frame->GetPages()) {
        if (auto* transcript = dynamic_cast<CViewerTranscriptPageWnd*>(page)) {
            found = transcript;
            ++count;
        }
    }
    return count == 1 ? found : nullptr;
}

// The readable copy the page shows (the bundle's only transcript).
std::string ReadableCopy() {
    const auto& transcripts = CBundleManager::GetInstance()->GetCurrentBundle()->GetTranscriptMap();
    return transcripts.size() == 1 ? transcripts.begin()->second.m_strLocatorPath : std::string();
}

// The viewer's road from the file to the first painted screen, and the word index alone.
void FrameOpen(benchmark::State& state) {
    double load = 0;
    double paint = 0;
    double indexReady = 0;
    double wordIndex = 0;
    double settingsTransactions = 0;
    double settingsStatements = 0;
    int round = 0;
    const std::string indexRoot = (fs::path(g_options.work) / "word-index-alone").string();
    for (auto _ : state) {
        state.PauseTiming();
        g_frame->OnCloseAll();
        plat::ui::processEvents();
        state.ResumeTiming();

        const plat::reg::HiveDatabase::Counts settings = plat::reg::HiveDatabase::counts();
        const auto t0 = bench::Clock::now();
        g_frame->SetPath(g_options.ptx);
        g_frame->LoadViewerFile();
        const auto t1 = bench::Clock::now();
        settingsTransactions +=
            static_cast<double>(plat::reg::HiveDatabase::counts().transactions - settings.transactions);
        settingsStatements +=
            static_cast<double>(plat::reg::HiveDatabase::counts().statements - settings.statements);
        // What the road queued (layout, focus, repaints) runs before the screen is drawn.
        plat::ui::processEvents();
        const plat::gfx::Image screen = g_frame->grab();
        const auto t2 = bench::Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());

        CViewerTranscriptPageWnd* page = OnlyTranscriptPage();
        if (!g_driver->messageBoxes().empty()) {
            state.SkipWithError(("the viewer said: " + g_driver->messageBoxes().front().text).c_str());
            break;
        }
        if (page == nullptr || page->GetWordIndexWindow() == nullptr || screen.isNull()) {
            state.SkipWithError("the transcript page with its word index did not open");
            break;
        }
        // The paint asked for the word index's build, which the event loop runs; a pane that
        // was not painted (hidden) is built here, as showing it would.
        CSimpleWordIndexControl* control = page->GetWordIndexWindow()->GetControl();
        plat::ui::processEvents();
        if (control != nullptr && control->IsBuilding()) control->BuildNow();
        const auto t3 = bench::Clock::now();
        if (control == nullptr || control->GetWordList() == nullptr ||
            control->GetWordList()->GetEntryCount() == 0) {
            state.SkipWithError("the word index pane holds no words");
            break;
        }
        // The same build the page's word index made, on the same readable copy, timed alone.
        const std::string id = "word-index-alone-" + std::to_string(round++);
        const auto w0 = bench::Clock::now();
        const bool built = RqxGetWordIndexManager()->GetSearchClientForItem(
                               indexRoot, id, NDocumentsTbl::eTranscript, ReadableCopy()) != nullptr;
        const auto w1 = bench::Clock::now();
        RqxGetWordIndexManager()->ReleaseSearchClientForItem(id);
        if (!built) {
            state.SkipWithError("the word index could not be built alone");
            break;
        }
        // The first screen of the run is the picture every cold start must paint too.
        if (round == 1) screen.savePng((fs::path(g_options.work) / "reference.png").string());
        load += Ms(t0, t1);
        paint += Ms(t1, t2);
        indexReady += Ms(t0, t3);
        wordIndex += Ms(w0, w1);
        g_lastFirstPaintMs = Ms(t0, t2);
    }
    const double n = static_cast<double>(state.iterations());
    if (n == 0) return;
    state.counters["load_ms"] = load / n;
    state.counters["paint_ms"] = paint / n;
    state.counters["index_ready_ms"] = indexReady / n;
    state.counters["word_index_ms"] = wordIndex / n;
    // The settings work of the open (transactions and statements on the settings hives).
    state.counters["settings_txn"] = settingsTransactions / n;
    state.counters["settings_stmt"] = settingsStatements / n;
}

// Starts this program as a cold child; its pid, or -1. The child writes one byte to the pipe's
// write end when its first screen is painted.
pid_t StartColdChild(int writeFd) {
    std::vector<std::string> args = {g_self,        "--cold-child",
                                     "--ptx",       g_options.ptx,
                                     "--pdf",       g_options.pdf,
                                     "--work",      g_options.work,
                                     "--signal-fd", std::to_string(writeFd),
                                     "--reference", (fs::path(g_options.work) / "reference.png").string()};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, g_self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// A fresh process from the command to its first painted screen, checked against the reference.
void ColdFrameOpen(benchmark::State& state) {
    for (auto _ : state) {
        int fds[2];
        if (::pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const auto t0 = bench::Clock::now();
        const pid_t pid = StartColdChild(fds[1]);
        ::close(fds[1]);
        char byte = 0;
        const bool painted = pid > 0 && ::read(fds[0], &byte, 1) == 1;
        const auto t1 = bench::Clock::now();
        ::close(fds[0]);
        int status = 0;
        if (pid > 0) ::waitpid(pid, &status, 0);
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        if (!painted || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError(WIFEXITED(status) && WEXITSTATUS(status) == 3
                                    ? "the cold start's first screen differs from the reference"
                                    : "the cold start did not paint its first screen");
            break;
        }
        g_lastColdMs = Ms(t0, t1);
    }
}

// The anchor: the first page of the same text as a PDF, rendered to a picture at 96 dpi.
void AnchorFirstPage(benchmark::State& state) {
    const std::string prefix = (fs::path(g_options.work) / "anchor").string();
    for (auto _ : state) {
        const auto t0 = bench::Clock::now();
        const int code = bench::RunTool(
            "pdftoppm", {"-f", "1", "-l", "1", "-r", "96", "-png", g_options.pdf, prefix}, g_options.work);
        state.SetIterationTime(bench::SecondsSince(t0));
        g_lastAnchorMs = bench::SecondsSince(t0) * 1e3;
        if (code != 0) {
            state.SkipWithError("pdftoppm failed");
            break;
        }
    }
}

bool ParseOptions(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--ptx" && hasValue)
            g_options.ptx = argv[++i];
        else if (arg == "--pdf" && hasValue)
            g_options.pdf = argv[++i];
        else if (arg == "--work" && hasValue)
            g_options.work = argv[++i];
        else if (arg == "--cold-child")
            g_options.coldChild = true;
        else if (arg == "--signal-fd" && hasValue)
            g_options.signalFd = std::atoi(argv[++i]);
        else if (arg == "--reference" && hasValue)
            g_options.reference = argv[++i];
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return !g_options.ptx.empty() && !g_options.pdf.empty() && !g_options.work.empty();
}

// The cold child: the viewer started, its windows created, the transcript opened and painted
// as the warm figure does; the parent is told, then the screen is compared with the reference.
// 0 when it matches, 3 when it differs, 1 when the viewer did not open the transcript.
int RunColdChild() {
    plat::ui::ensureApplication();
    plat::ui::TestDriver driver;
    int code = 1;
    CFolviaApp app;
    auto* frame = app.InitInstance() ? dynamic_cast<CViewerMainFrame*>(app.GetMainFrame()) : nullptr;
    if (frame != nullptr) {
        frame->moveWindow(plat::gfx::Rect{0, 0, 1280, 1024});
        plat::ui::processEvents();
        frame->SetPath(g_options.ptx);
        frame->LoadViewerFile();
        plat::ui::processEvents();
        const plat::gfx::Image screen = frame->grab();
        const char byte = 1;
        if (::write(g_options.signalFd, &byte, 1) != 1) return 1;
        ::close(g_options.signalFd);
        std::ifstream in(g_options.reference, std::ios::binary);
        const plat::gfx::Image reference =
            plat::gfx::Image::fromData(std::string(std::istreambuf_iterator<char>(in), {}));
        bool same = !screen.isNull() && driver.messageBoxes().empty() && !reference.isNull() &&
                    reference.width() == screen.width() && reference.height() == screen.height();
        for (int y = 0; same && y < screen.height(); ++y)
            for (int x = 0; same && x < screen.width(); ++x)
                same = screen.pixel(x, y) == reference.pixel(x, y);
        if (!same) screen.savePng((fs::path(g_options.work) / "cold-differs.png").string());
        code = same ? 0 : 3;
        frame->OnCloseAll();
    }
    app.ExitInstance();
    return code;
}

}  // namespace

constexpr const char* kUsage =
    "usage: frame_open_bench --ptx P3.ptx --pdf P3.pdf --work DIR [benchmark flags]\nOpening a transcript in "
    "the viewer frame beside poppler.\n"
    "Google Benchmark's flags (--benchmark_filter=REGEX, --benchmark_repetitions=N, ...) follow the "
    "options.\n";

int main(int argc, char** argv) {
    bench::ExitOnHelp(argc, argv, kUsage);
    if (!ParseOptions(argc, argv)) {
        std::fprintf(stderr,
                     "usage: frame_open_bench --ptx P3.ptx --pdf P3.pdf --work DIR "
                     "[benchmark flags]\n");
        return 2;
    }
    std::error_code error;
    fs::create_directories(g_options.work, error);
    g_options.work = fs::absolute(g_options.work).string();
    g_options.ptx = fs::absolute(g_options.ptx).string();
    g_options.pdf = fs::absolute(g_options.pdf).string();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A cold child runs in the environment its parent made.
    if (g_options.coldChild) return RunColdChild();
    ::setenv("TMPDIR", g_options.work.c_str(), 1);
    g_self = fs::canonical("/proc/self/exe").string();
    // The transcript is written by open_paint_bench, which runs first: a writer in this process
    // would start the logger before the viewer's start-up makes its own log file.
    if (!fs::exists(g_options.ptx)) {
        std::fprintf(stderr, "frame_open_bench: %s does not exist (open_paint_bench writes it)\n",
                     g_options.ptx.c_str());
        return 1;
    }
    const std::string scratch = bench::MakeScratchEnvironment("frame-open-bench");

    plat::ui::ensureApplication();
    plat::ui::TestDriver driver;
    g_driver = &driver;
    int code = 0;
    {
        CFolviaApp app;
        if (!app.InitInstance() ||
            (g_frame = dynamic_cast<CViewerMainFrame*>(app.GetMainFrame())) == nullptr) {
            std::fprintf(stderr, "frame_open_bench: the viewer did not start\n");
            code = 1;
        } else {
            g_frame->moveWindow(plat::gfx::Rect{0, 0, 1280, 1024});
            plat::ui::processEvents();
            benchmark::Initialize(&argc, argv);
            if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
                code = 2;
            } else {
                benchmark::RegisterBenchmark("Ours/frame_open", FrameOpen)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark("Ours/frame_open_cold", ColdFrameOpen)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark("Anchor/first_page", AnchorFirstPage)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
                if (g_lastFirstPaintMs > 0 && g_lastAnchorMs > 0)
                    std::printf("first page painted, warm: ours %.1f ms, pdftoppm %.1f ms (%.2fx)\n",
                                g_lastFirstPaintMs, g_lastAnchorMs, g_lastFirstPaintMs / g_lastAnchorMs);
                if (g_lastColdMs > 0 && g_lastAnchorMs > 0)
                    std::printf("first page painted, cold: ours %.1f ms, pdftoppm %.1f ms (%.2fx)\n",
                                g_lastColdMs, g_lastAnchorMs, g_lastColdMs / g_lastAnchorMs);
            }
            g_frame->OnCloseAll();
        }
        g_frame = nullptr;
        app.ExitInstance();
    }
    bench::RemoveTree(scratch);
    return code;
}
