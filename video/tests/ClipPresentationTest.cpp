#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "foundation/zip/ZlibEngine.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/xml/Xml.h"
#include "tools/testsupport/TestEnvironment.h"
#include "video/mediaclips/PptVideoClipFile.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> ReadPackage(const std::string& path) {
    std::map<std::string, std::string> parts;
    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenArchive(path.c_str(), "r");
    EXPECT_NE(archive, nullptr) << path;
    if (!archive) return parts;
    for (int i = 0; i < engine.GetEntryCount(archive); ++i) {
        std::vector<std::uint8_t> bytes;
        engine.ReadWholeEntry(archive, i, bytes);
        parts[engine.GetEntryName(archive, i)].assign(bytes.begin(), bytes.end());
    }
    engine.CloseArchive(archive);
    return parts;
}

int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct Boxes : plat::msgbox::Sink {
    int show(const std::string& text, const std::string&, unsigned) override {
        texts.push_back(text);
        const int answer = answers.empty() ? plat::msgbox::IDNO : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return answer;
    }
    std::vector<std::string> texts;
    std::vector<int> answers;
};

class ClipPresentationTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ui::ensureApplication();  // the title is measured with the window layer's fonts
        m_previous = plat::msgbox::setSink(&boxes);
        dir = testsupport::makeTempDir("pptx");
    }
    void TearDown() override { plat::msgbox::setSink(m_previous); }

    // Writes `count` clip slides titled "<prefix> n".
    bool Write(const std::string& path, int count, bool overwrite, const std::string& prefix) {
        CPptVideoClipFile file;
        for (int i = 1; i <= count; ++i)
            file.AddSlide(
                std::make_shared<CTzPPTVideoSlide>(prefix + " " + std::to_string(i), "12:01  Q. Yes.\r\n",
                                                   (dir / (prefix + std::to_string(i) + ".mpg")).string()));
        return file.SaveAs(path, overwrite);
    }
    std::string SlideXml(const std::map<std::string, std::string>& parts, int n) {
        const auto it = parts.find("ppt/slides/slide" + std::to_string(n) + ".xml");
        return it == parts.end() ? std::string() : it->second;
    }

    Boxes boxes;
    fs::path dir;

private:
    plat::msgbox::Sink* m_previous = nullptr;
};

TEST_F(ClipPresentationTest, NewPresentationHasOneSlidePerClipWithItsLinkedVideo) {
    const std::string path = (dir / "depo.pptx").string();
    ASSERT_TRUE(Write(path, 2, false, "Clip"));
    const auto parts = ReadPackage(path);
    for (const char* name :
         {"[Content_Types].xml", "_rels/.rels", "ppt/presentation.xml", "ppt/_rels/presentation.xml.rels",
          "ppt/slideMasters/slideMaster1.xml", "ppt/slideLayouts/slideLayout1.xml", "ppt/theme/theme1.xml",
          "docProps/core.xml"})
        EXPECT_TRUE(parts.count(name)) << name;
    // Every XML part parses.
    for (const auto& [name, bytes] : parts) {
        if (name.ends_with(".png")) continue;
        plat::xml::Document doc;
        EXPECT_TRUE(doc.loadText(bytes, {}).parsed()) << name;
    }
    const std::string& types = parts.at("[Content_Types].xml");
    EXPECT_EQ(CountOf(types, "presentationml.slide+xml"), 2);
    EXPECT_EQ(CountOf(parts.at("ppt/presentation.xml"), "<p:sldId "), 2);
    EXPECT_NE(parts.at("ppt/presentation.xml").find("cx=\"9144000\" cy=\"6858000\""), std::string::npos);
    EXPECT_NE(parts.at("docProps/core.xml").find("<cp:revision>1</cp:revision>"), std::string::npos);
    // Selection order, each slide with its own clip linked, not embedded.
    for (int n = 1; n <= 2; ++n) {
        const std::string slide = SlideXml(parts, n);
        EXPECT_NE(slide.find("Clip " + std::to_string(n) + "</a:t>"), std::string::npos) << n;
        EXPECT_NE(slide.find("<a:videoFile r:link="), std::string::npos);
        EXPECT_NE(slide.find("cmd=\"playFrom(0.0)\""), std::string::npos);
        EXPECT_EQ(slide.find("\r"), std::string::npos);  // CR removed from the text
        EXPECT_NE(slide.find("sz=\"1200\""), std::string::npos);
        const std::string rels = parts.at("ppt/slides/_rels/slide" + std::to_string(n) + ".xml.rels");
        EXPECT_NE(rels.find("Target=\"file://" + (dir / ("Clip" + std::to_string(n) + ".mpg")).string() +
                            "\" TargetMode=\"External\""),
                  std::string::npos)
            << rels;
        // The template's media shape is gone: one video, at its place (30,90 pt).
        EXPECT_EQ(CountOf(slide, "<p:pic>"), 1);
        EXPECT_NE(slide.find("<a:off x=\"381000\" y=\"1143000\"/><a:ext cx=\"3048000\" cy=\"2286000\"/>"),
                  std::string::npos);
    }
    bool anyMedia = false;
    for (const auto& [name, bytes] : parts) anyMedia = anyMedia || name.ends_with(".mpg");
    EXPECT_FALSE(anyMedia);
}

TEST_F(ClipPresentationTest, AppendKeepsExistingSlidesAndOverwriteReplacesThem) {
    const std::string path = (dir / "deck.pptx").string();
    ASSERT_TRUE(Write(path, 5, false, "Old"));
    const auto before = ReadPackage(path);
    ASSERT_TRUE(Write(path, 1, false, "New"));
    const auto appended = ReadPackage(path);
    std::string error;
    auto deck = office::Presentation::Open(path, error);
    ASSERT_TRUE(deck) << error;
    EXPECT_EQ(deck->SlideCount(), 6);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(SlideXml(appended, n), SlideXml(before, n)) << n;
    EXPECT_NE(SlideXml(appended, 6).find("New 1</a:t>"), std::string::npos);

    ASSERT_TRUE(Write(path, 2, true, "Over"));
    deck = office::Presentation::Open(path, error);
    ASSERT_TRUE(deck);
    EXPECT_EQ(deck->SlideCount(), 2);
    const auto over = ReadPackage(path);
    EXPECT_NE(SlideXml(over, 1).find("Over 1</a:t>"), std::string::npos);
    EXPECT_EQ(over.count("ppt/slides/slide3.xml"), 0u);
}

TEST_F(ClipPresentationTest, LockedFileAsksToRetryAndCancelReportsTheError) {
    const std::string path = (dir / "locked.pptx").string();
    ASSERT_TRUE(Write(path, 1, false, "A"));
    std::ofstream(dir / ".~lock.locked.pptx#") << "someone";
    boxes.answers = {plat::msgbox::IDRETRY, plat::msgbox::IDCANCEL};
    CPptVideoClipFile file;
    file.AddSlide(std::make_shared<CTzPPTVideoSlide>("t", "x", "/v/c.mpg"));
    EXPECT_FALSE(SaveClipPresentation(file, path, false));
    EXPECT_EQ(boxes.texts,
              (std::vector<std::string>{"The file is open in PowerPoint. Please close PowerPoint and retry.",
                                        "The file is open in PowerPoint. Please close PowerPoint and retry.",
                                        "Error creating Power Point slide for video clip"}));
    std::string error;
    EXPECT_EQ(office::Presentation::Open(path, error)->SlideCount(), 1);

    // Once the lock is gone the question ends and the offer to open follows.
    fs::remove(dir / ".~lock.locked.pptx#");
    boxes.texts.clear();
    boxes.answers = {plat::msgbox::IDNO};
    CPptVideoClipFile again;
    again.AddSlide(std::make_shared<CTzPPTVideoSlide>("t", "x", "/v/c.mpg"));
    EXPECT_TRUE(SaveClipPresentation(again, path, false));
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Open new slide in PowerPoint?"}));
}

TEST_F(ClipPresentationTest, NotAPresentationIsNotOverwrittenByAnAppend) {
    const std::string path = (dir / "text.pptx").string();
    std::ofstream(path) << "plain text";
    CPptVideoClipFile file;
    file.AddSlide(std::make_shared<CTzPPTVideoSlide>("t", "x", "/v/c.mpg"));
    EXPECT_FALSE(file.SaveAs(path, false));
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "plain text");
}

// The slide classes on shape lists.
TEST(PptSlideTest, ShapesAreFilledByTypeAndAlternativeTextWithoutLetterCase) {
    plat::ui::ensureApplication();
    office::Slide slide = office::MakeClipTemplateSlide();
    slide.shapes[0].altText = "Transcript TITLE";
    office::Shape other;
    other.type = office::ShapeType::TextBox;
    other.altText = "notes";
    other.text = "keep me";
    office::Shape picture;
    picture.type = office::ShapeType::Picture;
    slide.shapes.push_back(other);
    slide.shapes.push_back(picture);

    CTzPPTVideoSlide filler("Title", "1:01  a\r\n1:02  b\r\n", "/v/c.mpg");
    filler.UpdateSlide(slide);
    ASSERT_EQ(slide.shapes.size(), 6u);
    EXPECT_EQ(slide.shapes[0].text, "Title");
    EXPECT_EQ(slide.shapes[0].fontSize, 44.0);  // fits: keeps the template's size
    EXPECT_EQ(slide.shapes[1].text, "1:01  a\n1:02  b\n");
    EXPECT_EQ(slide.shapes[1].fontSize, 12.0);
    EXPECT_TRUE(slide.shapes[2].deleted);
    EXPECT_EQ(slide.shapes[3].text, "keep me");
    EXPECT_FALSE(slide.shapes[4].deleted);  // the picture stays
    EXPECT_EQ(slide.shapes[5].linkedVideo, "/v/c.mpg");
    EXPECT_EQ(slide.shapes[5].left, 30.0);
    EXPECT_EQ(slide.shapes[5].height, 180.0);

    // A text slide cannot insert videos: its media shape goes without replacement.
    office::Slide plain = office::MakeClipTemplateSlide();
    CTzPPTTextSlide text("T", "x");
    text.UpdateSlide(plain);
    EXPECT_EQ(plain.shapes.size(), 3u);
    EXPECT_TRUE(plain.shapes[2].deleted);
}

TEST(PptSlideTest, LongTitlesShrinkPointByPointDownToEight) {
    plat::ui::ensureApplication();
    struct Case {
        std::size_t length;
        double expectedMax, expectedMin;
    } cases[] = {{20, 44, 44}, {200, 43, 9}, {5000, 8, 8}};
    for (const Case& c : cases) {
        office::Slide slide = office::MakeClipTemplateSlide();
        std::string title;
        while (title.size() < c.length) title += "word ";
        title.resize(c.length);
        CTzPPTVideoSlide filler(title, "", "/v/c.mpg");
        filler.UpdateSlide(slide);
        const double size = slide.shapes[0].fontSize;
        EXPECT_LE(size, c.expectedMax) << c.length;
        EXPECT_GE(size, c.expectedMin) << c.length;
        EXPECT_EQ(size, static_cast<int>(size));  // whole points
        if (c.length == 200) {
            EXPECT_LE(MeasureTemplateTextHeight(title, 690, size), 60.0);
        }
    }
}

}  // namespace

namespace {

// A deck of ours is read by an office suite: converted to PDF it has a page per slide.
TEST_F(ClipPresentationTest, OfficeSuiteConvertsTheDeckWithAPagePerSlide) {
    if (!fs::exists("/usr/bin/soffice")) GTEST_SKIP() << "no office suite installed";
    const std::string path = (dir / "suite.pptx").string();
    ASSERT_TRUE(Write(path, 3, false, "Clip"));
    const std::string command =
        "cd '" + dir.string() + "' && HOME='" + dir.string() +
        "' timeout 120 soffice --headless --norestore --convert-to pdf suite.pptx >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir / "suite.pdf", std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(pdf.empty());
    const std::regex page(R"(/Type\s*/Page[^s])");
    EXPECT_EQ(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()), 3);
}

}  // namespace
