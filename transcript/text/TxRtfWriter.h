#pragma once
#include <cstdio>
#include <string>

class CNumberedLine;
class CTranscriptPage;
class CTXFile;

// Saves a whole transcript as one RTF document: fixed-pitch text, the transcript's line numbers
// reproduced by RTF line numbering, one RTF page per transcript page, each page's lines spread
// over the same text height.
class CTxRtfWriter {
public:
    // False when the file cannot be created or a write fails; the user is told why through
    // the message box.
    bool ExportToRtf(CTXFile& transcript, const std::string& path);

    void WriteHeader(std::FILE* file);
    void WritePage(std::FILE* file, const CTranscriptPage& page);
    void WriteLine(std::FILE* file, const CTranscriptPage& page, const CNumberedLine& line, bool firstLine,
                   bool lastLine);
    void WriteTrailer(std::FILE* file);

private:
    void Put(std::FILE* file, const std::string& text);
    void PutParagraph(std::FILE* file, const char* head, const char* tail, const std::string& text);

    CTXFile* m_pTranscript = nullptr;
    int m_nLineSpacing = 0;  // of the page being written, in twips
    int m_nWriteError = 0;   // errno of the first failed write, 0 while all succeed
};
