/*
 * Feeds small RTF texts to rtf::Read and checks the QTextDocument that comes out: its text,
 * character and block formats, tables and image resources. Texts that must read under the default
 * limits go through the fixture's read(); tests of refusals or of their own limits call rtf::Read
 * directly. Indents, spacing and picture goals are given in twips, 15 of which make one document
 * unit of 1/96 inch.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>
#include <QUrl>
#include <string>

#include "platform/ui/Application.h"
#include "rtf/RtfReader.h"
#include "tools/testsupport/RtfCodePages.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

class RtfReaderTest : public ::testing::Test {
protected:
    void SetUp() override { plat::ui::ensureApplication(); }

    // A refused text fails the test with the reader's message but does not stop it, so the
    // caller's own comparison still runs.
    QString read(const std::string& rtf) {
        const rtf::Result result = rtf::Read(rtf, doc);
        EXPECT_TRUE(result.ok()) << result.message;
        return doc.toRawText();  // \line stays U+2028, paragraphs end in U+2029
    }
    // The character format at a position of the plain text.
    QTextCharFormat formatAt(int position) {
        // QTextCursor::charFormat gives the format of the character before the cursor, so
        // character 0 is asked for with the cursor at 1.
        QTextCursor cursor(&doc);
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    }

    // gtest makes a new fixture for each test; reads within one test share this document, and Read
    // clears it first.
    QTextDocument doc;
};

std::string hex(const QByteArray& bytes) {
    return bytes.toHex().toStdString();
}

QByteArray png(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

TEST_F(RtfReaderTest, TextComesThroughEscapesUnicodeAndSkippedDestinations) {
    const std::string head =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times;}}{\\colortbl;\\red255\\green0\\blue0;}";
    struct Case {
        const char* body;
        const char* text;  // UTF-8
    } cases[] = {
        {"caf\\'e9 \\'93quoted\\'94", "café “quoted”"},
        {"a\\u8212?b", "a—b"},
        {"\\uc2 a\\u8212\\'3f\\'3fb", "a—b"},
        {"\\uc0 a\\u8212 b", "a—b"},
        {"{\\uc1 x\\u233\\'e9}y", "xéy"},
        {"\\{braces\\} and \\\\", "{braces} and \\"},
        {"{\\*\\unknowndest hidden}{\\info{\\title hidden}}{\\stylesheet{hidden;}}shown", "shown"},
        {"{\\header hidden}{\\footer hidden}{\\footnote hidden}body", "body"},
        {"{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}", "7"},
        {"{\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 0102}{\\result shown}}", "shown"},
        {"\\madeupword12 plain\\anotherone", "plain"},
        {"one\\line two\\tab three", "one\u2028two\tthree"},
        {"a\\bin3 {}}b", "ab"},
        {"first\\par second", "first\u2029second"},
        {"Pages 10\\endash 12, yes\\emdash I did\\emspace a\\enspace b\\qmspace c",
         "Pages 10\u201312, yes\u2014I did\u2003a\u2002b\u2005c"},
        {"a\\~b\\_c\\-d\\bullet\\lquote x\\rquote\\ldblquote y\\rdblquote",
         "a\u00A0b\u2011cd\u2022\u2018x\u2019\u201Cy\u201D"},
        {"a\\u8212\\emdash b", "a\u2014b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The added brace closes the group that head opens; without it the text would be refused
        // as truncated.
        EXPECT_EQ(read(head + c.body + "}"), QString::fromUtf8(c.text));
    }
}

// Text bytes in the code page the document or the font declares; a font's name in its own.
TEST_F(RtfReaderTest, TextIsReadInTheDeclaredCodePage) {
    for (const testsupport::RtfCodePageCase& c : testsupport::rtfCodePageCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.rtf), QString::fromUtf8(c.text) + QChar(0x2029));
    }
    // The font's name is in Shift-JIS, which its own \fcharset128 declares; the document names no
    // code page that would decode it.
    EXPECT_EQ(read(R"({\rtf1{\fonttbl{\f1\fnil\fcharset128 \'82\'6c\'82\'72 \'96\'be\'92\'a9;}}\f1 Yes.})"),
              "Yes.");
    EXPECT_EQ(formatAt(0).fontFamilies().toStringList(), QStringList{QString::fromUtf8("ＭＳ 明朝")});
}

// LibreOffice's own RTF of Czech and Russian prose reads word for word as LibreOffice reads it.
TEST_F(RtfReaderTest, LibreOfficesRtfReadsAsLibreOfficeReadsIt) {
    const testsupport::OfficeRtf office = testsupport::officeRtfOfCzechAndRussian();
    if (office.missing) GTEST_SKIP() << office.failure;
    ASSERT_TRUE(office.failure.empty()) << office.failure;
    read(office.rtf);
    EXPECT_EQ(testsupport::wordsOf(doc.toPlainText().toStdString()), testsupport::wordsOf(office.text));
}

TEST_F(RtfReaderTest, CharacterFormattingFollowsGroupsAndPlain) {
    // \fs counts half points, so \fs20 is 10 points and \fs32 is 16. Colour 0 is the empty entry
    // before the first semicolon of \colortbl, which makes \cf1 red and \highlight2 blue. The
    // space after a control word only ends the word and adds no text.
    read(
        "{\\rtf1{\\fonttbl{\\f0\\froman Serif Face;}{\\f1\\fmodern Mono Face;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\f0\\fs20 n{\\b\\cf1 B}{\\i\\ul\\strike I}\\f1\\fs32\\highlight2 H\\plain P\\b B\\b0 n}");
    const QString text = doc.toPlainText();
    // The positions below index this text, so a wrong text stops the test here.
    ASSERT_EQ(text, "nBIHPBn");
    EXPECT_FALSE(formatAt(0).font().bold());
    EXPECT_DOUBLE_EQ(formatAt(0).fontPointSize(), 10.0);
    EXPECT_EQ(formatAt(0).fontFamilies().toStringList(), QStringList{"Serif Face"});
    EXPECT_TRUE(formatAt(1).font().bold());
    EXPECT_EQ(formatAt(1).foreground().color(), QColor(255, 0, 0));
    EXPECT_TRUE(formatAt(2).fontItalic());
    EXPECT_TRUE(formatAt(2).fontUnderline());
    EXPECT_TRUE(formatAt(2).fontStrikeOut());
    EXPECT_FALSE(formatAt(2).font().bold());  // the group's bold ended with it
    EXPECT_EQ(formatAt(3).fontFamilies().toStringList(), QStringList{"Mono Face"});
    EXPECT_DOUBLE_EQ(formatAt(3).fontPointSize(), 16.0);
    EXPECT_EQ(formatAt(3).background().color(), QColor(0, 0, 255));
    EXPECT_DOUBLE_EQ(formatAt(4).fontPointSize(), 12.0);  // \plain: the default size
    EXPECT_EQ(formatAt(4).background().style(), Qt::NoBrush);
    EXPECT_TRUE(formatAt(5).font().bold());
    EXPECT_FALSE(formatAt(6).font().bold());
}

TEST_F(RtfReaderTest, ParagraphFormattingAppliesToTheParagraphItEnds) {
    // Twips are divided by 15: 1440 gives 96, 720 gives 48, -360 gives -24. No \par follows the
    // third paragraph; the end of the text ends it, and it still gets its format.
    read(
        "{\\rtf1\\qc\\li1440\\ri720\\fi-360\\sb240\\sa120 centred\\par"
        "\\pard\\qr\\tx2880\\sl-480 right\\par\\pard\\sl480\\slmult1 double}");
    ASSERT_EQ(doc.blockCount(), 3);
    const QTextBlockFormat first = doc.begin().blockFormat();
    EXPECT_EQ(first.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_DOUBLE_EQ(first.leftMargin(), 96.0);  // twips to 1/96 inch
    EXPECT_DOUBLE_EQ(first.rightMargin(), 48.0);
    EXPECT_DOUBLE_EQ(first.textIndent(), -24.0);
    EXPECT_DOUBLE_EQ(first.topMargin(), 16.0);
    EXPECT_DOUBLE_EQ(first.bottomMargin(), 8.0);
    const QTextBlockFormat second = doc.begin().next().blockFormat();
    EXPECT_EQ(second.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_DOUBLE_EQ(second.leftMargin(), 0.0);  // \pard reset the indents
    ASSERT_EQ(second.tabPositions().size(), 1);
    EXPECT_DOUBLE_EQ(second.tabPositions()[0].position, 192.0);
    // A negative \sl is an exact height, here 480 / 15 = 32. With \slmult1 a positive one is a
    // multiple of a 240-twip line, so the third paragraph's 480 gives 200 percent.
    EXPECT_EQ(second.lineHeightType(), QTextBlockFormat::FixedHeight);
    EXPECT_DOUBLE_EQ(second.lineHeight(), 32.0);
    const QTextBlockFormat third = doc.lastBlock().blockFormat();
    EXPECT_EQ(third.lineHeightType(), QTextBlockFormat::ProportionalHeight);
    EXPECT_DOUBLE_EQ(third.lineHeight(), 200.0);
}

TEST_F(RtfReaderTest, PageAndSectionBreaksStartTheNextParagraphOnANewPage) {
    read("{\\rtf1 one\\par\\page two\\par\\sect three\\page four}");
    QStringList starts;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) starts << b.text();
    }
    // No empty line may appear: a break right after \par marks the next paragraph, while \page
    // after "three" also ends that paragraph.
    EXPECT_EQ(doc.toPlainText(), "one\ntwo\nthree\nfour");
    EXPECT_EQ(starts, (QStringList{"two", "three", "four"}));
}

TEST_F(RtfReaderTest, SimpleTablesBecomeTablesAndTextAfterThemFollows) {
    // \cellx gives a cell's right edge, not its width: edges 1440 and 4320 make cells of 1440 and
    // 2880. The last cell of the second row has no text and must still exist.
    read(
        "{\\rtf1 before\\par"
        "\\trowd\\cellx1440\\cellx4320\\pard\\intbl A1\\cell A2\\cell\\row"
        "\\trowd\\cellx1440\\cellx4320\\pard\\intbl B1\\cell\\cell\\row"
        "\\pard after}");
    QTextTable* table = nullptr;
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) table = qobject_cast<QTextTable*>(frame);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 2);
    ASSERT_EQ(table->columns(), 2);
    auto cellText = [&](int r, int c) {
        QTextCursor cursor = table->cellAt(r, c).firstCursorPosition();
        cursor.setPosition(table->cellAt(r, c).lastPosition(), QTextCursor::KeepAnchor);
        return cursor.selectedText();
    };
    EXPECT_EQ(cellText(0, 0), "A1");
    EXPECT_EQ(cellText(0, 1), "A2");
    EXPECT_EQ(cellText(1, 0), "B1");
    EXPECT_EQ(cellText(1, 1), "");
    const auto widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    // Column widths are percentages of the row: 1440 of 4320 twips is 33.33.
    EXPECT_NEAR(widths[0].rawValue(), 100.0 / 3, 0.01);
    EXPECT_EQ(doc.begin().text(), "before");
    EXPECT_EQ(doc.lastBlock().text(), "after");
    // The paragraph after the last \row must lie outside the table, not in its last cell.
    EXPECT_FALSE(QTextCursor(doc.lastBlock()).currentTable());
}

TEST_F(RtfReaderTest, PicturesKeepTheirGoalSizeAndMetafilesBecomeEmptyBoxes) {
    const std::string picture = hex(png(40, 20, Qt::red));
    // Of the four \pict groups three count: \nonshppict repeats the \shppict picture for older
    // readers, so it is skipped. The first picture's goal width of 1440 twips is 96, which
    // \picscalex50 halves to 48; its height of 720 twips is 48 unscaled.
    read("{\\rtf1 a{\\pict\\pngblip\\picw40\\pich20\\picwgoal1440\\pichgoal720\\picscalex50 " + picture +
         "}b{\\*\\shppict{\\pict\\pngblip " + picture +
         "}}{\\nonshppict{\\pict\\wmetafile8 0102}}"
         "{\\pict\\wmetafile8\\picwgoal2880\\pichgoal1440 0102}}");
    QList<QTextImageFormat> images;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                images << it.fragment().charFormat().toImageFormat();
        }
    }
    ASSERT_EQ(images.size(), 3);
    EXPECT_DOUBLE_EQ(images[0].width(), 48.0);  // an inch at half scale
    EXPECT_DOUBLE_EQ(images[0].height(), 48.0);
    // The format holds only a name and a size; the pixels are a resource the document keeps under
    // that name.
    const QImage shown = doc.resource(QTextDocument::ImageResource, QUrl(images[0].name())).value<QImage>();
    ASSERT_EQ(shown.size(), QSize(40, 20));
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_DOUBLE_EQ(images[1].width(), 40.0);  // no goal: the picture's own pixels
    EXPECT_DOUBLE_EQ(images[2].width(), 192.0);
    EXPECT_DOUBLE_EQ(images[2].height(), 96.0);
    // A metafile is not drawn: the image behind its box is fully transparent.
    EXPECT_EQ(doc.resource(QTextDocument::ImageResource, QUrl(images[2].name()))
                  .value<QImage>()
                  .pixelColor(0, 0)
                  .alpha(),
              0);
}

TEST_F(RtfReaderTest, DeviceIndependentBitmapsAreDecoded) {
    // A packed 2 x 1 bitmap, 24 bits, bottom-up: a blue and a green pixel.
    QByteArray dib;
    // Appends the low n bytes of v, lowest first, as bitmap headers store numbers: put(40, 4)
    // gives 28 00 00 00.
    auto put = [&](std::uint32_t v, int n) {
        for (int k = 0; k < n; ++k) dib.append(static_cast<char>((v >> (8 * k)) & 0xFF));
    };
    put(40, 4), put(2, 4), put(1, 4), put(1, 2), put(24, 2), put(0, 4), put(8, 4);
    put(0, 4), put(0, 4), put(0, 4), put(0, 4);
    // Pixels are stored blue, green, red, and a row is padded to a multiple of four bytes: two
    // pixels take 6 bytes, the row 8. The length is passed because the data holds zero bytes,
    // where a C string would end.
    dib.append("\xFF\x00\x00\x00\xFF\x00\x00\x00", 8);
    read("{\\rtf1{\\pict\\dibitmap0\\picw2\\pich1 " + hex(dib) + "}}");
    const QTextImageFormat f =
        QTextCursor(doc.begin()).block().begin().fragment().charFormat().toImageFormat();
    const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    ASSERT_EQ(image.size(), QSize(2, 1));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(0, 255, 0));
}

TEST_F(RtfReaderTest, HostileTextIsRefusedCleanlyAndQuickly) {
    const double started = testsupport::threadCpuSeconds();
    const std::string deep = "{\\rtf1 " + std::string(10000, '{') + "x" + std::string(10000, '}') + "}";
    // A text that stops inside a group, after a lone backslash or after one digit of \'hh is
    // Truncated. One that does not begin as RTF, the empty text included, is NotRtf.
    struct Case {
        std::string rtf;
        rtf::Error error;
    } cases[] = {
        {deep, rtf::Error::TooDeep},
        {"{\\rtf1 some text\\par and {\\b more", rtf::Error::Truncated},
        {"{\\rtf1 ends in a word\\", rtf::Error::Truncated},
        {"{\\rtf1 ends in an escape\\'e", rtf::Error::Truncated},
        {"plain words", rtf::Error::NotRtf},
        {"", rtf::Error::NotRtf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf.substr(0, 40));
        QTextDocument target;
        // The target starts out filled, to show that a refusal also removes what was there before.
        target.setPlainText("previous");
        const rtf::Result result = rtf::Read(c.rtf, target);
        EXPECT_EQ(result.error, c.error);
        EXPECT_FALSE(result.message.empty());
        EXPECT_TRUE(target.isEmpty());
    }
    rtf::Limits small;
    small.maxInputBytes = 100;
    EXPECT_EQ(rtf::Read("{\\rtf1 " + std::string(200, 'x') + "}", doc, small).error, rtf::Error::TooLarge);
    small = {};
    // The input limit is back at its default, so only the 200 characters against 50 can refuse the
    // text.
    small.maxTextChars = 50;
    EXPECT_EQ(rtf::Read("{\\rtf1 " + std::string(200, 'x') + "}", doc, small).error, rtf::Error::TooLarge);
    std::string paragraphs = "{\\rtf1 ";
    for (int i = 0; i < 200; ++i) paragraphs += "\\par";
    EXPECT_EQ(rtf::Read(paragraphs + "}", doc, small).error, rtf::Error::TooLarge);  // empty ones count
    // Nesting under the limit is read.
    EXPECT_EQ(read("{\\rtf1 " + std::string(400, '{') + "x" + std::string(400, '}') + "}"), "x");
    EXPECT_LT(testsupport::threadCpuSeconds() - started, 5.0) << "s of CPU";
}

TEST_F(RtfReaderTest, OversizedPicturesBecomeBoxesWithoutDecoding) {
    QByteArray huge = png(20, 20, Qt::blue);
    rtf::Limits limits;
    // The picture is 20 pixels on each side. Being over this limit costs only the picture, not the
    // text, so Read still answers ok.
    limits.maxPictureSide = 10;
    ASSERT_TRUE(
        rtf::Read("{\\rtf1{\\pict\\pngblip\\picwgoal300\\pichgoal300 " + hex(huge) + "}}", doc, limits).ok());
    const QTextImageFormat f = doc.begin().begin().fragment().charFormat().toImageFormat();
    EXPECT_DOUBLE_EQ(f.width(), 20.0);
    const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    // The stored image is a single pixel, while the format keeps the goal size: 300 twips, or 20.
    EXPECT_EQ(image.size(), QSize(1, 1));
}
