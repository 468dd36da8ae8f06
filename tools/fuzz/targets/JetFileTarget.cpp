// Jet database files as the database layer reads them: the file from its bytes, every table
// with every row. Damage is refused with a description; nothing may read past the file.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/JetRead.h"
#include "tools/fuzz/targets/FuzzTargets.h"

namespace fuzz {

void fuzzJetFile(const std::uint8_t* data, std::size_t size) {
    // Files are whole pages; larger inputs only repeat what smaller ones reach.
    if (size > (std::size_t(4) << 20)) return;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> tables;
    std::size_t rows = 0;
    std::string error;
    const bool read = plat::db::readJetBytes(bytes, tables, rows, error);
    // A refusal says why; a read file cannot hold more rows than it has bytes.
    FUZZ_CHECK(read || !error.empty());
    FUZZ_CHECK(!read || rows <= size);
}

}  // namespace fuzz
