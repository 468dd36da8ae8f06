#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tools/linkcheck/ElfNeeded.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

// The media libraries and libcurl pull in some hundred libraries between them; the programs bind
// them at run time when a clip is cut or a signature is checked online.
const char* const kLoadedOnFirstUse[] = {"libavformat.", "libavcodec.", "libavutil.", "libswresample.",
                                         "libswscale.",  "libcurl.",    "libcurl-"};

std::vector<std::string> loadedOnFirstUse(const std::vector<std::string>& libraries) {
    std::vector<std::string> found;
    for (const std::string& library : libraries)
        for (const char* prefix : kLoadedOnFirstUse)
            if (library.rfind(prefix, 0) == 0) found.push_back(library);
    return found;
}

// The viewer and the shared libraries of the suite start without them, directly or through any
// library they load.
TEST(LinkCheck, NothingStartsWithTheMediaOrHttpLibraries) {
    for (const char* file : {FOLVIA_PROGRAM, KELVRA_LIBRARY, WIZARD_LIBRARY, IMPORA_LIBRARY}) {
        std::string error;
        const std::vector<std::string> libraries = linkcheck::neededClosure(file, error);
        EXPECT_EQ("", error) << file;
        EXPECT_FALSE(libraries.empty()) << file;
        EXPECT_EQ(std::vector<std::string>{}, loadedOnFirstUse(libraries)) << file;
    }
}

// The walk finds them where they are: in the cutting module, and in the libraries it loads.
TEST(LinkCheck, FindsTheMediaLibrariesInTheCuttingModule) {
    std::string error;
    const std::vector<std::string> libraries = linkcheck::neededClosure(CLIPCUT_MODULE, error);
    EXPECT_EQ("", error);
    const std::vector<std::string> found = loadedOnFirstUse(libraries);
    for (const char* prefix : {"libavformat.", "libavcodec.", "libswscale."}) {
        bool seen = false;
        for (const std::string& library : found) seen = seen || library.rfind(prefix, 0) == 0;
        EXPECT_TRUE(seen) << prefix;
    }
    // libKelvra.so only through the module's run path; the C library through the system's folders.
    EXPECT_NE(std::find(libraries.begin(), libraries.end(), "libKelvra.so"), libraries.end());
    EXPECT_NE(std::find(libraries.begin(), libraries.end(), "liblog4cpp.so.5"), libraries.end());
}

// A file that is not an ELF file, or whose tables point past its end, is refused, not read past.
TEST(LinkCheck, RefusesFilesThatAreNotWholeElfFiles) {
    linkcheck::DynamicInfo info;
    std::string error;
    const auto folder = testsupport::makeTempDir("elf");
    std::ofstream(folder / "text.so") << "not an ELF file, though long enough to hold an ELF header's bytes";
    EXPECT_FALSE(linkcheck::readDynamicInfo(folder / "text.so", info, error));
    EXPECT_NE(std::string::npos, error.find("not a 64-bit")) << error;

    // The head of a real module: its header is whole, its section table lies past the end.
    std::ifstream in(CLIPCUT_MODULE, std::ios::binary);
    std::string head(4096, '\0');
    ASSERT_TRUE(in.read(head.data(), static_cast<std::streamsize>(head.size())));
    const auto cut = folder / "head.so";
    std::ofstream(cut, std::ios::binary) << head;
    EXPECT_FALSE(linkcheck::readDynamicInfo(cut, info, error));
    EXPECT_NE(std::string::npos, error.find("outside the file")) << error;
}

}  // namespace
