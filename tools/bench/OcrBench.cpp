// Reading an OCR XML file of 500 pages x 400 words with the OCR document's streaming parse, beside
// libxml2's stream reader reading the same file into the same content in the same process, the
// rounds interleaved; then, ours alone, the line building and a selection query over what was read.
// Before timing, both reads must give the same pages. Run through tools/bench/ocr-bench, which
// makes the file, builds Release and writes the figures.
//
//   ocr_bench --make FILE          writes the deterministic OCR file
//   ocr_bench --ocr FILE [--rounds N]
#include <libxml/xmlreader.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ocr/OCRData.h"
#include "ocr/OCRLineBuilder.h"
#include "ocr/OCRXmlWriter.h"
#include "platform/text/Cp1252.h"
#include "tools/bench/BenchArguments.h"
#include "tools/bench/BenchSupport.h"
#include "tools/bench/PairedRounds.h"

namespace {

constexpr int kPages = 500;
constexpr int kWordsPerPage = 400;

std::string g_ocr;

// A page of about 12 words a line, with commas, full stops and a line break after each line.
// The words come from a fixed list by a linear congruential sequence, so every run writes the
// same bytes.
OcrPageList makePages() {
    static const char* const words[] = {
        "the",     "witness",   "testified", "that", "on",       "March",  "deposition", "counsel",
        "exhibit", "agreement", "signed",    "page", "question", "answer", "record",     "court",
        "Mr.",     "Smith",     "caf\xE9",   "R&D",  "<draft>",  "2019",   "objection",  "form"};
    constexpr std::size_t kWordCount = sizeof words / sizeof words[0];
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    };
    OcrPageList pages;
    for (int p = 0; p < kPages; ++p) {
        auto page = std::make_shared<SOCRPage>();
        page->pageNum = static_cast<std::uint16_t>(p);
        int line = 0;
        int left = 150;
        int inLine = 0;
        const int lineLength = 10 + static_cast<int>(next() % 5);
        for (int w = 0; w < kWordsPerPage; ++w) {
            const std::string text = words[next() % kWordCount];
            const int top = 200 + line * 75;
            const int width = 22 * static_cast<int>(text.size());
            auto word = std::make_shared<SOCRObject>();
            word->type = OCR_ELEMENT_WORD;
            word->text = text;
            word->box = {left, top, left + width, top + 48};
            page->elements.push_back(word);
            left += width + 18;
            if (++inLine >= lineLength || w + 1 == kWordsPerPage) {
                auto mark = std::make_shared<SOCRObject>();
                mark->type = OCR_ELEMENT_PUNCTUATION;
                mark->text = next() % 3 ? "." : ",";
                mark->box = {left - 16, top, left - 8, top + 48};
                page->elements.push_back(mark);
                page->elements.push_back(
                    std::make_shared<SOCRObject>(SOCRObject{OCR_ELEMENT_LINE_BREAK, "", {}}));
                ++line;
                left = 150;
                inLine = 0;
            }
        }
        pages.push_back(page);
    }
    return pages;
}

// The anchor: what a reader of the same file built on libxml2's stream reader does in the same
// process: every page with its words, marks and line breaks in order, each with its box and its
// text in Windows-1252 (the same codec as ours), kept for the whole file. Its external entities
// and network are off, as ours.
struct AnchorElement {
    int type = OCR_ELEMENT_NONE;
    std::string text;
    OcrRect box;
};
struct AnchorPage {
    int pageNum = 0;
    std::vector<AnchorElement> elements;
};

int AttributeNumber(xmlTextReaderPtr reader, const char* name) {
    xmlChar* value = xmlTextReaderGetAttribute(reader, reinterpret_cast<const xmlChar*>(name));
    const int number = value ? ReadOcrNumber(reinterpret_cast<const char*>(value)) : 0;
    xmlFree(value);
    return number;
}

bool ReadWithLibxml2(std::vector<AnchorPage>& pages) {
    pages.clear();
    xmlTextReaderPtr reader = xmlReaderForFile(g_ocr.c_str(), nullptr, XML_PARSE_NONET);
    if (!reader) return false;
    AnchorElement* element = nullptr;
    int status;
    while ((status = xmlTextReaderRead(reader)) == 1) {
        const int kind = xmlTextReaderNodeType(reader);
        if (kind == XML_READER_TYPE_ELEMENT) {
            const char* name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader));
            const int depth = xmlTextReaderDepth(reader);
            element = nullptr;
            if (depth == 1 && std::strcmp(name, "Page") == 0) {
                pages.push_back({AttributeNumber(reader, "PageNum"), {}});
            } else if (depth == 2 && !pages.empty()) {
                int type = OCR_ELEMENT_NONE;
                if (std::strcmp(name, "Word") == 0)
                    type = OCR_ELEMENT_WORD;
                else if (std::strcmp(name, "Punc") == 0)
                    type = OCR_ELEMENT_PUNCTUATION;
                else if (std::strcmp(name, "CR") == 0)
                    type = OCR_ELEMENT_LINE_BREAK;
                if (type == OCR_ELEMENT_NONE) continue;
                AnchorElement& added = pages.back().elements.emplace_back();
                added.type = type;
                if (type != OCR_ELEMENT_LINE_BREAK) {
                    added.box = {AttributeNumber(reader, "X1"), AttributeNumber(reader, "Y1"),
                                 AttributeNumber(reader, "X2"), AttributeNumber(reader, "Y2")};
                    element = &added;
                }
            }
        } else if ((kind == XML_READER_TYPE_TEXT || kind == XML_READER_TYPE_SIGNIFICANT_WHITESPACE) &&
                   element) {
            const char* text = reinterpret_cast<const char*>(xmlTextReaderConstValue(reader));
            if (text) element->text += plat::text::utf8ToCp1252(text);
        } else if (kind == XML_READER_TYPE_END_ELEMENT) {
            element = nullptr;
        }
    }
    xmlFreeTextReader(reader);
    return status == 0;
}

// The two reads must give the same pages, elements, boxes and texts.
bool SameContent(const COCRData& ours, const std::vector<AnchorPage>& anchor, std::string& error) {
    if (ours.GetPageCount() != anchor.size()) {
        error = "ours read " + std::to_string(ours.GetPageCount()) + " pages, libxml2 " +
                std::to_string(anchor.size());
        return false;
    }
    const OcrPageList& pages = ours.GetPages();
    for (std::size_t p = 0; p < anchor.size(); ++p) {
        const auto& mine = pages[p]->elements;
        const auto& theirs = anchor[p].elements;
        bool same = pages[p]->pageNum == anchor[p].pageNum && mine.size() == theirs.size();
        for (std::size_t e = 0; same && e < mine.size(); ++e)
            same = mine[e]->type == theirs[e].type && mine[e]->text == theirs[e].text &&
                   mine[e]->box.left == theirs[e].box.left && mine[e]->box.top == theirs[e].box.top &&
                   mine[e]->box.right == theirs[e].box.right && mine[e]->box.bottom == theirs[e].box.bottom;
        if (!same) {
            error = "page " + std::to_string(p + 1) + " differs between ours and libxml2";
            return false;
        }
    }
    return true;
}

std::shared_ptr<COCRData> readDocument() {
    auto document = std::make_shared<COCRData>(g_ocr, "bench");
    if (!document->OpenFileSax()) return nullptr;
    return document;
}

// The median of `rounds` timings of `work` in milliseconds.
template <typename Work>
double MedianMs(int rounds, Work work) {
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const auto start = bench::Clock::now();
        work();
        times.push_back(bench::SecondsSince(start) * 1e3);
    }
    return bench::Median(times);
}

}  // namespace

constexpr const char* kUsage =
    "usage: ocr_bench --make FILE | ocr_bench --ocr FILE [--rounds N]\n"
    "Writes an OCR file, or reads one beside libxml2's stream reader, the rounds interleaved (default 7),\n"
    "and prints the figures as Markdown.\n";

int main(int argc, char** argv) {
    bench::ExitOnHelp(argc, argv, kUsage);
    std::vector<char*> rest(argv + 1, argv + argc);
    const int rounds = bench::TakeRoundsArgument(rest, 7, "ocr_bench", kUsage);
    std::string make;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (!std::strcmp(rest[i], "--make") && i + 1 < rest.size())
            make = rest[++i];
        else if (!std::strcmp(rest[i], "--ocr") && i + 1 < rest.size())
            g_ocr = rest[++i];
        else
            bench::ExitOnBadArgument("ocr_bench", "does not take", rest[i], kUsage);
    }
    if (!make.empty()) {
        if (!WriteOcrXml(make, "{0CB3E5C4-9A21-4F7B-8E2D-50C0A1B2C3D4}", makePages(), false)) {
            std::fprintf(stderr, "ocr_bench: cannot write %s\n", make.c_str());
            return 1;
        }
        return 0;
    }
    if (g_ocr.empty()) {
        std::fprintf(stderr, "ocr_bench: --make FILE or --ocr FILE is required\n%s", kUsage);
        return 2;
    }
    bench::MakeScratchEnvironment("ocr-bench");
    xmlInitParser();

    std::string error;
    std::shared_ptr<COCRData> document = readDocument();
    std::vector<AnchorPage> anchor;
    if (!document)
        error = "our reader could not read " + g_ocr;
    else if (!ReadWithLibxml2(anchor))
        error = "libxml2 could not read " + g_ocr;
    else
        SameContent(*document, anchor, error);
    if (!error.empty()) {
        std::fprintf(stderr, "ocr_bench: %s\n", error.c_str());
        return 1;
    }
    std::size_t elements = 0;
    for (const AnchorPage& page : anchor) elements += page.elements.size();
    std::printf("- file: %zu pages, %zu words, marks and line breaks, %.2f MiB\n", anchor.size(), elements,
                static_cast<double>(std::filesystem::file_size(g_ocr)) / 1048576.0);
    document.reset();
    anchor.clear();
    anchor.shrink_to_fit();

    // Each side keeps what it read until the round's end, as a reader keeps a document open.
    std::vector<bench::PairedCase> cases = {
        {"OCR file read",
         {{"ours: COCRData::OpenFileSax", [&] { return (document = readDocument()) != nullptr; }, nullptr,
           [&] { document.reset(); }},
          {"libxml2: xmlTextReader into pages", [&] { return ReadWithLibxml2(anchor); }, nullptr,
           [&] { anchor = {}; }}}}};
    std::vector<bench::CaseFigures> figures;
    if (!bench::RunPairedRounds(cases, rounds, figures, error)) {
        std::fprintf(stderr, "ocr_bench: %s\n", error.c_str());
        return 1;
    }
    std::fputs(bench::PairedMarkdown(figures).c_str(), stdout);

    // Ours alone: no outside tool builds the viewer's lines or answers its selection.
    document = readDocument();
    std::size_t lines = 0;
    const double linesMs = MedianMs(rounds, [&] {
        COCRLineBuilder builder(document, 1);
        lines = 0;
        for (std::size_t page = 0; page < document->GetPageCount(); ++page)
            for (const auto& region : *builder.GetPageLines(static_cast<std::uint16_t>(page)))
                if (region->GetLines()) lines += region->GetLines()->Count();
    });
    COCRLineBuilder builder(document, 1);
    std::size_t length = builder.GetSelectionText(kPages / 2, {400, 500, 1200, 1400}).size();
    // The page's lines are cached by the first query, as the viewer's builder keeps them.
    const double selectionMs = MedianMs(rounds, [&] {
        for (int i = 0; i < 1000; ++i)
            length = builder.GetSelectionText(kPages / 2, {400, 500, 1200, 1400}).size();
    });
    std::printf(
        "\n- ours alone: the lines of every page %.1f ms (%zu lines); a selection query %.1f us (%zu "
        "bytes)\n",
        linesMs, lines, selectionMs, length);
    xmlCleanupParser();
    return 0;
}
