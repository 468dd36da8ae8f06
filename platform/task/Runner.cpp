/*
 * Runs a child with its output going to a temporary file, then reads that file back into a string,
 * and looks program names up on PATH. The file is made before the child starts and removed once it
 * has been read, whether or not the run succeeded. A true result says that the program exited by
 * itself within its time; whether it did its work is told by the exit code.
 */
#include "platform/task/Runner.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/proc/Process.h"
#include "platform/sys/KnownFolders.h"

namespace plat::task {
namespace {

// What a child may write before its output is taken as garbage rather than read.
constexpr std::streamsize kMaxOutput = 1 << 20;

class ProcessRunner : public Runner {
public:
    bool run(const std::string& program, const std::vector<std::string>& arguments, std::string& output,
             std::uint32_t& exitCode) override {
        output.clear();
        std::string file = plat::sys::knownFolder(plat::sys::KnownFolder::Temp) + "/task-run-XXXXXX";
        const int fd = ::mkstemp(file.data());
        if (fd < 0) return false;
        ::close(fd);
        plat::proc::RunOptions options;
        options.seconds = 60;
        options.logFile = file;
        options.start.newGroup = true;
        const bool ran =
            plat::proc::runLimited(program, arguments, options, exitCode) == plat::proc::RunEnd::Exited;
        std::ifstream in(file, std::ios::binary);
        // One byte more than the limit is asked for: 1048576 bytes pass, while a longer file fills
        // the extra byte and is refused below.
        std::string text(kMaxOutput + 1, '\0');
        in.read(text.data(), kMaxOutput + 1);
        text.resize(static_cast<std::size_t>(in.gcount()));
        ::unlink(file.c_str());
        if (!ran || static_cast<std::streamsize>(text.size()) > kMaxOutput) return false;
        output = std::move(text);
        return true;
    }
};

bool runnable(const std::string& path) {
    // Folders usually carry the execute bit too, so the regular-file test keeps one from being
    // taken for a program.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

Runner& processRunner() {
    static ProcessRunner runner;
    return runner;
}

std::string findProgram(const std::string& nameOrPath) {
    if (nameOrPath.empty()) return {};
    if (nameOrPath.find('/') != std::string::npos) return runnable(nameOrPath) ? nameOrPath : "";
    const char* path = ::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && runnable(folder + "/" + nameOrPath)) return folder + "/" + nameOrPath;
    return {};
}

}  // namespace plat::task
