// Hostile documents through the document view: PDF pages of any size, measured without
// overflow and refused beyond the pixel ceiling when rendered; HTML that refers to files
// outside itself.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/docview/Docview.h"
#include "platform/docview/MailReader.h"
#include "platform/pdf/tests/support/PdfFixture.h"
#include "tools/testsupport/TestEnvironment.h"

namespace dv = plat::docview;

namespace {

class DocviewHostilePages : public ::testing::Test {
protected:
    void SetUp() override {
        const auto scratch = testsupport::makeTempDir("scratch");
        ::chmod(scratch.c_str(), 0700);
        dv::Settings settings;
        settings.scratchRoot = scratch.string();
        settings.convertSeconds = 60;
        ASSERT_TRUE(dv::init(settings));
    }
    void TearDown() override { dv::deinit(); }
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
        {"extended filename", "Content-Disposition: attachment; filename*=UTF-8''r%C3%A9sum%C3%A9.pdf", resume},
        {"extended name in Latin-1", "Content-Type: application/pdf; name*=iso-8859-1'fr'r%E9sum%E9.pdf", resume},
        {"continued extended filename",
         "Content-Disposition: attachment;\r\n filename*0*=UTF-8''r%C3%A9s;\r\n filename*1*=um%C3%A9;\r\n"
         " filename*2=\".pdf\"",
         resume},
        {"encoded word", "Content-Disposition: attachment; filename=\"=?UTF-8?B?csOpc3Vtw6kucGRm?=\"", resume},
        {"encoded word, quoted-printable", "Content-Type: application/pdf; name=\"=?utf-8?Q?r=C3=A9sum=C3=A9.pdf?=\"",
         resume},
        {"plain name", "Content-Disposition: attachment; filename=\"plain.pdf\"", "plain.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message =
            "From: a@example.com\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
            "--b\r\nContent-Type: text/plain\r\n\r\nSee attached.\r\n"
            "--b\r\n" + c.headers + "\r\nContent-Type: application/octet-stream\r\n\r\nAAAA\r\n--b\r\n" +
            c.headers + "\r\nContent-Type: application/octet-stream\r\n\r\nAAAA\r\n--b--\r\n";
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
        "--m\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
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
    for (const char* hidden : {"Hidden title", "color", "hidden script"})
        EXPECT_EQ(text.find(hidden), std::string::npos) << hidden;
    dv::closeDocument(doc);
}

}  // namespace

