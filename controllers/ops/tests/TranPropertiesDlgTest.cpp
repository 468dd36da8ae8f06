/*
 * Checks what the transcript properties dialog shows for given transcript data, and how the
 * controller opens it. The PropertiesTest cases fill m_info and m_aux, and Run builds a new
 * read-only dialog from them, lets a callback read the controls and then cancels. The help case
 * drives its own dialog, since it needs a second handler for the signature dialog opened from
 * inside the first. The last case uses OpsTest instead and goes through the controller with a real
 * transcript file and bundle record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bundle/model/OleDateTime.h"
#include "controllers/core/TranscriptInfo.h"
#include "controllers/ops/TranPropertiesDlg.h"
#include "controllers/ops/tests/OpsFixture.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/DateEdit.h"
#include "platform/ui/window/InputDriver.h"
#include "shell/kit/frame/HelpFile.h"
#include "shell/kit/help/HtmlHelp.h"
#include "transcript/auxdata/TXAuxData.h"

namespace ui = plat::ui;
using Dlg = CTranPropertiesDlg;

namespace {

// The text of the selected entry, or an empty string when the list has no selection. An expected
// "" in the tables below therefore stands for nothing selected.
std::string selected(ui::Dialog& dialog, int id) {
    ui::ListControl list = dialog.item<ui::ListControl>(id);
    return list.curSel() < 0 ? std::string() : list.itemText(list.curSel());
}

class PropertiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        // The empty title makes the dialog compose one from the witness name and volume set here.
        // Tests change these fields before they call Run.
        m_info.m_strTitle = "";
        m_info.m_strVolume = "2";
        m_aux.m_strWitnessLast = "Smith";
        m_aux.m_strWitnessFirst = "John";
    }
    // Opens the dialog read-only and runs `look` while it is open.
    int Run(const std::function<void(Dlg&)>& look) {
        Dlg dialog(CContentId(CContentId::kindTranscript, "t-1"), m_info, m_aux, true, nullptr);
        ui::TestDriver driver;
        // The handler has to be queued before doModal, which does not return until the dialog has
        // ended. The value it returns ends the dialog.
        driver.onNextDialog([&](ui::Dialog&) {
            look(dialog);
            return ui::IDCANCEL;
        });
        const int result = dialog.doModal();
        m_boxes = driver.messageBoxes().size();
        return result;
    }

    CPubTranscriptInfo m_info;
    CTXAuxData m_aux;
    std::size_t m_boxes = 0;
};

}  // namespace

TEST_F(PropertiesTest, DateFromThePackedWordElseTheFullDateElseToday) {
    // Three sources in order of preference: the packed word, the full date, today.
    const OleDateTime now = OleDateTime::Now();
    struct Case {
        std::uint32_t packed;
        OleDateTime full;
        ui::DateEdit::Date expected;
    };
    // The packed word is year << 16 | month << 8 | day, so the first case reads as 2021-06-15 and
    // wins over the full date. 44000 splits into year 0, month 171 and day 224, which is no date,
    // so the full date 2019-01-02 is shown. The last case packs 30 February beside an invalid full
    // date, which leaves today.
    const Case cases[] = {
        {2021u << 16 | 6u << 8 | 15u, OleDateTime::FromFields(2019, 1, 2, 0, 0, 0), {2021, 6, 15}},
        {44000, OleDateTime::FromFields(2019, 1, 2, 0, 0, 0), {2019, 1, 2}},
        {2021u << 16 | 2u << 8 | 30u,
         OleDateTime(0.0, OleDateTime::invalid),
         {now.GetYear(), now.GetMonth(), now.GetDay()}},
    };
    for (const Case& c : cases) {
        m_info.m_dwDate = c.packed;
        m_info.m_fullDate = c.full;
        Run([&](Dlg& d) {
            EXPECT_EQ(d.item<ui::DateEdit>(Dlg::kDate).date(), c.expected) << c.packed;
            // The first separator must start at index 3, so exactly three characters stand before
            // it in the shown text.
            EXPECT_EQ(d.item<ui::DateEdit>(Dlg::kDate).shownText().find(" / "), 3u)
                << d.item<ui::DateEdit>(Dlg::kDate).shownText();
        });
    }
}

TEST_F(PropertiesTest, PartyTypeAndStatusSelections) {
    struct Case {
        std::string party;
        int type;
        bool draft;
        const char *shownParty, *shownType, *shownStatus;
    };
    // The stored party word is not the shown one: "DEFENSE" selects Defendant, while a stored
    // "Defendant" matches nothing and leaves the list unselected. A type outside the known
    // numbers, here 9, falls back to Fact Witness, the same entry as type 0.
    const Case cases[] = {
        {"DEFENSE", 3, false, "Defendant", "Expert", "Final"},
        {"plaintiff", 0, true, "Plaintiff", "Fact Witness", "Draft"},
        {"Defendant", 2, false, "", "Court Transcript", "Final"},
        {"", 4, false, "", "Other", "Final"},
        {"", 9, false, "", "Fact Witness", "Final"},
    };
    for (const Case& c : cases) {
        m_info.m_strParty = c.party;
        m_info.m_nType = c.type;
        m_info.m_bDraft = c.draft;
        Run([&](Dlg& d) {
            EXPECT_EQ(selected(d, Dlg::kParty), c.shownParty) << c.party;
            EXPECT_EQ(selected(d, Dlg::kType), c.shownType) << c.type;
            EXPECT_EQ(selected(d, Dlg::kStatus), c.shownStatus);
        });
    }
}

TEST_F(PropertiesTest, SignedAndUnsignedLabelsWithTheSignatureButton) {
    m_aux.m_nSignatureCount = 1;
    m_aux.m_signatures[0].m_strSignedBy = "Ottilie Farrand";
    // The field takes the raw date value, not an OleDateTime. The time of 16:30 is there to show
    // that the label prints the date alone.
    m_aux.m_signatures[0].m_dtNotarized = OleDateTime::FromFields(2024, 3, 5, 16, 30, 0).GetValue();
    m_info.m_bSigned = true;
    Run([](Dlg& d) {
        EXPECT_EQ(d.itemText(Dlg::kSignedLabel), "This Scrivex is electronically signed.");
        EXPECT_EQ(d.itemText(Dlg::kSignedBy), "Ottilie Farrand on Mar 05, 2024");
        EXPECT_TRUE(d.control(Dlg::kSignature).isEnabled());
    });
    // The signature stays in m_aux, so this run shows that the flag alone decides: the name
    // disappears and the button is disabled although a signature is stored.
    m_info.m_bSigned = false;
    Run([](Dlg& d) {
        EXPECT_EQ(d.itemText(Dlg::kSignedLabel), "This transcript is not electronically signed.");
        EXPECT_EQ(d.itemText(Dlg::kSignedBy), "");
        EXPECT_FALSE(d.control(Dlg::kSignature).isEnabled());
    });
}

TEST_F(PropertiesTest, AutomaticTitleUnlessAnotherWasEntered) {
    struct Case {
        std::string stored;
        int type;
        std::string shown;
    };
    // Type 1 composes last name, first name and volume, while type 2 leaves out the first name. A
    // stored title that differs from the composed one is shown as it stands.
    const Case cases[] = {
        {"", 1, "Smith, John - Vol. 2"},
        {"Smith, John - Vol. 2", 1, "Smith, John - Vol. 2"},
        {"Day one of the trial", 1, "Day one of the trial"},
        {"", 2, "Smith - Vol. 2"},
    };
    for (const Case& c : cases) {
        m_info.m_strTitle = c.stored;
        m_info.m_nType = c.type;
        Run([&](Dlg& d) { EXPECT_EQ(d.itemText(Dlg::kTitle), c.shown) << c.stored; });
    }
    // An empty volume drops the whole " - Vol. " part, but an empty last name keeps the comma,
    // which gives ", John".
    m_info.m_strTitle = "";
    m_info.m_nType = 1;
    m_info.m_strVolume = "";
    m_aux.m_strWitnessLast = "";
    Run([](Dlg& d) { EXPECT_EQ(d.itemText(Dlg::kTitle), ", John"); });
}

TEST_F(PropertiesTest, ReadOnlyLookWithCloseSignatureAndHelp) {
    m_info.m_bSigned = true;
    m_info.m_strComment = "Taken by video link.";
    const std::string help = (testsupport::makeTempDir("help") / "Folvia.html").string();
    testsupport::writeFile(help, "<html></html>");
    SetHelpFilePath(help);
    std::vector<std::string> opened;
    // Takes the place of the desktop's opener, so that help requests are collected as URLs and no
    // browser starts.
    SetDesktopOpener([&](const std::string& url) {
        opened.push_back(url);
        return 0ul;
    });
    Dlg dialog(CContentId(CContentId::kindTranscript, "t-1"), m_info, m_aux, true, nullptr);
    ui::TestDriver driver;
    std::string signatureCaption;
    // Handlers serve dialogs in the order they are queued. This one serves the properties dialog,
    // and the next one serves the signature dialog that the click below opens while this one is
    // still running.
    driver.onNextDialog([&](ui::Dialog&) {
        EXPECT_EQ(dialog.text(), "Transcript Properties (Read-Only)");
        EXPECT_FALSE(dialog.control(ui::IDOK).isVisible());
        EXPECT_FALSE(dialog.control(ui::IDCANCEL).isVisible());
        EXPECT_TRUE(dialog.control(Dlg::kClose).isVisible());
        EXPECT_TRUE(dialog.control(Dlg::kClose).isEnabled());
        for (int id : {Dlg::kType, Dlg::kLastName, Dlg::kTitle, Dlg::kComment, Dlg::kDate, Dlg::kParty})
            EXPECT_FALSE(dialog.control(id).isEnabled()) << id;
        EXPECT_EQ(dialog.itemText(Dlg::kComment), "Taken by video link.");
        ui::InputDriver input;
        // Two routes to the same help topic: the F1 key and the command of the caption's help
        // button. Each must add one URL to the list.
        input.keyDown(dialog, ui::vk::kF1);
        dialog.routeCommand(Dlg::kSysContextHelp);
        // This click returns once the second handler has closed the signature dialog, and only
        // then is Close pressed.
        dialog.control(Dlg::kSignature).click();
        dialog.control(Dlg::kClose).click();
        // Hands back the result that the Close button has set, so the IDCANCEL expected from
        // doModal comes from the button and not from a value chosen here.
        return dialog.result();
    });
    driver.onNextDialog([&](ui::Dialog& d) {
        signatureCaption = d.text();
        return ui::IDOK;
    });
    EXPECT_EQ(dialog.doModal(), ui::IDCANCEL);
    EXPECT_EQ(signatureCaption, "Scrivex Signature");
    // The help key and the caption's help button.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0].find("cshid=103"), std::string::npos) << opened[0];
    EXPECT_EQ(opened[1], opened[0]);
    // The opener holds a reference to the local list, so it must not stay installed after this
    // test.
    SetDesktopOpener({});
}

// Read-only, every field still reads: its text is drawn dark, as a read-only field's, not in the
// faint grey of a control that is merely unavailable.
TEST_F(PropertiesTest, ReadOnlyFieldsAreReadable) {
    // A field without text would have no dark pixels to count. These three are filled here, while
    // the names and the volume come from SetUp.
    m_info.m_strTitle = "Deposition of John Smith";
    m_info.m_strComment = "Taken by video link.";
    m_info.m_strTakingAttorney = "Cormac Abernathy";
    Run([](Dlg& dialog) {
        // One picture of the whole dialog, in which the controls' rectangles are used directly as
        // pixel positions.
        const plat::gfx::Image shown = dialog.grab();
        for (const int id : {Dlg::kType, Dlg::kStatus, Dlg::kLastName, Dlg::kFirstName, Dlg::kVolume,
                             Dlg::kDate, Dlg::kTitle, Dlg::kAttorney, Dlg::kComment}) {
            // The text, left of a drop-down's arrow.
            const plat::gfx::Rect r = dialog.control(id).rect();
            int dark = 0;
            for (int y = r.top; y < r.bottom; ++y) {
                for (int x = r.left; x < r.right - 20; ++x) {
                    const plat::gfx::Color c = shown.pixel(x, y);
                    // A pixel counts as dark when its brightest channel is below 100: a grey of 90
                    // counts, one of 160 does not.
                    dark +=
                        std::max({plat::gfx::redOf(c), plat::gfx::greenOf(c), plat::gfx::blueOf(c)}) < 100;
                }
            }
            EXPECT_GT(dark, 10) << "field " << id << " is faint";
        }
    });
}

TEST_F(OpsTest, PropertiesCommandReadsTheTranscriptAndTheBundleRecord) {
    // The title is given to the bundle record and the witness name comes from the sample file, so
    // the two checks below cover both sources.
    const CContentId id = AddTranscript("t-1", "Deposition of the witness", 1);
    ui::TestDriver driver;
    std::string title, last;
    driver.onNextDialog([&](ui::Dialog& d) {
        title = d.itemText(Dlg::kTitle);
        last = d.itemText(Dlg::kLastName);
        return ui::IDCANCEL;
    });
    // Cancelling the dialog makes the command return false, the same answer as when no dialog
    // could be shown.
    EXPECT_FALSE(m_ops->TranscriptProperties(id, nullptr));
    EXPECT_EQ(title, "Deposition of the witness");
    EXPECT_FALSE(last.empty());
    // The command must close the session it read the file through, since an open one would keep
    // the file held.
    EXPECT_EQ(RqxGetTranscriptManager()->GetSessionCount(), 0u);
    EXPECT_EQ(driver.dialogCaptions().size(), 1u);

    // Not in the bundle, or a file that does not open: nothing is shown.
    EXPECT_FALSE(m_ops->TranscriptProperties(CContentId(CContentId::kindTranscript, "t-none"), nullptr));
    testsupport::writeFile(PathOf(id), "not a transcript");
    EXPECT_FALSE(m_ops->TranscriptProperties(id, nullptr));
    // Still the one caption from the first call, so neither failing call opened a dialog.
    EXPECT_EQ(driver.dialogCaptions().size(), 1u);
}
