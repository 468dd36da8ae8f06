// Hostile documents through the document view: PDF pages of any size, measured without
// overflow and refused beyond the pixel ceiling when rendered; HTML that refers to files
// outside itself.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/docview/Docview.h"
#include "platform/docview/Formats.h"
#include "platform/docview/MailReader.h"
#include "platform/pdf/tests/support/PdfFixture.h"
#include "tools/testsupport/TestEnvironment.h"

namespace dv = plat::docview;

namespace {

class DocviewHostilePages : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = testsupport::makeTempDir("scratch");
        ::chmod(scratch.c_str(), 0700);
        dv::Settings settings;
        settings.scratchRoot = scratch.string();
        settings.convertSeconds = testsupport::kNoTimeLimitSeconds;
        ASSERT_TRUE(dv::init(settings));
    }
    void TearDown() override { dv::deinit(); }
    std::filesystem::path scratch;
};

TEST_F(DocviewHostilePages, PagesOfAnySizeAreMeasuredAndRefusedBeyondThePixelCeiling) {
    constexpr int kLargest = std::numeric_limits<int>::max();
    struct Case {
        const char* name;
        const char* width;
        const char* height;
        int twipsWidth, twipsHeight;
    };
    const Case cases[] = {
        {"letter", "612", "792", 12240, 15840},
        {"two billion points wide", "2006000000", "792", kLargest, 15840},
        {"two billion points high", "612", "2006000000", 12240, kLargest},
        {"two billion points square", "2006000000", "2006000000", kLargest, kLargest},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = testsupport::makeTempDir("docs") / ("page" + std::to_string(++index) + ".pdf");
        testsupport::writeFile(path, pdftest::pdfWithMediaBox(c.width, c.height));
        dv::Handle doc = 0;
        ASSERT_EQ(dv::openDocument(path.string(), doc), dv::kOk);
        int w = 0, h = 0;
        EXPECT_EQ(dv::pageSizeTwips(doc, 0, w, h), dv::kAtLastPage);
        EXPECT_EQ(w, c.twipsWidth);
        EXPECT_EQ(h, c.twipsHeight);
        // A render beyond the ceiling is refused before anything is drawn.
        // The buffer is only reserved: its pages cost nothing until written.
        const int side = 10001;
        const std::unique_ptr<std::uint8_t[]> big(new std::uint8_t[std::size_t(side) * 3 * (side - 1)]);
        big[0] = 0x55;
        EXPECT_EQ(dv::renderPage(doc, 0, 96, side, side - 1, big.get(), std::size_t(side) * 3),
                  dv::kBadParameter);
        EXPECT_EQ(big[0], 0x55);
        // At 30 dpi the top-left 30 pixels square is the page's black square.
        std::vector<std::uint8_t> small(30 * 30 * 3, 0x55);
        EXPECT_EQ(dv::renderPage(doc, 0, 30, 30, 30, small.data(), 90), dv::kAtLastPage);
        EXPECT_EQ(small[0], 0);
        EXPECT_EQ(small[small.size() - 1], 0);
        dv::closeDocument(doc);
    }
}

// An HTML page may show what it carries (data: addresses) and pictures beside it; every other
// reference, however written, is refused without the file being opened.
TEST_F(DocviewHostilePages, HtmlReferencesToFilesOutsideTheDocumentAreNeverOpened) {
    namespace fs = std::filesystem;
    const fs::path outside = testsupport::makeTempDir("outside");
    const fs::path docs = testsupport::makeTempDir("html");
    testsupport::writeFile(outside / "marker.png", "not a picture, and never to be read");
    testsupport::writeFile(outside / "style.css", "p { color: red }");
    fs::create_symlink(outside / "marker.png", docs / "link.png");
    const std::string marker = (outside / "marker.png").string();
    const std::string html = "<html><head><link rel=\"stylesheet\" href=\"" +
                             (outside / "style.css").string() + "\"><style>@import url(\"file://" +
                             (outside / "style.css").string() +
                             "\");</style></head><body><p>Hostile references</p>"
                             "<img src=\"" +
                             marker +
                             "\">"
                             "<img src=\"file://" +
                             marker +
                             "\">"
                             "<img src=\"../" +
                             outside.filename().string() +
                             "/marker.png\">"
                             "<img src=\"link.png\">"
                             "<div style=\"background-image: url(" +
                             marker +
                             ")\">x</div>"
                             "<img src=\"data:image/png;base64,iVBORw0KGgo=\">"
                             "</body></html>";
    testsupport::writeFile(docs / "page.html", html);

    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, outside.c_str(), IN_OPEN | IN_ACCESS), 0);
    dv::Handle doc = 0;
    ASSERT_EQ(dv::openDocument((docs / "page.html").string(), doc), dv::kOk);
    std::string text;
    std::uint32_t length = 0;
    ASSERT_EQ(dv::textLength(doc, length), dv::kOk);
    ASSERT_EQ(dv::readText(doc, 0, length, text), dv::kOk);
    EXPECT_NE(text.find("Hostile references"), std::string::npos);
    dv::closeDocument(doc);
    alignas(inotify_event) char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    std::string opened;
    for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        opened += event->len ? std::string(event->name) + " " : std::string("(the folder) ");
        at += ssize_t(sizeof(inotify_event) + event->len);
    }
    ::close(watch);
    EXPECT_LE(got, 0) << "opened outside the document: " << opened;
}

// Headers of megabytes, folded or not, and headers by the hundred thousand are cut to a bound
// while the message is split, so that what follows them still reads and the time stays short.
TEST(MailHeaders, HugeHeadersAreBoundedWhileTheMessageIsRead) {
    const std::string big(10 << 20, 'x');
    std::string folded;
    for (int i = 0; i < 100000; ++i) folded += "\r\n word" + std::to_string(i);
    std::string many;
    for (int i = 0; i < 100000; ++i) many += "X-Extra-" + std::to_string(i) + ": value\r\n";
    struct Case {
        const char* name;
        std::string headers;
    };
    const Case cases[] = {
        {"a 10 MB subject", "Subject: " + big + "\r\n"},
        {"a subject folded 100,000 times", "Subject: start" + folded + "\r\n"},
        {"100,000 headers before the subject", many + "Subject: after many\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = "From: a@example.com\r\n" + c.headers +
                                    "To: b@example.com\r\nContent-Type: text/plain\r\n\r\nThe body.\r\n";
        const std::clock_t began = std::clock();
        const plat::docview::MailMessage read = plat::docview::readMail(message);
        EXPECT_LT(double(std::clock() - began) / CLOCKS_PER_SEC, 5.0);
        EXPECT_LE(read.subject.size(), std::size_t(16384));
        EXPECT_FALSE(read.subject.empty());
        EXPECT_EQ(read.from, "a@example.com");
        EXPECT_EQ(read.to, "b@example.com");
        EXPECT_NE(read.body.find("The body."), std::string::npos);
    }
}

// Attachment names in every form a mailer writes them come out as the name the sender gave.
TEST(MailNames, ExtendedAndEncodedNamesAreDecoded) {
    struct Case {
        const char* name;
        std::string headers;
        std::string expected;  // UTF-8
    };
    const std::string resume = "r\xC3\xA9sum\xC3\xA9.pdf";
    const Case cases[] = {
        {"extended filename", "Content-Disposition: attachment; filename*=UTF-8''r%C3%A9sum%C3%A9.pdf",
         resume},
        {"extended name in Latin-1", "Content-Type: application/pdf; name*=iso-8859-1'fr'r%E9sum%E9.pdf",
         resume},
        {"continued extended filename",
         "Content-Disposition: attachment;\r\n filename*0*=UTF-8''r%C3%A9s;\r\n filename*1*=um%C3%A9;\r\n"
         " filename*2=\".pdf\"",
         resume},
        {"encoded word", "Content-Disposition: attachment; filename=\"=?UTF-8?B?csOpc3Vtw6kucGRm?=\"",
         resume},
        {"encoded word, quoted-printable",
         "Content-Type: application/pdf; name=\"=?utf-8?Q?r=C3=A9sum=C3=A9.pdf?=\"", resume},
        {"plain name", "Content-Disposition: attachment; filename=\"plain.pdf\"", "plain.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message =
            "From: a@example.com\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
            "--b\r\nContent-Type: text/plain\r\n\r\nSee attached.\r\n"
            "--b\r\n" +
            c.headers + "\r\nContent-Type: application/octet-stream\r\n\r\nAAAA\r\n--b\r\n" + c.headers +
            "\r\nContent-Type: application/octet-stream\r\n\r\nAAAA\r\n--b--\r\n";
        const plat::docview::MailMessage read = plat::docview::readMail(message);
        ASSERT_EQ(read.attachments.size(), 2u);
        EXPECT_EQ(read.attachments[0], c.expected);
        EXPECT_EQ(read.attachments[1], c.expected);
        EXPECT_EQ(read.body, "See attached.\r\n");
    }
}

// A message of HTML alone is shown as the words of its page, whatever its markup says of itself.
TEST_F(DocviewHostilePages, HtmlOnlyMailShowsTheWordsOfItsPage) {
    const std::string message =
        "From: a@example.com\r\nSubject: Minutes\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"m\"\r\n\r\n"
        "--m\r\nContent-Type: text/html; charset=utf-8; name=\"message.html\"\r\n"
        "Content-Disposition: inline; filename=\"message.html\"\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
        "<!DOCTYPE html><html><head><meta http-equiv=3D\"Content-Type\" content=3D\"text/html; "
        "charset=3Diso-8859-2\"><title>Hidden title</title><style>p { color: red }</style></head>"
        "<body><p>First caf=C3=A9 paragraph</p><div><div>second <b>bold</b> words</div></div>"
        "<table><tr><td>cell one</td><td>cell two</td></tr></table>"
        "<script>hidden script</script><p>last line</p></body></html>\r\n"
        "--m\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; "
        "filename*=UTF-8''r%C3%A9sum%C3%A9.pdf\r\n\r\nAAAA\r\n--m--\r\n";
    const auto path = testsupport::makeTempDir("mail") / "page.eml";
    testsupport::writeFile(path, message);
    dv::Handle doc = 0;
    ASSERT_EQ(dv::openDocument(path.string(), doc), dv::kOk) << dv::errorDetails();
    std::uint32_t length = 0;
    std::string text;
    ASSERT_EQ(dv::textLength(doc, length), dv::kOk);
    ASSERT_EQ(dv::readText(doc, 0, length, text), dv::kOk);
    for (const char* expected : {"First caf\xE9 paragraph", "second bold words", "cell one", "cell two",
                                 "last line", "r\xE9sum\xE9.pdf"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in " << text;
    for (const char* hidden : {"Hidden title", "color", "hidden script", "message.html"})
        EXPECT_EQ(text.find(hidden), std::string::npos) << hidden;
    dv::closeDocument(doc);
}

// Characters beyond the Basic Multilingual Plane stay in the text stream: mathematical letters as
// their letters, others (emoji, which the PDF gives no text) as themselves, two UTF-16 units each
// ("??" in Windows-1252), in text files, HTML (written out or as a character reference) and mail.
// The stream's own U+FFFD keeps its place. The word-offset side file holds them as UTF-8.
TEST_F(DocviewHostilePages, CharactersBeyondTheBasicPlaneStayInTheTextStream) {
    const std::string grin = "\xF0\x9F\x98\x80", wave = "\xF0\x9F\x91\x8B";
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> shown;  // the words, as Windows-1252
        std::vector<std::string> kept;   // in the side file, as UTF-8
    } cases[] = {
        {"plane.txt",
         "alpha \xF0\x9D\x90\x80\xF0\x9D\x90\x81 beta " + grin +
             "x gamma \xEF\xBF\xBD\n"
             "second " +
             grin + wave + " line\n\fthird " + wave + "\n",
         {"alpha", "AB", "beta", "??x", "gamma", "?", "second", "????", "line", "third", "??"},
         {"beta " + grin + "x gamma \xEF\xBF\xBD", "second " + grin + wave + " line", "third " + wave}},
        {"plane.html",
         "<html><head><meta charset=\"utf-8\"><title>" + grin + " title</title></head><body><p>Smile " +
             grin + " and &#x1F44B; wave</p><table><tr><td>" + wave +
             "</td><td>cell</td></tr></table></body></html>",
         {"Smile", "??", "and", "??", "wave", "??", "cell"},
         {"Smile " + grin + " and " + wave + " wave", wave + " cell"}},
        {"plane.eml",
         "From: a@example.com\r\nSubject: Hello\r\nContent-Type: text/plain; charset=utf-8\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n\r\nBody =F0=9F=98=80 end\r\n",
         {},
         {"Body " + grin + " end"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = testsupport::makeTempDir("plane");
        testsupport::writeFile(dir / c.name, c.bytes);
        dv::Handle doc = 0;
        ASSERT_EQ(dv::openDocument((dir / c.name).string(), doc), dv::kOk) << dv::errorDetails();
        if (!c.shown.empty()) {
            std::vector<std::string> shown;
            int pages = 0;
            ASSERT_EQ(dv::pageCount(doc, pages), dv::kOk);
            for (int page = 0; page < pages; ++page) {
                std::vector<dv::WordRect> words;
                ASSERT_EQ(dv::pageWords(doc, page, words), dv::kOk);
                for (const dv::WordRect& word : words) {
                    std::string piece;
                    dv::readText(doc, word.start, word.length, piece);
                    shown.push_back(piece);
                }
            }
            EXPECT_EQ(shown, c.shown);
        }
        dv::Handle job = 0;
        const std::string words = (dir / "words.xml").string();
        ASSERT_EQ(dv::openExport(doc, dv::kExportSearchText, words, job), dv::kOk);
        ASSERT_EQ(dv::runExport(job), dv::kOk);
        dv::closeExport(job);
        const std::string side = testsupport::readFile(words);
        for (const std::string& kept : c.kept)
            EXPECT_NE(side.find(kept), std::string::npos) << kept << " in " << side;
        dv::closeDocument(doc);
    }
}

// Text that would take the layout minutes (one line of megabytes, a word as long, pages by the
// hundred thousand) is refused before anything is drawn, with the reason.
TEST_F(DocviewHostilePages, TextBeyondTheLayoutBoundsIsRefusedAtOnce) {
    std::string feeds;
    for (int i = 0; i < 100000; ++i) feeds += "a\f";
    std::string line;
    for (int i = 0; i < (2 << 20); ++i) line += "word ";
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"line.txt", line, "a line of"},
        {"word.txt", std::string(10 << 20, 'w'), "a line of"},
        {"feeds.txt", feeds, "more than 5000 pages"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = testsupport::makeTempDir("bounds") / c.name;
        testsupport::writeFile(path, c.bytes);
        dv::Handle doc = 0;
        const std::time_t began = std::time(nullptr);
        EXPECT_EQ(dv::openDocument(path.string(), doc), dv::kInvalidFile);
        EXPECT_LT(std::time(nullptr) - began, 15);
        EXPECT_NE(dv::errorDetails().find(c.reason), std::string::npos) << dv::errorDetails();
    }
    // Just within the bounds: a long line and a form feed give their pages.
    const auto path = testsupport::makeTempDir("bounds") / "within.txt";
    testsupport::writeFile(path, std::string(20000, 'x') + "\fnext page\n");
    dv::Handle doc = 0;
    ASSERT_EQ(dv::openDocument(path.string(), doc), dv::kOk) << dv::errorDetails();
    int pages = 0;
    dv::pageCount(doc, pages);
    EXPECT_EQ(pages, 6);
    dv::closeDocument(doc);
}

// A zip package of deflated members (`zeros` bytes of zeros follow a member's text when given).
struct Member {
    std::string name;
    std::string text;
    std::size_t zeros = 0;
    bool stored = false;
};

std::string deflated(const Member& member, std::uint32_t& crc, std::uint32_t& size) {
    z_stream stream{};
    deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out;
    std::vector<char> chunk(1 << 16);
    crc = std::uint32_t(crc32(0, nullptr, 0));
    auto feed = [&](const char* data, std::size_t length, int flush) {
        crc = std::uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(data), uInt(length)));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        stream.avail_in = uInt(length);
        do {
            stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
            stream.avail_out = uInt(chunk.size());
            deflate(&stream, flush);
            out.append(chunk.data(), chunk.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    feed(member.text.data(), member.text.size(), Z_NO_FLUSH);
    const std::string zeros(1 << 20, '\0');
    for (std::size_t left = member.zeros; left > 0;) {
        const std::size_t piece = std::min(left, zeros.size());
        feed(zeros.data(), piece, Z_NO_FLUSH);
        left -= piece;
    }
    feed(nullptr, 0, Z_FINISH);
    size = std::uint32_t(stream.total_in);
    deflateEnd(&stream);
    return out;
}

std::string zipOf(const std::vector<Member>& members) {
    auto put = [](std::string& out, std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i) out += char((value >> (8 * i)) & 0xFF);
    };
    std::string file, directory;
    for (const Member& member : members) {
        // The OpenDocument "mimetype" member is stored, as the format wants it first and plain.
        const bool stored = member.stored || member.name == "mimetype";
        std::uint32_t crc = 0, size = 0;
        const std::string data = stored ? member.text : deflated(member, crc, size);
        if (stored) {
            crc = std::uint32_t(
                crc32(0, reinterpret_cast<const Bytef*>(member.text.data()), uInt(member.text.size())));
            size = std::uint32_t(member.text.size());
        }
        const std::uint32_t method = stored ? 0 : 8;
        const std::uint32_t offset = std::uint32_t(file.size());
        file += "PK\x03\x04";
        put(file, 20, 2), put(file, 0, 2), put(file, method, 2), put(file, 0, 4);
        put(file, crc, 4), put(file, std::uint32_t(data.size()), 4), put(file, size, 4);
        put(file, std::uint32_t(member.name.size()), 2), put(file, 0, 2);
        file += member.name + data;
        directory += "PK\x01\x02";
        put(directory, 20, 2), put(directory, 20, 2), put(directory, 0, 2), put(directory, method, 2);
        put(directory, 0, 4), put(directory, crc, 4), put(directory, std::uint32_t(data.size()), 4);
        put(directory, size, 4), put(directory, std::uint32_t(member.name.size()), 2);
        put(directory, 0, 2), put(directory, 0, 2), put(directory, 0, 2), put(directory, 0, 2);
        put(directory, 0, 4), put(directory, offset, 4);
        directory += member.name;
    }
    const std::uint32_t at = std::uint32_t(file.size());
    file += directory + "PK\x05\x06";
    put(file, 0, 4), put(file, std::uint32_t(members.size()), 2), put(file, std::uint32_t(members.size()), 2);
    put(file, std::uint32_t(directory.size()), 4), put(file, at, 4), put(file, 0, 2);
    return file;
}

std::string repeated(const std::string& piece, int times) {
    std::string out;
    out.reserve(piece.size() * std::size_t(times));
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

std::string docx(const std::string& body, std::size_t mediaZeros = 0) {
    std::vector<Member> members = {
        {"[Content_Types].xml", "<Types/>"},
        {"word/document.xml", "<w:document><w:body>" + body + "</w:body></w:document>"}};
    if (mediaZeros) members.push_back({"word/media/image1.bin", "", mediaZeros});
    return zipOf(members);
}

std::string odt(const std::string& body) {
    return zipOf({{"mimetype", "application/vnd.oasis.opendocument.text"},
                  {"content.xml", "<office:document-content><office:body><office:text>" + body +
                                      "</office:text></office:body></office:document-content>"}});
}

// The package with the named member's stated size (in its local header and its directory entry)
// made `size`, whatever it holds.
std::string declaring(std::string zip, const std::string& name, std::uint32_t size) {
    const auto put = [&zip, size](std::size_t at) {
        for (int i = 0; i < 4; ++i) zip[at + std::size_t(i)] = char((size >> (8 * i)) & 0xFF);
    };
    const auto le = [&zip](std::size_t at, int width) {
        std::size_t value = 0;
        for (int i = width - 1; i >= 0; --i) value = value * 256 + std::uint8_t(zip[at + std::size_t(i)]);
        return value;
    };
    for (std::size_t at = zip.find("PK\x01\x02"); at != std::string::npos;
         at = zip.find("PK\x01\x02", at + 4)) {
        if (zip.compare(at + 46, le(at + 28, 2), name) != 0) continue;
        put(at + 24);
        put(le(at + 42, 4) + 22);
    }
    return zip;
}

// The most resident memory this process held while `work` ran, above what it held before, in
// MiB; -1 where the peak cannot be reset.
long peakGrowthMiB(const std::function<void()>& work) {
    const auto statusKiB = [](const std::string& field) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.compare(0, field.size(), field) == 0) return std::stol(line.substr(field.size()));
        return -1L;
    };
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5" << std::flush;
    if (!reset) return -1;
    const long before = statusKiB("VmRSS:");
    work();
    return (statusKiB("VmHWM:") - before) / 1024;
}

// A member declaring more than it holds costs what it holds in the bounds' check: a 357-byte ODT
// whose content.xml declared 256 MiB took 303 MB there. Its content is still read to its end.
TEST_F(DocviewHostilePages, AMemberDeclaringMoreThanItHoldsCostsWhatItHolds) {
    if (peakGrowthMiB([] {}) < 0) GTEST_SKIP() << "this system keeps no peak of resident memory to reset";
    const std::uint32_t declared = std::uint32_t(dv::kMaxOfficeExpandedBytes) - 1024;
    struct Case {
        const char* name;
        std::string bytes;
        bool within;
    };
    const Case cases[] = {
        {"a short text", declaring(odt("<text:p>Short</text:p>"), "content.xml", declared), true},
        {"a text of more pages than the bound",
         declaring(odt(repeated("<text:p><text:soft-page-break/>x</text:p>", 100000)), "content.xml",
                   declared),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const dv::Format* format = nullptr;
        ASSERT_EQ(dv::detectFormat(".odt", c.bytes, format), dv::Detection::Found);
        std::string reason;
        bool within = false;
        const long growth = peakGrowthMiB([&] { within = dv::officeWithinBounds(*format, c.bytes, reason); });
        EXPECT_EQ(within, c.within) << reason;
        EXPECT_LT(growth, 32) << "MiB";
    }
}

// Office and RTF files made to take the converter past its time and memory are refused by their
// declared sizes and counts before it runs, with the document view's error and the reason.
TEST_F(DocviewHostilePages, OfficeAndRtfBombsAreRefusedBeforeConversion) {
    const std::string table10000 =
        "<w:tbl><w:tblGrid>" + repeated("<w:gridCol w:w=\"10\"/>", 10000) + "</w:tblGrid></w:tbl>";
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"inflating.docx", docx("<w:p/>", std::size_t(300) << 20), "MiB inflated"},
        {"pages.docx", docx(repeated("<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>", 100000)), "pages"},
        {"columns.docx", docx(table10000), "columns"},
        {"columns.odt",
         odt("<table:table table:name=\"T\"><table:table-column table:number-columns-repeated=\"10000\"/>"
             "</table:table>"),
         "columns"},
        {"pages.odt", odt(repeated("<text:p><text:soft-page-break/>x</text:p>", 100000)), "pages"},
        {"bin.rtf", "{\\rtf1\\ansi {\\pict\\bin4000000000 abc}}", "binary data"},
        {"pages.rtf", "{\\rtf1\\ansi " + repeated("p\\page ", 100000) + "}", "pages"},
        {"columns.rtf", "{\\rtf1\\ansi \\trowd " + repeated("\\cellx100", 10000) + "\\row}", "columns"},
        {"word.rtf", "{\\rtf1\\ansi \\" + std::string(10 << 20, 'a') + " x}", "control word"},
        {"number.rtf", "{\\rtf1\\ansi \\fs" + std::string(1000, '9') + " x}", "digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = testsupport::makeTempDir("bombs") / c.name;
        testsupport::writeFile(path, c.bytes);
        dv::Handle doc = 0;
        const std::time_t began = std::time(nullptr);
        EXPECT_EQ(dv::openDocument(path.string(), doc), dv::kInvalidFile);
        EXPECT_LT(std::time(nullptr) - began, 10);
        EXPECT_NE(dv::errorDetails().find("too large to show"), std::string::npos) << dv::errorDetails();
        EXPECT_NE(dv::errorDetails().find(c.reason), std::string::npos) << dv::errorDetails();
    }
    // Documents within the bounds pass them: many tables of many columns, binary data to its end.
    const std::string table900 =
        "<w:tbl><w:tblGrid>" + repeated("<w:gridCol w:w=\"10\"/>", 900) + "</w:tblGrid></w:tbl>";
    const Case sound[] = {
        {"tables.docx", docx(table900 + table900 + repeated("<w:br w:type=\"page\"/>", 500), 1 << 20), ""},
        {"tables.odt",
         odt(repeated("<table:table table:name=\"T\"><table:table-column "
                      "table:number-columns-repeated=\"900\"/></table:table>",
                      3)),
         ""},
        // A stored picture whose bytes look like a directory entry stating 4 GiB.
        {"stray.docx",
         zipOf({{"[Content_Types].xml", "<Types/>"},
                {"word/media/image1.bin", std::string("PK\x01\x02", 4) + std::string(60, '\xEE'), 0, true},
                {"word/document.xml", "<w:document><w:body><w:p/></w:body></w:document>"}}),
         ""},
        {"rows.rtf",
         "{\\rtf1\\ansi " + repeated("\\trowd " + repeated("\\cellx100", 900) + "\\row", 3) +
             "{\\pict\\bin3 \\\\x}\\page\\u-3912?}",
         ""},
    };
    for (const Case& c : sound) {
        SCOPED_TRACE(c.name);
        const dv::Format* format = nullptr;
        const std::string name = c.name;
        ASSERT_EQ(dv::detectFormat(name.substr(name.find('.')), c.bytes, format), dv::Detection::Found);
        std::string reason;
        EXPECT_TRUE(dv::officeWithinBounds(*format, c.bytes, reason)) << reason;
    }
}

}  // namespace
namespace {

// Cells side by side keep a separator in the text stream, also where the markup asks for no
// padding and no spacing: "Cell one Cell two", never "Cell oneCell two". In an HTML file and in
// the HTML body of a mail.
TEST_F(DocviewHostilePages, AdjacentTableCellsKeepASeparator) {
    const std::string tables =
        "<table cellpadding=\"0\" cellspacing=\"0\"><tr><td>Cell one</td><td>Cell two</td></tr></table>"
        "<table><tr><td>Cell three</td><td>Cell four</td><td>Cell five</td></tr></table>"
        "<table><tr><td style=\"padding:0\">Cell six</td><td style=\"padding:0\">Cell "
        "seven</td></tr></table>";
    const std::string html = "<html><body>" + tables + "</body></html>";
    std::string quoted;  // quoted-printable: only '=' needs it here
    for (char c : html) quoted += c == '=' ? std::string("=3D") : std::string(1, c);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cells.html", html},
        {"cells.eml",
         "From: a@example.com\r\nSubject: Table\r\nMIME-Version: 1.0\r\n"
         "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
             quoted + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = testsupport::makeTempDir("cells") / c.name;
        testsupport::writeFile(path, c.bytes);
        dv::Handle doc = 0;
        ASSERT_EQ(dv::openDocument(path.string(), doc), dv::kOk) << dv::errorDetails();
        std::uint32_t length = 0;
        std::string text;
        ASSERT_EQ(dv::textLength(doc, length), dv::kOk);
        ASSERT_EQ(dv::readText(doc, 0, length, text), dv::kOk);
        for (const char* expected :
             {"Cell one Cell two", "Cell three Cell four Cell five", "Cell six Cell seven"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << " in " << text;
        dv::closeDocument(doc);
    }
}

}  // namespace
namespace {

// A PNG of one colour, made here.
std::string onePixelPng(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    auto chunk = [](const std::string& type, const std::string& data) {
        std::string out;
        for (int shift = 24; shift >= 0; shift -= 8) out += char((data.size() >> shift) & 0xFF);
        out += type + data;
        const std::uint32_t crc =
            std::uint32_t(::crc32(::crc32(0, reinterpret_cast<const Bytef*>(type.data()), uInt(type.size())),
                                  reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
        for (int shift = 24; shift >= 0; shift -= 8) out += char((crc >> shift) & 0xFF);
        return out;
    };
    const std::string header("\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 13);
    const std::string row{char(0), char(red), char(green), char(blue)};
    uLongf size = compressBound(uLong(row.size()));
    std::string packed(size, '\0');
    ::compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(row.data()),
               uLong(row.size()));
    packed.resize(size);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) +
           chunk("IEND", "");
}

// Whether a PDF the layout wrote below the scratch folder fills anything with a pattern.
bool laidOutWithPattern(const std::filesystem::path& scratch) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch))
        if (entry.path().filename() == "document.pdf" &&
            testsupport::readFile(entry.path()).find("/PatternType") != std::string::npos)
            return true;
    return false;
}

// A background picture that cannot be loaded (missing, outside the document's folder, on the
// network) leaves its element without a background: it is not laid as a pattern of a stand-in,
// which printing would draw tile by tile for minutes. A picture that is there still shows.
TEST_F(DocviewHostilePages, BackgroundPicturesThatCannotBeLoadedAreLeftOut) {
    const struct {
        const char* name;
        const char* body;
    } cases[] = {
        {"body", "<body background=\"missing.png\"><p>Body</p></body>"},
        {"cell", "<body><table><tr><td background=\"file:///no/such/folder/missing.png\">Cell</td></tr></table></body>"},
        {"paragraph", "<body><p style=\"background-image: url(http://example.invalid/missing.png)\">Para</p></body>"},
        {"style sheet", "<head><style>div { background: url(missing.png) repeat }</style></head><body><div>Div</div></body>"},
        {"not a picture", "<body background=\"broken.png\"><p>Broken</p></body>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = testsupport::makeTempDir("background");
        testsupport::writeFile(folder / "broken.png", "not a picture");
        testsupport::writeFile(folder / "page.html", std::string("<html>") + c.body + "</html>");
        dv::Handle doc = 0;
        ASSERT_EQ(dv::openDocument((folder / "page.html").string(), doc), dv::kOk) << dv::errorDetails();
        int pages = 0;
        EXPECT_EQ(dv::pageCount(doc, pages), dv::kOk);
        EXPECT_EQ(pages, 1);
        EXPECT_FALSE(laidOutWithPattern(scratch));
        dv::closeDocument(doc);
    }

    // A background of one red pixel beside the page still colours the whole page. Its tile is
    // laid out under the layout program's memory limit, which cannot apply under
    // AddressSanitizer: there the layout program ends on this page.
    if (testsupport::kBuiltWithAddressSanitizer) return;
    const auto folder = testsupport::makeTempDir("present");
    testsupport::writeFile(folder / "red.png", onePixelPng(255, 0, 0));
    testsupport::writeFile(folder / "page.html", "<html><body background=\"red.png\"><p>Red</p></body></html>");
    dv::Handle doc = 0;
    ASSERT_EQ(dv::openDocument((folder / "page.html").string(), doc), dv::kOk) << dv::errorDetails();
    std::vector<std::uint8_t> pixels(85 * 110 * 3, 0x55);
    ASSERT_EQ(dv::renderPage(doc, 0, 10, 85, 110, pixels.data(), 85 * 3), dv::kAtLastPage);
    for (const std::size_t at : {std::size_t(85 * 55 + 42), std::size_t(85 * 100 + 80)}) {
        EXPECT_LT(pixels[at * 3], 16) << "blue at " << at;
        EXPECT_LT(pixels[at * 3 + 1], 16) << "green at " << at;
        EXPECT_GT(pixels[at * 3 + 2], 240) << "red at " << at;
    }
    dv::closeDocument(doc);
}

// Many elements each under a small background picture cost the layout one tile per picture, and
// the tiles of many different pictures are bounded together: the picture is repeated into a tile
// once, however many elements show it, and the PDF holds that tile once (500 table cells of a
// 1 x 1 picture took 9.9 s of CPU and 412 MiB, a tile of 512 x 512 each). The pattern the PDF
// fills a cell with repeats the tile, never the picture of one pixel, which printing would draw
// millions of times. The tiles are what the time goes to, so their count and pixels are asserted
// rather than a time that would hang on the machine.
TEST_F(DocviewHostilePages, ManySmallBackgroundPicturesCostOneTileEachAndBoundedTilesTogether) {
    const auto folder = testsupport::makeTempDir("backgrounds");
    testsupport::writeFile(folder / "dot.png", onePixelPng(200, 30, 30));
    // 500 cells, each with the attributes given for it.
    const auto table = [](const std::function<std::string(int)>& attributes) {
        std::string html = "<html><body><table>";
        for (int row = 0; row < 50; ++row) {
            html += "<tr>";
            for (int column = 0; column < 10; ++column)
                html += "<td" + attributes(row * 10 + column) + ">Cell</td>";
            html += "</tr>";
        }
        return html + "</table></body></html>";
    };
    const auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    // The pixels of every picture the PDF holds (each image's /Width times /Height).
    const auto imagePixels = [](const std::string& text) {
        double pixels = 0;
        for (std::size_t at = text.find("/Subtype /Image"); at != std::string::npos;
             at = text.find("/Subtype /Image", at + 1)) {
            const std::size_t open = text.rfind("<<", at);
            const std::size_t close = text.find(">>", at);
            const std::string dictionary = text.substr(open, close - open);
            const std::size_t width = dictionary.find("/Width "), height = dictionary.find("/Height ");
            if (width == std::string::npos || height == std::string::npos) return -1.0;
            pixels += std::atof(dictionary.c_str() + width + 7) * std::atof(dictionary.c_str() + height + 8);
        }
        return pixels;
    };
    // Lays the page out: the PDF made.
    const auto layout = [&](const std::string& name, const std::string& html) {
        testsupport::writeFile(folder / name, html);
        std::set<std::filesystem::path> before;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch))
            before.insert(entry.path());
        dv::Handle doc = 0;
        EXPECT_EQ(dv::openDocument((folder / name).string(), doc), dv::kOk) << dv::errorDetails();
        std::string pdf;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch))
            if (entry.path().filename() == "document.pdf" && !before.count(entry.path()))
                pdf = testsupport::readFile(entry.path());
        dv::closeDocument(doc);
        return pdf;
    };
    std::string pdf = layout("text.html", table([](int) { return std::string(); }));
    EXPECT_EQ(count(pdf, "/PatternType"), 0u);
    EXPECT_EQ(count(pdf, "/Subtype /Image"), 0u);

    // One picture: every cell filled with a pattern of its one tile.
    pdf = layout("one picture.html", table([](int) { return std::string(" background=\"dot.png\""); }));
    EXPECT_GE(count(pdf, "/PatternType"), 500u);
    EXPECT_EQ(count(pdf, "/Subtype /Image"), 1u);
    EXPECT_EQ(imagePixels(pdf), 512.0 * 512.0);
    double step = 1e9;
    for (std::size_t at = pdf.find("/XStep "); at != std::string::npos; at = pdf.find("/XStep ", at + 1))
        step = std::min(step, std::atof(pdf.c_str() + at + 7));
    EXPECT_GE(step, 512.0) << "the smallest step of a pattern";

    // A different picture in each cell: tiles are made until they hold 8 million pixels together
    // (32 of 512 x 512), the cells past them are left without their background.
    pdf = layout("a picture each.html", table([](int cell) {
                     const std::string png = onePixelPng(std::uint8_t(cell), std::uint8_t(cell >> 8), 7);
                     return " background=\"data:image/png;base64," +
                            QByteArray(png.data(), qsizetype(png.size())).toBase64().toStdString() + "\"";
                 }));
    EXPECT_GT(count(pdf, "/PatternType"), 0u);
    const double pixels = imagePixels(pdf);
    EXPECT_GT(pixels, 0.0);
    EXPECT_LE(pixels, double(8 << 20)) << count(pdf, "/Subtype /Image") << " pictures";
}

// Every picture a document shows is kept once for the file or bytes it resolves to, however many
// addresses name it, and all the pictures kept, backgrounds large or small and <img> alike, hold
// at most 64 Mpx together: the rest are left out, which the layout program says, and the document
// is shown. Before, one 512 x 512 picture at 10,000 addresses took the layout program to its
// 2 GiB and ended it (std::bad_alloc), as did 2,000 cells with 512 x 512 pictures of their own,
// and 40 pictures of 5,000 x 5,000 took 1.9 GiB.
TEST_F(DocviewHostilePages, PicturesAreKeptOnceEachAndWithinTheirPixelsTogether) {
    const auto folder = testsupport::makeTempDir("pictures");
    // A grey square PNG of `side` pixels, told apart from the others of its side by `variant` (a text
    // chunk): its rows are packed once.
    const auto squarePng = [](int side, int variant) {
        static std::map<int, std::string> packedRows;
        auto chunk = [](const std::string& type, const std::string& data) {
            std::string out;
            for (int shift = 24; shift >= 0; shift -= 8) out += char((data.size() >> shift) & 0xFF);
            out += type + data;
            const std::uint32_t crc = std::uint32_t(
                ::crc32(::crc32(0, reinterpret_cast<const Bytef*>(type.data()), uInt(type.size())),
                        reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
            for (int shift = 24; shift >= 0; shift -= 8) out += char((crc >> shift) & 0xFF);
            return out;
        };
        std::string& packed = packedRows[side];
        if (packed.empty()) {
            std::string rows;
            for (int y = 0; y < side; ++y) rows += '\0' + std::string(std::size_t(side), '\x80');
            uLongf size = compressBound(uLong(rows.size()));
            packed.assign(size, '\0');
            ::compress(reinterpret_cast<Bytef*>(packed.data()), &size,
                       reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()));
            packed.resize(size);
        }
        std::string header;
        for (const int value : {side, side})
            for (int shift = 24; shift >= 0; shift -= 8) header += char((value >> shift) & 0xFF);
        header += std::string("\x08\0\0\0\0", 5);  // 8-bit grey
        return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
               chunk("tEXt", "Comment" + std::string(1, '\0') + std::to_string(variant)) +
               chunk("IDAT", packed) + chunk("IEND", "");
    };
    testsupport::writeFile(folder / "big.png", squarePng(512, 0));
    for (int i = 0; i < 3; ++i)
        testsupport::writeFile(folder / ("huge" + std::to_string(i) + ".png"), squarePng(5000, i));
    std::string log;
    dv::setLogSink([&log](int, const std::string& text) { log += text + "\n"; });
    const auto cells = [](int count, const std::function<std::string(int)>& attributes) {
        std::string html = "<html><body><table>";
        for (int i = 0; i < count; ++i)
            html += std::string(i % 10 == 0 ? "<tr>" : "") + "<td" + attributes(i) + ">Cell</td>";
        return html + "</table></body></html>";
    };
    const auto dataPicture = [&](int i) {
        const std::string png = squarePng(512, i);
        return " background=\"data:image/png;base64," +
               QByteArray(png.data(), qsizetype(png.size())).toBase64().toStdString() + "\"";
    };
    std::string hugeParagraphs = "<html><body>";
    for (int i = 0; i < 40; ++i)
        hugeParagraphs += "<p>Paragraph " + std::to_string(i) + " <img src=\"huge" + std::to_string(i % 3) +
                          ".png\" width=\"200\" height=\"200\"></p>";
    hugeParagraphs += "</body></html>";
    std::string addressedImages = "<html><body>";
    for (int i = 0; i < 200; ++i)
        addressedImages += "<p><img src=\"big.png?" + std::to_string(i) + "\" width=\"20\"></p>";
    addressedImages += "</body></html>";
    const struct {
        const char* name;
        std::string html;
        int pictures;         // in the PDF
        const char* leftOut;  // what the layout program says it left out
    } cases[] = {
        {"one picture at 3,000 addresses",
         cells(3000, [](int i) { return " background=\"big.png?" + std::to_string(i) + "\""; }), 1, nullptr},
        {"one picture at 200 addresses of <img>", addressedImages, 1, nullptr},
        {"400 pictures of their own", cells(400, dataPicture), 256, "144 of 400 pictures beyond"},
        {"three 5,000 x 5,000 pictures shown 40 times", hugeParagraphs, 2, "1 of 3 pictures beyond"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        const auto path = folder / ("page" + std::to_string(n++) + ".html");
        testsupport::writeFile(path, c.html);
        std::set<std::filesystem::path> before;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch))
            before.insert(entry.path());
        dv::Handle doc = 0;
        const std::uint32_t opened = dv::openDocument(path.string(), doc);
        EXPECT_EQ(opened, dv::kOk) << dv::errorDetails();
        if (opened != dv::kOk) continue;
        std::string pdf;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch))
            if (entry.path().filename() == "document.pdf" && !before.count(entry.path()))
                pdf = testsupport::readFile(entry.path());
        dv::closeDocument(doc);
        std::size_t pictures = 0;
        double pixels = 0;
        for (std::size_t at = pdf.find("/Subtype /Image"); at != std::string::npos;
             at = pdf.find("/Subtype /Image", at + 1)) {
            const std::string dictionary =
                pdf.substr(pdf.rfind("<<", at), pdf.find(">>", at) - pdf.rfind("<<", at));
            const std::size_t width = dictionary.find("/Width "), height = dictionary.find("/Height ");
            ASSERT_NE(width, std::string::npos);
            ASSERT_NE(height, std::string::npos);
            const double picturePixels =
                std::atof(dictionary.c_str() + width + 7) * std::atof(dictionary.c_str() + height + 8);
            pixels += picturePixels;
            pictures += picturePixels > 1;  // the one empty picture that stands for those left out aside
        }
        EXPECT_LE(pixels, double(64 << 20)) << pictures << " pictures";
        EXPECT_EQ(pictures, std::size_t(c.pictures));
        if (c.leftOut)
            EXPECT_NE(log.find(std::string("left out: ") + c.leftOut), std::string::npos) << log;
        else
            EXPECT_EQ(log.find("left out"), std::string::npos) << log;
    }
    dv::setLogSink({});
}

}  // namespace
