#pragma once
#include <memory>

#include "platform/ui/Dialog.h"

class CTXAuxData;
class CRichEditOleObjectMgr;

namespace plat::ui {
class ControlAnchors;
}

// Shows one rich-text page of a transcript's aux data read-only in a resizable window: the
// cover page (kind 0), the errata sheet (1) or the witness certificate (2), with the
// transcript's values in its fields and its embedded objects.
class CTxCoverPageDlg : public plat::ui::Dialog {
public:
    static constexpr int kTemplateId = 8206;
    static constexpr int kText = 25258;

    // The aux data is not owned; its field tags are filled in place when the dialog opens.
    CTxCoverPageDlg(CTXAuxData& aux, int kind, plat::ui::Window* parent);
    ~CTxCoverPageDlg() override;

    // "Transcript Cover Page", "Transcript Errata Sheet", "Transcript Witness Certificate".
    static const char* TitleOf(int kind);

protected:
    bool onInitDialog() override;

private:
    // Gives the stream-in at most `size` bytes from the read position.
    long ReadChunk(char* buffer, long size);

    CTXAuxData& m_aux;
    int m_nKind;
    std::shared_ptr<CRichEditOleObjectMgr> m_pOleMgr;
    std::unique_ptr<plat::ui::ControlAnchors> m_pAnchors;
    std::size_t m_nReadPosition = 0;
};
