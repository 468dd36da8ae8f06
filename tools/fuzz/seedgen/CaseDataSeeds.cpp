/*
 * Builds fuzzing inputs for case data by handing small documents, archives and databases to the
 * generators of the readers' own tests and storing the bytes they return. Each function owns one
 * target folder below the corpus, creates it first and then writes its seeds under fixed names.
 * PTF and Tvx seeds are made in memory, while the Sanction databases have to pass through a file
 * in a scratch folder because their writer takes a path. Variants are mostly copies of an earlier
 * document with a few fields changed, so the order of the statements decides what a seed contains.
 */
#include "tools/fuzz/seedgen/CaseDataSeeds.h"
#include "tools/fuzz/seedgen/SeedFiles.h"

#include <fstream>
#include <iterator>
#include <string>

#include "foundation/zip/tests/support/TestZipWriter.h"
#include "importlib/readers/ptf/tests/support/PtfGen.h"
#include "importlib/readers/sanction/tests/support/SanctionDatabaseGen.h"

namespace seedgen {

namespace {

// The adjacent literals join into one text of begin/end blocks. Some numbers refer to each other:
// 7 stands in the numbering, the colour, the active issue, the annotation and the quick line, and
// 3 in both the designation type and the designation. Change them together, or the references no
// longer meet.
const char kCaseSections[] =
    "begin=CaseInfo\npath=C:\\Cases\\Smith\nname=Smith v. Jones\nend=CaseInfo\n"
    "begin=TranscriptInfo\n"
    "begin=DocLevelIssues\nx=Liability\nend=DocLevelIssues\n"
    "begin=DocLevelNotes\nname=Reviewer\ndatetime=2014 3 1 9 15 0\nbegin=Text\na=one\nb=two\nend=Text\n"
    "end=DocLevelNotes\nend=TranscriptInfo\n"
    "begin=ActiveIssues\nbegin=IssueNumbering\n7=A.1\nend=IssueNumbering\n"
    "begin=IssueColor\n7=255\nend=IssueColor\n7=Damages\nend=ActiveIssues\n"
    "begin=DeletedIssues\n3=Old\nend=DeletedIssues\n"
    "begin=Annotations\nbegin=anno\npos=1 2 3 4\nissues=7\nattach=ex.pdf\nvideo=1 100 1 900\n"
    "begin=note\nn=a note\nend=note\nend=anno\nquick=5 i=7\nend=Annotations\n"
    "begin=DesignationTypes\nbegin=designationtype\ntype=3 255 2 4\ndesignationtypename=Plaintiff\n"
    "end=designationtype\nend=DesignationTypes\n"
    "begin=Designations\nbegin=designation\ntype=3\npos=100 200 101 201\n"
    "begin=designationvideo\ndesignationvideopos=1 10 1 20\nend=designationvideo\nend=designation\n"
    "end=Designations\n"
    "begin=keyfacts\nbegin=keyfact\ntitle=Signed\nid=12\nend=keyfact\nend=keyfacts\n"
    "begin=XML\n<?xml version=\"1.0\"?>\n<CustomPropDefinitions>\n</CustomPropDefinitions>\nend=XML\n";

}  // namespace

void ptfSeeds(const std::filesystem::path& corpus) {
    const std::filesystem::path folder = corpus / "ptf";
    std::filesystem::create_directories(folder);

    ptftest::PtfDocument paged;
    paged.title = "Deposition of Ann Walker";
    paged.dateTime = "2014 3 5 14 30 0";
    paged.comments = "Taken at the courthouse";
    paged.pageLength = 5;
    paged.text = ptftest::NumberedLines(14);
    writeSeedFile(folder, "seed-v12-paged.ptf", ptftest::MakePtf(paged));

    // The copy keeps the title, date, comments and page length of the first document, so a change
    // to those reaches this seed and the CRLF seed too.
    ptftest::PtfDocument breaks = paged;
    breaks.version = "1.3";
    // The empty entries in the three lists are deliberate input: they give a reader positions
    // without a name or a time between filled ones.
    breaks.pageNames = "3,0,,7";
    breaks.lineNames = "1,2,,3,4,5";
    breaks.lineTimestamps = "10:00:01,10:00:02,,10:00:04";
    breaks.text = ptftest::NumberedLines(9, 4);
    breaks.sections = kCaseSections;
    writeSeedFile(folder, "seed-v13-sections.ptf", ptftest::MakePtf(breaks));

    // The same object is used again, so this seed still has version 1.3, the names and the
    // timestamps, and differs by its line ends and the cleared sections.
    breaks.eol = "\r\n";
    breaks.sections.clear();
    writeSeedFile(folder, "seed-crlf.ptf", ptftest::MakePtf(breaks));

    ptftest::PtfDocument structure;
    structure.text = {{"1", "          DIRECT EXAMINATION"},
                      {"2", "BY MR. SMITH:"},
                      {"3", "     Q.  State your name."},
                      {"4", "     A.  Ann Walker."}};
    writeSeedFile(folder, "seed-structure.ptf", ptftest::MakePtf(structure));
    // Written as a literal, without MakePtf, to get a section that is itself called begin: its
    // opening line holds the keyword on both sides of the equals sign.
    writeSeedFile(folder, "seed-begin-begin.ptf", "begin=Head\ntype=ptf\nend=Head\nbegin=begin\nend=begin\n");
    writeSeedFile(folder, "seed-empty.ptf", "");
}

void tvxPackageSeeds(const std::filesystem::path& corpus) {
    const std::filesystem::path folder = corpus / "tvx_package";
    std::filesystem::create_directories(folder);
    // The byte 0x1A closes the header and the archive follows at once. It ends its literal, as a
    // hexadecimal escape would take in further hex digits after it.
    const std::string header = "<TvxPackage><NumberOfFiles>3</NumberOfFiles></TvxPackage>\x1A";
    const std::string transcript = "<Transcript><Line>1</Line></Transcript>";

    writeSeedFile(folder, "seed-plain.tvx",
          header + ziptest::MakeTestZip({{"Case/transcript.xml", transcript},
                                         {"Case/exhibits/", ""},
                                         {"Case/exhibits/ex1.txt", "exhibit one", false}}));
    // Two members carry a password and the last does not, so one archive mixes encrypted and plain
    // entries.
    writeSeedFile(folder, "seed-encrypted.tvx",
          header + ziptest::MakeTestZip({{"transcript.xml", transcript, true, "quarbish"},
                                         {"clip.mpg", std::string(200, 'm'), false, "quarbish", true},
                                         {"readme.txt", "plain"}}));
    // The three base names are equal, the third only when case is ignored, while their folders
    // differ.
    writeSeedFile(folder, "seed-same-names.tvx",
          header + ziptest::MakeTestZip(
                       {{"a/transcript.xml", "1"}, {"b/transcript.xml", "2"}, {"c/Transcript.XML", "3"}}));
    // One name each for climbing out of the folder, an absolute path, a drive path and a Windows
    // device name, then an ordinary one that should survive beside them.
    writeSeedFile(folder, "seed-hostile-names.tvx",
          header + ziptest::MakeTestZip(
                       {{"../x", "1"}, {"/etc/x", "2"}, {"C:\\x", "3"}, {"CON.txt", "4"}, {"ok", "5"}}));
    // Neither the 0x1A byte nor an archive follows, so a search for the header's end runs to the
    // end of the file.
    writeSeedFile(folder, "seed-no-header-end.tvx", "<TvxPackage><NumberOfFiles>1</NumberOfFiles></TvxPackage>");
}

void sanctionJetSeeds(const std::filesystem::path& corpus, const std::filesystem::path& scratch) {
    const std::filesystem::path folder = corpus / "jet_file";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(scratch);
    // The writer wants a path, so the database is built in scratch and read back as bytes. A
    // failed write leaves out that one seed and the run goes on, unlike addSanctionSeed in
    // InputSeeds.cpp, which ends the program.
    const auto add = [&](const std::string& name, const sanctiontest::SanctionContent& content) {
        const std::filesystem::path path = scratch / name;
        std::string error;
        if (!sanctiontest::WriteSanctionDatabase(path.string(), content, error)) return;
        // Binary mode and the stream buffer iterator keep the bytes exactly as written; formatted
        // reading would skip white space.
        std::ifstream in(path, std::ios::binary);
        writeSeedFile(folder, name, std::string(std::istreambuf_iterator<char>(in), {}));
    };
    add("seed-sanction.mdb", sanctiontest::SampleSanction());
    sanctiontest::SanctionContent sparse = sanctiontest::SampleSanction();
    sparse.unreadColumns = false;
    sparse.lines.push_back(sanctiontest::NullLineRow(4));
    sparse.info.push_back(sanctiontest::NullInfoRow(2));
    add("seed-sanction-nulls.mdb", sparse);
}

}  // namespace seedgen
