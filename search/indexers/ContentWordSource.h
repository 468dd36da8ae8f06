#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// One word of a native document's text, as the document-view content indexer delivers it.
struct ContentWord {
    std::string text;
    std::uint16_t page = 0;    // the page number of the word's line
    std::uint32_t offset = 0;  // character offset of the word's first character in the document text
    std::uint8_t line = 0;     // the line's index within its page, from 0
};

// The words of a native document. The document-view subsystem implements it over its SDK and
// registers a factory; the word index only uses this interface.
class IContentWordSource {
public:
    virtual ~IContentWordSource() = default;
    // Closes what is open and opens the document; the two flags are the viewer's own.
    virtual bool Open(const std::string& path, bool firstFlag, bool secondFlag) = 0;
    // The open document's page count; 0 when nothing is open.
    virtual std::uint16_t GetNumPages() const = 0;
    // The next word; false when nothing is open and after the last word.
    virtual bool GetNextWord(ContentWord& word) = 0;
};

using ContentWordSourceFactory = std::function<std::unique_ptr<IContentWordSource>()>;

// Registers the factory of the process's content word source, replacing the one before; an
// empty factory removes it.
void RegisterContentWordSource(ContentWordSourceFactory factory);
// A new source from the registered factory; null when none is registered.
std::unique_ptr<IContentWordSource> CreateContentWordSource();
