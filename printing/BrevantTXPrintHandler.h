#pragma once
#include <functional>
#include <memory>
#include <string>

#include "printing/TXPrintHandler.h"

class CWordList;

namespace cui {

// Prints and previews a full-size or condensed transcript as one page sequence: the transcript
// with its cover pages and, when the setup says "AppendWordIndex", the transcript's word index
// after the last transcript page, numbered on from it. Signatures and the seal print as
// knocked-out pictures; which signatures print is the user's choice kept for the transcript.
class CBrevantTXPrintHandler : public CTXAndCoverPrintHandler {
public:
    // Makes the word-index part over the transcript and its word list, laid out without a cover
    // page and embedded in a transcript print; null when the word index cannot be printed.
    using WordIndexPartFactory =
        std::function<std::unique_ptr<CPreviewHandler>(CTXFile* file, CWordList* words)>;
    static void SetWordIndexPartFactory(WordIndexPartFactory factory);

    // A null setup is chosen: the current condensed setup when condensed; else the full-size
    // setup of the aux data's theme; else the current full-size setup.
    CBrevantTXPrintHandler(CTXFile* file, CTXAuxData* aux, int kind, CTxPS* setup, bool condensed,
                           CWordList* words);
    ~CBrevantTXPrintHandler() override;

    // The key of the transcript's signature choice: its content id's text. The upper-case text
    // of the aux data's GUID until set.
    void SetSelectionKey(const std::string& key) { m_strSelectionKey = key; }
    const std::string& GetSelectionKey() const { return m_strSelectionKey; }

    int Paginate(plat::ui::Window* parent, plat::gfx::DC& printerIC) override;
    int Paginate(plat::ui::Window* parent, plat::gfx::DC* screen, plat::gfx::DC& printerIC,
                 bool duplex) override;
    int GetPrintType() override;
    int GetLastPageNumber(int pageCount) override;
    int PageNumberToIndex(int number, bool first) override;
    int GetSheetPageNumber(int outputIndex) override;
    bool OnDrawPage(plat::gfx::DC& out, plat::gfx::DC& printerIC, int pageIndex, float zoom, bool backPage,
                    int pageNumberBase) override;
    int GetWordIndexPageCount() override { return m_nWordIndexPages; }
    std::string GetDocumentTitle() override;
    std::string GetFileDescriptor() override { return GetDocumentTitle(); }
    bool PrintsHeaderFooter() override;
    std::shared_ptr<IPrintSigBitmap> CreateSignatureImage(CTXAuxData& auxData, int index) override;
    std::shared_ptr<IPrintSigBitmap> CreateSealImage(const plat::gfx::Image* bitmap, int width,
                                                     int height) override;
    bool IsSignaturePrintable(int index) override;
    int GetSealSignatureIndex() override;

    int GetTranscriptPartPages() const { return m_nTranscriptPages; }
    CPreviewHandler* GetWordIndexPart() const { return m_pWordIndex.get(); }

private:
    bool AppendsWordIndex();

    std::unique_ptr<CPreviewHandler> m_pWordIndex;
    int m_nTranscriptPages = 0;
    int m_nWordIndexPages = 0;
    std::string m_strSelectionKey;
};

}  // namespace cui
