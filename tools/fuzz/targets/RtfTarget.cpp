// RTF texts (cover pages, errata sheets, certificates, stationery) through the RTF reader.
#include <QTextDocument>

#include "rtf/RtfReader.h"
#include "tools/fuzz/targets/FuzzTargets.h"

namespace fuzz {

void fuzzRtf(const std::uint8_t* data, std::size_t size) {
    rtf::Limits limits;
    limits.maxTextChars = 1u << 16;  // keeps each run short; the bound itself is what is checked
    QTextDocument document;
    const rtf::Result result =
        rtf::Read(std::string_view(reinterpret_cast<const char*>(data), size), document, limits);
    // A refused text leaves nothing behind; a read one stays within its bounds.
    FUZZ_CHECK(result.ok() == result.message.empty());
    if (!result.ok()) {
        FUZZ_CHECK(document.isEmpty());
        return;
    }
    FUZZ_CHECK(static_cast<std::size_t>(document.characterCount()) <= limits.maxTextChars + 2);
    (void)document.toRawText();
}

}  // namespace fuzz
