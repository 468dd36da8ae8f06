#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace searchtest {

// Writes bytes as a whole file (created or truncated); true on success.
bool writeIndexFile(const std::string& path, const void* data, std::size_t size);

// Writes rows as an index file: the packed rows one after another, no header.
template <typename Row>
bool writeRows(const std::string& path, const std::vector<Row>& rows) {
    return writeIndexFile(path, rows.data(), rows.size() * sizeof(Row));
}

// Writes words as a text table: each word followed by a NUL.
bool writeTextTable(const std::string& path, const std::vector<std::string_view>& words);

// The whole content of a file; empty when it cannot be read.
std::vector<unsigned char> readIndexFile(const std::string& path);

}  // namespace searchtest
