/*
 * Writes test data to disk as whole files and reads whole files back; the text table is first put
 * together in memory and then goes through the same writer.
 */
#include "search/tests/support/IndexFileWriter.h"

#include "platform/fs/File.h"

namespace searchtest {

bool writeIndexFile(const std::string& path, const void* data, std::size_t size) {
    plat::fs::File file;
    if (file.open(path, plat::fs::Access::ReadWrite, plat::fs::Share::None,
                  plat::fs::Disposition::CreateAlways) != 0)
        return false;
    std::size_t done = 0;
    // An empty file is created without any write call; a write that stores fewer bytes than asked
    // counts as failed.
    if (size > 0 && (file.write(data, size, done) != 0 || done != size)) return false;
    return file.close() == 0;
}

bool writeTextTable(const std::string& path, const std::vector<std::string_view>& words) {
    std::string bytes;
    for (std::string_view word : words) {
        bytes.append(word);
        // For hello and world this gives 12 bytes, with world starting at offset 6.
        bytes.push_back('\0');
    }
    return writeIndexFile(path, bytes.data(), bytes.size());
}

std::vector<unsigned char> readIndexFile(const std::string& path) {
    plat::fs::File file;
    std::vector<unsigned char> bytes;
    if (file.open(path, plat::fs::Access::Read, plat::fs::Share::Read, plat::fs::Disposition::OpenExisting) !=
        0)
        return bytes;
    unsigned char block[65536];
    for (;;) {
        std::size_t done = 0;
        // Zero bytes read marks the end of the file; a read error ends the loop too, keeping the
        // blocks already read.
        if (file.read(block, sizeof block, done) != 0 || done == 0) break;
        bytes.insert(bytes.end(), block, block + done);
    }
    return bytes;
}

}  // namespace searchtest
