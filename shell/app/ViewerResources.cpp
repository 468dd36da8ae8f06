/*
 * Builds the viewer's static user interface data in code: the menu tree, the accelerators, the
 * command strings, the bundle tool bar and the pictures of the consent and about dialogs. The menu
 * is kept as one flat table of rows, which is handed out as it is to other code and also turned
 * into nested menus by a recursive walk. A single registration call puts everything into the
 * resource store under its ids, where the windows can load it. The pictures go in as pairs of
 * image and mask, and a separate helper loads such a pair and joins it again. Registration has to
 * come before that helper finds anything.
 */
#include "shell/app/ViewerResources.h"

#include <vector>

#include "platform/gfx/DC.h"
#include "shell/app/AppResources.h"
#include "shell/kit/frame/ShellIds.h"

namespace gfx = plat::gfx;
namespace res = plat::ui::res;
using Owner = ViewerCommandOwner;
using Row = SViewerMenuRow;

namespace {

// Opens a submenu. The rows after it belong to it until the matching end row, so a popup without
// one would swallow the rows that follow. It carries id 0 and no owner because a popup is no
// command.
constexpr Row popup(const char* text) {
    return Row{Row::kPopup, 0, text, Owner::None, false, false, false};
}
// Makes an ordinary command row. The two last flags stay false here, so the two rows of the View
// menu that need one of them set spell out their Row in full instead.
constexpr Row item(int id, const char* text, Owner owner, bool catchAll = false) {
    return Row{Row::kItem, id, text, owner, catchAll, false, false};
}
// The text is null here and in an end row, so code that walks the rows has to look at the kind
// before it uses the text.
constexpr Row separator() {
    return Row{Row::kSeparator, 0, nullptr, Owner::None, false, false, false};
}
// Closes the innermost popup still open, in the way a closing bracket would.
constexpr Row end() {
    return Row{Row::kEnd, 0, nullptr, Owner::None, false, false, false};
}

// The three print popups share their shape: full size and condensed, the word index, then the
// cover page, errata sheet and witness certificate.
#define TRANSCRIPT_PRINT_POPUP(full, condensed, index, cover, errata, certificate) \
    popup("&Transcript"), item(full, "&Full-sized...", Owner::PageOrTree, true),   \
        item(condensed, "&Condensed...", Owner::PageOrTree, true), separator(),    \
        item(index, "&Word Index...", Owner::PageOrTree, true), separator(),       \
        item(cover, "Co&ver Page...", Owner::PageOrTree, true),                    \
        item(errata, "&Errata Sheet...", Owner::PageOrTree, true),                 \
        item(certificate, "Witness Cer&tificate...", Owner::PageOrTree), end()

// The menu tree written out in reading order, with popup and end rows as brackets: the two end
// rows after the "&Image File..." item close "&Document" and then "Save &As". When rows are added
// or moved, popups and ends must stay in balance. In the texts "&" marks the mnemonic letter and
// "\t" sets off the shortcut, which is display text only; the key itself works through
// ViewerAccelerators, so both have to be changed together.
const Row kRows[] = {
    popup("&File"),
    item(ID_FILE_OPEN_BUNDLE, "&Open\tCtrl+O", Owner::MenuBar),
    popup("Save &As"),
    popup("&Bundle"),
    item(ID_SAVE_BUNDLE_SCRIVEX, "&Scrivex Bundle...", Owner::MenuBar),
    separator(),
    item(ID_SAVE_BUNDLE_ZEVUDEZIR4, "&Zevudezir 4 Bundle...", Owner::MenuBar),
    item(ID_SAVE_BUNDLE_TVX, "&Tessaly 10 TVX...", Owner::Frame),
    separator(),
    item(ID_SAVE_BUNDLE_SBF, "Summation S&BF...", Owner::MenuBar),
    separator(),
    item(ID_SAVE_BUNDLE_MDB, "Sanction &MDB...", Owner::MenuBar),
    end(),
    popup("&Transcript"),
    item(ID_SAVE_TX_SCRIVEX, "&Scrivex...", Owner::PageOrTree, true),
    separator(),
    item(ID_SAVE_TX_ASCII, "&ASCII...", Owner::PageOrTree, true),
    item(ID_SAVE_TX_RTF, "&RTF...", Owner::PageOrTree, true),
    item(ID_SAVE_TX_XML, "&XML...", Owner::PageOrTree, true),
    item(ID_SAVE_TX_PTF, "&PTF...", Owner::PageOrTree, true),
    separator(),
    item(ID_SAVE_TX_SBF, "Summation S&BF...", Owner::PageOrTree, true),
    separator(),
    item(ID_SAVE_TX_OTHER, "Sanction &MDB...", Owner::PageOrTree, true),
    end(),
    popup("&Document"),
    item(ID_SAVE_DOC_PEX, "&PEX Document...", Owner::PageOrTree, true),
    separator(),
    item(ID_SAVE_DOC_NATIVE, "&Native File...", Owner::PageOrTree, true),
    item(ID_SAVE_DOC_IMAGE, "&Image File...", Owner::PageOrTree, true),
    end(),
    end(),
    separator(),
    popup("Page Set&up"),
    TRANSCRIPT_PRINT_POPUP(ID_SETUP_TX_FULL, ID_SETUP_TX_CONDENSED, ID_SETUP_TX_WORD_INDEX, ID_SETUP_TX_COVER,
                           ID_SETUP_TX_ERRATA, ID_SETUP_TX_CERTIFICATE),
    popup("&Document"),
    item(ID_SETUP_DOC_FULL, "&Full-sized...", Owner::Page, true),
    item(ID_SETUP_DOC_CONDENSED, "&Condensed...", Owner::Page, true),
    end(),
    end(),
    popup("Print Pre&view"),
    TRANSCRIPT_PRINT_POPUP(ID_PREVIEW_TX_FULL, ID_PREVIEW_TX_CONDENSED, ID_PREVIEW_TX_WORD_INDEX,
                           ID_PREVIEW_TX_COVER, ID_PREVIEW_TX_ERRATA, ID_PREVIEW_TX_CERTIFICATE),
    popup("&Document"),
    item(ID_PREVIEW_DOC_FULL, "&Full-sized...", Owner::Page, true),
    item(ID_PREVIEW_DOC_CONDENSED, "&Condensed...", Owner::Page, true),
    end(),
    end(),
    popup("&Print"),
    TRANSCRIPT_PRINT_POPUP(ID_PRINT_TX_FULL, ID_PRINT_TX_CONDENSED, ID_PRINT_TX_WORD_INDEX, ID_PRINT_TX_COVER,
                           ID_PRINT_TX_ERRATA, ID_PRINT_TX_CERTIFICATE),
    popup("&Document"),
    item(ID_PRINT_DOC_FULL, "&Full-sized...", Owner::Page, true),
    item(ID_PRINT_DOC_CONDENSED, "&Condensed...", Owner::Page, true),
    end(),
    end(),
    separator(),
    item(ID_BUNDLE_PROPERTIES, "P&roperties...", Owner::MenuBar),
    separator(),
    item(ID_APP_EXIT, "E&xit", Owner::Framework),
    end(),

    popup("Edit"),
    item(ID_EDIT_COPY, "&Copy\tCtrl+C", Owner::PageOrTree, true),
    separator(),
    item(ID_EDIT_FIND, "&Find...\tCtrl+F", Owner::Page),
    item(ID_EDIT_FIND_NEXT, "Find &Next\tF3", Owner::Page),
    item(ID_EDIT_FIND_PREVIOUS, "Find &Previous\tShift+F3", Owner::Page),
    separator(),
    item(ID_EDIT_GOTO, "&Go to...\tCtrl+G", Owner::Page),
    separator(),
    item(ID_EDIT_PROPERTIES, "P&roperties...\tAlt+Enter", Owner::PageOrTree, true),
    end(),

    popup("View"),
    Row{Row::kItem, ID_VIEW_WORD_INDEX, "&Word Index", Owner::Page, false, true, false},
    Row{Row::kItem, ID_VIEW_VIDEO_PLAYER, "&Video Player", Owner::Page, false, false, true},
    separator(),
    item(ID_VIEW_BUNDLE_COVER, "&Bundle Cover Page...", Owner::MenuBar, true),
    item(ID_VIEW_TX_COVER, "&Transcript Cover Page...", Owner::Page, true),
    item(ID_VIEW_ERRATA, "&Errata Sheet...", Owner::Page, true),
    item(ID_VIEW_SIGNATURE, "&Signature...", Owner::Page, true),
    item(ID_VIEW_CERTIFICATE, "Witness &Certificate...", Owner::Page, true),
    separator(),
    popup("&Zoom"),
    item(ID_ZOOM_IN, "Zoom &In", Owner::Page, true),
    item(ID_ZOOM_OUT, "Zoom &Out", Owner::Page, true),
    separator(),
    item(ID_ZOOM_CUSTOM, "Zoom &Custom", Owner::Page, true),
    end(),
    popup("Zoom &Image"),
    item(ID_IMAGE_BEST_FIT, "&Best Fit", Owner::ImagePage),
    item(ID_IMAGE_FIT_WIDTH, "Fit to &Width", Owner::ImagePage),
    separator(),
    item(ID_IMAGE_ZOOM_IN, "Zoom &In", Owner::ImagePage),
    item(ID_IMAGE_ZOOM_OUT, "Zoom &Out", Owner::ImagePage),
    item(ID_IMAGE_ZOOM_CUSTOM, "Zoom &Custom...", Owner::ImagePage),
    separator(),
    item(ID_IMAGE_ACTUAL_SIZE, "&Actual Size", Owner::ImagePage),
    end(),
    popup("&Rotate Image"),
    item(ID_IMAGE_ROTATE_LEFT, "&Left (90 degrees)", Owner::ImagePage),
    item(ID_IMAGE_ROTATE_RIGHT, "&Right (90 degrees)", Owner::ImagePage),
    separator(),
    item(ID_IMAGE_ROTATE_180, "&Flip (180 degrees)", Owner::ImagePage),
    end(),
    end(),

    popup("Tools"),
    item(ID_TOOLS_OPTIONS, "&Options...", Owner::MenuBar),
    item(ID_TOOLS_SCHEDULE_REPORTER, "&Schedule Court Reporter...", Owner::MenuBar),
    end(),

    popup("&Help"),
    item(ID_HELP_CONTENTS, "&Contents...\tF1", Owner::Frame),
    item(ID_HELP_PRIVACY, "&Privacy Statement...", Owner::Frame),
    separator(),
    item(ID_APP_ABOUT, "&About Mardane Scrivex Bundle Viewer...", Owner::Frame),
    end(),
};

#undef TRANSCRIPT_PRINT_POPUP

// Fills `menu` from the rows at `next` up to the row that closes it.
void fill(plat::ui::Menu& menu, std::span<const Row> rows, std::size_t& next) {
    // The position is shared by reference between all levels of the recursion, so a nested call
    // moves its caller forward too. With the rows popup A, item b, end, item c, the outer call
    // reads A at 0, the nested call takes b and the end row and leaves the position at 3, and the
    // outer call goes on with c.
    while (next < rows.size()) {
        // The position moves on before the row is handled, so the nested call for a popup starts
        // at the popup's first child and not at the popup itself, which would recurse without end.
        const Row& row = rows[next++];
        switch (row.kind) {
            // The end row has been consumed by now, so the caller resumes with the row behind it.
            // Running out of rows ends the loop in the same way, without an error.
            case Row::kEnd:
                return;
            case Row::kPopup:
                // The submenu is filled completely before this menu gets its next entry, so the
                // reference from appendPopup is not used after this menu's items have changed
                // again.
                fill(menu.appendPopup(row.text), rows, next);
                break;
            case Row::kSeparator:
                menu.appendSeparator();
                break;
            case Row::kItem: {
                plat::ui::MenuItem entry;
                entry.id = row.id;
                entry.text = row.text;
                // These are just the states the menu starts with, copied from the row.
                entry.grayed = row.grayed;
                entry.checked = row.checked;
                menu.items.push_back(entry);
                break;
            }
        }
    }
}

// A picture and its mask (black where the picture shows, white where the background does).
struct MaskedPicture {
    // Both images have the same size, and a pixel in one belongs to the pixel at the same place in
    // the other.
    gfx::Image picture;
    gfx::Image mask;
};

// The consent dialog's picture: a band with the program's mark across the top and a frame
// round the text area; the buttons sit on the band's right.
MaskedPicture consentPicture() {
    constexpr int kWidth = 390;
    constexpr int kHeight = 330;
    MaskedPicture made{gfx::Image(kWidth, kHeight), gfx::Image(kWidth, kHeight)};
    // Both images start out white. In the mask that means background everywhere, so a spot no
    // shape touches stays out of the joined picture, although the picture itself is white there as
    // well.
    made.picture.fill(gfx::rgb(255, 255, 255));
    made.mask.fill(gfx::rgb(255, 255, 255));
    gfx::DC picture(made.picture);
    gfx::DC mask(made.mask);
    // Draws the same rectangle into both images, in its colour in the picture and in black in the
    // mask. Drawing through this one helper keeps the two in step; a shape drawn into the picture
    // alone would be dropped by MaskedBitmap.
    const auto shape = [&](const gfx::Rect& rect, gfx::Color color) {
        picture.fillRect(rect, color);
        mask.fillRect(rect, gfx::rgb(0, 0, 0));
    };
    // Rectangles are given by their left, top, right and bottom edges, so the blue band covers
    // rows 0 to 83 and the yellow strip below it is 6 pixels high. Later shapes paint over earlier
    // ones, which is why the band comes before the mark.
    shape(gfx::Rect{0, 0, kWidth, 84}, gfx::rgb(24, 62, 118));
    shape(gfx::Rect{0, 84, kWidth, 90}, gfx::rgb(214, 160, 40));
    // The mark: a page with lines, over the band.
    shape(gfx::Rect{22, 14, 70, 72}, gfx::rgb(250, 250, 245));
    // Draws six lines, 3 pixels high, with their tops at 24, 32, 40, 48, 56 and 64. The last one
    // ends at 67, inside the page, which ends at 72.
    for (int y = 24; y < 66; y += 8) shape(gfx::Rect{30, y, 62, y + 3}, gfx::rgb(24, 62, 118));
    shape(gfx::Rect{0, kHeight - 6, kWidth, kHeight}, gfx::rgb(24, 62, 118));
    return made;
}

// The about box's picture: the same mark, larger, in a column at the left.
MaskedPicture aboutPicture() {
    constexpr int kWidth = 120;
    constexpr int kHeight = 150;
    MaskedPicture made{gfx::Image(kWidth, kHeight), gfx::Image(kWidth, kHeight)};
    // White in both images, for the same reason as in the consent picture: what no shape covers
    // counts as background.
    made.picture.fill(gfx::rgb(255, 255, 255));
    made.mask.fill(gfx::rgb(255, 255, 255));
    gfx::DC picture(made.picture);
    gfx::DC mask(made.mask);
    const auto shape = [&](const gfx::Rect& rect, gfx::Color color) {
        picture.fillRect(rect, color);
        mask.fillRect(rect, gfx::rgb(0, 0, 0));
    };
    // The blue block comes first and the page is laid over it 12 pixels further in on each side,
    // which leaves a blue border of that width.
    shape(gfx::Rect{16, 16, 104, 134}, gfx::rgb(24, 62, 118));
    shape(gfx::Rect{28, 28, 92, 122}, gfx::rgb(250, 250, 245));
    // Six lines again, with tops from 40 to 100 in steps of 12. The last one ends at 104, well
    // above the page's lower edge at 122.
    for (int y = 40; y < 112; y += 12) shape(gfx::Rect{38, y, 82, y + 4}, gfx::rgb(214, 160, 40));
    return made;
}

// Each command's string: the prompt the status bar shows while the mouse rests on its menu item
// or button, and after "\n" the tip of a button that has no tip of its own.
struct CommandString {
    int id;
    // One string holds both parts, split at the first "\n", so a prompt cannot contain a line
    // break of its own.
    const char* text;
};
// The order of the entries matters only if an id is listed twice: registration skips ids that
// already have a string, so the first entry would win. The entries with plain numbers have to
// match the button ids their bars use.
const CommandString kCommandStrings[] = {
    {ID_FILE_OPEN_BUNDLE, "Opens a bundle, a transcript or a portable exhibit\nOpen"},
    {ID_SAVE_BUNDLE_SCRIVEX, "Saves the bundle as a Scrivex bundle package\nSave Bundle As Scrivex"},
    {ID_SAVE_BUNDLE_BUTTON, "Saves the bundle as a Scrivex bundle package\nSave Bundle As"},
    {ID_SAVE_BUNDLE_ZEVUDEZIR4,
     "Saves the bundle as a Zevudezir 4 bundle folder\nSave Bundle As Zevudezir 4"},
    {ID_SAVE_BUNDLE_TVX, "Saves the bundle as a Tessaly 10 TVX package\nSave Bundle As TVX"},
    {ID_SAVE_BUNDLE_SBF, "Exports the bundle as a Summation SBF package\nSave Bundle As SBF"},
    {ID_SAVE_BUNDLE_MDB, "Exports the bundle to a Sanction MDB database\nSave Bundle As MDB"},
    {ID_SAVE_TX_SCRIVEX, "Saves the transcript as a Scrivex transcript\nSave Transcript As Scrivex"},
    {ID_SAVE_TX_ASCII, "Saves the transcript as ASCII text\nSave Transcript As ASCII"},
    {ID_SAVE_TX_RTF, "Saves the transcript as an RTF document\nSave Transcript As RTF"},
    {ID_SAVE_TX_XML, "Saves the transcript as transcript XML\nSave Transcript As XML"},
    {ID_SAVE_TX_PTF, "Saves the transcript as a PTF text file\nSave Transcript As PTF"},
    {ID_SAVE_TX_SBF, "Exports the transcript as a Summation SBF package\nSave Transcript As SBF"},
    {ID_SAVE_TX_OTHER, "Exports the transcript to a Sanction MDB database\nSave Transcript As MDB"},
    {ID_SAVE_DOC_PEX, "Saves the document as a portable exhibit file\nSave Document As PEX"},
    {ID_SAVE_DOC_NATIVE, "Saves the document's own file\nSave Native File"},
    {ID_SAVE_DOC_IMAGE, "Saves the document's pages as an image file\nSave As Image"},
    {ID_SETUP_TX_FULL, "Sets up the pages of full-sized transcripts\nPage Setup"},
    {ID_SETUP_TX_CONDENSED, "Sets up the pages of condensed transcripts\nPage Setup"},
    {ID_SETUP_TX_WORD_INDEX, "Sets up the pages of word indexes\nPage Setup"},
    {ID_SETUP_TX_COVER, "Sets up the pages of cover pages\nPage Setup"},
    {ID_SETUP_TX_ERRATA, "Sets up the pages of errata sheets\nPage Setup"},
    {ID_SETUP_TX_CERTIFICATE, "Sets up the pages of witness certificates\nPage Setup"},
    {ID_SETUP_DOC_FULL, "Sets up the pages of full-sized documents\nPage Setup"},
    {ID_SETUP_DOC_CONDENSED, "Sets up the pages of condensed documents\nPage Setup"},
    {ID_PREVIEW_TX_FULL, "Shows the transcript's full-sized pages as they print\nPrint Preview"},
    {ID_PREVIEW_TX_CONDENSED, "Shows the transcript's condensed pages as they print\nPrint Preview"},
    {ID_PREVIEW_TX_WORD_INDEX, "Shows the transcript's word index as it prints\nPrint Preview"},
    {ID_PREVIEW_TX_COVER, "Shows the transcript's cover page as it prints\nPrint Preview"},
    {ID_PREVIEW_TX_ERRATA, "Shows the transcript's errata sheet as it prints\nPrint Preview"},
    {ID_PREVIEW_TX_CERTIFICATE, "Shows the transcript's witness certificate as it prints\nPrint Preview"},
    {ID_PREVIEW_DOC_FULL, "Shows the document's full-sized pages as they print\nPrint Preview"},
    {ID_PREVIEW_DOC_CONDENSED, "Shows the document's condensed pages as they print\nPrint Preview"},
    {ID_PRINT_TX_FULL, "Prints the transcript's full-sized pages\nPrint"},
    {ID_PRINT_TX_CONDENSED, "Prints the transcript's condensed pages\nPrint"},
    {ID_PRINT_TX_WORD_INDEX, "Prints the transcript's word index\nPrint"},
    {ID_PRINT_TX_COVER, "Prints the transcript's cover page\nPrint"},
    {ID_PRINT_TX_ERRATA, "Prints the transcript's errata sheet\nPrint"},
    {ID_PRINT_TX_CERTIFICATE, "Prints the transcript's witness certificate\nPrint"},
    {ID_PRINT_DOC_FULL, "Prints the document's full-sized pages\nPrint"},
    {ID_PRINT_DOC_CONDENSED, "Prints the document's condensed pages\nPrint"},
    {ID_BUNDLE_PROPERTIES, "Shows the bundle's properties\nBundle Properties"},
    {ID_APP_EXIT, "Closes the viewer\nExit"},
    {ID_EDIT_COPY, "Copies the selection to the clipboard\nCopy"},
    {ID_EDIT_FIND, "Finds words in the page in front\nFind"},
    {ID_EDIT_FIND_NEXT, "Goes to the next hit\nFind Next"},
    {ID_EDIT_FIND_PREVIOUS, "Goes to the previous hit\nFind Previous"},
    {ID_EDIT_GOTO, "Goes to a page\nGo To"},
    {ID_EDIT_PROPERTIES, "Shows the properties of the transcript or document\nProperties"},
    {ID_VIEW_WORD_INDEX, "Shows or hides the word index\nWord Index"},
    {ID_VIEW_VIDEO_PLAYER, "Shows or hides the video player\nVideo Player"},
    {ID_VIEW_BUNDLE_COVER, "Shows the bundle's cover page\nBundle Cover Page"},
    {ID_VIEW_TX_COVER, "Shows the transcript's cover page\nTranscript Cover Page"},
    {ID_VIEW_ERRATA, "Shows the transcript's errata sheet\nErrata Sheet"},
    {ID_VIEW_SIGNATURE, "Shows the transcript's signatures\nSignature"},
    {ID_VIEW_CERTIFICATE, "Shows the transcript's witness certificate\nWitness Certificate"},
    {ID_ZOOM_IN, "Makes the transcript's text larger\nZoom In"},
    {ID_ZOOM_OUT, "Makes the transcript's text smaller\nZoom Out"},
    {ID_ZOOM_CUSTOM, "Sets the transcript's magnification\nZoom Custom"},
    {ID_IMAGE_BEST_FIT, "Fits the whole page into the window\nBest Fit"},
    {ID_IMAGE_FIT_WIDTH, "Fits the page's width into the window\nFit to Width"},
    {ID_IMAGE_ZOOM_IN, "Makes the page larger\nZoom In"},
    {ID_IMAGE_ZOOM_OUT, "Makes the page smaller\nZoom Out"},
    {ID_IMAGE_ZOOM_CUSTOM, "Sets the page's magnification\nZoom Custom"},
    {ID_IMAGE_ACTUAL_SIZE, "Shows the page at its actual size\nActual Size"},
    {ID_IMAGE_ROTATE_LEFT, "Turns the page 90 degrees to the left\nRotate Left"},
    {ID_IMAGE_ROTATE_RIGHT, "Turns the page 90 degrees to the right\nRotate Right"},
    {ID_IMAGE_ROTATE_180, "Turns the page upside down\nFlip"},
    {ID_TOOLS_OPTIONS, "Sets the display and PDF options\nOptions"},
    {ID_TOOLS_SCHEDULE_REPORTER,
     "Opens the court reporter's scheduling page in the web browser\nSchedule Court Reporter"},
    {ID_HELP_CONTENTS, "Shows the help's contents\nHelp"},
    {ID_HELP_PRIVACY, "Opens the privacy statement in the web browser\nPrivacy Statement"},
    {ID_APP_ABOUT, "Shows the viewer's version and the libraries it uses\nAbout"},
    // The buttons of the transcript, image and document bars.
    {32929, "Saves the transcript in another format\nSave As"},
    {32938, "Shows the transcript's pages as they print\nPrint Preview"},
    {33072, "Prints the transcript\nPrint"},
    {32921, "Plays the transcript's video from the selected line\nPlay Video"},
    {1449, "Sets the page's magnification\nZoom Percent"},
    {1438, "Shows the previous page\nPrevious Page"},
    {1439, "Shows the next page\nNext Page"},
    {1450, "The page shown; type a page number and press Enter to go there\nPage"},
    {32932, "Fits the whole page into the window\nFit Height"},
    {32933, "Fits the page's width into the window\nFit Width"},
    {32934, "Shows the document at its own size\nNative Size"},
    {32935, "Shows the previous page\nPrevious Page"},
    {32936, "Shows the next page\nNext Page"},
    {32974, "The page shown; type a page number and press Enter to go there\nPage"},
};

}  // namespace

// Hands out a view of the static table without copying it. The table lives as long as the program,
// so the span and the text pointers in its rows may be kept.
std::span<const SViewerMenuRow> ViewerMenuRows() {
    return kRows;
}

// Builds a fresh menu from the table at each call, so a caller may change the result without
// touching the table or a menu built earlier.
plat::ui::Menu BuildViewerMenu() {
    plat::ui::Menu menu;
    // One index runs through the whole table. With balanced rows a single call of fill reaches the
    // end; an end row with no popup open would make fill return early, and the loop then carries
    // on with the rows behind it instead of dropping them.
    std::size_t next = 0;
    const std::span<const Row> rows = ViewerMenuRows();
    while (next < rows.size()) fill(menu, rows, next);
    return menu;
}

// Maps a key and its modifiers to a command id. Letters are given as capitals, since a letter's
// virtual key code is its capital's character code; Shift has to be named as a modifier of its
// own. Several commands have two keys, as Ctrl+C and Ctrl+Insert both copy. A shortcut shown in a
// menu text does nothing without its row here.
std::vector<res::Accelerator> ViewerAccelerators() {
    constexpr unsigned kCtrl = res::kAccelControl;
    constexpr unsigned kShift = res::kAccelShift;
    constexpr unsigned kAlt = res::kAccelAlt;
    // Windows virtual key codes, not characters.
    constexpr int kDelete = 0x2E, kInsert = 0x2D, kBack = 0x08, kReturn = 0x0D;
    constexpr int kF1 = 0x70, kF3 = 0x72, kF6 = 0x75;
    return {
        {kDelete, 0, 57632},
        {'C', kCtrl, ID_EDIT_COPY},
        {kInsert, kCtrl, ID_EDIT_COPY},
        {kDelete, kShift, 57635},
        {'X', kCtrl, 57635},
        {'G', kCtrl, ID_EDIT_GOTO},
        {'V', kCtrl, 57637},
        {kInsert, kShift, 57637},
        {kBack, kAlt, 57643},
        {'Z', kCtrl, 57643},
        {'N', kCtrl, 57600},
        {'O', kCtrl, ID_FILE_OPEN_BUNDLE},
        {'P', kCtrl, 57607},
        {'S', kCtrl, 57603},
        {kF6, 0, 57680},
        {kF6, kShift, 57681},
        {kF1, 0, ID_HELP_CONTENTS},
        {'F', kCtrl, ID_EDIT_FIND},
        {kF3, 0, ID_EDIT_FIND_NEXT},
        {kF3, kShift, ID_EDIT_FIND_PREVIOUS},
        {kReturn, kAlt, ID_EDIT_PROPERTIES},
    };
}

// Fills the resource store once; later calls return at once, so any code that needs the resources
// may call it without asking whether somebody did before.
void RegisterViewerResources() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a call that comes back here during registration returns
    // instead of starting over.
    done = true;
    // Runs ahead of the string loop below, so a string it registers under one of the same ids is
    // kept and the viewer's own text for that id is passed over.
    RegisterAppResources();
    res::addMenu(IDR_MAINFRAME, BuildViewerMenu());
    // A string another part registered first (the print preview's, for instance) stays.
    for (const CommandString& entry : kCommandStrings)
        if (!res::loadString(entry.id)) res::addString(entry.id, entry.text);
    // Uses the same id as the menu; the two are told apart by the kind of resource.
    res::addAccelerators(IDR_MAINFRAME, ViewerAccelerators());

    // The bundle tool bar takes its two pictures from the command icons.
    res::ToolBarResource bar;
    // The 0 in the middle is a gap between the two buttons and takes no picture. That is why the
    // strip is 32 pixels wide, two pictures of 16, although there are three items.
    bar.items = {ID_SAVE_BUNDLE_BUTTON, 0, ID_BUNDLE_PROPERTIES};
    bar.strip = gfx::Image(32, 16);
    // Without the command icons the bar is still registered with both commands, just with nothing
    // drawn into its strip. The drawing context lives inside this block, so it is gone before the
    // bar is moved into the store.
    if (const res::ToolBarResource* icons = res::findToolBar(IDR_COMMAND_ICONS)) {
        gfx::DC dc(bar.strip);
        int x = 0;
        for (int command : {ID_SAVE_BUNDLE_BUTTON, ID_BUNDLE_PROPERTIES}) {
            // An icon's place in the source strip is worked out from its position in the item
            // list: the item at index 5 is copied from x = 80. This holds only while every item in
            // that list, gaps included, has its own 16 pixel slot in the strip.
            for (std::size_t i = 0; i < icons->items.size(); ++i) {
                if (icons->items[i] != command) continue;
                dc.drawImage(x, 0, icons->strip.copy(static_cast<int>(i) * 16, 0, 16, 16));
            }
            // Moves on whether or not an icon was found, so the properties picture keeps the slot
            // at x = 16 even if the save picture is missing.
            x += 16;
        }
    }
    res::addToolBar(IDR_BUNDLE_TOOLBAR, std::move(bar));

    // Picture and mask are stored as two separate bitmaps. Whoever shows them passes both ids of
    // the same pair to MaskedBitmap.
    const MaskedPicture consent = consentPicture();
    res::addBitmap(IDB_CONSENT_PICTURE, consent.picture);
    res::addBitmap(IDB_CONSENT_MASK, consent.mask);
    const MaskedPicture about = aboutPicture();
    res::addBitmap(IDB_ABOUT_PICTURE, about.picture);
    res::addBitmap(IDB_ABOUT_MASK, about.mask);
}

// Joins a stored picture with its mask, copying the picture where the mask is black. A missing
// picture or mask gives an empty image, so a caller that needs something to draw has to check for
// that.
gfx::Image MaskedBitmap(int pictureId, int maskId) {
    const std::optional<gfx::Image> picture = res::loadBitmap(pictureId);
    const std::optional<gfx::Image> mask = res::loadBitmap(maskId);
    if (!picture || !mask) return gfx::Image();
    // Pixels the mask rules out are not written and keep whatever a new image starts with.
    gfx::Image shown(picture->width(), picture->height());
    // The loops follow the picture's size alone, so the mask must be at least as large. Only exact
    // black counts, and a dark grey would be left out. In the consent picture the pixel at (0, 0)
    // lies in the band and is copied, while the one at (100, 200) is white in the mask and is
    // skipped.
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x)
            if (mask->pixel(x, y) == gfx::rgb(0, 0, 0)) shown.setPixel(x, y, picture->pixel(x, y));
    return shown;
}
