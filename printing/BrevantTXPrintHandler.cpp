/*
 * Joins a transcript and an optional word index into one run of output pages. Paginate lays out
 * the transcript first and the index after it and stores the two page counts. The drawing and
 * numbering methods compare their argument with those counts to pick the base class or the
 * word-index part, so they need Paginate to have run. Signature choices come from the application
 * manager's map, looked up by the handler's selection key.
 */
#include "printing/BrevantTXPrintHandler.h"

#include "controllers/core/AppManager.h"
#include "devkit/VXLogger.h"
#include "printing/PrintSetups.h"
#include "printing/ScxSignatureImage.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/ThemeVX.h"
#include "printstyles/TxPS.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"

namespace gfx = plat::gfx;

namespace cui {
namespace {

CBrevantTXPrintHandler::WordIndexPartFactory& wordIndexFactory() {
    static CBrevantTXPrintHandler::WordIndexPartFactory factory;
    return factory;
}

// Runs in the constructor's initializer list before the base class exists, so it works from its
// arguments alone. A theme setup that is not a CTxPS fails the cast and falls through to the
// current full-size setup.
CTxPS* chooseSetup(CTXAuxData* aux, CTxPS* setup, bool condensed) {
    if (setup) return setup;
    SPrintSetups& current = CurrentPrintSetups();
    if (condensed) return current.condensed;
    if (aux && aux->GetTheme())
        if (auto* themed = dynamic_cast<CTxPS*>(aux->GetTheme()->GetPS(1))) return themed;
    return current.fullSize;
}

// Without aux data the key is empty. The buffer holds the 36 characters of a GUID's text and the
// terminator.
std::string keyOf(const CTXAuxData* aux) {
    if (!aux) return {};
    char text[37] = {};
    GuidToString(aux->m_guidTx, text);
    return text;
}

// Points into the application manager, which keeps ownership; null when there is no manager.
CSignatureSelectionMap* selections() {
    CPublisherAppManager* manager = RqxGetAppManager();
    return manager ? &manager->m_signatureSelections : nullptr;
}

}  // namespace

void CBrevantTXPrintHandler::SetWordIndexPartFactory(WordIndexPartFactory factory) {
    wordIndexFactory() = std::move(factory);
}

CBrevantTXPrintHandler::CBrevantTXPrintHandler(CTXFile* file, CTXAuxData* aux, int kind, CTxPS* setup,
                                               bool condensed, CWordList* words)
    : CTXAndCoverPrintHandler(file, aux, kind, chooseSetup(aux, setup, condensed)),
      m_strSelectionKey(keyOf(aux)) {
    // The factory is read once, here, so setting another one later leaves existing handlers as
    // they are. It may return null, which is why the part is tested before use.
    if (wordIndexFactory()) m_pWordIndex = wordIndexFactory()(file, words);
}

CBrevantTXPrintHandler::~CBrevantTXPrintHandler() {
    VXLogPPDebug("__thiscall cui::CBrevantTXPrintHandler::~CBrevantTXPrintHandler(void)");
    m_pWordIndex.reset();
}

bool CBrevantTXPrintHandler::AppendsWordIndex() {
    return m_pWordIndex && HasAppendedWordIndex();
}

int CBrevantTXPrintHandler::Paginate(plat::ui::Window* parent, gfx::DC& printerIC) {
    return Paginate(parent, nullptr, printerIC, false);
}

int CBrevantTXPrintHandler::Paginate(plat::ui::Window* parent, gfx::DC* screen, gfx::DC& printerIC,
                                     bool duplex) {
    // Done before the base class paginates, so that a separate cover setup holds the transcript
    // setup's value while pages are laid out.
    if (CBasePS* cover = CurrentPrintSetups().cover; cover && cover != m_pSetup)
        cover->m_nBlankDuplexAfterCover = m_pSetup->m_nBlankDuplexAfterCover;
    m_nTranscriptPages = CTXAndCoverPrintHandler::Paginate(parent, screen, printerIC, duplex);
    m_nWordIndexPages = 0;
    if (!AppendsWordIndex()) return m_nTranscriptPages;
    // The word index starts on a front page.
    if (duplex && m_nTranscriptPages % 2 == 1) ++m_nTranscriptPages;
    // With duplex, 5 transcript pages have become 6 by now, so 3 index pages make 9 output pages
    // and the index starts at output index 6.
    m_nWordIndexPages = m_pWordIndex->Paginate(parent, screen, printerIC, duplex);
    return m_nTranscriptPages + m_nWordIndexPages;
}

int CBrevantTXPrintHandler::GetPrintType() {
    if (m_nTranscriptPages == 0 && m_nWordIndexPages > 0) return 3;
    return IsCondensedSetup() ? 2 : 1;
}

// The argument is ignored: the base class gets the stored transcript count, not the combined
// total.
int CBrevantTXPrintHandler::GetLastPageNumber(int /*pageCount*/) {
    return CTXAndCoverPrintHandler::GetLastPageNumber(m_nTranscriptPages) + m_nWordIndexPages;
}

int CBrevantTXPrintHandler::PageNumberToIndex(int number, bool first) {
    const int last = CTXAndCoverPrintHandler::GetLastPageNumber(m_nTranscriptPages);
    // With 3 transcript sheets whose last page number is 12, number 13 gives 3 + 13 - 12 - 1 = 3,
    // the first output page of the index.
    if (m_nWordIndexPages > 0 && number > last) return m_nTranscriptPages + number - last - 1;
    return CTXAndCoverPrintHandler::PageNumberToIndex(number, first);
}

int CBrevantTXPrintHandler::GetSheetPageNumber(int outputIndex) {
    // The reverse of PageNumberToIndex for index pages: after 3 sheets ending at number 12, output
    // index 3 gives 12 + 1 + 3 - 3 = 13.
    if (outputIndex < m_nTranscriptPages || m_nWordIndexPages == 0)
        return CTXAndCoverPrintHandler::GetSheetPageNumber(outputIndex);
    // The word index numbers on from the transcript's last page.
    return CTXAndCoverPrintHandler::GetLastPageNumber(m_nTranscriptPages) + 1 + outputIndex -
           m_nTranscriptPages;
}

bool CBrevantTXPrintHandler::OnDrawPage(gfx::DC& out, gfx::DC& printerIC, int pageIndex, float zoom,
                                        bool backPage, int pageNumberBase) {
    SetCurrentPage(pageIndex);
    if (pageIndex < m_nTranscriptPages || m_nWordIndexPages == 0 || !m_pWordIndex)
        return CTXAndCoverPrintHandler::OnDrawPage(out, printerIC, pageIndex, zoom, backPage, pageNumberBase);
    // The word index numbers on from the transcript's last page.
    const int base = pageNumberBase == 1 ? CTXAndCoverPrintHandler::GetLastPageNumber(m_nTranscriptPages) + 1
                                         : pageNumberBase;
    // The part counts its own pages from 0, so the transcript's pages are taken off the index. A
    // base other than 1 is the caller's choice and passes through unchanged.
    return m_pWordIndex->OnDrawPage(out, printerIC, pageIndex - m_nTranscriptPages, zoom, backPage, base);
}

std::string CBrevantTXPrintHandler::GetDocumentTitle() {
    if (m_pAuxData) return m_pAuxData->m_strTxTitle;
    const std::string path = m_pTxFile ? m_pTxFile->GetFileName() : std::string();
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? "Transcript" : path.substr(cut + 1);
}

bool CBrevantTXPrintHandler::PrintsHeaderFooter() {
    // The theme manager's current theme comes first, then the theme of the current print setups;
    // with neither, no header or footer prints.
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    CThemeVX* theme = themes ? themes->GetCurrentTheme() : nullptr;
    if (!theme) theme = CurrentPrintSetups().theme;
    return theme && theme->m_bHasHdrFtr;
}

std::shared_ptr<IPrintSigBitmap> CBrevantTXPrintHandler::CreateSignatureImage(CTXAuxData& auxData,
                                                                              int index) {
    // The range test comes first, so that GetPlacedPicture is asked only about an index within the
    // list.
    if (index < 0 || index >= auxData.GetSignatureCount() || !auxData.GetPlacedPicture(index)) return {};
    return std::make_shared<CScxSignatureImage>(auxData.GetSignatureBitmap(index),
                                                IPrintSigBitmap::kSignature, 0.3f, 0.9f);
}

std::shared_ptr<IPrintSigBitmap> CBrevantTXPrintHandler::CreateSealImage(const gfx::Image* bitmap, int width,
                                                                         int height) {
    return std::make_shared<CScxSignatureImage>(bitmap, width, height, IPrintSigBitmap::kSeal, 0.99f, 0.01f);
}

bool CBrevantTXPrintHandler::IsSignaturePrintable(int index) {
    CSignatureSelectionMap* map = selections();
    // Without an application manager there is no stored choice, and each signature counts as
    // printable.
    return map ? map->IsSelected(m_strSelectionKey, index) : true;
}

int CBrevantTXPrintHandler::GetSealSignatureIndex() {
    CSignatureSelectionMap* map = selections();
    // Without a stored choice the seal goes with signature 0.
    return map ? map->FirstSelected(m_strSelectionKey) : 0;
}

}  // namespace cui
