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
        if (converter.ConvertToText(input, output.string())) {
            FUZZ_CHECK(converter.GetLastError() == kRtfOk);
            // Every page the text has ends with a form feed line.
            std::ifstream file(output, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            FUZZ_CHECK(text.empty() || text.ends_with("\f\r\n"));
        }
    }
    std::error_code error;
    std::filesystem::remove(output, error);
}

}  // namespace fuzz
