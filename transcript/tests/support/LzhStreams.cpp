/*
 * Lets a test check the lh5 coder from outside: a stream made by the container's own engine is
 * packed into an LHA archive, which a separate program can then unpack. The bytes go from
 * lzhEncode to wrapInLh5Archive, which needs the original data too, for its size and checksum.
 * findProgram supplies the path for the first argument of runProgram, which does not search the
 * PATH itself. The functions share no state, and they report failure by an empty result or -1.
 */
#include "transcript/tests/support/LzhStreams.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "transcript/container/CompressionEngine.h"

extern char** environ;

namespace txtest {

std::vector<std::uint8_t> lzhEncode(const std::vector<std::uint8_t>& input) {
    std::vector<std::uint8_t> coded;
    std::size_t at = 0;
    CCompressionEngine engine;
    const bool ok = engine.Encode(
        [&](unsigned char* b, int n) {
            // Hands over at most n bytes, then 0 once the input is used up: 10 bytes asked for in
            // fours come as 4, 4, 2, 0.
            const std::size_t k = std::min(input.size() - at, static_cast<std::size_t>(n));
            // An empty vector may have a null data(), which memcpy must not be given even for no
            // bytes.
            if (k != 0) std::memcpy(b, input.data() + at, k);
            at += k;
            return static_cast<int>(k);
        },
        [&](const unsigned char* b, int n) {
            coded.insert(coded.end(), b, b + n);
            return n;
        });
    // Drops partial output, so a failed run yields an empty vector.
    if (!ok) coded.clear();
    return coded;
}

namespace {

// CRC-16 of LHA archives (reflected, polynomial 0xA001, register started at 0).
std::uint16_t crc16(const std::vector<std::uint8_t>& data) {
    std::uint16_t crc = 0;
    for (std::uint8_t byte : data) {
        crc ^= byte;
        // The low bit goes out first: byte 0x80 is shifted seven times down to 1, and the eighth
        // step gives 0xA001.
        for (int i = 0; i < 8; ++i)
            crc = static_cast<std::uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

void putLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

}  // namespace

std::string wrapInLh5Archive(const std::string& memberName, const std::vector<std::uint8_t>& original,
                             const std::vector<std::uint8_t>& coded) {
    // The header has 22 bytes plus the name. Its size must fit the single byte written below, so a
    // name may have at most 233 characters.
    std::string header = "-lh5-";
    putLe(header, static_cast<std::uint32_t>(coded.size()), 4);
    putLe(header, static_cast<std::uint32_t>(original.size()), 4);
    putLe(header, 0x00210000u, 4);  // a fixed DOS time stamp (1980-01-01)
    header.push_back(0x20);         // archive attribute
    header.push_back(0);            // header level 0
    header.push_back(static_cast<char>(memberName.size()));
    header += memberName;
    // The checksum covers the data before coding, since an extractor checks what it has unpacked.
    putLe(header, crc16(original), 2);

    // Size and sum count neither themselves nor each other, so they are put in front after the
    // header is complete.
    unsigned sum = 0;
    for (char c : header) sum += static_cast<std::uint8_t>(c);
    std::string archive;
    archive.push_back(static_cast<char>(header.size()));
    archive.push_back(static_cast<char>(sum & 0xFF));
    archive += header;
    archive.append(coded.begin(), coded.end());
    archive.push_back(0);  // end of archive
    return archive;
}

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t at = 0;
    // The <= also visits an empty last entry, which stands for the current folder: "/bin:" tries
    // /bin first, then ".".
    while (at <= folders.size()) {
        std::size_t end = folders.find(':', at);
        if (end == std::string::npos) end = folders.size();
        const std::string candidate = (end > at ? folders.substr(at, end - at) : ".") + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return {};
}

// argv must hold at least the program's path. The pointers refer to the caller's strings, which
// outlive the call.
int runProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Applies to the child only; the test's own working folder stays as it is.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    // A program ended by a signal has no exit code and also gives -1.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace txtest
