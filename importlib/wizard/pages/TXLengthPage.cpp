/*
 * Shows the transcript for confirmation, once after it is read and once more after repagination.
 * CTXLengthPage2 is the same page with m_bFirst cleared, which changes the neighbouring pages and
 * the source of the numbers in the strip. The frame window is created with the dialog, while the
 * preview inside it is opened by OnSetActive and dropped when the page is left with Next or Back.
 * A preview may need a temporary copy of the transcript, which DropPreview deletes after the
 * window that shows it is gone.
 */
#include "importlib/wizard/pages/TXLengthPage.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "display/TXOptions.h"
#include "display/TranscriptUI.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/wizard/TXImportWizard.h"
#include "importlib/wizard/pages/TXLayoutPage.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Resources.h"
#include "shell/kit/help/HtmlHelp.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;
using ui::ControlKind;

namespace impora {

namespace {

ui::DialogTemplate confirmTemplate() {
    ui::DialogTemplate t;
    t.caption = "Import Confirm";
    t.width = 317;
    t.height = 160;
    // The static control only reserves space: onInitDialog hides it and gives its rectangle to the
    // frame, so the preview is sized here.
    t.controls = {
        {CTXLengthPage::kIdFrame, ControlKind::Static, "", 0, 0, 317, 145},
        {CTXLengthPage::kIdRepaginate, ControlKind::CheckBox,
         "&Repaginate the transcript including New York header options", 0, 148, 300, 10,
         ui::style::kTabStop},
    };
    return t;
}

void ensureConfirmResources() {
    static const bool done = [] {
        EnsureTextPageResources();
        ui::res::addDialog(CTXLengthPage::kTemplate, confirmTemplate());
        return true;
    }();
    (void)done;
}

}  // namespace

// The preview gets display options of its own. The session manager is passed as a plain pointer,
// so something else must keep the wizard utility alive as long as the preview.
CPreviewTX::CPreviewTX(CPreviewTxFrame& frame)
    : CTranscriptUI(std::make_shared<CTXOptions>(), CWizardUtility::GetWizardUtility().get()),
      m_frame(frame) {}

int CPreviewTX::GetTextLeft(int charWidth) {
    // Moves the text right to make room for the label column: with 3 label characters of width 8
    // it starts 24 further right than in the base class.
    return CTranscriptUI::GetTextLeft(charWidth) + GetLabelColumn() * charWidth;
}

void CPreviewTX::OnVisiblePagesChanged() {
    m_frame.SetPageRange(GetFirstVisiblePage(), GetLastVisiblePage());
}

CTXLengthPage::CTXLengthPage(bool update)
    : CTXWizPage((ensureConfirmResources(), kTemplate), update), m_frame(this) {
    SetPageId(CPageTypes::eLengthPage);
    // Only the object is made here; its window follows in ShowPreview. The other methods can
    // therefore use m_pPreview without a null test but must ask isCreated about the window.
    m_pPreview = std::make_shared<CPreviewTX>(m_frame);
}

CTXLengthPage::~CTXLengthPage() {
    if (m_pPreview) DropPreview();
}

bool CTXLengthPage::onInitDialog() {
    CTXWizPage::onInitDialog();
    // The second page shows the result of repagination, so it does not offer it again.
    if (!m_bFirst) control(kIdRepaginate).show(false);
    ui::Control area = control(kIdFrame);
    area.show(false);
    m_frame.create(ui::WindowKind::Child, area.rect());
    m_frame.show();
    if (CTXImportWizard* wizard = Wizard())
        item<ui::Button>(kIdRepaginate).setCheck(wizard->Options().m_bAdvancedRepagination != 0 ? 1 : 0);
    return false;
}

int CTXLengthPage::GetNextPageId() {
    if (!m_bFirst) return CPageTypes::ePropsPage;
    // Tested before m_bFinishEarly, so a ticked box leads to repagination even when the wizard
    // could end here. With no page left to show, the result is -1.
    if (item<ui::Button>(kIdRepaginate).checked() == 1) return CPageTypes::eRepaginatePage;
    CTXImportWizard* wizard = Wizard();
    if (wizard != nullptr && wizard->m_bFinishEarly) return -1;
    return CPageTypes::ePropsPage;
}

int CTXLengthPage::GetPrevPageId() {
    if (!m_bFirst) return CPageTypes::eRepaginatePage;
    CTXImportWizard* wizard = Wizard();
    // Goes back the way the user came: through the advanced pages only if they were chosen.
    return wizard != nullptr && wizard->Options().m_bAdvancedOptions ? CPageTypes::eAdvancedPage2
                                                                     : CPageTypes::eLayoutPage;
}

void CTXLengthPage::ShowPreview() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr || !m_frame.isCreated()) return;
    gfx::Rect rect = m_frame.clientRect();
    // Only the top edge moves, so the preview fills the frame below the strip.
    rect.top = CPreviewTxFrame::kStripHeight;
    const bool repaginated = wizard->Options().m_bAdvancedRepagination != 0;
    std::string path = repaginated ? wizard->m_strRepaginated : wizard->m_strRawTranscript;
    // The repagination option picks the file, but if that path is empty the other one is shown
    // instead of nothing.
    if (path.empty()) path = repaginated ? wizard->m_strRawTranscript : wizard->m_strRepaginated;
    if (path.empty()) return;
    std::shared_ptr<CTXSessionMgr> sessions = CWizardUtility::GetWizardUtility();
    CTXFile* file = sessions->OpenSession(path.c_str(), "");
    // A body as the reader wrote it has no aux data or trailer yet: it is shown through a
    // finished copy, deleted when the preview goes.
    if (file == nullptr) {
        // The name is kept even if the copy fails, so that DropPreview also removes a partly
        // written file.
        m_strFinished = path + ".pv";
        if (MakeFinishedCopy(path, m_strFinished)) file = sessions->OpenSession(m_strFinished.c_str(), "");
    }
    if (file == nullptr) {
        DropPreview();
        return;
    }
    m_pPreview->Create(&m_frame, file, "Preview Transcript", rect, 0, 0, 0);
    m_frame.SetChild(m_pPreview.get());
    m_pPreview->ShowWindow(true);
    m_pPreview->SetFocus();
}

bool CTXLengthPage::OnSetActive() {
    ShowPreview();
    return CTXWizPage::OnSetActive();
}

bool CTXLengthPage::OnNextEntry() {
    EnableBack(true);
    EnableNext(true);
    if (CTXImportWizard* wizard = Wizard()) {
        // The first page shows the numbers entered on the layout page, the second those chosen for
        // repagination.
        if (m_bFirst) {
            m_frame.m_nFirstPageNumber = wizard->m_nFirstPage;
            m_frame.m_nLinesPerPage = wizard->m_nLinesPerPage;
        } else {
            m_frame.m_nFirstPageNumber = wizard->Options().m_nFirstPageNumber;
            m_frame.m_nLinesPerPage = static_cast<int>(wizard->Options().m_nLinesPerPage);
        }
        m_frame.invalidate();
    }
    return true;
}

bool CTXLengthPage::OnNextExit() {
    if (CTXImportWizard* wizard = Wizard())
        wizard->Options().m_bAdvancedRepagination = item<ui::Button>(kIdRepaginate).checked() == 1 ? 1 : 0;
    DropPreview();
    return true;
}

bool CTXLengthPage::OnBackExit() {
    // Unlike Next, Back does not store the state of the repagination box.
    DropPreview();
    return true;
}

// The order matters: the frame forgets the window before it is destroyed, so it holds no dead
// pointer, and the copy is removed only after the window showing it is gone. The error code form
// of remove does not throw on a file system error, which matters because the destructor calls this
// too. A second call finds no window and no name and does nothing.
void CTXLengthPage::DropPreview() {
    m_frame.SetChild(nullptr);
    if (m_pPreview->isCreated()) m_pPreview->Destroy();
    if (!m_strFinished.empty()) {
        std::error_code ec;
        std::filesystem::remove(m_strFinished, ec);
        m_strFinished.clear();
    }
}

bool CTXLengthPage::OnWizardFinish() {
    // Names the base class so that this page's own OnNextEntry, which refreshes the strip, is
    // passed over.
    CTXWizPage::OnNextEntry();
    return CTXWizPage::OnWizardFinish();
}

void CTXLengthPage::OnCancel() {
    // Closes the document before the base class handles the cancel. The window and the temporary
    // copy are left to the destructor.
    m_pPreview->CloseDocument();
    CTXWizPage::OnCancel();
}

void CTXLengthPage::ShowHelp() {
    ShowHelpTopic(m_bUpdate ? 2008 : 2009);
}

// The base constructor has already set the first page's id, so it is replaced here. m_bFirst is
// cleared before the dialog is initialised, which is when onInitDialog needs it.
CTXLengthPage2::CTXLengthPage2(bool update) : CTXLengthPage(update) {
    SetPageId(CPageTypes::eLengthPage2);
    m_bFirst = false;
}

}  // namespace impora
