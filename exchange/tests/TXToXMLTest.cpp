/*
 * Converts transcripts to XML with CTXToXML and compares the result byte for byte with a golden
 * document, then covers the variants: indentation, empty input, head fields, partial ranges,
 * failed reads and failed writes. Make writes a transcript file from line specifications, and
 * Convert opens it in a session, converts it to memory and closes the session again. The golden
 * head and body are kept apart so that tests can reuse the body alone or shift both. A second
 * check builds the expected span texts from the input lines instead of from the golden text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bundle/xml/BinderXMLDoc.h"
#include "bundle/xml/DtdFolder.h"
#include "exchange/TXToXML.h"
#include "exchange/tests/TxXmlFixtures.h"
#include "foundation/crypto/BinData.h"
#include "foundation/xml/XMLDoc.h"
#include "foundation/xml/XmlStore.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"

using namespace txxmltest;

namespace {

// The length comes from the data object, so null bytes in the output would be kept and compared
// too.
std::string bytesOf(const CBinData& data) {
    return std::string(reinterpret_cast<const char*>(data.GetData()),
                       static_cast<std::size_t>(data.GetLength()));
}

// The golden transcript: a line before the first speech, question and answer speeches, a line
// of two physical lines with a label, a blanks-only line, runs of two and three blanks, "é",
// "€" and a control byte, a line indented by two, and a second page with a colloquy speech.
std::vector<std::vector<Line>> goldenPages() {
    // The hex escapes end where they should because the next character, a blank or an x, is no hex
    // digit. The bytes E9 and 80 are Windows-1252 and come out as &#xE9; and &#x20AC;.
    return {
        {{"(Proceedings began.)"},
         {"Q. Your name?", "09:00:01"},
         {"A. Ana  Vesey   Lopes."},
         {"  Caf\xE9 \x80 5\x01x"},
         {"   "},
         {"Q. First part\nsecond part", "a&b"}},
        {{"MR. DALE: Objection <form>."}, {"A. It's \"fine\"."}},
    };
}

// Company, interviewer and deposer stay unset, and the golden head accordingly has no element for
// them: empty optional texts are left out.
void fillGoldenAux(CTXAuxData& aux) {
    aux.m_strTxTitle = "Vesey & Co";
    // The date packs year, month and day, and the code below packs hour and minute: (14 << 8) | 5
    // is written as 14:05, with the minute padded to two digits and the month and day unpadded.
    aux.m_dwTxDate = (2011u << 16) | (3u << 8) | 4u;
    aux.m_wTxCode = (14 << 8) | 5;
    aux.m_dwStatus = CTXAuxData::kStatusSealed;  // sealed, not a draft
    aux.m_strReporter = "Ada Reporter";
    aux.m_strJobNumber = "J-7";
    aux.m_strWitness = "Ana Vesey";
}

// Lines as written, with "\n" standing for CR LF.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

const char* const kGoldenBody = R"(  <Body>
    <Layout>
      <Page ID="Page0" Number="1">
        <Line ID="Line000" Number="1">
          <SpanRef IDREF="Span0"/>
        </Line>
        <Line ID="Line001" Number="2">
          <SpanRef IDREF="Span1"/>
        </Line>
        <Line ID="Line002" Number="3">
          <SpanRef IDREF="Span2"/>
        </Line>
        <Line ID="Line003" Number="4" Indent="2">
          <SpanRef IDREF="Span3"/>
        </Line>
        <Line ID="Line004" Number="5" Indent="3">
        </Line>
        <Line ID="Line005" Number="6">
          <SpanRef IDREF="Span4"/>
        </Line>
        <Line ID="Line006">
          <SpanRef IDREF="Span5"/>
        </Line>
      </Page>
      <Page ID="Page1" Number="2">
        <Line ID="Line100" Number="1">
          <SpanRef IDREF="Span6"/>
        </Line>
        <Line ID="Line101" Number="2">
          <SpanRef IDREF="Span7"/>
        </Line>
      </Page>
    </Layout>
    <Text>
      <Span ID="Span0">
      (Proceedings began.)
      </Span>
      <Speech Type="Question">
        <Span ID="Span1" Begin="09:00:01">
        Q. Your name?
        </Span>
      </Speech>
      <Speech Type="Answer">
        <Span ID="Span2">
        A. Ana &#160;Vesey &#160;&#160;Lopes.
        </Span>
        <Span ID="Span3">
        Caf&#xE9; &#x20AC; 5 x
        </Span>
      </Speech>
      <Speech Type="Question">
        <Span ID="Span4" Begin="a&amp;b">
        Q. First part
        </Span>
        <Span ID="Span5">
        second part
        </Span>
      </Speech>
      <Speech Type="Other">
        <Span ID="Span6">
        MR. DALE: Objection &lt;form&gt;.
        </Span>
      </Speech>
      <Speech Type="Answer">
        <Span ID="Span7">
        A. It&apos;s &quot;fine&quot;.
        </Span>
      </Speech>
    </Text>
  </Body>
</Transcript>
)";

const char* const kGoldenHead = R"(<?xml version="1.0" standalone="no" ?>
<!DOCTYPE Transcript SYSTEM "scriv2001_02_12.dtd" >
<Transcript>
  <Head>
    <Title>Vesey &amp; Co</Title>
    <Date>2011-3-4 14:05</Date>
    <Flags IsDraft="No" IsSealed="Yes"/>
    <Reporter>Ada Reporter</Reporter>
    <JobNumber>J-7</JobNumber>
    <Witness>Ana Vesey</Witness>
    <GUID>0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9</GUID>
  </Head>
)";

// Each line moved right by `by` blanks.
std::string shifted(const std::string& text, int by) {
    // getline takes the line feed off, so it is put back after each line. The text must use bare
    // line feeds here; crlf is applied to the result afterwards.
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        out += std::string(static_cast<std::size_t>(by), ' ') + line + "\n";
    return out;
}

class TXToXMLTest : public ::testing::Test {
protected:
    void SetUp() override { m_dir = testsupport::makeTempDir("txxml"); }

    std::string Make(const std::string& name, const std::vector<std::vector<Line>>& pages,
                     void (*fill)(CTXAuxData&) = fillGoldenAux) {
        const std::string path = (m_dir / name).string();
        EXPECT_TRUE(WriteTranscriptFile(path, pages, fill, "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"));
        return path;
    }

    std::string Convert(const std::string& path, int indent, CTXToXML& writer) {
        CTXFile* tx = m_sessions.OpenSession(path.c_str(), nullptr);
        EXPECT_NE(tx, nullptr);
        // The null test is needed besides the EXPECT, which records the failure but lets the
        // function go on.
        if (!tx) return {};
        CBinData out;
        EXPECT_TRUE(writer.ConvertToMemory(out, indent, tx));
        // The session may be closed before the bytes are taken, because the output lies in its own
        // buffer.
        m_sessions.CloseSession(tx);
        return bytesOf(out);
    }

    std::string Convert(const std::string& path, int indent = 0) {
        CTXToXML writer;
        return Convert(path, indent, writer);
    }

    std::filesystem::path m_dir;
    CTXSessionMgr m_sessions;
};

TEST_F(TXToXMLTest, WritesTheGoldenDocument) {
    const std::string xml = Convert(Make("golden.ptx", goldenPages()));
    EXPECT_EQ(xml, crlf(std::string(kGoldenHead) + kGoldenBody));
}

TEST_F(TXToXMLTest, IndentationTwoMovesEveryLineAndDropsThePrologue) {
    const std::string xml = Convert(Make("golden.ptx", goldenPages()), 2);
    std::string head = kGoldenHead;
    // An indented conversion is meant to be embedded in another document, so the XML declaration
    // and the DOCTYPE line are cut from the expected head.
    head.erase(0, head.find("<Transcript>"));
    EXPECT_EQ(xml, crlf(shifted(head + kGoldenBody, 2)));
}

TEST_F(TXToXMLTest, EmptyTranscriptHasNoPagesNoSpeech) {
    const std::string xml = Convert(Make("empty.ptx", {}));
    // Layout and Text are written even without pages; only their contents are missing.
    EXPECT_NE(xml.find("    <Layout>\r\n    </Layout>\r\n    <Text>\r\n    </Text>\r\n"), std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("Speech"), std::string::npos);
}

TEST_F(TXToXMLTest, HeadVariants) {
    // No time, a draft that is not sealed, every optional text present.
    const std::string all = Convert(Make("all.ptx", {{{"x"}}}, [](CTXAuxData& aux) {
        aux.m_strTxTitle = "T";
        aux.m_dwTxDate = (1999u << 16) | (12u << 8) | 31u;
        // The value 0xFFFF stands for no time, and the Date element then holds the day alone.
        aux.m_wTxCode = 0xFFFF;
        aux.m_dwStatus = CTXAuxData::kStatusDraft;
        aux.m_strReporter = "R";
        aux.m_strCompany = "C";
        aux.m_strJobNumber = "J";
        aux.m_strWitness = "W";
        // These two fields come out under other names: the interviewer as Examiner and the deposer
        // as DeposedBy.
        aux.m_strInterviewer = "E";
        aux.m_strDeposer = "D";
    }));
    EXPECT_NE(
        all.find("    <Title>T</Title>\r\n    <Date>1999-12-31</Date>\r\n"
                 "    <Flags IsDraft=\"Yes\" IsSealed=\"No\"/>\r\n    <Reporter>R</Reporter>\r\n"
                 "    <Company>C</Company>\r\n    <JobNumber>J</JobNumber>\r\n    <Witness>W</Witness>\r\n"
                 "    <Examiner>E</Examiner>\r\n    <DeposedBy>D</DeposedBy>\r\n    <GUID>"),
        std::string::npos)
        << all;
}

TEST_F(TXToXMLTest, FailedAuxDataReadLeavesAnEmptyHeadAndKeepsTheBody) {
    const std::string path = Make("noaux.ptx", goldenPages());
    // A transcript file whose auxiliary data cannot be read: the override answers 0, the failure
    // value, while the pages are read as usual.
    struct NoAux : CTXFile {
        NoAux() : CTXFile(4) {}
        int ReadAuxData(CThemeManager&, CTXAuxData&, std::uint16_t&, const SAuxReadOptions&,
                        std::uint32_t*) override {
            return 0;
        }
    } tx;
    ASSERT_TRUE(tx.Open(path.c_str(), nullptr));
    // This file is opened without a session manager, so the test itself has to begin and end the
    // access around the conversion.
    ASSERT_TRUE(tx.BeginAccess());
    CBinData out;
    CTXToXML writer;
    ASSERT_TRUE(writer.ConvertToMemory(out, 0, &tx));
    tx.EndAccess();
    const std::string xml = bytesOf(out);
    EXPECT_NE(xml.find("  <Head>\r\n  </Head>\r\n  <Body>\r\n"), std::string::npos) << xml;
    EXPECT_NE(xml.find(crlf(kGoldenBody)), std::string::npos);
}

TEST_F(TXToXMLTest, LineIdsJoinPageIndexAndTwoDigitCounter) {
    // Thirteen pages; page 12 has ten lines; page 0 has 101 physical lines.
    std::vector<std::vector<Line>> pages(13, std::vector<Line>{{"x"}});
    std::string many;
    for (int i = 0; i < 100; ++i) many += "w\n";
    // A hundred lines with a feed and a last one without make 101 physical lines in a single
    // transcript line, counted from 00 to 100.
    pages[0] = {{many + "last"}};
    pages[12] = std::vector<Line>(10, Line{"y"});
    const std::string xml = Convert(Make("ids.ptx", pages));
    EXPECT_NE(xml.find("<Line ID=\"Line100\" Number=\"1\">"), std::string::npos);
    EXPECT_NE(xml.find("<Line ID=\"Line1209\" Number=\"10\">"), std::string::npos);
    EXPECT_NE(xml.find("<Line ID=\"Line0100\">"), std::string::npos);
    EXPECT_NE(xml.find("<Page ID=\"Page12\" Number=\"13\">"), std::string::npos);
}

TEST_F(TXToXMLTest, LineIdsDoNotDependOnTheStartPoint) {
    // Start at line 3, position 4 of page 0 (inside the second physical line of line 3): the
    // skipped lines and the skipped line feed still count.
    const std::string path = Make("range.ptx", {{{"one"}, {"two\nmore"}, {"abc\ndefgh\nij"}, {"four"}}});
    CTXFile* tx = m_sessions.OpenSession(path.c_str(), nullptr);
    ASSERT_NE(tx, nullptr);
    CBinData out;
    CXmlMemoryStore store(&out);
    CTXToXML writer;
    // Lines count from 1 and positions from 0, with the end excluded: in "abc\ndefgh\nij"
    // positions 4 to 9 are "defgh". Before it come "one", "two", "more" and "abc", counters 0 to
    // 3, hence Line004. Span ids, by contrast, start at 0 with the first text written.
    ASSERT_TRUE(writer.WriteBody(&store, 0, tx, CTranscriptPoint(0, 3, 4), CTranscriptPoint(0, 3, 9)));
    m_sessions.CloseSession(tx);
    EXPECT_EQ(bytesOf(out), crlf(R"(<Layout>
  <Page ID="Page0" Number="1">
    <Line ID="Line004" Number="3">
      <SpanRef IDREF="Span0"/>
    </Line>
  </Page>
</Layout>
<Text>
  <Span ID="Span0">
  defgh
  </Span>
</Text>
)"));
}

TEST_F(TXToXMLTest, LabelIsEscapedAsAttributeText) {
    const std::string xml = Convert(Make("label.ptx", {{{"Q. x", "a&b<\"c\""}}}));
    EXPECT_NE(xml.find("Begin=\"a&amp;b&lt;&quot;c&quot;\""), std::string::npos) << xml;
}

TEST_F(TXToXMLTest, OutputIsValidAndSpansHoldTheLineTexts) {
    const std::vector<std::vector<Line>> pages = goldenPages();
    const std::string xml = Convert(Make("golden.ptx", pages));
    const std::filesystem::path file = m_dir / "golden.xml";
    std::ofstream(file, std::ios::binary) << xml;
    // The DOCTYPE names the DTD without a folder, so a copy must lie next to the document for
    // xmllint to find it.
    std::filesystem::copy_file(FindDtdFolder() + CTXToXML::kDtdName, m_dir / CTXToXML::kDtdName);
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        const std::string command = "xmllint --valid --noout '" + file.string() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    CBinderXMLDoc doc;
    ASSERT_TRUE(doc.Load(file.string()));
    EXPECT_EQ(doc.GetKind(), CBinderXMLDoc::kindTranscript);
    std::vector<std::string> expected;
    for (const auto& page : pages)
        for (const Line& line : page) {
            std::string text = line.text;
            // The control byte is written as a blank, so the expected text gets the same
            // replacement.
            for (char& c : text)
                if (c == '\x01') c = ' ';
            std::size_t at = 0;
            for (;;) {
                // With no further line feed, find gives npos, which min cuts to the text's size;
                // that also serves as the end condition of the loop.
                const std::size_t end = std::min(text.find('\n', at), text.size());
                const std::string physical = text.substr(at, end - at);
                // Leading blanks are written to the Indent attribute and not to the span. A line
                // of blanks alone has no span, so it adds nothing to the expected list.
                const std::size_t first = physical.find_first_not_of(' ');
                if (first != std::string::npos) expected.push_back(physical.substr(first));
                if (end == text.size()) break;
                at = end + 1;
            }
        }
    // The path finds spans at any depth, since those before the first speech are not inside a
    // Speech element.
    const XmlNodeListPtr spans = doc.GetDocumentElement().selectNodes("//Span");
    ASSERT_EQ(spans.length(), expected.size());
    for (std::size_t i = 0; i < spans.length(); ++i) {
        std::string text = XMLDoc::GetNodeText(spans.item(i));
        // One blank, the text line, and the end line's indentation surround the text.
        const std::size_t first = text.find_first_not_of(" \r\n");
        const std::size_t last = text.find_last_not_of(" \r\n");
        text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
        // The parser hands &#160; back as the single byte A0; turned into a blank, it restores the
        // runs of the input line.
        for (char& c : text)
            if (static_cast<unsigned char>(c) == 0xA0) c = ' ';
        EXPECT_EQ(text, expected[i]) << "span " << i;
    }
}

TEST_F(TXToXMLTest, StopsAtTheFirstFailedWrite) {
    const std::string path = Make("golden.ptx", goldenPages());
    CTXFile* tx = m_sessions.OpenSession(path.c_str(), nullptr);
    ASSERT_NE(tx, nullptr);
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // Without buffering each write reaches the device and fails at once. With a buffer the error
    // could stay hidden until the file is closed, after the checks. The call has to come before
    // anything else is done with the stream.
    std::setvbuf(full, nullptr, _IONBF, 0);
    CXmlFileStore store(full);
    CTXToXML writer;
    EXPECT_FALSE(writer.PutTranscript(&store, 0, tx));
    // The store remembers the failure, so it can still be asked for after the writer has returned.
    EXPECT_TRUE(store.HasFailed());
    std::fclose(full);
    m_sessions.CloseSession(tx);
}

}  // namespace
