// Load files through the load-file parser, once with the delimiters of every built-in load-file
// type: every row is numbered in turn, each row consumes at least one byte and the fields hold
// no more than the bytes read (a tidied field may gain one closing double quote). The rows then
// go through the content processor with the columns mapped to the target names in turn (key
// facts for every other type): no more records than rows, and every document record that stays
// names a file. The input folder holds "doc.tif" for the rows to find. A file in UTF-8 or UTF-16
// is read as Windows-1252, and refused when it cannot be read for sure or holds characters that
// code page lacks.
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/TextEncoding.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"
#include "wizardlib/loadfile/LoadFileContentProcessor.h"
#include "wizardlib/loadfile/LoadFileMgr.h"
#include "wizardlib/loadfile/LoadFileParser.h"
#include "wizardlib/records/DataImportData.h"

namespace fuzz {

namespace {

const std::vector<std::string>& columnNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        std::string rest = CLoadFileConstants::k_szFieldMappings + ",";
        for (std::size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1))
            out.push_back(rest.substr(0, comma));
        for (const char* extra :
             {"Doc-Level Notes && Authors", "[NewDoc]", "Recipient", "Description", "Start Date", "End Date",
              "Issues", "Characters", "Full-Text Sources", "Undisputed", "Unknown"})
            out.push_back(extra);
        return out;
    }();
    return names;
}

}  // namespace

void fuzzLoadFile(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string path = workspace.writeInput("input.dat", data, size);
    const std::uint8_t image[] = {'I', 'I', '*', 0};
    workspace.writeInput("doc.tif", image, sizeof image);
    // A file the encoding rule refuses is refused at Open, and only that one.
    CTextEncodingScan scan;
    scan.Feed(std::string_view(reinterpret_cast<const char*>(data), size));
    scan.Finish();
    const bool kept = scan.Refusal("input.dat").empty();
    CLoadFileParser parser;
    FUZZ_CHECK(parser.Open(path) == kept);
    if (!kept) return;
    CLoadFileContentProcessor processor;
    const auto& names = columnNames();
    for (int i = 0; i < CLoadFileDataStore::k_arrLSPDataStoreSize; ++i) {
        const CLSPDataStore& preset = CLoadFileDataStore::k_arrLSPDataStore[i];
        const CLoadFileMarker qualifier(preset.m_strTextQual);
        parser.Begin(CLoadFileMarker(preset.m_strFieldDelim).GetChars(), "|", qualifier.GetChars(),
                     CLoadFileMarker(preset.m_strRowDelim).GetChars(), preset.m_strName);
        std::vector<std::string> fields;
        std::vector<std::vector<std::string>> rows;
        std::size_t fieldCount = 0, bytes = 0;
        for (int number; (number = parser.ReadRow(fields)) != -1;) {
            FUZZ_CHECK(number == static_cast<int>(rows.size()) + 1);
            fieldCount += fields.size();
            for (const auto& field : fields) bytes += field.size();
            rows.push_back(fields);
            FUZZ_CHECK(rows.size() <= size);
        }
        FUZZ_CHECK(fields.empty());
        FUZZ_CHECK(bytes <= size + fieldCount);
        FUZZ_CHECK(fieldCount <= size + rows.size());

        const bool keyFacts = i % 2 == 1;
        const std::int32_t mode = i % 3;
        std::vector<CDataImportData> records;
        std::vector<std::string> errors;
        processor.Begin(path, names[static_cast<std::size_t>(i) % names.size()], mode, records, errors,
                        keyFacts);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            CLoadFileContentProcessor::Row row;
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                row.push_back({names[(c + static_cast<std::size_t>(i)) % names.size()], rows[r][c], 0});
            processor.ProcessRow(static_cast<int>(r) + 1, row, {}, qualifier.GetDisplayText(), "|", false, 0);
        }
        processor.FinishRecord();
        FUZZ_CHECK(records.size() <= rows.size());
        if (!keyFacts)
            for (auto& record : records) FUZZ_CHECK(!record.GetFileNames().empty());
    }
}

}  // namespace fuzz
