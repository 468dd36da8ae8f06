/*
 * Checks the record classes that carry transcripts, exhibits and publishers between XML elements
 * and plain fields, along with the date type they store. Most record tests build a record from
 * fields or from a parsed element, write it out again, and compare both sides. That exposes the
 * defaults filled in on loading, the ordering of keyed collections and the values that change form
 * when written. The date tests at the end cover the validity rules and formatting that the
 * records' date fields depend on.
 */
#include <gtest/gtest.h>

#include <string>

#include "bundle/model/OleDateTime.h"
#include "bundle/model/PubBundleExhibit.h"
#include "bundle/model/PubBundlePublisher.h"
#include "bundle/model/PubBundleTranscript.h"
#include "bundle/tests/BundleTestSupport.h"
#include "bundle/xml/BundleXMLDoc.h"

namespace {

using BundleRecordsTest = BundleTest;

XmlNodePtr ParseElement(CBundleXMLDoc& doc, const std::string& xml) {
    // EXPECT is used because ASSERT macros need a function returning void; after a failed parse
    // the helper still returns whatever root the document has.
    EXPECT_TRUE(doc.loadXML(xml));
    return doc.GetDocumentElement();
}

}  // namespace

TEST_F(BundleRecordsTest, ExhibitSortTextJoinsNameAndTitle) {
    struct Case {
        const char* name;
        const char* title;
        const char* sortText;
    };
    // Differing texts are joined with one space, equal texts appear once, and an empty name leaves
    // no leading space.
    const Case cases[] = {
        {"Ex 10", "Letter", "Ex 10 Letter"}, {"Ex 10", "Ex 10", "Ex 10"}, {"", "Letter 2", "Letter 2"}};
    for (const Case& c : cases) {
        CPubBundleExhibit exhibit;
        exhibit.m_strExhibitName = c.name;
        exhibit.m_strExhibitTitle = c.title;
        // The fields are assigned directly, so the key has to be rebuilt from them before it is
        // read.
        exhibit.UpdateSortKey();
        EXPECT_EQ(exhibit.m_sortKey.GetText(), c.sortText);
        EXPECT_EQ(exhibit.m_sortKey.GetFlags(), 0x16);
    }
}

TEST_F(BundleRecordsTest, ExhibitItemsAreKeptByGuidAndTheFirstStays) {
    CPubBundleExhibit exhibit;
    EXPECT_TRUE(IsGuidText(exhibit.m_strGUID));
    EXPECT_EQ(exhibit.m_nVersion, 1);
    CPubBundleExhibitItem first;
    first.m_strGUID = "b";
    first.m_strPath = "first.pex";
    CPubBundleExhibitItem second = first;
    second.m_strPath = "second.pex";
    CPubBundleExhibitItem other;
    other.m_strGUID = "a";
    EXPECT_TRUE(exhibit.AddExhibitItem(first));
    // A duplicate GUID is also reported as success, yet the stored item is not replaced; the
    // lookup below still finds first.pex.
    EXPECT_TRUE(exhibit.AddExhibitItem(second));
    EXPECT_TRUE(exhibit.AddExhibitItem(other));

    CPubBundleExhibitItem found;
    // The argument works both ways: its GUID is the search key, and a hit fills in the remaining
    // fields.
    found.m_strGUID = "b";
    ASSERT_TRUE(exhibit.FindExhibitItem(found));
    EXPECT_EQ(found.m_strPath, "first.pex");
    // Items are indexed in GUID order, not insertion order, so "a" comes first although it was
    // added last.
    ASSERT_TRUE(exhibit.GetExhibitItem(0, found));
    EXPECT_EQ(found.m_strGUID, "a");
    // Three additions left two items, since "b" was given twice, so index 2 is past the end.
    EXPECT_FALSE(exhibit.GetExhibitItem(2, found));
}

TEST_F(BundleRecordsTest, TranscriptElementRoundTrip) {
    CPubBundleTranscript transcript;
    // A fresh record has -1 as its PID but already holds a valid date.
    EXPECT_EQ(transcript.m_nPID, -1);
    EXPECT_TRUE(transcript.m_date.IsValid());
    transcript.m_strGUID = NewGuidString();
    transcript.m_nPID = 12;
    transcript.m_strKind = "expert witness";
    transcript.SetTitle("Smith 2");
    transcript.m_date = OleDateTime::FromFields(2001, 12, 31, 23, 59, 58);
    transcript.m_bIsMediaPresent = true;
    transcript.m_strLocatorPath = ".\\Transcripts\\s.ptx";
    transcript.m_strLocatorType = "Relative";
    // Given out of order on purpose: the first history item written must be "a".
    transcript.m_guidHistory = {"c", "a", "b"};

    const XmlNodePtr element = transcript.CreateNode();
    ASSERT_TRUE(element);
    // Transcript flags are written as Yes and No, whereas exhibit flags use TRUE and FALSE.
    EXPECT_EQ(element.selectSingleNode("Flags").attribute("IsMediaPresent"), "Yes");
    EXPECT_EQ(element.selectSingleNode("Flags").attribute("IsDraft"), "No");
    EXPECT_EQ(element.selectNodes("GuidHistoryList/GuidHistoryItem").item(0).text(), "a");

    const CPubBundleTranscript back(element);
    EXPECT_EQ(back.m_strGUID, transcript.m_strGUID);
    EXPECT_EQ(back.m_nPID, 12);
    EXPECT_EQ(back.m_strKind, "expert witness");
    // Comparing the sort keys shows that the title set through SetTitle survives the round trip.
    EXPECT_EQ(back.m_titleSortKey, transcript.m_titleSortKey);
    EXPECT_EQ(back.m_date, transcript.m_date);
    EXPECT_TRUE(back.m_bIsMediaPresent);
    EXPECT_EQ(back.m_strLocatorPath, transcript.m_strLocatorPath);
    EXPECT_EQ(back.m_guidHistory, transcript.m_guidHistory);
}

TEST_F(BundleRecordsTest, InvalidTranscriptDateIsWrittenAsMinusOne) {
    CPubBundleTranscript transcript;
    transcript.m_date = OleDateTime(0.0, OleDateTime::invalid);
    const XmlNodePtr dateTime = transcript.CreateNode().selectSingleNode("DateTime");
    // An invalid date still produces a DateTime element, with -1 in its parts, rather than leaving
    // the element out.
    EXPECT_EQ(dateTime.attribute("Year"), "-1");
    EXPECT_EQ(dateTime.attribute("Second"), "-1");
}

TEST_F(BundleRecordsTest, ExhibitWithoutGuidGetsOneAndKeepsItWhenWritten) {
    CBundleXMLDoc doc;
    const XmlNodePtr element = ParseElement(doc,
                                            "<BundlePortableExhibit ExhibitTitle=\"Memo\" "
                                            "OCR=\"TRUE\"><DateTime Year=\"2004\" Month=\"1\" Day=\"2\" "
                                            "Hour=\"0\" Minute=\"0\" Second=\"0\"/><Locator GUID=\"x\" "
                                            "Page=\"3\"><Path Type=\"FULL\">m.pex</Path>"
                                            "<ImageType Type=\"PEX\"/></Locator></BundlePortableExhibit>");
    const CPubBundleExhibit exhibit(element);
    // The GUID is generated while loading and kept in the record; generating it in CreateNode
    // instead would break the match with the written attribute below.
    EXPECT_TRUE(IsGuidText(exhibit.m_strGUID));
    // A missing Version attribute reads as 0, unlike the 1 of a newly constructed exhibit, and the
    // element is nevertheless written with version 1.
    EXPECT_EQ(exhibit.m_nVersion, 0);
    EXPECT_TRUE(exhibit.m_bOCR);
    EXPECT_EQ(exhibit.m_date, OleDateTime::FromFields(2004, 1, 2, 0, 0, 0));

    const XmlNodePtr written = exhibit.CreateNode();
    EXPECT_EQ(written.attribute("GUID"), exhibit.m_strGUID);
    EXPECT_EQ(written.attribute("Version"), "1");
    EXPECT_EQ(written.attribute("IsImage"), "FALSE");
    EXPECT_EQ(written.selectSingleNode("DateTime").attribute("Year"), "2004");
    EXPECT_EQ(written.selectSingleNode("Locator").attribute("Page"), "3");
    EXPECT_EQ(written.selectSingleNode("Locator/ImageType").attribute("Type"), "PEX");
    // The input locator had no OriginalName, but the writer adds the element anyway.
    EXPECT_TRUE(written.selectSingleNode("Locator/OriginalName"));
}

TEST_F(BundleRecordsTest, PublisherPhoneAndFaxTexts) {
    CBundleXMLDoc doc;
    const XmlNodePtr element = ParseElement(
        doc,
        "<Zevudezir><CompanyName>Acme</CompanyName><Phone Prefix=\"1\" AreaCode=\"555\" Number=\"0100\"/>"
        "<Fax Prefix=\"P\" AreaCode=\"\" Number=\"N\"/><SchedulingPage "
        "URL=\"u\">ignored</SchedulingPage></Zevudezir>");
    const CPubBundlePublisher publisher(element);
    // The three attributes are joined with parentheses around the area code: 1, (555) and 0100.
    // With an empty area code the parentheses disappear, so the fax P and N become PN.
    EXPECT_EQ(publisher.m_strPhone, "1(555)0100");
    EXPECT_EQ(publisher.m_strFax, "PN");
    // The scheduling page is taken from the URL attribute; the element's text is ignored.
    EXPECT_EQ(publisher.m_strSchedulingPage, "u");
    EXPECT_EQ(publisher.m_strLogo, "");

    const XmlNodePtr written = CPubBundlePublisher::ToElement(publisher);
    ASSERT_TRUE(written);
    // The joined text is not split again: all of it goes into Number and Prefix stays empty.
    // Reading it back therefore joins empty parts with the full number and gives the same phone
    // text.
    EXPECT_EQ(written.selectSingleNode("Phone").attribute("Number"), "1(555)0100");
    EXPECT_EQ(written.selectSingleNode("Phone").attribute("Prefix"), "");
    EXPECT_EQ(written.selectSingleNode("Client").text(), "");
    EXPECT_EQ(CPubBundlePublisher(written).m_strPhone, "1(555)0100");
}

TEST(OleDateTime, FieldsOfValidAndInvalidDates) {
    // Day 0 of an OLE date is 30 December 1899, and the fraction is the time of day, so 1.5 is
    // noon on the 31st.
    EXPECT_EQ(OleDateTime(0.0, OleDateTime::valid).GetYear(), 1899);
    EXPECT_EQ(OleDateTime(1.5, OleDateTime::valid).GetHour(), 12);
    // This value is about 0.009 seconds short of midnight, so it must round up to the next day
    // instead of showing 30 December.
    EXPECT_EQ(OleDateTime(0.9999999, OleDateTime::valid).GetDay(), 31);
    const OleDateTime leap = OleDateTime::FromFields(2020, 2, 29, 1, 2, 3);
    EXPECT_TRUE(leap.IsValid());
    EXPECT_EQ(leap.GetSecond(), 3);
    // 2021 is not a leap year, and the date is rejected rather than rolled over to 1 March.
    EXPECT_FALSE(OleDateTime::FromFields(2021, 2, 29, 0, 0, 0).IsValid());
    EXPECT_FALSE(OleDateTime::FromFields(0, 0, 0, 0, 0, 0).IsValid());
    // Getters of an invalid date return -1, the same value the transcript writer puts into its
    // DateTime attributes.
    EXPECT_EQ(OleDateTime::FromFields(0, 0, 0, 0, 0, 0).GetMonth(), -1);
}

TEST(OleDateTime, FormatsWithEnglishMonthNames) {
    const OleDateTime date = OleDateTime::FromFields(2024, 3, 5, 16, 7, 9);
    struct Case {
        const char* format;
        const char* expected;
    };
    // Numbers are zero-padded, %% gives a single percent sign, and an unknown specifier such as %q
    // is copied unchanged.
    const Case cases[] = {
        {"%b %d, %Y", "Mar 05, 2024"},
        {"%B %d, %Y", "March 05, 2024"},
        {"%m/%d/%y %H:%M:%S", "03/05/24 16:07:09"},
        {"100%% %q", "100% %q"},
    };
    for (const Case& c : cases) EXPECT_EQ(date.Format(c.format), c.expected) << c.format;
    // December checks the last entry of the month names, where an index off by one would show.
    EXPECT_EQ(OleDateTime::FromFields(2024, 12, 1, 0, 0, 0).Format("%b"), "Dec");
    // An invalid date formats to an empty string whatever fields are asked for.
    EXPECT_EQ(OleDateTime(0.0, OleDateTime::invalid).Format("%Y"), "");
}
