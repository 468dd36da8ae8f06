/*
 * Decides what kind a document is and whether an office document stays small enough to be
 * converted. detectFormat goes by the content's signature first and passes zip packages and
 * compound files to helpers that look for telltale member or stream names; the extension counts
 * only where the content does not settle the matter. Each recognised kind is a pointer into one
 * constant table, so results stay valid for the whole run and callers own nothing.
 * officeWithinBounds needs such a row and sends the bytes to a walk of the zip directory or to a
 * pass over the RTF tokens. Whichever bound breaks leaves a short phrase in the reason, which
 * tooLargeToShow turns into a sentence.
 */
#include "platform/docview/Formats.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/text/Encoding.h"

namespace plat::docview {
namespace {

// These fill the table's fifth column for the office kinds. The other roads hold nullptr there, so
// code reading that column has to test for null.
constexpr const char* kWriter = "libreoffice-writer-nogui";
constexpr const char* kCalc = "libreoffice-calc-nogui";
constexpr const char* kImpress = "libreoffice-impress-nogui";

// One row per kind we read. Ids sit in the ranges the view's file classes expect: word
// processing and paged documents (presentations and PDF too, so that they page) 1000-1199,
// spreadsheets 1400-1493, text 4000, HTML 4038, raster images 5000-5015.
constexpr Format kFormats[] = {
    {1000, "Microsoft Word 97-2003", "application/msword", Road::Office, kWriter, ".doc"},
    {1001, "Microsoft Word 2007+", "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
     Road::Office, kWriter, ".docx"},
    {1002, "Rich Text Format", "application/rtf", Road::Office, kWriter, ".rtf"},
    {1003, "OpenDocument Text", "application/vnd.oasis.opendocument.text", Road::Office, kWriter, ".odt"},
    {1004, "WordPerfect", "application/vnd.wordperfect", Road::Office, kWriter, ".wpd"},
    {1100, "Microsoft PowerPoint 97-2003", "application/vnd.ms-powerpoint", Road::Office, kImpress, ".ppt"},
    {1101, "Microsoft PowerPoint 2007+",
     "application/vnd.openxmlformats-officedocument.presentationml.presentation", Road::Office, kImpress,
     ".pptx"},
    {1102, "OpenDocument Presentation", "application/vnd.oasis.opendocument.presentation", Road::Office,
     kImpress, ".odp"},
    {1150, "Adobe PDF", "application/pdf", Road::Pdf, nullptr, ".pdf"},
    {1160, "Internet E-mail", "message/rfc822", Road::Mail, nullptr, ".eml"},
    {1400, "Microsoft Excel 97-2003", "application/vnd.ms-excel", Road::Office, kCalc, ".xls"},
    {1401, "Microsoft Excel 2007+", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
     Road::Office, kCalc, ".xlsx"},
    {1402, "OpenDocument Spreadsheet", "application/vnd.oasis.opendocument.spreadsheet", Road::Office, kCalc,
     ".ods"},
    {4000, "Plain Text", "text/plain", Road::Text, nullptr, ".txt"},
    {4038, "HTML", "text/html", Road::Html, nullptr, ".html"},
    {5000, "PNG Image", "image/png", Road::Image, nullptr, ".png"},
    {5001, "JPEG Image", "image/jpeg", Road::Image, nullptr, ".jpg"},
    {5002, "TIFF Image", "image/tiff", Road::Image, nullptr, ".tif"},
    {5003, "Windows Bitmap", "image/bmp", Road::Image, nullptr, ".bmp"},
    {5004, "GIF Image", "image/gif", Road::Image, nullptr, ".gif"},
};

// The ids passed in are literals that must match a row of the table. A mistyped one would compile
// and come back as null, which the callers treat as an unrecognised document.
const Format* byId(std::uint32_t id) {
    for (const Format& format : kFormats)
        if (format.fileId == id) return &format;
    return nullptr;
}

// substr cuts at the end of the data, so input shorter than the prefix compares unequal and is
// never read past its end.
bool startsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

bool contains(std::string_view bytes, std::string_view part) {
    return bytes.find(part) != std::string_view::npos;
}

// The name in UTF-16LE, as compound files store their stream names.
std::string wide(std::string_view name) {
    std::string out;
    // "Book" becomes the eight bytes B, 0, o, 0, o, 0, k, 0. This holds for ASCII names only, as
    // the upper byte is fixed at zero.
    for (char c : name) out += c, out += '\0';
    return out;
}

// The comparison is exact, so the extension must arrive in lower case with its leading dot; ".PDF"
// would match nothing.
bool isOneOf(std::string_view extension, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), extension) != list.end();
}

// Text files hold no NUL byte, unless they are UTF-16: with the byte-order mark, or without it
// (which the text road then refuses, saying why).
bool looksLikeText(std::string_view head) {
    // The byte-order marks come first because UTF-16 text in Latin letters is full of NUL bytes
    // and would fail the plain test below.
    if (startsWith(head, "\xFF\xFE") || startsWith(head, "\xFE\xFF")) return true;
    if (head.find('\0') == std::string_view::npos) return true;
    // Only a head with NUL bytes and no mark gets here. The scan is fed, then finished, and only
    // then asked for its verdict.
    plat::text::EncodingScan scan;
    scan.feed(head);
    scan.finish();
    return scan.unmarkedUtf16();
}

// Reads a little-endian number of up to four bytes, highest byte first: 34 12 with width 2 gives
// 0x12, then 0x1234. Nothing is checked here, so the caller must know that `at + width` lies
// within the bytes.
std::uint32_t le(std::string_view bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
    return value;
}

// The content of a zip member found through the central directory, inflated (at most 1 MiB);
// empty when it is missing or damaged.
std::string zipMember(std::string_view bytes, std::string_view name) {
    constexpr std::size_t kMaxMember = 1 << 20;
    // 46 is the fixed part of a central directory entry; requiring it up front lets the fields
    // below be read without further checks. A signature that belongs to another member, or to
    // chance data, fails the name comparison and the search moves on.
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string_view::npos && at + 46 <= bytes.size();
         at = bytes.find("PK\x01\x02", at + 4)) {
        const std::size_t nameLength = le(bytes, at + 28, 2);
        if (at + 46 + nameLength > bytes.size() || bytes.substr(at + 46, nameLength) != name) continue;
        const std::uint32_t method = le(bytes, at + 10, 2);
        const std::size_t packed = le(bytes, at + 20, 4), size = le(bytes, at + 24, 4);
        const std::size_t local = le(bytes, at + 42, 4);
        if (local + 30 > bytes.size() || bytes.substr(local, 4) != "PK\x03\x04" || size > kMaxMember)
            return {};
        // The local header states its own name and extra lengths, and its extra field may differ
        // in size from the central one, so the data's start must come from here. With the header
        // at 0, a 21-letter name and no extra field, the data starts at 30 + 21 = 51.
        const std::size_t data = local + 30 + le(bytes, local + 26, 2) + le(bytes, local + 28, 2);
        if (data + packed > bytes.size()) return {};
        if (method == 0) return std::string(bytes.substr(data, packed));
        if (method != 8) return {};
        std::string out(size, '\0');
        z_stream stream{};
        // Negative window bits mean raw deflate: zip members carry no zlib header or checksum, and
        // the default setting would reject them.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return {};
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + data));
        stream.avail_in = uInt(packed);
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        // The output buffer has the full declared size, so one call must reach the stream's end. A
        // member that holds more than it declares, or is cut short, does not reach it and comes
        // back empty.
        const int result = inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        return result == Z_STREAM_END ? out : std::string();
    }
    return {};
}

// A zip package: the member names stand in plain text in the local and central headers.
Detection zipFormat(std::string_view extension, std::string_view bytes, const Format*& format) {
    // An OpenDocument package names its kind in the stored "mimetype" member, first in the file.
    if (contains(bytes.substr(0, 200), "mimetypeapplication/vnd.oasis.opendocument.text"))
        format = byId(1003);
    else if (contains(bytes.substr(0, 200), "mimetypeapplication/vnd.oasis.opendocument.spreadsheet"))
        format = byId(1402);
    else if (contains(bytes.substr(0, 200), "mimetypeapplication/vnd.oasis.opendocument.presentation"))
        format = byId(1102);
    else if (contains(bytes, "word/document.xml"))
        format = byId(1001);
    else if (contains(bytes, "xl/workbook.xml"))
        format = byId(1401);
    else if (contains(bytes, "ppt/presentation.xml"))
        format = byId(1101);
    // A package without a known mark is judged by its name: a ".docx" lacking word/document.xml is
    // damaged, while an ordinary ".zip" is just a kind we do not read. This relies on the caller
    // having set `format` to null.
    if (!format)
        return isOneOf(extension, {".docx", ".xlsx", ".pptx", ".odt", ".ods", ".odp"}) ? Detection::Invalid
                                                                                       : Detection::NoFilter;
    // An OpenDocument package with a password lists its members' encryption data in the manifest.
    if (format->fileId == 1003 || format->fileId == 1102 || format->fileId == 1402)
        if (contains(zipMember(bytes, "META-INF/manifest.xml"), "encryption-data"))
            return Detection::Protected;
    return Detection::Found;
}

// When this returns Protected, `format` is still null, because the encrypted package hides which
// kind it holds. zipFormat returns Protected with the format already set, so callers cannot count
// on either.
Detection compoundFormat(std::string_view extension, std::string_view bytes, const Format*& format) {
    // Office 2007+ documents with a password are compound files holding the encrypted package.
    if (contains(bytes, wide("EncryptedPackage"))) return Detection::Protected;
    // The names are searched through the whole file and the first match wins, so a Word document
    // with an embedded workbook stays a Word document. Excel uses "Workbook" or, in older files,
    // "Book", and both lead to the same row.
    if (contains(bytes, wide("WordDocument")))
        format = byId(1000);
    else if (contains(bytes, wide("Workbook")) || contains(bytes, wide("Book")))
        format = byId(1400);
    else if (contains(bytes, wide("PowerPoint Document")))
        format = byId(1100);
    if (format) return Detection::Found;
    // A mail saved as a compound ".msg" normally ends here as NoFilter, since that extension is
    // not in the list; only a ".msg" holding text reaches the mail row in detectFormat.
    return isOneOf(extension, {".doc", ".xls", ".ppt"}) ? Detection::Invalid : Detection::NoFilter;
}

}  // namespace

// `format` is null whenever the result is Invalid or NoFilter. Content outranks the name: a PNG
// called "a.txt" is found as a PNG.
Detection detectFormat(std::string_view extension, std::string_view bytes, const Format*& format) {
    // The helpers and the checks below take a non-null format as "already recognised", so a value
    // left by the caller must go first.
    format = nullptr;
    // Signatures and the text test need only the first 64 KiB. The zip and compound helpers get
    // all the bytes, because their names may stand anywhere and a zip's directory is at the end.
    const std::string_view head = bytes.substr(0, 65536);
    // The PDF mark need not be the very first bytes, as some files carry other data before it;
    // anywhere in the first 1024 bytes will do.
    if (contains(head.substr(0, 1024), "%PDF-")) {
        format = byId(1150);
        return Detection::Found;
    }
    if (startsWith(head, "PK\x03\x04")) return zipFormat(extension, bytes, format);
    if (startsWith(head, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return compoundFormat(extension, bytes, format);
    // The TIFF marks contain a NUL and are given with their length, otherwise "MM\0*" would shrink
    // to "MM". "BM" alone is too short to prove a bitmap, so the extension must agree; a text
    // starting with "BMW" stays text.
    if (startsWith(head, "{\\rtf"))
        format = byId(1002);
    else if (startsWith(head, "\xFF\x57\x50\x43"))
        format = byId(1004);
    else if (startsWith(head, "\x89PNG\r\n\x1A\n"))
        format = byId(5000);
    else if (startsWith(head, "\xFF\xD8\xFF"))
        format = byId(5001);
    else if (startsWith(head, std::string_view("II*\0", 4)) || startsWith(head, std::string_view("MM\0*", 4)))
        format = byId(5002);
    else if (startsWith(head, "BM") && isOneOf(extension, {".bmp"}))
        format = byId(5003);
    else if (startsWith(head, "GIF87a") || startsWith(head, "GIF89a"))
        format = byId(5004);
    if (format) return Detection::Found;

    // The binary kinds whose signature is missing are damaged.
    if (isOneOf(extension, {".pdf", ".doc", ".docx", ".rtf", ".odt", ".wpd", ".ppt", ".pptx", ".odp", ".xls",
                            ".xlsx", ".ods", ".png", ".jpg", ".jpeg", ".tif", ".tiff", ".bmp", ".gif"}))
        return Detection::Invalid;
    // This has to follow the check of the binary extensions, so that a ".pdf" full of plain text
    // is reported as damaged and not as an unread kind.
    if (!looksLikeText(head)) return Detection::NoFilter;
    // Among texts the extension alone decides: HTML markup in a ".txt" is shown as plain text, and
    // a text with an unlisted extension ends as NoFilter.
    if (isOneOf(extension, {".txt", ".text", ".log", ".csv", ".asc"}))
        format = byId(4000);
    else if (isOneOf(extension, {".htm", ".html", ".xhtml"}))
        format = byId(4038);
    else if (isOneOf(extension, {".eml", ".msg", ".mht"}))
        format = byId(1160);
    return format ? Detection::Found : Detection::NoFilter;
}

namespace {

// Counts matches that do not overlap. `part` must not be empty, or the search would never move
// forward.
std::size_t countOf(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// A member's content inflated, at most its declared size; empty when missing, damaged or
// declared larger than `limit`. The content grows with what is inflated, so that a member
// declaring hundreds of megabytes in a few bytes costs what it holds, not what it declares.
std::string inflateMember(std::string_view bytes, std::size_t local, std::uint32_t method, std::size_t packed,
                          std::size_t size, std::size_t limit) {
    if (size > limit || local + 30 > bytes.size() || bytes.substr(local, 4) != "PK\x03\x04") return {};
    const std::size_t data = local + 30 + le(bytes, local + 26, 2) + le(bytes, local + 28, 2);
    // Written as a subtraction, after the start is known to lie within the bytes, so that a huge
    // packed size cannot wrap the sum round.
    if (data > bytes.size() || packed > bytes.size() - data) return {};
    if (method == 0) return std::string(bytes.substr(data, std::min(packed, size)));
    if (method != 8) return {};
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + data));
    stream.avail_in = uInt(packed);
    constexpr std::size_t kPiece = 64 << 10;
    std::string out;
    // Ends at the stream's end, at an error or once the declared size is reached. When the input
    // runs out, inflate makes no progress and reports an error status, so the loop cannot spin.
    for (int status = Z_OK; status == Z_OK && out.size() < size;) {
        const std::size_t had = out.size();
        const std::size_t piece = std::min(kPiece, size - had);
        out.resize(had + piece);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + had);
        stream.avail_out = uInt(piece);
        status = inflate(&stream, Z_NO_FLUSH);
        // Cuts the string back to what was written: with a piece of 65536 and 60000 bytes still
        // free, 5536 remain. Output from before a data error is kept and returned.
        out.resize(had + piece - stream.avail_out);
    }
    inflateEnd(&stream);
    return out;
}

// The most columns any one table of the text declares: Word's grid columns, or OpenDocument's
// column elements with their repeat counts.
std::size_t widestTable(std::string_view xml, bool openDocument) {
    std::size_t widest = 0, current = 0;
    // The trailing space keeps "<table:table-row" and "<table:table-column" from passing for the
    // start of a table.
    const std::string_view open = openDocument ? "<table:table " : "<w:tblGrid";
    const std::string_view column = openDocument ? "<table:table-column" : "<w:gridCol";
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        const std::string_view rest = xml.substr(at, 64);
        if (rest.substr(0, open.size()) == open) {
            // A table nested in a cell starts its own count. The outer table loses nothing, since
            // its columns are declared before its rows and are already in `widest`.
            current = 0;
        } else if (rest.substr(0, column.size()) == column && rest.size() > column.size() &&
                   (rest[column.size()] == ' ' || rest[column.size()] == '/' || rest[column.size()] == '>')) {
            // The character after the name was checked above so that longer names such as
            // "<table:table-columns" do not count as a column.
            std::size_t repeat = 1;
            if (openDocument) {
                const std::size_t end = xml.find('>', at);
                const std::string_view element =
                    xml.substr(at, end == std::string_view::npos ? end : end - at);
                const std::size_t attribute = element.find("table:number-columns-repeated=\"");
                if (attribute != std::string_view::npos) {
                    repeat = 0;
                    // 31 is the length of the attribute's name with its equals sign and opening
                    // quote, so `d` starts at the first digit. The cap at 2^30 applies at every
                    // digit and keeps a long run of digits from overflowing.
                    for (std::size_t d = attribute + 31;
                         d < element.size() && std::isdigit(static_cast<unsigned char>(element[d])); ++d)
                        repeat = std::min<std::size_t>(repeat * 10 + std::size_t(element[d] - '0'), 1u << 30);
                }
            }
            // A column element repeated 3 times followed by a plain one gives 3 + 1 = 4 columns.
            current += repeat;
            widest = std::max(widest, current);
        }
    }
    return widest;
}

// True also covers packages that cannot be judged here, such as one without an end record.
// `reason` is written only when the result is false.
bool zipWithinBounds(const Format& format, std::string_view bytes, std::string& reason) {
    std::uint64_t expanded = 0;
    std::size_t members = 0;
    // Only Word 2007+ and OpenDocument text have their body read for pages and columns; the other
    // packages are held to the member and size bounds alone.
    const bool text = format.fileId == 1001 || format.fileId == 1003;
    const std::string_view body = format.fileId == 1001 ? "word/document.xml" : "content.xml";
    // The central directory as the end record places it, so that bytes of compressed data that
    // happen to look like a directory entry are never read as one; without an end record the
    // package is left to the converter's own checks.
    if (bytes.size() < 22) return true;
    // The end record is 22 bytes plus a comment of at most 65535, so a match further from the end
    // than that is not the record. The search starts 22 bytes before the end, leaving room for all
    // its fixed fields.
    const std::size_t tail = std::min<std::size_t>(bytes.size(), 65535 + 22);
    const std::size_t end = bytes.rfind("PK\x05\x06", bytes.size() - 22);
    if (end == std::string_view::npos || end < bytes.size() - tail) return true;
    std::size_t at = le(bytes, end + 16, 4);
    if (at == 0xFFFFFFFF) {
        reason = "a package of more than 4 GiB";
        return false;
    }
    // Entries lie back to back, each 46 bytes plus its name, extra field and comment: a 17-letter
    // name with neither of the others puts the next entry 63 bytes on. The walk stops at the first
    // place without the entry signature.
    for (; at + 46 <= bytes.size() && bytes.substr(at, 4) == "PK\x01\x02";
         at += 46 + le(bytes, at + 28, 2) + le(bytes, at + 30, 2) + le(bytes, at + 32, 2)) {
        if (++members > kMaxOfficeMembers) {
            reason = "more than " + std::to_string(kMaxOfficeMembers) + " members";
            return false;
        }
        const std::size_t packed = le(bytes, at + 20, 4), size = le(bytes, at + 24, 4);
        // Sizes beyond 32 bits (stated in an extra field) are beyond the bound anyway.
        if (packed == 0xFFFFFFFF || size == 0xFFFFFFFF) {
            reason = "a member of more than 4 GiB";
            return false;
        }
        expanded += size;
        // The sum is of declared sizes, tested after each member, so an oversized package is
        // refused before anything is inflated beyond the bound.
        if (expanded > kMaxOfficeExpandedBytes) {
            reason =
                "members of more than " + std::to_string(kMaxOfficeExpandedBytes >> 20) + " MiB inflated";
            return false;
        }
        const std::size_t nameLength = le(bytes, at + 28, 2);
        if (!text || at + 46 + nameLength > bytes.size() || bytes.substr(at + 46, nameLength) != body)
            continue;
        // The limit cannot be what stops this call, since the running total that includes this
        // size has just passed the same bound.
        const std::string xml = inflateMember(bytes, le(bytes, at + 42, 4), le(bytes, at + 10, 2), packed,
                                              size, kMaxOfficeExpandedBytes);
        const bool openDocument = format.fileId == 1003;
        // Only explicit breaks are counted, plus one for the first page: two page breaks and one
        // paragraph with a break before it make 4. A body that could not be inflated is empty and
        // counts as one page.
        const std::size_t pages =
            openDocument ? countOf(xml, "<text:soft-page-break") + 1
                         : countOf(xml, "w:type=\"page\"") + countOf(xml, "<w:pageBreakBefore") + 1;
        if (pages > kMaxOfficePages) {
            reason = "more than " + std::to_string(kMaxOfficePages) + " pages";
            return false;
        }
        if (widestTable(xml, openDocument) > kMaxOfficeColumns) {
            reason = "a table of more than " + std::to_string(kMaxOfficeColumns) + " columns";
            return false;
        }
    }
    return true;
}

}  // namespace

// One pass over the RTF's tokens: control words and their parameters bounded as RTF writes them,
// binary runs within the file, page breaks and the cells of one row counted.
bool rtfWithinBounds(std::string_view bytes, std::string& reason) {
    std::size_t pages = 1, cells = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\\') continue;
        std::size_t j = i + 1;
        while (j < bytes.size() && std::isalpha(static_cast<unsigned char>(bytes[j]))) ++j;
        const std::size_t letters = j - i - 1;
        if (letters == 0) {
            // Steps over the symbol as well, so an escaped backslash does not start a control
            // word: two backslashes followed by "page" are text, not a page break.
            ++i;  // a control symbol
            continue;
        }
        if (letters > kMaxRtfControlWord) {
            reason = "a control word of more than " + std::to_string(kMaxRtfControlWord) + " letters";
            return false;
        }
        const std::string_view word = bytes.substr(i + 1, letters);
        if (j < bytes.size() && bytes[j] == '-') ++j;
        const std::size_t digitsStart = j;
        std::uint64_t parameter = 0;
        while (j < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[j]))) {
            // Tested before the digit is added, so the number never has more digits than the bound
            // allows.
            if (j - digitsStart >= kMaxRtfParameterDigits) {
                reason = "a control word's number of more than " + std::to_string(kMaxRtfParameterDigits) +
                         " digits";
                return false;
            }
            parameter = parameter * 10 + std::uint64_t(bytes[j] - '0');
            ++j;
        }
        // One space after a control word belongs to the word. For "bin" this matters, as the raw
        // data starts right after it.
        if (j < bytes.size() && bytes[j] == ' ') ++j;
        if (word == "bin") {
            // `j` is never past the end, so the subtraction cannot wrap, and the jump below stays
            // within the file.
            if (parameter > bytes.size() - j) {
                reason = "binary data of " + std::to_string(parameter) + " bytes beyond the file's end";
                return false;
            }
            // Raw data may hold backslashes that are not control words, so it is jumped over: for
            // "\bin4 " at 0 the data starts at 6 and reading resumes at 10.
            j += std::size_t(parameter);
        } else if (word == "page") {
            if (++pages > kMaxOfficePages) {
                reason = "more than " + std::to_string(kMaxOfficePages) + " pages";
                return false;
            }
        } else if (word == "trowd") {
            // A row's definition starts with "trowd" and has one "cellx" per cell, so resetting
            // here makes the bound apply to single rows and not to the whole document.
            cells = 0;
        } else if (word == "cellx") {
            if (++cells > kMaxOfficeColumns) {
                reason = "a table of more than " + std::to_string(kMaxOfficeColumns) + " columns";
                return false;
            }
        }
        // The loop adds one, so this resumes exactly at the first byte after the word, its number
        // and any binary data.
        i = j - 1;
    }
    return true;
}

// Packages are told by their signature, RTF by its row in the table. Compound files and
// WordPerfect have no bound here and pass with `reason` untouched.
bool officeWithinBounds(const Format& format, std::string_view bytes, std::string& reason) {
    if (startsWith(bytes, "PK\x03\x04")) return zipWithinBounds(format, bytes, reason);
    if (format.fileId == 1002) return rtfWithinBounds(bytes, reason);
    return true;
}

// Expects a phrase without a full stop, as the checks above write it: "a package of more than 4
// GiB" ends the sentence after the colon.
std::string tooLargeToShow(const std::string& reason) {
    return "The document is too large to show: " + reason + ".";
}

}  // namespace plat::docview
