#pragma once
#include <memory>
#include <string>

#include "docview/content/ParagraphData.h"

class XMLDoc;

// Opens a word-offset file into paragraphs: through the streaming reader, with a DOM walk as
// the fall-back, as the per-user value "VTXMLParsingStyle" chooses (0: streaming, then the DOM
// on failure; 1: streaming only; 2: DOM only). An e-mail's file first loses the attachments
// exported inside its paragraphs.
//
// The streaming read refuses a file naming a position beyond m_positionLimit (set it from the
// document's page information before opening) and logs the file and the offset; such a file
// is not read again through the DOM. A failed allocation makes the open fail, nothing more.
class CViewerTechWordInfoParser {
public:
    using ParagraphData = ::ParagraphData;

    CViewerTechWordInfoParser();
    virtual ~CViewerTechWordInfoParser();
    CViewerTechWordInfoParser(const CViewerTechWordInfoParser&) = delete;
    CViewerTechWordInfoParser& operator=(const CViewerTechWordInfoParser&) = delete;

    // Replaces the paragraphs by those of the file; false when it could not be read.
    virtual bool OpenAndParseOffsetXML(const std::string& path, bool deleteOnClose);
    // Closes; deletes the file when it was opened for that. Paragraphs and path stay.
    virtual void Close();
    // Removes the attachment documents from the paragraphs of an e-mail's file, in place.
    // False when the rewritten file could not be saved.
    bool ModifyOffsetXML(const std::string& path);

    // The parsing style of this process, read once.
    static int ParsingStyle();
    // Reads the style again at its next use (for a process whose settings change, such as a
    // test program).
    static void ReloadParsingStyle();

    bool m_bOpen = false;
    bool m_bDeleteOnClose = true;
    std::string m_strPath;
    std::unique_ptr<XMLDoc> m_pDoc;
    ParagraphList m_Paragraphs;
    // The greatest position the file may name; never above the reader's own ceiling.
    std::uint32_t m_positionLimit;
    // The last open refused the file for a position beyond the limit.
    bool m_bOutOfBounds = false;

protected:
    // The two reads: the streaming one (after the e-mail rewrite) and the DOM walk.
    bool ReadSax(const std::string& path);
    bool ReadDom(const std::string& path);

private:
    bool Read(const std::string& path);
};
