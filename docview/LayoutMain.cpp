// The layout program: lays one text, HTML or image file out as a PDF.
//   tessaly-docview-layout text|html|mail|image INPUT OUTPUT.pdf ANCHORS TABLE-NESTING MEMORY-MB
//       [PAGES]
// PAGES (html and mail) receives the pages' drawing that printing plays. Exit 0 done, 3 input
// unreadable (or a folder), 4 layout failed, 5 input beyond the layout's bounds (the "refused:"
// line says which), 6 a text that cannot be read for sure (the "unreadable:" line says why), 7
// the layout needed more memory than MEMORY-MB (the "out of memory:" line says so), 64 bad
// usage, also an output (OUTPUT, ANCHORS, PAGES) that is the INPUT or another output. What it
// reports goes to standard error, which the viewer logs: for HTML and mail, a "fitted:" line for
// each step the layout took to bring its content onto the page and each check of its words that
// failed.

#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/WordRule.h"
#include "platform/docview/HtmlFlatten.h"
#include "platform/docview/Layout.h"
#include "platform/docview/MailReader.h"
#include "platform/proc/Process.h"

namespace {

bool readAll(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

constexpr const char* kUsage =
    "usage: tessaly-docview-layout text|html|mail|image INPUT OUTPUT.pdf ANCHORS TABLE-NESTING MEMORY-MB "
    "[PAGES]\n"
    "Lays INPUT out as OUTPUT.pdf for the document view, writing its link anchors to ANCHORS and, for\n"
    "html and mail, the pages' drawing for printing to PAGES; the viewer starts it; no output may be\n"
    "the input or another output. Exit 0 done, 3 input unreadable, 4 layout failed, 5 input\n"
    "refused, 6 text of an encoding that cannot be read for sure, 7 out of memory, 64 bad usage.\n";

// The line written when the layout runs out of the memory it may take, made before it can.
char g_outOfMemory[160] = "out of memory: the layout needs more memory than it may take\n";

// Ends the program saying that it ran out of memory: an allocation that cannot be had is the
// document's size, not a fault of its file. Only what may be done with the heap exhausted.
[[noreturn]] void outOfMemory() {
    const ssize_t written = ::write(STDERR_FILENO, g_outOfMemory, std::strlen(g_outOfMemory));
    (void)written;
    ::_exit(7);
}

}  // namespace

// Every allocation of the program, Qt's and its libraries' included, asks these before the C
// library's own: one refused ends the program as outOfMemory does. Qt's text layout takes a
// paragraph's glyphs with realloc and, refused, gives the paragraph no lines, without a word:
// a paragraph of a million words under 256 MB was laid out as one empty page and reported done.
// No caller may go on with less than it asked for. A sanitized build has the sanitizer's
// allocator.
#if !defined(TESSALY_ADDRESS_SANITIZER) && !defined(TESSALY_THREAD_SANITIZER)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);

void* malloc(std::size_t size) noexcept {
    void* allocated = __libc_malloc(size);
    if (!allocated && size > 0) outOfMemory();
    return allocated;
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    void* allocated = __libc_calloc(count, size);
    if (!allocated && count > 0 && size > 0) outOfMemory();
    return allocated;
}

void* realloc(void* pointer, std::size_t size) noexcept {
    void* allocated = __libc_realloc(pointer, size);
    if (!allocated && size > 0) outOfMemory();
    return allocated;
}
}
#endif

namespace {

// The address space the layout may take, in bytes (0: not limited).
unsigned long long g_addressSpaceLimit = 0;

// A crash with more than half of the memory the layout may take in use is taken as its running
// out of it: Qt's text layout does not check every allocation, and writes through the null one of
// an allocation refused at the limit. Any other crash ends the program as it would have.
void crashed(int signal) {
    char statm[64] = {};
    const int file = ::open("/proc/self/statm", O_RDONLY);
    const ssize_t read = file >= 0 ? ::read(file, statm, sizeof statm - 1) : -1;
    if (file >= 0) ::close(file);
    unsigned long long pages = 0;
    for (ssize_t i = 0; i < read && statm[i] >= '0' && statm[i] <= '9'; ++i)
        pages = pages * 10 + (statm[i] - '0');
    if (g_addressSpaceLimit > 0 &&
        pages * (unsigned long long)::sysconf(_SC_PAGESIZE) > g_addressSpaceLimit / 2)
        outOfMemory();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// An exception ending the program that is an allocation's failure (thrown by Qt's own checks,
// which do not ask operator new) ends it as outOfMemory does.
[[noreturn]] void terminated() {
    if (const std::exception_ptr thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::bad_alloc&) {
            outOfMemory();
        } catch (...) {
        }
    }
    std::abort();
}

// A whole number of at most 9 digits.
bool wholeNumber(const char* text, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return *text >= '0' && *text <= '9' && *end == '\0' && std::strlen(text) <= 9;
}

// Whether two names reach the same file (through "./", ".." or links alike).
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 7 && argc != 8) {
        std::fputs(kUsage, stderr);
        return 64;
    }
    const std::string kind = argv[1], input = argv[2], output = argv[3], anchorsPath = argv[4];
    const std::string pagesPath = argc == 8 ? argv[7] : "";
    long nesting = 0, memoryMegabytes = 0;
    if (kind != "text" && kind != "html" && kind != "mail" && kind != "image") {
        std::fprintf(stderr, "tessaly-docview-layout: unknown kind \"%s\" (text, html, mail or image)\n",
                     argv[1]);
        return 64;
    }
    if (!wholeNumber(argv[5], nesting) || !wholeNumber(argv[6], memoryMegabytes)) {
        std::fprintf(
            stderr,
            "tessaly-docview-layout: TABLE-NESTING \"%s\" and MEMORY-MB \"%s\" must be whole numbers\n",
            argv[5], argv[6]);
        return 64;
    }
    // The input is read, never written: an output that is the input (by any name) is refused.
    std::vector<std::string> outputs = {output, anchorsPath};
    if (!pagesPath.empty()) outputs.push_back(pagesPath);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (sameFile(outputs[i], input)) {
            std::fprintf(stderr, "tessaly-docview-layout: %s would be written over the input %s\n",
                         outputs[i].c_str(), input.c_str());
            return 64;
        }
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (sameFile(outputs[i], outputs[j]) || outputs[i] == outputs[j]) {
                std::fprintf(stderr, "tessaly-docview-layout: two outputs are both %s\n", outputs[i].c_str());
                return 64;
            }
        }
    }
    if (std::error_code error; std::filesystem::is_directory(input, error)) {
        std::fprintf(stderr, "tessaly-docview-layout: %s is a folder, not a file to lay out\n",
                     input.c_str());
        return 3;
    }
    const int tableNesting = static_cast<int>(nesting);
    // Input that makes the layout grow without end stops here instead of taking the machine.
    // Under AddressSanitizer the address space holds the sanitizer's shadow, terabytes reserved
    // before main, so no limit of it can hold: only the time limit applies there.
    plat::proc::limitOwnAddressSpace(memoryMegabytes);
    std::snprintf(g_outOfMemory, sizeof g_outOfMemory,
                  "out of memory: the layout needs more than the %ld MB of memory it may take\n",
                  memoryMegabytes);
    std::set_new_handler(outOfMemory);
    std::set_terminate(terminated);
    if (plat::proc::canLimitOwnAddressSpace() && memoryMegabytes > 0) {
        g_addressSpaceLimit = (unsigned long long)memoryMegabytes << 20;
        ::signal(SIGSEGV, crashed);
        ::signal(SIGBUS, crashed);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);

    bool done = false;
    if (kind == "image") {
        done = plat::docview::layoutImage(input, output);
    } else {
        std::string bytes;
        if (!readAll(input, bytes)) {
            std::fprintf(stderr, "cannot read %s\n", input.c_str());
            return 3;
        }
        if (kind == "text") {
            std::string refusal, unreadable;
            std::vector<plat::docview::ReplacedCharacter> replaced;
            std::vector<plat::docview::WordCut> cut;
            done = plat::docview::layoutText(bytes, output, &refusal, &replaced, &unreadable, &cut);
            std::ofstream(anchorsPath, std::ios::binary) << plat::docview::formatAnchors({}, replaced, cut);
            if (!refusal.empty()) {
                std::fprintf(stderr, "refused: %s\n", refusal.c_str());
                return 5;
            }
            if (!unreadable.empty()) {
                std::fprintf(stderr, "unreadable: %s\n", unreadable.c_str());
                return 6;
            }
        } else if (kind == "html" || kind == "mail") {
            // A message is shown as a page of its headers, body and attachment names; it loads
            // nothing from outside (no folder for pictures).
            const bool mail = kind == "mail";
            if (mail) bytes = plat::docview::mailToHtml(plat::docview::readMail(bytes));
            plat::docview::FlattenReport report;
            const std::string html = plat::docview::flattenHtml(bytes, tableNesting, report);
            if (!report.describe().empty())
                std::fprintf(stderr, "flattened: %s\n", report.describe().c_str());
            std::vector<plat::docview::Anchor> anchors;
            std::vector<plat::docview::ReplacedCharacter> replaced;
            std::vector<plat::docview::WordCut> cut;
            std::string leftOut, fitting;
            // The layout checks its words as the word index cuts them.
            const auto indexWords = [](std::string_view text, std::vector<std::string>& words) {
                CWordRule().AppendNativeWords(text, words);
            };
            done = plat::docview::layoutHtml(html, mail ? std::string() : folderOf(input), output, anchors,
                                             &replaced, pagesPath, &leftOut, &cut, &fitting, indexWords);
            if (!leftOut.empty()) std::fprintf(stderr, "left out: %s\n", leftOut.c_str());
            for (std::size_t at = 0; at < fitting.size();) {
                const std::size_t end = fitting.find('\n', at);
                std::fprintf(stderr, "fitted: %s\n", fitting.substr(at, end - at).c_str());
                at = end == std::string::npos ? fitting.size() : end + 1;
            }
            std::ofstream(anchorsPath, std::ios::binary)
                << plat::docview::formatAnchors(anchors, replaced, cut);
        } else {
            return 64;
        }
    }
    if (!done) std::fprintf(stderr, "layout of %s failed\n", input.c_str());
    return done ? 0 : 4;
}
