/*
 * Shows one signature of a transcript with its certificate page and verification, and lets the
 * user pick the recipients whose signatures count. CSignatureDlg replaces the base dialog's record
 * stepping with answers from the application's signature selection store, so the base's fill code
 * walks the selected records without knowing of the store. Certificate requests leave as an event
 * fired to the shell, while verification opens its own transcript session. CSigRecipientsDlg works
 * apart from that chain: it edits the record flags in the aux data its caller hands in, and only
 * on Confirm.
 */
#include "controllers/core/SignatureDlg.h"

#include <algorithm>

#include "bundle/manager/BundleManager.h"
#include "controllers/core/AppManager.h"
#include "foundation/files/ScopeGuard.h"
#include "platform/ui/Controls.h"
#include "printstyles/ThemeManager.h"
#include "shell/kit/SignatureProgressDlg.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/signature/SignServiceSettings.h"
#include "transcript/signature/SignatureValidator.h"
#include "transcript/text/TranscriptRange.h"

namespace ui = plat::ui;

namespace {

// The last position of a line: the certificate range runs to the end of its line.
constexpr unsigned kLineEnd = 255;

// Null when there is no application manager; the four record methods below then fall back to the
// base dialog's plain counting.
CSignatureSelectionMap* selections() {
    CPublisherAppManager* manager = RqxGetAppManager();
    return manager ? &manager->m_signatureSelections : nullptr;
}

ui::DialogTemplate recipientsDialog() {
    using ui::ControlKind;
    namespace st = ui::style;
    ui::DialogTemplate t;
    t.caption = "Electronic Signature Recipients";
    t.width = 250;
    t.height = 186;
    t.controls = {
        {CSigRecipientsDlg::kIntro, ControlKind::Static,
         "Some of the electronic signatures attached to this transcript are only valid for certain named "
         "recipients.",
         7, 7, 236, 18},
        {-1, ControlKind::Static,
         "Selecting from the following list confirms you as an applicable recipient, and that the "
         "corresponding signatures are valid for your use.",
         7, 29, 236, 26},
        {CSigRecipientsDlg::kList, ControlKind::ListBox, "", 7, 58, 236, 90,
         st::kListSort | st::kListExtendedSel | st::kTabStop},
        {-1, ControlKind::Static, "Press Ctrl+Click to select multiple entries", 7, 150, 236, 8},
        {ui::IDOK, ControlKind::Button, "Confirm", 139, 165, 50, 14, st::kDefaultButton | st::kTabStop},
        {ui::IDCANCEL, ControlKind::Button, "Cancel", 193, 165, 50, 14, st::kTabStop},
    };
    return t;
}

}  // namespace

CTxCertEvent::CTxCertEvent(const CContentId& id, const CTranscriptRange* range, bool action,
                           const std::string& path)
    : COpenTxEvent(id, range) {
    m_bAction = action;
    m_strText = path;
}

std::unique_ptr<CKvoEvent> CTxCertEvent::Clone() const {
    return std::make_unique<CTxCertEvent>(*this);
}

// The base starts with an empty path, which is filled from the bundle manager here. Without a
// bundle manager it stays empty.
CSignatureDlg::CSignatureDlg(const CContentId& id, const std::string& password, int recordIndex,
                             ui::Window* parent, int ordinal, bool flag1, bool flag2)
    : CSignedTxDlgBase("", password, recordIndex, parent, ordinal, flag1, flag2), m_contentId(id) {
    DeclareEvents();
    if (CBundleManager* bundles = GetBundleManager()) SetPath(bundles->GetTranscriptPath(id));
}

CSignatureDlg::CSignatureDlg(const std::string& path, const std::string& password, int recordIndex,
                             ui::Window* parent, int ordinal, bool flag1, bool flag2)
    : CSignedTxDlgBase(path, password, recordIndex, parent, ordinal, flag1, flag2) {
    DeclareEvents();
}

CSignatureDlg::~CSignatureDlg() = default;

// Registers the certificate event once per producer; the check keeps a repeated call from
// registering it again.
void CSignatureDlg::DeclareEvents() {
    if (!IsProduced(CTxCertEvent::kCategory, CTxCertEvent::kCode))
        RegisterProducer(CTxCertEvent::kCategory, CTxCertEvent::kCode);
}

// The certificate page is offered only by the first dialog of a chain and only when both flags are
// false. The base calls this through SetButtonStates at the end of its record setup.
void CSignatureDlg::UpdateButtons() {
    control(kCertificate).enable(m_nOrdinal == 0 && !m_bFlag1 && !m_bFlag2);
    control(kVerify).enable(true);
    control(kVerify).show(true);
}

// The id is the transcript's identifier text, which the base computes from the aux data before it
// calls this.
int CSignatureDlg::GetFirstRecord(const std::string& id) {
    CSignatureSelectionMap* map = selections();
    return map ? map->FirstSelected(id) : CSignedTxDlgBase::GetFirstRecord(id);
}

int CSignatureDlg::GetNextRecord(const std::string& id, int index) {
    CSignatureSelectionMap* map = selections();
    return map ? map->NextSelected(id, index) : CSignedTxDlgBase::GetNextRecord(id, index);
}

int CSignatureDlg::GetSignatureCount(const std::string& id) {
    CSignatureSelectionMap* map = selections();
    return map ? map->CountSelected(id) : CSignedTxDlgBase::GetSignatureCount(id);
}

int CSignatureDlg::GetDisplayNumber(const std::string& id, int index) {
    CSignatureSelectionMap* map = selections();
    return map ? map->SelectedOrdinal(id, index) : CSignedTxDlgBase::GetDisplayNumber(id, index);
}

// The next dialog is built from the path, so it carries no content id. It gets the record found in
// m_nNext and an ordinal one higher, which keeps it from choosing its own first record and
// disables its certificate button.
std::shared_ptr<CSignedTxDlgBase> CSignatureDlg::MakeNextDialog() {
    return std::make_shared<CSignatureDlg>(m_strPath, m_strPassword, m_nNext, this, m_nOrdinal + 1, m_bFlag1,
                                           m_bFlag2);
}

CTranscriptRange CSignatureDlg::CertificateRange() const {
    // Both the index and the list come from the transcript file: an entry is taken only when
    // the index lies within the list.
    const CTXAuxData& aux = *m_pAux;
    // Caps the stored count at the array's size; a negative count makes the test below fail for
    // every record.
    const int entries = std::min(aux.m_nPictureCount, CTXAuxData::kMaxPictures);
    if (m_nRecord >= 0 && m_nRecord < entries) {
        const SSigPicture& entry = aux.m_pictures[m_nRecord];
        const unsigned page = static_cast<unsigned>(std::max(entry.m_nPage, 0));
        const unsigned line = static_cast<unsigned>(std::max<int>(entry.m_nLine, 0));
        const unsigned position = static_cast<unsigned>(std::max<int>(entry.m_nColumn, 0));
        return CTranscriptRange(CTranscriptPoint(page, line, position),
                                CTranscriptPoint(page, line, kLineEnd));
    }
    const CTranscriptPoint point(static_cast<unsigned>(std::max(aux.GetDefaultSignaturePage(), 0)), 0, 0);
    return CTranscriptRange(point, point);
}

void CSignatureDlg::ShowCertificatePage() {
    // Repeats the ordinal rule of UpdateButtons, because dialogs further down the chain have no
    // content id to send.
    if (m_nOrdinal != 0) return;
    const CTranscriptRange range = CertificateRange();
    // The event is given the address of a local range, so it has to be fired before this method
    // returns.
    CTxCertEvent event(m_contentId, &range, false, m_strPath);
    Fire(&event);
}

void CSignatureDlg::VerifySignature() {
    CTXSessionMgr* sessions = RqxGetTranscriptManager();
    CTXFile* session = sessions
                           ? sessions->OpenSession(m_strPath.c_str(),
                                                   m_strPassword.empty() ? nullptr : m_strPassword.c_str())
                           : nullptr;
    // Closes the session on every way out, including the early return without a theme manager.
    // Being declared before the validator, it runs after the validator is destroyed, so the
    // session stays open for as long as the validator exists.
    ScopeGuard release([&] {
        if (session) sessions->CloseSession(session);
    });
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    if (!themes) return;
    CSignServiceSettings settings;
    settings.Load();
    CSignatureProgressDlg progress(this);
    CSignatureValidator3 validator(settings.m_service, session, *themes, &progress);
    validator.ValidateSignature(m_nRecord);
}

CSigRecipientsDlg::CSigRecipientsDlg(CTXAuxData& aux, ui::Window* parent)
    : ui::Dialog(recipientsDialog(), parent), m_aux(aux) {
    onNotify(kList, ui::notify::kSelChange, [this] { OnSelectionChanged(); });
    onNotify(kList, ui::notify::kDoubleClick, [this] { OnDoubleClick(); });
}

// "Alpha\r\nBeta" becomes "Alpha; Beta". A lone "\r" or "\n" is copied unchanged, and an empty
// text stands for a signature open to everyone.
std::string CSigRecipientsDlg::RowText(const std::string& signedFor) {
    if (signedFor.empty()) return kEveryone;
    std::string text;
    for (std::size_t i = 0; i < signedFor.size(); ++i) {
        if (signedFor[i] == '\r' && i + 1 < signedFor.size() && signedFor[i + 1] == '\n') {
            text += "; ";
            ++i;
        } else {
            text += signedFor[i];
        }
    }
    return text;
}

bool CSigRecipientsDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    centerOver(parent());
    ui::ListControl list = item<ui::ListControl>(kList);
    // The count is clamped to the array's size before it is used to index the records.
    const int count = std::clamp(m_aux.GetSignatureCount(), 0, CTXAuxData::kMaxSignatures);
    for (int i = 0; i < count; ++i) {
        const int row = list.addString(RowText(m_aux.m_signatures[i].m_strSignedFor));
        // The list sorts its rows, so a row number says nothing about the record. With "Zeta" as
        // record 0 and "Alpha" as record 1, row 0 ends up holding record 1; the item data keeps
        // that link for onOK.
        list.setItemData(row, i);
    }
    // Nothing is selected yet; OnSelectionChanged enables Confirm once at least one row is.
    control(ui::IDOK).enable(false);
    return true;
}

void CSigRecipientsDlg::OnSelectionChanged() {
    control(ui::IDOK).enable(item<ui::ListControl>(kList).selCount() > 0);
}

// Refreshes the Confirm button first, then confirms only if the double click left a row selected.
void CSigRecipientsDlg::OnDoubleClick() {
    OnSelectionChanged();
    if (item<ui::ListControl>(kList).selCount() > 0) onOK();
}

void CSigRecipientsDlg::onOK() {
    // The dialog cannot be confirmed without a selection.
    ui::ListControl list = item<ui::ListControl>(kList);
    if (list.selCount() == 0) return;
    for (int row = 0; row < list.count(); ++row) {
        const long long index = list.itemData(row);
        // The item data indexes a fixed-size array, so a value outside it is skipped.
        if (index < 0 || index >= CTXAuxData::kMaxSignatures) continue;
        SScxSignature& record = m_aux.m_signatures[static_cast<std::size_t>(index)];
        // The order matters: an "Everyone" row is switched on first, and any unselected row is
        // then switched off, so an unselected "Everyone" ends at 0. A selected row with named
        // recipients keeps the flag it had.
        if (list.itemText(row) == kEveryone) record.m_bFlag = 1;
        if (!list.isSelected(row)) record.m_bFlag = 0;
    }
    endDialog(ui::IDOK);
}
