#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Command-line handling that the benchmark programs share: the usage for --help, and whole
// numbers checked before they are used.
namespace bench {

// Prints the usage on standard output and ends the program when an argument is --help or -h.
inline void ExitOnHelp(int argc, char** argv, const char* usage) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            std::exit(0);
        }
    }
}

// Prints what is wrong and the usage on standard error and ends the program with 2.
[[noreturn]] inline void ExitOnBadArgument(const char* program, const char* problem, const char* argument,
                                           const char* usage) {
    std::fprintf(stderr, "%s: %s \"%s\"\n%s", program, problem, argument, usage);
    std::exit(2);
}

// The whole number `text` (from `least` to a million), or the end of the program with the usage.
inline int NumberArgument(const char* program, const char* text, int least, const char* usage) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*text < '0' || *text > '9' || *end != '\0' || value < least || value > 1000000)
        ExitOnBadArgument(program, "not a whole number in range:", text, usage);
    return static_cast<int>(value);
}

// Ends the program with the usage when more than `most` arguments follow the program's name.
inline void AtMostArguments(const char* program, int argc, char** argv, int most, const char* usage) {
    if (argc - 1 > most) ExitOnBadArgument(program, "does not take", argv[most + 1], usage);
}

}  // namespace bench
