/*
 * Checks the OCR XML writer from finished files down to its arithmetic. The sample pages are
 * compared with golden files and written to a store that runs out of room, while a richer set is
 * read back through COCRData and compared element by element. The other tests cover text escaping,
 * coordinate scaling, box margins and the copying of the document type file.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "foundation/xml/XmlStore.h"
#include "ocr/OCRXmlWriter.h"
#include "ocr/tests/OcrTestSupport.h"
#include "tools/testsupport/TestEnvironment.h"

using namespace ocrtest;

namespace {

const std::string kDataDir = OCR_TEST_DATA_DIR;
const std::string kGuid = "{0A1B2C3D-0000-4000-8000-00000000ABCD}";

// Page 0 has a character that needs escaping and a line break, page 1 has nothing, so one golden
// file covers both a full and an empty page.
OcrPageList samplePages() {
    return {page(0, {word(10, 20, 60, 40, "Hello"), punc(61, 20, 66, 40, ","), word(70, 20, 99, 40, "a&b"),
                     cr()}),
            page(1, {})};
}

// Collects what is written and refuses every write once a number of bytes went through.
class LimitedStore : public CXmlStore {
public:
    explicit LimitedStore(std::size_t limit) : m_limit(limit) {}
    bool Write(const char* text, int length) override {
        const std::size_t n =
            length < 0 ? std::char_traits<char>::length(text) : static_cast<std::size_t>(length);
        // The part that still fits is kept, as on a disk running full. With limit 10 and 8 bytes
        // held, a write of 5 stores 2 and returns false.
        const std::size_t room = m_limit > m_text.size() ? m_limit - m_text.size() : 0;
        m_text.append(text, std::min(n, room));
        return n <= room;
    }
    bool Write(const char* text) override { return Write(text, -1); }
    void WriteChar(char c) override { Write(&c, 1); }
    std::string m_text;

private:
    std::size_t m_limit;
};

TEST(OcrXmlWriterTest, WritesBothVariantsAndAnEmptyDocumentByteForByte) {
    const auto folder = testsupport::makeTempDir("ocrxml");
    struct Case {
        const char* golden;
        std::string guid;
        OcrPageList pages;
        bool withDocType;
    };
    const Case cases[] = {{"with-doctype.xml", kGuid, samplePages(), true},
                          {"without-doctype.xml", kGuid, samplePages(), false},
                          {"empty-document.xml", "{EMPTY}", {}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        const std::string path = (folder / c.golden).string();
        ASSERT_TRUE(WriteOcrXml(path, c.guid, c.pages, c.withDocType));
        EXPECT_EQ(testsupport::readFile(path), testsupport::readFile(kDataDir + "/" + c.golden));
    }
}

TEST(OcrXmlWriterTest, EscapesElementText) {
    // Markup characters become named entities, and bytes from 0x80 up become numeric references to
    // their Windows-1252 characters, so 0x80 gives the euro sign, U+20AC. Tab, CR, LF and 0x7F
    // pass unchanged, while the control byte 0x01 turns into a space.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"a&b", "a&amp;b"},       {"<w>", "&lt;w&gt;"},           {"x\"y'", "x&quot;y&apos;"},
        {"a\tb\r\n", "a\tb\r\n"}, {std::string("a\x01z"), "a z"}, {"caf\xE9", "caf&#xE9;"},
        {"\x80", "&#x20AC;"},     {"\x9F\xFF", "&#x178;&#xFF;"},  {"~\x7F", "~\x7F"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeOcrText(c.in), c.out) << c.in;
}

TEST(OcrXmlWriterTest, AShortWriteAnywhereFailsTheDocument) {
    LimitedStore whole(SIZE_MAX);
    ASSERT_TRUE(WriteOcrXml(whole, kGuid, samplePages(), true));
    const std::size_t total = whole.m_text.size();
    // The limits cut the document before its first byte, near its start, halfway and in its last
    // bytes; the last two catch a writer that ignores the result of its closing writes.
    for (const std::size_t limit : {std::size_t{0}, std::size_t{10}, total / 2, total - 3, total - 1}) {
        LimitedStore store(limit);
        EXPECT_FALSE(WriteOcrXml(store, kGuid, samplePages(), true)) << limit;
    }
    LimitedStore exact(total);
    EXPECT_TRUE(WriteOcrXml(exact, kGuid, samplePages(), true));
    EXPECT_FALSE(WriteOcrXml("/nonexistent-folder/x.xml", kGuid, samplePages(), false));
}

TEST(OcrXmlWriterTest, WrittenDocumentReadsBackWordsBoxesAndTexts) {
    const auto folder = testsupport::makeTempDir("roundtrip");
    // Covers a negative coordinate, an empty middle page and bytes above 0x7F, which must come
    // back as the same single bytes and not as the references written for them.
    const OcrPageList pages = {
        page(0, {word(10, 20, 60, 40, "a&b"), word(70, 20, 99, 40, "<w>"), cr(), punc(-5, 7, 3, 9, "x\"y'")}),
        page(1, {}), page(2, {word(1, 2, 3, 4, "caf\xE9"), word(5, 6, 7, 8, "\x80 5"), cr()})};
    for (const bool withDocType : {false, true}) {
        const std::string path = (folder / (withDocType ? "dt.xml" : "plain.xml")).string();
        ASSERT_TRUE(WriteOcrXml(path, kGuid, pages, withDocType));
        COCRData data(path, "ignored");
        ASSERT_TRUE(data.OpenFileSax()) << withDocType;
        ASSERT_EQ(data.GetPageCount(), 3u);
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const auto& read = data.GetPages()[p];
            EXPECT_EQ(read->pageNum, pages[p]->pageNum);
            // The sizes must agree before the loop, because it indexes the expected elements by
            // the count read.
            ASSERT_EQ(read->elements.size(), pages[p]->elements.size());
            for (std::size_t e = 0; e < read->elements.size(); ++e) {
                EXPECT_EQ(read->elements[e]->type, pages[p]->elements[e]->type);
                EXPECT_EQ(read->elements[e]->text, pages[p]->elements[e]->text);
                EXPECT_EQ(read->elements[e]->box, pages[p]->elements[e]->box);
            }
        }
    }
}

TEST(OcrXmlWriterTest, ResamplingAndMarginRules) {
    EXPECT_EQ(ScaleOcrCoordinate(123, 1.0), 123);
    EXPECT_EQ(ScaleOcrCoordinate(INT_MAX, 1.0), INT_MAX);
    EXPECT_EQ(ScaleOcrCoordinate(10, 1.5), 15);
    // The fraction is dropped towards zero: 3.5 gives 3, and -3.5 gives -3 where rounding down
    // would give -4.
    EXPECT_EQ(ScaleOcrCoordinate(7, 0.5), 3);
    EXPECT_EQ(ScaleOcrCoordinate(-7, 0.5), -3);
    EXPECT_EQ(ScaleOcrCoordinate(3, 1.0000001), 3);

    const struct {
        int height;
        int margin;
    } margins[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {10, 4}, {20, 8}, {-10, 4}, {100, 36}};
    for (const auto& m : margins) EXPECT_EQ(OcrBoxMargin(m.height), m.margin) << m.height;

    // The box is 10 high, so its margin is 4: left 2 - 4 and top 3 - 4 fall below 1 and are raised
    // to it, while right and bottom become 54 and 17.
    EXPECT_EQ(WidenOcrBox({2, 3, 50, 13}), (OcrRect{1, 1, 54, 17}));
    EXPECT_EQ(WidenOcrBox({100, 200, 150, 220}), (OcrRect{92, 192, 158, 228}));
    EXPECT_EQ(WidenOcrBox({100, 200, 150, 200}), (OcrRect{100, 200, 150, 200}));
    // Extreme values stay within 32 bits.
    EXPECT_EQ(WidenOcrBox({INT_MIN, INT_MIN, INT_MAX, INT_MAX}), (OcrRect{1, 1, INT_MAX, INT_MAX}));
    EXPECT_EQ(ScaleOcrCoordinate(INT_MAX, 4.0), INT_MAX);
    EXPECT_EQ(ScaleOcrCoordinate(INT_MIN, 4.0), INT_MIN);
}

TEST(OcrXmlWriterTest, PlacesTheInstalledDocumentTypeBesideItsFiles) {
    const auto folder = testsupport::makeTempDir("dtd");
    ASSERT_TRUE(PlaceOcrDtd(folder.string(), OCR_DTD_DIR));
    EXPECT_EQ(testsupport::readFile(folder / kOcrDtdName),
              testsupport::readFile(std::string(OCR_DTD_DIR) + "/" + kOcrDtdName));
    // The file from the first call is still in the folder, yet a missing source must fail the
    // call.
    EXPECT_FALSE(PlaceOcrDtd(folder.string(), folder.string() + "/missing"));
}

}  // namespace
