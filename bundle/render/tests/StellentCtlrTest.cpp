/*
 * Tests the off-screen controller against real exhibit packages written to temporary folders. Each
 * test gets a fresh controller with its own window from the fixture, loads packages made by
 * TextPackage, and then checks the window's state, the effect of close events sent through Closer,
 * or the colours of a drawn page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundle/render/StellentCtlr.h"
#include "foundation/events/EventProducer.h"
#include "foundation/events/KvoEvent.h"
#include "images/exhibits/PEXFile.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterPEX.h"
#include "platform/gfx/Color.h"
#include "platform/ui/Application.h"
#include "tools/testsupport/TestEnvironment.h"

namespace gfx = plat::gfx;

namespace {

// A text exhibit holding `text` as a native .txt document, written by the package writer.
std::string TextPackage(const std::string& name, const std::string& text) {
    // The folder is named after the exhibit, and the text file must exist there before WritePEX
    // packs it.
    const auto folder = testsupport::makeTempDir("render-" + name);
    CPexAuxData record;
    record.m_strGUID = name;
    record.m_strName = name;
    record.m_bIsImage = false;
    CAddFilePEX native;
    native.m_strFileName = name + ".txt";
    native.m_strSource = (folder / (name + ".txt")).string();
    testsupport::writeFile(native.m_strSource, text);
    CWriterPEX writer;
    const std::string pex = (folder / (name + ".pex")).string();
    // A failed write is recorded but the path is still returned, so the test goes on and may fail
    // again at loading.
    EXPECT_TRUE(writer.WritePEX(pex.c_str(), &record, &native, nullptr, nullptr, nullptr));
    return pex;
}

class Closer : public CEventProducer {
public:
    const char* GetRegistryName() override { return "Closer"; }
    void Close(int category, int code, const std::string& path) {
        // The event lives on the stack, so it is valid only while Fire runs.
        CKvoEvent event(category, code);
        event.SetText(path.c_str());
        Fire(&event);
    }
};

int RedPixels(const gfx::Image& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const gfx::Color c = image.pixel(x, y);
            // Counts strongly red pixels only. White paper fails the green and blue limits and
            // black text fails the red one, so neither is counted.
            if (gfx::redOf(c) > 200 && gfx::greenOf(c) < 90 && gfx::blueOf(c) < 90) ++count;
        }
    return count;
}

class StellentCtlrTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ui::ensureApplication();
        // A fatal failure here keeps the test body from running without a window.
        ASSERT_TRUE(ctlr.Initialize());
    }
    bnd::CStellentCtlr ctlr;
    Closer closer;
};

}  // namespace

TEST_F(StellentCtlrTest, TheHiddenWindowIsMadeOnce) {
    EXPECT_TRUE(ctlr.GetWindow().isCreated());
    EXPECT_FALSE(ctlr.GetWindow().isVisible());
    EXPECT_EQ(ctlr.GetWindow().clientRect().width(), 640);
    EXPECT_EQ(ctlr.GetWindow().clientRect().height(), 480);
    EXPECT_EQ(ctlr.GetRegistryName(), std::string("CStellentCtlr"));
    // Only documents are served.
    EXPECT_FALSE(ctlr.SetCurrentDocument("anything", 2, false));
    EXPECT_TRUE(ctlr.GetCurrentFile().empty());
}

TEST_F(StellentCtlrTest, APathIsOpenedOnceAndAnotherClosesTheFirst) {
    const std::string first = TextPackage("first", "The first letter of the bundle.\n");
    const std::string second = TextPackage("second", "The second letter.\n");
    ctlr.LoadDocumentInWindow(first, false);
    // The pointer and the viewed file name are kept to show that loading the same path again does
    // not reopen it: a reload would have replaced the exhibit object.
    IPEXFile* exhibit = ctlr.GetExhibit();
    ASSERT_NE(exhibit, nullptr);
    const std::string viewed = ctlr.GetWindow().m_file;
    EXPECT_FALSE(viewed.empty());
    ctlr.LoadDocumentInWindow(first, false);
    EXPECT_EQ(ctlr.GetExhibit(), exhibit);
    EXPECT_EQ(ctlr.GetWindow().m_file, viewed);

    ctlr.LoadDocumentInWindow(second, false);
    EXPECT_EQ(ctlr.GetCurrentFile(), second);
    EXPECT_NE(ctlr.GetWindow().m_file, viewed);
    // The first ten characters show that the window holds the second document's text, not just
    // another file name.
    EXPECT_EQ(ctlr.GetWindow().GetText(0, 10), "The second");

    // A close event naming another file changes nothing; one naming the current file closes it.
    closer.Close(9000, 28, first);
    EXPECT_EQ(ctlr.GetCurrentFile(), second);
    // Sent in another category than the event before, so two of the subscribed categories are
    // exercised.
    closer.Close(9900, 28, second);
    EXPECT_TRUE(ctlr.GetCurrentFile().empty());
    EXPECT_EQ(ctlr.GetExhibit(), nullptr);
    EXPECT_TRUE(ctlr.GetWindow().m_file.empty());

    // Closing cleared the current path, so the first package is opened anew here.
    ctlr.LoadDocumentInWindow(first, false);
    ASSERT_NE(ctlr.GetExhibit(), nullptr);
    // 7800/22 is not subscribed to; handed to the controller it closes the file.
    CKvoEvent other(7800, 22);
    ctlr.OnEvent(&other);
    EXPECT_EQ(ctlr.GetExhibit(), nullptr);
    EXPECT_TRUE(ctlr.GetCurrentFile().empty());
}

TEST_F(StellentCtlrTest, RangesAreDrawnInTheirColourThenNoneWithoutRanges) {
    ctlr.LoadDocumentInWindow(TextPackage("colour", "Highlighted words stand out on the page.\n"), false);
    // The range 0 to 17 covers "Highlighted words", which is 11 + 1 + 5 characters. The low byte
    // of the attribute is red, so 0x0000FF must give red pixels.
    auto marked = ctlr.GetAnnotatedBitmap(0, 0x0000FF, {VT_RANGE{0, 17}}, 96);
    ASSERT_TRUE(marked);
    EXPECT_GT(RedPixels(*marked), 100);
    // The same page in the same window, now without ranges: a single red pixel would mean the
    // earlier highlight had survived.
    auto plain = ctlr.GetAnnotatedBitmap(0, 0x0000FF, {}, 96);
    ASSERT_TRUE(plain);
    EXPECT_EQ(RedPixels(*plain), 0);
}
