#include "wizardlib/loadfile/LoadFileParser.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "devkit/VXLogger.h"
#include "foundation/text/LineEnds.h"
#include "foundation/text/TextEncoding.h"
#include "platform/fs/File.h"
#include "platform/msgbox/MessageBox.h"
#include "wizardlib/loadfile/LoadFileMgr.h"

namespace {

// The first character of a delimiter as a byte value, or -1 (matches nothing) when it is empty.
int firstChar(const std::string& text, std::size_t index = 0) {
    return index < text.size() ? static_cast<unsigned char>(text[index]) : -1;
}

// Whether the row delimiter stands for a line end ("{newline}", "[13]", "[10]", "[13][10]"): then
// LF, CR LF and CR each end a row, whichever of them the program that wrote the file used.
bool isLineEnd(const std::string& rowDelim) {
    return !rowDelim.empty() && std::all_of(rowDelim.begin(), rowDelim.end(), [](char c) {
        return IsLineEndByte(static_cast<unsigned char>(c));
    });
}

}  // namespace

CLoadFileParser::CLoadFileParser() : m_file(std::make_unique<plat::fs::File>()) {}
CLoadFileParser::~CLoadFileParser() = default;

bool CLoadFileParser::Open(const std::string& path) {
    m_nRow = 0;
    Close();
    const int error = m_file->open(path, plat::fs::Access::Read, plat::fs::Share::ReadWrite,
                                   plat::fs::Disposition::OpenExisting);
    if (error != 0) {
        const std::string text =
            "Unable to open Load File " + path + ". CFile cause " + std::to_string(FileOpenCause(error));
        VXLogPPWarnF("Input refused: %s", text.c_str());
        plat::msgbox::show(text, "", plat::msgbox::MB_OK | plat::msgbox::MB_ICONWARNING);
        m_strPath.clear();
        return false;
    }
    // One pass decides the file's encoding, as for every text the import reads.
    CTextEncodingScan scan;
    std::vector<char> block(kBlockSize);
    for (;;) {
        std::size_t done = 0;
        if (m_file->read(block.data(), block.size(), done) != 0 || done == 0) break;
        scan.Feed(std::string_view(block.data(), done));
    }
    scan.Finish();
    if (const std::string refusal = scan.Refusal(path); !refusal.empty()) {
        VXLogPPWarnF("Input refused: %s", refusal.c_str());
        plat::msgbox::show(refusal, "", plat::msgbox::MB_OK | plat::msgbox::MB_ICONWARNING);
        Close();
        m_strPath.clear();
        return false;
    }
    m_eEncoding = scan.Encoding();
    m_nSkip = static_cast<std::int64_t>(scan.MarkLength());
    m_strPath = path;
    return true;
}

void CLoadFileParser::Close() {
    if (m_file->isOpen()) m_file->close();
    m_pos = m_end = 0;
    m_eof = true;
}

bool CLoadFileParser::IsOpen() const {
    return m_file->isOpen();
}

void CLoadFileParser::Begin(const std::string& fieldDelim, const std::string& subfieldDelim,
                            const std::string& textQual, const std::string& rowDelim,
                            const std::string& typeName) {
    m_strFieldDelim = fieldDelim;
    m_strSubfieldDelim = subfieldDelim;
    m_strTextQual = textQual;
    m_strRowDelim = rowDelim;
    m_strTypeName = typeName;
    m_nRow = 0;
    m_pos = m_end = 0;
    m_eof = !m_file->isOpen();
    if (m_eof) return;
    std::int64_t position = 0;
    if (const int error = m_file->seek(m_nSkip, 0, position))
        throw std::system_error(error, std::generic_category());
    m_reader.Start(m_eEncoding, [this](char* into, std::size_t room) {
        std::size_t done = 0;
        if (const int error = m_file->read(into, room, done)) {
            m_nReadError = error;
            return -1L;
        }
        return static_cast<long>(done);
    });
    if (m_buffer.size() != kBlockSize) m_buffer.resize(kBlockSize);
    Fill();
}

bool CLoadFileParser::Fill() {
    m_pos = m_end = 0;
    if (m_eof) return false;
    const std::size_t done = ReadText(m_buffer.data(), m_buffer.size());
    m_end = done;
    if (done == 0) m_eof = true;
    return done != 0;
}

std::size_t CLoadFileParser::ReadText(char* into, std::size_t room) {
    const long done = m_reader.Read(into, room);
    if (done < 0) {
        m_eof = true;
        throw std::system_error(m_nReadError, std::generic_category());
    }
    return static_cast<std::size_t>(done);
}

bool CLoadFileParser::BytesLeft() {
    return m_pos < m_end || Fill();
}

// A byte put back is always in the buffer: PutBack follows a NextChar that delivered a byte,
// and refilling happens only when that byte was the last of the buffer, so it is at index 0.
int CLoadFileParser::NextChar() {
    if (m_pos >= m_end && !Fill()) return kEnd;
    return static_cast<unsigned char>(m_buffer[m_pos++]);
}

std::string_view CLoadFileParser::Ahead(std::size_t count) {
    const std::size_t from = m_pos - 1;
    if (m_end - from < count && !m_eof) {
        // Keep the bytes from the one delivered last at the buffer's start and read on behind them.
        std::memmove(m_buffer.data(), m_buffer.data() + from, m_end - from);
        m_end -= from;
        m_pos = 1;
        while (m_end < count && !m_eof) {
            const std::size_t done = ReadText(m_buffer.data() + m_end, m_buffer.size() - m_end);
            if (done == 0) m_eof = true;
            m_end += done;
        }
    }
    return {m_buffer.data() + m_pos - 1, std::min(count, m_end - (m_pos - 1))};
}

void CLoadFileParser::TidyField(std::string& field) {
    const bool quoted = field[0] == '"';
    const char* trimmed = quoted ? "\" \t" : " \t";
    const auto first = field.find_first_not_of(trimmed);
    if (first == std::string::npos) {
        field = quoted ? "\"\"" : "";
        return;
    }
    field = field.substr(first, field.find_last_not_of(trimmed) - first + 1);
    if (quoted) field = '"' + field + '"';
}

int CLoadFileParser::ReadRow(std::vector<std::string>& fields) {
    fields.clear();
    const int tq = firstChar(m_strTextQual);
    const int fd = firstChar(m_strFieldDelim);
    const int r1 = firstChar(m_strRowDelim);
    const int r2 = firstChar(m_strRowDelim, 1);
    const bool oneCharRow = m_strRowDelim.size() == 1;
    const bool lineEndRows = isLineEnd(m_strRowDelim);
    const bool keepQualifiers = m_strTypeName == "Custom";

    std::string field;
    constexpr std::size_t kClosed = std::string::npos;
    std::size_t open = kClosed;  // position of the qualifier that opened a section in `field`
    bool endOfFile = false;
    // Whether the field began with a pair of qualifiers. A field made of that pair alone is an
    // empty qualified value ("" in CSV, two 254s in Concordance): it is empty, not one qualifier
    // character, for every type (a new document must not start at an empty marker).
    bool pairOnly = false;
    auto dropEmptyPair = [&] {
        if (pairOnly && field.size() == 1) field.clear();
        pairOnly = false;
    };

    auto endField = [&] {
        dropEmptyPair();
        if (!field.empty()) TidyField(field);
        fields.push_back(std::move(field));
        field.clear();
    };

    for (;;) {
        int c = NextChar();
        if (c == kEnd) {
            endOfFile = true;
            break;
        }
        field += static_cast<char>(c);

        if (c == tq) {
            const int next = NextChar();
            if (open == kClosed) {
                if (next == kEnd) {
                    open = field.size() - 1;
                    break;
                }
                // Two qualifiers outside a section stand for one qualifier character.
                if (next == tq) {
                    pairOnly = field.size() == 1;
                    continue;
                }
                open = field.size() - 1;
                PutBack();
            } else {
                if (next == tq) continue;  // a doubled qualifier inside a section: one character
                if (!keepQualifiers) {
                    field.pop_back();
                    field.erase(open, 1);
                }
                open = kClosed;
                if (next == kEnd) break;
                PutBack();
            }
            continue;
        }
        if (open != kClosed) continue;  // delimiters and line ends belong to a qualified section

        if (lineEndRows && IsLineEndByte(c)) {
            m_pos += LineEndLength(Ahead(kMaxLineEndLength)) - 1;
            field.pop_back();
            break;
        }
        if (c == r1) {
            if (oneCharRow) {
                field.pop_back();
                break;
            }
            const int next = NextChar();
            if (next == kEnd) break;  // the row ends with R1 left in the field
            if (next == r2) {
                field.pop_back();
                break;
            }
            PutBack();
            if (c != fd) continue;  // R1 alone stays in the field
        }
        if (c == fd) {
            field.pop_back();
            endField();
        }
    }

    if (open != kClosed) field.erase(open, 1);
    dropEmptyPair();
    if (endOfFile) {
        if (!field.empty()) fields.push_back(std::move(field));
    } else if (!field.empty()) {
        endField();
    }
    if (BytesLeft() || !fields.empty()) return ++m_nRow;
    return -1;
}
