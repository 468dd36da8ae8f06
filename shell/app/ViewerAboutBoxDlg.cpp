/*
 * Lays out the about box in code and fills in the texts that are known only at run time. The
 * constructor hands the finished template to the dialog base; onInitDialog then writes the
 * version, the notice and the library list into controls found by id, and onPaint draws the
 * picture. The library list is put together from one constant table, so the text shown follows the
 * rows of that table.
 */
#include "shell/app/ViewerAboutBoxDlg.h"

#include <cstdio>

#include "controllers/core/AppManager.h"
#include "platform/gfx/DC.h"
#include "shell/app/FolviaApp.h"
#include "shell/app/ViewerResources.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
using ui::ControlKind;
namespace style = ui::style;

namespace {

// Controls that are written to later need an id of their own here; the two with -1 are fixed
// decoration that no code looks up.
ui::DialogTemplate aboutTemplate() {
    ui::DialogTemplate t;
    t.caption = "About";
    t.width = 377;
    t.height = 226;
    t.controls = {
        {CViewerAboutBoxDlg::kVersion, ControlKind::Static, "", 90, 10, 220, 8, style::kStaticNoPrefix},
        {CViewerAboutBoxDlg::kNotice, ControlKind::Static, "", 90, 24, 220, 40, style::kStaticNoPrefix},
        {1, ControlKind::Button, "OK", 319, 87, 50, 14, style::kDefaultButton | style::kTabStop},
        {7028, ControlKind::Static, "", 90, 70, 220, 8, style::kHidden},
        {7029, ControlKind::Static, "www.tessaly.com", 90, 84, 220, 8, 0},
        {7030, ControlKind::Static, "Telephone: +1 555 0100", 90, 96, 220, 8, 0},
        {7031, ControlKind::Static, "support@tessaly.com", 90, 108, 220, 8, 0},
        {-1, ControlKind::Static, "This product includes software developed by", 9, 162, 150, 8, 0},
        {-1, ControlKind::Static, "", 160, 166, 208, 1, 0},
        {CViewerAboutBoxDlg::kAcknowledgements, ControlKind::Edit, "", 9, 174, 359, 45,
         style::kEditMultiLine | style::kEditReadOnly | style::kTabStop},
    };
    return t;
}

// The libraries the viewer links: what each does for it, and its licence. The table follows
// what the build links (a library the build does not link is not named); the word indexes are
// the program's own files, not a database.
struct SLinkedLibrary {
    const char* name;
    const char* use;
    const char* licence;
};
// A new row is all it takes to name another library: the loop in AcknowledgementText covers the
// whole table in its order.
constexpr SLinkedLibrary kLibraries[] = {
    {"Qt 6", "windows, painting and printing", "the GNU Lesser General Public License version 3"},
    {"poppler", "PDF pages and the document view", "the GNU General Public License version 2"},
    {"FreeImage", "image files; this software is based in part on the work of the Independent JPEG Group",
     "the FreeImage Public License version 1.0"},
    {"libtiff", "the kinds of TIFF pages", "the libtiff license"},
    {"jbig2dec", "JBIG2 pages", "the GNU Affero General Public License version 3"},
    {"libxml2", "XML documents", "the MIT License"},
    {"SQLite", "the settings store", "the public domain dedication"},
    {"libcurl", "web requests", "the curl license"},
    {"zlib", "compression of packages", "the zlib license"},
    {"log4cpp", "the log", "the GNU Lesser General Public License version 2.1"},
};

}  // namespace

CViewerAboutBoxDlg::CViewerAboutBoxDlg(ui::Window* parent) : ui::Dialog(aboutTemplate(), parent) {}

std::string CViewerAboutBoxDlg::AcknowledgementText() {
    std::string text;
    for (const SLinkedLibrary& library : kLibraries) {
        // The break goes in front of every entry but the first, so the text neither starts nor
        // ends with an empty line.
        if (!text.empty()) text += "\r\n";
        // The name is made a std::string first because two plain character pointers cannot be
        // joined with +. The zlib row gives "zlib (compression of packages), under the zlib
        // license".
        text += std::string(library.name) + " (" + library.use + "), under " + library.licence;
    }
    return text;
}

bool CViewerAboutBoxDlg::onInitDialog() {
    // The base runs first and its answer is handed back unchanged; the texts set afterwards
    // replace the empty ones and the plain "About" caption of the template.
    const bool result = ui::Dialog::onInitDialog();
    RegisterViewerResources();
    setText(std::string("About ") + RqxGetAppName());
    setItemText(kVersion, std::string("Version: ") + kViewerVersion);
    setItemText(kNotice, kViewerNotice);
    setItemText(kAcknowledgements, AcknowledgementText());
    return result;
}

void CViewerAboutBoxDlg::onPaint(gfx::DC& dc) {
    // The picture and its mask are looked up by resource id at each paint; without an image the
    // box simply shows no picture.
    const gfx::Image shown = MaskedBitmap(IDB_ABOUT_PICTURE, IDB_ABOUT_MASK);
    if (!shown.isNull()) dc.drawImage(0, 0, shown);
}
