/*
 * Builds slide decks of linked video clips and checks the result twice: through the office reader,
 * and as the raw parts of the zip package. The fixture gives each test its own folder and answers
 * message boxes from a script; decks written there are read back into a map from part name to
 * bytes, which the helpers search as text. A relationship checker walks that map from slide to
 * layout to master, and has a test of its own on a small hand-made package. Other tests fill shape
 * lists in memory without writing a file. The last one also runs xmllint and the office suite, and
 * skips what the machine does not have.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "foundation/zip/ZlibEngine.h"
#include "platform/convert/Convert.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/proc/Process.h"
#include "platform/ui/Application.h"
#include "platform/xml/Xml.h"
#include "tools/testsupport/TestEnvironment.h"
#include "video/tests/PrivateDesktop.h"
#include "video/mediaclips/PptVideoClipFile.h"

namespace fs = std::filesystem;

namespace {

// Loads the whole package into memory, keyed by entry name, so that later checks are plain
// lookups. A package that does not open is recorded as a failure but still returns an empty map; a
// caller that then uses at() gets an exception, while one that uses find() or count() goes on.
std::map<std::string, std::string> ReadPackage(const std::string& path) {
    std::map<std::string, std::string> parts;
    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenArchive(path.c_str(), "r");
    EXPECT_NE(archive, nullptr) << path;
    if (!archive) return parts;
    for (int i = 0; i < engine.GetEntryCount(archive); ++i) {
        // A fresh buffer for each entry, so no bytes of a longer one before it can remain.
        std::vector<std::uint8_t> bytes;
        engine.ReadWholeEntry(archive, i, bytes);
        parts[engine.GetEntryName(archive, i)].assign(bytes.begin(), bytes.end());
    }
    engine.CloseArchive(archive);
    return parts;
}

// A part's relationships by id: type and target, an internal target resolved against the
// part's folder ("" for an external one).
struct Relationship {
    std::string type, target;
};
std::map<std::string, Relationship> RelationshipsOf(const std::map<std::string, std::string>& parts,
                                                    const std::string& part) {
    // The word boundary keeps the enclosing <Relationships> element out: its "s" follows directly,
    // so only the single entries match.
    static const std::regex relRe(R"(<Relationship\b[^>]*>)");
    // The backslash before the last quote is needed: a bare quote after the closing parenthesis
    // would end the raw string. To the regex it is still an ordinary quote.
    static const std::regex idRe(R"(\bId="([^"]*)\")"), typeRe(R"(\bType="([^"]*)\")"),
        targetRe(R"(\bTarget="([^"]*)\")");
    // The relationships of "ppt/slides/slide1.xml" are in "ppt/slides/_rels/slide1.xml.rels": a
    // _rels folder beside the part, and .rels added to its full name.
    const fs::path name(part);
    const auto relsPart =
        parts.find((name.parent_path() / "_rels" / name.filename()).generic_string() + ".rels");
    std::map<std::string, Relationship> found;
    // A part without a relationship part gives the same empty map as one whose relationship part
    // is empty.
    if (relsPart == parts.end()) return found;
    const std::string& rels = relsPart->second;
    for (std::sregex_iterator it(rels.begin(), rels.end(), relRe), end; it != end; ++it) {
        // Kept as a named string because the smatch results point into it and are read until the
        // end of the round.
        const std::string rel = it->str();
        std::smatch id, type, target;
        // An entry without Id or Target is passed over; one without Type is kept with an empty
        // type, which IsType never matches.
        if (!std::regex_search(rel, id, idRe) || !std::regex_search(rel, target, targetRe)) continue;
        Relationship r;
        if (std::regex_search(rel, type, typeRe)) r.type = type[1];
        // An external target stays empty, which callers take as "nothing to look for in the
        // package". An internal one is joined to the folder of the part: "../media/p1.png" seen
        // from ppt/slides becomes "ppt/media/p1.png", the form of the map's keys.
        if (rel.find("TargetMode=\"External\"") == std::string::npos)
            r.target = (name.parent_path() / target[1].str()).lexically_normal().generic_string();
        found[id[1]] = r;
    }
    return found;
}

// Compares the last segment of the type only, so a full URI and the short "x/slideLayout" of the
// tests both match. The slash keeps out a longer word that merely ends the same way.
bool IsType(const Relationship& r, const std::string& word) {
    return r.type.ends_with("/" + word);
}

// What the package format asks of every slide and that a reader may not forgive: the
// relationships a slide names (r:id, r:embed, r:link) are in its relationship part, each internal
// target is a part of the package (the poster picture of a video among them), and the slide has
// one layout that is a part, whose own relationships name a master that is a part and one of the
// presentation's masters. One line "<slide>: <fault>" each.
std::vector<std::string> RelationshipFaults(const std::map<std::string, std::string>& parts) {
    static const std::regex slideRe(R"(^ppt/slides/slide\d+\.xml$)");
    // At least one character is required between the quotes, so an empty r:id="" is not taken for
    // a reference.
    static const std::regex usedRe(R"(\br:(?:id|embed|link)="([^"]+)\")");
    const auto isPart = [&parts](const std::string& name) { return parts.count(name) != 0; };
    std::vector<std::string> faults;
    std::vector<std::string> masters;
    // Collected once before the slides are visited; each layout's master is then looked up in this
    // list.
    for (const auto& [id, r] : RelationshipsOf(parts, "ppt/presentation.xml"))
        if (IsType(r, "slideMaster")) masters.push_back(r.target);
    // The order of the faults is fixed, and tests compare it exactly: slides in name order, and
    // within a slide first the ids missing from its relationships as they occur in the XML, then
    // faults of its relationships in id order, then the layout count.
    for (const auto& [name, xml] : parts) {
        if (!std::regex_match(name, slideRe)) continue;
        const auto rels = RelationshipsOf(parts, name);
        for (std::sregex_iterator it(xml.begin(), xml.end(), usedRe), end; it != end; ++it) {
            const std::string id = (*it)[1];
            // Reported once for each use, so an id named twice in a slide gives two lines.
            if (rels.count(id) == 0) faults.push_back(name + ": " + id);
        }
        int layouts = 0;
        for (const auto& [id, r] : rels) {
            // An external target is empty and is skipped here, so a linked video need not be a
            // part. The fault names the relationship id, not the path that was not found.
            if (!r.target.empty() && !isPart(r.target)) faults.push_back(name + ": " + id);
            if (!IsType(r, "slideLayout")) continue;
            // Counted before the layout is looked for. A layout that is named but absent therefore
            // gives one line with its id, from the check above, and no "0 layouts" as well.
            ++layouts;
            if (!isPart(r.target)) continue;
            int layoutMasters = 0;
            for (const auto& [masterId, master] : RelationshipsOf(parts, r.target)) {
                if (!IsType(master, "slideMaster")) continue;
                ++layoutMasters;
                // Both failures give the same line, and a master that fails both ways is still
                // reported once.
                if (!isPart(master.target) ||
                    std::find(masters.begin(), masters.end(), master.target) == masters.end())
                    faults.push_back(name + ": master " + master.target);
            }
            if (layoutMasters != 1)
                faults.push_back(name + ": " + std::to_string(layoutMasters) + " masters");
        }
        if (layouts != 1) faults.push_back(name + ": " + std::to_string(layouts) + " layouts");
    }
    return faults;
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Stands in for the message boxes: keeps each text in the order shown and returns the next
// scripted answer at once. Captions and button flags are ignored.
struct Boxes : plat::msgbox::Sink {
    int show(const std::string& text, const std::string&, unsigned) override {
        texts.push_back(text);
        // With the script used up the answer is IDNO. The text is recorded all the same, so a
        // question that a test did not expect shows up when it compares the texts.
        const int answer = answers.empty() ? plat::msgbox::IDNO : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return answer;
    }
    std::vector<std::string> texts;
    std::vector<int> answers;
};

// Common ground for tests that write decks. The test framework makes a new object for each test,
// so the folder, the recorded texts and the scripted answers never carry over from one test to the
// next.
class ClipPresentationTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ui::ensureApplication();  // the title is measured with the window layer's fonts
        m_previous = plat::msgbox::setSink(&boxes);
        dir = testsupport::makeTempDir("pptx");
    }
    // The sink is a pointer to the member boxes, so it has to be withdrawn before the fixture is
    // destroyed. This also runs after a failed ASSERT in the test body.
    void TearDown() override { plat::msgbox::setSink(m_previous); }

    // Writes `count` clip slides titled "<prefix> n".
    bool Write(const std::string& path, int count, bool overwrite, const std::string& prefix) {
        // Title and clip name come from the same prefix: "Clip" gives "Clip 1" with Clip1.mpg. The
        // .mpg files are never created, since a slide only holds a link to its clip.
        CPptVideoClipFile file;
        for (int i = 1; i <= count; ++i)
            file.AddSlide(
                std::make_shared<CTzPPTVideoSlide>(prefix + " " + std::to_string(i), "12:01  Q. Yes.\r\n",
                                                   (dir / (prefix + std::to_string(i) + ".mpg")).string()));
        return file.SaveAs(path, overwrite);
    }
    // The number is that of the part's name. A missing slide gives an empty string, so a search in
    // it fails as an ordinary expectation instead of throwing.
    std::string SlideXml(const std::map<std::string, std::string>& parts, int n) {
        const auto it = parts.find("ppt/slides/slide" + std::to_string(n) + ".xml");
        return it == parts.end() ? std::string() : it->second;
    }

    PrivateDesktop desktop;  // no program of the machine's opens presentations here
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
        // Only pictures are left out; relationship parts and the content types are XML too and are
        // parsed like the others.
        if (name.ends_with(".png")) continue;
        plat::xml::Document doc;
        EXPECT_TRUE(doc.loadText(bytes, {}).parsed()) << name;
    }
    const std::string& types = parts.at("[Content_Types].xml");
    // The text "slide+xml" leaves out masters and layouts, whose types have a longer word before
    // the plus sign.
    EXPECT_EQ(CountOf(types, "presentationml.slide+xml"), 2);
    // The space after the name keeps the enclosing <p:sldIdLst> from being counted.
    EXPECT_EQ(CountOf(parts.at("ppt/presentation.xml"), "<p:sldId "), 2);
    // Sizes are in EMU, 12700 to the point: 9144000 by 6858000 is 720 by 540 pt, a 4:3 slide of 10
    // by 7.5 inches.
    EXPECT_NE(parts.at("ppt/presentation.xml").find("cx=\"9144000\" cy=\"6858000\""), std::string::npos);
    EXPECT_NE(parts.at("docProps/core.xml").find("<cp:revision>1</cp:revision>"), std::string::npos);
    // Selection order, each slide with its own clip linked, not embedded.
    for (int n = 1; n <= 2; ++n) {
        const std::string slide = SlideXml(parts, n);
        // The closing tag ties the match to the end of the text run, so "Clip 1" would not be
        // satisfied by "Clip 10".
        EXPECT_NE(slide.find("Clip " + std::to_string(n) + "</a:t>"), std::string::npos) << n;
        EXPECT_NE(slide.find("<a:videoFile r:link="), std::string::npos);
        EXPECT_NE(slide.find("cmd=\"playFrom(0.0)\""), std::string::npos);
        EXPECT_EQ(slide.find("\r"), std::string::npos);  // CR removed from the text
        // Font sizes are stored in hundredths of a point, so 1200 is 12 pt.
        EXPECT_NE(slide.find("sz=\"1200\""), std::string::npos);
        const std::string rels = parts.at("ppt/slides/_rels/slide" + std::to_string(n) + ".xml.rels");
        EXPECT_NE(rels.find("Target=\"file://" + (dir / ("Clip" + std::to_string(n) + ".mpg")).string() +
                            "\" TargetMode=\"External\""),
                  std::string::npos)
            << rels;
        // The template's media shape is gone: one video, at its place (30,90 pt).
        EXPECT_EQ(CountOf(slide, "<p:pic>"), 1);
        // In EMU again: 30 and 90 pt times 12700 are 381000 and 1143000, and the size 3048000 by
        // 2286000 is 240 by 180 pt.
        EXPECT_NE(slide.find("<a:off x=\"381000\" y=\"1143000\"/><a:ext cx=\"3048000\" cy=\"2286000\"/>"),
                  std::string::npos);
    }
    bool anyMedia = false;
    for (const auto& [name, bytes] : parts) anyMedia = anyMedia || name.ends_with(".mpg");
    EXPECT_FALSE(anyMedia);
    // Compared with an empty list rather than by its size, so a failure prints the faults
    // themselves.
    EXPECT_EQ(RelationshipFaults(parts), std::vector<std::string>{});
}

TEST_F(ClipPresentationTest, AppendKeepsExistingSlidesAndOverwriteReplacesThem) {
    const std::string path = (dir / "deck.pptx").string();
    ASSERT_TRUE(Write(path, 5, false, "Old"));
    const auto before = ReadPackage(path);
    // The file exists by now and overwrite is false, so this call has to add its slide to the five
    // already there.
    ASSERT_TRUE(Write(path, 1, false, "New"));
    const auto appended = ReadPackage(path);
    std::string error;
    auto deck = office::Presentation::Open(path, error);
    ASSERT_TRUE(deck) << error;
    EXPECT_EQ(deck->SlideCount(), 6);
    // The XML of the old slides must be identical, byte for byte; an append that rewrote them,
    // even with the same meaning, would fail here.
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(SlideXml(appended, n), SlideXml(before, n)) << n;
    EXPECT_NE(SlideXml(appended, 6).find("New 1</a:t>"), std::string::npos);
    EXPECT_EQ(RelationshipFaults(appended), std::vector<std::string>{});

    ASSERT_TRUE(Write(path, 2, true, "Over"));
    deck = office::Presentation::Open(path, error);
    ASSERT_TRUE(deck);
    EXPECT_EQ(deck->SlideCount(), 2);
    const auto over = ReadPackage(path);
    EXPECT_NE(SlideXml(over, 1).find("Over 1</a:t>"), std::string::npos);
    // Looks at the package itself: the slide count alone would not show an old slide part left
    // behind but no longer listed.
    EXPECT_EQ(over.count("ppt/slides/slide3.xml"), 0u);
}

// A deck's name is the program's Windows-1252 text like every path: one with accents is written
// under its UTF-8 name, found again and appended to, and leaves no temporary file behind.
TEST_F(ClipPresentationTest, ADeckNamedWithAccentsIsWrittenAndAppendedTo) {
    // 0xE9 and 0xF4 are é and ô in Windows-1252. The same name is spelled below in UTF-8, as 0xC3
    // 0xA9 and 0xC3 0xB4, to look for the file on disk.
    const std::string path = dir.string() + "/d\xe9p\xf4t.pptx";
    ASSERT_TRUE(Write(path, 1, false, "First"));
    const fs::path host = dir / "d\xc3\xa9p\xc3\xb4t.pptx";
    ASSERT_TRUE(fs::exists(host));
    ASSERT_TRUE(Write(path, 1, false, "Second"));
    std::string error;
    const auto deck = office::Presentation::Open(path, error);
    ASSERT_TRUE(deck) << error;
    EXPECT_EQ(deck->SlideCount(), 2) << "appended, not replaced";
    // The folder was empty at the start and no clips are created, so the deck must be the only
    // entry after both writes.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file";
}

TEST_F(ClipPresentationTest, LockedFileAsksToRetryAndCancelReportsTheError) {
    const std::string path = (dir / "locked.pptx").string();
    ASSERT_TRUE(Write(path, 1, false, "A"));
    // This is the name LibreOffice gives its lock file for locked.pptx. The stream is a temporary,
    // so the file is complete and closed at the end of the statement.
    std::ofstream(dir / ".~lock.locked.pptx#") << "someone";
    // Retry comes back to the same question, because the lock is still there, and Cancel then ends
    // it. The error text that follows finds the script empty and gets IDNO.
    boxes.answers = {plat::msgbox::IDRETRY, plat::msgbox::IDCANCEL};
    CPptVideoClipFile file;
    file.AddSlide(std::make_shared<CTzPPTVideoSlide>("t", "x", "/v/c.mpg"));
    EXPECT_FALSE(SaveClipPresentation(file, path, false));
    EXPECT_EQ(boxes.texts,
              (std::vector<std::string>{"The file is open in PowerPoint. Please close PowerPoint and retry.",
                                        "The file is open in PowerPoint. Please close PowerPoint and retry.",
                                        "Error creating Power Point slide for video clip"}));
    std::string error;
    // The deck still has its one slide: the cancelled save added nothing.
    EXPECT_EQ(office::Presentation::Open(path, error)->SlideCount(), 1);

    // Once the lock is gone the question ends and the offer to open follows.
    fs::remove(dir / ".~lock.locked.pptx#");
    // Without a program for the type no offer would be made, and the text expected below would not
    // appear.
    PrivateDesktop::installProgram("slides", PrivateDesktop::kPptx);
    boxes.texts.clear();
    boxes.answers = {plat::msgbox::IDNO};
    CPptVideoClipFile again;
    again.AddSlide(std::make_shared<CTzPPTVideoSlide>("t", "x", "/v/c.mpg"));
    // Answering No to the offer does not turn the finished save into a failure.
    EXPECT_TRUE(SaveClipPresentation(again, path, false));
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Open new slide in PowerPoint?"}));
}

// The offer to open the written deck comes only when the desktop has a windowed program for it:
// the default for the Open XML type, or for the older type when the name ends in ".ppt".
TEST_F(ClipPresentationTest, OffersToOpenOnlyWhenTheDesktopHasAProgramForIt) {
    struct Case {
        const char* name;
        const char* program;  // the MIME type a program is the default for, or none
        bool terminal;
        const char* file;
        bool asked;
    };
    // The two rows with the older type install the same program and differ only in the file name,
    // so they show that the ending decides. The terminal row likewise differs from the last one in
    // that flag, apart from its file name.
    const Case cases[] = {
        {"no program", nullptr, false, "none.pptx", false},
        {"a terminal program", PrivateDesktop::kPptx, true, "terminal.pptx", false},
        {"a program for the older type, the name .pptx", "application/vnd.ms-powerpoint", false, "older.pptx",
         false},
        {"a program for the older type, the name .ppt", "application/vnd.ms-powerpoint", false, "older.ppt",
         true},
        {"the default for the Open XML type", PrivateDesktop::kPptx, false, "openxml.pptx", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The defaults live in this file, so removing it keeps the program of one row from
        // answering for the next. Removing a file that does not exist is no error, which covers
        // the first round. XDG_CONFIG_HOME must be set, as a path cannot be built from a null
        // pointer.
        fs::remove(fs::path(std::getenv("XDG_CONFIG_HOME")) / "mimeapps.list");
        if (c.program) PrivateDesktop::installProgram("slides", c.program, c.terminal);
        boxes.texts.clear();
        boxes.answers = {plat::msgbox::IDNO};
        CPptVideoClipFile file;
        file.AddSlide(std::make_shared<CTzPPTVideoSlide>("t", "x", "/v/c.mpg"));
        // Each row has its own file name, so each save starts a new deck and none appends to
        // another's.
        const std::string path = (dir / c.file).string();
        EXPECT_TRUE(SaveClipPresentation(file, path, false));
        EXPECT_TRUE(fs::exists(path)) << "written either way";
        EXPECT_EQ(boxes.texts, c.asked ? std::vector<std::string>{"Open new slide in PowerPoint?"}
                                       : std::vector<std::string>{});
    }
}

TEST_F(ClipPresentationTest, NotAPresentationIsNotOverwrittenByAnAppend) {
    const std::string path = (dir / "text.pptx").string();
    std::ofstream(path) << "plain text";
    CPptVideoClipFile file;
    file.AddSlide(std::make_shared<CTzPPTVideoSlide>("t", "x", "/v/c.mpg"));
    // Without overwrite the existing file has to be opened as a presentation first; plain text
    // cannot be, so the save must fail and leave the contents as they were.
    EXPECT_FALSE(file.SaveAs(path, false));
    std::ifstream in(path);
    // The empty braces are the end-of-stream iterator, so this reads the whole file.
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "plain text");
}

// The slide classes on shape lists.
TEST(PptSlideTest, ShapesAreFilledByTypeAndAlternativeTextWithoutLetterCase) {
    plat::ui::ensureApplication();
    office::Slide slide = office::MakeClipTemplateSlide();
    // The words are in mixed case and stand among others, yet the shape must still be recognized
    // as the title.
    slide.shapes[0].altText = "Transcript TITLE";
    office::Shape other;
    other.type = office::ShapeType::TextBox;
    other.altText = "notes";
    other.text = "keep me";
    office::Shape picture;
    picture.type = office::ShapeType::Picture;
    // These take indexes 3 and 4 after the three template shapes. One is a text box with unrelated
    // alternative text, the other a picture; neither may be touched.
    slide.shapes.push_back(other);
    slide.shapes.push_back(picture);

    CTzPPTVideoSlide filler("Title", "1:01  a\r\n1:02  b\r\n", "/v/c.mpg");
    filler.UpdateSlide(slide);
    // Three template shapes, two added here and the new video at the end. The old media shape is
    // only flagged as deleted and keeps its place in the list, so the indexes below do not shift.
    ASSERT_EQ(slide.shapes.size(), 6u);
    EXPECT_EQ(slide.shapes[0].text, "Title");
    EXPECT_EQ(slide.shapes[0].fontSize, 44.0);  // fits: keeps the template's size
    // Only the carriage returns go; the line feeds stay, the last one included.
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
    // The rows cover the three outcomes: 20 characters fit at 44 pt, 200 need some size strictly
    // between the limits, and 5000 end at the floor of 8 pt. The middle row takes a range because
    // the exact size depends on the fonts.
    for (const Case& c : cases) {
        office::Slide slide = office::MakeClipTemplateSlide();
        std::string title;
        while (title.size() < c.length) title += "word ";
        // The loop adds five characters at a time and may overshoot. The lengths used here are
        // multiples of five, so the cut matters only if another length is added.
        title.resize(c.length);
        CTzPPTVideoSlide filler(title, "", "/v/c.mpg");
        filler.UpdateSlide(slide);
        const double size = slide.shapes[0].fontSize;
        EXPECT_LE(size, c.expectedMax) << c.length;
        EXPECT_GE(size, c.expectedMin) << c.length;
        // The cast drops any fraction, so the two are equal only for a whole number.
        EXPECT_EQ(size, static_cast<int>(size));  // whole points
        if (c.length == 200) {
            // Measured for the middle row only: at the chosen size the title must fit a height of
            // 60 at a width of 690. A title at the floor of 8 pt need not fit, since shrinking
            // ends there.
            EXPECT_LE(MeasureTemplateTextHeight(title, 690, size), 60.0);
        }
    }
}

}  // namespace

namespace {

// The check itself: a slide whose video relationship went missing, whose poster is no part, or
// whose layout, or its master, is missing or not related.
TEST(PresentationPartsTest, ARelationshipThatIsNotThereIsFound) {
    const std::string slide =
        "<p:pic><a:videoFile r:link=\"rIdVideo1\"/><a:blip r:embed=\"rIdPoster1\"/></p:pic>";
    const std::string rels =
        "<Relationship Id=\"rId1\" Type=\"x/slideLayout\" Target=\"../slideLayouts/slideLayout1.xml\"/>"
        "<Relationship Id=\"rIdVideo1\" Type=\"v\" Target=\"file:///c.mpg\" TargetMode=\"External\"/>"
        "<Relationship Id=\"rIdPoster1\" Type=\"i\" Target=\"../media/p1.png\"/>";
    // The smallest package in which the checker finds nothing. Each case below changes a single
    // part of it, so the faults expected come from that change alone.
    const std::map<std::string, std::string> whole = {
        {"ppt/presentation.xml", "<p:presentation/>"},
        {"ppt/_rels/presentation.xml.rels",
         "<Relationship Id=\"rId1\" Type=\"x/slideMaster\" Target=\"slideMasters/slideMaster1.xml\"/>"},
        {"ppt/slideMasters/slideMaster1.xml", "<p:sldMaster/>"},
        {"ppt/slideLayouts/slideLayout1.xml", "<p:sldLayout/>"},
        {"ppt/slideLayouts/_rels/slideLayout1.xml.rels",
         "<Relationship Id=\"rId1\" Type=\"x/slideMaster\" Target=\"../slideMasters/slideMaster1.xml\"/>"},
        {"ppt/slides/slide1.xml", slide},
        {"ppt/slides/_rels/slide1.xml.rels", rels},
        {"ppt/media/p1.png", "png"}};
    EXPECT_EQ(RelationshipFaults(whole), std::vector<std::string>{});
    // Each row names one part, what becomes of it and the exact faults in order. Emptying the
    // slide's relationships leaves both ids unresolved and no layout, hence three lines. Cutting
    // the text from the video entry onward drops only the layout entry, which stands first. The
    // last two rows expect the same line, since an absent master and one the presentation does not
    // name are reported alike.
    struct Case {
        const char* name;
        std::string part, content;  // content "-": the part is taken out
        std::vector<std::string> faults;
    } cases[] = {
        {"no poster", "ppt/media/p1.png", "-", {"ppt/slides/slide1.xml: rIdPoster1"}},
        {"no relationships",
         "ppt/slides/_rels/slide1.xml.rels",
         "",
         {"ppt/slides/slide1.xml: rIdVideo1", "ppt/slides/slide1.xml: rIdPoster1",
          "ppt/slides/slide1.xml: 0 layouts"}},
        {"no layout relationship",
         "ppt/slides/_rels/slide1.xml.rels",
         rels.substr(rels.find("<Relationship Id=\"rIdVideo1")),
         {"ppt/slides/slide1.xml: 0 layouts"}},
        {"no layout part", "ppt/slideLayouts/slideLayout1.xml", "-", {"ppt/slides/slide1.xml: rId1"}},
        {"no master relationship",
         "ppt/slideLayouts/_rels/slideLayout1.xml.rels",
         "",
         {"ppt/slides/slide1.xml: 0 masters"}},
        {"no master part",
         "ppt/slideMasters/slideMaster1.xml",
         "-",
         {"ppt/slides/slide1.xml: master ppt/slideMasters/slideMaster1.xml"}},
        {"a master the presentation does not name",
         "ppt/_rels/presentation.xml.rels",
         "",
         {"ppt/slides/slide1.xml: master ppt/slideMasters/slideMaster1.xml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> parts = whole;
        // "-" removes the part, while an empty string leaves it in the package without contents; a
        // relationship part then still exists but yields no entries.
        if (c.content == "-")
            parts.erase(c.part);
        else
            parts[c.part] = c.content;
        EXPECT_EQ(RelationshipFaults(parts), c.faults);
    }
}

// Transcript text is Windows-1252: accented letters and the curly quotes and dashes of real
// transcripts (bytes 0x91-0x97) reach the slides as UTF-8, every XML part is well-formed for
// xmllint, and the office suite reads every slide with its whole text and its linked video.
TEST_F(ClipPresentationTest, AccentedTextAndCurlyQuotesReachTheOfficeSuiteOnEverySlide) {
    const std::string path = (dir / "accents.pptx").string();
    // The literal is split because "b" is a hexadecimal digit: unsplit, the escape would run on
    // from \x93 into "bay".
    const std::string title =
        "Caf\xe9 \x93"
        "bay four\x94 \x96 Ex 10";  // Café “bay four” – Ex 10
    const std::string text = "12:01  A. It\x92s the na\xefve d\xe9p\xf4t.\r\n12:02  Q. \x91Wet\x92?\r\n";
    CPptVideoClipFile file("Tr\xe9garthen");
    for (int i = 1; i <= 3; ++i)
        file.AddSlide(
            std::make_shared<CTzPPTVideoSlide>(title + " " + std::to_string(i), text,
                                               (dir / ("cl\xe9p" + std::to_string(i) + ".mpg")).string()));
    ASSERT_TRUE(file.SaveAs(path, false));
    const auto parts = ReadPackage(path);
    // The same title in UTF-8: 0x93, 0x94 and 0x96 become U+201C, U+201D and U+2013, three bytes
    // each, and é becomes two. It is split for the same reason as above.
    const std::string utf8Title =
        "Caf\xc3\xa9 \xe2\x80\x9c"
        "bay four\xe2\x80\x9d \xe2\x80\x93 Ex 10";
    for (int n = 1; n <= 3; ++n) {
        const std::string slide = SlideXml(parts, n);
        EXPECT_NE(slide.find(utf8Title + " " + std::to_string(n) + "</a:t>"), std::string::npos) << slide;
        EXPECT_NE(slide.find("It\xe2\x80\x99s the na\xc3\xafve d\xc3\xa9p\xc3\xb4t."), std::string::npos);
        // In a link target the UTF-8 bytes are percent-encoded, so é, 0xC3 0xA9, appears as
        // %C3%A9.
        EXPECT_NE(parts.at("ppt/slides/_rels/slide" + std::to_string(n) + ".xml.rels")
                      .find("cl%C3%A9p" + std::to_string(n) + ".mpg\""),
                  std::string::npos);
    }
    // The name handed to the file object's constructor ends up in the document properties,
    // converted like the slide text.
    EXPECT_NE(parts.at("docProps/core.xml").find("Tr\xc3\xa9garthen"), std::string::npos);
    EXPECT_EQ(RelationshipFaults(parts), std::vector<std::string>{});

    // Remembered rather than acted on: skipping ends a test at once, so a missing xmllint is
    // reported only on the last line, after the office suite has had its turn.
    const bool xmllint = fs::exists("/usr/bin/xmllint");
    if (xmllint) {
        const fs::path partsDir = testsupport::makeTempDir("parts");
        int index = 0;
        for (const auto& [name, bytes] : parts) {
            if (name.ends_with(".png")) continue;
            // Numbered files, because part names contain slashes and would need folders of their
            // own.
            const fs::path part = partsDir / (std::to_string(index++) + ".xml");
            testsupport::writeFile(part, bytes);
            plat::proc::RunOptions options;
            options.seconds = 30;
            options.logFile = part.string() + ".log";
            // Starts as a failure, so a run that never sets it cannot pass for a success.
            std::uint32_t exitCode = 1;
            ASSERT_EQ(
                plat::proc::runLimited("/usr/bin/xmllint", {"--noout", part.string()}, options, exitCode),
                plat::proc::RunEnd::Exited);
            EXPECT_EQ(exitCode, 0u) << name << ": " << testsupport::readFile(part.string() + ".log");
        }
    }

    plat::convert::Options options;
    options.seconds = testsupport::kNoTimeLimitSeconds;
    // The checks made so far still count: a failure recorded before a skip keeps the test failed.
    if (plat::convert::findOfficeProgram(options.program).empty())
        GTEST_SKIP() << "LibreOffice is not installed";
    std::string produced, details;
    const plat::convert::Result result = plat::convert::convert(options, path, dir.string(), "odp", produced,
                                                                details, [](const std::string&) {});
    // Only an office suite that cannot run is skipped; any other result but Ok is a failure of the
    // deck or the conversion.
    if (result == plat::convert::Result::Missing) GTEST_SKIP() << "LibreOffice cannot run here: " << details;
    ASSERT_EQ(result, plat::convert::Result::Ok) << details;
    // The slides as the office suite keeps them.
    const auto converted = ReadPackage(produced);
    ASSERT_TRUE(converted.count("content.xml")) << produced;
    const std::string flat = converted.at("content.xml");
    // The space keeps longer element names such as draw:page-thumbnail from being counted.
    EXPECT_EQ(CountOf(flat, "<draw:page "), 3);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_NE(flat.find(utf8Title + " " + std::to_string(n)), std::string::npos) << n;
        // The suite's media object links the clip file by its name, beside the deck.
        EXPECT_NE(flat.find("<draw:plugin xlink:href=\"../cl\xc3\xa9p" + std::to_string(n) + ".mpg\""),
                  std::string::npos)
            << n;
    }
    // Once for each slide: fewer would mean lost text, more would mean text doubled in the
    // conversion.
    EXPECT_EQ(CountOf(flat, "It\xe2\x80\x99s the na\xc3\xafve d\xc3\xa9p\xc3\xb4t."), 3);
    EXPECT_EQ(CountOf(flat, "\xe2\x80\x98Wet\xe2\x80\x99?"), 3);
    if (!xmllint)
        GTEST_SKIP() << "xmllint is not installed (libxml2-utils): the parts were not checked with it";
}

}  // namespace
