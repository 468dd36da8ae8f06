#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "search/tests/support/WorkedExample.h"

// The input of the index-files target: records of one byte naming a file of an index folder
// (its number modulo the list below), two bytes of length (little-endian) and that many bytes
// of content. A later record for the same file replaces the earlier one; a short last record
// keeps what there is. The seeds are made with encodeIndexFiles.
namespace fuzz::indexfiles {

inline const std::vector<std::string>& fileNames() {
    static const std::vector<std::string> names = {
        "0/text.idx",    "0/looktext.idx", "0/lookword.idx", "0/lookdoc.idx",  "0/para.idx", "0/lookpara.idx",
        "0/page.idx",    "0/lookpage.idx", "0/vtpage.idx",   "0/vtlkpage.idx", "0/1.wix",    "0/2.wix",
        "wheel.0/1.idz", "wheel.0/1.wrd",  "wheel.0/2.idz",  "wheel.0/2.wrd"};
    return names;
}

inline std::vector<searchtest::IndexFile> decodeIndexFiles(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string>& names = fileNames();
    std::vector<searchtest::IndexFile> files;
    for (const std::string& name : names) files.push_back({name, {}});
    while (size >= 3) {
        const std::size_t file = data[0] % names.size();
        std::size_t length = data[1] | static_cast<std::size_t>(data[2]) << 8;
        data += 3;
        size -= 3;
        if (length > size) length = size;
        files[file].bytes.assign(reinterpret_cast<const char*>(data), length);
        data += length;
        size -= length;
    }
    return files;
}

// Files of the list only; others, and contents longer than a record holds, are left out.
inline std::string encodeIndexFiles(const std::vector<searchtest::IndexFile>& files) {
    const std::vector<std::string>& names = fileNames();
    std::string input;
    for (const searchtest::IndexFile& file : files) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] != file.path || file.bytes.size() > 0xFFFF) continue;
            input.push_back(static_cast<char>(i));
            input.push_back(static_cast<char>(file.bytes.size() & 0xFF));
            input.push_back(static_cast<char>(file.bytes.size() >> 8));
            input += file.bytes;
        }
    }
    return input;
}

}  // namespace fuzz::indexfiles
