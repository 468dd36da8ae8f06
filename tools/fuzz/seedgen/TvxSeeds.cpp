/*
 * Fills four corpus folders from two transcript documents and one .trn description. Each document
 * is rendered into both tvx_xml and tvx_annotation_places, so reading and placing start from the
 * same inputs. The .trn description is a single object changed between writes, so the order of the
 * writes matters: a change stays in force for the later files unless it is undone.
 */
#include "tools/fuzz/seedgen/TvxSeeds.h"
#include "tools/fuzz/seedgen/SeedFiles.h"

#include <fstream>
#include <string>

#include "importlib/readers/tvx/tests/support/TvxGen.h"

namespace seedgen {

namespace {

}  // namespace

void tvxSeeds(const std::filesystem::path& corpus) {
    using namespace tvxgen;
    const std::filesystem::path tvx = corpus / "tvx_xml";
    std::filesystem::create_directories(tvx);

    // Proceedings with time stamps and continuations after an unnumbered front page of 30 lines.
    TvxDocument sample = makeTvxSample(2, 10, 30);
    sample.exhibits = {{"EXHIBIT_1.PDF", "Ex. 1", {"One"}}, {"other.tif", "", {}}};
    writeSeedFile(tvx, "seed-sample.xml", makeTvxTranscriptXml(sample));

    // Numbered front matter, page breaks inside paragraphs, headers, footers, empty pieces and
    // a page after the last break; annotations of every form with the active issue list.
    TvxDocument mixed;
    mixed.date = "";
    mixed.name = "Mixed & <odd>";
    // Carries text although it is marked empty, and its 4 comes between the 5 and 6 of its
    // neighbours in the proceedings.
    TvxItem joined = line(std::nullopt, 4, ", alone.");
    joined.empty = true;
    mixed.frontMatter = {paraStart(),        line(1, 1, "CAPTION"),
                         line(0, 2, "more"), emptyLine(0, 3),
                         paraEnd(),          pageBreak(1, std::string("H"), std::string("F"))};
    mixed.proceedings = {paraStart(),  line(1, 5, "Q. One", std::string("9:00:00")),
                         joined,       line(2, 6, "", std::string("no colon")),
                         pageBreak(0), paraEnd(),
                         pageBreak(2), line(1, 7, "A. After the last break")};
    mixed.videos = {{"VIDEO", "clip.mpg", 5, 7, 0, 1000}};
    TvxAnno position;
    position.position = "5 0 6 10";
    position.issues = {"A", "B"};
    position.comment = "note\n\nmore";
    TvxAnno single;
    single.position = "7";
    single.issuesAttribute = "1 2";
    TvxAnno ids;
    // 5, 6 and 3 also occur as second arguments of the pieces above, 0 does not.
    ids.ids = std::vector<int>{5, 6, 0, 3};
    mixed.annotations = {position, single, ids};
    mixed.annotationsUnderInformation = true;
    // The keys 1 and 2 are what single lists in its issues attribute, the names A and B what
    // position lists.
    mixed.activeIssues = std::vector<std::pair<std::string, std::string>>{{"1", "A"}, {"2", "B"}};
    writeSeedFile(tvx, "seed-mixed.xml", makeTvxTranscriptXml(mixed));
    // The same transcripts for the placing of their annotations.
    const std::filesystem::path places = corpus / "tvx_annotation_places";
    std::filesystem::create_directories(places);
    writeSeedFile(places, "seed-sample.xml", makeTvxTranscriptXml(sample));
    writeSeedFile(places, "seed-mixed.xml", makeTvxTranscriptXml(mixed));

    const std::filesystem::path trn = corpus / "trn";
    std::filesystem::create_directories(trn);
    TrnFile file;
    file.description = "Deposition of Ana";
    file.sourceLocation = "C:\\depo";
    file.transcriptLines = {"   1  Q. Your name?", "   2  A. Ana."};
    TrnNote ranged;
    ranged.range = "1:2,1:3";
    ranged.toe = "1000000000";
    ranged.issues = {"A", "B"};
    ranged.textLines = {"first <line> & more", "", "second"};
    TrnNote paged;
    paged.page = 12;
    paged.pline = 5;
    paged.issues = {"B", "C"};
    paged.textLines = {"x"};
    // The notes are copied in here, so later changes go through file.notes; changing ranged or
    // paged would have no effect.
    file.notes = {ranged, paged};
    writeSeedFile(trn, "seed-notes.trn", makeTrnFile(file));
    file.crlf = true;
    // Replaces the text x by one unbroken line of 2100 characters, which the three files written
    // from here on keep.
    file.notes[1].textLines = {std::string(2100, 'y')};
    writeSeedFile(trn, "seed-crlf.trn", makeTrnFile(file));
    const std::filesystem::path trnPlaces = corpus / "trn_annotation_places";
    std::filesystem::create_directories(trnPlaces);
    writeSeedFile(trnPlaces, "seed-crlf.trn", makeTrnFile(file));
    file.crlf = false;
    // The pages are the ends of the signed 32-bit range: taking a first page of 1 from
    // -2147483648, or of -1 from 2147483647, gives a value just outside it.
    file.notes[0].range = "-2147483648:1,2147483647:3";
    writeSeedFile(trnPlaces, "seed-page-ends.trn", makeTrnFile(file));
}

}  // namespace seedgen
