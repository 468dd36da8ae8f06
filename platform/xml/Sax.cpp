/*
 * Streams an XML file or text through libxml2 and hands its elements and text to a SaxHandler as
 * they are read. Both entry points pass a small read function to run, which creates the parser,
 * installs the callbacks and turns the outcome into a ParseResult. The callbacks find the State of
 * their parse through the parser context; it holds the handler, the first stop code and the count
 * of text delivered. Once a stop code is set, no handler method is called again, and that code
 * outranks whatever libxml2 reports.
 */
#include "platform/xml/Sax.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/fs/FileSystem.h"
#include "platform/text/Cp1252.h"

namespace plat::xml {
namespace {

// Entity expansion may add at most this many UTF-16 units to the document's own text.
constexpr std::size_t kMaxExpandedUnits = 32u * 1024 * 1024;

std::string narrow(const xmlChar* text, std::size_t length) {
    if (!text) return {};
    return plat::text::utf8ToCp1252(std::string_view(reinterpret_cast<const char*>(text), length));
}

std::string narrow(const xmlChar* text) {
    return text ? narrow(text, static_cast<std::size_t>(xmlStrlen(text))) : std::string();
}

// A local name "row" with prefix "m" gives "m:row"; without a prefix the local name stands alone.
std::string qualified(const xmlChar* localName, const xmlChar* prefix) {
    std::string name = narrow(localName);
    return prefix ? narrow(prefix) + ":" + name : name;
}

// Appends the UTF-16 units of well-formed UTF-8 (libxml2 delivers nothing else).
void appendUtf16(std::u16string& out, const xmlChar* text, std::size_t length) {
    // The lead byte gives the number of bytes that follow and its own payload bits; each further
    // byte adds six. In hexadecimal, C3 A9 becomes E9, one unit. F0 9F 98 80 becomes 1F600, which
    // is above FFFF and so is split: less 10000 it leaves F600, whose upper bits give D83D and
    // whose lower ten bits give DE00.
    std::size_t i = 0;
    while (i < length) {
        const unsigned char c = text[i];
        char32_t cp = c;
        std::size_t extra = 0;
        if (c >= 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        }
        // A sequence cut off by the end of the text is shortened to the bytes present, so the loop
        // below never reads past length.
        if (i + extra >= length) extra = length - i - 1;
        for (std::size_t k = 1; k <= extra; ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
        i += extra + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
}

// Presents libxml2's flat attribute array, which has five pointers per attribute: local name,
// prefix, namespace URI, value start and value end. Attribute 2 thus begins at entry 10, and its
// value runs from pointer 13 up to pointer 14 with no terminating zero. The array is borrowed from
// the parser, so the object is good only during the startElement call.
class Attributes final : public SaxAttributes {
public:
    Attributes(int count, const xmlChar** attributes) : m_count(count < 0 ? 0 : count), m_raw(attributes) {}
    std::size_t count() const override { return m_count; }
    std::string name(std::size_t index) const override {
        if (index >= m_count) return {};
        return qualified(m_raw[index * 5], m_raw[index * 5 + 1]);
    }
    std::string value(std::size_t index) const override {
        if (index >= m_count) return {};
        const xmlChar* begin = m_raw[index * 5 + 3];
        const xmlChar* end = m_raw[index * 5 + 4];
        return narrow(begin, static_cast<std::size_t>(end - begin));
    }
    bool find(const std::string& wanted, std::string& out) const override {
        for (std::size_t i = 0; i < m_count; ++i) {
            if (name(i) == wanted) {
                out = value(i);
                return true;
            }
        }
        return false;
    }

private:
    std::size_t m_count;
    const xmlChar** m_raw;
};

struct State {
    SaxHandler* handler = nullptr;
    long stopCode = 0;
    std::size_t inputBytes = 0;
    // UTF-16 units of character data seen so far, entity text included; compared with inputBytes
    // to bound expansion.
    std::size_t delivered = 0;
    // Tells our own size stop from a handler that happens to return the same code, so that the
    // reason text is right.
    bool overLimit = false;
    std::u16string buffer;
};

// The context argument is the parser context itself, libxml2's default user data, whose _private
// field run points at the State.
State& stateOf(void* context) {
    return *static_cast<State*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

// Only the first code is kept, so a later stop cannot change what the parse reports.
void stop(void* context, long code) {
    State& state = stateOf(context);
    if (state.stopCode == 0) state.stopCode = code;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

void onStart(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* /*uri*/,
             int /*namespaceCount*/, const xmlChar** /*namespaces*/, int attributeCount, int /*defaulted*/,
             const xmlChar** attributes) {
    State& state = stateOf(context);
    if (state.stopCode) return;
    const Attributes list(attributeCount, attributes);
    const long code = state.handler->startElement(qualified(localName, prefix), list);
    if (code) stop(context, code);
}

void onEnd(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* /*uri*/) {
    State& state = stateOf(context);
    if (state.stopCode) return;
    const long code = state.handler->endElement(qualified(localName, prefix));
    if (code) stop(context, code);
}

void onCharacters(void* context, const xmlChar* text, int length) {
    State& state = stateOf(context);
    if (state.stopCode || length <= 0) return;
    // The buffer is reused from call to call, so the handler must copy text it wants to keep.
    state.buffer.clear();
    appendUtf16(state.buffer, text, static_cast<std::size_t>(length));
    // Counted before the handler sees the piece, so text over the limit is never delivered. For a
    // 1000-byte document the limit is 1000 + 33554432 units.
    state.delivered += state.buffer.size();
    // Text can never hold more UTF-16 units than the bytes that encode it; more came from entities.
    if (state.delivered > state.inputBytes + kMaxExpandedUnits) {
        state.overLimit = true;
        stop(context, kEntityLimit);
        return;
    }
    const long code = state.handler->characters(state.buffer.data(), state.buffer.size());
    if (code) stop(context, code);
}

// Only internal entities are declared; an external one is never read.
void onEntityDecl(void* context, const xmlChar* name, int type, const xmlChar* publicId,
                  const xmlChar* systemId, xmlChar* content) {
    if (type != XML_INTERNAL_GENERAL_ENTITY && type != XML_INTERNAL_PARAMETER_ENTITY) return;
    xmlSAX2EntityDecl(context, name, type, publicId, systemId, content);
}

xmlParserInputPtr refuseEntity(void* /*context*/, const xmlChar* /*publicId*/, const xmlChar* /*systemId*/) {
    return nullptr;
}

void ignoreError(void* /*userData*/, xmlErrorPtr /*error*/) {}

template <typename ReadFn>
ParseResult run(SaxHandler& handler, const std::string& url, std::size_t inputBytes, ReadFn read) {
    ParseResult result;
    result.url = url;
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) {
        result.code = kNotWellFormed;
        result.reason = "The parser could not be created.";
        return result;
    }
    State state;
    state.handler = &handler;
    state.inputBytes = inputBytes;
    xmlSAXHandler* sax = context->sax;
    sax->initialized = XML_SAX2_MAGIC;
    // Replacing the default element callbacks means no element tree is built; the document object
    // libxml2 still makes holds little more than the entity declarations.
    sax->startElementNs = onStart;
    sax->endElementNs = onEnd;
    sax->startElement = nullptr;
    sax->endElement = nullptr;
    sax->characters = onCharacters;
    // Whitespace that a DTD makes ignorable and CDATA go the same way as plain text, so the
    // handler gets all character data and positions stay countable.
    sax->ignorableWhitespace = onCharacters;
    sax->cdataBlock = onCharacters;
    sax->entityDecl = onEntityDecl;
    sax->resolveEntity = refuseEntity;
    sax->externalSubset = nullptr;
    sax->processingInstruction = nullptr;
    sax->comment = nullptr;
    sax->serror = ignoreError;
    sax->warning = nullptr;
    sax->error = nullptr;
    sax->fatalError = nullptr;
    context->_private = &state;
    // No network, no DTD loaded, internal entities replaced by their text (counted above).
    const int flags = XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr doc = read(context, flags);
    const bool wellFormed = context->wellFormed != 0;
    // The error belongs to the context, so its text must be copied before the context is freed
    // below.
    const xmlError* error = xmlCtxtGetLastError(context);
    // The stop code is looked at first, since a parse that was cut short may also look malformed.
    if (state.stopCode) {
        result.code = state.stopCode;
        result.reason =
            state.overLimit ? "Entity expansion exceeds the allowed size." : "Stopped by the handler.";
    } else if (!wellFormed || !doc) {
        result.code = (error && error->code == XML_ERR_ENTITY_LOOP) ? kEntityLimit : kNotWellFormed;
        if (error) {
            result.line = error->line;
            result.column = error->int2;
            std::string message = error->message ? error->message : "";
            while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
            result.reason = plat::text::utf8ToCp1252(message);
        }
        if (result.reason.empty()) result.reason = "The document could not be parsed.";
    }
    if (doc) xmlFreeDoc(doc);
    // Freeing the context does not free its document. The comparison keeps a document that read
    // returned from being freed twice.
    if (context->myDoc && context->myDoc != doc) xmlFreeDoc(context->myDoc);
    context->myDoc = nullptr;
    xmlFreeParserCtxt(context);
    return result;
}

}  // namespace

ParseResult parseSaxFile(const std::string& path, SaxHandler& handler, std::size_t blockSize) {
    const auto host = plat::fs::hostPath(path);
    std::error_code ec;
    if (!host || !std::filesystem::is_regular_file(*host, ec)) {
        ParseResult result;
        result.code = kFileNotFound;
        result.url = path;
        result.reason = "The system cannot locate the object specified.";
        return result;
    }
    const auto size = std::filesystem::file_size(*host, ec);
    // The file is read here, in pieces, rather than through libxml2's loader (which the DOM
    // closes to everything outside its own parses).
    std::FILE* file = std::fopen(host->c_str(), "rb");
    if (!file) {
        ParseResult result;
        result.code = kFileNotFound;
        result.url = path;
        result.reason = "The system cannot locate the object specified.";
        return result;
    }
    struct Source {
        std::FILE* file;
        std::size_t blockSize;
    } source{file, blockSize};
    // Returns the bytes read, 0 at the end of the file and -1 on a read error, as libxml2 expects.
    const auto readCallback = [](void* context, char* buffer, int length) -> int {
        const Source& from = *static_cast<const Source*>(context);
        std::size_t wanted = length > 0 ? static_cast<std::size_t>(length) : 0;
        if (from.blockSize > 0) wanted = std::min(wanted, from.blockSize);
        const std::size_t got = std::fread(buffer, 1, wanted, from.file);
        return std::ferror(from.file) ? -1 : static_cast<int>(got);
    };
    const std::string url = *host;
    ParseResult result =
        run(handler, path, ec ? 0 : static_cast<std::size_t>(size), [&](xmlParserCtxtPtr context, int flags) {
            if (blockSize == 0)
                return xmlCtxtReadIO(context, readCallback, nullptr, &source, url.c_str(), nullptr, flags);
            // Small blocks go through the push interface, which, unlike the pull reader, copes
            // with a declaration or a name cut anywhere.
            std::vector<char> block(std::min<std::size_t>(blockSize, 1u << 20));
            if (xmlCtxtResetPush(context, nullptr, 0, url.c_str(), nullptr) != 0) return xmlDocPtr{nullptr};
            xmlCtxtUseOptions(context, flags);
            for (;;) {
                const int got = readCallback(&source, block.data(), static_cast<int>(block.size()));
                if (got < 0) {
                    // A failed read is no document, whatever was parsed before it.
                    if (context->myDoc) xmlFreeDoc(context->myDoc);
                    context->myDoc = nullptr;
                    context->wellFormed = 0;
                    return xmlDocPtr{nullptr};
                }
                // An empty read is the end of the file: it is passed on with the terminate flag so
                // that the parser can notice an unfinished document, and then ends the loop. A
                // parse error ends it too.
                if (xmlParseChunk(context, block.data(), got, got == 0 ? 1 : 0) != 0 || got == 0) break;
            }
            xmlDocPtr doc = context->myDoc;
            context->myDoc = nullptr;
            return doc;
        });
    std::fclose(file);
    return result;
}

ParseResult parseSaxText(const std::string& text, SaxHandler& handler) {
    return run(handler, std::string(), text.size(), [&](xmlParserCtxtPtr context, int flags) {
        return xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                 flags);
    });
}

}  // namespace plat::xml
