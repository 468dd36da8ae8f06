#include "platform/docview/MailReader.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <vector>

#include "platform/text/Cp1252.h"
#include "platform/text/Markup.h"

namespace plat::docview {
namespace {

// Multipart nesting deeper than this is not followed.
constexpr int kMaxDepth = 16;

std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string toUtf8(const std::string& bytes, const std::string& charset) {
    const std::string name = lower(trim(charset));
    if (name.empty() || name == "us-ascii" || name == "windows-1252" || name == "iso-8859-1")
        return plat::text::cp1252ToUtf8(bytes);
    QStringDecoder decoder(name.c_str());
    if (!decoder.isValid()) return plat::text::cp1252ToUtf8(bytes);
    return QString(decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())))).toStdString();
}

std::string decodeQuotedPrintable(const std::string& text, bool underscoreIsBlank) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=' && i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r')) {
            ++i;  // a soft line break
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '=' && i + 2 < text.size() &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += underscoreIsBlank && c == '_' ? ' ' : c;
        }
    }
    return out;
}

std::string decodeBase64(const std::string& text) {
    const QByteArray decoded = QByteArray::fromBase64(QByteArray(text.data(), qsizetype(text.size())));
    return std::string(decoded.constData(), std::size_t(decoded.size()));
}

// A header value with its encoded words (=?charset?B|Q?text?=) decoded; other bytes as Windows-1252.
std::string decodeHeader(const std::string& value) {
    std::string out;
    std::size_t i = 0;
    bool lastWasEncoded = false;
    while (i < value.size()) {
        const std::size_t start = value.find("=?", i);
        std::size_t q1 = start == std::string::npos ? start : value.find('?', start + 2);
        std::size_t q2 = q1 == std::string::npos ? q1 : value.find('?', q1 + 1);
        std::size_t end = q2 == std::string::npos ? q2 : value.find("?=", q2 + 1);
        if (end == std::string::npos) {
            out += plat::text::cp1252ToUtf8(value.substr(i));
            break;
        }
        const std::string between = value.substr(i, start - i);
        // Blanks between two encoded words are not part of the text.
        if (!(lastWasEncoded && trim(between).empty())) out += plat::text::cp1252ToUtf8(between);
        const std::string charset = value.substr(start + 2, q1 - start - 2);
        const char kind = char(std::toupper(static_cast<unsigned char>(value[q1 + 1])));
        const std::string encoded = value.substr(q2 + 1, end - q2 - 1);
        const std::string bytes = kind == 'B' ? decodeBase64(encoded) : decodeQuotedPrintable(encoded, true);
        out += toUtf8(bytes, charset.substr(0, charset.find('*')));
        lastWasEncoded = true;
        i = end + 2;
    }
    return out;
}

struct Part {
    std::map<std::string, std::string> headers;  // lower-case names, raw values
    std::string body;
};

// A header keeps at most this much of its value: what a message shows of it fits a page, and
// a header of megabytes would only cost time and memory.
constexpr std::size_t kMaxHeaderBytes = 16384;

// The headers the view reads; any others (a message may carry them by the hundred thousand)
// are passed over.
bool usedHeader(const std::string& lowerName) {
    static const char* const kUsed[] = {"from",
                                        "to",
                                        "cc",
                                        "date",
                                        "subject",
                                        "content-type",
                                        "content-disposition",
                                        "content-transfer-encoding"};
    for (const char* used : kUsed)
        if (lowerName == used) return true;
    return false;
}

Part splitPart(const std::string& bytes) {
    Part part;
    std::size_t pos = 0;
    std::string name, value;
    auto flush = [&] {
        if (!name.empty()) {
            const std::string key = lower(name);
            if (usedHeader(key)) part.headers.emplace(key, trim(value));
        }
        name.clear();
        value.clear();
    };
    // Appends to the header's value up to its bound.
    auto add = [&](const char* text, std::size_t length) {
        if (value.size() < kMaxHeaderBytes)
            value.append(text, std::min(length, kMaxHeaderBytes - value.size()));
    };
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        // Only the bounded start of a long line is ever copied.
        std::size_t length = end - pos;
        if (length > 0 && bytes[pos + length - 1] == '\r') --length;
        const std::string line = bytes.substr(pos, std::min(length, kMaxHeaderBytes + 1));
        pos = end + 1;
        if (line.empty()) break;
        if ((line[0] == ' ' || line[0] == '\t') && !name.empty()) {
            const std::string folded = " " + trim(line);
            add(folded.data(), folded.size());
            continue;
        }
        flush();
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        name = line.substr(0, colon);
        add(line.data() + colon + 1, line.size() - colon - 1);
    }
    flush();
    part.body = pos < bytes.size() ? bytes.substr(pos) : std::string();
    return part;
}

std::string header(const Part& part, const std::string& name) {
    auto it = part.headers.find(name);
    return it == part.headers.end() ? std::string() : it->second;
}

// A parameter of a structured header ("boundary", "charset", "name", "filename").
std::string parameter(const std::string& value, const std::string& name) {
    const std::string low = lower(value);
    std::size_t at = 0;
    while ((at = low.find(name, at)) != std::string::npos) {
        const bool starts = at == 0 || low[at - 1] == ';' || low[at - 1] == ' ' || low[at - 1] == '\t';
        std::size_t eq = at + name.size();
        while (eq < low.size() && low[eq] == ' ') ++eq;
        if (!starts || eq >= low.size() || low[eq] != '=') {
            at += name.size();
            continue;
        }
        std::size_t i = eq + 1;
        while (i < value.size() && value[i] == ' ') ++i;
        if (i < value.size() && value[i] == '"') {
            const std::size_t close = value.find('"', i + 1);
            return value.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
        }
        const std::size_t stop = value.find_first_of("; \t", i);
        return value.substr(i, stop == std::string::npos ? std::string::npos : stop - i);
    }
    return {};
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = i + 2 < text.size() && text[i] == '%' ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low >= 0) {
            out += char(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A parameter in its extended form (name*=charset'language'%xx..., or continued as name*0*=,
// name*1*= ...) as UTF-8; empty when the header has no such form of it.
std::string extendedParameter(const std::string& value, const std::string& name) {
    std::string whole = parameter(value, name + "*");
    std::string charset;
    bool encoded = !whole.empty();
    if (whole.empty()) {
        // Continuations: the first piece names the charset when it is encoded.
        for (int piece = 0; piece < 100; ++piece) {
            const std::string number = name + "*" + std::to_string(piece);
            std::string part = parameter(value, number + "*");
            const bool partEncoded = !part.empty();
            if (part.empty()) part = parameter(value, number);
            if (part.empty()) break;
            // Only the pieces marked with a star are percent-encoded; the charset comes first.
            if (piece == 0) encoded = partEncoded;
            if (piece > 0 && encoded && !partEncoded) {
                // A plain piece after encoded ones: its percent signs are its own.
                std::string escaped;
                for (char c : part) escaped += c == '%' ? std::string("%25") : std::string(1, c);
                part = escaped;
            }
            whole += part;
        }
        if (whole.empty()) return {};
    }
    if (encoded) {
        const std::size_t first = whole.find('\'');
        const std::size_t second = first == std::string::npos ? first : whole.find('\'', first + 1);
        if (second != std::string::npos) {
            charset = whole.substr(0, first);
            whole = whole.substr(second + 1);
        }
        whole = percentDecoded(whole);
    }
    return toUtf8(whole, charset);
}

// The name an attachment is given, as UTF-8: the extended form of "filename" or "name" where the
// header has one, else the plain value with its encoded words decoded.
std::string attachmentName(const std::string& disposition, const std::string& type) {
    std::string name = extendedParameter(disposition, "filename");
    if (name.empty()) name = extendedParameter(type, "name");
    if (!name.empty()) return name;
    name = parameter(disposition, "filename");
    if (name.empty()) name = parameter(type, "name");
    return decodeHeader(name);
}

// Elements whose content is no text of the page.
bool hiddenElement(const xmlNode* node) {
    static const char* const kHidden[] = {"head", "script", "style", "title", "template", "noscript"};
    for (const char* name : kHidden)
        if (std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0) return true;
    return false;
}

// Elements that begin a line of their own.
bool blockElement(const xmlNode* node) {
    static const char* const kBlocks[] = {"p",  "div", "br",  "li",         "tr",    "h1", "h2", "h3", "h4",
                                          "h5", "h6",  "pre", "blockquote", "table", "ul", "ol", "hr"};
    for (const char* name : kBlocks)
        if (std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0) return true;
    return false;
}

// Table cells: the text of one is kept apart from the text of the cell before it in its row.
bool cellElement(const xmlNode* node) {
    return std::strcmp(reinterpret_cast<const char*>(node->name), "td") == 0 ||
           std::strcmp(reinterpret_cast<const char*>(node->name), "th") == 0;
}

// The text of an HTML part (UTF-8): its words with blanks collapsed, a line for each block, a
// blank between cells of a row. The walk uses its own stack, so any depth of markup is safe.
std::string htmlText(const std::string& html) {
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                        HTML_PARSE_COMPACT | XML_PARSE_HUGE;
    htmlDocPtr document = htmlReadMemory(html.data(), int(std::min<std::size_t>(html.size(), INT32_MAX)),
                                         nullptr, "utf-8", options);
    if (!document) return {};
    std::string text;
    bool blank = false;
    auto newLine = [&] {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (!text.empty() && text.back() != '\n') text += '\n';
        blank = false;
    };
    std::vector<xmlNodePtr> stack;
    if (xmlNodePtr root = xmlDocGetRootElement(document)) stack.push_back(root);
    while (!stack.empty()) {
        xmlNodePtr node = stack.back();
        stack.pop_back();
        if (!node) {  // the end of a block
            newLine();
            continue;
        }
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            for (const xmlChar* c = node->content; c && *c; ++c) {
                if (std::isspace(*c)) {
                    blank = true;
                    continue;
                }
                if (blank && !text.empty() && text.back() != '\n') text += ' ';
                blank = false;
                text += char(*c);
            }
            continue;
        }
        if (node->type != XML_ELEMENT_NODE || hiddenElement(node)) continue;
        if (cellElement(node)) blank = true;
        if (blockElement(node)) {
            newLine();
            stack.push_back(nullptr);
        }
        // Children in reverse, so that the first is taken next.
        std::vector<xmlNodePtr> children;
        for (xmlNodePtr child = node->children; child; child = child->next) children.push_back(child);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    xmlFreeDoc(document);
    newLine();
    return text;
}

void readPart(const std::string& bytes, int depth, MailMessage& message, std::string& plain,
              std::string& html) {
    const Part part = splitPart(bytes);
    const std::string type = header(part, "content-type");
    const std::string mime = lower(trim(type.substr(0, type.find(';'))));
    const std::string disposition = header(part, "content-disposition");
    const std::string name = attachmentName(disposition, type);
    if (mime.rfind("multipart/", 0) == 0 && depth < kMaxDepth) {
        const std::string boundary = parameter(type, "boundary");
        if (boundary.empty()) return;
        const std::string marker = "--" + boundary;
        std::size_t at = part.body.find(marker);
        while (at != std::string::npos) {
            std::size_t start = part.body.find('\n', at);
            if (start == std::string::npos || part.body.compare(at + marker.size(), 2, "--") == 0) break;
            ++start;
            std::size_t next = part.body.find("\n" + marker, start);
            const std::string child =
                part.body.substr(start, next == std::string::npos ? std::string::npos : next - start + 1);
            readPart(child, depth + 1, message, plain, html);
            at = next == std::string::npos ? next : next + 1;
        }
        return;
    }
    // A text part shown inline is read even when it is named (mailers name the HTML of a message
    // "message.html"); other named parts and those marked as attachments are listed.
    const std::string shown = lower(trim(disposition.substr(0, disposition.find(';'))));
    const bool inlineText = shown == "inline" && (mime == "text/plain" || mime == "text/html");
    if (shown == "attachment" || (!name.empty() && !inlineText)) {
        message.attachments.push_back(name.empty() ? std::string("(unnamed)") : name);
        return;
    }
    if (mime != "text/plain" && mime != "text/html" && !mime.empty()) return;
    const std::string encoding = lower(header(part, "content-transfer-encoding"));
    std::string body = part.body;
    if (encoding == "quoted-printable")
        body = decodeQuotedPrintable(body, false);
    else if (encoding == "base64")
        body = decodeBase64(body);
    body = toUtf8(body, parameter(type, "charset"));
    if (mime == "text/html") {
        if (html.empty()) html = htmlText(body);
    } else if (plain.empty()) {
        plain = body;
    }
}

}  // namespace

MailMessage readMail(const std::string& bytes) {
    MailMessage message;
    const Part top = splitPart(bytes);
    message.from = decodeHeader(header(top, "from"));
    message.to = decodeHeader(header(top, "to"));
    message.cc = decodeHeader(header(top, "cc"));
    message.date = decodeHeader(header(top, "date"));
    message.subject = decodeHeader(header(top, "subject"));
    std::string plain, html;
    readPart(bytes, 0, message, plain, html);
    // An HTML part is shown as its text: the page then carries no markup of the message's.
    message.bodyIsHtml = plain.empty() && !html.empty();
    message.body = message.bodyIsHtml ? html : plain;
    return message;
}

std::string mailToHtml(const MailMessage& message) {
    std::string page = "<html><head><meta charset=\"utf-8\"></head><body><p>";
    const std::pair<const char*, const std::string*> fields[] = {{"From", &message.from},
                                                                 {"To", &message.to},
                                                                 {"Cc", &message.cc},
                                                                 {"Date", &message.date},
                                                                 {"Subject", &message.subject}};
    for (const auto& field : fields)
        if (!field.second->empty())
            page += std::string("<b>") + field.first + ":</b> " + plat::text::escapeMarkup(*field.second) +
                    "<br>";
    page += "</p><hr>";
    {
        std::string text = plat::text::escapeMarkup(message.body);
        std::string lines;
        for (char c : text) {
            if (c == '\r') continue;
            if (c == '\n')
                lines += "<br>";
            else
                lines += c;
        }
        page += "<p style=\"white-space: pre-wrap\">" + lines + "</p>";
    }
    if (!message.attachments.empty()) {
        page += "<hr><p><b>Attachments:</b>";
        for (const std::string& name : message.attachments) page += "<br>" + plat::text::escapeMarkup(name);
        page += "</p>";
    }
    return page + "</body></html>";
}

}  // namespace plat::docview
