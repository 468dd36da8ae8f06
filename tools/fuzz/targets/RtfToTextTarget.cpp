// RTF through the word-processor import's layout: the reader and both passes of the conversion
// into fixed-width text, with every character the same width.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "importlib/readers/rtf/RtfToAscii.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

void fuzzRtfToText(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string input = workspace.writeInput("in.rtf", data, size);
    const std::filesystem::path output = workspace.tempFolder() / "rtf.txt";
    CFixedAdvanceMetrics metrics;
    {
        CRtfToAscii converter(metrics);
        const bool converted = converter.ConvertToText(input, output.string());
        // The work stays in proportion to the input.
        FUZZ_CHECK(converter.GetWork() <= 32 * static_cast<long long>(size) + 4 * CRtfToAscii::kTextSlack);
        if (converted) {
            FUZZ_CHECK(converter.GetLastError() == kRtfOk);
            // Every page of the laid-out text ends with a form feed line; a document's own lines
            // end as it ends.
            std::ifstream file(output, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            FUZZ_CHECK(text.empty() || converter.WroteOwnLines() || text.ends_with("\f\r\n"));
        }
    }
    std::error_code error;
    std::filesystem::remove(output, error);
}

}  // namespace fuzz
