/*
 * Shows one of three rich-text pages held in a transcript's aux data. rtfOf picks the text and
 * TitleOf the caption for the same kind, with the cover page as the fallback in both. onInitDialog
 * fills the field tags first and then streams the text into the control through ReadChunk, which
 * keeps its place in m_nReadPosition.
 */
#include "controllers/ops/TxCoverPageDlg.h"

#include <algorithm>
#include <cstring>

#include "foundation/ui/RichEditOleObjectMgr.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/window/WindowIcon.h"
#include "transcript/auxdata/TXAuxData.h"

namespace ui = plat::ui;

namespace {

ui::DialogTemplate coverPageDialog() {
    ui::DialogTemplate t;
    t.caption = "Cover Page Preview";
    t.width = 402;
    t.height = 318;
    t.controls = {
        {CTxCoverPageDlg::kText, ui::ControlKind::RichEdit, "", 0, 0, 402, 318,
         ui::style::kEditMultiLine | ui::style::kEditReadOnly | ui::style::kTabStop},
    };
    return t;
}

const STXRtfText& rtfOf(const CTXAuxData& aux, int kind) {
    switch (kind) {
        case 1:
            return aux.m_errataSheetRTF;
        case 2:
            return aux.m_witnessCertificateRTF;
        default:
            return aux.m_coverPageRTF;
    }
}

}  // namespace

CTxCoverPageDlg::CTxCoverPageDlg(CTXAuxData& aux, int kind, ui::Window* parent)
    : ui::Dialog(coverPageDialog(), parent), m_aux(aux), m_nKind(kind) {}

// Defined here because the header only declares ControlAnchors, and unique_ptr needs the complete
// type to delete it.
CTxCoverPageDlg::~CTxCoverPageDlg() = default;

const char* CTxCoverPageDlg::TitleOf(int kind) {
    switch (kind) {
        case 1:
            return "Transcript Errata Sheet";
        case 2:
            return "Transcript Witness Certificate";
        default:
            return "Transcript Cover Page";
    }
}

// With 10000 bytes of text and a size of 4096, the calls return 4096, 4096, 1808 and then 0, which
// marks the end.
long CTxCoverPageDlg::ReadChunk(char* buffer, long size) {
    const std::string& text = rtfOf(m_aux, m_nKind).text;
    if (size <= 0 || m_nReadPosition >= text.size()) return 0;
    const std::size_t count = std::min(static_cast<std::size_t>(size), text.size() - m_nReadPosition);
    std::memcpy(buffer, text.data() + m_nReadPosition, count);
    m_nReadPosition += count;
    return static_cast<long>(count);
}

bool CTxCoverPageDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    ui::RichEdit text = item<ui::RichEdit>(kText);
    m_pOleMgr = std::make_shared<CRichEditOleObjectMgr>(text);
    setText(TitleOf(m_nKind));
    ui::setWindowIcon(*this, {});
    // Must come before streamIn, or the page would show the tags without their values.
    m_aux.InstantiateFieldsInto(m_aux, nullptr);
    m_nReadPosition = 0;
    text.streamIn(ui::kStreamRtf, [this](char* buffer, long size) { return ReadChunk(buffer, size); });
    m_pAnchors = std::make_unique<ui::ControlAnchors>(*this);
    m_pAnchors->setAnchor(kText, ui::kAnchorTopLeft, ui::kAnchorBottomRight);
    text.setSel(0, 0);
    invalidate();
    return true;
}
