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
//
// With --display, the viewer program itself and other PDF viewers are then started on that X
// display in interleaved rounds (a fresh process each time, the disk and the settings warmed by
// an untimed first round): ours on the transcript, each other viewer on the same transcript
// printed to PDF by the suite (--printed-pdf). The screen is grabbed every few milliseconds from
// the exec on; each viewer's figures are the time to the first frame that shows the page's text
// and the time to the frame that no longer changes (for ours: the word index filled beside the
// page), printed side by side with the ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "controllers/core/WordIndexManager.h"
#include "display/transcript/TranscriptPageWnd.h"
#include "display/wordindex/PubWordIndexWnd.h"
#include "display/wordindex/SimpleWordIndexControl.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/gfx/Image.h"
#include "platform/reg/HiveDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "search/DocumentsTbl.h"
#include "shell/app/FolviaApp.h"
#include "shell/app/ViewerMainFrame.h"
#include "tools/bench/BenchArguments.h"
#include "tools/bench/BenchSupport.h"
#ifdef FRAME_OPEN_SCREEN_WATCH
#include "tools/bench/ScreenWatch.h"
#endif

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: frame_open_bench --ptx P3.ptx --pdf P3.pdf --work DIR [--display :N --printed-pdf FILE.pdf\n"
    "                        [--peer-rounds N] [--peers-only] [--keep-frames DIR] [--peer-report FILE.md]\n"
    "                        [--viewers ours,mupdf,qpdfview,evince] [--ours-also PROGRAM]...]\n"
    "                        [benchmark flags]\n"
    "Opening a transcript in the viewer frame beside poppler. With --display, the viewer program and\n"
    "the PDF viewers found (mupdf, qpdfview, evince) are then started on that X display in N\n"
    "interleaved rounds (default 6) after an untimed one, ours on the transcript and the others on\n"
    "FILE.pdf (the transcript printed by the suite), and timed from the exec to the first frame that\n"
    "shows the page's text and to the frame that no longer changes, with the processor time each\n"
    "used; --peers-only runs only that,\n"
    "--keep-frames writes each round's changed frames as PPM pictures, --peer-report writes the\n"
    "table as Markdown too, --viewers picks the viewers, and --ours-also adds another build of the\n"
    "viewer program (or a script that starts one) to the rounds, for a change measured side by side.\n"
    "Google Benchmark's flags (--benchmark_filter=REGEX, --benchmark_repetitions=N, ...) follow the "
    "options.\n";

namespace {

struct Options {
    std::string ptx;
    std::string pdf;
    std::string work;
    // The child of a cold repetition: the pipe to tell on, the picture to compare with.
    bool coldChild = false;
    int signalFd = -1;
    std::string reference;
    // The viewers side by side on an X display.
    std::string display;
    std::string printedPdf;
    int peerRounds = 6;
    bool peersOnly = false;
    std::string keepFrames;
    std::string peerReport;
    // Which of the viewers run (empty: all), and other builds of the viewer program beside ours.
    std::vector<std::string> viewers;
    std::vector<std::string> oursAlso;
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
        RqxGetWordIndexManager()->ReleaseSearchClientForItem(indexRoot, id);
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
        else if (arg == "--display" && hasValue)
            g_options.display = argv[++i];
        else if (arg == "--printed-pdf" && hasValue)
            g_options.printedPdf = argv[++i];
        else if (arg == "--peer-rounds" && hasValue)
            g_options.peerRounds = bench::NumberArgument("frame_open_bench", argv[++i], 1, kUsage);
        else if (arg == "--peers-only")
            g_options.peersOnly = true;
        else if (arg == "--keep-frames" && hasValue)
            g_options.keepFrames = argv[++i];
        else if (arg == "--peer-report" && hasValue)
            g_options.peerReport = argv[++i];
        else if (arg == "--viewers" && hasValue)
            for (std::string rest = argv[++i];;) {
                const std::size_t comma = rest.find(',');
                const std::string name = rest.substr(0, comma);
                if (name != "ours" && name != "mupdf" && name != "qpdfview" && name != "evince") {
                    std::fprintf(
                        stderr,
                        "frame_open_bench: --viewers: \"%s\" is none of ours, mupdf, qpdfview, evince\n",
                        name.c_str());
                    return false;
                }
                g_options.viewers.push_back(name);
                if (comma == std::string::npos) break;
                rest = rest.substr(comma + 1);
            }
        else if (arg == "--ours-also" && hasValue) {
            const std::string program = fs::absolute(argv[++i]).string();
            if (::access(program.c_str(), X_OK) != 0) {
                std::fprintf(stderr, "frame_open_bench: --ours-also: %s is not a program that can be run\n",
                             program.c_str());
                return false;
            }
            g_options.oursAlso.push_back(program);
        } else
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

// ---- the viewers side by side on an X display ----

// A program on PATH, or "" when there is none.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    for (std::string rest = path ? path : "/usr/bin:/bin"; !rest.empty();) {
        const std::size_t colon = rest.find(':');
        const std::string candidate = rest.substr(0, colon) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
    }
    return {};
}

struct Viewer {
    Viewer(std::string name, std::string program, std::string file, bool ours)
        : name(std::move(name)), program(std::move(program)), file(std::move(file)), ours(ours) {}
    std::string name;
    std::string program;
    std::string file;
    bool ours = false;
    std::vector<double> pageText;
    std::vector<double> settled;
    std::vector<double> cpu;
    int failures = 0;
};

double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// The transcript opens without its security warning, as for a user who has ticked "Don't show
// this again" (the count that brings the warning back after many opens starts again).
void SkipSecurityWarning() {
    struct Section : CKvoSettings {
        const char* GetSectionKey() override { return "OptionalMessaging\\TxSecurityWarning"; }
    } section;
    section.WriteInt("DontShow", 1);
    section.WriteInt("DontShowCount", 1);
}

// The environment of a viewer on the display: this program's (its private home and settings),
// without the offscreen platform this program itself uses.
std::vector<std::string> ViewerEnvironment(const std::string& runtimeFolder) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        if (text.rfind("QT_QPA_PLATFORM=", 0) == 0 || text.rfind("DISPLAY=", 0) == 0 ||
            text.rfind("XDG_RUNTIME_DIR=", 0) == 0)
            continue;
        variables.push_back(text);
    }
    variables.push_back("DISPLAY=" + g_options.display);
    variables.push_back("XDG_RUNTIME_DIR=" + runtimeFolder);
    return variables;
}

pid_t StartViewer(const Viewer& viewer, std::vector<std::string>& environment, const std::string& log) {
    std::vector<std::string> args = {viewer.program, viewer.file};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (::posix_spawn(&pid, viewer.program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

double CpuMs(const struct rusage& usage) {
    return (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
}

// Ends a viewer this program started: asked first, then made to. Returns the processor time
// (user and system, in ms) the viewer's own process used, which a loaded machine changes far
// less than the time on the clock.
double StopViewer(pid_t pid) {
    struct rusage usage {};
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 150; ++i) {
        if (::wait4(pid, nullptr, WNOHANG, &usage) == pid) return CpuMs(usage);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::wait4(pid, nullptr, 0, &usage);
    return CpuMs(usage);
}

std::string Figure(double ms) {
    char text[32];
    if (ms < 0) return "—";
    std::snprintf(text, sizeof text, "%.0f", ms);
    return text;
}

std::string Spread(const std::vector<double>& values) {
    if (values.size() < 2) return "—";
    return Figure(*std::min_element(values.begin(), values.end())) + "–" +
           Figure(*std::max_element(values.begin(), values.end()));
}

std::string Ratio(double ours, double theirs) {
    char text[32];
    if (ours < 0 || theirs <= 0) return "—";
    std::snprintf(text, sizeof text, "%.2f", ours / theirs);
    return text;
}

#ifdef FRAME_OPEN_SCREEN_WATCH
// The viewers side by side: 0 when every round of every viewer found showed its page.
int RunPeerRounds() {
    const auto wanted = [](const std::string& name) {
        return g_options.viewers.empty() ||
               std::find(g_options.viewers.begin(), g_options.viewers.end(), name) != g_options.viewers.end();
    };
    std::vector<Viewer> viewers;
    if (wanted("ours"))
        viewers.emplace_back("ours (Folvia, the transcript)", FOLVIA_PROGRAM, g_options.ptx, true);
    for (const std::string& program : g_options.oursAlso)
        viewers.emplace_back("ours-also (" + program + ")", program, g_options.ptx, true);
    std::vector<std::string> missing;
    for (const char* name : {"mupdf", "qpdfview", "evince"}) {
        if (!wanted(name)) continue;
        const std::string program = FindProgram(name);
        if (program.empty())
            missing.push_back(name);
        else
            viewers.emplace_back(name, program, g_options.printedPdf, false);
    }
    for (const std::string& name : missing)
        std::printf("frame_open_bench: %s is not installed: skipped (apt-get install %s)\n", name.c_str(),
                    name.c_str());
    bench::ScreenWatch watch;
    std::string error;
    if (!watch.open(g_options.display, error)) {
        std::fprintf(stderr, "frame_open_bench: %s\n", error.c_str());
        return 1;
    }
    const fs::path runtime = fs::path(g_options.work) / "runtime";
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    std::vector<std::string> environment = ViewerEnvironment(runtime.string());
    const std::string logs = (fs::path(g_options.work) / "viewers.log").string();
    const std::string loadBefore = LoadAverage();
    watch.keepEmptyScreen();
    int code = 0;
    // Round 0 warms the disk and each viewer's settings and is not counted; each later round
    // starts with another viewer, so that none always runs after the same one.
    for (int round = 0; round <= g_options.peerRounds; ++round) {
        for (std::size_t k = 0; k < viewers.size(); ++k) {
            const std::size_t index = (k + static_cast<std::size_t>(round)) % viewers.size();
            Viewer& viewer = viewers[index];
            if (viewer.ours) SkipSecurityWarning();
            std::string keep;
            if (!g_options.keepFrames.empty()) {
                keep = (fs::path(g_options.keepFrames) /
                        (std::to_string(index) + "-" + viewer.name.substr(0, viewer.name.find(' ')) + "-" +
                         std::to_string(round)))
                           .string();
                fs::create_directories(keep);
            }
            const auto start = bench::Clock::now();
            const pid_t pid = StartViewer(viewer, environment, logs);
            if (pid < 0) {
                std::fprintf(stderr, "frame_open_bench: %s could not be started\n", viewer.name.c_str());
                ++viewer.failures;
                continue;
            }
            const bench::WatchResult seen = watch.watch(start, pid, 4, 2500, 30000, 64, keep);
            const double cpu = seen.exited ? -1 : StopViewer(pid);
            const bool ok = seen.settled && !seen.exited && seen.pageTextMs >= 0;
            if (!ok) {
                std::fprintf(stderr, "frame_open_bench: round %d, %s: %s\n", round, viewer.name.c_str(),
                             seen.exited     ? "the viewer ended before its screen settled"
                             : !seen.settled ? "the screen did not settle within 30 s"
                                             : "no page text on the settled screen");
                ++viewer.failures;
                code = 1;
            } else if (round > 0) {
                viewer.pageText.push_back(seen.pageTextMs);
                viewer.settled.push_back(seen.settledMs);
                viewer.cpu.push_back(cpu);
            }
            if (!watch.waitForEmpty(5000))
                std::fprintf(stderr, "frame_open_bench: the screen did not clear after %s\n",
                             viewer.name.c_str());
        }
    }
    const std::string loadAfter = LoadAverage();

    if (viewers.empty()) return code;
    const Viewer& ours = viewers.front();
    const double oursPage = ours.ours ? Median(ours.pageText) : -1;
    const double oursIndex = ours.ours ? Median(ours.settled) : -1;
    std::string table;
    table += "## A cold start on an X display, beside other viewers\n\n";
    table +=
        "Each viewer a fresh process per round, started by the benchmark on the display " +
        g_options.display + "; " + std::to_string(g_options.peerRounds) +
        " interleaved rounds after an untimed one (disk and settings warm); the screen grabbed every 4 ms "
        "from the exec on. Page text: the first frame whose page shows at least half the page text of the "
        "final screen; settled: the last frame that changed (for ours, the word index filled beside the "
        "page); CPU: the processor time of the viewer's own process up to its end, 2.5 s after it "
        "settled. Medians in ms, spread = fastest–slowest round; load average " +
        loadBefore + " before, " + loadAfter + " after.\n\n";
    table +=
        "| viewer | page text ms | spread | settled ms | spread | CPU ms | ours' page / its page | ours' "
        "word "
        "index / its page |\n|---|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const Viewer& viewer : viewers) {
        const double page = Median(viewer.pageText);
        table += "| " + viewer.name + " | " + Figure(page) + " | " + Spread(viewer.pageText) + " | " +
                 Figure(Median(viewer.settled)) + " | " + Spread(viewer.settled) + " | " +
                 Figure(Median(viewer.cpu)) + " | " + (viewer.ours ? "—" : Ratio(oursPage, page)) + " | " +
                 (viewer.ours ? "—" : Ratio(oursIndex, page)) + " |\n";
    }
    for (const std::string& name : missing)
        table += "| " + name + " | skipped: not installed | | | | | | |\n";
    const auto goal = [&](const char* peer, double factor, double figure, const char* what) {
        for (const Viewer& viewer : viewers) {
            if (viewer.name != peer) continue;
            const double page = Median(viewer.pageText);
            if (figure < 0 || page < 0) return;
            char line[256];
            std::snprintf(line, sizeof line,
                          "- %s: %.0f ms against %s's page at %.0f ms × %.1f = %.0f ms: %s\n", what, figure,
                          peer, page, factor, page * factor, figure <= page * factor ? "met" : "not met");
            table += line;
        }
    };
    table += "\n";
    goal("mupdf", 1.5, oursPage, "ours' first page");
    goal("qpdfview", 1.0, oursIndex, "ours' word index filled");
    std::fputs(table.c_str(), stdout);
    if (!g_options.peerReport.empty()) std::ofstream(g_options.peerReport) << table;
    return code;
}
#else
int RunPeerRounds() {
    std::fprintf(stderr,
                 "frame_open_bench: built without the X libraries (libx11-dev, libxext-dev): "
                 "no viewers on a display\n");
    return 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    bench::ExitOnHelp(argc, argv, kUsage);
    if (!ParseOptions(argc, argv)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!g_options.display.empty() && !fs::exists(g_options.printedPdf)) {
        std::fprintf(stderr,
                     "frame_open_bench: --display needs --printed-pdf, the transcript printed to PDF (%s)\n",
                     g_options.printedPdf.empty() ? "none given" : g_options.printedPdf.c_str());
        return 2;
    }
    std::error_code error;
    fs::create_directories(g_options.work, error);
    g_options.work = fs::absolute(g_options.work).string();
    g_options.ptx = fs::absolute(g_options.ptx).string();
    g_options.pdf = fs::absolute(g_options.pdf).string();
    if (!g_options.printedPdf.empty()) g_options.printedPdf = fs::absolute(g_options.printedPdf).string();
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
            } else if (!g_options.peersOnly) {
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
            plat::ui::processEvents();
            if (code == 0 && !g_options.display.empty()) code = RunPeerRounds();
        }
        g_frame = nullptr;
        app.ExitInstance();
    }
    bench::RemoveTree(scratch);
    return code;
}
