// Printing the long transcript of the search corpus to a PDF file through the print engine and
// the virtual PDF printer, beside enscript and ps2pdf making a PDF of the same text, in the same
// run.
//
//   print_pdf_bench --text P3.txt --ptx P3.ptx --work DIR [benchmark flags]
//
// The transcript is written once from the corpus text by our writer when --ptx does not exist
// yet (untimed); the anchor's text (each page's numbered lines, a form feed between pages) is
// written once from the transcript (untimed). Each output PDF is checked for its page count.
//
// Ours/print_pdf_first counts the first print of a process, as a user's first print after
// starting the program: each repetition starts a fresh process of this program
// (--first-print-child), which loads the print setups, starts the window layer, records the PDF
// printer and prints the full-size transcript once; the time runs from the command to that
// process's end.
//
// Ours/print_html_pdf prints a document exhibit: an HTML page of the corpus text's prose, in a
// package with its page information, through the document print handler to a PDF file, the
// document read and laid out once before (as its view has it); Qt/print_html_pdf prints the same
// HTML with Qt's own QTextDocument::print. Both give the CPU time and the bytes a page, and the
// report their ratio. Ours/print_office_pdf prints an office exhibit the same way: the same prose
// as a .docx LibreOffice made of an RTF in Liberation Serif 12 pt (untimed); Qt/print_office_pdf
// prints the HTML set in that font.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <QFont>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "docview/ViewerTech.h"
#include "docview/ViewerTechInfoCreators.h"
#include "foundation/files/FileText.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterPEX.h"
#include "platform/convert/Convert.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/PrintContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/print/Printers.h"
#include "printing/PrintEngine.h"
#include "printing/PrintSetups.h"
#include "printing/TXPrintHandler.h"
#include "printing/content/VTPrintHandler.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/ThemeVX.h"
#include "printstyles/TxPS.h"
#include "tools/bench/BenchArguments.h"
#include "tools/bench/BenchSupport.h"
#include "tools/bench/SearchCorpus.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace fs = std::filesystem;
namespace gfx = plat::gfx;

namespace {

struct Options {
    std::string text;
    std::string ptx;
    std::string work;
    // The child of a first-print repetition: the PDF it writes.
    std::string firstPrintOutput;
    // --print-to: the full-size print written once to this file, no benchmark.
    std::string printTo;
} g_options;

std::string g_self;
double g_lastFirstPrintMs = 0;
double g_lastAnchorMs = 0;
// The document prints' last figures: CPU milliseconds and kilobytes a page, of ours and Qt's
// print of the HTML exhibit (kHtml), then of the office exhibit (kOffice).
constexpr int kHtml = 0, kOffice = 2;
double g_documentCpuPage[4] = {0, 0, 0, 0};
double g_documentKbPage[4] = {0, 0, 0, 0};
std::vector<std::string> g_paragraphs;  // the document exhibits' prose
std::string g_html;                     // the HTML exhibit
std::string g_htmlPex;                  // its package
std::string g_officePex;                // the office exhibit's package

int g_transcriptPages = 0;

// The engine of one print: the handler's pages into the PDF file named for the job.
class PdfEngine : public CPrintEngine {
public:
    PdfEngine(CPreviewHandler& handler, std::string output)
        : m_handler(handler), m_output(std::move(output)) {}
    int StartPrintJob(gfx::PrintContext* dc, gfx::DocInfo& doc, int& cancelled) override {
        doc.output = m_output;
        return CPrintEngine::StartPrintJob(dc, doc, cancelled);
    }
    void PreparePage(gfx::PrintContext* dc, int index, int option) override {
        m_handler.PreparePage(dc, index, option, true);
    }
    bool DrawPage(gfx::PrintContext* dc, int index, int backPage, int /*option*/) override {
        return m_handler.OnDrawPage(*dc, *dc, index, 2.0f, backPage != 0, 1);
    }

private:
    CPreviewHandler& m_handler;
    std::string m_output;
};

// The peak resident memory of the process so far, in MiB.
double PeakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// The page count of a PDF file as pdfinfo reports it; -1 when it cannot be read.
int PdfPages(const std::string& path) {
    const std::string listing = (fs::path(g_options.work) / "pdfinfo.txt").string();
    const std::string command = "pdfinfo '" + path + "' > '" + listing + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return -1;
    std::string text;
    if (!ReadWholeFile(listing, text)) return -1;
    const std::size_t at = text.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 6);
}

// One print of the transcript under the "[No Theme]" setup of the kind (1 full size, 2
// condensed 2 x 2), from the session's open to the file's close; the sheets printed.
int PrintOnce(int kind, const std::string& output, double& paginateMs, double& printMs, double& openMs) {
    CThemeManager& themes = *CThemeManager::GetThemeMgr(0);
    CThemeVX* theme = themes.GetTheme(CThemeManager::kNoThemeName);
    SetPrintTheme(theme);
    CTxPS* setup = kind == 1 ? CurrentPrintSetups().fullSize : CurrentPrintSetups().condensed;
    if (!setup) return -1;
    if (kind == 2) {
        setup->m_nTranscriptRows = 2;
        setup->m_nTranscriptColumns = 2;
    }
    setup->m_nNoCoverPagePrint = 1;
    const auto t0 = bench::Clock::now();
    CTXSessionMgr sessions;
    CTXFile* file = sessions.OpenSession(g_options.ptx.c_str(), "");
    if (!file) return -1;
    CTXAuxData aux;
    file->ReadHeader(themes, aux);
    const auto t1 = bench::Clock::now();
    CTXAndCoverPrintHandler handler(file, &aux, 1, setup);
    PdfEngine engine(handler, output);
    std::string device;
    auto ic = CPrintEngine::GetDefaultPrinterIC(nullptr, &device, &engine);
    if (!ic) return -1;
    const int pages = handler.Paginate(nullptr, *ic);
    const auto t2 = bench::Clock::now();
    const std::optional<plat::ui::print::PrinterInfo> printer = plat::ui::print::findPrinter(device);
    if (!printer) return -1;
    auto dc = gfx::PrintContext::forPdf(printer->device, gfx::JobSettings{});
    const int ok = engine.PrintPages(nullptr, "P6", dc.get(), 1, pages, 1, 1, 0);
    dc.reset();
    sessions.CloseAllSessions();
    const auto t3 = bench::Clock::now();
    openMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    paginateMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    printMs += std::chrono::duration<double, std::milli>(t3 - t2).count();
    return ok ? pages : -1;
}

void OursPrint(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const std::string output =
        (fs::path(g_options.work) / ("ours-" + std::to_string(kind) + ".pdf")).string();
    double open = 0, paginate = 0, print = 0;
    int pages = 0;
    for (auto _ : state) {
        const auto t0 = bench::Clock::now();
        pages = PrintOnce(kind, output, paginate, print, open);
        state.SetIterationTime(bench::SecondsSince(t0));
        if (pages < 0) {
            state.SkipWithError("the print failed");
            return;
        }
    }
    const int printed = PdfPages(output);
    if (printed != pages) {
        state.SkipWithError("the PDF has another page count");
        return;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["open_ms"] = open / n;
    state.counters["paginate_ms"] = paginate / n;
    state.counters["print_ms"] = print / n;
    state.counters["pdf_pages"] = printed;
    state.counters["transcript_pages"] = g_transcriptPages;
    state.counters["pages_per_s"] = benchmark::Counter(printed * n, benchmark::Counter::kIsRate);
    state.counters["peak_mib"] = PeakMiB();
}

// The first print of a fresh process, from the command to the process's end; the PDF's page
// count must be the full-size print's.
void OursFirstPrint(benchmark::State& state) {
    const std::string output = (fs::path(g_options.work) / "ours-first.pdf").string();
    for (auto _ : state) {
        std::vector<std::string> args = {
            g_self, "--ptx", g_options.ptx, "--work", g_options.work, "--first-print-child", output};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const auto t0 = bench::Clock::now();
        pid_t pid = -1;
        int status = 0;
        const bool started = ::posix_spawn(&pid, g_self.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
        if (started) ::waitpid(pid, &status, 0);
        state.SetIterationTime(bench::SecondsSince(t0));
        g_lastFirstPrintMs = bench::SecondsSince(t0) * 1e3;
        if (!started || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the first print in a fresh process failed");
            return;
        }
    }
    const int printed = PdfPages(output);
    state.counters["pdf_pages"] = printed;
    if (printed <= 0) state.SkipWithError("the first print's PDF cannot be read");
}

// The anchor: the same text through enscript to PostScript and ps2pdf to PDF.
void AnchorPrint(benchmark::State& state) {
    const std::string text = (fs::path(g_options.work) / "anchor.txt").string();
    const std::string ps = (fs::path(g_options.work) / "anchor.ps").string();
    const std::string pdf = (fs::path(g_options.work) / "anchor.pdf").string();
    for (auto _ : state) {
        const auto t0 = bench::Clock::now();
        const int a = bench::RunTool("enscript",
                                     {"--quiet", "--no-header", "--font=Courier10", "--truncate-lines",
                                      "--lines-per-page=26", "--output=" + ps, text},
                                     g_options.work);
        const int b = a == 0 ? bench::RunTool("ps2pdf", {ps, pdf}, g_options.work) : -1;
        state.SetIterationTime(bench::SecondsSince(t0));
        g_lastAnchorMs = bench::SecondsSince(t0) * 1e3;
        if (a != 0 || b != 0) {
            state.SkipWithError("enscript or ps2pdf failed (are enscript and ghostscript installed?)");
            return;
        }
    }
    const int printed = PdfPages(pdf);
    state.counters["pdf_pages"] = printed;
    if (printed != g_transcriptPages) state.SkipWithError("the anchor's PDF has another page count");
}

// The CPU time of this process so far, in seconds.
double CpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A document exhibit of the file's bytes named `name`, packed with its page information as a
// bundle keeps a document; its package's path, empty when it cannot be made.
std::string WriteExhibit(const std::string& name, const std::string& bytes) {
    const fs::path folder = fs::path(g_options.work) / "exhibit";
    std::error_code error;
    fs::create_directories(folder, error);
    const std::string source = (folder / name).string();
    const std::string pageInfo = source + ".pageml.xml";
    if (!WriteWholeFile(source, bytes)) return {};
    try {
        CViewerTechPageInfoCreator(false).CreatePageInfo(source, pageInfo);
    } catch (...) {
        return {};
    }
    CPexAuxData record;
    record.m_bIsImage = false;
    CAddFilePEX document;
    document.m_strSource = source;
    document.m_strFileName = name;
    CAddFilePEX pageML;
    pageML.m_strSource = pageInfo;
    pageML.m_strFileName = "PAGEML.xml";
    const std::string pex = source + ".pex";
    fs::remove(pex, error);
    return CWriterPEX().WritePEX(pex.c_str(), &record, &document, nullptr, nullptr, &pageML) ? pex : std::string();
}

// The document exhibits' prose: the corpus text's first lines as paragraphs of twelve lines
// (about twenty pages).
bool ReadProse() {
    std::string text;
    if (!ReadWholeFile(g_options.text, text)) return false;
    std::string paragraph;
    std::size_t lines = 0;
    for (std::size_t at = 0; at < text.size() && lines < 1100;) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        for (char& c : line)
            if (c == '<' || c == '>' || c == '&' || c == '\f' || c == '\r' || c == '\\' || c == '{' || c == '}')
                c = ' ';
        paragraph += line + " ";
        if (++lines % 12 == 0) {
            g_paragraphs.push_back(paragraph);
            paragraph.clear();
        }
    }
    if (!paragraph.empty()) g_paragraphs.push_back(paragraph);
    return !g_paragraphs.empty();
}

// The prose as an HTML page of paragraphs, in its exhibit.
bool WriteHtmlExhibit() {
    std::string html = "<html><body><h1>Exhibit</h1>";
    for (const std::string& paragraph : g_paragraphs) html += "<p>" + paragraph + "</p>\n";
    g_html = html + "</body></html>\n";
    g_htmlPex = WriteExhibit("exhibit.html", g_html);
    return !g_htmlPex.empty();
}

// The prose as a .docx that LibreOffice makes of an RTF in Liberation Serif 12 pt, in its
// exhibit.
bool WriteOfficeExhibit() {
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Liberation Serif;}}\\f0\\fs24 ";
    for (const std::string& paragraph : g_paragraphs) rtf += paragraph + "\\par\n";
    const fs::path folder = fs::path(g_options.work) / "office";
    std::error_code error;
    fs::create_directories(folder, error);
    const std::string input = (folder / "exhibit.rtf").string();
    if (!WriteWholeFile(input, rtf + "}")) return false;
    plat::convert::Options options;
    options.profile = (folder / "profile").string();
    std::string produced, details, docx;
    if (plat::convert::convert(options, input, folder.string(), "docx", produced, details,
                               [](const std::string&) {}) != plat::convert::Result::Ok ||
        !ReadWholeFile(produced, docx))
        return false;
    g_officePex = WriteExhibit("exhibit.docx", docx);
    return !g_officePex.empty();
}

// Keeps the CPU time and the bytes a page of a document print (kHtml or kOffice, + 1 for Qt's) in
// the state's counters and for the closing lines; false when the PDF cannot be read.
bool KeepDocumentFigures(benchmark::State& state, int who, double cpu, const std::string& output) {
    const int printed = PdfPages(output);
    std::error_code error;
    const auto bytes = fs::file_size(output, error);
    if (printed <= 0 || error) return false;
    const double n = static_cast<double>(state.iterations());
    g_documentCpuPage[who] = cpu / n / printed * 1e3;
    g_documentKbPage[who] = static_cast<double>(bytes) / printed / 1024.0;
    state.counters["pdf_pages"] = printed;
    state.counters["cpu_ms_per_page"] = g_documentCpuPage[who];
    state.counters["kb_per_page"] = g_documentKbPage[who];
    return true;
}

// A document exhibit through the document print handler under the "[No Theme]" document setup,
// paginated against the virtual PDF printer and printed through the print engine.
void PrintDocument(benchmark::State& state, const std::string& pex, int who) {
    const std::string output = (fs::path(g_options.work) / ("ours-" + std::to_string(who) + ".pdf")).string();
    CThemeVX* theme = CThemeManager::GetThemeMgr(0)->GetTheme(CThemeManager::kNoThemeName);
    SetPrintTheme(theme);
    CTxPS* setup = theme ? dynamic_cast<CTxPS*>(theme->GetPS(10)) : nullptr;
    if (!setup) {
        state.SkipWithError("no document print setup");
        return;
    }
    double cpu = 0;
    for (auto _ : state) {
        const auto t0 = bench::Clock::now();
        const double c0 = CpuSeconds();
        CVTPrintHandler handler(1, pex, setup);
        PdfEngine engine(handler, output);
        std::string device;
        auto ic = CPrintEngine::GetDefaultPrinterIC(nullptr, &device, &engine);
        const std::optional<plat::ui::print::PrinterInfo> printer = plat::ui::print::findPrinter(device);
        const int pages = ic ? handler.Paginate(nullptr, *ic) : 0;
        int ok = 0;
        if (printer && pages > 0) {
            auto dc = gfx::PrintContext::forPdf(printer->device, gfx::JobSettings{});
            ok = engine.PrintPages(nullptr, "Exhibit", dc.get(), 1, pages, 1, 1, 0);
        }
        cpu += CpuSeconds() - c0;
        state.SetIterationTime(bench::SecondsSince(t0));
        if (!ok) {
            state.SkipWithError("the document print failed");
            return;
        }
    }
    if (!KeepDocumentFigures(state, who, cpu, output)) state.SkipWithError("the document's PDF cannot be read");
}

// HTML printed by Qt's own QTextDocument::print to a PDF file, in `font` when one is given.
void QtPrintHtml(benchmark::State& state, const QFont* font, int who) {
    const std::string output = (fs::path(g_options.work) / ("qt-" + std::to_string(who) + ".pdf")).string();
    double cpu = 0;
    for (auto _ : state) {
        const auto t0 = bench::Clock::now();
        const double c0 = CpuSeconds();
        {
            QPdfWriter writer(QString::fromStdString(output));
            QTextDocument document;
            if (font) document.setDefaultFont(*font);
            document.setHtml(QString::fromStdString(g_html));
            document.print(&writer);
        }
        cpu += CpuSeconds() - c0;
        state.SetIterationTime(bench::SecondsSince(t0));
    }
    if (!KeepDocumentFigures(state, who, cpu, output)) state.SkipWithError("Qt's PDF cannot be read");
}

void OursHtmlPrint(benchmark::State& state) {
    PrintDocument(state, g_htmlPex, kHtml);
}
void QtHtmlPrint(benchmark::State& state) {
    QtPrintHtml(state, nullptr, kHtml + 1);
}
void OursOfficePrint(benchmark::State& state) {
    PrintDocument(state, g_officePex, kOffice);
}
void QtOfficePrint(benchmark::State& state) {
    const QFont serif(QStringLiteral("Liberation Serif"), 12);
    QtPrintHtml(state, &serif, kOffice + 1);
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
        else if (arg == "--work" && hasValue)
            g_options.work = argv[++i];
        else if (arg == "--first-print-child" && hasValue)
            g_options.firstPrintOutput = argv[++i];
        else if (arg == "--print-to" && hasValue)
            g_options.printTo = argv[++i];
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return !g_options.ptx.empty() && !g_options.work.empty();
}

// The transcript written once from the corpus text through our writer.
bool EnsureTranscript(CThemeManager& themes) {
    return bench::EnsureCorpusTranscript(g_options.ptx, g_options.text, themes, "print_pdf_bench");
}

// The anchor's text: each page's numbered lines, a form feed between pages.
bool WriteAnchorText() {
    CTXSessionMgr sessions;
    CTXFile* file = sessions.OpenSession(g_options.ptx.c_str(), "");
    if (!file) return false;
    g_transcriptPages = file->GetPageCount();
    std::string text;
    for (int p = 0; p < g_transcriptPages; ++p) {
        if (p > 0) text += '\f';
        CTranscriptPage* page = file->GetPage(static_cast<unsigned>(p));
        if (!page) return false;
        for (CNumberedLine* line = page->GetFirstLine(); line; line = line->GetNext()) {
            char number[8];
            std::snprintf(number, sizeof number, "%2d  ", line->GetLineNumber());
            std::string body = line->GetText();
            for (char& c : body)
                if (c == '\n') c = ' ';
            text += number + body + "\n";
        }
        file->ReleasePage(page);
    }
    sessions.CloseAllSessions();
    return WriteWholeFile((fs::path(g_options.work) / "anchor.txt").string(), text);
}

// The child of a first-print repetition, in the environment its parent made: 0 when the
// full-size print was written.
int RunFirstPrintChild() {
    if (CThemeManager::GetThemeMgr(0) == nullptr) return 1;
    plat::ui::ensureApplication();
    plat::ui::print::setDefaultPrinter("");
    CPrintEngine::RecordPdfPrinterName();
    double paginate = 0, print = 0, open = 0;
    return PrintOnce(1, g_options.firstPrintOutput, paginate, print, open) > 0 ? 0 : 1;
}

}  // namespace

constexpr const char* kUsage =
    "usage: print_pdf_bench [--text P3.txt] --ptx P3.ptx --work DIR [benchmark flags]\n"
    "       print_pdf_bench --ptx P3.ptx --work DIR --print-to FILE.pdf\nPrinting a transcript "
    "to PDF beside an outside typesetter; with --print-to, the full-size print written once to FILE.pdf\n"
    "(the other benchmarks' input of the suite's own PDF).\n"
    "Google Benchmark's flags (--benchmark_filter=REGEX, --benchmark_repetitions=N, ...) follow the "
    "options.\n";

int main(int argc, char** argv) {
    bench::ExitOnHelp(argc, argv, kUsage);
    if (!ParseOptions(argc, argv)) {
        std::fprintf(stderr,
                     "usage: print_pdf_bench [--text P3.txt] --ptx P3.ptx --work DIR [benchmark flags]\n");
        return 2;
    }
    std::error_code error;
    fs::create_directories(g_options.work, error);
    g_options.work = fs::absolute(g_options.work).string();
    g_options.ptx = fs::absolute(g_options.ptx).string();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!g_options.firstPrintOutput.empty()) return RunFirstPrintChild();
    ::setenv("TMPDIR", g_options.work.c_str(), 1);
    if (!g_options.printTo.empty()) {
        if (!fs::exists(g_options.ptx)) {
            std::fprintf(stderr, "print_pdf_bench: %s does not exist\n", g_options.ptx.c_str());
            return 1;
        }
        // Written under a temporary name, so that a broken print leaves no file that looks whole.
        const std::string partial = g_options.printTo + ".partial";
        const std::string scratch = bench::MakeScratchEnvironment("print-pdf-bench");
        g_options.firstPrintOutput = partial;
        const int code = RunFirstPrintChild();
        bench::RemoveTree(scratch);
        if (code != 0 || PdfPages(partial) <= 0) {
            std::fprintf(stderr, "print_pdf_bench: the transcript could not be printed to %s\n",
                         g_options.printTo.c_str());
            fs::remove(partial, error);
            return 1;
        }
        fs::rename(partial, g_options.printTo, error);
        return error ? 1 : 0;
    }
    g_self = fs::canonical("/proc/self/exe").string();
    bench::MakeScratchEnvironment("print-pdf-bench");
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    if (themes == nullptr || !EnsureTranscript(*themes)) return 1;
    plat::ui::ensureApplication();
    // No system printer: the virtual PDF printer is the default.
    plat::ui::print::setDefaultPrinter("");
    CPrintEngine::RecordPdfPrinterName();
    if (!WriteAnchorText()) {
        std::fprintf(stderr, "print_pdf_bench: the anchor's text could not be written\n");
        return 1;
    }
    // The document print's handler is a hidden child of the main window, and its document is
    // laid out by the document view once, as its view lays it out.
    plat::ui::Window main;
    main.create(plat::ui::WindowKind::TopLevel, gfx::Rect{0, 0, 400, 300}, "Main");
    plat::ui::setMainWindow(&main);
    const bool documents = !g_options.text.empty() && ViewerTechInit() && ReadProse() && WriteHtmlExhibit();
    if (!documents) std::fprintf(stderr, "print_pdf_bench: the document exhibit could not be made\n");
    const bool office = documents && WriteOfficeExhibit();
    if (documents && !office)
        std::fprintf(stderr, "print_pdf_bench: the office exhibit could not be made (is LibreOffice installed?)\n");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RegisterBenchmark("Ours/print_pdf", OursPrint)
        ->Arg(1)
        ->Arg(2)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Ours/print_pdf_first", OursFirstPrint)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Anchor/enscript_ps2pdf", AnchorPrint)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    if (documents) {
        benchmark::RegisterBenchmark("Ours/print_html_pdf", OursHtmlPrint)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Qt/print_html_pdf", QtHtmlPrint)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    if (office) {
        benchmark::RegisterBenchmark("Ours/print_office_pdf", OursOfficePrint)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Qt/print_office_pdf", QtOfficePrint)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_lastFirstPrintMs > 0 && g_lastAnchorMs > 0)
        std::printf("first print in a fresh process: ours %.0f ms, enscript + ps2pdf %.0f ms (%.2fx)\n",
                    g_lastFirstPrintMs, g_lastAnchorMs, g_lastFirstPrintMs / g_lastAnchorMs);
    for (const int who : {kHtml, kOffice}) {
        const double* cpu = g_documentCpuPage + who;
        const double* kb = g_documentKbPage + who;
        if (cpu[0] > 0 && cpu[1] > 0)
            std::printf(
                "%s exhibit print a page: ours %.1f ms CPU and %.1f KB, Qt's QTextDocument::print %.1f ms CPU "
                "and %.1f KB (%.2fx CPU, %.2fx size)\n",
                who == kHtml ? "HTML" : "Office", cpu[0], kb[0], cpu[1], kb[1], cpu[0] / cpu[1], kb[0] / kb[1]);
    }
    plat::ui::setMainWindow(nullptr);
    if (documents) ViewerTechDeInit();
    return 0;
}
