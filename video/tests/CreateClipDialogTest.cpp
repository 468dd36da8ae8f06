/*
 * Runs the clip description dialog modally and works it from a handler set beforehand, which plays
 * the user: it reads the fields, types a text and sends OK or Cancel. After the dialog closes, the
 * tests check its return value and the description it kept. One test covers the title, the
 * selection and Cancel; the other covers which characters are accepted and the message for those
 * that are not.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <string>
#include <vector>

#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WindowImpl.h"
#include "video/mediaclips/CreateClipDialog.h"

namespace {

TEST(CreateClipDialogTest, TitleNamesTheRangeAndTheWholeDescriptionIsSelected) {
    plat::ui::ensureApplication();
    struct Case {
        CTranscriptRange range;
        bool create;
        const char* title;
    } cases[] = {
        {CTranscriptRange(CTranscriptPoint(12, 3, 0), CTranscriptPoint(14, 25, 0)), true,
         "Create Video Clip: 12:3 - 14:25"},
        {CTranscriptRange(), false, "Edit Video Clip: [Multiple Clips]"},
    };
    // The two rows differ in both inputs: the flag picks "Create" or "Edit", and the range gives
    // either "page:line" for both ends or, when default-constructed, "[Multiple Clips]".
    for (const Case& c : cases) {
        CCreateClipDialog dialog(nullptr);
        dialog.SetClip(c.range, "New video clip", c.create);
        plat::ui::TestDriver driver;
        // Has to be set before doModal, which does not return until the dialog is closed.
        driver.onNextDialog([&](plat::ui::Dialog& shown) {
            EXPECT_EQ(shown.text(), c.title);
            EXPECT_EQ(shown.itemText(CCreateClipDialog::IDC_DESCRIPTION), "New video clip");
            // "New video clip" has 14 characters, so a selection from 0 to 14 is all of it, and
            // typing replaces it.
            EXPECT_EQ(shown.item<plat::ui::Edit>(CCreateClipDialog::IDC_DESCRIPTION).getSel(),
                      (std::pair<int, int>{0, 14}));
            shown.setItemText(CCreateClipDialog::IDC_DESCRIPTION, "Witness on the tape");
            shown.routeCommand(plat::ui::IDOK);
            return plat::ui::IDOK;
        });
        EXPECT_EQ(dialog.doModal(), plat::ui::IDOK);
        EXPECT_EQ(dialog.GetDescription(), "Witness on the tape");
    }

    // Cancel keeps the description given.
    CCreateClipDialog dialog(nullptr);
    dialog.SetClip(CTranscriptRange(), "old", false);
    plat::ui::TestDriver driver;
    driver.onNextDialog([](plat::ui::Dialog& shown) {
        shown.setItemText(CCreateClipDialog::IDC_DESCRIPTION, "changed");
        shown.routeCommand(plat::ui::IDCANCEL);
        return plat::ui::IDCANCEL;
    });
    EXPECT_EQ(dialog.doModal(), plat::ui::IDCANCEL);
    EXPECT_EQ(dialog.GetDescription(), "old");
}

// The description typed is the description kept: accented letters and curly quotes are; one
// with Greek or CJK letters, which clip records and slides would get as '?', is refused with a
// message naming them, and the dialog stays open on it.
TEST(CreateClipDialogTest, ADescriptionIsKeptAsTypedOrRefusedNamingWhatCannotBeKept) {
    plat::ui::ensureApplication();
    struct Boxes : plat::msgbox::Sink {
        int show(const std::string& text, const std::string&, unsigned) override {
            texts.push_back(text);
            return plat::msgbox::IDOK;
        }
        std::vector<std::string> texts;
    } boxes;
    // The sink points to a local object, so the previous one is put back at the end, before that
    // object goes out of scope.
    plat::msgbox::Sink* previous = plat::msgbox::setSink(&boxes);
    CCreateClipDialog dialog(nullptr);
    dialog.SetClip(CTranscriptRange(CTranscriptPoint(2, 3, 0), CTranscriptPoint(2, 13, 0)), "New video clip",
                   true);
    plat::ui::TestDriver driver;
    driver.onNextDialog([&](plat::ui::Dialog& shown) {
        // The text is set on the Qt widget itself, as a QString, so the Greek and CJK letters
        // reach the field unconverted.
        auto* edit = plat::ui::widgetOf(&shown)->findChild<QLineEdit*>("id33041");
        EXPECT_NE(edit, nullptr);
        // A failed EXPECT does not stop the handler, and ASSERT cannot be used in a function that
        // returns a value, so the null case leaves by Cancel.
        if (edit == nullptr) return plat::ui::IDCANCEL;
        for (const char* refused : {"\xCE\x9C\xCE\xAC\xCF\x81\xCF\x84\xCF\x85\xCF\x82 Vesey",  // Greek
                                    "\xE8\xAD\x89\xE4\xBA\xBA"}) {                             // CJK
            edit->setText(QString::fromUtf8(refused));
            shown.routeCommand(plat::ui::IDOK);
            // A refused OK must leave the dialog open; that is also what lets this one handler try
            // the next text.
            EXPECT_FALSE(shown.isEnded()) << refused;
        }
        edit->setText(QString::fromUtf8("T\xC3\xA9moin \xE2\x80\x9CVesey\xE2\x80\x9D \xE2\x80\x93 bay four"));
        shown.routeCommand(plat::ui::IDOK);
        return plat::ui::IDOK;
    });
    EXPECT_EQ(dialog.doModal(), plat::ui::IDOK);
    // The accepted text comes back in Windows-1252, one byte for each character: é is 0xE9, the
    // quotes 0x93 and 0x94, the dash 0x96.
    EXPECT_EQ(dialog.GetDescription(), "T\xE9moin \x93Vesey\x94 \x96 bay four");
    // One message for each refused text and none for the accepted one. The code points follow the
    // order of the text, and the Latin letters of "Vesey" are not listed.
    EXPECT_EQ(
        boxes.texts,
        (std::vector<std::string>{
            "The description holds characters that cannot be kept: U+039C, U+03AC, U+03C1, U+03C4, U+03C5, "
            "U+03C2.\nUse other characters.",
            "The description holds characters that cannot be kept: U+8B49, U+4EBA.\nUse other characters."}));
    plat::msgbox::setSink(previous);
}

}  // namespace
