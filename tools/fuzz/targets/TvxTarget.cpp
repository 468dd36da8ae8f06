// A Tvx package's "transcript.xml" through the Tvx transcript reader (into a container that is
// finished and read back page by page) and through the Tvx annotation reader; a .trn file through
// the split into text and corrected XML and then the .trn annotation reader. A failed read leaves
// no output and no temporary file behind; every failure is the reader's exception, nothing else.
#include <filesystem>
#include <memory>
#include <string>

#include "devkit/VXException.h"
#include "foundation/files/XErrHandler.h"
#include "importlib/api/PtfData.h"
#include "importlib/readers/tvx/TrnAnnotations.h"
#include "importlib/readers/tvx/TzXMLToScxConverter.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzTranscripts.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"

namespace fuzz {

namespace {

void checkAnnotations(const CPtfData& data) {
    for (const _annotationElement* annotation : data.m_Annotations) {
        FUZZ_CHECK(annotation != nullptr);
        FUZZ_CHECK(annotation->m_sNote.size() <= CParseTrnAnnotations::kNoteLimit);
    }
    FUZZ_CHECK(data.m_ByStartLine.size() == data.m_Annotations.size());
}

}  // namespace

void fuzzTvxXml(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string input = workspace.writeInput("transcript.xml", data, size);
    const std::filesystem::path body = workspace.tempFolder() / "tvx.body";
    const std::filesystem::path finished = workspace.tempFolder() / "tvx.ptx";
    const std::filesystem::path copy = workspace.tempFolder() / "tvx.txt";
    CTXAuxData aux;
    CPtfData record;
    TvxLineMap lineMap;
    TvxVideoPointList videos;
    TvxExhibitMap exhibits;
    exhibits["exhibit_1"] = {"Exhibit_1.pdf", "", "", {}};
    bool converted = false;
    int pagesWritten = 0;
    {
        CTzXMLToScxConverter reader(&aux, &record);
        reader.SetInputFile(input);
        reader.SetOutputFile(body.string());
        reader.m_pLineMap = &lineMap;
        reader.m_pVideoPoints = &videos;
        reader.m_pExhibits = &exhibits;
        reader.SetTextCopy(copy.string().c_str());
        converted = reader.Convert();
        pagesWritten = reader.GetPagesWritten();
    }
    FUZZ_CHECK(aux.m_strTxTitle.size() <= 254 && aux.m_strCaseName.size() <= 254);
    if (converted) {
        const int read = finishAndReadBack(body, finished, [](const CNumberedLine& line) {
            FUZZ_CHECK(line.GetText().size() <= 0xFFFF);
        });
        FUZZ_CHECK(read <= pagesWritten);
    }
    if (const auto annotations = parseAnnotations<CParseTzXmlAnnotations>(input))
        checkAnnotations(*annotations);
    std::error_code ignored;
    for (const auto& path : {body, finished, copy}) std::filesystem::remove(path, ignored);
    XErrClearError();
}

void fuzzTrn(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string input = workspace.writeInput("in.trn", data, size);
    std::string xml, text, error;
    if (PrepareTrnFiles(input, xml, text, error)) {
        FUZZ_CHECK(std::filesystem::exists(xml) && std::filesystem::exists(text));
        // The text file holds input lines only; it is never larger than the input.
        FUZZ_CHECK(std::filesystem::file_size(text) <= size);
        if (const auto annotations = parseAnnotations<CParseTrnAnnotations>(xml))
            checkAnnotations(*annotations);
        // The two outputs and the two names reserved for them.
        std::error_code ignored;
        for (const std::string& path :
             {xml, text, xml.substr(0, xml.size() - 4), text.substr(0, text.size() - 4)})
            std::filesystem::remove(path, ignored);
    } else {
        FUZZ_CHECK(!error.empty());
    }
    XErrClearError();
}

}  // namespace fuzz
