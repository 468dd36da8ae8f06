/*
 * Builds the signed-transcript dialog and fills it from the signature records in the transcript's
 * aux data. The constructor only wires the buttons; onInitDialog opens the file, reads the aux
 * data, settles which record to show and then derives the texts and the next record from it.
 * Counting and stepping go through virtual methods, so a derived dialog can narrow the records
 * offered. The next-signature button opens a further modal dialog on top of this one, with the
 * ordinal telling how deep in the chain each one is.
 */
#include "controllers/core/SignedTxDlg.h"

#include <algorithm>
#include <cstdio>

#include "controllers/core/AppManager.h"
#include "foundation/files/ScopeGuard.h"
#include "foundation/text/GuidHolder.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "printstyles/ThemeManager.h"
#include "shell/kit/controls/ImageBoxes.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TxOleDate.h"
#include "transcript/container/TXFile.h"

namespace ui = plat::ui;

namespace {

constexpr const char* kMissingSigner =
    "It appears signature data may be absent.\r\n\r\nPlease review and sign this transcript again if "
    "necessary.";
constexpr std::size_t kTimeLength = 257;

ui::DialogTemplate signedTxDialog() {
    using ui::ControlKind;
    namespace st = ui::style;
    // Read-only edits rather than static texts, so the values can still be selected and copied.
    constexpr std::uint32_t kReadOnly = st::kEditReadOnly | st::kTabStop;
    ui::DialogTemplate t;
    t.caption = "Scrivex Signature";
    t.width = 305;
    t.height = 127;
    t.controls = {
        {CSignedTxDlgBase::kSeal, ControlKind::Static, "", 7, 7, 36, 35},
        {-1, ControlKind::Static, "Signed:", 48, 9, 34, 8, st::kStaticRight},
        {CSignedTxDlgBase::kSignedBy, ControlKind::Edit, "", 86, 7, 150, 12, kReadOnly},
        {-1, ControlKind::Static, "When:", 48, 25, 34, 8, st::kStaticRight},
        {CSignedTxDlgBase::kWhen, ControlKind::Edit, "", 86, 23, 150, 12, kReadOnly},
        {-1, ControlKind::Static, "Pages:", 48, 41, 34, 8, st::kStaticRight},
        {CSignedTxDlgBase::kPages, ControlKind::Edit, "", 86, 39, 78, 12, kReadOnly},
        {-1, ControlKind::Static, "ID:", 48, 57, 34, 8, st::kStaticRight},
        {CSignedTxDlgBase::kIdentifier, ControlKind::Edit, "", 86, 55, 150, 12, kReadOnly},
        {-1, ControlKind::Static, "Notary:", 48, 73, 34, 8, st::kStaticRight},
        {-1, ControlKind::Static, "VORDA - Notary for Scrivex", 86, 73, 150, 8},
        {CSignedTxDlgBase::kForLabel, ControlKind::Static, "For:", 48, 89, 34, 8, st::kStaticRight},
        {CSignedTxDlgBase::kSignedFor, ControlKind::Edit, "", 86, 87, 150, 33,
         kReadOnly | st::kEditMultiLine},
        {ui::IDOK, ControlKind::Button, "Close", 243, 7, 55, 14, st::kDefaultButton | st::kTabStop},
        {CSignedTxDlgBase::kVerify, ControlKind::Button, "&Verify Signature", 243, 24, 55, 14, st::kTabStop},
        {CSignedTxDlgBase::kCertificate, ControlKind::Button, "&Certificate Page", 243, 41, 55, 14,
         st::kTabStop},
        {CSignedTxDlgBase::kNextSignature, ControlKind::Button, "Signature &2...", 243, 58, 55, 14,
         st::kTabStop},
    };
    return t;
}

}  // namespace

// The aux data is empty until onInitDialog reads it, so the record index is not checked here. For
// ordinal 0 the index is replaced there anyway.
CSignedTxDlgBase::CSignedTxDlgBase(const std::string& path, const std::string& password, int recordIndex,
                                   ui::Window* parent, int ordinal, bool flag1, bool flag2)
    : ui::Dialog(signedTxDialog(), parent),
      m_pAux(std::make_shared<CTXAuxData>()),
      m_strPath(path),
      m_strPassword(password),
      m_nRecord(recordIndex),
      m_nOrdinal(ordinal),
      m_bFlag1(flag1),
      m_bFlag2(flag2),
      m_pSeal(std::make_unique<CSealImageBox>(this)) {
    // The shared pointer keeps the next dialog alive while its modal loop runs. The handlers call
    // virtual methods at click time, so they reach the derived class even though they are set up
    // in the base constructor.
    onCommand(kNextSignature, [this] {
        if (std::shared_ptr<CSignedTxDlgBase> next = MakeNextDialog()) next->doModal();
    });
    onCommand(kCertificate, [this] { ShowCertificatePage(); });
    onCommand(kVerify, [this] { VerifySignature(); });
    onCommand(ui::IDOK, [this] { OnOK(); });
}

CSignedTxDlgBase::~CSignedTxDlgBase() = default;

int CSignedTxDlgBase::GetDisplayNumber(const std::string&, int index) {
    return index;
}

int CSignedTxDlgBase::GetSignatureCount(const std::string&) {
    return m_pAux->GetSignatureCount();
}

// With three records, 0 leads to 1 and 1 to 2, while 2 gives -1 for "no further record".
int CSignedTxDlgBase::GetNextRecord(const std::string& id, int index) {
    return index < GetSignatureCount(id) - 1 ? index + 1 : -1;
}

// Gives 0 even when there are no records; IsRecord turns that away before the array is indexed.
int CSignedTxDlgBase::GetFirstRecord(const std::string&) {
    return 0;
}

bool CSignedTxDlgBase::IsRecord(int index) const {
    // The count comes from the file: never beyond the records the aux data can hold.
    const int count = std::clamp(m_pAux->GetSignatureCount(), 0, CTXAuxData::kMaxSignatures);
    return index >= 0 && index < count;
}

bool CSignedTxDlgBase::onInitDialog() {
    ui::Dialog::onInitDialog();
    m_pSeal->Attach(*this, kSeal);

    CTXSessionMgr* sessions = RqxGetTranscriptManager();
    CTXFile* session = sessions
                           ? sessions->OpenSession(m_strPath.c_str(),
                                                   m_strPassword.empty() ? nullptr : m_strPassword.c_str())
                           : nullptr;
    ScopeGuard release([&] {
        if (session) sessions->CloseSession(session);
    });
    // Starts from empty data, so without a session or a theme manager the dialog shows no record
    // instead of stale values.
    m_pAux->Reset();
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    std::uint16_t mark = 0;
    // Any result but 1 counts as a failed read; the second reset throws away whatever was read up
    // to then.
    if (session && themes && session->ReadAuxData(*themes, *m_pAux, mark) != 1) m_pAux->Reset();

    // Must follow the read: the identifier comes from the aux data, and the record methods below
    // take it as their key.
    m_strIdentifier = CGuid(m_pAux->m_guidTx).ToString();
    // Only the first dialog of a chain looks up its record; later ones keep the index handed to
    // them by the previous dialog.
    if (m_nOrdinal == 0) m_nRecord = GetFirstRecord(m_strIdentifier);

    std::string title = dialogTemplate().caption;
    // The ordinal counts from 0, so the second dialog is titled "Scrivex Signature(2)".
    if (m_nOrdinal != 0) title += "(" + std::to_string(m_nOrdinal + 1) + ")";
    setText(title);

    const SScxSignature* record = IsRecord(m_nRecord) ? &m_pAux->m_signatures[m_nRecord] : nullptr;
    if (session) {
        const int pageCount = session->GetPageCount();
        // These defaults mean the whole transcript: a first page below 0 and the last page index.
        // They stand when there is no record.
        int first = -1;
        int last = pageCount - 1;
        if (record) {
            first = record->m_wFirstPage;
            last = record->m_wLastPage;
        }
        std::string pages;
        // For 10 pages, a negative first page with last index 9 reads "Entire transcript", since 9
        // + 1 is 10. With last index 4 it becomes a range starting at index 0.
        if (first < 0 && pageCount == last + 1) {
            pages = "Entire transcript";
        } else {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%d to %d",
                          static_cast<int>(session->GetPageNumber(static_cast<unsigned>(std::max(first, 0)))),
                          static_cast<int>(session->GetPageNumber(static_cast<unsigned>(last))));
            pages = buffer;
        }
        setItemText(kPages, pages);
    }
    if (record) {
        char when[kTimeLength] = {};
        CTxOleDate::FormatLocalWithZone(*record, when, sizeof when);
        setItemText(kWhen, when);
    }

    m_nNext = -1;
    const int count = GetSignatureCount(m_strIdentifier);
    // The ordinal is the position among the offered signatures, not a record index. With three
    // offered, ordinals 0 and 1 look for a successor and ordinal 2 does not.
    if (m_nOrdinal < count - 1) {
        m_nNext = GetNextRecord(m_strIdentifier, m_nRecord);
        // An overridden GetNextRecord may answer from other data than this file, so an index past
        // the file's own records is dropped.
        if (m_nNext >= m_pAux->GetSignatureCount()) m_nNext = -1;
    }
    if (m_nNext >= 0) {
        // Display numbers count from 0, so record 1 is labelled "Signature 2..." in the base
        // numbering. The "&" makes the digit the button's access key.
        setItemText(kNextSignature,
                    "Signature &" + std::to_string(GetDisplayNumber(m_strIdentifier, m_nNext) + 1) + "...");
    } else {
        // No record follows (the last one, or an index outside the records): nothing to open.
        control(kNextSignature).enable(false);
        control(kNextSignature).show(false);
    }

    // Called once the record and m_nNext are settled, so an override can rely on both.
    SetButtonStates();

    const std::string signedBy = record ? record->m_strSignedBy : std::string();
    const std::string number = record ? record->m_strSignerNum : std::string();
    setItemText(kIdentifier, m_strIdentifier);
    setItemText(kSignedBy, record ? signedBy + " (" + number + ")" : std::string());
    setItemText(kSignedFor, record ? record->m_strSignedFor : std::string());

    if (session) sessions->CloseSession(session);

    m_pAnchors = std::make_unique<ui::ControlAnchors>(*this);
    // Ties the recipients box to both corners, so it is the control that grows when the dialog is
    // resized.
    m_pAnchors->setAnchor(kSignedFor, ui::kAnchorTopLeft, ui::kAnchorBottomRight);

    // Without a record both texts are empty, so an unreadable transcript brings up this message
    // too. It comes last because it waits for an answer, and the fields are filled by then.
    if (signedBy.empty() || number.empty()) ui::messageBox(kMissingSigner, {}, plat::msgbox::MB_ICONERROR);
    return true;
}
