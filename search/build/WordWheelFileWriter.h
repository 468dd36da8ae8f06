#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/DocumentsTbl.h"
#include "search/build/BufferedFile.h"
#include "search/indexfiles/IndexRows.h"

struct CWordLocator;

// Writes a document's word wheel during a build: its non-noise words in word-map order, and
// every reference of them with its rank in the document's reading order.
class CWordWheelWriterBase {
public:
    CWordWheelWriterBase(std::uint32_t localDocId, NDocumentsTbl::EDocType kind);
    virtual ~CWordWheelWriterBase();

    // Appends one word to the word list; false when it could not be written.
    virtual bool WriteWord(std::string_view word) = 0;
    virtual bool WriteRow(const SWordWheelRowEx& row) = 0;
    // Ranks the rows and writes them; false when they could not be written.
    virtual bool Finish() = 0;

    // One reference of a word: {word id, local document id, point, second point or the kind's
    // reserved code, rank 0, page}.
    bool AddReference(std::uint32_t wordId, const CWordLocator& locator);

protected:
    std::uint32_t m_dwLocalDocId;
    std::uint32_t m_dwReservedCode = 0;
    bool m_bUseReservedCode = false;
};

// The word wheel of one document in the wheel folder: "%lu.wrd" (the words, each NUL-ended,
// two zero bytes after the last) and "%lu.idz" (the rows in arrival order with their ranks).
class CWordWheelFileWriter : public CWordWheelWriterBase {
public:
    // The wheel folder ends with its separator.
    CWordWheelFileWriter(const std::string& wheelFolder, std::uint32_t docId, std::uint32_t localDocId,
                         NDocumentsTbl::EDocType kind);
    // Closes the files.
    ~CWordWheelFileWriter() override;

    // Creates the ".idz" and then the ".wrd" file, emptying existing ones.
    bool OpenForWrite();
    // Room for this many rows, so that adding references does not move the buffer again and again.
    void Reserve(std::size_t rows);
    bool WriteWord(std::string_view word) override;
    bool WriteRow(const SWordWheelRowEx& row) override;
    bool Finish() override;
    // Closes the ".idz" file, ends the ".wrd" list with two zero bytes and closes it. False
    // when anything written since OpenForWrite did not reach its file. Both files count as closed
    // afterwards.
    bool Close();

private:
    std::string m_strWheelFolder;
    std::uint32_t m_dwDocId;
    std::vector<SWordWheelRowEx> m_rows;
    CBufferedFile m_idz;
    CBufferedFile m_wrd;
    bool m_bFailed = false;
};

// Whether row a comes before row b in the reading order of a document, judged for the pair
// alone: transcript and native document references (page 0 or a reserved code) by location
// point; OCR references by page, then on one line (tops closer than half of each height) by left
// edge, else by top edge. Not a strict weak ordering for OCR boxes (the line test of a pair is
// not transitive), so no sort may use it. Logs the "FirstWord :" line when only one of the two
// line tests holds.
bool ReadsBefore(const SWordWheelRowEx& a, const SWordWheelRowEx& b);

// Gives every row its 0-based position in the reading order as its rank; rows that compare
// equal keep their order. The rows stay where they are. When every row reads by location point
// (transcripts, native documents) the order is a plain stable order of points, found by a radix
// sort. OCR rows are first grouped into lines, page by page from the top: a row joins the line
// opened by an earlier row when the two are on one line as ReadsBefore judges it, else it opens
// the next line; they are then ordered by page, line and left edge. Rows that read by point come
// before OCR rows.
void RankWordWheelRows(std::vector<SWordWheelRowEx>& rows);
