// CreateViewerTechXml IN OUT -t PageInfo|WordInfo: the side-file maker that the print handler
// runs as a program of its own. Exit 0 done, 1 bad usage, 2 failure (the reason on stderr).
#include <cstdio>

#include "docview/CreateViewerTechXml.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const int code = RunCreateViewerTechXml(arguments, error);
    if (code != 0) std::fprintf(stderr, "%s\n", error.c_str());
    return code;
}
