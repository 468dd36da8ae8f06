#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <utility>

#include "devkit/VXException.h"
#include "docview/ViewerTech.h"
#include "docview/ViewerTechInfoCreators.h"
#include "platform/reg/Registry.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

namespace stdfs = std::filesystem;

// The error text of the kit's exception a call throws; empty when it throws nothing.
template <typename Call>
std::string thrownText(Call call) {
    try {
        call();
    } catch (CVXException* e) {
        std::string text = e->GetError();
        EXPECT_EQ(e->GetType(), 1);
        e->Delete();
        return text;
    }
    return {};
}

// A creator for the outside program whose program is a script of the test.
class ScriptedCreator : public CViewerTechPageInfoCreator {
public:
    explicit ScriptedCreator(std::string program)
        : CViewerTechPageInfoCreator(true), m_program(std::move(program)) {}

protected:
    std::string BaseLineAppPath() const override { return m_program; }

private:
    std::string m_program;
};

// Records every option set, in order.
class RecordingWordCreator : public CViewerTechWordInfoCreator {
public:
    RecordingWordCreator() : CViewerTechWordInfoCreator(false) {}
    using CViewerTechInfoCreator::SetOption;
    void SetOption(std::uint32_t id, std::uint32_t value) override {
        options.emplace_back(id, value);
        CViewerTechWordInfoCreator::SetOption(id, value);
    }
    void SetOption(std::uint32_t id, bool value) override {
        options.emplace_back(id, value ? 1u : 0u);
        CViewerTechWordInfoCreator::SetOption(id, value);
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> options;
};

class Creators : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ViewerTechInit());
        dir = testsupport::makeTempDir("creators");
    }
    void TearDown() override { ViewerTechDeInit(); }

    std::string file(const std::string& name, const std::string& bytes) {
        testsupport::writeFile(dir / name, bytes);
        return (dir / name).string();
    }

    stdfs::path dir;
};

constexpr const char* kGeneralKey = "Software\\Tessaly\\Orvik Tessaly\\Settings\\General";

}  // namespace

TEST_F(Creators, OutsideProgramGetsAnArgumentVector) {
    const std::string script =
        file("record.sh", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/args\"\n");
    stdfs::permissions(script, stdfs::perms::owner_all);
    // Blanks, a quote and a leading '-' in the paths arrive as they are.
    const std::string input = "-in \"quoted\" file.docx", output = (dir / "out put.xml").string();
    struct Case {
        std::uint32_t format;
        std::string expected;
    };
    const Case cases[] = {{1183, input + "|" + output + "|-t|PageInfo|"},
                          {1305, input + "|" + output + "|-t|WordInfo|"}};
    for (const Case& c : cases) {
        ScriptedCreator creator(script);
        EXPECT_EQ(thrownText([&] { creator.DoExport(c.format, input, output); }), "");
        EXPECT_EQ(testsupport::readFile(dir / "args"), c.expected);
    }
    stdfs::remove(dir / "args");
    ScriptedCreator creator(script);
    EXPECT_EQ(thrownText([&] { creator.DoExport(42, input, output); }),
              "Unknown type for DoBaseLineExport().");
    EXPECT_FALSE(stdfs::exists(dir / "args"));
    ScriptedCreator missing((dir / "none").string());
    EXPECT_EQ(thrownText([&] { missing.DoExport(1183, input, output); }),
              "OIVT baseline application does not exist.");
}

TEST_F(Creators, TheBuiltOutsideProgramMakesTheFileOrExitsWithTwo) {
    ASSERT_TRUE(CViewerTechInfoCreator::BaseLineAppExists());
    const stdfs::path spaced = dir / "a \"b\" c";
    stdfs::create_directories(spaced);
    testsupport::writeFile(spaced / "doc.txt", "hello outside world\n");
    const std::string output = (spaced / "page info.xml").string();
    CViewerTechPageInfoCreator creator(true);
    EXPECT_EQ(thrownText([&] { creator.CreatePageInfo((spaced / "doc.txt").string(), output); }), "");
    EXPECT_NE(
        testsupport::readFile(output).find("<page ordinal=\"1\" name=\"1\"><body><run startoffset=\"0\""),
        std::string::npos);
    // A document the program cannot open: it exits with 2.
    EXPECT_EQ(thrownText([&] { creator.CreatePageInfo((dir / "missing.txt").string(), output); }),
              "Baseline Viewer Tech XML File creator fails.");
}

TEST_F(Creators, InProcessExportsAndTheirFailures) {
    const std::string input = file("doc.txt", "first words here\fsecond page\n");
    CViewerTechPageInfoCreator pages(false);
    const std::string a = pages.CreateTmpPageInfo(input);
    const std::string b = pages.CreateTmpPageInfo(input);
    EXPECT_NE(a, b);
    for (const std::string& path : {a, b}) {
        EXPECT_EQ(stdfs::path(path).extension(), ".xml");
        EXPECT_EQ(stdfs::path(path).filename().string().substr(0, 3), "~EV");
        EXPECT_EQ(testsupport::readFile(path).find("<page ordinal=\"2\"") != std::string::npos, true);
    }
    CViewerTechWordInfoCreator words(false);
    const std::string w = words.CreateTmpWordOffsetXml(input);
    EXPECT_EQ(stdfs::path(w).filename().string().substr(0, 3), "~EO");
    EXPECT_NE(testsupport::readFile(w).find("<p offset=\"0\">first words here</p>"), std::string::npos);

    const std::string missing = (dir / "missing.txt").string();
    EXPECT_EQ(thrownText([&] { pages.CreatePageInfo(missing, (dir / "x.xml").string()); }),
              "Error in opening Viewer Technology document '" + missing + "'. (Error: File Open Failed.)");
    const std::string odd = file("odd.xyz", std::string("\x01\x02\x03\x00\x04", 5));
    EXPECT_EQ(thrownText([&] { pages.CreatePageInfo(odd, (dir / "x.xml").string()); }),
              "Error in opening Viewer Technology document '" + odd + "'. (File format not supported.)");
}

TEST_F(Creators, AsteriskTextIsRetriedWithEachCharacterSetAndTheFirstExportKept) {
    const std::string input = file("stars.TXT", "*** ***\n** *\n");
    const std::string output = (dir / "words.xml").string();
    RecordingWordCreator creator;
    creator.CreateWordOffsetXml(input, output);
    std::vector<std::uint32_t> charSets;
    for (std::size_t i = 0; i < creator.options.size(); i += 4) {
        ASSERT_LE(i + 4, creator.options.size());
        EXPECT_EQ(creator.options[i], std::make_pair(77u, 1u));
        EXPECT_EQ(creator.options[i + 1], std::make_pair(75u, 0x400000u));
        EXPECT_EQ(creator.options[i + 2], std::make_pair(338691u, 0u));
        EXPECT_EQ(creator.options[i + 3].first, 342980u);
        charSets.push_back(creator.options[i + 3].second);
    }
    EXPECT_EQ(charSets,
              (std::vector<std::uint32_t>{0, 0x000B000B, 0x000B000C, 0x10000100, 0x40250100, 0x11B50100}));
    EXPECT_NE(testsupport::readFile(output).find("<p offset=\"0\">*** ***</p>"), std::string::npos);
    EXPECT_FALSE(stdfs::exists(output + ".first"));

    // A document with text is exported once; a file that is no text file sets no character set.
    RecordingWordCreator once;
    once.CreateWordOffsetXml(file("plain.txt", "real words\n"), output);
    EXPECT_EQ(once.options.size(), 4u);
    RecordingWordCreator html;
    html.CreateWordOffsetXml(file("page.html", "<p>real words</p>"), output);
    EXPECT_EQ(html.options.size(), 3u);
}

TEST(OffsetXmlAsterisks, OnlyAsterisksAndBlanksCountAsNoText) {
    auto paragraphs = [](std::initializer_list<std::string> texts) {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><searchml><document><doc_content>";
        for (const std::string& text : texts) xml += "<p offset=\"0\">" + text + "</p>";
        return xml + "</doc_content></document></searchml>";
    };
    std::initializer_list<std::string> elevenStars = {"***", "***", "***", "***", "***", "***",
                                                      "***", "***", "***", "***", "***"};
    std::string elevenThenWord = paragraphs(elevenStars);
    elevenThenWord.insert(elevenThenWord.find("</doc_content>"), "<p offset=\"0\">word</p>");
    struct Case {
        const char* name;
        std::string xml;
        bool allAsterisks;
    };
    const Case cases[] = {
        {"stars then a word", paragraphs({"***", "word"}), false},
        {"eleven stars then a word", elevenThenWord, true},
        {"no paragraphs", "<searchml><document/></searchml>", true},
        {"stars and blanks", paragraphs({"* * *", " ", "**"}), true},
        {"tildes", paragraphs({"~~~"}), false},
        {"accented letters", paragraphs({"\xC3\xA9\xC3\xA9"}), false},
        {"not xml", "<searchml><p>", false},
    };
    const auto dir = testsupport::makeTempDir("asterisks");
    for (const Case& c : cases) {
        const auto path = dir / (std::string(c.name) + ".xml");
        testsupport::writeFile(path, c.xml);
        EXPECT_EQ(_IsOffsetXmlAllAsterisks(path.string()), c.allAsterisks) << c.name;
    }
}

TEST(WordInfoTimeZone, ReadFromTheGeneralSettingsNeverCreatingTheKey) {
    const plat::reg::Key root = plat::reg::Key::root(plat::reg::Hive::CurrentUser);
    plat::reg::Key key;
    // No key: 0, and the key is not made.
    EXPECT_EQ(CViewerTechWordInfoCreator::GetTimeZoneFromReg(), 0u);
    EXPECT_NE(root.open(kGeneralKey, plat::reg::kRead, key), plat::reg::kSuccess);

    ASSERT_EQ(root.create(kGeneralKey, plat::reg::kAllAccess, key), plat::reg::kSuccess);
    auto stored = [&key]() {
        plat::reg::Value value;
        key.getValue("SCCTimeZone", value);
        return value;
    };
    // Absent: written as 0.
    EXPECT_EQ(CViewerTechWordInfoCreator::GetTimeZoneFromReg(), 0u);
    EXPECT_EQ(stored().type, plat::reg::kTypeDword);
    // Another type: rewritten as the number 0.
    key.setString("SCCTimeZone", "1");
    EXPECT_EQ(CViewerTechWordInfoCreator::GetTimeZoneFromReg(), 0u);
    EXPECT_EQ(stored().type, plat::reg::kTypeDword);
    EXPECT_EQ(stored().data, std::string(4, '\0'));
    // A number is read as it is and left alone.
    key.setDword("SCCTimeZone", 5);
    EXPECT_EQ(CViewerTechWordInfoCreator::GetTimeZoneFromReg(), 5u);
    EXPECT_EQ(stored().data, std::string("\x05\0\0\0", 4));
}

TEST_F(Creators, ANonZeroTimeZoneSettingGivesTheExportItsZone) {
    plat::reg::Key key;
    ASSERT_EQ(
        plat::reg::Key::root(plat::reg::Hive::CurrentUser).create(kGeneralKey, plat::reg::kAllAccess, key),
        plat::reg::kSuccess);
    key.setDword("SCCTimeZone", 1);
    RecordingWordCreator creator;
    creator.CreateWordOffsetXml(file("a.txt", "words\n"), (dir / "a.xml").string());
    ASSERT_GE(creator.options.size(), 3u);
    EXPECT_EQ(creator.options[2], std::make_pair(338691u, 0xF000u));
}
