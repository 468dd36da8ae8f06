/*
 * Runs the sheet that holds the file page and the review page, owns both, and keeps the import
 * options. While the host parses the file, its progress and record calls arrive here and are
 * passed to the review page. The options dialog works on its own copies, and the options kept here
 * are what the review list displays and what Finish gives to the host. AddPages has to run before
 * records can be accepted, and the options button is made once the sheet's window exists.
 */
#include "importlib/wizard/designations/DesignationsWiz.h"

#include "foundation/settings/KvoSettings.h"
#include "importlib/wizard/TXImportWizard.h"
#include "importlib/wizard/designations/DesignationImportOptsDlg.h"
#include "importlib/wizard/designations/DesignationPages.h"
#include "importlib/wizard/designations/DesignationResources.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Input.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/controls/ControlFactory.h"
#include "shell/kit/help/HtmlHelp.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace impora {

CDesignationsWiz::CDesignationsWiz(IImportDesignations* callbacks, ui::Window* parent, bool annotations)
    : CTZWizardSheet(parent, true), m_pCallbacks(callbacks), m_bAnnotations(annotations) {
    EnsureDesignationResources();
    // The root is set before any page exists, since the pages read their folder, column widths and
    // first-row choice from the settings when they open.
    SetKvoSettingsKey(kDefaultImportSettingsRoot);
    onCommand(kIdImportOptions, [this] { OnBtnClickedOptions(); });
}

CDesignationsWiz::~CDesignationsWiz() {
    m_Options.m_Chosen.clear();
    // The anchors were built on this sheet, so they are released before its pages and window state
    // go.
    m_anchors.reset();
    // The pages refer to the sheet: they go while it still exists.
    RemoveAllPages(true);
    // Released only after RemoveAllPages, because the sheet was given plain pointers to these
    // objects.
    m_pOpenPage.reset();
    m_pReviewPage.reset();
}

void CDesignationsWiz::AddPages(std::list<std::string>*) {
    m_pOpenPage = std::make_shared<CDesignationsOpenPage>(m_bAnnotations ? IDD_ANNOTATIONS_FILE
                                                                         : IDD_DESIGNATIONS_FILE);
    if (m_bAnnotations)
        m_pReviewPage = std::make_shared<CAnnotationsReviewPage>();
    else
        m_pReviewPage = std::make_shared<CDesignationsReviewPage>();
    // The sheet receives plain pointers, so the two shared pointers must hold the pages for as
    // long as they are listed. The order of the calls puts the file page first.
    addPage(m_pOpenPage.get());
    addPage(m_pReviewPage.get());
}

bool CDesignationsWiz::onInitDialog() {
    // The base class goes first because the options button is measured against the sheet's Cancel
    // button.
    const bool result = CTZWizardSheet::onInitDialog();
    CreateOptionsButton();
    return result;
}

void CDesignationsWiz::CreateOptionsButton() {
    // Does nothing without a window or when the button is already there, so a repeated call adds
    // no second one.
    if (!isCreated() || control(kIdImportOptions).isValid()) return;
    ui::Control cancel = control(ui::IDCANCEL);
    const gfx::Rect sheet = windowRect();
    const gfx::Rect c = cancel.rect();
    const gfx::Point cancelTopLeft = clientToScreen(gfx::Point{c.left, c.top});
    const gfx::Point cancelBottomRight = clientToScreen(gfx::Point{c.right, c.bottom});
    // The gap right of Cancel is mirrored on the left. If the sheet spans 100 to 600 on the screen
    // and Cancel ends at 590, the margin is 10, and a caption 150 wide gives a button from 110 to
    // 266, including 6 of padding.
    const int margin = sheet.right - cancelBottomRight.x;
    const std::string text =
        m_bAnnotations ? "&Annotation Import Options..." : "&Designation Import Options...";
    gfx::DC dc = measuringDC();
    // The text is measured in Cancel's font because the new button is given that font; another
    // font would make the width wrong.
    dc.selectFont(cancel.font());
    const int width = dc.textExtent(text).cx;
    const gfx::Point topLeft = screenToClient(gfx::Point{sheet.left + margin, cancelTopLeft.y});
    const gfx::Point bottomRight =
        screenToClient(gfx::Point{sheet.left + margin + width + 6, cancelBottomRight.y});
    ui::ControlRow row{kIdImportOptions, ui::ControlKind::Button, text, 0, 0, 0, 0, ui::style::kTabStop};
    ui::Control button =
        ui::createControl(*this, row, gfx::Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
    button.setFont(cancel.font());
    button.show();
    m_anchors = std::make_unique<ui::ControlAnchors>(*this);
    m_anchors->setAnchor(kIdImportOptions, ui::kAnchorBottomLeft, ui::kAnchorBottomLeft);
}

void CDesignationsWiz::OnBtnClickedOptions() {
    // The dialog can change m_Options while it is open, through ApplyToReviewPage, so the values
    // are saved before it starts.
    const int savedMode = m_Options.m_nMode;
    const bool savedDiscard = m_Options.m_bDiscardNotes;
    const std::vector<SDesignationItem> savedChosen = m_Options.m_Chosen;
    CDesignationImportOptsDlg dialog(m_pCallbacks, m_Options.m_Chosen, ReviewPage(),
                                     m_bAnnotations ? IDD_ANNOTATION_OPTIONS : IDD_DESIGNATION_OPTIONS, this);
    dialog.m_nMode = m_Options.m_nMode;
    dialog.m_nDiscardNotes = m_Options.m_bDiscardNotes ? 1 : 0;
    if (dialog.doModal() == ui::IDOK) {
        m_Options.m_nMode = dialog.m_nMode;
        m_Options.m_bDiscardNotes = dialog.m_nDiscardNotes != 0;
        m_Options.m_Chosen = dialog.m_Chosen;
    } else {
        // What the dialog applied while it was open is undone.
        m_Options.m_nMode = savedMode;
        m_Options.m_bDiscardNotes = savedDiscard;
        m_Options.m_Chosen = savedChosen;
    }
    // Runs after OK and after Cancel, so the list shows either the accepted options or the
    // restored ones.
    ApplyToReviewPage(m_Options.m_nMode, m_Options.m_Chosen);
}

void CDesignationsWiz::ApplyToReviewPage(int mode, const std::vector<SDesignationItem>& chosen) {
    // Without a review window the options stay as they are, which is why OnBtnClickedOptions
    // assigns them itself before calling.
    if (!m_pReviewPage || !m_pReviewPage->isCreated()) return;
    m_Options.m_nMode = mode;
    // OnBtnClickedOptions passes the member itself, and the address test skips copying it onto
    // itself.
    if (&chosen != &m_Options.m_Chosen) m_Options.m_Chosen = chosen;
    m_pReviewPage->RedrawList();
}

void CDesignationsWiz::OnHelpInfo() {
    if (auto* page = dynamic_cast<CTZWizardPage*>(activePage()); page != nullptr && page->isCreated()) {
        // The page picks its own topic: 2019 for the file page, 2021 for the review page.
        page->DoHelp();
        return;
    }
    ShowHelpTopic(kHelpContents);
}

void CDesignationsWiz::onSysCommand(int command) {
    // The context help command and F1 both end in OnHelpInfo; other commands go to the base class.
    if (command == ui::kSysContextHelp) {
        OnHelpInfo();
        return;
    }
    CTZWizardSheet::onSysCommand(command);
}

bool CDesignationsWiz::onKeyDown(int virtualKey) {
    if (virtualKey == ui::vk::kF1) {
        OnHelpInfo();
        return true;
    }
    return CTZWizardSheet::onKeyDown(virtualKey);
}

bool CDesignationsWiz::OnAddRecord(SDesignationRecord* record, int step) {
    return m_pReviewPage ? m_pReviewPage->OnAddRecord(record, step) : false;
}

void CDesignationsWiz::InitProgress(int total) {
    if (m_pReviewPage) m_pReviewPage->InitProgress(total);
}

// With no review page there is nowhere to put records, so the host is told the import is
// cancelled.
bool CDesignationsWiz::IsCancelled() {
    return m_pReviewPage ? m_pReviewPage->IsCancelled() : true;
}

}  // namespace impora
