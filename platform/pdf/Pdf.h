#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QPainter;

// PDF documents as the image engine reads them: opened from bytes without a password, pages
// measured in points (1/72 inch) and rendered onto white with text and graphics antialiasing.
namespace plat::pdf {

// A word as the text layer gives it; the box is in points from the page's top-left corner.
struct Word {
    std::u16string text;
    double left = 0, top = 0, right = 0, bottom = 0;
    bool spaceAfter = false;  // a blank follows within the line
    bool endsLine = false;    // the last word of its line
};

// A link area (points from the page's top-left) with either an outside address (`uri`) or a
// place in the document: a named destination (`destination`) or a page (`targetPage`, from 0).
struct Link {
    double left = 0, top = 0, right = 0, bottom = 0;
    std::string uri;          // UTF-8
    std::string destination;  // UTF-8
    int targetPage = -1;
};

// One bookmark of the outline, in reading order; `level` 0 for the top level.
struct OutlineEntry {
    std::string title;  // UTF-8
    int level = 0;
    int page = -1;   // from 0; -1 when it points nowhere in this document
    double top = 0;  // points from the page's top
};

// TooCostly: opening the file (repairing a damaged one) ran into the time or memory limit.
// NotChecked: the check program could not be started, so the file was not opened.
enum class OpenStatus { Ok, Unreadable, Locked, TooCostly, NotChecked };

// The limits of opening a PDF of outside origin. The first open of a file runs the check program
// over the bytes under these limits, so that a file whose repair would take minutes and gigabytes
// ends that process only; only a file that passes is opened in this process, and later opens of
// the same bytes are not checked again until the limits are set anew.
struct OpenLimits {
    // The check's processor time: a machine busy with other work makes the check take longer on
    // the clock, not cost more.
    int seconds = 20;
    // How long the check is waited for on the clock: ends only a check that waits rather than works.
    int waitSeconds = 300;
    // The check's address space, on top of twice the file's size.
    int memoryMegabytes = 512;
    // The check program; empty: "tessaly-pdf-check" beside the running program, else this
    // build's own.
    std::string checkProgram;
};
// Process-wide; set before documents are opened. Forgets which files passed the check.
void setOpenLimits(const OpenLimits& limits);
OpenLimits openLimits();
// A sentence telling the user why an open failed.
std::string describe(OpenStatus status);

class Document {
public:
    // Null when the bytes are no readable PDF, the document needs a password, or opening it
    // runs beyond the open limits.
    static std::unique_ptr<Document> open(const std::uint8_t* data, std::size_t size);
    // The same, telling a locked document from an unreadable one.
    static std::unique_ptr<Document> open(const std::uint8_t* data, std::size_t size, OpenStatus& status);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    int pageCount() const;
    // False for a page outside the document.
    bool pageSize(int page, double& widthPoints, double& heightPoints) const;
    // Renders the region (0, 0, width, height) of the page at `dpi` dots per inch on both axes
    // onto white into `pixels`: 3 bytes per pixel (blue, green, red), rows top first, each
    // `stride` bytes (at least width x 3) apart. False for a bad page or size, or when the
    // renderer fails; the buffer is then untouched.
    bool render(int page, double dpi, int width, int height, std::uint8_t* pixels, std::size_t stride) const;
    // Paints the whole page scaled into the rectangle (the painter's own coordinates) as
    // drawing, not as pixels: its text and graphics as outlines over its words (as words()
    // gives them) laid once more in white beneath them, a text that does not show, so that a
    // page printed to a PDF or a printer stays sharp and keeps its text. A page that strokes
    // text or clips with it (text render modes 1, 2 and 4-7: outlined letters, text as a clip)
    // is drawn as the view renders it: by our own drawing, else as a picture at the painter's
    // resolution. For the window layer, which owns the painter. False for a bad page or
    // rectangle.
    bool paint(int page, QPainter& painter, double left, double top, double width, double height) const;
    // Paints the page as paint() does, but its text as the letters its text layer gives, in the
    // installed fonts of the page's font names: a printer keeps them as text in those fonts (as
    // small and quick as a print of the document's own layout), where paint() gives each glyph
    // as an outline. For a PDF whose text layer names the letters each glyph draws (what an
    // office converter writes): a glyph is drawn so only when the installed font of its font's
    // name is as wide as the PDF says it is. False, with nothing drawn, for a bad page or
    // rectangle and for a page that cannot be drawn so: a font that is not installed or a glyph
    // without its letters, transparency groups, soft masks or blend modes, or more drawing than
    // a page's list holds. Ligatures are drawn as their letters; stroked text is the outlines of
    // the document's glyphs stroked (over the letters when they are also filled), and clipping
    // text clips with them.
    bool paintAsText(int page, QPainter& painter, double left, double top, double width, double height) const;

    // The page's words in the text layer's reading order, presentation forms (a ligature "fi"
    // drawn as one glyph) as the letters they stand for; empty for a bad page.
    std::vector<Word> words(int page) const;
    std::vector<Link> links(int page) const;
    std::vector<OutlineEntry> outline() const;
    // The page (from 0) and top (points) of a named destination; false when it is unknown.
    bool namedDestination(const std::string& name, int& page, double& top) const;

private:
    struct Impl;
    explicit Document(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace plat::pdf
