#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The document-viewing layer. Every document becomes a PDF in a private scratch folder (office
// formats through LibreOffice, text through our own layout program, PDF as it is); pages and
// the words on them come from that PDF. The document's text is one stream built from the words,
// which the exports and every offset read.
//
// Paths and texts are Windows-1252 unless stated; results are the layer's codes below (their
// words come from the document view's error texts).
class QPainter;

namespace plat::docview {

inline constexpr std::uint32_t kOk = 0;
inline constexpr std::uint32_t kModuleMissing = 2;  // the converter for this kind is not installed
inline constexpr std::uint32_t kNoFilter = 4;       // a kind of file we do not read
inline constexpr std::uint32_t kOpenFailed = 7;     // the file cannot be read
inline constexpr std::uint32_t kInvalidFile = 9;    // the converter or the PDF reader fails on it
inline constexpr std::uint32_t kEmptyFile = 10;
inline constexpr std::uint32_t kProtected = 11;  // password-protected or encrypted
inline constexpr std::uint32_t kBadParameter = 15;
inline constexpr std::uint32_t kNoFile = 16;      // no such document (or export) handle
inline constexpr std::uint32_t kAtLastPage = 22;  // success, and the page is the last one
inline constexpr std::uint32_t kNoPage = 23;
inline constexpr std::uint32_t kTimedOut = 27;
inline constexpr std::uint32_t kOutOfMemory = 30;  // the layout needed more memory than it may take
inline constexpr std::uint32_t kNotInitialized = 21;

// Export formats.
inline constexpr std::uint32_t kExportPageInfo = 1183;
inline constexpr std::uint32_t kExportSearchText = 1305;

// Options an export accepts (their values do not change our output).
inline constexpr std::uint32_t kOptionExportFlag77 = 77;
inline constexpr std::uint32_t kOptionExportFlags75 = 75;
inline constexpr std::uint32_t kOptionTimeZone = 338691;
inline constexpr std::uint32_t kOptionInputCharset = 342980;

struct Settings {
    // The private (mode 0700) folder below which this process keeps its scratch folder; empty:
    // the process's temporary folder.
    std::string scratchRoot;
    // Longest run of one conversion or layout, in seconds (waiting for the converter included).
    int convertSeconds = 120;
    // The layout program; empty: beside the running program, else the one this build made.
    std::string layoutProgram;
    // Memory the layout program may take, in megabytes.
    int layoutMemoryMegabytes = 2048;
    // HTML tables nested deeper than this become paragraphs before layout.
    int maxTableNesting = 8;
    // LibreOffice's program; empty: found on PATH, else /usr/lib/libreoffice/program/soffice.
    std::string officeProgram;
    // LibreOffice's private profile folder; empty: $XDG_CACHE_HOME/tessaly/office-profile.
    std::string officeProfile;
};

// The settings under "Settings\DocumentView" of the user's registry ("ConvertSeconds",
// "TableNesting", "OfficeProgram", "OfficeProfile"), the others at their defaults; the scratch
// root is left empty.
Settings settingsFromRegistry();

// Receives the layer's log lines (level 0 debug ... 3 error, UTF-8 text); none by default.
void setLogSink(std::function<void(int level, const std::string& text)> sink);

// Starts the layer: makes this process's scratch folder (and removes those that earlier
// processes left behind). False when it cannot be made. A second call while started only
// takes the new settings.
bool init(const Settings& settings);
// Closes every document and removes the scratch folder.
void deinit();
bool isInitialized();
// The backend's own words for the last failure of the calling thread; empty when it has none.
std::string errorDetails();

using Handle = std::uint32_t;  // 0 names nothing

struct FileInfo {
    std::uint32_t fileId = 0;
    std::string displayName;  // "Plain Text", "HTML", ...
    std::string formatName;   // "text/plain", ...
};

// Opens (and converts once per content) a document.
std::uint32_t openDocument(const std::string& path, Handle& document);
std::uint32_t setOption(Handle document, std::uint32_t id, std::uint32_t value);
std::uint32_t closeDocument(Handle document);

std::uint32_t fileInfo(Handle document, FileInfo& info);
std::uint32_t pageCount(Handle document, int& count);
// Page size in twips (a side beyond an int is given as the largest int); kAtLastPage for the
// last page, kNoPage past it.
std::uint32_t pageSizeTwips(Handle document, int page, int& width, int& height);
// The text stream: its length in UTF-16 code units, a piece of it as Windows-1252 (one byte per
// code unit, '?' for a unit with no byte), the page (from 0) of an offset and a page's first
// offset, and the line (start and length with its break) holding an offset.
std::uint32_t textLength(Handle document, std::uint32_t& length);
std::uint32_t readText(Handle document, std::uint32_t offset, std::uint32_t count, std::string& text);
std::uint32_t pageOfOffset(Handle document, std::uint32_t offset, int& page);
std::uint32_t pageStartOffset(Handle document, int page, std::uint32_t& offset);
std::uint32_t lineAt(Handle document, std::uint32_t offset, std::uint32_t& start, std::uint32_t& length);
// Renders a page at `dpi` onto white: 3 bytes a pixel (blue, green, red), rows `stride` apart;
// the buffer must hold the page's size at that resolution (pageSizeTwips x dpi / 1440, rounded).
// A render of more than kRenderPixelCeiling pixels is refused (kBadParameter).
inline constexpr std::uint64_t kRenderPixelCeiling = 100000000;
// Paints a page scaled into a rectangle of a painter's coordinates as drawing with its text, for
// the window layer's printing of a page: plain text as its lines in its font (TextPages), HTML
// and mail as the layout drew them (RecordedPages), office documents as their converted PDF with
// its text in the installed fonts it names (plat::pdf::Document::paintAsText), all as the page
// shows them with their letters as text; other documents, and an office page that cannot be
// drawn so, as their PDF (plat::pdf::Document::paint).
std::uint32_t paintPage(Handle document, int page, QPainter& painter, double left, double top, double width,
                        double height);
std::uint32_t renderPage(Handle document, int page, double dpi, int width, int height, std::uint8_t* pixels,
                         std::size_t stride);

// The words of a page in text order: their boxes in points from the page's top left and the
// characters of the text stream they hold.
struct WordRect {
    double left = 0, top = 0, right = 0, bottom = 0;
    std::uint32_t start = 0;
    std::uint32_t length = 0;
};
std::uint32_t pageWords(Handle document, int page, std::vector<WordRect>& out);
// A page's size in points (kNoPage past the last page).
std::uint32_t pageSizePoints(Handle document, int page, double& width, double& height);

// Links (kind 1: their address, or "#\\l" and the name of a place in the document) and bookmarks
// (kind 2: their name), with ids from 1 in offset order; each covers the characters from `start`
// to `end` (inclusive).
struct Annotation {
    std::uint32_t id = 0;
    int kind = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::string text;  // UTF-8
};
std::uint32_t annotations(Handle document, std::vector<Annotation>& out);

// Exports: kExportPageInfo (one <page> per page with its body run) or kExportSearchText (the
// text, one <p offset> per line) into an XML file (a host or Windows-1252 path).
std::uint32_t openExport(Handle document, std::uint32_t format, const std::string& outputPath,
                         Handle& exportHandle);
std::uint32_t runExport(Handle exportHandle);
std::uint32_t closeExport(Handle exportHandle);

}  // namespace plat::docview
