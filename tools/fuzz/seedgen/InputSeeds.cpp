/*
 * Produces the inputs for the import, video export and installer fuzz targets, partly by copying
 * seeds of other targets and partly by building new files. The copies need the generators of those
 * targets to have run before, and a missing source ends the program. Helpers that return strings
 * supply transcripts, packages and database rows, which the seed functions combine and write below
 * the corpus. Databases, bundles and the installer's files are first made on disk below the
 * scratch folder and read back from there. The installer part also sets a process-wide install
 * handle, which it clears before its context goes out of scope.
 */
#include "tools/fuzz/seedgen/InputSeeds.h"
#include "tools/fuzz/seedgen/SeedFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exchange/tests/support/BundleMaker.h"
#include "foundation/zip/tests/support/TestZipWriter.h"
#include "importlib/readers/ptf/tests/support/PtfGen.h"
#include "importlib/readers/sanction/tests/support/SanctionDatabaseGen.h"
#include "importlib/readers/tvx/tests/support/TvxGen.h"
#include "installer/CustomAction.h"
#include "installer/FileAssociation.h"
#include "installer/Freedesktop.h"
#include "platform/msi/Context.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace seedgen {

namespace {

namespace fs = std::filesystem;

// Copies another target's seed under this target's folder.
void copySeed(const fs::path& corpus, const std::string& from, const std::string& name, const std::string& to,
              const std::string& as) {
    // The source is looked up in the corpus itself, so a copy depends on the order in which the
    // generators are called.
    const fs::path source = corpus / from / name;
    if (!fs::exists(source)) {
        // Stopping with status 1 makes a wrong order or a renamed seed visible at once, where
        // going on would leave the target with fewer seeds unnoticed.
        std::fprintf(stderr, "fuzz_seedgen: no seed %s/%s to copy\n", from.c_str(), name.c_str());
        std::exit(1);
    }
    writeSeedFile(corpus / to, as, readSeedFile(source));
}

// Gives a caption page with an empty line, a page of questions and answers with a continuation
// line and one timed line, and a short last page without a tail. Several targets share these
// pages, so an edit here changes the container_input and repaginate seeds together.
std::vector<txtest::PageRecord> pages() {
    std::vector<txtest::PageRecord> pages(3);
    pages[0].lines = {{1, "CAPTION PAGE", ""}, {2, "", ""}, {3, "In the matter of an example", ""}};
    pages[1].lines = {{1, "     Q.  Where were you on the night in question, and who was there?", ""},
                      {2, "     A.  At home with my brother, who had come over for dinner.", ""},
                      {3, "and later we walked to the station together.", ""},
                      {4, "               MR. SMITH:  Objection.", "10:01:02"}};
    pages[1].lineFlags = {0x1003, 0x1005, 0x5};
    pages[2].lines = {{1, "BY MS. JONES:", ""}, {2, "     Q.  Go on.", ""}};
    pages[2].tail = txtest::PageTail::None;
    return pages;
}

// Packs the value into four bytes, lowest first, whatever the byte order of the machine. For
// example 0x01 | (25u << 8) is 0x1901 and gives the bytes 01 19 00 00.
std::string choices(std::uint32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
    return out;
}

// Sets the uncompressed size that every local header and directory entry of the archive
// (found by their signatures) states for the member at `index` (0-based, in order).
std::string statingSize(std::string zip, int index, std::uint32_t size) {
    // Looks for the signature as a plain byte sequence, so the names and data of the members must
    // not contain it, or the count goes wrong. An index past the last member leaves the archive as
    // it was.
    const auto patch = [&](const char* signature, std::size_t at) {
        int seen = 0;
        for (std::size_t pos = zip.find(signature); pos != std::string::npos;
             pos = zip.find(signature, pos + 4)) {
            // The count goes up on each match, also on skipped ones: for index 1 the first match
            // is passed over and the second is patched.
            if (seen++ != index) continue;
            for (int i = 0; i < 4; ++i)
                zip[pos + at + static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * i));
            return;
        }
    };
    // In the ZIP format the uncompressed size lies 22 bytes into a local header and 24 bytes into
    // a directory entry. Both are changed so that the two records agree on the false size.
    patch("PK\x03\x04", 22);
    patch("PK\x01\x02", 24);
    return zip;
}

// The stated count stays 3 however many members a package gets, so it often differs from the
// archive behind it.
const char* const kTvxHeader = "<TvxPackage><NumberOfFiles>3</NumberOfFiles></TvxPackage>\x1A";

std::string tvx(const std::vector<ziptest::TestZipMember>& members) {
    return kTvxHeader + ziptest::MakeTestZip(members);
}

// Makes two pages of 25 numbered lines, with a form feed after each page, the last one included.
std::string textTranscript() {
    std::string text;
    for (int page = 1; page <= 2; ++page) {
        for (int line = 1; line <= 25; ++line)
            text += std::to_string(line) + "   Q.  Line " + std::to_string(line) + "\n";
        text += "\f";
    }
    return text;
}

// The 12 passed for the lines is not a multiple of the page length of 5, so the text does not end
// on a full page.
std::string ptfText() {
    ptftest::PtfDocument ptf;
    ptf.title = "Deposition of Ann Walker";
    ptf.pageLength = 5;
    ptf.text = ptftest::NumberedLines(12);
    return ptftest::MakePtf(ptf);
}

std::string annotatedText() {
    tvxgen::TrnFile file;
    file.description = "Deposition of Ana";
    for (int line = 1; line <= 6; ++line)
        file.transcriptLines.push_back("   " + std::to_string(line) + "  Text");
    tvxgen::TrnNote note;
    note.range = "1:2,1:3";
    note.issues = {"A"};
    note.textLines = {"a note"};
    file.notes = {note};
    std::string trn = tvxgen::makeTrnFile(file);
    // Just the first occurrence of each tag is replaced. Both must be present: if find returned
    // npos, replace would throw std::out_of_range. The first pair spells out its type because the
    // element type of the list is deduced from it.
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"<TrnFile>", "<TRN>"}, {"</TrnFile>", "</TRN>"}})
        trn.replace(trn.find(from), from.size(), to);
    return trn;
}

// The packages differ in which transcript forms they hold, under which names, and whether name and
// content agree. The XML and the annotated text are made once and shared by several of them.
void tvxInputSeeds(const fs::path& corpus) {
    const fs::path folder = corpus / "tvx_input";
    const std::string xml = tvxgen::makeTvxTranscriptXml(tvxgen::makeTvxSample(2, 5, 2));
    writeSeedFile(folder, "seed-text.tvx", tvx({{"transcript.txt", textTranscript()}, {"exhibit1.pdf", "%PDF-1.4"}}));
    // The member is called .txt but holds PTF text, so its form shows in the content and not in
    // the name.
    writeSeedFile(folder, "seed-ptf-in-text.tvx", tvx({{"transcript.txt", ptfText()}, {"Transcript.VID", "video"}}));
    writeSeedFile(folder, "seed-ptf.tvx",
          tvx({{"Case/transcript.ptf", ptfText()}, {"Case/transcript.exh", "exhibits"}}));
    // Several transcript forms compete in one package: XML, a text that begins with an XML-like
    // mark, and a container. Beside them stand two exhibits that differ only in their extension,
    // and an empty member.
    writeSeedFile(folder, "seed-xml-and-files.tvx",
          tvx({{"transcript.xml", xml},
               {"transcript.txt", "<%xml copy\n" + textTranscript()},
               {"scriv.ptx", txtest::buildTranscript(pages())},
               {"exhibits/ex1.txt", "exhibit one", false},
               {"exhibits/ex1.pdf", "%PDF"},
               {"refs.eex", "enciphered"},
               {"empty.txt", ""}}));
    // An upper-case name tests matching without regard to case, and the second member has no
    // extension at all.
    writeSeedFile(folder, "seed-dom-xml.tvx", tvx({{"TRANSCRIPT-DOM.XML", xml}, {"noext", "x"}}));
    const std::string trn = annotatedText();
    writeSeedFile(folder, "seed-annotated.tvx", tvx({{"transcript.txt", trn}, {"transcript.xml", xml}}));
    // Cuts the text after its first line end. Without a line end, find gives npos, adding 1 wraps
    // it to 0, and the whole text is kept.
    writeSeedFile(folder, "seed-annotated-first-line.tvx", tvx({{"transcript.txt", trn.substr(trn.find('\n') + 1)}}));
    writeSeedFile(folder, "seed-no-transcript.tvx", tvx({{"readme.txt", "no transcript here"}}));
}

// Small packages whose members state more than they hold or more than the extraction guard
// allows ("hostile-*", refused under any limits), and packages that inflate to megabytes, which
// the fuzzers' lower limits refuse by their total and ratio.
void statedSizeSeeds(const fs::path& corpus) {
    // This folder is shared with tvxPackageSeeds, so the file names here must differ from the
    // names used there.
    const fs::path folder = corpus / "tvx_package";
    const std::string zeros(1u << 20, '\0');
    // A member stating 4 GiB less one byte from a few bytes.
    writeSeedFile(folder, "hostile-states-4gib.tvx",
          statingSize(tvx({{"ok.txt", "fine"}, {"big.bin", "tiny"}}), 1, 0xFFFFFFFFu));
    // A member stating 100 MB from a few bytes: far beyond the inflation ratio.
    writeSeedFile(folder, "hostile-states-ratio.tvx", statingSize(tvx({{"big.bin", "tiny"}}), 0, 100u << 20));
    // Nine members of a megabyte of zeros each (a kilobyte deflated): beyond 8 MB in all.
    std::vector<ziptest::TestZipMember> nine;
    // The names run from zeros0.bin to zeros8.bin, which keeps repeated names out of a seed that
    // is about the total size.
    for (int i = 0; i < 9; ++i) nine.push_back({"zeros" + std::to_string(i) + ".bin", zeros});
    writeSeedFile(folder, "seed-nine-megabytes.tvx", tvx(nine));
    // A member of two megabytes of zeros: inflated a thousandfold.
    writeSeedFile(folder, "seed-inflates-2mb.tvx", tvx({{"zeros.bin", std::string(2u << 20, '\0')}}));
}

// A Sanction database of `content` written in `scratch` and kept in `folder` as the seed `name`.
void addSanctionSeed(const fs::path& folder, const fs::path& scratch, const std::string& name,
                     const sanctiontest::SanctionContent& content) {
    const fs::path path = scratch / name;
    std::string error;
    // The writer's message goes to stderr and the program ends, so a corpus is not left short of a
    // database without notice. The scratch folder must exist by now; both callers create it.
    if (!sanctiontest::WriteSanctionDatabase(path.string(), content, error)) {
        std::fprintf(stderr, "fuzz_seedgen: %s: %s\n", name.c_str(), error.c_str());
        std::exit(1);
    }
    writeSeedFile(folder, name, readSeedFile(path));
}

void sanctionSeeds(const fs::path& corpus, const fs::path& scratch) {
    const fs::path folder = corpus / "sanction";
    fs::create_directories(scratch);
    const auto add = [&](const std::string& name, const sanctiontest::SanctionContent& content) {
        addSanctionSeed(folder, scratch, name, content);
    };
    add("seed-sample.mdb", sanctiontest::SampleSanction());
    // Starts from the sample, so the NULL rows follow ordinary ones and a reader meets both kinds
    // in one table.
    sanctiontest::SanctionContent sparse = sanctiontest::SampleSanction();
    sparse.unreadColumns = false;
    sparse.lines.push_back(sanctiontest::NullLineRow(4));
    sparse.info.push_back(sanctiontest::NullInfoRow(2));
    sparse.mpegs.push_back(sanctiontest::NullMpegRow(3));
    add("seed-nulls.mdb", sparse);
    // Time codes at the edges of what a time text shows, and page and line numbers beyond a page.
    sanctiontest::SanctionContent edges = sanctiontest::SampleSanction();
    int index = 10;
    // The values take in a negative time, zero, half a second short of an hour and a full day.
    // 3.0e9 is above the largest signed 32-bit integer, 2147483647, and -3.0e9 is below the
    // smallest, so a plain conversion of these or of 1.0e38 to such an integer would be undefined.
    for (const float code : {-1.0f, 0.0f, 3599.5f, 86400.0f, 3.0e9f, -3.0e9f, 1.0e38f}) {
        sanctiontest::SanctionLineRow row;
        // The index goes up here, and the lines below use the new value. The first row gets index
        // 10 but page 11000 and an empty temp; the second gets index 11, page 12000 and "PG", as
        // 12 is divisible by 3.
        row.index = index++;
        row.timecode = code;
        row.temp = index % 3 == 0 ? "PG" : "";
        row.pageNum = index * 1000;
        row.lineNum = 300;
        row.text = "Line at " + std::to_string(code);
        edges.lines.push_back(row);
    }
    add("seed-edges.mdb", edges);
    // Nothing is set here, so the database is written from the defaults of the content type alone.
    sanctiontest::SanctionContent empty;
    add("seed-empty.mdb", empty);
}

// Sanction databases as the import wizard's own reader takes them: a deposition of two pages of
// 25 timed lines with its particulars and two videos, the same with page lengths and first pages
// at the ends of what the readers take and beyond, one of the case format (no transcript rows),
// and one of NULL rows.
void wizardSanctionSeeds(const fs::path& corpus, const fs::path& scratch) {
    const fs::path folder = corpus / "wizard_sanction";
    fs::create_directories(scratch);
    const auto add = [&](const std::string& name, const sanctiontest::SanctionContent& content) {
        addSanctionSeed(folder, scratch, name, content);
    };
    sanctiontest::SanctionContent deposition;
    // A row of defaults has to be there, because the variants below set their page values through
    // info[0].
    deposition.info.push_back(sanctiontest::SanctionInfoRow{});
    int index = 1;
    for (int page = 1; page <= 2; ++page)
        for (int line = 1; line <= 25; ++line, ++index)
            deposition.lines.push_back({index, 4.0f * static_cast<float>(index), std::nullopt,
                                        std::string(line == 1 ? "PG" : "LN"), page, line,
                                        std::to_string(line) + "   Q. Line " + std::to_string(line) +
                                            " of page " + std::to_string(page) + " at the caf\xe9?"});
    // The lengths of 120 and 90 add up to 210, so the last row's time of 200 still falls inside
    // the second video.
    deposition.mpegs = {{1, "MG1", "tape1", "/media/tape1.mpg", 120.0f, 0.0f},
                        {2, "MG1", "tape2", "/media/tape2.mpg", 90.0f, 120.0f}};
    add("seed-deposition.mdb", deposition);
    // The line counts come as 21 beside 20 and 60 beside 61, one on each side of a limit. The
    // start page 2147483647 is the largest 32-bit integer, so numbering a following page would
    // overflow it.
    const struct {
        const char* name;
        int startPage;
        int linesPerPage;
    } particulars[] = {{"seed-lines-21.mdb", 2147483647, 21},
                       {"seed-lines-60.mdb", -5, 60},
                       {"seed-lines-20.mdb", 7, 20},
                       {"seed-lines-61.mdb", 0, 61}};
    // Each variant starts from a fresh copy of the deposition, so the values of one do not carry
    // over into the next.
    for (const auto& p : particulars) {
        sanctiontest::SanctionContent edge = deposition;
        edge.info[0].startPage = p.startPage;
        edge.info[0].linesPerPage = p.linesPerPage;
        add(p.name, edge);
    }
    sanctiontest::SanctionContent caseFormat = deposition;
    // The particulars and the videos stay; a reader can tell this format by the missing rows
    // alone.
    caseFormat.lines.clear();
    add("seed-case-format.mdb", caseFormat);
    sanctiontest::SanctionContent nulls = sanctiontest::SampleSanction();
    nulls.lines.push_back(sanctiontest::NullLineRow(4));
    // The NULL row goes in front of the sample's own, where sanctionSeeds appends it, so that
    // taking the first row meets the empty one.
    nulls.info.insert(nulls.info.begin(), sanctiontest::NullInfoRow(2));
    nulls.mpegs.push_back(sanctiontest::NullMpegRow(3));
    add("seed-nulls.mdb", nulls);
}

// The rows of a Sanction database as the import proper takes them (one a line, fields split by
// tabs: "S" sections, "R" rows), in the order the reader walks them.
void sanctionImportSeeds(const fs::path& corpus) {
    const fs::path folder = corpus / "sanction_import";
    // Nine significant digits are enough to give back any 32-bit float exactly. A missing value is
    // written as 0 and can then not be told from a real zero.
    const auto number = [](std::optional<float> value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value.value_or(0.0f)));
        return std::string(text);
    };
    // Takes the content by value because the sort reorders its rows. Sections come first, then the
    // rows by index. Texts are not escaped, so a tab or a line end inside one would act as a break
    // between fields or rows.
    const auto rowsOf = [&](sanctiontest::SanctionContent content) {
        std::sort(content.lines.begin(), content.lines.end(),
                  [](const auto& a, const auto& b) { return a.index < b.index; });
        std::string text;
        for (const sanctiontest::SanctionMpegRow& m : content.mpegs)
            text += "S\t" + m.id.value_or("") + "\t" + m.fullPath.value_or("") + "\t" + number(m.duration) +
                    "\t" + number(m.offset) + "\n";
        for (const sanctiontest::SanctionLineRow& l : content.lines)
            text += "R\t" + number(l.timecode) + "\t" + l.temp.value_or("") + "\t" +
                    std::to_string(l.pageNum.value_or(0)) + "\t" + std::to_string(l.lineNum.value_or(0)) +
                    "\t" + l.text.value_or("") + "\n";
        return text;
    };
    writeSeedFile(folder, "seed-sample.txt", rowsOf(sanctiontest::SampleSanction()));
    // As our case export writes a transcript: "LN" rows numbered in their text, timed and not, and a
    // "PG" row after each page; pages of 16 and 13 lines, line numbers of one to three digits.
    sanctiontest::SanctionContent exported;
    exported.mpegs = {{1, "", "tape1", "tape1.mpg", 60.0f, 0.0f},
                      {2, "", "tape2", "tape2.mpg", 30.0f, 60.0f}};
    // Runs across all pages and also counts the "PG" rows: page one takes 1 to 16 and its "PG" row
    // 17, the second 18 to 30 and 31, the third 32 to 154 and 155.
    int index = 1;
    const int lengths[] = {16, 13, 123};
    for (int page = 0; page < 3; ++page) {
        for (int line = 1; line <= lengths[page]; ++line) {
            // Worked out before the row is built, since index++ in the row's list changes the
            // value. The middle page has no times; the third runs from 24 to 115.5, beyond the 90
            // that the two videos' 60 and 30 add up to.
            const std::optional<float> time =
                page == 1 ? std::optional<float>() : std::optional<float>(0.75f * static_cast<float>(index));
            exported.lines.push_back(
                {index++, time, "", "LN", page + 5, line,
                 std::to_string(line) + "    Q. Line " + std::to_string(line) + " at the caf\xe9?"});
        }
        exported.lines.push_back({index++, {}, "", "PG", page + 5, 0, ""});
    }
    writeSeedFile(folder, "seed-exported.txt", rowsOf(exported));
}

}  // namespace

// Copies come from the tvx_xml, transcript_xml, container and container_password folders, so the
// generators that fill these have to run first.
void importInputSeeds(const fs::path& corpus, const fs::path& scratch) {
    // The input type detection: XML of each kind, a container, texts and bytes.
    copySeed(corpus, "tvx_xml", "seed-sample.xml", "input_type", "seed-tvx.xml");
    copySeed(corpus, "transcript_xml", "seed-transcript.xml", "input_type", "seed-transcript.xml");
    copySeed(corpus, "container", "seed-transcript.ptx", "input_type", "seed-container.ptx");
    copySeed(corpus, "container", "seed-envelope.exe", "input_type", "seed-envelope.exe");
    // Blanks around the equals sign and single quotes are valid XML, so a search for the usual
    // spelling of the namespace attribute would not find this one.
    writeSeedFile(corpus / "input_type", "seed-xmllegal.xml",
          "<?xml version=\"1.0\"?>\n<Document xmlns = 'http://www.xmllegal.org/Schema/Transcript/01'>\n"
          "<Line>1</Line></Document>\n");
    writeSeedFile(corpus / "input_type", "seed-text.txt", textTranscript());
    // The count of 7 covers the four letters and the three control bytes.
    writeSeedFile(corpus / "input_type", "seed-control.bin", std::string("text\x01\x02\x03", 7));

    // Containers as the container input copies and reads them.
    copySeed(corpus, "container", "seed-transcript.ptx", "container_input", "seed-transcript.ptx");
    copySeed(corpus, "container", "seed-items-aux.ptx", "container_input", "seed-items-aux.ptx");
    copySeed(corpus, "container", "seed-envelope.exe", "container_input", "seed-envelope.exe");
    // Renamed on copying, as seed-transcript.ptx in this folder is already the copy of the
    // container target's seed.
    copySeed(corpus, "container_password", "seed-transcript.ptx", "container_input", "seed-password.ptx");
    writeSeedFile(corpus / "container_input", "seed-pages.ptx", txtest::buildTranscript(pages(), 7));

    // Repagination: the choices, then the container.
    const std::string transcript = txtest::buildTranscript(pages(), 3);
    // The four bytes in front are 01 19 00 00, so the container begins at offset 4.
    writeSeedFile(corpus / "repaginate", "seed-repaginate-25.ptx", choices(0x01 | (25u << 8)) + transcript);
    // The bytes are 02 19 1E 00: 25 in the second byte as above, and 30 in the third.
    writeSeedFile(corpus / "repaginate", "seed-rewrap-30.ptx", choices(0x02 | (25u << 8) | (30u << 16)) + transcript);
    // The lowest byte joins 0x03, 0x08, 0x10 and 0x80 to 0x9B, and the highest holds a 1 in each
    // half, which gives 9B 04 14 11.
    writeSeedFile(corpus / "repaginate", "seed-both-range.ptx",
          choices(0x03 | (2u << 2) | 0x10 | 0x80 | (4u << 8) | (20u << 16) | (1u << 24) | (1u << 28)) +
              transcript);
    writeSeedFile(corpus / "repaginate", "seed-line-one.ptx", choices(0x01 | 0x20 | 0x40 | (3u << 8)) + transcript);
    copySeed(corpus, "container_password", "seed-transcript.ptx", "repaginate", "seed-password.ptx");

    // The two database generators get scratch folders of their own, because both write a file
    // called seed-nulls.mdb.
    sanctionSeeds(corpus, scratch / "sanction-input");
    wizardSanctionSeeds(corpus, scratch / "wizard-sanction-input");
    sanctionImportSeeds(corpus);
    tvxInputSeeds(corpus);
    statedSizeSeeds(corpus);
}

void videoExportSeeds(const fs::path& corpus, const fs::path& scratch) {
    exchtest::BundleMaker maker((scratch / "video-export").string());
    exchtest::TranscriptSpec spec;
    spec.title = "Vesey";
    spec.media = true;
    // The pages have 5, 3 and 3 lines. The positions in the video sources below are to be read
    // against these counts.
    spec.pages = {
        {{"Q."}, {"A."}, {""}, {"Q."}, {"A."}}, {{"Q."}, {"A."}, {""}}, {{"MR. DALE:"}, {""}, {"(Ended.)"}}};
    const std::string guid = maker.AddTranscript(spec);
    // The file is named after the guid, which is the same for each seed, so it has to be read back
    // right after writing, before the next call uses that name again.
    const auto add = [&](const std::string& name, const std::vector<exchtest::VideoSourceSpec>& sources) {
        maker.WriteVideo(guid, sources);
        writeSeedFile(corpus / "video_export", name, readSeedFile(maker.Folder() + "/Video/" + guid + ".xml"));
    };
    add("seed-one-source.xml",
        {{"Tape 1", "D:\\video\\first.mpg", 0, 60000, {{0, 0, 1000}, {0, 3, 4000}, {2, 1, 9000}}}});
    // The label of 100 characters tests long names. In the second source the last position steps
    // back, both in its line and in its time, from 500 to 400.
    add("seed-two-sources.xml", {{std::string(100, 'L'), "first.mpg", 0, 60000, {{0, 0, 1000}, {0, 1, 3000}}},
                                 {"Tape 2", "second.mpg", 500, 30000, {{1, 1, 500}, {1, 0, 400}}}});
    // The values 7 and 99 lie beyond the three pages and their five lines at most, while the first
    // position is an ordinary one.
    add("seed-pages-beyond.xml", {{"Tape", "x.mpg", 0, 1000, {{0, 0, 10}, {7, 2, 20}, {1, 99, 30}}}});
    add("seed-no-sources.xml", {});
    copySeed(corpus, "video_sync", "seed-two-sources.xml", "video_export", "seed-video-document.xml");
}

void installerSeeds(const fs::path& corpus, const fs::path& scratch) {
    // The file-association action writing into a stand-in home: its mimeapps.list, and the MIME
    // glob files update-mime-database makes of the package it declares.
    const fs::path root = scratch / "installer";
    plat::msi::Context install(plat::msi::rootTarget(root.string()));
    // The handle points to a local object, so it must be cleared before this function returns, or
    // it would dangle.
    SetInstallHandle(&install);
    const fs::path mimeApps = fs::path(install.target().configHome) / "mimeapps.list";
    // The list has to be there before the action runs, so that the seed shows the user's own
    // entries merged with the new ones. The action finds it through the configuration folder of
    // the install target.
    writeSeedFile(mimeApps.parent_path(), "mimeapps.list",
          "# the user's own list\n[Default Applications]\ntext/plain=editor.desktop;\n\n"
          "[Added Associations]\ntext/plain=editor.desktop;viewer.desktop;\n\n[Removed Associations]\n"
          "image/png=paint.desktop;\n");
    // Each parameter string holds four fields split by question marks, and each is handled by a
    // new object. Installation depends on the string being parsed, and the list is read after the
    // last of them.
    for (const char* parameters : {".ptx?Tessaly.Transcript?1?Remove=", ".ptz?Tessaly.Bundle?0?Remove=",
                                   ".txt?Tessaly.Text?1?Remove="}) {
        CFileAssociation association(install);
        if (association.ParseParameters(parameters)) association.Install();
    }
    writeSeedFile(corpus / "mimeapps", "seed-installed.list", readSeedFile(mimeApps));
    {
        // Only .ptz is taken out again, so this second state shows a removal among associations
        // that remain.
        CFileAssociation association(install);
        if (association.ParseParameters(".ptz?Tessaly.Bundle?0?Remove=ALL")) association.Uninstall();
    }
    writeSeedFile(corpus / "mimeapps", "seed-removed.list", readSeedFile(mimeApps));
    // Puts irregular forms into one file: CRLF line ends, a section given twice, blanks around
    // keys and values, empty list entries, an indented section header, an empty key and a line
    // without an equals sign.
    writeSeedFile(
        corpus / "mimeapps", "seed-crlf-duplicates.list",
        "[Default Applications]\r\napplication/x-fuzz-doc=a.desktop;\r\n[Default Applications]\r\n"
        "application/x-fuzz-doc = b.desktop ; ;\r\n  [Added Associations]  \r\n=empty key;\r\nno equals\r\n");
    writeSeedFile(corpus / "mimeapps", "seed-empty.list", "");
    // The remaining steps need just the paths of the context, and not the handle.
    SetInstallHandle(nullptr);

    // These files come from update-mime-database, which may not be installed, so they are taken
    // when present and otherwise passed over without an error.
    const fs::path mime = fs::path(install.target().dataHome) / "mime";
    for (const char* name : {"globs2", "globs"})
        if (fs::exists(mime / name))
            writeSeedFile(corpus / "mime_globs", std::string("seed-") + name, readSeedFile(mime / name));
    // The two fzz patterns differ in case, in weight (80 against 50) and in the cs flag, which
    // asks for case-sensitive matching; *.tar.gz has a suffix with two dots.
    writeSeedFile(corpus / "mime_globs", "seed-weighted",
          "# comment\n80:application/x-fuzz-doc:*.fzz\n50:text/x-other:*.FZZ:cs\n"
          "50:application/x-tar-gz:*.tar.gz\n10:text/plain:*.ptx\n");
    // The older form without weights, where a line begins with the type.
    writeSeedFile(corpus / "mime_globs", "seed-plain", "application/x-fuzz-doc:*.fzz\ntext/plain:*.txt\n");

    const fs::path params = corpus / "install_params";
    writeSeedFile(params, "seed-association", ".ptx?Tessaly.Transcript?1?Remove=");
    // The extension has no leading dot here, unlike in the seed before it.
    writeSeedFile(params, "seed-association-remove", "ptz?Tessaly.Bundle?0?Remove=ALL");
    writeSeedFile(params, "seed-task", "Tessaly Backup?/usr/bin/tessaly-backup --all?02:30?");
    // Neighbouring separators give empty fields at the start, in the middle and at the end, and
    // more fields than the other seeds have.
    writeSeedFile(params, "seed-separators", "??a???b?c??d?");
    writeSeedFile(params, "seed-hostile-names", "../x?../../Prog.Id?1?");

    // What the service manager says of a service (systemctl show), and the migration's component
    // file and destination, one a line.
    const fs::path browser = corpus / "sql_browser";
    writeSeedFile(browser, "seed-running", "LoadState=loaded\nActiveState=active\n");
    writeSeedFile(browser, "seed-stopped", "LoadState=loaded\nActiveState=inactive\n");
    writeSeedFile(browser, "seed-not-found", "LoadState=not-found\nActiveState=inactive\n");
    // Has the two properties in the reverse order and with CRLF, so a reader may rely neither on
    // their order nor on a bare line feed.
    writeSeedFile(browser, "seed-starting-crlf", "ActiveState=activating\r\nLoadState=loaded\r\n");
    const fs::path migrate = corpus / "migrate_settings";
    // The first line is the component file and the second the destination. The seeds that follow
    // place the destination below old/scripts, outside through "..", above it, and on it.
    writeSeedFile(migrate, "seed-copy", "Global.js\nSettings/Scripts");
    writeSeedFile(migrate, "seed-into-source", "Global.js\nold/scripts/sub/copy");
    writeSeedFile(migrate, "seed-outside", "sub/Case.js\n../outside");
    writeSeedFile(migrate, "seed-parent", "Global.js\nold");
    // A destination holding the copied folder, and a component path cut by a NUL byte.
    writeSeedFile(migrate, "regress-holds-source", "sub/Case.js\nold/scripts");
    // The length is given because a string made from the bare literal would end at the NUL byte
    // and be empty.
    writeSeedFile(migrate, "regress-nul-component", std::string("\0/x", 3));
}

}  // namespace seedgen
