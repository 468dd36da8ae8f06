// Opening a scanned exhibit to its first painted page in the image window, beside a PDF reader's
// first page of the same scans, in the same run; then paging, zoom and a page full of hits.
//
//   image_open_bench --corpus DIR [--pages N] --work DIR [benchmark flags]
//
// The corpus is made once, by our own code, when DIR/complete does not exist yet (untimed):
// N Letter pages at 300 dpi (2,550 x 3,300, 1 bit) of typed lines drawn through the drawing layer,
// each written as a CCITT G4 TIFF (one page in ten tagged min-is-black); the pages packed as N
// members of a portable exhibit ("pages.pex"), the same pages as one N-page TIFF member
// ("multi.pex"), and the same G4 data as an N-page PDF ("pages.pdf", one CCITT-fax image per
// 612 x 792-point page) by the minimal writer below. Everything paints offscreen.
//
// The warm figure opens the exhibit in an image window made beforehand; its first painted page
// is kept as the reference picture. The cold figure starts a fresh process of this program for
// each repetition (--cold-child): it starts the image library, creates its windows, opens the
// exhibit and paints; the time runs from the command to the moment its page has been grabbed,
// which the child tells through a pipe before it compares the page with the reference (a child
// whose page differs fails the figure).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "display/documents/ContentUI.h"
#include "display/documents/ImageContentUI.h"
#include "images/engine/ImageLibrary.h"
#include "images/engine/PageHilites.h"
#include "images/engine/TzImage.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterPEX.h"
#include "images/ui/ImageDoc.h"
#include "images/ui/PubImageView.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tools/bench/BenchArguments.h"
#include "tools/bench/BenchSupport.h"

namespace fs = std::filesystem;
namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
constexpr int kPageWidth = 2550;
constexpr int kPageHeight = 3300;
constexpr int kHits = 1000;

struct Options {
    std::string corpus;
    std::string work;
    int pages = 200;
    // The child of a cold repetition: the pipe to tell on.
    bool coldChild = false;
    int signalFd = -1;
} g_options;

std::string g_self;
double g_lastWarmMs = 0;
double g_lastColdMs = 0;
double g_lastAnchorMs = 0;

std::string ReferencePath() {
    return (fs::path(g_options.work) / "reference.png").string();
}

ui::Window* g_host = nullptr;

std::string CorpusFile(const char* name) {
    return (fs::path(g_options.corpus) / name).string();
}

double Ms(bench::Clock::time_point from, bench::Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// ---- the corpus ----

// A deposition-like line of words from a fixed word list.
std::string TypedLine(std::mt19937& random) {
    static const char* const kWords[] = {
        "the",       "witness", "stated",   "that",     "on",        "March",  "exhibit", "counsel",
        "objection", "record",  "question", "answer",   "agreement", "signed", "page",    "letter",
        "received",  "copy",    "office",   "shipment", "invoice",   "paid",   "date",    "yes",
    };
    std::uniform_int_distribution<std::size_t> word(0, std::size(kWords) - 1);
    std::uniform_int_distribution<int> length(50, 72);
    const std::size_t target = static_cast<std::size_t>(length(random));
    std::string line;
    while (line.size() < target) {
        if (!line.empty()) line += ' ';
        line += kWords[word(random)];
    }
    return line;
}

// A page of typed lines drawn by the drawing layer, as rows of 1-bit pixels (1 black) from the top.
std::vector<std::uint8_t> DrawPage(int index) {
    gfx::Image page(kPageWidth, kPageHeight);
    page.fill(gfx::rgb(255, 255, 255));
    {
        gfx::DC dc(page);
        gfx::FontSpec font;
        font.face = "Courier New";
        font.height = -42;  // 10 points at 300 dpi
        dc.selectFont(font);
        dc.setTextColor(gfx::rgb(0, 0, 0));
        dc.setBkMode(gfx::BkMode::Transparent);
        std::mt19937 random(static_cast<unsigned>(index) * 7919u + 17u);
        dc.textOut(300, 240, "Page " + std::to_string(index + 1));
        for (int line = 0; line < 38; ++line) dc.textOut(300, 360 + line * 75, TypedLine(random));
    }
    // The packed picture's rows are 24-bit and from the bottom.
    const std::string dib = page.toPackedDib();
    const int stride = (kPageWidth * 3 + 3) & ~3;
    const int rowBytes = (kPageWidth + 7) / 8;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(rowBytes) * kPageHeight, 0);
    for (int y = 0; y < kPageHeight; ++y) {
        const auto* source = reinterpret_cast<const std::uint8_t*>(dib.data()) + 40 +
                             static_cast<std::size_t>(kPageHeight - 1 - y) * stride;
        std::uint8_t* row = bits.data() + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < kPageWidth; ++x) {
            const int grey = (source[3 * x] + source[3 * x + 1] + source[3 * x + 2]) / 3;
            if (grey < 128) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    return bits;
}

// Writes one G4 page into an open TIFF; min-is-black pages carry the bits inverted.
bool WriteG4Page(TIFF* tiff, const std::vector<std::uint8_t>& bits, bool minIsBlack, int page, int pages) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kPageWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kPageHeight);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, minIsBlack ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kPageHeight);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0f);
    if (pages > 1) {
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page, pages);
    }
    const int rowBytes = (kPageWidth + 7) / 8;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes));
    for (int y = 0; y < kPageHeight; ++y) {
        const std::uint8_t* source = bits.data() + static_cast<std::size_t>(y) * rowBytes;
        for (int i = 0; i < rowBytes; ++i)
            row[i] = minIsBlack ? static_cast<std::uint8_t>(~source[i]) : source[i];
        if (TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) != 1) return false;
    }
    return TIFFWriteDirectory(tiff) == 1;
}

// The coded G4 bytes of a one-strip TIFF page.
std::string ReadG4Strip(const std::string& path) {
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr) return {};
    std::string data;
    const tmsize_t size = TIFFRawStripSize(tiff, 0);
    if (size > 0) {
        data.resize(static_cast<std::size_t>(size));
        if (TIFFReadRawStrip(tiff, 0, data.data(), size) != size) data.clear();
    }
    TIFFClose(tiff);
    return data;
}

// The smallest PDF that shows one CCITT-fax image per Letter page: catalog, page tree, and per
// page its object, content stream and image.
bool WriteFaxPdf(const std::string& path, const std::vector<std::string>& strips,
                 const std::vector<bool>& inverted) {
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    const auto object = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    const int pages = static_cast<int>(strips.size());
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 3 * i) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>");
    const std::string content = "q 612 0 0 792 0 0 cm /Im0 Do Q";
    for (int i = 0; i < pages; ++i) {
        const int first = 3 + 3 * i;
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 " +
               std::to_string(first + 2) + " 0 R >> >> /Contents " + std::to_string(first + 1) + " 0 R >>");
        object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
        // The coder's white is the page's black on a min-is-black page: decoded the other way.
        object("<< /Type /XObject /Subtype /Image /Width " + std::to_string(kPageWidth) + " /Height " +
               std::to_string(kPageHeight) + " /ColorSpace /DeviceGray /BitsPerComponent 1" +
               (inverted[static_cast<std::size_t>(i)] ? " /Decode [1 0]" : "") +
               " /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns " + std::to_string(kPageWidth) +
               " /Rows " + std::to_string(kPageHeight) + " >> /Length " +
               std::to_string(strips[static_cast<std::size_t>(i)].size()) + " >>\nstream\n" +
               strips[static_cast<std::size_t>(i)] + "\nendstream");
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    std::ofstream out(path, std::ios::binary);
    out.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
    return static_cast<bool>(out);
}

bool MakeCorpus() {
    if (fs::exists(CorpusFile("complete"))) return true;
    std::fprintf(stderr, "image_open_bench: making %d pages in %s\n", g_options.pages,
                 g_options.corpus.c_str());
    const fs::path pagesDir = fs::path(g_options.corpus) / "pages";
    fs::create_directories(pagesDir);
    TIFF* multi = TIFFOpen((pagesDir / "all.tif").c_str(), "w");
    if (multi == nullptr) return false;
    std::vector<std::string> images;
    std::vector<std::string> strips;
    std::vector<bool> inverted;
    bool ok = true;
    for (int i = 0; i < g_options.pages && ok; ++i) {
        const std::vector<std::uint8_t> bits = DrawPage(i);
        const bool minIsBlack = i % 10 == 9;
        char name[32];
        std::snprintf(name, sizeof name, "p%03d.tif", i + 1);
        const std::string path = (pagesDir / name).string();
        TIFF* single = TIFFOpen(path.c_str(), "w");
        ok = single != nullptr && WriteG4Page(single, bits, minIsBlack, 0, 1);
        if (single != nullptr) TIFFClose(single);
        ok = ok && WriteG4Page(multi, bits, minIsBlack, i, g_options.pages);
        images.push_back(path);
        strips.push_back(ReadG4Strip(path));
        inverted.push_back(minIsBlack);
        ok = ok && !strips.back().empty();
    }
    TIFFClose(multi);
    if (!ok) return false;

    CPexAuxData record;
    record.m_strGUID = "b7000000-0000-4000-8000-000000000007";
    record.m_strName = "Ex 7";
    if (CPEXFileFactory::ConstructImagePEXFile(CorpusFile("pages.pex"), &images, &record, 1, nullptr) != 0)
        return false;
    CPexAuxData single;
    single.m_strGUID = "b7000000-0000-4000-8000-000000000008";
    single.m_strName = "Ex 8";
    const std::vector<std::string> all{(pagesDir / "all.tif").string()};
    if (CPEXFileFactory::ConstructImagePEXFile(CorpusFile("multi.pex"), &all, &single, g_options.pages,
                                               nullptr) != 0)
        return false;
    if (!WriteFaxPdf(CorpusFile("pages.pdf"), strips, inverted)) return false;
    std::ofstream(CorpusFile("complete")) << g_options.pages << "\n";
    return true;
}

// ---- the runs ----

// The image window of a document page, 1,280 x 1,024 below its bar, in the host.
struct ImageWindow {
    std::unique_ptr<CImageContentUI> window;

    bool Create() {
        window = std::make_unique<CImageContentUI>(g_host);
        if (!window->create(ui::WindowKind::Child, gfx::Rect{0, 0, kWidth, kHeight + 40})) return false;
        if (!window->OnCreate()) return false;
        const int bar = window->GetToolBar()->heightForWidth(kWidth);
        window->moveWindow(gfx::Rect{0, 0, kWidth, kHeight + bar});
        window->show();
        return true;
    }
    CPubImageView& View() { return *window->GetView(); }
    CPubImageDoc& Document() { return *window->GetDocument(); }

    // The document opened at zoom 100 % without a fit, its first page shown.
    bool Open(const std::string& path) {
        if (CheckContentFileAccess(path) != 0 || !Document().OnOpenDocument(path)) return false;
        Document().GetImage()->SetFit(0);
        Document().GetImage()->SetZoomScale(1.0f);
        View().OnInitialUpdate();
        return true;
    }
};

// The P7 figure: from the package's path to the first page painted, each step timed.
void FirstPaint(benchmark::State& state) {
    const std::string path = CorpusFile("pages.pex");
    double open = 0;
    double update = 0;
    double draw = 0;
    for (auto _ : state) {
        ImageWindow shown;
        if (!shown.Create()) {
            state.SkipWithError("the image window could not be made");
            break;
        }
        const auto t0 = bench::Clock::now();
        const bool opened = CheckContentFileAccess(path) == 0 && shown.Document().OnOpenDocument(path);
        if (opened) {
            shown.Document().GetImage()->SetFit(0);
            shown.Document().GetImage()->SetZoomScale(1.0f);
        }
        const auto t1 = bench::Clock::now();
        if (!opened) {
            state.SkipWithError(("the exhibit does not open: " + ImageDocLastError()).c_str());
            break;
        }
        shown.View().OnInitialUpdate();
        const auto t2 = bench::Clock::now();
        shown.View().repaintNow();
        const auto t3 = bench::Clock::now();
        if (shown.View().GetLastDrawStatus() != 0) {
            state.SkipWithError("the first page was not painted");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t3 - t0).count());
        // The first page as every cold start must paint it too.
        if (!fs::exists(ReferencePath())) shown.View().grab().savePng(ReferencePath());
        g_lastWarmMs = Ms(t0, t3);
        open += Ms(t0, t1);
        update += Ms(t1, t2);
        draw += Ms(t2, t3);
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["open_ms"] = open / n;
    state.counters["update_ms"] = update / n;
    state.counters["draw_ms"] = draw / n;
}

// The anchor: the first page of the same scans as a PDF, rendered to a picture at 96 dpi.
void AnchorFirstPage(benchmark::State& state) {
    const std::string prefix = (fs::path(g_options.work) / "anchor").string();
    const std::string pdf = CorpusFile("pages.pdf");
    for (auto _ : state) {
        const auto t0 = bench::Clock::now();
        const int code = bench::RunTool("pdftoppm", {"-f", "1", "-l", "1", "-r", "96", "-png", pdf, prefix},
                                        g_options.work);
        state.SetIterationTime(bench::SecondsSince(t0));
        g_lastAnchorMs = bench::SecondsSince(t0) * 1e3;
        if (code != 0) {
            state.SkipWithError("pdftoppm failed");
            break;
        }
    }
}

// A fresh process from the command to its first painted page, checked against the reference.
void ColdFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        int fds[2];
        if (::pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        std::vector<std::string> args = {g_self,   "--cold-child", "--corpus",    g_options.corpus,
                                         "--work", g_options.work, "--signal-fd", std::to_string(fds[1])};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const auto t0 = bench::Clock::now();
        pid_t pid = -1;
        if (::posix_spawn(&pid, g_self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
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
                                    ? "the cold start's first page differs from the reference"
                                    : "the cold start did not paint its first page");
            break;
        }
        g_lastColdMs = Ms(t0, t1);
    }
}

// The next page and its paint, through every page and round again; range 0: the pages as
// members, 1: as one multi-page TIFF member.
void NextPage(benchmark::State& state) {
    ImageWindow shown;
    const std::string path = CorpusFile(state.range(0) == 0 ? "pages.pex" : "multi.pex");
    if (!shown.Create() || !shown.Open(path)) {
        state.SkipWithError(("the exhibit does not open: " + ImageDocLastError()).c_str());
        return;
    }
    shown.View().repaintNow();
    int pages = 0;
    shown.View().GetPageCount(pages);
    for (auto _ : state) {
        int page = 0;
        shown.View().GetCurrentPage(page);
        if (page < pages)
            shown.View().NextPage();
        else
            shown.View().GoToPage(1);
        shown.View().repaintNow();
    }
    state.counters["pages"] = pages;
}

// A screen of the first page painted afresh at a zoom (in per cent).
void ZoomPaint(benchmark::State& state) {
    ImageWindow shown;
    if (!shown.Create() || !shown.Open(CorpusFile("pages.pex"))) {
        state.SkipWithError("the exhibit does not open");
        return;
    }
    shown.View().Zoom(static_cast<float>(state.range(0)) / 100.0f);
    shown.View().repaintNow();
    for (auto _ : state) {
        shown.View().ResetImageBitmap();
        shown.View().repaintNow();
    }
}

// A screen of a page with 1,000 search hits painted afresh at zoom 100 %.
void HitsPaint(benchmark::State& state) {
    ImageWindow shown;
    if (!shown.Create() || !shown.Open(CorpusFile("pages.pex"))) {
        state.SkipWithError("the exhibit does not open");
        return;
    }
    std::mt19937 random(7);
    std::uniform_int_distribution<int> column(0, 59);
    for (int i = 0; i < kHits; ++i) {
        auto hit = std::make_shared<CSearchHitHilite>(
            TzImage::RectF{static_cast<float>(300 + column(random) * 30),
                           static_cast<float>(360 + (i % 38) * 75), 120, 45},
            0);
        hit->m_crColor = TzImage::MakeColor(192, 192, 192);
        hit->m_bInteractive = false;
        shown.Document().AddHilite(hit);
    }
    shown.View().repaintNow();
    for (auto _ : state) {
        shown.View().ResetImageBitmap();
        shown.View().repaintNow();
    }
    state.counters["hits"] =
        static_cast<double>(shown.Document().GetImage()->GetPageHilites(0).GetHilites().size());
}

bool ParseOptions(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--corpus" && hasValue)
            g_options.corpus = argv[++i];
        else if (arg == "--work" && hasValue)
            g_options.work = argv[++i];
        else if (arg == "--pages" && hasValue)
            g_options.pages = std::atoi(argv[++i]);
        else if (arg == "--cold-child")
            g_options.coldChild = true;
        else if (arg == "--signal-fd" && hasValue)
            g_options.signalFd = std::atoi(argv[++i]);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return !g_options.corpus.empty() && !g_options.work.empty() && g_options.pages > 0;
}

// The cold child: the image library started, the host and the image window created, the
// exhibit opened and its first page painted as the warm figure does; the parent is told, then
// the page is compared with the reference. 0 when it matches, 3 when it differs, 1 when the
// exhibit did not open.
int RunColdChild() {
    ui::ensureApplication();
    StartImageLibrary();
    int code = 1;
    {
        ui::Window host;
        host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, kWidth, kHeight + 80}, "Host");
        host.show();
        g_host = &host;
        ImageWindow shown;
        if (shown.Create() && shown.Open(CorpusFile("pages.pex"))) {
            shown.View().repaintNow();
            const gfx::Image page = shown.View().grab();
            const char byte = 1;
            if (::write(g_options.signalFd, &byte, 1) == 1) {
                ::close(g_options.signalFd);
                std::ifstream in(ReferencePath(), std::ios::binary);
                const gfx::Image reference =
                    gfx::Image::fromData(std::string(std::istreambuf_iterator<char>(in), {}));
                bool same = shown.View().GetLastDrawStatus() == 0 && !page.isNull() && !reference.isNull() &&
                            reference.width() == page.width() && reference.height() == page.height();
                for (int y = 0; same && y < page.height(); ++y)
                    for (int x = 0; same && x < page.width(); ++x)
                        same = page.pixel(x, y) == reference.pixel(x, y);
                code = same ? 0 : 3;
            }
        }
        g_host = nullptr;
    }
    ReleaseImageLibrary();
    return code;
}

}  // namespace

constexpr const char* kUsage =
    "usage: image_open_bench --corpus DIR [--pages N] --work DIR [benchmark flags]\nOpening image exhibits "
    "in document pages beside outside decoders.\n"
    "Google Benchmark's flags (--benchmark_filter=REGEX, --benchmark_repetitions=N, ...) follow the "
    "options.\n";

int main(int argc, char** argv) {
    bench::ExitOnHelp(argc, argv, kUsage);
    if (!ParseOptions(argc, argv)) {
        std::fprintf(stderr,
                     "usage: image_open_bench --corpus DIR [--pages N] --work DIR [benchmark flags]\n");
        return 2;
    }
    std::error_code error;
    fs::create_directories(g_options.work, error);
    fs::create_directories(g_options.corpus, error);
    g_options.work = fs::absolute(g_options.work).string();
    g_options.corpus = fs::absolute(g_options.corpus).string();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A cold child runs in the environment its parent made, on the corpus it made.
    if (g_options.coldChild) return RunColdChild();
    ::setenv("TMPDIR", g_options.work.c_str(), 1);
    g_self = fs::canonical("/proc/self/exe").string();
    fs::remove(ReferencePath(), error);
    const std::string scratch = bench::MakeScratchEnvironment("image-open-bench");
    ui::ensureApplication();
    if (!MakeCorpus()) {
        std::fprintf(stderr, "image_open_bench: the corpus could not be made in %s\n",
                     g_options.corpus.c_str());
        return 1;
    }

    StartImageLibrary();
    ui::Window host;
    host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, kWidth, kHeight + 80}, "Host");
    host.show();
    g_host = &host;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RegisterBenchmark("Ours/first_paint", FirstPaint)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Ours/first_paint_cold", ColdFirstPaint)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Anchor/first_page", AnchorFirstPage)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Ours/next_page", NextPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Ours/zoom", ZoomPaint)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Ours/hits", HitsPaint)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_lastAnchorMs > 0 && g_lastWarmMs > 0)
        std::printf("first page painted, warm: ours %.1f ms, pdftoppm %.1f ms (%.2fx)\n", g_lastWarmMs,
                    g_lastAnchorMs, g_lastWarmMs / g_lastAnchorMs);
    if (g_lastAnchorMs > 0 && g_lastColdMs > 0)
        std::printf("first page painted, cold: ours %.1f ms, pdftoppm %.1f ms (%.2fx)\n", g_lastColdMs,
                    g_lastAnchorMs, g_lastColdMs / g_lastAnchorMs);

    g_host = nullptr;
    host.destroy();
    ReleaseImageLibrary();
    bench::RemoveTree(scratch);
    return 0;
}
