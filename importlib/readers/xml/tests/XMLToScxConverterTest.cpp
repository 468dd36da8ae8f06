/*
 * Checks the conversion of transcript and binder XML into a transcript body file and its auxiliary
 * data. Two tests feed the converter XML made by the system's own writers; the others build
 * documents from a layout description or from text, often one per table row. Convert or Load runs
 * the reader on that XML, Pages reads the written lines back, and the reader, aux and data objects
 * are then checked for counters, head values, structure items and annotations. Several conversions
 * in one test share aux, so the checks rely on a conversion not keeping what the one before it
 * left there. Refusals are checked through the recorded XErr error, which has to be cleared before
 * the conversion under test.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "exchange/SancTxToXml.h"
#include "exchange/TXToXML.h"
#include "foundation/crypto/BinData.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/text/GuidText.h"
#include "importlib/readers/xml/tests/XmlImportFixture.h"
#include "platform/proc/Process.h"
#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXWriteFile.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

using namespace xmltest;

namespace {

// A number of nullopt and a number "0" are different inputs: without a number the line is a piece
// that continues the one before it, while "0" starts a line of its own that reuses the previous
// number. The refs are span names and need not exist; some rows name a missing span on purpose.
LineXml Line(const std::string& id, std::optional<std::string> number, std::vector<std::string> refs,
             std::optional<std::string> indent = std::nullopt) {
    LineXml line;
    line.id = id;
    line.number = std::move(number);
    line.spanRefs = std::move(refs);
    line.indent = std::move(indent);
    return line;
}

// Packs the year into the upper 16 bits, the month into the next 8 and the day into the lowest 8,
// the form in which m_dwTxDate is compared. 2003, 7, 4 gives 0x07D30704. Month and day have to fit
// in 8 bits, or they would run into the field above.
std::uint32_t Packed(int year, int month, int day) {
    return (static_cast<std::uint32_t>(year) << 16) | (static_cast<std::uint32_t>(month) << 8) |
           static_cast<std::uint32_t>(day);
}

}  // namespace

namespace {

// A transcript of three pages numbered from 7: labels on odd lines, a wrapped line, an indented
// line, runs of blanks and markup characters in the text.
std::string MakeSourceTranscript(const std::filesystem::path& dir, CTXAuxData& sourceAux) {
    // The pages go first into a bare body file, which FinalizeTranscript then joins with the aux
    // data into the transcript whose path is returned. The caller keeps sourceAux to compare the
    // head values with what comes back.
    const std::string sourceBody = (dir / "source.body").string();
    CTXWriteFile writer;
    // EXPECT is used here and not ASSERT because a gtest ASSERT returns without a value, which
    // does not compile in a function that returns a string. A failure is reported, but the
    // function runs on to its end.
    EXPECT_TRUE(writer.Create(sourceBody.c_str()));
    for (int p = 0; p < 3; ++p) {
        std::vector<std::unique_ptr<CNumberedLine>> lines;
        for (int l = 1; l <= 25; ++l) {
            std::string text = LineText(7 + p, l);
            if (l == 3) text = "  Q. Where were you\nthat night & after?";
            if (l == 4) text = "      A. At <home>.";
            // Runs of blanks inside the text and at its end, beside Windows-1252 letters and quotes.
            if (l == 5) text = "A.  At the caf\xe9,   \x93Harbour  Lights\x94  ";
            std::optional<std::string> label;
            if (l % 2) label = "10:0" + std::to_string(p) + ":" + (l < 10 ? "0" : "") + std::to_string(l);
            lines.push_back(std::make_unique<CNumberedLine>(l, text, label));
        }
        CTranscriptPage page(static_cast<std::uint32_t>(7 + p), 0, std::move(lines));
        EXPECT_TRUE(writer.WriteLump(page, -1));
    }
    // The body has to be closed before FinalizeTranscript opens it by name, so that what was
    // written is in the file.
    EXPECT_TRUE(writer.Close());
    sourceAux.m_strTxTitle = "Smith & Jones <deposition>";
    sourceAux.m_dwTxDate = Packed(2003, 7, 4);
    sourceAux.m_dwStatus = CTXAuxData::kStatusDraft | CTXAuxData::kStatusSealed;
    // A fresh GUID on each run means that a match after the conversion can only come from the XML,
    // not from a fixed or left-over value.
    sourceAux.m_guidTx = plat::sys::newGuid();
    const std::string sourcePath = (dir / "source.ptx").string();
    CRawTXFile raw(*CThemeManager::GetThemeMgr(0));
    EXPECT_TRUE(raw.FinalizeTranscript(sourceBody.c_str(), sourcePath.c_str(), {}, sourceAux));
    return sourcePath;
}

}  // namespace

// The system's own transcript XML writer makes the input: pages, numbers, labels, wrapped and
// indented lines and the head come back as they were.
TEST_F(XmlImportTest, TheWritersTranscriptXmlReadsBackLineForLine) {
    CTXAuxData sourceAux;
    const std::string sourcePath = MakeSourceTranscript(dir, sourceAux);
    // Declared outside the block so that the text outlives the session and the byte buffer, which
    // both end before the conversion starts.
    std::string xml;
    {
        CTXSessionMgr sessions;
        CTXFile* tx = sessions.OpenSession(sourcePath.c_str(), nullptr);
        ASSERT_NE(tx, nullptr);
        CBinData bytes;
        CTXToXML toXml;
        ASSERT_TRUE(toXml.ConvertToMemory(bytes, 0, tx));
        // The length is passed along because the buffer is raw bytes: the copy does not depend on
        // a closing zero.
        xml.assign(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetLength());
        sessions.CloseSession(tx);
    }

    ASSERT_TRUE(Convert(xml));
    // The file parses on its own, without its DTD, as other programs read it.
    if (std::filesystem::exists("/usr/bin/xmllint")) {
        plat::proc::RunOptions options;
        options.seconds = 60;
        options.logFile = (dir / "xmllint.txt").string();
        // Starts at 1 so that the later check for 0 passes only if the run really stored the exit
        // code.
        std::uint32_t code = 1;
        ASSERT_EQ(plat::proc::runLimited("/usr/bin/xmllint", {"--noout", "--nonet", Input()}, options, code),
                  plat::proc::RunEnd::Exited);
        // xmllint answers 0 even for an undefined entity: what it says counts too.
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(testsupport::readFile(options.logFile), "");
    }
    // These counters come from the reader and the lines further down from the written file, so the
    // two halves of the result are checked independently.
    EXPECT_EQ(reader->GetPagesWritten(), 3);
    EXPECT_EQ(reader->GetFirstPageNumber(), 7);
    // Line 3 is laid out as two Line elements of one numbered line.
    EXPECT_EQ(reader->GetPageLength(), 25);
    EXPECT_TRUE(reader->GetNeedsStructure());
    EXPECT_EQ(reader->GetVideoSyncFile(), "");

    // Both transcripts are read back into the same form, so numbers, texts and labels are compared
    // page by page. The sizes are asserted first because the loop indexes both lists up to 3.
    const auto got = Pages();
    const auto source = ReadTranscript(sourcePath);
    ASSERT_EQ(got.size(), 3u);
    ASSERT_EQ(source.size(), 3u);
    for (std::size_t p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(got[p].number, source[p].number);
        EXPECT_EQ(got[p].lines, source[p].lines);
    }
    EXPECT_EQ(got[1].lines[2].text, "  Q. Where were you\nthat night & after?");
    // A hex escape takes in every hex digit that follows it, so these end properly because a
    // comma, an H and a blank come next. A letter from a to f placed directly after one would
    // change the character.
    EXPECT_EQ(got[1].lines[4].text, "A.  At the caf\xe9,   \x93Harbour  Lights\x94  ");
    EXPECT_EQ(got[1].lines[2].label, "10:01:03");
    EXPECT_EQ(got[2].lines[8].label, "10:02:09");
    EXPECT_EQ(got[2].lines[9].label, "");

    EXPECT_EQ(aux.m_strTxTitle, sourceAux.m_strTxTitle);
    EXPECT_EQ(aux.m_dwTxDate, Packed(2003, 7, 4));
    EXPECT_EQ(aux.m_dwStatus, CTXAuxData::kStatusDraft | CTXAuxData::kStatusSealed);
    EXPECT_EQ(aux.m_guidTx, sourceAux.m_guidTx);
}

// The binder document this system writes beside a transcript with video synchronisation reads
// back as a binder: its transcript, its head and the note that it carries video.
TEST_F(XmlImportTest, TheWritersBinderWithVideoReadsBack) {
    CTXAuxData sourceAux;
    const std::string sourcePath = MakeSourceTranscript(dir, sourceAux);
    const std::string guid = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    const std::string summary = (dir / "summary.xml").string();
    {
        CTXSessionMgr sessions;
        CTXFile* tx = sessions.OpenSession(sourcePath.c_str(), nullptr);
        ASSERT_NE(tx, nullptr);
        // The title, date and GUID given here differ from those in sourceAux on purpose. The
        // checks below can therefore tell that the head was read from the binder XML and not taken
        // from the transcript behind it.
        CSancTxToXmlSuper writer(tx, guid, "Video & Co", Packed(2012, 5, 6), (9 << 8) | 30, true);
        // The summary is written in nested order: the offset belongs between AddVideoSource and
        // EndVideoSource, and these between BeginSummary and EndSummary. The file is read back
        // after EndSummary and the closing of the session.
        ASSERT_TRUE(writer.BeginSummary(summary));
        ASSERT_TRUE(writer.AddVideoSource("C:\\v\\a&b.mpg", 1, "Tape <1>"));
        ASSERT_TRUE(writer.AddOffset(101, 5000));
        ASSERT_TRUE(writer.EndVideoSource());
        ASSERT_TRUE(writer.EndSummary());
        sessions.CloseSession(tx);
    }
    ASSERT_TRUE(Convert(testsupport::readFile(summary)));
    EXPECT_EQ(reader->GetKind(), CBinderXMLDoc::kindBinderTranscriptInfo);
    // Its structure entries are empty: the wizard is to find them.
    EXPECT_TRUE(reader->GetNeedsStructure());
    // The reader names its own input as the synchronisation file, since the video data sits in the
    // same document. The plain transcript of the test before gives an empty name.
    EXPECT_EQ(reader->GetVideoSyncFile(), Input());
    EXPECT_EQ(aux.m_strTxTitle, "Video & Co");
    EXPECT_EQ(aux.m_dwTxDate, Packed(2012, 5, 6));
    // The transcript itself is marked draft and sealed, but the binder head brings back draft
    // alone, which shows again that the status comes from the binder.
    EXPECT_EQ(aux.m_dwStatus, CTXAuxData::kStatusDraft);
    GUID expected{};
    ASSERT_TRUE(GuidFromString(guid.c_str(), expected));
    EXPECT_EQ(aux.m_guidTx, expected);
    const auto got = Pages();
    const auto source = ReadTranscript(sourcePath);
    ASSERT_EQ(got.size(), 3u);
    // The lines, with their numbers, texts and labels, must match those of the transcript the
    // binder was written from.
    for (std::size_t p = 0; p < 3; ++p) EXPECT_EQ(got[p].lines, source[p].lines);
}

// Runs one generated page per row and compares the written lines with the expected ones. The rows
// fix how numbers, pieces, indentation, span references and labels combine into a numbered line.
TEST_F(XmlImportTest, LinesOfTheBody) {
    struct Row {
        const char* name;
        // The pieces of one line are joined with a line feed, whether the second has no number or
        // repeats the number: both give {5, "first\nsecond"}. A "0" after 4 is not treated as a
        // repeat: it gives two separate lines that are both numbered 4.
        std::vector<LineXml> lines;
        // The third value of a span is its Begin label, empty when the span has none. The label is
        // taken from the first reference alone: {"Nowhere", "S4"} gives no label although S4 has
        // one, because the first name finds nothing.
        std::vector<SpanXml> spans;
        // Each expected line is its number, its text and its label, with "" for no label. The
        // indentation is part of the text and is repeated per span: an indentation of 3 with spans
        // a and b gives "   a   b".
        std::vector<ReadLine> expected;
    } const rows[] = {
        {"a piece without a number continues the line before it",
         {Line("Line000", "5", {"S0"}), Line("Line001", std::nullopt, {"S1"}), Line("Line002", "6", {"S2"})},
         {{"S0", "first", {}}, {"S1", "second", {}}, {"S2", "next", {}}},
         {{5, "first\nsecond", ""}, {6, "next", ""}}},
        {"a piece repeating the number continues it too, keeping both pieces",
         {Line("Line000", "5", {"S0"}), Line("Line001", "5", {"S1"})},
         {{"S0", "first", {}}, {"S1", "second", {}}},
         {{5, "first\nsecond", ""}}},
        {"the indentation goes before each span",
         {Line("Line000", "1", {"S0", "S1"}, "3")},
         {{"S0", "a", {}}, {"S1", "b", {}}},
         {{1, "   a   b", ""}}},
        {"a reference to nothing adds nothing and the line is still written",
         {Line("Line000", "1", {"Nowhere", "S0"}), Line("Line001", "2", {"Nowhere"})},
         {{"S0", "a", {}}},
         {{1, "a", ""}, {2, "", ""}}},
        {"the first line without a number gets 1",
         {Line("Line000", std::nullopt, {"S0"}), Line("Line001", "2", {"S1"})},
         {{"S0", "a", {}}, {"S1", "b", {}}},
         {{1, "a", ""}, {2, "b", ""}}},
        {"a number 0 keeps the number before it",
         {Line("Line000", "4", {"S0"}), Line("Line001", "0", {"S1"})},
         {{"S0", "a", {}}, {"S1", "b", {}}},
         {{4, "a", ""}, {4, "b", ""}}},
        {"a negative indentation counts as none",
         {Line("Line000", "1", {"S0"}, "-4")},
         {{"S0", "a", {}}},
         {{1, "a", ""}}},
        {"the label comes from the first span's Begin; a line without one has none; pieces keep it",
         {Line("Line000", "1", {"S0"}), Line("Line001", "2", {"S1"}), Line("Line002", "3", {"S2"}),
          Line("Line003", std::nullopt, {"S3"}), Line("Line004", "4", {"Nowhere", "S4"})},
         {{"S0", "a", "09:00:01"},
          {"S1", "b", {}},
          {"S2", "c", "09:00:03"},
          {"S3", "d", {}},
          {"S4", "e", "09:00:05"}},
         {{1, "a", "09:00:01"}, {2, "b", ""}, {3, "c\nd", "09:00:03"}, {4, "e", ""}}},
    };
    for (const Row& row : rows) {
        // Names the row in a failure message, since the same checks run for every row.
        SCOPED_TRACE(row.name);
        TranscriptXmlLayout gen;
        gen.pages.push_back({"Page0", "1", row.lines});
        gen.spans = row.spans;
        ASSERT_TRUE(Convert(gen));
        const auto pages = Pages();
        // Has to be an ASSERT: pages[0] below would read past the end of an empty list.
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].lines, row.expected);
    }
}

TEST_F(XmlImportTest, PagesWithoutLinesAreNotWrittenAndLinesDoNotRunAcrossPages) {
    TranscriptXmlLayout gen;
    gen.pages.push_back({"Page0", "3", {Line("Line000", "1", {"S0"}), Line("Line001", "25", {"S1"})}});
    gen.pages.push_back({"Page1", "4", {}});
    // The page's first line has no number: it takes the last number read, but not the text of
    // the previous page's last line.
    gen.pages.push_back(
        {"Page2", "5", {Line("Line200", std::nullopt, {"S2"}), Line("Line201", "2", {"S3"})}});
    gen.spans = {{"S0", "a", {}}, {"S1", "end", {}}, {"S2", "x", {}}, {"S3", "y", {}}};
    ASSERT_TRUE(Convert(gen));
    EXPECT_EQ(reader->GetPagesWritten(), 2);
    EXPECT_EQ(reader->GetFirstPageNumber(), 3);
    // The page length counts lines and does not look at their numbers: the longest written page
    // has two lines, though one of them is numbered 25.
    EXPECT_EQ(reader->GetPageLength(), 2);
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].number, 3);
    // The third page keeps its printed number 5. Leaving out the empty page 4 does not renumber
    // the pages after it.
    EXPECT_EQ(pages[1].number, 5);
    // 25 is carried over from the last line of page 3, while the text is just "x". The number read
    // last survives the change of page; the open line does not.
    EXPECT_EQ(pages[1].lines, (std::vector<ReadLine>{{25, "x", ""}, {2, "y", ""}}));
}

// The page length is the longest page's, not the first page's: a short first page (a caption
// page) says nothing of the pages that follow.
TEST_F(XmlImportTest, ThePageLengthIsTheLongestPages) {
    // The pages have 1, 3 and 2 lines. With the longest in the middle, neither the first nor the
    // last page would give the expected 3.
    TranscriptXmlLayout gen;
    gen.pages.push_back({"Page0", "1", {Line("Line000", "1", {"S0"})}});
    gen.pages.push_back(
        {"Page1",
         "2",
         {Line("Line100", "1", {"S1"}), Line("Line101", "2", {"S2"}), Line("Line102", "3", {"S3"})}});
    gen.pages.push_back({"Page2", "3", {Line("Line200", "1", {"S4"}), Line("Line201", "2", {"S5"})}});
    gen.spans = {{"S0", "a", {}}, {"S1", "b", {}}, {"S2", "c", {}},
                 {"S3", "d", {}}, {"S4", "e", {}}, {"S5", "f", {}}};
    ASSERT_TRUE(Convert(gen));
    EXPECT_EQ(reader->GetPagesWritten(), 3);
    EXPECT_EQ(reader->GetPageLength(), 3);
}

// Converts the same two-line page with different head values and checks what arrives in aux. An
// empty or absent date becomes today, whereas a text without three numbers becomes 0, so the two
// cases must stay apart.
TEST_F(XmlImportTest, HeadValues) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections. The local calendar
    // day is used, not the UTC one.
    const std::uint32_t today = Packed(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    // At 300 characters this is longer than the 254 that are kept of a title, so the row proves
    // the cut.
    const std::string longTitle(300, 'T');
    GUID known{};
    ASSERT_TRUE(GuidFromString("6F9619FF-8B86-D011-B42D-00C04FC964FF", known));

    struct Row {
        const char* name;
        std::optional<std::string> title, date, guid;
        // Maps a flag attribute to its text. The value has to be exactly "Yes": the row with "yes"
        // in lower case expects no bit.
        std::map<std::string, std::string> flags;
        std::string expectedTitle;
        std::uint32_t expectedDate;
        // Written as plain numbers so that the stored bits themselves are fixed: draft alone is
        // 0x1, sealed with signed is 0x14, and the three together are 0x15.
        std::uint32_t expectedStatus;
        GUID expectedGuid;
    } const rows[] = {
        {"a date", "A", "2003-7-4", std::nullopt, {}, "A", Packed(2003, 7, 4), 0, GUID{}},
        {"a date with a time", "A", "2003-07-04 10:15", std::nullopt, {}, "A", Packed(2003, 7, 4), 0, GUID{}},
        {"an empty date is today", "A", "", std::nullopt, {}, "A", today, 0, GUID{}},
        {"a date without three numbers", "A", "July 4, 2003", std::nullopt, {}, "A", 0, 0, GUID{}},
        {"two numbers only", "A", "2003-7", std::nullopt, {}, "A", 0, 0, GUID{}},
        {"draft written exactly",
         "A",
         "2003-7-4",
         std::nullopt,
         {{"IsDraft", "Yes"}},
         "A",
         Packed(2003, 7, 4),
         0x1,
         GUID{}},
        {"draft in lower case does not count",
         "A",
         "2003-7-4",
         std::nullopt,
         {{"IsDraft", "yes"}},
         "A",
         Packed(2003, 7, 4),
         0,
         GUID{}},
        {"all three flags",
         "A",
         "2003-7-4",
         std::nullopt,
         {{"IsDraft", "Yes"}, {"IsSealed", "Yes"}, {"IsSigned", "Yes"}},
         "A",
         Packed(2003, 7, 4),
         0x15,
         GUID{}},
        {"sealed and signed",
         "A",
         "2003-7-4",
         std::nullopt,
         {{"IsSealed", "Yes"}, {"IsSigned", "Yes"}},
         "A",
         Packed(2003, 7, 4),
         0x14,
         GUID{}},
        {"a GUID",
         "A",
         "2003-7-4",
         "6F9619FF-8B86-D011-B42D-00C04FC964FF",
         {},
         "A",
         Packed(2003, 7, 4),
         0,
         known},
        {"a GUID in braces",
         "A",
         "2003-7-4",
         "{6f9619ff-8b86-d011-b42d-00c04fc964ff}",
         {},
         "A",
         Packed(2003, 7, 4),
         0,
         known},
        {"a text that is no GUID gives zeros",
         "A",
         "2003-7-4",
         "not-a-guid",
         {},
         "A",
         Packed(2003, 7, 4),
         0,
         GUID{}},
        {"a long title is cut to 254",
         longTitle,
         "2003-7-4",
         std::nullopt,
         {},
         std::string(254, 'T'),
         Packed(2003, 7, 4),
         0,
         GUID{}},
        {"no title, no date", std::nullopt, std::nullopt, std::nullopt, {}, "", today, 0, GUID{}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TranscriptXmlLayout gen;
        AddSimplePages(gen, 1, 2);
        gen.title = row.title;
        gen.date = row.date;
        gen.guid = row.guid;
        gen.flags = row.flags;
        // The aux data is reset first: what an earlier read left does not count.
        aux.m_dwStatus = 0xFFFF;
        aux.m_guidTx = plat::sys::newGuid();
        ASSERT_TRUE(Convert(gen));
        EXPECT_EQ(aux.m_strTxTitle, row.expectedTitle);
        EXPECT_EQ(aux.m_dwTxDate, row.expectedDate);
        EXPECT_EQ(aux.m_dwStatus, row.expectedStatus);
        EXPECT_EQ(aux.m_guidTx, row.expectedGuid);
        // The GUID text is kept as it was written, braces and all, even where it is no GUID and
        // the binary value is all zeros. A document without one gives an empty text.
        EXPECT_EQ(reader->GetGuidText(), row.guid.value_or(""));
    }
    // A transcript without a Head reads empty values.
    TranscriptXmlLayout gen;
    // The pages are still there, so the conversion succeeds: a missing Head is not a reason for
    // refusal, and the date falls back to today as it does for an empty one.
    AddSimplePages(gen, 1, 2);
    gen.head = false;
    ASSERT_TRUE(Convert(gen));
    EXPECT_EQ(aux.m_strTxTitle, "");
    EXPECT_EQ(aux.m_dwTxDate, today);
    EXPECT_EQ(aux.m_dwStatus, 0u);
}

// Each row says whether a document converts, whether its structure still has to be found and, for
// a refusal, which reason is recorded. A binder needs structure entries, issues and annotations in
// its case data; empty elements are enough, but absent ones refuse the document.
TEST_F(XmlImportTest, DocumentKindsAndWhatEachNeeds) {
    const auto binder = [](std::string caseData) {
        TranscriptXmlLayout gen;
        gen.kind = DocKind::Binder;
        gen.caseData = std::move(caseData);
        return gen;
    };
    const std::string entry =
        "<StructureEntries><StructureEntry Type=\"Witness\"><EntryTitle>W</EntryTitle></StructureEntry>"
        "</StructureEntries>";
    struct Row {
        const char* name;
        TranscriptXmlLayout gen;
        bool converts;
        // Checked only for rows that convert; in a row that is refused the value has no effect.
        bool needsStructure;
        const char* why = nullptr;  // the reason a refusal records
    };
    std::vector<Row> rows = {
        {"a transcript document", TranscriptXmlLayout{}, true, true},
        {"a binder document with entries", binder(entry + "<Issues/><Annotations/>"), true, false},
        {"a binder document with empty entries", binder("<StructureEntries/><Issues/><Annotations/>"), true,
         true},
        {"a binder document without structure entries", binder("<Issues/><Annotations/>"), false, false,
         "its case data's structure entries cannot be read"},
        {"a binder document without issues", binder(entry + "<Annotations/>"), false, false,
         "its case data's issues cannot be read"},
        {"a binder document without annotations", binder(entry + "<Issues/>"), false, false,
         "its case data's annotations cannot be read"},
        {"any other document type reads as a transcript", TranscriptXmlLayout{}, true, true},
        {"a deprecated document", TranscriptXmlLayout{}, false, false, "it does not"},
        {"a transcript without Body", TranscriptXmlLayout{}, false, true,
         "it has no transcript element with a Body and its Layout"},
        {"a transcript without Layout", TranscriptXmlLayout{}, false, true,
         "it has no transcript element with a Body and its Layout"},
        {"a transcript without Text", TranscriptXmlLayout{}, false, true, "its Body has no Text element"},
        {"a layout without pages", TranscriptXmlLayout{}, false, true, "its Layout has no Page"},
    };
    // These edits go by position in the table above: 6 is the other document type, 7 the
    // deprecated one, and 8 to 10 lack Body, Layout and Text. A row added before them shifts the
    // positions, so new rows belong at the end or the indexes have to follow.
    rows[6].gen.kind = DocKind::Named;
    rows[6].gen.doctypeName = "SomethingElse";
    rows[7].gen.kind = DocKind::Named;
    rows[7].gen.doctypeName = "Deprecated";
    rows[8].gen.body = false;
    rows[9].gen.layout = false;
    rows[10].gen.text = false;
    Row withoutTranscript{"a binder document without its Transcript",
                          binder(entry + "<Issues/><Annotations/>"), false, false,
                          "it has no transcript element with a Body and its Layout"};
    // This row is made apart because the missing Transcript is a setting of the layout, not of the
    // case data that the binder helper takes. Appending it last leaves the indexed edits above
    // valid.
    withoutTranscript.gen.binderTranscript = false;
    rows.push_back(withoutTranscript);
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Pages are added here, so the rows are taken by non-const reference. The one row without
        // pages is recognised by its name text: renaming it in the table alone would give it pages
        // and make it convert.
        if (std::string(row.name) != "a layout without pages") AddSimplePages(row.gen, 2, 3);
        // An error stays recorded until it is cleared. Without this, the row after a refusal, such
        // as the other document type after the binder without annotations, would find the old
        // error where it expects none.
        XErrClearError();
        EXPECT_EQ(Convert(row.gen), row.converts);
        // A refusal records its reason for a host without a window; a conversion records none.
        if (row.why) {
            EXPECT_STREQ(XErrGetErrorName(), "XERR_XMLPARSE");
            EXPECT_NE(XErrGetHandler().GetErrorMessage().find(row.why), std::string::npos)
                << XErrGetHandler().GetErrorMessage();
            // The reason has to be available both in the recorded message and from the reader
            // itself. Only a part of each is compared, so the wording around the reason may
            // change.
            EXPECT_NE(reader->GetRefusal().find(row.why), std::string::npos) << reader->GetRefusal();
        } else {
            EXPECT_STREQ(XErrGetErrorName(), "");
        }
        if (row.converts) {
            EXPECT_EQ(reader->GetNeedsStructure(), row.needsStructure);
            const auto pages = Pages();
            ASSERT_EQ(pages.size(), 2u);
            EXPECT_EQ(pages[1].lines[2].text, LineText(2, 3));
        }
    }
    XErrClearError();
    // The elements are never closed, so the text fails in the parser, before any of the checks on
    // the document's structure that the rows above cover.
    EXPECT_FALSE(Convert(std::string("<Transcript><Head>")));
    EXPECT_STREQ(XErrGetErrorName(), "XERR_XMLPARSE");
    EXPECT_NE(XErrGetHandler().GetErrorMessage().find("it does not parse ("), std::string::npos)
        << XErrGetHandler().GetErrorMessage();
}

// A document that declares none of its ID attributes (no document type, or one of its own that
// declares no attributes) has no ID registry of its own: every span is found by its "ID" all the
// same, and the lines keep their texts, in a transcript and in a binder document alike.
TEST_F(XmlImportTest, SpansAreFoundWhereNoIdAttributeIsDeclared) {
    const std::string ownSubset = "<!DOCTYPE Transcript [<!ELEMENT Transcript ANY>]>\r\n";
    const std::string ownBinderSubset =
        "<!DOCTYPE BinderTranscriptInfo [<!ELEMENT BinderTranscriptInfo ANY>]>\r\n";
    struct Row {
        const char* name;
        DocKind kind;
        std::string doctype;  // put after the declaration of a document written without one
    } const rows[] = {
        {"no document type", DocKind::NoDoctype, ""},
        {"a transcript document type of its own", DocKind::NoDoctype, ownSubset},
        {"a binder document type of its own", DocKind::Binder, ownBinderSubset},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TranscriptXmlLayout gen;
        gen.kind = row.kind;
        // A binder needs case data to convert, and the sample also supplies the two annotations
        // checked at the end.
        if (row.kind == DocKind::Binder) gen.caseData = SampleCaseData();
        AddSimplePages(gen, 2, 12);
        std::string xml = MakeTranscriptXml(gen);
        // A generated binder comes with a document type line of its own. It is removed up to and
        // including its line feed, so that the one inserted next is the only one.
        if (row.kind == DocKind::Binder) {
            const std::size_t doctype = xml.find("<!DOCTYPE");
            xml.erase(doctype, xml.find('\n', doctype) + 1 - doctype);
        }
        // The first line is the XML declaration, which must stay at the very start. The document
        // type goes directly after it; for the first row the inserted text is empty and nothing
        // changes.
        xml.insert(xml.find('\n') + 1, row.doctype);
        ASSERT_TRUE(Convert(xml)) << reader->GetRefusal();
        const auto pages = Pages();
        ASSERT_EQ(pages.size(), 2u);
        for (int p = 0; p < 2; ++p) {
            ASSERT_EQ(pages[p].lines.size(), 12u);
            // The first, the second, the tenth and the last line of each page.
            for (int line : {1, 2, 10, 12})
                EXPECT_EQ(pages[p].lines[line - 1].text, LineText(p + 1, line)) << p << "/" << line;
        }
        if (row.kind == DocKind::Binder) {
            // The case data's ranges name lines by their IDs too.
            ASSERT_EQ(data.m_Annotations.size(), 2u);
            // An end line of 5 can only be right if the annotation's range was resolved to a line,
            // so this covers the ID lookup outside the layout as well.
            EXPECT_EQ(data.m_Annotations[0]->m_nEndLine, 5);
        }
    }
}

// The document is held whole while it is read (some twenty times its size): a layout of more
// pages than a transcript holds (65,535) is refused by a streaming count before the document is
// loaded, in a transcript and in a binder document. The work is counted in what was loaded.
TEST_F(XmlImportTest, ALayoutOfMorePagesThanATranscriptHoldsIsRefusedBeforeItIsLoaded) {
    // Pins the real limit, while the rows below use a ceiling of 10 so that the boundary can be
    // tried with small documents: 10 pages convert and 11 are refused.
    EXPECT_EQ(CXMLToScxConverter::kMaxPages, 65535u);
    const struct {
        const char* name;
        DocKind kind;
        int pages;
        bool converts;
    } rows[] = {
        {"at the ceiling", DocKind::Transcript, 10, true},
        {"one page over it", DocKind::Transcript, 11, false},
        {"a binder one page over it", DocKind::Binder, 11, false},
        {"a binder at the ceiling", DocKind::Binder, 10, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TranscriptXmlLayout gen;
        gen.kind = row.kind;
        AddSimplePages(gen, row.pages, 2);
        // The steps are written out instead of calling Convert because the ceiling has to be set
        // on the reader between its creation and its run.
        testsupport::writeFile(Input(), MakeTranscriptXml(gen));
        reader = std::make_unique<CXMLToScxConverter>(&aux, &data);
        reader->SetInputFile(Input());
        reader->SetOutputFile(Body());
        reader->SetPageCeiling(10);
        XErrClearError();
        EXPECT_EQ(reader->Convert(), row.converts);
        if (row.converts) {
            EXPECT_EQ(reader->GetPagesWritten(), row.pages);
            continue;
        }
        EXPECT_FALSE(reader->GetDocumentElement());  // never loaded
        // A count of 0 shows that the refusal comes before any output, not after the first ten
        // pages.
        EXPECT_EQ(reader->GetPagesWritten(), 0);
        // This refusal has an error name of its own, apart from the XERR_XMLPARSE recorded for
        // documents that cannot be read.
        EXPECT_STREQ(XErrGetErrorName(), "XERR_TOOMANYPAGES");
        EXPECT_EQ(XErrGetHandler().GetErrorMessage(),
                  "The file " + Input() +
                      " cannot be imported: it has more than 10 pages, more than a "
                      "transcript can hold.");
    }
}

// A document naming a DTD that is not installed is read through a copy naming ours, so that its
// IDs are known and the spans are found.
TEST_F(XmlImportTest, AMissingDtdIsRepaired) {
    for (DocKind kind : {DocKind::Transcript, DocKind::Binder}) {
        SCOPED_TRACE(kind == DocKind::Binder ? "binder" : "transcript");
        TranscriptXmlLayout gen;
        gen.kind = kind;
        gen.dtd = "old1999_01_01.dtd";
        if (kind == DocKind::Binder) gen.caseData = SampleCaseData();
        AddSimplePages(gen, 2, 5);
        ASSERT_TRUE(Convert(gen));
        const auto pages = Pages();
        ASSERT_EQ(pages.size(), 2u);
        // The last line of the last page is checked: its text is there only if its span was found
        // by ID.
        EXPECT_EQ(pages[1].lines[4].text, LineText(2, 5));
        if (kind == DocKind::Binder) {
            ASSERT_EQ(data.m_Annotations.size(), 2u);
            EXPECT_EQ(data.m_Annotations[0]->m_nEndLine, 5);
        }
    }
}

TEST_F(XmlImportTest, ProgressMessagesAndCancel) {
    TranscriptXmlLayout good;
    AddSimplePages(good, 3, 4);
    // Copied after the pages were added, so both documents have the same 3 pages of 4 lines and
    // differ only in the missing Text element.
    TranscriptXmlLayout bad = good;
    bad.text = false;
    {
        SCOPED_TRACE("success with a window");
        // Each block has its own recorders, so the counts and texts checked belong to one
        // conversion.
        RecordingBoxes boxes;
        RecordingUi ui;
        ASSERT_TRUE(Convert(good, &ui));
        EXPECT_EQ(ui.caption, "Reading Transcript XML");
        EXPECT_TRUE(ui.created);
        EXPECT_TRUE(ui.destroyed);
        // The owner window must be usable again however the run ends; the failure and the cancel
        // below check the same.
        EXPECT_TRUE(ui.ownerEnabled);
        // The opening update, one per line, the closing update.
        EXPECT_EQ(ui.progressCalls, 1 + 12 + 1);
        EXPECT_TRUE(boxes.texts.empty());
    }
    {
        SCOPED_TRACE("failure with a window");
        RecordingBoxes boxes;
        RecordingUi ui;
        EXPECT_FALSE(Convert(bad, &ui));
        // With a window, a failure shows exactly one message. Without one, as in the next block,
        // nothing is shown and the caller has to rely on the result and the recorded error.
        EXPECT_EQ(boxes.texts, std::vector<std::string>{CXMLToScxConverter::kParseErrorMessage});
        EXPECT_TRUE(ui.ownerEnabled);
        EXPECT_FALSE(reader->WasCancelled());
    }
    {
        SCOPED_TRACE("failure without a window");
        RecordingBoxes boxes;
        EXPECT_FALSE(Convert(bad));
        EXPECT_TRUE(boxes.texts.empty());
    }
    {
        SCOPED_TRACE("cancel on the sixth line");
        RecordingBoxes boxes;
        RecordingUi ui;
        ui.cancelAtCall = 7;
        EXPECT_FALSE(Convert(good, &ui));
        EXPECT_TRUE(reader->WasCancelled());
        // A cancel makes Convert return false as a failure does, but shows no message;
        // WasCancelled is what tells the two apart.
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_TRUE(ui.destroyed);
        EXPECT_TRUE(ui.ownerEnabled);
        EXPECT_EQ(reader->GetPagesWritten(), 1);
    }
}

TEST_F(XmlImportTest, TheImportLogIsOpenedAndLeftUnchanged) {
    const std::filesystem::path log = dir / "import.log";
    for (const std::string& before : {std::string(), std::string("earlier entries\r\n")}) {
        SCOPED_TRACE(before.empty() ? "new log" : "existing log");
        // Clears the log left by the pass before, so that the first case starts without a file.
        // Removing a file that does not exist is not an error here.
        std::filesystem::remove(log);
        if (!before.empty()) testsupport::writeFile(log, before);
        TranscriptXmlLayout gen;
        AddSimplePages(gen, 1, 2);
        testsupport::writeFile(Input(), MakeTranscriptXml(gen));
        // A converter of its own is used because the log has to be set before Convert runs.
        CXMLToScxConverter converter(&aux, &data);
        converter.SetInputFile(Input());
        converter.SetOutputFile(Body());
        converter.SetLogFile(true, log.string());
        ASSERT_TRUE(converter.Convert());
        ASSERT_TRUE(std::filesystem::exists(log));
        // For the new log this means an empty file: it is created, but a successful conversion
        // writes nothing to it.
        EXPECT_EQ(testsupport::readFile(log), before);
    }
}

TEST_F(XmlImportTest, VideoSourcesNameTheInputAsTheSynchronisationFile) {
    TranscriptXmlLayout gen;
    gen.kind = DocKind::Binder;
    AddSimplePages(gen, 1, 2);
    gen.afterTranscript = SampleVideoEx();
    ASSERT_TRUE(Convert(gen));
    EXPECT_EQ(reader->GetVideoSyncFile(), Input());
    // An empty list of sources counts as no video. As the same layout was converted with sources
    // just before, this also shows that the name is not carried over.
    gen.afterTranscript = "<VideoEx><VideoSources/></VideoEx>";
    ASSERT_TRUE(Convert(gen));
    EXPECT_EQ(reader->GetVideoSyncFile(), "");
}

namespace {

// Page index 1 (printed 12) with a wrapped line in three pieces, page 2 without any numbered
// line, a line with a two-character ID, and the points to parse below a "Points" element.
std::string PointDocument(const std::string& points) {
    TranscriptXmlLayout gen;
    gen.kind = DocKind::Binder;
    gen.caseData = "<StructureEntries/><Issues/><Annotations/><Points>" + points + "</Points>";
    gen.pages.push_back({"Page0", "11", {Line("Line000", "1", {"S0"}), Line("Q7", "9", {"S0"})}});
    gen.pages.push_back({"Page1",
                         "12",
                         {Line("Line100", "1", {"S1"}, "2"), Line("Line101", "2", {"S2"}, "4"),
                          Line("Line102", std::nullopt, {"S3"}, "1"), Line("Line103", std::nullopt, {"S4"}),
                          Line("Line104", "3", {"S5"})}});
    gen.pages.push_back(
        {"Page2", "13", {Line("Line200", std::nullopt, {"S0"}), Line("Line201", std::nullopt, {"S0"})}});
    gen.spans = {{"S0", "zero", {}},  {"S1", "alpha", {}}, {"S2", "  bravo charlie ", {}},
                 {"S3", "delta", {}}, {"S4", "echo", {}},  {"S5", "foxtrot", {}}};
    return MakeTranscriptXml(gen);
}

}  // namespace

TEST_F(XmlImportTest, PointsAndTheirLineIds) {
    struct Row {
        const char* lineId;
        const char* pos;
        // The page is the index in the layout, counted from 0, not the printed number: Line100
        // lies on the page printed as 12 and gives 1. For Line102 the character is 2 + 4 + 13 + 1
        // = 20, where 13 is "bravo charlie" without the blanks around it; the piece's own
        // indentation is not added.
        int page, line, character;
    } const rows[] = {
        {"Line100", "0", 1, 1, 0},
        {"Line104", "3", 1, 3, 3},
        // A piece of a wrapped line counts from the start of its numbered line: the indentation,
        // the text and the line feed of each piece before it.
        {"Line102", "2", 1, 2, 2 + 4 + 13 + 1},
        {"Line103", "1", 1, 2, 1 + (1 + 5 + 1) + (4 + 13 + 1)},
        {"Line1207", "4", 12, 8, 4},
        // Malformed ids read only inside their text; missing parts count 0.
        {"", "5", 0, 1, 5},
        {"L", "", 0, 1, 0},
        {"Line", "1", 0, 1, 1},
        {"x1", "1", 0, 1, 1},
        {"Line9", "1", 0, 1, 1},
        {"Q7", "2", 0, 9, 2},
    };
    // The points are written in table order, so that item i of the list below belongs to row i.
    std::string points;
    for (const Row& row : rows)
        points += std::string("<P LineID=\"") + row.lineId + "\" Pos=\"" + row.pos + "\"/>";
    CXMLToScxConverter& doc = Load(PointDocument(points));
    const XmlNodeListPtr list = XMLDoc::SelectNodes(doc.GetRootChildNode("Points"), "P");
    ASSERT_EQ(list.length(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].lineId);
        // No row expects -7, so an output that ParsePoint leaves untouched is noticed.
        int page = -7, line = -7, character = -7;
        EXPECT_TRUE(doc.ParsePoint(list.item(i), page, line, character));
        EXPECT_EQ(page, rows[i].page);
        EXPECT_EQ(line, rows[i].line);
        EXPECT_EQ(character, rows[i].character);
    }
}

TEST_F(XmlImportTest, RangesOfPointsAndOfLocations) {
    struct Row {
        const char* name;
        const char* range;
        // False as soon as one end is missing or names nothing, but the other end is still filled
        // in. The -7 in those rows is the starting value, left untouched.
        bool found;
        int startPage, startLine, endPage, endLine;
    } const rows[] = {
        {"numbered lines", "<StartLocation LineID=\"Line101\"/><EndLocation LineID=\"Line104\"/>", true, 1, 2,
         1, 3},
        {"pieces go back and forward to numbered lines",
         "<StartLocation LineID=\"Line102\"/><EndLocation LineID=\"Line102\"/>", true, 1, 2, 1, 3},
        {"no numbered line before gives 1, none after gives 25",
         "<StartLocation LineID=\"Line201\"/><EndLocation LineID=\"Line200\"/>", true, 2, 1, 2, 25},
        {"no end location", "<StartLocation LineID=\"Line100\"/>", false, 1, 1, -7, -7},
        {"a start that names nothing", "<StartLocation LineID=\"Line999\"/><EndLocation LineID=\"Line104\"/>",
         false, -7, -7, 1, 3},
    };
    std::string points;
    for (const Row& row : rows) points += std::string("<R>") + row.range + "</R>";
    // Point ranges get another element name than the location ranges, so the selection of "R"
    // below does not pick them up and its count still equals the number of rows.
    points += "<PR><StartPoint LineID=\"Line101\" Pos=\"1\"/><EndPoint LineID=\"Line104\" Pos=\"2\"/></PR>";
    points += "<PR><StartPoint LineID=\"Line101\" Pos=\"1\"/></PR>";
    CXMLToScxConverter& doc = Load(PointDocument(points));
    const XmlNodeListPtr list = XMLDoc::SelectNodes(doc.GetRootChildNode("Points"), "R");
    ASSERT_EQ(list.length(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        int startPage = -7, startLine = -7, endPage = -7, endLine = -7;
        EXPECT_EQ(doc.ParseLocationRange(list.item(i), startPage, startLine, endPage, endLine),
                  rows[i].found);
        EXPECT_EQ(startPage, rows[i].startPage);
        EXPECT_EQ(startLine, rows[i].startLine);
        EXPECT_EQ(endPage, rows[i].endPage);
        EXPECT_EQ(endLine, rows[i].endLine);
    }
    const XmlNodeListPtr ranges = XMLDoc::SelectNodes(doc.GetRootChildNode("Points"), "PR");
    int v[6] = {0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(doc.ParsePointRange(ranges.item(0), v[0], v[1], v[2], v[3], v[4], v[5]));
    // The order is page, line and character of the start, then the same of the end: 1, 2, 1 for
    // position 1 of Line101 and 1, 3, 2 for position 2 of Line104.
    EXPECT_EQ(std::vector<int>(v, v + 6), (std::vector<int>{1, 2, 1, 1, 3, 2}));
    // Unlike a complete range, one without its EndPoint is reported as not found.
    EXPECT_FALSE(doc.ParsePointRange(ranges.item(1), v[0], v[1], v[2], v[3], v[4], v[5]));
}

TEST_F(XmlImportTest, StructureEntriesWithTypesAndLevels) {
    TranscriptXmlLayout gen;
    gen.kind = DocKind::Binder;
    gen.caseData = SampleCaseData();
    AddSimplePages(gen, 2, 5);
    ASSERT_TRUE(Convert(gen));
    // The case data brings entries, so there is no need for the structure to be found by other
    // means.
    EXPECT_FALSE(reader->GetNeedsStructure());
    struct Expected {
        const char* name;
        const char* text;
        // The page is an index from 0 while the line is a line number. An entry without a place in
        // the transcript has 0 for both.
        int type, level, page, line;
    } const expected[] = {
        {"JOHN SMITH", "Sworn", 1, 0, 0, 2},
        {"Direct by MR. JONES", "", 2, 1, 1, 4},
        {"Exhibit 4", "", 4, 2, 0, 0},
        {"Recess", "", 3, 0, 0, 0},
    };
    ASSERT_EQ(aux.m_structItems.GetCount(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        const SStructureItem& item = *aux.m_structItems.m_ppItems[i];
        EXPECT_EQ(item.m_strItemName, expected[i].name);
        EXPECT_EQ(item.m_strItemText, expected[i].text);
        // The item's fields have positional names: m_wThird holds the type, m_wFirst the page and
        // m_wSecond the line.
        EXPECT_EQ(item.m_wThird, expected[i].type);
        EXPECT_EQ(item.m_nLevel, expected[i].level);
        EXPECT_EQ(item.m_wFirst, expected[i].page);
        EXPECT_EQ(item.m_wSecond, expected[i].line);
    }

    // The title has 300 characters and the text 256, just one over the limit, and both are cut to
    // 255. The second entry has neither and is still kept.
    gen.caseData = "<StructureEntries><StructureEntry Type=\"Objection\"><EntryTitle>" +
                   std::string(300, 'n') + "</EntryTitle><EntryText>" + std::string(256, 't') +
                   "</EntryText></StructureEntry><StructureEntry Type=\"Other\"/></StructureEntries>"
                   "<Issues/><Annotations/>";
    ASSERT_TRUE(Convert(gen));
    // Two and not six: the entries of the second document replace the four of the first.
    ASSERT_EQ(aux.m_structItems.GetCount(), 2u);
    EXPECT_EQ(aux.m_structItems.m_ppItems[0]->m_strItemName, std::string(255, 'n'));
    EXPECT_EQ(aux.m_structItems.m_ppItems[0]->m_strItemText, std::string(255, 't'));
    EXPECT_EQ(aux.m_structItems.m_ppItems[0]->m_wThird, 5);
    EXPECT_EQ(aux.m_structItems.m_ppItems[1]->m_wThird, 6);
}

// A line that references one large span many times is cut at what the container keeps of a
// line instead of being built whole in memory.
TEST_F(XmlImportTest, ALineOfManyReferencesIsBounded) {
    TranscriptXmlLayout gen;
    // Built whole, the line would have 2000 times 255 blanks and 1000 letters, which is 2,510,000
    // characters. What is kept is 0xFFFF, or 65,535.
    std::vector<std::string> refs(2000, "S0");
    gen.pages.push_back({"Page0", "1", {Line("Line000", "1", refs, "255"), Line("Line001", "2", {"S0"})}});
    gen.spans = {{"S0", std::string(1000, 'w'), {}}};
    ASSERT_TRUE(Convert(gen));
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].lines.size(), 2u);
    EXPECT_EQ(pages[0].lines[0].text.size(), 0xFFFFu);
    // The cut applies to the one long line: the line after it uses the same span and arrives
    // complete.
    EXPECT_EQ(pages[0].lines[1].text, std::string(1000, 'w'));
}

// What a document names outside itself is never read into the transcript: an external entity in
// a span, and a DTD named by a path outside our DTD folder.
TEST_F(XmlImportTest, NothingOutsideTheDocumentIsRead) {
    const std::filesystem::path secret = dir / "secret.txt";
    testsupport::writeFile(secret, "TOP SECRET");
    TranscriptXmlLayout gen;
    AddSimplePages(gen, 1, 2);
    // A placeholder marks the spot, and the entity reference is put in once the XML text is
    // finished, so that it stands there as markup and not as text passed through the generator.
    gen.spans[1].text = "@ENTITY@";
    std::string xml = MakeTranscriptXml(gen);
    const std::string doctype = "<!DOCTYPE Transcript SYSTEM \"scriv2001_02_12.dtd\" >";
    // Checked first because replace throws when it is given the position of a text that was not
    // found.
    ASSERT_NE(xml.find(doctype), std::string::npos);
    xml.replace(xml.find(doctype), doctype.size(),
                "<!DOCTYPE Transcript SYSTEM \"scriv2001_02_12.dtd\" [<!ENTITY x SYSTEM \"file://" +
                    secret.string() + "\">]>");
    xml.replace(xml.find("@ENTITY@"), 8, "&x;");
    // The result is left unchecked on purpose: the document may be refused or converted, as long
    // as the text of the outside file does not appear in the written lines.
    Convert(xml);
    for (const ReadPage& page : Pages())
        for (const ReadLine& line : page.lines) EXPECT_EQ(line.text.find("SECRET"), std::string::npos);

    // A DTD named by a path outside our DTD folder is not read (the document is read through our
    // own DTD instead): the entity it declares stays unknown.
    const std::filesystem::path elsewhere = dir / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    // The file really exists and declares the entity, so the missing text shows that the DTD was
    // not used and not merely that it could not be found.
    testsupport::writeFile(elsewhere / "own.dtd", "<!ENTITY leak \"LEAKED\">");
    gen.spans[1].text = "@ENTITY@";
    gen.dtd = (elsewhere / "own.dtd").string();
    xml = MakeTranscriptXml(gen);
    // The word in front of the reference proves that the span itself was read: without it, a line
    // lost altogether would also pass the check for the missing entity text. 8 is the length of
    // the placeholder.
    xml.replace(xml.find("@ENTITY@"), 8, "kept &leak;");
    ASSERT_TRUE(Convert(xml));
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].lines[0].text, LineText(1, 1));
    EXPECT_EQ(pages[0].lines[1].text.find("LEAKED"), std::string::npos);
    EXPECT_EQ(pages[0].lines[1].text.substr(0, 4), "kept");
}
