/*
 * Pins down the XML text that a CPexAuxData record becomes and what the reader makes of such text.
 * Writer tests send a record through writeXml and compare the result with a golden file or search
 * it for fragments; reader tests go the other way, through readXml with a PEX_AUX_ mask that
 * selects the parts to load. The two directions meet in round trips, where a record read back must
 * match the one that was written. StringSink can be given a limit, so a failing write is tested
 * without a file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "images/exhibits/tests/PexTestSupport.h"

using pextest::dataFile;
using pextest::fullRecord;
using pextest::readXml;
using pextest::StringSink;
using pextest::writeXml;

// The whole text is compared, so a change in element order, indentation or line ends breaks this
// test; the golden file has to change together with the writer.
TEST(AuxDataWriter, FreshRecordMatchesGolden) {
    EXPECT_EQ(writeXml(CPexAuxData()), dataFile("auxdata-fresh.xml"));
}

TEST(AuxDataWriter, FullRecordMatchesGolden) {
    EXPECT_EQ(writeXml(fullRecord()), dataFile("auxdata-full.xml"));
}

// The first space of a run stays plain and the others become &nbsp;, so three spaces give one
// space and two entities. Byte 0x80 comes out as U+20AC, its Windows-1252 meaning, not as U+0080.
// Tab, CR and LF pass through, while control byte 0x01 is replaced by &nbsp;.
TEST(AuxDataWriter, Escaping) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"a  b", "a &nbsp;b"},  {"a   b", "a &nbsp;&nbsp;b"},
        {"a&b", "a&amp;b"},     {"a\tb", "a\tb"},
        {"\xE9", "&#xE9;"},     {"\x80", "&#x20AC;"},
        {"a\x01z", "a&nbsp;z"}, {"<\"'>", "&lt;&quot;&apos;&gt;"},
        {"r\r\nn", "r\r\nn"},
    };
    for (const auto& c : cases) EXPECT_EQ(CWriterExXml::EscapeText(c.in), c.out) << c.in;

    StringSink sink;
    CWriterExXml writer;
    // Empty text is answered with false. In the next call the length 4 cuts "x  yz" after the y,
    // so the z must not reach the sink.
    EXPECT_FALSE(writer.WriteText(&sink, "", -1));
    EXPECT_TRUE(writer.WriteText(&sink, "x  yz", 4));
    EXPECT_EQ(sink.m_text, "x &nbsp;y");
}

TEST(AuxDataWriter, NoteTextAndCategory) {
    CPexAuxData r;
    r.m_Notes[0].m_strText = "w1\r\n\r\nw2";
    r.m_Notes[1].m_strText = "";
    r.m_Notes[2].m_strText = "x  y";
    for (const char* issue : {"b", "A", "a"}) r.AddDocLevelIssue(issue);
    const std::string xml = writeXml(r);
    // The blank line between w1 and w2 is dropped inside the Note element, while the Comments
    // element checked below keeps it.
    EXPECT_NE(xml.find(" >\r\n   w1\r\nw2\r\n</Note>\r\n"), std::string::npos);
    EXPECT_NE(xml.find(" >\r\n   </Note>\r\n"), std::string::npos);
    // Inside a note each space is escaped alone: no &nbsp;.
    EXPECT_NE(xml.find(" >\r\n   x  y\r\n</Note>\r\n"), std::string::npos);
    // The third issue, "a", differs from "A" in case alone and adds nothing to the category.
    EXPECT_NE(xml.find("  <Category>A - b</Category>\r\n"), std::string::npos);
    // Comments joins the notes with two spaces after each, even after the empty one. Between w2
    // and x that makes four spaces, hence one plain space and three entities; the two after y give
    // the last pair.
    EXPECT_NE(xml.find("  <Comments>w1\r\n\r\nw2 &nbsp;&nbsp;&nbsp;x &nbsp;y &nbsp;</Comments>\r\n"),
              std::string::npos);
}

// The category's issues are ordered without regard to case: an upper-case letter does not sort
// before every lower-case one.
TEST(AuxDataWriter, CategoryOrderIgnoresCase) {
    // Plain byte order would give "C - b" and "Bond - Zoning - appeal" here, so both cases fail if
    // the comparison becomes case-sensitive.
    const struct {
        std::vector<const char*> issues;
        const char* category;
    } cases[] = {{{"b", "C"}, "b - C"}, {{"Zoning", "appeal", "Bond"}, "appeal - Bond - Zoning"}};
    for (const auto& c : cases) {
        CPexAuxData r;
        for (const char* issue : c.issues) r.AddDocLevelIssue(issue);
        EXPECT_NE(writeXml(r).find(std::string("  <Category>") + c.category + "</Category>\r\n"),
                  std::string::npos)
            << c.category;
    }
}

TEST(AuxDataWriter, ResearchBlockOnlyWithItsFlag) {
    CPexAuxData r;
    EXPECT_EQ(writeXml(r).find("VZValdicId"), std::string::npos);
    r.m_bIsVantor = true;
    const std::string xml = writeXml(r);
    EXPECT_NE(xml.find("  <IsVantor>1</IsVantor>\r\n  <VZValdicId>0</VZValdicId>\r\n"), std::string::npos);
    // The flag alone does not bring out the request date: the record has none set, so its element
    // is left out.
    EXPECT_EQ(xml.find("VZRequestDate"), std::string::npos);
}

// A sink that fails part way makes Write answer false and stop writing.
TEST(AuxDataWriter, RefusedWriteStopsTheDocument) {
    const CPexAuxData r = fullRecord();
    const std::size_t full = writeXml(r).size();
    CWriterExXml writer;
    // The limits cover refusal at the first write, early, midway and at the very last byte. One
    // writer serves all the rounds and the successful write after them, so a failure must leave
    // nothing behind in it.
    for (const std::size_t limit : {std::size_t(0), std::size_t(10), full / 2, full - 1}) {
        StringSink sink(limit);
        EXPECT_FALSE(writer.Write(&r, &sink)) << limit;
        // Exactly one refusal shows that the writer gave up at once; a second would mean it kept
        // sending text after the sink had said no.
        EXPECT_EQ(sink.m_refused, 1) << limit;
    }
    StringSink enough(full);
    EXPECT_TRUE(writer.Write(&r, &enough));
    EXPECT_FALSE(writer.Write(nullptr, &enough));
    EXPECT_FALSE(writer.Write(&r, nullptr));
}

TEST(AuxDataWriter, FileStreamReportsAFullDevice) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (!full) GTEST_SKIP() << "no /dev/full";
    // Without buffering the error appears in the write itself. With a buffer, these few bytes
    // would be accepted and fail later, at a flush or at fclose. The call must come before any
    // other operation on the file.
    std::setvbuf(full, nullptr, _IONBF, 0);
    CXmlFileStream stream(full);
    EXPECT_FALSE(stream.PutText("abc"));
    EXPECT_FALSE(stream.PutChar('x'));
    std::fclose(full);
}

TEST(AuxDataReader, FullGoldenReadsBackAndRewritesTheSameBytes) {
    CPexAuxData read;
    ASSERT_TRUE(readXml(dataFile("auxdata-full.xml"), PEX_AUX_ALL, read));
    const CPexAuxData expected = fullRecord();
    pextest::expectSameRecord(read, expected, false);
    EXPECT_FALSE(read.m_bHasPageML);
    // The read leaves the PageML entry unset, so it is put back by hand; otherwise the rewritten
    // text would lack it and differ from the golden file.
    read.SetPageMLFile(&expected.m_PageMLFile);
    EXPECT_EQ(writeXml(read), dataFile("auxdata-full.xml"));
}

TEST(AuxDataReader, IndentationDoesNotMatter) {
    std::string xml = dataFile("auxdata-full.xml");
    std::string loose;
    for (const char c : xml) {
        loose += c;
        // White space also lands between a start tag and its text, so the reader has to trim
        // values as well as skip the gaps between elements.
        if (c == '>') loose += "\n\t  ";
    }
    CPexAuxData read;
    ASSERT_TRUE(readXml(loose, PEX_AUX_ALL, read));
    pextest::expectSameRecord(read, fullRecord(), false);
}

// PEX_AUX_META leaves out pages, links, annotations and the OCR entry, yet the key facts are read
// along with the plain metadata.
TEST(AuxDataReader, MetadataOnlyStillReadsKeyFacts) {
    CPexAuxData read;
    ASSERT_TRUE(readXml(dataFile("auxdata-full.xml"), PEX_AUX_META, read));
    EXPECT_EQ(read.m_strName, "Letter & memo");
    EXPECT_TRUE(read.m_Pages.empty());
    EXPECT_TRUE(read.m_Links.empty());
    EXPECT_TRUE(read.m_Annotations.empty());
    EXPECT_FALSE(read.m_bHasOcr);
    EXPECT_EQ(read.m_KeyFacts.size(), 2u);
    EXPECT_EQ(read.m_strGUID, "0A1B2C3D-0000-4000-8000-00000000ABCD");
}

namespace {

// Wraps the body in the smallest shell the reader accepts: a Document with a GUID inside AuxData.
std::string document(const std::string& body) {
    return "<?xml version=\"1.0\"?>\r\n<AuxData><Document GUID=\"G\">" + body + "</Document></AuxData>";
}

}  // namespace

TEST(AuxDataReader, PageCountsAndFormats) {
    CPexAuxData r;
    ASSERT_TRUE(readXml(document("<DataFormat>text</DataFormat><DataType>outLINE</DataType>"
                                 "<Pages><Page Pages=\"1\"/><Page/><Page Pages=\"4\"/></Pages>"
                                 "<Annotations/>"),
                        PEX_AUX_ALL, r));
    EXPECT_EQ(r.GetPageEntryCount(), 3u);
    // The entries count 1, 1 and 4 pages: the middle one has no Pages attribute and falls back to
    // 1.
    EXPECT_EQ(r.m_dwTotalPages, 6u);
    EXPECT_EQ(r.m_Pages[1]->m_nPages, 1);
    EXPECT_FALSE(r.m_bIsImage);
    // The type name is matched without regard to case, since the input spells it "outLINE".
    EXPECT_EQ(r.m_nDataType, CPexAuxData::kOutline);

    CPexAuxData absent;
    ASSERT_TRUE(readXml(document(""), PEX_AUX_META, absent));
    // With neither DataFormat nor DataType present, the record counts as an image of type
    // kDocument.
    EXPECT_TRUE(absent.m_bIsImage);
    EXPECT_EQ(absent.m_nDataType, CPexAuxData::kDocument);
}

TEST(AuxDataReader, NumbersAndDates) {
    CPexAuxData r;
    // Year 0 means no date at all. Numbers are read up to the first non-digit, so "12abc" gives 12
    // and "x" gives 0 or false. A list entry with an impossible date is kept with its type, and
    // just the date is invalid.
    ASSERT_TRUE(readXml(document("<DateTime Year=\"0\" Month=\"5\" Day=\"5\"/>"
                                 "<AuxDataVersion>12abc</AuxDataVersion><IsDatesTimeSet>x</IsDatesTimeSet>"
                                 "<DocLevelDates><Date Type=\"3\" TimeSet=\"1\" Date=\"2021-2-30 1:00:00\"/>"
                                 "<Date Type=\"x\" Date=\"2021-2-3 4:05:06\"/></DocLevelDates>"),
                        PEX_AUX_META, r));
    EXPECT_FALSE(r.m_bHasDate);
    EXPECT_EQ(r.m_dwAuxDataVersion, 12u);
    EXPECT_FALSE(r.m_bDatesTimeSet);
    ASSERT_EQ(r.m_DocLevelDates.size(), 2u);
    EXPECT_FALSE(r.m_DocLevelDates[0].m_Date.IsValid());  // 30 February does not convert back
    EXPECT_EQ(r.m_DocLevelDates[0].m_nType, 3);
    EXPECT_EQ(r.m_DocLevelDates[1].m_Date, OleDateTime::FromFields(2021, 2, 3, 4, 5, 6));
    EXPECT_EQ(r.m_DocLevelDates[1].m_nType, 0);
    EXPECT_FALSE(r.m_DocLevelDates[1].m_bTimeSet);
}

TEST(AuxDataReader, UnknownIssueReferenceIsSkipped) {
    CPexAuxData r;
    ASSERT_TRUE(readXml(document("<Issues><Issue ID=\"Iss004\">Four</Issue></Issues><Pages/>"
                                 "<Annotations><Annotation Page=\"p3\"><IssueList><IssueID IDREF=\"Iss009\"/>"
                                 "<IssueID IDREF=\"Iss004\"/></IssueList></Annotation></Annotations>"),
                        PEX_AUX_ALL, r));
    ASSERT_EQ(r.m_Annotations.size(), 1u);
    // The page number is taken from the text after the "p" of "p3".
    EXPECT_EQ(r.m_Annotations[0]->m_nPage, 3);
    ASSERT_EQ(r.m_Annotations[0]->m_Issues.size(), 1u);
    // The reference must point at the record's own issue, not at a copy. The issue is found at 0,
    // so the 4 in its ID is a label to match and not an index.
    EXPECT_EQ(r.m_Annotations[0]->m_Issues[0], &r.m_Issues.at(0));
}

TEST(AuxDataReader, OlderCategoryAndCommentsForms) {
    CPexAuxData r;
    ASSERT_TRUE(readXml(document("<Category>Contracts</Category><Comments>  An old note </Comments>"),
                        PEX_AUX_META, r));
    // The single older Category becomes one issue, and Comments becomes one note with its outer
    // spaces trimmed.
    EXPECT_EQ(r.m_DocLevelIssues, std::vector<std::string>{"Contracts"});
    ASSERT_EQ(r.m_Notes.size(), 1u);
    EXPECT_EQ(r.m_Notes.begin()->second.m_strText, "An old note");

    // With the newer lists present the older forms are not read.
    CPexAuxData newer;
    // The newer lists are empty here: their presence, not their content, shuts out the older
    // forms.
    ASSERT_TRUE(readXml(document("<DocLevelIssues/><Category>Ignored</Category><DocLevelNotes/>"
                                 "<Comments>Ignored</Comments>"),
                        PEX_AUX_META, newer));
    EXPECT_TRUE(newer.m_DocLevelIssues.empty());
    EXPECT_TRUE(newer.m_Notes.empty());
}

TEST(AuxDataReader, FailuresOfTheRead) {
    const std::string full = dataFile("auxdata-full.xml");
    const struct {
        unsigned long parts;
        const char* what;
    } lists[] = {{PEX_AUX_PAGES, "pages"},
                 {PEX_AUX_ATTACHMENTS, "attachments"},
                 {PEX_AUX_LINKS, "links"},
                 {PEX_AUX_ANNOTATIONS, "annotations"}};
    for (const auto& list : lists) {
        CPexAuxData r;
        ASSERT_TRUE(readXml(full, list.parts, r)) << list.what;
        // The second read meets a record whose list is already filled and must fail instead of
        // appending duplicates. A caller therefore needs a fresh record for each read of these
        // parts.
        EXPECT_FALSE(readXml(full, list.parts, r)) << list.what << " read into a record that holds them";
    }
    CPexAuxData r;
    EXPECT_FALSE(readXml(document(""), PEX_AUX_PAGES, r));        // no Pages
    EXPECT_FALSE(readXml(document("<Pages/>"), PEX_AUX_ALL, r));  // no Annotations
    EXPECT_FALSE(readXml("<AuxData><Other/></AuxData>", PEX_AUX_META, r));
    // Empty Pages and Annotations are enough, though neither may be missing. Links may be absent
    // even though PEX_AUX_ALL reads them.
    EXPECT_TRUE(readXml(document("<Pages/><Annotations/>"), PEX_AUX_ALL, r));
}

// Identifiers read from a foreign file are escaped when written: the document stays well
// formed and reads back the same.
TEST(AuxDataWriter, HostileIdentifiersAreEscaped) {
    CPexAuxData r;
    r.m_strGUID = "g\"><Injected/>";
    auto link = std::make_unique<CPexAuxDataTxLink>();
    link->m_strID = "l&\"";
    r.m_Links.push_back(std::move(link));
    const std::string xml = writeXml(r);
    EXPECT_NE(xml.find("<Document GUID=\"g&quot;&gt;&lt;Injected/&gt;\">"), std::string::npos);
    CPexAuxData read;
    // This read needs the Pages and Annotations elements, so it also shows that the writer puts
    // them out for a record without pages or annotations.
    ASSERT_TRUE(readXml(xml, PEX_AUX_ALL, read));
    EXPECT_EQ(read.m_strGUID, r.m_strGUID);
    EXPECT_EQ(read.m_Links[0]->m_strID, "l&\"");
}
