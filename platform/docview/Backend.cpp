#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/docview/Docview.h"
#include "platform/docview/Formats.h"
#include "platform/docview/Layout.h"
#include "platform/docview/OfficeConverter.h"
#include "platform/fs/FileSystem.h"
#include "platform/pdf/Pdf.h"
#include "platform/proc/Process.h"
#include "platform/reg/Registry.h"
#include "platform/sys/BuildTree.h"
#include "platform/sys/KnownFolders.h"
#include "platform/sys/TempFolders.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Markup.h"

namespace stdfs = std::filesystem;

namespace plat::docview {
namespace {

struct WordBox {
    int page = 0;
    double left = 0, top = 0, right = 0, bottom = 0;  // points
    std::uint32_t start = 0, length = 0;
};

// One converted document: its PDF and the text stream made from the PDF's words.
struct Model {
    const Format* format = nullptr;
    std::unique_ptr<plat::pdf::Document> pdf;
    std::u16string text;
    std::vector<std::uint32_t> pageStarts;    // one per page, then the text's length
    std::vector<std::uint32_t> lineStarts;    // one per line
    std::vector<WordBox> words;               // in text order
    std::vector<Anchor> anchors;              // named places of laid-out HTML
    std::vector<ReplacedCharacter> replaced;  // drawn as U+FFFD by the layout, in page order
    std::vector<WordCut> cut;                 // words the layout cut across lines
    std::vector<Annotation> annotations;
    // Plain text: its bytes until printing first asks for its pages, then the pages cut from
    // them (none when they do not cut into the pages laid out).
    mutable std::string textBytes;
    mutable std::once_flag textPagesCut;
    mutable std::unique_ptr<TextPages> textPages;
    // HTML and mail: the file of the pages' drawing the layout recorded, read when printing first
    // asks for a page (none when it is missing or does not hold the pages laid out).
    std::string recordingPath;
    mutable std::once_flag recordingRead;
    mutable std::unique_ptr<RecordedPages> recordedPages;
};

// The pages of a plain text, cut when first asked for; null for any other document.
const TextPages* textPagesOf(const Model& model) {
    if (model.format->road != Road::Text) return nullptr;
    std::call_once(model.textPagesCut, [&model] {
        auto pages = std::make_unique<TextPages>();
        if (pages->cut(model.textBytes) && pages->pageCount() == model.pdf->pageCount())
            model.textPages = std::move(pages);
        std::string().swap(model.textBytes);
    });
    return model.textPages.get();
}

// A recording larger than this is not read: printing then plays the laid-out PDF.
constexpr std::uintmax_t kMaxRecordingBytes = 1ull << 30;

bool readFile(const std::string& hostPath, std::string& bytes);

// The recorded pages of laid-out HTML or mail, read when first asked for; null for any other
// document, or when the recording cannot be read.
const RecordedPages* recordedPagesOf(const Model& model) {
    if (model.recordingPath.empty()) return nullptr;
    std::call_once(model.recordingRead, [&model] {
        std::error_code error;
        const std::uintmax_t size = stdfs::file_size(model.recordingPath, error);
        std::string bytes;
        if (error || size > kMaxRecordingBytes || !readFile(model.recordingPath, bytes)) return;
        auto pages = std::make_unique<RecordedPages>();
        if (pages->read(std::move(bytes)) && pages->pageCount() == model.pdf->pageCount())
            model.recordedPages = std::move(pages);
    });
    return model.recordedPages.get();
}

struct OpenDocument {
    std::shared_ptr<const Model> model;
};

struct Export {
    std::shared_ptr<const Model> model;
    std::uint32_t format = 0;
    std::string outputPath;  // host path
};

struct State {
    std::mutex mutex;
    bool initialized = false;
    Settings settings;
    std::string scratch;  // the scratch folder last used (host path)
    // Documents read, by content digest: those still open, and the last few closed ones, so that
    // a document viewed and then exported is read once.
    std::map<std::string, std::weak_ptr<const Model>> models;
    std::deque<std::shared_ptr<const Model>> recent;
    std::map<Handle, OpenDocument> documents;
    std::map<Handle, Export> exports;
    Handle nextHandle = 1;
    std::function<void(int, const std::string&)> sink;
};

State& state() {
    static State* instance = new State();  // lives to the process's end: no order-of-exit troubles
    return *instance;
}

thread_local std::string t_errorDetails;

constexpr std::size_t kRecentModels = 4;
// The layout's recording of the pages' drawing, beside its PDF.
constexpr const char* kRecordingName = "pages.rec";

void log(int level, const std::string& text) {
    std::function<void(int, const std::string&)> sink;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        sink = state().sink;
    }
    if (sink) sink(level, text);
}

std::uint32_t fail(std::uint32_t code, const std::string& details = {}) {
    t_errorDetails = details;
    return code;
}

bool readFile(const std::string& hostPath, std::string& bytes) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeFile(const std::string& hostPath, const std::string& bytes) {
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

std::string lowerExtension(const std::string& hostPath) {
    std::string extension = stdfs::path(hostPath).extension().string();
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// The scratch folder, "docview" in the settings' root or else in the process's temporary folder
// (which goes with the process, a crashed one's included); made private when missing, so that
// it is there again after the temporary folder was removed and made anew. Empty when it cannot
// be made.
std::string scratchFolder(const Settings& settings) {
    std::string root = settings.scratchRoot.empty() ? plat::sys::processTempFolder() : settings.scratchRoot;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (root.empty()) return {};
    const std::string folder = root + "/docview";
    return plat::sys::makePrivateFolder(folder) ? folder : std::string();
}

// The layout program beside the running program; for a program of the build tree, the build's.
std::string defaultLayoutProgram() {
    const std::string beside =
        plat::sys::knownFolder(plat::sys::KnownFolder::ProgramFolder) + "/tessaly-docview-layout";
    if (::access(beside.c_str(), X_OK) == 0) return beside;
    const std::string built = plat::sys::buildTreePath("docview-layout");
    return built.empty() ? beside : built;
}

// A page's words as the PDF gives them, each with its letters; where the layout drew a character
// beyond the Basic Multilingual Plane as U+FFFD, the letters hold the character again: the n-th
// U+FFFD of a page is the n-th the layout listed for it, when the page holds as many as were
// listed (else they stay U+FFFD). `nextReplaced` is the first listed for this page or a later one.
std::vector<plat::pdf::Word> pageWordsRestored(const Model& model, int page, std::size_t& nextReplaced) {
    std::vector<plat::pdf::Word> words = model.pdf->words(page);
    std::size_t marks = 0;
    for (const plat::pdf::Word& word : words)
        marks += std::size_t(std::count(word.text.begin(), word.text.end(), u'\uFFFD'));
    while (nextReplaced < model.replaced.size() && model.replaced[nextReplaced].page < page) ++nextReplaced;
    std::size_t listed = 0;
    while (nextReplaced + listed < model.replaced.size() &&
           model.replaced[nextReplaced + listed].page == page)
        ++listed;
    if (listed > 0 && listed == marks) {
        std::size_t restored = 0;
        for (plat::pdf::Word& word : words) {
            if (word.text.find(u'\uFFFD') == std::u16string::npos) continue;
            std::u16string with;
            for (const char16_t unit : word.text) {
                const char32_t original =
                    unit == u'\uFFFD' ? model.replaced[nextReplaced + restored++].character : 0;
                if (original >= 0x10000) {
                    with += char16_t(0xD800 + ((original - 0x10000) >> 10));
                    with += char16_t(0xDC00 + ((original - 0x10000) & 0x3FF));
                } else {
                    with += unit;
                }
            }
            word.text = std::move(with);
        }
    }
    nextReplaced += listed;
    return words;
}

// A word of the pages: its page and its place among that page's words.
struct WordAt {
    int page = -1;
    std::size_t index = 0;
    bool found() const { return page >= 0; }
};

// The pieces of the words the layout cut across lines (model.cut), each piece linked to the next:
// by page, for each word, the piece that continues it (none: page -1), and whether it continues
// another. A cut whose pieces are not both found, or whose link would make a word continue itself,
// is left out: its pieces stay words of their own.
struct WordPieces {
    std::vector<std::vector<WordAt>> next;
    std::vector<std::vector<char>> continues;
};

WordPieces linkCutWords(const Model& model, const std::vector<std::vector<plat::pdf::Word>>& pages) {
    WordPieces pieces;
    for (const std::vector<plat::pdf::Word>& words : pages) {
        pieces.next.emplace_back(words.size());
        pieces.continues.emplace_back(words.size(), 0);
    }
    // The word whose box holds a point, half a point to spare.
    const auto wordHolding = [&pages](int page, double x, double y) {
        if (page < 0 || std::size_t(page) >= pages.size()) return WordAt{};
        const std::vector<plat::pdf::Word>& words = pages[std::size_t(page)];
        for (std::size_t i = 0; i < words.size(); ++i)
            if (x >= words[i].left - 0.5 && x <= words[i].right + 0.5 && y >= words[i].top - 0.5 &&
                y <= words[i].bottom + 0.5)
                return WordAt{page, i};
        return WordAt{};
    };
    for (const WordCut& cut : model.cut) {
        const WordAt piece = wordHolding(cut.page, cut.x, cut.y);
        const WordAt following = wordHolding(cut.nextPage, cut.nextX, cut.nextY);
        if (!piece.found() || !following.found() || following.page < piece.page) continue;
        if (pieces.next[std::size_t(piece.page)][piece.index].found() ||
            pieces.continues[std::size_t(following.page)][following.index])
            continue;
        // Following the pieces from the one that would follow must not lead back to this one.
        bool loops = false;
        for (WordAt at = following; at.found() && !loops; at = pieces.next[std::size_t(at.page)][at.index])
            loops = at.page == piece.page && at.index == piece.index;
        if (loops) continue;
        pieces.next[std::size_t(piece.page)][piece.index] = following;
        pieces.continues[std::size_t(following.page)][following.index] = 1;
    }
    return pieces;
}

// A piece of a word that goes on on the next line, without the soft hyphen it was broken at: the
// layout draws a hyphen there, which the page's text gives as the soft hyphen («exami\u00AD»
// before «nation»), no letter of the word («examination»).
std::u16string_view beforeSoftHyphen(std::u16string_view piece) {
    return piece.ends_with(u'\u00AD') ? piece.substr(0, piece.size() - 1) : piece;
}

// Builds the text stream from the words: a word's characters (the PDF reader gives presentation
// forms as their letters), a blank when the text layer marks one and the line goes on, a line
// break after a line's last word. A word the layout cut across lines is one word of the stream
// where its first piece stands, each piece on that page keeping its own box over its letters (a
// piece on a later page gives its letters to the piece before). The words of every page are held
// at once only for a document with such words; others are read a page at a time.
void buildText(Model& model) {
    const int pages = model.pdf->pageCount();
    std::size_t nextReplaced = 0;
    std::vector<std::vector<plat::pdf::Word>> words;
    if (!model.cut.empty())
        for (int page = 0; page < pages; ++page)
            words.push_back(pageWordsRestored(model, page, nextReplaced));
    const WordPieces pieces = linkCutWords(model, words);
    const auto nextPiece = [&pieces](WordAt at) {
        return std::size_t(at.page) < pieces.next.size() ? pieces.next[std::size_t(at.page)][at.index]
                                                         : WordAt{};
    };
    for (int page = 0; page < pages; ++page) {
        model.pageStarts.push_back(std::uint32_t(model.text.size()));
        std::vector<plat::pdf::Word> read;
        if (words.empty()) read = pageWordsRestored(model, page, nextReplaced);
        const std::vector<plat::pdf::Word>& pageWords = words.empty() ? read : words[std::size_t(page)];
        bool lineOpen = false;
        for (std::size_t w = 0; w < pageWords.size(); ++w) {
            if (!words.empty() && pieces.continues[std::size_t(page)][w]) continue;
            const plat::pdf::Word& word = pageWords[w];
            if (!lineOpen) model.lineStarts.push_back(std::uint32_t(model.text.size()));
            lineOpen = true;
            for (WordAt at{page, w}; at.found(); at = nextPiece(at)) {
                const plat::pdf::Word& piece =
                    at.page == page ? pageWords[at.index] : words[std::size_t(at.page)][at.index];
                const std::u16string_view letters =
                    nextPiece(at).found() ? beforeSoftHyphen(piece.text) : std::u16string_view(piece.text);
                if (at.page == page)
                    model.words.push_back({page, piece.left, piece.top, piece.right, piece.bottom,
                                           std::uint32_t(model.text.size()), std::uint32_t(letters.size())});
                else
                    model.words.back().length += std::uint32_t(letters.size());
                model.text += letters;
            }
            if (word.endsLine) {
                model.text += u'\n';
                lineOpen = false;
            } else if (word.spaceAfter) {
                model.text += u' ';
            }
        }
        if (lineOpen) model.text += u'\n';
    }
    model.pageStarts.push_back(std::uint32_t(model.text.size()));
}

// The first character at or below `top` on a page (the page's first when none is).
std::uint32_t offsetAt(const Model& model, int page, double top) {
    for (const WordBox& word : model.words)
        if (word.page == page && word.bottom > top + 0.5) return word.start;
    return model.pageStarts[std::size_t(std::clamp(page, 0, int(model.pageStarts.size()) - 1))];
}

// Links and bookmarks as annotations, numbered in offset order.
void buildAnnotations(Model& model) {
    std::vector<Annotation>& out = model.annotations;
    for (int page = 0; page < model.pdf->pageCount(); ++page) {
        for (const plat::pdf::Link& link : model.pdf->links(page)) {
            Annotation annotation;
            annotation.kind = 1;
            if (!link.uri.empty() && link.uri[0] == '#')
                annotation.text = "#\\l" + link.uri.substr(1);
            else if (!link.uri.empty())
                annotation.text = link.uri;
            else if (!link.destination.empty())
                annotation.text = "#\\l" + link.destination;
            else
                continue;
            // The characters whose word's middle lies in the link's area.
            bool found = false;
            for (const WordBox& word : model.words) {
                if (word.page != page) continue;
                const double x = (word.left + word.right) / 2, y = (word.top + word.bottom) / 2;
                if (x < link.left || x > link.right || y < link.top || y > link.bottom) continue;
                if (!found) annotation.start = word.start;
                annotation.end = word.start + word.length - 1;
                found = true;
            }
            if (found) out.push_back(std::move(annotation));
        }
    }
    for (const Anchor& anchor : model.anchors) {
        const std::uint32_t at = offsetAt(model, anchor.page, anchor.top);
        out.push_back({0, 2, at, at, anchor.name});
    }
    for (const plat::pdf::OutlineEntry& entry : model.pdf->outline()) {
        if (entry.page < 0) continue;
        const std::uint32_t at = offsetAt(model, entry.page, entry.top);
        out.push_back({0, 2, at, at, entry.title});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Annotation& a, const Annotation& b) { return a.start < b.start; });
    for (std::size_t i = 0; i < out.size(); ++i) out[i].id = std::uint32_t(i + 1);
}

// What the layout program wrote goes to the log at debug level, but for the steps it took to
// bring what passes the page onto it ("fitted:" lines): a document drawn smaller, its nowrap lines
// broken or its tables' cells laid out as paragraphs looks other than its author made it, and the
// log says why at information level.
void logLayoutOutput(const std::string& output) {
    constexpr std::string_view kFitted = "fitted: ";
    std::string fitted, other;
    for (std::size_t at = 0; at < output.size();) {
        const std::size_t end = std::min(output.find('\n', at), output.size());
        const std::string_view line(output.data() + at, end - at);
        (line.substr(0, kFitted.size()) == kFitted ? fitted : other).append(line).append("\n");
        at = end + 1;
    }
    if (!fitted.empty()) log(1, "layout: " + fitted);
    if (!other.empty()) log(0, "layout: " + other);
}

std::uint32_t runLayout(const Settings& settings, const char* kind, const std::string& input,
                        const std::string& folder) {
    const std::string program =
        settings.layoutProgram.empty() ? defaultLayoutProgram() : settings.layoutProgram;
    plat::proc::RunOptions options;
    options.seconds = settings.convertSeconds;
    options.logFile = folder + "/layout.log";
    options.start.newGroup = true;
    options.start.environment = {{"QT_QPA_PLATFORM", "offscreen"}};
    options.start.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY"};
    std::uint32_t exitCode = 0;
    const plat::proc::RunEnd end = plat::proc::runLimited(
        program,
        {kind, input, folder + "/document.pdf", folder + "/anchors.txt",
         std::to_string(settings.maxTableNesting), std::to_string(settings.layoutMemoryMegabytes),
         folder + "/" + kRecordingName},
        options, exitCode);
    std::string output;
    if (readFile(options.logFile, output)) logLayoutOutput(output);
    switch (end) {
        case plat::proc::RunEnd::NotStarted:
            return fail(kModuleMissing, "The layout program " + program + " cannot be started.");
        case plat::proc::RunEnd::TimedOut:
            return fail(kTimedOut, "The layout took longer than " + std::to_string(settings.convertSeconds) +
                                       " seconds.");
        case plat::proc::RunEnd::Exited:
            break;
    }
    if (exitCode == 0) return kOk;
    if (exitCode == 3) return fail(kOpenFailed);
    // The reason the layout program gives on its line "<prefix>: <reason>".
    const auto reasonAfter = [&output](const std::string& prefix) {
        const std::size_t at = output.find(prefix);
        if (at == std::string::npos) return std::string();
        const std::size_t from = at + prefix.size();
        return output.substr(from, output.find('\n', from) - from);
    };
    if (exitCode == 5) return fail(kInvalidFile, tooLargeToShow(reasonAfter("refused: ")));
    if (exitCode == 6)
        return fail(kInvalidFile,
                    "The document cannot be read as text: " + reasonAfter("unreadable: ") + ".");
    // Out of the memory the layout may take: the document is too large to show, not invalid.
    if (exitCode == 7) return fail(kOutOfMemory, tooLargeToShow(reasonAfter("out of memory: ")));
    return fail(kInvalidFile, "The layout program ended with code " + std::to_string(exitCode) + ".");
}

// Converts the document into `folder`/document.pdf unless an earlier run did.
std::uint32_t convert(const Settings& settings, const Format& format, const std::string& source,
                      const std::string& bytes, const std::string& folder) {
    const std::string pdfPath = folder + "/document.pdf";
    std::error_code error;
    if (stdfs::exists(pdfPath, error)) return kOk;
    // The converters read a copy under a name of ours, never the name the document came with.
    const std::string copy = folder + "/input" + format.extension;
    if (format.road != Road::Html && !writeFile(copy, bytes)) return fail(kOpenFailed);
    std::uint32_t result = kOk;
    switch (format.road) {
        case Road::Pdf:
            return writeFile(pdfPath, bytes) ? kOk : fail(kOpenFailed);
        case Road::Text:
            result = runLayout(settings, "text", copy, folder);
            break;
        case Road::Mail:
            result = runLayout(settings, "mail", copy, folder);
            break;
        case Road::Html:
            // HTML reads its pictures from its own folder, so the layout reads the original.
            result = runLayout(settings, "html", source, folder);
            break;
        case Road::Image:
            result = runLayout(settings, "image", copy, folder);
            break;
        case Road::Office: {
            std::string details;
            if (!officeWithinBounds(format, bytes, details))
                return fail(kInvalidFile, tooLargeToShow(details));
            result = convertOffice(settings, format, copy, folder, pdfPath, details,
                                   [](const std::string& line) { log(0, "soffice: " + line); });
            if (result != kOk) fail(result, details);
            break;
        }
    }
    if (result != kOk) stdfs::remove(pdfPath, error);
    return result;
}

std::shared_ptr<const Model> findModel(Handle document) {
    std::lock_guard<std::mutex> lock(state().mutex);
    auto it = state().documents.find(document);
    return it == state().documents.end() ? nullptr : it->second.model;
}

std::string utf8(std::u16string_view units) {
    return QString::fromUtf16(units.data(), qsizetype(units.size())).toStdString();
}

constexpr const char* kGenerator = "tessaly-docview 1";

// One <page> per page, its body one run from the page's first to its last offset.
std::string pageInfoXml(const Model& model) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<pageml generator=\"";
    xml += kGenerator;
    xml += "\">";
    for (std::size_t page = 0; page + 1 < model.pageStarts.size(); ++page) {
        const std::string number = std::to_string(page + 1);
        xml += "<page ordinal=\"" + number + "\" name=\"" + number + "\"><body>";
        const std::uint32_t first = model.pageStarts[page], end = model.pageStarts[page + 1];
        if (end > first)
            xml += "<run startoffset=\"" + std::to_string(first) + "\" endoffset=\"" +
                   std::to_string(end - 1) + "\"/>";
        xml += "</body><area/><area/></page>";
    }
    xml += "</pageml>\n";
    return xml;
}

// The text, one <p> per line (without its break) at the line's offset; control characters blank.
std::string searchTextXml(const Model& model) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<searchml generator=\"";
    xml += kGenerator;
    xml += "\"><document><doc_content>";
    for (std::size_t i = 0; i < model.lineStarts.size(); ++i) {
        const std::uint32_t start = model.lineStarts[i];
        std::uint32_t end =
            i + 1 < model.lineStarts.size() ? model.lineStarts[i + 1] : std::uint32_t(model.text.size());
        std::u16string line = model.text.substr(start, end - start);
        if (!line.empty() && line.back() == u'\n') line.pop_back();
        for (char16_t& unit : line)
            if (unit < 0x20 || unit == 0x7F) unit = u' ';
        xml += "<p offset=\"" + std::to_string(start) + "\">" + plat::text::escapeMarkup(utf8(line)) + "</p>";
    }
    xml += "</doc_content></document></searchml>\n";
    return xml;
}

std::string digest(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                    QCryptographicHash::Sha1)
        .toHex()
        .toStdString();
}

}  // namespace

Settings settingsFromRegistry() {
    Settings settings;
    plat::reg::Key key;
    if (plat::reg::Key::root(plat::reg::Hive::CurrentUser)
            .open("Software\\Tessaly\\Orvik Tessaly\\Settings\\DocumentView", plat::reg::kRead, key) !=
        plat::reg::kSuccess)
        return settings;
    auto readDword = [&key](const char* name, int& target) {
        plat::reg::Value value;
        if (key.getValue(name, value) == plat::reg::kSuccess && value.type == plat::reg::kTypeDword &&
            value.data.size() == 4) {
            std::uint32_t number = 0;
            std::memcpy(&number, value.data.data(), 4);
            if (number > 0 && number < 100000) target = int(number);
        }
    };
    readDword("ConvertSeconds", settings.convertSeconds);
    readDword("TableNesting", settings.maxTableNesting);
    // Paths are stored as the system's Windows-1252 strings; the layer wants host paths.
    auto readPath = [&key](const char* name, std::string& target) {
        plat::reg::Value value;
        if (key.getValue(name, value) == plat::reg::kSuccess && value.type == plat::reg::kTypeString) {
            std::string text = value.data.substr(0, value.data.find('\0'));
            if (!text.empty()) target = plat::text::cp1252ToUtf8(text);
        }
    };
    readPath("OfficeProgram", settings.officeProgram);
    readPath("OfficeProfile", settings.officeProfile);
    return settings;
}

void setLogSink(std::function<void(int, const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().sink = std::move(sink);
}

bool init(const Settings& settings) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.initialized) {
        // Started already: the settings change, the scratch root stays the one it started with.
        const std::string root = s.settings.scratchRoot;
        s.settings = settings;
        s.settings.scratchRoot = root;
        return true;
    }
    s.settings = settings;
    s.scratch = scratchFolder(settings);
    if (s.scratch.empty()) return false;
    s.initialized = true;
    return true;
}

void deinit() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.initialized) return;
    s.exports.clear();
    s.documents.clear();
    s.models.clear();
    s.recent.clear();
    std::error_code error;
    stdfs::remove_all(s.scratch, error);
    s.scratch.clear();
    s.initialized = false;
}

bool isInitialized() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().initialized;
}

std::string errorDetails() {
    return t_errorDetails;
}

std::uint32_t openDocument(const std::string& path, Handle& document) {
    document = 0;
    t_errorDetails.clear();
    Settings settings;
    std::string scratch;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        if (!state().initialized) return fail(kNotInitialized);
        settings = state().settings;
        scratch = state().scratch = scratchFolder(settings);
    }
    if (scratch.empty()) return fail(kOpenFailed);
    const std::optional<std::string> host = plat::fs::hostPath(path);
    std::string bytes;
    if (!host || !readFile(*host, bytes)) return fail(kOpenFailed);
    if (bytes.empty()) return fail(kEmptyFile);
    const Format* format = nullptr;
    switch (detectFormat(lowerExtension(*host), bytes, format)) {
        case Detection::Found:
            break;
        case Detection::NoFilter:
            return fail(kNoFilter);
        case Detection::Invalid:
            return fail(kInvalidFile);
        case Detection::Protected:
            return fail(kProtected);
    }

    const std::string key = digest(bytes) + format->extension;
    std::shared_ptr<const Model> model;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto it = state().models.find(key);
        if (it != state().models.end()) model = it->second.lock();
    }
    if (!model) {
        const std::string folder = scratch + "/" + key.substr(0, 40);
        std::error_code error;
        stdfs::create_directory(folder, error);
        const std::uint32_t converted = convert(settings, *format, *host, bytes, folder);
        if (converted != kOk) return converted;
        auto made = std::make_shared<Model>();
        made->format = format;
        if (format->road == Road::Text) made->textBytes = bytes;
        if (format->road == Road::Html || format->road == Road::Mail)
            made->recordingPath = folder + "/" + kRecordingName;
        std::string pdfBytes;
        if (!readFile(folder + "/document.pdf", pdfBytes)) return fail(kInvalidFile);
        plat::pdf::OpenStatus status;
        made->pdf = plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(pdfBytes.data()),
                                              pdfBytes.size(), status);
        if (!made->pdf) {
            stdfs::remove_all(folder, error);
            return fail(status == plat::pdf::OpenStatus::Locked ? kProtected : kInvalidFile,
                        plat::pdf::describe(status));
        }
        std::string anchors;
        if (readFile(folder + "/anchors.txt", anchors))
            made->anchors = parseAnchors(anchors, &made->replaced, &made->cut);
        std::stable_sort(
            made->replaced.begin(), made->replaced.end(),
            [](const ReplacedCharacter& a, const ReplacedCharacter& b) { return a.page < b.page; });
        buildText(*made);
        buildAnnotations(*made);
        model = made;
        std::lock_guard<std::mutex> lock(state().mutex);
        State& s = state();
        s.models[key] = model;
        s.recent.push_back(model);
        if (s.recent.size() > kRecentModels) s.recent.pop_front();
        for (auto it = s.models.begin(); it != s.models.end();)
            it = it->second.expired() ? s.models.erase(it) : std::next(it);
    }
    std::lock_guard<std::mutex> lock(state().mutex);
    if (!state().initialized) return fail(kNotInitialized);
    document = state().nextHandle++;
    state().documents[document] = OpenDocument{model};
    return kOk;
}

std::uint32_t setOption(Handle document, std::uint32_t id, std::uint32_t) {
    if (!findModel(document)) return fail(kNoFile);
    switch (id) {
        case kOptionExportFlag77:
        case kOptionExportFlags75:
        case kOptionTimeZone:
        case kOptionInputCharset:
            return kOk;
        default:
            return fail(kBadParameter);
    }
}

std::uint32_t closeDocument(Handle document) {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().documents.erase(document) ? kOk : fail(kNoFile);
}

std::uint32_t fileInfo(Handle document, FileInfo& info) {
    auto model = findModel(document);
    if (!model) return fail(kNoFile);
    info.fileId = model->format->fileId;
    info.displayName = model->format->displayName;
    info.formatName = model->format->formatName;
    return kOk;
}

std::uint32_t pageCount(Handle document, int& count) {
    auto model = findModel(document);
    if (!model) return fail(kNoFile);
    count = model->pdf->pageCount();
    return kOk;
}

std::uint32_t pageSizeTwips(Handle document, int page, int& width, int& height) {
    auto model = findModel(document);
    if (!model) return fail(kNoFile);
    double w = 0, h = 0;
    if (!model->pdf->pageSize(page, w, h)) return fail(kNoPage);
    // A page may claim any size: it is clamped to what an int holds before the conversion.
    const auto twips = [](double points) {
        const double value = points * 20 + 0.5;
        if (!(value > 0)) return 0;
        return value >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                : int(value);
    };
    width = twips(w);
    height = twips(h);
    return page + 1 == model->pdf->pageCount() ? kAtLastPage : kOk;
}

std::uint32_t textLength(Handle document, std::uint32_t& length) {
    auto model = findModel(document);
    if (!model) return fail(kNoFile);
    length = std::uint32_t(model->text.size());
    return kOk;
}

std::uint32_t readText(Handle document, std::uint32_t offset, std::uint32_t count, std::string& text) {
    auto model = findModel(document);
    if (!model) return fail(kNoFile);
    text.clear();
    if (offset > model->text.size()) return fail(kBadParameter);
    count = std::min<std::uint32_t>(count, std::uint32_t(model->text.size() - offset));
    text.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const char16_t unit = model->text[offset + i];
        char byte = '?';
        if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
            byte = char(unit);
        } else {
            // The remaining Windows-1252 bytes (0x80-0x9F) stand for other code points.
            for (int b = 0x80; b <= 0x9F; ++b)
                if (plat::text::utf16Unit(std::uint8_t(b)) == unit) byte = char(b);
        }
        text += byte;
    }
    return kOk;
}

std::uint32_t pageOfOffset(Handle document, std::uint32_t offset, int& page) {
    auto model = findModel(document);
    if (!model) return fail(kNoFile);
    if (offset >= model->text.size()) return fail(kBadParameter);
    const auto it = std::upper_bound(model->pageStarts.begin(), model->pageStarts.end() - 1, offset);
    page = int(it - model->pageStarts.begin()) - 1;
    return kOk;
}

std::uint32_t pageStartOffset(Handle document, int page, std::uint32_t& offset) {
    auto model = findModel(document);
    if (!model) return fail(kNoFile);
    if (page < 0 || page + 1 >= int(model->pageStarts.size())) return fail(kNoPage);
    offset = model->pageStarts[std::size_t(page)];
    return kOk;
}

std::uint32_t lineAt(Handle document, std::uint32_t offset, std::uint32_t& start, std::uint32_t& length) {
    auto model = findModel(document);
    if (!model) return fail(kNoFile);
    if (offset >= model->text.size() || model->lineStarts.empty()) return fail(kBadParameter);
    const auto it = std::upper_bound(model->lineStarts.begin(), model->lineStarts.end(), offset);
    const std::size_t index = std::size_t(it - model->lineStarts.begin()) - 1;
    start = model->lineStarts[index];
    const std::uint32_t end = index + 1 < model->lineStarts.size() ? model->lineStarts[index + 1]
                                                                   : std::uint32_t(model->text.size());
    length = end - start;
    return kOk;
}

std::uint32_t paintPage(Handle document, int page, QPainter& painter, double left, double top, double width,
                        double height) {
    auto model = findModel(document);
    if (!model) return fail(kNoFile);
    if (page < 0 || page >= model->pdf->pageCount()) return fail(kNoPage);
    // Plain text is drawn as its lines in its font, HTML and mail as the layout drew them, office
    // documents with the letters of their converted PDF's text in its installed fonts: the
    // painter's device keeps their letters as text. A page that cannot be drawn so is drawn from
    // its PDF, every glyph an outline.
    bool painted = false;
    if (const TextPages* text = textPagesOf(*model))
        painted = text->paint(page, painter, left, top, width, height);
    else if (const RecordedPages* recorded = recordedPagesOf(*model))
        painted = recorded->paint(page, painter, left, top, width, height);
    else if (model->format->road == Road::Office)
        painted = model->pdf->paintAsText(page, painter, left, top, width, height) ||
                  model->pdf->paint(page, painter, left, top, width, height);
    else
        painted = model->pdf->paint(page, painter, left, top, width, height);
    if (!painted) return fail(kBadParameter);
    return page + 1 == model->pdf->pageCount() ? kAtLastPage : kOk;
}

std::uint32_t renderPage(Handle document, int page, double dpi, int width, int height, std::uint8_t* pixels,
                         std::size_t stride) {
    auto model = findModel(document);
    if (!model) return fail(kNoFile);
    if (page < 0 || page >= model->pdf->pageCount()) return fail(kNoPage);
    if (width > 0 && height > 0 && std::uint64_t(width) * std::uint64_t(height) > kRenderPixelCeiling)
        return fail(kBadParameter);
    if (!model->pdf->render(page, dpi, width, height, pixels, stride)) return fail(kBadParameter);
    return page + 1 == model->pdf->pageCount() ? kAtLastPage : kOk;
}

std::uint32_t pageWords(Handle document, int page, std::vector<WordRect>& out) {
    out.clear();
    auto model = findModel(document);
    if (!model) return fail(kNoFile);
    if (page < 0 || page >= model->pdf->pageCount()) return fail(kNoPage);
    // Words stand in text order, so a page's words are one run found by its first offset.
    const std::uint32_t first = model->pageStarts[std::size_t(page)];
    auto it = std::lower_bound(model->words.begin(), model->words.end(), first,
                               [](const WordBox& word, std::uint32_t at) { return word.start < at; });
    for (; it != model->words.end() && it->page == page; ++it)
        out.push_back({it->left, it->top, it->right, it->bottom, it->start, it->length});
    return kOk;
}

std::uint32_t pageSizePoints(Handle document, int page, double& width, double& height) {
    auto model = findModel(document);
    if (!model) return fail(kNoFile);
    if (!model->pdf->pageSize(page, width, height)) return fail(kNoPage);
    return kOk;
}

std::uint32_t annotations(Handle document, std::vector<Annotation>& out) {
    auto model = findModel(document);
    if (!model) return fail(kNoFile);
    out = model->annotations;
    return kOk;
}

std::uint32_t openExport(Handle document, std::uint32_t format, const std::string& outputPath,
                         Handle& exportHandle) {
    exportHandle = 0;
    auto model = findModel(document);
    if (!model) return fail(kNoFile);
    if (format != kExportPageInfo && format != kExportSearchText) return fail(kBadParameter);
    std::string host = outputPath;
    for (char& c : host)
        if (c == '\\') c = '/';
    if (host.empty()) return fail(kBadParameter);
    std::lock_guard<std::mutex> lock(state().mutex);
    exportHandle = state().nextHandle++;
    state().exports[exportHandle] = Export{model, format, plat::text::cp1252ToUtf8(host)};
    return kOk;
}

std::uint32_t runExport(Handle exportHandle) {
    Export job;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto it = state().exports.find(exportHandle);
        if (it == state().exports.end()) return fail(kNoFile);
        job = it->second;
    }
    const std::string xml =
        job.format == kExportPageInfo ? pageInfoXml(*job.model) : searchTextXml(*job.model);
    if (!writeFile(job.outputPath, xml)) return fail(34, "Cannot write " + job.outputPath + ".");
    return kOk;
}

std::uint32_t closeExport(Handle exportHandle) {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().exports.erase(exportHandle) ? kOk : fail(kNoFile);
}

}  // namespace plat::docview
