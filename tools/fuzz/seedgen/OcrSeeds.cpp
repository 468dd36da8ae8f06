/*
 * Makes well-formed and deliberately odd OCR XML and TIFF files for three corpus folders. Pages
 * built in memory go through the OCR writer into the scratch folder and are copied from there,
 * while XML the writer would not produce is spelled out as text. TIFF files are put together in a
 * byte string: directories are appended with zeroed entries, then linked by patching offsets.
 * Existing TIFF files are copied before the hand-made ones are written, so a hand-made file wins
 * where names are equal.
 */
#include "tools/fuzz/seedgen/OcrSeeds.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "ocr/OCRXmlWriter.h"

namespace seedgen {

namespace fs = std::filesystem;

namespace {

void writeBytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::shared_ptr<SOCRObject> element(int type, int x1, int y1, int x2, int y2, const std::string& text) {
    auto e = std::make_shared<SOCRObject>();
    e->type = type;
    e->box = {x1, y1, x2, y2};
    e->text = text;
    return e;
}

// The number is cut to 16 bits, so 70000 would become 4464. The page starts without elements.
std::shared_ptr<SOCRPage> page(int number) {
    auto p = std::make_shared<SOCRPage>();
    p->pageNum = static_cast<std::uint16_t>(number);
    return p;
}

// A page of `lines` lines of words with punctuation and line breaks, in two blocks.
std::shared_ptr<SOCRPage> textPage(int number, int lines) {
    auto p = page(number);
    static const char* const words[] = {"The", "witness", "said", "a&b", "<quoted>", "caf\xE9", "\x80"};
    for (int line = 0; line < lines; ++line) {
        // Lines are 40 apart, and the second half moves down by 400 to form the other block: with
        // 6 lines the tops are 100, 140, 180, then 620, 660, 700. A single line counts as second
        // half and starts at 500.
        const int top = 100 + line * 40 + (line >= lines / 2 ? 400 : 0);
        int left = 50;
        for (int w = 0; w < 5; ++w) {
            // Each line starts one word later in the list, so the last entry, \x80, first appears
            // on the third line; shorter pages do not contain it.
            const std::string text = words[(line + w) % 7];
            // A box is 20 wide per byte of text, with a gap of 12 after it: "The" spans 50 to 110
            // and the next word starts at 122.
            p->elements.push_back(element(OCR_ELEMENT_WORD, left, top,
                                          left + 20 * static_cast<int>(text.size()), top + 30, text));
            left += 20 * static_cast<int>(text.size()) + 12;
        }
        p->elements.push_back(
            element(OCR_ELEMENT_PUNCTUATION, left, top, left + 6, top + 30, line % 2 ? "," : "."));
        p->elements.push_back(element(OCR_ELEMENT_LINE_BREAK, 0, 0, 0, 0, ""));
    }
    return p;
}

void ocrXml(const fs::path& corpus, const fs::path& scratch, const std::string& name,
            const OcrPageList& pages, bool withDocType) {
    const fs::path file = scratch / name;
    // A seed is copied only when the writer reports success. The copy takes an error code, so its
    // failure does not throw either.
    if (WriteOcrXml(file.string(), "{6F1C0D2A-0000-4000-8000-000000000001}", pages, withDocType)) {
        fs::create_directories(corpus / "ocr_sax");
        std::error_code ec;
        fs::copy_file(file, corpus / "ocr_sax" / name, fs::copy_options::overwrite_existing, ec);
    }
}

// Little- or big-endian TIFF bytes: the header, then the directories.
class TiffBytes {
public:
    // Writes the 8-byte header: byte order mark, 42, and the offset of the first directory, which
    // stays 0 until set(4, 4, ...) fills it in.
    explicit TiffBytes(bool big) : m_big(big) {
        m_bytes = big ? "MM" : "II";
        put(2, 42);
        put(4, 0);
    }
    // Appends a directory and returns its offset. It takes 2 + 12 * entries + 4 bytes, so with one
    // entry the link to the next directory lies 14 bytes after the start.
    std::uint32_t directory(std::uint16_t entries, std::uint32_t next) {
        const auto at = static_cast<std::uint32_t>(m_bytes.size());
        put(2, entries);
        m_bytes.append(std::size_t{entries} * 12, '\0');
        put(4, next);
        return at;
    }
    // Overwrites bytes in place, so at + width must not go beyond the string. The value 42 in two
    // bytes becomes 2A 00 in little-endian order and 00 2A in big-endian.
    void set(std::size_t at, int width, std::uint32_t value) {
        for (int i = 0; i < width; ++i)
            m_bytes[at + static_cast<std::size_t>(m_big ? width - 1 - i : i)] =
                static_cast<char>(value >> (8 * i));
    }
    std::string& bytes() { return m_bytes; }

private:
    void put(int width, std::uint32_t value) {
        m_bytes.append(static_cast<std::size_t>(width), '\0');
        set(m_bytes.size() - static_cast<std::size_t>(width), width, value);
    }
    bool m_big;
    std::string m_bytes;
};

// Each directory is linked once its offset is known. With a count of 3 they lie at 8, 26 and 44;
// the links at 22 and 40 hold 26 and 44, and the last stays 0, which ends the chain.
std::string chain(bool big, int count) {
    TiffBytes tiff(big);
    std::uint32_t previous = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t at = tiff.directory(1, 0);
        if (i == 0)
            tiff.set(4, 4, at);
        else
            tiff.set(previous + 14, 4, at);
        previous = at;
    }
    return tiff.bytes();
}

}  // namespace

void ocrSeeds(const fs::path& corpus, const fs::path& scratch) {
    OcrPageList pages = {textPage(0, 6), page(1), textPage(2, 3)};
    ocrXml(corpus, scratch, "seed-three-pages.xml", pages, false);
    ocrXml(corpus, scratch, "seed-doctype.xml", pages, true);
    ocrXml(corpus, scratch, "seed-empty.xml", {}, false);
    ocrXml(corpus, scratch, "seed-numbered-5-3-9.xml", {textPage(5, 2), textPage(3, 1), textPage(9, 4)},
           false);
    // Covers a page without a number, a number above 16 bits, words nested in or containing other
    // tags, a word without a box and one lacking Y2.
    writeBytes(corpus / "ocr_sax" / "seed-odd-items.xml",
               "<?xml version=\"1.0\"?>\n<OCRDocument GUID=\"g\"><Page><Word>skipped</Word></Page>"
               "<Page PageNum=\"70000\"><Bold>x<Word X1=\"1\" Y1=\"2\" X2=\"3\" Y2=\"4\">in</Word></Bold>"
               "<Word>bare</Word><Word X1=\"5\" Y1=\"2\" X2=\"9\" Y2=\"4\">a<i>b</i>c</Word><CR/></Page>"
               "<Page PageNum=\"1\"><Word X1=\"1\" Y1=\"1\" X2=\"4\">broken</Word></Page></OCRDocument>");
    // One element more on a page than the reader takes: the read ends there.
    std::string crowded = "<?xml version=\"1.0\"?>\n<OCRDocument GUID=\"g\"><Page PageNum=\"0\">";
    for (std::size_t i = 0; i <= OcrReadLimits::kElementsPerPage; ++i) crowded += "<CR/>";
    writeBytes(corpus / "ocr_sax" / "hostile-elements-beyond-the-page-limit.xml",
               crowded + "</Page></OCRDocument>");
    // One word more on a page than the word index takes: the file is refused at the open.
    std::string wordy = "<?xml version=\"1.0\"?>\n<OCRDocument GUID=\"g\"><Page PageNum=\"1\">";
    for (std::size_t i = 0; i <= OcrReadLimits::kElementsPerPage; ++i) wordy += "<Word/>";
    writeBytes(corpus / "ocr_words" / "hostile-words-beyond-the-page-limit.xml",
               wordy + "</Page></OCRDocument>");

    std::error_code ec;
    fs::create_directories(corpus / "tiff_header");
    // If the tiff folder is missing, the error code makes the iterator an end iterator and nothing
    // is copied.
    for (const auto& entry : fs::directory_iterator(corpus / "tiff", ec))
        fs::copy_file(entry.path(), corpus / "tiff_header" / entry.path().filename(),
                      fs::copy_options::overwrite_existing, ec);

    const fs::path tiff = corpus / "tiff_header";
    writeBytes(tiff / "seed-three-le.tif", chain(false, 3));
    writeBytes(tiff / "seed-two-be.tif", chain(true, 2));
    // The length is given because the literal contains NUL bytes, at which a plain C string would
    // end.
    writeBytes(tiff / "seed-jpeg.jpg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11));
    // The file ends one byte into the four-byte offset of the first directory.
    writeBytes(tiff / "seed-5-bytes.tif", std::string("II*\0\x08", 5));
    TiffBytes firstZero(false);
    firstZero.directory(1, 0);
    writeBytes(tiff / "seed-first-offset-0.tif", firstZero.bytes());
    TiffBytes pastEnd(false);
    const std::uint32_t one = pastEnd.directory(1, 100000);
    pastEnd.set(4, 4, one);
    writeBytes(tiff / "seed-second-past-end.tif", pastEnd.bytes());
    TiffBytes cycle(true);
    const std::uint32_t a = cycle.directory(1, 0);
    const std::uint32_t b = cycle.directory(1, a);
    // The second directory, at 26, already links back to the first, at 8. The first can be linked
    // forward only now that the second has an offset, so following the links gives 8, 26, 8 and so
    // on.
    cycle.set(4, 4, a);
    cycle.set(a + 14, 4, b);
    writeBytes(tiff / "seed-cycle.tif", cycle.bytes());
    TiffBytes self(false);
    const std::uint32_t s = self.directory(1, 0);
    self.set(4, 4, s);
    self.set(s + 14, 4, s);
    writeBytes(tiff / "seed-self.tif", self.bytes());
    TiffBytes huge(false);
    // The directory starts right after the header and declares 65535 entries, which would need
    // 786,426 bytes; the file is filled up to just 100.
    huge.set(4, 4, 8);
    huge.bytes() += std::string("\xFF\xFF", 2);
    huge.bytes().resize(100, '\x01');
    writeBytes(tiff / "seed-65535-entries.tif", huge.bytes());
}

}  // namespace seedgen
