// Transcript XML and binder XML through the XML transcript reader: the document is loaded with our
// DTD folder (a DOCTYPE naming a missing DTD is repaired through a copy), converted without window
// into a temporary container that is finished and read back page by page, and a binder's case
// data is read into an import record. Afterwards every point and location of the document is
// parsed once more, whatever element holds it.
#include <algorithm>
#include <filesystem>
#include <string>

#include "bundle/xml/DtdFolder.h"
#include "foundation/files/XErrHandler.h"
#include "importlib/api/PtfData.h"
#include "importlib/readers/xml/XMLToScxConverter.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzTranscripts.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"

namespace fuzz {

namespace {

constexpr std::size_t kPointsParsed = 200;

void readBack(const std::string& body, const std::string& finished, int pagesWritten) {
    const int read = finishAndReadBack(body, finished, [](const CNumberedLine& line) {
        FUZZ_CHECK(line.GetText().size() <= 0xFFFF);
    });
    if (read >= 0) FUZZ_CHECK(read == pagesWritten);
}

// Every element with a "LineID" as a point, and its parent as a point range and a location range.
void parsePoints(CXMLToScxConverter& reader) {
    const XmlNodeListPtr points = XMLDoc::SelectNodes(reader.GetDocumentElement(), "//*[@LineID]");
    for (std::size_t i = 0; i < std::min(points.length(), kPointsParsed); ++i) {
        const XmlNodePtr point = points.item(i);
        int v[6] = {0, 0, 0, 0, 0, 0};
        FUZZ_CHECK(reader.ParsePoint(point, v[0], v[1], v[2]));
        reader.ParsePointRange(point.parent(), v[0], v[1], v[2], v[3], v[4], v[5]);
        reader.ParseLocationRange(point.parent(), v[0], v[1], v[2], v[3]);
        if (XmlNodePtr line = reader.GetNodeFromID(XMLDoc::GetAttributeValue(point, "LineID")))
            reader.GetLineNumberOfLine(line);
    }
}

}  // namespace

void fuzzTranscriptXml(const std::uint8_t* data, std::size_t size) {
    SetDtdFolder(TESSALY_FUZZ_DTD_DIR);
    Workspace workspace;
    const std::string input = workspace.writeInput("transcript.xml", data, size);
    const std::string body = (workspace.tempFolder() / "xml.body").string();
    const std::string finished = (workspace.tempFolder() / "xml.ptx").string();
    {
        CTXAuxData aux;
        CPtfData record;
        CXMLToScxConverter reader(&aux, &record);
        reader.SetInputFile(input);
        reader.SetOutputFile(body);
        if (reader.Convert()) {
            FUZZ_CHECK(reader.GetPagesWritten() >= 0);
            FUZZ_CHECK(aux.m_strTxTitle.size() <= 254);
            for (const auto& item : aux.m_structItems.m_ppItems)
                FUZZ_CHECK(item->m_strItemName.size() <= 255);
            readBack(body, finished, reader.GetPagesWritten());
        }
        if (reader.GetDocumentElement()) parsePoints(reader);
    }
    std::error_code ignored;
    std::filesystem::remove(body, ignored);
    std::filesystem::remove(finished, ignored);
    XErrClearError();
}

}  // namespace fuzz
