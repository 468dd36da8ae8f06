#pragma once
#include <cstddef>
#include <string>

#include "platform/xml/Xml.h"

// A streaming (SAX) reader over libxml2. Element and attribute names and attribute values
// are Windows-1252 like the DOM's; character data is delivered as UTF-16 code units, as it
// stands in the document, so a reader can count positions in UTF-16.
//
// The protections are the DOM's: nothing is fetched from the network, no external entity or
// DTD is read, and entity expansion is bounded.
namespace plat::xml {

// The attributes of one start element, in document order.
class SaxAttributes {
public:
    virtual ~SaxAttributes() = default;
    virtual std::size_t count() const = 0;
    // Qualified name and value of the attribute at an index; empty past the end.
    virtual std::string name(std::size_t index) const = 0;
    virtual std::string value(std::size_t index) const = 0;
    // The value of the attribute with this qualified name; false when there is none.
    virtual bool find(const std::string& name, std::string& value) const = 0;
};

// The handler of one parse. A callback returning a code other than 0 ends the parse; the
// parse then reports that code.
class SaxHandler {
public:
    virtual ~SaxHandler() = default;
    virtual long startElement(const std::string& qualifiedName, const SaxAttributes& attributes) = 0;
    virtual long endElement(const std::string& qualifiedName) = 0;
    virtual long characters(const char16_t* text, std::size_t length) = 0;
};

// Parses a file through the handler. The result's code is kParsed, a parse error code of
// Xml.h, or the handler's own code when it ended the parse (reason "Stopped by the handler.").
// A block size above 0 caps the bytes handed to the parser per read (tests use it to have text
// delivered in pieces); 0 leaves the parser's own size.
ParseResult parseSaxFile(const std::string& path, SaxHandler& handler, std::size_t blockSize = 0);
// Parses an XML text (UTF-8, or the encoding its declaration names).
ParseResult parseSaxText(const std::string& text, SaxHandler& handler);

}  // namespace plat::xml
