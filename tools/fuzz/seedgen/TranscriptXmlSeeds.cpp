#include "tools/fuzz/seedgen/TranscriptXmlSeeds.h"
#include "tools/fuzz/seedgen/SeedFiles.h"

#include <fstream>
#include <string>

#include "importlib/readers/xml/tests/support/TranscriptXmlGen.h"

namespace seedgen {

namespace {

}  // namespace

void transcriptXmlSeeds(const std::filesystem::path& corpus) {
    using namespace xmltest;
    const std::filesystem::path folder = corpus / "transcript_xml";
    std::filesystem::create_directories(folder);

    // A transcript with a wrapped line, indentation, labels and all three flags.
    TranscriptXmlLayout transcript;
    transcript.flags = {{"IsDraft", "Yes"}, {"IsSealed", "No"}, {"IsSigned", "Yes"}};
    transcript.guid = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    AddSimplePages(transcript, 2, 4);
    transcript.pages[0].lines[1].indent = "3";
    transcript.pages[0].lines.insert(transcript.pages[0].lines.begin() + 2,
                                     LineXml{"Line0x2", std::nullopt, std::string("1"), {"Span100"}, {}});
    transcript.spans.push_back({"Span100", "continued & wrapped", std::nullopt});
    transcript.spans[0].begin = "10:00:01";
    writeSeedFile(folder, "seed-transcript.xml", MakeTranscriptXml(transcript));

    // A binder document with every kind of case data and a video source.
    TranscriptXmlLayout binder;
    binder.kind = DocKind::Binder;
    binder.caseData = SampleCaseData();
    binder.afterTranscript = SampleVideoEx();
    AddSimplePages(binder, 2, 5);
    writeSeedFile(folder, "seed-binder.xml", MakeTranscriptXml(binder));

    // A binder document naming a DTD that is not installed (read through a repaired copy).
    TranscriptXmlLayout repaired = binder;
    repaired.dtd = "bndr1999_01_01.dtd";
    repaired.afterTranscript.clear();
    writeSeedFile(folder, "seed-repaired.xml", MakeTranscriptXml(repaired));

    // Points and locations naming malformed, missing and two-character line ids.
    TranscriptXmlLayout points;
    points.kind = DocKind::Binder;
    points.caseData =
        "<StructureEntries><StructureEntry Type=\"Exhibit\"><TranscriptRange><StartPoint LineID=\"x1\" "
        "Pos=\"2\"/>"
        "<EndPoint LineID=\"Q7\" Pos=\"-1\"/></TranscriptRange></StructureEntry></StructureEntries><Issues/>"
        "<Annotations><Annotation><TranscriptRange><StartPoint LineID=\"Line\" Pos=\"\"/>"
        "<EndPoint LineID=\"Line0x2\" Pos=\"4\"/></TranscriptRange></Annotation></Annotations>"
        "<Summaries><Summary><SummaryRange><StartLocation LineID=\"L\"/><EndLocation LineID=\"Line101\"/>"
        "</SummaryRange></Summary></Summaries>";
    points.pages = transcript.pages;
    points.spans = transcript.spans;
    points.pages[1].lines.push_back(LineXml{"Q7", std::string("9"), std::nullopt, {"Nowhere"}, {}});
    writeSeedFile(folder, "seed-points.xml", MakeTranscriptXml(points));
}

}  // namespace seedgen
