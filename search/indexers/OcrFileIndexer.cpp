#include "search/indexers/OcrFileIndexer.h"

#include <charconv>

COcrFileIndexer::COcrFileIndexer() = default;

COcrFileIndexer::~COcrFileIndexer() {
    COcrFileIndexer::CloseFile();
}

std::uint16_t OcrCoordinate(const std::string& value) {
    std::size_t pos = value.find_first_not_of(" \t\r\n");
    if (pos == std::string::npos) return 0;
    if (value[pos] == '+') ++pos;
    long long number = 0;
    const auto result = std::from_chars(value.data() + pos, value.data() + value.size(), number);
    if (result.ec != std::errc()) return 0;
    return static_cast<std::uint16_t>(number);
}

bool COcrFileIndexer::OpenFile(const std::string& path) {
    CloseFile();
    m_pDocument = std::make_unique<XMLDoc>(1);
    if (!m_pDocument->Load(path)) return false;
    const XmlNodePtr root = m_pDocument->GetDocumentElement();
    if (!root) return false;
    m_pages = XMLDoc::SelectNodes(root, ".//Page");
    if (!m_pages) return false;
    m_nPageCount = m_pages.length();
    m_nPageIndex = 0;
    return true;
}

unsigned COcrFileIndexer::GetItemCount() {
    return static_cast<std::uint16_t>(m_nPageCount);
}

void COcrFileIndexer::DropPage() {
    m_page = XmlNodePtr();
    m_words = XmlNodeListPtr();
    m_word = XmlNodePtr();
    m_nWordCount = 0;
    m_nWordIndex = 0;
    ++m_nPageIndex;
}

bool COcrFileIndexer::GetNextWord(const char*& text, std::uint16_t& page, std::uint16_t& x1,
                                  std::uint16_t& y1, std::uint16_t& x2, std::uint16_t& y2) {
    for (;;) {
        if (m_nPageIndex >= m_nPageCount) return false;
        if (!m_page) {
            m_page = m_pages.item(m_nPageIndex);
            if (!m_page) return false;
            m_words = XMLDoc::SelectNodes(m_page, ".//Word");
            if (!m_words) {
                DropPage();
                continue;
            }
            m_nWordCount = m_words.length();
            m_nWordIndex = 0;
        }
        if (m_nWordIndex >= m_nWordCount) {
            DropPage();
            continue;
        }
        break;
    }
    m_word = m_words.item(m_nWordIndex++);
    if (!m_word) return false;
    m_strWordText = XMLDoc::GetNodeText(m_word);
    text = m_strWordText.c_str();
    page = static_cast<std::uint16_t>(m_nPageIndex + 1);
    x1 = OcrCoordinate(XMLDoc::GetAttributeValue(m_word, "X1"));
    y1 = OcrCoordinate(XMLDoc::GetAttributeValue(m_word, "Y1"));
    x2 = OcrCoordinate(XMLDoc::GetAttributeValue(m_word, "X2"));
    y2 = OcrCoordinate(XMLDoc::GetAttributeValue(m_word, "Y2"));
    return true;
}

bool COcrFileIndexer::CloseFile() {
    m_word = XmlNodePtr();
    m_words = XmlNodeListPtr();
    m_page = XmlNodePtr();
    m_pages = XmlNodeListPtr();
    m_nPageCount = m_nPageIndex = m_nWordCount = m_nWordIndex = 0;
    m_pDocument.reset();
    m_strWordText.clear();
    return true;
}
