/*
 * Checks that the page dialog hands the right RTF text to the reader, shows the right title and
 * fills its window. The RTF reader is a process-wide hook, so RecordingReader installs itself
 * there and collects the texts that would have been rendered. It has to be alive before a dialog
 * opens and until that dialog closes. run opens a dialog, measures it before and after a resize
 * and returns the findings, and the last test goes through the controller instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "controllers/ops/TxCoverPageDlg.h"
#include "controllers/ops/TxOpsUI.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/window/WindowIcon.h"
#include "transcript/auxdata/TXAuxData.h"

namespace ui = plat::ui;

namespace {

// Stands in for the program's RTF reader: keeps what it was given.
class RecordingReader {
public:
    RecordingReader() {
        // The hook captures this object's address, so the reader must stay where it was built. The
        // text is copied, because a string_view does not own its characters.
        ui::setRtfReader([this](std::string_view rtf, ui::RtfTarget&) {
            texts.emplace_back(rtf);
            return true;
        });
    }
    // Removes the hook before the list it writes to goes away.
    ~RecordingReader() { ui::setRtfReader(nullptr); }
    std::vector<std::string> texts;
};

// The rectangles share the client area's coordinates, so a text box that fills the window compares
// equal to the client rectangle.
struct Shown {
    std::string title;
    bool iconless = false;
    plat::gfx::Rect client, text, textAfterResize, clientAfterResize;
};

// Runs the dialog and resizes it while it is open.
Shown run(CTxCoverPageDlg& dialog) {
    ui::TestDriver driver;
    Shown shown;
    driver.onNextDialog([&](ui::Dialog&) {
        shown.title = dialog.text();
        shown.iconless = ui::windowIcon(dialog).isNull();
        shown.client = dialog.clientRect();
        shown.text = dialog.control(CTxCoverPageDlg::kText).rect();
        const plat::gfx::Rect frame = dialog.windowRect();
        // The top left corner stays put while the window grows by 80 across and 50 down. The
        // rectangles are read straight afterwards, so the new layout must be in place when
        // moveWindow returns.
        dialog.moveWindow({frame.left, frame.top, frame.right + 80, frame.bottom + 50});
        shown.clientAfterResize = dialog.clientRect();
        shown.textAfterResize = dialog.control(CTxCoverPageDlg::kText).rect();
        return ui::IDOK;
    });
    dialog.doModal();
    return shown;
}

}  // namespace

TEST(TxCoverPageDlg, EachKindShowsItsTitleAndItsOwnTextWithoutAnIcon) {
    ui::ensureApplication();
    // Without a program icon the check for an iconless window would hold for any dialog. With one
    // set, it shows that this dialog does not take it over.
    plat::gfx::Image programIcon(16, 16);
    programIcon.fill(plat::gfx::rgb(0, 90, 0));
    ui::setProgramIcon(programIcon);
    CTXAuxData aux;
    aux.m_coverPageRTF.Set("{\\rtf1 cover}");
    aux.m_witnessCertificateRTF.Set("{\\rtf1 certificate}");
    struct Case {
        int kind;
        const char* title;
        const char* text;
    };
    // This transcript has no errata sheet: an empty page under its title.
    const Case cases[] = {{0, "Transcript Cover Page", "{\\rtf1 cover}"},
                          {1, "Transcript Errata Sheet", ""},
                          {2, "Transcript Witness Certificate", "{\\rtf1 certificate}"}};
    for (const Case& c : cases) {
        // A new reader for each case, so that its list holds the texts of one dialog.
        RecordingReader reader;
        CTxCoverPageDlg dialog(aux, c.kind, nullptr);
        const Shown shown = run(dialog);
        EXPECT_EQ(shown.title, c.title);
        EXPECT_TRUE(shown.iconless);
        // Exactly one call, although the window was resized, and an empty page is handed over too.
        // The assertion also guards the index below.
        ASSERT_EQ(reader.texts.size(), 1u) << c.kind;
        EXPECT_EQ(reader.texts[0], c.text);
    }
    ui::setProgramIcon({});
}

TEST(TxCoverPageDlg, LongPageArrivesWholeWithItsFieldsFilledAndTheTextFollowsTheWindow) {
    ui::ensureApplication();
    CTXAuxData aux;
    aux.m_strCaseName = "Vesey v. Coldmere";
    std::string rtf = "{\\rtf1 <CASENAME> ";
    // Adds paragraphs until the text has at least 12288 characters, three times 4096, so a page
    // cut off or repeated at a 4096 block would not match.
    for (int i = 0; rtf.size() < 3 * 4096; ++i) rtf += "paragraph " + std::to_string(i) + "\\par ";
    rtf += "end}";
    aux.m_coverPageRTF.Set(rtf);

    RecordingReader reader;
    CTxCoverPageDlg dialog(aux, 0, nullptr);
    const Shown shown = run(dialog);
    ASSERT_EQ(reader.texts.size(), 1u);
    std::string expected = rtf;
    // 10 is the length of "<CASENAME>". The rest of the text, down to the closing "end}", must
    // arrive unchanged.
    expected.replace(expected.find("<CASENAME>"), 10, "Vesey v. Coldmere");
    EXPECT_EQ(reader.texts[0], expected);

    EXPECT_EQ(shown.text, shown.client);
    // Makes sure the window really grew, as the next comparison would otherwise prove nothing
    // about following it.
    EXPECT_GT(shown.clientAfterResize.width(), shown.client.width());
    EXPECT_EQ(shown.textAfterResize, shown.clientAfterResize);
}

TEST(TxCoverPageDlg, ControllerShowsThePagesOverTheMainWindow) {
    ui::ensureApplication();
    CTXAuxData aux;
    aux.m_errataSheetRTF.Set("{\\rtf1 errata}");
    RecordingReader reader;
    cui::CTxOpsUI ops;
    ui::TestDriver driver;
    std::vector<std::string> titles;
    // The handlers are queued up front, one for each of the three calls below, because each call
    // blocks until its dialog is closed.
    for (int i = 0; i < 3; ++i)
        driver.onNextDialog([&](ui::Dialog& d) {
            titles.push_back(d.text());
            return ui::IDOK;
        });
    EXPECT_TRUE(ops.ShowCoverPage(aux));
    EXPECT_TRUE(ops.ShowErrataSheet(aux));
    EXPECT_TRUE(ops.ShowWitnessCertificate(aux));
    EXPECT_EQ(titles, (std::vector<std::string>{"Transcript Cover Page", "Transcript Errata Sheet",
                                                "Transcript Witness Certificate"}));
    // Cover page and certificate were never set, yet each still reaches the reader, which puts the
    // errata text at index 1.
    ASSERT_EQ(reader.texts.size(), 3u);
    EXPECT_EQ(reader.texts[1], "{\\rtf1 errata}");
}
