#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat::task {

// Runs a program to its end and gives its exit code and what it wrote (standard output and
// error together). Tests put a fake in its place.
class Runner {
public:
    virtual ~Runner() = default;
    // False when the program could not be started or did not end within its time.
    virtual bool run(const std::string& program, const std::vector<std::string>& arguments,
                     std::string& output, std::uint32_t& exitCode) = 0;
};

// The runner over real processes (an argument vector, never a shell), each limited to a minute.
Runner& processRunner();

// A program named without a folder is looked for on PATH; a path is taken when it can run.
// Empty when nothing runnable is found.
std::string findProgram(const std::string& nameOrPath);

}  // namespace plat::task
