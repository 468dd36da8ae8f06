// Load files through the load-file parser, once with the delimiters of every built-in load-file
// type: every row is numbered in turn, each row consumes at least one byte and the fields hold
// no more than the bytes read (a tidied field may gain one closing double quote).
#include <string>
#include <vector>

#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"
#include "wizardlib/loadfile/LoadFileMgr.h"
#include "wizardlib/loadfile/LoadFileParser.h"

namespace fuzz {

void fuzzLoadFile(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string path = workspace.writeInput("input.dat", data, size);
    CLoadFileParser parser;
    FUZZ_CHECK(parser.Open(path));
    for (int i = 0; i < CLoadFileDataStore::k_arrLSPDataStoreSize; ++i) {
        const CLSPDataStore& preset = CLoadFileDataStore::k_arrLSPDataStore[i];
        parser.Begin(CLoadFileMarker(preset.m_strFieldDelim).GetChars(), "|",
                     CLoadFileMarker(preset.m_strTextQual).GetChars(),
                     CLoadFileMarker(preset.m_strRowDelim).GetChars(), preset.m_strName);
        std::vector<std::string> fields;
        std::size_t rows = 0, fieldCount = 0, bytes = 0;
        for (int number; (number = parser.ReadRow(fields)) != -1;) {
            FUZZ_CHECK(number == static_cast<int>(rows) + 1);
            ++rows;
            fieldCount += fields.size();
            for (const auto& field : fields) bytes += field.size();
            FUZZ_CHECK(rows <= size);
        }
        FUZZ_CHECK(fields.empty());
        FUZZ_CHECK(bytes <= size + fieldCount);
        FUZZ_CHECK(fieldCount <= size + rows);
    }
}

}  // namespace fuzz
