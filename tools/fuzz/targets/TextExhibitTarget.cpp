// Text exhibits as the word-index build reads them: a package of a small document with the two
// side files taken from the input (page information, then word offsets, split at the input's
// first four bytes), opened and cut into lines (CViewerTechLines::Open through
// CViewerTechContentIndexer) and read word by word. The side files claim to come from our own
// layer, as an exhibit of ours would, so that they are read rather than made again.
#include <cstring>
#include <string>

#include "docview/ViewerTech.h"
#include "docview/content/ViewerTechContentIndexer.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterPEX.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

namespace {
constexpr const char* kGenerator = "generator=\"tessaly-docview ";
// Words read per input: enough to walk every line of a small document.
constexpr int kWordsRead = 20000;

// The side file as given when it already names our layer near its start, else behind a comment
// that does.
std::string claimedOurs(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.substr(0, 1024).find(kGenerator) != std::string::npos) return bytes;
    return std::string("<!-- ") + kGenerator + "fuzz\" -->" + bytes;
}
}  // namespace

void fuzzTextExhibit(const std::uint8_t* data, std::size_t size) {
    static const bool started = ViewerTechInit();
    (void)started;
    const std::uint32_t split = takeU32(data, size);
    const std::size_t pageInfoSize = size == 0 ? 0 : split % (size + 1);
    Workspace workspace;
    const std::string document = (workspace.inputFolder() / "memo.txt").string();
    const char kText[] = "The witness said yes.\nCounsel objected.\f\nPage two, line one.\n";
    workspace.writeInput("memo.txt", reinterpret_cast<const std::uint8_t*>(kText), std::strlen(kText));
    const std::string pageInfo = claimedOurs(data, pageInfoSize);
    const std::string wordOffsets = claimedOurs(data + pageInfoSize, size - pageInfoSize);
    const std::string pageInfoPath = workspace.writeInput(
        "page.xml", reinterpret_cast<const std::uint8_t*>(pageInfo.data()), pageInfo.size());
    const std::string wordOffsetPath = workspace.writeInput(
        "words.xml", reinterpret_cast<const std::uint8_t*>(wordOffsets.data()), wordOffsets.size());

    CPexAuxData record;
    record.m_bIsImage = false;
    CAddFilePEX doc;
    doc.m_strFileName = "memo.txt";
    doc.m_strSource = document;
    CAddFilePEX ocr;
    ocr.m_strSource = wordOffsetPath;
    CAddFilePEX pageML;
    pageML.m_strSource = pageInfoPath;
    const std::string exhibit = (workspace.inputFolder() / "memo.pex").string();
    CWriterPEX writer;
    FUZZ_CHECK(writer.WritePEX(exhibit.c_str(), &record, &doc, &ocr, nullptr, &pageML));

    CViewerTechContentIndexer indexer;
    if (indexer.Open(exhibit, false)) {
        indexer.GetNumPages();
        std::string word;
        std::uint16_t page = 0;
        std::uint32_t position = 0;
        std::uint8_t line = 0;
        for (int count = 0; count < kWordsRead && indexer.GetNextWord(word, page, position, line); ++count) {
            FUZZ_CHECK(!word.empty());
        }
    }
    indexer.Close();
}

}  // namespace fuzz
