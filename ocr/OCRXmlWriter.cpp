/*
 * Turns OCR pages held in memory into XML and does the coordinate arithmetic for element boxes.
 * The overload taking a path opens the file and passes a store over it to the other overload,
 * which goes page by page and hands each element to writeElement. A short write ends the work and
 * travels back up as false. Copying the DTD is a separate step: writing a DOCTYPE line does not
 * trigger it.
 */
#include "ocr/OCRXmlWriter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "bundle/xml/DtdFolder.h"
#include "foundation/xml/XMLDoc.h"
#include "foundation/xml/XmlStore.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/Cp1252.h"

namespace {

// The host path of a file to be created: its folder must exist.
std::string hostPathForNewFile(const std::string& path) {
    // A path that already resolves is used whole. Otherwise only the folder is resolved and the
    // last component is appended; an empty result means the folder did not resolve.
    if (auto exact = plat::fs::hostPath(path)) return *exact;
    std::string name = path;
    for (char& c : name)
        if (c == '\\') c = '/';
    const std::size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) return plat::text::cp1252ToUtf8(name);
    // For a name directly under the root, the slash itself is the folder, and joining adds no
    // second one.
    const auto folder = plat::fs::hostPath(name.substr(0, slash == 0 ? 1 : slash));
    if (!folder) return {};
    return *folder + (slash == 0 ? "" : "/") + plat::text::cp1252ToUtf8(name.substr(slash + 1));
}

bool writeElement(CXmlStore& store, const SOCRObject& element) {
    if (element.type == OCR_ELEMENT_LINE_BREAK) return store.Write("    <CR/>\r\n");
    // Other element types are left out but count as success, so the page goes on.
    if (element.type != OCR_ELEMENT_WORD && element.type != OCR_ELEMENT_PUNCTUATION) return true;
    const char* tag = element.type == OCR_ELEMENT_WORD ? "Word" : "Punc";
    char head[128];
    // Even with four coordinates as long as -2147483648 the tag takes 78 characters, so the buffer
    // never cuts it.
    const int length =
        std::snprintf(head, sizeof head, "    <%s X1=\"%d\" Y1=\"%d\" X2=\"%d\" Y2=\"%d\">", tag,
                      element.box.left, element.box.top, element.box.right, element.box.bottom);
    const std::string tail = std::string("</") + tag + ">\r\n";
    return store.Write(head, length) && store.Write(EscapeOcrText(element.text).c_str()) &&
           store.Write(tail.c_str());
}

}  // namespace

// The OCR file's character data follows the document layer's escaping: the five entities, bytes
// above 127 as character references, control bytes other than tab and line ends as blanks.
std::string EscapeOcrText(const std::string& text) { return XMLDoc::EscapeText(text); }

bool WriteOcrXml(CXmlStore& store, const std::string& guid, const OcrPageList& pages, bool withDocType) {
    if (!store.Write("<?xml version=\"1.0\" standalone=\"no\" ?>\r\n")) return false;
    if (withDocType && !store.Write("<!DOCTYPE OCRDocument SYSTEM \"ocr2002_11_07.dtd\" >\r\n")) return false;
    if (!store.Write(("<OCRDocument GUID=\"" + guid + "\">\r\n").c_str())) return false;
    for (const auto& page : pages) {
        if (!page) continue;
        char line[64];
        const int length = std::snprintf(line, sizeof line, "  <Page PageNum=\"%d\">\r\n", page->pageNum);
        if (!store.Write(line, length)) return false;
        for (const auto& element : page->elements)
            if (element && !writeElement(store, *element)) return false;
        if (!store.Write("  </Page>\r\n")) return false;
    }
    return store.Write("</OCRDocument>\r\n");
}

bool WriteOcrXml(const std::string& path, const std::string& guid, const OcrPageList& pages,
                 bool withDocType) {
    const std::string host = hostPathForNewFile(path);
    std::FILE* file = host.empty() ? nullptr : std::fopen(host.c_str(), "wb");
    if (!file) return false;
    CXmlFileStore store(file);
    const bool written = WriteOcrXml(store, guid, pages, withDocType);
    // Closing flushes what stdio still buffers, so a full disk may show up only here. It runs even
    // after a failed write.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

int ScaleOcrCoordinate(int value, double factor) {
    if (factor == 1.0) return value;
    // Negative values also move toward zero: -7 at 0.5 gives -3.5, then -3.
    const double scaled = std::trunc(static_cast<double>(value) * factor);
    // NaN, as from 0 times infinity, would pass through the clamp, and converting it or an
    // out-of-range double to int is undefined.
    if (std::isnan(scaled)) return 0;
    return static_cast<int>(std::clamp(scaled, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

int OcrBoxMargin(int height) {
    const long long h = std::llabs(static_cast<long long>(height));
    if (h == 0) return 0;
    // Height 30 gives 10.5 + 1 = 11.5, so a margin of 11.
    return static_cast<int>(std::trunc(static_cast<double>(h) * 0.35 + 1.0));
}

OcrRect WidenOcrBox(const OcrRect& characters) {
    // Bottom minus top can exceed an int, so the height is kept in 64 bits and the formula is
    // applied here; OcrBoxMargin takes only an int.
    const long long height = std::llabs(static_cast<long long>(characters.bottom) - characters.top);
    const int margin =
        height == 0 ? 0 : static_cast<int>(std::trunc(static_cast<double>(height) * 0.35 + 1.0));
    OcrRect box = characters;
    // With top 10 and bottom 40 the margin is 11, and 10 - 11 = -1 becomes 1. The 64-bit
    // subtraction keeps very low coordinates from overflowing.
    box.left = static_cast<long long>(box.left) - margin < 1 ? 1 : box.left - margin;
    box.top = static_cast<long long>(box.top) - margin < 1 ? 1 : box.top - margin;
    // Comparing with INT_MAX - margin tests for overflow before adding.
    box.right = box.right > INT_MAX - margin ? INT_MAX : box.right + margin;
    box.bottom = box.bottom > INT_MAX - margin ? INT_MAX : box.bottom + margin;
    return box;
}

bool PlaceOcrDtd(const std::string& folder, const std::string& dtdFolder) {
    const std::string from = (dtdFolder.empty() ? FindDtdFolder() : dtdFolder);
    const auto source = plat::fs::hostPath(
        from + (from.empty() || from.back() == '/' || from.back() == '\\' ? "" : "/") + kOcrDtdName);
    const auto target = plat::fs::hostPath(folder);
    if (!source || !target) return false;
    // With an error code, copy_file reports a failure here instead of throwing.
    std::error_code ec;
    std::filesystem::copy_file(*source, std::filesystem::path(*target) / kOcrDtdName,
                               std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
}
