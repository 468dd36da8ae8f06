// Portable exhibits: auxdata.xml read into a record (which must write back as well-formed
// ASCII that reads again), and .pex packages opened with every part and member read, every
// extracted member inside the reader's folder and nothing left once the package is closed.
#include <filesystem>
#include <string>
#include <vector>

#include "devkit/VXException.h"
#include "foundation/xml/XMLDoc.h"
#include "images/exhibits/PEXAuxDataParserXML.h"
#include "images/exhibits/PEXFile.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterExXml.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

namespace {

// Two entry points share checkRecord. The aux-data one loads the XML once and fills a fresh record
// for each part set; a successful full read goes on to checkRewrite, which writes into this
// in-memory sink, reloads the text through the workspace and compares the second record with the
// first. The package one extracts pages, attachments and texts, then closes the package before
// looking for leftovers.
class TextSink : public CXmlStream {
public:
    bool PutText(const char* text) override {
        m_text += text;
        return true;
    }
    bool PutChar(char c) override {
        m_text += c;
        return true;
    }
    std::string m_text;
};

// What holds for any record the reader fills.
void checkRecord(const CPexAuxData& record) {
    // Unsigned, so huge page counts wrap instead of overflowing: 0xFFFFFFFF and 2 add up to 1, and
    // the record's total must equal that wrapped sum.
    std::uint32_t total = 0;
    for (const auto& page : record.m_Pages) {
        FUZZ_CHECK(page != nullptr);
        total += static_cast<std::uint32_t>(page->m_nPages);
    }
    FUZZ_CHECK(total == record.m_dwTotalPages);
    for (const auto& annotation : record.m_Annotations) {
        // Compared by address: an annotation must point at the very issue the record finds under
        // that ID, not at an equal copy.
        for (const CPexItemIssue* issue : annotation->m_Issues)
            FUZZ_CHECK(record.FindIssue(issue->m_nID) == issue);
    }
}

// The record writes as ASCII that parses and reads back with every part.
void checkRewrite(const CPexAuxData& record, Workspace& workspace) {
    TextSink sink;
    CWriterExXml writer;
    FUZZ_CHECK(writer.Write(&record, &sink));
    // Where char is signed, byte 0xE9 is -23 and would pass the test without the cast.
    for (const char c : sink.m_text) FUZZ_CHECK(static_cast<unsigned char>(c) < 0x80);
    const std::string path = workspace.writeInput(
        "rewritten.xml", reinterpret_cast<const std::uint8_t*>(sink.m_text.data()), sink.m_text.size());
    XMLDoc document(3);
    FUZZ_CHECK(document.Load(path, false));
    CPexAuxData again;
    CPEXAuxDataParserXML parser;
    FUZZ_CHECK(parser.ReadAuxDataFromDOM(document, PEX_AUX_ALL, &again));
    FUZZ_CHECK(again.m_Pages.size() == record.m_Pages.size());
    FUZZ_CHECK(again.m_Annotations.size() == record.m_Annotations.size());
    FUZZ_CHECK(again.m_strName == record.m_strName);
}

}  // namespace

void fuzzPexAuxData(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string path = workspace.writeInput("auxdata.xml", data, size);
    XMLDoc document(3);
    if (!document.Load(path, false)) return;
    CPEXAuxDataParserXML parser;
    const unsigned long partSets[] = {PEX_AUX_META, PEX_AUX_META | PEX_AUX_PAGES, PEX_AUX_ALL};
    for (const unsigned long parts : partSets) {
        CPexAuxData record;
        const bool read = parser.ReadAuxDataFromDOM(document, parts, &record);
        // Runs even when the read failed, so a partly filled record must keep the same rules.
        checkRecord(record);
        if (read && parts == PEX_AUX_ALL) checkRewrite(record, workspace);
    }
}

void fuzzPexPackage(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string path = workspace.writeInput("input.pex", data, size);
    std::unique_ptr<IPEXFile> pex;
    try {
        pex = CPEXFileFactory::OpenPEXFile(path);
    } catch (CVXException* e) {
        // The type is read before Delete, after which the exception must not be touched.
        FUZZ_CHECK(e->GetType() == 2);
        e->Delete();
        return;
    }
    CPexAuxData record;
    if (pex->ReadAuxData(&record, PEX_AUX_ALL)) checkRecord(record);
    std::vector<std::string> extracted;
    // Takes the path by reference, so it sees what the extracting call stored, whichever argument
    // is evaluated first. A false result is accepted and records nothing.
    const auto keep = [&](bool ok, const std::string& file) {
        if (!ok) return;
        FUZZ_CHECK(std::filesystem::exists(file));
        FUZZ_CHECK(isInside(file, workspace.tempFolder()));
        extracted.push_back(file);
    };
    const std::uint32_t count = pex->GetPageCount();
    for (std::uint32_t i = 0; i < count && i < 16; ++i) {
        std::string file;
        keep(pex->GetFile(i, file), file);
        std::vector<std::uint8_t> bytes;
        pex->GetFile(i, bytes);
    }
    for (std::size_t i = 0; i < record.m_Attachments.size() && i < 16; ++i) {
        std::string file;
        keep(pex->GetAttachmentFile(record.m_Attachments[i].get(), file), file);
    }
    std::string file;
    keep(pex->GetOcrFile(file), file);
    keep(pex->GetRtfFile(file), file);
    keep(pex->GetPageMLFile(file), file);
    pex->GetOcrFile();
    pex->GetPageML();
    pex->Close();
    // The reader object still exists here, so Close itself must have removed the files, not the
    // destructor.
    for (const std::string& name : extracted) FUZZ_CHECK(!std::filesystem::exists(name));
}

}  // namespace fuzz
