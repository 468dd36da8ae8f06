#include "tools/fuzz/seedgen/RtfToTextSeeds.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "transcript/container/TXFile.h"
#include "transcript/tests/support/ContainerBuilder.h"
#include "transcript/text/TxRtfWriter.h"

namespace seedgen {

namespace {

void write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string transcriptRtf(const std::filesystem::path& scratch) {
    std::vector<txtest::PageRecord> pages(2);
    for (int p = 0; p < 2; ++p)
        for (int i = 1; i <= 25; ++i)
            pages[static_cast<std::size_t>(p)].lines.push_back(
                txtest::LineRecord{i, i % 2 ? "Q. Where were you {then}?" : "A. At home\\work.", ""});
    std::filesystem::create_directories(scratch);
    write(scratch / "layout-source.ptx", txtest::buildTranscript(pages, 7));
    CTXFile transcript(256);
    const std::filesystem::path rtf = scratch / "layout.rtf";
    if (!transcript.Open((scratch / "layout-source.ptx").string().c_str(), "") ||
        !CTxRtfWriter().ExportToRtf(transcript, rtf.string())) {
        std::fprintf(stderr, "fuzz_seedgen: could not write the transcript's RTF\n");
        std::exit(1);
    }
    std::ifstream in(rtf, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

void rtfToTextSeeds(const std::filesystem::path& corpus, const std::filesystem::path& scratch) {
    const std::filesystem::path folder = corpus / "rtf_to_text";
    std::filesystem::create_directories(folder);
    write(folder / "seed-transcript.rtf", transcriptRtf(scratch));

    std::string paragraphs;
    for (int i = 1; i <= 30; ++i) paragraphs += "Line " + std::to_string(i) + "\\par\n";
    const std::pair<const char*, std::string> snippets[] = {
        {"headers",
         "{\\rtf1\\pgnstart5\\titlepg\\facingp{\\header Page {\\field{\\*\\fldinst {\\cs16 PAGE }}"
         "{\\fldrslt 1}}\\par}{\\headerf First\\par}{\\headerl Left\\par}{\\headerr Right\\par}"
         "{\\footer Foot %p\\par}A\\page B\\page C\\sect D\\par}"},
        {"layout",
         "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\stylesheet{\\b Heading;}}\\deftab360 "
         "\\tab a\\tab b\\par\\qc centred\\par\\li1440\\fi-720 " +
             std::string(90, 'w') +
             " wrapped words here\\par\\trowd\\trleft720 c\\cell d\\cell\\row"
             "\\'93q\\'94\\'85\\'17\\'9a\\bin2 xy\\par}"},
        {"spacing", "{\\rtf1\\margt1920\\margb1920\\sl480\\slmult1 " + paragraphs + "\\sl200\\slmult1 " +
                        paragraphs + "\\sl-300 " + paragraphs + "}"},
        {"tight", "{\\rtf1\\sl1\\slmult1\\paperh2000 " + paragraphs + paragraphs + "}"},
        {"ignorable",
         "{\\rtf1{\\*\\generator x;}{\\*\\cs10 s;}{\\info{\\title t}}{\\pict 0a}{\\do d}text\\par}"},
        {"codepages",
         "{\\rtf1\\mac\\deff1{\\fonttbl{\\f0\\fnil\\fcharset128 MS Mincho;}{\\f1\\fswiss Geneva;}"
         "{\\f2\\fswiss\\fcharset238\\cpg1250 Arial CE;}}{\\header \\'d0 \\'84\\'49\\par}"
         "10\\'d012, yes\\'d1I did\\'c9\\par{\\f2 "
         "\\'e8}{\\f0\\uc1\\u1048\\'84\\'49\\'84r}\\pc\\'82\\u-10179?\\u-8704?\\par}"},
    };
    for (const auto& [name, rtf] : snippets) write(folder / ("seed-" + std::string(name) + ".rtf"), rtf);
}

}  // namespace seedgen
