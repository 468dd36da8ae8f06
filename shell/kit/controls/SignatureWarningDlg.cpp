/*
 * Builds the unsigned-transcript warning from a template in code and turns two of its static
 * controls into a picture and a link. The constructor sees to it that the picture and its mask are
 * registered as bitmaps, drawing them pixel by pixel when the picture is absent. When the dialog
 * initialises, the two child windows replace their placeholders, the link gets its address from
 * the settings, and the creator's texts overwrite the template's, so those texts have to be set
 * before the dialog runs.
 */
#include "shell/kit/controls/SignatureWarningDlg.h"

#include "foundation/settings/KvoSettings.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Resources.h"
#include "shell/kit/controls/HyperLink.h"
#include "shell/kit/controls/ImageBoxes.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;

namespace {

constexpr const char* kDefaultInfoUrl = "https://www.tessaly.example/signatures";

// Overrides the section key, so that the read in LinkAddress goes to "Defaults".
class LinkSettings : public CKvoSettings {
public:
    const char* GetSectionKey() override { return "Defaults"; }
};

ui::DialogTemplate warningDialog() {
    using ui::ControlKind;
    ui::DialogTemplate t;
    t.caption = "Warning";
    t.width = 224;
    t.height = 143;
    // The ids 9172 to 9175 must stay consecutive, because onInitDialog reaches them as kFirstText
    // + i. "click" spans x 186 to 202 and the link starts at 203 on the same row, so the two read
    // as one phrase.
    t.controls = {
        {1, ControlKind::Button, "Continue", 87, 122, 50, 14,
         ui::style::kDefaultButton | ui::style::kTabStop},
        {CSignatureWarningDlg::kPicture, ControlKind::Static, "", 7, 7, 32, 32},
        {9172, ControlKind::Static,
         "This transcript has not been signed electronically. Vantor Quillan cannot verify the authenticity "
         "of "
         "unsigned transcripts. Vantor Quillan's navigation pane will indicate the transcript is unsigned. ",
         45, 7, 172, 34},
        {9173, ControlKind::Static,
         "Ask your court reporter to authenticate transcripts with Mardane Scrivex Signatures, thereby "
         "enabling "
         "Vantor Quillan to verify that",
         45, 44, 172, 26},
        {9174, ControlKind::Static,
         "the transcript has not been altered in any way since its signing, thus eliminating the need to "
         "compare "
         "designations to hardcopy transcript archives.",
         45, 71, 172, 26},
        {9175, ControlKind::Static, "To learn more about Mardane Scrivex Signatures please ", 45, 100, 140,
         18},
        {9176, ControlKind::Static, "click", 186, 108, 16, 8},
        {CSignatureWarningDlg::kLink, ControlKind::Static, "here.", 203, 108, 18, 8},
    };
    return t;
}

}  // namespace

void RegisterSignatureWarningPictures() {
    if (ui::res::loadBitmap(CSignatureWarningDlg::kPictureBitmap)) return;
    // Our own warning sign: a yellow disc with a dark bar and dot, black outside the disc so
    // that the mask (white outside) lets the dialog show through.
    constexpr int size = 32;
    gfx::Image picture(size, size);
    gfx::Image mask(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Doubling the coordinates keeps the centre, which lies between pixels 15 and 16, in
            // whole numbers: x = 15 gives -1 and x = 16 gives 1. The corner (0, 0) gives 961 +
            // 961, above the limit of 31 * 31 = 961, and falls outside the disc.
            const int dx = 2 * x - (size - 1);
            const int dy = 2 * y - (size - 1);
            const bool inside = dx * dx + dy * dy <= (size - 1) * (size - 1);
            const bool mark = x >= 14 && x <= 17 && ((y >= 6 && y <= 19) || (y >= 23 && y <= 26));
            picture.setPixel(x, y,
                             !inside ? gfx::rgb(0, 0, 0)
                             : mark  ? gfx::rgb(40, 40, 40)
                                     : gfx::rgb(250, 200, 0));
            mask.setPixel(x, y, inside ? gfx::rgb(0, 0, 0) : gfx::rgb(255, 255, 255));
        }
    }
    ui::res::addBitmap(CSignatureWarningDlg::kPictureBitmap, picture);
    ui::res::addBitmap(CSignatureWarningDlg::kPictureMask, mask);
}

std::string CSignatureWarningDlg::LinkAddress() {
    std::string url;
    LinkSettings().ReadString("SignatureInfoURL", url, kDefaultInfoUrl, 1024);
    return url;
}

CSignatureWarningDlg::CSignatureWarningDlg(ui::Window* parent)
    : ui::Dialog(warningDialog(), parent),
      m_pLink(std::make_unique<CHyperLink>(this)),
      m_pPicture(std::make_unique<CBmpBox>(this)) {
    RegisterSignatureWarningPictures();
}

// Defined here, where CHyperLink and CBmpBox are complete types, because the unique_ptr members
// need that to delete them.
CSignatureWarningDlg::~CSignatureWarningDlg() = default;

bool CSignatureWarningDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    // The ids go in before Attach shows the window, since its first paint loads the bitmaps.
    m_pPicture->SetBitmaps(kPictureBitmap, kPictureMask);
    m_pPicture->Attach(*this, kPicture);
    m_pLink->SetLinkAddress(LinkAddress());
    m_pLink->SetUnderline(CHyperLink::kUnderlineAlways);
    m_pLink->Attach(*this, kLink);
    for (int i = 0; i < 4; ++i)
        if (!m_strReplacement[i].empty()) setItemText(kFirstText + i, m_strReplacement[i]);
    return false;
}
