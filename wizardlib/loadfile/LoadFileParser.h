#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/TextEncoding.h"
#include "wizardlib/api/WizardApi.h"

namespace plat::fs {
class File;
}

// Reads a delimited load file row by row and splits each row into fields. It is given the
// characters the delimiters stand for (CLoadFileMarker::GetChars), never their display texts,
// and works on the system's Windows-1252 bytes: a file in UTF-8 or UTF-16 (CTextEncodingScan
// decides) is converted as it is read, and one that rule refuses (a text that cannot be read for
// sure, or one holding characters Windows-1252 lacks) is refused at Open.
//
// Only the first character of the field delimiter and of the text qualifier is used, and the
// first one or two characters of the row delimiter; an empty one matches nothing. A row
// delimiter made of line-end characters ("{newline}") stands for any line end: LF, CR LF and CR
// each end a row. A qualified
// section may start anywhere in a field and holds delimiters and line ends; a doubled qualifier
// stands for one. A row ends only at the row delimiter or at the end of the file, however many
// fields it holds.
class WIZARD_API CLoadFileParser {
public:
    CLoadFileParser();
    ~CLoadFileParser();
    CLoadFileParser(const CLoadFileParser&) = delete;
    CLoadFileParser& operator=(const CLoadFileParser&) = delete;

    // Resets the row counter, opens the file for reading and reads it through once to tell its
    // encoding. On failure (a text the rule refuses) a message box tells why, the path becomes
    // empty and the result is false; rows read afterwards are -1.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const;
    const std::string& GetPath() const { return m_strPath; }

    // Sets the delimiters (characters) and the type name, and starts again at the file's start.
    // The type "Custom" keeps its qualifiers in the fields.
    void Begin(const std::string& fieldDelim, const std::string& subfieldDelim, const std::string& textQual,
               const std::string& rowDelim, const std::string& typeName);

    // Reads the next row into `fields` (emptied first) and returns its number, 1 for the first
    // row after Begin, or -1 when the file has nothing left. A read failure of the file throws
    // std::system_error.
    int ReadRow(std::vector<std::string>& fields);

private:
    static constexpr int kEnd = -1;
    // Buffer size: the file is read in blocks of this many bytes, each byte handled once.
    static constexpr std::size_t kBlockSize = 64 * 1024;

    int NextChar();
    void PutBack() { --m_pos; }
    // Up to `count` bytes from the one NextChar delivered last, fewer only at the end of the file.
    std::string_view Ahead(std::size_t count);
    // Whether any byte is left, reading the next block when the buffer is used up.
    bool BytesLeft();
    bool Fill();
    // Reads up to `room` bytes of text into `into`, converted to Windows-1252 when the file is
    // UTF-8 or UTF-16; 0 only at the end of the file.
    std::size_t ReadText(char* into, std::size_t room);
    static void TidyField(std::string& field);

    std::unique_ptr<plat::fs::File> m_file;
    std::string m_strPath;
    std::string m_strTypeName;
    std::string m_strFieldDelim;
    std::string m_strSubfieldDelim;
    std::string m_strTextQual;
    std::string m_strRowDelim;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = true;
    int m_nRow = 0;
    plat::text::Encoding m_eEncoding = plat::text::Encoding::Windows1252;
    // Bytes of a byte-order mark before the text.
    std::int64_t m_nSkip = 0;
    // The file read as Windows-1252, and the error of a read that failed.
    CUserTextReader m_reader;
    int m_nReadError = 0;
};
