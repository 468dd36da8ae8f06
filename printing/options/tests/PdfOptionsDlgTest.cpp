/*
 * Drives the PDF options page inside a real property sheet and compares its controls, its members
 * and the options stored in the registry. A test usually seeds the registry, runs the sheet with a
 * callback that acts as the user, calls Store itself and reads the options again through a fresh
 * object. The registry section and the options controller are shared by all tests, so SetUp
 * deletes the one and TearDown destroys the other. A recording consumer shows whether storing
 * announced a change.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controllers/core/OptionsController.h"
#include "foundation/events/EventConsumer.h"
#include "platform/reg/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/sheet/SheetTestDriver.h"
#include "printing/options/PdfOptionsDlg.h"

namespace ui = plat::ui;

namespace {

const std::string kSection = std::string(kScrivexBundleViewerSettingsKey) + "\\Settings\\PdfExport";

// Collects the kind of each options event while it lives, so it must be created before the action
// under test. Events of another class are skipped by the cast.
class RecordingConsumer : public CEventConsumer {
public:
    RecordingConsumer() { Subscribe(COptionsControllerEvent::kCategory, COptionsControllerEvent::kCode); }
    const char* GetRegistryName() override { return "RecordingConsumer"; }
    void OnEvent(CKvoEvent* event) override {
        if (auto* options = dynamic_cast<COptionsControllerEvent*>(event)) kinds.push_back(options->m_nKind);
    }
    std::vector<int> kinds;
};

// The stored options of the viewer, as a fresh object reads them.
pub4compat::CPdfExportOptions Reread() {
    pub4compat::CPdfExportOptions options(nullptr, true);
    options.Load();
    return options;
}

// Uses one value as the sign that options were saved. The null buffer asks only for type and size,
// so nothing is read; a section that cannot be opened counts as empty.
bool SectionHasValues() {
    plat::reg::Key key;
    plat::reg::Key::root(plat::reg::Hive::CurrentUser).open(kSection, plat::reg::kRead, key);
    if (!key.isOpen()) return false;
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    return key.queryValue("PdfImageResolution", &type, nullptr, &size) == plat::reg::kSuccess;
}

class PdfOptionsDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        // Settings left by an earlier test would otherwise take the place of the defaults.
        plat::reg::Key::root(plat::reg::Hive::CurrentUser).deleteSubKey(kSection);
        ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, plat::gfx::Rect{0, 0, 300, 200}, "Host"));
    }
    void TearDown() override { RqxDestroyOptionsController(); }

    // Stores the given options as the viewer's before the page reads them.
    static void Seed(const std::function<void(pub4compat::CPdfExportOptions&)>& change) {
        pub4compat::CPdfExportOptions options(nullptr, true);
        change(options);
        // Store writes one resolution to both fields. Seeding them equal keeps a difference
        // between the two from counting as a change.
        options.m_nOutputResolution = options.m_nImageResolution;
        options.Save();
    }
    // Runs a sheet holding the page; the action drives it. The sheet's answer.
    int RunSheet(CPdfOptionsDlg& page, const std::function<void(ui::SheetDriver&)>& act) {
        // The callback has to end the sheet, normally by pressing a button, and that button gives
        // the result. The message boxes are those of the latest run only.
        ui::TestDriver driver;
        driver.onNextDialog([&](ui::Dialog& d) {
            ui::SheetDriver sheet(static_cast<ui::PropertySheet&>(d));
            act(sheet);
            return -1;
        });
        ui::PropertySheet sheet("Options", &host);
        sheet.addPage(&page);
        const int result = sheet.doModal();
        boxes = driver.messageBoxes();
        return result;
    }
    // Picks an entry of a list as the user would.
    static void Pick(CPdfOptionsDlg& page, int id, int index) {
        // The selection is set first and the notification sent by hand, because the page's
        // handlers read the selection when it arrives.
        page.item<ui::ListControl>(id).setCurSel(index);
        page.routeCommand(id, ui::notify::kSelChange);
    }
    static std::vector<std::string> Entries(ui::Control list) {
        std::vector<std::string> entries;
        const ui::ListControl l(list);
        for (int i = 0; i < l.count(); ++i) entries.push_back(l.itemText(i));
        return entries;
    }
    // Clears the box first, so that the typed characters replace the old value instead of joining
    // it.
    static void Type(ui::Control box, const std::string& text) {
        box.setText("");
        box.typeText(text);
    }

    ui::Window host;
    std::vector<ui::MessageBoxRequest> boxes;
};

}  // namespace

TEST_F(PdfOptionsDlgTest, TiffTurnsGreyscaleToMonochromeAndOffersTheCompressions) {
    Seed([](pub4compat::CPdfExportOptions& o) {
        o.m_nMethod = 1;
        o.m_nImageType = 0;
        o.m_nColorFormat = 1;
    });
    RecordingConsumer consumer;
    CPdfOptionsDlg page(1);
    RunSheet(page, [&](ui::SheetDriver& sheet) {
        // The numbers repeat the control ids private to the page's source: 1045 image type, 1046
        // colour, 1047 resolution, 1050 image format, 1051 its label, 1052 quality and 1053 raw
        // extraction. A change there must be made here too.
        EXPECT_EQ(Entries(sheet.activeControl(1045)), (std::vector<std::string>{"JPEG", "TIFF"}));
        EXPECT_EQ(Entries(sheet.activeControl(1046)), (std::vector<std::string>{"Color", "Grayscale"}));
        EXPECT_EQ(ui::ListControl(sheet.activeControl(1046)).curSel(), 1);
        EXPECT_EQ(sheet.activeControl(1051).text(), "Image quality:");
        EXPECT_TRUE(sheet.activeControl(1052).isVisible());
        EXPECT_FALSE(sheet.activeControl(1050).isVisible());

        Pick(page, 1045, 1);  // TIFF
        EXPECT_EQ(Entries(sheet.activeControl(1046)), (std::vector<std::string>{"Color", "Monochrome"}));
        // The position is still 1, but it now means monochrome, stored as 2, where it meant
        // greyscale, stored as 1.
        EXPECT_EQ(ui::ListControl(sheet.activeControl(1046)).curSel(), 1);
        EXPECT_EQ(Entries(sheet.activeControl(1050)),
                  (std::vector<std::string>{"CCITT Group 4 fax", "LZW compression", "PackBits compression"}));
        EXPECT_EQ(sheet.activeControl(1051).text(), "Image format:");
        EXPECT_TRUE(sheet.activeControl(1050).isVisible());
        EXPECT_FALSE(sheet.activeControl(1052).isVisible());
        Pick(page, 1050, 2);  // PackBits

        Pick(page, 1046, 0);  // colour: one fixed format, and the format index goes back to 0
        EXPECT_EQ(Entries(sheet.activeControl(1050)), std::vector<std::string>{"24 bit RGB"});
        Pick(page, 1046, 1);
        Pick(page, 1050, 1);  // LZW
        Pick(page, 1045, 0);  // back to JPEG: monochrome becomes greyscale
        EXPECT_EQ(page.GetColorFormat(), 1);
        Pick(page, 1045, 1);
        EXPECT_EQ(page.GetColorFormat(), 2);
        // JPEG does not touch the format index, so the LZW choice, index 1, is still there after
        // the change to JPEG and back.
        EXPECT_EQ(ui::ListControl(sheet.activeControl(1050)).curSel(), 1);
        sheet.press(ui::IDOK);
    });
    // The sheet in this test only collects the values; nothing is saved until this call.
    page.Store();
    const pub4compat::CPdfExportOptions stored = Reread();
    EXPECT_EQ(stored.m_nImageType, 1);
    EXPECT_EQ(stored.m_nColorFormat, 2);
    EXPECT_EQ(stored.m_nImageFormat, 1);
    EXPECT_EQ(stored.m_nMethod, 1);
    // All the picks made in the sheet together give a single event, sent when the options are
    // stored.
    EXPECT_EQ(consumer.kinds, std::vector<int>{kOptionsKindPdfExport});
}

TEST_F(PdfOptionsDlgTest, UnlistedResolutionsAreInsertedInOrder) {
    // Covers a value between two entries, a listed one that adds nothing, one below the first and
    // one above the last. For 40 no entry is passed and it lands at 0; 1200 passes all four and
    // lands at 4.
    const struct {
        int stored;
        std::vector<std::string> entries;
        int selected;
    } cases[] = {
        {200, {"72", "96", "150", "200", "300"}, 3},
        {150, {"72", "96", "150", "300"}, 2},
        {40, {"40", "72", "96", "150", "300"}, 0},
        {1200, {"72", "96", "150", "300", "1200"}, 4},
    };
    for (const auto& c : cases) {
        const int resolution = c.stored;
        Seed([resolution](pub4compat::CPdfExportOptions& o) {
            o.m_nMethod = 1;
            o.m_nImageResolution = resolution;
        });
        CPdfOptionsDlg page(1);
        RunSheet(page, [&](ui::SheetDriver& sheet) {
            EXPECT_EQ(Entries(sheet.activeControl(1047)), c.entries) << c.stored;
            EXPECT_EQ(ui::ListControl(sheet.activeControl(1047)).curSel(), c.selected) << c.stored;
            EXPECT_EQ(sheet.activeControl(1047).text(), std::to_string(c.stored));
            sheet.press(ui::IDCANCEL);
        });
        // The controller must go before the next case, so that the next page reads the newly
        // seeded resolution and not the options already loaded.
        RqxDestroyOptionsController();
    }
}

TEST_F(PdfOptionsDlgTest, RawExtractionSkipsTheChecksAndDisablesTheImageControls) {
    Seed([](pub4compat::CPdfExportOptions& o) { o.m_nMethod = 1; });
    CPdfOptionsDlg page(1);
    const int result = RunSheet(page, [&](ui::SheetDriver& sheet) {
        const int imageControls[] = {1045, 1046, 1047, 1050, 1052};
        for (int id : imageControls) EXPECT_TRUE(sheet.activeControl(id).isEnabled()) << id;
        sheet.activeControl(1053).click();
        for (int id : imageControls) EXPECT_FALSE(sheet.activeControl(id).isEnabled()) << id;
        // 20 lies below the minimum of 36 and would be refused when printing. With raw extraction
        // OK is accepted without a message, and Store still saves the 20.
        sheet.activeControl(1047).setText("20");
        sheet.press(ui::IDOK);
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_TRUE(boxes.empty());
    page.Store();
    const pub4compat::CPdfExportOptions stored = Reread();
    EXPECT_EQ(stored.m_nMethod, 0);
    EXPECT_TRUE(stored.m_bMethodFlag);
    EXPECT_EQ(stored.m_nImageResolution, 20);
}

TEST_F(PdfOptionsDlgTest, OutOfRangeValuesKeepThePageOrAreMended) {
    Seed([](pub4compat::CPdfExportOptions& o) { o.m_nMethod = 1; });
    {
        // JPEG with quality 150: the message, and the page stays until the quality is mended.
        CPdfOptionsDlg page(1);
        const int result = RunSheet(page, [&](ui::SheetDriver& sheet) {
            // 150 is above the limit of 100, so the first OK leaves the sheet open. The second,
            // with 50, closes it, which is why just one message is expected.
            Type(sheet.activeControl(1052), "150");
            sheet.press(ui::IDOK);
            EXPECT_FALSE(page.IsValid());
            Type(sheet.activeControl(1052), "50");
            sheet.press(ui::IDOK);
        });
        EXPECT_EQ(result, ui::IDOK);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Please enter an Image quality value between 0 and 100.");
        EXPECT_EQ(boxes[0].icon(), plat::msgbox::MB_ICONINFORMATION);
        EXPECT_EQ(page.GetQuality(), 50);
    }
    {
        // A bad resolution with a bad quality shows only the resolution's message.
        CPdfOptionsDlg page(1);
        RunSheet(page, [&](ui::SheetDriver& sheet) {
            // One above the maximum of 1500. Validate returns after this first error and never
            // reaches the quality.
            sheet.activeControl(1047).setText("1501");
            Type(sheet.activeControl(1052), "150");
            sheet.press(ui::IDOK);
            EXPECT_FALSE(page.IsValid());
            sheet.press(ui::IDCANCEL);
        });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Please enter an Image resolution value between 36 and 1500.");
    }
    {
        // TIFF takes 75 without a word.
        CPdfOptionsDlg page(1);
        const int result = RunSheet(page, [&](ui::SheetDriver& sheet) {
            Pick(page, 1045, 1);
            // The quality box is hidden with TIFF, so its text is set directly instead of typed.
            sheet.activeControl(1052).setText("150");
            sheet.press(ui::IDOK);
        });
        EXPECT_EQ(result, ui::IDOK);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(page.GetQuality(), 75);
    }
}

TEST_F(PdfOptionsDlgTest, UnchangedOrUnseenPageWritesNothing) {
    RecordingConsumer consumer;
    {
        CPdfOptionsDlg page(1);
        // The loaded numbers go into the controls and come back from the typed texts; they must
        // arrive unchanged, or Store would save them as a change.
        EXPECT_EQ(RunSheet(page, [](ui::SheetDriver& sheet) { sheet.press(ui::IDOK); }), ui::IDOK);
        page.Store();
    }
    {
        CPdfOptionsDlg never(1);  // never shown: stores what it would have loaded
        never.Store();
    }
    EXPECT_TRUE(consumer.kinds.empty());
    // Looks at the registry itself, since a quiet consumer alone would not show that nothing was
    // written.
    EXPECT_FALSE(SectionHasValues());
}
