#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

// The layout program's work: text, HTML and images onto PDF pages. It needs a Qt application
// object (the layout program makes one) and runs in its own process, so that input the rich-text
// layout cannot survive ends that process only.
namespace plat::docview {

// A named place in a laid-out document: page from 0, top in points from the page's top.
struct Anchor {
    int page = 0;
    double top = 0;
    std::string name;  // UTF-8
};

// A character that the PDF cannot give back as text (beyond the Basic Multilingual Plane: no
// glyph of the writer carries such a character's text), drawn as U+FFFD, with its page from 0.
// A U+FFFD of the document itself is listed as itself, so that the n-th U+FFFD read back from a
// page, in reading order, stands for the n-th listed for that page.
struct ReplacedCharacter {
    int page = 0;
    char32_t character = 0;
};

// A word the layout cut across lines, being wider than its line can ever be (a text's line, or an
// HTML cell at the least scale a page is drawn at), or broken after its hyphen where an HTML line
// ends («cross-» before «examination»): a point inside the end of one piece (at its line's end) and
// one inside the start of the next piece (at the next line's start), each a page from 0 and points
// from that page's top left. A word cut into three pieces gives two.
struct WordCut {
    int page = 0;
    double x = 0, y = 0;
    int nextPage = 0;
    double nextX = 0, nextY = 0;
};

// Bounds of a text laid out: longer lines or more pages are refused before anything is drawn.
inline constexpr long long kMaxTextLineCharacters = 1 << 20;
inline constexpr long long kMaxTextPages = 5000;

// Text (read as the suite reads every user's text file, plat::text::EncodingScan: UTF-16 with
// its mark, UTF-8, else Windows-1252; one that cannot be read for sure is refused) in Liberation Mono
// 10 pt on Letter pages with 1-inch margins, tabs of 8; a line breaks after the last blank that
// fits, else (a word longer than a line) at the edge, and a form feed starts a page. Characters
// outside the Basic Multilingual Plane are drawn as their compatibility form, else as U+FFFD. The pages are
// cut once and can then be drawn onto any painter: the layout program draws them into its PDF, and printing
// draws them straight onto the printer, so that the printed page holds its letters as text in the font (a PDF
// page played through a painter gives every glyph as an outline).
class TextPages {
public:
    TextPages();
    ~TextPages();
    TextPages(TextPages&&) noexcept;
    TextPages& operator=(TextPages&&) noexcept;

    // Cuts the text into pages. False when a bound (kMaxTextLineCharacters, kMaxTextPages)
    // refuses it, with `refusal` saying why, or when it cannot be read for sure, with
    // `unreadable` saying why (the bytes that are not of its encoding, with their lines); then
    // nothing is kept. `replaced` (when given) gets each U+FFFD drawn with its page and the
    // character it stands for, `cuts` (when given) each word cut at a line's edge.
    bool cut(const std::string& bytes, std::string* refusal = nullptr,
             std::vector<ReplacedCharacter>* replaced = nullptr, std::string* unreadable = nullptr,
             std::vector<WordCut>* cuts = nullptr);
    int pageCount() const;
    // Draws a page (from 0) scaled into a rectangle of the painter's coordinates, black on
    // nothing: what the laid-out PDF shows of it. False for a page that is not there.
    bool paint(int page, QPainter& painter, double left, double top, double width, double height) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Lays text out as TextPages cuts it into a PDF. Each U+FFFD drawn is listed in `replaced` (when
// given), so that the text read back can hold its character again, and each word cut across lines
// in `cut` (when given), so that the words read back can hold it whole. False when it cannot be
// laid out, with `refusal` saying why when a bound refused it, `unreadable` when it cannot be read.
bool layoutText(const std::string& bytes, const std::string& pdfPath, std::string* refusal = nullptr,
                std::vector<ReplacedCharacter>* replaced = nullptr, std::string* unreadable = nullptr,
                std::vector<WordCut>* cut = nullptr);
// The pages of a laid-out HTML document as the layout painted them, kept for printing: each
// page's drawing recorded as the painter's calls, its text as strings in their fonts, each picture
// stored once for the whole file however many elements and pages draw it (PageRecording.cpp
// gives the file's form). Played onto a printer, the page's letters are text in those fonts and each
// picture is one picture of the print, as small and quick as Qt's own print of the document; the
// laid-out PDF played so gives every glyph as an outline.
class RecordedPages {
public:
    RecordedPages();
    ~RecordedPages();
    RecordedPages(RecordedPages&&) noexcept;
    RecordedPages& operator=(RecordedPages&&) noexcept;

    // Takes a file's bytes; false (keeping nothing) when they are not such a file: a length
    // reaching past the end, a page whose calls are not whole or name a picture not there, pictures
    // of more than kMaxPicturePixels together.
    bool read(std::string bytes);
    int pageCount() const;
    // Plays a page (from 0) scaled into a rectangle of the painter's coordinates, clipped to it
    // (the painter's clip is that rectangle while the page plays). False for a page that is not
    // there.
    bool paint(int page, QPainter& painter, double left, double top, double width, double height) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The words of a Windows-1252 text as the suite's word index cuts them, appended in their order to
// `words`: the rule the layout's check of its own words follows (layoutHtml). The layout program is
// given the index's rule.
using IndexWords = std::function<void(std::string_view text, std::vector<std::string>& words)>;

// UTF-8 HTML (already flattened) on the same pages; images and style sheets come only from
// `data:` addresses and files in `folder`. Content wider than the page is brought onto it: a table
// width or column widths that pass the page's text give way to it; what still passes it (words
// side by side in many columns, lines that may not break) is laid out on a larger page drawn
// smaller onto the page, down to a least scale; past that, lines that may not break wider than the
// page break at their blanks and a word wider than its cell can be is cut across lines, each cut
// listed in `cut` (when given) so that the words read back can hold it whole. Anchors become named places;
// characters beyond the Basic Multilingual Plane are drawn as with text. Letters are drawn one glyph each,
// never joined into a ligature, so that the text read back from a page (and from its print) is the typed
// letters. The pages' drawing is also written to `recordingPath` (when given) as RecordedPages
// reads it. Each picture is kept once for the file or bytes its address resolves to, and the
// pictures kept hold kMaxPicturePixels (PageRecording.h) together at most: those past it are left
// out, their elements shown without them, and `leftOut` (when given) says how many and why.
//
// The layout checks its own words after each of those steps: every line holding letters within its
// page, every paragraph laid out, and every word of a paragraph's text (as `indexWords` cuts it)
// drawn whole, on one line or in pieces joined where a cut is listed or where the text itself lets a
// line break (after a hyphen or a slash), no piece a line of its own of fewer than a few letters (a
// column squeezed to a letter). Without `indexWords`, any two letters a line's end parts elsewhere
// count as a word parted. A layout that fails the check takes the next step; failing the last, the
// tables give way wherever they stand (every line that may not break breaks at its blanks, pictures
// in cells are drawn within their columns' share of the page, the widths tables ask for are given
// up) and the steps are taken again; failing those too, the document is laid out with its tables'
// cells as paragraphs, one after another, and no line that may not break. `fitting` (when given)
// gets a line for each step past the first that was taken and for each check that failed.
bool layoutHtml(const std::string& html, const std::string& folder, const std::string& pdfPath,
                std::vector<Anchor>& anchors, std::vector<ReplacedCharacter>* replaced = nullptr,
                const std::string& recordingPath = {}, std::string* leftOut = nullptr,
                std::vector<WordCut>* cut = nullptr, std::string* fitting = nullptr,
                const IndexWords& indexWords = {});
// One page per image of the file (every page of a TIFF), each at the image's own size.
bool layoutImage(const std::string& imagePath, const std::string& pdfPath);

// The anchors file the layout program writes beside its PDF: one "page<TAB>top<TAB>name" line
// each, then one "#<TAB>page<TAB>character" line (the character in decimal) for each character
// replaced, then one "+<TAB>page<TAB>x<TAB>y<TAB>next page<TAB>next x<TAB>next y" line for each
// word cut.
std::string formatAnchors(const std::vector<Anchor>& anchors,
                          const std::vector<ReplacedCharacter>& replaced = {},
                          const std::vector<WordCut>& cut = {});
std::vector<Anchor> parseAnchors(const std::string& text, std::vector<ReplacedCharacter>* replaced = nullptr,
                                 std::vector<WordCut>* cut = nullptr);

}  // namespace plat::docview
