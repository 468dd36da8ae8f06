#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CThemeManager;

// The deterministic deposition-like corpus of the search benchmarks: the same seed gives the
// same bytes on every machine (own generator, integer sampling only).
//
// Folder layout: "p1/T001.txt" ... (the transcripts indexed one after another), "p3/P3.txt" (the
// long transcript) and "ocr/OCR.xml" (an image document's OCR words). A transcript text holds
// pages of 25 lines; a line is its number right-aligned in two columns, two blanks, then its
// text (at most 64 characters) or nothing, ended by "\n"; a form feed comes just before line 1
// of every page after the first.
namespace bench {

inline constexpr int kCorpusLinesPerPage = 25;
inline constexpr int kCorpusLineWidth = 64;
inline constexpr int kOcrLinesPerPage = 25;
inline constexpr int kOcrWordsPerLine = 12;
inline constexpr int kVocabularySize = 20000;
inline constexpr int kSurnameCount = 2500;
inline constexpr std::uint64_t kCorpusSeed = 20261214;

struct CorpusShape {
    int transcripts = 50;
    int transcriptPages = 300;
    int longPages = 2000;
    int ocrPages = 1000;
};
inline constexpr CorpusShape kFullCorpus{};
inline constexpr CorpusShape kQuickCorpus{3, 30, 100, 30};

// The line texts of one page, line 1 first; "" is a blank line.
using PageLines = std::vector<std::string>;

// The vocabulary word of a Zipf rank (1 is the most frequent, up to kVocabularySize): the
// common English and deposition words first, then invented words with invented surnames
// spread among them.
const std::string& CorpusWord(int rank);
// How many leading ranks hold the common words.
int CommonWordCount();

// A deposition of `pageCount` pages: a caption page, then questions and answers, colloquy,
// parentheticals, names, dates, amounts and exhibit numbers, with words drawn by Zipf weight and
// fixed sentences that put "contract" beside "signed", "accident" near "vehicle" and the phrase
// "medical records" on the same line.
std::vector<PageLines> DepositionPages(int pageCount, std::uint64_t seed);

// The pages in the corpus text format, and back. Parsing fails (false, with a reason) on a line
// that is not in the format or whose number is out of order.
std::string TranscriptText(const std::vector<PageLines>& pages);
bool ParseTranscriptText(const std::string& text, std::vector<PageLines>& pages, std::string& error);

// Makes the transcript file `ptx` once from the corpus text file `textPath` through our writer
// (written beside it and renamed when whole); true when it exists or was made. `program` names the
// benchmark in the message when the text cannot be read.
bool EnsureCorpusTranscript(const std::string& ptx, const std::string& textPath, CThemeManager& themes,
                            const char* program);

// OCR XML of `pageCount` pages of Zipf-drawn words in lines: "Document", "Page", "Line" and
// "Word" elements, each word with its rectangle in X1, Y1, X2 and Y2.
std::string OcrDocumentXml(int pageCount, std::uint64_t seed);

// Writes the corpus text files below `folder`. False with a reason when a file cannot be written.
bool WriteSearchCorpus(const std::string& folder, const CorpusShape& shape, std::uint64_t seed,
                       std::string& error);

// Turns every "p1/*.txt" and "p3/*.txt" of a corpus folder into "<same>.ptx" below `ptxFolder`
// through the transcript writer. False with a reason on the first failure.
bool ConvertCorpusTranscripts(const std::string& corpusFolder, const std::string& ptxFolder,
                              CThemeManager& themes, std::string& error);

}  // namespace bench
