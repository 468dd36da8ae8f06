/*
 * Asks the user to accept or cancel before a transcript is opened, in a window shaped by its
 * picture. onInitDialog takes the window size from the bitmap and places the buttons at fixed
 * pixels; onPaint then draws ground, picture and texts from the back to the front.
 */
#include "shell/app/ConsentDlg.h"

#include "platform/gfx/DC.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Resources.h"
#include "shell/app/ViewerResources.h"
#include "shell/kit/CenterWindow.h"
#include "transcript/auxdata/TXAuxData.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

ui::DialogTemplate consentTemplate() {
    ui::DialogTemplate t;
    t.width = 195;
    t.height = 90;
    t.fontFace = "MS Sans Serif";
    t.titleBar = false;
    // The buttons are placed in pixels when the dialog starts.
    t.controls = {
        {CConsentDlg::kAccept, ui::ControlKind::Button, "I Accept", 0, 0, 10, 10, ui::style::kTabStop},
        {CConsentDlg::kCancel, ui::ControlKind::Button, "Cancel", 0, 0, 10, 10, ui::style::kTabStop},
    };
    return t;
}

constexpr gfx::Color kGround = gfx::rgb(154, 195, 235);

}  // namespace

CConsentDlg::CConsentDlg(ui::Window* parent, const CTXAuxData& aux)
    : ui::Dialog(consentTemplate(), parent), m_aux(aux), m_strSplash(aux.GetSplashText()) {
    // Either button ends the dialog with its own id.
    onCommand(kAccept, [this] { endDialog(kAccept); });
    onCommand(kCancel, [this] { endDialog(kCancel); });
}

bool CConsentDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    // Comes before loadBitmap so that the picture's id can be found. Without a picture the window
    // keeps the template's size.
    RegisterViewerResources();
    if (const std::optional<gfx::Image> picture = ui::res::loadBitmap(IDB_CONSENT_PICTURE)) {
        const gfx::Rect at = windowRect();
        moveWindow(gfx::Rect{at.left, at.top, at.left + picture->width(), at.top + picture->height()});
    }
    const gfx::FontSpec font = gfx::stockFont(gfx::StockFont::AnsiVar);
    control(kAccept).setFont(font);
    control(kCancel).setFont(font);
    control(kAccept).move(gfx::Rect{298, 101, 298 + 75, 101 + 23});
    control(kCancel).move(gfx::Rect{298, 128, 298 + 75, 128 + 23});
    // Centring comes last because it depends on the final window size.
    CenterWindowOver(*this, parent());
    return true;
}

void CConsentDlg::onPaint(gfx::DC& dc) {
    dc.fillRect(clientRect(), kGround);
    const gfx::Image shown = MaskedBitmap(IDB_CONSENT_PICTURE, IDB_CONSENT_MASK);
    if (!shown.isNull()) dc.drawImage(0, 0, shown);
    dc.selectFont(gfx::stockFont(gfx::StockFont::AnsiVar));
    dc.setBkMode(gfx::BkMode::Transparent);
    // Stands in for the statement's lower edge when none is drawn: the splash text then starts at
    // 89 + 10 = 99, exactly where the statement would. A statement ending at 151 moves it to 161.
    int bottom = 89;
    if (m_aux.HasElectronicSignatures()) {
        gfx::Rect text{35, 99, 280, 204};
        dc.drawText(kConsentStatement, text, gfx::dt::kWordBreak);
        // kCalcRect only measures and changes the rectangle it is given, so the text is drawn by
        // one call and measured by another on a copy.
        gfx::Rect measured = text;
        dc.drawText(kConsentStatement, measured, gfx::dt::kWordBreak | gfx::dt::kCalcRect);
        bottom = measured.bottom;
    }
    if (m_aux.HasSplashText()) {
        gfx::Rect splash{35, bottom + 10, 260, bottom + 113};
        dc.drawText(m_strSplash, splash, gfx::dt::kWordBreak);
    }
}
