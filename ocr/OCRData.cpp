#include "ocr/OCRData.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include "devkit/VXLogger.h"
#include "foundation/logstartup/ElapsedTime.h"
#include "foundation/text/LogLocation.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/Cp1252.h"
#include "platform/xml/Sax.h"

#define OCR_DATA_LOCATED(text) WithLogLocation((text), "OCRDataSaxParser", __LINE__, __PRETTY_FUNCTION__)

OcrRect UnionOcrRect(const OcrRect& a, const OcrRect& b) {
    if (a.IsEmpty()) return b.IsEmpty() ? OcrRect{} : b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool IntersectOcrRect(OcrRect& out, const OcrRect& a, const OcrRect& b) {
    const OcrRect common{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                         std::min(a.bottom, b.bottom)};
    if (common.IsEmpty()) {
        out = OcrRect{};
        return false;
    }
    out = common;
    return true;
}

int ReadOcrNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint32_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
        ++i;
    }
    if (negative) value = 0u - value;
    return static_cast<int>(value);
}

namespace {

// The handler of one read. It stops the parse with a reason where the format is broken.
class OcrSaxHandler final : public plat::xml::SaxHandler {
public:
    static constexpr long kFormatError = 1;

    // `textBudget`: the characters of text the read may meet in all (the file's size and the
    // allowance beyond it).
    OcrSaxHandler(std::shared_ptr<OcrPageList> pages, const OcrReadOptions& options, std::uint64_t textBudget)
        : m_pages(std::move(pages)), m_options(options), m_textBudget(textBudget) {}

    const std::string& reason() const { return m_reason; }

    // Hands over a page the read left open (cut short by a failure), as its end would have.
    void finishOpenPage() {
        if (m_page) pageRead();
    }

    long startElement(const std::string& name, const plat::xml::SaxAttributes& attributes) override {
        if (m_state == 0) {
            if (name == "Page") return startPage(attributes);
            return 0;
        }
        if (m_state == 1) return startPageItem(name, attributes);
        return 0;
    }

    long endElement(const std::string& name) override {
        if (m_state == 1 && name == "Page") {
            m_state = 0;
            if (!pageRead()) return kStopped;
        } else if (m_state == 2) {
            m_state = 1;
        }
        return 0;
    }

    long characters(const char16_t* text, std::size_t length) override {
        // Counted wherever it stands, held or not: entities may make a few bytes into megabytes.
        m_textSeen += length;
        if (m_textSeen > m_textBudget) {
            dropElement();
            return fail("more text than the file's " +
                        std::to_string(m_textBudget - m_options.limits.textBeyondFile) +
                        " bytes hold (entities expanding beyond them)");
        }
        if (m_state != 2) return 0;
        // A line break has no text, even when the file puts characters inside it.
        const bool kept = m_element && m_element->type != OCR_ELEMENT_LINE_BREAK;
        if (m_elementType != OCR_ELEMENT_LINE_BREAK) {
            m_elementText += length;
            if (m_elementText > m_options.limits.charactersPerWord) {
                dropElement();
                return fail("a word or mark of more than " +
                            std::to_string(m_options.limits.charactersPerWord) + " characters on page " +
                            std::to_string(m_pages->size()));
            }
        }
        if (kept) m_element->text += plat::text::utf16ToCp1252(std::u16string_view(text, length));
        return 0;
    }

    // The caller ended the read from its page callback (no parse code is positive and this large).
    static constexpr long kStopped = 1000;

private:
    long fail(const std::string& reason) {
        m_reason = reason;
        return kFormatError;
    }

    // The element being read is not kept: a failure ends the read with the page as it was
    // before the element.
    void dropElement() {
        if (m_page && m_element && !m_page->elements.empty() && m_page->elements.back() == m_element)
            m_page->elements.pop_back();
        m_element.reset();
    }

    // The page is read: the caller sees it, then it lets its elements go when it reads page by
    // page. False when the caller ends the read.
    bool pageRead() {
        const std::shared_ptr<SOCRPage> page = std::move(m_page);
        m_page.reset();
        m_element.reset();
        if (!m_options.onPageRead) return true;
        const bool goOn = m_options.onPageRead(m_pages->size() - 1);
        page->elements.clear();
        page->elements.shrink_to_fit();
        return goOn;
    }

    long startPage(const plat::xml::SaxAttributes& attributes) {
        // A page without attributes is passed over with its content.
        if (attributes.count() == 0) return 0;
        std::string value;
        if (!attributes.find("PageNum", value)) return fail("PageNum missing");
        auto page = std::make_shared<SOCRPage>();
        page->pageNum = static_cast<std::uint16_t>(ReadOcrNumber(value));
        m_held = m_options.heldPage == OcrReadOptions::kAllPages || m_options.heldPage == m_pages->size();
        m_pages->push_back(page);
        m_page = page;
        m_pageElements = 0;
        m_state = 1;
        return 0;
    }

    long startPageItem(const std::string& name, const plat::xml::SaxAttributes& attributes) {
        int type = OCR_ELEMENT_NONE;
        if (name == "Word") {
            type = OCR_ELEMENT_WORD;
        } else if (name == "Punc") {
            type = OCR_ELEMENT_PUNCTUATION;
        } else if (name == "CR") {
            type = OCR_ELEMENT_LINE_BREAK;
        } else {
            // Its own text is dropped; elements nested in it are read as page items.
            m_element.reset();
            VXLogPPError(OCR_DATA_LOCATED("Unexpected page item: " + name).c_str());
            return 0;
        }
        // Counted whether held or not: the limits bound the read's time as well as its memory.
        if (m_pageElements >= m_options.limits.elementsPerPage)
            return fail("more than " + std::to_string(m_options.limits.elementsPerPage) +
                        " words, marks and line breaks on page " + std::to_string(m_pages->size()));
        if (m_allElements >= m_options.limits.elementsInAll)
            return fail("more than " + std::to_string(m_options.limits.elementsInAll) +
                        " words, marks and line breaks in the file");
        ++m_pageElements;
        ++m_allElements;
        // An element of a page that is not held is checked but not kept (nor its text).
        m_element = m_held ? std::make_shared<SOCRObject>() : nullptr;
        if (m_element) m_element->type = type;
        m_elementType = type;
        m_elementText = 0;
        if (type != OCR_ELEMENT_LINE_BREAK && attributes.count() > 0) {
            // One pass over the attributes; of repeated names the first counts, as a lookup by
            // name finds it.
            static const char* const kNames[4] = {"X1", "Y1", "X2", "Y2"};
            int values[4] = {};
            bool found[4] = {};
            for (std::size_t a = 0; a < attributes.count(); ++a) {
                const std::string name = attributes.name(a);
                for (int i = 0; i < 4; ++i) {
                    if (!found[i] && name == kNames[i]) {
                        values[i] = ReadOcrNumber(attributes.value(a));
                        found[i] = true;
                        break;
                    }
                }
            }
            for (int i = 0; i < 4; ++i)
                if (!found[i]) return fail(std::string(kNames[i]) + " missing");
            if (m_element) m_element->box = {values[0], values[1], values[2], values[3]};
        }
        m_state = 2;
        if (m_page && m_element) m_page->elements.push_back(m_element);
        return 0;
    }

    std::shared_ptr<OcrPageList> m_pages;
    const OcrReadOptions& m_options;
    std::shared_ptr<SOCRPage> m_page;
    std::shared_ptr<SOCRObject> m_element;
    bool m_held = true;
    std::size_t m_pageElements = 0;
    std::size_t m_allElements = 0;
    int m_state = 0;
    std::string m_reason;
    const std::uint64_t m_textBudget;
    std::uint64_t m_textSeen = 0;
    int m_elementType = OCR_ELEMENT_NONE;
    std::size_t m_elementText = 0;
};

}  // namespace

bool COCRDataSaxParser::Process(const std::string& path, const std::shared_ptr<OcrPageList>& pages,
                                std::size_t readBlockSize) {
    OcrReadOptions options;
    options.readBlockSize = readBlockSize;
    return Process(path, pages, options);
}

bool COCRDataSaxParser::Process(const std::string& path, const std::shared_ptr<OcrPageList>& pages,
                                const OcrReadOptions& options) {
    if (!pages) {
        VXLogPPError(OCR_DATA_LOCATED("Pages are not valid").c_str());
        return false;
    }
    // The text a file may hold: its own bytes (no character takes less than one) and the
    // allowance; an unreadable size leaves it to the parser's own bound.
    plat::fs::Status status;
    const std::uint64_t textBudget = plat::fs::status(path, status) == 0 && status.size >= 0
                                         ? std::uint64_t(status.size) + options.limits.textBeyondFile
                                         : std::numeric_limits<std::uint64_t>::max();
    OcrSaxHandler handler(pages, options, textBudget);
    const plat::xml::ParseResult result = plat::xml::parseSaxFile(path, handler, options.readBlockSize);
    if (result.code == plat::xml::kParsed) return true;
    if (result.code == OcrSaxHandler::kStopped) return false;
    handler.finishOpenPage();
    const std::string reason = result.code == OcrSaxHandler::kFormatError ? handler.reason() : result.reason;
    VXLogPPError(OCR_DATA_LOCATED("An error occurred while parsing " + path + " : " + reason).c_str());
    return false;
}

COCRData::COCRData(const std::string& path, const std::string& name)
    : m_pPages(std::make_shared<OcrPageList>()), m_strName(name), m_strPath(path) {}

std::string COCRData::GetFileName(bool asIs) const {
    if (asIs) return m_strPath;
    std::string name = m_strPath;
    if (name.empty() || name.back() != '\\') name += '\\';
    return name + m_strName + ".xml";
}

bool COCRData::OpenFileSax() {
    return Read(nullptr);
}

bool COCRData::ReadPageByPage(const std::function<bool(std::size_t)>& onPage) {
    return Read(onPage);
}

bool COCRData::Read(const std::function<bool(std::size_t)>& onPage) {
    CElapsedTimer timer("COCRData::OpenFileSax");
    const std::string path = GetFileName(true);
    m_pPages->clear();
    m_bNoPage = true;
    m_bRestart = true;
    std::string elapsed;
    timer.Report(elapsed, false, "Open and process XML");
    OcrReadOptions options;
    options.readBlockSize = m_nReadBlockSize;
    options.limits = m_limits;
    options.heldPage = m_nHeldPage;
    options.onPageRead = onPage;
    if (COCRDataSaxParser::Process(path, m_pPages, options)) {
        timer.Report(elapsed, false, "Finished processing XML");
        return true;
    }
    VXLogPPInfo(("Failed to open xml file: " + path).c_str());
    return false;
}

void COCRData::SelectPage(std::uint32_t index) {
    m_bNoPage = true;
    m_bRestart = true;
    if (index < m_pPages->size()) {
        m_bNoPage = false;
        m_nPage = index;
    }
}

bool COCRData::Advance(SOCRObject& out) {
    const auto& elements = (*m_pPages)[m_nPage]->elements;
    if (m_bRestart) {
        m_nElement = 0;
        m_bRestart = false;
    } else if (m_nElement < elements.size()) {
        ++m_nElement;
    }
    if (m_nElement < elements.size()) {
        out = *elements[m_nElement];
        return true;
    }
    m_bRestart = true;
    return false;
}

bool COCRData::GetNextElement(SOCRObject& out) {
    if (m_pPages->empty() || m_bNoPage || m_nPage >= m_pPages->size() ||
        (*m_pPages)[m_nPage]->elements.empty()) {
        m_bRestart = true;
        return false;
    }
    return Advance(out);
}

bool COCRData::GetNextWord(SOCRObject& out) {
    if (!GetNextElement(out)) return false;
    while (out.type != OCR_ELEMENT_WORD && out.type != OCR_ELEMENT_PUNCTUATION) {
        if (!Advance(out)) return false;
    }
    return true;
}
