#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "platform/convert/Convert.h"
#include "platform/docview/Docview.h"
#include "platform/docview/Layout.h"
#include "platform/docview/PictureTiles.h"
#include "platform/pdf/Pdf.h"
#include "platform/pdf/tests/support/PdfFixture.h"
#include "platform/proc/Process.h"
#include "platform/task/Runner.h"
#include "platform/text/Cp1252.h"
#include "platform/xml/Xml.h"
#include "tools/testsupport/TestEnvironment.h"

namespace dv = plat::docview;

namespace {

class Docview : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = testsupport::makeTempDir("scratch");
        ::chmod(scratch.c_str(), 0700);
        dv::Settings settings;
        settings.scratchRoot = scratch.string();
        // Out of the way of every test but those of the limit, which set their own.
        settings.convertSeconds = testsupport::kNoTimeLimitSeconds;
        ASSERT_TRUE(dv::init(settings));
    }
    void TearDown() override { dv::deinit(); }

    // Writes a file below the test's folder and opens it.
    std::uint32_t open(const std::string& name, const std::string& bytes, dv::Handle& handle) {
        const auto path = testsupport::makeTempDir("docs") / name;
        testsupport::writeFile(path, bytes);
        return dv::openDocument(path.string(), handle);
    }

    std::string text(dv::Handle handle, std::uint32_t offset, std::uint32_t count) {
        std::string out;
        EXPECT_EQ(dv::readText(handle, offset, count, out), dv::kOk);
        return out;
    }

    std::filesystem::path scratch;
};

}  // namespace

TEST_F(Docview, ThreePageTextIsLaidOutOnLetterPages) {
    dv::Handle doc = 0;
    ASSERT_EQ(open("three.txt", "the quick brown fox\njumps over\fsecond page\fthird page here\n", doc),
              dv::kOk);
    dv::FileInfo info;
    ASSERT_EQ(dv::fileInfo(doc, info), dv::kOk);
    EXPECT_EQ(info.fileId, 4000u);
    int pages = 0;
    ASSERT_EQ(dv::pageCount(doc, pages), dv::kOk);
    ASSERT_EQ(pages, 3);
    int w = 0, h = 0;
    EXPECT_EQ(dv::pageSizeTwips(doc, 0, w, h), dv::kOk);
    EXPECT_EQ(w, 12240);
    EXPECT_EQ(h, 15840);
    EXPECT_EQ(dv::pageSizeTwips(doc, 2, w, h), dv::kAtLastPage);
    EXPECT_EQ(dv::pageSizeTwips(doc, 3, w, h), dv::kNoPage);

    EXPECT_EQ(text(doc, 0, 4), "the ");
    std::uint32_t start = 0, length = 0;
    ASSERT_EQ(dv::lineAt(doc, 6, start, length), dv::kOk);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(text(doc, start, length), "the quick brown fox\n");
    ASSERT_EQ(dv::lineAt(doc, 21, start, length), dv::kOk);
    EXPECT_EQ(text(doc, start, length), "jumps over\n");

    std::uint32_t second = 0, third = 0;
    ASSERT_EQ(dv::pageStartOffset(doc, 1, second), dv::kOk);
    ASSERT_EQ(dv::pageStartOffset(doc, 2, third), dv::kOk);
    EXPECT_EQ(text(doc, second, 12), "second page\n");
    EXPECT_EQ(text(doc, third, 16), "third page here\n");
    int page = -1;
    ASSERT_EQ(dv::pageOfOffset(doc, third - 1, page), dv::kOk);
    EXPECT_EQ(page, 1);
    ASSERT_EQ(dv::pageOfOffset(doc, third, page), dv::kOk);
    EXPECT_EQ(page, 2);
    EXPECT_EQ(dv::pageStartOffset(doc, 3, second), dv::kNoPage);

    // 96 dpi: 816 x 1056, white margins, ink where the first line stands (1 inch down and in).
    std::vector<std::uint8_t> pixels(816 * 1056 * 3, 0x55);
    ASSERT_EQ(dv::renderPage(doc, 0, 96, 816, 1056, pixels.data(), 816 * 3), dv::kOk);
    auto at = [&](int x, int y) { return pixels[(std::size_t(y) * 816 + std::size_t(x)) * 3]; };
    EXPECT_EQ(at(5, 5), 255);
    EXPECT_EQ(at(810, 1050), 255);
    int ink = 0, top = 1056, left = 816;
    for (int y = 0; y < 1056; ++y)
        for (int x = 0; x < 816; ++x)
            if (at(x, y) < 128) ++ink, top = std::min(top, y), left = std::min(left, x);
    EXPECT_GT(ink, 10);
    EXPECT_NEAR(top, 100, 6);
    EXPECT_NEAR(left, 97, 3);
    EXPECT_EQ(dv::closeDocument(doc), dv::kOk);
    EXPECT_EQ(dv::closeDocument(doc), dv::kNoFile);
}

TEST_F(Docview, EncodingsAndCharactersOutsideTheBasicPlane) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"utf8.txt", "caf\xC3\xA9 ok\n", "caf\xE9 ok\n"},
        {"cp1252.txt", "caf\xE9 \x80 ok\n", "caf\xE9 \x80 ok\n"},
        {"bom16.txt",
         std::string("\xFF\xFE"
                     "a\0b\0",
                     6),
         "ab\n"},
    };
    for (const Case& c : cases) {
        dv::Handle doc = 0;
        ASSERT_EQ(open(c.name, c.bytes, doc), dv::kOk) << c.name;
        std::uint32_t length = 0;
        dv::textLength(doc, length);
        EXPECT_EQ(text(doc, 0, length), c.expected) << c.name;
    }
}

// A text exhibit is read by the rule every user's text is read by: UTF-16 with its mark of either
// order, UTF-8 with its accents, curly quotes and Greek; what it cannot read for sure (the UTF-8
// mark over Windows-1252 bytes, UTF-8 but for one stray byte, UTF-16 without its mark) is refused,
// saying why and where, never shown with question marks or doubled letters.
TEST_F(Docview, TextExhibitsFollowTheOneRuleForAUsersText) {
    const std::string cp1252 = "Caf\xE9 \x93S\xE3o Paulo\x94, it\x92s\n";
    const std::string le = testsupport::utf16Text(cp1252, true), be = testsupport::utf16Text(cp1252, false),
                      bare = testsupport::utf16Text(cp1252, true, false);
    const std::string utf8 = plat::text::cp1252ToUtf8(cp1252);
    const struct {
        const char* name;
        std::string bytes;
        std::string expected;  // the text read back, or where the refusal names the fault
    } read[] =
        {
            {"le.txt", le, cp1252},
            {"be.txt", be, cp1252},
            {"utf8.txt", utf8, cp1252},
            {"greek.txt", "\xCE\xA9\xCE\xBC \xE2\x80\x9Cq\xE2\x80\x9D\n", "?? \x93q\x94\n"},
        },
      refused[] = {
          {"marked.txt", "\xEF\xBB\xBFok\n" + cp1252, "line 2 byte 0xE9, line 2 byte 0x93, line 2 byte 0xE3"},
          {"stray.txt", utf8 + utf8 + "na\xFFve\n",
           "it is UTF-8 but for 1 byte that is not: line 3 byte 0xFF"},
          {"bare.txt", bare, "UTF-16 text (NUL bytes in every other place) without the byte-order mark"},
      };
    for (const auto& c : read) {
        SCOPED_TRACE(c.name);
        dv::Handle doc = 0;
        ASSERT_EQ(open(c.name, c.bytes, doc), dv::kOk);
        std::uint32_t length = 0;
        dv::textLength(doc, length);
        EXPECT_EQ(text(doc, 0, length), c.expected);
        dv::closeDocument(doc);
    }
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        dv::Handle doc = 0;
        EXPECT_EQ(open(c.name, c.bytes, doc), dv::kInvalidFile);
        EXPECT_EQ(dv::errorDetails().rfind("The document cannot be read as text: ", 0), 0u)
            << dv::errorDetails();
        EXPECT_NE(dv::errorDetails().find(c.expected), std::string::npos) << dv::errorDetails();
    }
}

TEST_F(Docview, ResultCodesForWhatCannotBeViewed) {
    dv::Handle doc = 7;
    EXPECT_EQ(open("empty.txt", "", doc), dv::kEmptyFile);
    EXPECT_EQ(doc, 0u);
    std::string noise;
    for (int i = 0; i < 4000; ++i) noise += char((i * 7919 + 13) % 256);
    EXPECT_EQ(open("random.xyz", noise, doc), dv::kNoFilter);
    EXPECT_EQ(open("broken.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog", doc), dv::kInvalidFile);
    EXPECT_EQ(open("fake.docx", "not a package at all", doc), dv::kInvalidFile);
    EXPECT_EQ(dv::openDocument((testsupport::testRoot() / "missing.txt").string(), doc), dv::kOpenFailed);

    EXPECT_EQ(dv::setOption(99, 77, 1), dv::kNoFile);
    int pages = 0;
    EXPECT_EQ(dv::pageCount(99, pages), dv::kNoFile);
    dv::Handle exportHandle = 0;
    EXPECT_EQ(dv::openExport(99, dv::kExportPageInfo, "x.xml", exportHandle), dv::kNoFile);
    EXPECT_EQ(dv::runExport(12345), dv::kNoFile);

    ASSERT_EQ(open("ok.txt", "fine\n", doc), dv::kOk);
    for (std::uint32_t id : {77u, 75u, 338691u, 342980u})
        EXPECT_EQ(dv::setOption(doc, id, 0x400000), dv::kOk) << id;
    EXPECT_EQ(dv::setOption(doc, 76, 1), dv::kBadParameter);
    EXPECT_EQ(dv::openExport(doc, 42, "x.xml", exportHandle), dv::kBadParameter);
}

TEST_F(Docview, HtmlLinksAnchorsAndInternalLinksAreAnnotations) {
    dv::Handle doc = 0;
    ASSERT_EQ(open("page.html",
                   "<html><body><p>See <a href=\"http://example.com/x\">outside</a> and "
                   "<a href=\"#a\">inside</a>.</p><p style=\"page-break-before: always\">"
                   "<a name=\"a\">Target</a> text</p></body></html>",
                   doc),
              dv::kOk);
    dv::FileInfo info;
    dv::fileInfo(doc, info);
    EXPECT_EQ(info.fileId, 4038u);
    std::vector<dv::Annotation> found;
    ASSERT_EQ(dv::annotations(doc, found), dv::kOk);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].kind, 1);
    EXPECT_EQ(found[0].text, "http://example.com/x");
    EXPECT_EQ(text(doc, found[0].start, found[0].end - found[0].start + 1), "outside");
    EXPECT_EQ(found[1].kind, 1);
    EXPECT_EQ(found[1].text, "#\\la");
    EXPECT_EQ(text(doc, found[1].start, found[1].end - found[1].start + 1), "inside.");
    EXPECT_EQ(found[2].kind, 2);
    EXPECT_EQ(found[2].text, "a");
    EXPECT_EQ(text(doc, found[2].start, 6), "Target");
    for (std::uint32_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i].id, i + 1);
}

TEST_F(Docview, ExportsReadBackAtTheViewsOffsets) {
    dv::Handle doc = 0;
    // An omega has no Windows-1252 byte; markup characters are escaped in the export.
    ASSERT_EQ(open("lines.txt", "alpha beta\n\xCE\xA9 x <&>\n\fgamma\n\f\fend\n", doc), dv::kOk);
    const auto out = testsupport::makeTempDir("out");
    for (std::uint32_t format : {dv::kExportSearchText, dv::kExportPageInfo}) {
        dv::Handle job = 0;
        const std::string path = (out / (std::to_string(format) + ".xml")).string();
        ASSERT_EQ(dv::openExport(doc, format, path, job), dv::kOk);
        ASSERT_EQ(dv::runExport(job), dv::kOk);
        EXPECT_EQ(dv::closeExport(job), dv::kOk);
    }

    plat::xml::Document words;
    ASSERT_EQ(words.loadFile((out / "1305.xml").string(), {}).code, plat::xml::kParsed);
    EXPECT_EQ(words.documentElement().name(), "searchml");
    EXPECT_EQ(words.documentElement().attribute("generator"), "tessaly-docview 1");
    const auto paragraphs = words.documentElement().selectNodes("//doc_content/p");
    ASSERT_EQ(paragraphs.length(), 4u);
    std::uint32_t previousEnd = 0;
    for (std::size_t i = 0; i < paragraphs.length(); ++i) {
        const std::uint32_t offset = std::uint32_t(std::stoul(paragraphs.item(i).attribute("offset")));
        std::uint32_t start = 0, length = 0;
        ASSERT_EQ(dv::lineAt(doc, offset, start, length), dv::kOk);
        EXPECT_EQ(start, offset) << i;
        EXPECT_EQ(start, previousEnd) << i;
        previousEnd = start + length;
    }
    EXPECT_EQ(paragraphs.item(1).text(), "? x <&>");
    std::string second;
    dv::readText(doc, std::uint32_t(std::stoul(paragraphs.item(1).attribute("offset"))), 8, second);
    EXPECT_EQ(second, "? x <&>\n");

    plat::xml::Document pages;
    ASSERT_EQ(pages.loadFile((out / "1183.xml").string(), {}).code, plat::xml::kParsed);
    EXPECT_EQ(pages.documentElement().attribute("generator"), "tessaly-docview 1");
    const auto pageNodes = pages.documentElement().selectNodes("//page");
    ASSERT_EQ(pageNodes.length(), 4u);
    for (std::size_t i = 0; i < pageNodes.length(); ++i) {
        EXPECT_EQ(pageNodes.item(i).attribute("ordinal"), std::to_string(i + 1));
        EXPECT_EQ(pageNodes.item(i).attribute("name"), std::to_string(i + 1));
        EXPECT_EQ(pageNodes.item(i).childNodes().length(), 3u);
    }
    std::uint32_t secondPage = 0, fourthPage = 0, length = 0;
    dv::pageStartOffset(doc, 1, secondPage);
    dv::pageStartOffset(doc, 3, fourthPage);
    dv::textLength(doc, length);
    const auto firstRun = pageNodes.item(0).selectNodes("body/run");
    ASSERT_EQ(firstRun.length(), 1u);
    EXPECT_EQ(firstRun.item(0).attribute("startoffset"), "0");
    EXPECT_EQ(firstRun.item(0).attribute("endoffset"), std::to_string(secondPage - 1));
    EXPECT_EQ(pageNodes.item(2).selectNodes("body/run").length(), 0u);  // the empty third page
    const auto lastRun = pageNodes.item(3).selectNodes("body/run");
    ASSERT_EQ(lastRun.length(), 1u);
    EXPECT_EQ(lastRun.item(0).attribute("startoffset"), std::to_string(fourthPage));
    EXPECT_EQ(lastRun.item(0).attribute("endoffset"), std::to_string(length - 1));
}

// The hanging layout program waits for a child of two minutes, twelve times the bound: a time
// limit of one second that was not kept would be waited out.
TEST_F(Docview, LayoutThatCrashesOrHangsEndsWithACode) {
    const auto dir = testsupport::makeTempDir("programs");
    struct Case {
        const char* script;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"#!/bin/sh\nkill -SEGV $$\n", dv::kInvalidFile},
        {"#!/bin/sh\nsleep 120 &\nwait\n", dv::kTimedOut},
        // Out of its memory: the document is too large to show, and the program says why.
        {"#!/bin/sh\necho 'out of memory: the layout needs more than the 2048 MB of memory it may take' >&2\n"
         "exit 7\n",
         dv::kOutOfMemory},
    };
    int n = 0;
    for (const Case& c : cases) {
        const auto program = dir / ("layout" + std::to_string(n++));
        testsupport::writeFile(program, c.script);
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        dv::Settings settings;
        settings.scratchRoot = scratch.string();
        settings.convertSeconds = 1;
        settings.layoutProgram = program.string();
        ASSERT_TRUE(dv::init(settings));
        dv::Handle doc = 0;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(open("x" + std::to_string(n) + ".txt", "text " + std::to_string(n), doc), c.expected);
        if (c.expected == dv::kOutOfMemory) {
            EXPECT_EQ(dv::errorDetails(),
                      "The document is too large to show: the layout needs more than the 2048 MB "
                      "of memory it may take.");
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    }
}

// The layout program runs under the memory cap its settings give, in every build that can cap
// (all but AddressSanitizer's, asked of the compiler that built this test rather than of the
// process layer): under a cap far below what the program's libraries alone take, a one-line text
// does not lay out; under the default cap it does.
TEST_F(Docview, TheLayoutProgramRunsUnderItsMemoryCap) {
    if (testsupport::kBuiltWithAddressSanitizer)
        GTEST_SKIP() << "no process of an AddressSanitizer build can cap its address space";
    EXPECT_TRUE(plat::proc::canLimitOwnAddressSpace());
    dv::Settings settings;
    settings.scratchRoot = scratch.string();
    settings.convertSeconds = testsupport::kNoTimeLimitSeconds;
    settings.layoutMemoryMegabytes = 16;
    ASSERT_TRUE(dv::init(settings));
    dv::Handle doc = 0;
    EXPECT_EQ(open("capped.txt", "one line under a cap of sixteen megabytes\n", doc), dv::kInvalidFile);
    settings.layoutMemoryMegabytes = dv::Settings().layoutMemoryMegabytes;
    ASSERT_TRUE(dv::init(settings));
    ASSERT_EQ(open("default.txt", "one line under the default cap\n", doc), dv::kOk) << dv::errorDetails();
    dv::closeDocument(doc);
}

// Input that the rich-text layout cannot lay out in time, or at all, as it stands: each gives a
// result or a clear code within the limit, and the viewer's process lives on.
TEST_F(Docview, HostileLayoutInputEndsWithinTheLimit) {
    if (testsupport::kBuiltWithAddressSanitizer)
        GTEST_SKIP() << "the layout program's memory limit cannot apply in this build (AddressSanitizer)";
    auto repeat = [](const std::string& part, int times) {
        std::string out;
        out.reserve(part.size() * std::size_t(times));
        for (int i = 0; i < times; ++i) out += part;
        return out;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"tables5000.html", "<html><body>" + repeat("<table><tr><td>x", 5000) + "</body></html>"},
        {"tables20.html", "<html><body>" + repeat("<table><tr><td>x", 20) + "</body></html>"},
        {"divs.html", "<html><body>" + repeat("<div>", 1000000) + "deep</body></html>"},
        {"word.txt", std::string(10 << 20, 'w')},
        {"feeds.txt", repeat("a\f", 100000)},
        {"paragraph.txt", repeat("word ", 1 << 20)},
    };
    const int seconds = 15;
    dv::Settings settings;
    settings.scratchRoot = scratch.string();
    settings.convertSeconds = seconds;
    ASSERT_TRUE(dv::init(settings));
    for (const Case& c : cases) {
        dv::Handle doc = 0;
        const auto started = std::chrono::steady_clock::now();
        const std::uint32_t result = open(c.name, c.bytes, doc);
        const auto elapsed = std::chrono::steady_clock::now() - started;
        EXPECT_TRUE(result == dv::kOk || result == dv::kTimedOut || result == dv::kInvalidFile)
            << c.name << " " << result;
        // The layout stops at the limit; reading the pages it made (thousands for the long word)
        // comes on top.
        EXPECT_LT(elapsed, std::chrono::seconds(seconds + 60)) << c.name;
        std::printf("%s: %u in %.1f s\n", c.name, result, std::chrono::duration<double>(elapsed).count());
    }
}

TEST_F(Docview, MailShowsHeadersDecodedBodyAndAttachmentNamesOnly) {
    const std::string message =
        "From: =?utf-8?Q?Ren=C3=A9e?= <renee@example.com>\r\n"
        "To: counsel@example.com\r\n"
        "Subject: =?iso-8859-1?B?Q2Fm6SBtZWV0aW5n?=\r\n"
        "Date: Mon, 14 Dec 2026 10:00:00 +0000\r\n"
        "MIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"b1\"\r\n"
        "\r\n"
        "--b1\r\n"
        "Content-Type: text/plain; charset=utf-8\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "\r\n"
        "The caf=C3=A9 deposition starts at ten and this line is soft=\r\n"
        "ly broken.\r\n"
        "--b1\r\n"
        "Content-Type: application/octet-stream; name=\"exhibit.bin\"\r\n"
        "Content-Disposition: attachment; filename=\"exhibit.bin\"\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "\r\n"
        "U0VDUkVUIENPTlRFTlQ=\r\n"
        "--b1--\r\n";
    dv::Handle doc = 0;
    ASSERT_EQ(open("message.eml", message, doc), dv::kOk) << dv::errorDetails();
    dv::FileInfo info;
    dv::fileInfo(doc, info);
    EXPECT_EQ(info.fileId, 1160u);
    std::uint32_t length = 0;
    dv::textLength(doc, length);
    const std::string all = text(doc, 0, length);
    for (const char* expected : {"From: Ren\xE9"
                                 "e",
                                 "Subject: Caf\xE9 meeting", "caf\xE9 deposition", "softly broken.",
                                 "exhibit.bin", "counsel@example.com"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
    EXPECT_EQ(all.find("SECRET"), std::string::npos);
}

TEST_F(Docview, ADocumentIsConvertedOncePerContent) {
    dv::Handle first = 0, second = 0;
    ASSERT_EQ(open("once.txt", "converted once\n", first), dv::kOk);
    // With no layout program left, only the kept conversion can answer.
    dv::Settings settings;
    settings.scratchRoot = scratch.string();
    settings.layoutProgram = (scratch / "no-such-program").string();
    ASSERT_TRUE(dv::init(settings));
    ASSERT_EQ(open("again.txt", "converted once\n", second), dv::kOk);
    EXPECT_NE(first, second);
    EXPECT_EQ(text(second, 0, 9), "converted");
    dv::Handle other = 0;
    EXPECT_EQ(open("other.txt", "another text\n", other), dv::kModuleMissing);
}

TEST_F(Docview, AnImageIsOnePageAtItsOwnSize) {
    QImage image(192, 96, QImage::Format_RGB32);
    image.fill(Qt::black);
    image.setDotsPerMeterX(3780);  // 96 dpi
    image.setDotsPerMeterY(3780);
    const auto path = testsupport::makeTempDir("images") / "picture.png";
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
    dv::Handle doc = 0;
    ASSERT_EQ(dv::openDocument(path.string(), doc), dv::kOk) << dv::errorDetails();
    dv::FileInfo info;
    dv::fileInfo(doc, info);
    EXPECT_EQ(info.fileId, 5000u);
    int w = 0, h = 0;
    EXPECT_EQ(dv::pageSizeTwips(doc, 0, w, h), dv::kAtLastPage);
    EXPECT_NEAR(w, 2880, 20);  // 2 inches
    EXPECT_NEAR(h, 1440, 20);
    std::vector<std::uint8_t> pixels(192 * 96 * 3, 0x55);
    ASSERT_EQ(dv::renderPage(doc, 0, 96, 192, 96, pixels.data(), 192 * 3), dv::kAtLastPage);
    EXPECT_LT(pixels[(48 * 192 + 96) * 3], 40);
}

namespace {

// The lines of a document's word export, the text the bundle's index is made from (written into
// `folder`), each with a line break.
std::string exportedLines(dv::Handle doc, const std::filesystem::path& folder) {
    const std::string path = (folder / "words.xml").string();
    dv::Handle job = 0;
    EXPECT_EQ(dv::openExport(doc, dv::kExportSearchText, path, job), dv::kOk);
    EXPECT_EQ(dv::runExport(job), dv::kOk);
    dv::closeExport(job);
    plat::xml::Document exported;
    EXPECT_EQ(exported.loadFile(path, {}).code, plat::xml::kParsed);
    std::string lines;
    const auto paragraphs = exported.documentElement().selectNodes("//doc_content/p");
    for (std::size_t i = 0; i < paragraphs.length(); ++i) lines += paragraphs.item(i).text() + "\n";
    return lines;
}

}  // namespace

// DejaVu Serif draws "ff", "fi", "fl", "ffi" and "ffl" as single ligature glyphs, which the text
// layer gives as U+FB00-U+FB04: the text stream, the word boxes, the copy and the word-offset
// export hold the letters instead.
TEST_F(Docview, LigaturesAreReadAsTheirLetters) {
    dv::Handle doc = 0;
    ASSERT_EQ(open("ligatures.html",
                   "<html><body><p style=\"font-family: 'DejaVu Serif'; font-size: 14pt\">"
                   "office affair fifty flat baffle</p></body></html>",
                   doc),
              dv::kOk)
        << dv::errorDetails();
    std::uint32_t length = 0;
    ASSERT_EQ(dv::textLength(doc, length), dv::kOk);
    EXPECT_EQ(text(doc, 0, length), "office affair fifty flat baffle\n");

    std::vector<dv::WordRect> words;
    ASSERT_EQ(dv::pageWords(doc, 0, words), dv::kOk);
    const std::vector<std::string> expected = {"office", "affair", "fifty", "flat", "baffle"};
    ASSERT_EQ(words.size(), expected.size());
    double right = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(text(doc, words[i].start, words[i].length), expected[i]) << i;
        EXPECT_GT(words[i].left, right) << i;  // boxes in reading order, apart
        right = words[i].right;
    }

    EXPECT_EQ(exportedLines(doc, testsupport::makeTempDir("ligature-export")),
              "office affair fifty flat baffle\n");
}

namespace {

void ensureGuiApplication() {
    if (QGuiApplication::instance() == nullptr) {  // fonts and painters need the application
        static int argc = 1;
        static char name[] = "plat_docview_tests";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
}

using testsupport::threadCpuSeconds;

// Pages painted as printing paints them, each by `paint` onto a Letter page of a PDF at `dpi`
// within a half-inch margin (the page scaled down to fit): the PDF.
QByteArray printedPages(int pages, int dpi,
                        const std::function<void(int page, QPainter&, const QRect& within)>& paint) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        pdftest::setLetterPage(writer, dpi);
        QPainter painter(&writer);
        const QRect within = painter.viewport().adjusted(dpi / 2, dpi / 2, -dpi / 2, -dpi / 2);
        for (int page = 0; page < pages; ++page) {
            if (page > 0) writer.newPage();
            paint(page, painter, within);
        }
    }
    return buffer.data();
}

// The document's pages painted as printing paints them, at a printer's resolution.
QByteArray paintedAsPrinted(dv::Handle doc, int pages) {
    return printedPages(pages, 1200, [doc](int page, QPainter& painter, const QRect& within) {
        const std::uint32_t code =
            dv::paintPage(doc, page, painter, within.left(), within.top(), within.width(), within.height());
        EXPECT_TRUE(code == dv::kOk || code == dv::kAtLastPage) << code;
    });
}

// A recording's pages played as printing plays them, at 600 dpi.
QByteArray recordingAsPrinted(const dv::RecordedPages& recorded) {
    return printedPages(
        recorded.pageCount(), 600, [&recorded](int page, QPainter& painter, const QRect& within) {
            EXPECT_TRUE(
                recorded.paint(page, painter, within.left(), within.top(), within.width(), within.height()));
        });
}

// The printed pages hold the words the document's pages hold, where they stand on them (the page
// scaled into the printed page's margin as paintedAsPrinted draws it). A word's top is where its
// font's ascent puts it, which PDF writers may give a font differently: `topTolerance` (points).
void expectLaidOutWords(dv::Handle doc, const plat::pdf::Document& printed, double topTolerance = 1.0) {
    double width = 0, height = 0;
    ASSERT_EQ(dv::pageSizePoints(doc, 0, width, height), dv::kOk);
    const double scaleX = (8.5 * 72 - 72) / width, scaleY = (11 * 72 - 72) / height;
    for (int page = 0; page < printed.pageCount(); ++page) {
        std::vector<dv::WordRect> laidOut;
        ASSERT_EQ(dv::pageWords(doc, page, laidOut), dv::kOk);
        const std::vector<plat::pdf::Word> words = printed.words(page);
        ASSERT_EQ(words.size(), laidOut.size()) << "page " << page;
        for (std::size_t i = 0; i < words.size(); ++i) {
            EXPECT_NEAR(words[i].left, 36 + laidOut[i].left * scaleX, 1.0)
                << "page " << page << ", word " << i;
            EXPECT_NEAR(words[i].right, 36 + laidOut[i].right * scaleX, 1.0)
                << "page " << page << ", word " << i;
            EXPECT_NEAR(words[i].top, 36 + laidOut[i].top * scaleY, topTolerance)
                << "page " << page << ", word " << i;
        }
    }
}

}  // namespace

// Printing draws a plain text's pages as their lines in their font: what a painter gets is what
// the laid-out page shows (ink in the same places), and a PDF painted so holds the letters as
// text, a few kilobytes a page (a page played through a painter from its PDF gives each glyph
// as an outline: megabytes a page, minutes for a long file).
TEST_F(Docview, PlainTextIsPaintedAsItsLaidOutPageShowsIt) {
    ensureGuiApplication();
    // Tabs, a long line that wraps at its blanks, a word longer than a line, a form feed; UTF-8
    // with accented letters, Greek, a dash and curly quotes.
    const std::string wrapped = [] {
        std::string line;
        while (line.size() < 300) line += "the witness answered ";
        return line;
    }();
    const std::string unbroken(200, 'w');
    const std::string bytes =
        "Q.\tMr. O\xE2\x80\x99"
        "Brien, caf\xC3\xA9 na\xC3\xAFve \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 "
        "\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x94 end\n\n" +
        wrapped + "\n" + unbroken + "\fsecond\tpage\n";
    dv::Handle doc = 0;
    ASSERT_EQ(open("printed.txt", bytes, doc), dv::kOk) << dv::errorDetails();
    int pages = 0;
    ASSERT_EQ(dv::pageCount(doc, pages), dv::kOk);
    ASSERT_EQ(pages, 2);

    // 96 dpi: the page rendered for the screen and the page painted, compared in cells of 4 x 4
    // pixels that hold ink (a pixel darker than half).
    constexpr int kWidth = 816, kHeight = 1056, kCell = 4;
    for (int page = 0; page < pages; ++page) {
        std::vector<std::uint8_t> shown(std::size_t(kWidth) * kHeight * 3, 0xFF);
        ASSERT_EQ(dv::renderPage(doc, page, 96, kWidth, kHeight, shown.data(), kWidth * 3) & ~dv::kAtLastPage,
                  dv::kOk & ~dv::kAtLastPage);
        QImage painted(kWidth, kHeight, QImage::Format_RGB32);
        painted.setDotsPerMeterX(3780);  // 96 dpi
        painted.setDotsPerMeterY(3780);
        painted.fill(Qt::white);
        {
            QPainter painter(&painted);
            const std::uint32_t code = dv::paintPage(doc, page, painter, 0, 0, kWidth, kHeight);
            EXPECT_TRUE(code == dv::kOk || code == dv::kAtLastPage) << code;
        }
        std::vector<bool> shownInk((kWidth / kCell) * (kHeight / kCell)), paintedInk(shownInk.size());
        for (int y = 0; y < kHeight / kCell * kCell; ++y)
            for (int x = 0; x < kWidth / kCell * kCell; ++x) {
                const std::size_t cell = std::size_t(y / kCell) * (kWidth / kCell) + std::size_t(x / kCell);
                if (shown[(std::size_t(y) * kWidth + std::size_t(x)) * 3 + 1] < 128) shownInk[cell] = true;
                if (qGreen(painted.pixel(x, y)) < 128) paintedInk[cell] = true;
            }
        // A cell with ink in one and none around it in the other differs: anti-aliasing may
        // move an edge by a pixel.
        const int columns = kWidth / kCell, rows = kHeight / kCell;
        auto near = [&](const std::vector<bool>& ink, int column, int row) {
            for (int r = std::max(0, row - 1); r <= std::min(rows - 1, row + 1); ++r)
                for (int c = std::max(0, column - 1); c <= std::min(columns - 1, column + 1); ++c)
                    if (ink[std::size_t(r) * columns + std::size_t(c)]) return true;
            return false;
        };
        int inked = 0, differing = 0;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const std::size_t i = std::size_t(row) * columns + std::size_t(column);
                inked += shownInk[i];
                differing += (shownInk[i] && !near(paintedInk, column, row)) ||
                             (paintedInk[i] && !near(shownInk, column, row));
            }
        EXPECT_GT(inked, 20) << "page " << page;
        EXPECT_EQ(differing, 0) << "page " << page << ": the painted page is not the page shown";
    }

    // Painted into a PDF at a printer's resolution: the same words, in the same places, as text.
    const QByteArray printed = paintedAsPrinted(doc, pages);
    EXPECT_LT(printed.size(), 32 << 10) << "the letters were not kept as text";
    auto pdf = plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(printed.data()),
                                         std::size_t(printed.size()));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->pageCount(), pages);
    expectLaidOutWords(doc, *pdf);
    const std::vector<plat::pdf::Word> first = pdf->words(0);
    const std::vector<std::u16string> expected = {u"Q.",
                                                  u"Mr.",
                                                  u"O\u2019Brien,",
                                                  u"caf\u00E9",
                                                  u"na\u00EFve",
                                                  u"\u03A9\u03BC\u03AD\u03B3\u03B1",
                                                  u"\u201Cquoted\u201D",
                                                  u"\u2014",
                                                  u"end"};
    ASSERT_GE(first.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(first[i].text == expected[i]) << i;
    EXPECT_TRUE(pdf->words(1).front().text == u"second");
}

// Printing draws an HTML document's pages as the layout drew them, from its recording: the words
// in the places the laid-out pages show them, as text in their fonts (a few kilobytes a page;
// played from the laid-out PDF every glyph was an outline, half a megabyte a page), in other
// fonts, in bold, in a table and on the second page alike.
TEST_F(Docview, HtmlIsPaintedAsItsLaidOutPagesShowIt) {
    ensureGuiApplication();
    std::string html =
        "<html><body><h1>Statement of the office</h1>"
        "<p>The <b>affidavit</b> of <i>fifty</i> <span style=\"font-family: serif\">flat offers</span> and "
        "<span style=\"font-family: monospace\">baffled effluent</span>.</p>"
        "<table "
        "border=\"1\"><tr><td>difficult</td><td>fjord</td></tr><tr><td>official</td><td>reflex</td></tr>"
        "</table><p style=\"background-color: #ffffcc\">A paragraph on a coloured ground.</p>";
    for (int i = 0; i < 80; ++i)
        html += "<p>Line " + std::to_string(i) + " of the office staff's affairs.</p>";
    html += "</body></html>";
    dv::Handle doc = 0;
    ASSERT_EQ(open("statement.html", html, doc), dv::kOk) << dv::errorDetails();
    int pages = 0;
    ASSERT_EQ(dv::pageCount(doc, pages), dv::kOk);
    ASSERT_GE(pages, 2);

    const QByteArray printed = paintedAsPrinted(doc, pages);
    EXPECT_LT(printed.size(), pages * (64 << 10)) << "the letters were not printed as text";
    auto pdf = plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(printed.data()),
                                         std::size_t(printed.size()));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->pageCount(), pages);
    expectLaidOutWords(doc, *pdf);
    // The words of the page as typed, in every font and style.
    std::u16string first;
    for (const plat::pdf::Word& word : pdf->words(0)) first += word.text + u" ";
    for (const std::u16string expected : {u"office", u"affidavit", u"fifty", u"flat", u"offers", u"baffled",
                                          u"effluent", u"difficult", u"fjord", u"official", u"reflex"})
        EXPECT_NE(first.find(u" " + expected), std::u16string::npos)
            << std::string(expected.begin(), expected.end());
    EXPECT_EQ(printed.count("/Subtype /Image"), 0) << "a page was printed as a picture";
}

// Printing draws an office document's pages as its converted PDF shows them with the letters of
// its text in the installed fonts the PDF names: the words where the laid-out pages show them, as
// text of embedded fonts, a few kilobytes a page (played from the PDF every glyph was an
// outline, a hundred times the bytes), in every font, in bold and colour, in a table and on the
// second page; a ligature the converter drew is printed as its letters.
TEST_F(Docview, AnOfficeDocumentIsPaintedWithItsTextInItsFonts) {
    ensureGuiApplication();
    std::string rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Liberation Serif;}{\\f1\\fswiss DejaVu Sans;}"
        "{\\f2\\fmodern Liberation Mono;}}{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs24 "
        "{\\b Statement of the office}\\par The {\\b affidavit} of {\\i fifty} {\\f1 flat offers} and "
        "{\\f2 baffled effluent} in {\\cf1 red}.\\par"
        "\\trowd\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx3000"
        "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx6000 "
        "\\intbl difficult\\cell fjord\\cell\\row\\pard ";
    for (int i = 0; i < 70; ++i) rtf += "Line " + std::to_string(i) + " of the office staff's affairs.\\par ";
    rtf += "}";
    dv::Handle doc = 0;
    ASSERT_EQ(open("statement.rtf", rtf, doc), dv::kOk) << dv::errorDetails();
    int pages = 0;
    ASSERT_EQ(dv::pageCount(doc, pages), dv::kOk);
    ASSERT_GE(pages, 2);

    const QByteArray printed = paintedAsPrinted(doc, pages);
    EXPECT_LT(printed.size(), pages * (64 << 10)) << "the letters were not printed as text";
    EXPECT_GE(printed.count("/FontFile2"), 3) << "the fonts are not embedded";
    EXPECT_EQ(printed.count("/Subtype /Image"), 0) << "a page was printed as a picture";
    auto pdf = plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(printed.data()),
                                         std::size_t(printed.size()));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->pageCount(), pages);
    expectLaidOutWords(doc, *pdf, 2.0);
    std::u16string first;
    for (const plat::pdf::Word& word : pdf->words(0)) first += word.text + u" ";
    for (const std::u16string expected : {u"office", u"affidavit", u"fifty", u"flat", u"offers", u"baffled",
                                          u"effluent", u"red.", u"difficult", u"fjord"})
        EXPECT_NE(first.find(u" " + expected), std::u16string::npos)
            << std::string(expected.begin(), expected.end());
    EXPECT_EQ(first.find_first_of(u"\uFB00\uFB01\uFB02\uFB03\uFB04"), std::u16string::npos);
    EXPECT_TRUE(pdf->words(1).front().text == u"Line") << "the second page has no text";
}

namespace {

// The words of a text, each with how often it stands in it.
std::map<std::string, int> wordCounts(const std::string& text) {
    std::map<std::string, int> counts;
    std::istringstream in(text);
    for (std::string word; in >> word;) ++counts[word];
    return counts;
}

// How the words of `found` differ from those of `expected`: the first few missing (a word as
// often as it is missing) and the first few more than expected; empty when they are the same.
std::string differingWords(const std::map<std::string, int>& expected,
                           const std::map<std::string, int>& found) {
    const auto lacking = [](const std::map<std::string, int>& from, const std::map<std::string, int>& in) {
        std::string words;
        int count = 0;
        for (const auto& [word, times] : from) {
            const auto it = in.find(word);
            const int shortBy = times - (it == in.end() ? 0 : it->second);
            if (shortBy <= 0) continue;
            count += shortBy;
            if (words.size() < 200) words += " " + word;
        }
        return count == 0 ? std::string() : std::to_string(count) + ":" + words;
    };
    const std::string missing = lacking(expected, found), extra = lacking(found, expected);
    return (missing.empty() ? "" : "missing " + missing + "; ") + (extra.empty() ? "" : "more " + extra);
}

// The words of HTML markup as its text holds them (no character references).
std::string markupWords(const std::string& html) {
    std::string words;
    for (std::size_t at = 0; at < html.size();) {
        const std::size_t open = html.find('<', at);
        words += html.substr(at, open - at) + " ";
        if (open == std::string::npos) break;
        at = html.find('>', open) + 1;
    }
    return words;
}

// A document's words read every way a person meets them: the text stream the view searches, the
// word export the bundle's index is made from (into `folder`), and its pages printed; the document
// stays open (0 when it cannot be opened).
struct WordsRead {
    dv::Handle doc = 0;
    int pages = 0;
    std::string stream, exported, printed;
    QByteArray printedPdf;
};

WordsRead readEveryWay(const std::filesystem::path& path, const std::filesystem::path& folder) {
    WordsRead read;
    EXPECT_EQ(dv::openDocument(path.string(), read.doc), dv::kOk) << dv::errorDetails();
    EXPECT_EQ(dv::pageCount(read.doc, read.pages), dv::kOk);
    const dv::Handle doc = read.doc;
    const int pages = read.pages;
    if (!doc) return read;
    std::uint32_t length = 0;
    EXPECT_EQ(dv::textLength(doc, length), dv::kOk);
    EXPECT_EQ(dv::readText(doc, 0, length, read.stream), dv::kOk);

    read.exported = exportedLines(doc, folder);

    read.printedPdf = paintedAsPrinted(doc, pages);
    const QByteArray& printed = read.printedPdf;
    auto pdf = plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(printed.data()),
                                         std::size_t(printed.size()));
    EXPECT_TRUE(pdf);
    if (!pdf) return read;
    EXPECT_EQ(pdf->pageCount(), pages);
    for (int page = 0; page < pdf->pageCount(); ++page)
        for (const plat::pdf::Word& word : pdf->words(page))
            read.printed += QString::fromStdU16String(word.text).toStdString() + " ";
    return read;
}

// The words of the text stream, the word export and (with `printed`) the print are `expected`.
void expectWordsEveryWay(const std::map<std::string, int>& expected, const WordsRead& read,
                         bool printed = true) {
    EXPECT_EQ(differingWords(expected, wordCounts(read.stream)), "") << "the text stream";
    EXPECT_EQ(differingWords(expected, wordCounts(read.exported)), "") << "the word export";
    if (printed) {
        EXPECT_EQ(differingWords(expected, wordCounts(read.printed)), "") << "the print";
    }
}

}  // namespace

// One paragraph of a million words (5 MB) needs more than 256 MB to lay out: the layout program
// ends with its code for that, and the document is too large to show. Qt's text layout, its memory
// refused, gave the paragraph no lines, and the program reported one empty page as laid out. A
// paragraph of 150,000 words lays out under the same cap with every word whole in the text stream:
// the long text is broken into runs between its words, never within one.
TEST_F(Docview, AParagraphBeyondTheLayoutsMemoryCapIsOutOfMemoryNeverAnEmptyPage) {
    if (testsupport::kBuiltWithAddressSanitizer)
        GTEST_SKIP() << "no process of an AddressSanitizer build can cap its address space";
    dv::Settings settings;
    settings.scratchRoot = scratch.string();
    settings.convertSeconds = testsupport::kNoTimeLimitSeconds;
    settings.layoutMemoryMegabytes = 256;
    ASSERT_TRUE(dv::init(settings));
    const auto paragraph = [](int words, const std::function<std::string(int)>& word) {
        std::string html = "<html><body><p>";
        for (int i = 0; i < words; ++i) html += word(i) + " ";
        return html + "</p></body></html>";
    };
    dv::Handle doc = 0;
    const std::string million = paragraph(1000000, [](int i) {
        const char letters[] = {char('a' + i % 10), char('a' + i / 10 % 10), char('a' + i / 100 % 10),
                                char('a' + i / 1000 % 10), 0};
        return std::string(letters);
    });
    EXPECT_EQ(open("million.html", million, doc), dv::kOutOfMemory);
    EXPECT_EQ(
        dv::errorDetails(),
        "The document is too large to show: the layout needs more than the 256 MB of memory it may take.");

    const std::string fits = paragraph(150000, [](int i) { return "word" + std::to_string(i); });
    ASSERT_EQ(open("fits.html", fits, doc), dv::kOk) << dv::errorDetails();
    int pages = 0;
    ASSERT_EQ(dv::pageCount(doc, pages), dv::kOk);
    EXPECT_GT(pages, 300);
    std::uint32_t length = 0;
    ASSERT_EQ(dv::textLength(doc, length), dv::kOk);
    const std::map<std::string, int> read = wordCounts(text(doc, 0, length));
    EXPECT_EQ(read.size(), 150000u);
    EXPECT_EQ(differingWords(wordCounts(markupWords(fits)), read), "");
    dv::closeDocument(doc);
}

// HTML exhibits with tables (mail saved as HTML is mostly tables) keep every word: laid out, in
// the text stream the view searches, in the word export the bundle's index is made from, and
// printed. Their tables' cells are given padding so that cells never read as one word; made
// after the first pages were laid out, that change left every block after the table unlaid: the
// pages counted, shown and printed stopped after the table.
TEST_F(Docview, HtmlTablesKeepEveryWordThroughLayoutExportAndPrint) {
    ensureGuiApplication();
    const auto folder = testsupport::makeTempDir("tables");
    {
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(QColor(40, 90, 160));
        ASSERT_TRUE(picture.save(QString::fromStdString((folder / "photo.png").string())));
    }
    // Paragraphs of 30 words each, every word of the document different.
    int next = 0;
    const auto paragraphs = [&next](int count) {
        std::string html;
        for (int p = 0; p < count; ++p) {
            html += "<p>";
            for (int w = 0; w < 30; ++w) html += "word" + std::to_string(next++) + " ";
            html += "</p>";
        }
        return html;
    };
    const auto cells = [&next](const std::string& open, int rows) {
        std::string html = open;
        for (int r = 0; r < rows; ++r) {
            html += "<tr>";
            for (int c = 0; c < 2; ++c) html += "<td>cell" + std::to_string(next++) + "</td>";
            html += "</tr>";
        }
        return html + "</table>";
    };
    struct Case {
        const char* name;
        std::string body;
    };
    std::vector<Case> cases;
    cases.push_back({"plain", paragraphs(30) + cells("<table>", 1) + paragraphs(3)});
    cases.push_back({"border", paragraphs(30) + cells("<table border=\"1\">", 1) + paragraphs(3)});
    cases.push_back({"no padding", paragraphs(40) + cells("<table cellpadding=\"0\" cellspacing=\"0\">", 2) +
                                       paragraphs(40)});
    {
        std::string nested = paragraphs(25) + "<table><tr><td>outer" + std::to_string(next++) + " ";
        nested += cells("<table>", 2) + "</td><td>beside" + std::to_string(next++) + "</td></tr></table>";
        cases.push_back({"nested", nested + paragraphs(25)});
    }
    cases.push_back({"across a page end", paragraphs(20) + cells("<table>", 80) + paragraphs(20)});
    {
        std::string pictures;
        for (int i = 0; i < 6; ++i) pictures += paragraphs(8) + "<p><img src=\"photo.png\"></p>";
        cases.push_back({"with pictures", pictures + cells("<table>", 1) + paragraphs(12)});
    }
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::map<std::string, int> expected = wordCounts(markupWords(c.body));
        const auto path = folder / ("exhibit" + std::to_string(n++) + ".html");
        testsupport::writeFile(path, "<html><body>" + c.body + "</body></html>");
        const WordsRead read = readEveryWay(path, folder);
        ASSERT_NE(read.doc, 0u);
        EXPECT_GE(read.pages, 2);
        expectWordsEveryWay(expected, read);
        dv::closeDocument(read.doc);
    }
}

// Recording the pages' drawing for printing costs each page the same whatever pages come before
// it, as laying them out does: a document of 1,516 pages laid out with its recording takes about
// what it takes without (1.0 to 1.5 times here, at loads of 11 to 21 on 8 cores). A pass over
// every block of the document for each page recorded made the recording's cost the square of the
// pages: 11.7 to 15.7 times the layout alone. The bound of 4.5 lies about three times away from
// both. Both costs are the same document's, measured in this process, so the machine's speed,
// caches and load weigh on both alike (a ratio of two documents' costs moves with them: for eight
// times the pages, 2.6 to 5 times here, 8 on another machine); each is the least of two runs,
// which load only lengthens. Not under AddressSanitizer: its allocator weighs on the recording,
// which allocates more, unlike on the layout alone, and a document large enough to show the square
// (at a tenth of these pages its share lies within the ratio's spread) takes minutes to lay out
// five times there.
TEST_F(Docview, HtmlLayoutCostGrowsWithItsPagesNotTheirSquare) {
    if (testsupport::kBuiltWithAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's cost differs between the layout and its recording";
    ensureGuiApplication();
    const auto folder = testsupport::makeTempDir("linear");
    // About 33 paragraphs a page.
    const auto html = [](int paragraphs) {
        std::string html = "<html><body>";
        for (int i = 0; i < paragraphs; ++i)
            html += "<p>Line " + std::to_string(i) + " of the office staff's affairs.</p>";
        return html + "</body></html>";
    };
    const std::string pdf = (folder / "laid.pdf").string(), recording = (folder / "pages.rec").string();
    const auto layout = [&](const std::string& document, const std::string& recordingPath) {
        std::vector<dv::Anchor> anchors;
        const double started = threadCpuSeconds();
        EXPECT_TRUE(dv::layoutHtml(document, folder.string(), pdf, anchors, nullptr, recordingPath));
        return threadCpuSeconds() - started;
    };
    layout(html(300), recording);  // fonts and the first allocations, not counted
    const std::string document = html(50000);
    double alone = 1e9, recorded = 1e9;
    for (int run = 0; run < 2; ++run) {
        alone = std::min(alone, layout(document, ""));
        recorded = std::min(recorded, layout(document, recording));
    }
    dv::RecordedPages pages;
    ASSERT_TRUE(pages.read(testsupport::readFile(recording)));
    std::printf("%d pages: laid out %.2f s, with their recording %.2f s of CPU\n", pages.pageCount(), alone,
                recorded);
    EXPECT_GE(pages.pageCount(), 1500);
    EXPECT_LT(recorded, 4.5 * alone) << pages.pageCount() << " pages laid out in " << alone
                                     << " s, with their recording in " << recorded << " s";
}

// A paragraph running across hundreds of pages costs the layout program about what its words cost
// it in paragraphs of a hundred: 200,000 words in one paragraph and in 2,000, each laid out with
// its recording (which draws every page twice), 1.5 to 2.5 times here (the one paragraph's glyphs
// are one array that grows). Drawing a page of the long paragraph made its scripts anew from its
// whole text and dropped them afterwards, a cost that grew with the square of its length: 18
// times here (150,000 words: 10 times). The bound of 6 lies between, more than twice from each.
// The program's CPU is a child's of this process, each document's the least of two runs (the
// second of other content, a comment added, as a document is laid out once per content). The
// view's time limit is the fixture's, out of the way: on a loaded machine the layout's time on the
// clock grew past the minute it had, its CPU did not.
TEST_F(Docview, ALongParagraphCostsWhatItsWordsCostInShortOnes) {
    if (testsupport::kBuiltWithAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's cost differs between the two documents";
    const auto html = [](int words, int perParagraph, int run) {
        std::string html = "<html><body><!-- run " + std::to_string(run) + " --><p>";
        for (int i = 0; i < words; ++i)
            html += "word" + std::to_string(i) + (i % perParagraph == perParagraph - 1 ? "</p><p>" : " ");
        return html + "</p></body></html>";
    };
    using testsupport::childrenCpuSeconds;
    int pages = 0;
    const auto layoutCost = [&](const std::string& name, const std::string& document) {
        const double started = childrenCpuSeconds();
        dv::Handle doc = 0;
        EXPECT_EQ(open(name, document, doc), dv::kOk) << dv::errorDetails();
        const double cost = childrenCpuSeconds() - started;
        dv::pageCount(doc, pages);
        dv::closeDocument(doc);
        return cost;
    };
    constexpr int kWords = 200000;
    double one = 1e9, many = 1e9;
    for (int run = 0; run < 2; ++run) {
        one = std::min(one, layoutCost("one.html", html(kWords, kWords, run)));
        many = std::min(many, layoutCost("many.html", html(kWords, 100, run)));
    }
    std::printf("%d pages: one paragraph %.2f s, paragraphs of 100 words %.2f s of the layout's CPU\n", pages,
                one, many);
    EXPECT_GE(pages, 300);
    EXPECT_LT(one, 6 * many);
}

// Elements under one background picture cost the layout about what their text costs, and the
// picture is stored once: in the recording printing plays, as in the laid-out PDF, and in the
// print made from it. Recorded as a painting of Qt, the picture was stored again for every
// element it fills (1,000 cells 15 s against 0.24 s; 5 MB recorded, a picture per cell printed).
TEST_F(Docview, APictureUnderManyElementsIsRecordedAndPrintedOnce) {
    ensureGuiApplication();
    const auto folder = testsupport::makeTempDir("shared");
    {
        QImage noise(16, 16, QImage::Format_RGB32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                noise.setPixel(x, y, qRgb((x * 73 + y * 151) % 256, (x * y * 37) % 256, 90));
        ASSERT_TRUE(noise.save(QString::fromStdString((folder / "noise.png").string())));
    }
    struct Laid {
        double cpu = 0;
        std::string recording;
    };
    // 1,000 cells, each with the attributes given.
    const auto layout = [&](const std::string& attributes) {
        std::string html = "<html><body><table>";
        for (int row = 0; row < 100; ++row) {
            html += "<tr>";
            for (int column = 0; column < 10; ++column) html += "<td" + attributes + ">Cell</td>";
            html += "</tr>";
        }
        html += "</table></body></html>";
        std::vector<dv::Anchor> anchors;
        const std::string pdf = (folder / "laid.pdf").string(), recording = (folder / "pages.rec").string();
        const double started = threadCpuSeconds();
        EXPECT_TRUE(dv::layoutHtml(html, folder.string(), pdf, anchors, nullptr, recording));
        return Laid{threadCpuSeconds() - started, testsupport::readFile(recording)};
    };
    layout("");  // fonts and the first allocations, not counted
    const Laid text = layout("");
    const Laid pictured = layout(" background=\"noise.png\"");
    std::printf("text %.2f s, %zu bytes; under a picture %.2f s, %zu bytes\n", text.cpu,
                text.recording.size(), pictured.cpu, pictured.recording.size());
    EXPECT_LT(pictured.cpu, 4 * text.cpu + 0.05);
    // A tile of the picture (512 x 512) and a few hundred bytes a cell for the painter's brush.
    EXPECT_LT(pictured.recording.size(), text.recording.size() + (1 << 20));

    dv::RecordedPages pages;
    ASSERT_TRUE(pages.read(pictured.recording));
    ASSERT_GE(pages.pageCount(), 2);
    const QByteArray printed = recordingAsPrinted(pages);
    EXPECT_EQ(printed.count("/Subtype /Image"), 1) << printed.size() << " bytes printed";
}

// The pixels of a PDF's pictures together (what it stores of them), and how many it holds.
double pdfImagePixels(const std::string& pdf, std::size_t* images = nullptr) {
    double pixels = 0;
    std::size_t count = 0;
    for (std::size_t at = pdf.find("/Subtype /Image"); at != std::string::npos;
         at = pdf.find("/Subtype /Image", at + 1)) {
        const std::size_t start = pdf.rfind("<<", at), end = pdf.find(">>", at);
        const std::string dictionary = pdf.substr(start, end - start);
        const std::size_t width = dictionary.find("/Width "), height = dictionary.find("/Height ");
        if (width == std::string::npos || height == std::string::npos) continue;
        pixels += std::atof(dictionary.c_str() + width + 7) * std::atof(dictionary.c_str() + height + 8);
        ++count;
    }
    if (images) *images = count;
    return pixels;
}

// A large picture that fills an area through the tiling device shows there what the painter shows
// filling the area with it, pixel for pixel: repeated from the brush's origin through the brush's
// transform, under the painter's transform and clip, in rectangles, paths, polygons and the picture
// repeated alike; shrunk so far that its tiles would be thousands, it is left to the painter as
// its pattern. Drawn into a PDF, each tile is one picture however many areas show it, and no area
// is a pattern of the whole picture.
TEST_F(Docview, ALargePictureIsFilledInTilesAsThePainterFillsIt) {
    ensureGuiApplication();
    // Every pixel of its own colour, so that a tile out of its place shows.
    QImage picture(1500, 1100, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x & 255, y & 255, (x >> 8) * 40 + (y >> 8)));
    const QPixmap pixmap = QPixmap::fromImage(picture);
    const QBrush brush(pixmap);
    QBrush moved(brush), shrunk(brush);
    moved.setTransform(QTransform::fromTranslate(-600, 250));
    shrunk.setTransform(QTransform::fromScale(0.01, 0.01));
    const struct {
        const char* name;
        std::function<void(QPainter&)> paint;
        bool tiled = true;
    } cases[] = {
        {"a rectangle from an origin",
         [&](QPainter& p) {
             p.setBrushOrigin(37, -11);
             p.fillRect(QRectF(20, 30, 700, 400), brush);
         }},
        {"repeated past the picture's edges",
         [&](QPainter& p) {
             p.setBrushOrigin(-1400, -1000);
             p.fillRect(QRectF(0, 0, 1000, 800), brush);
         }},
        {"translated and clipped",
         [&](QPainter& p) {
             p.translate(13, -250);
             p.setClipRect(QRectF(100, 300, 500, 400));
             p.setBrushOrigin(5, 7);
             p.fillRect(QRectF(0, 250, 900, 900), brush);
         }},
        {"a polygon, then an ellipse with a pen",
         [&](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(brush);
             p.drawPolygon(QPolygonF({QPointF(10, 10), QPointF(900, 100), QPointF(300, 700)}));
             p.setPen(QPen(Qt::blue, 6));
             p.setBrushOrigin(-300, 0);
             p.drawEllipse(QRectF(400, 200, 500, 500));
         }},
        {"a brush moved by its transform", [&](QPainter& p) { p.fillRect(QRectF(50, 50, 900, 700), moved); }},
        {"the picture repeated",
         [&](QPainter& p) { p.drawTiledPixmap(QRectF(10, 20, 900, 700), pixmap, QPointF(1200, 900)); }},
        {"shrunk to a hundredth", [&](QPainter& p) { p.fillRect(QRectF(0, 0, 1000, 800), shrunk); }, false},
    };
    for (const auto& c : cases) {
        QImage direct(1000, 800, QImage::Format_RGB32), tiled(1000, 800, QImage::Format_RGB32);
        direct.fill(Qt::white);
        tiled.fill(Qt::white);
        {
            QPainter painter(&direct);
            c.paint(painter);
        }
        dv::PictureTiles tiles;
        {
            QPainter target(&tiled);
            dv::TilingDevice device(target, tiles);
            QPainter painter(&device);
            c.paint(painter);
        }
        EXPECT_EQ(tiles.tileCount() > 0, c.tiled) << c.name;
        EXPECT_LT(tiles.tilePixels(), 1500 * 1100) << c.name;
        int differing = 0;
        for (int y = 0; y < direct.height(); ++y)
            for (int x = 0; x < direct.width(); ++x) differing += direct.pixel(x, y) != tiled.pixel(x, y);
        EXPECT_EQ(differing, 0) << c.name;
    }

    // Thirty areas, each showing another part of the picture.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    dv::PictureTiles tiles;
    {
        QPdfWriter writer(&buffer);
        pdftest::setLetterPage(writer, 300);
        QPainter target(&writer);
        dv::TilingDevice device(target, tiles);
        QPainter painter(&device);
        for (int i = 0; i < 30; ++i) {
            painter.setBrushOrigin(i * 50, i * 30);
            painter.fillRect(QRectF(i * 60, i * 90, 900, 120), brush);
        }
    }
    const std::string pdf = buffer.data().toStdString();
    std::size_t images = 0;
    const double pixels = pdfImagePixels(pdf, &images);
    EXPECT_EQ(pdf.find("/PatternType"), std::string::npos);
    EXPECT_EQ(images, std::size_t(tiles.tileCount()));
    EXPECT_LE(pixels, 1500.0 * 1100.0);
}

// An exhibit under a large background picture, behind its body and each of its paragraphs as in
// a web page saved with its backdrop, costs a page about what the page costs without it: each
// element shows the tiles of the picture that it covers on the page, at the page's resolution, and
// each tile is stored once in the laid-out PDF and in the print. Filled with a pattern of the
// whole picture for each element (over 60 a page), page 1 took 131 s of CPU to be drawn at its
// resolution against 0.26 s without the picture; in tiles, about 0.9 s against 0.25 s.
TEST_F(Docview, ALargeBackgroundCostsAPageAboutWhatThePageCostsWithoutIt) {
    ensureGuiApplication();
    const auto folder = testsupport::makeTempDir("backdrop");
    constexpr int kSide = 4000, kDark = 70, kLight = 190;
    {
        // Squares of four pixels in two shades: drawn at less than the page's resolution they
        // blur into the grey between them.
        QImage squares(kSide, kSide, QImage::Format_Grayscale8);
        for (int y = 0; y < kSide; ++y) {
            uchar* row = squares.scanLine(y);
            for (int x = 0; x < kSide; ++x) row[x] = uchar((x / 4 + y / 4) % 2 ? kLight : kDark);
        }
        ASSERT_TRUE(squares.save(QString::fromStdString((folder / "backdrop.png").string())));
    }
    const auto exhibit = [](bool pictured) {
        std::string html = pictured ? "<html><body background=\"backdrop.png\">" : "<html><body>";
        for (int i = 0; i < 50; ++i)
            html += std::string(pictured ? "<p style=\"background-image: url(backdrop.png)\">" : "<p>") +
                    "Paragraph " + std::to_string(i) +
                    ": the witness stated that the office staff reviewed every exhibit before the "
                    "deposition began, and that each of them initialed every page of it.</p>";
        return html + "</body></html>";
    };
    constexpr int kWidth = 2550, kHeight = 3300;  // Letter at 300 dpi, the layout's resolution
    struct Drawn {
        double cpu = 0;
        std::string pdf;
        std::vector<std::uint8_t> page = std::vector<std::uint8_t>(std::size_t(kWidth) * kHeight * 3);
        std::vector<plat::pdf::Word> words;
        dv::RecordedPages recorded;
    };
    // Laid out; the CPU its first page takes to be drawn at the page's resolution.
    const auto draw = [&](bool pictured) {
        auto drawn = std::make_unique<Drawn>();
        std::vector<dv::Anchor> anchors;
        const auto pdf = folder / "laid.pdf", recording = folder / "pages.rec";
        EXPECT_TRUE(dv::layoutHtml(exhibit(pictured), folder.string(), pdf.string(), anchors, nullptr,
                                   recording.string()));
        EXPECT_TRUE(drawn->recorded.read(testsupport::readFile(recording)));
        drawn->pdf = testsupport::readFile(pdf);
        const auto document = plat::pdf::Document::open(
            reinterpret_cast<const std::uint8_t*>(drawn->pdf.data()), drawn->pdf.size());
        if (!document) {
            ADD_FAILURE() << "the laid-out PDF does not open";
            return drawn;
        }
        const double started = threadCpuSeconds();
        EXPECT_TRUE(document->render(0, 300, kWidth, kHeight, drawn->page.data(), kWidth * 3));
        drawn->cpu = threadCpuSeconds() - started;
        drawn->words = document->words(0);
        return drawn;
    };
    draw(false);  // fonts and the first allocations, not counted
    const auto plain = draw(false);
    const auto pictured = draw(true);
    std::printf("page 1 drawn at 300 dpi: %.3f s of CPU without the picture, %.3f s under it\n", plain->cpu,
                pictured->cpu);
    EXPECT_LT(pictured->cpu, 20 * plain->cpu);
    EXPECT_EQ(pictured->words.size(), plain->words.size());

    // The picture is there at the page's resolution: the top margin, under the body's background
    // alone, shows its squares in their two shades, not the grey between them.
    int dark = 0, light = 0, margin = 0;
    for (int y = 20; y < 280; ++y)
        for (int x = 0; x < kWidth; ++x, ++margin) {
            const int grey = pictured->page[(std::size_t(y) * kWidth + std::size_t(x)) * 3 + 1];
            dark += std::abs(grey - kDark) < 25;
            light += std::abs(grey - kLight) < 25;
        }
    EXPECT_GT(dark, margin / 4) << light << " light of " << margin;
    EXPECT_GT(light, margin / 4) << dark << " dark of " << margin;

    // Stored once: no pattern of the whole picture, and no more of its pixels than it has, in the
    // laid-out PDF and in the print of its pages.
    EXPECT_EQ(pictured->pdf.find("/PatternType"), std::string::npos);
    EXPECT_LE(pdfImagePixels(pictured->pdf), double(kSide) * kSide);
    const std::string print = recordingAsPrinted(pictured->recorded).toStdString();
    EXPECT_EQ(print.find("/PatternType"), std::string::npos);
    EXPECT_LE(pdfImagePixels(print), double(kSide) * kSide);
}

// An office page that cannot be drawn with its letters (a box of half opacity, which the converter
// writes as a transparency group) is printed from its PDF: with its words and its box, not
// empty; the page before it keeps its letters as text.
TEST_F(Docview, AnOfficePageThatCannotBeDrawnWithItsLettersIsPrintedWhole) {
    ensureGuiApplication();
    const std::string rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Liberation Serif;}}\\f0\\fs48 Plain words of the first "
        "page.\\page Words under a shaded box.\\par{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright4000"
        "\\shpbottom1500\\shpwr3\\shpz0{\\sp{\\sn shapeType}{\\sv 1}}{\\sp{\\sn fillColor}{\\sv 255}}"
        "{\\sp{\\sn fillOpacity}{\\sv 32768}}{\\sp{\\sn fLine}{\\sv 0}}}}\\par More words.\\par}";
    dv::Handle doc = 0;
    ASSERT_EQ(open("shaded.rtf", rtf, doc), dv::kOk) << dv::errorDetails();
    int pages = 0;
    ASSERT_EQ(dv::pageCount(doc, pages), dv::kOk);
    ASSERT_EQ(pages, 2);
    const QByteArray printed = paintedAsPrinted(doc, pages);
    auto pdf = plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(printed.data()),
                                         std::size_t(printed.size()));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->pageCount(), 2);
    ASSERT_FALSE(pdf->words(0).empty());
    EXPECT_TRUE(pdf->words(0).front().text == u"Plain");
    std::u16string second;
    for (const plat::pdf::Word& word : pdf->words(1)) second += word.text + u" ";
    EXPECT_EQ(second, u"Words under a shaded box. More words. ");
    // The box: red at half opacity over white.
    const int width = 612 / 2, height = 792 / 2;
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 3);
    ASSERT_TRUE(pdf->render(1, 36, width, height, pixels.data(), std::size_t(width) * 3));
    int shaded = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 3) shaded += pixels[i + 2] > 200 && pixels[i + 1] < 180;
    EXPECT_GT(shaded, 1000) << "the box was not printed";
}

namespace {

// How the words of a page stand in the view: those beyond the page, and those less high than
// `height` points (half a point spared).
struct PageWords {
    int outside = 0, smaller = 0;
};

PageWords pageWordsShown(dv::Handle doc, int page, double height) {
    PageWords shown;
    double pageWidth = 0, pageHeight = 0;
    EXPECT_EQ(dv::pageSizePoints(doc, page, pageWidth, pageHeight), dv::kOk);
    std::vector<dv::WordRect> boxes;
    EXPECT_EQ(dv::pageWords(doc, page, boxes), dv::kOk);
    for (const dv::WordRect& box : boxes) {
        shown.outside += box.left < 0 || box.right > pageWidth || box.top < 0 || box.bottom > pageHeight;
        shown.smaller += box.bottom - box.top < height - 0.5;
    }
    return shown;
}

}  // namespace

// HTML exhibits wider than the page come onto it with every word whole: a table of a browser's
// width, fixed column widths that pass the page, cells that may not wrap beside cells that may, a
// table in a narrow cell, and a sheet LibreOffice Calc saved as HTML (twelve narrow columns of
// invoice numbers, amounts, names and addresses). Each word stands on the page in the view and is whole in
// the text stream, the word export and the print: past the page's right edge whole columns were lost from all
// three, and the sheet's words were cut in two across lines in its narrow columns. Widths and lines that can
// give way to the page do, so that their words keep their size; the sheet's columns of whole words cannot,
// and its page is drawn smaller.
TEST_F(Docview, HtmlWiderThanThePageKeepsEveryWordWholeOnThePage) {
    ensureGuiApplication();
    const auto folder = testsupport::makeTempDir("wide");
    int next = 0;
    // `count` words, every word of the document different.
    const auto words = [&next](int count) {
        std::string text;
        for (int w = 0; w < count; ++w) text += "word" + std::to_string(next++) + " ";
        return text;
    };
    const auto row = [&words](const std::string& open, int cells, int wordsEach) {
        std::string html = "<tr>";
        for (int c = 0; c < cells; ++c) html += open + words(wordsEach) + "</td>";
        return html + "</tr>";
    };
    struct Case {
        const char* name;
        std::filesystem::path path;
        bool fullSize = true;  // drawn at the size of the same words in a page that fits
    };
    std::vector<Case> cases;
    const auto exhibit = [&](const char* name, const std::string& body) {
        const auto path = folder / (std::string(name) + ".html");
        testsupport::writeFile(path, "<html><body>" + body + "</body></html>");
        cases.push_back({name, path});
    };
    // The height of a word of the text's size.
    double wordHeight = 0;
    {
        exhibit("fits", "<p>word</p>");
        dv::Handle doc = 0;
        ASSERT_EQ(dv::openDocument(cases.back().path.string(), doc), dv::kOk) << dv::errorDetails();
        std::vector<dv::WordRect> boxes;
        ASSERT_EQ(dv::pageWords(doc, 0, boxes), dv::kOk);
        ASSERT_EQ(boxes.size(), 1u);
        wordHeight = boxes[0].bottom - boxes[0].top;
        dv::closeDocument(doc);
        cases.pop_back();
    }
    exhibit("960",
            words(20) + "<table width=\"960\" border=\"1\">" + row("<td>", 4, 70) + "</table>" + words(20));
    exhibit("1400", "<table width=\"1400\" border=\"1\">" + row("<td width=\"233\">", 6, 121) + "</table>");
    exhibit("nowrap", "<table border=\"1\"><tr><td style=\"white-space: nowrap\">" + words(30) + "</td><td>" +
                          words(70) + "</td><td style=\"white-space: nowrap\">" + words(30) + "</td><td>" +
                          words(70) + "</td></tr></table>");
    {
        std::string inner = "<table border=\"1\">";
        for (int r = 0; r < 4; ++r) inner += row("<td>", 3, 1);
        exhibit("narrow cell", "<table width=\"100%\" border=\"1\"><tr><td width=\"40\">" + inner +
                                   "</table></td><td>" + words(60) + "</td></tr></table>");
    }
    {
        // 60 rows of 12 columns: invoice numbers, amounts, names and addresses, each cell one
        // word, more than the page holds side by side.
        const char* names[] = {"Abbott", "Carmody", "Delacroix", "Hollister"};
        std::string csv;
        for (int r = 0; r < 60; ++r) {
            for (int c = 0; c < 12; ++c) {
                char cell[64];
                if (c % 4 == 0)
                    std::snprintf(cell, sizeof cell, "INV%05d", r * 12 + c);
                else if (c % 4 == 1)
                    std::snprintf(cell, sizeof cell, "%d.%d%d", 100 + r * 37 + c * 11, 1 + r % 9, 1 + c % 9);
                else if (c % 4 == 2)
                    std::snprintf(cell, sizeof cell, "%s%d", names[(r + c) % 4], r);
                else
                    std::snprintf(cell, sizeof cell, "accounts%d@coldmerefreight.example", r * 12 + c);
                csv += std::string(c ? "," : "") + cell;
            }
            csv += "\n";
        }
        const auto input = folder / "sheet.csv";
        testsupport::writeFile(input, csv);
        plat::convert::Options options;
        options.profile = (folder / "office-profile").string();
        options.seconds = testsupport::kNoTimeLimitSeconds;
        std::string produced, details;
        ASSERT_EQ(plat::convert::convert(options, input.string(), folder.string(), "html", produced, details,
                                         [](const std::string&) {}),
                  plat::convert::Result::Ok)
            << details;
        cases.push_back({"sheet", produced, false});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string html = testsupport::readFile(c.path);
        const std::size_t body = html.find("<body");
        ASSERT_NE(body, std::string::npos);
        const std::map<std::string, int> expected = wordCounts(markupWords(html.substr(body)));
        if (std::string(c.name) == "sheet") {
            ASSERT_EQ(expected.count("INV00000"), 1u) << html.substr(body, 2000);
            ASSERT_EQ(expected.count("accounts719@coldmerefreight.example"), 1u);
            int cells = 0;
            for (const auto& [word, times] : expected) cells += times;
            ASSERT_EQ(cells, 720);
        }
        const WordsRead read = readEveryWay(c.path, folder);
        ASSERT_NE(read.doc, 0u);
        expectWordsEveryWay(expected, read);
        // In the view, each word stands within its page.
        for (int page = 0; page < read.pages; ++page) {
            const PageWords shown = pageWordsShown(read.doc, page, wordHeight);
            EXPECT_EQ(shown.outside, 0) << "page " << page << ": words beyond the page";
            if (c.fullSize) {
                EXPECT_EQ(shown.smaller, 0) << "page " << page << ": words drawn smaller";
            }
        }
        dv::closeDocument(read.doc);
    }
}

namespace {

// The boxes of `page`'s words that start within the `length` characters of the text stream at
// `at`: the characters they cover, and how many they are.
std::pair<std::size_t, std::size_t> boxesWithin(dv::Handle doc, int page, std::size_t at,
                                                std::size_t length) {
    std::vector<dv::WordRect> boxes;
    EXPECT_EQ(dv::pageWords(doc, page, boxes), dv::kOk);
    std::size_t covered = 0, pieces = 0;
    for (const dv::WordRect& box : boxes)
        if (box.start >= at && box.start < at + length) covered += box.length, ++pieces;
    return {covered, pieces};
}

// The print of words cut across lines: its pieces (the printed words of `letters` alone), joined
// in their order, are `cutWords` one after the other, in at least `leastPieces` pieces; every
// other word of `expected` is printed whole.
void expectCutWordsPrintedInPieces(const std::string& printed, std::map<std::string, int> expected,
                                   const std::vector<std::string>& cutWords, const char* letters,
                                   std::size_t leastPieces) {
    std::string pieces, others;
    std::size_t count = 0;
    std::istringstream words(printed);
    for (std::string word; words >> word;)
        if (word.find_first_not_of(letters) == std::string::npos)
            pieces += word, ++count;
        else
            others += word + " ";
    std::string joined;
    for (const std::string& word : cutWords) {
        joined += word;
        expected.erase(word);
    }
    EXPECT_EQ(differingWords(expected, wordCounts(others)), "") << "the print";
    EXPECT_EQ(pieces, joined);
    EXPECT_GE(count, leastPieces) << "the words were not cut";
}

}  // namespace

// A word wider than the page can hold is cut across lines, and only there: the text stream and the
// word export hold it as one word, the view has a box for each of its pieces within that word, and
// the print holds its pieces in their order. The words about it stay whole.
TEST_F(Docview, AWordWiderThanThePageIsCutAcrossLinesAndReadWhole) {
    ensureGuiApplication();
    const auto folder = testsupport::makeTempDir("cut");
    std::string longWord;
    for (int i = 0; i < 40; ++i) longWord += "abcdefghij";
    std::string around, body = "<p>";
    for (int w = 0; w < 30; ++w) around += "word" + std::to_string(w) + " ";
    body += around + "</p><table border=\"1\"><tr><td>short cell</td><td>" + longWord +
            "</td></tr></table><p>ending " + longWord + " paragraph</p>";
    const auto path = folder / "cut.html";
    testsupport::writeFile(path, "<html><body>" + body + "</body></html>");
    const std::map<std::string, int> expected = wordCounts(markupWords(body));
    const WordsRead read = readEveryWay(path, folder);
    ASSERT_NE(read.doc, 0u);
    const dv::Handle doc = read.doc;
    expectWordsEveryWay(expected, read, false);

    // The view: each occurrence of the word in the stream is covered by the boxes of its pieces,
    // more than one.
    for (std::size_t at = read.stream.find(longWord); at != std::string::npos;
         at = read.stream.find(longWord, at + 1)) {
        const auto [covered, pieces] = boxesWithin(doc, 0, at, longWord.size());
        EXPECT_EQ(covered, longWord.size());
        EXPECT_GE(pieces, 2u);
    }

    // The print: the pieces (words of the word's letters alone) in their order make the word twice;
    // every other word is printed whole.
    expectCutWordsPrintedInPieces(read.printed, expected, {longWord, longWord}, "abcdefghij", 4);
    dv::closeDocument(doc);
}

// A word longer than a line of a text exhibit is cut at the line's edge, and only such a word: the
// text stream and the word export hold it whole (a search for it finds it), the view has a box for
// each of its pieces within that word, and the print holds its pieces in their order. One word is
// cut within a page, one across a page's end; the words about them stay whole.
TEST_F(Docview, AWordLongerThanATextLineIsCutAcrossLinesAndReadWhole) {
    ensureGuiApplication();
    const auto folder = testsupport::makeTempDir("text-cut");
    std::string within, across;
    for (int i = 0; i < 40; ++i) within += "abcdefghij";
    for (int i = 0; i < 80; ++i) across += "jihgfedcba";
    std::string text = "Q. Spell it for the record, please.\nA. Yes: " + within + " is the word.\n";
    for (int line = 0; line < 44; ++line) text += "Q. Line " + std::to_string(line) + " of the transcript.\n";
    text += "A. " + across + " (the second)\f Second page.\n";
    const auto path = folder / "transcript.txt";
    testsupport::writeFile(path, text);
    const std::map<std::string, int> expected = wordCounts(text);
    const WordsRead read = readEveryWay(path, folder);
    ASSERT_NE(read.doc, 0u);
    const dv::Handle doc = read.doc;
    EXPECT_EQ(read.pages, 3);
    expectWordsEveryWay(expected, read, false);

    // The view: each word's boxes, on the page it starts on, cover its letters.
    for (const std::string& word : {within, across}) {
        SCOPED_TRACE(word.substr(0, 10));
        const std::size_t at = read.stream.find(word);
        ASSERT_NE(at, std::string::npos);
        int page = -1;
        ASSERT_EQ(dv::pageOfOffset(doc, std::uint32_t(at), page), dv::kOk);
        const auto [covered, pieces] = boxesWithin(doc, page, at, word.size());
        EXPECT_EQ(covered, word.size());
        EXPECT_GE(pieces, word == within ? 2u : 1u);
        if (word == across) {
            EXPECT_EQ(page, 0) << "the word does not cross the page's end";
        }
    }
    int secondPage = -1;
    ASSERT_EQ(dv::pageOfOffset(doc, std::uint32_t(read.stream.find("(the second)")), secondPage), dv::kOk);
    EXPECT_EQ(secondPage, 1) << "the word does not cross the page's end";

    // The print: the pieces (words of the long words' letters alone) in their order make the two
    // words; every other word is printed whole.
    expectCutWordsPrintedInPieces(read.printed, expected, {within, across}, "abcdefghij", 16);
    dv::closeDocument(doc);
}

// A text's word is cut across lines only where it is longer than a line: a word as long as a line
// starts the next line whole, whatever blanks stand before it (two blanks at the line's end left
// the next line starting with one, and the word was cut a letter short of its end); one letter
// more, and it is cut once.
TEST_F(Docview, OnlyAWordLongerThanATextLineIsCut) {
    ensureGuiApplication();
    const auto folder = testsupport::makeTempDir("text-line");
    const std::string pdf = (folder / "laid.pdf").string();
    const auto cutsOf = [&pdf](const std::string& text) {
        std::vector<dv::WordCut> cuts;
        EXPECT_TRUE(dv::layoutText(text, pdf, nullptr, nullptr, nullptr, &cuts));
        return cuts.size();
    };
    // A line's letters: the first piece of a word far longer than a line.
    cutsOf(std::string(1000, 'x'));
    const std::string bytes = testsupport::readFile(pdf);
    const auto laid =
        plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(laid);
    const std::size_t columns = laid->words(0).at(0).text.size();
    ASSERT_GT(columns, 60u);
    const std::string line(columns, 'w');
    const struct {
        const char* name;
        std::string text;
        std::size_t cuts;
    } cases[] = {
        {"a line's word", line, 0},
        {"a letter more", line + "w", 1},
        {"after a word", "ab " + line, 0},
        {"after two blanks at the edge", std::string(columns, 'y') + "  " + line, 0},
        {"a letter more after two blanks", std::string(columns, 'y') + "  " + line + "w", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(cutsOf(c.text + "\n"), c.cuts) << c.name;
}

// A table whose columns of whole words need the page drawn smaller than the least scale (twelve
// columns of e-mail addresses) is drawn at that scale with its words cut where its columns end:
// the text stream and the word export still hold every word whole, on every page, each piece's
// box within the page, and the print holds every letter once. So does a word wider than the page
// in a paragraph after the table, pages on (the cuts were once looked for before the layout had
// reached it, and it was read in pieces).
TEST_F(Docview, ATableTooWideForTheLeastScaleIsCutAtItsColumnsAndReadWhole) {
    ensureGuiApplication();
    const auto folder = testsupport::makeTempDir("too-wide");
    std::string body = "<table border=\"1\">";
    for (int r = 0; r < 150; ++r) {
        body += "<tr>";
        for (int c = 0; c < 12; ++c)
            body += "<td>accounts" + std::to_string(r * 12 + c) + "@coldmerefreight.example</td>";
        body += "</tr>";
    }
    std::string longWord;
    for (int i = 0; i < 40; ++i) longWord += "qrstuvwxyz";
    body += "</table><p>ending " + longWord + " paragraph</p>";
    const auto path = folder / "addresses.html";
    testsupport::writeFile(path, "<html><body>" + body + "</body></html>");
    const std::map<std::string, int> expected = wordCounts(markupWords(body));
    const WordsRead read = readEveryWay(path, folder);
    ASSERT_NE(read.doc, 0u);
    EXPECT_GE(read.pages, 2);
    expectWordsEveryWay(expected, read, false);
    for (int page = 0; page < read.pages; ++page)
        EXPECT_EQ(pageWordsShown(read.doc, page, 0).outside, 0)
            << "page " << page << ": words beyond the page";
    // The table keeps its columns: the first pieces of its first row's first and last words on
    // one line, one after the other.
    std::vector<dv::WordRect> boxes;
    ASSERT_EQ(dv::pageWords(read.doc, 0, boxes), dv::kOk);
    const auto firstPiece = [&](const std::string& word) {
        const std::size_t at = read.stream.find(word);
        const auto box = std::find_if(boxes.begin(), boxes.end(),
                                      [at](const dv::WordRect& piece) { return piece.start == at; });
        return box == boxes.end() ? dv::WordRect{-1, -1, -1, -1} : *box;
    };
    const dv::WordRect first = firstPiece("accounts0@"), last = firstPiece("accounts11@");
    EXPECT_NEAR(first.top, last.top, 1.0) << "the table's row is not one line";
    EXPECT_GT(last.left, first.right) << "the table's row is not one line";
    // The letters of the print, pieces of words side by side, are those of the words.
    const auto letters = [](const std::string& text) {
        std::string all;
        for (const char c : text)
            if (c != ' ' && c != '\n') all += c;
        std::sort(all.begin(), all.end());
        return all;
    };
    const std::string expectedLetters = letters(markupWords(body)), printedLetters = letters(read.printed);
    EXPECT_EQ(printedLetters.size(), expectedLetters.size());
    EXPECT_TRUE(printedLetters == expectedLetters) << "the print's letters differ";
    EXPECT_GT(wordCounts(read.printed).size(), expected.size()) << "no word was cut";
    dv::closeDocument(read.doc);
}

namespace {

// A deterministic source of choices, so that a document is made again from its seed.
class Choices {
public:
    explicit Choices(std::uint32_t seed) : m_state(seed * 2654435761u + 1) {}
    int below(int n) {
        m_state = m_state * 1103515245u + 12345u;
        return int((m_state >> 16) % std::uint32_t(n));
    }
    int between(int least, int most) { return least + below(most - least + 1); }
    bool chance(int percent) { return below(100) < percent; }

private:
    std::uint32_t m_state;
};

// HTML of tables and its words: each run of text (a cell's, a paragraph's, a preformatted block's)
// with its words in their order, every word of the document different.
struct TableShape {
    std::string html;
    std::vector<std::vector<std::string>> runs;
};

// The widths of the pictures a shape may show in a cell (pixels; "p<width>.png" in its folder).
const int kPictureWidths[] = {300, 900, 1800, 2600};

// Tables made from a seed, of the shapes exhibits come in: widths in pixels, points, centimetres
// and percent on tables and cells; lines that may not wrap by the nowrap attribute, by a style on
// the cell, row or table, and by a style sheet; pictures of several widths in cells beside
// others and in rows of cells spanning the table; cells spanning columns; tables in cells, three
// deep; preformatted text; headings.
class TableShapes {
public:
    explicit TableShapes(std::uint32_t seed) : m_choose(seed) {}

    TableShape make() {
        m_nowrap = Nowrap(m_choose.below(7));
        std::string head;
        if (m_nowrap == Nowrap::SheetCells) head = "<style>td, th { white-space: nowrap }</style>";
        if (m_nowrap == Nowrap::SheetRows) head = "<style>tr.k { white-space: nowrap }</style>";
        std::string body = paragraph();
        body += table(0);
        if (m_choose.chance(50)) body += paragraph();
        m_shape.html = "<html><head>" + head + "</head><body>" + body + "</body></html>";
        return std::move(m_shape);
    }

private:
    enum class Nowrap { None, CellAttribute, CellStyle, RowStyle, TableStyle, SheetCells, SheetRows };

    // A run of `count` new words.
    std::string words(int count) {
        static const char* const stems[] = {"dispatch", "board", "ship", "warehouse",
                                            "ledger",   "crate", "dock", "carrier"};
        std::vector<std::string> run;
        std::string text;
        for (int i = 0; i < count; ++i) {
            run.push_back(stems[m_next % 8] + std::to_string(m_next));
            ++m_next;
            text += (i ? " " : "") + run.back();
        }
        m_shape.runs.push_back(run);
        return text;
    }

    std::string paragraph() { return "<p>" + words(m_choose.between(3, 30)) + "</p>"; }

    // An element's attributes and the declarations of its style, written out together.
    struct Attributes {
        std::string attributes, style;
        std::string text() const { return attributes + (style.empty() ? "" : " style=\"" + style + "\""); }
    };

    // A width as an attribute or a style: pixels, points, centimetres or percent.
    void width(Attributes& element, int leastPixels, int mostPixels) {
        const int pixels = m_choose.between(leastPixels, mostPixels);
        switch (m_choose.below(4)) {
            case 0:
                element.attributes += " width=\"" + std::to_string(pixels) + "\"";
                break;
            case 1:
                element.style += "width: " + std::to_string(pixels * 3 / 4) + "pt; ";
                break;
            case 2:
                element.style += "width: " + std::to_string(std::max(1, pixels / 38)) + "cm; ";
                break;
            default:
                element.attributes += " width=\"" + std::to_string(m_choose.between(10, 100)) + "%\"";
        }
    }

    // What makes an element's lines not wrap, for the document's way of saying so.
    void nowrap(Attributes& element, Nowrap at) {
        if (m_nowrap != at || !m_choose.chance(80)) return;
        if (at == Nowrap::CellAttribute)
            element.attributes += " nowrap";
        else if (at == Nowrap::SheetRows)
            element.attributes += " class=\"k\"";
        else
            element.style += "white-space: nowrap; ";
    }

    std::string cellContent(int depth, bool spansTheRow) {
        const int kind = m_choose.below(10);
        // Each part in its turn, so that the runs stand in the document's order.
        std::string html;
        if (depth < 2 && kind == 0) {
            html = words(m_choose.between(1, 4));
            return html + table(depth + 1);
        }
        if (kind <= 2 || (spansTheRow && kind <= 5)) {
            const int picture = kPictureWidths[m_choose.below(4)];
            if (m_choose.chance(50)) html = words(m_choose.between(1, 6)) + " ";
            return html + "<img src=\"p" + std::to_string(picture) + ".png\">";
        }
        if (kind == 3) {
            html = "<pre>" + words(m_choose.between(4, 14)) + "\n";
            return html + words(m_choose.between(4, 14)) + "</pre>";
        }
        return words(m_choose.between(1, 12));
    }

    std::string table(int depth) {
        Attributes own{" border=\"1\"", ""};
        if (m_choose.chance(20)) own.attributes += " cellpadding=\"0\" cellspacing=\"0\"";
        if (m_choose.chance(60)) width(own, 200, 1600);
        nowrap(own, Nowrap::TableStyle);
        std::string html = "<table" + own.text() + ">";
        const int columns = depth == 0 ? m_choose.between(2, 7) : m_choose.between(1, 3);
        const int rows = m_choose.between(1, depth == 0 ? 4 : 2);
        const bool headings = m_choose.chance(30);
        for (int row = 0; row < rows + headings; ++row) {
            Attributes tr;
            nowrap(tr, Nowrap::RowStyle);
            nowrap(tr, Nowrap::SheetRows);
            html += "<tr" + tr.text() + ">";
            const bool heading = headings && row == 0;
            const char* cell = heading ? "th" : "td";
            if (!heading && columns > 1 && m_choose.chance(15)) {
                html += "<td colspan=\"" + std::to_string(columns) + "\">" + cellContent(depth, true) +
                        "</td></tr>";
                continue;
            }
            for (int column = 0; column < columns;) {
                const int span = column + 1 < columns && m_choose.chance(15) ? 2 : 1;
                Attributes td{span > 1 ? " colspan=\"2\"" : "", ""};
                if (m_choose.chance(30)) width(td, 40, 600);
                nowrap(td, Nowrap::CellAttribute);
                nowrap(td, Nowrap::CellStyle);
                html += std::string("<") + cell + td.text() + ">";
                html += heading ? words(m_choose.between(2, 4)) : cellContent(depth, false);
                html += std::string("</") + cell + ">";
                column += span;
            }
            html += "</tr>";
        }
        return html + "</table>";
    }

    Choices m_choose;
    TableShape m_shape;
    Nowrap m_nowrap = Nowrap::None;
    int m_next = 0;
};

// The pictures a shape shows, written into `folder`.
void writeShapePictures(const std::filesystem::path& folder) {
    for (const int width : kPictureWidths) {
        QImage picture(width, 40, QImage::Format_RGB32);
        picture.fill(QColor(40, 90, 160));
        ASSERT_TRUE(
            picture.save(QString::fromStdString((folder / ("p" + std::to_string(width) + ".png")).string())));
    }
}

// A PDF's text as pdftotext gives it (UTF-8), for a reader other than the view's.
std::string pdfToText(const QByteArray& pdf, const std::filesystem::path& folder) {
    const std::string program = plat::task::findProgram("pdftotext");
    EXPECT_FALSE(program.empty()) << "pdftotext (Debian poppler-utils) reads the print";
    if (program.empty()) return {};
    const auto pdfPath = folder / "printed.pdf", textPath = folder / "printed.txt";
    testsupport::writeFile(pdfPath, pdf.toStdString());
    std::string output;
    std::uint32_t code = 1;
    EXPECT_TRUE(plat::task::processRunner().run(
        program, {"-enc", "UTF-8", pdfPath.string(), textPath.string()}, output, code));
    EXPECT_EQ(code, 0u) << output;
    return testsupport::readFile(textPath);
}

// The first run whose words do not stand in `text` in their order (each word of the document
// different), empty when every run's do.
std::string runOutOfOrder(const std::vector<std::vector<std::string>>& runs, const std::string& text) {
    std::map<std::string, std::size_t> place;
    std::istringstream in(text);
    std::size_t at = 0;
    for (std::string word; in >> word; ++at) place.emplace(word, at);
    for (const std::vector<std::string>& run : runs) {
        std::size_t last = 0;
        for (const std::string& word : run) {
            const auto found = place.find(word);
            if (found == place.end()) continue;  // missing: counted with the words
            if (found->second < last) return run.front() + " ... " + word;
            last = found->second;
        }
    }
    return {};
}

// Every word of the HTML at `path` is read, in its run's order, as a person meets it: in the text
// stream the view searches (the word information), in the word export the bundle's index is made
// from, and in the print as the view and pdftotext read it; none stands beyond its page. The
// document stays open.
WordsRead expectEveryWordInItsPlace(const std::filesystem::path& path,
                                    const std::vector<std::vector<std::string>>& runs,
                                    const std::filesystem::path& folder) {
    std::map<std::string, int> expected;
    for (const auto& run : runs)
        for (const std::string& word : run) ++expected[word];
    WordsRead read = readEveryWay(path, folder);
    if (read.doc == 0) return read;
    expectWordsEveryWay(expected, read);
    const std::string printed = pdfToText(read.printedPdf, folder);
    EXPECT_EQ(differingWords(expected, wordCounts(printed)), "") << "the print read by pdftotext";
    EXPECT_EQ(runOutOfOrder(runs, read.stream), "") << "the text stream";
    EXPECT_EQ(runOutOfOrder(runs, printed), "") << "the print read by pdftotext";
    for (int page = 0; page < read.pages; ++page)
        EXPECT_EQ(pageWordsShown(read.doc, page, 0).outside, 0)
            << "page " << page << ": words beyond the page";
    return read;
}

// The box of the first page's word `word`, whose top is -1 when the page does not hold it.
dv::WordRect boxOf(dv::Handle doc, const std::string& word) {
    std::vector<dv::WordRect> boxes;
    EXPECT_EQ(dv::pageWords(doc, 0, boxes), dv::kOk);
    for (const dv::WordRect& box : boxes) {
        std::string text;
        if (dv::readText(doc, box.start, box.length, text) == dv::kOk && text == word) return box;
    }
    dv::WordRect none;
    none.top = -1;
    return none;
}

}  // namespace

// Tables of every shape the generator makes keep every word through layout, the view, the index's
// export and the print: the layout checks its own words after each step it takes to bring a table
// onto the page, and takes the next step until every word is drawn whole within the page. Each
// document comes from a seed and is made again from it.
TEST_F(Docview, GeneratedTableShapesKeepEveryWordInOrder) {
    ensureGuiApplication();
    const auto folder = testsupport::makeTempDir("shapes");
    writeShapePictures(folder);
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        TableShape shape = TableShapes(seed).make();
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + shape.html);
        const auto path = folder / ("shape" + std::to_string(seed) + ".html");
        testsupport::writeFile(path, shape.html);
        dv::closeDocument(expectEveryWordInItsPlace(path, shape.runs, folder).doc);
        if (HasFailure()) break;  // one shape's failure says enough
    }
}

// The shapes that lost words: every cell nowrap by a style (a twelve-column table of two-word
// cells under four-word headings: columns 8 to 12 were off the page), a row's cells nowrap by the
// row's style (the first column drawn a letter wide, the last cut mid-word at the page's edge), a
// wide picture beside text in cells (its third column not on paper). Each keeps every word, and
// its table its columns: the first row's first and last cells side by side. A table of more
// columns than the least scale holds a word of each side by side is laid out as paragraphs:
// squeezed, its words were cut into pieces of a letter or two, printed as such. The step the
// layout took for each is in the log at information level.
TEST_F(Docview, NowrapCellsAndWidePicturesInCellsKeepEveryWord) {
    ensureGuiApplication();
    std::string told;
    dv::setLogSink([&told](int level, const std::string& text) {
        if (level >= 1) told += text;
    });
    const auto folder = testsupport::makeTempDir("nowrap");
    writeShapePictures(folder);
    struct Case {
        const char* name;
        std::function<std::string(const std::function<std::string(int)>& words)> body;
        // The runs of the first row's first and last cells, side by side (the same: not looked at).
        std::size_t firstCell, lastCell;
        bool shortWords;  // of four letters and a number, else of up to nine
    };
    const Case cases[] = {
        {"every cell nowrap by its style",
         [](const auto& words) {
             std::string html = "<table border=\"1\"><tr>";
             for (int c = 0; c < 12; ++c) html += "<th style=\"white-space:nowrap\">" + words(4) + "</th>";
             for (int r = 0; r < 8; ++r) {
                 html += "</tr><tr>";
                 for (int c = 0; c < 12; ++c)
                     html += "<td style=\"white-space:nowrap\">" + words(2) + "</td>";
             }
             return html + "</tr></table>";
         },
         0, 11, false},
        {"a row of nowrap cells: each narrower than the page, together wider",
         [](const auto& words) {
             std::string html = "<p>" + words(5) + "</p><table border=\"1\">";
             for (int r = 0; r < 4; ++r) {
                 html += "<tr style=\"white-space:nowrap\">";
                 for (int c = 0; c < 4; ++c) html += "<td>" + words(12) + "</td>";
                 html += "</tr>";
             }
             return html + "</table>";
         },
         1, 4, true},
        {"a wide picture beside cells",
         [](const auto& words) {
             // Each run in its turn, so that the runs stand in the document's order.
             std::string html = "<p>" + words(20) + "</p><table border=\"1\"><tr><td>";
             html += words(30) + "</td><td><img src=\"p1800.png\"></td><td>";
             return html + words(30) + "</td></tr></table>";
         },
         1, 2, false},
        {"forty columns",
         [](const auto& words) {
             std::string html = "<table border=\"1\">";
             for (int r = 0; r < 3; ++r) {
                 html += "<tr>";
                 for (int c = 0; c < 40; ++c) html += "<td>" + words(1) + "</td>";
                 html += "</tr>";
             }
             return html + "</table>";
         },
         0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::string>> runs;
        int next = 0;
        const auto words = [&](int count) {
            static const char* const stems[] = {"dispatch", "board", "ship", "warehouse"};
            static const char* const shortStems[] = {"dock", "bays", "vans", "yard"};
            std::vector<std::string> run;
            std::string text;
            for (int i = 0; i < count; ++i, ++next) {
                run.push_back((c.shortWords ? shortStems : stems)[next % 4] + std::to_string(next));
                text += (i ? " " : "") + run.back();
            }
            runs.push_back(run);
            return text;
        };
        const auto path = folder / (std::string(c.name) + ".html");
        testsupport::writeFile(path, "<html><body>" + c.body(words) + "</body></html>");
        told.clear();
        const WordsRead read = expectEveryWordInItsPlace(path, runs, folder);
        EXPECT_NE(told.find("layout: fitted: "), std::string::npos) << told;
        if (c.firstCell != c.lastCell) {
            const dv::WordRect first = boxOf(read.doc, runs[c.firstCell].front()),
                               last = boxOf(read.doc, runs[c.lastCell].front());
            EXPECT_NEAR(first.top, last.top, 1.0) << "the first row's cells are not side by side";
            EXPECT_GT(last.left, first.right) << "the first row's cells are not side by side";
        }
        dv::closeDocument(read.doc);
    }
    dv::setLogSink({});
}
