/*
 * Reads the library names and run paths out of ELF files and follows them from one file to the
 * next until no new name turns up. neededClosure drives the work: it keeps a stack of files to
 * read, calls readDynamicInfo on each, and turns the names it gets back into paths that go onto
 * the stack. readDynamicInfo walks the section table, and for a dynamic section loads both its
 * entries and the linked string table into memory. Offsets and sizes taken from the file go
 * through the bounds checks in readAt and readBytes before anything is read.
 */
#include "tools/linkcheck/ElfNeeded.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace linkcheck {
namespace {

// Reads `out` at `offset` of the file; false when it lies outside the file.
template <typename T>
bool readAt(std::ifstream& in, std::uint64_t size, std::uint64_t offset, T& out) {
    // The first test must come first: the values are unsigned, so size - offset would wrap for an
    // offset past the end. With size 100 and offset 90, a 64-byte struct is refused because only
    // 10 bytes remain.
    if (offset > size || size - offset < sizeof(T)) return false;
    in.seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(in.read(reinterpret_cast<char*>(&out), sizeof(T)));
}

// Reads `length` bytes at `offset` of the file; false when they lie outside the file or are more
// than a dynamic section or its string table can hold.
bool readBytes(std::ifstream& in, std::uint64_t size, std::uint64_t offset, std::uint64_t length,
               std::string& out) {
    constexpr std::uint64_t kMaxTable = std::uint64_t{64} << 20;
    // The length comes from the file, so it is checked before the buffer is allocated.
    if (offset > size || size - offset < length || length > kMaxTable) return false;
    out.assign(static_cast<std::size_t>(length), '\0');
    in.seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(in.read(out.data(), static_cast<std::streamsize>(length)));
}

// Takes the text from `index` up to the next NUL, or to the end of the table if none follows. An
// index past the table gives an empty string.
std::string stringAt(const std::string& table, std::uint64_t index) {
    if (index >= table.size()) return {};
    const char* begin = table.data() + index;
    return std::string(begin, strnlen(begin, table.size() - static_cast<std::size_t>(index)));
}

}  // namespace

bool readDynamicInfo(const fs::path& file, DynamicInfo& info, std::string& error) {
    info = {};
    std::error_code code;
    const std::uint64_t size = fs::file_size(file, code);
    std::ifstream in(file, std::ios::binary);
    // `size` means something only when `code` is clear, so both are tested before any bounds check
    // uses it.
    if (code || !in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    Elf64_Ehdr header;
    // readAt runs first, so the header fields are compared only once they are filled. The entry
    // size must match because sectionAt steps through the table by sizeof(Elf64_Shdr).
    if (!readAt(in, size, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_shentsize != sizeof(Elf64_Shdr)) {
        error = file.string() + ": not a 64-bit little-endian ELF file";
        return false;
    }
    const auto sectionAt = [&](std::uint64_t index, Elf64_Shdr& section) {
        // Limiting e_shoff to the file size keeps the sum below from wrapping round to a small
        // offset that would pass readAt.
        return index < header.e_shnum && header.e_shoff <= size &&
               readAt(in, size, header.e_shoff + index * sizeof(Elf64_Shdr), section);
    };
    const std::string origin = fs::absolute(file).parent_path().string();
    for (std::uint64_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        if (!sectionAt(i, section)) {
            error = file.string() + ": section table outside the file";
            return false;
        }
        if (section.sh_type != SHT_DYNAMIC) continue;
        Elf64_Shdr strings;
        std::string dynamic, table;
        // For a dynamic section, sh_link is the index of the section holding its strings.
        if (!sectionAt(section.sh_link, strings) ||
            !readBytes(in, size, section.sh_offset, section.sh_size, dynamic) ||
            !readBytes(in, size, strings.sh_offset, strings.sh_size, table)) {
            error = file.string() + ": dynamic section outside the file";
            return false;
        }
        // A partial entry at the end is ignored: with 16-byte entries, 40 bytes yield those at 0
        // and 16.
        for (std::size_t offset = 0; offset + sizeof(Elf64_Dyn) <= dynamic.size();
             offset += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            std::memcpy(&entry, dynamic.data() + offset, sizeof entry);
            // DT_NULL ends the list even when the section has more bytes after it.
            if (entry.d_tag == DT_NULL) break;
            if (entry.d_tag != DT_NEEDED && entry.d_tag != DT_RUNPATH && entry.d_tag != DT_RPATH) continue;
            const std::string text = stringAt(table, entry.d_un.d_val);
            if (entry.d_tag == DT_NEEDED) {
                info.needed.push_back(text);
                continue;
            }
            std::size_t begin = 0;
            // With origin /a/bin, "$ORIGIN/../lib::/opt/x" gives "/a/bin/../lib" and "/opt/x"; the
            // empty piece is dropped. After the last piece `begin` becomes size + 1, which ends
            // the loop.
            while (begin <= text.size()) {
                std::size_t end = text.find(':', begin);
                if (end == std::string::npos) end = text.size();
                std::string folder = text.substr(begin, end - begin);
                if (folder.rfind("$ORIGIN", 0) == 0) folder = origin + folder.substr(7);
                if (!folder.empty()) info.runPaths.push_back(folder);
                begin = end + 1;
            }
        }
    }
    return true;
}

std::vector<std::string> neededClosure(const fs::path& file, std::string& error) {
    static const char* const kSystemFolders[] = {
        "/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib64", "/usr/lib64", "/lib", "/usr/lib"};
    std::vector<std::string> result;
    std::set<std::string> seen;
    std::vector<fs::path> pending{file};
    while (!pending.empty()) {
        const fs::path current = pending.back();
        pending.pop_back();
        DynamicInfo info;
        std::string problem;
        if (!readDynamicInfo(current, info, problem)) {
            // A file that fails is skipped and the walk goes on, so the result can be filled even
            // when `error` is set.
            if (error.empty()) error = problem;
            continue;
        }
        for (const std::string& name : info.needed) {
            // Marking the name before its file is read also ends cycles, where two libraries need
            // each other.
            if (!seen.insert(name).second) continue;
            result.push_back(name);
            std::vector<std::string> folders = info.runPaths;
            for (const char* folder : kSystemFolders) folders.emplace_back(folder);
            for (const std::string& folder : folders) {
                std::error_code code;
                const fs::path candidate = fs::path(folder) / name;
                // The first folder with a match wins, so run paths take precedence over system
                // folders. Passing `code` makes a failed lookup count as no match instead of
                // throwing.
                if (fs::is_regular_file(candidate, code)) {
                    pending.push_back(candidate);
                    break;
                }
            }
        }
    }
    return result;
}

}  // namespace linkcheck
