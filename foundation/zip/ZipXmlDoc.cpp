/*
 * Feeds the archive's open entry to the XML parser through a read callback, then keeps the parse
 * result and any missing DTD name in the document for CheckParseError to judge.
 */
#include "foundation/zip/ZipXmlDoc.h"

#include "foundation/zip/ZipStream.h"

long CZipXmlDoc::LoadFromEntry(ZlibEngineEx* engine, ZipArchive* archive, bool bPreserveWhiteSpace) {
    // Entries are read with the DOM of the newer parser whatever the document's level.
    if (!m_pDoc) m_pDoc = std::make_unique<XmlDocumentPtr>();
    CZipStream stream(engine, archive);
    // A non-zero stream result becomes -1, so a failed read cannot pass for a count.
    const plat::xml::Document::Reader reader = [&stream](char* buffer, int length) -> int {
        unsigned long read = 0;
        if (stream.Read(buffer, static_cast<unsigned long>(length), &read) != 0) return -1;
        return static_cast<int>(read);
    };
    plat::xml::ParseOptions options;
    options.preserveWhiteSpace = bPreserveWhiteSpace;
    m_bPreserveWhiteSpace = bPreserveWhiteSpace;
    options.dtdFolder = m_strDtdSearchFolder;
    m_lastParse = m_pDoc->loadStream(reader, "", options);
    m_strMissingDtd = m_lastParse.missingDtd;
    return CheckParseError();
}
