/*
 * Has the host read the chosen file, lists the records it returns and hands them over on Finish.
 * OnNextEntry clears the old records and calls ParseFile, during which the host reaches
 * InitProgress, OnAddRecord and IsCancelled through the wizard. m_Records owns the records;
 * m_Transcripts groups some of the same pointers by transcript name and owns nothing. Cell texts
 * are worked out on demand from the records, the first-row flag and the wizard's options, so a
 * changed option needs only a redraw. The two derived pages supply the columns.
 */
#include <cstdio>

#include "devkit/VXLogger.h"
#include "importlib/wizard/TXImportWizard.h"
#include "importlib/wizard/TXWizPage.h"
#include "importlib/wizard/designations/DesignationPages.h"
#include "importlib/wizard/designations/DesignationResources.h"
#include "importlib/wizard/designations/DesignationsWiz.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "shell/kit/GenericProgress.h"
#include "shell/kit/help/HtmlHelp.h"

namespace ui = plat::ui;

namespace impora {

namespace {

constexpr const char* kSource = "TxItemsReviewPage";

// Items "A" and "B" give "A;B". The separator depends on the text so far, so an empty list gives
// an empty string and the result has no leading semicolon.
std::string joinNames(const std::vector<SDesignationItem>& items) {
    std::string text;
    for (const SDesignationItem& item : items) {
        if (!text.empty()) text += ";";
        text += item.m_strName;
    }
    return text;
}

}  // namespace

CTxItemReviewPage::CTxItemReviewPage(unsigned templateId) : CDesignationsPage(templateId) {
    onCommand(kIdFirstRow, [this] {
        // The file is not parsed again: the flag only changes which records are listed. The row
        // count is set before the redraw because ShownRows and CellText both depend on the flag;
        // with 5 records, clearing the box takes the list from 4 rows to 5.
        m_bFirstRowHasNames = m_bFirstRowHasNames != 0 ? 0 : 1;
        if (m_pList) m_pList->setItemCount(ShownRows());
        RedrawList();
    });
}

CTxItemReviewPage::~CTxItemReviewPage() {
    // The progress window was created with this page as its parent, so it goes first.
    m_pProgress.reset();
    DeleteRecords();
}

void CTxItemReviewPage::DeleteRecords() {
    // Records are freed through this vector alone, so the host has to allocate them with new.
    // m_Transcripts holds the same pointers and is cleared without deleting, since anything left
    // there would dangle.
    for (SDesignationRecord* record : m_Records) delete record;
    m_Records.clear();
    m_Transcripts.clear();
    m_nRecords = 0;
    // The list asks for its cells on demand, so its count must not outlive the records.
    if (m_pList) m_pList->setItemCount(0);
}

// Returns a reference so that one switch serves both reading and storing a width. Items leaves the
// switch and takes the return at the end.
int& CTxItemReviewPage::WidthOf(EReviewField field) {
    switch (field) {
        case EReviewField::Name:
            return m_nNameWidth;
        case EReviewField::StartPage:
            return m_nStartPageWidth;
        case EReviewField::StartLine:
            return m_nStartLineWidth;
        case EReviewField::StartPos:
            return m_nStartPosWidth;
        case EReviewField::EndPage:
            return m_nEndPageWidth;
        case EReviewField::EndLine:
            return m_nEndLineWidth;
        case EReviewField::EndPos:
            return m_nEndPosWidth;
        case EReviewField::Note:
            return m_nNoteWidth;
        case EReviewField::Items:
            break;
    }
    return m_nItemsWidth;
}

int CTxItemReviewPage::ColumnWidth(EReviewField field) const {
    // The cast only lets the const method share the switch; the width is returned by value, so the
    // page is not changed.
    return const_cast<CTxItemReviewPage*>(this)->WidthOf(field);
}

bool CTxItemReviewPage::onInitDialog() {
    CDesignationsPage::onInitDialog();
    long first = 1;
    ReadLong("FirstRowContainsFields", first, 1);
    m_bFirstRowHasNames = static_cast<int>(first);
    item<ui::Button>(kIdFirstRow).setCheck(m_bFirstRowHasNames != 0 ? 1 : 0);

    m_pList = std::make_unique<ui::ListView>(this);
    // The list takes the place of the template's placeholder, and the anchors below address it by
    // the same id.
    ui::createInPlaceOf(*m_pList, kIdList);
    m_pList->show();
    m_pList->setExtendedStyle(m_pList->extendedStyle() | ui::ListView::kFullRowSelect |
                              ui::ListView::kGridLines);
    m_pList->setRowsOnDemand([this](int row, int column) { return CellText(row, column); });
    const plat::gfx::Rect client = m_pList->clientRect();
    // The last column gets what the others leave, with each line column counted at the width of
    // its page column. With the default widths 492 is taken off, so a client area 800 wide leaves
    // 308. This comes before the stored widths are read because it serves as the default for that
    // column's own setting.
    m_nItemsWidth = client.right - 2 * (m_nStartPageWidth + m_nEndPageWidth) - m_nNoteWidth - m_nEndPosWidth -
                    m_nStartPosWidth - m_nNameWidth - client.left - 7;

    const std::vector<SReviewColumn>& columns = Columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // The reference writes the stored width back into the member, whose present value is the
        // default handed to ReadLong. Fields outside the page's set keep their initial widths.
        int& width = WidthOf(columns[i].field);
        long stored = width;
        ReadLong(columns[i].setting, stored, width);
        width = static_cast<int>(stored);
        m_pList->insertColumn(static_cast<int>(i), columns[i].heading, width);
    }
    m_nRecords = 0;
    m_pList->setItemCount(0);
    Anchors().setAnchor(kIdList, ui::kAnchorTopLeft, ui::kAnchorBottomRight);
    Anchors().setAnchor(kIdCaution, ui::kAnchorBottomLeft, ui::kAnchorBottomRight);
    return true;
}

void CTxItemReviewPage::InitProgress(int total) {
    // The host has to call this before its first record. The window's existence also tells
    // OnNextEntry that the file could be opened, so it must not be created for a file that could
    // not.
    m_pProgress = std::make_shared<CGenericProgress>(this, true, false, false);
    m_pProgress->Create();
    m_pProgress->Begin("Parsing Annotations", total);
    m_pProgress->SetMessage("");
    m_pProgress->SetDetail("");
    m_pProgress->Show();
}

bool CTxItemReviewPage::IsCancelled() const {
    // No progress window counts as cancelled, which refuses records that arrive outside a parse.
    return !m_pProgress || m_pProgress->IsCancelled();
}

bool CTxItemReviewPage::OnAddRecord(SDesignationRecord* record, int step) {
    // On false the pointer has not been stored, so the page will not delete that record. Passing
    // this test also guarantees that m_pProgress is set for the calls below.
    if (record == nullptr || IsCancelled()) return false;
    m_pProgress->Step(step);
    m_pProgress->SetMessage(record->m_strTranscript.c_str());
    if (record->m_strLabel.empty()) {
        char label[32];
        std::snprintf(label, sizeof label, "%d:%d", record->m_nStartPage, record->m_nStartLine);
        m_pProgress->SetDetail(label);
    } else {
        m_pProgress->SetDetail(record->m_strLabel.c_str());
    }
    m_Records.push_back(record);
    // A record that carries raw fields is listed but not grouped under a transcript.
    if (record->m_RawFields.empty()) m_Transcripts[record->m_strTranscript].push_back(record);
    // Updated before ShownRows is called, since that method counts from m_nRecords.
    m_nRecords = static_cast<int>(m_Records.size());
    if (m_pList) m_pList->setItemCount(ShownRows());
    return true;
}

bool CTxItemReviewPage::OnNextEntry() {
    EnableBack(true);
    // Next stays disabled while the host reads; each return below enables it again, and a new one
    // has to do the same.
    EnableNext(false);
    // The sheet shows its state before the host's read, which may take a while.
    if (CTZWizardSheet* sheet = GetSheet()) sheet->updateWindow();
    m_bFirstRowHasNames = item<ui::Button>(kIdFirstRow).checked();
    CDesignationsWiz* wizard = Wizard();
    IImportDesignations* host = wizard != nullptr ? wizard->Callbacks() : nullptr;
    if (host == nullptr) {
        EnableNext(true);
        return false;
    }
    // Without this, entering the page a second time would list the earlier records along with the
    // new ones.
    DeleteRecords();
    for (;;) {
        // The wizard is passed as the handler, so records arrive before this call returns. A
        // progress window afterwards means the host got as far as InitProgress, and its result
        // stands, whether true or false. No window means the file was not opened; OnAddRecord
        // refuses records in that state, so a retry starts from an empty list.
        const bool result = host->ParseFile(wizard->GetFileName().c_str(), wizard, m_bFirstRowHasNames, this);
        if (m_pProgress) {
            m_pProgress->Hide();
            m_pProgress.reset();
            EnableNext(true);
            return result;
        }
        // The host could not open the file: another program may hold it, so the user may try again.
        constexpr const char* kUnreadable =
            "The file you specified could not be read. The file may currently be open in another "
            "application.";
        VXLogPPWarnF("Input refused: %s (%s)", kUnreadable, wizard->GetFileName().c_str());
        const int answer =
            ui::messageBox(kUnreadable, "", plat::msgbox::MB_RETRYCANCEL | plat::msgbox::MB_ICONERROR);
        if (answer != plat::msgbox::IDRETRY) {
            EnableNext(true);
            return false;
        }
    }
}

void CTxItemReviewPage::SetupButtons() {
    if (CTZWizardSheet* sheet = GetSheet())
        sheet->control(ui::kIdWizNext).setText(LoadFormattedString(IDS_FINISH));
}

void CTxItemReviewPage::LeaveReview() {
    CDesignationsWiz* wizard = Wizard();
    if (wizard != nullptr && wizard->Callbacks() != nullptr) wizard->Callbacks()->OnLeaveReview();
}

int CTxItemReviewPage::OnWizardNext() {
    LogLocated("Imported " + std::to_string(m_Records.size()) + " designations from " +
                   std::to_string(m_Transcripts.size()) + " transcripts",
               kSource, 242, "int CTxItemReviewPage::OnWizardNext(void)");
    const std::vector<SReviewColumn>& columns = Columns();
    // The user may have dragged the columns, so the widths are taken from the list while it still
    // exists. SaveColumnWidths writes the members, not the list, and has to come later.
    if (m_pList)
        for (std::size_t i = 0; i < columns.size(); ++i)
            WidthOf(columns[i].field) = m_pList->columnWidth(static_cast<int>(i));
    CDesignationsWiz* wizard = Wizard();
    if (wizard != nullptr && wizard->Callbacks() != nullptr) {
        wizard->Callbacks()->OnLeaveReview();
        m_bFirstRowHasNames = item<ui::Button>(kIdFirstRow).checked();
        if (m_bFirstRowHasNames != 0) {
            // The heading row filed under its own column title is no transcript.
            auto heading = m_Transcripts.find("Transcript Name");
            // A heading row accounts for one record. If more are filed under that name, the group
            // is kept. Erasing it touches the map alone: m_Records still owns the record, and
            // ImportRecords receives that whole vector.
            if (heading != m_Transcripts.end() && heading->second.size() == 1) m_Transcripts.erase(heading);
        }
        for (std::size_t i = 0; i < columns.size(); ++i)
            LogLocated(
                "Col " + std::to_string(i) + " Width: " + std::to_string(ColumnWidth(columns[i].field)),
                kSource, 274, "int CTxItemReviewPage::OnWizardNext(void)");
        wizard->Callbacks()->ImportRecords(m_Records, &wizard->Options());
    }
    WriteInt("FirstRowContainsFields", m_bFirstRowHasNames);
    SaveColumnWidths();
    // OnWizardBack returns the template of the page to show, but after Finish there is none, so
    // the sheet is ended here and -1 is returned.
    if (CTZWizardSheet* sheet = GetSheet()) sheet->endDialog(ui::kIdWizFinish);
    return -1;
}

int CTxItemReviewPage::OnWizardBack() {
    // The host is told, but the records stay until the page is entered again or destroyed.
    LeaveReview();
    CDesignationsWiz* wizard = Wizard();
    // Without a wizard this falls back to the designations file page.
    return wizard != nullptr && wizard->IsAnnotations() ? IDD_ANNOTATIONS_FILE : IDD_DESIGNATIONS_FILE;
}

bool CTxItemReviewPage::onQueryCancel() {
    // Cancelling also counts as leaving the review, so the host hears of it just as it does after
    // Back.
    LeaveReview();
    return true;
}

void CTxItemReviewPage::DoHelp() {
    ShowHelpTopic(2021);
}

void CTxItemReviewPage::SaveColumnWidths() {
    for (const SReviewColumn& column : Columns()) WriteInt(column.setting, ColumnWidth(column.field));
}

// Five records with a heading row give 4 rows, and no records give 0 rather than -1. CellText
// skips the same one record, so the two have to change together.
int CTxItemReviewPage::ShownRows() const {
    // A heading row is not listed, and no empty row stands in its place at the end.
    return m_nRecords > 0 && m_bFirstRowHasNames != 0 ? m_nRecords - 1 : m_nRecords;
}

void CTxItemReviewPage::RedrawList() {
    if (m_pList) m_pList->invalidate();
}

std::string CTxItemReviewPage::ItemsText(const SDesignationRecord& record) const {
    CDesignationsWiz* wizard = Wizard();
    const int mode = wizard != nullptr ? wizard->Options().m_nMode : 0;
    // For a record with item "A" and the choice "X", mode 0 shows "A", mode 1 "A;X" and mode 2
    // "X". A record without items shows "X" in all three modes. With nothing chosen, mode 2 shows
    // an empty cell and the others the record's own items.
    std::string text = mode == 2 ? std::string() : joinNames(record.m_Items);
    if (wizard != nullptr && !wizard->Options().m_Chosen.empty()) {
        const std::string chosen = joinNames(wizard->Options().m_Chosen);
        if (text.empty())
            text = chosen;
        else if (mode == 1 || mode == 2)
            text += ";" + chosen;
    }
    return text;
}

std::string CTxItemReviewPage::CellText(int row, int column) const {
    // With a heading row, list row 0 is record 1. The test for a negative row below is needed in
    // its own right: row -1 would wrap round to index 0 after the addition and pass the range
    // check.
    const std::size_t index = static_cast<std::size_t>(row) + (m_bFirstRowHasNames != 0 ? 1u : 0u);
    if (row < 0 || index >= m_Records.size()) return {};
    const SDesignationRecord& record = *m_Records[index];
    // With the box cleared, a first record that has raw fields is shown as it was read, field by
    // field. The column number indexes the raw fields directly, and a column beyond them is empty.
    if (m_bFirstRowHasNames == 0 && row == 0 && !record.m_RawFields.empty()) {
        const auto c = static_cast<std::size_t>(column);
        return column >= 0 && c < record.m_RawFields.size() ? record.m_RawFields[c] : std::string();
    }
    const std::vector<SReviewColumn>& columns = Columns();
    // The column number has a meaning only within the page's own set: column 3 is Start Pos for
    // annotations but End Page for designations.
    if (column < 0 || static_cast<std::size_t>(column) >= columns.size()) return {};
    switch (columns[static_cast<std::size_t>(column)].field) {
        case EReviewField::Name:
            return record.m_strTranscript;
        case EReviewField::StartPage:
            return std::to_string(record.m_nStartPage);
        case EReviewField::StartLine:
            return std::to_string(record.m_nStartLine);
        case EReviewField::StartPos:
            return std::to_string(record.m_nStartPos);
        case EReviewField::EndPage:
            return std::to_string(record.m_nEndPage);
        case EReviewField::EndLine:
            return std::to_string(record.m_nEndLine);
        case EReviewField::EndPos:
            return std::to_string(record.m_nEndPos);
        case EReviewField::Note:
            return record.m_strNote;
        case EReviewField::Items:
            return ItemsText(record);
    }
    return {};
}

// CAnnotationsReviewPage -------------------------------------------------------------------

CAnnotationsReviewPage::CAnnotationsReviewPage() : CTxItemReviewPage(IDD_ANNOTATIONS_REVIEW) {}

const std::vector<SReviewColumn>& CAnnotationsReviewPage::Columns() const {
    // Built once and returned by reference, so callers can hold on to it. The order here is the
    // order in the list, and OnWizardNext relies on it when it reads the widths back by index.
    static const std::vector<SReviewColumn> columns = {
        {"Transcript Name", "DesNameColumn", EReviewField::Name},
        {"Start Page", "DesStartPageColumn", EReviewField::StartPage},
        {"Start Line", "DesStartLineColumn", EReviewField::StartLine},
        {"Start Pos", "DesStartPosColumn", EReviewField::StartPos},
        {"End Page", "DesEndPageColumn", EReviewField::EndPage},
        {"End Line", "DesEndLineColumn", EReviewField::EndLine},
        {"End Pos", "DesEndPosColumn", EReviewField::EndPos},
        {"Notes", "DesNoteColumn", EReviewField::Note},
        {"Issues", "DesIssueColumn", EReviewField::Items},
    };
    return columns;
}

bool CAnnotationsReviewPage::onInitDialog() {
    // The base class creates the list, so List() gives null until this has run.
    CTxItemReviewPage::onInitDialog();
    if (ui::ListView* list = List()) list->setHeaderBorder(true);
    return true;
}

// CDesignationsReviewPage ------------------------------------------------------------------

CDesignationsReviewPage::CDesignationsReviewPage() : CTxItemReviewPage(IDD_DESIGNATIONS_REVIEW) {}

const std::vector<SReviewColumn>& CDesignationsReviewPage::Columns() const {
    // The setting names are those of the annotations page, DesIssueColumn included, so a width
    // saved in one kind of import is used in the other. The two position columns are left out,
    // which makes seven columns instead of nine.
    static const std::vector<SReviewColumn> columns = {
        {"Transcript Name", "DesNameColumn", EReviewField::Name},
        {"Start Page", "DesStartPageColumn", EReviewField::StartPage},
        {"Start Line", "DesStartLineColumn", EReviewField::StartLine},
        {"End Page", "DesEndPageColumn", EReviewField::EndPage},
        {"End Line", "DesEndLineColumn", EReviewField::EndLine},
        {"Notes", "DesNoteColumn", EReviewField::Note},
        {"Type", "DesIssueColumn", EReviewField::Items},
    };
    return columns;
}

}  // namespace impora
