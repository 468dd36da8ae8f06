/*
 * Runs XML text through the converter and reads the result back as plain page and line values that
 * tests can compare. Convert leaves a body at the output path; ReadBack finalizes that body into a
 * transcript and passes it to ReadTranscript, so a test must convert before it asks for pages.
 */
#include "importlib/readers/xml/tests/XmlImportFixture.h"

#include <ostream>

#include "foundation/files/XErrHandler.h"
#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace xmltest {

std::ostream& operator<<(std::ostream& out, const ReadLine& line) {
    return out << "{" << line.number << ", \"" << line.text << "\", \"" << line.label << "\"}";
}

std::vector<ReadPage> ReadTranscript(const std::string& path) {
    std::vector<ReadPage> pages;
    CTXSessionMgr sessions;
    CTXFile* file = sessions.OpenSession(path.c_str(), nullptr);
    EXPECT_NE(file, nullptr);
    // EXPECT_NE records the failure but carries on, so this return keeps the null session from
    // being used below.
    if (!file) return pages;
    for (unsigned i = 0; i < file->GetPageCount(); ++i) {
        CTranscriptPage* page = file->GetPage(i);
        EXPECT_NE(page, nullptr);
        if (!page) break;
        ReadPage p;
        p.number = static_cast<int>(page->GetPageNumber());
        // A null label reads back as "", so tests see no difference between a missing and an empty
        // label.
        for (CNumberedLine* l = page->GetFirstLine(); l; l = l->GetNext())
            p.lines.push_back({l->GetLineNumber(), l->GetText(), l->GetLabel() ? l->GetLabel() : ""});
        file->ReleasePage(page);
        pages.push_back(p);
    }
    sessions.CloseSession(file);
    return pages;
}

std::vector<ReadPage> ReadBack(const std::string& bodyPath) {
    const std::string path = bodyPath + ".ptx";
    CTXAuxData finalAux;
    CRawTXFile raw(*CThemeManager::GetThemeMgr(0));
    EXPECT_TRUE(raw.FinalizeTranscript(bodyPath.c_str(), path.c_str(), {}, finalAux));
    return ReadTranscript(path);
}

void XmlImportTest::SetUp() {
    dir = testsupport::makeTempDir("xmlimport");
    XErrClearError();
}

bool XmlImportTest::Convert(const std::string& xml, IImportReaderUi* ui) {
    testsupport::writeFile(Input(), xml);
    // The reader works on the fixture's own aux and data, so a second conversion in one test
    // starts with whatever the first left there.
    reader = std::make_unique<CXMLToScxConverter>(&aux, &data);
    reader->SetInputFile(Input());
    reader->SetOutputFile(Body());
    reader->SetProgressOwner(ui, 0);
    return reader->Convert();
}

CXMLToScxConverter& XmlImportTest::Load(const std::string& xml) {
    testsupport::writeFile(Input(), xml);
    reader = std::make_unique<CXMLToScxConverter>(&aux, &data);
    // The reader is returned even when loading fails; the reference lasts until the next Load or
    // Convert replaces it.
    EXPECT_TRUE(reader->Load(Input(), false));
    return *reader;
}

}  // namespace xmltest
