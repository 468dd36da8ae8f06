// CreateViewerTechXml IN OUT -t PageInfo|WordInfo: the side-file maker that the print handler
// runs as a program of its own. Exit 0 done, 1 bad usage, 2 failure (the reason on stderr).
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "docview/CreateViewerTechXml.h"

namespace {

constexpr const char* kUsage =
    "usage: CreateViewerTechXml INPUT OUTPUT -t PageInfo|WordInfo\n"
    "Writes the page information or the word offsets of the document INPUT into the XML file OUTPUT.\n";

// The same file under two names.
bool sameFile(const char* a, const char* b) {
    struct stat first {
    }, second{};
    return ::stat(a, &first) == 0 && ::stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 5 && sameFile(argv[1], argv[2])) {
        std::fprintf(stderr, "CreateViewerTechXml: %s is both the input and the output\n", argv[1]);
        return 1;
    }
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const int code = RunCreateViewerTechXml(arguments, error);
    if (code != 0) std::fprintf(stderr, "%s\n", error.c_str());
    return code;
}
