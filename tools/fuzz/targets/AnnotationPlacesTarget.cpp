// Annotations placed on the pages of the transcript they came with, as the import places them
// after reading. A Tvx "transcript.xml": the transcript reader converts it and records where
// each absolute line went, the annotation reader reads its notes, and each note's ends are put
// on the page and line the map gives. A .trn file: split into text and corrected XML, its notes
// read and their page numbers made page indexes for first pages of every size. Whatever the
// input, a placed end lies on a page that was written, and no page index leaves its range.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devkit/VXException.h"
#include "foundation/files/XErrHandler.h"
#include "importlib/api/PtfData.h"
#include "importlib/readers/AnnotationPlaces.h"
#include "importlib/readers/tvx/TrnAnnotations.h"
#include "importlib/readers/tvx/TzXMLToScxConverter.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzTranscripts.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"
#include "transcript/auxdata/TXAuxData.h"

namespace fuzz {

namespace {

struct Ends {
    std::int32_t startPage, endPage;
};

}  // namespace

void fuzzTvxAnnotationPlaces(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string input = workspace.writeInput("transcript.xml", data, size);
    const std::filesystem::path body = workspace.tempFolder() / "tvx.body";
    CTXAuxData aux;
    CPtfData record;
    TvxLineMap lineMap;
    int pagesWritten = 0;
    bool converted = false;
    {
        CTzXMLToScxConverter reader(&aux, &record);
        reader.SetInputFile(input);
        reader.SetOutputFile(body.string());
        reader.m_pLineMap = &lineMap;
        converted = reader.Convert();
        pagesWritten = reader.GetPagesWritten();
    }
    std::error_code ignored;
    std::filesystem::remove(body, ignored);
    XErrClearError();
    if (!converted) return;
    for (const auto& [line, place] : lineMap) FUZZ_CHECK(place >= 0 && (place >> 8) < pagesWritten);
    const auto notes = parseAnnotations<CParseTzXmlAnnotations>(input);
    if (!notes) return;
    PlaceTvxAnnotationLines(*notes, lineMap);
    for (const _annotationElement* note : notes->m_Annotations) {
        if (lineMap.count(note->m_nStartAbsLine)) {
            FUZZ_CHECK(note->m_nStartPageIndex >= 0 && note->m_nStartPageIndex < pagesWritten);
            FUZZ_CHECK(note->m_nStartLine >= 0 && note->m_nStartLine <= 255);
        }
        if (lineMap.count(note->m_nEndAbsLine)) {
            FUZZ_CHECK(note->m_nEndPageIndex >= 0 && note->m_nEndPageIndex < pagesWritten);
            FUZZ_CHECK(note->m_nEndLine >= 0 && note->m_nEndLine <= 255);
        }
    }
    XErrClearError();
}

void fuzzTrnAnnotationPlaces(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string input = workspace.writeInput("in.trn", data, size);
    std::string xml, text, error;
    if (!PrepareTrnFiles(input, xml, text, error)) {
        XErrClearError();
        return;
    }
    if (const auto notes = parseAnnotations<CParseTrnAnnotations>(xml)) {
        std::vector<Ends> read;
        for (const _annotationElement* note : notes->m_Annotations)
            read.push_back({note->m_nStartPageIndex, note->m_nEndPageIndex});
        constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
        const auto expected = [&](std::int32_t page, int firstPage) {
            return std::clamp<std::int64_t>(std::int64_t{page} - firstPage, kMin, kMax);
        };
        // The first page as the user may give it, the ends of its range included; each from the
        // page numbers as read.
        for (const int firstPage : {1, 7, -1, static_cast<int>(kMin), static_cast<int>(kMax)}) {
            std::size_t i = 0;
            for (_annotationElement* note : notes->m_Annotations) {
                note->m_nStartPageIndex = read[i].startPage;
                note->m_nEndPageIndex = read[i].endPage;
                ++i;
            }
            ShiftTrnAnnotationPages(*notes, firstPage);
            i = 0;
            for (const _annotationElement* note : notes->m_Annotations) {
                FUZZ_CHECK(note->m_nStartPageIndex == expected(read[i].startPage, firstPage));
                FUZZ_CHECK(note->m_nEndPageIndex == expected(read[i].endPage, firstPage));
                ++i;
            }
        }
    }
    std::error_code ignored;
    for (const std::string& path : {xml, text, xml.substr(0, xml.size() - 4), text.substr(0, text.size() - 4)})
        std::filesystem::remove(path, ignored);
    XErrClearError();
}

}  // namespace fuzz
