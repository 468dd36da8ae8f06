/*
 * Helpers for tests of exhibit records: they build a filled record, write a record as XML text in
 * memory, read such text back into a record and compare two records field by field. A round trip
 * runs from fullRecord through writeXml to readXml, with expectSameRecord judging the outcome. The
 * sink can also be told to fail partway, which shows how the writer behaves when its output is
 * refused. LogCapture stands apart from this path: it takes over the process-wide logger, so two
 * captures must not be in use at once.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "foundation/xml/XMLDoc.h"
#include "images/exhibits/PEXAuxDataParserXML.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterExXml.h"
#include "tools/testsupport/TestEnvironment.h"

namespace pextest {

// The folder comes from the EXHIBITS_TEST_DATA_DIR macro, which the build has to define. Pass a
// relative name: joining an absolute path with operator/ would drop the folder.
inline std::string dataFile(const char* name) {
    return testsupport::readFile(std::filesystem::path(EXHIBITS_TEST_DATA_DIR) / name);
}

// A sink that keeps what it is given and refuses every write past `limit` bytes.
class StringSink : public CXmlStream {
public:
    // The limit counts the bytes of the whole sink, not of one call; the default npos means no
    // limit.
    explicit StringSink(std::size_t limit = std::string::npos) : m_limit(limit) {}
    bool PutText(const char* text) override {
        // The text must be non-null and zero-terminated, since it is measured as a C string.
        const std::string piece(text);
        // A refused piece is still kept up to the limit, as on a full disk. With a limit of 10 and
        // 8 bytes held, a piece of 5 gives 13 > 10, so 2 bytes are kept and the call fails; a
        // piece of 2 lands exactly on the limit and succeeds. The subtraction below cannot wrap as
        // long as m_text is changed only through this method.
        if (m_limit != std::string::npos && m_text.size() + piece.size() > m_limit) {
            m_text += piece.substr(0, m_limit - m_text.size());
            ++m_refused;
            return false;
        }
        m_text += piece;
        return true;
    }
    // Goes through PutText so that single characters count against the same limit and the same
    // refusals.
    bool PutChar(char c) override { return PutText(std::string(1, c).c_str()); }

    std::string m_text;
    // Counts refused calls, not lost bytes; a value above 1 means that the writer went on after
    // its first failure.
    int m_refused = 0;

private:
    std::size_t m_limit;
};

// The sink has no limit, so a failure here comes from the writer itself. EXPECT_TRUE records it
// without stopping, and the caller still gets whatever text was written so far.
inline std::string writeXml(const CPexAuxData& record) {
    StringSink sink;
    CWriterExXml writer;
    EXPECT_TRUE(writer.Write(&record, &sink));
    return sink.m_text;
}

// Parses auxdata.xml text as packages are read (white-space-only text dropped) and reads
// the parts into the record.
inline bool readXml(const std::string& xml, unsigned long parts, CPexAuxData& record) {
    // The same path is used by each call, so calls that share a test root must not overlap.
    const std::filesystem::path file = testsupport::testRoot() / "read-auxdata.xml";
    testsupport::writeFile(file, xml);
    XMLDoc document(3);
    // A failed load returns before the parser sees the record, which therefore stays as the caller
    // passed it. The result alone does not tell a load failure from a parser failure.
    if (!document.Load(file.string(), false)) return false;
    CPEXAuxDataParserXML parser;
    return parser.ReadAuxDataFromDOM(document, parts, &record);
}

// Builds a GUID-shaped id that differs only in its first group: id('1') gives
// "11111111-2222-4333-8444-555555555555". Pass a hexadecimal digit to keep that shape.
inline std::string id(char digit) {
    return std::string(8, digit) + "-2222-4333-8444-555555555555";
}

// The record that the hand-written auxdata-full.xml describes.
inline CPexAuxData fullRecord() {
    // The values below and the hand-written XML describe the same record, so a change to one needs
    // the same change in the other.
    CPexAuxData r;
    r.m_strGUID = "0A1B2C3D-0000-4000-8000-00000000ABCD";
    // The ampersand has to be escaped in XML and restored on reading; the double space in the next
    // value would reveal white-space folding.
    r.m_strName = "Letter & memo";
    r.m_strDescription = "Two  spaces";
    r.m_nDataType = CPexAuxData::kPleading;
    r.m_dwAuxDataVersion = 3;
    r.m_strExhibitPrefix = "PX";
    r.m_strExhibitNumber = "12";
    r.m_strBatesStart = "B001";
    r.m_strBatesEnd = "B009";
    r.m_strType = "Letter";
    r.m_strAuthor = "Ann O'Neil";
    r.m_strRecipient = "Bo";
    r.m_strCustodian = "Legal";
    CPexItemDate first;
    first.m_nType = 1;
    first.m_bTimeSet = true;
    first.m_Date = OleDateTime::FromFields(2024, 3, 5, 14, 7, 9);
    CPexItemDate second;
    second.m_nType = 2;
    // An entry with a type but an invalid date: it has to stay in the list, because dates are
    // compared by position and count.
    second.m_Date = OleDateTime(0.0, OleDateTime::invalid);
    r.m_DocLevelDates = {first, second};
    // Key and id differ on purpose of the comparison: key 0 holds id 1 and key 1 holds id 7, so
    // code that mixes up the two is caught.
    r.m_Issues[0] = CPexItemIssue{};
    r.m_Issues[0].m_nID = 1;
    r.m_Issues[0].m_strColor = "#FF0000";
    r.m_Issues[0].m_strNumber = "1";
    r.m_Issues[0].m_strText = "Fraud";
    r.m_Issues[1].m_nID = 7;
    r.m_Issues[1].m_strColor = "blue";
    r.m_Issues[1].m_strNumber = "7";
    r.m_Issues[1].m_strText = "Damages";
    // The names are neither sorted nor distinct when case is ignored, so the result depends on how
    // AddDocLevelIssue treats order and case.
    for (const char* issue : {"b", "A", "a"}) r.AddDocLevelIssue(issue);
    r.m_Notes[0].m_strText = "First note";
    r.m_Notes[0].m_strAuthor = "Ann";
    r.m_Notes[0].m_Created = OleDateTime::FromFields(2024, 1, 2, 3, 4, 0);
    r.m_Notes[0].m_Modified = OleDateTime::FromFields(2024, 1, 2, 5, 6, 0);
    r.m_Notes[1].m_strText = "Second";
    // This note has text but no author and no valid dates, unlike the first one.
    r.m_Notes[1].m_Created = OleDateTime(0.0, OleDateTime::invalid);
    r.m_Notes[1].m_Modified = OleDateTime(0.0, OleDateTime::invalid);
    const OleDateTime date = OleDateTime::FromFields(2023, 11, 30, 8, 15, 0);
    r.SetDate(&date);
    r.m_bDatesTimeSet = true;
    r.m_bIsVantor = true;
    r.m_dwVZValdicId = 42;
    r.m_strVZResearchEvent = "Ev";
    r.m_strVZDatabase = "DB";
    r.m_strVZResultType = "Case";
    r.m_strVZXMLVersion = "2";
    r.m_strVZMatterNumber = "M-1";
    r.m_strVZCopyWithReferenceTitle = "T";
    r.m_strVZCopyWithReferenceData = "D";
    r.m_strVZValdicUpdateString = "U";
    r.m_strVZPersistentURL = "http://x/?a=1&b=2";
    r.m_strVZValdicURL = "V";
    const OleDateTime request = OleDateTime::FromFields(2022, 6, 7, 1, 2, 3);
    r.SetVZRequestDate(&request);
    const OleDateTime invalid(0.0, OleDateTime::invalid);
    // The date is handed over but invalid, which is a different case from a date that was not set
    // at all.
    r.SetVZValdicUpdateDate(&invalid);

    auto page0 = std::make_unique<CPexAuxDataPage>();
    page0->m_nNumber = 1;
    page0->m_strType = "TIF";
    page0->m_nPages = 3;
    page0->m_strOriginal = "scan.tif";
    page0->m_File = {};
    page0->m_File.m_strID = id('1');
    page0->m_File.m_strName = "p0.tif";
    page0->m_nNativeDPI = 300;
    auto page1 = std::make_unique<CPexAuxDataPage>();
    page1->m_nNumber = 2;
    page1->m_strType = "JPEG";
    // The escape is a single byte above ASCII and not valid UTF-8 by itself, so this name depends
    // on the encoding being handled. The dot also ends the escape: a hexadecimal digit directly
    // after it would be read as part of the number.
    page1->m_strOriginal = "photo \xE9.JPG";
    page1->m_File.m_strID = id('2');
    page1->m_File.m_strName = "p1.JPG";
    r.m_Pages.push_back(std::move(page0));
    r.m_Pages.push_back(std::move(page1));
    // Set by hand, as adding to m_Pages does not count anything. It is 4 although there are 2
    // entries, since the first entry alone has 3 pages.
    r.m_dwTotalPages = 4;
    // One local serves three setters and dies with this function, so this relies on each setter
    // taking a copy.
    CPexAuxDataFile member;
    member.m_strID = id('3');
    member.m_strName = "OCR.xml";
    r.SetOcrFile(&member);
    member.m_strID = id('4');
    member.m_strName = "PAGEML.xml";
    r.SetPageMLFile(&member);
    member.m_strID = id('5');
    member.m_strName = "RTF.rtf";
    r.SetRtfFile(&member);
    auto attachment = std::make_unique<CPexAuxDataFile>();
    attachment->m_strID = id('6');
    attachment->m_strName = "notes.txt";
    r.m_Attachments.push_back(std::move(attachment));
    auto link = std::make_unique<CPexAuxDataTxLink>();
    link->m_strID = id('7');
    link->m_strAction = "goto";
    link->m_Start.Set(12, 3, 0);
    link->m_End.Set(12, 5, 40);
    // Angle brackets here and quotes in the text below need escaping in XML.
    link->m_strTitle = "Depo <A>";
    link->m_strText = "quoted \"x\"";
    r.m_Links.push_back(std::move(link));

    auto marked = std::make_unique<CPexAuxDataAnnotation>();
    marked->m_nPage = 0;
    marked->m_nX1 = 10;
    marked->m_nY1 = 20;
    marked->m_nX2 = 30;
    marked->m_nY2 = 40;
    marked->m_bHasDate = true;
    marked->m_Date = OleDateTime::FromFields(2024, 2, 29, 10, 0, 0);
    // These are pointers into r.m_Issues, not copies, so those entries must stay in place for as
    // long as the annotation is used. The order is id 7, then id 1, the reverse of the keys; a
    // reader that sorted them would fail the comparison.
    marked->m_Issues = {&r.m_Issues[1], &r.m_Issues[0]};
    marked->m_bFollowUp = true;
    marked->m_wImportance = 2;
    marked->m_wWeight = 5;
    marked->m_strComment = "check this";
    marked->m_strLocator = "loc-1";
    auto undated = std::make_unique<CPexAuxDataAnnotation>();
    undated->m_nPage = 1;
    // The flag says that there is a date while the date itself is invalid, so flag and value have
    // to survive separately.
    undated->m_bHasDate = true;
    undated->m_Date = OleDateTime(0.0, OleDateTime::invalid);
    r.m_Annotations.push_back(std::move(marked));
    r.m_Annotations.push_back(std::move(undated));
    r.m_KeyFacts = {{5, "Motive"}, {9, "Alibi & time"}};
    return r;
}

// Field by field; the PageML member is compared only when asked (the reader never reads it).
inline void expectSameRecord(const CPexAuxData& a, const CPexAuxData& b, bool withPageML = true) {
    // EXPECT lines let the comparison go on, so one run reports many differences. The ASSERT lines
    // on sizes guard the loops after them against running past the shorter list; they leave only
    // this function, and the calling test continues.
    EXPECT_EQ(a.m_strGUID, b.m_strGUID);
    EXPECT_EQ(a.m_strName, b.m_strName);
    EXPECT_EQ(a.m_strDescription, b.m_strDescription);
    EXPECT_EQ(a.m_strExhibitPrefix, b.m_strExhibitPrefix);
    EXPECT_EQ(a.m_strBatesStart, b.m_strBatesStart);
    EXPECT_EQ(a.m_strBatesEnd, b.m_strBatesEnd);
    EXPECT_EQ(a.m_strType, b.m_strType);
    EXPECT_EQ(a.m_strAuthor, b.m_strAuthor);
    EXPECT_EQ(a.m_strRecipient, b.m_strRecipient);
    EXPECT_EQ(a.m_strCC, b.m_strCC);
    EXPECT_EQ(a.m_strBCC, b.m_strBCC);
    EXPECT_EQ(a.m_strCustodian, b.m_strCustodian);
    EXPECT_EQ(a.m_strExhibitNumber, b.m_strExhibitNumber);
    EXPECT_EQ(a.m_bHasDate, b.m_bHasDate);
    EXPECT_EQ(a.m_Date, b.m_Date);
    EXPECT_EQ(a.m_bDatesTimeSet, b.m_bDatesTimeSet);
    EXPECT_EQ(a.m_bIsVantor, b.m_bIsVantor);
    EXPECT_EQ(a.m_strVZResearchEvent, b.m_strVZResearchEvent);
    EXPECT_EQ(a.m_strVZDatabase, b.m_strVZDatabase);
    EXPECT_EQ(a.m_bHasVZRequestDate, b.m_bHasVZRequestDate);
    EXPECT_EQ(a.m_VZRequestDate, b.m_VZRequestDate);
    EXPECT_EQ(a.m_strVZResultType, b.m_strVZResultType);
    EXPECT_EQ(a.m_strVZXMLVersion, b.m_strVZXMLVersion);
    EXPECT_EQ(a.m_strVZMatterNumber, b.m_strVZMatterNumber);
    EXPECT_EQ(a.m_strVZCopyWithReferenceTitle, b.m_strVZCopyWithReferenceTitle);
    EXPECT_EQ(a.m_strVZCopyWithReferenceData, b.m_strVZCopyWithReferenceData);
    EXPECT_EQ(a.m_dwVZValdicId, b.m_dwVZValdicId);
    EXPECT_EQ(a.m_strVZValdicUpdateString, b.m_strVZValdicUpdateString);
    EXPECT_EQ(a.m_strVZPersistentURL, b.m_strVZPersistentURL);
    EXPECT_EQ(a.m_strVZValdicURL, b.m_strVZValdicURL);
    EXPECT_EQ(a.m_bHasVZValdicUpdateDate, b.m_bHasVZValdicUpdateDate);
    EXPECT_EQ(a.m_dwAuxDataVersion, b.m_dwAuxDataVersion);
    EXPECT_EQ(a.m_dwTotalPages, b.m_dwTotalPages);
    ASSERT_EQ(a.m_Pages.size(), b.m_Pages.size());
    for (std::size_t i = 0; i < a.m_Pages.size(); ++i) {
        // The trace adds the index to failures inside this pass of the loop and ends with it.
        SCOPED_TRACE("page " + std::to_string(i));
        EXPECT_EQ(a.m_Pages[i]->m_nNumber, b.m_Pages[i]->m_nNumber);
        EXPECT_EQ(a.m_Pages[i]->m_strType, b.m_Pages[i]->m_strType);
        EXPECT_EQ(a.m_Pages[i]->m_strOriginal, b.m_Pages[i]->m_strOriginal);
        EXPECT_EQ(a.m_Pages[i]->m_File.m_strID, b.m_Pages[i]->m_File.m_strID);
        EXPECT_EQ(a.m_Pages[i]->m_File.m_strName, b.m_Pages[i]->m_File.m_strName);
        EXPECT_EQ(a.m_Pages[i]->m_nPages, b.m_Pages[i]->m_nPages);
        EXPECT_EQ(a.m_Pages[i]->m_nNativeDPI, b.m_Pages[i]->m_nNativeDPI);
    }
    EXPECT_EQ(a.m_bHasRtf, b.m_bHasRtf);
    EXPECT_EQ(a.m_RtfFile.m_strID, b.m_RtfFile.m_strID);
    EXPECT_EQ(a.m_RtfFile.m_strName, b.m_RtfFile.m_strName);
    EXPECT_EQ(a.m_bHasOcr, b.m_bHasOcr);
    EXPECT_EQ(a.m_OcrFile.m_strID, b.m_OcrFile.m_strID);
    EXPECT_EQ(a.m_OcrFile.m_strName, b.m_OcrFile.m_strName);
    if (withPageML) {
        EXPECT_EQ(a.m_bHasPageML, b.m_bHasPageML);
        EXPECT_EQ(a.m_PageMLFile.m_strID, b.m_PageMLFile.m_strID);
    }
    ASSERT_EQ(a.m_Attachments.size(), b.m_Attachments.size());
    for (std::size_t i = 0; i < a.m_Attachments.size(); ++i) {
        EXPECT_EQ(a.m_Attachments[i]->m_strID, b.m_Attachments[i]->m_strID);
        EXPECT_EQ(a.m_Attachments[i]->m_strName, b.m_Attachments[i]->m_strName);
    }
    ASSERT_EQ(a.m_Links.size(), b.m_Links.size());
    for (std::size_t i = 0; i < a.m_Links.size(); ++i) {
        EXPECT_EQ(a.m_Links[i]->m_strID, b.m_Links[i]->m_strID);
        EXPECT_EQ(a.m_Links[i]->m_strTitle, b.m_Links[i]->m_strTitle);
        EXPECT_EQ(a.m_Links[i]->m_strText, b.m_Links[i]->m_strText);
        EXPECT_EQ(a.m_Links[i]->m_strAction, b.m_Links[i]->m_strAction);
        EXPECT_EQ(a.m_Links[i]->m_Start, b.m_Links[i]->m_Start);
        EXPECT_EQ(a.m_Links[i]->m_End, b.m_Links[i]->m_End);
    }
    ASSERT_EQ(a.m_Annotations.size(), b.m_Annotations.size());
    for (std::size_t i = 0; i < a.m_Annotations.size(); ++i) {
        SCOPED_TRACE("annotation " + std::to_string(i));
        const CPexAuxDataAnnotation& x = *a.m_Annotations[i];
        const CPexAuxDataAnnotation& y = *b.m_Annotations[i];
        EXPECT_EQ(x.m_nPage, y.m_nPage);
        EXPECT_EQ(x.m_nX1, y.m_nX1);
        EXPECT_EQ(x.m_nY1, y.m_nY1);
        EXPECT_EQ(x.m_nX2, y.m_nX2);
        EXPECT_EQ(x.m_nY2, y.m_nY2);
        EXPECT_EQ(x.m_bHasDate, y.m_bHasDate);
        EXPECT_EQ(x.m_Date, y.m_Date);
        ASSERT_EQ(x.m_Issues.size(), y.m_Issues.size());
        // Issues are compared by id because each record points at its own issue objects, so the
        // addresses would differ even for equal records.
        for (std::size_t k = 0; k < x.m_Issues.size(); ++k)
            EXPECT_EQ(x.m_Issues[k]->m_nID, y.m_Issues[k]->m_nID);
        EXPECT_EQ(x.m_bFollowUp, y.m_bFollowUp);
        EXPECT_EQ(x.m_wImportance, y.m_wImportance);
        EXPECT_EQ(x.m_wWeight, y.m_wWeight);
        EXPECT_EQ(x.m_strComment, y.m_strComment);
        EXPECT_EQ(x.m_strLocator, y.m_strLocator);
    }
    EXPECT_EQ(a.m_nDataType, b.m_nDataType);
    EXPECT_EQ(a.m_bIsImage, b.m_bIsImage);
    ASSERT_EQ(a.m_Notes.size(), b.m_Notes.size());
    // Both containers are walked in step and only the end of the first is tested, which is enough
    // because the sizes were just found equal. Comparing the keys catches entries that sit under
    // another number.
    for (auto x = a.m_Notes.begin(), y = b.m_Notes.begin(); x != a.m_Notes.end(); ++x, ++y) {
        EXPECT_EQ(x->first, y->first);
        EXPECT_EQ(x->second.m_strText, y->second.m_strText);
        EXPECT_EQ(x->second.m_strAuthor, y->second.m_strAuthor);
        EXPECT_EQ(x->second.m_Created, y->second.m_Created);
        EXPECT_EQ(x->second.m_Modified, y->second.m_Modified);
    }
    ASSERT_EQ(a.m_Issues.size(), b.m_Issues.size());
    for (auto x = a.m_Issues.begin(), y = b.m_Issues.begin(); x != a.m_Issues.end(); ++x, ++y) {
        EXPECT_EQ(x->first, y->first);
        EXPECT_EQ(x->second.m_nID, y->second.m_nID);
        EXPECT_EQ(x->second.m_strColor, y->second.m_strColor);
        EXPECT_EQ(x->second.m_strText, y->second.m_strText);
        EXPECT_EQ(x->second.m_strNumber, y->second.m_strNumber);
    }
    EXPECT_EQ(a.m_DocLevelIssues, b.m_DocLevelIssues);
    ASSERT_EQ(a.m_DocLevelDates.size(), b.m_DocLevelDates.size());
    for (std::size_t i = 0; i < a.m_DocLevelDates.size(); ++i) {
        EXPECT_EQ(a.m_DocLevelDates[i].m_nType, b.m_DocLevelDates[i].m_nType);
        EXPECT_EQ(a.m_DocLevelDates[i].m_Date, b.m_DocLevelDates[i].m_Date);
        EXPECT_EQ(a.m_DocLevelDates[i].m_bTimeSet, b.m_DocLevelDates[i].m_bTimeSet);
    }
    EXPECT_EQ(a.m_KeyFacts, b.m_KeyFacts);
}

// Collects the log of one test at the given level; text() ends the log. The logger starts
// afresh on the test's own file, whatever earlier tests of the process did with it.
class LogCapture {
public:
    explicit LogCapture(int level = 0) : m_path(testsupport::testRoot() / "exhibits.log") {
        // The order matters: the old logger is dropped, the new one gets its file, and only then
        // is the level set on it.
        CVXLogger::Reset();  // a logger of its own, whatever earlier tests did with it
        CVXLogger::InitLoggerWithLogFileName(m_path.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
        CVXLogger::GetLogger()->SetLogLevel(level);
    }
    std::string text() {
        // The logger is shut down before the file is read, so call this once the code under test
        // has finished. Without this call the logger keeps running on this file after the object
        // is gone.
        CVXLogger::Destroy();
        return testsupport::readFile(m_path);
    }

private:
    std::filesystem::path m_path;
};

}  // namespace pextest
