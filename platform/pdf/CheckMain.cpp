// The PDF check program: opens one PDF file the way the viewer will, under a memory limit, so
// that a file whose repair would take the machine ends this process only.
//   tessaly-pdf-check INPUT MEMORY-MB
// Exit 0: it opens (or needs a password); 3: it cannot be read, is a folder or is no readable PDF
// (said on standard error); 64: bad usage. A file that runs into the memory limit ends with the
// allocator's failure (a signal or another code), or poppler gives up on it after writing "Out of
// memory" to standard error.
#include <poppler/qt6/poppler-qt6.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <QVariant>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/proc/Process.h"

namespace {

constexpr const char* kUsage =
    "usage: tessaly-pdf-check INPUT MEMORY-MB\n"
    "Opens the PDF file INPUT under a memory limit as the viewer will; the viewer starts it.\n"
    "Exit 0 it opens (or needs a password), 3 it cannot be read or is no readable PDF, 64 bad usage.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 64;
    }
    char* end = nullptr;
    const long memoryMegabytes = std::strtol(argv[2], &end, 10);
    if (argv[2][0] < '0' || argv[2][0] > '9' || *end != '\0' || std::strlen(argv[2]) > 9) {
        std::fprintf(stderr, "tessaly-pdf-check: MEMORY-MB \"%s\" is not a whole number\n", argv[2]);
        return 64;
    }
    // A file that cannot be read is said so by its name.
    struct stat info {};
    if (::stat(argv[1], &info) != 0 || ::access(argv[1], R_OK) != 0) {
        std::fprintf(stderr, "tessaly-pdf-check: cannot read %s: %s\n", argv[1], std::strerror(errno));
        return 3;
    }
    if (S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "tessaly-pdf-check: %s is a folder, not a PDF file\n", argv[1]);
        return 3;
    }
    // Under AddressSanitizer the address space holds the sanitizer's shadow, reserved before
    // main: only the caller's time limit applies there.
    plat::proc::limitOwnAddressSpace(memoryMegabytes);
    Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(QString::fromLocal8Bit(argv[1]));
    // The answer is the exit code alone: the process ends at once, without the leak check a
    // sanitizer build would run over poppler's and Qt's caches at exit.
    if (!document) {
        std::fprintf(stderr, "tessaly-pdf-check: %s is no readable PDF file\n", argv[1]);
        _exit(3);
    }
    if (document->isLocked()) _exit(0);
    // Every page is looked up once, as the viewer does when it lays the document out: a damaged
    // page tree or cross-reference table is repaired here, not in the viewer.
    const int pages = document->numPages();
    for (int i = 0; i < pages; ++i) {
        std::unique_ptr<Poppler::Page> page = document->page(i);
        if (page) (void)page->pageSizeF();
    }
    _exit(0);
}
